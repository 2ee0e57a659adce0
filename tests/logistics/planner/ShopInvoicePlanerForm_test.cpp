// The planner window over a real working table and the program's database:
// quantities typed by key, the rows written back (or put back when the file
// refuses), the colouring, the provisional reservations, the automatic
// distribution and the movements of an item.

#include "logistics/planner/ShopInvoicePlanerForm.h"

#include "core/data/ReportVariables.h"
#include "core/data/csBDEQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/GoodsFixture.h"
#include "logistics/planner/ShopInvoicePlaner.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "stock/ShopTempKart.h"
#include "support/TempDir.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormLayout.h"
#include "ui/base/Prompts.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace qx::ui;
using qx::db::Value;

// Drives the planner window over a freshly filled working table and checks both places it writes
// to: the table, read by inFile(), and the TempKart reservations on the server, read by
// reserved(). SetUp seeds section 7 with 10 of item 102 and 5 of item 103, and customers 21 and 22
// order 6 and 9 of item 102, so the plan starts at 15 against 10. Most tests open the window
// through window() and choose a cell with focus(); the first goes through RunShipmentPlanning()
// instead. A test that changes stock or orders must do so before the plan is filled.
class PlanerFormTest : public GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        // Rows left here would mix with the fixed ids inserted below and shift the sums and counts
        // the tests compare, such as the COUNT(*) over TempKart in the supply planning test.
        for (const char* t : {"TempKart", "Doc", "Main", "Kart", "Label", "InsertDoc", "Moves", "EdList"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM LabelCategory WHERE Id = 61");
        exec("DELETE FROM DefineSprFields WHERE TableName = 'LABEL'");
        // CommonSpr is not emptied above, so MATCHING (Id) overwrites a row 21 that already exists
        // instead of adding another.
        exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (21, 3, '21', 'Магазин 1') MATCHING (Id)");
        exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (22, 3, '22', 'Магазин 2') MATCHING (Id)");
        shop->TempDir = temp.path().string();
        shop->ComputerName = "PC1";
        shop->NPrice = 0;
        // The red of an over-planned row depends on this setting; one test switches it off later
        // to see the red disappear.
        shop->UseRecordFont = true;
        // MainShop is a plain pointer to the object that shop owns. TearDown clears it before the
        // base class is torn down, so it does not outlive the shop.
        MainShop = shop.get();
        // Kind 6 ships and keeps its drafts' reservations.
        exec("INSERT INTO Moves (Id, IdShop, TypeMove, WriteToTempKart) VALUES (6, 1, '-', 1)");
        exec("INSERT INTO EdList (Id, Name, IsWeight) VALUES (1, 'шт', 0)");
        // A rounding of 1 together with a unit that is not sold by weight is deliberate: the entry
        // box must still offer 0 decimals for such an item.
        exec("INSERT INTO LabelCategory (Id, Name, KolRound) VALUES (61, 'Штучные', 1)");
        exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, IdCategory) VALUES (102, 'C102', 'Тетрадь', "
             "'ТЕТРАДЬ', 'шт', 61)");
        exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, IdCategory) VALUES (103, 'C103', 'Альбом', "
             "'АЛЬБОМ', 'шт', 61)");
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 102, 7, 10)");
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (2, 103, 7, 5)");
        order(9001, 21, 1, {{90011, 102, 6}});
        order(9002, 22, 1, {{90021, 102, 9}});
    }
    void TearDown() override {
        // Visible windows are closed while the shop, the hooks and the database still exist,
        // because closing a planner window also removes its provisional reservation. Only then are
        // the application and the globals reset.
        for (Form* f : app().forms())
            if (f->visible()) f->close();
        app().reset();
        // The hooks are global, and the first test stores a lambda there that captures its
        // fixture. Left in place, it would point to a destroyed object during the next test.
        InvoicePlanerHooks() = {};
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    struct Row {
        int id, idLabel;
        double kol;
    };
    // An order of the customer (object of accounting 3) to section 7.
    static void order(int Id, int Customer, int Status, const std::vector<Row>& Rows) {
        // The header must agree with settings(): the date 05.03.2024 lies within March 2024, the
        // customer's type is 3, the section is 7 and the kind of movement is 6. IsInvoice = 1
        // marks an order; the shipments made later carry 0 with the same IdMoves.
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, IdMoves) "
             "VALUES (:Id, '05.03.2024', 3, :Customer, 1, 7, :Status, 1, 6)",
             {{"Id", Value(Id)}, {"Customer", Value(Customer)}, {"Status", Value(Status)}});
        for (const Row& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolInvoiceOut, KolNoActual) VALUES (:Id, :IdDoc, "
                 ":IdLabel, :Kol, 0, 0)",
                 {{"Id", Value(r.id)}, {"IdDoc", Value(Id)}, {"IdLabel", Value(r.idLabel)}, {"Kol", Value(r.kol)}});
    }
    TPlannerSettings settings() const {
        TPlannerSettings s;
        s.IdSection = 7;
        s.IdShop = 1;
        // Each pair is the customer's id and its type. The same two numbers in reverse order name
        // the planned column, so {21, 3} is edited in KolHand_3_21.
        s.Customers = {{21, 3}, {22, 3}};
        s.Dat1 = TDateTime::fromDate(2024, 3, 1);
        s.Dat2 = TDateTime::fromDate(2024, 3, 31);
        s.IdMoves = 6;
        return s;
    }
    // A window over a freshly filled plan, not shown.
    TfrmShopInvoicePlanerForm& window(TShopInvoicePlaner& P) {
        // The order of steps counts: the plan is filled from the settings, and InitData() then
        // reads the filled table, so Planer and Mode must be set before it. The form keeps just a
        // pointer to P, so P has to live as long as the form is used. The fill is checked with
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        P.TakeSettings(settings());
        EXPECT_TRUE(P.FillShipmentTable());
        auto* w = app().createForm<TfrmShopInvoicePlanerForm>("frmShopInvoicePlanerForm");
        w->Planer = &P;
        w->Mode = 1;
        w->InitData();
        return *w;
    }
    // Moves to the item's row and then to the field's column, since many window actions work on
    // the focused cell. A failed ASSERT leaves this helper but not the calling test, which goes on
    // with the old focus.
    static void focus(TfrmShopInvoicePlanerForm& W, int IdLabel, const std::string& Field) {
        ASSERT_TRUE(W.CurrentQuery().locate("IdLabel", Value(IdLabel)));
        GridColumn* c = W.grdLabel->ColumnByField(Field);
        ASSERT_NE(c, nullptr) << Field;
        W.grdLabel->setFocusedColumn(c->index());
    }
    // Reads the working table with its own SELECT, past the window's query, so a value the window
    // shows but did not write is noticed. The field and table names are joined into the text
    // because SQL cannot bind names. A missing row and an empty field both give 0, so 0 does not
    // prove that the row exists.
    static double inFile(TShopInvoicePlaner& P, int IdLabel, const std::string& Field) {
        qx::db::Params p;
        p.set("IdLabel", Value(IdLabel));
        const Value v = P.LocalDatabase().selectValue("SELECT " + Field + " FROM " + P.TableName +
                                                          " WHERE IdLabel = :IdLabel",
                                                      p);
        return v.isEmpty() ? 0 : v.asNumber();
    }
    // Adds up the reservation rows of one document over all its items. SUM over no rows still
    // returns one row holding NULL, hence the isEmpty() check besides the check for no rows.
    static double reserved(int IdDoc) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT SUM(Kol) FROM TempKart WHERE IdDoc = :IdDoc AND IdRow = -99",
                                           {{"IdDoc", Value(IdDoc)}});
        return r.Rows.empty() || r.Rows[0][0].isEmpty() ? 0 : r.Rows[0][0].asNumber();
    }

    qx::test::TempDir temp{"quaxel-planner-form"};
};

