/*
 * Checks the serial port against a pseudo-terminal whose other end is played by a scripted peer:
 * line settings, time-outs, purging, sharing, port names and the reader. Tests of time-outs pass a
 * fake clock to both port and peer, so elapsed times can be compared exactly. The bytes themselves
 * still travel through the system in real time, which is why some tests poll with short sleeps
 * before they read. The reader tests at the end run on real time throughout.
 */
#include "platform/devices/SerialPort.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/Application.h"
#include "support/FakeClock.h"
#include "support/PtyPeer.h"
#include "support/TempDir.h"

using qx::devices::DeviceError;
using qx::devices::Parity;
using qx::devices::SerialPort;
using qx::devices::SerialSettings;
using qx::devices::SerialTimeouts;
using qx::devices::StopBits;
using qx::test::FakeClock;
using qx::test::PtyPeer;

namespace {

// Runs f and gives the text of its DeviceError, or an empty string when nothing was thrown;
// exceptions of other types pass through.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DeviceError& e) {
        return e.what();
    }
    return {};
}

SerialSettings line(int baud, int dataBits, Parity parity, StopBits stop, bool rtsCts = false) {
    SerialSettings s;
    s.baudRate = baud;
    s.dataBits = dataBits;
    s.parity = parity;
    s.stopBits = stop;
    s.rtsCts = rtsCts;
    return s;
}

TEST(SerialPort, LineSettingsAreSetAndReadBackOnTheOtherEnd) {
    // A pseudo-terminal keeps speeds, stop bits and the handshake; it always
    // carries 8 data bits without parity.
    for (const SerialSettings& s : {line(256000, 8, Parity::None, StopBits::One), line(14400, 8, Parity::None, StopBits::Two),
                                    line(56000, 8, Parity::None, StopBits::One, true),
                                    line(128000, 8, Parity::None, StopBits::Two), line(115200, 8, Parity::None, StopBits::One)}) {
        // A new pair for each case, so no setting is left over from the one before.
        PtyPeer peer;
        SerialPort port("COM1", peer.device(), s);
        const PtyPeer::Line got = peer.line();
        // The line is compared first with the flags the port code computes and then with the
        // settings asked for. A mistake in serialLineFlags would pass the first check but not the
        // others.
        EXPECT_EQ(got, PtyPeer::decode(qx::devices::serialLineFlags(s).cflag, static_cast<unsigned>(s.baudRate))) << s.baudRate;
        EXPECT_EQ(got.speed, static_cast<unsigned>(s.baudRate));
        EXPECT_EQ(got.twoStopBits, s.stopBits == StopBits::Two) << s.baudRate;
        EXPECT_EQ(got.rtsCts, s.rtsCts) << s.baudRate;
    }
}

TEST(SerialPort, DataBitsAndParityBecomeTheLineFlagsAndALineThatDropsThemRefusesByName) {
    struct Case {
        SerialSettings settings;
        // After speed and data bits come parity on, odd, fixed parity, two stop bits and
        // handshake. Mark is fixed parity with the odd flag set, space is fixed parity without it.
        PtyPeer::Line flags;
        const char* refusal;  // on a pseudo-terminal, which takes neither
    } cases[] = {
        {line(256000, 7, Parity::Even, StopBits::One), {256000, 7, true, false, false, false, false}, "биты данных 7"},
        {line(9600, 8, Parity::Mark, StopBits::One), {9600, 8, true, true, true, false, false}, "четность \"маркер\""},
        {line(9600, 8, Parity::Space, StopBits::Two), {9600, 8, true, false, true, true, false}, "четность \"пробел\""},
        {line(4800, 5, Parity::Odd, StopBits::One), {4800, 5, true, true, false, false, false}, "биты данных 5"},
    };
    for (const Case& c : cases) {
        // The flags are checked without a port, because a pseudo-terminal cannot carry them.
        const auto flags = qx::devices::serialLineFlags(c.settings);
        EXPECT_EQ(PtyPeer::decode(flags.cflag, flags.speed), c.flags) << c.refusal;
        PtyPeer peer;
        // Opening must fail when the line reads back differently from what was asked. Where both
        // data bits and parity are dropped, as with 7 bits and even, the message names the data
        // bits.
        EXPECT_EQ(errorOf([&] { SerialPort port("COM1", peer.device(), c.settings); }),
                  std::string("Порт COM1 не принимает настройку: ") + c.refusal);
    }
}

