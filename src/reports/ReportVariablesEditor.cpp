#include "reports/ReportVariablesEditor.h"

#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/TreeView.h"

using namespace qx::ui;
using namespace qx::report;

namespace {

std::string shownName(const std::string& name) {
    const size_t from = name.find_first_not_of(' ');
    return from == std::string::npos ? std::string() : name.substr(from);
}

} // namespace

TfrVariablesForm::TfrVariablesForm(Component* owner) : Form(owner) {
    setCaption("Переменные отчета");
    setClientSize(520, 360);
    tvVariables = add<TreeView>("tvVariables");
    tvVariables->setBounds(8, 8, 250, 312);
    tvVariables->OnSelect = [this](Component*, TreeNode*) { showSelected(); };
    btnAddCategory = add<Button>("btnAddCategory");
    btnAddCategory->setCaption("Новая категория");
    btnAddCategory->setBounds(268, 8, 120, 25);
    btnAddCategory->OnClick = [this](Component*) { AddCategory(); };
    btnAddVariable = add<Button>("btnAddVariable");
    btnAddVariable->setCaption("Новая переменная");
    btnAddVariable->setBounds(394, 8, 120, 25);
    btnAddVariable->OnClick = [this](Component*) { AddVariable(); };
    btnDelete = add<Button>("btnDelete");
    btnDelete->setCaption("Удалить");
    btnDelete->setBounds(268, 40, 120, 25);
    btnDelete->OnClick = [this](Component*) { DeleteSelected(); };
    auto* lblName = add<Label>("lblName");
    lblName->setCaption("Имя");
    lblName->setBounds(268, 80, 240, 16);
    edName = add<Edit>("edName");
    edName->setBounds(268, 98, 244, 22);
    edName->OnChange = [this](Component*) { rename(); };
    auto* lblValue = add<Label>("lblValue");
    lblValue->setCaption("Значение");
    lblValue->setBounds(268, 130, 240, 16);
    edValue = add<Edit>("edValue");
    edValue->setBounds(268, 148, 210, 22);
    // The value is an expression: it is written in the expression editor, which checks it.
    edValue->setReadOnly(true);
    btnValue = add<Button>("btnValue");
    btnValue->setCaption("...");
    btnValue->setHint("Редактор выражения");
    btnValue->setBounds(484, 148, 28, 22);
    btnValue->OnClick = [this](Component*) { EditValue(); };
    btnOk = add<Button>("btnOk");
    btnOk->setCaption("ОК");
    btnOk->setBounds(334, 328, 85, 25);
    btnOk->setDefault(true);
    btnOk->OnClick = [this](Component*) {
        if (Check()) setModalResult(mr::Ok);
    };
    btnCancel = add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setBounds(427, 328, 85, 25);
    btnCancel->setModalResult(mr::Cancel);
    btnCancel->setCancel(true);
}

void TfrVariablesForm::Show(TfrReport& report, Variables variables) {
    report_ = &report;
    vars_ = std::move(variables);
    fill(vars_.empty() ? -1 : 0);
}

int TfrVariablesForm::selectedIndex() const {
    const TreeNode* n = tvVariables->selected();
    if (!n) return -1;
    const int i = static_cast<int>(n->data().toInt());
    return i >= 0 && i < static_cast<int>(vars_.size()) ? i : -1;
}

bool TfrVariablesForm::isCategory(int index) const {
    return index >= 0 && index < static_cast<int>(vars_.size()) && !vars_[index].first.empty() && vars_[index].first[0] == ' ';
}

void TfrVariablesForm::fill(int select) {
    filling_ = true;
    {
        TreeView::UpdateScope scope(*tvVariables);
        tvVariables->clear();
        TreeNode* category = nullptr;
        for (size_t i = 0; i < vars_.size(); ++i) {
            const bool isCat = isCategory(static_cast<int>(i));
            TreeNode* n = tvVariables->add(isCat ? nullptr : category, shownName(vars_[i].first), Variant(static_cast<std::int64_t>(i)));
            if (isCat) category = n;
        }
        for (TreeNode* n : tvVariables->allNodes()) n->expand();
    }
    tvVariables->setSelected(select >= 0 ? tvVariables->findByData(Variant(static_cast<std::int64_t>(select))) : nullptr);
    filling_ = false;
    showSelected();
}

