#pragma once

// `TShopSeasonClosing`: the closing of a trade period. Everything dated
// before the new period start is checked, its balances are computed and
// written as opening-balance documents, the old documents are archived and
// deleted, the service tables purged and the period start in table Setting
// moved forward. A test run ("Проверка возможности закрытия периода") does
// the checks and the computations, collects every error and writes nothing
// but its Arc_SeasonList row; a real run stops at the first error, writes
// everything in the connection's global transaction and ends the program.
//
//   TShopSeasonClosing closing(shop);
//   closing.Execute();                     // the parameters window, then the run
//
// The run's steps are numbered 1 to 23. The checks (1) and the move of the
// period start (23) are the closing's own; the computations (2-8), the
// archive and the purges (9-11, 17-19, 22), the writing of the balances
// (12-16) and the two repairs of the diagnostics (20, 21) are works that
// the parts of the closing which do them put into SeasonClosingStepWorks().
// A real run is refused while a step it needs has no work.

#include "closing/SeasonClosingRestList.h"
#include "core/data/DateTime.h"
#include "core/data/SortedList.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TShop;
class TProgressForm;
class TcsCommonSetting;
class TShopSeasonClosing;

inline constexpr const char* kSeasonClosingSection = "ЗАКРЫТИЕ_ПЕРИОДА";
// The row of ProcessesList that one closing at a time holds.
inline constexpr int kSeasonClosingProcess = 3;
// The section (and the rights code) of the trade period closing.
inline constexpr int kSeasonClosingCode = 395;

// What the parameters window gives the closing (and the stored settings,
// for a run without the window).
struct TSeasonClosingEntries {
    TDateTime NewDate;
    int IdTypeOperRest = 0;
    // The chosen object's name, stored as the setting's text.
    std::string TypeOperRestName;
    bool LetStatus0DocInArc = false;
    bool DoWriteDocsToArchve = true;
    bool SaveCalcSum0 = false;
    TDateTime DateEndCalcSum0;
    // Comma lists of ids and the name of the grid's current row.
    std::string ListIdMovesRest, ListIdMovesSeb, ListTypeOperBatch;
    std::string MovesRestCurrentName, MovesSebCurrentName, TypeOperBatchCurrentName;
    // As typed: items separated by ",".
    std::string SumFieldsByKontragent1, SumFieldsByKontragent2, FieldListByKontragent1, FieldListByKontragent2;
    // One item a line.
    std::string AdditionSebFields;
};

// The section ЗАКРЫТИЕ_ПЕРИОДА as stored; a missing key is created with its
// kind, default and caption (the start of the program creates them all).
struct TSeasonClosingSettings {
    int IdTypeOperRest = 0;
    bool LetStatus0DocInArc = false, UseProcedureForDelete = true, SaveCalcSum0 = false, DoWriteDocsToArchve = true;
    TDateTime DateEndCalcSum0;
    std::string ListTypeOperBatch, ListIdMovesRest, ListIdMovesSeb;
    std::vector<std::string> SumFieldsByKontragent1, SumFieldsByKontragent2, FieldListByKontragent1,
        FieldListByKontragent2, AdditionSebFields;
};
TSeasonClosingSettings ReadSeasonClosingSettings(TcsCommonSetting& Settings);

// ---- the rules of the field lists (no database) ---------------------------------------

// A sum-field text: split at ",", upper-cased, a blank item dropped; "SUMMA"
// becomes "MAIN.SUMMA=MAIN.SUMMA", "S1=SUMMA*2" becomes "MAIN.S1=SUMMA*2",
// other items with "=" stay; an item with "." and no "=" becomes "MAIN." +
// the text before the first "." + "=" + the item.
std::vector<std::string> SeasonClosingSumFields(std::string_view Text);
// A kept-fields text: split at ",", upper-cased, blank items dropped.
std::vector<std::string> SeasonClosingKeptFields(std::string_view Text);
// The incoming and outgoing field of each additional cost line: a line
// without "+" and "-" gives itself for both; "+ IN - OUT" gives the pair;
// any other line nothing.
void SeasonClosingSebPairs(const std::vector<std::string>& Lines, std::vector<std::string>& In,
                           std::vector<std::string>& Out);
// Why a sum entry cannot be used (empty when it can): its name must be a
// column of Main and its value an expression of Main columns (bare or
// "MAIN."), "DOC." columns, numbers, blanks and "+ - * / ( )". Column sets
// upper case.
std::string SeasonClosingSumFieldFault(const std::string& Entry, const std::set<std::string>& MainColumns,
                                       const std::set<std::string>& DocColumns);
