#pragma once

// "Переменные отчета": the report's variables by category. Categories and
// variables are added, renamed (the name field) and deleted; a variable's
// value is an expression of the report written in the expression editor.
// The window works on a copy: OK checks the names and hands the list back,
// Cancel leaves the report as it was. A category is kept in the report's
// dictionary as a name starting with a blank; the variables after it
// belong to it.
//
//   auto vars = report.Dictionary;
//   if (EditReportVariables(report, vars)) report.Dictionary = vars;

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Form.h"

namespace qx::report {
class TfrReport;
}
namespace qx::ui {
class Button;
class Edit;
class Label;
class TreeNode;
class TreeView;
} // namespace qx::ui

class TfrVariablesForm : public qx::ui::Form {
public:
    using Variables = std::vector<std::pair<std::string, std::string>>;
    explicit TfrVariablesForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrVariablesForm"; }
    QX_ANCESTRY(TfrVariablesForm, qx::ui::Form)

    qx::ui::TreeView* tvVariables = nullptr;
    qx::ui::Button *btnAddCategory = nullptr, *btnAddVariable = nullptr, *btnDelete = nullptr;
    qx::ui::Edit* edName = nullptr;
    qx::ui::Edit* edValue = nullptr;
    qx::ui::Button* btnValue = nullptr;
    qx::ui::Button *btnOk = nullptr, *btnCancel = nullptr;

    void Show(qx::report::TfrReport& report, Variables variables);
    const Variables& Result() const { return vars_; }

    void AddCategory();
    // After the selected variable, or at the end of the selected category.
    void AddVariable();
    // A category goes with its variables.
    void DeleteSelected();
    // The value of the selected variable in the expression editor.
    void EditValue();
    // Every name given once, none empty; else the first fault is shown and selected.
    bool Check();

private:
    int selectedIndex() const;
    bool isCategory(int index) const;
    void fill(int select);
    void showSelected();
    void rename();
    std::string uniqueName(const std::string& base) const;

    qx::report::TfrReport* report_ = nullptr;
    Variables vars_;
    bool filling_ = false;
};

bool EditReportVariables(qx::report::TfrReport& report, TfrVariablesForm::Variables& variables);
