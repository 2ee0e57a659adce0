/*
 * Drives TShopLabelByBatchPanelCode on a form to check that the batch list it opens follows the
 * chosen goods item and its category. SetIdLabel takes both: the item sets the row filter, and the
 * category leads to a batch list whose DefineSprFields rows give the grid its columns. One seeded
 * database serves the whole suite, while form and panel are made anew for each test, so a test
 * that adds rows has to remove them.
 */
#include "stock/ShopLabelByBatchPanelCode.h"

#include "goods/GoodsSchema.h"
#include "core/data/csDialog.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "references/ReferencesSchema.h"
#include "stock/StockSchema.h"
#include "support/MainConnectionDatabase.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class BatchPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // List 7 serves categories 1 and 2 with Seria, list 8 serves category 4 with Goden, and
        // category 3 has no list. The ALTER statements come before the inserts that fill those
        // columns. TableName is written in capitals in one definition and in mixed case in the
        // other, and columns are expected from both, so the lookup must not depend on case.
        base = new MainConnectionDatabase(
            {"ALTER TABLE LabelByBatch ADD Seria VARCHAR(20)", "ALTER TABLE LabelByBatch ADD Goden VARCHAR(10)",
             "INSERT INTO BatchList (Id, Name, FieldName) VALUES (8, 'Сроки', 'Goden')",
             "INSERT INTO LabelCategory (Id, Name, IdBatchList) VALUES (4, 'Молочные', 8)",
             "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, Nomer, ShowInReestr, "
             "WidthInReestr, Status) VALUES (2, 'LABELBYBATCH', 8, 'GODEN', 'Годен до', 1, 1, 0, 0)",
             "INSERT INTO LabelByBatch (Id, IdLabel, Goden) VALUES (13, 3, '01.2031')",
             "INSERT INTO BatchList (Id, Name, FieldName) VALUES (7, 'Серии', 'Seria')",
             "INSERT INTO LabelCategory (Id, Name, IdBatchList) VALUES (1, 'Лекарства', 7)",
             "INSERT INTO LabelCategory (Id, Name, IdBatchList) VALUES (2, 'Бинты', 7)",
             "INSERT INTO LabelCategory (Id, Name, IdBatchList) VALUES (3, 'Прочее', 0)",
             "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, Nomer, ShowInReestr, "
             "WidthInReestr, Status) VALUES (1, 'LabelByBatch', 7, 'SERIA', 'Серия', 1, 1, 0, 0)",
             "INSERT INTO LabelByBatch (Id, IdLabel, Seria) VALUES (10, 1, 'А-1')",
             "INSERT INTO LabelByBatch (Id, IdLabel, Seria) VALUES (11, 1, 'А-2')",
             "INSERT INTO LabelByBatch (Id, IdLabel, Seria) VALUES (12, 2, 'Б-1')"},
            {schema::referencesSchema(), schema::goodsSchema(), schema::stockSchema()});
    }
    static void TearDownTestSuite() { delete base; }
    void SetUp() override {
        app().reset();
        form = app().createForm<Form>("frmDocRow");
        panel = new TShopLabelByBatchPanelCode(form);
        panel->setName("pcBatch");
        panel->setParent(form);
        panel->setBounds(0, 0, 300, 24);
        panel->PrepareQueries();
    }
    void TearDown() override { app().reset(); }
    // Opens the list and notes its rows and column titles.
    void openList(int& rows, std::vector<std::string>& titles) {
        // The responder has to be registered before the click, because OnButtonClick opens the
        // list and the action reads it while it is shown. Cancel then ends the list without
        // choosing a batch.
        app().responder().whenShown("TcsFormSpr").action([&](Form&) {
            rows = panel->ListForm()->DataSource.dataSet()->recordCount();
            titles.clear();  // the data columns after the leading key column
            for (int i = 1; i < panel->ListForm()->Grid->ColumnCount(); ++i)
                titles.push_back(panel->ListForm()->Grid->Columns(i)->title());
        }).result(mr::Cancel);
        panel->OnButtonClick();
    }

    static inline MainConnectionDatabase* base = nullptr;
    Form* form = nullptr;
    TShopLabelByBatchPanelCode* panel = nullptr;
};

