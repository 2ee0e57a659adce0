/*
 * Checks when the progress window refreshes and what it then shows, on a clock that the tests move
 * by hand. Positions go in through SetPosition and the total through SetMaxValue; a position step
 * and a time step decide whether the bar, the message and the time labels follow. Window() is null
 * until Show, so a test calls Show before it reads a control. The fixture resets the shared app
 * before and after each test.
 */
#include "ui/base/ProgressFormU.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class ProgressFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        app().useManualClock(true);
    }
    void TearDown() override { app().reset(); }

    std::string message() const { return progress.Window()->lblMsg->caption(); }
    int64_t bar() const { return progress.Window()->ProgressBar->position(); }

    // Built before SetUp and destroyed after TearDown, so both app().reset() calls happen during
    // its lifetime and its destructor runs on an app already reset.
    TProgressForm progress;
};

TEST_F(ProgressFormTest, TheWindowMovesOnlyAtThePositionSteps) {
    progress.Msg = "Обработано %D из %D ";
    progress.Show();
    progress.SetMaxValue(100);
    progress.SetPosition(0);
    // The step is 10 unless set, so 1 to 9 leave the bar at 0.
    for (int i = 1; i <= 9; ++i) progress.SetPosition(i);
    EXPECT_EQ(message(), "Обработано 0 из 100 ");  // shown once when the position left 0
    EXPECT_EQ(bar(), 0);
    progress.SetPosition(10);
    EXPECT_EQ(message(), "Обработано 10 из 100 ");
    EXPECT_EQ(bar(), 10);
    for (int i = 11; i <= 19; ++i) progress.SetPosition(i);
    EXPECT_EQ(bar(), 10);
    progress.SetPosition(20);
    EXPECT_EQ(bar(), 20);
    EXPECT_EQ(message(), "Обработано 20 из 100 ");
}

// A long title widens the window to show it whole; a short one keeps the
// window's own width.
TEST_F(ProgressFormTest, ALongTitleWidensTheWindow) {
    progress.Caption = "Выполнение";
    progress.Show();
    const int narrow = progress.Window()->width();
    progress.Caption = "Диагностика настройки справочников (соответствие типов и наличие полей в таблицах)";
    progress.Show();
    // The bound is the caption's width in a bold copy of the window's font.
    Font bold = progress.Window()->font();
    bold.bold = true;
    EXPECT_GT(progress.Window()->width(), narrow);
    EXPECT_GE(progress.Window()->width(), measureText(bold, progress.Caption).width);
}

TEST_F(ProgressFormTest, WithoutThresholdsTheBarFollowsEveryPosition) {
    progress.SetStepPositionRefresh(0);
    progress.Show();
    progress.SetMaxValue(50);
    progress.SetPosition(1);
    progress.SetPosition(2);
    progress.SetPosition(3);
    EXPECT_EQ(bar(), 3);
    // The label still holds the text for position 0 while the bar is at 3: the two do not refresh
    // together.
    EXPECT_EQ(message(), "0 из 50");
}

TEST_F(ProgressFormTest, ThePositionStepIsRoundedHalfToEven) {
    // Rounding half up would give 3 here, and plain truncation would give 3 for 3.5, so the pair
    // rules out both.
    progress.SetStepPositionRefresh(2.5);
    EXPECT_EQ(progress.StepPositionRefresh(), 2);
    progress.SetStepPositionRefresh(3.5);
    EXPECT_EQ(progress.StepPositionRefresh(), 4);
}

TEST_F(ProgressFormTest, TheTimeStepCountsThousandthsOfADayAndTheTimesAreShown) {
    progress.SetStepPositionRefresh(0);
    progress.StepTimeRefresh = 3;  // 259.2 seconds
    progress.SetMaxValue(100);
    progress.Show();  // the first time check passes here
    app().advanceClock(259'200);
    // Exactly 259.2 s have passed, which is not yet enough: the step must be exceeded, and one
    // more millisecond does it.
    progress.SetPosition(5);
    EXPECT_EQ(bar(), 0);
    EXPECT_EQ(progress.Window()->lblTimeWork->caption(), "00:00:00");
    app().advanceClock(1);
    progress.SetPosition(6);
    EXPECT_EQ(bar(), 6);
    EXPECT_EQ(progress.Window()->lblTimeWork->caption(), "00:04:19");
    // (100 / 6 - 1) × 259.201 s = 4060.8 s
    EXPECT_EQ(progress.Window()->lblTimeEnd->caption(), "01:07:40");
}

TEST_F(ProgressFormTest, GoingBackRestartsTheClock) {
    progress.SetMaxValue(100);
    progress.Show();
    app().advanceClock(60'000);
    // 10 of 100 took 60 s, so the rest is put at (100 / 10 - 1) × 60 = 540 s, nine minutes.
    progress.SetPosition(10);
    EXPECT_EQ(progress.Window()->lblTimeWork->caption(), "00:01:00");
    EXPECT_EQ(progress.Window()->lblTimeEnd->caption(), "00:09:00");
    app().advanceClock(5'000);
    // Without the restart at 0 the label would read 00:01:05.
    progress.SetPosition(0);
    progress.SetPosition(10);
    EXPECT_EQ(progress.Window()->lblTimeWork->caption(), "00:00:00");
}

TEST_F(ProgressFormTest, RemainingTimeCountsHoursPastADay) {
    const int64_t ms = ((24 + 3) * 3600 + 5 * 60 + 9) * 1000LL;
    // Elapsed time wraps at 24 hours and shows 03, while remaining time keeps counting and shows
    // 27.
    EXPECT_EQ(TProgressForm::RemainingTimeText(ms), "27:05:09");
    EXPECT_EQ(TProgressForm::ElapsedTimeText(ms), "03:05:09");
    EXPECT_EQ(TProgressForm::FormatMessage("%d из %d", 3, 7), "3 из 7");
    EXPECT_EQ(TProgressForm::FormatMessage("%5d%%", 42, 0), "   42%");
}

TEST_F(ProgressFormTest, ShowDisplaysAllLinesAndUpdateTextOnlyTheLastFive) {
    progress.SetLines({"1", "2", "3", "4", "5", "6", "7", "8"});
    progress.Caption = "Пересчёт цен";
    progress.Show();
    EXPECT_EQ(progress.Window()->Memo->lineCount(), 8);
    EXPECT_EQ(progress.Window()->caption(), "Пересчёт цен");
    progress.UpdateText();
    EXPECT_EQ(progress.Window()->Memo->lines(), (std::vector<std::string>{"4", "5", "6", "7", "8"}));
}

TEST_F(ProgressFormTest, WithoutAWindowCloseAndUpdateTextDoNothingAndFreeingCloses) {
    progress.UpdateText();
    progress.Close();
    EXPECT_EQ(progress.Window(), nullptr);
    // progress was never shown, so the single open form counted below belongs to other.
    auto other = std::make_unique<TProgressForm>();
    other->Show();
    EXPECT_TRUE(other->Window()->visible());
    EXPECT_EQ(app().openForms().size(), 1u);
    other.reset();
    EXPECT_EQ(app().openForms().size(), 0u);
}

TEST_F(ProgressFormTest, TheStopButtonSetsStoppedAndShowClearsIt) {
    progress.ShowStopButton = true;
    progress.Show();
    EXPECT_TRUE(progress.Window()->pnlStop->visible());
    progress.Window()->btnStop->click();
    EXPECT_TRUE(progress.Stopped);
    progress.Show();
    EXPECT_FALSE(progress.Stopped);
}

} // namespace
