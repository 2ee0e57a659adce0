/*
 * Checks the business object's lookups and text helpers: SQL date literals, price column getters,
 * the calculation model text, id lists, report variables and values read from reference tables.
 * The plain helpers work on their arguments or on members the test sets directly. The database
 * lookups are asked repeatedly while rows change in between, which shows what is cached and what
 * is read again. The last test ties the global field cache to the life of the shop.
 */
#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"
#include "core/data/ReportVariables.h"

#include <gtest/gtest.h>

namespace {

class ShopTest : public TradeCoreFixture {};

TEST_F(ShopTest, SqlLiteralsDoNotDependOnTheLocale) {
    const TDateTime t = TDateTime::fromDateTime(2024, 3, 7, 9, 5, 1);
    // The quotes are part of the result, so it can be put into a statement as it is.
    EXPECT_EQ(TShop::DateToSqlStr(t), "'07.03.2024'");
    EXPECT_EQ(TShop::DateTimeToSqlStr(t), "'07.03.2024 09:05:01'");
}

TEST_F(ShopTest, PriceColumnGettersFollowTheCurrentPriceList) {
    // Three price columns, counted from 1 in the getters while the vectors count from 0. The "x"
    // stands in for a setting that cannot be read as a number.
    shop->NPrice = 3;
    shop->PriceNames = {"Опт", "Розница", "VIP"};
    shop->PriceRounds = {"0", "x", "2"};
    shop->PriceRoundSchemes = {"0", "4", "0"};
    shop->PriceCurrencies = {"0", "2", "0"};
    shop->PriceFormulas = {{"1", {"A"}}, {"2", {"B"}}, {"3", {}}};

    struct Case {
        int16_t kind;
        const char* field;
    };
    // Kinds 0 and 1 are fixed fields, 2 shows no price, and from 3 on the column is the kind minus
    // 2: 5 gives CenaPrice3. Kind 6 would be column 4, beyond NPrice.
    for (const Case& c : {Case{0, "Cena_R"}, Case{1, "LastCena_P"}, Case{2, ""}, Case{3, "CenaPrice1"},
                          Case{5, "CenaPrice3"}, Case{6, ""}, Case{-1, ""}})
        EXPECT_EQ(shop->GetCenaFieldName(c.kind), c.field) << c.kind;
    // For kind 3 the column comes from the second argument and is not held against NPrice, so 9 is
    // accepted; other kinds give no name.
    EXPECT_EQ(shop->GetCenaFieldNameByColumn(3, 9), "CenaPrice9");
    EXPECT_EQ(shop->GetCenaFieldNameByColumn(2, 9), "");
    EXPECT_EQ(shop->GetCenaFieldNameByColumn(4, 9), "");

    EXPECT_EQ(shop->GetPriceColumnName(0), "");
    EXPECT_EQ(shop->GetPriceColumnName(2), "Розница");
    EXPECT_EQ(shop->GetPriceColumnName(4), "");
    // Columns outside the list round to 2 decimals, whereas an unreadable entry inside it gives 0.
    EXPECT_EQ(shop->GetPriceColumnRound(0), 2);
    EXPECT_EQ(shop->GetPriceColumnRound(2), 0);  // not a number
    EXPECT_EQ(shop->GetPriceColumnRound(3), 2);
    EXPECT_EQ(shop->GetPriceColumnRound(4), 2);
    EXPECT_EQ(shop->GetPriceColumnRoundScheme(2), 4);
    EXPECT_EQ(shop->GetPriceColumnRoundScheme(4), 0);
    EXPECT_EQ(shop->GetPriceColumnCurrency(2), 2);
    EXPECT_EQ(shop->GetPriceColumnCurrency(0), 0);
    // An assertion, because the next line dereferences the pointer. A column outside the list has
    // no formula and returns null.
    ASSERT_NE(shop->GetPriceColumnFormula(2), nullptr);
    EXPECT_EQ(shop->GetPriceColumnFormula(2)->at(0), "B");
    EXPECT_EQ(shop->GetPriceColumnFormula(0), nullptr);
    EXPECT_EQ(shop->GetPriceColumnFormula(4), nullptr);

    std::vector<std::string> kinds;
    shop->FillPriceKindList(kinds);
    // The position in the list equals the kind used by GetCenaFieldName: "Не показывать" stands at
    // 2, whose field name is empty, and the first price column follows at 3.
    EXPECT_EQ(kinds, (std::vector<std::string>{"Учетная цена", "Цена последнего прихода", "Не показывать", "Опт",
                                               "Розница", "VIP"}));
}

TEST_F(ShopTest, ModelOfCalculationIsReadFromTheModelsText) {
    struct Case {
        const char* text;
        int object, mode, model;
    };
    // An entry reads object=model,mode, so 14=7,1 gives model 7 and mode 1. If the model or the
    // mode is missing, or the object is not listed, the result is mode -1 and model 0. Entries are
    // parted by a semicolon or by CR LF.
    for (const Case& c : {Case{"14=,2", 14, -1, 0}, Case{"14=7", 14, -1, 0}, Case{"12=5,2;14=7,1", 14, 1, 7},
                          Case{"12=5,2.14=7,1", 12, 2, 5}, Case{"12=5,2", 13, -1, 0},
                          Case{"12=5,2\r\n14=7,1", 14, 1, 7}, Case{"12=5,2\n14=7,1\n", 12, 2, 5}}) {
        // Starting from 99 proves that both outputs are written even when nothing is found.
        int mode = 99, model = 99;
        TShop::GetModelCalcOfTypeOper(c.text, c.object, mode, model);
        EXPECT_EQ(mode, c.mode) << c.text;
        EXPECT_EQ(model, c.model) << c.text;
    }
}

TEST_F(ShopTest, AnyIdInCommaListCountsOnlyPositiveIds) {
    struct Case {
        const char* ids;
        const char* list;
        bool found;
    } cases[] = {
        {"0,12", "5,12,", true},
        {"0,-3", "0,-3", false},         // only positive ids count
        {"7", "17,70", false},
        {"x,7", "17,7", true},
        {" 7 ", ",7,", true},            // an element of the ids is read as a number
        {"07", "7", true},
        {"5", "1, 5, 9", false},         // the list's elements as written
        {"7", "07", false},
        {"5", ",5,", true},
        {"99999999999", "99999999999", false},  // beyond the integer range: no id
        {"", "", false},
        {"3\r\n5", ",5,", true},       // a line break separates ids as a comma does
        {"3\r\n5", ",3,", true},
        {"3\n5", ",5,", true},
        {"3\r5", ",5,", true},
        {"3\r\n\r\n5,8", ",8,", true},
        {"35", ",3,5,", false},
    };
    // The two sides are treated differently: the ids are converted to numbers, the list is
    // compared as text. So "07" finds 7, but "7" does not find 07. Whole elements must match,
    // hence 35 is not found in ,3,5,.
    for (const Case& c : cases) EXPECT_EQ(IsAnyIdInCommaList(c.ids, c.list), c.found) << c.ids << " in " << c.list;
}

TEST_F(ShopTest, ReportVariablesAreReadForFrNamesOnly) {
    ReportVariables().Set("Today", "01.02.2024");
    // A name without the FR. prefix leaves the variant alone, while an FR. name that was never set
    // clears it. The prefix is not part of the stored name, which is plain Today.
    Variant v = "unchanged";
    shop->GetReportVariable("Name", v);
    EXPECT_EQ(v.toString(), "unchanged");
    shop->GetReportVariable("FR.Today", v);
    EXPECT_EQ(v.toString(), "01.02.2024");
    shop->GetReportVariable("FR.NeverSet", v);
    EXPECT_TRUE(v.isUnassigned());
}

// A miss loads the lengths of all types in one go, which is why changing type 6 afterwards has no
// effect. Type 0 and the unknown type 99 fall back to 10, and the field name is found as 'Code'
// and as 'CODE'.
TEST_F(ShopTest, CodeLengthsOfAllReferenceTypesComeWithTheFirstMiss) {
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldLength) VALUES (1, 'COMMONSPR', 4, "
         "'Code', '15')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldLength) VALUES (2, 'COMMONSPR', 5, "
         "'CODE', '')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldLength) VALUES (3, 'COMMONSPR', 6, "
         "'CODE', '8')");
    EXPECT_EQ(shop->GetSprCodeLength(0), 10);
    EXPECT_EQ(shop->GetSprCodeLength(4), 15);
    EXPECT_EQ(shop->GetSprCodeLength(5), 0);   // no length text: read again every time
    EXPECT_EQ(shop->GetSprCodeLength(99), 10);
    exec("UPDATE DefineSprFields SET FieldLength = '20' WHERE Id = 3");
    EXPECT_EQ(shop->GetSprCodeLength(6), 8);  // cached by the first miss
    exec("DELETE FROM DefineSprFields");
}

