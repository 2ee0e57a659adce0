#include "platform/devices/qxCitizenPrinter.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>

#include "platform/devices/TcpClient.h"

namespace qx::devices {

namespace {

std::atomic<int> defaultPortParams{0};

constexpr int kNetTimeoutMs = 1000;
// Automatic status back: four bytes on every change of the printer's state.
constexpr int kStatusBytes = 4;
constexpr int64_t kStatusWaitMs = 500;
constexpr int64_t kStatusRepeatMs = 100;
constexpr int64_t kCheckConnectionMs = 300;
constexpr int64_t kWriteWaitMs = 5000;
constexpr int64_t kOverheatNoteMs = 1000;

const std::string kAsbOn("\x1d\x61\xff", 3);
const std::string kAsbOff("\x1d\x61\x00", 3);
const std::string kBell("\x1b\x1e", 2);

bool bit(uint8_t b, int n) { return (b >> n) & 1; }

// The fixed bits of the printer's answers: an automatic status starts with
// a byte x001xx00 and goes on with three bytes x0xxxxxx with bit 4 clear
// (bit 7 clear in all four); a real-time status byte is 0xx1xx10. Anything
// else (an echo of the request, noise) is no status.
bool isAutomaticStatus(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    return s.size() >= 4 && (b(0) & 0x93) == 0x10 && (b(1) & 0x90) == 0 && (b(2) & 0x90) == 0 && (b(3) & 0x90) == 0;
}
bool isRealTimeStatus(uint8_t b) { return (b & 0x93) == 0x12; }
constexpr const char* kNoStatusAnswer = "неверный ответ на запрос состояния принтера";

} // namespace

void TqxCitizenPrinter::SetDefaultPortParams(int value) { defaultPortParams = value; }
int TqxCitizenPrinter::DefaultPortParams() { return defaultPortParams; }

SerialSettings TqxCitizenPrinter::ProfileSettings(int value, int baudRate) {
    SerialSettings s;
    s.baudRate = baudRate;
    s.dataBits = 8;
    s.parity = Parity::None;
    s.stopBits = StopBits::One;
    s.dtr = false;
    s.xonXoffIn = s.xonXoffOut = false;
    if (value == 0 || value == 2) {
        // Citizen and TM 2000: RTS is the handshake line, output waits on CTS.
        s.rtsCts = true;
        s.rts = true;
    } else {
        s.rtsCts = false;
        s.rts = false;
    }
    return s;
}

SerialTimeouts TqxCitizenPrinter::ProfileTimeouts(int value) {
    SerialTimeouts t;
    if (value != 0 && value != 2) {
        t.readInterval = 150;
        t.readTotalConstant = 150;
        t.writeTotalMultiplier = 0;
    }
    return t;
}

TqxCitizenPrinter::TqxCitizenPrinter(DeviceClock& clock) : clock_(clock), portParams_(defaultPortParams) {
    opener_ = [this](const std::string& name, const SerialSettings& settings) -> std::unique_ptr<SerialLine> {
        return std::make_unique<SerialPort>(name, serialDevicePath(name), settings, clock_);
    };
}

TqxCitizenPrinter::~TqxCitizenPrinter() = default;

void TqxCitizenPrinter::error(std::string text) {
    LastErrorText = std::move(text);
    if (OnError) OnError(*this);
}

void TqxCitizenPrinter::sleepMs(int64_t ms) {
    if (ms > 0) clock_.waitReady(-1, 0, ms);
}

void TqxCitizenPrinter::OpenComPort(const std::string& PortName) {
    CloseComPort();
    IsNetwork = false;
    portName_ = PortName;
    port_ = opener_(PortName, ProfileSettings(portParams_, BaudRate));
    port_->setTimeouts(ProfileTimeouts(portParams_));
    EnableASB(true);
}

void TqxCitizenPrinter::CloseComPort() {
    port_.reset();
    input_.clear();
}

void TqxCitizenPrinter::ConnectNet(const std::string& Address) {
    ErrorFlag = true;
    IsNetwork = true;
    setOffline();
    if (!net_) net_ = std::make_unique<TcpClient>(clock_);
    net_->close();
    host_ = Address;
    hostPort_ = 0;
    // One colon followed by a port number: an IPv4 address or a host name
    // with its port (an IPv6 address has several colons and no port here).
    if (const size_t colon = Address.rfind(':');
        colon != std::string::npos && colon > 0 && Address.find(':') == colon && colon + 1 < Address.size() &&
        Address.size() - colon <= 6 &&
        std::all_of(Address.begin() + long(colon) + 1, Address.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const int port = std::stoi(Address.substr(colon + 1));
        if (port > 0 && port <= 65535) {
            host_ = Address.substr(0, colon);
            hostPort_ = port;
        }
    }
    net_->connect(host_, ConnectedPort(), kNetTimeoutMs);
}

int TqxCitizenPrinter::SendRaw(std::string_view Data) {
    if (IsNetwork) {
        if (!net_ || !net_->connected()) return 0;
        try {
            net_->writeAll(Data, kNetTimeoutMs);
        } catch (const DeviceError&) {
            // The printer went away: the next status request says so.
            net_->close();
            ErrorFlag = true;
            error("disconnect");
            return 0;
        }
        // A send that went out clears no earlier failure: only the
        // printer's status does.
        if (Data.empty()) {
            ErrorFlag = true;
            error("_send string crash");
        }
        return static_cast<int>(Data.size());
    }
    int written = 0;
    if (port_) {
        try {
            port_->write(Data);
            written = static_cast<int>(Data.size());
        } catch (const DeviceError&) {
            written = 0;  // reported below, as every failed write
        }
    }
    if (written == 0) {
        ErrorFlag = true;
        error("_send string crash");
    }
    return written;
}

int TqxCitizenPrinter::Write(std::string_view Data) {
    if (IsNetwork) return SendRaw(Data);
    if (ErrorFlag) {
        // Nothing on this thread clears the flag while we wait: the wait is
        // the grace an earlier failure gets before this write gives up.
        sleepMs(kWriteWaitMs + 1);
        ErrorFlag = true;
        error("Timeout crash");
        return -1;
    }
    int written = 0;
    if (port_ && !Data.empty()) {
        try {
            port_->write(Data);
            written = static_cast<int>(Data.size());
        } catch (const DeviceError&) {
            written = 0;  // reported below
        }
    }
    if (!Data.empty() && written == 0) {
        ErrorFlag = true;
        error("Write string crash");
    }
    return written;
}

void TqxCitizenPrinter::EnableASB(bool On) { SendRaw(On ? kAsbOn : kAsbOff); }

void TqxCitizenPrinter::pollLine(int64_t wait) {
    if (!port_) {
        sleepMs(wait);
        return;
    }
    const SerialTimeouts kept = port_->timeouts();
    SerialTimeouts t;
    t.readInterval = SerialTimeouts::kMax;
    if (wait > 0) {
        t.readTotalMultiplier = SerialTimeouts::kMax;
        t.readTotalConstant = static_cast<uint32_t>(std::min<int64_t>(wait, SerialTimeouts::kMax - 1));
    }
    port_->setTimeouts(t);
    try {
        input_ += port_->read(256);
    } catch (const DeviceError&) {
        // A line that went away answers nothing: the caller's wait for a
        // status ends with the printer offline.
        sleepMs(wait);
    }
    port_->setTimeouts(kept);
}

void TqxCitizenPrinter::dropNoise() {
    while (input_.size() >= kStatusBytes && !isAutomaticStatus(input_)) input_.erase(0, 1);
}

bool TqxCitizenPrinter::takeStatuses() {
    dropNoise();
    if (input_.size() < kStatusBytes) return false;
    while (input_.size() >= kStatusBytes) {
        ApplySerialStatus(std::string_view(input_).substr(0, kStatusBytes));
        input_.erase(0, kStatusBytes);
        dropNoise();
    }
    ErrorFlag = false;
    StatusReceived = true;
    if (OnStatus) OnStatus(*this);
    return true;
}

void TqxCitizenPrinter::ApplySerialStatus(std::string_view Status) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(Status[i]); };
    Flags[DrawerKickOut] = bit(b(0), 2);
    Flags[Offline] = bit(b(0), 3);
    Flags[CoverOpen] = bit(b(0), 5);
    Flags[PaperFeedButton] = bit(b(0), 6);
    Flags[MechanicalError] = bit(b(1), 2);
    Flags[AutoCutterError] = bit(b(1), 3);
    Flags[UnrecoverableError] = bit(b(1), 5);
    Flags[AutoRecoverableError] = bit(b(1), 6);
    Flags[PaperNearEnd1] = bit(b(2), 0);
    Flags[PaperNearEnd2] = bit(b(2), 1);
    Flags[PaperEnd1] = bit(b(2), 2);
    Flags[PaperEnd2] = bit(b(2), 3);
}

