// The rows of the script document object: the local rows table of the
// workstation, loaded from saved documents, walked and changed by the
// script, totalled, checked and finally merged into Doc.

#include "documents/csDocument.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csViewQuery.h"
#include "documents/DocRowCalc.h"
#include "documents/ShopDoc.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "platform/db/FieldReaders.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace {

// Error texts start with one of these, so a message names the operation that refused.
const char* const kPrefixItog = "TcsDocument.CalcItogSummaByRow (Расчет итоговых сумм в документе): ";
const char* const kPrefixCheckRow = "TcsDocument.CheckDocRow (Проверка строк документа): ";
const char* const kPrefixRecalcLocal = "TcsDocument.RecalcNalogByRowInLocal (Пересчет налогов в документе): ";
const char* const kPrefixReadRow = "TcsDocument.ReadDocRow (Чтение строк документа): ";

// A row just appended and not yet posted counts as being edited, the same as one opened by edit().
bool csRowEditing(const qx::db::DataSet& d) {
    return d.state() == qx::db::DataSetState::Edit || d.state() == qx::db::DataSetState::Insert;
}

// A column that is absent or null reads as zero, so totals can ask for columns the local table may
// not have. The raw currency value is taken over without passing through double.
Currency csRowMoney(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

// Zero for an absent or null column, so a caller can't tell it from a stored 0.
double csRowNumber(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

// Copies a field when both sides have it.
} // namespace

// Returns the database the local rows table lives in. A registered DBTEMP is used if its folder is
// the same directory as TempDir; otherwise the object keeps one of its own and replaces it once
// TempDir points elsewhere. Replacing destroys the old one, so a table still bound to it has to be
// released first.
qx::db::LocalDatabase& TcsDocument::localDatabase() {
    std::error_code ec;
    // equivalent() with an error code gives false for a path that can't be examined, so a missing
    // folder leads to the next choice and not to an exception.
    if (qx::db::LocalDatabase* local = FindLocalDatabase("DBTEMP"))
        if (std::filesystem::equivalent(local->folder(), shop_.TempDir, ec)) return *local;
    if (!ownLocal_ || !std::filesystem::equivalent(ownLocal_->folder(), shop_.TempDir, ec))
        ownLocal_ = std::make_unique<qx::db::LocalDatabase>(shop_.TempDir);
    return *ownLocal_;
}

// LocalTableName is emptied first and filled only after the rows table has been made, so
// ClearLocalTable and DeleteLocalTable can take an empty name to mean that there is nothing to
// empty or drop.
bool TcsDocument::CreateLocalTable() {
    LocalTableName.clear();
    std::string name;
    if (!ShopDocOf(shop_).CreateLocalRowsTable("d_", name, "IdRow", nullptr, Moves)) return false;
    LocalTableName = name;
    // The old table goes before localDatabase() is called, because that call may destroy the
    // database the old table belongs to.
    localTable_.reset();
    localTable_ = std::make_unique<qx::db::LocalTable>(localDatabase(), name);
    // Set before opening: rows are then walked in IdRow order, not by nRow.
    localTable_->setIndexFieldNames("IdRow");
    localTable_->open();
    return true;
}

// Returns false only if there was no table object. Trouble while dropping the table does not
// change the result, and localTable_ ends up null, which is what the other methods test.
bool TcsDocument::DeleteLocalTable() {
    if (!localTable_) return false;
    localTable_->close();
    if (!LocalTableName.empty()) {
        // The reference is taken while the table object still exists; the database itself is not
        // owned by the table, so it outlives the reset below.
        qx::db::LocalDatabase& local = localTable_->database();
        localTable_.reset();
        try {
            if (local.tableExists(LocalTableName)) local.dropTable(LocalTableName);
        } catch (const std::exception&) {
            std::error_code ec;
            // If the drop throws, the table's file is removed directly; a failure here goes into
            // ec and is ignored.
            std::filesystem::remove(local.tableFile(LocalTableName), ec);
        }
    }
    localTable_.reset();
    return true;
}

// Empties the table but leaves it closed, so CheckCanUserDocRow, and with it rowGuard, refuses row
// operations until ReadDocRow or CreateLocalTable opens a table again.
bool TcsDocument::ClearLocalTable() {
    if (LocalTableName.empty() || !localTable_ || !localTable_->exists()) {
        if (localTable_) localTable_->close();
        return false;
    }
    localTable_->close();
    // The exclusive flag is switched while the table is closed, both on and off, so the next
    // ordinary open is a shared one.
    localTable_->setExclusive(true);
    localTable_->open();
    localTable_->emptyTable();
    localTable_->close();
    localTable_->setExclusive(false);
    return true;
}

// False for a simple document and for a missing or closed table. With DoCancelIfEditState the
// changes of a row not yet posted are lost.
bool TcsDocument::CheckCanUserDocRow(bool DoCancelIfEditState) {
    if (!localTable_ || IsSimpleDocument || !localTable_->active()) return false;
    if (DoCancelIfEditState && csRowEditing(*localTable_)) localTable_->cancel();
    return true;
}

// Works in two modes. Loading the document's own rows into an empty table keeps their ids and
// marks them unchanged; otherwise the rows are added as new ones behind those already there, with
// fresh ids. With a highest NRow of 7, three added rows get 8, 9 and 10.
bool TcsDocument::ReadDocRow(int IdDocSource) {
    if (!localTable_ || IsSimpleDocument) {
        setError(std::string(kPrefixReadRow) + "Требуется документ товародвижения");
        return false;
    }
    if (IdDocSource == 0) return false;
    qx::db::LocalTable& t = *localTable_;
    if (!t.active()) t.open();
    if (csRowEditing(t)) t.cancel();
    CountRow = 0;
    t.first();
    // Tested after the cancel above, so a half-entered row does not make an empty table look
    // filled. Reading the own document a second time into a filled table therefore adds copies.
    const bool own = t.isEmpty() && IdDocSource == IdDocument;
    int counter = 0;
    if (own) {
        // OldKol is the quantity of the document as loaded, so it starts over only on an own
        // reading; added rows don't touch it.
        OldKol = 0;
    } else {
        const qx::db::Value max =
            t.database().selectValue("SELECT MAX(NRow) AS Max_NRow FROM \"" + LocalTableName + "\" ");
        // MAX over an empty table is null, and numbering then starts at 1.
        counter = max.isNull() ? 0 : static_cast<int>(max.asInt64());
    }
    openRows(IdDocSource);
    rows_->open();
    qx::db::DataSet& r = *rows_;
    SkippedRowIds.clear();
    // What each local row takes from the stored row: the local column and
    // the stored field, found once.
    std::vector<std::pair<qx::db::Field*, const qx::db::Field*>> copies;
    // A column that one side lacks is passed over silently, so the same list serves tables created
    // with different price and tax settings.
    auto plan = [&](const char* From, const char* To) {
        const qx::db::Field* src = r.findField(From);
        qx::db::Field* dst = t.findField(To);
        if (src && dst) copies.emplace_back(dst, src);
    };
    plan("IdLabel", "IdLabel");
    plan("Label_Code", "Code");
    plan("Label_Name", "name");
    for (const char* n : {"CenaSeb", "SummaSeb", "Kol", "InputKol", "InputKolLarge", "KoefLarge", "Ed"}) plan(n, n);
    if (Moves.UseCena1) {
        for (const char* n :
             {"Cena", "Summa", "CenaPrice", "NPrice", "Skidka", "CenaP", "Nakidka", "IsNP", "NP", "SummaNP", "SummaOutNP"})
            plan(n, n);
        // The VAT columns need both UseCena1 and CalcNDS; with UseCena1 off they are not read even
        // if CalcNDS is on.
        if (Moves.CalcNDS)
            for (const char* n : {"NDS", "SummaNDS", "CenaOutNDS", "SummaOutNDS"}) plan(n, n);
    }
    if (Moves.UseCena2)
        for (const char* n : {"Cena_Nac", "Summa_Nac", "Proc_Nac", "Cena_R"}) plan(n, n);
    for (const char* n : {"SummaByInvoice", "SummaV", "CenaV", "Prim", "IdDocBack", "IdRowBack", "KolBack", "KolInvoiceOut",
                          "KolNoActual", "IdRowInvoice", "IdDocInvoice"})
        plan(n, n);
    // Without handlers on the local rows a row is one INSERT (the table is
    // read again once at the end); numeric columns start at 0 as an
    // appended row's do.
    const bool direct = !t.beforePost && !t.afterPost;
    std::string insertSql, zeroSql;
    std::vector<qx::db::Value> blank;
    std::vector<size_t> copyAt;
    size_t idRowAt = 0, isEditAt = 0, nRowAt = 0;
    if (direct) {
        std::vector<std::string> columns;
        std::map<std::string, size_t> at;
        // Gives a column its place in the INSERT. Names are matched in upper case and a repeated
        // one returns its first place, as a column may stand in the statement once only. IdRow,
        // IsEdit and nRow take places 0 to 2, so the first copied column gets 3 and is bound as
        // :p3.
        auto column = [&](const std::string& Name, qx::db::Value Initial) {
            const std::string key = UpperCaseRus(Name);
            auto it = at.find(key);
            if (it != at.end()) return it->second;
            at[key] = columns.size();
            columns.push_back(Name);
            blank.push_back(std::move(Initial));
            return columns.size() - 1;
        };
        idRowAt = column(t["IdRow"].name(), qx::db::Value::null());
        isEditAt = column(t["IsEdit"].name(), qx::db::Value::null());
        nRowAt = column(t["nRow"].name(), qx::db::Value::null());
        for (const auto& [dst, src] : copies) copyAt.push_back(column(dst->name(), qx::db::Value::null()));
        std::string names, values;
        for (size_t i = 0; i < columns.size(); ++i) {
            names += (i ? ", \"" : "\"") + columns[i] + "\"";
            values += (i ? ", :p" : ":p") + std::to_string(i);
        }
        insertSql = "INSERT INTO \"" + LocalTableName + "\" (" + names + ") VALUES (" + values + ")";
        // The numeric columns no row gave a value: 0, in one statement
        // over the rows of this reading.
        std::string zeros;
        // Every numeric column is listed, copied ones too: COALESCE leaves a real value alone and
        // turns a null taken from the stored row into 0.
        for (int i = 0; i < t.fieldCount(); ++i) {
            const qx::db::Field& f = t.field(i);
            const qx::db::FieldType ft = f.type();
            if (ft == qx::db::FieldType::SmallInt || ft == qx::db::FieldType::Integer || ft == qx::db::FieldType::Float ||
                ft == qx::db::FieldType::Currency)
                zeros += (zeros.empty() ? "\"" : ", \"") + f.name() + "\" = COALESCE(\"" + f.name() + "\", 0)";
        }
        if (!zeros.empty())
            zeroSql = "UPDATE \"" + LocalTableName + "\" SET " + zeros + " WHERE \"" + t["nRow"].name() + "\" > :FirstRow";
    }
    // The highest number before this reading; the zeroing statement touches only rows numbered
    // above it, so rows already in the table stay as they are.
    const int rowsBefore = counter;
    // The rows go in as one local transaction (a large document is written
    // once, not once per row), nothing of them on a failure.
    qx::db::LocalDatabase& local = t.database();
    // If a transaction is already running, its owner commits or rolls back; this method ends only
    // one it has started.
    const bool ownLocalTx = !local.inTransaction();
    if (ownLocalTx) local.startTransaction({LocalTableName});
    t.disableControls();
    std::unique_ptr<qx::db::LocalDatabase::Repeated> insert;
    try {
        // One statement prepared for all the rows.
        if (direct) insert = local.prepareRepeated(insertSql);
        for (r.first(); !r.eof(); r.next()) {
            // Raised before the skip below, so left-out rows leave gaps. Quantities 5, 0 and 3
            // give local rows numbered 1 and 3, and LastNRow becomes 3.
            ++counter;
            if (own && SkipEmptyOwnRows && csRowNumber(r, "Kol") <= 0) {
                // Shown to nobody and gone with the save, as any row brought to
                // nothing; it still counts for the numbering and the opening log.
                SkippedRowIds.push_back(static_cast<int>(r["Id"].asInteger()));
                OldKol += csRowNumber(r, "Kol");
                continue;
            }
            // The stored id must be kept for own rows, since mergeRows finds the row in Doc by it;
            // a row from another document would otherwise clash with its source.
            const int idRow = own ? static_cast<int>(r["Id"].asInteger()) : shop_.GenId->NextId("DOC");
            // The mark mergeRows acts on: 0 is as saved, 1 is changed and gets updated, 2 is new
            // and gets appended.
            const int isEdit = own ? 0 : 2;
            if (direct) {
                // Starting from the blank row keeps values of the previous row from being carried
                // over.
                std::vector<qx::db::Value> v = blank;
                v[idRowAt] = qx::db::Value(idRow);
                v[isEditAt] = qx::db::Value(isEdit);
                for (size_t i = 0; i < copies.size(); ++i) v[copyAt[i]] = copies[i].second->value();
                v[nRowAt] = qx::db::Value(counter);
                insert->run(v);
            } else {
                t.append();
                NullNumericFieldsToZero(t);
                t["IdRow"].setAsInteger(idRow);
                t["IsEdit"].setAsInteger(isEdit);
                for (const auto& [dst, src] : copies) dst->setValue(src->value());
                t["nRow"].setAsInteger(counter);
                t.post();
            }
            if (own) OldKol += csRowNumber(r, "Kol");
        }
        // Still inside the transaction, so rows are never committed with their numeric columns
        // half filled.
        if (!zeroSql.empty()) {
            qx::db::Params p;
            p.set("FirstRow", qx::db::Value(rowsBefore));
            local.execSql(zeroSql, p);
        }
        // The prepared statement is released before the transaction ends, here and in the failure
        // branch.
        insert.reset();
        if (ownLocalTx) local.commit();
    } catch (...) {
        // Order on failure: release the statement, drop a half-appended row, undo the transaction,
        // then refresh so the data set shows what the table really holds. The exception goes on to
        // the caller.
        insert.reset();
        if (csRowEditing(t)) t.cancel();
        if (ownLocalTx) local.rollback();
        t.enableControls();
        t.refresh();
        throw;
    }
    // The INSERTs went past the data set, so without this the count below would miss the new rows.
    if (direct) t.refresh();
    t.enableControls();
    rows_->close();
    // LastNRow includes rows that were left out, while CountRow is counted from the table: it
    // leaves those out and includes rows that were there before.
    LastNRow = counter;
    CountRow = 0;
    for (t.first(); !t.eof(); t.next()) ++CountRow;
    t.first();
    return true;
}

// Stops at the first row without a goods item and leaves the table on it; only a full pass returns
// to the first row. Document and state errors also go to setError, while a bad row is reported in
// ErrorText alone.
bool TcsDocument::CheckDocRow(std::string& ErrorText) {
    ErrorText.clear();
    if (IdDocument <= 0 || !Header() || !Header()->active() || qx::db::intOf(*Header(), "Id") != IdDocument) {
        setError(std::string(kPrefixCheckRow) + "Не найдено документа для обработки (IdDocument=0)");
        ErrorText = ErrorMessage;
        return false;
    }
    if (GetHeaderState() == 0) {
        setError(std::string(kPrefixCheckRow) + "Документ должен быть в состоянии изменения");
        ErrorText = ErrorMessage;
        return false;
    }
    if (!localTable_ || IsSimpleDocument) {
        setError(std::string(kPrefixCheckRow) + "Требуется документ товародвижения");
        ErrorText = ErrorMessage;
        return false;
    }
    qx::db::LocalTable& t = *localTable_;
    // The rows are checked (and saved) as the file has them; reading 4,000
    // rows again is left out when nothing can have changed them.
    if (t.state() != qx::db::DataSetState::Browse || !t.current()) {
        t.close();
        t.open();
    }
    for (t.first(); !t.eof(); t.next()) {
        // Trimmed, so a code made of blanks counts as missing.
        const std::string code = Trim(t["Code"].asString());
        if (qx::db::intOf(t, "IdLabel") < 1 || code.empty()) {
            ErrorText = "Не найден товар в строке IdRow=" + std::to_string(qx::db::intOf(t, "IdRow")) + " " + "IdLabel=" +
                        std::to_string(qx::db::intOf(t, "IdLabel")) + " " + "CodeLabel=" + code + " ";
            return false;
        }
    }
    t.first();
    return true;
}

// Brings rows_ in line with the local table and builds the totals in the same walk. Nothing is
// written to the database here: rows_ is left open and SaveDocRow either applies or cancels the
// changes. The caller has checked that localTable_ exists.
bool TcsDocument::mergeRows(std::string& ErrorText) {
    clearTotals();
    qx::db::LocalTable& t = *localTable_;
    t.close();
    t.setIndexFieldNames("IdRow");
    t.open();
    openRows(IdDocument);
    rows_->open();
    // The whole document is fetched, as the locate and delete passes below must see all its saved
    // rows.
    rows_->fetchAll();
    qx::db::DataSet& r = *rows_;
    std::set<int> local;
    // The ids that are to survive; a saved row not among them is deleted below.
    for (t.first(); !t.eof(); t.next()) local.insert(qx::db::intOf(t, "IdRow"));

    auto fill = [&] {
        // Id and IdDoc are set after the bulk copy so that nothing copied can replace them. This
        // matters for rows taken from another document, which must end up under IdDocument.
        CopyRecordFields(t, r);
        r["Id"].setAsInteger(qx::db::intOf(t, "IdRow"));
        r["IdDoc"].setAsInteger(IdDocument);
        // A row whose entered quantities are both zero is stored as entered in single units: Kol
        // 12 gives InputKol 12.
        if (csRowNumber(t, "InputKol") == 0 && csRowNumber(t, "InputKolLarge") == 0)
            if (qx::db::Field* f = r.findField("InputKol")) f->setAsFloat(csRowNumber(t, "Kol"));
        r.post();
    };
    // A changed row must still be among the saved ones; checked before
    // anything changes.
    for (t.first(); !t.eof(); t.next())
        if (qx::db::intOf(t, "IsEdit") == 1 && !r.locate("Id", qx::db::Value(qx::db::intOf(t, "IdRow")))) {
            ErrorText = "Ошибка !!! Не найдена запись Doc.Id=" + std::to_string(qx::db::intOf(t, "IdRow"));
            return false;
        }
    // Saved rows the local table no longer has go, wherever they stand.
    for (r.first(); !r.eof();) {
        // Deleting brings up the following record by itself, so next() is called only for a kept
        // row; otherwise one would be jumped over. Rows that ReadDocRow left out are not in the
        // local table and go here as well.
        if (local.count(r["Id"].asInteger()) == 0) r.deleteRecord();
        else r.next();
    }
    for (t.first(); !t.eof(); t.next()) {
        const int isEdit = qx::db::intOf(t, "IsEdit");
        if (isEdit == 1) {
            // The result needs no test: the pass above found this id, and the deletion spared it
            // because it is in the local set.
            r.locate("Id", qx::db::Value(qx::db::intOf(t, "IdRow")));
            r.edit();
            fill();
        } else if (isEdit == 2) {
            r.append();
            fill();
        }
        // Rows marked 0 are not written but count in the totals like the others.
        ++CountRow;
        AllKol += Currency::fromDouble(csRowNumber(t, "Kol"));
        const Currency summa = csRowMoney(t, "Summa"), nds = csRowMoney(t, "SummaNDS");
        AllSumma += summa;
        AllSumma_Nac += csRowMoney(t, "Summa_Nac");
        AllSummaV += csRowNumber(t, "SummaV");
        AllSummaNDS += nds;
        AllSummaNP += csRowMoney(t, "SummaNP");
        // Splits the sums by VAT rate, an absent or null rate counting as 0. A row with Summa 110,
        // SummaNDS 10 and rate 10 adds 110 to AllSumma10 and 10 to AllSummaNDS10, besides the
        // overall sums. A row with some other rate is in the overall sums only. CalcItogSummaByRow
        // splits in the same way, so a change belongs in both.
        const double rate = csRowNumber(t, "NDS");
        if (rate == 0) AllSumma0 += summa;
        else if (rate == 10) AllSumma10 += summa, AllSummaNDS10 += nds;
        else if (rate == 18) AllSumma18 += summa, AllSummaNDS18 += nds;
        else if (rate == 20) AllSumma20 += summa, AllSummaNDS20 += nds;
    }
    t.first();
    return true;
}

// An unmet condition returns false with ErrorText empty; a merge that fails fills it. Checking the
// rows is not part of this method: that is CheckDocRow.
bool TcsDocument::SaveDocRow(std::string& ErrorText) {
    ErrorText.clear();
    clearTotals();
    if (IdDocument == 0 || IsSimpleDocument || GetHeaderState() == 0 || !localTable_) return false;
    // Opened before the merge so that reading the saved rows and writing them happen in one
    // transaction; commit is reached only after ApplyUpdates has returned.
    OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
    if (!mergeRows(ErrorText)) {
        // Drops the pending changes, so they can't be applied by a later use of rows_.
        rows_->cancelUpdates();
        rows_->close();
        return false;
    }
    rows_->ApplyUpdates();
    rows_->close();
    tx.commit();
    return true;
}

// The common entry check: the document first, then the header state, then the rows table, with the
// first failure reported under Prefix. With CurrentIdGuard the header must stand on IdDocument
// itself; without it a positive header Id is enough, and an empty header passes that part only in
// state 2.
bool TcsDocument::rowGuard(const std::string& Prefix, bool CancelEdit, bool CurrentIdGuard) {
    if (CurrentIdGuard) {
        if (IdDocument <= 0 || !Header() || !Header()->active() || qx::db::intOf(*Header(), "Id") != IdDocument) {
            setError(Prefix + "Не найдено документа для обработки (IdDocument=0)");
            return false;
        }
    } else if (IdDocument <= 0 || !Header() || !Header()->active() || (Header()->isEmpty() && GetHeaderState() != 2) ||
               qx::db::intOf(*Header(), "Id") <= 0) {
        setError(Prefix + "Документ не найден: (IdDoc=" + std::to_string(IdDocument) + ")");
        return false;
    }
    if (GetHeaderState() == 0) {
        setError(Prefix + (CurrentIdGuard ? "Документ должен быть в состоянии изменения"
                                          : "Документ не в состоянии изменения данных"));
        return false;
    }
    // Comes last, so an unposted edit is dropped only once the other checks have passed. Methods
    // that work on the row being edited pass CancelEdit as false.
    if (!CheckCanUserDocRow(CancelEdit)) {
        setError(Prefix + (CurrentIdGuard ? "Операция допустима только для документов товародвижения"
                                          : "Требуется документ товародвижения"));
        return false;
    }
    return true;
}

// The totals are cleared before the check, so a refused call doesn't leave earlier figures
// standing. An unposted edit is cancelled and does not count.
bool TcsDocument::CalcItogSummaByRow() {
    clearTotals();
    if (!rowGuard(kPrefixItog, true, true)) return false;
    qx::db::LocalTable& t = *localTable_;
    t.close();
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        ++CountRow;
        AllKol += Currency::fromDouble(csRowNumber(t, "Kol"));
        const Currency summa = csRowMoney(t, "Summa"), nds = csRowMoney(t, "SummaNDS");
        AllSumma += summa;
        AllSummaV += csRowNumber(t, "SummaV");
        AllSumma_Nac += csRowMoney(t, "Summa_Nac");
        AllSummaNDS += nds;
        AllSummaNP += csRowMoney(t, "SummaNP");
        const double rate = csRowNumber(t, "NDS");
        if (rate == 0) AllSumma0 += summa;
        else if (rate == 10) AllSumma10 += summa, AllSummaNDS10 += nds;
        else if (rate == 18) AllSumma18 += summa, AllSummaNDS18 += nds;
        else if (rate == 20) AllSumma20 += summa, AllSummaNDS20 += nds;
    }
    t.first();
    return true;
}

