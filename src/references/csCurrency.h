#pragma once

// TcsCurrency: the currencies (the user-defined table CurrencyList) and
// their rates (CurrencyCurs): which currency is the base one, the rate of a
// currency on a day, a sum in a currency to a base sum and back, the rate
// entered for a day.
//
//   TcsCurrency cur;                 // on "RADerovi"
//   cur.LoadMainCurrency();
//   double rate = cur.GetRate(2, TDateTime::today());
//   double base = cur.ToBaseSum(2, 100, rate);        // by the currency's Formula
//
// A currency's Formula (to base) and FormulaV (to the currency) are
// expressions of the script engine in which S is the sum and CURS the rate.

#include "core/data/DateTime.h"

#include <map>
#include <stdexcept>
#include <string>

// Raised by a conversion when the currency has no rate.
class ENoCurrencyRate : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TcsCurrency {
public:
    explicit TcsCurrency(std::string DataBaseName = "RADerovi");

    // The base currency; 0 when none is marked.
    int IdMainCurrency = 0;

    // Reads the base currency (several marked: the first, with a note to
    // the user) and the codes of all currencies.
    void LoadMainCurrency();

    // The latest rate not after the date, rounded to the currency's
    // ExactCurs decimals; 1 for the base currency and for id 0; 0 when none.
    double GetRate(int IdCurrency, TDateTime Date);
    // A sum in the currency to a base sum (Formula, not rounded).
    double ToBaseSum(int IdCurrency, double Sum, double Rate);
    // A base sum to a sum in the currency (FormulaV), rounded to ExactSum.
    double ToCurrencySum(int IdCurrency, double Sum, double Rate);
    double ToBaseSumByDate(int IdCurrency, double Sum, TDateTime Date);
    double ToCurrencySumByDate(int IdCurrency, double Sum, TDateTime Date);
    // The value rounded to the currency's ExactSum decimals.
    double RoundSum(int IdCurrency, double Value);
    // The decimals of the currency's sums (ExactSum).
    int GetExactSum(int IdCurrency);
    // "0", or "0." and ExactCurs zeros.
    std::string GetRateFormat(int IdCurrency);
    // The code of a currency id as lists show it ("0": the base currency's).
    std::string GetCodeText(int IdCurrency) const;

    // Stores the rate of a currency for a day: the day's row is updated, or
    // inserted when the day has none. False when the write failed.
    bool SetRate(int IdCurrency, TDateTime Date, double Rate);

    // The rate card for one currency and day (both fixed), showing the
    // day's rate. OK stores the entered rate and returns it (0 when the
    // write failed); with SaveButton "Ok" only returns it, and "Установить
    // курс на дату" stores it; cancel returns 0.
    double EditRate(int IdCurrency, bool SaveButton, TDateTime Date);
    // "Справочник валют": the list of the user-defined table CurrencyList.
    static void ShowCurrencyList();
    // "Справочник курсов валют": the filter, then the rates register.
    static void ShowRates();

private:
    struct Row {
        std::string Code, Formula, FormulaV;
        int ExactSum = 2, ExactCurs = 2;
    };
    const Row& currency(int IdCurrency);
    double evaluate(int IdCurrency, const std::string& Formula, double Sum, double Rate);

    std::string dataBaseName_;
    std::map<int, Row> rows_;
    std::map<int, std::string> codes_;
};
