/*
 * Checks how user field definitions become database columns, and how CheckFieldsSetting compares
 * them with the real catalogue. The tests put rows into DefineSprFields and DefineSprInAnyTable,
 * run the check, and then look at three places: the protocol lines caught by a replaced memo
 * presenter, the message boxes, and the columns that CatalogueFields reports. The type mapping and
 * the create statement are also tested directly, without running the check. Tables made by one
 * test stay in the database, so the tests use different table names.
 */
#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"
#include "core/data/AppHooks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ShopFieldsSettingTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The definitions are emptied because the tests use the same ids again, and because the
        // check would otherwise report on definitions left by an earlier test.
        exec("DELETE FROM DefineSprFields");
        exec("DELETE FROM DefineSprInAnyTable");
        // The presenter hands over the protocol lines instead of showing them. The lambda holds
        // this, so TearDown must put the previous one back before the fixture object goes away.
        previousMemo = SetInfoMemoPresenter([this](const std::vector<std::string>& lines, const std::string&) {
            shown = lines;
        });
    }
    void TearDown() override {
        SetInfoMemoPresenter(previousMemo);
        TradeCoreFixture::TearDown();
    }

    static void field(int id, const char* table, int idTypeSpr, const char* name, int type, const char* length,
                      const char* addition = "", int isVirtual = 0, int nomer = 0) {
        // Status is fixed at 0 here, and Nomer decides the order of the columns in a create
        // statement.
        exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, FieldLength, "
             "AdditionTableName, IsVirtual, Status, Nomer) VALUES (:Id, :T, :I, :F, :FT, :L, :A, :V, 0, :N)",
             {{"Id", id},
              {"T", std::string(table)},
              {"I", idTypeSpr},
              {"F", std::string(name)},
              {"FT", type},
              {"L", std::string(length)},
              {"A", std::string(addition)},
              {"V", isVirtual},
              {"N", nomer}});
    }
    static void anyTable(int id, const char* table, int isVirtual = 0) {
        // For rows of ANYTABLE, the Id given here is the IdTypeSpr that ties the field definitions
        // to their table.
        exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, IsVirtual) VALUES (:Id, :N, :T, :V)",
             {{"Id", id}, {"N", std::string("Таблица ") + table}, {"T", std::string(table)}, {"V", isVirtual}});
    }
    // A table counts as missing when the catalogue gives no fields for it, so the name must be
    // spelled as the catalogue has it, in upper case.
    static bool tableExists(const std::string& name) { return !CatalogueFields(*conn, name).empty(); }
    std::string protocol() const {
        std::string all;
        for (const std::string& l : shown) all += l + "\n";
        return all;
    }

    InfoMemoPresenter previousMemo;
    std::vector<std::string> shown;
};

TEST_F(ShopFieldsSettingTest, FieldKindsMapToColumnTypes) {
    struct Case {
        int Type;
        const char* Length;
        const char* Sql;
    };
    // Text lengths go up to the next size there is: 7 becomes CHAR10 and 11 becomes CHAR12, while
    // 250 turns into a VarChar. For numbers the digits after the point decide: 15.2 and 15.3 give
    // NMONEY, 15.4 gives DOUBLE PRECISION, and a fraction that is missing or not a number gives an
    // integer. Kinds 12, 13 and 25 have no column, so their type is empty.
    const Case cases[] = {
        {1, "1", "CHAR1"},
        {5, "7", "CHAR10"},      {14, "10", "CHAR10"},    {15, "11", "CHAR12"},
        {0, "200", "CHAR200"},   {0, "250", "VarChar(250)"}, {2, "", "N_INTEGER"},
        {23, "", "N_INTEGER"},   {3, "15.2", "NMONEY"},   {3, "15.3", "NMONEY"},
        {3, "15.4", "DOUBLE PRECISION"}, {3, "10", "N_INTEGER"}, {3, "10.x", "N_INTEGER"},
        {4, "", "DATE"},         {24, "", "DATE"},        {6, "", "VARCHAR(250)"},
        {11, "", "VARCHAR(250)"}, {7, "", "BLOB"},        {21, "", "BLOB"},
        {12, "", ""},            {13, "", ""},            {25, "", ""},
    };
    for (const Case& c : cases) {
        // The start value differs from any expected type, so an empty result shows that the call
        // really wrote it.
        std::string sql = "?";
        TShop::GetFieldSQLType(c.Type, c.Length, sql, 1, 1);
        EXPECT_EQ(sql, c.Sql) << c.Type << " " << c.Length;
    }
    // A text without a length of at least one has no column type.
    for (const char* length : {"0", "x", "", "-3"}) {
        std::string sql;
        EXPECT_THROW(TShop::GetFieldSQLType(0, length, sql, 0, 0), std::invalid_argument) << length;
    }
    for (int length = 7; length <= 10; ++length) {
        std::string sql;
        TShop::GetFieldSQLType(0, std::to_string(length), sql, 0, 0);
        EXPECT_EQ(sql, "CHAR10");
    }
}

