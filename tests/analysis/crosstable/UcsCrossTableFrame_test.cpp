/*
 * Drives the cross table frame the way a person would and compares what it shows, asks and stores.
 * Most tests follow one path: makeFrame, LoadGrid for the columns and rows, LoadData for the cells
 * and totals, then edits through VSTFSNewText or keys, and SaveData to write them. Message texts
 * are collected in boxes, and answer holds the reply to a question, so a test clears or sets them
 * just before the step it checks. The first test needs no database and checks the number helpers
 * alone.
 */
#include "analysis/crosstable/UcsCrossTableFrame.h"

#include "CrossTableFixture.h"
#include "platform/ui/RecordingCanvas.h"
#include "support/TempDir.h"
#include "support/XlsxRead.h"
#include "platform/ui/FileDialog.h"
#include "core/data/CommonSql.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace qx::ui;
using Lines = std::vector<std::string>;

namespace cross_table_test {

// TEST_F pastes this name into identifiers, where a qualified name would not compile; the using
// declaration below makes the short name available outside the namespace.
class CrossTableTest : public CrossTableFixture {};

} // namespace cross_table_test

using cross_table_test::CrossTableTest;

TEST(CrossTableRules, NumbersShowInTheirPicturesAndEnteredTextsReadAsNumbers) {
    struct Case {
        double v;
        const char* format;
        const char* text;
    };
    // "#" shows no digit for zero, so 0 gives an empty text and 0.5 under "#.00" has nothing
    // before the point, while "0.00" keeps its zeros. 1234.567 under "#" rounds up to 1235.
    for (Case c : {Case{14, "#", "14"}, Case{0, "#", ""}, Case{5, "#.00", "5.00"}, Case{2.5, "#.00", "2.50"},
                   Case{1234.567, "#", "1235"}, Case{1234.5, "#,##0.00", "1 234.50"},
                   Case{0.5, "#.00", ".50"}, Case{0, "0.00", "0.00"}})
        EXPECT_EQ(CrossTableNumberText(c.v, c.format), c.text) << c.v << " " << c.format;
    // Comma and point both serve as the decimal mark, and spaces are skipped. An empty text counts
    // as 0, which an edit takes as deletion, while nullopt means no number; "5x" is not read as 5.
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
    // Halves go to the even neighbour: 51 of 120 is 42.5 and gives 42, 3 of 8 is 37.5 and gives
    // 38, 1 of 8 is 12.5 and gives 12.
    for (P p : {P{1, 100, 1}, P{51, 120, 42}, P{101, 120, 84}, P{3, 8, 38}, P{1, 8, 12}})
        EXPECT_EQ(CrossTableProgress(p.n, p.total), p.percent) << p.n << "/" << p.total;
}

// Fixes the column layout the other tests count on: 0 spare, 1 tree, 2 code, 3 total, then one
// column per division from 4 on. Columns 0 to 3 are frozen, hence LastFixedColumn 3 but a frozen
// count of 4.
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
    // makeFrame opened the rows; LoadGrid closes them again once the tree is built.
    EXPECT_FALSE(rows->active());
    // Before the values: texts only, leaf data cells empty.
    f.VSTFS->FullExpand();
    EXPECT_EQ(table()[1], "  Продажи|A1|||");

    f.LoadData();
    EXPECT_EQ(f.StatusBar1->panels()[0].text, "Готово");
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(f.ClientDataSet()->indexName(), "IDROW_IDCOLUMN");
    // Group rows add up their articles: 12 + 2 = 14 in the total and 7 + 2 = 9 under Магазин.
    // Totals show as whole numbers and leaf cells with two decimals; a sum of zero shows as
    // nothing.
    EXPECT_EQ(table(), (Lines{"Доходы||14|5|9", "  Продажи|A1|12|5.00|7.00", "  Услуги|A2|2||2.00",
                              "Расходы||10|10|", "  Аренда|A3|10|10.00|", "  Зарплата|A4|||", "доходы||||",
                              "  Проценты|A5|||"}));
}

