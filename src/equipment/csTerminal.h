#pragma once

// TcsTerminal: a data-collection terminal of the workstation, a hand-held
// scanner with memory. Ten models: the METEOR StartMemory spoken to byte by
// byte on a serial port (its own or the first scanner's, borrowed while the
// terminal is connected), and nine vendors' terminals behind their drivers.
// An exchange connects, works and disconnects:
//
//   t.SetConnected(true);
//   std::vector<std::string> lines;
//   t.ReadData(lines);          // "4600000000011;2", ...
//   t.SetConnected(false);

#include "equipment/BarCodeScaner.h"
#include "equipment/csComDevice.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/devices/DeviceClock.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TcsScaner;

// An error the CIPHER 8000 library reported, in its words.
class ETerminalLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TcsTerminal : public TcsComDevice {
public:
    TcsTerminal() = default;
    ~TcsTerminal() override;
    TcsTerminal(const TcsTerminal&) = delete;
    TcsTerminal& operator=(const TcsTerminal&) = delete;

    // 0 none, 1 METEOR, 2 CIPHER 720, 3 ZEBEX, 4 CIPHER 711, 5 CIPHER 8000,
    // 6-8 CIPHER 8xxx, 9 Opticon OPN 2001, 10 the ATOL terminal driver.
    int Model = 0;
    // The terminal hangs on the first scanner's port (model 1).
    bool PortIsScaner = false;
    TcsScaner* Scaner = nullptr;
    int ReadFormNumber = 0;   // the terminal's form with output data (model 10)
    int WriteFormNumber = 0;  // the form for reference lists (model 10)
    // The records of the last reading.
    std::vector<std::string> Lines;
    // The vendor's driver while connected (models 2 to 10).
    std::unique_ptr<qx::devices::AutomationDriver> Driver;
    // Model 1's own port component (none while it borrows the scanner's).
    std::unique_ptr<TBarCodeScaner> SerialPort;
    // The scanner's handler, kept while model 1 borrows its port.
    TBarCodeEvent SavedScanerEvent;
    // Pauses and waits for a busy terminal run on this clock.
    qx::devices::DeviceClock* Clock = &qx::devices::systemClock();
    // The longest wait for a terminal that answers "busy", in ms.
    int64_t BusyLimitMs = 60000;

    static std::string ModelName(int Model);
    void SetPresent(bool Value) override { DeviceUse = Value; }
    void SetConnected(bool Value) override;
    // Clears List and Lines, reads the records into Lines and appends them
    // to List; the number of lines in List.
    int ReadData(std::vector<std::string>& List);
    void ClearMemory();
    // Writes Text into the terminal (models 7, 8, 10); the vendor's result,
    // 0 for success.
    int WriteData(const std::string& Text);
    // Writes the text of a file (code page 1251, as the vendors' files are)
    // into the terminal; -1 when the file cannot be read.
    int UploadFile(const std::string& FileName);
    void ShowSettings();
    // A record from model 1's port.
    void AddLine(const std::string& Text) { Lines.push_back(Text); }
    // Model 1's command sequences (others: nothing).
    void EnterMode();
    void LeaveMode();

private:
    struct Command {
        char ch;
        int pauseMs;
    };
    void send(std::initializer_list<Command> Commands);
    void pause(int64_t Ms);
    void connect();
    void disconnect();
    std::string portName() const { return Params.Port; }
    int portNumber() const;
    Variant call(const char* Method, std::vector<Variant> Args = {});
    Variant callRef(const char* Method, std::vector<Variant>& Args);
    int pollBusy(int Code, int BusyCode);
    std::string tempFileName() const;
    bool takeFile(const std::string& FileName);
    void libraryError();
    void setCitySoft();
    void readMeteor();
    void readCipher720();
    void readZebex();
    void readExch7xx();
    void readCipherLab();
    void readScCt();
    void readCitySoft();
    void readOpticon();
    void readAtol();

    TBarCodeScaner* port_ = nullptr;  // the component model 1 talks through
    char savedTermChar_ = 0;
};

// Makes the terminal the one the exchanges read (CurrentDataTerminal), or,
// not used, stops it being that one.
void UseTerminalForExchange(TcsTerminal& Terminal, bool Use);
