/*
 * Saves a draft document through WriteDocRow against a real Firebird database and checks what is
 * left in the tables, in the returned error, in the message boxes and at the cash register. Each
 * test puts stored rows into Doc, puts the form's rows into a local table, adjusts the arguments
 * that args() builds and calls save(). SetUp empties Doc, Doc_Z, Main and DocAction before each
 * test, while reference rows and other tables last for the whole suite, so a test that changes
 * those puts them back itself. The register, MainShop and the pointers hung on shop are borrowed
 * state that has to be released before the objects behind them go. The model tests at the end add
 * a calculation model whose formulas set the price of a row.
 */
#include "documents/ShopDocSave.h"
#include "documents/DocumentSettings.h"

#include "costing/ModelCalc.h"
#include "documents/DocRowModel.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"

#include "DocumentsFixture.h"
#include "trade/core/ShopChangeCena.h"
#include "core/data/csViewQuery.h"
#include "platform/db/Firebird.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "stock/ShopKartByBatch.h"
#include "equipment/ShopKKM.h"
#include "core/data/FileUtils.h"
#include <filesystem>
#include <fstream>
#include "support/TempDir.h"
#include "trade/core/Moves.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// A fiscal register of the workstation that only records what it is asked.
class RecordingRegister : public TDocCashRegister {
public:
    // Set to false, the register still counts as in use but cannot be reached, which takes the
    // save down its register error path.
    bool connected = true;
    std::vector<std::string> calls;
    bool InUse() override { return true; }
    bool Connected() override { return connected; }
    // Fixed text, so the message box built from it can be compared in full.
    std::string LastError() override { return "нет связи"; }
    // The sign is kept in the recorded text: a positive amount lowers the receipt and a negative
    // one raises it, so "discount -1.00" is a surcharge of 1.00.
    bool RegisterSumDiscount(Currency Amount) override {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", Amount.toDouble());
        calls.push_back(std::string("discount ") + buf);
        return true;
    }
    bool PrintReceiptText(const std::string& Text) override {
        calls.push_back("text " + Text);
        return true;
    }
    bool PrintBarCode(const std::string& Code) override {
        calls.push_back("barcode " + Code);
        return true;
    }
    bool CloseCheckByDoc(int IdDoc, const Moves&) override {
        calls.push_back("close " + std::to_string(IdDoc));
        return true;
    }
    // Answers PrintCheckByDoc alone; the other calls succeed whatever it holds. The call is
    // recorded before the answer is given, so a refused receipt still shows in calls.
    bool printOk = true;
    // The suffix makes the AskChange flag visible: a test that expects plain "print 1" also proves
    // that the payment was not asked for again.
    bool PrintCheckByDoc(int, int IdDoc, int, const Moves&, bool AskChange, int) override {
        calls.push_back("print " + std::to_string(IdDoc) + (AskChange ? " asking the payment" : ""));
        return printOk;
    }
    bool PrintReturnCheckByDoc(int, int IdDoc, const Moves&) override {
        calls.push_back("return " + std::to_string(IdDoc));
        return true;
    }
};

// Shared ground for the save tests: one draft document with Id 1, a local rows table in a
// temporary directory, and helpers that fill both sides and read the result back.
class ShopDocSaveTest : public DocumentsFixture {
protected:
    // These rows are inserted once and shared by all tests of the suite. The VAT rates 20, 10 and
    // 12 feed the header totals, and item 2 alone has a last purchase price, 7.5 in group 1, which
    // the cost price tests fall back on.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (1, '1', 'Чай', 20, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (2, '2', 'Кофе', 10, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (3, '3', 'Сахар', 12, 0)",
            "INSERT INTO Zatrat (Id, Name, NDS) VALUES (1, 'Доставка', 0)",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Name, Has_row, IdShop) VALUES (1, 'Склад', 1, 1)",
            "INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P) VALUES (2, 1, 7.5)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The base SetUp comes first because shop and the connection are used right after it. The move
    // is built in memory with Id 5 and is not inserted into the Moves table; a test that needs the
    // stored record adds it.
    void SetUp() override {
        DocumentsFixture::SetUp();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        // The local database is reached by name as well as by object, so it has to be registered
        // before the rows table is created. The registry gets a plain pointer and local stays the
        // owner.
        RegisterLocalDatabase("DBTEMP", local.get());
        exec("DELETE FROM Doc_Z");
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM DocAction");
        // Status 0 is the draft state without which a save is refused. The sections 10 and 20 come
        // back in the expected batch and cell rows, and type 1 ties the document to price group 1.
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, IdType1, IdSpr1, IdSpr2, Status, Summa, CountRow) "
             "VALUES (1, '01.03.2024', '7', 5, 1, 10, 20, 0, 0, 0)");
        move = Moves{};
        move.Id = 5;
        move.TypeMove = "+";
        move.IdShop = 1;
        ASSERT_TRUE(doc().CreateLocalRowsTable("DocRows", rowsTable, "IdRow", nullptr, move));
        rows = std::make_unique<qx::db::LocalTable>(*local, rowsTable);
    }
    // The order matters: the register is global and would reach the next test, rows works on
    // *local and goes before it, and the name is withdrawn while the database still exists.
    void TearDown() override {
        SetDocCashRegister(nullptr);
        rows.reset();
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        DocumentsFixture::TearDown();
    }

    // A row of the local rows table: IdRow, IdLabel, IsEdit, kol, cena and
    // summa, with other columns by name.
    void row(int IdRow, int IdLabel, int IsEdit, double Kol, double Cena,
             std::map<std::string, qx::db::Value> Extra = {}) {
        // Defaults for an ordinary row. Extra is laid over them, so a test can replace a default
        // such as summa as well as add columns.
        std::map<std::string, qx::db::Value> v = {{"IdRow", IdRow},     {"IdLabel", IdLabel}, {"IsEdit", IsEdit},
                                                  {"kol", Kol},         {"cena", Cena},       {"summa", Kol * Cena},
                                                  {"InputKol", Kol}};
        for (auto& [k, x] : Extra) v[k] = x;
        std::string names, values;
        qx::db::Params p;
        // Names and placeholders are built in one pass over the same map, so they stay in step.
        // The values travel as parameters and need no quoting or number formatting.
        for (auto& [k, x] : v) {
            names += (names.empty() ? "" : ", ") + k;
            values += (values.empty() ? ":" : ", :") + k;
            p.set(k, x);
        }
        local->execSql("INSERT INTO " + rowsTable + " (" + names + ") VALUES (" + values + ")", p);
    }
    // A row of document 1 as an earlier save would have left it. The unit cost is derived: 2
    // pieces with SummaSeb 5 give CenaSeb 2.5. For a zero quantity it is 0, which avoids a
    // division by zero.
    void storedRow(int Id, int IdLabel, double Kol, double Cena, double SummaSeb) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, SummaSeb, CenaSeb) VALUES (:Id, 1, :L, :K, :C, :S, :SS, :CS)",
             {{"Id", Id}, {"L", IdLabel}, {"K", Kol}, {"C", Cena}, {"S", Kol * Cena}, {"SS", SummaSeb},
              {"CS", Kol ? SummaSeb / Kol : 0}});
    }
    // Opens the header again on each call, so changes made to Main by SQL belong before it. Header
    // and T_DocLocal are borrowed pointers, while the move is copied: a test may change a.DocMove
    // and leave the fixture's move as it was.
    TDocSaveArgs args() {
        TDocSaveArgs a;
        header = &doc().OpenHeader(1);
        a.Header = header;
        a.T_DocLocal = rows.get();
        a.DocMove = move;
        return a;
    }
    // Clears the error first, so that a text from an earlier save in the same test cannot satisfy
    // a check. The arguments are taken by value and the caller can use them again for a second
    // save.
    bool save(TDocSaveArgs a) {
        error.clear();
        return doc().WriteDocRow(a, totals, error);
    }
    // Money as an integer with four decimals, so 12.50 reads as 125000. Expected amounts in the
    // tests are written in this scale and compared exactly, without floating point tolerance.
    static int64_t money(const std::string& sql) { return value(sql).asScaled4(); }
    // Doc rows of the document as "Id:IdLabel:Kol:Summa" in Id order.
    static std::string docRows() {
        // LIST over no rows gives NULL, which reads as an empty string; the tests of refused saves
        // compare with "" for that reason. The casts fix two decimals whatever the stored
        // precision.
        return value("SELECT LIST(r, ' ') FROM (SELECT Id || ':' || IdLabel || ':' || CAST(Kol AS NUMERIC(9,2)) || ':' "
                     "|| CAST(Summa AS NUMERIC(9,2)) AS r FROM Doc WHERE IdDoc = 1 ORDER BY Id)")
            .asString();
    }

    // Declared ahead of local and rows: members are destroyed in reverse order, so the directory
    // outlives the database kept in it.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<qx::db::LocalTable> rows;
    std::string rowsTable;
    Moves move;
    // Points to the query that OpenHeader returns by reference; the fixture does not own it and
    // never deletes it.
    TcsViewQuery* header = nullptr;
    TTotalSum totals;
    std::string error;
};

