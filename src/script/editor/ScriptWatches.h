#pragma once

// "Watches": expressions of the script under debugging with their last
// values, evaluated through the debugger window's interpreter (while the
// script waits at a line, in the frame where it stands). The debugger
// window makes it on first use and keeps it; it is shown non-modally.
//
// Ins adds a watch, F4 or a double click edits the current one, F11
// evaluates every row again (so does showing the window), Del deletes.

#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qx::script {
class Script;
}

class TfrmScriptWatches : public qx::ui::Form {
public:
    // Interpreter gives the engine to evaluate in; null evaluates nothing.
    TfrmScriptWatches(qx::ui::Component* owner, std::function<qx::script::Script*()> Interpreter);
    std::string className() const override { return "TfrmScriptWatches"; }
    QX_ANCESTRY(TfrmScriptWatches, qx::ui::Form)

    qx::ui::ToolBar* tbWatch = nullptr;
    qx::ui::Panel* pnlTitles = nullptr;
    qx::ui::ListBox* leWatch = nullptr;
    qx::ui::PopupMenu* pmWatch = nullptr;
    qx::ui::StatusBar* sbHints = nullptr;

    // The rows: expression and value.
    const std::vector<std::pair<std::string, std::string>>& Rows() const { return rows_; }

    void actInsertExecute();
    void actEditExecute();
    void actRefreshExecute();
    void actDeleteExecute();

protected:
    void doShow() override;

private:
    // The entry dialog with its caption and text; empty when not confirmed.
    bool askExpression(const std::string& Caption, std::string& Expression);
    void evaluateRow(const std::string& Expression);
    void showRows();

    std::function<qx::script::Script*()> interpreter_;
    std::vector<std::pair<std::string, std::string>> rows_;
};

// What a watch row shows for an expression: the value as text, or
// "Значение не определено" when the engine cannot evaluate it.
std::string WatchValueText(qx::script::Script* Interpreter, const std::string& Expression);
