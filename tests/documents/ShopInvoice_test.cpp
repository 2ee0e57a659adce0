/*
 * Exercises TShopInvoice on customer orders: counting shipments against order rows, closing and
 * reopening orders, repairing counts and reserves, and making shipment documents. Most tests start
 * from one posted order, Id 5, whose row 51 holds 6 units of goods 100 at price 10, with the same
 * 6 reserved in card 1000. Text snapshots of the affected tables, taken before and after a call,
 * show that an undo, a failure or a check left nothing changed. The StepProbe hook runs test code
 * at a named step inside the service, to raise an error there or let a second workstation act.
 * ShipmentTest adds what is needed to make shipment documents from the same order.
 */
#include "documents/ShopInvoice.h"

#include "DocumentsFixture.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/csViewQuery.h"
#include "documents/DocOutByInvoice.h"
#include "ui/grids/qxDbGrid.h"
#include "documents/ShopDocPost.h"
#include "platform/ui/Application.h"
#include "stock/ShopKartByBatch.h"
#include "support/CommittedElsewhere.h"

#include <functional>
#include "stock/ShopTempKart.h"
#include "trade/core/ShopKart.h"
#include "trade/core/Moves.h"

#include <stdexcept>
#include <thread>

namespace {

// What closing, reopening and counting shipments touch, as text lines.
std::vector<std::string> orderState() {
    // Snapshots are compared as a whole, so every query has a fixed order and starts with the
    // table's name, which shows in a failed comparison where a line came from. A column not listed
    // here can change unnoticed by the tests that rely on this function.
    std::vector<std::string> lines;
    const char* queries[] = {
        "SELECT 'Kart', IdLabel, IdSection, KolTek, KolInvoice FROM Kart ORDER BY 2, 3",
        "SELECT 'Doc', Id, Kol, KolInvoiceOut, KolNoActual FROM Doc ORDER BY Id",
        "SELECT 'Main', Id, Status, KolInvoiceOut, SummaInvoiceOut, KolNoActual, SummaInvoiceToOpl FROM Main "
        "ORDER BY Id",
        "SELECT 'DocInvoice', IdRow, IdRowInvoice, Kol FROM DocInvoice ORDER BY 2",
        "SELECT 'Temp', IdDoc, IdLabel, Kol FROM TempKart ORDER BY 2, 3",
    };
    for (const char* sql : queries) {
        const TSelectedRows rows = SelectRows(MainConnectionName, sql);
        for (const auto& row : rows.Rows) {
            std::string line;
            for (const auto& v : row) line += v.asString() + ";";
            lines.push_back(line);
        }
    }
    return lines;
}

class ShopInvoiceTest : public DocumentsFixture {
protected:
    // Reference data is written once for the whole suite and SetUp doesn't renew it, so a test
    // that changes Moves, for example, must change it back.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Kind 5 is an order that reserves stock, kind 7 an order that doesn't, and kind 6 the
        // shipment that may go out against an order. Party 4/40 is the buyer and 1/10 the section
        // the goods leave.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL1', 'Склад 1', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (4, 'POK', 'Покупатели', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, '2', 'Щетка', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice, DoReserveInInvoice) "
            "VALUES (5, 'Заказ покупателя', '-', 0, 1, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, LetInvoiceOut) VALUES (6, 'Отгрузка', '-', 0, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice, DoReserveInInvoice) "
            "VALUES (7, 'Счет без резерва', '-', 0, 1, 0)",
        };
        // The assertion stops at the first statement that fails and prints it, instead of letting
        // later tests fail for lack of a row.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // MainShop is a bare global pointer to the fixture's shop; TearDown clears it again.
        MainShop = shop.get();
        shop->UseInvoice = true;
        shop->UseStoreHouse = false;
        for (const char* t : {"Doc", "Main", "DocInvoice", "Kart", "TempKart", "EditedRecord", "KARTRESERVES",
                              "StoreHouse_OrderRows", "StoreHouse_Orders"})
            exec(std::string("DELETE FROM ") + t);
        // A posted reserving order of 6 from section 10, its reserve in the card.
        order(5, 5, 1, 6);
        // KolInvoice equals the order's 6 units, so after a shipment counts n of them the reserve
        // must read 6 - n. Stock of 50 is ample, and tests that need scarcity lower KolTek
        // themselves.
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek, KolInvoice) VALUES (1000, 100, 10, 0, 50, 6)");
    }
    // Probes capture local variables of a test by reference, so one left in place would reach into
    // a finished test. The pointer to the shop is dropped before the base class takes the fixture
    // down.
    void TearDown() override {
        DocPostingLinks().StepProbe = nullptr;
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }

    // Tests set options through one call and run the service through the next, so they count on
    // getting the same object each time.
    TShopInvoice& orders() { return shop->Service<TShopInvoice>(); }

    // An order (Id, kind, status) with one row Id*10+1 of goods 100.
    void order(int Id, int IdMoves, int Status, double Kol, const std::string& DateInvoice = "NULL",
               const std::string& SrokOpl = "NULL", double SummaOpl = 0) {
        // The two dates are pasted into the text as SQL expressions because callers pass NULL or a
        // CAST, which can't travel as a parameter value. The price is fixed at 10, so 6 units give
        // a Summa of 60. IsInvoice is 1 for whatever kind is passed, and KolNoActual is not set
        // here.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "Summa2, SummaV, CountRow, IsInvoice, KolInvoice, DateInvoice, SrokOpl, SummaOpl) VALUES (:Id, :Id, "
             "'07.03.2024', 4, 40, 1, 10, :IdMoves, '-', :Status, :Summa, 0, 0, 1, 1, :Kol, " +
                 DateInvoice + ", " + SrokOpl + ", :SummaOpl)",
             {{"Id", qx::db::Value(Id)},
              {"IdMoves", qx::db::Value(IdMoves)},
              {"Status", qx::db::Value(Status)},
              {"Summa", qx::db::Value(Kol * 10)},
              {"Kol", qx::db::Value(Kol)},
              {"SummaOpl", qx::db::Value(SummaOpl)}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Row, :Id, 100, :Kol, 10, :Summa)",
             {{"Row", qx::db::Value(Id * 10 + 1)},
              {"Id", qx::db::Value(Id)},
              {"Kol", qx::db::Value(Kol)},
              {"Summa", qx::db::Value(Kol * 10)}});
    }
    // A shipment document (Id, status) with one row Id*10+1 of Kol against order row 51.
    void shipment(int Id, int Status, double Kol) {
        // Kind 6 between the same parties as the order. The header's Summa stays 0, since the
        // tests look at the sums on the order, not on the shipment.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "Summa2, SummaV, CountRow) VALUES (:Id, :Id, '08.03.2024', 4, 40, 1, 10, 6, '-', :Status, 0, 0, 0, 1)",
             {{"Id", qx::db::Value(Id)}, {"Status", qx::db::Value(Status)}});
        // IdDocInvoice and IdRowInvoice tie the row to order 5, row 51. The helper therefore works
        // only while that order stands; shipment 6 gets row 61, shipment 7 row 71.
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, IdDocInvoice, IdRowInvoice) "
             "VALUES (:Row, :Id, 100, :Kol, 10, :Summa, 5, 51)",
             {{"Row", qx::db::Value(Id * 10 + 1)},
              {"Id", qx::db::Value(Id)},
              {"Kol", qx::db::Value(Kol)},
              {"Summa", qx::db::Value(Kol * 10)}});
    }
    // NULL counts as 0, so a SUM over no rows or a column not yet filled can be compared with a
    // number.
    double num(const std::string& sql) {
        const qx::db::Value v = value(sql);
        return v.isNull() ? 0.0 : v.asDouble();
    }
    double reserve() { return num("SELECT KolInvoice FROM Kart WHERE IdLabel = 100 AND IdSection = 10"); }
};

