/*
 * Checks how a discount changes the prices in a document's rows and how one is picked from the
 * reference window. The fixture fills one database with goods and three discounts, and gives each
 * test its own local database for the rows. A pricing case goes through rows(), which writes a
 * fresh row table and matching LabelCena prices, then through CalcDiscountInRows, and prices()
 * reads the outcome back. The window tests either answer the window that SelectDiscount opens or
 * drive a TfrmSprEditForm directly through its handlers. MainShop, the DBTEMP registration and
 * MessageFontSize are global, so they are put back after use.
 */
#include "documents/ShopDoc.h"

#include "DocumentsFixture.h"
#include "references/SystemAnyTables.h"
#include "core/data/SelectRows.h"
#include "core/data/csBDEQuery.h"
#include "core/data/StrProc.h"
#include "documents/ReestrNavigator.h"
#include "core/data/csTable.h"
#include "core/data/csDialog.h"
#include "documents/SprEditWindow.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"
#include "trade/core/Moves.h"
#include "ui/grids/DBToolBar.h"

#include <set>

namespace {

class DocDiscountTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Goods are inserted once for the suite and shared by its tests. They carry no prices
        // here, because rows() writes the prices of each case.
        const char* setup[] = {
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Опт', 1)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, '2', 'Щетка', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (102, '3', 'Паста', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (103, '4', 'Губка', 0)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        // The discounts reference is one of the built-in user-defined tables.
        static bool discounts = false;
        // The flag outlives the fixture object, which is made anew for each test. Without it the
        // same three discount ids would be inserted again before the second test.
        if (!discounts) {
            ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
            for (const char* sql :
                 {"INSERT INTO DiscountList (Id, Name, nPrice, PercentSkid, Status) VALUES (1, 'Постоянный', 0, 5, 0)",
                  "INSERT INTO DiscountList (Id, Name, nPrice, PercentSkid, Status) VALUES (2, 'Старая', 0, 7, -1)",
                  "INSERT INTO DiscountList (Id, Name, nPrice, PercentSkid, Status) VALUES (3, 'Закрытая', 0, 9, -1)"})
            {
                std::string error;
                ASSERT_TRUE(CommonQueryErr(MainConnectionName, sql, error)) << sql << ": " << error;
            }
            // Set last: a failed ASSERT leaves SetUp early with the flag still false.
            discounts = true;
        }
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        // The same shop id that rows() writes into LabelCena, so the prices of a case belong to
        // the shop of the document kind.
        move.IdShop = 1;
        move.TypeCena1 = 0;
        move.TypeMove = "-";
        move.CenaRound = 2;
    }
    void TearDown() override {
        // The registry holds a plain pointer, so the name is cleared before the database behind it
        // is destroyed.
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    struct Row {
        int idLabel;
        // price is the listed price and cena the one already in the document. They differ where a
        // test must tell an untouched row from one recalculated from the list.
        double kol, price, cena, kolInvoiceOut;
        int noDiscount;
    };
    // The rows in the program's local rows table, their prices in the group's Cena_R.
    std::unique_ptr<TcsTable> rows(const std::vector<Row>& Rows) {
        std::string table;
        const std::vector<std::string> extra = {"NoDiscount=Integer"};
        // The counter gives each table of a test its own name prefix: r1_, r2_ and so on. EXPECT
        // is used because ASSERT returns without a value, which a function with a result cannot
        // do.
        EXPECT_TRUE(doc().CreateLocalRowsTable("r" + std::to_string(++made) + "_", table, "IdRow", &extra, move));
        // The cases reuse the same goods, so prices of the previous case must go first.
        exec("DELETE FROM LabelCena");
        int id = 0;
        for (const Row& r : Rows) {
            exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (:L, 1, :P)",
                 {{"L", qx::db::Value(r.idLabel)}, {"P", qx::db::Value(r.price)}});
            local->execSql("INSERT INTO " + table + " (IdRow, IdLabel, Kol, Cena, KolInvoiceOut, NoDiscount, IsEdit) VALUES (" +
                           std::to_string(++id) + ", " + std::to_string(r.idLabel) + ", " + std::to_string(r.kol) +
                           ", " + std::to_string(r.cena) + ", " + std::to_string(r.kolInvoiceOut) + ", " +
                           std::to_string(r.noDiscount) + ", 0)");
        }
        auto t = std::make_unique<TcsTable>(*local, table);
        t->open();
        return t;
    }
    static std::string text(double v) {
        char buf[32];
        // %g drops trailing zeros, so 90.00 is compared as "90".
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    std::vector<std::string> prices(TcsTable& t) {
        std::vector<std::string> lines;
        for (t.first(); !t.eof(); t.next())
            lines.push_back(text(t.fieldByName("Cena").asFloat()) + "/" + text(t.fieldByName("Skidka").asFloat()));
        return lines;
    }
    // Declared before local, which is built on this folder: members are destroyed in reverse
    // order, so the folder outlives the database.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    Moves move;
    int made = 0;
};

TEST_F(DocDiscountTest, TheDiscountRewritesThePricesOfTheRowsItReaches) {
    struct Case {
        const char* name;
        int priceColumn, nPrice, typeCena1, cenaRound;
        // Either percent or sum is given. With a percent of 0 the rate comes from the sum.
        double percent;
        double sum;
        std::vector<Row> rows;
        std::vector<std::string> result;
    };
    // The second case leaves out the NoDiscount row: 4 * 100 + 3 * 200 = 1000, so a sum of 100 is
    // 10 %. In the third, 106 less 10 % is 95.4, rounded to 95, which takes 11 off each of two
    // rows. 788 would become 709 and take 79, 101 in all, so the last row gets 1 back and ends at
    // 710. In the first, the row with KolInvoiceOut 1 keeps its 7 though its listed price is 10.
    const Case cases[] = {
        {"10 % off the first price", 0, 2, 0, 2, 10, 0,
         {{100, 4, 100, 100, 0, 0}, {101, 3, 200, 200, 0, 0}, {102, 2, 50, 50, 0, 1}, {103, 1, 10, 7, 1, 0}},
         {"90/10", "180/10", "50/0", "7/0"}},
        {"a sum of 100 over 1000", 0, 2, 0, 2, 0, 100,
         {{100, 4, 100, 100, 0, 0}, {101, 3, 200, 200, 0, 0}, {102, 2, 50, 50, 0, 1}},
         {"90/10", "180/10", "50/0"}},
        // Whole prices: the third row passes the sum and takes the excess back.
        {"the rounding excess", 0, 2, 0, 0, 0, 100,
         {{100, 1, 106, 106, 0, 0}, {101, 1, 106, 106, 0, 0}, {102, 1, 788, 788, 0, 0}},
         {"95/10", "95/10", "710/10"}},
        {"price column 3 of two", 3, 2, 1, 2, 10, 0, {{100, 4, 100, 100, 0, 0}}, {"100/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shop->NPrice = c.nPrice;
        move.TypeCena1 = int16_t(c.typeCena1);
        move.CenaRound = c.cenaRound;
        // The sum travels inside move, while the percent is an argument of CalcDiscountInRows.
        move.DiscountBaseSum = Currency::fromDouble(c.sum);
        auto t = rows(c.rows);
        doc().CalcDiscountInRows(*t, move, date(2024, 3, 1), false, c.priceColumn, c.percent, 0, nullptr, 0, 0, false,
                                 "NoDiscount");
        EXPECT_EQ(prices(*t), c.result);
    }
}

TEST_F(DocDiscountTest, ADiscountIsChosenOnlyAmongTheOpenOnesOfTheList) {
    struct Case {
        const char* ids;
        bool chosen;
    };
    // A small monitor's message font size goes for the window and its grid.
    MessageFontSize = 14;
    // Discounts 2 and 3 have Status -1, so a list of just these two leaves the window without rows
    // and nothing can be chosen. From "1, 3" discount 1 remains. The ids may be parted by a
    // semicolon or by a comma and a space.
    for (Case c : {Case{"2;3", false}, Case{"1, 3", true}, Case{"", true}}) {
        qx::ui::Application::instance().responder().whenShown("frmSprEditForm").action([&](qx::ui::Form& f) {
            auto& w = static_cast<TfrmSprEditForm&>(f);
            EXPECT_EQ(w.qSpr.isEmpty(), !c.chosen) << c.ids;
            EXPECT_EQ(w.caption(), "Справочник скидок");
            EXPECT_EQ(w.font().size, 14);
            EXPECT_EQ(w.grd->font().size, 14);
        }).key(qx::ui::vk::Return).result(qx::ui::mr::Cancel);
        // nPrice starts at -1 because the expected value is 0, which an untouched variable must
        // not imitate.
        int id = 0, nPrice = -1;
        double percent = 0;
        EXPECT_EQ(doc().SelectDiscount(id, nPrice, percent, c.ids), c.chosen) << c.ids;
        if (c.chosen) {
            EXPECT_EQ(id, 1);
            EXPECT_EQ(nPrice, 0);
            EXPECT_DOUBLE_EQ(percent, 5);
        }
    }
    // The font size is global and would otherwise carry over into later tests.
    MessageFontSize = 0;
}

TEST_F(DocDiscountTest, TheReferenceWindowOffersOnlyWhatTheRightsAllow) {
    struct Case {
        int idRights;
        std::set<int> rights;
        bool insert, edit, remove;
    };
    // Code 1 opens editing, while codes 2 and 3 together open inserting and deleting. With
    // IdRights 0 nothing is offered, whatever codes the user holds.
    const Case cases[] = {
        {0, {1, 2, 3}, false, false, false},
        {5, {}, false, false, false},
        {5, {1}, false, true, false},
        {5, {2, 3}, true, false, true},
        {5, {1, 2, 3}, true, true, true},
    };
    for (const Case& c : cases) {
        TfrmSprEditForm w;
        w.created();
        w.TableName = "DiscountList";
        w.qSpr.SetSqlText("select * from DiscountList");
        w.qSpr.open();
        w.IdRights = c.idRights;
        w.HasRight = [&](int Key, int Code) { return Key == 5 && c.rights.count(Code) > 0; };
        // IdRights and HasRight are set before this call, since the visible buttons are read right
        // after it.
        w.FormShow();
        const TButtonSet1 shown = w.dbNavigator11->VisibleButtons();
        EXPECT_EQ(NavHas(shown, nbInsert1), c.insert) << c.idRights;
        EXPECT_EQ(NavHas(shown, nbEdit1), c.edit) << c.idRights;
        EXPECT_EQ(NavHas(shown, nbDelete1), c.remove) << c.idRights;
        // Without the right the button's action does nothing either.
        w.dbNavigator11BtnEdit();
        EXPECT_EQ(w.qSpr.state() == qx::db::DataSetState::Edit, c.edit);
        // Closing also ends an edit begun above and clears the rights key, so the next opening has
        // to set it again.
        w.FormClose();
        EXPECT_EQ(w.IdRights, 0);
        EXPECT_EQ(w.qSpr.state(), qx::db::DataSetState::Browse);
    }
}

TEST_F(DocDiscountTest, EnterInChooseModeClosesOnlyOnASavedRow) {
    TfrmSprEditForm w;
    w.created();
    w.TableName = "DiscountList";
    w.qSpr.SetSqlText("select * from DiscountList");
    w.qSpr.open();
    w.IdRights = 5;
    w.HasRight = [](int, int) { return true; };
    w.GenerateId = true;
    w.ChooseMode = true;
    w.FormShow();
    w.qSpr.append();
    // The new row has its id before it is posted, so a positive id does not show that the row is
    // saved.
    EXPECT_GT(w.qSpr.fieldByName("ID").asInteger(), 0);
    qx::ui::KeyCode key = qx::ui::vk::Return;
    w.grdKeyDown(key, qx::ui::shift::None);
    w.grdDblClick();
    EXPECT_EQ(w.modalResult(), qx::ui::mr::None);
    // Dropping the unsaved row and moving to a stored one is what lets the same key close the
    // window with Ok.
    w.qSpr.cancel();
    w.qSpr.first();
    key = qx::ui::vk::Return;
    w.grdKeyDown(key, qx::ui::shift::None);
    EXPECT_EQ(w.modalResult(), qx::ui::mr::Ok);
}

}  // namespace
