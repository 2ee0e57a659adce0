#pragma once

// TcsDocument: a goods document as scripts work on it, without the document
// form. A script holds one object per document: it creates a document
// (NewSimpleDocument, NewMovesDocument) or opens one (IdDocument :=, then
// EditDocument), fills the header (SetHeaderValue) and the rows (the local
// rows table, csDocumentRows.cpp), saves it (SaveDocument), numbers it
// (CalcNumDoc), posts, closes, reopens or deletes it (ChangeStatus0/1/2,
// DeleteDoc) through the document service, which keeps every rule of
// stock, status and deletion.
//
//   TcsDocument d(shop);
//   if (d.NewMovesDocument(7)) {
//       d.SetHeaderValue("CodeSpr2", Variant("0012"));
//       int id = d.NewDocRow(); d.SetCurrentRowValue("Code", Variant("1001")); ...
//       d.SaveDocument();
//       d.ChangeStatus1();
//   }
//
// The object acts with the rights of the user who runs the script: every
// change asks the rights of the document's register. Refusals never raise:
// the method returns false (0, an empty text), ErrorMessage holds the
// reason and, while DoShowMessage is on, it is shown. Database errors
// raise to the caller (the script engine reports them as script errors).
//
// Editing a saved document takes its record lock (EditedRecord), held
// until the save ends, Clear or the object's end; the save writes the
// header only while the saved row is still a draft.

#include "core/data/Currency.h"
#include "core/data/Variant.h"
#include "documents/ShopDocSave.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TShop;
class TcsQuery;
class TShopTempKart;
class IdList;
class TShopDoc;
namespace qx::db {
class DataSet;
class LocalDatabase;
class LocalTable;
} // namespace qx::db

class TcsDocument {
public:
    explicit TcsDocument(TShop& Shop);
    ~TcsDocument();
    TcsDocument(const TcsDocument&) = delete;
    TcsDocument& operator=(const TcsDocument&) = delete;

