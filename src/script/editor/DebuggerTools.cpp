/*
 * Fills the debugger window's hooks with lambdas that open the watches, evaluation and script tree
 * windows or start a search. Each lambda gets the debugger window as its argument, so one set
 * serves whichever window calls it. A tool window is looked up by name first and made if missing.
 */
#include "script/editor/DebuggerTools.h"

#include "script/editor/DebuggerSearch.h"
#include "script/editor/ScriptEval.h"
#include "script/editor/ScriptTree.h"
#include "script/editor/ScriptWatches.h"
#include "script/editor/uFrmDebugger.h"

namespace {

// Each tool window is made on first use with the debugger window as its
// owner and kept there; it is shown non-modally.
template <class T> T& toolWindow(TfrmDebugger& Debugger, const char* Name) {
    if (auto* w = Debugger.find<T>(Name)) return *w;
    // The callback asks the debugger window for its interpreter at each use, so the tool window
    // does not hold on to an earlier one.
    return *Debugger.make<T>(Name, [&Debugger] { return Debugger.Interpreter(); });
}

} // namespace

void InstallDebuggerToolWindows() {
    TDebuggerToolWindows& tools = DebuggerToolWindows();
    tools.Watches = [](TfrmDebugger& d) { toolWindow<TfrmScriptWatches>(d, "frmScriptWatches").show(); };
    tools.Evaluate = [](TfrmDebugger& d) { toolWindow<TfrmScriptEval>(d, "frmScriptEval").show(); };
    tools.ScriptTree = [](TfrmDebugger& d) {
        auto* tree = d.find<TfrmScriptTree>("frmScriptTree");
        if (!tree) tree = d.make<TfrmScriptTree>("frmScriptTree");
        tree->Bind(d);
        tree->show();
    };
    tools.Find = [](TfrmDebugger& d) { DebuggerFindDialog(d, false); };
    tools.Replace = [](TfrmDebugger& d) { DebuggerFindDialog(d, true); };
    tools.FindNext = [](TfrmDebugger& d) { DebuggerFindNext(d); };
}
