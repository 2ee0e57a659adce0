/*
 * Builds the script debugger's window: a page with an editor for each open script, menu and tool
 * bar commands, a status bar and a tree of the declarations scripts can use. Commands are records
 * in actions_, whose conditions UpdateActions evaluates again after user input and engine events,
 * while the engine reports back through the events the constructor sets. current_, currentCaption_
 * and the engine's current module describe the active page and have to change together, as
 * OpenScript and pcChange do. Captions folded by UpperCaseRus are the keys of the page ids and of
 * the texts as opened. The first filling of the tree also supplies the completion list that the
 * editors share.
 */
#include "script/editor/uFrmDebugger.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/os/CodePage.h"
#include "platform/os/Utf8.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "script/editor/csSyntaxMemo.h"
#include "script/editor/qxPascalParser.h"
#include "script/editor/uFrmDebuggerOptions.h"
#include "script/library/csScripter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace qx::ui;
using TCodeTemplate = TfrSyntaxMemo::TCodeTemplate;

namespace {

constexpr const char* kTemplateFile = "ScriptEditorAutoComplete.inc";
constexpr const char* kFileFilter = "TXT|*.txt|Все |*.*";
// Panels count from zero. createControls adds four narrow ones (0 to 3), two key hints (4 and 5)
// and then this one, so a panel inserted before it moves the number.
constexpr int kMessagePanel = 6;

// A local static is built at the first call, so it does not depend on the initialization order of
// other source files. The reference returned lets ShowDebuggerWindow set the current window and
// the form's destructor clear it.
Watch<TfrmDebugger>& debuggerWindowRef() {
    static Watch<TfrmDebugger> w;
    return w;
}

// The runner keeps its window; it goes with the runner.
struct DebuggerWindowHolder {
    Watch<TfrmDebugger> form;
    // make_shared remembers how to destroy the real type, so this runs even though the runner
    // holds the object through a pointer that does not know it. A form that is already gone gives
    // null and is not freed twice.
    ~DebuggerWindowHolder() {
        if (TfrmDebugger* f = form.get()) f->free();
    }
};

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower on a negative char is undefined, and bytes of Cyrillic text are
    // negative where char is signed. The result has the same length as the input, so a position
    // found in it also holds in the original text.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Bytes from 0x80 up count as letters, so a UTF-8 letter of several bytes is not cut in the
// middle.
bool isIdentChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// The first identifier of a tree text, after its leading keyword.
std::string leadingIdentifier(std::string_view text) {
    std::string t = Trim(text);
    // The blank inside each word keeps a name such as "Functional" whole. The loop stops after the
    // first match, so one keyword at most is taken off.
    for (const char* word : {"function ", "procedure ", "constructor ", "property ", "event "}) {
        if (lowerAscii(t).starts_with(word)) {
            t = Trim(std::string_view(t).substr(std::string_view(word).size()));
            break;
        }
    }
    size_t n = 0;
    while (n < t.size() && isIdentChar(static_cast<unsigned char>(t[n]))) ++n;
    // "function Foo(A: Integer)" gives "Foo" and "TForm = class(TControl)" gives "TForm". A text
    // that starts with some other sign gives an empty string, which FillTree leaves out of the
    // completion list.
    return t.substr(0, n);
}

std::string treeTypeText(const qx::script::Type& t) { return t.name.empty() ? "Variant" : t.name; }

bool validUtf8(std::string_view text) {
    char32_t cp = 0;
    for (size_t i = 0, len = 0; i < text.size(); i += len)
        if (!qx::os::decodeUtf8(text, i, cp, len)) return false;
    // Reached when each sequence decoded, so an empty text and plain ASCII count as UTF-8 and are
    // not converted by the callers.
    return true;
}

// Selects the whole text, so what is put in next replaces it as one undo step.
void selectWholeText(TfrSyntaxMemo& Memo) {
    const int last = Memo.LineCount();
    // Columns count code points from 1, and the end lies one past the last character: a last line
    // "end;" has 4, so the selection ends at column 5. A byte count would overshoot on Cyrillic
    // lines.
    Memo.SetSelection({1, 1}, {last, int(toCodePoints(Memo.Line(last)).size()) + 1});
}

} // namespace

// The hooks through which optional tool windows are reached. The commands look at them when they
// run or refresh, so a window installed after the form was built still takes effect.
TDebuggerToolWindows& DebuggerToolWindows() {
    static TDebuggerToolWindows tools;
    return tools;
}

// ---------------------------------------------------------------- templates

std::vector<TCodeTemplate> DebuggerBuiltInTemplates() {
    // A line without "=" is the keyword that starts a template, and the lines with "=" after it
    // are its body. A lone "=" stands for an empty body line. The "|" has no meaning to the parser
    // here and goes into the template as it is.
    static const char* const kText =
        "arrayd\n=array[0..|] of ;\n"
        "arrayc\n=array[0..|] of = ();\n"
        "cases\n=case | of\n=  : ;\n=  : ;\n=end;\n"
        "casee\n=case | of\n=  : ;\n=  : ;\n=else ;\n=end;\n"
        "fors\n=for | :=  to  do\n"
        "forb\n=for | :=  to  do\n=begin\n=\n=end;\n"
        "func\n=function |(): ;\n=begin\n=\n=end;\n"
        "function\n=function |(): ;\n=begin\n=\n=end;\n"
        "if\n=if | then\n=begin\n=\n=end\n=else\n=begin\n=\n=end;\n"
        "ifs\n=if | then\n"
        "ifb\n=if | then\n=begin\n=\n=end;\n"
        "ife\n=if | then\n=\n=else\n=\n"
        "ifeb\n=if | then\n=begin\n=\n=end\n=else\n=begin\n=\n=end;\n"
        "procedure\n=procedure |();\n=begin\n=\n=end;\n"
        "proc\n=procedure |();\n=begin\n=\n=end;\n"
        "trye\n=try\n=  |\n=except\n=end;\n"
        "tryf\n=try\n=  |\n=finally\n=\n=end;\n"
        "trycf\n=variable := typename.Create;\n=try\n=\n=finally\n= variable.Free;\n=end;\n"
        "whileb\n=while | do\n=begin\n=\n=end;\n"
        "whiles\n=while | do\n"
        "withb\n=with | do\n=begin\n=\n=end;\n"
        "withs\n=with | do\n=\n=end;\n"
        "bd\n=begin\n=\n=end;\n"
        "fis\n=FieldByName('').AsString \n"
        "fif\n=FieldByName('').AsFloat \n"
        "fii\n=FieldByName('').AsInteger \n"
        "fid\n=FieldByName('').AsDateTime \n";
    return ParseDebuggerTemplates(kText);
}

