#pragma once

// The script tree window: what the interpreter of the script under
// debugging offers (classes, functions, types, constants and variables),
// expanded two levels. The debugger binds the tree to its interpreter each
// time it shows the window.

#include "platform/ui/Form.h"
#include "platform/ui/TreeView.h"
#include "script/editor/uFrmDebugger.h"

#include <vector>

class TfrmScriptTree : public qx::ui::Form {
public:
    explicit TfrmScriptTree(qx::ui::Component* owner);
    std::string className() const override { return "TfrmScriptTree"; }
    QX_ANCESTRY(TfrmScriptTree, qx::ui::Form)

    qx::ui::TreeView* fsTree = nullptr;

    // Fills the tree from the debugger window's interpreter.
    void Bind(TfrmDebugger& Debugger);
    const std::vector<TDebuggerTreeItem>& Items() const { return items_; }

private:
    std::vector<TDebuggerTreeItem> items_;
};
