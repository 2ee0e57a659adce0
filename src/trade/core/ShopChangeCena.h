#pragma once

// TShopChangeCena: revaluation acts (CHANGECENA_H with its rows
// ChangeCena_R): the act a saved receipt makes for goods whose accounting
// price changes while they are in stock. Every statement runs in the
// connection's global transaction when one is open, so an act is kept or
// lost together with the document that made it.
//
//   TShopChangeCena acts(shop);
//   acts.DeleteDraftActsByDoc(IdDoc);
//   const auto sums = acts.WriteRows(IdAct, rows);

#include "core/data/Currency.h"
#include "core/data/DateTime.h"

#include <string>
#include <vector>

class TShop;
class TcsCommonSetting;

class TShopChangeCena {
public:
    explicit TShopChangeCena(TShop& Shop) : shop_(Shop) {}

    // ПЕРЕОЦЕНКА: acts are closed at once; the kinds of movement whose acts
    // take goods without stock too.
    bool AutoCloseDoc = false;
    std::string ListMovesForZeroQuantity;
    void ReadSettings(TcsCommonSetting& Settings);
    // Binds the service for the program's run (when the acts are in use):
    // reads the settings and, when a group is priced by acts, says which
    // settings of the sales reports are still missing.
    void SetShop();

    // Deletes the draft acts (Status 0) made from a document, rows first.
    void DeleteDraftActsByDoc(int IdDoc);

    // A goods item of an act: its new and old accounting price in a group.
    struct TActRow {
        int IdLabel = 0;
        int IdShop = 0;
        Currency NewPrice;
        Currency OldPrice;
        // The item enters the act also without stock.
        bool ZeroQuantity = false;
    };
    struct TActSums {
        Currency Summa_Was, Summa_now, Summa_nacenka, Summa_ucenka;
        int CountRow = 0;
    };
    // The sums of the act's rows, one row per section of the group that
    // holds the item (one row without stock for ZeroQuantity items).
    struct TActLine {
        int IdLabel, IdSection, IdShop;
        double Kol_Real;
        Currency Cena_Was, Cena_Now;
    };
    std::vector<TActLine> ActLines(const std::vector<TActRow>& Rows);
    static TActSums SumLines(const std::vector<TActLine>& Lines);
    // Writes the lines as the rows of act IdAct.
    void WriteRows(int IdAct, const std::vector<TActLine>& Lines);

    // ПЕРЕОЦЕНКА: the kinds of movement (a comma list) and the object of
    // accounting of the sales reports that posting forms for what was sold
    // before the repricing; RestrictAutoOut forms none.
    std::string IDMOVESOUT;
    int IDOPEROUT = 0;
    bool RestrictAutoOut = false;

    // Posts a draft act (ChangeCenaAct.cpp): a revaluation document per
    // section whose sums changed, the sales reports (groups with KindCena 0),
    // the new prices and the status, all in one transaction. False with the
    // reason in ErrorText; nothing of it is then kept.
    bool SetStatusFinal(int IdDoc, std::string& ErrorText);
    // Reverts a posted act: its documents are un-posted and deleted and the
    // old prices come back, in one transaction. An item repriced since the
    // act (its price no longer the act's new one) keeps its price and is
    // listed in KeptPrices.
    bool SetStatusDraft(int IdDoc, std::string& ErrorText);
    std::vector<int> KeptPrices;
    // Forms and posts the sales reports of an act, in the caller's
    // transaction when one is open.
    bool MakeSalesReports(int IdDoc, std::string& ErrorText);
    // Un-posts and deletes the sales reports (Type1 = 1) dated in the period,
    // in one transaction.
    bool DeleteSalesReports(TDateTime DateFrom, TDateTime DateTo, std::string& ErrorText);

    // The act's work table while it is edited: a local table of the
    // temporary folder ("chc_" and a time stamp) with one row per item and
    // section. CreateLocalTable gives its name; LoadRows fills it from a
    // stored act (with the stock of now) and gives the totals; AddLabelRows
    // puts an item in at its stock in the group's sections (only the listed
    // ones in groups priced per section), at the old price of PriceField
    // ("Cena_R" when empty) and the new price; WriteRows replaces the act's
    // rows by the table's in one transaction (the header totals too).
    bool CreateLocalTable(std::string& TableName);
    bool LoadRows(const std::string& TableName, int IdDoc, Currency& SumDiff, Currency& SumNow, Currency& SumWas);
    void AddLabelRows(const std::string& TableName, int IdLabel, int IdShop, Currency CenaNow, const std::string& Sections,
                      const std::string& PriceField, bool ZeroReal);
    TActSums WriteRows(const std::string& TableName, int IdDoc, bool UpdateHeader);
    // Opening the rows before reverting checks nothing.
    bool OpenRows(int) { return true; }

    // Deletes the act's rows in a transaction of its own; how many, -1 on a
    // database error.
    int DeleteRows(int IdDoc);
    // The checks before posting: the old price of every row still the
    // group's accounting price, its stock still the card index's. The first
    // finding is shown and the result is false.
    bool CheckBeforeFinal(int IdDoc);
    // The stock of an item in a section when the act was made: the stock at
    // the end of the day before plus the day's movements at the act's old
    // price. False (Kol the day-before stock) when the price in force then
    // was not CenaWas.
    bool GetKolBeforeAct(int IdLabel, int IdSection, int IdTypeSection, Currency CenaWas, TDateTime DateDoc, double& Kol);
    // After a stocktaking: the posted acts of the period get their stock at
    // the act's moment again and their sales reports formed anew (each act
    // in one transaction). False when an act's reports failed.
    bool RestoreSalesReports(TDateTime DateFrom, TDateTime DateTo, std::string& ErrorText);

private:
    TShop& shop_;
};
