#pragma once

// TfrmRstKKMMenu "Администратор ККМ": the cash shifts, reports and cash
// operations of the receipt printers and registers that hang on this
// workstation's print server. Nothing is printed here: every print is a job
// of the print queue, and the local server is woken to look at it. Built
// for touch screens, with an on-screen keypad.
//
// The data work is in plain functions over an attachment, so that two
// workstations can be tested against each other:
//
//   auto printers = ReadRstCashPrinters(att, "KASSA1");
//   OpenRstShift(att, printers[0].Id, IdUser);       // "Смена уже открыта" when one is

#include "core/data/Currency.h"
#include "platform/value/DateTime.h"
#include "ui/base/FormKart.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TEditNumber;
class TNumKeyBoard;
namespace qx::db {
class Attachment;
}
namespace qx::ui {
class Button;
class ComboBox;
class GroupBox;
class Label;
} // namespace qx::ui

// A printer of the workstation with its open shift (IdShift below 1: none).
struct TRstCashPrinter {
    int Id = 0;
    std::string Name;
    bool IsFiscal = false;
    int IdShift = 0;
    Currency SummaBegin, SummaEnd, SummaIn, SummaOut;
    TDateTime DateBegin;
};

// The print commands of the queue items.
namespace rstcash {
inline constexpr int ZReport = -101;
inline constexpr int XReport = -102;
inline constexpr int CashIn = -103;
inline constexpr int CashOut = -104;
} // namespace rstcash

// The printers (status >= 0) of the workstation's station, each with its open shift.
std::vector<TRstCashPrinter> ReadRstCashPrinters(qx::db::Attachment& Att, const std::string& ComputerName);

// Opens a shift of the printer in one transaction that holds the printer's
// row: its sums start at the SummaEnd of the most recently begun closed
// shift (0 for the first). False with the reason when a shift is open.
bool OpenRstShift(qx::db::Attachment& Att, int IdPrinter, int IdUser, std::string& Error);
// Closes the printer's open shift IdShift, the one the user saw; false with
// the reason when it was closed meanwhile on another workstation.
bool CloseRstShift(qx::db::Attachment& Att, int IdPrinter, int IdShift, int IdUser, std::string& Error);
// One print operation (Kind: rstcash), in one transaction: the queue job
// (for a fiscal register the queue rows, for any other printer the server
// procedure), and for cash in and out the cash operation row, into the
// printer's shift Printer.IdShift held while it is written (refused when
// that shift is no longer open). Raises on a failure, having written
// nothing. IdOperation: the id of the cash operation's
// row (KKM_OPERATIONS), taken by the caller.
void RstPrintDocInCash(qx::db::Attachment& Att, const TRstCashPrinter& Printer, int Kind, Currency Amount,
                       int IdUser, int64_t IdOperation);

// The keypad keys "00", "+" and "-" on an amount: times 100, plus 1, minus 1
// when it is at least 1.
Currency RstKeypadAmount(Currency Amount, const std::string& Key);

class TfrmRstKKMMenu : public qx::ui::Form {
public:
    explicit TfrmRstKKMMenu(qx::ui::Component* owner = nullptr);
    ~TfrmRstKKMMenu() override;
    std::string className() const override { return "TfrmRstKKMMenu"; }

    qx::ui::ComboBox* cmbCash = nullptr;
    qx::ui::GroupBox* gbShift = nullptr;
    qx::ui::Button* btnOpenShift = nullptr;
    qx::ui::Button* btnCloseShift = nullptr;
    qx::ui::Label* lblShiftInfo = nullptr;
    qx::ui::GroupBox* gbReports = nullptr;
    qx::ui::Button* btnXReport = nullptr;
    qx::ui::Button* btnZReport = nullptr;
    qx::ui::GroupBox* gbOperations = nullptr;
    qx::ui::Button* btnCashIn = nullptr;
    qx::ui::Button* btnCashOut = nullptr;
    TEditNumber* edSumma = nullptr;
    qx::ui::Button* btnTerminalRefund = nullptr;
    qx::ui::Button* btnTerminalTape = nullptr;
    qx::ui::Button* btnTerminalResume = nullptr;
    TNumKeyBoard* NumKeyBoard = nullptr;
    qx::ui::Button* btnExit = nullptr;

    // Where it works: the main connection's attachment, the workstation and
    // the logged-in user (from the program unless set before Refresh).
    qx::db::Attachment* Db = nullptr;
    std::string ComputerName;
    int IdUser = 0;
    // Shows a note for a while (the program's timed message window).
    std::function<void(const std::string& Text, int Milliseconds)> ShowMessageFor;

    // Rereads the printers, keeping the chosen one when it is still there.
    void Refresh();
    const std::vector<TRstCashPrinter>& Printers() const { return printers_; }
    // The chosen printer (null when none).
    const TRstCashPrinter* Current() const;
    bool checkIdCash(int Kind);
    // The common path of the reports and cash operations; true when the job
    // was queued.
    bool PrintDocInCash(int Kind, Currency Amount);

    void OpenShiftClick();
    void CloseShiftClick();
    void TerminalRefundClick();
    void TerminalTapeClick();
    void TerminalResumeClick();
    // The keypad's "00", "+" and "-".
    void KeypadClick(const std::string& Key);

private:
    void showShift();
    void terminalReport(bool Resume);
    std::vector<TRstCashPrinter> printers_;
};

// Section 368: the window over the program's main connection.
void ShowRstKKMMenu();