// Follows one session from the first key to the closing of the window. The values in seen are:
// after Enter the reservation 10 and the total 10; after F2 the cells 4 and 6 and the reservation
// 10; after Space the album's total 1 and the reservation 11.
TEST_F(PlanerFormTest, KeysPlanTheRowAndTheReservationFollowsItsTotalUntilTheWindowCloses) {
    // Hands over the settings without showing a dialog; returning true lets the run go on to the
    // fill and the window.
    InvoicePlanerHooks().ShipmentSetup = [this](TShopInvoicePlaner&, TPlannerSettings& S) {
        S = settings();
        return true;
    };
    InstallInvoicePlanerWindow();
    int idDocTemp = 0;
    std::vector<double> seen;
    auto& r = app().responder();
    // The steps are scripted before RunShipmentPlanning() is called, because that call returns
    // after the window has closed. Actions and keys run in the order written, so each action sees
    // what the key before it has done.
    r.whenShown("frmShopInvoicePlanerForm")
        .action([&](Form& f) {
            auto& w = static_cast<TfrmShopInvoicePlanerForm&>(f);
            // Copied out because the final check needs the document's id after the window is gone.
            idDocTemp = w.IdDocTemp;
            EXPECT_TRUE(w.Reserve);
            EXPECT_EQ(w.caption(), "Распределение ТМЦ по заказам");
            focus(w, 102, "KolHand_3_21");
            // 6 and 9 planned of 10 in stock: the row is red; the first
            // customer's cell is not bold while it holds what was ordered.
            const int row = w.grdLabel->focusedRow();
            const int col = w.grdLabel->focusedColumn();
            EXPECT_EQ(w.grdLabel->cellStyle(row, col).font.color, color::Red);
            EXPECT_FALSE(w.grdLabel->cellStyle(row, col).font.bold);
            EXPECT_EQ(w.grdLabel->cellText(row, col), "6");
        })
        .key(vk::Return)
        .action([&](Form& f) {
            auto& w = static_cast<TfrmShopInvoicePlanerForm&>(f);
            const int row = w.grdLabel->focusedRow();
            const int col = w.grdLabel->focusedColumn();
            // 1 and 9 of 10: no longer red, the changed cell bold.
            EXPECT_NE(w.grdLabel->cellStyle(row, col).font.color, color::Red);
            // The cell now holds 1 where 6 was ordered, which makes it bold. The row total 1 + 9 =
            // 10 equals the stock, so a total that just reaches the stock does not count as
            // over-planned.
            EXPECT_TRUE(w.grdLabel->cellStyle(row, col).font.bold);
            seen.push_back(reserved(idDocTemp));
            seen.push_back(w.CurrentQuery()["KolHandAll"].asFloat());
        })
        .key(vk::F2)
        .action([&](Form& f) {
            auto& w = static_cast<TfrmShopInvoicePlanerForm&>(f);
            // F2 discards the typed 1 and 9 and shares the stock by what was ordered: 10 * 6 / 15
            // = 4 and 10 * 9 / 15 = 6. The total remains 10, and so does the reservation.
            seen.push_back(w.CurrentQuery()["KolHand_3_21"].asFloat());
            seen.push_back(w.CurrentQuery()["KolHand_3_22"].asFloat());
            seen.push_back(reserved(idDocTemp));
            // Nobody ordered the album: Space gives the empty cell 1.
            focus(w, 103, "KolHand_3_21");
        })
        .key(vk::Space)
        .action([&](Form& f) {
            auto& w = static_cast<TfrmShopInvoicePlanerForm&>(f);
            seen.push_back(w.CurrentQuery()["KolHandAll"].asFloat());
            // The reservation belongs to the whole window and not to a row: 10 of item 102 and 1
            // of item 103 make 11.
            seen.push_back(reserved(idDocTemp));
            w.close();
        });
    // Enter on a piece unit whose category rounds to 1 decimal: no decimals.
    r.whenShown("PopupForm").action([](Form& p) {
        auto* e = p.find<TEditNumber>("Edit");
        EXPECT_EQ(e->DecimalCount(), 0);
        e->SetValue(1);
    }).key(vk::Return);

    TShopInvoicePlaner planer(*shop);
    ASSERT_TRUE(planer.RunShipmentPlanning());
    EXPECT_EQ(seen, (std::vector<double>{10, 10, 4, 6, 10, 1, 11}));
    // The working table is still readable after the window has closed and keeps the planned
    // values, unlike the reservation checked below.
    EXPECT_EQ(inFile(planer, 102, "KolHand_3_21"), 4);
    EXPECT_EQ(inFile(planer, 102, "KolHandAll"), 10);
    // Without this check the last one could pass for nothing: had the script never run, the id
    // would still be 0 and no reservation would be found for it either.
    EXPECT_GT(idDocTemp, 0);
    // The window is gone, and with it the provisional reservation.
    EXPECT_EQ(reserved(idDocTemp), 0);
}

