#pragma once

// The working state of one document save and the steps of the records that
// depend on the rows (ShopDocSaveParts.cpp). Only the save uses it.

#include "documents/ShopDocSave.h"

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "platform/db/Value.h"
#include "trade/core/ShopChangeCena.h"

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TShop;
class TShopDoc;
class TShopLabel;
class TqxSqlConnection;
class TcsViewQuery;
namespace qx::db {
class Statement;
}

namespace docsave {

using TParams = std::vector<std::pair<std::string, qx::db::Value>>;

// One row of a local table as it was read (column names case-blind).
class TLocalRow {
public:
    // The column names of the rows read from one table, shared by them.
    struct Columns;
    static TLocalRow read(const qx::db::DataSet& Rows);
    // As read, sharing the column names with the rows read before it from
    // the same table (Shared is filled by the first).
    static TLocalRow read(const qx::db::DataSet& Rows, std::shared_ptr<Columns>& Shared);
    bool has(std::string_view Name) const;
    // Null when the column is missing or empty.
    const qx::db::Value* find(std::string_view Name) const;
    Currency money(std::string_view Name) const;
    double num(std::string_view Name) const;
    int integer(std::string_view Name) const;
    std::string text(std::string_view Name) const;
    qx::db::Value value(std::string_view Name) const;
    void set(std::string_view Name, qx::db::Value Value);

private:
    const qx::db::Value* slot(std::string_view Name) const;
    std::shared_ptr<Columns> columns_;
    std::vector<qx::db::Value> values_;
    // Values set under names the table does not have (upper-cased).
    std::map<std::string, qx::db::Value, std::less<>> extra_;
};

// The rows of a local table in IdRow order; Each (when given) may add to a
// row while the table stands on it.
std::vector<TLocalRow> readRows(qx::db::DataSet& Rows,
                                const std::function<void(const qx::db::DataSet&, TLocalRow&)>& Each = {});
qx::db::Value moneyValue(Currency c);

// How a column of Doc keeps its values: enough to tell whether writing a
// value would change what is stored.
struct TStoredColumn {
    // ScaledDouble: a NUMERIC kept as a double (dialect 1), read raw.
    enum class Kind { Other, Integer, Double, ScaledDouble, ScaledInteger, Text };
    Kind kind = Kind::Other;
    int scale = 0;  // decimals of a scaled kind
};

// The document's rows as stored before the save wrote them, read in one
// statement when a row first needs them.
struct TStoredRows {
    bool loaded = false;
    std::unordered_map<std::string, size_t> index;  // upper-case column name -> position
    std::vector<TStoredColumn> columns;
    std::unordered_map<int, std::vector<qx::db::Value>> rows;
    std::vector<int> ids;  // every stored row, as read
};

struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view Name) const { return std::hash<std::string_view>{}(Name); }
};

// A column the row writer writes, found once per save by the name it is
// written under.
struct TWriteColumn {
    std::string name;  // as written
    uint16_t id = 0;   // order of first use in the save
    bool inDoc = false;
    bool storedKnown = false;
    size_t storedPos = 0;  // in a stored row; 0: not read
};

// An UPDATE of a stored row that writes some of its columns, prepared once
// per save; Params gives the place of each written column's parameter.
struct TRowUpdate {
    TcsViewQuery* query = nullptr;
    std::vector<size_t> params;
    size_t idParam = 0, idDocParam = 0;
};

struct TSaveContext {
    TSaveContext(TShopDoc& Doc, TShop& Shop, TqxSqlConnection& Conn) : doc(Doc), shop(Shop), conn(Conn) {}

    TShopDoc& doc;
    TShop& shop;
    TqxSqlConnection& conn;
    const TDocSaveArgs* args = nullptr;
    TTotalSum* totals = nullptr;
    int idDoc = 0;
    // The debit side's group, and the price kind read afresh.
    int idShop = 0;
    int kindCena = 1;
    // "Cena" or "CenaOutNDS": the price the costs are spread over.
    std::string fieldCenaIn = "Cena";
    double costS1 = 0, costS2 = 0;
    // The header as stored when the save began.
    TLocalRow header;
    std::vector<std::string> keptRows;
    // Lines of the exchange file and messages, kept for after the commit.
    std::vector<std::string> exchangeLines;
    std::vector<std::pair<int, std::string>> messages;  // (kind: 0 info, 1 warning, 2 error), text
    bool committed = false;
    // The goods of the revaluation act collected during the rows.
    std::vector<TShopChangeCena::TActRow> actRows;

