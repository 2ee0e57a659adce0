/*
 * Edits copies of a grid's columns through a list and a page of editors. Show fills a hidden grid
 * with the copies and keeps pointers to them in items_; the list box, items_ and Formats run in
 * parallel, so one index addresses the same column in all three. Choosing a row makes ShowColumn
 * load the editors, and a change in an editor is written straight back to the selected column or
 * its format. While ShowColumn fills the editors, showing_ keeps their change handlers from
 * writing back.
 */
#include "reports/objects/frmColumnSet.h"

#include <algorithm>

#include "core/data/csDialog.h"
#include "platform/db/DataSet.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/os/TextCase.h"
#include "platform/value/Variant.h"
#include "ui/base/FormKart.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

namespace {

// A whole number, or nothing.
bool csWholeNumber(const std::string& text, int& value) {
    // stoi stops at the first character it can't use, so the count of characters read is compared
    // with the length: "12x" reads 2 of 3 and is refused. A number too large for int throws and is
    // refused too. The value may have been written even when the answer is false, so callers must
    // test the answer first.
    if (text.empty()) return false;
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

template <class T>
T* csEditor(TfrmColumnSet& form, Control* parent, const char* name, const char* label, int y) {
    // The form creates both controls while the page is only their visual parent. The label sits 3
    // pixels lower to line up with the text of the editor.
    auto* l = form.add<Label>(std::string("lbl") + name);
    l->setParent(parent);
    l->setCaption(label);
    l->setBounds(8, y + 3, 120, 13);
    auto* e = form.add<T>(name);
    e->setParent(parent);
    e->setBounds(132, y, 150, 21);
    return e;
}

} // namespace

void CopyGridColumn(const TcsColumn& from, TcsColumn& to) {
    to.setTitle(from.title());
    to.SetFieldName(from.GetFieldName());
    to.setWidth(from.width());
    to.setAlignment(from.GetAlignment());
    to.setFooterAlignment(from.GetAlignment());
    // The source tells whether editing is allowed while the setter takes the opposite, hence the
    // negation.
    to.SetReadonly(!from.GetEditing());
}

TfrmColumnSet::TfrmColumnSet(Component* owner) : Form(owner) {
    setCaption("Свойства столбцов");
    setBorderStyle(BorderStyle::Single);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(480, 330);
    lbColumn = add<ListBox>("lbColumn");
    lbColumn->setBounds(8, 8, 160, 250);
    auto button = [this](const char* name, const char* caption, int y) {
        auto* b = add<Button>(name);
        b->setCaption(caption);
        b->setBounds(8 + (y % 2) * 82, 264 + (y / 2) * 0, 78, 25);
        return b;
    };
    btnCreate = button("btnCreate", "Создать", 0);
    btnDelete = button("btnDelete", "Удалить", 1);
    btnUp = add<Button>("btnUp");
    btnUp->setCaption("Вверх");
    btnUp->setBounds(8, 294, 78, 25);
    btnDown = add<Button>("btnDown");
    btnDown->setCaption("Вниз");
    btnDown->setBounds(90, 294, 78, 25);
    Pages = add<PageControl>("Pages");
    Pages->setBounds(176, 8, 296, 280);
    TabSheet* props = Pages->addPage("tsProperties", "Свойства");
    Pages->addPage("tsEvents", "События");
    cmbField = csEditor<ComboBox>(*this, props, "cmbField", "Поле (источник)", 8);
    cmbAlign = csEditor<ComboBox>(*this, props, "cmbAlign", "Выравнивание", 36);
    cmbAlign->setStyle(ComboBox::Style::DropDownList);
    // The order of the items is the order of the Alignment values, because ShowColumn and
    // AlignChanged cast between index and enum: 1 is right.
    cmbAlign->setItems({"Влево", "Вправо", "По центру"});
    edtWidth = csEditor<Edit>(*this, props, "edtWidth", "Ширина", 64);
    edtWidth->setText("0");
    edtIndex = csEditor<Edit>(*this, props, "edtIndex", "Порядок", 92);
    // The position is only displayed here; it changes through the up and down buttons.
    edtIndex->setReadOnly(true);
    edtCaption = csEditor<Edit>(*this, props, "edtCaption", "Заголовок", 120);
    edtMask = csEditor<Edit>(*this, props, "edtMask", "Формат", 148);
    cmbReadOnly = csEditor<ComboBox>(*this, props, "cmbReadOnly", "Только для чтения", 176);
    cmbReadOnly->setStyle(ComboBox::Style::DropDownList);
    cmbReadOnly->setItems({"True", "False"});
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(300, 296, 80, 27);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(388, 296, 80, 27);
    grid_ = add<TqxDBGrid>("WorkGrid");
    grid_->setVisible(false);

    // Handlers are attached last, when the controls they read have all been created.
    lbColumn->OnClick = [this](Component*) { ShowColumn(); };
    lbColumn->OnChange = [this](Component*) { ShowColumn(); };
    btnCreate->OnClick = [this](Component*) { CreateClick(); };
    btnDelete->OnClick = [this](Component*) { DeleteClick(); };
    btnUp->OnClick = [this](Component*) { MoveClick(-1); };
    btnDown->OnClick = [this](Component*) { MoveClick(1); };
    // Every editor applies its value as it changes and when it is left.
    const auto both = [](Control* c, std::function<void()> apply) {
        c->OnChange = [apply](Component*) { apply(); };
        c->OnExit = [apply](Component*) { apply(); };
    };
    both(cmbField, [this] { FieldChanged(); });
    both(cmbAlign, [this] { AlignChanged(); });
    // Width has a handler of its own for leaving the field, because its text may be refused and
    // must then be replaced.
    edtWidth->OnChange = [this](Component*) { WidthChanged(); };
    edtWidth->OnExit = [this](Component*) { WidthExit(); };
    both(edtCaption, [this] { CaptionChanged(); });
    both(edtMask, [this] { MaskChanged(); });
    both(cmbReadOnly, [this] { ReadOnlyChanged(); });
}

TfrmColumnSet::~TfrmColumnSet() = default;

void TfrmColumnSet::Show(const TqxDBGrid& source, const std::vector<std::string>& formats) {
    grid_->setDataSource(source.dataSource());
    grid_->InitSetting();
    grid_->ClearColumns();
    // These pointers refer to columns of the working grid, so they are dropped together with the
    // columns.
    items_.clear();
    for (int i = 0; i < source.ColumnCount(); ++i)
        if (auto* from = dynamic_cast<const TcsColumn*>(source.Columns(i))) {
            TcsColumn* c = grid_->CreateColumn();
            CopyGridColumn(*from, *c);
            items_.push_back(c);
        }
    Formats = formats;
    // Brings the formats to one per copied column: with three columns and one format, two empty
    // ones are added, and surplus formats are cut off.
    Formats.resize(items_.size());
    std::vector<std::string> names;
    if (qx::db::DataSet* data = grid_->DataLink().DataSet()) names = data->fieldNames();
    std::sort(names.begin(), names.end());
    cmbField->setItems(std::move(names));
    // An empty grid selects -1, which leaves no column selected and the delete button disabled.
    listChanged(items_.empty() ? -1 : 0);
}

// Gives null when no row is chosen or the index lies outside items_, so the handlers can test one
// pointer before they index Formats.
TcsColumn* TfrmColumnSet::selected() const {
    const int i = lbColumn->itemIndex();
    return i >= 0 && i < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(i)] : nullptr;
}

