/*
 * Gives the cashier windows for register and bank terminal reports, cash in and out, card refunds,
 * and setting a register's clock and cashier captions. A report click selects the device chosen in
 * the list, then goes to the receipt service if there is one, otherwise straight to the register.
 * The register's connection is state shared by these paths, so most steps open it just before use
 * and close it afterwards. Terminal text goes to the register in use or, without one, through a
 * database procedure into the print queue. The script procedure and the window's entry function at
 * the end lead into the same code.
 */
#include "equipment/FelixControl.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "core/data/ReadQuery.h"
#include "core/data/SettingSecret.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "equipment/PrintCheckQueue.h"
#include "equipment/ShopKKM.h"
#include "equipment/csCash.h"
#include "equipment/csPlatTerminal.h"
#include "equipment/csScaner.h"
#include "platform/db/Firebird.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/value/Keys.h"
#include "platform/ui/ListControls.h"
#include "platform/value/DateTime.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/WindowHelpers.h"
#include "users/User.h"

#include <stdexcept>

using namespace qx::ui;

namespace {

constexpr const char* kXReportPrinted = "X отчет напечатан";
constexpr const char* kNotConnectedReport = "ККМ не подключена. Печать отчета невозможна";
// How many cashiers an ATOL register keeps captions for.
constexpr int kAtolCashers = 28;

// Does nothing when no user is logged in, so the windows also work without a shop object. Table is
// a label for the log entry; callers pass names such as "FELIX" that need not be database tables.
void writeAction(int Code, const std::string& Table, const std::string& Text) {
    if (!MainShop || !MainShop->User) return;
    try {
        MainShop->User->WriteDocAction(0, 0, Code, Table, Text, 0);
    } catch (const std::exception& e) {
        // The log of user actions must not stop the cashier's work.
        WriteErrorLog(std::string("WriteDocAction: ") + e.what());
    }
}

// Connects a register that is used and not connected; whether it is
// connected now.
bool connectRegister(TcsCash& Cash) {
    // DeviceUse only guards the attempt to connect. A register that is already connected gives
    // true whatever the flag says, and the connection stays open for the caller to close.
    if (Cash.DeviceUse && !Cash.Connected()) Cash.SetConnected(true);
    return Cash.Connected();
}

// Measures time by the register's own clock object. The loop is needed because one wait may end
// early: each pass asks only for what is left, for example 400 ms after 600 of 1000 have gone. A
// zero or negative time returns at once.
void waitOn(TcsCash& Cash, int64_t Ms) {
    const int64_t until = Cash.Clock->nowMs() + Ms;
    while (Cash.Clock->nowMs() < until) Cash.Clock->waitReady(-1, 0, until - Cash.Clock->nowMs());
}

// Top is kept in unscaled units and scaled only when the button is placed, so rounding does not
// add up down the column. Each button is 28 high and moves Top by 32, leaving a gap of 4: the
// first at 4, the next at 36.
Button* addButton(Control* Parent, const char* Name, const char* Caption, int& Top) {
    auto* b = Parent->add<Button>(Name);
    b->setCaption(Caption);
    b->setBounds(ScaleToScreen(8), ScaleToScreen(Top), ScaleToScreen(330), ScaleToScreen(28));
    Top += 32;
    return b;
}

void showCodeError(int Code, const std::string& Failure) {
    ShowError("Ошибка: " + std::to_string(Code) + "\r\n" + Failure);
}

// A bank-terminal report (reconciliation or control tape): on the register
// when there is one, else through the print queue.
void terminalReport(TRegisterWindowDevices& D, bool Resume) {
    if (!D.Terminal) return;
    std::string receipt;
    // Any code but 0 means failure: the code is shown, and nothing is logged or printed.
    const int code = Resume ? D.Terminal->ResumeByDay(receipt) : D.Terminal->CurrentReport(receipt);
    if (code != 0) {
        showCodeError(code, Resume ? "Сверка итогов не прошла" : "Контрольная лента не распечатана");
        return;
    }
    // These numbers are also the right codes that ApplyRights checks for the two terminal buttons,
    // so the log and the rights must be changed together.
    const int action = Resume ? 371 : 370;
    const char* text = Resume ? "Сверка итогов" : "Формирование текущего отчета по всем типам карт";
    // A register in use that fails to connect ends with an error. The text does not fall back to
    // the queue, which serves only workstations without a register in use.
    if (D.Cash && D.Cash->DeviceUse) {
        if (!connectRegister(*D.Cash)) {
            ShowError(kNotConnectedReport);
            return;
        }
        writeAction(action, "PLATTERMINAL", text);
        D.Cash->PrintText(receipt);
        D.Cash->SetConnected(false);
        return;
    }
    PrintBankTerminalTextByQueue(-1, 0, receipt);
}

} // namespace

