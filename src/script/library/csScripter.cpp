/*
 * Reads scripts from the table ListScripts, or from the file a row names, then compiles and runs
 * them and writes edited text back. A load fills an entry of Scripts through AddScript; a run
 * takes an idle interpreter, readies it in prepare and executes it inside a TcsRunScope, which
 * counts the nesting. Single functions run on an interpreter of their own. Failures come back as a
 * false or empty result, mostly with the text in LastError or a message. The last function hooks a
 * runner into the business object, which also uses it for rounding schemes.
 */
#include "script/library/csScripter.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/LockedState.h"
#include "core/data/ReadQuery.h"
#include "core/data/ScriptTimeLimits.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "platform/os/FileReplace.h"
#include "platform/os/Folders.h"
#include "platform/os/Library.h"
#include "platform/os/NameValue.h"
#include "platform/os/Paths.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/User.h"

#include <cfenv>
#include <filesystem>
#include <fstream>
#include <sstream>

// Indexed by the Lang number of a stored script, so the order must stay as it is; prepare falls
// back on entry 0 when a script has no language name.
const char* const ScriptLanguageNames[4] = {"PascalScript", "BasicScript", "C++Script", "JScript"};

TcsScripterWindows& ScripterWindows() {
    static TcsScripterWindows windows;
    return windows;
}

// ---------------------------------------------------------------- the list

TcsScript& TcsScripts::Add(std::string_view Name) {
    // The key is upper case, so "Round" and "ROUND" are one entry, and an existing one comes back
    // with its old contents. The entry sits behind a unique_ptr, so its address holds while others
    // are added.
    std::unique_ptr<TcsScript>& item = items_[UpperCaseRus(Name)];
    if (!item) {
        item = std::make_unique<TcsScript>();
        item->Name = UpperCaseRus(Name);
    }
    return *item;
}

// Destroys the entry: pointers to it from Add or the Find methods are dead after this.
void TcsScripts::Remove(std::string_view Name) { items_.erase(UpperCaseRus(Name)); }

void TcsScripts::Clear() { items_.clear(); }

TcsScript* TcsScripts::FindByName(std::string_view Name) const {
    const auto it = items_.find(UpperCaseRus(Name));
    return it == items_.end() ? nullptr : it->second.get();
}

TcsScript* TcsScripts::FindById(int Id) const {
    for (const auto& [name, item] : items_)
        if (item->Id == Id) return item.get();
    return nullptr;
}

TcsInterpreter::TcsInterpreter() : qx::script::Script(&qx::script::globalUnit()) {}

// ---------------------------------------------------------------- texts

namespace {

const std::string kLoadFailed = "Ошибка загрузки текста скрипта";
const std::string kSaveFailed = "Ошибка при сохранении текста скрипта";

std::string runErrorText(std::string_view Name, std::string_view Message) {
    return "Ошибка при выполнении скрипта:\r \"" + std::string(Name) + "\"\r" + std::string(Message);
}

// An option of a stored script is on only when its line says exactly "TRUE".
bool optionOn(const std::string& Options, std::string_view Key) {
    // Key must be given in upper case. "debugmode=TRUE" switches the option on, "debugmode=true"
    // does not, and one matching line is enough even if another says otherwise.
    for (const std::string& line : qx::os::splitLines(Options)) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (nv.hasEquals && UpperCaseRus(Trim(nv.name)) == Key && nv.value == "TRUE") return true;
    }
    return false;
}

