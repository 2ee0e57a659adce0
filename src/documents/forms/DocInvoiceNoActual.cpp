/*
 * Shows the quantities of an order row and lets the user type how much of it is no longer wanted.
 * The caller fills the edits before showing the form; FormShow and leaving the typed edit both
 * bring the reserve up to date through RecalcReserve. OK repeats that calculation and asks
 * InvoiceNoActualAccepted, so the form ends with mr::Ok only when the reserve is not negative.
 */
#include "documents/forms/DocInvoiceNoActual.h"

#include "core/data/csDialog.h"
#include "documents/forms/FrmDoc.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/HelpContext.h"

using namespace qx::ui;

// With 10 ordered and 7.5 shipped, 2.5004 gives -0.4 thousandths, which rounds to 0 and is
// accepted; 2.501 gives -1 and is refused.
bool InvoiceNoActualAccepted(double Ordered, double Shipped, double NoActual) {
    // Thousandths of a unit decide, as the quantities are shown.
    return std::llround((Ordered - Shipped - NoActual) * 1000) >= 0;
}

TfrmDocInvoiceNoActual::TfrmDocInvoiceNoActual(Component* owner) : TFormKart(owner) {
    setName("frmDocInvoiceNoActual");
    setCaption("Актуальность заказа");
    setHelpContext(*this, 6);
    setClientSize(320, 170);
    setPosition(FormPosition::ScreenCenter);
    auto row = [this](const char* name, const char* caption, int top, bool readOnly) {
        auto* l = add<Label>(std::string("lbl") + name);
        l->setCaption(caption);
        l->setBounds(8, top + 3, 170, 20);
        auto* e = add<NumberEdit>(name);
        e->setDecimalPlaces(3);
        e->setBounds(180, top, 120, 21);
        e->setReadOnly(readOnly);
        return e;
    };
    edtKolInvoice = row("edtKolInvoice", "Количество заказано :", 8, true);
    edtKolInvoiceOut = row("edtKolInvoiceOut", "Отгружено :", 34, true);
    edtNoActual = row("edtNoActual", "Неактуально :", 60, false);
    edtNoActual->setHint("Количество ТМЦ к отказу от резерва");
    edtKolRes = row("edtKolRes", "Резерв :", 86, true);
    edtNoActual->OnExit = [this](Component*) { RecalcReserve(); };
    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(120, 130, 85, 25);
    BtnOk1->setDefault(true);
    // The button gets no modal result here, unlike the cancel button: BtnOk1Click sets it once the
    // check has passed, so a refused quantity leaves the form open.
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(215, 130, 85, 25);
    BtnCancel1->setCancel(true);
    BtnCancel1->setModalResult(mr::Cancel);
    OnShow = [this](Component*) { FormShow(); };
}

void TfrmDocInvoiceNoActual::RecalcReserve() {
    // An empty edit counts as 0, so with nothing typed the reserve is simply ordered less shipped.
    edtKolRes->setValue(edtKolInvoice->valueOr0() - edtKolInvoiceOut->valueOr0() - edtNoActual->valueOr0());
}

void TfrmDocInvoiceNoActual::FormShow() {
    RecalcReserve();
    setActiveControl(edtNoActual);
}

bool TfrmDocInvoiceNoActual::BtnOk1Click() {
    // The values on screen decide, whether or not the edit was left.
    RecalcReserve();
    if (!InvoiceNoActualAccepted(edtKolInvoice->valueOr0(), edtKolInvoiceOut->valueOr0(), edtNoActual->valueOr0())) {
        ShowInfo("Проверьте введенное количество");
        setActiveControl(edtNoActual);
        return false;
    }
    setModalResult(mr::Ok);
    return true;
}
