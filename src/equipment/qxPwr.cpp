#include "equipment/qxPwr.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "platform/devices/PowerRelay.h"

namespace pwr = qx::devices::pwr;

TqxPwr::~TqxPwr() { pwr::close(); }

std::shared_ptr<TqxPwr> SharedPwr() {
    static std::weak_ptr<TqxPwr> shared;
    std::shared_ptr<TqxPwr> p = shared.lock();
    if (!p) {
        p = std::make_shared<TqxPwr>();
        shared = p;
    }
    return p;
}

bool TqxPwr::Open(const std::string& Port, int BaudRate, int Parity) {
    std::string error;
    if (pwr::open(Port, BaudRate, Parity, &error)) return true;
    if (!error.empty()) ShowError(error);
    return false;
}

void TqxPwr::Close() { pwr::close(); }

bool TqxPwr::Opened() const { return pwr::isOpen(); }

bool TqxPwr::ReadChannels() {
    if (!pwr::readChannels()) return false;
    if (pwr::state().ignoredStateBytes > 0)
        LogErrorToFile("TqxPwr", "ReadChannels",
                       "The controller reported " + std::to_string(pwr::state().ignoredStateBytes) +
                           " state bytes beyond 64 channels; they are ignored",
                       false);
    return true;
}

int TqxPwr::ChannelCount() const { return pwr::state().channelCount; }

bool TqxPwr::Channel(int K) const {
    return K >= 0 && K < pwr::kMaxChannels && pwr::state().channels[static_cast<size_t>(K)];
}

void TqxPwr::ClearTables() { pwr::clearTables(); }

void TqxPwr::MarkChannel(int K, bool On) { pwr::mark(K, On); }

bool TqxPwr::ApplyChannels() { return pwr::applyChannels(); }

bool TqxPwr::ReadState() {
    std::string a;
    if (!pwr::command(pwr::ReadState, {}, &a, 2)) return false;
    StateFlags = static_cast<uint8_t>(a[0]);
    LedMask = static_cast<uint8_t>(a[1]);
    return true;
}

bool TqxPwr::WriteState() {
    return pwr::command(pwr::WriteState, std::string{static_cast<char>(StateFlags), static_cast<char>(LedMask)});
}

bool TqxPwr::ReadInterface() {
    std::string a;
    if (!pwr::command(pwr::ReadInterface, {}, &a, 2)) return false;
    BaudIndex = static_cast<uint8_t>(a[0]);
    ParityIndex = static_cast<uint8_t>(a[1]);
    return true;
}

bool TqxPwr::WriteInterface() {
    return pwr::command(pwr::WriteInterface, std::string{static_cast<char>(BaudIndex), static_cast<char>(ParityIndex)});
}

bool TqxPwr::ReadConfig() {
    std::string a;
    if (!pwr::command(pwr::ReadConfig, {}, &a, 10)) return false;
    ConfigFlags = static_cast<uint8_t>(a[0]);
    SoftInterval = static_cast<uint8_t>(a[1]);
    for (size_t i = 0; i < Code.size(); ++i) Code[i] = static_cast<uint8_t>(a[2 + i]);
    return true;
}

bool TqxPwr::WriteConfig() {
    std::string r{static_cast<char>(ConfigFlags), static_cast<char>(SoftInterval)};
    for (uint8_t c : Code) r += static_cast<char>(c);
    return pwr::command(pwr::WriteConfig, r);
}

bool TqxPwr::BeginSetup() { return pwr::command(pwr::BeginSetup, {}); }

bool TqxPwr::EndSetup() { return pwr::command(pwr::EndSetup, {}); }
