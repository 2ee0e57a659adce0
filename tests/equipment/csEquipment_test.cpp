// The workstation's equipment settings read from its EQUIPMENT row (real
// Firebird).

#include "core/data/CommonSql.h"
#include "equipment/CashDeskSettings.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SettingSecret.h"
#include "core/data/Schema.h"
#include "equipment/EquipmentSchema.h"
#include "users/UserSchema.h"
#include "loyalty/QuaxelBonus.h"
#include "platform/db/ClientDataSet.h"
#include "core/data/csDialog.h"
#include "equipment/csScaner.h"
#include "equipment/csCash.h"
#include "equipment/csDevices.h"
#include "equipment/csDisplay.h"
#include "equipment/csScale.h"
#include "platform/devices/DisplayScaleSimulators.h"
#include "support/PtyPeer.h"
#include "equipment/csTerminal.h"
#include "platform/devices/DataTerminal.h"
#include "platform/devices/TerminalDriverSimulators.h"
#include "platform/os/CodePage.h"
#include "equipment/csBarCode.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "core/data/GenId.h"
#include "support/MainConnectionDatabase.h"
#include "equipment/ShopKKM.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One database serves the whole suite and rows stay in it between tests. Each test therefore uses
// computer names of its own, and a new test should do the same or clear what it relies on.
class EquipmentSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { base = new MainConnectionDatabase({}, {schema::coreDataSchema(), schema::userSchema(), schema::equipmentSchema()}); }
    static void TearDownTestSuite() { delete base; }
    // Reads one value as text, with the computer name bound to :C. A NULL becomes "<null>", so it
    // can't be mistaken for an empty string.
    static std::string cell(const char* sql, const std::string& computer) {
        qx::db::Value v = SelectOneValue(MainConnectionName, sql, {{"C", qx::db::Value(computer)}});
        return v.isNull() ? std::string("<null>") : v.asString();
    }
    static inline MainConnectionDatabase* base = nullptr;
};

// Arguments make LoadSettings skip the row, unless the last one is the switch. With no arguments
// the row is read.
TEST_F(EquipmentSettingsTest, CommandLineWordsLeaveTheDevicesAloneUnlessTheSwitchIsLast) {
    struct Case {
        std::vector<std::string> args;
        bool read;  // the workstation's (missing) row was read and written
    } cases[] = {
        {{}, true},
        {{"EXECUTE", "tasks.txt"}, false},
        {{"EXECUTE", "tasks.txt", "/withUseEquipment"}, true},
        {{"/WITHUSEEQUIPMENT", "EXECUTE"}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        TcsEquipment e;
        // A new name for each case guarantees that no row exists beforehand, so a count of 1 can
        // only come from LoadSettings having written it.
        e.ComputerName = "PC-ARGS-" + std::to_string(++n);
        e.ProgramArgs = c.args;
        e.LoadSettings();
        EXPECT_EQ(cell("SELECT count(*) FROM EQUIPMENT WHERE COMPUTERNAME = :C", e.ComputerName), c.read ? "1" : "0")
            << e.ComputerName;
    }
}

TEST_F(EquipmentSettingsTest, TheRowSetsUpTheScannerAndTheWorkstationOptions) {
    // Whether the scanner is used has a column of its own, while its details and the workstation
    // options are NAME=value lines in the memos.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO EQUIPMENT (COMPUTERNAME, IsScaner, SCANERPARAMS, DISPLAYPARAMS) VALUES ('KASSA1', "
                            "1, :S, :D)",
                            {{"S", qx::db::Value("PORT=COM3\r\nBAUDRATE=38400\r\nTERMCHAR=#10\r\nSCANERBEEPMODE=3")},
                             {"D", qx::db::Value("USESMALLMONITOR=TRUE\r\nUSEPRINTINLINUX=true\r\n"
                                                 "SMARTCARDDEVICENUMBER=2\r\nISPOWEROFFAFTEREXIT=TRUE")}}));
    TcsEquipment e;
    e.ComputerName = "KASSA1";
    e.LoadSettings();
    EXPECT_TRUE(e.Scaner->DeviceUse);
    EXPECT_EQ(e.Scaner->Params.Port, "COM3");
    EXPECT_EQ(e.Scaner->Params.BaudRate, 38400);
    // The setting #10 is a decimal character code, so the terminator is the line feed and not the
    // text "#10".
    EXPECT_EQ(e.Scaner->TermChar, 10);
    EXPECT_EQ(e.ScanerBeepMode, 3);
    EXPECT_TRUE(e.UseSmallMonitor);
    EXPECT_FALSE(e.UsePrintInLinux);  // only "TRUE" counts
    EXPECT_TRUE(e.IsPowerOffAfterExit);
    EXPECT_EQ(e.SmartCardDeviceNumber, 2);

    // A workstation without a row gets one with the scanner not used, and
    // reads it back the same.
    TcsEquipment fresh;
    fresh.ComputerName = "KASSA2";
    fresh.LoadSettings();
    EXPECT_EQ(cell("SELECT IsScaner FROM EQUIPMENT WHERE COMPUTERNAME = :C", "KASSA2"), "0");
    // The first call wrote the missing row, so this one takes the path that reads an existing row.
    // The defaults below must survive that round trip.
    fresh.LoadSettings();
    EXPECT_FALSE(fresh.Scaner->DeviceUse);
    EXPECT_EQ(fresh.Scaner->TermChar, 13);
    EXPECT_EQ(fresh.Scaner->Params.BaudRate, 9600);
    // Connecting a device that is not in use is ignored without an error.
    fresh.Scaner->SetConnected(true);
    EXPECT_FALSE(fresh.Scaner->GetConnected());
}

