#pragma once

// TcsCash: the fiscal register of the workstation. Three vendor drivers sit
// behind it, each an automation object made by its name: kinds 3 and 6 the
// ATOL driver, kind 4 the Shtrih-M driver, kind 5 the SP101-FRK driver. It
// creates and connects the driver, examines every result, asks the
// operator about paper and a lost link, and registers receipt rows.
//
//   TcsCash cash;
//   cash.SetKind(3);
//   cash.SetPresent(true);          // driver made, the clock checked
//   cash.SetConnected(true);
//   cash.Row.Name = "Чай"; cash.Row.Price = Currency(10); cash.Row.Quantity = 2;
//   if (cash.Sale() != 0) ...       // reported already; LastError tells why

#include "core/data/Currency.h"
#include "core/data/MainConnectionName.h"
#include "equipment/csComDevice.h"
#include "platform/devices/AutomationDriver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TcsEquipment;

// The receipt row being registered.
struct TCheckRow {
    std::string Name;
    std::string Code;
    Currency Price = {};
    double Quantity = 0;
    int Department = 0;
    // Characters of the printed name.
    int SizePrintStr = 20;
    // The name as the receipt prints it: trimmed (the code when it has
    // none) and cut to SizePrintStr characters.
    std::string GetPrintName() const;
};

// One record of the register's control tape (a receipt's operation or
// payment).
struct TKkm_KlRecord {
    int TransactionType = 0;
    int Day = 0;
    int Year = 0;
    int Month = 0;
    int Minute = 0;
    int Hour = 0;
    int Operator = 0;
    double Quantity = 0;
    int Percents = 0;
    Currency Summa = {};
    int Department = 0;
    int PLUNumber = 0;
};

// The control tape read from a register: records in the order read, each
// under its receipt number ("0042").
using TKkm_KL = std::vector<std::pair<std::string, TKkm_KlRecord>>;

// A payment list line "type=amount" ("1=50.00"): the register's payment
// type and the exact amount; false for a line of another form.
bool ParsePaymentLine(const std::string& Line, int& Type, Currency& Amount);

// The text pieces of a receipt line (20 characters each) and the EAN-13
// form of a number (padded to 12 digits, check digit appended).
std::vector<std::string> ReceiptTextPieces(const std::string& Text);
std::string Ean13OfNumber(const std::string& Number);

class TcsCash : public TcsComDevice {
public:
    TcsCash();
    ~TcsCash() override;

    // From the equipment settings.
    std::string CasherPassword;
    bool IsTestMode = false;
    bool IsSeveralDevices = false;
    int FailedDeviceNumber = 0;
    std::string AccessPassword;
    bool UseAccessPassword = false;
    // The kind of register (IdCashModel) and its name for messages.
    int Kind = 0;
    std::string KindName;
    void SetKind(int Value) { Kind = Value; }
    void SetSeveralDevices(bool Value) { IsSeveralDevices = Value; }

    // The equipment set that owns it (its customer display echoes rows).
    TcsEquipment* Owner = nullptr;
    // Where the logical registers' subjects are looked up (KKM_List).
    std::string DatabaseName = MainConnectionName;
    // The vendor driver; none while the register is not used.
    std::unique_ptr<qx::devices::AutomationDriver> Driver;
    int16_t LogicalDeviceIndex = 0;
    int16_t DeviceCount = 1;
    std::string LastError;
    std::string LastMessage;
    int SP101Result = 0;
    TCheckRow Row;
    // Called when the operator cancels at a prompt or the link is lost.
    std::function<void(TcsCash&)> OnCashConnectionError;
    int TypeClose = 0;
    bool NoDisplayEcho = false;
    // Rows gathered for a receipt that carries only its total, one line
    // each: name, comma, quantity, comma, price.
    std::vector<std::string> PendingRows;
    void AddPendingRow(const std::string& Name, Currency Price, double Quantity);
    int LineWidth = 0;
    std::vector<std::string> DeviceSerials;
    std::vector<std::string> DeviceSubjects;
    std::vector<std::string> PendingTerminalText;
    // The register of the print server's thread: nothing is shown, the
    // texts go to QueueLog.
    bool IsQueueMode = false;
    std::function<void(const std::string&)> QueueLog;
    // Waits between a paper-out retry's steps and while the register is
    // busy.
    qx::devices::DeviceClock* Clock = &qx::devices::systemClock();
    // Whether the logged-in user holds a right of kind 3 (the program's
    // user by default).
    std::function<bool(int Code)> UserHasRight;
    // The receipt is printed whole after the document is closed, not row by
    // row.
    bool PrintCheckAfterClose = false;

