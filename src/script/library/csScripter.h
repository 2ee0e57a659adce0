#pragma once

// TcsScripter: the one runner of the administrator's stored scripts (table
// ListScripts) and of scripts that services build in code. One exists per
// business object; everything that runs user code goes through it: menu
// sections, the login and logout scripts, status changes, document chains,
// price documents, register reports, cards, the command RUNSCRIPT.
//
//   TcsScripter& s = MainShop->scripter();
//   std::string why;
//   if (!s.RunScriptByIdEx(12, false, why)) refuse(why);   // silent: no box
//   s.RunScriptById(12);                                  // boxes say why
//
// A script is loaded into the list of loaded scripts (`Scripts`, the cache of
// texts and compiled code, one entry per Id) and run in an interpreter whose
// parent is the engine's global unit, so every script sees every function
// module. A script that runs another one through the function library gets
// an interpreter of its own from the pool; the outer one is left untouched.
//
// A service runs generated text the same way:
//
//   s.AddScript("SCRIPTROUNDBYSCHEME_ID_3", text, false, true, true, -1, std::nullopt, 0);
//   s.OnBeforeRun = [&](qx::script::Script& e) { e.setVariable("S", Variant(1.5)); };
//   s.RunScriptByName("SCRIPTROUNDBYSCHEME_ID_3", true);

#include "core/data/Variant.h"
#include "core/script/Script.h"
#include "platform/db/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TShop;
class TcsScripter;

// One loaded script.
class TcsScript {
public:
    // ListScripts.Name upper-cased: the key of the list.
    std::string Name;
    std::string Text;
    // Code holds the compiled form of Text.
    bool HasCode = false;
    // Options of the row (a line NAME=TRUE turns one on).
    bool StoreInMemory = false;
    bool ExtendedCharset = false;
    bool DebugMode = false;
    // The engine's compiled form (Script::saveCompiled), with a hash of the
    // text it was made from.
    std::string Code;
    // ListScripts.Id; -1 or 0 for a script a service built.
    int Id = 0;
    // The engine's syntax name ("PascalScript" ...).
    std::string LangName;
};

// The loaded scripts, by name; a stored script is there once, under the name
// its row had when it was last read.
class TcsScripts {
public:
    // The entry of that (upper-cased) name, made when missing.
    TcsScript& Add(std::string_view Name);
    void Remove(std::string_view Name);
    void Clear();
    TcsScript* FindByName(std::string_view Name) const;
    TcsScript* FindById(int Id) const;
    size_t Count() const { return items_.size(); }

private:
    std::map<std::string, std::unique_ptr<TcsScript>> items_;
};

// An interpreter of the runner: its parent is the global unit.
class TcsInterpreter : public qx::script::Script {
public:
    TcsInterpreter();
    // The upper-cased name of the script last prepared in it.
    std::string ScriptName;
};

// The script host's windows, installed by their modules on a screen (none in
// unattended runs): the debugger and the stored scripts' settings window.
struct TcsScripterWindows {
    // Makes the debugger on first use (bound to the runner's interpreter),
    // shows it, restores it when minimised and brings it to the front.
    std::function<void(TcsScripter& Runner)> ShowDebugger;
    // Opens a script's text in the debugger's editor.
    std::function<void(TcsScripter& Runner, const TcsScript& Script)> OpenScript;
    // Makes the settings window on first use and shows it without blocking.
    std::function<void(TcsScripter& Runner)> ShowScriptSettings;
};
TcsScripterWindows& ScripterWindows();

// The names of ListScripts.Lang 0..3.
extern const char* const ScriptLanguageNames[4];

// The refusal of a save whose stored script another workstation wrote after
// it was opened (the text or the card).
inline constexpr const char* kScriptChangedElsewhere =
    "Скрипт изменён на другой рабочей станции после его открытия. Откройте его снова";

class TcsScripter {
public:
    TcsScripter();
    ~TcsScripter();
    TcsScripter(const TcsScripter&) = delete;
    TcsScripter& operator=(const TcsScripter&) = delete;

    TcsScripts Scripts;
    // Clear the interpreter before every run; a caller that prepared the
    // interpreter itself switches it off around one run.
    bool ClearBeforeRun = true;
    // The connection of ListScripts.
    std::string DatabaseName;
    // Why the last load, compile or run failed.
    std::string LastError;
    // The older name of LastError.
    std::string& ErrorMessage = LastError;
    // Called with the prepared interpreter before the script is compiled or
    // loaded (host variables set here are known to the script).
    std::function<void(qx::script::Script& Interpreter)> OnBeforeRun;
    // The script of the picture viewer of cards (the viewer reads it once).
    int ImageViewerScriptId = 0;
    // The business object whose user may open the debugger (MainShop when none).
    TShop* Shop = nullptr;
    // The debugger and settings windows, made by their modules on first use;
    // they go with the runner.
    std::shared_ptr<void> DebuggerForm;
    std::shared_ptr<void> SettingsForm;
    // Called at the steps of SaveScriptText ("row written"); a test throws here.
    std::function<void(std::string_view Step)> StepProbe;
    // How many texts were compiled and rows of ListScripts read.
    int CompileCount = 0;
    int RowReads = 0;

