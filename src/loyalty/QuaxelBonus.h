#pragma once

// The cash desk's loyalty-card and gift-certificate objects. The equipment
// of the workstation owns one of each, fills their settings (section
// КВАКСЕЛ_БОНУС) and the current branch, and switches them off when its
// devices close. Cards and programmes live on the bonus server (its clients
// in loyalty/BonusClient.h), or, for kinds of movement with
// USEQUAXELBONUSLOCAL, in tables of the enterprise database.
//
//   Currency toSpend; bool done;
//   if (!bonus.AskCard(toSpend, done, total)) return false;   // the card dialog
//   ... the payment: bonus.SendSale(rows, idDoc, false, base, bonus.BonusPaid, sum)

#include "core/data/Currency.h"
#include "loyalty/BonusClient.h"

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

class TcsCommonSetting;
class TfrmQuaxelBonus;
namespace qx::db {
class DataSet;
}

// What both objects get of the enterprise: the current branch.
struct TcsBonusBranch {
    std::string BranchName = "Не задан текущий филиал";
    int IdBranch = 1;
};

class TcsQuaxelBonus {
public:
    TcsQuaxelBonus();
    ~TcsQuaxelBonus();
    TcsQuaxelBonus(const TcsQuaxelBonus&) = delete;
    TcsQuaxelBonus& operator=(const TcsQuaxelBonus&) = delete;

    // Settings.
    bool PrintBonusInfo = true;
    // "Label_" and the goods field that marks goods earning no bonus; empty
    // when no field is named.
    std::string NoBonusFieldName;
    int BonusRoundDigits = 0;
    bool UseTradeCode = false;
    int IdReportByCardPrint = 0;
    int IdReportByCard = 0;
    int IdReportAllCards = 0;
    int IdReportAllCardsOlap = 0;
    // The current branch.
    int TradeCode = 1;
    std::string TradeName = "Не задан текущий филиал";

    // The dialog and the clients exist.
    bool Active = false;
    // The card of the current receipt.
    bool CardAccepted = false;
    std::string CardCode;
    int CardId = -1;
    Currency BonusPaid;
    Currency SummaNoBonus;
    // The current document's kind works with the local tables.
    bool LocalMode = false;
    Currency DiscountPercent;
    Currency PayPercent;
    Currency ReturnBonusIn;
    Currency ReturnBonusUsed;
    // The bonus block of the receipt as the card dialog wrote it: the
    // balance shown and the bonus spent. The accrual the server gives the
    // registered sale replaces the dialog's estimate in it.
    bool BlockWritten = false;
    Currency BlockAvailable;
    Currency BlockSpent;

    void SetActive(bool Value);
    // The card dialog with the receipt sum: True on OK (BonusToPay the sum
    // to spend); else the card is forgotten.
    bool AskCard(Currency& BonusToPay, bool& Done, Currency CheckSum);
    // The receipt to the server (the document's rows, open); True when it
    // is registered or there is nothing to register. The sale is kept under
    // its request id until SaleDone or CancelSale.
    bool SendSale(qx::db::DataSet& Rows, int IdDoc, bool IsReturn, int IdOwnerBase, Currency BonusUsed,
                  Currency CheckSum);
    // The receipt whose sale was registered has failed (its save or its
    // printing): the sale is taken back at the server. False when the
    // cancel could not be sent (shown and written to the action log).
    bool CancelSale();
    // The receipt stands: its sale is no longer taken back.
    void SaleDone() { registeredSale_.clear(); }
    // The sale of a receipt whose end is not known yet, set aside with its
    // document (the next receipt's failure does not take it back), and
    // taken back by its id once the receipt is known not to have closed.
    std::string TakeSale(int& IdDoc) {
        IdDoc = registeredDoc_;
        return std::exchange(registeredSale_, {});
    }
    bool CancelSale(const std::string& Id, int IdDoc);
    const std::string& RegisteredSale() const { return registeredSale_; }
    // The return dialog over the document's rows.
    bool AskReturn(qx::db::DataSet& Rows);
    // One manual operation on a card (Kind is not used).
    bool MakeManualOper(int CardId, int Kind, int InfoA, int InfoB, Currency Purchases, Currency Bonus);
    // The windows of the sections.
    void ShowCardEditor();
    void ShowCardList();
    void ShowReports(int Kinds);

