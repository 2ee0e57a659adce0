/*
 * Searches the selected ports and speeds for a label printer, checks a single pair and changes the
 * printer's own speed, in one modal window. The work goes through one driver borrowed from the
 * caller, so each step changes the port, speed and connection that the rest of the program sees.
 * btSearchClick fills found_ alongside the visible list, lbFoundClick copies a hit into the two
 * combo boxes, and openChosen applies those boxes to the driver.
 */
#include "equipment/CitizenCLP521ZSearch.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/csDevices.h"
#include "equipment/csScaner.h"
#include "equipment/qxCitizenCLP521Z.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"

using namespace qx::ui;

namespace {
const char* const kFoundHeading = "Найденные принтеры:";
}

const std::vector<std::string>& CLP521ZSearchBaudRates() {
    // The order matters: the constructor preselects the first three for the search and starts the
    // combo box on the first. Each text has to be a plain decimal number, because it goes through
    // std::stoi and is looked up by the result of std::to_string.
    static const std::vector<std::string> rates = {"9600", "115200", "19200", "110",   "300",   "600",   "1200", "2400",
                                                   "4800", "14400",  "38400", "56000", "57600", "128000", "256000"};
    return rates;
}

TfCitizenCLP521ZSearch::TfCitizenCLP521ZSearch(TqxCitizenCLP521Z& Printer, Component* owner)
    : Form(owner), printer_(Printer) {
    setName("fCitizenCLP521ZSearch");
    setCaption("Поиск принтера CItizen CLP521Z");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(560, 380);
    // Kept as a replaceable function; btSearchClick tests it before the call, so it may also be
    // empty.
    ProcessMessages = [] { app().processMessages(); };
    lStatus = add<Label>("lStatus");
    lStatus->setCaption("Статус:");
    lStatus->setBounds(8, 8, 544, 16);
    clbCOMPorts = add<ListBox>("clbCOMPorts");
    clbCOMPorts->setMultiSelect(true);
    clbCOMPorts->setBounds(8, 28, 150, 150);
    clbBauds = add<ListBox>("clbBauds");
    clbBauds->setMultiSelect(true);
    clbBauds->setBounds(164, 28, 100, 150);
    clbBauds->setItems(CLP521ZSearchBaudRates());
    for (int i = 0; i < 3; ++i) clbBauds->setSelected(i, true);
    btSearch = add<Button>("btSearch");
    btSearch->setCaption("Искать");
    btSearch->setBounds(8, 184, 100, 26);
    btSearch->OnClick = [this](Component*) { btSearchClick(); };
    lbFound = add<ListBox>("lbFound");
    lbFound->setBounds(272, 28, 280, 182);
    lbFound->setItems({kFoundHeading});
    lbFound->OnClick = [this](Component*) { lbFoundClick(); };
    cbCOMPorts = add<ComboBox>("cbCOMPorts");
    cbCOMPorts->setStyle(ComboBox::Style::DropDownList);
    cbCOMPorts->setBounds(8, 222, 150, 22);
    cbBauds = add<ComboBox>("cbBauds");
    cbBauds->setStyle(ComboBox::Style::DropDownList);
    cbBauds->setBounds(164, 222, 100, 22);
    cbBauds->setItems(CLP521ZSearchBaudRates());
    cbBauds->setItemIndex(0);
    bCheck = add<Button>("bCheck");
    bCheck->setCaption("Проверить");
    bCheck->setBounds(272, 220, 110, 26);
    bCheck->OnClick = [this](Component*) { bCheckClick(); };
    Button3 = add<Button>("Button3");
    Button3->setCaption("Выбрать");
    Button3->setBounds(388, 220, 110, 26);
    Button3->OnClick = [this](Component*) { Button3Click(); };
    auto* group = add<GroupBox>("gbProgram");
    group->setCaption("Программирование принтера (установка скорости обмена)");
    group->setBounds(8, 260, 544, 64);
    const struct {
        Button** button;
        const char* name;
        int rate;
        int left;
    } speeds[] = {{&Button33, "Button33", 9600, 8}, {&Button32, "Button32", 19200, 120}, {&Button34, "Button34", 115200, 232}};
    // The table ends with the constructor, so each handler takes its own copy of the rate, while
    // the created button is stored in the member through the pointer.
    for (const auto& s : speeds) {
        *s.button = group->add<Button>(s.name);
        (*s.button)->setCaption(std::to_string(s.rate));
        (*s.button)->setBounds(s.left, 24, 100, 26);
        (*s.button)->OnClick = [this, rate = s.rate](Component*) { ProgramSpeed(rate); };
    }
    std::vector<std::string> ports;
    try {
        ports = TqxCitizenCLP521Z::ListPorts();
    } catch (const std::exception&) {
        // A machine whose ports cannot be listed offers none.
        ports.clear();
    }
    SetPorts(ports);
}

// Selects all ports for the search. With an empty list the combo box gets index -1, which
// openChosen refuses.
void TfCitizenCLP521ZSearch::SetPorts(const std::vector<std::string>& Ports) {
    clbCOMPorts->setItems(Ports);
    for (int i = 0; i < int(Ports.size()); ++i) clbCOMPorts->setSelected(i, true);
    cbCOMPorts->setItems(Ports);
    cbCOMPorts->setItemIndex(Ports.empty() ? -1 : 0);
}

