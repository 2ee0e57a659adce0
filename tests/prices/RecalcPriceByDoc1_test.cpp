// New prices by invoice, per row: earlier columns' new prices in later
// formulas, the last purchase price from the price list or the document
// row, the basic column's default formula and currency, and the marks.

#include "prices/RecalcPriceByDoc1.h"

#include "goods/GoodsFixture.h"

#include <gtest/gtest.h>

namespace {

Currency byDocMoney(double v) { return Currency::fromDouble(v); }

// Prices item 901 in price list 9 with two price columns. The database rows and the row built by
// row() carry the same figures (last purchase price 80, stored prices 100 and 50), so a formula
// gives one result whichever of the two it draws on.
class RecalcPriceByDoc1Test : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {"UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (9, 'Опт', 1) MATCHING (Id)",
                                "INSERT INTO Label (Id, Code, FullName, Nacenka) VALUES (901, 'B1', 'Булка', 25)"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The shop has to exist before MainShop can point at it, and the column count and rounding are
    // written before PriceSetting(9) is called for the list.
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        setting("ПРАЙС", "NPrice", skInteger, "2");
        for (const char* s : {"ПРАЙС_1", "ПРАЙС_2"}) setting(s, "Round", skInteger, "2");
        shop->PriceSetting(9);
        // Deleting first lets the fixed row be inserted again for the next test.
        exec("DELETE FROM LabelCena WHERE IdLabel = 901");
        exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, IdLastCurrency, CenaPrice1, CenaPrice2) "
             "VALUES (901, 9, 80, 0, 100, 50)");
    }
    // MainShop is a raw pointer into the fixture's shop, so it is cleared before the fixture is
    // torn down.
    void TearDown() override {
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    // Both callbacks capture the fixture, so the returned object must not outlive the test that
    // asked for it.
    TRecalcByDoc1 calc(std::vector<TRecalcByDocColumn> Columns) {
        TRecalcByDoc1 c;
        c.Columns = std::move(Columns);
        // The formula is priced for list 9 and item 901 whatever row is passed to Compute, and the
        // result is rounded by the column's own setting.
        c.Evaluate = [this](int Column, const std::string& Formula) {
            return goods->RoundPrice(Column, goods->CalcPriceByFormula(9, 901, {Formula}, TDateTime::today()));
        };
        c.Round = [this](int Column, Currency V) { return goods->RoundPrice(Column, V); };
        return c;
    }
    // The three purchase figures differ on purpose: times 1.5 they give 90, 96 and 120, so the
    // result tells which one was used.
    static TRecalcByDocRow row() {
        TRecalcByDocRow r;
        r.DocCena = byDocMoney(60);
        r.DocCenaSeb = byDocMoney(64);
        r.LastCenaP = byDocMoney(80);
        r.Stored = {byDocMoney(100), byDocMoney(50)};
        return r;
    }
};

