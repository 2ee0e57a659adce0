/*
 * Converts field values to and from text: integers, floats, numbers held as integers scaled by
 * 10000, and date-times. A number pattern is split into sections, the chosen section says how many
 * decimals it shows, the value is rounded to that many digits as strings, and render() puts the
 * text together. The digits therefore cannot be made before the section is parsed. Date-times pass
 * through DayTicks, whole days plus integer ticks, so that splitting and printing share one
 * rounding. The parsers return nullopt for text they cannot read in full.
 */
#include "platform/value/FieldText.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx::db {
namespace {

// Strips blanks and tabs only; a line break stays and makes the parsers refuse the text. The
// result points into the caller's text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Stops after maxDigits without looking at what follows, so callers must check the next character
// themselves. On failure neither i nor out has changed.
bool readInt(std::string_view s, size_t& i, int maxDigits, int& out) {
    size_t start = i;
    int v = 0;
    while (i < s.size() && i - start < static_cast<size_t>(maxDigits) && s[i] >= '0' && s[i] <= '9')
        v = v * 10 + (s[i++] - '0');
    if (i == start) return false;
    out = v;
    return true;
}

bool validDate(int y, int m, int d) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table. February allows 29 there, and the next
    // line takes it back outside leap years: 29.02.1900 is refused, 29.02.2000 passes.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    if (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
    return true;
}

// "hh:nn[:ss[.zzz]]" from i to the end.
bool readTime(std::string_view s, size_t i, int& hh, int& mi, int& ss, int& ms) {
    // Zeroed first, so parts the text leaves out, such as the seconds in "12:30", read as 0. After
    // a failure some outputs may already be filled.
    hh = mi = ss = ms = 0;
    if (!readInt(s, i, 2, hh) || i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!readInt(s, i, 2, mi)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readInt(s, i, 2, ss)) return false;
        if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
            ++i;
            size_t start = i;
            int frac = 0;
            if (!readInt(s, i, 3, frac)) return false;
            // Scales a short fraction to milliseconds: ".5" becomes 500. Digits after the third
            // are skipped, not rounded, so ".1239" gives 123.
            for (size_t k = i - start; k < 3; ++k) frac *= 10;
            ms = frac;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        }
    }
    // Upper bounds are enough, as readInt takes no sign; three digits keep ms below 1000.
    return i == s.size() && hh < 24 && mi < 60 && ss < 60;
}

// Decimal digits of a non-negative value with `decimals` digits after the point.
struct Digits {
    // Stays false when the rounded digits are all zero, so no "-0.00" is shown.
    bool negative = false;
    std::string whole;  // no leading zeros ("" for zero)
    std::string frac;   // exactly `decimals` digits
};

