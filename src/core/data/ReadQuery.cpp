#include "core/data/ReadQuery.h"

#include "platform/db/SqlText.h"

#include <stdexcept>

int TSelectedRows::IndexOf(std::string_view Name) const {
    for (size_t i = 0; i < Columns.size(); ++i)
        if (qx::db::sameName(Columns[i].name, Name)) return static_cast<int>(i);
    return -1;
}

const qx::db::Value& TSelectedRows::Field(size_t Row, std::string_view Name) const {
    const int i = IndexOf(Name);
    if (i < 0) throw std::out_of_range("Поле " + std::string(Name) + " не найдено");
    return Rows.at(Row).at(static_cast<size_t>(i));
}

TReadQuery::TReadQuery() {
    IsRestrictAutoTransaction = MainConnection ? !MainConnection->IsROSupported : false;
}

TSelectedRows TReadQuery::OpenRows() {
    TqxSqlConnection& conn = Connection();
    if (!conn.IsGlobalTransaction && !conn.Connected()) conn.Open();

    // The transaction the read runs in; 0: a short one of its own.
    uint32_t level = TransactionLevel;
    if (!IsRestrictAutoTransaction && !conn.IsGlobalTransaction)
        level = conn.ReadOnlyTransDesc.TransactionID;
    else if (conn.IsGlobalTransaction)
        level = conn.GlobalTransDesc.TransactionID;
    if (JoinTransactionLevel > 0) level = JoinTransactionLevel;
    if (level != 0 && !conn.InTransaction(level)) {
        // The long read-only transaction ends with a lost connection or a
        // reconnect; it is started again for the next read.
        if (level == conn.ReadOnlyTransDesc.TransactionID) conn.StartTrans(conn.ReadOnlyTransDesc);
    }

    const uint64_t generation = conn.ConnectGeneration();
    try {
        qx::db::Statement& st = BoundStatement();
        TSelectedRows result;
        auto read = [&](qx::db::Transaction& tx) {
            qx::db::Cursor c = st.open(tx);
            result.Columns = c.columns();
            while (c.next()) result.Rows.push_back(c.row());
        };
        if (level != 0) {
            read(conn.Transaction(level));
        } else {
            qx::db::Transaction tx(conn.Attachment(), {.readOnly = true});
            read(tx);
            tx.commit();
        }
        if (!Prepared()) UnPrepare();
        return result;
    } catch (const std::exception& e) {
        // A statement that failed (a table or generator missing) is built
        // anew for the next read, which may come after the object was created.
        const bool keepPrepared = Prepared();
        UnPrepare();
        if (keepPrepared) {
            try {
                Prepare();
            } catch (...) {
            }
        }
        if (conn.ConnectGeneration() == generation) conn.CheckLostConnection(e);
        throw;
    }
}

qx::db::Value SelectOneValue(std::string_view DatabaseName, std::string_view Sql,
                             const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    TReadQuery q;
    q.SetDatabaseName(std::string(DatabaseName));
    q.SetSQL(std::string(Sql));
    q.SetParams(Params);
    const TSelectedRows rows = q.OpenRows();
    if (rows.Rows.empty() || rows.Rows.front().empty()) return {};
    return rows.Rows.front().front();
}
