/*
 * Writes, deletes, unlocks and changes the status of records in tables described by
 * DefineSprInAnyTable, and opens their cards and pick list. Editing, adding and viewing all pass
 * through openAnyTableCard, which checks rights, locks an edited record, shows either a module's
 * own card or the kept one, and leaves the written id in the shared LastAnyTableRecordId. Entry
 * points that read that id set it to 0 first, so a cancelled card is told from a saved one.
 * UpdateAnyTableCallerRow then carries the saved record into the caller's open list. Interactive,
 * silent and batch deletion all end in deleteRecord, where a module's registered route may replace
 * the standard DELETE.
 */
#include "references/AnyTableRecords.h"
#include "references/ReferenceSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/value/DateTime.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRoutes.h"
#include "references/DateActualWrite.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "trade/core/TradeCoreHooks.h"
#include "userfields/FieldDefinitions.h"
#include "userfields/csControlsFromBase.h"
#include "users/User.h"
#include "users/UserAdmin.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

// Binds the values by name and returns ExecSQL's count. Callers take it as the number of rows
// touched: 0 after an UPDATE or DELETE by Id means that no row matched the condition.
int64_t runRecordStatement(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(Conn.Name());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

// True when a field's value is stored in a table other than the record's own. An empty name and
// "ANYTABLE" both stand for the record's own table. Table must come in upper case, because only
// the definition's name is normalised here.
bool keptApart(const TUserFieldDefinition& d, const std::string& Table) {
    const std::string t = UpperCaseRus(Trim(d.AdditionTableName));
    return !t.empty() && t != "ANYTABLE" && t != Table;
}


// A missing row and a NULL status both return 0, so a caller that must tell them apart has to look
// at Found.
int recordStatus(TShop& Shop, const std::string& Table, int Id, bool& Found) {
    const TSelectedRows r = SelectRows(Shop.Connection().Name(), "SELECT Status FROM " + Table + " WHERE Id = :Id", {{"Id", Id}});
    Found = !r.Empty();
    return Found && !r.Rows[0][0].isNull() ? int(r.Rows[0][0].asInt64()) : 0;
}

// The comparison is exact, so Column has to be given in the catalogue's spelling; the caller here
// passes upper case.
bool hasColumn(TShop& Shop, const std::string& Table, const std::string& Column) {
    for (const TCatalogueField& f : CatalogueFields(Shop.Connection(), Table))
        if (f.Name == Column) return true;
    return false;
}

const char* const kNoRights = "Уточните свои права у администратора";

// A virtual table's card is a dialog of its caller (the values go back
// through script constants): it writes no row for the table's rights to
// guard, and the table has no task in the rights tree to hold them.
bool isVirtualTable(int IdTypeSpr) {
    const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT IsVirtual FROM DefineSprInAnyTable WHERE Id = :Id",
                                           {{"Id", IdTypeSpr}});
    // A missing definition or a NULL flag counts as an ordinary table, so the rights check stays
    // in force for it.
    return !v.isNull() && v.asInt64() == 1;
}

// Gives a record lock back when the scope ends, on every path, when it was
// taken there.
struct TLockRelease {
    TShop& Shop;
    std::string Table;
    int Id = 0;
    bool Own = false;
    ~TLockRelease() {
        // With Own false this does nothing, so a lock held before the scope began survives it.
        if (Own) Shop.UnLockDoc(Table, Id);
    }
};

} // namespace

// An exception in the lookup is turned into 0, so callers test for a positive id and need no
// handler of their own.
int GetAnyTableIdTypeSpr(std::string_view TableName) {
    try {
        return AnyTableIdByName(TableName);
    } catch (...) {
        return 0;
    }
}

// Finds the rights-tree task of a table. A TreeTask entry pointing at the definition wins, the
// lowest id between 36501 and 36799 if there are several; otherwise the task is computed from the
// definition's IdTreeTask. A table without a definition gives 0.
int GetAnyTableTask(std::string_view TableName) {
    const std::string name = UpperCaseRus(Trim(TableName));
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT TreeTask.Id FROM DefineSprInAnyTable, TreeTask "
                                       "WHERE Upper(DefineSprInAnyTable.TableName) = :TableName "
                                       "AND DefineSprInAnyTable.Id = TreeTask.Id1 "
                                       "AND TreeTask.Id > 36500 AND TreeTask.Id < 36800 ORDER BY TreeTask.Id",
                                       {{"TableName", name}});
    if (!r.Empty()) return int(r.Rows[0][0].asInt64());
    const TSelectedRows d = SelectRows(MainConnectionName,
                                       "SELECT IdTreeTask FROM DefineSprInAnyTable WHERE Upper(TableName) = :TableName",
                                       {{"TableName", name}});
    if (d.Empty()) return 0;
    // For example, IdTreeTask 12 gives task 36512, while NULL counts as 0 and gives 36500.
    return int(d.Rows[0][0].isNull() ? 0 : d.Rows[0][0].asInt64()) + 36500;
}

// N is 1 for editing, 2 for adding and 3 for deleting, as the calls in this module use it. Rights
// 1 to 4 of task 380 are granted without asking the user; for other tasks, having no current user
// means having no right.
bool HasAnyTableRight(TShop& Shop, int Task, int N) {
    if (Task == 380 && N >= 1 && N <= 4) return true;
    return Shop.User && Shop.User->HasRight(Task, N);
}

