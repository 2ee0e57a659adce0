/*
 * Builds and drives a modeless window that looks for a receipt printer on the serial ports, shows
 * its status flags and opens the logo and network printer tools. The constructor lays out the
 * controls and fills the port lists through SetPorts; the buttons then work on one printer driver,
 * whose status event ShowStatus copies into the check boxes. Showing the window switches the print
 * server off, and closing or destroying it switches the server on again, with serverSwitchedOff_
 * keeping the two calls paired. The search is a plain loop on the window's own thread, so it pumps
 * messages between tries to let bCancelClick set cancel_.
 */
#include "equipment/PrintersService.h"

#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "equipment/CitizenPrinterLogoUpload.h"
#include "equipment/NetPrinter.h"
#include "equipment/PrintServerSwitch.h"
#include "platform/devices/qxCitizenPrinter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "ui/base/WindowHelpers.h"

using namespace qx::ui;
using qx::devices::TqxCitizenPrinter;

// The list is built once, on the first call, so the returned reference stays valid. clbBaudRate
// and cbBaudRate are filled from it, which makes a line's index there the same as the index here.
// The entries must stay plain numbers, because the handlers turn them into speeds with std::stoi.
const std::vector<std::string>& PrintersServiceBaudRates() {
    static const std::vector<std::string> rates = {"110",   "300",   "600",   "1200",   "2400",
                                                   "4800",  "9600",  "14400", "19200",  "38400",
                                                   "56000", "57600", "115200", "128000", "256000"};
    return rates;
}

namespace {

// The position is the meaning: ShowStatus copies the driver's Flags[i] into the box that got
// caption i, so the order must follow the driver's flags. Entries 8 and 9, like 10 and 11, are
// pairs with one caption.
const char* const kPrinterStatusCaptions[12] = {
    "Датчик открытия денежного ящика не найден",
    "Нет связи",
    "Открыта крышка",
    "Подача бумаги",
    "Механический сбой",
    "Ошибка резака",
    "Неустранимая ошибка",
    "Автоустранимая ошибка",
    "Мало бумаги",
    "Мало бумаги",
    "Нет бумаги",
    "Нет бумаги",
};

// std::stoi throws on text that does not start with a number, so callers pass only lines of the
// speed lists.
int printersServiceSpeed(const std::string& text) { return std::stoi(text); }

} // namespace