// Why a kept field cannot be used: it must be a column of Main (bare or
// "MAIN.").
std::string SeasonClosingKeptFieldFault(const std::string& Field, const std::set<std::string>& MainColumns);

// ---- the works of the steps ---------------------------------------------------------------

// A step's work: true when done; false with the reason in ErrorMessage.
using TSeasonClosingStepWork = std::function<bool(TShopSeasonClosing&, std::string& ErrorMessage)>;
// The works by step number (2-22); the parts of the closing put theirs here.
std::map<int, TSeasonClosingStepWork>& SeasonClosingStepWorks();
// The steps a real run needs whose work is missing (empty: a real run can go).
std::vector<int> SeasonClosingMissingWorks(bool UseKartByBatch, bool DoWriteDocsToArchve);

// Puts the works of the goods balances (steps 2 to 4) into SeasonClosingStepWorks().
void RegisterSeasonClosingGoodsWorks();
// Puts the works of the archive and the purges (steps 9-11, 17-19, 22) into
// SeasonClosingStepWorks().
void RegisterSeasonClosingArchiveWorks();
// Puts the works that write the opening balances (steps 12 to 16) into
// SeasonClosingStepWorks().
void RegisterSeasonClosingWriteWorks();

// An item of a result list of the balances: its text (a section record's
// Id, a group and goods item) and the lines attached to it.
struct TSeasonClosingRestItem {
    std::string Text;
    std::vector<std::string> Lines;
};

// Ends the program after a real run (the main window's application, asked to
// terminate); tests put their own.
std::function<void()>& SeasonClosingEndProgram();

// The closing that another workstation runs now, as a document step sees it:
// the new period start and the workstation; none when no real run holds the
// closing's row (or when this business object holds it itself).
struct TSeasonClosingInProgress {
    bool Running = false;
    TDateTime NewSeasonDate;
    std::string ComputerName;
};
TSeasonClosingInProgress SeasonClosingInProgress(TShop& Shop);
// Refuses (throws, with the text the user reads) a change of a document
// dated before the start of a period that a closing is closing now.
void RefuseChangeWhileClosing(TShop& Shop, TDateTime DateDoc);
// The same checked again at the end of the change, in its transaction: a
// closing may have started meanwhile, or ended, moving the period start
// (as it stands in the database) past the document's date.
void RefuseChangeOfClosedDays(TShop& Shop, TDateTime DateDoc);
// Holds every slot of the closing's gate in the connection's global
// transaction, until it ends: for a write of the shop's period start or date
// of actuality, or of a kind's or an analytic record's date of actuality,
// which a change of a document reads again once it holds a slot. Changes
// under way end first; a lock conflict is raised when one still holds its
// slot after a few seconds.
void HoldSeasonClosingGate(TShop& Shop);
// The texts of a real run that met the documents of the closed days being
// changed on another workstation.
inline constexpr const char* kPeriodDocumentsBusy =
    "Документы закрываемого периода изменяются на другой рабочей станции. Дождитесь завершения и повторите закрытие";
inline constexpr const char* kNewPeriodDocumentAdded =
    "Во время закрытия на другой рабочей станции записан документ нового периода. Закрытие отменено, повторите "
    "его";
inline constexpr const char* kPeriodDocumentAdded =
    "Во время закрытия на другой рабочей станции записан документ закрываемого периода. Закрытие отменено, "
    "повторите его";

class TShopSeasonClosing {
public:
    explicit TShopSeasonClosing(TShop& Shop);
    ~TShopSeasonClosing();
    TShopSeasonClosing(const TShopSeasonClosing&) = delete;
    TShopSeasonClosing& operator=(const TShopSeasonClosing&) = delete;

    TShop& Shop() const { return shop_; }

