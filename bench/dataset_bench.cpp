// The dataset layer against the same work done with plain prepared
// statements, so that the layer's own cost stays visible: fetching 100,000
// rows into a client dataset (with the bytes a row holds beside its values' plain
// bytes, each round on fresh memory), and applying 10,000 inserts through its change
// log, and filling an in-memory one record by record. Each pair runs interleaved and prints the ratio ours/raw. Runs
// against a fresh embedded database.

#include "platform/db/ClientDataSet.h"
#include "platform/db/FbQuerySource.h"
#include "platform/db/Firebird.h"
#include "support/FirebirdDatabase.h"

#include "HeapBytes.h"
#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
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
const Value kDate = Value::date(TDateTime::fromDate(2024, 1, 1), DatePart::Date);

// The heap a fetched row held, and its values' plain bytes, per round.
std::vector<double> rowBytes, plainRowBytes;

void fetchIntoClientDataSet() {
    const size_t before = qx::bench::HeapInUse();
    FbQuerySource src(database().attachment());
    ClientDataSet q(&src);
    q.setSql(kSelect);
    q.setPacketRecords(0);  // everything at open
    q.open();
    if (q.recordCount() != kFetchRows) throw std::runtime_error("wrong row count");
    rowBytes.push_back((double(qx::bench::HeapInUse()) - double(before)) / kFetchRows);
    if (plainRowBytes.empty()) plainRowBytes.push_back(double(qx::bench::PlainBytes(q)) / kFetchRows);
    benchmark::DoNotOptimize(q.recordCount());
}

void fetchWithPreparedStatement() {
    auto& db = database();
    Transaction tx(db.attachment(), {.readOnly = true});
    Statement s(db.attachment(), kSelect);
    Cursor c = s.open(tx);
    std::vector<std::vector<Value>> rows;
    while (c.next()) rows.push_back(c.row());
    if (rows.size() != kFetchRows) throw std::runtime_error("wrong row count");
    benchmark::DoNotOptimize(rows.data());
}

void applyInsertsThroughClientDataSet() {
    FbQuerySource src(database().attachment());
    ClientDataSet q(&src);
    q.setSql("SELECT Id, Name, Cena, Kol, DateDoc FROM NewGoods");
    q.open();
    for (int i = 0; i < kInsertRows; ++i)
        q.appendRecord({Value(i), Value("Товар " + std::to_string(i)), Value(Currency::fromRaw(i * 10001LL)),
                        Value(i / 3.0), kDate});
    q.applyUpdates();
}

void insertWithPreparedStatement() {
    auto& db = database();
    Transaction tx(db.attachment());
    Statement s(db.attachment(),
                "INSERT INTO NewGoods (Id, Name, Cena, Kol, DateDoc) VALUES (:Id, :Name, :Cena, :Kol, :DateDoc)");
    for (int i = 0; i < kInsertRows; ++i) {
        s.set("Id", i);
        s.set("Name", "Товар " + std::to_string(i));
        s.set("Cena", Currency::fromRaw(i * 10001LL));
        s.set("Kol", i / 3.0);
        s.set("DateDoc", kDate);
        s.execute(tx);
    }
    tx.commit();
}

void FetchClientDataSetVsPreparedStatement(benchmark::State& state) {
    rowBytes.clear();
    qx::bench::RunInterleaved(state, {fetchIntoClientDataSet, fetchWithPreparedStatement, qx::bench::FreshMemory}, 15);
    state.counters["row_bytes"] = qx::bench::median(rowBytes);
    state.counters["plain_row_bytes"] = plainRowBytes.front();
    state.counters["bytes_ratio"] = qx::bench::median(rowBytes) / plainRowBytes.front();
}
BENCHMARK(FetchClientDataSetVsPreparedStatement)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Clears the table after each side, and reads it once so that the engine
// collects the deleted rows now rather than in the next side's time (the
// client dataset reads the table before it inserts, the raw side does not).
void clearNewGoods() {
    auto& db = database();
    db.exec({"DELETE FROM NewGoods"});
    Transaction tx(db.attachment());
    selectValue(db.attachment(), tx, "SELECT COUNT(*) FROM NewGoods", {});
    tx.commit();
}

void InsertClientDataSetVsPreparedStatement(benchmark::State& state) {
    qx::bench::RunInterleaved(state, {applyInsertsThroughClientDataSet, insertWithPreparedStatement, clearNewGoods}, 15);
}
BENCHMARK(InsertClientDataSetVsPreparedStatement)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Filling an in-memory client dataset record by record (as a window's or a
// script's own dataset is filled) against the same rows pushed into a vector:
// the time per record stays the same from 10,000 records to 1,000,000.
void fillClientDataSet(int n) {
    ClientDataSet q;
    q.addFieldDef("Id", FieldType::Integer);
    q.addFieldDef("Name", FieldType::String, 40);
    q.addFieldDef("Cena", FieldType::Currency);
    q.addFieldDef("Kol", FieldType::Float);
    q.addFieldDef("DateDoc", FieldType::Date);
    q.createDataSet();
    for (int i = 0; i < n; ++i)
        q.appendRecord({Value(i), Value("Товар " + std::to_string(i)), Value(Currency::fromRaw(i * 10001LL)),
                        Value(i / 3.0), kDate});
    if (q.recordCount() != n) throw std::runtime_error("wrong row count");
}

void fillVector(int n) {
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({Value(i), Value("Товар " + std::to_string(i)), Value(Currency::fromRaw(i * 10001LL)),
                        Value(i / 3.0), kDate});
    benchmark::DoNotOptimize(rows.data());
}

void AppendRecordsVsVector(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    qx::bench::RunInterleaved(state, {[n] { fillClientDataSet(n); }, [n] { fillVector(n); }, qx::bench::FreshMemory},
                              n >= 1000000 ? 3 : 7);
    state.counters["ours_us_per_record"] = state.counters["ours_ms"] * 1000.0 / n;
    state.counters["raw_us_per_record"] = state.counters["raw_ms"] * 1000.0 / n;
}
BENCHMARK(AppendRecordsVsVector)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
