/*
 * Runs the script of the debugger window in its interpreter and stops it at breakpoints, at a
 * cursor line or step by step. Run and Step start Execute, which compiles the active page, hooks
 * onRunLine and blocks until the script ends. The hook calls LineEvent; a line that stops enters
 * WaitForCommand, a nested message loop inside that same call. Commands arriving there steer the
 * run through waiting_, stepMode_ and the requested state, and the loop ends when waiting_ drops.
 * Breakpoints and current lines are kept per module.
 */
#include "script/editor/csDebugger.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "script/library/csScripter.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The line of a position text "line:col"; -1 when there is none.
int lineOfPos(const std::string& Pos) {
    if (Pos.empty()) return -1;
    int line = 0;
    std::size_t i = 0;
    // "12:5" gives 12; a text that does not begin with a digit, such as ":5", gives -1.
    for (; i < Pos.size() && Pos[i] >= '0' && Pos[i] <= '9'; ++i) line = line * 10 + (Pos[i] - '0');
    return i == 0 ? -1 : line;
}

} // namespace

TcsDebugger::TcsDebugger(TcsDebuggerWindow& Window, TcsScripter& Runner) : window_(Window), runner_(Runner) {
    // An entry, even an empty one, marks a module as known; the one without a name is known from
    // the start.
    breakpoints_[std::string()];
}

TcsDebugger::~TcsDebugger() {
    // The hook's lambda holds this, so it must not outlive the debugger. Outside a run hooked_ is
    // null.
    if (hooked_) hooked_->onRunLine = nullptr;
}

// The maps are keyed by the upper-cased name, so "Main" and "MAIN" are one module.
std::string TcsDebugger::Key(std::string_view Name) { return UpperCaseRus(Name); }

// ---------------------------------------------------------------- queries

bool TcsDebugger::HasBreakpoints() const {
    auto it = breakpoints_.find(Key(currentModule_));
    return it != breakpoints_.end() && !it->second.empty();
}

bool TcsDebugger::IsBreakpoint(int Line) const {
    if (Line <= 0) return false;
    auto it = breakpoints_.find(Key(currentModule_));
    return it != breakpoints_.end() && std::binary_search(it->second.begin(), it->second.end(), Line);
}

bool TcsDebugger::IsExecutableLine(int Line) const {
    qx::script::Script* in = window_.Interpreter();
    if (!in) return false;
    // The interpreter is asked about the main module under an empty name and about a used unit
    // under its own.
    const bool main = Key(currentModule_) == Key(mainModule_);
    return in->isExecutableLine(Line, main ? std::string_view() : std::string_view(currentModule_));
}

int TcsDebugger::GetCurrentLine() const {
    auto it = currentLines_.find(Key(currentModule_));
    return it == currentLines_.end() ? -1 : it->second;
}

int TcsDebugger::GetLineFlags(int Line) const {
    if (Line < 1) return 0;
    // The bits add up: a current, executable line with a breakpoint gives 1 + 2 + 4 = 7.
    int flags = 0;
    if (Line == GetCurrentLine()) flags |= 1;
    if (IsBreakpoint(Line)) flags |= 2;
    if (IsExecutableLine(Line)) flags |= 4;
    return flags;
}

std::string TcsDebugger::StateText(TcsDebuggerState State) {
    switch (State) {
    case dsRunning: return " Выполнение";
    case dsPaused: return " Пауза";
    default: return " ";
    }
}

std::vector<int> TcsDebugger::Breakpoints(const std::string& Module) const {
    auto it = breakpoints_.find(Key(Module));
    return it == breakpoints_.end() ? std::vector<int>() : it->second;
}

// ---------------------------------------------------------------- modules, lines, breakpoints

void TcsDebugger::SetCurrentModule(const std::string& Name) {
    // The second test lets the entry be made again after RemoveModule has erased it.
    if (Key(currentModule_) == Key(Name) && breakpoints_.count(Key(Name))) return;
    currentModule_ = Name;
    breakpoints_[Key(Name)];
}

void TcsDebugger::SetCurrentLine(int Line) {
    if (Line < 0) {
        for (auto& [module, line] : currentLines_) line = -1;
        return;
    }
    currentLines_[Key(currentModule_)] = Line;
}

void TcsDebugger::SetModuleLine(const std::string& Module, int Line) { currentLines_[Key(Module)] = Line; }

void TcsDebugger::RemoveModule(const std::string& Name) {
    breakpoints_.erase(Key(Name));
    currentLines_.erase(Key(Name));
}

void TcsDebugger::ToggleBreakpoint(int Line) {
    if (Line <= 0) return;
    std::vector<int>& list = breakpoints_[Key(currentModule_)];
    auto at = std::lower_bound(list.begin(), list.end(), Line);
    if (at != list.end() && *at == Line) list.erase(at);
    else list.insert(at, Line);
    if (OnBreakpointChange) OnBreakpointChange(*this, Line);
}