// Plain text comparison, so both paths must be canonical. The separator at the end keeps
// /opt/app2/x from passing as a file under /opt/app, and the folder itself does not count as under
// it.
bool under(const std::filesystem::path& Path, const std::filesystem::path& Folder) {
    const std::string path = Path.string();
    const std::string folder = qx::os::withTrailingSeparator(Folder.string());
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// The file of a stored script on this workstation. Whoever can write that
// file runs code in every user's session with the program's rights, so it
// must lie under the program's home folder, and neither it nor its folder
// may belong to another user or be writable by others. "" with the reason
// in Why otherwise; Missing tells a file that is not there.
std::string scriptFile(const std::string& FileName, std::string& Why, bool& Missing) {
    namespace fs = std::filesystem;
    Missing = false;
    std::error_code ec;
    const fs::path home = fs::weakly_canonical(qx::os::programHomeFolder(), ec);
    fs::path path(qx::os::toNativePath(FileName));
    if (path.is_relative()) path = home / path;
    // Links and ".." are resolved first, so the check below judges where the file really lies. A
    // path that cannot be resolved comes out empty and ends as missing.
    path = fs::weakly_canonical(path, ec);
    if (!fs::exists(path, ec)) {
        // Why stays untouched here, so the caller has to ask Missing before it uses the reason.
        Missing = true;
        return {};
    }
    if (!under(path, home)) {
        Why = "Файл скрипта \"" + FileName + "\" лежит вне домашней папки программы " + home.string();
        return {};
    }
    std::string reason;
    if (!qx::os::safeLibraryFile(path.string(), reason)) {
        Why = "Файл скрипта \"" + FileName + "\" отклонен: " + reason;
        return {};
    }
    return path.string();
}

} // namespace

std::string ScriptCompileErrorText(std::string_view Name, const qx::script::Script& Engine) {
    return "Ошибка компиляции скрипта \"" + std::string(Name) + "\"\rСообщение:" + Engine.errorMessage() +
           "\rМодуль:" + Engine.errorUnit() + "\rВ строке:" + Engine.errorPos();
}

// The heading is added once: a text from runErrorText already has it and comes back trimmed but
// otherwise as it was.
std::string ScriptFailureText(std::string_view ErrorText) {
    const std::string text = Trim(ErrorText);
    const std::string heading = "Ошибка при выполнении скрипта:";
    return text.starts_with(heading) ? text : heading + "\r" + text;
}

// ---------------------------------------------------------------- the runner

TcsScripter::TcsScripter() : interpreter_(makeInterpreter(true)) {}

TcsScripter::~TcsScripter() {
    for (auto& in : pool_)
        if (in->running()) in->terminate();
}

std::unique_ptr<TcsInterpreter> TcsScripter::makeInterpreter(bool WithUnits) {
    auto in = std::make_unique<TcsInterpreter>();
    // The callback holds this, so the interpreter must not outlive the runner. Made without units,
    // as for single functions, an interpreter does not look up other stored scripts through
    // GetUnit.
    if (WithUnits)
        in->onGetUnit = [this](qx::script::Script& Sender, const std::string& UnitName, std::string& UnitText) {
            return GetUnit(Sender, UnitName, UnitText);
        };
    return in;
}

// A script that runs another one leaves its interpreter running: the inner
// run takes an idle one from the pool (or a new one), so the outer
// program's state stays untouched. Each interpreter is either current or in
// the pool.
TcsInterpreter& TcsScripter::takeInterpreter() {
    if (!interpreter_->running()) return *interpreter_;
    // Say script A runs and starts B: A's interpreter goes to the pool and B gets a new one. When
    // B is done, its interpreter stays current and idle, so the next script A starts uses it
    // again. Moving the unique_ptr leaves the interpreter itself in place, so references to A's
    // stay good.
    pool_.push_back(std::move(interpreter_));
    for (auto it = pool_.begin(); it != pool_.end(); ++it)
        if (!(*it)->running()) {
            interpreter_ = std::move(*it);
            pool_.erase(it);
            return *interpreter_;
        }
    interpreter_ = makeInterpreter(true);
    return *interpreter_;
}

// Finds an interpreter by the name prepare gave it, whether it is still running or not; the
// current one is asked first.
qx::script::Script* TcsScripter::Engine(std::string_view Name) const {
    const std::string key = UpperCaseRus(Name);
    if (interpreter_->ScriptName == key) return interpreter_.get();
    for (const auto& in : pool_)
        if (in->ScriptName == key) return in.get();
    if (functionInterpreter_ && functionInterpreter_->ScriptName == key) return functionInterpreter_.get();
    return nullptr;
}