TEST(EquipmentSettings, SpeedAndTerminatorTexts) {
    // The scanner's list of speeds is short: 2400 is not in it and gives 9600, just as an empty
    // text does.
    for (auto [text, speed] : {std::pair{"38400", 38400}, {"115200", 115200}, {"2400", 9600}, {"", 9600}})
        EXPECT_EQ(ScanerBaudRate(text), speed) << text;
    // An empty text means carriage return, # introduces a decimal code with blanks around it
    // ignored, and other text stands for its character.
    for (auto [text, code] : {std::pair{"", 13}, {" #10 ", 10}, {"A", 'A'}})
        EXPECT_EQ(ScanerTermChar(text), code) << text;
    EXPECT_THROW(ScanerTermChar("#x"), std::invalid_argument);
}

// A generator holds the last number used, so each code carries the stored value plus one.
TEST_F(EquipmentSettingsTest, NewCodesComeFromTheirGenerators) {
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TcsBarCode bc;
    EXPECT_EQ(bc.NewBarCode(3), "");  // no generator source
    bc.GenId = &gen;
    gen.SetGenerator("barcode_Local", 14);
    // The generator moves from 14 to 15, giving 200000000015 plus an EAN-13 check digit. The
    // weighted sum is 2 + 1 + 3*5 = 18, and 2 more reach 20, so the last digit is 2.
    EXPECT_EQ(bc.NewBarCode(3), "2000000000152");
    gen.SetGenerator("barcode_Weight", 6);
    // This kind has the prefix 25 and five digits of number, 6 + 1 = 7, with no check digit after
    // them.
    EXPECT_EQ(bc.NewBarCode(2), "2500007");
    gen.SetGenerator("barcode_Short", 41);
    EXPECT_EQ(bc.NewBarCode(4), "00042");
    // A kind without a generator gives an empty code.
    EXPECT_EQ(bc.NewBarCode(0), "");
}

// Writes the workstation's row: the four memos and the use flags.
void writeRow(const std::string& Computer, int IsScaner, const std::string& Scaner, const std::string& Display = {},
              const std::string& Terminal = {}, const std::string& Cash = {}, int IsCash = 0, int IdCashModel = 0,
              int IsDisplay = 0, int IsTerminal = 0) {
    // Deleting first lets a test call this repeatedly for one workstation and still have a single
    // row.
    CommonQuery(MainConnectionName, "DELETE FROM EQUIPMENT WHERE COMPUTERNAME = :C", {{"C", qx::db::Value(Computer)}});
    // A failed ASSERT leaves only this function and the calling test goes on, so later failures in
    // a test may stem from here. Columns not named here, such as IdTerminalModel, must be set
    // separately.
    ASSERT_TRUE(CommonQuery(
        MainConnectionName,
        "INSERT INTO EQUIPMENT (COMPUTERNAME, IsScaner, SCANERPARAMS, DISPLAYPARAMS, TERMINALPARAMS, CASHPARAMS, IsCash, "
        "IdCashModel, IsDisplay, IsTerminal) VALUES (:C, :IS, :S, :D, :T, :K, :IC, :M, :ID, :IT)",
        {{"C", qx::db::Value(Computer)}, {"IS", qx::db::Value(IsScaner)}, {"S", qx::db::Value(Scaner)},
         {"D", qx::db::Value(Display)}, {"T", qx::db::Value(Terminal)}, {"K", qx::db::Value(Cash)},
         {"IC", qx::db::Value(IsCash)}, {"M", qx::db::Value(IdCashModel)}, {"ID", qx::db::Value(IsDisplay)},
         {"IT", qx::db::Value(IsTerminal)}}));
}