// Inserts when Id is 0 or less, otherwise updates, and returns the record's id. Values holds
// NAME=value lines looked up by upper-case field name. The main row and the values kept in
// addition tables are written in one transaction, so an exception on the way leaves before the
// commit.
int WriteAnyTableRecord(TShop& Shop, std::string_view TableName, int IdTypeSpr, int Id,
                        const std::vector<TUserFieldDefinition>& Fields, const TRecordStrings& Values) {
    TqxSqlConnection& conn = Shop.Connection();
    // The name is joined into the statement text, where a parameter cannot stand, so it has to
    // pass this check first.
    const std::string table = CheckedTableName(conn, UpperCaseRus(Trim(TableName)));
    const bool isNew = Id <= 0;
    std::set<std::string> columns;
    // The real columns are collected because a definition may name a field that the table does not
    // have; such a field is skipped below.
    for (const TCatalogueField& f : CatalogueFields(conn, table)) columns.insert(f.Name);

    TSqlParamValues values;
    std::vector<TUserFieldDefinition> apart;
    for (const TUserFieldDefinition& d : Fields) {
        if (d.IsVirtual != 0 || d.Status < 0) continue;
        // These fields need the record's id, which a new record does not have yet, so they are set
        // aside and written after the main row.
        if (keptApart(d, table)) {
            apart.push_back(d);
            apart.back().AdditionTableName = UpperCaseRus(Trim(d.AdditionTableName));
            continue;
        }
        const std::string name = UpperCaseRus(Trim(d.FieldName));
        // Id is bound separately, and Status is not taken from the card: a new record gets 0
        // below, and an existing one changes it through ChangeAnyTableRecordStatus.
        if (name == "ID" || name == "STATUS" || !columns.count(name)) continue;
        const int line = Values.IndexOfName(name);
        // A field with no line in Values is left out of the statement, so an update keeps what the
        // column holds.
        if (line < 0) continue;
        // The text is converted before the transaction begins, so a malformed number throws while
        // nothing has been written yet.
        values.emplace_back(CheckedFieldName(conn, table, name), UserFieldColumnValue(d.FieldType, TRecordStrings::ValueOf(Values[line].Text)));
    }

    OwnGlobalTransaction tx(conn);
    // A kind's date of actuality moved: the changes of documents that read
    // it again end first, or read it as written here.
    HoldGateWhenDateActualMoves(Shop, table, Id, values);
    if (isNew) {
        if (!Shop.GenId) throw std::logic_error("WriteAnyTableRecord: no id generator");
        // Id changes here from 0 to the new number, and everything below, including the log entry
        // and the returned value, uses it. isNew was fixed earlier and still tells an insert from
        // an update.
        Id = Shop.GenId->NextId(table);
        // A new record is open, and a copy belongs to this database.
        if (columns.count("STATUS")) values.emplace_back("STATUS", qx::db::Value(0));
        if (columns.count("IDOWNER")) values.emplace_back("IDOWNER", qx::db::Value(0));
        if (columns.count("IDINOWNER")) values.emplace_back("IDINOWNER", qx::db::Value(0));
    }
    TSqlParamValues params{{"Id", qx::db::Value(Id)}};
    // One pass prepares both statements. With values for NAME and PRICE, cols becomes "Id, NAME,
    // PRICE", marks ":Id, :V1, :V2" and sets "NAME = :V1, PRICE = :V2". The numbered parameter
    // names cannot collide with :Id, whatever the columns are called.
    std::string cols = "Id", marks = ":Id", sets;
    int n = 0;
    for (const auto& [column, value] : values) {
        const std::string p = "V" + std::to_string(++n);
        cols += ", " + column;
        marks += ", :" + p;
        sets += (sets.empty() ? "" : ", ") + column + " = :" + p;
        params.emplace_back(p, value);
    }
    // An edit that touches nothing but separately kept fields leaves sets empty and skips the
    // UPDATE, since SET needs at least one column. When an UPDATE does run and matches no row, the
    // record is gone and the exception stops the write before the addition tables.
    if (isNew) runRecordStatement(conn, "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", params);
    else if (!sets.empty() && runRecordStatement(conn, "UPDATE " + table + " SET " + sets + " WHERE Id = :Id", params) == 0)
        throw std::runtime_error("Запись справочника не найдена (Id=" + std::to_string(Id) + ")");
    // This has to come after the insert, which supplies the id, and before the commit, so that
    // both parts of the record are stored together.
    if (!apart.empty()) {
        TcsControlsFromBase writer;
        writer.WriteAdditionTables(Id, apart, table, Values);
    }
    tx.commit();
    // Logged after the commit, so a failed write leaves no entry. The action code is 2 for a new
    // record and 1 for an edit; elsewhere in this module 3 is a deletion, 4 a status change and 7
    // a removed lock.
    if (Shop.User) Shop.User->WriteDocAction(0, Id, isNew ? 2 : 1, table, "", 0);
    (void)IdTypeSpr;
    return Id;
}

