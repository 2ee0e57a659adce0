#pragma once

// TcsImportFromTextFile: the import of one exchange text file into the
// enterprise database. The file is read and checked whole first
// (TExchangeFile); then every statement is handed, in file order, through
// one ordered dispatch to the importer of its table, all of it inside the
// file's one transaction. Each statement runs under a savepoint of its own:
// a statement an importer refuses leaves nothing and two protocol lines
// ("***** " + the reason, then the file line and the statement), and the file
// goes on. An error that escapes, or Cancel, takes the whole file back.
//
//   TcsImportFromTextFile import(shop);
//   import.ImportFiles("", true);      // the person chooses the file
//
// The importers of the tables register their rows of the dispatch
// (RegisterDispatchRow) with the slot that places them in the dispatch's
// order; a statement no row takes is listed as not processed.

#include "core/data/TakenFile.h"
#include "exchange/ExchangeFile.h"
#include "exchange/ImportCondition.h"
#include "exchange/ImportRecord.h"
#include "exchange/SelectImportTextFile.h"
#include "platform/db/Value.h"
#include "platform/value/DateTime.h"
#include "trade/core/Moves.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TDocTotals;
class TShop;
class TProgressForm;
struct TSelectedRows;
namespace qx::db {
class Attachment;
class DataSet;
class LocalDatabase;
class Statement;
}

// The operations of the import section a user needs for the blocks of a
// file that run code or programs.
inline constexpr int kImportSqlOperation = 61;
inline constexpr int kImportScriptOperation = 62;
inline constexpr int kImportReceiptOperation = 63;

class TcsImportFromTextFile {
public:
    explicit TcsImportFromTextFile(TShop& Shop);
    ~TcsImportFromTextFile();
    TcsImportFromTextFile(const TcsImportFromTextFile&) = delete;
    TcsImportFromTextFile& operator=(const TcsImportFromTextFile&) = delete;

    TShop& Shop() const { return shop_; }

    // ---- the dispatch
    // Where a row stands. Rows of Step3 are tried independently of each
    // other; when a statement is a payment link, a document row or a
    // document header, the rows of Step4 are tried and nothing after them;
    // otherwise the rows of Step5, each seeing what the rows before it left.
    enum class DispatchStep { Step3 = 3, Step4 = 4, Step5 = 5 };
    struct DispatchRow {
        std::string Name;
        DispatchStep Step = DispatchStep::Step5;
        // The order within the step (the order of the dispatch table).
        int Slot = 0;
        std::function<bool(const TcsImportFromTextFile& Import)> Test;
        // Adds to HandledCount when it takes the statement; may consume it
        // (Consume) so that no later row sees it.
        std::function<void(TcsImportFromTextFile& Import)> Run;
    };
    // Slots of the dispatch table, in its order.
    enum Slot : int {
        SlotLabel = 10, SlotLabelByBatch = 20, SlotLabelTaxs = 30, SlotLabelCena = 40,
        SlotPlatByDoc = 10, SlotDoc = 20, SlotMain = 30,
        SlotFastScript = 10, SlotScriptLines = 20, SlotEndIf = 30, SlotIf = 40, SlotUpdate = 50, SlotEndUpdate = 60,
        SlotEndSend = 70, SlotSend = 80, SlotTransaction = 90, SlotImportValues = 100, SlotUpdateFilter = 110,
        SlotSql = 120, SlotRestaurant = 130, SlotImportFlags = 140, SlotCreateCache = 150, SlotSemicolon = 160,
        SlotTableName = 170, SlotSprAttr = 180, SlotCommonSpr = 190, SlotAnyTables = 200, SlotDocPrice = 210,
        SlotResort = 220, SlotRevision = 230, SlotChangeCena = 240, SlotBuhOper = 250, SlotKkmPayList = 260,
        SlotDelResort = 270, SlotDelMain = 280, SlotEndDoc = 290, SlotModelCalcValue = 300, SlotZatrat = 310,
        SlotDocByBatch = 320, SlotDocByCell = 330, SlotContracts = 340, SlotLabelIn = 350, SlotDeletions = 360,
    };
    static void RegisterDispatchRow(DispatchRow Row);
    // Takes a row out again (by its name); false when there is none.
    static bool RemoveDispatchRow(const std::string& Name);
    static const std::vector<DispatchRow>& DispatchRows();
    // Takes the statement out of the dispatch: no later row sees it.
    void Consume() {
        Line.clear();
        LineUpper.clear();
    }

