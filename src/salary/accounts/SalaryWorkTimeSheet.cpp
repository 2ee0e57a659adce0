/*
 * Keeps the day rows of a time sheet in sl_PASheetByDays in step with what an editing window
 * holds, and derives worked days and hours from those rows or from a schedule's calendar in
 * sl_OffWorkDays. Settings are read on construction and steer the rest: IsNightHours decides how
 * many numbers of a day are compared, DatSaveSheetByDays which source the sums take. Both forms of
 * WriteSheetByDays and CalcWTNormContents do their work in one transaction that commits last, and
 * turn an exception into ErrorText and false. The windows are reached through
 * SalaryAccountsScreen, the two sheets of a period under one shared lock.
 */
#include "salary/accounts/SalaryWorkTimeSheet.h"

#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryValues.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "salary/payroll/SalarySeasons.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <span>
#include <stdexcept>
#include <map>
#include <functional>
#include <string>

using namespace salary;

namespace {

// The one section under which both ReadSettings and ReadColorSettings look up their values.
constexpr const char* kSection = "ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ";
// Filter for choosing several columns of either sheet type; columns with a negative Status are not
// offered.
constexpr const char* kColumnSetSpec =
    "TableName=SL_SHEETCOLUMNLIST;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;FilterText=Status>=0";
// Ends in an open condition: the reader must append the sheet type, as ReadSettings does with "1"
// for the day column and "2" for the hour column.
constexpr const char* kColumnSpec =
    "TableName=SL_SHEETCOLUMNLIST;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;FilterText=Status>=0 "
    "and TypeOfSheet=";

} // namespace

// Reading at once means the shop's settings object must exist before this service is made, and
// that making the service also writes to the settings cache of Salary.
TSalaryWorkTimeSheet::TSalaryWorkTimeSheet(TShopSalary& Salary) : salary_(Salary) { ReadSettings(); }

// Fields are read first, then adjusted to each other, and five of them are put into the cache as
// text at the end.
void TSalaryWorkTimeSheet::ReadSettings() {
    TcsCommonSetting& s = *salary_.Shop().csCommonSetting;
    AskDivisionList =
        s.ReadBool(kSection, "AskDivisionList", true, "Запрашивать перечень подразделений при вводе табеля");
    IsNightHours = s.ReadBool(kSection, "IsNightHours", false, "Вводить ночные и праздничные часы в табеле");
    // Both column lists are read whatever IsNightHours says; the switch is applied to them further
    // down.
    s.ReadTableSet(kSection, "NightSheetColumnList", NightSheetColumnList, kColumnSetSpec, "",
                   "Перечень колонок табеля <Ночные часы>");
    s.ReadTableSet(kSection, "OutWorkSheetColumnList", OutWorkSheetColumnList, kColumnSetSpec, "",
                   "Перечень колонок табеля <Праздничные, выходные часы>");
    IsSheetByDays = s.ReadBool(kSection, "IsSheetByDays", false, "Вводить табель в разрезе дней");
    // With the default year 3000 no ordinary period reaches the date, so worked() takes its sums
    // from the schedule. The time is cut off because the date is compared with a period's start: a
    // setting of 01.03 at 10:00 would otherwise leave out the period that begins on 01.03 at
    // midnight.
    DatSaveSheetByDays = s.ReadDate(kSection, "DatSaveSheetByDays", TDateTime::fromDate(3000, 1, 1),
                                    "Хранить табель в разрезе дней начиная с (дата)")
                             .datePart();
    AskSheetColumnList =
        s.ReadBool(kSection, "AskSheetColumnList", true, "Запрашивать перечень колонок табеля при вводе табеля");
    // 0 stands for a column not chosen, here and for the hours; the check at the end of the method
    // relies on it.
    WorkDaySheetColumn = s.ReadTableValue(kSection, "WorkDaySheetColumn", std::string(kColumnSpec) + "1", 0,
                                          "Колонка табеля <Рабочие дни>");
    WorkHourSheetColumn = s.ReadTableValue(kSection, "WorkHourSheetColumn", std::string(kColumnSpec) + "2", 0,
                                           "Колонка табеля <Рабочие часы>");
    LetChangeTimeInCalc =
        s.ReadBool(kSection, "LetChangeTimeInCalc", false, "Разрешено изменять время по табелю в алгоритме расчета");
    IsOffWorkByWTNorm =
        s.ReadBool(kSection, "IsOffWorkByWTNorm", false, "Выходные и праздники настраивать по каждому графику отдельно");
    // Emptied here so that code looking only at the lists finds no night or holiday columns while
    // such hours are not entered.
    if (!IsNightHours) {
        NightSheetColumnList.clear();
        OutWorkSheetColumnList.clear();
    }
    // A date left empty keeps no period by days.
    if (DatSaveSheetByDays.isEmptyDate()) DatSaveSheetByDays = TDateTime::fromDate(3000, 1, 1);
    // The cache holds text: flags as "1" or "0", column ids as decimal numbers.
    TSortedList& cache = salary_.SettingsCache;
    cache.SetString("AskDivisionList", flagText(AskDivisionList));
    cache.SetString("AskSheetColumnList", flagText(AskSheetColumnList));
    cache.SetString("LetChangeTimeInCalc", flagText(LetChangeTimeInCalc));
    cache.SetString("WorkDaySheetColumn", std::to_string(WorkDaySheetColumn));
    cache.SetString("WorkHourSheetColumn", std::to_string(WorkHourSheetColumn));
    // Only a message: the settings stay as read and the service goes on with a column id of 0.
    if (IsSheetByDays && (WorkDaySheetColumn == 0 || WorkHourSheetColumn == 0))
        ShowInfo("При использовании табеля в разрезе дней нужно указывать обе колонки рабочих дней: по дням и часам");
}

