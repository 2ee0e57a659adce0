// Closing a bookkeeping year of 100,000 entries with the archive
// (TBuhOper::CloseOperByBook: the check of every entry, the balances, the
// archive copy, the deletion and the opening entries) against the raw path
// of the same writes: INSERT ... SELECT into the archive, DELETE and one
// grouped INSERT of the balances, in one transaction. The two run
// interleaved, the book restored between rounds, and the ratio ours/raw is
// printed (goal: within 2). Runs against a fresh embedded database with the
// program's schema.

#include "bookkeeping/BuhOper.h"
#include "core/data/AppHooks.h"
#include "platform/db/Firebird.h"
#include "core/data/csDialog.h"
#include "users/User.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

using namespace qx::db;

namespace {

const TDateTime kNewDate = TDateTime::fromDate(2025, 1, 1);

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    Bench() : ShopBench(qx::bench::SetMainShop::No, &user) {
        user.Rights.SetText("82=,325,\r\n325=,1,\r\n");
        SetMessageHandler([](const MessageRequest&) { return 1; });
        SetInfoMemoPresenter([](const std::vector<std::string>&, const std::string&) {});
        base.db.exec({
            "INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'План', 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 280) DO BEGIN "
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans, IsAnalitic, Analitic) "
            "VALUES (1000 + :i, 1, 1000 + :i, 'Счет', 1, 1, IIF(MOD(:i, 7) = 0, 1, 0), IIF(MOD(:i, 7) = 0, 901, 0)); "
            "i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 50) DO BEGIN "
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (9000 + :i, 901, :i, 'Запись'); "
            "i = i + 1; END END",
            "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (1, 'Книга', 1, 0)",
        });
        reset();
    }

    // The book as it was before the year was closed.
    void reset() {
        base.db.exec({
            "DELETE FROM BuhOper",
            "DELETE FROM Arc_BuhOper",
            "UPDATE BuhBooks SET DateBegin = '01.01.2024', DateActual = '01.01.2024' WHERE Id = 1",
            "EXECUTE BLOCK AS DECLARE k INTEGER = 0; DECLARE dt INTEGER; DECLARE kt INTEGER; BEGIN "
            "WHILE (k < 100000) DO BEGIN "
            "dt = MOD(:k, 280); kt = MOD(:k * 13 + MOD(:k, 9), 280); "
            "INSERT INTO BuhOper (Id, IdBook, IdMain, NDoc, DateDoc, DateOper, DtSchet, DtAnalitic, KtSchet, "
            "KtAnalitic, Summa, Name) "
            "VALUES (GEN_ID(BuhOper, 1), 1, 0, '', DATEADD(MOD(:k, 366) DAY TO CAST('01.01.2024' AS DATE)), "
            "DATEADD(MOD(:k, 366) DAY TO CAST('01.01.2024' AS DATE)), 1000 + :dt, "
            "IIF(MOD(:dt, 7) = 0, 9001 + MOD(:k, 50), 0), 1000 + :kt, IIF(MOD(:kt, 7) = 0, 9001 + MOD(:k, 47), 0), "
            "MOD(:k, 997) + 0.25, 'Проводка'); "
            "k = k + 1; END END",
        });
    }

    void ours() {
        std::vector<std::string> errors;
        if (!shop.Service<TBuhOper>().CloseOperByBook(1, errors, true, kNewDate))
            throw std::runtime_error("the closing failed");
    }

    // The same writes as plain statements in one transaction.
    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        auto run = [&](const char* Sql) {
            Statement s(att, Sql);
            s.set("NewDate", Value::date(kNewDate, DatePart::Date));
            s.execute(tx);
        };
        run("INSERT INTO Arc_BuhOper (Id, IdBeforeArc, IdMain, IdBook, DateDoc, DateOper, NDoc, DtSchet, DtAnalitic, "
            "KtSchet, KtAnalitic, Summa, SummaV, CursV, IdValuta, Name, Description) "
            "SELECT GEN_ID(Arc_BuhOper, 1), Id, IdMain, IdBook, DateDoc, DateOper, NDoc, DtSchet, DtAnalitic, KtSchet, "
            "KtAnalitic, Summa, SummaV, CursV, IdValuta, Name, Description FROM BuhOper "
            "WHERE IdBook = 1 AND DateOper < :NewDate");
        run("INSERT INTO BuhOper (Id, IdMain, IdBook, DateDoc, DateOper, NDoc, DtSchet, DtAnalitic, KtSchet, "
            "KtAnalitic, Summa, Name) "
            "SELECT GEN_ID(BuhOper, 1), 0, 1, DATEADD(-1 DAY TO CAST(:NewDate AS DATE)), "
            "DATEADD(-1 DAY TO CAST(:NewDate AS DATE)), '', Schet, Analitic, 0, 0, SUM(S), 'Вступительное сальдо' FROM "
            "(SELECT DtSchet AS Schet, DtAnalitic AS Analitic, Summa AS S FROM BuhOper "
            " WHERE IdBook = 1 AND DateOper < :NewDate AND DtSchet > 0 "
            " UNION ALL SELECT KtSchet, KtAnalitic, -Summa FROM BuhOper "
            " WHERE IdBook = 1 AND DateOper < :NewDate AND KtSchet > 0) "
            "GROUP BY Schet, Analitic");
        run("DELETE FROM BuhOper WHERE IdBook = 1 AND DateOper < :NewDate AND Name <> 'Вступительное сальдо'");
        run("UPDATE BuhBooks SET DateBegin = :NewDate WHERE Id = 1");
        tx.commit();
    }
};

void ClosingAYearVsRawStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(ClosingAYearVsRawStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
