/*
 * Holds a query as ordered lists of tables, fields, joins, conditions and sort keys, and converts
 * it to SQL text and back. Names are upper-cased before they are stored, so the lists compare by
 * plain equality, and the Add and Tick calls refuse a name that fails the catalogue lookup. Going
 * out, Sql walks the lists, and the order of the tables decides where each join is written. Coming
 * back, Read cuts the text into tokens, steps through them with a cursor and fills a second model
 * through the same Add calls, taking its lists over only when the whole text was understood.
 */
#include "core/report/QueryBuilder.h"

#include "core/data/CommonSql.h"
#include "platform/db/SqlText.h"
#include "platform/os/TextCase.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <stdexcept>

namespace qx::report {

namespace {
std::string upper(const std::string& s) { return qx::os::upperRus(s); }

// The words of a statement the builder wrote: names (a quoted one keeps its
// text and is marked so it never reads as a keyword), ":Param", and the
// signs of the grammar.
struct Token {
    std::string Text;
    bool Quoted = false;
};

// False for an unclosed quote or a character outside the grammar, so parentheses, apostrophes and
// minus signs already end the reading here. The tokens found up to then stay in out. "A.X>=:P"
// gives A, ".", X, ">=" and ":P".
bool splitTokens(const std::string& sql, std::vector<Token>& out) {
    // Bytes from 0x80 up count as name characters, so a letter of several bytes is not cut apart.
    const auto nameChar = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; };
    // The loop header does not advance i: each branch must move it on or return, or the loop would
    // never end.
    for (size_t i = 0; i < sql.size();) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '"') {
            std::string name;
            for (++i;; ++i) {
                if (i >= sql.size()) return false;
                // A doubled quote stands for one quote inside the name, a single one closes it:
                // "A""B" within quotes reads as A"B.
                if (sql[i] == '"') {
                    if (i + 1 < sql.size() && sql[i + 1] == '"') {
                        name += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += sql[i];
            }
            out.push_back({name, true});
        } else if (nameChar(c) || c == ':') {
            // The first character is taken untested, which lets a colon open a token. A colon
            // inside a run ends it, so "A:B" splits into A and ":B".
            const size_t from = i++;
            while (i < sql.size() && nameChar(static_cast<unsigned char>(sql[i]))) ++i;
            out.push_back({sql.substr(from, i - from)});
        } else if ((c == '<' || c == '>') && i + 1 < sql.size() && (sql[i + 1] == '=' || (c == '<' && sql[i + 1] == '>'))) {
            // Pairs are matched before the single signs below; otherwise "<=" would arrive as "<"
            // and "=" and no operator would fit.
            out.push_back({sql.substr(i, 2)});
            i += 2;
        } else if (std::string_view(".,*=<>;").find(static_cast<char>(c)) != std::string_view::npos) {
            out.push_back({std::string(1, static_cast<char>(c))});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// A cursor over the tokens. word, sign, name and param move it only when they succeed, so a caller
// can try one after another. column and op may fail after taking part of their tokens, so a false
// from them has to end the reading.
class StatementReader {
public:
    explicit StatementReader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}
    bool atEnd() const { return at_ >= tokens_.size(); }
    // The next token is the keyword (never a quoted name); taken when it is.
    bool word(std::string_view keyword) {
        // Only the token is upper-cased, so callers must pass the keyword in capitals.
        if (atEnd() || tokens_[at_].Quoted || upper(tokens_[at_].Text) != keyword) return false;
        ++at_;
        return true;
    }
    bool sign(std::string_view s) {
        if (atEnd() || tokens_[at_].Quoted || tokens_[at_].Text != s) return false;
        ++at_;
        return true;
    }
    bool name(std::string& out) {
        if (atEnd()) return false;
        const Token& t = tokens_[at_];
        if (!t.Quoted && !qx::db::isPlainIdentifier(t.Text)) return false;
        // An unquoted name is folded to capitals, a quoted one is handed on as written.
        out = t.Quoted ? t.Text : upper(t.Text);
        ++at_;
        return true;
    }
    bool column(QueryBuilderModel::FieldRef& f) { return name(f.Table) && sign(".") && name(f.Field); }
    bool param(std::string& out) {
        // The length test turns away a lone colon, which would give an empty parameter name.
        if (atEnd() || tokens_[at_].Quoted || tokens_[at_].Text.size() < 2 || tokens_[at_].Text[0] != ':') return false;
        out = tokens_[at_++].Text.substr(1);
        return true;
    }
    bool op(std::string& out) {
        // The order of the signs does not matter here: tokens are compared whole, so "<" never
        // matches "<=".
        for (const char* s : {"=", "<>", "<=", ">=", "<", ">"})
            if (sign(s)) {
                out = s;
                return true;
            }
        if (word("LIKE")) {
            out = "LIKE";
            return true;
        }
        if (word("STARTING")) {
            // Two words make one operator, spelled exactly as in Operators(), because AddCondition
            // compares the text. Without WITH the result is false, though STARTING is already
            // taken.
            out = "STARTING WITH";
            return word("WITH");
        }
        return false;
    }

private:
    std::vector<Token> tokens_;
    size_t at_ = 0;
};
} // namespace

QueryBuilderModel::QueryBuilderModel(TqxSqlConnection& connection) : connection_(connection) {}

std::vector<std::string> QueryBuilderModel::CatalogueTables() const { return CatalogueTableNames(connection_, true); }

std::vector<std::string> QueryBuilderModel::CatalogueFields(const std::string& table) const {
    std::vector<std::string> names;
    // The leading :: is needed: without it the name would find this member function instead of the
    // global one.
    for (const TCatalogueField& f : ::CatalogueFields(connection_, upper(table))) names.push_back(f.Name);
    return names;
}

bool QueryBuilderModel::known(const std::string& table, const std::string& field) const {
    // The table must be added to this model, not merely exist in the catalogue. Testing that first
    // spares the field lookup for other tables.
    if (std::find(tables_.begin(), tables_.end(), upper(table)) == tables_.end()) return false;
    const auto fields = CatalogueFields(table);
    return std::find(fields.begin(), fields.end(), upper(field)) != fields.end();
}

bool QueryBuilderModel::AddTable(const std::string& table) {
    const std::string t = upper(table);
    if (std::find(tables_.begin(), tables_.end(), t) != tables_.end()) return false;
    const auto all = CatalogueTables();
    if (std::find(all.begin(), all.end(), t) == all.end()) return false;
    // Appending matters: the first table becomes the FROM table and later ones join to those
    // before them. As a table is held only once, Sql needs no aliases.
    tables_.push_back(t);
    return true;
}

void QueryBuilderModel::RemoveTable(const std::string& table) {
    const std::string t = upper(table);
    std::erase(tables_, t);
    // Everything that mentions the table goes too, a join even when only one side does. Anything
    // left would make Sql name a column of a table absent from its FROM part.
    std::erase_if(fields_, [&](const FieldRef& f) { return f.Table == t; });
    std::erase_if(joins_, [&](const Join& j) { return j.Left.Table == t || j.Right.Table == t; });
    std::erase_if(conditions_, [&](const Condition& c) { return c.Field.Table == t; });
    std::erase_if(orders_, [&](const Order& o) { return o.Field.Table == t; });
}

bool QueryBuilderModel::TickField(const std::string& table, const std::string& field, bool on) {
    if (!known(table, field)) return false;
    const FieldRef f{upper(table), upper(field)};
    const auto at = std::find(fields_.begin(), fields_.end(), f);
    // New fields go to the end, so the select list follows the order of ticking, and a field
    // unticked and ticked again moves last. Ticking twice adds nothing and still returns true.
    if (on && at == fields_.end()) fields_.push_back(f);
    if (!on && at != fields_.end()) fields_.erase(at);
    return true;
}

bool QueryBuilderModel::Ticked(const std::string& table, const std::string& field) const {
    return std::find(fields_.begin(), fields_.end(), FieldRef{upper(table), upper(field)}) != fields_.end();
}

bool QueryBuilderModel::AddJoin(const std::string& leftTable, const std::string& leftField, const std::string& rightTable,
                                const std::string& rightField) {
    if (upper(leftTable) == upper(rightTable) || !known(leftTable, leftField) || !known(rightTable, rightField)) return false;
    joins_.push_back({{upper(leftTable), upper(leftField)}, {upper(rightTable), upper(rightField)}});
    return true;
}

const std::vector<std::string>& QueryBuilderModel::Operators() {
    static const std::vector<std::string> ops{"=", "<>", "<", "<=", ">", ">=", "LIKE", "STARTING WITH"};
    return ops;
}

bool QueryBuilderModel::AddCondition(const std::string& table, const std::string& field, const std::string& op,
                                     const std::string& param) {
    const auto& ops = Operators();
    // The operator is later copied into the statement as it stands, so it must equal a list entry
    // exactly: "like" in small letters is refused. The parameter keeps its case, unlike table and
    // field.
    if (!known(table, field) || std::find(ops.begin(), ops.end(), op) == ops.end() || !qx::db::isPlainIdentifier(param))
        return false;
    conditions_.push_back({{upper(table), upper(field)}, op, param});
    return true;
}

bool QueryBuilderModel::AddOrder(const std::string& table, const std::string& field, bool descending) {
    if (!known(table, field)) return false;
    // Calls add up: the first one is the main sort key. The field need not be ticked.
    orders_.push_back({{upper(table), upper(field)}, descending});
    return true;
}

bool QueryBuilderModel::Read(const std::string& sql) {
    std::vector<Token> tokens;
    if (!splitTokens(sql, tokens)) return false;
    StatementReader r(std::move(tokens));
    if (!r.word("SELECT")) return false;
    // Read first, then added through the same checks as the user's clicks.
    std::vector<FieldRef> picked;
    bool stars = false;
    // The picked fields can only be collected here, since the tables they belong to are named
    // after FROM.
    do {
        FieldRef f;
        if (!r.name(f.Table) || !r.sign(".")) return false;
        if (r.sign("*")) {
            stars = true;
        } else {
            if (!r.name(f.Field)) return false;
            picked.push_back(f);
        }
    } while (r.sign(","));
    // The model writes stars only when no field is ticked, so it cannot hold a mix such as "A.*,
    // B.NAME".
    if (stars && !picked.empty()) return false;
    if (!r.word("FROM")) return false;
    // A scratch model on the same connection takes all additions, so each early return below
    // leaves this one untouched.
    QueryBuilderModel read(connection_);
    std::string table;
    // AddTable also refuses a repeated name, so a statement joining a table to itself is not read.
    if (!r.name(table) || !read.AddTable(table)) return false;
    std::vector<Join> joins;
    for (;;) {
        const bool cross = r.word("CROSS");
        // INNER is optional and leaves no trace in the model. LEFT matches none of these words, so
        // an outer join ends the loop and fails at the final end check.
        if (!cross) r.word("INNER");
        if (!r.word("JOIN")) {
            if (cross) return false;
            break;
        }
        if (!r.name(table) || !read.AddTable(table)) return false;
        if (cross) continue;
        if (!r.word("ON")) return false;
        do {
            Join j;
            if (!r.column(j.Left) || !r.sign("=") || !r.column(j.Right)) return false;
            // Kept aside until all tables are in, because AddJoin demands that both of its tables
            // are already added.
            joins.push_back(j);
        } while (r.word("AND"));
    }
    for (const FieldRef& f : picked)
        if (!read.TickField(f.Table, f.Field)) return false;
    for (const Join& j : joins)
        if (!read.AddJoin(j.Left.Table, j.Left.Field, j.Right.Table, j.Right.Field)) return false;
    if (r.word("WHERE")) {
        do {
            FieldRef f;
            std::string op, param;
            // The right-hand side must be a parameter, so "A.X >= 5" fails here. Conditions are
            // chained by AND alone; an OR is left over and fails at the end check.
            if (!r.column(f) || !r.op(op) || !r.param(param) || !read.AddCondition(f.Table, f.Field, op, param)) return false;
        } while (r.word("AND"));
    }
    if (r.word("ORDER")) {
        if (!r.word("BY")) return false;
        do {
            FieldRef f;
            if (!r.column(f)) return false;
            const bool descending = r.word("DESC");
            // ASC is the default, so it is accepted and dropped.
            if (!descending) r.word("ASC");
            if (!read.AddOrder(f.Table, f.Field, descending)) return false;
        } while (r.sign(","));
    }
    r.sign(";");
    // Leftover tokens, such as GROUP BY or a second statement after the semicolon, make the whole
    // text unreadable for the model.
    if (!r.atEnd()) return false;
    // The lists move one by one because the connection reference rules out assigning the model as
    // a whole.
    tables_ = std::move(read.tables_);
    fields_ = std::move(read.fields_);
    joins_ = std::move(read.joins_);
    conditions_ = std::move(read.conditions_);
    orders_ = std::move(read.orders_);
    return true;
}

std::string QueryBuilderModel::column(const FieldRef& f) const {
    return CheckedTableName(connection_, f.Table) + "." + CheckedFieldName(connection_, f.Table, f.Field);
}

std::string QueryBuilderModel::Sql() const {
    if (tables_.empty()) return {};
    std::string sql = "select ";
    if (fields_.empty()) {
        // No ticked field means all columns: tables A and B give "A.*, B.*".
        for (size_t i = 0; i < tables_.size(); ++i) sql += (i ? ", " : "") + CheckedTableName(connection_, tables_[i]) + ".*";
    } else {
        for (size_t i = 0; i < fields_.size(); ++i) sql += (i ? ", " : "") + column(fields_[i]);
    }
    sql += "\nfrom " + CheckedTableName(connection_, tables_.front());
    // Each further table joins the ones before it on the joins drawn between
    // them; one with none is a cross join.
    for (size_t i = 1; i < tables_.size(); ++i) {
        std::string on;
        for (const Join& j : joins_) {
            const auto before = [&](const std::string& t) {
                // Searches only the first i tables, so a join waits until the later of its two
                // tables is reached and is written once. With tables A, B, C and a single join A.X
                // = C.Y, B becomes a cross join and C gets "on A.X = C.Y".
                return std::find(tables_.begin(), tables_.begin() + static_cast<long>(i), t) != tables_.begin() + static_cast<long>(i);
            };
            const bool leftHere = j.Left.Table == tables_[i] && before(j.Right.Table);
            const bool rightHere = j.Right.Table == tables_[i] && before(j.Left.Table);
            // Either side may be the newly reached table; the equality keeps the sides as they
            // were added. Several joins to one table are tied with "and".
            if (leftHere || rightHere) on += (on.empty() ? "" : " and ") + column(j.Left) + " = " + column(j.Right);
        }
        sql += on.empty() ? "\ncross join " + CheckedTableName(connection_, tables_[i])
                          : "\njoin " + CheckedTableName(connection_, tables_[i]) + " on " + on;
    }
    for (size_t i = 0; i < conditions_.size(); ++i)
        sql += (i ? "\n  and " : "\nwhere ") + column(conditions_[i].Field) + " " + conditions_[i].Operator + " :" +
               conditions_[i].Param;
    // The first key opens the clause, the others follow after commas; ascending keys get no word,
    // which Read takes as ascending again.
    for (size_t i = 0; i < orders_.size(); ++i)
        sql += (i ? ", " : "\norder by ") + column(orders_[i].Field) + (orders_[i].Descending ? " desc" : "");
    return sql;
}

} // namespace qx::report