// A quantity that cannot be written must leave neither the window nor the table half changed: the
// cell and the total that depends on it both return to their former values. The test then shows
// which totals a successful entry moves.
TEST_F(PlanerFormTest, AFailedWriteBackPutsTheRowBackAndTheSameValueWritesNothing) {
    TShopInvoicePlaner planer(*shop);
    TfrmShopInvoicePlanerForm& w = window(planer);
    focus(w, 102, "KolHand_3_21");
    {
        // Another program holds the working table for itself.
        qx::db::LocalTable held(planer.LocalDatabase(), planer.TableName);
        // Exclusive use is requested before open(), so that the table is opened that way. The
        // surrounding block matters too: held is released at its end, and the next EnterKol()
        // needs the table free.
        held.setExclusive(true);
        held.open();
        std::vector<std::string> boxes;
        // Collects the texts and answers 1 so that no box waits for a user. The handler captures
        // boxes, which lives in this block, so the previous handler is put back before the block
        // ends.
        const MessageHandler previous = SetMessageHandler([&](const MessageRequest& R) {
            boxes.push_back(R.text);
            return 1;
        });
        EXPECT_FALSE(w.EnterKol("KolHand_3_21", 3));
        SetMessageHandler(previous);
        EXPECT_EQ(boxes, (std::vector<std::string>{"Ошибка при обновлении данных. Убедитесь, что данные записаны правильно"}));
        EXPECT_EQ(w.CurrentQuery()["KolHand_3_21"].asFloat(), 6);
        // The old total 6 + 9 is back, not the 3 + 9 = 12 that the refused entry would have given.
        EXPECT_EQ(w.CurrentQuery()["KolHandAll"].asFloat(), 15);
        EXPECT_EQ(inFile(planer, 102, "KolHand_3_21"), 6);
    }
    EXPECT_TRUE(w.EnterKol("KolHand_3_21", 2.5));
    EXPECT_EQ(inFile(planer, 102, "KolHand_3_21"), 2.5);
    // The row total is 2.5 + 9 = 11.5. KolHandAll2 on the next line moves by the same change, 2.5
    // - 6 = -3.5, starting from 0.
    EXPECT_EQ(inFile(planer, 102, "KolHandAll"), 11.5);
    EXPECT_EQ(inFile(planer, 102, "KolHandAll2"), -3.5);
    // EnterKol() returns false both when the write fails and when the value is unchanged. The
    // write counter tells the two apart: here nothing may reach the file.
    const uint64_t writes = planer.LocalDatabase().writeCount();
    EXPECT_FALSE(w.EnterKol("KolHand_3_21", 2.5));
    EXPECT_EQ(planer.LocalDatabase().writeCount(), writes);
    // Space gives an empty cell 1 and leaves a filled one alone.
    focus(w, 103, "KolHand_3_22");
    w.SpaceOnCell();
    EXPECT_EQ(inFile(planer, 103, "KolHand_3_22"), 1);
    EXPECT_EQ(inFile(planer, 103, "KolHandAll"), 1);
    w.SpaceOnCell();
    EXPECT_EQ(inFile(planer, 103, "KolHand_3_22"), 1);
    // Without the setting nothing is coloured.
    shop->UseRecordFont = false;
    // Item 102 still plans 11.5 of 10 at this point, so the missing red comes from the setting and
    // not from the quantities.
    focus(w, 102, "KolHand_3_21");
    EXPECT_NE(w.grdLabel->cellStyle(w.grdLabel->focusedRow(), w.grdLabel->focusedColumn()).font.color, color::Red);
}