namespace {

// The deletion behind both routines; RunDeleteScript off where the caller
// ran the definition's delete script already, before its question.
bool deleteRecord(TShop& Shop, std::string_view TableName, int IdTypeSpr, int Id, std::string& ErrorText,
                  bool DraftsOnly, bool RunDeleteScript) {
    // A false result with ErrorText still empty is a silent refusal, as for a non-positive Id or
    // when the owning module keeps the record. Callers show a message only when there is text.
    ErrorText.clear();
    if (Id <= 0) return false;
    const std::string table = UpperCaseRus(Trim(TableName));
    // Rights are checked here rather than in the callers, so silent, batch and interactive
    // deletion all obey them.
    if (!HasAnyTableRight(Shop, GetAnyTableTask(table), 3)) {
        ErrorText = kNoRights;
        return false;
    }
    // The module that owns the table may keep the record; it says nothing.
    if (!CanDeleteRecord(Shop, table, Id)) return false;
    std::string reason;
    if (!Shop.Relation().CanDelete(table, Id, reason, IdTypeSpr)) {
        ErrorText = "Нельзя удалять запись: " + reason;
        return false;
    }
    TqxSqlConnection& conn = Shop.Connection();
    const std::string checked = CheckedTableName(conn, table);
    // In a table without a STATUS column nothing can be a draft, so the restriction is dropped
    // instead of blocking every deletion.
    const bool draftsOnly = DraftsOnly && hasColumn(Shop, checked, "STATUS");
    constexpr const char* draftsOnlyText = "Нельзя удалять запись:  Удаляются записи только со статусом \"Черновик\"";
    // This early look refuses a finished record before the lock is taken and before the delete
    // script can have effects. Any status above 0 is refused; 0, negative and NULL pass, matching
    // the COALESCE condition of the DELETE below.
    if (draftsOnly) {
        bool found = false;
        if (recordStatus(Shop, checked, Id, found) > 0) {
            ErrorText = draftsOnlyText;
            return false;
        }
    }
    // A module's table goes with what belongs to it, under the module's own
    // lock and log; the checks above hold for it as for any table.
    if (const TAnyTableDeleteRoute* route = AnyTableDeleteRoute(table)) {
        // The callable is copied so that it stays valid even if the registered route is replaced
        // while it runs.
        const TAnyTableDeleteRoute remove = *route;
        try {
            return remove(Shop, Id, ErrorText);
        } catch (const std::exception& e) {
            ErrorText = std::string("Ошибка при удалении записи из справочника: ") + e.what();
            return false;
        }
    }
    // The record lock: taken here unless this workstation holds it already.
    const bool ownLock = !Shop.HoldsLock(table, Id);
    if (ownLock && !Shop.LockDoc(table, Id, false, 0)) {
        ErrorText = "Запись заблокирована";
        return false;
    }
    // Declared only after the lock is obtained, so each later return or exception gives it back.
    // When DeleteAnyTableRecord has locked the record already, ownLock is false and the release is
    // left to that function.
    const TLockRelease unlock{Shop, table, Id, ownLock};
    // The script runs under the record lock but before the transaction, and may veto the deletion
    // by setting stop; its message, if there is one, becomes the reason.
    if (RunDeleteScript) {
        std::string message;
        bool stop = false;
        Shop.RunOnDeleteScript(Id, "ANYTABLE", message, stop, IdTypeSpr);
        if (stop) {
            ErrorText = "Нельзя удалять запись: " + (message.empty() ? std::string("Отказ от удаления записи") : message);
            return false;
        }
    }
    try {
        OwnGlobalTransaction tx(conn);
        // The user field values go in the same transaction as the row. If the row turns out to be
        // no draft, the return below leaves without a commit.
        DeleteUserFieldValues(conn, "ANYTABLE", IdTypeSpr, Id);
        // The status is checked again by the statement itself: another
        // workstation may have made the draft a clean copy since it was read.
        const int64_t gone =
            runRecordStatement(conn, "DELETE FROM " + checked + " WHERE Id = :Id" +
                                         (draftsOnly ? " AND COALESCE(Status, 0) <= 0" : ""),
                               {{"Id", Id}});
        // Zero rows are a refusal only under the drafts restriction. Without it, deleting a record
        // that has already vanished still counts as done.
        if (draftsOnly && gone == 0) {
            ErrorText = draftsOnlyText;
            return false;
        }
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = std::string("Ошибка при удалении записи из справочника: ") + e.what();
        return false;
    }
    if (Shop.User) Shop.User->WriteDocAction(0, Id, 3, checked, "", 0);
    return true;
}

} // namespace

// Asks no question itself and returns the reason in ErrorText, which may be empty. The
// definition's delete script is run, because here no caller has run it beforehand.
bool DeleteAnyTableRecordSilent(TShop& Shop, std::string_view TableName, int IdTypeSpr, int Id, std::string& ErrorText,
                                bool DraftsOnly) {
    return deleteRecord(Shop, TableName, IdTypeSpr, Id, ErrorText, DraftsOnly, true);
}

// The static inside the function is created on first use, so a module may install its hooks at
// start-up whatever the order of initialisation.
TAnyTableCacheHooks& AnyTableCacheHooks() {
    static TAnyTableCacheHooks hooks;
    return hooks;
}

