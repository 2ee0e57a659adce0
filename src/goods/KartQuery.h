#pragma once

// TKartQuery: the statement of the card index of a warehouse section (the
// list of the card index window) and the display of its stock and price
// fields. The window keeps its state here (section, price kind, search,
// filter, sort, by-batch and only-stock switches) and InitQuery rebuilds the
// statement from it; the statement is replaced only when it changed, so an
// open list stays as it is while the state does not change.
//
//   TKartQuery k;
//   k.IdSection = 201; k.IdShopCena = 1; k.CenaFieldName = "CENAPRICE";
//   k.LookLabelFields(); k.InitKindCena(); k.SetSortFields();
//   k.SetIncrementalParam("мол");
//   k.InitQuery();
//   k.Query().open();
//
// Search texts, filter values and codes reach the statement as parameters;
// names of fields that come from definitions are checked against the
// catalogue.

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/csDBQuery.h"
#include "goods/GoodsUserFieldLists.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qx::db {
class Field;
class DataSet;
}
class TShop;
class TqxDBGrid;

// The text of a fixed-list value: its line of the list; a value beyond the
// list shows as the number, a negative one as nothing.
std::string ListIndexText(const std::vector<std::string>& Lines, int Value);

class TKartQuery {
public:
    explicit TKartQuery(std::string DatabaseName = MainConnectionName);
    ~TKartQuery();

    std::string DatabaseName;
    TShop* Shop = nullptr;

    // ---- state of the window ------------------------------------------------------
    int IdSection = 0;
    int IdShopCena = 0;
    // The price kind shown: "CENAPRICE" (the price-list columns), "CENA_R",
    // "LASTCENA_P" or empty.
    std::string CenaFieldName;
    bool ByBatch = false;
    bool ShowOnlyOstatki = false;  // btnShowOnlyOstatki down
    bool SearchOn = false;
    std::string FSearchText;
    bool FilterOn = false;
    // The user's filter: a condition with its parameters.
    TSqlCondition Filter;
    // Sort fields of the grid (display column names, " DESC" allowed).
    std::vector<std::string> SortFields;
    // Goods settings that shape the list.
    bool LookCategory = false;
    bool SeveralBarCodes = false;
    bool ExcludeIndexInOrder = false;
    std::string LikeSymbol = "%";

    static constexpr const char* FKartPrefix = "KART_";
    static constexpr const char* FLabelPrefix = "LABEL_";

    // ---- field lists ---------------------------------------------------------------
    // Goods fields shown: name (a Label column, or "TABLE.COLUMN") =
    // caption;width.
    std::vector<std::pair<std::string, std::string>> FLabelFieldList;
    std::vector<std::string> FAddTableList;
    std::vector<std::string> FBatchFieldList;
    // The batch fields' look, by result column ("LABELBYBATCH_<field>"):
    // caption;width lines ("<FIELD>=caption;width"), fixed-list fields with
    // the lines of their list and number formats, as for the goods fields.
    std::vector<std::string> FBatchFieldCaptions;
    std::vector<std::string> FBatchListIndexFieldList;
    std::vector<std::string> FBatchListIndexTextList;
    std::vector<std::string> FBatchDisplayFormatList;
    // Stock is also held by batch: the batch fields are read.
    bool UseKartByBatch = false;
    // The goods user fields' look in the list, by result column
    // ("LABEL_<field>"): yes/no fields shown as check boxes, fixed-list
    // fields with the lines of their list ("LABEL_<field>_<n>=text"), and
    // number formats ("LABEL_<field>=0.00").
    std::vector<std::string> FCheckBoxFieldList;
    std::vector<std::string> FListIndexFieldList;
    std::vector<std::string> FListIndexTextList;
    std::vector<std::string> FDisplayFormatList;
    // Reference fields of the goods: "FIELD=table,id column,name column,
    // holder" (the list shows the referenced name under the field's name),
    // and the fields that show a column of a referenced record.
    std::vector<std::string> FUserFieldsInfo;
    std::vector<std::string> FDependentFields;
    // Price columns: field = display format ("CenaPrice1=0.00").
    std::vector<std::pair<std::string, std::string>> FCenaColumnList;
    std::string FLabelCategories;
    // Columns not offered for sorting, and sort replacements (display column
    // -> SQL expression), all in capitals.
    std::vector<std::string> NoSortFields;
    std::map<std::string, std::string> SortReplaces;

    // ---- building ------------------------------------------------------------------
    // Reads the section's goods categories (CommonSpr.LabelCategories), then
    // the user fields of the goods they show; the second form takes the
    // categories as the caller has already read them with the section.
    void LookLabelFields();
    void LookLabelFields(const qx::db::Value& Categories);
    // The search lengths of the section's first goods category, read the
    // first time they are asked for after LookLabelFields (the list opens
    // without them; the first search needs them).
    const TGoodsSearchLengths& SearchLengths();
    void InitKindCena();
    void SetSortFields();
    void SetIncrementalParam(const std::string& SearchEditText);
    // Rebuilds the statement; true when it changed (the query is then closed
    // and holds the new text).
    bool InitQuery();

    // The statement's text and parameters as last built.
    const std::string& SqlText() const { return sql_; }
    const TSqlParamValues& Params() const { return params_; }
    // The search field that the grid's search and the local filter use.
    const std::string& SearchField() const { return searchField_; }
    bool BarCodeTableSearched() const { return barCodeTable_; }

    TcsQuery& Query() { return *query_; }
    // Opens the query when it is closed (with IdSection).
    void Open();

    // ---- columns --------------------------------------------------------------------
    // Goods settings the columns follow (the window copies them from the
    // goods service) and whether the user may see the last purchase price.
    bool UseBarCode = false;
    std::string BarCodeName = "Штрих код";
    bool UseLargeEd = false;
    std::string LargeKoefName = "Стандарт";
    bool MayShowLastCena = false;
    // The window's component name and group: the stored layout's name.
    std::string FormName = "frmKart";
    int IdShop = 1;
    // The user and the name the grid's layout was loaded under.
    int FGridIdUser = 0;
    std::string FGridSettingName;

    void MakeColumns(TqxDBGrid& Grid);
    // Builds the columns under the user's stored layout (UseGridSetting on):
    // the layout in place is stored under its own name first, then the one
    // of the current mode is loaded.
    void ChangeColumnSetting(TqxDBGrid& Grid, bool UseGridSetting, int IdUser, int IdUserProfile);

    // ---- display -------------------------------------------------------------------
    // Display formats and text handlers of the open query's fields.
    void qKartAfterOpen();

private:
    bool isStringColumn(const std::string& Expression) const;
    bool checkedField(const std::string& Table, const std::string& Column) const;

    std::unique_ptr<TcsQuery> query_;
    std::optional<TGoodsSearchLengths> searchLengths_;
    std::string sql_;
    TSqlParamValues params_;
    std::string searchField_;
    bool barCodeTable_ = false;
};

// Stock in packs and pieces: the whole packs of Quantity (quotient rounded
// to 5 decimals first) and the pieces left, both formatted "#.###"; empty
// without a positive pack size.
std::string KolLargeText(double Quantity, double PackSize);
std::string KolSmallText(double Quantity, double PackSize);
// A price formatted with its display format ("0.00" when empty); empty for 0.
std::string CenaDisplayText(double Value, const std::string& Format);
