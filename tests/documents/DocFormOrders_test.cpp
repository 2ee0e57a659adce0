// Orders on the document form: a shipment takes what an order still has to
// ship, and an order row is told how much of it is no longer wanted.

#include "documents/forms/FrmDoc.h"

#include "DocumentsFixture.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/GenId.h"
#include "users/User.h"
#include "trade/core/Shop.h"
#include "documents/csDocument.h"
#include "documents/forms/DocInvoiceNoActual.h"
#include "stock/KartByCellForm.h"
#include "stock/ShopKartByBatch.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/EditCtrl.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/value/FieldText.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/DataGrid.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// Checks the quantity rule by itself, without a form or a database; the shipment test below meets
// the same rule with real rows.
TEST(DocFormOrderRules, TheQuantityAnOrderRowShips) {
    struct Case {
        TOrderShipCase In;
        double Kol;
    };
    // What is left is the ordered quantity less the amounts that follow it: 10 - 2 - 1 - 3 gives
    // 4, and with 7 in place of 3 it gives 0. The last value limits the result to the free stock,
    // and -1 means no limit. A remainder as small as 10 - 9.99995 counts as nothing to ship.
    const Case cases[] = {
        {{10, 0, 0, 0, 0, -1}, 10},
        // The second row of the same goods item after the first took 10.
        {{10, 0, 0, 10, 0, -1}, 0},
        // Free stock 4.
        {{10, 0, 0, 0, 0, 4}, 4},
        // What open documents reserve already.
        {{10, 2, 1, 0, 7, -1}, 0},
        {{10, 2, 1, 0, 3, -1}, 4},
        {{10, 9.99995, 0, 0, 0, -1}, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(OrderShipKol(c.In), c.Kol) << c.In.Kol << " " << c.In.Taken;
}

TEST(DocFormOrderRules, TheSecondPriceStaysInsideTheMarkupCorridor) {
    // With a price of 100 and markups of 10 and 30 the corridor runs from 110 to 130. An
    // accounting price of 125 lies inside and is kept; 105 and 140 lie outside, and both are
    // replaced by 100 plus the usual 20 percent, which is 120.
    TOrderSecondPriceCase p;
    p.TypeCena2 = 5;
    p.Cena = 100;
    p.Nacenka = 20;
    p.Nacenka1 = 10;
    p.Nacenka2 = 30;
    for (const auto& [accounting, expected] : std::vector<std::pair<double, double>>{{125, 125}, {105, 120}, {140, 120}}) {
        p.CenaR = accounting;
        // A missing result becomes -1, a value no case expects, so it fails the comparison and
        // does not throw.
        EXPECT_DOUBLE_EQ(OrderShipSecondPrice(p, nullptr).value_or(-1), expected) << accounting;
    }
    // With this price type the corridor does not apply: there is no second price until the
    // counterparty has one of its own. That price, 130, goes through the function passed in, which
    // makes it 131 here.
    p.TypeCena2 = 4;
    EXPECT_FALSE(OrderShipSecondPrice(p, nullptr).has_value());
    p.KontrHasPrice = true;
    p.CenaPriceKontr = 130;
    EXPECT_DOUBLE_EQ(OrderShipSecondPrice(p, [](double V) { return V + 1; }).value_or(-1), 131);
    // Of 5 ordered with 2 shipped, 3 can still be declared unwanted. Exactly 3 is accepted and
    // 3.01 is not.
    EXPECT_TRUE(InvoiceNoActualAccepted(5, 2, 3));
    EXPECT_FALSE(InvoiceNoActualAccepted(5, 2, 3.01));
}

// Another workstation: its own attachment, user and business object.
struct OrdersOtherDesk {
    explicit OrdersOtherDesk(const qx::db::ConnectParams& Params) : conn("ORDERSDESK2") {
        // The connection is opened before the other objects are given its name, because they reach
        // the database by that name. With an attachment and a computer name of its own, a lock
        // taken here counts as another workstation's.
        conn.Params = Params;
        conn.Open();
        gen.DataBaseName = "ORDERSDESK2";
        user.DataBaseName = "ORDERSDESK2";
        user.UserId = 1;
        user.ComputerName = "КАССА2";
        shop.SetDatabaseName("ORDERSDESK2");
        shop.MainDatabase = &conn;
        shop.GenId = &gen;
        shop.User = &user;
        shop.ComputerName = user.ComputerName;
    }
    // Members are destroyed in reverse order: the shop, which holds plain pointers to the other
    // three, goes first and the connection last.
    TqxSqlConnection conn;
    TGenId gen;
    TUser user;
    TShop shop;
};

// The kinds, goods and stock are written once for the suite, while documents and reserves are
// rebuilt before each test. A test that depends on stock figures must set them itself, as the one
// about an order's actuality does.
class DocFormOrdersTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // The stock figures agree with the order made in SetUp. Goods 101 reserves 25, which is 10
        // + 10 + 5 over three rows, and has 50 in stock; goods 100 reserves 10 with only 4 in
        // stock, so it cannot be shipped in full. Kind 4 ships, kind 6 is the order and kind 8
        // brings goods in.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, 0, "
            "1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (3, 'POK', 'Покупатели', 0, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (100, 'A1', 'Мыло', 'МЫЛО', 0)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (101, 'B2', 'Щетка', 'ЩЕТКА', 0)",
            // The stock with the reserve of the posted order below.
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek, KolInvoice) VALUES (1, 100, 10, 4, 10)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek, KolInvoice) VALUES (2, 101, 10, 50, 25)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, LetInvoiceOut, "
            "CorrOper) VALUES (4, 'Расход', '-', 0, 1, 7, 1, 1, 1, '3')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, IsInvoice, "
            "DoReserveInInvoice, CorrOper) VALUES (6, 'Заказ', '-', 0, 1, 7, 1, 1, 1, 1, '3')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, AutoDocByCell, "
            "CorrOper) VALUES (8, 'Приход', '+', 0, 1, 7, 1, 1, 1, '3')",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // Kept before the global pointer is replaced, so that TearDown can put it back.
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,23,\r\n");
        // The rows added below have fixed ids, so whatever an earlier test saved must be gone
        // first.
        for (const char* sql : {"DELETE FROM TempKart", "DELETE FROM Doc", "DELETE FROM Main", "DELETE FROM EditedRecord",
                                "DELETE FROM KartByCell", "DELETE FROM LabelCategory"})
            exec(sql);
        // Ids handed out from here on start above the fixed ones, 601 to 633, so a row saved by
        // the form cannot collide with them.
        exec("SET GENERATOR DOC TO 1000");
        // The order: Щетка twice, Мыло beyond its stock, Щетка reserved by
        // an open shipment already.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, IsInvoice, "
             "KolInvoice) VALUES (60, '60', '01.03.2024', 3, 30, 1, 10, 6, 1, 1, 35)");
        for (const char* sql : {"INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (601, 60, 101, 10, 20, 200)",
                                "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (602, 60, 101, 10, 20, 200)",
                                "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (603, 60, 100, 10, 10, 100)",
                                "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (604, 60, 101, 5, 20, 100)"})
            exec(sql);
        // Row 604 orders 5, and document 99, which is still open, reserves all 5 against it.
        // Nothing of that row is left for another shipment.
        exec("INSERT INTO TempKart (Id, IdDoc, IdRow, IdLabel, IdSection, Kol, IdRowInvoice, IdDocInvoice, DocIsOpen) "
             "VALUES (9000, 99, 990, 101, 10, 5, 604, 60, 1)");
        // The shipment being entered.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status) VALUES (61, '61', "
             "'01.03.2024', 3, 30, 1, 10, 4, 0)");
    }
    // The shared form is freed first, while the shop and the local database it worked with still
    // exist. Then the DBTEMP name is cleared, and after that the database behind it is destroyed.
    void TearDown() override {
        app().responder().clear();
        FreeSharedDocForm();
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }
    // Writes each row as goods:quantity:order row, in table order, so that one string comparison
    // covers content and order. It walks the table to its end, so the caller's current row is
    // lost.
    static std::string ordersRows(qx::db::DataSet& T) {
        std::string s;
        for (T.first(); !T.eof(); T.next())
            s += (s.empty() ? "" : " ") + T["IdLabel"].asString() + ":" + qx::db::formatNumber("0.##", T["kol"].asFloat()) +
                 ":" + T["IdRowInvoice"].asString();
        return s;
    }
    int64_t ordersCount(const std::string& Sql) { return value(Sql).asInt64(); }

    TShop* previousShop = nullptr;
    // Declared before the local database, so the folder outlives the files that the database keeps
    // in it.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(DocFormOrdersTest, AShipmentTakesWhatTheOrderStillHasToShip) {
    // With this off, a shipment cannot take more than the stock holds, which is what cuts goods
    // 100 from 10 to 4.
    shop->RedKolAllowed = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemOutByInvoice->visible());
        EXPECT_FALSE(f.itemInvoiceNoActual->visible());
        // The popup's command: the order is chosen from the open ones.
        app().responder().whenShown("frmDocOutByInvoice").action([](Form& w) { w.setModalResult(mr::Ok); });
        f.itemOutByInvoice->click();
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // Four order rows give two. Row 601 takes 10. Row 602 has the same goods, and the 10
        // already taken leaves it nothing. Row 603 is limited by the stock of 4, and row 604 is
        // fully reserved by document 99.
        EXPECT_EQ(ordersRows(t), "101:10:601 100:4:603");
        // The order was read under the wait window, gone once the rows are in.
        EXPECT_EQ(f.Wait().Text(), "Чтение документа");
        EXPECT_FALSE(f.Wait().Window()->visible());
        // Each new row is reserved against its order row.
        EXPECT_EQ(value("SELECT LIST(IdRowInvoice || ':' || CAST(Kol AS INTEGER), ' ') FROM (SELECT * FROM TempKart "
                        "WHERE IdDocInvoice = 60 AND IdDoc <> 99 ORDER BY IdRowInvoice)")
                      .asString(),
                  "601:10 603:4");
        // Saves and closes the form, so no modal result is prepared, and OpenDoc below returns
        // true.
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 61, false));
    // The saved rows keep their link to the order row, so the order can later tell what was
    // shipped against it.
    EXPECT_EQ(value("SELECT LIST(IdLabel || ':' || CAST(Kol AS INTEGER) || ':' || IdRowInvoice, ' ') FROM (SELECT * FROM "
                    "Doc WHERE IdDoc = 61 ORDER BY Id)")
                  .asString(),
              "101:10:601 100:4:603");
    shop->RedKolAllowed = true;
}

