/*
 * Loads rows through a query source or keeps them in memory, logs the edits made to them and
 * writes that log back as DELETE, UPDATE and INSERT statements. Opening leads to openData, which
 * takes a cursor that fetchRows drains packet by packet; a null cursor means nothing is left to
 * read. The log lives in the records' statuses, their saved original values and deleted_, filled
 * by writeRecord and removeRecord. applyUpdates, cancelUpdates and aggregates all work from it, so
 * these three places must stay in step. Closing drops the deletions logged and the cached server
 * totals.
 */
#include "platform/db/ClientDataSet.h"

#include "platform/db/DataSource.h"
#include "platform/db/SqlText.h"
#include "platform/db/TextFold.h"

#include <algorithm>
#include <map>
#include <cctype>

namespace qx::db {
namespace {

// Tells whether a field name can be part of a parameter name: "Id_Doc" can, while "", "1st" and
// "Sum total" cannot. The casts matter because isalpha and isalnum are undefined for negative char
// values.
bool paramSafe(std::string_view name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    });
}

bool containsName(const std::vector<std::string>& names, std::string_view n) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& x) { return equalsNoCase(x, n); });
}

// Finds a column regardless of case and returns the catalogue's own spelling, which is what goes
// into SQL. The pointer refers into the vector passed in and lives only as long as that does.
const std::string* catalogueName(const std::vector<std::string>& columns, std::string_view n) {
    for (auto& c : columns)
        if (equalsNoCase(c, n)) return &c;
    return nullptr;
}

} // namespace

// The base class is initialised before the member, so the message is read before the error is
// moved from.
ApplyUpdatesError::ApplyUpdatesError(ReconcileError error)
    : DataSetError(error.message), error_(std::move(error)) {}

ClientDataSet::~ClientDataSet() {
    // Close while this object is whole, so that the cursor goes first.
    try {
        close();
    } catch (...) {
        // A destructor cannot raise; the cursor goes with the object.
    }
}

// An open cursor comes from the old source, so the set is closed before the pointer changes.
// Passing the current source again leaves an open set as it is.
void ClientDataSet::setSource(QuerySource* source) {
    if (source == source_) return;
    close();
    source_ = source;
}

// The same text again changes nothing: the set stays open and the parameters are left alone. A new
// text closes the set, ends the in-memory mode that createDataSet began and rebuilds the parameter
// list from the names found in the text.
void ClientDataSet::setSql(std::string sql) {
    if (sql == sql_) return;
    close();
    sql_ = std::move(sql);
    inMemory_ = false;
    openAtEnd_ = false;
    params_.resetNames(sqlParamNames(sql_));
}

void ClientDataSet::setParam(std::string_view name, Value value) { params_.set(name, std::move(value)); }

void ClientDataSet::openData() {
    deleted_.clear();
    serverTotals_.clear();
    lastErrorText_.clear();
    // In-memory mode: chosen by createDataSet, or by fields being defined while there is no query
    // text. No cursor is opened, so fetchRows and fetchMore return false at once.
    if (inMemory_ || (sql_.empty() && !fieldDefs().empty())) {
        if (fieldDefs().empty()) throw DataSetError("Набор данных " + name() + ": поля не определены");
        inMemory_ = true;
        return;
    }
    if (!source_) throw DataSetError("Набор данных " + name() + ": не задан источник данных");
    if (sql_.empty()) throw DataSetError("Набор данных " + name() + ": не задан текст запроса");
    // Parameters named like a field of the master take that field's value, or null when the master
    // has no record. Parameters without such a field keep the value they had.
    if (DataSource* ms = masterSource()) {
        DataSet* m = ms->dataSet();
        bool hasRow = masterHasRecord();
        for (auto& p : params_.items())
            if (Field* f = m ? m->findField(p.name) : nullptr) p.set(hasRow ? f->value() : Value::null());
    }
    // Reading from the end runs the query with its order reversed, so the last rows arrive in the
    // first packet. Without a packet size all rows are read anyway, and when no reversed text can
    // be made the query runs in its own order.
    std::string reversed = openAtEnd_ && packetRecords_ > 0 ? reversedOrderBy(sql_) : std::string();
    cursor_ = source_->openCursor(reversed.empty() ? sql_ : reversed, params_);
    fieldDefs() = cursor_->columns();
    // Must come before the first fetch, since fetchRows asks readsFromEnd() to decide on which
    // side the rows go.
    if (!reversed.empty()) startFromEnd();
    fetchRows(packetRecords_);
}