// A HasRight function supplied with the devices takes full precedence over the logged-in user.
// Without it the right is looked up in group 3, and with no shop or no user the answer is no.
bool TRegisterWindowDevices::Right(int Code) const {
    if (HasRight) return HasRight(Code);
    return MainShop && MainShop->User && MainShop->User->HasRight(3, Code);
}

// ------------------------------------------------------------------ prompts

TfrmCashSumm::TfrmCashSumm(Component* owner) : TFormKart(owner) {
    setName("frmCashSumm");
    setCaption("Введите сумму");
    setBorderStyle(BorderStyle::Dialog);
    setBounds(0, 0, ScaleToScreen(300), ScaleToScreen(120));
    lblSumm = add<Label>("lblSumm");
    lblSumm->setCaption("Сумма:");
    lblSumm->setBounds(ScaleToScreen(10), ScaleToScreen(16), ScaleToScreen(60), ScaleToScreen(20));
    edSumm = add<TEditNumber>("edSumm");
    edSumm->SetDecimalCount(2);
    // The direction of the money comes from the button pressed, never from a sign, so a minus
    // cannot be typed.
    edSumm->SetLetMinus(false);
    // Eleven characters hold eight digits, the separator and two decimals: 99999999.99.
    edSumm->SetMaxLength(11);
    edSumm->setBounds(ScaleToScreen(80), ScaleToScreen(12), ScaleToScreen(200), ScaleToScreen(24));
    btnOk = add<Button>("btnOk");
    btnOk->setCaption("Ok");
    btnOk->setModalResult(mr::Ok);
    btnOk->setDefault(true);
    btnOk->setBounds(ScaleToScreen(110), ScaleToScreen(70), ScaleToScreen(80), ScaleToScreen(28));
    btnCancel = add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setModalResult(mr::Cancel);
    btnCancel->setCancel(true);
    btnCancel->setBounds(ScaleToScreen(200), ScaleToScreen(70), ScaleToScreen(80), ScaleToScreen(28));
    OkButton = btnOk;
    setActiveControl(edSumm);
}

// Amount and Typed are written only after Ok and keep their old values on cancel. The amount is
// passed on in ten-thousandths without floating point, so 150.25 arrives as 1502500; Typed keeps
// the text as entered for the log.
bool AskCashSumm(Currency& Amount, std::string& Typed) {
    auto form = makeForm<TfrmCashSumm>(nullptr);
    if (form->showModal() != mr::Ok) return false;
    Amount = Currency::fromRaw(form->edSumm->valueScaled4());
    Typed = form->edSumm->text();
    return true;
}

// Cancel and an empty password both give an empty string, so callers take empty as "do nothing".
std::string AskKKMPassword() {
    auto form = makeForm<TfrmCashPass>(nullptr);
    if (form->showModal() != mr::Ok) return {};
    return form->edtPass->text();
}

// The list's visibility is more than looks: selectDevice reads it to learn whether there is a
// choice at all. The items stay in the order of DeviceSerials because the chosen position is
// handed to the register as the device index.
void FillRegisterDeviceList(TcsCash* Cash, Label* Caption, ComboBox* List) {
    const bool several = Cash && Cash->IsSeveralDevices && !Cash->DeviceSerials.empty();
    Caption->setVisible(several);
    List->setVisible(several);
    if (!several) return;
    List->setItems(Cash->DeviceSerials);
    List->setItemIndex(0);
}

// ------------------------------------------------------------ reports window

