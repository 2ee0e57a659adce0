/*
 * Checks the goods object against a database: item look-ups, categories, units, tax rates, price
 * writing with its log, price formulas and the building of item names. Three items and two
 * categories are inserted once for the suite, and the tests add the rows and settings they need.
 * The price tests use a different shop group id each, 41 to 49, so that their LabelCena rows do
 * not meet. Several tests point globals or the shop at objects of their own, such as MainShop,
 * csCurrency, the formula evaluator or a function library, and undo this before they end.
 */
#include "goods/ShopLabel.h"
#include "goods/GoodsSettings.h"
#include "goods/LabelKart.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "goods/LabelKartSave.h"

#include "GoodsFixture.h"
#include "core/data/ReportVariables.h"
#include "core/data/ShopTransaction.h"
#include "core/report/Report.h"
#include "platform/db/DataSet.h"
#include "references/AnyTableRecords.h"
#include "references/csCurrency.h"
#include "trade/core/ShopFormulaEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Currency money(double v) { return Currency::fromDouble(v); }
// Arguments go year, month, day, while the date texts in the SQL and in the expected results are
// written day first.
TDateTime day(int y, int m, int d) { return TDateTime::fromDate(y, m, d); }

class ShopLabelTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // Later tests calculate with these values: item 1 has NDS 20, NP 5 and Nacenka1 10, item 2
        // lies in the service category, and item 3 is the set whose parts PriceFormulas adds.
        for (const char* sql : {
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, NDS, NP, Nacenka1, Nacenka2) "
                 "VALUES (1, '100', 'Молоко', 'шт', 1, 20, 5, 10, 30)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, NDS, NP) VALUES (2, '200', 'Сыр', 'кг', 2, 10, 0)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (3, '300', 'Набор', 'шт', 1)",
                 "INSERT INTO LabelCategory (Id, Name, IsService) VALUES (1, 'Продукты', 0)",
                 "INSERT INTO LabelCategory (Id, Name, IsService) VALUES (2, 'Услуги', 1)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The column name is joined into the text because SQL cannot bind a column as a parameter.
    // NULL is returned as zero, so an expected zero does not tell an empty column from a stored 0.
    Currency stored(int idShop, int idLabel, const std::string& column) {
        const qx::db::Value v = value("SELECT " + column + " FROM LabelCena WHERE IdLabel = :L AND IdShop = :S",
                                      {{"L", qx::db::Value(idLabel)}, {"S", qx::db::Value(idShop)}});
        return v.isNull() ? Currency() : Currency::fromDouble(v.asDouble());
    }
    // Rows are counted for the item over all shop groups. The running totals expected in the price
    // test therefore hold only if no price of that item was logged in this database before.
    int64_t logRows(int idLabel) {
        return value("SELECT COUNT(*) FROM CenaAction WHERE IdLabel = :L", {{"L", qx::db::Value(idLabel)}}).asInt64();
    }
};

TEST_F(ShopLabelTest, LookUpsOfAnItemItsCategoryAndItsRightsCode) {
    EXPECT_EQ(goods->GetLabel(1).fieldByName("CODE").asString(), "100");
    EXPECT_TRUE(goods->GetLabel(99).isEmpty());
    EXPECT_TRUE(goods->GetLabelCena(1, 99).isEmpty());
    EXPECT_TRUE(goods->IsLabelService(2));
    EXPECT_FALSE(goods->IsLabelService(1));
    // The item that is not found is reported in a message box and the answer is false, so the list
    // of boxes is emptied first and must then hold just this one message.
    boxes.clear();
    EXPECT_FALSE(goods->IsLabelService(99));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "IsLabelService: Товар (Id = 99) не найден в справочнике !!!");

    exec("INSERT INTO TreeTask (Id, TypeOper, Id1) VALUES (500, 30403, 7)");
    // The code is the TypeOper of the TreeTask row whose Id1 equals the argument; with no such row
    // the answer is 0.
    EXPECT_EQ(goods->GetGoodsRightsId(7), 30403);
    EXPECT_EQ(goods->GetGoodsRightsId(8), 0);
    const int a = std::stoi(goods->NewLocalCode());
    EXPECT_EQ(std::stoi(goods->NewLocalCode()), a + 1);
}