    void SetPresent(bool Value) override;
    void SetConnected(bool Value) override;
    bool GetConnected() const override { return connected_; }
    bool Connected() const { return connected_; }
    // As SetConnected, but with several ATOL registers every one is enabled.
    void Reconnect(bool Value);

    int ResultCode();
    std::string GetErrorText();
    // Examines the last driver call (Mode 1 after a receipt operation that
    // may run out of paper: the paper-out code comes back silently).
    int CheckResult(int Mode);
    void ReportError(const std::string& Text);
    // 1 retry, 2 cancel; 0 in queue mode.
    int AskPaperOut();
    int AskConnectionLost();
    int GetStatus();
    int GetLineWidth();
    void SetDeviceIndex(int Index);
    void EnumDevices();
    bool SelectDeviceBySubject(int IdSubject);
    void CheckShifts();
    int SetMode(int Mode, const std::string& Password);
    void SetDateTime(const std::string& Password);
    void ShowProperties();
    // The cashier's reports window ("Вывод отчетов") over this register,
    // modal; with ApplyRights its buttons follow the user's rights.
    void ShowReportsMenu(bool ApplyRights);
    void ShowRowOnDisplay(const std::string& Prefix);
    void SetTypeClose(int Type);
    // The maker's operator and administrator passwords as the driver tells
    // them.
    std::string DefaultPassword();
    std::string DefaultAdminPassword();

    // Receipts: 0 on success.
    int OpenCheck(int Type);
    int Sale();
    int ReturnSale();
    int Storno();
    // Above 0 a discount on the receipt, below 0 a surcharge; 0 does nothing
    // and gives -1.
    int Discount(Currency Sum);
    // Lines "type=amount" of the payment list.
    virtual int RegisterPayments(const std::vector<std::string>& Payments);
    // Closes the receipt with the cash received (0 when it is paid
    // otherwise). Cash below the receipt's total is refused: LastError says
    // so, the result is -1 and the receipt stays open for the payment step.
    int CloseCheck(Currency Cash);
    virtual int CancelCheck();
    // Cancels a receipt left open on the register (the driver made and
    // connected when needed); false when the register must first close its
    // shift.
    bool CancelOpenReceipt();
    Currency GetSubTotal();

    // Free text and service commands; 0 on success.
    int PrintString(const std::string& Text, int Font);
    // The text in pieces of 20 characters.
    int PrintLines(const std::string& Text);
    // Lines of a text (line breaks) as a document of their own.
    int PrintText(const std::string& Text);
    int PrintHeader();
    int CutCheck(int Partial);
    int PrintPicture(int First, int Last);
    int Beep();
    void OpenDrawer();
    int CashIn(Currency Sum);
    int CashOut(Currency Sum);

    // The register's reports: -1 when not printed (Text then tells why),
    // otherwise the register's result with its description in Text (empty
    // on success).
    int PrintReportX(const std::string& Password, std::string& Text);
    int PrintReportZ(const std::string& Password, std::string& Text);
    int PrintReportBySection(const std::string& Password, std::string& Text);
    int PrintReportByHour(const std::string& Password, std::string& Text);
    int PrintReportByQuantity(const std::string& Password, std::string& Text);
    int PrintSessionRangeReport(const std::string& Password, std::string& Text, int FirstSession, int LastSession);

    // The register's numbers, each connecting first: its registration
    // (serial) number, the shift and the next receipt; shift and receipt
    // below 10000 left-filled with zeros to four digits.
    std::string GetRegNumber();
    std::string GetSessionNumber();
    std::string GetCheckNumber();

