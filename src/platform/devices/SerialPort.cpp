// The line is set through the kernel's termios2 interface, which takes any
// speed (14400, 56000, 128000, 256000 among them) and mark and space parity;
// its header cannot stand beside <termios.h>, so this unit includes neither
// that nor anything that pulls it in.
#include "platform/devices/SerialPort.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/os/Folders.h"
#include "platform/os/IniFile.h"
#include "platform/os/TextCase.h"

namespace qx::devices {

namespace {

// n of "COMn" (any case, blanks around ignored), else 0.
int comNumber(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // Requiring four characters means at least one follows "COM", so a bare "COM" gives 0.
    if (name.size() < 4 || qx::os::upperLatin(name.substr(0, 3)) != "COM") return 0;
    int n = 0;
    for (char c : name.substr(3)) {
        // Testing n before the multiplication stops the number at five digits: 9999 may still grow
        // to 99999, a sixth significant digit gives 0, and the int cannot overflow.
        if (c < '0' || c > '9' || n > 9999) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The two parts are joined as they are, so the folder has to come with its trailing separator.
std::string machineSettingsFile() { return qx::os::programHomeFolder() + "Setting.ini"; }

const char* parityName(Parity p) {
    switch (p) {
    case Parity::None: return "нет";
    case Parity::Odd: return "нечет";
    case Parity::Even: return "чет";
    case Parity::Mark: return "маркер";
    case Parity::Space: return "пробел";
    }
    return "?";
}

struct StandardSpeed {
    int baud;
    unsigned code;
};
// The B constants are codes for c_cflag, not numbers to calculate with, hence the table. A speed
// absent from it goes through BOTHER.
constexpr StandardSpeed kStandardSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// A UART reaches most speeds only by a divisor of its clock: a speed within
// this share of the one asked counts as taken.
bool speedTaken(unsigned asked, unsigned got) {
    // For 56000 asked the margin is 1680, so a driver that settles on 57600 (1600 off) passes,
    // while 9600 read back for 14400 does not. A speed of 0 read back counts as refused.
    return got != 0 && std::fabs(static_cast<double>(got) - asked) <= asked * 0.03;
}

// The flags serialLineFlags() decides; the others of the line stay as they are.
constexpr unsigned kLineIflags =
    IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK | IGNPAR;
// Clearing the shifted CBAUD bits leaves the input speed code at zero, which Linux takes as "same
// as output", so one speed serves both directions.
constexpr unsigned kLineCflags =
    CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT) | CLOCAL | CREAD;

} // namespace

// Only translates and checks nothing: configure() refuses values out of range before it calls
// this, and merges the result into the flags the line already has.
SerialLineFlags serialLineFlags(const SerialSettings& s) {
    SerialLineFlags f;
    if (s.parity != Parity::None) f.iflag |= INPCK;
    if (s.xonXoffOut) f.iflag |= IXON;
    if (s.xonXoffIn) f.iflag |= IXOFF;
    f.cflag = CLOCAL | CREAD;
    // Anything other than 5, 6 or 7 falls to CS8, which relies on the 5 to 8 check in configure().
    f.cflag |= s.dataBits == 5 ? CS5 : s.dataBits == 6 ? CS6 : s.dataBits == 7 ? CS7 : CS8;
    switch (s.parity) {
    case Parity::None: break;
    case Parity::Odd: f.cflag |= PARENB | PARODD; break;
    case Parity::Even: f.cflag |= PARENB; break;
    // CMSPAR makes the parity bit constant, and PARODD then picks its value: with it the bit is 1
    // (mark), without it 0 (space).
    case Parity::Mark: f.cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::Space: f.cflag |= PARENB | CMSPAR; break;
    }
    if (s.stopBits == StopBits::Two) f.cflag |= CSTOPB;
    if (s.rtsCts) f.cflag |= CRTSCTS;
    const auto standard = std::find_if(std::begin(kStandardSpeeds), std::end(kStandardSpeeds),
                                       [&](const StandardSpeed& sp) { return sp.baud == s.baudRate; });
    // BOTHER tells the kernel to take the number in c_ospeed instead of a code. 9600 is sent as
    // B9600, while 14400 is not in the table and goes as BOTHER with speed 14400.
    f.cflag |= standard != std::end(kStandardSpeeds) ? standard->code : BOTHER;
    f.speed = static_cast<unsigned>(s.baudRate);
    return f;
}

std::string serialDevicePath(std::string_view portName, const std::string& settingsFile) {
    if (portName.substr(0, 5) == "/dev/") return std::string(portName);
    const int n = comNumber(portName);
    // "COM0" ends here too, since its number is the same 0 that marks a name which is not a COM
    // name.
    if (n <= 0) throw DeviceError("Неизвестный порт \"" + std::string(portName) + "\"");
    const qx::os::IniFile ini(settingsFile);
    // The key is rebuilt from the number, so " com03 " is looked up as COM3.
    const std::string mapped = ini.ReadString("SERIAL_PORTS", "COM" + std::to_string(n), "");
    if (!mapped.empty()) return mapped;
    return "/dev/ttyS" + std::to_string(n - 1);
}

std::string serialDevicePath(std::string_view portName) {
    return serialDevicePath(portName, machineSettingsFile());
}

// Collects in two passes: first the ports mapped in the settings file, then what /dev holds. The
// order matters, because a device already listed under its mapped name is skipped by the second
// pass.
std::vector<SerialPortInfo> ListSerialPorts(const std::string& settingsFile) {
    std::vector<SerialPortInfo> ports;
    // With an error code passed, a device that cannot be checked counts as absent and a /dev that
    // cannot be opened gives an empty list, where the other overloads would throw.
    std::error_code ec;
    auto known = [&](const std::string& device) {
        return std::any_of(ports.begin(), ports.end(), [&](const SerialPortInfo& p) { return p.device == device; });
    };
    const qx::os::IniFile ini(settingsFile);
    for (const std::string& key : ini.ReadSection("SERIAL_PORTS")) {
        const int n = comNumber(key);
        const std::string device = ini.ReadString("SERIAL_PORTS", key, "");
        // When two keys map to one device, the first one read keeps it and the second is left out.
        if (n > 0 && !device.empty() && std::filesystem::exists(device, ec) && !known(device))
            ports.push_back({"COM" + std::to_string(n), device});
    }
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string file = e.path().filename().string();
        if (file.starts_with("ttyS") || file.starts_with("ttyUSB") || file.starts_with("ttyACM"))
            found.push_back(e.path().string());
    }
    // Shorter names first puts the numbers in order within one kind: ttyS2 comes before ttyS10,
    // which plain text order would turn round.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& device : found) {
        if (known(device)) continue;
        const std::string file = device.substr(5);
        if (file.starts_with("ttyS")) {
            // The system makes a file for every possible on-board port; only
            // those with a UART behind them are ports.
            const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            // A port that cannot be opened cannot be asked for its type, so it is left out.
            if (fd < 0) continue;
            serial_struct info{};
            const bool present = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
            ::close(fd);
            if (!present) continue;
            // Skips the four letters of "ttyS" and counts from one, the reverse of
            // serialDevicePath(): ttyS0 becomes COM1.
            const int n = std::atoi(file.c_str() + 4) + 1;
            const std::string name = "COM" + std::to_string(n);
            // If the settings file gives this COM name to some device, serialDevicePath() would
            // lead there and not here. The port is then listed under its device path, which always
            // resolves to itself.
            const bool nameTaken =
                std::any_of(ports.begin(), ports.end(), [&](const SerialPortInfo& p) { return p.name == name; }) ||
                !ini.ReadString("SERIAL_PORTS", name, "").empty();
            ports.push_back({nameTaken ? device : name, device});
        } else {
            // These names carry no COM number of their own, so the path serves as the name;
            // serialDevicePath() accepts it unchanged.
            ports.push_back({device, device});
        }
    }
    return ports;
}

