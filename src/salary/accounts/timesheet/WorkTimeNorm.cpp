/*
 * Loads work schedules from the salary tables into grids of cells, turns edited grids back into
 * row changes, and generates repeating work patterns. Cells are found by position, so a grid row
 * must hold one cell per schedule, in the order of the schedules. The day rows and the period
 * window's totals are saved alike: the grid is collected under keys, stored rows are updated or
 * deleted while matched keys are struck off, and the keys left over are inserted. Saving days also
 * derives period totals from the same grid, in the same transaction. Period rows are locked and
 * checked before totals go into them.
 */
#include "salary/accounts/timesheet/WorkTimeNorm.h"

#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "platform/value/FieldText.h"
#include "salary/accounts/SalaryValues.h"
#include "salary/payroll/SalarySeasons.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <map>
#include <set>

using namespace salary;
namespace db = qx::db;

namespace {

// Joins a date and a schedule into one key: 5 March 2024 and schedule 7 give "20240305_7". The
// time of day plays no part. writeDays cuts the schedule out again after the underscore, so the id
// must stay last.
std::string dayKey(TDateTime Dat, int IdWTNorm) {
    return std::to_string(Dat.year() * 10000 + Dat.month() * 100 + Dat.day()) + "_" + std::to_string(IdWTNorm);
}

// Makes the list for an SQL "in (...)": 3 and 5 become "3, 5". An empty list would leave "in ()",
// which is no valid statement, so the callers test for that first.
std::string idsText(const std::vector<int>& Ids) {
    std::string out;
    for (const int id : Ids) out += (out.empty() ? "" : ", ") + std::to_string(id);
    return out;
}

std::vector<TWTNormSchedule> readSchedules(TShop& Shop, const std::string& Sql) {
    std::vector<TWTNormSchedule> out;
    const TSelectedRows rows = SelectRows(Shop.DatabaseName(), Sql);
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        TWTNormSchedule s;
        s.Id = intOf(rows.Field(i, "Id"));
        s.Code = rows.Field(i, "Code").isEmpty() ? std::string() : rows.Field(i, "Code").asString();
        s.Name = rows.Field(i, "Name").isEmpty() ? std::string() : rows.Field(i, "Name").asString();
        // Only the day window's list selects NHour; for the period window's list the column is
        // absent and the hours stay 0.
        if (rows.IndexOf("NHour") >= 0) s.NHour = moneyOf(rows.Field(i, "NHour"));
        out.push_back(std::move(s));
    }
    return out;
}

// What one stored day row should hold; writeDays compares it field by field with the row found.
// The kind goes into TypeOff.
struct DayEntry {
    int kind = 0;
    Currency hour, night, outWork;
};

} // namespace

std::string WTNormNumberText(Currency Value) { return db::formatScaled4("0.##", Value.raw()); }

Currency WTNormTextHours(const std::string& Text) {
    std::string t;
    // Spaces are dropped wherever they stand and a comma becomes a point, so " 7,5 " is parsed as
    // "7.5".
    for (const char c : Text)
        if (c != ' ') t += c == ',' ? '.' : c;
    if (t.empty()) return {};
    // Text that does not parse gives the same 0 as an empty cell; a caller that must tell them
    // apart has to look at the text itself.
    return Currency::parse(t).value_or(Currency());
}