// Covers two ways out of the window: a changed goods name goes into the working table, and the
// plan becomes shipment documents in the server database.
TEST_F(PlanerFormTest, AGoodsCardChangedIsCopiedIntoTheTableAndTheButtonMakesTheDocuments) {
    TShopInvoicePlaner planer(*shop);
    TfrmShopInvoicePlanerForm& w = window(planer);
    ASSERT_TRUE(w.CurrentQuery().locate("IdLabel", Value(102)));
    w.CurrentQuery().edit();
    w.CurrentQuery()["FullName"].setAsString("Тетрадь в клетку");
    w.CurrentQuery().post();
    // Works on the current row of the window's query, so it is called after post() while that row
    // is still current. The check on KolHandAll below makes sure that the copied card leaves the
    // planned 15 alone.
    w.UpdateLabelRecord();
    EXPECT_EQ(Trim(planer.LocalDatabase()
                       .selectValue("SELECT FullName FROM " + planer.TableName + " WHERE IdLabel = 102")
                       .asString()),
              "Тетрадь в клетку");
    EXPECT_EQ(inFile(planer, 102, "KolHandAll"), 15);
    // Planned within the stock, the row ships: "Сформировать документы"
    // makes a shipment for each customer.
    focus(w, 102, "KolHand_3_22");
    // 6 for customer 21 and 4 for customer 22 use exactly the 10 in stock. With the original 9 the
    // row would be over-planned.
    ASSERT_TRUE(w.EnterKol("KolHand_3_22", 4));
    std::vector<std::string> boxes;
    const MessageHandler previous = SetMessageHandler([&](const MessageRequest& R) {
        boxes.push_back(R.text);
        return 1;
    });
    w.BtnOk1->click();
    SetMessageHandler(previous);
    // An empty list shows that the button worked without any message, so the documents counted
    // below were made without a complaint to the user.
    EXPECT_EQ(boxes, std::vector<std::string>{});
    // The seeded orders have IdMoves = 6 as well; without IsInvoice = 0 they would be counted
    // along with the new shipments.
    const TSelectedRows made =
        SelectRows(MainConnectionName, "SELECT IdSpr1 FROM Main WHERE IdMoves = 6 AND IsInvoice = 0 ORDER BY IdSpr1");
    ASSERT_EQ(made.Rows.size(), 2u);
    EXPECT_EQ(made.Rows[0][0].asInt64(), 21);
}

