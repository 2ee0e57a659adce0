/*
 * Checks Crc16 against known XMODEM results; the register starts at zero, so an empty input and a
 * single NUL byte both give 0.
 */
#include "core/data/Crc16.h"

#include <gtest/gtest.h>

TEST(Crc16, MatchesTheXmodemCheckValues) {
    struct Case {
        std::string_view data;
        std::uint16_t crc;
    } cases[] = {
        {"", 0x0000},
        {"123456789", 0x31C3},
        {"A", 0x58E5},
        {std::string_view("\0", 1), 0x0000},
        {std::string_view("\xFF\xFF", 2), 0x1D0F},
    };
    for (const auto& c : cases) EXPECT_EQ(Crc16(c.data), c.crc) << c.data;
    EXPECT_EQ(Crc16(nullptr, 0), 0);
}
