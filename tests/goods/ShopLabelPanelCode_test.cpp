/*
 * Drives a goods panel on a form against a small database and checks the SQL it builds, the codes
 * it resolves and the list it opens. One database with three items, an extra bar code and a
 * category serves the whole suite, while the form, the panel and the goods object are made anew
 * for each test. The tests set sort, search, filter and user fields first, then call InitQuery to
 * build the statement, and read or open the list's query after that. The modal list is examined
 * from a responder action that runs while the list is shown.
 */
#include "goods/ShopLabelPanelCode.h"

#include "core/data/StrProc.h"
#include "equipment/csScaner.h"
#include "goods/GoodsSchema.h"
#include "ui/grids/GridsSchema.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/MainConnectionDatabase.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class GoodsPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The expected row counts rest on these rows: items 1 and 3 share category 3 and the 4600
        // bar code prefix, item 2 stands apart with a short bar code and category 5, and the NDS
        // values 20, 10 and 0 all differ. A new row here can change the counts of several tests.
        base = new MainConnectionDatabase(
            {"INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, IdCategory, NDS, Status) "
             "VALUES (1, '100', 'Молоко', 'МОЛОКО', '4600000000011', 3, 20, 0)",
             "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, IdCategory, NDS, Status) "
             "VALUES (2, '200', 'Сыр весовой', 'СЫР ВЕСОВОЙ', '2512345', 5, 10, 0)",
             "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, IdCategory, NDS, Status) "
             "VALUES (3, '300', 'Масло', 'МАСЛО', '4600000000035', 3, 0, 0)",
             "INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (1, 1, '4600000000999')",
             "INSERT INTO LabelCategory (Id, Name, NStartSearch, NLocalSearch, Status) VALUES (3, 'Молочные', 2, 4, 0)"},
            {schema::gridsSchema(), schema::goodsSchema()});
    }
    static void TearDownTestSuite() { delete base; }
    void SetUp() override {
        app().reset();
        GlobalLikeSymbol = "%";
        form = app().createForm<Form>("frmDocRow");
        panel = form->add<TShopLabelPanelCode>("pcLabel");
        panel->setBounds(0, 0, 400, 24);
        // The panel keeps the address of the fixture's goods object, so it has to be set before
        // SetupForLabel and PrepareQueries. TearDown resets the application while that object
        // still exists, as fixture members are destroyed after TearDown.
        panel->ShopLabel = &goods;
        panel->SetupForLabel();
        panel->PrepareQueries();
    }
    void TearDown() override { app().reset(); }

    static inline MainConnectionDatabase* base = nullptr;
    TShopLabel goods;
    Form* form = nullptr;
    TShopLabelPanelCode* panel = nullptr;
};

