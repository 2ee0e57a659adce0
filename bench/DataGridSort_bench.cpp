// Sorting, grouping and exporting a data grid's view (default mode, every
// row loaded), each interleaved with the bare work it stands on, the ratio
// ours/raw printed:
//  - sorting by a text column against std::stable_sort of the rows' collation
//    keys taken out beforehand (within 1.5, at 10,000, 100,000 and 1,000,000
//    rows: the ratio must not grow with the rows);
//  - sorting by a money column against std::stable_sort of the amounts as
//    integers taken out beforehand (within 2, the same sizes);
//  - grouping with group footers and a total against sorting the group keys
//    plus one pass summing the money (within 1.5);
//  - the CSV export of the grid against walking the dataset and writing every
//    field's shown text, quoted where needed, through stdio (within 1.5);
//  - the XLSX export of the grid against walking the dataset and writing
//    every cell with libxlsxwriter directly (numbers as numbers with their
//    shown decimals, texts as texts, a bold title row).

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/TextFold.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridExport.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Goods in a random order: name, price with four decimals, one of 200 groups.
struct Goods {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    DataGrid* grid = nullptr;
    int rows;

    explicit Goods(int n) : rows(n) {
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 40);
        ds.addFieldDef("CENA", db::FieldType::Currency);
        ds.addFieldDef("GRP", db::FieldType::String, 20);
        ds.createDataSet();
        ds.setLogChanges(false);
        ds.disableControls();
        std::mt19937 random(12345);
        for (int i = 0; i < n; ++i) {
            const unsigned r = random();
            const std::string name = (r % 3 ? "Товар " : "товар ") + std::to_string(r % (unsigned(n) * 4));
            ds.appendRecord({db::Value(i), db::Value(name), db::Value(Currency::fromRaw(int64_t(random() % 100000000))),
                             db::Value("Группа " + std::to_string(random() % 200))});
        }
        ds.enableControls();
        ds["CENA"].setDisplayFormat("0.00");
        ds.first();
        form = app().createForm<Form>("frmGoods" + std::to_string(n));
        grid = form->add<DataGrid>("grdGoods");
        grid->setBounds(0, 0, 800, 600);
        grid->setDataSource(&src);
        grid->setGridMode(false);
    }

    ~Goods() { app().reset(); }

    GridColumn* column(const char* field) { return grid->columnByField(field); }

    // A click on the column's title (ascending, then descending, and so on):
    // the view sorted from the dataset's order and built.
    void sortBy(const char* field) {
        grid->titleClick(column(field)->index());
        benchmark::DoNotOptimize(grid->rowCount());
    }
    void groupBy(const char* field) {
        column(field)->setGroupIndex(-1);
        column(field)->setGroupIndex(0);
        benchmark::DoNotOptimize(grid->rowCount());
    }
};

Goods& goods(int rows) {
    static std::map<int, std::unique_ptr<Goods>> all;
    auto& g = all[rows];
    if (!g) g = std::make_unique<Goods>(rows);
    return *g;
}

int roundsFor(int rows) { return rows >= 1000000 ? 3 : rows >= 100000 ? 7 : 15; }

// The keys as the bare work has them: collation keys of the texts, amounts
// as integers scaled by 10,000, each beside its row.
std::vector<std::pair<std::string, int>> textKeys(Goods& g, const char* field) {
    std::vector<std::pair<std::string, int>> keys;
    const int fi = g.ds.fieldByName(field).index();
    for (int r = 0; r < g.rows; ++r) {
        std::string k;
        db::appendNoCaseSortKey(g.ds.displayValueRef(r, fi).get<std::string>(), k);
        keys.emplace_back(std::move(k), r);
    }
    return keys;
}

std::vector<std::pair<int64_t, int>> moneyKeys(Goods& g, const char* field) {
    std::vector<std::pair<int64_t, int>> keys;
    const int fi = g.ds.fieldByName(field).index();
    for (int r = 0; r < g.rows; ++r) keys.emplace_back(g.ds.displayValueRef(r, fi).asScaled4(), r);
    return keys;
}

template <class Key>
std::vector<std::pair<Key, int>> sortedCopy(const std::vector<std::pair<Key, int>>& keys) {
    std::vector<std::pair<Key, int>> v(keys.begin(), keys.end());
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return v;
}

