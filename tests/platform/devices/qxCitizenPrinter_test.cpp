/*
 * Drives the receipt printer driver over three kinds of line and checks the bytes it sends, the
 * flags it decodes and the errors it reports. Serial behaviour runs on a pseudo-terminal peer or
 * on a fake port put in through SetPortOpener, network behaviour on a loopback peer reached
 * through ConnectNet. A printed line counts as done once a well-formed status follows it, so most
 * scripts pair a line with a status request and an answer. Tests of long waits hand the driver a
 * fake clock. Port openers, NetPort and the default port profile must be set before the line is
 * opened, because opening is what uses them.
 */
#include "platform/devices/qxCitizenPrinter.h"

#include <gtest/gtest.h>

#include "support/FakeClock.h"
#include "support/FakeSerialPort.h"
#include "support/LoopbackPeer.h"
#include "support/PtyPeer.h"

using qx::devices::CodesToStr;
using qx::devices::SerialLine;
using qx::devices::SerialSettings;
using qx::devices::TqxCitizenPrinter;
using qx::test::FakeClock;
using qx::test::FakeSerialPort;
using qx::test::LoopbackPeer;
using qx::test::PtyPeer;

namespace {

const std::string kCitizenAsbOn("\x1d\x61\xff", 3);
// The explicit length keeps the three zero bytes; built from the literal alone, the string would
// end after 0x10.
const std::string kCitizenReady("\x10\x00\x00\x00", 4);
// Offline because of an error the printer recovers from (a hot head).
const std::string kCitizenOverheat("\x18\x40\x00\x00", 4);

// A driver on a peer's pseudo-terminal, with the texts of its errors.
struct CitizenOnPty {
    // The opener and the error handler go in before OpenComPort, so that opening already uses the
    // peer and its errors are recorded too. The opener holds the peer and the clock by reference
    // and the handler holds this, so both arguments must outlive the object, and it must stay
    // where it was built.
    explicit CitizenOnPty(PtyPeer& peer, qx::devices::DeviceClock& clock = qx::devices::systemClock())
        : printer(clock) {
        // The port name is just a label here: the device that gets opened is the peer's, whatever
        // name the driver asks for.
        printer.SetPortOpener([&peer, &clock](const std::string& name, const SerialSettings& s) {
            return std::unique_ptr<SerialLine>(new qx::devices::SerialPort(name, peer.device(), s, clock));
        });
        printer.OnError = [this](TqxCitizenPrinter& p) { errors.push_back(p.LastErrorText); };
        printer.OpenComPort("COM4");
    }
    TqxCitizenPrinter printer;
    std::vector<std::string> errors;
};

// Moves on by one character after a hit, so overlapping hits count as well: "aa" occurs twice in
// "aaa".
size_t citizenCount(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// Answers that do not have the form of a status (an echo of the request, line
// noise) are no status: the printer is not taken to be ready by them.
TEST(qxCitizenPrinter, AnEchoOnTheNetworkPortIsNoStatus) {
    LoopbackPeer peer;
    // The four status requests differ in their last byte, and each one gets itself back as the
    // answer.
    for (const char n : {'\x01', '\x02', '\x03', '\x04'}) {
        const std::string request{'\x10', '\x04', n};
        peer.expect(request).answer(request);
    }
    peer.start();
    TqxCitizenPrinter p;
    // The address below carries no port, so NetPort has to hold the peer's port before ConnectNet
    // runs.
    p.NetPort = peer.port();
    p.ConnectNet("127.0.0.1");
    p.RequestStatus();
    EXPECT_FALSE(p.StatusReceived);
    EXPECT_TRUE(p.ErrorFlag);
    EXPECT_TRUE(p.flag(TqxCitizenPrinter::Offline));
    EXPECT_EQ(p.LastErrorText, "неверный ответ на запрос состояния принтера");
    // A send that goes out afterwards does not make the failure go away.
    p.SendRaw("x");
    EXPECT_TRUE(p.ErrorFlag);
}

TEST(qxCitizenPrinter, LineNoiseOnTheSerialLineIsNoStatusAndTheLineFails) {
    PtyPeer peer;
    // The first request comes from opening the port, the second follows the line. The noise starts
    // with 0x01, which lacks the 0x10 bit that a ready status such as kCitizenReady carries in its
    // first byte.
    peer.expect(kCitizenAsbOn).expect("Строка\n").expect(kCitizenAsbOn).answer(std::string("\x01\x02\x03\x04", 4));
    peer.start();
    CitizenOnPty c(peer);
    // This test runs on the system clock, so the driver's limit is cut down to keep the real wait
    // short.
    c.printer.Timeout = 700;
    c.printer.PrintLine("Строка\n");
    EXPECT_TRUE(peer.finish());
    EXPECT_TRUE(c.printer.flag(TqxCitizenPrinter::Offline));
    EXPECT_TRUE(c.printer.ErrorFlag);
}

TEST(qxCitizenPrinter, APrinterThatSendsNoStatusIsOfflineAndTheLineFails) {
    PtyPeer peer;
    peer.expect("Строка\n");
    peer.start();
    CitizenOnPty c(peer);
    c.printer.Timeout = 700;
    c.printer.PrintLine("Строка\n");
    EXPECT_TRUE(c.printer.flag(TqxCitizenPrinter::Offline));
    EXPECT_TRUE(c.printer.ErrorFlag);
    EXPECT_EQ(c.printer.LastErrorText, "не автоматически исправимая ошибка");
    // The text did reach the printer: what fails the line is the missing status, not the write.
    EXPECT_NE(peer.received().find("Строка\n"), std::string::npos);
}

TEST(qxCitizenPrinter, ALineHeldByARecoverableErrorIsSentOnceMoreWhenItClears) {
    PtyPeer peer;
    // The overheat status holds the line for 1.5 s, then the ready status lets the driver go on.
    // The second half of the script expects the same line again with a status request of its own,
    // and its ready answer is what completes the line.
    peer.expect("LINE1\n").expect(kCitizenAsbOn).answer(kCitizenOverheat).pause(1500).answer(kCitizenReady);
    peer.expect("LINE1\n").expect(kCitizenAsbOn).answer(kCitizenReady);
    peer.start();
    CitizenOnPty c(peer);
    c.printer.PrintLine("LINE1\n");
    EXPECT_TRUE(peer.finish()) << peer.failure();
    EXPECT_FALSE(c.printer.ErrorFlag) << c.printer.LastErrorText;
    EXPECT_FALSE(c.printer.flag(TqxCitizenPrinter::Offline));
    // Two copies are the first send and one repeat; a third would mean that the driver kept on
    // resending.
    EXPECT_EQ(citizenCount(peer.received(), "LINE1\n"), 2u);
    // The handler gets the waiting message a single time, however long the wait lasts.
    EXPECT_EQ(std::count(c.errors.begin(), c.errors.end(), "перегрев, жду"), 1);
}

TEST(qxCitizenPrinter, ARecoverableErrorThatStaysGivesUpAfterTheTimeout) {
    FakeClock clock;
    // Peer and driver share one clock, so both see the same fake time while the driver waits.
    PtyPeer peer(&clock);
    peer.expect("LINE2\n").expect(kCitizenAsbOn).answer(kCitizenOverheat);
    peer.start();
    CitizenOnPty c(peer, clock);
    c.printer.PrintLine("LINE2\n");
    EXPECT_TRUE(c.printer.ErrorFlag);
    EXPECT_EQ(c.printer.LastErrorText, "ошибка таймаута");
    // Timeout is left at its default here, and the driver waits for more than 30 s of fake time
    // before it gives up.
    EXPECT_GT(clock.nowMs(), 30000);
    // Without a ready status there is no repeat, unlike in the test above where the error clears.
    EXPECT_EQ(citizenCount(peer.received(), "LINE2\n"), 1u);
}

TEST(qxCitizenPrinter, AWriteAfterAnErrorWaitsFiveSecondsAndWritesNothing) {
    FakeClock clock;
    PtyPeer peer(&clock);
    peer.start();
    CitizenOnPty c(peer, clock);
    // Set by hand to put the driver in its failed state. Nothing in the test clears it, so Write
    // waits in vain and returns -1.
    c.printer.ErrorFlag = true;
    EXPECT_EQ(c.printer.Write("never"), -1);
    EXPECT_EQ(c.printer.LastErrorText, "Timeout crash");
    EXPECT_TRUE(c.printer.ErrorFlag);
    EXPECT_GE(clock.nowMs(), 5000);
    // A real sleep, because the bytes would cross the pseudo-terminal in real time and the fake
    // clock does not hurry them. Without it the search below could run before a wrongly sent text
    // had arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(peer.received().find("never"), std::string::npos);
}

TEST(qxCitizenPrinter, TheStatusBytesSetTheTwelveFlags) {
    // 0x6c is 0110 1100, that is bits 2, 3, 5 and 6. In the first byte these four bits give the
    // drawer, offline, cover and feed button flags, in the second byte the four error flags. The
    // last case gives just the four paper flags, although its fourth byte has all bits set.
    struct Case {
        std::string status;
        std::vector<TqxCitizenPrinter::Flag> set;
    } cases[] = {
        {std::string("\x10\x00\x00\x00", 4), {}},
        {std::string("\x6c\x00\x00\x00", 4),
         {TqxCitizenPrinter::DrawerKickOut, TqxCitizenPrinter::Offline, TqxCitizenPrinter::CoverOpen,
          TqxCitizenPrinter::PaperFeedButton}},
        {std::string("\x00\x6c\x00\x00", 4),
         {TqxCitizenPrinter::MechanicalError, TqxCitizenPrinter::AutoCutterError,
          TqxCitizenPrinter::UnrecoverableError, TqxCitizenPrinter::AutoRecoverableError}},
        {std::string("\x00\x00\x0f\xff", 4),
         {TqxCitizenPrinter::PaperNearEnd1, TqxCitizenPrinter::PaperNearEnd2, TqxCitizenPrinter::PaperEnd1,
          TqxCitizenPrinter::PaperEnd2}},
    };
    for (const Case& c : cases) {
        TqxCitizenPrinter p;
        // Starting from all true proves that a status also clears flags. With 0x10 and three zero
        // bytes every flag has to drop to false.
        p.Flags.fill(true);
        p.ApplySerialStatus(c.status);
        for (int f = 0; f < TqxCitizenPrinter::FlagCount; ++f)
            EXPECT_EQ(p.Flags[f], std::count(c.set.begin(), c.set.end(), f) == 1) << f;
    }
}

TEST(qxCitizenPrinter, TheLineProfilesOfTheSettingAreTheLinesOpened) {
    // Values 0 and 2 give the same line, with RTS/CTS flow control and zero read timeouts. Values
    // 1 and 7 both give a line without flow control and with 150 for the two read timeouts.
    struct Case {
        int value;
        bool rtsCts, rts;
        uint32_t readInterval, readConstant;
    } cases[] = {{0, true, true, 0, 0}, {1, false, false, 150, 150}, {2, true, true, 0, 0}, {7, false, false, 150, 150}};
    for (const Case& c : cases) {
        // The default is shared by all printers and is picked up when one is constructed. Putting
        // it back to 0 before the port is opened shows that p keeps its own copy, and stops the
        // value from reaching other tests.
        TqxCitizenPrinter::SetDefaultPortParams(c.value);
        TqxCitizenPrinter p;
        TqxCitizenPrinter::SetDefaultPortParams(0);
        // Borrowed pointer: the driver owns the port, so this is good only while p keeps the port
        // open. It has to be taken before the unique_ptr is moved away.
        FakeSerialPort* line = nullptr;
        p.SetPortOpener([&line](const std::string& name, const SerialSettings& s) {
            auto port = std::make_unique<FakeSerialPort>(name);
            // The opener must pass the settings on itself, otherwise the fake would not show what
            // the driver asked for.
            port->configure(s);
            line = port.get();
            return std::unique_ptr<SerialLine>(std::move(port));
        });
        p.OpenComPort("COM2");
        // Stops the test here if the opener was never called, since the checks below go through
        // the pointer.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->settings().baudRate, 19200) << c.value;
        EXPECT_EQ(line->settings().dataBits, 8) << c.value;
        EXPECT_FALSE(line->settings().dtr) << c.value;
        EXPECT_EQ(line->settings().rtsCts, c.rtsCts) << c.value;
        EXPECT_EQ(line->settings().rts, c.rts) << c.value;
        EXPECT_FALSE(line->settings().xonXoffIn || line->settings().xonXoffOut) << c.value;
        EXPECT_EQ(line->timeouts().readInterval, c.readInterval) << c.value;
        EXPECT_EQ(line->timeouts().readTotalConstant, c.readConstant) << c.value;
        // Opening the port asks for the automatic status back.
        EXPECT_EQ(line->written(), kCitizenAsbOn) << c.value;
    }
}

TEST(qxCitizenPrinter, ANetworkPrinterAnswersTheRealTimeRequests) {
    // Compare the bytes with the first row. 0x1e has bit 0x08 more than 0x16 and means offline;
    // 0x16 has 0x04 more than 0x12 and means cover open. In the paper byte 0x1e adds 0x0c for near
    // end, 0x72 adds 0x60 for end, and 0x7e adds both. Each paper condition sets its pair of flags
    // together.
    struct Case {
        char printer, cause, paper;
        bool offline, cover, nearEnd, end;
    } cases[] = {
        {0x16, 0x12, 0x12, false, false, false, false},
        {0x1e, 0x16, 0x1e, true, true, true, false},
        {0x1e, 0x12, 0x72, true, false, false, true},
        {0x16, 0x12, 0x7e, false, false, true, true},
    };
    for (const Case& c : cases) {
        LoopbackPeer peer;
        peer.expect("\x10\x04\x01").answer(std::string(1, c.printer));
        peer.expect("\x10\x04\x02").answer(std::string(1, c.cause));
        // The third answer is the same in all rows, so the differences between rows come from the
        // other three.
        peer.expect("\x10\x04\x03").answer("\x12");
        peer.expect("\x10\x04\x04").answer(std::string(1, c.paper));
        peer.start();
        TqxCitizenPrinter p;
        p.NetPort = peer.port();
        p.ConnectNet("127.0.0.1");
        // A fresh network connection counts as offline and failed until a status has come in. The
        // false values checked further down are therefore the work of RequestStatus and not
        // leftovers.
        EXPECT_TRUE(p.ErrorFlag);
        EXPECT_TRUE(p.flag(TqxCitizenPrinter::Offline));
        p.RequestStatus();
        EXPECT_TRUE(peer.finish());
        EXPECT_TRUE(p.StatusReceived);
        EXPECT_FALSE(p.ErrorFlag);
        EXPECT_EQ(p.flag(TqxCitizenPrinter::Offline), c.offline);
        EXPECT_EQ(p.flag(TqxCitizenPrinter::CoverOpen), c.cover);
        EXPECT_EQ(p.flag(TqxCitizenPrinter::PaperNearEnd1), c.nearEnd);
        EXPECT_EQ(p.flag(TqxCitizenPrinter::PaperNearEnd2), c.nearEnd);
        EXPECT_EQ(p.flag(TqxCitizenPrinter::PaperEnd1), c.end);
        EXPECT_EQ(p.flag(TqxCitizenPrinter::PaperEnd2), c.end);
    }
}

TEST(qxCitizenPrinter, ASilentNetworkPrinterIsOfflineAndItsLineFails) {
    LoopbackPeer peer;
    // With no script the peer accepts the connection and never answers.
    peer.start();
    FakeClock clock;
    TqxCitizenPrinter p(clock);
    std::vector<std::string> errors;
    p.OnError = [&errors](TqxCitizenPrinter& d) { errors.push_back(d.LastErrorText); };
    p.NetPort = peer.port();
    p.ConnectNet("127.0.0.1");
    p.Timeout = 3000;
    // On the network an open connection is enough for this check, even though the peer has sent
    // nothing. A silent serial printer fails the same check. Here the silence shows only when a
    // line is printed.
    EXPECT_TRUE(p.CheckConnection());
    p.PrintLine("kitchen\n");
    EXPECT_TRUE(p.flag(TqxCitizenPrinter::Offline));
    EXPECT_TRUE(p.ErrorFlag);
    EXPECT_EQ(p.LastErrorText, "не автоматически исправимая ошибка");
    // The disconnect is reported through the handler on the way, while LastErrorText ends up with
    // the text of the failed line.
    EXPECT_NE(std::find(errors.begin(), errors.end(), "disconnect"), errors.end());
}

TEST(qxCitizenPrinter, AnAddressWithItsPortReachesThePrinterThere) {
    LoopbackPeer peer;
    peer.expect("\x10\x04\x01").answer("\x12");
    peer.start();
    TqxCitizenPrinter p;
    // A port given in the address is used for this connection only: NetPort stays at 9100, and
    // ConnectedPort tells the one really in use.
    p.ConnectNet("127.0.0.1:" + std::to_string(peer.port()));
    EXPECT_EQ(p.Host(), "127.0.0.1");
    EXPECT_EQ(p.ConnectedPort(), peer.port());
    EXPECT_EQ(p.NetPort, 9100);
    ASSERT_TRUE(p.IsConnected());
    EXPECT_EQ(p.SendRaw(std::string("\x10\x04\x01", 3)), 3);
    EXPECT_TRUE(peer.finish());
}

TEST(qxCitizenPrinter, ANetworkDriverWithoutAClientIsNotConnected) {
    TqxCitizenPrinter p;
    // Puts the driver in network mode without ConnectNet, so there is no client object behind it.
    // Each call below has to cope with that: the queries answer false, Disconnect returns
    // normally, and SendRaw reports 0 bytes sent.
    p.IsNetwork = true;
    EXPECT_FALSE(p.CheckConnection());
    EXPECT_FALSE(p.IsConnected());
    EXPECT_FALSE(p.Reconnect());
    p.Disconnect();
    EXPECT_EQ(p.SendRaw("x"), 0);
}

TEST(qxCitizenPrinter, CheckConnectionRingsAndWaitsForAStatus) {
    PtyPeer answering;
    // The check first sends the two bell bytes and then asks for the status; the answer to that
    // request is what makes it true.
    answering.expect("\x1b\x1e").expect(kCitizenAsbOn).answer(kCitizenReady);
    answering.start();
    CitizenOnPty yes(answering);
    EXPECT_TRUE(yes.printer.CheckConnection());
    EXPECT_TRUE(answering.finish()) << answering.failure();
    PtyPeer silent;
    silent.start();
    CitizenOnPty no(silent);
    EXPECT_FALSE(no.printer.CheckConnection());
}

// Codes are decimal numbers joined by plus signs, so "27+64" becomes 0x1b 0x40. The space in "27+
// 33" does no harm, and "0+x+300" adds a single zero byte: 300 does not fit in a byte and is not
// wrapped to 0x2c either. The expected string needs its length because it ends in that zero.
TEST(qxCitizenPrinter, CommandBytes) {
    EXPECT_EQ(CodesToStr("27+64", ""), "\x1b\x40");
    EXPECT_EQ(CodesToStr("27+30", ""), "\x1b\x1e");
    EXPECT_EQ(CodesToStr("27+ 33", "0+x+300"), std::string("\x1b\x21\x00", 3));
    FakeSerialPort* line = nullptr;
    TqxCitizenPrinter p;
    p.SetPortOpener([&line](const std::string& name, const SerialSettings&) {
        auto port = std::make_unique<FakeSerialPort>(name);
        line = port.get();
        return std::unique_ptr<SerialLine>(std::move(port));
    });
    p.OpenComPort("COM1");
    p.Initialize();
    p.SelectCodePage(17);
    EXPECT_TRUE(p.PrintBarCode(71, "A123B"));
    // After the request sent on opening come 0x1b 0x40 and the code page command with 17 as 0x11.
    // The bar code command carries its type 71 as 0x47 and then the data length 5. The literal is
    // split before "A123B" because A is a hex digit and would otherwise be read as part of the
    // \x05 escape.
    EXPECT_EQ(line->written(), kCitizenAsbOn + "\x1b\x40\x1b\x74\x11\x0a\x1b\x21\x20\x1d\x6b\x47\x05" "A123B");
}

} // namespace
