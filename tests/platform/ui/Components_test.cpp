/*
 * Checks the positions an image list hands out, when a timer may fire, and how pixel sizes scale
 * with the screen.
 */
#include "platform/ui/Components.h"

#include "UiTestSupport.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

TEST_F(UiTest, AnImageListHandsOutIndexesInOrderOfAdding) {
    ImageList images(nullptr, 18, 18);
    EXPECT_EQ(images.add("DBT_FIRST", "png-bytes"), 0);
    EXPECT_EQ(images.add("DBT_PRIOR", "png-bytes"), 1);
    EXPECT_EQ(images.indexOf("dbt_prior"), 1);
    EXPECT_EQ(images.indexOf("missing"), -1);
    EXPECT_EQ(images.count(), 2);
}

TEST_F(UiTest, ATimerWithoutHandlerOrIntervalNeverFires) {
    app().useManualClock(true);
    Timer t;
    EXPECT_FALSE(t.active());
    int ticks = 0;
    t.OnTimer = [&](Component*) { ++ticks; };
    // An interval of 0 keeps the timer silent even with a handler attached.
    t.setInterval(0);
    app().advanceClock(5000);
    EXPECT_EQ(ticks, 0);
    t.setInterval(1000);
    app().advanceClock(1000);
    EXPECT_EQ(ticks, 1);
}

TEST_F(UiTest, PixelsScaleToTheScreenRoundingHalvesToEven) {
    EXPECT_EQ(app().scaleByDpi(90), 90);
    // The factor is now 1.25. The first two sizes land on exact halves, one tie going down and one
    // up to the even number; the third rounds normally.
    app().setScreen({1920, 1080, 120});
    EXPECT_EQ(app().scaleByDpi(90), 112);   // 112.5 -> 112
    EXPECT_EQ(app().scaleByDpi(30), 38);    // 37.5 -> 38
    EXPECT_EQ(app().scaleByDpi(105), 131);  // 131.25
}
