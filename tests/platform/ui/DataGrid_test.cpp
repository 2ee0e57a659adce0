/*
 * Drives a DataGrid through a form in the test process and checks that grid and dataset stay in
 * step. The base fixture puts three records behind a DataSource and shows them in a grid. A second
 * fixture extends it to five goods and turns grid mode off, so that the grid sorts, filters and
 * groups its own rows, while a third reads a thousand rows from a Firebird server in packets.
 * Tests act from either side, by keys, clicks or dataset calls, and read the result back from the
 * other. Grids are destroyed by resetting the application before the datasets they point to go out
 * of scope.
 */
#include "platform/ui/DataGrid.h"

#include "UiTestSupport.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FbQuerySource.h"
#include "platform/ui/ServerGoods.h"

using namespace qx::ui;
using qx::ui::test::UiTest;
namespace db = qx::db;

namespace {

// Field order doubles as column order while no columns are added in code: 0 is ID, 1 NAME, 2 KOL,
// 3 SUMMA. Tests address cells by these numbers, so a field inserted in the middle shifts their
// expectations.
struct GridTest : UiTest {
    db::ClientDataSet ds;
    // Keeps the address of ds, so it is declared after it: members are built in this order and
    // destroyed in reverse.
    db::DataSource src{&ds};
    Form* form = nullptr;
    DataGrid* grid = nullptr;

    // The base set-up comes first because app() is used below. Fields must be defined before
    // createDataSet(). Appending leaves the cursor on the newest record, hence first() before the
    // grid is attached: tests count on starting at row 0, "Молоко".
    void SetUp() override {
        UiTest::SetUp();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 30);
        ds.addFieldDef("KOL", db::FieldType::Float);
        ds.addFieldDef("SUMMA", db::FieldType::Currency);
        ds.createDataSet();
        add(1, "Молоко", 2, "91.00");
        add(2, "Хлеб", 1, "30.50");
        add(3, "Масло", 3, "360.3700");
        ds.first();
        form = app().createForm<Form>("frmList");
        grid = form->add<DataGrid>("grdList");
        grid->setDataSource(&src);
    }
    void TearDown() override {
        app().reset();  // the grid goes before the source and the dataset
        UiTest::TearDown();
    }
    // Money goes in as text, so it reaches the currency field without passing through a binary
    // double. post() completes each record before the next append().
    void add(int id, const char* name, double kol, const char* summa) {
        ds.append();
        ds["ID"].setAsInteger(id);
        ds["NAME"].setAsString(name);
        ds["KOL"].setAsFloat(kol);
        ds["SUMMA"].setAsString(summa);
        ds.post();
    }
    // Reads through cellText(), so the result is in displayed order and includes whatever sorting
    // is in force; comparing one column is enough to check the order of whole rows.
    std::vector<std::string> column(int col) {
        std::vector<std::string> out;
        for (int r = 0; r < grid->rowCount(); ++r) out.push_back(grid->cellText(r, col));
        return out;
    }
};

// No column was added, so the grid makes one per field and titles it with the field name. The
// money column is aligned right without being told to.
TEST_F(GridTest, ShowsTheRowsOfItsDatasetInColumnsMadeFromTheFields) {
    ASSERT_EQ(grid->columnCount(), 4);
    EXPECT_TRUE(grid->defaultColumns());
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Молоко", "Хлеб", "Масло"}));
    EXPECT_EQ(grid->column(1)->title(), "NAME");
    EXPECT_EQ(grid->column(3)->alignment(), Alignment::Right);
}

// The first addColumn() discards the four automatic columns, which is why the count is 2 and not
// 6.
TEST_F(GridTest, ColumnsBuiltInCodeReplaceTheDefaultOnes) {
    grid->addColumn("NAME", "Наименование", 200);
    grid->addColumn("SUMMA", "Сумма", 90);
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->column(0)->title(), "Наименование");
    // Cell addresses are row first, then column: row 2 is the third record and column 0 is now
    // NAME, which was column 1 among the defaults.
    EXPECT_EQ(grid->cellText(2, 0), "Масло");
    ds.close();
    ds.createDataSet();  // reopening keeps columns made in code
    EXPECT_EQ(grid->columnCount(), 2);
}

TEST_F(GridTest, FollowsTheDatasetCursorBothWays) {
    EXPECT_EQ(grid->focusedRow(), 0);
    // Moving the dataset must move the focus, and further down moving the focus must move the
    // dataset. Both directions are checked in one test because each side reacts to the other's
    // change.
    ds.next();
    EXPECT_EQ(grid->focusedRow(), 1);
    ds.last();
    EXPECT_EQ(grid->focusedRow(), 2);
    grid->setFocusedRow(0);
    EXPECT_EQ(ds["NAME"].asString(), "Молоко");
    // Keys move the dataset too.
    form->show();
    // Keys are delivered to the form's active control, so the tests that press them show the form
    // and focus the grid beforehand.
    grid->setFocus();
    form->pressKey(vk::Down);
    EXPECT_EQ(ds["ID"].asInteger(), 2);
    form->pressKey(vk::End, shift::Ctrl);
    EXPECT_EQ(ds["ID"].asInteger(), 3);
    EXPECT_EQ(form->activeControl(), grid);  // arrows stay in the grid
}

TEST_F(GridTest, SeesNewAndDeletedRecords) {
    std::vector<Change> changes;
    // The helper posts the record and leaves the cursor on it, so the grid has to pick up both the
    // longer row count and the new position, index 3.
    add(4, "Соль", 1, "12");
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->focusedRow(), 3);
    // Deletes the current record, the one just added, so the three original rows remain.
    ds.deleteRecord();
    EXPECT_EQ(grid->rowCount(), 3);
}

TEST_F(GridTest, DownOnTheLastRowAppendsOnlyWhenEditingIsAllowed) {
    form->show();
    grid->setFocus();
    // Down has to start on the last record; from an earlier row it would just move and never reach
    // the append rule.
    ds.last();
    grid->setRestrictAppend(true);
    form->pressKey(vk::Down);
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    grid->setRestrictAppend(false);
    form->pressKey(vk::Down);
    EXPECT_EQ(ds.state(), db::DataSetState::Insert);
    // The row being inserted counts as a displayed row before it has been posted.
    EXPECT_EQ(grid->rowCount(), 4);
    form->pressKey(vk::Up);  // an untouched new row goes away again
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(grid->rowCount(), 3);
}

// Follows a cell edit through its stages: typing opens the editor with the typed text replacing
// the old value, Enter moves the text into the field and closes the editor, and the record stays
// in Edit state until something posts it.
TEST_F(GridTest, TypingEditsTheFocusedCellAndEnterWritesIt) {
    form->show();
    grid->setFocus();
    grid->setFocusedColumn(1);
    form->typeText("Кефир");
    EXPECT_TRUE(grid->editorMode());
    form->pressKey(vk::Return);
    EXPECT_FALSE(grid->editorMode());
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
    EXPECT_EQ(ds["NAME"].asString(), "Кефир");
    // Posting ends the edit left open by Enter, so the read-only check below starts from a record
    // at rest.
    ds.post();
    grid->setReadOnly(true);
    form->typeText("x");
    EXPECT_FALSE(grid->editorMode());
}