TEST_F(ShopInvoiceTest, AShipmentCountsAtMostWhatTheOrderRowHasLeftAndUnpostingRestoresAll) {
    struct Case {
        double shippedBefore;  // the order row's KolInvoiceOut before
        double asked;          // the shipment row's Kol
        double counted;
        bool link;             // a DocInvoice row records the count
    };
    // The order row holds 6. With none shipped, asking 10 counts 6; with 6 shipped it counts 0,
    // and in both cases a link row keeps the true count because it differs from the asked Kol.
    // Asking 4 with 0 or 2 shipped fits, the second exactly, and needs no link row.
    const Case cases[] = {{0, 10, 6, true}, {6, 10, 0, true}, {0, 4, 4, false}, {2, 4, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.shippedBefore << " asked " << c.asked);
        exec("DELETE FROM Doc WHERE IdDoc = 6");
        exec("DELETE FROM Main WHERE Id = 6");
        // Row, header and card are set to one consistent state for the case: with 6 shipped
        // before, the header sum is 60 and the reserve 0.
        exec("UPDATE Doc SET KolInvoiceOut = :Out WHERE Id = 51", {{"Out", qx::db::Value(c.shippedBefore)}});
        exec("UPDATE Main SET KolInvoiceOut = :Out, SummaInvoiceOut = :Sum WHERE Id = 5",
             {{"Out", qx::db::Value(c.shippedBefore)}, {"Sum", qx::db::Value(c.shippedBefore * 10)}});
        exec("UPDATE Kart SET KolInvoice = :K WHERE Id = 1000", {{"K", qx::db::Value(6 - c.shippedBefore)}});
        shipment(6, 1, c.asked);
        const std::vector<std::string> before = orderState();
        // The third argument is the direction: 1 counts the shipment, -1 takes it back.
        ASSERT_TRUE(orders().UpdateShipped(6, 0, 1, true)) << orders().LastError;
        EXPECT_DOUBLE_EQ(num("SELECT KolInvoiceOut FROM Doc WHERE Id = 51"), c.shippedBefore + c.counted);
        EXPECT_DOUBLE_EQ(num("SELECT KolInvoiceOut FROM Main WHERE Id = 5"), c.shippedBefore + c.counted);
        EXPECT_DOUBLE_EQ(num("SELECT SummaInvoiceOut FROM Main WHERE Id = 5"), (c.shippedBefore + c.counted) * 10);
        // The reserve falls by what was counted, not by what was asked: in the first case by 6 to
        // 0, not by 10 to -4.
        EXPECT_DOUBLE_EQ(reserve(), 6 - c.shippedBefore - c.counted);
        EXPECT_EQ(value("SELECT COUNT(*) FROM DocInvoice WHERE IdRow = 61").asInt64(), c.link ? 1 : 0);
        if (c.link) {
            EXPECT_DOUBLE_EQ(num("SELECT Kol FROM DocInvoice WHERE IdRow = 61"), c.counted);
        }
        // Un-posting takes back the link row's count, or the full Kol without one.
        ASSERT_TRUE(orders().UpdateShipped(6, 0, -1, true)) << orders().LastError;
        // In the first case taking back the full Kol would leave 6 - 10 = -4 shipped; the link
        // row's 6 brings it to 0. The snapshot also covers DocInvoice, so the link row must be
        // gone too.
        EXPECT_EQ(orderState(), before);
    }
}