// Kept apart from ReadSettings, and since it can run at a time when another setting group is
// current, it switches to the salary group itself for the length of the call.
void TSalaryWorkTimeSheet::ReadColorSettings() {
    TcsCommonSetting& s = *salary_.Shop().csCommonSetting;
    // Puts the previous setting group back when the method is left, also by an exception from one
    // of the reads. Without it later reads of other code would go to the salary group.
    struct GroupBack {
        TcsCommonSetting& settings;
        int old;
        ~GroupBack() { settings.IdSettingGroup = old; }
    } back{s, s.IdSettingGroup};
    // Must follow the guard above, which has to capture the old group before it is replaced.
    s.IdSettingGroup = salary_.GetIdSettingGroup();
    ColorWorkDay = s.ReadColor(kSection, "ColorWorkDay", 0xF0CAA6, "Оформление табеля. Цвет фона рабочих дней");
    ColorOffWorkDay = s.ReadColor(kSection, "ColorOffWorkDay", 0x0000FF,
                                  "Оформление табеля. Цвет фона выходных, праздничных дней");
    ColorFontReadOnly = s.ReadColor(kSection, "ColorFontReadOnly", 0xFF0000,
                                    "Оформление табеля. Цвет шрифта данных, запрещенных к редактированию");
    ColorFontEmpty =
        s.ReadColor(kSection, "ColorFontEmpty", kColorGrayText, "Оформление табеля. Цвет шрифта данных с часами=0");
    ColorFontROEmpty =
        s.ReadColor(kSection, "ColorFontROEmpty", kColor3DLight,
                    "Оформление табеля. Цвет шрифта данных, запрещенных к редактированию с часами=0");
    ColorFontNotWork = s.ReadColor(kSection, "ColorFontNotWork", kColor3DLight,
                                   "Оформление табеля. Цвет фона дней уволенных и непринятых дней");
}

// ---------------------------------------------------------------------------
// The day cache of one schedule

void TSalaryWorkTimeSheet::LoadWTNormDays(int IdWTNorm, TSortedList& DayList, std::vector<std::string>& OffDayList) {
    // The list holds two sorts of keys: a date "dd.mm.yyyy" with the hours of that working day,
    // and the schedule's id with its default hours. A date contains dots and an id does not, so
    // they cannot collide. The id key also tells whose days are loaded: a call for the same
    // schedule returns at once, a call for another one empties both lists and loads anew.
    const std::string norm = std::to_string(IdWTNorm);
    if (DayList.IndexOfKey(norm) >= 0) return;
    DayList.Clear();
    OffDayList.clear();
    const std::string database = salary_.Shop().DatabaseName();
    const TSelectedRows days =
        SelectRows(database, "select Dat, NHour, TypeOff from sl_OffWorkDays where IdWTNorm = :IdWTNorm and Status >= 0",
                   {{"IdWTNorm", qx::db::Value(IdWTNorm)}});
    for (size_t i = 0; i < days.Rows.size(); ++i) {
        const std::string date = FormatDateTime("dd.mm.yyyy", dateOf(days.Field(i, "Dat")));
        // Only type 0 brings hours into DayList. Types 2 and 1 go to OffDayList, the first as the
        // bare date, the second with a "В" in front, so a reader can tell them apart by the first
        // character.
        switch (intOf(days.Field(i, "TypeOff"))) {
        case 0: DayList.SetString(date, moneyOf(days.Field(i, "NHour")).toString()); break;
        case 2: OffDayList.push_back(date); break;
        case 1: OffDayList.push_back("В" + date); break;
        default: break;
        }
    }
    // The order is that of the text, not of the calendar: 01.02.2024 stands before 02.01.2024, and
    // the entries with "В" follow the bare dates. It suits a search for an exact entry, not a walk
    // through the days in time.
    std::sort(OffDayList.begin(), OffDayList.end());
    const qx::db::Value hours = SelectOneValue(database, "select NHour from sl_WTNormList where Id = :IdWTNorm",
                                               {{"IdWTNorm", qx::db::Value(IdWTNorm)}});
    // Set last, because this key marks the cache as loaded: if one of the reads above raises, the
    // key is missing and the next call loads again.
    DayList.SetString(norm, moneyOf(hours).toString());
}

// The day's own hours win, else the schedule's default. With a default of 8 and 7 stored for
// 30.12.2024, that day gives 7 and a day without an entry gives 8; an own value of 0 also falls
// through to the default. OffDayList is not consulted here, so a caller that must tell days off
// has to look there itself.
Currency TSalaryWorkTimeSheet::GetNormHoursOfDay(const TSortedList& DayList, int IdWTNorm, TDateTime Date) {
    const Currency own = Currency::parse(DayList.GetString(FormatDateTime("dd.mm.yyyy", Date))).value_or(Currency());
    if (!own.isZero()) return own;
    return Currency::parse(DayList.GetString(std::to_string(IdWTNorm))).value_or(Currency());
}

// ---------------------------------------------------------------------------
// Writing a time sheet by days

