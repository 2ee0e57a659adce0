/*
 * Runs the price and stock functions offered to scripts through small compiled scripts and checks
 * what they leave in the price table, in the price history and in the message boxes. The fixture
 * sets up a two-column price list and registers the script classes; each price test first writes
 * known prices and empties the item's history, then calls a function and compares the rows. The
 * stock inquiry is tested against a replaceable handler, which has to be unset again because it
 * outlives the test.
 */
#include "goods/PriceScriptFunctions.h"

#include "GoodsFixture.h"
#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "core/script/ScriptError.h"
#include "goods/GoodsSettings.h"
#include "trade/forms/ReportHotKeys.h"

#include <gtest/gtest.h>

namespace {

Currency amount(double v) { return Currency::fromDouble(v); }

// Goods 71 and 72 with the markup range 10 % to 30 % in group 47, whose
// price list has two columns: the basic first one and its double.
class PriceScriptFunctionsTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql :
             {"INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, Nacenka1, Nacenka2) VALUES (71, '710', 'Чай', "
              "'шт', 1, 10, 30)",
              "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, Nacenka1, Nacenka2) VALUES (72, '720', 'Кофе', "
              "'шт', 1, 10, 30)"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        setting("ПРАЙС", "NPrice", skInteger, "2");
        setting("ПРАЙС", "NPriceBasic", skInteger, "1");
        // The second price follows from the first by this formula, so a basic price of 10 must
        // give 20 wherever dependants are recalculated.
        setting("ПРАЙС_2", "Formula", skFormula, "CENAPRICE1 * 2");
        shop->Service<TGoodsSettings>().DoProtokolLabelCena = true;
        MainShop = shop.get();
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
    }
    void TearDown() override {
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    ::Variant run(const std::string& expression) {
        // The text lands after the assignment to R. A procedure can be run by putting 0; before
        // it: R takes the 0 and the call becomes a statement of its own.
        qx::script::Script s;
        s.setText("var R: Variant;\nbegin\n R := " + expression + ";\nend.");
        EXPECT_TRUE(s.compile()) << s.errorMessage();
        s.execute();
        return s.variable("R");
    }
    // The item's prices as the goods service writes them, without history.
    void prices(int idLabel, double last, double basic, double second) {
        // Starts from no price row, writes the three prices with the history switched off, then
        // switches it on for the function under test. The last delete clears what earlier steps of
        // the same test recorded, so history counts from zero.
        exec("DELETE FROM LabelCena WHERE IdLabel = :L", {{"L", qx::db::Value(idLabel)}});
        shop->Service<TGoodsSettings>().DoProtokolLabelCena = false;
        const TDateTime today = TDateTime::today();
        goods->SetPrice(47, idLabel, "LASTCENA_P", amount(last), today, "", true);
        goods->SetPrice(47, idLabel, "CENAPRICE1", amount(basic), today, "", true);
        goods->SetPrice(47, idLabel, "CENAPRICE2", amount(second), today, "", true);
        shop->Service<TGoodsSettings>().DoProtokolLabelCena = true;
        exec("DELETE FROM CenaAction WHERE IdLabel = :L", {{"L", qx::db::Value(idLabel)}});
    }
    Currency stored(int idLabel, const std::string& column) {
        return Currency::fromDouble(
            value("SELECT " + column + " FROM LabelCena WHERE IdShop = 47 AND IdLabel = :L", {{"L", qx::db::Value(idLabel)}})
                .asDouble());
    }
    int64_t history(int idLabel) {
        return value("SELECT COUNT(*) FROM CenaAction WHERE IdShop = 47 AND IdLabel = :L", {{"L", qx::db::Value(idLabel)}})
            .asInt64();
    }
};

TEST_F(PriceScriptFunctionsTest, BasicPriceInsideTheMarkupRangeStaysOutsideItIsWrittenWithItsDependants) {
    // Last purchase 100: the range is 110 to 130.
    prices(71, 100, 120, 7);
    // 150 is not written, since the present 120 lies between 110 and 130. The function still
    // returns true, and the second price keeps its 7, which shows that nothing was recalculated.
    EXPECT_TRUE(run("SetBasicCena(47, 71, 150)").toBool());
    EXPECT_EQ(stored(71, "CenaPrice1"), amount(120));
    EXPECT_EQ(stored(71, "CenaPrice2"), amount(7));
    EXPECT_EQ(history(71), 0);

    prices(71, 100, 200, 7);
    // 200 is above 130, so 125.5 is written and the formula gives 251. Each of the two written
    // prices leaves a history row.
    EXPECT_TRUE(run("SetBasicCena(47, 71, 125.5)").toBool());
    EXPECT_EQ(stored(71, "CenaPrice1"), amount(125.5));
    EXPECT_EQ(stored(71, "CenaPrice2"), amount(251));
    EXPECT_EQ(value("SELECT Prim FROM CenaAction WHERE IdShop = 47 AND IdLabel = 71 AND FieldCena = 'CENAPRICE1'")
                  .asString(),
              "<SetBasicCena> ");
    EXPECT_EQ(history(71), 2);
}

TEST_F(PriceScriptFunctionsTest, SetCenaRecalculatesWriteCenaWritesOnePriceAFailureGivesFalse) {
    prices(72, 5, 8, 16);
    EXPECT_TRUE(run("SetCena(47, 72, 'CenaPrice1', 10, EncodeDate(2025, 1, 1), 'акция')").toBool());
    EXPECT_EQ(stored(72, "CenaPrice1"), amount(10));
    EXPECT_EQ(stored(72, "CenaPrice2"), amount(20));
    EXPECT_EQ(value("SELECT Prim FROM CenaAction WHERE IdShop = 47 AND IdLabel = 72 AND FieldCena = 'CENAPRICE1'")
                  .asString(),
              "акция");

    // The second price stays at 20 although the formula would give 22. One more history row joins
    // the two left by SetCena, making three.
    EXPECT_TRUE(run("WriteCena(47, 72, 'cenaprice1', 11, EncodeDate(2025, 1, 2), '', True)").toBool());
    EXPECT_EQ(stored(72, "CenaPrice1"), amount(11));
    EXPECT_EQ(stored(72, "CenaPrice2"), amount(20));
    EXPECT_EQ(history(72), 3);

    boxes.clear();
    // A text that is not a plain column name ends in false and one message, with no history row
    // added.
    EXPECT_FALSE(run("WriteCena(47, 72, 'CENA_R; DROP', 1, EncodeDate(2025, 1, 2), '', True)").toBool());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(history(72), 3);
}

TEST_F(PriceScriptFunctionsTest, StockInquiryTakesOnlyJsonMembersAndSaysWhenItIsNotBuilt) {
    const struct {
        const char* text;
        bool ok;
        const char* members;
    } cases[] = {
        {"", true, ""},
        {" \"region\":\"юг\" ", true, "\"region\":\"\\u044E\\u0433\""},
        {"\"a\":1, \"b\":[true,null]", true, "\"a\":1,\"b\":[true,null]"},
        {"\"a\":1}, {\"b\":2", false, ""},
        {"\"a\":1}, \"code\":\"x", false, ""},
        {"1, 2", false, ""},
        {"\"a\":", false, ""},
    };
    // Accepted members come back in one form, without outer spaces and with letters beyond ASCII
    // escaped. Texts that close the object early, such as the one with a brace after 1, are
    // refused.
    for (const auto& c : cases) {
        std::string members = "?";
        EXPECT_EQ(NormalizeJsonMembers(c.text, members), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(members, c.members) << c.text;
        }
    }

    boxes.clear();
    // Without a handler the script call does not fail, it shows a message.
    SetShowStockFromServer(nullptr);
    run("0; GetInventoryfromREST('http://stock/', ' 710 ', '\"a\":1', 5)");
    EXPECT_EQ(boxes, std::vector<std::string>{"Запрос остатков по сети в этой версии программы не подключен"});

    std::vector<std::string> asked;
    SetShowStockFromServer([&asked](const std::string& Url, const std::string& Code, const std::string& Constant,
                                    int IdOwner) { asked = {Url, Code, Constant, std::to_string(IdOwner)}; });
    run("0; GetInventoryfromREST('http://stock/', ' 710 ', '\"a\" : 1', 5)");
    // The code arrives trimmed and the members normalised, so the handler never sees the script's
    // own spacing.
    EXPECT_EQ(asked, (std::vector<std::string>{"http://stock/", "710", "\"a\":1", "5"}));
    // Emptied so that a call made in spite of the refused members would show.
    asked.clear();
    EXPECT_THROW(run("0; GetInventoryfromREST('http://stock/', '710', '\"a\":1}, \"code\":\"x', 5)"),
                 qx::script::RuntimeError);
    EXPECT_TRUE(asked.empty());
    // The handler holds a reference to the local vector and must not outlive it.
    SetShowStockFromServer(nullptr);
}

} // namespace
