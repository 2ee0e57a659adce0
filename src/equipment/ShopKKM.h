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

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/base/FormKart.h"

namespace qx::ui {
class Edit;
class Label;
class NumberEdit;
} // namespace qx::ui

class OwnTransaction;
class TShop;
class TcsKKMCheckRows;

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
    // The sale receipt of a saved document, row by row (KindChekKKM 1, or 3
    // paid otherwise than in cash), its payment asked in the payment dialog
    // when AskChange; true once the register closed it. A document of
    // another subject than the workstation prints (KPM_PRINTCHECKBYIDSUBJECT)
    // only shows its amount.
    bool PrintCheckByDoc(int IdSection, int IdDoc, int KindChekKKM, const Moves& DocMove, bool AskChange, int IdSubject);
    bool PrintReturnCheckByDoc(int IdSection, int IdDoc, const Moves& DocMove, bool AskChange, int IdSubject);
    bool PrintCheckByIdMove(int IdSection, int IdDoc, int IdSubject, bool AskChange, int IdMove, int KindCheck);
    // One line of the document's Summa + Summa2 ("Оплата"/"Возврат" or Prim).
    bool PrintCheckByDocSum(int IdDoc, int KindCheck, const std::string& Text, const std::string& Prim,
                            const std::string& PayList, bool isPrintBarCodeId, bool IsUsePrintqueue, bool DoAskKindOfPay,
                            int IdSection);
    // Payments, close and the write-back; a refusal cancels the receipt.
    bool PayAndCloseCheck(int IdDoc, const Moves& DocMove);
    bool PayAndCloseSumCheck(int IdDoc);
    // The tendered amounts of the pay list per register payment type; true
    // when the register took them.
    bool RegisterPayments(const std::vector<std::string>& PayList);
    // The receipt's record in the document (action log, Main, its pay rows
    // replaced), one transaction; a failure is shown and logged.
    void WriteKkmInfoToDoc(int IdDoc, bool Success, bool WritePayList, const std::string& NPok, const std::string& NKL,
                           const std::string& NKKM, const std::string& Text);
    // The pay rows of the payment dialog's last result replace those of the
    // document; a failure is shown and logged.
    void WritePayListToDoc(int IdDoc);
    // Free receipts (no document): one amount, or the rows a script built;
    // refused before the payment when they cannot be printed.
    bool PrintAnyCheck(Currency Summa, const std::string& Prim, int KindCheck, int IdSubject,
                       const std::string& RatesString, int Department, bool AskChange, const std::string& PayList);
    bool PrintAnyCheckWDetail(const TcsKKMCheckRows& Rows, int KindCheck, int IdSubject, Currency SummaDiscount,
                              const std::string& RatesString, bool AskChange, const std::string& PayList);

    // The register's reports: the password asked in TfrmCashPass when none
    // is given (nothing happens without one), logged, the register
    // connected for the report only. The Z report runs the script
    // IdScriptBeforeReportZ first, which may stop it (StopPrintReport);
    // true when the register printed it. The X report also says whether it
    // was printed.
    bool PrintReportX(const std::string& Password);
    bool PrintReportZ(const std::string& Password);
    void PrintReportBySection(const std::string& Password);
    void PrintReportByQuantity(const std::string& Password);
    void PrintReportByHour(const std::string& Password);
    // The control tape of one shift from the fiscal memory.
    void PrintEklzTape(const std::string& Password);
    // Copies the register's control tape into KKM_KlData: the rows of this
    // register and shift are replaced, in one transaction.
    void LoadControlTape();
    // Replaces how stored scripts run (tests).
    std::function<bool(int IdScript)> RunScript;
    // Replaces how the print forms of a receipt are previewed (tests).
    std::function<void(const std::string& ReportIds)> PreviewReports;
    // Makes the write-back fail with this text (tests of its transaction).
    const char* writeBackFails = nullptr;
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
    bool otherSubject(int IdDoc, int IdSubject, bool IsReturn);
    bool askPassword(std::string& Password, int* Session);
    bool freeReceiptAllowed(const char* What, int KindCheck, int IdSubject);
    bool payFreeReceipt(Currency Full, Currency Sum, int KindCheck, bool Ask, const std::string& PayList);
    bool openFreeReceipt(int KindCheck);
    void logReport(int RightCode, const std::string& Text, bool IgnoreFailure);
    // 0 X, 1 Z, 2 sections, 3 hours, 4 quantities: the register's answer,
    // -1 when nothing was printed.
    int runReport(int Kind, std::string Password);
    void printReportText(const char* Variable);
    void printTerminalText();
    void logDocAction(int IdDoc, const std::string& Text);
    bool closeReceipt(int IdDoc, bool WritePayList);
    void replacePayRows(OwnTransaction& t, int IdDoc, const std::vector<std::string>& PayList);
    bool registerRows(int IdDoc, int IdSection, int KindCheck, Moves& Move, Currency& DocAmount, Currency& LinesAmount,
                      bool Return);
    bool printDocReceipt(int IdSection, int IdDoc, int KindCheck, const Moves& DocMove, bool Ask, int IdSubject);
    // False, having given back what was paid for a receipt whose claim
    // another workstation holds.
    bool claimRefused();
    bool printFormReceipt(int IdDoc, int KindCheck, const Moves& DocMove);
    bool printReturnReceipt(int IdSection, int IdDoc, const Moves& DocMove, bool Ask);
    Currency docAmount(int IdDoc, int KindCheck);
    Currency docFullAmount(int IdDoc, int KindCheck);
    Currency docSumOf(int IdDoc);
    int firstDepartment(int IdDoc);
    // Without a register of its own: the receipt goes to the print queue
    // when the kind of movement says so (and has no print forms).
    bool queueCheckByDoc(int IdDoc, int KindCheck, const Moves& DocMove, bool Ask);
    bool queueCheckByDocSum(int IdDoc, int KindCheck, const std::string& PayList, bool DoAskKindOfPay);
    bool payForDocSum(int IdDoc, int KindCheck, const std::string& PayList, bool DoAskKindOfPay, Currency& Amount);
    // The counted amounts of the payment's pay list by payment kind (KKM_PAYLIST.Id).
    std::vector<std::pair<int, Currency>> payRowsOfPayList();
    // Settles a document's receipt whose end is not known (its row in
    // KKM_ReceiptState, also from before a restart) with the register: true
    // when the document may be printed (no such receipt, the register says it
    // did not close, or it cannot say and the cashier, having checked the
    // tape, says to print again), false when it closed (the document is
    // marked) or the cashier says not to.
    bool settleUnknownReceipt(int IdDoc, bool& Closed);
    // The card charges of receipts whose end is not known, set aside until
    // the register or the cashier tells what happened.
    std::map<int, TSetAsidePayments> unknownCharges_;
    TShop& shop_;
    std::unique_ptr<TShopAskChange> askChange_;
};