// Both hooks are called per cell with the column and the displayed row. The text or style arrives
// by reference already filled in, so a handler that does nothing leaves the normal look, and one
// that appends builds on the field's own text.
TEST_F(GridTest, TextAndColourHooksDecidePerCell) {
    grid->OnGetCellText = [](const GridColumn& c, int row, std::string& text) {
        if (c.fieldName() == "NAME" && row == 1) text += " *";
    };
    grid->OnGetCellStyle = [](const GridColumn& c, int row, CellStyle& s) {
        if (c.fieldName() == "SUMMA" && row == 2) s.background = color::Red;
    };
    // Only row 1 of NAME meets the condition: "Хлеб" becomes "Хлеб *", while row 0 of the same
    // column keeps its text.
    EXPECT_EQ(grid->cellText(1, 1), "Хлеб *");
    EXPECT_EQ(grid->cellText(0, 1), "Молоко");
    EXPECT_EQ(grid->cellStyle(2, 3).background, color::Red);
    EXPECT_NE(grid->cellStyle(1, 3).background, color::Red);
}

// Clicking the column that is already sorted flips its direction; the column's own texts show the
// order after each click.
TEST_F(GridTest, ATitleClickSortsAndASecondOneReverses) {
    grid->titleClick(1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Масло", "Молоко", "Хлеб"}));
    grid->titleClick(1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Хлеб", "Молоко", "Масло"}));
    EXPECT_TRUE(grid->sortDescending());
    // A handler may refuse (or sort the query itself).
    grid->OnSort = [](Component*, GridColumn&, bool, bool& allow) { allow = false; };
    // With the handler refusing, the click on ID must leave both the sorted column (1) and the
    // descending row order as they were.
    grid->titleClick(0);
    EXPECT_EQ(grid->sortColumn(), 1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Хлеб", "Молоко", "Масло"}));
}

// Sums a currency column and a float column side by side: the first is compared as an exact scaled
// integer, the second as a double. A column with no footer kind gives empty text.
TEST_F(GridTest, FooterSumsMoneyExactly) {
    grid->setShowFooter(true);
    grid->column(3)->setFooterKind(FooterKind::Sum);
    grid->column(2)->setFooterKind(FooterKind::Sum);
    grid->column(0)->setFooterKind(FooterKind::Count);
    // Currency carries four decimals, so 481.87 is read as the integer 4818700, and no rounding
    // tolerance is needed.
    EXPECT_EQ(grid->footerValue(3).asScaled4(), 4818700);  // 91 + 30.5 + 360.37
    EXPECT_DOUBLE_EQ(grid->footerValue(2).asDouble(), 6.0);
    EXPECT_EQ(grid->footerValue(0).asInt64(), 3);
    EXPECT_EQ(grid->footerText(1), "");
}

// Marks belong to records, not to row positions. Rows 0 and 2 are marked; after sorting by name
// those records stand at 0 and 1. Marks kept by position would leave row 2 marked and row 1 clear.
TEST_F(GridTest, MarksFollowTheRecordsThroughSorting) {
    grid->setMultiSelect(true);
    form->show();
    grid->setFocus();
    form->pressKey(vk::Space, shift::Ctrl);  // Молоко
    ds.last();
    form->pressKey(vk::Space, shift::Ctrl);  // Масло
    EXPECT_EQ(grid->markedCount(), 2);
    grid->titleClick(1);  // Масло, Молоко, Хлеб
    EXPECT_TRUE(grid->isRowMarked(0));
    EXPECT_TRUE(grid->isRowMarked(1));
    EXPECT_FALSE(grid->isRowMarked(2));
    grid->clearMarks();
    EXPECT_EQ(grid->markedCount(), 0);
}

// A goods list with suppliers, for the default mode: the grid sorts,
// filters and groups its own view.
struct ViewTest : GridTest {
    // Rebuilds the inherited dataset with two more fields. It is closed before the definitions
    // change, and createDataSet() starts it empty, so the three base records are gone and the five
    // below are the whole content. The columns are then set up as 0 NAME, 1 SUMMA, 2 SUPPLIER, 3
    // DONE; ID and KOL have no column unless a test adds one.
    void SetUp() override {
        GridTest::SetUp();
        ds.close();
        ds.addFieldDef("SUPPLIER", db::FieldType::String, 20);
        ds.addFieldDef("DONE", db::FieldType::Integer);
        ds.createDataSet();
        row(1, "Молоко", 2, "91", "Ромашка", 1);
        row(2, "Хлеб", 1, "30.5", "Колос", 0);
        // The empty braces make a null DONE, which differs from the 0 of an unticked record and
        // lets tests cover both.
        row(3, "Масло", 3, "360.37", "Ромашка", {});
        row(4, "Батон", 5, "100", "Колос", 1);
        row(5, "Кефир", 1, "45", "Ромашка", 0);
        ds.first();
        grid->clearColumns();
        grid->addColumn("NAME", "Наименование", 150);
        grid->addColumn("SUMMA", "Сумма", 80)->setFooterKind(FooterKind::Sum);
        grid->addColumn("SUPPLIER", "Поставщик", 100);
        grid->addColumn("DONE", "Готово", 50)->setCheckBox(true);
        // Switched last, once the rows and columns are in place; from here sorting and filtering
        // work on the grid's view and leave the dataset's order alone.
        grid->setGridMode(false);
    }
    // Values are matched to fields by position, so this list has to keep the order of the field
    // definitions: the four from the base fixture, then SUPPLIER and DONE.
    void row(int id, const char* name, double kol, const char* summa, const char* supplier, db::Value done) {
        ds.appendRecord({id, name, kol, summa, supplier, done});
    }
    // What the rows show: data rows by name, groups and footers by their text.
    std::vector<std::string> shown() {
        // Turns the visible rows into one list of strings, so that a single comparison checks
        // their kinds, order and content. Prefixes tell the kinds apart: "[...]" for a group row,
        // "=" for a group footer, "  #" for the titles of a detail level, two spaces for a detail
        // row, none for data.
        std::vector<std::string> out;
        for (int r = 0; r < grid->rowCount(); ++r) {
            switch (grid->rowKind(r)) {
            case DataGrid::RowKind::Group: out.push_back("[" + grid->groupText(r) + "]"); break;
            // Takes column 1, SUMMA, because the fixture gives a footer to that column; a test
            // that moves columns would read something else here.
            case DataGrid::RowKind::GroupFooter: out.push_back("=" + grid->cellText(r, 1)); break;
            case DataGrid::RowKind::Data: out.push_back(grid->cellText(r, 0)); break;
            case DataGrid::RowKind::DetailTitle:
            case DataGrid::RowKind::Detail: {
                std::string line = grid->rowKind(r) == DataGrid::RowKind::Detail ? "  " : "  #";
                // Joins the detail cells with "|", leaving it out before the first, as in "
                // ГТД-1|1.5".
                for (int c = 0; c < int(grid->detailColumns().size()); ++c) line += (c ? "|" : "") + grid->detailText(r, c);
                out.push_back(line);
                break;
            }
            }
        }
        return out;
    }
};

TEST_F(GridTest, ColumnsAreNamedComponentsThatMoveWithinTheirBands) {
    grid->clearColumns();
    auto* name = grid->createColumn("colName");
    name->setFieldName("NAME");
    grid->addColumn("KOL", "Кол-во", 60);
    grid->addColumn("SUMMA", "Сумма", 90);
    // The lookup ignores case: the column was created as "colName" and is found as "COLNAME".
    EXPECT_EQ(grid->columnByName("COLNAME"), name);
    EXPECT_EQ(grid->findComponent("colName"), name);
    name->setProperty("Width", 120);
    EXPECT_EQ(name->width(), 120);
    // No caption was set on this column, so it answers with its field name.
    EXPECT_EQ(name->property("Caption").asString(), "NAME");

    // Inserting at 1 gives NAME, ID, KOL, SUMMA. That puts SUMMA at index 3, and moving it to 0
    // gives the order checked below.
    auto* id = grid->insertColumn(1, "ID", "Код", 40);
    EXPECT_EQ(id->index(), 1);
    grid->column(3)->setIndex(0);  // SUMMA first
    std::vector<std::string> order;
    for (GridColumn* c : grid->visibleColumns()) order.push_back(c->fieldName());
    EXPECT_EQ(order, (std::vector<std::string>{"SUMMA", "NAME", "ID", "KOL"}));

    // The frozen band leads and does not scroll; a main column that is
    // scrolled out has no place on screen.
    grid->setBounds(0, 0, 300, 200);
    grid->setFixedColumnCount(1);
    // Freezing one column puts the leading one, SUMMA, into band 0. KOL, then at index 3, asks for
    // index 0 but may not cross into that band, so it lands at 1: SUMMA, KOL, NAME, ID.
    EXPECT_EQ(grid->column(0)->band(), 0);
    EXPECT_EQ(grid->fixedColumnCount(), 1);
    grid->column(3)->setIndex(0);  // stays behind the frozen band
    EXPECT_EQ(grid->column(1)->fieldName(), "KOL");
    int dataLeft = grid->dataArea().left;
    EXPECT_EQ(grid->columnLeft(0), dataLeft);
    EXPECT_EQ(grid->columnLeft(1), dataLeft + 90);
    // The argument counts scrolled-off columns within the main band, not from the start of the
    // grid: 1 hides KOL and makes NAME the first to scroll into view. KOL then reports -1, and
    // NAME takes its place right after the 90 pixels of frozen SUMMA.
    grid->setLeftColumn(1);
    EXPECT_EQ(grid->columnLeft(0), dataLeft);
    EXPECT_EQ(grid->columnLeft(1), -1);
    EXPECT_EQ(grid->columnLeft(2), dataLeft + 90);
    name->free();
    // Freeing the component also takes it out of the grid's column list; the pointer must not be
    // used after this.
    EXPECT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->columnByField("NAME"), nullptr);
}

// A plain click makes its column the sole sort, Shift adds a column or flips one already in the
// sort, and Ctrl removes one. In grid mode the outcome is handed to the dataset as
// indexFieldNames, with the columns in the order they were added and DESC after a descending one.
TEST_F(GridTest, TitleClicksMarkOneOrSeveralColumnsAndGridModeHandsTheSortToTheDataSet) {
    grid->titleClick(1);                // NAME ascending
    grid->titleClick(2, shift::Shift);  // then KOL
    grid->titleClick(2, shift::Shift);  // KOL descending
    EXPECT_EQ(ds.indexFieldNames(), "NAME;KOL DESC");
    EXPECT_EQ(grid->column(1)->sortIndex(), 0);
    EXPECT_EQ(grid->column(2)->sortIndex(), 1);
    EXPECT_EQ(grid->column(2)->sortOrder(), SortOrder::Descending);
    grid->titleClick(1, shift::Ctrl);   // NAME out of the sort
    EXPECT_EQ(grid->column(1)->sortOrder(), SortOrder::None);
    // With NAME out, KOL moves up from second sort position to first and keeps its direction.
    EXPECT_EQ(grid->column(2)->sortIndex(), 0);
    EXPECT_EQ(ds.indexFieldNames(), "KOL DESC");
    grid->titleClick(3);                // a plain click: the only sort
    EXPECT_EQ(grid->sortedColumns(), std::vector<GridColumn*>{grid->column(3)});
    // A refused sort keeps the marks it found.
    grid->OnSort = [](Component*, GridColumn&, bool, bool& allow) { allow = false; };
    // Shift would normally add NAME to the sort; the refusal must leave the marks, as well as the
    // dataset's index, at SUMMA alone.
    grid->titleClick(1, shift::Shift);
    EXPECT_EQ(grid->sortedColumns(), std::vector<GridColumn*>{grid->column(3)});
    EXPECT_EQ(ds.indexFieldNames(), "SUMMA");
}

TEST_F(ViewTest, TheViewSortsWithoutTouchingTheDataSet) {
    grid->titleClick(1, shift::None);       // SUMMA
    // Money sorts by value: 30.5, 45, 91, 100, 360.37. Compared as text, 100 would come first.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Хлеб", "Кефир", "Молоко", "Батон", "Масло"}));
    grid->titleClick(2, shift::None);       // SUPPLIER, then
    grid->titleClick(0, shift::Shift);      // NAME
    // Supplier decides first, so the two "Колос" goods lead, and names order the rows within each
    // supplier.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Батон", "Хлеб", "Кефир", "Масло", "Молоко"}));
    // The dataset keeps its own order and its cursor: record 1 is still current and merely appears
    // at view row 4. Focusing view row 0 must therefore be translated back to the record behind
    // it, "Батон", which is fourth in the dataset.
    EXPECT_EQ(ds.indexFieldNames(), "");
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(grid->focusedRow(), 4);  // Молоко, the current record
    grid->setFocusedRow(0);
    EXPECT_EQ(ds["NAME"].asString(), "Батон");
    grid->column(2)->setFilterValues({"Колос"});
    EXPECT_EQ(shown(), (std::vector<std::string>{"Батон", "Хлеб"}));
    // The footer counts the rows that pass the filter: 100 + 30.5.
    EXPECT_EQ(grid->footerText(1), "130.5");
}

// Grouping adds rows that have no record behind them: five records show as nine rows, with a group
// row and a footer around each supplier. The test then edits, collapses and ungroups, checking the
// rows and totals after each step.
TEST_F(ViewTest, GroupingShowsGroupRowsAndFootersThatFollowEdits) {
    grid->setShowFooter(true);
    grid->column(2)->setGroupIndex(0);
    grid->titleClick(0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"[Поставщик: Колос]", "Батон", "Хлеб", "=130.5",
                                                 "[Поставщик: Ромашка]", "Кефир", "Масло", "Молоко", "=496.37"}));
    EXPECT_EQ(grid->visibleColumns().size(), 3u);  // the grouped column shows in its group rows
    // The overall total adds the records once each, 626.87, and is not affected by the group
    // footers standing among the rows.
    EXPECT_EQ(grid->footerValue(1).asScaled4(), 6268700);
    EXPECT_EQ(ds.recordCount(), 5);

    // Editing a record moves it and counts its group again.
    grid->setFocusedRow(1);  // Батон
    ds.edit();
    ds["SUMMA"].setAsString("10");
    ds["SUPPLIER"].setAsString("Ромашка");
    // Posting is what regroups. "Батон" leaves "Колос", whose footer drops from 130.5 to 30.5, and
    // brings 10 to "Ромашка", 496.37 + 10 = 506.37. The grand total falls by 90 to 536.87.
    ds.post();
    EXPECT_EQ(shown(), (std::vector<std::string>{"[Поставщик: Колос]", "Хлеб", "=30.5", "[Поставщик: Ромашка]", "Батон",
                                                 "Кефир", "Масло", "Молоко", "=506.37"}));
    EXPECT_EQ(grid->footerValue(1).asScaled4(), 5368700);

    // Row 0 is a group row, where Left collapses instead of moving between cells. The group's data
    // rows and its footer disappear together, and the total of the other group is unchanged.
    grid->setFocusedRow(0);
    form->show();
    grid->setFocus();
    form->pressKey(vk::Left);  // collapses the group
    EXPECT_EQ(shown(), (std::vector<std::string>{"[Поставщик: Колос]", "[Поставщик: Ромашка]", "Батон", "Кефир",
                                                 "Масло", "Молоко", "=506.37"}));
    // From the collapsed group the first Down reaches the next group row and the second its first
    // record.
    form->pressKey(vk::Down);
    form->pressKey(vk::Down);
    EXPECT_EQ(ds["NAME"].asString(), "Батон");
    grid->column(2)->setGroupIndex(-1);
    EXPECT_EQ(grid->rowCount(), 5);
}

