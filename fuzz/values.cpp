// Numbers, amounts and dates as text from outside (typed, imported, read from
// files): the readers and writers must refuse what they cannot hold rather
// than wrap around or run into undefined behaviour. The first byte picks the
// routine, the rest is its text (or the bytes of a double).

#include "core/data/CommonUtil.h"
#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "platform/value/FieldText.h"
#include "platform/db/Value.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace db = qx::db;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Takes at most the first eight bytes. Shorter text leaves the remaining bytes of d zero, and
// empty text gives 0.0. Any bit pattern can come out, NaN and infinities included.
double doubleOf(const std::string& s) {
    double d = 0;
    std::memcpy(&d, s.data(), std::min(s.size(), sizeof d));
    return d;
}

// Only exceptions derived from std::exception count as a refusal; anything else thrown still ends
// the run. Callers wrap each conversion in its own call, so a refusal by one does not skip the
// next.
template <class F>
void tolerate(F f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Without a first byte there is no routine to pick, and size - 1 below would wrap around.
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    // Remainders 0 to 10 have their own case and 11 falls to default: a first byte of 65 gives 5,
    // the date formats. A call made outside tolerate must not throw, since nothing here catches
    // it.
    switch (bytes[0] % 12) {
        case 0:
            if (auto dt = db::parseDateTime(text)) {
                // A date read back from its own text is the same date.
                auto again = db::parseDateTime(db::dateTimeText(*dt));
                // Only the day is compared, so a time of day that changes on the way through the
                // text passes.
                check(again && db::toDayTicks(*again).days == db::toDayTicks(*dt).days);
            }
            break;
        case 1:
            // Values are compared, not texts, so the input may be spelled differently from what
            // the writer gives. A second parse that fails also fails the check.
            if (auto v = db::parseScaled4(text)) check(db::parseScaled4(db::scaled4Text(*v)) == v);
            break;
        case 2:
            tolerate([&] { db::Value(text).asScaled4(); });
            tolerate([&] { db::Value(text).asInt64(); });
            tolerate([&] { db::Value(text).asDateTime(); });
            break;
        case 3:
            tolerate([&] { db::dateTimeFromDouble(doubleOf(text)); });
            tolerate([&] { db::Value(doubleOf(text)).asScaled4(); });
            tolerate([&] { db::Value(doubleOf(text)).asInt64(); });
            break;
        case 4:
            // The first 40 bytes are the format and the number starts after them: 44 bytes leave
            // four for the double, while 40 or fewer format 0.0.
            db::formatNumber(text.substr(0, 40), doubleOf(text.size() > 40 ? text.substr(40) : std::string()));
            break;
        case 5:
            db::formatDateTime(text, db::makeDateTime(2024, 2, 29, 13, 5, 9, 7));
            tolerate([&] { FormatDateTime(text, TDateTime(45351.5)); });
            break;
        case 6:
            if (auto d = ParseDateTime(text)) FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", *d);
            StrToDateSafe(text);
            StrToDateTimeSafe(text);
            break;
        case 7:
            tolerate([&] { FormatDateTime("dd.mm.yyyy", TDateTime(doubleOf(text))); });
            break;
        case 8:
            if (auto c = Currency::parse(text)) check(Currency::parse(c->toString()) == c);
            StrToMoney(text);
            StrToFloatSafe(text);
            StrToIntSafe(text);
            break;
        case 9: {
            const double x = doubleOf(text);
            // The ninth byte is used because the first eight make up x. The remainder keeps its
            // sign, so digits runs from -19 to 19: byte 200 is -56 as signed and gives -16.
            const int digits = text.size() > 8 ? static_cast<signed char>(text[8]) % 20 : 2;
            // NaN and infinities stop here, though cases 3, 7 and 10 do pass them on.
            if (std::isfinite(x)) {
                tolerate([&] { roundedDecimalText(x, digits, RoundingRule::HalfEven); });
                tolerate([&] { RoundToDigits(digits, x); });
                tolerate([&] { RoundMoney(x); });
                tolerate([&] { FloatToSqlStr(x); });
            }
            break;
        }
        case 10:
            tolerate([&] { Currency::fromDouble(doubleOf(text)); });
            break;
        default:
            if (auto i = db::parseInteger(text)) check(db::parseInteger(std::to_string(*i)) == i);
            db::parseFloat(text);
            break;
    }
    return 0;
}