// Quantities in a closed order are satisfied before the rest is shared. ClosedOrdersKol() supplies
// that part for each customer, and the automatic distribution starts from it.
TEST_F(PlanerFormTest, WhatAClosedOrderStillHoldsIsServedFirst) {
    // Of the first customer's 5, 2 are in an order already closed.
    exec("DELETE FROM Doc");
    exec("DELETE FROM Main");
    // Customer 21 gets 3 in an open order and 2 in one with status 2, customer 22 gets 5 in an
    // open one. Together they want 10, and the next statements leave 5 in stock.
    order(9001, 21, 1, {{90011, 102, 3}});
    order(9003, 21, 2, {{90031, 102, 2}});
    order(9002, 22, 1, {{90021, 102, 5}});
    exec("UPDATE Kart SET KolTek = 5 WHERE IdLabel = 102");
    TShopInvoicePlaner planer(*shop);
    TfrmShopInvoicePlanerForm& w = window(planer);
    focus(w, 102, "KolHand_3_21");
    EXPECT_EQ(w.ClosedOrdersKol(102, {21, 3}), 2);
    EXPECT_EQ(w.ClosedOrdersKol(102, {22, 3}), 0);
    // The box under the grid shows it for the customer's column.
    w.RefreshKoltek();
    EXPECT_EQ(w.edtImportantInvoice->GetValue(), 2);
    // The closed 2 go to customer 21 first and 3 remain. Shared over the open 3 and 5 they make
    // 1.125 and 1.875, in whole pieces 1 and 2, so the cells become 3 and 2. An even split of 5
    // between equal demands of 5 would have ignored the closed order.
    w.itemAutoKolClick();
    EXPECT_EQ(inFile(planer, 102, "KolHand_3_21"), 3);
    EXPECT_EQ(inFile(planer, 102, "KolHand_3_22"), 2);
    EXPECT_EQ(inFile(planer, 102, "KolHandAll"), 5);
}

