// What the accrual scripts ask of the payroll calculation while a card is
// calculated: sums of kinds over a date range, the sheet's times, the
// schedules' norms, the rest of a standing accrual's limit, a column of the
// row and the sick-list percent. Codes and lists of ids reach the database
// as bound values only.

#include "salary/payroll/SalaryCalculation.h"

#include "core/data/CommonSql.h"
#include "core/data/IdList.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <chrono>

namespace {

using qx::db::Value;

// A Sum over no rows comes back null, so null has to count as zero here for callers to add results
// without checking.
Currency sumOf(const Value& V) { return V.isNull() ? Currency() : V.toMoney(); }

// The ids of a list joined by "," (anything but integers raises).
std::string strictIds(std::string_view List) { return IdList::ParseStrict(List).Joined(); }

// Gives the text form that SQLWhereFromCommaString takes. An empty vector gives an empty text, so
// the callers skip an empty list of periods before they build a condition.
std::string idsText(const std::vector<int>& Ids) {
    std::string out;
    for (int id : Ids) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

// Text and parameters are appended together so that the statement and its bound values stay in
// step. Conditions within one statement are each given a different name, such as Kind, Season and
// Kart.
void addCondition(std::string& Sql, TSqlParamValues& Params, const TSqlCondition& C) {
    Sql += C.Text;
    Params.insert(Params.end(), C.Params.begin(), C.Params.end());
}

// Months back or forth, the day kept where the month has it.
TDateTime movedMonths(TDateTime D, int Months) {
    using namespace std::chrono;
    // An empty date has no month to move and is handed back as it is.
    if (D.isEmptyDate()) return D;
    const year_month_day ymd = D.ymd();
    // The arithmetic is done on year and month alone, so it carries over the year: January 2024
    // less one month is December 2023.
    const year_month ym = year_month(ymd.year(), ymd.month()) + months(Months);
    const unsigned last = unsigned(year_month_day_last(ym.year(), month_day_last(ym.month())).day());
    // The day is cut to the length of the target month: 31 March moved back one month becomes 28
    // February, or 29 in a leap year.
    const unsigned day = std::min(unsigned(ymd.day()), last);
    return TDateTime::fromDate(int(ym.year()), int(unsigned(ym.month())), int(day)) + D.timePart();
}

// What the norm date functions answer when no row gives a date. It is also the floor from which
// the latest date is searched.
TDateTime noDate() { return TDateTime::fromDate(1899, 12, 31); }

} // namespace

// Always counts from the pay period and not from the range in force, so calling it twice with 1
// still means one month back. Zero or a negative count restores the pay period. Once the range
// differs from the period, the sum functions turn from the rows of this run to the stored ones.
void TSalaryCalculation::SetSeasonCalculationByPrevMonth(int Count) {
    DateBegin = Count <= 0 ? DateBeginSeason : movedMonths(DateBeginSeason, -Count);
    DateEnd = Count <= 0 ? DateEndSeason : movedMonths(DateEndSeason, -Count);
}

// Picks the periods by their own bounds, which must both lie in the range: a period of 1 to 31
// March is taken for 1 March to 30 April, but not for a range that starts on 2 March. The result
// is split in two because the rows of archived periods are read from tables of their own.
TSalaryCalculation::SeasonLists TSalaryCalculation::seasonLists(bool WithCard, TDateTime End, TDateTime Begin) {
    std::string sql = "select sl.Id, sl.IsInArchive from sl_SeasonList sl";
    TSqlParamValues p{{"dat1", Value(Begin.datePart())}, {"dat2", Value(End.datePart())}};
    if (WithCard) {
        sql += " left outer join sl_EmpKartBySeason eks on eks.IdSeason = sl.Id and eks.IdEmployeeKart = :Kart";
        p.push_back({"Kart", Value(IdEmployeeKart)});
    }
    // Periods with a negative status are left out.
    sql += " where sl.DateBegin >= :dat1 and sl.DateEnd <= :dat2 and sl.Status >= 0";
    // Turns the outer join into a filter: a period without a card row has a null eks.Id and drops
    // out.
    if (WithCard) sql += " and eks.Id > 0";
    const TSelectedRows rows = select(sql + " order by sl.DateBegin", p);
    SeasonLists out;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int id = int(qx::db::intOf(rows.Field(i, "Id")));
        // A null archive flag counts as open.
        const Value& arc = rows.Field(i, "IsInArchive");
        (!arc.isNull() && qx::db::intOf(arc) != 0 ? out.Archive : out.Open).push_back(id);
    }
    return out;
}