// The totals of one column over rows the way the grid counted them row by
// row through the dataset, to hold its one-pass count against.
db::Value totalRowByRow(const db::DataSet& ds, const GridColumn& c, const std::vector<int>& rows) {
    // Serves as the reference the grid's totals are compared with, so it stays deliberately plain:
    // one pass in the given row order, collecting sum, count, minimum and maximum, then picking
    // what the column's footer kind asks for.
    const int fi = c.fieldIndex();
    const bool numeric = db::isNumericType(ds.field(fi).type());
    // Starting from null instead of zero keeps "no values" distinct from a sum of 0: a column with
    // nothing but nulls totals to null.
    db::Value sum = db::Value::null(), lo = db::Value::null(), hi = db::Value::null();
    int64_t count = 0;
    for (int r : rows) {
        db::Value v = ds.displayValue(r, fi);
        // Nulls take part in nothing, not even the count, so Count means filled cells and Average
        // divides by those.
        if (v.isNull()) continue;
        ++count;
        if (numeric) sum = db::DataSet::addToTotal(sum, v);
        // Strict comparisons keep the first of several values that compare equal, so the result
        // depends on row order when equal values differ in spelling.
        if (lo.isNull() || db::DataSet::compareValues(v, lo) < 0) lo = v;
        if (hi.isNull() || db::DataSet::compareValues(v, hi) > 0) hi = v;
    }
    switch (c.footerKind()) {
    case FooterKind::Sum: return sum;
    // Count is the one kind that gives 0 for no rows; the others give null.
    case FooterKind::Count: return db::Value(static_cast<long long>(count));
    case FooterKind::Min: return lo;
    case FooterKind::Max: return hi;
    case FooterKind::Average:
        // A text column never gets a sum, so its average is null even though values were counted.
        // This test also keeps the division away from a zero count.
        if (count && !sum.isNull())
            return db::Value((sum.is<Currency>() ? sum.get<Currency>().toDouble() : sum.asDouble()) / double(count));
        return db::Value::null();
    case FooterKind::None: break;
    }
    return db::Value::null();
}

