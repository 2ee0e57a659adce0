#include "platform/db/Value.h"

#include <gtest/gtest.h>

using namespace qx::db;

namespace {

TEST(ValueTest, DateTimeKeepsTheClassicDayNumbers) {
    EXPECT_EQ(DateTime::fromParts(1899, 12, 30).days, 0);
    EXPECT_EQ(DateTime::fromParts(1900, 1, 1).days, 2);
    const DateTime dt = DateTime::fromParts(2024, 2, 29, 12, 0, 0);
    EXPECT_DOUBLE_EQ(dt.toDouble(), 45351.5);
    EXPECT_EQ(DateTime::fromDouble(45351.5), dt);
    EXPECT_EQ(Value("12.34567").asScaled4(), 123457);
    EXPECT_EQ(Value("-0.00005").asScaled4(), -1);
    EXPECT_EQ((Decimal{-125, 5}).toScaled4(), -13);
}

} // namespace
