// Every registered reference set installed by its run (all keys, both
// marks, two passes, a transaction per key) against the same rows written by
// prepared INSERTs in one transaction: every row the run added, in whatever
// table (definitions and their fields, settings, scripts, task rights, the
// sets' own rows); and a run that changes nothing against reading each
// definition's field rows with one query (by the ids the run left them with,
// so that the raw side reads the rows). The pairs run interleaved and the
// ratio ours/raw is printed. Runs against a fresh embedded database with the
// program's schema; the hotel's set alone again on a hotel database (its
// tables made from its definitions by the structure check, a settings row in
// them). A reset takes away every row a run added, so that each fresh run
// writes all of them again.

#include "core/data/SelectRows.h"
#include "logistics/StoreHouseSettings.h"
#include "platform/db/Firebird.h"
#include "references/ReferenceSetRun.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

struct Rows {
    std::string Table;
    std::vector<std::string> Columns;
    std::vector<std::vector<Value>> Values;
};

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    // The highest id of each table before the sets ran (0: the table came
    // with them); a reset leaves the tables the sets wrote at that.
    std::map<std::string, int64_t> before;
    std::vector<std::pair<std::string, int64_t>> kept;
    std::vector<Rows> written, hotelWritten;
    bool hotelDatabase = false;
    std::vector<int64_t> definitions;
    size_t fieldValues = 0;

    Bench() : qx::bench::ShopBench(qx::bench::SetMainShop::Yes, &user) {
        // As the program's start does: its settings are read from the cache.
        settings.LoadCache();
        noteTables();
        installAll();
        written = writtenRows();
        reset();
    }

    // The tables with an id column, each with its highest id now unless it
    // was noted before.
    void noteTables() {
        const TSelectedRows t = SelectRows(MainConnectionName,
                                           "SELECT TRIM(r.RDB$RELATION_NAME) FROM RDB$RELATIONS r WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 "
                                           "AND r.RDB$VIEW_BLR IS NULL AND EXISTS (SELECT * FROM RDB$RELATION_FIELDS f WHERE "
                                           "f.RDB$RELATION_NAME = r.RDB$RELATION_NAME AND f.RDB$FIELD_NAME = 'ID')");
        for (const auto& row : t.Rows) {
            const std::string table = row[0].asString();
            if (!before.contains(table))
                before[table] = SelectOneValue(MainConnectionName, "SELECT COALESCE(MAX(Id), 0) FROM " + table).asInt64();
        }
    }

    // The rows the run added, table by table; the tables it made count from
    // their first row.
    std::vector<Rows> writtenRows() {
        const std::map<std::string, int64_t> noted = before;
        noteTables();
        for (auto& [table, id] : before)
            if (!noted.contains(table)) id = 0;
        std::vector<Rows> rows;
        for (const auto& [table, id] : before) {
            const TSelectedRows r = SelectRows(MainConnectionName, "SELECT * FROM " + table + " WHERE Id > :Id ORDER BY Id",
                                               {{"Id", Value(id)}});
            if (r.Rows.empty()) continue;
            rows.push_back({table, r.Columns, r.Rows});
            if (std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first == table; }) == kept.end())
                kept.emplace_back(table, id);
        }
        return rows;
    }

    static size_t definitionRows(const std::vector<Rows>& Written) {
        for (const Rows& r : Written)
            if (r.Table == "DEFINESPRINANYTABLE") return r.Values.size();
        return 0;
    }
    static size_t allRows(const std::vector<Rows>& Written) {
        size_t n = 0;
        for (const Rows& r : Written) n += r.Values.size();
        return n;
    }

    void installHotel() {
        const TReferenceSet* set = FindReferenceSet("CREATEHOTELSPR");
        if (!set) throw std::runtime_error("the hotel's reference set is not linked");
        TReferenceSetRun run(shop, *set);
        run.Rows = TReferenceSetRun::DialogRows(run.SprList());
        run.Run();
    }

    // The hotel's tables, made once from its definitions; then the rows the
    // set writes on such a database.
    void makeHotelDatabase() {
        if (hotelDatabase) return;
        hotelDatabase = true;
        installHotel();
        shop.CheckFieldsSettingLines(true);
        if (SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM HOTEL_SETTINGS").asInt64() == 0)
            base.db.exec({"INSERT INTO HOTEL_SETTINGS (ID) VALUES (1)"});
        reset();
        // The tables the structure check made, with the settings row, are
        // the hotel database's own.
        noteTables();
        installHotel();
        hotelWritten = writtenRows();
        reset();
    }

    // The definitions the sets wrote, by the ids they have now: every fresh
    // install gives them new ones.
    void readDefinitions() {
        definitions.clear();
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id FROM DefineSprInAnyTable WHERE Id > :Id ORDER BY Id",
                                           {{"Id", Value(before.at("DEFINESPRINANYTABLE"))}});
        for (const auto& row : r.Rows) definitions.push_back(row[0].asInt64());
    }

    void installAll() {
        for (const TReferenceSet* set : ReferenceSets()) {
            TReferenceSetRun run(shop, *set);
            run.Rows = TReferenceSetRun::DialogRows(run.SprList());
            run.Run();
        }
    }

    void reset() {
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            base.db.exec({"DELETE FROM " + it->first + " WHERE Id > " + std::to_string(it->second)});
        if (settings.CacheLoaded) settings.LoadCache();
    }

    void insertRaw(const std::vector<Rows>& Written) {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        for (const Rows& r : Written) {
            std::string columns, params;
            for (const std::string& c : r.Columns) {
                columns += (columns.empty() ? "" : ", ") + c;
                params += (params.empty() ? ":" : ", :") + c;
            }
            Statement insert(att, "INSERT INTO " + r.Table + " (" + columns + ") VALUES (" + params + ")");
            for (const auto& row : r.Values) {
                for (size_t i = 0; i < r.Columns.size(); ++i) insert.set(r.Columns[i], row[i]);
                insert.execute(tx);
            }
        }
        tx.commit();
    }

    void readRaw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement fields(att, "SELECT * FROM DefineSprFields WHERE IdTypeSpr = :Id");
        size_t n = 0;
        for (int64_t id : definitions) {
            fields.set("Id", id);
            Cursor c = fields.open(tx);
            while (c.next()) n += c.row().size();
        }
        fieldValues = n;
        benchmark::DoNotOptimize(n);
        tx.commit();
    }
};