    // Receipts printed without the document's rows send nothing.
    void ResetSaleData();

    // The clients, made on first use (never in the local variant).
    TCardInfoByBarCode& CardInfoByBarCode();
    TCardInfo& CardInfo();
    TSaleEditor& SaleEditor();
    TManualOper& ManualOper();
    // The card dialog (made by SetActive).
    TfrmQuaxelBonus* Dialog() const { return dialog_.get(); }

    // How the dialogs take the scanner and give it back (the equipment's).
    std::function<void(std::function<void(std::string&)> Handler, const void* Owner)> TakeScaner;
    std::function<void(const void* Owner)> ReleaseScaner;
    // Who works (the manual operation's operator and workstation).
    std::string OperatorName;
    std::string ComputerName;
    // Writes a line of the document's action log (the equipment's).
    std::function<void(int IdDoc, const std::string& Text)> LogDocAction;

private:
    struct Clients;
    std::unique_ptr<Clients> clients_;
    std::unique_ptr<TfrmQuaxelBonus, void (*)(TfrmQuaxelBonus*)> dialog_;
    std::string registeredSale_;
    int registeredDoc_ = 0;
};

// One certificate of the payment list.
struct TcsCertObject {
    std::string Code;
    std::string BarCode;
    int Id = 0;
    Currency Rest;
    // The part of the receipt it pays; never below 0.
    Currency PaySum;
};

class TfrmQuaxelSaleCert;

// The answer of a certificate's sale whose server answer was lost.
inline constexpr int kCertSaleUnanswered = -5;

// The workstation's gift-certificate object: certificates are sold, checked
// and taken in payment through the dialog TfrmQuaxelSaleCert, on the bonus
// server or, with CERTUSELOCALDATA, in the tables of the enterprise database
// (BONUS_CERT, BONUS_CERTMOVES).
class TcsQuaxelSaleCert {
public:
    TcsQuaxelSaleCert();
    ~TcsQuaxelSaleCert();
    TcsQuaxelSaleCert(const TcsQuaxelSaleCert&) = delete;
    TcsQuaxelSaleCert& operator=(const TcsQuaxelSaleCert&) = delete;

    TcsBonusBranch Branch;
    bool Active = false;
    bool Confirmed = false;
    std::string CertCode;
    std::string CertBarCode;
    int CertId = -1;
    // Settings. ManualInput, OfflineBehaviour and CodeControl are read and
    // used by nothing yet.
    bool UseLocalData = false;
    bool ManualInput = false;
    bool PayFullSumma = true;
    bool SaleFullSumma = true;
    bool FewPays = false;
    int OfflineBehaviour = 0;
    int CodeControl = 0;

    void SetActive(bool Value);
    // Check mode: true when a certificate was found and the dialog closed with OK.
    bool ShowCertificateInfo();
    // The state (0..5) of the certificate of the bar code; -1 when none.
    int GetStateByBarCode(const std::string& BarCode);
    // A sale: 0 done, -1 cancelled or nothing found, kCertSaleUnanswered
    // when the server's answer was lost (it may have sold the certificate;
    // the same sale again is the same request), else the server's code.
    int RegisterSale(Currency Summa);
    int RegisterSaleByBarCode(const std::string& BarCode, Currency Summa);
    // The payment dialog's first step: the certificates and what they pay.
    bool AskPayment(Currency& PaySum, Currency CheckSum);
    // The second step: the payment registered, all certificates as one (0
    // done, else the failure's code). A certificate pays a document once:
    // what the document's earlier payment charged stands, and is this
    // payment only when RepeatConfirmed (the cashier was asked of it and
    // wants to pay again); otherwise, found in the writing transaction, it
    // refuses this payment (another workstation paid the document).
    int PayBySaleCert(int IdDoc, int IdOwnerBase, bool RepeatConfirmed = false);
    // What the document's certificates paid before: the sum that stands
    // (payments less what went back), and whether a payment still waits for
    // the server's answer. Either is the cashier's question before paying.
    struct TDocumentPaid {
        Currency Net;
        bool Waiting = false;
    };
    TDocumentPaid DocumentPaid(int IdDoc, int IdOwnerBase);
    // What the last payment charged: given back when its receipt fails
    // (false when something could not go back: shown and logged), forgotten
    // when the receipt stands.
    bool GiveBackPayment();
    void PaymentDone() { charged_.reset(); }
    bool HasPaymentToGiveBack() const { return charged_.has_value(); }
    // A return cannot go back to a certificate: says so, 1.
    int ReturnBySaleCert();

