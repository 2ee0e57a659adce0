/*
 * Gives scripts their data functions: refreshing and rewriting the queries of open forms, running
 * SQL on the main database, opening and ending the global transaction, setting actuality dates,
 * building WHERE fragments, and copying a dataset into a local table. RegisterDataFunctions ties
 * Pascal declarations to small lambdas, which convert the script's arguments and hand the work to
 * the helpers above them or to the data layer. The state lives outside this code, in MainShop,
 * MainConnection and the open forms' queries, so the handlers look it up at call time. Trouble
 * reaches the script in two ways: a raised error stops it, while a shown message comes with an
 * empty or False result and lets it go on.
 */
#include "script/library/csDataFunctions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/DbfFile.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "platform/db/DataSet.h"
#include "platform/db/LocalDatabase.h"
#include "script/library/csFunctions.h"
#include "trade/core/Shop.h"
#include "ui/base/FormQuery.h"

using qx::script::ClassInfo;
using qx::script::raiseError;
using qx::script::toBool;
using qx::script::toDate;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;

namespace {

using Args = std::vector<Variant>;

// Adapts a function that needs only the arguments to the registry's handler signature, dropping
// the instance, class and member name, which free functions have no use for.
template <class F>
qx::script::CallHandler plain(F f) {
    return [f = std::move(f)](const Variant&, const ClassInfo*, const std::string&, Args& a) -> Variant { return f(a); };
}

// Script integers are 64 bits wide, so out-of-range values are pinned to the nearest int instead
// of wrapping: 3000000000 becomes 2147483647.
int intArg(const Variant& v) { return static_cast<int>(std::clamp<std::int64_t>(toInt(v), INT32_MIN, INT32_MAX)); }

// Cuts spaces, tabs and other control characters from both ends. The cast to unsigned char
// matters: with a signed char, the bytes of Cyrillic letters would be negative, compare below the
// space and be cut too.
std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// Callers use the returned reference without a check, which relies on raiseError not returning
// when there is no connection.
TqxSqlConnection& mainConnection() {
    if (!MainConnection) raiseError("Нет соединения с базой данных", "EDatabaseError");
    return *MainConnection;
}

// ---------------------------------------------------------------- queries of open forms

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Looks the query up without a warning, so a script may call this for a form that is not open and
// just get False. With FindCurrentRecord the refresh goes through RefreshDataSet, otherwise
// through RefreshQueryById.
bool queryRefresh(std::string_view QueryName, bool FindCurrentRecord) {
    TcsQuery* q = FormQueryByName(QueryName, false);
    if (!q) return false;
    try {
        if (FindCurrentRecord) RefreshDataSet(*q);
        else RefreshQueryById(*q);
    } catch (const std::exception&) {
        // A refresh that fails part way may leave the controls disabled, so they are switched back
        // on before the error is turned into False.
        q->enableControlsFully();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- dates of actuality

void setDateActual(TDateTime Dat, int KindOfDate, int Id) {
    if (!MainShop) raiseError("Бизнес-объект не создан", "EAccessViolation");
    // Kind 0 is the common date and ignores Id, which is why it is handled before Id is checked.
    if (KindOfDate == 0) {
        // Holds against the dates the date form or a closing set later; an
        // empty date gives the word back to them.
        MainShop->DateActualOverride = Dat.Value > 0 ? Dat : TDateTime();
        MainShop->SetDateActual(Dat);
        return;
    }
    if (KindOfDate != 1 && KindOfDate != 2) {
        ShowError("SetDateActual: Недопустимое значение параметра KindOfDate (0 или 1 или 2)");
        return;
    }
    if (Id <= 0) {
        ShowError(KindOfDate == 1 ? "SetDateActual: Не указан ID объекта учета" : "SetDateActual: Не указан ID аналитики");
        return;
    }
    // The kind picks the prefix and Id completes the key: kind 1 with Id 7 gives TYPE_OPER_7, kind
    // 2 gives COMMONSPR_7. Code that reads DateActualOverrides must build its keys the same way.
    const std::string name = (KindOfDate == 1 ? "TYPE_OPER_" : "COMMONSPR_") + std::to_string(Id);
    // The date is kept as text without its time of day. A zero or negative date removes the entry,
    // so an override that is present always holds a date.
    if (Dat.Value > 0) MainShop->DateActualOverrides[name] = FormatDateTime("dd.mm.yyyy", Dat);
    else MainShop->DateActualOverrides.erase(name);
}

// ---------------------------------------------------------------- the global transaction

// Starting it while it is open is a mistake of the script and stops it;
// ending it when none is open has nothing to do.
void startGlobal() {
    TqxSqlConnection& c = mainConnection();
    if (c.IsGlobalTransaction) raiseError("Глобальная транзакция уже открыта", "EDatabaseError");
    c.StartGlobalTransaction();
}

// Commit and rollback share one guard, so a script may call either in its cleanup code without
// knowing whether the transaction was ever started.
void endGlobal(bool Commit) {
    TqxSqlConnection& c = mainConnection();
    if (!c.IsGlobalTransaction) return;
    if (Commit) c.CommitGlobalTransaction();
    else c.RollbackGlobalTransaction();
}

// ---------------------------------------------------------------- copying a dataset into a table

bool plainName(std::string_view s) {
    // Table and column names go into the CREATE and INSERT text without quotes, so a space, dot,
    // quote or leading digit must be refused here: t_1 passes, 1t and my-table do not.
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    });
}

bool endsWithText(std::string_view s, std::string_view tail) {
    // The length test has to come first: for a shorter string the subtraction would wrap around
    // and substr would throw.
    return s.size() >= tail.size() && CompareTextAnsi(s.substr(s.size() - tail.size()), tail) == 0;
}

// Picks the SQL column type for a source field. A string field that reports size 0 still gets
// VARCHAR(1), and a type not listed becomes a BLOB.
std::string localColumnType(const qx::db::Field& f) {
    using qx::db::FieldType;
    switch (f.type()) {
    case FieldType::String: return "VARCHAR(" + std::to_string(std::max(1, f.size())) + ")";
    case FieldType::SmallInt: return "SMALLINT";
    case FieldType::Integer: return "INTEGER";
    case FieldType::LargeInt: return "BIGINT";
    case FieldType::Float: return "DOUBLE";
    case FieldType::Currency: return "NUMERIC(18,4)";
    case FieldType::Boolean: return "BOOLEAN";
    case FieldType::Date: return "DATE";
    case FieldType::Time: return "TIME";
    case FieldType::DateTime: return "TIMESTAMP";
    case FieldType::Memo: return "MEMO";
    default: return "BLOB";
    }
}

// Describes the DBF column for a source field as type letter, width and decimals. The integer
// widths leave room for the minus sign: -2147483648 takes 11 characters and the lowest 64-bit
// value takes 20. A DateTime becomes a plain date, so its time of day is not kept, and text
// columns are at most 254 wide.
TDbfField dbfField(const qx::db::Field& f, std::string name) {
    using qx::db::FieldType;
    switch (f.type()) {
    case FieldType::SmallInt:
    case FieldType::Integer: return {std::move(name), 'N', 11, 0};
    case FieldType::LargeInt: return {std::move(name), 'N', 20, 0};
    case FieldType::Float: return {std::move(name), 'N', 20, 6};
    case FieldType::Currency: return {std::move(name), 'N', 20, 4};
    case FieldType::Boolean: return {std::move(name), 'L', 1, 0};
    case FieldType::Date:
    case FieldType::DateTime: return {std::move(name), 'D', 8, 0};
    case FieldType::Time: return {std::move(name), 'C', 8, 0};
    case FieldType::String: return {std::move(name), 'C', std::clamp(f.size(), 1, 254), 0};
    default: return {std::move(name), 'C', 254, 0};
    }
}

// Reads the value the field has at the dataset's current record, so the copying loops must call it
// before they step on with next().
Variant fieldValue(const qx::db::Field& f) {
    Variant v;
    FieldToVariant(f, v);
    return v;
}

// The local database a name stands for: a registered alias, else a folder.
qx::db::LocalDatabase* localDatabase(const std::string& Name, std::unique_ptr<qx::db::LocalDatabase>& Own) {
    // The alias wins even when a folder of the same name exists. For a folder, Own is filled by
    // the callee, so the caller has to keep Own alive for as long as it uses the returned pointer.
    if (qx::db::LocalDatabase* d = FindLocalDatabase(Name)) return d;
    // The error_code form makes a path that cannot be examined count as no folder instead of
    // throwing.
    std::error_code ec;
    if (!Name.empty() && std::filesystem::is_directory(Name, ec)) return &LocalDatabaseOfFolder(Name, Own);
    return nullptr;
}

// Copies the records of ds into a new table and returns the table's name, or an empty string after
// showing a message. A .dbf name takes the first branch, which writes the file in one go; other
// names go through CREATE TABLE and one INSERT per record. A bad field name, or a failure while
// inserting, raises an error instead. The source is opened if need be and is left open, standing
// past its last record.
std::string createTableFrom(qx::db::DataSet* ds, const std::string& DatabaseName, std::string TableName) {
    if (!ds) {
        ShowError("DataSet is Null");
        return {};
    }
    // A made-up name looks like t_05032024_141530.db, and its extension sends it down the Paradox
    // path below.
    if (TableName.empty()) TableName = "t_" + FormatDateTime("ddmmyyyy_hhnnss", TDateTime::now()) + ".db";
    const bool dbf = endsWithText(TableName, ".dbf");
    const bool paradox = endsWithText(TableName, ".db");
    std::unique_ptr<qx::db::LocalDatabase> own;
    qx::db::LocalDatabase* db = localDatabase(DatabaseName, own);
    // SQL statements use the name without its extension, while the script gets back TableName in
    // full: Docs.db is created as Docs and returned as Docs.db.
    const std::string base = std::filesystem::path(TableName).stem().string();
    // Longest column name per format: 10 characters for DBF, 25 for Paradox. For other tables npos
    // makes substr keep the whole name.
    const std::size_t cut = dbf ? 10 : paradox ? 25 : std::string::npos;
    auto failCreate = [&] {
        ShowError("Ошибка создания таблицы с именем " + TableName);
        return std::string();
    };
    if (!db || !plainName(base)) return failCreate();

    if (!ds->active()) ds->open();
    // Pairs the name in the new table, possibly shortened, with the source field. The pointers
    // lead to the dataset's own fields, so ds must stay open until the copying ends.
    std::vector<std::pair<std::string, const qx::db::Field*>> columns;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const qx::db::Field& f = ds->field(i);
        if (!plainName(f.name())) raiseError("Недопустимое имя поля " + f.name(), "EDatabaseError");
        columns.emplace_back(f.name().substr(0, cut), &f);
    }

