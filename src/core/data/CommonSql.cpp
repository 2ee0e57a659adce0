/*
 * Builds SQL conditions and statements, runs them on a connection found by name, and carries
 * parameter values to and from text lines. Values typed or listed by the user become bound
 * parameters collected in a TSqlCondition, while table and field names, which cannot be bound, can
 * be checked against the database catalogue and quoted by the functions at the end. Statements run
 * by name try a server connection first and then a local database. The catalogue read is cached on
 * the connection, so repeated name checks cost no further query.
 */
#include "core/data/CommonSql.h"
#include "platform/os/NameValue.h"
#include "platform/os/TextCase.h"
#include "core/data/IdList.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReadQuery.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxQuery.h"
#include "core/data/StrProc.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Must not return an empty text: the trimming loop of GetSearchString would find an empty suffix
// at every pass and never end.
std::string likeSymbol() { return GlobalLikeSymbol.empty() ? std::string("%") : GlobalLikeSymbol; }

// A moment with no time of day is stored as a plain date, so midnight of a day and the day itself
// give the same value.
qx::db::Value dateValue(TDateTime t) {
    if (t.timePart() == 0) return qx::db::Value::date(t, DatePart::Date);
    return qx::db::Value(t);
}

// The letter of a value's type in a parameter line, or 0 when it has none.
char paramLetter(const qx::db::Value& v) {
    if (v.isDate()) return 'D';
    if (v.is<int64_t>()) return 'I';
    if (v.is<std::string>()) return 'S';
    if (v.is<double>() || v.is<Currency>()) return 'F';
    return 0;
}

// The line of a parameter in a list of "NAME=(X) text" lines, or nullptr.
const std::string* paramLine(const std::vector<std::string>& list, std::string_view name, std::string_view& value) {
    // The first line with an equals sign and a matching name wins; later lines of the same name
    // are ignored.
    for (const std::string& line : list) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (nv.hasEquals && qx::db::sameName(Trim(nv.name), name)) {
            value = nv.value;
            return &line;
        }
    }
    return nullptr;
}

// Applies a parameter line to one value; false when the letter is unknown.
bool loadParam(qx::db::Value& target, std::string_view value) {
    // The value looks like "(I) 42": the letter is at index 1 and the text starts at index 3,
    // where Trim drops the blank. A bare "(S)" has only three characters and gives an empty text.
    // The length test keeps value[1] in range.
    if (value.size() < 2) return false;
    const std::string text = value.size() > 3 ? Trim(value.substr(3)) : std::string();
    switch (value[1]) {
        case 'D': target = dateValue(StrToDateTimeSafe(text)); return true;
        case 'I': target = qx::db::Value(int64_t{StrToIntSafe(text)}); return true;
        case 'F': target = qx::db::Value(StrToFloatSafe(text)); return true;
        case 'S': target = qx::db::Value(text); return true;
        default: return false;
    }
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) s += '\n';
        s += lines[i];
    }
    return s;
}

} // namespace

void TSqlCondition::ApplyTo(qx::db::Params& Target) const {
    for (const auto& [name, value] : Params) Target.set(name, value);
}

// ------------------------------------------------------------ comma lists

TSqlCondition SQLWhereFromCommaString(std::string_view List, std::string_view FieldName,
                                      std::string_view ParamPrefix) {
    // For ids 3 and 7 with the prefix P the text is "(F = :P1 OR F = :P2)", with P1 = 3 and P2 =
    // 7. FieldName goes in as written, so pass a checked name. Two such conditions in one
    // statement need different prefixes, or their parameters would share names.
    TSqlCondition c;
    const std::vector<int64_t> ids = IdList::ParseStrict(List).Ids();
    // No ids give an empty condition, not one that matches nothing; the caller has to test Empty()
    // before writing WHERE.
    if (ids.empty()) return c;
    c.Text = "(";
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string name = std::string(ParamPrefix) + std::to_string(i + 1);
        if (i) c.Text += " OR ";
        c.Text += std::string(FieldName) + " = :" + name;
        c.Params.emplace_back(name, qx::db::Value(ids[i]));
    }
    c.Text += ")";
    return c;
}

