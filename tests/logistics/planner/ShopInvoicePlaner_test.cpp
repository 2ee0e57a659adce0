// The planner's working table filled from the program's database: the
// section's stock, the customers' open orders and their own stock.

#include "logistics/planner/ShopInvoicePlaner.h"

#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "stock/ShopTempKart.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"

#include "ui/base/ProgressFormU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

// Each test starts from the same small world: section 7 holds the stock, customers 21 and 22 have
// the orders, and kinds 5 and 6 differ in whether a shipment reserves. Tests pass settings() to a
// planner, or hand them over through the ShipmentSetup hook, then read the result back with
// table() and insertDoc(). The expected numbers below all follow from the rows SetUp inserts, so a
// change there moves them.
class ShopInvoicePlanerTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The rows below use fixed ids and some tests count whole tables, so leftovers have to go
        // first.
        for (const char* t : {"Doc", "Main", "Kart", "Label", "InsertDoc", "TempKart", "Moves"})
            exec(std::string("DELETE FROM ") + t);
        // Rows here for LABEL name extra goods fields for the working table; one test adds its
        // own, the others expect none.
        exec("DELETE FROM DefineSprFields WHERE TableName = 'LABEL'");
        shop->TempDir = temp.path().string();
        // The InsertDoc rows are kept per computer name, so this must match the PC1 used below.
        shop->ComputerName = "PC1";
        shop->NPrice = 0;
        // The shipment kind: outgoing, group 1; kind 6 keeps its drafts' reservations.
        exec("INSERT INTO Moves (Id, IdShop, TypeMove, WriteToTempKart) VALUES (5, 1, '-', 0)");
        exec("INSERT INTO Moves (Id, IdShop, TypeMove, WriteToTempKart, IgnoreRedKolSetting) VALUES (6, 1, '-', 1, 1)");
        // Goods: 100 ordered but not in the section, 101 ordered with next to
        // no stock, 102 ordered by both customers, 103 nobody ordered, 104
        // ordered by the second customer.
        for (int id : {100, 101, 102, 103, 104})
            exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, RecordFont, RecordColor) VALUES (:Id, :Code, "
                 ":Name, :Ind, 'шт', 'F1', 255)",
                 {{"Id", qx::db::Value(id)},
                  {"Code", qx::db::Value("C" + std::to_string(id))},
                  {"Name", qx::db::Value("Товар " + std::to_string(id))},
                  {"Ind", qx::db::Value("товар " + std::to_string(id))}});
        // Above zero, yet so little that the planner is expected to treat 101 as out of stock; a
        // plain "greater than 0" test would let it in.
        kart(1, 101, 7, 0.0000005);
        kart(2, 102, 7, 10);
        kart(3, 103, 7, 5);
        kart(4, 104, 7, 2);
        // The first customer's own stock of 102 (a customer is a section too).
        kart(5, 102, 21, 4);
        order(1, 21, {{11, 102, 3, 0}, {12, 100, 5, 0}, {13, 101, 1, 0}});
        order(2, 21, {{21, 102, 5, 1}});
        order(3, 22, {{31, 102, 2, 0}, {32, 104, 1, 0}});
        // 999 is an old entry of this workstation that a fill replaces; 555 belongs to another one
        // and must survive it.
        exec("INSERT INTO InsertDoc (TableName, ComputerName, IdDoc) VALUES ('LABEL', 'PC1', 999)");
        exec("INSERT INTO InsertDoc (TableName, ComputerName, IdDoc) VALUES ('LABEL', 'PC2', 555)");
    }
    void TearDown() override {
        // The hooks outlive a test, and its lambdas hold references to the test's local variables,
        // so they are dropped before the next one runs.
        InvoicePlanerHooks() = {};
        TradeCoreFixture::TearDown();
    }
    // IdSection takes a customer's id as well as a section's, which is how customer 21 gets stock
    // of its own.
    static void kart(int Id, int IdLabel, int IdSection, double KolTek) {
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (:Id, :IdLabel, :IdSection, :KolTek)",
             {{"Id", qx::db::Value(Id)},
              {"IdLabel", qx::db::Value(IdLabel)},
              {"IdSection", qx::db::Value(IdSection)},
              {"KolTek", qx::db::Value(KolTek)}});
    }
    struct Row {
        int id, idLabel;
        double kol, shipped;
    };
    // A posted order of the customer (object of accounting 3) to section 7.
    static void order(int Id, int Customer, const std::vector<Row>& Rows) {
        // The date lies inside the March 2024 period of settings(). The kind is 5 for every order,
        // also when a test plans a shipment of kind 6.
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, IdMoves) "
             "VALUES (:Id, '05.03.2024', 3, :Customer, 1, 7, 1, 1, 5)",
             {{"Id", qx::db::Value(Id)}, {"Customer", qx::db::Value(Customer)}});
        for (const Row& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolInvoiceOut, KolNoActual) VALUES (:Id, :IdDoc, :IdLabel, "
                 ":Kol, :Shipped, 0)",
                 {{"Id", qx::db::Value(r.id)},
                  {"IdDoc", qx::db::Value(Id)},
                  {"IdLabel", qx::db::Value(r.idLabel)},
                  {"Kol", qx::db::Value(r.kol)},
                  {"Shipped", qx::db::Value(r.shipped)}});
    }
    // Hides the base fixture's member of the same name, which therefore has to be written
    // TradeCoreFixture::settings inside the tests.
    TPlannerSettings settings(int IdMoves = 5) const {
        TPlannerSettings s;
        s.IdSection = 7;
        s.IdShop = 1;
        // Pairs of customer id and object of accounting; the column names turn them round, so {21,
        // 3} becomes the suffix _3_21. The order of this list is also the order of the column
        // groups.
        s.Customers = {{21, 3}, {22, 3}};
        s.Dat1 = TDateTime::fromDate(2024, 3, 1);
        s.Dat2 = TDateTime::fromDate(2024, 3, 31);
        s.IdMoves = IdMoves;
        return s;
    }
    // The working table's rows: item -> column -> value ("" for empty).
    std::map<int, std::map<std::string, std::string>> table(TShopInvoicePlaner& P) {
        qx::db::LocalTable t(P.LocalDatabase(), P.TableName);
        t.open();
        // Also leaves the column names in the fixture, in table order, for tests that check
        // position or spelling.
        columns = t.fieldNames();
        std::map<int, std::map<std::string, std::string>> out;
        for (t.first(); !t.eof(); t.next())
            for (const std::string& c : columns) {
                const qx::db::Value v = t.fieldByName(c).value();
                // Keyed by item, so the items come out ascending whatever the table's own order,
                // and two rows of one item would share an entry. An empty cell becomes "", which
                // keeps it apart from a stored "0".
                out[static_cast<int>(t.fieldByName("IdLabel").value().asInt64())][c] =
                    v.isEmpty() ? std::string() : v.asString();
            }
        return out;
    }
    static std::vector<int> insertDoc(const char* Computer) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT IdDoc FROM InsertDoc WHERE TableName = 'LABEL' AND ComputerName = :C "
                                           "ORDER BY IdDoc",
                                           {{"C", qx::db::Value(Computer)}});
        std::vector<int> ids;
        for (const auto& row : r.Rows) ids.push_back(static_cast<int>(row[0].asInt64()));
        return ids;
    }

    qx::test::TempDir temp{"quaxel-planner"};
    // Empty until table() has run, so a test must call that before looking here.
    std::vector<std::string> columns;
};

