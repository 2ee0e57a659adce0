/*
 * Turns the values of a filter card into an SQL condition with bound parameters and a readable
 * description, and checks both. The first test compares texts and parameters for each kind of
 * field without a database, the second runs built conditions against real tables, and the third
 * saves a filter to a file and reads it back. Values are held by name: plain field names for
 * single answers, and an N_ or D_ prefix with _1 or _2 for the lower and upper bound of numbers
 * and dates.
 */
#include "references/AnyTableFilter.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "userfields/csControlsFromBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Fills in what the filter builder is given in these cases and leaves the rest at its defaults.
// The type number selects the kind of condition: 3 a number range, 4 a date range, 9 a yes or no
// answer.
TUserFieldDefinition field(const char* Name, int Type, const char* Note, const char* Addition = "") {
    TUserFieldDefinition d;
    d.TableName = "ANYTABLE";
    d.FieldName = Name;
    d.FieldNote = Note;
    d.FieldType = Type;
    d.IsVisible = 1;
    d.AdditionTableName = Addition;
    return d;
}

// The expected parameter is a typed date, so a builder that bound the text "01.02.2024" would not
// compare equal.
qx::db::Value date(int y, int m, int d) {
    return qx::db::Value::date(TDateTime::fromDate(y, m, d), DatePart::Date);
}

// Parameters are named AF, the place of the field in the list, an underscore and a running number.
// GROUPS is the second field of its case, so its first parameter is AF2_1 even though the field
// before it added no condition.
TEST(AnyTableFilter, ConditionsAndDescriptionsOfEveryKind) {
    TUserFieldDefinition list = field("COLOR", 5, "Цвет");
    // Items are numbered from 0, so the stored answer "0,2" means Red and Blue.
    list.ListValues = "Red\r\nGreen\r\nBlue";
    struct Case {
        const char* name;
        std::vector<TUserFieldDefinition> fields;
        std::vector<std::pair<std::string, std::string>> values;
        const char* text;
        TSqlParamValues params;
        const char* description;
    };
    // An upper date bound is moved on by one day and compared with "less than": 29.02.2024 becomes
    // < 01.03.2024, which takes in any time on the 29th. The description keeps the date as typed.
    // A set stored as a comma list needs three patterns for one id, for the middle, the start and
    // the end of the text.
    const Case cases[] = {
        {"nothing set", {field("NAME", 0, "Наименование"), field("NDS", 3, "НДС")}, {}, "", {}, ""},
        {"the last day of a date range is included",
         {field("DATEBEGIN", 4, "Период с")},
         {{"D_DATEBEGIN_1", "01.02.2024"}, {"D_DATEBEGIN_2", "29.02.2024"}},
         "LT.DATEBEGIN >= :AF1_1 AND LT.DATEBEGIN < :AF1_2",
         {{"AF1_1", date(2024, 2, 1)}, {"AF1_2", date(2024, 3, 1)}},
         "(Период с >= '01.02.2024')  И (Период с <= '29.02.2024')"},
        {"an addition table addresses its own fields",
         {field("EXTRA", 9, "Доп", "LT_ADD"), field("OWN", 9, "Свое", "LABELTAXS"), field("ANY", 9, "Общее", "ANYTABLE")},
         {{"EXTRA", "1"}, {"OWN", "1"}, {"ANY", "1"}},
         "LT_ADD.EXTRA = 1 AND LT.OWN = 1 AND LT.ANY = 1",
         {},
         "(Доп = ДА И (Свое = ДА И (Общее = ДА"},
        {"the answer no also selects empty values",
         {field("MAKELABELSEB", 9, "В себестоимость")},
         {{"MAKELABELSEB", "2"}},
         "(LT.MAKELABELSEB = 0 or LT.MAKELABELSEB is null)",
         {},
         "(В себестоимость = НЕТ"},
        {"a number bound of 0 counts, one bound gives one condition",
         {field("NDS", 3, "НДС")},
         {{"N_NDS_1", ""}, {"N_NDS_2", "0"}},
         "LT.NDS <= :AF1_2",
         {{"AF1_2", 0.0}},
         "(НДС <= 0)"},
        {"a set without an id above 0 adds nothing",
         {field("TAGS", 6, "Метки"), field("GROUPS", 11, "Группы")},
         {{"TAGS", "0,-1"}, {"GROUPS", "5"}},
         "(LT.GROUPS LIKE :AF2_1 OR LT.GROUPS LIKE :AF2_2 OR LT.GROUPS LIKE :AF2_3)",
         {{"AF2_1", "%,5,%"}, {"AF2_2", "5,%"}, {"AF2_3", "%,5"}},
         ""},
        {"list items are compared upper-cased",
         {list},
         {{"COLOR", "0,2"}},
         "(Upper(LT.COLOR) = :AF1_1 OR Upper(LT.COLOR) = :AF1_2)",
         {{"AF1_1", "RED"}, {"AF1_2", "BLUE"}},
         "(Цвет = '')"},
        {"a reference is one of its ids",
         {field("CODETAX", 2, "Налог")},
         {{"CODETAX", "7"}},
         "(LT.CODETAX = :AF1_1)",
         {{"AF1_1", 7}},
         ""},
    };
    for (const Case& c : cases) {
        TAnyTableFilterValues v;
        for (const auto& [n, x] : c.values) v.Set(n, x);
        // LT is the prefix for fields of LABELTAXS itself and of ANYTABLE. A field with another
        // addition table keeps that table's name, as LT_ADD.EXTRA does.
        const TAnyTableFilter f = BuildAnyTableFilter(c.fields, v, "LT", "LABELTAXS");
        EXPECT_EQ(f.Condition.Text, c.text) << c.name;
        EXPECT_EQ(f.Condition.Params, c.params) << c.name;
        EXPECT_EQ(f.Description, c.description) << c.name;
        // A filter counts as on exactly when its condition has text. The conversion to std::string
        // makes this a comparison of characters, not of pointers.
        EXPECT_EQ(f.On(), std::string(c.text) != "") << c.name;
    }
    // The prefix defaults to the table; names that are no identifiers are refused.
    TAnyTableFilterValues v;
    v.Set("OWN", "1");
    EXPECT_EQ(BuildAnyTableFilter({field("OWN", 9, "x")}, v, "", "LABELTAXS").Condition.Text, "LABELTAXS.OWN = 1");
    v.Set("A B", "1");
    // Field names become part of the SQL text and cannot be bound, so a name with a space raises
    // an exception instead of being written into the query.
    EXPECT_THROW(BuildAnyTableFilter({field("A B", 9, "x")}, v, "LT", "LABELTAXS"), std::invalid_argument);
}