TfrmFelixControl::TfrmFelixControl(Component* owner, TRegisterWindowDevices D) : Form(owner), Devices(std::move(D)) {
    setName("frmFelixControl");
    setCaption("Вывод отчетов");
    setBorderStyle(BorderStyle::Dialog);
    // The form has to see keys before the focused button does, otherwise the X, Z and Esc
    // shortcuts would depend on the focus.
    setKeyPreview(true);
    lblCash = add<Label>("lblCash");
    lblCash->setCaption("Кассовый аппарат:");
    lblCash->setBounds(ScaleToScreen(8), ScaleToScreen(8), ScaleToScreen(120), ScaleToScreen(20));
    cmbDevices = add<ComboBox>("cmbDevices");
    cmbDevices->setStyle(ComboBox::Style::DropDownList);
    cmbDevices->setBounds(ScaleToScreen(130), ScaleToScreen(6), ScaleToScreen(208), ScaleToScreen(24));
    pnlButtons = add<Panel>("pnlButtons");
    int top = 4;
    btnXReport = addButton(pnlButtons, "btnXReport", "&X-Отчет", top);
    btnZReport = addButton(pnlButtons, "btnZReport", "&Z-Отчет", top);
    btnSectionReport = addButton(pnlButtons, "btnSectionReport", "Отчет по секциям", top);
    btnHourReport = addButton(pnlButtons, "btnHourReport", "Отчет почасовой", top);
    btnQuantityReport = addButton(pnlButtons, "btnQuantityReport", "Отчет количеств", top);
    btnCashIn = addButton(pnlButtons, "btnCashIn", "Внесение наличных в кассу", top);
    btnCashOut = addButton(pnlButtons, "btnCashOut", "Выдача  наличных из кассы", top);
    btnProperties = addButton(pnlButtons, "btnProperties", "Параметры устройства", top);
    btnProgramming = addButton(pnlButtons, "btnProgramming", "Программирование ККМ", top);
    btnTerminalTape = addButton(pnlButtons, "btnTerminalTape", "Платежный терминал. Контрольная лента", top);
    btnTerminalResume = addButton(pnlButtons, "btnTerminalResume", "Платежный терминал. Сверка итогов", top);
    btnTerminalRefund = addButton(pnlButtons, "btnTerminalRefund", "Платежный терминал возврат платежа", top);
    btnEklzTape = addButton(pnlButtons, "btnEklzTape", "Печать КЛ из ЭКЛЗ", top);
    btnExit = addButton(pnlButtons, "btnExit", "Выход", top);
    btnExit->setModalResult(mr::Cancel);
    btnExit->setCancel(true);
    // Must follow the last button, since Top now holds the height of the column: 14 buttons give 4
    // + 14 * 32 = 452, so the panel is 456 high and the form below it 550, before scaling.
    pnlButtons->setBounds(0, ScaleToScreen(36), ScaleToScreen(346), ScaleToScreen(top + 4));
    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    for (const char* text : {"X - X отчет", "Z - Z отчет", "Esc - Выход"}) StatusBar1->addPanel(text, ScaleToScreen(70));
    setBounds(0, 0, ScaleToScreen(354), ScaleToScreen(top + 36 + 8 + 24 + 30));
    FillRegisterDeviceList(Devices.Cash, lblCash, cmbDevices);

    btnXReport->OnClick = [this](Component*) { XReportClick(); };
    btnZReport->OnClick = [this](Component*) { ZReportClick(); };
    btnSectionReport->OnClick = [this](Component*) { SectionReportClick(); };
    btnHourReport->OnClick = [this](Component*) { HourReportClick(); };
    btnQuantityReport->OnClick = [this](Component*) { QuantityReportClick(); };
    btnCashIn->OnClick = [this](Component*) { CashInClick(); };
    btnCashOut->OnClick = [this](Component*) { CashOutClick(); };
    btnProperties->OnClick = [this](Component*) { PropertiesClick(); };
    btnProgramming->OnClick = [this](Component*) { ProgrammingClick(); };
    btnTerminalTape->OnClick = [this](Component*) { TerminalTapeClick(); };
    btnTerminalResume->OnClick = [this](Component*) { TerminalResumeClick(); };
    btnTerminalRefund->OnClick = [this](Component*) { TerminalRefundClick(); };
    btnEklzTape->OnClick = [this](Component*) { EklzTapeClick(); };
    // Rights or none, what the register or the terminal cannot do is off.
    OnShow = [this](Component*) { DisableByModel(); };
    // Setting Key to 0 keeps the focused control from handling the key again. The letters work
    // only while their button is enabled, so a report barred by rights cannot be started from the
    // keyboard either.
    OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Shift != shift::None) return;
        if (Key == vk::Escape) {
            Key = 0;
            setModalResult(mr::Cancel);
        } else if ((Key == 'X' || Key == 'x') && btnXReport->enabled()) {
            Key = 0;
            XReportClick();
        } else if ((Key == 'Z' || Key == 'z') && btnZReport->enabled()) {
            Key = 0;
            ZReportClick();
        }
    };
}

