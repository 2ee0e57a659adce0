/*
 * Checks a filled goods card and stores it as a row of Label. Check gives the refusals and
 * warnings; Save does not call it, so the caller runs it first. Save turns the state into Values,
 * which feed both the name formula and the SQL parameters, then claims the code and writes the
 * row, its extra tables and its bar codes in one transaction. The exchange file is written after
 * the commit. The free functions that build SQL, names and bar-code differences work on their
 * arguments alone, while the methods share Values, Warnings and FullName.
 */
#include "goods/LabelKartSave.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/DateTime.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"
#include "equipment/csBarCode.h"
#include "goods/ShopLabel.h"
#include "core/script/Expression.h"
#include "trade/core/ShopFormulaEvaluator.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <map>
#include <set>

namespace {

// The Label columns written on every save, whatever the category. The names stay in capitals
// because LabelKartColumns compares capitalised user-field names with them and bindAndRun uses
// them as lookup keys.
const std::vector<std::string>& fixedColumns() {
    static const std::vector<std::string> c = {"IDCATEGORY", "CODE",     "BARCODE",  "FULLNAME",   "FULLNAME_IND",
                                               "ED",         "NP",       "NDS",      "NACENKA",    "NACENKA1",
                                               "NACENKA2",   "LARGEKOEF", "EDLARGE", "IDSKIDKA",   "PARTIAKOEF",
                                               "IDPARENT",   "ISALCOHOL"};
    return c;
}

std::string joinWith(const std::vector<std::string>& Items, const std::string& Sep) {
    std::string out;
    for (const std::string& s : Items) out += (out.empty() ? "" : Sep) + s;
    return out;
}

// Gives each referenced name once, in order of first use: "[A] x [B] [A]" gives A and B. The text
// between the brackets is kept exactly, blanks and case included, because the caller later
// searches the formula for that same text. An opening bracket without a closing one ends the scan.
std::vector<std::string> bracketedRefs(const std::string& Formula) {
    std::vector<std::string> out;
    size_t i = 0;
    while ((i = Formula.find('[', i)) != std::string::npos) {
        const size_t e = Formula.find(']', i + 1);
        if (e == std::string::npos) break;
        const std::string name = Formula.substr(i + 1, e - i - 1);
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
        i = e + 1;
    }
    return out;
}

std::string replaceText(std::string Text, const std::string& What, const std::string& By) {
    // An empty search text is found at every position, so the loop below would not end properly.
    if (What.empty()) return Text;
    size_t p = 0;
    while ((p = Text.find(What, p)) != std::string::npos) {
        Text.replace(p, What.size(), By);
        // Continues after the inserted text, so a replacement that contains the search text is not
        // replaced again without end.
        p += By.size();
    }
    return Text;
}

// Takes off one enclosing pair of quotes: 'abc' becomes abc. A lone quote is shorter than two
// characters and comes back unchanged.
std::string stripQuotes(const std::string& S) {
    if (S.size() >= 2 && S.front() == '\'' && S.back() == '\'') return S.substr(1, S.size() - 2);
    return S;
}

// The column kinds of table Label (RDB$FIELD_TYPE by column name).
std::map<std::string, int> labelColumnTypes() {
    // Keyed by trimmed column name, since the catalogue pads its names with blanks and bindAndRun
    // looks columns up by the bare name.
    std::map<std::string, int> out;
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT r.RDB$FIELD_NAME AS FName, f.RDB$FIELD_TYPE AS FType, "
                                       "f.RDB$FIELD_SCALE AS FScale FROM RDB$RELATION_FIELDS r "
                                       "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                                       "WHERE r.RDB$RELATION_NAME = 'LABEL'");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        // The scale test below moves such columns to the decimal branch of typedValue; otherwise a
        // text like 12.50 would be parsed as an integer.
        int type = int(r.Field(i, "FTYPE").asInt64());
        // Scaled integers hold decimal numbers.
        if (!r.Field(i, "FSCALE").isNull() && r.Field(i, "FSCALE").asInt64() != 0) type = 27;
        out[Trim(r.Field(i, "FNAME").asString())] = type;
    }
    return out;
}

