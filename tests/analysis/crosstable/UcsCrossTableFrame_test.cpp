#include "analysis/crosstable/UcsCrossTableFrame.h"

#include "CrossTableFixture.h"
#include "platform/ui/RecordingCanvas.h"
#include "support/TempDir.h"
#include "support/XlsxRead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace qx::ui;
using Lines = std::vector<std::string>;

namespace cross_table_test {

class CrossTableTest : public CrossTableFixture {};

} // namespace cross_table_test

using cross_table_test::CrossTableTest;

TEST(CrossTableRules, NumbersShowInTheirPicturesAndEnteredTextsReadAsNumbers) {
    struct Case {
        double v;
        const char* format;
        const char* text;
    };
    for (Case c : {Case{14, "#", "14"}, Case{0, "#", ""}, Case{5, "#.00", "5.00"}, Case{2.5, "#.00", "2.50"},
                   Case{1234.567, "#", "1235"}, Case{1234.5, "#,##0.00", "1 234.50"},
                   Case{0.5, "#.00", ".50"}, Case{0, "0.00", "0.00"}})
        EXPECT_EQ(CrossTableNumberText(c.v, c.format), c.text) << c.v << " " << c.format;
    EXPECT_EQ(CrossTableEnteredNumber("8"), 8.0);
    EXPECT_EQ(CrossTableEnteredNumber(" 2,5 "), 2.5);
    EXPECT_EQ(CrossTableEnteredNumber("1 000.25"), 1000.25);
    EXPECT_EQ(CrossTableEnteredNumber(""), 0.0);
    EXPECT_EQ(CrossTableEnteredNumber("x"), std::nullopt);
    EXPECT_EQ(CrossTableEnteredNumber("5x"), std::nullopt);
    // Progress every 50 records; a data set that reports no records counts against 100.
    struct P {
        int n, total, percent;
    };
    for (P p : {P{1, 100, 1}, P{51, 120, 42}, P{101, 120, 84}, P{3, 8, 38}, P{1, 8, 12}})
        EXPECT_EQ(CrossTableProgress(p.n, p.total), p.percent) << p.n << "/" << p.total;
}

TEST_F(CrossTableTest, GroupRowsComeByExactTextAndTotalsAddUpOverRowsGroupsAndColumns) {
    TcsCrossTableFrame& f = makeFrame();
    f.LoadGrid();
    EXPECT_TRUE(f.VSTFS->visible());
    EXPECT_EQ(f.StatusBar1->panels()[0].text, "Готово");
    auto& h = f.VSTFS->Header();
    ASSERT_EQ(h.ColumnCount(), 6);
    EXPECT_EQ(h.Column(0).Text(), "Fictive");
    EXPECT_EQ(h.Column(1).Text(), "Дерево");
    EXPECT_EQ(h.Column(2).Text(), "Код");
    EXPECT_EQ(h.Column(3).Text(), "Итого");
    EXPECT_EQ(h.Column(4).Text(), "Склад");
    EXPECT_EQ(h.Column(4).Tag(), 31);
    EXPECT_EQ(h.Column(5).Tag(), 32);
    EXPECT_EQ(f.LastFixedColumn(), 3);
    EXPECT_EQ(f.VSTFS->FreezeScrollColumnCount(), 4);
    EXPECT_EQ(f.DataColumns().size(), 2u);
    EXPECT_EQ(h.Column(3).GetAlignment(), Alignment::Right);
    EXPECT_TRUE(h.Column(4).Options() & vt::coDraggable);
    EXPECT_FALSE(h.Column(2).Options() & vt::coDraggable);
    EXPECT_FALSE(rows->active());
    // Before the values: texts only, leaf data cells empty.
    f.VSTFS->FullExpand();
    EXPECT_EQ(table()[1], "  Продажи|A1|||");

    f.LoadData();
    EXPECT_EQ(f.StatusBar1->panels()[0].text, "Готово");
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(f.ClientDataSet()->indexName(), "IDROW_IDCOLUMN");
    EXPECT_EQ(table(), (Lines{"Доходы||14|5|9", "  Продажи|A1|12|5.00|7.00", "  Услуги|A2|2||2.00",
                              "Расходы||10|10|", "  Аренда|A3|10|10.00|", "  Зарплата|A4|||", "доходы||||",
                              "  Проценты|A5|||"}));
}

TEST_F(CrossTableTest, AnEditChangesItsRowAndEveryAncestorByTheDifferenceAndSavesInOneGo) {
    TcsCrossTableFrame& f = makeFrame();
    f.LoadGrid();
    f.LoadData();
    f.VSTFS->FullExpand();
    TVirtualNode* sales = rowOf("Продажи");
    f.VSTFSNewText(sales, 4, "8");  // 5 -> 8
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(f.StatusBar1->panels()[2].text, "Изменено");
    EXPECT_EQ(table()[0], "Доходы||17|8|9");
    EXPECT_EQ(table()[1], "  Продажи|A1|15|8.00|7.00");
    // A text that is no number is refused; the cell keeps its value.
    boxes.clear();
    f.VSTFSNewText(sales, 4, "x");
    EXPECT_EQ(boxes, Lines{"Введите число"});
    EXPECT_EQ(table()[1], "  Продажи|A1|15|8.00|7.00");
    // 0 or nothing deletes; 0 where there is no cell stores nothing.
    f.VSTFSNewText(sales, 5, "");
    f.VSTFSNewText(rowOf("Услуги"), 5, "0");
    f.VSTFSNewText(rowOf("Зарплата"), 4, "0");
    f.VSTFSNewText(rowOf("Зарплата"), 5, "3,5");
    EXPECT_EQ(table(), (Lines{"Доходы||8|8|", "  Продажи|A1|8|8.00|", "  Услуги|A2|||", "Расходы||14|10|4",
                              "  Аренда|A3|10|10.00|", "  Зарплата|A4|4||3.50", "доходы||||", "  Проценты|A5|||"}));
    f.SaveData();
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(f.StatusBar1->panels()[2].text, "");
    EXPECT_EQ(stored(), (Lines{"11 21 31 8", "11 23 31 10", "11 24 32 3", "12 21 31 100"}));
    EXPECT_GT(value("SELECT Id FROM BUD_OPER WHERE IdArticle = 24").asInt64(), 0);
}