TEST_F(ShopFieldsSettingTest, TheCreateStatementOfAUserTable) {
    // The three Nomer values put the columns in the order Status 0, Price 1, Name 2, against the
    // order of the ids. Photo belongs to an additional table, Calc is of a kind without a column,
    // and Id is already the fixed first column, so none of these three may appear in the main
    // statement.
    field(1, "ANYTABLE", 4, "Name", 0, "40", "", 0, 2);
    field(2, "ANYTABLE", 4, "Price", 3, "15.2", "", 0, 1);
    field(3, "ANYTABLE", 4, "Status", 2, "");
    field(4, "ANYTABLE", 4, "Photo", 7, "", "CLIENTPHOTO");
    field(5, "ANYTABLE", 4, "Calc", 12, "");
    field(6, "ANYTABLE", 4, "Id", 2, "");
    std::vector<std::string> lines;
    shop->BuildCreateTableSQL(lines, "AnyTable", 4, false, "CLIENTS");
    EXPECT_EQ(lines, (std::vector<std::string>{"CREATE TABLE CLIENTS", "\t(Id Integer NOT NULL ", "\t,Status N_INTEGER",
                                               "\t,Price NMONEY", "\t,Name CHAR40", "\t,IdOwner Integer",
                                               "\t,IdInOwner Integer", "\t,RecordColor VarChar(20)",
                                               "\t,RecordFont VarChar(20)", "\t, PRIMARY KEY (Id))"}));
    // With the flag set, the fields that name this additional table are used, and the owner and
    // colour columns are left out. The lines of the first call must not remain in the vector.
    shop->BuildCreateTableSQL(lines, "AnyTable", 4, true, "CLIENTPHOTO");
    EXPECT_EQ(lines, (std::vector<std::string>{"CREATE TABLE CLIENTPHOTO", "\t(Id Integer NOT NULL", "\t,Photo BLOB",
                                               "\t, PRIMARY KEY (Id))"}));
    // The table name goes into the statement as text, so a name that is not a plain identifier has
    // to be refused with an exception.
    EXPECT_THROW(shop->BuildCreateTableSQL(lines, "AnyTable", 4, false, "X; drop table Y"), std::invalid_argument);
}

TEST_F(ShopFieldsSettingTest, AMissingUserTableIsCreatedAndFieldsAreChecked) {
    anyTable(4, "FS_CLIENTS");
    field(1, "ANYTABLE", 4, "Name", 0, "40");
    field(2, "ANYTABLE", 4, "Price", 3, "15.2");
    // A virtual table has definitions but no table in the database, so the check must neither
    // create it nor report it.
    anyTable(5, "FS_VIRTUAL", 1);
    field(3, "ANYTABLE", 5, "Name", 0, "40");
    field(4, "USERREPORT", 1, "Anything", 0, "40");

    // The missing table is created even though the first argument, which lets the check add
    // missing fields, is false.
    shop->CheckFieldsSetting(false, true);
    EXPECT_TRUE(shown.empty()) << protocol();
    EXPECT_EQ(boxes, std::vector<std::string>{"Тест закончен. Ошибок не найдено"});
    std::vector<std::string> columns;
    for (const TCatalogueField& f : CatalogueFields(*conn, "FS_CLIENTS")) columns.push_back(f.Name);
    // STATUS comes last although no definition names it; the columns before it follow the order of
    // the create statement.
    EXPECT_EQ(columns, (std::vector<std::string>{"ID", "NAME", "PRICE", "IDOWNER", "IDINOWNER", "RECORDCOLOR",
                                                 "RECORDFONT", "STATUS"}));
    EXPECT_FALSE(tableExists("FS_VIRTUAL"));
    EXPECT_FALSE(tableExists("USERREPORT"));
}

