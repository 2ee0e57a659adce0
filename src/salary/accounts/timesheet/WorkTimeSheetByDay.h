#pragma once

// The time sheet of one pay period kept day by day, without its window: one
// row per employee card of the period (more when its entries share days), a
// cell per calendar day of the period holding a letter or the hours worked,
// and behind the cells the day maps, the entry records and the caches of
// letters, quick-entry keys and the schedules' days. The rows live in a
// local work table the window's grid shows; the model keeps that table in
// step with its rows.
//
//   TWorkTimeSheetByDay sheet(salary, local, IdSeason, false, "");
//   sheet.InitSeasonQuery();
//   sheet.CacheLetterKey();
//   sheet.OpenSheet();                       // caches, local table, reading
//   sheet.LetterClick(sheet.Rows[0].Id, "D_20240304", "S_22");

#include "core/data/Variant.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"
#include "platform/value/Keys.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TShopSalary;
struct TTimeSheetDay;
class TSalaryWorkTimeSheet;
class TSalaryPersonalAccounts;

namespace qx::db {
class LocalDatabase;
}

// Name = value lists of the sheet (day maps, caches).
using TNameValues = std::map<std::string, std::string>;

// An entry of the sheet as it is kept until the save, each field a text,
// empty when not given: K its employee's card of the period, W the
// schedule, I the accrual, C the sheet column, TT the kind of its time (1
// days, 2 hours), T the time, S the sum, P and P1 the percents, DC the date
// of calculation, D1 and D2 its first and last day; X "1" for an entry the
// save makes from the days, RO "1" for one of another period, shown but not
// written. The fields are also found by those names. A month's sheet keeps
// thousands of them, and the save makes and drops one of each: as fields of
// one object they cost an allocation where a list of names cost a dozen.
struct TEntryRecord {
    std::string K, W, I, C, TT, T, S, P, P1, DC, D1, D2, X, RO;

    TEntryRecord() = default;
    TEntryRecord(std::initializer_list<std::pair<std::string_view, std::string>> Fields);
    // The field of one of the names above; any other is std::out_of_range.
    std::string& operator[](std::string_view Name);
    // The same, null for a name that is no field.
    const std::string* Field(std::string_view Name) const;
    // No field given.
    bool empty() const;
    bool operator==(const TEntryRecord&) const = default;
};

// One row of the local table.
struct TDaySheetRow {
    int Id = 0, IdEmployeeKart = 0, IdEmployee = 0, IdEmpKartBySeason = 0, DismissalState = 0;
    std::string TNum, FIO;
    TDateTime DateOfDismissal, DateOfEmployment;
    int IdWTNorm = 0, IdPost = 0, IdDivision = 0, IdWStatus = 0, IdPayCat = 0;
    std::string NWTNorm, NPost, NDivision, NWStatus, NPayCat;
    Currency Tariff, Rate, WTNormDay, WTNormHour;
    // "D_yyyymmdd" (letters or hours) and "S_<Id>" (totals) by field name;
    // an empty cell has no entry.
    TNameValues Cells;
};

// An entry as the entry card shows it and returns it: the sheet column,
// the accrual, the entry's id (0 for days not yet an entry), its dates, its
// hours day by day ("dd.mm.yyyy" = hours) and the card's own fields.
struct TDayEntry {
    int IdSheetColumn = 0, IdInOut = 0, IdPersonalAccount = 0;
    TDateTime DateBegin, DateEnd;
    TNameValues DayList;
    bool IsNew = true;
    int TypeOfTime = 1;  // 1 days, 2 hours
    Currency Time, Summa, Percent, Percent1;
    std::string DateCalc;
};

// The days of one entry as the days window edits them: the entry (0 for
// days not yet an entry), its dates, its hours by day, and the totals an
// entry made from a source must keep.
struct TDaysOfEntry {
    int IdPersonalAccount = 0;
    TDateTime DateBegin, DateEnd;
    TNameValues DayList;
    Currency RequiredHours, RequiredDays;
    bool Fixed = false;
};