// Edits go straight to VSTFSNewText, the step that takes an entered text, so no editor or focus is
// needed here.
TEST_F(CrossTableTest, AnEditChangesItsRowAndEveryAncestorByTheDifferenceAndSavesInOneGo) {
    TcsCrossTableFrame& f = makeFrame();
    f.LoadGrid();
    f.LoadData();
    f.VSTFS->FullExpand();
    TVirtualNode* sales = rowOf("Продажи");
    // The difference of +3 goes to the cell's row (12 to 15), the group's total (14 to 17) and the
    // group's sum under Склад (5 to 8). The sums under Магазин stay as they were.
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
    // Takes the 2 away, so the group's 9 under Магазин, already down to 2 after the 7 went,
    // becomes empty.
    f.VSTFSNewText(rowOf("Услуги"), 5, "0");
    f.VSTFSNewText(rowOf("Зарплата"), 4, "0");
    f.VSTFSNewText(rowOf("Зарплата"), 5, "3,5");
    // Sums are kept exact and rounded only for display: 10 + 3.5 = 13.5 shows as 14, and 3.5 alone
    // as 4, while the leaf cell shows 3.50.
    EXPECT_EQ(table(), (Lines{"Доходы||8|8|", "  Продажи|A1|8|8.00|", "  Услуги|A2|||", "Расходы||14|10|4",
                              "  Аренда|A3|10|10.00|", "  Зарплата|A4|4||3.50", "доходы||||", "  Проценты|A5|||"}));
    f.SaveData();
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(f.StatusBar1->panels()[2].text, "");
    // One save carries a changed amount, two deletions and a new row. The new 3.5 reads as 3
    // because stored() cuts decimals, and the row of budget 12 is untouched.
    EXPECT_EQ(stored(), (Lines{"11 21 31 8", "11 23 31 10", "11 24 32 3", "12 21 31 100"}));
    // The new record was given only its budget by onNewRecord, so a positive Id shows that the row
    // received a key on the way to the table.
    EXPECT_GT(value("SELECT Id FROM BUD_OPER WHERE IdArticle = 24").asInt64(), 0);
}

namespace cross_table_test {

// Panel 0 tells the state of a load, 1 the focused position as row and column, 2 whether there are
// unsaved changes, 3 the ids of the focused row and column.
std::string panel(TcsCrossTableFrame& f, int i) { return f.StatusBar1->panels()[size_t(i)].text; }

// Ten more divisions, so that the data columns scroll in a narrow frame.
void moreDivisions() {
    // Codes E0 to E9 sort after D1 and D2, so Склад and Магазин stay at columns 4 and 5. Call this
    // before LoadGrid, which reads the divisions.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO BUD_DEVISION (Id, Code, Name, Status) VALUES (:Id, :Code, :Name, 0)",
                                {{"Id", qx::db::Value(41 + i)},
                                 {"Code", qx::db::Value("E" + std::to_string(i))},
                                 {"Name", qx::db::Value("Отдел " + std::to_string(i))}}));
}

} // namespace cross_table_test

using cross_table_test::moreDivisions;
using cross_table_test::panel;

TEST_F(CrossTableTest, AFlatTableHasOneRowPerRecordAndCountsItsColumnsFromTheFirstFieldColumn) {
    TcsCrossTableFrame& f = makeFrame(false);
    f.LoadGrid();
    f.LoadData();
    // The tree column stays in the header with no width, so the column numbers are the same as in
    // the tree form.
    EXPECT_EQ(f.VSTFS->Header().Column(1).Width(), 0);
    EXPECT_EQ(f.VSTFS->RootNodeCount(), 5);
    EXPECT_EQ(table(), (Lines{"|A1|12|5.00|7.00", "|A2|2||2.00", "|A3|10|10.00|", "|A4|||", "|A5|||"}));
    TVirtualNode* third = f.VSTFS->GetFirst()->NextSibling()->NextSibling();
    std::vector<int> selected;
    f.OnSelectCell = [&](qx::ui::Component*) { selected.push_back(f.IdValueCurrentColumn()); };
    ASSERT_TRUE(f.VSTFS->ChangeFocus(third, 2));
    // Positions count from the first field column, so column 2 is 1 and column 4 is 3. The code
    // column belongs to no division, and its id is given as 0.
    EXPECT_EQ(panel(f, 1), "3 : 1");
    EXPECT_EQ(panel(f, 3), "23 : 0");
    ASSERT_TRUE(f.VSTFS->ChangeFocus(third, 4));
    EXPECT_EQ(panel(f, 1), "3 : 3");
    EXPECT_EQ(panel(f, 3), "23 : 31");
    EXPECT_EQ(f.IdValueCurrentRow(), 23);
    // The spare column and, flat, the tree column take no focus.
    EXPECT_FALSE(f.VSTFS->ChangeFocus(third, 1));
    EXPECT_FALSE(f.VSTFS->ChangeFocus(third, 0));
    EXPECT_EQ(f.VSTFS->FocusedColumn(), 4);
    // The handler ran once for each accepted move, with 0 for the code column and 31 for Склад;
    // the two refused moves did not call it.
    EXPECT_EQ(selected, (std::vector<int>{0, 31}));
}

