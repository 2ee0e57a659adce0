// The data grid over a 100,000-row client dataset, without a screen:
//  - scrolling screen by screen through the grid (every cell of every screen
//    as the presenter asks it: text, style, picture) next to walking the
//    dataset itself and reading every field's shown text, interleaved in
//    each iteration; the counter "grid/dataset" is the ratio of the two
//    (the grid should stay within 2);
//  - the cells of one screen with 100,000 marked rows (under 1 ms a screen).

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using namespace qx::ui;
namespace db = qx::db;

namespace {

constexpr int kRows = 100000;

struct Goods {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    DataGrid* grid = nullptr;

    Goods() {
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 40);
        ds.addFieldDef("CENA", db::FieldType::Currency);
        ds.addFieldDef("KOL", db::FieldType::Float);
        ds.addFieldDef("DATEDOC", db::FieldType::Date);
        ds.createDataSet();
        ds.setLogChanges(false);
        ds.disableControls();
        const db::Value date(db::Date{db::DateTime::fromParts(2024, 1, 1)});
        for (int i = 0; i < kRows; ++i)
            ds.appendRecord({db::Value(i), db::Value("Товар " + std::to_string(i)),
                             db::Value(db::Decimal::fromScaled4(i * 10001LL)), db::Value(i / 3.0), date});
        ds.enableControls();
        ds["CENA"].setDisplayFormat("0.00");
        ds.first();
        form = app().createForm<Form>("frmGoods");
        grid = form->add<DataGrid>("grdGoods");
        grid->setBounds(0, 0, 800, 600);
        grid->setDataSource(&src);
    }
    ~Goods() { app().reset(); }
};

Goods& goods() {
    static std::unique_ptr<Goods> g = std::make_unique<Goods>();
    return *g;
}

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void ScrollGridAgainstWalkingTheDataSet(benchmark::State& state) {
    Goods& g = goods();
    DataGrid& grid = *g.grid;
    const int screen = grid.visibleRowCount();
    const int columns = grid.columnCount();
    double gridSeconds = 0, walkSeconds = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        for (int top = 0; top < kRows; top += screen) {
            grid.setTopRow(top);
            for (int r = top; r < top + screen && r < kRows; ++r)
                for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(grid.drawCell(r, c));
        }
        gridSeconds += secondsSince(t);

        // The dataset itself, its controls quiet.
        t = std::chrono::steady_clock::now();
        g.ds.disableControls();
        for (g.ds.first(); !g.ds.eof(); g.ds.next())
            for (int f = 0; f < g.ds.fieldCount(); ++f) benchmark::DoNotOptimize(g.ds.field(f).displayText());
        g.ds.first();
        g.ds.enableControls();
        walkSeconds += secondsSince(t);
    }
    state.counters["grid ms"] = gridSeconds * 1000 / double(state.iterations());
    state.counters["dataset ms"] = walkSeconds * 1000 / double(state.iterations());
    state.counters["grid/dataset"] = gridSeconds / walkSeconds;
}
BENCHMARK(ScrollGridAgainstWalkingTheDataSet)->Iterations(5)->Unit(benchmark::kMillisecond);

void OneScreenWithAHundredThousandMarks(benchmark::State& state) {
    Goods& g = goods();
    DataGrid& grid = *g.grid;
    grid.setMultiSelect(true);
    for (int i = 0; i < kRows; i += 1) grid.setKeyMarked(db::Value(i), true);
    grid.setTopRow(kRows / 2);
    const int screen = grid.visibleRowCount();
    const int columns = grid.columnCount();
    for (auto _ : state) {
        for (int r = grid.topRow(); r < grid.topRow() + screen; ++r)
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(grid.cellStyle(r, c));
    }
    state.counters["cells"] = double(screen * columns);
    grid.setMultiSelect(false);
}
BENCHMARK(OneScreenWithAHundredThousandMarks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
