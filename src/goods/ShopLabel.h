#pragma once

// TShopLabel: the goods service of the business object (MainShop->ShopLabel).
// It reads a goods item, its prices in a group of objects of accounting and
// its category through cached queries, keeps the goods settings, answers
// small questions about goods (tax rate on a date, service or goods, piece
// unit, rights code of a goods register, categories of a group), hands out
// local codes, writes prices with their log, evaluates price formulas and
// builds full names by the category's formula.
//
//   TShopLabel goods;
//   goods.Shop = &shop;
//   goods.Init();                                       // queries and settings
//   goods.SetPrice(1, 12, "CENAPRICE1", Currency::fromDouble(9.9), today, "", true);
//   Currency tax = goods.GetTaxRate(12, "NDS", today);
//
// The cached queries are shared: each GetLabel / GetLabelCena / GetCategory
// reopens the same dataset, so a caller reads what it needs before asking for
// another item.

#include "core/data/CommonSql.h"
#include "core/data/DateTime.h"
#include "core/data/MainConnectionName.h"
#include "core/data/csDBQuery.h"
#include "platform/value/Currency.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {
class TcsExecSQLQuery;
class Field;
class DataSet;
}
class TShop;
class TcsCommonSetting;
class TCompositionCalculator;
class TqxInsertRecord;

// Display texts of stock and price fields in goods lists: a stock as
// "0.####" and a price as money, both empty for 0.
std::string KoltekGetText(const qx::db::Field& Field, bool DisplayText);
std::string CenaGetText(const qx::db::Field& Field, bool DisplayText);

// The lookup lists of a goods list by which its rows show the names of
// referenced records (see RefreshRowFromLabel).
struct TLabelListLookups {
    std::vector<std::string> SpecList, LinkList;
};

class TShopLabel {
public:
    explicit TShopLabel(std::string DatabaseName = MainConnectionName);
    ~TShopLabel();
    TShopLabel(const TShopLabel&) = delete;
    TShopLabel& operator=(const TShopLabel&) = delete;

    std::string DatabaseName;
    // The business object: settings store, user, price lists, statements.
    TShop* Shop = nullptr;

    // ---- settings (ReadSettings) ---------------------------------------------------
    // НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК
    int MakeLabelCode = 1;  // 0 "Не формировать", else "GenID"
    bool UseEdListSpr = true;
    double AutoDiapazonNacenka = 0;
    std::string FieldFilterInDocInput;
    bool CheckDiapazonNacenka = false;
    bool LookNacenka = false;
    bool isShowGroupPanelInKart = false;
    bool isShowGroupPanelInPrice = false;
    bool isShowGroupPanelInDoc = false;
    bool isShowGroupPanelInRev = false;
    bool LookCategory = false;
    std::string DopLabelField;
    bool ImageInReestr = true;
    int ImageTypeInReestr = 0;
    std::string ImageFileFieldName = "CODE";
    std::string ImageFilePath = "c:\\Quaxel\\Images";
    std::string ImageFileExt = ".jpg";
    std::string WeightFieldName;
    std::string VolumeFieldName;
    std::string LargeKoefName = "Стандарт";
    std::string DefaultSearchString;
    bool UseNetto = false;
    bool UseLabelNP = true;
    bool UseLabelNDS = true;
    bool UseLargeEd = false;
    bool UseDopSkidka = false;
    bool ReplaceDoubleSpaces = false;
    bool AutoContextSearch = false;
    std::string DefineSprSupplierList;
    bool IsTaxsByPeriod = false;
    // ШТРИХКОД
    int BarCodeUnique = 0;
    bool UseBarCode = false;
    bool IsSomeBarCodeOnLabel = false;  // several bar codes per item (table LabelBarCode), with UseBarCode
    std::string BarCodeName = "Штрих код";
    // ПРАЙС
    bool ShowNacenkaByEdit = false;
    // ПАРТИОННЫЙ_УЧЕТ
    bool UseLabelPartia = false;
    std::vector<std::string> FieldsToUpdate;  // column names in capitals
    int UpdateKoltek = 0;
    bool UseKoefEd = false;
    bool PartiaCommonCena = false;

    bool SeveralBarCodes() const { return UseBarCode && IsSomeBarCodeOnLabel; }
    bool LocalCodeByGenId() const { return MakeLabelCode != 0; }

