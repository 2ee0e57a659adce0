// The customer display: the byte strings of the serial models on a pty
// peer, the ATOL driver's simulator, the Posiflex commands, and the display
// sharing the scanner's port.

#include "core/data/csDialog.h"
#include "equipment/CashDeskSettings.h"
#include "equipment/BarCodeScaner.h"
#include "equipment/csDisplay.h"
#include "equipment/csScaner.h"
#include "platform/devices/DisplayScaleSimulators.h"
#include "platform/devices/SerialPort.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "support/PtyPeer.h"
#include "trade/core/ShopSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using qx::test::PtyPeer;

namespace {

// Message boxes shown meanwhile, answered by their default.
struct DisplayBoxes {
    // Texts are kept in the order the boxes appeared, so a test can compare both their wording and
    // their number.
    std::vector<std::string> texts;
    MessageHandler saved;
    DisplayBoxes() {
        // The handler captures this, so the object must stay where it is and outlive whatever may
        // raise a box. The tests declare it ahead of the display for that reason.
        // SetMessageHandler returns the handler it replaces, which the destructor puts back.
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    ~DisplayBoxes() { SetMessageHandler(saved); }
};

// The sources hold UTF-8 while the display receives code page 866, so expected texts go through
// the same conversion before they are joined with control bytes.
std::string oem(const char* Text) { return qx::os::utf8ToCp866(Text); }

TCashDeskSettings displayGreeting() {
    TCashDeskSettings v;
    v.KPM_FreeDisplayText1 = "Касса";
    v.KPM_FreeDisplayText2 = "Добро пожаловать";
    return v;
}

// Each case runs one model against its own pty peer. The expected stream includes the greeting as
// well as what act causes, because the display greets before its first output even when act does
// not call Init.
TEST(CustomerDisplay, SerialModelsWriteTheirByteStrings) {
    const std::string init1 = "\x1b\x51\x41" + oem("Касса") + "\r";
    struct Case {
        const char* name;
        int model;
        const char* initCodes;  // INITSTRING as the settings keep it
        std::function<void(TcsDisplay&)> act;
        std::string bytes;
        std::vector<std::string> boxes;
    } cases[] = {
        {"model 0: init, a line, clear", 0, "",
         [](TcsDisplay& d) {
             d.ShowLine("Сумма", 1);
             d.Clear();
         },
         "\x1b\x40" + init1 + "\x1b\x51\x42" + oem("Добро пожаловать") + "\r" + "\x1b\x51\x41" + oem("Сумма") + "\r" +
             "\x1b\x40\x0c",
         {}},
        {"model 3: its prefixes and clear", 3, "",
         [](TcsDisplay& d) {
             d.ShowLine("Итог", 2);
             d.Clear();
         },
         "\x04\x01\x43\x31\x44\x17" + oem("Касса") + "\r" + "\x04\x01\x43\x45\x58\x17" + oem("Добро пожаловать") +
             "\r" + "\x04\x01\x43\x45\x58\x17" + oem("Итог") + "\r" + "\x04\x01\x43\x17", {}},
        {"model 2: clear writes nothing", 2, "",
         [](TcsDisplay& d) {
             // Clear adds no bytes between the greeting and the line. The text then goes out
             // whole, all 33 characters of it, since this path does not cut to the display's
             // width.
             d.Clear();
             d.ShowLine("Длинная строка дисплея покупателя", 1);
         },
         "\x1b\x46\x41" + oem("Касса") + "\r" + "\x1b\x46\x42" + oem("Добро пожаловать") + "\r" + "\x1b\x46\x41" +
             oem("Длинная строка дисплея покупателя") + "\r",
         {}},
        {"the init string of the settings, once per greeting", 0, "27 64 27 82 12",
         [](TcsDisplay& d) {
             // The codes 27 64 27 82 12 become the bytes 1b 40 1b 52 0c. Two Init calls give
             // exactly two greetings, each preceded by those bytes.
             d.Init();
             d.Init();
         },
         "\x1b\x40\x1b\x52\x0c" + init1 + "\x1b\x51\x42" + oem("Добро пожаловать") + "\r" + "\x1b\x40\x1b\x52\x0c" +
             init1 + "\x1b\x51\x42" + oem("Добро пожаловать") + "\r",
         {}},
        {"line 3 is refused and writes nothing", 0, "",
         [](TcsDisplay& d) {
             // The refused line leaves no trace in the stream: the clear sequence follows the
             // greeting directly, and the only sign of the refusal is the box.
             d.Init();
             d.ShowLine("Сумма", 3);
             d.Clear();
         },
         "\x1b\x40" + init1 + "\x1b\x51\x42" + oem("Добро пожаловать") + "\r" + "\x1b\x40\x0c",
         {"Значение номера строки должно быть 1 или 2"}},
    };
    const TCashDeskSettings greeting = displayGreeting();
    for (const Case& c : cases) {
        DisplayBoxes boxes;
        PtyPeer peer;
        // The whole script is handed over before the peer starts and before the display opens the
        // port.
        peer.expect(c.bytes);
        peer.start();
        TcsDisplay d;
        // The display holds only a pointer to the greeting, so the greeting is declared outside
        // the loop and outlives it.
        d.Settings = &greeting;
        d.Model = c.model;
        d.Params.Port = peer.device();
        d.InitString = DecodeCharCodes(c.initCodes);
        // Model, port and init string have to be set by now, as output to the device may begin
        // once the display is present.
        d.SetPresent(true);
        c.act(d);
        d.SetPresent(false);
        EXPECT_TRUE(peer.finish(3000)) << c.name << ": " << peer.failure();
        EXPECT_EQ(peer.received(), c.bytes) << c.name;
        EXPECT_EQ(boxes.texts, c.boxes) << c.name;
    }
}

// Three calls need the port but only one box appears: the failure clears DeviceUse, and later
// lines are then dropped silently.
TEST(CustomerDisplay, APortThatCannotBeOpenedSwitchesTheDisplayOff) {
    DisplayBoxes boxes;
    TcsDisplay d;
    d.Params.Port = "/dev/no-such-display";
    d.SetPresent(true);
    d.ShowLine("Сумма", 1);
    d.ShowLine("Сумма", 2);
    EXPECT_FALSE(d.DeviceUse);
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"Ошибка подключения дисплея:\rпорт - /dev/no-such-display занят или не существует"});
}

