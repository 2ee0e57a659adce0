/*
 * Lists the datasets, fields, variables and functions a report can use, and checks expressions and
 * memo texts against the same knowledge. ExpressionNames is the shared scanner: CheckExpression
 * takes its names in turn to ReportKnowsFunction or ReportKnowsName and stops at the first unknown
 * one, while BuildDataTree uses them to find fields and functions that memos still mention but
 * nothing provides. MemoExpressionParts cuts a memo into its bracketed expressions first, for the
 * check and the tree alike. Offsets passed between these functions are bytes into UTF-8 text. No
 * result is cached, and a lookup can have effects: it may open a dataset, which is not closed
 * again here, or call the report's OnGetValue.
 */
#include "core/report/ReportDataTree.h"

#include "core/data/ReportFunctionDescriptions.h"
#include "core/report/Report.h"
#include "core/script/Expression.h"
#include "core/script/Registry.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace qx::report {

namespace {

bool same(std::string_view a, std::string_view b) { return qx::os::upperRus(a) == qx::os::upperRus(b); }

// Strips blanks and control characters at both ends. The casts to unsigned char matter: with a
// signed char the bytes of UTF-8 letters would be negative, compare below ' ' and be cut off.
std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// "NAME" and "\"NAME\"" are the same field.
std::string unquoted(std::string_view s) {
    std::string t = trimmed(s);
    // Takes off one pair of quotes; blanks inside them stay part of the name. The size test keeps
    // a lone quote from being read as both the opening and the closing one.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return t;
}

// Bytes from 0x80 up count as letters, so a name in UTF-8 Cyrillic is taken whole without decoding
// it.
bool identStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
// '#' is accepted after the first character, so that PAGE# and LINE# are scanned as single names.
bool identChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80 || c == '#'; }

// Upper-case words that ExpressionNames drops. Without NOT in this set, "NOT (A)" would be
// reported as a call of a function named NOT.
const std::set<std::string>& keywords() {
    static const std::set<std::string> k{"AND", "OR", "NOT", "XOR", "DIV", "MOD", "SHL", "SHR", "IN", "TRUE",
                                         "FALSE", "NIL", "NULL", "IF", "THEN", "ELSE", "IS", "AS"};
    return k;
}

// The names the engine itself gives while a report is built.
const std::vector<std::string>& systemNames() {
    static const std::vector<std::string> n{"DATE", "TIME", "PAGE#", "TOTALPAGES", "LINE#"};
    return n;
}

// The totals a memo may ask for; the engine binds them to their band.
bool aggregate(const std::string& upper) {
    // Compares exactly, so the caller must pass the name in upper case.
    return upper == "SUM" || upper == "AVG" || upper == "MIN" || upper == "MAX" || upper == "COUNT";
}

int defaultWidth(qx::db::FieldType t, int size) {
    using qx::db::FieldType;
    switch (t) {
    // A string field without a positive declared size falls back to 20, the same width as for
    // types not listed here.
    case FieldType::String: return size > 0 ? size : 20;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return 10;
    case FieldType::Float:
    case FieldType::Currency: return 12;
    case FieldType::Boolean: return 5;
    case FieldType::Date: return 10;
    case FieldType::Time: return 8;
    case FieldType::DateTime: return 16;
    default: return 20;
    }
}

// Characters of UTF-8 text before a byte offset.
int charsBefore(std::string_view text, size_t offset) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter
    // counts once. An offset past the end counts the whole text.
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// The expression as the script engine reads it: the engine's "#" names
// (PAGE#, LINE#) become plain ones, which keeps every offset.
std::string compilable(std::string_view text) {
    std::string s(text);
    char quote = 0;
    int bracket = 0;
    for (char& c : s) {
        // Text inside quotes is left alone. A doubled quote closes and at once reopens the
        // literal, so 'a''#' keeps its '#'.
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'') quote = c;
        else if (c == '[') ++bracket;
        else if (c == ']' && bracket > 0) --bracket;
        else if (c == '#' && bracket == 0) c = '_';
    }
    // Outside quotes and brackets "PAGE# + 1" has become "PAGE_ + 1". One byte replaces one byte,
    // so a column in a compile error still fits the text the user wrote.
    return s;
}

} // namespace

std::string FieldExpression(std::string_view dataset, std::string_view field) {
    // The quotes keep a field name with blanks in one piece: Q and Unit price give [Q."Unit
    // price"], which ExpressionNames reads back as a single name.
    return "[" + std::string(dataset) + ".\"" + std::string(field) + "\"]";
}

