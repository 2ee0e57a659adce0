#pragma once

// The texts the goods-selection card shows beside a goods item (stock, packs
// and pieces, free stock, stock after the document) and under its grids (the
// document's totals, the totals bar). Plain functions: the card's text
// handlers and tests call them.

#include "core/data/Currency.h"

#include <string>
#include <vector>

struct TLargeKartTotals;

struct TLargeKartStockRow {
    double KolTek = 0;
    double LargeKoef = 0;
    double KolInvoice = 0;
    double KolInTempKart = 0;
    // The quantity of the goods item already in the document.
    double DocKol = 0;
};

struct TLargeKartStockTexts {
    std::string KolTek, Large, Small, Free, FreeLarge, FreeSmall;
};

// ShowKoltek 1 shows the stock, 2 the stock after the document (stock + the
// document's quantity x MoveSign); WithTempKart takes the open documents'
// reserve off the packs and the free stock.
TLargeKartStockTexts LargeKartStockTexts(const TLargeKartStockRow& Row, int ShowKoltek, int MoveSign,
                                         bool WithTempKart);

// The price with the document's discount when the kind shows it so.
std::string LargeKartPriceText(double Price, double DiscountPercent, bool WithDiscount, int Digits,
                               const std::string& Format);

struct TLargeKartSummaTexts {
    std::string Summa, SummaV, SummaNac, SummaAll, Row;
};
TLargeKartSummaTexts LargeKartSummaTexts(const TLargeKartTotals& Totals);

// The edits of the totals bar: name and text, for the kind's options on.
struct TLargeKartItogItem {
    std::string Name;
    int WidthChars = 0;
    std::string Text;
};
struct TLargeKartItogOptions {
    bool Kol1 = false, Kol2 = false, SummaNDS = false, Weight = false, Volume = false;
    double WeightKoef = 0;
};
std::vector<TLargeKartItogItem> LargeKartItogItems(const TLargeKartItogOptions& Options, const TLargeKartTotals& Totals);

// The layout key of the rows grid: "LKDR_1_" and the four options as 0/1.
std::string LargeKartDocRowLayoutName(bool UseBarCode, bool UseCena1, bool UseCena2, bool UseCurrency);
