#pragma once

// TcsShopGenOper: the generation of accounting entries from documents by
// the typical operations of their objects of accounting, with its settings
// (section ГЕНЕРАЦИЯ_ПРОВОДОК) and the documents' bookkeeping state
// (Main.BuhState).
//
//   TcsShopGenOper& gen = shop.Service<TcsShopGenOper>();
//   if (gen.AutoGenOperByDoc) gen.GenOper({IdDoc}, error);

#include "bookkeeping/BuhOper.h"
#include "core/data/Currency.h"
#include "core/data/ReportVariables.h"
#include "platform/value/DateTime.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "core/data/Module.h"

class TShop;
class TcsCommonSetting;
class TcsParserFormula;
class TcsViewQuery;
namespace qx::db {
class DataSet;
}

// The settings of section ГЕНЕРАЦИЯ_ПРОВОДОК, named by their keys.
struct TGenOperSettings {
    // Entries are generated again as documents are posted and paid.
    bool AutoGenOperByDoc = false;
    // Closed documents get their entries.
    bool AutoGenOperByCloseDoc = false;
    // The least status of a document whose entries are generated: 0 draft,
    // 1 posted, 2 closed.
    int MinStatusForGenOper = 1;
    // Main.BuhState says whether a document's entries are up to date.
    bool UseBuhState = false;
    bool ManualOperInManyBook = false;
    bool WriteDocActionInGenOper = false;
    bool WriteDocActionInAutoGO = false;
    // Orders are listed, and the typical operations that allow it apply.
    bool DoGenOperByInvoice = false;
    // Group and sum fields of the goods-row sources and of the payment
    // sources (comma-separated column names).
    std::string GROUP_BY_DOC_ROW = "NDS";
    std::string SUM_DOC_ROW = "SUMMA";
    std::string GROUP_BY_OPL_DOC;
    std::string SUM_DOC_OPL_DOC = "SUMMA";
    // Documents without a typical operation get the default row.
    bool DO_ALL_GENOPER = false;
    bool DoAllGenOperByInvoice = false;
    // The book of the document's subject of business is the second choice.
    bool IsCalcBookByIdSubject = false;
    // New entries are compared with the old ones before they replace them.
    bool LookIdentityOper = false;
    // Turnovers of closed accounts are compared as well.
    bool CheckSchetsInOper = false;
    // The window of the row sources' queries in days, as stored; see
    // QueryWindowDays.
    int CountDayForQuery = 31;
};

// A data row of a row set: variables named by the source's prefix and the
// upper-cased column name ("DOC.SUMMA").
using TGenOperRow = TReportVariables;

class TcsShopGenOper : public TGenOperSettings {
public:
    // Published as the business object's ShopGenOper while it lives.
    explicit TcsShopGenOper(TShop& Shop);
    ~TcsShopGenOper();
    TcsShopGenOper(const TcsShopGenOper&) = delete;
    TcsShopGenOper& operator=(const TcsShopGenOper&) = delete;
    TShop& Shop() const { return shop_; }

    // ---- settings ---------------------------------------------------------------------
    // Reads (creating the missing ones) the settings of the section from
    // the business object's store, then the column lengths, then the
    // account map when it is empty. A failure is logged and shown, the
    // values read before stay, and the answer is false.
    bool ReadSettings(TcsCommonSetting& Settings);
    // The window of the row sources' queries: CountDayForQuery, or 30 when
    // that is 0 or less.
    int QueryWindowDays() const { return CountDayForQuery > 0 ? CountDayForQuery : 30; }
    // Character lengths of BuhOper.Name, BuhPlanSchet.Schet and
    // CommonSpr.Code, from the catalogue.
    int BuhOperNameLength = 0;
    int SchetLength = 0;
    int CommonSprCodeLength = 0;

    // Before a run: reads the settings and refuses, with a warning, while
    // the sum fields are not set. Once it has let a run go it answers true
    // at once until the program is started again.
    bool Prepare();

    // "NAME;group;caption" lines of the variables that formulas of typical
    // operations may use (the editor offers them).
    std::vector<std::string> FormulaVariables;
    void BuildVariableList();

    // The editor of the typical operations: one window, an open one comes
    // to the front. The module of the bookkeeping windows installs it.
    void ShowSetOperForm();
    static inline std::function<void(TcsShopGenOper&)> SetOperWindow;
    // The period dialog "Формирование проводок"; IdFirm above 0 fixes that
    // subject of business (a task of the rights tree) and hides the choice
    // of subjects. The module of the bookkeeping windows installs it.
    void ShowPeriodForm(int IdFirm);
    static inline std::function<void(TcsShopGenOper&, int IdFirm)> PeriodWindow;

