/*
 * Builds and opens the statement behind the card index list, for goods or by batch, and lays out
 * the grid columns that show it. LookLabelFields and InitKindCena collect the user fields and
 * price columns; SetSortFields needs both, since it maps their displayed names to SQL expressions.
 * InitQuery then composes the text and parameters from the sort, search and filter state, Open
 * binds and runs them, and qKartAfterOpen attaches the display texts. MakeColumns names its fields
 * after the aliases InitQuery writes, so an alias has to change in both places, and in
 * SetSortFields too when it can be sorted by.
 */
#include "goods/KartQuery.h"

#include "goods/GoodsQueryParts.h"
#include "goods/GoodsUserFieldLists.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "platform/db/SqlText.h"
#include "platform/os/NameValue.h"
#include "platform/ui/DataGrid.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"
#include "userfields/UserFieldsInfo.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Room a grid title needs beside its text: the header's margins.
constexpr int kTitleMargin = 8;

// Field names are compared in upper case; the keys and values of SortReplaces are stored through
// this as well.
std::string caps(std::string_view s) { return UpperCaseRus(s); }

// A text shorter than the prefix simply compares unequal; an empty prefix matches any text.
bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string joined(const std::vector<std::string>& Items, const std::string& Separator) {
    std::string out;
    for (const std::string& i : Items) out += (out.empty() ? "" : Separator) + i;
    return out;
}

// A "#.###" number: no digits for zero.
std::string hashNumber(double v) {
    // Half of the last digit shown: 0.0004 would print as a bare 0, so it is left blank like zero.
    if (std::fabs(v) < 0.0005) return {};
    return qx::db::formatNumber("0.###", v);
}

} // namespace

// Whole packs in a quantity: 25 with packs of 10 gives "2", and -25 gives "-2", since trunc cuts
// toward zero. The rounding comes first because 0.3 / 0.1 is 2.9999999999999996 in floating point
// and would be cut to 2 instead of 3. The negated test also turns away a NaN pack size.
std::string KolLargeText(double Quantity, double PackSize) {
    if (!(PackSize > 0)) return {};
    return hashNumber(std::trunc(RoundToDigits(5, Quantity / PackSize)));
}

// What is left beside the whole packs: 25 with packs of 10 gives "5", and 20 gives an empty text.
// The pack count must be worked out exactly as in KolLargeText, or the two columns would not add
// up to the quantity.
std::string KolSmallText(double Quantity, double PackSize) {
    if (!(PackSize > 0)) return {};
    const double packs = std::trunc(RoundToDigits(5, Quantity / PackSize));
    return hashNumber(RoundToDigits(3, Quantity - packs * PackSize));
}

// Price text for a grid cell; zero shows as blank. A leading comma in the format asks for grouping
// and is taken off before formatting: ",0.00" turns 1234567.5 into "1 234 567.50".
std::string CenaDisplayText(double Value, const std::string& Format) {
    if (Value == 0) return {};
    std::string f = Format.empty() ? "0.00" : Format;
    const bool grouped = !f.empty() && f[0] == ',';
    if (grouped) f = f.substr(1);
    const std::string text = qx::db::formatNumber(f, Value);
    if (!grouped) return text;
    // Thousands grouped by blanks, as money is shown elsewhere.
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point), rest = point == std::string::npos ? "" : text.substr(point);
    // The sign is set aside so that it does not count as a digit; with it, "-123" would be grouped
    // as "- 123".
    const bool negative = !whole.empty() && whole[0] == '-';
    if (negative) whole = whole.substr(1);
    std::string out;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A blank goes in wherever the number of digits still to come is a multiple of three: for
        // "1234567" before the 2 and before the 5.
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ' ';
        out += whole[i];
    }
    return (negative ? "-" : "") + out + rest;
}

TKartQuery::TKartQuery(std::string DatabaseName) : DatabaseName(std::move(DatabaseName)) {
    query_ = std::make_unique<TcsQuery>();
    // The parameter hides the member and has been moved from by now, so the name must be read
    // through this->.
    query_->SetDatabaseName(this->DatabaseName);
}

TKartQuery::~TKartQuery() = default;

// Tells whether the catalogue knows the column. InitQuery asks this before it puts price columns,
// batch fields and additional tables into the statement, so one that this database lacks is left
// out instead of failing the whole query.
bool TKartQuery::checkedField(const std::string& Table, const std::string& Column) const {
    return GoodsFieldInCatalogue(DatabaseName, Table, Column);
}

// Decides two things in InitQuery: whether a sorted column can be searched by text, and which
// neutral operation is appended to it in ORDER BY.
bool TKartQuery::isStringColumn(const std::string& Expression) const {
    return GoodsColumnIsText(DatabaseName, Expression);
}

// With two lines, value 1 gives the second line, 5 gives "5" and -1 gives an empty text. The
// negative case is tested before the cast to size_t, which would turn it into a huge index.
std::string ListIndexText(const std::vector<std::string>& Lines, int Value) {
    if (Value < 0 || size_t(Value) >= Lines.size()) return Value < 0 ? std::string() : std::to_string(Value);
    return Lines[size_t(Value)];
}