// Kol is what a customer still has open, KolHand what is planned for it and KolHandAll the sum
// over the customers. For 102 that is 3 + (5 - 1) = 7 for customer 21 and 2 for customer 22, 9 in
// all against a stock of 10.
TEST_F(ShopInvoicePlanerTest, EveryCustomerStartsPlannedAtItsOpenOrderedQuantity) {
    TShopInvoicePlaner p(*shop);
    p.TakeSettings(settings());
    ASSERT_TRUE(p.FillShipmentTable());
    const auto rows = table(p);

    // 100 has no card in the section and 101 not enough stock; 103 nobody
    // ordered is there with empty order columns.
    std::vector<int> items;
    for (const auto& [id, row] : rows) items.push_back(id);
    EXPECT_EQ(items, (std::vector<int>{102, 103, 104}));
    // The window's order (by name, then item) has an index: its first screen is not a sort of every row.
    bool byName = false;
    // Field names are compared without regard to case, but their order counts: an index on item,
    // then name would not match.
    for (const qx::db::IndexDef& i : p.LocalDatabase().tableIndexes(p.TableName))
        byName = byName || UpperCaseRus(i.fields) == "FULLNAME_IND;IDLABEL";
    EXPECT_TRUE(byName);

    // Two orders of the first customer give one quantity (3 and 5 less 1 shipped).
    const auto& r102 = rows.at(102);
    EXPECT_EQ(r102.at("Kol_3_21"), "7");
    EXPECT_EQ(r102.at("KolHand_3_21"), "7");
    EXPECT_EQ(r102.at("Kol_3_22"), "2");
    EXPECT_EQ(r102.at("KolHand_3_22"), "2");
    EXPECT_EQ(r102.at("KolHandAll"), "9");
    EXPECT_EQ(r102.at("Koltek"), "10");
    // Each customer's own stock, and the goods card's copies.
    EXPECT_EQ(r102.at("KolTek_3_21"), "4");
    // Customer 22 has no stock card for 102, which gives "0" here, whereas a missing order gives
    // an empty cell.
    EXPECT_EQ(r102.at("KolTek_3_22"), "0");
    EXPECT_EQ(r102.at("RecordColor_3_21"), "255");
    EXPECT_EQ(r102.at("RecordFont_3_22"), "F1");
    EXPECT_EQ(r102.at("RecordFont"), "F1");
    EXPECT_EQ(r102.at("RecordColor"), "255");
    EXPECT_EQ(r102.at("Code"), "C102");
    // The goods row holds this name in lower case; the working table carries it in upper case.
    EXPECT_EQ(r102.at("FullName_IND"), "ТОВАР 102");
    EXPECT_EQ(r102.at("Id"), "102");

    // Customer 21 did not order 104, so its cell stays empty and the total comes from customer 22
    // alone.
    EXPECT_EQ(rows.at(104).at("Kol_3_21"), "");
    EXPECT_EQ(rows.at(104).at("Kol_3_22"), "1");
    EXPECT_EQ(rows.at(104).at("KolHandAll"), "1");
    EXPECT_EQ(rows.at(103).at("Kol_3_21"), "");
    EXPECT_EQ(rows.at(103).at("KolHand_3_22"), "");
    // The total is a number even where no customer has a quantity, unlike the customers' own
    // cells.
    EXPECT_EQ(rows.at(103).at("KolHandAll"), "0");
    EXPECT_EQ(rows.at(103).at("FullName_IND"), "ТОВАР 103");

    // Two customers: ten columns, object of accounting first, in the list's order.
    const auto from = std::find(columns.begin(), columns.end(), "KolHandAll2");
    // Fatal on purpose: the next check steps on from this position and could not do so from the
    // end.
    ASSERT_NE(from, columns.end());
    EXPECT_EQ(std::vector<std::string>(from + 1, from + 11),
              (std::vector<std::string>{"Kol_3_21", "KolHand_3_21", "KolTek_3_21", "RecordFont_3_21",
                                        "RecordColor_3_21", "Kol_3_22", "KolHand_3_22", "KolTek_3_22",
                                        "RecordFont_3_22", "RecordColor_3_22"}));
    EXPECT_EQ(columns.back(), "Koltek");
    EXPECT_TRUE(std::filesystem::exists(p.TableFile()));

    // This workstation's analysed goods are the ordered ones; another's stay.
    EXPECT_EQ(insertDoc("PC1"), (std::vector<int>{102, 104}));
    EXPECT_EQ(insertDoc("PC2"), (std::vector<int>{555}));
}