TEST_F(ShopLabelTest, SettingsAreCreatedWithTheirDefaults) {
    EXPECT_EQ(goods->MakeLabelCode, 1);
    EXPECT_TRUE(goods->LocalCodeByGenId());
    EXPECT_TRUE(goods->UseBarCode);
    EXPECT_EQ(goods->ImageFileFieldName, "CODE");
    EXPECT_EQ(goods->LargeKoefName, "Стандарт");
    // Reading a setting that is absent stores its default, and it must be stored once: one row
    // whatever the case of its name.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSetting WHERE Upper(VarName) = 'ISTAXSBYPERIOD'").asInt64(), 1);
    // The list may be divided by commas or semicolons and contain blanks; the names come out
    // trimmed and in capitals. ReadSettings has to be called again, since the object holds the
    // values it read earlier.
    setting("ПАРТИОННЫЙ_УЧЕТ", "FieldsToUpdate", skString, " code; ed ,nds");
    goods->ReadSettings(settings);
    EXPECT_EQ(goods->FieldsToUpdate, (std::vector<std::string>{"CODE", "ED", "NDS"}));
}

TEST_F(ShopLabelTest, CategoriesOfAGroupAreTheUnionAndOneEmptyListLiftsTheLimit) {
    exec("INSERT INTO Type_oper (Id, Has_Row, IdShop, Status, Type_Spr) VALUES (11, 1, 5, 0, 110)");
    exec("INSERT INTO Type_oper (Id, Has_Row, IdShop, Status, Type_Spr) VALUES (12, 1, 6, 0, 120)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Status, LabelCategories) VALUES (1101, 110, 0, '1,2')");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Status, LabelCategories) VALUES (1102, 110, 0, '2,3,')");
    // This section has an empty list but Status -1, so it is passed over. If it counted, the empty
    // list would lift the limit for group 5 and the result would be empty instead of the union of
    // 1,2 and 2,3.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Status, LabelCategories) VALUES (1103, 110, -1, '')");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Status, LabelCategories) VALUES (1201, 120, 0, '4')");
    // A list of blanks counts as empty: one such section means no limit for the whole group, even
    // though the other section names category 4. Group 7 has no sections and gives the same empty
    // answer.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Status, LabelCategories) VALUES (1202, 120, 0, '  ')");
    EXPECT_EQ(goods->GetShopCategories(5), ",1,2,3,");
    EXPECT_EQ(goods->GetShopCategories(6), "");
    EXPECT_EQ(goods->GetShopCategories(7), "");
    // The sections' lists are joined in the order of the sections, not as stored.
    exec("INSERT INTO Type_oper (Id, Has_Row, IdShop, Status, Type_Spr) VALUES (13, 1, 8, 0, 130)");
    // The section with the higher Id is inserted first on purpose. In Id order the lists are 5,7
    // and then 7,6, and the repeated 7 is dropped, giving 5,7,6; in stored order the result would
    // begin with 7.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Status, LabelCategories) VALUES (1302, 130, 0, '7,6')");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Status, LabelCategories) VALUES (1301, 130, 0, '5,7')");
    EXPECT_EQ(goods->GetShopCategories(8), ",5,7,6,");
    // Cached for the run.
    exec("UPDATE CommonSpr SET LabelCategories = '9' WHERE Id = 1101");
    EXPECT_EQ(goods->GetShopCategories(5), ",1,2,3,");
}

TEST_F(ShopLabelTest, PieceUnitsCompareTrimmedInCapitals) {
    exec("INSERT INTO EdList (Id, Name, IsWeight) VALUES (1, 'Шт', 0)");
    // A unit with IsWeight NULL counts as a piece unit just like one with 0. The comparison takes
    // the whole name, so the single letter in the last case does not match, and an empty unit is
    // never a piece unit.
    exec("INSERT INTO EdList (Id, Name, IsWeight) VALUES (2, 'упак', NULL)");
    exec("INSERT INTO EdList (Id, Name, IsWeight) VALUES (3, 'кг', 1)");
    const struct {
        const char* unit;
        bool piece;
    } cases[] = {{"шт", true}, {"  ШТ ", true}, {"Упак", true}, {"кг", false}, {"", false}, {"ш", false}};
    for (const auto& c : cases) EXPECT_EQ(goods->IsPieceUnit(c.unit), c.piece) << c.unit;
}

TEST_F(ShopLabelTest, PieceUnitsAreReadAgainOnceAUnitOfMeasureIsEdited) {
    exec("UPDATE OR INSERT INTO EdList (Id, Name, IsWeight) VALUES (31, 'рулон', 1) MATCHING (Id)");
    MainShop = shop.get();
    InstallPieceUnitCacheHook();
    // This first call fills the cached list while the unit is still a weight unit. The plain SQL
    // update after it does not touch the cache, so the old answer stays until the hook is told
    // that EdList was edited.
    EXPECT_FALSE(goods->IsPieceUnit("рулон"));
    exec("UPDATE EdList SET IsWeight = 0 WHERE Id = 31");
    // Another table's card leaves the list as read.
    ForgetAnyTableCaches("DISCOUNTLIST");
    EXPECT_FALSE(goods->IsPieceUnit("рулон"));
    ForgetAnyTableCaches("EdList");
    EXPECT_TRUE(goods->IsPieceUnit("рулон"));
    // The hooks and MainShop are global and would outlive this test's shop, so both are cleared.
    AnyTableCacheHooks() = {};
    MainShop = nullptr;
}