// The third argument of row() is the edit state: 0 for a row left alone, 1 for a changed one, 2
// for an added one. The test mixes all three with removed rows and zero quantities in a single
// save.
TEST_F(ShopDocSaveTest, RowsOfTheDocumentComeOutAsEdited) {
    storedRow(11, 1, 1, 10, 10);  // untouched, same cost price
    storedRow(12, 1, 2, 10, 5);   // untouched, the cost price moved
    storedRow(13, 2, 1, 20, 20);  // changed
    storedRow(14, 2, 1, 30, 30);  // removed in the form
    storedRow(15, 3, 4, 5, 20);   // brought to nothing
    row(11, 1, 0, 1, 10, {{"SummaSeb", 10.0}});
    row(12, 1, 0, 2, 10, {{"SummaSeb", 5.0}});
    row(13, 2, 1, 3, 20);
    // A changed row with quantity 0 counts as removed: its stored record has to disappear although
    // its id is not in S_DeleteRow.
    row(15, 3, 1, 0, 5);
    row(0, 3, 2, 2, 4);   // added without an id
    row(40, 3, 2, 0, 4);  // added with no quantity
    row(41, 2, 2, 1, 2.5);
    // The added row with IdRow 0 takes its id from this generator, hence 101 in the result. Row 41
    // brings its own id and keeps it.
    exec("SET GENERATOR DOC TO 100");
    // Firebird changes the record version whenever a record is written, even with equal values, so
    // an unchanged version proves that no UPDATE touched the row.
    const std::string before = value("SELECT RDB$RECORD_VERSION FROM Doc WHERE Id = 11").asString();
    TDocSaveArgs a = args();
    a.has_row1 = true;
    // The same id twice: a repeated deletion must neither fail the save nor count twice.
    a.S_DeleteRow = {"14", "14"};
    ASSERT_TRUE(save(a)) << error;
    EXPECT_EQ(docRows(), "11:1:1.00:10.00 12:1:2.00:20.00 13:2:3.00:60.00 41:2:1.00:2.50 101:3:2.00:8.00");
    // The untouched row with its cost price is not written again; the other
    // untouched row takes its new cost price.
    EXPECT_EQ(value("SELECT RDB$RECORD_VERSION FROM Doc WHERE Id = 11").asString(), before);
    // Row 12 is marked as untouched, yet its cost follows from 2 x 10 = 20 and replaces the stored
    // 5. Row 11 already holds 1 x 10 = 10, so there is nothing to write.
    EXPECT_EQ(money("SELECT SummaSeb FROM Doc WHERE Id = 12"), 200000);
    // The header agrees with the rows.
    EXPECT_EQ(value("SELECT CountRow FROM Main WHERE Id = 1").asInt64(), 5);
    // 10 + 20 + 60 + 2.50 + 8 = 100.50 over the five rows that remain.
    EXPECT_EQ(money("SELECT Summa FROM Main WHERE Id = 1"), 1005000);
    EXPECT_EQ(totals.CountRow, 5);
    // The save has to end the transaction it works in, after success as well as after a failure.
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

// A changed stored row keeps the columns the form did not change, gets the
// ones it did exactly (also a money value that only its hidden decimals
// tell from the stored one), and the row protocol tells each stored row as
// it was before the save.
TEST_F(ShopDocSaveTest, AChangedStoredRowIsWrittenExactlyAndItsProtocolTellsTheRowBefore) {
    // The protocol checks run with both switches on: the document setting for row protocols and
    // the user's flag for writing actions.
    shop->Service<TDocumentSettings>().DoProtokolDocRow = true;
    user.WriteAction = true;
    storedRow(21, 1, 2, 5, 10);
    storedRow(22, 2, 1, 4, 4);
    storedRow(23, 3, 3, 1, 3);
    // Dialect 1 keeps money as a double: a value written by other means may
    // carry more decimals than the money it reads as.
    exec("UPDATE Doc SET Skidka = 0.50004, Prim = 'было' WHERE Id = 21");
    row(21, 1, 1, 3, 5, {{"Skidka", 0.5}, {"Prim", std::string("было")}, {"SummaSeb", 15.0}});
    // The form brings row 23 to zero. The protocol must then report the stored 3 pieces and 3.00,
    // not the form's 0.
    row(23, 3, 1, 0, 1);
    TDocSaveArgs a = args();
    a.S_DeleteRow = {"22"};
    ASSERT_TRUE(save(a)) << error;
    EXPECT_EQ(docRows(), "21:1:3.00:15.00");
    // Scaled by a million, a skipped column would read 500040. Both values are 0.5000 at four
    // decimals, so a comparison as money would find no change and leave the extra digits in place.
    EXPECT_EQ(value("SELECT CAST(Skidka * 1000000 AS INTEGER) FROM Doc WHERE Id = 21").asInt64(), 500000);
    EXPECT_EQ(value("SELECT Prim FROM Doc WHERE Id = 21").asString(), "было");
    EXPECT_EQ(money("SELECT Cena FROM Doc WHERE Id = 21"), 50000);
    const std::string protocol =
        value("SELECT LIST(r, ' | ') FROM (SELECT IdAction || ' ' || Prim AS r FROM DocAction WHERE TableName = 'DOC' "
              "ORDER BY IdAction, Prim)")
            .asString();
    // Action 1 stands before an edit and action 3 before a deletion. Row 22 comes from the delete
    // list and row 23 from its zero quantity, and both are told the same way.
    EXPECT_EQ(protocol, "1 До редактирования: Количество=2, Сумма = 10.00 | "
                        "3 До удаления: Количество=1, Сумма = 4.00 | "
                        "3 До удаления: Количество=3, Сумма = 3.00");
    // A second save of the saved row rewrites what changed since.
    exec("DELETE FROM DocAction");
    // The action log is emptied so that the last check sees the lines of the second save alone.
    // That line must tell 3 pieces and 15.00, the state the first save left, not the 2 pieces from
    // the start.
    rows->close();
    local->execSql("DELETE FROM " + rowsTable);
    row(21, 1, 1, 4, 5, {{"Skidka", 0.5}, {"Prim", std::string("стало")}, {"SummaSeb", 20.0}});
    ASSERT_TRUE(save(args())) << error;
    EXPECT_EQ(docRows(), "21:1:4.00:20.00");
    EXPECT_EQ(value("SELECT Prim FROM Doc WHERE Id = 21").asString(), "стало");
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE TableName = 'DOC'").asString(),
              "До редактирования: Количество=3, Сумма = 15.00");
}

// Rows changed each in a way of its own, more ways than the save keeps
// statements for, are all written as the form has them.
TEST_F(ShopDocSaveTest, RowsChangedInManyDifferentWaysAreAllWritten) {
    const char* columns[] = {"Skidka", "Nakidka", "Proc_Nac", "NP", "KoefLarge"};
    // Walks through all 31 non-empty combinations of the five columns. Mask 5 has bits 0 and 2
    // set: Skidka becomes 1.5 and Proc_Nac 3.5, while the other three stay as they were.
    for (int mask = 1; mask < 32; ++mask) {
        storedRow(100 + mask, 1, 1, 2, 2);
        std::map<std::string, qx::db::Value> changed = {{"SummaSeb", 2.0}};
        for (int k = 0; k < 5; ++k)
            if (mask & (1 << k)) changed[columns[k]] = 1.5 + k;
        // Quantity, price and cost equal the stored row, so the set of changed columns differs
        // from row to row by the mask alone.
        row(100 + mask, 1, 1, 1, 2, changed);
    }
    ASSERT_TRUE(save(args())) << error;
    for (int mask = 1; mask < 32; ++mask)
        for (int k = 0; k < 5; ++k) {
            const qx::db::Value v = value(std::string("SELECT ") + columns[k] + " FROM Doc WHERE Id = :Id", {{"Id", 100 + mask}});
            // An unchanged column may be NULL or 0, and both count as 0 here. The check also
            // catches a value written into the wrong column, since each column has its own number.
            EXPECT_DOUBLE_EQ(v.isNull() ? 0 : v.asNumber(), (mask & (1 << k)) ? 1.5 + k : 0) << mask << " " << columns[k];
        }
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 1").asInt64(), 31);
}

// Follows the cost price through three cases: with extra costs spread over the goods, without
// them, and with a zero price that has to be replaced.
TEST_F(ShopDocSaveTest, CostsSpreadIntoTheCostPrice) {
    const struct {
        bool withCosts;
        double cena;
        int64_t cenaSeb, summaSeb;
    } cases[] = {
        // 2 x 10 and costs of 5 over a value of 20: a quarter more.
        {true, 10, 125000, 250000},
        {false, 10, 100000, 200000},
        // A zero result takes the last purchase price of the group.
        {false, 0, 75000, 150000},
    };
    for (const auto& c : cases) {
        // Stored and local rows are both emptied, so each case saves one new row of item 2 with 2
        // pieces.
        exec("DELETE FROM Doc_Z");
        exec("DELETE FROM Doc");
        rows->close();
        local->execSql("DELETE FROM " + rowsTable);
        row(0, 2, 2, 2, c.cena);
        std::string costsTable;
        ASSERT_TRUE(doc().CreateLocalRowsTable("Costs", costsTable, "IdRow", nullptr, move));
        // CreateLocalRowsTable supplies the table name; its columns are those of a rows table, so
        // it is dropped and created again under that name with the columns of a cost line.
        local->execSql("DROP TABLE " + costsTable);
        local->execSql("CREATE TABLE " + costsTable +
                       " (idRow Integer, id Integer, summa Money, NDS Float, SummaNDS Money, MakeLabelSeb Integer)");
        // The last value is MakeLabelSeb: with 1 the line goes into the cost price of the goods.
        // For 5 over goods worth 20 the factor is 1.25, so 10 becomes 12.50 a piece and 25.00 for
        // the row.
        if (c.withCosts) local->execSql("INSERT INTO " + costsTable + " VALUES (1, 1, 5, 0, 0, 1)");
        qx::db::LocalTable costs(*local, costsTable);
        TDocSaveArgs a = args();
        a.has_row1 = true;
        a.DocMove.UseZatrat = 2;
        a.T_Zatrat = &costs;
        ASSERT_TRUE(save(a)) << error;
        EXPECT_EQ(money("SELECT CenaSeb FROM Doc WHERE IdDoc = 1"), c.cenaSeb) << c.cena << c.withCosts;
        EXPECT_EQ(money("SELECT SummaSeb FROM Doc WHERE IdDoc = 1"), c.summaSeb) << c.cena << c.withCosts;
        // UseZatrat 2: the costs stay out of the document's sum.
        EXPECT_EQ(money("SELECT SumZ FROM Main WHERE Id = 1"), c.withCosts ? 50000 : 0);
        // The goods alone make the sum: 2 x 10 = 20.00 with or without the costs, and 0 in the
        // case with a zero price.
        EXPECT_EQ(money("SELECT Summa FROM Main WHERE Id = 1"), static_cast<int64_t>(c.cena * 2 * 10000));
        // The table object is closed before its table is dropped; the next case creates a table of
        // its own.
        costs.close();
        local->execSql("DROP TABLE " + costsTable);
    }
}

