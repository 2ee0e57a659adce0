/*
 * Sets up a payroll database of two adjoining periods, January and February 2024, and judges what
 * is left of it after concurrent runs of payroll, period closing and opening, posting and entry
 * saving. The setup functions all go through periods() and differ in whether January is calculated
 * and whether February already has cards. The invariants are queries that select offending rows,
 * so an empty result means the rule holds. The two SayTrue functions instead take the run reports
 * and compare what a successful command claimed with what the tables hold. Fixture and checks
 * share fixed values, above all the sum 700 that marks an entry saved by the script, so these must
 * change together.
 */
#include "SalaryRaceData.h"

#include "ShopRaceData.h"

namespace qx::races::salary {

namespace {

// The employees' cards follow kFirstKart, January's and February's cards of
// the period kJanuaryCards and kFebruaryCards, their entries 10000 and 20000.
constexpr int kFirstKart = 100;
// Cards of both months share one table, so kEmployees must stay below 1000, or January's ids would
// run into February's.
constexpr int kJanuaryCards = 1000;
constexpr int kFebruaryCards = 2000;

// The cards and entries of the working tables and of the archive, as one.
constexpr const char* kCards =
    "(SELECT Id, IdSeason, IdEmployeeKart, Balance0, SumIn, SumOut, SumGiven, BalanceEnd, Status FROM "
    "sl_EmpKartBySeason UNION ALL SELECT Id, IdSeason, IdEmployeeKart, Balance0, SumIn, SumOut, SumGiven, BalanceEnd, "
    "Status FROM sl_ArcEmpKartBySeason)";
// UNION ALL keeps a row that lies in both tables twice. An entry copied to the archive but left in
// the working table therefore counts double in its card's sum, and a card copied that way shows up
// in NoCardTwice.
constexpr const char* kEntries =
    "(SELECT Id, IdEmpKartBySeason, IdInOut, Summa, EndSum FROM sl_PersonalAccount UNION ALL SELECT Id, "
    "IdEmpKartBySeason, IdInOut, Summa, EndSum FROM sl_ArcPersonalAccount)";

// A run that fails to save an entry says which and why, and fails at its
// end.
std::string saveEntriesRun() {
    // An entry counts as saved only when NewPA, all four SetValue calls and SavePA succeed. Saved
    // is reset on each pass, so an earlier success can't hide a later failure, and the loop goes
    // on after a failure so that each lost card is named. ErrorMessage is read before P is freed.
    // The seeded entries have Summa 0, which is what lets 700 single out the script's own.
    return "var P: TSalaryPersonalAccount; I, Failed: Integer; Saved: Boolean;\n"
           "begin\n"
           "  Failed := 0;\n"
           "  for I := 1 to " +
           std::to_string(kEmployees) +
           " do begin\n"
           "    P := TSalaryPersonalAccount.Create(nil);\n"
           "    P.IdEmpKartBySeason := " +
           std::to_string(kJanuaryCards) +
           " + I;\n"
           "    Saved := False;\n"
           "    if P.NewPA(0) then\n"
           "      if P.SetValue('IdInOut', 1) and P.SetValue('Summa', 700) and P.SetValue('EndSum', 700) and\n"
           "         P.SetValue('Status', 2) then Saved := P.SavePA;\n"
           "    if not Saved then begin\n"
           "      Failed := Failed + 1;\n"
           "      ShowMessage('Лицевой счет ' + IntToStr(" +
           std::to_string(kJanuaryCards) +
           " + I) + ': ' + P.ErrorMessage);\n"
           "    end;\n"
           "    P.Free;\n"
           "  end;\n"
           "  if Failed > 0 then RaiseException(IntToStr(Failed) + ' записей не сохранено');\n"
           "end.";
}

// January's cards with the given totals, February's made or not.
void periods(RaceEnterprise& E, bool JanuaryCalculated, int FebruaryState) {
    // Accrual 1 is of type '+' with IsSummary 1, the kind CalculatedCardsAreTheirEntries adds up.
    // Its IdScript must match the script row 9201, whose result is the employee's SummaRate.
    const char* sql[] = {
        "INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')",
        "INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) VALUES "
        "(1, 'K1', 'Оклад', '+', 1, 1, 2, 9201, 0)",
        "INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9201, 0, 'ОКЛАД', "
        "'Оклад', 'begin SalaryCalculation.EndSum := SalaryCalculation.SummaRate; end.', 0, 0)",
    };
    for (const char* s : sql) E.Exec(s);
    // A period closes only with every card calculated: what it carries on
    // is what its entries sum.
    E.Setting("УПРАВЛЕНИЕ ПЕРИОДАМИ", "LetNoCalcAccInClose", "Нет");
    // The periods must adjoin: the checks find a period's successor by DateEnd + 1 = DateBegin,
    // here 31.01 and 01.02. State 2 is what the checks take for closed, so January starts out not
    // closed.
    E.Exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (:Id, 'Январь', "
           "'01.01.2024', '31.01.2024', 1, 0)",
           {{"Id", qx::db::Value(kJanuary)}});
    // The row exists even when FebruaryState is 0; only its cards are then left out.
    E.Exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (:Id, 'Февраль', "
           "'01.02.2024', '29.02.2024', :State, 0)",
           {{"Id", qx::db::Value(kFebruary)}, {"State", qx::db::Value(FebruaryState)}});
    // Every employee's card of a period and its salary row, calculated
    // (EndSum, Status 1) or not yet.
    auto cards = [&](int First, int Season, int Balance0, int In, int Status, int Entries) {
        // One parameter list serves both inserts, though neither uses all of it: :E, for one,
        // matters only to the entries.
        const TSqlParamValues p = {{"Count", qx::db::Value(kEmployees)}, {"First", qx::db::Value(First)},
                                   {"S", qx::db::Value(Season)},        {"K", qx::db::Value(kFirstKart)},
                                   {"B", qx::db::Value(Balance0)},      {"I", qx::db::Value(In)},
                                   {"St", qx::db::Value(Status)},       {"E", qx::db::Value(Entries)}};
        // The same i ties employee, card and entry together: for i = 1 in January that is employee
        // card 101, period card 1001 and entry 10001. BalanceEnd is written as opening balance
        // plus accruals, 0 + 1500 = 1500, so a card seeded with Status 1 already satisfies
        // CalculatedCardsKeepTheirBalance.
        E.Exec(std::string("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, SumIn, SumOut, "
                           "SumGiven, BalanceEnd, Status) ") +
                   kNumbers +
                   "SELECT CAST(:First AS INTEGER) + i, CAST(:S AS INTEGER), CAST(:K AS INTEGER) + i, CAST(:B AS "
                   "INTEGER), CAST(:I AS INTEGER), 0, 0, CAST(:B AS INTEGER) + CAST(:I AS INTEGER), CAST(:St AS "
                   "INTEGER) FROM n",
               p);
        // One entry per card, its EndSum equal to the card's SumIn, so that the totals agree with
        // the entries before any run starts.
        E.Exec(std::string("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, EndSum, Status) ") +
                   kNumbers +
                   "SELECT CAST(:E AS INTEGER) + i, CAST(:First AS INTEGER) + i, 1, 0, CAST(:I AS INTEGER), CAST(:St "
                   "AS INTEGER) FROM n",
               p);
    };
    // The rate was raised to 1600.00 after January's payroll at 1500.00:
    // every payroll changes its period's totals.
    E.Exec(std::string("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, DateOfEmployment, SummaRate, Status) ") +
               kNumbers +
               "SELECT CAST(:K AS INTEGER) + i, i, CAST(CAST(CAST(:K AS INTEGER) + i AS INTEGER) AS VARCHAR(10)), '01.01.2023', "
               "1600, 0 FROM n",
           {{"Count", qx::db::Value(kEmployees)}, {"K", qx::db::Value(kFirstKart)}});
    // An uncalculated January has zero totals and Status 0, so a payroll has to fill in both.
    const int january = JanuaryCalculated ? 1500 : 0;
    cards(kJanuaryCards, kJanuary, 0, january, JanuaryCalculated ? 1 : 0, 10000);
    // February was opened before January was calculated: its opening
    // balances are stale until January closes.
    if (FebruaryState != 0) cards(kFebruaryCards, kFebruary, JanuaryCalculated ? 100 : 0, 0, 0, 20000);
    // The script text goes in as a parameter because it is full of quotes, which would otherwise
    // need escaping inside the SQL.
    E.Exec("INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, 'RACESAVEENTRIES', 0, :Text)",
           {{"Id", qx::db::Value(kSaveEntries)}, {"Text", qx::db::Value(saveEntriesRun())}});
}

bool said(const RunReport& R, const char* Command) { return !R.Words.empty() && R.Words[0] == Command; }

// Yields 0 when the command has no second word or that word is not a number.
int seasonOf(const RunReport& R) { return R.Words.size() > 1 ? std::atoi(R.Words[1].c_str()) : 0; }

} // namespace

// Both periods have cards and none is calculated; February's opening balances are 0.
void JanuaryToCalculate(RaceEnterprise& E) { periods(E, false, 1); }
// January's cards end at 1500 while February's open at 100, so closing January has visible work to
// do.
void JanuaryCalculated(RaceEnterprise& E) { periods(E, true, 1); }
// February has its period row but no cards, so the cards found after an opening were made by the
// runs.
void FebruaryToOpen(RaceEnterprise& E) { periods(E, true, 0); }

void JanuaryToPost(RaceEnterprise& E) {
    // Must come first: the updates below change employees, accruals and entries that this call
    // inserts.
    JanuaryCalculated(E);
    // The rows form a chain from employee to division 3, firm 500, book 1 and chart of accounts 1.
    // The updates of employees and entries have no WHERE and so reach February's entries as well
    // as January's. The book is inserted without a DateBegin.
    const char* sql[] = {
        "INSERT INTO BuhPlan (Id, Name) VALUES (1, 'Основной')",
        "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (1, 'Книга 1', 1, 0)",
        "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (26, 1, '26', 'Расходы', 1, 1)",
        "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (70, 1, '70', 'Оплата труда', "
        "1, 1)",
        "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, IdBuhBook, Status) VALUES (500, 1, '01', 'Фирма', 1, 0)",
        "INSERT INTO sl_DivisionList (Id, Name, IdFirm, Status) VALUES (3, 'Администрация', 500, 0)",
        "UPDATE sl_EmployeeKart SET IdDivision = 3",
        "UPDATE sl_InOutList SET IdBuhSchet = 26 WHERE Id = 1",
        "UPDATE sl_PersonalAccount SET IdBuhSchet = 26",
    };
    for (const char* s : sql) E.Exec(s);
    // The seeded account has 70 both as its Id and as its Schet, so the value fits either one.
    E.Setting("СЧЕТА И ПРОВОДКИ", "IdCorrBuhSchet", "70");
}

// With a period start of 01.02.2024, a row of 31.01.2024 with no IdMain and one side empty passes;
// the same row with both accounts filled, or dated 30.01.2024, is reported. A book without a
// DateBegin is passed over.
Invariant NoEntryBeforeItsBooksPeriod() {
    // The opening balance lies on the day before the start, one side of each
    // entry of no account.
    return {"no entry but the opening balance stays in a book before its period start",
            "SELECT o.Id, o.IdMain, o.DateOper, b.DateBegin FROM BuhOper o JOIN BuhBooks b ON b.Id = o.IdBook WHERE "
            "b.DateBegin IS NOT NULL AND o.DateOper < b.DateBegin AND NOT (o.DateOper = b.DateBegin - 1 AND "
            "COALESCE(o.IdMain, 0) = 0 AND (COALESCE(o.DtSchet, 0) = 0 OR COALESCE(o.KtSchet, 0) = 0))"};
}

std::vector<std::string> PostingsAndBooksClosingSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    // Failed runs are dealt with here, which is why the loop below can skip them.
    std::vector<std::string> out = shop::FailedRunsSayWhy(E, Runs);
    for (const RunReport& r : Runs) {
        // A run that was killed or has no exit made no claim that could be held against the
        // tables.
        if (r.Killed || !r.Exit || !r.Succeeded()) continue;
        if (said(r, "BUHCLOSEPERIOD")) {
            // The start has to be exactly one month on; a book moved further is reported too.
            if (E.Count("SELECT COUNT(*) FROM BuhBooks WHERE Id = 1 AND DateBegin = '01.02.2024'") != 1)
                out.push_back(r.Writer + " said done, yet the book's period start did not move");
        } else if (said(r, "SALARYGENOPER")) {
            // A posting may have been archived by a book closing in the meantime. The archive row
            // keeps the earlier id in IdBeforeArc, so the link from the period still finds it
            // there.
            const int64_t posted = E.Count(
                "SELECT COUNT(*) FROM sl_IdBuhOperList l WHERE l.IdSeason = :S AND (EXISTS (SELECT 1 FROM BuhOper o "
                "WHERE o.Id = l.IdBuhOper) OR EXISTS (SELECT 1 FROM Arc_BuhOper a WHERE a.IdBeforeArc = l.IdBuhOper))",
                {{"S", qx::db::Value(kJanuary)}});
            const int64_t passed = E.Count("SELECT COUNT(*) FROM BuhBooks WHERE Id = 1 AND DateActual > '31.01.2024'");
            // One surviving posting is enough. None at all is accepted only if the book's
            // DateActual lies past January.
            if (posted == 0 && passed == 0) out.push_back(r.Writer + " said done, yet January's postings are not there");
        }
    }
    return out;
}

