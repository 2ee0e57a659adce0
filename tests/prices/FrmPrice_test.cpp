// The price list opened from a goods list: its rights check, its one window
// for the program and the goods and prices it shows under the list's filter.

#include "prices/FrmPrice.h"
#include "prices/PriceListQuery.h"
#include "trade/core/PriceSetting.h"

#include "core/data/SelectRows.h"
#include "goods/GoodsFixture.h"
#include "goods/GoodsHooks.h"
#include "goods/LabelKart.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "costing/ShopCalculation.h"
#include "goods/GoodsInfo.h"
#include "goods/GoodsInfoMoves.h"
#include "core/report/Preview.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Docking.h"
#include "support/TempDir.h"
#include "ui/base/FormLayout.h"
#include "shell/SectionDispatcher.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/forms/RestInventorySettings.h"
#include "stock/ShopKartByBatch.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/base/qxInsertRecord.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::ui;

namespace {

// Drives the price list window as a user would, against a seeded goods database, and checks its
// rows, buttons, captions and stored state. A typical test sets the rights text, calls
// goods->ShowPriceList or a section opener, fetches the open form with window() and works its
// controls, reading the result back through rows() or codes(). Dialogs are answered by responder
// scripts registered before the click that opens them. The database, the shop's flags and several
// global hooks are shared, so tests undo many of their changes at the end. A few plain TEST cases
// cover helpers that need no window.
class FrmPriceTest : public GoodsFixture {
protected:
    // These rows are inserted once for the suite, not before each test. T1 has a price of 120 in
    // group 1, T2 has 999 in group 2, K1 has none, and T3 is closed with status -1; the expected
    // lists below follow from that.
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO LabelCategory (Id, Name, Status) VALUES (1, 'Чай', 0)",
                 "INSERT INTO LabelCategory (Id, Name, Status) VALUES (2, 'Кофе', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, IdCategory) "
                 "VALUES (11, 'T1', 'Чай зелёный', 'ЧАЙ ЗЕЛЁНЫЙ', 'шт', 1)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, IdCategory) "
                 "VALUES (12, 'T2', 'Чай чёрный', 'ЧАЙ ЧЁРНЫЙ', 'шт', 1)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, IdCategory, Status) "
                 "VALUES (13, 'T3', 'Чай старый', 'ЧАЙ СТАРЫЙ', 'шт', 1, -1)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, IdCategory) "
                 "VALUES (21, 'K1', 'Кофе', 'КОФЕ', 'шт', 2)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (11, 1, 120)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (12, 2, 999)",
                 "UPDATE OR INSERT INTO Shops (Id, Name) VALUES (2, 'Опт') MATCHING (Id)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The base set-up comes first because it makes the shop that MainShop points to. The
    // application is reset before the hook is installed, so each test starts without a window left
    // by the one before, and with group 1 current.
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        Application::instance().reset();
        InstallPriceListHook();
        shop->CurrentIdShop = 1;
    }
    // The application is reset while the shop still exists, and the global hook and pointer are
    // cleared before the base tears its objects down, so neither is left pointing at something
    // gone.
    void TearDown() override {
        Application::instance().reset();
        GoodsHooks().ShowPriceList = nullptr;
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    // Walks the data set from the start to its end and so moves the current row. A null price
    // becomes "-", which keeps "no price in this group" apart from a price of zero.
    static std::vector<std::pair<std::string, std::string>> rows(TfrmPrice& w) {
        std::vector<std::pair<std::string, std::string>> out;
        for (w.qPrice.first(); !w.qPrice.eof(); w.qPrice.next())
            out.push_back({w.qPrice.fieldByName("LABEL_CODE").asString(),
                           w.qPrice.fieldByName("LABELCENA_CENA_R").isNull()
                               ? std::string("-")
                               : w.qPrice.fieldByName("LABELCENA_CENA_R").asString()});
        return out;
    }
    // Returns the last price list among the open forms, or null when there is none, so callers
    // assert the pointer before using it. The application's list keeps the form; the pointer is
    // just borrowed.
    static TfrmPrice* window() {
        TfrmPrice* w = nullptr;
        for (Form* f : app().forms())
            if (auto* p = dynamic_cast<TfrmPrice*>(f)) w = p;
        return w;
    }
    // Leaves the data set at its end, like rows(). A test that acts on a particular item therefore
    // locates it again after calling this.
    static std::vector<std::string> codes(TfrmPrice& w) {
        std::vector<std::string> out;
        for (w.qPrice.first(); !w.qPrice.eof(); w.qPrice.next()) out.push_back(w.qPrice.fieldByName("LABEL_CODE").asString());
        return out;
    }
};

TEST_F(FrmPriceTest, TheListShowsTheGroupsPricesOfTheFilteredOpenGoods) {
    // The rights text holds one line per key, each with codes wrapped in commas. Code 304 under
    // key 3 is what lets the list open; what may be done inside it stands on a line of its own,
    // 304=.
    user.Rights.SetText("3=,304,\r\n");
    // The value is bound, not written into the text. Category 1 holds T1, T2 and the closed T3.
    TSqlCondition filter{"L.IdCategory = :IdCategory", {{"IdCategory", qx::db::Value(1)}}};
    goods->ShowPriceList(filter, false, 304);
    TfrmPrice* w = nullptr;
    for (Form* f : app().forms())
        if (auto* p = dynamic_cast<TfrmPrice*>(f)) w = p;
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(w->RightsId, 304);
    // The goods object keeps the filter it was called with, which gives the next call something to
    // compare against.
    EXPECT_EQ(goods->PriceListFilter.Text, filter.Text);
    using R = std::vector<std::pair<std::string, std::string>>;
    // The closed item stays out; the other group's price is not this group's.
    EXPECT_EQ(rows(*w), (R{{"T1", "120"}, {"T2", "-"}}));

    // The same filter keeps the window; another one makes it anew.
    goods->ShowPriceList(filter, false, 304);
    int windows = 0;
    for (Form* f : app().forms()) windows += dynamic_cast<TfrmPrice*>(f) ? 1 : 0;
    EXPECT_EQ(windows, 1);
    // K1 is in category 2, outside the first filter, so its row can appear only if the new filter
    // really reached the list.
    goods->ShowPriceList({"L.Code = :Code", {{"Code", qx::db::Value("K1")}}}, false, 304);
    windows = 0;
    for (Form* f : app().forms())
        if (auto* p = dynamic_cast<TfrmPrice*>(f)) {
            ++windows;
            EXPECT_EQ(rows(*p), (R{{"K1", "-"}}));
        }
    EXPECT_EQ(windows, 1);
}

TEST_F(FrmPriceTest, AUserWithoutTheMenuRightIsToldSo) {
    user.Rights.Clear();
    user.GroupRights.Clear();
    goods->ShowPriceList({}, false, 30401);
    // The assertion guards the next line, since back() on an empty vector is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
    // The refusal must come before the form is made: no price list may exist, not even a hidden
    // one.
    for (Form* f : app().forms()) EXPECT_FALSE(dynamic_cast<TfrmPrice*>(f));
}


TEST_F(FrmPriceTest, APerGroupMenuItemShowsItsGroupUnderItsOwnCode) {
    // Code 30402 is allowed under key 3 and has its own line of operations. Plain 304 is not
    // granted, so the window opens only if the item's own code is the one checked.
    user.Rights.SetText("3=,30402,\r\n30402=,1,\r\n");
    TSectionLookups look;
    // Stands in for the section tree: code 30402 belongs to group 2, and any other code to no
    // group.
    look.TreeTaskIds = [](int Code) { return std::pair<int, int>(Code == 30402 ? 2 : 0, 0); };
    const TSectionTarget t = ResolveSection(30402, "Прайс. Опт", "", TSectionModules{}, look);
    EXPECT_EQ(t.Opener, "ShowPriceByShop");
    // The openers have to be registered before the request runs, because RunSectionOpener finds
    // "ShowPriceByShop" by its name.
    RegisterModuleSectionOpeners();
    ASSERT_TRUE(RunSectionOpener(t.Request));
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    // The item's group becomes the current one; its code decides the rights.
    EXPECT_EQ(shop->CurrentIdShop, 2);
    EXPECT_EQ(w->IdShop, 2);
    EXPECT_EQ(w->RightsId, 30402);
    EXPECT_EQ(w->caption(), "Прейскурант. Опт");
    // The same goods with group 2's prices: T2 now has its 999, while T1's 120 belongs to group 1
    // and shows as missing. The order is by full name, so Кофе comes before both teas.
    EXPECT_EQ(rows(*w), (std::vector<std::pair<std::string, std::string>>{{"K1", "-"}, {"T1", "-"}, {"T2", "999"}}));
    EXPECT_TRUE(w->nbEdit->enabled());
    // The line for 30402 grants operation 1 alone, which covers editing; adding and deleting are
    // separate operations.
    EXPECT_FALSE(w->nbInsert->enabled());
    EXPECT_FALSE(w->nbDelete->enabled());
}

TEST_F(FrmPriceTest, TheCommandsFollowTheRightsOfTheCode) {
    struct Case {
        const char* rights;
        bool insert, edit, del, copyWithPrices;
    };
    // Operation 1 opens editing, 2 adding and copying, 3 deleting both one row and the marked
    // ones. Copying with prices is off with 2 alone and on once 11 is added.
    for (const Case& c : {Case{"3=,304,\r\n304=,2,\r\n", true, false, false, false},
                          Case{"3=,304,\r\n304=,2,11,\r\n", true, false, false, true},
                          Case{"3=,304,\r\n304=,1,3,\r\n", false, true, true, false}}) {
        user.Rights.SetText(c.rights);
        // The window of the previous round was not closed, so the buttons have to be worked out
        // again from the changed rights and not kept from the first opening.
        goods->ShowPriceList({}, false, 304);
        TfrmPrice* w = window();
        ASSERT_TRUE(w) << c.rights;
        EXPECT_EQ(w->nbInsert->enabled(), c.insert) << c.rights;
        EXPECT_EQ(w->nbCopy->enabled(), c.insert) << c.rights;
        EXPECT_EQ(w->nbEdit->enabled(), c.edit) << c.rights;
        EXPECT_EQ(w->nbDelete->enabled(), c.del) << c.rights;
        EXPECT_EQ(w->itemDeleteMarked->enabled(), c.del) << c.rights;
        EXPECT_EQ(w->itemCopyWithPrices->enabled(), c.copyWithPrices) << c.rights;
    }
}

TEST_F(FrmPriceTest, GoodsAreAddedAndDeletedFromTheList) {
    user.Rights.SetText("3=,304,\r\n304=,1,2,3,\r\n");
    goods->UseEdListSpr = false;
    goods->MakeLabelCode = 0;
    // The scripted card enters just a code, so the categories supply the name formula and the
    // default unit. The formula is taken off again at the end of the test.
    exec("UPDATE LabelCategory SET FullNameFormula = '[CODE]', DefaultEd = 'шт' WHERE Id IN (1, 2)");
    goods->ShowPriceList({"L.IdCategory = :IdCategory", {{"IdCategory", qx::db::Value(1)}}}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"T1", "T2"}));
    // The script must be in place before nbInsert is clicked, since the click opens the card and
    // waits for its answer.
    Application::instance().responder().whenShown("frmLabelKart").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        card.edtCode->setText("T9");
        card.BtnOkClick();
    });
    // The row that is current at the click decides where the new one goes: with T1 current, T9
    // lands in front of it.
    w->qPrice.first();
    w->nbInsert->click();
    // The new item's row stands before the current one, filled from the item.
    EXPECT_EQ(w->qPrice.fieldByName("LABEL_CODE").asString(), "T9");
    // The id is read before codes() moves the row. A positive value shows that the row was filled
    // from the saved item, and the same id is used below for the mark and for the database check.
    const int newId = int(w->qPrice.fieldByName("LABEL_ID").asInteger());
    EXPECT_GT(newId, 0);
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"T9", "T1", "T2"}));

    // The marked new item goes; T2, with stock in the card index, stays marked.
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (7001, 12, 1, 1, 1)");
    // Marks are kept by item id, not by row, so they can be set without moving to the row. One
    // marked item can be deleted and the other cannot, which shows that a refusal does not stop
    // the rest.
    w->csInsertRecord1->MarkRecord(newId);
    w->csInsertRecord1->MarkRecord(12);
    w->itemDeleteMarked->click();
    // Asks the database itself, because a row missing from the grid would not prove that the item
    // was deleted.
    EXPECT_TRUE(SelectRows(MainConnectionName, "SELECT Id FROM Label WHERE Id = :Id", {{"Id", newId}}).Empty());
    EXPECT_FALSE(w->csInsertRecord1->IsMarked(newId));
    EXPECT_TRUE(w->csInsertRecord1->IsMarked(12));
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"T1", "T2"}));
    // The stock row goes, otherwise T2 would still count as having stock in later tests.
    exec("DELETE FROM Kart WHERE Id = 7001");
    exec("UPDATE LabelCategory SET FullNameFormula = NULL WHERE Id IN (1, 2)");
}