std::string GetNameFromCommaString(std::string_view IdList, std::string_view DatabaseName,
                                   std::string_view TableName, std::string_view KeyField,
                                   std::string_view NameField, std::string_view Separator) {
    TqxSqlConnection& conn = ConnectionByName(DatabaseName);
    // The names are checked before the list is looked at, so an unknown table or field raises even
    // when the list is empty.
    const std::string table = CheckedTableName(conn, TableName);
    const std::string key = CheckedFieldName(conn, TableName, KeyField);
    const std::string name = CheckedFieldName(conn, TableName, NameField);
    const TSqlCondition where = SQLWhereFromCommaString(IdList, key);
    if (where.Empty()) return {};

    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL("SELECT " + name + " FROM " + table + " WHERE " + where.Text);
    where.ApplyTo(q);
    const TSelectedRows rows = OpenRows(q);
    std::string result;
    // The statement has no ORDER BY, so the names come in the order the server returns the rows,
    // which need not be the order of the ids in the list.
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        if (i) result += Separator;
        result += Trim(rows.Rows[i].at(0).asString());
    }
    return result;
}

// ------------------------------------------------------------ search condition

TSqlCondition GetSearchString(std::string_view FieldName, std::string_view SearchText,
                              std::string_view ParamPrefix) {
    // Typed text is cleaned, split at '&' (and) and '~' (or), and each fragment becomes one bound
    // comparison. With "%" as the wildcard, "ab&cd" gives "F like :P1 and F like :P2" (casts left
    // out) with the values "ab%" and "%cd%". So the first fragment is tied to the start of the
    // field unless a '*' is typed before it, and later fragments may stand anywhere.
    TSqlCondition c;
    if (SearchText.empty()) return c;
    const std::string L = likeSymbol();
    // Wildcards the program puts in are kept apart from what was typed by a
    // marker byte that typed text cannot hold (it is removed from it first).
    constexpr char kWild = '\x01';

    std::string text;
    for (char ch : SearchText)
        if (ch != kWild) text += ch;

    // A leading "=&", "=*" or "=~" asks for equality instead of LIKE. Only the '=' is removed
    // here; a following '&' or '~' goes with the leading connectors below, so "=~a~b" compares the
    // field with a or b.
    const bool exact = startsWith(text, "=&") || startsWith(text, "=*") || startsWith(text, "=~");
    if (exact) text.erase(0, 1);

    // One pass removes one connector or wildcard from the end, so a mixed tail such as "ab&%&"
    // takes three passes. Without this a trailing connector would open an empty last fragment.
    for (bool again = true; again && !text.empty();) {
        again = false;
        if (text.back() == '&' || text.back() == '~') {
            text.pop_back();
            again = true;
        } else if (endsWith(text, L)) {
            text.erase(text.size() - L.size());
            again = true;
        }
    }
    size_t lead = 0;
    while (lead < text.size() && (text[lead] == '&' || text[lead] == '~')) ++lead;
    text.erase(0, lead);

    // Added after the trimming, which would otherwise have to tell this wildcard from typed ones.
    // Text made only of connectors is empty by now and becomes a lone wildcard, which matches any
    // field that is not NULL.
    if (!exact) text += kWild;
    for (char& ch : text)
        if (ch == '*') ch = kWild;

    // Fragments with the connector that stands before each.
    std::vector<std::string> fragments(1);
    // Runs parallel to fragments; the 0 at the first place is a filler, since no connector is
    // written before the first fragment.
    std::vector<char> connectors(1, 0);
    for (char ch : text) {
        if (ch == '&' || ch == '~') {
            fragments.emplace_back();
            connectors.push_back(ch);
        } else {
            fragments.back() += ch;
        }
    }

    const std::string field(FieldName);
    c.Text = " (";
    for (size_t i = 0; i < fragments.size(); ++i) {
        std::string pattern = fragments[i];
        if (!exact) {
            // Wildcards on both sides of a connector let the fragments match apart from each
            // other; equality gets none.
            if (i > 0) pattern.insert(pattern.begin(), kWild);
            if (i + 1 < fragments.size()) pattern += kWild;
        }
        std::string value;
        bool escaped = false;
        for (char ch : pattern) {
            if (ch == kWild) {
                value += L;
            } else if (!exact && (ch == '%' || ch == '_' || ch == '\\')) {
                value += '\\';
                value += ch;
                escaped = true;
            } else {
                value += ch;
            }
        }
        const std::string name = std::string(ParamPrefix) + std::to_string(i + 1);
        if (i > 0) c.Text += connectors[i] == '&' ? " and " : " or ";
        // The server describes the parameter as long as the field, and a
        // longer value (wildcards count) would be refused as a truncation.
        const int length = std::max(250, Utf8Length(value));
        c.Text += field + (exact ? " = " : " like ") + "CAST(:" + name + " AS VARCHAR(" + std::to_string(length) + "))";
        // The clause belongs to a single LIKE, so it is written only for the fragments that
        // contain an escape.
        if (escaped) c.Text += " escape '\\'";
        c.Params.emplace_back(name, qx::db::Value(value));
    }
    c.Text += ") ";
    return c;
}