bool TcsScripter::refuse(const std::string& Text, bool ShowErrors) {
    LastError = Text;
    if (ShowErrors) ShowError(Text);
    return false;
}

// ---------------------------------------------------------------- loading

bool TcsScripter::AddScript(std::string_view Name, std::string_view Text, bool DebugMode, bool StoreInMemory,
                            bool ExtendedCharset, int Id, const std::optional<std::string>& BinaryCode, int Lang) {
    // Checked before the list is touched, because Lang is the index into ScriptLanguageNames: 0 to
    // 3.
    if (Lang < 0 || Lang > 3) {
        LastError = "Недопустимый язык скрипта";
        return false;
    }
    const std::string key = UpperCaseRus(Name);
    // A renamed row: its entry under the old name goes, so the old text
    // cannot run by that name any more.
    if (Id > 0)
        if (TcsScript* old = Scripts.FindById(Id); old && old->Name != key) Scripts.Remove(old->Name);
    // A reload overwrites the entry of that name in place, so pointers to it stay good but see the
    // new text and code.
    TcsScript& s = Scripts.Add(key);
    s.Name = key;
    s.HasCode = BinaryCode && !BinaryCode->empty();
    s.Code = s.HasCode ? *BinaryCode : std::string();
    s.Text = std::string(Text);
    s.DebugMode = DebugMode;
    s.StoreInMemory = StoreInMemory;
    s.ExtendedCharset = ExtendedCharset;
    s.Id = Id;
    s.LangName = ScriptLanguageNames[Lang];
    return true;
}

// The query must call its parameter Key. Of several rows the first counts, and Missing is the
// message when there is none.
bool TcsScripter::loadRow(const std::string& Sql, const qx::db::Value& Key, const std::string& Missing,
                          bool ShowErrors) {
    TReadQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSQL(Sql);
    q.ParamByName("Key") = Key;
    const TSelectedRows rows = q.OpenRows();
    ++RowReads;
    if (rows.Empty()) return refuse(Missing, ShowErrors);
    const std::string options = rows.Field(0, "Options").asString();
    const std::string fileName = Trim(rows.Field(0, "FileName").asString());
    std::string text;
    // A row with a file name takes its text from the file; its Script column is then ignored.
    if (!fileName.empty()) {
        std::string why;
        bool missing = false;
        const std::string path = scriptFile(fileName, why, missing);
        if (missing) return refuse("Файл \"" + fileName + " не найден.", ShowErrors);
        if (path.empty()) return refuse(why, ShowErrors);
        std::ifstream in(path, std::ios::binary);
        if (!in) return refuse("Файл \"" + fileName + " не найден.", ShowErrors);
        text.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        text = rows.Field(0, "Script").asString();
    }
    const qx::db::Value& code = rows.Field(0, "BinaryCode");
    std::optional<std::string> binary;
    if (const std::string* bytes = code.asBlob()) binary = *bytes;
    else if (!code.isEmpty()) binary = code.asString();
    const qx::db::Value& lang = rows.Field(0, "Lang");
    if (!AddScript(rows.Field(0, "Name").asString(), text, optionOn(options, "DEBUGMODE"),
                   optionOn(options, "STOREINMEMORY"), optionOn(options, "EXTENDEDCHARSET"),
                   static_cast<int>(rows.Field(0, "Id").asInt64()), binary,
                   lang.isEmpty() ? 0 : static_cast<int>(lang.asInt64())))
        return refuse(LastError, ShowErrors);
    return true;
}

bool TcsScripter::LoadScriptById(int Id, bool ShowErrors) {
    // A script kept in memory is read once while the runner lives.
    if (const TcsScript* s = Scripts.FindById(Id); s && s->StoreInMemory) return true;
    return loadRow("Select * from ListScripts where Id = :Key", qx::db::Value(Id),
                   "Нет описания скрипта с Id = " + std::to_string(Id), ShowErrors);
}

