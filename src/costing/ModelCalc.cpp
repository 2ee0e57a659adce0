/*
 * Calculates the parameters of a costing model for the rows of a document. LoadModel reads the
 * model and its ordered parameters, SelectRow or LoadValues then makes a value set per row, and
 * Calculate runs the formulas and the closing script on the set current_ points to. Formulas,
 * validity rules and SQL placeholders go through EvalExpression, so whichever row is selected
 * decides what they see. EditParams shows the same set in a dialog, and SaveValues writes the sets
 * back. ResetForDoc comes first for a new document, because it drops the sets and the model of the
 * previous one.
 */
#include "costing/ModelCalc.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"
#include "platform/db/Value.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/value/Keys.h"
#include "platform/ui/Menus.h"
#include "reports/csParserFormula.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/csStatusBar.h"
#include "platform/ui/Containers.h"
#include "platform/os/TextCase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// Latin letters only: string literals with Cyrillic text keep their case.
using qx::os::upperLatin;

// Strips spaces and control characters (codes below 33) from both ends. The cast to unsigned char
// matters: with a signed char the bytes of Cyrillic letters would be negative and be cut off too.
std::string trimControl(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) < 33) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) --e;
    return std::string(s.substr(b, e - b));
}

// Carriage returns are dropped and blank lines inside the text are kept, while a final line break
// adds no empty line: "A\r\n\r\nB\r\n" gives "A", "" and "B". Empty text gives no lines, which
// Calculate reads as a model without a script.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Tells an SQL statement from a formula by its first six letters. The length test comes first
// because a shorter text such as "SEL" would otherwise be found inside the list of verbs.
bool isStatementVerb(const std::string& text) {
    const std::string head = upperLatin(trimControl(text)).substr(0, 6);
    return head.size() == 6 && std::string("SELECT,INSERT,DELETE,UPDATE").find(head) != std::string::npos;
}

// Brings a field to the few kinds that formulas work with: null, floating number, date or text.
// Integer and decimal columns both become floating numbers, so a formula gets the same kind from
// either.
Variant fieldVariant(const qx::db::Field& f) {
    if (f.isNull()) return Variant::null();
    if (qx::db::isNumericType(f.type())) return Variant(f.asFloat());
    if (qx::db::isDateType(f.type())) return Variant(f.asDateTime());
    if (f.type() == qx::db::FieldType::String || f.type() == qx::db::FieldType::Memo) return Variant(f.asString());
    return f.value();
}

// Turns the result of a formula or query into the number a parameter holds. An empty value counts
// as 0 and a date becomes its day number with the time as fraction, which is how date parameters
// are kept in the same double as prices.
double number(const Variant& v) {
    if (v.isEmpty()) return 0;
    if (const TDateTime* d = v.asDate()) return d->Value;
    if (v.isText()) return StrToFloatSafe(*v.asText());
    return v.asDouble();
}

qx::ui::Color fieldColor(bool manual) { return manual ? qx::ui::color::Green : qx::ui::color::WindowText; }

} // namespace

TModelCalc::TModelCalc() : DataBaseName(MainConnectionName) {}

TModelCalc::~TModelCalc() = default;

// The function-local static is one slot shared by every TModelCalc, handed out by reference so
// that the window's owner can assign its opener. Until then the slot is empty and
// ShowModelSettings does nothing.
std::function<void()>& TModelCalc::ModelSettingsWindow() {
    static std::function<void()> open;
    return open;
}

std::function<void(int)>& TModelCalc::ParamSettingsWindow() {
    static std::function<void(int)> open;
    return open;
}

void TModelCalc::ShowModelSettings() {
    if (ModelSettingsWindow()) ModelSettingsWindow()();
}

void TModelCalc::ShowParamSettings(int Model) {
    if (ParamSettingsWindow() && Model > 0) ParamSettingsWindow()(Model);
}

// Chooses the parser by precedence: the one assigned to this object, then the shop's, then a
// private one made and prepared on first use. The first two may be shared with other code, which
// is why the methods that replace OnGetValue put the previous handler back.
TcsParserFormula& TModelCalc::parser() {
    if (Parser) return *Parser;
    if (MainShop && MainShop->ParserFormula) return *MainShop->ParserFormula;
    if (!ownParser_) {
        ownParser_ = std::make_unique<TcsParserFormula>();
        ownParser_->Prepare();
    }
    return *ownParser_;
}

// Takes the new document id before the early return, so it is right even when no model was loaded.
// The value sets and current_ go together, because current_ points into them. Clearing ShownErrors
// lets the same message appear again for the next document.
void TModelCalc::ResetForDoc(int NewIdMain) {
    IdMain = NewIdMain;
    if (IdModel == 0 && Params.empty()) return;
    Params.clear();
    values_.clear();
    current_ = nullptr;
    ScriptLines.clear();
    ShownErrors.clear();
    Description.clear();
    FirstInvalid = -1;
    CurrentRowId = 0;
    ParamCount = 0;
    IdModel = 0;
}