Digits digitsOfScaled(int64_t unscaled, int scale, int decimals) {
    // Round unscaled (scale) to `decimals`, half away from zero.
    Digits d;
    d.negative = unscaled < 0;
    // Negated in 128 bits because the magnitude of INT64_MIN does not fit int64_t.
    unsigned __int128 mag = d.negative ? static_cast<unsigned __int128>(-(static_cast<__int128>(unscaled)))
                                       : static_cast<unsigned __int128>(unscaled);
    if (decimals < scale) {
        // The divisor is small and the value fits 64 bits: no 128-bit division.
        uint64_t p = 1;
        for (int k = 0; k < scale - decimals; ++k) p *= 10;
        // Example for scale 4 and 2 decimals, p = 100: 12350 (1.2350) gives q = 123 and remainder
        // 50; twice 50 reaches 100, so q becomes 124, shown as 1.24. With 12345 the remainder 45
        // leaves 123. Working on the magnitude makes halves go away from zero.
        const uint64_t m = static_cast<uint64_t>(mag);
        uint64_t q = m / p;
        if (2 * (m % p) >= p) ++q;
        mag = q;
    } else {
        // More decimals than the scale only append zeros; this is the branch that can push mag
        // beyond 64 bits.
        for (int k = 0; k < decimals - scale; ++k) mag *= 10;
    }
    // The digits from the last one, in 64-bit steps while the rest fits
    // (a 128-bit division a digit is most of a money value's formatting).
    char buf[64];
    // Filled from the end backwards, so the digits come out in reading order. Zero writes none,
    // which leaves n at 0.
    char* at = buf + sizeof buf;
    while (mag > UINT64_MAX) {
        *--at = static_cast<char>('0' + static_cast<int>(mag % 10));
        mag /= 10;
    }
    for (uint64_t m = static_cast<uint64_t>(mag); m > 0; m /= 10) *--at = static_cast<char>('0' + m % 10);
    const size_t n = static_cast<size_t>(buf + sizeof buf - at);
    const size_t frac = static_cast<size_t>(decimals);
    // Fractional digits missing at the front are zeros; the whole part has no leading zeros.
    if (n > frac) {
        d.whole.assign(at, n - frac);
        d.frac.assign(at + (n - frac), frac);
    } else {
        // 5 at 4 decimals has n = 1, so three zeros go in front: "0005", with an empty whole part.
        d.frac.assign(frac - n, '0');
        d.frac.append(at, n);
    }
    if (d.whole.empty() && d.frac.find_first_not_of('0') == std::string::npos) d.negative = false;
    return d;
}

Digits digitsOfDouble(double v, int decimals) {
    Digits d;
    // Infinity and NaN have no digits, and their text has no 'e' for the exponent search below.
    // They come out as an unsigned zero.
    if (!std::isfinite(v)) { d.whole = ""; d.frac.assign(static_cast<size_t>(decimals), '0'); return d; }
    // A whole number below 10^15 (pieces, most quantities) is its own
    // digits: its 15 significant digits have nothing to round.
    if (const double a = std::fabs(v); a < 1e15 && a == std::trunc(a)) {
        // Zero keeps `whole` empty, as Digits requires; to_chars would write "0".
        if (a > 0) {
            char buf[24];
            d.whole.assign(buf, std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(a)).ptr);
        }
        d.frac.assign(static_cast<size_t>(decimals), '0');
        d.negative = v < 0;
        return d;
    }
    // Round the value as its 15 significant digits show it, half away from
    // zero, as the classic formatting does (2.5 -> 3, 1.005 -> 1.01).
    // The same digits as printf's "%.14e", without its format parsing.
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14).ptr = '\0';
    std::string mant;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p != '.') mant += *p;
    // Scientific form holds one digit before the point, so the exponent plus one is the number of
    // whole digits.
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // mant = d0 d1 ... d14, value = 0.d0d1... * 10^(exp+1)
    int pointPos = exp + 1;  // digits before the decimal point
    std::string all;
    // Below 0.1 the zeros after the point must be put back: 0.05 has exponent -2, pointPos -1, so
    // one zero goes in front of "5000..." and the point then stands before it.
    if (pointPos <= 0) all = std::string(static_cast<size_t>(-pointPos), '0') + mant, pointPos = 0;
    else all = mant;
    // Makes sure there is a digit after the last kept one, which the rounding test reads.
    if (static_cast<int>(all.size()) < pointPos + decimals + 1) all.append(pointPos + decimals + 1 - all.size(), '0');
    std::string keep = all.substr(0, static_cast<size_t>(pointPos + decimals));
    // 1.005 at 2 decimals: `all` is "1005000...", `keep` is "100" and the next digit 5 rounds it
    // to "101", which splits into 1 and 01.
    bool up = all[static_cast<size_t>(pointPos + decimals)] >= '5';
    if (up) {
        int i = static_cast<int>(keep.size()) - 1;
        for (; i >= 0; --i) {
            if (keep[static_cast<size_t>(i)] == '9') keep[static_cast<size_t>(i)] = '0';
            else { ++keep[static_cast<size_t>(i)]; break; }
        }
        // The carry ran through every kept digit, or none was kept, so a new leading 1 moves the
        // point: 9.995 at 2 decimals goes from "999" over "000" to "1000", that is 10.00. Likewise
        // 0.5 at no decimals becomes 1.
        if (i < 0) { keep.insert(keep.begin(), '1'); ++pointPos; }
    }
    d.whole = keep.substr(0, static_cast<size_t>(pointPos));
    d.frac = keep.substr(static_cast<size_t>(pointPos));
    while (!d.whole.empty() && d.whole[0] == '0') d.whole.erase(0, 1);
    d.negative = v < 0 && (!d.whole.empty() || d.frac.find_first_not_of('0') != std::string::npos);
    return d;
}

} // namespace

