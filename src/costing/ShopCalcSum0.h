#pragma once

// TShopCalcSum0: the cost-price calculation as the other subsystems call it:
// its settings (group СЕБЕСТОИМОСТЬ) and the maps of the accounting set-up it
// caches, the named streams of outgoing and incoming document rows it reads
// forward, and the incoming layers of a goods item with their cost price.
// CalcLabel matches the outgoing rows of one goods item against its layers
// first-in-first-out and writes the cost; DeleteOldResults takes earlier
// results back. CalcAverage and CalcBatchAverage cost an item (or a batch)
// at one average price per period and keep its closing balance in CalcSum1;
// CalcProductionStage costs the production products of a group from the
// costs booked to their costing articles. FillEmptyRowLinks repairs the row
// links of old matching records. Run calculates a period over a list of
// groups, one after another (a transfer's cost reaches the receiving group
// through what the sending group wrote), each group through CalcGroup;
// RunFull is the whole trade period over the calculation order.

#include "core/data/DateTime.h"
#include "platform/value/Currency.h"
#include "core/data/qxSqlConnection.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class TcsCommonSetting;
class TcsExecSQLQuery;
class TcsViewQuery;
class TProgressForm;
class TShop;
class TShopCalcSum0;
class TShopKart;

// Makes the calculation object for the menu, the command line and the
// scheduler (a test gives its own).
std::function<std::unique_ptr<TShopCalcSum0>(TShop&)>& CalcSum0Factory();
std::unique_ptr<TShopCalcSum0> MakeCalcSum0(TShop& Shop);

// Per-unit values of the additional price fields: field = "0.00###" text.
using TCalcValues = std::map<std::string, std::string>;

// One incoming layer of a goods item.
struct TCalcLayer {
    // Doc.Id (or DocByBatch.Id) of the incoming row; -1 the opening from the
    // card index, 0 the opening from CalcSum1, -2 the layer that only carries
    // the last price.
    int IdRowIn = 0;
    int IdRowIn0 = 0;
    int IdDocIn = 0;
    double CenaIn = 0;
    double Kol = 0;
    double KolOut = 0;
    TDateTime DateDocIn;
    double SumOut = 0;
    int IdIn = 0;
    TCalcValues Values;
};

struct TCalcLabelInfo {
    int Id = 0;
    std::string Code;
    std::string FullName;
    int IdDirectCosting = 0;
    int IdStandartCosting = 0;
};

class TShopCalcSum0 {
public:
    enum Method { Fifo = 0, Average = 1, BatchAverage = 2 };

    // Without a business object the service works on the program's main one.
    explicit TShopCalcSum0(TShop* Shop = nullptr);
    virtual ~TShopCalcSum0();
    TShopCalcSum0(const TShopCalcSum0&) = delete;
    TShopCalcSum0& operator=(const TShopCalcSum0&) = delete;

    // Settings (upper-cased column names).
    std::string FIELD_CENA_IN = "CENA";
    int ROUND_CENA_SEB = 2;
    bool UseCommandLine = true;
    bool UseCalculation = true;
    std::string FieldSummaSebIn = "SUMMASEB";
    std::string FieldSummaSebOut = "SUMMASEB";
    bool UseIdRowIn0 = false;
    bool CalcFifoBySection = false;
    std::vector<std::string> List_FIELDCENA;
    int IDSCRIPT1 = 0, IDSCRIPT2 = 0, IDSCRIPT3 = 0, IDSCRIPT4 = 0;
    // Whether batch accounting is on (set by the caller from the stock
    // service, before ReadSettings).
    bool BatchAccounting = false;
    // True in the production stage of a group run: receipts of production
    // products are then costed instead of deferred.
    bool ProductionStage = false;
    // Production products met during the first stage: IdLabel = "0.00";
    // ProductOrder keeps the order they were met in.
    std::map<int, std::string> Products;
    std::vector<int> ProductOrder;

    // What the production stage knows of one product in the period.
    struct TProductCost {
        // Costs booked to its direct-costing article.
        Currency Direct;
        // Per additional price field (in the order of List_FIELDCENA): the
        // direct costs valued at that field.
        std::vector<double> Fields;
        double Produced = 0;
        int IdStandartCosting = 0;
    };
    // The production stage's lists of one group, freed when the stage ends.
    std::map<int, TProductCost> ProductCosts;
    // Per standard-costing article: the direct costs of its products and the
    // costs booked to the article itself.
    std::map<int, Currency> StandartDirectCosts;
    std::map<int, Currency> StandartIndirectCosts;

