// The simulators of the three fiscal register drivers as the registry hands
// them out: their trace, scripted results, receipts, numbers and logical
// registers.

#include "platform/devices/FiscalDriverSimulators.h"

#include <gtest/gtest.h>

using namespace qx::devices;

namespace {

// Switches simulators on for each test and off again afterwards, so they are not offered to tests
// that run later in the same process.
class FiscalDriverSimulatorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before every test of the fixture, so registering the same names again must be
        // accepted.
        RegisterFiscalDriverSimulators();
        DriverRegistry::instance().setSimulatorsAllowed(true);
    }
    void TearDown() override { DriverRegistry::instance().setSimulatorsAllowed(false); }
    // Args is a copy, so anything the driver writes back into it is lost. Tests that need output
    // arguments call the driver directly with a vector of their own.
    static Variant run(AutomationDriver& d, const char* Method, std::vector<Variant> Args = {}) {
        return d.call(Method, Args);
    }
};

TEST_F(FiscalDriverSimulatorsTest, TheRegistryMakesEachByItsName) {
    for (const char* name : {kAtolProgId, kShtrihProgId, kSp101ProgId}) {
        std::unique_ptr<AutomationDriver> d = DriverRegistry::instance().create(name);
        EXPECT_EQ(d->driverName(), name);
        // The cast proves that the registry handed out a simulator and not some other driver of
        // the same name.
        EXPECT_NE(dynamic_cast<FiscalDriverSimulator*>(d.get()), nullptr);
    }
    // Maker's passwords are the driver's to tell.
    EXPECT_EQ(DriverRegistry::instance().create(kAtolProgId)->get("DefaultPassword").toString(), "30");
    EXPECT_EQ(DriverRegistry::instance().create(kShtrihProgId)->get("DefaultAdminPassword").toString(), "30");
}

TEST_F(FiscalDriverSimulatorsTest, ScriptedResultsTraceAndALostLink) {
    AtolDriverSimulator atol;
    // Scripted results are used up in order, one for each call of that method: the first
    // Registration gets -3807, the second 0.
    atol.scriptResults("Registration", {-3807, 0});
    atol.set("Name", Variant("Чай"));
    atol.set("Quantity", Variant(2.5));
    atol.set("Price", Variant(10));
    run(atol, "Registration");
    EXPECT_EQ(atol.resultCode(), -3807);
    EXPECT_EQ(atol.get("ResultDescription").toString(), "Нет бумаги");
    // A failed sale leaves nothing on the tape. The properties stay set, so the second call
    // succeeds without setting them again.
    EXPECT_TRUE(atol.Tape.empty());
    run(atol, "Registration");
    EXPECT_EQ(atol.resultCode(), 0);
    EXPECT_EQ(atol.Tape, std::vector<std::string>{"продажа Чай 2.5*10.00 отд.0"});
    EXPECT_THROW(atol.get("NoSuchProperty"), DeviceError);
    EXPECT_THROW(run(atol, "NoSuchMethod"), DeviceError);
    // The unknown method was traced before it threw, so its entry is taken off here. Reading
    // properties leaves no trace, hence nothing to remove for NoSuchProperty.
    atol.Trace.pop_back();
    atol.Online = false;
    // With the link down the call gives -1 but is still traced.
    run(atol, "GetStatus");
    EXPECT_EQ(atol.resultCode(), -1);
    EXPECT_EQ(atol.Trace, (std::vector<std::string>{"Name=Чай", "Quantity=2.5", "Price=10", "Registration", "Registration",
                                                    "GetStatus"}));
    // Calls() leaves out the property assignments that Trace shows as "Name=value".
    EXPECT_EQ(atol.Calls(), (std::vector<std::string>{"Registration", "Registration", "GetStatus"}));

    ShtrihDriverSimulator shtrih;
    shtrih.scriptResults("Sale", {115});
    run(shtrih, "Sale");
    EXPECT_EQ(shtrih.get("ResultCodeDescription").toString(), "Команда не поддерживается в данном режиме");
}

TEST_F(FiscalDriverSimulatorsTest, ShiftsReceiptsAndNumbers) {
    AtolDriverSimulator atol;
    atol.set("DeviceEnabled", Variant(true));
    atol.set("CheckType", Variant(1));
    // Opening a receipt also opens the shift when none is open, which SessionOpened shows two
    // lines below.
    run(atol, "OpenCheck");
    EXPECT_EQ(atol.get("CheckState").toInt(), 1);
    EXPECT_TRUE(atol.get("SessionOpened").toBool());
    run(atol, "CloseCheck");
    EXPECT_EQ(atol.get("CheckNumber").toInt(), 1);
    // A Z report only in mode 3.
    atol.set("ReportType", Variant(1));
    // No mode has been set yet, so the report is refused with -3801; the same call passes once
    // Mode is 3.
    run(atol, "Report");
    EXPECT_EQ(atol.resultCode(), -3801);
    atol.set("Mode", Variant(3));
    run(atol, "Report");
    EXPECT_EQ(atol.get("Session").toInt(), 1);
    EXPECT_FALSE(atol.get("SessionOpened").toBool());

    Sp101DriverSimulator sp;
    // This driver returns the result code from the method itself, where the one above keeps it for
    // resultCode().
    EXPECT_EQ(run(sp, "OpenReceipt", {Variant(3), Variant(1), Variant(""), Variant(0)}).toInt(), 0);
    // The vector is sized beforehand because GetStatus delivers its values through the arguments.
    std::vector<Variant> status(3);
    sp.call("GetStatus", status);
    EXPECT_EQ(status[2].toInt(), 19);
    // The refused article does not reach the tape, so after the repeated call there is a single
    // line. It reads "возврат" because of the type the receipt was opened with, and shows the
    // third, fourth and fifth arguments as quantity, price and department.
    sp.scriptResults("AddArticle", {8});
    EXPECT_EQ(run(sp, "AddArticle", {Variant("Чай"), Variant("7"), Variant(1), Variant(5), Variant(2), Variant(0)}).toInt(), 8);
    std::vector<Variant> text{Variant(8)};
    EXPECT_EQ(sp.call("GetErrorMesageRU", text).toString(), "Нет бумаги");
    EXPECT_EQ(run(sp, "AddArticle", {Variant("Чай"), Variant("7"), Variant(1), Variant(5), Variant(2), Variant(0)}).toInt(), 0);
    EXPECT_EQ(sp.Tape, std::vector<std::string>{"возврат Чай 1*5.00 отд.2"});
    run(sp, "CloseReceipt");
    std::vector<Variant> number(1);
    sp.call("GetCurrentReceiptNum", number);
    EXPECT_EQ(number[0].toInt(), 1);
}

TEST_F(FiscalDriverSimulatorsTest, LogicalRegistersHaveTheirOwnSerialsAndReceipts) {
    ShtrihDriverSimulator shtrih;
    shtrih.Devices = {{"0001"}, {"0002"}};
    EXPECT_EQ(shtrih.get("LDCount").toInt(), 2);
    // The index counts from zero, so 1 selects the second register, "0002".
    shtrih.set("LDIndex", Variant(1));
    EXPECT_EQ(shtrih.get("SerialNumber").toString(), "0002");
    // A sale without an open receipt opens one, on the selected register alone. ECRMode is then
    // read from that same register.
    run(shtrih, "Sale");
    EXPECT_EQ(shtrih.Devices[1].CheckState, 1);
    EXPECT_EQ(shtrih.Devices[0].CheckState, 0);
    EXPECT_EQ(shtrih.get("ECRMode").toInt(), 8);
}

} // namespace