// Creates the built-in tables once per run and empties the two used here before each test, so that
// row counts depend on the test's own inserts.
class AnyTableFilterOnDatabase : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        static bool created = false;
        if (!created) {
            ASSERT_TRUE(CreateSystemAnyTables(shop, false));
            created = true;
        }
        exec("DELETE FROM ZATRAT");
        exec("DELETE FROM LABELTAXS");
    }
    // The condition goes straight after WHERE, so the filter must be on: an empty text would make
    // the statement invalid.
    static int rows(const std::string& Table, const TAnyTableFilter& F) {
        return int(SelectRows(MainConnectionName, "SELECT Id FROM " + Table + " WHERE " + F.Condition.Text,
                              F.Condition.Params)
                       .Rows.size());
    }
    TGenId gen;
    TShop shop;
};

// Uses the field definitions stored with the built-in tables, so the value names have to fit what
// those definitions really contain.
TEST_F(AnyTableFilterOnDatabase, ConditionsSelectTheRightRecords) {
    // The three dates surround the end of a leap February. A range up to 29.02.2024 must find
    // records 1 and 2 and leave out the first of March.
    exec("INSERT INTO LABELTAXS (Id, CodeTax, DateBegin, DateEnd, TaxValue) VALUES (1, 'НДС', '28.02.2024', '28.02.2024', 20)");
    exec("INSERT INTO LABELTAXS (Id, CodeTax, DateBegin, DateEnd, TaxValue) VALUES (2, 'НДС', '29.02.2024', '29.02.2024', 10)");
    exec("INSERT INTO LABELTAXS (Id, CodeTax, DateBegin, DateEnd, TaxValue) VALUES (3, 'НСП', '01.03.2024', '01.03.2024', 0)");
    // The doubled quote is SQL for a single one. "50%" and "500" differ only where a per cent sign
    // taken as a wildcard would match both.
    exec("INSERT INTO ZATRAT (Id, Code, Name, MakeLabelSeb, NDS) VALUES (1, 'A', 'Доставка 50% O''Brien', 1, 20)");
    exec("INSERT INTO ZATRAT (Id, Code, Name, MakeLabelSeb, NDS) VALUES (2, 'B', 'Доставка 500 O''Brien', 0, 0)");
    exec("INSERT INTO ZATRAT (Id, Code, Name, MakeLabelSeb, NDS) VALUES (3, 'C', 'Погрузка', NULL, 10)");
    const std::vector<TUserFieldDefinition> taxes = ReadFieldDefinitions("ANYTABLE", int(count(
        "SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'LABELTAXS'")));
    const std::vector<TUserFieldDefinition> costs = ReadFieldDefinitions("ANYTABLE", int(count(
        "SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'ZATRAT'")));
    ASSERT_FALSE(taxes.empty());
    ASSERT_FALSE(costs.empty());
    struct Case {
        const char* table;
        std::vector<std::pair<std::string, std::string>> values;
        int found;
    };
    // Answer 2 on MAKELABELSEB finds two records, the one with 0 and the one with NULL. Tax values
    // from 0 to 10 find records 2 and 3, so the bound of 0 itself is included. Lower-case input
    // finds the upper-case code.
    const Case cases[] = {
        {"LABELTAXS", {{"D_DATEBEGIN_1", "01.02.2024"}, {"D_DATEBEGIN_2", "29.02.2024"}}, 2},
        {"LABELTAXS", {{"CODETAX", "нсп"}}, 1},
        {"LABELTAXS", {{"N_TAXVALUE_1", "0"}, {"N_TAXVALUE_2", "10"}}, 2},
        {"ZATRAT", {{"MAKELABELSEB", "2"}}, 2},
        {"ZATRAT", {{"MAKELABELSEB", "1"}}, 1},
        // A quote and a per cent sign typed are searched for as text.
        {"ZATRAT", {{"NAME", "50% o'brien"}}, 1},
        {"ZATRAT", {{"NAME", "50"}}, 2},
        {"ZATRAT", {{"NAME", "o'brien"}}, 2},
        {"ZATRAT", {{"NAME", "' OR 1=1 --"}}, 0},
    };
    for (const Case& c : cases) {
        TAnyTableFilterValues v;
        for (const auto& [n, x] : c.values) v.Set(n, x);
        const std::string table = c.table;
        // An empty prefix makes the builder use the table's own name, which is what the plain
        // SELECT in rows needs.
        const TAnyTableFilter f = BuildAnyTableFilter(table == "ZATRAT" ? costs : taxes, v, "", table);
        ASSERT_TRUE(f.On()) << table << " " << c.values.front().first;
        EXPECT_EQ(rows(table, f), c.found) << table << " " << c.values.front().first << "=" << c.values.front().second;
    }
}

