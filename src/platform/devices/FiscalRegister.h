#pragma once

// The fiscal register as a driver: the vendors' protocols sit behind this
// interface, and FiscalRegisterSimulator stands in for a register in tests
// and on a workstation that has none. Every operation answers 0 when the
// register accepted it; on anything else lastError() tells why.
//
//   FiscalRegisterSimulator reg;
//   reg.sale({"Чай", "1", Currency(10), 3, 1});   // "продажа Чай 3*10.00 отд.1"
//   reg.refuseNext("Неверная цена");              // the next line is refused

#include "platform/value/Currency.h"

#include <string>
#include <vector>

namespace qx::devices {

// One line of the open receipt.
struct FiscalLine {
    std::string Name;
    std::string Code;
    Currency Price;
    double Quantity = 0;
    int Department = 0;
};

class FiscalRegister {
public:
    virtual ~FiscalRegister() = default;
    // The register answers.
    virtual bool connected() = 0;
    // Lines of the open receipt (one is opened by the first line).
    virtual int sale(const FiscalLine& Line) = 0;
    virtual int refund(const FiscalLine& Line) = 0;
    virtual int storno(const FiscalLine& Line) = 0;
    // A positive amount is a discount on the receipt, a negative one a
    // surcharge of its magnitude.
    virtual int discount(Currency Amount) = 0;
    virtual int printText(const std::string& Text) = 0;
    virtual int printBarCode(const std::string& Ean13) = 0;
    // Pays and closes the open receipt; its number comes back.
    virtual int closeReceipt(Currency Paid, std::string& Number) = 0;
    // A whole receipt of one amount, opened and closed at once.
    virtual int printReceipt(bool IsReturn, Currency Amount, std::string& Number) = 0;
    virtual int cancelReceipt() = 0;
    virtual std::string lastError() = 0;
    virtual std::string serialNumber() = 0;
    // How many logical devices (owners with their own receipts) the register
    // serves; 1 for an ordinary register.
    virtual int logicalDevices() { return 1; }
};

// Records every request in Journal, one line each, in Russian as a receipt
// tape would show it. Off (On = false) it answers "not connected" to all;
// refuseNext makes the next line (sale, refund, storno, discount) fail with
// the text given.
class FiscalRegisterSimulator : public FiscalRegister {
public:
    bool On = true;
    int Devices = 1;
    std::vector<std::string> Journal;
    int NextNumber = 1;

    void refuseNext(std::string Text) { refusal_ = std::move(Text); }

    bool connected() override { return On; }
    int sale(const FiscalLine& Line) override { return line("продажа", Line); }
    int refund(const FiscalLine& Line) override { return line("возврат", Line); }
    int storno(const FiscalLine& Line) override { return line("сторно", Line); }
    int discount(Currency Amount) override;
    int printText(const std::string& Text) override;
    int printBarCode(const std::string& Ean13) override;
    int closeReceipt(Currency Paid, std::string& Number) override;
    int printReceipt(bool IsReturn, Currency Amount, std::string& Number) override;
    int cancelReceipt() override;
    std::string lastError() override { return error_; }
    std::string serialNumber() override { return "SIM-1"; }
    int logicalDevices() override { return Devices; }

private:
    int line(const char* Kind, const FiscalLine& Line);
    // 0, or -1 with the error text set when off or told to refuse.
    int check(bool Refusable);
    std::string refusal_;
    std::string error_;
};

} // namespace qx::devices