std::vector<SerialPortInfo> ListSerialPorts() { return ListSerialPorts(machineSettingsFile()); }

// Opens, locks, checks that the device is a serial line, and only then changes its settings, so a
// refused port or a wrong device keeps what it had. The destructor does not run when a constructor
// throws, which is why each failure after the open closes fd_ itself.
SerialPort::SerialPort(std::string name, const std::string& device, const SerialSettings& settings, DeviceClock& clock)
    : name_(std::move(name)), device_(device), clock_(clock) {
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        const int e = errno;
        // EBUSY is what open() returns when another holder has set TIOCEXCL, so it gets the same
        // message as a failed lock below.
        if (e == EBUSY) throw DeviceError("Порт " + name_ + " занят другой программой", std::strerror(e));
        fail("Не удалось открыть порт " + name_ + " (" + device_ + ")", e);
    }
    // TIOCEXCL keeps other programs out (but not root); the lock keeps out
    // every other open, a second one of this process included.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // The error is saved first because close() may overwrite errno.
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        throw DeviceError("Порт " + name_ + " занят другой программой", std::strerror(e));
    }
    termios2 t{};
    if (::ioctl(fd_, TCGETS2, &t) != 0) {
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        throw LineStateError("Устройство " + device_ + " не является последовательным портом", std::strerror(e));
    }
    ::ioctl(fd_, TIOCEXCL);
    try {
        configure(settings);
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
    // The driver's counters may have been running before this open. Taking them once and dropping
    // the result makes the present values the baseline, so old faults are not reported as new.
    takeLineErrors();
}