void TfrmFelixControl::ApplyRights() {
    // Some codes cover several buttons: 345 opens the device properties, programming and the card
    // refund, and 341 both the X report and the tape. Taking one away switches off the whole
    // group.
    const std::pair<Button*, int> byRight[] = {
        {btnXReport, 341},      {btnZReport, 342},     {btnSectionReport, 347},   {btnHourReport, 348},
        {btnQuantityReport, 349}, {btnCashIn, 344},    {btnCashOut, 343},         {btnProperties, 345},
        {btnProgramming, 345},  {btnTerminalTape, 370}, {btnTerminalResume, 371}, {btnTerminalRefund, 345},
        {btnEklzTape, 341}};
    for (auto [button, code] : byRight) button->setEnabled(Devices.Right(code));
    btnExit->setEnabled(true);
    // Has to come after the loop, because a granted right enables a button even if the device
    // cannot do the job.
    DisableByModel();
}

// Only switches buttons off. It can therefore run again when the window is shown without giving
// back anything ApplyRights has taken away.
void TfrmFelixControl::DisableByModel() {
    // The SP101-FRK prints none of these reports.
    if (Devices.Cash && Devices.Cash->Kind == 5)
        for (Button* b : {btnSectionReport, btnHourReport, btnQuantityReport}) b->setEnabled(false);
    // Also true when there is no terminal at all. The refund button is left as it was, since this
    // test concerns only the two terminal reports.
    if (!Devices.Terminal || Devices.Terminal->Model != 1)
        for (Button* b : {btnTerminalResume, btnTerminalTape}) b->setEnabled(false);
}

// A hidden list means there is nothing to choose, and the register keeps its current device.
// Callers do this before connecting, so that the connection goes to the chosen device.
void TfrmFelixControl::selectDevice() {
    if (Devices.Cash && cmbDevices->visible() && cmbDevices->itemIndex() >= 0)
        Devices.Cash->SetDeviceIndex(cmbDevices->itemIndex());
}

// Runs one report on the register directly and returns true only for code 0. The report function
// puts its error message into the string, and a failure with an empty message shows nothing here.
// The button stays off meanwhile, so a second click cannot start the same report.
bool TfrmFelixControl::runReport(const std::function<int(TcsCash&, std::string&)>& Report, Button* Sender) {
    if (!Devices.Cash) return false;
    TcsCash& cash = *Devices.Cash;
    const bool wasEnabled = Sender->enabled();
    Sender->setEnabled(false);
    selectDevice();
    // Remembered before connecting: only a connection opened here is closed here, and one that was
    // already open is left to whoever opened it.
    const bool own = !cash.Connected();
    bool printed = false;
    if (connectRegister(cash)) {
        std::string text;
        const int code = Report(cash, text);
        printed = code == 0;
        if (!printed && !text.empty()) ShowError(text);
        if (own) cash.SetConnected(false);
    } else {
        ShowError(kNotConnectedReport);
    }
    // Puts back the earlier state instead of plain true, so a button that was off does not come
    // on.
    Sender->setEnabled(wasEnabled);
    return printed;
}

// A service passed in with the devices wins over the shop's own. Null tells the report methods to
// talk to the register themselves.
TShop_KKM* TfrmFelixControl::kkm() const {
    if (Devices.Kkm) return Devices.Kkm;
    return MainShop ? MainShop->ShopKKM : nullptr;
}

// The reports go through the receipt service (it asks the password, logs
// and connects); a workstation without one asks the register itself.
void TfrmFelixControl::XReportClick() {
    // The empty password leaves the asking to the service.
    if (TShop_KKM* k = kkm()) {
        btnXReport->setEnabled(false);
        selectDevice();
        // A failure the register has already shown.
        if (k->PrintReportX("")) ShowInfo(kXReportPrinted);
        btnXReport->setEnabled(true);
        return;
    }
    // Without the service no password is asked: the register gets the empty string.
    if (runReport([](TcsCash& c, std::string& t) { return c.PrintReportX("", t); }, btnXReport))
        ShowInfo(kXReportPrinted);
}