    // The account code of a BuhPlanSchet id from the account map; false and
    // empty when the map does not have it. The map is loaded when the
    // settings are read while it is empty, so an account added later is
    // known once the map has been cleared (the chart's window does it) and
    // the settings read again.
    bool GetSchetById(int IdSchet, std::string& Schet) const;
    void ClearSchetMap() { schets_.clear(); }

    // ---- protocol of a run ---------------------------------------------------------
    // The run's protocol file (".prt"), set by the caller; the list file
    // has the same name with ".LST".
    std::string ProtocolFileName;
    // The caption the protocol is stored under; a leading "-": only when
    // the run failed; empty: the caller keeps the protocol itself.
    std::string ProtocolCaption;
    bool CommitAtEnd = false;
    // What the next run's documents are, in words, for its protocol's first
    // line ("за период: 01.03.2024 - 31.03.2024"); empty: the condition
    // itself. A run clears it.
    std::string ConditionWords;
    // LogDir + "GO_" + "ddmmyyyy_hhnnss" + ".prt".
    static std::string MakeProtocolFileName(const std::string& LogDir, TDateTime Now);
    // The list file: the protocol's file name upper-cased with ".PRT"
    // replaced by ".LST" (its folder as it is).
    std::string ListFileName() const;
    // "Док-т № 12 от 05.03.2024 на сумму 1000.00 (... => ...), IdDoc = 7  : "
    // for the current row of a documents list (or of Main).
    static std::string CaptionLine(const qx::db::DataSet& Header);
    // "3 05.03.2024 10:15:00 " + caption.
    static std::string ListLine(int Position, TDateTime Now, const std::string& Caption);
    // The lines that end a run: 80 "*", the documents processed and, when
    // Changed is not negative, the documents whose entries changed.
    static std::vector<std::string> RunEndLines(int Processed, int Changed);
    // What a run made, after its end lines: the entries written; when it
    // wrote none of a listed document, why: the documents whose objects of
    // accounting no typical operation joins (each pair of codes named),
    // those whose typical operation gave no entry, a chart without
    // accounts, each with where it is set.
    struct TRunTotals {
        int Processed = 0;
        int Written = 0;
        int WithoutOper = 0;
        std::vector<std::string> PairsWithoutOper;
        int WithoutEntries = 0;
        bool ChartEmpty = false;
    };
    static std::vector<std::string> RunResultLines(const TRunTotals& T);
    // Appends a line to the protocol file (made when missing); a line that
    // cannot be written is lost.
    void WriteProtocol(const std::string& Line) const;
    // The current document's caption, a carriage return and the message.
    void WriteDocProtocol(const std::string& Message) const;
    void WriteListLine(int Position, TDateTime Now) const;
    void DeleteListFile() const;

    // ---- formulas over a document ---------------------------------------------------
    // The statement of the documents list of a run over the wrapped
    // condition: Main with the codes and names of its analytics, ordered by
    // date and id (SetDocumentList adds its objects of accounting). Within a run only the header columns that its
    // formulas name and the run itself reads are fetched (RunHeaderColumns).
    std::string DocumentListSql(const std::string& Condition) const;
    // The run's list of documents on Condition in List (its connection and
    // transaction set): the statement of DocumentListSql and, beside its
    // columns, those of the objects of accounting (CodeType1, NameType1_,
    // IdDtBuhBook and the second side's) and of the kind of movement
    // (Moves_Name).
    void SetDocumentList(TcsViewQuery& List, const std::string& Condition);
    // The columns of Main a run over the typical operations as they are now
    // needs ("Main.Id, Main.NDoc, ..."): the run's own and every one that a
    // text of Codop or Codopa names as MAIN.<column>; empty (all columns)
    // when a text writes "MAIN." before anything but a name.
    std::string RunHeaderColumns();
    // Makes the current row of a documents list the current document: the
    // header, the prefix "MAIN." with the header as data source, the
    // caption line, no error.
    void SetCurrentDocument(const qx::db::DataSet& Header);
    // The data row formulas are evaluated for: a prefix ("MAIN.", "DOC.",
    // ...) with a source query on its row or a row set's row.
    void SetCurrentRow(const std::string& Prefix, const qx::db::DataSet* DataSet, const TGenOperRow* Row);
    const qx::db::DataSet* Header() const { return header_; }
    const std::string& CurrentPrefix() const { return prefix_; }
    const std::string& DocCaption() const { return caption_; }
    // The current document has an error; the current formula or row has one.
    bool DocError = false;
    bool FormulaError = false;

