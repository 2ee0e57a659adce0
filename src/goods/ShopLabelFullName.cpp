// The full name of a goods item built by its category's formula: plain text
// with [field] references, or a braced expression ("{...}") over them.

#include "goods/ShopLabel.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "users/User.h"
#include "trade/core/Shop.h"
#include "core/data/AppHooks.h"
#include "core/data/csDBQuery.h"
#include "core/data/ShopTransaction.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"
#include "core/script/Expression.h"
#include "trade/core/ShopFormulaEvaluator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

// The references of a formula, each once, in order of first appearance.
std::vector<std::string> bracketedNames(const std::string& Formula) {
    // The scan runs left to right and pairs a '[' with the next ']' after it, so "[A]-[B]-[A]"
    // yields A and B. An opening bracket that is not closed ends the scan, and the rest of the
    // formula counts as plain text. Names are kept exactly as written, spaces and case included,
    // because BuildFullNameText later searches the formula for the same bracketed spelling.
    std::vector<std::string> names;
    size_t i = 0;
    while ((i = Formula.find('[', i)) != std::string::npos) {
        const size_t end = Formula.find(']', i + 1);
        if (end == std::string::npos) break;
        const std::string name = Formula.substr(i + 1, end - i - 1);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        i = end + 1;
    }
    return names;
}

// The search resumes behind the inserted text, so a By that contains What is not replaced again
// and the loop ends. What must not be empty; the caller passes a name with its brackets, which is
// at least two characters long.
std::string replaceAll(std::string Text, const std::string& What, const std::string& By) {
    size_t i = 0;
    while ((i = Text.find(What, i)) != std::string::npos) {
        Text.replace(i, What.size(), By);
        i += By.size();
    }
    return Text;
}

// True when the table and its columns are in the catalogue.
bool hasColumns(const std::string& DatabaseName, const std::string& Table, std::vector<std::string> Columns) {
    // A name that is not a plain identifier is refused before the catalogue is asked.
    if (!qx::db::isPlainIdentifier(Table)) return false;
    const std::vector<TCatalogueField> fields = CatalogueFields(ConnectionByName(DatabaseName), UpperCaseRus(Table));
    // Columns is a by-value copy, so trimming and upper-casing the names here does not touch the
    // caller's list. The comparison with the catalogue is exact, hence the upper-casing first.
    for (std::string& c : Columns) {
        c = UpperCaseRus(Trim(c));
        if (std::none_of(fields.begin(), fields.end(), [&](const TCatalogueField& f) { return f.Name == c; }))
            return false;
    }
    // This matters for an empty column list: the loop then checks nothing, and a table without
    // catalogue fields must still give false.
    return !fields.empty();
}

// The row of a table by id; empty rows when there is none.
TSelectedRows rowById(const std::string& DatabaseName, const std::string& Table, const std::string& Key, int Id) {
    // Table and column names cannot be bound as parameters, so they go through sqlIdentifier into
    // the statement, while the id travels as a bound value.
    TReadQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSQL("SELECT * FROM " + qx::db::sqlIdentifier(UpperCaseRus(Table)) + "\nWHERE " +
             qx::db::sqlIdentifier(UpperCaseRus(Key)) + " = :Id");
    q.SetParams({{"Id", qx::db::Value(Id)}});
    return q.OpenRows();
}

} // namespace

