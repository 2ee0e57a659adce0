#pragma once

// Formulas of settings: a price column computed from other prices, a cost
// formula of a kind of movement, a department number from document fields.
//
//   TcsCalcFormula f;
//   f.Formula = "MAIN.KOL * LABEL.CENA + 1";
//   f.ParseVariables();                        // MAIN.KOL, LABEL.CENA
//   f.FillFromDataSet(main, "MAIN.", true, "");
//   f.FillFromDataSet(label, "LABEL.", true, "");
//   if (f.Calculate()) use(f.Result); else report(f.Formula, f.CalcText);
//
// The values reach the evaluator as typed values bound to the names, never
// as text spliced into the formula, so a quote inside a stored text cannot
// change the expression. CalcText (the formula with the values written in)
// is what hosts show in messages; its texts are quoted with doubled quotes.

#include "core/data/Variant.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The literal of a field's value in a formula: integers as they are, other
// numbers formatted "0.#####", texts between single quotes (a quote inside
// doubled), dates as the eight digits YYYYMMDD; empty for other kinds.
std::string FieldToFormulaLiteral(const qx::db::Field& Field);

// The shared catalogue of formula variables: "name;category;description"
// lines that settings forms fill before they open a formula editor.
std::vector<std::string>& FormulaVariablesList();
// The five variables the catalogue gets when it is empty.
void FillDefaultFormulaVariables();

class TcsCalcFormula {
public:
    std::string Formula;
    std::string BracketL, BracketR;
    // Fired before substitution with the variable lines; the host may fill
    // or change values there.
    std::function<void(std::vector<std::string>& Variables)> BeforeCalc;

    // One line per variable: the name in upper case, "=", the value text.
    std::vector<std::string> Variables;
    std::string CalcText;
    Variant Result;

    bool BracketMode() const;
    void ParseVariables();
    // Fills the variables named Prefix + field (or field + Suffix) of the
    // current record; AsLiterals gives formula literals, else edit texts.
    void FillFromDataSet(const qx::db::DataSet& DataSet, std::string_view Prefix, bool AsLiterals,
                         std::string_view Suffix);
    // "FR." variables from the program's report variables.
    void FillReportVariables();
    // The value of a variable (an existing line); its text is kept as given.
    void SetValue(std::string_view Name, const Variant& Value);
    void SubstituteValues();
    void SubstituteAllValues();
    // Report variables, substitution, evaluation; False on any error (then
    // Result is left as it was).
    bool Calculate();
    // The text of the last evaluation error.
    const std::string& ErrorText() const { return error_; }

private:
    int indexOf(const std::string& Name) const;
    void addVariable(const std::string& Name);
    void setLine(int Index, const std::string& Name, const std::string& Text, const Variant& Typed);
    void substitute(bool All);
    // The typed value of a line: the one stored with it while its text is
    // unchanged, else the text read as a literal.
    bool valueOf(const std::string& Name, Variant& Value);

    struct Typed {
        std::string text;
        Variant value;
    };
    std::map<std::string, Typed> typed_;
    std::string error_;
};