// ------------------------------------------------------------ statements by name

TqxSqlConnection& ConnectionByName(std::string_view DatabaseName) {
    TqxSqlConnection* conn = nullptr;
    // If there is no main connection, its name is looked up like any other. Unlike
    // serverConnection below, this function never returns without a connection: it raises, which
    // lets it give a reference.
    if (qx::os::upperLatin(DatabaseName) == "RADEROVI" && MainConnection) conn = MainConnection;
    else if (!DatabaseName.empty()) conn = FindConnection(DatabaseName);
    if (!conn) throw qx::db::DbError("Нет соединения с базой данных " + std::string(DatabaseName));
    return *conn;
}

bool CommonQuery(std::string_view DatabaseName, std::string_view SQL) {
    return CommonQuery(DatabaseName, SQL, {});
}

namespace {

// The server connection a statement by name runs on: "RADerovi" in any case
// names the main connection (unless the shortcut is off), else a connection
// of that name; nullptr when there is none.
TqxSqlConnection* serverConnection(std::string_view name, bool mainShortcut) {
    if (mainShortcut && qx::os::upperLatin(name) == "RADEROVI" && MainConnection) return MainConnection;
    return name.empty() ? nullptr : FindConnection(name);
}

// Runs one statement on the server connection of that name, else on the
// local database of that alias. Raises on any error.
void runByName(std::string_view name, std::string_view sql, const TSqlParamValues& params, bool mainShortcut) {
    // A server connection takes precedence over a local database of the same name; the local one
    // is tried only when no connection is found.
    if (TqxSqlConnection* conn = serverConnection(name, mainShortcut)) {
        TcsExecSQLQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL(std::string(sql));
        q.SetParams(params);
        q.ExecSQL();
        return;
    }
    TcsBDEQuery q;
    q.SetDatabaseName(std::string(name));
    if (!q.Database()) throw qx::db::DbError("Нет соединения с базой данных " + std::string(name));
    q.SetSqlText(std::string(sql));
    // The query is new, so the parameters found here can come only from the text set just before.
    // A name the text does not use is skipped without an error.
    for (const auto& [n, v] : params)
        if (qx::db::Param* p = q.ParamByName(n)) p->set(v);
    q.ExecSQL();
}

} // namespace

bool CommonQuery(std::string_view DatabaseName, std::string_view SQL, const TSqlParamValues& Params) {
    // The reason for a failure is dropped here, a missing connection included; use CommonQueryErr
    // where the caller needs the message.
    try {
        runByName(DatabaseName, SQL, Params, true);
        return true;
    } catch (...) {
        return false;
    }
}

bool CommonQueryErr(std::string_view DatabaseName, std::string_view SQL, std::string& ErrorText) {
    ErrorText.clear();
    try {
        // The main connection's shortcut is off here, so unlike in CommonQuery the name "RADerovi"
        // is found only if a connection or a local alias is registered under it.
        runByName(DatabaseName, SQL, {}, false);
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
    } catch (...) {
        ErrorText = "Неизвестная ошибка";
    }
    return false;
}

// The last argument has no effect; the call is the same as CommonQuery without parameters.
bool CommonQueryEx(std::string_view DatabaseName, std::string_view SQL, int /*Extra*/) {
    return CommonQuery(DatabaseName, SQL);
}

