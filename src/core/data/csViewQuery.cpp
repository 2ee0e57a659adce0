#include "core/data/csViewQuery.h"

#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"

#include <algorithm>
#include <unordered_set>

using qx::db::FieldType;

FieldType FieldTypeOfColumn(const qx::db::ColumnInfo& Column) {
    using qx::db::ColumnType;
    switch (Column.type) {
        case ColumnType::SmallInt: return FieldType::SmallInt;
        case ColumnType::Integer: return FieldType::Integer;
        case ColumnType::BigInt: return FieldType::LargeInt;
        case ColumnType::Float:
        case ColumnType::Double: return FieldType::Float;
        // Money and quantities keep four decimals exactly; anything finer is
        // not money and is read as a float.
        case ColumnType::Numeric: return Column.scale <= 4 ? FieldType::Currency : FieldType::Float;
        case ColumnType::Date: return FieldType::Date;
        case ColumnType::Time: return FieldType::Time;
        case ColumnType::TimeStamp: return FieldType::DateTime;
        case ColumnType::Char:
        case ColumnType::VarChar: return FieldType::String;
        case ColumnType::TextBlob: return FieldType::Memo;
        case ColumnType::Blob: return FieldType::Blob;
        case ColumnType::Boolean: return FieldType::Boolean;
        case ColumnType::Null:
        case ColumnType::Unknown: break;
    }
    return FieldType::String;
}

TcsViewQuery::TcsViewQuery() {
    IsRestrictAutoTransaction = MainConnection ? !MainConnection->IsROSupported : false;
}

TcsViewQuery::~TcsViewQuery() {
    try {
        close();
    } catch (...) {
        // A destructor cannot raise; the read-only cursor holds nothing to keep.
    }
    if (TqxSqlConnection* c = SQLConnection()) c->UnregisterDataSet(this);
}

void TcsViewQuery::SetSQLConnection(TqxSqlConnection* Connection) {
    if (Connection == SQLConnection()) return;
    close();
    if (TqxSqlConnection* old = SQLConnection()) old->UnregisterDataSet(this);
    TSQLQuery::SetSQLConnection(Connection);
    if (Connection) Connection->RegisterDataSet(this);
}

void TcsViewQuery::ConnectionDestroyed() {
    try {
        close();
    } catch (...) {
        // The connection is going away and its cursors with it.
    }
    TSQLQuery::SetSQLConnection(nullptr);
}

void TcsViewQuery::StatementChanging() { close(); }

// ----------------------------------------------------------------- reading

void TcsViewQuery::ChooseReadTransaction(bool KeepStatement) {
    TqxSqlConnection& conn = Connection();
    if (!conn.IsGlobalTransaction && !conn.Connected()) conn.Open();
    if (!IsRestrictAutoTransaction && !conn.IsGlobalTransaction) {
        const uint32_t ro = conn.ReadOnlyTransDesc.TransactionID;
        // A statement kept for one transaction level is prepared again for
        // the other; the query stays prepared.
        if (TransactionLevel != ro && !KeepStatement) DropStatement();
        TransactionLevel = ro;
    } else if (conn.IsGlobalTransaction && TransactionLevel != conn.GlobalTransDesc.TransactionID) {
        if (!KeepStatement) DropStatement();
        TransactionLevel = conn.GlobalTransDesc.TransactionID;
    }
    if (JoinTransactionLevel > 0) TransactionLevel = static_cast<uint32_t>(JoinTransactionLevel);
}

qx::db::Transaction& TcsViewQuery::ReadTransaction() {
    TqxSqlConnection& conn = Connection();
    if (TransactionLevel != 0) return conn.Transaction(TransactionLevel);
    // Left to the driver: a transaction of the query's own while it is open.
    if (!ownTransaction_) ownTransaction_ = std::make_unique<qx::db::Transaction>(conn.Attachment());
    return *ownTransaction_;
}

void TcsViewQuery::openData() {
    ChooseReadTransaction(KeepStatementAcrossTransactions);
    TqxSqlConnection& conn = Connection();
    const uint64_t generation = conn.ConnectGeneration();
    try {
        qx::db::Transaction& tx = ReadTransaction();
        cursor_ = std::make_unique<qx::db::Cursor>(BoundStatement().open(tx));
        fieldDefs().clear();
        columnTypes_.clear();
        // Names taken so far, folded once each: a wide "SELECT *" would
        // otherwise compare every column with every other.
        std::unordered_set<std::string> taken;
        for (const qx::db::ColumnInfo& c : cursor_->columns()) {
            // Two columns of one name (a join's "ID" and "ID") get the
            // second a suffix, so both stay reachable.
            std::string name = c.name, folded = UpperCaseAnsi(name);
            for (int n = 1; taken.count(folded) > 0; ++n) {
                name = c.name + "_" + std::to_string(n);
                folded = UpperCaseAnsi(name);
            }
            taken.insert(std::move(folded));
            const FieldType type = FieldTypeOfColumn(c);
            const int size = type == FieldType::String ? static_cast<int>(c.size) : 0;
            fieldDefs().push_back({name, type, size, false});
            columnTypes_.push_back(type);
        }
        fetchMore();
    } catch (const std::exception& e) {
        cursor_.reset();
        if (ownTransaction_) ownTransaction_.reset();
        if (conn.ConnectGeneration() == generation) conn.CheckLostConnection(e);
        throw;
    }
}

