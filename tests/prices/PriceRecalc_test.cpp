// Recalculation of the price list by the column formulas: every item or the
// marked ones (later columns seeing this run's prices), the questions first,
// all prices in one transaction.

#include "prices/PriceRecalc.h"

#include "core/data/SelectRows.h"
#include "goods/GoodsFixture.h"
#include "prices/csDocPrice.h"

#include <gtest/gtest.h>

namespace {

class PriceRecalcTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {"UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (7, 'Прайс', 1) MATCHING (Id)",
                                "INSERT INTO Label (Id, Code, FullName) VALUES (41, 'R1', 'Рис')",
                                "INSERT INTO Label (Id, Code, FullName) VALUES (42, 'R2', 'Рожь')",
                                "INSERT INTO CurrencyList (Id, Code, Name) VALUES (2, 'USD', 'Доллар')"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        setting("ПРАЙС", "NPrice", skInteger, "3");
        for (const char* s : {"ПРАЙС_1", "ПРАЙС_2", "ПРАЙС_3"}) setting(s, "Round", skInteger, "2");
        setting("ПРАЙС_1", "Formula", skFormula, "LABELCENA.LASTCENA_P*2");
        setting("ПРАЙС_2", "Formula", skFormula, "");
        setting("ПРАЙС_3", "Formula", skFormula, "CENAPRICE1*1.5");
        shop->PriceSetting(7);
        resetPrices();
        boxes.clear();
    }
    void resetPrices() {
        for (const char* sql : {"DELETE FROM LabelCena WHERE IdShop = 7", "DELETE FROM CenaAction",
                                "DELETE FROM DocPriceRow", "DELETE FROM DocPrice",
                                "INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, CenaPrice1, CenaPrice2, CenaPrice3) "
                                "VALUES (41, 7, 10, 1, 5, 0)",
                                "INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, CenaPrice1, CenaPrice2, CenaPrice3) "
                                "VALUES (42, 7, 20, 1, 5, 0)"})
            exec(sql);
    }
    void TearDown() override {
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    static std::string prices(int IdLabel) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT CenaPrice1, CenaPrice2, CenaPrice3 FROM LabelCena WHERE IdShop = 7 "
                                           "AND IdLabel = :L",
                                           {{"L", qx::db::Value(IdLabel)}});
        std::string out;
        for (size_t c = 0; c < 3; ++c) out += (c ? " " : "") + Currency::fromDouble(r.Rows[0][c].asDouble()).toString();
        return out;
    }
};

TEST_F(PriceRecalcTest, EveryItemGetsItsFormulaColumnsAndAColumnWithoutFormulaStays) {
    TPriceRecalc r(*shop, 7);
    ASSERT_TRUE(r.Prepare());
    EXPECT_EQ(r.Formulas().size(), 2u);
    ASSERT_TRUE(r.Run({41, 42}, false)) << r.LastError;
    EXPECT_EQ(prices(41), "20 5 30");
    EXPECT_EQ(prices(42), "40 5 60");
    EXPECT_EQ(value("SELECT COUNT(*) FROM CenaAction WHERE IdShop = 7").asInt64(), 4);
    // The same run again changes nothing and logs nothing.
    ASSERT_TRUE(r.Run({41, 42}, false));
    EXPECT_EQ(r.Written, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CenaAction WHERE IdShop = 7").asInt64(), 4);
}

TEST_F(PriceRecalcTest, TheMarkedRunUsesThisRunsPricesTheFullRunTheStoredOnes) {
    // Prices of group 7 go into its current price-change document, so the
    // stored column 1 stays 1.
    setting("ПРАЙС", "ShopsForDocPrice", skTableSet, "7");
    makeShop();
    MainShop = shop.get();
    goods->Shop = shop.get();
    shop->ShopLabel = goods.get();
    shop->UseDocPrice = true;
    shop->PriceSetting(7);
    exec("INSERT INTO DocPrice (Id, VidDoc, Status, ListIdShops) VALUES (70, 0, 0, ',7,')");
    TPriceRecalc marked(*shop, 7);
    ASSERT_TRUE(marked.Prepare());
    ASSERT_TRUE(marked.Run({41}, true)) << marked.LastError;
    EXPECT_EQ(prices(41), "1 5 0");
    EXPECT_EQ(value("SELECT CenaPrice1 || ' ' || CenaPrice3 FROM DocPriceRow WHERE IdLabel = 41").asString().substr(0, 2),
              "20");
    EXPECT_DOUBLE_EQ(value("SELECT CenaPrice3 FROM DocPriceRow WHERE IdLabel = 41").asDouble(), 30);
    TPriceRecalc all(*shop, 7);
    ASSERT_TRUE(all.Prepare());
    ASSERT_TRUE(all.Run({42}, false));
    EXPECT_DOUBLE_EQ(value("SELECT CenaPrice1 FROM DocPriceRow WHERE IdLabel = 42").asDouble(), 40);
    EXPECT_DOUBLE_EQ(value("SELECT CenaPrice3 FROM DocPriceRow WHERE IdLabel = 42").asDouble(), 1.5);
    shop->UseDocPrice = false;
}

TEST_F(PriceRecalcTest, ACancelledRateOrAFailedWriteWritesNothing) {
    setting("ПРАЙС_2", "Formula", skFormula, "CENAPRICE1*CURS(2)");
    setting("ПРАЙС_2", "IDCURRENCY", skTableValue, "2");
    makeShop();
    MainShop = shop.get();
    goods->Shop = shop.get();
    shop->ShopLabel = goods.get();
    TPriceRecalc r(*shop, 7);
    int asked = 0;
    r.AskRate = [&](int Currency) {
        ++asked;
        EXPECT_EQ(Currency, 2);
        return 0.0;
    };
    EXPECT_FALSE(r.Prepare());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Не установлен курс"});
    EXPECT_EQ(prices(41), "1 5 0");

    // A failure at the third price write leaves every price as it was.
    exec("CREATE GENERATOR PriceRecalcTestWrites");
    exec("CREATE EXCEPTION PriceRecalcTestFail 'third write'");
    exec("CREATE TRIGGER PriceRecalcTestFail FOR LabelCena BEFORE UPDATE AS BEGIN "
         "IF (GEN_ID(PriceRecalcTestWrites, 1) = 3) THEN EXCEPTION PriceRecalcTestFail; END");
    r.AskRate = [](int) { return 2.0; };
    ASSERT_TRUE(r.Prepare());
    EXPECT_FALSE(r.Run({41, 42}, false));
    exec("DROP TRIGGER PriceRecalcTestFail");
    exec("DROP EXCEPTION PriceRecalcTestFail");
    exec("DROP GENERATOR PriceRecalcTestWrites");
    EXPECT_EQ(prices(41), "1 5 0");
    EXPECT_EQ(prices(42), "1 5 0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM CenaAction WHERE IdShop = 7").asInt64(), 0);
    ASSERT_TRUE(r.Run({41}, false));
    EXPECT_EQ(prices(41), "20 40 30");
}