// CurrentQuery() returns one of three queries, qLabel, qLabelSearch or qLabelFiltr, depending on
// the search and the filter. A reference taken before a search or a filter therefore may not be
// the list shown afterwards, which is why the test asks for it again every time.
TEST_F(PlanerFormTest, SearchFilterAndMovementsOfTheItem) {
    // The first customer holds 4 of 102 in its own section.
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (3, 102, 21, 4)");
    TShopInvoicePlaner planer(*shop);
    TfrmShopInvoicePlanerForm& w = window(planer);
    {
        // The focus is put on the other row so that the style read below is that of an ordinary
        // cell. The background is expected in the column of customer 21, who holds item 102, and
        // not in the column beside it.
        focus(w, 103, "KolHand_3_21");
        const int col = w.grdLabel->focusedColumn();
        // Row 1 is 102 (sorted by name), not the focused one.
        EXPECT_EQ(w.grdLabel->cellStyle(1, col).background, Color(10088680));
        EXPECT_NE(w.grdLabel->cellStyle(1, col + 1).background, Color(10088680));
    }
    // Sorted by name: the album first.
    w.CurrentQuery().first();
    EXPECT_EQ(qx::db::intOf(w.CurrentQuery(), "IdLabel"), 103);
    // Lower case letters find "Тетрадь", so the search does not depend on case. An empty text, as
    // below, returns to the full list.
    w.SearchLabel("тет");
    EXPECT_EQ(&w.CurrentQuery(), &w.qLabelSearch);
    EXPECT_EQ(w.CurrentQuery().RecordCount(), 1);
    w.SearchLabel("");
    EXPECT_EQ(&w.CurrentQuery(), &w.qLabel);
    // A goods condition with its bound value runs on the server as written.
    w.ApplyGoodsFilter({"L.Code = :Code", {{"Code", Value("C102")}}});
    EXPECT_EQ(&w.CurrentQuery(), &w.qLabelFiltr);
    EXPECT_EQ(w.CurrentQuery().RecordCount(), 1);
    EXPECT_EQ(qx::db::intOf(w.CurrentQuery(), "IdLabel"), 102);
    w.navBtnFilterOff();
    EXPECT_EQ(w.CurrentQuery().RecordCount(), 2);
    // A posted shipment of the section to the first customer; no dates
    // chosen: the whole time.
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, NameSpr1, IdType2, IdSpr2, NameSpr2, Status, IsInvoice, "
         "IdMoves) VALUES (9050, '50', '01.01.2020', 3, 21, 'Магазин 1', 0, 7, 'Склад', 1, 0, 6)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (90501, 9050, 102, 4)");
    // Must equal the IdType2 = 0 of the document just inserted, since the section is looked up by
    // type and id together. It is set before the movements are opened.
    planer.IdTypeSection = 0;
    // The focused cell decides both halves of the question: the row gives item 102 and the column
    // gives customer 21.
    focus(w, 102, "KolHand_3_21");
    w.SetShowMoves(true);
    ASSERT_TRUE(w.qMoves.active());
    EXPECT_EQ(w.qMoves.recordCount(), 1);
    EXPECT_EQ(w.lblMovesSection->caption(), "Магазин 1");
    // Seen from the customer: 4 came in from the section.
    EXPECT_EQ(w.grdMoves->cellText(0, w.grdMoves->ColumnByField("KolIn")->index()), "4");
    EXPECT_EQ(w.grdMoves->cellText(0, w.grdMoves->ColumnByField("NameSpr1")->index()), "Склад");
    // The unused direction is shown as an empty cell, not as 0.
    EXPECT_EQ(w.grdMoves->cellText(0, w.grdMoves->ColumnByField("KolOut")->index()), "");
    w.SetShowMoves(false);
    // Hiding the movements also closes their query, so a hidden grid does not keep data open.
    EXPECT_FALSE(w.qMoves.active());
    EXPECT_EQ(w.grdMoves->height(), 0);
    w.SetShowTotals(true);
    ASSERT_TRUE(w.qTotalMoves.active());
    EXPECT_EQ(w.grdTotalMoves->height(), 100);
    EXPECT_EQ(w.qTotalMoves["Kol"].asFloat(), 4);
    w.SetShowTotals(false);
    EXPECT_FALSE(w.qTotalMoves.active());
    // The navigator's Preview hands the reports the item and the section.
    w.OnPreviewReportClick("40");
    // Item 102 is still the focused row from the movements above; the section and the table name
    // come from the planner behind the window.
    EXPECT_EQ(ReportVariables().Get("IdLabel").asInt64(), 102);
    EXPECT_EQ(ReportVariables().Get("IdSectionSource").asInt64(), 7);
    EXPECT_EQ(ReportVariables().Get("TABLELOCAL").asString(), planer.TableName);
    // A click on the code's title orders by code.
    w.grdLabel->titleClick(w.grdLabel->ColumnByField("Code")->index(), 0);
    w.CurrentQuery().first();
    // By code C102 comes before C103, while by name the album, 103, came first. The changed first
    // row therefore proves the new order.
    EXPECT_EQ(qx::db::intOf(w.CurrentQuery(), "IdLabel"), 102);
}

