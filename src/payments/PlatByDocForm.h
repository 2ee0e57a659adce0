#pragma once

// TfrmPlatByDoc: the payments of one document, as the register shows them:
// each payment allocated to it (its number, date and sum), the document sum
// and the sums paid in money and in currency. Entering a new payment from
// the window goes through the payment card; the window reports whether one
// was added.
//
//   TfrmPlatByDoc w(shop);
//   w.Open(IdDoc, kind, oper, caption, summa);
//   w.showModal();
//   if (w.Changed || w.PaidSum != before) ...

#include "platform/value/Currency.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

class TShop;
namespace qx::ui {
class ListBox;
class Label;
} // namespace qx::ui

class TfrmPlatByDoc : public TFormKart {
public:
    explicit TfrmPlatByDoc(TShop& Shop, qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmPlatByDoc"; }

    Moves Kind;
    Opers Oper;
    Currency DocSumma;
    // What the posted payments allocated to the document.
    Currency PaidSum;
    double PaidSumV = 0;
    // A payment was added while the window was open.
    bool Changed = false;

    // One line per payment: "№ <number> от <dd.mm.yyyy>  <sum>".
    std::vector<std::string> Lines;
    qx::ui::ListBox* lstPlat = nullptr;
    qx::ui::Label* lblSumma = nullptr;

    // Reads the document's payments.
    void Open(int IdDoc, const Moves& DocKind, const Opers& DocOper, const std::string& Caption, Currency Summa);
    void Refresh();
    // Enters a payment through the payment card; true when one was written.
    bool AddPayment();

private:
    TShop& shop_;
    int idDoc_ = 0;
};
