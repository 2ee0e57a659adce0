/*
 * Checks helpers around the shop that work on one record or one value: parsing a field spec,
 * reading a field by it, running the configured cell statement, rounding prices, asking whether a
 * record may be deleted and remembering the last label search. The database tests use the fixture,
 * while the last two build a bare TShop. State is shared through the shop's settings and through
 * one global deletion hook, which its test has to put back.
 */
#include "trade/core/ShopSmallServices.h"

#include "ShopSmallServicesFixture.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST_F(ShopSmallServicesTest, ASpecNamesTableKeyAndColumn) {
    struct Case {
        const char* spec;
        const char* table;
        const char* key;
        const char* field;
    };
    const Case cases[] = {
        {"LABEL,ID,FULLNAME,", "LABEL", "ID", "FULLNAME"},
        // Without a final comma the last item runs to the end of the text.
        {"LABEL,ID,FULLNAME", "LABEL", "ID", "FULLNAME"},
        {" Label , Id , Name ,Extra", "Label", "Id", "Name"},
        {"LABEL,ID", "LABEL", "ID", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // Items are trimmed but keep their letter case, a fourth item is ignored, and absent ones
        // come back empty: " Label , Id , Name ,Extra" gives Label, Id and Name.
        const TRecordFieldSpec s = ParseRecordFieldSpec(c.spec);
        EXPECT_EQ(s.Table, c.table) << c.spec;
        EXPECT_EQ(s.KeyField, c.key) << c.spec;
        EXPECT_EQ(s.Field, c.field) << c.spec;
    }
}

TEST_F(ShopSmallServicesTest, OneFieldOfOneRecordTakesOnlyCatalogueNames) {
    exec("DELETE FROM DefineSpr");
    exec("INSERT INTO DefineSpr (Id, Name) VALUES (3, 'Склады')");
    // The old text must be overwritten in each of the three reads. Id 0 and the unknown id 4 clear
    // it, so a caller never keeps the value of the previous record.
    std::string text = "старое";
    GetRecordFieldText(*shop, "DefineSpr,Id,Name", 3, text);
    EXPECT_EQ(text, "Склады");
    GetRecordFieldText(*shop, "DefineSpr,Id,Name,", 0, text);
    EXPECT_EQ(text, "");
    GetRecordFieldText(*shop, "DefineSpr,Id,Name,", 4, text);
    EXPECT_EQ(text, "");
    // There is no comma after Name, so the whole rest counts as the field. It matches no column of
    // the table and is refused before a statement is run.
    EXPECT_THROW(GetRecordFieldText(*shop, "DefineSpr,Id,Name FROM DefineSpr UNION SELECT Password", 3, text),
                 std::invalid_argument);
    EXPECT_THROW(GetRecordFieldText(*shop, "NoSuchTable,Id,Name,", 3, text), std::invalid_argument);
}

TEST_F(ShopSmallServicesTest, TheCellSectionStatementRunsAsOneReadOnlySelect) {
    exec("DELETE FROM Kart");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 5, 12, 0, 0)");
    // An empty setting means that no section is looked up, and the answer is 0, the same as for a
    // label without a row.
    shop->CELLGETIDSECTIONSQLTEXT = "";
    EXPECT_EQ(GetCellIdSection(*shop, 5, 0), 0);
    // The closing semicolon is tolerated, and :IdLabel receives the first number: 5 finds section
    // 12, 6 finds nothing.
    shop->CELLGETIDSECTIONSQLTEXT = "select IdSection from Kart where IdLabel = :IdLabel;";
    EXPECT_EQ(GetCellIdSection(*shop, 5, 0), 12);
    EXPECT_EQ(GetCellIdSection(*shop, 6, 0), 0);
    // A statement other than a select, or a second one behind the semicolon, must throw. The count
    // after the loop confirms that the row in Kart is still there.
    for (const char* bad : {"delete from Kart", "select 1 from rdb$database; delete from Kart"}) {
        shop->CELLGETIDSECTIONSQLTEXT = bad;
        EXPECT_THROW(GetCellIdSection(*shop, 5, 0), std::exception) << bad;
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM Kart").asInt64(), 1);
}

TEST_F(ShopSmallServicesTest, PricesAreRoundedToTheKindsDecimals) {
    Moves move;
    // Each price has its own number of decimals: with 0, 10.4 becomes 10; with 1, 10.44 becomes
    // 10.4. Scheme 0 in the last check leaves the value as it is.
    move.CenaRound = 0;
    move.CenaRound2 = 1;
    EXPECT_DOUBLE_EQ(RoundCena1ByScheme(*shop, move, 10.4), 10);
    EXPECT_DOUBLE_EQ(RoundCena2ByScheme(*shop, move, 10.44), 10.4);
    EXPECT_DOUBLE_EQ(RoundValueByScheme(*shop, 0, 10.4), 10.4);
}

// Without a hook deletion is allowed; with one, its answer counts. The table name reaches the hook
// trimmed and in capitals, so " sl_personalorder " is asked as SL_PERSONALORDER. The hook is
// restored at the end because the lambda refers to a local string.
TEST(ShopCanDeleteRecord, EveryRecordGoesUnlessTheOwningModuleKeepsIt) {
    TShop shop;
    TCanDeleteRecordCheck saved = CanDeleteRecordCheck();
    CanDeleteRecordCheck() = nullptr;
    EXPECT_TRUE(CanDeleteRecord(shop, "SL_PERSONALORDER", 5));
    std::string asked;
    CanDeleteRecordCheck() = [&](const std::string& Table, int Id) {
        asked = Table + ":" + std::to_string(Id);
        return Table != "SL_PERSONALORDER";
    };
    EXPECT_FALSE(CanDeleteRecord(shop, " sl_personalorder ", 5));
    EXPECT_EQ(asked, "SL_PERSONALORDER:5");
    EXPECT_TRUE(CanDeleteRecord(shop, "DISCOUNTLIST", 5));
    CanDeleteRecordCheck() = saved;
}

// One leading % or * is removed and no more: "%%сыр" keeps its second sign, "кефир%" its final
// one, and a lone "*" leaves an empty text.
TEST(ShopLastLabelSearch, OneLeadingWildcardIsDropped) {
    TShop shop;
    const std::pair<const char*, const char*> cases[] = {
        {"%молоко", "молоко"}, {"*хлеб", "хлеб"}, {"%%сыр", "%сыр"}, {"кефир%", "кефир%"}, {"", ""}, {"*", ""}};
    for (const auto& [typed, kept] : cases) {
        shop.SetLastLabelSearch(typed);
        EXPECT_EQ(shop.GetLastLabelSearch(), kept) << typed;
    }
}

} // namespace