// A value-list text as a parameter of a column of that kind: an empty
// number or date is a null.
qx::db::Value typedValue(int Type, const std::string& Text) {
    // The trimmed copy serves the numeric and date kinds only; text columns get the original text.
    const std::string t = Trim(Text);
    switch (Type) {
    case 7:
    case 8:
    case 16:
        return t.empty() ? qx::db::Value::null() : qx::db::Value(int64_t(StrToIntSafe(t)));
    case 10:
    case 11:
    case 27:
        return t.empty() ? qx::db::Value::null() : qx::db::Value(StrToFloatSafe(t));
    case 12:
    case 35: {
        if (t.empty()) return qx::db::Value::null();
        const TDateTime d = StrToDateTimeSafe(t);
        return qx::db::Value(d);
    }
    default:
        // Text is bound as typed, outer blanks included, and an empty text stays an empty string,
        // not a null.
        return qx::db::Value(Text);
    }
}

} // namespace

// Overwrites the units, taxes and markups of the state, also where the category's column is null:
// those become an empty text or 0. A category that is not found leaves the state untouched.
void ApplyCategoryDefaults(TShopLabel& Goods, TLabelKartState& State) {
    TcsQuery& c = Goods.GetCategory(State.IdCategory, true);
    if (c.isEmpty()) return;
    auto text = [&](const char* f) {
        const qx::db::Field* x = c.findField(f);
        return x && !x->isNull() ? Trim(x->asString()) : std::string();
    };
    auto number = [&](const char* f) {
        const qx::db::Field* x = c.findField(f);
        return x && !x->isNull() ? x->asFloat() : 0.0;
    };
    State.Ed = text("DEFAULTED");
    State.EdLarge = text("DEFAULTEDLARGE");
    State.NP = number("DEFAULTNP");
    State.NDS = number("DEFAULTNDS");
    State.Nacenka1 = number("DEFAULTNACENKA1");
    State.Nacenka2 = number("DEFAULTNACENKA2");
    State.Nacenka = number("DEFAULTNACENKA");
}

// The fixed columns come first, then the user fields that live in Label itself. The result drives
// both the SQL text and the parameters, so a field skipped here keeps its stored value on an
// update.
std::vector<std::string> LabelKartColumns(const std::vector<TUserFieldDefinition>& Fields) {
    std::vector<std::string> out = fixedColumns();
    for (const TUserFieldDefinition& d : Fields) {
        // Fields with an additional table have no column in Label; Save leaves them to the
        // WriteAdditionTables callback.
        if (d.Status < 0 || d.IsVirtual != 0 || d.IsVisible == 0 || !Trim(d.AdditionTableName).empty() ||
            d.FieldType == 12)
            continue;
        // Capitals make the duplicate test work: a user field "ed" becomes ED, is already among
        // the fixed columns and is dropped, so no column is assigned twice.
        const std::string name = UpperCaseRus(Trim(d.FieldName));
        if (name.empty() || std::find(out.begin(), out.end(), name) != out.end()) continue;
        out.push_back(name);
    }
    return out;
}

// For CODE and ED the assignments are CODE = :CODE and ED = :ED. ID is left out of them and serves
// only as the key. The column list must not be empty, which the fixed columns guarantee for lists
// from LabelKartColumns.
std::string LabelKartUpdateSql(const std::vector<std::string>& Columns) {
    std::vector<std::string> sets;
    for (const std::string& c : Columns)
        if (c != "ID") sets.push_back(" " + c + " = :" + c);
    return "UPDATE Label SET " + joinWith(sets, ", ") + " WHERE id = :Id";
}