TEST_F(ViewTest, SortsGroupsAndTotalsAsComparingAndAddingRowByRowDid) {
    // Rows where the order is easy to get wrong: case, Ё beside Е, nulls, equal keys, money past the cent.
    const char* names[] = {"молоко", "МОЛОКО", "Ёж", "Еж", "ёж", nullptr, "", "Молоко", "еж", nullptr, "я", "A", "a", "Ёж"};
    // The fixture already uses ids 1 to 5, so the generated rows continue from 6. The first pass
    // adds 14 rows for 19 in all, the second 2800 more for 2819, and the third renames without
    // adding.
    int id = 6;
    // A few rows, then thousands where the texts repeat (sorted by ranking
    // the distinct texts, not by comparing rows), then the same rows renamed
    // to mostly distinct texts that share their first word and often their
    // next eight key bytes, differing in case or only far into the text.
    for (int copies : {1, 200, 0}) {
        // Loaded as a program loads many rows: the grid looks once at the end.
        ds.disableControls();
        // The copies == 0 condition keeps this loop idle in the first two passes. Records with a
        // null name are skipped, so nulls stay in the data for the renamed pass.
        for (ds.first(); copies == 0 && !ds.eof(); ds.next()) {
            if (ds["NAME"].isNull()) continue;
            const int k = ds["ID"].asInteger();
            // The first word varies in case by id, and k / 2 gives neighbouring ids the same
            // number. Ids 12 and 13 become "Товар 6 шт. в упаковке б" and "ТОВАР 6 шт. в упаковке
            // А": alike but for case until the last letter.
            const char* word = k % 3 == 0 ? "Товар" : k % 3 == 1 ? "ТОВАР" : "товар";
            ds.edit();
            // Every id divisible by 97 gets the bare word, a text that is the whole beginning of
            // many others.
            if (k % 97 == 0) ds["NAME"].setAsString(word);
            else ds["NAME"].setAsString(std::string(word) + " " + std::to_string(k / 2 % 900) + " шт. в упаковке " +
                                        (k % 2 ? "А" : "б"));
            ds.post();
        }
        for (int copy = 0; copy < copies; ++copy) {
            for (const char* n : names) {
                // The helper takes plain strings for name and money, so the record is appended
                // with placeholders first and then edited, where clear() can set real nulls.
                row(id, "", 0, "0", id % 2 ? "Колос" : "ромашка", id % 5 ? db::Value(id % 3) : db::Value::null());
                ds.last();
                ds.edit();
                if (n) ds["NAME"].setAsString(n);
                else ds["NAME"].clear();
                // Sevenths have mostly no exact binary form, so the average is sensitive to how
                // and in which order the values are added. Every third id is null instead.
                if (id % 3) ds["KOL"].setAsFloat(id / 7.0);
                else ds["KOL"].clear();
                // Four decimals exercise money beyond the cent: id 7 gives 2.1234, while id 8,
                // divisible by four, gives null.
                if (id % 4) ds["SUMMA"].setAsString(std::to_string(id % 5) + ".1234");
                else ds["SUMMA"].clear();
                ds.post();
                ++id;
            }
        }
        ds.enableControls();
        ds.first();
        // Columns outlive the pass, so KOL and ID are added once, as columns 4 and 5; later passes
        // reuse them.
        if (copies == 1) {
            grid->addColumn("KOL", "Кол-во", 50);
            grid->addColumn("ID", "Код", 40);
        }
        // One kind per column, in column order, so Min runs over text, Sum over both money and
        // integers, and Average over the fractional quantities.
        const FooterKind footers[] = {FooterKind::Min, FooterKind::Sum, FooterKind::Count,
                                      FooterKind::Max, FooterKind::Average, FooterKind::Sum};
        for (int c = 0; c < 6; ++c) grid->column(c)->setFooterKind(footers[c]);
        grid->setShowFooter(true);
        const int n = ds.displayRowCount();

        // A groupBy of -1 means no grouping; otherwise it is the column whose values form the
        // groups.
        struct Case { std::vector<std::pair<int, bool>> by; int groupBy; };  // (column, descending)
        const Case cases[] = {
            {{{0, false}}, -1}, {{{0, true}}, -1}, {{{1, false}}, -1}, {{{1, true}}, -1}, {{{4, false}}, -1},
            {{{3, true}, {4, false}}, -1}, {{{1, true}, {0, false}}, -1}, {{{0, false}}, 2}, {{{1, true}}, 2},
        };
        for (const Case& c : cases) {
            // Each case starts from an unsorted, ungrouped grid, so nothing carries over from the
            // case before.
            grid->clearSorting();
            grid->column(2)->setGroupIndex(-1);
            // The reference order needs the group column as its leading ascending key. The grid
            // gets just the case's own keys further down, since setGroupIndex() already puts the
            // groups first.
            auto by = c.by;
            if (c.groupBy >= 0) {
                grid->column(c.groupBy)->setGroupIndex(0);
                by.insert(by.begin(), {c.groupBy, false});
            }
            for (auto [col, desc] : c.by) grid->column(col)->setSortOrder(desc ? SortOrder::Descending : SortOrder::Ascending);
            grid->applySort();

            // Starts from dataset order and sorts stably, so rows with equal keys keep that order.
            // The exact comparison with shownRows therefore requires the grid's sort to be stable
            // as well.
            std::vector<int> expected(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r) expected[size_t(r)] = r;
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                for (auto [col, desc] : by) {
                    int fi = grid->column(col)->fieldIndex();
                    int r = db::DataSet::compareValues(ds.displayValue(a, fi), ds.displayValue(b, fi));
                    // A zero falls through to the next key; descending flips the sign of the
                    // comparison rather than reversing the finished list, which would also reverse
                    // equal rows.
                    if (r) return (desc ? -r : r) < 0;
                }
                return false;
            });
            // shownRows gathers the whole view, while group holds just the rows since the last
            // group row. A group's footer follows its data, so by then group is complete and can
            // be totalled for comparison.
            std::vector<int> shownRows, group;
            for (int r = 0; r < grid->rowCount(); ++r) {
                if (grid->rowKind(r) == DataGrid::RowKind::Data) {
                    shownRows.push_back(grid->dataRow(r));
                    group.push_back(grid->dataRow(r));
                } else if (grid->rowKind(r) == DataGrid::RowKind::Group) {
                    group.clear();
                } else {
                    for (int col = 0; col < 6; ++col)
                        EXPECT_EQ(grid->groupFooterValue(r, col), totalRowByRow(ds, *grid->column(col), group)) << col;
                }
            }
            EXPECT_EQ(shownRows, expected) << "rows: " << n;
            // The reference adds in displayed order because adding doubles in another order may
            // round differently.
            for (int col = 0; col < 6; ++col)
                EXPECT_EQ(grid->footerValue(col), totalRowByRow(ds, *grid->column(col), expected)) << col;
        }
    }
}