std::vector<TCodeTemplate> ParseDebuggerTemplates(std::string_view Text) {
    // "ifs" followed by "=if | then" becomes one entry with the keyword "ifs" and the single line
    // "if | then". Entries keep the order of the text, and a repeated keyword makes a second
    // entry.
    std::vector<TCodeTemplate> out;
    std::istringstream in{std::string(Text)};
    for (std::string line; std::getline(in, line);) {
        // getline splits at the line feed alone, so a file with Windows line ends would otherwise
        // leave a carriage return at the end of keywords and body lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("=")) {
            // Only the first "=" is the mark; blanks after it belong to the body and keep its
            // indentation. Body lines that come before the first keyword have no template to go to
            // and are dropped.
            if (!out.empty()) out.back().Lines.push_back(line.substr(1));
            continue;
        }
        const std::string keyword = Trim(line);
        // A blank line is skipped without closing the template before it, so "=" lines after the
        // gap still join that template.
        if (!keyword.empty()) out.push_back({keyword, {}});
    }
    return out;
}

std::vector<TCodeTemplate> LoadDebuggerTemplates() {
    std::error_code ec;
    // The file is looked for in the working directory the process has at the moment of the call,
    // not beside the program.
    const std::filesystem::path file = std::filesystem::current_path(ec) / kTemplateFile;
    // The built-in set is the fallback for a missing file alone. A file that exists replaces the
    // whole set without merging, and an empty one gives no templates.
    if (ec || !std::filesystem::is_regular_file(file, ec)) return DebuggerBuiltInTemplates();
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Template files written on the desktop of old are in code page 1251.
    if (!validUtf8(text)) text = qx::os::cp1251ToUtf8(text);
    return ParseDebuggerTemplates(text);
}

std::string DebuggerDeclarationText(std::string_view NodeText) {
    std::string text(NodeText);
    for (const char* word : {"function ", "property ", "procedure ", "event "}) {
        const std::string w = word;
        // The search starts again on a freshly lowered copy after each erase, because the erase
        // moves the rest of the text. Each round shortens the text, so the loop ends. The word is
        // removed wherever it stands, not just at the start.
        for (size_t at = lowerAscii(text).find(w); at != std::string::npos; at = lowerAscii(text).find(w))
            text.erase(at, w.size());
    }
    // The position comes from the lowered copy and fits the original, since lowering keeps the
    // length. "TForm = class(TControl)" becomes "TForm" once the trailing blank is trimmed, and
    // "property Caption: String" becomes "Caption: String".
    if (const size_t cls = lowerAscii(text).find("= class("); cls != std::string::npos) text.erase(cls);
    return Trim(text);
}

// ---------------------------------------------------------------- the window

TfrmDebugger::TfrmDebugger(Component* owner, TcsScripter& Runner) : Form(owner), runner_(Runner) {
    setCaption("Отладчик скриптов");
    setBounds(60, 40, 1100, 680);
    // The order of these steps matters: the engine receives a window that has its controls,
    // createActions takes a reference to the engine, and the templates are in place before
    // newEditor can hand them to a page.
    createControls();
    debugger_ = std::make_unique<TcsDebugger>(*this, runner_);
    createActions();
    templates_ = LoadDebuggerTemplates();

    debugger_->OnBreakpointChange = [this](TcsDebugger&, int) { RepaintEditor(); };
    // While a compile error is on show its message has to stay in the status panel, so the text of
    // the new state is held back.
    debugger_->OnStateChanging = [this](TcsDebugger& d, TcsDebuggerState, TcsDebuggerState New) {
        if (!d.CompileErrorShown()) SetStatus(TcsDebugger::StateText(New));
    };
    debugger_->OnStateChange = [this](TcsDebugger&) {
        markExecutionLine();
        UpdateActions();
    };
    // Handling messages here lets Pause and Stop be chosen while a debugging command has not
    // returned yet. Window code can therefore be entered again from inside a running command.
    debugger_->OnYield = [this](TcsDebugger&) {
        UpdateActions();
        app().processMessages();
    };
    OnClose = [this](Component*, CloseAction& Action) { closeWindow(Action); };
    OnActivate = [this](Component*) {
        if (windowState() == WindowState::Minimized) setWindowState(WindowState::Normal);
    };
    UpdateActions();
}

TfrmDebugger::~TfrmDebugger() {
    // With more than one runner another window may have become the current one since, and
    // destroying this form must not clear that.
    if (debuggerWindowRef().get() == this) debuggerWindowRef() = nullptr;
}

void TfrmDebugger::createControls() {
    MainMenu1 = make<MainMenu>("MainMenu1");
    setMenu(MainMenu1);
    mnuFile = MainMenu1->add("Файл");
    mnuEdit = MainMenu1->add("Редактирование");
    mnuDebug = MainMenu1->add("Отладка");

    tbDebug = add<ToolBar>("tbDebug");
    tbDebug->setAlign(Align::Top);
    tbDebug->setHeight(26);
    tbDebug->setShowCaptions(true);

    Statusbar = add<StatusBar>("Statusbar");
    Statusbar->setAlign(Align::Bottom);
    // The order of the panels is fixed by their users: UpdateStatusBar writes 0 to 2 (caret,
    // modified mark, input mode) and SetStatus writes kMessagePanel.
    for (int width : {72, 72, 72, 72}) Statusbar->addPanel("", width);
    Statusbar->addPanel("Ctrl+J: Автотекст", 100);
    Statusbar->addPanel("Ctrl+Space: Автодоп.", 112);
    Statusbar->addPanel("", 50);

    pnlTree = add<Panel>("pnlTree");
    pnlTree->setAlign(Align::Right);
    pnlTree->setWidth(treeWidth_);
    pnlTree->setCaption("");
    cxSplitter1 = add<Splitter>("cxSplitter1");
    cxSplitter1->setAlign(Align::Right);
    cxSplitter1->setWidth(4);

    tbrTree = pnlTree->add<ToolBar>("tbrTree");
    tbrTree->setAlign(Align::Top);
    tbrTree->setHeight(26);
    tbrTree->setShowCaptions(true);
    MemoDescr = pnlTree->add<Memo>("MemoDescr");
    MemoDescr->setAlign(Align::Bottom);
    MemoDescr->setHeight(90);
    MemoDescr->setReadOnly(true);
    splDescr = pnlTree->add<Splitter>("splDescr");
    splDescr->setAlign(Align::Bottom);
    splDescr->setHeight(4);
    fsTree = pnlTree->add<TreeView>("fsTree");
    fsTree->setAlign(Align::Client);
    fsTree->OnClick = [this](Component*) { fsTreeClick(); };
    fsTree->OnDblClick = [this](Component*) { fsTreeDblClick(); };

    pc = add<PageControl>("pc");
    pc->setAlign(Align::Client);
    pc->OnChange = [this](Component*) { pcChange(); };
}