bool TcsViewQuery::fetchMore() {
    if (!cursor_) return false;
    const int packet = PacketRecords > 0 ? PacketRecords : INT32_MAX;
    const std::vector<qx::db::FieldDef>& defs = fieldDefs();
    for (int i = 0; i < packet; ++i) {
        if (!cursor_->next()) {
            cursor_.reset();
            return false;
        }
        const std::vector<qx::db::Value>& row = cursor_->row();
        std::vector<qx::db::Value> values;
        values.reserve(row.size());
        for (size_t k = 0; k < row.size(); ++k)
            values.push_back(qx::db::convertValue(row[k], columnTypes_[k], defs[k].name));
        if (rowsOut_) rowsOut_->push_back(std::move(values));
        else addRecord(std::move(values));
    }
    return true;
}

std::vector<std::string> TcsViewQuery::ReadAllRows(std::vector<std::vector<qx::db::Value>>& Rows) {
    if (active()) close();
    rowsOut_ = &Rows;
    try {
        open();
        while (fetchMore()) {
        }
    } catch (...) {
        rowsOut_ = nullptr;
        close();
        throw;
    }
    rowsOut_ = nullptr;
    std::vector<std::string> names = fieldNames();
    close();
    return names;
}

bool TcsViewQuery::ReadNextRows(std::vector<std::vector<qx::db::Value>>& Rows) {
    Rows.clear();
    rowsOut_ = &Rows;
    try {
        if (!active()) open();
        else fetchMore();
    } catch (...) {
        rowsOut_ = nullptr;
        close();
        throw;
    }
    rowsOut_ = nullptr;
    if (Rows.empty()) close();
    return !Rows.empty();
}

bool TcsViewQuery::SelectSingleton(std::vector<qx::db::Value>& Row) {
    if (active()) close();
    // The transaction an open would choose, the statement kept prepared
    // across them: a statement serves any transaction of its attachment (a
    // draw of a generator per key of an installer would prepare it each time).
    ChooseReadTransaction(true);
    TqxSqlConnection& conn = Connection();
    const uint64_t generation = conn.ConnectGeneration();
    bool found = false;
    try {
        qx::db::Transaction& tx = ReadTransaction();
        qx::db::Statement& st = BoundStatement();
        found = st.selectSingleton(tx);
        Row = st.outputRow();
    } catch (const std::exception& e) {
        if (ownTransaction_) ownTransaction_.reset();
        ReleaseStatementUnlessPrepared();
        if (conn.ConnectGeneration() == generation) conn.CheckLostConnection(e);
        throw;
    }
    closeData();
    return found;
}

void TcsViewQuery::closeData() {
    cursor_.reset();
    if (ownTransaction_) {
        try {
            ownTransaction_->commit();
        } catch (...) {
            // A read-only transaction has nothing to keep: a failed commit loses nothing.
        }
        ownTransaction_.reset();
    }
    ReleaseStatementUnlessPrepared();
}

// ---------------------------------------------------------------- statement

int64_t TcsViewQuery::ExecSQL() {
    TqxSqlConnection& conn = Connection();
    TTransactionDesc own;
    bool ownsTransaction = false;
    const uint32_t levelBefore = TransactionLevel;
    if (JoinTransactionLevel > 0) {
        TransactionLevel = static_cast<uint32_t>(JoinTransactionLevel);
    } else if (conn.IsGlobalTransaction) {
        // Part of the caller's unit of work: it commits or rolls back there.
        TransactionLevel = conn.GlobalTransDesc.TransactionID;
    } else if (!IsRestrictAutoTransaction) {
        if (!conn.Connected()) conn.Open();
        own = conn.StartStatementTransaction();
        ownsTransaction = true;
        TransactionLevel = own.TransactionID;
    } else {
        TransactionLevel = 0;
    }
    const uint64_t generation = conn.ConnectGeneration();
    int64_t rows = 0;
    try {
        rows = ExecuteOnce();
        if (ownsTransaction) {
            TransactionLevel = levelBefore;
            conn.CommitTrans(own);
        }
    } catch (const std::exception& e) {
        TransactionLevel = levelBefore;
        if (ownsTransaction) conn.RollbackTrans(own);
        if (conn.ConnectGeneration() == generation) conn.CheckLostConnection(e);
        throw;
    }
    TransactionLevel = levelBefore;
    return rows;
}

// ------------------------------------------------------------------- count