// Reads up to limit rows, or everything when limit is 0 or less, and returns whether any came.
// With packets of 100 and 250 rows, the third call adds 50 and drops the cursor. With exactly 200
// rows the cursor outlives the second call, and the third adds nothing and returns false.
bool ClientDataSet::fetchRows(int limit) {
    if (!cursor_) return false;
    int n = 0;
    std::vector<Value> row;
    if (readsFromEnd()) {
        // Backwards: the packet goes before the rows held, in their order.
        n = prependRecordsFrom(
            [&](std::vector<Value>& into) {
                if (cursor_->fetch(into)) return true;
                cursor_.reset();
                return false;
            },
            limit);
        return n > 0;
    }
    while (limit <= 0 || n < limit) {
        if (!cursor_->fetch(row)) {
            cursor_.reset();
            break;
        }
        addRecord(row);
        ++n;
    }
    return n > 0;
}

// True means that there was a cursor to read from, not that rows were added: the call that
// discovers the end also returns true.
bool ClientDataSet::fetchMore() {
    if (!cursor_) return false;
    // Asked for everything, a dataset read from its end takes the rest in
    // one packet, so that it puts them before its rows once.
    fetchRows(fetchingAll() && readsFromEnd() ? 0 : packetRecords_);
    return true;
}

bool ClientDataSet::fetchAll() {
    // Without a packet size openData has already read every row.
    if (packetRecords_ <= 0) return false;
    fetchAllRows();
    return true;
}

void ClientDataSet::closeData() {
    cursor_.reset();
    deleted_.clear();
    serverTotals_.clear();
}

// Setting inMemory_ before open() makes openData take its in-memory branch even when a query text
// is set. The set is closed before the fields are checked, so it stays closed if the check raises.
void ClientDataSet::createDataSet() {
    close();
    if (fieldDefs().empty()) throw DataSetError("Набор данных " + name() + ": поля не определены");
    inMemory_ = true;
    open();
}

// Drops the rows without logging deletions, so a later applyUpdates sends no DELETE for them. The
// emptied mark keeps aggregates from asking the server, which still has the rows.
void ClientDataSet::emptyDataSet() {
    checkActive();
    cancel();
    dropRecords();
    deleted_.clear();
    cursor_.reset();  // the rows not fetched yet are dropped as well
    setEmptied(true);
    dataChanged();
}

// Must be called while the record still holds its old values, because those are what is saved as
// the original. Only the first change saves them: after 10, 12, 15 the original is still 10, the
// value the server knows. An inserted record stays Inserted however often it is edited.
void ClientDataSet::writeRecord(RecordData& rec, std::vector<Value>&, bool inserted) {
    if (!logChanges_) return;
    if (inserted) {
        rec.setStatus(RecordStatus::Inserted);
    } else if (rec.status() == RecordStatus::Unmodified) {
        setOriginal(rec, rec.values().toVector());
        rec.setStatus(RecordStatus::Modified);
    }
}

// A record inserted here and removed again leaves no trace, as the server never had it. For a
// modified record the original values are logged, so that the DELETE looks for the key the server
// holds.
void ClientDataSet::removeRecord(RecordData& rec) {
    if (!logChanges_ || rec.status() == RecordStatus::Inserted) return;
    deleted_.push_back({rec.id(), originalOf(rec) ? *originalOf(rec) : rec.values().toVector(), sourceKeyOf(rec)});
}

void ClientDataSet::masterChanged() {
    if (!active()) return;
    if (inMemory_) {
        DataSet::masterChanged();
        return;
    }
    // A query detail reads its rows for the master's record anew (a pending
    // edit is posted first; a log not applied by then is dropped with the
    // rows). A failure leaves it closed, with the reason in lastErrorText().
    try {
        checkBrowseMode();
        close();
        open();
    } catch (const std::exception& e) {
        // The error ends here and does not reach whoever moved the master. The next successful
        // opening clears the text.
        lastErrorText_ = e.what();
    }
}

// Counts records, not edits: two deleted rows, one row edited three times and one inserted row
// make 4.
int ClientDataSet::changeCount() const {
    int n = static_cast<int>(deleted_.size());
    for (auto& r : records())
        if (r->status() != RecordStatus::Unmodified) ++n;
    return n;
}