// Cards not marked calculated are left out, since their totals may be stale while work is pending.
// Empty sums count as 0.
Invariant CalculatedCardsKeepTheirBalance() {
    return {"a calculated card's closing balance follows from its opening balance",
            std::string("SELECT c.Id, c.Balance0, c.SumIn, c.SumOut, c.SumGiven, c.BalanceEnd FROM ") + kCards +
                " c WHERE c.Status = 1 AND c.BalanceEnd <> COALESCE(c.Balance0, 0) + COALESCE(c.SumIn, 0) - "
                "COALESCE(c.SumOut, 0) - COALESCE(c.SumGiven, 0)"};
}

// Suppose the script saves a 700 entry into a card standing at 1500: the entries now sum to 2200,
// so the card breaks the rule unless it lost Status 1 or its SumIn was brought up to date. A card
// without entries is compared with 0.
Invariant CalculatedCardsAreTheirEntries() {
    const std::string accrued = std::string("(SELECT COALESCE(SUM(e.EndSum), 0) FROM ") + kEntries +
                                " e JOIN sl_InOutList io ON io.Id = e.IdInOut WHERE e.IdEmpKartBySeason = c.Id AND "
                                "io.Type_IO = '+' AND io.IsSummary = 1)";
    return {"a calculated card's accruals are its entries",
            std::string("SELECT c.Id, c.SumIn, ") + accrued + " FROM " + kCards +
                " c WHERE c.Status = 1 AND COALESCE(c.SumIn, 0) <> " + accrued};
}

