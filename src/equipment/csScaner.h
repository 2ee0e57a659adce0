#pragma once

// Bar-code scanners as the rest of the program sees them: one handler at a
// time receives each scanned code, in the main thread. Forms that take codes
// themselves switch the scanner to their handler while they are active (set
// not connected, SetOnBarCode, set connected) and give it back to the
// program-wide handler afterwards.
//
//   TcsScaner& s = *Equipment.Scaner;
//   s.SetConnected(false);
//   s.SetOnBarCode([this](std::string& code) { takeCode(code); }, this);
//   s.SetConnected(true);

#include "ui/base/IBarCodeEvent.h"
#include "core/data/MainConnectionName.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A scanned code, changeable by the handler.
using TBarCodeEvent = std::function<void(std::string& BarCode)>;

struct TComParams {
    std::string Port;
    int BaudRate = 0;  // 0: 9600 wherever a speed is written back
    int Timeout = 0;
};

// A device of the workstation: configured ("used") and connected.
class TcsComDevice {
public:
    virtual ~TcsComDevice() = default;
    bool DeviceUse = false;
    TComParams Params;
    virtual void SetPresent(bool Value) = 0;
    virtual void SetConnected(bool Value) = 0;
    virtual bool GetConnected() const { return connected_; }

protected:
    bool connected_ = false;
};

class TcsScaner : public TcsComDevice {
public:
    unsigned char TermChar = 13;

    void SetPresent(bool Value) override { DeviceUse = Value; }
    // Connecting needs the device to be used; the handler is attached again either way.
    void SetConnected(bool Value) override { connected_ = Value && DeviceUse; }
    // The handler and the object it belongs to (whose turn it is).
    void SetOnBarCode(TBarCodeEvent Handler, const void* HandlerObject) {
        onBarCode_ = std::move(Handler);
        handlerObject_ = HandlerObject;
    }
    const void* HandlerObject() const { return handlerObject_; }
    bool HasHandler() const { return bool(onBarCode_); }
    // A code read from the port: handed to the current handler.
    void DeliverBarCode(std::string BarCode) {
        if (onBarCode_) onBarCode_(BarCode);
    }

private:
    TBarCodeEvent onBarCode_;
    const void* handlerObject_ = nullptr;
};

// The workstation's devices and the program-wide handler of scanned codes
// that code panels give the scanner back to. The devices' settings are the
// workstation's row of table EQUIPMENT (key: the computer name).
//
//   equipment.ComputerName = User.GetComputerName();
//   equipment.LoadSettings();        // scanner set up, options read
//   if (equipment.UseSmallMonitor) ...
class TPCSMifareReader;

class TcsEquipment {
public:
    TcsEquipment();
    ~TcsEquipment();
    TcsEquipment(const TcsEquipment&) = delete;
    TcsEquipment& operator=(const TcsEquipment&) = delete;

    TcsScaner* Scaner = &scaner_;
    TBarCodeEvent DefaultBarCode;
    const void* DefaultOwner = nullptr;
    // Points the scanner at a handler: not connected, the handler, connected again.
    void SwitchScaner(TBarCodeEvent Handler, const void* Owner);
    void ScanerToDefault() { SwitchScaner(DefaultBarCode, DefaultOwner); }

    // Where the settings are read: the connection and the workstation.
    std::string DatabaseName = MainConnectionName;
    std::string ComputerName;
    // The program's command-line words: with any, the devices are left
    // alone unless the last one is "/WITHUSEEQUIPMENT" (case ignored).
    std::vector<std::string> ProgramArgs;

    // Options of the workstation (DISPLAYPARAMS).
    bool UseSmallMonitor = false;
    bool UsePrintInLinux = false;
    bool IsPowerOffAfterExit = false;
    bool UseSmartCardReader = false;
    int SmartCardDeviceNumber = 0;
    // The card reader the start-up made (StartSmartCardReader); closed and
    // freed with the equipment.
    std::unique_ptr<TPCSMifareReader> SmartCardReader;
    int16_t ScanerBeepMode = 0;

    // (Re)reads the workstation's row and sets the scanner up; a missing
    // row is written with the scanner not used. Database errors and a
    // malformed terminator code escape to the caller.
    void LoadSettings();
    // The scanner's state into the workstation's row (inserted when missing).
    void SaveScanerSettings();
    // Disconnects and releases the devices; never raises.
    void CloseDevices() noexcept;

private:
    TcsScaner scaner_;
};

// Scanner speeds: "4800", "19200", "38400" and "115200" are taken, any
// other text is 9600.
int ScanerBaudRate(std::string_view Text);
// The terminator of a scanned code: "#" and a decimal character code, else
// the first character; "#13" when empty. A code that is not a number raises.
unsigned char ScanerTermChar(std::string_view Text);

// The program's equipment (null until the start-up made it).
extern TcsEquipment* ProgramEquipment;

// Installs into the trade core's hooks the making and connecting of the
// workstation's devices for a business object (TShop::InitEquipment) and
// the search code of scanned texts.
void InstallShopEquipment();