// Saves the same four rows and one cost line under different settings of the move and compares the
// header columns each setting affects. The rows give 55 + 100 + 20 - 15 = 160.
TEST_F(ShopDocSaveTest, TotalsOfTheHeader) {
    struct Case {
        const char* name;
        bool w4, nalogFromCena2, invoice;
        int useZatrat;
        std::map<std::string, int64_t> expected;  // header column -> scaled money
    };
    // With UseZatrat 1 the cost line of 3 joins the sum, 163, and lands in Summa0 because its rate
    // is 0. VAT is 5 + 16.6667 + 3.3333 + 1.11 = 26.11, where 1.11 belongs to rate 12. The markup
    // case adds summa_nac 1 to the 20 percent base: 120 becomes 121. The order leaves out the
    // returned row, whose whole quantity is in KolNoActual: 160 + 15 = 175.
    const Case cases[] = {
        {"rates 10 and 20, a cost line at 0", false, false, false, 1,
         {{"Summa", 1630000}, {"Summa10", 550000}, {"SummaNDS10", 50000}, {"Summa20", 1200000}, {"SummaNDS20", 200000},
          {"Summa0", 30000}, {"SummaNDS", 250000 + 11100}, {"SumZ", 30000}, {"SummaBackByDoc", -150000}}},
        {"with 4 digits the buckets are rounded once", true, false, false, 0,
         {{"Summa10", 550000}, {"SummaNDS10", 50000}, {"SummaNDS20", 200000}, {"SummaNDS", 250000 + 11100}}},
        {"the markup in the base", false, true, false, 2,
         {{"Summa", 1600000}, {"Summa20", 1210000}, {"Summa2", 10000}, {"SumZ", 30000}}},
        {"an order", false, false, true, 0, {{"KolInvoice", 0}, {"SummaInvoiceToOpl", 1750000}}},
    };
    for (const Case& c : cases) {
        exec("DELETE FROM Doc_Z");
        exec("DELETE FROM Doc");
        // Only a draft can be saved, so each case begins with status 0 again.
        exec("UPDATE Main SET Status = 0 WHERE Id = 1");
        rows->close();
        local->execSql("DELETE FROM " + rowsTable);
        row(0, 2, 2, 1, 55, {{"NDS", 10.0}, {"SummaNDS", 5.0}});
        row(0, 1, 2, 1, 100, {{"NDS", 20.0}, {"SummaNDS", 16.6667}, {"summa_nac", 1.0}});
        row(0, 1, 2, 1, 20, {{"NDS", 20.0}, {"SummaNDS", 3.3333}});
        // Rate 12 is in no bucket, but in the VAT; it is a return of a row.
        row(0, 3, 2, 1, -15, {{"summa", -15.0}, {"NDS", 12.0}, {"SummaNDS", 1.11}, {"IdRowBack", 3}, {"KolNoActual", 1.0}});
        std::string costsTable;
        ASSERT_TRUE(doc().CreateLocalRowsTable("Costs", costsTable, "IdRow", nullptr, move));
        local->execSql("DROP TABLE " + costsTable);
        local->execSql("CREATE TABLE " + costsTable +
                       " (idRow Integer, id Integer, summa Money, NDS Float, SummaNDS Money, MakeLabelSeb Integer)");
        // MakeLabelSeb is 0 here: the cost line counts in the header but does not change the cost
        // price of the goods.
        local->execSql("INSERT INTO " + costsTable + " VALUES (1, 1, 3, 0, 0, 0)");
        qx::db::LocalTable costs(*local, costsTable);
        shop->Service<TDocumentSettings>().isCalcNDSW4Digit = c.w4;
        TDocSaveArgs a = args();
        a.DocMove.CalcNDS = true;
        a.DocMove.NalogFromCena2 = c.nalogFromCena2;
        a.DocMove.IsInvoice = c.invoice;
        a.DocMove.UseZatrat = c.useZatrat;
        // Without costs the save gets no cost table at all, so the null pointer is a valid input
        // for UseZatrat 0.
        a.T_Zatrat = c.useZatrat ? &costs : nullptr;
        ASSERT_TRUE(save(a)) << c.name << ": " << error;
        for (const auto& [column, expected] : c.expected) {
            // A quantity and not money, so it is compared as a plain number: four rows of one
            // piece each give 4. The 0 listed beside it in the case is not read.
            if (column == "KolInvoice") {
                EXPECT_EQ(value("SELECT KolInvoice FROM Main WHERE Id = 1").asDouble(), 4) << c.name;
                continue;
            }
            EXPECT_EQ(money("SELECT " + column + " FROM Main WHERE Id = 1"), expected) << c.name << ": " << column;
        }
        costs.close();
        local->execSql("DROP TABLE " + costsTable);
    }
    // The setting lives in a service of the shop rather than in the arguments, so it is switched
    // back after the cases.
    shop->Service<TDocumentSettings>().isCalcNDSW4Digit = false;
}

// A trigger makes one kind of write fail at a time, and after each failed save the three tables
// must read exactly as at the start.
TEST_F(ShopDocSaveTest, AFailureAtAnyStepLeavesTheDatabaseAsBefore) {
    storedRow(11, 1, 1, 10, 10);
    storedRow(12, 2, 1, 20, 20);
    exec("INSERT INTO Doc_Z (Id, IdDoc, IdZatrat, Summa) VALUES (5, 1, 1, 1)");
    exec("CREATE EXCEPTION SAVE_TEST_FAILURE 'injected'");
    const struct {
        const char* table;
        const char* event;
    } steps[] = {{"Doc", "INSERT"}, {"Doc", "UPDATE"}, {"Doc", "DELETE"}, {"Doc_Z", "INSERT"}, {"Doc_Z", "DELETE"}, {"Main", "UPDATE"}};
    // Rows, costs and header totals in a single string, so that one comparison shows any part that
    // was kept.
    const std::string state = "SELECT (SELECT LIST(Id || ':' || Kol || ':' || Summa) FROM Doc) || '|' || "
                              "(SELECT LIST(Id || ':' || Summa) FROM Doc_Z) || '|' || "
                              "(SELECT Summa || ':' || CountRow FROM Main WHERE Id = 1) FROM rdb$database";
    // Taken once before the loop: anything that slips through in one step also fails the
    // comparisons of the later ones.
    const std::string before = value(state).asString();
    for (const auto& s : steps) {
        rows->close();
        local->execSql("DELETE FROM " + rowsTable);
        row(11, 1, 1, 3, 10);
        row(0, 2, 2, 1, 5);
        std::string costsTable;
        ASSERT_TRUE(doc().CreateLocalRowsTable("Costs", costsTable, "IdRow", nullptr, move));
        local->execSql("DROP TABLE " + costsTable);
        local->execSql("CREATE TABLE " + costsTable +
                       " (idRow Integer, id Integer, summa Money, NDS Float, SummaNDS Money, MakeLabelSeb Integer)");
        local->execSql("INSERT INTO " + costsTable + " VALUES (6, 1, 3, 0, 0, 0)");
        qx::db::LocalTable costs(*local, costsTable);
        // Main is locked with a no-op update first: that one passes.
        const std::string condition =
            std::string(s.table) == "Main" ? "IF (NEW.Summa IS DISTINCT FROM OLD.Summa) THEN " : "";
        exec(std::string("CREATE TRIGGER SAVE_TEST_FAIL FOR ") + s.table + " BEFORE " + s.event + " AS BEGIN " +
             condition + "EXCEPTION SAVE_TEST_FAILURE; END");
        TDocSaveArgs a = args();
        a.S_DeleteRow = {"12"};
        a.DocMove.UseZatrat = 1;
        a.T_Zatrat = &costs;
        EXPECT_FALSE(save(a)) << s.table << " " << s.event;
        // The database's own exception text has to reach the caller. This also proves that the
        // save failed at the injected step and not for some other reason.
        EXPECT_NE(error.find("injected"), std::string::npos) << error;
        // Dropped at once, because the next step creates a trigger of the same name on another
        // table or event.
        exec("DROP TRIGGER SAVE_TEST_FAIL");
        EXPECT_EQ(value(state).asString(), before) << s.table << " " << s.event;
        EXPECT_FALSE(conn->IsGlobalTransaction);
        costs.close();
        local->execSql("DROP TABLE " + costsTable);
    }
    exec("DROP EXCEPTION SAVE_TEST_FAILURE");
}

// The first row is valid and the second names item 999, which does not exist. The valid row must
// not stay behind, and the user is told in one message box besides the returned error.
TEST_F(ShopDocSaveTest, AnAddedRowOfAMissingItemRefusesTheSave) {
    row(0, 1, 2, 1, 10);
    row(0, 999, 2, 1, 10);
    EXPECT_FALSE(save(args()));
    EXPECT_EQ(error, "Позиция не найдена в номенклатурном справочнике.\rВозможно разрушение данных");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(docRows(), "");
}