// Adds up to five parts: this card and its earlier cards in the working tables, the same two in
// the archive tables, and the rows of the current run. With March as the pay period and a range of
// January to March, this card's January and February come from the tables and its March from
// memory.
Currency TSalaryCalculation::GetSumByIOList(std::string_view List) {
    // Parsing comes first, so a bad list raises before the database is asked.
    const std::string kinds = strictIds(List);
    if (kinds.empty()) return {};
    // The stored rows of the pay period may be older than what this run has computed, so the
    // period itself is answered from memory.
    if (rangeIsSeason()) return GetCurrentSumByIOList(kinds);
    const SeasonLists seasons = seasonLists(false, DateEnd, DateBegin);
    Currency sum;
    // The prefix is put into the table names, so one statement text serves both the working and
    // the archive tables.
    for (const auto& [prefix, ids] : {std::pair{std::string(), &seasons.Open}, std::pair{std::string("Arc"), &seasons.Archive}}) {
        if (ids->empty()) continue;
        // This card's rows, then those of its earlier cards.
        for (bool earlier : {false, true}) {
            // Earlier cards count only if the row does not restrict its sums to one card and the
            // transfer chain has any.
            if (earlier && (IsIOSumOnlyOne != 0 || prevKarts_.empty())) continue;
            std::string sql = "select Sum(pa.EndSum) as S from sl_" + prefix + "PersonalAccount pa join sl_" + prefix +
                              "EmpKartBySeason eks on eks.Id = pa.IdEmpKartBySeason where ";
            TSqlParamValues p;
            addCondition(sql, p, SQLWhereFromCommaString(kinds, "pa.IdInOut", "Kind"));
            sql += " and ";
            addCondition(sql, p, SQLWhereFromCommaString(idsText(*ids), "eks.IdSeason", "Season"));
            if (earlier) {
                sql += " and ";
                addCondition(sql, p, SQLWhereFromCommaString(prevKarts_, "eks.IdEmployeeKart", "Kart"));
                // Keeps this card out of the second pass, since the first has already summed it.
                sql += " and eks.IdEmployeeKart <> :IdEmployeeKart";
            } else {
                // The pay period is left out of this card's stored rows because its fresh rows are
                // added after the loop. Without this the period would count twice.
                sql += " and eks.IdEmployeeKart = :IdEmployeeKart and eks.IdSeason <> :IdSeason";
                p.push_back({"IdSeason", Value(IdSeason)});
            }
            p.push_back({"IdEmployeeKart", Value(IdEmployeeKart)});
            sum += sumOf(selectOne(sql, p));
        }
    }
    // The current run is added only when the range covers the whole pay period, the same rule that
    // seasonLists applies to stored periods. A range that ends in the middle of the period gets
    // nothing from it.
    if (DateBegin <= DateBeginSeason && DateEnd >= DateEndSeason) sum += GetCurrentSumByIOList(kinds);
    return sum;
}

// The code is trimmed and put in upper case before both the lookup and the query, so spellings
// that differ only in case or outer blanks share one cache entry.
int TSalaryCalculation::idInOutByCode(std::string_view Code) {
    const std::string code = UpperCaseRus(Trim(Code));
    if (auto it = kindByCode_.find(code); it != kindByCode_.end()) return it->second;
    const Value id = selectOne(
                                    "select Id from sl_InOutList where Status >= 0 and Upper(Code) = :Code order by Id",
                                    {{"Code", Value(code)}});
    const int found = id.isNull() ? 0 : int(qx::db::intOf(id));
    // Only a found id is remembered. An unknown code is therefore queried and reported again at
    // each call, and the caller receives 0.
    if (found > 0) kindByCode_[code] = found;
    else ShowError("Не найдено начисление/удержание с кодом  \"" + code + "\"");
    return found;
}

Currency TSalaryCalculation::GetSumByIOCode(std::string_view Code) {
    const int id = idInOutByCode(Code);
    return id > 0 ? GetSumByIOList(std::to_string(id)) : Currency();
}

