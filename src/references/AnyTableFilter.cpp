/*
 * Turns the values typed on a table's filter card into an SQL condition with bound parameters plus
 * a caption text, and keeps those values in a small text file per table. Names pass through one
 * upper-case form, so storing, looking up and building agree on the key of a value. The builder
 * walks the field definitions, picks each usable field's values and adds a condition part and
 * usually a caption fragment, which are joined at the end. Saving writes the description and the
 * values, not the condition, so a caller that loads a file has to run the builder again with the
 * current definitions.
 */
#include "references/AnyTableFilter.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/SqlText.h"
#include "platform/os/NameValue.h"
#include "platform/value/DateTime.h"
#include "userfields/csControlsFromBase.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// The common form of a name in both lists: " Price " and "PRICE" reach the same entry.
std::string filterName(std::string_view Name) { return UpperCaseRus(Trim(Name)); }

// The stored names are compared as they are; only the name asked for is normalised, so an entry
// added past setIn must already be trimmed and in upper case. The result points into List and dies
// when the list grows or is reassigned. Null means no such entry.
const std::string* findIn(const std::vector<std::pair<std::string, std::string>>& List, std::string_view Name) {
    const std::string key = filterName(Name);
    for (const auto& [n, v] : List)
        if (n == key) return &v;
    return nullptr;
}

// Replaces the value of a known name, so a name set twice keeps one entry in its first place; a
// new name goes to the end.
void setIn(std::vector<std::pair<std::string, std::string>>& List, std::string_view Name, std::string_view Value) {
    const std::string key = filterName(Name);
    for (auto& [n, v] : List)
        if (n == key) {
            v = std::string(Value);
            return;
        }
    List.emplace_back(key, std::string(Value));
}

// Table and column names cannot be bound as parameters and go straight into the SQL text, so
// anything but a plain identifier must stop here with an exception.
std::string checkedName(std::string_view Name) {
    const std::string n = UpperCaseRus(Trim(Name));
    if (!qx::db::isPlainIdentifier(n)) throw std::invalid_argument("Недопустимое имя в фильтре: " + std::string(Name));
    return n;
}

// "12.5" for 12.5, "3" for 3.0 (the format "0.#####").
std::string filterNumberText(double V) {
    char buf[64];
    // Five decimals are printed first and the tail is cut after: 12.5 gives "12.50000", then
    // "12.5"; 3 gives "3.00000", then "3." and "3". The point stops the loop, so 100 keeps its
    // zeros.
    std::snprintf(buf, sizeof buf, "%.5f", V);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.000001 rounds to "-0.00000" and would otherwise show as "-0".
    if (s == "-0") s = "0";
    return s;
}

