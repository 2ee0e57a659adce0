#pragma once

// TShopKartByBatch: stock by batch (the parallel card index, KartByBatch), a
// card per batch card and warehouse section, and the batch side of posting.
//
//   TShopKartByBatch batches;               // on the main connection
//   batches.ReadSettings(settings);         // UseKartByBatch
//   if (batches.UseKartByBatch && !batches.PostDoc(header, +1)) ...   // rolled back by the caller

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/MainConnectionName.h"

class TcsCommonSetting;
class TcsViewQuery;
class TqxSqlConnection;
class TShop;
namespace qx::db {
class DataSet;
}

// The storage key of a stock row and of a batch row: the section and the
// group of objects of accounting that the scheme keeps stock by (0 for what
// the scheme does not use).
struct TBatchKey {
    int IdSection = 0;
    int IdShop = 0;
    bool operator==(const TBatchKey&) const = default;
};

// One side of a document: whether its object of accounting keeps stock, its
// section and that object's group.
struct TBatchDocSide {
    bool KeepsStock = false;
    int IdSection = 0;
    int IdShop = 0;
};

// The batch values of one document row as a line
// "IDROWDOC_<row>=;IDLABEL=..;IDLABELBYBATCH=..;IDBATCHLIST=..;FIELD=value;":
// items "KEY=value" each closed by ";". A "\", ";" or line break inside a
// value is written with a "\" in front ("\n" and "\r" for the breaks), so
// every value comes back as it went in.
struct TBatchLine {
    int IdRowDoc = 0;
    // The items after the row key, keys upper-case, in their order.
    std::vector<std::pair<std::string, std::string>> Values;
    // The value of a key; empty when the line has none.
    std::string value(std::string_view Key) const;
    bool has(std::string_view Key) const;
};
std::string FormatBatchLine(const TBatchLine& Line);
TBatchLine ParseBatchLine(std::string_view Line);
// The "IDROWDOC_<row>=" prefix that lists of lines are keyed by.
std::string BatchLineKey(int IdRowDoc);

class TShopKartByBatch {
public:
    explicit TShopKartByBatch(std::string DatabaseName = MainConnectionName);
    // On the business object's connection; failed statements go to its error log.
    explicit TShopKartByBatch(TShop& Shop);
    ~TShopKartByBatch();
    TShopKartByBatch(const TShopKartByBatch&) = delete;
    TShopKartByBatch& operator=(const TShopKartByBatch&) = delete;
    std::string DatabaseName;
    // BatchList.FieldName of the list: the field that names its batches; empty
    // for a list not among the names loaded with the settings (or, before
    // they are loaded, not in BatchList).
    std::string GetBatchListFieldName(int IdBatchList) const;

    // ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА/UseKartByBatch: batch accounting is on.
    bool UseKartByBatch = false;
    // The storage scheme (read while batch accounting is on): 0 stock by
    // batch card alone, 1 by card and section, 2 by card and group of
    // objects of accounting.
    int KartByBatchScheme = 0;
    // Comma lists of kinds of movement whose register offers the hand
    // assignment of incoming and of outgoing documents.
    std::string MovesForAssignDocIn, MovesForAssignDocOut;
    // ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА/OutOrderListFields (read while batch accounting
    // is on): the columns of KartByBatch or LabelByBatch, each with ASC or
    // DESC, by which an outgoing row takes the batches in stock; by card
    // when empty or when it names anything else.
    std::string OutOrderListFields;
    // "Id=FieldName" per BatchList row, loaded with the settings.
    std::vector<std::string> BatchListNames;
    void ReadSettings(TcsCommonSetting& Settings);

    // ---- storage keys
    // The key the scheme gives to a side's section and group.
    TBatchKey StorageKey(int IdSection, int IdShop) const;
    TBatchKey StorageKey(const TBatchDocSide& Side) const { return StorageKey(Side.IdSection, Side.IdShop); }
    // A side of a document from its object of accounting and analytic record.
    TBatchDocSide SideOf(int IdType, int IdSpr) const;
    // The keys a document's batch rows are written under, one set of rows
    // per key: the key of each stock-keeping side, the side the rows are of
    // (the giving side of an outgoing document) first, a key once; without
    // a stock-keeping side the key of that side.
    std::vector<TBatchKey> RowKeys(const TBatchDocSide& Debit, const TBatchDocSide& Credit, bool Outgoing) const;
    // The group of the object of accounting that keeps the section's stock.
    int GroupOfSection(int IdSection) const;