bool TcsScripter::LoadScriptByName(std::string_view Name, bool ShowErrors) {
    const std::string key = UpperCaseRus(Name);
    if (const TcsScript* s = Scripts.FindByName(key); s && s->StoreInMemory) return true;
    if (DatabaseName.empty()) return refuse("Нет описания скрипта с Name = " + std::string(Name), ShowErrors);
    // With two scripts of one name, the one with the lowest Id is loaded, since loadRow takes the
    // first row.
    return loadRow("Select * from ListScripts where Upper(Name) = :Key order by Id", qx::db::Value(key),
                   "Нет описания скрипта с Name = " + std::string(Name), ShowErrors);
}

bool TcsScripter::GetUnit(qx::script::Script&, const std::string& UnitName, std::string& UnitText) {
    UnitText.clear();
    const std::string key = UpperCaseRus(UnitName);
    // showing_ holds the ShowErrors of the run in progress, so a missing unit is reported the way
    // that run reports its errors. A unit with empty text counts as not found.
    if (!LoadScriptByName(key, showing_)) return false;
    if (const TcsScript* s = Scripts.FindByName(key)) UnitText = s->Text;
    return !UnitText.empty();
}

// ---------------------------------------------------------------- running

// The outermost run puts back what a script may leave behind for the rest
// of the program: the rounding mode of the floating-point unit (SetRoundMode)
// and a global transaction it started and left open, which would otherwise
// take every later write of the program with it.
struct TcsRunScope {
    TcsScripter& runner;
    std::string name;
    // The outermost run finds depth_ at 0 and gets true here; a run started from inside a script
    // finds 1 or more and leaves the restoring to the outer one.
    bool outermost;
    int rounding = 0;
    TqxSqlConnection* connection = nullptr;
    // A global transaction that was open before the run belongs to the caller and is left alone.
    bool hadGlobal = false;

    TcsRunScope(TcsScripter& Runner, std::string Name)
        : runner(Runner), name(std::move(Name)), outermost(Runner.depth_++ == 0) {
        if (!outermost) return;
        rounding = std::fegetround();
        connection = FindConnection(runner.DatabaseName);
        hadGlobal = connection && connection->IsGlobalTransaction;
    }
    ~TcsRunScope() {
        // Counted down for nested runs too, before the return below, or the next run would not
        // count as outermost.
        --runner.depth_;
        if (!outermost) return;
        std::fesetround(rounding);
        if (!connection || hadGlobal || !connection->IsGlobalTransaction) return;
        WriteErrorLog("Скрипт \"" + name + "\" оставил открытой глобальную транзакцию; она откачена");
        // An exception must not leave the destructor, which may be running while another one
        // unwinds, so a failed rollback is just logged.
        try {
            connection->RollbackGlobalTransaction();
        } catch (...) {
            LogSwallowedError("TcsScripter: the rollback of a script's global transaction");
        }
    }
};

// Design changes the wording of the refusal, nothing else. Both window callbacks are tested here,
// so after true the callers use them without a test of their own.
bool TcsScripter::mayDebug(const TcsScript& Script, std::string& Why, bool Design) const {
    const std::string head = Design ? "Скрипт \"" + Script.Name + "\" не открыт в отладчике: "
                                    : "Скрипт \"" + Script.Name + "\" помечен для отладки (DEBUGMODE=TRUE) и не выполнен: ";
    const TcsScripterWindows& w = ScripterWindows();
    if (!w.ShowDebugger || !w.OpenScript) {
        Why = head + "отладчик открывается только на экране";
        return false;
    }
    const TShop* shop = Shop ? Shop : MainShop;
    if (!shop || !shop->User || !shop->User->HasRight(3, 375)) {
        Why = head + "нет права на редактирование скриптов";
        return false;
    }
    return true;
}