SerialPort::~SerialPort() {
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
}

void SerialPort::fail(const std::string& what, int error) const { throw DeviceError(what, std::strerror(error)); }

// Values that can never work are refused before the line is touched. The rest is set, read back
// and compared, and on a mismatch the old termios goes back. settings_ changes only once the
// driver has accepted the line settings.
void SerialPort::configure(const SerialSettings& s) {
    auto refuse = [&](const std::string& setting) {
        throw DeviceError("Порт " + name_ + " не принимает настройку: " + setting);
    };
    if (s.baudRate <= 0) refuse("скорость " + std::to_string(s.baudRate));
    if (s.dataBits < 5 || s.dataBits > 8) refuse("биты данных " + std::to_string(s.dataBits));
    // termios has a single stop bit flag, CSTOPB, which chooses between one and two.
    if (s.stopBits == StopBits::OneAndHalf) refuse("стоповые биты 1.5");

    termios2 old{};
    if (::ioctl(fd_, TCGETS2, &old) != 0) fail("Порт " + name_ + ": не удалось прочитать настройки", errno);
    const SerialLineFlags flags = serialLineFlags(s);
    termios2 t = old;
    // Clears just the flags this unit decides, then adds the wanted ones, so leftovers of an
    // earlier user go and unrelated bits stay.
    t.c_iflag = (t.c_iflag & ~kLineIflags) | flags.iflag;
    // Output processing, echo, line editing and signal characters would alter or hold back device
    // data: with ICANON a read would wait for a line end, and with ISIG a data byte could raise a
    // signal.
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag = (t.c_cflag & ~kLineCflags) | flags.cflag;
    t.c_ispeed = t.c_ospeed = flags.speed;
    // With both at 0 a read returns at once, with 0 bytes if nothing is there. All waiting is left
    // to read() and the clock.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    // The XON and XOFF characters that IXON and IXOFF act on; setting them here keeps values of an
    // earlier user from staying in force.
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    if (::ioctl(fd_, TCSETS2, &t) != 0) {
        const int e = errno;
        ::ioctl(fd_, TCSETS2, &old);
        throw DeviceError("Порт " + name_ + " не принимает настройки линии", std::strerror(e));
    }

    // The driver may keep what it cannot do without saying so: read back.
    termios2 got{};
    ::ioctl(fd_, TCGETS2, &got);
    std::string refused;
    // The chain stops at the first difference, so the message names one setting even if the driver
    // changed several.
    if (!speedTaken(static_cast<unsigned>(s.baudRate), got.c_ospeed)) refused = "скорость " + std::to_string(s.baudRate);
    else if ((got.c_cflag & CSIZE) != (t.c_cflag & CSIZE)) refused = "биты данных " + std::to_string(s.dataBits);
    else if ((got.c_cflag & (PARENB | PARODD | CMSPAR)) != (t.c_cflag & (PARENB | PARODD | CMSPAR)))
        refused = std::string("четность \"") + parityName(s.parity) + "\"";
    else if ((got.c_cflag & CSTOPB) != (t.c_cflag & CSTOPB)) refused = "стоповые биты 2";
    else if ((got.c_cflag & CRTSCTS) != (t.c_cflag & CRTSCTS)) refused = "аппаратное управление потоком";
    if (!refused.empty()) {
        ::ioctl(fd_, TCSETS2, &old);
        refuse(refused);
    }
    settings_ = s;
    // With hardware handshake the driver moves RTS itself, and setting it by hand would interfere.
    if (!s.rtsCts) setRts(s.rts);
    setDtr(s.dtr);
}

namespace {

// Lines a pseudo-terminal or a USB adapter without them does not have are
// no fault: the device simply does not use them.
bool noModemLines(int error) { return error == ENOTTY || error == EINVAL || error == EIO; }

} // namespace

