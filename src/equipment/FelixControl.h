#pragma once

// The cashier's windows over the workstation's fiscal register:
//
// - TfrmFelixControl "Вывод отчетов": X and Z reports (the register's clock
//   set after a Z report), the section, hourly and quantity reports, cash in
//   and out, the driver's own settings, the control tape from the EKLZ and
//   the bank terminal's reconciliation, control tape and refund;
// - TfrmKKMProg "Программирование параметров ККМ": the clock and the cashier
//   list loaded into the register;
// - TfrmCashSumm "Введите сумму" and TfrmCashPass "Введите пароль", the
//   prompts they share.
//
//   TcsCash& cash = *MainShop->Devices->Cash;
//   cash.ShowReportsMenu(true);        // buttons enabled by the user's rights

#include "core/data/Currency.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <string>

class TcsCash;
class TcsPlatTerminal;
class TShop_KKM;
class TEditNumber;
namespace qx::ui {
class Button;
class ComboBox;
class Edit;
class Label;
class Panel;
class StatusBar;
class Timer;
} // namespace qx::ui

// "Введите сумму": a money amount, two decimals, no minus.
class TfrmCashSumm : public TFormKart {
public:
    explicit TfrmCashSumm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCashSumm"; }
    qx::ui::Label* lblSumm = nullptr;
    TEditNumber* edSumm = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;
};

// Asks an amount; false when cancelled. Typed gets the amount as typed.
bool AskCashSumm(Currency& Amount, std::string& Typed);

// The register password typed in "Введите пароль" (TfrmCashPass), or ""
// when the prompt was cancelled.
std::string AskKKMPassword();

// What the windows work with: the register (none when the window was not
// opened by one), the bank terminal, and the rights of the logged-in user.
struct TRegisterWindowDevices {
    TcsCash* Cash = nullptr;
    TcsPlatTerminal* Terminal = nullptr;
    // The receipt service whose reports the buttons run (the program's when
    // not set; without one the register is asked directly).
    TShop_KKM* Kkm = nullptr;
    // A right of kind 3 of the logged-in user (MainShop's user by default).
    std::function<bool(int Code)> HasRight;
    bool Right(int Code) const;
};

class TfrmFelixControl : public qx::ui::Form {
public:
    TfrmFelixControl(qx::ui::Component* owner, TRegisterWindowDevices Devices);
    std::string className() const override { return "TfrmFelixControl"; }

    TRegisterWindowDevices Devices;
    qx::ui::Label* lblCash = nullptr;
    qx::ui::ComboBox* cmbDevices = nullptr;
    qx::ui::Panel* pnlButtons = nullptr;
    qx::ui::Button* btnXReport = nullptr;
    qx::ui::Button* btnZReport = nullptr;
    qx::ui::Button* btnSectionReport = nullptr;
    qx::ui::Button* btnHourReport = nullptr;
    qx::ui::Button* btnQuantityReport = nullptr;
    qx::ui::Button* btnCashIn = nullptr;
    qx::ui::Button* btnCashOut = nullptr;
    qx::ui::Button* btnProperties = nullptr;
    qx::ui::Button* btnProgramming = nullptr;
    qx::ui::Button* btnTerminalTape = nullptr;
    qx::ui::Button* btnTerminalResume = nullptr;
    qx::ui::Button* btnTerminalRefund = nullptr;
    qx::ui::Button* btnEklzTape = nullptr;
    qx::ui::Button* btnExit = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;

    // The buttons enabled by the user's rights and by the register's and the
    // terminal's kinds.
    void ApplyRights();
    // The reports the register's kind or the terminal's model do not offer.
    void DisableByModel();
    // The Z report's wait before the clock is set (ms).
    int ClockDelayMs = 8000;

    void XReportClick();
    void ZReportClick();
    void SectionReportClick();
    void HourReportClick();
    void QuantityReportClick();
    void CashInClick();
    void CashOutClick();
    void PropertiesClick();
    void ProgrammingClick();
    void TerminalTapeClick();
    void TerminalResumeClick();
    void TerminalRefundClick();
    void EklzTapeClick();

private:
    void selectDevice();
    TShop_KKM* kkm() const;
    // Runs a report on a connected register; its failure shown, true when printed.
    bool runReport(const std::function<int(TcsCash&, std::string&)>& Report, qx::ui::Button* Sender);
    void cashInOut(bool In);
};

class TfrmKKMProg : public qx::ui::Form {
public:
    TfrmKKMProg(qx::ui::Component* owner, TRegisterWindowDevices Devices);
    std::string className() const override { return "TfrmKKMProg"; }

    TRegisterWindowDevices Devices;
    qx::ui::Label* lblCash = nullptr;
    qx::ui::ComboBox* cmbDevices = nullptr;
    qx::ui::Label* lblDateTime = nullptr;
    qx::ui::Timer* Timer1 = nullptr;
    qx::ui::Button* btnSetDateTime = nullptr;
    qx::ui::Button* btnUploadCashers = nullptr;
    qx::ui::Button* btnExit = nullptr;

    void SetDateTimeClick();
    void UploadCashersClick();

private:
    void selectDevice();
};

// The logical registers of a register in a list: filled with the serial
// numbers and the first chosen when it has several, hidden otherwise.
void FillRegisterDeviceList(TcsCash* Cash, qx::ui::Label* Caption, qx::ui::ComboBox* List);

// Loads the cashiers (KKM_CASHER, Status >= 0 or none) into the register:
// on an ATOL register the first 28 names and passwords as captions
// (purposes 89.. and 6..), between switching to programming mode and back.
// An empty password, a register that cannot be connected: nothing.
void KKMUploadCasherList(TcsCash& Cash, const std::string& Password);

// Hands a bank-terminal receipt text to the print queue
// (PRINTCHECKBYDOCBANKTERM); a failure is shown. True when it was queued.
bool PrintBankTerminalTextByQueue(int IdMain, int KindCheck, const std::string& Text);

// The script function KKMUploadCasherList(Password) on the workstation's
// register.
void RegisterCasherUploadScriptFunction();

// Section 340: the reports window of the workstation's register with the
// user's rights.
void ShowCashControlForm();