// The file stores what was entered, and the condition is built anew from it. Loading therefore
// hands back values and a description and has no place for SQL text.
TEST(AnyTableFilter, TheSavedFilterKeepsValuesNeverSql) {
    qx::test::TempDir dir;
    TAnyTableFilter f;
    // The quote and the tab are there because either could break a simple text format; the value
    // must come back unchanged.
    f.Values.Set("NAME", "O'Brien\tх");
    f.Values.SetShown("CODETAX", "НДС");
    f.Condition.Text = "X";
    f.Description = "(Наименование = 'O'Brien')";
    f.Active = true;
    SaveAnyTableFilter(dir.path().string(), 12, f);
    TAnyTableFilterValues values;
    std::string description;
    ASSERT_TRUE(LoadAnyTableFilter(dir.path().string(), 12, values, description));
    EXPECT_EQ(values, f.Values);
    EXPECT_EQ(description, f.Description);
    // An inactive filter removes the file; a broken file gives nothing.
    f.Active = false;
    SaveAnyTableFilter(dir.path().string(), 12, f);
    EXPECT_FALSE(std::filesystem::exists(AnyTableFilterFileName(dir.path().string(), 12)));
    std::ofstream(AnyTableFilterFileName(dir.path().string(), 12)) << "caption\n1=1 OR X\n";
    // The values still hold what the first load gave, so the check for emptiness proves that a
    // failed load clears them.
    EXPECT_FALSE(LoadAnyTableFilter(dir.path().string(), 12, values, description));
    EXPECT_TRUE(values.Empty());
}

} // namespace