// One section of a number pattern, as read (NumberPattern keeps them).
namespace number_text {
struct Section {
    // Text around the number; a section without placeholders keeps all its text in `prefix`.
    std::string prefix, suffix;
    bool digits = false;  // the section shows the number at all
    int minWhole = 0;  // '0's before the point
    // '0's after the point are always shown; maxFrac counts the '#'s as well and is the number of
    // decimals the value is rounded to.
    int minFrac = 0, maxFrac = 0;
    bool group = false;
};
} // namespace number_text

namespace {

using number_text::Section;

// Finds the first placeholder, extends the number from there as far as it goes, and then counts
// what lies between. Example ",0.00 kg": the comma lands in the prefix and turns into grouping,
// minWhole is 1, minFrac and maxFrac are 2, and the suffix is " kg".
Section parseSection(std::string_view p) {
    Section s;
    size_t first = std::string_view::npos;
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] == '0' || p[i] == '#' ||
            (p[i] == '.' && i + 1 < p.size() && (p[i + 1] == '0' || p[i + 1] == '#'))) {
            first = i;
            break;
        }
    if (first == std::string_view::npos) { s.prefix = std::string(p); return s; }
    size_t last = first;
    bool spaced = false;
    while (last < p.size()) {
        if (std::string_view("0#.,").find(p[last]) != std::string_view::npos) {
            // A second point ends the number and starts the suffix.
            if (p[last] == '.' && last > first && p.substr(first, last - first).find('.') != std::string_view::npos) break;
            ++last;
            continue;
        }
        // Blanks between the placeholders of the whole part ("# ### ##0.00")
        // group its digits by thousands, as a comma does.
        if (p[last] == ' ' && p.substr(first, last - first).find('.') == std::string_view::npos) {
            size_t next = last;
            while (next < p.size() && p[next] == ' ') ++next;
            // Blanks belong to the number only when another placeholder follows; in "0 kg" the
            // blank stays with the suffix.
            if (next < p.size() && (p[next] == '0' || p[next] == '#')) {
                last = next;
                spaced = true;
                continue;
            }
        }
        break;
    }
    // A point or comma right before the suffix text belongs to the text.
    while (last > first && (p[last - 1] == '.' || p[last - 1] == ',') && last < p.size()) --last;
    s.digits = true;
    s.prefix = std::string(p.substr(0, first));
    // A comma leading the placeholders (",0.00") groups too.
    if (!s.prefix.empty() && s.prefix.back() == ',') {
        // The search for the first placeholder passes over commas, so this one ended up in the
        // prefix and must not be printed.
        s.prefix.pop_back();
        s.group = true;
    }
    s.group = s.group || spaced;
    s.suffix = std::string(p.substr(last));
    bool afterPoint = false;
    for (size_t i = first; i < last; ++i) {
        char c = p[i];
        if (c == '.') afterPoint = true;
        else if (c == ',') { if (!afterPoint) s.group = true; }
        else if (c == '0') { if (afterPoint) { ++s.minFrac; ++s.maxFrac; } else ++s.minWhole; }
        else if (c == '#') { if (afterPoint) ++s.maxFrac; }
    }
    return s;
}

