/*
 * Turns one or two date arguments into a period, counting days from Today when a single argument
 * starts with a minus. The start from the period table is applied last, so it overrides whatever
 * the arguments gave; with no arguments, or more than two, only that start can fill the period.
 */
#include "core/data/CalcSum0Period.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"

#include <stdexcept>

TCalcPeriod CalcSum0Period(const std::vector<std::string>& DateArgs, TDateTime Today,
                           std::optional<TDateTime> CheckPeriodBegin) {
    TCalcPeriod p;
    if (DateArgs.size() == 1) {
        std::string a = DateArgs[0];
        if (a.empty() || a[0] != '-') {
            p.Begin = StrToDateSafe(a);
            p.End = Today;
        } else {
            // A count that is not a whole number is the caller's error,
            // named with the argument; it never falls back to today.
            const std::string whole = a;
            auto days = [&](const std::string& text) {
                const std::string t = Trim(text);
                size_t used = 0;
                long long n = 0;
                try {
                    n = std::stoll(t, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                // stoll stops at the first character it cannot use, so "5x" gives used = 1 against
                // a size of 2 and is refused. Empty text needs its own test, since used and size
                // are then both 0.
                if (t.empty() || used != t.size() || n < -1000000 || n > 1000000)
                    throw std::invalid_argument("Аргумент \"" + whole + "\": \"" + t +
                                                "\" не является целым числом дней");
                return static_cast<int>(n);
            };
            p.End = Today;
            // For "-200+100" plus is 4: End becomes Today + 100, a is cut to "-200" and Begin
            // becomes Today - 200.
            if (const size_t plus = a.find('+', 1); plus != std::string::npos) {
                p.End = Today + days(a.substr(plus + 1));
                a = a.substr(0, plus);
            }
            p.Begin = Today - days(a.substr(1));
        }
    } else if (DateArgs.size() == 2) {
        p.Begin = StrToDateSafe(DateArgs[0]);
        p.End = StrToDateSafe(DateArgs[1]);
    }
    // An empty period table keeps the period given.
    if (CheckPeriodBegin && !CheckPeriodBegin->isEmptyDate()) {
        p.Begin = *CheckPeriodBegin;
        p.End = Today;
    }
    return p;
}
