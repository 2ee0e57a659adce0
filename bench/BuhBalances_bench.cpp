// The balance cache of the bookkeeping (TBuhOper::CacheData) over a year of
// 100,000 entries on a chart of 300 accounts (20 groups of 14 open accounts,
// every seventh kept by 50 analytic records), against one raw GROUP BY of
// the same sums read to its end. The two run interleaved and the ratio
// ours/raw is printed (goal: within 1.5). Runs against a fresh embedded
// database with the program's schema.

#include "bookkeeping/BuhOper.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

using namespace qx::db;

namespace {

const TDateTime kBegin = TDateTime::fromDate(2024, 1, 1), kEnd = TDateTime::fromDate(2024, 12, 31);

struct Bench : qx::bench::ShopBench {
    Bench() {
        base.db.exec({
            "INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'План', 0)",
            "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, Status) VALUES (1, 'Книга', 1, '01.01.2024', 0)",
            "EXECUTE BLOCK AS DECLARE g INTEGER = 0; DECLARE j INTEGER; DECLARE i INTEGER; BEGIN "
            "WHILE (g < 20) DO BEGIN "
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, SaldoType, IsAnalitic, Analitic) "
            "VALUES (10 + :g, 1, 10 + :g, 'Группа', 0, 0, 0, 0); j = 0; "
            "WHILE (j < 14) DO BEGIN i = :g * 14 + :j; "
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, SaldoType, IsAnalitic, Analitic) "
            "VALUES (1000 + :i, 1, (10 + :g) * 100 + :j + 1, 'Счет', 1, 0, "
            "IIF(MOD(:i, 7) = 0, 1, 0), IIF(MOD(:i, 7) = 0, 901, 0)); j = j + 1; END "
            "g = g + 1; END END",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 50) DO BEGIN "
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (9000 + :i, 901, :i, 'Запись'); "
            "i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE k INTEGER = 0; DECLARE dt INTEGER; DECLARE kt INTEGER; BEGIN "
            "WHILE (k < 100000) DO BEGIN "
            "dt = MOD(:k, 280); kt = MOD(:k * 13 + MOD(:k, 9), 280); "
            "INSERT INTO BuhOper (Id, IdBook, IdMain, DateOper, DtSchet, DtAnalitic, KtSchet, KtAnalitic, Summa) "
            "VALUES (:k + 1, 1, 0, DATEADD(MOD(:k, 366) DAY TO CAST('01.01.2024' AS DATE)), 1000 + :dt, "
            "IIF(MOD(:dt, 7) = 0, 9001 + MOD(:k, 50), 0), 1000 + :kt, IIF(MOD(:kt, 7) = 0, 9001 + MOD(:k, 47), 0), "
            "MOD(:k, 997) + 0.25); "
            "k = k + 1; END END",
        });
    }

    void ours() {
        TBuhOper& entries = shop.Service<TBuhOper>();
        entries.IdBook = 1;
        entries.CacheData(kBegin, kEnd);
    }

    // The same sums in one grouped read.
    size_t raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement s(att, "SELECT DtSchet, KtSchet, DtAnalitic, KtAnalitic, SUM(Summa) FROM BuhOper "
                         "WHERE IdBook = :IdBook AND DateOper <= :DateEnd "
                         "GROUP BY DtSchet, KtSchet, DtAnalitic, KtAnalitic");
        s.set("IdBook", Value(1));
        s.set("DateEnd", Value::date(kEnd, DatePart::Date));
        Cursor c = s.open(tx);
        std::vector<std::vector<Value>> out;
        while (c.next()) out.push_back(c.row());
        tx.commit();
        return out.size();
    }
};

void BalanceCacheVsOneGroupedRead(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, {}}, 5);
}
BENCHMARK(BalanceCacheVsOneGroupedRead)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
