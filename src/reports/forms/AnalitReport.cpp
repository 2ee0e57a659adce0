/*
 * Asks for a kind of reference, an optional record and a period, and hands the reports listed for
 * that kind to the report manager. The kind list drives the record picker: each change goes
 * through ApplyKind, which passes the kind's id and caption on. Opening fills the list first, then
 * applies the report variables left by earlier runs, then sets the focus. OK checks the code,
 * writes the variables the reports read and only then starts the preview.
 */
#include "reports/forms/AnalitReport.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/FieldReaders.h"
#include "references/ReferenceSettings.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"

#include <algorithm>

using namespace qx::ui;

namespace {

// The key as a number, 0 when nothing is chosen. It goes through text, so a key stored as a padded
// string such as " 7 " gives 7.
int keyOf(const TcsLookupCombobox& C) {
    const Variant k = C.KeyValue();
    return k.isEmpty() ? 0 : StrToIntSafe(Trim(k.asString()));
}

} // namespace

TfrmAnalitReport::TfrmAnalitReport(Component* owner)
    : TfrmReportParamDialog(owner, "frmAnalitReport", "Книга операций", 330) {
    setClientSize(480, 150);
    queryDefineSpr.SetDatabaseName(MainShop ? MainShop->DatabaseName() : std::string(MainConnectionName));
    queryDefineSpr.SetSQL(
        "SELECT * FROM DefineSpr \n"
        "  WHERE (AnalitReportForms <> '' OR AnalitReportForms1 <> '') and Status >= 0\n"
        "  ORDER BY name");
    datDefineSpr.setDataSet(&queryDefineSpr);
    AddLabel("Тип", 10);
    cmbDefineSpr = add<TcsLookupCombobox>("cmbDefineSpr");
    cmbDefineSpr->setBounds(125, 10, 345, 22);
    cmbDefineSpr->setKeyField("ID");
    cmbDefineSpr->setListField("NAME");
    cmbDefineSpr->setListSource(&datDefineSpr);
    cmbDefineSpr->isCanClear = false;
    cmbDefineSpr->setHint("Аналитические справочники (Alt+стрелка вниз открывает весь список)");
    // One choice can raise several of these events. ApplyKind compares before it sets the kind, so
    // it can be called repeatedly.
    cmbDefineSpr->OnClick = [this](Component*) { ApplyKind(); };
    cmbDefineSpr->OnSelect = [this](Component*) { ApplyKind(); };
    cmbDefineSpr->OnExit = [this](Component*) { ApplyKind(); };
    AddLabel("Код", 45);
    pnlSection = add<TShopCommonSprPanelCode>("pnlSection");
    pnlSection->TableName = "CommonSpr";
    pnlSection->SetFieldName("NAME");
    // A code that names no record stays in the box, so that OK can say so.
    pnlSection->isSimpleCode = true;
    pnlSection->setBounds(125, 45, 345, pnlSection->height());
    pnlSection->setHint("Запись справочника (пусто - по всем записям)  F2 - вызов справочника");
    if (MainShop) pnlSection->ShowClosedRecord = MainShop->Service<TReferenceSettings>().ShowClosedAnalitInReport;
    // The list always offers the records of the kind chosen now.
    pnlSection->BeforeButtonClick = [this](Component*) { ApplyKind(); };
    // Placed from the picker's actual height, so the period row follows if that height changes.
    PlacePeriodAndButtons(pnlSection->top() + pnlSection->height() + 12);
}

int TfrmAnalitReport::IdTypeSpr() const { return keyOf(*cmbDefineSpr); }

void TfrmAnalitReport::ApplyKind() {
    const int kind = IdTypeSpr();
    if (pnlSection->IdTypeSpr() != kind) pnlSection->SetIdTypeSpr(kind);
    pnlSection->setCaption(cmbDefineSpr->text());
}

void TfrmAnalitReport::BeforePresets() {
    // Reopened so that the list shows the kinds as they are now. The query must be open before
    // loadList, which fills the box from it.
    queryDefineSpr.close();
    queryDefineSpr.open();
    cmbDefineSpr->loadList();
    // A list without a chosen kind starts on its first.
    if (IdTypeSpr() <= 0 && !cmbDefineSpr->keys().empty()) cmbDefineSpr->SetKeyValue(cmbDefineSpr->keys().front());
}

void TfrmAnalitReport::Presets() {
    PresetDates();
    // The kind goes before the record: an id belongs to a kind, so the picker has to know the kind
    // before IDSPR is put into it.
    if (HasVariable("IDTYPESPR")) cmbDefineSpr->SetKeyValue(Variant(IntVariable("IDTYPESPR")));
    ApplyKind();
    if (HasVariable("IDSPR")) pnlSection->SetIdValue(IntVariable("IDSPR"));
}

void TfrmAnalitReport::AfterPresets() {
    ApplyKind();
    pnlSection->SetIdValue(pnlSection->IdValue());
    if (cmbDefineSpr->canFocus()) setActiveControl(cmbDefineSpr);
}

bool TfrmAnalitReport::BtnOkClick() {
    // Checked before any variable is written, so a refused OK leaves the report variables as they
    // were.
    if (CodeNotOfRecord(*pnlSection)) {
        ShowWarning("Контрагента нужно выбирать из справочника");
        if (pnlSection->CodeEdit()->canFocus()) setActiveControl(pnlSection->CodeEdit());
        return false;
    }
    const TDateTime d1 = Date1(), d2 = Date2();
    const TDateTime earliest = MainShop ? DateOnly(MainShop->MinDate) : TDateTime();
    SetDateVariable("dat1", d1);
    SetDateVariable("dat2", d2);
    // The books start no earlier than the enterprise's accounting does.
    SetDateVariable("dat1_", std::max(d1, earliest));
    SetDateVariable("dat2_", std::max(d2, earliest));
    // Any id below zero counts as no record. The same value chooses the report column below, so
    // the variable and the list of reports agree.
    const int idSpr = std::max(pnlSection->IdValue(), 0);
    ReportVariables().Set("IdSpr", Variant(idSpr));
    ReportVariables().Set("CodeSpr", Variant(pnlSection->CodeText()));
    ReportVariables().Set("IdTypeSpr", Variant(IdTypeSpr()));
    std::string list;
    // The combo box holds only a key, so the query is moved to that row to read its reports. If
    // the row is not found, the list stays empty and is passed on as such.
    if (queryDefineSpr.active() && queryDefineSpr.locate("ID", qx::db::Value(IdTypeSpr())))
        list = qx::db::textOf(queryDefineSpr, idSpr > 0 ? "AnalitReportForms1" : "AnalitReportForms");
    if (TcsReport* manager = MainReport()) manager->PreviewCommonReports(list, UserReportRights());
    return true;
}