TEST_F(DocFormOrdersTest, AShipmentThatFailsHalfWayAddsNothing) {
    exec("CREATE EXCEPTION OrdersShipFail 'refused'");
    // The trigger refuses the reserve for row 603. Row 601 has been reserved by then, so the
    // failure falls in the middle of the work and shows whether the first half is withdrawn.
    exec("CREATE TRIGGER OrdersShipFail_T FOR TempKart BEFORE INSERT AS BEGIN IF (NEW.IdRowInvoice = 603) THEN "
         "EXCEPTION OrdersShipFail; END");
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Emptied just before the call, so the count of one belongs to this failure: the user is
        // told once, not once per row.
        boxes.clear();
        EXPECT_FALSE(f.ShipOrder(60));
        EXPECT_EQ(boxes.size(), 1u);
        // Both sides must be empty again, the form's local rows and the reserves in the database.
        // Were just one undone, the document and the stock would disagree.
        EXPECT_EQ(f.Document->LocalTable()->recordCount(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart WHERE IdDoc <> 99").asInt64(), 0);
        f.EmptyDoc();
    });
    OpenDoc(*shop, 61, false);
    // The trigger goes before the exception it uses, since the database refuses to drop an object
    // that another one depends on. Both are schema objects and would break the shipments of other
    // tests.
    exec("DROP TRIGGER OrdersShipFail_T");
    exec("DROP EXCEPTION OrdersShipFail");
}

