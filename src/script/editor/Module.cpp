// The code memo of the script, formula and SQL editors, with its find and
// replace dialogs.

#include "core/data/Module.h"
#include "script/editor/csSyntaxMemo.h"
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
    RegisterModule(std::move(m));
}