TEST_F(GoodsPanelTest, TheGoodsListStatementFollowsSortSearchAndSettings) {
    struct Case {
        const char* name;
        const char* sort;    // grid sort field, "" for none
        const char* search;  // the list's search text
        bool severalBarCodes, filterOn;
        const char* has;     // lines the statement has ("|" between them)
        const char* hasNot;
        int rows;            // -1: not opened
    } cases[] = {
        {"name search", "", "мол", false, false,
         "FROM Label L|WHERE ((STATUS >= 0) AND  (L.FULLNAME_IND like|ORDER BY L.FULLNAME_IND", "Upper(", 1},
        {"bar codes table", "BarCode", "460000000099", true, false,
         "\tLabelBarCode.BarCode|FROM LabelBarCode left outer join Label L on L.Id = LabelBarCode.IdLabel|"
         "(LabelBarCode.BarCode like|ORDER BY LABELBARCODE.BARCODE", "\tL.BarCode", 1},
        {"bar codes with the goods filter on", "BarCode", "4600", true, true, "\tL.BarCode|FROM Label L|(L.BarCode like",
         "LabelBarCode", 2},
        {"stock order while stock is hidden", "Koltek", "", false, false, "FROM Label L", "ORDER BY", -1},
    };
    for (const Case& c : cases) {
        // Both switches are needed for the search to go to LabelBarCode. With them on,
        // 460000000099 finds the extra code 4600000000999 of item 1, which the item's own BarCode
        // column does not hold. The third case shows that FilterOn brings the search back to
        // Label.
        goods.UseBarCode = goods.IsSomeBarCodeOnLabel = c.severalBarCodes;
        panel->FilterOn = c.filterOn;
        panel->ContextMode = true;
        panel->InitQuery("", "");  // makes the list
        TFormSprList* list = panel->ListForm();
        // One panel and one list form serve all cases, so the sort field of the previous case has
        // to go before the next is added. The list exists here because the InitQuery above made
        // it; the second InitQuery below builds the statement again with this sort and search.
        list->Grid->SortFieldList.clear();
        if (*c.sort) list->Grid->SortFieldList.push_back(c.sort);
        list->Search->setText(c.search);
        panel->InitQuery("", "");
        const std::string sql = panel->ListQuery()->SqlText();
        for (const std::string& line : SplitText(c.has, '|'))
            EXPECT_NE(sql.find(line), std::string::npos) << c.name << ": " << line << "\n" << sql;
        for (const std::string& line : SplitText(c.hasNot, '|'))
            EXPECT_EQ(sql.find(line), std::string::npos) << c.name << ": " << line << "\n" << sql;
        if (c.rows >= 0) {
            // The query is closed first so that the rows counted come from the statement just
            // built and not from an earlier opening.
            panel->ListQuery()->close();
            panel->ListQuery()->open();
            EXPECT_EQ(panel->ListQuery()->recordCount(), c.rows) << c.name;
        }
    }
}

TEST_F(GoodsPanelTest, UserFieldsAndCategoriesJoinTheStatement) {
    // SetCategories does two things: it limits the rows to the category, leaving items 1 and 3,
    // and it takes the search lengths from the category's row, where NStartSearch is 2 and
    // NLocalSearch is 4.
    panel->SetCategories("3");
    TFormSprList* list = panel->ListForm();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Search->LikeStartLength(), 2);
    EXPECT_EQ(list->Search->LikeMinLength(), 4);
    panel->ListQuery()->open();
    EXPECT_EQ(panel->ListQuery()->recordCount(), 2);
    // The category limits the typed code too.
    panel->SetCodeText("200");
    EXPECT_EQ(panel->IdValue(), 0);
    panel->SetCodeText("300");
    EXPECT_EQ(panel->IdValue(), 3);

    // The part before the equals sign becomes a column. A plain name is taken from L, a name with
    // a table gets an alias with an underscore, so LABELADD.SORT becomes LABELADD_SORT, and its
    // table is joined through AdditionTables. The third entry is no valid field name and has to be
    // left out of the statement altogether.
    panel->UserFields = {"COLOR=Цвет;80", "LABELADD.SORT=Сорт;60", "BAD NAME;DROP=x"};
    panel->AdditionTables = {"LABELADD"};
    panel->InitQuery("", "");
    const std::string sql = panel->ListQuery()->SqlText();
    for (const char* line : {",\tLABELADD.SORT AS LABELADD_SORT", ", L.COLOR", "\tLEFT OUTER JOIN LABELADD ON LABELADD.Id = L.Id",
                             "(L.IdCategory = :Category1)"})
        EXPECT_NE(sql.find(line), std::string::npos) << line << "\n" << sql;
    EXPECT_EQ(sql.find("DROP"), std::string::npos);
}