std::vector<TfrDataset*> ReportDatasetList(const TfrReport& report) {
    // Registered datasets come first, then those of data components in page and object order.
    // Duplicates are dropped by pointer, not by name, and the linear search keeps that order. The
    // pointers stay owned by whoever owned them before.
    std::vector<TfrDataset*> list;
    auto add = [&list](TfrDataset* d) {
        if (d && std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
    };
    for (TfrDataset* d : report.Datasets()) add(d);
    for (int i = 0; i < report.PageCount(); ++i)
        for (const auto& o : report.Page(i).Objects())
            if (const auto* c = dynamic_cast<const TfrDataComponent*>(o.get())) add(c->ReportDataSet());
    return list;
}

std::vector<DataTreeField> DatasetFields(TfrDataset& dataset) {
    std::vector<DataTreeField> out;
    if (qx::db::DataSet* data = dataset.DataSet()) {
        if (!data->active()) {
            try {
                // Fields are read from an open dataset, so listing them can run its statement.
                // This code leaves it open, and later calls then skip this step.
                data->open();
            } catch (const std::exception&) {
                // A statement the database refuses lists no fields; the
                // check and the preview say why.
            }
        }
        if (data->active()) {
            for (int i = 0; i < data->fieldCount(); ++i) {
                const qx::db::Field& f = data->field(i);
                out.push_back({f.name(), defaultWidth(f.type(), f.size())});
            }
            return out;
        }
        // Reached when the dataset could not be opened: the field definitions it already holds are
        // used instead, and the list may be empty.
        for (const auto& d : data->fieldDefs()) out.push_back({d.name, defaultWidth(d.type, d.size)});
        return out;
    }
    // Datasets without a database dataset behind them give names only; their size is 0.
    for (const std::string& n : dataset.FieldNames()) out.push_back({n, 0});
    return out;
}

std::vector<ExpressionName> ExpressionNames(std::string_view text) {
    // A single pass from left to right in which each branch consumes at least one byte. Literals,
    // comments and numbers are skipped first, so that words inside them are not taken for names.
    std::vector<ExpressionName> out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\'') {
            for (++i; i < n; ++i)
                if (text[i] == '\'') {
                    // A doubled quote is a quote character within the literal, so the scan goes
                    // on.
                    if (i + 1 < n && text[i + 1] == '\'') ++i;
                    else break;
                }
            // Steps over the closing quote. After an unclosed literal this leaves i beyond n,
            // which ends the loop.
            ++i;
            continue;
        }
        if (c == '{') {
            while (i < n && text[i] != '}') ++i;
            ++i;
            continue;
        }
        if (c == '[') {
            // One name, whatever it holds (the report's own notation); a
            // bracket inside it is an expression of its own.
            int depth = 1;
            size_t j = i + 1;
            while (j < n && depth > 0) {
                if (text[j] == '[') ++depth;
                else if (text[j] == ']') --depth;
                // j must stay on the matching bracket, because the inner text ends just before it
                // and the scan resumes just after it. Without a closing bracket j ends at n and
                // the rest of the text is taken.
                if (depth > 0) ++j;
            }
            const std::string inner(text.substr(i + 1, j - i - 1));
            if (inner.find('[') != std::string::npos || inner.find('(') != std::string::npos) {
                for (ExpressionName e : ExpressionNames(inner)) {
                    // The recursion counts from the start of the inner text, so its offsets are
                    // moved past the bracket. In "[SUM([Q.Price])]" the inner scan finds SUM at 0
                    // and Q.Price at 5, which become 1 and 6.
                    e.Offset += i + 1;
                    out.push_back(std::move(e));
                }
            } else if (!trimmed(inner).empty()) {
                size_t lead = 0;
                while (lead < inner.size() && static_cast<unsigned char>(inner[lead]) <= ' ') ++lead;
                // Everything between the brackets is one name here: "[A+B]" gives the name "A+B",
                // while "A+B" without brackets gives A and B. The offset points at the first
                // character that is not blank.
                out.push_back({trimmed(inner), i + 1 + lead, false});
            }
            i = j + 1;
            continue;
        }
        if (std::isdigit(c) || c == '$') {
            // Takes the letters of a number along with its digits; otherwise $FF would yield a
            // name FF and 1E5 a name E5.
            ++i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
            continue;
        }
        if (identStart(c)) {
            const size_t start = i;
            while (i < n) {
                const auto d = static_cast<unsigned char>(text[i]);
                if (identChar(d)) {
                    ++i;
                } else if (d == '.' && i + 1 < n && text[i + 1] == '"') {
                    // Dataset."Field name"
                    size_t close = text.find('"', i + 2);
                    // Blanks and operators between the quotes belong to the name, so Q."Unit
                    // price"*2 gives Q."Unit price". An unclosed quote takes the rest of the text.
                    i = close == std::string_view::npos ? n : close + 1;
                } else if (d == '.' && i + 1 < n && identStart(static_cast<unsigned char>(text[i + 1]))) {
                    ++i;
                } else {
                    break;
                }
            }
            std::string name(text.substr(start, i - start));
            size_t k = i;
            while (k < n && (text[k] == ' ' || text[k] == '\t')) ++k;
            // A name followed by an opening parenthesis is a call, even with blanks or tabs
            // between them.
            const bool function = k < n && text[k] == '(';
            if (!keywords().count(qx::os::upperLatin(name))) out.push_back({std::move(name), start, function});
            continue;
        }
        ++i;
    }
    return out;
}