void TcsDebugger::ClearAllBreakpoints() {
    auto it = breakpoints_.find(Key(currentModule_));
    if (it == breakpoints_.end() || it->second.empty()) return;
    it->second.clear();
    // The -1 tells the handler that no single line is meant.
    if (OnBreakpointChange) OnBreakpointChange(*this, -1);
}

// ---------------------------------------------------------------- state

void TcsDebugger::ApplyState() {
    if (requested_ == state_) return;
    if (requested_ == dsStopped) SetCurrentLine(-1);
    // Here state_ still holds the old state; OnStateChange comes after the switch.
    if (OnStateChanging) OnStateChanging(*this, state_, requested_);
    state_ = requested_;
    // A run to the cursor serves once: a pause or a stop on the way drops its line.
    if (state_ != dsRunning) runToCursorLine_ = -1;
    if (OnStateChange) OnStateChange(*this);
}

void TcsDebugger::Yield() {
    if (OnYield) OnYield(*this);
}

// ---------------------------------------------------------------- compile and run

bool TcsDebugger::Compile() {
    qx::script::Script* in = window_.Interpreter();
    // The interpreter holds the program of the script that waits in it:
    // compiling now would pull it from under the run.
    if (!in || executing_) return false;
    compileErrorShown_ = false;
    for (const std::string& caption : window_.PageCaptions())
        if (runner_.SaveScriptText(caption, window_.PageText(caption), window_.PageScriptId(caption),
                                   window_.PageAsRead(caption)))
            window_.SetPageModified(caption, false);
    in->clear();
    in->setText(window_.EditorText());
    in->setSyntaxName(window_.LanguageName());
    in->setParent(&qx::script::globalUnit());
    mainModule_ = window_.ActivePageCaption();
    SetCurrentModule(mainModule_);
    bool ok = in->compile();
    if (ok) {
        window_.SetStatus("Компиляция завершена.");
        SetCurrentLine(-1);
    } else {
        const int line = std::max(1, lineOfPos(in->errorPos()));
        const std::string unit = in->errorUnit();
        // An error in a used unit is marked in that unit, not in the line of
        // the same number of the main module.
        if (unit.empty() || Key(unit) == Key(currentModule_)) {
            SetCurrentLine(line);
            window_.ShowLine(line);
        } else {
            SetModuleLine(unit, line);
        }
        compileErrorShown_ = true;
        const std::string status = unit.empty() ? in->errorMessage() : unit + ": " + in->errorMessage();
        window_.SetStatus(status);
        window_.Beep();
        ShowError(status);
        // Run has already switched to the running state, so a failed compilation must take it
        // back.
        Request(dsStopped);
        ApplyState();
    }
    window_.RepaintEditor();
    return ok;
}

bool TcsDebugger::Execute() {
    if (!Compile()) return false;
    qx::script::Script* in = window_.Interpreter();
    window_.SetStatus("Компиляция завершена. Выполнение ...");
    // Waiting messages are handled before the clock starts, so they do not count in the reported
    // time.
    qx::ui::app().processMessages();
    const auto started = std::chrono::steady_clock::now();
    Request(dsRunning);
    ApplyState();
    executing_ = true;

    // The interpreter may be the runner's: the hook, the time limit and the
    // Esc poll of ordinary runs are put back once this run is over. A run
    // that waits for the person must not be cut by a time limit, and Esc
    // here is the window's Pause.
    auto savedPoll = std::move(in->onPoll);
    const auto savedLimit = in->timeLimit();
    in->onPoll = nullptr;
    in->setTimeLimit(std::chrono::milliseconds(0));
    in->onRunLine = [this](qx::script::Script&, const std::string& Unit, const std::string& Pos) {
        LineEvent(Unit, Pos);
    };
    hooked_ = in;
    // Runs once on each way out, and before an error line is marked, because it clears the marks.
    // Its status text stays only after an exception; a normal end writes the run time over it.
    auto finish = [&] {
        in->onRunLine = nullptr;
        in->onPoll = std::move(savedPoll);
        in->setTimeLimit(savedLimit);
        hooked_ = nullptr;
        executing_ = false;
        waiting_ = false;
        stepMode_ = false;
        Request(dsStopped);
        ApplyState();
        // After a Stop the state is already stopped and ApplyState returns at once, so the marks
        // are cleared here as well.
        SetCurrentLine(-1);
        window_.SetStatus("Exception в программе");
    };
    try {
        in->execute();
    } catch (const qx::script::RuntimeError& e) {
        finish();
        // The line where the error was raised stays marked in its module.
        if (e.pos.valid()) {
            const std::string module = e.unitName.empty() ? mainModule_ : e.unitName;
            SetModuleLine(module, e.pos.line);
            if (Key(module) == Key(currentModule_)) window_.ShowLine(e.pos.line);
        }
        window_.RepaintEditor();
        throw;
    } catch (...) {
        finish();
        throw;
    }
    finish();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    window_.SetStatus("Выполнено за " + std::to_string(ms.count()) + " ms");
    window_.RepaintEditor();
    return true;
}

