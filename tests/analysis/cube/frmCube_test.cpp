/*
 * Drives the viewer's grid with keys, clicks and drags sent to its window, and compares the
 * outcome with the cube's layout or with SQL over the same rows. The fixture builds a cube with
 * two row dimensions, a page dimension, a total and a key, and shows it; form and grid are plain
 * pointers taken from that cube. Raw grid cells include the fixed header rows and columns, while
 * the layout counts data cells from 0, so tests convert between the two. Mouse positions are
 * likewise turned from grid into window coordinates.
 */
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/cube/frmCube.h"
#include "CubeWindowFixture.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"
#include "ui/grids/csPageControl.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qx::olap;
namespace ui = qx::ui;

class CubeViewerTest : public CubeWindowTest {
protected:
    // The order matters: the source, the map made from its fields, the roles of the fields, then
    // loading and showing. If an ASSERT fails here, gtest skips the test body, so form and grid
    // are not used while null.
    void SetUp() override {
        CubeWindowTest::SetUp();
        rows = query(kRows);
        cube = TcsCube::Create();
        cube->SetDataSet(rows.get());
        cube->BuildDimensionMap();
        cube->DefineFieldAsDimension("GROUPNAME", TDimGroup::dgRow);
        cube->DefineFieldAsDimension("CLIENT", TDimGroup::dgRow);
        cube->DefineFieldAsDimension("KOL", TDimGroup::dgPage);
        cube->DefineFieldAsSummary("SUMMA");
        cube->DefineKeyFields({"ID"});
        ASSERT_TRUE(cube->LoadCubeFromDatabase());
        ASSERT_TRUE(cube->ShowCube());
        form = cube->CubeForm();
        grid = cube->Grid();
        // Keys are pressed on the form, so the grid has to be its active control to receive them.
        form->setActiveControl(grid);
    }
    // Gives up the fixture's share of the cube before the base class cleans up; form and grid must
    // not be used after this.
    void TearDown() override {
        cube.reset();
        CubeWindowTest::TearDown();
    }

    // A point of the grid in the window's client coordinates.
    ui::Point inForm(int x, int y) const {
        // Goes through screen coordinates, so it holds wherever the grid sits in the window. With
        // the grid's origin at screen (110, 150) and the window's at (100, 100), grid point (5, 5)
        // is screen (115, 155) and becomes (15, 55).
        const ui::Point g = grid->clientToScreen({x, y});
        const ui::Point f = form->clientToScreen({0, 0});
        return {g.x - f.x, g.y - f.y};
    }
    ui::Point centre(const ui::Rect& r) const { return inForm(r.left + r.width / 2, r.top + r.height / 2); }

    std::unique_ptr<qx::db::ClientDataSet> rows;
    std::shared_ptr<TcsCube> cube;
    TfrmCube* form = nullptr;
    THierCubeGrid* grid = nullptr;
};

TEST_F(CubeViewerTest, TheWindowShowsTheTableOfTheCube) {
    EXPECT_EQ(form->caption(), "Режим просмотра Куба");
    EXPECT_EQ(form->PageControl1->activePage(), form->TabSheet1);
    EXPECT_EQ(form->TabSheet1->caption(), "Таблица");
    EXPECT_EQ(form->TabSheet2->caption(), "Диаграмма");
    const CubeLayout& l = grid->Layout();
    ASSERT_GT(l.DataRowCount(), 2);
    for (int r = 0; r < l.DataRowCount(); ++r)
        for (int c = 0; c < l.DataColCount(); ++c) {
            // DataToRawCoord changes both arguments in place, so each cell starts from fresh
            // copies of the loop counters. It takes the column first, while CellText takes the row
            // first.
            int x = c, y = r;
            grid->DataToRawCoord(x, y);
            EXPECT_EQ(grid->CellText(y, x), l.CellText(r, c)) << r << "/" << c;
        }
    // The last fixed row names the row dimensions; the line right after it is the first line of
    // data.
    EXPECT_EQ(grid->CellText(grid->FixedRows() - 1, 0), "GROUPNAME");
    EXPECT_EQ(grid->CellText(grid->FixedRows(), 0), "Мол") << "a group is named on its first line";
    EXPECT_EQ(grid->CellText(grid->FixedRows() + 1, 0), "");
    EXPECT_EQ(grid->CellText(grid->RowCount() - 1, 0), "Общий итог");
    // Without column dimensions the total's name stands in the top row. Once a dimension is on the
    // columns it moves down to the last fixed row, as the drag test shows.
    EXPECT_EQ(grid->CellText(0, grid->FixedCols()), "SUMMA");
}

TEST_F(CubeViewerTest, SpaceClosesTheGroupUnderTheCursorAndOpensItAgain) {
    const int before = grid->RowCount();
    // The keys act on the group under the cursor, so the cursor must be on the first data line.
    ASSERT_EQ(grid->Row(), grid->FixedRows());
    form->pressKey(ui::vk::Space);
    EXPECT_EQ(grid->RowCount(), before - 3) << "three clients and the subtotal become one line";
    EXPECT_EQ(grid->CellText(grid->FixedRows(), 1), "") << "the closed group shows no client";
    // The closed group is a single line, so Down leaves it and Up comes back to it. Plus then
    // opens it and minus closes it, where Space did either.
    form->pressKey(ui::vk::Down);
    form->pressKey(ui::vk::Up);
    form->pressKey(ui::vk::Add, ui::shift::None, U'+');
    EXPECT_EQ(grid->RowCount(), before);
    form->pressKey(ui::vk::Subtract, ui::shift::None, U'-');
    EXPECT_EQ(grid->RowCount(), before - 3);
}

