#pragma once

// The payroll calculation of a pay period: every card of the period in
// turn, every row of its personal account computed by the stored script of
// its kind (the script sees the engine as the object "SalaryCalculation":
// the card's data, the row's base, and sets EndSum), the rows written only
// where a value changed, then the card's totals and balance. A run is one
// transaction under the period's claim; a script that fails marks its row
// and card, and the errors are shown once at the end.
//
//   if (TSalaryCalculation* c = SalaryCalculationOf(salary)) c->CalculateSeasonAll(idSeason);

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"
#include "salary/payroll/SalaryRatePeriods.h"
#include "salary/payroll/ShopSalary.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The operations of the register of pay periods that the calculation and
// the postings ask.
inline constexpr int kSalaryCalcOperation = 4221;
inline constexpr int kSalaryGenOperOperation = 4222;

class TSalaryCalculation : public TSalaryService {
public:
    explicit TSalaryCalculation(TShopSalary& Salary);
    ~TSalaryCalculation() override;

    // Settings of "НАЛОГИ".
    bool IsOnlyDoxodLastWork = true, IsCommonPrivilegeFOT = false, IsPrivilegeByFullMonth = true,
         UsePrivilegeOtherMonth = true, UsePrioritetDivision = true;
    std::string SheetListForPrivilege;

    // What the script of a row sees (the row's results are written back).
    TDateTime DateBegin, DateEnd, DateBeginSeason, DateEndSeason, DateBeginIO, DateEndIO, DateBeginSheet, DateEndSheet,
        DateBeginPeriod, DateEndPeriod, DateOfEmployment, DateOfDismissal;
    int IdSeason = 0, IdEmployee = 0, IdEmployeeKart = 0, IdStaff = 0, IdEmpKartBySeason = 0, IdInOut = 0,
        IdConstInOut = 0, IdSheetColumn = 0, IdPersonalAccount = 0, IdBuhSchet = 0, IdBuhAnalit = 0,
        Kart_IdBuhSchet = 0, Kart_IdBuhAnalit = 0, IO_IdBuhSchet = 0, IO_IdBuhAnalit = 0, IsIOSumOnlyOne = 0,
        IdExpScaleSickList = 0, IdEmployeeKart0 = 0, IdDivision = 0, IdFirm = 0, IdPost = 0, IdWorkerStatus = 0,
        IdWTNorm = 0;
    Currency EndSum, Summa, Percent, HourCount, DayCount, SummaRate, TariffRate, PercentSickList;
    bool IsRestrictPrivilege = false;
    std::string TNum, PrimOrder, S_IOPrim;
    // Set by the income tax and social tax calculations for the card.
    bool SurTaxCalculated = false, SocialTaxCalculated = false;
    // The employee of the card: "М" or "Ж" (blank unknown), birth day, 1 for
    // a non-resident.
    std::string Sex;
    TDateTime BirthDay;
    int IsNoResident = 0;
    // The rounding digits of the row's kind.
    int NRound = 0;
    // The card's earlier cards through transfers, nearest first, joined by ",".
    std::string PrevKartList;

    // The inputs of the taxes: the periods of the year, the tax reference,
    // the card's amounts of the year by period and kind (its own, of other
    // divisions, of all the employee's cards in the firm) and the tax data
    // stored for it. The reference is read once per period, the amounts
    // and the data once per card.
    void ReadYearSeasons(TDateTime Date);
    void OpenTaxDataList();
    void ReadIncomeTaxDataList();
    void ReadSocialTaxDataList();
    void ReadYearAmounts();
    void ReadOtherDivisionAmounts();
    void ReadFirmAmounts();
    void ReadEmployeeTaxData();
    // The amounts of the year of a base's kinds (IdIOTableIn > 0) or of the
    // kind IdInOut, over the periods up to Month (the current sums when
    // Month is that of the period's end).
    Currency GetYearSum(int IdIOTableIn, int IdInOut, bool UseFirmAmounts, int Month);
    Currency GetOtherDivisionSum(int IdIOTableIn, int IdInOut);

    // The contribution to the social funds (part 1, less what was recorded
    // earlier in the year); sets Summa to the bases and Percent to the sum
    // of the part-1 percents. The card's tax data are written when the card
    // is done.
    Currency CalculateSocialTaxSum();
    void ReadSocialTaxRates();
    struct TSocialRateLine {
        Currency SummaIncome, Summa[3], Percent[3];
        int BirthYear1 = 0, BirthYear2 = 0, IsNoResident = 0;
        std::string Sex;
    };
    // The part-1 amount of the fund's line for the income (Line: the line
    // taken, all 0 when none fits).
    Currency GetSocialTaxRate(int IdSocialFund, Currency Income, TSocialRateLine& Line);
    Currency CalculateSocialPrivileges();
    void WriteSocialTaxData();

