/*
 * Drives the goods list window against a test database holding four goods in one section. A test
 * opens the window through the same call the program uses, types, clicks or fires a timer, then
 * reads back the list's rows in order, the caption and the state of the buttons. Dialogs, report
 * previews and message boxes are answered by hooks, so nothing waits for a person. The database
 * rows are inserted once for the whole suite, so tests that add rows other tests would notice
 * remove them at their end.
 */
#include "goods/Kart.h"
#include "platform/ui/HelpContext.h"

#include "GoodsFixture.h"
#include "core/data/AppHooks.h"
#include "equipment/csScaner.h"
#include "goods/KartHooks.h"
#include "goods/LabelKart.h"
#include "ui/grids/csPanelFewCode.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "platform/db/Field.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "reports/PreviewListReport.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"
#include "ui/grids/DBToolBar.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Holds what the tests share: a temporary folder, the captions of the memos shown, and helpers to
// open the window, type into its search and list its rows. The application, the hooks and the memo
// presenter are global, so they are set before each test and put back after it.
class KartTest : public GoodsFixture {
protected:
    // All four goods lie in section 201, and 202 stays empty. Sorted by name they come as 4, 2, 1,
    // 3, the order a freshly opened list shows. Only goods 1 and 3 have stock, 12 and 4, and only
    // good 1 has prices.
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO Type_oper (Id, Name, Has_Row, IdShop, IdShopCena, Status, Type_Spr) "
                 "VALUES (20, 'Склады', 1, 3, 3, 0, 200)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (201, 200, '01', 'Основной', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (202, 200, '02', 'Второй', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (1, '100', 'Молоко', 'МОЛОКО', '4600001', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (2, '200', 'Масло', 'МАСЛО', '4600002', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (3, '300', 'Молочный коктейль', 'МОЛОЧНЫЙ КОКТЕЙЛЬ', '4600003', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (4, '400', 'Кефир', 'КЕФИР', '4600004', 0)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 1, 201, 12)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (2, 2, 201, 0)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (3, 3, 201, 4)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (4, 4, 201, 0)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, LastCena_P) VALUES (1, 3, 10.5, 8)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The base class goes first, since the shop, goods and user changed below belong to it. With
    // the manual clock, time moves only when a test advances it.
    void SetUp() override {
        GoodsFixture::SetUp();
        qx::ui::app().reset();
        qx::ui::app().useManualClock(true);
        shop->ShopLabel = goods.get();
        // Each line is a kind of right followed by its ids between commas. The entry 30101 under
        // kind 3 lets the section open at all; the others decide single buttons.
        user.Rights.SetText("3=,30101,\r\n304=,1,\r\n30101=,3,24,\r\n81=,317,");
        // Keeps the caption of each memo and answers at once instead of showing a window.
        previousMemo = SetInfoMemoPresenter([this](const std::vector<std::string>& lines, const std::string& caption) {
            memos.push_back(caption);
            (void)lines;
            return 1;
        });
        KartHooks() = {};
    }
    // Windows are dropped before the base class takes down its part. The hooks are cleared because
    // tests put lambdas there that refer to their own local variables.
    void TearDown() override {
        qx::ui::app().reset();
        qx::ui::app().useManualClock(false);
        KartHooks() = {};
        SetInfoMemoPresenter(previousMemo);
        GoodsFixture::TearDown();
    }
    // Returns null when the rights refuse the section, hence the check before the layout's profile
    // path is pointed at the temporary folder.
    TfrmKart* open(int section = 201) {
        TfrmKart* k = ShowKartFormForSection(*shop, 20, 30101, section);
        if (k) k->FormLayout->ProfilePath = dir.path().string();
        return k;
    }
    // Walks the window's own query, so the current row is lost and the first row is current
    // afterwards. A test that needs a certain item must locate it after calling this.
    static std::vector<int> rows(TfrmKart& k) {
        std::vector<int> out;
        TcsQuery& q = k.Kart.Query();
        for (q.first(); !q.eof(); q.next()) out.push_back(q.fieldByName("KART_IDLABEL").asInteger());
        q.first();
        return out;
    }
    // Ticking the edit's timer by hand runs the search at once, without moving the clock.
    void type(TfrmKart& k, const std::string& text) {
        k.edtIncrementalSearch->setText(text);
        k.edtIncrementalSearch->TimerTick();
    }