void TfrmFelixControl::SectionReportClick() {
    // Done before the branch because both ways print on the register's current device. Unlike the
    // X report, success is not announced.
    selectDevice();
    if (TShop_KKM* k = kkm()) return k->PrintReportBySection("");
    runReport([](TcsCash& c, std::string& t) { return c.PrintReportBySection("", t); }, btnSectionReport);
}

void TfrmFelixControl::HourReportClick() {
    selectDevice();
    if (TShop_KKM* k = kkm()) return k->PrintReportByHour("");
    runReport([](TcsCash& c, std::string& t) { return c.PrintReportByHour("", t); }, btnHourReport);
}

void TfrmFelixControl::QuantityReportClick() {
    selectDevice();
    if (TShop_KKM* k = kkm()) return k->PrintReportByQuantity("");
    runReport([](TcsCash& c, std::string& t) { return c.PrintReportByQuantity("", t); }, btnQuantityReport);
}

// Closes the shift and then sets the register's clock. The password is asked here, not by the
// service, because both steps need it; an empty one stops before the register is touched. The
// clock step is reached only after a successful report.
void TfrmFelixControl::ZReportClick() {
    if (!Devices.Cash) return;
    const std::string password = AskKKMPassword();
    if (password.empty()) return;
    TcsCash& cash = *Devices.Cash;
    selectDevice();
    if (TShop_KKM* k = kkm()) {
        if (!k->PrintReportZ(password)) return;
    } else {
        // The direct way repeats the rule of runReport by hand, since the password has to reach
        // the report: close only what was opened here, and show the message if there is one.
        const bool own = !cash.Connected();
        if (!connectRegister(cash)) {
            ShowError(kNotConnectedReport);
            return;
        }
        std::string text;
        const int code = cash.PrintReportZ(password, text);
        if (own) cash.SetConnected(false);
        if (code != 0) {
            if (!text.empty()) ShowError(text);
            return;
        }
    }
    btnZReport->setEnabled(false);
    // The whole panel goes off because messages are processed during the wait, and a click could
    // otherwise start another operation on the busy register.
    pnlButtons->setEnabled(false);
    {
        // The register closes its shift for a while before it takes the
        // clock; the cashier sees why the window waits.
        auto info = makeForm<Form>(nullptr);
        info->setName("frmSetDateInfo");
        info->setCaption("Установка даты");
        info->setFormStyle(FormStyle::StayOnTop);
        auto* label = info->add<Label>("lblInfo");
        label->setCaption("Установка даты и времени в ККМ");
        label->setWordWrap(false);
        label->setBounds(ScaleToScreen(16), ScaleToScreen(16), ScaleToScreen(260), ScaleToScreen(20));
        info->setBounds(0, 0, ScaleToScreen(300), ScaleToScreen(60));
        info->show();
        // Lets the notice paint itself before the wait begins; without this it could stay blank.
        app().processMessages();
        waitOn(cash, ClockDelayMs);
        app().processMessages();
        // A clock that cannot be set is only reported. The shift is already closed by then, and
        // the notice and the buttons still have to be put back below.
        try {
            cash.SetDateTime(password);
        } catch (const std::exception& e) {
            ShowError(std::string("Ошибка при попытке установить время в ККМ") + "\r\n" + e.what());
        }
        info->close();
    }
    btnZReport->setEnabled(true);
    pnlButtons->setEnabled(true);
}

// Connects before asking, so the cashier does not type an amount for a register that is not there.
// Every path after a successful connection, cancel included, ends by disconnecting, even if the
// register was connected when the button was pressed.
void TfrmFelixControl::cashInOut(bool In) {
    if (!Devices.Cash) return;
    TcsCash& cash = *Devices.Cash;
    selectDevice();
    if (!connectRegister(cash)) return;
    Currency amount;
    std::string typed;
    if (AskCashSumm(amount, typed)) {
        // Written before the register acts, so the entry records the order given, not its result.
        writeAction(In ? 344 : 343, "FELIX", "Сумма: " + typed);
        if (In)
            cash.CashIn(amount);
        else
            cash.CashOut(amount);
    }
    cash.SetConnected(false);
}

void TfrmFelixControl::CashInClick() { cashInOut(true); }
void TfrmFelixControl::CashOutClick() { cashInOut(false); }

