/*
 * Shows fields of a grid's current record as small movable items on a panel that floats or is
 * docked. DragDrop and LoadItems both create an item with AddItem and then set its source,
 * caption, field, place and width. InnerBox owns the items and moves as a whole between the form
 * and a dock panel, so item calls work alike in both states. A registry lists the boxes of each
 * grid and is kept in step by SetGrid, closing and destruction. Mouse handlers share the press
 * point in DragStartX and DragStartY.
 */
#include "ui/base/qxDropBox.h"

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <map>

using namespace qx::ui;

namespace {

const char* const kCaptionIdle = "Перетащите сюда заголовок столбца";
const char* const kCaptionMoving = "Правая кнопка - изменить ширину";

// The grid pointer is only a key and is not dereferenced. The boxes are held as watches, which
// turn null when a box is gone, so the registry keeps no box alive.
std::map<const DataGrid*, std::vector<Watch<TqxDropBox>>>& registry() {
    static std::map<const DataGrid*, std::vector<Watch<TqxDropBox>>> r;
    return r;
}

// Masks out Shift, Ctrl and the like, so that a comparison can tell whether exactly one mouse
// button is down.
const ShiftState kButtons = shift::LeftButton | shift::RightButton | shift::MiddleButton;

} // namespace

// ------------------------------------------------------------ drag object

TqxDummyDragWinControl::TqxDummyDragWinControl(Component* owner, DataGrid* Grid, int ColumnIndex, int EditorKind,
                                               int EditorParam)
    : Component(owner), Grid(Grid), ColumnIndex(ColumnIndex), EditorKind(EditorKind), EditorParam(EditorParam) {}

// Looked up anew at each call: null once the grid is gone or the index no longer fits its columns.
GridColumn* TqxDummyDragWinControl::Column() const {
    DataGrid* g = Grid.get();
    return g && ColumnIndex >= 0 && ColumnIndex < g->columnCount() ? g->column(ColumnIndex) : nullptr;
}

// ---------------------------------------------------------- picture combo

TqxDropBoxImageCombo::TqxDropBoxImageCombo(Component* owner) : DBComboBox(owner) {
    setStyle(Style::DropDownList);
}

int TqxDropBoxImageCombo::ShownImageIndex() const {
    const qx::db::Field* f = dataSource() && dataSource()->dataSet() ? dataSource()->dataSet()->findField(dataField())
                                                                     : nullptr;
    // A missing source or field counts as empty text; the first entry with an equal value wins,
    // and -1 means no picture.
    const std::string value = f ? f->text() : std::string();
    for (const Entry& e : Entries)
        if (e.Value == value) return e.ImageIndex;
    return -1;
}

// ---------------------------------------------------------------- registry

std::vector<TqxDropBox*> GridDropBoxes(const DataGrid* Grid) {
    std::vector<TqxDropBox*> out;
    // Uses find, since indexing the map would add an empty entry for a grid without boxes.
    auto it = registry().find(Grid);
    if (it == registry().end()) return out;
    for (const auto& w : it->second)
        if (TqxDropBox* b = w.get()) out.push_back(b);
    return out;
}

void RemoveGridDropBox(const DataGrid* Grid, const TqxDropBox* Box) {
    auto it = registry().find(Grid);
    if (it == registry().end()) return;
    auto& list = it->second;
    // Drops watches of vanished boxes along with the given one; Box is only compared, so it may be
    // called from the destructor.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Watch<TqxDropBox>& w) { return !w || w.get() == Box; }),
               list.end());
    if (list.empty()) registry().erase(it);
}

// ------------------------------------------------------------------- panel

TqxDropBox::TqxDropBox(Component* owner) : Form(owner) {
    setCaption(kCaptionIdle);
    setBorderStyle(BorderStyle::SizeToolWin);
    setBounds(0, 0, 300, 200);
    InnerBox = make<GroupBox>("InnerBox");
    InnerBox->setParent(this);
    InnerBox->setAlign(Align::Client);
    // A negative value means that no drag is going on; ItemMouseMove relies on it.
    DragStartX = -1;
}

