#pragma once

// AMC-100 and AMC-200 registers through their vendors' libraries. The
// library prints a whole receipt in one call from three arrays: the title
// lines (entries of 19 bytes: a length and up to 18 CP1251 characters), the
// goods rows (68 bytes: three name parts of 17 bytes, price and quantity as
// little-endian doubles at 51 and 59, the department at 67) and the footer
// lines. An AMC-100 prints when the cashier presses a key on the register:
// the wait dialog `TWaitForm` runs meanwhile, a timer asking the library's
// WaitingStatus.
//
//   AmcLoadLibrary(1);  AmcConnect(3);
//   if (AmcPrintCashSale(titles, rows, footers, 500.0) > 0) ...

#include "platform/ui/Form.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::devices {
class AutomationDriver;
}
namespace qx::ui {
class Button;
class Label;
class Timer;
} // namespace qx::ui

using TAmcLine = std::array<uint8_t, 19>;
using TAmcRow = std::array<uint8_t, 68>;

// An entry of the title or footer lines: the first 18 characters of Text.
TAmcLine AmcLine(std::string_view Text);
// A goods row: the name parts as given (each cut or padded to 17 bytes by
// the caller; an empty part starts with byte 0).
TAmcRow AmcRow(const std::array<std::string, 3>& NameParts, double Price, double Quantity, int Department);

// The process-wide state of the register layer.
struct TAmcState {
    int Kind = 0;  // 1 AMC-100, 2 AMC-200
    std::unique_ptr<qx::devices::AutomationDriver> Library;
    bool Done = false, Cancelled = false, LibraryError = false;
};
TAmcState& Amc();

// Loads the library of the kind through the driver registry; false (and
// nothing loaded) when it is not there.
bool AmcLoadLibrary(int Kind);
void AmcUnloadLibrary();

int AmcConnect(int Port);
void AmcResetPort();
struct TAmcNumbers {
    int SaleNumber = 0;
    int KlNumber = 0;
    int KkmNumber = 0;
};
bool AmcGetNumbers(TAmcNumbers& Numbers);
int AmcGetErrorCode();
std::string AmcGetErrorMsg();
// The text of a library's error code (the table of the loaded kind, or of
// Kind when given); empty for a code it does not list.
std::string AmcErrorText(int Code, int Kind = 0);
int AmcSetLinesInSale(int Count);
// The sale's record from the control tape; Out gets the library's four
// outputs. 1 when found.
int AmcReadSaleFromKL(int SaleNumber, std::array<Variant, 4>& Out);

// The control tape of the current shift: every sale from 1 to the one
// before the register's current number that the library finds (numbers
// "0000"-formatted), with its department, payment kind, amount and the
// library's fourth value. The library gives no date, so the records have
// none (never today's). NKKM and NKL get the register's and the tape's
// numbers; false when a sale could not be read (the others are kept).
struct TAmcTapeRecord {
    std::string Number;
    int Department = 0;
    int KindPay = 0;
    double Summa = 0;
    double Percents = 0;
    bool HasDate = false;
};
bool ReadAmcControlTape(std::vector<TAmcTapeRecord>& Records, std::string& NKKM, std::string& NKL);

// AMC-100: fills the library's buffers; 0, or the error code after the
// first call that failed.
int AmcFillChon100Buffers(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
                          const std::vector<TAmcLine>& Footers, double Cash);
// AMC-200: the title, rows and footer blocks (two lines, 40 rows, two lines).
struct TAmcA200Blocks {
    std::string Title, Rows, Footer;
};
TAmcA200Blocks AmcFillA200Blocks(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
                                 const std::vector<TAmcLine>& Footers);

// The receipts: 1 printed, else not. An AMC-100 receipt during whose wait
// the library reported an error still counts as printed when the
// register's sale number grew meanwhile (so that a reprint never doubles it).
int AmcPrintCashSale(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
                     const std::vector<TAmcLine>& Footers, double Received);
int AmcPrintNonCashSale(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
                        const std::vector<TAmcLine>& Footers);
int AmcPrintReturn(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
                   const std::vector<TAmcLine>& Footers);

// Where "Cash.Out" is written: this folder when set, else the program's
// log folder.
extern std::string AmcLogDir;

// "Нажмите ФЦ - ВВ на кассовом аппарате или ...": the AMC-100's wait.
class TWaitForm : public qx::ui::Form {
public:
    explicit TWaitForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TWaitForm"; }
    qx::ui::Label *lblPress = nullptr, *lblCancel = nullptr;
    qx::ui::Button* CancelButton = nullptr;
    qx::ui::Timer* tmWaiting = nullptr;
    void CancelButtonClick();
};
