// The workstation's equipment settings read from its EQUIPMENT row (real
// Firebird).

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "equipment/EquipmentSchema.h"
#include "equipment/csScaner.h"
#include "equipment/csBarCode.h"
#include "core/data/GenId.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class EquipmentSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { base = new MainConnectionDatabase({}, {schema::equipmentSchema()}); }
    static void TearDownTestSuite() { delete base; }
    static std::string cell(const char* sql, const std::string& computer) {
        qx::db::Value v = SelectOneValue(MainConnectionName, sql, {{"C", qx::db::Value(computer)}});
        return v.isNull() ? std::string("<null>") : v.asString();
    }
    static inline MainConnectionDatabase* base = nullptr;
};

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
        e.ComputerName = "PC-ARGS-" + std::to_string(++n);
        e.ProgramArgs = c.args;
        e.LoadSettings();
        EXPECT_EQ(cell("SELECT count(*) FROM EQUIPMENT WHERE COMPUTERNAME = :C", e.ComputerName), c.read ? "1" : "0")
            << e.ComputerName;
    }
}

TEST_F(EquipmentSettingsTest, TheRowSetsUpTheScannerAndTheWorkstationOptions) {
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
    EXPECT_EQ(e.Scaner->TermChar, 10);
    EXPECT_EQ(e.ScanerBeepMode, 3);
    EXPECT_TRUE(e.UseSmallMonitor);
    EXPECT_FALSE(e.UsePrintInLinux);  // only "TRUE" counts
    EXPECT_TRUE(e.IsPowerOffAfterExit);
    EXPECT_EQ(e.SmartCardDeviceNumber, 2);
    e.Scaner->SetConnected(true);
    EXPECT_TRUE(e.Scaner->GetConnected());

    // A workstation without a row gets one with the scanner not used, and
    // reads it back the same.
    TcsEquipment fresh;
    fresh.ComputerName = "KASSA2";
    fresh.LoadSettings();
    EXPECT_EQ(cell("SELECT IsScaner FROM EQUIPMENT WHERE COMPUTERNAME = :C", "KASSA2"), "0");
    fresh.LoadSettings();
    EXPECT_FALSE(fresh.Scaner->DeviceUse);
    EXPECT_EQ(fresh.Scaner->TermChar, 13);
    EXPECT_EQ(fresh.Scaner->Params.BaudRate, 9600);
    fresh.Scaner->SetConnected(true);
    EXPECT_FALSE(fresh.Scaner->GetConnected());
}

TEST(EquipmentSettings, SpeedAndTerminatorTexts) {
    for (auto [text, speed] : {std::pair{"38400", 38400}, {"115200", 115200}, {"2400", 9600}, {"", 9600}})
        EXPECT_EQ(ScanerBaudRate(text), speed) << text;
    for (auto [text, code] : {std::pair{"", 13}, {" #10 ", 10}, {"A", 'A'}})
        EXPECT_EQ(ScanerTermChar(text), code) << text;
    EXPECT_THROW(ScanerTermChar("#x"), std::invalid_argument);
}

TEST_F(EquipmentSettingsTest, NewCodesComeFromTheirGenerators) {
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TcsBarCode bc;
    EXPECT_EQ(bc.NewBarCode(3), "");  // no generator source
    bc.GenId = &gen;
    gen.SetGenerator("barcode_Local", 14);
    EXPECT_EQ(bc.NewBarCode(3), "2000000000152");
    gen.SetGenerator("barcode_Weight", 6);
    EXPECT_EQ(bc.NewBarCode(2), "2500007");
    gen.SetGenerator("barcode_Short", 41);
    EXPECT_EQ(bc.NewBarCode(4), "00042");
    EXPECT_EQ(bc.NewBarCode(0), "");
}

}  // namespace