// Makes the current values the new baseline without writing anything. Called before the changes
// are stored, it would make applyUpdates find nothing to send.
void ClientDataSet::mergeChangeLog() {
    for (auto& r : records()) {
        r->setStatus(RecordStatus::Unmodified);
        dropOriginal(*r);
    }
    deleted_.clear();
}

void ClientDataSet::cancelUpdates() {
    if (!active()) return;
    cancel();
    Bookmark keep = bookmark();
    // Inserted records have to go first: the loop below marks whatever is left as Unmodified,
    // which would turn them into ordinary rows.
    dropRecordsIf([](const RecordData& r) { return r.status() == RecordStatus::Inserted; });
    for (auto& r : records()) {
        if (r->status() == RecordStatus::Modified && originalOf(*r)) rewriteRecord(*r, *originalOf(*r));
        dropOriginal(*r);
        r->setStatus(RecordStatus::Unmodified);
    }
    for (auto& d : deleted_) restoreRecord(d.id, d.values, d.sourceKey);
    deleted_.clear();
    dataChanged(keep);
}

// A name set explicitly wins; otherwise the table is taken from the query's own FROM.
std::string ClientDataSet::resolveMainTable() const {
    return mainTableName_.empty() ? mainTableOf(sql_) : mainTableName_;
}

