// Closing a pay period of 1,000 employees with the archive (twenty account
// rows each, every row with its time-sheet day and its bookkeeping split):
// TSalarySeasons::CloseSeason with the carry-over, the copy to the archive
// tables with new ids and remapped links, and the deletion from the working
// tables, against the raw path of the same copy: INSERT ... SELECT into the
// archive tables joined through IdBeforeArc, and DELETE, in one
// transaction. The two run interleaved, the period restored between
// rounds, and the ratio ours/raw is printed (goal: within 3). Runs against a
// fresh embedded database with the program's schema.

#include "core/data/AppHooks.h"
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
        base.db.exec({"INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')",
                      "INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, IsInArchive, Status) "
                      "VALUES (1, 'Январь', '01.01.2024', '31.01.2024', 1, 0, 0)"});
        shop.LoadSettingsAndModules();
        TShopSalary* salary = ShopSalary(shop);
        seasons = salary ? SalarySeasonsOf(*salary) : nullptr;
        auto* sheet = salary ? salary->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
        if (!seasons || !sheet) throw std::runtime_error("no salary services");
        sheet->IsSheetByDays = true;
        sheet->DatSaveSheetByDays = TDateTime::fromDate(2023, 1, 1);
        reset();
    }

    // The period open again with its data in the working tables only.
    void reset() {
        base.db.exec({
            "DELETE FROM sl_PASheetByDays", "DELETE FROM sl_PABuhSchets", "DELETE FROM sl_PersonalAccount",
            "DELETE FROM sl_EmpKartBySeason", "DELETE FROM sl_ArcPASheetByDays", "DELETE FROM sl_ArcPABuhSchets",
            "DELETE FROM sl_ArcPersonalAccount", "DELETE FROM sl_ArcEmpKartBySeason",
            "UPDATE sl_SeasonList SET SeasonState = 1, IsInArchive = 0 WHERE Id = 1",
            "EXECUTE BLOCK AS DECLARE e INTEGER = 1; DECLARE r INTEGER; DECLARE pa INTEGER; BEGIN "
            "WHILE (e <= 1000) DO BEGIN "
            "INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, SumIn, SumOut, SumGiven, "
            "BalanceEnd, Status) VALUES (:e, 1, :e, 0, 1000, 130, 0, 870, 1); "
            "r = 1; WHILE (r <= 20) DO BEGIN pa = (:e - 1) * 20 + :r; "
            "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdInOut, IdRecordSource, Summa, Status) "
            "VALUES (:pa, :e, 1, :r, 0, 50, 0); "
            "INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour) VALUES (:pa, :pa, '02.01.2024', 8); "
            "INSERT INTO sl_PABuhSchets (Id, IdPersonalAccount, IdBuhSchet, Summa) VALUES (:pa, :pa, 70, 50); "
            "r = r + 1; END e = e + 1; END END",
        });
    }

    void ours() {
        seasons->IdSeason = 1;
        seasons->ToArchive = true;
        if (!seasons->CloseSeason()) throw std::runtime_error("the closing failed: " + seasons->ErrorMessage);
    }

    // The same copy and deletion as plain statements in one transaction.
    void raw() {
        RawStatements({
            "INSERT INTO sl_ArcEmpKartBySeason (Id, IdBeforeArc, IdSeason, IdEmployeeKart, Balance0, SumIn, SumOut, "
            "SumGiven, BalanceEnd, Status) SELECT GEN_ID(sl_ArcEmpKartBySeason, 1), Id, IdSeason, IdEmployeeKart, "
            "Balance0, SumIn, SumOut, SumGiven, BalanceEnd, Status FROM sl_EmpKartBySeason WHERE IdSeason = 1",
            "INSERT INTO sl_ArcPersonalAccount (Id, IdBeforeArc, IdEmpKartBySeason, IdSeason, IdInOut, IdRecordSource, "
            "Summa, Status) SELECT GEN_ID(sl_ArcPersonalAccount, 1), pa.Id, a.Id, pa.IdSeason, pa.IdInOut, "
            "pa.IdRecordSource, pa.Summa, pa.Status FROM sl_PersonalAccount pa JOIN sl_ArcEmpKartBySeason a ON "
            "a.IdBeforeArc = pa.IdEmpKartBySeason AND a.IdSeason = 1",
            "INSERT INTO sl_ArcPASheetByDays (Id, IdBeforeArc, IdPersonalAccount, Dat, NHour) SELECT "
            "GEN_ID(sl_ArcPASheetByDays, 1), d.Id, a.Id, d.Dat, d.NHour FROM sl_PASheetByDays d JOIN "
            "sl_ArcPersonalAccount a ON a.IdBeforeArc = d.IdPersonalAccount AND a.IdSeason = 1",
            "INSERT INTO sl_ArcPABuhSchets (Id, IdBeforeArc, IdPersonalAccount, IdBuhSchet, Summa) SELECT "
            "GEN_ID(sl_ArcPABuhSchets, 1), b.Id, a.Id, b.IdBuhSchet, b.Summa FROM sl_PABuhSchets b JOIN "
            "sl_ArcPersonalAccount a ON a.IdBeforeArc = b.IdPersonalAccount AND a.IdSeason = 1",
            "DELETE FROM sl_PASheetByDays WHERE IdPersonalAccount IN (SELECT Id FROM sl_PersonalAccount WHERE IdSeason = 1)",
            "DELETE FROM sl_PABuhSchets WHERE IdPersonalAccount IN (SELECT Id FROM sl_PersonalAccount WHERE IdSeason = 1)",
            "DELETE FROM sl_PersonalAccount WHERE IdSeason = 1",
            "DELETE FROM sl_EmpKartBySeason WHERE IdSeason = 1",
            "UPDATE sl_SeasonList SET SeasonState = 2, IsInArchive = 1 WHERE Id = 1",
        });
    }

    TSalarySeasons* seasons = nullptr;
};

void ClosingAMonthWithTheArchiveVsRawStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(ClosingAMonthWithTheArchiveVsRawStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