// Returns the kinds with a comma after each, so kinds 5 and 7 give "5,7,"; GetSumByIOList parses
// and joins them anew. A base without kinds is cached as an empty text, which sums to zero without
// another query.
std::string TSalaryCalculation::ioColumnKinds(int Id) {
    if (auto it = baseKinds_.find(Id); it != baseKinds_.end()) return it->second;
    const TSelectedRows rows = select(
                                          "select c.IdInOut from sl_IOTableInList b join sl_IOTableInContents c on "
                                          "c.IdIOTableIn = b.Id where b.Status >= 0 and b.Id = :Id order by c.Id",
                                          {{"Id", Value(Id)}});
    std::string kinds;
    for (size_t i = 0; i < rows.Rows.size(); ++i) kinds += std::to_string(qx::db::intOf(rows.Rows[i][0])) + ",";
    return baseKinds_[Id] = kinds;
}

// Works as idInOutByCode does, but its cache lasts for the period and not just for the card.
int TSalaryCalculation::idIOColumnByCode(std::string_view Code) {
    const std::string code = UpperCaseRus(Trim(Code));
    if (auto it = baseByCode_.find(code); it != baseByCode_.end()) return it->second;
    const Value id = selectOne(
                                    "select Id from sl_IOTableInList where Status >= 0 and Upper(Code) = :Code order by Id",
                                    {{"Code", Value(code)}});
    const int found = id.isNull() ? 0 : int(qx::db::intOf(id));
    if (found > 0) baseByCode_[code] = found;
    else ShowError("Не найдена колонка с кодом  \"" + std::string(Trim(Code)) + "\"");
    return found;
}

Currency TSalaryCalculation::GetSumByIOColumn(int Id) { return Id > 0 ? GetSumByIOList(ioColumnKinds(Id)) : Currency(); }

Currency TSalaryCalculation::GetSumByIOColumnCode(std::string_view Code) { return GetSumByIOColumn(idIOColumnByCode(Code)); }

// A missing norm or a null code is cached as an empty text too, so each id is queried once until
// the period caches are cleared.
std::string TSalaryCalculation::GetWTNormCode(int Id) {
    if (auto it = wtNormCodes_.find(Id); it != wtNormCodes_.end()) return it->second;
    const Value code = selectOne("select Code from sl_WTNormList where Id = :Id",
                                      {{"Id", Value(Id)}});
    return wtNormCodes_[Id] = code.isNull() ? std::string() : Trim(code.asString());
}

// Yields at most one row per period for the norm; a period without one adds nothing. The rows are
// kept by period and norm for all the cards, so cards on the same schedule share one read.
std::vector<TSalaryCalculation::WTNormRow> TSalaryCalculation::wtNormRows(int IdWTNorm) {
    std::vector<int> seasons;
    if (rangeIsSeason()) {
        seasons.push_back(IdSeason);
    } else {
        // Outside the pay period only the periods in which this card has a period card count, so
        // norms of months before the card existed are not added.
        const SeasonLists lists = seasonLists(true, DateEnd, DateBegin);
        seasons = lists.Open;
        seasons.insert(seasons.end(), lists.Archive.begin(), lists.Archive.end());
    }
    std::vector<WTNormRow> out;
    for (int season : seasons) {
        // The mark {season, 0} means that the period was read without a norm filter, hence all its
        // norms are in memory. After a call with norm 0, a later call with norm 3 for the same
        // period needs no query.
        if (!wtNormsRead_.count({season, IdWTNorm}) && !wtNormsRead_.count({season, 0})) {
            std::string sql = "select IdSeason, IdWTNorm, QDays, QHours, DateFirst, DateLast from sl_WTNormContents "
                              "where IdSeason = :IdSeason";
            TSqlParamValues p{{"IdSeason", Value(season)}};
            if (IdWTNorm > 0) {
                sql += " and IdWTNorm = :IdWTNorm";
                p.push_back({"IdWTNorm", Value(IdWTNorm)});
            }
            const TSelectedRows rows = select(sql, p);
            for (size_t i = 0; i < rows.Rows.size(); ++i) {
                const Value &first = rows.Field(i, "DateFirst"), &last = rows.Field(i, "DateLast");
                // Keyed by the norm of the row and not by the one asked for, because an unfiltered
                // read brings rows of many norms.
                wtNorms_[{season, int(qx::db::intOf(rows.Field(i, "IdWTNorm")))}] =
                    WTNormRow{sumOf(rows.Field(i, "QDays")), sumOf(rows.Field(i, "QHours")),
                              first.isNull() ? TDateTime() : first.asDateTime(),
                              last.isNull() ? TDateTime() : last.asDateTime()};
            }
            // Set even when no row came back, so that a missing norm is not asked for again with
            // every card.
            wtNormsRead_.insert({season, IdWTNorm});
        }
        if (auto it = wtNorms_.find({season, IdWTNorm}); it != wtNorms_.end()) out.push_back(it->second);
    }
    return out;
}