TEST_F(ShopFieldsSettingTest, WrongKindsAndMissingFieldsAreReportedAndMissingOnesAdded) {
    // Pieces is the one column that already fits: length 10 without a fraction means an integer.
    // Weight needs a fractional type and Note a text, and Born does not exist, which makes three
    // lines in the protocol.
    exec("CREATE TABLE FS_GOODS (Id INTEGER NOT NULL PRIMARY KEY, Weight INTEGER, Pieces INTEGER, Note INTEGER)");
    anyTable(6, "FS_GOODS");
    field(1, "ANYTABLE", 6, "Weight", 3, "15.2");
    field(2, "ANYTABLE", 6, "Pieces", 3, "10");
    field(3, "ANYTABLE", 6, "Note", 0, "20");
    field(4, "ANYTABLE", 6, "Born", 4, "");
    shop->CheckFieldsSetting(false, true);
    // Sorting makes the comparison independent of the order in which the check goes through the
    // fields.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Дополнительные справочники (IdTypeSpr=6). В базе данных не найдено поле <FS_GOODS.Born>",
                         "Дополнительные справочники (IdTypeSpr=6). Несоответствие типов данных.Поле  "
                         "<FS_GOODS.Note> должен иметь тип СТРОКА (CHAR или VARCHAR)",
                         "Дополнительные справочники (IdTypeSpr=6). Несоответствие типов данных.Поле  "
                         "<FS_GOODS.Weight> должен иметь тип ЧИСЛО (REAL или DOUBLE PRECISION)"}));

    // The presenter replaces shown only when it is called, so old lines would otherwise still be
    // there after the quiet run.
    shown.clear();
    // Now the missing field is added and nothing is shown, although the types of Weight and Note
    // still differ from their definitions.
    shop->CheckFieldsSetting(true, false);
    EXPECT_TRUE(shown.empty());
    bool born = false;
    for (const TCatalogueField& f : CatalogueFields(*conn, "FS_GOODS")) born = born || f.Name == "BORN";
    EXPECT_TRUE(born);
}

TEST_F(ShopFieldsSettingTest, ADefinitionThatIsNoNameReachesNoStatement) {
    // FS_VICTIM is the table named inside the odd definitions; if it still exists at the end,
    // their text was not run as a statement.
    exec("CREATE TABLE FS_VICTIM (Id INTEGER NOT NULL PRIMARY KEY)");
    exec("CREATE TABLE FS_SAFE (Id INTEGER NOT NULL PRIMARY KEY)");
    // Three definitions are wrong in three places: the table name, the field name and the length.
    // Each has to be reported under its own field, and the check must go on to the next one.
    anyTable(7, "X; drop table FS_VICTIM");
    field(1, "ANYTABLE", 7, "Name", 0, "20");
    anyTable(8, "FS_SAFE");
    field(2, "ANYTABLE", 8, "Name; drop table FS_VICTIM", 0, "20");
    field(3, "ANYTABLE", 8, "Code", 0, "20) --");
    shop->CheckFieldsSetting(true, true);
    EXPECT_TRUE(tableExists("FS_VICTIM"));
    const std::string all = protocol();
    EXPECT_NE(all.find("Ошибка при обработке поля <ANYTABLE.Name>. Текст ошибки: Недопустимое имя таблицы <X; drop "
                       "table FS_VICTIM>"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("Ошибка при обработке поля <ANYTABLE.Name; drop table FS_VICTIM>"), std::string::npos) << all;
    // A length that is no number puts no text into a statement: the field is
    // refused before one is built.
    EXPECT_NE(all.find("Ошибка при обработке поля <ANYTABLE.Code>. Текст ошибки: Недопустимая длина текстового поля"),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("ALTER TABLE FS_SAFE ADD Code"), std::string::npos) << all;
    // The protocol alone would not show a column that was added silently, so the catalogue is
    // asked as well.
    bool code = false;
    for (const TCatalogueField& f : CatalogueFields(*conn, "FS_SAFE")) code = code || f.Name == "CODE";
    EXPECT_FALSE(code);
}

} // namespace