// Reads the model's heading, then its parameters, then builds the entry fields. IdModel stays 0
// until at least one parameter has been read, so a failed load does not leave the id of the
// previous model behind. A missing model is reported for a positive id; for 0 or less the method
// just returns false.
bool TModelCalc::LoadModel(int NewIdModel) {
    Params.clear();
    values_.clear();
    current_ = nullptr;
    ParamCount = 0;
    IdModel = 0;
    TqxSqlConnection& conn = ConnectionByName(DataBaseName);
    TcsViewQuery m;
    m.SetSQLConnection(&conn);
    m.SetSQL("SELECT * FROM ModelCalc WHERE Id = :IdModel");
    OpenByParam(&m, "IdModel", Variant(NewIdModel));
    if (m.isEmpty()) {
        if (NewIdModel > 0) ShowWarning("Модель калькуляции -> " + std::to_string(NewIdModel) + " не описана ");
        return false;
    }
    auto text = [&](const qx::db::DataSet& d, const char* name) {
        const qx::db::Field* f = d.findField(name);
        return f && !f->isNull() ? f->asString() : std::string();
    };
    // A column that is null or absent gives the fallback. A parameter with nothing filled in
    // therefore gets 10 digits, 2 decimals, and is enabled and visible.
    auto integer = [&](const qx::db::DataSet& d, const char* name, int fallback) {
        const qx::db::Field* f = d.findField(name);
        return f && !f->isNull() ? f->asInteger() : fallback;
    };
    ModelName = text(m, "Name");
    Description = text(m, "Description");
    UpdateSQL = text(m, "UpdateSQLText");
    // Cleared before the script is examined, so a model without one does not run the script of the
    // model loaded before it.
    ScriptLines.clear();
    const std::string script = Trim(text(m, "AutoCalcScript"));
    // The editor's empty template counts as no script.
    if (!script.empty() && UpperCaseRus(trimControl(script)) != "BEGIN\r\n\r\nEND" &&
        upperLatin(std::string(trimControl(script))) != "BEGIN\n\nEND")
        ScriptLines = splitLines(script);
    m.close();

    // The parameter table is named by a property; only a plain name of a
    // table of the database may stand in the statement.
    if (!qx::db::isPlainIdentifier(ParamTableName) ||
        SelectOneValue(DataBaseName, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T",
                       {{"T", qx::db::Value(upperLatin(ParamTableName))}})
                .asInt64() == 0) {
        ShowError("Таблица параметров модели калькуляции " + ParamTableName + " не найдена");
        return false;
    }
    TcsViewQuery p;
    p.SetSQLConnection(&conn);
    // NPosition decides more than the order on screen: Calculate goes through the list by index. A
    // formula reading a parameter further down gets the value that parameter held before this
    // pass.
    p.SetSQL("SELECT * FROM " + qx::db::sqlIdentifier(ParamTableName) +
             " WHERE IdModelCalc = :IdModel ORDER BY NPosition");
    OpenByParam(&p, "IdModel", Variant(NewIdModel));
    for (; !p.eof(); p.next()) {
        TParamDescr d;
        d.NPosition = integer(p, "NPosition", 0);
        // Names are held in upper case because ParamIndex upper-cases just the name it is asked
        // for and then compares exactly.
        d.Name = upperLatin(Trim(text(p, "Name")));
        d.Description = text(p, "Description");
        d.KindParam = integer(p, "KindParam", 0);
        d.Formula = text(p, "Formula");
        d.ValidValue = text(p, "ValidValue");
        d.DoStore = integer(p, "DoStore", 0) == 1;
        d.NDigit = integer(p, "NDigit", 10);
        d.NDecimal = integer(p, "NDecimal", 2);
        d.UpdateSQLText = text(p, "UpdateSQLText");
        d.Enabled = integer(p, "Enabled", 1) == 1;
        d.Visible = integer(p, "Visible", 1) == 1;
        Params.push_back(std::move(d));
    }
    ParamCount = static_cast<int>(Params.size());
    if (ParamCount == 0) {
        ShowWarning("Ошибка: Для модели калькуляции -> " + std::to_string(NewIdModel) + " не описаны параметры ");
        return false;
    }
    IdModel = NewIdModel;
    FirstInvalid = -1;
    buildParamForm();
    return true;
}

// Finds a parameter whatever the case of its Latin letters; other letters must match exactly.
// Returns -1 for an unknown name, which callers test before indexing, and the first match if a
// name occurs twice.
int TModelCalc::ParamIndex(const std::string& Name) const {
    const std::string u = upperLatin(Name);
    for (size_t i = 0; i < Params.size(); ++i)
        if (Params[i].Name == u) return static_cast<int>(i);
    return -1;
}

// Makes the value set of a row current, adding one when the row has none. The row id is remembered
// even without a model, so EditParams can select it later. Moving to another row drops the invalid
// mark, as that mark belongs to the values of the row being left.
void TModelCalc::SelectRow(int IdRow) {
    if (IdRow != CurrentRowId) {
        CurrentRowId = IdRow;
        FirstInvalid = -1;
    }
    if (!loaded()) return;
    TParamsByRow* set = nullptr;
    for (auto& v : values_)
        if (v->IdDoc == IdRow) set = v.get();
    if (!set) {
        // The sets are held by pointer, so growing the vector moves the pointers and not the sets,
        // and an address kept in current_ stays valid.
        values_.push_back(std::make_unique<TParamsByRow>());
        set = values_.back().get();
    }
    set->IdDoc = IdRow;
    // Brings the set to one value per parameter. SumParam, SaveValues and the dialog index it by
    // parameter number without checking its size.
    if (set->Params.size() != Params.size()) set->Params.resize(Params.size());
    current_ = set;
}

