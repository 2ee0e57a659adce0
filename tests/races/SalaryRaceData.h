#pragma once

// The salary's side of the races: the pay periods January and February of
// 2024 with the cards of the employees, whose accrual "Оклад" is their rate
// (1600.00; January was calculated at 1500.00 before it was raised), which
// the program's SALARYCALC, SALARYSEASONOPEN and SALARYSEASONCLOSE commands
// calculate, open and close, and a stored script that saves a fixed entry
// of 700.00 into each January account through the personal account object
// the account window works with; a period closes only with every card
// calculated. The rules that the periods, their cards and entries keep, in
// the working tables and in the archive.

#include "RaceHarness.h"

#include <string>
#include <vector>

namespace qx::races::salary {

// Enough that a payroll or a closing takes a while.
inline constexpr int kEmployees = 300;
// The stored script that saves the entries of January.
inline constexpr int kSaveEntries = 921;
// January's and February's periods.
inline constexpr int kJanuary = 1;
inline constexpr int kFebruary = 2;

// January open and not calculated, February open and not calculated.
void JanuaryToCalculate(RaceEnterprise& E);
// January calculated (1500.00 each, before the rate was raised), February
// open with the opening balances of 100.00 it had before January was
// calculated, not calculated.
void JanuaryCalculated(RaceEnterprise& E);
// January calculated; February made ("Создан") and not opened: no cards.
void FebruaryToOpen(RaceEnterprise& E);

// January calculated, its accrual posted to account 26 against 70 in book 1,
// the book of the firm of the employees' division; the book open from the
// start.
void JanuaryToPost(RaceEnterprise& E);

// No entry of a book but its opening balance, the salary's postings too,
// stays before the book's period start.
Invariant NoEntryBeforeItsBooksPeriod();
// The salary's postings of a period that said done are there (working or
// archived) unless the book's date had passed them; a books' closing that
// said done moved the book's period start to February; a run that failed
// said why.
std::vector<std::string> PostingsAndBooksClosingSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);

// A calculated card's closing balance follows from its opening balance and
// its totals.
Invariant CalculatedCardsKeepTheirBalance();
// A calculated card's accruals are its entries.
Invariant CalculatedCardsAreTheirEntries();
// Every card of a closed period is calculated: no entry came in after its
// calculation.
Invariant ClosedPeriodsAreCalculated();
// A closed period's closing balances are the opening balances of the next
// open period.
Invariant ClosedBalancesAreCarried();
// One card per employee and period, in the working tables and the archive.
Invariant NoCardTwice();
// An entry has its card; an archived period's cards and entries are only
// in the archive.
Invariant NoEntryWithoutItsCard();

// A closing that said done closed its period, a payroll that said done
// left its period's cards calculated (or carrying the balances a closing of
// the period before brought after it), an opening that said done gave
// every employee a card, the run of entries that said done saved all of
// them; a run that failed said why.
std::vector<std::string> SalaryRunsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);

} // namespace qx::races::salary
