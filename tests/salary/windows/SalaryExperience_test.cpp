// The count of an employee's length of service: each period up to its end
// (the end day not counted), months added, the days of all periods folded
// into 30-day months in the total while each period keeps its own days.

#include "salary/windows/SalaryExperience.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TDateTime d(int Day, int Month, int Year) { return TDateTime::fromDate(Year, Month, Day); }

TEST(SalaryExperience, ThePeriodsCountUpToTheirEndsAndTheDaysFoldIntoMonths) {
    struct Case {
        const char* name;
        std::vector<TExperiencePeriod> periods;
        TDateTime countDate;
        std::string total;
        std::string firstText;  // the text of period 1 ("" when it counts nothing)
    };
    const TDateTime today = d(1, 6, 2024);
    const std::vector<Case> cases = {
        {"month borrowed from January", {{1, d(15, 1, 2020), d(14, 3, 2020), 0}}, {}, "Стаж: 0 г. 2 мес. 0 дн.",
         "0 г. 1 мес. 30 дн."},
        {"one January", {{1, d(1, 1, 2020), d(31, 1, 2020), 0}}, {}, "Стаж: 0 г. 1 мес. 0 дн.", "0 г. 0 мес. 30 дн."},
        {"four years", {{1, d(1, 1, 2020), d(1, 1, 2024), 0}}, {}, "Стаж: 4 г. 0 мес. 0 дн.", "4 г. 0 мес. 0 дн."},
        {"months added", {{1, d(1, 1, 2020), d(1, 3, 2020), 14}}, {}, "Стаж: 1 г. 4 мес. 0 дн.", "1 г. 4 мес. 0 дн."},
        {"three times 20 days",
         {{1, d(1, 1, 2020), d(21, 1, 2020), 0}, {2, d(1, 3, 2020), d(21, 3, 2020), 0},
          {3, d(1, 5, 2020), d(21, 5, 2020), 0}},
         {},
         "Стаж: 0 г. 2 мес. 0 дн.",
         "0 г. 0 мес. 20 дн."},
        {"no begin date", {{1, {}, d(1, 1, 2020), 14}}, {}, "Стаж: 0 г. 0 мес. 0 дн.", ""},
        {"open period to today", {{1, d(1, 1, 2024), {}, 0}}, {}, "Стаж: 0 г. 5 мес. 0 дн.", "0 г. 5 мес. 0 дн."},
        {"open period to the count date", {{1, d(1, 1, 2024), {}, 0}}, d(1, 3, 2024), "Стаж: 0 г. 2 мес. 0 дн.",
         "0 г. 2 мес. 0 дн."},
        {"cut by the count date", {{1, d(1, 1, 2020), d(1, 1, 2024), 0}}, d(1, 1, 2021), "Стаж: 1 г. 0 мес. 0 дн.",
         "1 г. 0 мес. 0 дн."},
        {"begins after the count date", {{1, d(1, 1, 2022), {}, 0}}, d(1, 1, 2021), "Стаж: 0 г. 0 мес. 0 дн.", ""},
        {"no periods", {}, {}, "Стаж: 0 г. 0 мес. 0 дн.", ""},
    };
    for (const Case& c : cases) {
        const TExperienceTotal t = CountExperience(c.periods, c.countDate, today);
        EXPECT_EQ(t.Text(), c.total) << c.name;
        const auto first = t.Texts.find(1);
        EXPECT_EQ(first == t.Texts.end() ? std::string() : first->second, c.firstText) << c.name;
    }
}

} // namespace