// Two shipments of the whole order row counted on two workstations at once:
// the second counts while the first has read what the row has left and not
// yet written its count. The first holds the row it read, so the second
// waits for it (in vain here: the first waits inside the second's count)
// and is refused; the row is counted once, not twice.
TEST_F(ShopInvoiceTest, TwoShipmentsOfOneOrderRowCountedAtOnceCountItOnce) {
    // A second shop over its own connection plays the other workstation within the same thread,
    // which makes the meeting of the two counts repeatable.
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    other.UseInvoice = true;
    TShopInvoice& theirs = other.Service<TShopInvoice>();
    shipment(6, 1, 6);
    shipment(7, 1, 6);
    bool met = false, counted = true;
    std::string error;
    DocPostingLinks().StepProbe = [&](std::string_view Step) {
        // The probe is shared by both shops, so the second count would set it off as well. met is
        // raised before that count starts, which keeps the probe from calling itself.
        if (met || Step != "shipped: order row count") return;
        met = true;
        counted = theirs.UpdateShipped(7, 0, 1, true);
        error = theirs.LastError;
    };
    ASSERT_TRUE(orders().UpdateShipped(6, 0, 1, true)) << orders().LastError;
    // If the step were renamed, the probe would stay idle and the sums below would hold without
    // any meeting; this assertion rules that out.
    ASSERT_TRUE(met);
    EXPECT_FALSE(counted);
    EXPECT_NE(error.find("другой рабочей станции"), std::string::npos) << error;
    // Counting both shipments would give 12 shipped and a reserve of -6.
    EXPECT_DOUBLE_EQ(num("SELECT KolInvoiceOut FROM Doc WHERE Id = 51"), 6);
    EXPECT_DOUBLE_EQ(num("SELECT KolInvoiceOut FROM Main WHERE Id = 5"), 6);
    EXPECT_DOUBLE_EQ(reserve(), 0);
}