    // Lines for the run's protocol; they go to the file ProtocolFileName as
    // well when it is named. Run names a new file "CS_<stamp>.PRT" in the
    // log folder; CalcLabel names one when neither is given.
    std::function<void(const std::string& Line)> Protocol;
    std::string ProtocolFileName;
    // No person is there to read a box (command line, scheduler): messages
    // go to the protocol only.
    bool Unattended = false;

    // A missing setting is created with its default.
    virtual void ReadSettings(TcsCommonSetting& Settings);
    // The groups in calculation order (setting SHOPS), as the setting holds
    // them ("1,2,5").
    std::string GetShopsOrder(TcsCommonSetting& Settings);

    // The rounding step of cost prices.
    double Step() const;
    double RoundSeb(double X) const;
    bool PriceDiffers(double A, double B) const;

    // The objects of accounting of a group, each followed by ",".
    std::string GetGroupObjects(int IdShop);
    // The group of an object of accounting (0 when it has none).
    int GroupOfObject(int IdTypeOper);
    // The group id followed by its sections ("0" without sections).
    const std::vector<int>& BuildSections(int IdShop);
    TDateTime GetDateActual(int IdShop) const;
    void LoadMovesKinds();
    int TypeCenaInSeb(int IdMoves);
    // The kinds of movement whose receipts are purchases or production
    // (TypeCenaInSeb 1 or 3), each followed by ",  ".
    std::string GetPurchaseMoves();
    TCalcLabelInfo GetLabelInfo(int IdLabel);
    bool HasExtraCosts();
    // The price column of receipts of a group: its FieldCenaInForSeb, else
    // FIELD_CENA_IN.
    std::string PriceFieldOf(int IdShop);

    // The named streams of a group (IdLabel 0) or of one goods item, by
    // method and batch. False when a column named by the settings is not in
    // the catalogue: the protocol names it and the group is not calculated.
    bool PrepareDocQueries(int IdShop, int IdLabel, int Method, int IdLabelByBatch);
    bool PrepareRestQueries(int IdShop, int IdLabel, int Method, int IdLabelByBatch);
    // A named query of the service (created empty on first use).
    TcsViewQuery& Query(const std::string& Name);

    // The incoming layers of a goods item (Layers[1..Count]). False when the
    // item is a production product met before the production stage.
    bool LoadLayers(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch, TDateTime StartDate,
                    TDateTime DateBegin, TDateTime DateEnd, const std::string& Objects, int& Count, int Method);
    double GetBackPrice(int IdLabel, int IdLabelByBatch, TCalcValues& Values, TDateTime UntilDate, TDateTime MaxDate,
                        const std::string& Objects);
    void UpdateInRowCost(int IdRow, const TCalcValues& Values, TDateTime DateDoc, int IdShop, bool ByBatch,
                         double SummaSeb, double CenaSeb);

    // The layer table: slot 0 is never used; it grows with the item.
    std::vector<TCalcLayer> Layers;
    double LastPrice = 0;
    TCalcValues LastValues;