void TqxCitizenPrinter::ApplyNetworkStatus(uint8_t Printer, uint8_t OfflineCause, uint8_t Paper) {
    Flags[DrawerKickOut] = bit(Printer, 2);
    Flags[Offline] = bit(Printer, 3);
    Flags[CoverOpen] = bit(OfflineCause, 2);
    Flags[PaperFeedButton] = bit(OfflineCause, 3);
    // The roll sensor's answer: bits 2 and 3 say the paper is near its end,
    // bits 5 and 6 that it has ended.
    const bool nearEnd = (Paper & 0x0C) != 0;
    const bool end = (Paper & 0x60) != 0;
    Flags[PaperNearEnd1] = Flags[PaperNearEnd2] = nearEnd;
    Flags[PaperEnd1] = Flags[PaperEnd2] = end;
}

void TqxCitizenPrinter::ReadStatus() {
    if (IsNetwork) {
        uint8_t answers[5] = {};
        for (uint8_t n = 1; n <= 4; ++n) {
            const char request[3] = {0x10, 0x04, static_cast<char>(n)};
            Write(std::string_view(request, 3));
            if (!net_ || !net_->connected()) throw DeviceError("disconnect");
            const std::string got = net_->read(1, kNetTimeoutMs);
            if (got.empty()) {
                net_->close();
                throw DeviceError("disconnect");
            }
            if (!isRealTimeStatus(static_cast<uint8_t>(got[0]))) {
                // Something answers on the port, but not as a printer.
                net_->close();
                throw DeviceError(kNoStatusAnswer);
            }
            answers[n] = static_cast<uint8_t>(got[0]);
        }
        ErrorFlag = false;
        ApplyNetworkStatus(answers[1], answers[2], answers[4]);
        StatusReceived = true;
        if (OnStatus) OnStatus(*this);
        return;
    }
    if (!takeStatuses()) {
        setOffline();
        error("GetState Crash");
    }
}