void TfrmFelixControl::PropertiesClick() {
    if (!Devices.Cash) return;
    selectDevice();
    if (!connectRegister(*Devices.Cash)) return;
    writeAction(345, "FELIX", "");
    Devices.Cash->ShowProperties();
    Devices.Cash->SetConnected(false);
}

void TfrmFelixControl::ProgrammingClick() {
    // The window gets its own copy of the device set, but the pointers in it lead to the same
    // register, so a device selected there stays selected here.
    auto form = makeForm<TfrmKKMProg>(this, Devices);
    form->showModal();
}

void TfrmFelixControl::TerminalTapeClick() { terminalReport(Devices, false); }
void TfrmFelixControl::TerminalResumeClick() { terminalReport(Devices, true); }

void TfrmFelixControl::TerminalRefundClick() {
    if (!Devices.Terminal) return;
    // Money leaves the shop: only the cash administrator gives it back, and
    // says so for the amount he typed.
    if (!Devices.Right(345)) {
        ShowError("Нет прав на возврат платежа через платежный терминал");
        return;
    }
    // The register is connected before any money moves: if the slip could not be printed, the
    // refund does not start.
    const bool onRegister = Devices.Cash && Devices.Cash->DeviceUse;
    if (onRegister && !connectRegister(*Devices.Cash)) {
        ShowError(kNotConnectedReport);
        return;
    }
    Currency amount;
    std::string typed;
    // The question appears only after Ok in the amount window and shows the amount as it will be
    // sent: 150.5 typed reads 150.50. Refusing either one ends without calling the terminal.
    if (!AskCashSumm(amount, typed) ||
        !AskQuestion("Возврат платежа", "Вернуть на карту покупателя " + amount.toFixed(2) + "?")) {
        if (onRegister) Devices.Cash->SetConnected(false);
        return;
    }
    std::string receipt;
    // Code 0 is the only success. The log entry and the slip come after it, so a refused refund
    // leaves neither.
    const int code = Devices.Terminal->Refund(0, receipt, 0, amount);
    if (code != 0) {
        showCodeError(code, "Возврат суммы не прошел");
        if (onRegister) Devices.Cash->SetConnected(false);
        return;
    }
    if (onRegister) {
        writeAction(370, "PLATTERMINAL", "Возврат денег. Сумма: " + typed);
        Devices.Cash->PrintText(receipt);
        Devices.Cash->SetConnected(false);
        return;
    }
    // Refund slips enter the queue with check kind 2, while the terminal's reports use 0.
    PrintBankTerminalTextByQueue(-1, 2, receipt);
    writeAction(370, "PLATTERMINAL", "Возврат денег. Сумма: " + typed);
}

// The tape is requested through the receipt service alone; there is no direct call to the register
// as for the other reports.
void TfrmFelixControl::EklzTapeClick() {
    if (!Devices.Cash) return;
    if (!Devices.Right(341)) return;
    btnEklzTape->setEnabled(false);
    selectDevice();
    if (TShop_KKM* k = kkm()) k->PrintEklzTape("");
    btnEklzTape->setEnabled(true);
}

// Opens the window for this register and returns when it is closed. The terminal comes from the
// owning equipment when there is one. The receipt service and the rights function are not set
// here, so the window takes them from the shop. With ApplyRights false only the limits of the
// device models apply.
void TcsCash::ShowReportsMenu(bool ApplyRights) {
    TRegisterWindowDevices d;
    d.Cash = this;
    if (Owner) d.Terminal = Owner->BankTerminal;
    auto form = makeForm<TfrmFelixControl>(nullptr, d);
    if (ApplyRights) form->ApplyRights();
    form->showModal();
}

// -------------------------------------------------------- programming window