    qx::test::TempDir dir;
    InfoMemoPresenter previousMemo;
    std::vector<std::string> memos;
};

TEST_F(KartTest, WithoutTheSectionRightTheWindowIsNotOpenedAndNothingElseCloses) {
    auto* other = qx::ui::app().createForm<qx::ui::Form>("frmUnsaved");
    other->show();
    // No entry for kind 3 is left, so the section is refused before a window exists.
    user.Rights.SetText("304=,1,");
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(KartForm(), nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "У вас нет прав на работу в этом разделе");
    // A refused opening must not close or hide a window that holds someone's unsaved work.
    EXPECT_EQ(qx::ui::app().findForm("frmUnsaved"), other);
    EXPECT_TRUE(other->visible());
}

TEST_F(KartTest, OpensWithTheCaptionAndOneWindowServesASection) {
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->caption(), "Картотека <Склады>  (01) - Основной. ");
    EXPECT_EQ(qx::ui::helpContext(*k), 301);
    EXPECT_EQ(rows(*k), (std::vector<int>{4, 2, 1, 3}));
    k->close();
    EXPECT_EQ(open(), k);  // the same section: the same window
    k->close();
    TfrmKart* other = open(202);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->FIdSection, 202);
    EXPECT_EQ(other->caption(), "Картотека <Склады>  (02) - Второй. ");
    // The grouping box of the list follows the goods setting.
    EXPECT_FALSE(other->grdKart->showGroupBox());
    other->close();
    // Switched while the window is closed; the next opening has to show it.
    goods->isShowGroupPanelInKart = true;
    other = open(202);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->grdKart->showGroupBox());
    goods->isShowGroupPanelInKart = false;
}

// Categories reach the search edit as two lengths: NStartSearch becomes LikeStartLength and
// NLocalSearch becomes LikeMinLength. The two categories differ in both, so a value left over from
// the other section would show.
TEST_F(KartTest, TheSectionsGoodsCategoriesShapeTheSearchOpenedAndSwitchedTo) {
    for (const char* sql : {
             "INSERT INTO LabelCategory (Id, Name, Status, NStartSearch, NLocalSearch) VALUES (5, 'Молочные', 0, 3, 2)",
             "INSERT INTO LabelCategory (Id, Name, Status, NStartSearch, NLocalSearch) VALUES (6, 'Прочие', 0, 4, 1)",
             "UPDATE CommonSpr SET LabelCategories = '5' WHERE Id = 201",
             "UPDATE CommonSpr SET LabelCategories = '6' WHERE Id = 202",
         })
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->FLabelCategories, "5");
    EXPECT_EQ(k->edtIncrementalSearch->LikeStartLength(), 3);
    EXPECT_EQ(k->edtIncrementalSearch->LikeMinLength(), 2);
    // The other section from the window's own combo.
    const std::vector<Variant>& sections = k->lcSection->keys();
    // The combo is driven by position, so the key 202 is turned into its index first. Selecting as
    // the user does runs the window's own section change, which must bring lengths and caption
    // along.
    const auto second = std::find(sections.begin(), sections.end(), Variant(202));
    ASSERT_NE(second, sections.end());
    k->lcSection->selectByUser(int(second - sections.begin()));
    ASSERT_EQ(k->FIdSection, 202);
    EXPECT_EQ(k->FLabelCategories, "6");
    EXPECT_EQ(k->edtIncrementalSearch->LikeStartLength(), 4);
    EXPECT_EQ(k->edtIncrementalSearch->LikeMinLength(), 1);
    EXPECT_EQ(k->caption(), "Картотека <Склады>  (02) - Второй. ");
    // A section changed since is read anew when a window is made for it.
    k->close();
    // Section 201 moves from category 5 to 6, so a start length of 3 below would mean old values
    // were kept.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSpr SET LabelCategories = '6' WHERE Id = 201"));
    k = open(201);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->FLabelCategories, "6");
    EXPECT_EQ(k->edtIncrementalSearch->LikeStartLength(), 4);
    // The suite's other searches type three letters: the sections go back to no category.
    k->close();
    exec("UPDATE CommonSpr SET LabelCategories = NULL WHERE Id IN (201, 202)");
    exec("DELETE FROM LabelCategory WHERE Id IN (5, 6)");
}

