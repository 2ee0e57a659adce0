#pragma once

// The shipment document the register makes from one order before it opens
// the document form: the header, the rows the order still has open (as far
// as free stock allows) and their reservations, written in one transaction.
// Cancelling the form discards it again, keeping a copy of the header in
// Del_Main.
//
//   std::string warning;
//   const int id = MakeOrderShipmentDraft(shop, IdOrder, kind, reestr.Move, warning);
//   if (id > 0 && !formOk) DiscardOrderShipmentDraft(shop, id, error);

#include <functional>
#include <string>

class TShop;
struct Moves;

// The second price of a row of a document made from an order, for a kind
// with UseCena2, by its TypeCena2New. The prices are those of the item in
// the register's group of objects; PriceColumn is the price-list column the
// kind names (3) or the counterparty's (4). RoundKind rounds by the chosen
// kind's scheme, RoundRegister by the register's kind's.
struct TOrderCena2Input {
    double OrderCena_R = 0;
    int TypeCena2New = 0;
    double LastCena_P = 0, PriceColumn = 0, Cena_R = 0;
    double Cena = 0;
    double Nacenka = 0, Nacenka1 = 0, Nacenka2 = 0;
};
double OrderRowCena2(const TOrderCena2Input& In, const std::function<double(double)>& RoundKind,
                     const std::function<double(double)>& RoundRegister);

// Writes a draft of kind Kind from the posted order IdOrder; RegisterMove is
// the kind of the register the command runs in (its shop's prices, its
// rounding, its DoReserveInInvoice). The new document's Id, 0 with the
// reason in Message when nothing was written (everything rolled back); a
// warning for a written document comes in Message too.
int MakeOrderShipmentDraft(TShop& Shop, int IdOrder, const Moves& Kind, const Moves& RegisterMove,
                           std::string& Message);

// Removes such a draft: a copy of its header goes to Del_Main, its rows,
// their dependent records and reservations and the header go, in one
// transaction. False with the reason.
bool DiscardOrderShipmentDraft(TShop& Shop, int IdDoc, std::string& Error);
