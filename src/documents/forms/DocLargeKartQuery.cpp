/*
 * Turns the state of the goods-selection card into one SELECT with named parameters. The sort and
 * the search are settled first, because they decide which tables are joined and which one leads;
 * then the chosen kind fills the lists of columns, tables and conditions, and shared steps add to
 * them before they are joined into text. Separate functions supply the sort replacements, turn a
 * filter formula into bound parameters and split groups into two lists.
 */
#include "documents/forms/DocLargeKartQuery.h"

#include "core/data/StrProc.h"
#include "goods/GoodsQueryParts.h"
#include "platform/db/SqlText.h"
#include "userfields/UserFieldsInfo.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

std::string largeKartCaps(std::string_view s) { return UpperCaseRus(s); }

// substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
bool largeKartStarts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Empty items at the start get no separator, but those in the middle do. Column lists are joined
// by line breaks, so an empty piece there leaves only a blank line.
std::string largeKartJoined(const std::vector<std::string>& Items, const std::string& Separator) {
    std::string s;
    for (const std::string& i : Items) s += (s.empty() ? "" : Separator) + i;
    return s;
}

// An administrator's condition is taken only when it is one condition: no
// statement separator, no comment, balanced parentheses outside quotes.
bool oneCondition(const std::string& Text) {
    // These tests look at the raw text, so a semicolon or a comment mark inside a quoted literal
    // also refuses the condition.
    if (Text.find(';') != std::string::npos || Text.find("--") != std::string::npos ||
        Text.find("/*") != std::string::npos)
        return false;
    // Counting alone would accept "a) OR (b". The depth must not fall below zero either, otherwise
    // the condition could close the parentheses the caller puts around it.
    int depth = 0;
    char quote = 0;
    for (char ch : Text) {
        // A doubled quote inside a literal closes it and opens it again at once, so 'it''s' is
        // read correctly.
        if (quote) {
            if (ch == quote) quote = 0;
            continue;
        }
        if (ch == '\'' || ch == '"') quote = ch;
        else if (ch == '(') ++depth;
        else if (ch == ')' && --depth < 0) return false;
    }
    // An open parenthesis or quote left at the end would swallow the conditions that follow in the
    // statement.
    return depth == 0 && !quote;
}

// ":IDSECTION" in any case becomes the bound parameter.
std::string bindSection(std::string Text) {
    const std::string key = ":IDSECTION";
    // The search goes on one character past the last find, because the replacement still matches
    // the key once upper-cased and would otherwise be found forever. Positions from the
    // upper-cased copy are used on the original, so upper-casing must keep the byte length.
    for (size_t at = largeKartCaps(Text).find(key); at != std::string::npos; at = largeKartCaps(Text).find(key, at + 1))
        Text.replace(at, key.size(), ":IdSection");
    return Text;
}

} // namespace

// Names are in upper case. Several of these columns, such as KOLTEKLARGE, KOL and CENAINDOC, are
// constant zeros in the statement, so the server could not order by their values.
std::vector<std::string> LargeKartNoSortFields() {
    return {"KOLTEKLARGE", "KOLTEKSMALL", "KOLTEKFREE", "KOLTEKFREELARGE", "KOLTEKFREESMALL", "KOL", "INS",
            "CENAINDOC",   "IDLABEL",     "ID",         "LABEL_ID",        "KART_IDLABEL",    "LABELBYBATCH_ID",
            "KARTBYBATCH_IDLABEL"};
}

// Returns entries of the form "COLUMN=EXPRESSION", for example "LABEL_CODE=L.CODE". They are
// upper-cased whole, because BuildLargeKartStatement looks for table names in the finished order
// text in upper case.
std::vector<std::string> LargeKartSortReplaces(const std::string& BarCodeFieldName, const std::string& PriceColumn,
                                               bool ContractPrices) {
    std::vector<std::string> r;
    auto add = [&](std::initializer_list<const char*> Columns, const std::string& Expression) {
        for (const char* c : Columns) r.push_back(largeKartCaps(std::string(c) + "=" + Expression));
    };
    add({"Label_FullName", "Label_FullName_IND", "Kart_NameLabel", "Kart_NameLabel_Ind"}, "L.FullName_IND");
    add({"KOLTEKLARGE", "KOLTEKSMALL", "KOLTEKFREE", "KOLTEKFREELARGE", "KOLTEKFREESMALL", "Kart_Koltek"},
        "Kart.Koltek");
    add({"Category_Name"}, "C.NAME");
    add({"Label_Code", "Kart_CodeLabel"}, "L.Code");
    add({"Label_BarCode", "Kart_BarCode"}, BarCodeFieldName);
    add({"Label_LargeKoef", "Kart_LargeKoef"}, "L.LargeKoef");
    add({"Label_Ed", "Kart_Ed"}, "L.Ed");
    add({"Label_Status"}, "L.Status");
    add({"Label_IdCategory"}, "L.IdCategory");
    add({"Label_NP"}, "L.NP");
    add({"Label_NDS"}, "L.NDS");
    add({"Label_EdLarge"}, "L.EdLarge");
    add({"KartByBatch_Koltek"}, "KartByBatch.Koltek");
    for (const char* c : {"Koltek", "IdPartSection", "IdStellage", "IdCell"})
        r.push_back(largeKartCaps(std::string("KartByCell_") + c + "=KartByCell." + c));
    add({"SprCells_Code"}, "SprCells.Code");
    add({"SprCells_Name"}, "SprCells.Name");
    if (!PriceColumn.empty()) {
        // With contract prices CenaPrice holds the contract's price, so it sorts by ContractsRow;
        // the price list's own column next to it still sorts by LabelCena.
        add({"CenaPrice"}, ContractPrices ? "ContractsRow.Cena" : "LabelCena." + PriceColumn);
        r.push_back(largeKartCaps(PriceColumn + "=LabelCena." + PriceColumn));
    }
    return r;
}