    // Imports one file; an empty name lets the person choose it. Show gives
    // the progress window, the message boxes and the protocol window;
    // without it every box of the run goes to the protocol instead.
    void ImportFiles(const std::string& FileName, bool Show);

    // The statements of a file's text as the structure check leaves them
    // (code page, comments, the marker and "PRIMTOBLOB=" removed).
    std::vector<std::string> ReadStatements(const std::string& Bytes);

    // ---- statement state, shared by the importers
    std::string FileName;
    std::string Line;
    std::string LineUpper;
    // The number of the current statement's last line in the file.
    int LineNo = 0;
    int HandledCount = 0;
    std::string UpdateTable;
    int64_t IdOwnerBaseFrom = 0;
    bool InTransaction = false;
    // The branch this base is (FilialList.ISCURRENT), for receipt headers.
    std::string FilialName;
    std::string ProtocolCaption;
    std::vector<std::string> Lines;
    // Set by the caller: the run shows no window (IMPORTROW, IMPORTDOCFROMTXT
    // and the like); SQL and script blocks and transports never run then.
    bool GatesClosed = false;
    // Polled between statements: true takes the whole file back.
    std::function<bool()> Cancelled;
    // Called with the id of an act the file rewrites (a resorting act, a
    // revision, a price change), once it is found and before it is held.
    std::function<void(int64_t Id)> BeforeActHeld;
    // Called with the id of a record a deletion statement found (a deleted
    // document or resorting act, the payment of a link), before it is held.
    std::function<void(int64_t Id)> BeforeDeletionHeld;
    // Called with the payment of a payment link statement once the payment
    // and its document are found, before they are held.
    std::function<void(int64_t IdPlat)> BeforeLinkHeld;
    TProgressForm* Progress = nullptr;
    bool Show = false;

    // ---- results
    std::vector<std::string> Protocol;
    // "INSERT_", "UPDATE_", "DELETE_" + table (upper case), "LABELCENA".
    std::map<std::string, int> Counters;
    // TABLE -> the highest id written into a table whose ids come from the
    // generator of its name; the generators are raised after the commit.
    std::map<std::string, int64_t> GeneratorMarks;
    std::string ProtocolFile;
    // The file as it was read under its lock: a caller deletes or moves it
    // only while it is still that (THeldFile).
    TTakenFile TakenFile;
    // How long the reading waits for another program's lock on the file.
    int FileLockWaitMs = kFileLockWaitMs;
    // The file was not imported: missing, refused by its check, rolled back,
    // or every statement of it refused.
    bool Failed = false;
    // Statements with content, and those refused or not processed.
    int StatementCount = 0;
    int RefusedCount = 0;
    // The protocol keeps the lines of this many refused statements whole,
    // and at most this many bytes of lines; past them lines are counted, and
    // one line at the end says how many were left out.
    static constexpr int kRefusedStatementsShown = 100;
    static constexpr size_t kProtocolBytes = size_t(4) << 20;
    // Every statement of the file was imported.
    bool FullyImported() const { return !Failed && RefusedCount == 0; }

    // ---- documents
    int CurrentDocId = 0;
    int FoundDocId = 0;
    bool RowsAccepted = false;
    // IdDoc and the status wanted ("1" posted, "2" closed), in import order.
    std::vector<std::pair<int, int>> PendingDocs;
    // IdDoc -> 1 recalculate taxes, 2 recalculate header totals.
    std::map<int, int> DocRecalc;
    // Header table + "_" + id (upper case) -> rows refused / rows written;
    // key + "_DEFINE" -> the rows the header announced.
    std::map<std::string, int> DocRowErrors;
    std::map<std::string, int> DocRowCounts;
    // Applies the cached rows of the current document (the row importer's).
    std::function<void(TcsImportFromTextFile&)> ApplyCachedRows;
    // Recalculates, posts or closes the pending documents; a document whose
    // rows cannot be applied or that came short of its rows is taken back
    // whole.
    void FinishDocuments();

