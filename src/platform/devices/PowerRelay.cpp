#include "platform/devices/PowerRelay.h"

namespace qx::devices::pwr {

uint8_t crc8(std::string_view bytes) {
    uint8_t crc = 0xFF;
    for (char c : bytes) {
        uint8_t b = static_cast<uint8_t>(c);
        for (int i = 0; i < 8; ++i) {
            crc = ((crc ^ b) & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : static_cast<uint8_t>(crc >> 1);
            b >>= 1;
        }
    }
    return crc;
}

std::string frame(uint8_t command, std::string_view data) {
    std::string f;
    f += static_cast<char>(0xE2);
    f += static_cast<char>(data.size() + 3);
    f += static_cast<char>(command);
    f += data;
    f += static_cast<char>(crc8(std::string_view(f).substr(1)));
    return f;
}

bool parseAnswer(std::string_view bytes, uint8_t& code, std::string& data) {
    if (bytes.size() <= 3 || static_cast<uint8_t>(bytes[0]) != 0xE2) return false;
    if (bytes.size() != static_cast<size_t>(static_cast<uint8_t>(bytes[1])) + 1) return false;
    if (crc8(bytes.substr(1)) != 0) return false;
    code = static_cast<uint8_t>(bytes[2]);
    data = std::string(bytes.substr(3, bytes.size() - 4));
    return true;
}

Parity parityOf(int index) {
    switch (index) {
    case 1: return Parity::Mark;
    case 2: return Parity::Space;
    case 3: return Parity::Even;
    case 4: return Parity::Odd;
    default: return Parity::None;
    }
}

State& state() {
    static State s;
    return s;
}

namespace {

LineOpener& opener() {
    static LineOpener o;
    return o;
}

std::unique_ptr<SerialLine> openMachinePort(const std::string& portName) {
    return std::make_unique<SerialPort>(portName, serialDevicePath(portName));
}

} // namespace

LineOpener setLineOpener(LineOpener o) {
    LineOpener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

bool open(const std::string& portName, int baudRate, int parityIndex, std::string* error) {
    close();
    std::unique_ptr<SerialLine> line;
    try {
        line = opener() ? opener()(portName) : openMachinePort(portName);
    } catch (const LineStateError&) {
        if (error) *error = "Ошибка при открытии порта (GetCommState)";
        return false;
    } catch (const DeviceError&) {
        return false;
    }
    if (!line) return false;
    const int baud = baudRate > 0 ? baudRate : 9600;
    SerialTimeouts t = line->timeouts();
    t.readInterval = static_cast<uint32_t>(1000 / baud + 5);
    t.readTotalMultiplier = static_cast<uint32_t>(1000 / baud + 1);
    t.readTotalConstant = 400;
    line->setTimeouts(t);
    SerialSettings s = line->settings();
    s.baudRate = baud;
    s.dataBits = 8;
    s.stopBits = StopBits::One;
    s.parity = parityOf(parityIndex);
    s.dtr = true;
    s.rts = true;
    try {
        line->configure(s);
    } catch (const DeviceError&) {
        if (error) *error = "Ошибка при открытии порта (SetCommState)";
        return false;
    }
    state().port = std::move(line);
    return true;
}

void close() { state().port.reset(); }

bool isOpen() { return state().port != nullptr; }

bool exchange(uint8_t cmd, std::string_view request, uint8_t& code, std::string& answer) {
    SerialLine* port = state().port.get();
    if (!port) return false;
    try {
        port->purge(true, true);
        port->write(frame(cmd, request));
        return parseAnswer(port->read(100), code, answer);
    } catch (const DeviceError&) {
        return false;
    }
}

bool command(uint8_t cmd, std::string_view request, std::string* answer, int answerSize) {
    uint8_t code = 0xFF;
    std::string data;
    if (!exchange(cmd, request, code, data) || code != 0) return false;
    if (answerSize >= 0 && data.size() != static_cast<size_t>(answerSize)) return false;
    if (answer) *answer = std::move(data);
    return true;
}

bool readChannels() {
    std::string bits;
    if (!command(ReadChannels, {}, &bits)) return false;
    State& s = state();
    const size_t kept = std::min<size_t>(bits.size(), kMaxChannels / 8);
    s.ignoredStateBytes = static_cast<int>(bits.size() - kept);
    s.channels.fill(false);
    for (size_t k = 0; k < kept * 8; ++k) s.channels[k] = (static_cast<uint8_t>(bits[k / 8]) >> (k % 8)) & 1;
    s.channelCount = static_cast<int>(kept * 8);
    return true;
}

void clearTables() {
    state().onTable.fill(false);
    state().offTable.fill(false);
}

void mark(int channel, bool on) {
    if (channel < 0 || channel >= kMaxChannels) return;
    state().onTable[static_cast<size_t>(channel)] = on;
    state().offTable[static_cast<size_t>(channel)] = !on;
}

namespace {

// One part of the switch tables: a single channel or a span with a bitmap.
bool sendPart(const std::array<bool, kMaxChannels>& table, uint8_t single, uint8_t several) {
    const int count = std::min(state().channelCount, kMaxChannels);
    int first = -1, last = -1;
    for (int k = 0; k < count; ++k)
        if (table[static_cast<size_t>(k)]) {
            if (first < 0) first = k;
            last = k;
        }
    if (first < 0) return true;
    const int span = last - first + 1;
    std::string request(1, static_cast<char>(first));
    if (span == 1) return command(single, request);
    std::string bitmap(static_cast<size_t>((span + 7) / 8), '\0');
    for (int j = 0; j < span; ++j)
        if (table[static_cast<size_t>(first + j)]) bitmap[static_cast<size_t>(j / 8)] |= static_cast<char>(1 << (j % 8));
    return command(several, request + bitmap);
}

} // namespace

bool applyChannels() {
    if (!sendPart(state().onTable, ChannelOn, ChannelsOn)) return false;
    return sendPart(state().offTable, ChannelOff, ChannelsOff);
}

} // namespace qx::devices::pwr
