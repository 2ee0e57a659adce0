#pragma once

// Two workstations on one pay period: the second one's salary module on
// its own attachment, and the step probes at which the run of one meets the
// other's. A probe runs when an operation opens its progress window of the
// caption named, inside the operation: the payroll calculation opens
// "Расчет лицевых счетов" after it has looked at the period and before it
// claims it; the closing opens "Закрытие периода: Пересчет сальдо по более
// поздним периодам" inside its transaction, before it carries the balances.

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/ShopSalary.h"
#include "support/OtherWorkstation.h"
#include "support/WorkstationMeeting.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace qx::test {

inline constexpr const char* kCalculationProbe = "Расчет лицевых счетов";
inline constexpr const char* kClosingProbe = "Закрытие периода: Пересчет сальдо по более поздним периодам";

// The progress windows as the probes: each runs once, at the first window
// of its caption.
class PeriodRaceScreen : public TSalaryScreen {
public:
    std::unique_ptr<TSalaryProgress> StartProgress(const std::string& Caption) override {
        const auto it = probes.find(Caption);
        if (it != probes.end()) {
            const std::function<void()> probe = std::move(it->second);
            probes.erase(it);
            probe();
        }
        return nullptr;
    }
    std::map<std::string, std::function<void()>> probes;
};

// Installs the probe screen for the life of the object.
struct PeriodRaceProbes {
    PeriodRaceProbes() {
        auto made = std::make_unique<PeriodRaceScreen>();
        screen = made.get();
        previous = SetSalaryScreen(std::move(made));
    }
    ~PeriodRaceProbes() { SetSalaryScreen(std::move(previous)); }
    PeriodRaceProbes(const PeriodRaceProbes&) = delete;
    PeriodRaceProbes& operator=(const PeriodRaceProbes&) = delete;
    void at(const std::string& Caption, std::function<void()> Probe) { screen->probes[Caption] = std::move(Probe); }
    PeriodRaceScreen* screen = nullptr;
    std::unique_ptr<TSalaryScreen> previous;
};

// The second workstation with the salary module of its own.
struct SalaryWorkstation {
    explicit SalaryWorkstation(const TqxSqlConnection& First) : other(First) {}
    TSalarySeasons& seasons() { return *SalarySeasonsOf(*ShopSalary(other.shop)); }
    // Closes the period; Stop, when set, stops the closing half-way (inside
    // its transaction, as when its process dies there): the closing fails
    // and takes everything back.
    bool close(int IdSeason, bool ToArchive, PeriodRaceProbes* Stop = nullptr) {
        TSalarySeasons& s = seasons();
        s.IdSeason = IdSeason;
        s.ToArchive = ToArchive;
        if (Stop) Stop->at(kClosingProbe, [] { throw std::runtime_error("остановлено"); });
        return s.CloseSeason();
    }
    OtherWorkstation other;
};

// What must hold over the whole database whatever the two did, each as
// the count of the rows that break it.
inline std::map<std::string, int64_t> PeriodInvariants(const std::string& Database) {
    const std::pair<const char*, const char*> checks[] = {
        // A calculated card's closing balance follows from its opening one.
        {"calculated card off its balance",
         "select count(*) from sl_EmpKartBySeason where Status = 1 and BalanceEnd <> coalesce(Balance0, 0) + "
         "coalesce(SumIn, 0) - coalesce(SumOut, 0) - coalesce(SumGiven, 0)"},
        // A closed period's closing balances are the next period's opening ones.
        {"balance not carried",
         "select count(*) from sl_EmpKartBySeason c join sl_SeasonList s on s.Id = c.IdSeason and s.SeasonState = 2 "
         "join sl_SeasonList ns on ns.DateBegin = s.DateEnd + 1 and ns.SeasonState < 2 join sl_EmpKartBySeason n on "
         "n.IdSeason = ns.Id and n.IdEmployeeKart = c.IdEmployeeKart where n.Balance0 <> c.BalanceEnd"},
        // No entry without its personal account.
        {"entry without its account",
         "select count(*) from sl_PersonalAccount pa where not exists (select 1 from sl_EmpKartBySeason k where k.Id "
         "= pa.IdEmpKartBySeason)"},
    };
    std::map<std::string, int64_t> broken;
    for (const auto& [name, sql] : checks)
        if (const int64_t n = SelectOneValue(Database, sql).asInt64(); n > 0) broken[name] = n;
    return broken;
}

} // namespace qx::test
