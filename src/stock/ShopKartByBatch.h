#pragma once

// TShopKartByBatch: stock by batch (the parallel card index, KartByBatch), a
// card per batch card and warehouse section, and the batch side of posting.
//
//   TShopKartByBatch batches;               // on the main connection
//   batches.ReadSettings(settings);         // UseKartByBatch
//   if (batches.UseKartByBatch && !batches.PostDoc(header, +1)) ...   // rolled back by the caller

#include <string>
#include <vector>

#include "core/data/MainConnectionName.h"

class TcsCommonSetting;
class TqxSqlConnection;
namespace qx::db {
class DataSet;
}

class TShopKartByBatch {
public:
    explicit TShopKartByBatch(std::string DatabaseName = MainConnectionName) : DatabaseName(std::move(DatabaseName)) {}
    std::string DatabaseName;
    // BatchList.FieldName of the list: the field that names its batches; empty
    // for an id without a list.
    std::string GetBatchListFieldName(int IdBatchList) const;

    // ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА/UseKartByBatch: batch accounting is on.
    bool UseKartByBatch = false;
    // ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА/OutOrderListFields (read while batch accounting
    // is on): the columns of KartByBatch or LabelByBatch, each with ASC or
    // DESC, by which an outgoing row takes the batches in stock; by card
    // when empty or when it names anything else.
    std::string OutOrderListFields;
    void ReadSettings(TcsCommonSetting& Settings);

    // Adds Delta to the batch stock of a batch card in a section, making the
    // card when the pair has none. Runs in the connection's global
    // transaction when one is open; false with the database's message in
    // LastError.
    bool AddKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch, double Delta);
    // The batch stock effect of a posted document (Koef +1) or of its
    // un-posting (-1): its batch rows (DocByBatch) to the batch stock of the
    // stock-keeping sides, side 1 receiving and side 2 giving. Stops at the
    // first failure (false, LastError) so that the caller rolls back.
    bool PostDoc(const qx::db::DataSet& Header, int Koef);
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
    // Chooses batch cards for the rows of an incoming document.
    bool AutoPickBatchesForDocIn(int IdDoc, std::string& ErrorText);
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
    bool hasRight(int Operation) const;
    void writeAction(int Id, int Action, const std::string& Note) const;
    // The new row of a made card: placed, given the item and the card, filled.
    void placeNewCard(qx::db::DataSet& DataSet, int Id, int IdLabel, const std::string& BatchPrefix,
                      const std::string& LabelPrefix);
};