void TqxCitizenPrinter::RequestStatus() {
    if (IsNetwork) {
        try {
            ReadStatus();
        } catch (const DeviceError& e) {
            // A printer that went away, or something that is no printer.
            setOffline();
            ErrorFlag = true;
            error(std::string(e.what()) == kNoStatusAnswer ? kNoStatusAnswer : "disconnect");
        }
        return;
    }
    if (port_) {
        // Only old input is dropped: the line just written may still wait
        // in the output buffer, and dropping it would lose it unprinted.
        try {
            port_->purge(true, false);
        } catch (const DeviceError&) {
            // What is left in the buffer is read as a status below and
            // then replaced by the printer's fresh one.
        }
    }
    input_.clear();
    EnableASB(true);
    const int64_t start = clock_.nowMs();
    int64_t waited = 0;
    while ((dropNoise(), input_.size() < kStatusBytes) && waited < kStatusWaitMs) {
        pollLine(kStatusWaitMs - waited);
        waited = clock_.nowMs() - start;
    }
    if (input_.size() < kStatusBytes) {
        setOffline();
        error(std::to_string(waited));
        return;
    }
    ReadStatus();
}

int TqxCitizenPrinter::PrintLine(std::string_view Data) {
    int count = 0;
    for (;;) {
        ErrorFlag = false;
        StatusReceived = false;
        bool done = false;
        if (IsNetwork) {
            count = Write(Data);
        } else {
            count = 0;
            if (port_) {
                try {
                    port_->write(Data);
                    count = static_cast<int>(Data.size());
                } catch (const DeviceError&) {
                    count = 0;  // reported below
                }
            }
        }
        if (count <= 0) error("ошибка печати:   " + std::string(Data));
        const int64_t sent = clock_.nowMs();
        RequestStatus();
        while (!StatusReceived) {
            if (clock_.nowMs() - sent > Timeout) {
                done = true;
                ErrorFlag = true;
                error("ошибка таймаута");
                break;
            }
            sleepMs(kStatusRepeatMs);
            RequestStatus();
        }
        if (!flag(Offline)) return count;
        if (!flag(AutoRecoverableError)) {
            ErrorFlag = true;
            error("не автоматически исправимая ошибка");
            return count;
        }
        // Offline for a while (a hot print head): the printer says by itself
        // when it is ready again, and the line goes once more.
        int64_t noted = clock_.nowMs();
        while (flag(AutoRecoverableError)) {
            const int64_t now = clock_.nowMs();
            if (now - sent > Timeout) {
                // A line that never got out is not printed: the caller sees
                // the error, never a printed line.
                done = true;
                ErrorFlag = true;
                error("ошибка таймаута");
                break;
            }
            if (now - noted >= kOverheatNoteMs) {
                noted = now;
                error("перегрев, жду");
            }
            const int64_t wait =
                std::max<int64_t>(1, std::min(kOverheatNoteMs - (now - noted), Timeout - (now - sent) + 1));
            if (IsNetwork) {
                sleepMs(wait);
            } else {
                pollLine(wait);
                takeStatuses();
            }
        }
        if (done) return count;
    }
}