void SerialPort::setDtr(bool on) {
    // TIOCMBIS and TIOCMBIC change only the bits passed, so RTS is left as it is.
    int bit = TIOCM_DTR;
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0 && !noModemLines(errno))
        fail("Порт " + name_ + ": не удалось установить линию DTR", errno);
    settings_.dtr = on;
}

void SerialPort::setRts(bool on) {
    int bit = TIOCM_RTS;
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0 && !noModemLines(errno))
        fail("Порт " + name_ + ": не удалось установить линию RTS", errno);
    settings_.rts = on;
}

// One attempt without waiting. An empty result covers both "nothing there" and a line that has
// hung up; read() polls to tell them apart.
std::string SerialPort::readAvailable(size_t count) {
    std::string out(count, '\0');
    for (;;) {
        const ssize_t r = ::read(fd_, out.data(), count);
        if (r >= 0) {
            out.resize(static_cast<size_t>(r));
            return out;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return {};
        fail("Порт " + name_ + " недоступен", errno);
    }
}

// Two combinations of time-outs have a meaning of their own and are handled first. All others run
// the loop below, which stops at the bytes asked, at the total time, or at too long a pause, and
// returns what has come by then.
std::string SerialPort::read(size_t count) {
    std::string got;
    if (count == 0) return got;
    const SerialTimeouts& t = timeouts_;
    constexpr uint32_t kMax = SerialTimeouts::kMax;
    if (t.readInterval == kMax && t.readTotalMultiplier == 0 && t.readTotalConstant == 0) return readAvailable(count);
    if (t.readInterval == kMax && t.readTotalMultiplier == kMax && t.readTotalConstant > 0 &&
        t.readTotalConstant < kMax) {
        got = readAvailable(count);
        if (got.empty() && clock_.waitReady(fd_, POLLIN, t.readTotalConstant)) got = readAvailable(count);
        return got;
    }
    const bool total = t.readTotalMultiplier != 0 || t.readTotalConstant != 0;
    const bool interval = t.readInterval != 0 && t.readInterval != kMax;
    // Fixed once for the whole call: 20 bytes with multiplier 10 and constant 100 may take 300 ms,
    // however the bytes are spread.
    const int64_t deadline = clock_.nowMs() + static_cast<int64_t>(t.readTotalMultiplier) * static_cast<int64_t>(count) +
                             static_cast<int64_t>(t.readTotalConstant);
    int64_t lastByte = 0;
    while (got.size() < count) {
        const int64_t now = clock_.nowMs();
        // Negative means no limit has been found yet; it stays so when neither total nor interval
        // applies.
        int64_t wait = -1;
        if (total) {
            if (now >= deadline) break;
            wait = deadline - now;
        }
        // The pause counts only after the first byte. With an interval of 50, a last byte at 1000
        // and now 1030, 20 ms are left, and the shorter of that and the total is waited.
        if (interval && !got.empty()) {
            const int64_t left = lastByte + t.readInterval - now;
            if (left <= 0) break;
            wait = wait < 0 ? left : std::min(wait, left);
        }
        // Does not decide that time is up: the checks at the top of the loop do that with a fresh
        // clock reading.
        if (!clock_.waitReady(fd_, POLLIN, wait)) continue;
        const std::string chunk = readAvailable(count - got.size());
        if (chunk.empty()) {
            // Ready but nothing to read: the other end has hung up.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) break;
            continue;
        }
        got += chunk;
        lastByte = clock_.nowMs();
    }
    return got;
}

// Returns once the driver has taken the bytes, which may be before they leave the line. The
// deadline covers the whole call and is not extended by progress: 96 bytes with multiplier 2 and
// constant 500 get 692 ms. When it raises, part of the bytes may already have been taken.
void SerialPort::write(std::string_view bytes) {
    const SerialTimeouts& t = timeouts_;
    const bool limited = t.writeTotalMultiplier != 0 || t.writeTotalConstant != 0;
    const int64_t deadline =
        clock_.nowMs() + (limited ? static_cast<int64_t>(t.writeTotalMultiplier) * static_cast<int64_t>(bytes.size()) +
                                        static_cast<int64_t>(t.writeTotalConstant)
                                  : static_cast<int64_t>(SerialTimeouts::kDefaultWriteMs));
    while (!bytes.empty()) {
        const ssize_t w = ::write(fd_, bytes.data(), bytes.size());
        if (w > 0) {
            bytes.remove_prefix(static_cast<size_t>(w));
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN) fail("Порт " + name_ + ": ошибка записи", errno);
        // Reached only when the driver has no room, so a write that goes straight through is never
        // stopped by the clock.
        const int64_t wait = deadline - clock_.nowMs();
        if (wait <= 0) throw DeviceError("Порт " + name_ + ": устройство не принимает данные (истекло время записи)");
        clock_.waitReady(fd_, POLLOUT, wait);
    }
}

size_t SerialPort::bytesWaiting() {
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0) fail("Порт " + name_ + " недоступен", errno);
    return static_cast<size_t>(n);
}