TEST_F(ShopLabelTest, TaxRatesByPeriodOrTheItemsOwn) {
    exec("INSERT INTO LabelTaxs (Id, IdLabel, CodeTax, DateBegin, DateEnd, TaxValue) "
         "VALUES (1, 1, 'NDS', '01.01.2024', '31.12.2024', 18)");
    // A period without an end date stays open, so a date in 2026 gets 22. A date before the first
    // period, or a tax with no periods such as NP, falls back to the rate on the item itself: 20
    // and 5.
    exec("INSERT INTO LabelTaxs (Id, IdLabel, CodeTax, DateBegin, DateEnd, TaxValue) "
         "VALUES (2, 1, 'NDS', '01.01.2025', NULL, 22)");
    const struct {
        bool byPeriod;
        const char* tax;
        TDateTime date;
        double rate;
    } cases[] = {
        {false, "NDS", day(2024, 6, 1), 20}, {false, "np", day(2024, 6, 1), 5},
        {true, "NDS", day(2024, 6, 1), 18},  {true, "nds", day(2026, 3, 1), 22},
        {true, "NDS", day(2023, 6, 1), 20},  {true, "NP", day(2024, 6, 1), 5},
    };
    for (const auto& c : cases) {
        goods->IsTaxsByPeriod = c.byPeriod;
        EXPECT_EQ(goods->GetTaxRate(1, c.tax, c.date), money(c.rate)) << c.tax << " " << c.byPeriod;
    }
}

TEST_F(ShopLabelTest, DateSebOnlyMovesEarlier) {
    exec("UPDATE Label SET DateSeb = NULL WHERE Id = 1");
    EXPECT_TRUE(goods->SetDateSeb(1, day(2025, 5, 10)));
    // The later date is not written, yet the call still returns true: the result does not say
    // whether the date moved.
    EXPECT_TRUE(goods->SetDateSeb(1, day(2025, 6, 10)));
    EXPECT_EQ(value("SELECT DateSeb FROM Label WHERE Id = 1").asString().substr(0, 10), "10.05.2025");
    EXPECT_TRUE(goods->SetDateSeb(1, day(2025, 4, 1)));
    EXPECT_EQ(value("SELECT DateSeb FROM Label WHERE Id = 1").asString().substr(0, 10), "01.04.2025");
}

TEST_F(ShopLabelTest, PriceWritesStoreWhatChangedAndLogIt) {
    // The number of decimals is set for each price column: two for the first and none for the
    // second, so 10.004 is stored as 10.00 and 12.6 as 13.
    setting("ПРАЙС", "NPrice", skInteger, "2");
    setting("ПРАЙС_1", "Round", skInteger, "2");
    setting("ПРАЙС_2", "Round", skInteger, "0");
    const int shopId = 41;
    const struct {
        const char* name;
        const char* column;
        double value;
        int currency;
        bool changed;
        double stored;
        int64_t logs;  // log rows of the item after the step
    } steps[] = {
        {"first price makes the row", "CenaPrice1", 10.004, 0, true, 10.0, 1},
        {"equal after rounding", "CENAPRICE1", 9.996, 0, false, 10.0, 1},
        {"column of no decimals", "CenaPrice2", 12.6, 0, true, 13.0, 2},
        {"accounting price", "Cena_R", 7.5, 0, true, 7.5, 3},
        {"last purchase", "LastCena_P", 5.0, 0, true, 5.0, 4},
        {"last purchase 0.004 more: stored, not logged", "LASTCENA_P", 5.004, 0, true, 5.004, 4},
        {"same last purchase in another currency", "LASTCENA_P", 5.004, 3, true, 5.004, 4},
        {"same last purchase and currency", "LASTCENA_P", 5.004, 3, false, 5.004, 4},
    };
    // The steps build on each other and cannot be reordered: each starts from the price and
    // currency left by the one before, and the log counts are running totals. For example, 9.996
    // rounds to 10.00, equals the stored price and reports no change. A changed currency alone
    // counts as a change but adds no log row.
    for (const auto& s : steps) {
        EXPECT_EQ(goods->SetPriceEx(shopId, 1, s.column, money(s.value), s.currency, day(2025, 3, 4), "р", true),
                  s.changed)
            << s.name;
        EXPECT_EQ(stored(shopId, 1, s.column), money(s.stored)) << s.name;
        EXPECT_EQ(logRows(1), s.logs) << s.name;
    }
    EXPECT_EQ(value("SELECT IdLastCurrency FROM LabelCena WHERE IdLabel = 1 AND IdShop = 41").asInt64(), 3);
    EXPECT_EQ(value("SELECT DateOfCena_R FROM LabelCena WHERE IdLabel = 1 AND IdShop = 41").asString().substr(0, 10),
              "04.03.2025");
    // The column was passed as Cena_R but is logged in capitals, together with the user's id and
    // the note given to the call.
    EXPECT_EQ(value("SELECT FieldCena || ' ' || IdUser || ' ' || Prim FROM CenaAction "
                    "WHERE IdLabel = 1 AND FieldCena = 'CENA_R'")
                  .asString(),
              "CENA_R 1 р");
    EXPECT_EQ(goods->GetPrice(shopId, 1, "cenaprice2"), money(13));
    // An item without a price row reads as zero and not as an error.
    EXPECT_EQ(goods->GetPrice(shopId, 99, "cenaprice2"), Currency());

    // Without the log setting nothing is logged.
    shop->Service<TGoodsSettings>().DoProtokolLabelCena = false;
    EXPECT_TRUE(goods->SetPrice(shopId, 1, "CENAPRICE1", money(11), day(2025, 3, 4), "", true));
    EXPECT_EQ(logRows(1), 4);
    shop->Service<TGoodsSettings>().DoProtokolLabelCena = true;
    // The column name becomes part of the SQL text, so a name that is not a known form of price
    // column is refused with an exception.
    EXPECT_THROW(goods->SetPrice(shopId, 1, "CENA_R; DROP", money(1), day(2025, 3, 4), "", true),
                 std::invalid_argument);
}

