/*
 * Fills a tree view with what a report's expressions can name, and runs the modal window where an
 * expression or a memo's text is typed beside that tree. FillReportDataTree packs four lines of
 * text into each node, and nodeParts splits them again for the functions that read a node, so both
 * sides must keep the same line order. EditReportExpression creates the form, passes the report,
 * text and mode through Show, and takes the text back after OK. The mode decides both how a node
 * is inserted and which checker Check calls.
 */
#include "reports/ReportExpressionEditor.h"

#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDataTree.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/TreeView.h"
#include "ui/base/MsgEditFormula.h"

#include <vector>

using namespace qx::ui;
using namespace qx::report;

namespace {

// A node's data: what it inserts, its dataset, its field and its description, one per line.
std::vector<std::string> nodeParts(const TreeNode& node) {
    std::vector<std::string> parts;
    const std::string data = node.data().toString();
    size_t start = 0;
    while (true) {
        const size_t nl = data.find('\n', start);
        parts.push_back(data.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // Callers index parts 0 to 3 without a check, so short data is padded: "T\nD" gives T, D and
    // two empty strings. Anything after a fourth line break is cut off, so only the first line of
    // a longer description is kept.
    parts.resize(4);
    return parts;
}

} // namespace

void FillReportDataTree(TreeView& tree, TfrReport& report) {
    TreeView::UpdateScope scope(tree);
    tree.clear();
    std::vector<TreeNode*> parents;
    for (const DataTreeNode& n : BuildDataTree(report)) {
        // parents holds the last node added at each level. Cut to n.Level entries, it ends with
        // this node's parent: after levels 0, 1, 2 a node of level 1 leaves one entry, the level 0
        // node. This relies on BuildDataTree giving a parent before its children.
        parents.resize(static_cast<size_t>(n.Level));
        TreeNode* parent = n.Level > 0 && !parents.empty() ? parents.back() : nullptr;
        const bool field = n.NodeKind == DataTreeNode::Kind::Field;
        // Only field nodes fill the second and third lines, which is how DataTreeFieldOf tells
        // them from the rest. The description goes last so that a line break inside it cannot
        // shift the other parts.
        TreeNode* node = tree.add(parent, n.Caption,
                                  Variant(n.Text + "\n" + (field ? n.Dataset : "") + "\n" + (field ? n.Field : "") + "\n" +
                                          n.Description));
        if (n.Missing) node->setTextColor(color::Red);
        parents.push_back(node);
    }
    // The folders, and the datasets with their fields, open.
    for (TreeNode* n : tree.allNodes())
        if (n->level() == 0 || (n->level() == 1 && n->parent() && n->parent()->index() == 0)) n->expand();
}

std::string DataTreeInsertText(const TreeNode& node) { return nodeParts(node)[0]; }

bool DataTreeFieldOf(const TreeNode& node, std::string& dataset, std::string& field) {
    const auto parts = nodeParts(node);
    // The output strings are written only after this test, so on false the caller's values stay as
    // they were.
    if (parts[1].empty() || parts[2].empty()) return false;
    dataset = parts[1];
    field = parts[2];
    return true;
}

std::string DataTreeDescription(const TreeNode& node) { return nodeParts(node)[3]; }

TfrExpressionEditorForm::TfrExpressionEditorForm(Component* owner) : Form(owner) {
    setCaption("Редактор выражения");
    setClientSize(640, 420);
    auto* bottom = add<Panel>("pnlButtons");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(60);
    bottom->setCaption("");
    lblDescription = bottom->add<Label>("lblDescription");
    lblDescription->setBounds(8, 4, 620, 16);
    lblDescription->setCaption("");
    lblError = bottom->add<Label>("lblError");
    lblError->setBounds(8, 22, 420, 16);
    lblError->setCaption("");
    qx::ui::Font red = lblError->font();
    red.color = color::Red;
    lblError->setFont(red);
    btnOk = bottom->add<Button>("btnOk");
    btnOk->setCaption("ОК");
    btnOk->setBounds(450, 30, 85, 25);
    btnOk->setDefault(true);
    // The button has no modal result of its own: the window closes with Ok only from here, after
    // Check. Cancel carries its result itself and skips the check.
    btnOk->OnClick = [this](Component*) {
        if (Check()) setModalResult(mr::Ok);
    };
    btnCancel = bottom->add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setBounds(545, 30, 85, 25);
    btnCancel->setModalResult(mr::Cancel);
    btnCancel->setCancel(true);
    tvData = add<TreeView>("tvData");
    tvData->setAlign(Align::Right);
    tvData->setWidth(260);
    tvData->OnDblClick = [this](Component*) { InsertNode(tvData->selected()); };
    // The node may be null, and then the old description is cleared.
    tvData->OnSelect = [this](Component*, TreeNode* node) {
        lblDescription->setCaption(node ? DataTreeDescription(*node) : std::string());
    };
    // Memo texts and conditions are script expressions: the code memo shows
    // them highlighted when the script editor is loaded.
    memExpression = MakeCodeMemo(*this, stPascal);
    memExpression->setName("memExpression");
    memExpression->setAlign(Align::Client);
    OnShow = [this](Component*) {
        if (memExpression->canFocus()) memExpression->setFocus();
    };
}

// Keeps a pointer to the report, not a copy, so the report must outlive the form's use of it. Call
// it before showing the form: InsertNode and Check depend on the mode set here.
void TfrExpressionEditorForm::Show(TfrReport& report, const std::string& text, bool memoText) {
    report_ = &report;
    memoText_ = memoText;
    memExpression->setText(text);
    FillReportDataTree(*tvData, report);
}

void TfrExpressionEditorForm::InsertNode(TreeNode* node) {
    if (!node) return;
    const std::string text = DataTreeInsertText(*node);
    if (text.empty()) return;
    // An expression takes a field or a variable by its name; a memo's text
    // takes it in brackets as it prints.
    std::string insert = text;
    // Brackets come off only around a text with a quote in it: [Orders."Sum"] goes in as
    // Orders."Sum", while [Total] keeps its brackets. The size test makes sure something is left
    // between them.
    if (!memoText_ && insert.size() > 2 && insert.front() == '[' && insert.back() == ']' && insert.find('"') != std::string::npos)
        insert = insert.substr(1, insert.size() - 2);
    memExpression->insertText(insert);
    if (memExpression->canFocus()) memExpression->setFocus();
}

std::string TfrExpressionEditorForm::Text() const { return memExpression->text(); }

bool TfrExpressionEditorForm::Check() {
    if (!report_) return true;
    const std::string text = Text();
    const ExpressionCheck c = memoText_ ? CheckMemoText(*report_, text) : CheckExpression(*report_, text);
    if (c.Ok) {
        lblError->setCaption("");
        return true;
    }
    lblError->setCaption(ExpressionCheckText(c));
    ShowError(ExpressionCheckText(c));
    // Position counts from 1 and select from 0, so a fault at 5 puts the caret at 4; equal ends
    // mark no text. A Position of 0 leaves the caret alone.
    if (c.Position > 0) memExpression->select(c.Position - 1, c.Position - 1);
    if (memExpression->canFocus()) memExpression->setFocus();
    return false;
}

bool EditReportExpression(TfrReport& report, std::string& text, bool memoText, const std::string& caption) {
    auto* f = app().createForm<TfrExpressionEditorForm>("frmExpressionEditor");
    // The form may be gone once the modal loop ends, so it is read and released only while self
    // still holds it. The caller's text changes only after OK.
    Watch<Form> self(f);
    if (!caption.empty()) f->setCaption(caption);
    f->Show(report, text, memoText);
    const bool ok = f->showModal() == mr::Ok;
    if (ok && self) text = f->Text();
    if (self) f->release();
    return ok;
}