TEST_F(ShopDocSaveTest, OnlyADraftIsSaved) {
    row(0, 1, 2, 1, 10);
    // Another workstation posts the document first.
    qx::db::Attachment other = db->attachAnother();
    // The status is changed but not committed, so the header record stays locked by the other
    // connection and the first save has to fail on that lock.
    qx::db::Transaction poster(other);
    other.executeImmediate(poster, "UPDATE Main SET Status = 1 WHERE Id = 1");
    EXPECT_FALSE(save(args()));
    EXPECT_EQ(docRows(), "");
    // Once committed, the document is readable but no longer a draft. The second refusal comes
    // from the status check and carries its text; for the first one only the failure and the empty
    // Doc are checked.
    poster.commit();
    EXPECT_FALSE(save(args()));
    EXPECT_EQ(error, "Редактировать можно только документ со статусом 'Черновик'");
    EXPECT_EQ(docRows(), "");
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

TEST_F(ShopDocSaveTest, TheHeadersTransactionIsFinishedByTheSave) {
    row(0, 1, 2, 1, 10);
    // The header is changed inside a transaction that the caller opened. The save continues in it
    // and commits it, so header and rows become permanent together.
    conn->StartGlobalTransaction();
    exec("UPDATE Main SET Prim = 'шапка' WHERE Id = 1");
    ASSERT_TRUE(save(args())) << error;
    EXPECT_FALSE(conn->IsGlobalTransaction);
    EXPECT_EQ(value("SELECT TRIM(Prim) FROM Main WHERE Id = 1").asString(), "шапка");
    // A failed save takes the header's change with it.
    rows->close();
    // Turns the one local row into an added row of the missing item 999, the case that is refused,
    // so the second save ends in a rollback.
    local->execSql("UPDATE " + rowsTable + " SET IdLabel = 999, IdRow = 0, IsEdit = 2");
    conn->StartGlobalTransaction();
    exec("UPDATE Main SET Prim = 'другая' WHERE Id = 1");
    EXPECT_FALSE(save(args()));
    // The text from the first, committed save remains; the second one went with the rollback,
    // although it was written before the save began.
    EXPECT_EQ(value("SELECT TRIM(Prim) FROM Main WHERE Id = 1").asString(), "шапка");
}

// Compares what the open receipt already holds with the document's 100.00 and evens out the
// difference before closing: 101 needs a discount of 1, 99 a surcharge of 1, and 100 no
// correction.
TEST_F(ShopDocSaveTest, TheOpenReceiptIsReconciledAndClosed) {
    auto kkm = std::make_shared<RecordingRegister>();
    SetDocCashRegister(kkm);
    const struct {
        const char* registered;
        const char* expected;
    } cases[] = {{"101.00", "discount 1.00"}, {"99.00", "discount -1.00"}, {"100.00", ""}};
    for (const auto& c : cases) {
        kkm->calls.clear();
        exec("DELETE FROM Doc");
        rows->close();
        local->execSql("DELETE FROM " + rowsTable);
        row(0, 1, 2, 1, 100);
        // The number after the comma is the amount entered at the register for the row. The list
        // is kept in the shop's save state and not in the arguments, so it is set for each case.
        DocSaveState(*shop).RegisteredCashRows = {std::string("1=1,") + c.registered};
        TDocSaveArgs a = args();
        a.DocMove.IsKKM = 2;
        a.DocMove.TypeMove = "-";
        ASSERT_TRUE(save(a)) << error;
        std::vector<std::string> expected;
        if (*c.expected) expected.push_back(c.expected);
        expected.push_back("close 1");
        EXPECT_EQ(kkm->calls, expected) << c.registered;
        // The list has to be empty after the close; otherwise the amounts of this receipt would be
        // reconciled against the next document.
        EXPECT_TRUE(DocSaveState(*shop).RegisteredCashRows.empty());
    }
}

TEST_F(ShopDocSaveTest, ARegisterThatDoesNotAnswerIsToldAndLogged) {
    auto kkm = std::make_shared<RecordingRegister>();
    kkm->connected = false;
    SetDocCashRegister(kkm);
    // A mark from an earlier receipt is set on purpose, so that the NULL found later proves the
    // save cleared it.
    exec("UPDATE Main SET DateTime_KKM = '01.03.2024' WHERE Id = 1");
    row(0, 1, 2, 1, 100);
    TDocSaveArgs a = args();
    a.DocMove.IsKKM = 2;
    a.DocMove.IdRights = 77;
    // The trouble at the register does not fail the save. It shows as one message box, an entry
    // with action 16 in the log and a cleared receipt time.
    ASSERT_TRUE(save(a)) << error;
    EXPECT_TRUE(kkm->calls.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Ошибка при выводе чека на ККМ: нет связи");
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdAction = 16 AND IdDoc = 1").asInt64(), 1);
    EXPECT_TRUE(value("SELECT DateTime_KKM FROM Main WHERE Id = 1").isNull());
    // The rows are saved.
    EXPECT_EQ(money("SELECT Summa FROM Main WHERE Id = 1"), 1000000);
}

// A receipt printed after the save that the register refuses part-way:
// the document stays saved without any mark of the register, nothing counts
// as printed and the cashier is told.
TEST_F(ShopDocSaveTest, AReceiptRefusedAfterTheSaveIsToldAndLeavesNoPrintedMark) {
    auto kkm = std::make_shared<RecordingRegister>();
    // The register answers as connected but refuses the receipt, so the failure comes from the
    // printing call and not from the connection check.
    kkm->printOk = false;
    SetDocCashRegister(kkm);
    exec("UPDATE Main SET DateTime_KKM = '01.03.2024', IsKKM = 0 WHERE Id = 1");
    row(0, 1, 2, 1, 100);
    TDocSaveArgs a = args();
    a.DocMove.IsKKM = 2;
    a.DocMove.KindChekKKM = 1;
    // With this flag the receipt is printed whole after the save; the recorded call is "print"
    // where an already open receipt would give "close".
    a.DocMove.KKM_PrintCheckAfterClose = true;
    ASSERT_TRUE(save(a)) << error;
    EXPECT_EQ(kkm->calls, std::vector<std::string>{"print 1"});
    EXPECT_EQ(boxes, std::vector<std::string>{"Ошибка при выводе чека на ККМ: нет связи"});
    EXPECT_EQ(DocSaveState(*shop).PrintedDocs, "");
    EXPECT_TRUE(value("SELECT DateTime_KKM FROM Main WHERE Id = 1").isNull());
    EXPECT_EQ(value("SELECT COALESCE(IsKKM, 0) FROM Main WHERE Id = 1").asInt64(), 0);
    // The same receipt printed: it counts.
    kkm->printOk = true;
    kkm->calls.clear();
    boxes.clear();
    // The same arguments serve again, since save() works on a copy. The call at the register is
    // identical, and only its answer decides whether the document is listed as printed.
    ASSERT_TRUE(save(a)) << error;
    EXPECT_EQ(kkm->calls, std::vector<std::string>{"print 1"});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(DocSaveState(*shop).PrintedDocs, "1");
}

// Group 2 keeps accounting prices, and section 30 holds 5 pieces of item 1 at 10.00. Receiving at
// 12.00 calls for a revaluation act: 50.00 before, 60.00 after, a markup of 10.00 and no markdown.
// Item 3 has a price but no stock.
TEST_F(ShopDocSaveTest, AReceiptAtAccountingPricesMakesADraftActForGoodsInStock) {
    exec("INSERT INTO Shops (Id, Name, KindCena) VALUES (2, 'Розница', 0)");
    exec("INSERT INTO Type_oper (Id, Name, Has_row, IdShop, Type_Spr) VALUES (2, 'Магазин', 1, 2, 7)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Name) VALUES (30, 7, 'Зал')");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 1, 30, 5)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (1, 2, 10)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (3, 2, 10)");
    exec("UPDATE Main SET IdType1 = 2, IdSpr1 = 30 WHERE Id = 1");
    // Both switches are set on the shop, not in the arguments: revaluation is in use and some
    // group keeps accounting prices.
    shop->UseRevaluation = true;
    shop->HasShopsKindCena0 = true;
    row(0, 1, 2, 1, 12, {{"cena_r", 12.0}});
    row(0, 3, 2, 1, 15, {{"cena_r", 15.0}});
    // A small difference hidden by rounding changes nothing.
    row(0, 1, 2, 1, 10, {{"cena_r", 10.004}});
    for (int save_ = 0; save_ < 2; ++save_) {
        boxes.clear();
        TDocSaveArgs a = args();
        a.has_row1 = true;
        a.KindCena = 1;  // read afresh: the group keeps accounting prices
        ASSERT_TRUE(save(a)) << error;
        EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_H WHERE IdParentDoc = 1 AND Status = 0").asInt64(), 1);
        EXPECT_EQ(money("SELECT Summa_Was FROM ChangeCena_H WHERE IdParentDoc = 1"), 500000);
        EXPECT_EQ(money("SELECT Summa_now FROM ChangeCena_H WHERE IdParentDoc = 1"), 600000);
        EXPECT_EQ(money("SELECT Summa_nacenka FROM ChangeCena_H WHERE IdParentDoc = 1"), 100000);
        EXPECT_EQ(money("SELECT Summa_ucenka FROM ChangeCena_H WHERE IdParentDoc = 1"), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_R r JOIN ChangeCena_H h ON h.Id = r.IdDoc "
                        "WHERE h.IdParentDoc = 1 AND r.IdLabel = 1 AND r.IdSection = 30").asInt64(), 1);
        EXPECT_EQ(boxes, std::vector<std::string>{"Не забудьте закрыть акт переоценки"});
        // The goods in stock keep their price until the act is closed; the
        // item without stock takes its new price at once.
        EXPECT_EQ(money("SELECT Cena_R FROM LabelCena WHERE IdLabel = 1 AND IdShop = 2"), 100000);
        // Item 3 is in the first save alone, since its local row is deleted at the end of that
        // pass.
        if (save_ == 0) {
            EXPECT_EQ(money("SELECT Cena_R FROM LabelCena WHERE IdLabel = 3 AND IdShop = 2"), 150000);
        }
        // Saved again, the document keeps one act: the draft of the first
        // save goes.
        rows->close();
        local->execSql("DELETE FROM " + rowsTable + " WHERE IdLabel = 3");
        exec("DELETE FROM Doc");
    }
}

