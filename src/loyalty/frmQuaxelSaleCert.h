#pragma once

// TfrmQuaxelSaleCert "Бонусная система QuaxelBonus": the cashier reads a
// gift certificate. Payment mode (0) builds the certificate object's
// payment list and works out what the certificates pay of the receipt; sale
// mode (1) checks that the certificate may be sold; check mode (2) only
// shows it. Enter ends a code (or closes), Esc cancels.

#include "core/data/Currency.h"
#include "ui/base/FormKart.h"

#include <string>

namespace qx::ui {
class ComboBox;
class Edit;
class Label;
class PageControl;
class Panel;
class TabSheet;
} // namespace qx::ui
class TcsQuaxelSaleCert;

// The certificate states as the dialog lists them.
extern const char* const kCertStates[6];

class TfrmQuaxelSaleCert : public TFormKart {
public:
    explicit TfrmQuaxelSaleCert(TcsQuaxelSaleCert& Cert, qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmQuaxelSaleCert"; }

    std::string KeyBuffer;
    int Mode = 0;
    std::string BaseCaption;
    Currency PaySum;
    Currency CheckSum;

    void SetMode(int Mode);
    // The look-up (the scanner's handler while the dialog is active).
    void BarCodeEvent(std::string& Code);
    // The state shown (-1: none).
    int ShownState() const;
    Currency Summa() const { return summa_; }
    Currency SummaPay() const { return summaPay_; }

    qx::ui::PageControl* pcCertInfo = nullptr;
    qx::ui::TabSheet* tsCertInput = nullptr;
    qx::ui::TabSheet* tsCertInfo = nullptr;
    qx::ui::Label* lblMessage = nullptr;
    qx::ui::Panel* pnlInfo = nullptr;
    qx::ui::Edit* edtCertCode = nullptr;
    qx::ui::Label* lblBonus = nullptr;
    qx::ui::Edit* edtSumma = nullptr;
    qx::ui::Label* lblCanPay = nullptr;
    qx::ui::Edit* edtSummaPay = nullptr;
    qx::ui::Edit* edtDevision = nullptr;
    qx::ui::Edit* edtDateSale = nullptr;
    qx::ui::Label* lblErrorMsg = nullptr;
    qx::ui::ComboBox* cmbState = nullptr;
    qx::ui::Panel* pnlCertSumma = nullptr;
    qx::ui::Label* lblCertQuantity = nullptr;
    qx::ui::Label* lblCertSumma = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

private:
    void formShow();
    void localLookUp(const std::string& Code);
    void serverLookUp(const std::string& Code);
    void payment(Currency Rest, const std::string& Code);
    void showInfo();
    void setState(int State);
    void setSumma(Currency v);
    void setSummaPay(Currency v);
    void paymentPanel();

    TcsQuaxelSaleCert& cert_;
    Currency summa_;
    Currency summaPay_;
};