TfrmPrintersService::TfrmPrintersService(Component* owner)
    : Form(owner), printer_(std::make_unique<TqxCitizenPrinter>()) {
    setName("frmPrintersService");
    setCaption("Сервис чековых принтеров");
    setBorderStyle(BorderStyle::Single);
    setBorderIcons(border_icon::SystemMenu);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(720, 470);
    // ShowStatus writes into StatusBoxes, which are filled further down. The driver must therefore
    // not be opened or queried before the constructor is through.
    printer_->OnStatus = [this](TqxCitizenPrinter&) { ShowStatus(); };
    // A replaceable hook: bSearchClick calls it before each try and skips it when it is empty, but
    // then "Прервать" cannot be handled during the search.
    ProcessMessages = [] { app().processMessages(); };

    auto* gbTest = add<GroupBox>("gbTest");
    gbTest->setCaption("Проверка связи");
    gbTest->setBounds(8, 8, 704, 250);
    lbCOMList = gbTest->add<ListBox>("lbCOMList");
    lbCOMList->setBounds(8, 20, 140, 160);
    lbCOMList->OnClick = [this](Component*) { lbCOMListClick(); };
    // This list and lbCOMBaudRate are result columns beside lbCOMList: line p of each belongs to
    // port p, so the three must keep the same row count and order during a search.
    lbPrinterOK = gbTest->add<ListBox>("lbPrinterOK");
    lbPrinterOK->setBounds(150, 20, 40, 160);
    lbPrinterOK->setTabStop(false);
    lbCOMBaudRate = gbTest->add<ListBox>("lbCOMBaudRate");
    lbCOMBaudRate->setBounds(192, 20, 70, 160);
    lbCOMBaudRate->setTabStop(false);
    auto* speedLabel = gbTest->add<Label>("lbSpeed");
    speedLabel->setCaption("Скорость");
    speedLabel->setBounds(8, 190, 70, 16);
    cbBaudRate = gbTest->add<ComboBox>("cbBaudRate");
    cbBaudRate->setStyle(ComboBox::Style::DropDownList);
    cbBaudRate->setBounds(80, 186, 90, 22);
    cbBaudRate->setItems(PrintersServiceBaudRates());
    cbBaudRate->setItemIndex(cbBaudRate->indexOf("19200"));
    bTest = gbTest->add<Button>("bTest");
    bTest->setCaption("Проверка связи");
    bTest->setBounds(176, 184, 130, 26);
    bTest->OnClick = [this](Component*) { bTestClick(); };
    btnUploadLogo = gbTest->add<Button>("btnUploadLogo");
    btnUploadLogo->setCaption("Загрузить логотип");
    btnUploadLogo->setBounds(8, 216, 150, 26);
    btnUploadLogo->OnClick = [this](Component*) { btnUploadLogoClick(); };
    bNetPrinter = gbTest->add<Button>("bNetPrinter");
    bNetPrinter->setCaption("Сетевой принтер (Ethernet)");
    bNetPrinter->setBounds(162, 216, 190, 26);
    bNetPrinter->OnClick = [this](Component*) { bNetPrinterClick(); };
    btnPrintQueue = gbTest->add<Button>("btnPrintQueue");
    btnPrintQueue->setCaption("Очередь печати");
    btnPrintQueue->setBounds(356, 216, 130, 26);
    btnPrintQueue->OnClick = [](Component*) {
        if (!ShowPrintQueueWindow()) ShowInfo("Очередь печати на этом рабочем месте не запущена");
    };

    gbStatus = gbTest->add<GroupBox>("gbStatus");
    gbStatus->setCaption("Состояние принтера");
    gbStatus->setBounds(312, 14, 384, 196);
    // Counts only the visible boxes, so a hidden one leaves no gap. Box 10 follows the hidden box
    // 9 and takes row 9, at top 18 + 9 * 17 = 171. Hidden boxes are still created, because
    // ShowStatus writes to all twelve.
    int row = 0;
    for (size_t i = 0; i < StatusBoxes.size(); ++i) {
        CheckBox* box = gbStatus->add<CheckBox>("cbStatus" + std::to_string(i + 1));
        box->setCaption(kPrinterStatusCaptions[i]);
        box->setReadOnly(true);
        box->setTabStop(false);
        // The second sensors tell nothing the first do not.
        const bool shown = i != 9 && i != 11;
        box->setVisible(shown);
        box->setBounds(8, 18 + row * 17, 368, 17);
        if (shown) ++row;
        StatusBoxes[i] = box;
    }

    auto* gbSearch = add<GroupBox>("gbSearch");
    gbSearch->setCaption("Поиск принтера");
    gbSearch->setBounds(8, 264, 704, 198);
    clbCOMPorts = gbSearch->add<ListBox>("clbCOMPorts");
    clbCOMPorts->setMultiSelect(true);
    clbCOMPorts->setBounds(8, 20, 160, 140);
    clbBaudRate = gbSearch->add<ListBox>("clbBaudRate");
    clbBaudRate->setMultiSelect(true);
    clbBaudRate->setBounds(176, 20, 120, 140);
    clbBaudRate->setItems(PrintersServiceBaudRates());
    // Ticks the usual speeds beforehand; 110, 300, 600, 128000 and 256000 stay unticked. Each text
    // must occur in PrintersServiceBaudRates, otherwise std::find gives the end and the index lies
    // one past the last line.
    for (const char* rate : {"1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"}) {
        const auto& rates = PrintersServiceBaudRates();
        clbBaudRate->setSelected(int(std::find(rates.begin(), rates.end(), rate) - rates.begin()), true);
    }
    bSearch = gbSearch->add<Button>("bSearch");
    bSearch->setCaption("Искать");
    bSearch->setBounds(304, 20, 100, 26);
    bSearch->OnClick = [this](Component*) { bSearchClick(); };
    bCancel = gbSearch->add<Button>("bCancel");
    bCancel->setCaption("Прервать");
    bCancel->setBounds(304, 52, 100, 26);
    bCancel->OnClick = [this](Component*) { bCancelClick(); };
    cxLabel1 = gbSearch->add<Label>("cxLabel1");
    cxLabel1->setCaption("Статус");
    cxLabel1->setBounds(8, 168, 680, 18);

    std::vector<qx::devices::SerialPortInfo> ports;
    try {
        ports = qx::devices::ListSerialPorts();
    } catch (const std::exception&) {
        // A machine whose ports cannot be listed offers none; the network
        // printer tools still work.
        ports.clear();
    }
    // Comes last because SetPorts fills lists and switches a button that must exist by then.
    SetPorts(ports);
}

// After a normal close the flag is already false, so the server is not switched on a second time.
TfrmPrintersService::~TfrmPrintersService() {
    // The server comes back also when the window goes without closing.
    if (serverSwitchedOff_) SetPrintServerDisabled(false);
}

// Both port lists get the same names in the same order, so an index found by the search in
// clbCOMPorts also fits lbCOMList. All ports start ticked, and the old results are dropped because
// their rows belonged to the former list.
void TfrmPrintersService::SetPorts(const std::vector<qx::devices::SerialPortInfo>& Ports) {
    std::vector<std::string> names;
    for (const auto& p : Ports) names.push_back(p.name);
    lbCOMList->setItems(names);
    clbCOMPorts->setItems(names);
    for (int i = 0; i < int(names.size()); ++i) clbCOMPorts->setSelected(i, true);
    lbPrinterOK->setItems({});
    lbCOMBaudRate->setItems({});
    lbCOMListClick();
}

void TfrmPrintersService::doShow() {
    Form::doShow();
    // The flag keeps a repeated show from switching the server off again without a close in
    // between.
    if (!serverSwitchedOff_) {
        SetPrintServerDisabled(true);
        serverSwitchedOff_ = true;
    }
    bTest->setEnabled(lbCOMList->itemIndex() >= 0);
    bCancel->setEnabled(false);
    btnUploadLogo->setEnabled(true);
}