size_t WTNormTextChars(const std::string& Text) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "В" takes two
    // bytes and counts as one.
    for (const char c : Text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Only the text of Code decides. Hours left in a cell whose Code is a mark do not stop it from
// being one, which is why writeDays clears them.
int TWTNormDayCell::Kind() const { return Code == kWTNormDayOff ? 1 : Code == kWTNormHoliday ? 2 : 0; }

TWTNormDayCell WTNormHoursCell(Currency Hour, Currency Night, Currency OutWork) {
    TWTNormDayCell c;
    // The text is empty only when all three values are zero: 0 hours with 2 night hours shows "0",
    // so the cell does not look empty.
    c.Code = Hour.isZero() && Night.isZero() && OutWork.isZero() ? std::string() : WTNormNumberText(Hour);
    c.Hour = Hour;
    c.Night = Night;
    c.OutWork = OutWork;
    return c;
}

TWTNormDayCell WTNormMarkCell(int Kind) {
    TWTNormDayCell c;
    // A kind other than 1 or 2 gives an empty cell. The hours stay 0 in every case, so a cell made
    // here adds nothing to the period totals.
    c.Code = Kind == 1 ? kWTNormDayOff : Kind == 2 ? kWTNormHoliday : "";
    return c;
}

std::vector<TWTNormSchedule> ReadWTNormDaySchedules(TShop& Shop) {
    // The test for null is needed beside "= 0", because in SQL a comparison with null is not true
    // and such schedules would drop out of the list.
    return readSchedules(Shop,
                         "select Id, Code, Name, NHour\nfrom sl_WTNormList \nwhere Status >= 0 and "
                         "(IsOnlyItogData = 0 or IsOnlyItogData is Null)\norder by Code");
}

std::vector<TWTNormSchedule> ReadWTNormPeriodSchedules(TShop& Shop) {
    return readSchedules(Shop, "select Id, Code, Name\nfrom sl_WTNormList \nwhere Status >= 0\norder by Code");
}

void ReadWTNormByDays(TShop& Shop, TWTNormByDays& Data) {
    // Schedules the caller has already set are kept, and their order becomes the order of the
    // columns.
    if (Data.Schedules.empty()) Data.Schedules = ReadWTNormDaySchedules(Shop);
    Data.Days.clear();
    std::map<int, size_t> column;
    for (size_t i = 0; i < Data.Schedules.size(); ++i) column[Data.Schedules[i].Id] = i;
    const TDateTime first = Data.DateBegin.datePart(), last = Data.DateEnd.datePart();
    std::map<std::string, size_t> dayOf;
    // Every date of the range gets a row of empty cells, both ends included, whether or not
    // anything is stored for it. A range whose end lies before its beginning gives no days.
    for (TDateTime d = first; d <= last; d = d + 1) {
        dayOf[dayKey(d, 0)] = Data.Days.size();
        Data.Days.push_back({d, std::vector<TWTNormDayCell>(Data.Schedules.size())});
    }
    const TSelectedRows rows =
        SelectRows(Shop.DatabaseName(),
                   "select sl_OffWorkDays.*\nfrom sl_OffWorkDays\nwhere sl_OffWorkDays.Dat >= :DateBegin and "
                   "sl_OffWorkDays.Dat <= :DateEnd and sl_OffWorkDays.Status >= 0\norder by sl_OffWorkDays.Dat",
                   {{"DateBegin", db::Value(first)}, {"DateEnd", db::Value(last)}});
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const auto day = dayOf.find(dayKey(dateOf(rows.Field(i, "Dat")), 0));
        if (day == dayOf.end()) continue;
        std::vector<TWTNormDayCell>& cells = Data.Days[day->second].Cells;
        const int kind = intOf(rows.Field(i, "TypeOff"));
        const auto col = column.find(intOf(rows.Field(i, "IdWTNorm")));
        // A TypeOff below 1 is a row of hours and belongs to one schedule; without a column for
        // that schedule it is passed over.
        if (kind < 1) {
            if (col != column.end())
                cells[col->second] =
                    WTNormHoursCell(moneyOf(rows.Field(i, "NHour")), moneyOf(rows.Field(i, "NHourNight")),
                                    moneyOf(rows.Field(i, "NHourOutWork")));
        } else if (Data.IsOffWorkByWTNorm) {
            // Here a mark touches only its own schedule's column, so a common row, which has no
            // column, shows nowhere.
            if (col != column.end()) cells[col->second] = WTNormMarkCell(kind);
        } else {
            // When marks are common, one mark row fills the whole day, whichever schedule it is
            // stored under.
            for (TWTNormDayCell& c : cells) c = WTNormMarkCell(kind);
        }
    }
}