TqxDropBox::~TqxDropBox() {
    if (DataGrid* g = grid_.get()) RemoveGridDropBox(g, this);
    // InnerBox has to come back from the dock panel before the components are freed, as Undock
    // still uses both.
    Undock();
    freeComponents();
}

void TqxDropBox::DockInto(DockSite* Site, int DockType) {
    // Leaves any earlier site first, so a box has at most one dock panel; a null site therefore
    // just undocks.
    Undock();
    if (!Site) return;
    // The panel belongs to the box: it goes with the box, whichever form holds the site.
    auto* panel = make<DockPanel>();
    panel->setCaption(caption());
    // The new panel starts hidden and appears through setPanelVisible(true).
    panel->setVisible(false);
    panel->setParent(Site);
    switch (DockType) {
    case 1: panel->setAlign(Align::Client); break;
    case 2: panel->setAlign(Align::Left); break;
    case 4: panel->setAlign(Align::Right); break;
    case 5: panel->setAlign(Align::Bottom); break;
    default: panel->setAlign(Align::Top); break;
    }
    dockType_ = DockType;
    dockedPanel_ = panel;
    hide();
    InnerBox->setParent(panel);
}

void TqxDropBox::Undock() {
    DockPanel* panel = dockedPanel_.get();
    if (!panel) return;
    // InnerBox is moved out before the panel is deleted, so that the items do not hang on a dying
    // parent.
    InnerBox->setParent(this);
    dockedPanel_ = nullptr;
    dockType_ = 0;
    delete panel;
}

DockSite* TqxDropBox::dockSite() const {
    DockPanel* panel = dockedPanel_.get();
    return panel ? dynamic_cast<DockSite*>(panel->parent()) : nullptr;
}

int TqxDropBox::dockIndex() const {
    DockPanel* panel = dockedPanel_.get();
    if (!panel || !panel->parent()) return -1;
    int index = 0;
    // Counts dock panels only: among a label, another dock panel and this one, the result is 1.
    // Returns -1 when not docked.
    for (Control* c : panel->parent()->children()) {
        if (c == panel) return index;
        if (dynamic_cast<DockPanel*>(c)) ++index;
    }
    return -1;
}

bool TqxDropBox::panelVisible() const {
    if (DockPanel* panel = dockedPanel_.get()) return panel->visible();
    return visible();
}

void TqxDropBox::setPanelVisible(bool v) {
    if (DockPanel* panel = dockedPanel_.get()) {
        panel->setVisible(v);
        // A site shows while it holds a shown panel.
        if (v)
            if (Control* site = panel->parent()) site->setVisible(true);
    } else if (v) {
        show();
    } else {
        hide();
    }
}

void TqxDropBox::SetGrid(DataGrid* Grid) {
    // Leaving the old grid first also keeps the box from being listed twice when the same grid is
    // set again. Existing items keep their data source.
    if (DataGrid* old = grid_.get()) RemoveGridDropBox(old, this);
    grid_ = Grid;
    if (Grid) registry()[Grid].push_back(Watch<TqxDropBox>(this));
}