// Fills the value sets from the database, for the document in IdMain and the model already loaded.
// Rows come ordered by IdDoc and each is selected as it is read, so the last one read stays
// current and the caller must select the row it wants to work on.
void TModelCalc::LoadValues() {
    if (!loaded()) return;
    TcsViewQuery q;
    q.SetSQLConnection(&ConnectionByName(DataBaseName));
    // "+ 0" keeps the server from walking the index for the order where
    // the enterprise asks for it.
    q.SetSQL(std::string("SELECT * FROM ModelCalcValue WHERE IdMain = :IdMain ORDER BY IdDoc") +
             (MainShop && MainShop->ExcludeIndexInOrder ? " + 0" : ""));
    OpenByParam(&q, "IdMain", Variant(IdMain));
    // Nothing stored yet: row 0 gets a set of its own, and the flag makes EditParams calculate the
    // parameters before it shows them.
    if (q.isEmpty()) {
        SelectRow(0);
        NoStoredValues = true;
        return;
    }
    NoStoredValues = false;
    for (; !q.eof(); q.next()) {
        const int idDoc = q["IdDoc"].isNull() ? 0 : q["IdDoc"].asInteger();
        if (idDoc == -1) continue;
        SelectRow(idDoc);
        const std::string name = q["ParamName"].isNull() ? std::string() : q["ParamName"].asString();
        // Values are tied to parameters by name, not by position, so reordering a model keeps
        // them. A stored name the model no longer has is reported and skipped.
        const int index = ParamIndex(Trim(name));
        if (index < 0) {
            ShowWarning("Параметр " + name + " не найден в CurParam!");
            continue;
        }
        TParamCalc& v = current_->Params[static_cast<size_t>(index)];
        v.Value = q["ParamValue"].isNull() ? 0 : q["ParamValue"].asFloat();
        v.IsManualChange = !q["IsManualChange"].isNull() && q["IsManualChange"].asInteger() == 1;
    }
}

// Resolves a name used in a formula. Without a dot it is one of the ids or a parameter of the
// current row, and an unknown one comes back as its own text. With a dot the part before it picks
// the source: "Doc.Price" is split into "DOC." and "PRICE". An unknown prefix or a missing MAIN
// value gives an empty value, which number() reads as 0.
Variant TModelCalc::VariableValue(const std::string& RawName) {
    const std::string Name = upperLatin(RawName);
    const size_t dot = Name.find('.');
    if (dot == std::string::npos) {
        if (Name == "IDDOC") return Variant(current_ ? current_->IdDoc : 0);
        if (Name == "IDLABEL") return Variant(current_ ? current_->IdLabel : 0);
        if (Name == "IDMAIN") return Variant(IdMain);
        const int index = ParamIndex(Name);
        if (index >= 0 && current_) return Variant(current_->Params[static_cast<size_t>(index)].Value);
        return Variant(RawName);
    }
    const std::string prefix = Name.substr(0, dot + 1);
    const std::string rest = Name.substr(dot + 1);
    if (prefix == "LABEL.") {
        ShowErrorOnce("Ошибка при вычислении параметра <" + Name +
                      ">. Недопустимо использование значений из таблицы LABEL");
        return Variant(0.0);
    }
    if (prefix == "DOC.") {
        // Values supplied in DocValues win over the field of the same name in DocTable, and they
        // also work when no table is attached.
        if (auto it = DocValues.find(rest); it != DocValues.end()) return it->second;
        if (!DocTable) {
            ShowErrorOnce("Ошибка при вычислении параметра <" + Name +
                          ">. Недопустимо использование значений из таблицы DOC");
            return Variant(0.0);
        }
        const qx::db::Field* f = DocTable->findField(rest);
        if (!f) {
            ShowErrorOnce("Ошибка при вычислении параметра <DOC." + rest + ">. В таблице DOC не найдено поле " + rest);
            return Variant(0.0);
        }
        return fieldVariant(*f);
    }
    if (prefix == "MAIN.") {
        auto it = MainValues.find(rest);
        return it == MainValues.end() ? Variant() : it->second;
    }
    if (prefix == "SUM.") return Variant(SumParam(rest));
    return Variant();
}

// Adds up one parameter over all value sets in memory, row 0 included when it has one. Rows not
// yet recalculated in the current pass contribute the values they hold now, so a SUM. formula
// depends on the order in which the caller goes through the rows.
double TModelCalc::SumParam(const std::string& Name) {
    if (!loaded()) return 0;
    const int index = ParamIndex(Name);
    if (index < 0) {
        ShowWarning("Параметр " + Name + " не описан. Вычисление суммы не возможно");
        return 0;
    }
    double sum = 0;
    for (const auto& v : values_) sum += v->Params[static_cast<size_t>(index)].Value;
    return sum;
}

// Keeps the lowest index: after marks for 4, 2 and 5 the field holds 2. It is therefore one
// position and not a list, and clearing it needs a new scan by recomputeFirstInvalid.
void TModelCalc::MarkInvalid(int Index) {
    if (FirstInvalid == -1 || Index < FirstInvalid) FirstInvalid = Index;
}

// Compares the full text, so a formula that fails on fifty rows with the same message opens one
// dialog. The list lasts until ResetForDoc clears it.
void TModelCalc::ShowErrorOnce(const std::string& Text) {
    if (std::find(ShownErrors.begin(), ShownErrors.end(), Text) != ShownErrors.end()) return;
    ShownErrors.push_back(Text);
    ShowError(Text);
}