TEST(PriceListFields, FormatsFollowTheKindOfPriceAndTheLookedColumns) {
    // Three price columns, each with its number of decimals given as text. The entries are matched
    // by position, column 1 first.
    TPriceListSetting p;
    p.NPrice = 3;
    p.PriceRounds = {"2", "0", "3"};
    using F = std::vector<std::pair<std::string, std::string>>;
    // Kind 0 gives the single accounting price, and the last argument sets its decimals: 2 gives
    // "0.00".
    EXPECT_EQ(PriceListKindCena(0, p, "", 2), (F{{"CENA_R", "0.00"}}));
    EXPECT_EQ(PriceListKindCena(1, p, "", 0).front().second, "0");
    // One decimal is optional in the format: a whole price shows without it, while 12.5 keeps its
    // 5.
    EXPECT_EQ(PriceListKindCena(1, p, "", 1).front().second, "0.#");
    // Columns 1 and 3 are picked and 2 is left out; the blank after the semicolon does no harm.
    // Column 3 takes the third rounding, "3", hence ",0.00#", and not the second one, although it
    // is the second column shown.
    EXPECT_EQ(PriceListKindCena(1, p, "1; 3", 3),
              (F{{"LASTCENA_P", "0.00#"}, {"CENAPRICE1", ",0.00"}, {"CENAPRICE3", ",0.00#"}}));
    // A zero price is shown as an empty cell, and an empty format falls back to two decimals, as 7
    // does below.
    EXPECT_EQ(PriceListCenaText(0, "0.00"), "");
    EXPECT_EQ(PriceListCenaText(12.5, "0.00"), "12.50");
    EXPECT_EQ(PriceListCenaText(7, ""), "7.00");
}

