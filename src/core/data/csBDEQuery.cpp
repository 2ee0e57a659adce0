/*
 * Queries on local work tables find their database through a process-wide registry of aliases,
 * then keep edits cached until ApplyUpdates writes them out. The builders turn the open data set's
 * field definitions into INSERT, UPDATE and DELETE texts, so the query has to be open before they
 * run. Applying takes one of two routes: the built statements when at least one exists, otherwise
 * the base class's own writer. Rows removed from the set are remembered in `deleted_` until an
 * apply succeeds or the data closes. The csExecSQL and csPost forms wrap the plain calls in a wait
 * for locked table files.
 */
#include "core/data/csBDEQuery.h"

#include "core/data/DeadLockMessage.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/Params.h"
#include "platform/db/SqlText.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

using qx::db::Value;

// Zero means "not chosen yet": the constructor replaces it with 5000, while a value set before the
// first query is kept.
int LocalRetryInterval = 0;

namespace {

// Never destroyed: an owner held in a static of its own may take its
// database out of the registry while the program's statics go.
std::map<std::string, qx::db::LocalDatabase*>& localDatabases() {
    // Keys are aliases folded by UpperCaseRus, and the pointers are not owned by the map.
    static auto* m = new std::map<std::string, qx::db::LocalDatabase*>;
    return *m;
}

// A local table file held by someone else, told in the words that the
// lock-conflict wait recognises.
class LocalLockConflict : public std::runtime_error {
public:
    explicit LocalLockConflict(const std::string& what) : std::runtime_error("Lock conflict: " + what) {}
};

// Names are pasted into the statement text, where a parameter cannot stand, so anything but a
// plain identifier is refused by an exception. The name comes back with its case unchanged.
std::string requirePlain(std::string_view name, const char* what) {
    if (!qx::db::isPlainIdentifier(name))
        throw std::invalid_argument(std::string(what) + " '" + std::string(name) + "' не является простым именем");
    return std::string(name);
}

// The statement builders work from the fields of the open data set, and the
// keyed ones from the key field too; without them the user is told and
// nothing is built.
bool readyToBuild(const TcsBDEQuery& Query) {
    if (Query.active()) return true;
    ShowInfo("Набор данных должен быть открыт (Active := True)");
    return false;
}

// The open check comes first, so a closed query without a key field shows one box, not two.
bool readyToBuildKeyed(const TcsBDEQuery& Query, std::string_view FieldId) {
    if (!readyToBuild(Query)) return false;
    if (!FieldId.empty()) return true;
    ShowInfo("Определите FieldId");
    return false;
}

// The line break goes in only once there is text before it, so the result has no break at its end.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) {
        if (!s.empty()) s += '\n';
        s += l;
    }
    return s;
}

} // namespace

// A second registration under the same alias replaces the first, and null removes it. The map
// holds a bare pointer, so an owner has to register null before it destroys the database.
void RegisterLocalDatabase(std::string_view Alias, qx::db::LocalDatabase* Database) {
    const std::string key = UpperCaseRus(Alias);
    if (Database)
        localDatabases()[key] = Database;
    else
        localDatabases().erase(key);
}

qx::db::LocalDatabase* FindLocalDatabase(std::string_view Alias) {
    auto it = localDatabases().find(UpperCaseRus(Alias));
    return it == localDatabases().end() ? nullptr : it->second;
}

// The map is ordered by its folded keys, which gives the sorted capitals without further work.
std::vector<std::string> LocalDatabaseAliases() {
    std::vector<std::string> out;
    for (const auto& entry : localDatabases()) out.push_back(entry.first);
    return out;
}

qx::db::LocalDatabase& LocalDatabaseOfFolder(const std::string& Folder, std::unique_ptr<qx::db::LocalDatabase>& Own) {
    std::error_code ec;
    // The `ec` form of equivalent() reports a missing folder as "not the same" and does not throw,
    // so such a folder falls through to a database of its own. In that case the returned reference
    // lives just as long as `Own` holds it.
    if (qx::db::LocalDatabase* local = FindLocalDatabase("DBTEMP"))
        if (std::filesystem::equivalent(local->folder(), Folder, ec)) return *local;
    Own = std::make_unique<qx::db::LocalDatabase>(Folder);
    return *Own;
}

