#pragma once

// TqxPwr: the power-relay controller as the window sees it: its parameters
// as the bytes that travel, one method per command over the process's
// frame layer (qx::devices::pwr). One object serves every window on the
// controller (SharedPwr); the port closes when the last of them lets go.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TqxPwr {
public:
    TqxPwr() = default;
    ~TqxPwr();
    TqxPwr(const TqxPwr&) = delete;
    TqxPwr& operator=(const TqxPwr&) = delete;

    // State: bit 0 the local control mode; LEDs 0-6 of the master module.
    uint8_t StateFlags = 0;
    uint8_t LedMask = 0;
    // Interface: speed index 0-9 (300 ... 115200), parity index 0-4
    // (NONE, MARK, SPACE, EVEN, ODD).
    uint8_t BaudIndex = 7;
    uint8_t ParityIndex = 0;
    // Configuration: bit 0 key click, bit 1 local control allowed, bit 2 soft
    // switching, bit 3 restore the channels at power-on; the soft interval
    // in ms; the access code, one digit value a byte, the first 0 ends it.
    uint8_t ConfigFlags = 0;
    uint8_t SoftInterval = 50;
    std::array<uint8_t, 8> Code{};

    // Opens the port (an error of a setting step is shown); false when it
    // could not be opened.
    bool Open(const std::string& Port, int BaudRate, int ParityIndex);
    void Close();
    bool Opened() const;

    bool ReadChannels();
    int ChannelCount() const;
    bool Channel(int K) const;
    void ClearTables();
    void MarkChannel(int K, bool On);
    bool ApplyChannels();

    bool ReadState();
    bool WriteState();
    bool ReadInterface();
    bool WriteInterface();
    bool ReadConfig();
    bool WriteConfig();
    bool BeginSetup();
    bool EndSetup();
};

// The process's controller object, made when the first window asks.
std::shared_ptr<TqxPwr> SharedPwr();
