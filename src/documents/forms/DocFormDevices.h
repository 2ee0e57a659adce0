#pragma once

// TDocFormDevices: the document forms' one way to the workstation's devices.
// The forms ask it and never the device objects themselves, so that a
// workstation without a device (or a device whose object this program does
// not have yet) gives the same plain answer everywhere: not connected,
// weight 0 with "Весы не подключены" (the scale's own reason when it is
// there but fails), no drawer, no receipt line limit, no payment taken.
//
//   TDocFormDevices devices(Shop);
//   std::string error;
//   double weight = devices.ScaleWeight(error);  // 0, error says why
//
// Simulated devices come from the device layer's simulators, which are
// offered only in tests or under QUAXEL_DEVICE_SIMULATORS=1.

#include "core/data/Currency.h"
#include "trade/core/Moves.h"

#include <string>

class TShop;
class TcsCash;
class TcsEquipment;
class TcsQuaxelBonus;
namespace qx::db {
class DataSet;
}

// What the payment dialog is given for a document, and what it gives back.
struct TDocPayment {
    int IdDoc = 0;
    Currency ReferenceSum;
    Currency SumToPay;
    std::string PayList;
    int KindChek = 0;
    int IdScript = 0;
    bool ShowChange = false;
    // A kind that registers its receipts at the bonus server, and its rows.
    bool UseBonus = false;
    bool UseBonusLocal = false;
    qx::db::DataSet* Rows = nullptr;
    // Filled by the dialog.
    Currency Received;
};

class TDocFormDevices {
public:
    explicit TDocFormDevices(TShop* Shop);

    // The fiscal register that prints this workstation's receipts answers.
    bool RegisterConnected() const;
    // A cash kind's receipt at the opening of its document: the register is
    // enabled, a receipt of KindChek opened (unless receipts are printed
    // after the document is closed) and no closing type chosen yet. False
    // when there is no register in use.
    bool PrepareReceipt(int KindChek, bool PrintAfterClose);
    // Opens the cash drawer; false when there is none to open.
    bool OpenDrawer();
    // Line 1 or 2 of the customer display (nothing without one).
    void ShowDisplayLine(const std::string& Text, int Line);
    // The weight on the scale; 0 with Error "Ошибка при работе с весами: "
    // and a line break and the reason when it cannot be read.
    double ScaleWeight(std::string& Error);
    // The signal of a scan (see TcsEquipment::Beep); nothing without devices.
    void Beep(const std::string& Pattern, int Mode);
    // The code is a discount card's by the enterprise's prefixes.
    bool IsDiscountCardCode(const std::string& Code);
    // The most lines one receipt of the workstation's register takes; 0 for
    // no limit.
    int MaxReceiptRows() const;
    // The scanner's port opened again (after a save, where asked).
    void ReInitScanner();
    // The scanners' handling of codes that come while one is handled (0, 1,
    // 2) and their log switch with the file they write to; nothing without
    // a scanner.
    void SetScannerLock(int Mode);
    void SetScannerLogs(bool On, const std::string& Path);
    // The payment kinds of a sale: false when the choice was cancelled;
    // empty when none are offered (no receipt service or no kinds table).
    bool SelectPayList(const Moves& Move, std::string& PayList);
    // The payment dialog of the cash desk (TShopAskChange); false when
    // cancelled (Error says so), else Received holds the sum taken.
    bool AskPayment(TDocPayment& Payment, std::string& Error);
    // The card charges of the last payment go back through the terminal (a
    // save that failed after the payment), or are settled (the document is
    // saved).
    void ReverseCardPayments();
    void CardPaymentsDone();
    // The workstation's bonus-card object; null without equipment.
    TcsQuaxelBonus* Bonus() const;
    // One line of the cash restriction mode's work log: the command and the
    // scanned code, a discount card's code cut to its last four characters.
    void LogScannedCode(const std::string& Command, const std::string& Code);

private:
    TcsEquipment* equipment() const;
    TcsCash* cash() const;
    TShop* shop_;
};