bool ClearLocalTableFile(qx::db::LocalDatabase& Database, const std::string& TableName) {
    std::error_code ec;
    const std::filesystem::path file = Database.tableFile(TableName);
    if (!std::filesystem::exists(file, ec)) return true;
    try {
        // A table that cannot be dropped, a damaged file for instance, is removed as a plain file.
        // Errors of both ways are swallowed because the result is judged by whether the file still
        // exists.
        Database.dropTable(TableName);
    } catch (const std::exception&) {
        std::filesystem::remove(file, ec);
    }
    return !std::filesystem::exists(file, ec);
}

TcsBDEQuery::TcsBDEQuery() {
    if (LocalRetryInterval == 0) LocalRetryInterval = 5000;
}

TcsBDEQuery::~TcsBDEQuery() {
    try {
        close();
    } catch (...) {
        // A destructor cannot raise; the cursor holds nothing to keep.
    }
}

void TcsBDEQuery::SetDatabaseName(std::string Name) {
    databaseName_ = std::move(Name);
    // The alias is looked up at this moment only: a database registered under it later is not
    // picked up until the name is set again.
    if (qx::db::LocalDatabase* db = FindLocalDatabase(databaseName_)) SetDatabase(db);
}

void TcsBDEQuery::SetDatabase(qx::db::LocalDatabase* Database) {
    // Both bindings have to change together: the base class reads through its source, while
    // applying with statements and recognising lock conflicts use `database_`.
    database_ = Database;
    setSource(Database);
}

// ------------------------------------------------------------ statement builders

bool TcsBDEQuery::BuilderFields(std::string_view Excluded, std::vector<std::string>& Fields) {
    Fields.clear();
    if (!readyToBuild(*this)) return false;
    std::string list;
    // Both separators are brought to a comma and spaces dropped before splitting: "QTY; Name"
    // becomes "QTY,Name" and excludes QTY and NAME.
    for (char c : Excluded)
        if (c != ' ') list += c == ';' ? ',' : c;
    std::vector<std::string> excluded;
    for (const auto& n : qx::db::splitFieldNames(list)) excluded.push_back(UpperCaseRus(n));
    for (const auto& d : fieldDefs()) {
        const std::string name = UpperCaseRus(d.name);
        if (std::find(excluded.begin(), excluded.end(), name) != excluded.end()) continue;
        Fields.push_back(requirePlain(name, "Поле"));
    }
    // False also when the exclusions leave no field; the INSERT builder relies on this when it
    // takes fields[0].
    return !Fields.empty();
}

TUpdateSQL& TcsBDEQuery::EnsureUpdateObject() {
    if (!updateObject_) updateObject_ = std::make_unique<TUpdateSQL>();
    return *updateObject_;
}

void TcsBDEQuery::InitInsertSQLQuery(std::string_view TableName) { InitInsertSQLQuery(TableName, ""); }

void TcsBDEQuery::InitInsertSQLQuery(std::string_view TableName, std::string_view NoInsertFields) {
    std::vector<std::string> fields;
    if (!BuilderFields(NoInsertFields, fields)) return;
    const std::string table = requirePlain(TableName, "Таблица");
    // For fields ID and NAME the lines read "INSERT INTO T", "(ID", ",NAME", ") VALUES ", "(:ID",
    // ",:NAME", ") ". The first field is written apart from the loop because it carries the
    // bracket, not a comma.
    std::vector<std::string> lines{"INSERT INTO " + table, "(" + fields[0]};
    for (size_t i = 1; i < fields.size(); ++i) lines.push_back("," + fields[i]);
    lines.push_back(") VALUES ");
    lines.push_back("(:" + fields[0]);
    for (size_t i = 1; i < fields.size(); ++i) lines.push_back(",:" + fields[i]);
    lines.push_back(") ");
    EnsureUpdateObject().InsertSQL = std::move(lines);
}

void TcsBDEQuery::InitModifySQLQuery(std::string_view TableName, std::string_view FieldId) {
    InitModifySQLQuery(TableName, FieldId, "");
}

void TcsBDEQuery::InitModifySQLQuery(std::string_view TableName, std::string_view FieldId,
                                     std::string_view NoUpdateFields) {
    if (!readyToBuildKeyed(*this, FieldId)) return;
    std::vector<std::string> fields;
    if (!BuilderFields(NoUpdateFields, fields)) return;
    const std::string table = requirePlain(TableName, "Таблица");
    const std::string id = requirePlain(UpperCaseRus(FieldId), "Поле");
    std::vector<std::string> lines{"UPDATE " + table + " SET "};
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) lines.push_back(",");
        lines.push_back(fields[i] + "= :" + fields[i]);
    }
    // The key is matched by its value as read, so a row whose key was itself edited is still
    // found: ID changed from 7 to 9 gives SET ID= 9 WHERE ID= 7.
    lines.push_back("WHERE " + id + "= :Old_" + id);
    EnsureUpdateObject().ModifySQL = std::move(lines);
}