// Catches a closing that overlaps an entry being saved, which may leave a card uncalculated in a
// period already closed. Archived cards are held to the same rule.
Invariant ClosedPeriodsAreCalculated() {
    return {"every card of a closed period is calculated",
            std::string("SELECT c.Id, c.IdSeason, c.Status FROM ") + kCards +
                " c JOIN sl_SeasonList s ON s.Id = c.IdSeason WHERE s.SeasonState = 2 AND c.Status <> 1"};
}

// The closed side is read from both tables, so archiving January does not end the check; the next
// period is read from the working table alone. In the seeded data February opens at 100 against
// January's 1500, so a closing that fails to carry balances is reported for each employee.
Invariant ClosedBalancesAreCarried() {
    return {"a closed period's closing balances are the next open period's opening balances",
            std::string("SELECT c.IdEmployeeKart, c.BalanceEnd, n.Balance0 FROM ") + kCards +
                " c JOIN sl_SeasonList s ON s.Id = c.IdSeason AND s.SeasonState = 2 JOIN sl_SeasonList ns ON "
                "ns.DateBegin = s.DateEnd + 1 AND ns.SeasonState < 2 JOIN sl_EmpKartBySeason n ON n.IdSeason = ns.Id "
                "AND n.IdEmployeeKart = c.IdEmployeeKart WHERE n.Balance0 <> c.BalanceEnd"};
}