    int64_t exec(const std::string& Sql, const TParams& Params = {});
    std::unique_ptr<TcsViewQuery> select(const std::string& Sql, const TParams& Params = {});
    // The first row of a select run often in one save (prepared once, run in
    // the save's transaction); none when it finds nothing.
    std::optional<std::vector<qx::db::Value>> firstRow(const std::string& Sql, const TParams& Params = {});
    TShopLabel& goods();
    // A row of the document as stored before the save touched it; none for
    // a row that is not the document's or that the save wrote or removed
    // already (forgetStoredRow).
    const std::vector<qx::db::Value>* storedRow(int IdRow);
    // Reads the stored rows and the last purchase prices of their goods
    // (once per save).
    void loadStored();
    void forgetStoredRow(int IdRow) { stored.rows.erase(IdRow); }
    TStoredRows stored;
    // The last purchase price of a goods item in a group, read for all
    // goods of the stored rows in one statement; a goods item whose prices
    // the save changes is read on its own again.
    Currency lastPurchasePrice(int IdLabel, int IdShop);
    // The goods' price writes of a save: each forgets the goods item's last
    // purchase price read before, so that it is read again after the write.
    bool setLastPurchasePrice(int IdShop, int IdLabel, Currency Value, int IdCurrency, TDateTime Date,
                              std::string_view Remark);
    bool setPriceAndRecalc(int IdShop, int IdLabel, std::string_view FieldName, Currency Value, TDateTime Date,
                           std::string_view Remark);
    TWriteColumn& writeColumn(std::string_view Name);
    // The place of a written column in a stored row (0: not read).
    size_t storedPos(TWriteColumn& Column);
    // The columns of a row in the order the row writer puts them, the same
    // for every row of a save: each is found by its name once.
    std::vector<TWriteColumn*> rowPlan;
    // The UPDATEs of stored rows that write some of their columns, by the
    // ids of those columns; allUpdates the ones that write every column.
    std::map<std::string, TRowUpdate, std::less<>> partialUpdates;
    std::map<std::string, TRowUpdate, std::less<>> allUpdates;
    // The statement exec runs for a text, prepared once per save.
    TcsViewQuery& statement(const std::string& Sql);
    std::unordered_map<std::string, TWriteColumn, TNameHash, std::equal_to<>> writeColumns;
    std::unordered_map<int, Currency> lastPurchase;
    // Upper-case column names of a table of the database.
    const std::set<std::string>& tableColumns(const std::string& Table);
    int headerInt(std::string_view Name) const { return header.integer(Name); }
    std::string headerText(std::string_view Name) const;
    TDateTime headerDate() const;
    // The group (IdShop) of an object of accounting.
    int typeOperShop(int IdType);
    // VAT amounts: 4 decimals with isCalcNDSW4Digit, else 2.
    Currency roundVat(Currency Value) const;

    // Statements run by exec, prepared once per save (a save of many rows
    // runs the same few statements for each).
    std::map<std::string, std::unique_ptr<TcsViewQuery>> statements;
    std::map<std::string, std::unique_ptr<qx::db::Statement>> rowStatements;
    std::unique_ptr<TShopLabel> ownGoods;
    std::map<std::string, std::set<std::string>> columns;
    // The step trace of the save (nothing while it is off).
    std::function<void(const std::string&)> trace;
    void step(const std::string& Step) const {
        if (trace) trace(Step);
    }
    // The save's wait window; a step the user is shown is traced as well.
    std::function<void(const std::string&)> wait;
    void show(const std::string& Text) const {
        step(Text);
        if (wait) wait(Text);
    }
};

void addRowToTotals(TSaveContext& c, const TLocalRow& r);
void addCostToTotals(TSaveContext& c, const TLocalRow& z);

// Steps of the dependent records, at their places in the save; all but
// afterCommit run inside the save's transaction and raise on failure.
// Before the rows: the draft revaluation acts and the old batch rows of
// the document go.
void beforeRows(TSaveContext& c);
// A row was written to Doc: the last purchase price.
void afterRowWritten(TSaveContext& c, const TLocalRow& r, int IdRow);
// A row reached the totals: the accounting-price check.
void rowChecked(TSaveContext& c, const TLocalRow& r, int IdRow);
// A row was kept: its batch rows and its exchange line.
void rowKept(TSaveContext& c, const TLocalRow& r, int IdRow);
// After the rows: cells, batches of an incoming document, the revaluation
// act.
void afterRows(TSaveContext& c, const std::vector<TLocalRow>& Rows);
// After the commit: the exchange lines and the messages.
void afterCommit(TSaveContext& c);

} // namespace docsave