// Turns a record id into its display text. Spec reads "kind;id" or "kind,id": the kind selects the
// way the table is found, and the id is the definition row for kinds 2 and 3. With "2;15", row 15
// of DefineAnySpr names the table, the text column and the key column. Text is cleared first, so
// each early return leaves it empty.
void TShopLabel::GetRefValueText(std::string_view Spec, int RecordId, std::string& Text) {
    Text.clear();
    if (RecordId <= 0) return;
    const std::string spec(Spec);
    // The semicolon wins when both separators occur; the comma is tried when there is no
    // semicolon.
    size_t sep = spec.find(';');
    if (sep == std::string::npos) sep = spec.find(',');
    int kind = 0, id = 0;
    if (sep == std::string::npos) {
        // A spec without a separator, an empty one included, means kind 0, so the text comes from
        // SprAttr whatever the spec says.
        kind = 0;
    } else {
        kind = StrToIntSafe(Trim(spec.substr(0, sep)));
        id = StrToIntSafe(Trim(spec.substr(sep + 1, 20)));
    }
    std::string table, key, name;
    if (kind == 0 || kind == 1) {
        table = kind == 0 ? "SprAttr" : "CommonSpr";
        key = "Id";
        name = "Name";
    } else if (kind == 2) {
        const TSelectedRows r = rowById(DatabaseName, "DefineAnySpr", "Id", id);
        if (r.Empty()) return;
        table = Trim(r.Field(0, "TABLENAME").asString());
        name = Trim(r.Field(0, "FIELDNAME").asString());
        key = Trim(r.Field(0, "FIELDID").asString());
    } else if (kind == 3) {
        // Unlike kind 2, this definition supplies the table and the text column but no key column;
        // the key is fixed to Id.
        const TSelectedRows r = rowById(DatabaseName, "DefineSprInAnyTable", "Id", id);
        if (r.Empty()) return;
        table = Trim(r.Field(0, "TABLENAME").asString());
        name = Trim(r.Field(0, "FIELDNAME").asString());
        key = "Id";
    } else {
        return;
    }
    if (table.empty() || key.empty() || name.empty()) return;
    // Names that come from definitions reach SQL only when the catalogue has them.
    if (!hasColumns(DatabaseName, table, {key, name})) return;
    const TSelectedRows r = rowById(DatabaseName, table, key, RecordId);
    if (!r.Empty()) Text = r.Field(0, UpperCaseRus(name)).asString();
}