// Two overlapping openings that each make cards would show up here, as would a card left behind by
// archiving.
Invariant NoCardTwice() {
    return {"one card per employee and period",
            std::string("SELECT IdSeason, IdEmployeeKart, COUNT(*) FROM ") + kCards +
                " c GROUP BY 1, 2 HAVING COUNT(*) > 1"};
}

// The first column names which of the three rules a row breaks. Working entries are matched with
// working cards only, and archived ones with archived cards only, so a period moved halfway is
// noticed.
Invariant NoEntryWithoutItsCard() {
    return {"an entry has its card, and an archived period lies in the archive alone",
            "SELECT 'entry', pa.Id FROM sl_PersonalAccount pa WHERE NOT EXISTS (SELECT 1 FROM sl_EmpKartBySeason k "
            "WHERE k.Id = pa.IdEmpKartBySeason) "
            "UNION ALL SELECT 'archived entry', pa.Id FROM sl_ArcPersonalAccount pa WHERE NOT EXISTS (SELECT 1 FROM "
            "sl_ArcEmpKartBySeason k WHERE k.Id = pa.IdEmpKartBySeason) "
            "UNION ALL SELECT 'card of an archived period', k.Id FROM sl_EmpKartBySeason k JOIN sl_SeasonList s ON "
            "s.Id = k.IdSeason WHERE s.IsInArchive = 1"};
}

