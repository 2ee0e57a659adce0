#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A calendar date and wall-clock time as the business data keeps it: days since
// 30.12.1899 (the whole part) plus the time of day as a fraction of a day. The
// value 0, 30.12.1899, is the program's "no date". There is no time zone: values
// are local wall-clock time, as read from and written to the database.
struct TDateTime {
    double Value = 0;

    constexpr TDateTime() noexcept = default;
    constexpr explicit TDateTime(double value) noexcept : Value(value) {}

    // Invalid dates (31.02.2024) and times raise std::invalid_argument.
    static TDateTime fromDate(int year, int month, int day);
    static TDateTime fromDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
    // The same without raising: nullopt for an invalid date or time.
    static std::optional<TDateTime> tryFromDate(int year, int month, int day);
    static std::optional<TDateTime> tryFromDateTime(int year, int month, int day, int hour, int minute,
                                                    int second, int msec = 0);
    static TDateTime fromDays(std::chrono::sys_days days) noexcept;
    // Current local date and time, and today's date.
    static TDateTime now();
    static TDateTime today();

    // Date part (the time cut off) and time part (days' fraction, always >= 0).
    TDateTime datePart() const noexcept;
    double timePart() const noexcept;
    // The date part is 30.12.1899.
    bool isEmptyDate() const noexcept { return datePart().Value == 0; }

    std::chrono::sys_days days() const noexcept;
    std::chrono::year_month_day ymd() const noexcept { return std::chrono::year_month_day(days()); }
    int year() const noexcept { return static_cast<int>(ymd().year()); }
    int month() const noexcept { return static_cast<int>(static_cast<unsigned>(ymd().month())); }
    int day() const noexcept { return static_cast<int>(static_cast<unsigned>(ymd().day())); }
    // Time of day, rounded to the millisecond.
    void decodeTime(int& hour, int& minute, int& second, int& msec) const noexcept;

    friend constexpr auto operator<=>(TDateTime, TDateTime) noexcept = default;
    friend constexpr bool operator==(TDateTime, TDateTime) noexcept = default;
    friend constexpr TDateTime operator+(TDateTime d, double days) noexcept { return TDateTime(d.Value + days); }
    friend constexpr TDateTime operator-(TDateTime d, double days) noexcept { return TDateTime(d.Value - days); }
    friend constexpr double operator-(TDateTime a, TDateTime b) noexcept { return a.Value - b.Value; }
};

// The program's date separator: dates are written "dd.mm.yyyy" whatever the
// machine's regional settings say.
inline constexpr char DateSeparator = '.';

// Formats with the classic pattern letters: d, dd, m, mm (minutes when right
// after h or hh), yy, yyyy, h, hh, n, nn, s, ss, z, zzz; "/" is the date
// separator (so "dd/mm/yyyy" gives "20.12.2023"); text in '...' or "..." and
// all other characters are copied. FormatDateTime("dd.mm.yyyy", d).
std::string FormatDateTime(std::string_view pattern, TDateTime value);

// Reads the program's date-time form: "dd.mm.yyyy" with an optional time
// "hh:nn[:ss[.zzz]]" after a blank, or a time alone. Day and month may have one
// digit; a two-digit year means 1950-2049; without a year the current year is
// taken. `separator` is the date separator. nullopt when the text is no valid
// date or time.
std::optional<TDateTime> ParseDateTime(std::string_view text, char separator = '.');