// The window frees itself on closing, as ShowPrintersService keeps no pointer to it. The flag is
// cleared before the server is switched on, so the destructor that follows finds nothing left to
// do.
void TfrmPrintersService::doClose(CloseAction& action) {
    Form::doClose(action);
    action = CloseAction::Free;
    if (serverSwitchedOff_) {
        serverSwitchedOff_ = false;
        SetPrintServerDisabled(false);
    }
}

void TfrmPrintersService::lbCOMListClick() { bTest->setEnabled(lbCOMList->itemIndex() >= 0); }

void TfrmPrintersService::ShowStatus() {
    // The driver's Flags must have at least as many entries as StatusBoxes, which is twelve.
    for (size_t i = 0; i < StatusBoxes.size(); ++i) StatusBoxes[i]->setChecked(printer_->Flags[i]);
}

void TfrmPrintersService::bTestClick() {
    const int port = lbCOMList->itemIndex();
    if (port < 0) return;
    printer_->BaudRate = printersServiceSpeed(cbBaudRate->items()[size_t(std::max(cbBaudRate->itemIndex(), 0))]);
    printer_->OpenComPort(lbCOMList->items()[size_t(port)]);
    if (printer_->CheckConnection()) {
        btnUploadLogo->setEnabled(true);
    } else {
        // A printer that did not answer gets no logo; the button comes back with the next
        // successful test or the next show.
        btnUploadLogo->setEnabled(false);
        ShowMessageCaption("Принтер не найден", "ошибка", 1);
    }
}

// Tries every ticked port at every ticked speed and does not stop at the first answer. A port that
// answers at 9600 and again at 19200 ends up with 19200 in its row, and the last port that
// answered stays selected in lbCOMList.
void TfrmPrintersService::bSearchClick() {
    // Without this reset a search cancelled earlier would make the new one end at once.
    cancel_ = false;
    bCancel->setEnabled(true);
    printer_->BaudRate = 19200;
    const auto& ports = clbCOMPorts->items();
    const auto& rates = clbBaudRate->items();
    // One empty line per port, ticked or not, so that the result can later be written at index p.
    lbPrinterOK->setItems(std::vector<std::string>(ports.size()));
    lbCOMBaudRate->setItems(std::vector<std::string>(ports.size()));
    for (size_t p = 0; p < ports.size() && !cancel_; ++p) {
        if (!clbCOMPorts->selected(int(p))) continue;
        for (size_t r = 0; r < rates.size(); ++r) {
            if (!clbBaudRate->selected(int(r))) continue;
            cxLabel1->setCaption(ports[p] + "  :  " + rates[r]);
            if (ProcessMessages) ProcessMessages();
            // The press can only arrive while messages are pumped, so the flag is tested right
            // after. This break leaves the speeds; the condition of the outer loop then ends the
            // ports.
            if (cancel_) break;
            printer_->BaudRate = printersServiceSpeed(rates[r]);
            try {
                printer_->OpenComPort(ports[p]);
            } catch (const qx::devices::DeviceError&) {
                cxLabel1->setCaption("Ошибка COM-порта");
                // A port that fails to open at one speed is still tried at the remaining ones.
                continue;
            }
            if (printer_->CheckConnection()) {
                auto ok = lbPrinterOK->items();
                ok[p] = "OK";
                lbPrinterOK->setItems(ok);
                auto found = lbCOMBaudRate->items();
                found[p] = rates[r];
                lbCOMBaudRate->setItems(found);
                lbCOMList->setItemIndex(int(p));
            }
        }
    }
    // The port stays free for the print server and other programs.
    printer_->CloseComPort();
    cxLabel1->setCaption(cancel_ ? "Отменено" : "Готово");
    bCancel->setEnabled(false);
}

// Only raises the flag. A try already running is finished first, and bSearchClick stops at its
// next check.
void TfrmPrintersService::bCancelClick() {
    cancel_ = true;
    bCancel->setEnabled(false);
}

void TfrmPrintersService::btnUploadLogoClick() {
    // The dialog works on this window's driver by reference. It is modal, so it ends before the
    // window that owns the driver.
    auto f = makeForm<TfqxCitizenPrinterLogoUpload>(*printer_);
    f->showModal();
}

void TfrmPrintersService::bNetPrinterClick() {
    // The default code stays in force when there is no shop or it has no common settings.
    std::string code = kNetPrinterDefaultServiceCode;
    if (MainShop && MainShop->csCommonSetting)
        MainShop->csCommonSetting->ReadPassword("СЕРВЕР_ПЕЧАТИ", "NetServiceCode", code, kNetPrinterDefaultServiceCode,
                                                "Код сервисного режима сетевых принтеров чеков");
    auto f = makeForm<TfNetPrinter>(*printer_, code);
    f->showModal();
}

void ShowPrintersService() {
    // The name must match the one given by setName in the constructor, or an open window would not
    // be found and a second one would appear.
    if (Form* old = FindVisibleForm("frmPrintersService")) old->free();
    auto* f = app().createForm<TfrmPrintersService>();
    f->show();
}
