// Rows per second through the dataset layer next to the same work done with
// plain prepared statements, so that the layer's own cost stays visible:
// fetching 100,000 rows into a client dataset, and applying 10,000 inserts
// through its change log. Runs against a fresh embedded database.

#include "platform/db/ClientDataSet.h"
#include "platform/db/FbQuerySource.h"
#include "platform/db/Firebird.h"
#include "support/FirebirdDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace qx::db;

namespace {

constexpr int kFetchRows = 100000;
constexpr int kInsertRows = 10000;

qx::test::FirebirdDatabase& database() {
    static std::unique_ptr<qx::test::FirebirdDatabase> db = [] {
        auto d = std::make_unique<qx::test::FirebirdDatabase>("bench.fdb");
        d->exec({"CREATE TABLE Goods (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40), Cena NUMERIC(15,4), "
                 "Kol DOUBLE PRECISION, DateDoc DATE)",
                 "CREATE TABLE NewGoods (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40), Cena NUMERIC(15,4), "
                 "Kol DOUBLE PRECISION, DateDoc DATE)",
                 "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 100000) DO BEGIN "
                 "INSERT INTO Goods VALUES (:i, 'Товар ' || :i, :i * 1.0001, :i / 3.0, '01.01.2024'); "
                 "i = i + 1; END END"});
        return d;
    }();
    return *db;
}

const char* kSelect = "SELECT Id, Name, Cena, Kol, DateDoc FROM Goods";

void FetchIntoClientDataSet(benchmark::State& state) {
    auto& db = database();
    FbQuerySource src(db.attachment());
    for (auto _ : state) {
        ClientDataSet q(&src);
        q.setSql(kSelect);
        q.setPacketRecords(0);  // everything at open
        q.open();
        if (q.recordCount() != kFetchRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(q.recordCount());
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFetchRows,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(FetchIntoClientDataSet)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void FetchWithPreparedStatement(benchmark::State& state) {
    auto& db = database();
    for (auto _ : state) {
        Transaction tx(db.attachment(), {.readOnly = true});
        Statement s(db.attachment(), kSelect);
        Cursor c = s.open(tx);
        std::vector<std::vector<Value>> rows;
        while (c.next()) rows.push_back(c.row());
        if (rows.size() != kFetchRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFetchRows,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(FetchWithPreparedStatement)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void clearNewGoods(benchmark::State& state) {
    state.PauseTiming();
    database().exec({"DELETE FROM NewGoods"});
    state.ResumeTiming();
}

const Value kDate = Value(Date{DateTime::fromParts(2024, 1, 1)});

void ApplyInsertsThroughClientDataSet(benchmark::State& state) {
    auto& db = database();
    FbQuerySource src(db.attachment());
    for (auto _ : state) {
        ClientDataSet q(&src);
        q.setSql("SELECT Id, Name, Cena, Kol, DateDoc FROM NewGoods");
        q.open();
        for (int i = 0; i < kInsertRows; ++i)
            q.appendRecord({Value(i), Value("Товар " + std::to_string(i)), Value(Decimal::fromScaled4(i * 10001LL)),
                            Value(i / 3.0), kDate});
        q.applyUpdates();
        clearNewGoods(state);
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kInsertRows,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(ApplyInsertsThroughClientDataSet)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void InsertWithPreparedStatement(benchmark::State& state) {
    auto& db = database();
    for (auto _ : state) {
        Transaction tx(db.attachment());
        Statement s(db.attachment(),
                    "INSERT INTO NewGoods (Id, Name, Cena, Kol, DateDoc) VALUES (:Id, :Name, :Cena, :Kol, :DateDoc)");
        for (int i = 0; i < kInsertRows; ++i) {
            s.set("Id", i);
            s.set("Name", "Товар " + std::to_string(i));
            s.set("Cena", Decimal::fromScaled4(i * 10001LL));
            s.set("Kol", i / 3.0);
            s.set("DateDoc", kDate);
            s.execute(tx);
        }
        tx.commit();
        clearNewGoods(state);
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kInsertRows,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(InsertWithPreparedStatement)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