    // The steps for one item in one group.
    // Takes back the results of earlier calculations from DateFrom on, for
    // the group (IdLabel 0) or one goods item, in one transaction (the
    // caller's when one is open). Errors reach the caller. The group's
    // removal counts its records in the progress window.
    virtual void DeleteOldResults(int IdLabel, int IdShop, TDateTime DateFrom);
    void DeleteGroupResults(int IdShop, TDateTime DateFrom, TDateTime DateTo);
    void DeleteCalcSum1(int IdShop, TDateTime DateFrom);
    virtual void PrepareDocQueries(int IdShop, int IdLabel);
    virtual void PrepareRestQueries(int IdShop, int IdLabel);
    // The FIFO cost of one goods item in a group (and section). The item's
    // writes are one transaction (a savepoint inside the caller's when one
    // is open): a failure takes them all back, names the item in the
    // protocol and gives false; the next item can be calculated.
    virtual bool CalcLabel(int IdLabel, int IdSection, int IdShop, TDateTime DateBegin, TDateTime DateEnd);
    // One matching record; raises when the database refuses it.
    void InsertCalcSum0(int IdLabel, int IdDocIn, double Kol, int IdRowIn, int IdRowIn0, int IdIn, TDateTime DateDocIn,
                        double CenaIn, int IdDocOut, int IdRowOut, TDateTime DateDocOut, double CenaOut, int IdShop,
                        int IdSection, const TCalcValues* Values);
    // The cost of an outgoing row, unless it lies before the group's date
    // of actuality; raises when the database refuses it.
    void UpdateOutRowCost(int IdRow, const TCalcValues& Values, TDateTime DateDoc, int IdShop, bool ByBatch,
                          double SummaSeb, double CenaSeb);
    // Runs one of the scripts IDSCRIPT1..4 (Id above 0) with IdShop,
    // IdLabel, DateBegin and DateEnd as its global variables; a failure
    // goes to the protocol. False when it failed.
    bool RunCalcScript(int IdScript, int IdShop, int IdLabel, TDateTime DateBegin, TDateTime DateEnd);
    // Average cost of a goods item in a group over a period: every outgoing
    // row gets the average of the opening and the receipts; the rest is the
    // closing balance in CalcSum1. The item's writes are one transaction;
    // false (with a protocol line) when they were taken back.
    bool CalcAverage(int IdLabel, int IdShop, TDateTime DateBegin, TDateTime DateEnd);
    // The same for one batch; the caller has prepared the group's batch
    // streams and passes the batches in ascending order.
    bool CalcBatchAverage(int IdLabel, int IdLabelByBatch, int IdShop, TDateTime DateBegin, TDateTime DateEnd);
    // A closing balance; nothing is written for a quantity of 0. Raises when
    // the database refuses it.
    void InsertCalcSum1(int IdLabel, int IdLabelByBatch, TDateTime DateCalc, double Kol, double Summa, int IdShop);

    // The production stage of a group, after its other goods: each product
    // met in the first stage is costed from its articles and then matched
    // first-in-first-out. Not run with batch accounting or without
    // UseCalculation. The product lists are freed on every way out. False
    // when a product's matching failed.
    bool CalcProductionStage(int IdShop, TDateTime DateBegin, TDateTime DateEnd);
    // Produced quantities and direct costs of the products (ProductCosts).
    void ReadProductCosts(TDateTime DateBegin, TDateTime DateEnd);
    // Costs booked to the standard-costing articles of the products.
    void ReadIndirectCosts(TDateTime DateBegin, TDateTime DateEnd);
    // The unit cost of a product; with Write its production rows of the
    // period get it (rows before their group's date of actuality stay).
    double CalcProductCost(int IdLabel, bool Write, TDateTime DateBegin, TDateTime DateEnd);

    // Fills the empty row links (IdRowIn, IdRowOut) of the matching records
    // from the first row of the item in the record's document. Records that
    // have a link keep it; a run commits every 1,000 written links, so a
    // stopped run loses little and a second run finds nothing to do.
    void FillEmptyRowLinks();
    // The service's progress window.
    TProgressForm& Progress();

