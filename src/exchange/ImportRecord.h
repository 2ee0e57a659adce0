#pragma once

// TImportRecord: one row of a table as an importer reads and writes it
// inside the file's transaction: the stored row (or none for a new one), the
// column types from the catalogue, and the values to write. Posting writes
// only the columns that were given, with bound parameters; table and column
// names are checked against the catalogue first.
//
//   TImportRecord r;
//   if (!r.Open(shop, "CommonSpr", "Id_Type = :K AND Upper(Code) = :C", params)) r.Append();
//   r.Set("NAME", Variant("x"));
//   r.Post();

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "platform/db/Field.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class TShop;
class TcsViewQuery;

class TImportRecord {
public:
    TImportRecord();
    ~TImportRecord();
    TImportRecord(TImportRecord&&) noexcept;
    TImportRecord& operator=(TImportRecord&&) noexcept;

    // Reads the first row of Table under the condition (bound SQL made by
    // the caller from checked names); true when there is one. Raises for a
    // table the catalogue does not have.
    bool Open(TShop& Shop, const std::string& Table, const std::string& Where, const TSqlParamValues& Params);
    // The record becomes a new row of Table (a table with an Id) with
    // nothing read: the columns are those the run learnt from its first
    // record of the table.
    void OpenNew(TShop& Shop, const std::string& Table);
    // The record becomes a new row (the columns start empty).
    void Append();
    bool IsNew() const { return isNew_; }
    bool Found() const { return found_; }

    const std::string& Table() const { return table_; }
    // The table's columns (upper case) and their types.
    using TColumnTypes = std::map<std::string, qx::db::FieldType, std::less<>>;
    using TColumnValues = std::map<std::string, qx::db::Value, std::less<>>;
    const TColumnTypes& Columns() const;
    bool HasColumn(std::string_view Column) const;
    qx::db::FieldType TypeOf(std::string_view Column) const;
    // The value to be written, else the stored one (Null when none).
    qx::db::Value Get(std::string_view Column) const;
    const qx::db::Value& Stored(std::string_view Column) const;
    void Set(std::string_view Column, qx::db::Value Value);
    // The columns given since the record was read.
    const TColumnValues& Given() const { return values_; }
    bool Dirty() const { return !values_.empty(); }
    int64_t Id() const;

    // Writes the record: an INSERT of the given columns for a new one, an
    // UPDATE of them by Id otherwise. Raises on a database error.
    void Post();
    // The query on the stored row, for the conditions of "<IF>" blocks (null
    // or closed for a new record).
    const qx::db::DataSet* Query() const;

private:
    void postNew();

    TShop* shop_ = nullptr;
    std::string table_;
    // Shared by the run's records of the table.
    std::shared_ptr<const TColumnTypes> types_;
    TColumnValues stored_, values_;
    std::unique_ptr<TcsViewQuery> query_;
    bool isNew_ = false, found_ = false;
};

// A read of an import (as SelectRows on the main connection), prepared at
// its first use and kept for the run's later lines.
TSelectedRows ImportSelect(TShop& Shop, const std::string& Sql, const TSqlParamValues& Params = {});
// Frees the statements the records of an import kept prepared (at the end
// of a run: the records of the next one prepare theirs again).
void ReleaseImportStatements(TShop& Shop);

// A value of the file that its column cannot hold as written: a whole
// number beyond what an integer column holds, or one a floating column would
// change. The statement is refused with the reason; nothing of it is written.
struct TImportValueRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A text of the file as a value of a column's type: numbers through the
// lenient conversion, whole numbers exactly (TImportValueRefused for one the
// column would change), dates and times by value, texts as they are.
qx::db::Value ImportValueOfType(qx::db::FieldType Type, const std::string& Text);
// Whether Text would change the stored value: numbers compared as
// "0.00####", texts with the stored text trimmed, dates by value; BLOB and
// other columns always change.
bool ImportValueChanges(qx::db::FieldType Type, const qx::db::Value& Stored, const std::string& Text);

// Whether a write was refused by the unique origin key Index: another
// workstation holds the same origin, its write committed or still open.
bool OriginKeyTaken(const std::exception& Error, std::string_view Index);

// A condition of a file ("COL = 5 AND NAME = 'A'") as bound SQL over the
// columns of Table: only column = value terms joined by AND, names checked
// against the catalogue, values bound; false for anything else.
bool ImportBoundCondition(const std::string& Table, const std::string& Condition, std::string& Sql,
                          TSqlParamValues& Params);