// How a day cell is drawn: a background and a font colour when the
// colours ask for them ($BBGGRR as the settings keep them, -1 none), and
// the font's style.
struct TDayCellLook {
    int Background = -1, FontColor = -1;
    bool Italic = false, Bold = false;
};

// What the cell panel shows of a day: each text empty when hidden.
struct TDayCellInfo {
    bool ReadOnlyInfo = false;     // btnROInfo shown
    std::string Schedule;          // "По графику 8 ч."
    std::string Period;            // "Период: 01.03.2024 - 05.03.2024"
    std::string Time;              // "5дн. (04.03.2024  4ч. , ноч:2ч.)"
    std::string KindCaption, KindName;       // "Код Н/У" or "Колонка табеля"
    std::string SummaCaption, Summa, PercentCaption, Percent;
};

// Why a command may not change a cell: nothing to say, a warning
// ("Запрещено редактировать: ..."), or an information.
enum class TCellRefusal { None, Warning, Information };

// An item of the submenu "Быстрый ввод данных".
struct TQuickEntryItem {
    std::string Name;     // "IO_", "IO2_", "S_", "S2_" + id
    std::string Caption;  // the accrual's or the column's name
    std::string KeyText;  // as the catalogue keeps it
    qx::ui::ShortCut Key = 0;     // 0 when the text names no key
};

// A column of the sheet's grid.
struct TDaySheetColumn {
    std::string Field, Title;
    int Width = 0;
};

class TWorkTimeSheetByDay {
public:
    // Local may be given later (SetLocal) when the sheet page opens.
    TWorkTimeSheetByDay(TShopSalary& Salary, qx::db::LocalDatabase* Local, int IdSeason, bool IsReadOnly,
                        std::string TablePrefix);
    // Drops the local table it made.
    ~TWorkTimeSheetByDay();
    TWorkTimeSheetByDay(const TWorkTimeSheetByDay&) = delete;
    TWorkTimeSheetByDay& operator=(const TWorkTimeSheetByDay&) = delete;

    // The window's state.
    int IdSeason = 0;
    bool IsReadOnly = false;
    std::string TablePrefix;
    // Chosen divisions (ids, comma separated); empty: all.
    std::string DivisionList;
    std::string LocalTableName;
    int RowCounter = 0;
    std::string DismissalLetter;
    bool UseNightHours = false;

    // The period (InitSeasonQuery).
    std::string SeasonName, SeasonPrim, SeasonDivisionList;
    TDateTime DateBegin, DateEnd;

    // The settings the sheet follows (of the time-sheet service and the
    // personal accounts), read when it is made.
    bool AskDivisionList = true, IsNightHours = false, IsOffWorkByWTNorm = false, IsLastWorkInDism = true;
    int WorkDaySheetColumn = 0, WorkHourSheetColumn = 0, TNumLength = 10;
    std::string NightSheetColumnList, OutWorkSheetColumnList;

    // Reads the period row; false when there is none.
    bool InitSeasonQuery();
    // "Данные табеля за период " / "Просмотр данных табеля за период " + name (+ " (Prim)").
    std::string Caption() const;
    // The caption of the button "1-31": the period's first and last day.
    std::string DaysCaption() const;

    // The caches.
    void CacheSheetColumnList();
    void CacheLetterKey();
    void CacheOffWorkList();
    void CacheInOutList();
    void SetLocal(qx::db::LocalDatabase* Local) { local_ = Local; }
    // The local table's fields (CREATE TABLE's column list): a day field
    // for each day of the period and a total field for each sheet column.
    std::string LocalTableFields() const;
    // Makes the local table; raises when it cannot be made.
    void CreateLocalTable();
    // Works on a table of those fields that the window made and drops.
    void UseLocalTable(const std::string& Name) { LocalTableName = Name; }
    // Caches, local table and reading, in the order the sheet page needs.
    void OpenSheet(const std::function<void(const std::string&)>& Progress = {});
    // Reads the period's entries and days into the rows.
    void ReadData(const std::function<void(const std::string&)>& Progress = {});
    // The grid's columns with the day and the total columns on or off.
    std::vector<TDaySheetColumn> DrawColumns(bool Days, bool Totals) const;