TDebuggerAction& TfrmDebugger::addAction(MenuItem* Menu, std::string Name, std::string Caption, ShortCut Key,
                                         std::function<void()> Execute, std::function<bool()> Enabled) {
    auto a = std::make_unique<TDebuggerAction>();
    a->Name = std::move(Name);
    a->Caption = std::move(Caption);
    a->Key = Key;
    a->Execute = std::move(Execute);
    a->Enabled = std::move(Enabled);
    // The plain pointer stays good after the record moves into actions_: the vector may shift its
    // unique_ptrs as it grows, but the records keep their addresses. The closures and the returned
    // reference rely on this.
    TDebuggerAction* action = a.get();
    // Without a menu the record gets no item. The tree's group commands are made that way and are
    // reached by their tool bar buttons.
    if (Menu) {
        a->Item = Menu->add(a->Caption, Key, [this, action](Component*) {
            UpdateActions();
            // The conditions were evaluated just above, so the choice is judged by the present
            // state and not by the one last drawn. The test of Item covers the time before the
            // assignment below it has happened.
            if (action->Item && !action->Item->enabled()) return;
            action->Execute();
            UpdateActions();
        });
        a->Item->setName(a->Name);
    }
    actions_.push_back(std::move(a));
    return *action;
}

void TfrmDebugger::createActions() {
    // Reads current_ at the moment of asking, not when the command was made. Several commands use
    // current_ without a test of their own and depend on this condition.
    auto hasEditor = [this] { return current_ != nullptr; };
    auto sc = [](KeyCode key, ShiftState shift = shift::None) { return makeShortCut(key, shift); };
    // The conditions below capture this reference, so the engine object must not be replaced while
    // the actions exist.
    TcsDebugger& d = *debugger_;

    // Файл
    addAction(mnuFile, "actSave", "Сохранить", sc('S', shift::Ctrl), [this] { SaveModule(currentCaption_); },
              hasEditor);
    addAction(mnuFile, "actSaveAll", "Сохранить все", 0, [this] { SaveAll(); }, hasEditor);
    addAction(mnuFile, "actClose", "Закрыть", sc(vk::F4, shift::Ctrl), [this] { ClosePage(); }, hasEditor);
    mnuFile->addSeparator();
    addAction(mnuFile, "actFileOpen", "Загрузить скрипт из файла", sc('O', shift::Ctrl), [this] { loadFromFile(); },
              hasEditor);
    addAction(mnuFile, "actFileSaveAs", "Сохранить в файл", 0, [this] { saveToFile(); }, hasEditor);
    mnuFile->addSeparator();
    addAction(mnuFile, "actExit", "Выход", 0, [this] { close(); });

    // Редактирование
    addAction(mnuEdit, "actFormater", "Форматировать текст", sc('D', shift::Ctrl), [this] { formatText(); },
              [this] { return current_ && !current_->readOnly(); });
    mnuEdit->addSeparator();
    // The search dialogs are the editor's own until the debugger's search
    // windows are installed.
    addAction(mnuEdit, "actFind", "Найти", sc('F', shift::Ctrl),
              [this] {
                  if (DebuggerToolWindows().Find) DebuggerToolWindows().Find(*this);
                  else current_->FindText(true);
              },
              hasEditor);
    addAction(mnuEdit, "actFindNext", "Найти далее", sc(vk::F3),
              [this] {
                  if (DebuggerToolWindows().FindNext) DebuggerToolWindows().FindNext(*this);
                  else current_->FindText(false);
              },
              hasEditor);
    addAction(mnuEdit, "actReplace", "Заменить", sc('R', shift::Ctrl),
              [this] {
                  if (DebuggerToolWindows().Replace) DebuggerToolWindows().Replace(*this);
                  else current_->ReplaceText(true);
              },
              hasEditor);
    mnuEdit->addSeparator();
    addAction(mnuEdit, "actOptions", "Параметры редактора", 0, [this] { editorOptions(); }, hasEditor);

    // Отладка
    addAction(mnuDebug, "actCompile", "Компилировать", sc(vk::F9, shift::Ctrl),
              [this] { debugCommand([this] { debugger_->Compile(); }); },
              [this, &d] { return current_ && !d.Executing(); });
    TDebuggerAction& run = addAction(mnuDebug, "actDebugRun", "Run", sc(vk::F9),
                                     [this] { debugCommand([this] { debugger_->Run(); }); },
                                     [this, &d] { return current_ && d.CanRun(); });
    TDebuggerAction& step = addAction(mnuDebug, "actDebugStep", "Step", sc(vk::F8),
                                      [this] { debugCommand([this] { debugger_->Step(); }); },
                                      [this, &d] { return current_ && d.CanStep(); });
    TDebuggerAction& cursor =
        addAction(mnuDebug, "actDebugGotoCursor", "Goto Cursor", sc(vk::F4),
                  [this] {
                      // The line is taken before the command starts and copied into the closure,
                      // because a change of state can move the caret through markExecutionLine.
                      const int line = current_->CaretPos().Line;
                      debugCommand([this, line] { debugger_->RunToCursor(line); });
                  },
                  [this, &d] { return current_ && d.CanRunToCursor(current_->CaretPos().Line); });
    TDebuggerAction& pause = addAction(mnuDebug, "actDebugPause", "Pause", sc(vk::Escape),
                                       [this] { debugger_->Pause(); }, [&d] { return d.IsRunning(); });
    TDebuggerAction& stop = addAction(mnuDebug, "actDebugStop", "Stop", sc(vk::F2, shift::Ctrl),
                                      [this] { debugger_->Stop(); }, [&d] { return d.CanStop(); });
    mnuDebug->addSeparator();
    TDebuggerAction& toggle = addAction(mnuDebug, "actToggleBreakpoint", "Toggle Breakpoint", sc(vk::F8, shift::Ctrl),
                                        [this] {
                                            debugger_->ToggleBreakpoint(current_->CaretPos().Line);
                                            RepaintEditor();
                                        },
                                        hasEditor);
    addAction(mnuDebug, "actClearAllBreakpoints", "Clear All Breakpoints", sc(vk::F8, shift::Ctrl | shift::Shift),
              [this] { debugger_->ClearAllBreakpoints(); }, [&d] { return d.HasBreakpoints(); });
    mnuDebug->addSeparator();
    TDebuggerAction& watch = addAction(mnuDebug, "actWatch", "Наблюдение", sc('W', shift::Ctrl | shift::Alt),
                                       [this] { DebuggerToolWindows().Watches(*this); });
    watch.Visible = [] { return static_cast<bool>(DebuggerToolWindows().Watches); };
    TDebuggerAction& eval = addAction(mnuDebug, "actEvalute", "Посмотреть знгачение", sc(vk::F7, shift::Ctrl),
                                      [this] { DebuggerToolWindows().Evaluate(*this); });
    eval.Visible = [] { return static_cast<bool>(DebuggerToolWindows().Evaluate); };

    // The tool bar of the debugging commands.
    for (TDebuggerAction* a : {&run, &step, &cursor, &pause, &stop, &toggle}) {
        // The "act" prefix gives way to "btn": "actDebugRun" becomes "btnDebugRun". Names must
        // have at least three characters, or substr throws.
        a->Button = tbDebug->addButton("btn" + a->Name.substr(3), a->Caption);
        a->Button->setHint(a->Caption);
        a->Button->OnClick = [this, a](Component*) {
            UpdateActions();
            if (a->Button->enabled()) a->Execute();
            UpdateActions();
        };
    }
    tbDebug->addSeparator("sepTree");
    btnTree = tbDebug->addButton("btnTree", "Дерево");
    btnTree->setHint("Показать/скрыть дерево");
    btnTree->OnClick = [this](Component*) { btnTreeClick(); };
    bntTreeScript = tbDebug->addButton("bntTreeScript", "Дерево скрипта");
    bntTreeScript->OnClick = [this](Component*) {
        // Nothing happens while no tree window is installed, and UpdateActions keeps the button
        // hidden for that time.
        if (DebuggerToolWindows().ScriptTree) DebuggerToolWindows().ScriptTree(*this);
    };

    // The tree's groups.
    struct Group {
        const char* name;
        const char* caption;
        const char* hint;
        // A pointer to a bool member lets one loop serve the four groups: the same closure flips
        // whichever flag its row names.
        bool TfrmDebugger::*flag;
    };
    for (const Group& g : {Group{"actShowClasses", "Классы", "Показать Классы", &TfrmDebugger::ShowClasses},
                           Group{"actShowTypes", "Классы", "Показать Типы", &TfrmDebugger::ShowTypes},
                           Group{"actShowFunctions", "Функции", "Показать Функции", &TfrmDebugger::ShowFunctions},
                           Group{"actShowVariables", "Переменные", "Показать Переменные",
                                 &TfrmDebugger::ShowVariables}}) {
        // No menu and no key: the group is switched by its button alone. FillTree ends in
        // UpdateActions, which then presses or releases the button to match the flag.
        TDebuggerAction& a = addAction(nullptr, g.name, g.caption, 0, [this, flag = g.flag] {
            this->*flag = !(this->*flag);
            FillTree();
        });
        a.Hint = g.hint;
        a.Checked = [this, flag = g.flag] { return this->*flag; };
        // Drops the seven characters of "actShow", so "actShowClasses" gives "btnClasses".
        a.Button = tbrTree->addButton("btn" + std::string(g.name).substr(7), g.caption);
        a.Button->setStyle(ToolButton::Style::Check);
        a.Button->setHint(a.Hint);
        TDebuggerAction* ap = &a;
        a.Button->OnClick = [ap](Component*) { ap->Execute(); };
    }
    tbrTree->addSeparator("sepCopy");
    btnCopy = tbrTree->addButton("btnCopy", "Копировать в буфер");
    btnCopy->setHint("Копировать в буфер");
    btnCopy->OnClick = [this](Component*) { btnCopyClick(); };
}