Currency TSalaryCalculation::GetWTNormDays(int Id) {
    Currency sum;
    for (const WTNormRow& r : wtNormRows(Id)) sum += r.Days;
    return sum;
}

Currency TSalaryCalculation::GetWTNormHours(int Id) {
    Currency sum;
    for (const WTNormRow& r : wtNormRows(Id)) sum += r.Hours;
    return sum;
}

TDateTime TSalaryCalculation::GetWTNormDateFirst(int Id) {
    TDateTime first;
    // Rows without a first date are passed over; otherwise an empty date could win as the
    // earliest.
    for (const WTNormRow& r : wtNormRows(Id))
        if (!r.First.isEmptyDate() && (first.isEmptyDate() || r.First < first)) first = r.First;
    return first.isEmptyDate() ? noDate() : first;
}

TDateTime TSalaryCalculation::GetWTNormDateLast(int Id) {
    TDateTime last = noDate();
    for (const WTNormRow& r : wtNormRows(Id))
        if (r.Last > last) last = r.Last;
    return last;
}

// Unlike the other two code lookups, this one caches a miss as 0 and shows no message. The callers
// then return zero.
int TSalaryCalculation::idSheetColumnByCode(std::string_view Code) {
    const std::string code = UpperCaseRus(Trim(Code));
    if (auto it = columnByCode_.find(code); it != columnByCode_.end()) return it->second;
    const Value id = selectOne(
                                    "select Id from sl_SheetColumnList where Status >= 0 and Upper(Code) = :Code order by Id",
                                    {{"Code", Value(code)}});
    return columnByCode_[code] = id.isNull() ? 0 : int(qx::db::intOf(id));
}

