// Every registered reference set installed by its run (all keys, both
// marks, two passes, a transaction per key) against the same definition and
// field rows written by prepared INSERTs in one transaction; and a run that
// changes nothing against reading each definition's field rows with one
// query (by the ids the run left them with, so that the raw side reads the
// rows). The pairs run interleaved and the ratio ours/raw is printed. Runs
// against a fresh embedded database with the program's schema; the hotel's
// set alone again on a hotel database (its tables made from its definitions
// by the structure check, a settings row in them).

#include "core/data/SelectRows.h"
#include "logistics/StoreHouseSettings.h"
#include "platform/db/Firebird.h"
#include "references/ReferenceSetRun.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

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
    // The highest ids before any set ran: what a reset leaves.
    std::vector<std::pair<std::string, int64_t>> kept;
    std::vector<Rows> written, hotelWritten;
    bool hotelDatabase = false;
    std::vector<int64_t> definitions;
    size_t fieldValues = 0;

    Bench() : qx::bench::ShopBench(qx::bench::SetMainShop::Yes, &user) {
        // As the program's start does: its settings are read from the cache.
        settings.LoadCache();
        for (const char* t : {"DefineSprInAnyTable", "DefineSprFields", "DefineAnySpr", "DefineSprAttr", "ListScripts",
                              "CommonSetting", "SettingGroup"})
            kept.emplace_back(t, SelectOneValue(MainConnectionName, std::string("SELECT COALESCE(MAX(Id), 0) FROM ") + t)
                                     .asInt64());
        installAll();
        written = writtenRows();
        reset();
    }

    std::vector<Rows> writtenRows() const {
        std::vector<Rows> rows;
        for (const char* t : {"DefineSprInAnyTable", "DefineSprFields"}) {
            const TSelectedRows r = SelectRows(MainConnectionName, std::string("SELECT * FROM ") + t + " WHERE Id > :Id",
                                               {{"Id", Value(idBefore(t))}});
            rows.push_back({t, r.Columns, r.Rows});
        }
        return rows;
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
        installHotel();
        hotelWritten = writtenRows();
        reset();
    }

    // The definitions the sets wrote, by the ids they have now: every fresh
    // install gives them new ones.
    void readDefinitions() {
        definitions.clear();
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id FROM DefineSprInAnyTable WHERE Id > :Id ORDER BY Id",
                                           {{"Id", Value(idBefore("DefineSprInAnyTable"))}});
        for (const auto& row : r.Rows) definitions.push_back(row[0].asInt64());
    }

    int64_t idBefore(const std::string& Table) const {
        for (const auto& [t, id] : kept)
            if (t == Table) return id;
        return 0;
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
    state.counters["definitions"] = double(b.written[0].Values.size());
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
    state.counters["definitions"] = double(b.hotelWritten[0].Values.size());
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