    // ---- the closing's fields ------------------------------------------------------------
    int IdArcPeriod = 0;
    int IdTypeOperRest = 0;
    bool IsCheckOnly = false;
    bool LetStatus0DocInArc = false;
    bool SaveCalcSum0 = false;
    TDateTime DateEndCalcSum0;
    bool DoWriteDocsToArchve = true;
    TDateTime NewSeasonDate;
    std::string ListIdMovesRest, ListIdMovesSeb, ListTypeOperBatch;
    std::string FieldSummaSebIn = "SUMMASEB", FieldSummaSebOut = "SUMMASEB";
    std::vector<std::string> List_FIELDCENA;
    std::vector<std::string> AdditionSebFields, SebFieldsIn, SebFieldsOut, BatchSebFieldsIn, BatchSebFieldsOut;
    std::vector<std::string> ErrorList;
    // Per document the sum allocated to it, or by it, through internal
    // payments ("0.00" and up to two more decimals); emptied by the
    // supplier step, read by the internal moves.
    TSortedList InnerPaidList;
    // The money balances: objects of accounting and their analytic records;
    // supplier documents; buyer documents, then the internal moves.
    TSeasonClosingRestList OperRestList, KontragentRestList1, KontragentRestList2;
    // Kind of movement per object of accounting: "12" (incoming), "RED_12"
    // (outgoing), "SEB0_12" (cost notes), in the order they were met.
    std::vector<std::pair<std::string, int>> MovesByObject;
    std::vector<std::string> SumFieldsByKontragent1, SumFieldsByKontragent2, FieldListByKontragent1,
        FieldListByKontragent2;
    bool IsNotTestSaldo = false;
    bool UseProcedureForDelete = true;
    // The window's values (filled from the settings by ReadSetting).
    TSeasonClosingEntries Entries;
    // After a real run the program ends (the unattended command ends anyway).
    bool EndProgramAfterRealRun = true;
    // How many documents of the closed days a real run holds (locked in its
    // transaction from its start); -1 outside a real run (a script calling
    // the steps one by one).
    int64_t PeriodDocumentsHeld = -1;
    // Each progress line, also for a run without a window (the process's
    // protocol).
    std::function<void(const std::string&)> OnProgressLine;
    // Called at the moments of a step where another workstation may write
    // meanwhile ("bound": the deletion of the old documents has read the
    // smallest Ids of the new period's); tests meet it there.
    std::function<void(std::string_view Step)> StepProbe;

    std::string ErrorListText() const;
    // The value of a MovesByObject name (0 when there is none).
    int MovesOf(std::string_view Name) const;
    TProgressForm& Progress() { return *progress_; }
    // A line of the progress window (and of the process's protocol).
    void ShowProgressLine(const std::string& Line) { progressLine(Line); }

    // ---- the goods balances at NewSeasonDate ------------------------------------------------
    // Per section (goods object x record of its kind) the lines "IdLabel=K,S,NDS".
    std::vector<TSeasonClosingRestItem> GoodRestList;
    // Per section of the batch objects the lines "IdLabelByBatch=IdLabel,K,NDS".
    std::vector<TSeasonClosingRestItem> BatchRestList;
    // Totals of a group of objects: "IdShop_IdLabel" = "K,S"; "IdShop_IdLabel_SEBn"
    // and "IdShop_IdLabelByBatch_SEBBATCHn" = the additional cost sum n (from 1).
    TSortedList GroupRestList;
    // "IdShop_IdLabel" = the group's quantity.
    TSortedList GroupQuantityList;
    // "IdShop_IdLabel" -> the open FIFO remainders "Kol,CenaIn,IdRowIn" received
    // before NewSeasonDate and issued from it on.
    std::map<std::string, std::vector<std::string>> FifoRestList;
    // True when the step ran to its end (in a test run also with errors, which
    // are then in ErrorList); false with the reason in ErrorMessage.
    bool CalcGoodQuantity(std::string& ErrorMessage);
    bool CalcGoodQuantityByBatch(std::string& ErrorMessage);
    bool CalcGoodQuantityByFifo(std::string& ErrorMessage);

    // ---- the interactive closing and its settings -----------------------------------------
    // ReadSetting, the parameters window, the settings taken and written,
    // then the run.
    void Execute();
    // The section ЗАКРЫТИЕ_ПЕРИОДА (missing keys created) and the cost-price
    // settings, into the fields and Entries.
    void ReadSetting();
    // The fields and the derived lists from Entries; false (with the lines
    // in ErrorList) when a kind of movement is doubled or a field list names
    // what it may not.
    bool TakeSettingsFromWindow();
    // Entries into the section ЗАКРЫТИЕ_ПЕРИОДА.
    void WriteSettings();

    // ---- the run -----------------------------------------------------------------------------
    // The run on NewDate (its date part); a test run when IsCheckOnly. True
    // when a real run closed the period, or a test run found nothing.
    bool RunClosing(TDateTime NewDate);
    // The four checks; false (with the last finding in ErrorMessage) when
    // one failed. A real run stops at the first failing check.
    bool CheckBase(std::string& ErrorMessage);
    bool CheckActualOrders();
    bool CheckDraftDocs();
    bool CheckOldEntries();
    bool CheckWrongAnalytics();
    // Moves Setting.MinDate to NewSeasonDate, DateActual at least to it and
    // DateFiltrDoc at least to the day of the opening balances, neither ever
    // back; false (after the error box) unless one row changed.
    bool WriteNewDateSeason();

