#pragma once

// Serial lines of the workstation's devices: scanners, customer displays,
// scales, receipt and label printers. Settings keep a port as "COMn"; the
// machine settings file maps it to a device file.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/devices/DeviceClock.h"

namespace qx::devices {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

// What a line is set to: 9600 baud, 8 data bits, no parity, one stop bit,
// no handshake, DTR and RTS raised unless said otherwise.
struct SerialSettings {
    int baudRate = 9600;
    int dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    bool rtsCts = false;      // hardware handshake (RTS is then the line's own)
    bool xonXoffOut = false;  // our output stops while the peer has sent XOFF
    bool xonXoffIn = false;   // we send XOFF while our input is full
    bool dtr = true;
    bool rts = true;
    friend bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

// Read and write time-outs in milliseconds, with the meaning the devices'
// settings were written for:
// - readInterval: the longest pause between two bytes once the first has
//   come (0: not used). kMax with both read totals 0: a read returns at once
//   with what is there.
// - read total = readTotalMultiplier * bytes asked + readTotalConstant
//   (both 0: not used). Neither interval nor total: a read waits for every
//   byte asked.
// - readInterval and readTotalMultiplier kMax with a constant between 0 and
//   kMax: a read returns what is there, else waits up to the constant for
//   the first bytes.
// - write total likewise; both 0: a write waits up to kDefaultWriteMs for
//   the device to take its bytes (a device holding XOFF or CTS for longer
//   is an error, never a write that waits for ever).
struct SerialTimeouts {
    static constexpr uint32_t kMax = 0xFFFFFFFFu;
    static constexpr uint32_t kDefaultWriteMs = 10000;
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
};

// Faults the line saw since they were last taken.
struct SerialLineErrors {
    bool framing = false;
    bool parity = false;
    bool overrun = false;
    bool breakSeen = false;
    // The driver's input buffer was full and characters were dropped.
    bool inputOverflow = false;
    bool any() const { return framing || parity || overrun || breakSeen || inputOverflow; }
};

// The kernel's line flags for settings (termios2 c_cflag and c_iflag, the
// speed): what configure() asks of the driver before it reads back what the
// driver took.
struct SerialLineFlags {
    unsigned cflag = 0;
    unsigned iflag = 0;
    unsigned speed = 0;
};
SerialLineFlags serialLineFlags(const SerialSettings& settings);

// A serial line as the devices use it: the machine's port, or a fake of the
// tests that records what was written.
class SerialLine {
public:
    virtual ~SerialLine() = default;
    // The name the settings gave ("COM1", "/dev/ttyUSB0").
    virtual const std::string& name() const = 0;
    // Sets the line; a setting it cannot take raises DeviceError naming it,
    // and the line keeps what it had.
    virtual void configure(const SerialSettings& settings) = 0;
    virtual const SerialSettings& settings() const = 0;
    virtual void setTimeouts(const SerialTimeouts& timeouts) = 0;
    virtual const SerialTimeouts& timeouts() const = 0;
    // Writes every byte, or raises DeviceError when the write time-out ends.
    virtual void write(std::string_view bytes) = 0;
    // Up to `count` bytes, as the time-outs allow (fewer on a time-out).
    virtual std::string read(size_t count) = 0;
    virtual size_t bytesWaiting() = 0;
    // Drops what waits to be read, to be sent, or both.
    virtual void purge(bool input, bool output) = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;
    virtual SerialLineErrors takeLineErrors() = 0;
};

// The device file of a port name: "/dev/..." as it stands; "COMn" (any case)
// as [SERIAL_PORTS] COMn= of the machine settings file maps it, else
// /dev/ttyS(n-1). Another name raises DeviceError.
std::string serialDevicePath(std::string_view portName, const std::string& machineSettingsFile);
// The same with "Setting.ini" of the program's home folder.
std::string serialDevicePath(std::string_view portName);

struct SerialPortInfo {
    std::string name;    // "COM1", or the device file when no COM name maps to it
    std::string device;  // "/dev/ttyS0"
};
// The machine's serial ports: those the settings file maps, the on-board
// ports the system reports as present and USB serial adapters.
std::vector<SerialPortInfo> ListSerialPorts(const std::string& machineSettingsFile);
std::vector<SerialPortInfo> ListSerialPorts();

// The device opened, but its line settings cannot be read: it is no serial
// port (a file or another kind of device under the port's name).
class LineStateError : public DeviceError {
public:
    using DeviceError::DeviceError;
};

// A port of this machine, opened for this process alone (another process,
// and another open in this one, is refused while it is open). Devices that
// share a port share one object (see openShared).
class SerialPort final : public SerialLine {
public:
    // `device` is the device file; `name` what messages call the port.
    SerialPort(std::string name, const std::string& device, const SerialSettings& settings = {},
               DeviceClock& clock = systemClock());
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // The port of a settings name, opened once per process: the scanner and
    // the display on one port hold the same object, and the last one to let
    // it go closes it. Asking with other line settings than it is open with
    // raises DeviceError.
    static std::shared_ptr<SerialPort> openShared(const std::string& portName, const SerialSettings& settings);

    const std::string& name() const override { return name_; }
    const std::string& device() const { return device_; }
    int fd() const { return fd_; }
    void configure(const SerialSettings& settings) override;
    const SerialSettings& settings() const override { return settings_; }
    void setTimeouts(const SerialTimeouts& timeouts) override { timeouts_ = timeouts; }
    const SerialTimeouts& timeouts() const override { return timeouts_; }
    void write(std::string_view bytes) override;
    std::string read(size_t count) override;
    size_t bytesWaiting() override;
    void purge(bool input, bool output) override;
    void setDtr(bool on) override;
    void setRts(bool on) override;
    SerialLineErrors takeLineErrors() override;

private:
    [[noreturn]] void fail(const std::string& what, int error) const;
    std::string readAvailable(size_t count);

    std::string name_;
    std::string device_;
    DeviceClock& clock_;
    int fd_ = -1;
    SerialSettings settings_;
    SerialTimeouts timeouts_;
    struct Counters {
        int frame = 0, parity = 0, overrun = 0, brk = 0, bufOverrun = 0;
    } counters_;
};

// A thread that reads an open port and hands what comes, chunk by chunk and
// in order, to a sink (on the reader's thread: a sink that touches windows
// posts to the main thread, see Application::postFromThread). A port that
// goes away ends the thread after one call of onError.
class SerialReader {
public:
    using Sink = std::function<void(std::string chunk)>;
    using ErrorSink = std::function<void(const std::string& message)>;
    SerialReader(std::shared_ptr<SerialPort> port, Sink sink, ErrorSink onError = {});
    ~SerialReader();
    SerialReader(const SerialReader&) = delete;
    SerialReader& operator=(const SerialReader&) = delete;
    // Ends the thread and waits for it; the sink is not called afterwards.
    void stop();

private:
    void run();

    std::shared_ptr<SerialPort> port_;
    Sink sink_;
    ErrorSink onError_;
    int wake_ = -1;
    std::thread thread_;
};

} // namespace qx::devices