// The scale and the bank terminal have no memo of their own: their settings sit in the scanner's
// memo under the SCALE_ and PLATTERMINAL_ prefixes.
TEST_F(EquipmentSettingsTest, SpeedsTerminatorsAndDevicesComeFromTheRow) {
    // A real pty lets the display connect during loading, and connecting is what fills in the
    // empty FIRSTLINESTRING.
    qx::test::PtyPeer displayLine;
    writeRow("KASSA-S", 0,
             "BAUDRATE=57600\r\nTERMCHAR=;\r\nSCALE_PRESENT=TRUE\r\nSCALE_BAUDRATE=57600\r\nSCALE_PORT=COM4\r\n"
             "SCALE_TIMEOUT=300\r\nSCALE_IDSCALEMODEL=2\r\nPLATTERMINAL_PRESENT=TRUE\r\nPLATTERMINAL_MERCHANTID=M77\r\n"
             "PLATTERMINAL_TERMINALID=T01\r\nPLATTERMINAL_IDMODEL=3",
             "INITSTRING=27 64\r\nFIRSTLINESTRING=\r\nPORT=" + displayLine.device(), {},
             "PORT=COM5\r\nBAUDRATE=19200\r\nTIMEOUT=0\r\nCASHERPASSWORD= 30 \r\nCASHINTESTMODE=1", 1, 4, 1);
    // The register's driver: the Shtrih-M simulator.
    qx::devices::RegisterFiscalDriverSimulators();
    qx::devices::RegisterDisplayScaleSimulators();
    // This has to come before LoadSettings, which creates the drivers. Once loading is over they
    // exist, and the switch can be turned off again without disturbing them.
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    TcsEquipment e;
    e.ComputerName = "KASSA-S";
    e.LoadSettings();
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    EXPECT_EQ(e.Scaner->Params.BaudRate, 9600);  // the scanner knows fewer speeds
    EXPECT_EQ(e.Scaner->TermChar, ';');
    EXPECT_FALSE(e.Scaner->DeviceUse);
    // The same 57600 that the scanner turns into 9600 is kept here, because the scale goes by a
    // longer list of speeds.
    EXPECT_EQ(e.Scale->Params.BaudRate, 57600);
    EXPECT_EQ(e.Scale->Params.Port, "COM4");
    EXPECT_EQ(e.Scale->Params.Timeout, 300);
    EXPECT_EQ(e.Scale->Model, 2);
    EXPECT_TRUE(e.Scale->DeviceUse);
    EXPECT_TRUE(e.Scale->GetConnected());
    EXPECT_EQ(e.BankTerminal->MerchantId, "M77");
    EXPECT_EQ(e.BankTerminal->TerminalId, "T01");
    EXPECT_EQ(e.BankTerminal->Model, 3);
    EXPECT_FALSE(e.LabelPrinter->DeviceUse);
    EXPECT_EQ(e.Display->InitString, "\x1b@");
    EXPECT_EQ(e.Display->FirstLineString, "\x1b\x51\x41");  // the default, filled in on connecting
    EXPECT_TRUE(e.Display->DeviceUse);
    EXPECT_EQ(e.Cash->KindName, "Штрих (Штрих-М)");
    EXPECT_EQ(e.Cash->Params.Port, "COM5");
    EXPECT_EQ(e.Cash->Params.BaudRate, 19200);
    // A timeout of 0 in the row is replaced by 50.
    EXPECT_EQ(e.Cash->Params.Timeout, 50);
    // The blanks around the value in the row are dropped.
    EXPECT_EQ(e.Cash->CasherPassword, "30");
    EXPECT_TRUE(e.Cash->IsTestMode);
    EXPECT_TRUE(e.Cash->DeviceUse);

    // The first round breaks the scanner's terminator. In the second the scanner's memo is valid
    // and the display's INITSTRING holds the bad code, so both parsers are shown to let their
    // exception out of LoadSettings.
    for (const char* bad : {"TERMCHAR=#A", "BAUDRATE=9600"}) {
        writeRow("KASSA-BAD", 1, bad, std::string(bad) == "BAUDRATE=9600" ? "INITSTRING=27 x" : "");
        TcsEquipment broken;
        broken.ComputerName = "KASSA-BAD";
        EXPECT_THROW(broken.LoadSettings(), std::invalid_argument) << bad;
    }
}