// For a caller that has changed a record of TableName. It does nothing for other tables or while
// the hook is not installed.
void ForgetAnyTableCaches(std::string_view TableName) {
    // A unit may have become a weight unit or the other way round.
    if (UpperCaseRus(Trim(TableName)) == "EDLIST" && AnyTableCacheHooks().ForgetPieceUnits)
        AnyTableCacheHooks().ForgetPieceUnits();
}

// Deletes with a question to the user and then removes the row from the caller's list. The module
// and relation checks run before the question, so the user is not asked about a record that must
// stay; deleteRecord repeats them afterwards, since the answer may take a while.
bool DeleteAnyTableRecord(TShop& Shop, qx::db::DataSet* Caller, std::string_view Caption, std::string_view TableName,
                          int IdTypeSpr, int Id) {
    if (Id <= 0) return false;
    const std::string table = UpperCaseRus(Trim(TableName));
    // The module that owns the table may keep the record; it says nothing.
    if (!CanDeleteRecord(Shop, table, Id)) return false;
    std::string reason;
    if (!Shop.Relation().CanDelete(table, Id, reason, IdTypeSpr)) {
        ShowError("Нельзя удалять запись: " + reason);
        return false;
    }
    std::string question;
    if (const TAnyTableDeleteQuestion* ask = AnyTableDeleteQuestion(table)) question = (*ask)(Shop, Id);
    // A module may word its own question for the record; an empty text falls back to the general
    // one.
    if (question.empty()) question = "Удалить текущую запись ?";
    bool deleted = false;
    if (AnyTableDeleteRoute(table)) {
        // The module locks the record itself while it deletes.
        if (AskQuestion(Caption, question)) {
            std::string error;
            deleted = DeleteAnyTableRecordSilent(Shop, table, IdTypeSpr, Id, error, false);
            if (!deleted && !error.empty()) ShowError(error);
        }
    } else {
        // Locked before the script and the question, so that the lock covers the whole time the
        // user takes to answer. deleteRecord finds the lock held and leaves it, and it is released
        // at the end of this branch.
        if (!Shop.LockDoc(table, Id, true, 0)) return false;
        std::string message;
        bool stop = false;
        // The script can refuse before the user is asked anything. deleteRecord is then called
        // with its script switched off, otherwise the script would run twice for one deletion.
        Shop.RunOnDeleteScript(Id, "ANYTABLE", message, stop, IdTypeSpr);
        if (stop) {
            ShowError("Нельзя удалять запись: " + (message.empty() ? std::string("Отказ от удаления записи") : message));
        } else if (AskQuestion(Caption, question)) {
            std::string error;
            deleted = deleteRecord(Shop, table, IdTypeSpr, Id, error, false, false);
            if (!deleted && !error.empty()) ShowError(error);
        }
        Shop.UnLockDoc(table, Id);
    }
    if (deleted && Caller && Caller->active() && !Caller->isEmpty()) {
        // The caller's row goes only when it is the deleted record.
        for (const std::string& name : Caller->fieldNames()) {
            const std::string upper = UpperCaseRus(name);
            // The first column named ID or ending in _ID, such as DISCOUNTLIST_ID, is taken as the
            // list's key, and the search stops there whether it matches or not. A list that shows
            // other _ID columns therefore needs its key column before them.
            if (upper == "ID" || (upper.size() > 3 && upper.substr(upper.size() - 3) == "_ID")) {
                if (Caller->fieldByName(name).asInteger() == Id) Caller->deleteRecord();
                break;
            }
        }
    }
    return deleted;
}

// Returns true when the record is not locked at the end, including when it was not locked at the
// start or Id is not positive.
bool UnlockAnyTableRecord(TShop& Shop, std::string_view TableName, int Id) {
    const std::string table = UpperCaseRus(Trim(TableName));
    // Reads the lock table anew on each call, so the result after unlocking reports what the
    // database holds rather than assuming success.
    auto locked = [&] {
        return !SelectRows(Shop.Connection().Name(),
                           "SELECT IdRecord FROM EditedRecord WHERE Upper(TableName) = :T AND IdRecord = :Id",
                           {{"T", table}, {"Id", Id}})
                    .Empty();
    };
    if (Id <= 0 || !locked()) return true;
    // A lock of this workstation is released without a question or a special right.
    if (Shop.HoldsLock(table, Id)) {
        Shop.UnLockDoc(table, Id);
        return !locked();
    }
    // Another user's lock: only the administrator, after a question, and logged.
    if (!Shop.User || !Shop.User->HasRight(3, 379)) {
        ShowWarning("Запись заблокирована другим пользователем. Снять чужую блокировку может только администратор");
        return false;
    }
    if (!AskQuestion("Снять блокировку с записи", "Запись заблокирована другим пользователем. Снять блокировку?"))
        return false;
    // Written before the lock is removed, so the log entry already exists when the record becomes
    // free.
    Shop.User->WriteDocAction(0, Id, 7, table, "Снятие блокировки записи", 0);
    Shop.UnLockDoc(table, Id);
    return !locked();
}

