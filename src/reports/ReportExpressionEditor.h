#pragma once

// The report designer's data tree on a tree view, and the expression editor
// "Редактор выражения": the text of an expression (or of a memo, with its
// "[expression]" parts) with the data tree beside it. A double click on a
// node inserts it at the caret; OK checks the text against the report (its
// syntax, then every name and function it uses) and an error keeps the
// window open with the caret where the fault is.
//
//   std::string text = band->GroupCondition;
//   if (EditReportExpression(report, text, false, "Условие группы")) band->GroupCondition = text;

#include <string>

#include "platform/ui/Form.h"

namespace qx::report {
class TfrReport;
}
namespace qx::ui {
class Button;
class Label;
class Memo;
class TreeNode;
class TreeView;
} // namespace qx::ui

// Fills the tree with the report's data tree: datasets with their fields,
// variables, system variables, functions by category; missing fields and
// functions in red. Each node keeps what it inserts (DataTreeInsertText)
// and, for a field, its dataset and name (DataTreeFieldOf).
void FillReportDataTree(qx::ui::TreeView& tree, qx::report::TfrReport& report);
std::string DataTreeInsertText(const qx::ui::TreeNode& node);
// False for a node that is no field.
bool DataTreeFieldOf(const qx::ui::TreeNode& node, std::string& dataset, std::string& field);
// The node's description (a function's sentence), empty when none.
std::string DataTreeDescription(const qx::ui::TreeNode& node);

class TfrExpressionEditorForm : public qx::ui::Form {
public:
    explicit TfrExpressionEditorForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrExpressionEditorForm"; }
    QX_ANCESTRY(TfrExpressionEditorForm, qx::ui::Form)

    qx::ui::Memo* memExpression = nullptr;
    qx::ui::TreeView* tvData = nullptr;
    qx::ui::Label* lblDescription = nullptr;
    qx::ui::Label* lblError = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

    void Show(qx::report::TfrReport& report, const std::string& text, bool memoText);
    // The node's text at the caret.
    void InsertNode(qx::ui::TreeNode* node);
    // True when the text is right; else the message is shown, the caret put
    // on the fault and false returned.
    bool Check();
    std::string Text() const;

private:
    qx::report::TfrReport* report_ = nullptr;
    bool memoText_ = false;
};

bool EditReportExpression(qx::report::TfrReport& report, std::string& text, bool memoText, const std::string& caption);
