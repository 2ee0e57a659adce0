/*
 * Keeps the salary accounts of employee cards per period: opens a period with balances, standing
 * accruals and time-sheet rows, recalculates balances, derives deductions from payment
 * obligations, and parks order rows in a buffer and brings them back. The constructor loads the
 * settings that steer these jobs. A database job gathers its input, writes inside an
 * OwnGlobalTransaction and commits last; an exception becomes ErrorText and a false result.
 * ReadPrevSaldo feeds both the opening and the recalculation. WriteBufferToAccounts undoes what
 * MoveOrderRowsToBuffer did, and calls CreateSeasonKartIndex when a waiting row's card has no
 * account.
 */
#include "salary/accounts/SalaryPersonalAccounts.h"

#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryValues.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/SortedList.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "salary/payroll/SalarySeasons.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/User.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>

using namespace salary;

namespace {

// These three texts are the sections under which the constructor reads its settings. They are part
// of a setting's address, so rewording one would make the reads look somewhere else.
constexpr const char* kAccounts = "ЛИЦЕВОЙ СЧЕТ";
constexpr const char* kKarts = "КАРТОТЕКА СОТРУДНИКОВ";
constexpr const char* kBuh = "СЧЕТА И ПРОВОДКИ";
// The position line of the opening's and the balances' progress windows.
constexpr const char* kProgressSteps = "%D из %D";
// Opens both error texts of MakeConstIOFromPayOrders, hence the trailing space.
constexpr const char* kPayOrders = "Формирование постоянных Н/У из обязательств по платежам. ";

// The columns a row of a personal account carries into the buffer and back;
// the numbers of a row without them become 0.
constexpr const char* kRowNumbers[] = {
    "IdInOut", "IdConstInOut", "IdSeason", "IdDoc",  "IdRecordSource", "IdSheetColumn", "SheetTime", "SheetTypeTime",
    "Summa",   "Percent",      "Percent1", "EndSum", "IdBuhSchet",     "IdBuhAnalit",   "Status"};
// These columns are copied without coalesce, so a missing date or note stays null in the copy
// instead of turning into 0.
constexpr const char* kRowOthers[] = {"DateCalc", "IOPrim", "DateBegin", "DateEnd"};

// "a, b" and "coalesce(a, 0), b" of the columns a row carries.
std::pair<std::string, std::string> rowColumns() {
    // Both strings begin with a comma, so they can be appended straight after the fixed columns of
    // an insert and of its select. They are filled in the same loops because the columns pair up
    // by position: ", IdInOut, IdConstInOut" goes with ", coalesce(IdInOut, 0),
    // coalesce(IdConstInOut, 0)".
    std::string names, values;
    for (const char* c : kRowNumbers) {
        names += std::string(", ") + c;
        values += std::string(", coalesce(") + c + ", 0)";
    }
    for (const char* c : kRowOthers) {
        names += std::string(", ") + c;
        values += std::string(", ") + c;
    }
    return {names, values};
}

// The last working day of a card: none while it works, else the day of its
// dismissal (the day before a transfer, or before a dismissal unless the
// dismissal day is worked).
TDateTime lastWorkDay(const TSelectedRows& Rows, size_t Row, bool IsLastWorkInDism) {
    // For a dismissal dated 15 March, state 2 with the setting on gives 15 March, while the
    // setting off or another positive state gives 14 March. An empty result stands for a card that
    // still works, so callers test isEmptyDate before comparing.
    const int state = intOf(Rows.Field(Row, "DismissalState"));
    const TDateTime dismissal = dateOf(Rows.Field(Row, "DateOfDismissal"));
    if (state <= 0 || noDate(dismissal)) return TDateTime();
    return IsLastWorkInDism && state == 2 ? dismissal : dismissal - 1;
}

// Appends " and " and a condition (with its values) to a statement.
void andWhere(std::string& Sql, TSqlParamValues& Params, const TSqlCondition& Condition) {
    // An empty condition means no restriction, and the statement is left as it is. The text and
    // its values are added together so that no parameter lacks a value. The statement must already
    // hold a where part and must not yet have its order by, which the callers add afterwards.
    if (Condition.Empty()) return;
    Sql += " and " + Condition.Text;
    Params.insert(Params.end(), Condition.Params.begin(), Condition.Params.end());
}

// Days of the month of a date.
int daysInMonth(int Year, int Month) {
    using namespace std::chrono;
    // The calendar library settles leap years: February 2024 gives 29 and February 2023 gives 28.
    // The month must be 1 to 12.
    return static_cast<int>(static_cast<unsigned>(
        year_month_day_last(year(Year), month_day_last(month(static_cast<unsigned>(Month)))).day()));
}

// Copies the days and the account splits of a row between a personal
// account row and a waiting row (FromKey, ToKey: the key columns of the two
// tables), each copy with an id of its table.
void copyDaysAndSplits(TShop& Shop, const char* FromDays, const char* FromSplits, const char* FromKey, int From,
                       const char* ToDays, const char* ToSplits, const char* ToKey, int To) {
    // Reads the ids of the source rows, then lets the database copy each one with an insert from
    // select, changing just the id and the parent key. The source rows stay, so the caller decides
    // what happens to them. Both directions of the buffer use this, with the table names swapped.
    const std::string database = Shop.DatabaseName();
    static const char* const days = "Dat, NHour, NDay, NHourNight, NDayNight, NHourOutWork, NDayOutWork";
    static const char* const splits = "IdBuhSchet, IdBuhAnalit, Percent, Summa";
    // The first tuple is spelled out because it fixes the element type for the second brace list.
    // The days table is handled first, then the splits, each with its own column list.
    for (const auto& [from, to, columns] : {std::tuple{FromDays, ToDays, days}, {FromSplits, ToSplits, splits}}) {
        const TSelectedRows rows =
            SelectRows(database, std::string("select Id from ") + from + " where " + FromKey + " = :From order by Id",
                       {{"From", qx::db::Value(From)}});
        // The new id is drawn from the generator of the target table, as the days and splits of
        // the two sides are numbered separately from each other.
        for (size_t i = 0; i < rows.Rows.size(); ++i)
            ExecStatement(database,
                          std::string("insert into ") + to + " (Id, " + ToKey + ", " + columns + ") select :Id, :To, " +
                              columns + " from " + from + " where Id = :Row",
                          {{"Id", qx::db::Value(Shop.idGenerator().NextId(to))},
                           {"To", qx::db::Value(To)},
                           {"Row", rows.Rows[i][0]}});
    }
}

} // namespace

// Returns the service length in months: a fixed figure plus the time between two dates multiplied
// by Increase. With Experience 12, Increase 1 and the dates 20 January 2023 and 10 March 2024, the
// parts are 1 year, 2 months and -10 days; the borrow makes them 1 month and 21 days, so the span
// is 13.7 and the result 25.7.
Currency TSalaryPersonalAccounts::CalcExperiencePeriod(int Experience, int Increase, TDateTime DateBegin, TDateTime DateEnd) {
    // Without a start date there is nothing to count, so just the fixed figure remains.
    if (DateBegin.isEmptyDate()) return Currency(Experience);
    TDateTime from = DateBegin.datePart(), to = DateEnd.datePart();
    // Dates given in reverse are counted as the same span, not as a negative one.
    if (to < from) std::swap(from, to);
    // The calendar difference: whole years and months, then the days left
    // (a month borrowed when the later day of month is smaller).
    int years = to.year() - from.year(), months = to.month() - from.month(), days = to.day() - from.day();
    // The borrowed month is the one the span starts in. From 20 January to 10 March the 31 days of
    // January are added: -10 + 31 = 21.
    if (days < 0) {
        --months;
        days += daysInMonth(from.year(), from.month());
    }
    // From November 2022 to February 2023 the raw difference is 1 year and -9 months, which
    // becomes 0 years and 3 months.
    if (months < 0) {
        months += 12;
        --years;
    }
    // A leftover day counts as a thirtieth of a month whatever the month's length: 15 days give
    // 0.5, and 1 to 31 January gives 30 days, a full month. The fraction is kept here so that
    // several records can be summed before rounding.
    const Currency span = Currency(int64_t(years) * 12 + months) + Currency(days) / int64_t(30);
    return Currency(Experience) + span * int64_t(Increase);
}

