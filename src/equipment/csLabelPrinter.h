#pragma once

// TcsLabelPrinter: the workstation's label printer (a Citizen CLP-521Z on a
// serial port). It holds the driver while the device is used and opens and
// closes its port with the workstation's settings.

#include "equipment/csComDevice.h"
#include "equipment/qxCitizenCLP521Z.h"

#include <memory>

class TcsLabelPrinter : public TcsComDevice {
public:
    ~TcsLabelPrinter() override;
    // LABELPRINTER_IDMODEL (the only driver is the CLP-521Z).
    int Model = 0;
    // The driver, while the device is used.
    std::unique_ptr<TqxCitizenCLP521Z> Printer;
    // How the driver opens its port (the machine's ports unless set).
    TqxCitizenCLP521Z::PortOpener PortOpener;

    // True makes the driver; false closes its port and frees it.
    void SetPresent(bool Value) override;
    // Opens the port at the device's speed (reopening a port the search
    // window left open) or closes it; failures are shown.
    void SetConnected(bool Value) override;
};