// Evaluates a SELECT or a formula for the current row and returns a number; blank text gives 0.
// The two fail differently: a query reports its error once and yields 0, while a formula throws,
// so callers outside a try block must be ready for that.
double TModelCalc::EvalExpression(const std::string& Source) {
    const std::string text = upperLatin(Trim(Source));
    if (trimControl(text).empty()) return 0;
    if (text.compare(0, 6, "SELECT") == 0) {
        try {
            TcsViewQuery q;
            q.SetSQLConnection(&ConnectionByName(DataBaseName));
            q.SetSQL(text);
            // Placeholders are filled through placeholder(), which comes back to this method for
            // names other than the ids. A query can thus use a parameter of the model by writing
            // its name after a colon.
            for (const std::string& name : qx::db::parseNamedParams(text).names) q.ParamByName(name) = placeholder(name);
            q.open();
            // The answer is the first field of the first row. No row or a null counts as 0.
            if (q.isEmpty() || q.fieldCount() == 0 || q.field(0).isNull()) return 0;
            return number(fieldVariant(q.field(0)));
        } catch (const std::exception& e) {
            ShowErrorOnce("Ошибка при выполнении запроса: " + text + ": " + e.what());
            return 0;
        }
    }
    TcsParserFormula& p = parser();
    std::vector<std::string> lines = splitLines(text);
    p.ExtractVariables(lines, false);
    for (const std::string& name : p.VariableNames) {
        // Names the model does not know stay for the parser's own lookup
        // (report variables, functions' words).
        if (name.find('.') == std::string::npos && name != "IDDOC" && name != "IDLABEL" && name != "IDMAIN" &&
            ParamIndex(name) < 0)
            continue;
        // Report variables are the parser's own: a value set here would hide them.
        if (name.compare(0, 3, "FR.") == 0) continue;
        p.Interpretator->Variables.Set(name, VariableValue(name));
    }
    // The handler answers names met during evaluation that were not set beforehand. The old one is
    // put back before the error is thrown further down, so a failing formula does not leave a
    // handler bound to this object in a shared parser.
    auto previous = p.OnGetValue;
    p.OnGetValue = [this](const std::string& Name, Variant& Value) {
        if (upperLatin(Name).find('.') != std::string::npos || ParamIndex(Name) >= 0) Value = VariableValue(Name);
    };
    std::string error;
    Variant result;
    p.Evaluate(lines, error, result);
    p.OnGetValue = previous;
    // A script formula may set other parameters: they take the value and
    // keep it.
    if (current_)
        for (const std::string& name : p.Interpretator->Variables.Names()) {
            const int index = ParamIndex(name);
            if (index < 0) continue;
            const Variant v = p.Interpretator->Variables.Get(name);
            if (v.isEmpty()) continue;
            TParamCalc& pc = current_->Params[static_cast<size_t>(index)];
            // Rounds before comparing, so a value already held at the parameter's precision is not
            // taken for an assignment. With 2 decimals and 12.35 held, 12.3500001 changes nothing,
            // while 12.4 is stored and marked, and CalcParam then leaves it alone.
            const double rounded = RoundToDigits(Params[static_cast<size_t>(index)].NDecimal, number(v));
            if (rounded != pc.Value) {
                pc.Value = rounded;
                pc.IsManualChange = true;
            }
        }
    if (!error.empty()) throw std::runtime_error(error);
    return number(result);
}

// Recalculates one parameter unless its value is marked as manual, then checks its rule in both
// cases, since a manual value can break it too. With 2 decimals, 10 / 3 is stored as 3.33. When
// the formula throws, the value from before stays and is returned.
double TModelCalc::CalcParam(int Index) {
    if (!current_ || Index < 0 || Index >= ParamCount) return 0;
    const TParamDescr& d = Params[static_cast<size_t>(Index)];
    TParamCalc& v = current_->Params[static_cast<size_t>(Index)];
    try {
        if (!v.IsManualChange) v.Value = RoundToDigits(d.NDecimal, EvalExpression(d.Formula));
        if (AfterCalc) AfterCalc(d.Name, v.Value);
        if (!Trim(d.ValidValue).empty()) {
            // A rule holds when it gives exactly 1. A parameter that is valid again may have
            // hidden a later invalid one: with 1 and 3 both invalid the mark is 1, and once 1 is
            // put right the scan moves it to 3.
            if (EvalExpression(d.ValidValue) != 1) MarkInvalid(Index);
            else if (FirstInvalid == Index) recomputeFirstInvalid();
        }
    } catch (const std::exception& e) {
        // A formula that fails must not silently give a price of 0: the
        // parameter is marked and the failure told once per document.
        MarkInvalid(Index);
        ShowErrorOnce("Ошибка при вычислении параметра <" + d.Name + ">: " + e.what());
    }
    return v.Value;
}

// Checks the rules from the first parameter on, against the values as they stand and without
// recalculating formulas. It stops at the first rule that does not give 1. A rule that throws
// counts as not met, and a parameter without a rule is passed over.
void TModelCalc::recomputeFirstInvalid() {
    // A parameter that became valid clears the mark only when no other
    // parameter is still invalid.
    FirstInvalid = -1;
    if (!current_) return;
    for (int i = 0; i < ParamCount; ++i) {
        const TParamDescr& d = Params[static_cast<size_t>(i)];
        if (Trim(d.ValidValue).empty()) continue;
        bool ok = false;
        try {
            ok = EvalExpression(d.ValidValue) == 1;
        } catch (const std::exception&) {
        }
        if (!ok) {
            FirstInvalid = i;
            return;
        }
    }
}

// Runs the formulas after FromIndex, then the model's script once. Passing -1 calculates
// everything; after an edit of parameter 1 in a model of five, 2, 3 and 4 follow, so the value
// just typed is not touched.
void TModelCalc::Calculate(int FromIndex) {
    if (!loaded() || !current_) return;
    for (int i = FromIndex + 1; i < ParamCount; ++i) CalcParam(i);
    if (ScriptLines.empty()) return;
    TcsParserFormula& p = parser();
    // The script's plain names are the parameters and its own variables.
    p.ExtractVariables(ScriptLines, false);
    auto previous = p.OnGetValue;
    p.OnGetValue = [this](const std::string& Name, Variant& Value) {
        const std::string u = upperLatin(Name);
        // The script may assign row fields the row does not have (its
        // results): asked for one, it gets no value rather than an error.
        if (u.rfind("DOC.", 0) == 0 && !DocValues.count(u.substr(4)) && !(DocTable && DocTable->findField(u.substr(4))))
            return;
        if (u.find('.') != std::string::npos || ParamIndex(u) >= 0 || u == "IDDOC" || u == "IDLABEL" || u == "IDMAIN")
            Value = VariableValue(u);
    };
    std::string error;
    Variant result;
    // What the script assigns stays in the interpreter's variables. This method copies nothing
    // back into the row; the caller fetches results by name through ScriptVariable.
    p.RunFormulaScript(ScriptLines, error, result);
    p.OnGetValue = previous;
    if (!error.empty()) ShowErrorOnce("Ошибка в скрипте автоматического расчета модели калькуляции " + ModelName + ": " + error);
}