TEST_F(KartTest, AWindowFreedAfterItsShopLeavesTheShopAlone) {
    // At the program's close the main window frees the shop first; the
    // goods window goes later and must not reach into it.
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    // Goods and shop refer to each other, so both links are cut before the shop is freed.
    shop->ShopLabel = nullptr;
    goods->Shop = nullptr;
    shop.reset();
    // The window's reference turned null by itself, so freeing the window has no shop to touch.
    EXPECT_EQ(k->Shop.get(), nullptr);
    k->free();
    EXPECT_EQ(KartForm(), nullptr);
    // Gives the fixture a shop again for what runs after this test.
    makeShop();
}

TEST_F(KartTest, ThePriceShownFollowsCenaInKartAndThePriceList) {
    const struct {
        int cenaInKart;
        const char* field;
        const char* column;  // nullptr: no price column
    } cases[] = {{0, "CENA_R", "LABELCENA_CENA_R"}, {1, "LASTCENA_P", "LABELCENA_LASTCENA_P"}, {2, "", nullptr}};
    for (const auto& c : cases) {
        // Drops the window of the previous case, so each setting is read by a newly made one.
        qx::ui::app().reset();
        shop->CenaInKart = c.cenaInKart;
        TfrmKart* k = open();
        ASSERT_NE(k, nullptr);
        // The column is named after the field with LABELCENA_ in front: CENA_R is shown as
        // LABELCENA_CENA_R. An empty field name means no price column.
        EXPECT_EQ(k->FCenaFieldName, c.field) << c.cenaInKart;
        if (c.column) EXPECT_NE(k->grdKart->ColumnByField(c.column), nullptr) << c.cenaInKart;
        else EXPECT_EQ(k->grdKart->ColumnByField("LABELCENA_LASTCENA_P"), nullptr);
    }
}

TEST_F(KartTest, RightsLockTheButtonsOfTheMode) {
    // Without 304 editing is locked, while id 3 under the section's own kind 30101 opens deleting.
    // The last purchase price needs 317 under kind 81, which is missing here.
    user.Rights.SetText("3=,30101,\r\n30101=,3,");
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->DBNavigator11->Buttons(nbEdit1)->Locked());
    EXPECT_FALSE(k->DBNavigator11->Buttons(nbDelete1)->Locked());
    EXPECT_FALSE(k->DBNavigator11->Buttons(nbPrint1)->Locked());
    EXPECT_FALSE(k->itemLastCena_P->enabled());
    k->close();
    // The other way round: 304 opens editing, and with no 30101 entries deleting is locked.
    // Printing is locked too, because UseRightsOnPrint now asks for a right the section lacks.
    user.Rights.SetText("3=,30101,\r\n304=,1,\r\n81=,317,");
    shop->UseRightsOnPrint = true;
    k = open();
    EXPECT_FALSE(k->DBNavigator11->Buttons(nbEdit1)->Locked());
    EXPECT_TRUE(k->DBNavigator11->Buttons(nbDelete1)->Locked());
    EXPECT_TRUE(k->DBNavigator11->Buttons(nbPrint1)->Locked());
    EXPECT_TRUE(k->itemLastCena_P->enabled());
}

TEST_F(KartTest, ASearchNarrowsTheListAndTheCaptionNamesIt) {
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    // Matches the upper case FullName_IND of goods 1 and 3.
    type(*k, "МОЛ");
    EXPECT_EQ(rows(*k), (std::vector<int>{1, 3}));
    EXPECT_EQ(k->caption(), "Картотека <Склады>  (01) - Основной.  Контекстный фильтр по Наименованию: \"МОЛ%\"");
    type(*k, "");
    EXPECT_EQ(rows(*k), (std::vector<int>{4, 2, 1, 3}));
    EXPECT_EQ(k->caption(), "Картотека <Склады>  (01) - Основной. ");
}

