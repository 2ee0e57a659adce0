#include "reports/objects/ReportObjectKinds.h"

#include <functional>
#include <memory>
#include <vector>

#include "core/report/ReportObjects.h"

namespace {

struct Kind {
    qx::report::TfrAddInObject entry;
    qx::report::ObjectRegistry::Factory make;
};

// Each object kind of this folder has its row here: class, picture, hint
// and whether it is a dialog control.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> list;
    return list;
}

} // namespace

void RegisterReportObjectKinds() {
    for (const Kind& k : kinds()) qx::report::ObjectRegistry::Instance().RegisterAddIn(k.entry, k.make);
}
