// The power-relay controller's frame layer: CRC-8, frames, answers that
// are refused, the line each open sets and the switch tables as commands.

#include "platform/devices/PowerRelay.h"
#include "platform/devices/SerialPort.h"

#include "support/FakeSerialPort.h"
#include "support/PtyPeer.h"

#include <gtest/gtest.h>

namespace pwr = qx::devices::pwr;

namespace {

std::string pwrBytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

TEST(PowerRelayFrames, CrcAndTheStateRequest) {
    EXPECT_EQ(pwr::crc8("123456789"), 0x0B);
    EXPECT_EQ(pwr::frame(pwr::ReadChannels, {}), pwrBytes({0xE2, 0x03, 0x47, 0x11}));
    const std::string f = pwr::frame(pwr::ChannelsOn, pwrBytes({3, 0x0B}));
    EXPECT_EQ(f.substr(0, 5), pwrBytes({0xE2, 0x05, 0x42, 3, 0x0B}));
    EXPECT_EQ(pwr::crc8(std::string_view(f).substr(1)), 0);  // the CRC closes the frame
}

TEST(PowerRelayFrames, OnlyWholeFramesWithAGoodCrcAreAnswers) {
    const std::string good = pwr::frame(0, pwrBytes({0x21, 0x80}));
    std::string badCrc = good;
    badCrc.back() = static_cast<char>(badCrc.back() ^ 1);
    std::string badStart = good;
    badStart[0] = static_cast<char>(0xE3);
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"good", good, true},
        {"wrong CRC", badCrc, false},
        {"wrong start", badStart, false},
        {"short of its length", good.substr(0, good.size() - 1), false},
        {"longer than its length", good + std::string(1, '\0'), false},
        {"three bytes", good.substr(0, 3), false},
    };
    for (const Case& c : cases) {
        uint8_t code = 0xFF;
        std::string data;
        EXPECT_EQ(pwr::parseAnswer(c.bytes, code, data), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(data, pwrBytes({0x21, 0x80}));
        }
    }
}

TEST(PowerRelayLine, EachOpenSetsSpeedParityAndTimeOuts) {
    qx::test::FakeSerialPort* line = nullptr;
    auto saved = pwr::setLineOpener([&](const std::string& name) {
        auto l = std::make_unique<qx::test::FakeSerialPort>(name);
        line = l.get();
        return l;
    });
    struct Case {
        int baud, parity;
        qx::devices::Parity expected;
        uint32_t interval, perByte;
    } cases[] = {
        {38400, 0, qx::devices::Parity::None, 5, 1},  {9600, 1, qx::devices::Parity::Mark, 5, 1},
        {300, 2, qx::devices::Parity::Space, 8, 4},   {19200, 3, qx::devices::Parity::Even, 5, 1},
        {115200, 4, qx::devices::Parity::Odd, 5, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pwr::open("COM7", c.baud, c.parity));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->settings().baudRate, c.baud);
        EXPECT_EQ(line->settings().parity, c.expected) << c.parity;
        EXPECT_EQ(line->settings().dataBits, 8);
        EXPECT_TRUE(line->settings().dtr && line->settings().rts);
        EXPECT_EQ(line->timeouts().readInterval, c.interval);
        EXPECT_EQ(line->timeouts().readTotalMultiplier, c.perByte);
        EXPECT_EQ(line->timeouts().readTotalConstant, 400u);
    }
    // Switch tables: channels 3, 4 and 6 on, 5 off; nothing marked sends nothing.
    pwr::state().channelCount = 8;
    pwr::clearTables();
    ASSERT_TRUE(pwr::applyChannels());
    EXPECT_TRUE(line->writes().empty());
    // The fake line drops what waits at each purge: no answer, the "on" part fails.
    pwr::mark(3, true);
    pwr::mark(4, true);
    pwr::mark(6, true);
    pwr::mark(5, false);
    EXPECT_FALSE(pwr::applyChannels());
    EXPECT_EQ(line->writes().back().bytes, pwr::frame(pwr::ChannelsOn, pwrBytes({3, 0x0B})));
    EXPECT_EQ(line->writes().size(), 1u);  // the off part is not sent after a failure
    pwr::close();
    EXPECT_FALSE(pwr::isOpen());
    pwr::setLineOpener(saved);
}

TEST(PowerRelayLine, APortAnotherHolderHasOpenIsRefusedWithoutAMessage) {
    qx::test::PtyPeer peer;
    {
        qx::devices::SerialPort holder("scanner", peer.device());
        std::string error;
        EXPECT_FALSE(pwr::open(peer.device(), 38400, 0, &error));
        EXPECT_TRUE(error.empty());
        EXPECT_FALSE(pwr::isOpen());
    }
    EXPECT_TRUE(pwr::open(peer.device(), 38400, 0));
    pwr::close();
}

} // namespace

namespace {

// A port name that leads to no serial line (here /dev/null) cannot have its
// line state read: the open says so and leaves the port closed.
TEST(PowerRelayLine, ADeviceThatIsNoSerialLineIsRefusedNamingTheStep) {
    auto saved = pwr::setLineOpener([](const std::string& name) {
        return std::unique_ptr<qx::devices::SerialLine>(std::make_unique<qx::devices::SerialPort>(name, "/dev/null"));
    });
    std::string error;
    EXPECT_FALSE(pwr::open("COM5", 38400, 0, &error));
    EXPECT_EQ(error, "Ошибка при открытии порта (GetCommState)");
    EXPECT_FALSE(pwr::isOpen());
    pwr::setLineOpener(saved);
}

} // namespace
