// The payroll of one month for 1,000 employees (cards of five rows each,
// accrual scripts of the starter kind's size) through
// TSalaryCalculation::CalculateSeasonAll against its raw path: one query
// reading the same rows, the same compiled scripts run over them, the
// results written by prepared UPDATEs in one transaction. The two run
// interleaved and the ratio ours/raw is printed; the sums are cleared,
// untimed, after each. Then the memory of the payroll of 10,000, 100,000 and
// 1,000,000 account rows (2,000, 20,000 and 200,000 cards in periods of their
// own): the peak resident size of the process during a run of each path, the
// ratio of what each adds to the resident size it started from, and what
// stays resident after our run. Runs against a fresh embedded database with
// the program's schema.

#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "platform/db/Firebird.h"
#include "salary/payroll/SalaryCalculation.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

using namespace qx::db;

namespace {

constexpr int kCards = 1000;

// Cards cards of a period from FirstCard on, each with its five rows of
// accounts (hours, a percent, a sum, the rate, an advance).
std::string cardsBlock(int Season, int FirstCard, int Cards) {
    const std::string s = std::to_string(Season), from = std::to_string(FirstCard),
                      to = std::to_string(FirstCard + Cards - 1);
    return "EXECUTE BLOCK AS DECLARE i INTEGER = " + from + "; BEGIN WHILE (i <= " + to + ") DO BEGIN "
           "INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, SummaRate, Status) VALUES (:i, :i, :i, 42000, 0); "
           "INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (:i, " + s +
           ", :i, 0, 0); "
           "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, SheetTime, SheetTypeTime, Summa, "
           "Percent, EndSum, Status) VALUES (:i * 5, :i, 1, 21, 1, 0, 0, 0, 0); "
           "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Percent, EndSum, Status) VALUES "
           "(:i * 5 + 1, :i, 2, 0, 20, 0, 0); "
           "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Percent, EndSum, Status) VALUES "
           "(:i * 5 + 2, :i, 3, 1500, 0, 0, 0); "
           "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Percent, EndSum, Status) VALUES "
           "(:i * 5 + 3, :i, 4, 42000, 1, 0, 0); "
           "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, Percent, EndSum, Status) VALUES "
           "(:i * 5 + 4, :i, 5, 15000, 0, 0, 0); "
           "i = i + 1; END END";
}

// Five kinds: three accruals, a deduction and the payout, each with a
// script as long as the starter salary's.
const char* const kScripts[] = {
    "var\n  Days, Norm: Currency;\nbegin\n  Days := SalaryCalculation.DayCount;\n  Norm := 21;\n"
    "  if Norm > 0 then\n    SalaryCalculation.EndSum := SalaryCalculation.SummaRate * Days / Norm\n"
    "  else\n    SalaryCalculation.EndSum := 0;\nend.",
    "begin\n  if SalaryCalculation.Percent > 0 then\n"
    "    SalaryCalculation.EndSum := SalaryCalculation.SummaRate * SalaryCalculation.Percent / 100\n"
    "  else\n    SalaryCalculation.EndSum := SalaryCalculation.Summa;\nend.",
    "begin\n  SalaryCalculation.EndSum := SalaryCalculation.Summa;\nend.",
    "begin\n  SalaryCalculation.EndSum := SalaryCalculation.Summa * SalaryCalculation.Percent / 100;\nend.",
    "begin\n  SalaryCalculation.EndSum := SalaryCalculation.Summa;\nend.",
};

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    Bench() : qx::bench::ShopBench(qx::bench::SetMainShop::Yes, &user) {
        base.db.exec({
            "INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')",
            "INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (1, 'Март 2024', "
            "'01.03.2024', '31.03.2024', 1, 0)",
            "INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) VALUES "
            "(1, '1', 'Оклад', '+', 1, 1, 2, 9001, 0)",
            "INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) VALUES "
            "(2, '2', 'Премия', '+', 1, 2, 2, 9002, 0)",
            "INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) VALUES "
            "(3, '3', 'Доплата', '+', 1, 3, 2, 9003, 0)",
            "INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) VALUES "
            "(4, '4', 'Профсоюз', '-', 1, 4, 2, 9004, 0)",
            "INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) VALUES "
            "(5, '5', 'Аванс', '-', 1, 5, 2, 9005, 0)",
            cardsBlock(1, 1, kCards),
        });
        for (int i = 0; i < 5; ++i)
            base.db.exec({"INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (" +
                          std::to_string(9001 + i) + ", 0, 'PAYROLL" + std::to_string(i + 1) + "', 'Начисление', '" +
                          kScripts[i] + "', 0, 0)"});
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        ShopSalary(shop)->ReadSettings(settings);
        calc = SalaryCalculationOf(*ShopSalary(shop));
        if (!calc) throw std::runtime_error("нет расчета зарплаты");
        // Both paths run the scripts compiled once.
        for (int id = 9001; id <= 9005; ++id) {
            std::string error;
            shop.scripter().RunScriptByIdEx(id, false, error);
            if (TcsScript* s = shop.scripter().Scripts.FindById(id)) s->StoreInMemory = true;
        }
    }

    void ours() {
        if (!calc->CalculateSeasonAll(1) || !calc->Errors.empty())
            throw std::runtime_error("расчет зарплаты не удался");
    }