    // ---- life ---------------------------------------------------------------------
    // Prepares the cached queries, reads the settings and makes the
    // composition calculator; nothing without a database name.
    void Init();
    void ReadSettings(TcsCommonSetting& Settings);
    // The composition calculator of manufactured goods; made by Init.
    TCompositionCalculator* CompositionCalculator() const { return composition_.get(); }

    // ---- look-ups -------------------------------------------------------------------
    // The item's row; empty when there is none.
    TcsQuery& GetLabel(int IdLabel);
    // The prices of the item in the group; empty when the pair has no row.
    TcsQuery& GetLabelCena(int IdShop, int IdLabel);
    // The category's row (LabelCategory), kept open while the same category
    // is asked again; Reread reads it anew (a save takes the formula and
    // defaults as they are now, also when the category was changed since,
    // here or at another workstation).
    TcsQuery& GetCategory(int IdCategory, bool Reread = false);
    // The rate of tax TaxName ("NDS", "NP") of the item on Date: by period
    // (IsTaxsByPeriod) or the item's own column.
    Currency GetTaxRate(int IdLabel, std::string_view TaxName, TDateTime Date);
    // True when the item's category is a service category; a missing item
    // is said so in a box and is no service.
    bool IsLabelService(int IdLabel);
    // True when the unit (trimmed, any case) is a unit of EdList that is not
    // a weight unit.
    bool IsPieceUnit(std::string_view UnitName);
    // Reads the piece units again at the next IsPieceUnit (a unit was edited).
    void ForgetPieceUnits() { pieceUnitsRead_ = false; }
    // The rights code of the goods register of an object of accounting; 0
    // when none.
    int GetGoodsRightsId(int IdTypeOper);
    std::string NewLocalCode();
    // Moves the date from which the item's cost price is recalculated to
    // Date unless an earlier one is pending.
    bool SetDateSeb(int IdLabel, TDateTime Date);
    // The categories allowed in a group: ",id,id," or empty for no limit.
    std::string GetShopCategories(int IdShop);
    // The check-tree of categories; the checked ids as a comma list.
    std::string ChooseCategories(const std::string& CheckedIds, const std::string& ExtraFilter);

    // ---- prices ---------------------------------------------------------------------
    // Writes one price of an item in a group: true when the stored price
    // changed (or a price document took the change).
    bool SetPriceEx(int IdShop, int IdLabel, std::string_view FieldName, Currency Value, int IdCurrency,
                    TDateTime Date, std::string_view Remark, bool Fresh);
    bool SetPrice(int IdShop, int IdLabel, std::string_view FieldName, Currency Value, TDateTime Date,
                  std::string_view Remark, bool Fresh);
    bool SetLastPurchasePrice(int IdShop, int IdLabel, Currency Value, int IdCurrency, TDateTime Date,
                              std::string_view Remark);
    // Writes one price and the price-list columns whose formulas depend on
    // it; true when anything stored changed.
    bool SetPriceAndRecalc(int IdShop, int IdLabel, std::string_view FieldName, Currency Value, TDateTime Date,
                           std::string_view Remark);
    bool SetBasicPrice(int IdShop, int IdLabel, Currency Value);
    // One CenaAction row for a changed price (with the logging setting on and
    // the prices different at two decimals), inside the caller's transaction.
    void LogPriceChange(int IdShop, int IdLabel, const std::string& Field, Currency Old, Currency New,
                        std::string_view Remark) {
        logPriceChange(IdShop, IdLabel, Field, Old, New, Remark);
    }
    // The value of a price formula for an item; 0 with FormulaError set when
    // it cannot be evaluated.
    Currency CalcPriceByFormula(int IdShop, int IdLabel, const std::vector<std::string>& FormulaLines,
                                TDateTime Date);
    std::string FormulaError;
    // A price formula compiled once and evaluated for one item after
    // another, the item's values given per evaluation (LabelCena columns as
    // "LABELCENA.X" or the bare price names, Label columns as "LABEL.X").
    // Only plain expressions compile here (no scripts, report names or
    // specifications); null means CalcPriceByFormula per item. Evaluate is
    // false with Error when the item's value cannot be had (the caller then
    // asks CalcPriceByFormula for it).
    class TPriceFormulaProgram {
    public:
        virtual ~TPriceFormulaProgram() = default;
        virtual bool Evaluate(const std::function<bool(const std::string& Name, Variant& Value)>& Values,
                              Currency& Result, std::string& Error) = 0;
    };
    std::unique_ptr<TPriceFormulaProgram> CompilePriceFormula(const std::vector<std::string>& FormulaLines,
                                                              TDateTime Date);
    // SetPrice for a caller that has just read the stored price Old (in its
    // own transaction): the row is not read again.
    bool SetPriceKnown(int IdShop, int IdLabel, std::string_view FieldName, Currency Old, Currency Value,
                       TDateTime Date, std::string_view Remark);
    Currency RoundPrice(int ColumnNumber, Currency Value);
    Currency GetPrice(int IdShop, int IdLabel, std::string_view FieldName);
    // The stored price of an item in a group, read with its row locked in
    // the connection's global transaction (0 when the pair has no row or
    // the column is not there yet): a check that the price is still the one
    // a window showed, then the write, in that transaction, commit against
    // it. Raises std::logic_error outside a global transaction and
    // TStateRefused while another workstation holds the row.
    Currency LockedPrice(int IdShop, int IdLabel, std::string_view FieldName);
    // Adds the price-list column FieldName names when the table lacks it.
    // A write that reads prices locked makes its columns first: the change
    // of the table cannot be made in a transaction that holds its rows.
    void EnsurePriceColumn(std::string_view FieldName);
    Currency GetLastPurchasePrice(int IdShop, int IdLabel, int IdCurrency, TDateTime Date, int& IdCurrencyUsed);
    // The rate of a currency on a date (1 for the base currency, 0).
    double CurrencyRate(int IdCurrency, TDateTime Date);
    // The text in capitals with every "CURS(<currency id>)" replaced by the
    // rate of that currency on Date; "CURS(0)" is 1. An argument that gives
    // no id is replaced (as currency 0) only when Always.
    std::string SubstituteCurrencyRates(const std::string& Text, bool Always, TDateTime Date);
    // Replaces the formula editors' shared variable list with what price
    // formulas may use: the goods columns, the price columns of group IdShop
    // (the current price list for 0), the last purchase and the accounting
    // price, and the exchange rates of the currencies.
    void FillPriceFormulaVariables(int IdShop);
    // The business object's lines NAME=description of a table kind; the
    // main window sets it.
    std::function<void(std::vector<std::string>& List, const std::string& TableKind)> FormulaVariables;

