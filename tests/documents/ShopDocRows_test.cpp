/*
 * Runs the row helpers of a shop document against two databases at once: the fixture's SQL
 * connection, which holds documents, goods and prices, and a local file database in a temporary
 * directory, which holds the rows being edited. A typical test inserts records, lets
 * CreateLocalRowsTable build a row table and return its name, calls a helper on it and reads the
 * result back. Refusals are checked through the false result and the texts gathered in boxes,
 * which the tests clear before counting again. Malformed table names are expected to throw instead
 * when they reach IsLabelUniqueInDoc or FillRowLabelFields.
 */
#include "documents/ShopDoc.h"
#include "documents/DocumentSettings.h"

#include "DocumentsFixture.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csViewQuery.h"
#include "costing/ModelCalc.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "support/TempDir.h"
#include "trade/core/Moves.h"

#include <algorithm>
#include <filesystem>

namespace {

// Adds the local row database to the common fixture. The member order matters: local is built on
// the directory owned by temp, and since members are destroyed in reverse order, the database goes
// before its directory.
class ShopDocRowsTest : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        // The trailing slash is needed because the shop setting is used as a prefix for file
        // names; the failure test below finds the same slash in the message text.
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        // Queries reach this database by name: the tests pass "DBTEMP" to SetDatabaseName, so the
        // registration has to come before any of them opens. The registry gets a raw pointer, and
        // ownership stays with local.
        RegisterLocalDatabase("DBTEMP", local.get());
    }
    void TearDown() override {
        // Unregister first, then destroy. In the opposite order the registry would for a moment
        // hold a pointer to a deleted database.
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        DocumentsFixture::TearDown();
    }
    // Returns the column names in table order, put in upper case so that the tests can compare
    // them without regard to how the definition spelled them.
    std::vector<std::string> columns(const std::string& table) {
        std::vector<std::string> names;
        qx::db::LocalTable t(*local, table);
        t.open();
        for (const std::string& n : t.fieldNames()) names.push_back(UpperCaseRus(n));
        return names;
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// Varies the key column, the notes switch, the price groups and the suffix of the linked document,
// and checks which columns follow from them. The key passed in becomes the first column whatever
// its case: "IdRow" and "IDROW" both give IDROW.
TEST_F(ShopDocRowsTest, LocalRowsTableColumns) {
    const struct {
        const char* key;
        bool docRowPrim, priceGroups;
        const char* suffix;
        const char* first;
        bool hasOrd;
    } cases[] = {
        {"IdRow", false, false, "", "IDROW", false},
        {"IdLabel", true, true, "BACK", "IDLABEL", false},
        {"IDROW", false, false, "Ord", "IDROW", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        shop->Service<TDocumentSettings>().UseDocRowPrim = c.docRowPrim;
        shop->UsePriceGroups = c.priceGroups;
        Moves m;
        m.DoUse = true;
        m.DoFieldNameSuffiks = c.suffix;
        std::string table;
        // Extra columns are given as name=type. A dot in the name turns into an underscore, so
        // "Label.Color" is found below as LABEL_COLOR.
        const std::vector<std::string> extra = {"Label.Color=Char(20)", "Weight=Numeric(10.3)"};
        // The counter gives a new prefix per case (d0_, d1_, d2_), and table receives the full
        // name that was created. The streamed boxes.front() is evaluated only when the assertion
        // fails, so an empty list does no harm on success.
        ASSERT_TRUE(doc().CreateLocalRowsTable("d" + std::to_string(n++) + "_", table, c.key, &extra, m)) << boxes.front();
        EXPECT_TRUE(std::filesystem::exists(temp.path() / (table + ".db")));
        const std::vector<std::string> cols = columns(table);
        // An ASSERT, because the fixed indexes below would read past the end of a shorter list.
        ASSERT_GE(cols.size(), 60u);
        EXPECT_EQ(cols[0], c.first);
        // Extra columns start at index 2, after the key and one more column, and keep the order in
        // which they were given.
        EXPECT_EQ(cols[2], "LABEL_COLOR");
        EXPECT_EQ(cols[3], "WEIGHT");
        auto has = [&](const char* name) { return std::find(cols.begin(), cols.end(), name) != cols.end(); };
        EXPECT_TRUE(has("KART_KOLTEK") && has("ISEDIT") && has("CENA_R") && has("KOLBACK"));
        // The suffix is appended to a set of base names, so "Ord" yields IDDOCORD, IDROWORD,
        // IDROWORDBATCH and KOLORD. The KOLBACK checked above is present with any of the three
        // suffixes.
        EXPECT_EQ(has("IDDOCORD") && has("IDROWORD") && has("IDROWORDBATCH") && has("KOLORD"), c.hasOrd);
        EXPECT_FALSE(has("IDDOCBACKX"));
        EXPECT_EQ(has("IDPRICEGROUP"), c.priceGroups);
        // Prim is one character wide unless rows carry notes.
        qx::db::LocalTable t(*local, table);
        t.open();
        t.append();
        t["Prim"].setAsString("ABC");
        t["IdRow"].setAsInteger(1);
        t["kol"].setAsFloat(1.125);
        t.post();
        // Without notes the three letters are cut to the column width and the post still succeeds:
        // "ABC" is read back as "A".
        EXPECT_EQ(t["Prim"].asString(), c.docRowPrim ? "ABC" : "A");
        // 1.125 has an exact binary form, so the comparison shows that three decimals of a
        // quantity survive storage.
        EXPECT_DOUBLE_EQ(t["kol"].asFloat(), 1.125);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShopDocRowsTest, LocalRowsTableFailuresAreToldNotRaised) {
    Moves m;
    std::string table;
    shop->TempDir = (temp.path() / "missing").string() + "/";
    EXPECT_FALSE(doc().CreateLocalRowsTable("d_", table, "IdRow", nullptr, m));
    ASSERT_EQ(boxes.size(), 1u);
    // The message quotes the directory exactly as set, including the final slash.
    EXPECT_EQ(boxes[0], "Ошибка при обращении к каталогу временных файлов <" + shop->TempDir + ">");
    boxes.clear();
    shop->TempDir = temp.path().string() + "/";
    m.DoUse = true;
    // The suffix becomes part of column names, so one that cannot stand in an identifier makes the
    // creation fail. DoUse has to be on for the suffix to count.
    m.DoFieldNameSuffiks = "X; DROP";
    EXPECT_FALSE(doc().CreateLocalRowsTable("d_", table, "IdRow", nullptr, m));
    ASSERT_EQ(boxes.size(), 1u);
    // Only the beginning is compared, because the rest of the table name after the prefix is
    // generated. rfind with position 0 returns 0 exactly when the text starts with the pattern.
    EXPECT_EQ(boxes[0].rfind("Ошибка при создании таблицы <d_", 0), 0u) << boxes[0];
}

TEST_F(ShopDocRowsTest, HelperEdgeCases) {
    Moves m;
    std::string table;
    ASSERT_TRUE(doc().CreateLocalRowsTable("d_", table, "IdRow", nullptr, m));
    local->execSql("INSERT INTO " + table + " (IdRow, IdLabel) VALUES (1, 100)");
    local->execSql("INSERT INTO " + table + " (IdRow, IdLabel) VALUES (2, 200)");
    // Unique goods items.
    const struct {
        bool unique;
        int idLabel, idRow;
        // Goods item 100 sits in row 1. Asked for row 2 it is a duplicate, asked for row 1 it is
        // not, since a row does not clash with itself. With the flag off even the duplicate
        // passes, and item 300 is in no row.
        bool ok;
    } uniqueCases[] = {{false, 100, 2, true}, {true, 100, 2, false}, {true, 100, 1, true}, {true, 300, 3, true}};
    for (const auto& c : uniqueCases) {
        m.IsIdLabelUnique = c.unique;
        EXPECT_EQ(doc().IsLabelUniqueInDoc(m, table, c.idLabel, c.idRow), c.ok) << c.idLabel << "/" << c.idRow;
    }
    // IsIdLabelUnique is still true from the last case, so this is not the switched-off path that
    // accepts anything.
    EXPECT_ANY_THROW(doc().IsLabelUniqueInDoc(m, "x; DROP TABLE y", 1, 1));

    // Templates.
    exec("INSERT INTO Main (Id, DateDoc, NDoc, Summa, CursV) VALUES (501, '05.04.2024', '15', 2.5, 3)");
    // This document number contains path characters, for the template case that builds a file
    // name.
    exec("INSERT INTO Main (Id, DateDoc, NDoc, Summa, CursV) VALUES (502, '05.04.2024', '../x', 0, 0)");
    shop->ComputerName = "KASSA1";
    user.UserId = 7;
    const std::string today = FormatDateTime("yyyymmdd", TDateTime::now());
    const struct {
        int id;
        const char* tpl;
        std::string text;
    } templates[] = {
        {501, "doc_[ndoc]_[date]", "DOC_15_" + today},
        {501, "[Summa]-[CursV]-[DateDoc]-[NoSuch]", "2.5-3-20240405-[NOSUCH]"},
        {502, "out/[NDOC].txt", "OUT/__x.TXT"},
        {501, "[IDUSER]_[COMPUTERNAME]", "7_KASSA1"},
        {501, "", ""},
    };
    for (const auto& c : templates) {
        // Starts non-empty so that the empty template proves the result is overwritten, not left
        // alone.
        std::string text = "x";
        TcsViewQuery h;
        h.SetSQLConnection(conn);
        h.SetSQL("SELECT Id, NDoc, Summa, CursV, DateDoc FROM Main WHERE Id = :Id");
        OpenByParam(&h, "Id", Variant(c.id));
        doc().MakeTextByTemplate(h, c.tpl, text);
        EXPECT_EQ(text, c.text) << c.tpl;
    }

    // Model values: the warehouse side is always IDSECTION.
    exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IsNP, Summa, IdShop) "
         "VALUES (503, '05.04.2024', 1, 10, 2, 20, 1, 12.5, 4)");
    TcsViewQuery h;
    h.SetSQLConnection(conn);
    h.SetSQL("SELECT * FROM Main WHERE Id = 503");
    h.open();
    TModelCalc model;
    // With "-" the warehouse is the second side of the document, so IdSpr2 = 20 becomes IDSECTION
    // and IdSpr1 = 10 becomes IDSPR. With "+" the sides swap and IDSECTION is 10.
    m.TypeMove = "-";
    doc().SetModelCalcHeaderValues(&model, m, h);
    EXPECT_EQ(model.MainValues["IDSECTION"].toInt(), 20);
    EXPECT_EQ(model.MainValues["IDSPR"].toInt(), 10);
    EXPECT_EQ(model.MainValues["IDTYPESECTION"].toInt(), 2);
    EXPECT_DOUBLE_EQ(model.MainValues["SUMMA"].toFloat(), 12.5);
    m.TypeMove = "+";
    doc().SetModelCalcHeaderValues(&model, m, h);
    EXPECT_EQ(model.MainValues["IDSECTION"].toInt(), 10);
    // A null model is accepted; the test only needs the call to return.
    doc().SetModelCalcHeaderValues(nullptr, m, h);
}

// Goods arrive at side 1 and leave side 2 of a document. Object types 11 and 12 keep stock
// (Has_row = 1) and type 13 does not, so 601 adds 10, 602 moves 4 from section 51 to 61, and 603
// takes 3 away.
TEST_F(ShopDocRowsTest, StockOfTheGoodsOfDocumentsBeforeADate) {
    const char* setup[] = {
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (11, 'S1', 'Склад 1', 1, 5, 0)",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (12, 'S2', 'Склад 2', 1, 6, 0)",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (13, 'P', 'Поставщики', 0, 7, 0)",
        "INSERT INTO CommonSpr (Id, Id_Type, Name) VALUES (51, 5, 'Секция 1')",
        "INSERT INTO CommonSpr (Id, Id_Type, Name) VALUES (61, 6, 'Секция 2')",
        // A receipt, a transfer between the counted sections, an issue, a
        // draft and an order (left out), and the document asked about.
        "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
        "VALUES (601, '01.01.2024', 11, 51, 13, 70, 1, 0)",
        "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
        "VALUES (602, '02.01.2024', 12, 61, 11, 51, 1, 0)",
        "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
        "VALUES (603, '03.01.2024', 13, 70, 11, 51, 1, 0)",
        "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
        "VALUES (604, '03.01.2024', 11, 51, 13, 70, 0, 0)",
        "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
        "VALUES (605, '03.01.2024', 11, 51, 13, 70, 1, 1)",
        "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
        "VALUES (606, '10.01.2024', 13, 70, 11, 51, 0, 0)",
        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (6011, 601, 900, 10, 100)",
        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (6021, 602, 900, 4, 40)",
        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (6031, 603, 900, 3, 30)",
        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (6041, 604, 900, 50, 500)",
        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (6051, 605, 900, 60, 600)",
        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (6061, 606, 900, 1, 10)",
    };
    for (const char* sql : setup) exec(sql);
    std::map<std::string, double> kol, sum;
    // A starting value shows that the stock is added to what the map already holds, under the item
    // id as text.
    kol["900"] = 1;
    // Document 606 only supplies the list of goods, here item 900. An empty section list counts
    // the stock of both sections.
    doc().GetDocLabelsRest("606", "", date(2024, 1, 5), kol, sum);
    // 10 received, 3 issued; the transfer between counted sections is no change.
    EXPECT_DOUBLE_EQ(kol["900"], 1 + 10 - 3);
    // Cost follows the same signs: 100 received less 30 issued, with the 40 of the transfer
    // cancelling out.
    EXPECT_DOUBLE_EQ(sum["900"], 70);
    // Counting section 1 alone, the transfer takes 4 from it.
    std::map<std::string, double> kol1, sum1;
    doc().GetDocLabelsRest("606", "51", date(2024, 1, 5), kol1, sum1);
    EXPECT_DOUBLE_EQ(kol1["900"], 10 - 4 - 3);
    // Before the receipt nothing was there.
    std::map<std::string, double> kol0, sum0;
    // The date is an exclusive bound: the receipt of 1 January is not counted for 1 January. No
    // zero entry is made for the item either.
    doc().GetDocLabelsRest("606", "", date(2024, 1, 1), kol0, sum0);
    EXPECT_TRUE(kol0.empty());
    // Records without a stock-keeping object leave the lists as they were.
    std::map<std::string, double> kol2, sum2;
    doc().GetDocLabelsRest("606", "70", date(2024, 1, 5), kol2, sum2);
    EXPECT_TRUE(kol2.empty());
}

TEST_F(ShopDocRowsTest, SaveEntriesAndZeroPrices) {
    exec("DELETE FROM DocAction");
    ASSERT_TRUE(doc().LogDocSave(701, 1, 5, 0, 0, Currency(), ""));
    // Raw currency units are ten-thousandths, so 12345000 is the 1 234.50 expected in the text
    // below. The totals from before the edit are appended to the caller's note.
    ASSERT_TRUE(doc().LogDocSave(701, 2, 5, 2, 3.5, Currency::fromRaw(12345000), "Правка"));
    ASSERT_TRUE(doc().LogDocSave(701, 3, 5, 0, 0, Currency(), ""));
    auto action = [](const std::string& prim) {
        // COALESCE lets the empty text match an entry whose Prim was stored as null. The entries
        // without note and for the copy share IdAction 2 and differ only by text.
        return value("SELECT MIN(IdAction) FROM DocAction WHERE IdDoc = 701 AND COALESCE(Prim, '') = :P", {{"P", prim}});
    };
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 701").asInt64(), 3);
    EXPECT_EQ(action("").asInt64(), 2);
    EXPECT_EQ(action("Правка Перед редактированием Сумма = 1 234.50 Количество = 3.5 Строк = 2").asInt64(), 1);
    EXPECT_EQ(action("Документ скопирован").asInt64(), 2);

    Moves m;
    std::string table;
    ASSERT_TRUE(doc().CreateLocalRowsTable("d_", table, "IdRow", nullptr, m));
    local->execSql("INSERT INTO " + table + " (IdRow, Summa, Cena_R) VALUES (1, 10, 12)");
    // A row with a sum but a zero Cena_R, the one the price check should stop at.
    local->execSql("INSERT INTO " + table + " (IdRow, Summa, Cena_R) VALUES (2, 5, 0)");
    TcsBDEQuery rowsTable;
    rowsTable.SetDatabaseName("DBTEMP");
    rowsTable.SetSqlText("SELECT * FROM " + table + " ORDER BY IdRow");
    m.UseCena1 = m.UseCena2 = true;
    EXPECT_TRUE(doc().CheckZeroPrices(rowsTable, m));
    m.RestrictZeroCena2 = true;
    EXPECT_FALSE(doc().CheckZeroPrices(rowsTable, m));
    // On refusal the query is left open on the offending row, so a caller can show it to the user.
    // A zero price matters only while both UseCena2 and RestrictZeroCena2 are on, as the next
    // check shows.
    EXPECT_EQ(rowsTable["IdRow"].asInteger(), 2);
    m.UseCena2 = false;
    EXPECT_TRUE(doc().CheckZeroPrices(rowsTable, m));
}

// A department number must be at least 1. A formula giving less is reported and replaced by 1:
// DOC.KOL - 10 for row 8012 is 5 - 10 = -5. An empty formula also gives 1 but without a message.
TEST_F(ShopDocRowsTest, DepartmentNumbersAndDocumentFormulas) {
    exec("INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (901, '901', 'Хлеб', 10, 0)");
    exec("INSERT INTO Main (Id, DateDoc, NDoc) VALUES (801, '05.04.2024', '1')");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, NOtdel) VALUES (8011, 801, 901, 2, 0)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, NOtdel) VALUES (8012, 801, 901, 5, 3)");
    TcsViewQuery h;
    h.SetSQLConnection(conn);
    h.SetSQL("SELECT * FROM Main WHERE Id = 801");
    h.open();
    const struct {
        const char* formula;
        int idRow;
        int number;
        bool told;
    } cases[] = {
        {"", 8011, 1, false},           {"doc.kol + 1", 8011, 3, false},   {"DOC.NOTDEL", 8011, 1, true},
        {"DOC.NOTDEL", 8012, 3, false}, {"MAIN.ID - 799", 8012, 2, false}, {"LABEL.NDS / 5", 8012, 2, false},
        {"DOC.KOL - 10", 8012, 1, true},
    };
    for (const auto& c : cases) {
        boxes.clear();
        TcsViewQuery r;
        r.SetSQLConnection(conn);
        r.SetSQL("SELECT * FROM Doc WHERE Id = :Id");
        OpenByParam(&r, "Id", Variant(c.idRow));
        EXPECT_EQ(doc().CalcDepartmentNumber(c.formula, &h, &r), c.number) << c.formula;
        ASSERT_EQ(boxes.size(), c.told ? 1u : 0u) << c.formula << (boxes.empty() ? "" : " " + boxes[0]);
        if (c.told) {
            // The message repeats the formula in upper case and then the calculated form, which is
            // left out of the comparison.
            EXPECT_EQ(boxes[0].rfind("Ошибка при вычислении формулы номера отдела. Исходная формула: " +
                                         UpperCaseRus(c.formula) + ". Вычисляемая: ",
                                     0),
                      0u)
                << boxes[0];
        }
    }
    boxes.clear();
    std::string text = "x";
    // The row may be null when the formula uses header fields only. An empty formula clears the
    // text.
    doc().EvalDocFormula("", &h, text, nullptr);
    EXPECT_EQ(text, "");
    doc().EvalDocFormula("main.id + 1", &h, text, nullptr);
    EXPECT_EQ(text, "802");

    // Stored rows take the numbers of the formula; only changed rows are written.
    const std::string before = value("SELECT RDB$RECORD_VERSION FROM Doc WHERE Id = 8012").asString();
    ASSERT_TRUE(doc().RecalcDepartmentNumbers(801, "DOC.NOTDEL + DOC.KOL - 2")) << doc().LastError;
    // 0 + 2 - 2 is no department: told, and 1.
    EXPECT_EQ(value("SELECT NOtdel FROM Doc WHERE Id = 8011").asInt64(), 1);
    // The formula sees the stored number before it is replaced: 3 + 5 - 2 = 6.
    EXPECT_EQ(value("SELECT NOtdel FROM Doc WHERE Id = 8012").asInt64(), 6);
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(doc().RecalcDepartmentNumbers(801, "DOC.NOTDEL"));
    EXPECT_EQ(value("SELECT NOtdel FROM Doc WHERE Id = 8012").asInt64(), 6);
    EXPECT_NE(value("SELECT RDB$RECORD_VERSION FROM Doc WHERE Id = 8012").asString(), before);
}

