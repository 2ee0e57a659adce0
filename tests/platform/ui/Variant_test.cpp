#include "platform/ui/Variant.h"

#include <gtest/gtest.h>

using qx::ui::Variant;

TEST(Variant, ConvertsLenientlyTheWayScriptsExpect) {
    EXPECT_EQ(Variant("12,5").asDouble(), 12.5);
    EXPECT_EQ(Variant(2.6).asInt(), 3);
    EXPECT_EQ(Variant("abc").asInt(), 0);
    EXPECT_TRUE(Variant("TRUE").asBool());
    EXPECT_TRUE(Variant("1").asBool());
    EXPECT_FALSE(Variant("False").asBool());
    EXPECT_FALSE(Variant().asBool());
    EXPECT_EQ(Variant(true).asString(), "True");
    EXPECT_EQ(Variant(0.1).asString(), "0.1");
    EXPECT_TRUE(Variant().isEmpty());
}
