#pragma once

// TcsCash: the fiscal register of the workstation as the cash services
// drive it. The vendors' drivers sit behind it; TcsCashSimulator answers as
// a register would, for tests and for a workstation without one.

#include "core/data/Currency.h"
#include "equipment/csComDevice.h"
#include "platform/devices/FiscalRegister.h"

#include <memory>
#include <string>
#include <vector>

// The current line of a receipt: a sale, return or storno line is filled
// here and then registered.
struct TCheckRow {
    std::string Name;
    std::string Code;
    Currency Price = {};
    double Quantity = 0;
    int Department = 0;
    // The name as the receipt prints it: trimmed, the code when it has none.
    std::string GetPrintName() const;
};

class TcsCash : public TcsComDevice {
public:
    ~TcsCash() override = default;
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
    void SetPresent(bool Value) override {
        DeviceUse = Value;
        if (!Value) connected_ = false;
    }
    void SetConnected(bool Value) override { connected_ = Value && DeviceUse; }
    // The line RegisterSale, RegisterReturn and RegisterStorno register.
    TCheckRow CheckRow;
    // Lines kept for a receipt that carries only its total: the printable
    // name, the unit price and the quantity of each.
    std::vector<TCheckRow> SummaryLines;
    void AddSummaryLine(const std::string& PrintName, Currency Price, double Quantity);
    // The receipt of the document is printed whole after the document is
    // closed, not line by line.
    bool PrintCheckAfterClose = false;
    // Lines of the open receipt from CheckRow; 0 on success. A register
    // without lines refuses them.
    virtual int RegisterSale() { return -1; }
    virtual int RegisterReturn() { return -1; }
    virtual int RegisterStorno() { return -1; }
    // Owners with receipts of their own that the register serves.
    virtual int LogicalDevices() { return 1; }
    // The register's own beep; 0 on success.
    virtual int Beep() { return -1; }
    // The register answers.
    virtual bool Connected() = 0;
    // A positive amount is a discount on the receipt total, a negative one a
    // surcharge of its magnitude; 0 on success.
    virtual int RegisterSumDiscount(Currency Amount) = 0;
    // Prints the text on the open receipt in pieces of 20 characters.
    virtual int PrintReceiptText(const std::string& Text) = 0;
    // Prints the number as an EAN-13 bar code.
    virtual int PrintBarCode(const std::string& Text) = 0;
    // Registers a payment and closes the open receipt; the receipt's
    // number comes back.
    virtual int CloseCheck(Currency Paid, std::string& Number) = 0;
    // Prints a whole receipt (sale or return) of the amount.
    virtual int PrintCheck(bool IsReturn, Currency Amount, std::string& Number) = 0;
    virtual int CancelCheck() = 0;
    virtual void GetLastError(std::string& Text) = 0;
    // The register's own number (KKM_NKkm).
    virtual std::string SerialNumber() = 0;
};

// The text pieces of a receipt line (20 characters each) and the EAN-13
// form of a number (padded to 12 digits, check digit appended).
std::vector<std::string> ReceiptTextPieces(const std::string& Text);
std::string Ean13OfNumber(const std::string& Number);

class TcsCashSimulator : public TcsCash {
public:
    bool On = true;
    // What the register was asked, in order.
    std::vector<std::string> Journal;
    int NextNumber = 1;

    bool Connected() override { return On; }
    int RegisterSumDiscount(Currency Amount) override;
    int PrintReceiptText(const std::string& Text) override;
    int PrintBarCode(const std::string& Text) override;
    int CloseCheck(Currency Paid, std::string& Number) override;
    int PrintCheck(bool IsReturn, Currency Amount, std::string& Number) override;
    int CancelCheck() override;
    void GetLastError(std::string& Text) override { Text = On ? std::string() : "Нет связи с ККМ"; }
    std::string SerialNumber() override { return "SIM-1"; }

private:
    int refuse();
};

// The register of a kind whose driver this system does not have: it answers
// nothing and says so.
class TcsNoCash : public TcsCash {
public:
    bool Connected() override { return false; }
    int RegisterSumDiscount(Currency) override { return -1; }
    int PrintReceiptText(const std::string&) override { return -1; }
    int PrintBarCode(const std::string&) override { return -1; }
    int CloseCheck(Currency, std::string&) override { return -1; }
    int PrintCheck(bool, Currency, std::string&) override { return -1; }
    int CancelCheck() override { return -1; }
    void GetLastError(std::string& Text) override {
        Text = "Драйвер ККМ " + KindName + " не доступен в этой системе";
    }
    std::string SerialNumber() override { return {}; }
};

// The register behind a driver (a vendor's protocol or the simulator).
class TcsDriverCash : public TcsCash {
public:
    explicit TcsDriverCash(std::shared_ptr<qx::devices::FiscalRegister> Driver) : driver_(std::move(Driver)) {}
    qx::devices::FiscalRegister& Driver() { return *driver_; }

    bool Connected() override { return driver_->connected(); }
    int RegisterSale() override { return driver_->sale(line()); }
    int RegisterReturn() override { return driver_->refund(line()); }
    int RegisterStorno() override { return driver_->storno(line()); }
    int LogicalDevices() override { return driver_->logicalDevices(); }
    int RegisterSumDiscount(Currency Amount) override { return driver_->discount(Amount); }
    int PrintReceiptText(const std::string& Text) override;
    int PrintBarCode(const std::string& Text) override { return driver_->printBarCode(Ean13OfNumber(Text)); }
    int CloseCheck(Currency Paid, std::string& Number) override { return driver_->closeReceipt(Paid, Number); }
    int PrintCheck(bool IsReturn, Currency Amount, std::string& Number) override {
        return driver_->printReceipt(IsReturn, Amount, Number);
    }
    int CancelCheck() override;
    void GetLastError(std::string& Text) override { Text = driver_->lastError(); }
    std::string SerialNumber() override { return driver_->serialNumber(); }

private:
    qx::devices::FiscalLine line() const {
        return {CheckRow.Name, CheckRow.Code, CheckRow.Price, CheckRow.Quantity, CheckRow.Department};
    }
    std::shared_ptr<qx::devices::FiscalRegister> driver_;
};
