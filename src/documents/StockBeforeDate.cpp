/*
 * Finds the quantity and cost each label of the given documents had before a date, by adding up
 * earlier document rows in one query. A row counts as plus for the first side of its document and
 * minus for the second, and the result is keyed by label id.
 */
#include "documents/StockBeforeDate.h"

#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"

std::map<int, TStockBeforeDate> CalcStockBeforeDate(TShop& Shop, const std::string& IdDocs,
                                                    const std::string& AnalyticIds, TDateTime Date) {
    std::map<int, TStockBeforeDate> out;
    const TSqlCondition docs = SQLWhereFromCommaString(IdDocs, "g.IdDoc", "Doc");
    // With no documents given the result is empty and the database is not asked.
    if (docs.Empty()) return out;
    // A side of a document counts when its analytic record belongs to an
    // object of accounting that keeps rows (and is one of the given ones).
    const TSqlCondition only1 = SQLWhereFromCommaString(AnalyticIds, "s1.Id", "Spr1");
    const TSqlCondition only2 = SQLWhereFromCommaString(AnalyticIds, "s2.Id", "Spr2");
    auto side = [](const std::string& Alias, const TSqlCondition& Only) {
        return "(CASE WHEN " + Alias + ".Id IS NOT NULL" + (Only.Empty() ? "" : " AND " + Only.Text) +
               " THEN 1 ELSE 0 END)";
    };
    // Gives 1, 0 or -1 per document. A transfer of 5 between two counted sides adds 5 * (1 - 1) =
    // 0; if AnalyticIds holds only the first side, it adds 5.
    const std::string sign = "(" + side("s1", only1) + " - " + side("s2", only2) + ")";
    TSqlParamValues params = docs.Params;
    // The sign text stands twice in the statement but its values are added once, so they are
    // matched by name; the separate Doc, Spr1 and Spr2 prefixes keep the lists apart.
    params.insert(params.end(), only1.Params.begin(), only1.Params.end());
    params.insert(params.end(), only2.Params.begin(), only2.Params.end());
    params.emplace_back("DateDoc", qx::db::Value::date(Date, DatePart::Date));
    // The left joins keep documents with only one counted side. A null Status counts as 0 and
    // drops the document, while a null IsInvoice keeps it. Documents dated on Date itself are left
    // out.
    const TSelectedRows rows = SelectRows(
        Shop.DatabaseName(),
        "SELECT d.IdLabel, SUM(d.Kol * " + sign + ") AS Kol, SUM(d.SummaSeb * " + sign +
            ") AS Seb "
            "FROM Doc d JOIN Main m ON m.Id = d.IdDoc "
            "LEFT JOIN CommonSpr s1 ON s1.Id = m.IdSpr1 AND EXISTS (SELECT 1 FROM Type_oper t "
            "WHERE t.Id = s1.Id_Type AND t.Has_row = 1) "
            "LEFT JOIN CommonSpr s2 ON s2.Id = m.IdSpr2 AND EXISTS (SELECT 1 FROM Type_oper t "
            "WHERE t.Id = s2.Id_Type AND t.Has_row = 1) "
            "WHERE COALESCE(m.Status, 0) > 0 AND COALESCE(m.IsInvoice, 0) = 0 AND m.DateDoc < :DateDoc "
            "AND d.IdLabel IN (SELECT g.IdLabel FROM Doc g WHERE " + docs.Text + ") "
            "GROUP BY d.IdLabel",
        params);
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        // Grouping gives one row per label. A label without earlier counted documents has no
        // entry, so callers must allow for its absence.
        TStockBeforeDate& s = out[qx::db::intOf(rows.Field(i, "IDLABEL"))];
        s.Kol = rows.Field(i, "KOL").asDouble();
        s.Seb = Currency::fromDouble(rows.Field(i, "SEB").asDouble());
    }
    return out;
}
