#pragma once

// The interpreter of stored scripts: holds the source, compiles it against
// its own registrations and those of its parent units, runs the main block or
// one function, and lets the host set variables before a run and read them
// after. Several interpreters may live at once; a script may run another.
//
//     qx::script::Script s;                 // parent: the global unit
//     s.setText("begin Result := 6 * 7; end.");
//     if (!s.compile()) report(s.errorMessage(), s.errorPos(), s.errorUnit());
//     s.execute();                           // raises RuntimeError
//     Variant r = s.variable("Result");

#include <atomic>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/Parser.h"
#include "core/script/Registry.h"
#include "core/script/ScriptError.h"

namespace qx::script {

namespace rt {
struct Program;
struct Exec;
struct Function;
struct Frame;
} // namespace rt

class EventBinding;

class Script : public Unit {
public:
    // The parent is the global unit unless another one (or none) is given.
    Script();
    explicit Script(Unit* parent);
    ~Script() override;

    // ---- source
    void setText(std::string text);
    const std::string& text() const { return text_; }
    // "PascalScript" (default), "BasicScript", "C++Script", "JScript".
    void setSyntaxName(std::string_view name);
    std::string syntaxName() const;
    // Letters of the national alphabet in identifiers. They are always
    // allowed; the switch is kept for the scripts' settings.
    void setExtendedCharset(bool on) { extendedCharset_ = on; }
    bool extendedCharset() const { return extendedCharset_; }
    // Asked for the text of each unit a uses clause names; false or an
    // empty text is "no such unit".
    std::function<bool(Script& sender, const std::string& unitName, std::string& text)> onGetUnit;

    // ---- compile and run
    // True when the text compiled; else errorMessage/errorPos/errorUnit tell why.
    bool compile();
    bool compiled() const { return static_cast<bool>(program_); }
    const std::string& errorMessage() const { return errorMessage_; }
    // "line:col" of the error, "" when there is none.
    const std::string& errorPos() const { return errorPos_; }
    const std::string& errorUnit() const { return errorUnit_; }

    // Runs the main block (the used units' main blocks first). A run-time
    // error raises RuntimeError with its position, unit and call chain; a
    // terminated run returns normally with terminated() true.
    void execute();
    bool running() const { return running_ > 0; }

    // ---- stopping a run
    // Asks the run under way to stop; safe to call from any thread (a
    // watchdog, the UI thread) while another thread runs the script. The run
    // notices it within a few loop turns or calls (and at the next line when
    // a line hook is set). A stop is not caught by try..except; the finally
    // parts on the way out run to their end (a second stop ends them too).
    // execute() and callFunction() then return normally, terminated() true.
    void stop();
    // The same as stop(); the name older hosts use.
    void terminate() { stop(); }
    bool terminated() const { return terminated_.load(); }
    // A limit on the time of each run (execute, callFunction from outside a
    // run); zero, the default, is none. When it passes, the run stops as by
    // stop() and timedOut() is true.
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
    // Called now and then while a run goes on (where stops are looked at):
    // a host lets the window that waits on the script handle its messages
    // there and calls stop() when the person asked for it.
    std::function<void(Script& sender)> onPoll;
    std::chrono::milliseconds timeLimit() const { return timeLimit_; }
    bool timedOut() const { return timedOut_.load(); }

    // Calls one routine of the compiled script without running the main
    // block; arguments passed by reference are written back into `args`.
    // Raises RuntimeError when there is no such routine.
    Variant callFunction(std::string_view name, std::vector<Variant> args = {});
    Variant callFunction(std::string_view name, std::vector<Variant>& args, bool writeBack);
    bool hasFunction(std::string_view name) const;

    // Frees the compiled program and the error texts; host registrations and
    // host variables stay.
    void clear();

    // ---- variables: the script's own globals after compiling, else host
    // variables of this interpreter (made on first set).
    void setVariable(std::string_view name, const Variant& value);
    Variant variable(std::string_view name) const;
    bool hasVariable(std::string_view name) const;

    // ---- debugging
    // Called before each executed line with the unit name ("" for the script
    // itself) and the position "line:col".
    std::function<void(Script& sender, const std::string& unitName, const std::string& pos)> onRunLine;
    bool isExecutableLine(int line, std::string_view unitName = {}) const;
    // Evaluates an expression in the frame where the script stands (while
    // paused in onRunLine), or among the globals otherwise.
    Variant evaluate(std::string_view expression);
    // Runs statements in that frame.
    void runStatements(std::string_view text);

    // ---- compiled form
    // Magic, version, a hash of the text, then what the program needs to run
    // without asking for units again.
    void saveCompiled(std::ostream& out) const;
    // Loads a saved form; false (nothing changed) when the stream is no
    // compiled form of this engine version. With `expectedText` the form is
    // taken only when it was made from that text.
    bool loadCompiled(std::istream& in);
    bool loadCompiled(std::istream& in, std::string_view expectedText);

    // ---- script routines for event adapters
    const rt::Function* findRoutine(std::string_view name) const;
    // Runs a routine with the arguments (by-reference ones written back).
    Variant callRoutine(const rt::Function* fn, std::vector<Variant>& args);
    // Event bindings made by this script; reset on the host objects when the
    // program is cleared or the interpreter freed.
    void addBinding(std::shared_ptr<EventBinding> binding);
    void resetBindings();

    // For the engine: the current run.
    rt::Exec* currentRun() const { return exec_.get(); }
    void lineReached(rt::Exec& x);  // the line hook and termination
    void startRun(rt::Exec& x);     // stop state and deadline of a new run
    void checkStop(rt::Exec& x);    // raises Terminated for a new stop or a passed deadline

private:
    friend struct rt::Exec;
    friend class Expression;
    bool compileTexts(std::vector<std::string> unitNames, std::vector<std::string> texts, bool fromStream);
    void ensureRun();
    void initGlobals();
    void leaveTextToScript();  // after a compile of text_: the program keeps no copy
    void locate(RuntimeError& e) const;
    std::string unitNameOf(int unit) const;

    std::string text_;
    Syntax syntax_ = Syntax::Pascal;
    bool extendedCharset_ = true;
    std::shared_ptr<rt::Program> program_;
    std::unique_ptr<rt::Exec> exec_;
    std::unique_ptr<rt::Frame> globalsFrame_;
    std::vector<Variant> globals_;
    std::string errorMessage_, errorPos_, errorUnit_;
    int running_ = 0;
    std::atomic<unsigned> stopRequests_{0};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> timedOut_{false};
    std::chrono::milliseconds timeLimit_{0};
    std::vector<std::shared_ptr<EventBinding>> bindings_;
};

// For host functions: whether the script running in this thread is inside
// the except part of a try block, and the message of the exception it
// handles there (the innermost one).
bool handlingScriptException(std::string& message);

} // namespace qx::script