TEST_F(GoodsPanelTest, AWeightCodeScannedIntoThePanelFindsTheItemAndItsWeightOnce) {
    TcsEquipment equipment;
    ProgramEquipment = &equipment;
    std::vector<std::string> elsewhere;
    equipment.DefaultBarCode = [&](std::string& c) { elsewhere.push_back(c); };
    equipment.Scaner->SetPresent(true);
    int weights = 0;
    panel->OnGetWeightBarcode = [&](Component*) { ++weights; };
    form->show();
    panel->CodeEdit()->setFocus();  // the panel takes the scanner
    // The scanned code begins with item 2's stored bar code 2512345; the next five digits, 01234,
    // are thousandths and give 1.234, and the final digit does not enter the weight.
    equipment.Scaner->DeliverBarCode("2512345012345");
    EXPECT_EQ(panel->IdValue(), 2);
    EXPECT_DOUBLE_EQ(panel->BarcodeWeight, 1.234);
    // Scanning the same code again must not raise OnGetWeightBarcode a second time, so the counter
    // is still 1 after two scans.
    equipment.Scaner->DeliverBarCode("2512345012345");
    EXPECT_EQ(weights, 1);
    equipment.Scaner->DeliverBarCode("4600000000011");
    EXPECT_EQ(panel->IdValue(), 1);
    // An ordinary bar code has to put the weight back to zero, or the weight of the item scanned
    // before would be carried over to this one.
    EXPECT_DOUBLE_EQ(panel->BarcodeWeight, 0);
    equipment.Scaner->DeliverBarCode("0000");  // no such item: the panel is cleared
    EXPECT_EQ(panel->IdValue(), 0);
    // Leaving the panel gives the scanner back.
    form->setActiveControl(nullptr);
    equipment.Scaner->DeliverBarCode("4600000000011");
    // The exact list proves two things: the scan after the panel lost the focus reached the
    // default handler, and none of the four earlier scans did.
    EXPECT_EQ(elsewhere, std::vector<std::string>{"4600000000011"});
    ProgramEquipment = nullptr;
}

// The goods list of a card starts on the search the user typed last in any
// goods list of the program.
TEST_F(GoodsPanelTest, TheListStartsOnTheLastGoodsSearch) {
    TShop shop;
    TShop* before = MainShop;
    MainShop = &shop;
    shop.SetLastLabelSearch("мас");
    // A second panel is made because the one from SetUp was set up before MainShop pointed to this
    // shop.
    panel = form->add<TShopLabelPanelCode>("pcLabel2");
    panel->ShopLabel = &goods;
    panel->SetupForLabel();
    panel->PrepareQueries();
    std::string searched;
    int rows = -1;
    // OnButtonClick shows the list, and this action runs while it is open, so the values are
    // copied out here and compared after the list has closed with Cancel.
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        TFormSprList* list = panel->ListForm();
        searched = list->Search->text();
        rows = list->DataSource.dataSet()->recordCount();
    }).result(mr::Cancel);
    panel->OnButtonClick();
    // The shop is a local object, so the global pointer is put back before the test ends.
    MainShop = before;
    EXPECT_EQ(searched, "МАС");  // the search box types in capitals
    EXPECT_EQ(rows, 1);  // Масло
}

TEST_F(GoodsPanelTest, FilterOffShowsEveryRow) {
    int before = -1, after = -1;
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        // Of the NDS values 20, 10 and 0 just the first is above 15, which leaves one row until
        // the filter is taken off.
        panel->FilterSQL = "L.NDS > 15";
        panel->FilterOn = true;
        panel->InitQuery("", "");
        TFormSprList* list = panel->ListForm();
        list->DataSource.dataSet()->open();
        before = list->DataSource.dataSet()->recordCount();
        // The navigator's handler has to clear FilterSQL as well as refresh the rows: the data set
        // is not reopened by the test, yet it must show all three items straight after the call.
        list->Navigator->OnBtnFilterOff(list->Navigator);
        after = list->DataSource.dataSet()->recordCount();
    }).result(mr::Cancel);
    panel->OnButtonClick();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 3);
    EXPECT_TRUE(panel->FilterSQL.empty());
    EXPECT_EQ(panel->ListForm()->Grid->Columns(0)->fieldName(), "Code");
}

}  // namespace