    // ---- running
    // Loads the stored script (errors shown) and runs it. False when it
    // cannot be loaded, does not compile, fails while running (shown in a
    // box; a script ending with EAbort shows nothing) or was opened in the
    // debugger.
    bool RunScriptById(int Id);
    // With ShowErrors true as RunScriptById. Without, no box: every failure
    // (no row, no file, compile, run) is appended to ErrorText (a carriage
    // return before it) and left in LastError.
    bool RunScriptByIdEx(int Id, bool ShowErrors, std::string& ErrorText);
    bool RunScriptByIdEx(int Id, bool ShowErrors);
    // Runs the loaded script of that name, or loads it now; an entry in the
    // list is not read again.
    bool RunScriptByName(std::string_view Name, bool ShowErrors);
    // Runs a given entry, also one the caller built and keeps itself.
    bool ExecuteScript(TcsScript& Script, std::string_view Name, bool ShowErrors, std::string& ErrorText);
    // Puts a script into the list (the entry of that name updated, else
    // added). A stored script's entry under an older name goes. False (with
    // LastError) for a Lang outside 0..3.
    bool AddScript(std::string_view Name, std::string_view Text, bool DebugMode, bool StoreInMemory,
                   bool ExtendedCharset, int Id, const std::optional<std::string>& BinaryCode, int Lang);
    // Read one row of ListScripts into the list (a script kept in memory is
    // read once); false with LastError, shown when ShowErrors.
    bool LoadScriptById(int Id, bool ShowErrors);
    bool LoadScriptByName(std::string_view Name, bool ShowErrors = true);
    // Calls one function of the script of that name (loaded anew unless kept
    // in memory) without running its main block. A script that cannot be
    // loaded gives false, one that does not compile or a failing function an
    // empty value, each said in a box; Ok tells success.
    Variant CallScriptFunction(std::string_view ScriptName, std::string_view FunctionName,
                               std::vector<Variant> Parameters, bool* Ok = nullptr);
    // The unit-request handler of the interpreters: a uses clause names
    // other stored scripts.
    bool GetUnit(qx::script::Script& Sender, const std::string& UnitName, std::string& UnitText);
    // Always true (the report function RUNSCRIPTINDEBUG).
    bool RunScriptInDebug(std::string_view Name);

    // ---- windows
    // Opens a stored script in the debugger for editing and stepping, its
    // row read anew (a script kept in memory too).
    bool DesignScriptById(int Id);
    // False (LastError says why) when the debugger is not there.
    bool ShowDebugger();
    bool ShowScriptSettings();
    // Stores an edited text back: into the row (by Id when the script is
    // loaded, else by its name when exactly one row has it) or the file it
    // names, the row's compiled code emptied, in one transaction. The list
    // changes only after the commit. False with a box when it fails. A
    // positive Id (a page opened from a script's card) names the row itself.
    // With AsRead (the text the editor's page was opened with), the stored
    // text (the row's, or its file's) is read again under the row's lock and
    // a text that differs is refused (kScriptChangedElsewhere): another
    // workstation's save meanwhile is not written over. After the save
    // *AsRead is the saved text.
    bool SaveScriptText(std::string_view UnitName, std::string_view Text, int Id = 0, std::string* AsRead = nullptr);

    // ---- interpreters
    TcsInterpreter& Interpreter() { return *interpreter_; }
    // The current one and the pool.
    size_t InterpreterCount() const { return 1 + pool_.size(); }
    // The interpreter that last prepared the script of that name (its
    // variables after a run); nullptr when none holds it.
    qx::script::Script* Engine(std::string_view Name) const;

private:
    friend struct TcsRunScope;
    std::unique_ptr<TcsInterpreter> makeInterpreter(bool WithUnits);
    TcsInterpreter& takeInterpreter();
    bool refuse(const std::string& Text, bool ShowErrors);
    bool loadRow(const std::string& Sql, const qx::db::Value& Key, const std::string& Missing, bool ShowErrors);
    // Whether the debugger may open the script; Design: for the design
    // command (else a DEBUGMODE run), which the refusal's text tells.
    bool mayDebug(const TcsScript& Script, std::string& Why, bool Design = false) const;
    // Prepares, loads or compiles the entry in the interpreter; false with
    // the compile error's text in Error.
    bool prepare(TcsInterpreter& In, TcsScript& Script, std::string_view Name, std::string& Error);

    std::unique_ptr<TcsInterpreter> interpreter_;
    std::vector<std::unique_ptr<TcsInterpreter>> pool_;
    std::unique_ptr<TcsInterpreter> functionInterpreter_;
    // Runs under way (the outermost restores what a script may leave behind).
    int depth_ = 0;
    // Whether the run under way shows its errors (its units load the same way).
    bool showing_ = true;
};

// The text of a compile error of a script: name, message, unit, position.
std::string ScriptCompileErrorText(std::string_view Name, const qx::script::Script& Engine);

// What a caller says of a failed silent run (the ErrorText of
// RunScriptByIdEx): a run error as it stands, a load or compile error under
// the heading "Ошибка при выполнении скрипта:".
std::string ScriptFailureText(std::string_view ErrorText);

// Installs into the trade core's hooks the script runner of a business
// object (on its connection) and the run of rounding schemes through it.
void InstallShopScripter();
