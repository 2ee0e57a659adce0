/*
 * Asks for a goods item, an object of accounting, one of its sections and a period, and previews
 * one fixed report for them. The chosen object drives the section picker through ApplyTypeSection,
 * which runs on each change and once more after the presets. Values from the report variables are
 * put in before that last call, so a remembered section takes precedence over the object's
 * default. OK turns the choices into report variables and then asks the manager for the report.
 */
#include "reports/forms/ReportKartMoves.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/FieldReaders.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"

using namespace qx::ui;

TfrmReportKartMoves::TfrmReportKartMoves(Component* owner)
    : TfrmReportParamDialog(owner, "frmReportKartMoves", "Движение товара по карточке", 332) {
    setClientSize(520, 180);
    qTypeOper.SetDatabaseName(MainShop ? MainShop->DatabaseName() : std::string(MainConnectionName));
    qTypeOper.SetSQL("select * from Type_Oper where Status>=0 and Has_Row=1 order by Code");
    dsTypeOper.setDataSet(&qTypeOper);
    AddLabel("Товар", 10);
    pnlLabel = add<TShopLabelPanelCode>("pnlLabel");
    pnlLabel->SetupForLabel();
    pnlLabel->setBounds(125, 10, 385, pnlLabel->height());
    pnlLabel->setHint("Номенклатурный справочник  F2 - вызов справочника");
    AddLabel("Объект учета", 45);
    cmbTypeSection = add<TcsLookupCombobox>("cmbTypeSection");
    cmbTypeSection->setBounds(125, 45, 385, 22);
    cmbTypeSection->setKeyField("ID");
    cmbTypeSection->setListField("NAME");
    cmbTypeSection->setListSource(&dsTypeOper);
    cmbTypeSection->isCanClear = false;
    cmbTypeSection->setHint("Объекты учета ТМЦ (Alt+стрелка вниз открывает весь список)");
    cmbTypeSection->OnClick = [this](Component*) { ApplyTypeSection(); };
    cmbTypeSection->OnSelect = [this](Component*) { ApplyTypeSection(); };
    cmbTypeSection->OnExit = [this](Component*) { ApplyTypeSection(); };
    AddLabel("Секция/ склад", 80);
    pnlSection = add<TShopCommonSprPanelCode>("pnlSection");
    pnlSection->TableName = "CommonSpr";
    pnlSection->SetFieldName("NAME");
    pnlSection->setBounds(125, 80, 385, pnlSection->height());
    pnlSection->setHint("Секция/ склад  F2 - вызов справочника");
    PlacePeriodAndButtons(pnlSection->top() + pnlSection->height() + 12);
}

int TfrmReportKartMoves::IdTypeOper() const {
    const Variant k = cmbTypeSection->KeyValue();
    return k.isEmpty() ? 0 : StrToIntSafe(Trim(k.asString()));
}

void TfrmReportKartMoves::ApplyTypeSection() {
    const int id = IdTypeOper();
    // With no object chosen the section picker keeps its type, caption and section.
    if (id <= 0) return;
    pnlSection->SetIdType(id);
    pnlSection->setCaption(cmbTypeSection->text());
    // The default is used only while no section is picked: with section 15 already set,
    // CodeSprDefault is ignored, and with 0 its code is entered. The picker gets its type above,
    // before it is given a code.
    if (pnlSection->IdValue() <= 0 && qTypeOper.active() && qTypeOper.locate("ID", qx::db::Value(id)))
        pnlSection->SetCodeText(qx::db::textOf(qTypeOper, "CodeSprDefault"));
    pnlSection->SetIdValue(pnlSection->IdValue());
}

void TfrmReportKartMoves::BeforePresets() {
    qTypeOper.close();
    qTypeOper.open();
    cmbTypeSection->loadList();
    // The first key is taken only when the query returned rows, since front() on an empty list is
    // undefined.
    if (qTypeOper.isEmpty()) ShowInfo("Не найден вид движения 'Товары'");
    else if (IdTypeOper() <= 0) cmbTypeSection->SetKeyValue(cmbTypeSection->keys().front());
}

void TfrmReportKartMoves::Presets() {
    PresetDates();
    if (HasVariable("IDTYPEOPER")) cmbTypeSection->SetKeyValue(Variant(IntVariable("IDTYPEOPER")));
    if (HasVariable("IDSECTION")) {
        // The section's type is set here because ApplyTypeSection is called only after the
        // presets. By then the id is positive, so the default section does not replace it.
        pnlSection->SetIdType(IdTypeOper());
        pnlSection->SetIdValue(IntVariable("IDSECTION"));
    }
    if (HasVariable("IDLABEL")) pnlLabel->SetIdValue(IntVariable("IDLABEL"));
}

void TfrmReportKartMoves::AfterPresets() {
    ApplyTypeSection();
    if (pnlLabel->CodeEdit()->canFocus()) setActiveControl(pnlLabel->CodeEdit());
}

bool TfrmReportKartMoves::BtnOkClick() {
    // An id below zero is stored as 0, as for the section below.
    ReportVariables().Set("IdLabel", Variant(std::max(pnlLabel->IdValue(), 0)));
    ReportVariables().Set("IdTypeOper", Variant(IdTypeOper()));
    ReportVariables().Set("IdSection", Variant(std::max(pnlSection->IdValue(), 0)));
    ReportVariables().Set("NameSection", Variant(pnlSection->NameEdit()->text()));
    // Stays 0 when no object is chosen or its row is not found, so IdShop is written on each OK
    // and does not keep the value of an earlier run.
    int idShop = 0;
    if (qTypeOper.active() && qTypeOper.locate("ID", qx::db::Value(IdTypeOper()))) idShop = qx::db::intOf(qTypeOper, "IDShop");
    ReportVariables().Set("IdShop", Variant(idShop));
    SetDateVariable("dat1", Date1());
    SetDateVariable("dat2", Date2());
    // Comes after the variables are set, because the report reads them. The id is a constant, so
    // the chosen object affects the data of the report but not which report runs.
    if (TcsReport* manager = MainReport()) manager->PreviewReportIfListed(kKartMovesReportId, UserReportRights());
    return true;
}