// Empty or unreadable text gives no number, which callers treat as no bound; a typed 0 is a real
// number. Both "1,5" and "1.5" give 1.5.
std::optional<double> filterNumber(std::string_view Text) {
    std::string t = Trim(Text);
    if (t.empty()) return std::nullopt;
    for (char& c : t)
        if (c == ',') c = '.';
    try {
        size_t used = 0;
        const double v = std::stod(t, &used);
        // stod stops quietly at the first character it cannot use, so "1.2.3" would pass as 1.2
        // without the length check. It also accepts "inf" and "nan", which make no usable bound.
        if (used != t.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// Drops the time of day, so the bound is the start of the day; stampParam below keeps the time.
qx::db::Value dateParam(TDateTime D) { return qx::db::Value::date(D.datePart(), DatePart::Date); }
qx::db::Value stampParam(TDateTime D) { return qx::db::Value(D); }

// Keeps the order and any duplicates and skips what is no positive whole number: "3, 0, 7x, 9"
// gives 3 and 9.
std::vector<int> positiveIds(std::string_view List) {
    std::vector<int> ids;
    for (const std::string& part : SplitText(std::string(List), ',')) {
        const std::string t = Trim(part);
        if (t.empty()) continue;
        try {
            size_t used = 0;
            const long v = std::stol(t, &used);
            if (used == t.size() && v > 0) ids.push_back(int(v));
        } catch (...) {
            // A line that is no number is no id.
        }
    }
    return ids;
}

// Lines of a text, as the card's list shows them.
std::vector<std::string> listLines(std::string_view Text) { return qx::os::splitLines(std::string(Text)); }

// Tab separates the parts of a saved line and a line break ends it, so both must be escaped inside
// a value. The backslash is doubled to keep the text reversible.
std::string escapeFilterLine(std::string_view S) {
    std::string out;
    for (char c : S) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// Reverses escapeFilterLine. Reading pairs from left to right matters: an escaped backslash
// followed by the letter n comes back as those two characters, not as a line break. An unknown
// pair yields its second character, and a lone backslash at the end is kept.
std::string unescapeFilterLine(std::string_view S) {
    std::string out;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] != '\\' || i + 1 == S.size()) {
            out += S[i];
            continue;
        }
        const char c = S[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

} // namespace

// A name that was never set and one set to an empty text look the same here: both give an empty
// string.
std::string TAnyTableFilterValues::Value(std::string_view Name) const {
    const std::string* v = findIn(Values, Name);
    return v ? *v : std::string();
}
std::string TAnyTableFilterValues::ShownText(std::string_view Name) const {
    const std::string* v = findIn(Shown, Name);
    return v ? *v : std::string();
}
// An empty V still leaves an entry, so Empty() turns false after this call.
void TAnyTableFilterValues::Set(std::string_view Name, std::string_view V) { setIn(Values, Name, V); }
void TAnyTableFilterValues::SetShown(std::string_view Name, std::string_view Text) { setIn(Shown, Name, Text); }

// One of the two visibility flags at 1 or more is enough. The type list must stay in step with the
// switch in BuildAnyTableFilter: a type accepted here without a case there would be dropped
// silently.
bool AnyTableFilterUsesField(const TUserFieldDefinition& d) {
    if (d.IsVisible < 1 && d.ShowInReestr < 1) return false;
    if (d.IsVirtual != 0 || d.IsFormula != 0 || d.Status < 0) return false;
    switch (d.FieldType) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 10: case 11: case 19: return true;
    default: return false;
    }
}

// Fields without a usable value add nothing, and the parts of different fields are joined with
// AND. Field names are checked before their values are looked at, so one bad name among the usable
// fields raises even when nothing was typed for it.
TAnyTableFilter BuildAnyTableFilter(const std::vector<TUserFieldDefinition>& Fields, const TAnyTableFilterValues& Values,
                                    std::string_view Prefix, std::string_view TableName, std::string_view LikeSymbol) {
    TAnyTableFilter out;
    out.Values = Values;
    const std::string table = checkedName(TableName);
    const std::string prefix = Trim(Prefix).empty() ? table : checkedName(Prefix);
    const std::string like = LikeSymbol.empty() ? std::string("%") : std::string(LikeSymbol);
    std::vector<std::string> parts;
    std::string description;
    int n = 0;
    // Text and parameters are added together, so every placeholder in the condition has its value
    // beside it.
    auto add = [&](const std::string& Text, const TSqlParamValues& Params) {
        parts.push_back(Text);
        out.Condition.Params.insert(out.Condition.Params.end(), Params.begin(), Params.end());
    };
    for (const TUserFieldDefinition& d : Fields) {
        if (!AnyTableFilterUsesField(d)) continue;
        // Counts usable fields, with or without a value, to give each its own parameter prefix.
        ++n;
        const std::string f = checkedName(d.FieldName);
        const std::string addition = UpperCaseRus(Trim(d.AdditionTableName));
        const std::string p =
            (!addition.empty() && addition != "ANYTABLE" && addition != table ? checkedName(addition) : prefix) + ".";
        const std::string column = p + f;
        // The underscore keeps names unique: parameter 11 of field 1 is AF1_11 and parameter 1 of
        // field 11 is AF11_1, which would both be AF111 without it.
        const std::string param = "AF" + std::to_string(n) + "_";
        const std::string v = Trim(Values.Value(f));
        const std::string& caption = d.FieldNote;
        switch (d.FieldType) {
        case 0: case 1: {
            if (v.empty()) break;
            // The typed fragment anywhere in the value; its own wildcards are matched as text.
            const TSqlCondition c = GetSearchString("Upper(" + column + ")", "*" + UpperCaseRus(v), param);
            if (c.Empty()) break;
            add(Trim(c.Text), c.Params);
            description += " И (" + caption + " = '" + v + "') ";
            break;
        }
        case 2: case 10: {
            if (v.empty()) break;
            const TSqlCondition c = SQLWhereFromCommaString(v, column, param);
            if (c.Empty()) break;
            add(c.Text, c.Params);
            const std::string shown = Values.ShownText(f);
            // A field of type 2 without a shown text still filters the list but is left out of the
            // caption.
            if (d.FieldType == 10 || !shown.empty()) description += " И (" + caption + " = '" + shown + "') ";
            break;
        }
        case 3: {
            // A bound counts when it was typed, 0 included.
            if (const auto from = filterNumber(Values.Value("N_" + f + "_1"))) {
                add(column + " >= :" + param + "1", {{param + "1", *from}});
                description += " И (" + caption + " >= " + filterNumberText(*from) + ") ";
            }
            if (const auto to = filterNumber(Values.Value("N_" + f + "_2"))) {
                add(column + " <= :" + param + "2", {{param + "2", *to}});
                description += " И (" + caption + " <= " + filterNumberText(*to) + ") ";
            }
            break;
        }
        case 4: {
            const std::string fromText = Trim(Values.Value("D_" + f + "_1"));
            const std::string toText = Trim(Values.Value("D_" + f + "_2"));
            const auto from = ParseDateTime(fromText);
            const auto to = ParseDateTime(toText);
            // Text that does not parse, or an empty date, leaves this side of the range open; the
            // other bound still works alone.
            if (from && !from->isEmptyDate()) {
                add(column + " >= :" + param + "1", {{param + "1", dateParam(*from)}});
                description += " И (" + caption + " >= '" + fromText + "') ";
            }
            if (to && !to->isEmptyDate()) {
                // The whole last day: below the day after it.
                add(column + " < :" + param + "2", {{param + "2", dateParam(to->datePart() + 1)}});
                description += " И (" + caption + " <= '" + toText + "') ";
            }
            break;
        }
        case 19: {
            const std::string fromText = Trim(Values.Value("D_" + f + "_1"));
            const std::string toText = Trim(Values.Value("D_" + f + "_2"));
            const auto from = ParseDateTime(fromText);
            const auto to = ParseDateTime(toText);
            if (from && !from->isEmptyDate()) {
                add(column + " >= :" + param + "1", {{param + "1", stampParam(*from)}});
                description += " И (" + caption + " >= '" + fromText + "') ";
            }
            if (to && !to->isEmptyDate()) {
                // Here the time counts and the bound is taken as typed, without stretching it to
                // the end of the day.
                add(column + " <= :" + param + "2", {{param + "2", stampParam(*to)}});
                description += " И (" + caption + " <= '" + toText + "') ";
            }
            break;
        }
        // The card gives positions while the column is compared with the item texts. With the
        // lines Red, Green, Blue, the value "0,2" becomes two alternatives bound to RED and BLUE.
        case 5: {
            if (v.empty()) break;
            const std::vector<std::string> lines = listLines(d.ListValues);
            std::vector<std::string> alternatives;
            TSqlParamValues params;
            int k = 0;
            for (const std::string& item : SplitText(v, ',')) {
                const std::string t = Trim(item);
                if (t.empty()) continue;
                int pos = -1;
                try {
                    size_t used = 0;
                    pos = std::stoi(t, &used);
                    // stoi would read "2x" as 2; such an entry is marked as no position.
                    if (used != t.size()) pos = -1;
                } catch (...) {
                    pos = -1;
                }
                // A position past the end can come from a saved filter whose list has since become
                // shorter; it is skipped, so the index below stays within the lines.
                if (pos < 0 || pos >= int(lines.size())) continue;
                const std::string name = param + std::to_string(++k);
                alternatives.push_back("Upper(" + column + ") = :" + name);
                params.emplace_back(name, UpperCaseRus(lines[size_t(pos)]));
            }
            // Without this exit an empty pair of brackets would get into the SQL.
            if (alternatives.empty()) break;
            std::string text = "(";
            for (size_t i = 0; i < alternatives.size(); ++i) text += (i ? " OR " : "") + alternatives[i];
            add(text + ")", params);
            description += " И (" + caption + " = '" + Values.ShownText(f) + "') ";
            break;
        }
        case 6: case 11: {
            const std::vector<int> ids = positiveIds(v);
            // A set without an id above 0 selects nothing more than before.
            if (ids.empty()) break;
            std::string text = "(";
            TSqlParamValues params;
            int k = 0;
            for (int id : ids) {
                const std::string s = std::to_string(id);
                // Each id takes three parameter names, so the second id of field 1 uses AF1_4 to
                // AF1_6. The declarations run in order, which keeps k in step with a, b and c.
                const std::string a = param + std::to_string(++k), b = param + std::to_string(++k),
                                  c = param + std::to_string(++k);
                if (params.size()) text += " OR ";
                text += column + " LIKE :" + a + " OR " + column + " LIKE :" + b + " OR " + column + " LIKE :" + c;
                params.emplace_back(a, like + "," + s + "," + like);
                params.emplace_back(b, s + "," + like);
                params.emplace_back(c, like + "," + s);
            }
            // The brackets hold the OR chain together once it is joined with AND to other fields.
            add(text + ")", params);
            break;
        }
        case 9:
            // Any answer other than "1" or "2" leaves the field out of the filter.
            if (v == "1") {
                add(column + " = 1", {});
                description += " И (" + caption + " = ДА";
            } else if (v == "2") {
                add("(" + column + " = 0 or " + column + " is null)", {});
                description += " И (" + caption + " = НЕТ";
            }
            break;
        default: break;
        }
    }
    for (size_t i = 0; i < parts.size(); ++i) out.Condition.Text += (i ? " AND " : "") + parts[i];
    description = Trim(description);
    // Each fragment starts with the joining word, so the first one is cut from the front of the
    // whole text. The search at position 0 is a starts-with test.
    if (UpperCaseRus(description).rfind("И ", 0) == 0) description = Trim(description.substr(std::string("И").size()));
    out.Description = description;
    // With no parts the filter is inactive, and saving it then writes no file.
    out.Active = !out.Condition.Empty();
    return out;
}

std::string AnyTableFilterFileName(const std::string& ProfileDir, int IdTypeSpr) {
    return (std::filesystem::path(ProfileDir) / ("FiltrParam_AnySpr_" + std::to_string(IdTypeSpr) + ".flt")).string();
}

// The old file goes first, so switching a filter off leaves nothing to load next time.
void SaveAnyTableFilter(const std::string& ProfileDir, int IdTypeSpr, const TAnyTableFilter& Filter) {
    const std::string name = AnyTableFilterFileName(ProfileDir, IdTypeSpr);
    std::error_code ec;
    // The error code form does not throw, and a file that is not there is no error. The check
    // below therefore looks at whether the file is still present.
    std::filesystem::remove(name, ec);
    if (std::filesystem::exists(name)) ShowError("Ошибка при удалении файла '" + name + "'");
    if (!Filter.On() || Filter.Values.Empty()) return;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    // The description always takes the first line, even when empty, because the reader finds it by
    // position.
    out << escapeFilterLine(Filter.Description) << "\n";
    for (const auto& [n, v] : Filter.Values.Values) out << "V\t" << escapeFilterLine(n) << "\t" << escapeFilterLine(v) << "\n";
    for (const auto& [n, v] : Filter.Values.Shown) out << "S\t" << escapeFilterLine(n) << "\t" << escapeFilterLine(v) << "\n";
}

// Both outputs are emptied first and filled only after the whole file has been read, so false
// always comes with empty results and never with half a filter.
bool LoadAnyTableFilter(const std::string& ProfileDir, int IdTypeSpr, TAnyTableFilterValues& Values,
                        std::string& Description) {
    Values = {};
    Description.clear();
    std::ifstream in(AnyTableFilterFileName(ProfileDir, IdTypeSpr), std::ios::binary);
    if (!in) return false;
    std::string line;
    if (!std::getline(in, line)) return false;
    std::string description = unescapeFilterLine(line);
    TAnyTableFilterValues values;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::vector<std::string> parts = SplitText(line, '\t');
        // The line is split before unescaping, so a tab inside a value cannot be taken for a
        // separator. One malformed line rejects the whole file.
        if (parts.size() != 3 || (parts[0] != "V" && parts[0] != "S")) return false;
        (parts[0] == "V" ? values.Values : values.Shown).emplace_back(unescapeFilterLine(parts[1]), unescapeFilterLine(parts[2]));
    }
    // Shown texts alone filter nothing, so a file without a value line counts as no filter.
    if (values.Values.empty()) return false;
    Values = std::move(values);
    Description = std::move(description);
    return true;
}
