// libFuzzer target: any text opened as a report template or as a prepared
// report either is refused with a message or loads, prepares and draws its
// first page; never a crash, a hang or a sanitizer report. Templates read no
// database here: a dataset of the template fails to open, as on a
// workstation whose connection is gone. The program's own kinds of objects
// (its controls, pictures, cubes) are registered as the program has them, so
// that their reading of a template's attributes is fuzzed too.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "analysis/cube/frDesCube.h"
#include "core/report/Report.h"
#include "core/report/ReportRender.h"
#include "platform/image/Picture.h"
#include "reports/objects/ReportObjectKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        RegisterReportObjectKinds();
        RegisterCubeReportObject();
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace qx::report;
    try {
        TfrReport report;
        report.OnDialog = [](TfrPage&) { return false; };
        report.LoadFromString(text, "fuzz.frf");
        if (report.PrepareReport() && report.Prepared.PageCount() > 0)
            RenderPageToPicture(report.Prepared, 0, 0.05);
    } catch (const std::exception&) {
    }
    try {
        TfrPreparedReport prepared;
        prepared.LoadFromString(text, "fuzz.frp");
        for (int p = 0; p < prepared.PageCount() && p < 3; ++p) RenderPageToPicture(prepared, p, 0.05);
    } catch (const std::exception&) {
    }
    return 0;
}