TEST_F(ShopLabelTest, GroupsByPriceDocumentsWritePriceListColumnsIntoTheDraftDocument) {
    setting("ПРАЙС", "NPrice", skInteger, "2");
    setting("ПРАЙС", "ShopsForDocPrice", skTableSet, "43");
    // The draft applies to group 43 because ListIdShops holds its id between commas; the price
    // list columns written below land in this document's rows.
    exec("INSERT INTO DocPrice (Id, VidDoc, Status, ListIdShops) VALUES (4301, 0, 0, ',43,')");
    goods->SetPrice(43, 1, "CENAPRICE1", money(3), day(2025, 1, 1), "", true);  // written while documents are off
    shop->UseDocPrice = true;
    EXPECT_TRUE(goods->SetPrice(43, 1, "CENAPRICE1", money(4), day(2025, 1, 2), "", true));
    EXPECT_TRUE(goods->SetPrice(43, 2, "CENAPRICE1", money(8), day(2025, 1, 2), "", true));
    // The accounting price is not a price list column, so it goes straight to LabelCena even while
    // documents are on. CENAPRICE1 there keeps the 3 written earlier, and the new 4 and 8 are
    // found in the document as one row per item.
    EXPECT_TRUE(goods->SetPrice(43, 1, "CENA_R", money(6), day(2025, 1, 2), "", true));
    EXPECT_EQ(stored(43, 1, "CENA_R"), money(6));
    EXPECT_EQ(stored(43, 1, "CENAPRICE1"), money(3));
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocPriceRow WHERE IdDocPrice = 4301").asInt64(), 2);
    EXPECT_EQ(value("SELECT CenaPrice1 FROM DocPriceRow WHERE IdLabel = 2").asDouble(), 8);
    shop->UseDocPrice = false;
}

TEST_F(ShopLabelTest, ADependentChainStoresEveryColumnThatDiffers) {
    setting("ПРАЙС_IDSHOP0", "NPrice", skInteger, "3");  // not the list of group 44
    setting("ПРАЙС", "NPrice", skInteger, "3");
    // The columns form a chain: the second is twice the first and the third is the second plus
    // one. A column may be named with its table or without it.
    setting("ПРАЙС_2", "Formula", skFormula, "LABELCENA.CENAPRICE1 * 2");
    setting("ПРАЙС_3", "Formula", skFormula, "CENAPRICE2 + 1");
    // The first dependent column already holds its value; the second does not.
    goods->SetPrice(44, 1, "CENAPRICE1", money(10), day(2025, 1, 1), "", true);
    goods->SetPrice(44, 1, "CENAPRICE2", money(20), day(2025, 1, 1), "", true);
    // The first column is already 10 and the second already 20, so the recalculation must not stop
    // at a column that has not changed: the third still has to become 21, and that alone makes the
    // result true. The same call repeated finds nothing to write and returns false.
    EXPECT_TRUE(goods->SetPriceAndRecalc(44, 1, "CENAPRICE1", money(10), day(2025, 1, 1), ""));
    EXPECT_EQ(stored(44, 1, "CENAPRICE2"), money(20));
    EXPECT_EQ(stored(44, 1, "CENAPRICE3"), money(21));
    EXPECT_FALSE(goods->SetPriceAndRecalc(44, 1, "CENAPRICE1", money(10), day(2025, 1, 1), ""));
    // The new price runs through the whole chain: 1.5 gives 3, and 3 gives 4.
    EXPECT_TRUE(goods->SetPriceAndRecalc(44, 1, "CENAPRICE1", money(1.5), day(2025, 1, 1), ""));
    EXPECT_EQ(stored(44, 1, "CENAPRICE2"), money(3));
    EXPECT_EQ(stored(44, 1, "CENAPRICE3"), money(4));
    // The note names the column where the change began, CENAPRICE1, although the third column is
    // calculated from the second. CenaNew = 4 picks the row of the last recalculation and not the
    // one that stored 21.
    EXPECT_EQ(value("SELECT Prim FROM CenaAction WHERE IdLabel = 1 AND IdShop = 44 AND FieldCena = 'CENAPRICE3' "
                    "AND CenaNew = 4")
                  .asString(),
              "Пересчет по формуле в связи с изменением 'CENAPRICE1'");
}