// Once the loaded rows already answer "МОЛ%", a longer text can only take rows away, so they are
// filtered in place. The unchanged SQL text shows that no new query was built.
TEST_F(KartTest, AGrowingTextNarrowsTheLoadedRowsWithoutANewQuery) {
    exec("UPDATE LabelCategory SET NStartSearch = 1, NLocalSearch = 1");
    // Lengths of 1 let both the search and the local narrowing start from the first letter.
    exec("INSERT INTO LabelCategory (Id, Name, NStartSearch, NLocalSearch) VALUES (1, 'Все', 1, 1)");
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    type(*k, "МОЛ");
    const std::string sql = k->Kart.SqlText();
    EXPECT_EQ(rows(*k), (std::vector<int>{1, 3}));
    type(*k, "МОЛОЧ");
    EXPECT_EQ(k->Kart.SqlText(), sql);
    // "МОЛОКО" falls out at the fifth letter and "МОЛОЧНЫЙ КОКТЕЙЛЬ" stays.
    EXPECT_EQ(rows(*k), (std::vector<int>{3}));
    exec("DELETE FROM LabelCategory WHERE Id = 1");
}

TEST_F(KartTest, AFilterIsDroppedByASearchUnlessSearchingInsideIt) {
    // Stands in for the filter dialog: it fills in a condition with its parameter and a caption,
    // and true means the choice was accepted.
    KartHooks().ShowLabelFilterDialog = [](TKartFilterRequest& r) {
        r.Condition = {"L.Code >= :FCode", {{"FCode", qx::db::Value("200")}}};
        r.Caption = "Код >= 200";
        return true;
    };
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    k->DBNavigator11BtnFilter();
    // Codes 200, 300 and 400 pass; good 1 has code 100 and drops out.
    EXPECT_EQ(rows(*k), (std::vector<int>{4, 2, 3}));
    EXPECT_TRUE(k->btnSearchInFiltr->visible());
    // With the button down the search keeps the filter. "МОЛ" alone would find goods 1 and 3, and
    // the code limit leaves only 3.
    k->btnSearchInFiltr->setDown(true);
    type(*k, "МОЛ");
    EXPECT_EQ(rows(*k), (std::vector<int>{3}));
    EXPECT_NE(k->caption().find(" И Фильтр: Код >= 200"), std::string::npos) << k->caption();
    k->btnSearchInFiltr->setDown(false);
    // Good 2 would pass the filter as well, so the row alone proves nothing; the flag and the
    // hidden button below show that the filter is gone.
    type(*k, "МА");
    EXPECT_EQ(rows(*k), (std::vector<int>{2}));
    EXPECT_FALSE(k->Search.IsFilter);
    EXPECT_FALSE(k->btnSearchInFiltr->visible());
    // A dialog closed with an empty condition is the filter off.
    KartHooks().ShowLabelFilterDialog = [](TKartFilterRequest& r) {
        r.Condition = {};
        r.Caption.clear();
        return true;
    };
    // Choosing an empty condition also drops the search for "МА", so all four goods return.
    k->DBNavigator11BtnFilter();
    EXPECT_FALSE(k->Search.IsFilter);
    EXPECT_FALSE(k->Search.IsSearch);
    EXPECT_EQ(rows(*k), (std::vector<int>{4, 2, 1, 3}));
}