void TcsDebugger::LineEvent(const std::string& UnitName, const std::string& Pos) {
    // A stopped run goes through its finally parts without stopping again.
    if (!executing_ || state_ == dsStopped || requested_ == dsStopped) return;
    const std::string module = UnitName.empty() ? mainModule_ : UnitName;
    const int line = lineOfPos(Pos);
    if (line >= 0) SetModuleLine(module, line);

    // The entry of a module met for the first time is made before its text is loaded, so a module
    // that cannot be found is reported once, not at each of its lines.
    if (!breakpoints_.count(Key(module))) {
        SetCurrentModule(module);
        if (runner_.LoadScriptByName(Key(module), false)) {
            if (const TcsScript* s = runner_.Scripts.FindByName(Key(module)))
                window_.OpenScript(s->Name, s->Text, s->ExtendedCharset, s->LangName);
        } else {
            ShowError("Модуль \"" + module + "\" не найден");
        }
    }

    if (!stepMode_) {
        const auto& list = breakpoints_[Key(module)];
        const bool stops = (line >= 0 && line == runToCursorLine_) ||
                           (!list.empty() && std::binary_search(list.begin(), list.end(), line));
        if (!stops) {
            // Gives OnYield a turn at a line that does not stop; a Pause called from there takes
            // effect at the next line.
            Yield();
            return;
        }
    }

    if (Key(window_.ActivePageCaption()) != Key(module)) {
        window_.ActivatePage(Key(module));
        SetCurrentModule(module);
        SetModuleLine(module, line);
        window_.RepaintEditor();
    } else if (Key(currentModule_) != Key(module)) {
        SetCurrentModule(module);
    }
    window_.BringToFront();
    // Set before the handlers run, so that a command given in one of them can clear it;
    // WaitForCommand then returns at once.
    waiting_ = true;
    Request(dsPaused);
    ApplyState();
    Yield();
    SetModuleLine(module, line);
    window_.ShowLine(line);
    window_.RepaintEditor();
    WaitForCommand();
}

// The nested loop: the window's commands come as messages. Without a person
// at a screen nothing could ever continue a script that waits with no work
// queued, so the run is stopped then instead of hanging the program.
void TcsDebugger::WaitForCommand() {
    qx::ui::Application& app = qx::ui::app();
    while (waiting_) {
        app.processMessages();
        // A command may just have ended the wait; without this test an empty queue would stop a
        // script that was told to go on.
        if (!waiting_) break;
        const bool person = app.mode() == qx::ui::InteractionMode::Screen && app.presenter();
        if (person) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (app.pendingMessages() == 0) {
            app.writeProtocol("Отладчик: скрипт остановлен, команды нет; выполнение прервано");
            Stop();
        }
    }
}

// ---------------------------------------------------------------- commands

void TcsDebugger::Run() {
    Request(dsRunning);
    ApplyState();
    stepMode_ = false;
    // Starting a script blocks here until it has ended. If it raises an exception, the lines below
    // are passed over and the error line stays marked.
    if (!executing_ && !Execute()) return;
    // During a run this is what frees WaitForCommand.
    waiting_ = false;
    SetCurrentLine(-1);
}

void TcsDebugger::RunToCursor(int Line) {
    // Set first, because Run does not return before the script ends when it has to start it.
    runToCursorLine_ = Line;
    Run();
}

void TcsDebugger::Step() {
    stepMode_ = true;
    if (!executing_) {
        Execute();
        return;
    }
    if (waiting_) {
        waiting_ = false;
        Request(dsPaused);
        // The state is paused already, so ApplyState would do nothing; the handler is called
        // directly.
        if (OnStateChange) OnStateChange(*this);
    }
}

void TcsDebugger::Pause() {
    if (state_ != dsRunning) return;
    Request(dsPaused);
    ApplyState();
    Yield();
    waiting_ = true;
    // The script itself goes on to its next line event, where stepMode_ makes it stop.
    stepMode_ = true;
}

void TcsDebugger::Stop() {
    Request(dsStopped);
    // Lets the nested loop return into the interpreter, which stop() has by then told to end.
    waiting_ = false;
    stepMode_ = false;
    if (qx::script::Script* in = window_.Interpreter(); in && in->running()) in->stop();
    ApplyState();
}