// An item whose formula cannot be evaluated, or whose price would be zero
// or below, keeps its price and is named in the run's message with the reason;
// the other items are written and the message counts both.
TEST_F(PriceRecalcTest, AFailingFormulaOrANegativePriceKeepsTheItemsPriceAndIsReported) {
    struct Case {
        const char* Formula;
        const char* Prices41;
        const char* Prices42;
        int Written;
        size_t Refused;
    };
    for (const Case& c : {
             // Division by zero for item 41 only.
             Case{"LABELCENA.LASTCENA_P/(LABELCENA.LASTCENA_P-10)", "1 5 1.5", "2 5 3", 3, 1},
             // A text operand.
             Case{"LABEL.FULLNAME*2", "1 5 1.5", "1 5 1.5", 2, 2},
             // A column the price table does not have.
             Case{"LABELCENA.NOSUCHCOLUMN*2", "1 5 1.5", "1 5 1.5", 2, 2},
             // Below zero for item 41 only.
             Case{"LABELCENA.LASTCENA_P-15", "1 5 1.5", "5 5 7.5", 3, 1},
             // Zero for item 41 only: no item is priced at nothing.
             Case{"LABELCENA.LASTCENA_P-10", "1 5 1.5", "10 5 15", 3, 1},
         }) {
        SCOPED_TRACE(c.Formula);
        resetPrices();
        setting("ПРАЙС_1", "Formula", skFormula, c.Formula);
        makeShop();
        MainShop = shop.get();
        goods->Shop = shop.get();
        shop->ShopLabel = goods.get();
        shop->PriceSetting(7);
        TPriceRecalc r(*shop, 7);
        ASSERT_TRUE(r.Prepare());
        ASSERT_TRUE(r.Run({41, 42}, false)) << r.LastError;
        EXPECT_EQ(prices(41), c.Prices41);
        EXPECT_EQ(prices(42), c.Prices42);
        EXPECT_EQ(r.Written, c.Written);
        ASSERT_EQ(r.Refused.size(), c.Refused);
        EXPECT_EQ(r.Refused[0].IdLabel, 41);
        EXPECT_EQ(r.Refused[0].Column, 1);
        EXPECT_FALSE(r.Refused[0].Reason.empty());
        // A refused price is neither written nor logged.
        EXPECT_EQ(value("SELECT COUNT(*) FROM CenaAction WHERE IdShop = 7 AND FieldCena = 'CENAPRICE1' AND "
                        "IdLabel = 41")
                      .asInt64(),
                  0);
        const std::string report = r.Report();
        EXPECT_EQ(report.rfind("Расчет закончен\nИзменено цен: " + std::to_string(c.Written) +
                                   "\nНе изменено из-за ошибки: " + std::to_string(c.Refused) + "\nR1 Рис, ",
                               0),
                  0u)
            << report;
        EXPECT_NE(report.find(r.Refused[0].Reason), std::string::npos) << report;
    }
}

} // namespace
