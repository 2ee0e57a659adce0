#include "platform/ui/DataGrid.h"

#include "UiTestSupport.h"
#include "platform/db/ClientDataSet.h"

using namespace qx::ui;
using qx::ui::test::UiTest;
namespace db = qx::db;

namespace {

struct GridTest : UiTest {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    DataGrid* grid = nullptr;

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
    void add(int id, const char* name, double kol, const char* summa) {
        ds.append();
        ds["ID"].setAsInteger(id);
        ds["NAME"].setAsString(name);
        ds["KOL"].setAsFloat(kol);
        ds["SUMMA"].setAsString(summa);
        ds.post();
    }
    std::vector<std::string> column(int col) {
        std::vector<std::string> out;
        for (int r = 0; r < grid->rowCount(); ++r) out.push_back(grid->cellText(r, col));
        return out;
    }
};

} // namespace

TEST_F(GridTest, ShowsTheRowsOfItsDatasetInColumnsMadeFromTheFields) {
    ASSERT_EQ(grid->columnCount(), 4);
    EXPECT_TRUE(grid->defaultColumns());
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Молоко", "Хлеб", "Масло"}));
    EXPECT_EQ(grid->column(1)->title(), "NAME");
    EXPECT_EQ(grid->column(3)->alignment(), Alignment::Right);
}

TEST_F(GridTest, ColumnsBuiltInCodeReplaceTheDefaultOnes) {
    grid->addColumn("NAME", "Наименование", 200);
    grid->addColumn("SUMMA", "Сумма", 90);
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->column(0)->title(), "Наименование");
    EXPECT_EQ(grid->cellText(2, 0), "Масло");
    ds.close();
    ds.createDataSet();  // reopening keeps columns made in code
    EXPECT_EQ(grid->columnCount(), 2);
}

TEST_F(GridTest, FollowsTheDatasetCursorBothWays) {
    EXPECT_EQ(grid->focusedRow(), 0);
    ds.next();
    EXPECT_EQ(grid->focusedRow(), 1);
    ds.last();
    EXPECT_EQ(grid->focusedRow(), 2);
    grid->setFocusedRow(0);
    EXPECT_EQ(ds["NAME"].asString(), "Молоко");
    // Keys move the dataset too.
    form->show();
    grid->setFocus();
    form->pressKey(vk::Down);
    EXPECT_EQ(ds["ID"].asInteger(), 2);
    form->pressKey(vk::End, shift::Ctrl);
    EXPECT_EQ(ds["ID"].asInteger(), 3);
    EXPECT_EQ(form->activeControl(), grid);  // arrows stay in the grid
}

TEST_F(GridTest, SeesNewAndDeletedRecords) {
    std::vector<Change> changes;
    add(4, "Соль", 1, "12");
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->focusedRow(), 3);
    ds.deleteRecord();
    EXPECT_EQ(grid->rowCount(), 3);
}

TEST_F(GridTest, DownOnTheLastRowAppendsOnlyWhenEditingIsAllowed) {
    form->show();
    grid->setFocus();
    ds.last();
    grid->setRestrictAppend(true);
    form->pressKey(vk::Down);
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    grid->setRestrictAppend(false);
    form->pressKey(vk::Down);
    EXPECT_EQ(ds.state(), db::DataSetState::Insert);
    EXPECT_EQ(grid->rowCount(), 4);
    form->pressKey(vk::Up);  // an untouched new row goes away again
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(grid->rowCount(), 3);
}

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
    ds.post();
    grid->setReadOnly(true);
    form->typeText("x");
    EXPECT_FALSE(grid->editorMode());
}

TEST_F(GridTest, TextAndColourHooksDecidePerCell) {
    grid->OnGetCellText = [](const GridColumn& c, int row, std::string& text) {
        if (c.fieldName() == "NAME" && row == 1) text += " *";
    };
    grid->OnGetCellStyle = [](const GridColumn& c, int row, CellStyle& s) {
        if (c.fieldName() == "SUMMA" && row == 2) s.background = color::Red;
    };
    EXPECT_EQ(grid->cellText(1, 1), "Хлеб *");
    EXPECT_EQ(grid->cellText(0, 1), "Молоко");
    EXPECT_EQ(grid->cellStyle(2, 3).background, color::Red);
    EXPECT_NE(grid->cellStyle(1, 3).background, color::Red);
}

TEST_F(GridTest, ATitleClickSortsAndASecondOneReverses) {
    grid->titleClick(1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Масло", "Молоко", "Хлеб"}));
    grid->titleClick(1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Хлеб", "Молоко", "Масло"}));
    EXPECT_TRUE(grid->sortDescending());
    // A handler may refuse (or sort the query itself).
    grid->OnSort = [](Component*, GridColumn&, bool, bool& allow) { allow = false; };
    grid->titleClick(0);
    EXPECT_EQ(grid->sortColumn(), 1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Хлеб", "Молоко", "Масло"}));
}

TEST_F(GridTest, FooterSumsMoneyExactly) {
    grid->setShowFooter(true);
    grid->column(3)->setFooterKind(FooterKind::Sum);
    grid->column(2)->setFooterKind(FooterKind::Sum);
    grid->column(0)->setFooterKind(FooterKind::Count);
    EXPECT_EQ(grid->footerValue(3).asScaled4(), 4818700);  // 91 + 30.5 + 360.37
    EXPECT_DOUBLE_EQ(grid->footerValue(2).asDouble(), 6.0);
    EXPECT_EQ(grid->footerValue(0).asInt64(), 3);
    EXPECT_EQ(grid->footerText(1), "");
}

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
