#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/devices/SerialPort.h"

namespace qx::test {

// A serial line that records each write with the line settings in force
// and reads what the test fed it: for devices whose bytes are checked, not
// timed.
class FakeSerialPort final : public qx::devices::SerialLine {
public:
    explicit FakeSerialPort(std::string name = "COM1") : name_(std::move(name)) {}

    struct Write {
        std::string bytes;
        qx::devices::SerialSettings settings;
        bool dtr = false, rts = false;
    };
    const std::vector<Write>& writes() const { return writes_; }
    // Every byte written, in order.
    std::string written() const;
    void feed(std::string bytes) { input_ += bytes; }
    // A setting the fake line refuses, as a driver that cannot take it would.
    void refuseBaudRate(int baud) { refusedBaud_ = baud; }

    const std::string& name() const override { return name_; }
    void configure(const qx::devices::SerialSettings& settings) override;
    const qx::devices::SerialSettings& settings() const override { return settings_; }
    void setTimeouts(const qx::devices::SerialTimeouts& timeouts) override { timeouts_ = timeouts; }
    const qx::devices::SerialTimeouts& timeouts() const override { return timeouts_; }
    void write(std::string_view bytes) override;
    std::string read(size_t count) override;
    size_t bytesWaiting() override { return input_.size(); }
    void purge(bool input, bool output) override;
    void setDtr(bool on) override { settings_.dtr = on; }
    void setRts(bool on) override { settings_.rts = on; }
    qx::devices::SerialLineErrors takeLineErrors() override { return {}; }

private:
    std::string name_;
    qx::devices::SerialSettings settings_;
    qx::devices::SerialTimeouts timeouts_;
    std::vector<Write> writes_;
    std::string input_;
    int refusedBaud_ = 0;
};

} // namespace qx::test