TfrmKKMProg::TfrmKKMProg(Component* owner, TRegisterWindowDevices D) : Form(owner), Devices(std::move(D)) {
    setName("frmKKMProg");
    setCaption("Программирование параметров ККМ");
    setBorderStyle(BorderStyle::Dialog);
    lblCash = add<Label>("lblCash");
    lblCash->setCaption("Кассовый аппарат:");
    lblCash->setBounds(ScaleToScreen(8), ScaleToScreen(8), ScaleToScreen(120), ScaleToScreen(20));
    cmbDevices = add<ComboBox>("cmbDevices");
    cmbDevices->setStyle(ComboBox::Style::DropDownList);
    cmbDevices->setBounds(ScaleToScreen(130), ScaleToScreen(6), ScaleToScreen(208), ScaleToScreen(24));
    lblDateTime = add<Label>("lblDateTime");
    lblDateTime->setBounds(ScaleToScreen(8), ScaleToScreen(38), ScaleToScreen(330), ScaleToScreen(20));
    lblDateTime->setCaption(FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()));
    Timer1 = make<Timer>("Timer1");
    Timer1->setInterval(1000);
    // Shows the workstation's time, not the register's, refreshed once a second.
    Timer1->OnTimer = [this](Component*) { lblDateTime->setCaption(FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now())); };
    int top = 64;
    btnSetDateTime = addButton(this, "btnSetDateTime", "Установить дату и время ККМ", top);
    btnUploadCashers = addButton(this, "btnUploadCashers", "Выгрузить в ККМ справочник кассиров", top);
    btnExit = addButton(this, "btnExit", "Выход", top);
    btnExit->setModalResult(mr::Cancel);
    btnExit->setCancel(true);
    setBounds(0, 0, ScaleToScreen(354), ScaleToScreen(top + 40));
    FillRegisterDeviceList(Devices.Cash, lblCash, cmbDevices);
    // Kind 5 gets no cashier list. This is decided once, when the window is built.
    btnUploadCashers->setEnabled(!(Devices.Cash && Devices.Cash->Kind == 5));
    btnSetDateTime->OnClick = [this](Component*) { SetDateTimeClick(); };
    btnUploadCashers->OnClick = [this](Component*) { UploadCashersClick(); };
}

void TfrmKKMProg::selectDevice() {
    if (Devices.Cash && cmbDevices->visible() && cmbDevices->itemIndex() >= 0)
        Devices.Cash->SetDeviceIndex(cmbDevices->itemIndex());
}

void TfrmKKMProg::SetDateTimeClick() {
    if (!Devices.Cash) return;
    selectDevice();
    const std::string password = AskKKMPassword();
    if (!password.empty()) Devices.Cash->SetDateTime(password);
}

void TfrmKKMProg::UploadCashersClick() {
    if (!Devices.Cash) return;
    selectDevice();
    const std::string password = AskKKMPassword();
    // The upload makes its own connection and mode changes, so nothing is prepared here beyond the
    // device and the password.
    if (!password.empty()) KKMUploadCasherList(*Devices.Cash, password);
}

// ------------------------------------------------------------ cashier upload

void KKMUploadCasherList(TcsCash& Cash, const std::string& Password) {
    if (Password.empty()) return;
    if (!connectRegister(Cash)) return;
    writeAction(345, "ККМ", "Программирование ККМ (Справочник кассиров)");
    // Kinds 3 and 4 have to be switched to mode 4 for the upload and back to 0 afterwards; for
    // other kinds the mode is not touched.
    const bool modes = Cash.Kind == 3 || Cash.Kind == 4;
    if (modes) Cash.SetMode(4, Password);
    try {
        // A cashier with no status counts as active; only a negative status leaves one out.
        const TSelectedRows rows =
            SelectRows(Cash.DatabaseName, "Select Name, KKMPASS from KKM_Casher where Status >= 0 or Status is null");
        if (Cash.Kind == 3 && Cash.Driver) {
            // Cashiers past the 28th are left out, because their numbers would run beyond the
            // captions kept for names and passwords. With 30 rows, 28 are sent.
            const size_t count = std::min(rows.Rows.size(), static_cast<size_t>(kAtolCashers));
            for (size_t i = 0; i < count; ++i) {
                const auto& row = rows.Rows[i];
                // Row i fills two captions: the name at 89 + i and the password at 6 + i. The
                // first cashier takes 89 and 6, the last possible one (i = 27) 116 and 33, so the
                // ranges 6 to 33 and 89 to 116 never meet.
                const int purpose = static_cast<int>(i);
                Cash.Driver->set("Caption", Variant(Trim(row[0].isNull() ? std::string() : row[0].asString())));
                // Caption and CaptionPurpose are properties that SetCaption picks up, so both must
                // be set before each call; the result is checked before they are overwritten for
                // the password.
                Cash.Driver->set("CaptionPurpose", Variant(purpose + 89));
                std::vector<Variant> none;
                Cash.Driver->call("SetCaption", none);
                Cash.CheckResult(0);
                // The password is kept enciphered; it is opened only to be
                // handed to the register.
                const std::string stored = row[1].isNull() ? std::string() : row[1].asString();
                // A missing password, or one that cannot be deciphered, goes to the register as an
                // empty caption, and the upload carries on with the next cashier.
                Cash.Driver->set("Caption",
                                 Variant(RevealSettingSecret(stored, SecretFieldContext("KKMPASS")).value_or("")));
                Cash.Driver->set("CaptionPurpose", Variant(purpose + 6));
                Cash.Driver->call("SetCaption", none);
                Cash.CheckResult(0);
            }
        }
    } catch (...) {
        // The register must not be left in programming mode when a step fails. The error then
        // travels on to the caller.
        if (modes) Cash.SetMode(0, Password);
        throw;
    }
    if (modes) Cash.SetMode(0, Password);
}

