#pragma once

// Regrading documents (acts of re-sorting): in one warehouse section some
// goods items are taken in while others are written off. A document lives in
// ResortHeader and ResortRow; posting it writes two ordinary documents into
// Main/Doc, a receipt and a write-off, posts both through the document
// service and marks them status 3; unposting takes them back and deletes them.
//
//   TResortService resort(shop);
//   TResortHeader h; h.NDoc = resort.NextNDoc(); h.DateDoc = today; h.IdSection = 10; ...
//   TResortRows rows; rows.Add(&in, &out, [&] { return resort.NewRowId(); });
//   std::string error;
//   if (!resort.Save(h, rows, error)) ShowError(error);
//   if (!resort.MakeStatus1(h.Id, error)) ShowError(error);
//
// Every operation (save, delete, close or reopen, post, unpost) is one
// transaction that begins by moving or checking the header's status in the
// same statement, so two workstations never post, save over or delete one
// document twice, and a failure leaves everything as it was.

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TShop;
class TShopResort;

// One side of a row as the document form keeps it: a goods item taken in
// (the form's DocIn) or written off (DocOut).
struct TResortLine {
    // DocIn: the ResortRow.Id of the row; DocOut: a local number.
    int Id = 0;
    // DocOut: the DocIn Id it is written off against, 0 for a write-off alone.
    int IdRowIn = 0;
    int IdLabel = 0;
    int IdLabelByBatch = 0;
    std::string Ed;
    double Kol = 0;
    Currency Cena;
    Currency Summa;
    // Shown only.
    std::string FullName, Code, BarCode, BatchInfo;
    int IdCategory = 0;
};

// One row of ResortRow.
struct TResortRowRecord {
    int Id = 0;
    int IdLabelIn = 0, IdLabelOut = 0;
    std::string EdIn, EdOut;
    double KolIn = 0, KolOut = 0;
    Currency CenaIn, CenaOut, SummaIn, SummaOut;
    int IdLabelByBatchIn = 0, IdLabelByBatchOut = 0;
};

// The rows of a document being edited.
class TResortRows {
public:
    std::vector<TResortLine> In, Out;
    // Every row pairs both sides (the form's link button may stay down).
    bool Linked = true;

    void Clear();
    // Adds a row: the side taken in (its Id drawn by NewRowId) and the side
    // written off, either may be missing. Sums are price times quantity
    // rounded to money.
    void Add(const TResortLine* InLine, const TResortLine* OutLine, const std::function<int()>& NewRowId);
    // A goods item taken in goes with everything written off against it.
    bool DeleteIn(int Id);
    // A write-off linked to an intake cannot go alone.
    bool DeleteOut(int Id, std::string& ErrorText);
    std::vector<const TResortLine*> LinkedOut(int IdIn) const;

    // The ResortRow rows that store the document: one per write-off linked
    // to an intake (sharing its Id), one per intake without write-offs, one
    // per write-off alone (a new Id from NewRowId).
    std::vector<TResortRowRecord> Pack(const std::function<int()>& NewRowId) const;
    // Back from the rows in their read order; consecutive rows of one Id are
    // one intake. FillGoods completes the shown fields of a side.
    void Unpack(const std::vector<TResortRowRecord>& Rows, const std::function<void(TResortLine&)>& FillGoods);

private:
    int outCounter_ = 0;
    void appendOut(TResortLine Line);
};

struct TResortHeader {
    int Id = 0;
    std::string NDoc;
    TDateTime DateDoc;
    std::string Prim;
    int Status = 0;
    int IdSection = 0;
    int IdTypeSection = 0;
    int IdShop = 0;
    int IdDocIn = 0;
    int IdDocOut = 0;
};

// The price columns of LabelCena a document uses: from the settings, or,
// when the register's group keeps prices by section (KindCena 1) and the
// document's section has a price number, "CENAPRICE" and that number for all
// three. Worked out per document, from its own section.
struct TResortPriceColumns {
    std::string CenaIn, RememberCenaIn, CenaOut;
};

class TResortService {
public:
    explicit TResortService(TShop& Shop);

    TShop& Shop() const { return shop_; }
    // The regrading settings (TShop::ShopResort, read when missing).
    TShopResort& Settings();

    // The next number: the generator NDoc_ResortHeader, left-padded with "0"
    // to 6 characters (a longer value keeps its last 6).
    std::string NextNDoc();
    static std::string PadNDoc(std::string_view Value);
    int NewRowId();

    TResortPriceColumns PriceColumns(int IdShop, int IdSection);
    // The price of a goods item in a group's column of LabelCena; 0 when the
    // item has no prices there or the name is no column of LabelCena.
    Currency LabelPrice(int IdShop, int IdLabel, const std::string& Column);
    // The goods filter of the row pickers: open goods, and with the storage
    // scheme by categories only those of the section's categories.
    std::string LabelFilter(int IdSection);
    // Whether stock is kept by batch (the form then shows and asks batches).
    bool UseKartByBatch();
    // The text that describes a batch card: the value of the field that the
    // batch list of the goods item's category names, else the card's id.
    std::string BatchInfo(int IdCategory, int IdLabelByBatch);

    bool ReadHeader(int Id, TResortHeader& Header);
    std::vector<TResortRowRecord> ReadRows(int IdDoc);

    // Writes the header and its rows: a new document (Id 0) takes an id; an
    // existing one must still be a draft. False with the reason.
    bool Save(TResortHeader& Header, const TResortRows& Rows, std::string& ErrorText);
    // Deletes a draft with its rows.
    bool Delete(int Id, std::string& ErrorText);

    // Closes a posted document (1 to 2, right 5) or reopens a closed one
    // (2 to 1, right 6). False with the error line's text after the
    // document's description.
    bool CloseOrReopen(int Id, bool CanClose, bool CanReopen, std::string& ErrorText);

    // ---- posting ---------------------------------------------------------
    // Whether the settings name the kinds of movement and both objects of
    // accounting, which are read into OperIn and OperOut.
    bool ReadSetting();
    bool MakeStatus1(int IdDoc, std::string& ErrorText);
    bool MakeStatus0(int IdDoc, std::string& ErrorText);
    // "Док. № 000012 от 01/03/2024 (ID=5)".
    static std::string DocInfo(const TResortHeader& Header);

    // The batch commands of the register over a work list: each id is
    // handled on its own; the ones that succeeded go to Done, the others
    // give a line of the result.
    std::vector<std::string> ChangeStatusList(const std::vector<int>& Ids, std::vector<int>& Done);
    std::vector<std::string> CloseReopenList(const std::vector<int>& Ids, bool CanClose, bool CanReopen,
                                             std::vector<int>& Done);

    Opers OperIn, OperOut;
    // Called with the name of each step of posting and unposting; a step
    // that must not run raises (tests make a step fail through it).
    std::function<void(std::string_view Step)> StepProbe;
    // Told the index (from 0) and the count of a batch command's ids before
    // each is handled, for the wait or progress window of the caller.
    std::function<void(size_t Index, size_t Count)> Progress;

private:
    struct Generated;
    bool dateAllowed(const TResortHeader& Header, std::string& ErrorText, bool SectionText2);
    int findMoves(int IdTypeSection, const std::string& List, std::string_view Prefix);
    int writeDocument(const TResortHeader& Header, const std::vector<TResortRowRecord>& Rows, bool Receipt,
                      const Moves& Move, int KindCena);
    void unpostDocument(int IdDoc, const TResortHeader& Header, bool Receipt);
    void probe(std::string_view Step);

    TShop& shop_;
};
