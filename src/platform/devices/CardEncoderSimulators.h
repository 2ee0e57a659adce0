#pragma once

// Simulators of the card libraries of hotel locks and contactless readers:
// the IronLogic reader ("rf1996.dll"), the lock-card encoder's reading
// library ("ROMRead.dll") and the encoder's loader ("SnMakeCard.dll"). Each
// records the calls it got; a test lays a card on them:
//
//   sim->CardId = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);   // an IronLogic card
//   sim->SetRomText("KEY-0042");                                   // an encoder card

#include "platform/devices/AutomationDriver.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace qx::devices {

inline constexpr const char* kIronLogicLibrary = "rf1996.dll";
inline constexpr const char* kRomReadLibrary = "ROMRead.dll";
inline constexpr const char* kSnMakeCardLibrary = "SnMakeCard.dll";

class CardLibrarySimulator : public PropertyBagDriver {
public:
    explicit CardLibrarySimulator(const std::string& name);
    Variant call(std::string_view method, std::vector<Variant>& args) override;

    // IronLogic: the 8 bytes of the card on the reader (empty: none).
    std::string CardId;
    // ROMRead: the text of the card in the encoder (empty: none); the
    // library is read from the monitor's thread.
    void SetRomText(std::string Text);
    std::vector<std::string> Calls() const;
    // Every call any simulator of these libraries got in this process.
    static std::atomic<int>& CallsEver();

private:
    mutable std::mutex lock_;
    std::vector<std::string> calls_;
    std::string romText_;
};

void RegisterCardEncoderSimulators();

} // namespace qx::devices