void SortByTextVsSortingItsKeys(benchmark::State& state) {
    Goods& g = goods(int(state.range(0)));
    const auto owned = textKeys(g, "NAME");
    std::vector<std::pair<std::string_view, int>> keys;
    for (const auto& [k, r] : owned) keys.emplace_back(k, r);
    qx::bench::RunInterleaved(state, {[&] { g.sortBy("NAME"); }, [&] { benchmark::DoNotOptimize(sortedCopy(keys)); }, {}},
                              roundsFor(g.rows));
}
BENCHMARK(SortByTextVsSortingItsKeys)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void SortByMoneyVsSortingItsKeys(benchmark::State& state) {
    Goods& g = goods(int(state.range(0)));
    const auto keys = moneyKeys(g, "CENA");
    qx::bench::RunInterleaved(state, {[&] { g.sortBy("CENA"); }, [&] { benchmark::DoNotOptimize(sortedCopy(keys)); }, {}},
                              roundsFor(g.rows));
}
BENCHMARK(SortByMoneyVsSortingItsKeys)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Grouped by GRP with group footers and the total of CENA, against sorting
// the GRP keys and one pass summing CENA in that order.
void GroupWithFootersVsSortPlusSum(benchmark::State& state) {
    Goods& g = goods(int(state.range(0)));
    g.grid->clearSorting();
    g.column("CENA")->setFooterKind(FooterKind::Sum);
    g.grid->setShowFooter(true);
    g.grid->setShowGroupFooters(true);
    const auto owned = textKeys(g, "GRP");
    std::vector<std::pair<std::string_view, int>> keys;
    for (const auto& [k, r] : owned) keys.emplace_back(k, r);
    const auto money = moneyKeys(g, "CENA");
    auto raw = [&] {
        auto sorted = sortedCopy(keys);
        int64_t total = 0;
        for (const auto& [k, r] : sorted) total += money[size_t(r)].first;
        benchmark::DoNotOptimize(total);
    };
    qx::bench::RunInterleaved(state, {[&] { g.groupBy("GRP"); }, raw, {}}, roundsFor(g.rows));
    g.column("GRP")->setGroupIndex(-1);
    g.column("CENA")->setFooterKind(FooterKind::None);
    g.grid->setShowFooter(false);
}
BENCHMARK(GroupWithFootersVsSortPlusSum)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// What a CSV cell needs: quotes around a text with the separator, a quote or a line break.
void putCsv(const std::string& text, FILE* f) {
    if (text.find_first_of(";\"\r\n") == std::string::npos) {
        std::fputs(text.c_str(), f);
        return;
    }
    std::fputc('"', f);
    for (char c : text) {
        if (c == '"') std::fputc('"', f);
        std::fputc(c, f);
    }
    std::fputc('"', f);
}

void CsvExportVsWritingTheTexts(benchmark::State& state) {
    Goods& g = goods(int(state.range(0)));
    g.grid->clearSorting();
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string ours = (dir / "qx-grid-bench.csv").string(), plain = (dir / "qx-grid-bench-raw.csv").string();
    auto raw = [&] {
        FILE* f = std::fopen(plain.c_str(), "wb");
        std::fputs("\xEF\xBB\xBF", f);
        for (int i = 0; i < g.ds.fieldCount(); ++i) {
            if (i) std::fputc(';', f);
            putCsv(g.ds.field(i).displayLabel(), f);
        }
        std::fputs("\r\n", f);
        for (int r = 0; r < g.rows; ++r) {
            for (int i = 0; i < g.ds.fieldCount(); ++i) {
                if (i) std::fputc(';', f);
                putCsv(g.ds.displayText(r, i), f);
            }
            std::fputs("\r\n", f);
        }
        std::fclose(f);
    };
    qx::bench::RunInterleaved(
        state, {[&] { exportGrid(*g.grid, ours, GridExportFormat::Csv); }, raw, {}}, roundsFor(g.rows));
    std::filesystem::remove(ours);
    std::filesystem::remove(plain);
}
BENCHMARK(CsvExportVsWritingTheTexts)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void XlsxExportVsWritingTheCells(benchmark::State& state) {
    Goods& g = goods(int(state.range(0)));
    g.grid->clearSorting();
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string ours = (dir / "qx-grid-bench.xlsx").string(), plain = (dir / "qx-grid-bench-raw.xlsx").string();
    auto raw = [&] {
        lxw_workbook* book = workbook_new(plain.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);
        lxw_format* whole = workbook_add_format(book);
        format_set_num_format(whole, "0");
        lxw_format* money = workbook_add_format(book);
        format_set_num_format(money, "0.00");
        const int fields = g.ds.fieldCount();
        for (int i = 0; i < fields; ++i)
            worksheet_write_string(sheet, 0, lxw_col_t(i), g.ds.field(i).displayLabel().c_str(), bold);
        for (int r = 0; r < g.rows; ++r)
            for (int i = 0; i < fields; ++i) {
                const db::Value& v = g.ds.displayValueRef(r, i);
                if (v.is<Currency>())
                    worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(i), v.get<Currency>().toDouble(), money);
                else if (v.is<int64_t>())
                    worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(i), double(v.get<int64_t>()), whole);
                else
                    worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(i), g.ds.displayText(r, i).c_str(), nullptr);
            }
        workbook_close(book);
    };
    qx::bench::RunInterleaved(
        state, {[&] { exportGrid(*g.grid, ours, GridExportFormat::Xlsx); }, raw, {}}, 3);
    std::filesystem::remove(ours);
    std::filesystem::remove(plain);
}
BENCHMARK(XlsxExportVsWritingTheCells)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
