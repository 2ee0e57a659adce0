// A list grid of 60,000 rows of 8 columns exported to an Excel 97-2003
// workbook (its titles, widths and typed values through the grid's view),
// against the same values read from the dataset and fed straight into the
// workbook model and its writer (goal: a ratio within 1.5).

#include "analysis/ExportGrid.h"
#include "analysis/xls/ExcelWriter.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace db = qx::db;

namespace {

// An Excel 97-2003 sheet holds 65536 rows: the list stays within one.
constexpr int kRows = 60000;

// Fills one dataset that both sides export: WriteGridXls through the grid bound to it, direct()
// field by field. The data source points at the dataset and is declared after it, so it is
// destroyed first.
struct List {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    qx::ui::DataGrid* grid = nullptr;
    List() {
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 40);
        ds.addFieldDef("CENA", db::FieldType::Currency);
        ds.addFieldDef("DATEDOC", db::FieldType::Date);
        ds.addFieldDef("GRP", db::FieldType::String, 20);
        ds.addFieldDef("KOL", db::FieldType::Float);
        ds.addFieldDef("IDSHOP", db::FieldType::Integer);
        ds.addFieldDef("PRIM", db::FieldType::String, 40);
        ds.createDataSet();
        ds.setLogChanges(false);
        // Paired with enableControls() below, which has to come before the grid is attached for
        // the grid to follow the dataset.
        ds.disableControls();
        // Row 8, for example, has a price of 1.0000 (raw 10000), a quantity of 4 and shop 1. Names
        // are all different, the 200 groups repeat over 300 rows each, and the note is the same
        // throughout, so the export meets both unique and repeated texts.
        for (int i = 0; i < kRows; ++i)
            ds.appendRecord({db::Value(i), db::Value("Товар " + std::to_string(i)),
                             db::Value(Currency::fromRaw(int64_t(i) * 1250)), db::Value(TDateTime(45000.0 + i % 365)),
                             db::Value("Группа " + std::to_string(i % 200)), db::Value(i * 0.5), db::Value(i % 7),
                             db::Value("примечание")});
        ds.enableControls();
        ds.first();
        auto* form = qx::ui::app().createForm<qx::ui::Form>("frmList");
        grid = form->add<qx::ui::DataGrid>("grdList");
        grid->setBounds(0, 0, 800, 600);
        grid->setDataSource(&src);
    }
};

void direct(db::DataSet& ds, const std::string& file) {
    qx::xls::TXLSWorkbook book;
    qx::xls::TXLSWorksheet* sheet = book.AddSheet();
    // Cells are addressed column first, then row. The titles take row 0, so the data starts at row
    // 1 and the sheet ends up with 60,001 rows.
    for (int c = 0; c < ds.fieldCount(); ++c) sheet->NewRange(c, 0, c, 0)->SetValue(Variant(ds.field(c).displayLabel()));
    int row = 1;
    // The rewind is needed because the previous round left the dataset at its end.
    for (ds.first(); !ds.eof(); ds.next(), ++row)
        for (int c = 0; c < ds.fieldCount(); ++c) {
            const db::Field& f = ds.field(c);
            qx::xls::TXLSRange* r = sheet->NewRange(c, row, c, row);
            // Whatever is not text goes in as a plain double, so a date is written as its day
            // number, such as 45000, without a date format.
            if (f.type() == db::FieldType::String) r->SetValue(Variant(f.asString()));
            else r->SetValue(Variant(f.asFloat()));
        }
    qx::xls::TExcelWriter().Save(book, file);
}

void GridXlsExportVsWritingTheValues(benchmark::State& state) {
    // Built once on the first call, before the measured functions run, so filling the rows is not
    // timed.
    static List list;
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string a = (dir / "qx-grid-xls-bench.xls").string(), b = (dir / "qx-grid-xls-raw.xls").string();
    // No undo is passed: each side only rewrites its own file.
    qx::bench::RunInterleaved(state, {[&] { WriteGridXls(*list.grid, a); }, [&] { direct(list.ds, b); }, {}}, 3);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}
BENCHMARK(GridXlsExportVsWritingTheValues)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