bool CreateFileBySQL(std::string_view DatabaseName, const std::filesystem::path& FileName, std::string_view SQL) {
    // The error_code forms of exists and remove report through ec instead of raising; ec is not
    // read, because the exists checks that follow decide the outcome.
    std::error_code ec;
    if (std::filesystem::exists(FileName, ec)) {
        // A table file of the local database goes through the database, which
        // may hold it open; any other file is simply removed.
        bool dropped = false;
        if (qx::db::LocalDatabase* local = FindLocalDatabase(DatabaseName)) {
            try {
                for (const std::string& t : local->tableNames())
                    if (local->tableFile(t) == FileName) {
                        // The loop ends right after the drop, so the list of tables is not walked
                        // further once it has changed.
                        local->dropTable(t);
                        dropped = true;
                        break;
                    }
            } catch (...) {
                // A failed drop is only logged. dropped stays false, so the file is then removed
                // directly, and the next check decides whether that worked.
                LogSwallowedError("the drop of the local table of " + FileName.string());
            }
        }
        if (!dropped) std::filesystem::remove(FileName, ec);
    }
    if (std::filesystem::exists(FileName, ec)) {
        ShowInfo("Ошибка при удалении временного файла '" + FileName.string() + "'");
        return false;
    }
    // Success of the statement is not enough: SQL that ran but left no file at this path is also
    // reported as a failure.
    if (!CommonQuery(DatabaseName, SQL) || !std::filesystem::exists(FileName, ec)) {
        ShowInfo("Ошибка при создании временного файла '" + FileName.string() + "'");
        return false;
    }
    return true;
}

namespace {

template <class Query>
bool execWithRetry(Query& q, int attempts) {
    // Attempts counts the repeats after the first run: 3 allows up to four executions, and 0 or
    // less still allows two. Repeats follow at once, without a pause, and each failure is logged.
    // After the last one the result is false and no exception reaches the caller.
    if (attempts < 1) attempts = 1;
    for (int i = 0; i <= attempts; ++i) {
        try {
            q.ExecSQL();
            return true;
        } catch (...) {
            LogSwallowedError("an attempt of a statement tried again");
        }
    }
    return false;
}

} // namespace

bool ExecSQLWithRetry(TSQLQuery& Query, int Attempts) { return execWithRetry(Query, Attempts); }
bool ExecSQLWithRetry(TqxQuery& Query, int Attempts) { return execWithRetry(Query, Attempts); }
bool ExecSQLWithRetry(TcsBDEQuery& Query, int Attempts) { return execWithRetry(Query, Attempts); }

namespace {

// The parameter value for OpenByParam, or nothing to leave it as it is.
std::optional<qx::db::Value> openParamValue(const Variant& v) {
    // Only integers and texts are passed on. For any other kind of value the data set is opened
    // again with the parameter it already had.
    if (const int64_t* i = v.asInt()) return qx::db::Value(*i);
    if (const std::string* t = v.asText()) return qx::db::Value(*t);
    return std::nullopt;
}

bool isEmptyText(const Variant& v) {
    const std::string* t = v.asText();
    return t && t->empty();
}

template <class DataSet, class SetParam>
bool openByParam(DataSet& ds, const Variant& value, SetParam setParam) {
    try {
        // Closed first, so that the new value takes effect when the data set opens. The result
        // tells whether there is at least one row, and the cursor is left on the first.
        ds.close();
        if (auto v = openParamValue(value)) setParam(std::move(*v));
        ds.open();
        ds.first();
        return !ds.eof();
    } catch (...) {
        // An empty text that cannot be used for the parameter, such as one for a number, counts as
        // "nothing found"; with any other value the error goes on to the caller.
        if (isEmptyText(value)) return false;
        throw;
    }
}

} // namespace

bool OpenByParam(TcsViewQuery* DataSet, std::string_view ParamName, const Variant& Value) {
    if (!DataSet) return false;
    return openByParam(*DataSet, Value, [&](qx::db::Value v) { DataSet->ParamByName(ParamName) = std::move(v); });
}

bool OpenByParam(TqxQuery* DataSet, std::string_view ParamName, const Variant& Value) {
    if (!DataSet) return false;
    return openByParam(*DataSet, Value, [&](qx::db::Value v) {
        qx::db::Param* p = DataSet->ParamByName(ParamName);
        // Here ParamByName may give a null pointer, so a missing parameter is raised explicitly.
        // This happens inside the try of openByParam, so together with an empty text it ends as
        // false.
        if (!p) throw std::out_of_range("Параметр " + std::string(ParamName) + " не найден");
        p->set(std::move(v));
    });
}