void FreshInstallVsPreparedInserts(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.installAll(); }, [&] { b.insertRaw(b.written); }, [&] { b.reset(); }}, 7);
    state.counters["sets"] = double(ReferenceSets().size());
    state.counters["definitions"] = double(Bench::definitionRows(b.written));
    state.counters["rows"] = double(Bench::allRows(b.written));
}
BENCHMARK(FreshInstallVsPreparedInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void UnchangedRunVsOneQueryPerDefinition(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.installAll();
    b.readDefinitions();
    qx::bench::RunInterleaved(state, {[&] { b.installAll(); }, [&] { b.readRaw(); }, {}}, 7);
    state.counters["definitions"] = double(b.definitions.size());
    state.counters["field_values"] = double(b.fieldValues);
    b.reset();
}
BENCHMARK(UnchangedRunVsOneQueryPerDefinition)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void HotelFreshInstallVsPreparedInserts(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.makeHotelDatabase();
    qx::bench::RunInterleaved(state, {[&] { b.installHotel(); }, [&] { b.insertRaw(b.hotelWritten); }, [&] { b.reset(); }},
                              7);
    state.counters["definitions"] = double(Bench::definitionRows(b.hotelWritten));
    state.counters["rows"] = double(Bench::allRows(b.hotelWritten));
}
BENCHMARK(HotelFreshInstallVsPreparedInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void HotelUnchangedRunVsOneQueryPerDefinition(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.makeHotelDatabase();
    b.installHotel();
    b.readDefinitions();
    qx::bench::RunInterleaved(state, {[&] { b.installHotel(); }, [&] { b.readRaw(); }, {}}, 7);
    state.counters["definitions"] = double(b.definitions.size());
    state.counters["field_values"] = double(b.fieldValues);
    b.reset();
}
BENCHMARK(HotelUnchangedRunVsOneQueryPerDefinition)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