TEST(CustomerDisplay, OnTheScannersPortTheScannerKeepsItsCodesAfterTheDisplayLetsGo) {
    PtyPeer line;
    const std::string shown = "\x1b\x51\x41" + oem("Чай") + "\r";
    // The peer sends the scan as its answer to the displayed line. The barcode therefore arrives
    // around the time the display lets go, which shows whether the port survived that.
    line.expect(shown).answer("4600000000012\r");
    TcsScaner scaner;
    scaner.Params.Port = line.device();
    scaner.Params.BaudRate = 19200;
    std::vector<std::string> got;
    scaner.SetOnBarCode([&](std::string& code) { got.push_back(code); }, &got);
    scaner.SharedPort = true;
    scaner.SetPresent(true);
    scaner.SetConnected(true);
    ASSERT_TRUE(scaner.GetConnected());

    const TCashDeskSettings greeting = displayGreeting();
    TcsDisplay d;
    d.Settings = &greeting;
    d.Scaner = &scaner;
    d.PortIsScaner = true;
    d.Params.Port = line.device();
    // This differs from the scanner's 19200 on purpose, so that a display applying its own speed
    // to the shared line would be noticed.
    d.Params.BaudRate = 9600;
    d.InitString = "";
    d.SetPresent(true);
    d.SetConnected(true);
    ASSERT_TRUE(d.Connected());
    // The scanner's line keeps the scanner's speed.
    EXPECT_EQ(scaner.Port->Line()->settings().baudRate, 19200);
    // What the greeting wrote is not part of the script: drop it first.
    line.start();
    d.ShowLine("Чай", 1);
    d.SetConnected(false);
    d.SetPresent(false);
    ASSERT_TRUE(line.finish(3000)) << line.failure();
    // The loop pumps the application's messages until the handler has stored a code. The five
    // second limit turns a lost scan into a failed comparison instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.empty() && std::chrono::steady_clock::now() < until) {
        qx::ui::app().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The closing carriage return sent by the peer is the terminator and is not part of the code.
    EXPECT_EQ(got, std::vector<std::string>{"4600000000012"});
    EXPECT_TRUE(scaner.Port->Opened());
    // A search is used rather than equality, because the greeting may be in the received bytes
    // too.
    EXPECT_NE(line.received().find(shown), std::string::npos);
}