    if (dbf) {
        const std::filesystem::path file = db->folder() / TableName;
        std::error_code ec;
        // The old file must be gone before the new one is written. remove() is tried only when the
        // file exists, so its False result here means a real failure.
        if (std::filesystem::exists(file, ec) && !std::filesystem::remove(file, ec)) {
            ShowError("Ошибка при удалении файла " + TableName);
            return {};
        }
        std::vector<TDbfField> fields;
        for (const auto& [name, f] : columns) fields.push_back(dbfField(*f, name));
        // WriteDbfFile takes the whole table at once, so all records are held in memory first.
        // Values are added in the order of columns, which is also the order of fields.
        std::vector<std::vector<Variant>> rows;
        ds->first();
        while (!ds->eof()) {
            std::vector<Variant>& row = rows.emplace_back();
            for (const auto& c : columns) row.push_back(fieldValue(*c.second));
            ds->next();
        }
        try {
            WriteDbfFile(file, fields, rows);
        } catch (const std::invalid_argument&) {
            // Only invalid_argument becomes the creation message with an empty result; other
            // exceptions go on to the caller.
            return failCreate();
        }
        return TableName;
    }

    // An earlier table of the same name is cleared first, since CREATE TABLE would otherwise meet
    // it.
    if (!ClearLocalTableFile(*db, base)) {
        ShowError("Ошибка при удалении файла " + TableName);
        return {};
    }
    std::string create = "CREATE TABLE " + base + " (";
    std::string names, values;
    // Paradox tables get a key column ahead of the copied ones. The INSERT below lists only the
    // copied columns and does not name it.
    if (paradox) create += "PRIM_KEY_FIELD INTEGER NOT NULL PRIMARY KEY";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& [name, f] = columns[i];
        // With the key column in front, even the first copied column needs a comma before it.
        if (paradox || i > 0) create += ", ";
        create += name + " " + localColumnType(*f);
        if (paradox && f->required()) create += " NOT NULL";
        names += (i ? ", " : "") + name;
        // Parameters are numbered by position, not named after fields. For columns Code and Name
        // the lists become "Code, Name" and ":P0, :P1", and the copying loop must set P0 and P1 by
        // the same index.
        values += (i ? ", :P" : ":P") + std::to_string(i);
    }
    create += ")";
    try {
        // The table is created before the transaction starts, so the rollback further down
        // concerns the inserted records only.
        db->execSql(create);
    } catch (const std::exception&) {
        return failCreate();
    }
    const std::string insert = "INSERT INTO " + base + " (" + names + ") VALUES (" + values + ")";
    // One local transaction: the table gets every record or none.
    db->startTransaction({base});
    // The transaction is started outside the try, so a failure to start it does not lead to a
    // rollback of something that was never open.
    try {
        ds->first();
        while (!ds->eof()) {
            qx::db::Params p;
            for (std::size_t i = 0; i < columns.size(); ++i) p.set("P" + std::to_string(i), fieldValue(*columns[i].second));
            db->execSql(insert, p);
            ds->next();
        }
        db->commit();
    } catch (...) {
        db->rollback();
        throw;
    }
    return TableName;
}

