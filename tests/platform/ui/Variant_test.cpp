/*
 * Checks Variant's lenient conversions: a decimal comma is accepted, 2.6 rounds to 3 instead of
 * being cut, and unreadable text or an empty value gives zero or false.
 */
#include "platform/ui/Variant.h"

#include <gtest/gtest.h>

using qx::ui::Variant;

TEST(Variant, ConvertsLenientlyTheWayScriptsExpect) {
    EXPECT_EQ(Variant("12,5").asDouble(), 12.5);
    EXPECT_EQ(Variant(2.6).asIntOr(), 3);
    EXPECT_EQ(Variant("abc").asIntOr(), 0);
    EXPECT_TRUE(Variant("TRUE").asBoolOr());
    EXPECT_TRUE(Variant("1").asBoolOr());
    EXPECT_FALSE(Variant("False").asBoolOr());
    EXPECT_FALSE(Variant().asBoolOr());
    EXPECT_EQ(Variant(true).asString(), "True");
    EXPECT_EQ(Variant(0.1).asString(), "0.1");
    EXPECT_TRUE(Variant().isEmpty());
}