// Queues the text for the receipt printer and returns whether that worked; an error is shown here,
// so callers need not report it. KindCheck is passed to the procedure unchanged.
bool PrintBankTerminalTextByQueue(int IdMain, int KindCheck, const std::string& Text) {
    const char* procedure = "PRINTCHECKBYDOCBANKTERM";
    try {
        TqxSqlConnection* conn = FindConnection(MainShop ? MainShop->DatabaseName() : MainConnectionName);
        if (!conn) throw std::runtime_error("Нет соединения с базой данных");
        qx::db::Attachment& att = conn->Attachment();
        // One transaction covers all the blocks. If the third of four fails, the commit is not
        // reached, so no half slip is committed to the queue.
        qx::db::Transaction tx(att);
        // The queue takes the terminal's text in blocks of lines.
        std::vector<std::string> lines;
        // Splitting at the line feed and dropping one trailing carriage return accepts both line
        // endings: "A\r\nB" and "A\nB" both give A and B. Blank lines between them are kept as
        // spacing on the slip.
        for (std::string& line : SplitText(Text, '\n')) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
        }
        for (const std::string& block : BankTerminalTextBlocks(lines)) {
            qx::db::Statement st(att, "execute procedure PRINTCHECKBYDOCBANKTERM(:IdMain, :IdUser, :ComputerName, "
                                      ":HeaderString, :KindCheck)");
            st.set("IdMain", qx::db::Value(IdMain));
            // With no user logged in the row carries user 0, and without a shop an empty computer
            // name, so printing does not depend on a login.
            st.set("IdUser", qx::db::Value(MainShop && MainShop->User ? MainShop->User->UserId : 0));
            st.set("ComputerName", qx::db::Value(MainShop ? MainShop->ComputerName : std::string()));
            st.set("HeaderString", qx::db::Value(block));
            st.set("KindCheck", qx::db::Value(KindCheck));
            st.execute(tx);
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при вызове процедуры  печати на чековом принтере ") + "\"" + procedure + "\"" +
                  "\r\n" + e.what());
        return false;
    }
}

// ---------------------------------------------------------------- section

namespace {

// The shop's devices come first and the program-wide set is the fallback. The result can be null,
// so callers check it.
TcsEquipment* workstationDevices() { return MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment; }

struct CasherUploadFunctions : qx::script::Module {
    explicit CasherUploadFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        u.addFunction(
            "procedure KKMUploadCasherList(Password: String)",
            [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                // Looked up at each call, not at registration, so the script works with the
                // devices in force at that moment. Failures are thrown to the script, where the
                // windows would show a message.
                TcsEquipment* devices = workstationDevices();
                if (!devices || !devices->Cash) throw std::runtime_error("ККМ не подключена");
                KKMUploadCasherList(*devices->Cash, a.at(0).toString());
                return Variant();
            },
            "KKM", "Загрузка в ККМ cсправояника кассиров");
    }
};

} // namespace

void RegisterCasherUploadScriptFunction() {
    // Registers a factory: a module object is built for each script unit the registry passes in.
    qx::script::registerModuleClass("TCasherUploadFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<CasherUploadFunctions>(u); });
}

void ShowCashControlForm() {
    TcsEquipment* devices = workstationDevices();
    // Also demands that the register is marked as in use, which the script procedure leaves to the
    // connection step. A workstation with only a bank terminal therefore does not get this window.
    if (!devices || !devices->Cash || !devices->Cash->DeviceUse) {
        ShowError("ККМ не подключена");
        return;
    }
    // Rights are always applied on this way in.
    devices->Cash->ShowReportsMenu(true);
}