// Moves a record from the status the caller's list shows to Target, refusing if the record has
// changed meanwhile. If the list shows 0 and another workstation has set 1, the call fails instead
// of overwriting that change. On failure Reason holds the text for the user.
bool ChangeAnyTableRecordStatus(TShop& Shop, std::string_view TableName, int Id, int ListStatus, int Target,
                                std::string& Reason) {
    Reason.clear();
    const std::string table = CheckedTableName(Shop.Connection(), UpperCaseRus(Trim(TableName)));
    bool found = false;
    // A non-positive Id skips the query and leaves found false, so it gets the "not found" answer
    // below.
    const int status = Id > 0 ? recordStatus(Shop, table, Id, found) : 0;
    if (!found) {
        Reason = std::string("Запись не найдена в базе данных ") + (Id > 0 ? " (Возможно удалена с другой рабочей станции)" : "");
        return false;
    }
    if (status != ListStatus) {
        Reason = "Статус записи, вероятно, изменен на другой рабочей станции";
        return false;
    }
    if (status == Target) {
        Reason = "Запись уже в статусе " + std::string(Target == 0 ? (ListStatus > 0 ? "Черновик" : "Открыт")
                                                                   : Target == 1 ? "Чистовик" : "Закрыт");
        return false;
    }
    if (!Shop.LockDoc(table, Id, true, 1)) {
        Reason = "Запись заблокирована";
        return false;
    }
    int64_t changed = 0;
    try {
        OwnGlobalTransaction tx(Shop.Connection());
        // The old status is repeated in the condition because it may change between the first read
        // and the lock; then no row matches and changed stays 0.
        changed = runRecordStatement(Shop.Connection(), "UPDATE " + table + " SET Status = :Target WHERE Id = :Id AND Status = :Old",
                                     {{"Target", Target}, {"Id", Id}, {"Old", ListStatus}});
        tx.commit();
    } catch (const std::exception& e) {
        // The exception is turned into text here so that control still reaches the unlocking
        // below.
        Reason = std::string("\rНе удалось изменить статус записи. \rПричина:\r") + e.what();
    }
    Shop.UnLockDoc(table, Id);
    if (changed != 1) {
        // A database error has already filled Reason and is kept; an empty one means that the
        // UPDATE matched no row.
        if (Reason.empty()) Reason = "Статус записи, вероятно, изменен на другой рабочей станции";
        return false;
    }
    if (Shop.User) Shop.User->WriteDocAction(0, Id, 4, table, "", 0);
    return true;
}

// ------------------------------------------------------------------ cards