TEST_F(ViewTest, CheckBoxAndPictureColumnsShowAndWriteTheirValues) {
    // Each item pairs a stored value with a picture index and a description. ID 2 in row 1 draws
    // picture 5 without text; ID 3 in row 2 has no item and gives -1.
    grid->addColumn("ID", "Вид", 40)->setImageItems({{"1", 3, "Товар"}, {"2", 5, "Услуга"}});
    // 1 ticks, 0 and null show a clear box.
    EXPECT_EQ(grid->drawCell(0, 3).checkBox, CheckState::Checked);
    EXPECT_EQ(grid->drawCell(1, 3).checkBox, CheckState::Unchecked);
    EXPECT_EQ(grid->drawCell(2, 3).checkBox, CheckState::Unchecked);
    EXPECT_EQ(grid->drawCell(1, 4).imageIndex, 5);
    EXPECT_EQ(grid->drawCell(1, 4).text, "");
    EXPECT_EQ(grid->drawCell(2, 4).imageIndex, -1);

    form->show();
    grid->setFocus();
    grid->setFocusedRow(2);  // Масло, DONE null
    grid->setFocusedColumn(3);
    // Space both opens the check box as editor and toggles it, writing to the field at once: null
    // becomes 1 here, and the second Space makes it 0.
    form->pressKey(vk::Space);
    EXPECT_EQ(ds["DONE"].asInteger(), 1);
    auto* box = dynamic_cast<CheckBox*>(grid->editor());
    ASSERT_NE(box, nullptr);
    form->pressKey(vk::Space);
    EXPECT_EQ(ds["DONE"].asInteger(), 0);
    form->pressKey(vk::Down);  // leaves the row: posted
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_FALSE(grid->editorMode());
}

// The editor is a real control whose class follows the field, a NumberEdit for money, and it takes
// the form's focus while open. Keys therefore reach the editor first, and the test checks which of
// them come back to the grid.
TEST_F(GridTest, TheEditorIsAControlOfTheFormThreeLevelsUnderTheGrid) {
    form->show();
    grid->setFocus();
    grid->setFocusedColumn(3);  // SUMMA: money
    form->typeText("12");
    Control* e = grid->editor();
    ASSERT_NE(e, nullptr);
    EXPECT_NE(dynamic_cast<NumberEdit*>(e), nullptr);
    EXPECT_EQ(e->parent()->parent()->parent(), grid);
    EXPECT_EQ(form->activeControl(), e);
    EXPECT_EQ(e->text(), "12");
    form->pressKey(vk::Escape);  // what was typed goes
    EXPECT_FALSE(grid->editorMode());
    EXPECT_EQ(form->activeControl(), grid);
    // The field was not touched by the typing, so it still holds the original 91.00, shown without
    // trailing zeros.
    EXPECT_EQ(ds["SUMMA"].asString(), "91");
    // A comma is accepted as the decimal separator; the field later reads back as 5.5.
    form->typeText("5,5");
    form->pressKey(vk::Down);  // written, posted, next row
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(ds["ID"].asInteger(), 2);
    ds.first();
    EXPECT_EQ(ds["SUMMA"].asString(), "5.5");
    // A read-only dataset shows no editor.
    ds.setReadOnly(true);
    // The grid itself is still writable; the dataset being read-only is enough to keep the editor
    // closed.
    form->typeText("7");
    EXPECT_FALSE(grid->editorMode());
}

