#pragma once

// The payment of the receipt being printed. TAskChangeModel is the payment
// dialog's logic without a screen: the payment kinds with their amounts,
// the sums and the change, the completion of the last kind, the checks and
// the steps of a confirmation (the kinds' scripts, the bank terminal, gift
// certificates, the bonus sale) and the pay-list lines it leaves:
//
//   "Id,KINDOFPAYKKM=tendered,counted"     1,0=1000.00,985.00
//
// TShopAskChange (the receipt service's AskChange) fills its inputs, runs
// the dialog TfrmAskChange modally or confirms silently, and keeps the card
// charges of a payment until its receipt ends: a receipt that fails gives
// them back through the terminal (ReverseCardPayments).
//
//   TShopAskChange& pay = kkm.AskChange();
//   pay.Clear();
//   pay.SummaCheck = Currency(985); pay.KindCheck = 1; pay.PayList = "1,3";
//   if (pay.Execute()) ... pay.PayListResult ...

#include "core/data/Currency.h"
#include "core/data/Variant.h"
#include "platform/ui/Form.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TShop;
class TcsPlatTerminal;
class TcsCash;
class TcsQuaxelSaleCert;
class TcsQuaxelBonus;
class TfrmAskChange;
namespace qx::db {
class DataSet;
}

// One payment kind of the dialog (a row of Kkm_PayList) and its amount.
struct TAskChangeKind {
    int Id = 0;
    std::string Name;       // the field's hint
    std::string ShortName;  // the row's caption
    int KindOfPayKKM = 0;   // the register's payment type
    bool Cash = false;      // ISLETINPUTMONEY = 1: change may be given from it
    int Terminal = 0;       // IsUsePlatTerminal: 1 bank terminal, 2 gift certificate
    int IdScript = 0;
    Currency Amount = {};
    bool ReadOnly = false;
    bool Enabled = true;
    // "Cash_n" or "Edit_n" (n from 1).
    std::string FieldName;
};

// A card charge of the current payment, given back when its receipt fails.
struct TCardCharge {
    int IdDoc = 0;
    Currency Amount = {};
    std::string AuthCode;
};

// What a receipt whose end is not known yet was paid with at its peers: its
// card charges and the request id of its bonus sale.
struct TSetAsidePayments {
    std::vector<TCardCharge> Charges;
    std::string BonusSale;
    int BonusDoc = 0;  // the document of the bonus sale
};

// "1234 р.50 к."
std::string RubKopText(Currency Value);

class TAskChangeModel {
public:
    // Inputs.
    int IdDoc = 0;
    Currency SummaFullCheck = {};
    Currency SummaCheck = {};
    int KindCheck = 1;
    std::string PayList;
    int IdScriptBeforeInput = 0;
    // IsHideAskChangeinReturn.
    bool HideDialogInReturn = false;
    bool UseBonus = false;
    // The document's rows, for the bonus server (null: none handed over).
    qx::db::DataSet* BonusRows = nullptr;
    int IdOwnerBase = 0;

    // The kinds in dialog order and what the steps use.
    std::vector<TAskChangeKind> Kinds;
    std::vector<std::pair<int, int>> ScriptKinds;  // Id, IdScript
    std::vector<int> TerminalKinds;
    std::vector<int> CertificateKinds;

    // State.
    Currency SummaMoney = {};
    Currency SummaCash = {};
    std::vector<std::string> PayListResult;
    bool NeedDialog = true;
    bool IsError = false;
    bool IsPaid = false;
    bool OkEnabled = false;
    std::string Caption = "Оплата";
    std::string Note;
    // The amount rows shown (a return hides "Сумма", "Скидка" and "Сдача").
    bool ShowSaleRows = true;
    bool ShowPayRow = true;
    // Index of the field to focus, -1 for the OK button.
    int FocusIndex = 0;

    // The world the steps reach; each may be null (the step then has no
    // device to use). Shop gives the script constants and the database.
    TShop* Shop = nullptr;
    TcsPlatTerminal* Terminal = nullptr;
    TcsCash* Cash = nullptr;
    TcsQuaxelSaleCert* SaleCert = nullptr;
    TcsQuaxelBonus* Bonus = nullptr;
    // Runs a stored script; false when it could not run.
    std::function<bool(int IdScript)> RunScript;
    // Card charges held for the receipt (owned by TShopAskChange).
    std::vector<TCardCharge>* Charges = nullptr;

