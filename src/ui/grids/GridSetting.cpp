/*
 * Builds the settings window of a grid and carries the grid's state into it and back. LoadFrom
 * tags each tree node with the position its column had, the person reorders and ticks the nodes,
 * and ApplyTo turns the tags back into columns, so the grid's columns must not move in between.
 * Font, column and alternate-row choices reach the grid only through ApplyTo, whereas style and
 * skin act on the whole program as soon as they are picked.
 */
#include "ui/grids/GridSetting.h"

#include "platform/ui/Application.h"
#include "core/data/StrProc.h"
#include "platform/ui/Dialogs.h"
#include "ui/base/LoadLocalUserProfile.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <filesystem>

using namespace qx::ui;

namespace {
// Stands first in the skin list; skinChanged recognises it by index 0, not by its text.
constexpr const char* NoSkin = "Отключено";

// Gives "Сумма (SUMMA)", or the field name alone when the caption is empty. The text is only for
// reading: ApplyTo finds the column by the node's data.
std::string nodeText(const GridColumn& c) {
    if (IsEmptyStr(c.caption())) return c.fieldName();
    return c.caption() + " (" + c.fieldName() + ")";
}
} // namespace

TfrmGridSetting::TfrmGridSetting(Component* owner) : TFormKart(owner) {
    setCaption("Параметры реестра");
    setBounds(0, 0, 420, 520);
    setPosition(FormPosition::ScreenCenter);

    auto* bar = add<Panel>("dxBarManager1Bar1");
    bar->setAlign(Align::Top);
    bar->setHeight(30);
    bar->setBevelOuter(Bevel::None);
    edtFont = bar->add<Edit>("edtFont");
    edtFont->setBounds(4, 4, 263, 22);
    edtFont->setText("Пример шрифта для таблицы");
    edtFont->setReadOnly(true);
    btnFont = bar->add<Button>("btnFont");
    btnFont->setBounds(270, 3, 26, 24);
    btnFont->setCaption("A");
    btnFont->setHint("Выбор шрифта");
    btnFont->OnClick = [this](Component*) { ChooseFont(); };
    btnUp = bar->add<Button>("btnUp");
    btnUp->setBounds(306, 3, 26, 24);
    btnUp->setCaption("↑");
    btnUp->setHint("Переместить в верх");
    btnUp->OnClick = [this](Component*) { MoveUp(); };
    btnDown = bar->add<Button>("btnDown");
    btnDown->setBounds(334, 3, 26, 24);
    btnDown->setCaption("↓");
    btnDown->setHint("Переместить вниз");
    btnDown->OnClick = [this](Component*) { MoveDown(); };

    auto* panel4 = add<Panel>("Panel4");
    panel4->setAlign(Align::Top);
    panel4->setHeight(30);
    panel4->setBevelOuter(Bevel::None);
    auto* l1 = panel4->add<Label>("Label1");
    l1->setBounds(8, 7, 120, 16);
    l1->setCaption("Фиксировать первые");
    edtnFixedColumn = panel4->add<SpinEdit>("edtnFixedColumn");
    edtnFixedColumn->setBounds(130, 4, 50, 22);
    edtnFixedColumn->setRange(0, 100);
    auto* l2 = panel4->add<Label>("Label2");
    l2->setBounds(186, 7, 60, 16);
    l2->setCaption("Столбцы:");

    auto* panel2 = add<Panel>("Panel2");
    panel2->setAlign(Align::Bottom);
    panel2->setHeight(41);
    panel2->setBevelOuter(Bevel::None);
    BtnOk1 = panel2->add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(236, 8, 85, 25);
    BtnOk1->setCaption("Ok");
    BtnOk1->setModalResult(mr::Ok);
    BtnCancel1 = panel2->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(326, 8, 85, 25);
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);

    pnlStyle = add<Panel>("pnlStyle");
    pnlStyle->setAlign(Align::Bottom);
    pnlStyle->setHeight(80);
    pnlStyle->setCaption("Внешний вид");
    auto* l3 = pnlStyle->add<Label>("Label3");
    l3->setBounds(8, 8, 180, 16);
    l3->setCaption("Стиль элементов управления:");
    cxcbStyle = pnlStyle->add<ComboBox>("cxcbStyle");
    cxcbStyle->setBounds(190, 4, 150, 22);
    cxcbStyle->setStyle(ComboBox::Style::DropDownList);
    // The order is fixed by doShow and styleChanged: index 0 is the native style, and index i
    // above 0 stands for TcxLookAndFeelKind(i - 1). An item added or moved here has to match that
    // enumeration.
    cxcbStyle->setItems({"Системный", "Плоский", "Стандарт", "Ультра плоский", "Офисный"});
    cxcbStyle->OnChange = [this](Component*) { styleChanged(); };
    cbHighlightAlternate = pnlStyle->add<CheckBox>("cbHighlightAlternate");
    cbHighlightAlternate->setBounds(8, 32, 220, 20);
    cbHighlightAlternate->setCaption("Подсветка чередующихся строк");
    cbAlternateColor = pnlStyle->add<ComboBox>("cbAlternateColor");
    cbAlternateColor->setBounds(232, 30, 110, 22);
    cbAlternateColor->setStyle(ComboBox::Style::DropDownList);

    pnlSkin = add<Panel>("pnlSkin");
    pnlSkin->setAlign(Align::Bottom);
    pnlSkin->setHeight(34);
    pnlSkin->setCaption("Тема оформления");
    cmbSkin = pnlSkin->add<ComboBox>("cmbSkin");
    cmbSkin->setBounds(8, 6, 200, 22);
    cmbSkin->setStyle(ComboBox::Style::DropDownList);
    cmbSkin->OnChange = [this](Component*) { skinChanged(); };

    csTreeView = add<TreeView>("csTreeView");
    csTreeView->setAlign(Align::Client);
    csTreeView->setCheckBoxes(true);
    // A column is dragged within the tree and dropped before another one.
    csTreeView->setDragMode(DragMode::Automatic);
    csTreeView->OnDragOver = [this](Component*, DragObject& drag, int, int, DragState, bool& accept) {
        // Only a node of this very tree is accepted, because DropOn moves the tree's selected node
        // and does not look at the drag object.
        accept = TreeView::draggedNode(drag) != nullptr && drag.source() == csTreeView;
    };
    csTreeView->OnDragDrop = [this](Component*, DragObject&, int x, int y) { DropOn(csTreeView->nodeAt(x, y)); };

    PopupMenu1 = make<PopupMenu>("PopupMenu1");
    MenuItem* menu = PopupMenu1->add("Меню", vk::F12, [this](Component*) {
        // The menu opens at the middle of the active form, or of this one when no form is active:
        // with left 100 and width 420, x is 310.
        Form* f = app().activeForm() ? app().activeForm() : this;
        PopupMenu1->popup(f->left() + f->width() / 2, f->top() + f->height() / 2);
    });
    (void)menu;
    PopupMenu1->add("-");
    PopupMenu1->add("Отметить", vk::Space, [this](Component*) {
        if (TreeNode* n = csTreeView->selected())
            n->setCheckState(n->checkState() == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked);
    });
    PopupMenu1->add("-");
    PopupMenu1->add("Отметить все", makeShortCut('A', shift::Ctrl), [this](Component*) { CheckAll(true); });
    PopupMenu1->add("Снять отметки", makeShortCut('D', shift::Ctrl), [this](Component*) { CheckAll(false); });
    PopupMenu1->add("-");
    PopupMenu1->add("Назначить шрифт", makeShortCut('F', shift::Ctrl), [this](Component*) { ChooseFont(); });
    PopupMenu1->add("Переместить вверх", makeShortCut(vk::Up, shift::Ctrl), [this](Component*) { MoveUp(); });
    PopupMenu1->add("Переместить вниз", makeShortCut(vk::Down, shift::Ctrl), [this](Component*) { MoveDown(); });
    csTreeView->setPopupMenu(PopupMenu1);

    // Below everything else: the keys of the menu.
    csStatusBar1 = add<TcsStatusBar>("csStatusBar1");
    csStatusBar1->setBounds(0, height(), width(), 20);
    csStatusBar1->setAlign(Align::Bottom);
    csStatusBar1->SourcePopupMenu = PopupMenu1;

    OkButton = BtnOk1;
    setActiveControl(csTreeView);
}