// For CODE alone this gives the columns ID, CODE, DATESEB and the parameters :ID, :CODE, :DATESEB
// in the same order.
std::string LabelKartInsertSql(const std::vector<std::string>& Columns) {
    std::vector<std::string> cols = {"ID"};
    for (const std::string& c : Columns)
        if (c != "ID") cols.push_back(c);
    // DATESEB is added here and not in the update, so the date is set at creation; the test avoids
    // naming it twice when a user field already brought it.
    if (std::find(cols.begin(), cols.end(), "DATESEB") == cols.end()) cols.push_back("DATESEB");
    std::vector<std::string> params;
    for (const std::string& c : cols) params.push_back(":" + c);
    return "INSERT INTO Label (" + joinWith(cols, ", ") + ") VALUES (" + joinWith(params, ", ") + ")";
}

// Mode 1 only warns about a duplicate, mode 2 demands a code and refuses a duplicate, mode 3
// refuses a duplicate but accepts an empty code, and other modes accept everything. A message
// without Stop is a warning, which Check collects.
TBarCodeVerdict BarCodeUniqueRule(int Unique, const std::string& Code, int OtherCount,
                                  const std::string& BarCodeName) {
    const bool empty = Trim(Code).empty();
    const std::string notUnique = BarCodeName + " не уникален !!!";
    switch (Unique) {
    case 1:
        if (!empty && OtherCount > 0) return {false, notUnique};
        return {};
    case 2:
        if (empty) return {true, "Параметр '" + BarCodeName + "' обязателен для ввода"};
        if (OtherCount > 0) return {true, notUnique};
        return {};
    case 3:
        if (!empty && OtherCount > 0) return {true, notUnique};
        return {};
    default:
        return {};
    }
}

// Compares trimmed codes as sets, so line order and repeated lines do not matter, and the main
// code is always wanted. With stored rows 1:A, 2:A, 3:B and wanted A, C, row 1 stays, rows 2 and 3
// are deleted and C is inserted.
TBarCodeChanges BarCodeChanges(const std::vector<TBarCodeRow>& Stored, const std::vector<std::string>& MemoLines,
                               const std::string& MainCode) {
    std::set<std::string> stored, wanted;
    for (const TBarCodeRow& r : Stored)
        if (!Trim(r.BarCode).empty()) stored.insert(Trim(r.BarCode));
    for (const std::string& l : MemoLines)
        if (!Trim(l).empty()) wanted.insert(Trim(l));
    if (!Trim(MainCode).empty()) wanted.insert(Trim(MainCode));
    TBarCodeChanges out;
    // Equal sets mean no writes at all, so repeated rows by themselves cause no change.
    if (stored == wanted) return out;
    for (const TBarCodeRow& r : Stored) {
        // A matched code is erased from the wanted set, so a second row with the same code finds
        // nothing and is deleted; what remains at the end is what has to be inserted.
        auto it = wanted.find(Trim(r.BarCode));
        if (it == wanted.end()) out.Delete.push_back(r.Id);
        else wanted.erase(it);
    }
    out.Insert.assign(wanted.begin(), wanted.end());
    return out;
}