TEST_F(GridTest, IncrementalSearchFindsTheTypedStartAndMarksIt) {
    form->show();
    grid->setFocus();
    grid->setFocusedColumn(1);
    form->pressKey(KeyCode('F'), shift::Ctrl);
    EXPECT_TRUE(grid->searching());
    // The search ignores case, so "ма" finds "Масло" and moves the dataset to it. "Молоко" shares
    // just the first letter.
    form->typeText("ма");
    EXPECT_EQ(ds["NAME"].asString(), "Масло");
    EXPECT_EQ(grid->searchText(), "ма");
    // The match is counted in characters: two, although each Cyrillic letter takes two bytes in
    // UTF-8.
    EXPECT_EQ(grid->drawCell(grid->focusedRow(), 1).matchLength, 2);
    form->typeText("x");  // no such start: the text stays
    EXPECT_EQ(grid->searchText(), "ма");
    form->pressKey(vk::Back);
    form->pressKey(vk::Escape);
    EXPECT_FALSE(grid->searching());
    // The typed letters went to the search, so no cell was opened for editing.
    EXPECT_FALSE(grid->editorMode());
}

// Marks are held by key and need no row behind them: 100000 keys from 1000 to 100999 match nothing
// in the dataset, and key 2 matches row 1. Asking about a row looks up its key among them, so the
// lookup has to stay quick with this many marks.
TEST_F(GridTest, MarkedRowsAreFoundByKeyAmongManyMarks) {
    grid->setMultiSelect(true);
    for (int k = 1000; k < 101000; ++k) grid->setKeyMarked(db::Value(k), true);
    grid->setKeyMarked(db::Value(2), true);
    EXPECT_EQ(grid->markedCount(), 100001);
    EXPECT_TRUE(grid->isRowMarked(1));
    EXPECT_FALSE(grid->isRowMarked(0));
    EXPECT_EQ(grid->cellStyle(1, 1).background, color::Highlight);
    grid->setKeyMarked(db::Value(2), false);
    EXPECT_FALSE(grid->isRowMarked(1));
    // Removing one mark leaves the rest in the order they were made, so the first is still 1000.
    EXPECT_EQ(grid->markedKeys().front(), db::Value(1000));
}

// A thousand goods on the server, read in packets of 50.
struct PacketGridTest : UiTest {
    // The database is built once for the whole suite, as filling it for each test would be slow.
    // release() passes ownership to the static pointer, which TearDownTestSuite() deletes.
    static void SetUpTestSuite() { fb = qx::test::serverGoods("grid.fdb", 1000).release(); }
    static void TearDownTestSuite() {
        delete fb;
        fb = nullptr;
    }
    void SetUp() override {
        UiTest::SetUp();
        // Ordering by Id makes the packets predictable: read from the start, row n holds Id n + 1,
        // and the tests below compute their expectations from that.
        q.setSql("SELECT Id, Name, Summa FROM Goods ORDER BY Id");
        q.open();
        form = app().createForm<Form>("frmGoods");
        grid = form->add<DataGrid>("grdGoods");
        grid->setBounds(0, 0, 400, 300);
        grid->setDataSource(&src);
    }
    void TearDown() override {
        app().reset();
        UiTest::TearDown();
    }
    // Asks the server directly in a separate read-only transaction, so it sees stored data and not
    // the edits still waiting in q. That makes it an independent value to check footers against.
    db::Value sqlSum() {
        db::Transaction tx(fb->attachment(), {.readOnly = true});
        return db::selectValue(fb->attachment(), tx, "SELECT SUM(Summa) FROM Goods", {});
    }

    static qx::test::FirebirdDatabase* fb;
    // These initialisers run for each test's fixture object, after SetUpTestSuite() has filled fb.
    // Each member takes the address of the one before it, so their order matters for building and
    // for destroying.
    db::FbQuerySource source{fb->attachment()};
    db::ClientDataSet q{&source};
    db::DataSource src{&q};
    Form* form = nullptr;
    DataGrid* grid = nullptr;
};
qx::test::FirebirdDatabase* PacketGridTest::fb = nullptr;

TEST_F(PacketGridTest, TotalsCoverTheWholeResultWhatEverWasFetched) {
    grid->column(2)->setFooterKind(FooterKind::Sum);
    grid->column(0)->setFooterKind(FooterKind::Count);
    grid->column(1)->setFooterKind(FooterKind::Max);
    grid->setShowFooter(true);
    EXPECT_EQ(q.recordCount(), 50);
    EXPECT_EQ(grid->footerValue(2), sqlSum());
    // Just 50 rows are in memory at this point, yet the count covers the full result.
    EXPECT_EQ(grid->footerValue(0).asInt64(), 1000);
    // Max on a text column compares texts, where "Товар 999" ranks above a name ending in 1000.
    EXPECT_EQ(grid->footerText(1), "Товар 999");
    EXPECT_EQ(q.recordCount(), 50);  // the server counted

    // An edit that is not applied yet counts too.
    q.edit();
    q["Summa"].setAsString("0");
    q.post();
    // The edited first record held 1.0101, or 10101 in ten-thousandths. The server still includes
    // it, so the footer has to be lower by exactly that amount.
    EXPECT_EQ(grid->footerValue(2).asScaled4(), sqlSum().asScaled4() - 10101);
    // Default mode counts the loaded rows once.
    grid->setGridMode(false);
    // Leaving grid mode loads the complete result, since the grid can't order or group rows it has
    // not read. The total must stay the same when counted locally, pending edit included.
    EXPECT_EQ(q.recordCount(), 1000);
    EXPECT_EQ(grid->footerValue(2).asScaled4(), sqlSum().asScaled4() - 10101);
}

TEST_F(PacketGridTest, ScrollingFetchesWhatTheScreenNeeds) {
    EXPECT_EQ(q.recordCount(), 50);
    int rows = grid->visibleRowCount();
    // Rows from 45 down to the bottom of the screen reach past the 50 already read, so one more
    // packet is fetched.
    grid->setTopRow(45);
    EXPECT_EQ(q.recordCount(), 100);
    EXPECT_EQ(grid->topRow(), 45);
    EXPECT_EQ(grid->rowCount(), 100);
    grid->setTopRow(1000);
    // A top row beyond the end is pulled back so that the last loaded row sits at the bottom of a
    // full screen.
    EXPECT_EQ(grid->topRow(), grid->rowCount() - rows);
    // Keys fetch as they move, and the focused row stays on screen.
    form->show();
    grid->setFocus();
    form->pressKey(vk::End, shift::Ctrl);
    EXPECT_EQ(q.recordCount(), 1000);
    // Going to the last row reads everything before it, and the view scrolls just far enough to
    // show it.
    EXPECT_EQ(grid->topRow(), 1000 - rows);
    form->pressKey(vk::Home, shift::Ctrl);
    EXPECT_EQ(grid->topRow(), 0);
}