bool TqxCitizenPrinter::CheckConnection() {
    if (IsNetwork) return net_ && net_->connected();
    StatusReceived = false;
    if (SendRaw(kBell) == 0) return false;
    const int64_t start = clock_.nowMs();
    for (;;) {
        RequestStatus();
        if (StatusReceived) return true;
        if (clock_.nowMs() - start > kCheckConnectionMs) return false;
    }
}

void TqxCitizenPrinter::Initialize() { SendRaw(std::string("\x1b\x40", 2)); }

void TqxCitizenPrinter::SelectCodePage(int N) {
    SendRaw(std::string{'\x1b', '\x74', static_cast<char>(N)});
}

bool TqxCitizenPrinter::PrintBarCode(int Kind, std::string_view Text) {
    if (Text.size() > 255) return false;
    std::string cmd("\x0a\x1b\x21\x20\x1d\x6b", 6);
    cmd += static_cast<char>(Kind);
    cmd += static_cast<char>(Text.size());
    cmd += Text;
    return SendRaw(cmd) > 0;
}

bool TqxCitizenPrinter::IsConnected() const {
    if (IsNetwork) return net_ && net_->connected();
    return port_ != nullptr;
}

bool TqxCitizenPrinter::Reconnect() {
    if (!IsNetwork || !net_) return false;
    try {
        if (!net_->connected()) net_->connect(host_, ConnectedPort(), kNetTimeoutMs);
    } catch (const DeviceError&) {
        return false;
    }
    return net_->connected();
}

void TqxCitizenPrinter::Disconnect() {
    if (IsNetwork && net_) net_->close();
}

void TqxCitizenPrinter::ReleaseNet() { net_.reset(); }

std::string CodesToStr(std::string_view Codes, std::string_view MoreCodes) {
    std::string out;
    for (std::string_view list : {Codes, MoreCodes}) {
        while (!list.empty()) {
            const size_t plus = list.find('+');
            std::string_view item = list.substr(0, plus);
            list = plus == std::string_view::npos ? std::string_view() : list.substr(plus + 1);
            while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
            while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
            int value = 0;
            const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
            // Not a byte's number: nothing is sent for it.
            if (item.empty() || ec != std::errc() || end != item.data() + item.size() || value < 0 || value > 255)
                continue;
            out += static_cast<char>(value);
        }
    }
    return out;
}

} // namespace qx::devices
