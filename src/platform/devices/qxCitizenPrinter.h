#pragma once

// TqxCitizenPrinter: one ESC/POS receipt or kitchen printer on a serial line
// or on the network (raw TCP port 9100). It writes byte strings, keeps the
// printer's status flags from the automatic status back (serial) or the
// real-time status requests (network), and prints a line only when the
// printer says it is ready, waiting out errors the printer recovers from by
// itself.
//
// The driver is used by one thread at a time (the print server's, or the
// service window's while the server is off). Statuses are read on the
// calling thread, one exchange at a time: nothing reads the line behind the
// caller's back.
//
// Errors of writes and of the status reading do not raise: they set
// ErrorFlag and LastErrorText and call OnError. OpenComPort and ConnectNet
// raise DeviceError.
//
//   TqxCitizenPrinter p;
//   p.BaudRate = 19200;
//   p.OpenComPort("COM3");
//   p.PrintLine(CodesToStr("27+64", "") + "Итого\n");
//   if (p.ErrorFlag) ... p.LastErrorText

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/devices/DeviceClock.h"
#include "platform/devices/SerialPort.h"

namespace qx::devices {

class TcpClient;

// The serial-line profiles a printer model wants (the workstation's setting
// COMPortDefaultParams chooses one).
enum class CitizenPortProfile { Citizen = 0, OL2300 = 1, TM2000 = 2 };

class TqxCitizenPrinter {
public:
    // The status flags, in the order the service window shows them.
    enum Flag {
        DrawerKickOut,       // drawer kick-out connector pin 3
        Offline,
        CoverOpen,
        PaperFeedButton,     // paper being fed by the feed button
        MechanicalError,
        AutoCutterError,
        UnrecoverableError,
        AutoRecoverableError,
        PaperNearEnd1,
        PaperNearEnd2,
        PaperEnd1,
        PaperEnd2,
        FlagCount
    };

    // Opens a serial line by its settings name (tests hand a peer's line).
    using PortOpener = std::function<std::unique_ptr<SerialLine>(const std::string& portName,
                                                                 const SerialSettings& settings)>;

    explicit TqxCitizenPrinter(DeviceClock& clock = systemClock());
    ~TqxCitizenPrinter();
    TqxCitizenPrinter(const TqxCitizenPrinter&) = delete;
    TqxCitizenPrinter& operator=(const TqxCitizenPrinter&) = delete;

    // The profile new drivers take: the last value of COMPortDefaultParams
    // read in this program run (0 before any).
    static void SetDefaultPortParams(int value);
    static int DefaultPortParams();
    // The line settings and time-outs of a profile value (any value other
    // than 0 and 2 is the OL-2300 profile), at the given speed.
    static SerialSettings ProfileSettings(int value, int baudRate);
    static SerialTimeouts ProfileTimeouts(int value);

    bool IsNetwork = false;
    int BaudRate = 19200;
    // The network printer's TCP port.
    int NetPort = 9100;
    std::array<bool, FlagCount> Flags{};
    bool ErrorFlag = false;
    bool StatusReceived = false;
    std::string LastErrorText;
    // Milliseconds a line may wait for a status or for a recoverable error
    // to clear.
    int64_t Timeout = 30000;
    std::function<void(TqxCitizenPrinter&)> OnError;
    std::function<void(TqxCitizenPrinter&)> OnStatus;

    bool flag(Flag f) const { return Flags[static_cast<size_t>(f)]; }
    // The profile this driver was made with.
    int PortParams() const { return portParams_; }
    // How serial ports are opened (the machine's ports unless set).
    void SetPortOpener(PortOpener opener) { opener_ = std::move(opener); }
    SerialLine* Port() const { return port_.get(); }
    const std::string& PortName() const { return portName_; }
    // The network printer's address ConnectNet was given.
    const std::string& Host() const { return host_; }

    // Serial mode: (re)opens the port at BaudRate and enables the automatic
    // status back. An error reaches the caller.
    void OpenComPort(const std::string& PortName);
    void CloseComPort();
    // Network mode: connects to Address within 1000 ms; an error reaches the
    // caller. ErrorFlag and Offline stay set until a status says otherwise.
    // "host:port" reaches a printer behind another port than NetPort (a
    // print server box or a forwarded port); the host alone uses NetPort.
    void ConnectNet(const std::string& Address);
    // The port the last ConnectNet used.
    int ConnectedPort() const { return hostPort_ > 0 ? hostPort_ : NetPort; }

    int SendRaw(std::string_view Data);
    int Write(std::string_view Data);
    void EnableASB(bool On);
    void RequestStatus();
    void ReadStatus();
    int PrintLine(std::string_view Data);
    bool CheckConnection();
    void Initialize();
    void SelectCodePage(int N);
    // Kind 71 is CODABAR.
    bool PrintBarCode(int Kind, std::string_view Text);
    bool IsConnected() const;
    bool Reconnect();
    void Disconnect();
    void ReleaseNet();

    // Sets the flags from the four bytes of the automatic status back.
    void ApplySerialStatus(std::string_view Status);
    // Sets the flags from the answers to the real-time requests 1, 2 and 4.
    void ApplyNetworkStatus(uint8_t Printer, uint8_t OfflineCause, uint8_t Paper);

private:
    void error(std::string text);
    void sleepMs(int64_t ms);
    // Reads what the line holds, up to `wait` ms for the first byte.
    void pollLine(int64_t wait);
    // Runs the complete statuses that came (the last one counts).
    bool takeStatuses();
    // Drops leading bytes that cannot begin an automatic status (an echo of
    // what was sent, line noise).
    void dropNoise();
    void setOffline() { Flags[Offline] = true; }

    DeviceClock& clock_;
    int portParams_ = 0;
    PortOpener opener_;
    std::unique_ptr<SerialLine> port_;
    std::string portName_;
    std::string input_;  // bytes read from the line not yet taken as a status
    std::unique_ptr<TcpClient> net_;
    std::string host_;
    int hostPort_ = 0;  // the port of a "host:port" address
};

// Each decimal number of the "+"-separated lists, first of Codes and then of
// MoreCodes, as one byte: "27+64" gives 1B 40.
std::string CodesToStr(std::string_view Codes, std::string_view MoreCodes);

} // namespace qx::devices