TEST_F(EquipmentSettingsTest, RegisterPasswordsAreReadEncipheredOrAsTheyStand) {
    // The key must be in place before ProtectSettingSecret is called, and still be the same when
    // LoadSettings deciphers the value.
    SetSettingSecretKey(std::string(32, 'k'));
    // The context ties the enciphered text to one setting.
    const std::string stored = ProtectSettingSecret("4321", CashSecretContext("CASHERPASSWORD"));
    struct Case {
        std::string value;
        const char* password;
    } cases[] = {{stored, "4321"}, {"30", "30"}, {ProtectSettingSecret("4321", "OTHER/SETTING"), ""}};
    for (const Case& c : cases) {
        writeRow("KASSA-PW", 0, {}, {}, {}, "CASHERPASSWORD=" + c.value, 1, 3);
        TcsEquipment e;
        e.ComputerName = "KASSA-PW";
        e.LoadSettings();
        EXPECT_EQ(e.Cash->CasherPassword, c.password) << c.value;
    }
    SetSettingSecretKey("");
}

// The same row is loaded twice, with a driver available and without. The first round must route
// receipts to the workstation's own register, the second must leave the AMC path on.
TEST_F(EquipmentSettingsTest, TheWorkstationsRegisterReceivesTheDocumentsReceiptsWhenItsDriverIsThere) {
    writeRow("KASSA-ATOL", 0, {}, {}, {}, "CASHERPASSWORD=1", 1, 3);
    InstallShopEquipment();
    for (bool simulators : {true, false}) {
        SCOPED_TRACE(simulators ? "simulators" : "no driver");
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(simulators);
        std::vector<std::string> boxes;
        MessageHandler saved = SetMessageHandler([&](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        TShop shop;
        shop.SetDatabaseName(MainConnectionName);
        shop.ComputerName = "KASSA-ATOL";
        // Starting from true makes the change visible: it turns false only when the workstation's
        // own register is usable.
        shop.UseKKM = true;  // the AMC registers' mode, as the settings may say
        shop.InitEquipment();
        // The handler refers to the local list of boxes, so it is taken out right after the call
        // under test and before an ASSERT could leave the function.
        SetMessageHandler(saved);
        ASSERT_NE(shop.Devices, nullptr);
        TcsCash& cash = *shop.Devices->Cash;
        EXPECT_EQ(cash.Kind, 3);
        EXPECT_EQ(cash.DeviceUse, simulators);
        // A register of its own turns the AMC path off on this workstation.
        EXPECT_EQ(shop.UseKKM, !simulators);
        StartShopKKM(shop);
        ASSERT_NE(shop.ShopKKM, nullptr);
        // The addresses are compared because ShopKKM must work with the very register owned by
        // Devices, not with a second one on the same port.
        EXPECT_EQ(shop.ShopKKM->Cash.get(), simulators ? &cash : nullptr);
        if (simulators) {
            EXPECT_TRUE(boxes.empty());
            // Rows reach the register's driver, echoed on no display.
            cash.SetConnected(true);
            // The check has to be open before a sale, so a failure here ends the test instead of
            // adding misleading ones below.
            ASSERT_EQ(cash.OpenCheck(1), 0);
            cash.Row.Name = "Кофе";
            cash.Row.Quantity = 1;
            cash.Row.Price = Currency(120);
            // Sale takes no arguments and works from the Row filled in just above.
            EXPECT_EQ(cash.Sale(), 0);
            // The cast is to a reference, so a driver of another type throws instead of giving
            // null. The department was not set and appears as 0.
            EXPECT_EQ(dynamic_cast<qx::devices::AtolDriverSimulator&>(*cash.Driver).Tape,
                      std::vector<std::string>{"продажа Кофе 1*120.00 отд.0"});
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{"Драйвер ККМ Феликс,FPrint (Атол) не доступен в этой системе"});
        }
    }
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
}

// Port names are compared with regard to case, so "com1" does not share "COM1".
TEST_F(EquipmentSettingsTest, DevicesOnTheScannersPortShareItByTheExactName) {
    struct Case {
        const char* displayPort;
        bool shared;
    } cases[] = {{"COM1", true}, {"com1", false}, {"COM2", false}};
    for (const Case& c : cases) {
        writeRow("KASSA-P", 1, "PORT=COM1", std::string("PORT=") + c.displayPort, "PORT=COM1", {}, 0, 0, 1, 1);
        TcsEquipment e;
        e.ComputerName = "KASSA-P";
        e.LoadSettings();
        EXPECT_EQ(e.Display->PortIsScaner, c.shared) << c.displayPort;
        EXPECT_TRUE(e.Terminal1->PortIsScaner);
        // The terminal is on COM1 in all the rows, so the scanner's port counts as shared even
        // when the display has another one.
        EXPECT_TRUE(e.Scaner->SharedPort);
    }
}

TEST_F(EquipmentSettingsTest, TheDisplayGreetsAfterTheSettingsAndSaysTheDeskIsClosedAtTheEnd) {
    qx::test::PtyPeer line;
    auto oem = [](const char* t) { return qx::os::utf8ToCp866(t); };
    // The greeting comes first. Closing then blanks the second line, which is a prefix with a bare
    // carriage return, and only after that writes the closed text on the first.
    const std::string bytes = "\x1b\x40\x1b\x51\x41" + oem("Свободна") + "\r\x1b\x51\x42" + oem("Добрый день") +
                              "\r\x1b\x51\x42\r\x1b\x51\x41" + oem("Касса не работает") + "\r";
    line.expect(bytes);
    line.start();
    writeRow("KASSA-D", 0, "", "PORT=" + line.device(), {}, {}, 0, 0, 1);
    TCashDeskSettings greeting;
    greeting.KPM_FreeDisplayText1 = "Свободна";
    greeting.KPM_FreeDisplayText2 = "Добрый день";
    TcsEquipment e;
    e.ComputerName = "KASSA-D";
    // The greeting must be attached before LoadSettings, since loading connects the display and
    // greets at once. It is declared ahead of the equipment so that it outlives the display's
    // pointer to it.
    e.Display->Settings = &greeting;
    e.LoadSettings();
    EXPECT_TRUE(e.Display->Connected());
    // The closing text has to go out before the display is switched off, so DeviceUse is checked
    // only afterwards.
    e.CloseDevices();
    EXPECT_FALSE(e.Display->DeviceUse);
    EXPECT_TRUE(line.finish(3000)) << line.failure();
    EXPECT_EQ(line.received(), bytes);
}

TEST_F(EquipmentSettingsTest, TheExchangesReadTheWorkstationsFirstTerminal) {
    // This registers a simulator with two records in its memory under the library name of the
    // exchange driver, and must happen before the equipment is loaded.
    qx::devices::DriverRegistry::instance().registerSimulator(qx::devices::kExch7xxLibrary, [] {
        auto s = std::make_unique<qx::devices::TerminalDriverSimulator>(qx::devices::kExch7xxLibrary);
        s->Records = {"4600000000011,2", "4600000000028,1"};
        return s;
    });
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    writeRow("KASSA-T", 0, "", "", "PORT=COM3\r\nBAUDRATE=19200", {}, 0, 0, 0, 1);
    // The model has a column that writeRow does not fill, so it is set in a second step, still
    // ahead of LoadSettings.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE EQUIPMENT SET IdTerminalModel = 4 WHERE COMPUTERNAME = :C",
                            {{"C", qx::db::Value(std::string("KASSA-T"))}}));
    {
        // The equipment lives in an inner block so that its destructor runs before the check that
        // no current terminal is left.
        TcsEquipment e;
        e.ComputerName = "KASSA-T";
        e.LoadSettings();
        qx::devices::DataTerminal* current = qx::devices::CurrentDataTerminal();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->Name(), "CIPHER 711 (RS232)");
        std::vector<std::string> lines;
        std::string error;
        EXPECT_TRUE(current->ReadLines(lines, error)) << error;
        // The driver separates the code and the quantity with a comma, while the lines handed to
        // the exchanges use a semicolon: "4600000000011,2" becomes "4600000000011;2".
        EXPECT_EQ(lines, (std::vector<std::string>{"4600000000011;2", "4600000000028;1"}));
        EXPECT_FALSE(e.Terminal1->GetConnected());  // each exchange connects and disconnects
    }
    // The equipment gone, no exchange reaches its terminal.
    EXPECT_EQ(qx::devices::CurrentDataTerminal(), nullptr);
    // Registering the standard simulators again replaces the one with preset records, so other
    // tests don't receive them.
    qx::devices::RegisterTerminalDriverSimulators();
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
}