// The command for all items is compared with the figures for a single row, and afterwards the
// stock column is read again from the server. Both results are checked in the working table.
TEST_F(PlanerFormTest, EveryOverPlannedRowIsSharedOutAndTheStockColumnRecomputed) {
    TShopInvoicePlaner planer(*shop);
    TfrmShopInvoicePlanerForm& w = window(planer);
    // window() does not pass through RunShipmentPlanning(), so the reservation is switched on by
    // hand. 999 is simply an id that no other row here uses, and reserved() asks for it below.
    w.Reserve = true;
    w.IdDocTemp = 999;
    // Only 102 is planned above its stock (15 of 10).
    w.itemAutoKolAllLabelClick();
    EXPECT_EQ(inFile(planer, 102, "KolHand_3_21"), 4);
    EXPECT_EQ(inFile(planer, 102, "KolHand_3_22"), 6);
    EXPECT_EQ(inFile(planer, 102, "KolHandAll2"), 0);
    EXPECT_EQ(inFile(planer, 103, "KolHandAll"), 0);
    // The reservation follows the shared-out total 4 + 6, not the 15 planned before.
    EXPECT_EQ(reserved(999), 10);
    // The orders hold 15 of the section's 10 and another draft 2 more; the
    // window's own reservation takes nothing from the stock it shows.
    exec("UPDATE Kart SET KolInvoice = 15 WHERE IdLabel = 102");
    shop->Service<TShopTempKart>().InsertRow(555, 7, 102, 1, 0, 2, 1, 0, 0);
    w.itemUpdateQuantityClick();
    // 10 in stock less the 2 of draft 555 makes 8. Taking off the window's own 10 as well would
    // give -2, and the orders' 15 must not be subtracted either.
    EXPECT_EQ(inFile(planer, 102, "Koltek"), 8);
    EXPECT_EQ(inFile(planer, 103, "Koltek"), 5);
    ASSERT_TRUE(w.CurrentQuery().locate("IdLabel", Value(102)));
    // The window's own query has to show the new stock too, not just the table on disk.
    EXPECT_EQ(w.CurrentQuery()["Koltek"].asFloat(), 8);
    shop->Service<TShopTempKart>().DeleteByDoc(555, -1);
}