    // ---- stock
    // Adds Delta to the batch stock of a card under a key (the scheme's
    // values, 0 for the others), making the stock row when the key has none.
    // Runs in the connection's global transaction when one is open; false
    // with the database's message in LastError.
    bool AddKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch, double Delta);
    // Koef times the document's batch rows of one key to the stock of that
    // key; a closed card a row uses is opened again. With the server
    // procedure (ОСНОВНАЯ_НАСТРОЙКА/UseSTPForUpdateKart) in one call, else row
    // by row; false at the first failure.
    bool UpdateKolTekInKartByBatch(int IdDoc, int IdShop, int IdSection, int Koef);
    // The batch stock effect of a posted document (Koef +1) or of its
    // un-posting (-1): each stock-keeping side gets the batch rows of its
    // key, the debit side receiving and the credit side giving; sides under
    // one key change nothing. Stops at the first failure (false, LastError)
    // so that the caller rolls back.
    bool PostDoc(const qx::db::DataSet& Header, int Koef);
    // The current stock of a card under a key; 0 when there is no stock row.
    double GetKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch);
    // What a document row may still take of a card in a section: its stock
    // (KolTek) less what all other rows reserve of it there (Reserved);
    // Other is 0.
    double GetFreeKol(int IdLabel, int IdLabelByBatch, int IdSection, int IdRowDoc, double& KolTek, double& Reserved,
                      double& Other);
    // The open query on the card (empty when there is none); owned here.
    TcsViewQuery& GetBatchCard(int IdLabelByBatch);
    // The card's values of the batch list's user fields joined by " / ".
    std::string GetBatchCaption(int IdBatchList, int IdLabelByBatch);
    // The batch cards the documents of a comma list use, each followed by ",".
    std::string GetBatchesOfDocs(std::string_view IdDocs);
    std::string LastError;

    // One row of a document's movement by batch.
    struct TDocByBatchRow {
        int IdDoc = 0, IdRowDoc = 0, IdLabelByBatch = 0, IdLabel = 0;
        double Kol = 0;
        int IsDocIn = 0, IdShop = 0, IdSection = 0, IdDocBack = 0, IdRowBack = 0;
    };
    // Writes the row with a new id (in the connection's global transaction
    // when one is open); raises on failure.
    void InsertDocByBatch(TqxSqlConnection& Connection, int Id, const TDocByBatchRow& Row);

    // ---- batch values of a document row (the batch values window)
    // Completes a row's card values (upper-case field = value) through the
    // batch list's defaults, formulas and scripts on the unshown window:
    // CardValues get the fields' values, Text every line followed by ";".
    // False when a script of the batch list failed (shown once).
    bool CalcBatchCardValues(int IdBatchList, std::vector<std::string>& CardValues, std::string& Text,
                             const std::vector<std::string>& RowValues, const std::vector<std::string>& HeaderValues);
    // The window over a row's values text ("NAME=value;..."): after OK
    // OutText is the values it writes (true); else the text unchanged.
    bool EditBatchValues(int IdBatchList, const std::string& RowText, std::string& OutText,
                         const std::vector<std::string>& RowValues, const std::vector<std::string>& HeaderValues);

    // ---- the stock check
    // The batch stock of a key recomputed: its opening quantity plus what
    // posted documents' batch rows of the key bring in (debit side of that
    // key) less what they take out (credit side of that key).
    double CalcKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch);
    // Current against computed (handed back); with Fix the difference is
    // added and the result is whether that succeeded.
    bool CheckBatchKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch, double& Calculated, bool Fix);
    // Brings a stock row in line with its documents in a transaction of its
    // own, the row held before they are counted; Changed says whether it
    // differed. False when the write failed.
    bool RepairBatchKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch, double& Calculated,
                           bool& Changed);
    // The same for every stock row of a goods item under a key, up to the
    // first that fails.
    bool CheckLabelKolTek(int IdShop, int IdSection, int IdLabel, bool Fix);
    struct TCheckError {
        std::string Line;
        int IdLabel = 0, IdLabelByBatch = 0, IdSection = 0, IdShop = 0;
        double Calculated = 0, Current = 0;
    };
    struct TCheckResult {
        int Positions = 0, Corrected = 0;
        std::vector<TCheckError> Errors;
    };
    // The whole parallel card index, key by key, with a protocol file
    // (ProtocolFile gets its name) stored in the action log: Interactive
    // shows progress and asks before correcting; Exclusive trusts the main
    // pass (nobody posts meanwhile). Unattended, it corrects only with the
    // user's right of the data diagnostics and logs each correction.
    TCheckResult CheckKolTek(bool Interactive, std::string& ProtocolFile, bool Exclusive);
    // The storage keys the check walks under the scheme.
    std::vector<TBatchKey> CheckKeys();

    // ---- batches of whole documents (the register's commands). Each may
    // refuse: false with the reason in ErrorText.
    // The batch cards of the document's rows as text lines.
    bool ReadDocBatches(int IdDoc, std::vector<std::string>& List, std::string& ErrorText);
    // Gives each row of an incoming document the batch card its batch line
    // (Batches: "IDROWDOC_<row>=;IDLABEL=..;IDLABELBYBATCH=..;IDBATCHLIST=..;
    // FIELD=value;..") describes, found or made, and writes its batch row
    // (IsDocIn 1) with the group and section given; the earlier ones are
    // replaced. Params ("NAME=value") fill fields defaulted to
    // "[MAIN.NAME]". Rows of goods without a batch list get none. One
    // transaction (the caller's when one is open).
    bool AssignBatchesForDocIn(int IdDoc, const std::vector<std::string>& Params,
                               const std::vector<std::string>& Batches, int IdShop, int IdSection,
                               std::string& ErrorText);
    // Spreads the rows of a draft outgoing document over the batches in
    // stock in its section: each row's own reservations first, then the
    // cards in stock less what other documents reserve and what earlier
    // rows took; what no batch holds stays unassigned. With Reserve the
    // document's batch reservations become its batch rows. One transaction
    // (the caller's when one is open); a document that is not a draft is
    // refused.
    bool AssignBatchesForDocOut(int IdDoc, bool Reserve, std::string& ErrorText);
    // Tops up the batch rows of an incoming document: what a row's batch
    // rows of the receiving key lack goes to its first batch row, else to a
    // new one of the goods item's last batch card. A posted document's batch
    // stock grows with it; a draft gets rows only; a transfer is left alone.
    // One transaction; false with the reason in ErrorText.
    bool MakeDocInByLastBatch(int IdDoc, std::string& ErrorText);
    // The distribution window "Распределение ТМЦ по партиям".
    bool ShowAssignDocByBatch(int IdDoc, int IdSection, std::string& ErrorText);

    // ---- the record commands of batch card lists. A list names its fields
    // by two prefixes (either may be empty): the card id is BatchPrefix +
    // "Id" (without a prefix "IdLabelByBatch" when the list has it, else
    // "Id"), the goods item LabelPrefix + "Id" (else "IdLabel"). Each checks
    // the user's right of kind 314 (1 edit, 2 new and copy, 3 delete),
    // writes the action log and puts its result into the list's row.
    // A new card of the goods item (the row's when IdLabel is 0).
    void NewBatchCard(qx::db::DataSet& DataSet, int IdLabel, const std::string& Categories = "",
                      const std::string& BatchPrefix = "", const std::string& LabelPrefix = "");
    // A new card with the values of the row's card.
    void CopyBatchCard(qx::db::DataSet& DataSet, const std::string& BatchPrefix = "",
                       const std::string& LabelPrefix = "");
    void EditBatchCard(qx::db::DataSet& DataSet, const std::string& BatchPrefix = "",
                       const std::string& LabelPrefix = "");
    // Deletes the row's card (and its row) when nothing refers to it; true.
    bool DeleteBatchCard(qx::db::DataSet& DataSet, const std::string& BatchPrefix = "");
    // Deletes a card with its empty stock rows after the checks of linked
    // rows in the card index and in documents, the reference check and the
    // delete script; with Ask the user confirms first. One transaction.
    bool DeleteBatchCardById(int Id, bool Ask);
    // The batch card window: the new card's id (0 when cancelled; IdLabel
    // gets the goods item chosen), the copy's id, or whether the edit closed
    // with OK.
    int OpenCardForNew(int IdBatchList, const std::string& Categories, int& IdLabel);
    int OpenCardForCopy(int Source, int IdBatchList);
    bool OpenCardForEdit(int Id, int IdBatchList);
    // Copies the card's columns (but Id and Status) into the row's fields of
    // BatchPrefix + the column name, where the row has them.
    void CopyBatchCardToRow(int Id, qx::db::DataSet& DataSet, const std::string& BatchPrefix);
    // The goods category of the row's goods item.
    int GetRowCategory(const qx::db::DataSet& DataSet, const std::string& LabelPrefix);

private:
    TqxSqlConnection& connection() const;
    TShop* shop() const;
    void logError(const std::string& Line) const;
    TShop* shop_ = nullptr;
    std::unique_ptr<TcsViewQuery> card_;
    bool hasRight(int Operation) const;
    void writeAction(int Id, int Action, const std::string& Note) const;
    // The new row of a made card: placed, given the item and the card, filled.
    void placeNewCard(qx::db::DataSet& DataSet, int Id, int IdLabel, const std::string& BatchPrefix,
                      const std::string& LabelPrefix);
};
