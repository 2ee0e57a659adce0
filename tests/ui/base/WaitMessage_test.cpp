#include "ui/base/WaitMessage.h"

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class WaitMessageTest : public ::testing::Test {
protected:
    void SetUp() override { app().reset(); }
    void TearDown() override {
        MessageFontSize = 0;
        app().reset();
    }
};

TEST_F(WaitMessageTest, TwoMessagesInARowKeepOneWindowWithTheSecondText) {
    auto wait = ShowWaitMessage("Загрузка...");
    Form* window = wait->Window();
    EXPECT_TRUE(window->visible());
    wait->ShowMessage("Пересчёт...");
    EXPECT_EQ(wait->Window(), window);
    EXPECT_EQ(wait->TextPanel()->caption(), "Пересчёт...");
    EXPECT_EQ(app().openForms().size(), 1u);
    // In the middle of the screen, without a border.
    EXPECT_EQ(window->left(), 1920 / 2 - 341 / 2);
    EXPECT_EQ(window->borderStyle(), BorderStyle::None);
    wait->HideMessage();
    EXPECT_FALSE(window->visible());
    wait.reset();
    EXPECT_TRUE(app().openForms().empty());
}

TEST_F(WaitMessageTest, TheFontFollowsMessageFontSizeOnlyWhenSet) {
    const int usual = Form().font().size;
    TWaitMessage plain;
    EXPECT_EQ(plain.Window()->font().size, usual);
    MessageFontSize = 14;
    TWaitMessage large;
    EXPECT_EQ(large.Window()->font().size, 14);
}

} // namespace