// Kind 1 makes a check box, 2 a picture combo, anything else a text edit. The item is added to
// InnerBox without source or field; callers reach it as index ItemCount() - 1 and fill it in.
TqxDropBoxItem* TqxDropBox::AddItem(int Kind, int Param) {
    auto* item = InnerBox->make<TqxDropBoxItem>();
    item->setParent(InnerBox);
    item->setTabStop(false);
    item->setCaption("");

    item->Frame = item->make<GroupBox>();
    item->Frame->setParent(item);
    item->Frame->setEnabled(false);  // the editors show the row, they take no input
    Control* editor = nullptr;
    if (Kind == 1) {
        auto* check = item->make<DBCheckBox>();
        check->valueChecked = "1";
        check->valueUnchecked = "0";
        check->setAllowGrayed(false);
        editor = check;
    } else if (Kind == 2) {
        auto* combo = item->make<TqxDropBoxImageCombo>();
        // One entry ties a field value to one picture: Param 2 is shown for "-1", any other Param
        // for "1". GetItemParam reads Param back from this entry.
        combo->Entries = {{Param == 2 ? "-1" : "1", Param}};
        combo->Images = StateImages.get();
        editor = combo;
    } else {
        editor = item->make<DBEdit>();
    }
    editor->setParent(item->Frame);
    editor->setBounds(2, 1, 100, 21);
    item->Editor = editor;
    item->CloseButton = item->make<Button>();
    item->CloseButton->setParent(item);
    item->CloseButton->setCaption("x");
    item->CloseButton->setTabStop(false);
    item->CloseButton->setBounds(0, 18, 16, 16);
    // The click handler keeps a watch instead of a bare pointer, so it does nothing once the item
    // is gone.
    Watch<TqxDropBoxItem> watched(item);
    item->CloseButton->OnClick = [this, watched](Component*) {
        if (TqxDropBoxItem* i = watched.get()) CloseItemClick(i);
    };
    // Heights follow the editor: at 21 the frame gets 23 and the item 45.
    item->Frame->setBounds(0, 15, 100, editor->height() + 2);
    item->setBounds(0, 0, 150, editor->height() + 24);
    fitItem(item, item->width());
    return item;
}

int TqxDropBox::ItemCount() const {
    int n = 0;
    for (Component* c : InnerBox->components())
        if (dynamic_cast<TqxDropBoxItem*>(c)) ++n;
    return n;
}

// Indexes count only the items among the components of InnerBox, so removing one shifts those
// behind it. An index out of range throws UiError, which all accessors by index pass on.
TqxDropBoxItem* TqxDropBox::Item(int Index) const {
    int n = 0;
    for (Component* c : InnerBox->components())
        if (auto* item = dynamic_cast<TqxDropBoxItem*>(c)) {
            if (n == Index) return item;
            ++n;
        }
    throw UiError("No drop box item " + std::to_string(Index));
}

std::string TqxDropBox::GetItemCaption(int Index) const { return Item(Index)->caption(); }

void TqxDropBox::SetItemCaption(int Index, const std::string& Caption) {
    // A caption of nothing but spaces and tabs would leave the item without a visible name, so a
    // fixed word replaces it.
    const bool blank = Caption.find_first_not_of(" \t") == std::string::npos;
    Item(Index)->setCaption(blank ? "Пусто" : Caption);
}

std::string TqxDropBox::GetItemFieldName(int Index) const {
    Control* e = Item(Index)->Editor;
    if (auto* x = dynamic_cast<DBEdit*>(e)) return x->dataField();
    if (auto* x = dynamic_cast<DBCheckBox*>(e)) return x->dataField();
    // Also catches the picture combo, which derives from DBComboBox.
    if (auto* x = dynamic_cast<DBComboBox*>(e)) return x->dataField();
    return {};
}

void TqxDropBox::SetItemFieldName(int Index, const std::string& FieldName) {
    Control* e = Item(Index)->Editor;
    if (auto* x = dynamic_cast<DBEdit*>(e)) x->setDataField(FieldName);
    else if (auto* x = dynamic_cast<DBCheckBox*>(e)) x->setDataField(FieldName);
    else if (auto* x = dynamic_cast<DBComboBox*>(e)) x->setDataField(FieldName);
}

qx::db::DataSource* TqxDropBox::GetItemDataSource(int Index) const {
    Control* e = Item(Index)->Editor;
    if (auto* x = dynamic_cast<DBEdit*>(e)) return x->dataSource();
    if (auto* x = dynamic_cast<DBCheckBox*>(e)) return x->dataSource();
    if (auto* x = dynamic_cast<DBComboBox*>(e)) return x->dataSource();
    return nullptr;
}

