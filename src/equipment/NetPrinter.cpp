#include "equipment/NetPrinter.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/devices/qxCitizenPrinter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"

#include <charconv>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace qx::ui;

std::array<uint8_t, 4> ParseNetPrinterAddress(std::string_view Text) {
    std::array<uint8_t, 4> out{};
    std::string_view rest = Text;
    for (size_t i = 0; i < 4; ++i) {
        const size_t dot = rest.find('.');
        if ((i < 3) != (dot != std::string_view::npos))
            throw std::invalid_argument("Неверный IP адрес: " + std::string(Text));
        const std::string_view part = rest.substr(0, dot);
        int value = -1;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || part.size() > 3 || ec != std::errc() || end != part.data() + part.size() || value < 0 ||
            value > 255)
            throw std::invalid_argument("Неверный IP адрес: " + std::string(Text));
        out[i] = static_cast<uint8_t>(value);
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    return out;
}

std::string NetPrinterServiceModeCommand(std::string_view ServiceCode) {
    return std::string("\x1f\x1b\x1f\x03\x04\x05\x06\x10", 8) + std::string(ServiceCode);
}

std::string NetPrinterSetAddressCommand(const std::array<uint8_t, 4>* Address) {
    std::string cmd("\x1f\x1b\x1f\x91\x00\x49\x50", 7);
    if (Address)
        for (uint8_t b : *Address) cmd += static_cast<char>(b);
    return cmd;
}

TfNetPrinter::TfNetPrinter(qx::devices::TqxCitizenPrinter& Printer, std::string ServiceCode, Component* owner)
    : Form(owner), printer_(Printer), serviceCode_(std::move(ServiceCode)) {
    setName("fNetPrinter");
    setCaption("Сетевой принтер");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(360, 150);
    auto* hostLabel = add<Label>("lbHost");
    hostLabel->setCaption("IP адрес");
    hostLabel->setBounds(8, 12, 80, 16);
    textEthernetHost = add<Edit>("textEthernetHost");
    textEthernetHost->setBounds(92, 8, 130, 22);
    textEthernetHost->setText(kNetPrinterDefaultAddress);
    cxButton1 = add<Button>("cxButton1");
    cxButton1->setCaption("Проверка связи");
    cxButton1->setBounds(230, 6, 122, 26);
    cxButton1->OnClick = [this](Component*) { cxButton1Click(); };
    gbNewAddress = add<GroupBox>("gbNewAddress");
    gbNewAddress->setCaption("Изменить сетевой адрес");
    gbNewAddress->setBounds(8, 44, 344, 96);
    auto* newLabel = gbNewAddress->add<Label>("lbNewIp");
    newLabel->setCaption("Новый адрес");
    newLabel->setBounds(8, 28, 80, 16);
    textNewIp = gbNewAddress->add<Edit>("textNewIp");
    textNewIp->setBounds(92, 24, 130, 22);
    textNewIp->setText(kNetPrinterDefaultAddress);
    cxButton2 = gbNewAddress->add<Button>("cxButton2");
    cxButton2->setCaption("Изменить");
    cxButton2->setBounds(230, 22, 100, 26);
    cxButton2->OnClick = [this](Component*) { cxButton2Click(); };
    Pause = [](int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            app().processMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
}

bool TfNetPrinter::checkAt(const std::string& address, bool quiet) {
    try {
        printer_.ConnectNet(address);
    } catch (const qx::devices::DeviceError&) {
        if (quiet) return false;
        throw;  // the program's error handler shows why
    }
    return printer_.CheckConnection();
}

bool TfNetPrinter::cxButton1Click() {
    const std::string host = Trim(textEthernetHost->text());
    if (checkAt(host, false)) {
        ShowInfo("Соединение установлено");
        close();
        return true;
    }
    ShowInfo("Нет связи");
    return false;
}

bool TfNetPrinter::cxButton2Click() {
    const std::string newText = Trim(textNewIp->text());
    const std::array<uint8_t, 4> address = ParseNetPrinterAddress(newText);
    std::string newAddress;
    for (size_t i = 0; i < 4; ++i) newAddress += (i ? "." : "") + std::to_string(address[i]);
    // The commands go to the printer the check reached (the driver keeps
    // it connected also after this window has closed).
    const std::string current = printer_.IsNetwork ? printer_.Host() : std::string();
    if (current.empty() || !printer_.IsConnected()) {
        ShowError("Сначала проверьте связь с принтером по его нынешнему адресу");
        return false;
    }
    if (ShowQuest("Сменить сетевой адрес принтера " + current + " на " + newAddress + "?") != 1) return false;
    printer_.Write(NetPrinterServiceModeCommand(serviceCode_));
    Pause(100);
    printer_.Write(NetPrinterSetAddressCommand(&address));
    Pause(1000);
    printer_.Write(NetPrinterSetAddressCommand(nullptr));
    printer_.Disconnect();
    const bool answers = checkAt(newAddress, true);
    if (answers) {
        textEthernetHost->setText(newAddress);
        ShowInfo("Принтер отвечает по адресу " + newAddress);
    } else {
        ShowInfo("Принтер не отвечает по адресу " + newAddress);
    }
    return answers;
}