TEST_F(RecalcPriceByDoc1Test, EarlierColumnsNewPricesAndTheLastPurchasePrice) {
    struct Case {
        const char* name;
        std::vector<TRecalcByDocColumn> columns;
        bool fromDoc, withCast, rememberOnly;
        int remember;
        double first, second;
    };
    // Had column 2 read the stored 100 it would give 101; 121 shows that it saw the new 120. In
    // the other direction column 1 reads the stored 50 and gives 100, and a column with an empty
    // formula keeps its stored price. With RememberOnly set and RememberLastCenaP at 0, the
    // document price is passed over and 80 is used again.
    const Case cases[] = {
        {"column 2 over CENAPRICE1 takes the new price", {{"LABELCENA.LASTCENA_P*1.5"}, {"CENAPRICE1+1"}}, false, false,
         false, 0, 120, 121},
        {"column 1 over CENAPRICE2 the stored one", {{"CENAPRICE2*2"}, {""}}, false, false, false, 0, 100, 50},
        {"the last purchase price from the document row", {{"LABELCENA.LASTCENA_P*1.5"}, {""}}, true, false, false, 0,
         90, 50},
        {"with costs", {{"LABELCENA.LASTCENA_P*1.5"}, {""}}, true, true, false, 0, 96, 50},
        {"only for kinds that remember it: not this one", {{"LABELCENA.LASTCENA_P*1.5"}, {""}}, true, false, true, 0,
         120, 50},
        {"only for kinds that remember it: this one", {{"LABELCENA.LASTCENA_P*1.5"}, {""}}, true, false, true, 1, 90,
         50},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TRecalcByDoc1 c = calc(k.columns);
        c.LastCenaPFromDoc = k.fromDoc;
        c.LastCenaPWithCast = k.withCast;
        c.RememberOnly = k.rememberOnly;
        c.RememberLastCenaP = k.remember;
        const TRecalcByDocResult r = c.Compute(row());
        EXPECT_EQ(r.NewPrices[0], byDocMoney(k.first));
        EXPECT_EQ(r.NewPrices[1], byDocMoney(k.second));
    }
}

TEST_F(RecalcPriceByDoc1Test, TheBasicColumnsDefaultFormulaCurrencyAndMarks) {
    // No formula, a foreign currency at rate 2: LP x (100 + 25) / 100 = 100,
    // then 50 in the column's currency.
    TRecalcByDoc1 c = calc({{"", 2, 2.0}, {""}});
    // Being the basic column is what gives an empty formula its default here.
    c.NPriceBasic = 1;
    TRecalcByDocResult r = c.Compute(row());
    EXPECT_EQ(r.NewPrices[0], byDocMoney(50));
    // Marks by the item's range over LP (80): 88 .. 104.
    struct Case {
        double old, nac1, nac2;
        bool marked;
    };
    // The new price is 120 each time. An old price of 100 lies inside 88 .. 104 and stays unmarked
    // although the new one differs; 150 lies outside and is marked; 120 lies outside too, but
    // equals the new price, so there is nothing to change.
    const Case cases[] = {{100, 10, 30, false}, {150, 10, 30, true}, {120, 10, 30, false}};
    for (const Case& k : cases) {
        TRecalcByDoc1 m = calc({{"LABELCENA.LASTCENA_P*1.5"}, {""}});
        m.NPriceBasic = 1;
        TRecalcByDocRow in = row();
        in.Stored[0] = byDocMoney(k.old);
        in.Nacenka1 = k.nac1;
        in.Nacenka2 = k.nac2;
        const TRecalcByDocResult res = m.Compute(in);
        EXPECT_EQ(res.Marked, k.marked) << k.old;
        // The markup is measured over the last purchase price: 120 over 80 is 50 %.
        EXPECT_DOUBLE_EQ(res.Markups[0], 50);
    }
}

} // namespace

namespace {

TEST_F(RecalcPriceByDoc1Test, APriceListWithoutColumnsNamesTheSettingThatGivesThem) {
    // Price lists kept per group, this group's count of columns typed below
    // one (an unset count reads as two).
    shop->PriceByIdShop = true;
    setting("ПРАЙС_IDSHOP9", "NPrice", skInteger, "-1");
    boxes.clear();
    TRecalcPriceByDoc1Run run(*shop, 9, Moves{});
    EXPECT_FALSE(run.Load(""));
    // The whole list of messages is compared, so a second box would fail the test as well. The
    // text carries the shop's name from Shops and the settings section of list 9, not the common
    // one.
    EXPECT_EQ(boxes, std::vector<std::string>{"Для \"Опт\" в ОПС не заданы колонки прайса (\"Настройка\" > \"Общие "
                                              "параметры системы\" > раздел \"ПРАЙС_IDSHOP9\" > \"Количество колонок в "
                                              "прайсе\")"});
    shop->PriceByIdShop = false;
}

} // namespace