    // The income tax to withhold, with its explanation in S_IOPrim; sets
    // Summa to the taxable base. The card's tax data are written when the
    // card is done.
    Currency CalculateSurTaxSum();
    Currency CalculatePrivileges();
    void ReadSurtaxRates();
    void WriteIncomeTaxData();

    // Called before the card's tax data of a type are written (tests make
    // one fail).
    std::function<void(int TaxType)> BeforeWriteTaxData;

    // The last error of GetPAValue.
    std::string LastError;
    // The experience kind of the scale IdExpScaleSickList.
    int IdExperienceSickList = 0;
    // Staff orders change the rates in force when the staff service says so:
    // its UseStaffOrders (above 0) and the card fields its orders change
    // (upper case, joined by ","), taken from it when a period is prepared.
    int UseStaffOrders = 0;
    std::string ChangedInKartFieldList;

    // The error texts of the last run.
    std::vector<std::string> Errors;

    // The period's cards of the list (comma list of sl_EmpKartBySeason ids;
    // empty: all); false when the period was refused or the run failed.
    bool CalculateSeason(std::string_view EmpKartBySeasonIdList, int IdSeason);
    bool CalculateEmpKart(int IdEmpKartBySeason, int IdSeason);
    bool CalculateSeasonAll(int IdSeason);
    // One card of the period, its data loaded.
    void CalculatePersonalAccount(int IdEmpKartBySeason);

    // The range of the sum functions: the pay period, or the pay period
    // moved months back (the day kept where the month has it).
    void SetSeasonCalculationCurrent();
    void SetSeasonCalculationByPrevMonth(int CountPrevMonth);

    // The card's totals so far in this run, and its opening balance.
    Currency GetSumIn() const { return sumIn_; }
    Currency GetSumOut() const { return sumOut_; }
    Currency GetSumGiven() const { return sumGiven_; }
    Currency GetBalance0() const { return balance0_; }
    // The sum of the card's rows of the kinds (comma list of ids) computed
    // so far in this run.
    Currency GetCurrentSumByIOList(std::string_view IdList) const;

    // What the scripts ask of the period and the card. The sums, times and
    // norms are taken over [DateBegin, DateEnd]: the pay period itself reads
    // the rows of this run, another range the stored rows of the periods
    // lying wholly inside it (working and archive tables), and the earlier
    // cards of a transfer chain unless IsIOSumOnlyOne. Lists of ids that are
    // not integers raise std::invalid_argument naming the item.
    Currency GetSumByIOList(std::string_view IdList);
    Currency GetSumByIOCode(std::string_view Code);
    Currency GetSumByIOColumn(int IdIOColumn);
    Currency GetSumByIOColumnCode(std::string_view Code);
    std::string GetWTNormCode(int IdWTNorm);
    Currency GetWTNormDays(int IdWTNorm);
    Currency GetWTNormHours(int IdWTNorm);
    TDateTime GetWTNormDateFirst(int IdWTNorm);
    TDateTime GetWTNormDateLast(int IdWTNorm);
    // Time of the sheet columns (TimeType 0 days and hours, 1 days, 2 hours).
    Currency GetSheetColumnTime(std::string_view SheetColumnList, int TimeType, TDateTime End, TDateTime Begin);
    Currency GetSheetColumnDays(int IdSheetColumn);
    Currency GetSheetColumnHours(int IdSheetColumn);
    Currency GetSheetColumnDaysByList(std::string_view SheetColumnList);
    Currency GetSheetColumnHoursByList(std::string_view SheetColumnList);
    Currency GetSheetColumnDaysByCode(std::string_view Code);
    Currency GetSheetColumnHoursByCode(std::string_view Code);
    // The limit of the row's standing accrual less what it paid in the
    // periods ended before the range.
    Currency GetRestOfLimitSumma();
    // A column of the row being calculated; empty with LastError when the
    // row has none of that name.
    Variant GetPAValue(const std::string& FieldName);
    Currency GetPercentSickList();
    // The script's DateOfEmployment: the first hire of the transfer chain
    // unless the sums are taken over this card alone.
    TDateTime GetDateOfEmployment() const;
    // The rate periods of the card being calculated (read on first use).
    const std::vector<TRatePeriod>& RatePeriods();
    const TSalaryTransferChains& TransferChains() const { return chains_; }

