#pragma once

// Editing formulas and scripts: the one-line formula field with its clear
// and builder buttons (TcsEditFormula), the editor window "Редактирование
// формулы" that can check the text as a script before it closes
// (TfrmEditFormula), the picker of the catalogued formula variables
// (TfrmVarForm) and the read-only code panel of settings forms
// (TcsPanelMemoFormula).

#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/SyntaxHighlight.h"
#include "platform/ui/TreeView.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"

class TcsEditToolBar;

#include <functional>
#include <string>
#include <vector>

// The code editor of scripts, formulas and SQL texts is made by the script
// editor module, which installs its maker; without one a plain memo in a
// fixed-pitch font stands in its place. The maker places the memo in
// Parent, filling it; a code memo then highlights Syntax.
using CodeMemoMaker = std::function<qx::ui::Memo*(qx::ui::Control& Parent)>;
CodeMemoMaker SetCodeMemoMaker(CodeMemoMaker Maker);
qx::ui::Memo* MakeCodeMemo(qx::ui::Control& Parent, qx::ui::TSyntaxType Syntax = qx::ui::stPascal);
// The caret to a line and column (from 1) of a memo that MakeCodeMemo made.
void SetCodeMemoCaret(qx::ui::Memo& Memo, int Line, int Column);
// An error found in such a memo's script: the caret on its line and column
// and, in a code memo, the error's text in the message bar until the caret
// moves on.
void MarkCodeMemoError(qx::ui::Memo& Memo, int Line, int Column, const std::string& Text);
// A text just put into such a memo: at least one line, no selection, the
// caret on the first line's start.
void ResetCodeMemo(qx::ui::Memo& Memo);

// A key hook of a code memo: (memo, key, text to insert, shift); True
// inserts the text at the caret.
using MemoKeyHook = std::function<bool(qx::ui::Memo* Memo, qx::ui::KeyCode& Key, std::string& Text,
                                       qx::ui::ShiftState Shift)>;

// The script's text wrapped in "begin" ... "end" unless it is a block
// already; blank lines at both ends go.
std::vector<std::string> WrapScriptLines(std::vector<std::string> Lines);
// Line and column of a script error line "Line <n>/<c>: <message>"; line 0
// and column 1 when it holds no "/".
void ParseScriptErrorLine(const std::string& ErrorLine, int& Line, int& Column);

class TfrmEditFormula : public qx::ui::Form {
public:
    explicit TfrmEditFormula(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmEditFormula"; }

    qx::ui::Panel* pnlTop = nullptr;
    qx::ui::Panel* Panel5 = nullptr;
    qx::ui::Panel* Panel3 = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;
    qx::ui::StatusBar* dxStatusBar1 = nullptr;
    qx::ui::Memo* Memo = nullptr;
    // File, clipboard, variables and search over the memo.
    TcsEditToolBar* ToolBar = nullptr;
    bool CheckScript = false;
    // The error line the memo marks after a failed check.
    std::string MarkedText;

    void SetFormulaText(const std::string& Text);
    std::string GetFormulaText() const;
    void BtnOk1Click(qx::ui::Component* Sender);
    // The memo's lines compiled as a script; the error lines ("Line n/c:
    // message") when they do not compile.
    bool CheckFormula(std::vector<std::string>& ErrorLines);
    void ShowScriptError(const std::vector<std::string>& ErrorLines);

private:
    void resetMemo();
};

// The one-line formula field: a clear button in the edit and the builder
// button "Построитель формул" beside it. The panel is always 21 high.
class TcsEditFormula : public TcsCustomPanel {
public:
    explicit TcsEditFormula(qx::ui::Component* owner = nullptr);
    ~TcsEditFormula() override;
    std::string className() const override { return "TcsEditFormula"; }

    qx::ui::ButtonEdit* Edit = nullptr;
    qx::ui::Button* BuilderButton = nullptr;

    std::string GetText() const { return Edit->text(); }
    void SetText(const std::string& Text) { Edit->setText(Text); }
    bool Enabled() const { return enabled(); }
    void SetEnabled(bool Value);

    qx::ui::NotifyEvent OnBeforeEdit;
    MemoKeyHook OnMemoKeyDown;

    virtual void ClearButtonClick(qx::ui::Component* Sender);
    void OpenBuilder();
    void Resize();

protected:
    qx::ui::Component* ownerForChildren() override { return this; }
};

// "Доступные переменные": the catalogue of formula variables by category.
class TfrmVarForm : public qx::ui::Form {
public:
    explicit TfrmVarForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmVarForm"; }

    qx::ui::TreeView* Tree1 = nullptr;
    qx::ui::ListBox* FuncLB = nullptr;
    qx::ui::Label* FuncLabel = nullptr;
    qx::ui::Label* DescrLabel = nullptr;
    qx::ui::Button* Button1 = nullptr;
    qx::ui::Button* Button2 = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;

    void FormCreate(qx::ui::Component* Sender);
    void Tree1Change(qx::ui::TreeNode* Node);
    void FuncLBClick(qx::ui::Component* Sender);

protected:
    // Only the report functions the libraries describe, no variables.
    bool FunctionsOnly = false;
};

// "Functions": the report functions by category; FuncLabel holds the chosen
// function's syntax, the text an editor inserts.
class TfrFuncForm : public TfrmVarForm {
public:
    explicit TfrFuncForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrFuncForm"; }
};

// A read-only code memo for settings forms that show script and formula texts.
class TcsPanelMemoFormula : public TcsPanel {
public:
    explicit TcsPanelMemoFormula(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsPanelMemoFormula"; }
    qx::ui::Memo* Memo = nullptr;
    TcsEditToolBar* ToolBar = nullptr;
    void SetReadOnly(bool Value);

protected:
    qx::ui::Component* ownerForChildren() override { return this; }
};
