#pragma once

// TcsDebugger: the engine of the script editor and debugger window. It
// compiles the module shown in the window, runs it in the window's
// interpreter with a hook on the interpreter's line event, and keeps per
// module the breakpoints and the line where execution stands.
//
// Everything runs in the user-interface thread. A script stopped at a line
// waits inside the line event in a nested message loop; the window's
// commands (Run, Step, Stop ...) are handled inside that loop and only change
// the flags the loop and the line event read:
//
//   TcsDebugger dbg(window, MainShop->scripter());
//   dbg.ToggleBreakpoint(12);
//   dbg.Run();            // returns once the script has ended or was stopped
//
// The engine reaches its window through TcsDebuggerWindow; the window
// creates the engine, calls SetCurrentModule when a page opens or becomes
// active and RemoveModule when a page closes.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qx::script {
class Script;
}
class TcsScripter;

enum TcsDebuggerState { dsStopped = 0, dsRunning = 1, dsPaused = 2 };

// What the engine needs of its window. Pages are named by their captions,
// the upper-cased module names.
class TcsDebuggerWindow {
public:
    virtual ~TcsDebuggerWindow() = default;
    // The interpreter scripts run in; null when the window has none.
    virtual qx::script::Script* Interpreter() = 0;
    // "PascalScript" and the other syntax names of the runner.
    virtual std::string LanguageName() = 0;
    // The open pages in their order, the text of one and its modified flag.
    virtual std::vector<std::string> PageCaptions() = 0;
    virtual std::string PageText(const std::string& Caption) = 0;
    virtual void SetPageModified(const std::string& Caption, bool Modified) = 0;
    // The stored script a page was opened from (its text is saved by that
    // Id); 0 when it is known by its name only.
    virtual int PageScriptId(const std::string& /*Caption*/) const { return 0; }
    // The stored text the page was opened with, renewed by each save of it:
    // a save is refused when the stored script no longer holds it. Null: the
    // page is saved without that comparison.
    virtual std::string* PageAsRead(const std::string& /*Caption*/) { return nullptr; }
    virtual std::string ActivePageCaption() = 0;
    // Activates the page and runs the window's own handling of a page change.
    virtual void ActivatePage(const std::string& Caption) = 0;
    // The active page's editor: its text, the caret to column 1 of a line
    // scrolled into the middle of the view (the editor focused), repainting.
    virtual std::string EditorText() = 0;
    virtual void ShowLine(int Line) = 0;
    virtual void RepaintEditor() = 0;
    // Opens a stored script in a page of its own (made active).
    virtual void OpenScript(const std::string& Name, const std::string& Text, bool ExtendedCharset,
                            const std::string& LangName) = 0;
    // The status bar's text.
    virtual void SetStatus(const std::string& Text) = 0;
    // Enables, shows and focuses the window (a script stopped in it).
    virtual void BringToFront() = 0;
    virtual void Beep() {}
};

class TcsDebugger {
public:
    TcsDebugger(TcsDebuggerWindow& Window, TcsScripter& Runner);
    ~TcsDebugger();
    TcsDebugger(const TcsDebugger&) = delete;
    TcsDebugger& operator=(const TcsDebugger&) = delete;

    // ---- events (the engine is the sender)
    // A breakpoint was toggled (its line) or all were cleared (-1).
    std::function<void(TcsDebugger& Sender, int Line)> OnBreakpointChange;
    std::function<void(TcsDebugger& Sender, TcsDebuggerState OldState, TcsDebuggerState NewState)> OnStateChanging;
    // After the state changed, and when stepping on from a pause.
    std::function<void(TcsDebugger& Sender)> OnStateChange;
    // After every executed line that does not stop, and when execution stops
    // or pauses: the window updates its actions and handles pending messages.
    std::function<void(TcsDebugger& Sender)> OnYield;

    // ---- queries of the window's actions
    TcsDebuggerState State() const { return state_; }
    bool IsRunning() const { return state_ == dsRunning; }
    bool CanRun() const { return state_ != dsRunning; }
    bool CanStep() const { return state_ != dsRunning; }
    bool CanStop() const { return state_ != dsStopped; }
    bool CanRunToCursor(int Line) const { return state_ != dsRunning && IsExecutableLine(Line); }
    bool HasBreakpoints() const;
    bool IsBreakpoint(int Line) const;
    bool IsExecutableLine(int Line) const;
    // The current module's current line; -1 when none.
    int GetCurrentLine() const;
    // 0 for Line < 1; else 1 = the current line, 2 = a breakpoint, 4 = code.
    int GetLineFlags(int Line) const;
    // The text of the state panel: " Выполнение", " Пауза" or " ".
    static std::string StateText(TcsDebuggerState State);
    // After a failed compile the state texts leave the status bar alone.
    bool CompileErrorShown() const { return compileErrorShown_; }

    // ---- commands
    bool Compile();
    void Run();
    void Step();
    void RunToCursor(int Line);
    void Pause();
    void Stop();
    void ApplyState();
    void ToggleBreakpoint(int Line);
    void ClearAllBreakpoints();
    // Makes Name the current module (its empty breakpoint list made when it
    // has none); nothing when it is current already.
    void SetCurrentModule(const std::string& Name);
    // Line < 0 clears every module's current line; else sets the current
    // module's.
    void SetCurrentLine(int Line);
    // A page closed: its module's breakpoints and current line go.
    void RemoveModule(const std::string& Name);

    // ---- what the engine holds
    const std::string& CurrentModule() const { return currentModule_; }
    const std::string& MainModule() const { return mainModule_; }
    // The breakpoints of a module, ascending; empty when it has none.
    std::vector<int> Breakpoints(const std::string& Module) const;
    bool Executing() const { return executing_; }
    // A stopped script waits in the line event for the next command.
    bool Waiting() const { return waiting_; }
    bool StepMode() const { return stepMode_; }
    int RunToCursorLine() const { return runToCursorLine_; }

private:
    bool Execute();
    void LineEvent(const std::string& UnitName, const std::string& Pos);
    void WaitForCommand();
    void SetModuleLine(const std::string& Module, int Line);
    void Request(TcsDebuggerState State) { requested_ = State; }
    void Yield();
    static std::string Key(std::string_view Name);

    TcsDebuggerWindow& window_;
    TcsScripter& runner_;
    TcsDebuggerState state_ = dsStopped;
    TcsDebuggerState requested_ = dsStopped;
    int runToCursorLine_ = -1;
    // By upper-cased module name; the lists ascending.
    std::map<std::string, std::vector<int>> breakpoints_;
    std::map<std::string, int> currentLines_;
    std::string currentModule_;
    std::string mainModule_;
    bool executing_ = false;
    bool waiting_ = false;
    bool stepMode_ = false;
    bool compileErrorShown_ = false;
    // The interpreter whose line event the engine hooked for the run under way.
    qx::script::Script* hooked_ = nullptr;
};
