// The analysis cube over 100,000 sale rows (goods group x counterparty x
// month of the document, the sum and the count of the rows' sums): built
// from its query against the same SELECT with GROUP BY fetched to its end
// (goal: within 2.5); the program's cube (TcsCube) over the same rows by the
// month of the document date, its date parts added to the source as the
// program adds them, against the GROUP BY of the month (goal: within 1.3);
// and the built cube laid out anew with the months moved from the columns to
// the rows against a hash aggregation of the same rows in memory (goal:
// within 1.5). The pairs run interleaved and print the ratio ours/raw.
// Against a copy of the program's empty enterprise database.

#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/olap/CubeLayout.h"
#include "analysis/olap/HierCube.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FbQuerySource.h"
#include "support/BuildPaths.h"
#include "support/FirebirdDatabase.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <unordered_map>

using namespace qx::olap;

namespace {

constexpr const char* kSales =
    "SELECT g.FullName AS GROUPNAME, m.NameSpr2 AS CLIENT, EXTRACT(MONTH FROM m.DateDoc) AS MONTHDOC, d.Summa "
    "FROM Doc d JOIN Main m ON m.Id = d.IdDoc JOIN Label l ON l.Id = d.IdLabel JOIN Label g ON g.Id = l.IdParent";

struct Bench {
    qx::test::FirebirdDatabase db{"cube_bench.fdb", qx::test::FirebirdDatabase::CopyOf{qx::test::enterpriseDatabaseFile()}};
    qx::db::FbQuerySource source{db.attachment()};

    Bench() {
        // 20 groups of 10 items, 2,000 documents of 200 counterparties over a
        // year, 50 rows each.
        db.exec({
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 20) DO BEGIN "
            "INSERT INTO Label (Id, IdParent, FullName) VALUES (:i, 0, 'Группа ' || :i); i = i + 1; END "
            "i = 1; WHILE (i <= 200) DO BEGIN "
            "INSERT INTO Label (Id, IdParent, FullName) VALUES (1000 + :i, 1 + MOD(:i, 20), 'Товар ' || :i); "
            "i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 2000) DO BEGIN "
            "INSERT INTO Main (Id, DateDoc, IdSpr2, NameSpr2) VALUES (:i, DATEADD(MOD(:i * 7, 365) DAY TO "
            "CAST('01.01.2024' AS DATE)), MOD(:i, 200), 'Покупатель ' || MOD(:i, 200)); i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:i, 1 + MOD(:i, 2000), 1001 + MOD(:i, 199), "
            "1, MOD(:i * 37, 5000) + 0.25); i = i + 1; END END",
        });
    }

    std::unique_ptr<qx::db::ClientDataSet> open(const std::string& sql) {
        auto q = std::make_unique<qx::db::ClientDataSet>(&source);
        q->setSql(sql);
        q->setPacketRecords(0);
        q->open();
        q->fetchAll();
        return q;
    }

    std::unique_ptr<THierCube> buildCube() {
        auto rows = open(kSales);
        auto cube = std::make_unique<THierCube>();
        cube->SetDataSet(rows.get());
        cube->BuildDimensionMap();
        cube->DefineFieldAsDimension("GROUPNAME", TDimGroup::dgRow);
        cube->DefineFieldAsDimension("CLIENT", TDimGroup::dgRow);
        cube->DefineFieldAsDimension("MONTHDOC", TDimGroup::dgCol);
        cube->DefineFieldAsSummary("SUMMA");
        cube->SetActive(true);
        cube->SetDataSet(nullptr);
        return cube;
    }

    static void showCount(CubeLayout& l) {
        TSummaryInfo& s = l.SummarySettings().Items(0);
        s.Functions(1).Visible = true;
        s.Functions(1).SubFunctions(0).Visible = true;
        l.Changed();
    }

    void buildOurs() {
        auto cube = buildCube();
        CubeLayout layout(*cube);
        showCount(layout);
        layout.Refresh();
        if (layout.DataRowCount() < 4000) throw std::runtime_error("the cube lost rows");
    }

    void groupByRaw() {
        auto q = open(std::string("SELECT GROUPNAME, CLIENT, MONTHDOC, SUM(Summa), COUNT(Summa) FROM (") + kSales +
                      ") s GROUP BY GROUPNAME, CLIENT, MONTHDOC");
        if (q->recordCount() < 4000) throw std::runtime_error("the query lost rows");
    }