// ChangeLabelStatus flips the stored status and returns the new one through its second argument. A
// refusal comes back as false with the reason in the third.
TEST_F(FrmPriceTest, StatusClosesOnlyWithoutStockAndReopens) {
    int status = 0;
    std::string refusal;
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (7002, 11, 1, 1, 2)");
    EXPECT_FALSE(ChangeLabelStatus(11, status, refusal));
    EXPECT_EQ(refusal, "Имеются ненулевые остатки в картотеке. Операция прервана.");
    // A refused change must leave the stored row untouched, so the value is read from the table
    // and not from the output argument.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Label WHERE Id = 11").asInt64(), 0);
    exec("DELETE FROM Kart WHERE Id = 7002");
    // With the stock row gone the same call closes the item, 0 to -1, and the next one reopens it,
    // -1 to 0.
    ASSERT_TRUE(ChangeLabelStatus(11, status, refusal));
    EXPECT_EQ(status, -1);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Label WHERE Id = 11").asInt64(), -1);
    ASSERT_TRUE(ChangeLabelStatus(11, status, refusal));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Label WHERE Id = 11").asInt64(), 0);
}

TEST_F(FrmPriceTest, TypedSearchNarrowsTheListAndNamesItInTheCaption) {
    user.Rights.SetText("3=,304,\r\n304=,4,\r\n");
    // "Прайс" from the menu: the group chosen (the main one without asking).
    shop->AskShop = false;
    shop->CodeShop = 2;
    TSectionLookups look;
    const TSectionTarget t = ResolveSection(304, "Прайс", "", TSectionModules{}, look);
    RegisterModuleSectionOpeners();
    ASSERT_TRUE(RunSectionOpener(t.Request));
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    // Keys go to the active control, so the search box has to be focused before anything is typed.
    w->setActiveControl(w->edtIncrementalSearch);
    // The keys make "чай*ый", where * stands for any run of characters. It fits "Чай зелёный" and
    // "Чай чёрный"; "Чай старый" fits too, but T3 is closed and stays out.
    for (const char* key : {"ч", "а", "й", "*", "ы", "й"}) w->typeText(key);
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_NE(w->caption().find("Контекстный фильтр по Наименованию"), std::string::npos) << w->caption();
    // A typed "%" inside the text matches only itself.
    w->edtIncrementalSearch->setText("ча%й");
    // Taken as a wildcard, the percent sign would have found both teas. No name contains a real
    // one, so the list must be empty.
    EXPECT_TRUE(codes(*w).empty());
    w->edtIncrementalSearch->setText("");
    // A scanned code finds its item by bar code.
    exec("UPDATE Label SET BarCode = '4699' WHERE Code = 'T2'");
    w->OnBarCode("4699");
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"T2"}));
    EXPECT_NE(w->caption().find("Контекстный фильтр по полю"), std::string::npos) << w->caption();
    // The scan switched the search to the bar code field. Field and text are both cleared, so that
    // the whole list is back and K1 can be located.
    w->SearchField.clear();
    w->edtIncrementalSearch->setText("");
    // "Изменить статус" on K1 (no stock): closed, the row stays marked closed.
    ASSERT_TRUE(w->qPrice.locate("LABEL_CODE", qx::db::Value("K1")));
    w->itemStatus->click();
    // The row is still there although closed goods are hidden: the change updates the current row
    // in place and does not drop it from the list at once.
    EXPECT_EQ(w->qPrice.fieldByName("LABEL_STATUS").asInteger(), -1);
    // K1 is reopened because later tests expect it among the open goods.
    exec("UPDATE Label SET Status = 0 WHERE Code = 'K1'");
}

TEST_F(FrmPriceTest, TheListStatementFollowsItsStateWithBoundValues) {
    exec("UPDATE OR INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, IdCategory, Artikul) "
         "VALUES (31, 'Z1', 'Без статуса', 'БЕЗ СТАТУСА', 'шт', 2, 'ab-1') MATCHING (Id)");
    // An item whose status is null must count as open. A plain comparison with null is not true in
    // SQL, so a careless condition would lose Z1.
    exec("UPDATE Label SET Status = NULL WHERE Id = 31");
    exec("DELETE FROM LabelBarCode WHERE IdLabel = 11");
    // Two codes of one item share the start "46", so a search over bar codes can meet T1 twice.
    exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (9101, 11, '4601')");
    exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (9102, 11, '4602')");
    exec("UPDATE OR INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (12, 77) MATCHING (IdLabel, IdSpr)");
    // Each case gives a piece of SQL that the statement must contain and the item codes it must
    // return when run, so both its form and its effect are checked.
    struct Case {
        const char* name;
        std::function<void(TPriceListQueryState&)> set;
        const char* inText;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"accounting price, closed hidden, empty status shown", [](TPriceListQueryState&) {},
         "LabelCena.CENA_R AS LabelCena_CENA_R", {"Z1", "K1", "T1", "T2"}},
        {"closed shown", [](TPriceListQueryState& s) { s.ShowClosed = true; }, "ORDER BY L.FullName_IND",
         {"Z1", "K1", "T1", "T3", "T2"}},
        {"a pattern not at the start keeps off the text index",
         [](TPriceListQueryState& s) {
             // The pattern starts with a wildcard, and no search field is named, so the sort
             // field, the code, is searched. The order expression gets an empty string appended,
             // which keeps the database from sorting through the index on CODE. K1, T1 and Z1 end
             // in 1.
             s.SearchOn = true;
             s.SearchText = "*1";
             s.SortFields = {"Label_Code"};
             s.ExcludeIndexInOrder = true;
         },
         "ORDER BY L.CODE || '' ", {"K1", "T1", "Z1"}},
        {"and off a number index",
         [](TPriceListQueryState& s) {
             // A number cannot take an appended string, so 0 is added to it to the same end. DESC
             // must stay behind the expression, and the second sort field is left as it is.
             s.SearchOn = true;
             s.SearchText = "*Z";
             s.SearchField = "Label_Code";
             s.SortFields = {"LabelCena_Cena_R DESC", "Label_Code"};
             s.ExcludeIndexInOrder = true;
         },
         "ORDER BY LABELCENA.CENA_R +0  DESC, L.CODE", {"Z1"}},
        {"sorted by code: the code searched as typed",
         [](TPriceListQueryState& s) {
             // Codes are compared without changing case, so a small "t" finds neither T1 nor T2
             // and the expected list is empty.
             s.SearchOn = true;
             s.SearchText = "t";
             s.SortFields = {"Label_Code"};
         },
         "(L.CODE like", {}},
        {"a user text field upper-cased",
         [](TPriceListQueryState& s) {
             // The stored value is "ab-1" and the typed text "AB". They meet only because the
             // column is upper-cased in the condition.
             s.SearchOn = true;
             s.SearchText = "AB";
             s.SearchField = "L.ARTIKUL";
             s.UserFields = {"Artikul"};
         },
         "(Upper(L.ARTIKUL) like", {"Z1"}},
        {"several bar codes: an item per matching code",
         [](TPriceListQueryState& s) {
             // The rows come from the bar code table, so T1 is returned once for 4601 and once for
             // 4602.
             s.SearchOn = true;
             s.SearchText = "46";
             s.SearchField = "Label_BarCode";
             s.SeveralBarCodes = true;
         },
         "FROM LabelBarCode", {"T1", "T1"}},
        {"a supplier filter",
         [](TPriceListQueryState& s) {
             // The condition names LABELIN, so that table has to be part of the statement. It
             // leads the join, which leaves just the goods linked to supplier 77.
             s.FilterOn = true;
             s.Filter = {" LABELIN.IDSPR = :Spr", {{"Spr", qx::db::Value(77)}}};
         },
         "FROM (LabelIn LEFT OUTER JOIN Label L", {"T2"}},
        {"categories bound", [](TPriceListQueryState& s) { s.Categories = {2}; }, "L.IdCategory = :Category1",
         {"Z1", "K1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPriceListQueryState s;
        s.IdShop = 1;
        s.PriceFields = {"CENA_R"};
        s.SortReplaces = PriceListSortReplaces(0);
        // Tells the query builder whether a column holds text. "L.ARTIKUL" is split at the dot,
        // the alias L is turned into the table LABEL, and the shop looks the field up in the
        // database.
        s.IsTextField = [this](const std::string& e) {
            int length = 0;
            const size_t dot = e.find('.');
            const std::string alias = e.substr(0, dot);
            return shop->GetFieldLength(alias == "L" ? "LABEL" : alias, e.substr(dot + 1), length);
        };
        // The case runs after the defaults are set, so it can override them and need state only
        // what differs.
        c.set(s);
        const TSqlCondition q = PriceListQuery(s);
        EXPECT_NE(q.Text.find(c.inText), std::string::npos) << q.Text;
        std::vector<std::string> got;
        // The statement is run with its bound values, so a text that looks right but that the
        // database rejects fails here as well.
        const TSelectedRows rows = SelectRows(MainConnectionName, q.Text, q.Params);
        for (size_t i = 0; i < rows.Rows.size(); ++i) got.push_back(rows.Field(i, "LABEL_CODE").asString());
        EXPECT_EQ(got, c.codes) << q.Text;
    }
    // The batch view reads the batch cards with their fields.
    TPriceListQueryState batch;
    // Just the text of the batch statement is checked; it is not run.
    batch.BatchView = true;
    batch.BatchFields = {"NumberOfBatch"};
    const std::string text = PriceListQuery(batch).Text;
    EXPECT_NE(text.find("LabelByBatch.NumberOfBatch AS LabelByBatch_NumberOfBatch"), std::string::npos) << text;
    EXPECT_NE(text.find("FROM LabelByBatch"), std::string::npos) << text;
    // The bar codes, the supplier link and Z1 are removed, because later tests count the open
    // goods and expect three.
    exec("DELETE FROM LabelBarCode WHERE IdLabel = 11");
    exec("DELETE FROM LabelIn WHERE IdLabel = 12 AND IdSpr = 77");
    exec("DELETE FROM Label WHERE Id = 31");
}

TEST_F(FrmPriceTest, GoodsUserFieldsShowAsColumns) {
    exec("ALTER TABLE Label ADD PX_SORT VARCHAR(20)");
    // This row is what turns a table column into a list column: it names the field, its title
    // "Сорт" and its width. The test ends by deleting this definition and leaves the table column
    // in place.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
         "FieldType, ShowInReestr, IsVirtual, Status) VALUES (9301, 'LABEL', 0, 'PX_SORT', 'Сорт', 70, 1, 1, 1, 0, 0)");
    exec("UPDATE Label SET PX_SORT = 'высший' WHERE Code = 'T2'");
    user.Rights.SetText("3=,304,\r\n");
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(w->UserFields.size(), 1u);
    EXPECT_EQ(w->UserFields[0].first, "PX_SORT");
    // The grid knows the field by table and column name joined, LABEL_PX_SORT, while UserFields
    // keeps the bare column name.
    ASSERT_TRUE(w->grdPrice->ColumnByField("LABEL_PX_SORT"));
    EXPECT_EQ(w->grdPrice->ColumnByField("LABEL_PX_SORT")->caption(), "Сорт");
    // Searched through its column: upper-cased on both sides.
    w->SearchField = "LABEL_PX_SORT";
    w->edtIncrementalSearch->setText("ВЫС");
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"T2"}));
    exec("DELETE FROM DefineSprFields WHERE Id = 9301");
}