    void ClearPendingRows() { PendingRows.clear(); }
    // Prints the gathered rows as a list (compact: one line for a single
    // piece, the amount beside the quantity and price).
    void PrintPendingRows(bool Compact);
    // A whole receipt of one row of Total (a negative Total is a return of
    // its amount) paid by the payment list.
    int RegisterReceipt(const std::vector<std::string>& Payments, bool IsSale, bool OpenFirst, int Department,
                        const std::string& Name, Currency Total);
    // Reads the control tape's records (ATOL driver); 0 on success.
    int ReadControlTape(TKkm_KL& Group);
    // The register's serial number (of the active logical register).
    virtual std::string SerialNumber();
    int LogicalDevices() const { return DeviceCount; }
    void GetLastError(std::string& Text) const { Text = LastError.empty() ? LastMessage : LastError; }

    // Receipts of saved documents (the receipt service): the total's
    // discount, text (in pieces of 20 characters) and the EAN-13 bar code of
    // a number on the open receipt, closing it with its number, and a whole
    // receipt of one amount (not printed on a register yet: refused with
    // its reason in LastError).
    virtual int RegisterSumDiscount(Currency Amount);
    virtual int PrintReceiptText(const std::string& Text);
    virtual int PrintBarCode(const std::string& Text);
    virtual int CloseCheck(Currency Paid, std::string& Number);
    virtual int PrintCheck(bool IsReturn, Currency Amount, std::string& Number);

private:
    Variant get(const char* Property);
    void put(const char* Property, const Variant& Value);
    int call(const char* Method, std::vector<Variant> Args = {});
    bool isAtol() const { return Kind == 3 || Kind == 6; }
    // A receipt row call with its paper loop, then the display echo.
    int registerRow(const char* Atol, const char* Shtrih, const char* Sp101, const std::string& Prefix);
    // Runs Call and repeats it after paper out while the operator says so.
    int paperLoop(const std::function<void()>& Call);
    void connectionError();
    void waitMs(int64_t Ms);
    void createDriver(const char* ProgId, const char* Failure);
    // A warning box, or the queue's log in queue mode.
    void warn(const std::string& Text);
    // Connects a used register that is not connected.
    void connectIfUsed();
    // The Shtrih-M driver takes the password as a number; a password that
    // is no number escapes to the caller.
    void putShtrihPassword(const std::string& Password);
    int cashInOut(Currency Sum, bool In);
    int atolReport(int Mode, int ReportType, const std::string& Password, std::string& Text);
    int shtrihReport(const char* Method, const std::string& Password, std::string& Text);
    int sp101Report(const char* Method, std::string& Text);
    std::string emptyPasswordDefault(const std::string& Password);
    // The password given, or for an empty one the driver's own for the mode
    // (the administrator's for reports with clearing and programming).
    std::string modePassword(int Mode, const std::string& Password);
    void lookUpSubject(const std::string& Serial);
    // After a failed step of a receipt: a receipt the register still holds
    // open is cancelled (a closed one is left alone).
    void cancelAfterFailure();
    bool reportedUnavailable_ = false;
};

// Receipts of saved documents without a driver, as a journal: what the
// receipt service's tests look at.
class TcsCashSimulator : public TcsCash {
public:
    TcsCashSimulator() { connected_ = true; }
    bool On = true;
    // What the register was asked, in order.
    std::vector<std::string> Journal;
    int NextNumber = 1;

    int RegisterSumDiscount(Currency Amount) override;
    int PrintReceiptText(const std::string& Text) override;
    int PrintBarCode(const std::string& Text) override;
    int RegisterPayments(const std::vector<std::string>& Payments) override;
    int CloseCheck(Currency Paid, std::string& Number) override;
    int PrintCheck(bool IsReturn, Currency Amount, std::string& Number) override;
    int CancelCheck() override;
    std::string SerialNumber() override { return "SIM-1"; }

private:
    int refuse();
};