TEST_F(ShopLabelTest, PriceFormulas) {
    exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, Cena_R) VALUES (1, 45, 4, 6)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, Cena_R) VALUES (2, 45, 10, 1)");
    // Item 3 has no price of its own here. A LABELCALCULATION name in a formula stands for the sum
    // over its parts, price times Kol: 4 * 2 + 10 * 0.5 = 13.
    exec("INSERT INTO LabelCalculation (Id, IdLabelParent, IdLabel, Kol) VALUES (1, 3, 1, 2)");
    exec("INSERT INTO LabelCalculation (Id, IdLabelParent, IdLabel, Kol) VALUES (2, 3, 2, 0.5)");
    const struct {
        int item;
        std::vector<std::string> lines;
        double result;
        bool error;
    } cases[] = {
        {1, {"LASTCENA_P * 1.5"}, 6, false},
        {1, {"LABELCENA.LASTCENA_P +", "LABELCENA.CENA_R"}, 10, false},
        {3, {"LABELCALCULATION.LASTCENA_P"}, 13, false},
        {1, {"LABEL.NACENKA1 + CURS(0)"}, 11, false},
        {1, {"BEGIN", "  RESULT := LABELCENA.CENA_R * 3 + CURS(0);", "END"}, 19, false},
        {99, {"LASTCENA_P + 2"}, 2, false},
        {1, {""}, 0, false},
        {1, {"CURS(0"}, 0, true},
        {1, {"NOSUCHNAME + 1"}, 0, true},
    };
    // Lines are joined into one expression, so 4 + 6 split over two lines gives 10, and a BEGIN
    // block returns what it assigns to RESULT. CURS(0) is 1, which makes 6 * 3 + 1 = 19. The
    // prices of an unknown item count as zero, leaving 2.
    for (const auto& c : cases) {
        EXPECT_EQ(goods->CalcPriceByFormula(45, c.item, c.lines, day(2025, 1, 1)), money(c.result)) << c.lines[0];
        // A failed formula gives zero, and so does an empty one, which is no error. A caller can
        // tell the two apart only by FormulaError.
        EXPECT_EQ(!goods->FormulaError.empty(), c.error) << c.lines[0] << ": " << goods->FormulaError;
    }
}

// A price formula is computed by the business object's formula parser: a
// function of a report function library and a report variable work in it,
// which the bare expression engine does not know.
// The goods card's name formula in braces runs on the same evaluator: a
// function of a report library and a report variable work in it, and a
// quote inside a value stays text.
TEST_F(ShopLabelTest, TheCardsNameFormulaKnowsTheReportFunctionsAndVariables) {
    // The function puts its argument in angle brackets, so the result shows both that it was
    // called and that the quoted name reached it unchanged.
    struct Tags : qx::report::TfrFunctionLibrary {
        Tags() { List = {"INTAGS"}; }
        void DoFunction(const std::string&, std::vector<Variant>& args, Variant& value) override {
            value = Variant("<" + args.at(0).asString() + ">");
        }
    } tags;
    qx::report::frRegisterFunctionLibrary(&tags);
    ReportVariables().Set("SORT", Variant("высший"));
    // The two sources are searched together: GOODSNAME comes from the user's strings and ED from
    // the field values, while FR.SORT is the report variable set above.
    TRecordStrings user;
    user.Add("GOODSNAME=Чай 'Цейлон'");
    TFieldList values;
    values.Set("ED", "шт");
    // In braces the text is an expression, in which a field in square brackets is a value. The
    // quotes around the second word of the name must not end a string literal there.
    EXPECT_EQ(LabelKartFullName("{INTAGS([GOODSNAME]) + ' ' + [ED] + ' ' + FR.SORT}", user, values, true),
              "<Чай 'Цейлон'> шт высший");
    // Not braced: the values are put into the text as they are.
    EXPECT_EQ(LabelKartFullName("[GOODSNAME]  [ED]", user, values, true), "Чай 'Цейлон' шт");
    // The registry holds a pointer to a local object, so the library has to be taken out before
    // the function returns.
    qx::report::frUnRegisterFunctionLibrary(&tags);
}