TEST_F(DocFormOrdersTest, TheEndOfAnOrdersActualityInViewAndInEditing) {
    // The stock rows are not rebuilt between tests, so the starting reserve of 25 that the figures
    // below count from is set here.
    exec("UPDATE Kart SET KolInvoice = 25 WHERE Id = 2");
    // Leaves 0.0005 of the 5 ordered. So small a rest counts as shipped, and the command refuses
    // the row with a message.
    exec("UPDATE Doc SET KolInvoiceOut = 4.9995 WHERE Id = 604");
    // View mode of the posted order: header, row and reserve change at once.
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemInvoiceNoActual->visible());
        // A viewed document has no local table, so the current row is chosen in the query that
        // feeds the grid.
        auto* rows = f.RowsQuery();
        ASSERT_TRUE(rows->locate("Id", qx::db::Value(604)));
        boxes.clear();
        EXPECT_FALSE(f.itemInvoiceNoActualClick());
        EXPECT_EQ(boxes, std::vector<std::string>{"Текущая позиция полностью отгружена"});
        ASSERT_TRUE(rows->locate("Id", qx::db::Value(601)));
        // More than the rest is refused; then 2 not to be shipped.
        app().responder().whenShown("frmDocInvoiceNoActual").action([&](Form& w) {
            auto& d = dynamic_cast<TfrmDocInvoiceNoActual&>(w);
            // The dialog starts from the rest of the row, 10 here, and that is the most it
            // accepts. After 11 it refuses and stays open, so a corrected value can be entered.
            EXPECT_EQ(d.edtKolInvoice->valueOr0(), 10);
            d.edtNoActual->setValue(11);
            boxes.clear();
            EXPECT_FALSE(d.BtnOk1Click());
            EXPECT_EQ(boxes, std::vector<std::string>{"Проверьте введенное количество"});
            d.edtNoActual->setValue(2);
            EXPECT_TRUE(d.BtnOk1Click());
        });
        EXPECT_TRUE(f.itemInvoiceNoActualClick());
        // The 2 is recorded in three places that have to agree: the order's row, its header total
        // and the stock's reserve, which falls from 25 to 23. In view mode this is written at
        // once, and the lock taken for it is released.
        EXPECT_EQ(value("SELECT CAST(KolNoActual AS INTEGER) FROM Doc WHERE Id = 601").asInt64(), 2);
        EXPECT_EQ(value("SELECT CAST(KolNoActual AS INTEGER) FROM Main WHERE Id = 60").asInt64(), 2);
        EXPECT_EQ(value("SELECT CAST(KolInvoice AS INTEGER) FROM Kart WHERE Id = 2").asInt64(), 23);
        EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
        // Lowered by 2 again: refused while another workstation holds the
        // order; then the reserve grows by 2.
        auto lowered = [&] {
            app().responder().whenShown("frmDocInvoiceNoActual").action([&](Form& w) {
                auto& d = dynamic_cast<TfrmDocInvoiceNoActual&>(w);
                d.edtNoActual->setValue(0);
                EXPECT_TRUE(d.BtnOk1Click());
            });
            return f.itemInvoiceNoActualClick();
        };
        {
            OrdersOtherDesk other(db->params());
            ASSERT_TRUE(other.shop.LockDoc("Main", 60, false, 0));
            boxes.clear();
            EXPECT_FALSE(lowered());
            // One message, and the reserve still at 23: the refused command has changed nothing.
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_EQ(value("SELECT CAST(KolInvoice AS INTEGER) FROM Kart WHERE Id = 2").asInt64(), 23);
            other.shop.UnLockDoc("Main", 60);
        }
        EXPECT_TRUE(lowered());
        // Lowering the value from 2 to 0 gives the difference back, 23 + 2 = 25, and the header's
        // total returns to 0.
        EXPECT_EQ(value("SELECT CAST(KolInvoice AS INTEGER) FROM Kart WHERE Id = 2").asInt64(), 25);
        EXPECT_EQ(value("SELECT CAST(KolNoActual AS INTEGER) FROM Main WHERE Id = 60").asInt64(), 0);
    }).result(mr::Cancel);
    OpenDoc(*shop, 60, true);
    // A draft order being edited: its row takes the value, saved with it.
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, IsInvoice) VALUES "
         "(62, '62', '01.03.2024', 3, 30, 1, 10, 6, 0, 1)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (621, 62, 100, 10, 10, 100)");
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app().responder().whenShown("frmDocInvoiceNoActual").action([&](Form& w) {
            auto& d = dynamic_cast<TfrmDocInvoiceNoActual&>(w);
            d.edtNoActual->setValue(3);
            EXPECT_TRUE(d.BtnOk1Click());
        });
        EXPECT_TRUE(f.itemInvoiceNoActualClick());
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // The order's columns of shipped and still to ship.
        ASSERT_NE(f.grdRows->columnByField("KolForShip"), nullptr);
        EXPECT_EQ(f.grdRows->columnByField("KolForShip")->title(), "К отгрузке");
        // The value goes into the local row, and the quantity still to ship follows at once: 10 -
        // 3 = 7. The database gets it when the document is saved.
        EXPECT_EQ(t["KolNoActual"].asFloat(), 3);
        EXPECT_EQ(t["KolForShip"].asFloat(), 7);
        // "К отгрузке", a switch of the rows page's bar, shows the rows with
        // something to ship.
        ASSERT_TRUE(f.btnShowKolForShip->visible());
        EXPECT_EQ(f.btnShowKolForShip->parent(), f.dxBar);
        // Counted before the switch is pressed, so that releasing it has to bring back the same
        // number of rows.
        const int allRows = t.recordCount();
        f.btnShowKolForShip->click();
        EXPECT_TRUE(f.btnShowKolForShip->down());
        EXPECT_EQ(t.recordCount(), 1);
        f.btnShowKolForShip->click();
        EXPECT_EQ(t.recordCount(), allRows);
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 62, false));
    // Read after the form has closed, which shows that the value travelled from the local row into
    // the saved document.
    EXPECT_EQ(value("SELECT CAST(KolNoActual AS INTEGER) FROM Doc WHERE IdDoc = 62").asInt64(), 3);
}

