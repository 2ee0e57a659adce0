#pragma once

// TcsScripter: the runner of named scripts of the program's script engine.
// A script is registered by name with its text and compiled on its first
// run; registering the same text again keeps the compiled program, so a
// script that runs often is compiled once.
//
//   TcsScripter s;
//   s.SetScriptText("ROUND_1", "var Result: Extended; begin Result := S * 2; end.");
//   s.OnBeforeRun = [&](qx::script::Script& e) { e.setVariable("S", Variant(1.5)); };
//   if (s.RunScriptByName("ROUND_1", true)) use(s.Engine("ROUND_1")->variable("Result"));
//
// The administrator's stored scripts (table ListScripts) are loaded by id or
// by name on the connection DatabaseName and run the same way:
//
//   s.DatabaseName = "RADerovi";
//   s.RunScriptById(12);

#include "core/data/Variant.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::script {
class Script;
}

class TcsScripter {
public:
    TcsScripter();
    ~TcsScripter();
    TcsScripter(const TcsScripter&) = delete;
    TcsScripter& operator=(const TcsScripter&) = delete;

    std::string DatabaseName;
    // Called before every run with the script about to run (before its first
    // compile too, so that host variables it sets are known to the script).
    std::function<void(qx::script::Script& Engine)> OnBeforeRun;
    // The engine's message of the last failed load, compile or run.
    std::string ErrorMessage;
    // How many times a text was compiled (a changed text compiles again).
    int CompileCount = 0;

    // Registers or replaces the text of a named script (name upper-cased).
    void SetScriptText(std::string_view Name, std::string_view Text);
    // Runs the named script: false when it is not registered nor stored
    // ("Ошибка загрузки текста скрипта"), does not compile or fails while
    // running; load and compile errors are shown when ShowErrors.
    bool RunScriptByName(std::string_view Name, bool ShowErrors);

    // Reads the stored script of that id (its file's text when FileName is
    // set) into the list; false with ErrorMessage when there is no such row
    // or file. A script kept in memory (STOREINMEMORY=TRUE) is read once.
    bool LoadScriptById(int Id, bool ShowErrors);
    // The same by the script's name (compared upper-cased).
    bool LoadScriptByName(std::string_view Name, bool ShowErrors);
    // Loads the stored script of that id and runs it, errors shown. False
    // when it cannot be loaded, does not compile, fails, or asks for the
    // step-by-step debugger, which this program does not have.
    bool RunScriptById(int Id);
    // The same with the errors shown or not (ErrorMessage holds them).
    bool RunScriptByIdEx(int Id, bool ShowErrors);
    // Calls one function of the script bound by that name (registered, else
    // the stored one of ListScripts) with Parameters, without running its
    // main block, and gives its result. A script that cannot be loaded or
    // compiled, a missing function or an error raised inside it is reported
    // as for any run (shown, ErrorMessage set) and gives an empty value with
    // Ok false.
    Variant CallScriptFunction(std::string_view ScriptName, std::string_view FunctionName,
                               std::vector<Variant> Parameters, bool* Ok = nullptr);
    // The engine of a registered script (its variables after a run).
    qx::script::Script* Engine(std::string_view Name) const;

private:
    struct Stored {
        int Id = 0;
        bool StoreInMemory = false;
        bool DebugMode = false;
    };
    bool loadRow(const std::string& Sql, const std::string& Param, const std::string& Missing, bool ShowErrors,
                 std::string* Name);

    std::map<std::string, std::unique_ptr<qx::script::Script>> scripts_;
    // What the stored scripts' rows said, by upper-cased name.
    std::map<std::string, Stored> stored_;
};

// Installs into the trade core's hooks the script runner of a business
// object (on its connection) and the run of rounding schemes through it.
void InstallShopScripter();