TEST_F(ShopLabelTest, PriceFormulasKnowTheReportFunctionsAndVariables) {
    // Rounds up to the next ten, which makes the expected values easy to follow: 14 * 1.5 = 21
    // becomes 30, and the report variable adds 3 for 33; 6 becomes 10 and is multiplied by
    // CURS(0), which is 1.
    struct Rounding : qx::report::TfrFunctionLibrary {
        Rounding() { List = {"UPTOTEN"}; }
        void DoFunction(const std::string&, std::vector<Variant>& args, Variant& value) override {
            value = Variant(std::ceil(args.at(0).asDouble() / 10) * 10);
        }
    } rounding;
    qx::report::frRegisterFunctionLibrary(&rounding);
    ReportVariables().Set("NADBAVKA", Variant(3));
    exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, Cena_R) VALUES (1, 48, 14, 6)");
    const struct {
        std::vector<std::string> lines;
        double result;
    } cases[] = {
        {{"UPTOTEN(LASTCENA_P * 1.5) + FR.NADBAVKA"}, 33},
        {{"UPTOTEN(LABELCENA.CENA_R) *", "CURS(0)"}, 10},
        {{"LABEL.NACENKA1 + UPTOTEN(1)"}, 20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(goods->CalcPriceByFormula(48, 1, c.lines, day(2025, 1, 1)), money(c.result)) << c.lines[0];
        EXPECT_EQ(goods->FormulaError, "") << c.lines[0];
    }
    // The rate of a currency of the business object goes into the formula.
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
    TcsCurrency currency(MainConnectionName);
    currency.LoadMainCurrency();
    // The rate is set for 1 December and asked for on 1 January, so the latest earlier rate
    // applies: 14 / 80 * 100 = 17.5, rounded up to 20.
    ASSERT_TRUE(currency.SetRate(2, day(2024, 12, 1), 80));
    shop->csCurrency = &currency;
    EXPECT_EQ(goods->CalcPriceByFormula(48, 1, {"UPTOTEN(LASTCENA_P / CURS(2) * 100)"}, day(2025, 1, 1)), money(20));
    EXPECT_EQ(goods->FormulaError, "");
    shop->csCurrency = nullptr;
    // Without the reports module the bare engine knows neither.
    const TShopFormulaEvaluator installed = ShopFormulaEvaluator();
    ASSERT_TRUE(installed);
    ShopFormulaEvaluator() = nullptr;
    // The same formula that gave 33 above now gives zero and an error text, as neither the
    // function nor the variable is known.
    EXPECT_EQ(goods->CalcPriceByFormula(48, 1, cases[0].lines, day(2025, 1, 1)), Currency());
    EXPECT_NE(goods->FormulaError, "");
    ShopFormulaEvaluator() = installed;
    qx::report::frUnRegisterFunctionLibrary(&rounding);
    ReportVariables().Remove("NADBAVKA");
}

// The last purchase price in the wanted currency, else in the base one
// converted by the stored currency's formula; the base currency's own id
// counts as 0 on either side.
TEST_F(ShopLabelTest, LastPurchasePriceInTheWantedOrTheBaseCurrency) {
    // LoadMainCurrency has to find Id 11, so currencies left in the tables are removed first;
    // another row marked as main would make the choice uncertain.
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (11, 'RUR', 'Рубль', 1, 2, 2)");
    // The extra factor 2 tells the formula from a plain multiplication by the rate: 3 * 5 would
    // give 15, while the stored formula gives 30.
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (12, 'EUR', 'Евро', 0, 'S* CURS * 2', 'S/ CURS', 2, 2)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, IdLastCurrency) VALUES (1, 49, 3, 12)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, IdLastCurrency) VALUES (2, 49, 7, 11)");
    TcsCurrency currency(MainConnectionName);
    currency.LoadMainCurrency();
    ASSERT_EQ(currency.IdMainCurrency, 11);
    ASSERT_TRUE(currency.SetRate(12, day(2025, 1, 1), 5));
    shop->csCurrency = &currency;
    const struct {
        int item, wanted;
        double price;
        int used;
    } cases[] = {
        {1, 12, 3, 12},   // the stored currency itself
        {1, 0, 30, 0},    // by the formula: 3 * 5 * 2
        {1, 11, 30, 0},   // the base currency's id is the base
        {2, 0, 7, 0},     // stored in the base currency under its id
        {2, 12, 7, 0},    // never into another currency
    };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so a call that leaves the used currency unset is
        // noticed.
        int used = -1;
        EXPECT_EQ(goods->GetLastPurchasePrice(49, c.item, c.wanted, day(2025, 2, 1), used), money(c.price))
            << c.item << " in " << c.wanted;
        EXPECT_EQ(used, c.used) << c.item << " in " << c.wanted;
    }
    shop->csCurrency = nullptr;
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
}

