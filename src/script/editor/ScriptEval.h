#pragma once

// "Значение выражения": evaluates an expression through the debugger
// window's interpreter (in the frame where the paused script stands) and
// assigns a new value to a variable. The expression box keeps the
// evaluated expressions, newest first. Enter in the expression box or the
// new-value box evaluates; Esc closes.

#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"

#include <functional>
#include <string>

class Variant;
namespace qx::script {
class Script;
}

class TfrmScriptEval : public qx::ui::Form {
public:
    TfrmScriptEval(qx::ui::Component* owner, std::function<qx::script::Script*()> Interpreter);
    std::string className() const override { return "TfrmScriptEval"; }
    QX_ANCESTRY(TfrmScriptEval, qx::ui::Form)

    qx::ui::ToolBar* tbEval = nullptr;
    qx::ui::ToolButton *btnEvaluate = nullptr, *btnModify = nullptr;
    qx::ui::Label *lblExpression = nullptr, *lblResult = nullptr, *lblModify = nullptr;
    qx::ui::ComboBox* cmbExpression = nullptr;
    qx::ui::Memo* mResult = nullptr;
    qx::ui::Edit* edtModify = nullptr;

    void EvaluateClick();
    // Runs "expression := new value;" in the script's frame, then evaluates.
    void ModifyClick();

protected:
    void doShow() override;

private:
    std::function<qx::script::Script*()> interpreter_;
};

// An evaluated value as the evaluation window shows it: a text between
// single quotes, anything else as its text.
std::string EvaluatedValueText(const Variant& Value);