void TfrmGridSetting::CheckAll(bool On) {
    for (TreeNode* n : csTreeView->allNodes()) n->setCheckState(On ? CheckState::Checked : CheckState::Unchecked);
}

void TfrmGridSetting::MoveUp() {
    TreeNode* n = csTreeView->selected();
    // The first node has nowhere to go, and without this test the target index would be -1.
    if (!n || n->index() == 0) return;
    csTreeView->move(n, n->index() - 1);
}

// The target index is counted while the node is still in its old place, and the node goes before
// whatever stands there. To pass one neighbour it therefore takes index + 2: node 1 of 5 has three
// columns after it, is sent to 3 and ends up at 2. The next to last node is sent to count, the end
// of the list, and the last one stays.
void TfrmGridSetting::MoveDown() {
    TreeNode* n = csTreeView->selected();
    if (!n) return;
    const int count = n->parent() ? n->parent()->count() : csTreeView->rootCount();
    const int after = count - n->index() - 1;  // columns that follow
    if (after >= 2) csTreeView->move(n, n->index() + 2);
    else if (after == 1) csTreeView->move(n, count);
}

// Only the sign of Step matters: 3 moves the column one place, and 0 does nothing.
void TfrmGridSetting::MoveSelected(int Step) {
    if (Step < 0) MoveUp();
    else if (Step > 0) MoveDown();
}