    // The calculation of a period over the groups ("3;1", ",1,2,"), in
    // their order; ids that name no group are skipped. True when every group
    // was calculated whole; false when the list is empty, another run of
    // this program is going on, a group is being calculated on another
    // workstation (it is skipped) or an item failed. An exception inside a
    // group ends the run and reaches the caller; in exclusive mode the
    // group's transaction is rolled back first.
    virtual bool Run(const std::string& Groups, bool Fast, TDateTime DateBegin, TDateTime DateEnd);
    // One group: removal from DateBegin on, FIFO goods, average goods,
    // batch averages, the production stage and the scripts around them.
    // False when the group was not calculated whole.
    bool CalcGroup(int IdShop, bool Fast, TDateTime DateBegin, TDateTime DateEnd);
    // The whole trade period, from MinDate to today, over the calculation
    // order.
    bool RunFull();
    // A whole group is one transaction ("Эксклюзивный режим работы"); else
    // each goods item is.
    bool Exclusive = false;
    // The goods the run calculated (their DateSeb is moved to the end).
    std::set<int> CalculatedGoods;

private:
    TShop& shop();
    TqxSqlConnection& connection();
    void protocol(const std::string& Line);
    // A message the person reads in a box, unless the run is unattended;
    // the protocol keeps it either way.
    void message(const std::string& Text);
    // The groups' protocol header and the steps of CalcGroup.
    bool calcGroupLocked(int IdShop, bool Fast, TDateTime DateBegin, TDateTime DateEnd);
    bool costFifoGoods(int IdShop, const std::string& Objects, TDateTime DateBegin, TDateTime DateEnd);
    bool costAverageGoods(int IdShop, const std::string& Objects, TDateTime DateBegin, TDateTime DateEnd);
    bool costBatches(int IdShop, const std::string& Objects, TDateTime DateBegin, TDateTime DateEnd);
    // The rows of an average period (or of one batch) at the price A; what
    // leaves the group comes off the closing quantity Q and sum S.
    void costOutRows(TcsViewQuery& Out, double A, int IdShop, int IdLabelByBatch, double& Q, double& S);
    // The streams read in this transaction (the group's in exclusive mode).
    void joinStreams(uint32_t TransactionId);
    // Checks the columns the settings name for the group; protocol line and
    // false on the first one missing.
    bool checkFields(int IdShop);
    bool hasColumn(const std::string& Table, const std::string& Column);
    // Gives the query the text when it differs (case ignored): closes it
    // and sets the conditions' parameters. True when the text changed.
    bool setText(const std::string& Name, const std::string& Text,
                 std::vector<std::pair<std::string, qx::db::Value>> Params = {});
    void setParam(TcsViewQuery& Q, const std::string& Name, const qx::db::Value& V);
    void openStream(TcsViewQuery& Q);
    TCalcLayer& addLayer(int& Count);
    // A statement of the service, kept prepared between calls; its text is
    // given anew only when it differs.
    TcsExecSQLQuery& statement(const std::string& Name, const std::string& Text);
    void positionOutStream(int IdLabel, int IdSection, TDateTime DateBegin, TDateTime DateEnd);
    void ensureProtocolFile();
    void clearProductionLists();
    // Whether the row of an object of accounting lies before the date of
    // actuality of the object's group (objects with rows only).
    bool beforeDateActual(int IdTypeOper, TDateTime DateDoc);
    bool costItem(int IdLabel, int IdSection, int IdShop, TDateTime DateBegin, TDateTime DateEnd,
                  const std::string& Objects);
    // Counted: the progress window counts the records read (the group's
    // removal; an item's leaves its caller's count alone).
    void giveBackAndDelete(const std::string& Text, const std::vector<std::pair<std::string, qx::db::Value>>& Params,
                           bool Counted);
    double labelCenaP0(int IdLabel, int IdShop, TCalcValues* Values, int* IdP0);
    std::string labelAndDoc(int IdLabel, const std::string& NDoc, TDateTime DateDoc);

    TShop* shop_ = nullptr;
    std::map<std::string, std::unique_ptr<TcsViewQuery>> queries_;
    std::map<std::string, std::vector<std::pair<std::string, qx::db::Value>>> queryParams_;
    TTransactionDesc streams_;
    // The transaction the streams join (0: their own, streams_).
    uint32_t streamsJoin_ = 0;
    // The connection the streams' transaction runs on (none before).
    TqxSqlConnection* streamsConnection_ = nullptr;
    std::map<int, int> objectGroup_;
    bool objectGroupLoaded_ = false;
    std::map<int, std::string> groupObjects_;
    std::map<int, TDateTime> dateActual_;
    std::vector<int> sections_;
    std::map<int, int> movesKinds_;
    bool movesLoaded_ = false;
    std::string purchaseMoves_;
    bool purchaseLoaded_ = false;
    TCalcLabelInfo label_;
    int extraCosts_ = -1;
    std::map<std::string, bool> columns_;
    std::map<std::string, std::unique_ptr<TcsExecSQLQuery>> statements_;
    bool hasPeriodTable_ = false;
    std::unique_ptr<TProgressForm> progress_;
    // The price each goods item was last costed at ("0.00###").
    std::map<int, std::string> labelPrices_;
    // The shop's card index, or one of our own where the shop has none.
    TShopKart& kart();
    std::unique_ptr<TShopKart> ownKart_;
    // The price column of each group, read once a run.
    std::map<int, std::string> priceFields_;
    // The cards' opening quantities of the group whose goods are being
    // costed one after the other, read at once (else each item reads its
    // own).
    struct CardOpenings {
        int IdShop = 0;
        std::unordered_map<int, double> Kol;
    };
    std::optional<CardOpenings> cardOpenings_;
    // Reads the group's openings for the loop over its goods, and forgets
    // them when it ends.
    struct GroupOpenings {
        GroupOpenings(TShopCalcSum0& Calc, int IdShop);
        ~GroupOpenings() { calc.cardOpenings_.reset(); }
        GroupOpenings(const GroupOpenings&) = delete;
        GroupOpenings& operator=(const GroupOpenings&) = delete;
        TShopCalcSum0& calc;
    };
};