namespace {

// The card kept between openings; a second one is made while it is on
// screen, and it is made again for another table or definition.
struct TKeptCard {
    // The watch becomes empty when the form is destroyed, so a card that went away with its owner
    // is noticed and made again.
    qx::ui::Watch<TfrmAnyTableSprKart> Card;
    // Compared with the current business object but not dereferenced, so a stale pointer merely
    // causes the card to be made again.
    const TShop* Shop = nullptr;
};
TKeptCard& keptCard() {
    static TKeptCard kept;
    return kept;
}

// A positive Id edits or views that record; otherwise the card is for a new one, with SourceId
// naming the record to copy, if any. Caller may be null; it supplies the task and preset values
// and receives the returned values.
void openAnyTableCard(std::string_view TableName, int IdTypeSpr, int Id, int SourceId, bool ViewOnly,
                      int IdAfterSaveScript, TAnyTableCaller* Caller) {
    if (!MainShop) return;
    TShop& shop = *MainShop;
    const std::string table = UpperCaseRus(Trim(TableName));
    if (IdTypeSpr <= 0) IdTypeSpr = GetAnyTableIdTypeSpr(table);
    // Viewing asks for no right here; the check below uses right 1 for an existing record and 2
    // for a new one.
    if (!ViewOnly && !isVirtualTable(IdTypeSpr)) {
        // A card opened from a list asks the rights the list asked.
        const int task = Caller && Caller->TaskId > 0 ? Caller->TaskId : GetAnyTableTask(table);
        if (!HasAnyTableRight(shop, task, Id > 0 ? 1 : 2)) {
            ShowInfo(kNoRights);
            return;
        }
    }
    if (const TAnyTableCardRoute* route = AnyTableCardRoute(table)) {
        // The module's own card; the record of an edit is locked for it here
        // (unless this workstation holds the lock already) and freed afterwards.
        const TAnyTableCardRoute open = *route;
        const bool take = Id > 0 && !ViewOnly && !shop.HoldsLock(table, Id);
        if (take && !shop.LockDoc(table, Id, true, 0)) return;
        const TLockRelease unlock{shop, table, Id, take};
        TAnyTableCardRequest request;
        request.TableName = table;
        request.IdTypeSpr = IdTypeSpr;
        request.Id = Id;
        // A source has meaning only for a new record, so an edit passes 0 to the module's card.
        request.SourceId = Id > 0 ? 0 : SourceId;
        request.ViewOnly = ViewOnly;
        request.IdAfterSaveScript = IdAfterSaveScript;
        request.TaskId = Caller && Caller->TaskId > 0 ? Caller->TaskId : GetAnyTableTask(table);
        // Zero or less means nothing was written. LastAnyTableRecordId is then left alone, which
        // is why callers that read it reset it beforehand.
        if (const int written = open(request); written > 0) LastAnyTableRecordId = written;
        return;
    }
    const bool lock = Id > 0 && !ViewOnly;
    if (lock && !shop.LockDoc(table, Id, true, 0)) return;
    TKeptCard& kept = keptCard();
    TfrmAnyTableSprKart* kart = kept.Card.get();
    bool temporary = false;
    // A card can be opened while the kept one is on screen. It gets a form of its own, freed at
    // the end, so the visible card keeps its record and its lock.
    if (kart && kart->visible()) {
        kart = qx::ui::app().createForm<TfrmAnyTableSprKart>("");
        temporary = true;
    } else {
        // The card belongs to one business object, table and definition.
        if (kart && (kept.Shop != &shop || kart->TableName != table || kart->IdTypeSpr != IdTypeSpr)) {
            kart->free();
            kart = nullptr;
        }
        if (!kart) {
            // Owned by the main window, so it goes (saving its layout) while the
            // program's home is still the running one.
            if (qx::ui::Form* main = qx::ui::app().mainForm()) {
                kart = main->make<TfrmAnyTableSprKart>();
                kart->created();
            } else {
                kart = qx::ui::app().createForm<TfrmAnyTableSprKart>("");
            }
            kept.Card = qx::ui::Watch<TfrmAnyTableSprKart>(kart);
            kept.Shop = &shop;
        }
    }
    // showModal processes events, and the form may be destroyed during them. This watch covers a
    // temporary card too, which the kept one does not.
    const qx::ui::Watch<TfrmAnyTableSprKart> alive(kart);
    // Everything is assigned on each opening, empty lists included, because a kept card still
    // carries the values of the previous one.
    kart->TableName = table;
    kart->IdTypeSpr = IdTypeSpr;
    kart->RecordId = Id;
    kart->SourceId = SourceId;
    kart->IdAfterSaveScript = IdAfterSaveScript;
    kart->DefaultValues = Caller ? Caller->PresetValues : std::vector<std::string>{};
    kart->ReferenceFields = Caller ? Caller->ResultTexts : std::vector<std::string>{};
    kart->LookupFields = Caller ? Caller->ResultValues : std::vector<std::string>{};
    kart->SetIsEditKart(ViewOnly ? -1 : (shop.Service<TReferenceSettings>().EDITBYPRESSKEYF4 ? 1 : 0));
    // Hands the lock over to the card: from here it is released through ReleaseLock as long as the
    // card exists, and directly by table and Id if it does not.
    kart->HoldsLock = lock;
    bool ok = false;
    try {
        kart->BeforeFormShow();
        // CanShow is read after BeforeFormShow, which can thereby call off the showing. ok then
        // stays false, and the lock is still released below.
        ok = kart->CanShow && kart->showModal() == qx::ui::mr::Ok;
    } catch (...) {
        // If the form survived the exception, it releases its own lock; if it is gone, the lock
        // must be released from here or the record would stay blocked. The exception then goes on
        // to the caller.
        if (alive) {
            kart->ReleaseLock();
            if (temporary) kart->free();
        } else if (lock) {
            shop.UnLockDoc(table, Id);
        }
        throw;
    }
    if (!alive) {
        // The card went away while it was shown (the program closing).
        if (lock) shop.UnLockDoc(table, Id);
        return;
    }
    if (ok) {
        // Read from the card and not from Id, which is still 0 for a record that has just been
        // added. The results must be copied before a temporary card is freed.
        LastAnyTableRecordId = kart->RecordId;
        if (Caller) Caller->ReturnedValues = kart->ReturnedValues;
    }
    kart->ReleaseLock();
    if (temporary) kart->free();
    // A row of a table that defines sections (a kind of warehouse orders)
    // brings or renames its section: the rights tree and the menus made
    // from it are made again.
    if (ok && qx::modules::TableDefinesSections(table)) RebuildRightsTree();
}

} // namespace

void EditAnyTableRecord(std::string_view TableName, int IdTypeSpr, int Id, int SourceId, bool ViewOnly,
                        int IdAfterSaveScript) {
    openAnyTableCard(TableName, IdTypeSpr, Id, SourceId, ViewOnly, IdAfterSaveScript, nullptr);
}

// Id works both ways: on entry it names the record to copy, 0 for none, and on return it is the
// new record's id. If the card is cancelled, LastAnyTableRecordId stays 0 and Id keeps its value.
void InsertAnyTableRecord(std::string_view TableName, int IdTypeSpr, int& Id, int IdAfterSaveScript) {
    LastAnyTableRecordId = 0;
    EditAnyTableRecord(TableName, IdTypeSpr, 0, Id, false, IdAfterSaveScript);
    if (LastAnyTableRecordId > 0) Id = LastAnyTableRecordId;
}

void ViewAnyTableRecord(std::string_view TableName, int IdTypeSpr, int Id, int TaskId) {
    TAnyTableCaller caller;
    caller.TaskId = TaskId;
    // The view-only flag skips the rights check and the lock. TaskId serves here only to tell a
    // module's own card which task to work under.
    openAnyTableCard(TableName, IdTypeSpr, Id, Id, true, 0, TaskId > 0 ? &caller : nullptr);
}

