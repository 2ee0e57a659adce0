// The code memo of the script, formula and SQL editors, with its find and
// replace dialogs; the script debugger window with its engine; the source
// formatter.

#include "core/data/Module.h"
#include "script/editor/DebuggerTools.h"
#include "script/editor/csSyntaxMemo.h"
#include "script/editor/qxPascalParser.h"
#include "script/editor/uFrmDebugger.h"
#include "ui/base/MsgEditFormula.h"

void QuaxelRegisterModule_script_editor() {
    using namespace qx::modules;
    Module m;
    m.Name = "script_editor";
    m.Depends = {"script_library"};
    // Every editor of scripts, formulas and SQL texts below this module asks
    // for its memo through MakeCodeMemo: from the start on it gets the code memo.
    m.WindowHooks.push_back({.Name = "the code memo of the script, formula and SQL editors", .Install = [] {
        SetCodeMemoMaker([](qx::ui::Control& Parent) -> qx::ui::Memo* {
            auto* memo = Parent.add<TcsSyntaxMemo>();
            memo->setAlign(qx::ui::Align::Client);
            return memo;
        });
    }});
    // "Форматировать текст" of the editors' tool bars, through the business
    // object's formatter.
    m.WindowHooks.push_back({.Name = "the format command of the text editors",
                             .Install = InstallEditorFormatter,
                             .Unattended = true});
    // The script runner's debugger (DEBUGMODE scripts, the design command of
    // a stored script, the script card's F9) opens the debugger window.
    m.WindowHooks.push_back({.Name = "the script debugger window", .Install = InstallDebuggerWindow});
    // Its watches, evaluation and script tree windows, and its search.
    m.WindowHooks.push_back({.Name = "the tool windows of the script debugger", .Install = InstallDebuggerToolWindows});
    RegisterModule(std::move(m));
}