// A plain formula is a template: "[NAME] [ED]" with Milk and l gives "Milk l". A formula wholly
// enclosed in braces is an expression to calculate. User values win over card values, and an
// unknown name gives an empty text. The result is trimmed; a failed expression gives an empty
// name, which Save refuses.
std::string LabelKartFullName(const std::string& Formula, const TRecordStrings& UserValues, const TFieldList& Values,
                              bool ReplaceDoubleSpaces) {
    const bool braced = Formula.size() >= 2 && Formula.front() == '{' && Formula.back() == '}';
    std::map<std::string, std::string> value;
    for (const std::string& ref : bracketedRefs(Formula)) {
        // The lookup uses the trimmed, capitalised name, but the map keeps the reference as
        // written, so "[ name ]" finds NAME and is still replaced in the formula.
        const std::string key = UpperCaseRus(Trim(ref));
        const int line = UserValues.IndexOfName(key);
        if (line >= 0) {
            const std::string v = TRecordStrings::ValueOf(UserValues[line].Text);
            // The quotes are kept for an expression because they mark the value as text when its
            // type is chosen below.
            value[ref] = braced ? v : stripQuotes(v);
        } else if (Values.Has(key)) {
            value[ref] = Values.Value(key);
        } else {
            value[ref] = "";
        }
    }
    std::string name;
    if (!braced) {
        name = Formula;
        for (const auto& [ref, v] : value) name = replaceText(name, "[" + ref + "]", v);
    } else {
        // The values reach the expression bound to their names, so a quote
        // inside a value stays text. "[NAME]" becomes the name itself.
        std::string text = Formula.substr(1, Formula.size() - 2);
        std::map<std::string, Variant> bound;
        int n = 0;
        for (const auto& [ref, v] : value) {
            // Numbers follow the sorted order of the references, not their order in the formula:
            // in {[NAME] + [ED]} ED becomes LKV_1 and NAME becomes LKV_2. The names are in
            // capitals because the resolver capitalises what it is asked for.
            const std::string var = "LKV_" + std::to_string(++n);
            text = replaceText(text, "[" + ref + "]", var);
            const std::string t = Trim(v);
            bool number = !t.empty();
            for (char c : t)
                if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-')) number = false;
            // A bare 12 is bound as a number, so arithmetic works on it. A quoted '12' fails the
            // digit test because of its quotes and is bound as the text 12.
            bound[var] = number ? Variant(StrToFloatSafe(t)) : Variant(stripQuotes(v));
        }
        qx::script::Resolver r;
        r.value = [&](const std::string& Name, Variant& V) {
            auto it = bound.find(UpperCaseRus(Name));
            if (it == bound.end()) return false;
            V = it->second;
            return true;
        };
        if (const auto& eval = ShopFormulaEvaluator()) {
            // The business object's evaluator: report variables and functions too.
            std::string error;
            Variant result;
            name = eval(text, r.value, false, error, result) ? result.toString() : std::string();
        } else {
            try {
                name = qx::script::Expression::calculate(text, r).toString();
            } catch (const std::exception&) {
                name.clear();
            }
        }
    }
    // An empty value leaves the blanks on both sides of it next to each other; each run of blanks
    // is cut to one.
    if (ReplaceDoubleSpaces) {
        std::string out;
        for (char ch : name)
            if (!(ch == ' ' && !out.empty() && out.back() == ' ')) out += ch;
        name = out;
    }
    return Trim(name);
}

// ---------------------------------------------------------------------------

int TLabelKartSave::barCodeOtherCount(const std::string& Code, int IdLabel) {
    // Looks in LabelBarCode when items may have several codes, otherwise in Label itself. The
    // item's own rows are excluded, so saving it unchanged does not count as a duplicate.
    const std::string sql = goods_.SeveralBarCodes()
                                ? "SELECT COUNT(*) AS Cnt FROM LabelBarCode WHERE BarCode = :BarCode AND IdLabel <> :IdLabel"
                                : "SELECT COUNT(*) AS Cnt FROM Label WHERE BarCode = :BarCode AND Id <> :IdLabel";
    const qx::db::Value v =
        SelectOneValue(MainConnectionName, sql, {{"BarCode", qx::db::Value(Code)}, {"IdLabel", qx::db::Value(IdLabel)}});
    return v.isNull() ? 0 : int(v.asInt64());
}

namespace {

// The record-lock table name under which a goods code being saved is claimed.
constexpr const char* kCodeClaims = "LABEL_CODE";

} // namespace

