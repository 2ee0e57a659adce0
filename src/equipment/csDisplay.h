#pragma once

// TcsDisplay: the customer display of the workstation, two lines of 20
// characters, over its driver.

#include "equipment/csDevices.h"
#include "platform/devices/CustomerDisplay.h"

#include <memory>
#include <string>

class TcsDisplay : public TcsSettingsDevice {
public:
    TcsDisplay() = default;
    explicit TcsDisplay(std::shared_ptr<qx::devices::CustomerDisplay> Driver) : driver_(std::move(Driver)) {}
    bool Connected() { return driver_ && driver_->connected(); }
    // From the equipment settings (the model is the device's): the byte
    // strings that set the display up and address its two lines, and
    // whether it hangs on the scanner's port.
    std::string InitString;
    std::string FirstLineString;
    std::string SecondLineString;
    bool PortIsScaner = false;

    // Shows Text (its first 20 characters) on line 1 or 2.
    void ShowLine(const std::string& Text, int Line) {
        if (driver_) driver_->showLine(Line, Text);
    }

private:
    std::shared_ptr<qx::devices::CustomerDisplay> driver_;
};
