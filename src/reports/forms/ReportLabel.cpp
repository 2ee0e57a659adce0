/*
 * Lets the user choose an object of accounting, a section and a period, and hands them to the
 * report manager as report variables. The base class drives it: showing runs Presets and
 * AfterPresets, and OK runs BtnOkClick. ApplyObject reads the chosen object through readObject and
 * shapes the section picker by it, so the object has to be set before the section.
 */
#include "reports/forms/ReportLabel.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"

using namespace qx::ui;

TfrmReportLabel::TfrmReportLabel(Component* owner)
    : TfrmReportParamDialog(owner, "frmReportLabel", "Прочие отчеты", 333) {
    HideWaitWindow = false;
    setClientSize(480, 150);
    csType_oper.SetDatabaseName(MainShop ? MainShop->DatabaseName() : std::string(MainConnectionName));
    csType_oper.SetSQL("select * from type_oper where id=:Id");
    AddLabel("Объект учета", 10);
    pcTypeSection = add<TcsPanelCode>("pcTypeSection");
    pcTypeSection->TableName = "Type_oper";
    pcTypeSection->SetFieldId("Id");
    pcTypeSection->SetFieldCode("Code");
    pcTypeSection->SetFieldName("NAME");
    pcTypeSection->SetFilterText("Status >= 0");
    pcTypeSection->setCaption("Объекты учета");
    pcTypeSection->setBounds(125, 10, 345, pcTypeSection->height());
    pcTypeSection->setHint("Объект учета  F2 - вызов справочника");
    // Both events may follow one pick. The second call finds the object already read, so it leaves
    // the section code alone.
    pcTypeSection->OnExit = [this](Component*) { ApplyObject(true); };
    pcTypeSection->AfterUserSetCode = [this](Component*) { ApplyObject(true); };
    AddLabel("Склад/ секция", 45);
    pnlSection = add<TShopCommonSprPanelCode>("pnlSection");
    pnlSection->TableName = "CommonSpr";
    pnlSection->SetFieldName("NAME");
    // A code that names no section stays in the box, so that OK can say so.
    pnlSection->isSimpleCode = true;
    pnlSection->setBounds(125, 45, 345, pnlSection->height());
    pnlSection->BeforeButtonClick = [this](Component*) {
        readObject();
        ApplyObject(false);
    };
    PlacePeriodAndButtons(pnlSection->top() + pnlSection->height() + 12);
}

void TfrmReportLabel::readObject() {
    const int id = pcTypeSection->IdValue();
    // readObjectId_ starts at -1, so a first call with id 0 still opens the query; after that an
    // unchanged id costs no second read.
    if (id == readObjectId_ && csType_oper.active()) return;
    csType_oper.close();
    csType_oper.ParamByName("Id") = qx::db::Value(id);
    csType_oper.open();
    readObjectId_ = id;
}

void TfrmReportLabel::ApplyObject(bool DefaultCode) {
    // Taken before readObject, which moves readObjectId_ to the new id and would leave this false.
    // With 3 read and 5 picked it is true once; later calls keep the section the user entered.
    const bool changed = pcTypeSection->IdValue() != readObjectId_;
    readObject();
    const bool found = !csType_oper.isEmpty();
    const int kind = found ? qx::db::intOf(csType_oper, "Type_spr") : 0;
    const std::string name = found ? qx::db::textOf(csType_oper, "Name") : std::string();
    if (pnlSection->IdTypeSpr() != kind) pnlSection->SetIdTypeSpr(kind);
    pnlSection->setCaption(name);
    pnlSection->setHint(name + " F2 - вызов справочника");
    // Another object starts on its default section.
    if (DefaultCode && changed) pnlSection->SetCodeText(found ? qx::db::textOf(csType_oper, "CodeSprDefault") : std::string());
}

void TfrmReportLabel::Presets() {
    PresetDates();
    if (HasVariable("IDTYPESECTION")) pcTypeSection->SetIdValue(IntVariable("IDTYPESECTION"));
    if (HasVariable("IDSECTION")) {
        // The section's id is set after its reference kind, and without the default code, which
        // the preset would replace anyway.
        ApplyObject(false);
        pnlSection->SetIdValue(IntVariable("IDSECTION"));
    }
}

void TfrmReportLabel::AfterPresets() {
    ApplyObject(false);
    pnlSection->SetIdValue(pnlSection->IdValue());
    if (pcTypeSection->CodeEdit()->canFocus()) setActiveControl(pcTypeSection->CodeEdit());
}

bool TfrmReportLabel::BtnOkClick() {
    if (CodeNotOfRecord(*pnlSection)) {
        ShowInfo("Код секции необходимо выбрать из справочника");
        return false;
    }
    // Written after the check, so a refused OK leaves the variables as they were. Presets reads
    // the same names, so the next dialog opens on this choice.
    ReportVariables().Set("IdTypeSection", Variant(pcTypeSection->IdValue()));
    int idSection = 0;
    std::string nameSection;
    // Without a picked record the section goes out as id 0 with an empty name; with one, both
    // values come from the same row.
    if (pnlSection->IdValue() > 0)
        if (TcsQuery* r = pnlSection->GetSelectedRecord(); r && r->active() && !r->isEmpty()) {
            idSection = qx::db::intOf(*r, "ID");
            nameSection = qx::db::textOf(*r, "NAME");
        }
    ReportVariables().Set("IdSection", Variant(idSection));
    ReportVariables().Set("NameSection", Variant(nameSection));
    SetDateVariable("dat1", Date1());
    SetDateVariable("dat2", Date2());
    if (TcsReport* manager = MainReport()) manager->PreviewReportIfListed(kOtherReportsId, UserReportRights());
    return true;
}