TEST_F(KartTest, TheGoodsFilterOffersTheSuppliersAndTheListKeepsTheirGoods) {
    // Puts the program's own filter dialog behind the hook, so the real form opens here.
    InstallGoodsKartHooks();
    MainShop = shop.get();
    // The suppliers inserted below have Id_Type 3, the type named here.
    goods->DefineSprSupplierList = "3";
    for (const char* sql : {"INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (301, 3, 'P1', 'Ромашка', 0)",
                            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (302, 3, 'P2', 'Лютик', 0)",
                            "INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (1, 301)",
                            "INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (3, 301)",
                            "INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (2, 302)"})
        exec(sql);
    bool offered = false;
    // Runs while the form is shown: picks supplier 301 and presses OK. The cast to a reference
    // throws if some other form came up under that name.
    qx::ui::app().responder().whenShown("frmLabelKartFilter").action([&](qx::ui::Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        offered = card.pcSuppliers && card.pcSuppliers->visible();
        if (offered) card.pcSuppliers->SetIdList(",301,");
        card.BtnOkClick();
    });
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    k->DBNavigator11BtnFilter();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(k->Search.IsFilter);
    EXPECT_NE(k->caption().find("Поставщики = ("), std::string::npos) << k->caption();
    // LabelIn ties goods 1 and 3 to supplier 301 and good 2 to 302; good 4 has no supplier.
    EXPECT_EQ(rows(*k), (std::vector<int>{1, 3}));
    k->DBNavigator11BtnFilterOff();
    EXPECT_EQ(rows(*k), (std::vector<int>{4, 2, 1, 3}));
    // Suppliers and their links would stay for later tests, and MainShop would go on pointing at
    // this test's shop.
    exec("DELETE FROM LabelIn");
    exec("DELETE FROM CommonSpr WHERE Id IN (301, 302)");
    KartHooks() = {};
    MainShop = nullptr;
}

TEST_F(KartTest, AFailedReopenWithAFilterFallsBackToTheListAndSaysSo) {
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    // Set past the dialog, in both the window's filter and the search state, so that the reopen
    // runs a statement the database refuses.
    k->FFilter = {"L.NoSuchColumn = 1", {}};
    k->Search.FilterSQL = k->FFilter.Text;
    k->Search.IsFilter = true;
    k->ReopenWithFilter();
    // One memo, not one per attempt, and the window ends with a working list instead of an empty
    // one.
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0], "Ошибка выполнения запроса");
    EXPECT_FALSE(k->Search.IsFilter);
    EXPECT_EQ(rows(*k), (std::vector<int>{4, 2, 1, 3}));
}

TEST_F(KartTest, OnlyStockScannerSortAndRefreshKeepTheItem) {
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    k->btnShowOnlyOstatki->click();
    // Goods 2 and 4 have no stock.
    EXPECT_EQ(rows(*k), (std::vector<int>{1, 3}));
    // The menu item switches the same state as the button, so this turns the limit off again.
    k->itemShowOnlyOstatkiClick();
    EXPECT_EQ(rows(*k), (std::vector<int>{4, 2, 1, 3}));
    // A scanned code while the window is active finds its item.
    std::string code = "4600003";
    k->BarCodeEvent(code);
    EXPECT_EQ(rows(*k), (std::vector<int>{3}));
    k->edtIncrementalSearch->setText("");
    // Called directly, since setting the text alone does not wait for the edit's timer.
    k->edtIncrementalSearchAfterChange(k->edtIncrementalSearch);
    // The scan left the list sorted by bar code.
    EXPECT_EQ(rows(*k), (std::vector<int>{1, 2, 3, 4}));
    // Reading the rows left the first one current, so the item is chosen again before the refresh.
    k->Kart.Query().locate("KART_IDLABEL", qx::db::Value(1));
    // Changed behind the window's back: the list shows 13 only if the refresh really reads again.
    exec("UPDATE Kart SET KolTek = 13 WHERE Id = 1");
    k->DBNavigator11BtnRefresh();
    EXPECT_EQ(k->CurrentIdLabel(), 1);
    EXPECT_DOUBLE_EQ(k->Kart.Query().fieldByName("KART_KOLTEK").asFloat(), 13);
}

