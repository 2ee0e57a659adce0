#pragma once

// TfrmQuaxelBonus "Бонусная система QuaxelBonus": the cashier reads the
// customer's card (scanner or keyboard, Enter ends a code); the card is
// found on the bonus server or in the local tables, the holder and the
// programme shown, and the bonus to spend on the receipt or the card's
// discount percent worked out. F10 registers the card, F11 spends nothing,
// F12 sells without a card, Esc cancels. OK may leave the bonus block of
// the receipt in the report variable KKM_CHECK_HEADER_STRING.

#include "core/data/Currency.h"
#include "ui/base/FormKart.h"

#include <string>
#include <string_view>

namespace qx::ui {
class Label;
class Edit;
class PageControl;
class TabSheet;
class Panel;
} // namespace qx::ui
class TcsQuaxelBonus;

// A typed or scanned card or certificate code without the marks a magnetic
// track puts around it (";", "Ж" ahead; "?", "," at the end), trimmed.
std::string NormalizeCardCode(std::string_view Code);
// What the customer may spend: the balance, but no more than the pay
// percent of the receipt (rounded to Digits) and never more than the receipt.
Currency BonusSpendLimit(Currency Balance, Currency PayPercent, Currency CheckSum, int Digits);
// "######0.00" padded on the left with blanks to 10 characters.
std::string BonusBlockValue(Currency Value);
// The receipt's bonus block of a sale, seven lines each ended by CR LF.
std::string BonusSaleBlock(Currency Available, Currency Spent, Currency Accrued);

class TfrmQuaxelBonus : public TFormKart {
public:
    explicit TfrmQuaxelBonus(TcsQuaxelBonus& Bonus, qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmQuaxelBonus"; }

    // Inputs and results.
    Currency CheckSum;
    Currency BonusToPay;
    Currency PayPercent;
    Currency BonusPercent;
    bool IsBonusProgram = false;
    std::string KeyBuffer;

    // The card look-up (the scanner's handler while the dialog is active).
    void BarCodeEvent(std::string& Code);
    void btnOkClick();
    void btnNoCardClick();
    void btnNoPayBonusClick();

    qx::ui::PageControl* pcCardInfo = nullptr;
    qx::ui::TabSheet* tsCardInput = nullptr;
    qx::ui::TabSheet* tsCardInfo = nullptr;
    qx::ui::Label* lblMessage = nullptr;
    qx::ui::Panel* pnlCardInfo = nullptr;
    qx::ui::Edit* edtCardCode = nullptr;
    qx::ui::Edit* edtSURNAME = nullptr;
    qx::ui::Edit* edtFirstName = nullptr;
    qx::ui::Edit* edtLastName = nullptr;
    qx::ui::Label* lblProgrammName = nullptr;
    qx::ui::Label* lblBonus = nullptr;
    qx::ui::Edit* edtBonus = nullptr;
    qx::ui::Label* lblCanPay = nullptr;
    qx::ui::Edit* edtBonusPay = nullptr;
    qx::ui::Label* lblPercent = nullptr;
    qx::ui::Label* lblDiscountPercent = nullptr;
    qx::ui::Edit* edtDiscountPercent = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;
    qx::ui::Button* btnNoCard = nullptr;
    qx::ui::Button* btnNoPayBonus = nullptr;

    // The amounts shown.
    Currency Bonus() const { return bonus_; }
    Currency BonusPay() const { return bonusPay_; }
    Currency Discount() const { return discount_; }

private:
    void formShow();
    void localLookUp(const std::string& Code);
    void serverLookUp(const std::string& Code);
    void bonusView(Currency Balance, Currency PayPercentOfCard);
    void discountView(Currency Percent);
    void accept();
    void notBound(const std::string& Message);
    void lookUpError(const std::string& Code, const std::string& Message);
    void setBonus(Currency v);
    void setBonusPay(Currency v);
    void setDiscount(Currency v);
    void writeBlock(bool SpendNothing);

    TcsQuaxelBonus& bonusObject_;
    Currency bonus_;
    Currency bonusPay_;
    Currency discount_;
};