void TfrmGridSetting::DropOn(TreeNode* Target) {
    TreeNode* n = csTreeView->selected();
    // A drop on empty space gives no target, and a drop of the node on itself changes nothing.
    if (!n || !Target || Target == n) return;
    try {
        csTreeView->move(n, Target->index());
    } catch (...) {
        // A node that cannot move stays where it is.
    }
}

void TfrmGridSetting::ChooseFont() {
    FontDialogRequest r;
    r.title = "Назначить шрифт";
    r.font = WorkFont;
    r.maxSize = 16;
    if (!runFontDialog(r)) return;
    WorkFont = r.font;
    // The limit given to the dialog is enforced again on its result, so a returned size of 20
    // becomes 16. A larger font that came from the grid is left alone if the dialog is cancelled.
    if (WorkFont.size > 16) WorkFont.size = 16;
    edtFont->setFont(WorkFont);
}

// Copies the public fields into the controls at show time, so a caller may set WorkFont and
// FixedColumnCount directly without LoadFrom. The fixed-column box is overwritten here, so a value
// set only in the control before showing is lost.
void TfrmGridSetting::doShow() {
    edtnFixedColumn->setValue(FixedColumnCount);
    csStatusBar1->ShowShortcuts();
    edtFont->setFont(WorkFont);
    // The reverse of styleChanged: native gives 0, and a Kind whose number is 2 gives item 3.
    cxcbStyle->setItemIndex(RootLookAndFeel.NativeStyle ? 0 : int(RootLookAndFeel.Kind) + 1);
    // While this is set skinChanged returns at once, so filling the list cannot reapply or switch
    // off the skin merely because the window opens.
    fillingSkins_ = true;
    std::vector<std::string> skins{NoSkin};
    if (!SkinNames.empty()) skins.insert(skins.end(), SkinNames.begin(), SkinNames.end());
    cmbSkin->setItems(skins);
    const bool skinned = !CurrentSkinName.empty() && SkinNames.size() > 0;
    if (skinned) {
        for (size_t i = 0; i < skins.size(); ++i)
            if (skins[i] == CurrentSkinName) cmbSkin->setItemIndex(int(i));
    } else {
        cmbSkin->setItemIndex(0);
    }
    pnlSkin->setVisible(!SkinNames.empty());
    // A skin takes the place of the control style, so the style choice is offered only while no
    // skin is in force; skinChanged keeps the same rule.
    pnlStyle->setVisible(!skinned);
    fillingSkins_ = false;
    TFormKart::doShow();
}

void TfrmGridSetting::doClose(CloseAction& action) {
    // Runs however the window is closed, so a caller that reads this field must check the modal
    // result first. ApplyTo reads the control itself and does not depend on it.
    FixedColumnCount = int(edtnFixedColumn->value());
    TFormKart::doClose(action);
}

void TfrmGridSetting::styleChanged() {
    const int i = cxcbStyle->itemIndex();
    // No selection gives -1, which would otherwise turn into a Kind of -2.
    if (i < 0) return;
    if (i == 0) {
        RootLookAndFeel.NativeStyle = true;
    } else {
        RootLookAndFeel.NativeStyle = false;
        RootLookAndFeel.Kind = TcxLookAndFeelKind(i - 1);
    }
    // Every window shows the new style at once.
    ApplyLookAndFeel();
}

// Choosing the first item, a missing skins file and a skin that fails to load all end in the same
// branch, which switches skins off. A failed choice therefore does not keep the previous skin.
void TfrmGridSetting::skinChanged() {
    if (fillingSkins_) return;
    const int i = cmbSkin->itemIndex();
    const std::string name = i > 0 && i < int(cmbSkin->items().size()) ? cmbSkin->items()[size_t(i)] : std::string();
    const std::string file = DefaultLocalProfilePaths().SkinsFile;
    if (!name.empty() && std::filesystem::exists(file) && LoadUserSkin(file, name)) {
        CurrentSkinName = name;
        // The controller gets one fixed name for whichever skin was loaded; the name the person
        // chose lives in CurrentSkinName, and doShow uses that to find the list entry.
        SkinController().SkinName = "UserSkin";
        SkinController().UseSkins = true;
        RootLookAndFeel.SkinName = "UserSkin";
        pnlStyle->setVisible(false);
    } else {
        CurrentSkinName.clear();
        SkinController().UseSkins = false;
        SkinController().SkinName.clear();
        RootLookAndFeel.SkinName.clear();
        pnlStyle->setVisible(true);
    }
    // Every window, this one too, shows the chosen skin at once.
    ApplyLookAndFeel();
}

