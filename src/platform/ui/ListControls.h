#pragma once

// The lists: radio groups, combo boxes (colours, keys) and list boxes.

#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/EditControls.h"  // CharCase: a combo box types as an edit does
#include "platform/ui/Form.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

// Items shown as radio buttons; ItemIndex is the chosen one (-1 none).
class RadioGroup : public Control {
public:
    explicit RadioGroup(Component* owner = nullptr);
    std::string className() const override { return "TRadioGroup"; }
    QX_ANCESTRY(RadioGroup, Control)
    bool canHaveFocus() const override { return true; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i);
    int columns() const { return columns_; }
    void setColumns(int n) { columns_ = std::max(1, n); changed(Change::Items); }
    // The item whose button is at the point (rows share the height under the caption); -1 none.
    int itemAt(int x, int y) const;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    int columns_ = 1;
};

// Items in a list that drops down. DropDown lets the user type any text,
// DropDownList only choose an item. User choices run OnChange; setting
// ItemIndex from code does not.
class ComboBox : public Control {
public:
    enum class Style { DropDown, DropDownList };
    explicit ComboBox(Component* owner = nullptr);
    std::string className() const override { return "TComboBox"; }
    QX_ANCESTRY(ComboBox, Control)
    bool canHaveFocus() const override { return true; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;

    Style style() const { return style_; }
    void setStyle(Style s) { style_ = s; changed(Change::State); }
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    void addItem(std::string item);
    void clearItems() { setItems({}); }
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i);
    int indexOf(std::string_view text) const;
    // Items a subclass disables are shown greyed in the list.
    virtual bool itemEnabled(int index) const {
        (void)index;
        return true;
    }
    int dropDownRows() const { return dropDownRows_; }
    void setDropDownRows(int n) { dropDownRows_ = n; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; changed(Change::ReadOnly); }
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }
    CharCase charCase() const { return charCase_; }
    void setCharCase(CharCase c) { charCase_ = c; }

    bool droppedDown() const { return droppedDown_; }
    void setDroppedDown(bool v);
    // Opening and closing the list; closeUp(False) puts back the item that
    // was chosen when the list opened.
    virtual void dropDown();
    virtual void closeUp(bool accept);
    // The user chooses an item (a click in the list, arrow keys).
    void selectByUser(int index);

    // Text that a widget took by itself (typed into an editable list): the
    // case and length rules apply; False when refused.
    bool acceptUserText(std::string_view text);

    // Items drawn by the program (the presenter's list calls drawItem for
    // each row): OnDrawItem, else the text over the row's colour.
    bool ownerDraw() const { return ownerDraw_; }
    void setOwnerDraw(bool v) { ownerDraw_ = v; changed(Change::Structure); }
    struct DrawState {
        bool selected = false, disabled = false;
    };
    std::function<void(Component* sender, int index, Canvas& canvas, const Rect& rect, DrawState state)> OnDrawItem;
    virtual void drawItem(int index, Canvas& canvas, const Rect& rect, DrawState state);

    NotifyEvent OnDropDown, OnCloseUp, OnSelect;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    // A press on the control opens or closes the list.
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    virtual void change();

private:
    Style style_ = Style::DropDown;
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    int dropDownRows_ = 8;
    bool droppedDown_ = false, readOnly_ = false;
    int savedIndex_ = -1;
    int maxLength_ = 0;
    CharCase charCase_ = CharCase::Normal;
    bool ownerDraw_ = false;
};

// A list of colours to choose from, each shown as a swatch (with its name
// when ShowNames); with AllowCustom the last entry opens the colour dialog,
// and the colour chosen there joins the list. No colour chosen is a state
// of its own (Null).
class ColorComboBox : public ComboBox {
public:
    explicit ColorComboBox(Component* owner = nullptr);
    std::string className() const override { return "TColorComboBox"; }
    QX_ANCESTRY(ColorComboBox, ComboBox)
    const std::vector<Color>& colors() const { return colors_; }
    std::optional<Color> selectedColor() const;
    void setSelectedColor(std::optional<Color> c);
    bool showNames() const { return showNames_; }
    void setShowNames(bool v);
    bool allowCustom() const { return allowCustom_; }
    void setAllowCustom(bool v);
    // The entry that opens the colour dialog (-1 without AllowCustom).
    int customIndex() const { return allowCustom_ ? int(colors_.size()) : -1; }
    // The colour of an entry; none for the custom entry.
    std::optional<Color> colorAt(int index) const;
    void drawItem(int index, Canvas& canvas, const Rect& rect, DrawState state) override;

protected:
    void change() override;

private:
    void rebuild();
    std::vector<Color> colors_;
    bool showNames_ = true, allowCustom_ = true, choosing_ = false;
};

// A combo box whose items stand for key values: KeyValue is the key of the
// chosen item, empty when none.
class LookupComboBox : public ComboBox {
public:
    explicit LookupComboBox(Component* owner = nullptr);
    std::string className() const override { return "TLookupComboBox"; }
    QX_ANCESTRY(LookupComboBox, ComboBox)
    void setList(std::vector<std::string> captions, std::vector<Variant> keys);
    const std::vector<Variant>& keys() const { return keys_; }
    Variant keyValue() const;
    void setKeyValue(const Variant& key);
    const std::string& keyField() const { return keyField_; }
    void setKeyField(std::string f) { keyField_ = std::move(f); }
    const std::string& listField() const { return listField_; }
    void setListField(std::string f) { listField_ = std::move(f); }

private:
    std::vector<Variant> keys_;
    std::string keyField_, listField_;
};

class ListBox : public Control {
public:
    explicit ListBox(Component* owner = nullptr);
    std::string className() const override { return "TListBox"; }
    QX_ANCESTRY(ListBox, Control)
    bool canHaveFocus() const override { return true; }
    bool wantsKey(KeyCode key, ShiftState shift) const override;
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    void addItem(std::string item);
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i);
    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool v) { multiSelect_ = v; }
    bool selected(int i) const;
    void setSelected(int i, bool v);
    int selCount() const;
    // Rows of ItemHeight pixels from TopIndex; the item at a point, -1 below the last.
    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int h) { itemHeight_ = std::max(1, h); changed(Change::Items); }
    int topIndex() const { return topIndex_; }
    void setTopIndex(int i);
    int itemAt(int x, int y) const;

    // Items drawn by the program: OnDrawItem paints each row on the canvas
    // (the presenter's on screen, a printer's), the state telling whether
    // the row is selected and focused.
    enum class Style { Standard, OwnerDrawFixed };
    Style style() const { return style_; }
    void setStyle(Style s) { style_ = s; changed(Change::Structure); }
    struct DrawState {
        bool selected = false, focused = false, disabled = false;
    };
    std::function<void(Component* sender, int index, Canvas& canvas, const Rect& rect, DrawState state)> OnDrawItem;
    // Paints one row: OnDrawItem, or the item's text over the row's colour.
    virtual void drawItem(int index, Canvas& canvas, const Rect& rect, DrawState state);

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    // A press chooses the row under the pointer; with Ctrl in a multi-select
    // list it marks or unmarks it, with Shift it marks the rows up to it.
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;

private:
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    int itemIndex_ = -1;
    bool multiSelect_ = false;
    int itemHeight_ = 16, topIndex_ = 0;
    Style style_ = Style::Standard;
};

} // namespace qx::ui