TEST_F(ShopTest, TableCaptionAndRightsTreeRowOfADictionary) {
    exec("INSERT INTO TableDescription (Id, TableName, RusTableName) VALUES (1, 'LABEL', 'Товары')");
    std::string caption = "x";
    // The table name is matched without regard to case, and an unknown table clears the caption
    // instead of keeping the last one.
    shop->GetTableCaption("label", caption);
    EXPECT_EQ(caption, "Товары");
    shop->GetTableCaption("Nothing", caption);
    EXPECT_EQ(caption, "");

    // -999 means that no row was found. It is not remembered, so the row inserted next is seen.
    EXPECT_EQ(shop->GetIdTreeTaskForSpr(7), -999);
    exec("INSERT INTO TreeTask (Id, Parent, TypeOper, Name, Id1) VALUES (35107, 0, 35107, 'Склады', 7)");
    // The row does refer to dictionary 8, but its id lies outside the range searched, so the
    // lookup must still answer -999.
    exec("INSERT INTO TreeTask (Id, Parent, TypeOper, Name, Id1) VALUES (35400, 0, 35400, 'Вне диапазона', 8)");
    EXPECT_EQ(shop->GetIdTreeTaskForSpr(7), 35107);  // a miss is asked again
    EXPECT_EQ(shop->GetIdTreeTaskForSpr(8), -999);
    exec("DELETE FROM TreeTask");
    EXPECT_EQ(shop->GetIdTreeTaskForSpr(7), 35107);  // found ids stay cached
}

TEST_F(ShopTest, SettingRowIsTheOneRowOfSetting) {
    // Returned open and standing on its row. Repeated calls hand out the same query object, so
    // callers share its position and must not treat it as their own.
    TcsViewQuery& row = shop->GetSettingRow();
    ASSERT_TRUE(row.active());
    EXPECT_FALSE(row.eof());
    EXPECT_EQ(&shop->GetSettingRow(), &row);
}

TEST_F(ShopTest, TheFieldCacheIsTheShopsWhileItLives) {
    EXPECT_NE(FieldTypeCache, nullptr);
    // Destroying the shop resets the global pointer to null, so code that can run later has to
    // test it before use.
    shop.reset();
    EXPECT_EQ(FieldTypeCache, nullptr);
}

} // namespace