// Checks what is remembered when the list has to be built again: a filter wins over a search, and
// the current search wins over the last one.
TEST(PriceListRemembered, TheFilterElseTheSearchElseTheLastSearch) {
    const TSqlCondition filter{"L.IdCategory = :C", {{"C", qx::db::Value(1)}}};
    struct Case {
        TSqlCondition filter;
        std::string search, last;
        bool isFilter;
        std::string remembered;
    };
    // With a filter set both searches are ignored, so the remembered text is empty. Without one
    // "чай" beats "кофе", and "кофе" is used only when the current search is empty.
    const Case cases[] = {{filter, "чай", "кофе", true, ""},
                          {{}, "чай", "кофе", false, "чай"},
                          {{}, "", "кофе", false, "кофе"},
                          {{}, "", "", false, ""}};
    for (const Case& c : cases) {
        const TPriceListRemembered r = RememberPriceListState(c.filter, c.search, c.last, 12);
        EXPECT_EQ(r.IsFilter, c.isFilter);
        EXPECT_EQ(r.Search, c.remembered);
        EXPECT_EQ(r.Row, 12);
        // The filter's text is compared in the one case where a filter is remembered.
        if (c.isFilter) {
            EXPECT_EQ(r.Filter.Text, filter.Text);
        }
    }
}

TEST_F(FrmPriceTest, ThePriceGroupToggleShowsTheGroupAndComesBack) {
    shop->UsePriceGroups = true;
    // Price groups are cleared first, so the group joined below has exactly the two marked items.
    exec("UPDATE Label SET IdPriceGroup = 0");
    user.Rights.SetText("3=,304,\r\n304=,1,\r\n");
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->itemJoinPriceGroup->visible());
    w->csInsertRecord1->MarkRecord(11);
    w->csInsertRecord1->MarkRecord(21);
    // The marks were set straight on the helper, not through the grid, so the commands are brought
    // up to date by hand before the join command is looked at.
    w->CheckUserRights();
    ASSERT_TRUE(w->itemJoinPriceGroup->enabled());
    w->itemJoinPriceGroup->click();
    // A search is set on purpose before the toggle, to see whether it returns afterwards. It
    // leaves K1 alone in the list.
    w->edtIncrementalSearch->setText("ко");
    ASSERT_TRUE(w->qPrice.locate("LABEL_CODE", qx::db::Value("K1")));
    w->ShowPriceGroup(true);
    EXPECT_TRUE(w->PriceGroupShown());
    // The group of the current item replaces the search: T1 does not match "ко" but shares K1's
    // group. T2 was not marked and stays out.
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"K1", "T1"}));
    w->ShowPriceGroup(false);
    // Switching back restores both the search text and the rows it selects, not the full list.
    EXPECT_EQ(w->SearchText, "ко");
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"K1"}));
    exec("UPDATE Label SET IdPriceGroup = 0");
    shop->UsePriceGroups = false;
}

TEST_F(FrmPriceTest, ThePurchasePricePanelShowsTheCurrentItem) {
    // The markup is the price over the purchase price: 125 over 100 gives 25%, and 110.5 gives
    // 10.5%. With no purchase price there is nothing to divide by, so the text is "?%".
    EXPECT_EQ(PriceListMarkupText(Currency::fromDouble(125), Currency::fromDouble(100)), "25%");
    EXPECT_EQ(PriceListMarkupText(Currency::fromDouble(110.5), Currency::fromDouble(100)), "10.5%");
    EXPECT_EQ(PriceListMarkupText(Currency::fromDouble(10), Currency()), "?%");
    // T1 gets a last purchase price in group 1, the group SetUp makes current.
    exec("UPDATE LabelCena SET LastCena_P = 80 WHERE IdLabel = 11 AND IdShop = 1");
    // Besides the list itself, code 317 under key 81 is granted here; the command that shows the
    // supplier's price is expected to be enabled with it.
    user.Rights.SetText("3=,304,\r\n81=,317,\r\n");
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->itemShowLastCena->enabled());
    // The panel shows the current row's price, so T1 is located before the panel is opened.
    ASSERT_TRUE(w->qPrice.locate("LABEL_ID", qx::db::Value(11)));
    w->itemShowLastCena->click();
    EXPECT_TRUE(w->pnlLastCena->visible());
    EXPECT_EQ(w->itemShowLastCena->caption(), "Скрыть цену поставщика");
    EXPECT_EQ(w->lblLastCena->caption(), "80.00");
    // The second click hides the panel and empties the label, so no old price is left to show up
    // at the next opening.
    w->itemShowLastCena->click();
    EXPECT_FALSE(w->pnlLastCena->visible());
    EXPECT_EQ(w->lblLastCena->caption(), "");
}

