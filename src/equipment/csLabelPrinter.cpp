/*
 * Makes and frees the label printer's driver and opens or closes its serial port. SetPresent
 * decides whether a driver exists, and SetConnected works only while one does. Both keep DeviceUse
 * and connected_ in step with the driver, and a failed opening goes back to SetPresent(false), so
 * SetPresent(true) is needed before the next try.
 */
#include "equipment/csLabelPrinter.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"

TcsLabelPrinter::~TcsLabelPrinter() {
    if (Printer) {
        try {
            Printer->SetConnected(false);
        } catch (const std::exception&) {
            LogSwallowedError("TcsLabelPrinter.Destroy");
        }
    }
}

void TcsLabelPrinter::SetPresent(bool Value) {
    if (Value) {
        if (!Printer) {
            Printer = std::make_unique<TqxCitizenCLP521Z>();
            if (PortOpener) Printer->SetPortOpener(PortOpener);
        }
    } else if (Printer) {
        // The port is closed before the driver goes.
        try {
            if (Printer->GetConnected()) Printer->SetConnected(false);
        } catch (const std::exception&) {
            LogSwallowedError("TcsLabelPrinter.SetPresent");
        }
        Printer.reset();
        connected_ = false;
    }
    DeviceUse = Value;
}

void TcsLabelPrinter::SetConnected(bool Value) {
    if (!DeviceUse || !Printer) {
        connected_ = false;
        return;
    }
    if (Value) {
        if (connected_) return;
        // connected_ can be false while the driver's port is still open, so it is closed before
        // speed and port are set.
        Printer->SetConnected(false);
        Printer->SetBaudRate(Params.BaudRate > 0 ? Params.BaudRate : 9600);
        Printer->SetPort(Params.Port.empty() ? "COM1" : Params.Port);
        try {
            Printer->SetConnected(true);
        } catch (const std::exception&) {
            ShowError("Ошибка подключения принтера этикеток:\rпорт - " + Printer->GetPort() + " занят или не существует");
            // This frees the driver, so the message above must read its port first.
            SetPresent(false);
            return;
        }
        connected_ = true;
        return;
    }
    try {
        if (Printer->GetConnected()) Printer->SetConnected(false);
        connected_ = false;
    } catch (const std::exception&) {
        ShowError("Ошибка при отключении принтера этикеток");
    }
}