// Recalculates the current row through CalcRow. The callers put the row into edit state first and
// post or cancel it afterwards, going by Changed where it matters to them.
void TcsDocument::calcLocalRow(bool RecalcRates, bool& Changed) {
    qx::db::LocalTable& t = *localTable_;
    const qx::db::DataSet& h = *Header();
    TDocRowCalc extra;
    if (RecalcRates) {
        // The rates of the goods item as they are now.
        const int idLabel = qx::db::intOf(t, "IdLabel");
        // Called by tax name: "NP" reads the NP rate and any other name the NDS rate. The item id
        // is captured by value, so the look-up doesn't depend on where the table stands.
        extra.TaxRate = [idLabel](const std::string& Tax) {
            const qx::db::Value v = SelectOneValue(MainConnectionName,
                                                   Tax == "NP" ? "SELECT NP FROM Label WHERE Id = :Id"
                                                               : "SELECT NDS FROM Label WHERE Id = :Id",
                                                   {{"Id", qx::db::Value(idLabel)}});
            // An unknown item and a null rate both give 0.
            return v.isNull() ? 0.0 : v.asNumber();
        };
    }
    // A header without a date leaves the default TDateTime.
    TDateTime date;
    if (const qx::db::Field* f = h.findField("DateDoc"); f && !f->isNull()) date = TDateTime(f->asFloat());
    ShopDocOf(shop_).CalcRow(t, nullptr, date, Moves, qx::db::intOf(h, "IsNP") == 1, extra, RecalcRates, Moves.CalcNDS,
                             Changed);
}

