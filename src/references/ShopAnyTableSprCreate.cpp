/*
 * Builds a modal form around a grid whose rows exist only in the in-memory dataset qSpr. Showing
 * the form rebuilds the columns and refills qSpr from the caller's SprList, so that list must be
 * set before the form is shown, and marks from an earlier showing are lost. The Space item and the
 * title clicks edit the marks through qSpr's current row, which the grid shares. Rows() then turns
 * the dataset back into plain records for the caller.
 */
#include "references/ShopAnyTableSprCreate.h"

#include "core/data/StrProc.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Accepts null, since the grid may have no focused column. The name is folded to upper case first,
// so the letter case of a column's field name does not matter.
bool isMarkColumn(const GridColumn* C) {
    if (!C) return false;
    const std::string f = UpperCaseRus(C->fieldName());
    return f == "ISEDIT" || f == "ISINSERT";
}

} // namespace

TfrmShopAnyTableSprCreate::TfrmShopAnyTableSprCreate(Component* owner) : TFormKart(owner) {
    setName("frmShopAnyTableSprCreate");
    setCaption("Обновление описания справочников");
    setBorderStyle(BorderStyle::Sizeable);
    setPosition(FormPosition::ScreenCenter);
    setBounds(0, 0, 696, 480);

    Panel1 = add<Panel>("Panel1");
    Panel1->setAlign(Align::Bottom);
    Panel1->setHeight(34);
    Panel1->setCaption("");
    CheckBox1 = Panel1->add<CheckBox>("CheckBox1");
    CheckBox1->setCaption("Запустить проверку структуры базы");
    CheckBox1->setBounds(8, 8, 260, 17);
    Panel3 = Panel1->add<Panel>("Panel3");
    Panel3->setAlign(Align::Right);
    Panel3->setWidth(236);
    Panel3->setCaption("");
    BtnOk = Panel3->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(40, 4, 90, 26);
    BtnCancel1 = Panel3->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(140, 4, 90, 26);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk;

    DataSource1.setDataSet(&qSpr);
    ppp = make<TSprPopup>("ppp");
    itemSpace = ppp->add("Поставить/снять галочку", textToShortCut("Space"), [this](Component*) { itemSpaceClick(); });
    itemSpace->setName("itemSpace");

    // The hint bar says what the focused control does.
    SetShowHintBar(true);
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->InitSetting();
    grd->setDataSource(&DataSource1);
    grd->SetRuntimePropEditor(false);
    grd->setPopupMenu(ppp);
    grd->SetReadOnly(false);
    grd->setRowSelect(false);
    // The rows live only here: the grid sorts nothing itself, a title
    // click on a mark column turns it over instead.
    grd->SetGridMode(false);
    // Clearing Allow refuses the grid's own sort, so the title click is left to grdSort alone.
    grd->DataGrid::OnSort = [this](Component*, GridColumn& Column, bool, bool& Allow) {
        Allow = false;
        grdSort(Column);
    };
    // The title is there to be read: the cursor keeps to the marks.
    grd->OnColumnEnter = [this](Component*) {
        // Focusing a mark column makes this test false, so a repeated event caused by the change
        // of focus ends here. The first match is ISINSERT, created before ISEDIT.
        if (grd->FocusedColumn() && !isMarkColumn(grd->FocusedColumn())) {
            for (int i = 0; i < grd->ColumnCount(); ++i)
                if (isMarkColumn(grd->Columns(i))) {
                    grd->setFocusedColumn(i);
                    break;
                }
        }
    };
    if (HintBar()) HintBar()->setPopupMenu(ppp);
    OnShow = [this](Component*) { FormShow(); };
}

TfrmShopAnyTableSprCreate::~TfrmShopAnyTableSprCreate() {
    // qSpr and DataSource1 are members, destroyed before the base form that the grid was added to;
    // unbinding first keeps the grid from reaching a destroyed source.
    if (grd) grd->setDataSource(nullptr);
}