    // Letters and day norms.
    std::string lGetLetterCode(int IdSheetColumn, int IdInOut) const;
    Currency GetWTNormHour(int IdWTNorm, TDateTime Date) const;
    Currency GetWTNormHourNight(int IdWTNorm, TDateTime Date) const;
    Currency GetWTNormHourOutWork(int IdWTNorm, TDateTime Date) const;
    // Over the day map of the row (CurrentDayMap).
    Currency lGetWorkDay(int RowId, int IdWTNorm, TDateTime DateEnd, TDateTime DateBegin) const;
    Currency lGetWorkHour(int RowId, TDateTime DateEnd, TDateTime DateBegin) const;
    Currency GetHourByPA(int IdPersonalAccount) const;
    Currency GetDayByPA(int IdPersonalAccount) const;
    // The sum over the days of an entry of what PerDay makes of each day's
    // hours (0 for an entry not read).
    Currency SumOverEntryDays(int IdPersonalAccount,
                              const std::function<Currency(int IdWTNorm, TDateTime Day, Currency Hours)>& PerDay) const;

    // Writes the sheet back in one transaction: runs of days become entries,
    // the work hours of a row one entry with its derived work-days, night
    // and off-work entries, the day rows follow, touched cards are marked.
    // False with the reason (nothing written); the lists are consumed only
    // on success.
    // Progress hears the line of each stage, Step how many of the stage's
    // rows are done of how many.
    bool WriteData(std::string& ErrorText, const std::function<void(const std::string&)>& Progress = {},
                   const std::function<void(int Done, int Total)>& Step = {});
    // Merges the work-hours days of a row into one entry (its id kept, a
    // new one when none) and refreshes ZeroCells and EntryStartCells.
    void PrepareRow(int RowId);
    // The two halves of PrepareRow: the merge and the cells' marks.
    void MergeRowWorkHours(int RowId);
    void RefreshRowCells(int RowId);
    // Runs just before the day rows are written (a test's failure).
    std::function<void()> BeforeDayRows;

    // A quick-entry key pressed on a cell; false when nothing changed.
    bool LetterClick(int RowId, const std::string& Field, const std::string& ItemName);
    // The navigator's Delete on a cell: the day cleared; false with the
    // reason when the cell may not be changed ("" when there was nothing
    // to clear).
    bool DeleteDay(int RowId, const std::string& Field, std::string& Reason);