// With the acts closed at once the save's act is posted in the save: the
// goods in stock take their new price; an act that refuses stays a draft
// with a warning and the save is kept.
TEST_F(ShopDocSaveTest, AnActClosedAtOnceTakesTheNewPricesOrStaysADraftWithTheReason) {
    // Group 3 has KindCena 1 and the move sets UseCena2, unlike the previous test. The stock is
    // again 5 pieces of item 1 at 10.00.
    exec("INSERT INTO Shops (Id, Name, KindCena) VALUES (3, 'Склад цен', 1)");
    exec("INSERT INTO Type_oper (Id, Name, Has_row, IdShop, Type_Spr) VALUES (3, 'Склад', 1, 3, 8)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Name) VALUES (31, 8, 'Секция')");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (2, 1, 31, 5)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (1, 3, 10)");
    exec("UPDATE Main SET IdType1 = 3, IdSpr1 = 31 WHERE Id = 1");
    shop->UseRevaluation = true;
    TShopChangeCena acts(*shop);
    acts.AutoCloseDoc = true;
    // The shop gets the address of a local object, so the pointer is taken back at the end of the
    // test.
    shop->ShopChangeCena = &acts;
    exec("CREATE EXCEPTION SAVE_TEST_ACT 'акт не закрыть'");
    // The act's revaluation documents take ids past the suite's own headers.
    shop->idGenerator().SetGenerator("MAIN", 1000);
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "closed");
        // The trigger stops nothing but the change to status 1. Writing the draft act still works,
        // so the refusal hits exactly the posting step.
        if (refused)
            exec("CREATE TRIGGER SAVE_TEST_ACT FOR ChangeCena_H BEFORE UPDATE AS BEGIN "
                 "IF (NEW.Status = 1) THEN EXCEPTION SAVE_TEST_ACT; END");
        boxes.clear();
        rows->close();
        local->execSql("DELETE FROM " + rowsTable);
        row(0, 1, 2, 1, 12, {{"cena_r", refused ? 14.0 : 12.0}});
        TDocSaveArgs a = args();
        a.has_row1 = true;
        a.KindCena = 0;
        a.DocMove.UseCena2 = true;
        ASSERT_TRUE(save(a)) << error;
        // Filtering by status keeps the passes apart: in the second one the act posted by the
        // first is still there with status 1, and the new draft with status 0 is the one counted.
        EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_H WHERE IdParentDoc = 1 AND IdShop = 3 AND Status = :S",
                        {{"S", qx::db::Value(refused ? 0 : 1)}})
                      .asInt64(),
                  1);
        // 12.00 in both passes for different reasons: the first act has just set it, and the
        // refused one, which asked for 14.00, must leave it alone.
        EXPECT_EQ(money("SELECT Cena_R FROM LabelCena WHERE IdLabel = 1 AND IdShop = 3"), 120000);
        ASSERT_EQ(boxes.size(), refused ? 1u : 0u) << (boxes.empty() ? "" : boxes[0]);
        if (refused) {
            // Compared by its beginning, since the rest of the message is the reason that comes
            // from the refusal.
            EXPECT_EQ(boxes[0].rfind("Ошибка при изменении статуса выставленного акта переоценки: ", 0), 0u) << boxes[0];
            exec("DROP TRIGGER SAVE_TEST_ACT");
        }
        EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 1").asInt64(), 1);
        exec("DELETE FROM Doc");
    }
    exec("DROP EXCEPTION SAVE_TEST_ACT");
    shop->ShopChangeCena = nullptr;
}

// Mode 1 remembers the price of the row, 12. Mode 2 remembers the currency price 1.5 together with
// currency 3, but falls back to 12 and currency 0 when the document has no currency.
TEST_F(ShopDocSaveTest, TheLastPurchasePrice) {
    const struct {
        int remember, idCurrency;
        int64_t price;
        int currency;
    } cases[] = {{1, 0, 120000, 0}, {2, 3, 15000, 3}, {2, 0, 120000, 0}};
    for (const auto& c : cases) {
        exec("DELETE FROM Doc");
        // Puts the starting values back, so a case that writes nothing would show 7.5 and not the
        // result of the case before it.
        exec("UPDATE LabelCena SET LastCena_P = 7.5, IdLastCurrency = 0 WHERE IdLabel = 2 AND IdShop = 1");
        exec("UPDATE Main SET IdCurrency = :C WHERE Id = 1", {{"C", c.idCurrency}});
        rows->close();
        local->execSql("DELETE FROM " + rowsTable);
        row(0, 2, 2, 1, 12, {{"CenaV", 1.5}});
        TDocSaveArgs a = args();
        a.DocMove.RememberLastCena_P = c.remember;
        ASSERT_TRUE(save(a)) << error;
        EXPECT_EQ(money("SELECT LastCena_P FROM LabelCena WHERE IdLabel = 2 AND IdShop = 1"), c.price) << c.remember;
        EXPECT_EQ(value("SELECT IdLastCurrency FROM LabelCena WHERE IdLabel = 2 AND IdShop = 1").asInt64(), c.currency);
    }
}

// A row without a cost price takes the last purchase price as the save
// finds it: after an earlier row of the same goods changed that price, the
// changed one.
TEST_F(ShopDocSaveTest, ARowWithoutCostPriceTakesTheLastPurchasePriceAsTheSaveLeftIt) {
    exec("UPDATE LabelCena SET LastCena_P = 7.5, IdLastCurrency = 0 WHERE IdLabel = 2 AND IdShop = 1");
    storedRow(31, 2, 1, 9, 0);
    storedRow(32, 2, 2, 11, 0);
    storedRow(33, 1, 1, 3, 0);
    row(31, 2, 1, 1, 9, {{"SummaSeb", 1.0}});
    row(32, 2, 1, 2, 11, {{"SummaSeb", 1.0}});
    row(33, 1, 1, 1, 3, {{"SummaSeb", 1.0}});
    TDocSaveArgs a = args();
    a.DocMove.RememberLastCena_P = 1;
    ASSERT_TRUE(save(a)) << error;
    // Row 31 takes 7.5 and then makes its own price 9 the last one. Row 32 therefore takes 9,
    // which gives 2 x 9 = 18, and leaves 11 behind. The result depends on the rows being saved one
    // after another in this order.
    EXPECT_EQ(money("SELECT CenaSeb FROM Doc WHERE Id = 31"), 75000);
    EXPECT_EQ(money("SELECT CenaSeb FROM Doc WHERE Id = 32"), 90000);
    EXPECT_EQ(money("SELECT SummaSeb FROM Doc WHERE Id = 32"), 180000);
    // Goods without a last purchase price in the group.
    EXPECT_EQ(money("SELECT CenaSeb FROM Doc WHERE Id = 33"), 0);
    EXPECT_EQ(money("SELECT LastCena_P FROM LabelCena WHERE IdLabel = 2 AND IdShop = 1"), 110000);
}

// The old cell record 500 must be replaced by records made from the Cells table, both in DocByCell
// and in the reserve table TempKartByCell.
TEST_F(ShopDocSaveTest, CellRowsFollowTheirDocumentRows) {
    shop->UseKartByCell = true;
    exec("INSERT INTO DocByCell (Id, IdDoc, IdRowDoc, Kol) VALUES (500, 1, 21, 9)");
    row(21, 1, 2, 3, 10);
    local->execSql("CREATE TABLE Cells (IdRowDoc Integer, TypeMove Char(1), IdLabel Integer, IdPartSection Integer, "
                   "IdStellage Integer, IdCell Integer, Kol Float)");
    // The cell offers 5 while document row 21 holds 3, so 3 is written. The next line belongs to
    // row 99, which is not in the document, and must not be written anywhere.
    local->execSql("INSERT INTO Cells VALUES (21, '-', 1, 1, 2, 3, 5)");
    local->execSql("INSERT INTO Cells VALUES (99, '-', 1, 1, 2, 4, 1)");
    TDocSaveArgs a = args();
    a.CellTableName = "Cells";
    a.DocMove.TypeMove = "-";
    a.DocMove.WriteToTempKart = true;
    ASSERT_TRUE(save(a)) << error;
    // Section 20 is the header's IdSpr2, and cell 3 comes from the line in Cells.
    EXPECT_EQ(value("SELECT LIST(IdRowDoc || ':' || IdSection || ':' || IdCell || ':' || Kol) FROM DocByCell").asString(),
              "21:20:3:3.000000000000000");
    EXPECT_EQ(value("SELECT LIST(IdRowDoc || ':' || IdSection || ':' || Kol) FROM TempKartByCell").asString(),
              "21:20:3.000000000000000");
    // SetUp does not clear these two tables, so the test does it for the ones that follow.
    exec("DELETE FROM TempKartByCell");
    exec("DELETE FROM DocByCell");
}