// A failure of the database layer that the script should see as its error.
template <class F>
Variant scriptError(F f) {
    // Only invalid_argument is translated, the exception ScriptWhereFromCommaString throws for a
    // bad list. Anything else passes through unchanged.
    try {
        return f();
    } catch (const std::invalid_argument& e) {
        raiseError(e.what(), "EDatabaseError");
    }
}

} // namespace

// Returns null when no open form has the query, so callers must test the result. Warn is for
// callers where a missing query should be shown to the user; queryRefresh passes False.
TcsQuery* FormQueryByName(std::string_view Name, bool Warn) {
    TcsQuery* q = FindFormQuery(Name);
    if (!q && Warn) ShowWarning("Не найден Query " + quoted(Name));
    return q;
}

// QueryName serves only the warning text, as the query itself has already been found. The result
// is null when the parameter does not exist.
qx::db::Param* FormQueryParam(TcsQuery& Query, std::string_view QueryName, std::string_view ParamName) {
    qx::db::Param* p = Query.ParamByName(ParamName);
    if (!p) ShowWarning("Параметр " + quoted(ParamName) + " не найден в Query " + quoted(QueryName));
    return p;
}

// Puts new SQL into a form's query and proves it by opening it. If that fails, the old text,
// parameter values and open state are put back and the result is False, so a script can try a text
// without losing the form's data.
bool SetFormQuerySQL(std::string_view QueryName, const std::string& Text) {
    TcsQuery* q = FormQueryByName(QueryName, true);
    if (!q) return false;
    const bool wasActive = q->active();
    if (wasActive) {
        // Controls are disabled before the close so that they do not follow the query through its
        // closed state. A query that was closed at the start is never disabled, hence the same
        // wasActive test before both enableControls calls.
        q->disableControls();
        q->close();
    }
    // Both copies must be taken before SetSqlText, because after it the query's parameters belong
    // to the new text.
    const std::string old = q->SqlText();
    const qx::db::Params oldParams = q->params();
    try {
        q->SetSqlText(Text);
        // The query is opened even if it was closed before, as this is the test of the new text;
        // it is then closed again. The SQL therefore runs in either case.
        q->open();
        if (!wasActive) q->close();
        else q->enableControls();
        return true;
    } catch (const std::exception&) {
        try {
            if (q->active()) q->close();
            q->SetSqlText(old);
            // The old text's parameters keep the values they had.
            for (const qx::db::Param& p : oldParams.items())
                if (qx::db::Param* n = q->ParamByName(p.name)) *n = p;
            if (wasActive) q->open();
        } catch (const std::exception&) {
            // The old text no longer opens either: the query stays closed.
            LogSwallowedError("SETQUERYSQL");
        }
        // Stands outside the inner try, so the controls come back whether or not the old text
        // could be reopened.
        if (wasActive) q->enableControls();
        return false;
    }
}