// Re-reads the tax rates of the goods items and recalculates the rows. Those that come out the
// same are cancelled and keep their mark, so a later save doesn't write them.
bool TcsDocument::RecalcNalogByRowInLocal() {
    if (!rowGuard(kPrefixRecalcLocal, true)) return false;
    qx::db::LocalTable& t = *localTable_;
    t.close();
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        bool changed = false;
        calcLocalRow(true, changed);
        if (changed) {
            // Only 0 becomes 1. A new row must stay 2, or mergeRows would look for it among the
            // saved ones and fail.
            if (qx::db::intOf(t, "IsEdit") == 0) t["IsEdit"].setAsInteger(1);
            t.post();
        } else {
            t.cancel();
        }
    }
    t.first();
    return true;
}

// ---- walking, finding and changing local rows ---------------------------------------------------

namespace {

const char* const kPrefixDiscount = "TcsDocument.CalcDiscount (Расчет скидки): ";
const char* const kPrefixEditRow = "TcsDocument.EditCurrentRow (Редактирование строки документа): ";
const char* const kPrefixNewRow = "TcsDocument.NewDocRow (Добавление строки документа): ";
const char* const kPrefixDeleteRow = "TcsDocument.DeleteCurrentRow (Удаление строки документа): ";
const char* const kPrefixSaveRow = "TcsDocument.SaveCurrentRow (Запись изменений в текущей строке документа): ";
const char* const kPrefixGetRow = "TcsDocument.GetCurrentRowValue (Получение значения из строки документа): ";
const char* const kPrefixSetRow = "TcsDocument.SetCurrentRowValue (Установка значения в строке документа): ";
const char* const kPrefixFindIdRow = "TcsDocument.FindDocRowByIdRow (Поиск строки документа по ID строки): ";
const char* const kPrefixFindIdLabel = "TcsDocument.FindDocRowByIdLabel (Поиск строки документа по ID товара): ";
const char* const kPrefixFindCode = "TcsDocument.FindDocRowByCodeLabel (Поиск строки документа по коду товара): ";
const char* const kPrefixFirst = "TcsDocument.SelectFirstRow (Поиск строки документа по ID строки): ";
const char* const kPrefixNext = "TcsDocument.SelectNextRow (Поиск строки документа по ID строки): ";
const char* const kNoRow = "Не найдена строка для обработки";

// Walks the table from the first row to the first one that matches; the
// table stays on it.
template <class Match>
bool csRowFind(qx::db::DataSet& t, Match match) {
    for (t.first(); !t.eof(); t.next())
        if (match(t)) return true;
    // No match leaves the table at its end, which the callers record in pastEnd_.
    return false;
}

// Rounded to five decimals, as prices are compared.
double csRowPrice5(double v) { return std::round(v * 100000.0) / 100000.0; }

} // namespace

