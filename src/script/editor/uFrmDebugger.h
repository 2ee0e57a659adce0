#pragma once

// TfrmDebugger: "Отладчик скриптов", the administrator's editor and debugger
// of stored scripts. Each module of a script is edited in a page of its own
// (captioned with the module name in capitals), saved back into its stored
// script, compiled and run under the debugger engine (TcsDebugger) with
// breakpoints, stepping and run to the cursor. Beside the pages: the tree of
// what the script engine offers (classes, functions by category, types,
// variables, constants) with their descriptions, templates on Ctrl+J and
// completion on Ctrl+Space.
//
// The script runner makes the window on first use and keeps it; closing
// only hides it. The program has one:
//
//   TfrmDebugger* w = ShowDebuggerWindow(MainShop->scripter());
//   w->OpenScript(script);        // a page per module, reused by name
//
// The commands are the window's actions: each is a menu item (and a tool
// button where it has one) whose enabled state follows the engine.

#include "script/editor/csDebugger.h"

#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SyntaxMemo.h"
#include "platform/ui/TreeView.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TcsScript;
class TcsScripter;
class TcsSyntaxMemo;
class TfrmDebugger;

// The tool windows that the debugger opens from its menus: search and
// replace, watches, evaluation and the script tree. Installed by the module
// that makes them; an unset one hides its command (search falls back to the
// editor's own find and replace).
struct TDebuggerToolWindows {
    std::function<void(TfrmDebugger&)> Find, FindNext, Replace;
    std::function<void(TfrmDebugger&)> Watches, Evaluate, ScriptTree;
};
TDebuggerToolWindows& DebuggerToolWindows();

// One command of the window: its menu item and tool button follow its
// enabled and checked state.
struct TDebuggerAction {
    std::string Name, Caption, Hint;
    qx::ui::ShortCut Key = 0;
    std::function<void()> Execute;
    std::function<bool()> Enabled;
    std::function<bool()> Checked;
    // False hides the command (a tool window nobody installed).
    std::function<bool()> Visible;
    qx::ui::MenuItem* Item = nullptr;
    qx::ui::ToolButton* Button = nullptr;
};

// One entry of the script tree: the text shown and the description.
struct TDebuggerTreeItem {
    std::string Text, Description;
};

class TfrmDebugger : public qx::ui::Form, public TcsDebuggerWindow {
public:
    TfrmDebugger(qx::ui::Component* owner, TcsScripter& Runner);
    ~TfrmDebugger() override;
    std::string className() const override { return "TfrmDebugger"; }

    qx::ui::MainMenu* MainMenu1 = nullptr;
    qx::ui::MenuItem *mnuFile = nullptr, *mnuEdit = nullptr, *mnuDebug = nullptr;
    qx::ui::ToolBar* tbDebug = nullptr;
    qx::ui::ToolButton *btnTree = nullptr, *bntTreeScript = nullptr;
    qx::ui::PageControl* pc = nullptr;
    qx::ui::Panel* pnlTree = nullptr;
    qx::ui::Splitter *cxSplitter1 = nullptr, *splDescr = nullptr;
    qx::ui::ToolBar* tbrTree = nullptr;
    qx::ui::ToolButton* btnCopy = nullptr;
    qx::ui::TreeView* fsTree = nullptr;
    qx::ui::Memo* MemoDescr = nullptr;
    qx::ui::StatusBar* Statusbar = nullptr;

    TcsDebugger& Debugger() { return *debugger_; }
    // The next search starts at the caret (set after a search, so that Find
    // Next goes on from there) instead of covering the whole text.
    bool SearchFromCaret = false;
    TcsScripter& Runner() { return runner_; }

    // ---- pages
    // A stored script (its Id kept with the page: saving goes by it) or a
    // module by name; a page whose caption equals the name in any letter
    // case is reused and its text replaced.
    void OpenScript(const TcsScript& Script);
    void OpenScript(const std::string& Name, const std::string& Text, bool ExtendedCharset,
                    const std::string& LangName) override;
    TcsSyntaxMemo* CurrentEditor() const { return current_; }
    TcsSyntaxMemo* Editor(const std::string& Caption) const;
    qx::ui::TabSheet* Page(const std::string& Caption) const;
    // The stored script's Id of a page; 0 when it was opened by name.
    int PageScriptId(const std::string& Caption) const override;
    std::string* PageAsRead(const std::string& Caption) override;
    // The active page became another one (also after one was closed).
    void pcChange();
    // Saves one module; false when the runner refused (it said why).
    bool SaveModule(const std::string& Caption);
    bool SaveAll();
    // "Закрыть": the active page, or the window when it is the last.
    void ClosePage();
    // The line marked as the execution point in the current editor; -1 none.
    int ShownExecutionLine() const { return shownLine_; }

    // ---- actions
    const std::vector<std::unique_ptr<TDebuggerAction>>& Actions() const { return actions_; }
    TDebuggerAction* Action(std::string_view Name) const;
    // Enabled, checked and visible states of every command, as the idle
    // update of the window does.
    void UpdateActions();
    void UpdateStatusBar();
    bool isShortCut(qx::ui::KeyCode key, qx::ui::ShiftState shift) override;
    bool closeQuery() override;