// Turns a list of ids into a bracketed OR condition. "3; 5,,+7" with field Id gives "(Id = 3 OR Id
// = 5 OR Id = 7)": semicolons count as commas, blanks are trimmed and empty items skipped. A list
// with no ids gives an empty string, not a condition, so the caller must cope with having nothing
// after WHERE. An item that is not a whole number throws invalid_argument.
std::string ScriptWhereFromCommaString(std::string_view CommaString, std::string_view FieldName) {
    std::string list(CommaString);
    std::replace(list.begin(), list.end(), ';', ',');
    std::string out;
    std::size_t start = 0;
    // The last item has no comma after it, so end becomes the list's length and start moves one
    // past it, which ends the loop. An empty list makes one pass and finds one empty item.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = trimmed(std::string_view(list).substr(start, end - start));
        start = end + 1;
        if (item.empty()) continue;
        std::int64_t id = 0;
        // from_chars reads a minus sign but not a plus, so a leading plus is stepped over by hand.
        const char* b = item.data() + (item[0] == '+' ? 1 : 0);
        const auto [p, ec] = std::from_chars(b, item.data() + item.size(), id);
        // Both tests are needed: 12a parses as 12 without an error but stops before the a, and a
        // number too large for 64 bits sets ec.
        if (ec != std::errc() || p != item.data() + item.size())
            throw std::invalid_argument("Недопустимый Id \"" + item + "\" в списке \"" + std::string(CommaString) + "\"");
        // The SQL gets the parsed number, not the item's text, so 007 comes out as 7. The first
        // item opens the bracket that the return statement closes.
        out += (out.empty() ? "(" : " OR ") + std::string(FieldName) + " = " + std::to_string(id);
    }
    return out.empty() ? out : out + ")";
}