    // Enter on a cell: the entry the card opens with (the run of an entry
    // without an id, else the entry's record); a refusal with its text.
    TCellRefusal EntryOfCell(int RowId, const std::string& Field, TDayEntry& Entry, std::string& Text);
    // The card's OK: Old as EntryOfCell gave it, New as the card returns
    // it. The old days are cleared, the new ones written; when read-only
    // days are in the way the entry goes to a further row of the employee.
    // The row the entry went to.
    int ApplyEntry(int RowId, const TDayEntry& Old, TDayEntry New);
    // Shift+Enter on a cell: whether hours may be typed there, and the
    // hours (night and off-work hours) it holds now.
    TCellRefusal WorkHoursOfCell(int RowId, const std::string& Field, Currency& Hours, Currency& Night,
                                 Currency& OffWork, std::string& Text);
    // Writes work hours into the day (nothing when all three are 0).
    bool SetWorkHours(int RowId, const std::string& Field, Currency Hours, Currency Night, Currency OffWork);
    // Backspace: the whole run under the cell removed; false with the
    // reason when the cell may not be changed ("" when it is empty).
    bool BackSpace(int RowId, const std::string& Field, std::string& Reason);
    // Ctrl+8: every working day of the schedule completed up to its norm in
    // the work-hours column; entries standing on those days move, whole, to
    // a further row of the employee.
    void FillWorkDaysOfRow(int RowId);
    // Ctrl+D on a day: the entry's days, or the information why not.
    TCellRefusal DaysOfCell(int RowId, const std::string& Field, TDaysOfEntry& Days, std::string& Text);
    // The days window's OK: the hours by day into the days and the entry
    // (its time recounted unless it is fixed).
    void ApplyDays(int RowId, const TDaysOfEntry& Days, const TNameValues& DayList);
    // The six colours of the sheet (ReadColorSetting copies them from the
    // time-sheet service's settings).
    int ColorWorkDay = 0xF0CAA6, ColorOffWorkDay = 0x0000FF, ColorFontReadOnly = 0xFF0000,
        ColorFontEmpty = int(0x80000011u), ColorFontROEmpty = int(0x80000016u), ColorFontNotWork = int(0x80000016u);
    void ReadColorSetting();
    // A day cell's look; Highlighted cells keep their background.
    TDayCellLook CellLook(int RowId, const std::string& Field, bool Highlighted) const;
    // A report's SETTIMEINSHEET on the current row: the day cleared, then
    // the accrual's letter or the column's letter (the hours of the
    // work-hours column) with the hours; false with the warning for a date
    // outside the period.
    bool SetTimeInSheet(int RowId, const TTimeSheetDay& Day, std::string& Warning);
    // Why a day cell is read-only: the order an entry came from, or
    // "Данные другого периода: <period>"; empty for other cells.
    std::string ReadOnlyInfo(int RowId, const std::string& Field) const;
    // The details of a day cell for the panel under the grid.
    TDayCellInfo CellInfo(int RowId, const std::string& Field) const;
    // A further row of the same employee with empty days; its Id.
    int AppendRecord(int RowId);
    // No read-only day in the range.
    bool CanClearCurrentRow(int RowId, TDateTime DateEnd, TDateTime DateBegin) const;

    // Row editing used by the above.
    static TDateTime FieldNameToDate(const std::string& Field);
    bool IsCellReadOnly(int RowId, TDateTime Date, std::string& Reason) const;
    void ClearCurrentRow(int RowId, TDateTime DateEnd, TDateTime DateBegin);
    void SetDataInCurrentRow(int RowId, int IdSheetColumn, TDateTime DateBegin, TDateTime DateEnd, int IdInOut);
    void FindPeriodIO(int RowId, TDateTime Day, TDateTime& Begin, TDateTime& End) const;

    TDaySheetRow* FindRow(int RowId);
    const TDaySheetRow* FindRow(int RowId) const;
    // Writes the row to the local table, its totals made first.
    void StoreRow(TDaySheetRow& Row);
    // The row's totals by sheet column ("n дн. m ч."): the work-hours days
    // also count as days of the work-days column, their night and off-work
    // hours go to the columns of the schedule's night and off-work accruals.
    void Q_SheetBeforePostItog(TDaySheetRow& Row) const;
    // Ctrl+Del: every day of the row cleared but the read-only ones.
    void ClearRow(int RowId);

    // Rows in table order and the lists behind them.
    std::vector<TDaySheetRow> Rows;
    std::vector<std::pair<std::string, std::string>> SheetColumns;  // S_<Id> = ShortName, by Code
    TNameValues ColumnTypes, ColumnNames, ColumnLetWithoutIO;
    TNameValues InOutNames, InOutSumCaptions, InOutPercentCaptions, ScheduleNightIO;
    std::set<std::string> OffDays, Holidays;
    TNameValues ScheduleHours, ScheduleDefaultHours, CalendarMarks, InOutLetters, ColumnLetters, InOutColumns;
    std::map<int, TNameValues> RowDayMaps;   // row Id -> "yyyymmdd" = value,column,accrual,entry
    std::map<int, TEntryRecord> PARecords;   // entry id -> record
    std::map<int, TNameValues> PADayValues;  // entry id -> "dd.mm.yyyy" = hours
    std::map<int, int> PASources;            // entry id -> its source
    std::set<std::string> OtherPeriodCells, SourceCells, NotWorkingCells, EntryStartCells, ZeroCells;
    std::vector<TQuickEntryItem> QuickEntryItems;
    // Lines listed while reading, shown at the end.
    std::vector<std::string> ReadErrors;
    // Whether the sheet was changed since it was read.
    bool IsSheetChanged = false;

