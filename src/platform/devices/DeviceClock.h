#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qx::devices {

// A device that did not answer, refused a setting or went away. The text is
// for the person at the workstation; detail() holds what the system said.
class DeviceError : public std::runtime_error {
public:
    explicit DeviceError(const std::string& message, std::string detail = {})
        : std::runtime_error(message), detail_(std::move(detail)) {}
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};

// Time for every device time-out: the steady clock in the program, a clock
// the tests move by hand so that a time-out of seconds takes none.
class DeviceClock {
public:
    virtual ~DeviceClock() = default;
    virtual int64_t nowMs() = 0;
    // Waits until the descriptor is ready for `events` (POLLIN, POLLOUT) or
    // `ms` milliseconds pass (a negative value waits without limit). True
    // when it is ready; a hang-up or an error counts as ready, so that the
    // next read or write reports it.
    virtual bool waitReady(int fd, short events, int64_t ms) = 0;
};

// The steady clock and poll().
DeviceClock& systemClock();

} // namespace qx::devices
