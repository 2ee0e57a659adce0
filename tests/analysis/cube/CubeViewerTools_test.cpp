/*
 * Checks the cube window's helper functions on plain values, with no window or database. Member
 * captions go in as text and come back as an order, percentages read their neighbours through a
 * callback, and the drawing function edits the cell arguments it is given in place. The last test
 * takes a program path and expects a yes or no.
 */
#include "analysis/cube/CubeViewerTools.h"
#include "analysis/cube/csCube.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace qx::olap;

TEST(CubeMemberOrder, MonthsWeekdaysAndDatesInTheirOrderAndOthersFirst) {
    // Each row holds the field, two captions and the exact result, not just its sign. The field
    // name picks the rule: weeks start on Sunday, captions that are no month or date go first, and
    // a plain field such as NAME gives 0 whatever the text. As text 01.02.2024 would precede
    // 15.01.2024, so dates must be compared as dates.
    const std::tuple<const char*, const char*, const char*, int> cases[] = {
        {"Month_DATEDOC", "январь", "Март", -1},
        {"Month_DATEDOC", "МАРТ", "Январь", 1},
        {"Month_DATEDOC", "Итого", "Январь", -1},
        {"Month_DATEDOC", "Январь", "Итого", 1},
        {"Month_DATEDOC", "Май", "май", -1},  // the same month: by text
        {"DayOfWeek_DATEDOC", "воскресенье", "понедельник", -1},
        {"DayOfWeek_DATEDOC", "Суббота", "вторник", 1},
        {"DayAsString_DATEDOC", "15.01.2024", "01.02.2024", -1},
        {"DayAsString_DATEDOC", "01.02.2024", "15.01.2024", 1},
        {"DayAsString_DATEDOC", "нет даты", "01.02.2024", -1},
        {"DayAsString_DATEDOC", "01.02.2024", "нет даты", 1},
        {"NAME", "б", "а", 0},
    };
    for (const auto& [field, a, b, expected] : cases) {
        SCOPED_TRACE(std::string(field) + " " + a + " / " + b);
        EXPECT_EQ(CompareCubeMembers(field, a, b), expected);
    }
}

// std::sort has undefined behaviour when the comparison is no strict weak order, and mixing dates,
// free text and empty captions is where one could break.
TEST(CubeMemberOrder, SortingAThousandMixedCaptionsIsAStrictOrder) {
    std::vector<std::string> captions;
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i) {
        switch (random() % 3) {
        // Days stop at 28 so that the date exists in every month. Day and month are not padded, as
        // in 5.3.2024.
        case 0: captions.push_back(std::to_string(1 + random() % 28) + "." + std::to_string(1 + random() % 12) + ".2024"); break;
        case 1: captions.push_back("текст " + std::to_string(random() % 50)); break;
        default: captions.push_back(""); break;
        }
    }
    auto less = [](const std::string& a, const std::string& b) { return CompareCubeMembers("DayAsString_D", a, b) < 0; };
    std::sort(captions.begin(), captions.end(), less);
    for (size_t i = 1; i < captions.size(); ++i) EXPECT_FALSE(less(captions[i], captions[i - 1]));
    // Samples neighbours 37 apart and swaps them: the result must change sign, and equal captions
    // must give 0 both ways.
    for (size_t i = 0; i + 1 < captions.size(); i += 37)
        EXPECT_EQ(CompareCubeMembers("DayAsString_D", captions[i], captions[i + 1]),
                  -CompareCubeMembers("DayAsString_D", captions[i + 1], captions[i]));
}

TEST(CubeDerivedValues, PercentOfThePreviousColumnAndRow) {
    // Row 0: -, 0.0005, 50, 100; row 1: 10, none, 20, 30.
    const std::vector<std::vector<std::optional<double>>> m{{std::nullopt, 0.0005, 50, 100}, {10, std::nullopt, 20, 30}};
    auto args = [&](int row, int col) {
        SubFunctionArgs a;
        a.Row = row;
        a.Col = col;
        a.RowCount = 2;
        a.ColCount = 4;
        // Indexes are not checked, so a read at column or row -1 would leave the table. The first
        // column and first row must be recognised before the neighbour is asked for.
        a.Value = [&](int r, int c) { return m[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
        return a;
    };
    EXPECT_EQ(CalcPercentOfPrevColumn(args(1, 0)), std::nullopt) << "first column";
    EXPECT_EQ(CalcPercentOfPrevColumn(args(1, 2)), std::nullopt) << "the neighbour is missing";
    // Dividing would give 50 / 0.0005 * 100 = 10,000,000; a neighbour this close to zero yields 0
    // instead.
    EXPECT_EQ(CalcPercentOfPrevColumn(args(0, 2)), 0.0) << "a neighbour of 0.0005";
    // 100 / 50 * 100, the value against the one to its left.
    EXPECT_EQ(CalcPercentOfPrevColumn(args(0, 3)), 200.0);
    EXPECT_EQ(CalcPercentOfPrevRow(args(0, 2)), std::nullopt) << "first row";
    // 30 / 100 * 100, the value against the one above it.
    EXPECT_EQ(CalcPercentOfPrevRow(args(1, 3)), 30.0);
}

TEST(CubeCellLook, TotalsColouredGroupsBlueTotalsPurpleAndClosedGroupsCounted) {
    using Kind = THierCubeGrid::CellKind;
    THierCubeGrid::DrawCellArgs data;
    data.Kind = Kind::Data;
    // Being in a total column is enough for the total colour; the row is left as an ordinary one.
    data.ColIsTotal = true;
    CubeGridDrawCell(data, false);
    EXPECT_EQ(data.Background, kCubeTotalColor);
    auto label = [](int children, bool open, bool total) {
        THierCubeGrid::DrawCellArgs a;
        a.Kind = Kind::RowHeader;
        a.Text = "Группа";
        // A total is treated as a group even without children, so its purple has to win over the
        // blue of groups.
        a.IsGroup = children > 0 || total;
        a.IsOpen = open;
        a.IsTotal = total;
        a.ChildCount = children;
        CubeGridDrawCell(a, true);
        return a;
    };
    // The number shown is one less than ChildCount: 4 gives 3, and 1 gives 0.
    EXPECT_EQ(label(4, false, false).Text, "Группа (3)");
    EXPECT_EQ(label(4, false, false).Font.color, qx::ui::color::Blue);
    EXPECT_EQ(label(1, false, false).Text, "Группа (0)");
    EXPECT_EQ(label(4, true, false).Text, "Группа") << "an open group shows no count";
    EXPECT_EQ(label(2, true, true).Font.color, kCubePurple);
}

TEST(CubeViewerOnly, TheProgramsPathDecides) {
    EXPECT_TRUE(CubeViewerOnly("/opt/quaxel/bin/CubeViewer"));
    // The match ignores case and looks at the whole path, so a folder name is enough.
    EXPECT_TRUE(CubeViewerOnly("/home/u/cubeviewer-1/quaxel"));
    EXPECT_FALSE(CubeViewerOnly("/opt/quaxel/bin/quaxel"));
}
