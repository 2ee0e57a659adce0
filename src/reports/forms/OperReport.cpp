/*
 * Asks for an object of accounting and a period, and previews the reports named in that object's
 * OperReportForms. Only objects with a non-empty list are offered. Opening fills the list and
 * picks a default, then lets the report variables override it; OK stores the choice and the dates
 * as variables before the preview starts, since the reports take them from there.
 */
#include "reports/forms/OperReport.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "platform/db/FieldReaders.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"

using namespace qx::ui;

TfrmOperReport::TfrmOperReport(Component* owner)
    : TfrmReportParamDialog(owner, "frmOperReport", "Отчет по операциям", 331) {
    setClientSize(480, 110);
    SetShowHintBar(true);
    queryTypeOper.SetDatabaseName(MainShop ? MainShop->DatabaseName() : std::string(MainConnectionName));
    queryTypeOper.SetSQL("SELECT * FROM Type_oper \nWHERE OperReportForms <> ''\nORDER BY NAme");
    datTypeOper.setDataSet(&queryTypeOper);
    AddLabel("Тип", 10);
    cmbType_oper = add<TcsLookupCombobox>("cmbType_oper");
    cmbType_oper->setBounds(125, 10, 345, 22);
    cmbType_oper->setKeyField("ID");
    cmbType_oper->setListField("NAME");
    cmbType_oper->setListSource(&datTypeOper);
    cmbType_oper->isCanClear = false;
    cmbType_oper->setHint("Объекты учета (Alt+стрелка вниз открывает весь список)");
    PlacePeriodAndButtons(45);
    // The list's query goes with the dialog.
    auto freeing = OnClose;
    OnClose = [this, freeing](Component* Sender, CloseAction& Action) {
        queryTypeOper.close();
        if (freeing) freeing(Sender, Action);
    };
}

int TfrmOperReport::IdTypeOper() const {
    const Variant k = cmbType_oper->KeyValue();
    return k.isEmpty() ? 0 : StrToIntSafe(Trim(k.asString()));
}

void TfrmOperReport::BeforePresets() {
    queryTypeOper.close();
    queryTypeOper.open();
    cmbType_oper->loadList();
    // Falls back to the first object when none is chosen. An empty list leaves the key unset, and
    // IdTypeOper then gives 0.
    if (IdTypeOper() <= 0 && !cmbType_oper->keys().empty()) cmbType_oper->SetKeyValue(cmbType_oper->keys().front());
}

void TfrmOperReport::Presets() {
    PresetDates();
    if (HasVariable("IDTYPEOPER")) cmbType_oper->SetKeyValue(Variant(IntVariable("IDTYPEOPER")));
}

void TfrmOperReport::AfterPresets() {
    if (cmbType_oper->canFocus()) setActiveControl(cmbType_oper);
}

bool TfrmOperReport::BtnOkClick() {
    SetDateVariable("dat1", Date1());
    SetDateVariable("dat2", Date2());
    ReportVariables().Set("IdTypeOper", Variant(IdTypeOper()));
    std::string list;
    // Moves the query to the chosen row to read its list of reports. With no such row, an empty
    // list goes to the manager.
    if (queryTypeOper.active() && queryTypeOper.locate("ID", qx::db::Value(IdTypeOper())))
        list = qx::db::textOf(queryTypeOper, "OperReportForms");
    if (TcsReport* manager = MainReport()) manager->PreviewCommonReports(list, UserReportRights());
    return true;
}
