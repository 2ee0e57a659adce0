#pragma once

// The work-time schedules as the two schedule windows hold them: by days
// (the hours, days off and holidays of each day of a range, one cell per
// schedule) and by periods (the work days and hours of each schedule in each
// pay period), read from and written back to the salary tables. The windows
// keep what they hold in their local tables; these are the rules of reading,
// writing and generating that they share with the tests.
//
//   TWTNormByDays d; d.DateBegin = from; d.DateEnd = to;
//   ReadWTNormByDays(shop, d);            // the schedules shown and every day
//   d.Days[0].Cells[0] = WTNormHoursCell(Currency(8));
//   SaveWTNormByDays(shop, d);            // period totals, then the days

#include "core/data/Currency.h"
#include "core/data/DateTime.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class TShop;

// A schedule a window shows.
struct TWTNormSchedule {
    int Id = 0;
    std::string Code, Name;
    // The hours of a work day.
    Currency NHour;
};

// What a cell shows for a day off and for a holiday.
inline const char* const kWTNormDayOff = "В";
inline const char* const kWTNormHoliday = "П";
// The widest text a day cell holds.
inline constexpr size_t kWTNormCellChars = 5;

// A number as the windows show it: "0.##".
std::string WTNormNumberText(Currency Value);
// A cell's text read as hours ("." or "," as separator, spaces ignored);
// 0 when empty or not a number.
Currency WTNormTextHours(const std::string& Text);
// The length of a text in characters.
size_t WTNormTextChars(const std::string& Text);

// One schedule on one day.
struct TWTNormDayCell {
    // "В", "П", the hours as text or empty.
    std::string Code;
    Currency Hour, Night, OutWork;
    // 1 day off, 2 holiday, 0 anything else.
    int Kind() const;
};
TWTNormDayCell WTNormHoursCell(Currency Hour, Currency Night = {}, Currency OutWork = {});
TWTNormDayCell WTNormMarkCell(int Kind);

struct TWTNormDay {
    TDateTime Dat;
    // By the index of the schedule in TWTNormByDays::Schedules.
    std::vector<TWTNormDayCell> Cells;
};

struct TWTNormByDays {
    TDateTime DateBegin, DateEnd;
    // Days off and holidays are kept for each schedule; off, they are one
    // row for all of them (schedule 0).
    bool IsOffWorkByWTNorm = false;
    std::vector<TWTNormSchedule> Schedules;
    std::vector<TWTNormDay> Days;
};

// The schedules of the day window: active, not kept as totals only, by code.
std::vector<TWTNormSchedule> ReadWTNormDaySchedules(TShop& Shop);
// The schedules (when empty) and every day of the range with what the
// schedule by days holds for the schedules shown.
void ReadWTNormByDays(TShop& Shop, TWTNormByDays& Data);
// Writes in one transaction the totals of the schedules shown in every pay
// period lying wholly in the range and not closed (with its first and last
// work days), then the days of the range. Only the pairs of day (or
// period) and schedule the data shows are written: rows of other schedules,
// and with IsOffWorkByWTNorm on the common days off, stay. A cell with no
// hours and no mark is no row. Raises on an error of the database, nothing
// written then. Stage hears the name of each stage as it begins, Step how
// many of the stage's rows are done of how many.
using TWTNormStage = std::function<void(const std::string& Stage)>;
using TWTNormStep = std::function<void(int Done, int Total)>;
void SaveWTNormByDays(TShop& Shop, const TWTNormByDays& Data, const TWTNormStage& Stage = {},
                      const TWTNormStep& Step = {});

// The rows a work pattern sets, as indices into Dates: NDay1 work days,
// then NDay2 days left as they are, repeated from Start (which must be one
// of the dates) to the end; with IsNotOff the days whose code is a mark are
// passed over and not counted. NDay2 0 sets one block, NDay1 0 none.
std::vector<size_t> WTNormPatternDays(const std::vector<TDateTime>& Dates, const std::vector<std::string>& Codes,
                                      TDateTime Start, int NDay1, int NDay2, bool IsNotOff);

// ---- by periods ----------------------------------------------------------------------

struct TWTNormTotal {
    Currency Days, Hours;
};

struct TWTNormPeriod {
    int IdSeason = 0;
    std::string Name;
    TDateTime DateBegin, DateEnd;
    // By the index of the schedule in TWTNormContents::Schedules.
    std::vector<TWTNormTotal> Cells;
};

struct TWTNormContents {
    // The periods asked for; none: every period not closed.
    std::vector<int> IdSeasonList;
    std::vector<TWTNormSchedule> Schedules;
    std::vector<TWTNormPeriod> Periods;
};

// A cell of the period window: "<days> дн. <hours> ч.".
std::string WTNormTotalText(const TWTNormTotal& Total);
// The schedules of the period window: every active one, by code.
std::vector<TWTNormSchedule> ReadWTNormPeriodSchedules(TShop& Shop);
// The schedules (when empty) and the periods not closed (of the list) with
// their totals, in the order of their ends.
void ReadWTNormContents(TShop& Shop, TWTNormContents& Data);
// Writes the totals of the periods held that are still not closed, for the
// schedules shown, in one transaction: a total of 0 days and 0 hours is no
// row, a changed one becomes active, a new one has no dates. Raises on an
// error of the database, nothing written then.
void SaveWTNormContents(TShop& Shop, const TWTNormContents& Data, const TWTNormStage& Stage = {});
