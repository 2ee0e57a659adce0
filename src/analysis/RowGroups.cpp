/*
 * Splits a list of records into nested runs of equal grouping values and puts a header row above
 * each run. PlanRowGroups works out the row numbers as they will stand once the headers are in;
 * ApplyRowGroups replays the headers in plan order, so it needs them listed from the top down.
 */
#include "analysis/RowGroups.h"

#include <algorithm>
#include <map>

namespace qx::analysis {

RowGroupPlan PlanRowGroups(const std::vector<std::vector<std::string>>& values, int firstRow) {
    RowGroupPlan plan;
    if (values.empty() || values.front().empty()) return plan;
    const int levels = static_cast<int>(values.front().size());
    std::vector<std::string> current(static_cast<std::size_t>(levels));
    // The open group of each level: its index in plan.groups per level list.
    std::vector<std::vector<RowGroupPlan::Group>> perLevel(static_cast<std::size_t>(levels));
    auto header = [&](int level, int row, const std::string& value) {
        plan.headers.push_back({level, row, value});
        perLevel[static_cast<std::size_t>(level)].push_back({level, row, -1});
    };
    int row = firstRow;
    for (int j = 0; j < levels; ++j) {
        current[static_cast<std::size_t>(j)] = values.front()[static_cast<std::size_t>(j)];
        header(j, row, current[static_cast<std::size_t>(j)]);
        ++row;
    }
    for (const auto& record : values) {
        int changed = -1;
        for (int i = 0; i < levels; ++i)
            if (record[static_cast<std::size_t>(i)] != current[static_cast<std::size_t>(i)]) {
                changed = i;
                break;
            }
        if (changed >= 0) {
            // A change at one level also ends the runs inside it, even where their own values stay
            // equal. With one level, firstRow 2 and values A, A, B, the headers land at rows 2 and
            // 5 and the groups end at rows 4 and 6.
            for (int j = changed; j < levels; ++j) {
                current[static_cast<std::size_t>(j)] = record[static_cast<std::size_t>(j)];
                perLevel[static_cast<std::size_t>(j)].back().last = row - 1;
                header(j, row + j - changed, current[static_cast<std::size_t>(j)]);
            }
            row += levels - changed;
        }
        ++row;
    }
    for (auto& level : perLevel) level.back().last = row - 1;
    for (auto& level : perLevel)
        for (const auto& g : level) plan.groups.push_back(g);
    return plan;
}

void ApplyRowGroups(Worksheet& sheet, const RowGroupPlan& plan, const std::vector<int>& columns, const CellLook& headerLook) {
    SheetLayout& layout = sheet.layout();
    for (const RowGroupPlan::Header& h : plan.headers) {
        // A whole row inserted: the cells and looks from that row on move down.
        std::map<std::pair<int, int>, Variant> cells = sheet.cells();
        auto looks = layout.looks;
        sheet.clear();
        layout.looks.clear();
        // h.row is already a final position, so rows above it stay and those from it on move by
        // one.
        for (auto& [at, v] : cells) sheet.setCell(at.first >= h.row ? at.first + 1 : at.first, at.second, v);
        for (auto& [at, l] : looks) layout.looks[{at.first >= h.row ? at.first + 1 : at.first, at.second}] = l;
        const int col = columns.at(static_cast<std::size_t>(h.level));
        sheet.setCell(h.row, col, Variant(h.value));
    }
    for (const RowGroupPlan::Group& g : plan.groups) {
        const int col = columns.at(static_cast<std::size_t>(g.level));
        for (int r = g.header + 1; r <= g.last; ++r) {
            sheet.setCell(r, col, Variant());
            // Nested groups add up: starting from 0 with two levels, a record row gets 2 and an
            // inner header row 1. Seven is the ceiling.
            int& level = layout.rowLevels[r];
            level = std::min(level + 1, 7);
        }
        layout.looks[{g.header, col}] = headerLook;
    }
}

} // namespace qx::analysis