    // ---- state ----------------------------------------------------------------------
    int IdDocument = 0;
    // A document with neither a kind of movement nor rows (header only).
    bool IsSimpleDocument = false;
    // The kind of movement (empty for a simple document) and the objects of
    // accounting of both sides.
    ::Moves Moves;
    Opers Type1, Type2;
    // The note of every status change, deletion and save log.
    std::string Note;
    std::string ErrorMessage;
    bool DoShowMessage = true;
    // Values kept beside the document (a calculation model's) are written in
    // the save's transaction, after the header and rows: false with the
    // error takes the whole save back.
    std::function<bool(std::string& Error)> BeforeSaveCommit;
    // When set, SaveDocument writes the rows through the document service's
    // row writer (TShopDoc::WriteDocRow) with the costs, batches and text
    // copy these arguments carry, instead of its own merge; header, values,
    // log and rows stay one transaction, BeforeSaveCommit runs last in it.
    // Header, rows, move, places and the stored rows no longer in the local
    // table are filled in by the save.
    std::optional<TDocSaveArgs> RowWriter;
    // The totals of the row writer's last save.
    TTotalSum SavedTotals;
    // The local rows table's file stays in the temporary folder when the
    // document goes (kept for restoring an unsaved editing).
    bool KeepLocalTableFile = false;
    // The caller already holds the document's edit lock (a register that
    // opened the document form): editing neither takes nor releases it.
    bool UseCallersLock = false;
    std::string LocalTableName;
    // The local table of the rows' storage places (empty: none is kept);
    // SaveDocument writes the places with the rows.
    std::string CellTableName;
    // "TABLE.FIELD" values written by the next SaveDocument, in the order
    // they were set.
    std::vector<std::pair<std::string, Variant>> Variables;
    // How rows of another document come into the local rows.
    struct TRowsFrom {
        // A goods item already in the rows takes the quantity and sums
        // (ДОКУМЕНТ/MakeUnionLabelInDoc).
        bool Merge = false;
        // Negative stock may arise: no stock check.
        bool RedAllowed = true;
        // The own section whose free stock limits an outgoing document.
        int IdSection = 0;
        // Goods blocked by a price-change order (status -10) are not taken
        // into the kinds listed here (ids) or when UseDocPrice is on.
        std::string MovesForLock;
        bool UseDocPrice = false;
        // Each row taken is reserved (the kind writes reservations, the
        // document is being entered).
        bool Reserve = false;
        // Stock is held by batch: a row takes the batch card of its source
        // row when the source's batch line tells the same goods and quantity.
        bool MatchBatches = false;
    };
    // Appends (or merges) the rows of the stored document IdDocSource to the
    // local rows as new rows: blocked goods and quantities cut to the free
    // stock are listed in Errors, a row left with nothing is not kept. The
    // local rows change in one local transaction and the reservations in
    // one transaction of the main connection: on any failure (a failed
    // commit too) both are taken back, nothing of this call stays and the
    // error raises.
    void ReadRowsFrom(int IdDocSource, const TRowsFrom& Options, std::vector<std::string>& Errors);
    // What RestoreLocalRows did: rows taken, rows refused or cut (listed),
    // storage places asked for but without a file on either side.
    struct TRestoreResult {
        int Restored = 0;
        std::vector<std::string> Errors;
        bool CellsMissing = false;
    };
    // Appends the rows of another local rows table of the temporary folder
    // (a working copy that was never saved) as new rows: the columns both
    // tables have, IsEdit 2, a new IdRow, no mark, and none of the old row's
    // links to returns, orders or source documents (nor their counters).
    // The rows go through the checks of ReadRowsFrom (blocked goods, free
    // stock, reservation). With WithCells the storage places come from the
    // table named after SourceTable, keyed by the old row id. A row that
    // cannot be written is logged and skipped. Progress gets the count every
    // 10 rows.
    TRestoreResult RestoreLocalRows(const std::string& SourceTable, const TRowsFrom& Options, bool WithCells,
                                    const std::function<void(int)>& Progress = {});
    // The rows ReadRowsFrom reserved since the document was opened (their
    // reservations go when the document is left without saving).
    std::vector<int> ReservedRowIds;
    // Reading its own stored rows, rows of no quantity (0 or less) are left
    // out (the save removes them) and listed by id in SkippedRowIds; the
    // script object reads every row.
    bool SkipEmptyOwnRows = false;
    std::vector<int> SkippedRowIds;
    // The last row number the reading gave (left-out rows count).
    int LastNRow = 0;
    Currency OldSumma;
    double OldKol = 0;
    int OldCountRow = 0;
    // Totals of the local rows.
    int CountRow = 0;
    Currency AllKol;
    Currency AllSumma, AllSumma_Nac, AllSummaNP, AllSummaNDS;
    Currency AllSumma0, AllSumma10, AllSumma18, AllSumma20;
    Currency AllSummaNDS10, AllSummaNDS18, AllSummaNDS20;
    double AllSummaV = 0;

    // 0 none or saved, 1 edited, 2 new.
    int GetHeaderState() const;
    // "TcsDocument" when Note is empty.
    std::string GetNote() const;
    void SetIdDocument(int Id);

    // The header row (Main) and the saved rows (Doc), made on first use.
    TcsQuery* Header() const { return header_.get(); }
    TcsQuery* Rows() const { return rows_.get(); }
    // The local rows table (nullptr before CreateLocalTable).
    qx::db::LocalTable* LocalTable() const { return localTable_.get(); }

    // ---- header, saving, numbering, statuses --------------------------------------------
    void Clear();
    bool NewSimpleDocument();
    bool NewMovesDocument(int IdMoves);
    bool EditDocument();
    bool SaveDocument();
    bool ChangeStatus0();
    bool ChangeStatus1();
    bool ChangeStatus2();
    bool DeleteDoc();
    Variant GetHeaderValue(const std::string& FieldName);
    void SetHeaderValue(const std::string& FieldName, const Variant& FieldValue);
    bool CheckDocument(std::string& ErrorText);
    std::string CalcNumDoc();
    std::string CalcN_Sf();
    bool RecalcNalog(int DoUpdateSumma, bool CheckDate);