// Reads the settings into the members and then puts some of them as text into the cache of
// TShopSalary. UseBuhSchet has to be read before the account list, whose reading depends on it,
// and the cache is filled after the last read so that it holds final values.
TSalaryPersonalAccounts::TSalaryPersonalAccounts(TShopSalary& Salary) : salary_(Salary) {
    TcsCommonSetting& s = *Salary.Shop().csCommonSetting;
    AutoChangeKartData = s.ReadChoice(kAccounts, "AutoChangeKartData",
                                      "Нет;Если отсутствуют приказы на изменение;Всегда из картотеки;Если отсутствуют "
                                      "приказы на изменение-искать приказ на прием",
                                      1, "Авто изменение данных картотеки (оклад, график) при расчете зарплаты");
    ReadChangeStaffOrder = s.ReadBool(kAccounts, "ReadChangeStaffOrder", true,
                                      "Читать список приказов на изменение штатного расисания при расчете ЗП");
    // ReadTableSet writes into the member passed to it. The description text names the table to
    // choose from, and its filter narrows the choice to entries not withdrawn whose type is a
    // deduction.
    s.ReadTableSet(kAccounts, "IdIOSumGiven", IdIOSumGiven,
                   "TableName=SL_INOUTLIST;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;FilterText="
                   "Status>=0 and Type_IO=\"-\"",
                   "", "Удержание \"Выдана зарплата по ведомости\"");
    s.ReadTableSet(kAccounts, "IdExpScaleSickList", IdExpScaleSickList,
                   "TableName=sl_experiencescale;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;"
                   "FilterText=Status>=0",
                   "", "Таблицы процентов от стажа \"Для расчета больничного\"");
    IdMainWStatus = s.ReadTableValue(kKarts, "IdMainWStatus",
                                     "TableName=SL_WORKERSTATUSLIST;FieldId=Id;FieldName=Name;FieldCode=Name;"
                                     "DefaultOrder=Name;FilterText=Status>=0",
                                     0, "Статус сотрудника \"Основное место работы\"");
    TNumLength = s.ReadInteger(kKarts, "TNumLength", 10, "Количество символов в табельном номере");
    IsLastWorkInDism = s.ReadBool(kKarts, "IsLastWorkInDism", true, "Последний день работы равен дате увольнения");
    ReadWhereConstIOList();
    UseBuhSchet = s.ReadBool(kBuh, "UseBuhSchet", true, "Вводить счета к содержимому лицевых счетов");
    UseBuhSchetInKart = s.ReadBool(kBuh, "UseBuhSchetInKart", true, "Вводить счета в картотеке");
    // The list of permitted accounts is read when accounts are in use at all. Otherwise
    // BuhSchetList keeps the value it had, and the cache gets an entry for it just when it is not
    // empty.
    if (UseBuhSchet)
        s.ReadTableSet(kBuh, "BuhSchetList", BuhSchetList,
                       "TableName=BuhPlanSchet;FieldId=Id;FieldName=Name;FieldCode=Schet;DefaultOrder=Schet;FilterText="
                       "IsOpen=1",
                       "", "Перечень бухгалтерских счетов, разрешенных к использованию в лицевых счетах");
    TSortedList& cache = Salary.SettingsCache;
    // The cache keeps no empty value.
    if (!IdExpScaleSickList.empty()) cache.SetString("IdExpScaleSickList", IdExpScaleSickList);
    // The cache stores text, so the number and the flags are converted first. They are written
    // even when 0 or false, because their texts are not empty.
    cache.SetString("IdMainWStatus", std::to_string(IdMainWStatus));
    cache.SetString("UseBuhSchetInKart", flagText(UseBuhSchetInKart));
    cache.SetString("UseBuhSchet", flagText(UseBuhSchet));
    if (!BuhSchetList.empty()) cache.SetString("BuhSchetList", BuhSchetList);
    // A missing main-job status is reported but does not stop the construction; the other settings
    // are in place by now.
    if (IdMainWStatus <= 0) ShowError("Не указана настройка <Статус сотрудника \"Основное место работы\">");
}

void TSalaryPersonalAccounts::ReadWhereConstIOList() {
    // A value of 0 or more means the setting has been read, so the query is made once per object.
    // The member has to start out negative for that first read to happen.
    if (WhereConstIOList >= 0) return;
    TcsCommonSetting& s = *salary_.Shop().csCommonSetting;
    // The setting may belong to a group of its own. The group is switched on the shared settings
    // object for this one read, so the previous group is remembered and put back at once;
    // otherwise later reads of other settings would look in the wrong group.
    const int old = s.IdSettingGroup;
    if (salary_.GetIdSettingGroup() > 0) s.IdSettingGroup = salary_.GetIdSettingGroup();
    // The choice counts from zero: 0 forms no list, 1 takes it from the pay category and 2 from
    // the staff unit. MakeConstIOListByKart relies on these numbers, so the order of the options
    // in the text must stay.
    WhereConstIOList =
        s.ReadChoice(kKarts, "WhereConstIOList", "Не формировать;Из категории оплаты;Из штатного расписания", 1,
                     "Авто-формирование списка постоянных Н/У");
    s.IdSettingGroup = old;
}

// ---------------------------------------------------------------------------
// Length of service

int TSalaryPersonalAccounts::GetExperience(int IdEmployee, int IdExperience, TDateTime Dat) {
    // An employee may have several records for one kind of experience. Each is turned into months
    // by CalcExperiencePeriod and the results are added up; without records the sum stays 0.
    const TSelectedRows rows =
        SelectRows(salary_.Shop().DatabaseName(),
                   "select Experience, Increase, DateBegin, DateEnd from sl_EmployeeExperience where IdEmployee = "
                   ":IdEmployee and IdExperience = :IdExperience",
                   {{"IdEmployee", qx::db::Value(IdEmployee)}, {"IdExperience", qx::db::Value(IdExperience)}});
    Currency total;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        // A record still running, or ending after the date, counts up to the date.
        const TDateTime end = dateOf(rows.Field(i, "DateEnd"));
        // With the date 1 June, a record that ended on 1 March counts up to 1 March, while one
        // ending on 1 September or without an end counts up to 1 June.
        const TDateTime to = noDate(end) || end >= Dat.datePart() ? Dat : end;
        total += CalcExperiencePeriod(intOf(rows.Field(i, "Experience")), intOf(rows.Field(i, "Increase")),
                                    dateOf(rows.Field(i, "DateBegin")), to);
    }
    // Part months are cut off after the summing, not record by record: 10.6 and 5.5 months give
    // 16.1 and so 16, where cutting each first would give 15.
    return static_cast<int>(total.wholePart());
}

// Finds the step of a scale that the experience has reached. With steps 12 to 60 percent, 60 to 80
// and 96 to 100, an experience of 72 gives 80, exactly 96 gives 100, and 5 gives 0 because it lies
// below the first step.
double TSalaryPersonalAccounts::GetPercentByExperience(int IdExpScale, int Experience) {
    auto scale = scales_.find(IdExpScale);
    // A scale is loaded at its first use and kept in scales_, so a run over many cards queries it
    // once. A scale without rows is kept too, as an empty map, and gives 0 without a further
    // query. Until the cache is cleared, edits to the scale in the database are not seen.
    if (scale == scales_.end()) {
        std::map<int, double> steps;
        const TSelectedRows rows =
            SelectRows(salary_.Shop().DatabaseName(),
                       "select Experience, Percent from sl_ExpScaleContents where IdExpScale = :IdExpScale order by "
                       "Experience",
                       {{"IdExpScale", qx::db::Value(IdExpScale)}});
        // Percents are kept with two decimals.
        for (size_t i = 0; i < rows.Rows.size(); ++i)
            steps[intOf(rows.Field(i, "Experience"))] =
                moneyOf(rows.Field(i, "Percent")).rounded(2, RoundingRule::HalfAwayFromZero).toDouble();
        // emplace returns the new element's position, which gives the loop below the same iterator
        // as a scale found at once.
        scale = scales_.emplace(IdExpScale, std::move(steps)).first;
    }
    double percent = 0;
    for (const auto& [months, value] : scale->second) {
        // The map is sorted by experience, so the first step above the value ends the search and
        // the last one passed holds the percent.
        if (months > Experience) break;
        percent = value;
    }
    return percent;
}

Currency TSalaryPersonalAccounts::GetPercentByScale(int IdExpScale, int IdExperience, int IdEmployee, TDateTime Dat) {
    // An id of 0 or less stands for no scale and gives a zero percent rather than an error.
    if (IdExpScale <= 0) return Currency();
    // When the caller names no kind of experience, the scale's own one is used. The opening of a
    // period relies on this and passes 0.
    if (IdExperience <= 0)
        IdExperience = intOf(SelectOneValue(salary_.Shop().DatabaseName(),
                                            "select IdExperience from sl_ExperienceScale where Id = :Id",
                                            {{"Id", qx::db::Value(IdExpScale)}}));
    return Currency::fromDouble(GetPercentByExperience(IdExpScale, GetExperience(IdEmployee, IdExperience, Dat)));
}

// ---------------------------------------------------------------------------
// The card index of a period

Currency TSalaryPersonalAccounts::scheduleTime(int IdWTNorm, bool Days, bool Calendar, TDateTime DateBegin,
                                               TDateTime DateEnd) {
    // Without a time-sheet service the time is zero and the caller still gets a usable value. It
    // serves both the standing accruals of an opening and the buffer rows whose time is
    // recalculated.
    auto* sheet = salary_.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    if (!sheet) return Currency();
    // Calendar days are the length of the span less its holidays, and are not asked from the
    // schedule's working days. Both dates are needed; if one is missing the result is zero. Hours
    // have no calendar variant, so with Days off the flag has no effect.
    if (Days && Calendar) {
        if (noDate(DateBegin) || noDate(DateEnd)) return Currency();
        // Both end days count, hence the added 1: from 1 to 31 January the difference is 30 and
        // the span 31 days; with 8 holidays the result is 23.
        const int64_t days = int64_t(DateEnd.datePart() - DateBegin.datePart()) + 1;
        return Currency(days) - sheet->GetHolidayCount(IdWTNorm, DateBegin, DateEnd);
    }
    return Days ? sheet->GetWorkDays(IdWTNorm, "", DateBegin, DateEnd)
                : sheet->GetWorkHours(IdWTNorm, "", DateBegin, DateEnd);
}