namespace {

// Whether a period takes the totals of its schedules: its row read again,
// locked, in the writing transaction, so that one closed since the window
// read it takes nothing, and no closing begins while they are written.
bool periodNotClosed(TShop& Shop, int IdSeason) {
    TLockedState state = SeasonStateRow(IdSeason);
    // Any state is accepted at this point. The decision falls in the return below, so the callers
    // can pass over a closed period and go on with the others.
    state.Allows = [](const TSelectedRows&) { return true; };
    const TSelectedRows row = RequireLockedState(Shop.Connection(), state);
    // A period whose row is gone or has a negative Status is refused just as a closed one is.
    return !row.Empty() && intOf(row.First("Status")) >= 0 && intOf(row.First("SeasonState")) < ssClosed;
}

// The totals of the schedules in the periods lying wholly in the range.
void writePeriodTotals(TShop& Shop, const TWTNormByDays& Data) {
    const std::string database = Shop.DatabaseName();
    // Periods reaching beyond the range are left out because the grid lacks some of their days and
    // the sums would come out too small. The state is only a first choice here; periodNotClosed
    // tests it again under the lock.
    const TSelectedRows periods = SelectRows(
        database,
        "select * from sl_SeasonList \nwhere DateBegin >= :DateBegin and DateEnd <= :DateEnd and SeasonState < 2",
        {{"DateBegin", db::Value(Data.DateBegin.datePart())}, {"DateEnd", db::Value(Data.DateEnd.datePart())}});
    if (periods.Empty() || Data.Schedules.empty()) return;
    struct Total {
        Currency days, hours;
        TDateTime first, last;
    };
    // By period id, then by the schedule's column. Only periods that passed periodNotClosed get
    // in, the same ones as in ids.
    std::map<int, std::vector<Total>> totals;
    std::vector<int> ids;
    for (size_t p = 0; p < periods.Rows.size(); ++p) {
        const int id = intOf(periods.Field(p, "Id"));
        if (!periodNotClosed(Shop, id)) continue;
        const TDateTime begin = dateOf(periods.Field(p, "DateBegin")), end = dateOf(periods.Field(p, "DateEnd"));
        std::vector<Total> t(Data.Schedules.size());
        TDateTime first, last;
        for (size_t s = 0; s < Data.Schedules.size(); ++s) {
            for (const TWTNormDay& d : Data.Days) {
                // A day counts as a work day only with hours above 0: five days of 8 hours and two
                // marked days give 5 days and 40 hours.
                if (d.Dat < begin || end < d.Dat || d.Cells[s].Hour <= Currency()) continue;
                t[s].days += Currency(1);
                t[s].hours += d.Cells[s].Hour;
                // This relies on the days standing in date order: the first hit stays as the first
                // work day, and each later one moves the last.
                if (t[s].first.isEmptyDate()) t[s].first = d.Dat;
                t[s].last = d.Dat;
            }
            // A schedule with no work day in the period takes the period's own bounds, and these
            // also enter the comparison for the whole period below.
            if (t[s].first.isEmptyDate()) t[s].first = begin;
            if (t[s].last.isEmptyDate()) t[s].last = end;
            // The period takes the earliest first day and the latest last day of its schedules: 2
            // to 29 and 1 to 28 together give 1 to 29.
            if (first.isEmptyDate() || t[s].first < first) first = t[s].first;
            if (last.isEmptyDate() || last < t[s].last) last = t[s].last;
        }
        if (dateOf(periods.Field(p, "DateFirst")) != first || dateOf(periods.Field(p, "DateLast")) != last)
            ExecStatement(database,
                          "update sl_SeasonList set DateFirst = :DateFirst, DateLast = :DateLast where Id = :Id",
                          {{"DateFirst", dateValue(first)}, {"DateLast", dateValue(last)}, {"Id", db::Value(id)}});
        totals[id] = std::move(t);
        ids.push_back(id);
    }
    if (ids.empty()) return;
    std::map<int, size_t> column;
    for (size_t i = 0; i < Data.Schedules.size(); ++i) column[Data.Schedules[i].Id] = i;
    // The pairs of period and schedule column that already have a stored row; the insert loop at
    // the end leaves them out.
    std::set<std::pair<int, size_t>> done;
    const TSelectedRows rows = SelectRows(
        database,
        "select sl_WTNormContents.*\nfrom sl_WTNormContents left outer join sl_WTNormList on sl_WTNormList.Id "
        "=sl_WTNormContents.IdWTNorm\nwhere sl_WTNormContents.IdSeason in (" +
            idsText(ids) + ")\n  and (sl_WTNormList.IsOnlyItogData = 0 or sl_WTNormList.IsOnlyItogData is null)");
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int period = intOf(rows.Field(i, "IdSeason"));
        const auto col = column.find(intOf(rows.Field(i, "IdWTNorm")));
        // A schedule the window does not show keeps its totals.
        if (col == column.end() || !done.insert({period, col->second}).second) continue;
        const Total& t = totals[period][col->second];
        // A row that already holds these values is not written again. A Status other than 0 forces
        // the update even when the numbers agree, because the update makes the row active.
        if (moneyOf(rows.Field(i, "QDays")) == t.days && moneyOf(rows.Field(i, "QHours")) == t.hours &&
            dateOf(rows.Field(i, "DateFirst")) == t.first && dateOf(rows.Field(i, "DateLast")) == t.last &&
            intOf(rows.Field(i, "Status")) == 0)
            continue;
        ExecStatement(database,
                      "update sl_WTNormContents set Status = 0, QDays = :QDays, QHours = :QHours, DateFirst = "
                      ":DateFirst, DateLast = :DateLast where Id = :Id",
                      {{"QDays", db::Value(t.days)},
                       {"QHours", db::Value(t.hours)},
                       {"DateFirst", dateValue(t.first)},
                       {"DateLast", dateValue(t.last)},
                       {"Id", rows.Field(i, "Id")}});
    }
    for (const int period : ids)
        for (size_t s = 0; s < Data.Schedules.size(); ++s) {
            const Total& t = totals[period][s];
            // A schedule without work days gets no new row, while a row it already has was set to
            // zero above and not deleted.
            if (done.count({period, s}) || (t.days <= Currency() && t.hours <= Currency())) continue;
            ExecStatement(database,
                          "insert into sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, DateFirst, DateLast, "
                          "Status, IdOwner, IdInOwner) values (:Id, :IdSeason, :IdWTNorm, :QDays, :QHours, :DateFirst, "
                          ":DateLast, 0, 0, 0)",
                          {{"Id", db::Value(Shop.idGenerator().NextId("sl_WTNormContents"))},
                           {"IdSeason", db::Value(period)},
                           {"IdWTNorm", db::Value(Data.Schedules[s].Id)},
                           {"QDays", db::Value(t.days)},
                           {"QHours", db::Value(t.hours)},
                           {"DateFirst", dateValue(t.first)},
                           {"DateLast", dateValue(t.last)}});
        }
}