// Interpreters are reused, so name, language, parent and character set are set again for each run.
// On true the interpreter holds compiled code, either loaded or newly made.
bool TcsScripter::prepare(TcsInterpreter& In, TcsScript& Script, std::string_view Name, std::string& Error) {
    In.ScriptName = UpperCaseRus(Name);
    if (ClearBeforeRun) In.clear();
    In.setText({});
    In.setSyntaxName(Script.LangName.empty() ? ScriptLanguageNames[0] : Script.LangName);
    // After a change of enterprise the global unit is a new one.
    In.setParent(&qx::script::globalUnit());
    // Comes after clear and before the compile, so a variable set here, such as S of a rounding
    // scheme, is present when the text is compiled.
    if (OnBeforeRun) OnBeforeRun(In);
    In.setExtendedCharset(Script.ExtendedCharset);
    // Stored code is taken only when it was made from this very text: code
    // of another text (an import, an edit by SQL) compiles anew.
    if (Script.StoreInMemory && Script.HasCode) {
        std::istringstream in(Script.Code);
        if (In.loadCompiled(in, Script.Text)) return true;
        Script.HasCode = false;
    }
    In.setText(Script.Text);
    // Counts attempts, failed ones too; a run from stored code adds nothing.
    ++CompileCount;
    if (!In.compile()) {
        Error = ScriptCompileErrorText(Name, In);
        return false;
    }
    if (Script.StoreInMemory) {
        // The code goes into the entry in memory; nothing here writes it to the table.
        std::ostringstream out;
        In.saveCompiled(out);
        Script.Code = out.str();
        Script.HasCode = true;
    }
    return true;
}

bool TcsScripter::ExecuteScript(TcsScript& Script, std::string_view Name, bool ShowErrors, std::string& ErrorText) {
    // Text goes to LastError, and Shown, which may add module and line, to the message. Without
    // messages Text is appended to ErrorText, so earlier texts in it stay.
    auto fail = [&](const std::string& Text, const std::string& Shown) {
        LastError = Text;
        if (ShowErrors) ShowError(Shown);
        else ErrorText += "\r" + Text;
        return false;
    };
    TcsInterpreter& in = takeInterpreter();
    // A script marked for debugging is opened in the debugger instead of run, so the answer is
    // false even when that works.
    if (Script.DebugMode) {
        std::string why;
        if (!mayDebug(Script, why)) return fail(why, why);
        ShowDebugger();
        ScripterWindows().OpenScript(*this, Script);
        return false;
    }
    const std::string name(Name);
    TcsRunScope scope(*this, name);
    const bool savedShowing = showing_;
    showing_ = ShowErrors;
    // Puts the flag back on every way out. Otherwise a quiet inner run would leave the outer
    // script's unit errors unshown.
    struct RestoreShowing {
        bool& flag;
        bool value;
        ~RestoreShowing() { flag = value; }
    } restore{showing_, savedShowing};

    // The entry may be reloaded by a nested run; what the run needs is copied.
    std::string error;
    if (!prepare(in, Script, name, error)) return fail(error, error);
    try {
        in.setTimeLimit(ScriptTimeLimit(ScriptHostKind::Stored));
        LetPersonStopScript<qx::script::Script>(in);
        in.execute();
    } catch (const qx::script::RuntimeError& e) {
        // EAbort is the silent way out (a dialog the person cancelled): the
        // run answers false and nothing is shown.
        if (UpperCaseRus(e.className) == "EABORT") {
            // The text is still kept for the caller, in LastError and, for a quiet run, in
            // ErrorText.
            LastError = runErrorText(UpperCaseRus(name), e.what());
            if (!ShowErrors) ErrorText += "\r" + LastError;
            return false;
        }
        std::string shown = runErrorText(UpperCaseRus(name), e.what());
        if (!e.unitName.empty()) shown += "\rМодуль:" + e.unitName;
        if (e.pos.valid()) shown += "\rВ строке:" + std::to_string(e.pos.line) + ":" + std::to_string(e.pos.col);
        for (const std::string& call : e.callChain) shown += "\r" + call;
        return fail(runErrorText(UpperCaseRus(name), e.what()), shown);
    } catch (const std::exception& e) {
        const std::string text = runErrorText(UpperCaseRus(name), e.what());
        return fail(text, text);
    }
    // A stop by the person or by the time limit can end execute without an exception, so it has to
    // be asked for here.
    if (in.terminated()) {
        const std::string text = runErrorText(UpperCaseRus(name), ScriptStoppedMessage(ScriptHostKind::Stored, in.timedOut()));
        return fail(text, text);
    }
    return true;
}

