#include "platform/db/LocalTable.h"

#include "platform/db/SqlText.h"

#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <unordered_map>

namespace qx::db {

namespace {

// A date or a stamp of a whole day in the years 1-9999 (no time, so none
// cut off or rounded on the way to the file and back).
bool wholeDay(const Value& v) {
    if (!v.isDate() || v.datePart() == DatePart::Time) return false;
    const double d = v.asDate()->Value;
    constexpr double kFirst = -693593, kLast = 2958465;  // 01.01.0001, 31.12.9999
    return d >= kFirst && d <= kLast && d == std::trunc(d) && !(d == 0 && std::signbit(d));
}

// The plain values a read gives back as they went in (a zero into a
// numeric column as +0, a whole number of money as its exact amount): taken
// in place, as LocalDatabase::readBackOf and convertValue would give them,
// without the round through both. False for anything else.
bool takenInPlace(Value& v, FieldType type, char affinity) {
    if (v.isNull()) return true;
    switch (type) {
        case FieldType::String:
        case FieldType::Memo: return affinity == 'T' && v.is<std::string>();
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt: return (affinity == 'I' || affinity == 'N') && inStorageForm(v, type);
        case FieldType::Float: {
            if (!v.is<double>() || (affinity != 'N' && affinity != 'R')) return false;
            const double d = v.get<double>();
            if (std::isnan(d) || (d == 0 && affinity == 'R' && std::signbit(d))) return false;
            // A numeric column keeps a whole number as an integer: -0 reads as 0.
            if (d == 0) v = Value(0.0);
            return true;
        }
        case FieldType::Currency: {
            if (!v.is<double>() || affinity != 'N') return false;
            const double d = v.get<double>();
            constexpr double kExact = 2251799813685248.0;  // 2^51: kept as an integer, as readBackOf says
            if (!(d > -kExact && d < kExact) || d != std::trunc(d)) return false;
            v = Value(Currency::fromRaw(static_cast<int64_t>(d) * 10000));
            return true;
        }
        default: return false;
    }
}

// The engine's steps between two looks at the budget.
constexpr int kStepsPerLook = 10'000;

// Counts the engine's work while a table is read; interrupts the read when
// the budget is spent. Removed again at the end of the read, whatever way
// it ends.
class StepBudget {
public:
    StepBudget(sqlite3* Db, int64_t Steps) : db_(Db), looks_(Steps / kStepsPerLook + 1) {
        sqlite3_progress_handler(db_, kStepsPerLook, &StepBudget::look, this);
    }
    ~StepBudget() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    StepBudget(const StepBudget&) = delete;
    StepBudget& operator=(const StepBudget&) = delete;
    bool spent() const { return spent_; }

private:
    static int look(void* Self) {
        auto* b = static_cast<StepBudget*>(Self);
        if (--b->looks_ > 0) return 0;
        b->spent_ = true;
        return 1;
    }
    sqlite3* db_;
    int64_t looks_;
    bool spent_ = false;
};

} // namespace

LocalTable::ReadBounds& LocalTable::Bounds() {
    static ReadBounds bounds;
    return bounds;
}

LocalTable::LocalTable(LocalDatabase& db, std::string tableName) : db_(db), tableName_(std::move(tableName)) {
    setName(tableName_);
}

LocalTable::~LocalTable() {
    try {
        close();
    } catch (...) {
        // A destructor cannot raise.
    }
}

void LocalTable::setTableName(std::string name) {
    if (name == tableName_) return;
    close();
    tableName_ = std::move(name);
    if (this->name().empty()) setName(tableName_);
}

void LocalTable::setExclusive(bool on) { exclusive_ = on; }

void LocalTable::openData() {
    std::string t = db_.canonicalName(tableName_);
    lock_ = db_.lockTable(t, exclusive_);
    fieldDefs() = db_.tableFields(t);
    indexDefs() = db_.tableIndexes(t);
    columnSql_.clear();
    std::string cols;
    for (auto& f : fieldDefs()) {
        columnSql_.push_back(quoteIdentifier(f.name));
        cols += ", " + columnSql_.back();
    }
    std::string order;
    for (auto& f : splitFieldNames(db_.primaryKey(t))) order += (order.empty() ? " ORDER BY " : ", ") + quoteIdentifier(f);
    seenFile_ = db_.fileVersion(t);
    seenWrites_ = db_.writeCount();
    const ReadBounds bounds = Bounds();
    StepBudget budget(db_.handle(), bounds.Steps);
    try {
        if (written_) {
            std::unique_ptr<std::vector<WrittenRow>> rows = std::move(written_);
            if (takeWritten(*rows, t, order)) {
                setName(name().empty() ? t : name());
                return;
            }
        }
        auto cursor = db_.openCursor("SELECT rowid" + cols + " FROM " + quoteIdentifier(t) + order, {});
        const auto& defs = fieldDefs();
        std::vector<Value> raw;
        size_t rows = 0;
        while (cursor->fetch(raw)) {
            if (++rows > bounds.Rows) {
                lock_.reset();
                throw LocalDbError("Локальная таблица '" + t + "' не прочитана: в ней больше " +
                                       std::to_string(bounds.Rows) + " строк",
                                   SQLITE_TOOBIG);
            }
            std::vector<Value> row(defs.size());
            for (size_t i = 0; i < defs.size(); ++i)
                row[i] = convertValue(std::move(raw[i + 1]), defs[i].type, defs[i].name);
            addRecord(std::move(row), raw[0].asInt64());
        }
    } catch (const LocalDbError& e) {
        lock_.reset();
        if (!budget.spent()) throw;
        throw LocalDbError("Локальная таблица '" + t + "' не прочитана: чтение не кончается (файл таблицы испорчен?)",
                           SQLITE_INTERRUPT);
    }
    setName(name().empty() ? t : name());
}

void LocalTable::openWritten(std::vector<WrittenRow> Rows, uint64_t Writes) {
    close();
    written_ = std::make_unique<std::vector<WrittenRow>>(std::move(Rows));
    writtenAt_ = Writes;
    try {
        open();
    } catch (...) {
        written_.reset();
        throw;
    }
    written_.reset();
}

bool LocalTable::takeWritten(std::vector<WrittenRow>& rows, const std::string& table, const std::string& order) {
    if (db_.writeCount() != writtenAt_ || rows.size() > Bounds().Rows) return false;
    const auto& defs = fieldDefs();
    const std::vector<char> affinity = db_.columnAffinities(table);
    if (affinity.size() != defs.size()) return false;
    // The values turned into what a read gives, before anything is added.
    std::unordered_map<int64_t, size_t> at;
    at.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].Values.size() != defs.size() || !at.emplace(rows[r].RowId, r).second) return false;
        for (size_t i = 0; i < defs.size(); ++i) {
            Value& v = rows[r].Values[i];
            if (takenInPlace(v, defs[i].type, affinity[i])) continue;
            if (isDateType(defs[i].type) && wholeDay(v)) {
                // Its text, "yyyy-mm-dd", reads back as the same day.
                v = convertValue(std::move(v), defs[i].type, defs[i].name);
                continue;
            }
            std::optional<Value> back = LocalDatabase::readBackOf(std::move(v), affinity[i]);
            if (!back) return false;
            v = convertValue(std::move(*back), defs[i].type, defs[i].name);
        }
    }
    // The file's rows in the order a read takes them: only their rowids.
    std::vector<size_t> sequence;
    sequence.reserve(rows.size());
    auto cursor = db_.openCursor("SELECT rowid FROM " + quoteIdentifier(table) + order, {});
    std::vector<Value> raw;
    while (cursor->fetch(raw)) {
        const auto it = at.find(raw[0].asInt64());
        if (it == at.end()) return false;
        sequence.push_back(it->second);
    }
    cursor.reset();
    if (sequence.size() != rows.size()) return false;
    for (size_t r : sequence) addRecord(std::move(rows[r].Values), rows[r].RowId);
    return true;
}