TEST_F(PacketGridTest, AListOpenedAtItsEndGrowsUpwardsAsItIsKeyedAndScrolled) {
    q.close();
    // Set while the query is closed, since it decides which end the first packet is read from:
    // here Ids 951 to 1000.
    q.setOpenAtEnd(true);
    q.open();
    q.last();
    form->show();
    grid->setFocus();
    EXPECT_EQ(q.recordCount(), 50);
    EXPECT_EQ(q["Id"].asInteger(), 1000);
    EXPECT_EQ(grid->focusedRow(), 49);
    // Up from the first row read brings the rows before it; the focus goes
    // to the previous record.
    q.setRecNo(1);
    // Record 1 of the loaded rows is Id 951. The packet put in front of it, 901 to 950, shifts
    // existing rows down by 50, so the focus must follow the record and not the row number.
    form->pressKey(vk::Up);
    EXPECT_EQ(q["Id"].asInteger(), 950);
    EXPECT_EQ(q.recordCount(), 100);
    EXPECT_EQ(grid->cellText(grid->focusedRow(), 0), "950");
    EXPECT_EQ(grid->topRow(), grid->focusedRow());  // one row down, as at any top
    // Scrolling above the top row reads on, and the rows keep their order.
    grid->setTopRow(0);
    // Row 0 is Id 901 here, so three rows higher means Id 898. Reading 851 to 900 in front places
    // it at index 47, and the top row has to be adjusted by the packet's size to show it.
    grid->setTopRow(-3);
    EXPECT_EQ(q.recordCount(), 150);
    EXPECT_EQ(grid->cellText(grid->topRow(), 0), "898");
    EXPECT_EQ(grid->cellText(grid->topRow() + 1, 0), "899");
    // Ctrl+Home reads the rest and shows the first record.
    form->pressKey(vk::Home, shift::Ctrl);
    EXPECT_EQ(q.recordCount(), 1000);
    EXPECT_EQ(grid->cellText(0, 0), "1");
    EXPECT_EQ(q["Id"].asInteger(), 1);
}