// Wraps buildKartIndex with what it needs: a parsed division list, a progress window, a
// transaction and the check of the period. Options.Count tells the caller how many cards were
// made. An empty division list puts no restriction on the cards.
bool TSalaryPersonalAccounts::CreateSeasonKartIndex(int IdSeason, std::string_view DivisionList, std::string& ErrorText,
                                                    TSeasonKartIndexOptions& Options, TDateTime DateBegin,
                                                    TDateTime DateEnd) {
    ErrorText.clear();
    // The count is an output and starts from zero even if the caller reuses its options; the
    // failure branch zeroes it again because the cards counted until then were not committed.
    Options.Count = 0;
    // The scales are read afresh for the run and dropped after it.
    ClearExperienceCache();
    try {
        // Parsed inside the try, so an exception from a malformed list reaches the caller as
        // ErrorText, before the transaction starts.
        const IdList divisions = IdList::ParseStrict(DivisionList);
        std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress("Открытие периода");
        if (progress) progress->Line("Чтение настроек");
        OwnGlobalTransaction tx(salary_.Shop().Connection());
        // Never into a closed period (the opening builds one still being
        // created, under its claim).
        RequireSeasonNotClosed(salary_.Shop().Connection(), IdSeason);
        // The time of day is dropped, since the build compares these bounds with dates by whole
        // days.
        buildKartIndex(IdSeason, divisions, Options, DateBegin.datePart(), DateEnd.datePart(), progress.get());
        tx.commit();
        ClearExperienceCache();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        Options.Count = 0;
        ClearExperienceCache();
        return false;
    }
}

