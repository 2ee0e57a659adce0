/*
 * Turns calendar fields and text into a signed count of days from 30.12.1899, and turns that count
 * back into fields and text. Dates given as year, month and day are checked in tryFromDate, which
 * the throwing factories, now() and the parser all reach, so an impossible date is refused in one
 * place. In the other direction days() and decodeTime() split a value and FormatDateTime prints
 * the pieces. Those two round to the same millisecond, so date and clock time agree when a time
 * rounds up to midnight.
 */
#include "platform/value/DateTime.h"

#include "platform/value/NumberText.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace {

using namespace std::chrono;

// Day 0 of the count; subtracting it from a sys_days gives the signed whole part of a value.
constexpr sys_days kEpoch = sys_days(year(1899) / December / 30);
constexpr double kMsPerDay = 86400000.0;
// 01.01.0001 and the day after 31.12.9999, counted from 30.12.1899.
constexpr double kFirstDay = -693593;
constexpr double kEndDay = 2958466;

// Both bounds are exclusive. Times before day 0 count away from zero, so the first day covers
// -693593 down to just above -693594. NaN fails both comparisons and is refused.
bool inCalendar(double value) { return value > kFirstDay - 1 && value < kEndDay; }

bool validTime(int hour, int minute, int second, int msec) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && msec >= 0 &&
           msec < 1000;
}

std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned number of 1..maxDigits digits at `pos`.
bool readNumber(std::string_view s, std::size_t& pos, int maxDigits, int& value, int& digits) {
    // Reading stops at maxDigits, and a further digit then makes the call fail: "123" with a limit
    // of 2 is refused, not split into 12 and 3. `digits` goes back to the caller, which needs the
    // length to scale milliseconds or to judge a year.
    value = 0;
    digits = 0;
    while (pos < s.size() && isDigit(s[pos]) && digits < maxDigits) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0 && (pos >= s.size() || !isDigit(s[pos]));
}

std::optional<double> parseTime(std::string_view s) {
    std::size_t pos = 0;
    int h, m, sec = 0, ms = 0, digits;
    if (!readNumber(s, pos, 2, h, digits)) return std::nullopt;
    if (pos >= s.size() || s[pos] != ':') return std::nullopt;
    ++pos;
    if (!readNumber(s, pos, 2, m, digits)) return std::nullopt;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!readNumber(s, pos, 2, sec, digits)) return std::nullopt;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            if (!readNumber(s, pos, 3, ms, digits)) return std::nullopt;
            // The digits are a decimal fraction, so short ones are scaled up: ".5" is read as 5
            // with one digit and becomes 500 ms.
            for (; digits < 3; ++digits) ms *= 10;
        }
    }
    // Text left over after the last number makes the whole time invalid.
    if (pos != s.size() || !validTime(h, m, sec, ms)) return std::nullopt;
    // The result is a fraction of a day below 1: "06:00" is 21600000 ms / 86400000 = 0.25.
    return ((h * 60.0 + m) * 60.0 + sec) * 1000.0 / kMsPerDay + ms / kMsPerDay;
}

std::optional<TDateTime> parseDate(std::string_view s, char separator) {
    std::size_t pos = 0;
    int d, m, y, digits;
    if (!readNumber(s, pos, 2, d, digits)) return std::nullopt;
    if (pos >= s.size() || s[pos] != separator) return std::nullopt;
    ++pos;
    if (!readNumber(s, pos, 2, m, digits)) return std::nullopt;
    // Text that ends after the month ("20.12") takes the current year. Past this test pos is
    // inside the text, so s[pos] may be read.
    if (pos == s.size()) {
        y = TDateTime::today().year();
    } else {
        if (s[pos] != separator) return std::nullopt;
        ++pos;
        if (!readNumber(s, pos, 4, y, digits) || pos != s.size()) return std::nullopt;
        // `digits` now holds the length of the year: "49" gives 2049, "50" gives 1950, and "0049"
        // stays the year 49, which a test on the value alone could not tell apart.
        if (digits <= 2) y += y < 50 ? 2000 : 1900;
        else if (digits == 3) return std::nullopt;
    }
    return TDateTime::tryFromDate(y, m, d);
}

} // namespace

