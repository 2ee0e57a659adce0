/*
 * Lets the user enter one cost of a document: a type picked by code, its sum and, where it
 * applies, the VAT in that sum. Setup has to come before Fill, because Fill sets a code only after
 * the picker has a table. Choosing a code reloads Type from the database, and Type then decides
 * whether the VAT edit shows, which rate edtSummaExit uses and whether OK closes the card.
 */
#include "documents/forms/DocZatratKart.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocCosts.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/StdControls.h"
#include "references/AnyTablePanelCode.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"


using namespace qx::ui;

TfrmDocZatratKart::TfrmDocZatratKart(Component* owner) : TFormKart(owner) {
    setName("frmDocZatratKart");
    setCaption("Ввод затрат по документу");
    setClientSize(420, 150);
    setHelpContext(*this, 8);
    auto label = [this](const char* Name, const char* Text, int Top) {
        auto* l = add<Label>(Name);
        l->setCaption(Text);
        l->setBounds(8, Top + 3, 100, 21);
        return l;
    };
    label("lblZatrat", "Тип затрат", 8);
    pnlZatrat = add<TShopAnyTableSprPanelCode>("pnlZatrat");
    pnlZatrat->setBounds(110, 8, 300, 24);
    pnlZatrat->SetFieldId("ID");
    pnlZatrat->AfterUserSetCode = [this](Component*) { pnlZatratAfterUserSetCode(); };
    label("lblSumma", "Сумма", 40);
    edtSumma = add<TEditNumber>("edtSumma");
    edtSumma->setBounds(110, 40, 120, 23);
    edtSumma->SetDecimalCount(2);
    edtSumma->setHint("Сумма затрат по документу");
    edtSumma->OnEnter = [this](Component*) { edtSummaEnter(); };
    edtSumma->OnExit = [this](Component*) { edtSummaExit(); };
    lblSummaNDS = label("lblSummaNDS", "Сумма НДС", 72);
    edtSummaNDS = add<TEditNumber>("edtSummaNDS");
    edtSummaNDS->setBounds(110, 72, 120, 23);
    edtSummaNDS->SetDecimalCount(2);
    lblSummaNDS->setVisible(false);
    edtSummaNDS->setVisible(false);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(230, 112, 85, 27);
    // The button closes nothing by itself; BtnOk1Click sets mr::Ok once a type is known.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(325, 112, 85, 27);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk1;
    OnShow = [this](Component*) {
        SetShowHintBar(true);
        if (pnlZatrat->CodeEdit()->canFocus()) setActiveControl(pnlZatrat->CodeEdit());
    };
}

void TfrmDocZatratKart::Setup(TShop& Shop, bool DocCalcNDS) {
    CalcNDS = DocCalcNDS;
    pnlZatrat->DatabaseName = MainConnectionName;
    const int id = ZatratDefinitionId(Shop);
    if (id <= 0) return;
    pnlZatrat->SetIdTypeSpr(id);
    // A failure to prepare the picker is shown and the card stays usable for reading, so opening
    // it does not throw to the caller.
    try {
        pnlZatrat->PrepareQueries();
    } catch (const std::exception& e) {
        ShowError(std::string("Ввод затрат по документу: ") + e.what());
    }
}

void TfrmDocZatratKart::Fill(const std::string& Code, Currency Summa, Currency SummaNDS) {
    if (!Trim(Code).empty() && pnlZatrat->IdTypeSpr() > 0) {
        pnlZatrat->SetCodeText(Trim(Code));
        // Reads the record behind the code and settles the VAT edit's visibility before the sums
        // are put in.
        pnlZatratAfterUserSetCode();
    }
    edtSumma->SetValue(Summa.toDouble());
    edtSummaNDS->SetValue(SummaNDS.toDouble());
    // Taken as the starting sum, so leaving the sum edit compares with the stored cost even if it
    // was not entered before.
    SummaAtEnter = Summa;
}

void TfrmDocZatratKart::pnlZatratAfterUserSetCode() {
    // Cleared before the lookup: an empty code or a record that is gone leaves Id at 0, and OK
    // then refuses instead of keeping the previous type.
    Type = {};
    if (pnlZatrat->IdValue() > 0) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT Id, Code, Name, NDS, MakeLabelSeb FROM Zatrat WHERE Id = :Id",
                                           {{"Id", qx::db::Value(pnlZatrat->IdValue())}});
        if (!r.Empty()) {
            auto text = [&](const char* f) { return r.Field(0, f).isNull() ? std::string() : Trim(r.Field(0, f).asString()); };
            Type.Id = pnlZatrat->IdValue();
            Type.Code = text("Code");
            Type.Name = text("Name");
            Type.NDS = r.Field(0, "NDS").isNull() ? 0.0 : r.Field(0, "NDS").asDouble();
            Type.MakeLabelSeb = r.Field(0, "MakeLabelSeb").isNull() ? 0 : int(r.Field(0, "MakeLabelSeb").asInt64());
        }
    }
    // All three must hold; a type with rate 20 in a document that does not calculate VAT keeps the
    // edit hidden.
    const bool vat = CalcNDS && Type.Id > 0 && Type.NDS > 0;
    lblSummaNDS->setVisible(vat);
    edtSummaNDS->setVisible(vat);
    if (vat) edtSummaNDS->setHint("Сумма НДС по ставке " + FormatNumberByFormat("0.##", Type.NDS) + " %");
}

void TfrmDocZatratKart::edtSummaEnter() { SummaAtEnter = Summa(); }

void TfrmDocZatratKart::edtSummaExit() {
    // The sum at entry and the present sum are both passed, so the calculation can tell a changed
    // sum from a mere visit to the edit. Its result replaces the VAT edit's value either way.
    const Currency vat = CostVatSum(Summa(), SummaAtEnter, Type.NDS, SummaNDS(), edtSummaNDS->visible());
    edtSummaNDS->SetValue(vat.toDouble());
}

bool TfrmDocZatratKart::BtnOk1Click() {
    if (Type.Id <= 0) {
        ShowInfo("Укажите код затрат");
        // Focus is set only where the edit can take it, as activating a control that cannot be
        // focused may fail.
        if (pnlZatrat->CodeEdit()->canFocus()) setActiveControl(pnlZatrat->CodeEdit());
        return false;
    }
    setModalResult(mr::Ok);
    return true;
}

Currency TfrmDocZatratKart::Summa() const { return edtSumma->GetCurrencyValue(); }
Currency TfrmDocZatratKart::SummaNDS() const { return edtSummaNDS->GetCurrencyValue(); }
