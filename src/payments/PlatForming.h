#pragma once

// Forming the payment of a saved document: the payment card
// TfrmPlatByDocKart writes one payment document (a Main row of the payment's
// object of accounting) with its link in PlatByDoc, in the caller's
// transaction; DeleteByDoc removes the links of a document.
//
//   TfrmPlatByDocKart card(shop);
//   card.PrepareData(IdDoc, move, oper);
//   if (!card.WriteOpl(IdTypeOper, error)) ...
//
// InstallPlatForming hands these to the documents' after-save processing.

#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "ui/base/FormKart.h"
#include "ui/base/EditCtrl.h"

#include <string>

class TShop;

class TfrmPlatByDocKart : public TFormKart {
public:
    explicit TfrmPlatByDocKart(TShop& Shop, qx::ui::Component* owner = nullptr);
    TfrmPlatByDocKart(qx::ui::Component* owner, TShop& Shop) : TfrmPlatByDocKart(Shop, owner) {}
    std::string className() const override { return "TfrmPlatByDocKart"; }

    // The sum still to pay and the sum the payment takes, in money and in
    // the document's currency.
    TEditNumber* SummaToPay = nullptr;
    TEditNumber* PaidSum = nullptr;
    TEditNumber* SummaToPayV = nullptr;
    TEditNumber* PaidSumV = nullptr;
    TDateTime DatePlat;
    std::string NDoc;

    // Reads the document: the sum to pay is its Summa less what is paid,
    // the same in currency.
    bool PrepareData(int IdDoc, const Moves& DocMove, const Opers& Oper);
    // The shop the card works for.
    TShop& Shop() const { return shop_; }
    // Writes the payment for the object of accounting IdTypeOper; false
    // with the reason (nothing written).
    bool WriteOpl(int IdTypeOper, std::string& Error);

private:
    TShop& shop_;
    int idDoc_ = 0;
    Moves move_;
};

// The payment card of the program: made on first use and kept (a new one
// when the business object changed); FreeSharedPlatByDocKart frees it.
TfrmPlatByDocKart* SharedPlatByDocKart(TShop& Shop);
void FreeSharedPlatByDocKart();

// Deletes the payment links of a document (in the caller's transaction).
bool DeletePlatByDoc(TShop& Shop, int IdDoc, std::string& Error);

// The payment of a saved document as the after-save processing forms it.
bool FormPlatByDoc(TShop& Shop, int IdDoc, const Moves& DocMove, const Opers& Oper, std::string& Error);

void InstallPlatForming();
