#pragma once

// The floating panel onto which a user drags column headers out of a wide
// grid to keep an eye on a few fields of the current row. Every dropped
// column becomes a small item: a caption, an editor bound to the grid's
// data source (shown, never typed into) and a close button "x". Items are
// moved with the left button and widened with the right one; the grid
// stores them in its layout through SaveItems and LoadItems.

#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

class TqxDropBox;

// What the grid hands over while a column header is dragged out of it: the
// grid, the column and how the column edits its cells (0 text, 1 check box,
// 2 picture combo, with the picture index of its first entry).
class TqxDummyDragWinControl : public qx::ui::Component {
public:
    TqxDummyDragWinControl(qx::ui::Component* owner, qx::ui::DataGrid* Grid, int ColumnIndex, int EditorKind = 0,
                           int EditorParam = 0);
    std::string className() const override { return "TqxDummyDragWinControl"; }
    qx::ui::Watch<qx::ui::DataGrid> Grid;
    int ColumnIndex = -1;
    int EditorKind = 0;
    int EditorParam = 0;
    qx::ui::GridColumn* Column() const;
};

// The picture combo of an imagecombobox item: one entry (a value and a
// picture of the grid's state pictures), shown without descriptions,
// centred; its list never opens.
class TqxDropBoxImageCombo : public qx::ui::DBComboBox {
public:
    explicit TqxDropBoxImageCombo(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcxDBImageComboBox"; }
    struct Entry {
        std::string Value;
        int ImageIndex = -1;
    };
    std::vector<Entry> Entries;
    qx::ui::Watch<qx::ui::ImageList> Images;
    // The picture for the field's value now; -1 when it matches no entry.
    int ShownImageIndex() const;
    void dropDown() override {}
};

// One item of the panel: a group box holding, in this order, the disabled
// frame, the editor (placed in the frame) and the close button.
class TqxDropBoxItem : public qx::ui::GroupBox {
public:
    explicit TqxDropBoxItem(qx::ui::Component* owner = nullptr) : GroupBox(owner) {}
    std::string className() const override { return "TcxGroupBox"; }
    qx::ui::GroupBox* Frame = nullptr;
    qx::ui::Control* Editor = nullptr;
    qx::ui::Button* CloseButton = nullptr;
};

class TqxDropBox : public qx::ui::Form {
public:
    // The window message an item's close button posts to the panel.
    static constexpr int WM_CLOSEITEM = 1147;

    explicit TqxDropBox(qx::ui::Component* owner = nullptr);
    ~TqxDropBox() override;
    std::string className() const override { return "TqxDropBox"; }

    qx::ui::GroupBox* InnerBox = nullptr;
    // The press point inside the item being moved or resized; -1 when idle.
    int DragStartX = -1, DragStartY = 0;
    // Set while the right button resizes an item.
    bool MouseCaptured = false;

    qx::ui::DataGrid* grid() const { return grid_.get(); }
    // Stores the grid and adds the panel to the grid's drop boxes.
    void SetGrid(qx::ui::DataGrid* Grid);
    // The grid's state pictures, shown by imagecombobox items.
    qx::ui::Watch<qx::ui::ImageList> StateImages;

    // Kind: 0 text, 1 checkbox, 2 imagecombobox (Param: its picture index).
    TqxDropBoxItem* AddItem(int Kind, int Param = 0);
    int ItemCount() const;
    TqxDropBoxItem* Item(int Index) const;
    std::string GetItemCaption(int Index) const;
    void SetItemCaption(int Index, const std::string& Caption);
    std::string GetItemFieldName(int Index) const;
    void SetItemFieldName(int Index, const std::string& FieldName);
    qx::db::DataSource* GetItemDataSource(int Index) const;
    void SetItemDataSource(int Index, qx::db::DataSource* Source);
    bool GetItemReadOnly(int Index) const;
    void SetItemReadOnly(int Index, bool ReadOnly);
    int GetItemLeft(int Index) const;
    void SetItemLeft(int Index, int Left);
    int GetItemTop(int Index) const;
    void SetItemTop(int Index, int Top);
    int GetItemWidth(int Index) const;
    // Also fits the frame, the editor and the close button to the width.
    void SetItemWidth(int Index, int Width);
    std::string GetItemKind(int Index) const;
    int GetItemParam(int Index) const;
    void ClearItems();

    // The items as child elements "Item" of Element; attributes equal to
    // their defaults are left out unless WriteDefaults.
    void SaveItems(pugi::xml_node Element, bool WriteDefaults = false) const;
    // The items of Element again; one whose field the grid lacks, or whose
    // kind is unknown, is skipped.
    void LoadItems(pugi::xml_node Element);

    // Drag and drop of column headers.
    bool DragOver(qx::ui::Component* Source) const;
    void DragDrop(qx::ui::Component* Source, int X, int Y, qx::ui::ShiftState Shift);

    // Mouse over an item, in the item's coordinates. Button: the pressed
    // or released one (shift::LeftButton, shift::RightButton ...).
    void ItemMouseDown(TqxDropBoxItem* Item, qx::ui::ShiftState Button, qx::ui::ShiftState Shift, int X, int Y);
    void ItemMouseMove(TqxDropBoxItem* Item, qx::ui::ShiftState Shift, int X, int Y);
    void ItemMouseUp(TqxDropBoxItem* Item, qx::ui::ShiftState Button, qx::ui::ShiftState Shift, int X, int Y);
    void CloseItemClick(TqxDropBoxItem* Item);

    // Docked, the items show in a dock panel on Site and the box's own window
    // stays hidden; the panel's close box hides them. DockType: 1 client,
    // 2 left, 3 top, 4 right, 5 bottom (anything else: top).
    void DockInto(qx::ui::DockSite* Site, int DockType);
    // Back to its own window (hidden until shown).
    void Undock();
    qx::ui::DockPanel* dockedPanel() const { return dockedPanel_.get(); }
    qx::ui::DockSite* dockSite() const;
    int dockType() const { return dockType_; }
    // The panel's position among the dock panels of its site; -1 when floating.
    int dockIndex() const;
    // Shown or hidden where it is: in its own window or in its dock panel.
    bool panelVisible() const;
    void setPanelVisible(bool v);

    bool closeQuery() override;
    void handleMessage(Message& msg) override;

protected:
    void doClose(qx::ui::CloseAction& action) override;
    void activeChanged() override;

private:
    void fitItem(TqxDropBoxItem* Item, int Width);
    qx::ui::Watch<qx::ui::DataGrid> grid_;
    qx::ui::Watch<qx::ui::DockPanel> dockedPanel_;
    int dockType_ = 0;
    bool destroyOnClose_ = false;
};

// The drop boxes of a grid, in the order they were given the grid.
std::vector<TqxDropBox*> GridDropBoxes(const qx::ui::DataGrid* Grid);
void RemoveGridDropBox(const qx::ui::DataGrid* Grid, const TqxDropBox* Box);