    // ---- the line marks of the current editor
    // 0 code, 1 current line, 2 current line with a breakpoint, 3 breakpoint
    // on code, 4 breakpoint on a line without code; -1 no glyph.
    int GutterGlyph(int Line) const;
    // A click in the gutter beside a line.
    void GutterClick(int Line);

    // ---- the script tree
    // Made anew from the global unit and the interpreter's own entries.
    void FillTree();
    const TDebuggerTreeItem* TreeItem(const qx::ui::TreeNode* Node) const;
    // Another tree bound to the interpreter: every group, whatever this
    // window's tree shows (the node data is the index into Items, from 1).
    void FillScriptTree(qx::ui::TreeView& Tree, std::vector<TDebuggerTreeItem>& Items);
    // Which groups the tree shows.
    bool ShowClasses = true, ShowFunctions = true, ShowTypes = true, ShowVariables = true;
    // A click on a node (or none): its description, the copy button.
    void fsTreeClick();
    // "Копировать в буфер" and a double click (which then pastes).
    void btnCopyClick();
    void fsTreeDblClick();
    // Shows or hides the tree panel (its width kept).
    void btnTreeClick();
    // The completion list from the tree (display texts, insert texts).
    const std::vector<std::string>& CompletionItems() const { return completionItems_; }
    const std::vector<std::string>& CompletionInserts() const { return completionInserts_; }

    // ---- TcsDebuggerWindow
    qx::script::Script* Interpreter() override;
    std::string LanguageName() override { return languageName_; }
    bool ExtendedCharset() const { return extendedCharset_; }
    std::vector<std::string> PageCaptions() override;
    std::string PageText(const std::string& Caption) override;
    void SetPageModified(const std::string& Caption, bool Modified) override;
    std::string ActivePageCaption() override;
    void ActivatePage(const std::string& Caption) override;
    std::string EditorText() override;
    void ShowLine(int Line) override;
    void RepaintEditor() override;
    void SetStatus(const std::string& Text) override;
    void BringToFront() override;

protected:
    void doShow() override;

private:
    void createControls();
    // The groups into a tree (all, or the ones chosen); the display and
    // insert texts of what it holds.
    std::vector<std::pair<std::string, std::string>> fillTree(qx::ui::TreeView& Tree,
                                                              std::vector<TDebuggerTreeItem>& Items, bool All);
    void createActions();
    TDebuggerAction& addAction(qx::ui::MenuItem* Menu, std::string Name, std::string Caption, qx::ui::ShortCut Key,
                               std::function<void()> Execute, std::function<bool()> Enabled = {});
    TcsSyntaxMemo* newEditor(qx::ui::TabSheet* Page);
    void bindEditor(TcsSyntaxMemo* Editor);
    void markExecutionLine();
    // Runs an engine command; an exception of the script is reported.
    void debugCommand(const std::function<void()>& Command);
    void formatText();
    void loadFromFile();
    void saveToFile();
    void editorOptions();
    void closeWindow(qx::ui::CloseAction& Action);
    bool anyModified() const;

    TcsScripter& runner_;
    std::unique_ptr<TcsDebugger> debugger_;
    std::vector<std::unique_ptr<TDebuggerAction>> actions_;
    TcsSyntaxMemo* current_ = nullptr;
    std::string currentCaption_;
    std::string languageName_ = "PascalScript";
    bool extendedCharset_ = false;
    int shownLine_ = -1;
    int treeWidth_ = 380;
    // Page captions with the Id of the stored script they were opened from.
    std::vector<std::pair<std::string, int>> pageIds_;
    // Page captions with the stored text each was opened with (or last saved).
    std::vector<std::pair<std::string, std::string>> pageTexts_;
    std::vector<TDebuggerTreeItem> treeItems_;
    std::vector<std::string> completionItems_, completionInserts_;
    std::vector<qx::ui::TfrSyntaxMemo::TCodeTemplate> templates_;
};

// The built-in templates, and the templates of a file of the template
// format (a line with the keyword, then its body lines each beginning "=").
std::vector<qx::ui::TfrSyntaxMemo::TCodeTemplate> DebuggerBuiltInTemplates();
std::vector<qx::ui::TfrSyntaxMemo::TCodeTemplate> ParseDebuggerTemplates(std::string_view Text);
// The templates the window uses: "ScriptEditorAutoComplete.inc" of the
// current folder when it exists, else the built-in ones.
std::vector<qx::ui::TfrSyntaxMemo::TCodeTemplate> LoadDebuggerTemplates();

// A tree text as a declaration to paste: "function ", "property ",
// "procedure " and "event " taken out, from "= class(" on cut off, trimmed.
std::string DebuggerDeclarationText(std::string_view NodeText);

// The runner's window, made on first use, shown and brought to the front.
TfrmDebugger* ShowDebuggerWindow(TcsScripter& Runner);
// The program's one debugger window; null before it was made.
TfrmDebugger* DebuggerWindow();
// Puts the window into the runner's hooks (ShowDebugger, OpenScript).
void InstallDebuggerWindow();