// Returns the id of the chosen record, or 0 when the definition or the right is missing, the list
// is not ready, or the user cancels.
int ChooseAnyTableRecord(std::string_view TableName, int TaskId) {
    if (!MainShop) return 0;
    const int id = GetAnyTableIdTypeSpr(TableName);
    if (id <= 0) {
        ShowError("Не найдено определение справочника <" + UpperCaseRus(Trim(TableName)) + "> (IdTypeSpr=0)");
        return 0;
    }
    if (TaskId <= 0) TaskId = GetAnyTableTask(TableName);
    if (!MainShop->User || !MainShop->User->HasRight(365, TaskId)) {
        ShowInfo(kNoRights);
        return 0;
    }
    auto* form = qx::ui::app().createForm<TfrmAnyTableSprList>("");
    form->Model.IdTypeSpr = id;
    form->Model.TaskId = TaskId;
    form->PickMode = true;
    // The definition, task and pick mode are set first, so that they are in place when the list
    // initialises itself.
    form->InitList();
    int chosen = 0;
    // A list that is not ready is not shown. ChosenId is copied out because the form is freed
    // right after.
    if (form->Ready() && form->showModal() == qx::ui::mr::Ok) chosen = form->ChosenId;
    form->free();
    return chosen;
}

// ------------------------------------------------------------------ batches

std::vector<std::string> TAnyTablePacketDeletion::Report() const {
    std::vector<std::string> lines;
    // Three records processed with one refusal give "Обработано: 3 Удалено: 2", followed by the
    // errors heading and one line for the refused record.
    lines.push_back("Обработано: " + std::to_string(Processed) + " Удалено: " + std::to_string(Deleted));
    if (Errors.empty()) return lines;
    lines.push_back("Ошибки при удалении записей: ");
    lines.insert(lines.end(), Errors.begin(), Errors.end());
    return lines;
}

TAnyTablePacketDeletion DeleteAnyTableRecords(TShop& Shop, std::string_view TableName, int IdTypeSpr,
                                              const std::vector<int>& Ids, bool DraftsOnly,
                                              const std::function<void(int Processed, int Deleted)>& Progress) {
    TAnyTablePacketDeletion r;
    // Works from the last id to the first: 5, 7, 9 are deleted as 9, 7, 5, and DeletedIds keeps
    // that order. A refused record is noted and the rest go on, since each deletion is a separate
    // call.
    for (auto it = Ids.rbegin(); it != Ids.rend(); ++it) {
        ++r.Processed;
        // Called before the record is deleted, so the first call reports 1 and 0. The final counts
        // are in the returned result.
        if (Progress) Progress(r.Processed, r.Deleted);
        std::string error;
        if (DeleteAnyTableRecordSilent(Shop, TableName, IdTypeSpr, *it, error, DraftsOnly)) {
            ++r.Deleted;
            r.DeletedIds.push_back(*it);
        } else {
            // For a silent refusal error is empty and the line ends after the colon; the id still
            // shows which record stayed.
            r.Errors.push_back("Id = " + std::to_string(*it) + ": " + error);
        }
    }
    return r;
}

// ------------------------------------------------------------------ the caller's row

void RefreshAnyTableRow(qx::db::DataSet& Record, qx::db::DataSet& Target, const TAnyTableCaller& Caller) {
    // Copies the record into the caller's current row by column name. Target must already be in
    // edit or insert state and is not posted here; UpdateAnyTableCallerRow does both.
    if (!Record.active() || Record.isEmpty()) return;
    // A column that Target lacks is ignored, so lists showing different subsets of the fields can
    // share this routine.
    auto put = [&](std::string_view Name, const qx::db::Value& V) {
        if (qx::db::Field* f = Target.findField(Name)) {
            try {
                f->setValue(V);
            } catch (const std::exception&) {
                // A column the caller shows in another type is left as it was.
            }
        }
    };
    const qx::db::Field* idField = Record.findField("ID");
    const int id = idField && !idField->isNull() ? int(idField->asInteger()) : 0;
    put("ID", qx::db::Value(id));
    if (const qx::db::Field* st = Record.findField("STATUS")) {
        put("STATUS", st->value());
        put(Caller.FieldPrefix + "STATUS", st->value());
    }
    for (int i = 0; i < Record.fieldCount(); ++i) {
        const qx::db::Field& f = Record.field(i);
        if (qx::db::isBlobType(f.type())) continue;
        // Each value is offered under both names. With the prefix DISCOUNTLIST_, the field NAME
        // goes to DISCOUNTLIST_NAME and to NAME, whichever the list has.
        put(Caller.FieldPrefix + f.name(), f.value());
        put(f.name(), f.value());
    }
    if (MainShop && id > 0)
        for (const std::string& t : Caller.RelatedTables) {
            const std::string table = UpperCaseRus(Trim(t));
            if (table.empty()) continue;
            TcsViewQuery q;
            q.SetDatabaseName(MainConnectionName);
            q.SetSQL("SELECT * FROM " + CheckedTableName(MainShop->Connection(), table) + " WHERE Id = :Id");
            q.ParamByName("Id") = qx::db::Value(id);
            q.open();
            if (!q.isEmpty())
                for (int i = 0; i < q.fieldCount(); ++i) {
                    const qx::db::Field& f = q.field(i);
                    if (!qx::db::isBlobType(f.type())) put(table + "_" + f.name(), f.value());
                }
            q.close();
        }
    // Applied last, so that values returned by the card replace those just copied from the
    // database under the same name.
    for (const std::string& pair : Caller.ReturnedValues) {
        const std::string name = TRecordStrings::NameOf(pair);
        if (qx::db::Field* f = Target.findField(name)) {
            try {
                SetFieldFromStr(*f, TRecordStrings::ValueOf(pair));
            } catch (const std::exception&) {
                // A text the caller's column cannot hold leaves it as it was.
            }
        }
    }
}

