// Bar-code scanners on serial lines: codes cut at the terminator, the
// buffer modes, the second scanner and the wait dialog, and a code scanned
// on the workstation's port reaching the active window.

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/csDialog.h"
#include "equipment/BarCodeScaner.h"
#include "platform/devices/SerialPort.h"
#include "core/data/Schema.h"
#include "equipment/EquipmentSchema.h"
#include "users/UserSchema.h"
#include "equipment/WaitBarCode.h"
#include "equipment/csScaner.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "support/MainConnectionDatabase.h"
#include "support/PtyPeer.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

using qx::test::PtyPeer;

namespace {

// Runs the main loop until the condition holds (or 10 s pass).
template <class F>
bool runUntil(F done) {
    // A steady clock keeps the limit at ten seconds even if the system time is changed meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
        // What comes in on a port reaches its handler through the main loop, so a plain sleep
        // would wait in vain.
        qx::ui::app().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked once more, so a condition met in the very last pass still counts.
    return done();
}

// Message boxes shown meanwhile, answered by their default.
struct ShownBoxes {
    std::vector<std::string> texts;
    MessageHandler saved;
    ShownBoxes() {
        // The handler points into this object, so the destructor must put the saved one back.
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    ~ShownBoxes() { SetMessageHandler(saved); }
};

TEST(BarCodeScaner, ArrivalsAreCutIntoCodesAtTheTerminator) {
    struct Case {
        std::vector<std::string> arrivals;
        std::vector<std::string> codes;
    } cases[] = {
        {{"12345\r\n678\r"}, {"12345", "678"}},
        {{"123", "45\r"}, {"12345"}},
        {{"\r\r"}, {"", ""}},
        {{"4600\r77", "88\r\n"}, {"4600", "7788"}},
        {{"abc"}, {}},
    };
    for (const Case& c : cases) {
        // Every case gets a new scanner, because an unfinished code such as "abc" stays in the
        // buffer and would run into the next case.
        TBarCodeScaner s;
        s.TermChar = '\r';
        std::vector<std::string> got;
        s.OnBarCode = [&](std::string& code) { got.push_back(code); };
        // A code may be spread over arrivals: "4600\r77" gives "4600" and keeps "77", which
        // "88\r\n" completes to "7788". The line feed after the terminator is dropped, and two
        // terminators in a row give two empty codes.
        for (const std::string& a : c.arrivals) s.Received(a);
        EXPECT_EQ(got, c.codes) << c.arrivals.front();
    }
}

TEST(BarCodeScaner, EachFaultOfTheLineHasItsBoxInOrder) {
    qx::devices::SerialLineErrors e;
    EXPECT_TRUE(BarCodeLineErrorTexts(e).empty());
    // With every fault set at once, the list below fixes the order of the boxes, which is not the
    // order of assignment here.
    e.framing = e.overrun = e.parity = e.breakSeen = e.inputOverflow = true;
    EXPECT_EQ(BarCodeLineErrorTexts(e),
              (std::vector<std::string>{"The hardware detected a framing error.",
                                        "A charachter buffer overrun has occured.\r\nThe next charachter is lost.",
                                        "The hardware detected a parity error.",
                                        "The hardware detected a break condition.",
                                        "An input buffer overflow has occured."}));
    e = {};
    // any() must notice a fault even when it is the only one.
    e.inputOverflow = true;
    EXPECT_TRUE(e.any());
}

TEST(BarCodeScaner, WhatComesWhileAHandlerRunsFollowsTheBufferMode) {
    struct Case {
        int mode;
        std::vector<std::string> codes;  // in the order handled
    } cases[] = {
        {0, {"1", "2", "3"}},  // handled at once, inside the first handler
        {1, {"1", "3", "2"}},  // waits until the first handler returns
        {2, {"1", "3"}},       // thrown away with the buffers
    };
    for (const Case& c : cases) {
        TBarCodeScaner s;
        s.TermChar = '\r';
        s.LockBarCodeEvent = c.mode;
        std::vector<std::string> got;
        s.OnBarCode = [&](std::string& code) {
            got.push_back(code);
            if (code == "1") {
                // The scanner is entered again from inside its own handler, as happens when a
                // handler runs the message loop.
                s.Received("2\r");  // arrives while the handler runs
                // "3" is not a scanned code but a mark for the end of the first handler. "2"
                // before it was handled inside that handler, "2" after it had to wait.
                got.push_back("3");
            }
        };
        s.Received("1\r");
        // Gives a code put off by mode 1 its chance to be handled; without this "2" might not have
        // come yet.
        qx::ui::app().processMessages();
        std::vector<std::string> order;
        for (const std::string& g : got)
            if (g != "3" || std::find(order.begin(), order.end(), "3") == order.end()) order.push_back(g);
        EXPECT_EQ(order, c.codes) << "mode " << c.mode;
    }
}

TEST(BarCodeScaner, WithoutAHandlerNothingIsTakenAndTheBoxSaysSo) {
    ShownBoxes boxes;
    TBarCodeScaner s;
    s.TermChar = '\r';
    // The code isn't lost for want of a handler. It stays buffered, and the next arrival delivers
    // "555" ahead of "666".
    s.Received("555\r");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Внимание!!! Серьезная ошибка. В текущем режиме обработка сканера не производится");
    std::vector<std::string> got;
    s.OnBarCode = [&](std::string& code) { got.push_back(code); };
    s.Received("666\r");
    EXPECT_EQ(got, (std::vector<std::string>{"555", "666"}));
}

TEST(BarCodeScaner, TheLogKeepsOnlyTheEndOfADiscountCard) {
    qx::test::TempDir dir;
    TBarCodeScaner s;
    s.TermChar = '\r';
    s.WriteLogs = true;
    s.WriteLogsPath = (dir / "scaner.log").string();
    // The program decides which codes are secret; here those starting with 777. The log then shows
    // six stars and the last four characters, so 7771234569 becomes ******4569.
    s.IsSecretCode = [](const std::string& code) { return code.starts_with("777"); };
    // Even an empty handler is needed: without one the codes would not be taken and a box would
    // appear.
    s.OnBarCode = [](std::string&) {};
    // Both codes come in one arrival, so the log line with the raw data has to hide the card and
    // still show the goods code next to it.
    s.Received("7771234569\r4600000000012\r");
    // The scanner is still alive here, so its log must be readable without waiting for the scanner
    // to be destroyed.
    std::ifstream f(s.WriteLogsPath);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_EQ(text.str().find("7771234569"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("TBarCodeScaner.onBarCodeEvent(******4569)"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("TBarCodeScaner.onBarCodeEvent(4600000000012)"), std::string::npos);
    EXPECT_NE(text.str().find("TBarCodeScaner.DoRxChar = ******4569\r4600000000012\r"), std::string::npos);
}

TEST(Scaner, CodesFromTheLineAndFromTheSecondScannerReachTheHandler) {
    PtyPeer first, second;
    first.answer("4600000000012\r");
    second.answer("2512345012345\r");
    TcsScaner main, two;
    main.Params.Port = first.device();
    two.Params.Port = second.device();
    // Connecting the first scanner connects its second as well; two is never connected directly in
    // this test.
    main.Second = &two;
    std::vector<std::string> got;
    main.SetOnBarCode([&](std::string& code) { got.push_back(code); }, &got);
    main.SetPresent(true);
    main.SetConnected(true);
    ASSERT_TRUE(main.GetConnected());
    ASSERT_TRUE(two.GetConnected());
    // The peers start sending only after both ports are open, so no code can come too early.
    first.start();
    second.start();
    ASSERT_TRUE(runUntil([&] { return got.size() == 2; }));
    // The two lines are independent and either code may come first, so the order is taken out of
    // the comparison.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"2512345012345", "4600000000012"}));
    // Set not used, the first scanner takes the second with it.
    main.SetPresent(false);
    EXPECT_FALSE(two.DeviceUse);
    EXPECT_EQ(two.Port, nullptr);
    // two is declared later and so destroyed first; main must not keep a pointer to it.
    main.Second = nullptr;
}

TEST(Scaner, APortThatCannotBeOpenedIsSaidAndTheScannerIsNotUsed) {
    ShownBoxes boxes;
    TcsScaner s;
    s.Params.Port = "/dev/no-such-port";
    s.SetPresent(true);
    s.SetConnected(true);
    // SetPresent(true) came before, but the failed connection also takes the scanner out of use,
    // so DeviceUse is false again.
    EXPECT_FALSE(s.GetConnected());
    EXPECT_FALSE(s.DeviceUse);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Ошибка подключения сканера:\r\nпорт - /dev/no-such-port занят или не существует"});
}

TEST(Scaner, ASharedPortStaysOpenForTheOtherDevice) {
    PtyPeer line;
    line.pause(200).answer("123\r");
    TcsScaner s;
    s.Params.Port = line.device();
    std::vector<std::string> got;
    s.SetOnBarCode([&](std::string& code) { got.push_back(code); }, &got);
    s.SetPresent(true);
    s.SetConnected(true);
    // Has to be set before SetPresent(false). Without it, switching a scanner off lets go of its
    // port, as the second scanner's null Port shows in the test above.
    s.SharedPort = true;
    s.SetPresent(false);
    ASSERT_NE(s.Port, nullptr);
    EXPECT_TRUE(s.Port->Opened());
    line.start();
    // The open port still serves the handler: the code sent after the scanner was switched off
    // arrives.
    EXPECT_TRUE(runUntil([&] { return got.size() == 1; }));
}

TEST(Scaner, TheWaitDialogTakesAScannedCodeAndGivesTheHandlerBack) {
    for (bool cancel : {false, true}) {
        PtyPeer line;
        TcsScaner s;
        s.Params.Port = line.device();
        std::vector<std::string> program;
        s.SetOnBarCode([&](std::string& code) { program.push_back(code); }, &program);
        s.SetPresent(true);
        s.SetConnected(true);
        // WaitBarCode returns only when its dialog closes, so what happens in the dialog has to be
        // arranged beforehand.
        qx::ui::app().responder().whenShown("frmWaitBarCode").action([&](qx::ui::Form& f) {
            auto& dialog = dynamic_cast<TfrmWaitBarCode&>(f);
            EXPECT_EQ(dialog.caption(), "Товар по штрихкоду");
            if (cancel) dialog.pressKey(qx::ui::vk::Escape);  // Escape closes it
            else s.Port->Received("4607001234567\r");
        });
        // Closing the dialog with Escape gives an empty string.
        EXPECT_EQ(s.WaitBarCode("Товар по штрихкоду"), cancel ? "" : "4607001234567");
        // Only "999" may be in program: the code scanned during the wait belonged to the dialog,
        // and the program's own handler is back afterwards.
        s.Port->Received("999\r");
        EXPECT_EQ(program, std::vector<std::string>{"999"});
    }
}

class ScanerOnThePortTest : public ::testing::Test {
protected:
    // One database serves the whole suite, made with the core, user and equipment schemas that the
    // equipment row needs.
    static void SetUpTestSuite() { base = new MainConnectionDatabase({}, {schema::coreDataSchema(), schema::userSchema(), schema::equipmentSchema()}); }
    static void TearDownTestSuite() { delete base; }
    static inline MainConnectionDatabase* base = nullptr;
};

TEST_F(ScanerOnThePortTest, ACodeScannedOnCom3ReachesTheActiveField) {
    PtyPeer line;
    qx::test::TempDir home;
    // Maps the name COM3 to the test's pseudo-terminal. The temporary stream is closed at the end
    // of the statement, so the file is complete before anything reads it.
    std::ofstream(home / "Setting.ini") << "[SERIAL_PORTS]\nCOM3=" << line.device() << "\n";
    setenv("QUAXEL_HOME", home.path().c_str(), 1);
    // The row is found by computer name, so 'KASSA-COM3' must match shop.ComputerName below.
    // TERMCHAR=#13 makes the carriage return the terminator.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO EQUIPMENT (COMPUTERNAME, IsScaner, SCANERPARAMS) VALUES ('KASSA-COM3', 1, :S)",
                            {{"S", qx::db::Value("PORT=COM3\r\nBAUDRATE=9600\r\nTERMCHAR=#13")}}));
    InstallShopEquipment();
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmGoods");
    auto* edit = form->add<qx::ui::Edit>("edtCode");
    form->show();
    edit->setFocus();
    // The code is meant for whatever field is active, so the form must be active and the field
    // focused before anything is scanned.
    qx::ui::app().setActiveForm(form);
    {
        // The inner block destroys the shop before the form is closed and the application reset,
        // so its scanner isn't left working for a field that is gone.
        TShop shop;
        shop.SetDatabaseName(MainConnectionName);
        shop.ComputerName = "KASSA-COM3";
        shop.InitEquipment();
        ASSERT_NE(shop.Devices, nullptr);
        ASSERT_TRUE(shop.Devices->Scaner->GetConnected());
        // Sent only after the scanner is connected. The line feed after the terminator must not
        // show up in the field.
        line.answer("4600000000012\r\n").start();
        EXPECT_TRUE(runUntil([&] { return edit->text() == "4600000000012"; })) << edit->text();
    }
    form->close();
    qx::ui::app().reset();
    // The settings directory is temporary, so later tests must not be sent to it.
    unsetenv("QUAXEL_HOME");
}

} // namespace
