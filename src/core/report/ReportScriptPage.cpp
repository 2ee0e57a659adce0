#include "core/report/ReportScriptPage.h"

#include "core/report/Report.h"
#include "core/report/ReportDialog.h"
#include "core/report/ReportScript.h"
#include "platform/os/TextCase.h"

namespace qx::report {

std::string ScriptEventOf(const TfrObject& object) {
    if (const auto* page = dynamic_cast<const TfrPage*>(&object)) return page->Type == PageType::Dialog ? "OnActivate" : "";
    if (dynamic_cast<const TfrControl*>(&object)) return "OnClick";
    if (dynamic_cast<const TfrNonVisualControl*>(&object)) return "";
    if (dynamic_cast<const TfrView*>(&object)) return "OnBeforePrint";
    return "";
}

std::vector<ScriptOwner> ScriptOwners(TfrReport& report) {
    std::vector<ScriptOwner> list;
    for (int i = 0; i < report.PageCount(); ++i) {
        TfrPage& p = report.Page(i);
        if (!ScriptEventOf(p).empty()) list.push_back({p.Name.empty() ? "Page" + std::to_string(i + 1) : p.Name, &p, i});
        for (const auto& o : p.Objects())
            if (!ScriptEventOf(*o).empty() && !o->Name.empty()) list.push_back({o->Name, o.get(), i});
    }
    return list;
}

TfrObject* FindScriptOwner(TfrReport& report, const std::string& name) {
    for (const ScriptOwner& o : ScriptOwners(report))
        if (qx::os::upperRus(o.Name) == qx::os::upperRus(name)) return o.Object;
    return nullptr;
}

std::vector<std::string>* ScriptLinesOf(TfrObject& object) {
    if (auto* page = dynamic_cast<TfrPage*>(&object)) return &page->Script;
    if (auto* view = dynamic_cast<TfrView*>(&object)) return &view->Script;
    return nullptr;
}

int CreateScriptHandler(TfrObject& object) {
    std::vector<std::string>* lines = ScriptLinesOf(object);
    if (!lines) return 0;
    bool blank = true;
    for (const std::string& l : *lines)
        if (l.find_first_not_of(" \t\r") != std::string::npos) blank = false;
    if (blank) *lines = {"begin", "  ", "end"};
    // The body's first line: after "begin" when the script starts with it.
    for (size_t i = 0; i < lines->size(); ++i)
        if (qx::os::upperLatin((*lines)[i]).find("BEGIN") != std::string::npos) return static_cast<int>(i) + 2;
    return 1;
}

ScriptCheck CheckReportScripts(TfrReport& report) {
    ScriptCheck result;
    ReportScriptHost host(report);
    for (const ScriptOwner& o : ScriptOwners(report)) {
        std::vector<std::string>* lines = ScriptLinesOf(*o.Object);
        if (!lines || lines->empty()) continue;
        std::string message;
        int line = 0, column = 0;
        if (host.Check(*lines, message, line, column)) continue;
        result.Ok = false;
        result.Object = o.Name;
        result.Line = line;
        result.Column = column;
        result.Message = message;
        return result;
    }
    return result;
}

} // namespace qx::report