TEST_F(ShopInvoicePlanerTest, ChosenOrdersLeaveTheUnorderedGoodsOut) {
    TShopInvoicePlaner p(*shop);
    TPlannerSettings s = settings();
    s.ChooseOrders = true;
    // Only order 3 counts, so 102 drops from 9 to the 2 of customer 22. Customer 21 is still in
    // the settings and keeps its columns, with empty cells.
    s.OrderIds = {3};
    p.TakeSettings(s);
    ASSERT_TRUE(p.FillShipmentTable());
    const auto rows = table(p);
    std::vector<int> items;
    for (const auto& [id, row] : rows) items.push_back(id);
    EXPECT_EQ(items, (std::vector<int>{102, 104}));
    EXPECT_EQ(rows.at(102).at("Kol_3_21"), "");
    EXPECT_EQ(rows.at(102).at("Kol_3_22"), "2");
    EXPECT_EQ(rows.at(102).at("KolHandAll"), "2");
}

TEST_F(ShopInvoicePlanerTest, AssortmentOfDocumentsKeepsTheirGoodsWithTheRow) {
    TShopInvoicePlaner p(*shop);
    TPlannerSettings s = settings();
    s.AssortmentMode = 1;
    // Order 3 serves here as the document that names the goods. Its lines are 31 for 102 and 32
    // for 104, and those ids are what IdRow must hold; 103 is not in it and stays out.
    s.AssortmentDocIds = {3};
    p.TakeSettings(s);
    ASSERT_TRUE(p.FillShipmentTable());
    const auto rows = table(p);
    std::vector<int> items;
    for (const auto& [id, row] : rows) items.push_back(id);
    EXPECT_EQ(items, (std::vector<int>{102, 104}));
    EXPECT_EQ(rows.at(102).at("IdRow"), "31");
    EXPECT_EQ(rows.at(104).at("IdRow"), "32");
}