    // The same rows with the document date itself.
    static constexpr const char* kSalesByDate =
        "SELECT g.FullName AS GROUPNAME, m.NameSpr2 AS CLIENT, m.DateDoc, d.Summa "
        "FROM Doc d JOIN Main m ON m.Id = d.IdDoc JOIN Label l ON l.Id = d.IdLabel JOIN Label g ON g.Id = l.IdParent";

    // As a script builds it: the source opened, the date parts added, the
    // dimensions given by the map, the cube loaded from the source.
    void byMonthOurs() {
        auto rows = open(kSalesByDate);
        auto cube = TcsCube::Create();
        cube->SetDataSet(rows.get());
        cube->AddCalcFields = true;
        cube->BuildDateField();
        if (!cube->LoadMapFromXML(
                "<?xml version=\"1.0\"?><csCubeDimentionMap><ColItems><ColItem FieldName=\"Month_DATEDOC\" "
                "FieldDisplayName=\"Месяц\" DefaultSorting=\"0\" TotalAppearance=\"1\"/></ColItems><RowItems>"
                "<RowItem FieldName=\"GROUPNAME\" FieldDisplayName=\"Группа\" TotalAppearance=\"1\" "
                "DefaultSorting=\"1\"/><RowItem FieldName=\"CLIENT\" FieldDisplayName=\"Клиент\" "
                "TotalAppearance=\"1\" DefaultSorting=\"1\"/></RowItems><TotalItems><TotalItem FieldName=\"SUMMA\" "
                "FieldDisplayName=\"Сумма\" TypeNode=\"3\"/></TotalItems></csCubeDimentionMap>") ||
            !cube->LoadCubeFromDatabase())
            throw std::runtime_error("the cube was not built");
        if (cube->Grid()->Layout().DataRowCount() < 4000) throw std::runtime_error("the cube lost rows");
    }

    // The built cube, kept for the second pair.
    std::unique_ptr<THierCube> built;
    std::unique_ptr<CubeLayout> layout;
    bool monthsOnRows = false;

    void prepareLayout() {
        if (built) return;
        built = buildCube();
        layout = std::make_unique<CubeLayout>(*built);
        showCount(*layout);
        layout->Refresh();
    }

    void moveOurs() {
        const int month = built->Data()->DimensionIndex("MONTHDOC");
        monthsOnRows = !monthsOnRows;
        layout->MoveDimension(month, monthsOnRows ? TDimGroup::dgRow : TDimGroup::dgCol);
        layout->Refresh();
    }

    void hashRaw() {
        const CubeData& d = *built->Data();
        const FactColumn& g = d.Columns[static_cast<size_t>(d.ColumnIndex("GROUPNAME"))];
        const FactColumn& c = d.Columns[static_cast<size_t>(d.ColumnIndex("CLIENT"))];
        const FactColumn& m = d.Columns[static_cast<size_t>(d.ColumnIndex("MONTHDOC"))];
        const FactColumn& s = d.Columns[static_cast<size_t>(d.ColumnIndex("SUMMA"))];
        struct Total {
            int64_t sum = 0;
            int64_t count = 0;
        };
        std::unordered_map<uint64_t, Total> totals;
        for (size_t r = 0; r < d.FactCount; ++r) {
            const uint64_t key = (uint64_t(uint32_t(g.CodeAt(r))) << 40) ^ (uint64_t(uint32_t(c.CodeAt(r))) << 8) ^
                                 uint64_t(m.ExactAt(r));
            Total& t = totals[key];
            t.sum += s.ExactAt(r);
            ++t.count;
        }
        if (totals.size() < 4000) throw std::runtime_error("lost groups");
    }
};

void CubeBuildVsGroupBy(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.buildOurs(); }, [&] { b.groupByRaw(); }, {}}, 5);
}
BENCHMARK(CubeBuildVsGroupBy)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void CubeByMonthOfTheDateVsGroupBy(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.byMonthOurs(); }, [&] { b.groupByRaw(); }, {}}, 5);
}
BENCHMARK(CubeByMonthOfTheDateVsGroupBy)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void CubeMoveDimensionVsHashAggregation(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.prepareLayout();
    qx::bench::RunInterleaved(state, {[&] { b.moveOurs(); }, [&] { b.hashRaw(); }, {}}, 9);
}
BENCHMARK(CubeMoveDimensionVsHashAggregation)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