void TqxDropBox::SetItemDataSource(int Index, qx::db::DataSource* Source) {
    Control* e = Item(Index)->Editor;
    if (auto* x = dynamic_cast<DBEdit*>(e)) x->setDataSource(Source);
    else if (auto* x = dynamic_cast<DBCheckBox*>(e)) x->setDataSource(Source);
    else if (auto* x = dynamic_cast<DBComboBox*>(e)) x->setDataSource(Source);
}

bool TqxDropBox::GetItemReadOnly(int Index) const {
    Control* e = Item(Index)->Editor;
    if (auto* x = dynamic_cast<Edit*>(e)) return x->readOnly();
    if (auto* x = dynamic_cast<CheckBox*>(e)) return x->readOnly();
    if (auto* x = dynamic_cast<ComboBox*>(e)) return x->readOnly();
    return false;
}

void TqxDropBox::SetItemReadOnly(int Index, bool ReadOnly) {
    Control* e = Item(Index)->Editor;
    if (auto* x = dynamic_cast<Edit*>(e)) x->setReadOnly(ReadOnly);
    else if (auto* x = dynamic_cast<CheckBox*>(e)) x->setReadOnly(ReadOnly);
    else if (auto* x = dynamic_cast<ComboBox*>(e)) x->setReadOnly(ReadOnly);
}

int TqxDropBox::GetItemLeft(int Index) const { return Item(Index)->left(); }
void TqxDropBox::SetItemLeft(int Index, int Left) { Item(Index)->setLeft(Left); }
int TqxDropBox::GetItemTop(int Index) const { return Item(Index)->top(); }
void TqxDropBox::SetItemTop(int Index, int Top) { Item(Index)->setTop(Top); }
int TqxDropBox::GetItemWidth(int Index) const { return Item(Index)->width(); }

void TqxDropBox::SetItemWidth(int Index, int Width) {
    TqxDropBoxItem* item = Item(Index);
    item->setWidth(Width);
    // The inner controls do not follow the item's width by themselves, so they are fitted here.
    fitItem(item, Width);
}

// Places the inner controls for item width w. With the heights from AddItem (frame 23, editor 21,
// button 16), w = 150 gives a frame 125 wide, an editor 123 wide and the button at 130.
void TqxDropBox::fitItem(TqxDropBoxItem* item, int w) {
    item->Frame->setWidth(w - item->Frame->height() - 2);
    item->Editor->setWidth(w - item->Editor->height() - 6);
    item->CloseButton->setLeft(w - item->CloseButton->height() - 4);
}

// These names are stored by SaveItems and understood by LoadItems, which skips an item of any
// other kind, so both places have to change together.
std::string TqxDropBox::GetItemKind(int Index) const {
    Control* e = Item(Index)->Editor;
    if (dynamic_cast<TqxDropBoxImageCombo*>(e)) return "imagecombobox";
    if (dynamic_cast<DBCheckBox*>(e)) return "checkbox";
    return "text";
}

int TqxDropBox::GetItemParam(int Index) const {
    auto* combo = dynamic_cast<TqxDropBoxImageCombo*>(Item(Index)->Editor);
    return combo && !combo->Entries.empty() ? combo->Entries.front().ImageIndex : 0;
}

void TqxDropBox::ClearItems() {
    // The items are gathered first because freeing one changes the component list being walked.
    std::vector<TqxDropBoxItem*> items;
    for (Component* c : InnerBox->components())
        if (auto* item = dynamic_cast<TqxDropBoxItem*>(c)) items.push_back(item);
    for (TqxDropBoxItem* item : items) item->free();
}

// ---------------------------------------------------------------- storage

void TqxDropBox::SaveItems(pugi::xml_node Element, bool WriteDefaults) const {
    // Without WriteDefaults, empty texts, zeros and a false ReadOnly are left out; LoadItems reads
    // a missing attribute as the same value.
    for (int i = 0, n = ItemCount(); i < n; ++i) {
        pugi::xml_node node = Element.append_child("Item");
        auto text = [&](const char* name, const std::string& value) {
            if (WriteDefaults || !value.empty()) node.append_attribute(name) = value.c_str();
        };
        auto number = [&](const char* name, int value) {
            if (WriteDefaults || value != 0) node.append_attribute(name) = value;
        };
        text("Kind", GetItemKind(i));
        number("Param", GetItemParam(i));
        text("Caption", GetItemCaption(i));
        text("FieldName", GetItemFieldName(i));
        if (WriteDefaults || GetItemReadOnly(i)) node.append_attribute("ReadOnly") = GetItemReadOnly(i) ? "True" : "False";
        number("Left", GetItemLeft(i));
        number("Top", GetItemTop(i));
        number("Width", GetItemWidth(i));
    }
}

