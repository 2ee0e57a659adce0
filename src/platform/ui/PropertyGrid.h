#pragma once

// A vertical property grid: one row per property, a caption column on the
// left and the value on the right, rows grouped under category rows. Each
// row carries one editor, or several side by side (a check box with a text
// beside it). The grid keeps every value as text, so that what is shown,
// typed and compared is one thing:
//   Text, Memo   the text ("" empty)
//   Number       the number as typed, "." as the decimal point ("" empty)
//   Date         "dd.mm.yyyy", with " hh:nn:ss" when the editor shows time
//   Check        "1" ticked, "0" not ticked, "" no value (shown inactive)
//   Lookup       the key of the chosen item as decimal text ("" none)
//   CheckList    ";" followed by the position (from 0) and "," of every
//                ticked item ("" none ticked)
//   RadioGroup   the text of the chosen item ("" none)
//
// Keys, while Editing is on: Up and Down go from row to row (categories are
// passed over); in a row of several editors Left and Right go from editor to
// editor; in list editors Left and Right choose the previous or next item
// (in a check list they move the item cursor and Space ticks or unticks the
// item under it); Space ticks and unticks a check box; typed characters go
// into text, memo, number and date editors (Enter starts a new memo line),
// Back takes the last character away, Delete empties the value.

#include "platform/ui/Control.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

enum class PropertyEditorKind { Text, Number, Date, Check, Memo, Lookup, CheckList, RadioGroup };

struct PropertyEditor {
    PropertyEditorKind kind = PropertyEditorKind::Text;
    // The caption of this editor inside a row of several (a check box's text).
    std::string caption;
    // Width of this editor inside a row of several; 0 takes what is left.
    int width = 0;
    int maxLength = 0;       // text editors: characters allowed, 0 no limit
    int decimals = -1;       // number editors: digits after the point, -1 any
    bool withTime = false;   // date editors
    int lines = 1;           // memo editors: visible lines
    int columns = 1;         // radio groups
    int dropDownRows = 0;    // lookups and check lists, 0 the default
    std::string emptyText;   // check lists: shown when nothing is ticked
    std::vector<std::string> items;  // list editors
    std::vector<int64_t> keys;       // list editors: the key of each item
    std::string value;
    // Item cursor of a check list.
    int itemCursor = 0;
};

class PropertyGrid;

// A row of the grid. Business code derives its own rows from it to keep
// what it needs beside the editors.
class PropertyGridRow {
public:
    enum class Kind { Category, Editor, MultiEditor };
    explicit PropertyGridRow(Kind kind = Kind::Editor) : kind_(kind) {}
    virtual ~PropertyGridRow() = default;
    PropertyGridRow(const PropertyGridRow&) = delete;
    PropertyGridRow& operator=(const PropertyGridRow&) = delete;

    Kind kind() const { return kind_; }
    bool isCategory() const { return kind_ == Kind::Category; }
    std::string name;
    std::string caption;
    std::string hint;
    int64_t tag = 0;
    std::vector<PropertyEditor> editors;

    bool visible() const { return visible_; }
    PropertyGridRow* category() const { return category_; }

private:
    friend class PropertyGrid;
    Kind kind_;
    bool visible_ = true;
    PropertyGridRow* category_ = nullptr;
};

class PropertyGrid : public Control {
public:
    explicit PropertyGrid(Component* owner = nullptr);
    ~PropertyGrid() override;
    std::string className() const override { return "TPropertyGrid"; }
    QX_ANCESTRY(PropertyGrid, Control)
    bool canHaveFocus() const override { return true; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;

    // A category row at top level.
    PropertyGridRow* addCategory(std::string_view caption);
    // Adds a row under a category (null: top level); the grid owns it.
    PropertyGridRow* addRow(std::unique_ptr<PropertyGridRow> row, PropertyGridRow* category = nullptr);
    template <class R, class... Args>
    R* add(PropertyGridRow* category, Args&&... args) {
        auto row = std::make_unique<R>(std::forward<Args>(args)...);
        R* p = row.get();
        addRow(std::move(row), category);
        return p;
    }
    void clearRows();
    // Every row in the order shown (a category before its rows).
    const std::vector<PropertyGridRow*>& rows() const { return order_; }
    PropertyGridRow* findRow(std::string_view name) const;
    // Category rows with at least one visible row under them.
    bool hasVisibleChild(const PropertyGridRow& category) const;
    void setRowVisible(PropertyGridRow* row, bool visible);
    // Visible, and its category visible too.
    bool rowShown(const PropertyGridRow& row) const;

    bool editing() const { return editing_; }
    void setEditing(bool v);
    int rowHeaderWidth() const { return rowHeaderWidth_; }
    void setRowHeaderWidth(int w);
    int rowHeight() const { return 18; }

    PropertyGridRow* focusedRow() const { return focused_; }
    int focusedEditor() const { return focusedEditor_; }
    void setFocusedRow(PropertyGridRow* row, int editor = 0);

    // Sets a value from code: no OnEdited.
    void setValue(PropertyGridRow* row, int editor, std::string_view value);
    // What a person's edit does: the value, then OnEdited.
    void editValue(PropertyGridRow* row, int editor, std::string_view value);
    // The text a value shows (the caption of a chosen key, the ticked items).
    static std::string displayText(const PropertyEditor& editor);
    // Positions of the ticked items of a check-list value.
    static std::vector<int> checkedPositions(std::string_view value);
    static std::string checkListValue(const std::vector<int>& positions);

    // The row at a point (top of the grid is the first shown row).
    PropertyGridRow* rowAt(int y) const;

    std::function<void(Component* sender, PropertyGridRow* row, int editor)> OnEdited;
    std::function<void(Component* sender, PropertyGridRow* row)> OnFocusedRowChanged;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    void doEnter() override;

private:
    PropertyEditor* currentEditor();
    void moveRow(int step);
    bool acceptChar(const PropertyEditor& e, std::string_view value, char32_t ch) const;
    std::vector<std::unique_ptr<PropertyGridRow>> rows_;
    std::vector<PropertyGridRow*> order_;
    PropertyGridRow* focused_ = nullptr;
    int focusedEditor_ = 0;
    bool editing_ = true;
    // The focused value is selected, as on entering it: the first character
    // typed replaces it, Backspace empties it; moving the caret keeps it.
    bool valueSelected_ = true;
    int rowHeaderWidth_ = 150;
};

} // namespace qx::ui