// Tells whether there is a row to work on. eof alone is not enough, so the methods that find,
// select, add or delete a row keep pastEnd_ up to date along with the cursor.
bool TcsDocument::noCurrentRow() const {
    // After SelectLastRow the table stands on its last row with eof set;
    // only a walk past the end (or a deletion) leaves it without a row.
    return localTable_->isEmpty() || (pastEnd_ && localTable_->eof());
}

// The find methods return only success; the row found is the table's current one, ready for
// EditCurrentRow or GetCurrentRowValue. Unposted changes in the previous row are cancelled by the
// guard.
bool TcsDocument::FindDocRowByIdRow(int IdRow) {
    if (!rowGuard(kPrefixFindIdRow, true)) return false;
    pastEnd_ = !csRowFind(*localTable_, [IdRow](const qx::db::DataSet& t) { return qx::db::intOf(t, "IdRow") == IdRow; });
    return !pastEnd_;
}

bool TcsDocument::FindDocRowByIdLabel(int IdLabel) {
    if (!rowGuard(kPrefixFindIdLabel, true)) return false;
    pastEnd_ =
        !csRowFind(*localTable_, [IdLabel](const qx::db::DataSet& t) { return qx::db::intOf(t, "IdLabel") == IdLabel; });
    return !pastEnd_;
}