// Reads a variable left in the interpreter by the last run, so call it right after Calculate,
// before another evaluation uses the same parser. False means the variable does not exist or is
// empty; in the second case Value has been overwritten all the same.
bool TModelCalc::ScriptVariable(const std::string& Name, Variant& Value) {
    TcsParserFormula& p = parser();
    if (!p.Interpretator || !p.Interpretator->Variables.Exists(Name)) return false;
    Value = p.Interpretator->Variables.Get(Name);
    return !Value.isEmpty();
}

// Drops the sets of rows that are no longer in the document. Ids are compared as decimal text
// after trimming, so "12 " keeps row 12. Row 0 stays whatever the list holds.
void TModelCalc::KeepRows(const std::vector<std::string>& IdList) {
    if (!loaded()) return;
    std::vector<std::unique_ptr<TParamsByRow>> kept;
    for (auto& v : values_) {
        const bool keep = v->IdDoc == 0 || std::any_of(IdList.begin(), IdList.end(), [&](const std::string& s) {
                              return Trim(s) == std::to_string(v->IdDoc);
                          });
        // Moving the pointer leaves the set itself in place, so current_ stays good for a kept
        // row. For a dropped one it is cleared before the old vector destroys the set.
        if (keep) kept.push_back(std::move(v));
        else if (v.get() == current_) current_ = nullptr;
    }
    values_ = std::move(kept);
}

// Works on memory alone. The stored values of the row disappear with the next SaveValues, which
// rewrites the whole document.
void TModelCalc::DeleteRow(int IdRow) {
    if (!loaded()) return;
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if ((*it)->IdDoc == IdRow) {
            if (it->get() == current_) current_ = nullptr;
            values_.erase(it);
            return;
        }
}