TEST_F(KartTest, AnalogsOnThenOffPutSearchAndFilterBackAsTheyWere) {
    // Good 3 gets goods 4 and 2 as analogs.
    exec("INSERT INTO LabelAnalog (Id, IdParentLabel, IdLabel) VALUES (1, 3, 4)");
    exec("INSERT INTO LabelAnalog (Id, IdParentLabel, IdLabel) VALUES (2, 3, 2)");
    shop->UseLabelAnalog = true;
    KartHooks().ShowLabelFilterDialog = [](TKartFilterRequest& r) {
        r.Condition = {"L.Code >= :FCode", {{"FCode", qx::db::Value("200")}}};
        r.Caption = "Код >= 200";
        return true;
    };
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    k->DBNavigator11BtnFilter();
    k->btnSearchInFiltr->setDown(true);
    type(*k, "МОЛ");
    ASSERT_EQ(rows(*k), (std::vector<int>{3}));
    const std::string caption = k->caption();
    // A copy, because the window's own state changes while the analogs are shown.
    const TKartSearchState before = k->Search;

    k->btnAnalog->click();
    // Neither the search nor the filter limits the analogs: Кефир does not match "МОЛ%" and is
    // listed all the same.
    EXPECT_EQ(rows(*k), (std::vector<int>{4, 2}));
    EXPECT_EQ(k->caption(), "Картотека <Склады>  (01) - Основной.  Список аналогов");
    k->btnAnalog->click();
    EXPECT_EQ(k->Search.IsSearch, before.IsSearch);
    EXPECT_EQ(k->Search.SearchText, before.SearchText);
    EXPECT_EQ(k->Search.IsFilter, before.IsFilter);
    EXPECT_EQ(k->Search.FilterSQL, before.FilterSQL);
    EXPECT_EQ(k->edtIncrementalSearch->text(), "МОЛ");
    EXPECT_EQ(rows(*k), (std::vector<int>{3}));
    // The list comes back standing on the item whose analogs were asked for.
    EXPECT_EQ(k->CurrentIdLabel(), 3);
    EXPECT_EQ(k->caption(), caption);

    // An item without analogs: the message, the button up.
    k->btnSearchInFiltr->setDown(false);
    type(*k, "КЕФ");
    k->btnAnalog->click();
    EXPECT_EQ(boxes.back(), "Для Кефир не определены аналоги");
    EXPECT_FALSE(k->btnAnalog->down());
    exec("DELETE FROM LabelAnalog");
}

TEST_F(KartTest, TheInformationPanelsFollowTheRowAtTheTimer) {
    goods->ImageInReestr = true;
    goods->ImageFilePath = dir.path().string();
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(k->btnImage->visible());
    k->btnImage->click();
    EXPECT_TRUE(k->pnlImage->visible());
    EXPECT_TRUE(k->DockSiteRight->visible());
    // The panel names its image by the goods code, and the first row by name is Кефир with code
    // 400.
    EXPECT_EQ(k->frmImage->CurrentName(), "400");
    // Moving over two rows between ticks fills the panel once, for the last.
    k->Kart.Query().locate("KART_IDLABEL", qx::db::Value(1));
    k->Kart.Query().locate("KART_IDLABEL", qx::db::Value(3));
    EXPECT_EQ(k->frmImage->CurrentName(), "400");
    // Until the clock moves the panel still shows 400; the tick then takes the row current at that
    // moment.
    qx::ui::app().advanceClock(200);
    EXPECT_EQ(k->frmImage->CurrentName(), "300");
    // Closed by the person: the button comes up and the side gives its room back.
    k->pnlImage->closePanel();
    EXPECT_FALSE(k->btnImage->down());
    EXPECT_FALSE(k->DockSiteRight->visible());
}

TEST_F(KartTest, TheLastPurchasePricePanelShowsTheMarkup) {
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    k->Kart.Query().locate("KART_IDLABEL", qx::db::Value(1));
    k->itemLastCena_PClick();
    EXPECT_TRUE(k->pnlBottom2->visible());
    // Fired by hand, so the test does not depend on the timer's interval.
    k->TimerShowInfo->fire();
    // Good 1 has a last purchase price of 8, shown with two decimals.
    EXPECT_EQ(k->lblLastCena_P->caption(), "8.00 ");
    // The list shows no first price column: no markup.
    EXPECT_EQ(k->lblNac->caption(), "");
    // The same item hides the panel again and its caption returns to the offer to show it.
    k->itemLastCena_PClick();
    EXPECT_FALSE(k->pnlBottom2->visible());
    EXPECT_EQ(k->itemLastCena_P->caption(), "Показать цену поставщика");
}