TEST_F(EquipmentSettingsTest, TheSecondScannerAndTerminalFollowTheirFlags) {
    // The second scanner is described in the scanner's memo with the prefix SCANER_2_, the second
    // terminal in the terminal's memo with T2_.
    writeRow("KASSA-2", 0, "PORT=COM1\r\nSCANER_2_PRESENT=TRUE\r\nSCANER_2_PORT=COM6\r\nSCANER_2_TERMCHAR=#10", {},
             "T2_PRESENT=TRUE\r\nT2_PORT=COM7\r\nT2_IDTERMINALMODEL=4\r\nT2_TERMINALREADFORMNUMBER=2");
    TcsEquipment e;
    e.ComputerName = "KASSA-2";
    e.LoadSettings();
    ASSERT_NE(e.Scaner2, nullptr);
    EXPECT_TRUE(e.IsScaner2Present);
    EXPECT_EQ(e.Scaner2->Params.Port, "COM6");
    EXPECT_EQ(e.Scaner2->TermChar, 10);
    // Set used by itself, then not used again through the main scanner.
    EXPECT_FALSE(e.Scaner2->DeviceUse);
    ASSERT_NE(e.Terminal2, nullptr);
    EXPECT_EQ(e.Terminal2->Model, 4);
    EXPECT_EQ(e.Terminal2->ReadFormNumber, 2);
    EXPECT_TRUE(e.Terminal2->DeviceUse);

    writeRow("KASSA-2", 0, "PORT=COM1", {}, "T2_PRESENT=FALSE");
    // Loading again into the same object must also undo things: the second terminal is removed,
    // and the scanner's flag falls back to false because its setting is now absent.
    e.LoadSettings();
    EXPECT_EQ(e.Terminal2, nullptr);
    EXPECT_FALSE(e.IsScaner2Present);
}