// ------------------------------------------------------------ builders

namespace {

// For the fields ID, Name, Price and the table T the lines are "UPDATE T SET ", " Name = :Name, ",
// " Price = :Price" and "WHERE id = :Id". Key fields serve only in the WHERE part, so the list
// must hold at least one other field. The caller still has to bind Id, and IdLabel when that is
// used.
std::string updateText(const std::vector<std::string>& fields, std::string_view table, bool skipIdLabel) {
    std::vector<std::string> lines{"UPDATE " + std::string(table) + " SET "};
    std::vector<std::string> set;
    for (const std::string& f : fields) {
        // Names are compared trimmed and without regard to case, but a field that is kept goes
        // into the text exactly as given.
        const std::string u = qx::os::upperLatin(Trim(f));
        if (u == "ID" || (skipIdLabel && u == "IDLABEL")) continue;
        set.push_back(f);
    }
    // Commas only between the fields that are set: key fields may stand
    // anywhere in the list, also last.
    for (size_t i = 0; i < set.size(); ++i)
        lines.push_back(" " + set[i] + " = :" + set[i] + (i + 1 < set.size() ? ", " : ""));
    lines.push_back(skipIdLabel ? "WHERE id = :Id and IdLabel = :IdLabel" : "WHERE id = :Id");
    return joinLines(lines);
}

void setIfDifferent(TSQLQuery& q, std::string text) {
    // A caller may build the text again for each row; an unchanged one is not set a second time.
    if (q.SQLText() != text) q.SetSQL(std::move(text));
}

template <class DataSetQuery>
void setTextIfDifferent(DataSetQuery& q, std::string text) {
    if (q.SqlText() != text) q.SetSqlText(std::move(text));
}

} // namespace

std::string UpdateSQLByIdLabelText(const std::vector<std::string>& Fields, std::string_view TableName) {
    return updateText(Fields, TableName, true);
}

std::string UpdateSQLByIdText(const std::vector<std::string>& Fields, std::string_view TableName) {
    return updateText(Fields, TableName, false);
}

// Unlike the update text, key fields are kept here, since a new row needs its Id. Both loops walk
// the same list, so columns and parameters stay in step: the fields Id and Name give the columns
// Id, Name and the values :Id, :Name.
std::string InsertSQLText(const std::vector<std::string>& Fields, std::string_view TableName) {
    std::vector<std::string> lines{"INSERT INTO " + std::string(TableName) + " ("};
    for (size_t i = 0; i < Fields.size(); ++i) lines.push_back(Fields[i] + (i + 1 < Fields.size() ? ", " : ""));
    lines.push_back(") VALUES (");
    for (size_t i = 0; i < Fields.size(); ++i)
        lines.push_back(":" + Fields[i] + (i + 1 < Fields.size() ? ", " : ""));
    lines.push_back(")");
    return joinLines(lines);
}

void SetUpdateSQLByIdLabel(const std::vector<std::string>& Fields, TcsBDEQuery& Query, std::string_view TableName) {
    setTextIfDifferent(Query, UpdateSQLByIdLabelText(Fields, TableName));
}

void SetUpdateSQLById(const std::vector<std::string>& Fields, TqxQuery& Query, std::string_view TableName) {
    setTextIfDifferent(Query, UpdateSQLByIdText(Fields, TableName));
}

void SetInsertSQL(const std::vector<std::string>& Fields, TqxQuery& Query, std::string_view TableName) {
    setTextIfDifferent(Query, InsertSQLText(Fields, TableName));
}

void SetUpdateSQLById(const std::vector<std::string>& Fields, TSQLQuery& Query, std::string_view TableName) {
    setIfDifferent(Query, UpdateSQLByIdText(Fields, TableName));
}

void SetInsertSQL(const std::vector<std::string>& Fields, TSQLQuery& Query, std::string_view TableName) {
    setIfDifferent(Query, InsertSQLText(Fields, TableName));
}

// ------------------------------------------------------------ parameters as text