    // The payment list.
    void AddCertificate(int Id, const std::string& Code, const std::string& BarCode, Currency Rest, Currency PaySum);
    void ClearCertificates() { certificates_.clear(); }
    int CertificateCount() const { return static_cast<int>(certificates_.size()); }
    Currency CertificatesRest() const;
    const std::vector<TcsCertObject>& Certificates() const { return certificates_; }

    // One row of the log of server payments.
    void WriteCertAction(int IdDoc, int KindOper, int ErrorCode, Currency Summa, const std::string& BarCode,
                         const std::string& Code);

    TCertInfoByBarCode& CertInfo();
    TCertMoveEditor& MoveEditor();
    TfrmQuaxelSaleCert* Dialog() const { return dialog_.get(); }
    // How the dialog takes the scanner and gives it back (the equipment's).
    std::function<void(std::function<void(std::string&)> Handler, const void* Owner)> TakeScaner;
    std::function<void(const void* Owner)> ReleaseScaner;
    // Called inside the local payment's writing transaction ("charged":
    // every move written, not yet committed); tests meet another
    // workstation there.
    std::function<void(std::string_view Step)> StepProbe;

private:
    void reset();
    void writeUserAction(int IdDoc, const std::string& Prim, const std::string& Table, int IdAction);
    int registerSale(Currency Summa);
    std::unique_ptr<TCertInfoByBarCode> certInfo_;
    std::unique_ptr<TCertMoveEditor> moves_;
    std::unique_ptr<TfrmQuaxelSaleCert, void (*)(TfrmQuaxelSaleCert*)> dialog_;
    std::vector<TcsCertObject> certificates_;
    // The cancel of a payment that was being taken back, sent again; 0 once
    // it went, else the failure's code (shown).
    int finishGivingBack(int IdDoc, const std::string& RequestId, const std::string& Books);
    // The payment list's own key for a receipt of no document: its tries
    // until one goes through are one payment.
    std::string listKey_;
    // What the list under listKey_ pays (certificates and sums).
    std::string listBooks_;
    struct Charged {
        int IdDoc = 0;
        // Local variant: the moves written.
        std::vector<std::int64_t> Moves = {};
        // Server variant: the booking.
        std::string RequestId = {};
        std::vector<TcsCertObject> Certificates = {};
    };
    std::optional<Charged> charged_;
};

// The workstation's objects, as the equipment that owns them tells (none
// before the equipment is made). The equipment sets the sources.
TcsQuaxelSaleCert* WorkstationSaleCert();
void SetWorkstationSaleCertSource(TcsQuaxelSaleCert* (*Source)());
TcsQuaxelBonus* WorkstationBonus();
void SetWorkstationBonusSource(TcsQuaxelBonus* (*Source)());

// Puts the module class of the certificate functions of scripts
// ("TQuaxelBonusFunctions") into the engine's list.
void RegisterQuaxelBonusScriptFunctions();

// Reads the options of section КВАКСЕЛ_БОНУС into both clients (each
// setting made with its default and caption when missing).
void ReadBonusSettings(TcsCommonSetting& Settings, TcsQuaxelBonus& Bonus, TcsQuaxelSaleCert& SaleCert);
