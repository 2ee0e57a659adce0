/*
 * Calls report functions by name against the test database and checks together the value returned,
 * the message boxes shown and the rows left in the tables. SetUp gives each test the same start: a
 * two-column price list, no stored price or price log for item 81, and an empty list of boxes. The
 * price tests read back LabelCena and CenaAction, while the name test compares item 82 in Label
 * and Kart with the count of rows in DocAction.
 */
#include "goods/GoodsReportRequests.h"

#include "GoodsFixture.h"
#include "core/report/ReportFunctions.h"
#include "goods/GoodsSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Goods 81 in group 47, whose price list has two columns: the first one and
// its double; and goods 82 of a category whose formula names the code.
class GoodsReportRequestsTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql :
             {"INSERT INTO Label (Id, Code, FullName, Ed) VALUES (81, '810', 'Чай', 'шт')",
              "INSERT INTO LabelCategory (Id, Name, FullNameFormula) VALUES (12, 'Соки', 'Сок д''Арк [CODE]')"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        setting("ПРАЙС", "NPrice", skInteger, "2");
        // The second column is derived: a CENAPRICE1 of 10 gives a CENAPRICE2 of 20. The tests
        // tell a plain write from a recalculation by whether this formula was applied.
        setting("ПРАЙС_2", "Formula", skFormula, "CENAPRICE1 * 2");
        shop->Service<TGoodsSettings>().DoProtokolLabelCena = true;
        user.WriteAction = true;
        MainShop = shop.get();
        // The group's two price columns are there, as the price list made them.
        for (const char* column : {"CENAPRICE1", "CENAPRICE2"})
            goods->SetPrice(47, 81, column, Currency(), TDateTime::today(), "", true);
        // SetPrice is called for its columns; the row it wrote goes again, so a test that expects
        // no stored price can count to zero.
        exec("DELETE FROM LabelCena WHERE IdLabel = 81");
        exec("DELETE FROM CenaAction WHERE IdLabel = 81");
        // The first reading of the two-column price list in a fresh database
        // asked to add the second column (yes); the tests start after it.
        boxes.clear();
    }
    void TearDown() override {
        // Cleared before the base tear-down, so that the global pointer is not left aimed at a
        // shop that may be gone.
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    static Variant call(const std::string& Name, std::vector<Variant> Args) {
        return qx::report::CallReportFunction(Name, Args);
    }
    Currency stored(const std::string& column) {
        return Currency::fromDouble(
            value("SELECT " + column + " FROM LabelCena WHERE IdShop = 47 AND IdLabel = 81").asDouble());
    }
    // Item 82 with old names on the item and on its card-index row.
    void oldNames(const std::string& Name) {
        // Both rows are deleted before they are inserted with the same Ids, so a test can call
        // this again to return to the old names. Clearing DocAction makes actions() count just
        // what the next call logs.
        exec("DELETE FROM Kart WHERE IdLabel = 82");
        exec("DELETE FROM Label WHERE Id = 82");
        exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, IdCategory) VALUES (82, '820', :N, :U, 12)",
             {{"N", qx::db::Value(Name)}, {"U", qx::db::Value(UpperCaseRus(Name))}});
        exec("INSERT INTO Kart (Id, IdLabel, NameLabel, NameLabel_IND) VALUES (8201, 82, :N, :U)",
             {{"N", qx::db::Value(Name)}, {"U", qx::db::Value(UpperCaseRus(Name))}});
        exec("DELETE FROM DocAction");
        goods->GetCategory(0);
    }
    std::string names() {
        return value("SELECT FullName || '|' || FullName_IND FROM Label WHERE Id = 82").asString() + "|" +
               value("SELECT NameLabel || '|' || NameLabel_IND FROM Kart WHERE Id = 8201").asString();
    }
    static int64_t actions() { return value("SELECT COUNT(*) FROM DocAction WHERE TableName = 'LABEL'").asInt64(); }
};

