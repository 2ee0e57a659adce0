// The rate periods of a card from its orders, as a function over order
// lists, the two order queries on the program's tables and the transfer
// chains of a pay period.

#include "salary/payroll/SalaryRatePeriods.h"

#include "core/data/SelectRows.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The day comes first and the month second, the reverse of fromDate. March 2024 is the default
// month, so day(31) is the end of the pay period and day(10, 2) is 10 February.
TDateTime day(int D, int M = 3) { return TDateTime::fromDate(2024, M, D); }

// The number is the type with a zero after it, so type 4 gives "40". Without Old, all three old
// values stay empty. With it, the old tariff is 0 and the old schedule 6, which differs from the
// new schedule 7, so a test can tell which side of the order a period took.
TRateOrder personal(int Type, int Day, double Salary, std::optional<double> Old = std::nullopt, int Month = 3) {
    return {.OrderType = Type,
            .NDoc = std::to_string(Type) + "0",
            .DateDoc = day(Day, Month),
            .Date = day(Day, Month),
            .SummaRate = Salary,
            .TariffRate = 0,
            .IdWTNorm = 7,
            .SummaRateOld = Old,
            .TariffRateOld = Old ? std::optional<double>(0) : std::nullopt,
            .IdWTNormOld = Old ? std::optional<int>(6) : std::nullopt};
}

// The tariff 1.5 differs from the 0 of personal(), so a staff order's tariff is recognisable in
// the results. Schedule 0 names no schedule: the period after such an order still prints 7, which
// both the hire order and the card hold.
TRateOrder staffOrder(int Day, double Salary, int Schedule = 0) {
    return {.OrderType = 3, .NDoc = "Ш" + std::to_string(Day), .DateDoc = day(Day), .Date = day(Day),
            .SummaRate = Salary, .TariffRate = 1.5, .IdWTNorm = Schedule};
}

// Joins each period's name and text into one string, so a single comparison of lists also checks
// the number of periods and their order.
std::vector<std::string> texts(const std::vector<TRatePeriod>& Periods) {
    std::vector<std::string> out;
    for (const TRatePeriod& p : Periods) out.push_back(p.Name + " " + p.Text);
    return out;
}