    // Evaluates a formula for the current document and data row: a
    // template ("Реализация [MAIN.NDOC]") unless FormulaMode; a query
    // (first line "SELECT ..."), a selectable stored procedure ("EXECUTE
    // PROCEDURE name"), a script (first line "BEGIN") or an expression. The
    // values of the names it uses are bound as variables of their types,
    // never put into its text. A failure is written to the protocol and
    // marks the document; the answer is then false.
    bool EvalFormula(const std::vector<std::string>& Lines, bool FormulaMode, std::string& Result,
                     bool ResultRequired);
    // Binds, under Prefix, the records that a data row refers to (its
    // objects of accounting, analytics, kind of movement, currency) for the
    // names the formula uses, then a query row's own columns.
    void LoadRefVariables(const std::string& Prefix, const qx::db::DataSet* DataSet, const TGenOperRow* Row,
                          const std::string& Suffix);
    // The evaluator (its function hook serves AddProvodka).
    TcsParserFormula& Parser();

    // ---- runs ------------------------------------------------------------------------
    // Replaces the generated entries of every document of Main that
    // Condition (SQL over Main, ":NAME" parameters) selects, in date and id
    // order, by those its typical operation gives now. Params: "NAME=value"
    // lines (DAT1 and DAT2 dates "dd.mm.yyyy", the rest texts); the run
    // upper-cases their Latin letters and overwrites DAT1, so a caller does
    // not use the list again. OutIds gets the id of each document that got
    // entries or lets entries be made by hand. Each document runs under a
    // savepoint: one with an error writes nothing, keeps its old entries and
    // gets BuhState 0. False when a document had an error or the run
    // stopped (StopError then says why); true when the preparation refused.
    bool GenOper(const std::string& Condition, std::vector<std::string>* Params, std::vector<std::string>* OutIds);
    // The same for a list of ids; ErrorText is empty unless the run stopped
    // on a failure (documents' errors are in the protocol only).
    bool GenOper(const std::vector<int>& IdDocs, std::string& ErrorText);
    // GenOper of ids as the automatic callers run it (posting, payments,
    // scripts): each run writes a protocol of its own,
    // LogDir + "GO_" + stamp + "_auto.prt", which the action log keeps only
    // when the run failed (the file too); the names the last run from a
    // window set are given back afterwards.
    bool GenOperAuto(const std::vector<int>& IdDocs, std::string& ErrorText);
    // The protocol file of an automatic run.
    static std::string MakeAutoProtocolFileName(const std::string& LogDir, TDateTime Now);
    static inline const char* const kAutoProtocolCaption = "-Автоматическая генерация проводок по документам";
    // The failure that stopped the last run; empty when it ran to its end.
    std::string StopError;
    // The documents the last run listed.
    int RunDocuments = 0;
    // Done of Total documents, while a run goes (a process's card sets it).
    std::function<void(int Done, int Total)> OnProgress;
    // The step under way while it lasts ("Открытие запроса: DOC."), then an
    // empty text when it is over; the run's window shows it.
    std::function<void(const std::string& Text)> OnStepText;
    // The date of each document as its turn comes (the run's window shows it
    // beside the period).
    std::function<void(TDateTime DateDoc)> OnDocumentDate;
    // Called with each document's id as its turn comes, before anything is
    // done for it. Empty in the program; tests change the document from
    // another attachment there, or make the run fail.
    std::function<void(int IdDoc)> DocumentProbe;
    // Sets the bookkeeping state of a document (and its date) when it
    // differs, in the global transaction while one is open; false with the
    // message in ErrorText. Nothing while UseBuhState is off.
    bool SetBuhState(int BuhState, int IdDoc, std::string& ErrorText);