TEST_F(GoodsReportRequestsTest, ATargetWithoutItsPriceFieldOrANullPriceIsToldAndWritesNothing) {
    // The rejected forms: no third part, an empty third part, shop 0, and a complete target with a
    // null price, which the message shows as empty text.
    const struct {
        const char* target;
        Variant price;
        std::string shownPrice;
    } cases[] = {
        {"47;81", Variant(12.5), "12.5"},
        {"47;81;", Variant(12.5), "12.5"},
        {"0;81;CENAPRICE1", Variant(12.5), "12.5"},
        {"47;81;CENAPRICE1", Variant::null(), ""},
    };
    for (const char* function : {"SHOPWRITECENA", "ShopSetCena"}) {
        for (const auto& c : cases) {
            boxes.clear();
            const Variant result = call(function, {Variant(std::string(c.target)), c.price, Variant(std::string("x"))});
            EXPECT_EQ(result.asInt64(), 0) << c.target;
            const std::string upper = UpperCaseRus(function);
            // Comparing the whole vector requires exactly one box per call. The function's name
            // appears in capitals even when it was called as ShopSetCena.
            EXPECT_EQ(boxes, std::vector<std::string>{"Первый параметр процедуры '" + upper +
                                                      "' должен иметь формат: \n[IdShop];[IdLabel];[FieldCena]. "
                                                      "Передано: " + std::string(c.target) +
                                                      "\n Второй параметр - Цена: " + c.shownPrice})
                << c.target;
        }
    }
    EXPECT_TRUE(value("SELECT COUNT(*) FROM LabelCena WHERE IdLabel = 81").asInt64() == 0);
}

TEST_F(GoodsReportRequestsTest, WriteCenaWritesThatPriceOnlySetCenaRecalculatesItsDependants) {
    EXPECT_EQ(call("SHOPWRITECENA", {Variant(std::string("47;81;CENAPRICE2")), Variant(55.0),
                                     Variant(std::string("акция"))})
                  .asInt64(),
              1);
    EXPECT_EQ(stored("CenaPrice2"), Currency::fromDouble(55));
    // Only the named column changes: CENAPRICE2 became 55 though the formula would give 0 * 2, and
    // CENAPRICE1 stays 0.
    EXPECT_EQ(stored("CenaPrice1"), Currency::fromDouble(0));
    EXPECT_EQ(value("SELECT Prim FROM CenaAction WHERE IdShop = 47 AND IdLabel = 81 AND FieldCena = 'CENAPRICE2'")
                  .asString(),
              "акция (FR)");

    // Spaces around the parts, a lower-case column and a price given as text are accepted. Setting
    // the first column to 10 recalculates the second as 10 * 2 = 20, which replaces the 55 written
    // above.
    EXPECT_EQ(call("ShopSetCena", {Variant(std::string(" 47 ; 81 ; cenaprice1 ")), Variant(std::string("10")),
                                   Variant(std::string("новая"))})
                  .asInt64(),
              1);
    EXPECT_EQ(stored("CenaPrice1"), Currency::fromDouble(10));
    EXPECT_EQ(stored("CenaPrice2"), Currency::fromDouble(20));
    // Without a basic price column there is nothing to keep in range.
    EXPECT_EQ(call("SETBASICCENA", {Variant(47), Variant(81), Variant(99.0)}), Variant(true));
    EXPECT_EQ(stored("CenaPrice1"), Currency::fromDouble(10));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GoodsReportRequestsTest, RepairLabelFullNameChangesItemAndCardIndexTogetherOrNeither) {
    // Already right: nothing written.
    oldNames("Сок д'Арк 820");
    EXPECT_EQ(call("REPAIRLABELFULLNAME", {Variant(82)}), Variant(true));
    EXPECT_EQ(actions(), 0);

    // An apostrophe in the new name: item, card index and log change together.
    oldNames("старое");
    EXPECT_EQ(call("RepairLabelFullName", {Variant(82)}), Variant(true));
    EXPECT_EQ(names(), "Сок д'Арк 820|СОК Д'АРК 820|Сок д'Арк 820|СОК Д'АРК 820");
    EXPECT_EQ(actions(), 1);

    // The card-index write fails: neither the item nor the log keep anything.
    oldNames("старое");
    exec("CREATE EXCEPTION RepairRefused 'refused'");
    exec("CREATE TRIGGER Kart_RepairRefused FOR Kart BEFORE UPDATE AS BEGIN "
         "IF (NEW.IdLabel = 82) THEN EXCEPTION RepairRefused; END");
    // The result is kept in a variable so that trigger and exception are dropped before anything
    // is checked. The trigger goes first because it uses the exception.
    const Variant failed = call("REPAIRLABELFULLNAME", {Variant(82)});
    exec("DROP TRIGGER Kart_RepairRefused");
    exec("DROP EXCEPTION RepairRefused");
    EXPECT_EQ(failed, Variant(false));
    EXPECT_EQ(names(), "старое|СТАРОЕ|старое|СТАРОЕ");
    EXPECT_EQ(actions(), 0);
    // The failed repair must also close its transaction, or later statements on this connection
    // would run inside it.
    EXPECT_FALSE(conn->IsGlobalTransaction);

    // An unknown item.
    EXPECT_EQ(call("REPAIRLABELFULLNAME", {Variant(99999)}), Variant(false));
}

} // namespace