    // ---- rows (csDocumentRows.cpp) ----------------------------------------------------------
    bool CalcItogSummaByRow();
    bool CreateLocalTable();
    bool DeleteLocalTable();
    bool ClearLocalTable();
    bool CheckCanUserDocRow(bool DoCancelIfEditState);
    bool FindDocRowByIdRow(int IdRow);
    bool FindDocRowByIdLabel(int IdLabel);
    bool FindDocRowByCodeLabel(const std::string& CodeLabel);
    bool SelectFirstRow();
    bool SelectNextRow();
    bool SelectLastRow();
    bool ReadDocRow(int IdDocSource);
    bool EditCurrentRow();
    int NewDocRow();
    bool SaveCurrentRow();
    bool DeleteCurrentRow();
    bool RecalcNalogByRowInLocal();
    // Makes the saved rows (Doc) equal to the local table in one
    // transaction (the caller's when one is open); false with the reason in
    // ErrorText, nothing written.
    bool SaveDocRow(std::string& ErrorText);
    bool CheckDocRow(std::string& ErrorText);
    bool CalcDiscount(const std::string& ListIdRow, const std::string& FieldCena, Currency PercentSkidka);
    Variant GetCurrentRowValue(const std::string& FieldName);
    void SetCurrentRowValue(const std::string& FieldName, const Variant& FieldValue);

    // ---- copying and the document form ------------------------------------------------------
    bool CopyDocumentFrom(int IdDocSource);
    bool CopyHeaderFrom(int IdDocSource);
    bool CopyDocRowFrom(int IdDocSource);
    bool InteractiveShowDocument(int DocState, int IdMovesForNew, int IdType1ForNew, int IdType2ForNew);
    bool InteractiveViewDocument() { return InteractiveShowDocument(0, 0, 0, 0); }
    bool InteractiveEditDocument() { return InteractiveShowDocument(1, 0, 0, 0); }
    bool InteractiveNewDocument(int IdMoves, int IdType1, int IdType2) {
        return InteractiveShowDocument(2, IdMoves, IdType1, IdType2);
    }

    TShop& Shop() const { return shop_; }

private:
    friend struct TcsDocumentRowsAccess;
    // ErrorMessage := Text (shown when DoShowMessage).
    void setError(const std::string& Text);
    void openHeader();
    struct TDocHeaderSnapshot {
        bool Inserting = false;
        std::vector<std::pair<std::string, Variant>> Values;
    };
    TDocHeaderSnapshot snapshotHeader() const;
    void restoreHeader(const TDocHeaderSnapshot& Before);
    void openRows(int IdDoc);
    bool headerHasRow() const;
    bool headerIsCurrent() const;
    int headerInt(const char* Name) const;
    // The rights id of the document's register and whether the user has
    // one of the codes; refused with Prefix when not.
    int registerRightsId() const;
    bool checkRight(const std::string& Prefix, std::initializer_list<int> Codes);
    void releaseLock();
    void reserveRowFrom(TShopTempKart& Temp, const qx::db::DataSet& Source, const IdList& ReservingOrders,
                        int IdSection, int IdLabel, int IdRow);
    void clearTotals();
    // The local rows table's database (the temporary folder's).
    qx::db::LocalDatabase& localDatabase();
    // Walks the local rows into Doc (Rows), the totals along; false with
    // the reason when a changed row is not among the saved ones.
    bool mergeRows(std::string& ErrorText);
    bool writeVariables();
    // The row writer's arguments of a save in Mode (1 new, 2 edit).
    TDocSaveArgs rowWriterArgs(int Mode);
    bool rowGuard(const std::string& Prefix, bool CancelEdit, bool CurrentIdGuard = false);
    void calcLocalRow(bool RecalcRates, bool& Changed);
    bool walkStatus(int Wanted, const std::string& Prefix);
    bool noCurrentRow() const;

    TShop& shop_;
    std::unique_ptr<TcsQuery> header_, rows_;
    std::unique_ptr<qx::db::LocalDatabase> ownLocal_;
    std::unique_ptr<qx::db::LocalTable> localTable_;
    // The record lock this object took for EditDocument.
    int lockedId_ = 0;
    // The row walk went past the last row (or the current row was deleted).
    bool pastEnd_ = false;
};

// Registers the script class TcsDocument with the script engine.
void RegisterDocumentScriptClass();