// In supplier-order planning Ctrl+F2 shares the stock out the same way and
// leaves what is to be ordered from the supplier as it was.
TEST_F(PlanerFormTest, InSupplyPlanningTheSharingKeepsTheSupplierTotal) {
    TShopInvoicePlaner planer(*shop);
    // window() is not used here because it sets Mode to 1 and calls InitData() at once, leaving no
    // moment to put the 7 into the table or to choose Mode 2.
    planer.TakeSettings(settings());
    ASSERT_TRUE(planer.FillShipmentTable());
    planer.LocalDatabase().execSql("UPDATE " + planer.TableName + " SET KolHandAll2 = 7 WHERE IdLabel = 102");
    auto* w = app().createForm<TfrmShopInvoicePlanerForm>("frmShopInvoicePlanerForm");
    w->Planer = &planer;
    w->Mode = 2;
    w->InitData();
    EXPECT_FALSE(w->itemAutoKol->visible());
    EXPECT_TRUE(w->itemAutoKolAllLabel->visible());
    // The key is sent to the active control, so the grid has to be active for Ctrl+F2 to reach its
    // handler.
    w->setActiveControl(w->grdLabel);
    w->pressKey(vk::F2, shift::Ctrl);
    EXPECT_EQ(inFile(planer, 102, "KolHand_3_21"), 4);
    EXPECT_EQ(inFile(planer, 102, "KolHand_3_22"), 6);
    EXPECT_EQ(inFile(planer, 102, "KolHandAll"), 10);
    EXPECT_EQ(inFile(planer, 102, "KolHandAll2"), 7);
    // No reservations in supplier-order planning.
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart").asInt64(), 0);
}

// Gives the layout code a fixed user id and a profile folder chosen by the test, so stored columns
// land in the temporary directory.
struct ProfileUser : TLayoutUser {
    std::string folder;
    int LayoutUserId() const override { return 7; }
    std::string LayoutProfilePath() const override { return folder; }
};

// The same window is built twice, once with no price field named and once with PRICE. The total to
// order must appear both times, the price column just the second time.
TEST_F(PlanerFormTest, TheSupplyPlanShowsItsTotalToOrderAndTheCataloguesPriceWhereTheCatalogueNamesOne) {
    for (const auto& [price, shown] : {std::pair{"", false}, {"PRICE", true}}) {
        TShopInvoicePlaner p(*shop);
        p.TakeSettings(settings());
        ASSERT_TRUE(p.FillShipmentTable());
        // The catalogue is described before InitData(), which is when the grid's columns are
        // decided.
        p.Catalogue.Use = true;
        p.Catalogue.PriceField = price;
        auto* w = app().createForm<TfrmShopInvoicePlanerForm>("frmShopInvoicePlanerForm");
        w->Planer = &p;
        w->Mode = 2;
        w->InitData();
        ASSERT_NE(w->grdLabel->ColumnByField("KolHandAll2"), nullptr);
        GridColumn* c = w->grdLabel->ColumnByField("DBFCena_");
        EXPECT_EQ(c != nullptr, shown) << price;
        if (c) {
            EXPECT_EQ(c->title(), "Цена из DBF файла");
        }
        // The form points to p, which ends with this pass of the loop, so it is freed first. The
        // next pass creates a form under the same name.
        w->free();
    }
}

// Columns are remembered by field name for the layout user. A second window over the same plan
// must hide exactly the two that were hidden and still show KolHand_3_21.
TEST_F(PlanerFormTest, HiddenColumnsComeBackByName) {
    ProfileUser user;
    user.folder = (temp.path() / "profile").string() + "/";
    std::filesystem::create_directories(user.folder);
    FormLayoutDefaultUser = &user;
    // FormLayoutDefaultUser is global but points to a local object. The destructor withdraws it
    // however the test ends, and since forget is declared after user, it runs while user still
    // exists.
    struct Forget {
        ProfileUser& user;
        ~Forget() { ForgetLayoutUser(&user); }
    } forget{user};
    TShopInvoicePlaner planer(*shop);
    TfrmShopInvoicePlanerForm& w = window(planer);
    w.grdLabel->ColumnByField("Code")->setVisible(false);
    w.grdLabel->ColumnByField("KolHand_3_22")->setVisible(false);
    // Called directly because this window is never shown or closed by a user; it must run before
    // free(), while the grid still knows its columns.
    w.StoreHiddenColumns();
    w.free();
    auto* again = app().createForm<TfrmShopInvoicePlanerForm>("frmShopInvoicePlanerForm");
    again->Planer = &planer;
    again->InitData();
    EXPECT_FALSE(again->grdLabel->ColumnByField("Code")->visible());
    EXPECT_FALSE(again->grdLabel->ColumnByField("KolHand_3_22")->visible());
    EXPECT_TRUE(again->grdLabel->ColumnByField("KolHand_3_21")->visible());
    again->free();
}

} // namespace