TEST_F(ShopLabelTest, BasicPriceIsKeptInsideTheMarkupRange) {
    // With no basic price column set the call has nothing to do and still returns true; the
    // accounting price stays at zero.
    EXPECT_TRUE(goods->SetBasicPrice(46, 1, money(1)));  // no basic column: nothing
    EXPECT_EQ(stored(46, 1, "CENA_R"), Currency());
}

TEST_F(ShopLabelTest, TwoWorkstationsAddingOnePriceColumnStoreBothPrices) {
    TqxSqlConnection second("SecondWorkstation");
    // The second connection opens the same database with the same parameters but under its own
    // name, and the other goods object works through it by that name.
    second.Params = db->params();
    second.IsROSupported = true;
    second.IsCustomSupported = true;
    second.Open();
    TShopLabel other("SecondWorkstation");
    // Both learn the columns before either adds CenaPrice7.
    goods->SetPrice(47, 1, "CENA_R", money(1), day(2025, 1, 1), "", true);
    other.SetPrice(47, 2, "CENA_R", money(1), day(2025, 1, 1), "", true);
    EXPECT_TRUE(goods->SetPrice(47, 1, "CENAPRICE7", money(70), day(2025, 1, 1), "", true));
    // The first workstation has just added the column, but this object's list does not show it
    // yet. The write must cope with a column that already exists and still store 71.
    EXPECT_TRUE(other.SetPrice(47, 2, "CENAPRICE7", money(71), day(2025, 1, 1), "", true));
    EXPECT_EQ(stored(47, 1, "CENAPRICE7"), money(70));
    EXPECT_EQ(stored(47, 2, "CENAPRICE7"), money(71));
    EXPECT_EQ(stored(47, 1, "CENA_R"), money(1));
    // The column number is limited: a name with 100 at the end is refused and no column is added
    // for it.
    EXPECT_THROW(goods->SetPrice(47, 1, "CENAPRICE100", money(1), day(2025, 1, 1), "", true), std::invalid_argument);
    second.Close();
}

TEST_F(ShopLabelTest, FullNamesByTheCategoryFormula) {
    exec("INSERT INTO SprAttr (Id, Name) VALUES (3, 'Красный')");
    exec("INSERT INTO SprAttr (Id, Name) VALUES (7, 'Синий')");
    exec("INSERT INTO LabelCategory (Id, Name) VALUES (10, 'Одежда')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, FieldSpr) "
         "VALUES (901, 'LABEL', 10, 'CODE', 3, '')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, FieldSpr) "
         "VALUES (902, 'LABEL', 10, 'IDOWNER', 2, '0;0')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, FieldSpr) "
         "VALUES (903, 'LABEL', 10, 'ARTIKUL', 6, '0;0')");
    // The choices are separated by line breaks and counted from zero, so a stored 1 gives the
    // second one, and an index past the end, such as 5, gives empty text.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, ListValues) "
         "VALUES (904, 'LABEL', 10, 'IDSKIDKA', 10, 'малый' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'средний' || "
         "ASCII_CHAR(13) || ASCII_CHAR(10) || 'большой')");
    // This field is defined although its table has no such column; a formula that uses it gets
    // empty text instead of failing.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, AdditionTableName) "
         "VALUES (905, 'LABEL', 10, 'NOSUCH', 0, 'LABELCATEGORY')");
    const struct {
        const char* formula;
        const char* fullName;  // Label.FullName of the row
        const char* artikul;
        int idSkidka;
        bool doubleSpaces;
        const char* name;
    } cases[] = {
        {"Просто текст", "x", "", 0, false, "Просто текст"},
        {"[EDLARGE] [FULLNAME]", "Платье", "", 0, false, "Платье"},
        {"[FULLNAME] [CODE]  [IDOWNER]", "Платье", "", 0, false, "Платье 501  Синий"},
        {"[FULLNAME] [CODE]  [IDOWNER]", "Платье", "", 0, true, "Платье 501 Синий"},
        {"[ARTIKUL]", "", "3,7,", 0, false, "Красный, Синий"},
        {"[IDSKIDKA]", "", "", 1, false, "средний"},
        {"[IDSKIDKA]", "", "", 5, false, ""},
        {"[FULLNAME] [NOSUCH]", "Платье", "", 0, false, "Платье"},
        {"{[FULLNAME] + ' ' + [IDOWNER]}", "Д'Артаньян", "", 0, false, "Д'Артаньян Синий"},
        {"{[CODE] + 1}", "", "", 0, false, "502"},
    };
    // Each case puts its formula into the same category and inserts item 50 again. The category's
    // Id stays 10 throughout, so a copy kept from the previous case would supply the previous
    // formula.
    for (const auto& c : cases) {
        exec("UPDATE LabelCategory SET FullNameFormula = :F WHERE Id = 10", {{"F", qx::db::Value(c.formula)}});
        exec("DELETE FROM Label WHERE Id = 50");
        exec("INSERT INTO Label (Id, Code, FullName, IdCategory, IdOwner, Artikul, IdSkidka) "
             "VALUES (50, '501', :N, 10, 7, :A, :S)",
             {{"N", qx::db::Value(c.fullName)}, {"A", qx::db::Value(c.artikul)}, {"S", qx::db::Value(c.idSkidka)}});
        goods->ReplaceDoubleSpaces = c.doubleSpaces;
        goods->GetCategory(0);  // the category is read again
        std::string name;
        // Field names in brackets are replaced by readable values: IDOWNER 7 becomes its name, and
        // the list 3,7, becomes two names joined by a comma and a blank. Blanks left at either end
        // by an empty field are trimmed, while double blanks inside stay unless
        // ReplaceDoubleSpaces is on. In braces, code 501 plus 1 is added as a number and gives
        // 502.
        goods->MakeFullName(goods->GetLabel(50), name);
        EXPECT_EQ(name, c.name) << c.formula;
    }
    std::string text;
    goods->GetRefValueText("0;0", 3, text);
    EXPECT_EQ(text, "Красный");
    // The variable still holds the name found by the call before, so this also shows that the text
    // is emptied when the reference does not resolve.
    goods->GetRefValueText("9;0", 3, text);
    EXPECT_EQ(text, "");
    goods->GetRefValueText("1", 0, text);
    EXPECT_EQ(text, "");
}

