/*
 * Runs a reader's budget up to each of its limits and one step past it. The limits are set to
 * small numbers, and each row of a table pairs calls that must fit with calls that must throw,
 * along with the exact error text. Counts add up within one budget object, so each half of a row
 * gets a fresh one.
 */
#include "platform/os/ReadBudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

using namespace qx::os;

// Each limit takes up to its value and refuses past it, its text naming the
// limit; a count that would wrap the sum around is past every limit.
TEST(ReadBudget, EachLimitTakesUpToItsValueAndNamesItselfPastIt) {
    ReadLimits limits;
    limits.MaxFileBytes = 100;
    limits.MaxUnpackedBytes = 200;
    limits.MaxCells = 10;
    limits.MaxTextBytes = 50;
    limits.MaxNesting = 3;
    limits.MaxMembers = 2;
    struct Case {
        const char* what;
        std::function<void(ReadBudget&)> within, past;
    };
    // After one byte is taken, adding this wraps a 64-bit sum to 0, which a plain comparison with
    // 200 would accept.
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
    const Case cases[] = {
        {"файл больше 100 байт", [](ReadBudget& b) { b.file(100); }, [](ReadBudget& b) { b.file(101); }},
        {"распакованные данные больше 200 байт", [](ReadBudget& b) { b.unpacked(150); b.unpacked(50); },
         [&](ReadBudget& b) { b.unpacked(1); b.unpacked(huge); }},
        {"ячеек больше 10", [](ReadBudget& b) { b.cells(9); b.cells(); }, [](ReadBudget& b) { b.cells(10); b.cells(); }},
        {"тексты ячеек длиннее 50 байт", [](ReadBudget& b) { b.text(50); }, [&](ReadBudget& b) { b.text(huge); }},
        {"вложенность глубже 3", [](ReadBudget& b) { b.nesting(3); }, [](ReadBudget& b) { b.nesting(4); }},
        {"частей больше 2", [](ReadBudget& b) { b.member(); b.member(); }, [](ReadBudget& b) { b.member(); b.member(); b.member(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadBudget ok(limits);
        EXPECT_NO_THROW(c.within(ok));
        ReadBudget over(limits);
        try {
            c.past(over);
            // ADD_FAILURE records the miss and lets the remaining rows run, where FAIL would leave
            // the test.
            ADD_FAILURE() << "taken";
        } catch (const ReadLimitError& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
    }
    ReadBudget b(limits);
    b.cells(4);
    b.text(7);
    EXPECT_EQ(b.cellsTaken(), 4u);
    EXPECT_EQ(b.textTaken(), 7u);
}