TEST_F(ShopInvoicePlanerTest, TheRunSetsTheReportVariablesAndShowsTheWindowOverTheTable) {
    std::vector<std::string> seen;
    // Stands in for the settings dialog: it fills the settings and returns true to go on, or false
    // for a cancel.
    InvoicePlanerHooks().ShipmentSetup = [&](TShopInvoicePlaner&, TPlannerSettings& s) {
        s = settings();
        return true;
    };
    InvoicePlanerHooks().Window = [&](TShopInvoicePlaner& P, const TPlannerWindowRequest& r) {
        // Records the state at the moment the window opens: kind 5 does not write to TempKart, so
        // nothing is reserved, and the table file must already exist.
        seen.push_back(std::to_string(r.Mode) + " " + (r.Reserve ? "reserves" : "no reserve") + " " +
                       (std::filesystem::exists(P.TableFile()) ? "table" : "no table"));
    };
    TShopInvoicePlaner p(*shop);
    EXPECT_TRUE(p.RunShipmentPlanning());
    EXPECT_EQ(seen, (std::vector<std::string>{"1 no reserve table"}));
    // The progress counted the section's stock rows through to the end.
    EXPECT_EQ(p.Progress().Msg, "Обработано %D из %D ");
    // Checked first, since position and maximum would also be equal if both were still 0.
    EXPECT_GT(p.Progress().MaxValue(), 0);
    EXPECT_EQ(p.Progress().Position(), p.Progress().MaxValue());
    // The list has a comma at each end as well as between the ids.
    EXPECT_EQ(ReportVariables().Get("ListIdCustomer").asString(), ",21,22,");
    EXPECT_EQ(ReportVariables().Get("IdMainSection").asInt64(), 7);
    EXPECT_EQ(ReportVariables().Get("IdSupplier").asInt64(), 0);

    // A cancelled dialog runs nothing.
    InvoicePlanerHooks().ShipmentSetup = [](TShopInvoicePlaner&, TPlannerSettings&) { return false; };
    EXPECT_FALSE(p.RunShipmentPlanning());
    // Still the one entry from the first run, so the cancelled one opened no window.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ShopInvoicePlanerTest, AFailingCreateIsToldAndOpensNoWindow) {
    // The temporary folder is a plain file: no table can be made in it.
    const std::filesystem::path blocked = temp.path() / "blocked";
    { std::ofstream(blocked) << "x"; }
    shop->TempDir = blocked.string();
    bool window = false;
    InvoicePlanerHooks().ShipmentSetup = [&](TShopInvoicePlaner&, TPlannerSettings& s) {
        s = settings();
        return true;
    };
    InvoicePlanerHooks().Window = [&](TShopInvoicePlaner&, const TPlannerWindowRequest&) { window = true; };
    TShopInvoicePlaner p(*shop);
    boxes.clear();
    EXPECT_FALSE(p.RunShipmentPlanning());
    EXPECT_FALSE(window);
    // (Reading the kind may ask about the price list's columns first.)
    const std::string told = "Ошибка при создании файла '" + p.TableFile() + "'";
    // Counts the boxes that contain the text instead of comparing the whole list, so other
    // messages do no harm but a repeated one fails.
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [&](const std::string& b) { return b.find(told) != std::string::npos; }),
              1);
}

