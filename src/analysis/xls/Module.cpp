// The export of prepared reports to Excel 97-2003 files, registered before
// the engine's own filters so that the preview, mail and the report actions
// take it for "XLS".

#include "analysis/xls/XLSExport.h"
#include "core/data/Module.h"

void QuaxelRegisterModule_analysis_xls() {
    using namespace qx::modules;
    Module m;
    m.Name = "analysis_xls";
    m.WindowHooks.push_back(
        {.Name = "the report export to Excel 97-2003", .Install = qx::xls::RegisterXLSExportFilter, .Unattended = true});
    RegisterModule(std::move(m));
}
