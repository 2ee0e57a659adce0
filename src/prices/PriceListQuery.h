#pragma once

// The statement of the price list ("Прейскурант") from its state: the
// group, the price fields shown, the goods user fields, the category limit,
// the typed search with its field and sort, the goods filter, the batch view
// and whether closed goods show. A plain function: every id and the typed
// pattern are bound; names come from the program's own lists or from the
// catalogue (the caller's IsTextField), never from typed text.
//
//   TPriceListQueryState s; s.IdShop = 1; s.PriceFields = {"CENA_R"};
//   s.SearchOn = true; s.SearchText = "мол*ко";
//   TSqlCondition q = PriceListQuery(s);

#include "core/data/CommonSql.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct TPriceListQueryState {
    int IdShop = 0;
    // LabelCena columns shown ("CENA_R", "LASTCENA_P", "CENAPRICE1" ...).
    std::vector<std::string> PriceFields;
    // Shown goods user fields: a Label column, or "TABLE.COLUMN" of a table
    // joined by Id.
    std::vector<std::string> UserFields;
    // Goods categories the list is limited to (empty: all).
    std::vector<int> Categories;
    bool LookCategory = false;
    bool UsePriceGroups = false;
    // The typed search: its text ("*" any characters) and the grid's search
    // field (a display name such as "LABEL_CODE"; empty: by the sort list).
    bool SearchOn = false;
    std::string SearchText;
    std::string SearchField;
    // The grid's sort fields (display names, " DESC" allowed) and their SQL
    // expressions by display name in capitals.
    std::vector<std::string> SortFields;
    std::map<std::string, std::string> SortReplaces;
    bool ExcludeIndexInOrder = false;
    std::string LikeSymbol = "%";
    // Several bar codes per item kept in LabelBarCode (with UseBarCode).
    bool SeveralBarCodes = false;
    bool UseBarCode = true;
    bool FilterOn = false;
    TSqlCondition Filter;
    bool BatchView = false;
    std::vector<std::string> BatchFields;
    std::vector<int> BatchFilter;
    bool ShowClosed = false;
    // The names of the records reference user fields point to, and the
    // joins they need (MakeUserFieldsSelect / MakeUserFieldsJoins over the
    // goods under L; built from the field definitions, checked there).
    std::string UserFieldsSelect, UserFieldsJoins;
    // Whether an SQL expression ("L.CODE", "LABELCENA.CENAPRICE1") is a text
    // column; numeric when not given.
    std::function<bool(const std::string& Expression)> IsTextField;
};

// The statement; SearchFieldUsed gets the search field it chose ("L.FULLNAME_IND" ...).
TSqlCondition PriceListQuery(const TPriceListQueryState& State, std::string* SearchFieldUsed = nullptr);
// The default sort replacements of the list (display name -> expression),
// with the price columns 1..NPrice.
std::map<std::string, std::string> PriceListSortReplaces(int NPrice);