// Builds a condition from a user's search text, where & means and, ~ means or, and * stands for
// the wildcard W. With W as %, "abc&def" on Name gives " (Name like 'abc%' and Name like '%def%')
// ": the first word must start the value, later ones may stand anywhere. "*abc" frees the first
// word as well. Terms get no brackets of their own, so SQL binds "a~b&c" as a or (b and c).
std::string ScriptSearchString(std::string_view FieldName, std::string_view SearchText, std::string_view W) {
    if (SearchText.empty()) return {};
    const std::string wild = W.empty() ? std::string("%") : std::string(W);
    std::string t(SearchText);
    bool exact = false;
    // Asks for equality instead of LIKE, but only when an operator follows the equals sign.
    // "=&abc~def" gives " (Name = 'abc' or Name = 'def') ", while "=abc" is searched for as
    // ordinary text, equals sign included.
    if (t.size() >= 2 && t[0] == '=' && (t[1] == '&' || t[1] == '*' || t[1] == '~')) {
        exact = true;
        t.erase(0, 1);
    }
    // Operators at either end would produce an empty term, so they are cut off. Wildcard
    // characters are cut from the end only, and for LIKE one wildcard is then put back: "abc%%"
    // becomes "abc%".
    auto strippable = [&](char c) { return c == '&' || c == '~' || wild.find(c) != std::string::npos; };
    while (!t.empty() && strippable(t.back())) t.pop_back();
    std::size_t lead = 0;
    while (lead < t.size() && (t[lead] == '&' || t[lead] == '~')) ++lead;
    t.erase(0, lead);
    if (!exact && !(t.size() >= wild.size() && t.compare(t.size() - wild.size(), wild.size(), wild) == 0)) t += wild;
    const std::string f(FieldName);
    std::string body;
    // An operator closes the current literal and opens the next one, so "and" and "or" land
    // between the quotes. An apostrophe in the text is doubled to stay inside its literal: d'or
    // becomes d''or.
    for (char c : t) {
        if (c == '*') body += wild;
        else if (c == '\'') body += "''";
        else if (c == '&') body += exact ? "' and " + f + " = '" : wild + "' and " + f + " like '" + wild;
        else if (c == '~') body += exact ? "' or " + f + " = '" : wild + "' or " + f + " like '" + wild;
        else body += c;
    }
    // The brackets keep an inner "or" from mixing with the conditions around it, and the outer
    // spaces let the result be joined to other SQL text directly.
    return " (" + f + (exact ? " = '" : " like '") + body + "') ";
}

