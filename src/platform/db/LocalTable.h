#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/LocalDatabase.h"

#include <map>
#include <memory>
#include <string>

namespace qx::db {

// A local table opened by name, behind the dataset model. Opening reads the
// whole table (working tables are small) in primary-key order, or the order
// they were written in; indexDefs() lists the table's named indexes and
// setIndexName()/setIndexFieldNames() sort by them, which FindKey,
// FindNearest and SetRange use. Every Post and Delete is written to the file
// at once (in its own transaction unless the database has one open), so a
// failed write (a duplicate key) leaves the record in Edit/Insert.
//
// Exclusive opening holds the file against every other LocalTable until
// Close; shared opening (the default) fails while someone holds it exclusively.
//
//   LocalTable t(localDb, "DocRow");
//   t.setIndexName("ByCode");
//   t.open();
//   if (t.findKey({Value("0012")})) ...
class LocalTable : public DataSet {
public:
    explicit LocalTable(LocalDatabase& db, std::string tableName = {});
    ~LocalTable() override;

    LocalDatabase& database() const { return db_; }
    const std::string& tableName() const { return tableName_; }
    void setTableName(std::string name);  // closes when it changes

    bool exclusive() const { return exclusive_; }
    void setExclusive(bool on);  // applies at the next open
    bool exists() const { return db_.tableExists(tableName_); }
    // Deletes every row (the table stays open when it was).
    void emptyTable();
    // Whether the records held are still the file's: open, and nothing was
    // written to the folder's tables since they were read other than through
    // this table, and no other connection committed to the file. Opening
    // again can be left out then.
    bool current();

    // A row as this connection has just written it to the table: the rowid
    // the file gave it and its values in field order (null where none was
    // written).
    struct WrittenRow {
        int64_t RowId = 0;
        std::vector<Value> Values;
    };
    // Opens over rows this connection has just written, without reading
    // them back, while they are still what the file holds: the database's
    // writeCount() is still Writes (nothing was written since the last of
    // them), the file holds exactly their rowids, and each value reads back
    // as it went in (LocalDatabase::readBackOf). Else opens as open() does.
    // The records are the ones open() gives, in its order. For tables that
    // no other connection writes meanwhile (a working table of one's own).
    void openWritten(std::vector<WrittenRow> Rows, uint64_t Writes);

    // A table read whole comes from a file of the user's folder, which may
    // hold anything (a view without end, rows without end): opening stops
    // with an error past this many rows or this much of the engine's work
    // (in its virtual machine's steps, so the bound is the same on every
    // machine).
    struct ReadBounds {
        size_t Rows = 5'000'000;
        int64_t Steps = 2'000'000'000;
    };
    static ReadBounds& Bounds();

protected:
    void openData() override;
    void closeData() override;
    void writeRecord(RecordData& rec, std::vector<Value>& newValues, bool inserted) override;
    void removeRecord(RecordData& rec) override;

private:
    LocalDatabase& db_;
    std::string tableName_;
    bool exclusive_ = false;
    std::unique_ptr<LocalDatabase::TableLock> lock_;
    std::vector<std::string> columnSql_;  // quoted column names in field order
    // What the folder and the file were when the records were read, the
    // count moved on by this table's own writes.
    uint64_t seenWrites_ = 0;
    LocalDatabase::FileVersion seenFile_;
    // The UPDATE statements of edits, by their text.
    static constexpr size_t kKeptUpdates = 16;
    std::map<std::string, std::unique_ptr<LocalDatabase::Repeated>> updates_;
    // Rows given to openWritten() for the opening under way.
    std::unique_ptr<std::vector<WrittenRow>> written_;
    uint64_t writtenAt_ = 0;
    bool takeWritten(std::vector<WrittenRow>& rows, const std::string& table, const std::string& order);
    template <class Write> void writeThrough(Write&& write);
    void writeRecordToFile(RecordData& rec, std::vector<Value>& newValues, bool inserted);
};

} // namespace qx::db