// Runs inside the caller's transaction and commits nothing itself.
void writeDays(TShop& Shop, const TWTNormByDays& Data, const TWTNormStage& Stage, const TWTNormStep& Step) {
    const std::string database = Shop.DatabaseName();
    // Step may be empty, and calling an empty std::function throws, so every report of progress
    // goes through this test.
    const auto step = [&Step](size_t Done, size_t Total) {
        if (Step) Step(int(Done), int(Total));
    };
    if (Stage) Stage("Анализ изменений");
    // Both maps share their keys. Matched entries are struck off later, while dates keeps the date
    // of each key for the insert.
    std::map<std::string, DayEntry> entries;
    std::map<std::string, TDateTime> dates;
    for (size_t day = 0; day < Data.Days.size(); ++day) {
        const TWTNormDay& d = Data.Days[day];
        step(day + 1, Data.Days.size());
        for (size_t s = 0; s < Data.Schedules.size(); ++s) {
            const TWTNormDayCell& c = d.Cells[s];
            DayEntry e{c.Kind(), c.Hour, c.Night, c.OutWork};
            // A mark is stored without hours, so values left in the cell neither reach the table
            // nor make an unchanged row look changed.
            if (e.kind != 0) e.hour = e.night = e.outWork = Currency();
            // No entry means no row: nothing is inserted for this cell, and a row stored under its
            // key is deleted below.
            if (e.kind == 0 && e.hour <= Currency()) continue;
            // A common mark goes under schedule 0: a holiday on 1 January 2024 in three columns
            // gives the single key "20240101_0" and so one row. Hours always go under their own
            // schedule.
            const std::string key = dayKey(d.Dat, e.kind != 0 && !Data.IsOffWorkByWTNorm ? 0 : Data.Schedules[s].Id);
            entries[key] = e;
            dates[key] = d.Dat;
        }
    }
    // The schedules whose stored rows this save may change or delete. A row of a schedule outside
    // this set has no entry either, and would be deleted below without this test.
    std::set<int> shown;
    for (const TWTNormSchedule& s : Data.Schedules) shown.insert(s.Id);
    // The common days off show in the schedules' columns: without a column
    // they were not shown either.
    if (!Data.IsOffWorkByWTNorm && !Data.Schedules.empty()) shown.insert(0);
    if (Stage) Stage("Запись измененных данных");
    // Unlike the reading, this takes inactive rows too, so one for the same day and schedule is
    // found and made active again and no second row is inserted beside it.
    const TSelectedRows rows = SelectRows(
        database,
        "select sl_OffWorkDays.*\nfrom sl_OffWorkDays\nwhere sl_OffWorkDays.Dat >= :DateBegin and "
        "sl_OffWorkDays.Dat <= :DateEnd\norder by sl_OffWorkDays.Dat",
        {{"DateBegin", db::Value(Data.DateBegin.datePart())}, {"DateEnd", db::Value(Data.DateEnd.datePart())}});
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        step(i + 1, rows.Rows.size());
        const int norm = intOf(rows.Field(i, "IdWTNorm"));
        if (!shown.count(norm)) continue;
        const auto e = entries.find(dayKey(dateOf(rows.Field(i, "Dat")), norm));
        // The cell was emptied, its mark now lies under another key, or an earlier row with the
        // same key has used up the entry. Repeated rows thus shrink to one.
        if (e == entries.end()) {
            ExecStatement(database, "delete from sl_OffWorkDays where Id = :Id", {{"Id", rows.Field(i, "Id")}});
            continue;
        }
        const DayEntry& v = e->second;
        if (intOf(rows.Field(i, "TypeOff")) != v.kind || moneyOf(rows.Field(i, "NHour")) != v.hour ||
            moneyOf(rows.Field(i, "NHourNight")) != v.night || moneyOf(rows.Field(i, "NHourOutWork")) != v.outWork ||
            intOf(rows.Field(i, "Status")) < 0)
            ExecStatement(database,
                          "update sl_OffWorkDays set TypeOff = :TypeOff, NHour = :NHour, NHourNight = :NHourNight, "
                          "NHourOutWork = :NHourOutWork, Status = 0 where Id = :Id",
                          {{"TypeOff", db::Value(v.kind)},
                           {"NHour", db::Value(v.hour)},
                           {"NHourNight", db::Value(v.night)},
                           {"NHourOutWork", db::Value(v.outWork)},
                           {"Id", rows.Field(i, "Id")}});
        // v refers into the entry removed here and must not be used after this line. What remains
        // in the map at the end has no stored row yet.
        entries.erase(e);
    }
    if (Stage) Stage("Добавление данных");
    size_t added = 0;
    for (const auto& [key, v] : entries) {
        step(++added, entries.size());
        // The schedule is read back from the key: "20240305_7" gives 7, and "20240101_0" gives 0,
        // the row common to all schedules.
        ExecStatement(
            database,
            "insert into sl_OffWorkDays (Id, Dat, IdWTNorm, TypeOff, NHour, NHourNight, NHourOutWork, Status, "
            "IdOwner, IdInOwner) values (:Id, :Dat, :IdWTNorm, :TypeOff, :NHour, :NHourNight, :NHourOutWork, "
            "0, 0, 0)",
            {{"Id", db::Value(Shop.idGenerator().NextId("sl_OffWorkDays"))},
             {"Dat", db::Value(dates[key])},
             {"IdWTNorm", db::Value(std::stoi(key.substr(key.find('_') + 1)))},
             {"TypeOff", db::Value(v.kind)},
             {"NHour", db::Value(v.hour)},
             {"NHourNight", db::Value(v.night)},
             {"NHourOutWork", db::Value(v.outWork)}});
    }
}

} // namespace