void SaveQueryParams(const TSqlParamValues& Params, std::vector<std::string>& List) {
    for (const auto& [name, value] : Params) {
        const char letter = paramLetter(value);
        if (!letter) continue;
        // An integer parameter Id of 5 gives "Id=(I) 5", the form loadParam takes apart. Lines are
        // added after those already in the list, and a value whose type has no letter is left out,
        // so loading later keeps whatever that parameter then holds.
        List.push_back(name + "=(" + letter + ") " + value.asString());
    }
}

void SaveQueryParams(const qx::db::Params& Params, std::vector<std::string>& List) {
    TSqlParamValues values;
    for (const qx::db::Param& p : Params.items()) values.emplace_back(p.name, p.value);
    SaveQueryParams(values, List);
}

void SaveQueryParams(const TSQLQuery& Query, std::vector<std::string>& List) {
    SaveQueryParams(Query.Params(), List);
}

void LoadQueryParams(TSqlParamValues& Params, const std::vector<std::string>& List) {
    // Walks the parameters, not the lines: a line naming no parameter is ignored, and a parameter
    // without a line, or with an unknown letter, keeps its value.
    for (auto& [name, value] : Params) {
        std::string_view text;
        if (paramLine(List, name, text)) loadParam(value, text);
    }
}

void LoadQueryParams(qx::db::Params& Params, const std::vector<std::string>& List) {
    for (qx::db::Param& p : Params.items()) {
        std::string_view text;
        if (!paramLine(List, p.name, text)) continue;
        // Works on a copy, so that set is called only when the line could be read.
        qx::db::Value v = p.value;
        if (loadParam(v, text)) p.set(std::move(v));
    }
}

void LoadQueryParams(TSQLQuery& Query, const std::vector<std::string>& List) {
    // The values are taken out, changed and handed back as a whole, so parameters without a line
    // return as they were.
    TSqlParamValues values = Query.Params();
    LoadQueryParams(values, List);
    Query.SetParams(values);
}

namespace {

// The value of one parameter from the list, or nothing to leave it as it is.
std::optional<qx::db::Value> valueFromLine(const qx::db::Value& current, std::string_view name, TcsViewQuery& source,
                                           const std::vector<TParamValueLine>& list) {
    const TParamValueLine* line = nullptr;
    std::string_view text;
    for (const TParamValueLine& l : list) {
        const qx::os::NameValue nv = qx::os::splitNameValue(l.Line);
        if (nv.hasEquals && qx::db::sameName(Trim(nv.name), name)) {
            line = &l;
            text = nv.value;
            break;
        }
    }
    const qx::db::Field* field = source.findField(name);
    // Without a line, or without such a field in the source, a value already set is kept. A
    // parameter still NULL becomes an empty string for a text field and stays NULL otherwise.
    if (!line || !field) {
        if (!current.isNull()) return std::nullopt;
        if (field && field->type() == qx::db::FieldType::String) return qx::db::Value(std::string());
        return qx::db::Value::null();
    }
    using qx::db::FieldType;
    // The source field's type decides the conversion, since these lines carry no type letter. Text
    // is taken untrimmed, unlike in loadParam.
    switch (field->type()) {
        case FieldType::String: return qx::db::Value(std::string(text));
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt: return qx::db::Value(int64_t{StrToIntSafe(text)});
        case FieldType::Float:
        case FieldType::Currency: return qx::db::Value(StrToFloatSafe(text));
        case FieldType::Date:
        case FieldType::DateTime: return dateValue(StrToDateTimeSafe(text));
        default:
            // For the remaining types the line's binary data is preferred; its text is used only
            // when there is none.
            if (line->Data) return qx::db::Value(qx::db::Blob{*line->Data});
            return qx::db::Value(std::string(text));
    }
}

} // namespace

void ValuesToParams(TSQLQuery& Query, TcsViewQuery& Source, const std::vector<TParamValueLine>& List) {
    TSqlParamValues values = Query.Params();
    // An empty result from valueFromLine means "leave as it is", which differs from a NULL value,
    // which is assigned.
    for (auto& [name, value] : values)
        if (auto v = valueFromLine(value, name, Source, List)) value = std::move(*v);
    Query.SetParams(values);
}

void ValuesToParams(qx::db::Params& Params, TcsViewQuery& Source, const std::vector<TParamValueLine>& List) {
    for (qx::db::Param& p : Params.items())
        if (auto v = valueFromLine(p.value, p.name, Source, List)) p.set(std::move(*v));
}