// Call it after items_ and Formats have both been changed, since ShowColumn at the end reads
// Formats at the new row. The titles are rebuilt from the columns, so the list can't drift from
// their order.
void TfrmColumnSet::listChanged(int select) {
    std::vector<std::string> titles;
    for (TcsColumn* c : items_) titles.push_back(c->title());
    lbColumn->setItems(std::move(titles));
    lbColumn->setItemIndex(select);
    ShowColumn();
}

void TfrmColumnSet::ShowColumn() {
    TcsColumn* c = selected();
    // Nothing to remove without a column.
    btnDelete->setEnabled(c != nullptr);
    if (!c) return;
    // Filling an editor can fire its change handler; without this flag a half-filled page would be
    // written back into the column.
    showing_ = true;
    edtCaption->setText(c->title());
    // Field names are compared without regard to Latin case. A field that the dataset does not
    // list gives -1, so the combo shows no choice while the column keeps its name.
    const std::string field = qx::os::upperLatin(c->GetFieldName());
    int found = -1;
    for (size_t i = 0; i < cmbField->items().size(); ++i)
        if (qx::os::upperLatin(cmbField->items()[i]) == field) found = static_cast<int>(i);
    cmbField->setItemIndex(found);
    cmbAlign->setItemIndex(static_cast<int>(c->GetAlignment()));
    edtWidth->setText(std::to_string(c->width()));
    edtIndex->setText(std::to_string(lbColumn->itemIndex()));
    edtMask->setText(Formats[static_cast<size_t>(lbColumn->itemIndex())]);
    // Item 0 is True for read-only, so an editable column selects item 1.
    cmbReadOnly->setItemIndex(c->GetEditing() ? 1 : 0);
    showing_ = false;
}

void TfrmColumnSet::CreateClick() {
    TcsColumn* c = grid_->CreateColumn();
    // The number is the count before the new column is added: with three columns present the title
    // ends in 3.
    c->setTitle("Столбец " + std::to_string(items_.size()));
    items_.push_back(c);
    Formats.emplace_back();
    listChanged(static_cast<int>(items_.size()) - 1);
}