// A kind that keeps its drafts' reservations: the window reserves under a
// provisional id, and what it reserved goes when it closes, also by failure.
TEST_F(ShopInvoicePlanerTest, TheWindowsReservationsGoAlsoWhenItFails) {
    InvoicePlanerHooks().ShipmentSetup = [&](TShopInvoicePlaner&, TPlannerSettings& s) {
        // Kind 6 is the one with WriteToTempKart set, which is what makes the request ask for
        // reservations.
        s = settings(6);
        return true;
    };
    int provisional = 0;
    InvoicePlanerHooks().Window = [&](TShopInvoicePlaner& P, const TPlannerWindowRequest& r) {
        // A failed ASSERT leaves only this lambda, without the throw below, so EXPECT_THROW then
        // fails too.
        ASSERT_TRUE(r.Reserve);
        provisional = r.IdDocTemp;
        // Puts a real row under the provisional id; without it the final count of 0 would prove
        // nothing.
        ASSERT_TRUE(P.Shop().Service<TShopTempKart>().InsertRow(r.IdDocTemp, 7, 102, -99, 0, 3, 1, 0, 0));
        throw std::runtime_error("the window failed");
    };
    TShopInvoicePlaner p(*shop);
    EXPECT_THROW(p.RunShipmentPlanning(), std::runtime_error);
    // Shows that the window was really reached and had been given an id.
    EXPECT_GT(provisional, 0);
    // SetUp emptied TempKart, so any row left here would be the window's.
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart").asInt64(), 0);
}

} // namespace