void SaveWTNormByDays(TShop& Shop, const TWTNormByDays& Data, const TWTNormStage& Stage, const TWTNormStep& Step) {
    // Must begin before writePeriodTotals, since the locks that function takes on the periods have
    // to last until the days are written as well.
    OwnGlobalTransaction tx(Shop.Connection());
    // The totals are summed from Data and not from the day table, so they do not need writeDays to
    // have run. Stage and Step hear nothing during this part.
    writePeriodTotals(Shop, Data);
    writeDays(Shop, Data, Stage, Step);
    tx.commit();
}

std::vector<size_t> WTNormPatternDays(const std::vector<TDateTime>& Dates, const std::vector<std::string>& Codes,
                                      TDateTime Start, int NDay1, int NDay2, bool IsNotOff) {
    std::vector<size_t> out;
    if (NDay1 <= 0 && NDay2 <= 0) return out;
    size_t i = 0;
    while (i < Dates.size() && Dates[i].datePart() < Start.datePart()) ++i;
    // The dates must be in ascending order for this search. A Start before, after or between them
    // sets nothing.
    if (i == Dates.size() || Dates[i].datePart() != Start.datePart()) return out;
    // work counts the days set in the current block, between the days left since it ended. between
    // starts full so that the first block begins on Start itself. With NDay1 2 and NDay2 1, five
    // dates from Start give the positions 0, 1, 3 and 4 counted from it.
    int work = 0, between = NDay2;
    for (; i < Dates.size(); ++i) {
        // Codes may be shorter than Dates; a date without a code counts as an ordinary day.
        if (IsNotOff && i < Codes.size() && (Codes[i] == kWTNormDayOff || Codes[i] == kWTNormHoliday)) continue;
        if (work < NDay1 && between >= NDay2) {
            out.push_back(i);
            // With NDay2 0 the counters stay as they are after this, neither branch applies any
            // more, and the pattern ends after one block.
            if (++work == NDay1) between = 0;
        } else if (work >= NDay1 && between < NDay2) {
            // When the gap is full, work returns to 0 and between stays at NDay2, which together
            // let the next date open a new block.
            if (++between == NDay2) work = 0;
        }
    }
    return out;
}