    // ---- old entries ----------------------------------------------------------------
    // Deletes the document's generated entries (those made by hand stay) and
    // its buffer rows; unless LookIdentityOper is on, a generated entry
    // dated before a date of actuality refuses it first (Error says which).
    // A failing DELETE is logged and gives false with an empty Error.
    bool DeleteOldEntries(int IdDoc, std::string& Error);
    // Whether the entry at the current row of Query (the columns of the
    // check of DeleteOldEntries) may be deleted; the reason in Error.
    bool CanDeleteEntry(const qx::db::DataSet& Query, std::string& Error, bool CheckManual);
    // The comparison lines of the document's generated entries as they were
    // when the run began, read in step with the documents list.
    void ReadOldEntries(std::vector<std::string>& Lines, int IdDoc, TDateTime DateDoc);
    // Whether the old entries may go and the new ones come under the dates
    // of actuality of their books and accounts; a refusal is written to the
    // protocol.
    bool CheckDatesActual(const std::vector<std::string>& NewLines, const std::vector<std::string>& OldLines);
    // Whether both lists have the same turnovers per account pair in the
    // book (resp. per corresponding account of the account); a success is
    // kept for the rest of the run.
    bool SameBookTurnovers(int IdBook, const std::vector<std::string>& ListA, const std::vector<std::string>& ListB);
    bool SameSchetTurnovers(int IdBook, int IdSchet, const std::vector<std::string>& ListA,
                            const std::vector<std::string>& ListB);
    bool DeleteBufferEntries(int IdDoc, std::string& Error);
    // The 350-character line an entry is compared by: document date, entry
    // date, document number, sum ("0.00###") and the entry's key.
    static std::string ComparisonLine(TDateTime DateDoc, TDateTime DateOper, const std::string& NDoc, Currency Summa,
                                      const std::string& Key);
    // The 300-character key of an entry: accounts, analytics, book, name.
    static std::string EntryKey(int DtSchet, int DtAnalitic, int KtSchet, int KtAnalitic, int IdBook,
                                const std::string& Name);

    // ---- typical operations and entries --------------------------------------------
    // Whether some typical operation lets entries of a document be made by
    // hand (LetManualOperByDoc = 1): the register offers "Проводки по
    // документу" only then. Counted once for the business object.
    bool ManualEntriesOffered();

    // The typical operation (Codop) of a document's two object codes on its
    // date: exactly the pair, else the longest pair of code beginnings of 4
    // characters and more together. Id 0 when none, or when two are equally
    // good (ErrorText names them).
    struct TTypicalOper {
        int Id = 0;
        std::string ErrorText;
        std::string Condition;
        bool UseBuhOperBuffer = false;
        bool AllowedForOrders = false;
        int LetManualOperByDoc = 0;
    };
    TTypicalOper FindTypicalOper(const std::string& DtCode, const std::string& KtCode, TDateTime DateDoc);
    // The same for the document register: the id, or 0 with the reason in
    // Explanation; LetManual above 0 when entries may be made by hand.
    int FindTypicalOper(const std::string& DebitCode, const std::string& CreditCode, TDateTime Date, int& LetManual,
                        std::string& Explanation);

    // A row of a typical operation (Codopa): the plain values, and the
    // formulas used while a plain value is empty.
    struct TOperRow {
        std::string NameOper, NameOperF, Dt_Schet, Dt_SchetF, Dt_Code, Dt_CodeF, Kt_Schet, Kt_SchetF, Kt_Code,
            Kt_CodeF, Formula, IdBookFormula, CommonScript;
        int NRound = 2;
        int IdBuhBooks = 0;
        int IsCommonScript = 0;
    };
    // The rows of a typical operation, read once per run; with no typical
    // operation, none, or the default row while DO_ALL_GENOPER is on.
    const std::vector<TOperRow>& LoadOperRows(int IdCodop);
    // The prefix of the data source a row's sum formula walks over.
    static std::string RowSourcePrefix(const std::string& Formula);
    // The prefixes of the row sources ("DOC.", "MAINOPL1.", ...) a formula
    // names, in the order the source is chosen by (a plain substring search
    // of the upper-cased text).
    static std::vector<std::string> FormulaSourcePrefixes(const std::string& Formula);
    // Evaluates a row for the current data row: its sum, book, accounts,
    // analytics and name, then AddEntry. A failure marks the document.
    void EvalOperRow(const TOperRow& Row);
    // Runs a row's common script over the header; it adds entries through
    // AddProvodka.
    void EvalCommonScript(const TOperRow& Row);

