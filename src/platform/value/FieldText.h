#pragma once

#include "platform/value/DateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qx::db {

// Text forms of field values: the parsing and formatting that the value
// type's field readings, fields, filters and local tables share. The program
// runs with the date format "dd.mm.yyyy" and "." as decimal separator;
// parsing also accepts "," as separator and ISO dates ("yyyy-mm-dd[ hh:nn:ss]"),
// which is what SQLite and exchange files hold.

// Calendar <-> TDateTime; invalid parts raise std::invalid_argument.
TDateTime makeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                       int msec = 0);
void splitDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                   int& msec);
// The floating form (days.fraction) checked against the calendar 01.01.0001..31.12.9999;
// std::out_of_range beyond it.
TDateTime dateTimeFromDouble(double value);

// The engine keeps a moment as whole days since 30.12.1899 and the time of day
// in 1/10000 s. Before 30.12.1899 the time counts away from zero, as the
// floating form has it.
struct DayTicks {
    int32_t days = 0;
    uint32_t ticks = 0;
    static constexpr uint32_t kTicksPerSecond = 10000;
    static constexpr uint32_t kTicksPerDay = 86400u * kTicksPerSecond;
};
DayTicks toDayTicks(TDateTime dt);
TDateTime fromDayTicks(int32_t days, uint32_t ticks);

// Parsers return nothing for text that is not a value of the kind; blank
// text is handled by the caller (it means null).
std::optional<int64_t> parseInteger(std::string_view text);
std::optional<double> parseFloat(std::string_view text);
// Exact: "12.34565" -> 123457 (half away from zero past the fourth decimal).
std::optional<int64_t> parseScaled4(std::string_view text);
// "dd.mm.yyyy[ hh:nn[:ss[.zzz]]]", "yyyy-mm-dd[ |T]hh:nn[:ss[.zzz]]", or a time alone.
std::optional<TDateTime> parseDateTime(std::string_view text);

// Default texts: "dd.mm.yyyy", "dd.mm.yyyy hh:nn:ss" (time left out when it is
// midnight), "hh:nn:ss"; floats with up to 15 significant digits; money with
// the trailing zeros of the fraction dropped ("12.5", "3").
std::string dateText(TDateTime dt);
std::string dateTimeText(TDateTime dt);
std::string timeText(TDateTime dt);
std::string floatText(double value);
std::string scaled4Text(int64_t scaled);

// Number patterns of the classic kind: '0' a digit always shown, '#' a digit
// shown when significant, '.' the decimal point, ',' anywhere in the integer
// part turns on thousands grouping (with a blank), other characters are copied;
// up to three sections "positive;negative;zero". Money goes in exactly.
std::string formatNumber(std::string_view pattern, double value);
std::string formatScaled4(std::string_view pattern, int64_t scaled);

// A number pattern read once, for a column of values shown by it: the texts
// are formatNumber's and formatScaled4's with the same pattern, without
// reading the pattern again for each value.
class NumberPattern {
public:
    explicit NumberPattern(std::string_view pattern);
    NumberPattern(NumberPattern&&) noexcept;
    NumberPattern& operator=(NumberPattern&&) noexcept;
    ~NumberPattern();
    const std::string& text() const { return text_; }
    std::string format(double value) const;
    std::string formatScaled4(int64_t scaled) const;

private:
    struct Sections;
    std::string text_;
    std::unique_ptr<Sections> sections_;
};
// Date patterns: d dd m mm yy yyyy h hh n nn s ss zzz; other characters copied,
// text between quotes copied as is.
std::string formatDateTime(std::string_view pattern, TDateTime dt);

} // namespace qx::db