// ------------------------------------------------------------ catalogue

std::vector<TCatalogueField> CatalogueFields(TqxSqlConnection& Connection, std::string_view TableName) {
    // Kept per connection: a window that checks its table and fields reads
    // the catalogue once, not at every opening. The cache is taken before
    // the read, so that a schema change made meanwhile drops what it reads.
    const std::string table = qx::os::upperLatin(Trim(TableName));
    // The key is the trimmed, upper-cased name, so "price" and " PRICE" share one entry. It is
    // also the form in which the catalogue holds names created without quotes.
    auto& cache = Connection.CatalogueFieldsCache();
    if (const auto it = cache.find(table); it != cache.end()) return it->second;
    // A run that checks the columns of several tables prepares the read once.
    std::shared_ptr<TcsViewQuery>& kept = Connection.CatalogueFieldsQuery();
    // Built once per connection and kept there; later calls change only the table name parameter.
    if (!kept) {
        kept = std::make_shared<TcsViewQuery>();
        kept->SetSQLConnection(&Connection);
        kept->SetSQL("SELECT TRIM(rf.rdb$field_name) AS FieldName, f.rdb$character_length AS CharLength "
                     "FROM rdb$relation_fields rf JOIN rdb$fields f ON f.rdb$field_name = rf.rdb$field_source "
                     "WHERE rf.rdb$relation_name = :TableName ORDER BY rf.rdb$field_position");
    }
    TcsViewQuery& q = *kept;
    q.ParamByName("TableName") = qx::db::Value(table);
    const TSelectedRows rows = OpenKeptRows(q);
    std::vector<TCatalogueField> fields;
    // A column without a character length has NULL there and gets 0.
    for (const auto& r : rows.Rows)
        fields.push_back({r.at(0).asString(), r.at(1).isNull() ? 0 : static_cast<int>(r.at(1).asInt64())});
    // A table not there yet may be made by another workstation: only what
    // was found is kept.
    if (!fields.empty()) cache[table] = fields;
    return fields;
}

std::vector<std::string> CatalogueTableNames(TqxSqlConnection& Connection, bool WithViews) {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection);
    // A NULL system flag counts as 0, so such relations are listed as user tables. A view has its
    // definition in rdb$view_blr, so testing that for NULL leaves only tables.
    q.SetSQL(std::string("SELECT TRIM(rdb$relation_name) FROM rdb$relations WHERE COALESCE(rdb$system_flag, 0) = 0") +
             (WithViews ? "" : " AND rdb$view_blr IS NULL") + " ORDER BY 1");
    std::vector<std::string> names;
    for (const auto& r : OpenRows(q).Rows) names.push_back(r.at(0).asString());
    return names;
}

std::string CheckedTableName(TqxSqlConnection& Connection, std::string_view TableName) {
    const std::string name = qx::os::upperLatin(Trim(TableName));
    // The form of the name is tested first, so text that is no identifier never reaches the
    // catalogue. A table counts as existing when the catalogue lists at least one column for it.
    // The caller gets the quoted name, ready to be put into a statement.
    if (!qx::db::isPlainIdentifier(name) || CatalogueFields(Connection, name).empty())
        throw std::invalid_argument("Таблица " + std::string(TableName) + " не найдена в базе данных");
    return qx::db::sqlIdentifier(name, Connection.Attachment().dialect());
}

std::string CheckedFieldName(TqxSqlConnection& Connection, std::string_view TableName, std::string_view FieldName) {
    const std::string name = qx::os::upperLatin(Trim(FieldName));
    bool found = false;
    if (qx::db::isPlainIdentifier(name))
        for (const TCatalogueField& f : CatalogueFields(Connection, TableName)) found = found || f.Name == name;
    // An unknown table has no columns, so it ends here too, with the message about the field. The
    // comparison is exact against the upper-cased name, so a column created in quotes with small
    // letters is not found.
    if (!found)
        throw std::invalid_argument("Поле " + std::string(FieldName) + " таблицы " + std::string(TableName) +
                                    " не найдено в базе данных");
    return qx::db::sqlIdentifier(name, Connection.Attachment().dialect());
}