void TqxDropBox::LoadItems(pugi::xml_node Element) {
    // The old items go even if nothing can be loaded. The grid has to be set before, since without
    // it, or without a column for the field, an element is skipped.
    ClearItems();
    DataGrid* g = grid_.get();
    for (pugi::xml_node node : Element.children()) {
        if (node.type() != pugi::node_element) continue;
        const std::string field = node.attribute("FieldName").as_string("");
        if (!g || !g->columnByField(field)) continue;
        const std::string kind = node.attribute("Kind").as_string("text");
        int k = 0;
        if (kind == "text") k = 0;
        else if (kind == "checkbox") k = 1;
        else if (kind == "imagecombobox") k = 2;
        else continue;
        AddItem(k, k == 2 ? node.attribute("Param").as_int(0) : 0);
        // AddItem appends, so the new item is the last one.
        const int i = ItemCount() - 1;
        SetItemDataSource(i, g->dataSource());
        SetItemCaption(i, node.attribute("Caption").as_string(""));
        SetItemFieldName(i, field);
        SetItemReadOnly(i, node.attribute("ReadOnly").as_bool(false));
        SetItemLeft(i, node.attribute("Left").as_int(0));
        SetItemTop(i, node.attribute("Top").as_int(0));
        SetItemWidth(i, node.attribute("Width").as_int(0));
    }
}

// ------------------------------------------------------------ drag and drop

bool TqxDropBox::DragOver(Component* Source) const {
    return dynamic_cast<TqxDummyDragWinControl*>(Source) != nullptr;
}

void TqxDropBox::DragDrop(Component* Source, int X, int Y, ShiftState Shift) {
    auto* drag = dynamic_cast<TqxDummyDragWinControl*>(Source);
    DataGrid* g = grid_.get();
    GridColumn* column = drag ? drag->Column() : nullptr;
    // Only a column of this box's own grid is taken, because the item is bound to that grid's data
    // source.
    if (!g || !column || drag->Grid.get() != g) return;
    // Dropped plainly, the column moves here; with Shift or Ctrl it is copied.
    if (!(shift::keys(Shift) & (shift::Shift | shift::Ctrl))) column->setVisible(false);
    // An unknown editor kind is shown as text.
    const int kind = drag->EditorKind == 1 || drag->EditorKind == 2 ? drag->EditorKind : 0;
    AddItem(kind, kind == 2 ? drag->EditorParam : 0);
    const int i = ItemCount() - 1;
    SetItemDataSource(i, g->dataSource());
    SetItemCaption(i, column->title());
    SetItemFieldName(i, column->fieldName());
    SetItemReadOnly(i, column->readOnly());
    // The item starts half a column width left of the cursor: a column 100 wide dropped at X = 200
    // gives Left 150 and Width 150.
    SetItemLeft(i, X - column->width() / 2);
    SetItemTop(i, Y - 6);
    SetItemWidth(i, column->width() + 50);
}

// ------------------------------------------------------------------- mouse

void TqxDropBox::ItemMouseDown(TqxDropBoxItem*, ShiftState Button, ShiftState Shift, int X, int Y) {
    // A press counts only when its button is the sole one down: left starts a move, right a
    // resize. A second button pressed during a drag leaves the press point alone.
    const ShiftState buttons = (Shift | Button) & kButtons;
    if (Button == shift::LeftButton && buttons == shift::LeftButton) {
        DragStartX = X;
        DragStartY = Y;
        setCaption(kCaptionMoving);
    } else if (Button == shift::RightButton && buttons == shift::RightButton) {
        DragStartX = X;
        DragStartY = Y;
        MouseCaptured = true;
    }
}

