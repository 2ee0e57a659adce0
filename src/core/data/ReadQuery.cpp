#include "core/data/ReadQuery.h"

#include "platform/db/Field.h"
#include "platform/db/SqlText.h"

#include <stdexcept>

int TSelectedRows::IndexOf(std::string_view Name) const {
    for (size_t i = 0; i < Columns.size(); ++i)
        if (qx::db::sameName(Columns[i], Name)) return static_cast<int>(i);
    return -1;
}

const qx::db::Value& TSelectedRows::Field(size_t Row, std::string_view Name) const {
    const int i = IndexOf(Name);
    if (i < 0) throw std::out_of_range("Поле " + std::string(Name) + " не найдено");
    return Rows.at(Row).at(static_cast<size_t>(i));
}

const qx::db::Value& TSelectedRows::First(std::string_view Name) const {
    static const qx::db::Value none = qx::db::Value::null();
    const int i = Empty() ? -1 : IndexOf(Name);
    return i < 0 || static_cast<size_t>(i) >= Rows.front().size() ? none : Rows.front()[static_cast<size_t>(i)];
}

TSelectedRows OpenRows(TcsViewQuery& Query) {
    if (Query.active()) Query.close();
    Query.open();
    TSelectedRows result;
    result.Columns = Query.fieldNames();
    const int n = Query.fieldCount();
    try {
        for (; !Query.eof(); Query.next()) {
            std::vector<qx::db::Value> row;
            row.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) row.push_back(Query.field(i).value());
            result.Rows.push_back(std::move(row));
        }
    } catch (...) {
        Query.close();
        throw;
    }
    Query.close();
    return result;
}

TSelectedRows OpenKeptRows(TcsViewQuery& Query, uint32_t JoinLevel) {
    TqxSqlConnection& conn = Query.Connection();
    // As a new query would take it (the main connection may have been opened again).
    Query.IsRestrictAutoTransaction = MainConnection ? !MainConnection->IsROSupported : false;
    // Read whole here: the statement serves whichever transaction the read takes.
    Query.KeepStatementAcrossTransactions = true;
    // A restricted query left to itself reads in a transaction of its own,
    // as a new one does, never in one that an earlier read left it with.
    if (Query.IsRestrictAutoTransaction && !conn.IsGlobalTransaction) Query.TransactionLevel = 0;
    if (!Query.Prepared()) Query.Prepare();
    Query.JoinTransactionLevel = static_cast<int16_t>(JoinLevel);
    struct Unjoin {
        TcsViewQuery& Query;
        ~Unjoin() {
            if (Query.JoinTransactionLevel == 0) return;
            // The joined transaction ends with its caller's work.
            Query.JoinTransactionLevel = 0;
            Query.TransactionLevel = 0;
        }
    } unjoin{Query};
    return OpenRows(Query);
}

qx::db::Value SelectOneValue(std::string_view DatabaseName, std::string_view Sql,
                             const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    TcsViewQuery q;
    q.SetDatabaseName(std::string(DatabaseName));
    q.SetSQL(std::string(Sql));
    q.SetParams(Params);
    const TSelectedRows rows = OpenRows(q);
    if (rows.Rows.empty() || rows.Rows.front().empty()) return qx::db::Value::null();
    return rows.Rows.front().front();
}
