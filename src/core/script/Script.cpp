/*
 * Compiles a script's text, runs the whole of it or one routine, and saves and reloads it.
 * compile() or loadCompiled() sets program_ and fills globals_; execute(), callRoutine(),
 * evaluate() and runStatements() then go through withRun, which makes an Exec for an outermost
 * call and shares the one in place for a call from inside a run. Stops and deadlines come to light
 * in checkStop, which throws Terminated; execute() and an outermost callRoutine() turn that into a
 * normal return. During a run the frame of the globals points straight into globals_, so that
 * vector must keep its storage until the run ends.
 */
#include "core/script/Script.h"

#include <cstring>
#include <istream>
#include <ostream>

#include "core/script/Engine.h"
#include "core/script/Events.h"
#include "core/script/Lexer.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"

namespace qx::script {

using rt::Exec;

void rt::Exec::attend() { script->lineReached(*this); }
void rt::Exec::checkStop() { script->checkStop(*this); }

Script::Script() : Unit(&globalUnit()) {}
Script::Script(Unit* parent) : Unit(parent) {}

Script::~Script() {
    // Bindings are reset while the program still exists; exec_ holds a raw pointer to the program,
    // so it goes before program_.
    resetBindings();
    exec_.reset();
    program_.reset();
}

void Script::setSyntaxName(std::string_view name) {
    Syntax s;
    // An unknown name is kept as Pascal's neighbour: compiling refuses it.
    syntax_ = syntaxFromName(name, s) ? s : Syntax::Basic;
}

std::string Script::syntaxName() const { return qx::script::syntaxName(syntax_); }

namespace {

std::string posText(const Pos& p) { return std::to_string(p.line) + ":" + std::to_string(p.col); }

// The result is stored in saved forms and compared on load, so a change to the constants or to the
// order of xor and multiply makes loadCompiled refuse forms saved earlier.
std::uint64_t fnv1a(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    // Taken as unsigned char, a byte above 127 changes only the low eight bits; a signed one would
    // spread ones over the whole hash.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Runs `body` with the interpreter's run state in place: a new one when the
// script is not running, the current one for a call made from inside a run.
template <class F>
auto withRun(Script& s, std::unique_ptr<Exec>& exec, const std::shared_ptr<rt::Program>& program,
             std::unique_ptr<rt::Frame>& globalsFrame, std::vector<Variant>& globals, int& running, F body) {
    bool fresh = !exec;
    std::shared_ptr<rt::Program> keep = program;  // a Clear from inside the run must not free running code
    if (fresh) {
        exec = std::make_unique<Exec>();
        exec->script = &s;
        exec->program = keep.get();
        if (!globalsFrame) globalsFrame = std::make_unique<rt::Frame>();
        // Set again for each fresh run, since initGlobals may have moved the storage of globals_
        // while the frame object itself is reused.
        globalsFrame->slots = globals.data();
        exec->frame = exec->globals = globalsFrame.get();
        char probe;
        exec->stackBase = &probe;
        exec->attention = static_cast<bool>(s.onRunLine);
        exec->pos = Pos{1, 1, 0};
        // Only a fresh run gets a stop count and a deadline; a nested call goes on under those of
        // the run around it.
        s.startRun(*exec);
    }
    // Another script may be running in this thread and have called this one, so its Exec is
    // remembered and put back at the end.
    Exec* previous = rt::currentExec();
    rt::setCurrentExec(exec.get());
    ++running;
    // Undoes the setup on a normal return and on an exception alike. It is destroyed before
    // `keep`, so the Exec is gone before the program it points to can be freed.
    struct Restore {
        std::unique_ptr<Exec>& exec;
        bool fresh;
        Exec* previous;
        int& running;
        ~Restore() {
            --running;
            rt::setCurrentExec(previous);
            if (fresh) exec.reset();
        }
    } restore{exec, fresh, previous, running};
    return body(*exec);
}

} // namespace

bool Script::compile() {
    clear();
    try {
        // Unit 0 is the script itself and has an empty name; used units get the numbers from 1 up.
        std::vector<std::string> names{std::string()};
        std::vector<std::string> texts{text_};
        program_ = rt::compileProgram(*this, syntax_, names, texts, false);
        leaveTextToScript();
        initGlobals();
        return true;
    } catch (const CompileError& e) {
        program_.reset();
        errorMessage_ = e.what();
        errorPos_ = posText(e.pos);
        errorUnit_ = e.unitName;
        return false;
    }
}

// Changing the text leaves the compiled program in place. Example: compile "A", then set "B": "A"
// moves back into texts[0], so execute() still runs "A" and saveCompiled() still writes "A".
void Script::setText(std::string text) {
    // The program compiled from the text held so far takes it back.
    if (program_ && program_->textHeldByScript) {
        program_->texts[0] = std::move(text_);
        program_->textHeldByScript = false;
    }
    text_ = std::move(text);
}

// After compiling, text_ and texts[0] are equal, so one copy is dropped. The flag tells setText
// and saveCompiled which of the two holds the source.
void Script::leaveTextToScript() {
    std::string().swap(program_->texts[0]);  // an assignment would keep the storage
    program_->textHeldByScript = true;
}

// Throws away all current values and builds the slots anew, so callers outside of compiling do it
// only when the number of slots does not fit the program.
void Script::initGlobals() {
    globals_.assign(static_cast<std::size_t>(program_->globalCount), Variant());
    for (const auto& [slot, type] : program_->globalInits) globals_[slot] = initialValue(type);
    // Host variables of the same name as a declared global hand in their value.
    if (program_->mainScope)
        for (const auto& [name, sym] : program_->mainScope->names)
            if (sym.kind == rt::Sym::Kind::Var) {
                Symbol host = findLocal(name);
                // A host variable that was never given a value must not wipe out the initial value
                // of the declared type.
                if (host.variable && !host.variable->cell->isUnassigned()) {
                    Variant v = *host.variable->cell;
                    // A host value that does not convert to the declared type is passed over, and
                    // the global keeps its initial value.
                    try {
                        globals_[sym.index] = coerced(v, sym.type);
                    } catch (const RuntimeError&) {
                    }
                }
            }
}

void Script::clear() {
    resetBindings();
    program_.reset();
    // During a run the frame's slots point into globals_, so the values have to stay until it
    // ends.
    if (!running()) globals_.clear();
    errorMessage_.clear();
    errorPos_.clear();
    errorUnit_.clear();
}

// Fills in only what the error lacks, so a position set nearer to its origin is kept. Unit 0 needs
// no lookup, as its name is empty.
void Script::locate(RuntimeError& e) const {
    if (!e.located) {
        e.located = true;
        e.pos = exec_ ? exec_->pos : Pos{};
    }
    if (e.unitName.empty() && program_ && e.pos.unit > 0 && e.pos.unit < static_cast<int>(program_->unitNames.size()))
        e.unitName = program_->unitNames[e.pos.unit];
}

std::string Script::unitNameOf(int unit) const {
    if (!program_ || unit < 0 || unit >= static_cast<int>(program_->unitNames.size())) return {};
    return program_->unitNames[unit];
}

void Script::execute() {
    if (!program_) throw RuntimeError("Скрипт не откомпилирован");
    if (running()) throw RuntimeError("Скрипт уже выполняется");
    if (program_->generation != Unit::generation() && program_->generation != 0) {
        // Registrations were taken back since compiling: calls of removed
        // entries raise when reached; the rest runs as compiled.
    }
    terminated_ = false;
    // Globals are not reset between runs: values from setVariable or from an earlier run are still
    // there when this one starts.
    if (globals_.size() != static_cast<std::size_t>(program_->globalCount)) initGlobals();
    auto program = program_;
    withRun(*this, exec_, program, globalsFrame_, globals_, running_, [&](Exec& x) {
        try {
            for (const rt::StmtP& init : program->inits) init->exec(x);
            if (program->main) program->main->exec(x);
        } catch (Terminated&) {
            // checkStop has already set terminated_ before throwing, so there is nothing left to
            // record.
            return;
        } catch (...) {
            // The error is thrown again with its position, caught once more to keep its text for
            // errorMessage(), and then passed on to the caller.
            try {
                rt::rethrowLocated(x);
            } catch (RuntimeError& e) {
                errorMessage_ = e.what();
                errorPos_ = posText(e.pos);
                errorUnit_ = e.unitName;
                throw;
            }
        }
    });
}

// A counter and not a flag, so that a run can tell a new request from one it has already acted on.
void Script::stop() { stopRequests_.fetch_add(1); }

void Script::startRun(Exec& x) {
    x.stopRequests = &stopRequests_;
    // Requests made before the run do not count. Example: the counter stands at 3, so stopSeen is
    // 3; stop() makes it 4 and the next check throws and notes 4; the finally parts then run
    // undisturbed unless another stop() makes it 5.
    x.stopSeen = stopRequests_.load();
    x.ticks = Exec::kPollEvery;
    x.hasDeadline = timeLimit_.count() > 0;
    x.deadlinePassed = false;
    // The steady clock is used because a change of the system time must not shorten or lengthen
    // the limit.
    if (x.hasDeadline) x.deadline = std::chrono::steady_clock::now() + timeLimit_;
    timedOut_ = false;
}

namespace {
// A stop request not acted on yet: the run ends, its finally parts still run.
bool newStop(Exec& x) {
    // Relaxed order is enough: only the counter's own value matters, and no other data is handed
    // over with it.
    unsigned requests = x.stopRequests ? x.stopRequests->load(std::memory_order_relaxed) : 0;
    // Tested for difference and not for greater, so a wrap of the counter does no harm. Several
    // requests between two checks count as one.
    if (requests == x.stopSeen) return false;
    x.stopSeen = requests;
    return true;
}
} // namespace

void Script::checkStop(Exec& x) {
    // Refilled before anything can throw, so the countdown to the next check is in order while the
    // finally parts run.
    x.ticks = Exec::kPollEvery;
    // The hook comes before the test, so a stop() made inside it takes effect in this same check.
    if (onPoll) onPoll(*this);
    if (newStop(x)) {
        terminated_ = true;
        throw Terminated();
    }
    // deadlinePassed lets the deadline throw once only; otherwise each later check would cut off
    // the finally parts. A later stop() can still end them.
    if (x.hasDeadline && !x.deadlinePassed && std::chrono::steady_clock::now() >= x.deadline) {
        x.deadlinePassed = true;
        terminated_ = true;
        timedOut_ = true;
        throw Terminated();
    }
}

void Script::lineReached(Exec& x) {
    // Checked on both sides of the hook: here so that a stopped run does not report another line,
    // and below so that a stop() made in the hook acts before the line runs.
    checkStop(x);
    if (onRunLine) {
        std::string unit = x.program && x.pos.unit >= 0 && x.pos.unit < static_cast<int>(x.program->unitNames.size())
                               ? x.program->unitNames[x.pos.unit]
                               : std::string();
        // The hook may step on through another line of this same run; keep
        // the position it was called for.
        Pos at = x.pos;
        onRunLine(*this, unit, posText(at));
        x.pos = at;
    }
    checkStop(x);
    // The host may have set or removed the hook during these calls, so the mark is taken afresh.
    x.attention = static_cast<bool>(onRunLine);
}

// Looks through the scopes of level 0 in their order and returns the first routine of that name. A
// match of another kind does not end the search.
const rt::Function* Script::findRoutine(std::string_view name) const {
    if (!program_) return nullptr;
    std::string upper = foldName(name);
    for (const auto& scope : program_->scopes) {
        if (scope->level != 0) continue;
        auto it = scope->names.find(upper);
        if (it != scope->names.end() && it->second.kind == rt::Sym::Kind::Func) return it->second.fn;
    }
    return nullptr;
}

bool Script::hasFunction(std::string_view name) const { return findRoutine(name) != nullptr; }

namespace rt {
// Runtime.cpp
Variant runRoutine(Exec& x, const Function& f, std::vector<Variant>& args);
} // namespace rt

Variant Script::callRoutine(const rt::Function* fn, std::vector<Variant>& args) {
    if (!fn || !program_) throw RuntimeError("Процедура не найдена");
    if (globals_.size() != static_cast<std::size_t>(program_->globalCount)) initGlobals();
    // A nested call must not wipe out the stop state of the run around it.
    if (!running()) terminated_ = false;
    auto program = program_;
    // Unlike execute(), this does not copy a run-time error into errorMessage_; the exception
    // alone carries it to the caller.
    return withRun(*this, exec_, program, globalsFrame_, globals_, running_, [&](Exec& x) -> Variant {
        try {
            return rt::runRoutine(x, *fn, args);
        } catch (Terminated&) {
            // running_ still counts this call. Called from inside execute() it is 2, so the stop
            // travels on and ends the outer run too; at 1 this is the outermost call, which
            // returns an empty value.
            if (running_ > 1) throw;
            return Variant();
        }
    });
}

// `args` is this call's own copy, so values written back to by-reference parameters are lost with
// it. The third argument picks the other overload.
Variant Script::callFunction(std::string_view name, std::vector<Variant> args) {
    return callFunction(name, args, true);
}

Variant Script::callFunction(std::string_view name, std::vector<Variant>& args, bool) {
    const rt::Function* fn = findRoutine(name);
    if (!fn) throw RuntimeError("Функция " + std::string(name) + " не найдена в скрипте");
    return callRoutine(fn, args);
}

void Script::setVariable(std::string_view name, const Variant& value) {
    if (program_ && program_->mainScope) {
        auto it = program_->mainScope->names.find(foldName(name));
        if (it != program_->mainScope->names.end() && it->second.kind == rt::Sym::Kind::Var) {
            // The slot must exist before it is written; the globals may not fit the program yet.
            if (globals_.size() != static_cast<std::size_t>(program_->globalCount)) initGlobals();
            // A failed conversion goes on to the caller here, while initGlobals swallows it.
            globals_[it->second.index] = coerced(value, it->second.type);
            return;
        }
    }
    addVariable(name, {}, value);
}

Variant Script::variable(std::string_view name) const {
    std::string upper = foldName(name);
    if (program_ && program_->mainScope) {
        auto it = program_->mainScope->names.find(upper);
        if (it != program_->mainScope->names.end()) {
            // When the globals have no such slot yet, the search goes on among the host's
            // registrations.
            if (it->second.kind == rt::Sym::Kind::Var && it->second.index < static_cast<int>(globals_.size()))
                return globals_[it->second.index];
            if (it->second.kind == rt::Sym::Kind::Const) return it->second.value;
        }
    }
    Symbol s = find(upper);
    if (s.variable) return *s.variable->cell;
    if (s.constant) return s.constant->value;
    return Variant();
}

bool Script::hasVariable(std::string_view name) const {
    std::string upper = foldName(name);
    // Any name in the main scope counts here, whatever its kind. Among host names only variables
    // do, so a host constant can have a value in variable() and still give false.
    if (program_ && program_->mainScope && program_->mainScope->names.count(upper)) return true;
    Symbol s = findLocal(upper);
    return static_cast<bool>(s.variable);
}

bool Script::isExecutableLine(int line, std::string_view unitName) const {
    if (!program_) return false;
    std::string upper = foldName(unitName);
    for (std::size_t i = 0; i < program_->unitNames.size(); ++i)
        if (foldName(program_->unitNames[i]) == upper)
            return program_->executable(i, line);
    return false;
}

namespace {
// Runs `body` in the frame where the script stands (or among the globals),
// with no line events while it runs and the position kept.
template <class Compile, class Body>
auto inPausedFrame(Script& script, std::unique_ptr<Exec>& exec, const std::shared_ptr<rt::Program>& program,
                   std::unique_ptr<rt::Frame>& globalsFrame, std::vector<Variant>& globals, int& running,
                   Compile compile, Body body) {
    if (!program) throw RuntimeError("Скрипт не откомпилирован");
    // Null when the script stands among the globals or is not running; then only the names of the
    // program's outer level are in reach of the compile step.
    const rt::Function* fn = exec && exec->frame ? exec->frame->fn : nullptr;
    auto node = [&] {
        try {
            return compile(*program, fn);
        } catch (const CompileError& ce) {
            // Callers of evaluate() and runStatements() thus have one error type to handle,
            // whether the text fails to compile or to run.
            throw RuntimeError(ce.what());
        }
    }();
    return withRun(script, exec, program, globalsFrame, globals, running, [&](Exec& x) {
        Pos saved = x.pos;
        bool attention = x.attention;
        x.attention = false;
        struct Restore {
            Exec& x;
            Pos pos;
            bool attention;
            ~Restore() {
                x.pos = pos;
                x.attention = attention;
            }
        } restore{x, saved, attention};
        try {
            return body(x, *node);
        } catch (...) {
            // The failing node has positions of its own small text; the error should name the line
            // where the script stands.
            x.pos = saved;
            rt::rethrowLocated(x);
        }
    });
}
} // namespace

Variant Script::evaluate(std::string_view expression) {
    // Without a program this is skipped, and inPausedFrame raises the error.
    if (program_ && globals_.size() != static_cast<std::size_t>(program_->globalCount)) initGlobals();
    return inPausedFrame(
        *this, exec_, program_, globalsFrame_, globals_, running_,
        [&](rt::Program& p, const rt::Function* fn) { return rt::compileInScope(*this, p, fn, expression); },
        [](Exec& x, const rt::Expr& e) { return e.eval(x); });
}

void Script::runStatements(std::string_view text) {
    if (program_ && globals_.size() != static_cast<std::size_t>(program_->globalCount)) initGlobals();
    inPausedFrame(
        *this, exec_, program_, globalsFrame_, globals_, running_,
        [&](rt::Program& p, const rt::Function* fn) { return rt::compileStatementsInScope(*this, p, fn, text); },
        [](Exec& x, const rt::Stmt& s) {
            s.exec(x);
            return 0;
        });
}

// ---------------------------------------------------------------- compiled form

namespace {

constexpr char kMagic[8] = {'Q', 'X', 'S', 'C', 'R', 'I', 'P', 'T'};
// loadCompiled accepts this number only, so a change of the layout needs a new one.
constexpr std::uint32_t kVersion = 1;

// Writes the low byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void put32(std::ostream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put64(std::ostream& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The length goes first and no end mark follows: "abc" becomes 03 00 00 00 61 62 63, so the text
// may hold zero bytes.
void putText(std::ostream& out, const std::string& s) {
    put32(out, static_cast<std::uint32_t>(s.size()));
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
}
bool get32(std::istream& in, std::uint32_t& v) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    // The top byte is widened first, because 0x80 shifted left by 24 does not fit a signed int.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}
bool get64(std::istream& in, std::uint64_t& v) {
    std::uint32_t lo, hi;
    if (!get32(in, lo) || !get32(in, hi)) return false;
    v = lo | (static_cast<std::uint64_t>(hi) << 32);
    return true;
}
bool getText(std::istream& in, std::string& s) {
    std::uint32_t n;
    // The limit of 268,435,456 bytes keeps a damaged length from asking for a huge buffer.
    if (!get32(in, n) || n > (1u << 28)) return false;
    s.resize(n);
    return n == 0 || static_cast<bool>(in.read(s.data(), n));
}

} // namespace

// Writes the source texts of the script and its units, not the program's nodes; loading compiles
// them again. The order of the fields must match the reads in loadCompiled.
void Script::saveCompiled(std::ostream& out) const {
    std::vector<std::string> names{std::string()};
    std::vector<std::string> texts{text_};
    if (program_) {
        names = program_->unitNames;
        texts = program_->texts;
        // texts[0] is empty while the script holds the source, so it is filled in before the hash
        // is taken from it.
        if (program_->textHeldByScript) texts[0] = text_;
    }
    out.write(kMagic, sizeof kMagic);
    put32(out, kVersion);
    put64(out, fnv1a(texts[0]));
    put32(out, static_cast<std::uint32_t>(syntax_));
    put32(out, static_cast<std::uint32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        putText(out, names[i]);
        putText(out, texts[i]);
    }
}

bool Script::loadCompiled(std::istream& in) { return loadCompiled(in, std::string_view{nullptr, 0}); }

bool Script::loadCompiled(std::istream& in, std::string_view expectedText) {
    char magic[sizeof kMagic];
    std::uint32_t version = 0, syntax = 0, count = 0;
    std::uint64_t hash = 0;
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return false;
    if (!get32(in, version) || version != kVersion) return false;
    if (!get64(in, hash) || !get32(in, syntax) || !get32(in, count) || count == 0 || count > 10000 || syntax > 3)
        return false;
    // A null pointer means that no text is expected; an empty text with a real pointer is still
    // compared.
    if (expectedText.data() && fnv1a(expectedText) != hash) return false;
    std::vector<std::string> names(count), texts(count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (!getText(in, names[i]) || !getText(in, texts[i])) return false;
    // The hash is taken again from the text just read, which shows up a main text that was
    // damaged.
    if (fnv1a(texts[0]) != hash) return false;
    // Every refusal above leaves the script as it was. From here on the old program is gone, and
    // false comes with the compile error filled in.
    clear();
    try {
        syntax_ = static_cast<Syntax>(syntax);
        program_ = rt::compileProgram(*this, syntax_, names, texts, true);
        // Leaves the same state as leaveTextToScript: one copy of the source, held by the script.
        text_ = std::move(program_->texts[0]);
        program_->textHeldByScript = true;
        initGlobals();
        return true;
    } catch (const CompileError& e) {
        program_.reset();
        errorMessage_ = e.what();
        errorPos_ = posText(e.pos);
        errorUnit_ = e.unitName;
        return false;
    }
}

// ---------------------------------------------------------------- event bindings

void Script::addBinding(std::shared_ptr<EventBinding> binding) {
    // Dead bindings are dropped on each addition, so the list does not keep growing over a long
    // run.
    std::erase_if(bindings_, [](const std::shared_ptr<EventBinding>& b) { return !b->alive(); });
    bindings_.push_back(std::move(binding));
}

void Script::resetBindings() {
    // The list is taken out first, so a reset() that leads back to this script's bindings cannot
    // disturb the loop.
    auto list = std::move(bindings_);
    bindings_.clear();
    for (auto& b : list) b->reset();
}

bool handlingScriptException(std::string& message) {
    const Exec* x = rt::currentExec();
    // `message` is left untouched when the answer is false.
    if (!x || x->handling.empty()) return false;
    const Exec::Handling& h = x->handling.back();
    // An "on E:" handler may have changed the message of its object.
    if (h.object) message = h.object->message;
    else message = h.error ? h.error->what() : std::string();
    return true;
}

} // namespace qx::script
