/*
 * Checks how TDbNavButton repeats its click while the mouse is held. A manual clock stands in for
 * real time: a test presses the button, moves the clock and counts the OnClick calls. The button
 * lives in an inner block, so it is gone before the application is reset.
 */
#include "ui/base/DbNavButton.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TEST(DbNavButton, HoldingRepeatsAfter400AndThenEvery100Ms) {
    app().reset();
    app().useManualClock(true);
    {
        TDbNavButton button;
        button.NavStyle = nsAllowTimer;
        int clicks = 0;
        button.OnClick = [&](Component*) { ++clicks; };
        button.MouseDown();
        EXPECT_EQ(clicks, 1);
        app().advanceClock(399);
        EXPECT_EQ(clicks, 1);
        app().advanceClock(1);
        EXPECT_EQ(clicks, 2);
        app().advanceClock(300);
        // One click on the press, one at 400 ms, then three within the next 300 ms: 1 + 1 + 3 = 5.
        EXPECT_EQ(clicks, 5);
        button.MouseUp();
        app().advanceClock(1000);
        EXPECT_EQ(clicks, 5);
    }
    app().reset();
}

TEST(DbNavButton, WithoutTheRepeatStyleItClicksOnce) {
    app().reset();
    app().useManualClock(true);
    {
        TDbNavButton button;
        int clicks = 0;
        button.OnClick = [&](Component*) { ++clicks; };
        button.MouseDown();
        app().advanceClock(1000);
        button.MouseUp();
        EXPECT_EQ(clicks, 1);
    }
    app().reset();
}

TEST(DbNavButton, AFailingClickStopsTheRepeat) {
    app().reset();
    app().useManualClock(true);
    {
        TDbNavButton button;
        button.NavStyle = nsAllowTimer;
        int clicks = 0;
        button.OnClick = [&](Component*) {
            if (++clicks == 2) throw std::runtime_error("no next record");
        };
        button.MouseDown();
        // The first repeat is the second click, and its exception comes out of advanceClock. The
        // count then stays at 2.
        EXPECT_THROW(app().advanceClock(400), std::runtime_error);
        app().advanceClock(1000);
        EXPECT_EQ(clicks, 2);
        button.MouseUp();
    }
    app().reset();
}

} // namespace
