// The command words of CALCSUM0 as the runner reads them for the cost-price
// process.

#include "costing/CalcSum0Process.h"

#include "core/data/StrProc.h"
#include "shell/ProcessRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string day(TDateTime D) { return FormatDateTime("dd.mm.yyyy", D); }

TEST(CalcSum0Process, CommandWords) {
    const qx::modules::Process p = CalcSum0Process();
    const TDateTime today = TDateTime::today();
    const struct {
        std::vector<std::string> words;
        std::string values;
    } cases[] = {
        {{"CALCSUM0", "01.03.2024", "31.03.2024"}, "PERIOD=01.03.2024-31.03.2024"},
        {{"CALCSUM0", "01.03.2024"}, "PERIOD=01.03.2024-" + day(today)},
        {{"CALCSUM0", "-7"}, "PERIOD=" + day(today - 7) + "-" + day(today)},
        {{"CALCSUM0", "-7+3", "/EXCLUSIVE"}, "EXCLUSIVE=1; PERIOD=" + day(today - 7) + "-" + day(today + 3)},
        {{"CALCSUM0", "-7", "/CHECKPERIOD", "SHOPS=3;1"}, "CHECKPERIOD=1; PERIOD=" + day(today - 7) + "-" + day(today) +
                                                              "; SHOPS=3;1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[1]);
        EXPECT_EQ(ProcessValuesFromWords(p, c.words).Describe(), c.values);
    }
    // Words that are no period or no list of groups are refused by name.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"CALCSUM0", "-7x"}, {"CALCSUM0", "сегодня"}, {"CALCSUM0", "-7", "/SHOPS=1,x"}}) {
        SCOPED_TRACE(bad.back());
        EXPECT_THROW(
            {
                qx::modules::ProcessValues v = ProcessValuesFromWords(p, bad);
                CheckProcessValues(p, v);
            },
            qx::modules::ProcessRefused);
    }
}

} // namespace
