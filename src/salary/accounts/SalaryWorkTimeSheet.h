#pragma once

// The time-sheet service of the salary section: the settings of section
// "ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", the days and hours worked by the schedules and
// by the time sheet kept by days, and the period's totals of the schedules
// made when a pay period is opened.
//
//   TSalaryTimeSheetService* t = salary.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
//   Currency days = t->GetWorkDays(IdWTNorm, "", DateBegin, DateEnd);

#include "salary/payroll/ShopSalary.h"

#include <string>
#include <string_view>

class TSalaryWorkTimeSheet : public TSalaryTimeSheetService {
public:
    // Reads the settings (the module object has made the salary group the
    // group of new settings) and puts five of them into its cache.
    explicit TSalaryWorkTimeSheet(TShopSalary& Salary);

    bool AskDivisionList = true;
    bool AskSheetColumnList = true;

    bool CalcScheduleSummary(int IdSeason, TDateTime DateBegin, TDateTime DateEnd, std::string& ErrorText) override;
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