// REPAIRLABELFULLNAME builds the item's name again by its category's
// formula and stores it on the item and its card-index rows, logged; a name
// already right writes nothing; an apostrophe is text like any other.
TEST_F(ShopLabelTest, RepairLabelFullNameStoresTheFormulasNameOnTheItemAndItsCards) {
    // The doubled apostrophe is SQL escaping; the stored formula holds one, and it stands outside
    // braces, so the text is used as it is with the code 601 put in.
    exec("INSERT INTO LabelCategory (Id, Name, FullNameFormula) VALUES (11, 'Соки', 'Сок д''Арк [CODE]')");
    exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, IdCategory) VALUES (60, '601', 'старое', 'СТАРОЕ', 11)");
    exec("INSERT INTO Kart (Id, IdLabel, NameLabel, NameLabel_IND) VALUES (6001, 60, 'старое', 'СТАРОЕ')");
    user.WriteAction = true;
    MainShop = shop.get();
    // The functions are registered before the global unit is reset and built again, so that the
    // new unit contains them when the scripts below are compiled.
    RegisterLabelKartScriptFunctions();
    qx::script::resetGlobalUnit();
    qx::script::globalUnit();
    auto repair = [](int id) {
        qx::script::Script s;
        s.setText("begin R := REPAIRLABELFULLNAME(" + std::to_string(id) + "); end.");
        // R has to exist before compilation, since the script assigns to it without declaring it;
        // the function's answer is read back from it after the run.
        s.setVariable("R", Variant(0));
        EXPECT_TRUE(s.compile()) << s.errorMessage();
        s.execute();
        return s.variable("R").toBool();
    };
    auto actions = [] {
        return value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 60 AND TableName = 'LABEL'").asInt64();
    };
    EXPECT_TRUE(repair(60));
    EXPECT_EQ(value("SELECT FullName FROM Label WHERE Id = 60").asString(), "Сок д'Арк 601");
    // The columns ending in _IND hold the name in capitals for searching, so they must be
    // rewritten together with the name on both the item and its card.
    EXPECT_EQ(value("SELECT FullName_IND FROM Label WHERE Id = 60").asString(), "СОК Д'АРК 601");
    EXPECT_EQ(value("SELECT NameLabel FROM Kart WHERE Id = 6001").asString(), "Сок д'Арк 601");
    EXPECT_EQ(value("SELECT NameLabel_IND FROM Kart WHERE Id = 6001").asString(), "СОК Д'АРК 601");
    EXPECT_EQ(actions(), 1);
    // The log note keeps the old name as well as the new one.
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE IdDoc = 60 AND TableName = 'LABEL'").asString(),
              "Восстановление наименования. старое После: Сок д'Арк 601");
    // Already right: nothing is written.
    EXPECT_TRUE(repair(60));
    EXPECT_EQ(actions(), 1);
    // An unknown item.
    EXPECT_FALSE(repair(99999));
    qx::script::resetGlobalUnit();
    MainShop = nullptr;
}

} // namespace