// Removes the document's values from the database and leaves the sets in memory as they are. A
// failure goes to LastError without a dialog, so showing it is up to the caller.
bool TModelCalc::DeleteStoredValues() {
    LastError.clear();
    try {
        TqxSqlConnection& conn = ConnectionByName(DataBaseName);
        OwnGlobalTransaction tx(conn);
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL("DELETE FROM ModelCalcValue WHERE IdMain = :IdMain");
        q.ParamByName("IdMain") = qx::db::Value(IdMain);
        q.ExecSQL();
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

// Replaces all stored values of the document: delete first, then one insert per row and storable
// parameter, under a single commit. An error on any insert skips that commit. Without a model it
// returns true and leaves the stored values alone.
bool TModelCalc::SaveValues() {
    LastError.clear();
    if (!loaded()) return true;
    try {
        TqxSqlConnection& conn = ConnectionByName(DataBaseName);
        OwnGlobalTransaction tx(conn);
        {
            TcsViewQuery del;
            del.SetSQLConnection(&conn);
            del.SetSQL("DELETE FROM ModelCalcValue WHERE IdMain = :IdMain");
            del.ParamByName("IdMain") = qx::db::Value(IdMain);
            del.ExecSQL();
        }
        TcsViewQuery ins;
        ins.SetSQLConnection(&conn);
        ins.SetSQL("INSERT INTO ModelCalcValue (Id, IdMain, IdModelCalc, IdDoc, ParamName, ParamValue, IsManualChange) "
                   "VALUES (GEN_ID(MODELCALCVALUE, 1), :IdMain, :IdModelCalc, :IdDoc, :ParamName, :ParamValue, "
                   ":IsManualChange)");
        for (const auto& set : values_)
            for (size_t i = 0; i < Params.size(); ++i) {
                // Parameters not meant for storing are left out, so after the next LoadValues they
                // hold their initial values until they are calculated.
                if (!Params[i].DoStore) continue;
                ins.ParamByName("IdMain") = qx::db::Value(IdMain);
                ins.ParamByName("IdModelCalc") = qx::db::Value(IdModel);
                ins.ParamByName("IdDoc") = qx::db::Value(set->IdDoc);
                ins.ParamByName("ParamName") = qx::db::Value(Params[i].Name);
                ins.ParamByName("ParamValue") = qx::db::Value(set->Params[i].Value);
                ins.ParamByName("IsManualChange") = qx::db::Value(set->Params[i].IsManualChange ? 1 : 0);
                ins.ExecSQL();
            }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        LastError = std::string("Ошибка при записи значений модели калькуляции: ") + e.what();
        return false;
    }
}

// True means the statement must not be run; LastError is set and the message has already been
// shown, so callers just return false.
bool TModelCalc::refuseUnguarded(const std::string& Sql, bool ParamStatement) {
    // Statements the administrator wrote change whole tables when the
    // condition is forgotten: an UPDATE or DELETE needs its WHERE.
    const std::string u = UpperCaseRus(Sql);
    const bool changes = u.find("UPDATE") != std::string::npos || u.find("DELETE") != std::string::npos;
    if (!changes || u.find("WHERE") != std::string::npos) return false;
    LastError = ParamStatement ? "Попытка выполнить SQL запрос: \r\r" + Sql + "\r\r без условия WHERE"
                               : "Попытка выполнить SQL запрос: \r" + Sql + "\r без условия Where";
    ShowError(LastError);
    return true;
}

// Supplies the value for one named placeholder of an SQL text. The formula behind a name may
// throw, which is why callers bind placeholders inside their try blocks. Without a current row the
// row ids are 0.
qx::db::Value TModelCalc::placeholder(const std::string& Name) {
    // The ids stay whole numbers; everything else is the value of the
    // formula of that name.
    const std::string u = upperLatin(Name);
    if (u == "IDMAIN") return qx::db::Value(IdMain);
    if (u == "IDDOC") return qx::db::Value(current_ ? current_->IdDoc : 0);
    if (u == "IDLABEL") return qx::db::Value(current_ ? current_->IdLabel : 0);
    return qx::db::Value(EvalExpression(Name));
}

// Runs one statement with its placeholders taken from the current row, so the caller selects the
// row first. It opens no transaction of its own: the caller holds one and commits when this
// returns true.
bool TModelCalc::execStatement(const std::string& Sql, std::string& Error) {
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&ConnectionByName(DataBaseName));
        q.SetSQL(Sql);
        for (const std::string& name : qx::db::parseNamedParams(Sql).names) q.ParamByName(name) = placeholder(name);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

// Offers to show the failed statement with its parameters. The values are evaluated anew rather
// than remembered, so current_ must still be the row the statement was run for.
void TModelCalc::diagnostics(const std::string& Sql) {
    if (!AskQuestion("Диагностика", "Возникла ошибка при выполнении SQL запроса.Показать запрос?")) return;
    std::vector<std::string> lines{"SQL текст: " + Sql};
    int n = 0;
    for (const std::string& name : qx::db::parseNamedParams(Sql).names) {
        std::string num = std::to_string(n++);
        while (num.size() < 3) num = " " + num;
        std::string line = "Параметр № " + num + ", наименование: " + name;
        // Caught per parameter, so one that cannot be evaluated gets a note on its line and the
        // rest are still listed.
        try {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.10g", EvalExpression(name));
            line += std::string(", значение: ") + buf;
        } catch (const std::exception&) {
            line += ", Ошибка при вычислении значения параметра";
        }
        lines.push_back(line);
    }
    ShowInfoMemo(lines, "SQL запрос, вызвавший ошибку");
}

// Runs the model's own statement once, for the row that is current. Having no model or no
// statement counts as success.
bool TModelCalc::ExecModelUpdateSQL() {
    LastError.clear();
    if (!loaded() || trimControl(UpdateSQL).empty()) return true;
    if (refuseUnguarded(UpdateSQL, false)) return false;
    TqxSqlConnection& conn = ConnectionByName(DataBaseName);
    std::string error;
    bool ok = false;
    try {
        OwnGlobalTransaction tx(conn);
        ok = execStatement(UpdateSQL, error);
        // A failed statement comes back as false and not as an exception, so the commit depends on
        // ok. The transaction object ends with this block, before the question to the user is
        // asked.
        if (ok) tx.commit();
    } catch (const std::exception& e) {
        error = e.what();
        ok = false;
    }
    if (ok) return true;
    LastError = "Ошибка при выполнении SQL запроса модели калькуляции: " + error;
    // Asked also inside the caller's transaction (the document's writing):
    // the one who wrote the statement needs to see what it was given.
    diagnostics(UpdateSQL);
    return false;
}

// Runs the parameters' statements in parameter order, each over all value sets, with one commit at
// the end. The first SQL statement that fails stops the run, and a refused one ends it before the
// commit. Errors in formulas are shown and the run goes on.
bool TModelCalc::ExecParamUpdateSQL() {
    LastError.clear();
    if (!loaded()) return true;
    TqxSqlConnection& conn = ConnectionByName(DataBaseName);
    std::string failed, error;
    // The value set the failed statement was given, for the diagnostics.
    TParamsByRow* failedSet = nullptr;
    try {
        OwnGlobalTransaction tx(conn);
        for (const TParamDescr& d : Params) {
            if (trimControl(d.UpdateSQLText).empty()) continue;
            if (!isStatementVerb(d.UpdateSQLText)) {
                // A formula acts through the parameters it assigns.
                for (auto& set : values_) {
                    current_ = set.get();
                    try {
                        EvalExpression(d.UpdateSQLText);
                    } catch (const std::exception& e) {
                        ShowErrorOnce("Ошибка при вычислении параметра <" + d.Name + ">: " + e.what());
                    }
                }
                continue;
            }
            if (refuseUnguarded(d.UpdateSQLText, true)) return false;
            const int row = CurrentRowId;
            for (auto& set : values_) {
                current_ = set.get();
                if (!execStatement(d.UpdateSQLText, error)) {
                    failed = d.UpdateSQLText;
                    failedSet = current_;
                    break;
                }
            }
            // Returns to the row that was selected before. This waits until the loop is over
            // because SelectRow may add a set to values_, which would invalidate the iteration.
            SelectRow(row);
            if (!failed.empty()) break;
        }
        if (failed.empty()) {
            tx.commit();
            return true;
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    LastError = "Ошибка при выполнении SQL запроса параметра модели калькуляции: " + error;
    // Empty when the exception came from elsewhere, such as the commit: there is then no single
    // statement to show.
    if (!failed.empty()) {
        TParamsByRow* const keep = current_;
        // The diagnostics evaluate placeholders for the current row, so the row that failed is put
        // in for the call and the selection is restored afterwards.
        current_ = failedSet;
        diagnostics(failed);
        current_ = keep;
    }
    return false;
}

// ------------------------------------------------------------ the dialog

void TModelCalc::buildParamForm() {
    using namespace qx::ui;
    // The window, its buttons and its menu are made once and reused; the entry fields below are
    // rebuilt for each model that is loaded.
    if (!paramForm_) {
        paramForm_ = std::make_unique<Form>();
        paramForm_->setName("frmParamCalc");
        paramForm_->setCaption("Калькуляция");
        paramForm_->setBounds(0, 0, 344, 400);
        paramForm_->setPosition(FormPosition::ScreenCenter);
        // Lets the form see keys before the focused field does, which the handler for Ctrl+K and
        // Enter relies on.
        paramForm_->setKeyPreview(true);
        auto* menu = paramForm_->make<PopupMenu>("PopupMenu1");
        MenuItem* item = menu->add("Пересчитать все параметры", 0, [this](Component*) { RecalcAll(); });
        item->setName("N1");
        // From the bottom up: the key hints, the buttons, then the fields
        // in a box that scrolls when the model has many.
        auto* status = paramForm_->add<TcsStatusBar>("csStatusBar1");
        status->setAlign(Align::Bottom);
        status->SourcePopupMenu = menu;
        auto* bottom = paramForm_->add<Panel>("Panel2");
        bottom->setAlign(Align::Bottom);
        bottom->setHeight(41);
        bottom->setCaption("");
        bottom->setBevelOuter(Bevel::None);
        auto* right = bottom->add<Panel>("Panel3");
        right->setAlign(Align::Right);
        right->setWidth(176);
        right->setCaption("");
        right->setBevelOuter(Bevel::None);
        auto* ok = right->add<Button>("BtnOk1");
        ok->setCaption("OK");
        ok->setModalResult(mr::Ok);
        ok->setBounds(8, 8, 75, 25);
        auto* cancel = right->add<Button>("BtnCancel1");
        cancel->setCaption("Отмена");
        cancel->setModalResult(mr::Cancel);
        cancel->setCancel(true);
        cancel->setBounds(92, 8, 75, 25);
        okButton_ = ok;
        fieldBox_ = paramForm_->add<ScrollBox>("scrBox1");
        fieldBox_->setAlign(Align::Client);
        fieldBox_->setPopupMenu(menu);
        paramForm_->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
            if (key == 'K' && shift == shift::Ctrl) {
                RecalcAll();
                // Zeroing the key marks it as handled, so the focused field does not receive it as
                // well.
                key = 0;
                return;
            }
            // Enter on an entry field goes on to the next one (the captions
            // are no tab stops).
            Control* active = paramForm_->activeControl();
            if (key == vk::Return && shift::keys(shift) == shift::None && active && active->name().rfind("edt", 0) == 0) {
                paramForm_->selectNext(active, true, true);
                key = 0;
            }
        };
        paramForm_->created();
    }
    Form& f = *paramForm_;
    // The fields of the previous model go.
    std::vector<Component*> old;
    for (Component* c : f.components())
        if (c->name().rfind("lbl", 0) == 0 || c->name().rfind("edt", 0) == 0) old.push_back(c);
    for (auto it = old.rbegin(); it != old.rend(); ++it) delete *it;
    f.setCaption("Калькуляция: " + ModelName);
    firstEdit_ = nullptr;
    int top = 8;
    for (TParamDescr& d : Params) {
        d.Control = nullptr;
        // A hidden parameter keeps a null Control. It is still calculated and stored, and the
        // methods that read or paint fields have to allow for the null.
        if (!d.Visible) continue;
        auto* caption = fieldBox_->add<Edit>("lbl" + d.Name);
        caption->setText(d.Description);
        caption->setColor(color::BtnFace);
        caption->setReadOnly(true);
        caption->setTabStop(false);
        Control* field = nullptr;
        if (d.KindParam != 0) {
            // The "edt" prefix is relied on elsewhere: Enter moves on from fields named so, the
            // clean-up above finds them by it, and ParamEditExit cuts off its three characters to
            // get the parameter's name.
            auto* e = fieldBox_->add<TEditDate>("edt" + d.Name);
            e->setBounds(320 - 85, top, 85, 21);
            field = e;
        } else {
            auto* e = fieldBox_->add<TEditNumber>("edt" + d.Name);
            e->SetDecimalCount(d.NDecimal);
            e->SetLetMinus(true);
            // Leaves room for the minus sign and, with decimals, for the separator: 10 digits with
            // 2 decimals allow 12 characters, 10 digits without decimals allow 11.
            e->SetMaxLength(d.NDecimal > 0 ? d.NDigit + 2 : d.NDigit + 1);
            e->setBounds(320 - 110, top, 110, 21);
            field = e;
        }
        field->setEnabled(d.Enabled);
        field->OnExit = [this](Component* sender) { ParamEditExit(dynamic_cast<Control*>(sender)); };
        d.Control = field;
        if (!firstEdit_ && d.Enabled) firstEdit_ = field;
        // Placed last because its width depends on the field: a number field starts at 320 - 110 =
        // 210, so the caption is 198 wide, ends at 206 and leaves a gap of 4.
        caption->setBounds(8, top, field->bounds().left - 12, 21);
        top += 28;
    }
}

// Reads a field back in the form in which the parameter is held: a date as its whole day number, a
// number rounded to its decimals. An empty date gives 0. So does a parameter without a field,
// hence callers check Control before they store the result.
double TModelCalc::fieldValue(int Index) const {
    const TParamDescr& d = Params[static_cast<size_t>(Index)];
    if (auto* date = dynamic_cast<TEditDate*>(d.Control)) {
        const Variant v = date->GetDate();
        const TDateTime* dt = v.asDate();
        return dt ? std::floor(dt->Value) : 0;
    }
    if (auto* num = dynamic_cast<TEditNumber*>(d.Control)) return RoundToDigits(d.NDecimal, num->GetValue());
    return 0;
}

// Shows the current row's values. A date of 0 appears as an empty field, the counterpart of
// fieldValue, which reads an empty date as 0. Hidden parameters match neither cast and are
// skipped.
void TModelCalc::refreshFields() {
    if (!current_) return;
    for (int i = 0; i < ParamCount; ++i) {
        const TParamDescr& d = Params[static_cast<size_t>(i)];
        const TParamCalc& v = current_->Params[static_cast<size_t>(i)];
        if (auto* date = dynamic_cast<TEditDate*>(d.Control))
            date->SetDate(v.Value == 0 ? Variant::null() : Variant(TDateTime(v.Value)));
        else if (auto* num = dynamic_cast<TEditNumber*>(d.Control))
            num->SetValue(v.Value);
    }
}

// Shows validity and origin by colour: red for the first invalid parameter, green for manual
// values. OK is disabled while a parameter is invalid, so the dialog cannot be accepted with it.
void TModelCalc::paintFields(qx::ui::Control* Exited) {
    if (!current_) return;
    auto paint = [](qx::ui::Control* c, qx::ui::Color color) {
        if (!c) return;
        qx::ui::Font f = c->font();
        f.color = color;
        c->setFont(f);
    };
    if (FirstInvalid == -1) {
        if (okButton_) okButton_->setEnabled(true);
        for (int i = 0; i < ParamCount; ++i)
            paint(Params[static_cast<size_t>(i)].Control, fieldColor(current_->Params[static_cast<size_t>(i)].IsManualChange));
        return;
    }
    if (okButton_) okButton_->setEnabled(false);
    qx::ui::Control* bad = Params[static_cast<size_t>(FirstInvalid)].Control;
    paint(bad, qx::ui::color::Red);
    // While something is invalid just the field being left is recoloured, and not when it is the
    // invalid one, since green would cover the red.
    if (Exited && Exited != bad)
        for (int i = 0; i < ParamCount; ++i)
            if (Params[static_cast<size_t>(i)].Control == Exited && current_->Params[static_cast<size_t>(i)].IsManualChange)
                paint(Exited, qx::ui::color::Green);
}

// Takes over a value typed into a field. The order matters: the value is stored first, then its
// rule is checked against it, then the parameters after it are calculated from it, and the fields
// are refreshed last.
void TModelCalc::ParamEditExit(qx::ui::Control* Field) {
    if (!Field || !current_) return;
    const std::string name = upperLatin(Field->name().substr(3));
    const int index = ParamIndex(name);
    if (index < 0) {
        ShowWarning("Параметр " + name + " не найден в списке");
    } else {
        const double value = fieldValue(index);
        TParamCalc& v = current_->Params[static_cast<size_t>(index)];
        // Passing through a field without changing it must not mark it as manual, because the mark
        // would stop its formula from being calculated.
        if (value != v.Value) {
            v.IsManualChange = true;
            v.Value = value;
            const TParamDescr& d = Params[static_cast<size_t>(index)];
            if (!Trim(d.ValidValue).empty()) {
                // Starts at 0 so that a rule that throws counts as not met.
                double ok = 0;
                try {
                    ok = EvalExpression(d.ValidValue);
                } catch (const std::exception&) {
                }
                if (ok != 1) MarkInvalid(index);
                else if (FirstInvalid == index) recomputeFirstInvalid();
            }
            if (AfterCalc) AfterCalc(d.Name, value);
            Calculate(index);
            refreshFields();
        }
    }
    paintFields(Field);
}

// Goes back to calculated values, dropping what the user typed over a formula.
void TModelCalc::RecalcAll() {
    if (!loaded() || !current_) return;
    // Parameters without a formula keep their mark. An empty formula evaluates to 0, so without
    // the mark the recalculation would replace the user's entry with 0.
    for (int i = 0; i < ParamCount; ++i)
        if (!Trim(Params[static_cast<size_t>(i)].Formula).empty())
            current_->Params[static_cast<size_t>(i)].IsManualChange = false;
    FirstInvalid = -1;
    Calculate(-1);
    refreshFields();
    paintFields(nullptr);
}

// Lets the user edit the current row's parameters and returns true when OK was pressed. The window
// comes from LoadModel, so a model must have been loaded first. Nothing is written to the database
// here; that is left to SaveValues.
bool TModelCalc::EditParams() {
    if (!loaded()) {
        ShowWarning("Ошибка: Для модели калькуляции  не описаны параметры ");
        return false;
    }
    if (!paramForm_) {
        ShowError("Форма калькуляции не создана");
        return false;
    }
    if (!current_) SelectRow(CurrentRowId);
    // Cancel gives back the values and the marks of the user's own values
    // as they were: a mark left behind would freeze a value never taken.
    std::vector<bool> savedMarks;
    for (int i = 0; i < ParamCount; ++i) {
        TParamCalc& v = current_->Params[static_cast<size_t>(i)];
        v.SavedValue = v.Value;
        savedMarks.push_back(v.IsManualChange);
        // Taken after the old value and mark were saved, so Cancel also undoes this first
        // calculation.
        if (NoStoredValues) CalcParam(i);
    }
    refreshFields();
    for (const TParamDescr& d : Params)
        if (d.Control) d.Control->setEnabled(d.Enabled);
    paintFields(nullptr);
    // The form is reused, so the result of its previous run is cleared before it is shown again.
    paramForm_->setModalResult(qx::ui::mr::None);
    if (firstEdit_) paramForm_->setActiveControl(firstEdit_);
    else paramForm_->setActiveControl(okButton_);
    const bool ok = paramForm_->showModal() == qx::ui::mr::Ok;
    // The row's set may have been dropped while the window was open; there is then nothing left to
    // restore or to fill.
    if (!current_) return ok;
    for (int i = 0; i < ParamCount; ++i) {
        TParamCalc& v = current_->Params[static_cast<size_t>(i)];
        if (!ok) {
            v.Value = v.SavedValue;
            // The number of marks was fixed before the window opened, so the index is checked
            // against it in case the parameter list has changed since.
            if (static_cast<size_t>(i) < savedMarks.size()) v.IsManualChange = savedMarks[static_cast<size_t>(i)];
        } else if (Params[static_cast<size_t>(i)].Control) v.Value = fieldValue(i);
    }
    return ok;
}
