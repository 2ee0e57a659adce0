// The row editor's arithmetic: markups over the last purchase price, prices
// from markups (also in another currency), and later columns following
// their formulas with the values as they stand.

#include "prices/DocPriceCalc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

Currency calcMoney(double v) { return Currency::fromDouble(v); }

// "a*b", "a+b" or a number; the text it was given is kept.
struct CalcEvaluator {
    std::string last;
    std::vector<std::string> all;
    int calls = 0;
    Currency operator()(const std::string& Formula) {
        last = Formula;
        all.push_back(Formula);
        ++calls;
        const size_t op = Formula.find_first_of("*+");
        const double a = std::atof(Formula.substr(0, op).c_str());
        if (op == std::string::npos) return calcMoney(a);
        const double b = std::atof(Formula.substr(op + 1).c_str());
        return calcMoney(Formula[op] == '*' ? a * b : a + b);
    }
};

TDocPriceCalc calcOf(CalcEvaluator& e, std::vector<TDocPriceCalcColumn> Columns, double Last) {
    TDocPriceCalc c;
    c.LastPrice = calcMoney(Last);
    c.Columns = std::move(Columns);
    c.Evaluate = [&e](int, const std::string& f) { return e(f); };
    return c;
}

TEST(DocPriceCalc, LaterColumnsFollowTheirFormulasNeverEarlierOnes) {
    CalcEvaluator e;
    // Column 3 keeps no decimals: its formula's result is rounded for it.
    TDocPriceCalc c = calcOf(e, {{2}, {2}, {0, "cenaprice1*1.2"}}, 80);
    c.Start({calcMoney(90), calcMoney(95), calcMoney(108)});
    EXPECT_DOUBLE_EQ(c.Markup(1), 12.5);
    ASSERT_TRUE(c.PriceLeft(1, calcMoney(100.456)));
    EXPECT_EQ(c.Price(1), calcMoney(100.46));
    EXPECT_EQ(e.last, "100.46*1.2");
    EXPECT_EQ(c.Price(3), calcMoney(121));
    EXPECT_DOUBLE_EQ(c.Markup(3), 51.25);
    // The same price again recomputes nothing.
    const int calls = e.calls;
    EXPECT_FALSE(c.PriceLeft(1, calcMoney(100.46)));
    EXPECT_EQ(e.calls, calls);
    // Changing column 3 leaves column 1 as it is.
    EXPECT_TRUE(c.PriceLeft(3, calcMoney(150)));
    EXPECT_EQ(c.Price(1), calcMoney(100.46));
    EXPECT_EQ(e.calls, calls);
}

TEST(DocPriceCalc, MarkupsOverTheLastPurchasePriceInEachCurrency) {
    struct Case {
        const char* name;
        int columnCurrency;
        double rate, last;
        double markup, price;
    };
    const Case cases[] = {
        {"same currency", 0, 0, 80, 25, 100},
        {"a column in another currency at rate 2", 2, 2, 80, 25, 50},
        {"no last purchase price", 0, 0, 0, 25, 0},
        {"a rate of 0", 2, 0, 80, 25, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CalcEvaluator e;
        TDocPriceCalc c = calcOf(e, {{2, "", k.columnCurrency, k.rate}}, k.last);
        c.Start({calcMoney(10)});
        c.MarkupLeft(1, k.markup);
        EXPECT_EQ(c.Price(1), calcMoney(k.price));
        // The markup of a price: back to 25 where there is something to
        // compare with, 0 without dividing by zero otherwise.
        c.PriceLeft(1, calcMoney(k.price + 1));
        c.PriceLeft(1, calcMoney(k.price));
        EXPECT_DOUBLE_EQ(c.Markup(1), k.price == 0 ? 0.0 : 25.0);
    }
}

TEST(DocPriceCalc, FormulasReplaceWholeColumnNamesOnly) {
    CalcEvaluator e;
    std::vector<TDocPriceCalcColumn> columns(10, TDocPriceCalcColumn{2});
    columns[2].Formula = "CENAPRICE10+CENAPRICE1";
    columns[3].Formula = "LABELCENA.CENAPRICE1*LABELCENA.LASTCENA_P";
    TDocPriceCalc c = calcOf(e, columns, 7.5);
    c.Start(std::vector<Currency>(10, calcMoney(1)));
    ASSERT_TRUE(c.PriceLeft(1, calcMoney(2)));
    // Column 10 is later than column 3: its name stays for the evaluator,
    // which reads it from the stored prices.
    EXPECT_EQ(e.all, (std::vector<std::string>{"CENAPRICE10+2", "2*7.5"}));
    EXPECT_EQ(c.Price(4), calcMoney(15));
}

// The price card's cases: the same arithmetic as the row editor's.
TEST(DocPriceCalc, ThePriceCardsCases) {
    CalcEvaluator e;
    // Column 1 in the base currency, column 2 = column 1 x 1.1, column 3 in a currency at rate 2 against the base price.
    TDocPriceCalc c = calcOf(e, {{2}, {2, "CENAPRICE1*1.1"}, {2, "", 2, 2}}, 100);
    c.Start({calcMoney(120), calcMoney(132), calcMoney(60)});
    EXPECT_DOUBLE_EQ(c.Markup(1), 20);
    EXPECT_DOUBLE_EQ(c.Markup(3), 20);
    ASSERT_TRUE(c.MarkupLeft(1, 25));
    EXPECT_EQ(c.Price(1), calcMoney(125));
    EXPECT_EQ(c.Price(2), calcMoney(137.5));
    // Column 2 changed by hand leaves column 1; the same value again
    // recomputes nothing.
    const int calls = e.calls;
    ASSERT_TRUE(c.PriceLeft(2, calcMoney(150)));
    EXPECT_EQ(c.Price(1), calcMoney(125));
    EXPECT_FALSE(c.PriceLeft(1, calcMoney(125)));
    EXPECT_FALSE(c.MarkupLeft(1, 25));
    EXPECT_EQ(e.calls, calls);
    ASSERT_TRUE(c.MarkupLeft(3, 50));
    EXPECT_EQ(c.Price(3), calcMoney(75));

    // Markup entry only where there is something to mark up.
    struct Case {
        const char* name;
        double last;
        int lastCurrency;
        double lastRate;
        int column;
        bool editable;
    };
    const Case cases[] = {
        {"a purchase price", 100, 0, 0, 1, true},
        {"no purchase price", 0, 0, 0, 1, false},
        {"a foreign column against the base price", 100, 0, 0, 3, true},
        {"a purchase in a currency without a rate", 100, 2, 0, 1, false},
        {"a column in the purchase's currency", 100, 2, 0, 3, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CalcEvaluator e2;
        TDocPriceCalc d = calcOf(e2, {{2}, {2}, {2, "", 2, 2}}, k.last);
        d.LastCurrency = k.lastCurrency;
        d.LastRate = k.lastRate;
        d.Start({calcMoney(1), calcMoney(1), calcMoney(1)});
        EXPECT_EQ(d.MarkupEditable(k.column), k.editable);
    }
}

} // namespace