void TfrVariablesForm::showSelected() {
    if (filling_) return;
    filling_ = true;
    const int i = selectedIndex();
    edName->setText(i >= 0 ? shownName(vars_[i].first) : std::string());
    edName->setEnabled(i >= 0);
    edValue->setText(i >= 0 && !isCategory(i) ? vars_[i].second : std::string());
    btnValue->setEnabled(i >= 0 && !isCategory(i));
    btnDelete->setEnabled(i >= 0);
    filling_ = false;
}

void TfrVariablesForm::rename() {
    if (filling_) return;
    const int i = selectedIndex();
    if (i < 0) return;
    // Blanks in front would make a variable a category.
    const std::string name = shownName(edName->text());
    vars_[i].first = isCategory(i) ? " " + name : name;
    tvVariables->selected()->setText(name);
}

std::string TfrVariablesForm::uniqueName(const std::string& base) const {
    for (int n = 1;; ++n) {
        const std::string name = base + std::to_string(n);
        bool taken = false;
        for (const auto& [have, value] : vars_)
            if (qx::os::sameTextRus(shownName(have), name)) taken = true;
        if (!taken) return name;
    }
}

void TfrVariablesForm::AddCategory() {
    vars_.emplace_back(" " + uniqueName("Категория"), std::string());
    fill(static_cast<int>(vars_.size()) - 1);
    if (edName->canFocus()) edName->setFocus();
    edName->selectAll();
}

void TfrVariablesForm::AddVariable() {
    int at = selectedIndex();
    if (at < 0) {
        // Nothing chosen: the end of the variables before the first category.
        at = 0;
        while (at < static_cast<int>(vars_.size()) && !isCategory(at)) ++at;
    } else {
        ++at;
        if (isCategory(at - 1))
            while (at < static_cast<int>(vars_.size()) && !isCategory(at)) ++at;
    }
    vars_.insert(vars_.begin() + at, {uniqueName("Переменная"), std::string()});
    fill(at);
    if (edName->canFocus()) edName->setFocus();
    edName->selectAll();
}

void TfrVariablesForm::DeleteSelected() {
    const int i = selectedIndex();
    if (i < 0) return;
    int end = i + 1;
    if (isCategory(i))
        while (end < static_cast<int>(vars_.size()) && !isCategory(end)) ++end;
    vars_.erase(vars_.begin() + i, vars_.begin() + end);
    fill(std::min(i, static_cast<int>(vars_.size()) - 1));
}

void TfrVariablesForm::EditValue() {
    const int i = selectedIndex();
    if (i < 0 || isCategory(i) || !report_ || !ExpressionEditor()) return;
    std::string text = vars_[i].second;
    // The editor knows the variables as the window has them now.
    std::swap(report_->Dictionary, vars_);
    bool ok = false;
    try {
        ok = ExpressionEditor()(*report_, text, false, "Значение переменной " + shownName(report_->Dictionary[i].first));
    } catch (...) {
        std::swap(report_->Dictionary, vars_);
        throw;
    }
    std::swap(report_->Dictionary, vars_);
    if (!ok) return;
    vars_[i].second = text;
    showSelected();
}

bool TfrVariablesForm::Check() {
    for (size_t i = 0; i < vars_.size(); ++i) {
        const std::string name = shownName(vars_[i].first);
        std::string fault;
        if (name.empty()) fault = "Не задано имя";
        for (size_t j = 0; fault.empty() && j < i; ++j)
            if (isCategory(static_cast<int>(i)) == isCategory(static_cast<int>(j)) &&
                qx::os::sameTextRus(shownName(vars_[j].first), name))
                fault = "Имя \"" + name + "\" уже есть";
        if (fault.empty()) continue;
        fill(static_cast<int>(i));
        ShowError(fault);
        if (edName->canFocus()) edName->setFocus();
        return false;
    }
    return true;
}

bool EditReportVariables(TfrReport& report, TfrVariablesForm::Variables& variables) {
    auto* f = app().createForm<TfrVariablesForm>("frmReportVariables");
    Watch<Form> self(f);
    f->Show(report, variables);
    const bool ok = f->showModal() == mr::Ok;
    if (ok && self) variables = f->Result();
    if (self) f->release();
    return ok;
}
