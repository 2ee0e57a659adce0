// The field lists of the counterparty balances and the additional cost
// fields as the closing reads what was typed.

#include "closing/ShopSeasonClosing.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(SeasonClosingFields, SumFieldsBecomeMainEntries) {
    // OK has turned ";" into ",": the blank last item goes.
    EXPECT_EQ(SeasonClosingSumFields("summa,nds,"), (Lines{"MAIN.SUMMA=MAIN.SUMMA", "MAIN.NDS=MAIN.NDS"}));
    EXPECT_EQ(SeasonClosingSumFields("S1=SUMMA*2"), (Lines{"MAIN.S1=SUMMA*2"}));
    EXPECT_EQ(SeasonClosingSumFields(" main.summa=main.summa , doc.summands"),
              (Lines{"MAIN.SUMMA=MAIN.SUMMA", "MAIN.DOC=DOC.SUMMANDS"}));
    EXPECT_EQ(SeasonClosingKeptFields("nds, ,prim,"), (Lines{"NDS", "PRIM"}));
}

TEST(SeasonClosingFields, OnlyColumnsNumbersAndArithmeticPass) {
    const std::set<std::string> main = {"SUMMA", "NDS", "S1", "PRIM"}, doc = {"KOL", "SUMMANDS"};
    struct Case {
        const char* entry;
        bool ok;
    } cases[] = {
        {"MAIN.SUMMA=MAIN.SUMMA", true},
        {"MAIN.S1=SUMMA*2", true},
        {"MAIN.S1=(SUMMA + MAIN.NDS) / 1.2 - DOC.KOL", true},
        {"MAIN.X=MAIN.X", false},
        {"MAIN.DROP=MAIN.DROP", false},
        {"MAIN.SUMMA=SUMMA;DROP TABLE MAIN", false},
        {"MAIN.SUMMA=SUMMA--", false},
        {"MAIN.SUMMA=SUMMA/*x*/", false},
        {"MAIN.SUMMA='1'", false},
        {"MAIN.SUMMA=DOC.NOPE", false},
        {"MAIN.SUMMA=(SELECT 1 FROM RDB$DATABASE)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeasonClosingSumFieldFault(c.entry, main, doc).empty(), c.ok) << c.entry;
    EXPECT_TRUE(SeasonClosingKeptFieldFault("PRIM", main).empty());
    EXPECT_TRUE(SeasonClosingKeptFieldFault("MAIN.NDS", main).empty());
    EXPECT_FALSE(SeasonClosingKeptFieldFault("DROP", main).empty());
    EXPECT_FALSE(SeasonClosingKeptFieldFault("NDS)", main).empty());
}

TEST(SeasonClosingFields, CostFieldPairs) {
    Lines in, out;
    SeasonClosingSebPairs({"+ SUMIN - SUMOUT", "", "KOLX", "-SUMOUT", "+SUMIN", "  ", "+ A-B"}, in, out);
    EXPECT_EQ(in, (Lines{"SUMIN", "KOLX", "A"}));
    EXPECT_EQ(out, (Lines{"SUMOUT", "KOLX", "B"}));
}

} // namespace
