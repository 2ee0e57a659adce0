#pragma once

// A TCP connection to a device on the network: receipt printers on port
// 9100, scales and terminals that speak over Ethernet.

#include <string>
#include <string_view>

#include "platform/devices/DeviceClock.h"

namespace qx::devices {

class TcpClient {
public:
    explicit TcpClient(DeviceClock& clock = systemClock()) : clock_(clock) {}
    ~TcpClient() { close(); }
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Connects within the time-out (milliseconds), or raises DeviceError:
    // refused, unreachable, a name that does not resolve, or no answer.
    void connect(const std::string& host, int port, int timeoutMs);
    bool connected() const { return fd_ >= 0; }
    void close();

    // Sends every byte, or raises DeviceError when the peer takes none for
    // the time-out or the connection breaks.
    void writeAll(std::string_view bytes, int timeoutMs);
    // What has come, up to `max` bytes, waiting up to the time-out for the
    // first: DeviceError when nothing came; "" when the peer has closed.
    std::string read(size_t max, int timeoutMs);

    const std::string& peer() const { return peer_; }

private:
    DeviceClock& clock_;
    int fd_ = -1;
    std::string peer_;
};

} // namespace qx::devices