// Works in phases that depend on each other: check the time-sheet columns, read balances, make or
// refresh the cards, then the standing rows, then the time-sheet rows. The card phase fills
// periodKartOf, added and workDays, which later phases use to find their cards. There is no commit
// here; the caller's transaction covers the whole build.
void TSalaryPersonalAccounts::buildKartIndex(int IdSeason, const IdList& Divisions, TSeasonKartIndexOptions& Options,
                                             TDateTime DateBegin, TDateTime DateEnd, TSalaryProgress* Progress) {
    const auto line = [Progress](const char* Text) {
        if (Progress) Progress->Line(Text);
    };
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    // An empty list gives an empty condition, that is no restriction. The card condition serves
    // twice: for choosing the cards and for the standing accruals, so both see the same set.
    const TSqlCondition byDivision = SQLWhereFromCommaString(Divisions.Joined(), "ek.IdDivision", "Div");
    const TSqlCondition byKart = SQLWhereFromCommaString(Options.Karts.Joined(), "ek.Id", "Kart");
    const qx::db::Value season(IdSeason);
    auto* sheet = salary_.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    // The inserts and updates of the cards' rows, each prepared once.
    TPreparedStatements run(database);

    // The time-sheet columns are checked before anything is written.
    const std::string fill = salary_.GetSettingValue("FillSheetTimeInOpen");
    // The text 0 switches the filling off and other texts leave it on. Without a time-sheet
    // service there is nothing to fill, whatever the setting says.
    const bool fillSheet = sheet && fill != "0";
    // One time-sheet column to fill. The kind is 1 for days and 2 for hours, the same numbers as
    // TypeOfSheet and SheetTypeTime in the tables; the two texts serve the error messages.
    struct Pass {
        int column;
        int kind;
        const char* caption;
        const char* kindName;
    };
    std::vector<Pass> passes;
    if (fillSheet) {
        for (const Pass& p : {Pass{sheet->WorkDaySheetColumn, 1, "Рабочие дни", "ДНИ"},
                              Pass{sheet->WorkHourSheetColumn, 2, "Рабочие часы", "ЧАСЫ"}}) {
            // A column that is not configured is left out without an error, so a shop can keep
            // days alone or hours alone.
            if (p.column <= 0) continue;
            const TSelectedRows column =
                SelectRows(database, "select TypeOfSheet from sl_SheetColumnList where Id = :Id",
                           {{"Id", qx::db::Value(p.column)}});
            const std::string id = std::to_string(p.column);
            if (column.Empty())
                throw std::runtime_error("Не найдена колонка табеля (Id =" + id + "), " +
                                         "указанная в настройке Общих параметров системы (Колонка <" + p.caption +
                                         ">)");
            // A column of the other kind would store days as hours or hours as days, so a mismatch
            // stops the build.
            if (intOf(column.Rows[0][0]) != p.kind)
                throw std::runtime_error("В колонке табеля (Id =" + id + "), " +
                                         "указанной в настройке Общих параметров системы (Колонка <" + p.caption +
                                         ">), вид времени должен быть \"" + p.kindName + "\"");
            passes.push_back(p);
        }
    }

    // Opening balances: the closing balance of each card's latest period
    // that ended before this one began.
    TSortedList balances;
    // The balances are read ahead of the card loop, with the same divisions and cards, so that the
    // loop just looks them up by card id.
    ReadPrevSaldo(balances, Divisions, DateBegin, Options.Karts, Progress);
    line("Создание картотеки открываемого периода");

    // The cards the period has.
    struct PeriodKart {
        int id;
        Currency in, out, given;
    };
    // Keyed by the employee card, not by the period's card. The three totals are kept because a
    // refreshed card needs them for its closing balance.
    std::map<int, PeriodKart> existing;
    {
        const TSelectedRows rows =
            SelectRows(database,
                       "select Id, IdEmployeeKart, SumIn, SumOut, SumGiven from sl_EmpKartBySeason where IdSeason = "
                       ":IdSeason",
                       {{"IdSeason", season}});
        for (size_t i = 0; i < rows.Rows.size(); ++i)
            existing[intOf(rows.Field(i, "IdEmployeeKart"))] = {
                intOf(rows.Field(i, "Id")), moneyOf(rows.Field(i, "SumIn")), moneyOf(rows.Field(i, "SumOut")),
                moneyOf(rows.Field(i, "SumGiven"))};
    }

    // The employee cards of the period: employed by its end and not gone
    // before its start (or the cards asked for).
    std::map<int, int> periodKartOf;                         // employee card -> card of the period
    std::set<int> added;                                     // cards of the period made by this run
    std::map<int, std::pair<TDateTime, TDateTime>> workDays; // card of the period -> employment, last day
    {
        std::string sql = "select ek.Id, ek.IdEmployee, ek.DismissalState, ek.DateOfDismissal, ek.DateOfEmployment, "
                          "ek.IdWTNorm, ek.SummaRate, ek.TariffRate from sl_EmployeeKart ek where ";
        TSqlParamValues params;
        // Cards asked for by id are taken whatever their dates, which lets a buffer row of a card
        // outside the period get its account. Otherwise a dismissal date that is null or not above
        // kMinDate counts as no dismissal.
        if (Options.Karts.Empty()) {
            sql += "ek.DateOfEmployment <= :DateEnd and (ek.DateOfDismissal is null or ek.DateOfDismissal >= "
                   ":DateBegin or ek.DateOfDismissal <= :MinDate)";
            params = {{"DateEnd", qx::db::Value(DateEnd)},
                      {"DateBegin", qx::db::Value(DateBegin)},
                      {"MinDate", qx::db::Value(kMinDate)}};
        } else {
            sql += byKart.Text;
            params = byKart.Params;
        }
        // Both branches leave a condition at the end of the text, so the division test can be
        // joined with and.
        andWhere(sql, params, byDivision);
        const TSelectedRows karts = SelectRows(database, sql + " order by ek.Id", params);
        // The setting names one scale; any other text (a list of them, a
        // word) gives no sick-list percent rather than stopping the opening.
        const IdList scales = IdList::Parse(IdExpScaleSickList);
        // Both tests are needed: a text with a separator, such as "7;", is refused even if parsing
        // it yields a single id.
        const bool oneScale =
            IdExpScaleSickList.find_first_of(",;\r\n") == std::string::npos && scales.Size() == 1;
        const int scale = oneScale ? static_cast<int>(scales.Ids().front()) : 0;
        for (size_t i = 0; i < karts.Rows.size(); ++i) {
            if (Progress) Progress->Step(int(i) + 1, int(karts.Rows.size()), kProgressSteps);
            const int kart = intOf(karts.Field(i, "Id"));
            const TDateTime last = lastWorkDay(karts, i, IsLastWorkInDism);
            // The query compares the dismissal date, but the last working day can be a day
            // earlier. For a period from 1 March, a card transferred on 1 March passes the query,
            // yet its last day lies in February, so it is skipped here. Cards asked for by id are
            // kept.
            if (!last.isEmptyDate() && last < DateBegin && Options.Karts.Empty()) continue;
            auto found = existing.find(kart);
            int id = 0;
            if (found != existing.end()) {
                id = found->second.id;
                periodKartOf[kart] = id;
                workDays[id] = {dateOf(karts.Field(i, "DateOfEmployment")), last};
                // The card's place in the maps is recorded before this exit, because the next
                // phase still refreshes existing standing rows of such cards even when just new
                // cards are wanted.
                if (Options.OnlyNew) continue;
            }
            // A card without an earlier period, or with a text that does not parse, opens with
            // zero.
            const Currency balance =
                Currency::parse(balances.GetString(std::to_string(kart))).value_or(Currency());
            // The sick-list percent is taken for the length of service at the start of the period.
            // The 0 lets the scale choose the kind of experience.
            const Currency sick =
                scale > 0 ? GetPercentByScale(scale, 0, intOf(karts.Field(i, "IdEmployee")), DateBegin) : Currency();
            TSqlParamValues values = {{"IdWTNorm", qx::db::Value(intOf(karts.Field(i, "IdWTNorm")))},
                                      {"SummaRate", qx::db::Value(moneyOf(karts.Field(i, "SummaRate")))},
                                      {"TariffRate", qx::db::Value(moneyOf(karts.Field(i, "TariffRate")))},
                                      {"Balance0", qx::db::Value(balance)},
                                      {"PercentSickList", qx::db::Value(sick)}};
            // A new card begins with its closing balance equal to the opening one, as its three
            // totals are zero; the statement uses the same parameter for both. Its id goes into
            // added so that later phases can tell it from the cards that were there before.
            if (found == existing.end()) {
                id = shop.idGenerator().NextId("sl_EmpKartBySeason");
                values.insert(
                    values.end(),
                    {{"Id", qx::db::Value(id)}, {"IdSeason", season}, {"IdEmployeeKart", qx::db::Value(kart)}});
                run.Exec(
                              "insert into sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, IdWTNorm, SummaRate, "
                              "TariffRate, Balance0, BalanceEnd, SumIn, SumOut, SumGiven, PercentSickList, Status) "
                              "values (:Id, :IdSeason, :IdEmployeeKart, :IdWTNorm, :SummaRate, :TariffRate, :Balance0, "
                              ":Balance0, 0, 0, 0, :PercentSickList, 0)",
                              values);
                periodKartOf[kart] = id;
                workDays[id] = {dateOf(karts.Field(i, "DateOfEmployment")), last};
                added.insert(id);
                ++Options.Count;
            } else {
                // The closing balance keeps to the totals the card has; the
                // card is to be calculated again.
                const PeriodKart& k = found->second;
                // With an opening balance of 1000, accruals of 50000, deductions of 6500 and 40000
                // given out, the closing balance is 1000 + 50000 - 6500 - 40000 = 4500.
                values.insert(values.end(), {{"BalanceEnd", qx::db::Value(balance + k.in - k.out - k.given)},
                                             {"Id", qx::db::Value(id)}});
                run.Exec(
                    
                    "update sl_EmpKartBySeason set IdWTNorm = :IdWTNorm, SummaRate = :SummaRate, TariffRate = "
                    ":TariffRate, Balance0 = :Balance0, BalanceEnd = :BalanceEnd, PercentSickList = "
                    ":PercentSickList, Status = 0 where Id = :Id",
                    values);
            }
        }
    }

    // Standing accruals and deductions: one row of the period for each,
    // made once; a second build brings its sum and percent up to date.
    line("Создание базы Н/У исходя из справочника постоянных Н/У");
    {
        // Maps a standing accrual to the rows it already has in this period. This is what keeps a
        // second build from adding the same accrual twice.
        std::map<int, std::vector<int>> rowsOfConst;
        const TSelectedRows made = SelectRows(
            database,
            "select pa.Id, pa.IdConstInOut, pa.Summa, pa.Percent from sl_EmpKartBySeason eks join sl_PersonalAccount "
            "pa on pa.IdEmpKartBySeason = eks.Id where eks.IdSeason = :IdSeason and pa.IdConstInOut > 0",
            {{"IdSeason", season}});
        // The stored sum and percent of each such row, held so that unchanged rows need no update.
        std::map<int, std::pair<Currency, Currency>> madeValues;
        for (size_t i = 0; i < made.Rows.size(); ++i) {
            const int row = intOf(made.Field(i, "Id"));
            rowsOfConst[intOf(made.Field(i, "IdConstInOut"))].push_back(row);
            madeValues[row] = {moneyOf(made.Field(i, "Summa")), moneyOf(made.Field(i, "Percent"))};
        }
        // The test of io.Status also drops accruals whose kind is missing, in spite of the outer
        // join, because a comparison with null is not true. The columns named with the prefixes
        // IO_, EK_ and Sheet_ keep the values of the joined tables apart from the accrual's own.
        std::string sql =
            "select c.Id, c.IdEmployeeKart, c.IdInOut, c.Summa, c.Percent, c.DateBegin, c.DateEnd, c.IdBuhSchet, "
            "c.IdBuhAnalit, io.IdSheetColumn as IO_IdSheetColumn, io.IdBuhSchet as IO_IdBuhSchet, io.RestrictEditBuh "
            "as IO_RestrictEditBuh, io.IsCalendar as IO_IsCalendar, ek.IdBuhSchet as EK_IdBuhSchet, ek.IdBuhAnalit as "
            "EK_IdBuhAnalit, ek.IdWTNorm as EK_IdWTNorm, sl.TypeOfSheet as Sheet_TypeOfSheet "
            "from sl_ConstInOutList c left outer join sl_EmployeeKart ek on ek.Id = c.IdEmployeeKart "
            "left outer join sl_InOutList io on io.Id = c.IdInOut "
            "left outer join sl_SheetColumnList sl on sl.Id = io.IdSheetColumn "
            "where c.Status >= 0 and io.Status >= 0";
        TSqlParamValues params;
        andWhere(sql, params, byKart);
        const TSelectedRows constants = SelectRows(database, sql + " order by c.Id", params);
        for (size_t i = 0; i < constants.Rows.size(); ++i) {
            const auto kart = periodKartOf.find(intOf(constants.Field(i, "IdEmployeeKart")));
            // An accrual of a card that this run did not select has no account to go to.
            if (kart == periodKartOf.end()) continue;
            const int constId = intOf(constants.Field(i, "Id"));
            const TDateTime from = dateOf(constants.Field(i, "DateBegin")), to = dateOf(constants.Field(i, "DateEnd"));
            // One shared day is enough. For March, an accrual from 31 March without an end is
            // inside, and one that ended on 28 February is outside.
            const bool inPeriod = from <= DateEnd && (noDate(to) || to >= DateBegin);
            const Currency summa = moneyOf(constants.Field(i, "Summa")),
                           percent = moneyOf(constants.Field(i, "Percent"));
            if (auto rows = rowsOfConst.find(constId); rows != rowsOfConst.end()) {
                // An accrual that no longer touches the period leaves its rows as they are; they
                // are neither updated nor removed.
                if (!inPeriod) continue;
                for (int row : rows->second) {
                    // Sum and percent are compared as a pair, and a difference in either one leads
                    // to the update of both.
                    if (madeValues[row] == std::make_pair(summa, percent)) continue;
                    run.Exec(
                                  "update sl_PersonalAccount set Summa = :Summa, Percent = :Percent where Id = :Id",
                                  {{"Summa", qx::db::Value(summa)},
                                   {"Percent", qx::db::Value(percent)},
                                   {"Id", qx::db::Value(row)}});
                }
                continue;
            }
            // When just new cards are wanted, existing cards get no additional rows. This comes
            // after the update branch, which is not limited in that way.
            if (!inPeriod || (Options.OnlyNew && !added.count(kart->second))) continue;
            int buhSchet = intOf(constants.Field(i, "IdBuhSchet")),
                buhAnalit = intOf(constants.Field(i, "IdBuhAnalit"));
            // The account comes from the accrual itself unless its kind restricts editing; then
            // the kind's account replaces it and the analytic is cleared. If no account results,
            // the card's account and analytic are taken together, so an analytic is not left
            // beside an account from another source.
            if (intOf(constants.Field(i, "IO_RestrictEditBuh")) != 0) {
                buhSchet = intOf(constants.Field(i, "IO_IdBuhSchet"));
                buhAnalit = 0;
            }
            if (buhSchet <= 0) {
                buhSchet = intOf(constants.Field(i, "EK_IdBuhSchet"));
                buhAnalit = intOf(constants.Field(i, "EK_IdBuhAnalit"));
            }
            const int column = intOf(constants.Field(i, "IO_IdSheetColumn"));
            TDateTime rowBegin, rowEnd;
            Currency time;
            int timeKind = 0;
            // Just an accrual whose kind has a time-sheet column gets dates and time; for the
            // others the time stays 0 and the dates empty.
            if (column > 0) {
                // The row covers the part of the accrual inside the period: for March, an accrual
                // from 10 March to 20 April gives 10 to 31 March. The schedule is then asked for
                // exactly these days.
                rowBegin = std::max(DateBegin, from);
                rowEnd = !noDate(to) && to < DateEnd ? to : DateEnd;
                const bool days = intOf(constants.Field(i, "Sheet_TypeOfSheet")) == 1;
                time = scheduleTime(intOf(constants.Field(i, "EK_IdWTNorm")), days,
                                    intOf(constants.Field(i, "IO_IsCalendar")) != 0, rowBegin, rowEnd);
                timeKind = days ? 1 : 2;
            }
            // The accrual's id is stored in IdConstInOut, which is how the next build of the
            // period recognises the row.
            run.Exec(
                
                "insert into sl_PersonalAccount (Id, IdEmpKartBySeason, IdConstInOut, IdInOut, IdSheetColumn, "
                "Summa, Percent, Percent1, SheetTime, SheetTypeTime, EndSum, IdSeason, IdDoc, IdRecordSource, "
                "IdBuhSchet, IdBuhAnalit, DateBegin, DateEnd, Status) values (:Id, :IdEmpKartBySeason, "
                ":IdConstInOut, :IdInOut, :IdSheetColumn, :Summa, :Percent, 0, :SheetTime, :SheetTypeTime, 0, 0, "
                "0, 0, :IdBuhSchet, :IdBuhAnalit, :DateBegin, :DateEnd, 0)",
                {{"Id", qx::db::Value(shop.idGenerator().NextId("sl_PersonalAccount"))},
                 {"IdEmpKartBySeason", qx::db::Value(kart->second)},
                 {"IdConstInOut", qx::db::Value(constId)},
                 {"IdInOut", qx::db::Value(intOf(constants.Field(i, "IdInOut")))},
                 {"IdSheetColumn", qx::db::Value(std::max(column, 0))},
                 {"Summa", qx::db::Value(summa)},
                 {"Percent", qx::db::Value(percent)},
                 {"SheetTime", qx::db::Value(time)},
                 {"SheetTypeTime", qx::db::Value(timeKind)},
                 {"IdBuhSchet", qx::db::Value(buhSchet)},
                 {"IdBuhAnalit", qx::db::Value(buhAnalit)},
                 {"DateBegin", dateValue(rowBegin)},
                 {"DateEnd", dateValue(rowEnd)}});
        }
    }

    // Working days and hours from the schedules' totals of the period.
    if (!fillSheet) return;
    line("Создание табеля рабочего времени за период из графика рабочего времени");
    // Totals by schedule: days first, hours second. The passes below choose between the two by
    // their kind.
    std::map<int, std::pair<Currency, Currency>> totals;
    {
        const TSelectedRows rows = SelectRows(
            database,
            "select IdWTNorm, QDays, QHours from sl_WTNormContents where IdSeason = :IdSeason and Status >= 0",
            {{"IdSeason", season}});
        for (size_t i = 0; i < rows.Rows.size(); ++i)
            totals[intOf(rows.Field(i, "IdWTNorm"))] = {moneyOf(rows.Field(i, "QDays")),
                                                        moneyOf(rows.Field(i, "QHours"))};
    }
    for (const Pass& p : passes) {
        // Counts the card's rows in the same time-sheet column whatever made them, including
        // standing rows inserted a moment ago. The passes therefore have to run after the standing
        // rows, or a card could get its time twice.
        const TSelectedRows karts = SelectRows(
            database,
            "select eks.Id, eks.IdWTNorm, (select Count(*) from sl_PersonalAccount pa where pa.IdEmpKartBySeason = "
            "eks.Id and pa.IdSheetColumn = :IdSheetColumn) as Made from sl_EmpKartBySeason eks where eks.IdSeason = "
            ":IdSeason order by eks.Id",
            {{"IdSheetColumn", qx::db::Value(p.column)}, {"IdSeason", season}});
        for (size_t i = 0; i < karts.Rows.size(); ++i) {
            const int id = intOf(karts.Field(i, "Id"));
            // A card that already has time in this column keeps it. When just new cards are
            // wanted, the ones that were there before are passed over as well.
            if (intOf(karts.Field(i, "Made")) > 0 || (Options.OnlyNew && !added.count(id))) continue;
            const auto total = totals.find(intOf(karts.Field(i, "IdWTNorm")));
            const Currency value = total == totals.end() ? Currency()
                                   : p.kind == 1         ? total->second.first
                                                         : total->second.second;
            // A schedule without totals for the period counts as zero, and a zero total makes no
            // row.
            if (value <= Currency()) continue;
            TDateTime rowBegin, rowEnd;
            // A sheet kept by days needs dates on the row. Someone employed on 10 March and
            // dismissed with a last day of 20 March gets 10 to 20 March. Other sheets leave both
            // dates empty.
            if (sheet->IsSheetByDays) {
                // A card of the period that this run did not select has no entry here; the lookup
                // then gives empty dates, and both bounds fall back to those of the period.
                const auto& [employed, last] = workDays[id];
                rowBegin = !noDate(employed) && employed > DateBegin ? employed : DateBegin;
                rowEnd = !last.isEmptyDate() && last < DateEnd ? last : DateEnd;
            }
            run.Exec(
                
                "insert into sl_PersonalAccount (Id, IdEmpKartBySeason, IdConstInOut, IdInOut, IdSheetColumn, "
                "Summa, Percent, Percent1, SheetTime, SheetTypeTime, EndSum, IdSeason, IdDoc, IdRecordSource, "
                "IdBuhSchet, IdBuhAnalit, DateBegin, DateEnd, Status) values (:Id, :IdEmpKartBySeason, 0, 0, "
                ":IdSheetColumn, 0, 0, 0, :SheetTime, :SheetTypeTime, 0, 0, 0, 0, 0, 0, :DateBegin, :DateEnd, 0)",
                {{"Id", qx::db::Value(shop.idGenerator().NextId("sl_PersonalAccount"))},
                 {"IdEmpKartBySeason", qx::db::Value(id)},
                 {"IdSheetColumn", qx::db::Value(p.column)},
                 {"SheetTime", qx::db::Value(value)},
                 {"SheetTypeTime", qx::db::Value(p.kind)},
                 {"DateBegin", dateValue(rowBegin)},
                 {"DateEnd", dateValue(rowEnd)}});
        }
    }
}