// Covers both ends of the totals: first no total column at all, then a total column with no data
// columns to add up.
TEST_F(CrossTableTest, WithoutTotalsGroupsShowNothingAndWithoutColumnsEveryTotalIsZero) {
    TcsCrossTableFrame& f = makeFrame();
    f.ShowSum = false;
    f.LoadGrid();
    f.LoadData();
    f.VSTFS->FullExpand();
    EXPECT_EQ(f.VSTFS->Header().ColumnCount(), 5);
    // With the total column gone the data columns start at 3, one earlier than in the other tests,
    // so code must take the first data column from LastFixedColumn and not from a fixed number.
    EXPECT_EQ(f.LastFixedColumn(), 2);
    EXPECT_EQ(table()[0], "Доходы|||");
    EXPECT_EQ(table()[1], "  Продажи|A1|5.00|7.00");

    // Replacing zero characters is an insertion: the condition lands before " order by Code", and
    // as no division has a negative id, the query gives no columns.
    columns->SetSqlText(std::string(kColumnsSql).replace(std::string(kColumnsSql).find(" order"), 0, " where Id < 0"));
    f.ShowSum = true;
    f.LoadGrid();
    f.LoadData();
    f.VSTFS->FullExpand();
    EXPECT_TRUE(f.DataColumns().empty());
    EXPECT_EQ(f.VSTFS->Header().ColumnCount(), 4);
    for (TVirtualNode* n = f.VSTFS->GetFirst(); n; n = f.VSTFS->GetNext(n)) {
        // Sums keeps its first slot, the row's total, even when there are no data columns. The
        // check stops the test before an empty vector would be indexed.
        ASSERT_FALSE(TcsCrossTableFrame::RowData(n)->Sums.empty());
        EXPECT_EQ(TcsCrossTableFrame::RowData(n)->Sums[0], 0.0);
    }
}

// The replies in answer are 1 for yes, 2 for no and 3 for cancel. The node found at the start is
// used after several loads, so this test also relies on LoadData refilling the existing rows
// instead of building new ones.
TEST_F(CrossTableTest, LoadingAgainAsksAboutUnsavedChangesCancelKeepsNoDropsYesSaves) {
    TcsCrossTableFrame& f = makeFrame();
    f.LoadGrid();
    f.LoadData();
    f.VSTFS->FullExpand();
    TVirtualNode* sales = rowOf("Продажи");
    f.VSTFSNewText(sales, 4, "8");
    boxes.clear();
    answer = 3;  // Cancel
    f.LoadData();
    EXPECT_EQ(boxes, Lines{"Данные были изменены. Сохранить перед обновлением?"});
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(table()[1], "  Продажи|A1|15|8.00|7.00");
    answer = 2;  // No: the change goes
    f.LoadData();
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(table()[1], "  Продажи|A1|12|5.00|7.00");
    EXPECT_EQ(stored()[0], "11 21 31 5");
    f.VSTFSNewText(sales, 4, "9");
    answer = 1;  // Yes: saved first
    f.LoadData();
    EXPECT_EQ(stored()[0], "11 21 31 9");
    // 9 + 7 for Продажи and 2 for Услуги make 18, so the saved 9 was read back and the totals were
    // built anew, not added to the old ones.
    EXPECT_EQ(table()[0], "Доходы||18|9|9");
    // Modified taken back by the owner: no question.
    f.VSTFSNewText(sales, 4, "1");
    // Only the flag is taken back. The pending 1 is then dropped by the load, and the row returns
    // to 9 + 7 = 16.
    f.SetModified(false);
    boxes.clear();
    f.LoadData();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(table()[1], "  Продажи|A1|16|9.00|7.00");
}

