#pragma once

#include "platform/db/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx::db {

// Text forms of field values: the parsing and formatting that fields, filters
// and local tables share. The program runs with the date format "dd.mm.yyyy"
// and "." as decimal separator; parsing also accepts "," as separator and ISO
// dates ("yyyy-mm-dd[ hh:nn:ss]"), which is what SQLite and exchange files hold.

// Calendar <-> DateTime (days since 30.12.1899 plus 1/10000 s ticks).
DateTime makeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int msec = 0);
void splitDateTime(const DateTime& dt, int& year, int& month, int& day, int& hour, int& minute,
                   int& second, int& msec);
double dateTimeToDouble(const DateTime& dt);
DateTime dateTimeFromDouble(double value);

// Parsers return nothing for text that is not a value of the kind; blank
// text is handled by the caller (it means null).
std::optional<int64_t> parseInteger(std::string_view text);
std::optional<double> parseFloat(std::string_view text);
// Exact: "12.34565" -> 123457 (half away from zero past the fourth decimal).
std::optional<int64_t> parseScaled4(std::string_view text);
// "dd.mm.yyyy[ hh:nn[:ss[.zzz]]]", "yyyy-mm-dd[ |T]hh:nn[:ss[.zzz]]", or a time alone.
std::optional<DateTime> parseDateTime(std::string_view text);

// Default texts: "dd.mm.yyyy", "dd.mm.yyyy hh:nn:ss" (time left out when it is
// midnight), "hh:nn:ss"; floats with up to 15 significant digits; money with
// the trailing zeros of the fraction dropped ("12.5", "3").
std::string dateText(const DateTime& dt);
std::string dateTimeText(const DateTime& dt);
std::string timeText(const DateTime& dt);
std::string floatText(double value);
std::string scaled4Text(int64_t scaled);

// Number patterns of the classic kind: '0' a digit always shown, '#' a digit
// shown when significant, '.' the decimal point, ',' anywhere in the integer
// part turns on thousands grouping (with a blank), other characters are copied;
// up to three sections "positive;negative;zero". Money goes in exactly.
std::string formatNumber(std::string_view pattern, double value);
std::string formatScaled4(std::string_view pattern, int64_t scaled);
// Date patterns: d dd m mm yy yyyy h hh n nn s ss zzz; other characters copied,
// text between quotes copied as is.
std::string formatDateTime(std::string_view pattern, const DateTime& dt);

} // namespace qx::db