void TfrmShopAnyTableSprCreate::FormShow() {
    // Set at each showing, so a value the caller gives the check box beforehand does not last.
    CheckBox1->setChecked(true);
    // Without this a second showing would append the three columns again.
    grd->ClearColumns();
    auto column = [this](const char* Field, const char* Title, bool Mark) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(Field);
        c->setTitle(Title);
        c->setTitleAlignment(Alignment::Center);
        c->setWidth(Mark ? 80 : 480);
        c->SetReadonly(!Mark);
        if (Mark) c->SetIsCheckBox(true);
    };
    column("NAME", "Наименование", false);
    column("ISINSERT", "Добавлять?", true);
    column("ISEDIT", "Изменять?", true);
    FillList();
    qSpr.first();
    // Column 0 is NAME, which takes no marks; 1 is ISINSERT.
    grd->setFocusedColumn(1);
    setActiveControl(grd);
}

void TfrmShopAnyTableSprCreate::FillList() {
    // The definitions are dropped along with the rows, because the calls below would otherwise add
    // the same fields twice on a refill.
    qSpr.close();
    qSpr.fieldDefs().clear();
    qSpr.addFieldDef("ID", db::FieldType::Integer);
    qSpr.addFieldDef("ISEDIT", db::FieldType::Integer);
    qSpr.addFieldDef("ISINSERT", db::FieldType::Integer);
    qSpr.addFieldDef("SPRNAME", db::FieldType::String, 41);
    qSpr.addFieldDef("NAME", db::FieldType::String, 69);
    qSpr.setLogChanges(false);
    qSpr.createDataSet();
    const std::vector<TReferenceSetRow> rows =
        TReferenceSetRun::DialogRows(SprList ? *SprList : std::vector<std::string>{});
    for (size_t i = 0; i < rows.size(); ++i) {
        qSpr.append();
        qSpr.fieldByName("ID").setAsInteger(int(i) + 1);
        // Both marks start set, so the user removes what is not wanted.
        qSpr.fieldByName("ISINSERT").setAsInteger(1);
        qSpr.fieldByName("ISEDIT").setAsInteger(1);
        qSpr.fieldByName("SPRNAME").setAsString(rows[i].Key);
        qSpr.fieldByName("NAME").setAsString(rows[i].Title);
        qSpr.post();
    }
}

void TfrmShopAnyTableSprCreate::itemSpaceClick() {
    GridColumn* c = grd->FocusedColumn();
    // The shortcut can arrive with the title column focused or with no rows, and then nothing
    // changes.
    if (!isMarkColumn(c) || !qSpr.active() || qSpr.isEmpty()) return;
    db::Field& f = qSpr.fieldByName(UpperCaseRus(c->fieldName()));
    const int value = db::intOf(f) > 0 ? 0 : 1;
    qSpr.edit();
    f.setAsInteger(value);
    qSpr.post();
    qSpr.next();
    if (qSpr.eof()) qSpr.last();
}

void TfrmShopAnyTableSprCreate::grdSort(GridColumn& Column) {
    if (!isMarkColumn(&Column) || !qSpr.active() || qSpr.isEmpty()) return;
    const std::string name = UpperCaseRus(Column.fieldName());
    // Taken once, before the loop moves the cursor. With marks 1, 0, 1 and the cursor on the
    // second row, value is 1: rows two and three become 1 and the first keeps its 1. The cursor
    // returns to the first row, so the next click gives 0 and clears all three.
    const int value = db::intOf(qSpr.fieldByName(name)) == 1 ? 0 : 1;
    for (; !qSpr.eof(); qSpr.next()) {
        qSpr.edit();
        qSpr.fieldByName(name).setAsInteger(value);
        qSpr.post();
    }
    qSpr.first();
}

std::vector<TReferenceSetRow> TfrmShopAnyTableSprCreate::Rows() {
    std::vector<TReferenceSetRow> rows;
    // Before FillList has run there is no dataset to walk, and the result is empty.
    if (!qSpr.active()) return rows;
    // The walk moves the cursor the grid shows, so the user's row is remembered and restored
    // afterwards.
    const db::Bookmark at = qSpr.bookmark();
    for (qSpr.first(); !qSpr.eof(); qSpr.next())
        rows.push_back({Trim(qSpr.fieldByName("SPRNAME").asString()), qSpr.fieldByName("NAME").asString(),
                        db::intOf(qSpr.fieldByName("ISINSERT")) == 1, db::intOf(qSpr.fieldByName("ISEDIT")) == 1});
    qSpr.gotoBookmark(at);
    return rows;
}
