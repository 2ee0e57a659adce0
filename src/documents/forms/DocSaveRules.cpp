#include "documents/forms/DocSaveRules.h"

#include "core/data/CommonUtil.h"

#include <cstdint>

namespace {

// The sum cut towards zero to a multiple of Ticks (money keeps four
// decimals, so the cut is exact).
Currency cutTo(Currency Summa, std::int64_t Ticks) { return Currency::fromRaw(Summa.raw() / Ticks * Ticks); }

} // namespace

Currency DocSumRoundingAmount(Currency Summa, int Option) {
    Currency step, rounded;
    switch (Option) {
    case 1:
        step = Currency::fromRaw(500);
        rounded = Currency::fromDouble(RoundToDigits(1, Summa.toDouble()));
        break;
    case 2:
        step = Currency::fromRaw(1000);
        rounded = cutTo(Summa, 1000);
        break;
    case 3:
        step = Currency::fromRaw(5000);
        rounded = Currency::fromDouble(RoundToDigits(0, Summa.toDouble()));
        break;
    case 4:
        step = Currency(1);
        rounded = cutTo(Summa, 10000);
        break;
    case 5:
        step = Currency(10);
        rounded = cutTo(Summa, 100000);
        break;
    default:
        return {};
    }
    return Summa >= rounded ? Summa - rounded : step - (rounded - Summa);
}