std::string TcsViewQuery::CountStatement(std::string_view SQLText, size_t ColumnCount) {
    return qx::db::derivedTableStatement(SQLText, ColumnCount, {"Count(*) as cnt"});
}

namespace {

// The statement on one line, as the count's error box quotes it.
std::string oneLine(std::string_view text) {
    std::string out;
    for (const auto& line : SqlTextLines(text)) {
        const std::string t = Trim(line);
        if (t.empty()) continue;
        if (!out.empty()) out += ' ';
        out += t;
    }
    return out;
}

bool beginsWithSelect(std::string_view text) {
    const std::string t = UpperCaseRus(TrimmedView(text)) + " ";
    return t.size() > 6 && t.compare(0, 6, "SELECT") == 0 && static_cast<unsigned char>(t[6]) <= ' ';
}

} // namespace

int TcsViewQuery::RecordCount() {
    // A text that is no SELECT, or one that cannot be counted, is shown in
    // the error box; a text that is no SELECT is still tried.
    const std::string text = SQLText();
    bool told = false;
    auto tell = [&] {
        if (!told) ShowError("RecordCount: запрос с ошибкой <" + oneLine(text) + "> !!!");
        told = true;
    };
    if (!beginsWithSelect(text)) tell();

    TqxSqlConnection& conn = Connection();
    const uint32_t levelBefore = TransactionLevel;
    const bool wasActive = active();
    if (!wasActive) ChooseReadTransaction();
    const uint64_t generation = conn.ConnectGeneration();
    try {
        std::unique_ptr<qx::db::Transaction> own;
        qx::db::Transaction* tx;
        if (TransactionLevel != 0) {
            tx = &conn.Transaction(TransactionLevel);
        } else {
            own = std::make_unique<qx::db::Transaction>(conn.Attachment(), qx::db::TransactionOptions{.readOnly = true});
            tx = own.get();
        }
        const size_t columns = BoundStatement(wasActive).columns(*tx).size();
        qx::db::Statement st(conn.Attachment(), CountStatement(text, columns));
        for (const auto& [name, value] : Params()) st.set(name, value);
        qx::db::Cursor c = st.open(*tx);
        const int count = c.next() ? static_cast<int>(c.row().at(0).asInt64()) : 0;
        c.close();
        if (!wasActive) {
            TransactionLevel = levelBefore;
            ReleaseStatementUnlessPrepared();
        }
        return count;
    } catch (const std::exception& e) {
        if (!wasActive) TransactionLevel = levelBefore;
        if (conn.ConnectGeneration() == generation) conn.CheckLostConnection(e);
        // No count could be formed.
        tell();
        return -1;
    }
}

// ------------------------------------------------------------------ helpers

namespace {

// The first field of the first row, as SQLSelect and SQLSelectExact give it.
Variant selectFirstValue(std::string_view SQLText, bool Exact) {
    Variant result;
    if (IsEmptyStr(SQLText)) return result;
    try {
        TcsViewQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL(std::string(SQLText));
        q.open();
        // The exact form answers also without a row, by the column's type.
        if ((Exact || !q.isEmpty()) && q.fieldCount() > 0) {
            // Numbers, dates and texts are converted also when NULL (to 0,
            // the empty date and ""): scripts take max() over an empty table
            // as 0. Other kinds keep their value, NULL as well.
            const qx::db::Field& f = q.field(0);
            const bool none = q.isEmpty() || f.isNull();
            if (Exact && f.type() == FieldType::Currency) {
                result = Variant(none ? Currency() : Currency::fromRaw(f.asCurrency()));
            } else if (Exact && qx::db::isIntegerType(f.type())) {
                result = Variant(none ? std::int64_t{0} : f.asLargeInt());
            } else if (qx::db::isNumericType(f.type())) {
                result = Variant(none ? 0.0 : f.asFloat());
            } else if (f.type() == FieldType::Date || f.type() == FieldType::DateTime) {
                result = Variant(none ? TDateTime() : f.asDateTime());
            } else if (f.type() == FieldType::String) {
                std::string s = none ? std::string() : f.asString();
                while (!s.empty() && s.back() == ' ') s.pop_back();
                result = Variant(std::move(s));
            } else if (none) {
                result = Variant::null();
            } else if (f.type() == FieldType::Boolean) {
                result = Variant(f.asBoolean());
            } else if (f.type() == FieldType::Time) {
                result = Variant(f.asDateTime());
            } else {
                result = Variant(f.asString());
            }
        }
        q.close();
    } catch (const std::exception& e) {
        std::vector<std::string> lines{"Возникла ошибка при выполнении запроса: \r<" + std::string(e.what()) + ">"};
        for (auto& line : SqlTextLines(SQLText)) lines.push_back(std::move(line));
        ShowInfoMemo(lines, "Ошибка!");
    }
    return result;
}

} // namespace

Variant SQLSelect(std::string_view SQLText) { return selectFirstValue(SQLText, false); }

Variant SQLSelectExact(std::string_view SQLText) { return selectFirstValue(SQLText, true); }