    // Whether the last run reported its outcome to the user itself.
    bool Reported() const { return reported_; }
    void ForgetReported() { reported_ = false; }

    // Called before each card with its number from 1 (tests make one fail).
    std::function<void(int Card)> BeforeCard;

    Variant ScriptObject() override;

private:
    friend void RegisterSalaryCalculationScriptClass();
    void loadCard(const struct TCardRow& Row);
    void clearSeasonTaxes();
    void clearCardTaxes();
    struct TSalaryTaxState& taxState();
    void addPrimLine(const std::string& Line);
    // The period's pay periods wholly inside [Begin, End], open and archived
    // (with WithCard, only those in which this card has its period card).
    struct SeasonLists {
        std::vector<int> Open, Archive;
    };
    SeasonLists seasonLists(bool WithCard, TDateTime End, TDateTime Begin);
    bool rangeIsSeason() const { return DateBegin == DateBeginSeason && DateEnd == DateEndSeason; }
    int idInOutByCode(std::string_view Code);
    int idIOColumnByCode(std::string_view Code);
    std::string ioColumnKinds(int IdIOColumn);
    int idSheetColumnByCode(std::string_view Code);
    struct WTNormRow {
        Currency Days, Hours;
        TDateTime First, Last;
    };
    std::vector<WTNormRow> wtNormRows(int IdWTNorm);
    void clearCardCaches();
    void clearPeriodCaches();
    // Reads and statements of a run, each prepared once for all its cards.
    TSelectedRows select(const std::string& Sql, const TSqlParamValues& Params);
    qx::db::Value selectOne(const std::string& Sql, const TSqlParamValues& Params);
    void exec(const std::string& Sql, const TSqlParamValues& Params);
    std::unique_ptr<TPreparedStatements> statements_;
    // The cards and tax types that have tax data of the period.
    std::set<std::pair<int, int>> taxData_;
    // The rows of the run's cards by card.
    std::map<int, TSelectedRows> periodRows_;
    void addError(const std::string& Code, const std::string& Name, const std::string& Text);

    // The card's totals and rates as stored before the run.
    struct Stored {
        Currency Balance0, SumIn, SumOut, SumGiven, BalanceEnd, SummaRate, TariffRate;
        int Status = 0, IdWTNorm = 0;
    };

    TShopSalary& salary_;
    Stored stored_;
    Currency sumIn_, sumOut_, sumGiven_, balance0_;
    int cardStatus_ = 1;
    bool reported_ = false;
    std::map<int, Currency> sums_;
    // The card's rates before any rate period, and those of the last rate
    // period taken from the orders.
    Currency kartSummaRate_, kartTariffRate_, savedSummaRate_, savedTariffRate_, kartPercentSickList_;
    int kartIdWTNorm_ = 0, savedIdWTNorm_ = 0;
    bool orderRatesUsed_ = false;
    std::vector<TRatePeriod> ratePeriods_;
    bool ratePeriodsRead_ = false;
    TSalaryTransferChains chains_;
    std::string prevKarts_;
    // The row being calculated, and whether it runs by rate periods.
    const TSelectedRows* row_ = nullptr;
    size_t rowIndex_ = 0;
    bool rowSplit_ = false;
    // The card's sheet time by "D_"/"H_" and column id, with the date window
    // of the last row of each key; the rows of the hours column.
    struct SheetTime {
        Currency Time;
        bool HasWindow = false;
        TDateTime Begin, End;
    };
    std::map<std::string, SheetTime> sheetTime_;
    std::string workHourRows_;
    // Per card: kinds and sheet columns by upper-case code.
    std::map<std::string, int> kindByCode_, columnByCode_;
    // Per period: bases by code and their kinds, norms and schedule codes.
    std::map<std::string, int> baseByCode_;
    std::map<int, std::string> baseKinds_;
    std::map<std::pair<int, int>, WTNormRow> wtNorms_;
    std::set<std::pair<int, int>> wtNormsRead_;
    std::map<int, std::string> wtNormCodes_;
    std::unique_ptr<struct TSalaryTaxState> tax_;
    // The scripts read in this run, kept in memory until it ends (with
    // what they were before).
    std::map<int, bool> keptScripts_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The engine of the module object, null without one.
TSalaryCalculation* SalaryCalculationOf(TShopSalary& Salary);

// Puts the script class TSalaryCalculation's properties and methods into
// the salary classes.
void RegisterSalaryCalculationScriptClass();