std::string WTNormTotalText(const TWTNormTotal& Total) {
    // 21 days and 168 hours give "21 дн. 168 ч.".
    return WTNormNumberText(Total.Days) + " дн. " + WTNormNumberText(Total.Hours) + " ч.";
}

void ReadWTNormContents(TShop& Shop, TWTNormContents& Data) {
    if (Data.Schedules.empty()) Data.Schedules = ReadWTNormPeriodSchedules(Shop);
    Data.Periods.clear();
    std::map<int, size_t> column;
    for (size_t i = 0; i < Data.Schedules.size(); ++i) column[Data.Schedules[i].Id] = i;
    // The left join keeps a period that has no totals yet: it comes as one row with an empty
    // IdWTNorm.
    std::string sql =
        "select sl_SeasonList.Id as IdSeason, sl_SeasonList.Prim, sl_SeasonList.Name, sl_SeasonList.SeasonState, "
        "sl_SeasonList.DateBegin, sl_SeasonList.DateEnd,\n   sl_WTNormContents.IdWTNorm, sl_WTNormContents.qDays, "
        "sl_WTNormContents.qHours\nfrom sl_SeasonList\n\t\tleft outer join sl_WTNormContents on "
        "sl_WTNormContents.IdSeason = sl_SeasonList.Id\nwhere sl_SeasonList.SeasonState <= 1 and sl_SeasonList.Status "
        ">= 0";
    if (!Data.IdSeasonList.empty()) sql += " \tand sl_SeasonList.Id in (" + idsText(Data.IdSeasonList) + ")";
    // Periods may end on the same day; sorting by Id as well keeps the rows of each together,
    // which the grouping below needs, as it compares only with the last period added.
    sql += "\norder by sl_SeasonList.DateEnd, sl_SeasonList.Id";
    const TSelectedRows rows = SelectRows(Shop.DatabaseName(), sql);
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int id = intOf(rows.Field(i, "IdSeason"));
        if (Data.Periods.empty() || Data.Periods.back().IdSeason != id) {
            TWTNormPeriod p;
            p.IdSeason = id;
            const auto text = [&](const char* F) {
                return rows.Field(i, F).isEmpty() ? std::string() : rows.Field(i, F).asString();
            };
            p.Name = text("Name") + " " + text("Prim");
            p.DateBegin = dateOf(rows.Field(i, "DateBegin"));
            p.DateEnd = dateOf(rows.Field(i, "DateEnd"));
            // All cells start at 0 days and 0 hours, so a schedule without a stored total needs no
            // further handling.
            p.Cells.resize(Data.Schedules.size());
            Data.Periods.push_back(std::move(p));
        }
        const auto col = column.find(intOf(rows.Field(i, "IdWTNorm")));
        // The period itself has been added by now; only the cell is passed over when the row
        // carries no schedule or one without a column.
        if (rows.Field(i, "IdWTNorm").isEmpty() || col == column.end()) continue;
        Data.Periods.back().Cells[col->second] = {moneyOf(rows.Field(i, "qDays")), moneyOf(rows.Field(i, "qHours"))};
    }
}