std::optional<TDateTime> TDateTime::tryFromDate(int y, int m, int d) {
    // The ranges are checked before the chrono types are built, since those hold narrower numbers
    // than int. ok() then refuses days the month lacks, such as 31.02.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)), std::chrono::day(static_cast<unsigned>(d))};
    if (!ymd.ok()) return std::nullopt;
    return fromDays(sys_days(ymd));
}

std::optional<TDateTime> TDateTime::tryFromDateTime(int y, int mo, int d, int h, int mi, int s, int ms) {
    auto date = tryFromDate(y, mo, d);
    if (!date || !validTime(h, mi, s, ms)) return std::nullopt;
    // A quarter of a day for 06:00, so 29.12.1899 06:00 is -1 - 0.25 = -1.25, while 31.12.1899
    // 06:00 is 1.25.
    double t = (((h * 60.0 + mi) * 60.0 + s) * 1000.0 + ms) / kMsPerDay;
    // Before 30.12.1899 the time counts away from zero as the date does.
    return TDateTime(date->Value >= 0 ? date->Value + t : date->Value - t);
}

TDateTime TDateTime::fromDate(int y, int m, int d) {
    auto v = tryFromDate(y, m, d);
    if (!v) throw std::invalid_argument("invalid date");
    return *v;
}

TDateTime TDateTime::fromDateTime(int y, int mo, int d, int h, int mi, int s, int ms) {
    auto v = tryFromDateTime(y, mo, d, h, mi, s, ms);
    if (!v) throw std::invalid_argument("invalid date or time");
    return *v;
}

TDateTime TDateTime::fromDays(sys_days d) noexcept {
    return TDateTime(static_cast<double>((d - kEpoch).count()));
}

TDateTime TDateTime::now() {
    auto tp = system_clock::now();
    std::time_t t = system_clock::to_time_t(tp);
    std::tm local{};
    localtime_r(&t, &local);
    // time_t and tm carry no milliseconds, so these come from the clock value itself.
    int ms = static_cast<int>(duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000);
    // tm counts years from 1900 and months from 0. A leap second (tm_sec 60) is held at 59,
    // because validTime refuses 60 and fromDateTime would throw.
    return fromDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        std::min(local.tm_sec, 59), ms);
}

TDateTime TDateTime::today() { return now().datePart(); }

// Cuts toward zero, which suits the mirrored times before day 0: -1.25 gives day -1 and, in
// timePart(), 0.25. Rounding down would give day -2.
TDateTime TDateTime::datePart() const noexcept { return TDateTime(std::trunc(Value)); }

double TDateTime::timePart() const noexcept { return std::fabs(Value - std::trunc(Value)); }

sys_days TDateTime::days() const noexcept {
    // A time that rounds up to midnight belongs to the next day. Values past
    // the calendar (not a date at all) are held at its ends.
    double whole = std::trunc(std::isnan(Value) ? 0 : std::clamp(Value, kFirstDay, kEndDay - 1));
    // Must round exactly as decodeTime() does. For 1.99999999999 the time rounds to 86400000 ms,
    // so the day becomes 2 here and the clock shows 00:00 there.
    double ms = std::round(timePart() * kMsPerDay);
    if (ms >= kMsPerDay) whole += Value < 0 ? -1 : 1;
    return kEpoch + std::chrono::days(static_cast<long>(whole));
}