std::string render(const Section& s, Digits d, bool showSign) {
    // A section of plain text, such as "none" for zero, replaces the number and its sign
    // altogether.
    if (!s.digits) return s.prefix;
    // d.frac has s.maxFrac digits; drop optional trailing zeros.
    std::string frac = d.frac;
    while (static_cast<int>(frac.size()) > s.minFrac && !frac.empty() && frac.back() == '0') frac.pop_back();
    std::string whole = d.whole;
    // Zeros are added before grouping, so they are grouped too. With no '0' before the point the
    // whole part may stay empty: 0.5 in "#.##" gives ".5".
    if (static_cast<int>(whole.size()) < s.minWhole) whole.insert(0, s.minWhole - whole.size(), '0');
    if (s.group && whole.size() > 3) {
        std::string g;
        int n = 0;
        // Walks from the last digit and puts a blank after every third one; i > 0 prevents a blank
        // before the first digit. 1234567 becomes "1 234 567".
        for (size_t i = whole.size(); i-- > 0;) {
            g.insert(g.begin(), whole[i]);
            if (++n % 3 == 0 && i > 0) g.insert(g.begin(), ' ');
        }
        whole = g;
    }
    std::string out = s.prefix;
    if (showSign && d.negative) out += '-';
    out += whole;
    if (!frac.empty()) out += "." + frac;
    // A pattern such as "#" leaves nothing of a zero, so a single 0 stands in for it.
    if (whole.empty() && frac.empty()) out += "0";
    out += s.suffix;
    return out;
}

// Chooses the section by the value before rounding, then has `make` produce the digits for that
// section's maxFrac. NumberPattern::Sections::format makes the same choice on stored sections;
// change both together, or one pattern would print differently by the two routes.
template <class MakeDigits>
std::string formatWith(std::string_view pattern, bool negative, bool zero, MakeDigits make) {
    // Only the first three sections (positive; negative; zero) count.
    std::string_view parts[3];
    size_t count = 0, start = 0;
    // Runs one step past the end so that the last section, which has no ';' after it, is closed as
    // well.
    for (size_t i = 0; i <= pattern.size() && count < 3; ++i)
        if (i == pattern.size() || pattern[i] == ';') {
            parts[count++] = pattern.substr(start, i - start);
            start = i + 1;
        }
    std::string_view use = parts[0];
    bool sign = true;
    // A missing or empty section falls back to the first. A negative section brings its own marks,
    // so the '-' is left out: -5 in "0;(0)" gives "(5)", in "0" it gives "-5".
    if (zero && count >= 3 && !parts[2].empty()) use = parts[2];
    else if (negative && count >= 2 && !parts[1].empty()) { use = parts[1]; sign = false; }
    Section s = parseSection(use);
    Digits d = make(s.maxFrac);
    return render(s, d, sign);
}

} // namespace

// Raises std::invalid_argument for an impossible date or time, so parseDateTime checks its fields
// before calling.
TDateTime makeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    return TDateTime::fromDateTime(year, month, day, hour, minute, second, msec);
}

DayTicks toDayTicks(TDateTime dt) {
    const double value = dt.Value;
    DayTicks r;
    // Infinity and NaN cannot be cast to an integer; they return the default DayTicks.
    if (!std::isfinite(value)) return r;
    const double whole = std::trunc(value);
    r.days = static_cast<int32_t>(whole);
    auto ticks = static_cast<int64_t>(std::llround(std::fabs(value - whole) * DayTicks::kTicksPerDay));
    // The fraction can round up to a full day: 1.99999999999 becomes day 2 with 0 ticks. This
    // keeps ticks below kTicksPerDay, which splitDateTime needs for an hour under 24.
    if (ticks >= DayTicks::kTicksPerDay) {
        ticks -= DayTicks::kTicksPerDay;
        r.days += value >= 0 ? 1 : -1;
    }
    r.ticks = static_cast<uint32_t>(ticks);
    return r;
}