TEST_F(GridTest, HitTestsFindTheTitleTheRowAndTheCell) {
    grid->setBounds(0, 0, 400, 200);
    grid->setShowFooter(true);
    Rect cell = grid->cellRect(1, 1);
    ASSERT_GT(cell.width, 0);
    struct Case {
        int x, y;
        GridHit::Part part;
        int row, col;
    };
    const int titleY = grid->dataArea().top - 2;
    // Each case gives a point and the part, row and column expected there, with -1 where a part
    // has none: a title has a column but no row, the indicator strip a row but no column. The last
    // two points lie below the final row and to the right of the 400-pixel grid.
    for (const Case& c : {Case{cell.left + 2, cell.top + 2, GridHit::Part::Cell, 1, 1},
                          Case{cell.left + 2, titleY, GridHit::Part::Title, -1, 1},
                          Case{3, cell.top + 2, GridHit::Part::Indicator, 1, -1},
                          Case{cell.left + 2, 200 - 3, GridHit::Part::Footer, -1, 1},
                          Case{cell.left + 2, grid->cellRect(2, 1).bottom() + 2, GridHit::Part::Nowhere, -1, -1},
                          Case{500, 10, GridHit::Part::Nowhere, -1, -1}}) {
        GridHit h = grid->hitAt(c.x, c.y);
        EXPECT_EQ(h.part, c.part) << c.x << "," << c.y;
        EXPECT_EQ(h.row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(h.col, c.col) << c.x << "," << c.y;
    }
    // A press on a cell focuses its row and column.
    form->show();
    // The point is in form coordinates, which equal the grid's own because the grid sits at 0, 0.
    form->mouseDownAt(cell.left + 2, cell.top + 2);
    form->mouseUpAt(cell.left + 2, cell.top + 2);
    EXPECT_EQ(grid->focusedRow(), 1);
    EXPECT_EQ(grid->focusedColumn(), 1);
}

// Band captions take a line of their own above the titles; the rows move
// down by it, and the line still belongs to the titles.
TEST_F(GridTest, BandCaptionsTakeALineAboveTheTitles) {
    grid->setBounds(0, 0, 400, 200);
    const int plain = grid->titleHeight();
    const int rowsTop = grid->dataArea().top;
    EXPECT_EQ(grid->bandTitleHeight(), 0);
    // One captioned column is enough to bring up the line; neighbouring columns with the same
    // caption share its height rather than adding more.
    grid->column(2)->setBandCaption("Остаток");
    grid->column(3)->setBandCaption("Остаток");
    EXPECT_EQ(grid->column(1)->bandCaption(), "");
    EXPECT_EQ(grid->column(3)->bandCaption(), "Остаток");
    EXPECT_EQ(grid->bandTitleHeight(), grid->rowHeight() + 2);
    EXPECT_EQ(grid->titleHeight(), plain + grid->bandTitleHeight());
    EXPECT_EQ(grid->dataArea().top, rowsTop + grid->bandTitleHeight());
    const Rect cell = grid->cellRect(0, 2);
    // Three pixels from the top is inside the caption line, and it must be reported as a title
    // there too.
    EXPECT_EQ(grid->hitAt(cell.left + 2, 1 + 2).part, GridHit::Part::Title);
    // Hidden, the captioned columns take their line with them.
    grid->column(2)->setVisible(false);
    grid->column(3)->setVisible(false);
    // The line depends on visible columns, so hiding both brings back the original height while
    // their captions stay set.
    EXPECT_EQ(grid->titleHeight(), plain);
}

// Rows dragged out of a grid carry their keys: the marked ones, else the
// one pressed on; a second grid takes them and knows the row they fell on.
TEST_F(GridTest, RowsDraggedWithTheMouseCarryTheirKeysToAnotherGrid) {
    grid->setBounds(0, 0, 300, 150);
    db::ClientDataSet ds2;
    db::DataSource src2{&ds2};
    ds2.addFieldDef("ID", db::FieldType::Integer);
    ds2.createDataSet();
    ds2.appendRecord({10});
    ds2.appendRecord({11});
    ds2.first();
    auto* target = form->add<DataGrid>("grdTarget");
    target->setBounds(0, 160, 300, 150);
    target->setDataSource(&src2);
    grid->setDragMode(DragMode::Automatic);
    std::vector<std::string> dropped;
    // Accepts a drag just when it carries grid keys and the pointer is over a cell, so empty space
    // below the rows refuses the drop. Coordinates arrive relative to the target grid and can go
    // straight to hitAt().
    target->OnDragOver = [&](Component*, DragObject& d, int x, int y, DragState, bool& accept) {
        accept = !DataGrid::draggedKeys(d).empty() && target->hitAt(x, y).part == GridHit::Part::Cell;
    };
    target->OnDragDrop = [&](Component*, DragObject& d, int x, int y) {
        std::string onto = target->cellText(target->hitAt(x, y).row, 0);
        for (const db::Value& k : DataGrid::draggedKeys(d)) dropped.push_back(onto + "<-" + k.asString());
    };
    form->show();
    // cellRect() is relative to its grid, while dragMouse() works in form coordinates; dy adds the
    // grid's top, 0 for the source and 160 for the target.
    auto centre = [](const Rect& r, int dy) { return Point{r.left + 4, r.top + dy + r.height / 2}; };
    // One row: pressing on "Хлеб" focuses it and carries its key.
    Point from = centre(grid->cellRect(1, 1), 0);
    Point onto = centre(target->cellRect(1, 0), 160);
    form->dragMouse(from, onto);
    EXPECT_EQ(grid->cellText(grid->focusedRow(), 1), "Хлеб");
    // Reads as target row's Id, then the key carried: dropped on Id 11, carrying Id 2.
    EXPECT_EQ(dropped, (std::vector<std::string>{"11<-2"}));
    // Marked rows go together, in the order they were marked.
    dropped.clear();
    grid->setMultiSelect(true);
    grid->setFocusedRow(2);
    grid->markCurrent(true);
    grid->setFocusedRow(0);
    grid->markCurrent(true);
    // The press is again on "Хлеб", which is not marked, yet the marked keys 3 and 1 travel and
    // the pressed row's key does not.
    form->dragMouse(from, centre(target->cellRect(0, 0), 160));
    EXPECT_EQ(dropped, (std::vector<std::string>{"10<-3", "10<-1"}));
    // Dropped outside the rows: refused, nothing happens.
    dropped.clear();
    // The point is still inside the target grid, which ends at 310, but below its two rows.
    form->dragMouse(from, {150, 160 + 148});
    EXPECT_TRUE(dropped.empty());
    EXPECT_FALSE(app().dragging());
    app().reset();  // the grids go before the second dataset
}


// Batches of the goods rows as a detail level: the batches dataset follows
// the current row itself (as a second grid of a window would show it), the
// level shows every batch under its own row.
TEST_F(ViewTest, ADetailLevelShowsTheRecordsOfEachMasterRowUnderItAndFollowsTheKeys) {
    db::ClientDataSet parts;
    parts.addFieldDef("ID", db::FieldType::Integer);
    parts.addFieldDef("IDROW", db::FieldType::Integer);
    parts.addFieldDef("GTD", db::FieldType::String, 20);
    parts.addFieldDef("KOL", db::FieldType::Float);
    parts.createDataSet();
    parts.appendRecord({10, 1, "ГТД-1", 1.5});
    parts.appendRecord({11, 3, "ГТД-3", 3.0});
    parts.appendRecord({12, 1, "ГТД-2", 0.5});
    db::DataSource partsSrc{&parts};
    // Each move in the goods narrows the batches to the current record, as with "IDROW = 1". The
    // level must nevertheless show batches of other rows, so it can't rely on what the filter lets
    // through at the moment.
    ds.afterScroll = [&](db::DataSet&) {
        parts.setFilter("IDROW = " + std::to_string(ds["ID"].asInteger()));
        parts.setFiltered(true);
    };
    // Read-only keeps typed "+" and "-" from opening a cell editor, leaving them to expand and
    // collapse.
    grid->setReadOnly(true);
    grid->setDetailLevel(&partsSrc, "ID", "IDROW", "Состав");
    grid->addDetailColumn("GTD", "ГТД", 80);
    grid->addDetailColumn("KOL", "Количество", 60);
    ASSERT_TRUE(grid->hasDetailLevel());
    form->show();
    grid->setFocus();
    grid->setFocusedRow(0);  // Молоко
    EXPECT_EQ(shown(), (std::vector<std::string>{"Молоко", "Хлеб", "Масло", "Батон", "Кефир"}));

    // "+" opens the level of the focused row, Ctrl+Right another one.
    form->typeText("+");
    EXPECT_TRUE(grid->detailExpanded(0));
    // With the first level open the rows are 0 "Молоко", 1 titles, 2 and 3 its batches, 4 "Хлеб",
    // 5 "Масло". One Down goes from 0 to 2, and three more reach 5.
    form->pressKey(vk::Down);  // the title is passed over: ГТД-1
    EXPECT_EQ(grid->focusedRow(), 2);
    form->pressKey(vk::Down);
    form->pressKey(vk::Down);
    form->pressKey(vk::Down);  // Масло
    EXPECT_EQ(ds["ID"].asInteger(), 3);
    form->pressKey(vk::Right, shift::Ctrl);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Молоко", "  #ГТД|Количество", "  ГТД-1|1.5", "  ГТД-2|0.5", "Хлеб",
                                                 "Масло", "  #ГТД|Количество", "  ГТД-3|3", "Батон", "Кефир"}));
    EXPECT_EQ(grid->rowKind(1), DataGrid::RowKind::DetailTitle);
    EXPECT_EQ(grid->masterRow(3), 0);
    EXPECT_EQ(grid->detailCaption(), "Состав");

    // Focusing a batch of another row moves both datasets there.
    grid->setFocusedRow(3);
    EXPECT_EQ(grid->focusedRow(), 3);
    // The master has to move first: its scroll resets the filter to IDROW = 1, and only then can
    // batch 12 become current in the batches dataset.
    EXPECT_EQ(ds["ID"].asInteger(), 1);
    EXPECT_EQ(parts["ID"].asInteger(), 12);
    EXPECT_TRUE(grid->detailCellStyle(3, 0).selected);
    form->pressKey(vk::Up);
    EXPECT_EQ(grid->focusedRow(), 2);
    EXPECT_EQ(parts["ID"].asInteger(), 10);
    form->pressKey(vk::Up);  // over the title to the master row
    EXPECT_EQ(grid->focusedRow(), 0);

    // A batch changed, added or deleted shows at once.
    parts.last();
    // Under the filter the last batch is 12, at row 3. The one appended next joins the same level
    // at row 4, for 11 rows, and is current when deleteRecord() runs.
    parts.edit();
    parts["KOL"].setAsFloat(2);
    parts.post();
    parts.appendRecord({13, 1, "ГТД-4", 4.0});
    EXPECT_EQ(grid->detailText(4, 1), "4");
    EXPECT_EQ(grid->detailText(3, 1), "2");
    EXPECT_EQ(grid->rowCount(), 11);
    parts.deleteRecord();
    EXPECT_EQ(grid->rowCount(), 10);

    // "-" on a batch closes the level and leaves the focus on its row;
    // Left on a batch goes back to the row.
    grid->setFocusedRow(7);  // ГТД-3
    EXPECT_EQ(ds["ID"].asInteger(), 3);
    form->pressKey(vk::Left);
    EXPECT_EQ(grid->focusedRow(), 5);
    grid->setFocusedRow(2);
    // Closing a level whose batch has the focus moves the focus to the master row, so it never
    // points at a row that is gone.
    form->typeText("-");
    EXPECT_FALSE(grid->detailExpanded(0));
    EXPECT_EQ(grid->focusedRow(), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Молоко", "Хлеб", "Масло", "  #ГТД|Количество", "  ГТД-3|3", "Батон",
                                                 "Кефир"}));
    form->pressKey(vk::Down);
    form->pressKey(vk::Down);  // Масло
    form->pressKey(vk::Left, shift::Ctrl);
    EXPECT_EQ(grid->rowCount(), 5);
    // Sorting keeps each level under its row.
    grid->setFocusedRow(4);
    form->typeText("+");
    grid->titleClick(0);
    // "Кефир" has no batches, so its open level consists of the titles alone, and it moves with
    // its row when the names are sorted.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Батон", "Кефир", "  #ГТД|Количество", "Масло", "Молоко", "Хлеб"}));
    // The handler captures parts by reference, and ds outlives this function, so it is removed
    // before parts is destroyed.
    ds.afterScroll = nullptr;
    app().reset();  // the grid goes before the batches
}

}  // namespace
