#pragma once

// TcsCash: the fiscal register of the workstation as the cash services
// drive it. The vendors' drivers sit behind it; TcsCashSimulator answers as
// a register would, for tests and for a workstation without one.

#include "core/data/Currency.h"

#include <string>
#include <vector>

class TcsCash {
public:
    virtual ~TcsCash() = default;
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