// With the network service set up the report submenu starts with the stock
// of the current item in the whole network.
TEST_F(FrmPriceTest, TheNetworkStockOfTheCurrentItemIsOffered) {
    exec("DELETE FROM ListReports");
    // One report with a hot key is set up and allowed to the user, so the submenu has an ordinary
    // entry too and the stock command must still come first.
    exec("INSERT INTO ListReports (Id, Parent, Name, HotKey) VALUES (71, 7, 'Прайс-лист', 'Ctrl+F5')");
    shop->UseHotKeyOnReports = true;
    user.ReportRights.SetText(",71,");
    // The command is offered when this service address is filled in, and the address is passed on
    // to the call unchanged.
    shop->Service<TRestInventorySettings>().RESTInventoryURL = "http://stock.local";
    std::string asked;
    // The replacement records what would have been requested, so no network is used. It holds a
    // reference to a local string and is therefore taken off again before the test returns.
    SetShowStockFromServer([&asked](const std::string& Url, const std::string& Code, const std::string&, int) {
        asked = Url + " " + Code;
    });
    user.Rights.SetText("3=,304,\r\n");
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    // The submenu is looked up by its caption, and the pointer stays null when it is missing,
    // which the assertion catches.
    MenuItem* more = nullptr;
    for (MenuItem* i : w->ppp->items().items())
        if (i->caption() == "Дополнительно") more = i;
    ASSERT_TRUE(more);
    ASSERT_FALSE(more->items().empty());
    MenuItem* rest = more->items().front();
    EXPECT_EQ(rest->name(), "itemRESTInventory");
    EXPECT_EQ(rest->caption(), "Остатки по всей сети");
    // The item is chosen after the menu entry was found: its code must be read at the click, not
    // when the menu was built.
    ASSERT_TRUE(w->qPrice.locate("LABEL_ID", qx::db::Value(12)));
    rest->click();
    EXPECT_EQ(asked, "http://stock.local T2");
    SetShowStockFromServer(nullptr);
    shop->Service<TRestInventorySettings>().RESTInventoryURL.clear();
    shop->UseHotKeyOnReports = false;
    exec("DELETE FROM ListReports");
}

TEST_F(FrmPriceTest, AnalogsAreListedAndTheListComesBack) {
    shop->UseLabelAnalog = true;
    exec("DELETE FROM LabelAnalog");
    // The link goes from T1 to K1. T2 has no analogs, which the refusal below relies on.
    exec("INSERT INTO LabelAnalog (Id, IdParentLabel, IdLabel) VALUES (1, 11, 21)");
    user.Rights.SetText("3=,304,\r\n");
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->itemShowAnalogs->visible());
    // An item without analogs says so.
    ASSERT_TRUE(w->qPrice.locate("LABEL_ID", qx::db::Value(12)));
    // Earlier messages are dropped, so the count of one belongs to this refusal alone.
    boxes.clear();
    w->ShowAnalogs(true);
    // With nothing to list the window stays in its normal view.
    EXPECT_FALSE(w->AnalogsShown());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Для Чай чёрный не определены аналоги");
    ASSERT_TRUE(w->qPrice.locate("LABEL_ID", qx::db::Value(11)));
    w->ShowAnalogs(true);
    EXPECT_TRUE(w->AnalogsShown());
    // Just the analogs are listed; T1, whose analogs they are, is not among them.
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"K1"}));
    EXPECT_NE(w->caption().find(" Список аналогов"), std::string::npos);
    w->ShowAnalogs(false);
    // Back in the full list, T1 is the current row again. This is checked before codes(), which
    // would move to the end.
    EXPECT_EQ(w->qPrice.fieldByName("LABEL_ID").asInteger(), 11);
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"K1", "T1", "T2"}));
    exec("DELETE FROM LabelAnalog");
    shop->UseLabelAnalog = false;
}

TEST_F(FrmPriceTest, ContextSearchFindsAPartAnywhereAndClosedGoodsCanShow) {
    user.Rights.SetText("3=,304,\r\n");
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    // The dialog's answer is prepared first, as the menu click waits for the dialog to close.
    app().responder().whenShown("frmContextSearch").action([](Form& f) {
        // The letters stand inside "Чай чёрный", not at its start, so the search must look at any
        // position in the name.
        f.find<Edit>("edtValue")->setText("чёр");
        f.setModalResult(mr::Ok);
    });
    w->itemContextSearch->click();
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"T2"}));
    w->edtIncrementalSearch->setText("");
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"K1", "T1", "T2"}));
    // The closed T3 appears between T1 and T2, as the order by name puts "старый" between
    // "зелёный" and "чёрный". The second click hides it again.
    w->itemShowClosed->click();
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"K1", "T1", "T3", "T2"}));
    w->itemShowClosed->click();
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"K1", "T1", "T2"}));
}


TEST_F(FrmPriceTest, TheGoodsFilterNarrowsTheListAndASearchMayStayInsideIt) {
    user.Rights.SetText("3=,304,\r\n");
    exec("INSERT INTO Main (Id, Status, DateDoc) VALUES (9501, 1, 'NOW')");
    // The document holds T2 and K1 but not T1. That makes it possible to tell a search within the
    // filter from a search over all goods.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (95011, 9501, 12, 1)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (95012, 9501, 21, 1)");
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    ASSERT_EQ(codes(*w).size(), 3u);
    // With no filter set there is nothing to search within, so the toggle is off.
    EXPECT_FALSE(w->tbSearchInFilter->enabled());
    // The goods of a chosen document.
    app().responder().whenShown("frmLabelKartFilter").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        card.SetSelectedDocs("9501");
        card.BtnOkClick();
    });
    w->nbFilter->click();
    EXPECT_EQ(w->DocFilter, "9501");
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"K1", "T2"}));
    EXPECT_TRUE(w->tbSearchInFilter->enabled());
    // Searched inside the filter: the caption names both.
    w->tbSearchInFilter->click();
    ASSERT_TRUE(w->tbSearchInFilter->down());
    w->setActiveControl(w->edtIncrementalSearch);
    for (const char* key : {"ч", "а", "й"}) w->typeText(key);
    // "чай" would match both teas in the full list. T1 is missing from the document, so T2 alone
    // shows that the filter still applies.
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"T2"}));
    EXPECT_NE(w->caption().find(" И Фильтр: "), std::string::npos) << w->caption();
    // Without the toggle a new search drops the filter.
    w->tbSearchInFilter->click();
    // One more character starts a new search. "чай*" now runs over all goods, which brings T1
    // back.
    w->typeText("*");
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_FALSE(w->tbSearchInFilter->enabled());
    // A filter by code, then filter off shows all again.
    app().responder().whenShown("frmLabelKartFilter").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        card.edtCode->setText("K1");
        card.BtnOkClick();
    });
    w->nbFilter->click();
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"K1"}));
    // The new filter replaces the search and empties its box; otherwise the text on screen would
    // not describe the rows shown.
    EXPECT_TRUE(w->edtIncrementalSearch->text().empty());
    w->nbFilterOff->click();
    EXPECT_EQ(codes(*w).size(), 3u);
    // The lines are deleted before the document they belong to.
    exec("DELETE FROM Doc WHERE IdDoc = 9501");
    exec("DELETE FROM Main WHERE Id = 9501");
}


