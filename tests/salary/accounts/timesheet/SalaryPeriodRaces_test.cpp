// Two workstations on the pay periods of one database: a payroll
// calculation, an entry saved into a personal account and the closing of a
// period, each pair at once, one after the other and with one of them
// stopped half-way. Whatever the order, a closed period's totals are the
// ones carried into the next period, a calculated card's balance follows
// from its opening balance, no entry lands in a closed period or without
// its account, and each side reports what it did.

#include "PeriodRace.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/script/Registry.h"
#include "salary/accounts/SalaryPersonalAccount.h"
#include "salary/payroll/SalaryCalculation.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using qx::test::kCalculationProbe;
using qx::test::kClosingProbe;
using qx::test::Meeting;
using qx::test::meetingName;
using qx::test::PeriodInvariants;
using qx::test::PeriodRaceProbes;
using qx::test::SalaryWorkstation;

constexpr const char* kBusy = "Период обрабатывается на другой рабочей станции. Повторите попытку позже";

class SalaryPeriodRacesTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        handler = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            return DefaultAnswer(r);
        });
        memo = SetInfoMemoPresenter([](const std::vector<std::string>&, const std::string&) {});
    }
    void TearDown() override {
        SetInfoMemoPresenter(memo);
        SetMessageHandler(handler);
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // January and February open; one employee with a card in each, whose
    // fixed accrual rows (not recalculated by a script) are 1500.00 in
    // January and 300.00 in February.
    void periods(int JanuaryIn, int JanuaryStatus, int FebruaryBalance0, int FebruaryIn, int FebruaryStatus) {
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "ProcessesList", "sl_InOutList",
                              "sl_EmployeeKart", "sl_EmpKartBySeason", "sl_PersonalAccount", "sl_EmployeeTaxData",
                              "sl_ArcEmpKartBySeason", "sl_ArcPersonalAccount", "sl_ArcIODocument",
                              "sl_ArcEmployeeTaxData", "sl_IODocument", "sl_PASheetByDays", "sl_PABuhSchets"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        for (const auto& [id, name, begin, end] :
             {std::tuple{1, "Январь", "01.01.2024", "31.01.2024"}, {2, "Февраль", "01.02.2024", "29.02.2024"}})
            exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (:Id, :N, :B, "
                 ":E, 1, 0)",
                 {{"Id", id}, {"N", std::string(name)}, {"B", std::string(begin)}, {"E", std::string(end)}});
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, NPosition, NRound, IdScript, Status) VALUES "
             "(1, 'K1', 'Оклад', '+', 1, 1, 2, 9201, 0)");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, Status) VALUES (101, 1, '101', 0)");
        const auto card = [&](int Id, int Season, int Balance0, int In, int Status) {
            exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, SumIn, SumOut, SumGiven, "
                 "BalanceEnd, Status) VALUES (:Id, :S, 101, :B, :I, 0, 0, :E, :St)",
                 {{"Id", Id}, {"S", Season}, {"B", Balance0}, {"I", In}, {"E", Balance0 + In}, {"St", Status}});
        };
        card(11, 1, 0, JanuaryIn, JanuaryStatus);
        card(21, 2, FebruaryBalance0, FebruaryIn, FebruaryStatus);
        for (const auto& [id, account, sum] : {std::tuple{1000, 11, 1500}, {2000, 21, 300}})
            exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Summa, EndSum, Status) VALUES (:Id, "
                 ":K, 1, :S, :S, 2)",
                 {{"Id", id}, {"K", account}, {"S", sum}});
        shown.clear();
    }
    TSalaryCalculation& calculation() {
        qx::modules::InstallModuleScriptClasses();
        shop->LoadSettingsAndModules();
        return *SalaryCalculationOf(*ShopSalary(*shop));
    }
    int state(int Id) { return int(value("SELECT SeasonState FROM sl_SeasonList WHERE Id = :Id", {{"Id", Id}}).asInt64()); }
    std::string card(int Id) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT Balance0, SumIn, BalanceEnd, Status FROM sl_EmpKartBySeason WHERE Id "
                                           "= :Id",
                                           {{"Id", qx::db::Value(Id)}});
        if (r.Empty()) return "нет";
        return r.Rows[0][0].toMoney().toString() + "+" + r.Rows[0][1].toMoney().toString() + "=" +
               r.Rows[0][2].toMoney().toString() + "/" + r.Rows[0][3].asString();
    }
    std::string entries(int Account) {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT Summa FROM sl_PersonalAccount WHERE IdEmpKartBySeason = :K ORDER BY Summa",
                                        {{"K", qx::db::Value(Account)}})
                                 .Rows)
            out += r[0].toMoney().toString() + " ";
        return out;
    }
    bool saw(const std::string& Part) const {
        for (const std::string& s : shown)
            if (s.find(Part) != std::string::npos) return true;
        return false;
    }

    MessageHandler handler;
    InfoMemoPresenter memo;
    std::vector<std::string> shown;
};

