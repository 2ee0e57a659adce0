#pragma once

// What the allocations through the window TfrmDocByPlat share: the
// workstation's working table of one allocation, the readers of the rows
// the database gives, and the write step that replaces a payment's links by
// the parts the user confirmed.

#include "core/data/AppExceptionHandler.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "payments/DocByPlat.h"
#include "payments/PlatByDoc.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/db/SqlText.h"
#include "platform/db/Value.h"
#include "platform/value/DateTime.h"
#include "trade/core/Shop.h"

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class TcsCurrency;

namespace payments_alloc {

using qx::db::Value;

inline double vnum(const Value& V) { return V.isNull() ? 0.0 : V.asDouble(); }
inline std::string vstr(const Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }
inline TDateTime vdate(const Value& V) { return V.isNull() ? TDateTime() : V.asDateTime(); }
inline Value dateParam(const Value& V) { return V.isNull() ? Value() : Value(V.asDateTime()); }

// A working table of one allocation in the workstation's local database:
// a name of its own (two windows never share one), dropped when the
// allocation ends, whatever way it ends.
class TAllocTable {
public:
    TAllocTable(TShop& Shop, const std::string& Base) {
        static std::atomic<int> counter{0};
        db_ = &LocalDatabaseOfFolder(Shop.TempDir, own_);
        Name = Base + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        if (!ClearLocalTableFile(*db_, Name)) throw std::runtime_error(Name);
        // Only this allocation reads the table, and a file of its name left
        // by a crash is cleared above before use: it is written unsynced.
        db_->setScratch(Name);
    }
    ~TAllocTable() {
        EndFill(false);
        if (Table) Table->close();
        Table.reset();
        try {
            if (db_->tableExists(Name)) db_->dropTable(Name);
        } catch (const std::exception& e) {
            LogSwallowedError("the allocation's working table " + Name + ": " + e.what());
        }
    }
    TAllocTable(const TAllocTable&) = delete;
    TAllocTable& operator=(const TAllocTable&) = delete;

    qx::db::LocalDatabase& Db() { return *db_; }
    std::string Folder() const { return db_->folder().string() + "/"; }

    // False when the table cannot be made.
    bool Create(const std::string& Columns, const std::vector<std::string>& Indexes) {
        try {
            db_->execSql("CREATE TABLE " + Name + " (" + Columns + ")");
            // The indexes are built over the rows once they are in (Open),
            // not kept up to date row by row.
            indexes_ = Indexes;
            return true;
        } catch (const std::exception& e) {
            LogSwallowedError("the allocation's working table " + Name + ": " + e.what());
            return false;
        }
    }
    // The rows go in as one local transaction through one statement prepared
    // for their columns (not one written and synced file per row); Open()
    // commits them. Statements of the table's own may run between them.
    void Insert(const std::vector<std::pair<std::string, Value>>& Row) {
        std::vector<std::string> names;
        std::vector<Value> values;
        for (const auto& [n, v] : Row) {
            names.push_back(n);
            values.push_back(v);
        }
        Insert(names, std::move(values));
    }
    // The same with the columns named apart (kept for the next rows).
    void Insert(const std::vector<std::string>& Names, std::vector<Value> Values) {
        if (!filling_) {
            ownTx_ = !db_->inTransaction();
            if (ownTx_) db_->startTransaction({Name});
            filling_ = true;
        }
        if (!insert_ || Names != insertNames_) prepareInsert(Names);
        insert_->run(Values);
        // The row as the table holds it, so that Open() need not read it back.
        qx::db::LocalTable::WrittenRow written{db_->lastInsertRowId(), std::vector<Value>(fieldCount_)};
        for (size_t i = 0; i < Values.size(); ++i)
            if (slots_[i] >= 0) written.Values[static_cast<size_t>(slots_[i])] = std::move(Values[i]);
        written_.push_back(std::move(written));
        writesAfter_ = db_->writeCount();
    }
    // The table opened over the rows written (read from its file only where
    // other statements changed it since).
    qx::db::LocalTable& Open() {
        const bool current = db_->writeCount() == writesAfter_;
        // Index names are the database's: each table prefixes its own.
        for (const std::string& i : indexes_)
            db_->execSql("CREATE INDEX " + Name + "_" + i + " ON " + Name + " (" + i + ")");
        indexes_.clear();
        if (current) writesAfter_ = db_->writeCount();
        EndFill(true);
        Table = std::make_unique<qx::db::LocalTable>(*db_, Name);
        Table->setExclusive(true);
        Table->openWritten(std::move(written_), writesAfter_);
        written_.clear();
        return *Table;
    }

    std::string Name;
    std::unique_ptr<qx::db::LocalTable> Table;

private:
    // Ends the filling: its rows kept (Keep) or, when the allocation stops
    // half-way, given up with the table.
    void EndFill(bool Keep) {
        insert_.reset();
        if (!filling_) return;
        filling_ = false;
        if (!ownTx_) return;
        if (Keep) db_->commit();
        else
            try {
                db_->rollback();
            } catch (const std::exception& e) {
                LogSwallowedError("the allocation's working table " + Name + ": " + e.what());
            }
    }

