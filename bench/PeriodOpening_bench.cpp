// Opening a pay period of 1,000 employees (TSalarySeasons::OpenSeason: the
// period row checked and claimed, each card's period card made with its
// rates and its opening balance from the previous period, the three
// standing rows of each card and its two time rows (days and hours of its
// schedule) written as account rows, the state set) against the raw path
// of the same rows: four INSERT ... SELECT statements and the state's
// UPDATE in one transaction. The two run
// interleaved, the opened rows removed between rounds, and the ratio
// ours/raw is printed. Runs against a fresh embedded database with the
// program's schema.

#include "core/data/AppHooks.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <stdexcept>


namespace {

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    Bench() : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        SetMessageHandler([](const MessageRequest&) { return 1; });
        SetInfoMemoPresenter([](const std::vector<std::string>&, const std::string&) {});
        base.db.exec({
            "INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')",
            "INSERT INTO sl_DivisionList (Id, Name, Status) VALUES (3, 'Цех', 0)",
            "INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, IsInArchive, Status) "
            "VALUES (1, 'Февраль', '01.02.2024', '29.02.2024', 2, 0, 0)",
            "INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, IsInArchive, Status) "
            "VALUES (2, 'Март', '01.03.2024', '31.03.2024', 0, 0, 0)",
            "INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, Status) VALUES (1, '1', 'Оклад', '+', 1, 0)",
            "INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, Status) VALUES (2, '2', 'Налог', '-', 1, 0)",
            "INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, Status) VALUES (3, '3', 'Взносы', '+', 0, 0)",
            "INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, Status) VALUES (1, '1', 'Рабочие дни', 1, 0)",
            "INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, Status) VALUES (2, '2', 'Рабочие часы', 2, 0)",
            "INSERT INTO sl_WTNormList (Id, Code, Name, Status) VALUES (1, '1', 'Пятидневка', 0)",
            "INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, Status) VALUES (1, 2, 1, 21, 168, 0)",
            // Each card with its February balance and two standing rows.
            "EXECUTE BLOCK AS DECLARE e INTEGER = 1; BEGIN WHILE (e <= 1000) DO BEGIN "
            "INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, SummaRate, TariffRate, IdWTNorm, "
            "DateOfEmployment, Status) VALUES (:e, :e, :e, 3, 42000, 0, 1, '01.01.2024', 0); "
            "INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, SumIn, SumOut, SumGiven, "
            "BalanceEnd, Status) VALUES (:e, 1, :e, 0, 42000, 5460, 0, 36540, 1); "
            "INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Type_IO, Summa, Status) VALUES "
            "(:e * 2 - 1, :e, 1, '+', 0, 0); "
            "INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Type_IO, Summa, Status) VALUES "
            "(:e * 2, :e, 2, '-', 0, 0); "
            "INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Type_IO, Summa, Status) VALUES "
            "(:e + 5000, :e, 3, '+', 0, 0); "
            "e = e + 1; END END",
            "ALTER SEQUENCE sl_EmpKartBySeason RESTART WITH 100000",
        });
        shop.LoadSettingsAndModules();
        TShopSalary* salary = ShopSalary(shop);
        seasons = salary ? SalarySeasonsOf(*salary) : nullptr;
        auto* sheet = salary ? salary->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
        if (!seasons || !sheet) throw std::runtime_error("no salary services");
        sheet->WorkDaySheetColumn = 1;
        sheet->WorkHourSheetColumn = 2;
    }

    // March not opened yet; each side must have made the same five rows a card.
    void reset() {
        const int64_t made = SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM sl_PersonalAccount pa JOIN "
                                                                "sl_EmpKartBySeason e ON e.Id = pa.IdEmpKartBySeason "
                                                                "WHERE e.IdSeason = 2")
                                 .asInt64();
        if (made != 5000) throw std::runtime_error("rows made: " + std::to_string(made));
        base.db.exec({
            "DELETE FROM sl_PersonalAccount WHERE IdEmpKartBySeason IN (SELECT Id FROM sl_EmpKartBySeason WHERE "
            "IdSeason = 2)",
            "DELETE FROM sl_EmpKartBySeason WHERE IdSeason = 2",
            "UPDATE sl_SeasonList SET SeasonState = 0 WHERE Id = 2",
        });
    }

    void ours() {
        seasons->IdSeason = 2;
        if (!seasons->OpenSeason()) throw std::runtime_error("the opening failed: " + seasons->ErrorMessage);
    }

    // The same period cards and rows as plain statements in one transaction.
    void raw() {
        RawStatements({
            "INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, IdWTNorm, SummaRate, TariffRate, "
            "Balance0, BalanceEnd, SumIn, SumOut, SumGiven, Status) SELECT GEN_ID(sl_EmpKartBySeason, 1), 2, ek.Id, "
            "ek.IdWTNorm, ek.SummaRate, ek.TariffRate, COALESCE(p.BalanceEnd, 0), COALESCE(p.BalanceEnd, 0), 0, 0, 0, "
            "0 FROM sl_EmployeeKart ek LEFT JOIN sl_EmpKartBySeason p ON p.IdEmployeeKart = ek.Id AND p.IdSeason = 1 "
            "WHERE ek.Status >= 0 AND ek.IdDivision = 3 AND (ek.DateOfDismissal IS NULL OR ek.DateOfDismissal >= "
            "'01.03.2024')",
            "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdConstInOut, IdInOut, IdSheetColumn, Summa, "
            "Percent, IdBuhSchet, IdBuhAnalit, DateBegin, DateEnd, Status) SELECT GEN_ID(sl_PersonalAccount, 1), "
            "eks.Id, c.Id, c.IdInOut, 0, c.Summa, c.Percent, c.IdBuhSchet, c.IdBuhAnalit, '01.03.2024', "
            "'31.03.2024', 0 FROM sl_ConstInOutList c JOIN sl_EmpKartBySeason eks ON eks.IdEmployeeKart = "
            "c.IdEmployeeKart AND eks.IdSeason = 2 JOIN sl_InOutList io ON io.Id = c.IdInOut WHERE c.Status >= 0 AND "
            "io.Status >= 0",
            "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdConstInOut, IdInOut, IdSheetColumn, Summa, "
            "Percent, Percent1, SheetTime, SheetTypeTime, EndSum, IdSeason, IdDoc, IdRecordSource, IdBuhSchet, "
            "IdBuhAnalit, Status) SELECT GEN_ID(sl_PersonalAccount, 1), eks.Id, 0, 0, t.Column_, 0, 0, 0, "
            "IIF(t.Column_ = 1, n.QDays, n.QHours), t.Column_, 0, 0, 0, 0, 0, 0, 0 FROM sl_EmpKartBySeason eks "
            "JOIN sl_WTNormContents n ON n.IdWTNorm = eks.IdWTNorm AND n.IdSeason = 2 CROSS JOIN (SELECT 1 AS "
            "Column_ FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE) t WHERE eks.IdSeason = 2",
            "UPDATE sl_SeasonList SET SeasonState = 1 WHERE Id = 2",
        });
    }

    TSalarySeasons* seasons = nullptr;
};

void OpeningAMonthVsRawStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(OpeningAMonthVsRawStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
