#pragma once

// Returns against earlier documents, and documents entered on the basis of
// earlier ones: which posted documents of the counterparty may be taken
// from (the period and quantity limits of the kind of movement), which rows
// of one goods item, and the document id a scanned document bar code names.
// The statements are built with bound values; names that come from the
// kind's settings (the link suffix, the period fields) must be plain
// identifiers the catalogue has (the enterprise database's dialect has no
// quoted names).
//
//   TDocBackQuery q = DocBackInitQuery(mode, context, columnExists);
//   if (q.Error.empty()) ... SelectRows(db, q.Sql, q.Params) ...

#include "core/data/CommonSql.h"
#include "platform/value/DateTime.h"

#include <functional>
#include <string>
#include <vector>

// The mode values of the kind of movement.
struct TDocBackMode {
    bool ReturnMode = true;
    // Basis mode: the sides of the return mode (DOBACK).
    bool DoBack = false;
    // 0 none, 1 days, 2 a field of the counterparty, 3 a field of the goods item.
    int LimitKind = 0;
    int Days = 0;
    std::string FieldName;
    bool KolLimit = false;
    // The link suffix ("Back" in the return mode).
    std::string Suffix = "Back";
    std::string Noun = "Возвр.";
};

// The document being made.
struct TDocBackContext {
    char Direction = '-';
    int IdTypeOper = 0;      // O, the document's object of accounting
    int IdCounterparty = 0;  // C
    int IdTypeSection = 0;   // T, the kind's object of accounting
    int IdAnalit = 0;        // A
    int IdDoc = 0;           // a document asked for (0: all)
    TDateTime DocDate;
    // The document's currency (0: none).
    int IdCurrency = 0;
    // The counterparty's value of the period field (kind 2), when it has one.
    bool CounterpartyHasField = false;
    double CounterpartyValue = 0;
};

struct TDocBackQuery {
    std::string Sql;
    TSqlParamValues Params;
    std::string CaptionNote;
    std::string Error;
    bool PerItem = false;
};

// Whether a column exists (table, column; upper case).
using TColumnExists = std::function<bool(const std::string& Table, const std::string& Column)>;

// The source documents' statement.
TDocBackQuery DocBackInitQuery(const TDocBackMode& Mode, const TDocBackContext& Context, const TColumnExists& Exists);
// The rows of one goods item in the source documents, for the goods-selection
// card. UserFields are the document user fields kept in other tables
// ("Table.Field", selected as "Table_Field"), UserTables those tables, joined
// on Id; both are skipped unless plain names the catalogue has.
TDocBackQuery DocListForBackQuery(const TDocBackMode& Mode, const TDocBackContext& Context, const TColumnExists& Exists,
                                  double LabelFieldValue, bool LabelHasField,
                                  const std::vector<std::string>& UserFields = {},
                                  const std::vector<std::string>& UserTables = {});
// The price of a new row taken from a source row: with both documents in a
// currency, the currency price carried over (converted through the base
// currency when the currencies differ: the source's rate and the
// document's, both on the document's date) and the base price made from it
// at the document's rate; otherwise the source's prices as they are.
struct TDocBackPrice {
    double Cena = 0, CenaV = 0;
};
TDocBackPrice DocBackNewRowPrice(const std::string& DatabaseName, int IdCurrencySource, int IdCurrencyDoc,
                                 TDateTime DocDate, double Cena, double CenaV);

// The document id of a typed or scanned text: a bar code of 13, 12 or 11
// characters loses its check digit; -1 when the rest is no number.
int DocBackFindDocByCode(const std::string& Text);