    // ---- document headers
    struct THeaderRefs {
        struct Object {
            int Id = 0;
            std::string Name;
            int HasRow = 0;
            int TypeSpr = 0;
        };
        int IdMoves = 0, IdType1 = 0, IdType2 = 0, IdSpr1 = 0, IdSpr2 = 0;
        std::string NameSpr1, NameSpr2;
        Object Type1, Type2;
    };
    // The kind of movement, the objects and the analytic records a header
    // names (by id, code, name or checked CommonSpr columns); column items
    // of the analytics are taken out of both lists.
    void ResolveHeaderRefs(std::vector<std::string>& Read, std::vector<std::string>& Upper, THeaderRefs& Refs);
    // A MAIN line: the local id of the header written, 0 when refused.
    int ImportMain(const std::string& Line);
    void SaveOldRowIds(int IdDoc);
    int FileIdSpr1 = 0, FileIdSpr2 = 0, DocIdSpr1 = 0, DocIdSpr2 = 0;
    Moves DocMoves;
    std::string CostPriceField, CostSumField;
    std::map<std::string, int64_t> OldRowIds;
    std::map<int64_t, double> OldShippedQty;
    // ---- document rows
    void ImportDoc(const std::string& Line, int IdDoc);
    void ImportDocZ(const std::string& Line, int IdDoc);
    void ImportModelCalcValue(const std::string& Line, int IdDoc);
    // Resorting acts and stocktakings: a header before its rows; the maps
    // link a header's identity to its local Id (-1: skipped by conditions).
    void ImportResortHeader(const std::string& Line);
    void ImportResortRow(const std::string& Line);
    void ImportRevision(const std::string& Line);
    void ImportRevisionRow(const std::string& Line);
    std::map<std::string, int64_t> ResortHeaderIdMap, RevisionIdMap;
    // Price-change orders and their rows; nothing of them is applied.
    void ImportDocPrice(const std::string& Line);
    void ImportDocPriceRow(const std::string& Line);
    std::map<std::string, int64_t> DocPriceIdMap;
    // Repricing acts and their rows; a posted act is taken back to draft
    // by its own service before it is rewritten.
    void ImportChangeCenaHeader(const std::string& Line);
    void ImportChangeCenaRow(const std::string& Line);
    std::map<std::string, int64_t> ChangeCenaIdMap;
    // Payment links between documents of the file, and the cell and batch
    // rows of the current document's goods rows (by the file's row id).
    void ImportPlatByDoc(const std::string& Line);
    void ImportDocByCell(const std::string& Line, int IdDoc, int FileIdSpr1, int FileIdSpr2, int IdSpr1, int IdSpr2);
    void ImportDocByBatch(const std::string& Line, int IdDoc, int FileIdSpr1, int FileIdSpr2, int IdSpr1, int IdSpr2);
    // ---- deletions and arbitrary tables
    // Whether a file may write or delete rows of the table: one open to
    // import in DefineSprInAnyTable, or a table of the exchange itself.
    bool ExchangeTableAllowed(const std::string& Table) const;
    // "<DELETE[SUPERFLOUS]RECORDSFROM{ANYSPR,ANALIT,TABLE}…": the six forms.
    void ImportDeletion(const std::string& Line);
    void DeletePlatByDoc(const std::string& Line);
    // DEL_MAIN (documents) or, with Resort, DEL_RESORT (resorting acts).
    void DeleteDocs(const std::string& Line, bool Resort);
    void ImportAnyTableRecord(const std::string& Line);
    void ImportBuhOper(const std::string& Line);
    void ImportKkmPayment(const std::string& Line);
    // The file's row ids of the current document -> the local Doc.Id.
    std::map<std::string, int64_t> RowIdMap;
    // A SEND refusal that leaves the header written: its whole line.
    void WarnSend(const std::string& Message);

    // ---- what the importers call
    // A refused statement: its protocol line (the "***** " line, written
    // whole by the caller) and the file line with the statement; the
    // statement counts as refused.
    void RefuseStatement(const std::string& Message);
    // A protocol line pair of a statement that was imported all the same.
    void WarnStatement(const std::string& Message);
    void AddCounter(const std::string& Key, int Count = 1);
    void MarkGenerator(const std::string& Table, int64_t Id);
    // One action-log row of the import, with the file's source base.
    void WriteAction(int IdReestr, int IdDoc, int IdPlat, const std::string& Prim, const std::string& TableName,
                     int IdAction);
    void AddReceiptLine(const std::string& TableName, const std::string& Id, const std::string& KeyText);
    // The current statement's line in the protocol: "      строка 118: ".
    std::string StatementPlace() const;