    void prepareInsert(const std::vector<std::string>& Names) {
        insert_.reset();
        insertNames_.clear();
        std::string names, marks;
        for (const std::string& n : Names) {
            names += (names.empty() ? "" : ", ") + n;
            marks += (marks.empty() ? ":" : ", :") + n;
        }
        insert_ = db_->prepareRepeated("INSERT INTO " + Name + " (" + names + ") VALUES (" + marks + ")");
        insertNames_ = Names;
        // Where each column stands among the table's fields.
        const std::vector<qx::db::FieldDef> fields = db_->tableFields(Name);
        fieldCount_ = fields.size();
        slots_.assign(Names.size(), -1);
        for (size_t i = 0; i < Names.size(); ++i)
            for (size_t k = 0; k < fields.size(); ++k)
                if (qx::db::sameName(fields[k].name, Names[i])) slots_[i] = static_cast<int>(k);
    }

    qx::db::LocalDatabase* db_ = nullptr;
    std::unique_ptr<qx::db::LocalDatabase> own_;
    std::unique_ptr<qx::db::LocalDatabase::Repeated> insert_;
    std::vector<std::string> insertNames_;
    std::vector<int> slots_;
    size_t fieldCount_ = 0;
    std::vector<qx::db::LocalTable::WrittenRow> written_;
    std::vector<std::string> indexes_;
    uint64_t writesAfter_ = 0;
    bool filling_ = false, ownTx_ = false;
};

// The window lets go of the rows before they are dropped.
struct TDetachRows {
    TfrmDocByPlat& Form;
    ~TDetachRows() {
        Form.dat.setDataSet(nullptr);
        Form.dat2.setDataSet(nullptr);
    }
};

// How the parts of a working table become links. Each row names the other
// document of its link in RowId; rows of one document (a document with
// several terms of payment) give one link of their parts' sum.
struct TLinkRewrite {
    std::string RowId = "IdDoc";
    // The (IdDoc, IdPlat) pair of the link of a row's document.
    std::function<std::pair<int, int>(int RowId)> Pair;
    std::string DeleteNote, AddNote;
    // The link of a part; the table stands on the document's first row.
    std::function<TPlatLink(int RowId, double Part, qx::db::DataSet& Row)> Link;
    // The window's rows were read before it was shown; another workstation
    // may have changed what they say since. The links of the side every row
    // shares (the payment, or the document of the advances) as they were
    // read before the rows (LinksPrint) must still be there, with that
    // side's row held; else the change is refused with ChangedElsewhere.
    std::function<std::string()> Links;
    std::string LinksPrint;
    std::string ChangedElsewhere;
    // What the other side of a row's link has left now (without the shared
    // side's links), with its row held; unset where the rows cannot be
    // compared one by one. A row that takes more than it had, where others
    // took some of its rest (SaldoDoc) meanwhile, is refused with
    // TakenElsewhere and the row's number and date.
    std::function<double(int RowId)> RestNow;
    std::string TakenElsewhere = kDocPaidElsewhere;
};

// The links of a payment (Column "IdPlat") or of a document ("IdDoc") as
// one text: any change of them (a link added, removed or changed) changes it.
std::string LinksPrintOf(TqxSqlConnection& Connection, const std::string& Column, int Id);

// What a document has left to be paid now without the links of one payment
// of a kind, with the document's row held: Summa (with Summa2 where asked)
// less what others paid and less the returns; or the same in its currency.
// Rounded to Digits, as the window's rows are.
double DocumentRestNow(TShopPlatByDoc& Pay, TqxSqlConnection& Connection, int IdDoc, int IdPlat, int Kind,
                       bool WithSumma2, bool InCurrency, int Digits);
// What a payment has left to allocate now without its links to one document
// (kind Kind), with the payment's row held: its sum (with Summa2 where
// asked) less what it gave to others; rounded as DocumentRestNow.
double PaymentRestNow(TShopPlatByDoc& Pay, TqxSqlConnection& Connection, int IdPlat, int IdDoc, int Kind,
                      bool WithSumma2, bool InCurrency, int Digits);


// The write step of an allocation: the links of the rows that had a part
// (WasSumma) and may change (IsReadOnly below 1) are deleted, then every
// such row with a part (SummaPlat above 0) gets its link. Runs inside the
// caller's change; a refused delete or insert throws, so the caller's change
// rolls back whole, and so does what another workstation changed since the
// rows were read (see TLinkRewrite). The ids (RowId) of the documents touched.
std::set<int> RewriteLinks(TShopPlatByDoc& Pay, qx::db::DataSet& Rows, const TLinkRewrite& How);

// The amount of a link from a part of the payment: a part in a currency is
// converted at the payment's rate (rounded to kopecks) and kept beside it.
void SetLinkAmount(TPlatLink& Link, double Part, bool InCurrency, TcsCurrency& Currencies, int IdCurrency,
                   double CursV);

constexpr const char* kAllocError = "Ошибка при процедуре разноски платежей. Текст ошибки: ";
// Where a payment's sides get the kind of counterparty that the allocation
// looks for: said under the refusal that names the sides.
constexpr const char* kCounterpartyKindPlace =
    "\n\nВид контрагента (поставщик или покупатель) задается для объекта учета: \"Настройка\" > "
    "\"Объекты учета\" > \"Изменить\" > страница \"Платежи\" > \"Вид контрагента\"";
constexpr const char* kDeleteError = "Ошибка при попытке выполнить удаление старых записей";

} // namespace payments_alloc
