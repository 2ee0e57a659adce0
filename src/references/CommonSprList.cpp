/*
 * Builds the SQL that lists the records of one kind, keeps a kind's filter in a text file, and
 * writes records and their status. Column and table names of shown fields, filters and sorting
 * pass a catalogue check before they join the SQL text, while values travel beside it as named
 * parameters. The query applies either the filter or the search, and the filter wins when both are
 * given. A record is written in one transaction: the main row goes first, then the addition table
 * rows that share its id.
 */
#include "references/CommonSprList.h"
#include "userfields/UserFieldsInfo.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/NameValue.h"
#include "references/DateActualWrite.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Field names, joins and sort expressions all use this alias. qualifiedField also accepts it as a
// table name, and BuildCommonSprQuery cuts it off again when it names the output columns.
constexpr const char* kAlias = "SPR_COMMONSPR";

// A column of a table, checked against the catalogue.
std::string checkedColumn(TqxSqlConnection& Conn, const std::string& Table, const std::string& Column) {
    return CheckedFieldName(Conn, Table, UpperCaseRus(Trim(Column)));
}

// A field as it stands in the records query: a CommonSpr column under the
// alias, or "TABLE.FIELD" of one of the addition tables.
std::string qualifiedField(TqxSqlConnection& Conn, const std::string& Field,
                           const std::vector<std::string>& AdditionTables) {
    const size_t dot = Field.find('.');
    // A leading dot counts as no table at all: ".NAME" is cut to "NAME" and looked up in
    // COMMONSPR, just as a plain "NAME" is.
    if (dot == std::string::npos || dot == 0)
        return std::string(kAlias) + "." + checkedColumn(Conn, "COMMONSPR", Field.substr(dot == 0 ? 1 : 0));
    const std::string table = UpperCaseRus(Trim(Field.substr(0, dot)));
    if (table == kAlias) return std::string(kAlias) + "." + checkedColumn(Conn, "COMMONSPR", Field.substr(dot + 1));
    // Being in the catalogue is not enough: a table that the query does not join would fail only
    // in the database, so it is refused here by name. Both sides are trimmed and upper-cased
    // before they are compared.
    const bool joined = std::any_of(AdditionTables.begin(), AdditionTables.end(),
                                    [&](const std::string& t) { return UpperCaseRus(Trim(t)) == table; });
    if (!joined) throw std::invalid_argument("Таблица <" + table + "> не входит в запрос");
    return CheckedTableName(Conn, table) + "." + checkedColumn(Conn, table, Field.substr(dot + 1));
}

