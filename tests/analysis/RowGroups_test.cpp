#include "analysis/RowGroups.h"

#include "support/TempDir.h"
#include "support/XlsRead.h"

#include <gtest/gtest.h>

using namespace qx::analysis;

namespace {

std::vector<std::pair<int, int>> headerRows(const RowGroupPlan& p) {
    std::vector<std::pair<int, int>> out;
    for (const auto& h : p.headers) out.emplace_back(h.level, h.row);
    return out;
}

std::vector<std::tuple<int, int, int>> groupRows(const RowGroupPlan& p) {
    std::vector<std::tuple<int, int, int>> out;
    for (const auto& g : p.groups) out.emplace_back(g.level, g.header, g.last);
    return out;
}

} // namespace

TEST(RowGroups, PlansHeadersAndGroups) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> values;
        std::vector<std::pair<int, int>> headers;           // level, row
        std::vector<std::tuple<int, int, int>> groups;     // level, header, last
    };
    const Case cases[] = {
        {"one level a, a, b", {{"a"}, {"a"}, {"b"}}, {{0, 2}, {0, 5}}, {{0, 2, 4}, {0, 5, 6}}},
        {"two levels (a,x), (a,y), (b,y)",
         {{"a", "x"}, {"a", "y"}, {"b", "y"}},
         {{0, 2}, {1, 3}, {1, 5}, {0, 7}, {1, 8}},
         {{0, 2, 6}, {0, 7, 9}, {1, 3, 4}, {1, 5, 6}, {1, 8, 9}}},
        {"a then A", {{"a"}, {"A"}}, {{0, 2}, {0, 4}}, {{0, 2, 3}, {0, 4, 5}}},
        {"no records", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowGroupPlan plan = PlanRowGroups(c.values, 2);
        EXPECT_EQ(headerRows(plan), c.headers);
        EXPECT_EQ(groupRows(plan), c.groups);
    }
}

TEST(RowGroups, TheSheetGetsItsOutline) {
    Workbook book;
    Worksheet& s = book.sheet(0);
    s.setCell(1, 1, Variant("Группа"));
    s.setCell(1, 2, Variant("Товар"));
    const char* rows[][2] = {{"a", "молоко"}, {"a", "хлеб"}, {"b", "соль"}};
    for (int i = 0; i < 3; ++i) {
        s.setCell(2 + i, 1, Variant(rows[i][0]));
        s.setCell(2 + i, 2, Variant(rows[i][1]));
    }
    CellLook header;
    header.Bold = true;
    ApplyRowGroups(s, PlanRowGroups({{"a"}, {"a"}, {"b"}}, 2), {1}, header);
    EXPECT_EQ(s.cell(2, 1).asString(), "a");
    EXPECT_TRUE(s.cell(3, 1).isEmpty());
    EXPECT_EQ(s.cell(3, 2).asString(), "молоко");
    EXPECT_EQ(s.cell(4, 2).asString(), "хлеб");
    EXPECT_EQ(s.cell(5, 1).asString(), "b");
    EXPECT_EQ(s.cell(6, 2).asString(), "соль");
    EXPECT_TRUE(s.cell(6, 1).isEmpty());
    EXPECT_EQ(s.layout().rowLevels, (std::map<int, int>{{3, 1}, {4, 1}, {6, 1}}));
    EXPECT_TRUE(s.layout().look(2, 1).Bold);
    EXPECT_TRUE(s.layout().look(5, 1).Bold);

    // The same outline in an Excel 97-2003 file (rows from 0 there).
    qx::test::TempDir dir;
    WriteWorkbook(book, dir / "groups.xls");
    const auto lines = qx::test::XlrdDump(dir / "groups.xls");
    SCOPED_TRACE(qx::test::Joined(lines));
    for (const char* expected : {"cell|0|1|0|text|a", "cell|0|4|0|text|b", "cell|0|5|1|text|соль", "rowlevel|0|2|1",
                                 "rowlevel|0|3|1", "rowlevel|0|5|1"})
        EXPECT_TRUE(qx::test::HasLine(lines, expected)) << expected;
    EXPECT_TRUE(qx::test::LinesWith(lines, "rowlevel|0|4|").empty());
}