// Two ways for work to be interrupted: a second load started from inside the first, and a save
// that fails on a row that is gone.
TEST_F(CrossTableTest, ALoadUnderWayRefusesAnotherAndAFailedSaveKeepsEveryChangePending) {
    TcsCrossTableFrame& f = makeFrame();
    f.LoadGrid();
    bool busyInside = false;
    // What the person clicks while the load lets the messages through.
    qx::ui::app().post([&] {
        busyInside = f.Busy();
        f.ToolButtonLoadData->click();
        f.ToolButtonSave->click();
        f.LoadData();
    });
    f.LoadData();
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(f.Busy());
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(panel(f, 0), "Готово");

    f.VSTFS->FullExpand();
    f.VSTFSNewText(rowOf("Аренда"), 4, "11");
    f.VSTFSNewText(rowOf("Проценты"), 4, "6");
    // Another workstation deleted the row meanwhile.
    exec("DELETE FROM BUD_OPER WHERE Id = 104");
    // The edit of Аренда finds no row to update, so the save throws. The new amount for Проценты
    // must not remain in the table either, and both changes stay counted as pending so that they
    // can be saved later.
    EXPECT_THROW(f.SaveData(), std::exception);
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(f.ClientDataSet()->changeCount(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BUD_OPER WHERE IdArticle = 25").asInt64(), 0);
}

// Goes through the form's key handling, so the focus must be on the tree first and each key starts
// from where the last one left the focus.
TEST_F(CrossTableTest, KeysOpenGroupsAndEditLeafCellsAndTheRefusalsSayWhy) {
    TcsCrossTableFrame& f = makeFrame();
    f.LoadGrid();
    f.LoadData();
    TVirtualNode* income = rowOf("Доходы");
    f.VSTFS->setFocus();
    ASSERT_TRUE(f.VSTFS->ChangeFocus(income, 1));
    form->pressKey(vk::Return);
    EXPECT_TRUE(f.VSTFS->Expanded(income));
    form->pressKey(vk::Down);
    TVirtualNode* sales = rowOf("Продажи");
    EXPECT_EQ(f.VSTFS->FocusedNode(), sales);
    form->pressKey(vk::Return);  // a row: its group takes the focus and closes
    EXPECT_EQ(f.VSTFS->FocusedNode(), income);
    EXPECT_FALSE(f.VSTFS->Expanded(income));
    form->pressKey(vk::Return);
    form->pressKey(vk::Down);
    // From the tree column 1, three steps right pass the code and the total and reach column 4,
    // Склад.
    for (int i = 0; i < 3; ++i) form->pressKey(vk::Right);
    ASSERT_EQ(f.VSTFS->FocusedColumn(), 4);
    // A digit opens the editor and is its first key.
    form->pressKey('8', shift::None, U'8');
    ASSERT_TRUE(f.VSTFS->IsEditing());
    // Waiting messages are handled before the text is read, so the editor must hold exactly one
    // "8" by then, neither lost nor doubled.
    qx::ui::app().processMessages();
    EXPECT_EQ(f.VSTFS->Editor()->text(), "8");
    form->typeText("5");
    form->pressKey(vk::Return);
    EXPECT_FALSE(f.VSTFS->IsEditing());
    // The two digits make 85, and 85 + 7 gives the total 92.
    EXPECT_EQ(table()[1], "  Продажи|A1|92|85.00|7.00");
    EXPECT_EQ(panel(f, 2), "Изменено");
    // F2 shows the value; Esc keeps it.
    form->pressKey(vk::F2);
    ASSERT_TRUE(f.VSTFS->IsEditing());
    EXPECT_EQ(f.VSTFS->Editor()->text(), "85.00");
    form->typeText("1");
    form->pressKey(vk::Escape);
    EXPECT_EQ(table()[1], "  Продажи|A1|92|85.00|7.00");
    // Without the spreadsheet style a digit is only a digit.
    f.MSExcelEditStyle = false;
    form->pressKey('3', shift::None, U'3');
    EXPECT_FALSE(f.VSTFS->IsEditing());

    // Three refusals follow in the order of the expected texts: a group row, a read-only frame,
    // and cells that are not loaded. ReadOnly is still set in the last step, so the missing data
    // is reported ahead of it.
    boxes.clear();
    ASSERT_TRUE(f.VSTFS->ChangeFocus(income, 4));
    form->pressKey(vk::F2);
    f.ReadOnly = true;
    ASSERT_TRUE(f.VSTFS->ChangeFocus(sales, 4));
    form->pressKey(vk::F2);
    f.ClientDataSet()->close();
    form->pressKey(vk::Return);
    EXPECT_FALSE(f.VSTFS->IsEditing());
    EXPECT_EQ(boxes, (Lines{"Эта строка не предназначена для редактирования.", "Данные открыты только для чтения.",
                            "Редактирование невозможно. Необходимо загрузить данные."}));
}

// The extra divisions give twelve data columns, more than the form can show beside the frozen
// ones.
TEST_F(CrossTableTest, LeftFromTheFirstShownDataColumnScrollsWhileTheMouseMayEnterTheFrozenOnes) {
    moreDivisions();
    TcsCrossTableFrame& f = makeFrame();
    form->setClientSize(800, 400);
    f.LoadGrid();
    f.LoadData();
    f.VSTFS->FullExpand();
    f.VSTFS->setFocus();
    const int first = f.LastFixedColumn() + 1;
    TVirtualNode* sales = rowOf("Продажи");
    // After two steps of scrolling, the focused column first + 2 is the leftmost data column in
    // view. Each Left must then bring one hidden column back instead of jumping to the frozen
    // total column.
    ASSERT_TRUE(f.VSTFS->ChangeFocus(sales, first + 2));
    f.VSTFS->scroll(qx::ui::ScrollBarKind::Horizontal, qx::ui::ScrollCode::LineDown, 0);
    f.VSTFS->scroll(qx::ui::ScrollBarKind::Horizontal, qx::ui::ScrollCode::LineDown, 0);
    ASSERT_EQ(f.VSTFS->FreezeScrollPos(), 2);
    form->pressKey(vk::Left);
    EXPECT_EQ(f.VSTFS->FocusedColumn(), first + 1);
    EXPECT_EQ(f.VSTFS->FreezeScrollPos(), 1);
    form->pressKey(vk::Left);
    EXPECT_EQ(f.VSTFS->FocusedColumn(), first);
    EXPECT_EQ(f.VSTFS->FreezeScrollPos(), 0);
    form->pressKey(vk::Left);  // next to it: the total column
    EXPECT_EQ(f.VSTFS->FocusedColumn(), f.LastFixedColumn());
    // Scrolled out, a click reaches the frozen columns.
    f.VSTFS->scroll(qx::ui::ScrollBarKind::Horizontal, qx::ui::ScrollCode::Bottom, 0);
    ASSERT_TRUE(f.VSTFS->ChangeFocus(sales, f.VSTFS->VisibleColumns().back()));
    // The cell's rectangle is in the tree's coordinates and clickAt takes the form's, so the point
    // goes through screen coordinates. Five pixels in from the corner keep it inside the cell.
    Rect code = f.VSTFS->GetDisplayRect(sales, 2);
    Point at = f.VSTFS->clientToScreen({code.left + 5, code.top + 5});
    Point local = form->screenToClient(at);
    form->clickAt(local.x, local.y);
    EXPECT_EQ(f.VSTFS->FocusedColumn(), 2);
}

TEST_F(CrossTableTest, TitlesSortAndACtrlReleaseGivesTheDataColumnsOneWidth) {
    moreDivisions();
    TcsCrossTableFrame& f = makeFrame();
    form->setClientSize(1400, 400);
    f.LoadGrid();
    f.LoadData();
    // Follows siblings only, so the list holds the top level groups and not their articles.
    auto order = [&] {
        std::vector<std::string> out;
        for (TVirtualNode* n = f.VSTFS->GetFirst(); n; n = n->NextSibling()) out.push_back(TcsCrossTableFrame::RowData(n)->Texts[0]);
        return out;
    };
    const int y = f.VSTFS->HeaderHeight() / 2;
    // Twenty pixels in from the left keep the click on the title and away from the edge, where a
    // press would start resizing.
    auto titleAt = [&](int column) {
        Point p = form->screenToClient(f.VSTFS->clientToScreen({f.VSTFS->ColumnLeft(column) + 20, y}));
        return p;
    };
    Point store = titleAt(4);  // "Склад": the groups by their totals there
    form->clickAt(store.x, store.y);
    // The sums under Склад are 0 for "доходы", 5 for "Доходы" and 10 for "Расходы"; the second
    // click on the same title turns the order round.
    EXPECT_EQ(order(), (Lines{"доходы", "Доходы", "Расходы"}));
    form->clickAt(store.x, store.y);
    EXPECT_EQ(order(), (Lines{"Расходы", "Доходы", "доходы"}));
    EXPECT_EQ(f.VSTFS->Header().SortDirection(), TSortDirection::sdDescending);

    // The right edge of the first data column, dragged 40 further; released with Ctrl.
    const auto& data = f.DataColumns();
    Point edge = form->screenToClient(f.VSTFS->clientToScreen({f.VSTFS->ColumnRight(data[0]->Index()), y}));
    form->dragMouse(edge, {edge.x + 40, edge.y});
    // The drag alone widens one column from 80 to 120 and only remembers its index. The next
    // release with Ctrl uses that index to give the width to the others.
    EXPECT_EQ(f.PendingResizeColumn(), data[0]->Index());
    EXPECT_EQ(data[1]->Width(), 80);
    form->mouseDownAt(store.x, store.y);
    form->mouseUpAt(store.x, store.y, MouseButton::Left, shift::Ctrl);
    // The loop stops one short on purpose: the last data column keeps its 80, as the check after
    // it shows. Afterwards -1 means that no resize is waiting.
    for (size_t k = 0; k + 1 < data.size(); ++k) EXPECT_EQ(data[k]->Width(), 120) << k;
    EXPECT_EQ(data.back()->Width(), 80);
    EXPECT_EQ(f.PendingResizeColumn(), -1);
}

TEST_F(CrossTableTest, CellsAreColouredByWhatTheyHoldAndTheOwnerColoursOnlyWithASelectHandler) {
    TcsCrossTableFrame& f = makeFrame();
    f.LoadGrid();
    f.VSTFS->FullExpand();
    TVirtualNode* sales = rowOf("Продажи");
    TVirtualNode* services = rowOf("Услуги");
    // Paints the whole tree on a recording canvas and takes the fill at the middle of the cell. It
    // paints afresh on each call, so a change of focus, data or handler shows at once.
    auto colourAt = [&](TVirtualNode* n, int column) {
        RecordingCanvas canvas({f.VSTFS->width(), f.VSTFS->height()});
        f.VSTFS->paint(canvas);
        Rect r = f.VSTFS->GetDisplayRect(n, column);
        const auto* fill = canvas.fillAt(r.left + r.width / 2, r.top + r.height / 2);
        return fill ? fill->color : color::None;
    };
    // Before LoadData, leaf cells have a colour of their own, which tells "not loaded" from
    // "loaded but empty"; after it they take the tree's colour.
    EXPECT_EQ(colourAt(sales, 4), kCrossNotLoadedColor);
    EXPECT_EQ(colourAt(sales, 2), kCrossFixedColor);
    EXPECT_EQ(colourAt(rowOf("Доходы"), 4), kCrossFixedColor);
    f.LoadData();
    EXPECT_EQ(colourAt(sales, 4), f.VSTFS->color());
    ASSERT_TRUE(f.VSTFS->ChangeFocus(sales, 4));
    EXPECT_EQ(colourAt(sales, 5), kCrossFocusedRowColor);
    EXPECT_EQ(colourAt(sales, 2), kCrossFocusedRowColor);
    EXPECT_EQ(colourAt(sales, 4), color::Highlight);
    f.OnPaintCell = [](qx::ui::Component*, int idRow, int, bool, Color& background, Color& font) {
        if (idRow == 22) background = color::Red;
        font = color::Blue;
    };
    // The paint handler is set but has no effect until OnSelectCell is set too. Услуги has id 22,
    // the row the handler paints red.
    EXPECT_EQ(colourAt(services, 4), f.VSTFS->color());
    f.OnSelectCell = [](qx::ui::Component*) {};
    EXPECT_EQ(colourAt(services, 4), color::Red);
}

// The height is measured while painting, so the value before must be read after LoadGrid and
// before the first paint.
TEST_F(CrossTableTest, MultiLineTitlesGrowTheHeaderAndCaptionsMayJoinSeveralFields) {
    TcsCrossTableFrame& f = makeFrame();
    f.DataColumnWidth = 40;
    f.LoadGrid();
    const int before = f.VSTFS->Header().Height();
    RecordingCanvas canvas({f.VSTFS->width(), f.VSTFS->height()});
    f.VSTFS->paint(canvas);
    EXPECT_GT(f.VSTFS->Header().Height(), before);
    EXPECT_GE(f.HeaderSizingColumn(), 0);
    bool magazine = false;
    // The title must arrive as one whole text: a single word is not split, even in a column only
    // 40 wide.
    for (const auto& i : canvas.items()) magazine |= i.op == RecordingCanvas::Op::Text && i.text == "Магазин";
    EXPECT_TRUE(magazine);

    f.FieldNamesForColumn = {"CODE", "NAME"};
    f.LoadGrid();
    const auto& c = *f.DataColumns()[0];
    // With FieldNamesForColumn filled, the title comes from those fields, joined by a carriage
    // return, even though FieldNameForColumn is still set. The hint carries the same text.
    EXPECT_EQ(c.Text(), "D1\rСклад");
    EXPECT_EQ(c.Hint(), "D1\rСклад");
    EXPECT_EQ(c.Style(), TVirtualTreeColumnStyle::vsText);
}

// One field is cleared for each button: the amount's name stops the loading of data, the row id
// the building of the table.
TEST_F(CrossTableTest, TheButtonsSayWhatIsMissingAndTheFrameLetsGoOfAFreedDataSet) {
    TcsCrossTableFrame& f = makeFrame();
    f.FieldNameForData.clear();
    f.FieldIdForRow.clear();
    boxes.clear();
    f.ToolButtonLoadData->click();
    f.ToolButtonLoadTableClick();
    EXPECT_EQ(boxes, (Lines{"Не указаны DataSetData, FieldNameData, FieldIdForRowInData или FieldIdForRowInData.",
                            "Не указаны FieldsForTree, IDNameColumn, IDNameRow, FieldNameColumn, DataSetRows или DataSetColumns."}));
    EXPECT_FALSE(f.VSTFS->visible());
    // Frees the query while the frame still refers to it. The frame must then report null, and
    // with the row id restored the missing columns are the only reason left for the refusal.
    columns.reset();
    EXPECT_EQ(f.DataSetColumns(), nullptr);
    f.FieldIdForRow = "ID";
    boxes.clear();
    f.ToolButtonLoadTableClick();
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(CrossTableTest, TheExportWritesTheTableAsShownWithGroupRowsTotalsAndCells) {
    TcsCrossTableFrame& f = makeFrame();
    f.LoadGrid();
    f.LoadData();
    f.VSTFS->FullExpand();
    f.VSTFS->SetExpanded(rowOf("доходы"), false);
    qx::test::TempDir dir;
    const std::string file = (dir / "Бюджет.xlsx").string();
    f.ExportToFile(file);
    // In what the reader returns, a number carries a "#" and a text does not, so "14#" shows that
    // the total was written as a number and not as its displayed text. The spare column is not
    // exported: the tree is column A.
    auto cells = qx::test::xlsxCells(qx::test::readFile(file), true);
    EXPECT_EQ(cells["A1"], "Дерево");
    EXPECT_EQ(cells["B1"], "Код");
    EXPECT_EQ(cells["C1"], "Итого");
    EXPECT_EQ(cells["D1"], "Склад");
    EXPECT_EQ(cells["E1"], "Магазин");
    EXPECT_EQ(cells["A2"], "Доходы");
    EXPECT_EQ(cells["C2"], "14#");
    EXPECT_EQ(cells["D2"], "5#");
    EXPECT_EQ(cells["A3"], "  Продажи");
    EXPECT_EQ(cells["B3"], "A1");
    EXPECT_EQ(cells["C3"], "12#");
    EXPECT_EQ(cells["E3"], "7#");
    EXPECT_EQ(cells.count("D4"), 0u);  // Услуги has nothing at the store
    // The title is row 1, Доходы with two articles takes 2 to 4, Расходы with two takes 5 to 7, so
    // "доходы" is row 8. Its article would be row 9 if the group were open.
    EXPECT_EQ(cells["A8"], "доходы");
    EXPECT_EQ(cells.count("A9"), 0u);  // its rows are closed

    // The button asks for the file and says where it is.
    qx::ui::FileDialogRequest seen;
    // Stands in for the file dialog: it keeps a copy of the request as it came, then fills in a
    // name, leaves the box for opening the file unticked, and accepts.
    auto previous = qx::ui::setFileDialogRunner([&](qx::ui::FileDialogRequest& r) {
        seen = r;
        r.fileName = (dir / "Кнопка.xlsx").string();
        r.checked = false;
        return true;
    });
    boxes.clear();
    f.ToolButtonExportExcel->click();
    // The runner refers to locals of this test, so the previous one is put back as soon as the
    // click is done.
    qx::ui::setFileDialogRunner(previous);
    EXPECT_EQ(seen.checkBoxCaption, "Открыть файл после сохранения");
    EXPECT_TRUE(std::filesystem::exists(dir / "Кнопка.xlsx"));
    EXPECT_EQ(boxes, Lines{"Cоздан файл: \"" + (dir / "Кнопка.xlsx").string() + "\""});
}

// Walks through the failures in the order the work is done: a missing column field, columns that
// do not open, rows that do not open, then a missing field of the cells.
TEST_F(CrossTableTest, FailedOpeningsAndMissingFieldsEndTheBuildOrTheLoadWithTheirTexts) {
    TcsCrossTableFrame& f = makeFrame();
    f.FieldNameForColumn = "CAPTION";
    boxes.clear();
    f.LoadGrid();
    EXPECT_EQ(boxes, Lines{"Не найдено поле FieldIdForColumn или FieldNameForColumn"});
    // A missing field ends the build with the same status text as a query that cannot be opened;
    // only the message box tells the two apart.
    EXPECT_EQ(panel(f, 0), "Ошибка открытия DataSetColumns");
    EXPECT_FALSE(f.VSTFS->visible());
    f.FieldNameForColumn = "NAME";
    columns->SetSqlText("select Id, Name from NO_SUCH_TABLE");
    f.LoadGrid();
    EXPECT_EQ(panel(f, 0), "Ошибка открытия DataSetColumns");
    columns->SetSqlText(kColumnsSql);
    rows->SetSqlText("select a.Id, a.Code, a.Name, a.Name as GroupName from NO_SUCH_TABLE a");
    f.LoadGrid();
    EXPECT_EQ(panel(f, 0), "Ошибка открытия DataSetRows");
    // The columns are made before the rows are read, so a failure of the rows leaves both
    // divisions in the header.
    EXPECT_EQ(f.DataColumns().size(), 2u);  // the columns made so far stay

    rows->SetSqlText(kRowsSql);
    // Opened again first, as makeFrame does, because the rows' fields must be known when the grid
    // is built.
    rows->open();
    f.LoadGrid();
    f.FieldNameForData = "AMOUNT";
    boxes.clear();
    f.LoadData();
    EXPECT_EQ(boxes, Lines{"Не найдено поле FieldIdForRowInData, FieldIdForColumnInData, или FFieldNameForData"});
    EXPECT_EQ(panel(f, 0), "Ошибка загрузки данных");
    // A failed load leaves the frame marked as modified although nothing was typed, and the cells
    // closed. That is why the next load asks its question, answered here with no.
    EXPECT_TRUE(f.Modified());
    EXPECT_FALSE(f.ClientDataSet()->active());
    // The next load asks to save first, as after any failed load.
    f.FieldNameForData = "SUMMA";
    boxes.clear();
    answer = 2;
    f.LoadData();
    EXPECT_EQ(boxes, Lines{"Данные были изменены. Сохранить перед обновлением?"});
    EXPECT_EQ(panel(f, 0), "Готово");
}

TEST_F(CrossTableTest, TheFrameClosesTheDataSetsItWasGivenWhenItGoes) {
    TcsCrossTableFrame& f = makeFrame();
    f.LoadGrid();
    f.LoadData();
    // LoadGrid left the rows closed, so they are opened again; otherwise the later check could not
    // tell whether the frame had closed them. After free() neither f nor the fixture's frame
    // pointer may be used, but both queries belong to the fixture and can still be asked.
    rows->open();
    ASSERT_TRUE(columns->active());
    f.free();
    EXPECT_FALSE(rows->active());
    EXPECT_FALSE(columns->active());
}
