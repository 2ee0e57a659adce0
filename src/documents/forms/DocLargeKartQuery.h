#pragma once

// The goods statement of the goods-selection card: the goods of the
// catalogue, the stock cards, the stock by batch, the batch catalogue or the
// stock of outgoing cells, with the price column, the kind's price procedure
// and the conditions of the card's state. Values (the section, the shop, the
// typed search, the group, the cell limits, the date) are bound parameters,
// so that typing a search changes the parameters, not the statement; names
// from settings are checked against the catalogue.

#include "core/data/CommonSql.h"
#include "goods/GoodsQueryParts.h"
#include "goods/GoodsUserFieldLists.h"
#include "platform/value/DateTime.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TLargeKartQueryState {
    std::string DatabaseName;
    // The catalogue as the card read it since it opened (none: read now).
    TGoodsCatalogueCache* Catalogue = nullptr;
    // Stock mode and kind: TypeKart 0..3, cells for an outgoing cell move.
    int TypeKart = 0;
    bool IsByCell = false;
    std::string TypeMove = "-";
    int ShowKoltek = 0;
    int IdMoves = 0;
    int IdShop = 0;
    int IdSection = 0, IdSectionIn = 0;
    TDateTime DateDoc;
    int IdPartSectionFilter = 0, IdStellageFilter = 0, IdCellFilter = 0;
    // Stock: outgoing kinds with red stock forbidden hide empty stock cards
    // unless the kind ignores the rule or shows zero quantities.
    bool RedKolForbidden = false, IgnoreRedKol = false, ShowZeroQuantity = false;
    bool ShowCloseLabel = false;
    bool ShowOnlyOstatki = false;
    bool ShowKolInTempKart = false;
    // The price column of LabelCena (checked), shown when ShowPriceColumn.
    std::string PriceColumn;
    bool ShowPriceColumn = false;
    // The kind's price procedure and the fields it gives.
    std::string PriceProcedureName, Price1FieldName, Price2FieldName;
    // The bar code's expression ("L.BARCODE") and several codes per item.
    std::string BarCodeFieldName = "L.BARCODE";
    bool SeveralBarCodes = false;
    bool LookCategory = false;
    // Search: the text as the search edit gives it (like symbol for "*").
    bool SearchActive = false;
    std::string SearchString;
    std::string LikeSymbol = "%";
    bool ExcludeIndexInOrder = false;
    // The filter of the card (a bound condition).
    bool FilterActive = false;
    TSqlCondition Filter;
    int IdGroup = -1;
    // The kind's goods filter (administrator text, one condition) and the
    // values of its variables.
    std::string LabelFilterText;
    TSqlParamValues LabelFilterParams;
    // The allowed categories' condition (made of ids by the opener).
    std::string CategoryWhere;
    // The grid's sort (display columns, " DESC" allowed) and its
    // replacements ("DISPLAY=EXPRESSION", upper case).
    std::vector<std::string> SortFields;
    std::vector<std::string> SortReplaces;
    // Scanned codes: with USEAUTOSELECTBYBARCODE a search on a bar-code
    // field looks for the code SearchCode gives (a weight code's item part).
    int UseAutoSelectByBarCode = 0;
    std::function<std::string(const std::string&)> SearchCode;
    // Goods of a contract (ContractsRow of IdContract), and their prices
    // from it too.
    bool ContractGoods = false, ContractPrices = false;
    int IdContract = 0;
    // The goods field of the same-group view (checked; empty: none),
    // selected as Label_<field>.
    std::string GroupField;
    // The cash desk's fragment search (F7) looks in the names only.
    bool NameOnlyFragmentSearch = false;
    // The user fields shown as columns (none read: no user columns).
    const TGoodsUserFieldLists* UserFields = nullptr;
    bool BatchFields = false;
};

struct TLargeKartStatement {
    std::string Sql;
    TSqlParamValues Params;
    // The search field (upper case) the grid searches in.
    std::string SearchField;
    // What was left out and why (a bad procedure name, a refused filter):
    // told to the user once.
    std::vector<std::string> Warnings;
};

TLargeKartStatement BuildLargeKartStatement(const TLargeKartQueryState& State);

// The columns left out of the sort menu, and the replacements of display
// columns by their SQL expressions (upper case "DISPLAY=EXPRESSION").
std::vector<std::string> LargeKartNoSortFields();
std::vector<std::string> LargeKartSortReplaces(const std::string& BarCodeFieldName, const std::string& PriceColumn,
                                               bool ContractPrices);

// ---- packet input ---------------------------------------------------------------------------

// The kind's goods filter formula (LABELFILTERTEXT) with its variables as
// bound parameters: every "MAIN.field", "MAIN.IDSPR1.field",
// "MAIN.IDSPR2.field", "MAIN.IDTYPE1.field", "MAIN.IDTYPE2.field" and "FR.name"
// outside quotes becomes ":LabelFilter<n>" with the value Lookup gives. A
// variable Lookup does not know stays as written (Errors has its message),
// which leaves the filter invalid: the card then opens without it.
struct TLargeKartFilterLookup {
    // Found: the value; not found: nullopt with the error text set.
    std::function<std::optional<qx::db::Value>(const std::string& Variable, std::string& Error)> Value;
};
struct TLargeKartGoodsFilter {
    std::string Text;
    TSqlParamValues Params;
    std::vector<std::string> Errors;
};
TLargeKartGoodsFilter LargeKartGoodsFilter(const std::string& Formula, const TLargeKartFilterLookup& Lookup);

// The goods-group buttons by DOCLARGEKARTGROUPPANEL: 1 all in the first
// column; 2 the first column while it holds fewer than half, the rest in the
// second; 3 alternately. Anything else: none.
void LargeKartSplitGroups(const std::vector<std::string>& Groups, int Mode, std::vector<std::string>& First,
                          std::vector<std::string>& Second);