namespace {

// The two fields are spelled differently on purpose: FULLNAME differs from the table's own
// FullName in case only, while Code matches exactly. Neither may add a second column.
TEST_F(ShopInvoicePlanerTest, GoodsFieldsTheTableHasOfItsOwnComeOnce) {
    // The goods category shows the name and the code as its fields.
    exec("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldType, Status) VALUES (9811, 1, "
         "'LABEL', 'FULLNAME', 0, 0)");
    exec("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldType, Status) VALUES (9812, 1, "
         "'LABEL', 'Code', 0, 0)");
    TShopInvoicePlaner p(*shop);
    p.TakeSettings(settings());
    const bool filled = p.FillShipmentTable();
    // Removed before the result is asserted, so a failed fill does not leave the two rows behind.
    exec("DELETE FROM DefineSprFields WHERE Id IN (9811, 9812)");
    ASSERT_TRUE(filled);
    const auto rows = table(p);
    EXPECT_EQ(std::count(columns.begin(), columns.end(), "FullName"), 1);
    // std::count compares exact case, so the other spelling needs its own check.
    EXPECT_EQ(std::count(columns.begin(), columns.end(), "FULLNAME"), 0);
    EXPECT_EQ(rows.at(102).at("Code"), "C102");
}

// The first filter works on the goods row itself, the second on the supplier in LabelIn, and the
// third has no text and must give the same items as a fill without a filter. Values travel as
// named parameters beside the text.
TEST_F(ShopInvoicePlanerTest, TheGoodsFilterRestrictsTheGoodsAndAnEmptyOneTakesThemAll) {
    struct Case {
        TSqlCondition filter;
        std::vector<int> items;
    } cases[] = {
        {{"L.Code = :Code", {{"Code", qx::db::Value("C102")}}}, {102}},
        {{"LabelIn.IdSpr = :Supplier", {{"Supplier", qx::db::Value(41)}}}, {104}},
        {{}, {102, 103, 104}},
    };
    // SetUp does not clear this table, so the test does so before and after; 104 is then the only
    // item with supplier 41.
    exec("DELETE FROM LabelIn");
    exec("INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (104, 41)");
    for (const Case& c : cases) {
        TShopInvoicePlaner p(*shop);
        TPlannerSettings s = settings();
        // Mode 2 selects the goods by GoodsFilter, where mode 1 takes them from documents.
        s.AssortmentMode = 2;
        s.GoodsFilter = c.filter;
        p.TakeSettings(s);
        ASSERT_TRUE(p.FillShipmentTable()) << c.filter.Text;
        std::vector<int> items;
        for (const auto& [id, row] : table(p)) items.push_back(id);
        EXPECT_EQ(items, c.items) << c.filter.Text;
    }
    exec("DELETE FROM LabelIn");
}

TEST_F(ShopInvoicePlanerTest, TheAnalysedGoodsListIsLeftAloneWhenItsSettingIsOff) {
    // The UPDATE below can only change a row that exists, so the setting is first read with its
    // default; the value returned is not used.
    TradeCoreFixture::settings.ReadBool("ЗАКАЗ", "INSERTDOCININVOICEPLANER", true, "Добавлять записи по анализируемым ТМЦ в таблицy InsertDoc");
    exec("UPDATE CommonSetting SET VarValue = '0' WHERE Section = 'ЗАКАЗ' AND VarName = 'INSERTDOCININVOICEPLANER'");
    TShopInvoicePlaner p(*shop);
    p.TakeSettings(settings());
    ASSERT_TRUE(p.FillShipmentTable());
    EXPECT_FALSE(p.InsertDocFlag);
    // The old entry is neither removed nor joined by 102 and 104, although the table itself was
    // filled.
    EXPECT_EQ(insertDoc("PC1"), (std::vector<int>{999}));
    // SetUp does not reset CommonSetting, and the other tests count on the list being written.
    exec("UPDATE CommonSetting SET VarValue = '1' WHERE Section = 'ЗАКАЗ' AND VarName = 'INSERTDOCININVOICEPLANER'");
}

TEST_F(ShopInvoicePlanerTest, AnOldTableThatCannotBeDeletedIsToldAndNothingIsMade) {
    TShopInvoicePlaner p(*shop);
    p.TakeSettings(settings());
    // A folder full of files where the old table's file is: it cannot go.
    const std::filesystem::path file = p.LocalDatabase().tableFile("Invoice_old");
    // A directory that is not empty cannot be removed by a plain file delete, which makes the
    // failure the same on each run.
    std::filesystem::create_directories(file);
    { std::ofstream(file / "x") << "x"; }
    boxes.clear();
    EXPECT_FALSE(p.CreateLocalTable("Invoice_old"));
    // The whole list is compared, so the failed delete must be the only message: no attempt to
    // create the table may add a second one.
    EXPECT_EQ(boxes, std::vector<std::string>{"Ошибка при удалении файла '" +
                                              (std::filesystem::path(shop->TempDir) / "Invoice_old.db").string() + "'"});
    // Clears the folder together with the file inside it.
    std::filesystem::remove_all(file);
}

} // namespace