// An entry already in the list runs as it is, without a new read of its row; a name not found
// there is loaded first.
bool TcsScripter::RunScriptByName(std::string_view Name, bool ShowErrors) {
    TcsScript* s = Scripts.FindByName(Name);
    if (!s && LoadScriptByName(Name, ShowErrors)) s = Scripts.FindByName(Name);
    if (!s) return refuse(kLoadFailed, ShowErrors);
    std::string ignored;
    return ExecuteScript(*s, s->Name, ShowErrors, ignored);
}

bool TcsScripter::RunScriptById(int Id) {
    // This reads the row again unless the script is kept in memory, and the run by name then finds
    // the fresh entry.
    if (!LoadScriptById(Id, true)) return false;
    const TcsScript* s = Scripts.FindById(Id);
    return s && RunScriptByName(s->Name, true);
}

bool TcsScripter::RunScriptByIdEx(int Id, bool ShowErrors, std::string& ErrorText) {
    if (ShowErrors) return RunScriptById(Id);
    LastError.clear();
    if (!LoadScriptById(Id, false)) {
        ErrorText += "\r" + LastError;
        return false;
    }
    TcsScript* s = Scripts.FindById(Id);
    return s && ExecuteScript(*s, s->Name, false, ErrorText);
}

bool TcsScripter::RunScriptByIdEx(int Id, bool ShowErrors) {
    std::string ignored;
    return RunScriptByIdEx(Id, ShowErrors, ignored);
}

bool TcsScripter::RunScriptInDebug(std::string_view) { return true; }