void SerialPort::purge(bool input, bool output) {
    if (!input && !output) return;
    const int what = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    if (::ioctl(fd_, TCFLSH, what) != 0) fail("Порт " + name_ + ": не удалось очистить буферы", errno);
}

// The driver's counters only accumulate, so a fault shows as a difference from the values kept by
// the previous call. With frame at 7 then and 9 now, framing is true once, and the next call gives
// false unless it moves again.
SerialLineErrors SerialPort::takeLineErrors() {
    serial_icounter_struct c{};
    SerialLineErrors e;
    if (::ioctl(fd_, TIOCGICOUNT, &c) != 0) return e;  // a line without counters reports none
    e.framing = c.frame != counters_.frame;
    e.parity = c.parity != counters_.parity;
    e.overrun = c.overrun != counters_.overrun;
    e.breakSeen = c.brk != counters_.brk;
    e.inputOverflow = c.buf_overrun != counters_.bufOverrun;
    counters_ = {c.frame, c.parity, c.overrun, c.brk, c.buf_overrun};
    return e;
}

// Keyed by device file, so two names for one device, such as "COM1" and "/dev/ttyS0" by default,
// share a port. The map holds weak pointers and so does not keep a port open; an expired entry is
// simply filled again.
std::shared_ptr<SerialPort> SerialPort::openShared(const std::string& portName, const SerialSettings& settings) {
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<SerialPort>> open;
    const std::string device = serialDevicePath(portName);
    // Held through the opening as well: otherwise two threads could both find no port, and the
    // second would fail on the first one's lock.
    std::lock_guard guard(lock);
    if (auto port = open[device].lock()) {
        // Compares every field with the present settings, including DTR and RTS as setDtr() and
        // setRts() last left them.
        if (!(port->settings() == settings))
            throw DeviceError("Порт " + portName + " уже открыт другим устройством с другими настройками");
        return port;
    }
    auto port = std::make_shared<SerialPort>(portName, device, settings);
    open[device] = port;
    return port;
}

SerialReader::SerialReader(std::shared_ptr<SerialPort> port, Sink sink, ErrorSink onError)
    : port_(std::move(port)), sink_(std::move(sink)), onError_(std::move(onError)) {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) throw DeviceError("Не удалось запустить чтение порта " + port_->name(), std::strerror(errno));
    // Started last, because run() uses port_, sink_ and wake_ from its first step.
    thread_ = std::thread([this] { run(); });
}

SerialReader::~SerialReader() {
    // The thread polls wake_, so it has to end before the descriptor is closed.
    stop();
    if (wake_ >= 0) ::close(wake_);
}

// Must not be called from the sink or onError: they run on the reader's thread, which cannot join
// itself. A repeated call finds nothing to join and returns.
void SerialReader::stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    // The eventfd is never read, so it stays readable and ends the thread even if this write comes
    // before the next poll.
    [[maybe_unused]] const ssize_t w = ::write(wake_, &one, sizeof one);
    thread_.join();
}

// Waits on the port and wake_ together without a time limit. It reads the descriptor directly, so
// the port's time-outs play no part here.
void SerialReader::run() {
    std::string buffer(4096, '\0');
    for (;;) {
        pollfd p[2] = {{port_->fd(), POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Checked before the port, so data that is waiting when stop() is called is not handed on.
        if (p[1].revents) return;
        if (!p[0].revents) continue;
        const ssize_t r = ::read(port_->fd(), buffer.data(), buffer.size());
        if (r > 0) {
            sink_(buffer.substr(0, static_cast<size_t>(r)));
            continue;
        }
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // With VMIN at 0 an empty read also gives 0, so 0 means the port is gone only together
        // with a hang-up or error.
        if (r == 0 && !(p[0].revents & (POLLHUP | POLLERR))) continue;
        if (onError_) onError_("Порт " + port_->name() + " недоступен");
        return;
    }
}

} // namespace qx::devices
