/*
 * Plays three card libraries with one class, whose constructor picks the method set from the
 * library name. Calls enter through call(), which counts and records them before the base class
 * finds the method. The card methods hand their data back through the first argument and return 0
 * whether or not a card is present.
 */
#include "platform/devices/CardEncoderSimulators.h"

#include "platform/os/TextCase.h"

namespace qx::devices {

std::atomic<int>& CardLibrarySimulator::CallsEver() {
    static std::atomic<int> n{0};
    return n;
}

CardLibrarySimulator::CardLibrarySimulator(const std::string& name) : PropertyBagDriver(name) {
    const std::string kind = qx::os::lowerLatin(name);
    auto zero = [](std::vector<Variant>&) { return Variant(0); };
    if (kind == qx::os::lowerLatin(kIronLogicLibrary)) {
        for (const char* m : {"Init", "SearchDevice", "SetModeSelectMsg", "OpenDeviceA", "OpenDeviceW", "CloseDevice",
                              "IsDeviceOpen", "SetIndicationMode", "SetDisplayRed", "SetDisplayGreen", "SetDisplay",
                              "SetBeep", "GetDeviceInfoA", "GetDeviceInfoW", "ClearCard", "InitCard", "WriteCard",
                              "GetMaskEvent", "SetModeSelectEvent"})
            defineMethod(m, zero);
        // Capturing this is sound because the method table lives in the same object, and the mutex
        // member keeps that object from being copied or moved.
        defineMethod("ReadCard", [this](std::vector<Variant>& args) {
            // Byte 0 bit 0: a card is there; bytes 8 to 15: its identifier.
            std::string record(16, '\0');
            std::lock_guard guard(lock_);
            // An identifier of any other length leaves all 16 bytes zero, which reads as no card.
            if (CardId.size() == 8) {
                record[0] = 1;
                record.replace(8, 8, CardId);
            }
            if (!args.empty()) args[0] = Variant(record);
            return Variant(0);
        });
    } else if (kind == qx::os::lowerLatin(kRomReadLibrary)) {
        defineMethod("M1_ReadRom", [this](std::vector<Variant>& args) {
            std::lock_guard guard(lock_);
            if (!args.empty()) args[0] = Variant(romText_);
            return Variant(0);
        });
    } else {
        defineMethod("TP_Configration", zero);
    }
}

Variant CardLibrarySimulator::call(std::string_view method, std::vector<Variant>& args) {
    ++CallsEver();
    {
        // The lock must end before the dispatch below: ReadCard and M1_ReadRom take the same
        // non-recursive mutex and would deadlock.
        std::lock_guard guard(lock_);
        calls_.push_back(std::string(method));
    }
    return PropertyBagDriver::call(method, args);
}

void CardLibrarySimulator::SetRomText(std::string Text) {
    std::lock_guard guard(lock_);
    romText_ = std::move(Text);
}

// Returns a copy made under the lock, so the caller can go through it while other threads add
// calls.
std::vector<std::string> CardLibrarySimulator::Calls() const {
    std::lock_guard guard(lock_);
    return calls_;
}

void RegisterCardEncoderSimulators() {
    DriverRegistry& r = DriverRegistry::instance();
    for (const char* name : {kIronLogicLibrary, kRomReadLibrary, kSnMakeCardLibrary})
        r.registerSimulator(name, [name] { return std::make_unique<CardLibrarySimulator>(name); });
}

} // namespace qx::devices
