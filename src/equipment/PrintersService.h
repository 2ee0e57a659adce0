#pragma once

// TfrmPrintersService "Сервис чековых принтеров": finds on which serial port
// and at which speed an ESC/POS receipt printer answers, shows its status
// flags, loads logo pictures into it (TfqxCitizenPrinterLogoUpload) and
// gives a network printer a new address (TfNetPrinter). All through one
// driver the window holds. While the window is open this instance's print
// server is switched off, so that the two never share a port.

#include "platform/devices/SerialPort.h"
#include "platform/ui/Form.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::devices {
class TqxCitizenPrinter;
}
namespace qx::ui {
class Button;
class CheckBox;
class ComboBox;
class GroupBox;
class Label;
class ListBox;
} // namespace qx::ui

// The speeds offered, in this order.
const std::vector<std::string>& PrintersServiceBaudRates();

class TfrmPrintersService : public qx::ui::Form {
public:
    explicit TfrmPrintersService(qx::ui::Component* owner = nullptr);
    ~TfrmPrintersService() override;
    std::string className() const override { return "TfrmPrintersService"; }

    qx::ui::ListBox* lbCOMList = nullptr;
    qx::ui::ListBox* lbPrinterOK = nullptr;
    qx::ui::ListBox* lbCOMBaudRate = nullptr;
    qx::ui::Button* bTest = nullptr;
    qx::ui::ComboBox* cbBaudRate = nullptr;
    qx::ui::Button* btnUploadLogo = nullptr;
    qx::ui::Button* bNetPrinter = nullptr;
    qx::ui::Button* btnPrintQueue = nullptr;
    qx::ui::GroupBox* gbStatus = nullptr;
    std::array<qx::ui::CheckBox*, 12> StatusBoxes{};
    // Ticked ports and speeds are the selected lines.
    qx::ui::ListBox* clbCOMPorts = nullptr;
    qx::ui::ListBox* clbBaudRate = nullptr;
    qx::ui::Button* bSearch = nullptr;
    qx::ui::Button* bCancel = nullptr;
    qx::ui::Label* cxLabel1 = nullptr;

    qx::devices::TqxCitizenPrinter& Printer() { return *printer_; }
    // Lists these ports instead of the machine's (names as the driver opens them).
    void SetPorts(const std::vector<qx::devices::SerialPortInfo>& Ports);
    // Runs between two tries of the search so that "Прервать" can be pressed.
    std::function<void()> ProcessMessages;

    void lbCOMListClick();
    void bTestClick();
    void bSearchClick();
    void bCancelClick();
    void btnUploadLogoClick();
    void bNetPrinterClick();
    void ShowStatus();

protected:
    void doShow() override;
    void doClose(qx::ui::CloseAction& action) override;

private:
    std::unique_ptr<qx::devices::TqxCitizenPrinter> printer_;
    bool cancel_ = false;
    bool serverSwitchedOff_ = false;
};

// Section 355: the service window, shown modeless (an open one is freed first).
void ShowPrintersService();