TEST(EquipmentSettings, CharacterCodesPortNumbersAndGeneralSpeeds) {
    // Codes are decimal and separated by blanks, and extra blanks are skipped. An empty text gives
    // an empty string, not an error.
    for (auto [text, chars] : {std::pair<const char*, std::string>{"27 64", "\x1b@"}, {"", ""}, {"  65   66 ", "AB"}})
        EXPECT_EQ(DecodeCharCodes(text), chars) << text;
    // Three ways to fail: not a number, a value that doesn't fit in one byte, and a negative value
    // after a valid one.
    for (const char* bad : {"x", "300", "65 -1"}) EXPECT_THROW(DecodeCharCodes(bad), std::invalid_argument) << bad;
    // The prefix COM is accepted in either case and a bare number stands for itself. Other names
    // give 0, which therefore means that there is no usable number.
    for (auto [port, n] : {std::pair{"COM3", 3}, {"com12", 12}, {"COMx", 0}, {"LPT1", 0}, {"7", 7}})
        EXPECT_EQ(PortNumberOf(port), n) << port;
    // Unlike the scanner's list this one accepts 2400. A speed outside it, such as 14400, becomes
    // 9600.
    for (auto [text, speed] : {std::pair{"57600", 57600}, {"2400", 2400}, {"14400", 9600}, {"", 9600}})
        EXPECT_EQ(GeneralBaudRate(text), speed) << text;
}

