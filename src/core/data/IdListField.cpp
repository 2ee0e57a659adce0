/*
 * Lets a person tick ids in an installed window and adds them to, or removes them from, a
 * comma-list column of given rows. The two public list operations differ in the Change they pass
 * to changeListField, which picks first and opens its transaction afterwards, so no transaction of
 * its own waits for the person. The window is a replaceable callback shared by all threads under
 * chooserMutex. It is copied under the lock and run outside it.
 */
#include "core/data/IdListField.h"
#include "core/data/MainConnectionName.h"
#include "core/data/IdList.h"
#include "core/data/StrProc.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex chooserMutex;
// Empty until SetCheckedIdsChooser installs a window; read and replaced under chooserMutex.
CheckedIdsChooser chooser;


enum class Change { Add, Remove };

void changeListField(Change change, std::string_view RowIds, std::string_view Caption, std::string_view Table,
                     std::string_view Filter, std::string_view ParentField, std::string_view PickTable,
                     std::string_view ListField) {
    // 1. The rows to change.
    const IdList rows = IdList::ParseStrict(RowIds);
    // An empty row list ends here, before any window is shown.
    if (rows.Empty()) return;

    // 2-3. The ids the person picks.
    CheckedIdsChooser choose;
    {
        std::lock_guard lock(chooserMutex);
        choose = chooser;
    }
    // This copy just tells a missing window from a cancelled one; ChooseCheckedIds below takes its
    // own.
    if (!choose) {
        // Without the window nothing can be picked; the caller must not take
        // the unchanged list for the person's choice.
        ShowError("Не подключено окно выбора записей (" + std::string(PickTable) + "): список не изменён");
        return;
    }
    std::string picked;
    const CheckedIdsRequest request{"", MainConnectionName, std::string(Caption), std::string(Filter),
                                    std::string(ParentField), "NAME", "ID", std::string(PickTable)};
    if (!ChooseCheckedIds(request, picked)) return;
    IdList ids = IdList::ParseStrict(picked);
    // KeepPositive changes ids in place: from "0,5" the 5 goes on, while "0" alone ends the call
    // with nothing changed.
    if (ids.KeepPositive().Empty()) return;

    // 4-5. Every row in one transaction: the caller's global one when it
    // runs one (its unit of work), else a write transaction of our own,
    // which leaves the connection's global transaction alone.
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    if (!conn.Connected()) conn.Open();
    // Names cannot be bound as parameters and are joined into the statement text, so the checked
    // forms must be used from here on.
    const std::string table = CheckedTableName(conn, Table);
    const std::string field = CheckedFieldName(conn, Table, ListField);
    const std::string key = CheckedFieldName(conn, Table, "ID");
    const TSqlCondition where = SQLWhereFromCommaString(rows.Joined(), key);

    const bool own = !conn.IsGlobalTransaction;
    // From here to the commit an error must reach the catch block, or a transaction started here
    // would stay open.
    TTransactionDesc tx = own ? conn.StartStatementTransaction() : conn.GlobalTransDesc;
    try {
        TReadQuery read;
        read.SetSQLConnection(&conn);
        // The read joins the transaction of the updates, so both work on the same state of the
        // rows.
        read.JoinTransactionLevel = static_cast<int16_t>(tx.TransactionID);
        read.SetSQL("SELECT " + key + ", " + field + " FROM " + table + " WHERE " + where.Text);
        where.ApplyTo(read);
        const TSelectedRows result = read.OpenRows();
        read.close();
        for (const auto& row : result.Rows) {
            const std::string stored = row.at(1).asString();
            IdList list = IdList::Parse(stored);
            if (change == Change::Add)
                list.Add(ids);
            else
                list.Remove(ids);
            const std::string text = list.Edged();
            // Compares texts, not ids: adding 7 to ",5,7," writes nothing, but a stored "5,7" is
            // rewritten as ",5,7,".
            if (text == stored) continue;
            TcsExecSQLQuery write;
            write.SetSQLConnection(&conn);
            write.IsRestrictAutoTransaction = true;
            // Each update names the transaction explicitly, so that all rows stand or fall
            // together.
            write.TransactionLevel = tx.TransactionID;
            write.SetSQL("UPDATE " + table + " SET " + field + " = :ListText WHERE " + key + " = :Id");
            write.SetParams({{"ListText", qx::db::Value(text)}, {"Id", row.at(0)}});
            write.ExecSQL();
        }
        if (own) conn.CommitTrans(tx);
    } catch (...) {
        // A caller's transaction is left open here; the rethrown error lets the caller decide
        // about it.
        if (own) conn.RollbackTrans(tx);
        throw;
    }
}

} // namespace

CheckedIdsChooser SetCheckedIdsChooser(CheckedIdsChooser Chooser) {
    std::lock_guard lock(chooserMutex);
    // After the swap the parameter holds the previous chooser, which the caller can keep and put
    // back later.
    std::swap(chooser, Chooser);
    return Chooser;
}

bool ChooseCheckedIds(const CheckedIdsRequest& Request, std::string& Result) {
    CheckedIdsChooser choose;
    {
        std::lock_guard lock(chooserMutex);
        choose = chooser;
    }
    std::string picked;
    // Result stays untouched when there is no window or the person cancels.
    if (!choose || !choose(Request, picked)) return false;
    // Windows answer ",5,7" or "5,7"; callers get one form.
    Result = IdList::Parse(picked).Joined();
    return true;
}

bool ChooseCheckedIdsMain(CheckedIdsRequest Request, std::string& Result) {
    // Request is a copy, so the caller's own request keeps its database name.
    Request.DatabaseName = MainConnectionName;
    return ChooseCheckedIds(Request, Result);
}

void AddIdsToListField(std::string_view IdList, std::string_view Caption, std::string_view Table,
                       std::string_view Filter, std::string_view ParentField, std::string_view PickTable,
                       std::string_view ListField) {
    changeListField(Change::Add, IdList, Caption, Table, Filter, ParentField, PickTable, ListField);
}

void RemoveIdsFromListField(std::string_view IdList, std::string_view Caption, std::string_view Table,
                            std::string_view Filter, std::string_view ParentField, std::string_view PickTable,
                            std::string_view ListField) {
    changeListField(Change::Remove, IdList, Caption, Table, Filter, ParentField, PickTable, ListField);
}