    void raw(int Season = 1) {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement rows(att, "SELECT pa.Id, pa.IdEmpKartBySeason, pa.Summa, pa.Percent, pa.SheetTime, ek.SummaRate, "
                            "io.IdScript, io.Type_IO FROM sl_PersonalAccount pa JOIN sl_EmpKartBySeason eks ON eks.Id = "
                            "pa.IdEmpKartBySeason JOIN sl_EmployeeKart ek ON ek.Id = eks.IdEmployeeKart JOIN "
                            "sl_InOutList io ON io.Id = pa.IdInOut WHERE eks.IdSeason = :S ORDER BY "
                            "eks.IdEmployeeKart, io.Type_IO, io.NPosition, io.Code");
        rows.set("S", Season);
        Statement row(att, "UPDATE sl_PersonalAccount SET EndSum = :E, Status = 1 WHERE Id = :Id");
        Statement card(att, "UPDATE sl_EmpKartBySeason SET SumIn = :I, SumOut = :O, BalanceEnd = Balance0 + :I - :O, "
                            "Status = 1 WHERE Id = :Id");
        std::map<int, std::pair<Currency, Currency>> totals;
        Cursor c = rows.open(tx);
        while (c.next()) {
            const std::vector<Value> r = c.row();
            calc->Summa = r[2].toMoney();
            calc->Percent = r[3].toMoney();
            calc->DayCount = r[4].toMoney();
            calc->SummaRate = r[5].toMoney();
            calc->EndSum = Currency();
            std::string error;
            if (!shop.scripter().RunScriptByIdEx(int(r[6].asInt64()), false, error)) throw std::runtime_error(error);
            const Currency sum = Currency::fromDouble(RoundToDigits(2, calc->EndSum.toDouble()));
            row.set("E", sum);
            row.set("Id", r[0]);
            row.execute(tx);
            auto& t = totals[int(r[1].asInt64())];
            (r[7].asString() == "+" ? t.first : t.second) += sum;
        }
        for (const auto& [id, t] : totals) {
            card.set("I", t.first);
            card.set("O", t.second);
            card.set("Id", id);
            card.execute(tx);
        }
        tx.commit();
    }

    // Only the first period's rows: the periods of the memory runs stay as
    // they are.
    void reset() { resetSeason(1); }

    // A period of its own for each size: Cards cards from FirstCard on, five
    // rows each, as the 1,000 above.
    void addSeason(int Season, int FirstCard, int Cards) {
        const std::string s = std::to_string(Season);
        base.db.exec({
            "INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (" + s +
                ", 'Период " + s + "', '01.03.2024', '31.03.2024', 1, 0)",
            cardsBlock(Season, FirstCard, Cards),
        });
    }

    void resetSeason(int Season) {
        const std::string s = std::to_string(Season);
        base.db.exec({"UPDATE sl_PersonalAccount SET EndSum = 0, Status = 0 WHERE IdEmpKartBySeason IN (SELECT Id "
                      "FROM sl_EmpKartBySeason WHERE IdSeason = " + s + ")",
                      "UPDATE sl_EmpKartBySeason SET SumIn = 0, SumOut = 0, BalanceEnd = 0, Status = 0 WHERE IdSeason = " +
                          s});
    }

    // The sum of the period's results, the same for both paths.
    Currency total(int Season) {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement q(att, "SELECT SUM(SumIn - SumOut) FROM sl_EmpKartBySeason WHERE IdSeason = :S");
        q.set("S", Season);
        Cursor c = q.open(tx);
        return c.next() ? c.row()[0].toMoney() : Currency();
    }

    TSalaryCalculation* calc = nullptr;
};

// The process's peak resident size since the last reset, in bytes (VmHWM).
size_t PeakResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    size_t kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtoul(line + 6, nullptr, 10);
    std::fclose(f);
    return kb * 1024;
}

// Makes the peak resident size the present one.
void ResetPeakResident() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

void PayrollPeakResident(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    const int cards = int(state.range(0)) / 5;
    const int season = cards == 2000 ? 2 : cards == 20000 ? 3 : 4;
    b.addSeason(season, 1000000 * (season - 1), cards);
    constexpr double MB = 1024.0 * 1024.0;
    double oursPeak = 0, rawPeak = 0, oursStart = 0, rawStart = 0, oursAfter = 0;
    Currency oursTotal, rawTotal;
    for (auto _ : state) {
        qx::bench::FreshMemory();
        oursStart = double(qx::bench::ResidentBytes());
        ResetPeakResident();
        if (!b.calc->CalculateSeasonAll(season) || !b.calc->Errors.empty())
            throw std::runtime_error("расчет зарплаты не удался");
        oursPeak = double(PeakResidentBytes());
        oursAfter = double(qx::bench::ResidentBytes());
        oursTotal = b.total(season);
        b.resetSeason(season);
        qx::bench::FreshMemory();
        rawStart = double(qx::bench::ResidentBytes());
        ResetPeakResident();
        b.raw(season);
        rawPeak = double(PeakResidentBytes());
        rawTotal = b.total(season);
        b.resetSeason(season);
    }
    if (oursTotal != rawTotal) throw std::runtime_error("the paths' results differ");
    state.counters["ours_start_mb"] = oursStart / MB;
    state.counters["ours_peak_mb"] = oursPeak / MB;
    state.counters["ours_after_mb"] = oursAfter / MB;
    state.counters["raw_start_mb"] = rawStart / MB;
    state.counters["raw_peak_mb"] = rawPeak / MB;
    // What each path adds to the resident size it started from.
    state.counters["ratio"] = (oursPeak - oursStart) / std::max(MB, rawPeak - rawStart);
}
BENCHMARK(PayrollPeakResident)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void PayrollVsPreparedStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 5);
}
BENCHMARK(PayrollVsPreparedStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