    // The money balances at NewSeasonDate (steps 5-8): each true when it
    // ran to its end (a test run also when it listed errors), false with
    // the first error of a real run in ErrorMessage.
    bool CalcOperQuantity(std::string& ErrorMessage);
    bool CalcOperQuantityByKontragent1(std::string& ErrorMessage);
    bool CalcOperQuantityByKontragent2(std::string& ErrorMessage);
    bool CalcOperQuantityByInnerMoves(std::string& ErrorMessage);

    // ---- the archive and the purges of a real run ---------------------------------------------
    // Each runs in the run's global transaction (in one of its own, committed
    // at its end, when a script calls it outside one); true when done, an
    // exception when a statement failed.
    // The documents dated before NewSeasonDate into Arc_Main, their rows
    // into Arc_Doc and their calculation-model values into
    // Arc_ModelCalcValue, under IdArcPeriod.
    bool WriteDocsToArchive(std::string& ErrorMessage);
    // The deleted documents' headers dated before NewSeasonDate.
    bool DeleteDelMain(std::string& ErrorMessage);
    // The opening quantities of the card index to 0, then the documents
    // dated before NewSeasonDate with everything that hangs on them, the
    // action logs, the moves between cells, the revaluations and the
    // stocktakings of the old period: through SEASONCLOSEDELETEDOC when
    // UseProcedureForDelete, else by the closing's own statements.
    bool DeleteDocsFromBase(std::string& ErrorMessage);
    // The FIFO table: with SaveCalcSum0 the rows that lie wholly in the old
    // period; without it every row, and every row's KolOutSeb to 0.
    bool Delete_CalcSum0(std::string& ErrorMessage);
    // The average-price balances of the old period.
    bool Delete_CalcSum1(std::string& ErrorMessage);
    // The payment links whose paid or paying document is gone.
    bool Delete_PlatByDoc(std::string& ErrorMessage);
    // The action log of documents that are neither in Main nor in Del_Main.
    bool Delete_DocAction(std::string& ErrorMessage);

    // ---- the opening balances written as documents (in the run's transaction) -------------
    // Each document is dated the day before NewSeasonDate, posted, with its
    // header totals taken from its rows; the other side is IdTypeOperRest.
    // True when done; false with the reason in ErrorMessage (the run then
    // rolls everything back).
    // Goods per section: the incoming balance document (FIFO remainders
    // with their CalcSum0 rows re-linked or split, the group's cost spread
    // over the rows, additional costs per unit) and the outgoing one for
    // negative balances.
    bool WriteGoodQuantity(std::string& ErrorMessage);
    // The cost left in a group without quantity: a cost note per group.
    bool WriteSebNotes(std::string& ErrorMessage);
    // The balances of objects of accounting and their analytic records.
    bool WriteOperQuantity(std::string& ErrorMessage);
    // The open rests of supplier (1) or buyer (2) documents, with the links
    // of payments of the new period moved to the new documents.
    bool WriteOperQuantityByKontragent(const TSeasonClosingRestList& List, int TypeKontragent,
                                       std::string& ErrorMessage);
    // The names of an object of accounting and of an analytic record (empty
    // for 0), read once per closing.
    std::string GetTypeOperName(int Id);
    std::string GetSprName(int Id);

    // One step by its number, as the run does it (scripts call the steps
    // one by one); false with the reason when the step failed or its work
    // is not part of this program.
    bool RunStep(int Number, std::string& ErrorMessage);

    void StartDatabaseTransaction();
    void CommitDatabaseTransaction();
    void RollbackDatabaseTransaction();

private:
    void progressLine(const std::string& Line);
    bool realStepsMissing();
    void insertArcRow();
    void finishArcRow(bool Ok, const std::string& Error);
    std::string docCaption(int IdDoc);
    // A data error of a step: a real run stops with it, a test run lists it.
    bool stepError(std::string& ErrorMessage, const std::string& Text);
    bool calcByKontragent(int TypeKontragent, std::string& ErrorMessage);
    // The deletion of the documents below the smallest Ids of the new
    // period's documents and revaluations; how many Main rows it deleted.
    int64_t deleteDocsByStatements(int64_t MinId, int64_t MinCena);
    // Refuses the run when a document or revaluation of the new period came
    // under those Ids while the deletion ran.
    void refuseNewPeriodUnder(int64_t MinId, int64_t MinCena);
    // Locks every document dated before the new start in the run's
    // transaction (waiting out a change under way elsewhere); their number.
    int64_t holdPeriodDocuments();
    int64_t periodDocumentCount();

    TShop& shop_;
    std::unique_ptr<TProgressForm> progress_;
    std::map<int, std::string> typeOperNames_, sprNames_;
};
