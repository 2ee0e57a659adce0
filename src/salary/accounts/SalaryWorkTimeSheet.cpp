#include "salary/accounts/SalaryWorkTimeSheet.h"

#include "salary/accounts/SalaryValues.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "trade/core/Shop.h"

#include <exception>
#include <map>
#include <string>

using namespace salary;

namespace {

constexpr const char* kSection = "ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ";
constexpr const char* kColumnSpec =
    "TableName=SL_SHEETCOLUMNLIST;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;FilterText=Status>=0 "
    "and TypeOfSheet=";

} // namespace

TSalaryWorkTimeSheet::TSalaryWorkTimeSheet(TShopSalary& Salary) : salary_(Salary) {
    TcsCommonSetting& s = *Salary.Shop().csCommonSetting;
    AskDivisionList =
        s.ReadBool(kSection, "AskDivisionList", true, "Запрашивать перечень подразделений при вводе табеля");
    IsSheetByDays = s.ReadBool(kSection, "IsSheetByDays", false, "Вводить табель в разрезе дней");
    DatSaveSheetByDays = s.ReadDate(kSection, "DatSaveSheetByDays", TDateTime::fromDate(3000, 1, 1),
                                    "Хранить табель в разрезе дней начиная с (дата)")
                             .datePart();
    // A date left empty keeps no period by days.
    if (DatSaveSheetByDays.isEmptyDate()) DatSaveSheetByDays = TDateTime::fromDate(3000, 1, 1);
    AskSheetColumnList =
        s.ReadBool(kSection, "AskSheetColumnList", true, "Запрашивать перечень колонок табеля при вводе табеля");
    WorkDaySheetColumn = s.ReadTableValue(kSection, "WorkDaySheetColumn", std::string(kColumnSpec) + "1", 0,
                                          "Колонка табеля <Рабочие дни>");
    WorkHourSheetColumn = s.ReadTableValue(kSection, "WorkHourSheetColumn", std::string(kColumnSpec) + "2", 0,
                                           "Колонка табеля <Рабочие часы>");
    LetChangeTimeInCalc =
        s.ReadBool(kSection, "LetChangeTimeInCalc", false, "Разрешено изменять время по табелю в алгоритме расчета");
    TSortedList& cache = Salary.SettingsCache;
    cache.SetString("AskDivisionList", flagText(AskDivisionList));
    cache.SetString("AskSheetColumnList", flagText(AskSheetColumnList));
    cache.SetString("LetChangeTimeInCalc", flagText(LetChangeTimeInCalc));
    cache.SetString("WorkDaySheetColumn", std::to_string(WorkDaySheetColumn));
    cache.SetString("WorkHourSheetColumn", std::to_string(WorkHourSheetColumn));
    if (IsSheetByDays && (WorkDaySheetColumn == 0 || WorkHourSheetColumn == 0))
        ShowInfo("При использовании табеля в разрезе дней нужно указывать обе колонки рабочих дней: по дням и часам");
}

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
    if (DateBegin.isEmptyDate() || DateEnd.isEmptyDate()) return Currency();
    params.emplace_back("IdWTNorm", qx::db::Value(IdWTNorm));
    // A working day counts once, whatever its hours.
    const std::string what = std::string(Field) == "NDay" ? "Sum(1)" : "Sum(NHour)";
    return moneyOf(SelectOneValue(database,
                                  "select " + what +
                                      " from SL_OFFWORKDAYS where Status >= 0 and NHour > 0 and TypeOff = 0 and Dat "
                                      ">= :DateBegin and Dat <= :DateEnd and IdWTNorm = :IdWTNorm",
                                  params));
}

Currency TSalaryWorkTimeSheet::GetWorkDays(int IdWTNorm, std::string_view RowIdList, TDateTime DateBegin,
                                           TDateTime DateEnd) {
    return worked("NDay", IdWTNorm, RowIdList, DateBegin, DateEnd);
}

Currency TSalaryWorkTimeSheet::GetWorkHours(int IdWTNorm, std::string_view RowIdList, TDateTime DateBegin,
                                            TDateTime DateEnd) {
    return worked("NHour", IdWTNorm, RowIdList, DateBegin, DateEnd);
}

Currency TSalaryWorkTimeSheet::GetHolidayCount(int IdWTNorm, TDateTime DateBegin, TDateTime DateEnd) {
    if (DateBegin.isEmptyDate() || DateEnd.isEmptyDate()) return Currency();
    return moneyOf(SelectOneValue(
        salary_.Shop().DatabaseName(),
        "select Sum(1) from SL_OFFWORKDAYS where Status >= 0 and TypeOff = 2 and Dat >= "
        ":DateBegin and Dat <= :DateEnd and IdWTNorm = :IdWTNorm",
        {{"DateBegin", dateValue(DateBegin)}, {"DateEnd", dateValue(DateEnd)}, {"IdWTNorm", qx::db::Value(IdWTNorm)}}));
}

bool TSalaryWorkTimeSheet::CalcScheduleSummary(int IdSeason, TDateTime DateBegin, TDateTime DateEnd,
                                               std::string& ErrorText) {
    ErrorText.clear();
    if (!KeptByDays(DateBegin)) return false;
    struct Summary {
        Currency days, hours;
        TDateTime first, last;
    };
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        OwnGlobalTransaction tx(shop.Connection());
        // Every day with hours counts, whatever its kind and status.
        const TSelectedRows days =
            SelectRows(database,
                       "select IdWTNorm, Min(Dat) as DateFirst, Max(Dat) as DateLast, Sum(NHour) as CountHour, "
                       "Count(*) as CountDay from sl_OffWorkDays where Dat >= :DateBegin and Dat <= :DateEnd and "
                       "NHour > 0 group by IdWTNorm",
                       {{"DateBegin", dateValue(DateBegin)}, {"DateEnd", dateValue(DateEnd)}});
        std::map<int, Summary> bySchedule;
        TDateTime first, last;
        for (size_t i = 0; i < days.Rows.size(); ++i) {
            Summary s{Currency(days.Field(i, "CountDay").asInt64()),
                      moneyOf(days.Field(i, "CountHour")).rounded(2, RoundingRule::HalfAwayFromZero),
                      dateOf(days.Field(i, "DateFirst")), dateOf(days.Field(i, "DateLast"))};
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
            Summary s;
            if (auto it = bySchedule.find(norm); it != bySchedule.end()) {
                s = it->second;
                bySchedule.erase(it);
            }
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