    // An entry of the current document; entries with the same key (accounts,
    // analytics, book and name) are one entry whose sum is their total.
    struct TEntry {
        std::string Key;
        std::string Name;
        Currency Summa;
        int DtSchet = 0, DtAnalitic = 0, KtSchet = 0, KtAnalitic = 0, IdBook = 0;
    };
    std::vector<TEntry> Entries;
    // Decimals of the current row's sums.
    int NRound = 2;
    // Adds an entry to the current document's list: the book (the row's,
    // else the subject's, else the objects' of accounting), the accounts in
    // its chart, the analytics, the pair rules; every failure is written to
    // the protocol and sets the row's error flag, which is the answer. An
    // entry with an account that was not found is not collected.
    bool AddEntry(const std::string& DtSchet, const std::string& DtCode, int IdBook, const std::string& Name,
                  const std::string& KtCode, const std::string& KtSchet, Currency Summa);
    // An account of a chart, cached for the run: found or not.
    struct TSchet {
        int Id = 0;
        std::string Name;
        int IsBalans = 0, IsOpen = 0, Analitic = 0;
    };
    bool LoadSchet(int IdBuhPlan, const std::string& Schet, TSchet& Found);
    // The formula function AddProvodka: an entry of the formula variables
    // SUMMA, DT_SCHET, DT_CODE, KT_SCHET, KT_CODE, PRIM and IDBOOK; the
    // row's error flag.
    bool AddProvodka();
    // Forgets what a run keeps: typical operations' rows, accounts, books,
    // the typical operations allowed for orders, the row sources.
    void ResetRunCaches();

    // ---- row data sources ------------------------------------------------------------
    // The documents' condition of the run as it wraps it and its parameters
    // ("NAME=value" lines, Latin letters upper-cased; DAT1 and DAT2 dates
    // "dd.mm.yyyy"); the grouped sources read the run's documents with them.
    // A source opened for a document puts its date into DAT1 of Params.
    void SetSourceScope(const std::string& Condition, std::vector<std::string>* Params);
    // The grouped query of a row source ("DOC.", "DOCOPL1.", "DOCOPL2.",
    // "DOCWITHOPL.", "MAINOPL1.", "MAINOPL2.", "MAINWITHOPL."), built once
    // per run from the run's condition and not opened here. The group and
    // sum fields of the settings must be columns of Doc (resp. Main): an
    // unknown one raises std::invalid_argument "Поле <имя> не найдено в
    // таблице <таблица>".
    TcsViewQuery& PrepareSourceQuery(const std::string& Kind, const std::string& Condition);
    // The statement of a source that is read per document: "DOC_Z.",
    // "MAINSTORNO1." or "MAINSTORNO2." (parameters IdDoc, TypeKontragent).
    std::string DocSourceSql(const std::string& Kind);
    // False, with the message, while a group or sum field of the settings is
    // not a column of its table.
    bool CheckSourceFields(std::string& ErrorText);
    // Copies the current document's rows of every grouped source that a sum
    // formula of Rows names into that source's row set; the sources are
    // walked in step with the documents (date, then id) and read in windows
    // of QueryWindowDays days from the date of the document that opens them.
    void LoadRowSets(const std::vector<TOperRow>& Rows);
    // The current document's rows of a grouped source.
    const std::vector<TGenOperRow>& RowSet(const std::string& Kind) const;
    // Makes the current document's entries by the rows of a typical
    // operation (IdCodop 0: the default row where the settings ask for it):
    // each row over its data source, once per data row; nothing for an
    // order unless the typical operation is allowed for orders.
    void EvalOperRows(int IdCodop, bool AllowedForOrders);

private:
    struct TRun;
    void genDocument(TRun& Run, const qx::db::DataSet& List);
    void beginWriting(TRun& Run, const qx::db::DataSet& List, int IdDoc);
    // Locks IdDoc and the next documents of the run's list in one statement.
    void lockBlock(TRun& Run, int IdDoc);
    void bindRunParams(TcsViewQuery& Query) const;
    void execInRun(const char* Sql);
    // Sets the current document's savepoint unless it has one.
    void takeSavepoint(TRun& Run);
    // Whether the entry buffer may hold a document's rows (a run looks once).
    bool bufferInUse();
    // Writes the due entries of the current document.
    void insertEntries(TRun& Run, const qx::db::DataSet& List, int IdDoc, TDateTime Date,
                       const std::vector<const TEntry*>& Due);
    // DeleteOldEntries for a document whose savepoint was just set: the
    // check and the deletion run only when its locked row said it had
    // generated entries.
    bool deleteOldEntriesFirst(int IdDoc, bool HasOld, std::string& Error);
    // The run's read transaction (the caller's global one, else the
    // connection's long read-only one) and its parameters.
    uint32_t readLevel_ = 0;
    std::vector<std::string>* runParams_ = nullptr;
    std::string runCondition_;
    // The header columns the current run's list fetches; empty: Main.*.
    std::string listColumns_;
    std::unique_ptr<TcsViewQuery> oldEntries_;
    std::vector<int> sameBooks_;
    // The date of actuality of a book the run writes into, read locked in
    // its writing transaction the first time the run checks it: a books'
    // closing moves the date, and the book's row held by the run keeps it
    // from doing so until the run's entries are committed (and then
    // archived by it).
    TLockedBookDates lockedBookDates_;
    TDateTime lockedBookDateActual(int IdBook);
    // The system's date of actuality, read once a run in its writing
    // transaction; the typical operations found by codes and date.
    std::optional<TDateTime> systemDate_;
    TDateTime systemDateActual();
    std::map<std::string, TTypicalOper> operCache_;
    // The typical operations of a pair of codes as a run read them, every
    // period (the exact pair; those of its first two characters once asked).
    struct TPairOpers {
        bool ExactRead = false, PrefixRead = false;
        std::vector<std::vector<Variant>> Exact, Prefix;
    };
    std::map<std::string, TPairOpers> operPairs_;
    std::optional<bool> manualOffered_;
    std::optional<bool> bufferUsed_;
    std::vector<std::string> sameSchets_;
    // The row sources each formula of the run names (FormulaSourcePrefixes),
    // found once a run, not once a document.
    std::map<std::string, std::vector<std::string>> formulaSources_;
    const std::vector<std::string>& formulaSources(const std::string& Formula);

