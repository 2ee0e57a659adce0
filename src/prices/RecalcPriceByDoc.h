#pragma once

// The per-row arithmetic of the markup of price-list prices by an incoming
// invoice ("Задать наценку цен прайса по накладной", Ctrl+R): the base field
// and price, the item's range, the new price at the given markup, the
// current markup, whether the row is listed at all (the range filter of the
// regrading register) and whether it is marked for writing.

#include "platform/value/Currency.h"

#include <functional>
#include <string>

// The base field: FIELD_CENA_CTL+R when given, else CenaSeb for an
// incoming document ("+") with СЕБЕСТОИМОСТЬ/FIELD_CENA_IN "CENA", else Cena.
std::string RecalcByDocBaseField(const std::string& FieldCenaCtlR, const std::string& TypeMove,
                                 const std::string& FieldCenaIn);

struct TRecalcByDocInput {
    Currency Base;      // B, already in the column's currency
    Currency Current;   // P, the item's price in the column
    double Markup = 0;  // m, percent
    double Nacenka1 = 0, Nacenka2 = 0;
};

struct TRecalcByDocOutput {
    Currency L1, L2, New;
    double CurrentMarkup = 0;
    bool Listed = true;
    bool Marked = false;
};

struct TRecalcByDocRules {
    // The caller is not the document register (the regrading register):
    // the range filter applies with CHECK_DIAPAZON_NACENKA.
    bool FromRegrading = false;
    bool CheckRange = false;       // CHECK_DIAPAZON_NACENKA
    bool MarkByDefault = true;     // MAKEINSERTPRICEBYDOC
    // The column's rounding of a price.
    std::function<Currency(Currency)> Round;
};

TRecalcByDocOutput RecalcByDocRow(const TRecalcByDocInput& In, const TRecalcByDocRules& Rules);
