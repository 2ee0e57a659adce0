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
#include "equipment/BarCodeScaner.h"
#include "equipment/csComDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A bar-code scanner on a serial port. Used, it has its port component;
// connected, the component's port is open and codes reach the handler.
class TcsScaner : public TcsComDevice {
public:
    TcsScaner() = default;
    ~TcsScaner() override;
    unsigned char TermChar = 13;
    // The port component, there while the scanner is used.
    std::unique_ptr<TBarCodeScaner> Port;
    // Another device (the display, a data terminal) uses the same port: the
    // component stays when the scanner is set not used.
    bool SharedPort = false;
    // The first scanner passes what it is told on to the second one.
    TcsScaner* Second = nullptr;
    // How the component treats codes that come while a handler runs (0, 1, 2).
    int LockBarCodeEvent = 0;
    // Codes the component's log keeps only the end of (discount cards).
    std::function<bool(const std::string& Code)> IsSecretCode;

    void SetPresent(bool Value) override;
    // Opens the port when used; a port that cannot be opened says so and
    // leaves the scanner not used. The handler is attached again either way.
    void SetConnected(bool Value) override;
    // The handler and the object it belongs to (whose turn it is).
    void SetOnBarCode(TBarCodeEvent Handler, const void* HandlerObject);
    const void* HandlerObject() const { return handlerObject_; }
    bool HasHandler() const { return bool(onBarCode_); }
    // A code read from the port: handed to the current handler.
    void DeliverBarCode(std::string BarCode) {
        if (onBarCode_) onBarCode_(BarCode);
    }
    // Closes and opens the port again (after a document is saved, where the
    // setting asks for it).
    void ReInit();
    // One code scanned or typed into a small dialog; "" when cancelled. The
    // handler of before is back afterwards.
    std::string WaitBarCode(const std::string& Caption);

private:
    void attachHandler();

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
class TcsCash;
class TcsDisplay;
class TcsScale;
class TcsPlatTerminal;
class TcsLabelPrinter;
class TcsTerminal;
class TcsQuaxelBonus;
class TcsQuaxelSaleCert;

class TcsEquipment {
public:
    TcsEquipment();
    ~TcsEquipment();
    TcsEquipment(const TcsEquipment&) = delete;
    TcsEquipment& operator=(const TcsEquipment&) = delete;

    // The loyalty-card and gift-certificate clients of the cash desk.
    TcsQuaxelBonus* Bonus = nullptr;
    TcsQuaxelSaleCert* SaleCert = nullptr;
    // The devices, made with the equipment; the second scanner and the
    // second terminal only when the settings ask for them.
    TcsScaner* Scaner = nullptr;
    TcsTerminal* Terminal1 = nullptr;
    std::shared_ptr<TcsCash> Cash;
    TcsScale* Scale = nullptr;
    TcsPlatTerminal* BankTerminal = nullptr;
    TcsLabelPrinter* LabelPrinter = nullptr;
    TcsDisplay* Display = nullptr;
    TcsScaner* Scaner2 = nullptr;
    TcsTerminal* Terminal2 = nullptr;
    bool IsScaner2Present = false;
    // The 1-based model last chosen in a terminal exchange dialog.
    int16_t LastTerminalModel = 1;

    TBarCodeEvent DefaultBarCode;
    const void* DefaultOwner = nullptr;
    // Points the scanner at a handler: not connected, the handler, connected again.
    void SwitchScaner(TBarCodeEvent Handler, const void* Owner);
    void ScanerToDefault() { SwitchScaner(DefaultBarCode, DefaultOwner); }
    // A window that reads codes while it is active takes the scanner when
    // activated and gives it back to the default handler when deactivated
    // (only if it still holds it).
    void TakeScaner(TBarCodeEvent Handler, const void* Owner);
    void ReleaseScaner(const void* Owner);
    // Opens a new window on the power-relay controller, modeless.
    static void ShowPowerForm();

    // Where the settings are read: the connection and the workstation.
    std::string DatabaseName = MainConnectionName;
    std::string ComputerName;
    // The program's command-line words: with any, the devices are left
    // alone unless the last one is "/WITHUSEEQUIPMENT" (case ignored).
    std::vector<std::string> ProgramArgs;
    // The logged-in user, for the personal register passwords.
    int IdUser = 0;
    std::string UserName;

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

    // (Re)reads the workstation's row and sets every device up; a missing
    // row is written with the scanner not used. Database errors and a
    // malformed terminator or character code escape to the caller.
    void LoadSettings();
    // The scanner's state into the workstation's row (inserted when missing).
    void SaveScanerSettings();
    // Disconnects and releases the devices in a fixed order; a device that
    // fails skips only its own remaining steps. Never raises.
    void CloseDevices() noexcept;
    // The signal of a scan result: Kind 2 always, Kind 1 when the scanner's
    // signal mode is 1 or 3. The register beeps when connected, else the
    // melody ("frequency,duration;...") is played. Never raises.
    void Beep(const std::string& Melody, int Kind) noexcept;
    // How a tone is sounded (the console or the desktop bell by default;
    // tests listen here).
    std::function<void(int Frequency, int Duration)> Tone;

private:
    void readPersonalCasherPassword();
    void readLoyaltySettings();

    std::unique_ptr<TcsQuaxelBonus> bonus_;
    std::unique_ptr<TcsQuaxelSaleCert> saleCert_;
    std::unique_ptr<TcsScaner> scaner_;
    std::unique_ptr<TcsScaner> scaner2_;
    std::unique_ptr<TcsTerminal> terminal1_, terminal2_;
    std::unique_ptr<TcsScale> scale_;
    std::unique_ptr<TcsPlatTerminal> bankTerminal_;
    std::unique_ptr<TcsLabelPrinter> labelPrinter_;
    std::unique_ptr<TcsDisplay> display_;
};

// The characters of decimal codes separated by blanks ("27 64" gives ESC
// and "@"); "" for an empty text. A word that is no code raises.
std::string DecodeCharCodes(std::string_view Text);
// The number of a port name without its "COM" (any case); 0 when the rest
// is not a number.
int PortNumberOf(std::string_view Port);
// What a register password of the equipment row (CASHERPASSWORD,
// ACCESSPASSWORD) is enciphered under.
std::string CashSecretContext(std::string_view Name);
// Speeds of ports other than the scanner's: "2400" to "115200" are taken,
// any other text is 9600.
int GeneralBaudRate(std::string_view Text);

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
