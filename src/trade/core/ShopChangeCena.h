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

private:
    TShop& shop_;
};
