// Rows of a cash document on the fiscal register (the simulator behind the
// workstation's register) and the cash-desk log on Firebird.

#include "documents/DocCashRows.h"
#include "documents/DocumentSettings.h"

#include "DocumentsFixture.h"
#include "core/data/csBDEQuery.h"
#include "documents/ShopDocSave.h"
#include "equipment/ShopKKM.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"
#include "trade/core/Moves.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Feeds quantity and price changes of cash document rows through RegisterRowChange and reads back
// what they left behind: the simulator's Tape, the customer display lines, the CashAction and
// Doc_CopyRow tables, and the state kept per shop. SetUp builds the register, hands it to the
// shop's ShopKKM service and only then installs it for documents; the tests rely on that wiring.
// What was registered for a row is remembered between calls, so each result depends on the changes
// before it. One test skips the shop's register and drives a TcsCash of its own.
class DocCashRowsTest : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        previousShop = MainShop;
        MainShop = shop.get();
        shop->UseKKM = true;
        shop->ShopKKM = &shop->Service<TShop_KKM>();
        display = std::make_shared<qx::devices::CustomerDisplaySimulator>();
        // The workstation's register: kind 3 on the ATOL driver's simulator.
        qx::devices::RegisterFiscalDriverSimulators();
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
        auto cash = std::make_shared<TcsCash>();
        cash->CasherPassword = "1";
        cash->SetKind(3);
        cash->SetPresent(true);
        cash->SetConnected(true);
        ASSERT_TRUE(cash->Connected());
        // Borrowed pointer: the driver belongs to the TcsCash that the shop's service keeps from
        // the next line on, so reg is valid only while that register stays in place.
        reg = dynamic_cast<qx::devices::AtolDriverSimulator*>(cash->Driver.get());
        shop->ShopKKM->Cash = cash;
        // The simulator is shared with the TcsDisplay, which lets tests read the very lines the
        // program wrote.
        shop->ShopKKM->Display = std::make_shared<TcsDisplay>(display);
        // The program's own wiring of the register into the documents.
        InstallShopKKMRegister();
        exec("DELETE FROM CashAction");
        exec("DELETE FROM Doc_CopyRow");
        move = Moves{};
        move.Id = 5;
        move.TypeMove = "-";
        move.IsKKM = 2;
        move.KindChekKKM = 1;
    }
    void TearDown() override {
        // The installed register reaches into this shop's service, so it is detached before the
        // base fixture is torn down.
        SetDocCashRegister(nullptr);
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }

    // Kol is the row's new full quantity, not the difference; the difference is worked out against
    // what is remembered as registered. Section 20, document 1 and kind 5 must agree with the
    // filter in cashActions(). Returns false when the register refuses the line.
    bool change(int IdRow, double Kol, double Price, const char* Name = "Чай", qx::db::DataSet* Rows = nullptr) {
        TCashRowChange c;
        c.IdSection = 20;
        c.IdDoc = 1;
        c.IdRow = IdRow;
        c.IdLabel = IdRow * 10;
        c.Kol = Kol;
        c.Price = Currency::fromDouble(Price);
        c.Name = Name;
        c.Code = std::to_string(IdRow);
        c.NOtdel = 1;
        c.Rows = Rows;
        // The total covers this row alone, as if the document had no other: 2 at 10 gives the
        // 20.00 expected on the display.
        c.DocTotal = Currency::fromDouble(Kol * Price);
        return doc().RegisterRowChange(move, c);
    }
    // CashAction rows as "IdRowDoc:IdAction:Kol:Summa" in Id order.
    static std::string cashActions() {
        // LIST over no rows is NULL, hence COALESCE to an empty string. The cast to NUMERIC(9,0)
        // drops the fraction of a quantity, so this text suits whole quantities only.
        return value("SELECT COALESCE(LIST(r, ' '), '') FROM (SELECT IdRowDoc || ':' || IdAction || ':' || "
                     "CAST(Kol AS NUMERIC(9,0)) || ':' || CAST(Summa AS NUMERIC(9,2)) AS r FROM CashAction "
                     "WHERE IdDoc = 1 AND IdSection = 20 AND IdMoves = 5 ORDER BY Id)")
            .asString();
    }
    static std::string joined(const std::vector<std::string>& Lines) {
        std::string s;
        for (const std::string& l : Lines) s += (s.empty() ? "" : " | ") + l;
        return s;
    }
    // A reference to the live state, not a copy: clearing it makes the shop forget what it has
    // registered.
    std::vector<std::string>& registered() { return DocSaveState(*shop).RegisteredCashRows; }

    TShop* previousShop = nullptr;
    qx::devices::AtolDriverSimulator* reg = nullptr;
    std::shared_ptr<qx::devices::CustomerDisplaySimulator> display;
    Moves move;
};