TEST_F(FrmPriceTest, TheBatchViewListsBatchCardsUnderTheirOwnRightsAndLayout) {
    // The two views have different rights: 304 allows adding, editing, deleting and copying with
    // prices, while 314, used by the batch view, allows just editing.
    user.Rights.SetText("3=,304,\r\n304=,1,2,3,11,\r\n314=,1,\r\n");
    TShopKartByBatch& batches = shop->Service<TShopKartByBatch>();
    batches.UseKartByBatch = true;
    shop->ShopKartByBatch = &batches;
    // Two cards for T1, one for K1 and none for T2, so the batch view shows cards and not goods.
    exec("INSERT INTO LabelByBatch (Id, IdLabel) VALUES (9601, 11)");
    exec("INSERT INTO LabelByBatch (Id, IdLabel) VALUES (9602, 11)");
    exec("INSERT INTO LabelByBatch (Id, IdLabel) VALUES (9603, 21)");
    setting("ИНТЕРФЕЙС", "UseGridSetting", skBool, "1");
    // The grids keep their layouts per user, and that user's id is a global. It is saved here and
    // put back at the end.
    const int savedUser = GridUserId;
    GridUserId = user.UserId;
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->chbByBatch->visible());
    EXPECT_TRUE(w->nbInsert->enabled());
    EXPECT_EQ(w->LayoutKey(), "FRMPRICE_1");
    // The width 111 marks the goods layout and 77 the batch layout; the numbers serve only to tell
    // the two apart.
    w->grdPrice->ColumnByField("LABEL_CODE")->setWidth(111);
    w->qPrice.first();
    w->csInsertRecord1->MarkRecord(11);
    ASSERT_EQ(w->csInsertRecord1->GetMarkedCount(), 1);
    // The box: marks go, batch cards listed, the catalogue's rights.
    w->chbByBatch->toggle();
    ASSERT_TRUE(w->BatchView);
    // Marks hold item ids here and card ids in the other view, so a mark carried over could point
    // at the wrong record.
    EXPECT_EQ(w->csInsertRecord1->GetMarkedCount(), 0);
    EXPECT_EQ(w->LayoutKey(), "FRMPRICE_1_BYBATCH");
    EXPECT_EQ(w->qPrice.recordCount(), 3);
    EXPECT_EQ(w->grdPrice->FieldIDName, "LABELBYBATCH_ID");
    // Adding was allowed under 304 a moment ago. It goes off because the toggle switches the
    // rights to code 314.
    EXPECT_FALSE(w->nbInsert->enabled());
    EXPECT_TRUE(w->nbEdit->enabled());
    EXPECT_FALSE(w->itemInputPrice->visible());
    EXPECT_EQ(w->caption().rfind("Справочник по партиям", 0), 0u) << w->caption();
    // The batch view must not take over the goods layout, which its key with the _BYBATCH ending
    // keeps separate.
    EXPECT_NE(w->grdPrice->ColumnByField("LABEL_CODE")->width(), 111);
    w->grdPrice->ColumnByField("LABEL_CODE")->setWidth(77);
    // Back to the goods: their own layout again.
    w->chbByBatch->toggle();
    EXPECT_FALSE(w->BatchView);
    EXPECT_EQ(w->grdPrice->ColumnByField("LABEL_CODE")->width(), 111);
    // Three again, but by coincidence: these are the open goods K1, T1 and T2, not the three
    // cards.
    EXPECT_EQ(w->qPrice.recordCount(), 3);
    w->chbByBatch->toggle();
    // The batch view's own width comes back too, so each layout was stored when its view was left.
    EXPECT_EQ(w->grdPrice->ColumnByField("LABEL_CODE")->width(), 77);
    w->chbByBatch->toggle();
    GridUserId = savedUser;
    setting("ИНТЕРФЕЙС", "UseGridSetting", skBool, "0");
    shop->ShopKartByBatch = nullptr;
    exec("DELETE FROM LabelByBatch WHERE Id IN (9601, 9602, 9603)");
}


TEST_F(FrmPriceTest, APriceColumnAddedInTheSettingsShowsWithoutARestart) {
    user.Rights.SetText("3=,304,\r\n");
    // With price kind 1 the group lists its price columns; with kind 0 it would show the
    // accounting price and a new column could not be seen.
    exec("UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Розница', 1) MATCHING (Id)");
    // The price list as a new enterprise has it: no column set up yet.
    exec("DELETE FROM CommonSetting WHERE Section STARTING WITH 'ПРАЙС_'");
    // Questions take their defaults, as Enter does.
    std::vector<std::string> asked;
    // The fixture's handler is replaced for this test and kept for restoring. The new one notes
    // each question in a local list, so it must not stay installed after the test ends.
    const MessageHandler fixtureHandler = SetMessageHandler([&](const MessageRequest& r) {
        asked.push_back(r.text);
        return DefaultAnswer(r);
    });
    // The program makes its business object anew when the common settings
    // were changed; so does this test.
    auto settingsSaved = [&] {
        // Making a new shop replaces the old object, so the links between shop and goods, the
        // global pointer and the current group all have to be set again before a list is opened.
        makeShop();
        shop->ShopLabel = goods.get();
        goods->Shop = shop.get();
        MainShop = shop.get();
        shop->CurrentIdShop = 1;
    };
    // Collects the titles of the price columns in grid order, picked by the start of their field
    // name, so other columns do not disturb the count.
    auto titles = [](TfrmPrice& w) {
        std::vector<std::string> out;
        for (int i = 0; i < w.grdPrice->columnCount(); ++i)
            if (w.grdPrice->column(i)->fieldName().rfind("LABELCENA_CENAPRICE", 0) == 0)
                out.push_back(w.grdPrice->column(i)->title());
        return out;
    };
    const int savedUser = GridUserId;
    GridUserId = user.UserId;
    // The count runs on through both rounds, 1 to 2 and then 2 to 3, so the second round also adds
    // a column that did not exist before.
    int columns = 1;
    for (const char* grids : {"0", "1"}) {
        // With the grids' own layouts kept or not.
        setting("ИНТЕРФЕЙС", "UseGridSetting", skBool, grids);
        setting("ПРАЙС", "NPrice", skInteger, std::to_string(columns));
        settingsSaved();
        goods->ShowPriceList({}, false, 304);
        TfrmPrice* w = window();
        ASSERT_TRUE(w);
        EXPECT_EQ(titles(*w).size(), size_t(columns)) << grids << ::testing::PrintToString(w->PriceFields);
        w->close();
        // "Общие параметры": one more column; the question about its field
        // is answered by Enter.
        ++columns;
        setting("ПРАЙС", "NPrice", skInteger, std::to_string(columns));
        settingsSaved();
        // Cleared so that a failure prints the questions of this opening alone.
        asked.clear();
        goods->ShowPriceList({}, false, 304);
        // Closing kept the window and it is the same object that returns, so the new column has to
        // be added to a grid already built.
        EXPECT_EQ(window(), w);
        ASSERT_EQ(titles(*w).size(), size_t(columns)) << grids << ::testing::PrintToString(asked);
        // The new column stands last and is titled by its number: "Прайс_2" in the first round,
        // "Прайс_3" in the second.
        EXPECT_EQ(titles(*w).back(), "Прайс_" + std::to_string(columns));
        w->close();
    }
    GridUserId = savedUser;
    SetMessageHandler(fixtureHandler);
    setting("ИНТЕРФЕЙС", "UseGridSetting", skBool, "0");
    exec("UPDATE Shops SET KindCena = 0 WHERE Id = 1");
}