void TcsBDEQuery::InitDeleteSQLQuery(std::string_view TableName, std::string_view FieldId) {
    if (!readyToBuildKeyed(*this, FieldId)) return;
    const std::string table = requirePlain(TableName, "Таблица");
    const std::string id = requirePlain(FieldId, "Поле");
    EnsureUpdateObject().DeleteSQL = {"DELETE FROM " + table, "WHERE " + id + "= :Old_" + id};
}

void TcsBDEQuery::InitUpdateObjects(std::string_view TableName, std::string_view FieldId) {
    InitUpdateObjects(TableName, FieldId, "");
}

void TcsBDEQuery::InitUpdateObjects(std::string_view TableName, std::string_view FieldId,
                                    std::string_view NoUpdateFields) {
    // The excluded fields are left out of the INSERT as well as the UPDATE.
    InitModifySQLQuery(TableName, FieldId, NoUpdateFields);
    InitInsertSQLQuery(TableName, NoUpdateFields);
    InitDeleteSQLQuery(TableName, FieldId);
}

// ------------------------------------------------------------------- writing

void TcsBDEQuery::removeRecord(qx::db::RecordData& rec) {
    qx::db::ClientDataSet::removeRecord(rec);
    // A row inserted since the last apply has no counterpart in the table and needs no DELETE. For
    // an edited row the values as read are kept, since the key in the table is still the old one.
    if (logChanges() && rec.status() != qx::db::RecordStatus::Inserted)
        deleted_.push_back({rec.id(), originalOf(rec) ? *originalOf(rec) : rec.values().toVector()});
}

void TcsBDEQuery::closeData() {
    qx::db::ClientDataSet::closeData();
    // The remembered rows belong to the data just closed and must not be deleted through the next
    // result.
    deleted_.clear();
}

void TcsBDEQuery::Post() {
    // With no edit pending this step is skipped but the apply below still runs, so a repeated call
    // after a failed apply tries the cached changes again.
    if (editing()) post();
    if (AutoApplyUpdatesOnPost) {
        ApplyUpdates();
        if (AutoCommitUpdatesOnPost) CommitUpdates();
    }
}

void TcsBDEQuery::ApplyUpdates() {
    if (!active()) return;
    checkBrowseMode();
    const bool withStatements = updateObject_ && (!updateObject_->InsertSQL.empty() ||
                                                  !updateObject_->ModifySQL.empty() ||
                                                  !updateObject_->DeleteSQL.empty());
    if (withStatements) {
        ApplyWithUpdateObject();
    } else {
        applyUpdates();
    }
    // Reached only when the writing did not throw, so a refused apply keeps its deletions for the
    // next attempt.
    deleted_.clear();
}

