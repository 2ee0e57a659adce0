#pragma once

// The serial bar-code scanner: reads its port on a thread of its own and,
// in the main thread, cuts what comes into codes at the terminator and hands
// each to the handler.
//
//   TBarCodeScaner s;
//   s.TermChar = '\r';
//   s.OnBarCode = [](std::string& code) { ... };
//   s.Open("COM3", 9600);                 // DeviceError when the port cannot be opened

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::devices {
class SerialPort;
class SerialReader;
struct SerialLineErrors;
} // namespace qx::devices

// A scanned code, changeable by the handler.
using TBarCodeEvent = std::function<void(std::string& BarCode)>;

class TBarCodeScaner {
public:
    TBarCodeScaner();
    ~TBarCodeScaner();
    TBarCodeScaner(const TBarCodeScaner&) = delete;
    TBarCodeScaner& operator=(const TBarCodeScaner&) = delete;

    char TermChar = 0;
    TBarCodeEvent OnBarCode;
    bool WriteLogs = false;
    std::string WriteLogsPath;
    // 0: codes are handled as they come, also while a handler runs; 1: what
    // comes while a handler runs waits until it returns; 2: as 1, and what
    // came meanwhile is thrown away with the port's buffers.
    int LockBarCodeEvent = 0;
    // Codes that must not reach the log in full (discount cards): the log
    // keeps their last four characters.
    std::function<bool(const std::string& Code)> IsSecretCode;

    // Opens the port (shared with another device on the same port) with the
    // scanner's line: 8 data bits, no parity, one stop bit, DTR and RTS on,
    // handshake both ways. Opening the port it already has does nothing.
    void Open(const std::string& Port, int BaudRate);
    void Close();
    bool Opened() const { return port_ != nullptr; }
    const std::string& PortName() const { return portName_; }
    // The open line, for a device that writes on the scanner's port (the
    // customer display): its holder keeps the line open until it lets go.
    std::shared_ptr<qx::devices::SerialPort> Line() const { return port_; }
    // Drops what waits in the port, both ways.
    void PurgeBuffers();

    // Characters as they came from the line, in the main thread.
    void Received(std::string S);

private:
    void deliver(std::string Code);
    void log(const std::string& What);
    std::string maskedForLog(const std::string& Text) const;
    void showLineErrors();

    std::shared_ptr<qx::devices::SerialPort> port_;
    std::unique_ptr<qx::devices::SerialReader> reader_;
    std::string portName_;
    int baudRate_ = 0;
    std::string buffer_;
    std::string held_;     // came while busy
    std::string unread_;   // came while no handler was set
    bool busy_ = false;
    // Work posted by the reader thread finds the component through this,
    // and nothing once it is gone.
    std::shared_ptr<TBarCodeScaner*> self_;
};

// The boxes of the line's faults, one per fault, in the order they are told.
std::vector<std::string> BarCodeLineErrorTexts(const qx::devices::SerialLineErrors& E);