bool TfCitizenCLP521ZSearch::openChosen() {
    const int port = cbCOMPorts->itemIndex(), speed = cbBauds->itemIndex();
    if (port < 0 || speed < 0) return false;
    // The old connection is closed before port and speed change, so that SetConnected(true) opens
    // with the new pair.
    printer_.SetConnected(false);
    printer_.SetPort(cbCOMPorts->items()[size_t(port)]);
    printer_.SetBaudRate(std::stoi(cbBauds->items()[size_t(speed)]));
    try {
        printer_.SetConnected(true);
    } catch (const qx::devices::DeviceError&) {
        lStatus->setCaption("Ошибка COM-порта");
        return false;
    }
    return true;
}

bool TfCitizenCLP521ZSearch::bCheckClick() {
    // The order of the condition matters: the printer is asked for its model only over a port that
    // has opened. A missing choice, a port that fails to open and a device of another kind end in
    // the same message.
    if (openChosen() && printer_.IsCLP521Z()) {
        ShowMessageCaption("Найдён принтер Citizen CLP-521Z", "Поиск принтера", 0);
        return true;
    }
    ShowMessageCaption("Принтер не найден", "Поиск принтера", 1);
    return false;
}

void TfCitizenCLP521ZSearch::btSearchClick() {
    // The window stays disabled during the search, because ProcessMessages handles input between
    // attempts and a second search or a check would change the same driver midway.
    setEnabled(false);
    lbFound->setItems({kFoundHeading});
    found_.clear();
    const auto& ports = clbCOMPorts->items();
    const auto& rates = clbBauds->items();
    for (size_t p = 0; p < ports.size(); ++p) {
        if (!clbCOMPorts->selected(int(p))) continue;
        for (size_t r = 0; r < rates.size(); ++r) {
            if (!clbBauds->selected(int(r))) continue;
            lStatus->setCaption(ports[p] + "  :  " + rates[r]);
            if (ProcessMessages) ProcessMessages();
            printer_.SetConnected(false);
            printer_.SetBaudRate(std::stoi(rates[r]));
            printer_.SetPort(ports[p]);
            try {
                // A port that does not open costs this pair alone; the loop goes on with the next
                // speed.
                printer_.SetConnected(true);
            } catch (const qx::devices::DeviceError&) {
                lStatus->setCaption("Ошибка COM-порта");
                continue;
            }
            if (!printer_.IsCLP521Z()) continue;
            const std::string info = Trim(printer_.GetHostInfo());
            lbFound->addItem(ports[p] + " : " + rates[r] + "   \n\r" + info);
            // Has to stay in step with the line just added: the first hit is row 1 of lbFound and
            // found_[0]. The numbers are places in the search lists, not in the combo boxes.
            found_.emplace_back(int(p), int(r));
        }
    }
    // The driver is left closed and at the last pair tried, which need not be a hit. Choosing a
    // hit and checking it sets the driver again.
    printer_.SetConnected(false);
    lStatus->setCaption("поиск завершен");
    setEnabled(true);
}

void TfCitizenCLP521ZSearch::lbFoundClick() {
    const int i = lbFound->itemIndex();
    // Row 0 is the heading and row i belongs to found_[i - 1], so with two hits rows 1 and 2 are
    // accepted. A list without a selection is refused by the same test.
    if (i < 1 || i > int(found_.size())) return;
    const auto [port, rate] = found_[size_t(i - 1)];
    cbCOMPorts->setItemIndex(cbCOMPorts->indexOf(clbCOMPorts->items()[size_t(port)]));
    cbBauds->setItemIndex(cbBauds->indexOf(clbBauds->items()[size_t(rate)]));
    ShowMessageCaption(lbFound->items()[size_t(i)], "Найденный принтер", 0);
}

void TfCitizenCLP521ZSearch::Button3Click() {
    // Called for its effect on the driver, which takes the chosen pair; its result does not keep
    // the window open.
    bCheckClick();
    close();
}

bool TfCitizenCLP521ZSearch::ProgramSpeed(int Rate) {
    const std::string speed = std::to_string(Rate);
    if (ShowQuest("Установить принтеру скорость обмена " + speed + "?") != 1) return false;
    try {
        // Works on the driver as it was last set. The combo boxes are not read here, so a pair
        // picked there has to go through bCheckClick first.
        if (!printer_.ProgramBaudRate(Rate, true)) return false;
    } catch (const qx::devices::DeviceError& e) {
        ShowError(e.what());
        return false;
    }
    // The box follows the programmed speed before the printer is asked, so it shows the new one
    // even when no answer comes.
    cbBauds->setItemIndex(cbBauds->indexOf(speed));
    const bool answers = printer_.IsCLP521Z();
    if (answers) ShowInfo("Принтер отвечает на скорости " + speed);
    else ShowError("Принтер не отвечает на скорости " + speed);
    return answers;
}

void ShowCitizenCLP521ZSearch(TcsEquipment& Equipment) {
    TcsLabelPrinter& device = *Equipment.LabelPrinter;
    // The form keeps a reference to the driver, so the driver has to exist before the form is
    // made. Equipment must have a LabelPrinter.
    if (!device.Printer) device.SetPresent(true);
    auto f = makeForm<TfCitizenCLP521ZSearch>(*device.Printer);
    f->showModal();
}
