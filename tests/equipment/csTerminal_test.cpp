// Data-collection terminals: the METEOR protocol against a pty peer (bytes,
// pauses, the free-memory answer, the records, borrowing the scanner's
// port) and the vendors' drivers through their simulators.

#include "core/data/csDialog.h"
#include "equipment/BarCodeScaner.h"
#include "equipment/csScaner.h"
#include "equipment/csTerminal.h"
#include "platform/devices/DataTerminal.h"
#include "platform/devices/TerminalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "support/PtyPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using qx::devices::TerminalDriverSimulator;
using qx::test::PtyPeer;

namespace {

// Message boxes raised while this object lives are noted and answered with DefaultAnswer, so no
// test stops to wait for a click. The handler found at construction comes back on destruction. The
// installed lambda holds this, so the object must stay where it was made.
struct TerminalBoxes {
    std::vector<std::string> texts;
    MessageHandler saved;
    TerminalBoxes() {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    ~TerminalBoxes() { SetMessageHandler(saved); }
};

// A clock whose waits take no time and are written down.
class PauseLog final : public qx::devices::DeviceClock {
public:
    int64_t nowMs() override { return now; }
    // Reports that nothing became ready, and moves now on by the whole wait. Code that polls until
    // a deadline taken from nowMs therefore still reaches that deadline, in no real time.
    bool waitReady(int, short, int64_t ms) override {
        pauses.push_back(ms);
        now += ms;
        return false;
    }
    int64_t now = 0;
    std::vector<int64_t> pauses;
};

TEST(MeteorTerminal, CommandsGoOneCharacterAtATimeWithTheirPauses) {
    PtyPeer peer;
    const std::string enter = " !> !1 !A";
    // The entering sequence is expected twice: connecting sends it, and ClearMemory sends it again
    // before its own " !6". The closing " !?" comes from LeaveMode.
    peer.expect(enter + enter + " !6" + " !?");
    peer.start();
    PauseLog clock;
    TcsTerminal t;
    // The clock must be in place before SetConnected, which already sends characters and pauses
    // after them.
    t.Clock = &clock;
    t.Model = 1;
    t.Params.Port = peer.device();
    t.SetPresent(true);
    t.SetConnected(true);  // enters the exchange mode
    ASSERT_TRUE(t.GetConnected());
    // One pause for each character sent: " !> !1 !A" has nine. Each command of three characters
    // ends with the longer wait, here 200, 200 and 400 ms.
    EXPECT_EQ(clock.pauses, (std::vector<int64_t>{55, 55, 200, 50, 50, 200, 50, 50, 400}));
    clock.pauses.clear();
    t.ClearMemory();
    // Thirteen pauses: nine for entering the mode again, one of 150 ms before the command, then
    // three for the characters of " !6".
    EXPECT_EQ(clock.pauses, (std::vector<int64_t>{55, 55, 200, 50, 50, 200, 50, 50, 400, 150, 50, 50, 200}));
    clock.pauses.clear();
    t.LeaveMode();
    EXPECT_EQ(clock.pauses, (std::vector<int64_t>{50, 50, 200}));
    EXPECT_TRUE(peer.finish(3000)) << peer.failure();
    EXPECT_EQ(peer.received(), enter + enter + " !6" + " !?");
    t.SetConnected(false);
}

TEST(MeteorTerminal, TheFreeMemoryAnswerDecidesHowManyRecordsAreRead) {
    const std::string enter = " !> !1 !A";
    // The answer is taken from a total of 32000 bytes. 31981 leaves 19, enough for one record;
    // 32000 leaves 0, which is an empty terminal and raises no box; a larger or a negative number
    // is refused with a message.
    struct Case {
        const char* free;  // the answer to "G"; null: no answer
        std::vector<std::string> lines;
        std::vector<std::string> boxes;
    } cases[] = {
        {"31981", {"4600000000011,2"}, {}},  // 19 bytes: one record
        {"32000", {}, {}},
        {"32001", {}, {"Объем памяти больше 32000"}},  // the answer is no record
        {"-5", {}, {"Неверный ответ терминала о свободной памяти: -5"}},
        {nullptr, {}, {"В памяти нет данных, или нет связи"}},
    };
    for (const Case& c : cases) {
        TerminalBoxes boxes;
        PtyPeer peer;
        peer.expect(enter + enter + " !E !G");
        // A null answer must not reach std::string, which cannot be built from a null pointer. The
        // peer then stays silent after " !G".
        if (c.free) {
            peer.answer(std::string(c.free) + "\r");
            // Only this case goes on to ask for a record, so the peer expects " !71" here alone;
            // in the others the exchange ends with the free-memory answer.
            if (std::string(c.free) == "31981") peer.expect(" !71").answer("4600000000011,2\r");
        }
        peer.start();
        TcsTerminal t;
        t.Model = 1;
        t.Params.Port = peer.device();
        t.SetPresent(true);
        t.SetConnected(true);
        // The list starts with an old line to show that ReadData replaces its content, also when
        // it reads nothing or fails.
        std::vector<std::string> list{"old"};
        const int n = t.ReadData(list);
        t.SetConnected(false);
        EXPECT_TRUE(peer.finish(3000)) << peer.failure();
        EXPECT_EQ(list, c.lines) << (c.free ? c.free : "silent");
        EXPECT_EQ(n, static_cast<int>(c.lines.size()));
        EXPECT_EQ(boxes.texts, c.boxes) << (c.free ? c.free : "silent");
    }
}

TEST(MeteorTerminal, ABorrowedScannerPortGivesTheCodesBackAfterwards) {
    PtyPeer line;
    // The 600 ms between the codes leave time to disconnect the terminal, so the first code falls
    // in the time of the loan and the second after it.
    line.answer("111\r").pause(600).answer("222\r");
    TcsScaner scaner;
    scaner.Params.Port = line.device();
    std::vector<std::string> scanned;
    scaner.SetOnBarCode([&](std::string& code) { scanned.push_back(code); }, &scanned);
    scaner.SharedPort = true;
    scaner.SetPresent(true);
    scaner.SetConnected(true);
    ASSERT_TRUE(scaner.GetConnected());
    TcsTerminal t;
    t.Model = 1;
    t.Scaner = &scaner;
    t.PortIsScaner = true;
    t.Params.Port = line.device();
    t.SetPresent(true);
    t.SetConnected(true);
    ASSERT_TRUE(t.GetConnected());
    // The peer starts only when the terminal has the port; started earlier, "111" could have gone
    // to the scanner.
    line.start();
    // Keeps the application's messages running while it waits, and gives up after five seconds, so
    // a lost code fails the comparisons below and does not hang the test.
    auto waitFor = [](const auto& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) {
            qx::ui::app().processMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    waitFor([&] { return !t.Lines.empty(); });
    t.SetConnected(false);
    waitFor([&] { return !scanned.empty(); });
    // Whole lists are compared, so a code delivered to both receivers, or to the wrong one, fails
    // as well as a lost one.
    EXPECT_EQ(t.Lines, std::vector<std::string>{"111"});
    EXPECT_EQ(scanned, std::vector<std::string>{"222"});
    EXPECT_TRUE(line.finish(3000)) << line.failure();
}

// The driver registry is one object for the whole process. Each test registers the simulators anew
// and allows them, and TearDown forbids them again so that later tests do not get them by
// accident.
class TerminalDrivers : public ::testing::Test {
protected:
    void SetUp() override {
        qx::devices::RegisterTerminalDriverSimulators();
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    }
    void TearDown() override { qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false); }
    // A connected terminal of the model on COM2.
    static void open(TcsTerminal& t, int Model) {
        t.Model = Model;
        t.Params.Port = "COM2";
        t.Params.BaudRate = 9600;
        t.SetPresent(true);
        t.SetConnected(true);
    }
    // Needs a connected terminal, because Driver is dereferenced. If the driver is not a
    // simulator, the cast to a reference throws std::bad_cast and the test fails there.
    static TerminalDriverSimulator& sim(TcsTerminal& t) { return dynamic_cast<TerminalDriverSimulator&>(*t.Driver); }
};

TEST_F(TerminalDrivers, EachModelGivesItsRecordsAsLines) {
    // Records are what the simulator holds, lines what the program gets. Model 2 keeps only the
    // first field, model 5 fills the line up with empty fields, and model 10 drops the fourth
    // field.
    struct Case {
        int model;
        std::vector<std::string> records;
        std::vector<std::string> lines;
    } cases[] = {
        {2, {"4600000000011,2", "4600000000028,1"}, {"4600000000011", "4600000000028"}},
        {3, {"4600000000011,2"}, {"4600000000011;2"}},
        {4, {"4600000000011,2", "Сок,3"}, {"4600000000011;2", "Сок;3"}},
        {5, {"A,B"}, {"A,B,,,,,,"}},
        {6, {"4600000000011,2"}, {"4600000000011;2"}},
        {7, {"4600000000011,2"}, {"4600000000011;2"}},
        {8, {"4600000000011,2,15.50"}, {"4600000000011;2;15.50"}},
        {9, {"4600000000011", "2512345012345"}, {"4600000000011", "2512345012345"}},
        {10, {"4600000000011,2,15.50,лишнее"}, {"4600000000011;2;15.50"}},
    };
    for (const Case& c : cases) {
        TerminalBoxes boxes;
        TcsTerminal t;
        open(t, c.model);
        ASSERT_TRUE(t.GetConnected()) << c.model;
        // The simulator can be filled only after open, since it is reached through the connected
        // terminal's Driver.
        sim(t).Records = c.records;
        std::vector<std::string> list;
        EXPECT_EQ(t.ReadData(list), static_cast<int>(c.lines.size())) << c.model;
        EXPECT_EQ(list, c.lines) << c.model;
        EXPECT_EQ(t.Lines, c.lines) << c.model;
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(boxes.texts.empty()) << c.model << ": " << boxes.texts.front();
        t.SetConnected(false);
    }
    // A terminal that was given no model and never connected returns 0, yet still empties the
    // caller's list.
    TcsTerminal none;
    none.SetPresent(true);
    std::vector<std::string> list{"old"};
    EXPECT_EQ(none.ReadData(list), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(TerminalDrivers, VendorFailuresAreTold) {
    TerminalBoxes boxes;
    // The CIPHER 8000 library's errors: a fixed text, else its own.
    TcsTerminal cipher;
    open(cipher, 5);
    std::vector<std::string> list;
    // 23 is the last code with a fixed text; 24, tried next, is the first for which the library's
    // own description is passed on.
    sim(cipher).ErrorCode = 23;
    try {
        cipher.ReadData(list);
        ADD_FAILURE() << "no error";
    } catch (const ETerminalLibraryError& e) {
        EXPECT_STREQ(e.what(), "Неверный диапазон документа (0..9)!");
    }
    sim(cipher).ErrorCode = 24;
    sim(cipher).ErrorText = "Порт занят";
    try {
        cipher.ReadData(list);
        ADD_FAILURE() << "no error";
    } catch (const ETerminalLibraryError& e) {
        EXPECT_STREQ(e.what(),
                     "Код ошибки 24 не в диапазхоне 1..23. Вот описание ошибки из библиотеки:\r\nПорт занят");
    }

    // An empty Opticon terminal.
    TcsTerminal opticon;
    open(opticon, 9);
    EXPECT_EQ(opticon.ReadData(list), 0);
    // The box list covers the whole test up to here, so this equality also shows that the two
    // library errors came as exceptions only, without a message box.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"В терминале нет данных"});

    // Writing is for models 7, 8 and 10 only.
    TcsTerminal exch;
    open(exch, 4);
    EXPECT_NE(exch.WriteData("4600000000011;Чай"), 0);
    EXPECT_EQ(boxes.texts.back(), "Не поддерживается для данной модели");

    // A CitySoft terminal answering "busy" for ever: polled every 100 ms for a minute.
    PauseLog clock;
    TcsTerminal busy;
    busy.Clock = &clock;
    open(busy, 7);
    sim(busy).Records = {"4600000000011,2"};
    // A negative count never runs out, while the 2 set further down is used up after two busy
    // answers.
    sim(busy).Busy = -1;
    EXPECT_EQ(busy.ReadData(list), 0);
    EXPECT_EQ(boxes.texts.back(), "Терминал не отвечает");
    // 600 waits of 100 ms make 60000 ms on the logged clock.
    EXPECT_EQ(clock.now, 60000);
    EXPECT_EQ(clock.pauses.size(), 600u);
    // Busy twice, then done.
    sim(busy).Busy = 2;
    // The clock still stands at 60000 here, so the minute has to be counted from the start of each
    // read.
    EXPECT_EQ(busy.ReadData(list), 1);

    // Without its library nothing of the terminal is called.
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    TcsTerminal missing;
    open(missing, 4);
    EXPECT_FALSE(missing.GetConnected());
    EXPECT_FALSE(missing.DeviceUse);
    EXPECT_EQ(boxes.texts.back(), "Не найден файл \"" + qx::devices::DriverRegistry::instance().driversFolder() +
                                      "/exch7xx.dll\", который необходим для работы терминала Cipher");
}

TEST_F(TerminalDrivers, WritingAndClearingReachTheTerminal) {
    TcsTerminal city;
    city.Model = 8;
    city.Params.Port = "COM2";
    city.SetPresent(true);
    // Writing connects and disconnects by itself.
    qx::devices::DriverRegistry::instance().registerSimulator(qx::devices::kCitySoftProgId, [] {
        auto s = std::make_unique<TerminalDriverSimulator>(qx::devices::kCitySoftProgId);
        s->Busy = 3;
        return s;
    });
    // The terminal is not connected yet, so its simulator cannot be reached through Driver; the
    // factory above hands out one that answers busy three times, which the write has to sit out.
    EXPECT_EQ(city.WriteData("4600000000011;Чай"), 0);
    EXPECT_FALSE(city.GetConnected());
    qx::devices::RegisterTerminalDriverSimulators();

    TcsTerminal atol;
    open(atol, 10);
    sim(atol).Records = {"1,2"};
    atol.ClearMemory();
    EXPECT_TRUE(sim(atol).Records.empty());
    atol.WriteFormNumber = 3;
    EXPECT_EQ(atol.WriteData("4600000000011;Чай"), 0);
}

} // namespace