TEST_F(KartTest, ReportsWithHotKeysArePreviewedFromThePopupAndSearchEditsHintInTheStatusBar) {
    // The report list may already hold this id, and the insert would then clash with it.
    EXPECT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM ListReports WHERE Id = 12"));
    EXPECT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListReports (Id, Parent, Name, FileName, HotKey) "
                                                "VALUES (12, 6, 'Ярлыки', 'l.frf', 'Ctrl+F5')"));
    shop->UseHotKeyOnReports = true;
    // Report rights are a list of ids between commas; report 12 is the one allowed.
    user.ReportRights.SetText(",12,");
    std::vector<int> previewed;
    // Takes the place of the preview and records which report was asked for. The lookup throws if
    // the section's name was not passed.
    KartHooks().PreviewReport = [&](int Id, const std::map<std::string, std::string>& Vars, qx::db::DataSet*) {
        previewed.push_back(Id);
        EXPECT_EQ(Vars.at("NameSection"), "Основной");
    };
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(k->itemReports->visible());
    ASSERT_EQ(k->itemReports->items().size(), 1u);
    qx::ui::MenuItem* report = k->itemReports->items()[0];
    EXPECT_EQ(report->caption(), "Ярлыки");
    report->click();
    EXPECT_EQ(previewed, (std::vector<int>{12}));

    // The handler is called directly, as nothing gives the edit a real focus in a test. The hint
    // takes the whole bar as a single panel; entering the grid brings the several panels back.
    k->edtIncrementalSearch->OnEnter(k->edtIncrementalSearch);
    ASSERT_EQ(k->csStatusBar1->panels().size(), 1u);
    EXPECT_EQ(k->csStatusBar1->panels()[0].text,
              "При поиске по частям слова можно использовать символ: <*>. Н-р: <Ква*ксел>");
    k->grdKart->OnEnter(k->grdKart);
    EXPECT_GT(k->csStatusBar1->panels().size(), 1u);
    shop->UseHotKeyOnReports = false;
    EXPECT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM ListReports WHERE Id = 12"));
}

// Print shows the list in the report preview; preview runs report 6 of the
// report list with the section's variables and the list's rows.
TEST_F(KartTest, PrintAndPreviewShowTheReportPreview) {
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    // Without the report engine the buttons are not there.
    EXPECT_FALSE(NavHas(k->DBNavigator11->VisibleButtons(), nbPrint1));
    EXPECT_FALSE(NavHas(k->DBNavigator11->VisibleButtons(), nbPreview1));
    k->close();
    // The buttons are decided when a window is made, so the old one must go before the hooks are
    // installed.
    qx::ui::app().reset();

    InstallKartReportHooks();
    qx::report::ListReportPreview() = PreviewListReport;
    // Report 6: the section's name over the list's rows, from the report folder.
    ReportVariables().Set("ReportPath", dir.path().string());
    {
        // Builds a small report with one title line and one line per row. The names in square
        // brackets are filled in at preview: NameSection from the variables, KART_IDLABEL from the
        // current row of the data set.
        qx::report::TfrReport t;
        qx::report::TfrPage& p = t.AddPage();
        auto* title = p.Add<qx::report::TfrBandView>("Title");
        title->Type = qx::report::BandType::ReportTitle;
        title->SetBounds(0, 0, p.Width, 20);
        auto* name = p.Add<qx::report::TfrMemoView>("Section");
        name->SetBounds(40, 0, 400, 20);
        name->SetMemoText("Склад: [NameSection]");
        auto* band = p.Add<qx::report::TfrBandView>("Data");
        band->Type = qx::report::BandType::MasterData;
        band->DataSetName = "Rows";
        band->SetBounds(0, 30, p.Width, 20);
        auto* row = p.Add<qx::report::TfrMemoView>("Row");
        row->SetBounds(40, 30, 400, 20);
        row->SetMemoText("Товар [KART_IDLABEL]");
        t.SaveToFile((dir / "kart.frf").string());
    }
    EXPECT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM ListReports WHERE Id = 6"));
    EXPECT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (6, 0, 'Остатки', 'kart.frf')"));
    k = open();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(NavHas(k->DBNavigator11->VisibleButtons(), nbPrint1));
    EXPECT_TRUE(NavHas(k->DBNavigator11->VisibleButtons(), nbPreview1));
    // Finds the preview by type among the open forms. Closed ones are passed over, as only a
    // visible form counts.
    auto preview = []() -> qx::report::TfrPreviewForm* {
        for (qx::ui::Form* f : qx::ui::app().forms())
            if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f); p && p->visible()) return p;
        return nullptr;
    };
    k->DBNavigator11->BtnClick(nbPrint1);
    qx::report::TfrPreviewForm* shown = preview();
    ASSERT_NE(shown, nullptr);
    // Printing titles the preview with the list's caption, while the preview button further down
    // uses the report's name.
    EXPECT_EQ(shown->caption(), "Просмотр: " + k->caption());
    EXPECT_NE(shown->Prepared().PageText(0).find("Молоко"), std::string::npos);
    shown->close();
    // Lets the closed preview finish, so the next lookup cannot find the first one again.
    qx::ui::app().processMessages();
    ASSERT_EQ(preview(), nullptr);

    k->DBNavigator11->BtnClick(nbPreview1);
    shown = preview();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->caption(), "Просмотр: Остатки");
    const std::string text = shown->Prepared().PageText(0);
    EXPECT_NE(text.find("Склад: Основной"), std::string::npos) << text;
    // Every row of the list must be on the page, not just the current one.
    for (int id : rows(*k)) EXPECT_NE(text.find("Товар " + std::to_string(id)), std::string::npos) << text;
    shown->close();

    // A row whose file leads out of the report folder is refused.
    EXPECT_EQ(ListReportFile(dir.path().string(), "../kart.frf"), "");
    EXPECT_EQ(ListReportFile(dir.path().string(), "/etc/passwd"), "");
    EXPECT_EQ(ListReportFile(dir.path().string(), "C:\\kart.frf"), "");
    // A subfolder is allowed, and its backslash is turned into the slash of the result.
    EXPECT_EQ(ListReportFile(dir.path().string(), "Склад\\kart.frf"), (dir / "Склад/kart.frf").string());
    // The preview function and the report folder are global and would reach later tests.
    qx::report::ListReportPreview() = {};
    ReportVariables().Remove("ReportPath");
}

