#pragma once

// TfrmDocInvoiceNoActual: "Актуальность заказа", how much of an order row is
// no longer to be shipped. Ordered and shipped are shown, the non-actual
// quantity typed; the reserve left follows, and OK refuses a negative one.

#include "ui/base/FormKart.h"

namespace qx::ui {
class Button;
class NumberEdit;
} // namespace qx::ui

class TfrmDocInvoiceNoActual : public TFormKart {
public:
    explicit TfrmDocInvoiceNoActual(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDocInvoiceNoActual"; }

    qx::ui::NumberEdit* edtKolInvoice = nullptr;
    qx::ui::NumberEdit* edtKolInvoiceOut = nullptr;
    qx::ui::NumberEdit* edtNoActual = nullptr;
    qx::ui::NumberEdit* edtKolRes = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    // Ordered - shipped - non-actual into the reserve edit.
    void RecalcReserve();
    // The reserve is computed from the values on screen; a negative one is
    // refused with "Проверьте введенное количество".
    bool BtnOk1Click();
    void FormShow();
};