// Blanks are trimmed from the end of the stored code but not from CodeLabel, so an argument with
// trailing blanks finds nothing.
bool TcsDocument::FindDocRowByCodeLabel(const std::string& CodeLabel) {
    if (!rowGuard(kPrefixFindCode, true)) return false;
    // Codes compare with case, as the goods keep them.
    pastEnd_ = !csRowFind(*localTable_, [&CodeLabel](const qx::db::DataSet& t) {
        return TrimRight(t["Code"].asString()) == CodeLabel;
    });
    return !pastEnd_;
}

// An empty table gives false without an error text, so a script can use the result directly as its
// loop condition.
bool TcsDocument::SelectFirstRow() {
    if (!rowGuard(kPrefixFirst, true)) return false;
    localTable_->first();
    pastEnd_ = localTable_->isEmpty();
    return !pastEnd_;
}

// Calling it again past the end is harmless and gives false again. Straight after SelectLastRow
// eof is already set, so the next call ends the walk.
bool TcsDocument::SelectNextRow() {
    if (!rowGuard(kPrefixNext, true)) return false;
    if (!localTable_->eof()) localTable_->next();
    pastEnd_ = localTable_->eof();
    return !pastEnd_;
}

// True even for an empty table; noCurrentRow() still catches that case through isEmpty().
bool TcsDocument::SelectLastRow() {
    if (!rowGuard(kPrefixNext, true)) return false;
    localTable_->last();
    pastEnd_ = false;
    return true;
}