std::vector<std::string> SalaryRunsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    for (const RunReport& r : Runs) {
        // Skipped before any check: a killed run may have stopped at any point, so neither silence
        // nor unfinished work counts against it.
        if (r.Killed || !r.Exit) continue;
        if (!r.Succeeded()) {
            // Failing is allowed, as runs may get in each other's way, but the output must then
            // contain the word for error.
            if (!r.Said("ОШИБКА")) out.push_back(r.Writer + " failed without saying why");
            continue;
        }
        // RUNSCRIPT makes no use of this; its check looks for the 700 entries in whatever period
        // they lie.
        const TSqlParamValues season = {{"S", qx::db::Value(seasonOf(r))}};
        if (said(r, "SALARYSEASONCLOSE")) {
            if (E.Count("SELECT COUNT(*) FROM sl_SeasonList WHERE Id = :S AND SeasonState = 2", season) != 1)
                out.push_back(r.Writer + " said done, yet the period is not closed");
        } else if (said(r, "SALARYCALC")) {
            // A card made uncalculated after the payroll: by an entry saved
            // into it, or by the closing of the period before, which carried
            // its balances.
            const int64_t left = E.Count(
                "SELECT COUNT(*) FROM sl_EmpKartBySeason k WHERE k.IdSeason = :S AND k.Status <> 1 AND NOT EXISTS "
                "(SELECT 1 FROM sl_PersonalAccount pa WHERE pa.IdEmpKartBySeason = k.Id AND pa.Summa = 700) AND NOT "
                "EXISTS (SELECT 1 FROM sl_SeasonList s JOIN sl_SeasonList p ON p.DateEnd + 1 = s.DateBegin WHERE s.Id "
                "= k.IdSeason AND p.SeasonState = 2)",
                season);
            // January has no seeded period before it, so only a 700 entry excuses one of its
            // cards. Once January is closed, all of February's cards are excused.
            if (left > 0) out.push_back(r.Writer + " said done, yet " + std::to_string(left) + " cards are not calculated");
        } else if (said(r, "SALARYSEASONOPEN")) {
            const int64_t cards = E.Count("SELECT COUNT(*) FROM sl_EmpKartBySeason WHERE IdSeason = :S", season);
            // Too many cards is as wrong as too few: a doubled opening would give twice
            // kEmployees.
            if (cards != kEmployees)
                out.push_back(r.Writer + " said done, yet the period has " + std::to_string(cards) + " cards of " +
                              std::to_string(kEmployees));
        } else if (said(r, "RUNSCRIPT")) {
            // Both tables are searched because January may have been archived after the entries
            // were saved.
            const int64_t saved =
                E.Count(std::string("SELECT COUNT(*) FROM ") + kEntries + " e WHERE e.Summa = 700");
            // Only a shortfall is reported, since several script runs add their entries to the
            // same count: two complete runs give twice kEmployees.
            if (saved < kEmployees)
                out.push_back(r.Writer + " said done, yet " + std::to_string(saved) + " of its " +
                              std::to_string(kEmployees) + " entries are there");
        }
    }
    return out;
}

} // namespace qx::races::salary