TEST_F(FrmPriceTest, TheSearchWaitsForTheCategorysLettersAndTheCategoryShows) {
    user.Rights.SetText("3=,304,\r\n");
    // Goods of this category are to be searched from the third letter on. The window takes the 3
    // although category 2 was given no such number.
    exec("UPDATE LabelCategory SET NStartSearch = 3 WHERE Id = 1");
    exec("UPDATE Label SET IdParent = 11 WHERE Id = 12");
    // This setting adds the category name as a column of its own.
    goods->LookCategory = true;
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SearchStartLength, 3);
    ASSERT_TRUE(w->grdPrice->ColumnByField("CATEGORY_NAME"));
    ASSERT_TRUE(w->qPrice.locate("LABEL_CODE", qx::db::Value("K1")));
    EXPECT_EQ(w->qPrice.fieldByName("CATEGORY_NAME").asString(), "Кофе");
    w->setActiveControl(w->edtIncrementalSearch);
    w->typeText("ч");
    w->typeText("а");
    // Two letters are below the limit, so all three goods are still listed; the third letter
    // starts the search.
    EXPECT_EQ(codes(*w).size(), 3u);
    w->typeText("й");
    EXPECT_EQ(codes(*w), (std::vector<std::string>{"T1", "T2"}));
    // The batch item T2 of T1 shows indented under its parent.
    ASSERT_TRUE(w->qPrice.locate("LABEL_CODE", qx::db::Value("T2")));
    std::string text = "Чай чёрный";
    const GridColumn* name = w->grdPrice->ColumnByField("LABEL_FULLNAME");
    ASSERT_TRUE(name);
    // The grid's text handler is called directly. Record numbers start at 1 and data rows at 0,
    // hence the minus one, and the text is changed in place.
    w->grdPrice->OnGetCellText(*name, w->grdPrice->rowOfDataRow(w->qPrice.recNo() - 1), text);
    EXPECT_EQ(text, "      Чай чёрный");
    // The setting, the letter limit and the parent link are all put back, since later tests type
    // short searches and compare plain names.
    goods->LookCategory = false;
    exec("UPDATE LabelCategory SET NStartSearch = 0 WHERE Id = 1");
    exec("UPDATE Label SET IdParent = NULL WHERE Id = 12");
}


TEST_F(FrmPriceTest, MovementAndPicturePanelsFollowTheRowAndComeBack) {
    user.Rights.SetText("3=,304,\r\n");
    qx::test::TempDir profile;
    // Both side panels have to be allowed by settings before the window is opened; the two buttons
    // are then expected to be visible.
    goods->ImageInReestr = true;
    goods->ImageFilePath = profile.path().string();
    // Pictures are named after the item's code, which is why the picture panel is expected to
    // report "T2" and "K1".
    goods->ImageFileFieldName = "CODE";
    shop->MovesKartAllowed = true;
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    // The layout is pointed at a temporary folder before the window closes, because closing writes
    // the state of the panels there.
    w->FormLayout->ProfilePath = profile.path().string();
    ASSERT_TRUE(w->btnMoves->visible());
    ASSERT_TRUE(w->btnImage->visible());
    EXPECT_FALSE(w->pnlMoves->visible());
    ASSERT_TRUE(w->qPrice.locate("LABEL_CODE", qx::db::Value("T2")));
    w->btnMoves->click();
    w->btnImage->click();
    EXPECT_TRUE(w->pnlMoves->visible());
    EXPECT_TRUE(w->pnlImage->visible());
    // The panels show the row that was current when they were opened, without waiting for the
    // timer.
    EXPECT_EQ(w->frmMovesKart->IdLabel, 12);
    EXPECT_EQ(w->frmImage->CurrentName(), "T2");
    // The timer follows the row.
    ASSERT_TRUE(w->qPrice.locate("LABEL_CODE", qx::db::Value("K1")));
    // The timer's work is called directly, so the test does not depend on waiting.
    w->RefreshInfoPanels();
    EXPECT_EQ(w->frmMovesKart->IdLabel, 21);
    EXPECT_EQ(w->frmImage->CurrentName(), "K1");
    // Closing a panel releases its toggle; the other is remembered pressed.
    w->pnlMoves->OnClose(w->pnlMoves);
    EXPECT_FALSE(w->btnMoves->down());
    w->close();
    // The picture button was still pressed at closing and is stored as 1. The movement panel had
    // been closed by its own button and is stored as 0.
    EXPECT_EQ(w->FormLayout->ReadControlValue("IsShowImage"), "1");
    EXPECT_EQ(w->FormLayout->ReadControlValue("IsShowMoves"), "0");
    goods->ImageInReestr = false;
}


TEST_F(FrmPriceTest, BatchItemsSpecificationAndDeletingAMarkedRow) {
    // Goods may be added and deleted but not edited, and batch cards may just be deleted.
    user.Rights.SetText("3=,304,\r\n304=,2,3,\r\n314=,3,\r\n");
    goods->UseLabelPartia = true;
    std::vector<int> shown;
    // The real window for the bill of materials is replaced by a note of the item id, so the test
    // can tell which item was asked for.
    ProductionSpecification().Show = [&shown](int IdLabel) { shown.push_back(IdLabel); };
    // Category 1, tea, counts as produced goods. Coffee is in category 2 and is refused.
    ProductionSpecification().ProductCategories = "1";
    ProductionSpecification().Enabled = true;
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->itemInsertBatchLabel->visible());
    EXPECT_TRUE(w->itemInsertBatchLabel->enabled());
    ASSERT_TRUE(w->itemSpecification->visible());
    // A product's bill of materials; another category is refused by name.
    ASSERT_TRUE(w->qPrice.locate("LABEL_CODE", qx::db::Value("T1")));
    w->itemSpecification->click();
    EXPECT_EQ(shown, std::vector<int>{11});
    ASSERT_TRUE(w->qPrice.locate("LABEL_CODE", qx::db::Value("K1")));
    boxes.clear();
    w->itemSpecification->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Категория <Кофе> не является продуктом производства"});
    EXPECT_EQ(shown.size(), 1u);
    // The global object is reset because its callback refers to a local list of this test.
    ProductionSpecification() = {};
    goods->UseLabelPartia = false;

    // The batch view: a marked batch card deleted loses its mark; the
    // preview names the card.
    TShopKartByBatch& batches = shop->Service<TShopKartByBatch>();
    batches.UseKartByBatch = true;
    shop->ShopKartByBatch = &batches;
    exec("INSERT INTO LabelByBatch (Id, IdLabel) VALUES (9701, 21)");
    // The window was opened before batch cards were switched on, so it is closed and opened again
    // for the new settings to count.
    w->close();
    goods->ShowPriceList({}, false, 304);
    w = window();
    ASSERT_TRUE(w);
    w->chbByBatch->toggle();
    ASSERT_TRUE(w->BatchView);
    ASSERT_TRUE(w->qPrice.locate("LABELBYBATCH_ID", qx::db::Value(9701)));
    std::map<std::string, std::string> vars;
    // The preview is replaced by a callback that keeps the variables passed to the report and
    // reports success.
    qx::report::ListReportPreview() = [&vars](int, const std::map<std::string, std::string>& Vars, qx::db::DataSet*) {
        vars = Vars;
        return true;
    };
    w->PreviewReport(7);
    // The report gets both ids: the card 9701 and the item 21 that the card belongs to.
    EXPECT_EQ(vars["IdLabelByBatch"], "9701");
    EXPECT_EQ(vars["IdLabel"], "21");
    qx::report::ListReportPreview() = nullptr;
    // Marks hold card ids in this view, and the marked card is also the current row.
    w->csInsertRecord1->MarkRecord(9701);
    ASSERT_TRUE(w->nbDelete->enabled());
    answer = 1;
    w->nbDelete->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM LabelByBatch WHERE Id = 9701").asInt64(), 0);
    // The mark must go with the card, or the count would include a card that no longer exists.
    EXPECT_EQ(w->csInsertRecord1->GetMarkedCount(), 0);
    w->chbByBatch->toggle();
    shop->ShopKartByBatch = nullptr;
}


