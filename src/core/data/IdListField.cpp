#include "core/data/IdListField.h"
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
CheckedIdsChooser chooser;


std::string withEdgeCommas(std::string_view listText) {
    std::string text = Trim(listText);
    if (text.empty() || text.front() != ',') text.insert(text.begin(), ',');
    if (text.back() != ',') text += ',';
    return text;
}

enum class Change { Add, Remove };

void changeListField(Change change, std::string_view IdList, std::string_view Caption, std::string_view Table,
                     std::string_view Filter, std::string_view ParentField, std::string_view PickTable,
                     std::string_view ListField) {
    // 1. The rows to change.
    std::string rowsList(IdList);
    std::replace(rowsList.begin(), rowsList.end(), '\r', ',');
    std::replace(rowsList.begin(), rowsList.end(), '\n', ',');
    const std::vector<int64_t> rowIds = ParseIdList(rowsList);
    if (rowIds.empty()) return;
    std::string rows;
    for (int64_t id : rowIds) rows += "," + std::to_string(id);

    // 2-3. The ids the person picks.
    CheckedIdsChooser choose;
    {
        std::lock_guard lock(chooserMutex);
        choose = chooser;
    }
    if (!choose) {
        // Without the window nothing can be picked; the caller must not take
        // the unchanged list for the person's choice.
        ShowError("Не подключено окно выбора записей (" + std::string(PickTable) + "): список не изменён");
        return;
    }
    std::string picked;
    if (!choose({"", "RADerovi", std::string(Caption), std::string(Filter), std::string(ParentField), "NAME", "ID",
                 std::string(PickTable)},
                picked))
        return;
    std::vector<int64_t> ids;
    for (int64_t id : ParseIdList(picked))
        if (id >= 1) ids.push_back(id);
    if (ids.empty()) return;

    // 4-5. Every row in one transaction: the caller's global one when it
    // runs one (its unit of work), else a write transaction of our own,
    // which leaves the connection's global transaction alone.
    TqxSqlConnection& conn = ConnectionByName("RADerovi");
    if (!conn.Connected()) conn.Open();
    const std::string table = CheckedTableName(conn, Table);
    const std::string field = CheckedFieldName(conn, Table, ListField);
    const std::string key = CheckedFieldName(conn, Table, "ID");
    const TSqlCondition where = SQLWhereFromCommaString(rows, key);

    const bool own = !conn.IsGlobalTransaction;
    TTransactionDesc tx = own ? conn.StartStatementTransaction() : conn.GlobalTransDesc;
    try {
        TReadQuery read;
        read.SetSQLConnection(&conn);
        read.JoinTransactionLevel = static_cast<int16_t>(tx.TransactionID);
        read.SetSQL("SELECT " + key + ", " + field + " FROM " + table + " WHERE " + where.Text);
        where.ApplyTo(read);
        const TSelectedRows result = read.OpenRows();
        read.close();
        for (const auto& row : result.Rows) {
            const std::string stored = row.at(1).asString();
            const std::string text =
                change == Change::Add ? AddIdsToListText(stored, ids) : RemoveIdsFromListText(stored, ids);
            if (text == stored) continue;
            TcsExecSQLQuery write;
            write.SetSQLConnection(&conn);
            write.IsRestrictAutoTransaction = true;
            write.TransactionLevel = tx.TransactionID;
            write.SetSQL("UPDATE " + table + " SET " + field + " = :ListText WHERE " + key + " = :Id");
            write.SetParams({{"ListText", qx::db::Value(text)}, {"Id", row.at(0)}});
            write.ExecSQL();
        }
        if (own) conn.CommitTrans(tx);
    } catch (...) {
        if (own) conn.RollbackTrans(tx);
        throw;
    }
}

} // namespace

CheckedIdsChooser SetCheckedIdsChooser(CheckedIdsChooser Chooser) {
    std::lock_guard lock(chooserMutex);
    std::swap(chooser, Chooser);
    return Chooser;
}

bool ChooseCheckedIds(const CheckedIdsRequest& Request, std::string& Result) {
    CheckedIdsChooser choose;
    {
        std::lock_guard lock(chooserMutex);
        choose = chooser;
    }
    return choose && choose(Request, Result);
}

std::string AddIdsToListText(std::string_view ListText, const std::vector<int64_t>& Ids) {
    std::string text = withEdgeCommas(ListText);
    for (int64_t id : Ids)
        if (!IdInCommaList(id, text)) text += std::to_string(id) + ",";
    return text;
}

std::string RemoveIdsFromListText(std::string_view ListText, const std::vector<int64_t>& Ids) {
    std::string text = withEdgeCommas(ListText);
    for (int64_t id : Ids) {
        const std::string item = "," + std::to_string(id) + ",";
        // Replaced until none is left: ",5,5," holds two that share a comma.
        for (auto pos = text.find(item); pos != std::string::npos; pos = text.find(item))
            text.replace(pos, item.size(), ",");
    }
    return text == "," ? std::string() : text;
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