// Note the order of the arguments: End comes before Begin. A range other than the pay period is
// summed from stored rows; the pay period itself is taken from sheetTime_, and for a row split by
// rate periods it is narrowed to the rate period.
Currency TSalaryCalculation::GetSheetColumnTime(std::string_view List, int Type, TDateTime End, TDateTime Begin) {
    std::vector<int> columns;
    const IdList listed = IdList::ParseStrict(List);
    // Zero ids are dropped, so a list of nothing but zeros returns zero at once, as an empty list
    // does.
    for (int64_t id : listed)
        if (id != 0) columns.push_back(int(id));
    if (columns.empty()) return {};
    Currency sum;
    if (Begin != DateBeginSeason || End != DateEndSeason) {
        const SeasonLists seasons = seasonLists(false, End, Begin);
        for (const auto& [prefix, ids] : {std::pair{std::string(), &seasons.Open}, std::pair{std::string("Arc"), &seasons.Archive}}) {
            if (ids->empty()) continue;
            for (bool earlier : {false, true}) {
                if (earlier && (IsIOSumOnlyOne != 0 || prevKarts_.empty())) continue;
                std::string sql = "select Sum(pa.SheetTime) as T from sl_" + prefix + "EmpKartBySeason eks left outer join sl_" +
                                  prefix + "PersonalAccount pa on pa.IdEmpKartBySeason = eks.Id and ";
                TSqlParamValues p;
                addCondition(sql, p, SQLWhereFromCommaString(idsText(columns), "pa.IdSheetColumn", "Col"));
                sql += " where ";
                if (earlier) {
                    addCondition(sql, p, SQLWhereFromCommaString(prevKarts_, "eks.IdEmployeeKart", "Kart"));
                } else {
                    sql += "eks.IdEmployeeKart = :IdEmployeeKart";
                    p.push_back({"IdEmployeeKart", Value(IdEmployeeKart)});
                }
                sql += " and ";
                addCondition(sql, p, SQLWhereFromCommaString(idsText(*ids), "eks.IdSeason", "Season"));
                // Type 0 adds no condition, so rows of days and of hours are summed together.
                if (Type == 1 || Type == 2) {
                    sql += " and pa.SheetTypeTime = :SheetTypeTime";
                    p.push_back({"SheetTypeTime", Value(Type)});
                }
                sum += sumOf(selectOne(sql, p));
            }
        }
        return sum;
    }
    // The rate period in force, within the card's employment.
    TDateTime m = DateBeginPeriod.isEmptyDate() ? DateBeginSeason : DateBeginPeriod;
    // From here m and t bound the days that count: the rate period, or the whole pay period
    // without one, cut by hire and dismissal. With a rate period of 1 to 15 March and a hire on 10
    // March they are 10 and 15 March.
    if (DateOfEmployment > m) m = DateOfEmployment;
    TDateTime t = DateEndPeriod.isEmptyDate() ? DateEndSeason : DateEndPeriod;
    if (!DateOfDismissal.isEmptyDate() && DateOfDismissal < t) t = DateOfDismissal;
    auto* sheet = salary_.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    // Shares out a column's time to the rate period by its date window. A window wholly inside
    // gives its stored time, one wholly outside gives zero, and one that overlaps in part is
    // counted again from the sheet. A key that is absent or has no window gives zero.
    auto byWindow = [&](const std::string& Key, bool Days) {
        const auto it = sheetTime_.find(Key);
        if (it == sheetTime_.end() || !it->second.HasWindow) return Currency();
        // An open end of the window takes the bound of the range, so an end without a date does
        // not by itself cause a recount.
        const TDateTime b = it->second.Begin.isEmptyDate() ? m : it->second.Begin;
        const TDateTime e = it->second.End.isEmptyDate() ? t : it->second.End;
        if (m <= b && b <= t && m <= e && e <= t) return it->second.Time;
        if (e < m || b > t) return Currency();
        // Only partial overlap gets here. For a window of 10 to 20 March and a rate period of 16
        // to 31 March, the days from 16 to 20 March are asked of the sheet.
        TDateTime from = it->second.Begin, to = it->second.End;
        // An open end is now filled from the employment and the pay period, and the next steps cut
        // it to the rate period.
        if (from.isEmptyDate()) from = std::max(DateOfEmployment, DateBeginSeason);
        if (to.isEmptyDate())
            to = !DateOfDismissal.isEmptyDate() && DateOfDismissal < DateEndSeason ? DateOfDismissal : DateEndSeason;
        if (!DateBeginPeriod.isEmptyDate() && from < DateBeginPeriod) from = DateBeginPeriod;
        if (!DateEndPeriod.isEmptyDate() && to > DateEndPeriod) to = DateEndPeriod;
        // The time sheet service may be absent; the part then cannot be counted and gives zero.
        if (!sheet) return Currency();
        return Days ? sheet->GetWorkDays(IdWTNorm, workHourRows_, from, to)
                    : sheet->GetWorkHours(IdWTNorm, workHourRows_, from, to);
    };
    // The column's full time, whatever its window. A column the card has no time for gives zero.
    auto stored = [&](const std::string& Key) {
        const auto it = sheetTime_.find(Key);
        return it == sheetTime_.end() ? Currency() : it->second.Time;
    };
    for (int c : columns) {
        const std::string day = "D_" + std::to_string(c), hour = "H_" + std::to_string(c);
        if (Type < 0 || Type > 2) {
            ShowError("?????");
            return sum;
        }
        const bool days = Type == 0 || Type == 1, hours = Type == 0 || Type == 2;
        // Time is narrowed by window only for a row that runs by rate periods. Without that check
        // an unsplit row would lose the columns that have no window.
        if (rowSplit_ && days) sum += byWindow(day, true);
        else if (rowSplit_ && hours) sum += byWindow(hour, false);
        else sum += (days ? stored(day) : Currency()) + (hours ? stored(hour) : Currency());
    }
    return sum;
}

Currency TSalaryCalculation::GetSheetColumnDays(int Id) { return GetSheetColumnDaysByList(std::to_string(Id)); }
Currency TSalaryCalculation::GetSheetColumnHours(int Id) { return GetSheetColumnHoursByList(std::to_string(Id)); }
// This and the hours variant use the range in force, so they follow
// SetSeasonCalculationByPrevMonth.
Currency TSalaryCalculation::GetSheetColumnDaysByList(std::string_view List) {
    return GetSheetColumnTime(List, 1, DateEnd, DateBegin);
}
Currency TSalaryCalculation::GetSheetColumnHoursByList(std::string_view List) {
    return GetSheetColumnTime(List, 2, DateEnd, DateBegin);
}
Currency TSalaryCalculation::GetSheetColumnDaysByCode(std::string_view Code) {
    const int id = idSheetColumnByCode(Code);
    return id > 0 ? GetSheetColumnDays(id) : Currency();
}
Currency TSalaryCalculation::GetSheetColumnHoursByCode(std::string_view Code) {
    const int id = idSheetColumnByCode(Code);
    return id > 0 ? GetSheetColumnHours(id) : Currency();
}