TEST_F(FrmPriceTest, AFailingListAfterAToggleIsShownAndTheListComesBackWithoutIt) {
    user.Rights.SetText("3=,304,\r\n");
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    // A filter on a column that does not exist makes the statement fail in the database, which
    // stands for any list that cannot be opened.
    w->Filter = {"L.NoSuchColumn = :X", {{"X", qx::db::Value(1)}}};
    app().responder().whenShown("*").result(mr::Ok);  // the error window
    w->ReopenAfterToggle();
    // The failed filter is dropped and the list is opened again without it, so the user gets all
    // three open goods and not an empty window.
    EXPECT_TRUE(w->Filter.Empty());
    EXPECT_EQ(codes(*w).size(), 3u);
}


TEST_F(FrmPriceTest, AReferenceUserFieldShowsTheNameOfItsRecord) {
    // The column stores the id of a record in CommonSpr, so shown as it is it would give a bare
    // number.
    exec("ALTER TABLE Label ADD PX_SUP INTEGER");
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (98, 'P98', 'Поставщики', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (9801, 98, '9801', 'Альфа')");
    // The definition ties the field to its directory: the 98 in '1;98' is the directory type
    // created above.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
         "FieldType, FieldSpr, ShowInReestr, IsVirtual, Status) VALUES (9302, 'LABEL', 0, 'PX_SUP', 'Поставщик', 90, 2, 2, "
         "'1;98', 1, 0, 0)");
    exec("UPDATE Label SET PX_SUP = 9801 WHERE Code = 'T1'");
    user.Rights.SetText("3=,304,\r\n");
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->ReferenceLinks.size(), 1u);
    // A reference column goes by its bare name here, without the LABEL_ prefix that plain user
    // fields carry.
    const GridColumn* c = w->grdPrice->ColumnByField("PX_SUP");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->caption(), "Поставщик");
    ASSERT_TRUE(w->qPrice.locate("LABEL_CODE", qx::db::Value("T1")));
    // The cell gives the name "Альфа" and not the stored 9801. Trim makes the comparison ignore
    // blanks around the name.
    EXPECT_EQ(Trim(w->qPrice.fieldByName("PX_SUP").asString()), "Альфа");
    exec("DELETE FROM DefineSprFields WHERE Id = 9302");
}


TEST_F(FrmPriceTest, FixedListAndNumberUserFieldsShowAsDefined) {
    // Two columns with different display rules: one holds the number of an entry in a fixed list,
    // the other a number with set decimals.
    exec("ALTER TABLE Label ADD PX_KIND INTEGER");
    exec("ALTER TABLE Label ADD PX_WEIGHT DOUBLE PRECISION");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
         "FieldType, ListValues, ShowInReestr, IsVirtual, Status) VALUES (9303, 'LABEL', 0, 'PX_KIND', 'Вид', 60, 3, 10, "
         ":L, 1, 0, 0)",
         {{"L", qx::db::Value(std::string("Первый\r\nВторой"))}});
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
         "FieldType, FieldLength, ShowInReestr, IsVirtual, Status) VALUES (9304, 'LABEL', 0, 'PX_WEIGHT', 'Вес', 60, 4, 3, "
         "'10.2', 1, 0, 0)");
    exec("UPDATE Label SET PX_KIND = 1, PX_WEIGHT = 2.5 WHERE Code = 'T1'");
    user.Rights.SetText("3=,304,\r\n");
    goods->ShowPriceList({}, false, 304);
    TfrmPrice* w = window();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->qPrice.locate("LABEL_CODE", qx::db::Value("T1")));
    // Returns the text the grid would show for the current row. It starts from "?", so a cell the
    // handler leaves alone is noticed, and a missing column is reported as such.
    auto shown = [w](const char* Field) {
        const GridColumn* c = w->grdPrice->ColumnByField(Field);
        std::string text = c ? "?" : "no column";
        if (c) w->grdPrice->OnGetCellText(*c, w->grdPrice->rowOfDataRow(w->qPrice.recNo() - 1), text);
        return text;
    };
    EXPECT_EQ(shown("LABEL_PX_KIND"), w->UserListValues["LABEL_PX_KIND_1"]);
    // Reading a missing key from the map adds an empty entry, so equality alone would not prove
    // that the list was loaded.
    EXPECT_FALSE(w->UserListValues["LABEL_PX_KIND_1"].empty());
    // The length '10.2' asks for two decimals, so 2.5 is shown as 2.50.
    EXPECT_EQ(shown("LABEL_PX_WEIGHT"), "2.50");
    exec("DELETE FROM DefineSprFields WHERE Id IN (9303, 9304)");
}

} // namespace

namespace {

// A column added to the price list in the common settings shows in the price
// list of a wholesale group ("Оптовая система учета") once the settings are
// read again into the open business object; the list read before takes the
// column in place. A retail group lists its accounting price only.
TEST_F(FrmPriceTest, AColumnAddedInTheSettingsShowsOnceTheSettingsAreReadAgain) {
    user.Rights.SetText("3=,304,\r\n");
    // Group 2 is switched to listing price columns, while group 1 keeps the accounting price for
    // the comparison at the end.
    exec("UPDATE Shops SET KindCena = 1 WHERE Id = 2");
    setting("ПРАЙС", "NPrice", skInteger, "2");
    shop->LoadSettingsAndModules();
    shop->CurrentIdShop = 2;
    // A reference, not a copy: the test later checks that reading the settings again updates this
    // same object, as code that holds on to it would need.
    const TPriceListSetting& held = shop->PriceSetting(2);
    ASSERT_EQ(held.NPrice, 2);
    const TSqlCondition filter{"L.IdCategory = :IdCategory", {{"IdCategory", qx::db::Value(1)}}};
    // Opens the list, copies the names of its price fields and gets rid of the window, so the next
    // call builds a new one. The names are copied because the window is gone when they are
    // returned.
    auto shownFields = [&] {
        goods->ShowPriceList(filter, false, 304);
        TfrmPrice* w = window();
        EXPECT_TRUE(w);
        std::vector<std::string> fields = w ? w->PriceFields : std::vector<std::string>{};
        if (w) {
            w->close();
            // Closing alone keeps the form, and the next call would get the old one back.
            w->free();
        }
        return fields;
    };
    using F = std::vector<std::string>;
    EXPECT_EQ(shownFields(), (F{"CENAPRICE1", "CENAPRICE2"}));

    setting("ПРАЙС", "NPrice", skInteger, "3");
    shop->LoadSettingsAndModules();
    // The reference taken before the reload already shows the new count, although PriceSetting was
    // not called again.
    EXPECT_EQ(held.NPrice, 3);
    EXPECT_EQ(shownFields(), (F{"CENAPRICE1", "CENAPRICE2", "CENAPRICE3"}));

    shop->CurrentIdShop = 1;
    // Three columns are now set up, yet group 1 still lists just its accounting price: the price
    // kind of the group decides, not the number of columns.
    EXPECT_EQ(shownFields(), (F{"CENA_R"}));
    exec("UPDATE Shops SET KindCena = 0 WHERE Id = 2");
}

} // namespace
