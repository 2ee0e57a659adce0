#pragma once

// TcsParserFormula: the formulas administrators keep in settings (accounting
// entries, calculation models, goods names, import rules). A formula is
// either one expression of the report expressions (all its lines together)
// or, when its first non-empty line starts with BEGIN, a script whose
// result is the value it assigns to RESULT. Failures come back as a text
// and a Null result; nothing is shown or raised.
//
//   TcsParserFormula f;
//   std::vector<std::string> lines{"SUMMA * KURS + DOC.SKIDKA"};
//   f.ExtractVariables(lines, false);              // SUMMA, KURS, DOC.SKIDKA
//   f.SetVariablesFromDataSet(row, "DOC.", "");   // DOC.SKIDKA from the row
//   f.Interpretator->Variables.Set("SUMMA", Variant(10)); ...
//   std::string error; Variant result;
//   f.Evaluate(lines, error, result);
//
// Names are found in this order: the variables of the formula (set by the
// caller or by an earlier script), "FR." and a report variable's name, the
// owner's OnGetValue, then the report engine's own names (its global
// variables, DATE, TIME). Functions go through the report engine's chain:
// the built-in functions, the registered function libraries, OnFunction,
// then the report requests (core/report/ReportFunctions.h); a script
// formula's functions the same way (TcsInterpretator).

#include "core/data/Variant.h"
#include "reports/csInterpretator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::db {
class DataSet;
}
namespace qx::report {
class TfrReport;
}

class TcsParserFormula {
public:
    TcsParserFormula();
    ~TcsParserFormula();

    std::unique_ptr<TcsInterpretator> Interpretator;
    std::function<void(const std::string& Name, Variant& Value)> OnGetValue;
    std::function<bool(const std::string& Name, std::vector<Variant>& Args, Variant& Value)> OnFunction;
    // Upper-case names the formula uses that have no value yet.
    std::vector<std::string> VariableNames;
    // A script formula must assign RESULT.
    bool ResultRequired = false;

    void Prepare();
    // Clears VariableNames and the formula's variables, then collects the
    // names the lines use: words of Latin letters, digits, "_" and "." not
    // followed by "(" or, Bracketed, the texts between "[" and "]".
    void ExtractVariables(const std::vector<std::string>& Lines, bool Bracketed);
    // The collected names that begin with Prefix take the values of the
    // row's fields named by the rest (or the rest + Suffix); the names found
    // leave VariableNames.
    void SetVariablesFromDataSet(const qx::db::DataSet& DataSet, const std::string& Prefix, const std::string& Suffix);
    // The lookup of names described above; leaves Value empty when nobody knows it.
    void GetValue(const std::string& Name, Variant& Value);

    // Leading empty lines are taken out of Lines.
    void Evaluate(std::vector<std::string>& Lines, std::string& ErrorText, Variant& Result);
    void CalcExpression(const std::string& Expression, std::string& ErrorText, Variant& Result);
    void RunFormulaScript(const std::vector<std::string>& Lines, std::string& ErrorText, Variant& Result);

private:
    // The report engine that evaluates the expressions, kept with what it
    // compiled: a parser evaluates the same formulas again and again.
    std::unique_ptr<qx::report::TfrReport> calc_;
    int calcDepth_ = 0;
    unsigned calcCalls_ = 0;
};