// Old batch rows, cell rows or cell reserve that cannot be deleted (held by
// another workstation) fail the save with the reason: new rows never stand
// beside the old ones, and nothing of the save is kept.
TEST_F(ShopDocSaveTest, OldDependentRowsThatCannotGoRefuseTheSave) {
    // One dependent table at a time refuses deletion through a trigger, as a record locked
    // elsewhere would. Each table has its own message, and the test compares it in full.
    exec("CREATE EXCEPTION SAVE_TEST_HELD 'held'");
    exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, Kol) VALUES (901, 1, 5, 1)");
    exec("INSERT INTO DocByCell (Id, IdDoc, IdRowDoc, Kol) VALUES (501, 1, 21, 9)");
    exec("INSERT INTO TempKartByCell (IdSection, IdDoc, IdRowDoc, Kol) VALUES (20, 1, 21, 9)");
    const struct {
        const char* table;
        const char* refusal;
    } cases[] = {
        {"DocByBatch",
         "Не удается удалить старые строки в документе параллельной картотеки. \rВозможно ошибка блокировки\r"
         "Повторите попытку через 10 секунд"},
        {"DocByCell",
         "Не удается удалить старые строки по местам хранения. \rВозможно ошибка блокировки\rПовторите попытку "
         "через 10 секунд"},
        {"TempKartByCell",
         "Не удается удалить резерв по местам хранения. \rВозможно ошибка блокировки\rПовторите попытку через 10 "
         "секунд"},
    };
    // Both the batch cards and the storage cells are switched on, so that the save has reason to
    // delete from all three tables.
    TShopKartByBatch batch;
    batch.UseKartByBatch = true;
    shop->ShopKartByBatch = &batch;
    shop->UseKartByCell = true;
    for (const auto& c : cases) {
        exec(std::string("CREATE TRIGGER SAVE_TEST_HELD FOR ") + c.table +
             " BEFORE DELETE AS BEGIN EXCEPTION SAVE_TEST_HELD; END");
        rows->close();
        local->execSql("DELETE FROM " + rowsTable);
        row(21, 1, 2, 3, 10);
        EXPECT_FALSE(save(args())) << c.table;
        EXPECT_EQ(error, c.refusal) << c.table;
        exec("DROP TRIGGER SAVE_TEST_HELD");
        EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 1").asInt64(), 0) << c.table;
        // One old record in each of the three tables makes 3. The sum also shows that a deletion
        // done before the failing one was rolled back.
        EXPECT_EQ(value("SELECT (SELECT COUNT(*) FROM DocByBatch) + (SELECT COUNT(*) FROM DocByCell) + "
                        "(SELECT COUNT(*) FROM TempKartByCell) FROM rdb$database")
                      .asInt64(),
                  3)
            << c.table;
        EXPECT_FALSE(conn->IsGlobalTransaction);
    }
    shop->ShopKartByBatch = nullptr;
    exec("DELETE FROM DocByBatch");
    exec("DELETE FROM DocByCell");
    exec("DELETE FROM TempKartByCell");
    exec("DROP EXCEPTION SAVE_TEST_HELD");
}

// Hand-picked batch rows carry the storage key of each stock-keeping side:
// a transfer between two sections gets a set per key under the scheme by
// section, whatever its sign, and one set where both sides share a key.
TEST_F(ShopDocSaveTest, BatchRowsOfATransferOnePerStorageKey) {
    struct Case {
        int scheme;
        const char* typeMove;
        int idType2;
        const char* expected;
    };
    // The expected text reads row, batch, section, group, IsDocIn. Scheme 1 keys by section and
    // gives sets for 10 and 20; scheme 2 keys by group, and since both sides belong to group 1 it
    // gives one set; scheme 0 uses no key, so section and group are both 0.
    const Case cases[] = {
        {1, "-", 1, "31:8:10:1:0,31:8:20:1:0"},
        {1, "+", 1, "31:8:10:1:0,31:8:20:1:0"},
        {0, "-", 1, "31:8:0:0:0"},
        {2, "-", 1, "31:8:0:1:0"},
        // An issue to a side that keeps no stock: the giving side's set only.
        {1, "-", 0, "31:8:10:1:0"},
    };
    for (const Case& c : cases) {
        TShopKartByBatch batch;
        batch.KartByBatchScheme = c.scheme;
        batch.UseKartByBatch = true;
        shop->ShopKartByBatch = &batch;
        exec("UPDATE Main SET IdType2 = :T WHERE Id = 1", {{"T", qx::db::Value(c.idType2)}});
        // An old batch row is planted before each save; it has to be replaced, otherwise it would
        // appear in the compared list.
        exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, Kol) VALUES (900, 1, 5, 1)");
        row(31, 1, 2, 2, 10, {{"IdLabelByBatch", 8}});
        TDocSaveArgs a = args();
        a.DocMove.TypeKart = 2;
        a.DocMove.TypeMove = c.typeMove;
        a.has_row1 = true;
        ASSERT_TRUE(save(a)) << error;
        // The inner query sorts by section, because a transfer writes two sets and the comparison
        // needs a stable order.
        EXPECT_EQ(value("SELECT LIST(IdRowDoc || ':' || IdLabelByBatch || ':' || IdSection || ':' || IdShop || ':' || "
                        "IsDocIn) FROM (SELECT * FROM DocByBatch WHERE IdDoc = 1 ORDER BY IdSection)")
                      .asString(),
                  c.expected)
            << c.scheme << c.typeMove << c.idType2;
        // The batch object lives for one pass of the loop, so the shop must let go of it before
        // the pass ends.
        shop->ShopKartByBatch = nullptr;
        exec("DELETE FROM DocByBatch");
        exec("DELETE FROM Doc");
        exec("UPDATE Main SET IdType2 = NULL WHERE Id = 1");
        local->execSql("DELETE FROM " + rowsTable);
    }
}

// Item 1 belongs to a category with batch list 9 and item 2 has none, so one of the two received
// rows gets a batch record.
TEST_F(ShopDocSaveTest, ReceivedRowsGetTheirBatchCardsInTheSave) {
    TShopKartByBatch batch;
    batch.KartByBatchScheme = 1;
    batch.UseKartByBatch = true;
    shop->ShopKartByBatch = &batch;
    // The move is also stored in the database here, with the same Id 5 as the fixture's move in
    // memory.
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (5, 'Приход', '+', 0)");
    exec("INSERT INTO LabelCategory (Id, Name, IdBatchList) VALUES (77, 'С партиями', 9)");
    exec("UPDATE Label SET IdCategory = 77 WHERE Id = 1");
    exec("INSERT INTO LabelByBatch (Id, IdLabel, Status) VALUES (600, 1, 0)");
    row(41, 1, 2, 3, 10);
    row(42, 2, 2, 1, 10);
    TDocSaveArgs a = args();
    // The key carries the id of the document row, 41, and the fields name the existing card 600 to
    // use.
    a.BatchRows = {"IDROWDOC_41=;IDLABEL=1;IDLABELBYBATCH=600;IDBATCHLIST=9;"};
    ASSERT_TRUE(save(a)) << error;
    // The text after << is evaluated only when the check fails, so boxes[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    // The card the row names, in the receiving section; goods without a
    // batch list get none.
    EXPECT_EQ(value("SELECT LIST(IdRowDoc || ':' || IdLabelByBatch || ':' || IdSection || ':' || IdShop || ':' || "
                    "IsDocIn) FROM DocByBatch WHERE IdDoc = 1").asString(),
              "41:600:10:1:1");
    // The pointer to the local batch object is withdrawn first; then the added records go and item
    // 1 loses its category, because the Label rows are shared by the suite.
    shop->ShopKartByBatch = nullptr;
    exec("DELETE FROM DocByBatch");
    exec("DELETE FROM LabelByBatch");
    exec("UPDATE Label SET IdCategory = NULL WHERE Id = 1");
    exec("DELETE FROM LabelCategory WHERE Id = 77");
    exec("DELETE FROM Moves WHERE Id = 5");
}