TEST_F(DocFormOrdersTest, StoragePlacesAndBatchValuesOfIncomingRows) {
    // Switched on before the document is opened, because the form offers the storage place command
    // only when places are in use.
    shop->UseKartByCell = true;
    // An incoming document has its sides the other way round: the warehouse, type 1 and object 10,
    // comes first and the counterparty second. Rows 631 and 633 hold the same goods, row 632
    // another.
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status) VALUES (63, '63', "
         "'01.03.2024', 1, 10, 3, 30, 8, 0)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (631, 63, 100, 2, 10, 20)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (632, 63, 101, 3, 20, 60)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (633, 63, 100, 1, 10, 10)");
    // Goods 100 lies in two cells, with 5 and with 8, so the automatic choice has something to
    // compare. Goods 101 lies in none.
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) VALUES "
         "(1, 10, 100, 1, 1, 5, 5)");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) VALUES "
         "(2, 10, 100, 2, 2, 8, 8)");
    // Category 5 leads to batch list 3 and category 6 to none. Goods 101 gets category 6 now, and
    // goods 100 gets category 5 later, while the form is open.
    exec("INSERT INTO LabelCategory (Id, Name, IdBatchList) VALUES (5, 'Партионные', 3)");
    exec("INSERT INTO LabelCategory (Id, Name) VALUES (6, 'Штучные')");
    exec("UPDATE Label SET IdCategory = 6 WHERE Id = 101");
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemKartByCellIn->visible());
        EXPECT_TRUE(f.itemKartByCellAuto->enabled());
        qx::db::LocalTable& t = *f.Document->LocalTable();
        const std::string cells = "\"" + f.Document->CellTableName + "\"";
        // Writes each stored place as row@section,rack,cell:quantity, sorted by row. It reads the
        // local database itself, so it sees what was stored and not what the grid shows.
        auto places = [&] {
            std::string s;
            auto c = local->openCursor("SELECT IdRowDoc, IdPartSection, IdStellage, IdCell, Kol FROM " + cells +
                                           " ORDER BY IdRowDoc",
                                       {});
            std::vector<qx::db::Value> r;
            while (c->fetch(r))
                s += (s.empty() ? "" : " ") + std::to_string(r[0].asInt64()) + "@" + std::to_string(r[1].asInt64()) +
                     "," + std::to_string(r[2].asInt64()) + "," + std::to_string(r[3].asInt64()) + ":" +
                     qx::db::formatNumber("0.##", r[4].asNumber());
            return s;
        };
        // Sets the mark of every row at once. The refresh is needed because the statement goes
        // past the open table.
        auto marks = [&](const std::string& Value) {
            local->execSql("UPDATE \"" + t.tableName() + "\" SET Ins = '" + Value + "'");
            t.refresh();
        };
        // An older place of the first row, then three marked rows placed at once.
        local->execSql("INSERT INTO " + cells +
                       " (Id, IdRowDoc, IdLabel, TypeMove, IdPartSection, IdStellage, IdCell, Kol) VALUES "
                       "(1, 631, 100, '+', 9, 9, 9, 2)");
        marks("*");
        app().responder().whenShown("frmKartByCellDocIn").action([](Form& w) {
            auto& d = dynamic_cast<TfrmKartByCellDocIn&>(w);
            // The dialog proposes the place that the current row already has, the 9 written above.
            // That is why row 631 is made current before the command runs.
            EXPECT_EQ(d.PartSection(), 9);
            d.edtPartSection->setValue(1);
            d.edtStellage->setValue(2);
            d.edtCell->setValue(3);
            w.setModalResult(mr::Ok);
        });
        ASSERT_TRUE(t.locate("IdRow", qx::db::Value(631)));
        EXPECT_TRUE(f.itemKartByCellInClick());
        // The older place at 9,9,9 is replaced, not kept beside the new one. Each marked row gets
        // one entry with its full quantity: 2, 3 and 1.
        EXPECT_EQ(places(), "631@1,2,3:2 632@1,2,3:3 633@1,2,3:1");
        // Automatic places: the cell with 8 over the one with 5; a goods item
        // in no cell keeps its mark and its place.
        local->execSql("DELETE FROM " + cells + " WHERE IdRowDoc <> 632");
        marks("");
        // Row 633 stays unmarked although its goods have cells. It must get no place, since only
        // marked rows are handled.
        local->execSql("UPDATE \"" + t.tableName() + "\" SET Ins = '*' WHERE IdRow IN (631, 632)");
        t.refresh();
        EXPECT_TRUE(f.AutoCellIn());
        // Row 631 goes to the cell holding 8. Row 632 has no cell to go to and keeps the place
        // entered by hand.
        EXPECT_EQ(places(), "631@2,2,8:2 632@1,2,3:3");
        // A mark is removed once its row is placed. The one left belongs to row 632, which shows
        // the user what still needs a place.
        EXPECT_EQ(local->selectValue("SELECT COUNT(*) FROM \"" + t.tableName() + "\" WHERE Ins <> ''").asInt64(), 1);
        // Batch values: a category without a batch list is refused; a
        // cancelled edit leaves the row's skeleton entry.
        ASSERT_TRUE(t.locate("IdRow", qx::db::Value(632)));
        boxes.clear();
        EXPECT_FALSE(f.itemKartByBatchClick());
        EXPECT_EQ(boxes, std::vector<std::string>{"Не настроен тип картотеки (\"Настройка\" > \"Категории ТМЦ\" > "
                                                  "\"Штучные\" > \"Вид параллельной картотеки\")"});
        exec("UPDATE Label SET IdCategory = 5 WHERE Id = 100");
        ASSERT_TRUE(t.locate("IdRow", qx::db::Value(631)));
        app().responder().whenShown("frmKartByBatchEdit").result(mr::Cancel);
        EXPECT_TRUE(f.itemKartByBatchClick());
        // Cancelling the edit still leaves an entry with the row, its goods and the batch list,
        // but with no field values. Saving builds on this entry.
        EXPECT_EQ(f.DocBatchLines, std::vector<std::string>{"IDROWDOC_631=;IDLABEL=100;IDBATCHLIST=3;"});
        // Saved, the row's new batch card takes its field defaulted to the
        // header's number from the header as written.
        EXPECT_TRUE(f.BtnOkClick());
    });
    // The action above runs inside OpenDoc further down, so the batch settings, the new column and
    // the default made here are in place before the form shows.
    TShopKartByBatch batches;
    batches.UseKartByBatch = true;
    batches.KartByBatchScheme = 1;
    // The shop is given a pointer to a local object, so its former one is kept and put back right
    // after the document closes.
    TShopKartByBatch* keptBatches = shop->ShopKartByBatch;
    shop->ShopKartByBatch = &batches;
    exec("ALTER TABLE LabelByBatch ADD SERTNUM VARCHAR(30)");
    exec("INSERT INTO BatchList (Id, Name, FieldName) VALUES (3, 'Партии', 'SERTNUM')");
    // The default names a header field, so the new card is expected to hold the document's number,
    // 63. The column added above, the batch list's field and this definition must all use the same
    // name, SERTNUM.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, DefaultValue, Nomer) "
         "VALUES (9001, 'LABELBYBATCH', 3, 'SERTNUM', 0, '[MAIN.NDOC]', 1)");
    OpenDoc(*shop, 63, false);
    shop->ShopKartByBatch = keptBatches;
    // DISTINCT folds equal values together, so the single "63" means that no card of this document
    // holds a different number.
    EXPECT_EQ(value("SELECT LIST(DISTINCT TRIM(l.SERTNUM)) FROM DocByBatch b JOIN LabelByBatch l ON l.Id = "
                    "b.IdLabelByBatch WHERE b.IdDoc = 63")
                  .asString(),
              "63");
    exec("DELETE FROM DefineSprFields WHERE Id = 9001");
    // The goods are detached from their categories here, because the next SetUp deletes the
    // categories but does not touch the goods.
    exec("UPDATE Label SET IdCategory = NULL WHERE Id IN (100, 101)");
    shop->UseKartByCell = false;
}

} // namespace
