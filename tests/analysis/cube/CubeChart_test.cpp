/*
 * Exercises the chart page of a cube window through its menus, buttons and keys, then reads back
 * the page's settings and the chart's series. Each test builds a small cube with make(), which
 * sets the form and page pointers, and then switches between grid and chart with enter() and
 * leave(). The chart's series exist while its page is active, so tests that read series enter it
 * first. Layout changes are made on the grid side and show on the chart page after it is entered
 * again. Menu entries are found by their Russian captions, so renaming a caption breaks these
 * tests.
 */
#include "analysis/cube/CubeChart.h"
#include "analysis/cube/CubeChartPage.h"
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/cube/frmCube.h"
#include "CubeWindowFixture.h"
#include "ui/grids/csPageControl.h"

#include <gtest/gtest.h>

using namespace qx::olap;
namespace ui = qx::ui;

namespace {

// A cube over a memory table: `columns` members on the columns, three on the rows.
std::unique_ptr<qx::db::ClientDataSet> table(int columns) {
    auto t = std::make_unique<qx::db::ClientDataSet>();
    t->addFieldDef("R", qx::db::FieldType::String, 10);
    t->addFieldDef("C", qx::db::FieldType::Integer);
    t->addFieldDef("V", qx::db::FieldType::Float);
    t->createDataSet();
    t->setLogChanges(false);
    // One record per pair of C and R, so a cell's sum is a single value that is easy to foresee:
    // for c = 1 and r = "c" it is (1 + 1) * (2 + 1) = 6.
    for (int c = 0; c < columns; ++c)
        for (const char* r : {"a", "b", "c"}) t->appendRecord({Value(r), Value(c), Value(double(c + 1) * (r[0] - 'a' + 1))});
    return t;
}

} // namespace

class CubeChartTest : public CubeWindowTest {
protected:
    // Builds the whole chain from records to chart page and may be called again within a test: the
    // pointers are then set anew from the new cube. It returns void because ASSERT_TRUE needs
    // that, and a failed load ends this function alone.
    void make(int columns) {
        data = table(columns);
        cube = TcsCube::Create();
        cube->SetDataSet(data.get());
        cube->BuildDimensionMap();
        cube->DefineFieldAsDimension("R", TDimGroup::dgRow);
        cube->DefineFieldAsDimension("C", TDimGroup::dgCol);
        cube->DefineFieldAsSummary("V");
        ASSERT_TRUE(cube->LoadCubeFromDatabase());
        form = cube->CubeForm();
        page = form->ChartPage();
    }
    void enter() { form->PageControl1->setActivePageIndex(1); }
    void leave() { form->PageControl1->setActivePageIndex(0); }
    // The cube holds a plain pointer to the data set, so it is released first, while the data and
    // the base fixture's window environment still exist.
    void TearDown() override {
        cube.reset();
        CubeWindowTest::TearDown();
    }
    std::unique_ptr<qx::db::ClientDataSet> data;
    std::shared_ptr<TcsCube> cube;
    // Neither pointer owns its object. Both are obtained from the current cube and must not be
    // used after it is gone.
    TfrmCube* form = nullptr;
    TCubeChartPage* page = nullptr;
};