void TfrmGridSetting::LoadFrom(const TqxDBGrid& Grid) {
    WorkFont = Grid.font();
    edtFont->setFont(WorkFont);
    FixedColumnCount = Grid.FixedColumn();
    edtnFixedColumn->setValue(FixedColumnCount);
    cbHighlightAlternate->setChecked(Grid.HighlightAlternationRows);
    AlternationColor = Grid.HighlightAlternationRowsColor;
    csTreeView->clear();
    for (int pos = 0; pos < Grid.ColumnCount(); ++pos) {
        GridColumn* c = Grid.ColumnByPos(pos);
        if (!c) continue;
        // The position goes along as the node's data and stays with it when the node is moved,
        // which is how ApplyTo knows the column again. Missing columns are skipped, so a node's
        // index may differ from its position even before any move.
        TreeNode* n = csTreeView->add(nullptr, nodeText(*c), qx::ui::Variant(int64_t(pos)));
        n->setImageIndex(0);
        n->setCheckState(c->visible() ? CheckState::Checked : CheckState::Unchecked);
    }
    if (csTreeView->rootCount() > 0) csTreeView->setSelected(csTreeView->root(0));
}

void TfrmGridSetting::ApplyTo(TqxDBGrid& Grid) const {
    Grid.HighlightAlternationRows = cbHighlightAlternate->checked();
    Grid.HighlightAlternationRowsColor = AlternationColor;
    int fixed = std::max(0, int(edtnFixedColumn->value()));
    Grid.SetGridFont(WorkFont);
    // The columns are noted by their old positions before anything is moved, because the node tags
    // refer to those positions and setIndex below changes them.
    std::vector<GridColumn*> byPos;
    for (int pos = 0; pos < Grid.ColumnCount(); ++pos) byPos.push_back(Grid.ColumnByPos(pos));
    // Visibility by the ticks; the insert mark stays hidden.
    std::vector<GridColumn*> order;
    for (int i = 0; i < csTreeView->rootCount(); ++i) {
        TreeNode* n = csTreeView->root(i);
        // With columns A, B, C and C dragged to the top, the tags read 2, 0, 1 and the order
        // becomes C, A, B.
        int pos = int(n->data().asIntOr());
        if (pos < 0 || pos >= int(byPos.size()) || !byPos[size_t(pos)]) continue;
        GridColumn* c = byPos[size_t(pos)];
        // The column INS is hidden here whatever its tick says, and the comparison ignores case.
        c->setVisible(n->checkState() == CheckState::Checked && UpperCaseRus(c->fieldName()) != "INS");
        order.push_back(c);
    }
    // Columns without a node follow at the end in their old relative order, so each column of the
    // grid still gets an index of its own.
    for (GridColumn* c : byPos)
        if (c && std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    // Freezing is lifted while the columns are renumbered and set again afterwards, so the count
    // applies to the first columns of the new order.
    Grid.SetFixedColumn(0);
    // Indexes are given out from the left, so the places before i are already settled when column
    // i is put in.
    for (size_t i = 0; i < order.size(); ++i) order[i]->setIndex(int(i));
    Grid.SetFixedColumn(fixed);
    Grid.ColumnPosChanged();
}

// The window lives only for this call. Anything but OK returns before ApplyTo and before the
// profile is saved.
void TqxDBGrid::ShowSettingsDialog() {
    TfrmGridSetting dlg(nullptr);
    dlg.LoadFrom(*this);
    if (dlg.showModal() != mr::Ok) return;
    dlg.ApplyTo(*this);
    // The dialog may have changed the font the person sees everywhere; the
    // layout itself is stored by the form when it closes.
    try {
        SaveLocalUserProfile();
    } catch (...) {
        // A failed save is logged and goes no further: the grid keeps the settings just applied to
        // it.
        LogSwallowedError("the save of the local user profile");
    }
}

// Only offers the choice: the list starts empty, so the caller fills lbFields before showing the
// window and reads the selected item after mr::Ok. Double click and Enter both confirm.
TfrmbdbGridMemoSelect::TfrmbdbGridMemoSelect(Component* owner) : Form(owner) {
    setCaption("Выбирите поле для просмотра");
    setBounds(0, 0, 260, 220);
    setPosition(FormPosition::ScreenCenter);
    lbFields = add<ListBox>("lbFields");
    lbFields->setAlign(Align::Client);
    lbFields->OnDblClick = [this](Component*) { setModalResult(mr::Ok); };
    lbFields->OnKeyDown = [this](Component*, KeyCode& key, ShiftState) {
        if (key == vk::Return) {
            // Clearing the key marks Enter as handled, so it is not processed again after the
            // window has been told to close.
            key = 0;
            setModalResult(mr::Ok);
        }
    };
    setActiveControl(lbFields);
}
