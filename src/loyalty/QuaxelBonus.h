#pragma once

// The cash desk's loyalty-card and gift-certificate clients as the
// equipment and the payment dialog see them. They hold the options of
// section КВАКСЕЛ_БОНУС and the current branch; this build has no bonus
// server to speak to, so neither ever connects: a sale registers as it
// would with the module off, and a certificate payment is refused.

#include "core/data/Currency.h"

#include <string>
#include <vector>

class TcsCommonSetting;

// What both clients get of the enterprise: the current branch.
struct TcsBonusBranch {
    std::string BranchName = "Не задан текущий филиал";
    int IdBranch = 1;
};

class TcsQuaxelBonus {
public:
    TcsBonusBranch Branch;
    bool PrintBonusInfo = true;
    // "Label_" and the goods field that marks goods without bonuses; empty
    // when no field is named.
    std::string WoBonusFieldName;
    int BonusRoundRules = 0;
    bool IsUseTradeCode = false;
    int IdReportByCardPrint = 0;
    int IdReportByCard = 0;
    int IdReportAllCards = 0;
    int IdReportAllCardsOlap = 0;
    // The bonus module is switched on for the cash desk.
    bool Active = false;

    // The current sale: the card and its amounts (emptied before free
    // receipts and receipts by a document's sum).
    std::string CardText;
    Currency SummaUsedBonus;
    Currency ReturnSummaBonusIn;
    Currency ReturnSummaUsedBonus;
    bool IsCard = false;
    void ResetSaleData();

    bool Connected() const { return false; }
    void Disconnect() {}
    // True while the module is off; else false after saying it is not there.
    bool RegisterSale(int IdDoc, bool IsReturn, int IdOwner, Currency UsedBonus, Currency SumWithDiscount);
    // The sale of a document at the bonus server before it is saved: Sum
    // takes what the bonuses pay, Flag whether they were used. Without a
    // server the sale is never accepted (false, Sum 0, Flag false).
    bool ApplySale(Currency Total, Currency& Sum, bool& Flag);
    // A return registered at the bonus server; never without one.
    bool RegisterReturn();
};

class TcsQuaxelSaleCert {
public:
    TcsBonusBranch Branch;
    bool CertUseLocalData = false;
    bool CertManualInputCode = false;
    bool CertPayFullSumma = true;
    bool CertSaleFullSumma = true;
    bool CertFewPays = false;
    int CertWorkOffline = 0;
    int CertCheckCode = 0;

    bool Connected() const { return false; }
    void Disconnect() {}
    // False with Amount 0 after saying the module is not there.
    bool AskCertificatePayment(Currency& Amount, Currency ReceiptSum);
    // 1: no certificate chosen (none can be here).
    int PayByCertificate(int IdDoc, std::string& ErrorText, int IdOwner, Currency Amount);
    // Says a return by certificate is not possible; 0.
    int RefundByCertificate();

    // A certificate sold for Summa, its bar code read in the certificate
    // form or given: 0 when the sale was registered, -1 when cancelled or
    // nothing was found (always here, after saying the bonus server is not
    // connected).
    int RegisterSale(Currency Summa);
    int RegisterSaleByBarCode(const std::string& BarCode, Currency Summa);
    // The certificate's state (0 issued ... 5 annulled), -1 when no
    // certificate answers to the bar code or the server cannot be reached.
    int GetStateByBarCode(const std::string& BarCode);
    // The certificate form in its checking mode: true when a certificate was
    // found and confirmed.
    bool ShowCertificateInfo();
};

// The workstation's certificate object, as the equipment that owns it tells
// (none before the equipment is made). The equipment sets the source.
TcsQuaxelSaleCert* WorkstationSaleCert();
void SetWorkstationSaleCertSource(TcsQuaxelSaleCert* (*Source)());

// Puts the module class of the certificate functions of scripts
// ("TQuaxelBonusFunctions") into the engine's list.
void RegisterQuaxelBonusScriptFunctions();

// Reads the options of section КВАКСЕЛ_БОНУС into both clients (each
// setting made with its default and caption when missing).
void ReadBonusSettings(TcsCommonSetting& Settings, TcsQuaxelBonus& Bonus, TcsQuaxelSaleCert& SaleCert);
