#pragma once

// TShop_KKM: receipts of saved documents on the workstation's fiscal
// register (Cash; none: no register in use). What the register gives back
// (its number, the receipt's number and time) is stored in the document's
// header; a failure is stored there too and the receipt is cancelled.
//
//   TShop_KKM kkm(shop);
//   kkm.Cash = MainShop->Devices->Cash;   // the workstation's register
//   if (!kkm.CloseCheckByDoc(IdDoc, move)) ... // "Ошибка на ККМ: ..." is in Main.SystemPrim

#include "equipment/ShopAskChange.h"
#include "equipment/csCash.h"
#include "equipment/csDisplay.h"
#include "trade/core/Moves.h"

#include <memory>
#include <string>
#include <vector>

class TShop;

class TShop_KKM {
public:
    explicit TShop_KKM(TShop& Shop);
    ~TShop_KKM();
    std::shared_ptr<TcsCash> Cash;
    // The payment of the receipt being printed (made on first use).
    TShopAskChange& AskChange();

    // The register settings of this workstation, read once by ReadSettings.
    // "ККМ_" and the workstation's name: the section of its register.
    std::string SectionName;
    bool SettingsRead = false;
    bool AmcConnected = false;
    // The workstation's row of KKM_List and what AMC receipts take from it.
    int IdKKM = 0;
    std::string KkmName;
    int KindKKM = 0;           // 1 AMC-100, 2 AMC-200
    int NPort = 0;             // 0 none, 1..4 COM1..COM4
    int PrintLabelName = 0;    // AMC-100 name mode 0..3
    int PrintKolInCheck = 0;   // 0: a row of quantity 1 at its amount
    int AskChangeMode = 0;     // above 0: an AMC cash sale asks the payment first
    int CountTitleRow = 0;
    int CountFootRow = 0;
    std::vector<std::string> TitleText;
    std::vector<std::string> FootText;
    int CountTitleRowB = 0;
    int CountFootRowB = 0;
    std::vector<std::string> TitleTextB;
    std::vector<std::string> FootTextB;
    std::string FieldLabelName;
    bool AlwaysWritePayList = false;
    int IdScriptBeforeReportZ = 0;

    // Reads the register settings (once): in the AMC mode the workstation's
    // port and register row, the row's columns and its receipt texts.
    void ReadSettings();
    // The most rows an AMC receipt holds, 0 for no limit.
    int GetMaxRowsInCheck();
    // The customer display (none: no display in use).
    std::shared_ptr<TcsDisplay> Display;

    // Closes the open receipt of the document with its sum paid.
    bool CloseCheckByDoc(int IdDoc, const Moves& DocMove);
    // Prints the whole sale (or return) receipt of a saved document.
    bool PrintCheckByDoc(int IdSection, int IdDoc, int KindChekKKM, const Moves& DocMove, bool Flag, int IdSubject);
    bool PrintReturnCheckByDoc(int IdSection, int IdDoc, const Moves& DocMove, bool Flag, int IdSubject);
    std::string LastError;

    // Presets the receipt payment of a cash-desk kind: its register payment
    // kind is that of the first open payment kind of its list (by code; all
    // open ones when the list is empty). When there is one, the AMC mode is
    // on and no register object is present, a sale receipt (KindChekKKM 1)
    // becomes a receipt paid otherwise than in cash (3). A kind that is no
    // cash-desk kind gets none.
    void ReadMovesPayKind(Moves& M);
    // The payment kind of one receipt, chosen among the open kinds of the
    // kind's list (all open kinds when the list is empty): one kind is taken
    // without asking, several are offered in "Укажите вид оплаты". PayList
    // gets the chosen ids ("3" or "3, 5" for kinds sharing a hot key);
    // false and "" when the choice was cancelled. Without any open kind the
    // kind's list stays as it is.
    bool SelectPayList(const Moves& M, std::string& PayList);

private:
    bool finish(int IdDoc, int Result, const std::string& Number);
    // AMC registers: the library of KindKKM, its connection to NPort, and
    // a document's receipt on it (KindCheck 1 cash, 3 other, 2 return).
    void loadAmcLibrary();
    void connectAmc();
    bool amcReceipt(int IdDoc, int KindCheck, const Moves& DocMove);
    // The payment of a document's receipt: asked in the dialog, or the
    // pay list of the kind of movement.
    bool payFor(int IdDoc, int KindCheck, const Moves& DocMove, bool Ask);
    bool printWhole(int IdDoc, bool IsReturn);
    TShop& shop_;
    std::unique_ptr<TShopAskChange> askChange_;
};

// A receipt title or footer text of an AMC register as lines: each line
// starts with "C", and lines "C" fill it to Count + 1 lines.
std::vector<std::string> NormalizeAmcReceiptText(const std::string& Text, int Count);

// Receipts of documents go through the business object's TShop_KKM: on the
// workstation's register when its driver was made, else no register is in
// use.
void StartShopKKM(TShop& Shop);
