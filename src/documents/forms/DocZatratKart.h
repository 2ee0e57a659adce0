#pragma once

// TfrmDocZatratKart: "Ввод затрат по документу", the card of one cost of a
// document: the cost type (a record of the user table "Zatrat"), its sum and,
// when the document calculates VAT and the type has a rate, the VAT held in
// the sum.
//
//   TfrmDocZatratKart card;
//   card.Setup(shop, move.CalcNDS);
//   card.pnlZatrat->SetCodeText("TR");
//   card.edtSumma->SetValue(120);
//   if (card.showModal() == qx::ui::mr::Ok) ... card.Type.Id, card.Summa() ...

#include "core/data/Currency.h"
#include "ui/base/FormKart.h"

#include <string>

class TShop;
class TEditNumber;
class TShopAnyTableSprPanelCode;
namespace qx::ui {
class Label;
}

class TfrmDocZatratKart : public TFormKart {
public:
    explicit TfrmDocZatratKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDocZatratKart"; }

    TShopAnyTableSprPanelCode* pnlZatrat = nullptr;
    TEditNumber* edtSumma = nullptr;
    TEditNumber* edtSummaNDS = nullptr;
    qx::ui::Label* lblSummaNDS = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // The chosen cost type (Id 0: none).
    struct TCostType {
        int Id = 0;
        std::string Code, Name;
        double NDS = 0;
        int MakeLabelSeb = 0;
    };
    TCostType Type;
    // The document calculates VAT.
    bool CalcNDS = false;
    // The sum when the sum edit was entered.
    Currency SummaAtEnter;

    // Finds (or makes) the cost types' definition and prepares the picker;
    // without one the picker stays without a table and OK is refused.
    void Setup(TShop& Shop, bool DocCalcNDS);
    // Fills the card from a cost: its type's code, sum and VAT sum.
    void Fill(const std::string& Code, Currency Summa, Currency SummaNDS);
    // The type chosen: the VAT edit shows for a rate above 0 under VAT.
    void pnlZatratAfterUserSetCode();
    void edtSummaEnter();
    // The VAT held in a changed sum, at the type's rate.
    void edtSummaExit();
    // Without a type: "Укажите код затрат" and the picker focused.
    bool BtnOk1Click();

    Currency Summa() const;
    Currency SummaNDS() const;
};
