#include "goods/KartWindowRules.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

TEST(KartWindowRulesTest, ThePriceKindFollowsTheSettingAndThePriceList) {
    const struct {
        int setting, columns;
        const char* field;
    } cases[] = {{0, 3, "CENA_R"}, {1, 3, "LASTCENA_P"}, {2, 3, ""}, {3, 3, "CENAPRICE1"}, {5, 3, "CENAPRICE3"},
                 {2, 0, "LASTCENA_P"}};
    for (const auto& c : cases) EXPECT_EQ(KartCenaFieldName(c.setting, c.columns), c.field) << c.setting;
}

TEST(KartWindowRulesTest, TheCaptionNamesSearchFilterAndAnalogs) {
    const std::string base = "Картотека <Склады>  (01) - Основной. ";
    const struct {
        TKartCaptionState state;
        std::string caption;
    } cases[] = {
        {{base, 0, false, "", "", "", false, ""}, base},
        {{base, 7, true, "L.FULLNAME_IND", "", "МОЛ%", true, "Категория"}, base + " Список аналогов"},
        {{base, 0, true, "L.FULLNAME_IND", "", "МОЛ%", false, ""}, base + " Контекстный фильтр по Наименованию: \"МОЛ%\""},
        {{base, 0, true, "L.CODE", "Код", "12%", true, "Поставщик = Альфа"},
         base + " Контекстный фильтр по полю Код: \"12%\" И Фильтр: Поставщик = Альфа"},
        {{base, 0, true, "X.Y", "", "a%", false, ""}, base + " Контекстный фильтр: \"a%\""},
        {{base, 0, false, "", "", "", true, "Категория = 1"}, base + " Фильтр: Категория = 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(KartCaption(c.state), c.caption);
}

TEST(KartWindowRulesTest, RightsLockTheButtonsOfEachMode) {
    const std::set<std::pair<int, int>> rights = {{304, 1}, {500, 24}, {314, 24}, {81, 317}};
    auto has = [&](int kind, int id) { return rights.count({kind, id}) > 0; };
    const TKartButtonRights goods = KartButtonRights(false, 500, true, has);
    EXPECT_FALSE(goods.PrintLocked);
    EXPECT_FALSE(goods.EditLocked);
    EXPECT_TRUE(goods.InsertLocked);
    EXPECT_FALSE(goods.InsertHidden);
    EXPECT_TRUE(goods.DeleteLocked);
    EXPECT_TRUE(goods.LastCenaEnabled);
    const TKartButtonRights batch = KartButtonRights(true, 500, true, has);
    EXPECT_FALSE(batch.PrintLocked);
    EXPECT_TRUE(batch.EditLocked);
    EXPECT_TRUE(batch.InsertHidden);
    EXPECT_TRUE(batch.DeleteLocked);
    EXPECT_TRUE(KartButtonRights(false, 600, true, has).PrintLocked);
    EXPECT_FALSE(KartButtonRights(false, 600, false, has).PrintLocked);
}