// A successful save writes one line of key=value pairs per row into the exchange file; a refused
// save must leave no file behind.
TEST_F(ShopDocSaveTest, TheExchangeLineFollowsTheCommit) {
    const std::string file = temp.path().string() + "/exchange.txt";
    row(0, 1, 2, 2, 10.5, {{"Code", "A1"}, {"Name", "Чай"}, {"Ed", "шт"}, {"NDS", 20.0}, {"SummaNDS", 4.2}, {"KoefLarge", 1.0}});
    TDocSaveArgs a = args();
    a.TextFileName = file;
    ASSERT_TRUE(save(a)) << error;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line,
              "Label.UniqueKey=Code;Label.Code=A1;Label.IdCategory=0;Label.LargeKoef=1;Label.FullName=Чай;Label.Ed=шт;"
              "Label.BarCode=;Label.NP=0;Label.NDS=20;Doc.Kol=2;Doc.InputKol=2;Doc.InputKolLarge=0;Doc.Cena=10.5;"
              "Doc.CenaV=0;Doc.SummaV=0;Doc.CenaPrice=0;Doc.NPrice=0;Doc.Skidka=0;Doc.Nakidka=0;Doc.CenaP=0;"
              "Doc.NDS=20;Doc.IsNP=0;Doc.NP=0;Doc.NDS=20;Doc.SummaNDS=4.2;Doc.SummaNP=0;");
    EXPECT_FALSE(std::getline(in, line));
    // Closed before the file is removed, as an open stream could keep the file from being deleted
    // on some platforms.
    in.close();
    // A save that is rolled back writes no line.
    std::filesystem::remove(file);
    // Takes the document out of the draft state, which is the simplest way to have the next save
    // refused.
    exec("UPDATE Main SET Status = 1 WHERE Id = 1");
    EXPECT_FALSE(save(a));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ShopDocSaveTest, TheWorkstationsRegisterClosesTheReceiptAndMarksTheDocument) {
    TShop_KKM kkm(*shop);
    auto cash = std::make_shared<TcsCashSimulator>();
    kkm.Cash = cash;
    shop->ShopKKM = &kkm;
    // As the equipment leaves it when the workstation has its own register.
    shop->UseKKM = false;
    // MainShop is global, so the former value is kept and put back. It is set before the register
    // is installed.
    TShop* previous = MainShop;
    MainShop = shop.get();
    InstallShopKKMRegister();
    row(0, 1, 2, 1, 100);
    DocSaveState(*shop).RegisteredCashRows = {"1=1,101.00"};
    TDocSaveArgs a = args();
    // The document's 100.00 against the registered 101.00 makes the discount of 1.00 that heads
    // the journal.
    a.DocMove.IsKKM = 2;
    a.DocMove.KKM_PrintBarCodeId = true;
    // The kind keeps how its receipts were paid: the dialog's kinds, each at
    // the amount it counted toward the receipt (the change is not).
    a.DocMove.KKM_WritePayListByDoc = true;
    exec("DELETE FROM Main_KkmPayList");
    // Each entry holds the payment id, the register's kind, the amount given and the amount
    // counted. Of the 150.00 given, 60.00 count; with 40.00 of the other kind that covers the
    // 100.00 of the receipt. The entry with zeros leads to no payment and no record.
    kkm.AskChange().PayListResult = {"3,0=150.00,60.00", "4,1=40.00,40.00", "5,0=0.00,0.00"};
    ASSERT_TRUE(save(a)) << error;
    // The bar code is the document id filled up to twelve digits plus the EAN-13 check digit: the
    // final 1 has weight 3, and 10 - 3 = 7.
    EXPECT_EQ(cash->Journal, (std::vector<std::string>{"скидка 1.00", "штрихкод 0000000000017", "оплата вид 1 40.00",
                                                       "оплата вид 0 150.00", "закрыт чек 1 оплата 100.00"}));
    EXPECT_FALSE(value("SELECT DateTime_KKM FROM Main WHERE Id = 1").isNull());
    EXPECT_EQ(value("SELECT TRIM(KKM_NKkm) FROM Main WHERE Id = 1").asString(), "SIM-1");
    {
        const TSelectedRows pays =
            SelectRows(MainConnectionName, "SELECT IdPay, Summa FROM Main_KkmPayList WHERE IdMain = 1 ORDER BY IdPay");
        std::string got;
        for (const auto& r : pays.Rows) got += r[0].asString() + "=" + r[1].asString() + ";";
        EXPECT_EQ(got, "3=60;4=40;");
    }

    // A register that fails to close cancels the receipt and says so in the
    // document.
    cash->Journal.clear();
    // The document still carries the receipt time of the save above, so the NULL checked below
    // shows that the failed close removed it.
    cash->On = false;
    EXPECT_FALSE(kkm.CloseCheckByDoc(1, a.DocMove));
    EXPECT_EQ(cash->Journal, std::vector<std::string>{"чек аннулирован"});
    EXPECT_EQ(value("SELECT TRIM(SystemPrim) FROM Main WHERE Id = 1").asString(), "Ошибка на ККМ: Нет связи с ККМ");
    EXPECT_TRUE(value("SELECT DateTime_KKM FROM Main WHERE Id = 1").isNull());
    MainShop = previous;
    shop->ShopKKM = nullptr;
}

// Looks at the order and amounts of payments at the register when cash is given in excess of what
// is due.
TEST_F(ShopDocSaveTest, TheCloseAtSaveHandsTheRegisterTheDialogsPaymentKinds) {
    TShop_KKM kkm(*shop);
    auto cash = std::make_shared<TcsCashSimulator>();
    kkm.Cash = cash;
    shop->ShopKKM = &kkm;
    shop->UseKKM = false;
    TShop* previous = MainShop;
    MainShop = shop.get();
    InstallShopKKMRegister();
    row(0, 1, 2, 1, 179.80);
    DocSaveState(*shop).RegisteredCashRows = {"1=1,179.80"};
    TDocSaveArgs a = args();
    a.DocMove.IsKKM = 2;
    a.DocMove.KKM_WritePayListByDoc = true;
    exec("DELETE FROM Main_KkmPayList");
    // The dialog's result for 100 in cash and 100 by card: the cash kind
    // counts 79.80 toward the receipt, the change is 20.20.
    TShopAskChange& pay = kkm.AskChange();
    // 79.80 + 100.00 covers the 179.80 of the receipt, while the customer gave 200.00 in all.
    pay.PayListResult = {"1,0=100.00,79.80", "2,1=100.00,100.00"};
    pay.SummaMoney = Currency::parse("200.00").value_or(Currency());
    // The result is kept and the globals are restored before the assertion, because a failed
    // ASSERT leaves the test at once and MainShop would keep pointing at this test's shop.
    const bool saved = save(a);
    MainShop = previous;
    shop->ShopKKM = nullptr;
    ASSERT_TRUE(saved) << error;
    // The card at its exact amount first, the cash last with the change:
    // the register does not take the card part for cash.
    EXPECT_EQ(cash->Journal,
              (std::vector<std::string>{"оплата вид 1 100.00", "оплата вид 0 100.00", "закрыт чек 1 оплата 200.00"}));
    const TSelectedRows pays =
        SelectRows(MainConnectionName, "SELECT IdPay, Summa FROM Main_KkmPayList WHERE IdMain = 1 ORDER BY IdPay");
    std::string got;
    for (const auto& r : pays.Rows) got += r[0].asString() + "=" + r[1].asString() + ";";
    // The stored amounts are those counted toward the receipt, so cash is 79.80 here although the
    // register was given 100.00.
    EXPECT_EQ(got, "1=79.8;2=100;");
}

// Item 2 belongs to owner 7, so its row moves to a document of its own before printing. Each
// document then holds goods for 10.00: 1 x 10 and 2 x 5.
TEST_F(ShopDocSaveTest, ARegisterOfSeveralOwnersPrintsOneReceiptPerOwner) {
    TShop_KKM kkm(*shop);
    auto driver = std::make_shared<TcsCashSimulator>();
    driver->DeviceCount = 2;
    kkm.Cash = driver;
    shop->ShopKKM = &kkm;
    shop->UseKKM = true;
    shop->Service<TDocumentSettings>().FixRows = true;
    TShop* previous = MainShop;
    MainShop = shop.get();
    InstallShopKKMRegister();
    exec("UPDATE Label SET IdOwner = 7 WHERE Id = 2");
    // The split-off document takes the next id from this generator, which is where 101 in the
    // checks comes from.
    exec("SET GENERATOR MAIN TO 100");
    exec("DELETE FROM Doc_CopyRow");
    exec("INSERT INTO Doc_CopyRow (Id, IdDoc, IdRow, Kol) VALUES (1, 1, 5, 2)");
    row(0, 1, 2, 1, 10);
    row(0, 2, 2, 2, 5);
    TDocSaveArgs a = args();
    a.DocMove.IsKKM = 2;
    a.DocMove.KindChekKKM = 1;
    a.DocMove.KKM_PrintCheckAfterClose = true;
    a.DocMove.SplitDocByIdSubject = true;
    a.DocMove.UseRestrictKPM = true;
    // As above, the outcome is checked after the clean-up; the owner of item 2 is reset as well,
    // since the suite shares that row.
    const bool saved = save(a);
    exec("UPDATE Label SET IdOwner = 0 WHERE Id = 2");
    MainShop = previous;
    shop->ShopKKM = nullptr;
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(driver->Journal, (std::vector<std::string>{"чек продажи 1 на 10.00", "чек продажи 2 на 10.00"}));
    EXPECT_EQ(DocSaveState(*shop).PrintedDocs, ",1,101");
    EXPECT_EQ(value("SELECT IdSubject FROM Main WHERE Id = 101").asInt64(), 7);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 101 AND IdLabel = 2").asInt64(), 1);
    // The copies of removed cash rows served until the save.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc_CopyRow WHERE IdDoc = 1").asInt64(), 0);
}

// The formula overrides the department given in the form: 2 + 1 = 3 for item 1, and 3 + 2 = 5 for
// item 2 in place of its 9. Without a formula a cash document stores 1, and one without a register
// stores 0.
TEST_F(ShopDocSaveTest, CashRowsTakeTheirDepartmentFromTheKindsFormula) {
    row(0, 1, 2, 2, 10);
    row(0, 2, 2, 3, 5, {{"NOtdel", 9}});
    exec("SET GENERATOR DOC TO 200");
    const struct {
        int isKKM;
        const char* formula;
        const char* expected;
    } cases[] = {{2, "DOC.KOL + LABEL.ID", "3 5"}, {2, "", "1 1"}, {0, "DOC.KOL", "0 0"}};
    for (const auto& c : cases) {
        exec("DELETE FROM Doc");
        TDocSaveArgs a = args();
        a.DocMove.IsKKM = c.isKKM;
        a.DocMove.KKM_NotDel = c.formula;
        ASSERT_TRUE(save(a)) << error;
        EXPECT_EQ(value("SELECT LIST(NOtdel, ' ') FROM (SELECT NOtdel FROM Doc WHERE IdDoc = 1 ORDER BY IdLabel)")
                      .asString(),
                  c.expected)
            << c.formula;
    }
    // An empty or unused formula must not bring up a message either.
    EXPECT_TRUE(boxes.empty());
}