// Counts what this card alone was paid under the standing accrual, in working and archive tables,
// in periods that ended before DateBegin. With a limit of 10000 and earlier payments of 3000 and
// 2500 the rest is 4500. The result is not held at zero: an overpaid limit gives a negative rest.
Currency TSalaryCalculation::GetRestOfLimitSumma() {
    // A row that does not come from a standing accrual has no limit to measure, and the result is
    // zero.
    if (IdConstInOut == 0) return {};
    Currency paid;
    for (const char* prefix : {"", "Arc"})
        paid += sumOf(selectOne(
            std::string("select Sum(pa.EndSum) as S from sl_") + prefix + "PersonalAccount pa left outer join sl_" +
                prefix + "EmpKartBySeason eks on eks.Id = pa.IdEmpKartBySeason left outer join sl_SeasonList sl on "
                         "sl.Id = eks.IdSeason where pa.IdConstInOut = :IdConstInOut and sl.DateEnd < :DateBegin and "
                         "eks.IdEmployeeKart = :IdEmployeeKart",
            {{"IdConstInOut", Value(IdConstInOut)},
             {"DateBegin", Value(DateBegin.datePart())},
             {"IdEmployeeKart", Value(IdEmployeeKart)}}));
    const Value limit = selectOne("select LimitSumma from sl_ConstInOutList where Id = :Id",
                                       {{"Id", Value(IdConstInOut)}});
    // A missing accrual or a null limit counts as a limit of zero.
    return sumOf(limit) - paid;
}

// Reads from the row that row_ and rowIndex_ point to. With no row set, any name ends in the error
// branch. A successful call leaves LastError as it was, so its text may belong to an earlier call.
Variant TSalaryCalculation::GetPAValue(const std::string& FieldName) {
    const int at = row_ ? row_->IndexOf(Trim(FieldName)) : -1;
    if (at < 0) {
        LastError = "TSalaryCalculation.GetPAValue: Поле <sl_PersonalAccount." + FieldName + "> не найдено";
        return Variant();
    }
    const Value& v = row_->Rows[rowIndex_][size_t(at)];
    // Integers, fractions and money all reach the script as a double, so scripts meet a single
    // numeric type.
    if (v.is<std::int64_t>() || v.is<double>() || v.is<Currency>()) return Variant(v.asDouble());
    if (v.isDate()) return Variant(v.asDateTime());
    if (v.isText()) return Variant(v.asString());
    return v;
}

// Computed on first use: a negative PercentSickList means not yet known, while zero is a valid
// result and is kept. Code that moves on to other data must make it negative again, or the old
// percent is returned.
Currency TSalaryCalculation::GetPercentSickList() {
    if (PercentSickList >= Currency()) return PercentSickList;
    auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
    // Without a scale, or without the accounts service, the percent of the card itself applies.
    PercentSickList = IdExpScaleSickList <= 0 || !accounts
                          ? kartPercentSickList_
                          : accounts->GetPercentByScale(IdExpScaleSickList, IdExperienceSickList, IdEmployee, DateBegin);
    return PercentSickList;
}

// IsIOSumOnlyOne decides here as it does for the sums, so the date of hire and the sums cover the
// same cards.
TDateTime TSalaryCalculation::GetDateOfEmployment() const {
    return chains_.GetDateOfEmployment(IdEmployeeKart, DateOfEmployment, IsIOSumOnlyOne != 0);
}

// Drops what belongs to one card. If sums or sheet times were left in place, the next card would
// be calculated with those of the previous one.
void TSalaryCalculation::clearCardCaches() {
    sums_.clear();
    sheetTime_.clear();
    workHourRows_.clear();
    kindByCode_.clear();
    columnByCode_.clear();
    ratePeriods_.clear();
    ratePeriodsRead_ = false;
    prevKarts_.clear();
    // row_ is a borrowed pointer, so it must not outlive the rows it points to. rowIndex_ can
    // stay, as GetPAValue uses it only when row_ is set.
    row_ = nullptr;
    rowSplit_ = false;
}

// Includes the card caches, so a new period needs only this call. The period caches survive
// clearCardCaches on purpose, as all cards of the period share them.
void TSalaryCalculation::clearPeriodCaches() {
    clearCardCaches();
    baseByCode_.clear();
    baseKinds_.clear();
    wtNorms_.clear();
    // Has to be cleared together with wtNorms_: marks left without their rows would make
    // wtNormRows skip the read and find no norms.
    wtNormsRead_.clear();
    wtNormCodes_.clear();
    chains_.Clear();
}