    // ---- full names -----------------------------------------------------------------
    // The full name of the item that ItemRow stands on, by its category's
    // formula (trimmed).
    void MakeFullName(const qx::db::DataSet& ItemRow, std::string& Name);
    // Builds the item's full name again by its category's formula and,
    // when it differs from the stored one, writes it to the item, to its
    // card-index rows and to the action log in one transaction. False for an
    // unknown item and for a write that failed (rolled back, nothing kept).
    bool RepairLabelFullName(int IdLabel);
    void BuildFullNameText(const qx::db::DataSet& ItemRow, std::string& Name);
    // The name of record RecordId of the reference that a field's reference
    // text ("kind;id") names; empty when there is none.
    void GetRefValueText(std::string_view Spec, int RecordId, std::string& Text);

    // ---- list operations -------------------------------------------------------------
    // Copies the item's code, name, unit, package, bar code and category into
    // its card index rows; only when Kart keeps those copies (NAMELABEL).
    void UpdateKartLabelInfo(int IdLabel);
    // Whether the user may do Operation (1 edit, 2 insert or copy, 3 delete)
    // with the caller's rights code or the goods catalogue's 304; a refusal
    // is said in a box.
    bool CheckListRight(int RightsId, int Operation);
    // The price list on a goods list's condition, after the check of the
    // rights code's menu right; the filter is kept for the next opening.
    void ShowPriceList(const TSqlCondition& Filter, bool Modal, int RightsId);
    TSqlCondition PriceListFilter;
    // Deletes one item after its link checks, all in one transaction that
    // starts by locking the item's row: any failure leaves the item whole.
    // False with ErrorText ("-" when the user declined the question).
    bool DeleteLabel(int IdLabel, bool Ask, std::string& ErrorText);
    // Deletes the marked items of a list, each in its own transaction: the
    // deleted ones are unmarked, the failures listed in a box.
    void DeleteMarkedLabels(TqxInsertRecord& Marker, int RightsId);
    // Copies the source item's price-list prices above 0 in a group to the
    // new item.
    void CopyLabelPrices(int IdShop, int SourceId, int NewId);
    // Fills the current row of a list (a read-write query) from the item;
    // nothing for another kind of dataset or a missing item.
    // Without CardValues the lookups fill the name columns of referenced
    // records: SpecList lines "NAME=spec" (the row's Prefix + NAME is the
    // id, TShop.GetRecordFieldText), LinkList lines "NAME=ALIAS.COLUMN"
    // (the item's column ALIAS is the id, TShop.GetLinkedFieldValue over
    // SpecList).
    void RefreshRowFromLabel(int IdLabel, qx::db::DataSet& DataSet, bool IdMode, const std::string& Prefix,
                             const std::vector<std::string>& Tables, const std::vector<std::string>& CardValues,
                             const TLabelListLookups& Lookups = {});