// The payroll of January against January's closing on the other
// workstation. At once the closing runs to its end between the
// calculation's look at the period and its claim: the calculation, once it
// holds the claim, finds the period closed and writes nothing, so the
// totals carried into February stay January's.
TEST_F(SalaryPeriodRacesTest, APayrollStartedWhileThePeriodClosesDoesNotRewriteItAfterTheClose) {
    for (const Meeting m : qx::test::kMeetings) {
        SCOPED_TRACE(meetingName(m));
        periods(0, 0, 0, 300, 1);
        SalaryWorkstation other(*conn);
        PeriodRaceProbes probes;
        TSalaryCalculation& calc = calculation();
        bool closed = false;
        if (m == Meeting::OneAfterTheOther) closed = other.close(1, false);
        if (m == Meeting::AtOnce) probes.at(kCalculationProbe, [&] { closed = other.close(1, false); });
        if (m == Meeting::StoppedHalfWay)
            probes.at(kCalculationProbe, [&] { closed = other.close(1, false, &probes); });
        const bool calculated = calc.CalculateSeasonAll(1);
        EXPECT_EQ(closed, m != Meeting::StoppedHalfWay);
        EXPECT_EQ(calculated, m == Meeting::StoppedHalfWay);
        if (m == Meeting::StoppedHalfWay) {
            EXPECT_EQ(state(1), 1);
            EXPECT_EQ(card(11), "0+1500=1500/1");
        } else {
            EXPECT_EQ(state(1), 2);
            EXPECT_TRUE(saw("Неподходящий статус !!!"));
            EXPECT_EQ(card(11), "0+0=0/0");
        }
        EXPECT_EQ(PeriodInvariants(MainConnectionName), (std::map<std::string, int64_t>{}));
    }
}

// An entry of January saved by the first workstation against January's
// closing on the other. At once (the closing under way) the save waits and
// is refused; after the closing, which took the period's data to the
// archive, the entry prepared while the period was open is refused too; a
// closing stopped half-way leaves the period open and the entry goes in.
TEST_F(SalaryPeriodRacesTest, AnEntrySavedWhileThePeriodClosesNeverLandsInTheClosedPeriod) {
    for (const Meeting m : qx::test::kMeetings) {
        SCOPED_TRACE(meetingName(m));
        periods(1500, 1, 1500, 300, 1);
        SalaryWorkstation other(*conn);
        PeriodRaceProbes probes;
        calculation();
        TSalaryPersonalAccount pa(*ShopSalary(*shop));
        // Prepared while January is open.
        ASSERT_TRUE(pa.SetIdEmpKartBySeason(11));
        ASSERT_TRUE(pa.NewPA(0));
        ASSERT_TRUE(pa.SetValue("IdInOut", Variant(1)));
        ASSERT_TRUE(pa.SetValue("Summa", Variant(700)));
        bool saved = false, closed = false;
        if (m == Meeting::AtOnce) {
            probes.at(kClosingProbe, [&] { saved = pa.SavePA(); });
            closed = other.close(1, false);
        } else if (m == Meeting::OneAfterTheOther) {
            closed = other.close(1, true);
            saved = pa.SavePA();
        } else {
            closed = other.close(1, false, &probes);
            saved = pa.SavePA();
        }
        EXPECT_EQ(closed, m != Meeting::StoppedHalfWay);
        EXPECT_EQ(saved, m == Meeting::StoppedHalfWay);
        if (m == Meeting::AtOnce) {
            EXPECT_NE(pa.ErrorMessage().find(kBusy), std::string::npos) << pa.ErrorMessage();
            EXPECT_EQ(entries(11), "1500 ");
            EXPECT_EQ(card(11), "0+1500=1500/1");
        }
        if (m == Meeting::OneAfterTheOther) {
            EXPECT_NE(pa.ErrorMessage().find("Лицевой счет не найден"), std::string::npos) << pa.ErrorMessage();
            EXPECT_EQ(card(11), "нет");
        }
        if (m == Meeting::StoppedHalfWay) {
            EXPECT_EQ(state(1), 1);
            EXPECT_EQ(entries(11), "700 1500 ");
            EXPECT_EQ(card(11), "0+1500=1500/0");
        }
        EXPECT_EQ(PeriodInvariants(MainConnectionName), (std::map<std::string, int64_t>{}));
    }
}

// January's closing on the other workstation against February's payroll on
// the first. At once (February under calculation) the closing cannot take
// February's claim and refuses, saying so; February is calculated on the
// balances it had. One after the other the closing carries January's
// balance into the calculated February and marks it to be calculated
// again. A calculation stopped half-way lets the closing go on.
TEST_F(SalaryPeriodRacesTest, AClosingWhileTheNextPeriodIsCalculatedTakesItsClaimOrRefuses) {
    for (const Meeting m : qx::test::kMeetings) {
        SCOPED_TRACE(meetingName(m));
        periods(1500, 1, 100, 0, 0);
        SalaryWorkstation other(*conn);
        PeriodRaceProbes probes;
        TSalaryCalculation& calc = calculation();
        bool closed = false;
        if (m == Meeting::AtOnce) calc.BeforeCard = [&](int) { closed = other.close(1, false); };
        if (m == Meeting::StoppedHalfWay) calc.BeforeCard = [](int) { throw std::runtime_error("остановлено"); };
        const bool calculated = calc.CalculateSeasonAll(2);
        calc.BeforeCard = nullptr;
        if (m != Meeting::AtOnce) closed = other.close(1, false);
        EXPECT_EQ(calculated, m != Meeting::StoppedHalfWay);
        EXPECT_EQ(closed, m != Meeting::AtOnce);
        if (m == Meeting::AtOnce) {
            EXPECT_EQ(state(1), 1);
            EXPECT_EQ(card(21), "100+300=400/1");
            EXPECT_TRUE(saw("Период <Февраль> обрабатывается на рабочей станции")) << ::testing::PrintToString(shown);
        } else {
            EXPECT_EQ(state(1), 2);
            EXPECT_EQ(card(21), m == Meeting::OneAfterTheOther ? "1500+300=1800/0" : "1500+0=1500/0");
        }
        EXPECT_EQ(PeriodInvariants(MainConnectionName), (std::map<std::string, int64_t>{}));
    }
}

} // namespace