TDebuggerAction* TfrmDebugger::Action(std::string_view Name) const {
    for (const auto& a : actions_)
        if (a->Name == Name) return a.get();
    return nullptr;
}

void TfrmDebugger::UpdateActions() {
    for (const auto& a : actions_) {
        // A command without a condition counts as enabled and visible, which is why actExit and
        // the tree groups need none.
        const bool enabled = !a->Enabled || a->Enabled();
        const bool visible = !a->Visible || a->Visible();
        if (a->Item) {
            // This runs after key and mouse releases and at each yield of the engine, so a control
            // is touched when its state differs and otherwise left alone.
            if (a->Item->enabled() != enabled) a->Item->setEnabled(enabled);
            if (a->Item->visible() != visible) a->Item->setVisible(visible);
            if (a->Checked) a->Item->setChecked(a->Checked());
        }
        if (a->Button) {
            if (a->Button->enabled() != enabled) a->Button->setEnabled(enabled);
            if (a->Button->visible() != visible) a->Button->setVisible(visible);
            if (a->Checked && a->Button->down() != a->Checked()) a->Button->setDown(a->Checked());
        }
    }
    // The button has no record in actions_ and is handled apart. It must exist by now, so
    // UpdateActions cannot be called before createActions is through.
    bntTreeScript->setVisible(static_cast<bool>(DebuggerToolWindows().ScriptTree));
    UpdateStatusBar();
}

void TfrmDebugger::UpdateStatusBar() {
    // With no editor the three strings stay empty, which clears the panels of the page shown
    // before.
    std::string caret, modified, mode;
    if (current_) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %6d:%3d ", current_->CaretPos().Line, current_->CaretPos().Column);
        caret = buf;
        if (current_->modified()) modified = "Изменено";
        mode = current_->readOnly() ? "Только для чтения" : "Вставка";
    }
    auto set = [this](int i, const std::string& t) {
        if (Statusbar->panels()[size_t(i)].text != t) Statusbar->setPanelText(i, t);
    };
    set(0, caret);
    set(1, modified);
    set(2, mode);
}

bool TfrmDebugger::isShortCut(KeyCode key, ShiftState shift) {
    // The commands' states as they are now, before a shortcut picks one.
    UpdateActions();
    return Form::isShortCut(key, shift);
}

// ---------------------------------------------------------------- pages

TabSheet* TfrmDebugger::Page(const std::string& Caption) const {
    // Both sides are folded, so the letter case of a module name does not matter. The first match
    // is taken, and an unknown caption gives null.
    const std::string key = UpperCaseRus(Caption);
    for (TabSheet* p : pc->pages())
        if (UpperCaseRus(p->caption()) == key) return p;
    return nullptr;
}

TcsSyntaxMemo* TfrmDebugger::Editor(const std::string& Caption) const {
    TabSheet* p = Page(Caption);
    if (!p) return nullptr;
    // The editor is recognized by its type among the page's children. Null can mean no page or a
    // page without an editor; OpenScript tells the two apart.
    for (Control* c : p->children())
        if (auto* ed = dynamic_cast<TcsSyntaxMemo*>(c)) return ed;
    return nullptr;
}

int TfrmDebugger::PageScriptId(const std::string& Caption) const {
    const std::string key = UpperCaseRus(Caption);
    for (const auto& [caption, id] : pageIds_)
        if (caption == key) return id;
    // Zero stands for "no id known". It cannot be mistaken for a stored id, because OpenScript
    // records ids above zero only.
    return 0;
}

// The pointer leads into pageTexts_ and goes stale once an entry is added or removed, so it should
// be used at once and not kept.
std::string* TfrmDebugger::PageAsRead(const std::string& Caption) {
    const std::string key = UpperCaseRus(Caption);
    for (auto& [caption, text] : pageTexts_)
        if (caption == key) return &text;
    return nullptr;
}