TEST(SerialPort, ASettingTheLineCannotTakeIsRefusedByNameAndTheLineKeepsItsOwn) {
    PtyPeer peer;
    SerialPort port("COM2", peer.device());
    SerialSettings half;
    half.stopBits = StopBits::OneAndHalf;
    // A refused configure must change neither the line nor the settings the port reports: both are
    // still at the defaults, 9600 baud and 8 bits, at the end.
    EXPECT_EQ(errorOf([&] { port.configure(half); }), "Порт COM2 не принимает настройку: стоповые биты 1.5");
    SerialSettings four;
    four.dataBits = 4;
    EXPECT_EQ(errorOf([&] { port.configure(four); }), "Порт COM2 не принимает настройку: биты данных 4");
    EXPECT_EQ(peer.line().speed, 9600u);
    EXPECT_EQ(peer.line().dataBits, 8);
    EXPECT_EQ(port.settings(), SerialSettings{});
}

TEST(SerialPort, ReadTimeoutsAgainstAPeerThatSendsThreeBytesAndPauses) {
    constexpr uint32_t kMax = SerialTimeouts::kMax;
    struct Case {
        const char* name;
        // The values are the longest gap between bytes, the time per requested byte and a
        // constant. For the six bytes requested, {2000, 10, 300} allows 6 * 10 + 300 = 360 ms in
        // total. With {200, 10, 5000} the total is 5060, so the 200 ms gap after "abc" ends the
        // read first.
        SerialTimeouts timeouts;
        std::string read;
        int64_t at;  // the clock when the read returns
    } cases[] = {
        {"interval only", {100, 0, 0}, "abc", 100},
        {"total only", {0, 0, 500}, "abc", 500},
        {"both, total first", {2000, 10, 300}, "abc", 360},
        {"both, interval first", {200, 10, 5000}, "abc", 200},
        {"interval longer than the pause", {2000, 0, 0}, "abcdef", 1000},
        {"nothing waits", {kMax, 0, 0}, "abc", 0},
        {"first bytes within the constant", {kMax, kMax, 700}, "abc", 0},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        PtyPeer peer(&clock);
        peer.answer("abc").pause(1000).answer("def");
        SerialPort port("COM3", peer.device(), {}, clock);
        port.setTimeouts(c.timeouts);
        peer.start();
        // The sleeps are real time, at most 2 seconds, and leave the fake clock at 0, the time
        // these cases expect.
        if (c.timeouts.readInterval == kMax) {
            // These read what is there: let the first bytes arrive.
            for (int i = 0; i < 400 && port.bytesWaiting() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(port.read(6), c.read) << c.name;
        EXPECT_EQ(clock.nowMs(), c.at) << c.name;
        // Carries the peer past its pause of 1000 so its script can end even when the read
        // returned early.
        clock.advance(2000);
        EXPECT_TRUE(peer.finish()) << c.name;
    }
}

TEST(SerialPort, NoDataWithinTheConstantGivesAnEmptyRead) {
    FakeClock clock;
    PtyPeer peer(&clock);
    SerialPort port("COM3", peer.device(), {}, clock);
    // Both fields at kMax with a constant mean: return as soon as anything arrives, else give up
    // after the constant. Silence gives an empty string at 700 ms, not an exception.
    port.setTimeouts({SerialTimeouts::kMax, SerialTimeouts::kMax, 700});
    EXPECT_EQ(port.read(10), "");
    EXPECT_EQ(clock.nowMs(), 700);
}

TEST(SerialPort, PurgeDropsWaitingInput) {
    PtyPeer peer;
    peer.answer("xyz");
    SerialPort port("COM4", peer.device());
    peer.start();
    ASSERT_TRUE(peer.finish());
    // The peer having finished writing does not yet mean the port can see the bytes, so the test
    // waits until all three are counted.
    for (int i = 0; i < 400 && port.bytesWaiting() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(port.bytesWaiting(), 3u);
    port.purge(true, false);
    EXPECT_EQ(port.bytesWaiting(), 0u);
    // Makes the read return at once with whatever waits, so an empty result shows that the purge
    // left nothing behind.
    port.setTimeouts({SerialTimeouts::kMax, 0, 0});
    EXPECT_EQ(port.read(10), "");
}

TEST(SerialPort, WritesReachThePeerAndAStuckPeerEndsTheWriteAtItsTimeout) {
    FakeClock clock;
    PtyPeer peer(&clock);
    // '@' is no hexadecimal digit, so the escape ends after 1b and the text starts with the two
    // bytes ESC and '@'.
    peer.expect("\x1b@hello");
    SerialPort port("COM5", peer.device(), {}, clock);
    peer.start();
    port.write("\x1b@hello");
    EXPECT_TRUE(peer.finish());
    EXPECT_EQ(peer.received(), "\x1b@hello");

    // The peer reads nothing more: the line's buffer fills and the write
    // time-out ends the write.
    port.setTimeouts({0, 0, 0, 0, 250});
    // 4 MiB is far more than a pseudo-terminal buffers, so the write must block with nobody
    // reading. The fifth time-out, 250, then ends it, and the clock shows exactly that.
    const std::string big(4 << 20, 'x');
    EXPECT_EQ(errorOf([&] { port.write(big); }), "Порт COM5: устройство не принимает данные (истекло время записи)");
    EXPECT_EQ(clock.nowMs(), 250);
}

TEST(SerialPort, AnXoffHeldPastTheDefaultTimeoutEndsAWriteWithoutItsOwnTimeout) {
    FakeClock clock;
    PtyPeer peer(&clock);
    peer.answer("\x13");  // XOFF, and never XON
    SerialSettings s;
    // Without this flag the XOFF byte would be plain input and would not hold back the output.
    s.xonXoffOut = true;
    SerialPort port("COM6", peer.device(), s, clock);
    peer.start();
    // The XOFF must have been sent before the write starts.
    ASSERT_TRUE(peer.finish());
    const std::string big(4 << 20, 'x');
    EXPECT_EQ(errorOf([&] { port.write(big); }), "Порт COM6: устройство не принимает данные (истекло время записи)");
    // No time-outs were set on this port, so the default limit applies; without one the write
    // would wait for an XON that never comes.
    EXPECT_EQ(clock.nowMs(), SerialTimeouts::kDefaultWriteMs);
}

TEST(SerialPort, ASecondExclusiveOpenIsRefused) {
    PtyPeer peer;
    SerialPort first("COM6", peer.device());
    // The refusal holds within one process too, although the message speaks of another program.
    EXPECT_EQ(errorOf([&] { SerialPort second("COM6", peer.device()); }), "Порт COM6 занят другой программой");
}

TEST(SerialPort, DevicesOnOnePortShareItAndTheLastOneClosesIt) {
    PtyPeer peer;
    qx::test::TempDir home;
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before openShared looks the port up.
    std::ofstream(home / "Setting.ini") << "[SERIAL_PORTS]\nCOM9=" << peer.device() << "\n";
    setenv("QUAXEL_HOME", home.path().c_str(), 1);
    auto scanner = SerialPort::openShared("COM9", {});
    // Port names are matched without case, so "com9" gives the same object as "COM9".
    auto display = SerialPort::openShared("com9", {});
    EXPECT_EQ(scanner.get(), display.get());
    SerialSettings other;
    other.baudRate = 4800;
    // Sharing requires equal settings, since a second device with another speed would change the
    // line under the first.
    EXPECT_EQ(errorOf([&] { SerialPort::openShared("COM9", other); }),
              "Порт COM9 уже открыт другим устройством с другими настройками");
    scanner.reset();
    // One holder is left, so the port is still open and an exclusive open fails. It succeeds once
    // display has let go as well.
    EXPECT_NE(errorOf([&] { SerialPort again("COM9", peer.device()); }), "");
    display.reset();
    EXPECT_EQ(errorOf([&] { SerialPort again("COM9", peer.device()); }), "");
    // The variable belongs to the whole process and would otherwise lead later tests to a folder
    // of this one.
    unsetenv("QUAXEL_HOME");
}

TEST(SerialPort, PortNamesMapToDeviceFiles) {
    qx::test::TempDir home;
    const std::string ini = (home / "Setting.ini").string();
    std::ofstream(ini) << "[SERIAL_PORTS]\nCOM3=/dev/ttyUSB0\n";
    struct Case {
        const char* name;
        const char* device;  // "" when refused
    } cases[] = {
        {"COM1", "/dev/ttyS0"}, {"com2", "/dev/ttyS1"},       {"COM3", "/dev/ttyUSB0"}, {"/dev/ttyACM0", "/dev/ttyACM0"},
        {"LPT1", ""},           {"COM", ""},                  {"COM0", ""},             {"COMx", ""},
    };
    // COM numbers start at 1 and ttyS numbers at 0, so COM2 is ttyS1 and COM0 has no device. An
    // entry in the ini file replaces that rule, as for COM3, and a device path is taken as it is.
    for (const Case& c : cases) {
        // Stays empty when the lookup throws, which is how the table marks a refusal.
        std::string got;
        try {
            got = qx::devices::serialDevicePath(c.name, ini);
        } catch (const DeviceError&) {
        }
        EXPECT_EQ(got, c.device) << c.name;
    }
}

TEST(SerialPort, TheListHasTheMappedPorts) {
    PtyPeer peer;
    qx::test::TempDir home;
    const std::string ini = (home / "Setting.ini").string();
    std::ofstream(ini) << "[SERIAL_PORTS]\nCOM7=" << peer.device() << "\nCOM8=/dev/no-such-port\n";
    const auto ports = qx::devices::ListSerialPorts(ini);
    ASSERT_FALSE(ports.empty());
    // Mapped ports come ahead of others the machine may have. COM8 is mapped too but is left out,
    // as its device does not exist.
    EXPECT_EQ(ports.front().name, "COM7");
    EXPECT_EQ(ports.front().device, peer.device());
    for (const auto& p : ports) EXPECT_NE(p.name, "COM8");
}

TEST(SerialReader, AFloodOfBytesReachesTheMainThreadInOrder) {
    auto& app = qx::ui::Application::instance();
    PtyPeer peer;
    constexpr size_t kBytes = 100000;
    peer.flood(kBytes);
    auto port = std::make_shared<SerialPort>("COM1", peer.device());
    std::string got;
    const auto mainThread = std::this_thread::get_id();
    bool offThread = false;
    qx::devices::SerialReader reader(port, [&](std::string chunk) {
        // The chunk is moved into the posted function because the callback's own string is gone by
        // the time it runs. The variables got and offThread are touched there, on the main thread,
        // and so need no lock.
        app.postFromThread([&, chunk = std::move(chunk)] {
            offThread |= std::this_thread::get_id() != mainThread;
            got += chunk;
        });
    });
    peer.start();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Posted functions run inside processMessages, so the loop must keep calling it; the 30
    // seconds keep lost bytes from hanging the test.
    while (got.size() < kBytes && std::chrono::steady_clock::now() < until) {
        app.processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reader.stop();
    // An assertion that ends the test, because the loop below indexes got up to kBytes.
    ASSERT_EQ(got.size(), kBytes);
    EXPECT_FALSE(offThread);
    for (size_t i = 0; i < kBytes; ++i)
        if (got[i] != PtyPeer::floodByte(i)) FAIL() << "byte " << i << " out of order";
}

TEST(SerialReader, APortThatGoesAwayIsReportedOnce) {
    // Held by pointer so the test can destroy the peer while the port is still open.
    auto peer = std::make_unique<PtyPeer>();
    auto port = std::make_shared<SerialPort>("COM1", peer->device());
    // Atomic because the loop below reads it while the callback may raise it on the reader's
    // thread.
    std::atomic<int> errors{0};
    std::string message;
    std::mutex lock;
    qx::devices::SerialReader reader(port, [](std::string) {}, [&](const std::string& m) {
        std::lock_guard guard(lock);
        // The text is stored before the count goes up, so whoever sees a non-zero count finds the
        // message in place.
        message = m;
        ++errors;
    });
    // Destroying the peer closes the other end of the line, which the reader must notice without
    // any call from the test.
    peer.reset();
    for (int i = 0; i < 400 && errors == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    reader.stop();
    // Counted after the reader has stopped, so a repeated report up to then would show as 2.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(message, "Порт COM1 недоступен");
}

} // namespace