TEST_F(CubeViewerTest, ADimensionDraggedToTheColumnBandStandsOnTheColumns) {
    const int client = grid->Layout().Data()->DimensionIndex("CLIENT");
    ui::Rect button;
    ASSERT_TRUE(grid->DimensionButtonRect(client, button));
    // The drop point lies 10 pixels to the right of the row headers and 10 pixels below the first
    // band, which is inside the column area.
    form->dragMouse(centre(button), inForm(grid->FixedCols() * THierCubeGrid::kHeaderWidth + 10, THierCubeGrid::kBandHeight + 10));
    EXPECT_EQ(grid->Layout().Columns(), std::vector<int>{client});
    EXPECT_EQ(grid->Layout().Rows().size(), 1u);
    EXPECT_EQ(grid->CellText(0, grid->FixedCols()), grid->Layout().LineCaption(CubeAxis::Columns, 0));
    // Two empty captions would also be equal, so the text is checked to be there.
    EXPECT_FALSE(grid->CellText(0, grid->FixedCols()).empty());
    EXPECT_EQ(grid->CellText(grid->FixedRows() - 1, grid->FixedCols()), "SUMMA");
}

TEST_F(CubeViewerTest, APageDimensionsCheckListFiltersTheFacts) {
    const int kol = grid->Layout().Data()->DimensionIndex("KOL");
    ui::Rect button;
    ASSERT_TRUE(grid->DimensionButtonRect(kol, button));
    ui::PopupMenu* shown = nullptr;
    // The hook catches the menu as it is shown and keeps its address, so the test can choose from
    // it without a popup on screen.
    grid->FilterMenu(kol)->showHook = [&](ui::PopupMenu& m, int, int) { shown = &m; };
    form->clickAt(centre(button).x, centre(button).y);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->items().count(), 3);
    ui::MenuItem* one = shown->items().find("1");
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->checked());
    // The item starts checked, so this click unchecks it and takes the facts with KOL equal to 1
    // out of the totals, matching the Kol <> 1 of the query below.
    one->click();
    EXPECT_TRUE(grid->Layout().Filtered(kol));
    auto q = query(std::string("SELECT SUM(Summa) FROM (") + kRows + ") s WHERE Kol <> 1");
    const CubeLayout& l = grid->Layout();
    EXPECT_EQ(*l.AggregateValue(l.DataRowCount() - 1, 0).asMoney(), q->field(0).value().toMoney());
}

TEST_F(CubeViewerTest, EnterOnACellShowsExactlyTheRowsOfThatCell) {
    form->pressKey(ui::vk::Down);  // the second client of the first group
    // The address lists the dimensions from the outside in, so index 0 is GROUPNAME and index 1 is
    // CLIENT, in the order the fixture defined them.
    const CellAddress a = grid->Layout().Address(grid->DataRow(), grid->DataCol());
    const std::string group = grid->Layout().MemberCaption(a.Dimensions[0], a.Members[0]);
    const std::string client = grid->Layout().MemberCaption(a.Dimensions[1], a.Members[1]);
    auto q = std::make_unique<qx::db::ClientDataSet>(source);
    // Selects from the same query the cube was built on, so the expected rows are found without
    // the cube's own index of facts.
    q->setSql(std::string("SELECT Id FROM (") + kRows + ") s WHERE GROUPNAME = :G AND CLIENT = :C ORDER BY Id");
    q->setParam("G", Value(group));
    q->setParam("C", Value(client));
    q->open();
    std::vector<int64_t> expected;
    for (q->first(); !q->eof(); q->next()) expected.push_back(q->field(0).asLargeInt());
    ASSERT_FALSE(expected.empty());
    std::vector<int64_t> shown;
    std::string caption;
    // Must be set up before Return is pressed, because the window is answered while that key is
    // being handled. The action reads the records first, and Escape then closes the window.
    ui::app().responder().whenShown("frmCubeCellRecords").action([&](ui::Form& f) {
        caption = f.caption();
        auto* g = f.find<ui::DataGrid>("dbgRecords");
        ASSERT_NE(g, nullptr);
        qx::db::DataSet* ds = g->dataSource()->dataSet();
        for (ds->first(); !ds->eof(); ds->next()) shown.push_back((*ds)["ID"].asLargeInt());
        EXPECT_TRUE(ds->readOnly());
    }).key(ui::vk::Escape);
    form->pressKey(ui::vk::Return);
    EXPECT_EQ(caption, "Записи ячейки");
    // The window may list the records in another order than the query, so only the set of keys is
    // compared.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
    // A script still waiting would mean the window did not open and its checks did not run.
    EXPECT_EQ(ui::app().responder().pendingScripts(), 0u);
}

TEST_F(CubeViewerTest, CtrlCCopiesTheMarkedCellsAsTabSeparatedText) {
    // Left goes from the first data column to the client column; the two shifted keys then mark a
    // block of two rows by two columns, so header cells are copied along with data. Each line ends
    // in CR and LF, the last one included.
    form->pressKey(ui::vk::Left);
    form->pressKey(ui::vk::Down, ui::shift::Shift);
    form->pressKey(ui::vk::Right, ui::shift::Shift);
    form->pressKey('C', ui::shift::Ctrl);
    const int r = grid->FixedRows();
    const std::string expected = grid->CellText(r, 1) + "\t" + grid->CellText(r, 2) + "\r\n" + grid->CellText(r + 1, 1) +
                                 "\t" + grid->CellText(r + 1, 2) + "\r\n";
    EXPECT_EQ(ui::app().clipboardText(), expected);
}
