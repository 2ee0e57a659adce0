/*
 * Builds the SELECT of the price list, with its parameters, from a state object and executes
 * nothing itself. The sort fields are settled first because they can supply the search field,
 * which in turn decides the table that leads the FROM clause and how the pattern is compared.
 * Column names become part of the SQL text and are therefore checked as plain identifiers, while
 * ids and search values go in as parameters. Text and parameters grow in the same order.
 */
#include "prices/PriceListQuery.h"

#include "core/data/StrProc.h"
#include "platform/db/SqlText.h"

namespace {

// A plain name, or "ALIAS.NAME" of plain names.
bool plainExpression(const std::string& Name) {
    const size_t dot = Name.find('.');
    if (dot == std::string::npos) return qx::db::isPlainIdentifier(Name);
    return qx::db::isPlainIdentifier(Name.substr(0, dot)) && qx::db::isPlainIdentifier(Name.substr(dot + 1));
}

// Makes a column alias from a qualified name: "T.FIELD" becomes "T_FIELD", as an alias cannot hold
// an unquoted dot.
std::string underscored(const std::string& Field) {
    std::string out = Field;
    for (char& c : out)
        if (c == '.') c = '_';
    return out;
}

// Adds an OR group with one parameter per id: ids 3 and 7 with the prefix "Category" give
// "(L.IdCategory = :Category1 OR L.IdCategory = :Category2)". An empty list adds nothing and so
// does not restrict the rows. The prefix must differ for each list in a query, or the parameter
// names would clash.
void addIdList(TSqlCondition& Where, const std::vector<int>& Ids, const std::string& Field, const std::string& Prefix) {
    if (Ids.empty()) return;
    std::string text = "(";
    for (size_t i = 0; i < Ids.size(); ++i) {
        const std::string name = Prefix + std::to_string(i + 1);
        text += (i ? " OR " : "") + Field + " = :" + name;
        Where.Params.push_back({name, qx::db::Value(Ids[i])});
    }
    Where.Text += (Where.Text.empty() ? "" : " AND ") + text + ")";
}

} // namespace

// Maps the display names of the result columns to the expressions to sort by. The keys are in
// upper case because the lookup in PriceListQuery converts the name first. With NPrice 2 the
// entries for CENAPRICE1 and CENAPRICE2 are added; zero adds none.
std::map<std::string, std::string> PriceListSortReplaces(int NPrice) {
    std::map<std::string, std::string> r = {
        {"LABEL_FULLNAME", "L.FULLNAME_IND"},   {"CATEGORY_NAME", "C.NAME"},         {"LABEL_CODE", "L.CODE"},
        {"LABEL_BARCODE", "L.BARCODE"},         {"LABEL_LARGEKOEF", "L.LARGEKOEF"},  {"LABEL_NDS", "L.NDS"},
        {"LABEL_NP", "L.NP"},                   {"LABEL_ED", "L.ED"},                {"LABEL_STATUS", "L.STATUS"},
        {"LABEL_IDCATEGORY", "L.IDCATEGORY"},   {"LABELCENA_CENA_R", "LABELCENA.CENA_R"},
        {"LABELCENA_LASTCENA_P", "LABELCENA.LASTCENA_P"}, {"LABELCENA_IDLASTCURRENCY", "LABELCENA.IDLASTCURRENCY"}};
    for (int n = 1; n <= NPrice; ++n)
        r["LABELCENA_CENAPRICE" + std::to_string(n)] = "LABELCENA.CENAPRICE" + std::to_string(n);
    return r;
}