// Kind 0 lists goods, kind 1 stock rows, kind 2 batch stock and kind 3 batches; anything else
// falls to the listing by cells. Settings that name unknown tables, procedures or fields do not
// stop the build: the part is dropped, in several cases with an entry in Warnings.
TLargeKartStatement BuildLargeKartStatement(const TLargeKartQueryState& S) {
    TLargeKartStatement out;
    const std::string like = S.LikeSymbol.empty() ? "%" : S.LikeSymbol;
    const bool cells = S.IsByCell && S.TypeMove == "-";
    // The cell listing overrides TypeKart for outgoing goods only. The value -1 keeps the later
    // tests for kinds 0 to 3 from matching.
    const int kind = cells ? -1 : S.TypeKart;
    // A search text that is just the like symbol would match everything, so it does not count as a
    // search.
    const bool searching = S.SearchActive && !S.SearchString.empty() && S.SearchString != like;
    // A text that begins with the like symbol, such as "%bolt", matches inside the value, where an
    // index on the column is no help.
    const bool fragment = searching && largeKartStarts(S.SearchString, like);
    const bool filterActive = S.FilterActive && !S.Filter.Empty();

    // Order: the grid's sort through its replacements; only names and
    // "alias.column" reach the text.
    auto expand = [&](const std::string& Display) -> std::pair<std::string, std::string> {
        // "Kart_Koltek desc" is upper-cased, loses its " DESC" into the suffix, and is replaced by
        // KART.KOLTEK. A name that fails the check comes back empty, and callers skip that sort
        // field.
        std::string d = largeKartCaps(Trim(Display)), suffix;
        if (d.size() > 5 && d.substr(d.size() - 5) == " DESC") {
            suffix = " DESC";
            d = Trim(d.substr(0, d.size() - 5));
        }
        std::string e = d;
        // The first matching entry wins; a column without an entry is used under its own name.
        for (const std::string& r : S.SortReplaces)
            if (const size_t eq = r.find('='); eq != std::string::npos && largeKartCaps(r.substr(0, eq)) == d) {
                e = largeKartCaps(r.substr(eq + 1));
                break;
            }
        const size_t dot = e.find('.');
        const bool plain = dot == std::string::npos ? qx::db::isPlainIdentifier(e)
                                                    : qx::db::isPlainIdentifier(e.substr(0, dot)) &&
                                                          qx::db::isPlainIdentifier(e.substr(dot + 1));
        return plain ? std::make_pair(e, suffix) : std::make_pair(std::string(), std::string());
    };
    std::vector<std::string> order;
    std::string field;
    for (const std::string& s : S.SortFields)
        if (auto [e, suffix] = expand(s); !e.empty()) order.push_back(e + suffix);
    if (!order.empty()) {
        // The search works on the first sort column that holds text, so typing looks in the column
        // the list is sorted by. When all sort columns are numeric, the search falls back to the
        // name.
        for (const std::string& s : S.SortFields)
            if (auto [e, suffix] = expand(s); !e.empty() && GoodsColumnIsText(S.DatabaseName, e, S.Catalogue)) {
                field = e;
                break;
            }
        if (fragment && S.ExcludeIndexInOrder) {
            // A fragment search must not walk the sort's index.
            auto [e, suffix] = expand(S.SortFields.front());
            // A number column gets "+0" and not a concatenation, which would make it text and put
            // 10 before 9.
            order.front() = e + (GoodsColumnIsText(S.DatabaseName, e, S.Catalogue) ? " || '' " : " +0 ") + suffix;
        }
    } else {
        order.push_back(fragment && S.ExcludeIndexInOrder ? "L.FullName_IND || ''" : "L.FullName_IND");
    }
    // NameOnlyFragmentSearch sends fragment searches to the name whatever the sort is; searches by
    // the beginning keep the sorted column.
    if (field.empty() || (fragment && S.NameOnlyFragmentSearch)) field = "L.FULLNAME_IND";
    field = largeKartCaps(field);
    const std::string barCode = largeKartCaps(S.BarCodeFieldName.empty() ? "L.BARCODE" : S.BarCodeFieldName);
    // Other columns are compared through Upper() to ignore case. The name index column, the code
    // and the bar code stay bare, which leaves their indexes usable.
    const bool upperCompare = field != "L.FULLNAME_IND" && field != "L.CODE" && field != barCode;
    // Goods may have several bar codes in a table of their own. That table leads the query only
    // for a bar code search with no filter active.
    const bool barCodeTable = !filterActive && S.SeveralBarCodes && searching && field == barCode;
    if (barCodeTable)
        for (std::string& o : order)
            if (largeKartStarts(largeKartCaps(o), barCode)) o = "LABELBARCODE.BARCODE" + o.substr(barCode.size());
    out.SearchField = field;
    // From here on this text answers which tables the sort needs, by plain substring tests in
    // upper case.
    const std::string orderText = largeKartCaps(largeKartJoined(order, ", "));
    // LabelCena is joined only when the sort or the filter names it. Otherwise the price comes
    // from a sub-select in the column list, which adds no table to the FROM.
    const bool priceJoined = S.ShowPriceColumn && (orderText.find("LABELCENA.") != std::string::npos ||
                                                   (filterActive && largeKartCaps(S.Filter.Text).find("LABELCENA.") !=
                                                                        std::string::npos));
    const bool supplierFilter = filterActive && largeKartCaps(S.Filter.Text).find("LABELIN.IDSPR") != std::string::npos;

    // The price column, checked against LabelCena.
    std::string price = largeKartCaps(S.PriceColumn);
    // The column name goes into the text of the statement, so one that LabelCena does not have is
    // cleared and no price is shown.
    if (!price.empty() && !GoodsFieldInCatalogue(S.DatabaseName, "LABELCENA", price, S.Catalogue)) price.clear();
    const bool showPrice = S.ShowPriceColumn && !price.empty();
    // Goods of a contract: its rows list the goods (and their prices).
    const bool contractTable = (S.ContractGoods || S.ContractPrices) && S.IdContract > 0 &&
                               GoodsFieldInCatalogue(S.DatabaseName, "CONTRACTSROW", "IDCONTRACT", S.Catalogue) &&
                               GoodsFieldInCatalogue(S.DatabaseName, "CONTRACTSROW", "IDLABEL", S.Catalogue) &&
                               GoodsFieldInCatalogue(S.DatabaseName, "CONTRACTSROW", "CENA", S.Catalogue);
    if ((S.ContractGoods || S.ContractPrices) && S.IdContract > 0 && !contractTable)
        out.Warnings.push_back("Строки договоров (ContractsRow) не найдены: товары показаны без договора");
    // Contracts apply to kinds 0 and 1 only. Contract prices also need the contract's goods, since
    // both come from the same ContractsRow rows.
    const bool contractGoods = contractTable && S.ContractGoods && (kind == 0 || kind == 1);
    const bool contractPrices = contractGoods && S.ContractPrices;
    auto priceColumn = [&](const std::string& IdExpression) {
        // An empty piece is allowed here. Otherwise the text ends with a comma, because the
        // quantity column follows it.
        if (!showPrice) return std::string();
        const std::string own = priceJoined ? "\tLabelCena." + price
                                            : "\t(SELECT LabelCena." + price + " FROM LabelCena WHERE LabelCena.IdLabel = " +
                                                  IdExpression + " AND LabelCena.IdShop = :IdShop)";
        // The contract's price, the price list's beside it under its own name.
        if (contractPrices) return "\tContractsRow.Cena AS CenaPrice, " + own + " AS " + price + ", ";
        return own + " AS CenaPrice, ";
    };
    // The kind's price procedure: its name and its price fields checked
    // against the catalogue.
    std::vector<std::string> procSelect;
    std::string procJoin;
    if (!Trim(S.PriceProcedureName).empty() && (kind == 0 || kind == 1)) {
        const std::string proc = largeKartCaps(Trim(S.PriceProcedureName));
        const std::vector<std::string> outputs = GoodsProcedureOutputs(S.DatabaseName, proc);
        // No output fields is taken as no such procedure, and the goods are listed without its
        // prices.
        if (outputs.empty()) {
            out.Warnings.push_back("Процедура расчета цен " + proc + " не найдена");
        } else {
            for (const std::string& f : {S.Price1FieldName, S.Price2FieldName}) {
                const std::string name = largeKartCaps(Trim(f));
                if (name.empty()) continue;
                // A field the procedure does not return is left out with a warning; the join
                // itself stays.
                if (std::find(outputs.begin(), outputs.end(), name) == outputs.end())
                    out.Warnings.push_back("Процедура расчета цен " + proc + " не дает поля " + name);
                else
                    procSelect.push_back(" PPROCNAME." + name + ",");
            }
            // The procedure receives the goods id of the current row as an argument, so the join
            // needs no condition of its own. The outer join keeps goods for which it returns
            // nothing.
            procJoin = " LEFT OUTER JOIN " + qx::db::sqlIdentifier(proc) +
                       "(L.Id, :IdSection, :IdSectionIn, :IdMoves, :DateDoc) PPROCNAME ON 1=1";
        }
    }
    // With the bar code table leading, the row shows the code that was found, which may differ
    // from the item's main one.
    const std::string barCodeColumn =
        barCodeTable ? "\tLabelBarCode.BarCode as Label_BarCode, " : "\t" + barCode + " as Label_BarCode, ";
    // These columns exist in the result, but the statement computes nothing for them: each row
    // carries zeros.
    const std::string placeholders = "\t0000000000.000 AS KolTekLarge, 0000000000.000 AS KolTekSmall, "
                                     "0000000000.000 AS KolTekFree, \t0000000000.000 AS KolTekFreeLarge, "
                                     "0000000000.000 AS KolTekFreeSmall, \t0000000000.000 AS CenaInDoc, ";

    // Each branch must leave the "kol" column as the last element of sel, without a comma after
    // it. The group and user fields are later inserted just before that element, so another ending
    // would put them in the wrong place.
    std::vector<std::string> sel, from, where;
    TSqlParamValues& params = out.Params;
    params.push_back({"IdSection", qx::db::Value(S.IdSection)});
    // The sub-select form of the price needs the shop here, while the joined form gets it from
    // priceJoin. The two exclude each other, so the parameter is added once.
    if (showPrice && !priceJoined) params.push_back({"IdShop", qx::db::Value(S.IdShop)});
    auto priceJoin = [&](const std::string& IdExpression) {
        if (!priceJoined) return;
        from.push_back("\tLEFT OUTER JOIN LabelCena ON LabelCena.IdLabel = " + IdExpression +
                       " AND LabelCena.IdShop = :IdShop");
        params.push_back({"IdShop", qx::db::Value(S.IdShop)});
    };
    // Where negative stock is forbidden, outgoing documents do not offer goods that have none,
    // unless IgnoreRedKol lifts the rule.
    const bool redHidden = S.RedKolForbidden && S.TypeMove == "-" && !S.IgnoreRedKol;

    // The condition on Kart.IdSection below also drops goods without a stock row, although Kart is
    // attached by an outer join.
    if (kind == 1) {
        sel = {"SELECT Kart.IdLabel AS Kart_IdLabel, L.Code AS Label_Code, ",
               "\tL.FullName AS Label_FullName, L.FullName_IND AS Label_FullName_IND, ",
               "\tL.Ed AS Label_Ed, L.LargeKoef AS Label_LargeKoef, L.IdCategory as Label_IdCategory, "};
        sel.insert(sel.end(), procSelect.begin(), procSelect.end());
        sel.push_back(barCodeColumn);
        if (S.LookCategory) sel.push_back("  C.Name as Category_Name,");
        sel.push_back("Kart.KolTek AS Kart_Koltek, Kart.KolInvoice, ");
        sel.push_back("\tL.RecordFont, L.RecordColor, ");
        sel.push_back(placeholders);
        // The sum is null, not 0, for an item with no rows in TempKart for the section.
        if (S.ShowKolInTempKart)
            sel.push_back("\t(SELECT Sum(TempKart.Kol) FROM TempKart WHERE TempKart.IdLabel = Kart.IdLabel AND "
                          "TempKart.IdSection = Kart.IdSection) AS KolInTempKart, ");
        sel.push_back("\tL.Status AS Label_Status, ");
        sel.push_back("\tL.NP AS Label_NP, L.NDS AS Label_NDS,");
        sel.push_back(priceColumn("Kart.IdLabel"));
        sel.push_back("\t000000000.000 AS kol ");
        // The contract's rows lead, and the condition on IdContract is added further down for both
        // kinds that use them.
        if (contractGoods) {
            from = {barCodeTable ? "FROM LabelBarCode LEFT OUTER JOIN ContractsRow ON ContractsRow.IdLabel = LabelBarCode.IdLabel"
                                 : "FROM ContractsRow ",
                    "\tLEFT OUTER JOIN Kart ON Kart.IdLabel = ContractsRow.IdLabel",
                    "\tLEFT OUTER JOIN Label L ON L.Id = ContractsRow.IdLabel"};
            if (supplierFilter) from.push_back("\tLEFT OUTER JOIN LabelIn ON LabelIn.IdLabel = ContractsRow.IdLabel");
        } else if (barCodeTable) {
            // The table that owns the searched column is joined first: for "L.BARCODE" that is
            // Label, and Kart follows from it.
            from = {largeKartStarts(field, "L.") ? "FROM LabelBarCode LEFT OUTER JOIN Label L ON L.Id = LabelBarCode.IdLabel"
                                                 : "FROM LabelBarCode LEFT OUTER JOIN Kart ON Kart.IdLabel = LabelBarCode.IdLabel"};
            from.push_back(largeKartStarts(field, "L.") ? "\tLEFT OUTER JOIN Kart ON Kart.IdLabel = L.Id"
                                                        : "\tLEFT OUTER JOIN Label L ON L.Id = Kart.IdLabel");
        } else if (supplierFilter) {
            from = {"FROM LabelIn LEFT OUTER JOIN Kart ON LabelIn.IdLabel = Kart.IdLabel",
                    "\tLEFT OUTER JOIN Label L ON L.Id = Kart.IdLabel"};
        } else if (largeKartStarts(field, "L.") || largeKartStarts(orderText, "L.")) {
            // Ordered or searched by a goods column: from the goods, so that
            // the first screen needs only its rows along that index.
            from = {"FROM Label L ", "\tLEFT OUTER JOIN Kart ON Kart.IdLabel = L.Id"};
        } else {
            from = {"FROM Kart ", "\tLEFT OUTER JOIN Label L ON L.Id = Kart.IdLabel"};
        }
        priceJoin("Kart.IdLabel");
        where.push_back(" Kart.IdSection = :IdSection ");
        // The small threshold makes a remainder left by rounding, such as 0.0000004, count as
        // zero.
        if (redHidden && !S.ShowZeroQuantity) where.push_back("\t Kart.KolTek > 0.000001 ");
    } else if (kind == 2) {
        sel = {"SELECT L.Id AS Label_ID, LabelByBatch.Id as LabelByBatch_Id, ",
               "\tKartByBatch.IdLabel AS KartByBatch_IdLabel, ",
               "\tKartByBatch.IdLabelByBatch AS KartByBatch_IdLabelByBatch, ",
               "\tL.Code AS Label_Code, L.FullName AS Label_FullName, ",
               "\tL.FullName_IND AS Label_FullName_IND, L.Ed AS Label_Ed, ", barCodeColumn,
               "\tL.LargeKoef AS Label_LargeKoef, L.IdCategory AS Label_IdCategory, ",
               "\tKartByBatch.KolTek AS KartByBatch_Koltek, KartByBatch.KolInvoice, L.Status AS Label_Status, ",
               "\tLabelByBatch.RecordFont, LabelByBatch.RecordColor, ", "\tL.NP AS Label_NP, L.NDS AS Label_NDS,",
               placeholders};
        if (S.ShowKolInTempKart)
            sel.push_back("\t(SELECT Sum(TempKartByBatch.Kol) FROM TempKartByBatch WHERE TempKartByBatch.IdLabelByBatch = "
                          "LabelByBatch.Id AND TempKartByBatch.IdSection = :IdSection) AS KolInTempKart, ");
        sel.push_back(priceColumn("KartByBatch.IdLabel"));
        sel.push_back("\t000000000.000 AS kol ");
        from = {barCodeTable ? "FROM LabelBarCode LEFT OUTER JOIN KartByBatch ON KartByBatch.IdLabel = LabelBarCode.IdLabel"
                : supplierFilter ? "FROM LabelIn LEFT OUTER JOIN KartByBatch ON LabelIn.IdLabel = KartByBatch.IdLabel"
                                 : "FROM KartByBatch ",
                "\tLEFT OUTER JOIN Label L ON L.Id = KartByBatch.IdLabel",
                "\tLEFT OUTER JOIN LabelByBatch ON LabelByBatch.Id = KartByBatch.IdLabelByBatch"};
        priceJoin("KartByBatch.IdLabel");
        where.push_back("KartByBatch.IdSection = :IdSection ");
        // ShowZeroQuantity has no effect on batches; it is read for kind 1 only.
        if (redHidden) where.push_back("\t KartByBatch.KolTek > 0");
    } else if (kind == 3) {
        // Sorting by the stock or keeping only remainders needs KartByBatch in the FROM. In other
        // cases sub-selects in the column list give the same figures.
        const bool stockJoined = S.ShowKoltek > 0 && (orderText.find("KARTBYBATCH.KOLTEK") != std::string::npos ||
                                                      S.ShowOnlyOstatki);
        sel = {"SELECT L.Id AS Label_ID, LabelByBatch.Id as LabelByBatch_Id, ",
               "\tL.Code AS Label_Code, L.FullName AS Label_FullName, ", "\tL.FullName_IND AS Label_FullName_IND, ",
               barCodeColumn, "\tL.Ed AS Label_Ed, L.IdCategory AS Label_IdCategory, ", "\tL.LargeKoef AS Label_LargeKoef, ",
               "\tL.Status AS Label_Status,", "\tL.NP AS Label_NP, L.NDS AS Label_NDS,",
               "\tLabelByBatch.RecordFont, LabelByBatch.RecordColor, ", placeholders};
        if (S.ShowKolInTempKart)
            sel.push_back("\t(SELECT Sum(TempKartByBatch.Kol) FROM TempKartByBatch WHERE TempKartByBatch.IdLabelByBatch = "
                          "LabelByBatch.Id AND TempKartByBatch.IdSection = :IdSection) AS KolInTempKart, ");
        if (S.ShowKoltek > 0) {
            if (stockJoined) {
                sel.push_back("\tKartByBatch.KolTek AS KartByBatch_Koltek,");
                sel.push_back("\tKartByBatch.KolInvoice,");
            } else {
                // A sub-select used as a column may return one row at most, so a batch must have
                // no more than one stock row in a section.
                sel.push_back("\t(SELECT KartByBatch.KolTek FROM KartByBatch \t WHERE KartByBatch.IdLabelByBatch = "
                              "LabelByBatch.Id AND KartByBatch.IdSection = :IdSection) AS KartByBatch_Koltek, ");
                sel.push_back("\t(SELECT KartByBatch.KolInvoice FROM KartByBatch \t WHERE KartByBatch.IdLabelByBatch = "
                              "LabelByBatch.Id AND KartByBatch.IdSection = :IdSection) AS KolInvoice, ");
            }
        }
        sel.push_back(priceColumn("LabelByBatch.Id"));
        sel.push_back("\t000000000.000 AS kol ");
        // A search in a batch column starts from the batches; any other starts from the goods.
        if (searching && largeKartStarts(field, "LABELBYBATCH.")) {
            from = {"FROM LabelByBatch ", "\tLEFT OUTER JOIN Label L ON LabelByBatch.IdLabel = L.Id"};
        } else {
            // Starting from the goods brings in items without batches, and the condition on
            // LabelByBatch.Id removes them. Its "+0" keeps the server from using the index on that
            // column for it.
            from = {"FROM Label L", "\tLEFT OUTER JOIN LabelByBatch ON L.Id = LabelByBatch.IdLabel"};
            where.push_back(" LabelByBatch.Id+0 > 0 ");
        }
        if (stockJoined)
            from.push_back("\tLEFT OUTER JOIN KartByBatch ON LabelByBatch.Id = KartByBatch.IdLabelByBatch  AND "
                           "KartByBatch.IdSection = :IdSection");
        priceJoin("L.Id");
    } else if (kind == 0) {
        // Here a filter on the stock also forces the join, because a condition cannot refer to the
        // sub-select's column.
        const bool stockJoined =
            S.ShowKoltek > 0 && (orderText.find("KART.KOLTEK") != std::string::npos ||
                                 (filterActive && largeKartCaps(S.Filter.Text).find("KART.KOLTEK") != std::string::npos) ||
                                 S.ShowOnlyOstatki);
        sel = {"SELECT L.Id AS Label_Id, L.Code AS Label_Code, L.Status AS Label_Status, ", barCodeColumn,
               "\tL.FullName AS Label_FullName, ", "\tL.FullName_IND AS Label_FullName_IND,  L.Ed AS Label_ED, ",
               "\tL.LargeKoef AS Label_LargeKoef, L.IdCategory as Label_IdCategory, "};
        sel.insert(sel.end(), procSelect.begin(), procSelect.end());
        if (S.LookCategory) sel.push_back("  C.Name as Category_Name,");
        sel.push_back("L.IdParent AS Label_IdParent, L.RecordFont, L.RecordColor, ");
        sel.push_back("\tL.NP AS Label_NP, L.NDS AS Label_NDS, ");
        // With ShowKoltek at 0 the stock columns are absent from the result, not empty.
        if (S.ShowKoltek > 0) {
            if (stockJoined) {
                sel.push_back("\tKart.Koltek AS Kart_KolTek, Kart.KolInvoice, ");
            } else {
                sel.push_back("\t(SELECT Kart.KolTek FROM kart WHERE Kart.IdLabel = L.ID AND Kart.IdSection = :IdSection) "
                              "AS Kart_KolTek, ");
                sel.push_back("\t(SELECT Kart.KolInvoice FROM kart WHERE Kart.IdLabel = L.ID AND Kart.IdSection = "
                              ":IdSection) AS KolInvoice, ");
            }
        }
        sel.push_back(placeholders);
        if (S.ShowKolInTempKart)
            sel.push_back("\t(SELECT Sum(TempKart.Kol) FROM TempKart WHERE TempKart.IdLabel = L.Id AND TempKart.IdSection = "
                          ":IdSection) AS KolInTempKart, ");
        sel.push_back(priceColumn("L.ID"));
        sel.push_back("\t000000000.000 AS kol ");
        if (contractGoods) {
            from = {barCodeTable ? "FROM LabelBarCode LEFT OUTER JOIN ContractsRow ON ContractsRow.IdLabel = LabelBarCode.IdLabel"
                                 : "FROM ContractsRow",
                    "\tLEFT OUTER JOIN Label L ON L.Id = ContractsRow.IdLabel"};
            if (supplierFilter) from.push_back("\tLEFT OUTER JOIN LabelIn ON LabelIn.IdLabel = L.Id");
        } else {
            from = {barCodeTable     ? "FROM LabelBarCode LEFT OUTER JOIN Label L ON L.Id = LabelBarCode.IdLabel"
                    : supplierFilter ? "FROM LabelIn LEFT OUTER JOIN Label L ON LabelIn.IdLabel = L.Id"
                                     : "FROM Label L"};
        }
        priceJoin("L.Id");
        // The section is tested in the join and not in WHERE, so goods with no stock row there
        // stay in the list with a null quantity.
        if (stockJoined) from.push_back("\t LEFT OUTER JOIN Kart ON Kart.IdLabel = L.Id AND Kart.IdSection = :IdSection");
    } else {
        // One item can appear several times here, once for each place where it has stock. This
        // listing has no price, category, contract or TempKart columns.
        sel = {"SELECT KartByCell.IdLabel AS KartByCell_IdLabel, L.Code AS Label_Code, ",
               "  KartByCell.IdPartSection AS KartByCell_IdPartSection, KartByCell.IdStellage AS KartByCell_IdStellage, "
               "KartByCell.IdCell AS KartByCell_IdCell, ",
               "\tL.FullName AS Label_FullName, L.FullName_IND AS Label_FullName_IND, ",
               "\tL.Ed AS Label_Ed, L.LargeKoef AS Label_LargeKoef, L.Id AS Label_Id, ",
               "\tKartByCell.KolTek AS KartByCell_Koltek, ", barCodeColumn, "\tL.RecordFont, L.RecordColor, ",
               "\t0000000000.000 AS KolTekLarge, 0000000000.000 AS KolTekSmall, ", "\t0000000000.000 AS CenaInDoc, ",
               "\tL.Status AS Label_Status, L.NP AS Label_NP, L.NDS AS Label_NDS, ", "\t000000000.000 AS kol "};
        from = {barCodeTable ? "FROM LabelBarCode LEFT OUTER JOIN KartByCell ON KartByCell.IdLabel = LabelBarCode.IdLabel"
                             : "FROM KartByCell ",
                "\tLEFT OUTER JOIN Label L ON L.Id = KartByCell.IdLabel "};
        where.push_back(" KartByCell.IdSection = :IdSection AND KartByCell.KolTek > 0 ");
        const std::pair<const char*, int> limits[] = {{"IdPartSection", S.IdPartSectionFilter},
                                                      {"IdStellage", S.IdStellageFilter},
                                                      {"IdCell", S.IdCellFilter}};
        // A limit of 0 means no limit. IdStellageFilter of 5 adds "KartByCell.IdStellage =
        // :IdStellage" and binds 5 to it.
        for (const auto& [column, value] : limits)
            if (value > 0) {
                where.push_back("\t KartByCell." + std::string(column) + " = :" + column);
                params.push_back({column, qx::db::Value(value)});
            }
    }
    if (contractGoods) {
        where.push_back(" ContractsRow.IdContract = :IdContract");
        params.push_back({"IdContract", qx::db::Value(S.IdContract)});
    }
    // The join matches the kinds that select C.Name, which are 0 and 1.
    if (S.LookCategory && kind >= 0 && kind != 2 && kind != 3)
        from.push_back("\tLEFT OUTER JOIN LABELCATEGORY c ON c.Id = L.IdCategory");
    // The group field's name comes from the card's state and goes into the text, so it must be a
    // plain identifier and a real column of LABEL. One that is already among the user fields is
    // skipped, otherwise the result would have the column twice.
    if (const std::string g = largeKartCaps(Trim(S.GroupField));
        !g.empty() && kind >= 0 && qx::db::isPlainIdentifier(g) &&
        GoodsFieldInCatalogue(S.DatabaseName, "LABEL", g, S.Catalogue) &&
        !(S.UserFields && std::any_of(S.UserFields->LabelFields.begin(), S.UserFields->LabelFields.end(),
                                      [&g](const auto& f) { return f.first == g; })))
        sel.insert(sel.end() - 1, "\tL." + g + " AS Label_" + g + ", ");
    if (S.UserFields) {
        // The user fields before the quantity placeholder; reference fields
        // (a sub-select, or a join when sorted by them) after it.
        const std::vector<std::string> user = GoodsUserFieldSelect(*S.UserFields, "LABEL_", S.BatchFields && (kind == 2 || kind == 3));
        sel.insert(sel.end() - 1, user.begin(), user.end());
        const std::string refSelect = MakeUserFieldsSelect(S.UserFields->UserFieldsInfo, "L", orderText, "",
                                                           &S.UserFields->DependentFields);
        // This piece comes after the "kol" column, which has no comma, so it must bring its own
        // leading one.
        if (!refSelect.empty()) sel.push_back(refSelect);
        for (const std::string& j : GoodsUserFieldAddJoins(*S.UserFields, S.DatabaseName, S.Catalogue)) from.push_back(j);
        const std::string refJoins =
            MakeUserFieldsJoins(S.UserFields->UserFieldsInfo, "L", orderText, &S.UserFields->DependentFields);
        if (!refJoins.empty()) from.push_back(refJoins);
    }
    // Joined after the tables above because the call refers to L.Id. Its extra parameters are
    // bound only when the join is present.
    if (!procJoin.empty()) {
        from.push_back(procJoin);
        params.push_back({"IdSectionIn", qx::db::Value(S.IdSectionIn)});
        params.push_back({"IdMoves", qx::db::Value(S.IdMoves)});
        params.push_back({"DateDoc", qx::db::Value(S.DateDoc)});
    }

    // The conditions of the card's state, in their order.
    if (S.ShowOnlyOstatki)
        where.push_back(kind >= 0 && kind < 2 ? " (kart.Koltek > 0.000001 or kart.Koltek < -0.000001)"
                                              : " KartByBatch.Koltek > 0");
    // Group 0 is a valid choice; only a negative id means that no group is selected.
    if (S.IdGroup >= 0 && GoodsFieldInCatalogue(S.DatabaseName, "LABEL", "IDGROUP", S.Catalogue)) {
        where.push_back(" l.IdGroup = :IdGroup");
        params.push_back({"IdGroup", qx::db::Value(S.IdGroup)});
    }
    if (searching) {
        // The searched side must be the table that leads the query, so a search in the bar code
        // table does not look at the item's main code.
        const std::string target = barCodeTable ? "LabelBarCode.BarCode" : upperCompare ? "Upper(" + field + ")" : field;
        std::string text = S.SearchString;
        const bool codeField = field.size() >= 8 && field.substr(field.size() - 8) == ".BARCODE";
        if (S.UseAutoSelectByBarCode > 0 && codeField && S.SearchCode) {
            // A scanned code: the goods of its code (a weight code by its
            // item part), whatever the like symbols around it.
            std::string typed = text;
            while (!typed.empty() && typed.back() == like.back()) typed.pop_back();
            while (!typed.empty() && typed.front() == like.front()) typed.erase(0, 1);
            // When SearchCode recognises nothing, the text stays as typed. A found code gets one
            // like symbol at its end, so it is matched from the beginning.
            if (const std::string code = S.SearchCode(typed); !code.empty()) text = code + like;
        }
        const TSqlCondition c =
            GoodsSearchCondition(target, text, like, upperCompare || field == "L.FULLNAME_IND");
        if (!c.Empty()) {
            where.push_back(c.Text);
            params.insert(params.end(), c.Params.begin(), c.Params.end());
        }
    }
    if (filterActive) {
        where.push_back(S.Filter.Text);
        params.insert(params.end(), S.Filter.Params.begin(), S.Filter.Params.end());
    }
    // Goods with a negative status are hidden in kinds 0 and 3 only; the listings that start from
    // stock still show them.
    if (!S.ShowCloseLabel && (kind == 0 || kind == 3)) where.push_back("L.Status >= 0");
    if (const std::string f = Trim(S.LabelFilterText); !f.empty()) {
        // The parentheses added around the condition keep an OR inside it from loosening the other
        // conditions, which are joined by AND.
        if (oneCondition(f)) {
            where.push_back("(" + bindSection(f) + ")");
            params.insert(params.end(), S.LabelFilterParams.begin(), S.LabelFilterParams.end());
        }
        else out.Warnings.push_back("Фильтр товаров вида движения не принят: " + f);
    }
    if (!Trim(S.CategoryWhere).empty() && (kind == 0 || kind == 3)) where.push_back("(" + S.CategoryWhere + ")");

    std::string sql = largeKartJoined(sel, "\n") + "\n" + largeKartJoined(from, "\n");
    // With no conditions the word WHERE must be left out as well, or the statement would not
    // parse.
    if (!where.empty()) sql += "\nWHERE  " + largeKartJoined(where, " AND ");
    // The list is never empty, since the name is put there when no sort field was accepted.
    sql += "\nORDER BY " + largeKartJoined(order, ", ");
    out.Sql = sql;
    return out;
}