    // Loads the kinds of PayList (all active ones when empty) in Code order
    // and builds the rows; the same statement keeps the rows it had.
    void LoadKinds();
    // Algorithms of the dialog: the preparation (WithSender: the dialog is
    // being shown, so the script before showing and the certificate check
    // run), the sums and the completion of the last kind from the field
    // left (-1: none), the confirmation.
    void Prepare(bool WithSender);
    void ClearSums();
    void CalcSums(int SenderIndex);
    bool Confirm();
    // Red when the change cannot be given.
    bool ChangeIsRed() const;
    // The change as the tape counts it: both sums in whole kopecks, so a
    // receipt of 985.005 paid with 985.01 (its tape total) gives none.
    Currency Change() const;
    // The note as the script constant KKMAskChange_Prim gives it, or the
    // dialog's own; the number of its non-empty lines.
    int NoteLines() const;

private:
    bool refuse(const std::string& Text);
    bool runScriptBefore();
    bool checkSaleCert();
    bool runScripts();
    bool platTerminal();
    bool platSaleCert();
    bool quaxelBonus();
    void buildResult();
    bool alreadyDone(bool Refund);
    // A terminal operation of the document sent and never answered, put to
    // the cashier, who has checked the terminal's slip: it went through (it
    // pays this receipt), it failed (recorded so; the card may be charged),
    // or neither is said (stop).
    enum class TUnanswered { None, Stop, Failed, WentThrough };
    TUnanswered terminalUnanswered(Currency& Sum);
    std::string delimitedPayList(bool AllOnFirst) const;
    void setConst(const char* Name, const Variant& Value);
    std::string loadedSql_;
};

class TShopAskChange {
public:
    explicit TShopAskChange(TShop& Shop);
    ~TShopAskChange();

    Currency SummaCheck = {};
    Currency SummaFullCheck = {};
    Currency SummaMoney = {};
    int KindCheck = 0;
    std::string PayList;
    bool HideChangeWindow = true;
    int IdScriptBeforeInput = 0;
    int IdDoc = 0;
    bool UseBonus = false;
    bool UseBonusLocal = false;
    // The document's rows the bonus sale is registered with.
    qx::db::DataSet* BonusRows = nullptr;
    std::vector<std::string> PayListResult;

    void Clear();
    void ClearResult();
    // The payment dialog; true when the payment was confirmed.
    bool Execute();
    // The pay list without a dialog: finished lines as they are, else the
    // first active kind of PayList with the whole sum.
    void FillPayList();
    // The card charges of the last payment: given back through the
    // terminal when its receipt fails, forgotten when it is printed. The
    // certificates' payment and the bonus sale registered with the payment
    // go the same way.
    void ReverseCardPayments();
    void CardPaymentsDone();
    const std::vector<TCardCharge>& CardCharges() const { return charges_; }
    // The charges and the bonus sale of a receipt whose end is not known yet
    // are set aside (neither given back nor forgotten, nor taken back when
    // the next receipt fails) and brought back when its end is known. Its
    // certificates' payment stands: paying the document again asks of it
    // and takes it, rather than charging the certificate again.
    TSetAsidePayments TakeCardCharges();
    void RestoreCardCharges(std::vector<TCardCharge> Charges) { charges_ = std::move(Charges); }
    // What was set aside goes back (its receipt did not close), through the
    // terminal and the bonus server; the payment in hand stays as it is.
    void GiveBack(TSetAsidePayments Payments);

    // The dialog (made on the first Execute).
    TfrmAskChange* PayForm() const { return form_.get(); }
    // Replaces how stored scripts run (tests).
    std::function<bool(int IdScript)> RunScript;

private:
    TShop& shop_;
    qx::ui::FormPtr<TfrmAskChange> form_;
    std::vector<TCardCharge> charges_;
};

// A receipt printed without the document's rows (a free receipt, a receipt
// by a document's sum) registers nothing at the bonus server: the card of
// the workstation's bonus object is forgotten first.
void ForgetBonusCard(TShop& Shop);

// The script function KKMShowPayForm(SummaFullCheck, SummaCheck, PayList).
void RegisterAskChangeScriptFunctions();
