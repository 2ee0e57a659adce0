#pragma once

// The rates of an employee card within a pay period: the posted personnel
// orders of hire, transfer and change (on their action dates) and the staff
// orders that change the card's staff unit (on their document dates) cut
// the period into rate periods, each with the salary, tariff rate and
// work-time schedule in force and the order it comes from. The calculation
// runs an accrual once per rate period when the kind asks for it.
//
//   TRatePeriodInput in{.DateBegin = first, .DateEnd = last, .KartSummaRate = 42000};
//   const auto periods = ReadRatePeriods(in, ReadPersonalRateOrders(db, kart, last), {});
//   // periods.back().Name == "31.03.2024"
//
// Transfers are followed back through the earlier cards of an employee:
// the first date of employment and the cards over which sums are taken.

#include "platform/value/DateTime.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One posted order row as the rate periods read it: a personnel order row
// (Date is its ActionDate) or a staff order row (Date is the order's DateDoc).
struct TRateOrder {
    int OrderType = 0;
    std::string NDoc{};
    TDateTime DateDoc{};
    TDateTime Date{};
    double SummaRate = 0, TariffRate = 0;
    int IdWTNorm = 0;
    // The card's values before the order, where the row keeps them.
    std::optional<double> SummaRateOld{}, TariffRateOld{};
    std::optional<int> IdWTNormOld{};
};

struct TRatePeriodInput {
    TDateTime DateBegin{}, DateEnd{};
    // 2: the card's rates for the whole period; 3: a hire or transfer in the
    // period lists its own rate period.
    int AutoChangeKartData = 1;
    // Staff orders count (the card has a staff unit, the settings ask for
    // them and the staff orders change one of the three rates).
    bool UseStaffOrders = false;
    // The card fields staff orders change, upper case joined by ",".
    std::string ChangedInKartFieldList{};
    double KartSummaRate = 0, KartTariffRate = 0;
    int KartIdWTNorm = 0;
    // The code of a schedule in the descriptions.
    std::function<std::string(int IdWTNorm)> WTNormCode{};
};

// One rate period: it ends on Name's date (the last one on the period's
// end); the values it does not carry stay as they were.
struct TRatePeriod {
    std::string Name{};
    std::string Text{};
    std::optional<double> SummaRate{}, TariffRate{};
    std::optional<int> IdWTNorm{};
};

// The rate periods of a card over the pay period of In, from its personnel
// orders (in action-date order) and its staff unit's staff orders (in date order).
std::vector<TRatePeriod> ReadRatePeriods(const TRatePeriodInput& In, const std::vector<TRateOrder>& Personal,
                                         const std::vector<TRateOrder>& Staff);

// The posted hire, transfer and change rows of a card up to DateEnd.
std::vector<TRateOrder> ReadPersonalRateOrders(std::string_view Database, int IdEmployeeKart, TDateTime DateEnd);
// The posted staff orders of type 3 of a staff unit up to DateEnd.
std::vector<TRateOrder> ReadStaffRateOrders(std::string_view Database, int IdStaff, TDateTime DateEnd);

// The transfers of the cards of a pay period: each card's previous card
// and the hire dates along the chains.
class TSalaryTransferChains {
public:
    // The cards of the period IdSeason (those of EmpKartBySeasonIdList when
    // given: ids joined by ","; anything but integers raises).
    void ReadTransferChains(std::string_view Database, int IdSeason, std::string_view EmpKartBySeasonIdList = {});
    // Put in by hand (and by ReadTransferChains).
    void AddTransfer(int IdEmployeeKart, int IdEmployeeKartWas) { previous_[IdEmployeeKart] = IdEmployeeKartWas; }
    void AddHireDate(int IdEmployeeKart, TDateTime Date) { hired_[IdEmployeeKart] = Date; }
    void Clear();

    // The earlier cards, nearest first, joined by ","; empty when none.
    std::string GetPrevKartList(int IdEmployeeKart) const;
    // The hire date of the earliest card of the chain known (OwnDate: the
    // card's own date of employment).
    TDateTime GetFirstDateOfEmployment(int IdEmployeeKart, TDateTime OwnDate) const;
    // The script's DateOfEmployment: the card's own date when sums are taken
    // over the card alone, else the first date of employment of a known chain.
    TDateTime GetDateOfEmployment(int IdEmployeeKart, TDateTime OwnDate, bool IsIOSumOnlyOne) const;

private:
    std::vector<int> chain(int IdEmployeeKart) const;

    std::map<int, int> previous_;
    std::map<int, TDateTime> hired_;
};