TEST(CustomerDisplay, TheAtolDriverCutsToTwentyAndAFailureReleasesTheDisplay) {
    // The simulators must be registered and allowed before SetPresent, which is where the display
    // obtains its driver.
    qx::devices::RegisterDisplayScaleSimulators();
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    DisplayBoxes boxes;
    const TCashDeskSettings greeting = displayGreeting();
    TcsDisplay d;
    d.Settings = &greeting;
    d.Model = 1;
    d.SetPresent(true);
    ASSERT_TRUE(d.Driver);
    auto* sim = dynamic_cast<qx::devices::LineDisplaySimulator*>(d.Driver->Driver());
    ASSERT_NE(sim, nullptr);
    d.Init();
    // Rows are padded to 20 columns: the five letters of the first text are followed by 15 spaces.
    EXPECT_EQ(sim->Rows[0], "Касса               ");
    EXPECT_EQ(sim->Rows[1], "Добро пожаловать    ");
    d.ShowLine("Молоко пастеризованное", 2);  // 22 characters
    // The cut counts characters, not bytes. The 20 characters kept here take 39 bytes in UTF-8, so
    // a cut at 20 bytes would lose half the text.
    EXPECT_EQ(sim->Rows[1], "Молоко пастеризованн");
    EXPECT_EQ(sim->Calls.front(), "DeviceEnabled=-1");
    EXPECT_EQ(sim->Calls[1], "CreateWindow 0 0 20 2 20 2");
    d.Clear();
    // Clearing leaves the row empty, not filled with 20 spaces.
    EXPECT_EQ(sim->Rows[1], "");
    EXPECT_TRUE(boxes.texts.empty());

    sim->FailWith = -1;
    d.ShowLine("Сумма", 1);
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"Ошибка вывода строки на дисплей покупателя (Драйвер дисплея Атол)"});
    EXPECT_FALSE(d.DeviceUse);
    // The sim pointer was borrowed from this driver, so it is not used from here on.
    EXPECT_FALSE(d.Driver);
    d.ShowLine("Сумма", 1);  // released: nothing more happens
    EXPECT_EQ(boxes.texts.size(), 1u);

    // The switch belongs to the shared registry. Turning it off restores it for other tests and
    // also makes the driver unavailable to the next display.
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    TcsDisplay missing;
    missing.Model = 5;
    missing.SetPresent(true);
    EXPECT_FALSE(missing.DeviceUse);
    // The size is asserted first because the next line reads the second element.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_TRUE(boxes.texts[1].starts_with("Не удалось создать объект драйвера дисплея (Атол)!\r")) << boxes.texts[1];
}

TEST(CustomerDisplay, PosiflexCommandsGoToItsUsbSerialDevice) {
    PtyPeer peer;
    const std::string bytes = std::string("\x1b\x40\x1b\x74\x06\x1b\x52\x00", 8) + "\x1f\x0a\x0d" + oem("Касса") +
                              "\x0a\x0d" + oem("Добро пожаловать") + "\x0a\x0d" + oem("Итого 120.00 руб.") +
                              std::string("\x1b\x40\x1b\x74\x06\x1b\x52\x00", 8);
    peer.expect(bytes);
    peer.start();
    const TCashDeskSettings greeting = displayGreeting();
    DisplayBoxes boxes;
    TcsDisplay d;
    d.Settings = &greeting;
    d.Model = 4;
    d.Params.Port = peer.device();
    d.SetPresent(true);
    d.Init();
    d.ShowLine("Итого 120.00 руб.", 2);
    d.Clear();
    EXPECT_TRUE(peer.finish(3000)) << peer.failure();
    EXPECT_EQ(peer.received(), bytes);
    d.SetPresent(false);

    TcsDisplay none;
    none.Model = 4;
    none.Params.Port = "USB";
    none.SetPresent(true);
    none.ShowLine("Итого", 1);
    EXPECT_FALSE(none.DeviceUse);
    // The boxes cover both displays, so the single entry also proves that the working one raised
    // none, and that the unavailable one complained once for two calls.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Драйвер дисплея Posiflex не доступен в этой системе"});
}

} // namespace