// Each declaration string fixes the types and order of the arguments, and its lambda reads them by
// position as a[0], a[1] and so on, so the two must be changed together.
void RegisterDataFunctions(Unit& u, const TcsFunctions& lib) {
    const std::string& cat = lib.catData;
    u.addFunction("function GetIdValue(TableName : String) : Integer", plain([](Args& a) {
        if (!MainShop || !MainShop->GenId) raiseError("Бизнес-объект не создан", "EAccessViolation");
        return Variant(std::int64_t{MainShop->GenId->NextId(toText(a[0]))});
    }), cat, "Возвращает уникальное значение для поля Id таблицы");
    u.addFunction("function SQLWhereFromCommaString(CommaString,FieldName : String) : String", plain([](Args& a) {
        return scriptError([&] { return Variant(ScriptWhereFromCommaString(toText(a[0]), toText(a[1]))); });
    }), cat, "Формирует строку для условия \"WHERE\" SQL запроса");
    u.addFunction("function CommonQuery(DatabaseName, SQLText: String): Boolean", plain([](Args& a) {
        return Variant(CommonQuery(toText(a[0]), toText(a[1])));
    }), cat, "Выполняет SQL запрос через к указанной Базе Данных");
    u.addFunction("function GetSearchString(FieldName: String; SearchText: String): String", plain([](Args& a) {
        // The wildcard is read when the script calls the function, not at registration, so a later
        // change of GlobalLikeSymbol takes effect.
        return Variant(ScriptSearchString(toText(a[0]), toText(a[1]), GlobalLikeSymbol));
    }), cat, "Формирует строку поиска текста по LIKE для  условия \"WHERE\" SQL запроса");
    u.addFunction("function GetNameFromCommaString(CommaString,TableName,FieldName : String) : String", plain([](Args& a) {
        return scriptError([&] {
            return Variant(GetNameFromCommaString(toText(a[0]), MainConnectionName, toText(a[1]), "ID", toText(a[2]), ","));
        });
    }), cat, "Формирует строку для условия \"WHERE\" SQL запроса");
    u.addFunction("procedure StartGlobalTransaction", plain([](Args&) {
        startGlobal();
        return Variant();
    }), cat, "Стартует глобальную транзакцию");
    u.addFunction("procedure CommitGlobalTransaction", plain([](Args&) {
        endGlobal(true);
        return Variant();
    }), cat, "Завершает глобальную транзакцию");
    u.addFunction("procedure RollbackGlobalTransaction", plain([](Args&) {
        endGlobal(false);
        return Variant();
    }), cat, "Отменяет глобальную транзакцию");
    u.addFunction("procedure InsertCommonSetting(SectionName, VarName: String; VarType: Word; VarNote, VarInfo: String; IdSettingGroup: Integer)",
                  plain([](Args& a) {
                      InsertCommonSetting(toText(a[0]), toText(a[1]), intArg(a[2]), toText(a[3]), toText(a[4]), intArg(a[5]));
                      return Variant();
                  }),
                  cat, "Добавляет описание настройки в <Общие параметры системы>");
    u.addFunction("procedure InsertReportSetting(VarName: String; VarType: Word; VarNote, VarInfo: String; IdSettingGroup: Integer)",
                  plain([](Args& a) {
                      InsertReportSetting(toText(a[0]), intArg(a[1]), toText(a[2]), toText(a[3]), intArg(a[4]));
                      return Variant();
                  }),
                  cat, "Добавляет описание настройки в настройки отчетов");
    u.addFunction("procedure SetDateActual(Dat: TDate; KindOfDate: Integer; Id: Integer)", plain([](Args& a) {
        setDateActual(toDate(a[0]), intArg(a[1]), intArg(a[2]));
        return Variant();
    }), cat,
                  "Установка даты актуальности. KindOfDate: 0 - общая дата актуальности, 1 - дата актуальности объекта "
                  "учета, 2 - дата актуальности аналитики; Id - ID объекта учета или аналитики");
    u.addFunction("function GetQueryParam(QueryName,ParamName : String) : Variant", plain([](Args& a) {
        const std::string name = toText(a[0]);
        TcsQuery* q = FormQueryByName(name, true);
        if (!q) return Variant();
        qx::db::Param* p = FormQueryParam(*q, name, toText(a[1]));
        // A missing parameter gives an empty Variant, the same as a missing query; only the
        // warning shown tells the two apart.
        return p ? p->value : Variant();
    }), cat, "Возвращает значение параметра для запроса.");
    u.addFunction("function GetQuerySQL(QueryName : String) : String", plain([](Args& a) {
        TcsQuery* q = FormQueryByName(toText(a[0]), true);
        return q ? Variant(q->SqlText()) : Variant(std::string());
    }), cat, "Возвращает текст SQL для запроса");
    u.addFunction("function SetQueryParam(QueryName,ParamName : String;Value : Variant) : Boolean", plain([](Args& a) {
        const std::string name = toText(a[0]);
        TcsQuery* q = FormQueryByName(name, true);
        if (!q) return Variant(false);
        qx::db::Param* p = FormQueryParam(*q, name, toText(a[1]));
        if (!p) return Variant(false);
        // Only the parameter is set and the query is not reopened here, so a script that wants the
        // new records has to refresh the query afterwards.
        p->set(a[2]);
        return Variant(true);
    }), cat, "Устанавливает значение параметра для запроса");
    u.addFunction("function SetQuerySQL(QueryName,SQLTEXT : String) : Boolean", plain([](Args& a) {
        return Variant(SetFormQuerySQL(toText(a[0]), toText(a[1])));
    }), cat, "Устанавливает текст SQL для запроса");
    u.addFunction("function SQLExecute(SQLText : String) : Variant", plain([](Args& a) { return SQLExecute(toText(a[0])); }),
                  cat, "Выполняет запрос к основной базе дaнных");
    u.addFunction("function SQLSelect(SQLText : String) : Variant", plain([](Args& a) { return SQLSelectExact(toText(a[0])); }),
                  cat, "Выполняет запрос к основной базе и возвращает значение первого поля первой записи");
    u.addFunction("function CreateTableFrom(DataSetName : TDataSet;const DataBaseName,TableName : String) : String",
                  plain([](Args& a) {
                      // The argument may turn out to hold no dataset; createTableFrom tests for
                      // null itself and answers with a message and an empty name.
                      return Variant(createTableFrom(qx::script::dataSetOf(a[0]), toText(a[1]), toText(a[2])));
                  }),
                  cat,
                  "Создает в базе таблицу (если имя пустое, генерирует уникальное. Тип таблицы "
                  "(\".db\"-ttParadox,\".dbf\"-ttFoxpro, остальные-ttDefault) и копирует в эту таблицу все записи. "
                  "Возвращает имя таблицы.");
    u.addFunction("function QueryRefresh(QueryName : String; FindCurrentRecord : Boolean) : Boolean", plain([](Args& a) {
        return Variant(queryRefresh(toText(a[0]), toBool(a[1])));
    }), cat, "Обновляет запрос по имени компонента. Если указан второй параметр то позиционируется на записи");
}