// The formula gives 1 * 10 + 1 = 11. Text and bar code have to come before the close, while the
// receipt is still open, and equal amounts mean no discount call.
TEST_F(ShopDocSaveTest, TheClosedReceiptCarriesTheRatesTextAndTheBarCode) {
    auto kkm = std::make_shared<RecordingRegister>();
    SetDocCashRegister(kkm);
    row(0, 1, 2, 1, 100);
    DocSaveState(*shop).RegisteredCashRows = {"1=1,100.00"};
    TDocSaveArgs a = args();
    a.DocMove.IsKKM = 2;
    a.DocMove.TypeMove = "-";
    a.DocMove.KKM_PrintRates = 2;
    a.DocMove.KKM_RatesFormula = "main.id * 10 + doc.kol";
    a.DocMove.KKM_PrintBarCodeId = true;
    ASSERT_TRUE(save(a)) << error;
    EXPECT_EQ(kkm->calls, (std::vector<std::string>{"text 11", "barcode 1", "close 1"}));
}

TEST_F(ShopDocSaveTest, ASaveLeavesItsStepsInTheTraceFileOnlyWhileItIsThere) {
    shop->LogDir = temp.path().string() + "/";
    const std::filesystem::path file = temp.path() / "ErrorDocrow.prt";
    row(0, 1, 2, 1, 10);
    row(0, 2, 2, 2, 5);
    ASSERT_TRUE(save(args())) << error;
    // The trace is switched on by the file's presence. The save may not create it, not even with a
    // log directory set.
    EXPECT_FALSE(std::filesystem::exists(file));
    // An empty file created by hand is what turns the trace on for the next save.
    std::ofstream(file).close();
    // The dependent-record steps leave their lines where they run.
    shop->UseKartByCell = true;
    TDocSaveArgs a = args();
    a.DocMove.CalcNDS = true;
    ASSERT_TRUE(save(a)) << error;
    shop->UseKartByCell = false;
    std::ifstream in(file);
    std::vector<std::string> steps;
    // Each trace line has a prefix that ends with a space and a tab; the step is the text after
    // those two characters.
    for (std::string line; std::getline(in, line);) steps.push_back(line.substr(line.find(" \t") + 2));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "ClearTotalSum(TotalSum)");
    // Two rows in the table give two steps of this kind, whereas the storage cell step further
    // down runs once for the document.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "T_DocLocal.Next;"), 2);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "if DocMove.CalcNDS then begin"), 2);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "if TShop(Owner).UseKartByCell  and not DocMove.IsInvoice then begin"),
              1);
    // The directory is removed together with temp, so the shop must not keep writing there.
    shop->LogDir.clear();
}

// The calculation model of a document: two parameters over the row's
// quantity and an automatic script that sets the row's price.
class ShopDocSaveModelTest : public ShopDocSaveTest {
protected:
    // Parameter A is twice the quantity, B is A + 1 and the script sets the price to B * 10. For 3
    // pieces that is 6, 7 and 70. The model is loaded after its records exist, because it reads
    // them from the database.
    void SetUp() override {
        ShopDocSaveTest::SetUp();
        for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc"}) exec(std::string("DELETE FROM ") + t);
        // The statement is run by the save, with :B taken from the parameters and :IDMAIN from the
        // document.
        exec("INSERT INTO ModelCalc (Id, Name, UpdateSQLText, AutoCalcScript) VALUES (1, 'Цена', "
             "'UPDATE Main SET SummaOpl = :B WHERE Id = :IDMAIN', 'begin\n  DOC.CENA := B * 10;\nend')");
        exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Formula, DoStore, NDecimal) "
             "VALUES (1, 1, 1, 'A', 'DOC.KOL * 2', 1, 2)");
        exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Formula, DoStore, NDecimal) "
             "VALUES (2, 1, 2, 'B', 'A + 1', 1, 2)");
        exec("UPDATE Main SET IdModelCalc = 1, SummaOpl = 0 WHERE Id = 1");
        model.ResetForDoc(1);
        ASSERT_TRUE(model.LoadModel(1));
        model.LoadValues();
    }
    // Row IdRow of the local table, calculated by the model with Kol.
    void calculate(int IdRow) {
        // Opened again so that rows inserted by direct SQL are seen.
        rows->close();
        rows->open();
        for (rows->first(); !rows->eof() && (*rows)["IdRow"].asInteger() != IdRow; rows->next()) {
        }
        // Without this check a missing id would put the calculated values into the wrong place,
        // since the loop ends at the end of the table.
        ASSERT_FALSE(rows->eof());
        // With a null parameter list CalcRow writes into the table itself, which therefore has to
        // be in edit mode and be posted afterwards.
        rows->edit();
        TDocRowCalc extra;
        extra.Model = ModelCalcRowHook(model, *rows, "IdRow");
        bool changed = false;
        doc().CalcRow(*rows, nullptr, TDateTime(), move, false, extra, false, false, changed);
        rows->post();
    }
    // In ModelCalcValue IdMain is the document and IdDoc the id of a row in it; values stored
    // under 0 belong to no single row. No records give an empty string.
    static std::string stored() {
        return value("SELECT LIST(r, ' ') FROM (SELECT IdDoc || ':' || ParamName AS r FROM ModelCalcValue "
                     "WHERE IdMain = 1 ORDER BY IdDoc, ParamName)")
            .asString();
    }
    TModelCalc model;
};

TEST_F(ShopDocSaveModelTest, TheRowTakesTheScriptsPriceInBothModes) {
    row(5, 1, 2, 3, 1);
    rows->open();
    rows->first();
    TDocRowCalc extra;
    extra.Model = ModelCalcRowHook(model, *rows, "IdRow");
    bool changed = false;
    TSqlParamValues params;
    // Given a parameter list, CalcRow returns the new values in it: the price goes from 1 to 70
    // and the sum to 3 x 70 = 210. The second call passes none and must arrive at the same figures
    // in the table.
    doc().CalcRow(*rows, &params, TDateTime(), move, false, extra, false, false, changed);
    EXPECT_TRUE(changed);
    std::map<std::string, double> p;
    for (const auto& [name, v] : params) p[name] = v.asDouble();
    EXPECT_DOUBLE_EQ(p["Cena"], 70);
    EXPECT_DOUBLE_EQ(p["Summa"], 210);

    rows->edit();
    doc().CalcRow(*rows, nullptr, TDateTime(), move, false, extra, false, false, changed);
    rows->post();
    EXPECT_TRUE(changed);
    EXPECT_DOUBLE_EQ((*rows)["Cena"].asFloat(), 70);
    EXPECT_DOUBLE_EQ((*rows)["Summa"].asFloat(), 210);
}

TEST_F(ShopDocSaveModelTest, ASaveStoresTheValuesOfKeptRowsAndRunsTheModelsStatement) {
    storedRow(100, 1, 3, 1, 3);
    storedRow(101, 2, 4, 1, 4);
    row(101, 2, 1, 4, 1);
    row(100, 1, 1, 3, 1);
    calculate(101);
    // Row 100 is calculated last and so remains the model's current row. Its B is 7, while row 101
    // with 4 pieces has 9, so the value found in SummaOpl tells which row was used.
    calculate(100);
    TDocSaveArgs a = args();
    a.S_DeleteRow = {"101"};
    rows->close();
    // The calculated row 101 leaves the form after the model has its values; they must not be
    // stored for a row that no longer exists.
    local->execSql("DELETE FROM " + rowsTable + " WHERE IdRow = 101");
    a.ModelCalc = &model;
    ASSERT_TRUE(save(a)) << error;
    EXPECT_EQ(stored(), "0:A 0:B 100:A 100:B");
    EXPECT_EQ(money("SELECT ParamValue FROM ModelCalcValue WHERE IdDoc = 100 AND ParamName = 'B'"), 70000);
    // The statement's value is bound from the current row's parameter.
    EXPECT_EQ(money("SELECT SummaOpl FROM Main WHERE Id = 1"), 70000);
    EXPECT_EQ(docRows(), "100:1:3.00:210.00");
}

TEST_F(ShopDocSaveModelTest, AFailedModelStepTakesTheWholeSaveBack) {
    const struct {
        // The first statement is refused because it has no WHERE clause and would change all
        // documents; the second fails in the database on an unknown table.
        const char* paramSql;
        const char* error;
    } cases[] = {
        {"UPDATE Main SET SummaOpl = :A", "без условия WHERE"},
        {"UPDATE NoSuchTable SET X = :A WHERE Id = :IDMAIN", "NOSUCHTABLE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paramSql);
        exec("DELETE FROM Doc");
        exec("UPDATE Main SET Summa = 0, CountRow = 0, SummaOpl = 0 WHERE Id = 1");
        rows->close();
        local->execSql("DELETE FROM " + rowsTable);
        exec("UPDATE ModelCalcParam SET UpdateSQLText = :U WHERE Id = 1", {{"U", qx::db::Value(c.paramSql)}});
        // The statement was changed in the database after SetUp had loaded the model, so the model
        // has to be loaded again to pick it up.
        model.ResetForDoc(1);
        ASSERT_TRUE(model.LoadModel(1));
        model.LoadValues();
        row(0, 1, 2, 3, 1);
        calculate(0);
        TDocSaveArgs a = args();
        a.ModelCalc = &model;
        EXPECT_FALSE(save(a));
        // Both sides are put into upper case, which makes the comparison independent of how the
        // message spells the name.
        EXPECT_NE(UpperCaseRus(error).find(UpperCaseRus(c.error)), std::string::npos) << error;
        // Header, rows and values go together or not at all.
        EXPECT_EQ(money("SELECT Summa FROM Main WHERE Id = 1"), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = 1").asInt64(), 0);
        EXPECT_EQ(stored(), "");
        EXPECT_EQ(money("SELECT SummaOpl FROM Main WHERE Id = 1"), 0);
        EXPECT_FALSE(conn->IsGlobalTransaction);
    }
}

} // namespace