TcsSyntaxMemo* TfrmDebugger::newEditor(TabSheet* Page) {
    auto* ed = Page->add<TcsSyntaxMemo>();
    ed->setAlign(Align::Client);
    ed->SetGutterWidth(32);
    ed->SetBracketMatching(true);
    ed->SetCompletionAfterDot(true);
    ed->SetCaretInStatus(false);
    Font f = ed->CommentAttr();
    f.color = color::Navy;
    ed->SetStringAttr([&] {
        Font s = ed->StringAttr();
        s.color = color::Navy;
        return s;
    }());
    ed->SetCommentAttr(f);
    // The engine's flags belong to the current module. An editor on another page would be painted
    // with foreign lines, so it gets its normal colors.
    ed->OnSpecialLineColors = [this, ed](int Line, Color& Text, Color& Back) {
        if (ed != current_) return false;
        // Bit 1 is the line being executed, bit 2 a breakpoint, bit 4 a line with code. The
        // executed line wins: 3 is blue. A breakpoint on code (6) is red, one on a line without
        // code (2) is gray.
        const int flags = debugger_->GetLineFlags(Line);
        if (flags & 1) {
            Text = color::White;
            Back = color::Blue;
            return true;
        }
        if (flags & 2) {
            Text = color::White;
            Back = (flags & 4) ? color::Red : color::Gray;
            return true;
        }
        return false;
    };
    ed->OnGutterGlyph = [this, ed](int Line) { return ed == current_ ? GutterGlyph(Line) : -1; };
    ed->OnMouseDown = [this, ed](Component*, MouseButton Button, ShiftState, int X, int Y) {
        // X is compared with the gutter's width so that a click into the text places the caret
        // without setting a breakpoint.
        if (Button == MouseButton::Left && X < ed->GutterWidth() && ed == current_) GutterClick(ed->PositionAt(X, Y).Line);
    };
    // Keys and the mouse can move the caret, and Goto Cursor depends on the caret's line, so the
    // commands are judged again after both.
    ed->OnKeyUp = [this](Component*, KeyCode&, ShiftState) { UpdateActions(); };
    ed->OnMouseUp = [this](Component*, MouseButton, ShiftState, int, int) { UpdateActions(); };
    // Options chosen for one page hold for every page of the session.
    if (current_) {
        // Copied after the defaults above, so the session's choices win over them. For the first
        // page there is no current editor and the defaults stand.
        ed->setFont(current_->font());
        ed->SetShowGutter(current_->ShowGutter());
        ed->SetBracketMatching(current_->BracketMatching());
        ed->SetKeywordAttr(current_->KeywordAttr());
        ed->SetStringAttr(current_->StringAttr());
        ed->SetTextAttr(current_->TextAttr());
        ed->SetCommentAttr(current_->CommentAttr());
    }
    ed->SetTemplates(templates_);
    // The list may still be empty if the tree has not been filled. FillTree hands it to the open
    // pages later, and bindEditor catches up an editor that missed it.
    ed->SetCompletionList(completionItems_, completionInserts_);
    return ed;
}

void TfrmDebugger::bindEditor(TcsSyntaxMemo* Editor) {
    // Null is allowed and leaves the window without an active editor; the commands that need one
    // are then disabled at the next UpdateActions.
    current_ = Editor;
    if (!Editor) return;
    // Templates and completion follow the active editor.
    if (Editor->Templates().size() != templates_.size()) Editor->SetTemplates(templates_);
    // Comparing sizes is enough to notice an editor that lacks the list, since FillTree fills it
    // once and does not change it afterwards.
    if (Editor->CompletionItems().size() != completionItems_.size())
        Editor->SetCompletionList(completionItems_, completionInserts_);
}

void TfrmDebugger::OpenScript(const TcsScript& Script) {
    OpenScript(Script.Name, Script.Text, Script.ExtendedCharset, Script.LangName);
    const std::string key = UpperCaseRus(Script.Name);
    auto it = std::find_if(pageIds_.begin(), pageIds_.end(), [&](const auto& p) { return p.first == key; });
    // A script without an id leaves the entry of an earlier opening in place, so a later save
    // still passes the known id.
    if (Script.Id > 0) {
        if (it == pageIds_.end()) pageIds_.emplace_back(key, Script.Id);
        else it->second = Script.Id;
    }
}

void TfrmDebugger::OpenScript(const std::string& Name, const std::string& Text, bool ExtendedCharset,
                              const std::string& LangName) {
    TabSheet* page = Page(Name);
    TcsSyntaxMemo* ed = page ? Editor(Name) : nullptr;
    if (!page) {
        // The caption is stored folded, and code that takes a caption from the page therefore gets
        // the folded form of the name.
        page = pc->addPage({}, UpperCaseRus(Name));
        ed = newEditor(page);
    } else if (!ed) {
        ed = newEditor(page);
    }
    // If this raises OnChange, pcChange runs before the text is in place. The binding, the caption
    // and the module are set again below, so the end state is the same.
    if (pc->activePage() != page) pc->setActivePage(page);
    // Opening a script whose page is already open replaces the page's text, including edits not
    // yet saved.
    ed->setText(Text);
    // The text as opened is kept beside the editor, and SaveModule passes it to the runner
    // together with the edited text.
    if (std::string* asRead = PageAsRead(Name)) *asRead = Text;
    else pageTexts_.emplace_back(UpperCaseRus(Name), Text);
    ResetSyntaxMemo(*ed);
    // Comes after the text and the memo's reset, so that filling the page does not count as the
    // user's edit.
    ed->setModified(false);
    bindEditor(ed);
    currentCaption_ = page->caption();
    // The module has to be set before markExecutionLine, which asks the engine for the current
    // line.
    debugger_->SetCurrentModule(Name);
    languageName_ = LangName.empty() ? ScriptLanguageNames[0] : LangName;
    extendedCharset_ = ExtendedCharset;
    markExecutionLine();
    UpdateActions();
}

void TfrmDebugger::pcChange() {
    TabSheet* page = pc->activePage();
    TcsSyntaxMemo* ed = page ? Editor(page->caption()) : nullptr;
    // Without an editor on the active page the old binding stays. ClosePage therefore clears
    // current_ itself before it frees a page.
    if (!ed) return;
    bindEditor(ed);
    currentCaption_ = page->caption();
    debugger_->SetCurrentModule(currentCaption_);
    markExecutionLine();
    UpdateActions();
}

bool TfrmDebugger::SaveModule(const std::string& Caption) {
    TcsSyntaxMemo* ed = Editor(Caption);
    if (!ed) return false;
    // On failure the page keeps its modified mark, so anyModified still finds it and closing asks
    // again. The id may be 0 and the opened text null when they are not known.
    if (!runner_.SaveScriptText(Caption, ed->text(), PageScriptId(Caption), PageAsRead(Caption))) return false;
    ed->setModified(false);
    UpdateStatusBar();
    return true;
}

bool TfrmDebugger::SaveAll() {
    bool ok = true;
    // The call stands before "&& ok" on purpose: the other way round, the first failure would keep
    // the remaining pages from being saved.
    for (const std::string& caption : PageCaptions()) ok = SaveModule(caption) && ok;
    return ok;
}