// ---------------------------------------------------------------------------
// Opening balances

void TSalaryPersonalAccounts::ReadPrevSaldo(TSortedList& List, const IdList& Divisions, TDateTime DateBegin,
                                            const IdList& Karts, TSalaryProgress* Progress) {
    // Fills the list with closing balances as text under the employee card's id, also as text. A
    // card without an earlier period gets no entry, so callers have to read a missing one as zero.
    // The progress window is optional.
    if (Progress) {
        Progress->Step(0, 0, kProgressSteps);
        Progress->Line("Расчет сальдо на начало периода");
    }
    // The strict comparison leaves out the period itself and one that overlaps its start. A period
    // ending on 28 February counts for an opening on 1 March, while one ending on 1 March does
    // not.
    std::string sql = "select eks.IdEmployeeKart, eks.BalanceEnd from sl_EmployeeKart ek "
                      "join sl_EmpKartBySeason eks on eks.IdEmployeeKart = ek.Id "
                      "join sl_SeasonList s on s.Id = eks.IdSeason where s.DateEnd < :DateBegin";
    TSqlParamValues params = {{"DateBegin", qx::db::Value(DateBegin.datePart())}};
    andWhere(sql, params, SQLWhereFromCommaString(Divisions.Joined(), "ek.IdDivision", "Div"));
    andWhere(sql, params, SQLWhereFromCommaString(Karts.Joined(), "ek.Id", "Kart"));
    // The later period comes last and wins.
    const TSelectedRows rows = SelectRows(salary_.Shop().DatabaseName(), sql + " order by s.DateBegin, eks.Id", params);
    for (int i = 0; i < int(rows.Rows.size()); ++i) {
        if (Progress) Progress->Step(i + 1, int(rows.Rows.size()), kProgressSteps);
        // Setting the same key again replaces the earlier value. With 500 at the end of January
        // and 700 at the end of February, a March opening finds 700, which is why the query sorts
        // by the period's start.
        List.SetString(std::to_string(intOf(rows.Field(size_t(i), "IdEmployeeKart"))),
                       moneyOf(rows.Field(size_t(i), "BalanceEnd")).toString());
    }
}

