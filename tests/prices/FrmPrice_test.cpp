// The price list opened from a goods list: its rights check, its one window
// for the program and the goods and prices it shows under the list's filter.

#include "prices/FrmPrice.h"

#include "core/data/SelectRows.h"
#include "goods/GoodsFixture.h"
#include "goods/GoodsHooks.h"
#include "platform/ui/Application.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class FrmPriceTest : public GoodsFixture {
protected:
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
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        Application::instance().reset();
        InstallPriceListHook();
        shop->CurrentIdShop = 1;
    }
    void TearDown() override {
        Application::instance().reset();
        GoodsHooks().ShowPriceList = nullptr;
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    static std::vector<std::pair<std::string, std::string>> rows(TfrmPrice& w) {
        std::vector<std::pair<std::string, std::string>> out;
        for (w.qPrice.first(); !w.qPrice.eof(); w.qPrice.next())
            out.push_back({w.qPrice.fieldByName("LABEL_CODE").asString(),
                           w.qPrice.fieldByName("LABELCENA_CENA_R").isNull()
                               ? std::string("-")
                               : w.qPrice.fieldByName("LABELCENA_CENA_R").asString()});
        return out;
    }
};

TEST_F(FrmPriceTest, TheListShowsTheGroupsPricesOfTheFilteredOpenGoods) {
    user.Rights.SetText("3=,304,\r\n");
    TSqlCondition filter{"L.IdCategory = :IdCategory", {{"IdCategory", qx::db::Value(1)}}};
    goods->ShowPriceList(filter, false, 304);
    TfrmPrice* w = nullptr;
    for (Form* f : app().forms())
        if (auto* p = dynamic_cast<TfrmPrice*>(f)) w = p;
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(w->RightsId, 304);
    EXPECT_EQ(goods->PriceListFilter.Text, filter.Text);
    using R = std::vector<std::pair<std::string, std::string>>;
    // The closed item stays out; the other group's price is not this group's.
    EXPECT_EQ(rows(*w), (R{{"T1", "120"}, {"T2", "-"}}));

    // The same filter keeps the window; another one makes it anew.
    goods->ShowPriceList(filter, false, 304);
    int windows = 0;
    for (Form* f : app().forms()) windows += dynamic_cast<TfrmPrice*>(f) ? 1 : 0;
    EXPECT_EQ(windows, 1);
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
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
    for (Form* f : app().forms()) EXPECT_FALSE(dynamic_cast<TfrmPrice*>(f));
}

} // namespace