void TfrmColumnSet::DeleteClick() {
    TcsColumn* c = selected();
    if (!c) return;
    const int i = lbColumn->itemIndex();
    // The column leaves both lists before it is freed, so listChanged never touches a dead
    // pointer.
    items_.erase(items_.begin() + i);
    Formats.erase(Formats.begin() + i);
    c->free();
    // The selection stays at the same row or falls back to the new last one: deleting row 2 of
    // three gives min(2, 1) = 1, and deleting the only column gives -1.
    listChanged(std::min(i, static_cast<int>(items_.size()) - 1));
}

void TfrmColumnSet::MoveClick(int step) {
    const int i = lbColumn->itemIndex(), to = i + step;
    // A step past either end does nothing, so the first column can't go up nor the last one down.
    if (!selected() || to < 0 || to >= static_cast<int>(items_.size())) return;
    std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(to)]);
    std::swap(Formats[static_cast<size_t>(i)], Formats[static_cast<size_t>(to)]);
    // The working grid has to follow the list, so the moved column takes the same position there.
    items_[static_cast<size_t>(to)]->setIndex(to);
    listChanged(to);
    lbColumn->setFocus();
}

void TfrmColumnSet::FieldChanged() {
    TcsColumn* c = selected();
    const int k = cmbField->itemIndex();
    if (showing_ || !c || k < 0) return;
    const std::string name = cmbField->items()[static_cast<size_t>(k)];
    // The handler also runs when the combo is left; an unchanged name ends here, without opening
    // the dataset or resetting the alignment and format.
    if (name == c->GetFieldName()) return;
    c->SetFieldName(name);
    qx::db::DataSet* data = grid_->DataLink().DataSet();
    // Without a dataset the new field name is kept, but no type can be looked up.
    if (!data) return;
    // The field's type is known once the dataset has been open.
    const bool wasOpen = data->active();
    bool numeric = false;
    try {
        if (!wasOpen) data->open();
        numeric = qx::db::isNumericType(data->fieldByName(name).type());
    } catch (const std::exception& e) {
        // If opening or finding the field fails, the message is shown and numeric stays false: the
        // column keeps its new field with the old alignment and format.
        ShowError(e.what());
    }
    // A dataset that was closed before is closed again, after a failure too.
    if (!wasOpen) data->close();
    if (!numeric) return;
    c->setAlignment(Alignment::Right);
    c->setFooterAlignment(Alignment::Right);
    Formats[static_cast<size_t>(lbColumn->itemIndex())] = "#0.00";
    // Loads the alignment and format just set into the editors, which still show the former ones.
    ShowColumn();
}

void TfrmColumnSet::AlignChanged() {
    TcsColumn* c = selected();
    const int k = cmbAlign->itemIndex();
    // The index is checked against 0 to 2 before it is cast to the enum. The footer follows the
    // column, so both are set together.
    if (showing_ || !c || k < 0 || k > 2) return;
    c->setAlignment(static_cast<Alignment>(k));
    c->setFooterAlignment(static_cast<Alignment>(k));
}

void TfrmColumnSet::WidthChanged() {
    TcsColumn* c = selected();
    if (showing_ || !c) return;
    int width = 0;
    // A text that is no whole number (an emptied field too) is refused as a
    // conversion error, which the global handler reports; the column keeps
    // the width it has.
    if (!csWholeNumber(edtWidth->text(), width))
        throw EConvertError("'" + edtWidth->text() + "' не является целым числом");
    c->setWidth(width);
}

void TfrmColumnSet::WidthExit() {
    // Leaving a refused text shows the width the column kept.
    if (TcsColumn* c = selected()) edtWidth->setText(std::to_string(c->width()));
}

void TfrmColumnSet::CaptionChanged() {
    TcsColumn* c = selected();
    // An equal title ends the call, so leaving the field unchanged does not refill the list.
    if (showing_ || !c || c->title() == edtCaption->text()) return;
    c->setTitle(edtCaption->text());
    std::vector<std::string> titles = lbColumn->items();
    const int i = lbColumn->itemIndex();
    titles[static_cast<size_t>(i)] = c->title();
    lbColumn->setItems(std::move(titles));
    // The list was refilled to show one new title, so the row is chosen again and the other
    // editors keep their column.
    lbColumn->setItemIndex(i);
}

void TfrmColumnSet::MaskChanged() {
    if (!showing_ && selected()) Formats[static_cast<size_t>(lbColumn->itemIndex())] = edtMask->text();
}

void TfrmColumnSet::ReadOnlyChanged() {
    TcsColumn* c = selected();
    const int k = cmbReadOnly->itemIndex();
    // Item 0 is True, so only that choice makes the column read-only.
    if (!showing_ && c && k >= 0) c->SetReadonly(k == 0);
}