void SaveWTNormContents(TShop& Shop, const TWTNormContents& Data, const TWTNormStage& Stage) {
    const std::string database = Shop.DatabaseName();
    if (Stage) Stage("Анализ изменений");
    std::vector<int> held;
    for (const TWTNormPeriod& p : Data.Periods) held.push_back(p.IdSeason);
    // Leaves before a transaction is opened. With no periods the id list in the query below would
    // also be empty.
    if (held.empty() || Data.Schedules.empty()) return;
    // Only totals with something in them, by period and schedule id; 0 days with 4 hours still
    // counts. Each period must have a cell for every schedule.
    std::map<std::pair<int, int>, TWTNormTotal> entries;
    for (const TWTNormPeriod& p : Data.Periods)
        for (size_t s = 0; s < Data.Schedules.size(); ++s)
            if (!p.Cells[s].Days.isZero() || !p.Cells[s].Hours.isZero())
                entries[{p.IdSeason, Data.Schedules[s].Id}] = p.Cells[s];
    std::set<int> shown;
    for (const TWTNormSchedule& s : Data.Schedules) shown.insert(s.Id);
    // Opened before the periods are checked, so that the locks taken by periodNotClosed last until
    // the commit.
    OwnGlobalTransaction tx(Shop.Connection());
    // A period closed since the window read it takes nothing.
    std::set<int> open;
    // Going through a set drops repeated ids and takes the locks in ascending order of id.
    for (const int id : std::set<int>(held.begin(), held.end()))
        if (periodNotClosed(Shop, id)) open.insert(id);
    if (Stage) Stage("Запись измененных данных");
    // Sorted by Id so that, of several rows for one pair, the one with the lowest Id takes the
    // entry and the later ones are deleted.
    const TSelectedRows rows = SelectRows(
        database,
        "select sl_WTNormContents.*\nfrom sl_WTNormContents left outer join sl_SeasonList on sl_SeasonList.Id "
        "= sl_WTNormContents.IdSeason\nwhere sl_SeasonList.SeasonState < 2 \tand sl_WTNormContents.IdSeason in (" +
            idsText(held) + ")\norder by sl_WTNormContents.Id");
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int period = intOf(rows.Field(i, "IdSeason")), norm = intOf(rows.Field(i, "IdWTNorm"));
        // This must come before the search for an entry: a row of a schedule not shown has none
        // and would be deleted, and a row of a closed period would be changed.
        if (!shown.count(norm) || !open.count(period)) continue;
        const auto e = entries.find({period, norm});
        if (e == entries.end()) {
            ExecStatement(database, "delete from sl_WTNormContents where Id = :Id", {{"Id", rows.Field(i, "Id")}});
            continue;
        }
        // Only days and hours are compared and written with the status; the first and last work
        // days stored in the row stay as they were.
        if (moneyOf(rows.Field(i, "QDays")) != e->second.Days || moneyOf(rows.Field(i, "QHours")) != e->second.Hours)
            ExecStatement(database,
                          "update sl_WTNormContents set QDays = :QDays, QHours = :QHours, Status = 0 where Id = :Id",
                          {{"QDays", db::Value(e->second.Days)},
                           {"QHours", db::Value(e->second.Hours)},
                           {"Id", rows.Field(i, "Id")}});
        entries.erase(e);
    }
    if (Stage) Stage("Добавление данных");
    for (const auto& [key, t] : entries) {
        // The entries were collected before the periods were locked and checked, so those of
        // closed periods are still among them.
        if (!open.count(key.first)) continue;
        ExecStatement(
            database,
            "insert into sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, Status, IdOwner, IdInOwner) "
            "values (:Id, :IdSeason, :IdWTNorm, :QDays, :QHours, 0, 0, 0)",
            {{"Id", db::Value(Shop.idGenerator().NextId("sl_WTNormContents"))},
             {"IdSeason", db::Value(key.first)},
             {"IdWTNorm", db::Value(key.second)},
             {"QDays", db::Value(t.Days)},
             {"QHours", db::Value(t.Hours)}});
    }
    tx.commit();
}
