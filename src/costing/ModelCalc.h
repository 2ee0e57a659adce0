#pragma once

// TModelCalc: the calculation model of a document. A model is a list of
// named parameters (numbers or dates) with formulas over one another, the
// document row (DOC.<field>), the header (MAIN.<name>), sums over the rows
// (SUM.<name>) and SELECT statements; an optional automatic-calculation
// script runs after the parameters and leaves its results (DOC.CENA,
// DOC.NDS, DOC.SUMMANDS, MAIN.SUMMA...) in the shared formula interpreter.
// The model keeps one value set per document row, plus one for the header
// (row 0), and stores them in ModelCalcValue.
//
//   TModelCalc m;
//   m.ResetForDoc(IdDoc);
//   m.MainValues = ...;                 // the header, by upper-case name
//   m.LoadModel(IdModelCalc); m.LoadValues();
//   m.DocTable = &rows;                 // positioned on the row
//   m.SelectRow(IdRow); m.Calculate(-1);
//   Variant cena; if (m.ScriptVariable("DOC.CENA", cena)) ...
//   m.KeepRows(ids); m.SaveValues(); m.ExecModelUpdateSQL(); m.ExecParamUpdateSQL();
//
// Evaluations never raise: a failure gives 0 and its text is shown once per
// document. Storing and the update statements report failures (false and
// LastError); each joins the global transaction of the connection when one
// is open and leaves it to the caller, else runs in one of its own.

#include "core/data/Variant.h"
#include "platform/db/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TcsParserFormula;
namespace qx::db {
class DataSet;
} // namespace qx::db
namespace qx::ui {
class Control;
class Form;
} // namespace qx::ui

struct TParamDescr {
    int NPosition = 0;
    std::string Name;
    std::string Description;
    // 0 a number, 1 a date.
    int KindParam = 0;
    std::string Formula;
    // The value is valid while this evaluates to 1; empty: always valid.
    std::string ValidValue;
    bool DoStore = false;
    int NDigit = 10;
    int NDecimal = 2;
    std::string UpdateSQLText;
    bool Enabled = true;
    bool Visible = true;
    // The entry field of the parameter dialog.
    qx::ui::Control* Control = nullptr;
};

struct TParamCalc {
    double Value = 0;
    double SavedValue = 0;
    bool IsManualChange = false;
};

// The values of one document row (IdDoc 0: the header), one per
// descriptor in descriptor order.
struct TParamsByRow {
    int IdDoc = 0;
    int IdLabel = 0;
    std::vector<TParamCalc> Params;
};

class TModelCalc {
public:
    TModelCalc();
    ~TModelCalc();
    TModelCalc(const TModelCalc&) = delete;
    TModelCalc& operator=(const TModelCalc&) = delete;

    // Called after every computation of a parameter and every change by the
    // user.
    std::function<void(const std::string& ParamName, double ParamValue)> AfterCalc;
    std::string DataBaseName;
    std::string Description;
    // The document rows, positioned on the current row by the caller: the
    // source of DOC.<field>.
    qx::db::DataSet* DocTable = nullptr;
    // Values of the current row the caller computed and has not written to
    // DocTable yet (upper-case field name); they win over DocTable.
    std::map<std::string, Variant> DocValues;
    int IdModel = 0;
    std::string ParamTableName = "ModelCalcParam";
    // The formula parser; none: the business object's, else one of the
    // model's own.
    TcsParserFormula* Parser = nullptr;

    int IdMain = 0;
    std::string ModelName;
    // The model's update statement, as the administrator wrote it.
    std::string UpdateSQL;
    std::vector<std::string> ScriptLines;
    // The document's header values by upper-case name (MAIN.<name>).
    std::map<std::string, Variant> MainValues;
    std::vector<TParamDescr> Params;
    int ParamCount = 0;
    int CurrentRowId = 0;
    int FirstInvalid = -1;
    bool NoStoredValues = true;
    std::vector<std::string> ShownErrors;
    // The failure of the last SaveValues / Exec...UpdateSQL.
    std::string LastError;

    void ResetForDoc(int IdMain);
    // False (and the model unloaded) when the model or its parameters are
    // missing.
    bool LoadModel(int IdModel);
    void LoadValues();
    void SelectRow(int IdRow);
    void Calculate(int FromIndex);
    double CalcParam(int Index);
    double EvalExpression(const std::string& Text);
    Variant VariableValue(const std::string& Name);
    double SumParam(const std::string& Name);
    void MarkInvalid(int Index);
    void ShowErrorOnce(const std::string& Text);
    // Drops the value sets of rows whose id is not in the list (the header's
    // set, row 0, stays).
    void KeepRows(const std::vector<std::string>& IdList);
    void DropMissingRows(const std::vector<std::string>& IdList) { KeepRows(IdList); }
    void DeleteRow(int IdRow);
    // A row of the document was deleted: its value set goes.
    void DeleteRowValues(int IdRow) { DeleteRow(IdRow); }
    // The rows of the document are gone: its stored values too (in the
    // caller's transaction when one is open).
    bool DeleteStoredValues();

    bool SaveValues();
    bool ExecModelUpdateSQL();
    bool ExecParamUpdateSQL();

    // A variable the last evaluation or script left in the interpreter;
    // false when it has none of that name or it is empty.
    bool ScriptVariable(const std::string& Name, Variant& Value);

    // The current value set (none before SelectRow).
    TParamsByRow* CurrentValues() { return current_; }
    const std::vector<std::unique_ptr<TParamsByRow>>& Values() const { return values_; }
    int ParamIndex(const std::string& Name) const;

    // The parameter dialog of the current value set: OK takes the entered
    // values, cancel restores the values as they were.
    bool EditParams();
    bool ShowParamsDialog() { return EditParams(); }

    // The editor windows of the models and of one model's parameters; the
    // costing windows install them (nothing before).
    static std::function<void()>& ModelSettingsWindow();
    static std::function<void(int IdModel)>& ParamSettingsWindow();
    void ShowModelSettings();
    void ShowParamSettings(int IdModel);
    void RecalcAll();
    // The dialog, built by LoadModel (none before).
    qx::ui::Form* ParamForm() { return paramForm_.get(); }
    // Takes a changed field's value (the exit of an entry field).
    void ParamEditExit(qx::ui::Control* Field);

private:
    TcsParserFormula& parser();
    bool loaded() const { return IdModel > 0 && ParamCount > 0; }
    qx::db::Value placeholder(const std::string& Name);
    bool execStatement(const std::string& Sql, std::string& Error);
    void diagnostics(const std::string& Sql);
    bool refuseUnguarded(const std::string& Sql, bool ParamStatement);
    void buildParamForm();
    void refreshFields();
    void paintFields(qx::ui::Control* Exited);
    double fieldValue(int Index) const;
    void recomputeFirstInvalid();

    std::vector<std::unique_ptr<TParamsByRow>> values_;
    TParamsByRow* current_ = nullptr;
    std::unique_ptr<TcsParserFormula> ownParser_;
    std::unique_ptr<qx::ui::Form> paramForm_;
    qx::ui::Control* okButton_ = nullptr;
    qx::ui::Control* firstEdit_ = nullptr;
    qx::ui::Control* fieldBox_ = nullptr;
};