void TqxDropBox::ItemMouseMove(TqxDropBoxItem* Item, ShiftState Shift, int X, int Y) {
    // The item under the mouse comes to the front.
    Item->setParent(nullptr);
    // Changes only the parent, not the owner, so the item keeps its index. This happens on each
    // mouse move, with or without a drag.
    Item->setParent(InnerBox);
    if (DragStartX < 0) return;
    const ShiftState buttons = Shift & kButtons;
    if (buttons == shift::LeftButton) {
        // The press point follows the cursor (taken in the inner box).
        const int cursorX = Item->left() + X, cursorY = Item->top() + Y;
        // X and Y are relative to the item, so Left is added first. Pressed at 10 with Left 40, a
        // cursor at X = 25 is at 65 in the box and Left becomes 55.
        Item->setBounds(cursorX - DragStartX, cursorY - DragStartY, Item->width(), Item->height());
    } else if (buttons == shift::RightButton) {
        // X is the new right edge, kept at 80 or more so that the inner controls retain some
        // width; they are fitted only on release.
        Item->setWidth(std::max(80, X));
    } else {
        // No button, or more than one, ends the drag even if no release was reported.
        DragStartX = -1;
    }
}

void TqxDropBox::ItemMouseUp(TqxDropBoxItem* Item, ShiftState, ShiftState, int, int) {
    MouseCaptured = false;
    setCaption(kCaptionIdle);
    // Brings frame, editor and button in line with the width reached by a right-button drag.
    fitItem(Item, Item->width());
    DragStartX = -1;
}

void TqxDropBox::CloseItemClick(TqxDropBoxItem* Item) {
    // Freed from the message loop: the button's click is still running.
    app().postMessage(this, WM_CLOSEITEM, 0, reinterpret_cast<std::intptr_t>(Item));
}

void TqxDropBox::handleMessage(Message& msg) {
    if (msg.id == WM_CLOSEITEM) {
        // The pointer in the message may be stale by now, so it is only compared with the
        // components that still exist. The loop stops after the free, which changes the list.
        for (Component* c : InnerBox->components())
            if (reinterpret_cast<std::intptr_t>(c) == msg.lParam && dynamic_cast<TqxDropBoxItem*>(c)) {
                c->free();
                break;
            }
        return;
    }
    Form::handleMessage(msg);
}

// ------------------------------------------------------------ focus, close

void TqxDropBox::activeChanged() {
    Form::activeChanged();
    DataGrid* g = grid_.get();
    Control* active = activeControl();
    // Walks up from the active control; if it lies inside InnerBox, the focus goes to the grid, as
    // the items are only for display.
    for (Control* c = active; g && c; c = c->parent())
        if (c == InnerBox) {
            g->setFocus();
            break;
        }
}

// Closing has three outcomes: 1 hides the box and refuses the close, so its items stay; 2 lets it
// close for good; any other answer leaves everything as it was.
bool TqxDropBox::closeQuery() {
    if (!Form::closeQuery()) return false;
    const int answer =
        AnyDialog("Закрытие панели", "Выберите действие", "!Скрыть(bkYes);Уничтожить;?Отмена(bkIgnore)", "mtConfirmation");
    if (answer == 1) {
        hide();
        return false;
    }
    if (answer == 2) {
        // The box leaves the registry at once, so GridDropBoxes stops listing it before it is
        // destroyed. With grid_ null the destructor has nothing left to remove.
        if (DataGrid* g = grid_.get()) RemoveGridDropBox(g, this);
        grid_ = nullptr;
        destroyOnClose_ = true;
        return true;
    }
    return false;
}

void TqxDropBox::doClose(CloseAction& action) {
    Form::doClose(action);
    // The flag is set only by the destroy answer in closeQuery; otherwise the action chosen by
    // Form stands.
    if (destroyOnClose_) action = CloseAction::Free;
}