// Reads the formula once from left to right, copying it and replacing MAIN. and FR. variables with
// bound parameters. "L.IdGroup = Main.IdGroup" becomes "L.IdGroup = :LabelFilter1", with the value
// looked up under MAIN.IDGROUP. When Errors is not empty, Text still holds an unresolved name.
TLargeKartGoodsFilter LargeKartGoodsFilter(const std::string& Formula, const TLargeKartFilterLookup& Lookup) {
    TLargeKartGoodsFilter out;
    const std::string text = Trim(Formula);
    auto wordChar = [](char c) {
        // The dot belongs to a word, so "Main.IdGroup" is read as one piece. Bytes from 0x80 up
        // are parts of letters outside ASCII, and the cast is needed because isalnum is undefined
        // for negative values.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    // A variable used twice shares one parameter. A failed one is kept with an empty name, so its
    // error is reported once.
    std::map<std::string, std::string> named;  // variable -> parameter
    char quote = 0;
    for (size_t i = 0; i < text.size();) {
        const char ch = text[i];
        // Quoted text is copied as it stands, so a variable name inside a literal is not replaced.
        if (quote) {
            out.Text += ch;
            if (ch == quote) quote = 0;
            ++i;
            continue;
        }
        if (ch == '\'' || ch == '"') {
            quote = ch;
            out.Text += ch;
            ++i;
            continue;
        }
        // A word is taken only from its first character. After a colon it is already a parameter:
        // its first letter is copied singly because of the colon, and each later one because a
        // word character precedes it.
        if (!wordChar(ch) || (i > 0 && (wordChar(text[i - 1]) || text[i - 1] == ':'))) {
            out.Text += ch;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && wordChar(text[end])) ++end;
        const std::string word = text.substr(i, end - i);
        const std::string name = largeKartCaps(word);
        i = end;
        if (!largeKartStarts(name, "MAIN.") && !largeKartStarts(name, "FR.")) {
            out.Text += word;
            continue;
        }
        auto known = named.find(name);
        if (known == named.end()) {
            std::string error;
            const std::optional<qx::db::Value> v = Lookup.Value ? Lookup.Value(name, error) : std::nullopt;
            if (!v) {
                if (error.empty()) error = "Не найдена переменная " + word;
                out.Errors.push_back(error);
                named[name].clear();
                out.Text += word;
                continue;
            }
            // Numbered by the parameters collected so far, so the names run on without gaps:
            // LabelFilter1, LabelFilter2.
            const std::string param = "LabelFilter" + std::to_string(out.Params.size() + 1);
            out.Params.push_back({param, *v});
            known = named.emplace(name, param).first;
        }
        // Reached for resolved variables and for repeats of a failed one, which are copied
        // unchanged.
        out.Text += known->second.empty() ? word : ":" + known->second;
    }
    return out;
}

// Mode 1 puts all groups in First, mode 2 cuts the list in the middle, mode 3 deals them out in
// turn. Any other mode leaves both lists empty.
void LargeKartSplitGroups(const std::vector<std::string>& Groups, int Mode, std::vector<std::string>& First,
                          std::vector<std::string>& Second) {
    // The outputs are emptied before Groups is read, so neither of them may be the same vector as
    // Groups.
    First.clear();
    Second.clear();
    for (size_t i = 0; i < Groups.size(); ++i) {
        // With five groups mode 2 fills First while twice its size is below 5, which gives three,
        // and the other two go to Second. Mode 3 also gives three and two, but takes every other
        // group.
        if (Mode == 1) First.push_back(Groups[i]);
        else if (Mode == 2) (First.size() * 2 < Groups.size() ? First : Second).push_back(Groups[i]);
        else if (Mode == 3) (i % 2 == 0 ? First : Second).push_back(Groups[i]);
    }
}