bool ReportKnowsFunction(TfrReport& report, const std::string& name) {
    (void)report;
    // Decides by name alone and calls no report function, so a check cannot set off a function's
    // effects.
    const std::string u = qx::os::upperLatin(name);
    if (aggregate(u) || frFunctionKnown(u)) return true;
    if (qx::script::globalUnit().find(name).function) return true;
    for (const auto& d : frFunctionDescriptions())
        if (qx::os::upperLatin(d.Name) == u) return true;
    return false;
}

bool ReportKnowsName(TfrReport& report, const std::string& raw) {
    const std::string name = trimmed(raw);
    // An empty name counts as known, so it raises no complaint.
    if (name.empty()) return true;
    const std::string u = qx::os::upperLatin(name);
    if (keywords().count(u) || u == "PAGE" || u == "LINE") return true;
    for (const std::string& s : systemNames())
        if (u == s) return true;
    // The prefix is enough: these are the program's variables, and whether the particular one
    // exists is not looked up.
    if (u.rfind("FR.", 0) == 0) return true;
    if (report.ScriptVariables.Exists(name) || frVariables().Exists(name)) return true;
    // Categories (names starting with a blank) are no variables.
    for (const auto& [var, expr] : report.Dictionary)
        if ((var.empty() || var[0] != ' ') && same(trimmed(var), name)) return true;
    const std::vector<TfrDataset*> datasets = ReportDatasetList(report);
    auto hasField = [](TfrDataset& d, const std::string& field) {
        for (const DataTreeField& f : DatasetFields(d))
            if (same(f.Name, field)) return true;
        return false;
    };
    // The split is at the first dot, so in Q."a.b" the dataset is Q and the field is a.b.
    if (const size_t dot = name.find('.'); dot != std::string::npos) {
        const std::string left = name.substr(0, dot), right = unquoted(name.substr(dot + 1));
        // The first dataset that matches, with or without a leading underscore, settles the
        // answer: if it lacks the field, the name is unknown and neither objects nor OnGetValue
        // are asked.
        for (TfrDataset* d : datasets)
            if (same(d->Name, left) || same(d->Name, "_" + left)) return hasField(*d, right);
        if (TfrDataset* d = report.FindDataset(left)) return hasField(*d, right);
        // Only the object has to exist; what follows the dot is not checked.
        if (report.FindObject(left)) return true;
    } else {
        // No band is current during a check, so a plain field name is accepted if one of the
        // datasets has it.
        for (TfrDataset* d : datasets)
            if (same(d->Name, name) || hasField(*d, name)) return true;
        if (report.FindObject(name)) return true;
        const qx::script::Symbol s = qx::script::globalUnit().find(name);
        if (s.constant || s.variable) return true;
    }
    // Names the program hands the report while it runs (a document's values).
    try {
        // Asked last, so the owner's handler runs just for names not settled above. A value left
        // empty, or an exception, means the name is unknown.
        if (report.OnGetValue) {
            Variant v;
            report.OnGetValue(name, v);
            if (!v.isEmpty()) return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

ExpressionCheck CheckExpression(TfrReport& report, std::string_view text) {
    ExpressionCheck result;
    if (trimmed(text).empty()) return result;
    qx::script::Expression e;
    qx::script::Resolver r;
    r.value = [](const std::string&, Variant&) { return false; };
    r.function = [](const std::string&, std::vector<Variant>&, Variant&) { return false; };
    // Dataset."Field name" alone is one name to the report (as in a memo).
    const std::string whole = trimmed(text);
    // Position of the dot before the quoted field. For Q."Unit price" it is 1, and the next quote
    // after the opening one is at 13, the last character, so the whole text is one name. A second
    // quoted part or an operator before the dot fails the test and goes to the compiler.
    const size_t dq = whole.find(".\"");
    const bool quotedField = dq != std::string::npos && dq > 0 && whole.back() == '"' &&
                             whole.find('"', dq + 2) == whole.size() - 1 &&
                             std::all_of(whole.begin(), whole.begin() + static_cast<long>(dq),
                                         [](char c) { return identChar(static_cast<unsigned char>(c)); });
    // Syntax comes before names: a text that does not compile returns here, and its names are not
    // looked up.
    if (!quotedField && !e.compile(compilable(text), std::move(r), true)) {
        result.Ok = false;
        result.Message = e.errorMessage();
        // "... (line:col)": a one-line text gives its column.
        const size_t open = result.Message.rfind('(');
        const size_t colon = result.Message.rfind(':');
        if (open != std::string::npos && colon != std::string::npos && colon > open) {
            const int line = std::atoi(result.Message.c_str() + open + 1);
            const int col = std::atoi(result.Message.c_str() + colon + 1);
            if (line <= 1 && col > 0) result.Position = col;
        }
        return result;
    }
    for (const ExpressionName& n : ExpressionNames(text)) {
        const bool known = n.Function ? ReportKnowsFunction(report, n.Name) : ReportKnowsName(report, n.Name);
        if (known) continue;
        result.Ok = false;
        result.Name = n.Name;
        // Turns the byte offset into a character position counted from 1. In "Й+X" the X is at
        // byte 3 with two characters before it, so the position is 3.
        result.Position = charsBefore(text, n.Offset) + 1;
        result.Message = n.Function ? "Функция <" + n.Name + "> не определена"
                                    : "Переменная \"" + n.Name + "\" не определена";
        return result;
    }
    return result;
}

std::vector<std::pair<std::string, size_t>> MemoExpressionParts(std::string_view text) {
    std::vector<std::pair<std::string, size_t>> parts;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '[') {
            ++i;
            continue;
        }
        // Counts nesting so that the part ends at the bracket matching the outer one; inner
        // brackets stay in the text for ExpressionNames.
        int depth = 0;
        size_t j = i;
        for (; j < text.size(); ++j) {
            if (text[j] == '[') ++depth;
            else if (text[j] == ']' && --depth == 0) break;
        }
        // An unclosed bracket ends the search; the parts found before it are still returned.
        if (j >= text.size()) break;
        std::string inner(text.substr(i + 1, j - i - 1));
        // Cuts the tail from the first " #" on, which is not part of the expression. "Sum: [Total
        // #0.00]" gives the part "Total" with offset 6. Cutting at the end leaves the offset
        // valid.
        if (size_t hash = inner.find(" #"); hash != std::string::npos) inner.resize(hash);
        parts.emplace_back(std::move(inner), i + 1);
        i = j + 1;
    }
    return parts;
}

ExpressionCheck CheckMemoText(TfrReport& report, std::string_view text) {
    for (const auto& [part, offset] : MemoExpressionParts(text)) {
        ExpressionCheck c = CheckExpression(report, part);
        if (c.Ok) continue;
        // Moves the position from the part to the memo: in "Sum: [Totl]" the part starts after 6
        // characters and the name is at 1, giving 7. An error without a position is put at the
        // start of its part.
        c.Position = charsBefore(text, offset) + std::max(1, c.Position);
        return c;
    }
    return {};
}

std::vector<DataTreeNode> BuildDataTree(TfrReport& report) {
    using K = DataTreeNode::Kind;
    // The tree is a flat list in display order; a node's parent is the nearest node above it with
    // a smaller Level, so the order of the calls below is the structure.
    std::vector<DataTreeNode> tree;
    // The returned reference points into the vector and is good only until the next call, which
    // may move the nodes. Fill in a node completely before adding another.
    auto node = [&tree](K kind, int level, std::string caption) -> DataTreeNode& {
        DataTreeNode n;
        n.NodeKind = kind;
        n.Level = level;
        n.Caption = std::move(caption);
        tree.push_back(std::move(n));
        return tree.back();
    };

    // Names the report uses: its memos, scripts' own texts aside.
    std::vector<ExpressionName> used;
    for (int i = 0; i < report.PageCount(); ++i)
        for (const auto& o : report.Page(i).Objects()) {
            for (const std::string& line : o->Memo)
                for (const auto& [part, offset] : MemoExpressionParts(line))
                    for (ExpressionName& n : ExpressionNames(part)) used.push_back(std::move(n));
            if (const auto* b = dynamic_cast<const TfrBandView*>(o.get()))
                for (ExpressionName& n : ExpressionNames(b->GroupCondition)) used.push_back(std::move(n));
        }

    node(K::Folder, 0, kDataTreeData);
    for (TfrDataset* d : ReportDatasetList(report)) {
        std::string name = d->Name;
        // A dataset "_Q" is shown as "Q" when the report has an object Q. Expressions built from
        // the short name still check out, because ReportKnowsName also tries the name with the
        // underscore.
        if (name.size() > 1 && name[0] == '_' && report.FindObject(name.substr(1))) name = name.substr(1);
        DataTreeNode& ds = node(K::Dataset, 1, name);
        ds.Dataset = name;
        const std::vector<DataTreeField> fields = DatasetFields(*d);
        for (const DataTreeField& f : fields) {
            DataTreeNode& fn = node(K::Field, 2, f.Name);
            fn.Dataset = name;
            fn.Field = f.Name;
            fn.Size = f.Size;
            fn.Text = FieldExpression(name, f.Name);
        }
        // Fields the memos print that the dataset no longer has.
        std::set<std::string> shown;
        for (const ExpressionName& n : used) {
            const size_t dot = n.Name.find('.');
            if (n.Function || dot == std::string::npos || !same(n.Name.substr(0, dot), name)) continue;
            const std::string field = unquoted(n.Name.substr(dot + 1));
            const bool exists = std::any_of(fields.begin(), fields.end(), [&](const DataTreeField& f) { return same(f.Name, field); });
            // The set is reached only for missing fields and ignores case, so each is listed once,
            // in the spelling found first. If the dataset gave no fields at all, every field used
            // through it is listed as missing.
            if (exists || !shown.insert(qx::os::upperRus(field)).second) continue;
            DataTreeNode& fn = node(K::Field, 2, field);
            fn.Dataset = name;
            fn.Field = field;
            fn.Text = FieldExpression(name, field);
            fn.Missing = true;
        }
    }

    node(K::Folder, 0, kDataTreeVariables);
    // Variables before the first category sit directly under the folder at level 1; after a
    // category they go to level 2.
    int varLevel = 1;
    for (const auto& [var, expr] : report.Dictionary) {
        // A name starting with a blank is a category; the variables after it belong to it.
        if (!var.empty() && var[0] == ' ') {
            node(K::Folder, 1, trimmed(var));
            varLevel = 2;
            continue;
        }
        DataTreeNode& v = node(K::Variable, varLevel, var);
        v.Text = "[" + var + "]";
        v.Description = expr;
    }
    // Level 1 is fixed here, so the engine's global variables do not fall under the last category
    // of the dictionary.
    for (const std::string& var : frVariables().Names()) {
        DataTreeNode& v = node(K::Variable, 1, var);
        v.Text = "[" + var + "]";
    }

    node(K::Folder, 0, kDataTreeSystem);
    for (const std::string& s : systemNames()) node(K::SystemVariable, 1, s).Text = "[" + s + "]";

    node(K::Folder, 0, kDataTreeFunctions);
    // Categories keep the order in which the descriptions first mention them. Each then makes its
    // own pass, so functions of one category need not be adjacent in the source list.
    std::vector<std::string> categories;
    for (const auto& d : frFunctionDescriptions())
        if (std::find(categories.begin(), categories.end(), d.Category) == categories.end()) categories.push_back(d.Category);
    for (const std::string& c : categories) {
        node(K::Folder, 1, c);
        for (const auto& d : frFunctionDescriptions())
            if (d.Category == c) {
                DataTreeNode& f = node(K::Function, 2, d.Name);
                // The text ends with the open parenthesis, leaving the arguments and the closing
                // one to be added.
                f.Text = d.Name + "(";
                f.Description = d.Syntax() + " - " + d.Text();
            }
    }
    // Functions the memos call that nobody answers any more.
    std::set<std::string> missing;
    // Uses the same test as CheckExpression, so SUM and the other totals are not listed as missing
    // although they need no description.
    for (const ExpressionName& n : used)
        if (n.Function && !ReportKnowsFunction(report, n.Name)) missing.insert(n.Name);
    if (!missing.empty()) {
        node(K::Folder, 1, "Не найдены");
        for (const std::string& m : missing) {
            DataTreeNode& f = node(K::Function, 2, m);
            f.Text = m + "(";
            f.Missing = true;
        }
    }
    return tree;
}

std::string ExpressionCheckText(const ExpressionCheck& check) {
    // Positions count from 1, so 0 means that none is known and the message stands alone.
    return check.Position > 0 ? check.Message + " (позиция " + std::to_string(check.Position) + ")" : check.Message;
}

} // namespace qx::report
