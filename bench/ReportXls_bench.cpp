// A prepared report of 5,000 rows of four memos (100 pages of 50 rows)
// exported to Excel 97-2003 by the report filter (the page grid, formats,
// one sheet), against feeding the same 20,000 cells straight into the
// workbook model and its writer (goal: a ratio within 2).

#include "analysis/xls/ExcelWriter.h"
#include "analysis/xls/XLSExport.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kRows = 5000;
constexpr int kPerPage = 50;

// Each memo carries the index of one framed style, registered once with StyleIndex before the rows
// are made.
qx::report::TfrPreparedReport makeReport() {
    qx::report::TfrPreparedReport r;
    qx::report::PreparedStyle style;
    style.frame.sides = qx::report::FrameAll;
    const std::uint32_t s = r.StyleIndex(style);
    for (int i = 0; i < kRows; ++i) {
        // Row 0 meets this test, so a page exists before Pages.back() is used; row 50 opens the
        // second page.
        if (i % kPerPage == 0) {
            r.Pages.emplace_back();
            r.Pages.back().width = 794, r.Pages.back().height = 1123;
        }
        for (int c = 0; c < 4; ++c) {
            qx::report::PreparedObject o;
            // The memos touch without gaps, 150 wide and 20 high: row 51, column 2 lies at x 340,
            // y 60 of the second page.
            o.x = 40.0f + 150.0f * float(c), o.y = 40.0f + 20.0f * float(i % kPerPage), o.w = 150, o.h = 20;
            // Odd columns must hold text that parses as a number, because direct() passes them to
            // std::stod: row 7, column 1 gives "71.50".
            o.text = c % 2 ? std::to_string(i * 10 + c) + ".50" : "Товар " + std::to_string(i);
            o.style = s;
            r.Pages.back().objects.push_back(std::move(o));
        }
    }
    return r;
}

void direct(const qx::report::TfrPreparedReport& r, const std::string& file) {
    qx::xls::TXLSWorkbook book;
    qx::xls::TXLSWorksheet* sheet = book.AddSheet();
    qx::xls::TXLSLook framed;
    for (int b : {qx::xls::bLeft, qx::xls::bRight, qx::xls::bTop, qx::xls::bBottom})
        framed.Borders.Items(b).LineStyle = qx::xls::lsThin;
    int row = 0;
    // The row number runs on across pages, so page two starts at sheet row 50. Stepping by four
    // relies on makeReport() adding the memos row by row, left to right.
    for (const auto& page : r.Pages)
        for (std::size_t k = 0; k < page.objects.size(); k += 4, ++row)
            for (int c = 0; c < 4; ++c) {
                qx::xls::TXLSRange* range = sheet->Range(c, row, c, row);
                const std::string& t = page.objects[k + std::size_t(c)].text;
                if (c % 2) range->SetNumber(std::stod(t));
                else range->SetText(t);
                range->SetLook(framed);
            }
    qx::xls::TExcelWriter().Save(book, file);
}

void ReportFilterVsWritingTheCells(benchmark::State& state) {
    // Built once and outside the timed lambdas, so neither side pays for making the report.
    static const qx::report::TfrPreparedReport report = makeReport();
    qx::xls::TfrXLSExport filter;
    filter.SetFlag("OpenAfterExport", false);
    filter.SetFlag("BreakPage", false);
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    // Separate names keep the two sides from writing over each other's file.
    const std::string a = (dir / "qx-report-xls-bench.xls").string(), b = (dir / "qx-report-xls-raw.xls").string();
    qx::bench::RunInterleaved(state, {[&] { filter.Export(report, a); }, [&] { direct(report, b); }, {}}, 5);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}
BENCHMARK(ReportFilterVsWritingTheCells)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
