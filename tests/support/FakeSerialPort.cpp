/*
 * Keeps both directions of the line in memory: writes go to a log, reads consume what was fed.
 */
#include "support/FakeSerialPort.h"

namespace qx::test {

std::string FakeSerialPort::written() const {
    std::string all;
    for (const Write& w : writes_) all += w.bytes;
    return all;
}

void FakeSerialPort::configure(const qx::devices::SerialSettings& settings) {
    // Zero refuses no rate; throwing before the assignment keeps the old settings in force.
    if (settings.baudRate == refusedBaud_ && refusedBaud_ != 0)
        throw qx::devices::DeviceError("Порт " + name_ + " не принимает настройку: скорость " +
                                       std::to_string(settings.baudRate));
    settings_ = settings;
}

void FakeSerialPort::write(std::string_view bytes) {
    writes_.push_back({std::string(bytes), settings_, settings_.dtr, settings_.rts});
}

std::string FakeSerialPort::read(size_t count) {
    // With 3 bytes waiting, a read of 10 returns those 3 without waiting.
    const std::string out = input_.substr(0, count);
    input_.erase(0, out.size());
    return out;
}

void FakeSerialPort::purge(bool input, bool) {
    if (input) input_.clear();
}

} // namespace qx::test