void TcsBDEQuery::ApplyWithUpdateObject() {
    if (!database_) throw qx::db::DataSetError("Набор данных " + name() + ": не задана база данных");
    struct Work {
        std::string sql;
        qx::db::Params params;
        bool keyed;
    };
    // Parameters by name: a field's new value, ":Old_<field>" its value as read.
    auto bind = [&](const std::string& sql, const std::vector<Value>* now, const std::vector<Value>& old) {
        // With QTY edited from 2 to 5 in row 7, :QTY gets 5 and :Old_ID gets 7. A name matching no
        // field is bound to a default Value.
        qx::db::Params p;
        for (const std::string& n : qx::db::sqlParamNames(sql)) {
            const bool isOld = n.size() > 4 && qx::db::sameName(n.substr(0, 4), "Old_");
            const int i = fieldIndex(isOld ? std::string_view(n).substr(4) : std::string_view(n));
            Value v;
            if (i >= 0) v = isOld ? old[static_cast<size_t>(i)] : (now ? (*now)[static_cast<size_t>(i)] : Value::null());
            p.set(n, v);
        }
        return p;
    };
    // A kind of change that has no statement stops the apply while the work is still being
    // collected, before anything is written.
    auto statement = [&](const std::vector<std::string>& lines, const char* what) {
        if (lines.empty())
            throw qx::db::DataSetError("Набор данных " + name() + ": не построен запрос " + what);
        return joinLines(lines);
    };

    std::vector<Work> work;
    for (const Deleted& d : deleted_) {
        // A deleted row whose id is among the records again is back in the set, so its DELETE is
        // left out.
        const bool restored = std::any_of(records().begin(), records().end(),
                                          [&](const auto& r) { return r->id() == d.id; });
        if (restored) continue;
        const std::string sql = statement(updateObject_->DeleteSQL, "удаления");
        work.push_back({sql, bind(sql, nullptr, d.values), true});
    }
    for (const auto& r : records()) {
        if (r->status() == qx::db::RecordStatus::Modified && originalOf(*r)) {
            const std::string sql = statement(updateObject_->ModifySQL, "изменения");
            const std::vector<qx::db::Value> now = r->values().toVector();
            work.push_back({sql, bind(sql, &now, *originalOf(*r)), true});
        }
    }
    // Inserts go last, after deletions and updates, so a new row can take a key that one of those
    // has just freed.
    for (const auto& r : records()) {
        if (r->status() == qx::db::RecordStatus::Inserted) {
            const std::string sql = statement(updateObject_->InsertSQL, "добавления");
            const std::vector<qx::db::Value> now = r->values().toVector();
            work.push_back({sql, bind(sql, &now, now), false});
        }
    }
    if (work.empty()) return;
    std::unique_ptr<qx::db::ApplyScope> scope = database_->beginApply();
    for (const Work& w : work) {
        if (onStatement) onStatement(w.sql, w.params);
        const int64_t rows = scope->execute(w.sql, w.params);
        // A keyed statement must hit exactly one row. Zero means the row is gone or its key
        // changed, more than one that the key is not unique; either way the exception leaves
        // before commit().
        if (w.keyed && rows != 1)
            throw qx::db::DataSetError(rows == 0 ? "Запись не найдена или изменена другим пользователем"
                                                 : "Изменено более одной записи по ключу");
    }
    scope->commit();
    // The change log is merged after the commit, so a failure leaves the changes marked as
    // pending.
    mergeChangeLog();
}

void TcsBDEQuery::WaitOutLockConflict(const std::function<void()>& Operation) {
    const auto attempt = [this, &Operation] {
        try {
            Operation();
        } catch (const std::exception& e) {
            // The wait knows conflicts by IsLockConflict, which may not recognise the local
            // database's own error. Such an error is raised again under a wording it does
            // recognise.
            if (database_ && database_->isLockConflict(e) && !IsLockConflict(e)) throw LocalLockConflict(e.what());
            throw;
        }
    };
    std::exception_ptr first;
    try {
        attempt();
        return;
    } catch (const std::exception& e) {
        if (!IsLockConflict(e)) throw;
        first = std::current_exception();
    }
    TDeadLockWait wait(attempt, LocalRetryInterval);
    // When the wait ends without success, the caller gets the conflict of the first attempt.
    if (!wait.Run()) std::rethrow_exception(first);
}

int64_t TcsBDEQuery::csExecSQL() {
    int64_t rows = 0;
    // `rows` is set by the attempt that succeeds; failed ones throw before the assignment.
    WaitOutLockConflict([&] { rows = ExecSQL(); });
    return rows;
}

void TcsBDEQuery::csPost() {
    WaitOutLockConflict([this] { Post(); });
}

void TcsBDEQuery::csOpen() {
    // Counterpart of csClose, which disables the controls before closing; here they are enabled
    // before the data opens.
    if (csAutoEnableControls) enableControls();
    open();
}

void TcsBDEQuery::csClose() {
    if (csAutoEnableControls) disableControls();
    close();
}

void TcsBDEQuery::csGotoBookmark(const qx::db::Bookmark& Bookmark) {
    try {
        gotoBookmark(Bookmark);
    } catch (...) {
        // The row of the bookmark is gone: the cursor stays where it is.
    }
}

void TcsBDEQuery::CheckLengthOfStringParam(std::string_view ParName, int L) {
    const std::string_view n = TrimmedView(ParName);
    if (n.empty() || L <= 0) return;
    qx::db::Param* p = ParamByName(UpperCaseRus(n));
    if (!p) throw std::out_of_range("Параметр " + std::string(n) + " не найден");
    const std::string value = p->value.asString();
    // Lengths are in characters, not bytes. The value is longer than a positive L here, so it is
    // not empty and back() is valid.
    if (Utf8Length(value) <= L) return;
    // A trailing "%" of a LIKE pattern survives the cut: with L = 5, "abcdefg%" becomes "abcd%",
    // while "abcdefg" becomes "abcde".
    p->set(value.back() == '%' ? SubStr(value, 1, L - 1) + "%" : SubStr(value, 1, L));
}
