/*
 * Adds sum and count texts to the group rows of a grid while they are drawn. The draw hook asks
 * for the text of each group row, and that text is worked out anew on every call by scanning the
 * data set's displayed rows, so nothing has to be refreshed when the data changes, but the cost
 * grows with the row count. Amounts stay integers scaled by 10000 until a pattern formats them.
 */
#include "ui/grids/GridGroupSummary.h"

#include "platform/db/DataSet.h"
#include "platform/value/FieldText.h"

#include <algorithm>

using namespace qx::ui;

// The scan runs back from the end, so "Сумма = ,0.00" splits into "Сумма = " and ",0.00", which
// becomes "#,0.00". A format with no number part is copied whole and the value follows it under
// "0.##".
std::string FormatGroupSummary(const std::string& Format, int64_t Scaled4) {
    size_t start = Format.size();
    while (start > 0 && std::string_view("#0,.").find(Format[start - 1]) != std::string_view::npos) --start;
    std::string pattern = Format.substr(start);
    // ",0.00" groups the thousands: the grouping wants a digit place before it.
    if (!pattern.empty() && pattern[0] == ',') pattern.insert(0, "#");
    return Format.substr(0, start) + qx::db::formatScaled4(pattern.empty() ? std::string("0.##") : pattern, Scaled4);
}

std::string GroupRowSummaryText(const DataGrid& Grid, int Row, const std::vector<TGridGroupRowSummary>& Items) {
    if (Items.empty() || Row < 0 || Row >= Grid.rowCount() || Grid.rowKind(Row) != DataGrid::RowKind::Group) return {};
    qx::db::DataSet* ds = Grid.dataSet();
    if (!ds) return {};
    // The grouping columns, level by level, as the grid orders them.
    std::vector<const GridColumn*> groups;
    for (int c = 0; c < Grid.columnCount(); ++c) {
        const GridColumn* col = Grid.column(c);
        if (col->groupIndex() >= 0 && ds->findField(col->fieldName())) groups.push_back(col);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const GridColumn* a, const GridColumn* b) { return a->groupIndex() < b->groupIndex(); });
    const int level = Grid.groupLevel(Row);
    if (level < 0 || level >= int(groups.size())) return {};
    // The values of this group and of the groups it lies in: the group rows
    // above it, nearest first at each level.
    std::vector<std::string> values(size_t(level) + 1);
    std::vector<bool> found(size_t(level) + 1, false);
    // A group's header stands above its rows, so walking up from Row the first header met at a
    // level is the one that encloses it; later ones at that level belong to other groups.
    for (int r = Row; r >= 0; --r) {
        if (Grid.rowKind(r) != DataGrid::RowKind::Group) continue;
        const int l = Grid.groupLevel(r);
        if (l > level || found[size_t(l)]) continue;
        const std::string prefix = groups[size_t(l)]->title() + ": ";
        const std::string text = Grid.groupText(r);
        values[size_t(l)] = text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
        found[size_t(l)] = true;
        if (l == 0) break;
    }
    std::vector<int> fields;
    for (int l = 0; l <= level; ++l) fields.push_back(ds->fieldIndex(groups[size_t(l)]->fieldName()));
    std::vector<int64_t> sums(Items.size(), 0);
    int64_t count = 0;
    std::vector<int> summed;
    for (const TGridGroupRowSummary& s : Items) {
        const qx::db::Field* f = ds->findField(s.FieldName);
        // A field the data set lacks gets -1: its sum is left out, while a count still shows
        // because it needs no field.
        summed.push_back(f ? ds->fieldIndex(s.FieldName) : -1);
    }
    const int n = ds->displayRowCount();
    for (int r = 0; r < n; ++r) {
        bool member = true;
        // Membership is decided on display text at every level down to this one, so the grid's
        // group text and the data set's display text must be formatted alike.
        for (size_t l = 0; member && l < fields.size(); ++l) member = ds->displayText(r, fields[l]) == values[l];
        if (!member) continue;
        ++count;
        for (size_t i = 0; i < Items.size(); ++i) {
            if (summed[i] < 0 || Items[i].Kind != FooterKind::Sum) continue;
            const qx::db::Value& v = ds->displayValueRef(r, summed[i]);
            if (!v.isNull()) sums[i] += v.asScaled4();
        }
    }
    std::string out;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (summed[i] < 0 && Items[i].Kind == FooterKind::Sum) continue;
        // The formatter expects four implied decimals, so a count of 3 is passed as 30000.
        const int64_t value = Items[i].Kind == FooterKind::Count ? count * 10000 : sums[i];
        out += (out.empty() ? "" : "; ") + FormatGroupSummary(Items[i].Format, value);
    }
    return out;
}

void SetGroupRowSummaries(DataGrid& Grid, std::vector<TGridGroupRowSummary> Items) {
    // The previous handler is kept in the closure, so a second call adds its summaries after the
    // first ones instead of replacing them.
    auto earlier = Grid.OnDrawCell;
    Grid.OnDrawCell = [earlier, Items = std::move(Items)](const DataGrid& G, GridCell& Cell) {
        if (earlier) earlier(G, Cell);
        if (Cell.kind != GridCell::Kind::Group) return;
        const std::string text = GroupRowSummaryText(G, Cell.row, Items);
        if (!text.empty()) Cell.text += "  (" + text + ")";
    };
}
