#pragma once

// The period of a calculation as the command line gives it ("-200+100",
// one date, two dates); with /CHECKPERIOD, the earliest start of the period
// table, when it has one, replaces the start (and the end becomes today).
// The processes' runner reads every period parameter this way.

#include "core/data/DateTime.h"

#include <optional>
#include <string>
#include <vector>

struct TCalcPeriod {
    TDateTime Begin, End;
};
// A day count that is not a whole number ("-abc", "-5+") raises
// std::invalid_argument naming the argument.
TCalcPeriod CalcSum0Period(const std::vector<std::string>& DateArgs, TDateTime Today,
                           std::optional<TDateTime> CheckPeriodBegin = std::nullopt);