    // The operations of a goods list's navigator on its current row. A list
    // describes its rows by IdMode (the row's key is the item's id, else the
    // row refers to it by IdLabel) and Prefix (before every goods column);
    // RightsId is the list's rights code; Tables are the addition tables
    // whose columns the row shows. Each leaves the list browsing.
    void InsertLabel(qx::db::DataSet& DataSet, bool IdMode, const std::string& AllowedCategories,
                     const std::string& Prefix, int RightsId, const std::vector<std::string>& Tables,
                     const TLabelListLookups& Lookups = {});
    void InsertBatchLabel(qx::db::DataSet& DataSet, bool IdMode, const std::string& AllowedCategories,
                          const std::string& Prefix, int RightsId, const std::vector<std::string>& Tables,
                     const TLabelListLookups& Lookups = {});
    // The new item's id, or -1.
    int CopyCurrentLabel(qx::db::DataSet& DataSet, bool IdMode, const std::string& AllowedCategories,
                         const std::string& Prefix, int RightsId, const std::vector<std::string>& Tables,
                     const TLabelListLookups& Lookups = {});
    void CopyLabelWithPrices(qx::db::DataSet& DataSet, bool IdMode, const std::string& AllowedCategories, int IdShop,
                             const std::string& IdPrefix, const std::string& PricePrefix, int RightsId,
                             const std::vector<std::string>& Tables,
                     const TLabelListLookups& Lookups = {});
    void EditCurrentLabel(qx::db::DataSet& DataSet, bool IdMode, const std::string& AllowedCategories,
                          const std::string& Prefix, int RightsId, const std::vector<std::string>& Tables,
                     const TLabelListLookups& Lookups = {});
    // Refreshes every row of the current row's batch family (rows of one
    // family lie next to each other).
    void RefreshBatchFamilyRows(qx::db::DataSet& DataSet, const std::string& Prefix,
                                const std::vector<std::string>& Tables);
    bool DeleteCurrentLabel(qx::db::DataSet& DataSet, bool IdMode, const std::string& Prefix, int RightsId);
    // A new row for a new item: appended at the end of the list, else
    // inserted before the current row.
    static void PlaceNewRow(qx::db::DataSet& DataSet);

private:
    bool writePrice(int IdShop, int IdLabel, const std::string& Field, Currency OldValue, int OldCurrency, Currency Value,
                    int IdCurrency, TDateTime Date, std::string_view Remark);
    // Decimals of a price column ("CENAPRICE" + n by its price list,
    // "LASTCENA_P" 5, others 2).
    int priceDecimals(int IdShop, const std::string& Field);
    // Adds a missing price-list column (1..99) to LabelCena.
    void ensurePriceColumn(const std::string& Field);
    bool hasLabelCenaColumn(const std::string& Field, bool Reload);
    void logPriceChange(int IdShop, int IdLabel, const std::string& Field, Currency Old, Currency New,
                        std::string_view Remark);
    TcsQuery& makeQuery(std::unique_ptr<TcsQuery>& Query, const char* Sql);

    std::unique_ptr<TcsQuery> label_, cena_, category_;
    // The log statement, prepared once: a document applies thousands of prices.
    std::unique_ptr<TcsExecSQLQuery> logQuery_;
    // The price writes by their text, prepared once for the same reason.
    std::map<std::string, std::unique_ptr<TcsExecSQLQuery>> priceWrites_;
    int labelId_ = -1, cenaShop_ = -1, cenaLabel_ = -1, categoryId_ = -1;
    std::map<int, std::string> shopCategories_;
    std::string pieceUnits_;
    bool pieceUnitsRead_ = false;
    std::set<std::string> cenaColumns_;
    int primLength_ = -1;
    std::unique_ptr<TCompositionCalculator> composition_;
};

// The card of a user-defined table makes the program's goods service read
// its piece units again once a unit of measure was edited.
void InstallPieceUnitCacheHook();