    // ---- conditions
    bool RegisterCondition(const std::string& Condition, std::string& TableName);
    // True: write the record (TableName's open conditions hold). DataSet is
    // the importer's query on the stored record (null or closed when there is
    // none); Values are the statement's TABLE.FIELD=value items.
    bool CheckConditions(const std::string& TableName, const qx::db::DataSet* DataSet,
                         const std::vector<std::string>& Values);
    std::vector<std::string> ActiveConditions;
    // "IMPORTVALUES[name]" values of the statement replaced from ImportValues.
    void SubstituteImportValues();

    // ---- blocks that run code or programs
    enum class FileBlock { Sql = 1, Script = 2, Transport = 3 };
    // Whether the setting, the running user's operation of the import
    // section and the file's source base let a block of this kind run;
    // false with the gate that held in Why.
    bool BlockAllowed(FileBlock Kind, std::string& Why) const;
    // The runners of the blocks' statements (the SQL and script importers').
    // Each returns the runner it replaces.
    using SqlBlockRunner = std::function<void(TcsImportFromTextFile&, const std::string& Statement)>;
    using ScriptBlockRunner = std::function<void(TcsImportFromTextFile&, const std::vector<std::string>& Lines)>;
    static SqlBlockRunner SetSqlBlockRunner(SqlBlockRunner Runner);
    static ScriptBlockRunner SetScriptBlockRunner(ScriptBlockRunner Runner);
    std::vector<std::string> ScriptLines;
    bool InSqlBlock = false;

    // Restaurant blocks collected for their importer: tag -> lines.
    std::vector<std::string> BlockLines, BlockLinesUpper;
    std::string BlockTag;
    static void SetBlockImporter(
        std::function<void(TcsImportFromTextFile&, const std::string& Tag, const std::vector<std::string>& Lines,
                           const std::vector<std::string>& Upper)>
            Importer);
    // The restaurant blocks: Lines as read, Upper the same lines upper-cased.
    // A block whose record lacks its identity, or whose write fails, raises
    // (the driver refuses the whole block).
    void ImportRestaurantBlock(const std::string& Tag, const std::vector<std::string>& Lines,
                               const std::vector<std::string>& Upper);
    void ImportRestaurantAccounts(const std::vector<std::string>& Lines, const std::vector<std::string>& Upper);
    void ImportRestaurantCalcs(const std::vector<std::string>& Lines, const std::vector<std::string>& Upper);
    void ImportRestaurantDocPrices(const std::vector<std::string>& Lines, const std::vector<std::string>& Upper);
    void ImportRestaurantPrices(const std::vector<std::string>& Lines, const std::vector<std::string>& Upper);
    // The "<TABLENAME=…>" records of a "<RESTAURANT_DOCS>" block, their
    // guest accounts translated; a line without its table or key ends the
    // block, a line that fails only itself.
    void ImportRestaurantDocs(const std::vector<std::string>& Lines, const std::vector<std::string>& Upper);
    // Deletes the rows of TableName under ParentId whose Id is not among
    // KeptIds ("DELETE_" + TableName counts each).
    void DeleteMissingRows(const std::string& TableName, const std::string& ParentField, std::vector<std::string> KeptIds,
                           int ParentId);
    // What the restaurant blocks keep for the file's run.
    struct TRestaurantRun {
        bool FilialsRead = false;
        std::set<int64_t> WithoutFactory;
        // -1 not asked yet, 0 the base has no RESTAURANT_MAKEDOC, 1 it has.
        int MakeDocExists = -1;
        // The last shift translated: the source base and shift, the local one.
        int64_t ShiftOwner = -1, ShiftSource = -1, ShiftLocal = 0;
    } RestaurantRun;

    TExchangeReceipts Receipts;