TDateTime fromDayTicks(int32_t days, uint32_t ticks) {
    const double frac = static_cast<double>(ticks) / DayTicks::kTicksPerDay;
    // Mirrors toDayTicks: before day 0 the time is subtracted, so day -1 with a quarter day of
    // ticks is -1.25.
    return TDateTime(days >= 0 ? days + frac : days - frac);
}

void splitDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                   int& msec) {
    const DayTicks t = toDayTicks(dt);
    // Built from whole days only, so the date functions find no time to round; toDayTicks has
    // already carried it.
    const TDateTime date(t.days);
    year = date.year();
    month = date.month();
    day = date.day();
    uint32_t rest = t.ticks;
    // Ten ticks make a millisecond; the division cuts off the tenths. Each later step takes its
    // unit off `rest`, so the order from small to large matters.
    msec = static_cast<int>((rest % DayTicks::kTicksPerSecond) / 10);
    rest /= DayTicks::kTicksPerSecond;
    second = static_cast<int>(rest % 60);
    rest /= 60;
    minute = static_cast<int>(rest % 60);
    hour = static_cast<int>(rest / 60);
}

TDateTime dateTimeFromDouble(double value) {
    // 01.01.0001 and 31.12.9999 as days from 30.12.1899.
    constexpr double kFirstDay = -693593, kLastDay = 2958465;
    // -693593.5 is still noon of the first day, hence the bound one day lower and exclusive;
    // 2958465.5 is noon of the last.
    if (!std::isfinite(value) || value <= kFirstDay - 1 || value >= kLastDay + 1)
        throw std::out_of_range("date value out of range");
    return TDateTime(value);
}

std::optional<int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    // from_chars accepts a minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Stopping before the end ("12a") and a number too big for 64 bits both give nullopt.
    if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