TEST_F(CubeChartTest, AFreshViewersChartHasTheDefaultSettingsAppliedInTheirOrder) {
    make(3);
    const TcsChartControl& s = page->Settings;
    EXPECT_FALSE(s.MarksVisible);
    EXPECT_EQ(s.MarksStyle, smsLabel);
    EXPECT_EQ(s.LegendAlignment, laRight);
    EXPECT_EQ(s.LegendStyle, lsAuto);
    EXPECT_EQ(s.LegendTextStyle, ltsPlain);
    EXPECT_TRUE(s.LegendVisible);
    EXPECT_TRUE(s.LeftAxisLabels && s.BottomAxisLabels);
    EXPECT_FALSE(s.TopAxisLabels || s.RightAxisLabels);
    EXPECT_TRUE(s.View3D);
    EXPECT_EQ(s.UseDimension, xhcColumns);
    EXPECT_EQ(s.ColorSchema, xhcHighestIsHot);
    EXPECT_EQ(s.SortType, xhcGrid);
    EXPECT_EQ(s.DefaultSeries, csBar);
    EXPECT_TRUE(s.ColorEachPoint);
    EXPECT_FALSE(s.Filtered);
    EXPECT_EQ(s.FilterItemsCount, 10);
    EXPECT_EQ(s.FilterMode, xhfMaxValuesCount);
    EXPECT_EQ(s.Perspective, 15);
    EXPECT_EQ(s.Elevation, 345);
    EXPECT_EQ(s.Rotation, 345);
    EXPECT_TRUE(s.Orthogonal);
    EXPECT_FALSE(s.Monochrome);
    EXPECT_TRUE(page->btn3D->down());
    // A chart that has not been entered yet has already applied its settings once, with the
    // rebuilding of the series in front.
    EXPECT_EQ(page->Settings.AppliedOrder.front(), "RebuildSeries");
    const std::vector<std::string> expected{"RebuildSeries", "UndoZoom", "BottomAxisLabels", "BottomAxisLabelsAngle",
                                            "LeftAxisLabels", "LeftAxisLabelsAngle", "LegendAlignment", "LegendStyle",
                                            "LegendTextStyle", "LegendVisible"};
    enter();
    // Guards the next line, which copies the first ten entries and would run past the end of a
    // shorter list.
    ASSERT_GE(page->Settings.AppliedOrder.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(page->Settings.AppliedOrder.begin(), page->Settings.AppliedOrder.begin() + 10), expected);
    const auto& order = page->Settings.AppliedOrder;
    // Gives the position of a name's first appearance. A name that is not in the list yields
    // order.size(), so a missing left-hand name fails the comparisons below.
    auto at = [&](const char* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(at("Marks"), at("RightAxisLabels"));
    EXPECT_LT(at("DefaultSeries"), at("View3D"));
    EXPECT_LT(at("FilterMode"), at("Elevation"));
    EXPECT_EQ(order.back(), "Monochrome");
}

TEST_F(CubeChartTest, SeriesFollowTheGridsColumnsOrRowsAndOneSeriesColoursEachPoint) {
    make(3);
    enter();
    const THierCubeChart& chart = *page->xChart;
    const CubeLayout& l = form->Grid->Layout();
    ASSERT_EQ(chart.Series().size(), 3u) << "one series per column member";
    // CellValue takes the row first and the column second. With the series on the columns, point p
    // of series s is therefore cell (p, s).
    for (size_t s = 0; s < 3; ++s)
        for (size_t p = 0; p < 3; ++p)
            EXPECT_EQ(chart.Series()[s].Values[p], l.CellValue(static_cast<int>(p), static_cast<int>(s)).asNumber());
    EXPECT_TRUE(chart.Series()[0].Colors.empty()) << "three series: no colour per point";
    // Now a series is a row and its points are the columns, so the indexes are no longer swapped:
    // series 1, point 2 is cell (1, 2).
    page->Click(page->DimMenu, {"Строки"});
    EXPECT_EQ(page->DimBtn->hint(), "По строкам");
    ASSERT_EQ(chart.Series().size(), 3u);
    EXPECT_EQ(chart.Series()[1].Values[2], l.CellValue(1, 2).asNumber());
    page->Click(page->SortMenu, {"Сортировать по значению"});
    // PointOrder returns indexes into Values, not the values themselves. Sorting by value puts the
    // largest first, so each neighbour may be equal or smaller: 9, 6, 3 passes and 3, 6, 9 does
    // not.
    const auto order = chart.PointOrder(chart.Series()[0]);
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_GE(chart.Series()[0].Values[static_cast<size_t>(order[i - 1])], chart.Series()[0].Values[static_cast<size_t>(order[i])]);
    // One member on the rows: one series, each point its colour.
    make(1);
    enter();
    // Going to rows and back ends on the columns, where the one member of C gives a single series
    // with the three points a, b and c, hence three colours.
    page->Click(page->DimMenu, {"Строки"});
    page->Click(page->DimMenu, {"Столбцы"});
    ASSERT_EQ(page->xChart->Series().size(), 1u);
    EXPECT_EQ(page->xChart->Series()[0].Colors.size(), 3u);
}

TEST_F(CubeChartTest, APieStaysAPieWhenTheOrderChangesAndMarksNeedSeries) {
    make(3);
    enter();
    // The menu caption and the button's hint are different words for the same kind, so both texts
    // are spelled out.
    page->Click(page->SeriesMenu, {"Пирог"});
    EXPECT_EQ(page->SeriesBtn->hint(), "Круговая");
    // Choosing a mark style also switches the marks on, which are off by default.
    page->Click(page->popLabel, {"Стиль меток", "Значения"});
    EXPECT_TRUE(page->Settings.MarksVisible);
    page->Click(page->SortMenu, {"Сортировать по значению"});
    EXPECT_EQ(page->xChart->SeriesKind, csPie);
    EXPECT_TRUE(page->xChart->Series()[0].MarksVisible);
    EXPECT_EQ(page->xChart->Series()[0].MarksStyle, smsValue);
    // Without series the marks commands change nothing.
    leave();
    // The checks below depend on this state: leaving the page has emptied the series, while the
    // settings stay on the page.
    ASSERT_TRUE(page->xChart->Series().empty());
    const bool before = page->Settings.MarksVisible;
    page->Click(page->popLabel, {"Стиль меток", "Скрыть"});
    page->btnLabel->click();
    EXPECT_EQ(page->Settings.MarksVisible, before);
}

TEST_F(CubeChartTest, MoreThanAHundredSeriesTurnTheMaximumFilterOn) {
    // 101 and 100 members lie on either side of the limit: the first switches the filter on, the
    // second still shows all of its series.
    make(101);
    enter();
    EXPECT_TRUE(page->Entry(page->popFilter, {"Макс"})->checked());
    EXPECT_TRUE(page->EditFilter->enabled());
    EXPECT_EQ(page->xChart->Series().size(), 24u);
    // A new cube brings its own page, and the filter the first one switched on is not carried
    // over.
    make(100);
    enter();
    EXPECT_TRUE(page->Entry(page->popFilter, {"Нет"})->checked());
    EXPECT_EQ(page->xChart->Series().size(), 100u);
}

TEST_F(CubeChartTest, TheSummaryMenuFollowsTheTotalsAndACalculatedTotalFirstDoesNotStopIt) {
    make(3);
    enter();
    ASSERT_EQ(page->PopSum->items().count(), 1);
    EXPECT_EQ(page->PopSum->items().items()[0]->count(), 11) << "the total's eleven functions";
    leave();
    // This is a reference to the layout's own settings, so edits through it change what the grid
    // and the chart page show.
    auto& settings = form->Grid->Layout().SummarySettings();
    settings.AddSummary("Двойная", "\"V\" * 2");
    form->Grid->LayoutChanged();
    enter();
    ASSERT_EQ(page->PopSum->items().count(), 2);
    EXPECT_EQ(page->PopSum->items().items()[1]->caption(), "Двойная");
    // A calculated total offers one function where a field total offers eleven.
    EXPECT_EQ(page->PopSum->items().items()[1]->count(), 1);
    // Ticking a function shows it for the total.
    page->PopSum->items().items()[0]->items()[1]->click();
    // The position in the total's submenu is also the function's index, so entry 1 must change
    // Functions(1).
    EXPECT_TRUE(settings.Items(0).Functions(1).Visible);
    // A calculated total first: the menu holds it and the page goes on.
    leave();
    // Clearing drops the field total too, which makes the calculated one the first and sole entry.
    settings.Clear();
    settings.AddSummary("Двойная", "\"V\" * 2");
    form->Grid->LayoutChanged();
    enter();
    EXPECT_EQ(page->PopSum->items().count(), 1);
    EXPECT_TRUE(page->Entry(page->popLabel, {"Стиль меток", "Названия"})->checked());
}

TEST_F(CubeChartTest, HidingTheBottomAxisTextsTicksAndAgainShowsThem) {
    make(3);
    enter();
    page->Click(page->popAxes, {"Тексты по оси X", "Скрыть"});
    EXPECT_FALSE(page->xChart->BottomAxisLabels);
    EXPECT_TRUE(page->Entry(page->popAxes, {"Тексты по оси X", "Скрыть"})->checked());
    // The same entry works as a switch: a second click shows the texts again and leaves no tick in
    // the submenu.
    page->Click(page->popAxes, {"Тексты по оси X", "Скрыть"});
    EXPECT_TRUE(page->xChart->BottomAxisLabels);
    for (ui::MenuItem* e : page->Entry(page->popAxes, {"Тексты по оси X"})->items()) EXPECT_FALSE(e->checked()) << e->caption();
    // The axes button shows and hides all axes; zoom keys on the chart.
    page->btnAxes->click();
    EXPECT_FALSE(page->xChart->AxesVisible);
    char32_t plus = U'+';
    page->xChart->keyPress(plus);
    EXPECT_GT(page->xChart->Zoom, 1.0);
    // Backspace undoes the zoom completely, so the factor is compared with exactly 1.0.
    ui::KeyCode back = ui::vk::Back;
    page->xChart->keyDown(back, ui::shift::None);
    EXPECT_EQ(page->xChart->Zoom, 1.0);
}

TEST_F(CubeChartTest, LoadingFromTheDatabaseResetsTheChartOptions) {
    make(3);
    enter();
    page->ColorMenu->items().items()[1]->click();
    page->Click(page->SortMenu, {"Сортировать по имени"});
    page->Click(page->SeriesMenu, {"Пирог"});
    EXPECT_EQ(page->Settings.ColorSchema, xhcHighestIsCold);
    EXPECT_EQ(page->Settings.DefaultSeries, csPie);
    // The load is started with the chart page still open, so the reset has to reach the settings
    // and the button hints on display.
    form->Fetchfromdatabase1Click();
    // Loading does not restore the state of a new chart in full: a new one has its series on the
    // columns, while after a load they are on the rows.
    EXPECT_EQ(page->Settings.UseDimension, xhcRows);
    EXPECT_EQ(page->Settings.ColorSchema, xhcHighestIsHot);
    EXPECT_EQ(page->Settings.SortType, xhcGrid);
    EXPECT_EQ(page->Settings.DefaultSeries, csBar);
    EXPECT_EQ(page->DimBtn->hint(), "По строкам");
}
