/*
 * Checks the currency functions that TcsFunctionLibrary runs by name. SetUp rebuilds the currency
 * list and gives the dollar two dated rates; run() hands a function name and its arguments to the
 * library and returns the answer as a number. One table of cases covers sums, rates and rounding,
 * and a second test covers a date for which no rate exists.
 */
#include "references/CurrencyLibraryFunctions.h"

#include "ReferencesFixture.h"
#include "references/csCurrency.h"
#include "reports/TcsFunctionLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Roubles the base currency; dollars at 80 from 1 March and 85 from 15 March;
// a currency of three decimals whose formulas divide; one whose formula has a
// text with the letter S in it.
class CurrencyLibraryFunctionsTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        exec("DELETE FROM CurrencyCurs");
        exec("DELETE FROM CurrencyList");
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
             "VALUES (2, 'USD', 'Доллар', 0, 'S*CURS', 'S/CURS', 2, 2)");
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
             "VALUES (3, 'DIV', 'Делитель', 0, 'S/CURS', 'S/CURS', 3, 2)");
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
             "VALUES (4, 'TXT', 'Текст', 0, 'S*CURS + Length(''SUMMA'')', 'S/CURS', 2, 2)");
        // The rates are set through TcsCurrency once the CurrencyList rows exist and the main
        // currency is loaded. Since a rate holds from its own date on, the dollar has none before
        // 1 March.
        TcsCurrency cur;
        cur.LoadMainCurrency();
        ASSERT_TRUE(cur.SetRate(2, day(1, 3), 80));
        ASSERT_TRUE(cur.SetRate(2, day(15, 3), 85));
    }
    // The day comes first here, unlike in fromDate: day(15, 3) is 15 March 2024.
    static TDateTime day(int d, int m) { return TDateTime::fromDate(2024, m, d); }
    // Nothing is caught here, so an exception thrown by a function reaches the test that expects
    // it.
    double run(const std::string& Name, std::vector<Variant> Args) {
        Variant v;
        library.DoFunction(Name, Args, v);
        return v.toFloat();
    }
    TcsFunctionLibrary library;
};

TEST_F(CurrencyLibraryFunctionsTest, SumsRatesAndRoundingByTheCurrency) {
    // Worked by hand: 1000 / 85 is 11.7647, which two decimals make 11.76, and the last row is 100
    // * 2 plus the 5 letters of SUMMA, 205. Currency 0 gives the same answers as the base currency
    // 1: rate 1, even on a date with no stored rate.
    const struct {
        const char* function;
        std::vector<Variant> args;
        double result;
    } cases[] = {
        {"CURRENCYCALCSUM", {Variant(100), Variant(2.5), Variant(2)}, 250},
        // Between two rates the earlier one holds.
        {"CURRENCYCALCSUMONDATE", {Variant(100), Variant(2), Variant(day(10, 3))}, 8000},
        {"CURRENCYCALCSUMONDATE", {Variant(100), Variant(2), Variant(day(20, 3))}, 8500},
        {"CURRENCYGETCURS", {Variant(2), Variant(day(14, 3))}, 80},
        {"CURRENCYGETCURS", {Variant(0), Variant(day(1, 1))}, 1},
        {"CURRENCYGETCURS", {Variant(1), Variant(day(1, 1))}, 1},
        {"CURRENCYCALCSUMONDATE", {Variant(100), Variant(0), Variant(day(1, 1))}, 100},
        // Only the conversions to the currency round, to its decimals.
        {"CURRENCYCALCSUM", {Variant(1000), Variant(3), Variant(3)}, 1000.0 / 3},
        {"CURRENCYCALCSUMV", {Variant(1000), Variant(3), Variant(3)}, 333.333},
        {"CURRENCYCALCSUMV", {Variant(1000), Variant(3), Variant(2)}, 333.33},
        {"CURRENCYCALCSUMVONDATE", {Variant(1000), Variant(2), Variant(day(20, 3))}, 11.76},
        {"CURRENCYROUNDSUM", {Variant(12.34567), Variant(3)}, 12.346},
        {"CURRENCYROUNDSUM", {Variant(12.34567), Variant(2)}, 12.35},
        // S and CURS are values: the text 'SUMMA' stays as written.
        {"CURRENCYCALCSUM", {Variant(100), Variant(2), Variant(4)}, 205},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(run(c.function, c.args), c.result) << c.function;
    // None of these calls may put a message box on the screen.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CurrencyLibraryFunctionsTest, AConversionWithoutARateRaisesToTheEngine) {
    // 28 February lies before the first dollar rate, so there is no earlier rate to fall back on.
    EXPECT_THROW(run("CURRENCYCALCSUMVONDATE", {Variant(100), Variant(2), Variant(day(28, 2))}), ENoCurrencyRate);
}

} // namespace
