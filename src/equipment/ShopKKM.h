#pragma once

// TShop_KKM: receipts of saved documents on the workstation's fiscal
// register (Cash; none: no register in use). What the register gives back
// (its number, the receipt's number and time) is stored in the document's
// header; a failure is stored there too and the receipt is cancelled.
//
//   TShop_KKM kkm(shop);
//   kkm.Cash = MainShop->Devices->Cash;   // the workstation's register
//   if (!kkm.CloseCheckByDoc(IdDoc, move)) ... // "Ошибка на ККМ: ..." is in Main.SystemPrim

#include "equipment/csCash.h"
#include "equipment/csDisplay.h"
#include "trade/core/Moves.h"

#include <memory>
#include <string>

class TShop;

class TShop_KKM {
public:
    explicit TShop_KKM(TShop& Shop) : shop_(Shop) {}
    std::shared_ptr<TcsCash> Cash;
    // The customer display (none: no display in use).
    std::shared_ptr<TcsDisplay> Display;

    // Closes the open receipt of the document with its sum paid.
    bool CloseCheckByDoc(int IdDoc, const Moves& DocMove);
    // Prints the whole sale (or return) receipt of a saved document.
    bool PrintCheckByDoc(int IdSection, int IdDoc, int KindChekKKM, const Moves& DocMove, bool Flag, int IdSubject);
    bool PrintReturnCheckByDoc(int IdSection, int IdDoc, const Moves& DocMove, bool Flag, int IdSubject);
    std::string LastError;

    // Prepares the receipt payment of a cash-desk kind: its default fiscal
    // payment kind is that of the first open payment kind of its list (by
    // code; all open ones when the list is empty). When there is one and
    // this workstation prints receipts on a register that prints them line
    // by line, a sale receipt (KindChekKKM 1) becomes a cashless one (3).
    // A kind that is no cash-desk kind gets none.
    void ReadMovePayKinds(Moves& M);
    // The payment kind of one receipt, chosen among the open kinds of the
    // kind's list (all open kinds when the list is empty): one kind is taken
    // without asking, several are offered by name. PayList gets the chosen
    // kind's id; false when the choice was cancelled. Without any open kind
    // the kind's list stays as it is.
    bool SelectPayList(const Moves& M, std::string& PayList);

private:
    bool finish(int IdDoc, int Result, const std::string& Number);
    TShop& shop_;
};

// Receipts of documents go through the business object's TShop_KKM: on the
// workstation's register when its driver was made, else no register is in
// use.
void StartShopKKM(TShop& Shop);
