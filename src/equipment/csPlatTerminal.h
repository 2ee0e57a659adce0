#pragma once

// TcsPlatTerminal: the bank payment terminal (pin pad) of the workstation,
// driven through the bank's own software: the Sberbank server (model 1) or
// the INPAS connector (model 3); model 2 is listed but exchanges nothing.
// It pays and refunds amounts, prints the terminal's reports, fetches the
// last bank receipt, and writes one BANKTERMINALACTION row per payment or
// refund, at once and in a transaction of its own, so that no later
// rollback of the receipt erases the record of a real charge.
//
//   TcsPlatTerminal& t = *Devices->BankTerminal;
//   std::string receipt;
//   if (t.Pay(IdDoc, receipt, 0, Currency(150)) != 0) ShowError(t.LastError);
//   cash.PendingTerminalText = lines of receipt;   // printed with the receipt

#include "core/data/Currency.h"
#include "core/data/MainConnectionName.h"
#include "equipment/csComDevice.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/value/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TcsPlatTerminal : public TcsComDevice {
public:
    TcsPlatTerminal();
    ~TcsPlatTerminal() override;

    // PLATTERMINAL_IDMODEL: 1 Sberbank, 2 Gazprombank (no exchange), 3 INPAS.
    int Model = 0;
    std::string TerminalId;
    std::string MerchantId;
    // Where the action rows are written.
    std::string DatabaseName = MainConnectionName;

    // The answer of the last operation.
    std::string ClientCard;  // masked
    Currency Amount = {};    // as the terminal reports it (kopecks)
    Currency AmountClear = {};
    std::string CardName;
    std::string TrxDateTime;
    std::string TermNum;
    std::string AuthCode;
    int LastCode = 0;
    std::string LastError;
    // The last payment or refund ended without the terminal saying whether
    // it went through: it stays on record as sent.
    bool OutcomeUnknown = false;

    // The bank's software; made on connecting.
    std::unique_ptr<qx::devices::AutomationDriver> SberServer;
    std::unique_ptr<qx::devices::AutomationDriver> InpasLink;

    void SetPresent(bool Value) override { DeviceUse = Value; }
    void SetConnected(bool Value) override;

    // 0 on success; Receipt gets the bank's receipt text (lines).
    int Pay(int IdDoc, std::string& Receipt, int IdDoc2, Currency Sum);
    int Refund(int IdDoc, std::string& Receipt, int IdDoc2, Currency Sum);
    int CurrentReport(std::string& Receipt);
    int ResumeByDay(std::string& Receipt);
    int LastCheque(Currency& Sum, TDateTime& Date, std::string& Receipt);

    // The masked card number: first 3 characters, 12 asterisks and the
    // characters 16 to 20; a text shorter than 4 characters as it is.
    static std::string MaskCard(const std::string& Card);
    void SetClientCard(const std::string& Card) { ClientCard = MaskCard(Card); }
    // Kopecks of an amount, exactly.
    static int64_t Kopecks(Currency Sum);

    // The record of the terminal's operations (BANKTERMINALACTION) of a
    // document. What went through: its payments less its refunds, or with
    // Refunds its refunds alone.
    static Currency DoneForDocument(const std::string& DatabaseName, int IdDoc, bool Refunds);
    // Its operations sent and never answered, and the cashier's word on
    // them once the slip was checked: went through, or failed.
    struct TSentOperation {
        int Id = 0;
        Currency Summa;
    };
    static std::vector<TSentOperation> Unanswered(const std::string& DatabaseName, int IdDoc);
    static void SettleUnanswered(const std::string& DatabaseName, const std::vector<TSentOperation>& Sent, bool Went);

private:
    void clearRequest();
    void readAnswer();
    int exchangeInpas(int Operation, int IdDoc, int IdDoc2, Currency Sum, std::string& Receipt);
    int sberFunction(int Code);
    // The operation written down as sent (its code null) before the terminal
    // is asked; its id.
    int recordSent(int IdDoc, int KindOper, Currency Sum);
    // The operation's outcome: into the row Sent when there is one, else a
    // row of its own.
    void writeAction(int IdDoc, int KindOper, Currency Sum, int Sent = 0);
    int payOrRefund(bool Pay, int IdDoc, std::string& Receipt, int IdDoc2, Currency Sum);
    int sberReport(int Code, std::string& Receipt);
};

// The script functions BANKTERMINALPAY, BANKTERMINALRETURN,
// BANKTERMINALCURRENTREPORT, BANKTERMINALRESUMEBYDAY and
// BANKTERMINALLASTCHEQUE on the workstation's terminal.
void RegisterBankTerminalScriptFunctions();