// Reads the goods categories of the current section, so IdSection must be set before; the overload
// below does the rest.
void TKartQuery::LookLabelFields() {
    LookLabelFields(
        SelectOneValue(DatabaseName, "SELECT LabelCategories FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(IdSection)}}));
}

// Loads the user field lists for the given categories. Null categories count as an empty text.
// FLabelPrefix and UseKartByBatch are passed on, so they have to be set before the call.
void TKartQuery::LookLabelFields(const qx::db::Value& Categories) {
    FLabelCategories.clear();
    if (!Categories.isNull()) FLabelCategories = Trim(Categories.asString());
    // The lengths were read for the previous categories; SearchLengths reads them again when next
    // asked.
    searchLengths_.reset();
    // Goods fields and additional tables are merged into what the lists already hold, without
    // doubling an entry; the other lists are replaced as a whole.
    TGoodsUserFieldLists lists = ReadGoodsUserFieldLists(DatabaseName, FLabelCategories, FLabelPrefix, UseKartByBatch);
    // The user fields of the goods shown in lists join the goods fields.
    for (const auto& [name, value] : lists.LabelFields) {
        const std::string n = name;
        const bool listed = std::any_of(FLabelFieldList.begin(), FLabelFieldList.end(),
                                        [&](const auto& f) { return caps(Trim(f.first)) == n; });
        if (!listed) FLabelFieldList.push_back({name, value});
    }
    for (const std::string& t : lists.AddTables)
        if (std::find(FAddTableList.begin(), FAddTableList.end(), t) == FAddTableList.end()) FAddTableList.push_back(t);
    FCheckBoxFieldList = std::move(lists.CheckBoxFields);
    FListIndexFieldList = std::move(lists.ListIndexFields);
    FListIndexTextList = std::move(lists.ListIndexTexts);
    FDisplayFormatList = std::move(lists.DisplayFormats);
    FUserFieldsInfo = std::move(lists.UserFieldsInfo);
    FDependentFields = std::move(lists.DependentFields);
    FBatchFieldList = std::move(lists.BatchFields);
    FBatchFieldCaptions = std::move(lists.BatchFieldCaptions);
    FBatchListIndexFieldList = std::move(lists.BatchListIndexFields);
    FBatchListIndexTextList = std::move(lists.BatchListIndexTexts);
    FBatchDisplayFormatList = std::move(lists.BatchDisplayFormats);
}

// Read on first use and kept until LookLabelFields drops them. The reference points into that
// cache, so it must not be held across such a call.
const TGoodsSearchLengths& TKartQuery::SearchLengths() {
    if (!searchLengths_) searchLengths_ = ReadGoodsSearchLengths(DatabaseName, FLabelCategories);
    return *searchLengths_;
}

// Chooses the price columns and their formats from CenaFieldName, which is itself put into trimmed
// upper case here. An empty or unknown name leaves the list empty, and so does a CENAPRICE name
// without a Shop.
void TKartQuery::InitKindCena() {
    CenaFieldName = caps(Trim(CenaFieldName));
    FCenaColumnList.clear();
    if (CenaFieldName == "CENA_R") {
        FCenaColumnList.push_back({"Cena_R", "0.00"});
    } else if (CenaFieldName == "LASTCENA_P") {
        const qx::db::Value v =
            SelectOneValue(DatabaseName, "SELECT Max(CenaRound) AS nRound FROM Moves WHERE RememberLastCena_P > 0");
        // The format takes as many optional decimals as the largest rounding found: 2 gives
        // "0.##". Null and negative values count as no decimals.
        const int digits = v.isNull() ? 0 : static_cast<int>(v.asInt64());
        FCenaColumnList.push_back({"LastCena_P", "0." + std::string(digits > 0 ? digits : 0, '#')});
    } else if (beginsWith(CenaFieldName, "CENAPRICE") && Shop) {
        std::string look;
        if (Shop->csCommonSetting)
            Shop->csCommonSetting->ReadString("ПРАЙС", "LOOK_PRICE_COLUMN", look, "", "Колонки прайса для просмотра");
        std::set<int> wanted;
        std::string item;
        // Splits the setting at commas and semicolons; the comma added at the end closes the last
        // entry. Blanks are dropped, so "1, 3;5" gives 1, 3 and 5, and the set removes repeats.
        for (char ch : look + ",") {
            if (ch == ' ') continue;
            if (ch == ',' || ch == ';') {
                if (!item.empty()) wanted.insert(StrToIntSafe(item));
                item.clear();
            } else {
                item += ch;
            }
        }
        // An empty setting, or no settings object at all, means every price column. Numbers above
        // NPrice are ignored because the loop runs over the columns that exist.
        for (int n = 1; n <= Shop->NPrice; ++n)
            if (wanted.empty() || wanted.count(n))
                FCenaColumnList.push_back({"CenaPrice" + std::to_string(n), DecimalDisplayFormat(Shop->GetPriceColumnRound(n))});
    }
}

// Builds the map from a displayed field name to the expression it is sorted by. It works from the
// price, goods, batch and reference lists, so it has to run again after InitKindCena or
// LookLabelFields has changed them.
void TKartQuery::SetSortFields() {
    // Among these, the KART_ pack and piece columns are constant zeros in the statement and get
    // their text only on display, so ordering by them would order nothing.
    NoSortFields = {"KOLTEKLARGE",         "KOLTEKSMALL",       "INS",
                    "IDLABEL",             "KART_KOLTEK_",      "ID",
                    "KART_IDLABEL",        "KARTBYBATCH_IDLABEL", "KART_KOLFREE",
                    "KART_KOLFREELARGE",   "KART_KOLFREESMALL", "KART_KOLTEKLARGE",
                    "KART_KOLTEKSMALL",    "KART_KOLINVOICELARGE", "KART_KOLINVOICESMALL"};
    SortReplaces.clear();
    const std::pair<const char*, const char*> fixed[] = {
        {"Kart_Koltek", "Kart.Koltek"},        {"Kart_KolInvoice", "Kart.KolInvoice"},
        {"Kart_LargeKoef", "Kart.LargeKoef"},  {"KartByBatch_Koltek", "KartByBatch.Koltek"},
        {"Kart_NameLabel", "L.FullName_IND"},  {"Kart_NameLabel_IND", "L.FullName_IND"},
        {"Kart_Code", "L.Code"},               {"Kart_Barcode", "L.BarCode"},
        {"Kart_Ed", "L.Ed"},                   {"Kart_IdCategory", "L.IdCategory"},
        {"Label_FullName", "L.FullName_IND"},  {"Category_Name", "C.NAME"},
        {"Label_FullName_IND", "L.FullName_IND"}, {"Label_Code", "L.Code"},
        {"Label_Barcode", "L.BarCode"},        {"Label_Ed", "L.Ed"},
        {"Label_IdCategory", "L.IdCategory"},  {"Label_NP", "L.NP"},
        {"Label_NDS", "L.NDS"},                {"Label_EdLarge", "L.EdLarge"},
        {"Label_LargeKoef", "L.LargeKoef"},
    };
    // Item names are sorted by FullName_IND, also when the column shown is the plain name.
    for (const auto& [from, to] : fixed) SortReplaces[caps(from)] = caps(to);
    for (const auto& [field, format] : FCenaColumnList) SortReplaces[caps("LabelCena_" + field)] = caps("LabelCena." + field);
    for (const auto& [field, caption] : FLabelFieldList) {
        // The key must equal the alias InitQuery gives the field. A field of an additional table,
        // written as Extra.Color, is selected as Extra_Color, so the key EXTRA_COLOR leads back to
        // EXTRA.COLOR; a plain field gets the goods prefix and is read from L.
        if (field.find('.') == std::string::npos) SortReplaces[caps(FLabelPrefix + field)] = "L." + caps(field);
        else {
            std::string display = field;
            std::replace(display.begin(), display.end(), '.', '_');
            SortReplaces[caps(display)] = caps(field);
        }
    }
    for (const std::string& field : FBatchFieldList)
        SortReplaces[caps("LabelByBatch_" + field)] = caps("LabelByBatch." + field);
    // A reference column sorts by the referenced name (its join then comes
    // into the statement).
    std::vector<std::string> aliases = {"L=LABEL"}, lookups;
    BuildLookupSortReplaces(FUserFieldsInfo, aliases, "L", &FDependentFields, "", lookups);
    // Lines without an equals sign are ignored. These entries come last, so for the same name they
    // replace the ones set above.
    for (const std::string& line : lookups)
        if (const qx::os::NameValue nv = qx::os::splitNameValue(line); nv.hasEquals)
            SortReplaces[caps(Trim(nv.name))] = caps(Trim(nv.value));
}

// Only stores the search text; it takes effect with the next InitQuery.
void TKartQuery::SetIncrementalParam(const std::string& SearchEditText) {
    FSearchText = GoodsSearchText(SearchEditText, LikeSymbol);
}

// Composes the statement from the current settings. True means the text or the parameters changed
// and the query was closed, so Open has to follow; false means the open query already shows this
// list.
bool TKartQuery::InitQuery() {
    // A search text that starts with LikeSymbol looks for a fragment inside the value, which an
    // index on the column cannot help with.
    const bool fragment = !FSearchText.empty() && beginsWith(FSearchText, LikeSymbol);
    const bool filterActive = FilterOn && !Filter.Empty();
    // Prices are joined when a price is shown, and also when only the filter names LabelCena;
    // without the join that condition would refer to a table missing from FROM.
    const bool cenaJoin = !CenaFieldName.empty() || (filterActive && caps(Filter.Text).find("LABELCENA.") != std::string::npos);
    const bool searching = SearchOn && !FSearchText.empty() && FSearchText != LikeSymbol;

    // Sort and search field.
    std::vector<std::string> order;
    std::string field;
    // Turns a displayed sort name into an expression and a direction: "Label_Code desc" becomes
    // "L.CODE" and " DESC". The direction is cut off first because the map's keys do not carry it.
    // A name that is not in the map is taken as it stands, and one that is not a plain identifier
    // comes back empty, which the callers drop.
    auto expand = [&](const std::string& display) {
        std::string d = caps(Trim(display)), suffix;
        if (d.size() > 5 && d.substr(d.size() - 5) == " DESC") {
            suffix = " DESC";
            d = Trim(d.substr(0, d.size() - 5));
        }
        auto r = SortReplaces.find(d);
        std::string expr = r != SortReplaces.end() ? r->second : d;
        // Only names and "alias.column" reach the text.
        const size_t dot = expr.find('.');
        const bool plain = dot == std::string::npos ? qx::db::isPlainIdentifier(expr)
                                                    : qx::db::isPlainIdentifier(expr.substr(0, dot)) &&
                                                          qx::db::isPlainIdentifier(expr.substr(dot + 1));
        return plain ? std::make_pair(expr, suffix) : std::make_pair(std::string(), std::string());
    };
    if (!SortFields.empty()) {
        for (const std::string& s : SortFields) {
            auto [expr, suffix] = expand(s);
            if (!expr.empty()) order.push_back(expr + suffix);
        }
        // The search goes by the first sorted column that holds text; numeric ones are passed
        // over.
        if (searching)
            for (const std::string& s : SortFields)
                if (auto [expr, suffix] = expand(s); !expr.empty() && isStringColumn(expr)) {
                    field = expr;
                    break;
                }
        // Adding an empty string or zero leaves the values as they are but makes the column an
        // expression, so the engine no longer walks its index for the order. That matters for a
        // fragment search, where reading along the sort index would fetch rows one by one while
        // looking for matches.
        if (fragment && ExcludeIndexInOrder && !order.empty()) {
            auto [expr, suffix] = expand(SortFields.front());
            order.front() = expr + (isStringColumn(expr) ? " || '' " : " +0 ") + suffix;
        }
    } else {
        order.push_back(fragment && ExcludeIndexInOrder ? "L.FullName_IND || ''" : "L.FULLNAME_IND");
    }
    // With no sorted text column the search falls back to the item name. When nothing is searched,
    // field stays empty, and the choice of the leading table below relies on that.
    if (searching && field.empty()) field = "L.FULLNAME_IND";
    field = caps(field);
    // These three columns are compared as stored; any other searched column is wrapped in Upper().
    const bool upperCompare = !field.empty() && field != "L.FULLNAME_IND" && field != "L.CODE" && field != "L.BARCODE";
    // With several bar codes per item, a bar code search reads LabelBarCode, so an item is found
    // by each of its codes. This is limited to the goods list without an active filter.
    barCodeTable_ = !ByBatch && !filterActive && SeveralBarCodes && searching && field == "L.BARCODE";
    // The sort must follow the same table. "L.BARCODE" is nine characters long, so "L.BARCODE
    // DESC" becomes "LABELBARCODE.BARCODE DESC" and keeps its direction.
    if (barCodeTable_)
        for (std::string& o : order)
            if (beginsWith(caps(o), "L.BARCODE")) o = "LABELBARCODE.BARCODE" + o.substr(9);
    searchField_ = field;

    std::vector<std::string> sel, from, where;
    // Reference fields show the referenced record's name (read by a
    // sub-select, or from a join when the list is sorted by it).
    const std::string orderText = joined(order, ", ");
    // Both calls need the same order text: it decides whether a reference is read by a sub-select
    // or from a join, and the two parts must agree on that.
    const std::string userSelect = MakeUserFieldsSelect(FUserFieldsInfo, "L", orderText, "", &FDependentFields);
    const std::string userJoins = MakeUserFieldsJoins(FUserFieldsInfo, "L", orderText, &FDependentFields);
    // A condition on the supplier needs LabelIn in FROM, and the list then starts from that table.
    const bool supplierFilter = filterActive && caps(Filter.Text).find("LABELIN.IDSPR") != std::string::npos;
    // Appends to sel, so it may run only after the branch has assigned its opening columns. The
    // dots in a field name become underscores in the alias, the form SetSortFields and MakeColumns
    // expect.
    auto goodsFields = [&] {
        for (const auto& [name, caption] : FLabelFieldList) {
            if (name.find('.') == std::string::npos) sel.push_back("\tL." + name + " AS Label_" + name + ", ");
            else {
                std::string alias = name;
                std::replace(alias.begin(), alias.end(), '.', '_');
                sel.push_back("\t" + name + " AS " + alias + ", ");
            }
        }
    };
    if (!ByBatch) {
        // The zero constants only provide fields for packs and pieces; qKartAfterOpen computes
        // their text from the row's quantity and pack size.
        sel = {"SELECT Kart.IdLabel AS Kart_IdLabel, L.Code AS Label_Code, ",
               "\tL.FullName AS Label_FullName, L.FullName_IND AS Label_FullName_IND, ",
               "\tL.Ed AS Label_Ed, L.LargeKoef AS Label_LargeKoef, ",
               "\tKart.KolTek AS Kart_Koltek, ",
               barCodeTable_ ? "\tLabelBarCode.BarCode as Label_BarCode, " : "\tL.BarCode as Label_BarCode, ",
               "\tKart.Koltek - Kart.KolInvoice AS Kart_KolFree, Kart.KolInvoice AS Kart_KolInvoice, ",
               "\tL.RecordFont, L.RecordColor, ",
               "\t0000000000.000 AS Kart_KolTekLarge, 0000000000.000 AS Kart_KolTekSmall, ",
               "\t0000000000.000 AS Kart_KolFreeLarge, 0000000000.000 AS Kart_KolFreeSmall, ",
               "\t0000000000.000 AS Kart_KolInvoiceLarge, 0000000000.000 AS Kart_KolInvoiceSmall, "};
        goodsFields();
        if (LookCategory) sel.push_back("\t  C.Name as Category_Name,");
        sel.push_back("\tL.NP AS Label_NP, L.NDS AS Label_NDS,");
        // LabelCena_LastCena_P is selected in both cases, from the join or from a sub-select, so
        // the alias exists even when no price is shown.
        if (cenaJoin) {
            for (const auto& [f, format] : FCenaColumnList)
                if (checkedField("LABELCENA", f)) sel.push_back("\tLabelCena." + f + " AS LabelCena_" + f + ", ");
            sel.push_back("\tLabelCena.LastCena_P AS LabelCena_LastCena_P , ");
        } else {
            sel.push_back("\t(SELECT LabelCena.LastCena_P FROM LabelCena WHERE LabelCena.IdLabel = Kart.IdLabel AND "
                          "LabelCena.IdShop = :IdShopCena) AS LabelCena_LastCena_P, ");
        }
        // The last column of the fixed part has no trailing comma, so the user fields' text has to
        // begin with its own.
        sel.push_back("\t000000000.000 AS kol ");
        if (!userSelect.empty()) sel.push_back(userSelect);
        // A list ordered by a goods column starts from the goods, so that
        // the engine reads it along that column's index and the first screen
        // needs only its rows; a stock card without its goods item has
        // nothing to show in such a list.
        const bool byGoodsOrder =
            !supplierFilter && field.empty() && !order.empty() && beginsWith(caps(order.front()), "L.");
        // The searched or sorted table comes first in FROM. Starting from Label with outer joins
        // does not add items without a card: the condition on Kart.IdSection is null for them and
        // drops the row.
        if (beginsWith(field, "L.") || byGoodsOrder) {
            if (barCodeTable_) from.push_back("FROM LabelBarCode left outer join Label L on L.Id = LabelBarCode.IdLabel");
            else if (supplierFilter) from.push_back("FROM LabelIn LEFT OUTER JOIN Label L ON LabelIn.IdLabel = L.Id");
            else from.push_back("FROM Label L");
            from.push_back("LEFT OUTER JOIN Kart ON Kart.IdLabel = L.Id");
        } else {
            from.push_back(supplierFilter ? "FROM LabelIn LEFT OUTER JOIN Kart ON LabelIn.IdLabel = Kart.IdLabel"
                                          : "FROM Kart ");
            from.push_back("LEFT OUTER JOIN Label L ON L.Id = Kart.IdLabel");
        }
        if (cenaJoin)
            from.push_back("LEFT OUTER JOIN LabelCena ON LabelCena.IdLabel = Kart.IdLabel AND LabelCena.IdShop = :IdShopCena");
        where.push_back(" Kart.IdSection = :IdSection ");
    } else {
        // The joins link Kart and KartByBatch by IdLabel alone. The WHERE part therefore fixes the
        // section on both; otherwise a batch card would also be paired with the item's cards in
        // other sections.
        sel = {"SELECT Kart.IdLabel AS Kart_IdLabel, ",
               "\tKartByBatch.IdLabelByBatch AS KartByBatch_IdLabelByBatch, ",
               "\tL.Code AS Label_Code, L.FullName AS Label_FullName, ",
               "\tL.FullName_IND AS Label_FullName_IND, L.Ed AS Label_Ed, ",
               "\tL.LargeKoef AS Label_LargeKoef, L.IdCategory AS Label_IdCategory, ",
               "\tKartByBatch.KolTek AS KartByBatch_Koltek, Kart.KolTek AS Kart_Koltek, ",
               "\tL.BarCode AS Label_BarCode, LabelByBatch.RecordFont, LabelByBatch.RecordColor, ",
               "\tL.NP AS Label_NP, L.NDS AS Label_NDS,"};
        goodsFields();
        for (const std::string& f : FBatchFieldList)
            if (checkedField("LABELBYBATCH", f)) sel.push_back("\tLabelByBatch." + f + " AS LabelByBatch_" + f + ", ");
        if (cenaJoin)
            for (const auto& [f, format] : FCenaColumnList)
                if (checkedField("LABELCENA", f)) sel.push_back("\tLabelCena." + f + " AS LabelCena_" + f + ", ");
        sel.push_back("\t000000000.000 AS kol ");
        if (!userSelect.empty()) sel.push_back(userSelect);
        // The same four tables in five orders, so that the list starts from the supplier link or
        // from the table being searched. With neither, it starts from the batch cards.
        if (supplierFilter) {
            from = {"FROM (((LabelIn LEFT OUTER JOIN KartByBatch ON LabelIn.IdLabel = KartByBatch.IdLabel)",
                    "LEFT OUTER JOIN Kart ON Kart.IdLabel = KartByBatch.IdLabel )",
                    "LEFT OUTER JOIN Label L ON L.Id = KartByBatch.IdLabel )",
                    "LEFT OUTER JOIN LabelByBatch ON LabelByBatch.Id = KartByBatch.IdLabelByBatch)"};
        } else if (beginsWith(field, "KART.")) {
            from = {"FROM (((Kart ", "LEFT OUTER JOIN KartByBatch ON Kart.IdLabel = KartByBatch.IdLabel )",
                    "LEFT OUTER JOIN Label L ON L.Id = KartByBatch.IdLabel )",
                    "LEFT OUTER JOIN LabelByBatch ON LabelByBatch.Id = KartByBatch.IdLabelByBatch)"};
        } else if (beginsWith(field, "L.")) {
            from = {"FROM (((Label L", "LEFT OUTER JOIN KartByBatch ON KartByBatch.IdLabel = L.Id )",
                    "LEFT OUTER JOIN LabelByBatch ON LabelByBatch.Id = KartByBatch.IdLabelByBatch)",
                    "LEFT OUTER JOIN Kart ON Kart.IdLabel = KartByBatch.IdLabel )"};
        } else if (beginsWith(field, "LABELBYBATCH.")) {
            from = {"FROM (((LabelByBatch ", "LEFT OUTER JOIN KartByBatch ON KartByBatch.IdLabelByBatch = LabelByBatch.Id )",
                    "LEFT OUTER JOIN Label L ON L.Id = LabelByBatch.Idlabel)",
                    "LEFT OUTER JOIN Kart ON Kart.IdLabel = KartByBatch.IdLabel )"};
        } else {
            from = {"FROM (((KartByBatch ", "LEFT OUTER JOIN Kart ON Kart.IdLabel = KartByBatch.IdLabel )",
                    "LEFT OUTER JOIN Label L ON L.Id = KartByBatch.IdLabel )",
                    "LEFT OUTER JOIN LabelByBatch ON LabelByBatch.Id = KartByBatch.IdLabelByBatch)"};
        }
        if (cenaJoin)
            from.push_back(
                "LEFT OUTER JOIN LabelCena ON LabelCena.IdLabel = KartByBatch.IdLabel AND LabelCena.IdShop = :IdShopCena");
        where.push_back("KartByBatch.IdSection = :IdSection AND Kart.IdSection = :IdSection");
    }
    // The category name is selected in the goods list only, so its join is left out by batch.
    if (LookCategory && !ByBatch) from.push_back("LEFT OUTER JOIN LABELCATEGORY c ON c.Id = L.IdCategory");
    // Additional tables share the goods item's Id. The outer join keeps items that have no record
    // there.
    for (const std::string& t : FAddTableList)
        if (checkedField(t, "Id")) from.push_back("LEFT OUTER JOIN " + caps(t) + " ON " + caps(t) + ".Id = L.Id");
    if (!userJoins.empty()) from.push_back(userJoins);

    TSqlParamValues params = {{"IdSection", qx::db::Value(IdSection)}};
    // The shop parameter is passed only when the text contains :IdShopCena: in the goods list
    // through the join or the sub-select, by batch through the join alone.
    if (cenaJoin || !ByBatch) params.push_back({"IdShopCena", qx::db::Value(IdShopCena)});
    if (searching && !field.empty()) {
        // For FullName_IND the upper-case flag is passed while the column itself stays unwrapped;
        // other columns that get the flag are wrapped in Upper(). Code and bar code get neither.
        const bool upperText = upperCompare || field == "L.FULLNAME_IND";
        const std::string target = barCodeTable_ ? "LabelBarCode.BarCode" : upperCompare ? "Upper(" + field + ")" : field;
        TSqlCondition c = GoodsSearchCondition(target, FSearchText, LikeSymbol, upperText);
        if (!c.Empty()) {
            where.push_back(c.Text);
            params.insert(params.end(), c.Params.begin(), c.Params.end());
        }
    }
    if (filterActive) {
        where.push_back(Filter.Text);
        params.insert(params.end(), Filter.Params.begin(), Filter.Params.end());
    }
    // The goods list also keeps negative stock, the batch list positive stock only: -2 shows in
    // the first and not in the second. The 0.0001 margin hides remainders of rounding.
    if (ShowOnlyOstatki)
        where.push_back(ByBatch ? " KartByBatch.Koltek > 0" : " (kart.Koltek > 0.0001 or kart.Koltek < -0.0001) ");
    where.push_back(" ((L.Status <> -1) or (L.Status is null))");

    // WHERE is never empty, as the section and status conditions are in every statement. The
    // status condition tests null separately because in SQL null <> -1 is not true, and items
    // without a status would vanish.
    std::string sql = joined(sel, "\n") + "\n" + joined(from, "\n") + "\nWHERE  " + joined(where, " AND ");
    if (!order.empty()) sql += "\nORDER BY " + joined(order, ", ");

    // An unchanged list keeps its open query and does not read again. The values are compared too,
    // since a new search text or section may change nothing but the parameters. The text is
    // compared without regard to case.
    if (caps(sql) == caps(sql_) && params == params_ && query_->active()) return false;
    query_->close();
    query_->SetSqlText(sql);
    sql_ = sql;
    params_ = params;
    return true;
}

// Runs what InitQuery last stored and does nothing while the query is open. A parameter the
// statement does not contain is skipped.
void TKartQuery::Open() {
    if (query_->active()) return;
    for (const auto& [name, value] : params_)
        if (qx::db::Param* p = query_->ParamByName(name)) p->set(value);
    query_->open();
    qKartAfterOpen();
}

// Attaches formats and texts to the fields of the opened query. Each field is looked up and may be
// absent, as the by-batch statement selects fewer of them.
void TKartQuery::qKartAfterOpen() {
    TcsQuery& q = *query_;
    int i = 0;
    for (const auto& [field, format] : FCenaColumnList) {
        ++i;
        qx::db::Field* f = q.findField("LabelCena_" + field);
        if (!f) continue;
        const std::string fmt = Shop && beginsWith(caps(field), "CENAPRICE") ? DecimalDisplayFormat(Shop->GetPriceColumnRound(i))
                                                                            : format;
        // The format is captured by value because the handler is called long after this loop has
        // ended. When not asked for display it returns the plain value; null and zero both show as
        // blank.
        f->setOnGetText([fmt](const qx::db::Field& F, bool Display) {
            if (!Display) return F.asString();
            return F.isNull() ? std::string() : CenaDisplayText(F.asFloat(), fmt);
        });
    }
    for (const char* name : {"KART_KOLTEK", "KART_KOLFREE", "KART_KOLINVOICE"})
        if (qx::db::Field* f = q.findField(name)) f->setDisplayFormat("#.###");
    if (UseLargeEd)
        if (qx::db::Field* f = q.findField("LABEL_LARGEKOEF")) f->setDisplayFormat("#.###");
    // User fields: number formats, and the text of a fixed-list value (the
    // batch fields' too in by-batch mode).
    TGoodsUserFieldLists lists;
    // Only the format and fixed-list members are filled, from the copies LookLabelFields kept.
    lists.DisplayFormats = FDisplayFormatList;
    lists.ListIndexFields = FListIndexFieldList;
    lists.ListIndexTexts = FListIndexTextList;
    lists.BatchDisplayFormats = FBatchDisplayFormatList;
    lists.BatchListIndexFields = FBatchListIndexFieldList;
    lists.BatchListIndexTexts = FBatchListIndexTextList;
    BindGoodsUserFieldTexts(q, lists, ByBatch);
    // Packs and pieces of the stock, the free quantity and the reserve. Each
    // text reads the quantity and the pack size of its row: the two fields
    // are found once and looked up again only when the list's fields change.
    struct Source {
        // Reads one field of the current row for the texts below. The index is mutable because the
        // handlers hold const copies and still have to remember where the field was found.
        const TcsQuery* q;
        std::string name;
        mutable int index = -1;
        const qx::db::Field* get() const {
            // The remembered index is used only while the field at that place still has the
            // expected name, so a changed field list leads to a new lookup instead of a wrong
            // column.
            if (index >= 0 && index < q->fieldCount() && q->field(index).name() == name) return &q->field(index);
            const qx::db::Field* f = q->findField(name);
            index = f ? f->index() : -1;
            return f;
        }
        // A missing or null field counts as 0; for the pack size that means blank pack and piece
        // texts.
        double value() const {
            const qx::db::Field* f = get();
            return f && !f->isNull() ? f->asFloat() : 0;
        }
    };
    const std::pair<const char*, const char*> pairs[] = {
        {"KOLTEK", "KART_KOLTEK"}, {"KOLFREE", "KART_KOLFREE"}, {"KOLINVOICE", "KART_KOLINVOICE"}};
    // For stock 25 and a pack size of 10, KART_KOLTEKLARGE shows "2" and KART_KOLTEKSMALL "5".
    // Items without a pack size show nothing in either.
    for (const auto& [part, source] : pairs) {
        const Source kol{&q, source}, pack{&q, "LABEL_LARGEKOEF"};
        if (qx::db::Field* f = q.findField(std::string("KART_") + part + "LARGE"))
            f->setOnGetText([kol, pack](const qx::db::Field& F, bool Display) {
                if (!Display) return F.asString();
                const double size = pack.value();
                return size > 0 ? KolLargeText(kol.value(), size) : std::string();
            });
        if (qx::db::Field* f = q.findField(std::string("KART_") + part + "SMALL"))
            f->setOnGetText([kol, pack](const qx::db::Field& F, bool Display) {
                if (!Display) return F.asString();
                const double size = pack.value();
                return size > 0 ? KolSmallText(kol.value(), size) : std::string();
            });
    }
}

// Rebuilds the columns from scratch. The lists must be loaded first, and the names given to add
// have to equal the aliases of InitQuery, compared in upper case.
void TKartQuery::MakeColumns(TqxDBGrid& Grid) {
    Grid.ClearColumns();
    // A width of 0 leaves the column at the grid's own width, and the widening to the longest
    // title word is skipped as well. The column is returned so that callers can hide it or make it
    // a check box.
    auto add = [&](const std::string& Field, const std::string& Caption, int Width) {
        TcsColumn* c = Grid.CreateColumn();
        c->SetFieldName(caps(Field));
        c->setTitle(Caption);
        c->setTitleAlignment(qx::ui::Alignment::Center);
        if (Width > 0) {
            // The title wraps between words, never inside one: the column
            // holds its longest word.
            for (const std::string& word : SplitText(Caption, ' '))
                Width = std::max(Width, qx::ui::measureGridTextWidth(c->titleFont(), word) + kTitleMargin);
            c->setWidth(Width);
        }
        return c;
    };
    const std::string k = FKartPrefix, l = FLabelPrefix;
    // The item id is a hidden column: part of the grid, but not shown.
    add(k + "IdLabel", " ", 20)->setVisible(false);
    add(l + "Code", "Код", 90);
    if (UseBarCode) add(l + "BarCode", BarCodeName, 90);
    add(l + "FullName", "Наименование", 333);
    add(l + "Ed", "Ед.изм.", 30);
    // The pack size may also be among the user's goods fields; it is added here only when it is
    // not, so that it does not appear twice.
    const bool listHasLargeKoef = std::any_of(FLabelFieldList.begin(), FLabelFieldList.end(),
                                              [](const auto& f) { return caps(f.first) == "LARGEKOEF"; });
    if (UseLargeEd && !listHasLargeKoef) add(l + "LargeKoef", LargeKoefName, 30);
    add(k + "Koltek", "Остаток", 60);
    if (UseLargeEd && !ByBatch) {
        add(k + "KolTekLarge", "Ост./ пачки", 0);
        add(k + "KolTekSmall", "Ост./ шт", 60);
    }
    if (!ByBatch) {
        add(k + "KolInvoice", "Резерв", 60);
        add(k + "KolFree", "Свободно", 60);
        if (UseLargeEd) {
            add(k + "KolInvoiceLarge", "Резерв/ пачки", 50);
            add(k + "KolInvoiceSmall", "Резерв/ шт.", 50);
            add(k + "KolFreeLarge", "Свободно/ пачки", 50);
            add(k + "KolFreeSmall", "Свободно/ шт.", 50);
        }
    } else {
        add("KartByBatch_Koltek", "Остаток по партии", 0);
    }
    // A single price gives one column named after it; the price list kind gives one column for
    // each entry InitKindCena chose.
    if (!CenaFieldName.empty() && !beginsWith(caps(CenaFieldName), "CENAPRICE")) {
        add("LabelCena_" + CenaFieldName, "Цена", 0);
    } else if (!CenaFieldName.empty()) {
        // "CenaPrice" has nine letters, so substr(9) leaves the column number: "CenaPrice12" gives
        // 12.
        for (const auto& [field, format] : FCenaColumnList)
            add("LabelCena_" + field, Shop ? Shop->GetPriceColumnName(StrToIntSafe(field.substr(9))) : field, 0);
    }
    // Left out when the last purchase price is already the price shown.
    if (!CenaFieldName.empty() && caps(CenaFieldName) != "LASTCENA_P" && MayShowLastCena)
        add("LabelCena_LastCena_P", "Цена посл. прих.", 0);
    // Caption and width of a list column: "caption;width".
    auto captionWidth = [](const std::string& Value, std::string& Caption, int& Width) {
        // "Color;80" gives the caption Color and width 80, and ";80" an empty caption with width
        // 80. A text without a semicolon gives neither caption nor width.
        const size_t semi = Value.find(';');
        Caption = semi == std::string::npos || semi == 0 ? std::string() : Value.substr(0, semi);
        Width = semi == std::string::npos ? 0 : StrToIntSafe(Value.substr(semi + 1));
    };
    if (ByBatch)
        for (const std::string& f : FBatchFieldList) {
            std::string caption;
            int width = 0;
            // When several lines carry the same field name the last one wins; with none, the
            // field's own name serves as caption.
            for (const std::string& line : FBatchFieldCaptions)
                if (qx::os::nameMatches(line, f, {.caseSensitive = true}))
                    captionWidth(qx::os::valueOf(line), caption, width);
            TcsColumn* c = add("LabelByBatch_" + f, caption.empty() ? f : caption, width >= 1 ? width : 0);
            const std::string result = caps("LabelByBatch_" + f);
            if (std::any_of(FCheckBoxFieldList.begin(), FCheckBoxFieldList.end(),
                            [&](const std::string& n) { return caps(n) == result; }))
                c->SetIsCheckBox(true);
        }
    if (LookCategory) add("CATEGORY_NAME", "Категория ТМЦ", 100);
    for (const auto& [name, value] : FLabelFieldList) {
        std::string caption;
        int width = 0;
        captionWidth(value, caption, width);
        std::string field = name;
        // A reference field shows the referenced name under its own name.
        // A copy: a lambda may not capture a structured binding.
        const std::string nameOf = name;
        const bool reference = std::any_of(FUserFieldsInfo.begin(), FUserFieldsInfo.end(), [&](const std::string& r) {
            return qx::os::nameMatches(r, nameOf, {.requireEquals = false, .trimName = true});
        });
        // Three forms of name: a reference field keeps its own name in upper case, a plain goods
        // field gets the goods prefix, and a field of an additional table has its dot replaced as
        // in the alias.
        if (reference) field = caps(name);
        else if (field.find('.') == std::string::npos) field = l + field;
        else std::replace(field.begin(), field.end(), '.', '_');
        TcsColumn* c = add(field, caption, width >= 1 ? width : 0);
        // The check box list is compared with the finished field name, so this has to come after
        // the naming above.
        if (std::any_of(FCheckBoxFieldList.begin(), FCheckBoxFieldList.end(),
                        [&](const std::string& f) { return caps(f) == caps(field); }))
            c->SetIsCheckBox(true);
    }
    // Dependent fields (a field of the record a goods reference field points
    // to) show under their own name; "<name>." holds their caption and width,
    // and the map's other entries (names ending in ".") make no column.
    for (const std::string& line : FDependentFields) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        const std::string name = Trim(nv.name);
        if (name.empty() || name.back() == '.') continue;
        std::string caption;
        int width = 0;
        // For a field CITY, a line "CITY.=Town;90" gives the title Town and width 90. Without such
        // a line the title stays empty.
        for (const std::string& other : FDependentFields)
            if (qx::os::nameMatches(other, name + ".", {.trimName = true}))
                captionWidth(qx::os::valueOf(other), caption, width);
        TcsColumn* c = add(name, caption, width >= 1 ? width : 0);
        if (std::any_of(FCheckBoxFieldList.begin(), FCheckBoxFieldList.end(),
                        [&](const std::string& f) { return caps(f) == caps(name); }))
            c->SetIsCheckBox(true);
    }
}

// Puts up the columns and, when grid settings are in use, the layout the user saved for this form,
// shop and mode.
void TKartQuery::ChangeColumnSetting(TqxDBGrid& Grid, bool UseGridSetting, int IdUser, int IdUserProfile) {
    if (!UseGridSetting) {
        MakeColumns(Grid);
        return;
    }
    // Shop 1 uses the bare form name; shop 3 in by-batch mode gets the form name followed by
    // "_3_ByBatch". Each combination therefore keeps its own layout.
    FGridSettingName = IdShop == 1 ? FormName : FormName + "_" + std::to_string(IdShop);
    if (ByBatch) FGridSettingName += "_ByBatch";
    // With the same user and the same layout nothing is rebuilt, so changes made in the grid since
    // it was loaded stay.
    if (IdUser == FGridIdUser && caps(FGridSettingName) == caps(Grid.GridOwnerName)) return;
    // The layout in place goes under its own name before the other is loaded.
    if (FGridIdUser > 0 && !Grid.GridOwnerName.empty()) Grid.SaveUserSetting(FGridIdUser, IdUserProfile);
    // From here the order matters: the new name must be set before loading, and the columns must
    // exist before the saved layout is applied to them.
    Grid.GridOwnerName = caps(FGridSettingName);
    FGridIdUser = IdUser;
    MakeColumns(Grid);
    Grid.LoadUserSetting(IdUser);
}