// Kind 2 sounds even with beep mode 0, kind 1 sounds in modes 1 and 3 but not in 2, and kind 0 is
// silent.
TEST(EquipmentSettings, TheScanSignalPlaysItsMelodyByItsKind) {
    struct Case {
        const char* melody;
        int kind;
        int beepMode;
        // The expected frequency and duration pairs. A comma or a dot may separate the two
        // numbers, each pair must be closed by a semicolon, empty pairs are skipped, and a part
        // that is not a number counts as 0.
        std::vector<std::pair<int, int>> tones;
    } cases[] = {
        {"440,100;880.50;;1000,10", 2, 0, {{440, 100}, {880, 50}}},  // the last pair has no ";": not played
        {"440,100;", 1, 1, {{440, 100}}},
        {"440,100;", 1, 3, {{440, 100}}},
        {"440,100;", 1, 2, {}},
        {"440,100;", 0, 1, {}},
        {"x,100;;500,y;", 2, 0, {{0, 100}, {500, 0}}},
    };
    for (const Case& c : cases) {
        TcsEquipment e;
        e.ScanerBeepMode = static_cast<int16_t>(c.beepMode);
        std::vector<std::pair<int, int>> played;
        // Tone is replaced by a recorder, so the melody is checked without making a sound.
        e.Tone = [&](int f, int d) { played.emplace_back(f, d); };
        e.Beep(c.melody, c.kind);
        EXPECT_EQ(played, c.tones) << c.melody << " kind " << c.kind;
    }
}

TEST_F(EquipmentSettingsTest, TheLoyaltyClientsGetTheirOptionsAndTheCurrentBranch) {
    // The database is shared by the suite, so the list is emptied to be sure that no branch is
    // current at first.
    CommonQuery(MainConnectionName, "DELETE FROM FilialList", {});
    TcsEquipment e;
    e.ComputerName = "KASSA-B";
    e.LoadSettings();  // no row: the options are read all the same
    EXPECT_EQ(e.Bonus->TradeName, "Не задан текущий филиал");
    // With no current branch the number falls back to 1, while the name becomes a message saying
    // that none is set.
    EXPECT_EQ(e.SaleCert->Branch.IdBranch, 1);
    EXPECT_TRUE(e.Bonus->PrintBonusInfo);
    EXPECT_TRUE(e.SaleCert->PayFullSumma);
    EXPECT_EQ(e.Bonus->NoBonusFieldName, "");
    // Every option is now a setting of its own, with its caption: fifteen
    // of the cash desk and three of the bonus server's address, time-out
    // and the station's token.
    EXPECT_EQ(cell("SELECT count(*) FROM CommonSetting WHERE Section = 'КВАКСЕЛ_БОНУС'", ""), "18");

    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO FilialList (Id, Name, IsCurrent) VALUES (7, 'Склад 2', 1)", {}));
    // An UPDATE is enough because the first LoadSettings created the setting. Before that call
    // there might be no row to change.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "UPDATE CommonSetting SET VarValue = 'NOBONUS' WHERE Section = 'КВАКСЕЛ_БОНУС' AND "
                            "Upper(VarName) = 'WOBONUSFIELDNAME'",
                            {}));
    e.LoadSettings();
    EXPECT_EQ(e.Bonus->TradeName, "Склад 2");
    EXPECT_EQ(e.SaleCert->Branch.IdBranch, 7);
    // The prefix Label_ is added to the configured name. With the option empty the field name
    // stayed empty above, without a bare prefix.
    EXPECT_EQ(e.Bonus->NoBonusFieldName, "Label_NOBONUS");
}

TEST(LoyaltyClients, WithoutACardNothingIsRegisteredAndCertificatesAreRefused) {
    std::vector<std::string> boxes;
    MessageHandler saved = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    TcsQuaxelBonus bonus;
    qx::db::ClientDataSet rows;
    // With no card accepted there is nothing to send, and that counts as success, so a sale
    // without a card is not held up.
    EXPECT_TRUE(bonus.SendSale(rows, 1, false, 0, Currency(), Currency()));
    bonus.CardAccepted = true;
    EXPECT_FALSE(bonus.SendSale(rows, 1, false, 0, Currency(), Currency()));  // the rows are not open
    TcsQuaxelSaleCert cert;
    // No certificate chosen: nothing to register; a return is refused.
    EXPECT_EQ(cert.PayBySaleCert(5, 0), 1);
    // Both calls return 1 without a certificate, but only the return raises a box, as the single
    // text compared below shows.
    EXPECT_EQ(cert.ReturnBySaleCert(), 1);
    SetMessageHandler(saved);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Возврат по сертификату не возможен"}));
}

}  // namespace
