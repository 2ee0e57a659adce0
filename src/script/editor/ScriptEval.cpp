/*
 * Shows a window that evaluates a typed expression in the interpreter its callback returns, and
 * can first assign it a new value. EvaluateClick writes either the value or the error text into
 * the result box; ModifyClick runs an assignment and then goes through EvaluateClick, so the box
 * shows what the script now holds. The interpreter is asked for on each click and may be null,
 * which is reported like other errors.
 */
#include "script/editor/ScriptEval.h"

#include "core/script/Script.h"
#include "script/editor/csFR_Srch.h"
#include "ui/base/csCommonBitmap.h"

#include <exception>
#include <stdexcept>

using namespace qx::ui;

// The quotes tell a text from a number: the text 12 shows as '12', the number 12 as 12. Quotes
// inside the text are not doubled.
std::string EvaluatedValueText(const Variant& Value) {
    return Value.isText() ? "'" + Value.toString() + "'" : Value.toString();
}

TfrmScriptEval::TfrmScriptEval(Component* owner, std::function<qx::script::Script*()> Interpreter)
    : Form(owner), interpreter_(std::move(Interpreter)) {
    setName("frmScriptEval");
    setCaption("Значение выражения");
    setBounds(0, 0, 400, 260);
    setKeyPreview(true);

    tbEval = add<ToolBar>("tbEval");
    tbEval->setAlign(Align::Top);
    tbEval->setShowCaptions(true);
    btnEvaluate = tbEval->addButton("btnEvaluate", "Вычислить", 14);
    btnEvaluate->OnClick = [this](Component*) { EvaluateClick(); };
    btnModify = tbEval->addButton("btnModify", "Изменить", 7);
    btnModify->OnClick = [this](Component*) { ModifyClick(); };

    lblExpression = add<Label>("lblExpression");
    lblExpression->setCaption("Выражение");
    lblExpression->setBounds(8, 32, 120, 16);
    cmbExpression = add<ComboBox>("cmbExpression");
    cmbExpression->setStyle(ComboBox::Style::DropDown);
    cmbExpression->setBounds(8, 50, 384, 21);
    lblResult = add<Label>("lblResult");
    lblResult->setCaption("Результат");
    lblResult->setBounds(8, 78, 120, 16);
    mResult = add<Memo>("mResult");
    mResult->setReadOnly(true);
    mResult->setBounds(8, 96, 384, 100);
    lblModify = add<Label>("lblModify");
    lblModify->setCaption("Новое значение");
    lblModify->setBounds(8, 204, 120, 16);
    edtModify = add<Edit>("edtModify");
    edtModify->setBounds(8, 222, 384, 21);

    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (shift != shift::None) return;
        if (key == vk::Escape) {
            key = 0;
            close();
        } else if (key == vk::Return && (activeControl() == cmbExpression || activeControl() == edtModify)) {
            key = 0;
            EvaluateClick();
        }
    };
    created();
}

void TfrmScriptEval::doShow() {
    tbEval->setImages(CommonImages);
    Form::doShow();
    setActiveControl(cmbExpression);
    // The result of an earlier showing is cleared; the expression stays.
    mResult->setText("");
}

void TfrmScriptEval::EvaluateClick() {
    const std::string expression = cmbExpression->text();
    std::string result;
    try {
        qx::script::Script* s = interpreter_ ? interpreter_() : nullptr;
        if (!s) throw std::runtime_error("Скрипт не выполняется");
        result = EvaluatedValueText(s->evaluate(expression));
    } catch (const std::exception& e) {
        // The person reads why in the result box and corrects the expression.
        result = e.what();
    }
    mResult->setText(result);
    // A failed expression enters the history too. One already listed is not added twice; after an
    // addition the text is put back, as the box's list has changed.
    if (cmbExpression->indexOf(expression) < 0) {
        AddToHistory(*cmbExpression, expression);
        cmbExpression->setText(expression);
    }
}

void TfrmScriptEval::ModifyClick() {
    try {
        qx::script::Script* s = interpreter_ ? interpreter_() : nullptr;
        if (!s) throw std::runtime_error("Скрипт не выполняется");
        // The expression x and the new value 5 give "x := 5;". The new value is script source, so
        // a text needs its own quotes.
        s->runStatements(cmbExpression->text() + " := " + edtModify->text() + ";");
    } catch (const std::exception& e) {
        mResult->setText(e.what());
        // Leaves without evaluating, so the error stays in the result box.
        return;
    }
    EvaluateClick();
}
