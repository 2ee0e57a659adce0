/*
 * Checks the decisions behind the goods window as plain values, with no window or database opened.
 * Price field, caption, button rights and markup come from free functions that get all they need
 * as arguments, while the search state is a struct changed by its own methods and then read back.
 * Most tests walk a table of inputs and print the failing row's input or name. The pairs of rights
 * and the local filter are passed in as callbacks, so a test decides what they answer.
 */
#include "goods/KartWindowRules.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

// Settings 0 to 2 pick fixed kinds, and from 3 up the number is the setting minus two: 5 gives
// CENAPRICE3. Setting 2 means no price, but with no price list columns it falls back to
// LASTCENA_P.
TEST(KartWindowRulesTest, ThePriceKindFollowsTheSettingAndThePriceList) {
    const struct {
        int setting, columns;
        const char* field;
    } cases[] = {{0, 3, "CENA_R"}, {1, 3, "LASTCENA_P"}, {2, 3, ""}, {3, 3, "CENAPRICE1"}, {5, 3, "CENAPRICE3"},
                 {2, 0, "LASTCENA_P"}};
    for (const auto& c : cases) EXPECT_EQ(KartCenaFieldName(c.setting, c.columns), c.field) << c.setting;
}

// The base ends in a space and each added part starts with one, hence the double spaces. An analog
// list hides search and filter even when both are set, as in the second row. A search and a filter
// are joined by " И ".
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
    // Pairs of kind and id. Section 500 has its own pair with 24, section 600 has none.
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
    // Editing is locked here although the pair (304, 1) that opened it above is still held.
    EXPECT_TRUE(batch.EditLocked);
    EXPECT_TRUE(batch.InsertHidden);
    EXPECT_TRUE(batch.DeleteLocked);
    // The missing (600, 24) locks printing only while the third argument turns that check on.
    EXPECT_TRUE(KartButtonRights(false, 600, true, has).PrintLocked);
    EXPECT_FALSE(KartButtonRights(false, 600, false, has).PrintLocked);
}

TEST(KartWindowRulesTest, TheSearchStateFollowsTheEditAndTheFilter) {
    struct Case {
        const char* name;
        TKartSearchState before;
        const char* typed;
        // What the callback answers when asked to narrow the rows already loaded.
        bool localFilterTakes;
        bool requery, isSearch, isFilter, buttonShown;
        const char* pattern;
    };
    TKartSearchState filtered;
    filtered.IsFilter = true;
    filtered.FilterSQL = "L.IdCategory = :C";
    filtered.SearchInFiltrVisible = true;
    // Copied after the filter fields are set, so both states differ only in the button being down.
    TKartSearchState filteredDown = filtered;
    filteredDown.SearchInFiltrDown = true;
    TKartSearchState searched;
    searched.IsSearch = true;
    searched.SearchText = "МОЛ%";
    // In the third row the pattern stays "МОЛ%" though "МОЛО" was typed: the loaded rows still
    // come from that query. Each star becomes the like symbol and one more is added at the end, so
    // "*мол*ко" gives "%мол%ко%".
    const Case cases[] = {
        {"a search drops the filter", filtered, "мол", false, true, true, false, false, "мол%"},
        {"unless searching inside it", filteredDown, "мол", false, true, true, true, true, "мол%"},
        {"a growing text narrows the loaded rows", searched, "МОЛО", true, false, true, false, false, "МОЛ%"},
        {"a shorter text asks again", searched, "МО", true, true, true, false, false, "МО%"},
        {"the local filter may refuse", searched, "МОЛО", false, true, true, false, false, "МОЛО%"},
        {"an empty text is no search", searched, "  ", false, true, false, false, false, ""},
        {"stars are the like symbol", TKartSearchState{}, "*мол*ко", false, true, true, false, false, "%мол%ко%"},
    };
    for (const Case& c : cases) {
        // A copy, so no case starts from what another left.
        TKartSearchState s = c.before;
        bool asked = false;
        const bool requery = s.SearchChanged(c.typed, "%", [&] {
            asked = true;
            return c.localFilterTakes;
        });
        EXPECT_EQ(requery, c.requery) << c.name;
        EXPECT_EQ(s.IsSearch, c.isSearch) << c.name;
        EXPECT_EQ(s.IsFilter, c.isFilter) << c.name;
        EXPECT_EQ(s.SearchInFiltrVisible, c.buttonShown) << c.name;
        EXPECT_EQ(s.SearchText, c.pattern) << c.name;
        // A shorter text may query again without asking the local filter, so either one is enough.
        if (c.localFilterTakes) {
            EXPECT_TRUE(asked || c.requery) << c.name;
        }
    }
}

TEST(KartWindowRulesTest, AnEmptyFilterIsTheFilterOff) {
    TKartSearchState s;
    s.IsSearch = true;
    s.SearchText = "МОЛ%";
    s.FilterChosen("L.Code = :C", "Код = 1");
    EXPECT_TRUE(s.IsFilter);
    EXPECT_FALSE(s.IsSearch);
    EXPECT_TRUE(s.SearchInFiltrVisible);
    EXPECT_TRUE(s.SearchText.empty());
    // Blanks alone count as an empty condition.
    s.FilterChosen("  ", "");
    EXPECT_FALSE(s.IsFilter);
    EXPECT_FALSE(s.IsSearch);
    EXPECT_FALSE(s.SearchInFiltrVisible);
}

// The markup is (price - last) / last in percent: 10 over 3 gives 233.33, 9 over 12 gives -25. A
// zero last price shows "?%" instead of dividing, and without the price column the text is empty.
TEST(KartWindowRulesTest, TheMarkupText) {
    const struct {
        bool column;
        double price, last;
        const char* text;
    } cases[] = {{false, 10, 8, ""}, {true, 10, 0, "?%"}, {true, 10, 8, "25%"}, {true, 10, 3, "233.33%"},
                 {true, 9, 12, "-25%"}, {true, 12, 12, "0%"}};
    for (const auto& c : cases) EXPECT_EQ(KartMarkupText(c.column, c.price, c.last), c.text) << c.price << "/" << c.last;
}
