// A report function called from a memo against the engine's own function
// doing the same work: 10,000 rows whose memo pads the line number with
// PADR (a report request, found by name through the function chain) against
// the same report building the text with Copy. The ratio ours/raw is what
// the way through the chain costs per call.

#include "core/report/Report.h"
#include "reports/ReportValueFunctions.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using namespace qx::report;

namespace {

constexpr int kRows = 10000;

struct RowsReport {
    TfrUserDataset rows;
    TfrReport report;

    explicit RowsReport(const char* Text) {
        rows.Name = "Rows";
        rows.RangeEndCount = kRows;
        report.AddDataset(&rows);
        report.ShowProgress = false;
        TfrPage& p = report.AddPage();
        auto* band = p.Add<TfrBandView>("Data");
        band->Type = BandType::MasterData;
        band->DataSetName = "Rows";
        band->SetBounds(0, 0, p.Width, 18);
        auto* memo = p.Add<TfrMemoView>("Line");
        memo->SetBounds(40, 0, 300, 18);
        memo->SetMemoText(Text);
    }
    void prepare() {
        report.PrepareReport();
        if (report.Prepared.PageCount() == 0) throw std::runtime_error("nothing prepared");
        benchmark::DoNotOptimize(report.Prepared.PageCount());
    }
};

void BM_MemoCallsAReportFunction(benchmark::State& state) {
    static const bool registered = (RegisterReportValueFunctions(), true);
    (void)registered;
    static RowsReport padr("[PADR(IntToStr(LINE#), 8, '*')]");
    static RowsReport copy("[Copy(IntToStr(LINE#) + '********', 1, 8)]");
    qx::bench::RunInterleaved(state, {[] { padr.prepare(); }, [] { copy.prepare(); }, {}}, 9);
    state.counters["rows"] = kRows;
    state.counters["pages"] = padr.report.Prepared.PageCount();
}
BENCHMARK(BM_MemoCallsAReportFunction)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
