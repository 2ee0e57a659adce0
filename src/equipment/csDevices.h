#pragma once

// Devices of the workstation whose talk with the hardware comes with their
// own drivers: here they hold what the equipment settings give them and
// whether they are used and connected.

#include "equipment/csComDevice.h"
#include "equipment/csLabelPrinter.h"

#include <string>

// A device that only keeps its flags until its driver is there.
class TcsSettingsDevice : public TcsComDevice {
public:
    int Model = 0;
    void SetPresent(bool Value) override {
        DeviceUse = Value;
        if (!Value) connected_ = false;
    }
    void SetConnected(bool Value) override { connected_ = Value && DeviceUse; }
};

// The weighing scale.
class TcsScale : public TcsSettingsDevice {};

// The bank payment terminal.
class TcsPlatTerminal : public TcsSettingsDevice {
public:
    std::string MerchantId;
    std::string TerminalId;
};

// The label printer: equipment/csLabelPrinter.h.

// A data-collection terminal.
class TcsTerminal : public TcsSettingsDevice {
public:
    // The terminal hangs on the scanner's port.
    bool PortIsScaner = false;
    int ReadFormNumber = 0;   // the terminal's form with output data
    int WriteFormNumber = 0;  // the form for reference lists
};