bool UpdateAnyTableCallerRow(TShop& Shop, std::string_view TableName, int RecordId, int SourceId,
                             TAnyTableCaller& Caller) {
    qx::db::DataSet* target = Caller.DataSet;
    // With no open list there is nothing to update, which counts as success.
    if (!target || !target->active() || RecordId <= 0) return true;
    const std::string idField = Caller.FieldPrefix + "ID";
    TcsViewQuery record;
    record.SetDatabaseName(MainConnectionName);
    record.SetSQL("SELECT * FROM " + CheckedTableName(Shop.Connection(), UpperCaseRus(Trim(TableName))) +
                  " WHERE Id = :Id");
    record.ParamByName("Id") = qx::db::Value(RecordId);
    record.open();
    // The two ids tell the cases apart. Editing 15 gives 15 and 15, so the existing row is
    // changed; copying 15 into 16 gives source 15 and record 16, and a plain new record has source
    // 0, so both of these add a row.
    const bool edited = SourceId == RecordId;
    if (edited) {
        const qx::db::Field* f = target->findField(idField);
        const bool onRow = f && !f->isNull() && f->asInteger() == RecordId;
        // The list is searched only when it does not already stand on the record, which spares an
        // unneeded move of its position.
        if ((!onRow && !target->locate(idField, qx::db::Value(RecordId))) || record.isEmpty()) {
            ShowError("Ошибка при редактировании справочника");
            return false;
        }
        target->edit();
    } else {
        if (record.isEmpty()) {
            ShowError(SourceId < 1 ? std::string("Ошибка при редактировании справочника")
                                   : "Ошибка при добавлении записи справочника.\rЗапись с Id=" +
                                         std::to_string(RecordId) + " уже существует\r" + record.SQLText());
            return false;
        }
        // At either end of the list, and so also in an empty one, the row is appended; elsewhere
        // it is inserted at the current position.
        if (target->eof() || target->bof()) target->append();
        else target->insert();
    }
    RefreshAnyTableRow(record, *target, Caller);
    if (!edited && SourceId > 0) {
        // A copy starts as an open record whatever its source was.
        for (const std::string& n : {std::string("STATUS"), Caller.FieldPrefix + "STATUS"})
            if (qx::db::Field* st = target->findField(n)) st->setValue(qx::db::Value(0));
    }
    // Both calls belong between filling the row and post, while it can still be changed.
    NullNumericFieldsToZero(*target);
    ClearEmptyStringFields(*target);
    target->post();
    return true;
}

// Opens the card and then brings the caller's list up to date. After a cancelled card the id is
// still 0 and the list is not touched. For an edit Id is passed on as the source, which is how
// UpdateAnyTableCallerRow recognises an edit.
void EditAnyTableRecordFor(TAnyTableCaller& Caller, std::string_view TableName, int IdTypeSpr, int Id, int SourceId,
                           int IdAfterSaveScript) {
    LastAnyTableRecordId = 0;
    openAnyTableCard(TableName, IdTypeSpr, Id, SourceId, false, IdAfterSaveScript, &Caller);
    if (LastAnyTableRecordId > 0 && MainShop)
        UpdateAnyTableCallerRow(*MainShop, TableName, LastAnyTableRecordId, Id > 0 ? Id : SourceId, Caller);
}

// Turns the text of a card field into the value to bind for its type code. Text that cannot be
// read as a number throws std::invalid_argument with the text in the message.
qx::db::Value UserFieldColumnValue(int Type, const std::string& Text) {
    const std::string t = Trim(Text);
    switch (Type) {
    case 3: {
        if (t.empty()) return qx::db::Value(0.0);
        std::string s = t;
        // A decimal comma is accepted as well as a point: "12,5" is read as 12.5.
        std::replace(s.begin(), s.end(), ',', '.');
        try {
            return qx::db::Value(std::stod(s));
        } catch (...) {
            throw std::invalid_argument("Неверное число: " + t);
        }
    }
    case 2: case 9: case 10: case 23: {
        // Empty text becomes 0 for types 9 and 10 but NULL for 2 and 23, so the two groups differ
        // in what an unfilled field stores.
        if (t.empty()) return Type == 9 || Type == 10 ? qx::db::Value(0) : qx::db::Value::null();
        try {
            return qx::db::Value(std::stoll(t));
        } catch (...) {
            throw std::invalid_argument("Неверное число: " + t);
        }
    }
    case 4: case 19: case 24: {
        const auto d = ParseDateTime(t);
        // Empty text, text that is not a date and the empty date are all stored as NULL without an
        // error.
        if (!d || d->isEmptyDate()) return qx::db::Value::null();
        // Type 4 drops the time of day; types 19 and 24 keep it.
        if (Type == 4) return qx::db::Value::date(d->datePart(), DatePart::Date);
        return qx::db::Value(TDateTime(d->Value));
    }
    // Other types are stored as typed, with leading and trailing spaces, since the trimmed copy
    // serves only the cases above.
    default: return qx::db::Value(Text);
    }
}