// A line's price comes from the change of the row's sum divided by the change of its quantity.
// With 2*10 and then 3*12 the sum goes from 20 to 36, so one unit is sold at 16.00; going down to
// 1*12 takes back 24 over two units, a cancellation of 2*12.00.
TEST_F(DocCashRowsTest, ChangesOfRowsReachTheRegisterAndTheLog) {
    struct Step {
        int row;
        double kol, price;
    };
    // Expected texts: registered holds "row=quantity,sum", and loggedPrices "row=price" with "-"
    // once the row's price has changed. Increases add nothing to actions; a decrease does, unless
    // cashAction is 2, which also leaves loggedPrices empty.
    const struct Case {
        const char* name;
        int cashAction;
        bool onlySumma;
        std::vector<Step> steps;
        const char* journal;
        const char* actions;
        const char* registered;
        const char* loggedPrices;
    } cases[] = {
        {"2 -> 5 sells 3", 0, false, {{1, 2, 10}, {1, 5, 10}},
         "продажа Чай 2*10.00 отд.1 | продажа Чай 3*10.00 отд.1", "", "1=5,50.00", "1=10.00"},
        {"5 -> 3 cancels 2 at the remembered price", 0, false, {{1, 5, 10}, {1, 3, 10}},
         "продажа Чай 5*10.00 отд.1 | сторно Чай 2*10.00 отд.1", "1:0:-2:-20.00", "1=3,30.00", "1=10.00"},
        {"only the sum: no line, the receipt row adds up", 0, true, {{1, 2, 10}, {2, 1, 5}}, "", "", "1=2,20.00 | 2=1,5.00",
         "1=10.00 | 2=5.00"},
        {"a changed price: units from the changes", 0, false, {{1, 2, 10}, {1, 3, 12}, {1, 1, 12}},
         "продажа Чай 2*10.00 отд.1 | продажа Чай 1*16.00 отд.1 | сторно Чай 2*12.00 отд.1", "1:0:-2:-24.00",
         "1=1,12.00", "1=-"},
        {"no cash log: the decrease is not logged", 2, false, {{1, 5, 10}, {1, 3, 10}},
         "продажа Чай 5*10.00 отд.1 | сторно Чай 2*10.00 отд.1", "", "1=3,30.00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses row 1 of the same document, so all memory is emptied first. Otherwise
        // the first case would leave "1=5,50.00" and the opening 5*10 of the second would be no
        // change at all.
        exec("DELETE FROM CashAction");
        reg->Tape.clear();
        registered().clear();
        DocCashState(*shop) = {};
        shop->ShopKKM->Cash->Row = {};
        shop->ShopKKM->Cash->PendingRows.clear();
        move.CashAction = c.cashAction;
        move.KKM_RegisterOnlySumma = c.onlySumma;
        for (const Step& s : c.steps) EXPECT_TRUE(change(s.row, s.kol, s.price));
        EXPECT_EQ(joined(reg->Tape), c.journal);
        EXPECT_EQ(cashActions(), c.actions);
        EXPECT_EQ(joined(registered()), c.registered);
        EXPECT_EQ(joined(DocCashState(*shop).LoggedPrices), c.loggedPrices);
        if (c.onlySumma) {
            // With only the sum registered, rows add up in one receipt row, 2*10 + 1*5 = 25, while
            // their own names, quantities and prices wait in PendingRows.
            EXPECT_EQ(shop->ShopKKM->Cash->Row.Price, Currency(25));
            EXPECT_EQ(shop->ShopKKM->Cash->PendingRows, (std::vector<std::string>{"Чай,2,10.00", "Чай,1,5.00"}));
        }
    }
}

TEST_F(DocCashRowsTest, ARefusedLineIsNeitherRememberedNorLogged) {
    move.CashAction = 1;
    ASSERT_TRUE(change(1, 5, 10));
    // One result is scripted, so only the next Storno fails and the retry below goes through.
    reg->scriptResults("Storno", {-3810});
    EXPECT_FALSE(change(1, 3, 10));
    EXPECT_EQ(doc().LastCashError(), "Неверная цена");
    // The remembered quantity must stay 5. Had the refused 3 been stored, the retry would find no
    // difference and the cancellation would be lost.
    EXPECT_EQ(joined(registered()), "1=5,50.00");
    EXPECT_EQ(cashActions(), "");
    // The next try registers the same cancellation once.
    EXPECT_TRUE(change(1, 3, 10));
    EXPECT_EQ(joined(reg->Tape), "продажа Чай 5*10.00 отд.1 | сторно Чай 2*10.00 отд.1");
    EXPECT_EQ(cashActions(), "1:0:-2:-20.00");
}

TEST_F(DocCashRowsTest, ReceiptsPrintedAfterClosingOnlyShowRowsOnTheDisplay) {
    move.KKM_PrintCheckAfterClose = true;
    ASSERT_TRUE(change(1, 2, 10, "Чай байховый цейлонский крупнолистовой"));
    EXPECT_TRUE(reg->Tape.empty());
    // The kind's setting is carried over to the register object by the row change itself.
    EXPECT_TRUE(shop->ShopKKM->Cash->PrintCheckAfterClose);
    // 18 characters less the quantity text for the name: the line is full.
    EXPECT_EQ(display->Lines[0], "Чай байховы. 2*10.00");
    EXPECT_EQ(display->Lines[1], "Сумма:         20.00");
    ASSERT_TRUE(change(1, 0, 10));
    // A row taken down to zero shows a bare 0 without a price.
    EXPECT_EQ(display->Lines[0], "Чай. 0");
    EXPECT_EQ(display->Lines[1], "Сумма:          0.00");
}

TEST_F(DocCashRowsTest, RestrictedModeKeepsWhatWasRemovedFromARow) {
    move.UseRestrictKPM = true;
    move.CashAction = 1;
    shop->Service<TDocumentSettings>().FixRows = true;
    ASSERT_TRUE(change(1, 5, 10));
    ASSERT_TRUE(change(1, 3, 10));
    ASSERT_TRUE(change(1, 0, 10));
    // Each copy holds the quantity removed, not the one left: 5 to 3 stores 2, then 3 to 0 stores
    // 3.
    EXPECT_EQ(value("SELECT LIST(CAST(Kol AS NUMERIC(9,0)) || '*' || CAST(Cena AS NUMERIC(9,2)), ' ') FROM "
                    "(SELECT Kol, Cena FROM Doc_CopyRow WHERE IdDoc = 1 AND IdRow = 1 AND IdMoves = 5 ORDER BY Id)")
                  .asString(),
              "2*10.00 3*10.00");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc_CopyRow WHERE ComputerName = :C", {{"C", shop->ComputerName}}).asInt64(), 2);
    doc().DeleteDeletedRowCopies(1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc_CopyRow").asInt64(), 0);
}

TEST_F(DocCashRowsTest, CancellingTheReceiptLogsEveryRegisteredRow) {
    qx::test::TempDir temp;
    shop->TempDir = temp.path().string() + "/";
    qx::db::LocalDatabase local(temp.path());
    RegisterLocalDatabase("DBTEMP", &local);
    std::string table;
    ASSERT_TRUE(doc().CreateLocalRowsTable("DocRows", table, "IdRow", nullptr, move));
    // Row id doubles as quantity, so the three rows give distinct sums. Each row goes both to the
    // local table and through change(), as the cancellation is given the table while the register
    // has its own memory of the rows.
    for (int id : {1, 2, 3}) {
        qx::db::Params p;
        p.set("IdRow", id);
        p.set("IdLabel", id * 10);
        p.set("kol", id);
        local.execSql("INSERT INTO " + table + " (IdRow, IdLabel, kol, cena, summa) VALUES (:IdRow, :IdLabel, :kol, 10, 10 * :kol)", p);
        ASSERT_TRUE(change(id, id, 10));
    }
    qx::db::LocalTable rows(local, table);
    move.CashAction = 1;
    doc().CancelCurrentCheck(move, 20, 1, &rows);
    // Action 1 marks rows of a cancelled receipt, where an ordinary decrease has 0; quantities and
    // sums are negative in both.
    EXPECT_EQ(cashActions(), "1:1:-1:-10.00 2:1:-2:-20.00 3:1:-3:-30.00");
    EXPECT_EQ(reg->Tape.back(), "чек аннулирован");
    // Both memories are emptied with the receipt, so a later change of the same rows counts from
    // nothing.
    EXPECT_TRUE(registered().empty());
    EXPECT_TRUE(DocCashState(*shop).LoggedRows.empty());
    // The registry was given the address of a local variable, so the name is released before that
    // variable goes out of scope.
    RegisterLocalDatabase("DBTEMP", nullptr);
}

TEST_F(DocCashRowsTest, SeveralRegistersOnOneDriverAreChosenBySubject) {
    // The registers' list is one of the built-in user-defined tables.
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM KKM_List");
    exec("INSERT INTO KKM_List (Id, Name, NomerKKM, IdSubject) VALUES (1, 'Касса ИП', '00107777', 12)");
    exec("INSERT INTO KKM_List (Id, Name, NomerKKM, IdSubject) VALUES (2, 'Касса ООО', '00108888', 15)");
    // Three logical registers: the first is in no list.
    qx::devices::DriverRegistry::instance().registerSimulator(qx::devices::kAtolProgId, [] {
        auto atol = std::make_unique<qx::devices::AtolDriverSimulator>();
        atol->Devices = {{"00105555"}, {"00107777"}, {"00108888"}};
        return atol;
    });
    TcsCash cash;
    cash.CasherPassword = "1";
    cash.SetKind(3);
    cash.SetSeveralDevices(true);
    cash.SetPresent(true);
    // Puts the stock simulators back for later tests; cash has already found its three devices by
    // now.
    qx::devices::RegisterFiscalDriverSimulators();
    EXPECT_EQ(cash.DeviceCount, 3);
    EXPECT_EQ(cash.DeviceSerials, (std::vector<std::string>{"00105555", "00107777", "00108888"}));
    // Runs parallel to DeviceSerials: a serial number found in KKM_List gives its IdSubject, one
    // that is not listed gives an empty string.
    EXPECT_EQ(cash.DeviceSubjects, (std::vector<std::string>{"", "12", "15"}));
    EXPECT_TRUE(cash.SelectDeviceBySubject(15));
    EXPECT_EQ(cash.SerialNumber(), "00108888");
    EXPECT_TRUE(cash.SelectDeviceBySubject(12));
    EXPECT_EQ(cash.SerialNumber(), "00107777");
    EXPECT_FALSE(cash.SelectDeviceBySubject(99));
    // An unknown subject leaves the selection alone: index 1, chosen for subject 12, still stands
    // and takes the sale below.
    EXPECT_EQ(cash.LogicalDeviceIndex, 1);
    // The document's rows go to the chosen register.
    cash.Reconnect(true);
    cash.Row.Name = "Чай";
    cash.Row.Quantity = 1;
    cash.Row.Price = Currency(5);
    ASSERT_EQ(cash.Sale(), 0);
    auto& atol = dynamic_cast<qx::devices::AtolDriverSimulator&>(*cash.Driver);
    EXPECT_EQ(atol.Devices[1].CheckState, 1);
    EXPECT_EQ(atol.Devices[2].CheckState, 0);
}

} // namespace