void TfrmDebugger::ClosePage() {
    if (!current_) return;
    // Answer 1 saves; with any other answer the page is closed without saving.
    if (current_->modified() && ShowQuest("Сохранить изменения?") == 1) SaveModule(currentCaption_);
    // The last page is not removed. Closing the window hides it, and the page is there when it is
    // shown again.
    if (pc->pageCount() < 2) {
        close();
        return;
    }
    TabSheet* page = Page(currentCaption_);
    // A copy is needed, as currentCaption_ is cleared below and the page's own caption goes with
    // the page, while the name is used until the last line.
    const std::string caption = currentCaption_;
    // Cleared before the page is freed, so handlers and conditions that run meanwhile do not reach
    // a dead editor.
    current_ = nullptr;
    currentCaption_.clear();
    pageIds_.erase(std::remove_if(pageIds_.begin(), pageIds_.end(),
                                  [&](const auto& p) { return p.first == UpperCaseRus(caption); }),
                   pageIds_.end());
    pageTexts_.erase(std::remove_if(pageTexts_.begin(), pageTexts_.end(),
                                    [&](const auto& p) { return p.first == UpperCaseRus(caption); }),
                     pageTexts_.end());
    page->free();
    if (!pc->activePage() && pc->pageCount() > 0) pc->setActivePage(pc->pages().front());
    pcChange();
    // Removed last: pcChange has by now made the neighboring page's module the engine's current
    // one.
    debugger_->RemoveModule(caption);
}

bool TfrmDebugger::anyModified() const {
    for (TabSheet* p : pc->pages())
        if (TcsSyntaxMemo* ed = Editor(p->caption()); ed && ed->modified()) return true;
    return false;
}

bool TfrmDebugger::closeQuery() {
    // A running script is stopped first; the window stays.
    if (debugger_->IsRunning()) {
        debugger_->Stop();
        return false;
    }
    return Form::closeQuery();
}

void TfrmDebugger::closeWindow(CloseAction& Action) {
    // Hiding keeps the form and its pages for the next showing. It also keeps the object alive for
    // the menu handler that called close(), which goes on to UpdateActions.
    Action = CloseAction::Hide;
    try {
        // A script waiting at a line is let go and ends; one still running
        // is terminated.
        if (debugger_->Waiting() || debugger_->CanStop()) debugger_->Stop();
        if (qx::script::Script* in = Interpreter(); in && in->running()) in->stop();
        // One question covers all changed pages. It stands after the stopping of the script, so a
        // script is not left waiting while the question is open.
        if (anyModified() && ShowQuest("Сохранить изменения?") == 1) SaveAll();
    } catch (...) {
        // Closing goes on whatever failed on the way.
    }
}

// ---------------------------------------------------------------- engine's view of the window

qx::script::Script* TfrmDebugger::Interpreter() { return &runner_.Interpreter(); }

// The captions are copied, so SaveAll can walk them even if the set of pages changes while it
// saves.
std::vector<std::string> TfrmDebugger::PageCaptions() {
    std::vector<std::string> out;
    for (TabSheet* p : pc->pages()) out.push_back(p->caption());
    return out;
}

std::string TfrmDebugger::PageText(const std::string& Caption) {
    TcsSyntaxMemo* ed = Editor(Caption);
    // An unknown page and an empty one both give an empty string; Editor tells them apart.
    return ed ? ed->text() : std::string();
}

void TfrmDebugger::SetPageModified(const std::string& Caption, bool Modified) {
    if (TcsSyntaxMemo* ed = Editor(Caption)) ed->setModified(Modified);
}

std::string TfrmDebugger::ActivePageCaption() { return pc->activePage() ? pc->activePage()->caption() : std::string(); }

void TfrmDebugger::ActivatePage(const std::string& Caption) {
    if (TabSheet* p = Page(Caption); p && pc->activePage() != p) pc->setActivePage(p);
    // Called even when the page was already active or the caption is unknown, so that the bound
    // editor and the engine's module agree with the active page. A second run after OnChange sets
    // the same state.
    pcChange();
}

std::string TfrmDebugger::EditorText() { return current_ ? current_->text() : std::string(); }

void TfrmDebugger::ShowLine(int Line) {
    // Lines count from 1; smaller numbers mean that there is no line to show.
    if (!current_ || Line < 1) return;
    if (visible() && current_->canFocus()) setActiveControl(current_);
    current_->SetCaretPos(1, Line);
    current_->SetTopLine(std::max(0, Line - 1 - current_->WindowLines() / 2));
    // Set again after scrolling, so the caret ends on the line whatever SetTopLine does to it.
    current_->SetCaretPos(1, Line);
}

void TfrmDebugger::RepaintEditor() {
    if (current_) current_->RepaintLines();
}

void TfrmDebugger::SetStatus(const std::string& Text) { Statusbar->setPanelText(kMessagePanel, Text); }

void TfrmDebugger::BringToFront() {
    // A disabled window could be shown but would take no input. Enabling and showing come before
    // the focus is set, because a hidden control cannot take it.
    setEnabled(true);
    if (windowState() == WindowState::Minimized) setWindowState(WindowState::Normal);
    if (!visible()) show();
    if (current_ && current_->canFocus()) setActiveControl(current_);
}

void TfrmDebugger::markExecutionLine() {
    // While the script runs no line counts as the current one, so -1 keeps the caret where the
    // user left it.
    const int line = debugger_->IsRunning() ? -1 : debugger_->GetCurrentLine();
    // The text may have become shorter than the line the engine names, hence the upper bound. A
    // caret already on the line is not moved, so its column is kept.
    if (current_ && line > 0 && line <= current_->LineCount() && current_->CaretPos().Line != line)
        current_->SetCaretPos(1, line);
    shownLine_ = line;
    RepaintEditor();
}

int TfrmDebugger::GutterGlyph(int Line) const {
    const int flags = debugger_->GetLineFlags(Line);
    // The same bits as in the line colors of newEditor. They give 1 for the executed line, 2 with
    // a breakpoint on it, 3 for a breakpoint on code, 4 for one without code, 0 for plain code and
    // -1 for no glyph. Flags 6 give 3, flags 4 give 0.
    const bool current = flags & 1, breakpoint = flags & 2, code = flags & 4;
    if (current) return breakpoint ? 2 : 1;
    if (breakpoint) return code ? 3 : 4;
    return code ? 0 : -1;
}

void TfrmDebugger::GutterClick(int Line) {
    // The line is not checked for code; a breakpoint set on a line without code shows its own
    // glyph and the gray color.
    debugger_->ToggleBreakpoint(Line);
    RepaintEditor();
    UpdateActions();
}