void LocalTable::closeData() {
    updates_.clear();
    lock_.reset();
}

template <class Write> void LocalTable::writeThrough(Write&& write) {
    const bool held = seenWrites_ == db_.writeCount();
    write();
    // The records hold what this table wrote; someone else's write in
    // between still counts.
    if (held) seenWrites_ = db_.writeCount();
}

bool LocalTable::current() {
    if (!active() || seenWrites_ != db_.writeCount()) return false;
    try {
        return db_.fileVersion(lock_ ? lock_->name() : tableName_) == seenFile_;
    } catch (const LocalDbError&) {
        // A file that cannot be looked at now (a transaction over other
        // tables) is read again.
        return false;
    }
}

void LocalTable::writeRecord(RecordData& rec, std::vector<Value>& newValues, bool inserted) {
    writeThrough([&] { writeRecordToFile(rec, newValues, inserted); });
}

void LocalTable::writeRecordToFile(RecordData& rec, std::vector<Value>& newValues, bool inserted) {
    if (readOnly()) throw DataSetError("Таблица '" + tableName_ + "' открыта только для чтения");
    const std::string table = quoteIdentifier(lock_ ? lock_->name() : tableName_);
    Params params;
    if (inserted) {
        std::string cols, vals;
        for (size_t i = 0; i < columnSql_.size(); ++i) {
            if (newValues[i].isNull()) continue;
            std::string p = "P" + std::to_string(i);
            cols += (cols.empty() ? "" : ", ") + columnSql_[i];
            vals += (vals.empty() ? ":" : ", :") + p;
            params.set(p, newValues[i]);
        }
        db_.execSql(cols.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                 : "INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")",
                    params);
        setSourceKey(rec, sqlite3_last_insert_rowid(db_.handle()));
        // Columns left empty may have taken their defaults.
        Params key;
        key.set("RowId", Value(static_cast<long long>(sourceKeyOf(rec))));
        for (size_t i = 0; i < columnSql_.size(); ++i)
            if (newValues[i].isNull()) {
                Value v = db_.selectValue("SELECT " + columnSql_[i] + " FROM " + table + " WHERE rowid = :RowId", key);
                if (!v.isNull()) newValues[i] = field(static_cast<int>(i)).convert(v);
            }
        return;
    }
    std::string set;
    std::vector<Value> values;
    for (size_t i = 0; i < columnSql_.size(); ++i) {
        if (newValues[i] == rec.values()[i]) continue;
        set += (set.empty() ? "" : ", ") + columnSql_[i] + " = :P" + std::to_string(i);
        values.push_back(newValues[i]);
    }
    if (set.empty()) return;
    values.emplace_back(static_cast<long long>(sourceKeyOf(rec)));
    // A statement per set of changed columns, prepared once while the table
    // is open: edits of many rows change the same columns.
    const std::string sql = "UPDATE " + table + " SET " + set + " WHERE rowid = :RowId";
    if (!updates_.contains(sql) && updates_.size() >= kKeptUpdates) updates_.clear();
    std::unique_ptr<LocalDatabase::Repeated>& update = updates_[sql];
    if (!update) update = db_.prepareRepeated(sql);
    if (update->run(values) != 1)
        throw DataSetError("Запись таблицы '" + tableName_ + "' не найдена (удалена другим пользователем)");
}

void LocalTable::removeRecord(RecordData& rec) {
    if (readOnly()) throw DataSetError("Таблица '" + tableName_ + "' открыта только для чтения");
    Params params;
    params.set("RowId", Value(static_cast<long long>(sourceKeyOf(rec))));
    writeThrough([&] {
        db_.execSql("DELETE FROM " + quoteIdentifier(lock_ ? lock_->name() : tableName_) + " WHERE rowid = :RowId", params);
    });
}

void LocalTable::emptyTable() {
    if (readOnly()) throw DataSetError("Таблица '" + tableName_ + "' открыта только для чтения");
    writeThrough([&] { db_.execSql("DELETE FROM " + quoteIdentifier(db_.canonicalName(tableName_))); });
    if (active()) {
        cancel();
        dropRecords();
        dataChanged();
    }
}

} // namespace qx::db
