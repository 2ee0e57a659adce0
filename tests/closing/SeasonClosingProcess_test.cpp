// The closing's other ways in: the unattended command (a test run, a real
// run refused while its steps are missing) and the script class with its
// steps called one by one.

#include "closing/SeasonClosingFixture.h"
#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "shell/CommandLine.h"

namespace {

class SeasonClosingProcessTest : public SeasonClosingFixture {
protected:
    void SetUp() override {
        SeasonClosingFixture::SetUp();
        MainShop = shop.get();
        user.Rights.SetText("3=,395,\r\n");
        // Its object of the opening balances, as the window would have stored it.
        auto c = closing(true);
        ASSERT_TRUE(c->TakeSettingsFromWindow());
        c->WriteSettings();
    }
    void TearDown() override {
        MainShop = nullptr;
        SeasonClosingFixture::TearDown();
    }
};

TEST_F(SeasonClosingProcessTest, TheCommandRunsATestRunAndRefusesARealOneWithoutItsSteps) {
    document(3, "12.03.2024", 1, 20, 201);
    std::vector<std::string> protocol;
    EXPECT_TRUE(ExecuteFromCommandLine({"SEASONCLOSING", "01.04.2024", "/CHECKONLY"}, protocol, user));
    EXPECT_TRUE(has(protocol, "Проверка возможности закрытия периода"));
    document(1, "10.03.2024", 0, 20, 201);
    protocol.clear();
    EXPECT_FALSE(ExecuteFromCommandLine({"SEASONCLOSING", "01.04.2024", "/CHECKONLY"}, protocol, user));
    EXPECT_TRUE(has(protocol, "IdDoc = 1: Документ в статусе <Черновик>"));
    SeasonClosingStepWorks().clear();
    protocol.clear();
    EXPECT_FALSE(ExecuteFromCommandLine({"SEASONCLOSING", "01.04.2024"}, protocol, user));
    EXPECT_TRUE(has(protocol, "В этой версии доступна только проверка возможности закрытия"));
    EXPECT_EQ(ended, 0);
    // Without the right nothing runs.
    user.Rights.SetText("");
    protocol.clear();
    EXPECT_FALSE(ExecuteFromCommandLine({"SEASONCLOSING", "01.04.2024", "/CHECKONLY"}, protocol, user));
    EXPECT_EQ(value("SELECT COUNT(*) FROM Arc_SeasonList").asInt64(), 2);
}

TEST_F(SeasonClosingProcessTest, AScriptCallsTheStepsOneByOne) {
    document(1, "10.03.2024", 0, 20, 201);
    exec("DELETE FROM Del_Main");
    exec("INSERT INTO Del_Main (Id, DateDoc) VALUES (50, '01.03.2024')");
    exec("INSERT INTO Del_Main (Id, DateDoc) VALUES (51, '01.05.2024')");
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    s.setText("var C: TShopSeasonClosing; E, T: String; B, W: Boolean; D: TDateTime;\n"
              "begin\n"
              "  C := TShopSeasonClosing.Create(nil);\n"
              "  C.ReadSetting;\n"
              "  C.NewSeasonDate := EncodeDate(2024, 4, 1);\n"
              "  B := C.CheckBase(E);\n"
              "  W := C.DeleteDelMain(T);\n"
              "  D := C.NewSeasonDate;\n"
              "  C.Free;\n"
              "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_FALSE(s.variable("B").toBool());
    EXPECT_EQ(s.variable("E").toString(), "Имеются документы в статусе <Черновик>");
    // A writing step called alone commits its own work.
    EXPECT_TRUE(s.variable("W").toBool());
    EXPECT_EQ(s.variable("T").toString(), "");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Del_Main").asInt64(), 1);
    EXPECT_EQ(s.variable("D").toString(), "01.04.2024");
}

} // namespace
