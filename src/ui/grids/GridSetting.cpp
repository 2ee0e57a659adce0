#include "ui/grids/GridSetting.h"

#include "core/data/StrProc.h"
#include "ui/base/LoadLocalUserProfile.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>

using namespace qx::ui;

namespace {

std::string nodeText(const GridColumn& c) {
    if (IsEmptyStr(c.caption())) return c.fieldName();
    return c.caption() + " (" + c.fieldName() + ")";
}

} // namespace

TfrmGridSetting::TfrmGridSetting(Component* owner) : Form(owner) {
    setCaption("Параметры реестра");
    setBounds(0, 0, 420, 480);
    Tree = make<TreeView>("Tree");
    Tree->setParent(this);
    Tree->setCheckBoxes(true);
    Tree->setBounds(8, 8, 300, 360);
    UpButton = make<Button>("UpButton");
    UpButton->setParent(this);
    UpButton->setCaption("Вверх");
    UpButton->setBounds(316, 8, 96, 25);
    UpButton->OnClick = [this](Component*) { MoveSelected(-1); };
    DownButton = make<Button>("DownButton");
    DownButton->setParent(this);
    DownButton->setCaption("Вниз");
    DownButton->setBounds(316, 40, 96, 25);
    DownButton->OnClick = [this](Component*) { MoveSelected(1); };
    auto* fixedLabel = make<Label>("FixedLabel");
    fixedLabel->setParent(this);
    fixedLabel->setCaption("Закрепленных столбцов");
    fixedLabel->setBounds(8, 378, 200, 20);
    FixedColumns = make<SpinEdit>("FixedColumns");
    FixedColumns->setParent(this);
    FixedColumns->setBounds(216, 376, 92, 22);
    AlternationRows = make<CheckBox>("AlternationRows");
    AlternationRows->setParent(this);
    AlternationRows->setCaption("Подсветка чередующихся строк");
    AlternationRows->setBounds(8, 404, 300, 20);
    auto* ok = make<Button>("OkButton");
    ok->setParent(this);
    ok->setCaption("OK");
    ok->setModalResult(mr::Ok);
    ok->setDefault(true);
    ok->setBounds(236, 440, 84, 25);
    auto* cancel = make<Button>("CancelButton");
    cancel->setParent(this);
    cancel->setCaption("Отмена");
    cancel->setModalResult(mr::Cancel);
    cancel->setCancel(true);
    cancel->setBounds(328, 440, 84, 25);
}

void TfrmGridSetting::LoadFrom(const TqxDBGrid& Grid) {
    setFont(Grid.font());
    FixedColumns->setValue(Grid.FixedColumn());
    AlternationRows->setChecked(Grid.HighlightAlternationRows);
    AlternationColor = Grid.HighlightAlternationRowsColor;
    Tree->clear();
    for (int pos = 0; pos < Grid.ColumnCount(); ++pos) {
        GridColumn* c = Grid.ColumnByPos(pos);
        if (!c) continue;
        TreeNode* n = Tree->add(nullptr, nodeText(*c), qx::ui::Variant(int64_t(pos)));
        n->setImageIndex(0);
        n->setCheckState(c->visible() ? CheckState::Checked : CheckState::Unchecked);
    }
}

void TfrmGridSetting::MoveSelected(int Step) {
    TreeNode* n = Tree->selected();
    if (!n) return;
    int to = n->index() + Step;
    if (to < 0 || to >= Tree->rootCount()) return;
    TreeNode* other = Tree->root(to);
    // Nodes keep their places; their contents change places.
    std::string text = n->text();
    qx::ui::Variant data = n->data();
    CheckState check = n->checkState();
    n->setText(other->text());
    n->setData(other->data());
    n->setCheckState(other->checkState());
    other->setText(text);
    other->setData(data);
    other->setCheckState(check);
    Tree->setSelected(other);
}

void TfrmGridSetting::ApplyTo(TqxDBGrid& Grid) const {
    Grid.HighlightAlternationRows = AlternationRows->checked();
    Grid.HighlightAlternationRowsColor = AlternationColor;
    int fixed = std::max(0, int(FixedColumns->value()));
    Grid.SetGridFont(font());
    std::vector<GridColumn*> byPos;
    for (int pos = 0; pos < Grid.ColumnCount(); ++pos) byPos.push_back(Grid.ColumnByPos(pos));
    // Visibility by the ticks; the insert mark stays hidden.
    std::vector<GridColumn*> order;
    for (int i = 0; i < Tree->rootCount(); ++i) {
        TreeNode* n = Tree->root(i);
        int pos = int(n->data().asInt());
        if (pos < 0 || pos >= int(byPos.size()) || !byPos[size_t(pos)]) continue;
        GridColumn* c = byPos[size_t(pos)];
        c->setVisible(n->checkState() == CheckState::Checked && UpperCaseRus(c->fieldName()) != "INS");
        order.push_back(c);
    }
    for (GridColumn* c : byPos)
        if (c && std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    Grid.SetFixedColumn(0);
    for (size_t i = 0; i < order.size(); ++i) order[i]->setIndex(int(i));
    Grid.SetFixedColumn(fixed);
    Grid.ColumnPosChanged();
}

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
    }
}