TEST_F(ShopInvoiceTest, ClosingCountsDraftsAsShippedAndReopeningRestoresTheReserve) {
    // 2 shipped by a posted document, 1 held by a draft shipment.
    shipment(6, 1, 2);
    ASSERT_TRUE(orders().UpdateShipped(6, 0, 1, true));
    shipment(7, 0, 1);
    ASSERT_DOUBLE_EQ(reserve(), 4);
    // order() leaves this column unset. Writing 0 makes the text of the snapshot equal to what
    // reopening leaves there.
    exec("UPDATE Main SET KolNoActual = 0 WHERE Id = 5");
    const std::vector<std::string> open = orderState();
    std::string error;
    ASSERT_TRUE(orders().CloseOrder(5, error)) << error;
    EXPECT_EQ(error, "");
    // 6 ordered - 2 shipped - 1 held by the draft = 3 units that will no longer be shipped.
    EXPECT_DOUBLE_EQ(num("SELECT KolNoActual FROM Doc WHERE Id = 51"), 3);
    EXPECT_DOUBLE_EQ(num("SELECT KolNoActual FROM Main WHERE Id = 5"), 3);
    // The sum to pay covers the 2 posted units at price 10; the draft's unit isn't in it yet.
    EXPECT_DOUBLE_EQ(num("SELECT SummaInvoiceToOpl FROM Main WHERE Id = 5"), 20);
    // What is left reserved is what the draft still takes.
    EXPECT_DOUBLE_EQ(reserve(), 1);
    // The reserve worked out from the orders agrees with the one in the card: 4 - 3 = 1.
    EXPECT_DOUBLE_EQ(orders().GetOrderReserve(100, 10), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 5 AND IdAction = 23").asInt64(), 1);
    // Closing takes a lock on the order's header, which must be given back on success too, or the
    // order would stay blocked for others.
    EXPECT_FALSE(shop->HoldsLock("Main", 5));

    ASSERT_TRUE(orders().ReopenOrder(5, error)) << error;
    // The 3 units given up by the close return to the reserve: 1 + 3 = 4.
    EXPECT_DOUBLE_EQ(reserve(), 4);
    EXPECT_DOUBLE_EQ(num("SELECT KolNoActual FROM Doc WHERE Id = 51"), 0);
    // Reopened, the order is to be paid in full again: 6 units at 10.
    EXPECT_DOUBLE_EQ(num("SELECT SummaInvoiceToOpl FROM Main WHERE Id = 5"), 60);
    // Reopening leaves 60 here, but the snapshot was taken before closing had written this column.
    // It is levelled to 0 so that the comparison can cover all the rest.
    exec("UPDATE Main SET SummaInvoiceToOpl = 0 WHERE Id = 5");
    EXPECT_EQ(orderState(), open);
}

TEST_F(ShopInvoiceTest, AFailureInTheMiddleOfAClosingLeavesEverythingAsBefore) {
    shipment(6, 1, 2);
    ASSERT_TRUE(orders().UpdateShipped(6, 0, 1, true));
    const std::vector<std::string> before = orderState();
    // One failure comes at the order row and one at the header, so work done before the second
    // step must be rolled back. As the first pass leaves the data unchanged, one snapshot serves
    // both.
    for (const char* step : {"close order row", "close order"}) {
        DocPostingLinks().StepProbe = [step](std::string_view s) {
            if (s == step) throw std::runtime_error("сбой");
        };
        std::string error;
        EXPECT_FALSE(orders().CloseOrder(5, error));
        // The exception doesn't leave CloseOrder: it returns false and hands the text over in
        // error.
        EXPECT_EQ(error, "сбой");
        EXPECT_EQ(orderState(), before) << step;
        // The lock must go on the failing path as well.
        EXPECT_FALSE(shop->HoldsLock("Main", 5));
    }
}

TEST_F(ShopInvoiceTest, AnUnfinishedPickingOrderStopsTheClose) {
    // SetUp switches the storehouse off; with it on, closing looks at the picking orders that
    // refer to this order.
    shop->UseStoreHouse = true;
    exec("INSERT INTO StoreHouse_Orders (Id, NDoc, Status) VALUES (1, 'Р-1', 1)");
    exec("INSERT INTO StoreHouse_Orders (Id, NDoc, Status) VALUES (2, 'Р-2', 0)");
    // The link runs through the rows: two picking orders, one with status 1 and one with status 0,
    // each have a row for order 5. Both count as unfinished and both numbers appear in the
    // message.
    exec("INSERT INTO StoreHouse_OrderRows (Id, IdOrder, IdDocInvoice) VALUES (1, 1, 5)");
    exec("INSERT INTO StoreHouse_OrderRows (Id, IdOrder, IdDocInvoice) VALUES (2, 2, 5)");
    std::string error;
    EXPECT_FALSE(orders().CloseOrder(5, error));
    EXPECT_EQ(error, "Найдены незавершенные распоряжения на сборку № ( Р-1 , Р-2 )");
    // A refused close leaves no editing record behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
}

TEST_F(ShopInvoiceTest, TwoWorkstationsClosingOneOrderLowerTheReserveOnce) {
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    other.UseInvoice = true;
    // The second shop gets its own computer name, so the two workstations can be told apart.
    other.ComputerName = "SECOND";
    // The services and the kind's price list are read on the main
    // connection's settings store: made here, before the threads.
    for (TShop* s : {shop.get(), &other}) {
        s->Service<TShopInvoice>();
        s->Service<TShopKartByBatch>();
        s->Service<TShopTempKart>();
        ShopDocOf(*s);
        Moves move;
        s->ReadMoves(5, move);
    }
    // How the threads interleave differs from run to run, so the race is repeated from the same
    // open order: nothing written off and 6 reserved.
    for (int round = 0; round < 3; ++round) {
        exec("UPDATE Doc SET KolNoActual = 0 WHERE Id = 51");
        exec("UPDATE Main SET KolNoActual = 0 WHERE Id = 5");
        exec("UPDATE Kart SET KolInvoice = 6 WHERE Id = 1000");
        std::string error1, error2;
        bool ok1 = false, ok2 = false;
        // Each thread gets its own shop, flag and text through pointers, since std::thread copies
        // its arguments. The results are read only after both joins.
        auto close = [](TShop* s, bool* ok, std::string* error) { *ok = s->Service<TShopInvoice>().CloseOrder(5, *error); };
        std::thread a(close, shop.get(), &ok1, &error1);
        std::thread b(close, &other, &ok2, &error2);
        a.join();
        b.join();
        // Either workstation may win, and both may report success if one finds the work already
        // done. What is fixed is the result: the 6 units leave the reserve once, giving 0 and not
        // -6.
        EXPECT_TRUE(ok1 || ok2) << error1 << " | " << error2;
        EXPECT_DOUBLE_EQ(reserve(), 0);
        EXPECT_DOUBLE_EQ(num("SELECT KolNoActual FROM Main WHERE Id = 5"), 6);
        EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    }
}

TEST_F(ShopInvoiceTest, RecalcShippedRepairsAndWithoutDoWriteWritesNothing) {
    shipment(6, 1, 2);
    ASSERT_TRUE(orders().UpdateShipped(6, 0, 1, true));
    // With false the call only compares, and returns true when the stored counts match the
    // shipments.
    EXPECT_TRUE(orders().RecalcShipped(5, false));
    const std::vector<std::string> good = orderState();
    // Row and header are both set to 5 where 2 were shipped, with the sum to match, so the error
    // can be seen only by counting the shipments again.
    exec("UPDATE Doc SET KolInvoiceOut = 5 WHERE Id = 51");
    exec("UPDATE Main SET KolInvoiceOut = 5, SummaInvoiceOut = 50 WHERE Id = 5");
    const std::vector<std::string> broken = orderState();
    // A difference is reported as false and nothing is written. With true the same call repairs
    // the counts and returns true, as the snapshots around it show.
    EXPECT_FALSE(orders().RecalcShipped(5, false));
    EXPECT_EQ(orderState(), broken);
    EXPECT_TRUE(orders().RecalcShipped(5, true));
    EXPECT_EQ(orderState(), good);
    EXPECT_TRUE(orders().RecalcShipped(5, false));
}

TEST_F(ShopInvoiceTest, SetKartReserveWritesWhatTheOrdersAndFurtherReservesHold) {
    // A further reserve of 1.5 beside the order's 6 must give 7.5, both when calculated and when
    // written to the card.
    exec("INSERT INTO KARTRESERVES (Id, IdSection, IdLabel, Quantity) VALUES (1, 10, 100, 1.5)");
    exec("UPDATE Kart SET KolInvoice = 0 WHERE Id = 1000");
    EXPECT_DOUBLE_EQ(orders().GetOrderReserve(100, 10), 7.5);
    EXPECT_TRUE(orders().SetKartReserve(100, 10));
    EXPECT_DOUBLE_EQ(reserve(), 7.5);
}

// The repairs of an order's shipped quantities and of a card's reserve
// count while they hold the order or the card, as the shipments and
// postings that change them do: what another workstation posts meanwhile
// is refused there, not written over here.
TEST_F(ShopInvoiceTest, TheShippedAndReserveRepairsHoldWhatTheyRecount) {
    shipment(6, 1, 2);
    ASSERT_TRUE(orders().UpdateShipped(6, 0, 1, true));
    // The state with 2 units shipped and 4 reserved is what both repairs must restore after the
    // damage below.
    const std::vector<std::string> good = orderState();
    exec("UPDATE Doc SET KolInvoiceOut = 5 WHERE Id = 51");
    exec("UPDATE KARTRESERVES SET Quantity = 0 WHERE IdLabel = 100 AND IdSection = 10");
    exec("UPDATE Kart SET KolInvoice = 0 WHERE Id = 1000");
    // Each case names the step at which the repair already holds its record, the statement another
    // workstation tries at that moment, and the repair itself.
    struct Case {
        const char* step;
        const char* other;  // what the other workstation writes meanwhile
        std::function<bool()> repair;
    } cases[] = {
        {"shipped recount: order held", "UPDATE Main SET KolInvoiceOut = KolInvoiceOut + 1 WHERE Id = 5",
         [&] { return orders().RecalcShipped(5, true); }},
        {"card reserve: card held", "UPDATE Kart SET KolInvoice = KolInvoice + 2 WHERE IdLabel = 100 AND IdSection = 10",
         [&] { return orders().SetKartReserve(100, 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        int tries = 0, refused = 0;
        DocPostingLinks().StepProbe = [&](std::string_view Step) {
            // Only the first arrival at the step counts as the meeting; later ones are tallied in
            // tries and would fail the check below.
            if (Step != c.step || tries++ > 0) return;
            // CommittedElsewhere returns false when the write was not committed, which is the
            // expected outcome while the repair holds the row.
            if (!qx::test::CommittedElsewhere(db->attachment(), {c.other})) ++refused;
        };
        EXPECT_TRUE(c.repair()) << orders().LastError;
        // The probe refers to tries and refused of this pass, so it is removed before they go out
        // of scope.
        DocPostingLinks().StepProbe = nullptr;
        EXPECT_EQ(tries, 1);
        EXPECT_EQ(refused, 1);
    }
    // Had the other write got through, the header would show an extra 1 or the card an extra 2, or
    // the repair would have overwritten them.
    EXPECT_EQ(orderState(), good);
    EXPECT_DOUBLE_EQ(reserve(), orders().GetOrderReserve(100, 10));
}

TEST_F(ShopInvoiceTest, AutomaticCloseTakesTheOrdersWhoseTermsHavePassed) {
    exec("DELETE FROM Doc");
    exec("DELETE FROM Main");
    // The dates are expressions the server evaluates, so the cases follow its calendar and not the
    // test program's.
    const std::string today = "CAST('TODAY' AS DATE)", yesterday = "CAST('YESTERDAY' AS DATE)",
                      tomorrow = "CAST('TOMORROW' AS DATE)";
    struct Case {
        int id, idMoves;
        std::string dateInvoice, srokOpl;
        double summaOpl;
        bool closedPlain, closedWithPayment, closedReservingOnly;
    };
    // Order 1 is past its own date. Orders 2 and 3 are past the payment term, but 3 has a payment
    // of 5 and stays open. Orders 4 and 5 have nothing overdue. Order 6 is dated tomorrow with an
    // unpaid term of yesterday, and closes only when CheckSummaOpl is on. Order 7 is of the kind
    // without reserve and is left out when only reserving orders are taken.
    const Case cases[] = {
        {1, 5, yesterday, "NULL", 0, true, true, true},
        {2, 5, today, yesterday, 0, true, true, true},
        {3, 5, today, yesterday, 5, false, false, false},
        {4, 5, today, tomorrow, 0, false, false, false},
        {5, 5, tomorrow, "NULL", 0, false, false, false},
        {6, 5, tomorrow, yesterday, 0, false, true, false},
        {7, 7, yesterday, "NULL", 0, true, true, false},
    };
    struct Mode {
        bool checkSummaOpl, onlyReserving;
        // A pointer to member picks the column of expected results that belongs to the mode, so
        // one table serves the three modes.
        bool Case::*closed;
    };
    for (Mode mode : {Mode{false, false, &Case::closedPlain}, Mode{true, false, &Case::closedWithPayment},
                      Mode{false, true, &Case::closedReservingOnly}}) {
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        // Every order has 2 units and no shipments, so a closed one shows KolNoActual = 2 and an
        // open one doesn't.
        for (const Case& c : cases) order(c.id, c.idMoves, 1, 2, c.dateInvoice, c.srokOpl, c.summaOpl);
        orders().CheckSummaOpl = mode.checkSummaOpl;
        orders().CLOSEONLYREZERV = mode.onlyReserving;
        orders().PROCEDURE_CLOSEORDER.clear();
        EXPECT_TRUE(orders().AutoCloseOrders());
        for (const Case& c : cases)
            EXPECT_EQ(num("SELECT KolNoActual FROM Main WHERE Id = " + std::to_string(c.id)) == 2, c.*mode.closed)
                << "order " << c.id << " with payment " << mode.checkSummaOpl << " reserving " << mode.onlyReserving;
    }
}

TEST_F(ShopInvoiceTest, TheProcedureAfterTheAutomaticCloseRunsOnlyWhenTheDatabaseHasIt) {
    // The procedure leaves a mark on the orders, which shows from outside whether it ran.
    exec("CREATE PROCEDURE ORDERS_AFTER_CLOSE AS BEGIN UPDATE Main SET Prim = 'после закрытия' WHERE IsInvoice = 1; END");
    orders().CLOSEONLYREZERV = true;
    // No kind of order reserves now, so with CLOSEONLYREZERV there is nothing to close and the
    // procedure's effect stands alone.
    exec("UPDATE Moves SET DoReserveInInvoice = 0 WHERE Id = 5");
    struct Case {
        const char* name;
        bool ran;
    };
    // The name is looked up without regard to case. A name with a further statement after it
    // matches no procedure: the call returns false, and the count of one document below shows that
    // the DELETE didn't run.
    for (Case c : {Case{"Orders_After_Close", true}, Case{"NO_SUCH_PROC", false},
                   Case{"ORDERS_AFTER_CLOSE; DELETE FROM Main", false}}) {
        exec("UPDATE Main SET Prim = NULL");
        orders().PROCEDURE_CLOSEORDER = c.name;
        EXPECT_EQ(orders().AutoCloseOrders(), c.ran) << c.name;
        EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Prim = 'после закрытия'").asInt64(), c.ran ? 1 : 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), 1);
        // With no reserving kind nothing was closed.
        EXPECT_DOUBLE_EQ(num("SELECT KolNoActual FROM Main WHERE Id = 5"), 0);
    }
    // Moves was filled once for the suite and a procedure outlives the test, so both are put back
    // by hand.
    exec("UPDATE Moves SET DoReserveInInvoice = 1 WHERE Id = 5");
    exec("DROP PROCEDURE ORDERS_AFTER_CLOSE");
}

TEST_F(ShopInvoiceTest, TheChoiceWindowClosesOnlyOnARowThatNamesAnOrder) {
    struct Case {
        const char* sql;
        qx::ui::ModalResult result;
    };
    // The second query returns a row whose Id is 0, the third no row at all. Neither names an
    // order, so the window must stay open with the result None.
    const Case cases[] = {
        {"SELECT * FROM Main WHERE Id = 5", qx::ui::mr::Ok},
        {"SELECT 0 AS Id, DateDoc, DateInvoice, NDoc, Summa, SummaInvoiceOut FROM Main WHERE Id = 5",
         qx::ui::mr::None},
        {"SELECT * FROM Main WHERE Id = -1", qx::ui::mr::None},
    };
    for (const Case& c : cases) {
        // The query is declared before the form, so the form is destroyed first and doesn't
        // outlive its data set.
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL(c.sql);
        q.open();
        TfrmDocOutByInvoice form;
        form.created();
        // The shop and the data set are handed over before FormShow, as the window isn't opened
        // through the service here.
        form.Shop = shop.get();
        form.dat.setDataSet(&q);
        form.FormShow();
        form.grdDblClick();
        EXPECT_EQ(form.modalResult(), c.result) << c.sql;
        // The second way to choose, N1Click, must lead to the same result as the double click.
        form.N1Click();
        EXPECT_EQ(form.modalResult(), c.result) << c.sql;
    }
}

TEST_F(ShopInvoiceTest, TheOrderIsChosenFromTheOpenOrdersBetweenTheParties) {
    shop->GridFont = "Arial;11;B;";
    // The selection runs a modal window, so its answer is arranged beforehand: when a form of this
    // name is shown, the action runs on it. The cast below relies on that name.
    qx::ui::Application::instance().responder().whenShown("frmDocOutByInvoice").action([](qx::ui::Form& f) {
        auto& w = static_cast<TfrmDocOutByInvoice&>(f);
        // Nothing shipped shows an empty cell.
        EXPECT_EQ(w.dat.dataSet()->findField("SummaInvoiceOut")->displayText(), "");
        // The grid takes the program's grid font.
        EXPECT_EQ(w.grd->font().name, "Arial");
        EXPECT_EQ(w.grd->font().size, 11);
        // The double click ends the window with the current row, whose Id 5 becomes the result of
        // the call.
        w.grdDblClick();
    });
    EXPECT_EQ(orders().SelectOrderForShipment(4, 40, 1, 10), 5);
    shop->GridFont.clear();
    // With all 6 units given up the order has nothing left to ship, so the call returns -1 with a
    // message instead of an id.
    exec("UPDATE Main SET KolNoActual = 6 WHERE Id = 5");
    EXPECT_EQ(orders().SelectOrderForShipment(4, 40, 1, 10), -1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Не найдено документов к отгрузке");
}



class ShipmentTest : public ShopInvoiceTest {
protected:
    void SetUp() override {
        ShopInvoiceTest::SetUp();
        // New documents and rows get ids above the ones the tests write.
        exec("SET GENERATOR MAIN TO 1000");
        exec("SET GENERATOR DOC TO 10000");
    }
    // The rows of the document made: "goods:Kol:InputKolLarge:InputKol:order row".
    std::vector<std::string> rowsOf(int IdDoc) {
        // Quantities are cut to whole numbers for short text, so the cases must use whole
        // quantities.
        std::vector<std::string> lines;
        const TSelectedRows rows =
            SelectRows(MainConnectionName,
                       "SELECT IdLabel, Kol, InputKolLarge, InputKol, IdRowInvoice FROM Doc WHERE IdDoc = :Id ORDER BY Id",
                       {{"Id", qx::db::Value(IdDoc)}});
        for (const auto& r : rows.Rows) {
            std::string line;
            for (const auto& v : r) line += (line.empty() ? "" : ":") + std::to_string(int(v.asDouble()));
            lines.push_back(line);
        }
        return lines;
    }
    // Returns the id of the new shipment, or 0 with the reason in error.
    int make(std::string& error, int IdOrder = 5, int IdMoves = 6) {
        return orders().MakeShipmentDocs(IdOrder, IdMoves, error);
    }
};

TEST_F(ShipmentTest, TheDocumentShipsWhatTheOrderRowsHaveOpenAsFarAsStockAllows) {
    struct Case {
        const char* name;
        bool forbidRed;
        std::vector<std::string> setup;
        std::vector<std::string> rows;
    };
    // The first case has 5 - 3 shipped - 1 held by a draft = 1 open. With stock 6 and red
    // quantities forbidden, rows of 5 and 3 are served in turn: 5, then the remaining 1. The
    // order's own reserve doesn't block it: stock 2 with 5 reserved still ships 2. In large units
    // of 12, 30 splits into 2 large and 6 single.
    const Case cases[] = {
        {"shipped and held by a draft", false,
         {"UPDATE Doc SET Kol = 5, KolInvoiceOut = 3 WHERE Id = 51",
          "INSERT INTO TempKart (Id, IdDoc, IdRow, IdRowInvoice, IdLabel, IdSection, Kol) VALUES (900001, 99, 991, 51, 100, "
          "10, 1)"},
         {"100:1:0:1:51"}},
        {"two rows of one item", false,
         {"UPDATE Doc SET Kol = 5 WHERE Id = 51",
          "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (52, 5, 100, 3, 10, 30)"},
         {"100:5:0:5:51", "100:3:0:3:52"}},
        {"two rows of one item, stock 6", true,
         {"UPDATE Doc SET Kol = 5 WHERE Id = 51",
          "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (52, 5, 100, 3, 10, 30)",
          "UPDATE Kart SET KolTek = 6, KolInvoice = 8"},
         {"100:5:0:5:51", "100:1:0:1:52"}},
        {"free stock 2", true, {"UPDATE Doc SET Kol = 5 WHERE Id = 51", "UPDATE Kart SET KolTek = 2, KolInvoice = 5"},
         {"100:2:0:2:51"}},
        {"large units", false, {"UPDATE Doc SET Kol = 30, KoefLarge = 12 WHERE Id = 51"}, {"100:30:2:6:51"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases change the order itself, so the previous shipment, the additional order row
        // and the reservations are removed and the basic values written again.
        exec("DELETE FROM Doc WHERE IdDoc <> 5");
        exec("DELETE FROM Main WHERE Id <> 5");
        exec("DELETE FROM Doc WHERE Id <> 51");
        exec("DELETE FROM TempKart");
        exec("UPDATE Doc SET Kol = 6, KolInvoiceOut = 0, KoefLarge = 0 WHERE Id = 51");
        exec("UPDATE Kart SET KolTek = 50, KolInvoice = 6");
        for (const std::string& sql : c.setup) exec(sql);
        // The setups change only rows; the header's totals are worked out again from them so that
        // the order is consistent before it is shipped.
        exec("UPDATE Main SET KolInvoice = (SELECT SUM(Kol) FROM Doc WHERE IdDoc = 5), KolInvoiceOut = (SELECT "
             "SUM(KolInvoiceOut) FROM Doc WHERE IdDoc = 5) WHERE Id = 5");
        shop->RedKolAllowed = !c.forbidRed;
        std::string error;
        const int id = make(error);
        EXPECT_EQ(error, "");
        ASSERT_GT(id, 0);
        EXPECT_EQ(rowsOf(id), c.rows);
        // The new document is a draft of the kind that was asked for.
        EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).asInt64(), 0);
        EXPECT_EQ(value("SELECT IdMoves FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).asInt64(), 6);
        // Every row is reserved at this workstation against its order row.
        EXPECT_DOUBLE_EQ(num("SELECT SUM(Kol) FROM TempKart WHERE IdDoc = " + std::to_string(id)),
                         num("SELECT SUM(Kol) FROM Doc WHERE IdDoc = " + std::to_string(id)));
        // The price of 10 comes over from the order row, so the header sum must be the shipped
        // quantity times 10.
        EXPECT_DOUBLE_EQ(num("SELECT Summa FROM Main WHERE Id = " + std::to_string(id)),
                         num("SELECT SUM(Kol) * 10 FROM Doc WHERE IdDoc = " + std::to_string(id)));
    }
    shop->RedKolAllowed = true;
}

TEST_F(ShipmentTest, WhatCannotBeShippedGetsItsOwnTextAndMakesNothing) {
    // Document 8 is posted but isn't an order; order 9 below is an order but still a draft. Each
    // meets a different refusal.
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
         "IsInvoice) VALUES (8, '8', '07.03.2024', 4, 40, 1, 10, 6, '-', 1, 0, 0)");
    order(9, 5, 0, 2);
    struct Case {
        int idOrder, idMoves;
        bool forbidRed;
        const char* stock;
        std::string text;
    };
    const std::string prefix = "Док-т № 5 от 07.03.2024 ";
    const Case cases[] = {
        {5, 6, true, "UPDATE Kart SET KolTek = 0, KolInvoice = 0",
         prefix + ": Не найдено позиций для формирования документов отгрузки"},
        {9, 6, false, "", "Док-т № 9 от 07.03.2024 : Документы в статусе <Черновик> не обрабатываются"},
        {8, 6, false, "",
         "Док-т № 8 от 07.03.2024 : Для процедуры <Формирование документов отгрузки по заказу> ожидался документ-заказ"},
        {5, 77, false, "", "Не задан или неверно задан ID вида движения (IdMoves=77"},
        {0, 6, false, "", "Недопустимое значение ID документа (ID=0"},
        {5, 0, false, "", "Не задан или неверно задан ID вида движения (IdMoves=0"},
    };
    for (const Case& c : cases) {
        // Only the first case changes the card; an empty text means there is no statement to run.
        if (*c.stock) exec(c.stock);
        shop->RedKolAllowed = !c.forbidRed;
        const int64_t before = value("SELECT COUNT(*) FROM Main").asInt64();
        std::string error;
        EXPECT_EQ(make(error, c.idOrder, c.idMoves), 0) << c.text;
        EXPECT_EQ(error, c.text);
        // A refusal must leave neither a header nor a reservation behind.
        EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), before);
        EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart").asInt64(), 0);
    }
    shop->RedKolAllowed = true;
    // A document already standing under the id the counter gives next.
    exec("UPDATE Kart SET KolTek = 50, KolInvoice = 6");
    // GEN_ID with step 0 reads the counter without moving it. It is read and not assumed, so the
    // test doesn't depend on whether the refused calls above used up ids.
    const int64_t next = value("SELECT GEN_ID(MAIN, 0) FROM RDB$DATABASE").asInt64() + 1;
    exec("INSERT INTO Main (Id, NDoc, DateDoc, Status) VALUES (:Id, 'x', '07.03.2024', 0)",
         {{"Id", qx::db::Value(next)}});
    std::string error;
    // Stock is ample again, so the id already taken is the one thing that can stop this call.
    EXPECT_EQ(make(error), 0);
    EXPECT_EQ(error, prefix + ": Ошибка при получении уникального ID документа (Таблица MAIN)");
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart").asInt64(), 0);
}

TEST_F(ShipmentTest, TheDocumentIsDatedByTheOrderUnlessThatDayHasPassed) {
    struct Case {
        const char* orderDate;
        int setting;
        const char* expected;
    };
    // A future order date is kept, a past one becomes today, and with IsCurrentDateInDocOut set to
    // 1 today is used even for an order dated tomorrow.
    const Case cases[] = {{"'TOMORROW'", 0, "'TOMORROW'"}, {"'YESTERDAY'", 0, "'TODAY'"}, {"'TOMORROW'", 1, "'TODAY'"}};
    for (const Case& c : cases) {
        // The previous pass reserved the full 6 units against row 51; unless that is cleared,
        // nothing is open and no document is made.
        exec("DELETE FROM TempKart");
        exec(std::string("UPDATE Main SET DateDoc = CAST(") + c.orderDate + " AS DATE) WHERE Id = 5");
        orders().IsCurrentDateInDocOut = c.setting;
        std::string error;
        const int id = make(error);
        ASSERT_GT(id, 0) << error;
        EXPECT_EQ(value(std::string("SELECT COUNT(*) FROM Main WHERE Id = :Id AND DateDoc = CAST(") + c.expected +
                            " AS DATE)",
                        {{"Id", qx::db::Value(id)}})
                      .asInt64(),
                  1)
            << c.orderDate << " " << c.setting;
    }
    orders().IsCurrentDateInDocOut = 0;
}

TEST_F(ShipmentTest, TwoWorkstationsShippingOneOrderNeverShipMoreThanItHas) {
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    other.UseInvoice = true;
    other.ComputerName = "SECOND";
    // Services and the kind of movement are loaded here on one thread, as in the closing test,
    // before the two threads start.
    for (TShop* s : {shop.get(), &other}) {
        s->Service<TShopInvoice>();
        s->Service<TShopKartByBatch>();
        s->Service<TShopTempKart>();
        s->Service<TShopKart>();
        ShopDocOf(*s);
        Moves move;
        s->ReadMoves(6, move);
    }
    for (int round = 0; round < 3; ++round) {
        // Each round starts with the 6 units open again: no reservations and no shipments from the
        // round before.
        exec("DELETE FROM TempKart");
        exec("DELETE FROM Doc WHERE IdDoc <> 5");
        exec("DELETE FROM Main WHERE Id <> 5");
        int id1 = 0, id2 = 0;
        std::string error1, error2;
        auto run = [](TShop* s, int* id, std::string* error) {
            *id = s->Service<TShopInvoice>().MakeShipmentDocs(5, 6, *error);
        };
        std::thread a(run, shop.get(), &id1, &error1);
        std::thread b(run, &other, &id2, &error2);
        a.join();
        b.join();
        // Exactly one may succeed, unlike in the closing test: the winner takes all 6 units, so
        // the other has nothing left to put into a document.
        EXPECT_TRUE((id1 > 0) != (id2 > 0)) << error1 << " | " << error2;
        const std::string& lost = id1 > 0 ? error2 : error1;
        // The loser must get the ordinary text for an order with nothing open, not a database
        // error from the collision.
        EXPECT_NE(lost.find("Не найдено позиций для формирования документов отгрузки"), std::string::npos) << lost;
        // If both had read the open quantity before either wrote, the rows and the reservations
        // would each add up to 12.
        EXPECT_DOUBLE_EQ(num("SELECT SUM(Kol) FROM Doc WHERE IdDocInvoice = 5"), 6);
        EXPECT_DOUBLE_EQ(num("SELECT SUM(Kol) FROM TempKart WHERE IdRowInvoice = 51"), 6);
    }
}

}  // namespace
