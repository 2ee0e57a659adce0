#pragma once

// TcsDisplay: the customer display of the workstation, two lines of 20
// characters, over its driver.

#include "platform/devices/CustomerDisplay.h"

#include <memory>
#include <string>

class TcsDisplay {
public:
    explicit TcsDisplay(std::shared_ptr<qx::devices::CustomerDisplay> Driver) : driver_(std::move(Driver)) {}
    bool Connected() { return driver_ && driver_->connected(); }
    // Shows Text (its first 20 characters) on line 1 or 2.
    void ShowLine(const std::string& Text, int Line) {
        if (driver_) driver_->showLine(Line, Text);
    }

private:
    std::shared_ptr<qx::devices::CustomerDisplay> driver_;
};