// Works in two passes: first a value is found for each reference of the category's formula, then
// the values are either pasted into the plain text or handed to an expression. An item whose
// category has no row gets an empty formula and so an empty name.
void TShopLabel::BuildFullNameText(const qx::db::DataSet& ItemRow, std::string& Name) {
    Name.clear();
    const qx::db::Field* idField = ItemRow.findField("ID");
    const qx::db::Field* categoryField = ItemRow.findField("IDCATEGORY");
    // A missing or null column counts as 0, so the lookups below run with id 0 instead of failing.
    const int idLabel = idField && !idField->isNull() ? idField->asInteger() : 0;
    const int idCategory = categoryField && !categoryField->isNull() ? categoryField->asInteger() : 0;
    std::string formula;
    {
        // The formula is copied out at once and the query reference stays inside this block, so
        // later code does not depend on where that query stands.
        TcsQuery& c = GetCategory(idCategory);
        if (!c.isEmpty()) formula = c.fieldByName("FULLNAMEFORMULA").asString();
    }
    // The length test keeps a lone "{" from counting as both the opening and the closing brace.
    const bool braced = formula.size() >= 2 && formula.front() == '{' && formula.back() == '}';
    const std::vector<std::string> refs = bracketedNames(formula);

    // The value of each reference: a text, a number (kind 3) or none.
    std::map<std::string, std::optional<Variant>> values;
    // Neighbouring references to the same additional table share one read of the item's record.
    // The row is read again when the table name changes, so references in the order A, B, A cause
    // three reads.
    std::string lastTable;
    TSelectedRows addition;
    for (const std::string& ref : refs) {
        const std::string field = UpperCaseRus(Trim(ref));
        TReadQuery d;
        d.SetDatabaseName(DatabaseName);
        d.SetSQL("SELECT * FROM DefineSprFields \nWHERE TableName = :TableName AND IdTypeSpr = :IdTypeSpr AND \n"
                 "  FieldName = :FieldName");
        d.SetParams({{"TableName", qx::db::Value("LABEL")},
                     {"IdTypeSpr", qx::db::Value(idCategory)},
                     {"FieldName", qx::db::Value(field)}});
        const TSelectedRows def = d.OpenRows();
        // A field without a definition keeps kind 0 and no table: its value is taken from the item
        // row and used as plain text.
        int kind = 0;
        std::string table, fieldSpr, listValues;
        if (!def.Empty()) {
            kind = static_cast<int>(def.Field(0, "FIELDTYPE").asInt64());
            table = Trim(def.Field(0, "ADDITIONTABLENAME").asString());
            fieldSpr = def.Field(0, "FIELDSPR").asString();
            listValues = def.Field(0, "LISTVALUES").asString();
        }
        // The column's value, from the additional table's record of the item
        // or from the item row; nothing when the source lacks it.
        std::optional<std::string> text;
        if (!table.empty()) {
            // The remembered name is set before the catalogue check, so a table that fails the
            // check is not looked up again for the next reference; its empty row set is reused.
            if (UpperCaseRus(table) != lastTable) {
                lastTable = UpperCaseRus(table);
                addition = hasColumns(DatabaseName, table, {"Id"}) ? rowById(DatabaseName, table, "Id", idLabel)
                                                                   : TSelectedRows();
            }
            if (!addition.Empty() && addition.IndexOf(field) >= 0) text = addition.Field(0, field).asString();
        } else if (const qx::db::Field* f = ItemRow.findField(field)) {
            // A null column is an empty text, which differs from a column that is missing: the
            // missing one leaves the reference with no value and skips the conversion by kind.
            text = f->isNull() ? std::string() : f->asString();
        }
        if (!text) {
            values[ref] = std::nullopt;
            continue;
        }
        switch (kind) {
        case 3: {
            // In a braced formula the number is passed as a number so that arithmetic works on it,
            // and a blank one as empty text, not as 0. In plain text the stored spelling is kept,
            // so "1.50" does not turn into "1.5".
            const std::string t = Trim(*text);
            values[ref] = t.empty() ? Variant(std::string()) : Variant(StrToFloatSafe(t));
            if (!braced) values[ref] = Variant(*text);
            break;
        }
        case 2: {
            std::string ref_text;
            GetRefValueText(fieldSpr, StrToIntSafe(Trim(*text)), ref_text);
            values[ref] = Variant(ref_text);
            break;
        }
        case 6: {
            std::string joined, id;
            // The added comma closes the last id, so "5,7" is read as "5,7," and both ids are
            // resolved inside the loop. Empty pieces give no name and add no separator.
            for (char ch : *text + ",") {
                if (ch != ',') {
                    id += ch;
                    continue;
                }
                std::string n;
                GetRefValueText(fieldSpr, StrToIntSafe(Trim(id)), n);
                if (!n.empty()) joined += (joined.empty() ? "" : ", ") + n;
                id.clear();
            }
            joined = Trim(joined);
            // A comma can still be left at the end when the last name itself ends with one.
            if (!joined.empty() && joined.back() == ',') joined.pop_back();
            values[ref] = Variant(joined);
            break;
        }
        case 10: {
            // The stored value is a zero-based line number in listValues: with the lines "Red" and
            // "Blue", a stored 1 gives "Blue". A value that is not a whole number or lies outside
            // the list gives empty text.
            std::vector<std::string> lines;
            std::string line;
            for (char ch : listValues) {
                if (ch == '\n') {
                    // Lines may end in CR LF; the CR is dropped so that it does not end up in the
                    // name.
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    lines.push_back(line);
                    line.clear();
                } else {
                    line += ch;
                }
            }
            // The last line need not end with a line feed, so what remains is added here.
            if (!line.empty()) lines.push_back(line);
            const std::string t = Trim(*text);
            const bool numeric = !t.empty() && std::all_of(t.begin() + (t[0] == '-' ? 1 : 0), t.end(),
                                                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
            const int index = numeric ? StrToIntSafe(t) : -1;
            values[ref] = Variant(index >= 0 && index < static_cast<int>(lines.size()) ? lines[index] : std::string());
            break;
        }
        case 7:
        case 8:
        case 15:
        case 21:
            // Fields of these kinds have no text for a name; they come out empty in both forms of
            // formula.
            values[ref] = std::nullopt;
            break;
        default:
            values[ref] = Variant(*text);
        }
    }

    if (!braced) {
        // References are replaced with their brackets, and one without a value disappears. With A
        // = "Bolt" and no value for B, "[A] [B]" becomes "Bolt " before the later clean-up.
        Name = formula;
        for (const std::string& ref : refs) {
            const std::optional<Variant>& v = values[ref];
            Name = replaceAll(Name, "[" + ref + "]", v ? v->toString() : std::string());
        }
    } else {
        // The values reach the expression as typed values bound to the
        // names, so a quote inside a value stays text.
        qx::script::Resolver r;
        r.value = [&](const std::string& n, Variant& v) {
            // Names match regardless of case. A known reference without a value answers with empty
            // text and true, while false tells the expression that the name is not one of the
            // formula's references.
            for (const auto& [ref, value] : values)
                if (UpperCaseRus(ref) == UpperCaseRus(n)) {
                    v = value ? *value : Variant(std::string());
                    return true;
                }
            return false;
        };
        if (const auto& eval = ShopFormulaEvaluator()) {
            // The business object's evaluator: report variables and functions too.
            std::string error;
            Variant value;
            // The outer braces are cut off first. A failed evaluation gives an empty name, and the
            // error text is not passed on.
            Name = eval(formula.substr(1, formula.size() - 2), r.value, false, error, value) ? value.toString()
                                                                                             : std::string();
        } else {
            try {
                Name = qx::script::Expression::calculate(formula.substr(1, formula.size() - 2), r).toString();
            } catch (const std::exception&) {
                Name.clear();
            }
        }
    }
    if (ReplaceDoubleSpaces) {
        std::string out;
        // A space is dropped when the output already ends in one, so "a   b" becomes "a b". Tabs
        // and line breaks are left as they are.
        for (char ch : Name)
            if (!(ch == ' ' && !out.empty() && out.back() == ' ')) out += ch;
        Name = out;
    }
}

void TShopLabel::MakeFullName(const qx::db::DataSet& ItemRow, std::string& Name) {
    BuildFullNameText(ItemRow, Name);
    Name = Trim(Name);
}

// Rebuilds the stored name of one item. True means the name is in order afterwards or there was
// nothing to write; false means the item does not exist or the write failed.
bool TShopLabel::RepairLabelFullName(int IdLabel) {
    TcsQuery item;
    item.SetDatabaseName(DatabaseName);
    item.SetSqlText("select * from label where id = :IdLabel");
    item.ParamByName("IdLabel")->set(IdLabel);
    item.open();
    if (item.isEmpty()) return false;
    std::string name;
    MakeFullName(item, name);
    // An empty result does not overwrite the stored name: an item without a usable formula keeps
    // what it has.
    if (name.empty()) return true;
    auto text = [&](const char* Field) {
        const qx::db::Field* f = item.findField(Field);
        return f && !f->isNull() ? f->asString() : std::string();
    };
    // The old values must be read before the query is closed below, since the lambda reads from
    // its current row.
    const std::string old = text("FullName");
    const std::string upper = UpperCaseRus(name);
    // Both columns must match before the write is skipped, so a correct name with an outdated
    // upper-case copy is still repaired.
    if (name == old && upper == text("FullName_IND")) return true;
    item.close();
    // The name goes as a value: an apostrophe in it is text like any other.
    const TSqlParamValues params = {{"Name", qx::db::Value(name)}, {"Upper", qx::db::Value(upper)},
                                    {"IdLabel", qx::db::Value(IdLabel)}};
    try {
        // The item, its card-index rows and the log row change together:
        // a card index left with the old name would print it on documents.
        OwnGlobalTransaction tx(ConnectionByName(DatabaseName));
        if (Shop && Shop->User)
            Shop->User->WriteDocAction(0, IdLabel, 1, "LABEL", "Восстановление наименования. " + old + " После: " + name,
                                       0);
        const std::vector<std::string> statements = {
            "UPDATE Label SET FullName = :Name, FullName_IND = :Upper WHERE Id = :IdLabel",
            "UPDATE Kart SET NameLabel = :Name, NameLabel_Ind = :Upper WHERE IdLabel = :IdLabel"};
        for (const std::string& sql : statements)
            if (!CommonQuery(DatabaseName, sql, params)) throw std::runtime_error("не записано: " + sql);
        tx.commit();
    } catch (const std::exception& e) {
        // Nothing of the repair is kept; the caller learns it failed.
        WriteErrorLog(std::string("REPAIRLABELFULLNAME: ") + e.what());
        return false;
    }
    return true;
}
