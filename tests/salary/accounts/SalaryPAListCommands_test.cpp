// The commands of the list of a period's accounts: cards added from the
// user's marks, an account deleted after its checks and question, accounts
// brought up to date from the card index.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "core/data/csDialog.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The cards' chooser: the ids it marks, and the filter it was given.
struct MarkingScreen : TSalaryAccountsScreen {
    std::vector<int> marks;
    // SQL condition the command offered, with K as the alias of the cards' table. It is compared
    // as text, so a change of wording or order in that condition shows up in the test.
    std::string filter;
    bool ChooseKarts(const std::string&, const std::function<std::string(const std::string&)>& Filter,
                     std::vector<int>& Marked) override {
        // The command hands over a function that builds its condition for a given alias. It has to
        // be called here, or the filter would stay empty.
        filter = Filter("K");
        Marked = marks;
        // Stands for a confirmed choice, so an empty list of marks means that the user confirmed
        // with nothing marked, not that he cancelled.
        return true;
    }
};

// Works on an open period 10 with accounts 100 and 101 for cards 1 and 2, and a closed period 11
// with account 110. Card 3 has no account at all, which makes it the one that can be added.
// Messages go to a handler that records them and presses the button a test has chosen.
class SalaryPAListCommandsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        // The rows below have fixed ids and the tests count rows, so leftovers in these tables
        // would collide with them or spoil the counts.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_EmployeeKart", "sl_EmpKartBySeason",
                              "sl_PersonalAccount", "sl_EmployeeTaxData", "sl_PASheetByDays", "DocAction",
                              "SprConstraints", "sl_PASource"})
            exec(std::string("DELETE FROM ") + t);
        // A row of an order's source that names an account keeps it.
        exec("INSERT INTO SprConstraints (TableName, FieldName, SprTableName, RelationType) VALUES ('SL_PASOURCE', "
             "'IDROW', 'SL_EMPKARTBYSEASON', 'S')");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (10, 'Март', '01.03.2024', "
             "'31.03.2024', 1)");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (11, 'Февраль', "
             "'01.02.2024', '29.02.2024', 2)");
        for (int k : {1, 2, 3})
            exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, DateOfEmployment, IdWTNorm, SummaRate, "
                 "TariffRate, Status) VALUES (:K, :K, :K, 1, '01.01.2024', 5, 1000, 0, 0)",
                 {{"K", k}});
        // The rate of 900 differs from the 1000 on card 1, while account 101 repeats its card's
        // 1000. The update test relies on exactly one of the two being out of date.
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, IdWTNorm, SummaRate, TariffRate, Status) "
             "VALUES (100, 10, 1, 5, 900, 0, 1)");
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, IdWTNorm, SummaRate, TariffRate, Status) "
             "VALUES (101, 10, 2, 5, 1000, 0, 1)");
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (110, 11, 1, 1)");
        // The raw pointer is kept only to set marks and read the filter. The screen itself is
        // owned by the unique_ptr given away on the next line, so the pointer must not be used
        // after TearDown puts the previous screen back.
        screen = new MarkingScreen;
        previous = SetSalaryAccountsScreen(std::unique_ptr<TSalaryAccountsScreen>(screen));
        handler = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            // A question is answered by its button's caption. A message without a "Да" or "Нет"
            // button falls through to the default answer, but its text is recorded all the same.
            for (const DialogButton& b : r.buttons)
                    if (b.caption == (yes ? "Да" : "Нет")) return b.result;
            return DefaultAnswer(r);
        });
        shop->LoadSettingsAndModules();
        // The service is requested once before the list is cleared, so that texts shown while
        // settings load or the service is first obtained do not count as messages of a test.
        accounts();
        shown.clear();
    }
    void TearDown() override {
        SetMessageHandler(handler);
        SetSalaryAccountsScreen(std::move(previous));
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    TSalaryPersonalAccounts& accounts() {
        return *ShopSalary(*shop)->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts);
    }
    int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }

    MarkingScreen* screen = nullptr;
    std::unique_ptr<TSalaryAccountsScreen> previous;
    MessageHandler handler;
    std::vector<std::string> shown;
    bool yes = true;
};

