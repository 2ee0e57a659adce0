#pragma once

// Devices of the workstation whose talk with the hardware comes with their
// own drivers: here they hold what the equipment settings give them and
// whether they are used and connected.

#include "equipment/csComDevice.h"
#include "equipment/csLabelPrinter.h"
#include "equipment/csPlatTerminal.h"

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

// The bank payment terminal.
// (TcsPlatTerminal, equipment/csPlatTerminal.h)

// The label printer: equipment/csLabelPrinter.h.
