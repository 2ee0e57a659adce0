/*
 * Lets a person edit a formula in a code memo, check it by compiling, and look up variables and
 * functions. TcsEditFormula is the one-line field; its button opens TfrmEditFormula, passes its
 * text in and takes it back only on OK. The editor wraps and compiles the script when CheckScript
 * is set, and an error travels as a text line that is parsed again to place the caret. TfrmVarForm
 * lists names by category. The code memo helpers work on a syntax memo or a plain one, depending
 * on the maker set through SetCodeMemoMaker.
 */
#include "ui/base/MsgEditFormula.h"

#include "core/data/ReportFunctionDescriptions.h"
#include "core/data/StrProc.h"
#include "core/script/Script.h"
#include "platform/ui/SyntaxMemo.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csCalcFormula.h"
#include "ui/base/csEditToolBar.h"

#include <algorithm>
#include <set>

using namespace qx::ui;

namespace {

// A local static is built on first use, so a maker can be set at any point of program start.
CodeMemoMaker& memoMaker() {
    static CodeMemoMaker maker;
    return maker;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

// Counts fields from 0: in "Sum;Totals;Text", index 1 gives "Totals" and index 3 gives an empty
// text.
std::string field(const std::string& line, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t p = line.find(';', start);
        if (p == std::string::npos) return {};
        start = p + 1;
    }
    size_t end = line.find(';', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Takes everything after the second semicolon, so a description may hold semicolons itself:
// "Sum;Totals;a; b" gives "a; b".
std::string descriptionOf(const std::string& line) {
    size_t first = line.find(';');
    if (first == std::string::npos) return {};
    size_t second = line.find(';', first + 1);
    return second == std::string::npos ? std::string() : line.substr(second + 1);
}

} // namespace

// Returns the maker that was set before, so a caller can put it back; an empty maker brings back
// the plain memo.
CodeMemoMaker SetCodeMemoMaker(CodeMemoMaker Maker) {
    CodeMemoMaker old = std::move(memoMaker());
    memoMaker() = std::move(Maker);
    return old;
}

Memo* MakeCodeMemo(Control& Parent, TSyntaxType Syntax) {
    if (memoMaker()) {
        // An installed maker decides alone: its memo is returned as made, and Syntax takes effect
        // only when that memo is a TfrSyntaxMemo.
        Memo* made = memoMaker()(Parent);
        if (auto* code = dynamic_cast<TfrSyntaxMemo*>(made)) code->SetSyntaxType(Syntax);
        return made;
    }
    auto* m = Parent.add<Memo>();
    m->setAlign(Align::Client);
    m->setWordWrap(false);
    m->setWantTabs(true);
    Font f = m->font();
    f.name = "Courier New";
    f.size = 10;
    m->setFont(f);
    return m;
}

void SetCodeMemoCaret(Memo& Memo, int Line, int Column) {
    if (auto* code = dynamic_cast<TfrSyntaxMemo*>(&Memo)) {
        code->SetCaretPos(std::max(1, Column), std::max(1, Line));
        code->ClearSelection();
        return;
    }
    Memo.setCaret(std::max(0, Column - 1), std::max(0, Line - 1));
}

void MarkCodeMemoError(Memo& Memo, int Line, int Column, const std::string& Text) {
    SetCodeMemoCaret(Memo, Line, Column);
    if (auto* code = dynamic_cast<TfrSyntaxMemo*>(&Memo)) code->SetFoundText(Text);
}

void ResetCodeMemo(Memo& Memo) {
    if (auto* code = dynamic_cast<TfrSyntaxMemo*>(&Memo)) {
        code->UpdateSyntax();
        code->SetCaretPos(1, 1);
        code->ClearSelection();
        return;
    }
    if (Memo.lines().empty()) Memo.setLines({""});
    Memo.setSelection(0, 0);
    Memo.setCaret(0, 0);
}

// Blank lines at both ends go first, so the outer lines can be compared. "BEGIN", "x := 1", "end;"
// stays as it is; a lone "x := 1" becomes three lines, and an empty list becomes "begin" and
// "end".
std::vector<std::string> WrapScriptLines(std::vector<std::string> Lines) {
    while (!Lines.empty() && Trim(Lines.front()).empty()) Lines.erase(Lines.begin());
    while (!Lines.empty() && Trim(Lines.back()).empty()) Lines.pop_back();
    bool wrap = true;
    if (!Lines.empty() && UpperCaseRus(Trim(Lines.front())) == "BEGIN") {
        std::string last = UpperCaseRus(Trim(Lines.back()));
        wrap = !(Lines.size() > 1 && (last == "END" || last == "END;"));
    }
    if (wrap) {
        Lines.insert(Lines.begin(), "begin");
        Lines.push_back("end");
    }
    return Lines;
}

void ParseScriptErrorLine(const std::string& ErrorLine, int& Line, int& Column) {
    Line = 0;
    Column = 1;
    size_t slash = ErrorLine.find('/');
    if (slash == std::string::npos) return;
    auto digits = [](const std::string& s) {
        int n = 0;
        for (char c : s)
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
        return n;
    };
    Line = digits(ErrorLine.substr(std::min<size_t>(5, slash), slash - std::min<size_t>(5, slash)));
    size_t colon = ErrorLine.find(':', slash);
    Column = digits(ErrorLine.substr(slash + 1, colon == std::string::npos ? std::string::npos : colon - slash - 1));
}

// --- TfrmEditFormula ------------------------------------------------------------------------

TfrmEditFormula::TfrmEditFormula(Component* owner) : Form(owner) {
    setName("frmEditFormula");
    setCaption("Редактирование формулы");
    setBounds(0, 0, 600, 400);
    setPosition(FormPosition::ScreenCenter);
    dxStatusBar1 = add<StatusBar>("dxStatusBar1");
    dxStatusBar1->setAlign(Align::Bottom);
    Panel5 = add<Panel>("Panel5");
    Panel5->setCaption("");
    Panel5->setAlign(Align::Bottom);
    Panel5->setHeight(36);
    Panel3 = Panel5->add<Panel>("Panel3");
    Panel3->setCaption("");
    Panel3->setAlign(Align::Right);
    Panel3->setWidth(180);
    BtnOk1 = Panel3->add<TBtnOk>("BtnOk1");
    // OK must not close the window by itself; BtnOk1Click sets the result once the check has
    // passed or none is asked for.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->setBounds(5, 5, 80, 25);
    BtnCancel1 = Panel3->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(92, 5, 80, 25);
    pnlTop = add<Panel>("pnlTop");
    pnlTop->setCaption("");
    pnlTop->setAlign(Align::Client);
    Memo = MakeCodeMemo(*pnlTop);
    ToolBar = add<TcsEditToolBar>("ToolBar");
    ToolBar->setAlign(Align::Top);
    ToolBar->Memo = Memo;
    setPopupMenu(ToolBar->Menu);
    BtnOk1->OnClick = [this](Component* s) { BtnOk1Click(s); };
}

void TfrmEditFormula::resetMemo() { ResetCodeMemo(*Memo); }

void TfrmEditFormula::SetFormulaText(const std::string& Text) {
    Memo->setText(Text);
    resetMemo();
}

std::string TfrmEditFormula::GetFormulaText() const { return Memo->text(); }

void TfrmEditFormula::BtnOk1Click(Component*) {
    if (!CheckScript) {
        setModalResult(mr::Ok);
        return;
    }
    // Wrapped before the check so that error positions match the lines on show. The wrapping stays
    // after a failure, and a second OK finds begin and end there and adds no more.
    Memo->setLines(WrapScriptLines(Memo->lines()));
    resetMemo();
    std::vector<std::string> errors;
    if (CheckFormula(errors)) setModalResult(mr::Ok);
    else ShowScriptError(errors);
}

bool TfrmEditFormula::CheckFormula(std::vector<std::string>& ErrorLines) {
    ErrorLines.clear();
    qx::script::Script script;
    script.setText(joinLines(Memo->lines()));
    if (script.compile()) return true;
    std::string pos = script.errorPos();
    std::string line = "0", col = "1";
    if (auto colon = pos.find(':'); colon != std::string::npos) {
        line = pos.substr(0, colon);
        col = pos.substr(colon + 1);
    }
    ErrorLines.push_back("Line " + line + "/" + col + ": " + script.errorMessage());
    return false;
}

void TfrmEditFormula::ShowScriptError(const std::vector<std::string>& ErrorLines) {
    if (ErrorLines.empty()) return;
    int line = 0, column = 1;
    ParseScriptErrorLine(ErrorLines.front(), line, column);
    if (Memo->canFocus()) Memo->setFocus();
    MarkedText = ErrorLines.front();
    MarkCodeMemoError(*Memo, line, column, MarkedText);
}

// --- TcsEditFormula ------------------------------------------------------------------------

TcsEditFormula::TcsEditFormula(Component* owner) : TcsCustomPanel(owner) {
    Edit = add<ButtonEdit>("Edit");
    Edit->setButtons({EditButton{"", "CS_PANELCODECLEAR", -1, "Очистить поле ввода"}});
    Edit->OnButtonClick = [this](Component* s, int) { ClearButtonClick(s); };
    BuilderButton = add<Button>("BuilderButton");
    BuilderButton->setCaption("");
    BuilderButton->setGlyph("DBT_FUNCTION");
    BuilderButton->setHint("Построитель формул");
    BuilderButton->setShowHint(true);
    BuilderButton->setTabStop(false);
    BuilderButton->OnClick = [this](Component*) { OpenBuilder(); };
    setBounds(left(), top(), 200, ScaleToScreen(21));
    OnResize = [this](Component*) { Resize(); };
    Resize();
}

TcsEditFormula::~TcsEditFormula() {
    // Resize uses both child controls, so its handler is removed before they are freed.
    OnResize = nullptr;
    freeComponents();
}

void TcsEditFormula::Resize() {
    if (!Edit || !BuilderButton) return;
    const int h = ScaleToScreen(21);
    // The height is fixed; the test stops a resize raised by setHeight from setting it again.
    if (height() != h) setHeight(h);
    const int bw = ScaleToScreen(22);
    Edit->setBounds(0, 0, std::max(0, width() - bw - 1), h);
    // At width 200 and no scaling the edit takes 0 to 177 and the button starts at 177, leaving
    // one pixel free on the right.
    BuilderButton->setBounds(width() - bw - 1, 1, bw, h);
    Edit->setHint(hint());
}

void TcsEditFormula::SetEnabled(bool Value) {
    setEnabled(Value);
    Edit->setEnabled(Value);
    BuilderButton->setEnabled(Value);
}

void TcsEditFormula::ClearButtonClick(Component*) { Edit->setText(""); }

void TcsEditFormula::OpenBuilder() {
    if (OnBeforeEdit) OnBeforeEdit(BuilderButton);
    auto editor = makeForm<TfrmEditFormula>(nullptr);
    if (OnMemoKeyDown) {
        Memo* memo = editor->Memo;
        // The handlers below keep a copy of the hook and do not use this panel.
        MemoKeyHook hook = OnMemoKeyDown;
        if (auto* code = dynamic_cast<TfrSyntaxMemo*>(memo)) {
            code->OnKeyDownChangeText = [memo, hook](Component*, KeyCode& key, std::string& text, ShiftState shift) {
                return hook(memo, key, text, shift);
            };
        } else {
            // Here the hook's text is typed into the memo, whole characters rather than bytes,
            // when the hook returns true; a read-only memo skips the hook.
            memo->OnKeyDown = [memo, hook](Component*, KeyCode& key, ShiftState shift) {
                if (memo->readOnly()) return;
                std::string text;
                if (hook(memo, key, text, shift))
                    for (char32_t c : toCodePoints(text)) memo->typeChar(c);
            };
        }
    }
    editor->SetFormulaText(Edit->text());
    if (editor->showModal() == mr::Ok) Edit->setText(editor->GetFormulaText());
    editor.reset();
    Edit->repaint();
    try {
        if (Edit->canFocus()) Edit->setFocus();
    } catch (...) {
        // An editor that cannot take the focus leaves it where it is.
    }
}

// --- TfrmVarForm ---------------------------------------------------------------------------

TfrmVarForm::TfrmVarForm(Component* owner) : Form(owner) {
    setName("frmVarForm");
    setCaption("Доступные переменные");
    setPosition(FormPosition::ScreenCenter);
    setBounds(0, 0, 480, 360);
    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    Tree1 = add<TreeView>("Tree1");
    Tree1->setBounds(8, 8, 180, 220);
    FuncLB = add<ListBox>("FuncLB");
    FuncLB->setBounds(196, 8, 270, 220);
    FuncLabel = add<Label>("FuncLabel");
    FuncLabel->setBounds(8, 236, 458, 17);
    FuncLabel->setColor(color::White);
    DescrLabel = add<Label>("DescrLabel");
    DescrLabel->setBounds(8, 256, 458, 40);
    DescrLabel->setWordWrap(true);
    Button1 = add<Button>("Button1");
    Button1->setCaption("Ok");
    Button1->setModalResult(mr::Ok);
    Button1->setBounds(300, 302, 80, 25);
    Button2 = add<Button>("Button2");
    Button2->setCaption("Отмена");
    Button2->setModalResult(mr::Cancel);
    Button2->setBounds(386, 302, 80, 25);
    Tree1->OnSelect = [this](Component*, TreeNode* n) { Tree1Change(n); };
    FuncLB->OnClick = [this](Component* s) { FuncLBClick(s); };
    FuncLB->OnDblClick = [this](Component*) { setModalResult(mr::Ok); };
    OnCreate = [this](Component* s) { FormCreate(s); };
}

TfrFuncForm::TfrFuncForm(Component* owner) : TfrmVarForm(owner) {
    setName("frFuncForm");
    setCaption("Functions");
    // In time for FormCreate: the base constructor only attaches it to OnCreate, and it reads this
    // flag when it runs.
    FunctionsOnly = true;
}

void TfrmVarForm::FormCreate(Component*) {
    if (!FunctionsOnly) FillDefaultFormulaVariables();
    Tree1->clear();
    TreeNode* root = Tree1->add(nullptr, "Все категории");
    root->setImageIndex(0);
    std::vector<std::string> seen;
    // Categories keep the order in which they first turn up, and one shared by variables and
    // functions gets a single node.
    auto addCategory = [&](const std::string& category) {
        if (std::find(seen.begin(), seen.end(), category) != seen.end()) return;
        seen.push_back(category);
        Tree1->add(root, category)->setImageIndex(1);
    };
    if (!FunctionsOnly)
        for (const std::string& line : FormulaVariablesList()) addCategory(field(line, 1));
    // The report functions the libraries describe, after the variables.
    for (const TfrFunctionDescription& d : frFunctionDescriptions()) addCategory(d.Category);
    root->expand(true);
    Tree1->setSelected(root);
    Tree1Change(root);
}

void TfrmVarForm::Tree1Change(TreeNode* Node) {
    std::vector<std::string> names;
    // The root has no parent, so it stands for every category, as a missing node does.
    const bool all = !Node || !Node->parent();
    if (!FunctionsOnly)
        for (const std::string& line : FormulaVariablesList())
            if (all || field(line, 1) == Node->text()) names.push_back(field(line, 0));
    // A function is left out when its name is already listed, so a variable hides a function of
    // the same name; FuncLBClick decides the same way.
    for (const TfrFunctionDescription& d : frFunctionDescriptions())
        if ((all || d.Category == Node->text()) && std::find(names.begin(), names.end(), d.Name) == names.end())
            names.push_back(d.Name);
    std::sort(names.begin(), names.end());
    FuncLB->setItems(names);
    // The first name is selected and its description shown at once; with no names, index -1 makes
    // FuncLBClick clear both labels.
    FuncLB->setItemIndex(names.empty() ? -1 : 0);
    FuncLBClick(FuncLB);
}

void TfrmVarForm::FuncLBClick(Component*) {
    int i = FuncLB->itemIndex();
    std::string name = i >= 0 ? FuncLB->items()[i] : std::string();
    // A variable is inserted by its name; a function by its syntax, with
    // the sentence of its description below.
    std::string caption = name, description;
    bool variable = false;
    if (!FunctionsOnly) {
        // No break here: of several variables with one name the last description stands, while the
        // function search stops at its first match.
        for (const std::string& line : FormulaVariablesList())
            if (!name.empty() && field(line, 0) == name) {
                description = descriptionOf(line);
                variable = true;
            }
    }
    if (!variable)
        for (const TfrFunctionDescription& d : frFunctionDescriptions())
            if (!name.empty() && d.Name == name) {
                caption = d.Syntax();
                description = d.Text();
                break;
            }
    FuncLabel->setCaption(caption);
    DescrLabel->setCaption(description);
}

// --- TcsPanelMemoFormula -------------------------------------------------------------------

TcsPanelMemoFormula::TcsPanelMemoFormula(Component* owner) : TcsPanel(owner) {
    // The owner becomes the visual parent too when it is a control; with another owner, or none,
    // no parent is set here.
    if (auto* parent = dynamic_cast<Control*>(owner)) setParent(parent);
    Memo = MakeCodeMemo(*this);
    ToolBar = add<TcsEditToolBar>("ToolBar");
    ToolBar->setAlign(Align::Top);
    ToolBar->Memo = Memo;
    Memo->setPopupMenu(ToolBar->Menu);
    // Starts read-only; SetReadOnly switches the memo and its toolbar together, so both must exist
    // by now.
    SetReadOnly(true);
}

void TcsPanelMemoFormula::SetReadOnly(bool Value) {
    Memo->setReadOnly(Value);
    ToolBar->SetReadOnly(Value);
}