// The receipt of a document is printed by one workstation at a time, from
// before the payment to the close: a second workstation neither takes a
// payment for the document nor opens a receipt of it meanwhile, and once
// the first is done it sees the document marked printed. The claim is the
// business object's claim of the document's record (TShop::ClaimRecord),
// which goes with its workstation also when that dies. A receipt printed
// from within this one's printing (a print form's script) goes on under the
// claim already held. Not taken: the cashier has been told why.
class TReceiptClaim {
public:
    TReceiptClaim(TShop& Shop, int IdDoc);
    ~TReceiptClaim();
    TReceiptClaim(const TReceiptClaim&) = delete;
    TReceiptClaim& operator=(const TReceiptClaim&) = delete;
    bool Taken() const { return taken_; }

private:
    // The name the claims of receipts take among the record locks.
    static constexpr const char* kReceiptClaim = "KKM_RECEIPT";
    TShop& shop_;
    int id_;
    bool taken_ = false, own_ = false;
};

// The password of a register report (and a shift number for the control
// tape from the fiscal memory).
class TfrmCashPass : public TFormKart {
public:
    explicit TfrmCashPass(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCashPass"; }
    qx::ui::Edit* edtPass = nullptr;
    qx::ui::Label* lblSession = nullptr;
    qx::ui::NumberEdit* edtSession = nullptr;
};

// The script procedures KKMPrintReportX, KKMPrintReportZ,
// KKMPrintReportBySection and KKMPrintReportByHour.
void RegisterRegisterReportScriptFunctions();

// The script functions PrintCheckByDoc, PrintCheckBydocSum and
// PrintCheckBydocSumWPrim.
void RegisterReceiptScriptFunctions();

// A receipt title or footer text of an AMC register as lines: each line
// starts with "C", and lines "C" fill it to Count + 1 lines.
std::vector<std::string> NormalizeAmcReceiptText(const std::string& Text, int Count);

// Receipts of documents go through the business object's TShop_KKM: on the
// workstation's register when its driver was made, else no register is in
// use.
void StartShopKKM(TShop& Shop);
