#pragma once

// The time-sheet service of the salary section: the settings of section
// "ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", the days and hours worked by the schedules and
// by the time sheet kept by days, and the period's totals of the schedules
// made when a pay period is opened.
//
//   TSalaryTimeSheetService* t = salary.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
//   Currency days = t->GetWorkDays(IdWTNorm, "", DateBegin, DateEnd);

#include "core/data/IdList.h"
#include "core/data/SortedList.h"
#include "salary/payroll/ShopSalary.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The system colours the sheets take by default ($80000000 + the index).
inline constexpr int kColorGrayText = int(0x80000011u);
inline constexpr int kColor3DLight = int(0x80000016u);

class TSalaryWorkTimeSheet : public TSalaryTimeSheetService {
public:
    // Reads the settings (the module object has made the salary group the
    // group of new settings) and puts five of them into its cache.
    explicit TSalaryWorkTimeSheet(TShopSalary& Salary);

    bool AskDivisionList = true;
    bool AskSheetColumnList = true;
    // Night and holiday hours are entered in the sheet; the sheet columns
    // that take them (empty while the hours are not entered).
    bool IsNightHours = false;
    std::string NightSheetColumnList, OutWorkSheetColumnList;
    // Days off and holidays are set for each schedule.
    bool IsOffWorkByWTNorm = false;
    // The colours of the sheet windows ($BBGGRR or a system colour), read
    // by ReadColorSettings.
    int ColorWorkDay = 0xF0CAA6, ColorOffWorkDay = 0x0000FF, ColorFontReadOnly = 0xFF0000,
        ColorFontEmpty = kColorGrayText, ColorFontROEmpty = kColor3DLight, ColorFontNotWork = kColor3DLight;

    // The eleven settings, in their order; five go into the module
    // object's cache.
    void ReadSettings();
    // The six colours, read under the salary group (the store's group is
    // set back afterwards, also on an error).
    void ReadColorSettings();

    // The day cache of one schedule: DayList "dd.mm.yyyy" = the hours of
    // each working day and the schedule id = its hours of a day; OffDayList
    // the holidays "dd.mm.yyyy" and the days off "В" + "dd.mm.yyyy", sorted.
    // Lists already of the schedule are left as they are.
    void LoadWTNormDays(int IdWTNorm, TSortedList& DayList, std::vector<std::string>& OffDayList);
    // The schedule's hours of the day: its own, else the schedule's hours
    // of a day (a day off too: callers look at OffDayList first).
    static Currency GetNormHoursOfDay(const TSortedList& DayList, int IdWTNorm, TDateTime Date);

    // Brings the day rows of the entries (between the dates, when given) in
    // line with SheetDayValues ("<entry id>_dd.mm.yyyy" = "NHour,NDay" or
    // the six numbers with the night and holiday ones): a row without a
    // value goes, a changed one is written, a value without a row and not
    // all zeros is added. The keys taken are removed from the list. One
    // transaction (the caller's global one when there is one); false with
    // the reason. Written, when given, counts the rows deleted, changed and
    // added.
    bool WriteSheetByDays(const IdList& Entries, TDateTime DateBegin, TDateTime DateEnd, TSortedList& SheetDayValues,
                          std::string& ErrorText, const std::function<void(int Done, int Total)>& Progress = {},
                          int* Written = nullptr);

    // The six numbers of a day row: hours, days, night hours, night days,
    // holiday hours, holiday days.
    using TDayNumbers = std::array<Currency, 6>;
    struct TDayRow {
        int64_t Id = 0;
        TDateTime Dat;
        TDayNumbers Numbers{};
    };
    // The day rows of entries as a caller read them, with the marks of each
    // entry's state: the count of its rows, the sum of their ids, the sum
    // and the largest of their record versions and the sum of the squares
    // of the versions' low 16 bits. Any row added, removed or rewritten
    // since moves a mark. The rows of all entries lie in one list, an
    // entry's together: a month's sheet reads 20,000 of them, and a list of
    // its own for each entry cost its save a millisecond or two just to free.
    struct TReadDayRows {
        struct TEntry {
            size_t First = 0, Count = 0;  // its rows in Rows
            int64_t SumId = 0, SumVersion = 0, MaxVersion = 0, SumVersionSquares = 0;
        };
        std::vector<TDayRow> Rows;
        std::map<int64_t, TEntry> Entries;
        void Add(int64_t Entry, const TDayRow& Row, int64_t Version);
        std::span<const TDayRow> RowsOf(const TEntry& E) const { return {Rows.data() + E.First, E.Count}; }
        void clear();
    };
    // The entry's days (by date) to bring its day rows in line with.
    using TEntryDays = std::vector<std::pair<TDateTime, TDayNumbers>>;
    // The same for the entries of Days, each with its days sorted by date:
    // a row without a value goes, a changed one is written, a value without
    // a row and not all zeros is added. An entry found in Read whose marks
    // still hold is compared with the rows read then; the others are read
    // again. One transaction (the caller's global one when there is one).
    bool WriteSheetByDays(const std::map<int64_t, TEntryDays>& Days, const TReadDayRows& Read,
                          std::string& ErrorText);

    // The openers. A sheet without a period (0) takes the open one of the
    // division (any for 0); none found says "Не найден открытый период для
    // обработки", a cancelled choice nothing. Both sheets take the
    // lock "WORKTIMESHEETBYDAY_" + period unless read-only; refused, it
    // opens read-only. True when a window was opened.
    bool ShowWorkTimeSheet(int IdSeason, int IdDivision, bool IsReadOnly, const std::string& TablePrefix) override;
    bool ShowWorkTimeSheetByDay(int IdSeason, int IdDivision, bool IsReadOnly,
                                const std::string& TablePrefix) override;
    void ShowWTNormContents(const std::string& IdSeasonList);
    // Refused with a message when the range shares a day with a closed
    // period of any division.
    bool ShowWTNormContentsByDay(TDateTime DateBegin, TDateTime DateEnd);
    // The range after the last closed period (from 1 January of Today's
    // year without one) to the end of its year.
    void ProposedWTNormRange(TDateTime Today, TDateTime& DateBegin, TDateTime& DateEnd);
    // Asks "Укажите период", proposing that range, and opens the schedule
    // by days of the chosen one.
    void EditWTNormByDaysClick();
    // The list of days off and holidays (section 4507).
    void ShowOffWorkDays() override;
    bool HasBatchScheduleInput() const override;
    void ShowBatchScheduleInput(std::string_view IdSeasonList) override;

    // The name of the sheet-by-days lock of a period.
    static std::string SheetByDayLockName(int IdSeason);

    bool CalcWTNormContents(int IdSeason, TDateTime DateBegin, TDateTime DateEnd, std::string& ErrorText) override;
    Currency GetWorkDays(int IdWTNorm, std::string_view RowIdList, TDateTime DateBegin, TDateTime DateEnd) override;
    Currency GetWorkHours(int IdWTNorm, std::string_view RowIdList, TDateTime DateBegin, TDateTime DateEnd) override;
    Currency GetHolidayCount(int IdWTNorm, TDateTime DateBegin, TDateTime DateEnd) override;

private:
    // Sum(Field) of the rows' sheet by days, or of the schedule's working
    // days (Field NDay counts each working day once).
    Currency worked(const char* Field, int IdWTNorm, std::string_view RowIdList, TDateTime DateBegin,
                    TDateTime DateEnd);

    TShopSalary& salary_;
};