    // Day field and cell key names.
    static std::string DayField(TDateTime Date);
    static std::string DayKey(TDateTime Date);

private:
    // While a save runs: an entry's record and days as they were before the
    // save first changed them (none: it did not exist), so that a failure
    // puts them back without the save copying every list first.
    template <class T> using TUndo = std::map<int, std::optional<T>>;
    bool keeping_ = false;
    TUndo<TEntryRecord> recordsUndo_;
    TUndo<TNameValues> daysUndo_;
    // A row's day map before the save's merge first changed it.
    std::map<int, TNameValues> rowMapsUndo_;
    // The days the merge changed in place in an entry's list not kept whole:
    // entry, day and its value before (none: the day was not there).
    struct TDayEdit {
        int Entry;
        std::string Day;
        std::optional<std::string> Before;
    };
    std::vector<TDayEdit> dayEdits_;
    // The merge's list of a row's days: views of the row's values, read
    // within one merge only; the list is kept for its room.
    std::vector<std::pair<std::string, std::string_view>> mergeDays_;
    // Keeps the entry's record (days) before a change; Take moves it out,
    // for a change that replaces or erases it.
    void KeepRecord(int Id, bool Take);
    void KeepDays(int Id, bool Take);
    // Read steps.
    struct ReadState;
    void FillEmployeeFields(TDaySheetRow& Row, const ReadState& State, size_t R);
    bool RowIsFreeForDays(const TDaySheetRow& Row, int IdSheetColumn, int IdPersonalAccount, TDateTime Last,
                          TDateTime First) const;
    void PlaceOtherPeriodEntries(TDaySheetRow& Row, ReadState& State);
    void PlaceCurrentEntry(TDaySheetRow& Row, const ReadState& State, size_t R);
    void MarkSourceCells(const TDaySheetRow& Row);
    // A cell's text, cut to four characters with a line in ReadErrors.
    void setCell(TDaySheetRow& Row, const std::string& Field, const std::string& Text);
    bool isNightOrOffWorkColumn(int IdSheetColumn) const;
    std::string periodTable(const char* Base) const;

    TShopSalary& salary_;
    qx::db::LocalDatabase* local_ = nullptr;
    bool tableMade_ = false;
    // The local table's row statements, prepared once for the table.
    struct StoreStatements;
    std::unique_ptr<StoreStatements> store_;
    // Entries placed in the rows when read: the only ones the save may
    // delete (of the sheet's own columns, the derived ones too).
    std::set<int> readEntries_;
    // Entries whose day values were spread over the schedule when read.
    std::set<int> spreadEntries_;
    int newId_ = 0;  // ids below 0 stand for entries not written yet
    // The day rows of the period's entries as read, with the marks of their
    // versions: the save compares with them while the marks still hold
    // instead of reading every row again. Dropped after a save.
    TSalaryWorkTimeSheet::TReadDayRows readDayRows_;
    // The day fields of the period, made once for every row prepared.
    std::vector<std::string> periodDayFields_;
    TDateTime periodFieldsFrom_, periodFieldsTo_;
};

// The shortcut a key text of the catalogue names ("Ctrl+Shift+F9"); 0 and a
// line in the error log for a text that names no key.
qx::ui::ShortCut SheetKeyOfText(const std::string& Text);