// Replaces the opening balances of a period with the closing ones of earlier periods and carries
// the change through to the closing balance. Accruals and deductions are not recalculated; changed
// cards get Status 0.
bool TSalaryPersonalAccounts::RecalcSaldo(int IdSeason, std::string& ErrorText) {
    ErrorText.clear();
    // A refusal returns false with an empty ErrorText, which is how a caller can tell it from a
    // failure.
    if (!AskQuestion("Пересчет сальдо", "Запустить режим пересчета сальдо на начало периода?")) return false;
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress("Перерачсчет сальдо");
        const TSelectedRows season =
            SelectRows(database, "select DivisionList, DateBegin, SeasonState from sl_SeasonList where Id = :IdSeason",
                       {{"IdSeason", qx::db::Value(IdSeason)}});
        // State 1 is a period in work; a period that is missing altogether gets the same message.
        // This early test spares the user the long reading, and the one inside the transaction
        // decides.
        if (season.Empty() || intOf(season.Field(0, "SeasonState")) != 1) {
            ErrorText = "Период должен быть со статусом <В работе>";
            return false;
        }
        if (progress) progress->Line("Расчет сальдо");
        TSortedList balances;
        const qx::db::Value divisions = season.Field(0, "DivisionList");
        // A null division list is read as an empty one, which puts no restriction on divisions.
        // The last list is empty as well, so no single cards are picked out.
        ReadPrevSaldo(balances, IdList::ParseStrict(divisions.isEmpty() ? std::string() : divisions.asString()),
                      dateOf(season.Field(0, "DateBegin")), {}, progress.get());
        OwnGlobalTransaction tx(shop.Connection());
        // The balances were read while the period was in work; they are
        // written only while it still is.
        RequireSeasonOpen(shop.Connection(), IdSeason, "Период должен быть со статусом <В работе>");
        const TSelectedRows accounts =
            SelectRows(database,
                       "select Id, IdEmployeeKart, Balance0, SumIn, SumOut, SumGiven from sl_EmpKartBySeason where "
                       "IdSeason = :IdSeason order by IdEmployeeKart",
                       {{"IdSeason", qx::db::Value(IdSeason)}});
        for (size_t i = 0; i < accounts.Rows.size(); ++i) {
            // A card without an entry gets zero, so an opening balance left from before is reset
            // too.
            const Currency balance =
                Currency::parse(balances.GetString(std::to_string(intOf(accounts.Field(i, "IdEmployeeKart")))))
                    .value_or(Currency());
            // An unchanged card is not written, so it keeps its Status and does not fall back to 0
            // for nothing.
            if (balance == moneyOf(accounts.Field(i, "Balance0"))) continue;
            // The totals stay and just the opening figure moves: with 200 instead of 100 at the
            // start, the closing balance rises by 100.
            const Currency end = balance + moneyOf(accounts.Field(i, "SumIn")) - moneyOf(accounts.Field(i, "SumOut")) -
                                 moneyOf(accounts.Field(i, "SumGiven"));
            ExecStatement(database,
                          "update sl_EmpKartBySeason set Balance0 = :Balance0, BalanceEnd = :BalanceEnd, Status = 0 "
                          "where Id = :Id",
                          {{"Balance0", qx::db::Value(balance)},
                           {"BalanceEnd", qx::db::Value(end)},
                           {"Id", accounts.Field(i, "Id")}});
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// ---------------------------------------------------------------------------
// Standing deductions of payment obligations

bool TSalaryPersonalAccounts::MakeConstIOFromPayOrders(int IdSeason, std::string& ErrorText, TDateTime DateBegin,
                                                       TDateTime DateEnd) {
    (void)IdSeason; // only the dates of the period matter
    // Brings the standing deductions into line with the payment obligations for the given dates.
    // Each pair of obligation and working card is judged on its own, and a deduction is found
    // again through IdPayOrder together with IdEmployeeKart.
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress("");
        if (progress) progress->Line("Формирование постоянных Н/У из обязательств по платежам");
        OwnGlobalTransaction tx(shop.Connection());
        // Whole days are compared, so a time of day in the arguments cannot push an obligation out
        // of the period.
        const TDateTime begin = DateBegin.datePart(), end = DateEnd.datePart();
        // Every obligation of the employees' working cards: those in force
        // for the whole period make or bring up to date their standing
        // deduction; the others date or close the one they made.
        const TSelectedRows rows = SelectRows(
            database,
            "select po.Id, po.Status, po.IdInOut, po.PaySizeType, po.PaySize, po.LimitPaySize, po.DateBegin, "
            "po.DateEnd, ek.Id as IdEmployeeKart, (select Min(c.Id) from SL_CONSTINOUTLIST c where c.IdPayOrder = "
            "po.Id and c.IdEmployeeKart = ek.Id) as IdConstInOut, (select Count(*) from SL_CONSTINOUTLIST c where "
            "c.IdPayOrder = po.Id and c.IdEmployeeKart = ek.Id) as ConstCount, (select Count(*) from "
            "SL_CONSTINOUTLIST c where c.IdPayOrder = po.Id and not exists (select k.Id from sl_EmployeeKart k "
            "where k.Id = c.IdEmployeeKart and k.IdEmployee = po.IdEmployee)) as ForeignCount from SL_EMPLOYEEPAYORDERS "
            "po join sl_EmployeeKart ek on ek.IdEmployee = po.IdEmployee where ek.Status >= 0 and "
            "coalesce(ek.DismissalState, 0) <= 0 order by po.Id, ek.Id");
        // An obligation appears once for each working card of its employee, so somebody with two
        // such cards gets a deduction on both.
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const int constId = intOf(rows.Field(i, "IdConstInOut"));
            // The query gives the lowest id alone, which identifies the deduction just when there
            // is one. With more of them it is unclear which to update, so the whole run stops
            // before its commit.
            if (intOf(rows.Field(i, "ConstCount")) > 1)
                throw std::runtime_error(std::string(kPayOrders) +
                                         "\rНайден неуникальный SL_CONSTINOUTLIST.IdPayOrder (" +
                                         std::to_string(constId) + ")");
            // A deduction tied to this obligation but standing on a card of another employee, or
            // on a card that no longer exists, also stops the run.
            if (intOf(rows.Field(i, "ForeignCount")) > 0)
                throw std::runtime_error(std::string(kPayOrders) +
                                         "\rНесоответствие значений поля IdEmployeeKart в базе <Обязательств по "
                                         "платежам> и \r<Постоянных начислений/удержаний>. (SL_EMPLOYEEPAYORDERS.Id=" +
                                         std::to_string(intOf(rows.Field(i, "Id"))) + ")");
            const int kart = intOf(rows.Field(i, "IdEmployeeKart"));
            const int kind = intOf(rows.Field(i, "PaySizeType"));
            const Currency size = moneyOf(rows.Field(i, "PaySize"));
            // The size is a percent for type 1 and a sum for type 2; the other figure is zero, so
            // a change of type clears the old one on update.
            const Currency percent = kind == 1 ? size : Currency(), summa = kind == 2 ? size : Currency();
            const Currency limit = moneyOf(rows.Field(i, "LimitPaySize"));
            const int inOut = intOf(rows.Field(i, "IdInOut"));
            TDateTime from = dateOf(rows.Field(i, "DateBegin")), to = dateOf(rows.Field(i, "DateEnd"));
            // Dates that count as none are turned into the empty date, so that the tests below and
            // the comparison with the stored dates see one single form.
            if (noDate(from)) from = TDateTime();
            if (noDate(to)) to = TDateTime();
            const bool open = intOf(rows.Field(i, "Status")) >= 0;
            // For March, an obligation from 1 February without an end covers the whole period. One
            // from 10 March does not, but it touches the period. One that ended on 20 February
            // does neither. A negative Status rules out both.
            const bool whole = open && (from.isEmptyDate() || from <= begin) && (to.isEmptyDate() || to >= end);
            const bool touches = open && (from.isEmptyDate() || from <= end) && (to.isEmptyDate() || to >= begin);
            // Without a deduction the selection stays empty, and the branches below read that as
            // nothing made yet.
            const TSelectedRows current =
                constId > 0 ? SelectRows(database,
                                         "select Type_IO, IdInOut, Percent, Summa, LimitSumma, DateBegin, DateEnd, "
                                         "Status from SL_CONSTINOUTLIST where Id = :Id",
                                         {{"Id", qx::db::Value(constId)}})
                            : TSelectedRows{};
            if (!whole) {
                // An obligation in force for just a part of the period makes no new deduction.
                if (current.Empty()) continue;
                // Closed, or over before the period or after it: the
                // deduction stops; in force for a part of it: it keeps to
                // the obligation's dates.
                if (!touches) {
                    // A deduction already closed is not written again.
                    if (intOf(current.Field(0, "Status")) >= 0)
                        ExecStatement(database, "update SL_CONSTINOUTLIST set Status = -1 where Id = :Id",
                                      {{"Id", qx::db::Value(constId)}});
                } else if (dateOf(current.Field(0, "DateBegin")) != from || dateOf(current.Field(0, "DateEnd")) != to) {
                    // Here the dates alone follow the obligation; sum, percent and limit stay as
                    // they were.
                    ExecStatement(database,
                                  "update SL_CONSTINOUTLIST set DateBegin = :DateBegin, DateEnd = :DateEnd where Id = "
                                  ":Id",
                                  {{"DateBegin", dateValue(from)}, {"DateEnd", dateValue(to)}, {"Id", qx::db::Value(constId)}});
                }
                continue;
            }
            TSqlParamValues values = {{"IdInOut", qx::db::Value(inOut)}, {"Percent", qx::db::Value(percent)},
                                      {"Summa", qx::db::Value(summa)},   {"LimitSumma", qx::db::Value(limit)},
                                      {"DateBegin", dateValue(from)},    {"DateEnd", dateValue(to)}};
            if (!current.Empty()) {
                // Skips the write when nothing differs. Status is part of the comparison, so a
                // deduction closed by an earlier run does not count as equal, and the update below
                // opens it again with Status 0.
                if (Trim(current.Field(0, "Type_IO").asString()) == "-" &&
                    intOf(current.Field(0, "IdInOut")) == inOut && moneyOf(current.Field(0, "Percent")) == percent &&
                    moneyOf(current.Field(0, "Summa")) == summa && moneyOf(current.Field(0, "LimitSumma")) == limit &&
                    dateOf(current.Field(0, "DateBegin")) == from && dateOf(current.Field(0, "DateEnd")) == to &&
                    intOf(current.Field(0, "Status")) == 0)
                    continue;
                values.emplace_back("Id", qx::db::Value(constId));
                ExecStatement(
                    database,
                    "update SL_CONSTINOUTLIST set Type_IO = '-', IdInOut = :IdInOut, Percent = :Percent, Summa = "
                    ":Summa, LimitSumma = :LimitSumma, DateBegin = :DateBegin, DateEnd = :DateEnd, Status = 0 "
                    "where Id = :Id",
                    values);
                continue;
            }
            // IdPayOrder ties the new deduction to its obligation, which is how the next run finds
            // it.
            values.insert(values.end(), {{"Id", qx::db::Value(shop.idGenerator().NextId("SL_CONSTINOUTLIST"))},
                                         {"IdEmployeeKart", qx::db::Value(kart)},
                                         {"IdPayOrder", rows.Field(i, "Id")}});
            ExecStatement(
                database,
                "insert into SL_CONSTINOUTLIST (Id, IdEmployeeKart, IdPayOrder, Type_IO, IdInOut, Percent, Summa, "
                "LimitSumma, DateBegin, DateEnd, IdBuhSchet, IdBuhAnalit, Status) values (:Id, :IdEmployeeKart, "
                ":IdPayOrder, '-', :IdInOut, :Percent, :Summa, :LimitSumma, :DateBegin, :DateEnd, 0, 0, 0)",
                values);
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// ---------------------------------------------------------------------------
// The buffer of rows made by personnel orders

bool TSalaryPersonalAccounts::MoveOrderRowsToBuffer(int IdSeason, std::string& ErrorText) {
    // Takes order-made rows out of a period and parks them in the buffer, so that
    // WriteBufferToAccounts can put them back. For each row the copies are made first and the
    // original is deleted last.
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        OwnGlobalTransaction tx(shop.Connection());
        RequireSeasonNotClosed(shop.Connection(), IdSeason);
        // A row can have several sources, so distinct keeps it from being moved twice. The row
        // must be marked with record source 1 and have at least one source in an order document
        // whose status is above 0.
        const TSelectedRows rows =
            SelectRows(database,
                       "select distinct pa.Id, eks.IdEmployeeKart, s.DateBegin from sl_SeasonList s "
                       "join sl_EmpKartBySeason eks on eks.IdSeason = s.Id "
                       "join sl_PersonalAccount pa on pa.IdEmpKartBySeason = eks.Id and pa.IdRecordSource = 1 "
                       "join sl_PASource pas on pas.IdPA = pa.Id "
                       "join sl_POtherOrder poo on poo.Id = pas.IdOtherOrder "
                       "join sl_POtherOrderList pool on pool.Id = poo.IdDoc "
                       "where s.Id = :IdSeason and pool.Status > 0 order by pa.Id",
                       {{"IdSeason", qx::db::Value(IdSeason)}});
        const auto [names, values] = rowColumns();
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const int row = intOf(rows.Field(i, "Id"));
            const int buffer = shop.idGenerator().NextId("sl_PABuffer");
            // DateSeason keeps the start of the period the row came from; it is the date by which
            // WriteBufferToAccounts finds the row again. RecalcTime is 0, so the stored time
            // returns unchanged.
            ExecStatement(database,
                          "insert into sl_PABuffer (Id, IdEmployeeKart, DateSeason, RecalcTime" + names +
                              ") select :IdBuffer, :IdEmployeeKart, :DateSeason, 0" + values +
                              " from sl_PersonalAccount where Id = :Id",
                          {{"IdBuffer", qx::db::Value(buffer)},
                           {"IdEmployeeKart", rows.Field(i, "IdEmployeeKart")},
                           {"DateSeason", qx::db::Value(dateOf(rows.Field(i, "DateBegin")))},
                           {"Id", qx::db::Value(row)}});
            // The days and splits are copied under the new buffer id while the original row is
            // still there.
            copyDaysAndSplits(shop, "sl_PASheetByDays", "sl_PABuhSchets", "IdPersonalAccount", row,
                              "sl_PABufferSheetByDays", "sl_PABufferBuhSchets", "IdPABuffer", buffer);
            // The order documents count their rows waiting in the buffer.
            ExecStatement(
                database,
                "update sl_POtherOrderList set CountInPABuffer = coalesce(CountInPABuffer, 0) + 1 where Id in "
                "(select poo.IdDoc from sl_PASource pas join sl_POtherOrder poo on poo.Id = pas.IdOtherOrder "
                "where pas.IdPA = :IdPA)",
                {{"IdPA", qx::db::Value(row)}});
            // While a row waits its link holds the negated buffer id.
            ExecStatement(database, "update sl_PASource set IdPA = :IdBuffer where IdPA = :IdPA",
                          {{"IdBuffer", qx::db::Value(-buffer)}, {"IdPA", qx::db::Value(row)}});
            // The order of the steps above matters: the count finds the documents through the
            // row's id in IdPA and must come before that id is replaced. For buffer row 57 the
            // link becomes -57, so it cannot be mistaken for account row 57.
            ExecStatement(database, "delete from sl_PersonalAccount where Id = :Id", {{"Id", qx::db::Value(row)}});
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

bool TSalaryPersonalAccounts::WriteBufferToAccounts(int IdSeason, std::string_view DivisionList, TDateTime DateBegin,
                                                    TDateTime DateEnd, std::string& ErrorText) {
    // Moves the waiting rows whose DateSeason lies within the given dates into the accounts of the
    // period, restoring their links, day records and splits. Rows outside the dates or the
    // divisions stay in the buffer.
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        const IdList divisions = IdList::ParseStrict(DivisionList);
        OwnGlobalTransaction tx(shop.Connection());
        RequireSeasonNotClosed(shop.Connection(), IdSeason);
        // The period is tested in the join and not in the where part, so a row whose card has no
        // account in it still comes back, with an empty IdEmpKartBySeason. That is how the missing
        // accounts are found. Both date bounds are included.
        std::string sql =
            "select b.Id, b.IdEmployeeKart, b.RecalcTime, b.IdInOut, b.IdSheetColumn, b.SheetTypeTime, b.DateBegin, "
            "b.DateEnd, eks.Id as IdEmpKartBySeason, ek.IdWTNorm as Kart_IdWTNorm from sl_PABuffer b "
            "left outer join sl_EmployeeKart ek on ek.Id = b.IdEmployeeKart "
            "left outer join sl_EmpKartBySeason eks on eks.IdEmployeeKart = b.IdEmployeeKart and eks.IdSeason = "
            ":IdSeason where b.DateSeason >= :DateBegin and b.DateSeason <= :DateEnd";
        TSqlParamValues params = {{"IdSeason", qx::db::Value(IdSeason)},
                                  {"DateBegin", qx::db::Value(DateBegin.datePart())},
                                  {"DateEnd", qx::db::Value(DateEnd.datePart())}};
        andWhere(sql, params, SQLWhereFromCommaString(divisions.Joined(), "ek.IdDivision", "Div"));
        sql += " order by b.Id";
        TSelectedRows rows = SelectRows(database, sql, params);
        // A row's card without an account in the period gets one first.
        TSeasonKartIndexOptions missing;
        // With OnlyNew the call adds the missing cards and leaves existing ones as they are.
        // Naming the cards also takes them in regardless of their employment dates.
        missing.OnlyNew = true;
        for (size_t i = 0; i < rows.Rows.size(); ++i)
            if (intOf(rows.Field(i, "IdEmpKartBySeason")) <= 0 && intOf(rows.Field(i, "IdEmployeeKart")) > 0)
                missing.Karts.Add(intOf(rows.Field(i, "IdEmployeeKart")));
        if (!missing.Karts.Empty()) {
            std::string error;
            // The cards are named one by one, so the division list is left empty. The call runs
            // while the transaction above is open, and a failure is thrown on so that the whole
            // move ends in ErrorText.
            if (!CreateSeasonKartIndex(IdSeason, "", error, missing, DateBegin, DateEnd))
                throw std::runtime_error(error);
            // The same statement is run again to pick up the ids of the accounts just made; the
            // first result still shows them as empty.
            rows = SelectRows(database, sql, params);
        }
        const auto [names, values] = rowColumns();
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const int account = intOf(rows.Field(i, "IdEmpKartBySeason"));
            // A row that still has no account is left waiting in the buffer.
            if (account <= 0) continue;
            const int buffer = intOf(rows.Field(i, "Id"));
            const int row = shop.idGenerator().NextId("sl_PersonalAccount");
            ExecStatement(
                database,
                "insert into sl_PersonalAccount (Id, IdEmpKartBySeason" + names + ") select :IdRow, :IdAccount" +
                    values + " from sl_PABuffer where Id = :Id",
                {{"IdRow", qx::db::Value(row)}, {"IdAccount", qx::db::Value(account)}, {"Id", qx::db::Value(buffer)}});
            // Just rows marked with 1 get a new time; the others keep the one copied from the
            // buffer.
            if (intOf(rows.Field(i, "RecalcTime")) == 1) {
                // The time of the row follows the schedule over its own dates.
                const int inOut = intOf(rows.Field(i, "IdInOut")), column = intOf(rows.Field(i, "IdSheetColumn"));
                // Whether calendar days apply is asked of the accrual kind, and of the time-sheet
                // column when the row has no kind. With neither, working time is used.
                bool calendar = false;
                if (inOut > 0)
                    calendar = intOf(SelectOneValue(database, "select IsCalendar from sl_InOutList where Id = :Id",
                                                    {{"Id", qx::db::Value(inOut)}})) != 0;
                else if (column > 0)
                    calendar =
                        intOf(SelectOneValue(database, "select IsCalendar from sl_SheetColumnList where Id = :Id",
                                             {{"Id", qx::db::Value(column)}})) != 0;
                // SheetTypeTime 1 means days and other values mean hours, as in the opening of a
                // period. The schedule is the card's own, taken from the employee card.
                const Currency time =
                    scheduleTime(intOf(rows.Field(i, "Kart_IdWTNorm")), intOf(rows.Field(i, "SheetTypeTime")) == 1,
                                 calendar, dateOf(rows.Field(i, "DateBegin")), dateOf(rows.Field(i, "DateEnd")));
                ExecStatement(database, "update sl_PersonalAccount set SheetTime = :SheetTime where Id = :Id",
                              {{"SheetTime", qx::db::Value(time)}, {"Id", qx::db::Value(row)}});
            }
            // The documents are found through the negated buffer id, so this has to run before the
            // link is turned back to a row id in the next statement.
            ExecStatement(
                database,
                "update sl_POtherOrderList set CountInPABuffer = coalesce(CountInPABuffer, 0) - 1 where Id in "
                "(select poo.IdDoc from sl_PASource pas join sl_POtherOrder poo on poo.Id = pas.IdOtherOrder "
                "where pas.IdPA = :IdPA)",
                {{"IdPA", qx::db::Value(-buffer)}});
            // For buffer row 57 the links holding -57 now get the id of the new account row.
            ExecStatement(database, "update sl_PASource set IdPA = :IdRow where IdPA = :IdPA",
                          {{"IdRow", qx::db::Value(row)}, {"IdPA", qx::db::Value(-buffer)}});
            // Copied before the buffer row is deleted, with the table sets swapped in comparison
            // with MoveOrderRowsToBuffer.
            copyDaysAndSplits(shop, "sl_PABufferSheetByDays", "sl_PABufferBuhSchets", "IdPABuffer", buffer,
                              "sl_PASheetByDays", "sl_PABuhSchets", "IdPersonalAccount", row);
            ExecStatement(database, "delete from sl_PABuffer where Id = :Id", {{"Id", qx::db::Value(buffer)}});
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// ---------------------------------------------------------------------------
// Standing accruals of a card

bool TSalaryPersonalAccounts::MakeConstIOListByKart(int IdEmployeeKart, int IdPayCategory, int IdStaff,
                                                    bool AskAboutAdd, std::string& ErrorText) {
    // Gives a card the prescribed standing accruals it lacks and leaves those it has alone. A true
    // result also covers the cases where nothing had to be added and where the user declined.
    ErrorText.clear();
    ReadWhereConstIOList();
    // Nothing is prescribed: the card keeps what it has.
    if (WhereConstIOList <= 0) return true;
    // The list is to come from a staff unit, so its id is required; this is tested before the
    // database is touched.
    if (WhereConstIOList == 2 && IdStaff <= 0) {
        ErrorText = "Не указана штатная единица, из которой формируется список постоянных начислений/удержаний";
        return false;
    }
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        qx::db::Value list;
        // Source 2 reads the staff unit. Otherwise the pay category is used: -1 means the one
        // stored on the card, and another value is taken as the category's id.
        if (WhereConstIOList == 2)
            list = SelectOneValue(database, "select ConstIOList from sl_StaffList where Id = :Id",
                                  {{"Id", qx::db::Value(IdStaff)}});
        else if (IdPayCategory == -1)
            list =
                SelectOneValue(database,
                               "select pcl.ConstIOList from sl_EmployeeKart ek left outer join sl_PayCategoryList pcl "
                               "on pcl.Id = ek.IdPayCategory where ek.Id = :Id",
                               {{"Id", qx::db::Value(IdEmployeeKart)}});
        else
            list = SelectOneValue(database, "select ConstIOList from sl_PayCategoryList where Id = :Id",
                                  {{"Id", qx::db::Value(IdPayCategory)}});
        // A missing list gives an empty condition, which means nothing is prescribed. Without the
        // return below, the statement would end in a bare and.
        const TSqlCondition prescribed = SQLWhereFromCommaString(list.isEmpty() ? "" : list.asString(), "Id", "Kind");
        if (prescribed.Empty()) return true;
        // Status is not looked at, so a kind the card once had and that is now closed counts as
        // present and is not added again.
        const TSelectedRows has =
            SelectRows(database, "select IdInOut from sl_ConstInOutList where IdEmployeeKart = :Id",
                       {{"Id", qx::db::Value(IdEmployeeKart)}});
        IdList kinds;
        for (const auto& r : has.Rows) kinds.Add(r[0].asInt64());
        std::string sql = "select Id, Name, Type_IO from sl_InOutList where Status >= 0 and " + prescribed.Text;
        TSqlParamValues params = prescribed.Params;
        // The two lists get different parameter prefixes, Kind and Has, because their conditions
        // end up in one statement. If 3, 5 and 8 are prescribed and the card has 5, then 3 and 8
        // are added.
        const TSqlCondition present = SQLWhereFromCommaString(kinds.Joined(), "Id", "Has");
        // A card without standing accruals gives an empty condition, and then the full prescribed
        // list is taken.
        if (!present.Empty()) {
            sql += " and not " + present.Text;
            params.insert(params.end(), present.Params.begin(), present.Params.end());
        }
        const TSelectedRows add = SelectRows(database, sql + " order by Id", params);
        if (add.Empty()) return true;
        if (AskAboutAdd) {
            std::string names;
            // The names are joined with carriage returns to show one per line in the question.
            for (size_t i = 0; i < add.Rows.size(); ++i) names += Trim(add.Field(i, "Name").asString()) + "\r";
            if (!AskQuestion("Картотека сотрудников",
                             "Сформировать список постоянных начислений/удержаний из указанных в настройке: " + names))
                return true;
        }
        // Opened after the question, so no transaction is held while the user makes up their mind.
        OwnGlobalTransaction tx(shop.Connection());
        // The new entries carry no sum, percent or limit and no link to an obligation; just the
        // kind and its type are filled in.
        for (size_t i = 0; i < add.Rows.size(); ++i)
            ExecStatement(
                database,
                "insert into sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Type_IO, IdPayOrder, Summa, "
                "Percent, LimitSumma, IdBuhSchet, IdBuhAnalit, Status) values (:Id, :IdEmployeeKart, :IdInOut, "
                ":Type_IO, 0, 0, 0, 0, 0, 0, 0)",
                {{"Id", qx::db::Value(shop.idGenerator().NextId("sl_ConstInOutList"))},
                 {"IdEmployeeKart", qx::db::Value(IdEmployeeKart)},
                 {"IdInOut", add.Field(i, "Id")},
                 {"Type_IO", add.Field(i, "Type_IO")}});
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// ---------------------------------------------------------------------------
// Deleting an employee card

bool TSalaryPersonalAccounts::DeleteEmployeeKart(int IdEmployeeKart, int IdRights, std::string& ErrorText, bool AskUser,
                                                 std::vector<std::string> Exceptions, std::string_view Note) {
    // Checks for references, asks the user if wanted, then deletes the card, and on request its
    // standing accruals, in one transaction.
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        // The exceptions are brought to trimmed upper case, because one of them is compared below
        // with an upper-case text.
        for (std::string& line : Exceptions) line = UpperCaseRus(Trim(line));
        // Runs before the question, so the user is not asked about a card that cannot be deleted;
        // the reason is left in ErrorText.
        if (!shop.Relation().CanDeleteExcept("sl_EmployeeKart", IdEmployeeKart, Exceptions, ErrorText, 0)) return false;
        if (AskUser) {
            const qx::db::Value number = SelectOneValue(database, "select TNum from sl_EmployeeKart where Id = :Id",
                                                        {{"Id", qx::db::Value(IdEmployeeKart)}});
            // A refusal returns false without writing a reason of its own, and nothing has been
            // changed by then.
            if (!AskQuestion("Удаление записи из картотеки",
                             "Удалить из картотеки запись (Табельный номер " + Trim(number.asString()) + ") ?"))
                return false;
        }
        // The standing accruals are deleted just when the caller listed their table and column
        // among the exceptions, written as one text with a comma and no space.
        const bool withConstants =
            std::find(Exceptions.begin(), Exceptions.end(), "SL_CONSTINOUTLIST,IDEMPLOYEEKART") != Exceptions.end();
        OwnGlobalTransaction tx(shop.Connection());
        // The accruals refer to the card, so they go before it.
        if (withConstants)
            ExecStatement(database, "delete from sl_ConstInOutList where IdEmployeeKart = :Id",
                          {{"Id", qx::db::Value(IdEmployeeKart)}});
        ExecStatement(database, "delete from sl_EmployeeKart where Id = :Id", {{"Id", qx::db::Value(IdEmployeeKart)}});
        // The deletion is recorded before the commit, so an exception while recording it also
        // keeps the card from being deleted. Without a current user there is no record.
        if (shop.User) shop.User->WriteDocAction(IdRights, IdEmployeeKart, 3, "sl_EmployeeKart", Note, 0);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}
