#pragma once

// TcsDisplay: the customer display of the workstation, two lines of 20
// characters facing the buyer, over one of its drivers:
// - models 0, 2 and 3: a serial display, fed byte strings (a line's prefix,
//   the text in code page 866 and a carriage return) on its own port or on
//   the first scanner's;
// - models 1 and 5: the ATOL display driver ("AddIn.Line45", TLineX);
// - model 4: the Posiflex PD-2600 (TPosiflex_PD2600), its command bytes
//   written to the USB-serial device that the display's port names.
// The display never stops a sale: an output error says so once and switches
// the display off until the settings are read again.
//
//   display.Model = 0;
//   display.Params.Port = "COM2";
//   display.SetPresent(true);
//   display.ShowLine("Сумма", 1);   // connects on first use

#include "equipment/csComDevice.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/devices/CustomerDisplay.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qx::devices {
class SerialPort;
}
class TcsScaner;
struct TCashDeskSettings;

// A failure the ATOL display driver reported: "<code>: <description>".
class EDisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ATOL display driver: every call reads the driver's result after it
// and a negative one raises EDisplayError.
class TLineX {
public:
    void SetDriver(std::unique_ptr<qx::devices::AutomationDriver> Driver);
    qx::devices::AutomationDriver* Driver() const { return driver_.get(); }
    void SetDeviceEnabled(bool Value);
    void ClearText();
    void CreateWindow(int Row, int Column, int Width, int Height, int VirtualWidth, int VirtualHeight);
    void DisplayTextAt(int Row, int Column, int Attribute, const std::string& Text);
    bool ServerLoaded();
    int ResultCode();
    std::string ResultDescription();

private:
    void check();
    std::unique_ptr<qx::devices::AutomationDriver> driver_;
};

// The Posiflex PD-2600: its commands as bytes on the USB-serial device
// given as DriverPath ("/dev/ttyUSB0"). Every sender is true when the bytes
// were written.
class TPosiflex_PD2600 {
public:
    ~TPosiflex_PD2600();
    std::string DriverPath;
    bool Active() const { return line_ != nullptr; }
    // Opens the device (a path that names none says so in a box and leaves
    // the component inactive; a device that cannot be opened raises) or
    // closes it.
    void SetActive(bool Value);
    void SetDriverPath(const std::string& Path) { DriverPath = Path; }
    bool WriteBytes(std::string_view S);
    bool Reset() { return WriteBytes("\x1b\x40"); }
    bool SelectCodeTable(unsigned char N) { return WriteBytes(std::string("\x1b\x74") + static_cast<char>(N)); }
    bool SelectCharset(unsigned char N) { return WriteBytes(std::string("\x1b\x52") + static_cast<char>(N)); }
    bool SelectCyrillic();
    bool LineFeed() { return WriteBytes("\x0a"); }
    bool CarriageReturn() { return WriteBytes("\x0d"); }
    bool CursorUp() { return WriteBytes("\x1f\x0a"); }

private:
    std::shared_ptr<qx::devices::SerialPort> line_;
};

class TcsDisplay : public TcsComDevice {
public:
    TcsDisplay() = default;
    // A display whose lines go to a driver of the program's own (the
    // simulator of a workstation without one).
    explicit TcsDisplay(std::shared_ptr<qx::devices::CustomerDisplay> Driver) : injected_(std::move(Driver)) {}
    ~TcsDisplay() override;
    TcsDisplay(const TcsDisplay&) = delete;
    TcsDisplay& operator=(const TcsDisplay&) = delete;

    // EQUIPMENT.IdDisplayModel (below 0 taken as 0).
    int Model = 0;
    // From the equipment settings: the byte strings that set the display
    // up and address its two lines (defaults filled in while empty), and
    // whether it hangs on the first scanner's port.
    std::string InitString;
    std::string FirstLineString;
    std::string SecondLineString;
    bool PortIsScaner = false;
    // The first scanner, whose port the display borrows.
    TcsScaner* Scaner = nullptr;
    // Where the greeting texts come from (the business object's settings;
    // none: the program's business object, else the defaults).
    const TCashDeskSettings* Settings = nullptr;

    std::unique_ptr<TLineX> Driver;
    std::unique_ptr<TPosiflex_PD2600> Posiflex;

    void SetPresent(bool Value) override;
    void SetConnected(bool Value) override;
    bool Connected() { return injected_ ? injected_->connected() : connected_; }

    // The greeting: the reset bytes of the model, then the two free-desk texts.
    void Init();
    void Clear();
    // Text on line 1 or 2; errors are shown, never raised.
    void ShowLine(const std::string& Text, int Line);

private:
    bool serialModel() const { return Model == 0 || Model == 2 || Model == 3; }
    bool atolModel() const { return Model == 1 || Model == 5; }
    void writePort(const std::string& Bytes);
    void fillDefaults();
    void release();

    std::shared_ptr<qx::devices::CustomerDisplay> injected_;
    std::shared_ptr<qx::devices::SerialPort> port_;
};
