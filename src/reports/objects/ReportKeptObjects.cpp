#include "reports/objects/ReportKeptObjects.h"

void RegisterKeptReportObjects() {
    using namespace qx::report;
    auto& r = ObjectRegistry::Instance();
    // An OLE object prints the picture stored with it.
    for (const char* name : {"TfrOLEView", "TfrxOLEView"})
        r.Register(name, [name] { return std::make_unique<TKeptContentView<TfrPictureView>>(name); });
    // A chart or a cross table prints nothing: an empty memo.
    for (const char* name : {"TfrChartView", "TfrxChartView", "TfrxCrossView"})
        r.Register(name, [name] { return std::make_unique<TKeptContentView<TfrMemoView>>(name); });
}