    TTypicalOper findTypicalOper(const std::string& DtCode, const std::string& KtCode, TDateTime DateDoc);
    void readSettings();
    bool pendingContains(const std::string& Part) const;
    void bindPending();
    void bindRecord(const std::string& Prefix, TcsViewQuery& Query);
    TcsViewQuery& keptQuery(int Slot, const char* Sql);
    bool evalQuery(const std::string& Text, const std::string& Formula, std::string& Result);
    bool evalProcedure(const std::string& Text, const std::string& Formula, std::string& Result);

    bool addSide(bool Debit, std::string Schet, const std::string& Code, int IdBuhPlan, int& Id, int& Analitic,
                 bool& Balans);
    std::string evalText(const std::string& Formula, bool FormulaMode, bool& Failed);

    TShop& shop_;
    bool prepared_ = false;
    std::map<int, std::vector<TOperRow>> operRows_;
    std::map<std::string, TSchet> schetCache_;
    std::map<int, int> books_;
    bool booksRead_ = false;
    std::vector<int> ordersAllowed_;
    std::map<int, std::string> schets_;
    const qx::db::DataSet* header_ = nullptr;
    std::string prefix_ = "MAIN.";
    const qx::db::DataSet* dataSet_ = nullptr;
    const TGenOperRow* row_ = nullptr;
    std::string caption_;
    std::unique_ptr<TcsParserFormula> parser_;
    std::map<int, std::unique_ptr<TcsViewQuery>> kept_;
    // Row sources of the run: the grouped queries with the end of the
    // window they were opened for, and the current document's row sets.
    struct TSourceWindow {
        std::unique_ptr<TcsViewQuery> Query;
        TDateTime Dat2;
        // The variables' names of the query's columns, made once: every
        // window has the same columns.
        std::vector<std::string> Names;
    };
    std::map<std::string, TSourceWindow> sources_;
    std::map<std::string, std::vector<TGenOperRow>> rowSets_;
    std::string sourceCondition_;
    std::vector<std::string>* sourceParams_ = nullptr;
    void bindSourceWindow(TSourceWindow& Source, TDateTime Dat1);
};

// The settings of the section, in the order they are read and created.
template <class S>
struct TShopSettingDefOf;
const std::vector<TShopSettingDefOf<TcsShopGenOper>>& GenOperSettingTable();
// Registers the generator's part of the common settings: the business
// object makes its generator as it loads its settings.
void RegisterGenOperSettings();

// Installs the bookkeeping's part of document posting, reopening and
// deletion into the document service.
void InstallBookkeepingDocumentLinks();
// The bookkeeping's steps of posting a document and of taking it back to
// draft.
std::vector<qx::modules::DocumentStep> BookkeepingDocumentSteps();