// Leaves the row in edit state for SetCurrentRowValue. The change lasts only if SaveCurrentRow
// comes before a call that moves to another row, as those cancel it.
bool TcsDocument::EditCurrentRow() {
    if (!rowGuard(kPrefixEditRow, true)) return false;
    if (noCurrentRow()) {
        setError(std::string(kPrefixEditRow) + kNoRow);
        return false;
    }
    localTable_->edit();
    return true;
}

// Returns the new row's id, or 0 if refused. The row is not posted yet: it becomes part of the
// table with SaveCurrentRow.
int TcsDocument::NewDocRow() {
    if (!rowGuard(kPrefixNewRow, true)) return 0;
    qx::db::LocalTable& t = *localTable_;
    const int id = shop_.GenId->NextId("DOC");
    t.append();
    NullNumericFieldsToZero(t);
    t["IdRow"].setAsInteger(id);
    // Mark 2 makes mergeRows append the row to Doc instead of looking for its id there.
    t["IsEdit"].setAsInteger(2);
    pastEnd_ = false;
    return id;
}

// The guard is told not to cancel, as that would throw away the very edit to be saved.
bool TcsDocument::SaveCurrentRow() {
    if (!rowGuard(kPrefixSaveRow, false)) return false;
    qx::db::LocalTable& t = *localTable_;
    if (!csRowEditing(t)) {
        setError(std::string(kPrefixSaveRow) + "Строка должна быть в состоянии изменения");
        return false;
    }
    if (qx::db::intOf(t, "IsEdit") == 0) t["IsEdit"].setAsInteger(1);
    bool changed = false;
    // The sums are brought into line with the entered values, using the rates held in the row and
    // not those of the goods item. The row is posted whatever comes back in changed.
    calcLocalRow(false, changed);
    t.post();
    return true;
}

// Removes the row from the local table only; the saved one goes when mergeRows finds its id
// missing.
bool TcsDocument::DeleteCurrentRow() {
    if (!rowGuard(kPrefixDeleteRow, false)) return false;
    qx::db::LocalTable& t = *localTable_;
    if (t.state() == qx::db::DataSetState::Insert) {
        // An appended row has not reached the table yet, so cancelling is all it takes.
        t.cancel();
    } else {
        if (noCurrentRow()) {
            setError(std::string(kPrefixDeleteRow) + kNoRow);
            return false;
        }
        if (t.state() == qx::db::DataSetState::Edit) t.cancel();
        t.deleteRecord();
    }
    // Left at the end, so that a loop walking the rows ends here.
    if (!t.isEmpty()) {
        // last() followed by next() is what sets eof.
        t.last();
        t.next();
    }
    pastEnd_ = true;
    return true;
}