TEST_F(ShopDocRowsTest, GoodsColumnsOfARowAreFilledFromTheItem) {
    exec("INSERT INTO LabelCategory (Id, Name) VALUES (31, 'Бакалея')");
    exec("INSERT INTO Label (Id, Code, FullName, NDS, Status, IdCategory, Barcode, Ed) "
         "VALUES (902, '902', 'Мука', 10, 4, 31, '4600001', 'кг')");
    Moves m;
    std::string table;
    // Item fields land in columns named Label_ plus the field, and looked-up names in the same
    // with _N. Label_Missing has no counterpart in the goods table and must stay null without an
    // error.
    const std::vector<std::string> extra = {"Label_Status=Integer", "Label_IdCategory_N=Char(40)",
                                            "Label_NDS=Numeric(7.2)", "Label_Missing=Integer"};
    ASSERT_TRUE(doc().CreateLocalRowsTable("d_", table, "IdRow", &extra, m));
    local->execSql("INSERT INTO " + table + " (IdRow, IdLabel) VALUES (1, 902)");
    TcsBDEQuery rowsTable;
    rowsTable.SetDatabaseName("DBTEMP");
    rowsTable.SetSqlText("SELECT * FROM " + table);
    rowsTable.open();
    TcsViewQuery label;
    label.SetSQLConnection(conn);
    label.SetSQL("SELECT * FROM Label WHERE Id = 902");
    label.open();
    // A field without a table name is taken from Label. NoTable.X matches no column of the rows
    // and is passed over.
    const std::vector<std::string> fields = {"Status=", "Missing=", "Label.NDS=", "NoTable.X="};
    // A lookup reads as field=table,key column,name column; here IdCategory 31 yields the category
    // name. The Status lookup has no _N column to fill and must not disturb the rest.
    const std::vector<std::string> lookups = {"IdCategory=LabelCategory,Id,Name,", "Status=LabelCategory,Id,Name"};
    // Outside edit nothing happens.
    doc().FillRowLabelFields(rowsTable, &label, fields, {"Label"}, &lookups);
    EXPECT_TRUE(rowsTable["Name"].isNull());
    rowsTable.edit();
    doc().FillRowLabelFields(rowsTable, &label, fields, {"Label"}, &lookups);
    rowsTable.post();
    EXPECT_EQ(rowsTable["Label_Status"].asInteger(), 4);
    EXPECT_EQ(Trim(rowsTable["Label_IdCategory_N"].asString()), "Бакалея");
    EXPECT_DOUBLE_EQ(rowsTable["Label_NDS"].asFloat(), 10);
    EXPECT_TRUE(rowsTable["Label_Missing"].isNull());
    // Name, Code, IdCategory, BarCode and Ed are filled although the field list does not mention
    // them; Name takes the item's FullName. Trim removes padding that fixed-width columns may add.
    EXPECT_EQ(Trim(rowsTable["Name"].asString()), "Мука");
    EXPECT_EQ(Trim(rowsTable["Code"].asString()), "902");
    EXPECT_EQ(rowsTable["IdCategory"].asInteger(), 31);
    EXPECT_EQ(Trim(rowsTable["BarCode"].asString()), "4600001");
    EXPECT_EQ(Trim(rowsTable["Ed"].asString()), "кг");
    // A goods table of the settings must be a table of the database.
    rowsTable.edit();
    EXPECT_ANY_THROW(doc().FillRowLabelFields(rowsTable, nullptr, fields, {"Label; DROP TABLE Doc"}, nullptr));
    rowsTable.cancel();
}

// Both prices are rounded to two decimals before comparing: 10.004 becomes 10.00 and agrees with
// the list price, 10.006 becomes 10.01 and does not. The list price is looked up by the item and
// the document's IdShop.
TEST_F(ShopDocRowsTest, AccountingPricesAreComparedInWholeKopecks) {
    exec("INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (903, '903', 'Соль', 10, 0)");
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdShop) VALUES (811, '05.04.2024', '1', 3)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (903, 3, 10)");
    const struct {
        double cena;
        bool ok;
        const char* box;
    } cases[] = {
        {10.004, true, ""},
        {10.006, false,
         "Необходимо закрыть акт переоценки\rПозиция - Соль\rЦена по документу : 10.006\r"
         "Установленная цена в прейскуранте : 10.00"},
        {10, true, ""},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // The same row id is used for each price, so the previous row has to go first.
        exec("DELETE FROM Doc WHERE IdDoc = 811");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena_R) VALUES (8111, 811, 903, 1, :C)", {{"C", c.cena}});
        EXPECT_EQ(doc().CheckAccountPrice(811), c.ok) << c.cena;
        if (c.ok) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.box);
        }
    }
}

} // namespace
