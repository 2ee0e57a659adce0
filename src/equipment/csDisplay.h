#pragma once

// TcsDisplay: the customer display of the workstation, two lines of 20
// characters, over its driver.

#include "equipment/csComDevice.h"
#include "platform/devices/CustomerDisplay.h"

#include <memory>
#include <string>

class TcsDisplay : public TcsComDevice {
public:
    TcsDisplay() = default;
    explicit TcsDisplay(std::shared_ptr<qx::devices::CustomerDisplay> Driver) : driver_(std::move(Driver)) {}
    bool Connected() { return driver_ && driver_->connected(); }
    // From the equipment settings: the model, the byte strings that set the
    // display up and address its two lines, and whether it hangs on the
    // scanner's port.
    int Model = 0;
    std::string InitString;
    std::string FirstLineString;
    std::string SecondLineString;
    bool PortIsScaner = false;
    void SetPresent(bool Value) override {
        DeviceUse = Value;
        if (!Value) connected_ = false;
    }
    void SetConnected(bool Value) override { connected_ = Value && DeviceUse; }
    // Shows Text (its first 20 characters) on line 1 or 2.
    void ShowLine(const std::string& Text, int Line) {
        if (driver_) driver_->showLine(Line, Text);
    }

private:
    std::shared_ptr<qx::devices::CustomerDisplay> driver_;
};
