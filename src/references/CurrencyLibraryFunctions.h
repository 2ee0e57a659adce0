#pragma once

// The currency functions of the report function library
// (reports/TcsFunctionLibrary.h), over the business object's currencies
// (references/csCurrency.h):
//
//   CURRENCYCALCSUM(SumV, Rate, IdCurrency)          to the base currency by the currency's
//                                                    formula (S the sum, CURS the rate), not rounded
//   CURRENCYCALCSUMONDATE(SumV, IdCurrency, Date)    the same at the rate of the date
//   CURRENCYCALCSUMV(Sum, Rate, IdCurrency)          to the currency, rounded to its decimals
//   CURRENCYCALCSUMVONDATE(Sum, IdCurrency, Date)    the same at the rate of the date
//   CURRENCYGETCURS(IdCurrency, Date)                the rate on the date (1 for the base
//                                                    currency and for id 0)
//   CURRENCYROUNDSUM(Value, IdCurrency)              rounded to the currency's decimals
//
//   report.Calc("CURRENCYCALCSUM(100, 2.5, 3)");     // 250 when currency 3 has S*CURS
//
// The sum and the rate are values of the formula's names S and CURS, never
// text put into it. A conversion that cannot be made (no rate, a formula
// that fails) raises to the engine.

#include <functional>

class TcsCurrency;

// Installs the functions into the library; once.
void InstallCurrencyLibraryFunctions();

// Runs Work on the business object's currencies; without them, on a
// currency service of the program's connection made for this call. What
// Work raises reaches the caller.
double WithProgramCurrency(const std::function<double(TcsCurrency&)>& Work);
