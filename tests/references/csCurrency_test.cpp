#include "references/csCurrency.h"

#include "ReferencesFixture.h"

#include <gtest/gtest.h>

namespace {

class csCurrencyTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        exec("DELETE FROM CurrencyCurs");
        exec("DELETE FROM CurrencyList");
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
             "VALUES (2, 'USD', 'Доллар', 0, 'S* CURS', 'S/ CURS', 2, 2)");
        // A currency whose base sums are never negative.
        exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
             "VALUES (3, 'ABS', 'Модуль', 0, 'ABS(S) * CURS', 'S / CURS', 0, 4)");
        cur.LoadMainCurrency();
        ASSERT_TRUE(cur.SetRate(2, day(1, 3), 80));
        ASSERT_TRUE(cur.SetRate(2, day(15, 3), 85));
        ASSERT_TRUE(cur.SetRate(3, day(1, 3), 2.123456789));
    }
    static TDateTime day(int d, int m) { return TDateTime::fromDate(2024, m, d); }

    TcsCurrency cur;
};

TEST_F(csCurrencyTest, TheRateOfADayIsTheLatestOneNotAfterIt) {
    EXPECT_EQ(cur.IdMainCurrency, 1);
    EXPECT_EQ(cur.GetCodeText(0), "RUB");
    EXPECT_EQ(cur.GetCodeText(2), "USD");
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(10, 3)), 80);
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(15, 3)), 85);
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(28, 2)), 0);
    EXPECT_DOUBLE_EQ(cur.GetRate(1, day(28, 2)), 1);
    EXPECT_DOUBLE_EQ(cur.GetRate(0, day(28, 2)), 1);
    EXPECT_DOUBLE_EQ(cur.GetRate(3, day(2, 3)), 2.1235);
    EXPECT_EQ(cur.GetRateFormat(2), "0.00");
    EXPECT_EQ(cur.GetRateFormat(3), "0.0000");
}

TEST_F(csCurrencyTest, SumsConvertByTheFormulasWithTheSumAndRateAsValues) {
    struct Case {
        int Currency;
        bool ToBase;
        double Sum, Rate, Result;
    };
    const Case cases[] = {
        {2, true, 100, 80, 8000},   {2, false, 1000, 80, 12.5},  {2, true, -5, 80, -400},
        {2, false, -10, 3, -3.33},  {3, true, -100, 80, 8000},   {3, false, 1000, 3, 333},
    };
    for (const Case& c : cases) {
        const double r = c.ToBase ? cur.ToBaseSum(c.Currency, c.Sum, c.Rate) : cur.ToCurrencySum(c.Currency, c.Sum, c.Rate);
        EXPECT_DOUBLE_EQ(r, c.Result) << c.Currency << " " << c.Sum;
    }
    EXPECT_DOUBLE_EQ(cur.ToBaseSumByDate(2, 100, day(20, 3)), 8500);
    // No rate: said so, not a division by zero.
    try {
        cur.ToCurrencySumByDate(2, 100, day(28, 2));
        ADD_FAILURE() << "no error";
    } catch (const ENoCurrencyRate& e) {
        EXPECT_EQ(std::string(e.what()), "Нет курса валюты <USD>");
    }
}

TEST_F(csCurrencyTest, ARateEnteredTwiceForADayIsOneRow) {
    ASSERT_TRUE(cur.SetRate(2, day(15, 3), 86));
    ASSERT_TRUE(cur.SetRate(2, day(15, 3), 87));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CurrencyCurs WHERE IdCurrency = 2"), 2);
    EXPECT_DOUBLE_EQ(cur.GetRate(2, day(15, 3)), 87);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CurrencyCurs WHERE Id IS NULL OR Id <= 0"), 0);
    // The key refuses a second row of the day however it comes.
    EXPECT_FALSE(CommonQuery(MainConnectionName,
                             "INSERT INTO CurrencyCurs (IdCurrency, DateCurs, Curs) SELECT IdCurrency, DateCurs, 1 FROM "
                             "CurrencyCurs WHERE IdCurrency = 2"));
}

TEST_F(csCurrencyTest, SeveralBaseCurrenciesAreReported) {
    exec("UPDATE CurrencyList SET IsMainCurrency = 1 WHERE Id = 2");
    boxes.clear();
    cur.LoadMainCurrency();
    EXPECT_EQ(cur.IdMainCurrency, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Проверьте настройку <Основная валюта> в справочнике валют");
}

} // namespace