TEST_F(SalaryPAListCommandsTest, CardsAreAddedOnlyToAnOpenPeriodAndOnlyFromMarks) {
    // The closed period is reported before any marks are missed: the chooser would return none
    // here, yet the only message is the one about the period's status.
    accounts().AddSelectedKarts("", 11);
    EXPECT_EQ(shown, std::vector<std::string>{"Ввод карточек сотрудников в лицевой счет. Ошибка: Период должен быть "
                                              "со статусом <В работе>"});
    shown.clear();
    // The first argument lists divisions with a trailing comma; "1," ends up in the condition as
    // "in (1)".
    accounts().AddSelectedKarts("1,", 10);
    EXPECT_EQ(shown, std::vector<std::string>{"Не найдено отмеченных записей"});
    // The cards offered: working, without an account in the period, of the divisions.
    EXPECT_EQ(screen->filter, "K.Status >= 0 and (select count(*) from sl_EmpKartBySeason where "
                              "sl_EmpKartBySeason.IdEmployeeKart = K.Id and sl_EmpKartBySeason.IdSeason=10) = 0 and "
                              "K.IdDivision in (1)");
    screen->marks = {3};
    shown.clear();
    accounts().AddSelectedKarts("", 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmpKartBySeason WHERE IdSeason = 10 AND IdEmployeeKart = 3"), 1);
}

TEST_F(SalaryPAListCommandsTest, AnAccountIsDeletedOnlyAfterItsChecksAndItsQuestion) {
    struct Case {
        const char* Name;
        const char* Setup;
        int Account;
        bool Yes;
        bool Deleted;
        const char* Shown;
    };
    // The cases run in order on the same data. The third adds a row of 5 to account 101 and
    // answers no, so the row survives; the fourth needs no setup, meets the same row and answers
    // yes.
    const std::vector<Case> cases = {
        {"closed period", "", 110, true, false, "Ошибка при удалении лицевого счета: Период должен быть со статусом <В работе>"},
        {"order row", "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, EndSum, Status, IdRecordSource) VALUES "
                      "(1, 100, 0, 0, 1)",
         100, true, false, "Ошибка при удалении лицевого счета: В лицевом счете закрытых записей: 1"},
        {"non-zero, no", "INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, EndSum, Status, IdRecordSource) VALUES "
                         "(2, 101, 5, 0, 0)",
         101, false, false, "В лицевом счете ненулевых строк: 1. Удалять?"},
        {"non-zero, yes", "", 101, true, true, "В лицевом счете ненулевых строк: 1. Удалять?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (*c.Setup) exec(c.Setup);
        yes = c.Yes;
        shown.clear();
        EXPECT_EQ(accounts().DeletePersonalAccount(c.Account), c.Deleted);
        // Each case shows one text, either the refusal or the question. A refused account is not
        // asked about, and a confirmed deletion adds no further message.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.Shown);
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmpKartBySeason WHERE Id = " + std::to_string(c.Account)),
                  c.Deleted ? 0 : 1);
    }
    // The account's entry goes with it, so no row is left pointing at a deleted account.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 2"), 0);
    // An account with nothing but zero rows is asked about as such; a
    // reference left to it takes the deletion back.
    exec("DELETE FROM sl_PersonalAccount");
    // IdRow 100 names the account through the constraint row inserted in SetUp. This is found only
    // after the question, hence two messages below instead of one.
    exec("INSERT INTO sl_PASource (Id, IdPA, IdRow, Status) VALUES (1, 0, 100, 0)");
    yes = true;
    shown.clear();
    EXPECT_FALSE(accounts().DeletePersonalAccount(100));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Удалять лицевой счет ?");
    // Only the beginning is compared, as the rest carries the details of the constraint.
    EXPECT_EQ(shown[1].find("Ошибка при удалении лицевого счета: "), 0u) << shown[1];
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmpKartBySeason WHERE Id = 100"), 1);
}

TEST_F(SalaryPAListCommandsTest, TheCardIndexUpdatesOnlyTheAccountsThatDiffer) {
    std::string error;
    // An empty list of accounts is a failure, not an update of nothing.
    EXPECT_FALSE(accounts().UpdateDataFromKart("", 4503, error));
    ASSERT_TRUE(accounts().UpdateDataFromKart("100,101,", 4503, error)) << error;
    // Account 100 goes from 900 to 1000 and is counted; account 101 already has 1000 and is only
    // part of the total of 2.
    EXPECT_EQ(shown, std::vector<std::string>{"Обновлено 1 из 2"});
    EXPECT_EQ(value("SELECT SummaRate FROM sl_EmpKartBySeason WHERE Id = 100").toMoney(), Currency(1000));
    // The updated account loses its status 1, while the untouched one below keeps it. Writing to
    // both would needlessly reset account 101.
    EXPECT_EQ(count("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 100"), 0);
    EXPECT_EQ(count("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 101"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 100 AND IdAction = 0"), 1);
}

} // namespace
