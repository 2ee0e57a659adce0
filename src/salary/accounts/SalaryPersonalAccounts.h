#pragma once

// The personal-accounts service of the salary section: the settings of the
// personal accounts and the card index, and what the payroll needs of them:
// the card index of a pay period with its balances, standing accruals and
// time-sheet rows, the standing deductions of payment obligations, the
// buffer of rows made by personnel orders, the standing accruals a pay
// category or staff unit prescribes, the deletion of an employee card, and
// length of service with its percent scales.
//
//   auto* pa = salary.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
//   TSeasonKartIndexOptions options;
//   if (!pa->CreateSeasonKartIndex(IdSeason, DivisionList, error, options, DateBegin, DateEnd)) ...

#include "salary/payroll/ShopSalary.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class TSalaryPersonalAccounts : public TSalaryAccountsService {
public:
    // Reads the settings (the module object has made the salary group the
    // group of new settings) and puts five of them into its cache.
    explicit TSalaryPersonalAccounts(TShopSalary& Salary);

    // Where a card's standing accruals come from: 0 nowhere, 1 its pay
    // category, 2 its staff unit.
    int WhereConstIOList = 1;

    bool CreateSeasonKartIndex(int IdSeason, std::string_view DivisionList, std::string& ErrorText,
                               TSeasonKartIndexOptions& Options, TDateTime DateBegin, TDateTime DateEnd) override;
    bool MakeConstIOFromPayOrders(int IdSeason, std::string& ErrorText, TDateTime DateBegin,
                                  TDateTime DateEnd) override;
    bool WriteBufferToAccounts(int IdSeason, std::string_view DivisionList, TDateTime DateBegin, TDateTime DateEnd,
                               std::string& ErrorText) override;
    bool MoveOrderRowsToBuffer(int IdSeason, std::string& ErrorText) override;
    bool MakeConstIOListByKart(int IdEmployeeKart, int IdPayCategory, int IdStaff, bool AskAboutAdd,
                               std::string& ErrorText) override;
    bool DeleteEmployeeKart(int IdEmployeeKart, int IdRights, std::string& ErrorText, bool AskUser,
                            std::vector<std::string> Exceptions, std::string_view Note) override;
    int GetExperience(int IdEmployee, int IdExperience, TDateTime Dat) override;
    double GetPercentByExperience(int IdExpScale, int Experience) override;
    Currency GetSickListPercent(int IdExpScale, int IdExperience, TDateTime Dat, int IdEmployee) override;
    void ClearExperienceCache() override { scales_.clear(); }

private:
    void buildKartIndex(int IdSeason, const IdList& Divisions, TSeasonKartIndexOptions& Options, TDateTime DateBegin,
                        TDateTime DateEnd);
    // The time of a row of a sheet column between the dates by the card's
    // schedule: calendar days less holidays, working days or working hours.
    Currency scheduleTime(int IdWTNorm, bool Days, bool Calendar, TDateTime DateBegin, TDateTime DateEnd);

    TShopSalary& salary_;
    // The steps of each scale read so far: months to percent.
    std::map<int, std::map<int, double>> scales_;
};

// Months of one service record: Experience, plus Increase times the
// calendar months from DateBegin to DateEnd (days as thirtieths of a
// month); Experience alone without a DateBegin.
Currency ExperienceOfPeriod(int Experience, int Increase, TDateTime DateBegin, TDateTime DateEnd);
