#pragma once

// TcsInterpretator: runs the short scripts of definitions (delete scripts,
// register and card scripts, script formulas) outside a report. The caller
// hands values in through Variables ("FORM.IDRECORD") and reads the results
// back ("FORM.STOPDELETE", "RESULT"); every failure of a run becomes a line
// of Errors instead of stopping the caller.
//
//   TcsInterpretator i;
//   i.Variables.Set("FORM.IDRECORD", Variant(10));
//   if (i.RunScript({"begin", "FORM.STOPDELETE := 1;", "end"}) > 0) show(i.Errors);
//   bool stop = i.Variables.Get("FORM.STOPDELETE").toInt() == 1;
//
// The scripts are Pascal-like: begin ... end with statements of the program's
// script engine and its registered functions. Dotted names whose first part
// the engine does not know (FORM.X, FR.X, DOC.SUMMA) and plain names held in
// Variables are variables of the interpreter: read from Variables, else from
// OnGetValue; assigned ones are written back to Variables, and an assigned
// "FR." name sets the report variable named by the rest as well. A dotted
// name whose first part names an object of the current report (or PAGE<n>,
// its n-th page) and whose rest is a property of that object is the
// property itself: Memo1.Visible := False hides the memo.
//
// Functions the language does not have (PADR, KKMGETN_KL, a module's
// request) go the way report memos send them: the current report's chain
// (function libraries, its user functions, the report requests), then
// OnFunction. Their arguments arrive as values, at most three. A name that
// nobody answers adds "Функция <NAME> не определена" to Errors and gives
// Null; a dotted name (an object's method) never does. SETARRAY(A, I, V)
// that nobody answers goes to OnSetArray with the array's name as text.
//
// The current report's run-time objects (CREATENEW) live for one run: they
// are freed before and after each run.

#include "core/data/Variant.h"
#include "core/data/ReportVariables.h"

#include <functional>
#include <string>
#include <vector>

class TcsInterpretator {
public:
    // A resolver of functions: the arguments as values, the answer into
    // Value; false when it does not know the name.
    using FunctionHandler = std::function<bool(const std::string& Name, std::vector<Variant>& Args, Variant& Value)>;
    // The report request table (core/report/ReportFunctions.h) as a handler.
    static bool RequestTableFunction(const std::string& Name, std::vector<Variant>& Args, Variant& Value);

    // The script's variables and the values the caller hands in; names
    // compared with case ignored. Kept from run to run until cleared.
    TReportVariables Variables;
    // One line per failure of the last run.
    std::vector<std::string> Errors;
    // Resolves a name that is not in Variables; leaves Value unassigned when
    // it does not know the name.
    std::function<void(const std::string& Name, Variant& Value)> OnGetValue;
    // Functions the caller adds to the language for its scripts, given by a
    // declaration as a script author writes it ("function GETPROPERTYVALUE(
    // Name: String): Variant"); the arguments arrive as values. An exception
    // of the handler is an error of the run.
    struct Function {
        std::string Declaration;
        std::function<Variant(std::vector<Variant>& Args)> Call;
    };
    std::vector<Function> Functions;
    // The owner's resolver of the functions the report chain leaves
    // unanswered; the report request table unless the owner sets another.
    FunctionHandler OnFunction = RequestTableFunction;
    // SETARRAY(Name, Index, Value) that nothing else answered: Args hold the
    // array's name as text, the index as an integer (0 when no number) and
    // the value; a Value left Null is an error line of the run.
    std::function<void(const std::string& Name, std::vector<Variant>& Args, Variant& Value)> OnSetArray;
    // Plain names (no point) the caller answers besides Variables, such as
    // the fields of a card: the script reads and assigns them as variables.
    std::function<bool(const std::string& Name)> IsVariableName;

    // Runs the lines; the number of lines in Errors (0: success).

    int RunScript(const std::vector<std::string>& Lines);
    // A function call of a running script, as the run makes it: the report
    // chain, OnFunction, SETARRAY; failures become lines of Errors.
    Variant DoFunction(const std::string& Name, std::vector<Variant>& Args);
    // Compiles the lines as RunScript would, without running them; an empty
    // text when they compile, else the error, with its line and column in
    // the lines given.
    std::string CheckSyntax(const std::vector<std::string>& Lines, int& Line, int& Column);
};

// Compiles the lines as RunScript would, without running them: the syntax
// check of an editor. Plain names in Known (a card's own variables) count as
// variables, as dotted names always do. False with the engine's message and
// the place in Lines (line and column from 1) when the text does not compile.
bool CheckScriptSyntax(const std::vector<std::string>& Lines, const std::vector<std::string>& Known,
                       std::string& Error, int& Line, int& Column);

// Installs into the trade core's hooks the program's interpreter (unknown
// names resolved by the business object), the lookup of its variables and
// the run of delete scripts.
void InstallShopInterpretator();
