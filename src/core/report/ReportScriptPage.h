#pragma once

// The report's code as the designer's script page shows it: every object
// that runs a script (a view or band before it prints, a dialog control
// when it is clicked, a dialog page when it is shown) with the event its
// script answers. Choosing the event of an object in the inspector makes
// its handler; the designer checks every script before it saves or
// previews, and the first error names the object, the line and the column.
//
//   std::string ev = ScriptEventOf(*memo);            // "OnBeforePrint"
//   int line = CreateScriptHandler(*memo);            // caret goes there
//   ScriptCheck c = CheckReportScripts(report);
//   if (!c.Ok) show(c.Object, c.Line, c.Message);

#include <string>
#include <vector>

namespace qx::report {

class TfrObject;
class TfrReport;

// "OnBeforePrint", "OnClick" or "OnActivate"; empty for an object that runs no script.
std::string ScriptEventOf(const TfrObject& object);

// The objects with an event, in page order: each page first (as "Page<n>"
// when it has no name), then its objects.
struct ScriptOwner {
    std::string Name;
    TfrObject* Object = nullptr;
    int Page = 0;
};
std::vector<ScriptOwner> ScriptOwners(TfrReport& report);
TfrObject* FindScriptOwner(TfrReport& report, const std::string& name);

// The lines of an object's script (nullptr for an object without one).
std::vector<std::string>* ScriptLinesOf(TfrObject& object);

// Gives an object without a script an empty handler; the line (from 1)
// where its body goes.
int CreateScriptHandler(TfrObject& object);

struct ScriptCheck {
    bool Ok = true;
    std::string Object;
    // In the object's own lines, from 1.
    int Line = 0, Column = 0;
    std::string Message;
};
// Every script compiled as the report runs it (nothing is executed).
ScriptCheck CheckReportScripts(TfrReport& report);

} // namespace qx::report