namespace {

// The numbers of a day value: two (hours, days) or six (with the night and
// holiday ones); anything that is no number reads as 0.
std::vector<Currency> dayNumbers(std::string_view Value) {
    // Splits at the commas in the order of kDayFields. "8,1" gives 8 and 1; "8" gives 8 and 0;
    // "8,1,2" has more than two items and is filled up to 8, 1, 2, 0, 0, 0.
    std::vector<Currency> out;
    size_t from = 0;
    // The bound includes the end of the text, so an empty value or one ending in a comma still
    // yields a last item, read as 0.
    while (from <= Value.size()) {
        const size_t comma = Value.find(',', from);
        const std::string_view item = Value.substr(from, comma == std::string_view::npos ? Value.npos : comma - from);
        out.push_back(Currency::parse(Trim(std::string(item))).value_or(Currency()));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    // Cuts as well as pads: items after the sixth are dropped, and callers can count on exactly
    // two or six numbers.
    out.resize(out.size() > 2 ? 6 : 2);
    return out;
}

// The order is a contract. The position of a name is the index of its number in a day value, in
// TDayRow::Numbers and in the select lists below, and the first two are the ones compared when
// night hours are off.
constexpr const char* kDayFields[] = {"NHour", "NDay", "NHourNight", "NDayNight", "NHourOutWork", "NDayOutWork"};

} // namespace

// Makes the rows of Entries between the dates equal to SheetDayValues, whose keys are "<entry
// id>_<dd.mm.yyyy>". A row without a key is deleted, a differing one updated, a key without a row
// inserted. Keys must lie within Entries and the dates: a row outside them is not read, so its key
// would be inserted as a new row. After success the keys that found a row have left the list, the
// others remain; when an error is caught before the commit, the list is as it was.
bool TSalaryWorkTimeSheet::WriteSheetByDays(const IdList& Entries, TDateTime DateBegin, TDateTime DateEnd,
                                            TSortedList& SheetDayValues, std::string& ErrorText,
                                            const std::function<void(int Done, int Total)>& Progress, int* Written) {
    ErrorText.clear();
    if (Written) *Written = 0;
    // Counted apart from *Written, which gets the number only after the commit; a call that fails
    // before it leaves 0 there.
    int written = 0;
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        OwnGlobalTransaction tx(shop.Connection());
        // Each statement prepared once for all the days; the keys taken are
        // marked and leave the list at the end (deleting them one by one
        // moved the rest of the list each time).
        TPreparedStatements run(database);
        // Runs parallel to the positions in SheetDayValues, so that list must not gain or lose a
        // key until the marks have been used at the end.
        std::vector<bool> taken(size_t(SheetDayValues.Count()), false);
        // Without entries no row is read, compared or deleted, and the values go straight to the
        // insertion below.
        if (!Entries.Empty()) {
            // The rows of the entries, read by runs of close ids: a range
            // of the key's index costs one lookup, where a condition of
            // many ids is weighed again for every row read. The rows of
            // other entries a range takes in are left out here.
            std::vector<int64_t> ids = Entries.Ids();
            // Ascending ids without repeats are needed twice: the runs are found from the
            // difference of neighbours, and the filter is a binary search.
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            std::string sql = "select Id, IdPersonalAccount, Dat, NHour, NDay, NHourNight, NDayNight, NHourOutWork, "
                              "NDayOutWork from sl_PASheetByDays where IdPersonalAccount >= :First and "
                              "IdPersonalAccount <= :Last";
            TSqlParamValues dates;
            // An absent date leaves its side of the range open. The parameters are collected once
            // and copied for each run.
            if (!noDate(DateBegin)) {
                sql += " and Dat >= :DateBegin";
                dates.emplace_back("DateBegin", dateValue(DateBegin));
            }
            if (!noDate(DateEnd)) {
                sql += " and Dat <= :DateEnd";
                dates.emplace_back("DateEnd", dateValue(DateEnd));
            }
            TSelectedRows rows;
            constexpr int64_t kGap = 8;
            for (size_t from = 0; from < ids.size();) {
                // Extends the run while the step to the next id is at most 8. Ids 5, 7, 12, 40
                // give the ranges 5 to 12 and 40 to 40, as the steps are 2, 5 and 28. Afterwards
                // "to" is one past the run, hence the last id is at to - 1.
                size_t to = from + 1;
                while (to < ids.size() && ids[to] - ids[to - 1] <= kGap) ++to;
                TSqlParamValues params = dates;
                params.emplace_back("First", qx::db::Value(ids[from]));
                params.emplace_back("Last", qx::db::Value(ids[to - 1]));
                TSelectedRows part = run.Select(sql, params);
                // The rows are later read by column name, so the collected set needs the names;
                // each run uses the same statement, so those of the first will do.
                if (rows.Columns.empty()) rows.Columns = part.Columns;
                const size_t entryColumn = size_t(part.IndexOf("IdPersonalAccount"));
                // Searching the slice of this run is enough, as the ranges do not overlap and a
                // row can come only from its own run.
                for (auto& r : part.Rows)
                    if (std::binary_search(ids.begin() + long(from), ids.begin() + long(to),
                                           r.at(entryColumn).asInt64()))
                        rows.Rows.push_back(std::move(r));
                from = to;
            }
            // The runs are collected before any row is handled, which gives Progress its total.
            // The count covers stored rows only; the insertions that follow are not reported.
            const int total = int(rows.Rows.size());
            for (int i = 0; i < total; ++i) {
                if (Progress) Progress(i + 1, total);
                const qx::db::Value& id = rows.Field(size_t(i), "Id");
                // Must be spelled exactly as the caller's keys, for example "125_03.02.2024". The
                // time of the stored date is dropped, so it does not keep a row from its day.
                const std::string key = std::to_string(rows.Field(size_t(i), "IdPersonalAccount").asInt64()) + "_" +
                                        FormatDateTime("dd.mm.yyyy", dateOf(rows.Field(size_t(i), "Dat")));
                const int at = SheetDayValues.IndexOfKey(key);
                // Two cases end in deletion: the day is no longer in the sheet, or an earlier row
                // of the same entry and day has already taken the value.
                if (at < 0 || taken[size_t(at)]) {
                    run.Exec("delete from sl_PASheetByDays where Id = :Id", {{"Id", id}});
                    ++written;
                    continue;
                }
                const std::vector<Currency> numbers = dayNumbers(SheetDayValues.StringAt(at));
                // Marked before the comparison, since an unchanged day must also be kept out of
                // the insertion below.
                taken[size_t(at)] = true;
                // Night and holiday numbers count only while the sheet
                // takes them; a value of two numbers zeroes them.
                const size_t compared = IsNightHours ? 6 : 2;
                bool same = true;
                for (size_t f = 0; f < compared && same; ++f) {
                    const Currency now = f < numbers.size() ? numbers[f] : Currency();
                    same = moneyOf(rows.Field(size_t(i), kDayFields[f])) == now;
                }
                // An unchanged row costs no statement and is not counted as written.
                if (same) continue;
                TSqlParamValues values = {{"Id", id}};
                // Once a compared number differs, all six columns are written, those missing from
                // a short value as 0.
                for (size_t f = 0; f < 6; ++f)
                    values.emplace_back(kDayFields[f], qx::db::Value(f < numbers.size() ? numbers[f] : Currency()));
                run.Exec("update sl_PASheetByDays set NHour = :NHour, NDay = :NDay, NHourNight = :NHourNight, "
                         "NDayNight = :NDayNight, NHourOutWork = :NHourOutWork, NDayOutWork = :NDayOutWork "
                         "where Id = :Id",
                         values);
                ++written;
            }
        }
        // The values left are days without a row.
        for (int i = 0; i < SheetDayValues.Count(); ++i) {
            // What has no mark found no stored row and is a candidate for insertion.
            if (taken[size_t(i)]) continue;
            const std::string& key = SheetDayValues.NameAt(i);
            const size_t bar = key.find('_');
            const std::optional<TDateTime> date =
                bar == std::string::npos ? std::nullopt : ParseDateTime(key.substr(bar + 1));
            int64_t entry = 0;
            const char* first = key.data();
            const auto parsed = std::from_chars(first, first + (bar == std::string::npos ? 0 : bar), entry);
            // The whole part before the bar must be a positive number, so "12a_03.02.2024" is
            // refused. A key without a bar has no date and stops at the first test, before the
            // bar's position is used. One bad key raises and with it nothing of the call is
            // committed; that holds for a day of zeros too, as the key is checked first.
            if (!date || bar == 0 || parsed.ec != std::errc() || parsed.ptr != first + bar || entry <= 0)
                throw std::invalid_argument("Неверный ключ дня табеля: '" + key + "'");
            const std::vector<Currency> numbers = dayNumbers(SheetDayValues.StringAt(i));
            // A day of zeros is not stored, since a missing row adds the same to a sum. This holds
            // for new days only: a day that has a row keeps it, updated to zeros.
            bool zero = true;
            for (const Currency& n : numbers) zero = zero && n.isZero();
            if (zero) continue;
            TSqlParamValues values = {{"Id", qx::db::Value(shop.idGenerator().NextId("sl_PASheetByDays"))},
                                      {"IdPersonalAccount", qx::db::Value(int64_t(entry))},
                                      {"Dat", dateValue(*date)}};
            for (size_t f = 0; f < 6; ++f)
                values.emplace_back(kDayFields[f], qx::db::Value(f < numbers.size() ? numbers[f] : Currency()));
            run.Exec("insert into sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay, NHourNight, "
                     "NDayNight, NHourOutWork, NDayOutWork) values (:Id, :IdPersonalAccount, :Dat, :NHour, "
                     ":NDay, :NHourNight, :NDayNight, :NHourOutWork, :NDayOutWork)",
                     values);
            ++written;
        }
        tx.commit();
        if (Written) *Written = written;
        // Built only after the commit, so that an error in the statements leaves the caller its
        // full list.
        TSortedList rest;
        for (int i = 0; i < SheetDayValues.Count(); ++i)
            if (!taken[size_t(i)]) rest.SetString(SheetDayValues.NameAt(i), SheetDayValues.StringAt(i));
        SheetDayValues = std::move(rest);
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

namespace {

// The squares of the versions' low parts: a transaction older than the
// rows' last writer that rewrites some of them after they were read can
// leave the sum of their versions as it was (its number halfway between
// theirs), but not the sum of their squares too while the versions lie
// within 65,536 of each other. Each square stays below 2^32, so their sum
// is exact for any run of rows a sheet has.
constexpr int64_t kVersionLow = 65536;
// Must take the same remainder as Add does, else the stored marks and those of the database would
// not match. With versions 10 and 20, a rewrite of both rows by transaction 15 keeps the sum at
// 30, but the squares fall from 500 to 450.
const std::string kVersionSquares = "sum(mod(RDB$RECORD_VERSION, " + std::to_string(kVersionLow) +
                                    ") * mod(RDB$RECORD_VERSION, " + std::to_string(kVersionLow) + "))";

} // namespace

// Adds a row read to its entry and keeps the entry's rows as one unbroken stretch of Rows, given
// by First and Count, because they are handed out as a span. If entry 5 has rows 0 and 1, entry 7
// row 2, and another row of 5 arrives, rows 0 and 1 are copied to 3 and 4 and the new one lands at
// 5: First 3, Count 3. The old places stay behind unused.
void TSalaryWorkTimeSheet::TReadDayRows::Add(int64_t Entry, const TDayRow& Row, int64_t Version) {
    const auto [at, added] = Entries.try_emplace(Entry);
    TEntry& e = at->second;
    if (added) {
        e.First = Rows.size();
    } else if (e.First + e.Count != Rows.size()) {
        // Its rows come apart from the ones before: those move to the end.
        const size_t first = Rows.size();
        // Goes by index because appending can move the storage of Rows. The marks below are not
        // touched by the move, as they grow once per row added.
        for (size_t i = 0; i < e.Count; ++i) Rows.push_back(Rows[e.First + i]);
        e.First = first;
    }
    Rows.push_back(Row);
    ++e.Count;
    // These marks are the counterpart of the aggregates the map form of WriteSheetByDays selects.
    // A change to one of them has to be made on both sides, or unchanged entries would be read
    // again.
    e.SumId += Row.Id;
    e.SumVersion += Version;
    const int64_t low = Version % kVersionLow;
    e.SumVersionSquares += low * low;
    e.MaxVersion = std::max(e.MaxVersion, Version);
}

// The entries hold positions in Rows, so the two are emptied together; spans taken from Rows
// before must not be used afterwards.
void TSalaryWorkTimeSheet::TReadDayRows::clear() {
    Rows = {};
    Entries.clear();
}

// Makes the stored rows of each entry in Days equal to its list, whatever their dates: an entry
// with an empty list loses its rows, one not in Days is left alone. Each list must be in ascending
// order of date, as rows are matched to it by binary search. Read saves reading the rows again,
// but is relied on only where its marks still agree with the database.
bool TSalaryWorkTimeSheet::WriteSheetByDays(const std::map<int64_t, TEntryDays>& Days, const TReadDayRows& Read,
                                            std::string& ErrorText) {
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        // Opened before the marks are checked, so that the check, the reading and the writing
        // belong to one transaction.
        OwnGlobalTransaction tx(shop.Connection());
        TPreparedStatements run(database);
        std::vector<int64_t> ids;
        ids.reserve(Days.size());
        // The map yields its keys ascending and without repeats, which is the order the runs need.
        for (const auto& [entry, days] : Days) ids.push_back(entry);
        // The rows of each entry: those read before while the marks of the
        // database still match them, else read now. Both by runs of close
        // ids, as the list form reads them.
        std::map<int64_t, std::vector<TDayRow>> fresh;  // read now
        // Holds views, not rows: into Read for entries that stand as read, into "fresh" for the
        // others. Neither may change once its views are taken.
        std::map<int64_t, std::span<const TDayRow>> rowsOf;
        std::vector<int64_t> stale;
        // Calls Run with the first and last id of each run of close ids. Ids 3, 4, 11, 30 give (3,
        // 11) and (30, 30). Ids must be sorted, and the callee has to cope with other entries
        // lying inside the range.
        const auto runs = [&](const std::vector<int64_t>& Ids, const std::function<void(int64_t, int64_t)>& Run) {
            constexpr int64_t kGap = 8;
            for (size_t from = 0; from < Ids.size();) {
                size_t to = from + 1;
                while (to < Ids.size() && Ids[to] - Ids[to - 1] <= kGap) ++to;
                Run(Ids[from], Ids[to - 1]);
                from = to;
            }
        };
        {
            // An entry that was not read before has no marks to compare and goes straight to those
            // to be read.
            std::vector<int64_t> known;
            for (const int64_t id : ids)
                (Read.Entries.count(id) ? known : stale).push_back(id);
            // Count, sum of ids, sum and largest of versions, sum of squares.
            std::map<int64_t, std::array<int64_t, 5>> marks;
            runs(known, [&](int64_t First, int64_t Last) {
                // The marks of the whole run first, in one row: when they are
                // those of every entry read within its ids, no row of the run
                // was added, removed or rewritten, and the rows need not be
                // grouped by entry (most of the check's time).
                std::array<int64_t, 5> expected{};
                // Takes in entries of Read that are not in Days as well, because the query sums
                // over the full id range. Rows in the range of an entry Read does not hold make
                // the totals differ, and the check by entry decides.
                for (auto it = Read.Entries.lower_bound(First); it != Read.Entries.end() && it->first <= Last; ++it) {
                    expected[0] += int64_t(it->second.Count);
                    expected[1] += it->second.SumId;
                    expected[2] += it->second.SumVersion;
                    expected[3] = std::max(expected[3], it->second.MaxVersion);
                    expected[4] += it->second.SumVersionSquares;
                }
                // RDB$RECORD_VERSION is Firebird's number of the transaction that last wrote the
                // row, so a rewritten row shows up in the sums even if its values are the same.
                const TSelectedRows all = run.Select(
                    "select count(*), sum(cast(Id as double precision)), sum(RDB$RECORD_VERSION), "
                    "max(RDB$RECORD_VERSION), " + kVersionSquares +
                        " from sl_PASheetByDays where IdPersonalAccount >= :First and IdPersonalAccount <= :Last",
                    {{"First", qx::db::Value(First)}, {"Last", qx::db::Value(Last)}});
                if (all.Rows.size() == 1) {
                    const auto& row = all.Rows.front();
                    // Over no rows the count is 0 but sums and maximum are NULL; read as 0 they
                    // match the expected zeros of a run without rows.
                    const auto number = [](const qx::db::Value& V) { return V.isEmpty() ? int64_t(0) : V.asInt64(); };
                    const std::array<int64_t, 5> now{row[0].asInt64(), number(row[1]), number(row[2]), number(row[3]),
                                                     number(row[4])};
                    if (now == expected) {
                        // Walks "known" rather than Read.Entries: only the entries to be written
                        // need their rows.
                        for (auto id = std::lower_bound(known.begin(), known.end(), First);
                             id != known.end() && *id <= Last; ++id)
                            rowsOf[*id] = Read.RowsOf(Read.Entries.at(*id));
                        return;
                    }
                }
                const TSelectedRows r = run.Select(
                    "select IdPersonalAccount, count(*), sum(cast(Id as double precision)), sum(RDB$RECORD_VERSION), "
                    "max(RDB$RECORD_VERSION), " + kVersionSquares +
                        " from sl_PASheetByDays where IdPersonalAccount >= :First and IdPersonalAccount <= :Last "
                        "group by IdPersonalAccount",
                    {{"First", qx::db::Value(First)}, {"Last", qx::db::Value(Last)}});
                // The same order as in "expected": count, sum of ids, sum of versions, largest
                // version, sum of squares.
                for (const auto& row : r.Rows)
                    marks[row[0].asInt64()] = {row[1].asInt64(), row[2].asInt64(), row[3].asInt64(), row[4].asInt64(),
                                               row[5].asInt64()};
            });
            for (const int64_t id : known) {
                if (rowsOf.count(id)) continue;  // its run stands as read
                const TReadDayRows::TEntry& before = Read.Entries.at(id);
                const auto m = marks.find(id);
                // An entry missing from the grouped result has no rows now. Five zeros then differ
                // from the marks of an entry that had rows, which sends it to be read again.
                const std::array<int64_t, 5> now = m == marks.end() ? std::array<int64_t, 5>{} : m->second;
                if (now == std::array<int64_t, 5>{int64_t(before.Count), before.SumId, before.SumVersion,
                                                   before.MaxVersion, before.SumVersionSquares})
                    rowsOf[id] = Read.RowsOf(before);
                else
                    stale.push_back(id);
            }
            // The changed entries were appended after the ones not read before, so the order has
            // to be restored for the runs and the binary search.
            std::sort(stale.begin(), stale.end());
        }
        runs(stale, [&](int64_t First, int64_t Last) {
            const TSelectedRows r =
                run.Select("select Id, IdPersonalAccount, Dat, NHour, NDay, NHourNight, NDayNight, NHourOutWork, "
                           "NDayOutWork from sl_PASheetByDays where IdPersonalAccount >= :First and "
                           "IdPersonalAccount <= :Last",
                           {{"First", qx::db::Value(First)}, {"Last", qx::db::Value(Last)}});
            for (const auto& row : r.Rows) {
                const int64_t entry = row[1].asInt64();
                // The range also returns rows of entries between the wanted ids; those are already
                // covered by Read or not part of this save.
                if (!std::binary_search(stale.begin(), stale.end(), entry)) continue;
                TDayRow d{row[0].asInt64(), dateOf(row[2]), {}};
                // Depends on the select list: the six numbers start at column 3 and follow the
                // order of kDayFields.
                for (size_t f = 0; f < 6; ++f) d.Numbers[f] = moneyOf(row[3 + f]);
                fresh[entry].push_back(d);
            }
        });
        // Night and holiday numbers count only while the sheet takes them.
        const size_t compared = IsNightHours ? 6 : 2;
        // Appends the six numbers to the given parameters. The list is taken by value, so the
        // caller can pass a temporary and use the result directly.
        const auto params = [](TSqlParamValues Values, const TDayNumbers& N) {
            for (size_t f = 0; f < 6; ++f) Values.emplace_back(kDayFields[f], qx::db::Value(N[f]));
            return Values;
        };
        // Done only after all rows are in, since a vector that still grows could move its rows
        // away from under the span.
        for (const auto& [entry, rows] : fresh) rowsOf[entry] = rows;
        const auto byId = [](const TDayRow& A, const TDayRow& B) { return A.Id < B.Id; };
        // These three buffers live outside the loop and are refilled for each entry or day, which
        // keeps their memory from one to the next.
        std::vector<bool> taken;
        std::vector<TDayRow> sorted;
        TSqlParamValues differ;  // the numbers of a day that differ, its room kept for the next
        for (const auto& [entry, days] : Days) {
            // An entry without a stored row has no view here; its empty span sends each of its
            // days that is not all zeros to the insertion.
            const auto found = rowsOf.find(entry);
            std::span<const TDayRow> rows = found == rowsOf.end() ? std::span<const TDayRow>() : found->second;
            // A second row of a day goes: the first by id keeps the value.
            if (!std::is_sorted(rows.begin(), rows.end(), byId)) {
                // The span is read-only, so sorting needs a copy. The view of this entry then
                // points into "sorted", which the next entry may overwrite.
                sorted.assign(rows.begin(), rows.end());
                std::sort(sorted.begin(), sorted.end(), byId);
                rows = sorted;
            }
            taken.assign(days.size(), false);
            for (const TDayRow& row : rows) {
                const auto at = std::lower_bound(days.begin(), days.end(), row.Dat,
                                                 [](const auto& D, TDateTime Date) { return D.first < Date; });
                const size_t i = size_t(at - days.begin());
                // The row goes when its date lies after the last day, when the nearest day is
                // another date, or when a row with a lower id has taken the day.
                if (at == days.end() || at->first != row.Dat || taken[i]) {
                    run.Exec("delete from sl_PASheetByDays where Id = :Id", {{"Id", qx::db::Value(row.Id)}});
                    continue;
                }
                taken[i] = true;
                bool same = true;
                for (size_t f = 0; f < compared && same; ++f) same = row.Numbers[f] == at->second[f];
                if (same) continue;
                // Only the numbers that differ are written: a day usually
                // changes in its hours and days alone.
                differ.clear();
                // Looks at all six numbers even if only two were compared: with night hours off, a
                // difference in the night numbers alone leaves the row as it is, but is written
                // along once hours or days differ. The list cannot be empty here, as a compared
                // number differed.
                for (size_t f = 0; f < 6; ++f)
                    if (row.Numbers[f] != at->second[f]) differ.emplace_back(kDayFields[f], qx::db::Value(at->second[f]));
                run.UpdateById("sl_PASheetByDays", differ, qx::db::Value(row.Id));
            }
            // Days that found no row are inserted unless all their numbers are zero; a row whose
            // day fell to zeros was updated above and stays.
            for (size_t i = 0; i < days.size(); ++i) {
                if (taken[i]) continue;
                bool zero = true;
                for (const Currency& n : days[i].second) zero = zero && n.isZero();
                if (zero) continue;
                run.Exec("insert into sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay, NHourNight, "
                         "NDayNight, NHourOutWork, NDayOutWork) values (:Id, :IdPersonalAccount, :Dat, :NHour, "
                         ":NDay, :NHourNight, :NDayNight, :NHourOutWork, :NDayOutWork)",
                         params({{"Id", qx::db::Value(shop.idGenerator().NextId("sl_PASheetByDays"))},
                                 {"IdPersonalAccount", qx::db::Value(entry)},
                                 {"Dat", dateValue(days[i].first)}},
                                days[i].second));
            }
        }
        // Read is not refreshed. Rows written here carry a new version, so a later call with the
        // same Read finds their marks changed and reads those entries again.
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Sums Field from one of two sources: the sheet's rows, if ids are given and the period begins on
// or after DatSaveSheetByDays, else the calendar of the schedule. With that setting at 01.03.2024,
// a period from 01.03 is summed from the sheet and one from 01.02 from the calendar. Field becomes
// part of the statement, so it must be a column name fixed in the code, as in the two callers.
Currency TSalaryWorkTimeSheet::worked(const char* Field, int IdWTNorm, std::string_view RowIdList, TDateTime DateBegin,
                                      TDateTime DateEnd) {
    const std::string database = salary_.Shop().DatabaseName();
    TSqlParamValues params = {{"DateBegin", dateValue(DateBegin)}, {"DateEnd", dateValue(DateEnd)}};
    const TSqlCondition rows = SQLWhereFromCommaString(RowIdList, "IdPersonalAccount", "Row");
    if (!rows.Empty() && !DateBegin.isEmptyDate() && DatSaveSheetByDays <= DateBegin) {
        params.insert(params.end(), rows.Params.begin(), rows.Params.end());
        return moneyOf(SelectOneValue(database,
                                      std::string("select Sum(") + Field + ") from SL_PASHEETBYDAYS where " +
                                          rows.Text + " and Dat >= :DateBegin and Dat <= :DateEnd",
                                      params));
    }
    // The calendar needs both ends of the period; without one of them the result is 0.
    if (DateBegin.isEmptyDate() || DateEnd.isEmptyDate()) return Currency();
    // Bound only now because the statement on the sheet's rows has no such parameter.
    params.emplace_back("IdWTNorm", qx::db::Value(IdWTNorm));
    // A working day counts once, whatever its hours.
    const std::string what = std::string(Field) == "NDay" ? "Sum(1)" : "Sum(NHour)";
    // Days off and working days without hours are left out. For 20 days of 8 hours and one of 7,
    // "NDay" gives 21 and "NHour" gives 167.
    return moneyOf(SelectOneValue(database,
                                  "select " + what +
                                      " from SL_OFFWORKDAYS where Status >= 0 and NHour > 0 and TypeOff = 0 and Dat "
                                      ">= :DateBegin and Dat <= :DateEnd and IdWTNorm = :IdWTNorm",
                                  params));
}

// From the sheet this is the sum of NDay, which may hold parts of a day; from the calendar it is a
// count of whole days.
Currency TSalaryWorkTimeSheet::GetWorkDays(int IdWTNorm, std::string_view RowIdList, TDateTime DateBegin,
                                           TDateTime DateEnd) {
    return worked("NDay", IdWTNorm, RowIdList, DateBegin, DateEnd);
}

Currency TSalaryWorkTimeSheet::GetWorkHours(int IdWTNorm, std::string_view RowIdList, TDateTime DateBegin,
                                            TDateTime DateEnd) {
    return worked("NHour", IdWTNorm, RowIdList, DateBegin, DateEnd);
}

// Counts the days of type 2, those LoadWTNormDays lists without a prefix. It looks at the calendar
// alone, whether or not the period has a sheet by days.
Currency TSalaryWorkTimeSheet::GetHolidayCount(int IdWTNorm, TDateTime DateBegin, TDateTime DateEnd) {
    if (DateBegin.isEmptyDate() || DateEnd.isEmptyDate()) return Currency();
    return moneyOf(SelectOneValue(
        salary_.Shop().DatabaseName(),
        "select Sum(1) from SL_OFFWORKDAYS where Status >= 0 and TypeOff = 2 and Dat >= "
        ":DateBegin and Dat <= :DateEnd and IdWTNorm = :IdWTNorm",
        {{"DateBegin", dateValue(DateBegin)}, {"DateEnd", dateValue(DateEnd)}, {"IdWTNorm", qx::db::Value(IdWTNorm)}}));
}

// Rolls the calendar up into the totals of the period: one row per schedule in sl_WTNormContents,
// and the first and last working day in sl_SeasonList.
bool TSalaryWorkTimeSheet::CalcWTNormContents(int IdSeason, TDateTime DateBegin, TDateTime DateEnd,
                                               std::string& ErrorText) {
    ErrorText.clear();
    // Returns false with an empty ErrorText, so a caller tells "not applicable" from a failure by
    // the text.
    if (!KeptByDays(DateBegin)) return false;
    // Its default state, zeros and empty dates, is what a schedule without a working day in the
    // period gets.
    struct Summary {
        Currency days, hours;
        TDateTime first, last;
    };
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        OwnGlobalTransaction tx(shop.Connection());
        // No result is looked at, so a refusal can reach the caller only as an exception, which
        // becomes ErrorText below.
        RequireSeasonNotClosed(shop.Connection(), IdSeason);
        // The days GetWorkDays counts: working days with hours, not closed.
        const TSelectedRows days =
            SelectRows(database,
                       "select IdWTNorm, Min(Dat) as DateFirst, Max(Dat) as DateLast, Sum(NHour) as CountHour, "
                       "Count(*) as CountDay from sl_OffWorkDays where Dat >= :DateBegin and Dat <= :DateEnd and "
                       "Status >= 0 and TypeOff = 0 and NHour > 0 group by IdWTNorm",
                       {{"DateBegin", dateValue(DateBegin)}, {"DateEnd", dateValue(DateEnd)}});
        std::map<int, Summary> bySchedule;
        TDateTime first, last;
        for (size_t i = 0; i < days.Rows.size(); ++i) {
            Summary s{Currency(days.Field(i, "CountDay").asInt64()),
                      moneyOf(days.Field(i, "CountHour")),
                      dateOf(days.Field(i, "DateFirst")), dateOf(days.Field(i, "DateLast"))};
            // The earliest start and latest end over all schedules: with 09.01 to 31.01 for one
            // and 08.01 to 30.01 for another, the period gets 08.01 and 31.01.
            if (first.isEmptyDate() || s.first < first) first = s.first;
            if (last.isEmptyDate() || last < s.last) last = s.last;
            bySchedule[int(days.Field(i, "IdWTNorm").asInt64())] = s;
        }
        // The rows the period has are brought up to date; a schedule kept
        // as totals only is left as it was entered.
        const TSelectedRows rows = SelectRows(
            database,
            "select c.Id, c.IdWTNorm, c.QDays, c.QHours, c.DateFirst, c.DateLast, c.Status from sl_WTNormContents c "
            "left outer join sl_WTNormList w on w.Id = c.IdWTNorm where c.IdSeason = :IdSeason and "
            "(w.IsOnlyItogData = 0 or w.IsOnlyItogData is null)",
            {{"IdSeason", qx::db::Value(IdSeason)}});
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const int norm = int(rows.Field(i, "IdWTNorm").asInt64());
            // Stays zero if the calendar no longer has working days for the schedule, so totals
            // from an earlier run are overwritten instead of left standing.
            Summary s;
            if (auto it = bySchedule.find(norm); it != bySchedule.end()) {
                s = it->second;
                // Taken out once matched; what remains in the map had no row among those read and
                // goes to the insertion.
                bySchedule.erase(it);
            }
            // Status belongs to the comparison: a row with right totals but another status is
            // still written, which sets it back to 0.
            if (moneyOf(rows.Field(i, "QDays")) == s.days && moneyOf(rows.Field(i, "QHours")) == s.hours &&
                rows.Field(i, "Status").asInt64() == 0 && dateOf(rows.Field(i, "DateFirst")) == s.first &&
                dateOf(rows.Field(i, "DateLast")) == s.last)
                continue;
            ExecStatement(database,
                          "update sl_WTNormContents set Status = 0, QDays = :QDays, QHours = :QHours, DateFirst = "
                          ":DateFirst, DateLast = :DateLast where Id = :Id",
                          {{"QDays", qx::db::Value(s.days)},
                           {"QHours", qx::db::Value(s.hours)},
                           {"DateFirst", dateValue(s.first)},
                           {"DateLast", dateValue(s.last)},
                           {"Id", rows.Field(i, "Id")}});
        }
        for (const auto& [norm, s] : bySchedule) {
            if (s.days.isZero() && s.hours.isZero()) continue;
            ExecStatement(database,
                          "insert into sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, DateFirst, DateLast, "
                          "Status) values (:Id, :IdSeason, :IdWTNorm, :QDays, :QHours, :DateFirst, :DateLast, 0)",
                          {{"Id", qx::db::Value(shop.idGenerator().NextId("sl_WTNormContents"))},
                           {"IdSeason", qx::db::Value(IdSeason)},
                           {"IdWTNorm", qx::db::Value(norm)},
                           {"QDays", qx::db::Value(s.days)},
                           {"QHours", qx::db::Value(s.hours)},
                           {"DateFirst", dateValue(s.first)},
                           {"DateLast", dateValue(s.last)}});
        }
        // Without a single working day in the dates both values are empty and are stored as NULL.
        ExecStatement(
            database, "update sl_SeasonList set DateFirst = :DateFirst, DateLast = :DateLast where Id=:IdSeason",
            {{"DateFirst", dateValue(first)}, {"DateLast", dateValue(last)}, {"IdSeason", qx::db::Value(IdSeason)}});
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// ---------------------------------------------------------------------------
// The windows

namespace {

// The period of a sheet: the given one, else the open one the pay periods
// find for the division; 0 after the message that there is none, below 0
// when the choice was cancelled.
int seasonOfSheet(TShopSalary& Salary, int IdSeason, int IdDivision) {
    // Any id but 0 is taken as given, a negative one too; both callers stop at 0 and below.
    if (IdSeason != 0) return IdSeason;
    // The selector is a function that may not be set; then no period counts as found and the
    // message is shown.
    const TSalarySeasonSelector& select = SalarySeasonSelector();
    const int season = select ? select(Salary, IdDivision, true) : 0;
    if (season == 0) ShowError("Не найден открытый период для обработки");
    return season;
}

} // namespace

// Period 12 gives "WORKTIMESHEETBYDAY_12". The division is not part of the name, so sheets opened
// for two divisions of the same period compete for the same lock.
std::string TSalaryWorkTimeSheet::SheetByDayLockName(int IdSeason) {
    return "WORKTIMESHEETBYDAY_" + std::to_string(IdSeason);
}

namespace {

// Both sheets write the same entries: each keeps the period's one lock.
// Another user editing the sheet leaves it to be read only (the lock
// message has named him); a sheet not shown gives the lock back.
bool showUnderSheetLock(TShop& Shop, const std::string& Lock, bool IsReadOnly,
                        const std::function<bool(bool ReadOnly, bool Locked)>& Show) {
    // Tells a lock taken here from a sheet that was asked for as read only: only the former may be
    // given back below.
    bool locked = false;
    if (!IsReadOnly) {
        locked = Shop.LockDoc(Lock, 0, true, 0);
        IsReadOnly = !locked;
    }
    // Show learns whether the lock is held, because a sheet that was shown keeps it beyond this
    // call; nothing here releases it then.
    const bool shown = Show(IsReadOnly, locked);
    if (!shown && locked) Shop.UnLockDoc(Lock, 0);
    return shown;
}

} // namespace

bool TSalaryWorkTimeSheet::ShowWorkTimeSheet(int IdSeason, int IdDivision, bool IsReadOnly,
                                             const std::string& TablePrefix) {
    // Finding the period comes first, as the lock name depends on it. A result of 0 or below has
    // been answered already, by the message or by the user's own cancelling.
    const int season = seasonOfSheet(salary_, IdSeason, IdDivision);
    if (season <= 0) return false;
    return showUnderSheetLock(salary_.Shop(), SheetByDayLockName(season), IsReadOnly, [&](bool ReadOnly, bool Locked) {
        return SalaryAccountsScreen().ShowWorkTimeSheet(season, ReadOnly, TablePrefix, Locked);
    });
}

// Takes the same path and the same lock as ShowWorkTimeSheet, so only one of the two sheets of a
// period can be open for editing.
bool TSalaryWorkTimeSheet::ShowWorkTimeSheetByDay(int IdSeason, int IdDivision, bool IsReadOnly,
                                                  const std::string& TablePrefix) {
    const int season = seasonOfSheet(salary_, IdSeason, IdDivision);
    if (season <= 0) return false;
    return showUnderSheetLock(salary_.Shop(), SheetByDayLockName(season), IsReadOnly, [&](bool ReadOnly, bool Locked) {
        return SalaryAccountsScreen().ShowWorkTimeSheetByDay(season, ReadOnly, TablePrefix, Locked);
    });
}

void TSalaryWorkTimeSheet::ShowWTNormContents(const std::string& IdSeasonList) {
    // The list reaches the window's statements: ids only.
    SalaryAccountsScreen().ShowWTNormContents(IdList::ParseStrict(IdSeasonList).Joined());
}

// Asks for the WTNormContents window because ShowBatchScheduleInput opens that one.
bool TSalaryWorkTimeSheet::HasBatchScheduleInput() const {
    return SalaryAccountsScreen().Has(TSalaryAccountsWindow::WTNormContents);
}

void TSalaryWorkTimeSheet::ShowBatchScheduleInput(std::string_view IdSeasonList) {
    ShowWTNormContents(std::string(IdSeasonList));
}

bool TSalaryWorkTimeSheet::ShowWTNormContentsByDay(TDateTime DateBegin, TDateTime DateEnd) {
    const TSelectedRows closed =
        SelectRows(salary_.Shop().DatabaseName(),
                   "select Id from sl_SeasonList where SeasonState > 1 and "
                   "((DateBegin >= :DateBegin and DateBegin <= :DateEnd) or "
                   "(DateEnd >= :DateBegin and DateEnd <= :DateEnd) or "
                   "(DateBegin <= :DateBegin and DateEnd >= :DateEnd))",
                   {{"DateBegin", qx::db::Value(DateBegin.datePart())}, {"DateEnd", qx::db::Value(DateEnd.datePart())}});
    if (!closed.Empty()) {
        ShowInfo("В запрошенном периоде " + FormatDateTime("dd.mm.yyyy", DateBegin) + " - " +
                 FormatDateTime("dd.mm.yyyy", DateEnd) + " есть дни закрытого периода!!!");
        return false;
    }
    SalaryAccountsScreen().ShowWTNormContentsByDay(DateBegin.datePart(), DateEnd.datePart());
    return true;
}

// Proposes the time from the month after the latest closed period to the end of that year. A last
// closed day of 30.11.2023 gives 01.12.2023 to 31.12.2023; 31.12.2023 gives all of 2024. Without a
// closed period it is the whole year of Today.
void TSalaryWorkTimeSheet::ProposedWTNormRange(TDateTime Today, TDateTime& DateBegin, TDateTime& DateEnd) {
    const qx::db::Value last =
        SelectOneValue(salary_.Shop().DatabaseName(), "select Max(DateEnd) from sl_SeasonList where SeasonState > 1");
    const TDateTime end = dateOf(last);
    if (end.isEmptyDate()) {
        DateBegin = TDateTime::fromDate(Today.year(), 1, 1);
    } else {
        // December needs its own case for both month and year, since month 13 is no date.
        const int month = end.month() == 12 ? 1 : end.month() + 1;
        DateBegin = TDateTime::fromDate(end.month() == 12 ? end.year() + 1 : end.year(), month, 1);
    }
    DateEnd = TDateTime::fromDate(DateBegin.year(), 12, 31);
}

// The proposal only fills the question. The user may change the dates, so ShowWTNormContentsByDay
// checks them against closed periods again and tells a refusal itself, which is why its result is
// not used.
void TSalaryWorkTimeSheet::EditWTNormByDaysClick() {
    TDateTime from, to;
    ProposedWTNormRange(TDateTime::now(), from, to);
    if (!SalaryAccountsScreen().AskPeriod("Укажите период", from, to)) return;
    ShowWTNormContentsByDay(from, to);
}

void TSalaryWorkTimeSheet::ShowOffWorkDays() {
    // The list outlives a reload of the settings, which makes the service
    // anew: its command asks for the one of the moment.
    TShop* shop = &salary_.Shop();
    // Captures the shop and not this object, so the shop has to outlive the list.
    SalaryAccountsScreen().ShowOffWorkDays([shop] {
        TShopSalary* salary = ShopSalary(*shop);
        // If the salary object or the service is not there at that moment, the command does
        // nothing.
        if (auto* sheet = salary ? salary->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet) : nullptr)
            sheet->EditWTNormByDaysClick();
    });
}