    // ---- record identification
    // A cross-base key "7_10452": the owner base and the id there; false
    // (both 0) unless "_" stands second or later and both are above 0.
    static bool ReadCrossBaseKey(std::string_view Key, int64_t& Owner, int64_t& InOwner);
    // Main.Id of the document of that origin (its own Id when it comes from
    // this base); 0 when none or either argument is 0 or less. The found
    // document's date, sum and status are in MainDoc.
    int FindMainDoc(int64_t IdOwnerDoc, int64_t IdInOwner);
    struct TFoundMainDoc {
        TDateTime DateDoc;
        double Summa = 0;
        int Status = 0;
    } MainDoc;
    int FindChangeCenaDoc(int64_t IdOwnerDoc, int64_t IdInOwner);
    int FindMainDocByKey(const std::string& Key);
    int FindRestaurantAccount(int64_t IdOwner, int64_t IdInOwner);
    // Label.Id of the goods item the key value names under LabelUniqueKey
    // ("ID", "CODE", "BARCODE" or a list of Label columns); 0 when blank,
    // malformed or not found. A local item is found by its own key.
    int FindLabelId(const std::string& KeyValue);
    // False (with its protocol lines) when the record is this branch's own
    // and the settings do not let the import overwrite it.
    bool CanRewriteLocal(int64_t IdOwner);
    // A new record of another base refused by its table's origin key Index:
    // another workstation wrote the record of that origin since it was
    // looked up here, or is writing it. The statement is refused in words
    // ("<What> 7_10452 ...: здесь пропущен, файл нужно импортировать
    // повторно", the feminine forms for a feminine What), so the record is
    // not written twice and the file stays; false for any other failure. A
    // key of one more column (AlsoColumn) has its value in AlsoValue.
    bool RefuseTakenOrigin(const std::exception& Error, const std::string& Index, const std::string& Table,
                           const std::string& OwnerColumn, const std::string& What, bool Feminine, int64_t Owner,
                           int64_t InOwner, const std::string& AlsoColumn = "", int64_t AlsoValue = 0);
    void CacheLabelCategory(int IdCategory);
    std::map<int, std::string> LabelCategoryCache;
    struct TSprField {
        std::string Name;  // upper case
        int FieldType = 0;
        std::string ParentFieldSpr, AdditionTableName, FieldSpr;
    };
    // The fields of a table of references; null for no table or kind 0.
    const std::vector<TSprField>* GetSprFields(const std::string& TableName, int IdTypeSpr);
    void LoadSprNames();
    void LoadSprAttrNames();
    std::map<int, std::string> SprNames, SprAttrNames;
    std::string GetFilialName() const { return FilialName; }
    // "ID", "CODE" or empty (from the settings), changed by the file.
    std::string LabelUniqueKey, LabelByBatchUniqueKey;
    void ReadSettings();

