#pragma once

// The frame layer of the power-relay controller (a master module with
// "PWR8 v2" relay modules behind it, eight channels each) on a serial line.
// A frame, request or answer:
//
//   E2 LEN CMD|CODE data... CRC      LEN = data length + 3
//
// CRC is CRC-8 (Dallas/Maxim, start FF) over LEN, the command and the data.
// One exchange writes the request after purging the line and reads the
// answer in one read. The port, the channel table and the two switch tables
// are the process's: every window on the controller shares them.
//
//   namespace pwr = qx::devices::pwr;
//   if (pwr::open("COM3", 38400, 0) && pwr::readChannels()) ... pwr::state().channels[5] ...

#include "platform/devices/SerialPort.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qx::devices::pwr {

enum Command : uint8_t {
    ReadChannels = 0x47,
    ChannelOn = 0x44,
    ChannelsOn = 0x42,
    ChannelOff = 0x45,
    ChannelsOff = 0x43,
    ReadState = 0x48,
    WriteState = 0x49,
    ReadInterface = 0x1A,
    WriteInterface = 0x1B,
    ReadConfig = 0x40,
    WriteConfig = 0x41,
    BeginSetup = 0x04,
    EndSetup = 0x05,
};

inline constexpr int kMaxChannels = 64;
// The ten line speeds by index (the controller's interface parameter).
inline constexpr std::array<int, 10> kBaudRates{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

uint8_t crc8(std::string_view bytes);
std::string frame(uint8_t command, std::string_view data);
// An answer as it came: false unless it is a whole frame with a good CRC.
bool parseAnswer(std::string_view bytes, uint8_t& code, std::string& data);
// 0 none, 1 mark, 2 space, 3 even, 4 odd.
Parity parityOf(int index);

struct State {
    std::unique_ptr<SerialLine> port;
    std::array<bool, kMaxChannels> channels{};
    int channelCount = 0;
    // State bytes of the last channel answer beyond what the table holds.
    int ignoredStateBytes = 0;
    std::array<bool, kMaxChannels> onTable{};
    std::array<bool, kMaxChannels> offTable{};
};
State& state();

// How a port is opened: the machine's port for this process alone, or the
// tests' fake line.
using LineOpener = std::function<std::unique_ptr<SerialLine>(const std::string& portName)>;
LineOpener setLineOpener(LineOpener opener);

// Opens the port with the speed, 8 data bits, one stop bit, DTR and RTS on
// and the parity of the index, and read time-outs derived from the speed
// (plus 400 ms). False when the port cannot be opened; a line that refuses
// its settings is closed again with `error` naming the step.
bool open(const std::string& portName, int baudRate, int parityIndex, std::string* error = nullptr);
void close();
bool isOpen();

// One exchange; false when nothing could be sent or the answer is no frame.
bool exchange(uint8_t command, std::string_view request, uint8_t& code, std::string& answer);
// An exchange answered with code 0 (and exactly `answerSize` data bytes
// when that is not negative).
bool command(uint8_t command, std::string_view request, std::string* answer = nullptr, int answerSize = -1);

bool readChannels();
void clearTables();
void mark(int channel, bool on);
// Sends the marked channels: the "on" part, then the "off" part.
bool applyChannels();

} // namespace qx::devices::pwr