// Sends the log in one apply scope and returns the number of statements executed. Deletes go
// first, then updates, then inserts, so a key freed by a delete can be used by an insert in the
// same run. The log is cleared only after the commit, so after an ApplyUpdatesError every change
// is still in it.
int ClientDataSet::applyUpdates() {
    if (!active()) return 0;
    // Comes before the count, so that an edit still pending is part of the log when it is
    // measured.
    checkBrowseMode();
    if (changeCount() == 0) return 0;
    if (!source_) throw DataSetError("Набор данных " + name() + ": некуда записывать изменения");
    lastErrorText_.clear();

    const std::string table = resolveMainTable();
    if (table.empty()) throw DataSetError("Набор данных " + name() + ": не задана основная таблица");
    const std::vector<std::string> columns = source_->tableColumns(table);
    if (columns.empty()) throw DataSetError("Таблица '" + table + "' не найдена");
    const std::string tableSql = source_->sqlIdentifier(table);

    // Which fields go where: a field is written when it is a column of the
    // main table and not excluded; keys come from KeyFields ("Id" by default).
    const auto noUpdate = splitFieldNames(noUpdateFields_);
    struct Col {
        int index;
        std::string sql;    // identifier in SQL
        std::string param;  // parameter name
    };
    // Parameter names cannot clash by construction: new values are "New_"
    // and key values "Old_" followed by the field's name, or by its position
    // when the name is no plain identifier (a name never starts with a digit).
    auto paramName = [](const char* prefix, const Field& f) {
        return prefix + (paramSafe(f.name()) ? f.name() : std::to_string(f.index()));
    };
    std::vector<Col> writable;
    for (int i = 0; i < dataFieldCount(); ++i) {
        const Field& f = field(i);
        const std::string* cat = catalogueName(columns, f.name());
        if (!cat || containsName(noUpdate, f.name())) continue;
        writable.push_back({i, source_->sqlIdentifier(*cat), paramName("New_", f)});
    }
    // The key is made of the named key fields that the data set and the table
    // both have; a name that is in neither is passed over.
    std::vector<Col> keys;
    auto keyNames = splitFieldNames(keyFields_);
    if (keyNames.empty()) keyNames.push_back("Id");
    for (auto& k : keyNames) {
        const Field* f = findField(k);
        const std::string* cat = catalogueName(columns, k);
        if (f && cat) keys.push_back({f->index(), source_->sqlIdentifier(*cat), paramName("Old_", *f)});
    }
    if (keys.empty()) {
        std::string named;
        for (auto& k : keyNames) named += (named.empty() ? "" : ", ") + k;
        throw DataSetError("Набор данных " + name() + ": ключевые поля (" + named +
                           ") не найдены ни в наборе данных, ни в таблице '" + table + "'");
    }

    // Builds the condition from the original values, never the current ones. When a key goes from
    // 5 to 7, the statement sets Id = :New_Id (7) where Id = :Old_Id (5); the two prefixes let
    // both values stand in one statement.
    auto whereClause = [&](const std::vector<Value>& old, Params& params) {
        std::string w;
        for (auto& k : keys) {
            if (!w.empty()) w += " AND ";
            const Value& v = old[static_cast<size_t>(k.index)];
            // In SQL a comparison with null matches no row, so a null key value needs IS NULL and
            // takes no parameter.
            if (v.isNull()) {
                w += k.sql + " IS NULL";
            } else {
                w += k.sql + " = :" + k.param;
                params.set(k.param, v);
            }
        }
        return w;
    };

    // Always throws, so the code after a call to it is not reached. The text is copied to
    // lastErrorText_ before the message is moved into the error.
    auto fail = [&](ReconcileError::Kind kind, const Bookmark& record, std::string message, int64_t rows, bool lock,
                    std::exception_ptr cause) {
        lastErrorText_ = message;
        ReconcileError e{kind, record, std::move(message), rows, lock, cause};
        throw ApplyUpdatesError(std::move(e));
    };

    // Each statement goes as soon as it is made: a record's text and values
    // are not kept for the whole log.
    std::unique_ptr<ApplyScope> scope = source_->beginApply();
    int applied = 0;
    auto run = [&](ReconcileError::Kind kind, const Bookmark& record, const std::string& sql, const Params& params) {
        // Called before execution, so a statement that then fails has been reported too.
        if (onStatement) onStatement(sql, params);
        int64_t rows = -1;
        try {
            rows = scope->execute(sql, params);
        } catch (const std::exception& e) {
            fail(kind, record, e.what(), -1, source_->isLockConflict(e), std::current_exception());
        }
        // Zero rows means that the key no longer finds the record, for instance because another
        // user deleted it. A negative count passes this test and the next.
        if (kind != ReconcileError::Kind::Insert && rows == 0)
            fail(kind, record, "Запись не найдена или изменена другим пользователем (таблица " + table + ")", rows,
                 false, {});
        // A key that matches several rows stops the run before the commit.
        if (kind != ReconcileError::Kind::Insert && rows > 1)
            fail(kind, record, "Изменено более одной записи по ключу (таблица " + table + ")", rows, false, {});
        ++applied;
    };

    for (auto& d : deleted_) {
        Params params;
        const std::string sql = "DELETE FROM " + tableSql + " WHERE " + whereClause(d.values, params);
        run(ReconcileError::Kind::Delete, {}, sql, params);
    }
    for (auto& r : records()) {
        if (r->status() != RecordStatus::Modified || !originalOf(*r)) continue;
        Params params;
        std::string set;
        for (auto& c : writable) {
            size_t i = static_cast<size_t>(c.index);
            // Only fields that differ from the original are written, so another user's change to a
            // different column of the same row is not overwritten.
            if (r->values()[i] == (*originalOf(*r))[i]) continue;
            if (!set.empty()) set += ", ";
            set += c.sql + " = :" + c.param;
            params.set(c.param, r->values()[i]);
        }
        // The record was edited back to its original values, or only in fields that are not
        // written. No statement goes out and the returned count does not grow.
        if (set.empty()) continue;
        const std::string sql =
            "UPDATE " + tableSql + " SET " + set + " WHERE " + whereClause(*originalOf(*r), params);
        run(ReconcileError::Kind::Update, {r->id()}, sql, params);
    }
    // An insert names the columns whose values are not null: the records
    // with the same such columns share one text and one list of parameters,
    // made once, whose values are replaced record by record.
    struct InsertShape {
        std::string sql;
        Params params;          // in the order of the columns named
        std::vector<size_t> fields;  // the record's value of each parameter
    };
    // Keyed by which writable columns have a value. With Id, Name and Note, all records lacking
    // only Note share the key (1, 1, 0) and one text. A column left out gets its default from the
    // server.
    std::map<std::vector<bool>, InsertShape> shapes;
    std::vector<bool> present(writable.size());
    for (auto& r : records()) {
        if (r->status() != RecordStatus::Inserted) continue;
        for (size_t k = 0; k < writable.size(); ++k)
            present[k] = !r->values()[static_cast<size_t>(writable[k].index)].isNull();
        auto it = shapes.find(present);
        if (it == shapes.end()) {
            InsertShape shape;
            std::string cols, vals;
            for (size_t k = 0; k < writable.size(); ++k) {
                if (!present[k]) continue;
                if (!cols.empty()) { cols += ", "; vals += ", "; }
                cols += writable[k].sql;
                vals += ":" + writable[k].param;
                // Parameters and shape.fields are filled side by side, so position k means the
                // same column in both; the loop that sets the values relies on it.
                shape.params.items().push_back({writable[k].param, Value::null(), true});
                shape.fields.push_back(static_cast<size_t>(writable[k].index));
            }
            // A record whose writable fields are all null has no columns to name, and an empty
            // column list is no valid INSERT.
            shape.sql = cols.empty() ? "INSERT INTO " + tableSql + " DEFAULT VALUES"
                                     : "INSERT INTO " + tableSql + " (" + cols + ") VALUES (" + vals + ")";
            it = shapes.emplace(present, std::move(shape)).first;
        }
        InsertShape& shape = it->second;
        std::vector<Param>& items = shape.params.items();
        for (size_t k = 0; k < shape.fields.size(); ++k) items[k].set(r->values()[shape.fields[k]]);
        run(ReconcileError::Kind::Insert, {r->id()}, shape.sql, shape.params);
    }

    try {
        scope->commit();
    } catch (const std::exception& e) {
        // A failed commit belongs to no single record, so the bookmark is empty.
        fail(ReconcileError::Kind::Update, {}, e.what(), -1, source_->isLockConflict(e), std::current_exception());
    }
    mergeChangeLog();
    serverTotals_.clear();  // the server holds what was applied now
    return applied;
}