void TfrmDebugger::debugCommand(const std::function<void()>& Command) {
    try {
        Command();
    } catch (const qx::script::RuntimeError& e) {
        std::string text = e.what();
        if (!e.unitName.empty()) text += "\rМодуль:" + e.unitName;
        if (e.pos.valid()) text += "\rВ строке:" + std::to_string(e.pos.line) + ":" + std::to_string(e.pos.col);
        ShowError(text);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    // Both handlers fall through to here, so the commands also follow the state a failed command
    // left behind.
    UpdateActions();
}

// ---------------------------------------------------------------- editing commands

void TfrmDebugger::formatText() {
    if (!current_) return;
    try {
        TQXPascalParser& p = ShopPascalParser();
        p.SourceText = current_->text();
        // Raises before the editor is touched; selecting and inserting happen after it has
        // succeeded.
        p.FormatSource();
        // Read before the selection, which moves the caret.
        const TextPos caret = current_->CaretPos();
        selectWholeText(*current_);
        current_->InsertText(p.FormattedText);
        // The formatter puts out one line for each line read, so the line number still fits and
        // the minimum is a plain guard. The column is kept as a number, though the line's
        // indentation may have changed.
        current_->SetCaretPos(caret.Column, std::min(caret.Line, current_->LineCount()));
    } catch (const std::exception& e) {
        // The text stays as it was; the reason goes to the status bar.
        SetStatus(e.what());
    }
}

void TfrmDebugger::loadFromFile() {
    if (!current_) return;
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Open;
    r.filter = kFileFilter;
    r.defaultExt = "txt";
    // A cancelled dialog and an empty name both end the command without a message.
    if (!runFileDialog(r) || r.fileName.empty()) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(r.fileName, ec)) return;
    std::ifstream in(r.fileName, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that does not decode as UTF-8 is taken for code page 1251, as with the template file.
    if (!validUtf8(text)) text = qx::os::cp1251ToUtf8(text);
    // The editor gets line feeds alone: "a\r\nb" becomes "a\nb". saveToFile puts the carriage
    // returns back.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    selectWholeText(*current_);
    current_->InsertText(text);
    current_->SetCaretPos(1, 1);
    // The page now differs from the script it was opened with, so it has to count as changed and
    // be offered for saving.
    current_->setModified(true);
    UpdateActions();
}

void TfrmDebugger::saveToFile() {
    if (!current_) return;
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.filter = kFileFilter;
    r.defaultExt = "txt";
    if (!runFileDialog(r) || r.fileName.empty()) return;
    std::filesystem::path file(r.fileName);
    // "report" becomes "report.txt", while "report.pas" keeps its extension.
    if (!file.has_extension()) file += ".txt";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // The last line gets a line end too. This writes a copy: the page's modified mark and its text
    // as opened stay as they were.
    for (const std::string& line : current_->Lines()) out << line << "\r\n";
    out.close();
    // Tested after close, because buffered data may be written only then and a full disk would
    // show up no earlier.
    if (!out) ShowError("Невозможно записать в файл " + file.string());
}

void TfrmDebugger::editorOptions() {
    if (!current_) return;
    TDebuggerEditorOptions options = EditorOptionsOf(*current_);
    if (!ExecuteDebuggerEditorOptions(options)) return;
    // Applied to the open pages here; pages opened later copy the settings from the current editor
    // in newEditor.
    for (TabSheet* p : pc->pages())
        if (TcsSyntaxMemo* ed = Editor(p->caption())) ApplyEditorOptions(*ed, options);
}

// ---------------------------------------------------------------- the script tree

std::vector<std::pair<std::string, std::string>> TfrmDebugger::fillTree(TreeView& Tree,
                                                                      std::vector<TDebuggerTreeItem>& Items, bool All) {
    std::vector<std::pair<std::string, std::string>> collected;  // display, insert
    auto item = [&](TreeNode* parent, const std::string& text, const std::string& description) {
        Items.push_back({text, description});
        collected.emplace_back(text, leadingIdentifier(text));
        // The node carries the item's number counted from 1, taken after the push: the first item
        // gets 1. Nodes added without a number are headings, and TreeItem finds nothing for them.
        return Tree.add(parent, text, Variant(int(Items.size())));
    };
    auto byText = [](const auto& a, const auto& b) { return CompareTextAnsi(a.first, b.first) < 0; };

    // The tree shows what is registered for scripts in general together with what the current
    // interpreter declares itself, so its contents depend on the interpreter's state at the time
    // of filling.
    std::vector<const qx::script::Unit*> units{&qx::script::globalUnit()};
    if (qx::script::Script* in = Interpreter()) units.push_back(in);

    if (All || ShowClasses) {
        TreeNode* root = Tree.add(nullptr, "Classes");
        std::vector<std::pair<std::string, std::shared_ptr<qx::script::ClassInfo>>> classes;
        for (const auto* u : units)
            for (const auto& c : u->classes())
                if (!c->removed) {
                    const qx::script::ClassInfo* anc = c->ancestor();
                    // "TForm = class(TControl)", or the bare name for a class without an ancestor.
                    // DebuggerDeclarationText cuts at this "= class(", so the two have to change
                    // together.
                    classes.emplace_back(c->name + (anc ? " = class(" + anc->name + ")" : std::string()), c);
                }
        std::sort(classes.begin(), classes.end(), byText);
        for (const auto& [text, cls] : classes) {
            TreeNode* node = item(root, text, {});
            std::vector<std::pair<std::string, int>> members;
            for (const auto& [upper, member] : cls->members()) {
                std::string t;
                if (auto m = std::get_if<std::shared_ptr<qx::script::MethodInfo>>(&member); m && !(*m)->removed)
                    t = (*m)->sig.text;
                else if (auto p = std::get_if<std::shared_ptr<qx::script::PropertyInfo>>(&member); p && !(*p)->removed)
                    t = "property " + (*p)->name + ": " + treeTypeText((*p)->type);
                else if (auto e = std::get_if<std::shared_ptr<qx::script::EventInfo>>(&member); e && !(*e)->removed)
                    t = "event " + (*e)->name;
                // A removed member matches none of the branches above and leaves the text empty,
                // which is how it is skipped.
                if (!t.empty()) members.emplace_back(t, 0);
            }
            std::sort(members.begin(), members.end(), byText);
            for (const auto& m : members) item(node, m.first, {});
        }
    }
    if (All || ShowFunctions) {
        TreeNode* root = Tree.add(nullptr, "Functions");
        // Grouped by the caption and not by the category's code, so categories with the same
        // caption share one node.
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> byCategory;
        for (const auto* u : units)
            for (const auto& f : u->functions())
                if (!f->removed)
                    byCategory[qx::script::categoryCaption(f->category.empty() ? "ctOther" : f->category)].emplace_back(
                        f->sig.text, f->description);
        // The map is ordered by bytes; the captions are sorted anew so that they follow the same
        // comparison as the other texts of the tree.
        std::vector<std::string> categories;
        for (const auto& [caption, list] : byCategory) categories.push_back(caption);
        std::sort(categories.begin(), categories.end(),
                  [](const std::string& a, const std::string& b) { return CompareTextAnsi(a, b) < 0; });
        for (const std::string& caption : categories) {
            // Added directly and not through item, so a category gets no number and does not enter
            // the completion list.
            TreeNode* node = Tree.add(root, caption);
            auto& list = byCategory[caption];
            std::sort(list.begin(), list.end(), byText);
            for (const auto& [text, description] : list) item(node, text, description);
        }
    }
    if (All || ShowTypes) {
        TreeNode* root = Tree.add(nullptr, "Types");
        std::vector<std::pair<std::string, int>> types;
        for (const auto* u : units)
            for (const auto& t : u->types())
                if (!t->removed) {
                    std::string text = t->name;
                    if (!t->literals.empty()) {
                        // An enumeration shows its literals, as in "TColor = (Red, Green)"; a type
                        // without literals shows its name alone.
                        text += " = (";
                        for (size_t i = 0; i < t->literals.size(); ++i) text += (i ? ", " : "") + t->literals[i];
                        text += ")";
                    }
                    types.emplace_back(text, 0);
                }
        std::sort(types.begin(), types.end(), byText);
        for (const auto& t : types) item(root, t.first, {});
    }
    if (All || ShowVariables) {
        TreeNode* vars = Tree.add(nullptr, "Variables");
        std::vector<std::pair<std::string, int>> list;
        for (const auto* u : units)
            for (const auto& v : u->variables())
                if (!v->removed) list.emplace_back(v->name + ": " + treeTypeText(v->type), 0);
        std::sort(list.begin(), list.end(), byText);
        for (const auto& v : list) item(vars, v.first, {});
        TreeNode* consts = Tree.add(nullptr, "Constants");
        // The list is used a second time for the constants, which stand under the same switch as
        // the variables.
        list.clear();
        for (const auto* u : units)
            for (const auto& c : u->constants())
                if (!c->removed) list.emplace_back(c->name + ": " + treeTypeText(c->type), 0);
        std::sort(list.begin(), list.end(), byText);
        for (const auto& c : list) item(consts, c.first, {});
    }
    return collected;
}

void TfrmDebugger::FillScriptTree(TreeView& Tree, std::vector<TDebuggerTreeItem>& Items) {
    Tree.clear();
    // Cleared together with the tree, because the numbers in the nodes are positions in this list.
    Items.clear();
    // Shows the groups whatever the window's switches say. The collected names are not used here,
    // so the completion list stays as it is.
    fillTree(Tree, Items, true);
}

void TfrmDebugger::FillTree() {
    fsTree->clear();
    treeItems_.clear();
    std::vector<std::pair<std::string, std::string>> collected = fillTree(*fsTree, treeItems_, false);
    // The completion list is what the tree held when it was first filled.
    if (completionItems_.empty()) {
        for (auto& [display, insert] : collected) {
            if (insert.empty()) continue;
            completionItems_.push_back(display);
            // The two lists run in parallel: the same index holds the text shown and the
            // identifier put in, so an entry is added to both or to neither.
            completionInserts_.push_back(insert);
        }
        for (TabSheet* p : pc->pages())
            if (TcsSyntaxMemo* ed = Editor(p->caption())) ed->SetCompletionList(completionItems_, completionInserts_);
    }
    // The nodes were made anew and the old selection is gone, so there is nothing to copy until
    // the next click.
    btnCopy->setEnabled(false);
    UpdateActions();
}

const TDebuggerTreeItem* TfrmDebugger::TreeItem(const TreeNode* Node) const {
    if (!Node) return nullptr;
    const int index = int(Node->data().asIntOr());
    // Number 1 is the first element. 0 and numbers past the end give null. The pointer holds until
    // the next FillTree rebuilds the list.
    return index >= 1 && index <= int(treeItems_.size()) ? &treeItems_[size_t(index - 1)] : nullptr;
}

void TfrmDebugger::fsTreeClick() {
    TreeNode* node = fsTree->selected();
    if (!node) {
        btnCopy->setEnabled(false);
        return;
    }
    std::string text = node->text();
    // Descriptions come with functions; the other items were added with an empty one and show
    // their text alone.
    if (const TDebuggerTreeItem* it = TreeItem(node); it && !it->Description.empty())
        text += "\r\n" + it->Description;
    MemoDescr->setText(text);
    btnCopy->setEnabled(true);
}

void TfrmDebugger::btnCopyClick() {
    TreeNode* node = fsTree->selected();
    if (!node) return;
    app().setClipboardText(DebuggerDeclarationText(node->text()));
}

void TfrmDebugger::fsTreeDblClick() {
    fsTreeClick();
    if (!fsTree->selected()) return;
    btnCopyClick();
    // The text goes in by way of the clipboard, so a double click replaces the clipboard's
    // contents, and does so even when the editor is read-only and nothing is pasted.
    if (current_ && !current_->readOnly()) current_->PasteFromClipboard();
}

void TfrmDebugger::btnTreeClick() {
    if (pnlTree->visible()) {
        // The width is remembered before hiding, so a width set with the splitter comes back when
        // the tree is shown again.
        treeWidth_ = pnlTree->width();
        pnlTree->setVisible(false);
        cxSplitter1->setVisible(false);
    } else {
        pnlTree->setWidth(treeWidth_);
        pnlTree->setVisible(true);
        cxSplitter1->setVisible(true);
    }
}

void TfrmDebugger::doShow() {
    Form::doShow();
    btnTree->setEnabled(true);
    // Set before the first filling, which reads these switches: the completion list is taken from
    // it and should not lack a group.
    ShowClasses = ShowFunctions = ShowTypes = ShowVariables = true;
    if (fsTree->rootCount() == 0 || completionItems_.empty()) FillTree();
    btnCopy->setEnabled(false);
    UpdateActions();
}

// ---------------------------------------------------------------- the program's one window

TfrmDebugger* DebuggerWindow() { return debuggerWindowRef().get(); }

TfrmDebugger* ShowDebuggerWindow(TcsScripter& Runner) {
    // The cast is not checked at run time, so DebuggerForm has to be empty or hold a
    // DebuggerWindowHolder.
    auto holder = std::static_pointer_cast<DebuggerWindowHolder>(Runner.DebuggerForm);
    // No holder yet and a holder whose form has been destroyed both give null, and a new window is
    // made for the runner.
    TfrmDebugger* w = holder ? holder->form.get() : nullptr;
    if (!w) {
        w = app().createForm<TfrmDebugger>("frmDebugger", Runner);
        holder = std::make_shared<DebuggerWindowHolder>();
        holder->form = w;
        // The runner owns the window from here on. A previous holder released by this assignment
        // has no form left to free.
        Runner.DebuggerForm = holder;
    }
    // Each showing makes this runner's window the one that DebuggerWindow returns.
    debuggerWindowRef() = w;
    if (w->windowState() == WindowState::Minimized) w->setWindowState(WindowState::Normal);
    w->show();
    return w;
}

void InstallDebuggerWindow() {
    ScripterWindows().ShowDebugger = [](TcsScripter& Runner) { ShowDebuggerWindow(Runner); };
    ScripterWindows().OpenScript = [](TcsScripter& Runner, const TcsScript& Script) {
        // The window is shown first, so doShow has filled the tree and the completion list before
        // the page's editor is made.
        ShowDebuggerWindow(Runner)->OpenScript(Script);
    };
}