// A refusal gives an empty Variant along with an error text, while a null field gives
// Variant::null(), so the two can be told apart.
Variant TcsDocument::GetCurrentRowValue(const std::string& FieldName) {
    if (!rowGuard(kPrefixGetRow, false)) return Variant();
    qx::db::LocalTable& t = *localTable_;
    // A row being edited may be read even when the cursor state says there is none, as with a new
    // row in an empty table.
    if (noCurrentRow() && !csRowEditing(t)) {
        setError(std::string(kPrefixGetRow) + kNoRow);
        return Variant();
    }
    qx::db::Field* f = Trim(FieldName).empty() ? nullptr : t.findField(Trim(FieldName));
    if (!f) {
        setError(std::string(kPrefixGetRow) + "Не указано или неверно указано название поля: " + FieldName);
        return Variant();
    }
    if (f->isNull()) return Variant::null();
    Variant v;
    FieldToVariant(*f, v);
    return v;
}

// Writes one field of the row being edited. Setting IdLabel or Code also pulls in the goods item's
// other values, overwriting what the row had; the sums are left to SaveCurrentRow.
void TcsDocument::SetCurrentRowValue(const std::string& FieldName, const Variant& FieldValue) {
    if (!rowGuard(kPrefixSetRow, false)) return;
    qx::db::LocalTable& t = *localTable_;
    qx::db::Field* f = Trim(FieldName).empty() ? nullptr : t.findField(Trim(FieldName));
    if (!f) {
        setError(std::string(kPrefixSetRow) + "Не указано или неверно указано название поля: " + FieldName);
        return;
    }
    if (!csRowEditing(t)) {
        setError(std::string(kPrefixSetRow) + "Строка документа должна быть в состоянии изменения");
        return;
    }
    SetFieldFromVariant(*f, FieldValue);
    const std::string name = UpperCaseRus(Trim(FieldName));
    // Compared in upper case, so the script may write the field name in either case.
    if (name != "IDLABEL" && name != "CODE") return;
    // The goods item's own values follow its id or code (bound look-ups).
    const TSelectedRows item =
        name == "IDLABEL"
            ? SelectRows(MainConnectionName, "SELECT Code, Ed, LargeKoef, NDS, NP FROM Label WHERE Id = :IdLabel",
                         {{"IdLabel", qx::db::Value(qx::db::intOf(t, "IdLabel"))}})
            : SelectRows(MainConnectionName, "SELECT Id, Ed, LargeKoef, NDS, NP FROM Label WHERE Code = :Code",
                         {{"Code", qx::db::Value(TrimRight(t["Code"].asString()))}});
    // For an unknown item the cells are null, so the unit, factor and rates of the previous item
    // don't stay in the row.
    const bool found = !item.Empty();
    auto cell = [&](int i) { return found ? item.Rows[0][static_cast<size_t>(i)] : qx::db::Value::null(); };
    // Both queries give the other key first and then Ed, LargeKoef, NDS and NP, so cells 1 to 4
    // mean the same in either case. An unknown id empties Code and an unknown code sets IdLabel to
    // 0; CheckDocRow stops on both. The fields are set directly, so no second look-up is started.
    if (name == "IDLABEL") t["Code"].setValue(cell(0));
    else t["IdLabel"].setAsInteger(found ? cell(0).asInt64() : 0);
    t["Ed"].setValue(cell(1));
    t["KoefLarge"].setValue(cell(2));
    if (Moves.CalcNDS) t["NDS"].setValue(cell(3));
    // The NP rate is taken over only if the header has IsNP set to 1.
    if (Header() && qx::db::intOf(*Header(), "IsNP") == 1) {
        t["IsNP"].setAsInteger(1);
        t["NP"].setValue(cell(4));
    }
}