// Fetches the totals missing from serverTotals_ in one statement and answers from that cache. The
// sum of field 2 is cached as "SUM:2" and asked for as SUM(C3), since the derived table's columns
// count from 1. The cached totals leave out the change log; aggregates adds it.
std::vector<Value> ClientDataSet::serverAggregates(const std::vector<AggregateAsk>& asks) {
    // Indexed by the numeric value of AggregateKind, so the order here must follow that
    // enumeration.
    static const char* const kFunctions[] = {"SUM", "COUNT", "MIN", "MAX"};
    auto keyOf = [](const AggregateAsk& a) {
        return std::string(kFunctions[static_cast<int>(a.kind)]) + ":" + std::to_string(a.fieldIndex);
    };
    auto cached = [&](const std::string& key) -> const Value* {
        for (auto& [k, v] : serverTotals_)
            if (k == key) return &v;
        return nullptr;
    };
    std::vector<std::string> expressions, keys;
    for (const AggregateAsk& a : asks) {
        std::string key = keyOf(a);
        // The same total asked for twice goes into the statement once; the last loop still returns
        // one value per request.
        if (cached(key) || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(key);
        expressions.push_back(std::string(kFunctions[static_cast<int>(a.kind)]) + "(C" +
                              std::to_string(a.fieldIndex + 1) + ")");
    }
    if (!expressions.empty()) {
        auto c = source_->openCursor(derivedTableStatement(sql_, static_cast<size_t>(dataFieldCount()), expressions),
                                     params_);
        std::vector<Value> row;
        // The answer is one row with a value for each expression, in the order of keys.
        if (!c->fetch(row) || row.size() != keys.size()) throw DataSetError("Итоги запроса не получены");
        for (size_t i = 0; i < keys.size(); ++i) serverTotals_.emplace_back(keys[i], row[i]);
    }
    std::vector<Value> out;
    for (const AggregateAsk& a : asks) {
        Value v = *cached(keyOf(a));
        const Field& f = field(a.fieldIndex);
        // The server's kinds (BIGINT sums, NUMERIC(18,4)) in the field's storage form.
        if (a.kind == AggregateKind::Count) v = v.isNull() ? Value(0LL) : Value(static_cast<long long>(v.asInt64()));
        else if (a.kind == AggregateKind::Sum && isIntegerType(f.type()) && !v.isNull())
            v = Value(static_cast<long long>(v.asInt64()));
        else if (!v.isNull()) v = f.convert(v);
        out.push_back(std::move(v));
    }
    return out;
}

// Asks the server only while rows remain unfetched and the view is not restricted, because the
// rows held would give partial totals. One request that cannot go to the server sends the whole
// list to the base class.
std::vector<Value> ClientDataSet::aggregates(const std::vector<AggregateAsk>& asks) {
    bool server = active() && source_ && !inMemory_ && !allFetched() && !viewRestricted() && !emptied();
    const bool logged = changeCount() > 0;
    for (const AggregateAsk& a : asks) {
        if (!server) break;
        if (a.fieldIndex < 0 || a.fieldIndex >= dataFieldCount()) server = false;
        // A changed record may have held the smallest or the largest value.
        else if ((a.kind == AggregateKind::Min || a.kind == AggregateKind::Max) && logged) server = false;
    }
    if (!server) return DataSet::aggregates(asks);
    std::vector<Value> out;
    try {
        out = serverAggregates(asks);
    } catch (const std::exception&) {
        // A statement that the server cannot take as a derived table (a
        // common table expression, a procedure call): count the rows here.
        return DataSet::aggregates(asks);
    }
    if (!logged) return out;
    // What the log changed and the server does not know yet.
    auto change = [&](size_t a, const Value& v, bool subtract) {
        // Nulls add nothing to a sum or a count, as in the server's own aggregates.
        if (v.isNull()) return;
        if (asks[a].kind == AggregateKind::Count) out[a] = addToTotal(out[a], Value(1LL), subtract);
        else if (asks[a].kind == AggregateKind::Sum) out[a] = addToTotal(out[a], v, subtract);
    };
    for (size_t a = 0; a < asks.size(); ++a) {
        size_t i = static_cast<size_t>(asks[a].fieldIndex);
        for (auto& r : records()) {
            if (r->status() == RecordStatus::Inserted) {
                change(a, r->values()[i], false);
            } else if (r->status() == RecordStatus::Modified && originalOf(*r)) {
                // Adds the new value and takes away the one the server counted. With a server sum
                // of 1000, a record changed from 50 to 70, one of 30 inserted and one of 20
                // deleted, the result is 1000 + 70 - 50 + 30 - 20 = 1030.
                change(a, r->values()[i], false);
                change(a, (*originalOf(*r))[i], true);
            }
        }
        // The logged values are the originals, hence exactly what the server's total includes,
        // even if the record was edited before it was deleted.
        for (auto& d : deleted_) change(a, d.values[i], true);
    }
    return out;
}

// Runs the text as a command and passes on the source's result; the rows held and the change log
// are not touched.
int64_t ClientDataSet::execSql() {
    if (!source_) throw DataSetError("Набор данных " + name() + ": не задан источник данных");
    return source_->execute(sql_, params_);
}

// Returns the name after the first FROM outside parentheses, strings and comments: "SELECT (SELECT
// MAX(X) FROM B) FROM Docs d" gives "Docs". The result is empty when there is no such FROM or a
// subquery follows it, and applyUpdates then raises an error.
std::string mainTableOf(std::string_view sql) {
    int depth = 0;
    size_t i = 0, n = sql.size();
    auto word = [&](size_t at) {
        size_t j = at;
        // Bytes from 0x80 up count as part of a word, so names with non-ASCII letters in UTF-8 are
        // not cut short.
        while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_' || sql[j] == '$' ||
                         static_cast<unsigned char>(sql[j]) >= 0x80))
            ++j;
        return j;
    };
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < n && sql[j] != c) ++j;
            // A doubled quote needs no special case: 'it''s' is passed over as two literals
            // standing side by side. An unclosed one moves i past the end, which stops the loop.
            i = j + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t j = sql.find('\n', i);
            i = j == std::string_view::npos ? n : j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            i = j == std::string_view::npos ? n : j + 2;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            --depth;
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = word(i);
            if (depth == 0 && equalsNoCase(sql.substr(i, j - i), "FROM")) {
                size_t k = j;
                while (k < n && std::isspace(static_cast<unsigned char>(sql[k]))) ++k;
                // A quoted name may contain spaces, so it runs to the closing quote and is
                // returned without the quotes.
                if (k < n && sql[k] == '"') {
                    size_t e = sql.find('"', k + 1);
                    return e == std::string_view::npos ? std::string() : std::string(sql.substr(k + 1, e - k - 1));
                }
                return std::string(sql.substr(k, word(k) - k));
            }
            i = j;
        } else {
            ++i;
        }
    }
    return {};
}

} // namespace qx::db