// A modal window opened from the list reads the scans while it is open; the
// list has the scanner back afterwards, also when the window failed.
TEST_F(KartTest, ModalWindowsOfTheListTakeTheScannerWhileTheyAreOpen) {
    TcsEquipment equipment;
    shop->Devices = &equipment;
    shop->UseKartByCell = true;
    const void* during = nullptr;  // who holds the scanner while the window is open
    // Each hook notes the scanner's holder at the moment its window would be open.
    KartHooks().ViewLabelKart = [&](int) { during = equipment.Scaner->HandlerObject(); };
    KartHooks().ShowStellageList = [&](int, int) {
        during = equipment.Scaner->HandlerObject();
        // Leaves the window by an exception, so the scanner has to come back on that path too.
        throw std::runtime_error("стеллажи");
    };
    KartHooks().ShowLabelFilterDialog = [&](TKartFilterRequest&) {
        during = equipment.Scaner->HandlerObject();
        return false;
    };
    TfrmKart* k = open();
    ASSERT_NE(k, nullptr);
    // Activating the window is what gives it the scanner.
    k->activate();
    ASSERT_EQ(equipment.Scaner->HandlerObject(), k);
    // The scanner goes back to the program's own handler meanwhile.
    during = k;
    k->itemEnter->click();
    EXPECT_NE(during, k);
    EXPECT_EQ(equipment.Scaner->HandlerObject(), k);
    during = k;
    // The error still reaches the caller; only the scanner is put back on the way.
    EXPECT_THROW(k->itemStellageList->click(), std::runtime_error);
    EXPECT_NE(during, k);
    EXPECT_EQ(equipment.Scaner->HandlerObject(), k);
    during = k;
    k->DBNavigator11->Buttons(nbFilter1)->click();
    EXPECT_NE(during, k);
    EXPECT_EQ(equipment.Scaner->HandlerObject(), k);
    // Deactivated while the equipment is still attached. It is a local of this test, so the shop
    // must not keep pointing at it.
    k->deactivate();
    shop->Devices = nullptr;
    shop->UseKartByCell = false;
}

} // namespace
