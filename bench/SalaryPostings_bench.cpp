// The postings of a month of 1,000 employees, twenty rows each, by the
// default rule (TSalaryGenOper::GenOper: the old entries checked and
// deleted, the rows read, the entries merged in memory, checked and written
// with their links to the period) against the raw path of the same entries:
// one aggregating SELECT and prepared inserts of the entries and their links
// in one transaction. Every employee's rows carry his own analytic record,
// so the entries do not merge across employees. The two run interleaved, the
// entries removed between rounds, and the ratio ours/raw is printed (goal:
// within 2). Runs against a fresh embedded database with the program's
// schema.

#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "platform/db/Firebird.h"
#include "salary/payroll/SalaryGenOper.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace qx::db;

namespace {

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    Bench() : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        SetMessageHandler([](const MessageRequest&) { return 1; });
        SetInfoMemoPresenter([](const std::vector<std::string>&, const std::string&) {});
        base.db.exec({
            "INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')",
            "INSERT INTO BuhBooks (Id, Name, Status) VALUES (1, 'Книга', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, IdBuhBook, Status) VALUES (500, 1, '01', 'Фирма', 1, 0)",
            "INSERT INTO sl_DivisionList (Id, Name, IdFirm, Status) VALUES (3, 'Цех', 500, 0)",
            "INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (1, 'Март', "
            "'01.03.2024', '31.03.2024', 1, 0)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, Analitic) VALUES (70, 1, '70', '70', 1, 0)",
            // Twenty kinds, ten accruals and ten deductions, each on its own account.
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 20) DO BEGIN "
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, Analitic) VALUES (100 + :i, 1, 100 + :i, "
            "'Счет', 1, 900); "
            "INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, IdBuhSchet, IdBuhScript, Status) VALUES "
            "(:i, 'K' || :i, 'Вид ' || :i, IIF(:i <= 10, '+', '-'), 1, 100 + :i, 0, 0); i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE e INTEGER = 1; DECLARE i INTEGER; BEGIN WHILE (e <= 1000) DO BEGIN "
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (10000 + :e, 900, :e, 'Сотрудник', 0); "
            "INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, Status) VALUES (:e, :e, :e, 3, 0); "
            "INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (:e, 1, :e, 1); "
            "i = 1; WHILE (i <= 20) DO BEGIN "
            "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdBuhSchet, IdBuhAnalit, EndSum, Status) "
            "VALUES (:e * 100 + :i, :e, :i, 100 + :i, 10000 + :e, 100 + MOD(:e * :i, 997) + 0.25, 1); i = i + 1; END "
            "e = e + 1; END END",
        });
        shop.LoadSettingsAndModules();
        TShopSalary* salary = ShopSalary(shop);
        gen_ = salary ? SalaryGenOperOf(*salary) : nullptr;
        if (!gen_) throw std::runtime_error("no postings service");
        gen_->IdCorrBuhSchet = 70;
        gen_->SetSeason(1);
    }

    void reset() { base.db.exec({"DELETE FROM sl_IdBuhOperList", "DELETE FROM BuhOper"}); }

    void ours() {
        if (!gen_->GenOper(true)) throw std::runtime_error("the generation failed");
    }

    // The same entries from one aggregating statement, written by prepared
    // inserts in one transaction.
    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement read(att,
                       "SELECT IIF(IO.Type_IO = '+', PA.IdBuhSchet, 70), IIF(IO.Type_IO = '+', PA.IdBuhAnalit, 0), "
                       "IIF(IO.Type_IO = '-', PA.IdBuhSchet, 70), IIF(IO.Type_IO = '-', PA.IdBuhAnalit, 0), "
                       "IO.Name, SUM(PA.EndSum) FROM sl_EmpKartBySeason EKS "
                       "JOIN sl_PersonalAccount PA ON PA.IdEmpKartBySeason = EKS.Id "
                       "JOIN sl_InOutList IO ON IO.Id = PA.IdInOut WHERE EKS.IdSeason = 1 "
                       "GROUP BY 1, 2, 3, 4, 5");
        Statement entry(att, "INSERT INTO BuhOper (Id, NDoc, IsManual, DateDoc, DateOper, DtSchet, DtAnalitic, KtSchet, "
                             "KtAnalitic, Summa, Name, IdBook, IdMain) VALUES (GEN_ID(BuhOper, 1), 'ЗАРПЛАТА', 1, "
                             "'31.03.2024', '31.03.2024', :Dt, :DtA, :Kt, :KtA, :S, :N, 1, 0) RETURNING Id");
        Statement link(att, "INSERT INTO sl_IdBuhOperList (Id, IdSeason, IdBuhOper, Status) VALUES "
                            "(GEN_ID(sl_IdBuhOperList, 1), 1, :O, 0)");
        Cursor rows = read.open(tx);
        while (rows.next()) {
            entry.set("Dt", rows[0]);
            entry.set("DtA", rows[1]);
            entry.set("Kt", rows[2]);
            entry.set("KtA", rows[3]);
            entry.set("N", rows[4]);
            entry.set("S", rows[5]);
            entry.execute(tx);
            link.set("O", entry.outputRow().at(0));
            link.execute(tx);
        }
        tx.commit();
    }

    TSalaryGenOper* gen_ = nullptr;
};

void PostingsOfAMonthVsRawStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(PostingsOfAMonthVsRawStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