// Called twice: by Check for an early answer to the user, and by Save under the code's claim,
// where the answer decides.
int TLabelKartSave::codeOtherCount(const TLabelKartState& State) {
    // The code is compared as typed (trailing blanks count).
    const std::string sql = State.IsNew ? "select count(id) from label where code = :Code"
                                        : "select count(id) from label where code = :Code and Id + 0 <> :Id";
    TSqlParamValues p = {{"Code", qx::db::Value(State.Code)}};
    // The statement for a new item has no :Id, as there is no stored row to exclude.
    if (!State.IsNew) p.push_back({"Id", qx::db::Value(State.RecordId)});
    const qx::db::Value v = SelectOneValue(MainConnectionName, sql, p);
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

// Stops at the first refusal, with its text in Message and the control to go to in Focus. Warnings
// do not stop the save; they gather in Warnings, which each call clears first.
bool TLabelKartSave::Check(const TLabelKartState& State, std::string& Message, TLabelKartField& Focus) {
    Warnings.clear();
    Message.clear();
    Focus = TLabelKartField::None;
    auto refuse = [&](std::string Text, TLabelKartField Field) {
        Message = std::move(Text);
        Focus = Field;
        return false;
    };
    if (State.IdCategory <= 0) return refuse("Необходимо указать категорию товара", TLabelKartField::Category);
    if (goods_.UseEdListSpr && State.UnitPickerShown && !State.UnitFromList)
        return refuse("Единицу измерения нужно выбрать из справочника", TLabelKartField::Unit);
    if (State.UseSkidka && !State.SkidkaChosen)
        return refuse("Необходимо указать тип скидки на товар", TLabelKartField::Skidka);
    if (Trim(State.Code).empty()) return refuse("Код товара обязателен для ввода", TLabelKartField::Code);
    if (codeOtherCount(State) > 0) return refuse("Код товара должен быть уникальным", TLabelKartField::Code);
    // Still needed after the picker test above, which applies only when the units list is in use
    // and the picker is shown.
    if (Trim(State.Ed).empty())
        return refuse("Параметр <Единица измерения> обязателен для ввода", TLabelKartField::Unit);
    if (State.BarCodeEditable) {
        // Stands in when the shop has no bar-code object. It is declared before the reference that
        // may bind to it, so it lives as long as that reference.
        TcsBarCode local;
        const TcsBarCode& bc = shop_.csBarCode ? *shop_.csBarCode : local;
        const std::string code = Trim(State.BarCode);
        // An empty code skips the check digit; whether it may be empty is decided by
        // BarCodeUniqueRule.
        if (!code.empty() && !bc.IsValidCheckDigit(code))
            return refuse("Проверьте " + goods_.BarCodeName + bc.CheckDigitAdvice(code),
                          TLabelKartField::BarCode);
        // A new item has no row yet, so -1 is passed as the id to exclude.
        const int count = barCodeOtherCount(State.BarCode, State.IsNew ? -1 : State.RecordId);
        const TBarCodeVerdict v = BarCodeUniqueRule(goods_.BarCodeUnique, code, count, goods_.BarCodeName);
        if (v.Stop) return refuse(v.Message, TLabelKartField::BarCode);
        if (!v.Message.empty()) Warnings.push_back(v.Message);
    }
    return true;
}

// Puts the card's own fields into one text list, read by the name formula and by bindAndRun. It
// clears the list first, so it has to run again after the code changes, and FULLNAME must be set
// after its last run. NAMECATEGORY is there for formulas and is not among the fixed columns.
void TLabelKartSave::BuildValues(const TLabelKartState& State) {
    Values.Clear();
    Values.Set("IDCATEGORY", std::to_string(State.IdCategory));
    Values.Set("CODE", State.Code);
    Values.Set("PARTIAKOEF", FloatToSqlStr(State.PartiaKoef));
    Values.Set("ISALCOHOL", State.IsAlcohol ? "1" : "0");
    Values.Set("ED", State.Ed);
    Values.Set("BARCODE", State.BarCode);
    Values.Set("NP", FloatToSqlStr(State.NP));
    Values.Set("NDS", FloatToSqlStr(State.NDS));
    Values.Set("NACENKA", FloatToSqlStr(State.Nacenka));
    Values.Set("NACENKA1", FloatToSqlStr(State.Nacenka1));
    Values.Set("NACENKA2", FloatToSqlStr(State.Nacenka2));
    Values.Set("EDLARGE", State.EdLarge);
    Values.Set("LARGEKOEF", FloatToSqlStr(State.LargeKoef));
    // A new item becomes a child of its template, if there is one; an existing item keeps its
    // parent.
    Values.Set("IDPARENT", std::to_string(State.IsNew ? State.TemplateId : State.IdParent));
    Values.Set("IDSKIDKA", State.UseSkidka ? std::to_string(State.IdSkidka) : std::string("0"));
    Values.Set("IDCATEGORY", std::to_string(State.IdCategory));
    Values.Set("NAMECATEGORY", State.CategoryName);
    if (State.IsNew) {
        Values.Set("ID", std::to_string(State.RecordId));
        Values.Set("DATESEB", FormatDateTime("dd.mm.yyyy", TDateTime::today()));
    }
}

// Looks for each column's text first in Values, then in the user values. A column found in neither
// is bound as empty text, which typedValue turns into a null for numbers and dates.
void TLabelKartSave::bindAndRun(const std::string& Sql, const std::vector<std::string>& Columns,
                                const TLabelKartState& State) {
    const std::map<std::string, int> types = labelColumnTypes();
    TSqlParamValues params;
    std::vector<std::string> names = Columns;
    names.push_back("ID");
    if (State.IsNew) names.push_back("DATESEB");
    std::set<std::string> seen;
    for (const std::string& c : names) {
        // ID and DATESEB are appended above and may also come from the user fields; the first
        // occurrence is kept.
        if (!seen.insert(c).second) continue;
        std::string text;
        if (c == "ID") text = std::to_string(State.RecordId);
        else if (Values.Has(c)) text = Values.Value(c);
        else if (State.UserValues.IndexOfName(c) >= 0) text = State.UserValues.Values(c);
        // A column not found in the catalogue gets 37, which has no case in typedValue and so is
        // bound as plain text.
        auto t = types.find(c);
        params.push_back({c, typedValue(t == types.end() ? 37 : t->second, text)});
    }
    // Only the parameters the statement names (names compare in capitals).
    const std::string upper = UpperCaseRus(Sql) + " ";
    params.erase(std::remove_if(params.begin(), params.end(),
                                [&](const auto& p) {
                                    for (const char* end : {" ", ",", ")"})
                                        if (upper.find(":" + p.first + end) != std::string::npos) return false;
                                    return true;
                                }),
                 params.end());
    ExecStatement(MainConnectionName, Sql, params);
}

// Copies the configured columns of the saved item to its whole family, the parent and its
// children, and then remakes each member's full name. It runs in Save's transaction, and
// FieldsToUpdate must not be empty, or the SET list would have nothing in it.
void TLabelKartSave::updateFamily(int IdLabel) {
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    // Read inside the save's transaction: the item as it was just written.
    auto readItem = [&](int Id) {
        auto q = std::make_unique<TReadQuery>();
        q->SetSQLConnection(&conn);
        q->SetSQL("SELECT * FROM Label WHERE id = :IdLabel");
        q->SetParams({{"IdLabel", qx::db::Value(Id)}});
        q->open();
        return q;
    };
    const std::unique_ptr<TReadQuery> item = readItem(IdLabel);
    if (item->isEmpty()) return;
    const int parent = item->fieldByName("IDPARENT").isNull() ? 0 : item->fieldByName("IDPARENT").asInteger();
    // An item with parent 5 updates item 5 and everything under it, itself included; an item
    // without a parent is the head of its own family.
    const int family = parent >= 1 ? parent : IdLabel;
    // Columns named by a setting reach the statement only when the catalogue has them.
    std::vector<std::string> sets;
    TSqlParamValues values;
    for (const std::string& f : goods_.FieldsToUpdate) {
        const std::string column = CheckedFieldName(conn, "LABEL", f);
        // Parameters are named P0, P1 and so on by position, apart from IdLabel, which is added
        // for each member.
        const std::string param = "P" + std::to_string(values.size());
        sets.push_back(column + " = :" + param);
        const qx::db::Field* field = item->findField(UpperCaseRus(f));
        values.push_back({param, field && !field->isNull() ? qx::db::Value(field->asString()) : qx::db::Value::null()});
    }
    item->close();
    const TSelectedRows members = SelectRows(MainConnectionName, "SELECT id FROM Label WHERE IdParent = :IdLabel OR Id = :IdLabel",
                                             {{"IdLabel", qx::db::Value(family)}});
    for (const auto& row : members.Rows) {
        const int id = int(row.at(0).asInt64());
        TSqlParamValues p = values;
        p.push_back({"IdLabel", qx::db::Value(id)});
        ExecStatement(MainConnectionName, "UPDATE label SET " + joinWith(sets, ", ") + " WHERE id = :IdLabel", p);
        std::string name;
        // The row is read again after the update, so the name is made from the values just copied
        // into it.
        goods_.MakeFullName(*readItem(id), name);
        int length = 0;
        if (shop_.GetFieldLength("Label", "FullName", length) && length > 0 && Utf8Length(name) > length)
            name = StrLeft(name, length);
        ExecStatement(MainConnectionName,
                      "UPDATE Label SET FullName = :FullName, FullName_IND = :FullName_IND WHERE Id = :IdLabel",
                      {{"FullName", qx::db::Value(name)},
                       {"FullName_IND", qx::db::Value(UpperCaseRus(Trim(name)))},
                       {"IdLabel", qx::db::Value(id)}});
        goods_.UpdateKartLabelInfo(id);
    }
}

// An id of zero or less means no stored item, and the result is empty without a query. A null code
// comes back as an empty text.
std::vector<TBarCodeRow> StoredBarCodes(int IdLabel) {
    std::vector<TBarCodeRow> stored;
    if (IdLabel <= 0) return stored;
    const TSelectedRows rows = SelectRows(MainConnectionName, "select * from LabelBarCode where IdLabel = :IdLabel",
                                          {{"IdLabel", qx::db::Value(IdLabel)}});
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        stored.push_back({int(rows.Field(i, "ID").asInt64()),
                          rows.Field(i, "BARCODE").isNull() ? std::string() : rows.Field(i, "BARCODE").asString()});
    return stored;
}

// Makes the lines without blanks or repeats, in stored order. The main code goes to the front only
// when it is absent: B, A with main C gives C, B, A, while main A leaves B, A.
std::vector<std::string> BarCodeLines(const std::vector<TBarCodeRow>& Stored, const std::string& MainCode) {
    std::vector<std::string> lines;
    for (const TBarCodeRow& r : Stored) {
        const std::string code = Trim(r.BarCode);
        if (!code.empty() && std::find(lines.begin(), lines.end(), code) == lines.end()) lines.push_back(code);
    }
    const std::string main = Trim(MainCode);
    if (!main.empty() && std::find(lines.begin(), lines.end(), main) == lines.end()) lines.insert(lines.begin(), main);
    return lines;
}

// Passing the main code along keeps it in LabelBarCode even when the memo does not list it. Rows
// that already match are not touched and keep their ids.
void TLabelKartSave::writeBarCodes(int IdLabel, const TLabelKartState& State) {
    const TBarCodeChanges changes = BarCodeChanges(StoredBarCodes(IdLabel), State.BarCodeLines, State.BarCode);
    for (int id : changes.Delete)
        ExecStatement(MainConnectionName, "DELETE FROM LabelBarCode WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
    for (const std::string& code : changes.Insert) {
        const int id = shop_.GenId->NextId("LabelBarCode");
        ExecStatement(MainConnectionName, "INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (:Id, :IdLabel, :BarCode)",
                      {{"Id", qx::db::Value(id)}, {"IdLabel", qx::db::Value(IdLabel)}, {"BarCode", qx::db::Value(code)}});
    }
}

// Takes the state by reference because a new item's code may change here. On false, Message holds
// the reason and nothing has been committed.
bool TLabelKartSave::Save(TLabelKartState& State, std::string& Message) {
    Message.clear();
    BuildValues(State);
    // The full name by the category's formula (or a script's).
    std::string formula = State.FormulaOverride;
    // A formula set by a script takes the place of the category's.
    if (formula.empty()) {
        TcsQuery& c = goods_.GetCategory(State.IdCategory, true);
        if (!c.isEmpty()) formula = c.fieldByName("FULLNAMEFORMULA").asString();
    }
    std::string name = LabelKartFullName(formula, State.UserValues, Values, goods_.ReplaceDoubleSpaces);
    // Tested before the proposed code is taken, so a refused name does not use up a code.
    if (name.empty()) {
        // The name is made by the category's formula: the message says where it is set.
        Message = "Пустое наименование ТМЦ!\n\nНаименование составляется по формуле категории: \"Настройка\" > "
                  "\"Категории ТМЦ\", поле <Формула наименования> категории";
        return false;
    }
    if (State.IsNew && State.CodeProposed) {
        // Every check has passed: only now is the proposed code taken. Another
        // workstation may have taken it meanwhile; the item then gets the
        // generator's next one, checked like a typed code.
        const std::string taken = goods_.NewLocalCode();
        // Cleared at once, so a repeated Save after a later failure does not take yet another
        // code.
        State.CodeProposed = false;
        if (!taken.empty() && taken != State.Code) {
            State.Code = taken;
            // The formula may refer to CODE, so both the values and the name are made again with
            // the new code.
            BuildValues(State);
            name = LabelKartFullName(formula, State.UserValues, Values, goods_.ReplaceDoubleSpaces);
        }
    }
    // Added after the test for an empty name, so the symbol alone cannot pass as a name, and
    // before the cut, so it counts towards the column's length.
    if (State.UseSkidka && !State.SkidkaSymbol.empty()) name += " " + State.SkidkaSymbol;
    int length = 0;
    if (shop_.GetFieldLength("Label", "FullName", length) && length > 0 && Utf8Length(name) > length)
        name = StrLeft(name, length);
    FullName = name;
    Values.Set("FULLNAME", name);
    Values.Set("FULLNAME_IND", UpperCaseRus(Trim(name)));

    const std::vector<std::string> columns = LabelKartColumns(State.Fields);
    const int id = State.RecordId;
    {
        // Two workstations saving one code take turns: the code's claim keeps
        // the other's save out until this one has committed, and the count
        // made under it sees every code committed before it. The code's
        // index cannot refuse a second one: older databases hold duplicates.
        std::string claimError;
        // Declared before the transaction and therefore destroyed after it: the claim is still
        // held when the transaction ends.
        const std::shared_ptr<void> codeClaim = shop_.ClaimValue(kCodeClaims, State.Code, claimError);
        if (!codeClaim) {
            Message = claimError.empty() ? "Код товара " + State.Code +
                                               " сохраняется на другой рабочей станции. Повторите попытку позже"
                                         : claimError;
            return false;
        }
        OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
        if (codeOtherCount(State) > 0) {
            Message = "Код товара должен быть уникальным";
            return false;
        }
        if (StepProbe) StepProbe("code counted");
        bindAndRun(State.IsNew ? LabelKartInsertSql(columns) : LabelKartUpdateSql(columns), columns, State);
        // Runs inside the transaction, so the additional tables are committed together with the
        // Label row.
        if (WriteAdditionTables) WriteAdditionTables(id, State);
        if (!State.IsNew) {
            goods_.UpdateKartLabelInfo(id);
            // Only an edit spreads to the family; a new item is written alone.
            if (goods_.UseLabelPartia && !goods_.FieldsToUpdate.empty()) updateFamily(id);
        }
        if (goods_.SeveralBarCodes()) writeBarCodes(id, State);
        tx.commit();
    }
    // The exchange file gets the item only once it is stored.
    if (WriteToFile) {
        TcsQuery& item = goods_.GetLabel(id);
        if (!item.isEmpty()) shop_.WriteRecordToFile(&item, "Label", State.IdCategory);
        // The rows kept apart follow the item.
        if (WriteAdditionTablesToFile) WriteAdditionTablesToFile(id, State);
    }
    return true;
}