Variant TcsScripter::CallScriptFunction(std::string_view ScriptName, std::string_view FunctionName,
                                        std::vector<Variant> Parameters, bool* Ok) {
    // Ok tells a failure apart from the value: the result is False when the script cannot be
    // loaded and empty when it fails, and a function may return either itself.
    if (Ok) *Ok = false;
    const std::string name = UpperCaseRus(ScriptName);
    // A stored script is read anew on every call (unless kept in memory);
    // one a service put into the list without a row is taken as it is.
    TcsScript* s = Scripts.FindByName(name);
    if (!s || s->Id > 0) {
        s = LoadScriptByName(name, true) ? Scripts.FindByName(name) : nullptr;
        if (!s) {
            ShowError(kLoadFailed);
            return Variant(false);
        }
    }
    // One interpreter serves single functions; a function that calls one of
    // another script while it runs gets a new one for that call.
    std::unique_ptr<TcsInterpreter> nested;
    // Kept from call to call and made without units; a nested call's interpreter lives just until
    // that call returns.
    if (!functionInterpreter_) functionInterpreter_ = makeInterpreter(false);
    TcsInterpreter* in = functionInterpreter_.get();
    if (in->running()) {
        nested = makeInterpreter(false);
        in = nested.get();
    }
    TcsRunScope scope(*this, name);
    std::string error;
    if (!prepare(*in, *s, name, error)) {
        ShowError(error);
        return Variant();
    }
    auto fail = [&](const std::string& Text) {
        LastError = runErrorText(name, Text);
        ShowError(LastError);
        return Variant();
    };
    Variant result;
    try {
        in->setTimeLimit(ScriptTimeLimit(ScriptHostKind::Stored));
        LetPersonStopScript<qx::script::Script>(*in);
        result = in->callFunction(FunctionName, std::move(Parameters));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (in->terminated()) return fail(ScriptStoppedMessage(ScriptHostKind::Stored, in->timedOut()));
    if (Ok) *Ok = true;
    return result;
}

// ---------------------------------------------------------------- windows

bool TcsScripter::ShowDebugger() {
    if (!ScripterWindows().ShowDebugger) {
        LastError = "Отладчик скриптов открывается только на экране";
        return false;
    }
    ScripterWindows().ShowDebugger(*this);
    return true;
}

bool TcsScripter::ShowScriptSettings() {
    if (!ScripterWindows().ShowScriptSettings) {
        LastError = "Окно настройки скриптов открывается только на экране";
        return false;
    }
    ScripterWindows().ShowScriptSettings(*this);
    return true;
}

bool TcsScripter::DesignScriptById(int Id) {
    // Read again, a script kept in memory too: its save is compared with the
    // text the page opens with, and one saved elsewhere since is opened anew.
    const TcsScript* s = loadRow("Select * from ListScripts where Id = :Key", qx::db::Value(Id),
                                 "Нет описания скрипта с Id = " + std::to_string(Id), true)
                             ? Scripts.FindById(Id)
                             : nullptr;
    if (!s) return refuse(kLoadFailed, true);
    std::string why;
    if (!mayDebug(*s, why, true)) return refuse(why, true);
    // The answer is not needed: mayDebug has found both window callbacks set.
    ShowDebugger();
    ScripterWindows().OpenScript(*this, *s);
    return true;
}

bool TcsScripter::SaveScriptText(std::string_view UnitName, std::string_view Text, int Id, std::string* AsRead) {
    const std::string key = UpperCaseRus(UnitName);
    const TcsScript* entry = Scripts.FindByName(key);
    try {
        TqxSqlConnection* connection = FindConnection(DatabaseName);
        if (!connection) throw std::runtime_error("нет соединения " + DatabaseName);
        OwnTransaction t(*connection);
        // The given Id comes first, then that of the entry in memory. An entry without a row, such
        // as one with Id -1, gives 0 and leads to the search by name.
        int id = Id > 0 ? Id : entry && entry->Id > 0 ? entry->Id : 0;
        if (id <= 0) {
            // By name only when the name is one row's: with two of them the
            // text could land in the other script.
            qx::db::Statement find(t.att(), "select Id from ListScripts where Upper(Name) = :Name");
            find.set("Name", key);
            std::vector<int> ids;
            for (qx::db::Cursor rows = find.open(t.tx()); rows.next();) ids.push_back(static_cast<int>(rows[0].asInt64()));
            if (ids.size() != 1)
                throw std::runtime_error(ids.empty() ? "Нет описания скрипта с Name = " + key
                                                     : "Скриптов с именем " + key + " несколько");
            id = ids.front();
        }
        // The row stays locked to the commit: a save or a card of another
        // workstation waits for this one and then sees its text.
        const TSelectedRows held = LockRowById(t.tx(), "ListScripts", id, "FileName, Script");
        if (held.Empty()) throw std::runtime_error("Нет описания скрипта с Id = " + std::to_string(id));
        const std::string fileName = Trim(held.First("FileName").asString());
        std::string path;
        if (!fileName.empty()) {
            std::string why;
            bool missing = false;
            path = scriptFile(fileName, why, missing);
            if (missing) throw std::runtime_error("Файл \"" + fileName + " не найден.");
            if (path.empty()) throw std::runtime_error(why);
        }
        // A caller that passes no AsRead saves without the comparison. Otherwise the text now
        // stored must still be the one the caller read.
        if (AsRead) {
            std::string stored;
            if (path.empty()) {
                stored = held.First("Script").asString();
            } else {
                std::ifstream in(path, std::ios::binary);
                if (!in) throw std::runtime_error("Файл \"" + fileName + " не найден.");
                stored.assign(std::istreambuf_iterator<char>(in), {});
            }
            // Told once the row is let go (below).
            if (stored != *AsRead) throw TStateRefused(kScriptChangedElsewhere);
        }
        // The text has one home: with a file, the Script column is emptied. The compiled code goes
        // in both cases, since it was made from the old text.
        qx::db::Statement update(t.att(), fileName.empty()
                                              ? "update ListScripts set Script = :Text, BinaryCode = null where Id = :Id"
                                              : "update ListScripts set Script = null, BinaryCode = null where Id = :Id");
        if (fileName.empty()) update.set("Text", std::string(Text));
        update.set("Id", id);
        if (update.execute(t.tx()) != 1) throw std::runtime_error("Нет описания скрипта с Id = " + std::to_string(id));
        std::unique_ptr<qx::os::ReplacingFile> file;
        if (!path.empty()) {
            // Written after the update and committed just before the transaction, so an error in
            // the update or the write ends the save before either commit.
            file = std::make_unique<qx::os::ReplacingFile>(path);
            file->write(Text.data(), Text.size());
        }
        // Called between the writing and the two commits; an exception from it makes the save fail
        // like any other step.
        if (StepProbe) StepProbe("row written");
        if (file) file->commit();
        t.commit();
    } catch (const TStateRefused& e) {
        // By now the transaction object is gone, so the row is not held while the message stands
        // open. The text is shown without the heading for failed saves.
        LastError = e.what();
        ShowError(LastError);
        return false;
    } catch (const std::exception& e) {
        LastError = kSaveFailed + "\r" + e.what();
        ShowError(LastError);
        return false;
    }
    // The next save with the same AsRead is compared with the text just stored.
    if (AsRead) *AsRead = std::string(Text);
    // The entry in memory follows the table, and without its code the next run compiles the new
    // text.
    if (TcsScript* s = Id > 0 ? Scripts.FindById(Id) : Scripts.FindByName(key)) {
        s->Text = std::string(Text);
        s->HasCode = false;
        s->Code.clear();
    }
    return true;
}

// ---------------------------------------------------------------- the business object's runner

void InstallShopScripter() {
    TTradeCoreHooks& hooks = TradeCoreHooks();
    hooks.MakeScripter = [](TShop& Shop) {
        auto scripter = std::make_shared<TcsScripter>();
        scripter->DatabaseName = Shop.Connection().Name();
        // A plain pointer: the runner must not be used after its shop is gone.
        scripter->Shop = &Shop;
        return scripter;
    };
    // Runs the text as a script that gets the shop's RoundValue as S and leaves its answer in
    // Result. The entry has Id -1, so it is not taken for a row of the table.
    hooks.RunRoundScheme = [](TShop& Shop, const std::string& Name, const std::string& Text, double& Value,
                              std::string& Error) {
        TcsScripter& runner = Shop.scripter();
        // Kept in memory: the scheme compiles once while its text stays.
        if (const TcsScript* s = runner.Scripts.FindByName(Name); !s || s->Text != Text)
            runner.AddScript(Name, Text, false, true, true, -1, std::nullopt, 0);
        // The run picks the interpreter itself, so OnBeforeRun is the place to learn which one it
        // was; the runner still owns it after the run, so Result can be read.
        qx::script::Script* engine = nullptr;
        runner.OnBeforeRun = [&Shop, &engine](qx::script::Script& e) {
            e.setVariable("S", Variant(Shop.RoundValue));
            engine = &e;
        };
        const bool ran = runner.RunScriptByName(Name, true);
        // Removed at once, since the lambda refers to the local engine, and a later run of another
        // script would call it.
        runner.OnBeforeRun = nullptr;
        if (!ran || !engine) {
            Error = runner.LastError;
            return false;
        }
        try {
            Value = engine->variable("Result").toFloat();
        } catch (const std::exception& e) {
            Error = e.what();
            return false;
        }
        return true;
    };
}