    // ---- caches (keys in upper case)
    std::map<std::string, int64_t> SprAttrCache, LabelCache, LabelByBatchCache;
    // IdShop + "_" + IdLabel -> "CENA_R=…", "CENAPRICEn=…" items.
    std::map<std::string, std::vector<std::string>> LabelCenaCache;
    // "<CREATE CACHE OF T [WHERE c]>".
    void CreateCacheOf();
    bool CacheSprAttr(const std::string& Where);
    bool CacheLabel(const std::string& Where);
    bool CacheLabelCena(const std::string& Where);
    bool CacheLabelByBatch(const std::string& Where);
    // Tables of DefineSprInAnyTable open to import (and their aliases):
    // name -> the two permission digits, "_", the Id (alias: ",", table).
    std::map<std::string, std::string> AnyTables, SystemTables;
    void LoadAnyTables();
    // The attribute value's id, added when missing; -1 for a missing
    // dictionary, 0 for a blank name.
    int FindOrAddSprAttr(int IdTypeSpr, const std::string& Name, int IdParent);
    // "<IMPORT_FLAGS>…</IMPORT_FLAGS>": the flags narrow the settings for the
    // rest of the file.
    void ReadImportFlags(const std::string& Statement);
    // The SQL block's statement and the script block, behind the gates.
    void ExecSQLLine();
    void RunFileScript(const std::vector<std::string>& Lines);
    // ---- the field writer and the reference importers
    // Writes the record's own pairs ("TABLE.FIELD=value" as written) by the
    // types of their definitions (DefineSprFields of the descriptor kind and
    // IdTypeSpr), recoding references to local ids; addition tables are
    // written after the record is posted (PostAdditions). Changed: a stored
    // value changed; HasError: something was not written (no receipt line).
    void WriteRecordFields(TImportRecord& Record, const std::string& TableName, int IdTypeSpr,
                           const std::vector<std::string>& Pairs, bool WriteUndescribed, bool& Changed, bool& HasError,
                           std::string& WrittenFields);
    // The addition-table values the last WriteRecordFields collected, keyed
    // by the record's Id.
    void PostAdditions(int64_t RecordId);
    int RecodeRefValue(const std::string& FieldSpr, const std::string& FieldName, const std::string& Value,
                       int ParentId, const std::string& SubKey);
    std::string GetAnyTableUniqueKey(const std::string& TableName) const;
    std::map<std::string, std::string> AnyTableUniqueKeys;
    // BLOB bodies of the statement into the record's columns.
    void ApplyBlobFields(TImportRecord& Record, const std::string& Line, const std::string& TableName, bool& Changed);
    int ImportCommonSpr(const std::string& Line);
    void ImportSprAttr(const std::string& Line);
    int ImportAdditionalSpr(const std::string& Line, const std::string& TableName);
    int FindIdByOwnerKey(const std::string& Key, const std::string& TableName);
    void ImportContractRows(const std::string& Line);
    void ImportLabelIn(const std::string& Line);
    int ImportZatrat(const std::string& Line);
    // Goods items: the id (> 0), 0 when nothing was imported, -1 for a key
    // field missing from the statement or a new item without a category.
    int ImportLabel(const std::string& Line);
    int ImportLabelRecord(const std::string& Line);
    // The item's rows of LabelBarCode made equal to a comma-separated list.
    void SyncLabelBarCodes(const std::string& BarCodes, int IdLabel);
    int ImportLabelByBatch(const std::string& Line);
    int FindLabelByBatchId(const std::string& KeyValue);
    void ImportLabelCena(const std::string& Line);
    void ImportLabelTaxs(const std::string& Line);
    // The second line of the progress window: what is being imported.
    void ShowProgressTable(const std::string& Text);

    // The current statement did not go in (its protocol lines written).
    void CountRefused() {
        if (!refusedNow_) ++RefusedCount;
        refusedNow_ = true;
    }

    // "Загрузка накладной из текстового файла": every line of an invoice
    // exchange file ("LABEL.CODE=5;DOC.KOL=2;DOC.CENA=10;LABELCENA.CENA_R=12")
    // becomes a new row of the local rows table Table (IsEdit 2, IdRow from
    // the generator of Doc, Kol rounded to 4 decimals, InputKol as Kol unless
    // the line gives it). A line with LABEL.* items goes through the goods
    // importer, which finds or creates the item; its code, bar code, name
    // and unit come into the row, and LABELCENA.CENA* prices above 0 become
    // its prices in the shop (LABELCENA.IDSHOP, else the main shop). DOC.*
    // and LABELCENA.* names are columns of the table (an unknown one is
    // listed, never used), values converted by the column's type; a number
    // must be a plain decimal within the column's range. A line without
    // DOC.KOL is listed and skipped. The rows go in one local transaction,
    // the goods and prices in one of the database, committed together. An
    // empty FileName lets the person choose the file (empty again when
    // cancelled). The rows added; the list (ImportErrors) is shown with Show
    // in the memo "Загрузка накладной из текстового файла: " + the file name,
    // headed by the number of its lines.
    int LoadDocRows(std::string& FileName, qx::db::LocalDatabase& Local, const std::string& Table, bool Show);
    std::vector<std::string> ImportErrors;

private:
    // One "<TABLENAME=…>" record; false when the line lacks its table, key
    // or key values. In a restaurant documents block the account is
    // translated and a failure is written without refusing the statement
    // (Failed is set instead).
    bool anyTableRecord(const std::string& Given, bool InBlock, bool& Failed);
    void dispatch();
    void runFile(TExchangeFile& File);
    void ensureRestaurantKeys(const TExchangeFile& File);
    // The lines the statement added from Before on, kept or only counted.
    void boundProtocol(size_t Before);
    void noteOmittedProtocol();
    size_t protocolBytes_ = 0;
    int64_t protocolLinesOmitted_ = 0;
    int refusedOmitted_ = 0;
    void writeSummary();
    void writeProtocolFile(const std::string& Title);
    void sendReceipts();
    void savepoint(const char* Sql);
    // Taking and releasing the savepoints, prepared once for the file: the
    // two run for every statement.
    std::map<std::string, std::unique_ptr<qx::db::Statement>, std::less<>> savepoints_;
    qx::db::Attachment* savepointsOf_ = nullptr;