// Sets Cena in the chosen rows from a base price less PercentSkidka. The base is the row's own
// Cena or CenaPrice, or a LabelCena column. With DOC.CENA it is the current price, so repeated
// calls add up: 100 less 10 percent gives 90, then 81, if no rounding or NP step applies.
bool TcsDocument::CalcDiscount(const std::string& ListIdRow, const std::string& FieldCenaText, Currency PercentSkidka) {
    const std::string FieldCena = UpperCaseRus(Trim(FieldCenaText));
    if (!rowGuard(kPrefixDiscount, true)) return false;
    // Matched from the start of the name, so DOC.CENAPRICE, the row's own field, is not taken for
    // a price column.
    const bool isPriceColumn = FieldCena.rfind("CENAPRICE", 0) == 0;
    if (FieldCena != "DOC.CENA" && FieldCena != "DOC.CENAPRICE" && FieldCena != "CENA_R" && FieldCena != "LASTCENA_P" &&
        !isPriceColumn) {
        setError(std::string(kPrefixDiscount) + "Указанное поле \"Цена\" недопустимо (" + FieldCena + ")");
        return false;
    }
    int n = 0;
    int columnCurrency = 0;
    if (isPriceColumn) {
        const std::string digits = FieldCena.substr(9);
        // CENAPRICE3 gives n = 3. No digits, other characters or more than five digits give 0,
        // which is refused below; the length limit also keeps stoi from overflowing.
        n = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                    digits.size() < 6
                ? std::stoi(digits)
                : 0;
        if (n < 1 || n > shop_.NPrice) {
            setError(std::string(kPrefixDiscount) + "Недопустимая колонка прайса: " + FieldCena);
            return false;
        }
        columnCurrency = shop_.GetPriceColumnCurrency(n);
        // 0 stands for prices already in the main currency, for which the conversion below is left
        // out.
        if (shop_.csCurrency && columnCurrency == shop_.csCurrency->IdMainCurrency) columnCurrency = 0;
    }
    const qx::db::DataSet& h = *Header();
    TDateTime date;
    if (const qx::db::Field* f = h.findField("DateDoc"); f && !f->isNull()) date = TDateTime(f->asFloat());
    const double pct = PercentSkidka.toDouble();
    auto roundCena = [this](double v) {
        std::string error;
        if (Moves.CenaRound > 0) shop_.RoundByScheme(v, Moves.CenaRound, error);
        return v;
    };
    // Parts that are not plain numbers are passed over: "12, x, 15" selects 12 and 15. Nine digits
    // at most always fit an int.
    std::set<int> only;
    for (const std::string& part : SplitText(ListIdRow, ',')) {
        const std::string p = Trim(part);
        if (!p.empty() && std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }) && p.size() < 10)
            only.insert(std::stoi(p));
    }
    std::vector<std::string> withoutPrice;
    qx::db::LocalTable& t = *localTable_;
    t.close();
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        // A blank list means all rows, but a list with no usable number in it, such as "x",
        // selects none.
        if (!Trim(ListIdRow).empty() && only.count(qx::db::intOf(t, "IdRow")) == 0) continue;
        double base = 0;
        if (FieldCena == "DOC.CENA") {
            base = csRowNumber(t, "Cena");
        } else if (FieldCena == "DOC.CENAPRICE") {
            base = csRowNumber(t, "CenaPrice");
        } else {
            // All columns are read and the wanted one is picked by name, so FieldCena never
            // becomes part of the SQL text.
            const TSelectedRows prices =
                SelectRows(MainConnectionName, "SELECT * FROM LabelCena WHERE IdShop = :IdShop AND IdLabel = :IdLabel",
                           {{"IdShop", qx::db::Value(Moves.IdShop)}, {"IdLabel", qx::db::Value(qx::db::intOf(t, "IdLabel"))}});
            const int column = prices.IndexOf(FieldCena);
            // A column that LabelCena doesn't have stops the whole call, unlike a missing price,
            // which only leaves its row out.
            if (column < 0 && !prices.Columns.empty()) {
                setError(std::string(kPrefixDiscount) + "Не найдено поле LabelCena." + FieldCena);
                return false;
            }
            const qx::db::Value v = prices.Empty() || column < 0 ? qx::db::Value::null() : prices.Rows[0][column];
            // An item without a price in that column keeps its row as it is.
            if (v.isNull() || v.asNumber() == 0) {
                withoutPrice.push_back(TrimRight(t["Code"].asString()));
                continue;
            }
            base = v.asNumber();
        }
        if (columnCurrency > 0 && shop_.csCurrency) {
            // If the document is in the column's currency, its own rate CursV is used, so the
            // prices agree with the document; otherwise the rate on the document's date.
            const double rate = qx::db::intOf(h, "IdCurrency") == columnCurrency ? csRowNumber(h, "CursV")
                                                                           : shop_.csCurrency->GetRate(columnCurrency, date);
            base = shop_.csCurrency->ToBaseSum(columnCurrency, base, rate);
        }
        t.edit();
        bool changed = false;
        if (qx::db::intOf(t, "NPrice") != n) t["NPrice"].setAsInteger(n), changed = true;
        // With DOC.CENA, DOC.CENAPRICE or LASTCENA_P the discount goes into Cena alone and Skidka
        // is set to 0. A price column or CENA_R also records the base in CenaPrice and the
        // percentage in Skidka.
        if (n < 1 && FieldCena != "CENA_R") {
            if (csRowNumber(t, "Skidka") != 0) t["Skidka"].setAsFloat(0), changed = true;
        } else {
            // Compared to five decimals, so that the noise of floating point does not mark a row
            // as changed.
            if (csRowPrice5(csRowNumber(t, "CenaPrice")) != csRowPrice5(base)) t["CenaPrice"].setAsFloat(base), changed = true;
            if (csRowNumber(t, "Skidka") != pct) t["Skidka"].setAsFloat(pct), changed = true;
        }
        // Takes the NP share out of the base: 105 at a rate of 5 becomes 105 - 105 * 5 / 105 =
        // 100. It comes after CenaPrice is stored, so that field keeps the full 105.
        if (Moves.NPInCena == 1 && qx::db::intOf(h, "IsNP") == 1 && Moves.ChangeCenaIfOutNP) {
            const qx::db::Value np = SelectOneValue(MainConnectionName, "SELECT NP FROM Label WHERE Id = :Id",
                                                    {{"Id", qx::db::Value(qx::db::intOf(t, "IdLabel"))}});
            const double rate = np.isNull() ? 0 : np.asNumber();
            base = roundCena(base - base * rate / (rate + 100));
        }
        // A base of 200 less 15 percent gives 170 before rounding; a negative percentage raises
        // the price.
        const double newPrice = roundCena(base * (1 - pct / 100));
        if (csRowPrice5(newPrice) != csRowPrice5(csRowNumber(t, "Cena"))) t["Cena"].setAsFloat(newPrice), changed = true;
        bool calcChanged = false;
        // Runs after Cena is set, so that the row's sums follow the new price.
        calcLocalRow(false, calcChanged);
        // A row where nothing moved is cancelled and keeps its mark, so the save doesn't rewrite
        // it.
        if (changed || calcChanged) {
            if (qx::db::intOf(t, "IsEdit") == 0) t["IsEdit"].setAsInteger(1);
            t.post();
        } else {
            t.cancel();
        }
    }
    t.first();
    // Items without a price don't make the call fail: the result is true, and the error text lists
    // their codes.
    if (!withoutPrice.empty()) {
        std::string codes;
        for (const std::string& c : withoutPrice) codes += (codes.empty() ? "" : ", ") + c;
        setError(std::string(kPrefixDiscount) + "Нет цены " + FieldCena + " у товаров (строки не изменены): " + codes);
    }
    return true;
}
