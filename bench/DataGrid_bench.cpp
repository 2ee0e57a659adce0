// The data grid over a 100,000-row client dataset, without a screen, each
// against its raw counterpart, interleaved, with the ratio ours/raw printed:
//  - scrolling screen by screen through the grid (every cell of every screen
//    as the presenter asks it: text, style, picture) against walking the
//    dataset itself and reading every field's shown text (the grid should
//    stay within 2);
//  - the styles of one screen's cells with 100,000 marked rows against a grid
//    with none (a screen well under 1 ms).

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>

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
        const db::Value date = db::Value::date(TDateTime::fromDate(2024, 1, 1), DatePart::Date);
        for (int i = 0; i < kRows; ++i)
            ds.appendRecord({db::Value(i), db::Value("Товар " + std::to_string(i)),
                             db::Value(Currency::fromRaw(i * 10001LL)), db::Value(i / 3.0), date});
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

void scrollThroughTheGrid() {
    Goods& g = goods();
    DataGrid& grid = *g.grid;
    const int screen = grid.visibleRowCount();
    const int columns = grid.columnCount();
    for (int top = 0; top < kRows; top += screen) {
        grid.setTopRow(top);
        for (int r = top; r < top + screen && r < kRows; ++r)
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(grid.drawCell(r, c));
    }
}

// The dataset itself, its controls quiet: every record, every field's shown text.
void walkTheDataSet() {
    Goods& g = goods();
    g.ds.disableControls();
    for (g.ds.first(); !g.ds.eof(); g.ds.next())
        for (int f = 0; f < g.ds.fieldCount(); ++f) benchmark::DoNotOptimize(g.ds.field(f).displayText());
    g.ds.first();
    g.ds.enableControls();
}

void ScrollGridVsWalkingTheDataSet(benchmark::State& state) {
    qx::bench::RunInterleaved(state, {scrollThroughTheGrid, walkTheDataSet, {}}, 7);
}
BENCHMARK(ScrollGridVsWalkingTheDataSet)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The cells of one screen in the middle of the rows, a hundred times, with
// 100,000 marked rows (ours) and with none (raw, a second grid).
void screenStyles(DataGrid& grid) {
    const int screen = grid.visibleRowCount();
    for (int round = 0; round < 100; ++round)
        for (int r = kRows / 2; r < kRows / 2 + screen; ++r)
            for (int c = 0; c < grid.columnCount(); ++c) benchmark::DoNotOptimize(grid.cellStyle(r, c));
}

void ScreenStylesWithAHundredThousandMarksVsNone(benchmark::State& state) {
    Goods& g = goods();
    DataGrid* marked = g.grid;
    DataGrid* plain = g.form->add<DataGrid>("grdPlain");
    plain->setBounds(0, 0, 800, 600);
    plain->setDataSource(&g.src);
    marked->setMultiSelect(true);
    for (int i = 0; i < kRows; ++i) marked->setKeyMarked(db::Value(i), true);
    // ours_ms / 100 is one screen.
    qx::bench::RunInterleaved(state, {[=] { screenStyles(*marked); }, [=] { screenStyles(*plain); }, {}}, 15);
    marked->setMultiSelect(false);
    plain->free();
}
BENCHMARK(ScreenStylesWithAHundredThousandMarksVsNone)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
