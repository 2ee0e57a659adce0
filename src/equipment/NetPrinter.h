#pragma once

// TfNetPrinter: a network receipt printer's connection check and a new IP
// address for it, through the receipt printer service window's driver.

#include "platform/ui/Form.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qx::devices {
class TqxCitizenPrinter;
}
namespace qx::ui {
class Button;
class Edit;
class GroupBox;
} // namespace qx::ui

// The address both fields start with.
inline constexpr const char* kNetPrinterDefaultAddress = "192.168.1.200";
// The vendor's access code of the printers' network service mode, the
// default of the setting СЕРВЕР_ПЕЧАТИ/NetServiceCode.
inline constexpr const char* kNetPrinterDefaultServiceCode = "p7Lq2Xv9Rt4Wm8Ns";

// The four bytes of a dotted IPv4 address; raises std::invalid_argument for
// anything else ("192.168.0", "1.2.3.256", letters).
std::array<uint8_t, 4> ParseNetPrinterAddress(std::string_view Text);
// The command that opens the network interface's service mode.
std::string NetPrinterServiceModeCommand(std::string_view ServiceCode);
// The command that sets the address (first octet first); without an address
// its seven leading bytes, which make the interface take the new one.
std::string NetPrinterSetAddressCommand(const std::array<uint8_t, 4>* Address);

class TfNetPrinter : public qx::ui::Form {
public:
    TfNetPrinter(qx::devices::TqxCitizenPrinter& Printer, std::string ServiceCode, qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfNetPrinter"; }

    qx::ui::Edit* textEthernetHost = nullptr;
    qx::ui::Button* cxButton1 = nullptr;
    qx::ui::GroupBox* gbNewAddress = nullptr;
    qx::ui::Edit* textNewIp = nullptr;
    qx::ui::Button* cxButton2 = nullptr;

    // Pauses between the commands (the window keeps processing its messages);
    // tests pass their own.
    std::function<void(int ms)> Pause;

    // "Проверка связи": true when the printer answers (the window then closes).
    bool cxButton1Click();
    // "Изменить": after a confirmation, the new address is sent to the
    // printer that the check connected, and checked there. True when the
    // printer answers at the new address.
    bool cxButton2Click();

private:
    bool checkAt(const std::string& address, bool quiet);

    qx::devices::TqxCitizenPrinter& printer_;
    std::string serviceCode_;
};