// The result has its meaning only in a LIKE that declares the backslash as its ESCAPE character.
// The text "5%_a" becomes "5\%\_a" and so matches those very characters.
std::string escapeLike(std::string_view Text) {
    std::string out;
    for (char c : Text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

// Text of a saved filter line: tabs, line ends and "\" escaped.
std::string escapeLine(std::string_view s) {
    std::string out;
    for (char c : s) {
        // The backslash itself is doubled; otherwise a value holding a backslash followed by "t"
        // would come back from the file as a tab.
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Reverses escapeLine in one pass. A backslash takes the next character with it, so two
// backslashes and a "t" give one backslash and "t", not a tab. An unknown pair yields its second
// character, and a lone backslash at the very end is kept.
std::string unescapeLine(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char n = s[++i];
        out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    return out;
}

// The comparison is exact, so an operator in lower case is unknown. BuildCommonSprQuery relies on
// this list, because an operator without a branch of its own there goes into the SQL text as it
// stands.
bool knownOperator(const std::string& Op) {
    static const char* const ops[] = {"=", "<>", ">", ">=", "<", "<=", "LIKE", "CONTAINS", "IN", "NO", "ONEOF", "SET"};
    return std::any_of(std::begin(ops), std::end(ops), [&](const char* o) { return Op == o; });
}

int64_t execute(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(Conn.Name());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

} // namespace

TCommonSprFilter ChooseCommonSprFilter(const TCommonSprFilter& Current, bool DialogOk, const TCommonSprFilter& Chosen) {
    return DialogOk ? Chosen : Current;
}

// The kind is part of the name, so kind 7 uses FiltrParam_CommonSpr_7.flt. Saving, loading and the
// form's reset of a filter all have to agree on this name.
std::string CommonSprFilterFileName(const std::string& ProfileDir, int IdType) {
    return (std::filesystem::path(ProfileDir) / ("FiltrParam_CommonSpr_" + std::to_string(IdType) + ".flt")).string();
}

void SaveCommonSprFilter(const std::string& ProfileDir, int IdType, const TCommonSprFilter& Filter) {
    const std::string name = CommonSprFilterFileName(ProfileDir, IdType);
    std::error_code ec;
    // The old file goes first whatever the new filter is, so a filter that was switched off does
    // not come back at the next load. The error code keeps a failed removal from raising; what
    // counts is whether the file is still there afterwards.
    std::filesystem::remove(name, ec);
    if (std::filesystem::exists(name)) ShowError("Ошибка при удалении файла '" + name + "'");
    if (!Filter.On()) return;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    // The first line is the description, and each later line is one condition of three parts
    // between tabs. Escaping keeps a ONEOF value of several lines on a single line of the file.
    out << escapeLine(Filter.Description) << "\n";
    for (const TCommonSprFilterCondition& c : Filter.Conditions)
        out << escapeLine(c.Field) << "\t" << escapeLine(c.Op) << "\t" << escapeLine(c.Value) << "\n";
}

TCommonSprFilter LoadCommonSprFilter(const std::string& ProfileDir, int IdType) {
    TCommonSprFilter filter;
    std::ifstream in(CommonSprFilterFileName(ProfileDir, IdType), std::ios::binary);
    if (!in) return filter;
    std::string line;
    if (!std::getline(in, line)) return filter;
    filter.Description = unescapeLine(line);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::vector<std::string> parts = SplitText(line, '\t');
        // One bad line discards the whole filter, because dropping just that condition would show
        // more records than the saved filter let through. The line is split before it is
        // unescaped, so a tab inside a value is still written as "\t" here and adds no part.
        if (parts.size() != 3 || !knownOperator(unescapeLine(parts[1]))) return {};
        filter.Conditions.push_back({unescapeLine(parts[0]), unescapeLine(parts[1]), unescapeLine(parts[2])});
    }
    // The file has no mark for being on: only a filter in force is ever written, so having
    // conditions is enough to make the loaded one active.
    filter.Active = !filter.Conditions.empty();
    return filter;
}

std::string CommonSprSearchPattern(std::string_view Typed, std::string_view LikeSymbol) {
    if (Typed.empty()) return {};
    std::string pattern;
    for (char c : Typed) {
        // The star is replaced before the escaping below, and the like symbol goes in unescaped.
        // With "%" as the symbol, "A_B*C" gives "A\_B%C%".
        if (c == '*') {
            pattern += LikeSymbol;
            continue;
        }
        if (c == '\\' || c == '%' || c == '_') pattern += '\\';
        pattern += c;
    }
    // The text is matched from its beginning with an open end. To find it anywhere, a star has to
    // lead it, as the form's ContextSearch does: "*ABC" gives "%ABC%".
    return pattern + std::string(LikeSymbol);
}

// The ids of a filter value written as ids between commas; anything else
// than a whole number is refused.
static std::vector<int64_t> filterIds(const std::string& Value) {
    std::vector<int64_t> ids;
    for (const std::string& item : SplitText(Value, ',')) {
        const std::string t = Trim(item);
        // A set such as ",2,5," begins and ends with a comma, so empty items are normal and it
        // yields 2 and 5. A value without ids yields an empty list, and the callers then add no
        // condition.
        if (t.empty()) continue;
        try {
            ids.push_back(std::stoll(t));
        } catch (...) {
            throw std::invalid_argument("Недопустимое значение фильтра <" + t + ">");
        }
    }
    return ids;
}

// Text and parameters grow side by side in q, so a branch that writes a placeholder also has to
// add its value. The clauses follow the order SQL needs: columns, joins, the kind, the filter or
// search, and the sort.
TSqlCondition BuildCommonSprQuery(TqxSqlConnection& Conn, const TCommonSprQueryInput& In) {
    TSqlCondition q;
    std::string& sql = q.Text;
    // These columns are selected whatever fields are shown, since the form finds the current
    // record and its status picture through CommonSpr_Id and CommonSpr_Status.
    sql = std::string("SELECT ") + kAlias + ".Id AS CommonSpr_Id, " + kAlias + ".Id_Type AS CommonSpr_Id_Type, " + kAlias +
          ".Status AS CommonSpr_Status, \n" + kAlias + ".RecordColor, " + kAlias + ".RecordFont";
    for (const std::string& f : In.ShownFields) {
        const std::string field = qualifiedField(Conn, f, In.AdditionTables);
        std::string as = field;
        std::replace(as.begin(), as.end(), '.', '_');
        // An output name cannot hold the dot, so ADDR.CITY comes out as ADDR_CITY. For a main
        // table field the alias is replaced as well: SPR_COMMONSPR.NAME turns into
        // SPR_COMMONSPR_NAME and then CommonSpr_NAME.
        if (as.starts_with(std::string(kAlias) + "_")) as = "CommonSpr_" + as.substr(std::string(kAlias).size() + 1);
        sql += ", " + field + " AS " + as;
    }
    const std::string refSort = std::string(kAlias) + ".NAME";
    // The select part here and the joins further down get the same fields, alias and sort
    // expression, so that the columns and the tables they come from belong together.
    if (!In.ReferenceFields.empty()) sql += MakeUserFieldsSelect(In.ReferenceFields, kAlias, refSort, "", nullptr);
    sql += std::string("\nFROM CommonSpr ") + kAlias;
    for (const std::string& t : In.AdditionTables) {
        const std::string table = CheckedTableName(Conn, UpperCaseRus(Trim(t)));
        // The outer join keeps records that have no row in the addition table; their columns from
        // it come out null.
        sql += "\n\tLEFT OUTER JOIN " + table + " ON " + table + ".Id = " + kAlias + ".Id";
    }
    if (!In.ReferenceFields.empty())
        if (const std::string joins = MakeUserFieldsJoins(In.ReferenceFields, kAlias, refSort, nullptr); !Trim(joins).empty())
            sql += "\n" + joins;
    // This condition is always there, which lets each later one simply begin with AND.
    sql += std::string("\nWHERE ") + kAlias + ".Id_Type= :IdType";
    q.Params.emplace_back("IdType", qx::db::Value(In.IdType));
    if (In.Filter.On()) {
        int n = 0;
        for (const TCommonSprFilterCondition& c : In.Filter.Conditions) {
            const std::string op = UpperCaseRus(Trim(c.Op));
            if (!knownOperator(op)) throw std::invalid_argument("Недопустимое условие фильтра <" + c.Op + ">");
            const std::string field = qualifiedField(Conn, c.Field, In.AdditionTables);
            // Numbered parameters let one column stand in several conditions, for example a lower
            // and an upper bound, without their values colliding.
            const std::string param = "F" + std::to_string(++n);
            if (op == "NO") {
                // "No" also matches a value never set.
                sql += " AND (" + field + " = 0 OR " + field + " IS NULL)";
            } else if (op == "IN") {
                // Each id gets its own parameter: a second condition with the value "4,9" gives
                // "IN (:F2_1, :F2_2)". Without ids the condition is left out, as an empty IN () is
                // not valid SQL.
                std::string marks;
                int k = 0;
                for (const int64_t id : filterIds(c.Value)) {
                    const std::string p = param + "_" + std::to_string(++k);
                    marks += (marks.empty() ? ":" : ", :") + p;
                    q.Params.emplace_back(p, qx::db::Value(id));
                }
                if (!marks.empty()) sql += " AND " + field + " IN (" + marks + ")";
            } else if (op == "ONEOF") {
                std::string any;
                int k = 0;
                for (const std::string& line : qx::os::splitLines(c.Value)) {
                    const std::string p = param + "_" + std::to_string(++k);
                    // The texts have to match whole, not in part. The value is trimmed and both
                    // sides are upper-cased, so case does not matter.
                    any += (any.empty() ? "" : " OR ") + ("Upper(" + field + ") = :" + p);
                    q.Params.emplace_back(p, qx::db::Value(UpperCaseRus(Trim(line))));
                }
                if (!any.empty()) sql += " AND (" + any + ")";
            } else if (op == "SET") {
                // A set is kept as ids between commas (",2,5,"); a set of one
                // may be kept as the id alone.
                std::string any;
                int k = 0;
                for (const int64_t id : filterIds(c.Value)) {
                    if (id <= 0) continue;
                    const std::string n = std::to_string(id);
                    const std::string p = param + "_" + std::to_string(++k) + "_";
                    // Four shapes cover the places an id can have in the set. For 5 they are
                    // "%,5,%" in the middle, "5,%" at the start, "%,5" at the end and "5" alone.
                    // The commas keep 5 from matching 15 or 52.
                    any += std::string(any.empty() ? "" : " OR ") + field + " LIKE :" + p + "1 OR " + field + " LIKE :" + p +
                           "2 OR " + field + " LIKE :" + p + "3 OR " + field + " = :" + p + "4";
                    q.Params.emplace_back(p + "1", qx::db::Value("%," + n + ",%"));
                    q.Params.emplace_back(p + "2", qx::db::Value(n + ",%"));
                    q.Params.emplace_back(p + "3", qx::db::Value("%," + n));
                    q.Params.emplace_back(p + "4", qx::db::Value(n));
                }
                if (!any.empty()) sql += " AND (" + any + ")";
            } else if (op == "LIKE" || op == "CONTAINS") {
                // Unlike in the search, a star has no special meaning here, and the typed text is
                // escaped whole. The value "ab" gives "AB%" for LIKE and "%AB%" for CONTAINS.
                sql += " AND Upper(" + field + ") LIKE :" + param + " ESCAPE '\\'";
                const std::string value = escapeLike(UpperCaseRus(c.Value));
                q.Params.emplace_back(param, qx::db::Value(op == "LIKE" ? value + "%" : "%" + value + "%"));
            } else {
                // The operator can go into the text because knownOperator and the branches above
                // leave only the six comparison signs for this one. The value is bound as text
                // whatever the column's type is.
                sql += " AND " + field + " " + op + " :" + param;
                q.Params.emplace_back(param, qx::db::Value(c.Value));
            }
        }
    } else if (!In.SearchText.empty()) {
        // Upper() on the column and UpperCaseRus on the text make the search ignore case. The text
        // is upper-cased before the pattern is built, so the like symbol goes in as it was given.
        sql += " AND Upper(" + qualifiedField(Conn, In.SearchField, In.AdditionTables) + ") LIKE :Pattern ESCAPE '\\'";
        q.Params.emplace_back("Pattern", qx::db::Value(CommonSprSearchPattern(UpperCaseRus(In.SearchText), In.LikeSymbol)));
    }
    std::string order;
    // Sort fields pass the same check as shown ones, so a column of a table that is not joined
    // raises here instead of reaching ORDER BY. Their order in the list is the order of the sort
    // keys.
    for (const std::string& f : In.SortFields.empty() ? std::vector<std::string>{"NAME"} : In.SortFields)
        order += (order.empty() ? "" : ", ") + qualifiedField(Conn, f, In.AdditionTables);
    sql += "\nORDER BY " + order;
    return q;
}

bool ToggleCommonSprStatus(TShop& Shop, TUser& User, int IdType, int Id, int& NewStatus) {
    if (!User.HasRight(351, 4) && !User.HasRight(Shop.GetIdTreeTaskForSpr(IdType), 4)) {
        ShowWarning("Уточните свои права у администратора");
        return false;
    }
    if (Id <= 0) return false;
    TqxSqlConnection& conn = Shop.Connection();
    try {
        const qx::db::Value old =
            SelectOneValue(conn.Name(), "SELECT Status FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(Id)}});
        // A null status counts as 0, an open record. The update still has to tell the two apart,
        // because "Status = 0" does not match a null, and it tests IS NULL in that case.
        const int oldStatus = old.isNull() ? 0 : static_cast<int>(old.asInt64());
        // A status of 0 or 3 gives -1, while -1 or -10 gives 0. The result is set before the
        // update runs, so a caller should read it only after true was returned.
        NewStatus = oldStatus >= 0 ? -1 : 0;
        User.WriteDocAction(0, Id, 4, "CommonSpr", "", 0);
        // The old status in the same statement: a change made meanwhile by another workstation wins.
        const int64_t rows =
            execute(conn,
                    old.isNull() ? "UPDATE CommonSpr SET Status = :New WHERE Id = :Id AND Status IS NULL"
                                 : "UPDATE CommonSpr SET Status = :New WHERE Id = :Id AND Status = :Old",
                    old.isNull() ? TSqlParamValues{{"New", qx::db::Value(NewStatus)}, {"Id", qx::db::Value(Id)}}
                                 : TSqlParamValues{{"New", qx::db::Value(NewStatus)},
                                                   {"Id", qx::db::Value(Id)},
                                                   {"Old", qx::db::Value(oldStatus)}});
        // No row had both the id and the old status any more, so the record was changed or deleted
        // in between. The handler below turns this into the error message and false.
        if (rows == 0) throw std::runtime_error("the record changed meanwhile");
        return true;
    } catch (const std::exception&) {
        ShowError("Ошибка при изменении статуса");
        return false;
    }
}

std::string CommonSprCardCode(TGenId& Gen, int IdType, int AutoCodeLength, bool IsNew, std::string_view Current) {
    if (AutoCodeLength <= 0 || (!IsNew && !Trim(Current).empty())) return std::string(Current);
    const int next = Gen.NextId("SPR_" + std::to_string(IdType));
    // With a length of 5 the number 42 becomes "00042". Each call that gets this far takes a
    // number from the generator.
    return PadLeftStr(std::to_string(next), AutoCodeLength, "0");
}

int WriteCommonSprRecord(TShop& Shop, int IdType, int Id, const TSqlParamValues& Values,
                         const std::map<std::string, TSqlParamValues>& AdditionValues, int NewId) {
    TqxSqlConnection& conn = Shop.Connection();
    const bool isNew = Id <= 0;
    TSqlParamValues values;
    for (const auto& [name, value] : Values) {
        // Names are compared trimmed and upper-cased, so " Id " is recognised too and cannot put a
        // second Id column beside the one added below.
        const std::string n = UpperCaseRus(Trim(name));
        // The service columns are the record's own, not the card's.
        if (n == "ID" || n == "ID_TYPE" || (isNew && (n == "STATUS" || n == "CURRENTSALDO" || n == "CURRENTSALDOV")))
            continue;
        values.emplace_back(checkedColumn(conn, "COMMONSPR", n), value);
    }
    // From here to the commit the writes stand or fall together: when an addition table refuses
    // its row, the exception leaves before the commit and the main row is undone as well.
    OwnGlobalTransaction tx(conn);
    // The record's date of actuality moved: the changes of documents that
    // read it again end first, or read it as written here.
    HoldGateWhenDateActualMoves(Shop, "COMMONSPR", Id, values);
    if (isNew) {
        // A missing generator matters only when no id was handed in, since a NewId above 0 is used
        // as it is.
        if (NewId <= 0 && !Shop.GenId) throw std::logic_error("WriteCommonSprRecord: no id generator");
        Id = NewId > 0 ? NewId : Shop.GenId->NextId("CommonSpr");
        // The caller's values for these columns were dropped above, so each of them stands in the
        // INSERT once.
        values.emplace_back("ID_TYPE", qx::db::Value(IdType));
        values.emplace_back("STATUS", qx::db::Value(0));
        values.emplace_back("CURRENTSALDO", qx::db::Value(0));
        values.emplace_back("CURRENTSALDOV", qx::db::Value(0));
    }
    TSqlParamValues params{{"Id", qx::db::Value(Id)}};
    // One pass prepares both statements: columns and marks serve the INSERT, sets the UPDATE. NAME
    // and CODE give "Id, NAME, CODE", ":Id, :V1, :V2" and "NAME = :V1, CODE = :V2".
    std::string columns = "Id", marks = ":Id", sets;
    int n = 0;
    for (const auto& [column, value] : values) {
        const std::string p = "V" + std::to_string(++n);
        columns += ", " + column;
        marks += ", :" + p;
        sets += (sets.empty() ? "" : ", ") + column + " = :" + p;
        params.emplace_back(p, value);
    }
    // An edit without main values skips the update, which lets the addition tables be written
    // alone. An update that finds no row means the record is gone, and raising keeps the addition
    // rows from being written for it.
    if (isNew) execute(conn, "INSERT INTO CommonSpr (" + columns + ") VALUES (" + marks + ")", params);
    else if (!sets.empty() && execute(conn, "UPDATE CommonSpr SET " + sets + " WHERE Id = :Id", params) == 0)
        throw std::runtime_error("Запись справочника не найдена (Id=" + std::to_string(Id) + ")");
    for (const auto& [tableName, fields] : AdditionValues) {
        const std::string table = CheckedTableName(conn, UpperCaseRus(Trim(tableName)));
        TSqlParamValues p{{"Id", qx::db::Value(Id)}};
        std::string cols = "Id", ms = ":Id";
        int k = 0;
        for (const auto& [field, value] : fields) {
            const std::string name = "A" + std::to_string(++k);
            cols += ", " + checkedColumn(conn, table, field);
            ms += ", :" + name;
            p.emplace_back(name, value);
        }
        // Even an old record may have no row in this table yet, so the row is updated by Id or
        // inserted. On an update the columns not listed keep their values.
        execute(conn, "UPDATE OR INSERT INTO " + table + " (" + cols + ") VALUES (" + ms + ") MATCHING (Id)", p);
    }
    tx.commit();
    return Id;
}