TSqlCondition PriceListQuery(const TPriceListQueryState& S, std::string* SearchFieldUsed) {
    TSqlCondition q;
    // A name without a replacement is returned trimmed and in upper case, so it still has to pass
    // plainExpression.
    auto replaced = [&](const std::string& Display) {
        const std::string key = UpperCaseRus(Trim(Display));
        const auto it = S.SortReplaces.find(key);
        return it != S.SortReplaces.end() ? it->second : key;
    };
    auto isText = [&](const std::string& Expr) { return S.IsTextField && S.IsTextField(Expr); };
    const std::string like = S.LikeSymbol.empty() ? "%" : S.LikeSymbol;
    const std::string text = Trim(S.SearchText);
    const bool searching = S.SearchOn && !text.empty();
    // A pattern that does not anchor at the start keeps the server off the
    // sort index when so set.
    const bool p = searching && (text[0] == '*' || text.rfind(like, 0) == 0);

    // Two versions of the same sort list: order as requested, order2 with its first key possibly
    // turned into an expression. The choice between them is made at the end.
    std::vector<std::string> order, order2;
    std::string searchField = S.SearchField.empty() ? std::string() : replaced(S.SearchField);
    for (size_t i = 0; i < S.SortFields.size(); ++i) {
        std::string field = Trim(S.SortFields[i]), suffix;
        const std::string upper = UpperCaseRus(field);
        // The direction is cut off before the lookup, since the replacement map knows bare names
        // only, and is put back afterwards.
        if (upper.size() > 5 && upper.compare(upper.size() - 5, 5, " DESC") == 0) {
            suffix = " DESC";
            field = Trim(field.substr(0, field.size() - 5));
        }
        const std::string e = replaced(field);
        // A field that is not a plain name is dropped from the sort without an error.
        if (!plainExpression(e)) continue;
        order.push_back(e + suffix);
        std::string e2 = e + suffix;
        if (searching) {
            const bool textField = isText(e);
            if (searchField.empty() && textField) searchField = e;
            // Only the first key is changed, as it is the one an index could serve. Text is
            // concatenated and a number gets +0, which keeps the order but is no longer the bare
            // column.
            if (order2.empty() && p && S.ExcludeIndexInOrder) e2 = e + (textField ? " || '' " : " +0 ") + suffix;
        }
        order2.push_back(e2);
    }
    if (order.empty()) {
        order = {"L.FullName_IND"};
        order2 = {p && S.ExcludeIndexInOrder ? "L.FullName_IND || ''" : "L.FullName_IND"};
    }
    // An explicit search field wins, then the first text field of the sort, then the full name.
    if (searching && searchField.empty()) searchField = "L.FULLNAME_IND";
    searchField = UpperCaseRus(searchField);
    if (!searchField.empty() && !plainExpression(searchField)) searchField = "L.FULLNAME_IND";
    if (SearchFieldUsed) *SearchFieldUsed = searchField;
    // The full name is compared as a bare column with the pattern in upper case, and the code and
    // bar code with the pattern as typed. Any other field is wrapped in Upper() and gets an
    // upper-case pattern.
    const bool upper = searchField != "L.FULLNAME_IND" && searchField != "L.CODE" && searchField != "L.BARCODE";
    const bool barCodes = !S.BatchView && !S.FilterOn && S.SeveralBarCodes && S.UseBarCode && searching &&
                          searchField == "L.BARCODE";
    // The bar codes then come from LabelBarCode, so the sort has to follow. "L.BARCODE" is nine
    // characters long, and substr(9) keeps whatever stands after it, such as " DESC".
    if (barCodes)
        for (std::vector<std::string>* list : {&order, &order2})
            for (std::string& o : *list)
                if (UpperCaseRus(o).rfind("L.BARCODE", 0) == 0) o = "LABELBARCODE.BARCODE" + o.substr(9);

    // ---- select list
    q.Text = "SELECT L.Id as Label_Id, L.FullName AS Label_FullName, L.FullName_IND AS Label_FullName_IND, \n"
             "\tL.Code AS Label_Code, \n";
    q.Text += barCodes ? "\tLabelBarCode.BarCode as Label_BarCode, \n" : "\tL.BarCode as Label_BarCode, \n";
    q.Text += "\tL.LargeKoef as Label_LargeKoef, L.Status as Label_Status, \n";
    if (S.LookCategory) q.Text += "  C.Name as Category_Name,\n";
    q.Text += "\tL.IdParent as Label_IdParent, L.NDS AS Label_NDS, L.NP AS Label_NP, \n";
    q.Text += S.BatchView ? "\tLabelByBatch.RecordFont, LabelByBatch.RecordColor, \n" : "\tL.RecordFont, L.RecordColor, \n";
    q.Text += "\tL.IdCategory AS Label_IdCategory, \n";
    if (S.UsePriceGroups) q.Text += "\tL.IdPriceGroup AS Label_IdPriceGroup,\n";
    for (const std::string& f : S.PriceFields)
        if (qx::db::isPlainIdentifier(f)) q.Text += "LabelCena." + f + " AS LabelCena_" + f + ", \n";
    std::vector<std::string> joined;
    for (const std::string& f : S.UserFields) {
        if (!plainExpression(f)) continue;
        if (f.find('.') == std::string::npos) {
            q.Text += "L." + f + " AS Label_" + f + ", \n";
        } else {
            q.Text += f + " AS " + underscored(f) + ", \n";
            const std::string table = f.substr(0, f.find('.'));
            bool known = false;
            // Compared without regard to case, so two fields of one table do not join it twice
            // under the same name.
            for (const std::string& t : joined) known |= UpperCaseRus(t) == UpperCaseRus(table);
            if (!known) joined.push_back(table);
        }
    }
    q.Text += "LabelCena.LastCena_P AS LabelCena_LastCena_P, \nLabelCena.IdLastCurrency AS LabelCena_IdLastCurrency, \n";
    if (S.BatchView) {
        for (const std::string& f : S.BatchFields)
            if (plainExpression(f))
                q.Text += f.find('.') == std::string::npos ? "LabelByBatch." + f + " AS LabelByBatch_" + f + ", \n"
                                                           : f + " AS " + underscored(f) + ", \n";
        q.Text += "LabelByBatch.Id AS LabelByBatch_Id, \n";
    }
    q.Text += "L.Ed AS Label_Ed\n";
    // Follows the last column, which has no trailing comma, so the fragment must begin with its
    // own.
    if (!Trim(S.UserFieldsSelect).empty()) q.Text += S.UserFieldsSelect + "\n";

    // ---- from
    const bool labelIn = S.FilterOn && UpperCaseRus(S.Filter.Text).find("LABELIN.IDSPR", 1) != std::string::npos;
    if (S.BatchView) {
        // A search on a goods column starts from Label, so goods without a batch appear too;
        // otherwise the batches lead and the goods are joined to them.
        if (searchField.rfind("L.", 0) == 0) {
            q.Text += "FROM Label l\n\tLEFT OUTER JOIN LabelCena ON LabelCena.IdLabel = L.Id AND LabelCena.IdShop = :IdShop\n"
                      "\tLEFT OUTER JOIN LabelByBatch ON LabelByBatch.IdLabel = L.Id\n";
        } else {
            q.Text += labelIn ? "FROM LabelIn LEFT OUTER JOIN LabelByBatch ON LabelIn.IdLabel = LabelByBatch.IdLabel\n"
                              : "FROM LabelByBatch \n";
            q.Text += "\tLEFT OUTER JOIN LabelCena ON LabelCena.IdLabel = LabelByBatch.IdLabel AND LabelCena.IdShop = "
                      ":IdShop\n\tLEFT OUTER JOIN Label L ON LabelByBatch.IdLabel = L.Id\n";
        }
    } else {
        // barCodes requires the filter to be off and labelIn requires it on, so the two starting
        // tables never compete.
        q.Text += barCodes  ? "FROM LabelBarCode left outer join Label L on L.Id = LabelBarCode.IdLabel\n"
                  : labelIn ? "FROM (LabelIn LEFT OUTER JOIN Label L ON LabelIn.IdLabel = L.Id)\n"
                            : "FROM Label l\n";
        q.Text += "\tLEFT OUTER JOIN LabelCena ON LabelCena.IdLabel = L.Id AND LabelCena.IdShop = :IdShop\n";
    }
    q.Params.push_back({"IdShop", qx::db::Value(S.IdShop)});
    if (S.LookCategory) q.Text += "\tLEFT OUTER JOIN LABELCATEGORY c ON c.Id = L.IdCategory\n";
    for (const std::string& t : joined) q.Text += "\tLEFT OUTER JOIN " + t + " ON " + t + ".Id = L.Id\n";
    if (!Trim(S.UserFieldsJoins).empty()) q.Text += S.UserFieldsJoins + "\n";

    // ---- conditions
    TSqlCondition where;
    addIdList(where, S.Categories, "L.IdCategory", "Category");
    if (searching) {
        const std::string field = barCodes ? "LabelBarCode.BarCode" : upper ? "Upper(" + searchField + ")" : searchField;
        const TSqlCondition s = GetSearchString(field, upper || searchField == "L.FULLNAME_IND" ? UpperCaseRus(text) : text,
                                                "Search");
        if (!s.Empty()) {
            where.Text += (where.Text.empty() ? "" : " AND ") + Trim(s.Text);
            where.Params.insert(where.Params.end(), s.Params.begin(), s.Params.end());
        }
    }
    if (S.FilterOn && !Trim(S.Filter.Text).empty()) {
        where.Text += (where.Text.empty() ? "" : " AND ") + std::string("(") + S.Filter.Text + ")";
        where.Params.insert(where.Params.end(), S.Filter.Params.begin(), S.Filter.Params.end());
        // The batch list takes effect only together with a non-empty filter that is switched on.
        if (S.BatchView) addIdList(where, S.BatchFilter, "LabelByBatch.Id", "Batch");
    }
    // The null test is needed because a comparison with null is not true in SQL, and goods without
    // a status would vanish from the list.
    if (!S.ShowClosed)
        where.Text += (where.Text.empty() ? "" : " AND ") + std::string(" ((L.Status <> -1) or (L.Status is null)) ");
    if (!where.Text.empty()) {
        q.Text += "WHERE " + where.Text + "\n";
        q.Params.insert(q.Params.end(), where.Params.begin(), where.Params.end());
    }
    const std::vector<std::string>& used = p && S.ExcludeIndexInOrder ? order2 : order;
    q.Text += "ORDER BY ";
    for (size_t i = 0; i < used.size(); ++i) q.Text += (i ? ", " : "") + used[i];
    return q;
}
