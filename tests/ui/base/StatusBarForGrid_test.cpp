/*
 * Checks the ten key hint panels of a new status bar, text and width in order, including the last
 * one, which has no text but still takes 75.
 */
#include "ui/base/StatusBarForGrid.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusBarForGrid, ShowsTheTenKeyHints) {
    TStatusBarForGrid bar;
    const std::pair<const char*, int> expected[] = {
        {"F1-Помощь", 75}, {"F2-Сохран.", 75}, {"F3-Сортир.", 75}, {"F4-Редакт.", 75}, {"Ins-Добавить", 80},
        {"Del-Удалить", 80}, {"F6-Фильтр", 75}, {"F9-Печать", 75}, {"F10-Выход", 75}, {"", 75}};
    ASSERT_EQ(bar.panels().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(bar.panels()[i].text, expected[i].first) << i;
        EXPECT_EQ(bar.panels()[i].width, expected[i].second) << i;
    }
}

} // namespace