    TShop& shop_;
    struct Registered {
        std::string table;
        TImportCondition condition;
    };
    std::map<std::string, Registered> conditions_;
    // The open "<IF>" blocks: the condition and the active list after it opened.
    std::vector<std::pair<std::string, std::vector<std::string>>> conditionStack_;
    bool refusedNow_ = false;
    void docError(int IdDoc);
    void importSideRow(const std::string& Line, int IdDoc, int FileSpr1, int FileSpr2, int Spr1, int Spr2, bool Batch);
    void importActHeader(const std::string& Line, bool Revision);
    // Opens the act of Table by its owner's key; one that is there is held
    // until the file is committed (as its posting, taking back and closing
    // hold it) and read again under the lock: another workstation may have
    // posted or closed it since it was looked up. False with Refusal set
    // when it cannot be held.
    bool openHeldAct(TImportRecord& Act, const std::string& Table, int64_t Owner, int64_t InOwner,
                     std::string& Refusal);
    void delLines(const std::string& Message, const std::string& Statement);
    void deleteRows(const std::string& Table, const std::string& Where, const std::string& Statement, bool Superfluous,
                    bool HasList, const std::string& List,
                    const std::function<std::string(const TSelectedRows&, size_t)>& KeyOf, const std::string& Note,
                    const std::string& Title, bool StopOnFailedDelete);
    void importActRow(const std::string& Line, bool Revision);
    std::pair<int, int> findLinkedRow(const std::string& DocKey, const std::string& RowKey, int IdLabel, bool Order);
    void finishDocument(int IdDoc, int Wanted);
    // A new id of a goods row: the ids of the rows that follow in the file
    // are drawn from the generator at once.
    int64_t nextRowId();
    size_t statementIndex_ = 0;
    int64_t nextRowId_ = 0, rowIdsLeft_ = 0;
    // The header's IsNp for the rows of document npDoc_ (0: none read); read
    // again after any statement that is not a goods row.
    int npDoc_ = 0;
    bool npValue_ = false;
    // The rows of document npDoc_ are computed as the recalculation of its
    // taxes computes them (a kind of movement, no calculation model).
    bool npRowCalc_ = false;
    // The tax rates of goods items (Label.NDS, Label.NP) read for the rows;
    // an item the file writes is read again.
    std::map<int, std::pair<qx::db::Value, qx::db::Value>> labelRates_;
    void calcImportedRow(TImportRecord& Row, int IdLabel);
    // Which of the computed columns the goods rows' table has, for the
    // columns (a record's Columns()) they were found for.
    const void* calcColumnsOf_ = nullptr;
    std::vector<bool> calcColumns_;
    // The sums of document docTotalsDoc_'s rows as they were computed and
    // written; exact while every statement since its first row was one of
    // its rows computed so, and no goods item was written meanwhile. Then
    // the header's totals are written from them (writeRowTotals) instead
    // of the rows being read back.
    std::unique_ptr<TDocTotals> docTotals_;
    int docTotalsDoc_ = 0;
    bool docTotalsExact_ = false;
    int docCalcRows_ = 0;
    bool writeRowTotals(int IdDoc);
    std::set<int> lockedDocs_;
    bool docSavepoint_ = false;
    std::string docFailure_;
    int docLine_ = 0;
    std::map<std::string, std::vector<TSprField>> sprFields_;
    std::vector<std::pair<std::string, std::string>> additions_;  // TABLE.FIELD -> value
};


// A document that cannot stand as the file gives it: taken back whole.
struct TDocumentTakenBack : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The TypeMove of a header: empty between the same object and analytic
// record, "*" between two objects with goods rows, "-" or "+" when only the
// credit or only the debit object keeps rows, else empty.
std::string TDocTypeMove(int IdType1, int IdType2, int IdSpr1, int IdSpr2, bool Rows1, bool Rows2);