void TDateTime::decodeTime(int& hour, int& minute, int& second, int& msec) const noexcept {
    const double part = timePart();
    // A value that is not finite has no time of day and decodes as midnight.
    auto ms = std::isfinite(part) ? static_cast<long long>(std::round(part * kMsPerDay)) : 0LL;
    // A full day of milliseconds would give hour 24; it wraps to 0 because days() has moved the
    // date on.
    if (ms >= static_cast<long long>(kMsPerDay)) ms = 0;
    msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    second = static_cast<int>(ms % 60);
    ms /= 60;
    minute = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
    // Checked first because days() clamps values beyond the calendar, and a wrong date would be
    // printed without notice.
    if (!inCalendar(value.Value)) throw std::out_of_range("date value out of range");
    int h, n, s, z;
    value.decodeTime(h, n, s, z);
    auto ymd = value.ymd();
    int y = static_cast<int>(ymd.year());
    int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    int d = static_cast<int>(static_cast<unsigned>(ymd.day()));

    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    std::string out;
    bool afterHour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        char c = lower(pattern[i]);
        // The length of a run of one letter, in either case, selects the width: "d" gives 5, "dd"
        // gives 05.
        std::size_t run = 1;
        while (i + run < pattern.size() && lower(pattern[i + run]) == c) ++run;
        switch (c) {
        case '\'':
        case '"': {
            // Looks for the same quote character, so a ' inside "..." is plain text. Without a
            // closing quote the rest of the pattern is copied, and i ends past the end, which
            // stops the loop.
            auto close = pattern.find(pattern[i], i + 1);
            if (close == std::string_view::npos) close = pattern.size();
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        case 'd':
            out += run >= 2 ? twoDigits(d) : std::to_string(d);
            afterHour = false;
            break;
        case 'm':
            // Only a date or time letter resets afterHour; separators and quoted text leave it
            // set. In "hh:mm dd.mm.yyyy" the first mm is therefore minutes and the second the
            // month.
            if (afterHour) out += run >= 2 ? twoDigits(n) : std::to_string(n);
            else out += run >= 2 ? twoDigits(m) : std::to_string(m);
            afterHour = false;
            break;
        case 'y': {
            std::string year = std::to_string(y);
            if (run <= 2) out += twoDigits(y % 100);
            else out += std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year;
            afterHour = false;
            break;
        }
        case 'h':
            out += run >= 2 ? twoDigits(h) : std::to_string(h);
            afterHour = true;
            break;
        case 'n':
            out += run >= 2 ? twoDigits(n) : std::to_string(n);
            afterHour = false;
            break;
        case 's':
            out += run >= 2 ? twoDigits(s) : std::to_string(s);
            afterHour = false;
            break;
        case 'z': {
            std::string ms = std::to_string(z);
            // decodeTime keeps z within 0..999, so the padding count cannot go below zero; 5 gives
            // "005".
            out += run >= 3 ? std::string(3 - ms.size(), '0') + ms : ms;
            afterHour = false;
            break;
        }
        case '/':
            // "/" stands for the program's date separator, not for itself.
            out.append(run, DateSeparator);
            break;
        default:
            // Copied from the pattern and not from c, which has been lowered, so the letter case
            // survives.
            out.append(pattern.substr(i, run));
            break;
        }
        i += run;
    }
    return out;
}

std::optional<TDateTime> ParseDateTime(std::string_view text, char separator) {
    text = TrimmedValueText(text);
    if (text.empty()) return std::nullopt;
    auto blank = text.find(' ');
    if (blank == std::string_view::npos) {
        // With no blank, a colon alone decides between a time and a date. A lone time lies on day
        // 0, the empty date.
        if (text.find(':') != std::string_view::npos) {
            auto t = parseTime(text);
            if (!t) return std::nullopt;
            return TDateTime(*t);
        }
        return parseDate(text, separator);
    }
    auto date = parseDate(text.substr(0, blank), separator);
    auto time = parseTime(TrimmedValueText(text.substr(blank + 1)));
    if (!date || !time) return std::nullopt;
    return TDateTime(date->Value >= 0 ? date->Value + *time : date->Value - *time);
}