std::optional<double> parseFloat(std::string_view text) {
    // Copied because the decimal comma is rewritten as a point; from_chars knows only the point,
    // whatever the locale.
    std::string s(trimmed(text));
    if (s.empty()) return std::nullopt;
    for (char& c : s)
        if (c == ',') c = '.';
    if (s.front() == '+') s.erase(0, 1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Reads decimal text without going through double, so no binary rounding creeps in. "12.34567"
// gives whole 12, frac 3456 and a fifth digit 7 that rounds up: 123457. The sign is applied last,
// so halves go away from zero.
std::optional<int64_t> parseScaled4(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    size_t i = 0;
    bool neg = false;
    if (text[i] == '-' || text[i] == '+') neg = text[i++] == '-';
    unsigned __int128 whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool digits = false, roundUp = false, point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if ((c == '.' || c == ',') && !point) { point = true; continue; }
        if (c < '0' || c > '9') return std::nullopt;
        digits = true;
        if (!point) {
            whole = whole * 10 + static_cast<unsigned>(c - '0');
            // Tested at every digit, so a long run of digits is refused before the sum can
            // overflow.
            if (whole > static_cast<unsigned __int128>(INT64_MAX / 10000)) return std::nullopt;
        } else if (fracDigits < 4) {
            frac = frac * 10 + (c - '0');
            ++fracDigits;
        } else if (fracDigits == 4) {
            // The fifth decimal alone decides the rounding; fracDigits then stands at 5 and later
            // digits are only checked to be digits.
            roundUp = c >= '5';
            ++fracDigits;
        }
    }
    // Refuses a sign or a point on its own, while "5." and ".5" pass.
    if (!digits) return std::nullopt;
    // "1.5" has frac 5 after one digit and needs 5000.
    for (int k = std::min(fracDigits, 4); k < 4; ++k) frac *= 10;
    // Worked out wide: the largest whole part with a fraction rounded up is
    // one past the range, which must be refused, not wrapped round.
    const __int128 r = static_cast<__int128>(whole) * 10000 + frac + (roundUp ? 1 : 0);
    if (r > INT64_MAX) return std::nullopt;
    // The magnitude is at most INT64_MAX here, so negating it cannot overflow.
    return neg ? -static_cast<int64_t>(r) : static_cast<int64_t>(r);
}

std::optional<TDateTime> parseDateTime(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0, ms = 0;
    size_t i = 0;
    int a = 0;
    // The character after the first number decides the form: ':' a time, '-' year first, '.' day
    // first.
    if (!readInt(text, i, 4, a)) return std::nullopt;
    if (i < text.size() && text[i] == ':') {  // a time alone
        // Starts again from the beginning, so that the hour is held to two digits.
        if (!readTime(text, 0, hh, mi, ss, ms)) return std::nullopt;
        return fromDayTicks(0, static_cast<uint32_t>((hh * 60 + mi) * 60 + ss) * DayTicks::kTicksPerSecond +
                                   static_cast<uint32_t>(ms) * 10);
    }
    // A year before '-' needs all four digits; "24-01-05" is refused.
    if (i < text.size() && text[i] == '-' && i == 4) {  // ISO
        y = a;
        ++i;
        if (!readInt(text, i, 2, m) || i >= text.size() || text[i] != '-') return std::nullopt;
        ++i;
        if (!readInt(text, i, 2, d)) return std::nullopt;
    } else if (i < text.size() && text[i] == '.') {
        // Up to four digits were read for the day; validDate refuses what is too large.
        d = a;
        ++i;
        if (!readInt(text, i, 2, m) || i >= text.size() || text[i] != '.') return std::nullopt;
        ++i;
        size_t ys = i;
        if (!readInt(text, i, 4, y)) return std::nullopt;
        // Goes by the digits read, not the value: "24" becomes 2024, "0024" stays 24.
        if (i - ys <= 2) y += y < 50 ? 2000 : 1900;
    } else {
        return std::nullopt;
    }
    if (!validDate(y, m, d)) return std::nullopt;
    if (i < text.size()) {
        if (text[i] != ' ' && text[i] != 'T') return std::nullopt;
        while (i < text.size() && (text[i] == ' ' || text[i] == 'T')) ++i;
        // A date followed by a separator must have a valid time up to the end of the text, so a
        // zone mark after it is refused.
        if (!readTime(text, i, hh, mi, ss, ms)) return std::nullopt;
    }
    return makeDateTime(y, m, d, hh, mi, ss, ms);
}

std::string dateText(TDateTime dt) { return formatDateTime("dd.mm.yyyy", dt); }
std::string dateTimeText(TDateTime dt) {
    // Midnight, after rounding to ticks, shows the date alone.
    return toDayTicks(dt).ticks == 0 ? dateText(dt) : formatDateTime("dd.mm.yyyy hh:nn:ss", dt);
}
std::string timeText(TDateTime dt) { return formatDateTime("hh:nn:ss", dt); }

std::string floatText(double value) {
    char buf[64];
    // The text of "%.15g", which to_chars gives without reading a format.
    if (std::isfinite(value))
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr);
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}



std::string formatNumber(std::string_view pattern, double value) {
    if (pattern.empty()) return floatText(value);
    // Parses the pattern on each call; a NumberPattern does that once for repeated use.
    return formatWith(pattern, value < 0, value == 0,
                      [&](int decimals) { return digitsOfDouble(value, decimals); });
}

std::string formatScaled4(std::string_view pattern, int64_t scaled) {
    if (pattern.empty()) pattern = "0.####";
    // 15000 in "0.####" has the digits 1 and 5000; the optional zeros drop off and "1.5" remains.
    return formatWith(pattern, scaled < 0, scaled == 0,
                      [&](int decimals) { return digitsOfScaled(scaled, 4, decimals); });
}

// The pattern's sections as formatWith reads them, each read once.
struct NumberPattern::Sections {
    number_text::Section section[3];
    // Kept because a parsed empty section looks like any other section without placeholders, and
    // only an empty one falls back to the first.
    bool given[3] = {false, false, false};  // the section is there and not empty
    size_t count = 0;