TEST_F(BatchPanelTest, BatchesOfTheChosenItemWithColumnsOfItsBatchList) {
    EXPECT_EQ(panel->FilterText(), "IdLabel=0");
    panel->SetIdLabel(1, 1);
    EXPECT_EQ(panel->FilterText(), "IdLabel=1");
    EXPECT_EQ(panel->FieldName(), "SERIA");
    int rows = 0;
    std::vector<std::string> titles;
    openList(rows, titles);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(titles, (std::vector<std::string>{"Серия"}));
    // The typed code is the batch card's Id, within the item.
    panel->SetCodeText("11");
    EXPECT_EQ(panel->IdValue(), 11);
    EXPECT_EQ(panel->EditNameText(), "А-2");
    // Batch 12 exists but belongs to item 2, so with item 1 chosen the code is not found and
    // IdValue becomes 0.
    panel->SetCodeText("12");
    EXPECT_EQ(panel->IdValue(), 0);

    // Another item of the same batch list keeps the columns as they are.
    panel->ListForm()->Grid->Columns(1)->setTitle("своя");
    // The changed title is a marker that a rebuild of the columns would wipe out. Categories 1 and
    // 2 both lead to list 7, so it must still be there at the next opening.
    panel->SetIdLabel(2, 2);
    openList(rows, titles);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(titles, (std::vector<std::string>{"своя"}));
    // A category without a batch list leaves the columns and empties the name field.
    panel->SetIdLabel(2, 3);
    EXPECT_EQ(panel->FieldName(), "");
    // ColumnsBatchList tells which list the grid columns belong to, so it stays 7 while FieldName
    // is already empty.
    EXPECT_EQ(panel->ColumnsBatchList, 7);

    // Once the list exists, another batch list brings its own fields and columns.
    panel->SetIdLabel(3, 4);
    EXPECT_EQ(panel->FieldName(), "GODEN");
    ASSERT_EQ(panel->BatchFields.size(), 1u);
    EXPECT_EQ(panel->BatchFields[0].rfind("GODEN=", 0), 0u) << panel->BatchFields[0];
    openList(rows, titles);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(titles, (std::vector<std::string>{"Годен до"}));
}

// A batch list whose fields are not defined yet: the list tells so in an
// information box and shows no columns of its own.
TEST_F(BatchPanelTest, ABatchListWithoutFieldsAsksForThemAndAddsNoColumns) {
    // List 9 names a field but has no DefineSprFields row with IdTypeSpr 9, and that is what
    // brings up the message.
    ExecStatement(MainConnectionName, "INSERT INTO BatchList (Id, Name, FieldName) VALUES (9, 'Пустой', 'Seria')");
    ExecStatement(MainConnectionName, "INSERT INTO LabelCategory (Id, Name, IdBatchList) VALUES (5, 'Новое', 9)");
    std::vector<std::pair<int, std::string>> boxes;  // icon and text
    MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.emplace_back(r.icon, r.text);
        return 1;
    });
    panel->SetIdLabel(1, 5);
    int rows = 0;
    std::vector<std::string> titles;
    openList(rows, titles);
    // The handler refers to the local boxes, so the previous one must be back before the test
    // returns. This and the deletes stand ahead of ASSERT_FALSE, which leaves the function on
    // failure and would skip them, keeping the extra rows in the shared database.
    SetMessageHandler(previous);
    ExecStatement(MainConnectionName, "DELETE FROM LabelCategory WHERE Id = 5");
    ExecStatement(MainConnectionName, "DELETE FROM BatchList WHERE Id = 9");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].first, 0);  // the information picture
    EXPECT_EQ(boxes[0].second, "Внимание!!! Необходимо определить поля для текущего справочника");
    EXPECT_TRUE(titles.empty());
}

}  // namespace