TEST(SalaryRatePeriods, TheOrdersCutThePayPeriod) {
    // The lambda stands in for the schedule lookup: 7 gives "5Д" and any other id gives "Г" with
    // the id, so an old schedule of 6 prints as "Г6(6)". The card's own 42000 and 7 appear where
    // no order supplies the values.
    TRatePeriodInput base{.DateBegin = day(1), .DateEnd = day(31), .KartSummaRate = 42000, .KartIdWTNorm = 7,
                          .WTNormCode = [](int Id) { return Id == 7 ? std::string("5Д") : std::string("Г") + std::to_string(Id); }};
    const struct {
        const char* name;
        // With 1, a change order cuts the period, but a lone hire inside it leaves one line of
        // card data. With 2, the result is empty even when there is a change order. With 3, the
        // hire is listed from its own day, the 11th.
        int autoChange;
        bool staff;
        // The two lists are passed apart because they rank differently: when both have an order on
        // the 15th, the personnel order's 50000 is expected and the staff order's 60000 appears
        // nowhere.
        std::vector<TRateOrder> personal, staffOrders;
        // A line is named by its last day, the day before the next order. An order on the 15th
        // closes 01–14 with its old values (42000, schedule 6) and opens 15–31 with its new ones.
        // An order on the 1st leaves no days before it, so there is one line.
        std::vector<std::string> expected;
    } cases[] = {
        {"no order", 1, false, {}, {}, {"31.03.2024 Данные из картотеки Оклад=42000.00. Тарифная ставка=0. График=7."}},
        {"card data only", 2, false, {personal(4, 15, 50000, 42000)}, {}, {}},
        {"a change on the 15th", 1, false, {personal(4, 15, 50000, 42000)}, {},
         {"14.03.2024 (01.03.2024-14.03.2024) Оклад=42000.00. Тарифная ставка=0. График=Г6(6).",
          "31.03.2024 (15.03.2024-31.03.2024) Приказ на изменение № 40 от 15.03.2024. Оклад=50000.00. Тарифная "
          "ставка=0. График=5Д(7)."}},
        {"a change on the 1st", 1, false, {personal(4, 1, 50000, 42000)}, {},
         {"31.03.2024 (01.03.2024-31.03.2024) Приказ на изменение № 40 от 01.03.2024. Оклад=50000.00. Тарифная "
          "ставка=0. График=5Д(7)."}},
        {"a staff order on the personnel order's day", 1, true, {personal(4, 15, 50000, 42000)}, {staffOrder(15, 60000)},
         {"14.03.2024 (01.03.2024-14.03.2024) Оклад=42000.00. Тарифная ставка=0. График=Г6(6).",
          "31.03.2024 (15.03.2024-31.03.2024) Приказ на изменение № 40 от 15.03.2024. Оклад=50000.00. Тарифная "
          "ставка=0. График=5Д(7)."}},
        {"a hire inside the period", 1, false, {personal(1, 11, 30000)}, {},
         {"31.03.2024 Данные из картотеки Оклад=42000.00. Тарифная ставка=0. График=7."}},
        {"a hire inside the period listed", 3, false, {personal(1, 11, 30000)}, {},
         {"31.03.2024 (11.03.2024-31.03.2024) Приказ на приём № 10 от 11.03.2024. Оклад=30000.00. Тарифная "
          "ставка=0. График=5Д(7)."}},
        {"a staff order after the hire", 1, true, {personal(1, 10, 30000, std::nullopt, 2)}, {staffOrder(20, 35000.5)},
         {"19.03.2024 (01.03.2024-19.03.2024) Приказ на приём № 10 от 10.02.2024. Оклад=30000.00. Тарифная "
          "ставка=0. График=5Д(7).",
          "31.03.2024 (20.03.2024-31.03.2024) Приказ на изменение штатного расписания № Ш20 от 20.03.2024. "
          "Оклад=35000.50. Тарифная ставка=1.5. График=5Д(7)."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's flags from reaching the next.
        TRatePeriodInput in = base;
        in.AutoChangeKartData = c.autoChange;
        in.UseStaffOrders = c.staff;
        in.ChangedInKartFieldList = "SUMMARATE";
        EXPECT_EQ(texts(ReadRatePeriods(in, c.personal, c.staffOrders)), c.expected);
    }
    // A period closed by a staff order carries only what the staff orders change.
    TRatePeriodInput in = base;
    in.UseStaffOrders = true;
    in.ChangedInKartFieldList = "SUMMARATE";
    // With no personnel orders, staff orders on the 10th and 20th cut March into 01–09, 10–19 and
    // 20–31, hence three periods.
    const auto periods = ReadRatePeriods(in, {}, {staffOrder(10, 35000), staffOrder(20, 36000)});
    // The checks below index the vector, so the test has to stop here if the size is wrong.
    ASSERT_EQ(periods.size(), 3u);
    EXPECT_EQ(periods[0].Name, "09.03.2024");
    EXPECT_TRUE(periods[0].SummaRate.has_value());
    // Only SUMMARATE is in the changed field list, so the tariff and schedule stay empty in a
    // period that a staff order closes.
    EXPECT_FALSE(periods[0].TariffRate.has_value());
    EXPECT_FALSE(periods[0].IdWTNorm.has_value());
    // The middle period is closed by the order of the 20th but holds the salary set by the order
    // of the 10th.
    EXPECT_EQ(*periods[1].SummaRate, 35000);
    // The last one is closed at the period's end with all three.
    EXPECT_EQ(periods[2].Name, "31.03.2024");
    EXPECT_EQ(*periods[2].SummaRate, 36000);
    // The tariff comes from the last staff order, although the field list names only the salary.
    EXPECT_EQ(*periods[2].TariffRate, 1.5);
    EXPECT_TRUE(periods[2].IdWTNorm.has_value());
}

TEST(SalaryRatePeriods, TransfersAreFollowedBackAndACycleEnds) {
    TSalaryTransferChains chains;
    // The first argument is the present card and the second the card it was transferred from, so 3
    // came from 2 and 2 from 1.
    chains.AddTransfer(3, 2);
    chains.AddTransfer(2, 1);
    chains.AddHireDate(3, day(1, 3));
    chains.AddHireDate(2, day(1, 2));
    chains.AddHireDate(1, day(1, 1));
    // The list runs from the nearest previous card to the oldest and leaves out the card asked
    // about.
    EXPECT_EQ(chains.GetPrevKartList(3), "2,1");
    EXPECT_EQ(chains.GetPrevKartList(1), "");
    // The walk goes back from 3 to 1 and answers card 1's date, 1 January, not the date passed in.
    EXPECT_EQ(chains.GetFirstDateOfEmployment(3, day(5, 3)), day(1, 1));
    // With true the passed date comes back unchanged, although card 3 has a hire date of its own.
    // With false the chain is followed.
    EXPECT_EQ(chains.GetDateOfEmployment(3, day(5, 3), true), day(5, 3));
    EXPECT_EQ(chains.GetDateOfEmployment(3, day(5, 3), false), day(1, 1));
    // Card 9 has neither a transfer nor a hire date, so the passed date is the answer.
    EXPECT_EQ(chains.GetDateOfEmployment(9, day(5, 3), false), day(5, 3));
    // This closes the ring 3, 2, 1, 3. The walk must stop before it names card 3 again, or it
    // would never end.
    chains.AddTransfer(1, 3);
    EXPECT_EQ(chains.GetPrevKartList(3), "2,1");
}

class SalaryRateOrdersTest : public TradeCoreFixture {};

TEST_F(SalaryRateOrdersTest, TheOrderQueriesReadThePostedRowsUpToThePeriodsEnd) {
    for (const char* t : {"sl_PersonalOrderList", "sl_PersonalOrder", "sl_StaffOrderList", "sl_StaffOrder",
                          "sl_EmployeeKart", "sl_EmpKartBySeason"})
        exec(std::string("DELETE FROM ") + t);
    // Only documents 1 and 2 should be read. Document 3 has status 0, 4 is of type 3, and 5 is
    // dated after 31 March. Document 6 is a transfer that gets its row further down.
    for (const auto& [id, type, status, date] : std::vector<std::tuple<int, int, int, const char*>>{
             {1, 1, 1, "01.02.2024"}, {2, 4, 1, "15.03.2024"}, {3, 4, 0, "16.03.2024"}, {4, 3, 1, "20.03.2024"},
             {5, 4, 1, "01.04.2024"}, {6, 2, 1, "10.03.2024"}})
        exec("INSERT INTO sl_PersonalOrderList (Id, NDoc, DateDoc, OrderType, Status) VALUES (:Id, :N, :D, :T, :S)",
             {{"Id", id}, {"N", std::to_string(id)}, {"D", std::string(date)}, {"T", type}, {"S", status}});
    // The salary is 1000 times the document's id, so 2000 identifies document 2. The old schedule
    // is left out of the insert, yet the order read back is expected to have a value for it.
    for (int id : {1, 2, 3, 4, 5})
        exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployeeKart, ActionDate, SummaRate, SummaRateOld, IdWTNorm) "
             "SELECT :Row, Id, 10, DateDoc, 1000 * Id, 500, 7 FROM sl_PersonalOrderList WHERE Id = :Id",
             {{"Row", 100 + id}, {"Id", id}});
    const auto orders = ReadPersonalRateOrders(MainConnectionName, 10, day(31));
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].OrderType, 1);
    EXPECT_EQ(orders[1].NDoc, "2");
    EXPECT_EQ(orders[1].Date, day(15));
    EXPECT_EQ(orders[1].SummaRate, 2000);
    EXPECT_EQ(orders[1].SummaRateOld, std::optional<double>(500));
    EXPECT_TRUE(orders[1].IdWTNormOld.has_value());

    // Both documents are posted, fall in the period and have a row for staff 4. They differ in
    // type, and only type 3 is expected back.
    exec("INSERT INTO sl_StaffOrderList (Id, NDoc, DateDoc, OrderType, Status) VALUES (1, 'Ш1', '05.03.2024', 3, 1)");
    exec("INSERT INTO sl_StaffOrderList (Id, NDoc, DateDoc, OrderType, Status) VALUES (2, 'Ш2', '06.03.2024', 1, 1)");
    exec("INSERT INTO sl_StaffOrder (Id, IdDoc, IdStaff, SummaRate) VALUES (11, 1, 4, 35000)");
    exec("INSERT INTO sl_StaffOrder (Id, IdDoc, IdStaff, SummaRate) VALUES (12, 2, 4, 36000)");
    const auto staff = ReadStaffRateOrders(MainConnectionName, 4, day(31));
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_EQ(staff[0].Date, day(5));
    EXPECT_EQ(staff[0].NDoc, "Ш1");

    // Two transfers: 10 from 11 from 12, the chain's first card 12.
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployeeKart0, DateOfEmployment) VALUES (10, 12, '10.03.2024')");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployeeKart0, DateOfEmployment) VALUES (11, 12, '01.02.2024')");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployeeKart0, DateOfEmployment) VALUES (12, 12, '01.01.2023')");
    // The row belongs to header 6, inserted above with type 2, and records the move from card 11
    // to card 10.
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployeeKart, IdEmployeeKartWas) VALUES (106, 6, 10, 11)");
    exec("INSERT INTO sl_PersonalOrderList (Id, NDoc, DateDoc, OrderType, Status) VALUES (7, '7', '01.02.2024', 2, 1)");
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployeeKart, IdEmployeeKartWas) VALUES (107, 7, 11, 12)");
    // Season 30 lists card 10 alone. Cards 11 and 12 must be found through the transfers, not
    // through the season.
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart) VALUES (50, 30, 10)");
    TSalaryTransferChains chains;
    chains.ReadTransferChains(MainConnectionName, 30);
    EXPECT_EQ(chains.GetPrevKartList(10), "11,12");
    EXPECT_EQ(chains.GetFirstDateOfEmployment(10, day(10)), TDateTime::fromDate(2023, 1, 1));
    TSalaryTransferChains listed;
    // The list holds ids of season rows. The only row is 50, so "51" selects no card and no chain
    // is read.
    listed.ReadTransferChains(MainConnectionName, 30, "51");
    EXPECT_EQ(listed.GetPrevKartList(10), "");
    // One piece that is not a number rejects the whole list, even though 50 before it is a valid
    // row.
    EXPECT_THROW(listed.ReadTransferChains(MainConnectionName, 30, "50,x"), std::invalid_argument);
}

} // namespace