    template <class MakeDigits>
    std::string format(bool negative, bool zero, MakeDigits make) const {
        size_t use = 0;
        bool sign = true;
        if (zero && count >= 3 && given[2]) use = 2;
        else if (negative && count >= 2 && given[1]) { use = 1; sign = false; }
        const number_text::Section& s = section[use];
        return render(s, make(s.maxFrac), sign);
    }
};

// text_ takes the pattern before an empty one is replaced below, so format(double) can still tell
// that none was given.
NumberPattern::NumberPattern(std::string_view pattern) : text_(pattern), sections_(std::make_unique<Sections>()) {
    // An empty pattern shows money as formatScaled4 does (floats go to floatText).
    if (pattern.empty()) pattern = "0.####";
    size_t start = 0;
    for (size_t i = 0; i <= pattern.size() && sections_->count < 3; ++i)
        if (i == pattern.size() || pattern[i] == ';') {
            const std::string_view part = pattern.substr(start, i - start);
            sections_->section[sections_->count] = parseSection(part);
            sections_->given[sections_->count++] = !part.empty();
            start = i + 1;
        }
}

// The move operations and the destructor are defined here because they need the complete Sections
// type.
NumberPattern::NumberPattern(NumberPattern&&) noexcept = default;
NumberPattern& NumberPattern::operator=(NumberPattern&&) noexcept = default;
NumberPattern::~NumberPattern() = default;

std::string NumberPattern::format(double value) const {
    if (text_.empty()) return floatText(value);
    return sections_->format(value < 0, value == 0, [&](int decimals) { return digitsOfDouble(value, decimals); });
}

std::string NumberPattern::formatScaled4(int64_t scaled) const {
    return sections_->format(scaled < 0, scaled == 0, [&](int decimals) { return digitsOfScaled(scaled, 4, decimals); });
}

std::string scaled4Text(int64_t scaled) {
    // Parsed on the first call and shared by later ones; formatting does not change it.
    static const NumberPattern pattern("0.####");
    return pattern.formatScaled4(scaled);
}

// Unlike FormatDateTime, 'm' is the month even after 'h', so minutes need 'n', and '/' is copied
// as it stands. The fields come from splitDateTime.
std::string formatDateTime(std::string_view p, TDateTime dt) {
    int y, mo, d, h, mi, s, ms;
    splitDateTime(dt, y, mo, d, h, mi, s, ms);
    std::string out;
    char buf[16];
    size_t i = 0;
    // Counts the letters from i in either case; c must be given in lower case, since c - 32 is its
    // capital.
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < p.size() && (p[i + n] == c || p[i + n] == c - 32)) ++n;
        return n;
    };
    while (i < p.size()) {
        char c = p[i];
        char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        if (c == '"' || c == '\'') {
            size_t e = p.find(c, i + 1);
            if (e == std::string_view::npos) e = p.size();
            out.append(p.substr(i + 1, e - i - 1));
            // Steps over the closing quote; with none, e is the length and the loop ends.
            i = e + 1;
            continue;
        }
        size_t n = 0;
        switch (lc) {
            case 'd': n = run('d'); std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", d); break;
            case 'm': n = run('m'); std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", mo); break;
            case 'y': n = run('y'); std::snprintf(buf, sizeof buf, n >= 3 ? "%04d" : "%02d", n >= 3 ? y : y % 100); break;
            case 'h': n = run('h'); std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", h); break;
            case 'n': n = run('n'); std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", mi); break;
            case 's': n = run('s'); std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", s); break;
            case 'z': n = run('z'); std::snprintf(buf, sizeof buf, n >= 3 ? "%03d" : "%d", ms); break;
            default: out += c; ++i; continue;
        }
        out += buf;
        i += n;
    }
    return out;
}

} // namespace qx::db
