// Packets of accruals: one kind given to many cards and taken back, into
// and out of their standing accruals and their accounts of open periods;
// the standing accruals of a card that its accounts still lack.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "core/data/GenId.h"
#include "core/data/csDialog.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The entry card, the kinds' list and the input forms as a user answers them.
struct PacketScreen : TSalaryAccountsScreen {
    TShop* shop = nullptr;
    TSalaryPacketEntry entry;
    std::vector<int> kinds;
    // Answers for the standing accruals and for the accounts. On input, 0 leaves the target alone,
    // 1 adds only where the kind is missing and 2 adds regardless; on deletion, 1 takes the kinds
    // out.
    int constMode = 0, paMode = 0;
    std::string seasons;
    std::vector<std::string> forms;
    bool DescribePacketEntry(TSalaryPacketEntry& Entry) override {
        Entry = entry;
        return true;
    }
    bool ChooseInOutKinds(const std::string&, std::vector<int>& Ids) override {
        Ids = kinds;
        return true;
    }
    void ShowInputForm(const std::string& TableName, int) override {
        // The constants are recorded before the answers below overwrite them, so the text shows
        // what the command itself had preset for the form.
        forms.push_back(TableName + ": " + shop->GetConst("Form.Caption").toString() + " [" +
                        shop->GetConst(TableName == "POCKETIOINPUT" ? "SeasonList" : "DateBegin").toString() + "]");
        // Only this form gets answers of its own. The other one is saved with the values the
        // command preset.
        if (TableName == "POCKETIOINPUT") {
            shop->SetConst("IsConstIO", Variant(constMode));
            shop->SetConst("IsPersonAcc", Variant(paMode));
            shop->SetConst("SeasonList", Variant(seasons));
        }
        // Tells the command that the form was saved and not closed; it is set for both forms.
        shop->SetConst("IsSaved", Variant(1));
    }
};

// Periods 10 and 12 are open and 11 is closed. Card 1 has an account in each of them (100, 110,
// 120), while cards 2 and 3 have one only in period 10 (101, 102). The screen answers the forms
// from its fields, and the outcome is checked in the tables, the stored protocol and the messages
// shown.
class SalaryPacketIOTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        for (const char* t :
             {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_EmployeeKart", "sl_EmpKartBySeason",
              "sl_PersonalAccount", "sl_ConstInOutList", "sl_InOutList", "sl_PASheetByDays", "BaseAction"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM DefineSprInAnyTable WHERE TableName IN ('POCKETIOINPUT', 'POCKETCONSTIOINPUT')");
        exec("INSERT INTO DefineSprInAnyTable (Id, TableName, Name) VALUES (901, 'POCKETIOINPUT', 'Пакет')");
        exec("INSERT INTO DefineSprInAnyTable (Id, TableName, Name) VALUES (902, 'POCKETCONSTIOINPUT', 'Постоянные')");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        for (const char* s :
             {"(10, 'Март', '01.03.2024', '31.03.2024', 1)", "(11, 'Февраль', '01.02.2024', '29.02.2024', 2)",
              "(12, 'Апрель', '01.04.2024', '30.04.2024', 1)"})
            exec(std::string("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES ") + s);
        // Card 3 was dismissed in February.
        for (int k : {1, 2, 3})
            exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, DateOfEmployment, DateOfDismissal, "
                 "Status) VALUES (:K, :K, :K, 1, '01.01.2024', :D, 0)",
                 {{"K", k}, {"D", k == 3 ? qx::db::Value(TDateTime::fromDate(2024, 2, 10)) : qx::db::Value::null()}});
        for (const char* c : {"(100, 10, 1)", "(101, 10, 2)", "(102, 10, 3)", "(110, 11, 1)", "(120, 12, 1)"})
            exec(std::string("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart) VALUES ") + c);
        // This kind names account 77 and the next one names none, so a copied account can be told
        // from a default of 0.
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdBuhSchet, Status) VALUES (5, '5', 'Премия', '+', "
             "77, 0)");
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdBuhSchet, Status) VALUES (7, '7', 'Аванс', '-', 0, "
             "0)");
        screen = new PacketScreen;
        // The screen answers through the shop's constants, so it needs the pointer before a
        // command opens a form.
        screen->shop = shop.get();
        screen->entry.IdInOut = 5;
        screen->entry.Summa = Currency(1000);
        screen->entry.Percent = Currency(10);
        previous = SetSalaryAccountsScreen(std::unique_ptr<TSalaryAccountsScreen>(screen));
        handler = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            return DefaultAnswer(r);
        });
        shop->LoadSettingsAndModules();
        // Makes the run's text protocol go to the database, where protocol() looks for it.
        shop->DoWriteTextProtokolToBase = true;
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
    // Finds the stored text by the run's note, which has to match letter for letter. A test that
    // runs a command several times empties BaseAction between runs so that one row matches.
    std::string protocol(const char* Note) {
        return value(std::string("SELECT Protokol FROM BaseAction WHERE Prim = '") + Note + "'").asString();
    }

    PacketScreen* screen = nullptr;
    std::unique_ptr<TSalaryAccountsScreen> previous;
    MessageHandler handler;
    std::vector<std::string> shown;
};

constexpr const char* kInputNote = "Пакетное добавление Н/У в лицевые счетов и постоянные Н/У";

// Runs the input with different lists, periods and modes. The list holds accounts when a period is
// given and cards of the card index when it is 0; an empty list with a period means all its
// accounts.
TEST_F(SalaryPacketIOTest, TheInputReachesTheCardsTheListAndTheChoicesName) {
    struct Case {
        const char* Name;
        const char* List;
        int IdSeason, ConstMode, PAMode;
        const char* Seasons;
        // Both totals include the one row seeded for card 2 before each case. In the first case
        // card 2 and account 101 already have the kind, so only card 1 and account 100 gain a row:
        // 1 + 1 = 2 in each table.
        int64_t ConstRows, Entries;
        const char* Summary;
    };
    // Card 2 holds the kind among its standing accruals, account 101 in its rows.
    const std::vector<Case> cases = {
        {"marked accounts, only where missing", "100,101,", 10, 1, 1, "10", 2, 2,
         "Добавлено в список постоянных начислений/удержаний 1 записей\rДобавлено в лицевые счета 1 записей"},
        {"every account of the period, always", "", 10, 2, 2, "10,11", 3, 3,
         "Добавлено в список постоянных начислений/удержаний 2 записей\rДобавлено в лицевые счета 2 записей"},
        {"marked cards of the card index, two open periods", "1,3,", 0, 1, 2, "10,12", 3, 4,
         "Добавлено в список постоянных начислений/удержаний 2 записей\rДобавлено в лицевые счета 3 записей"},
        {"neither", "1,", 0, 0, 0, "10", 1, 1, ""},
    };
    // Everything is emptied and seeded again for each case, so unlike a running sequence the cases
    // do not depend on their order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        exec("DELETE FROM sl_ConstInOutList");
        exec("DELETE FROM sl_PersonalAccount");
        exec("DELETE FROM BaseAction");
        exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Type_IO) VALUES (9001, 2, 5, '+')");
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, Status) VALUES (9001, 101, 5, 0)");
        screen->constMode = c.ConstMode;
        screen->paMode = c.PAMode;
        screen->seasons = c.Seasons;
        screen->forms.clear();
        accounts().PocketIOInput(c.List, c.IdSeason);
        // The form opens with the given period preset, or with an empty list of periods when the
        // command comes from the card index.
        EXPECT_EQ(screen->forms,
                  std::vector<std::string>{"POCKETIOINPUT: Пакетный ввод Н/У в лицевые счета [" +
                                           (c.IdSeason ? std::to_string(c.IdSeason) : std::string()) + "]"});
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdInOut = 5"), c.ConstRows);
        // For "1,3," with periods 10 and 12, card 1 gets entries in 100 and 120 and card 3 in 102;
        // with the seeded row that makes 4. For the empty list period 11 is closed, so only 100
        // and 101 gain one, making 3.
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdInOut = 5"), c.Entries);
        // A non-empty summary is stored with a leading space. When neither target was chosen the
        // text is empty.
        EXPECT_EQ(protocol(kInputNote), *c.Summary ? std::string(" ") + c.Summary : std::string());
        // No entry of a closed period, of a dismissed card from an empty list.
        EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 110"), 0);
        // The dismissed card 3 is left out only when the list is empty. Marked by hand, as in the
        // third case, it does receive its entry.
        if (!*c.List) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 102"), 0);
        }
    }
    // The input shows no box of its own.
    EXPECT_TRUE(shown.empty());
}

TEST_F(SalaryPacketIOTest, EntriesCarryTheirNewStandingRowAndTheKindsAccountOnlyWhenAsked) {
    screen->constMode = 2;
    screen->paMode = 2;
    screen->seasons = "10";
    accounts().PocketIOInput("100,", 10);
    // Only card 1 is processed and the table starts empty, so there is a single id to compare the
    // entry's link with.
    const int64_t made = count("SELECT Id FROM sl_ConstInOutList WHERE IdEmployeeKart = 1");
    EXPECT_EQ(count("SELECT IdConstInOut FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 100"), made);
    EXPECT_EQ(count("SELECT IdBuhSchet FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 100"), 77);
    // asScaled4 gives ten-thousandths: 1000 becomes 10000000, and the 10 percent below becomes
    // 100000.
    EXPECT_EQ(value("SELECT Summa FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 100").asScaled4(), 10000000);
    EXPECT_EQ(value("SELECT Percent FROM sl_ConstInOutList WHERE IdEmployeeKart = 1").asScaled4(), 100000);

    exec("DELETE FROM sl_PersonalAccount");
    // The entry's account is copied from the kind only while this flag is on; off, the entry gets
    // 0 instead of 77.
    accounts().UseBuhSchet = false;
    // The standing row from the first run is still in its table. The new entry must nevertheless
    // get IdConstInOut 0, as this run made no standing row to link it with.
    screen->constMode = 0;
    accounts().PocketIOInput("100,", 10);
    EXPECT_EQ(count("SELECT IdConstInOut FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 100"), 0);
    EXPECT_EQ(count("SELECT IdBuhSchet FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 100"), 0);
}

// The progress of a run: before its second card the period of that card
// is closed, as another workstation might do.
struct ClosingScreen : TSalaryScreen {
    // Called with the number of the step reached. It must be set before a run starts, since
    // calling an empty std::function throws.
    std::function<void(int)> atStep;
    struct Progress : TSalaryProgress {
        // A reference to the screen that created it, so the screen must stay installed until the
        // run has dropped its progress.
        ClosingScreen& screen;
        explicit Progress(ClosingScreen& S) : screen(S) {}
        void Line(const std::string&) override {}
        void Step(int Done, int, const std::string&) override { screen.atStep(Done); }
    };
    std::unique_ptr<TSalaryProgress> StartProgress(const std::string&) override {
        return std::make_unique<Progress>(*this);
    }
};

TEST_F(SalaryPacketIOTest, ACardRefusedInTheMiddleIsListedAndTheLaterOnesAreDone) {
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart) VALUES (115, 12, 2)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart) VALUES (116, 10, 3)");
    auto* closing = new ClosingScreen;
    // Both periods are open when the run starts, and period 12 is closed only at step 2, before
    // account 115 is reached. The refusal therefore comes from adding that entry, not from the
    // choice of periods.
    closing->atStep = [this](int Done) {
        if (Done == 2) exec("UPDATE sl_SeasonList SET SeasonState = 2 WHERE Id = 12");
    };
    // The screen passes to its new owner here. The previous one is put back right after the run,
    // before any check can end the test early and leave this one installed.
    std::unique_ptr<TSalaryScreen> before = SetSalaryScreen(std::unique_ptr<TSalaryScreen>(closing));
    screen->paMode = 2;
    screen->seasons = "10,12";
    accounts().PocketIOInput("100,115,116,", 10);
    SetSalaryScreen(std::move(before));
    // Account 116 comes after the refused one, so its entry proves that the run went on, and that
    // of 100 that earlier work was not undone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdInOut = 5 AND IdEmpKartBySeason IN (100, 116)"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 115"), 0);
    // The summary counts the two entries really made, and the refusal follows on a line of its own
    // with the name of the period.
    EXPECT_EQ(protocol(kInputNote),
              " Добавлено в лицевые счета 2 записей\r\n TSalaryPersonalAccount.NewPA (Добавление): Для изменения "
              "данных статус периода \"Апрель\" должен быть <В работе>");
}

// With an empty list, deletion covers the dismissed card 3 as well, unlike input: its standing row
// is one of the three removed.
TEST_F(SalaryPacketIOTest, DeletionTakesTheKindsOfEveryCardOfThePeriodAndListsTheRowsItKeeps) {
    for (const char* c : {"(1, 1, 5)", "(2, 2, 5)", "(3, 2, 7)", "(4, 3, 5)"})
        exec(std::string("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut) VALUES ") + c);
    // An order's row, a row of the closed period.
    for (const char* r : {"(9001, 100, 5, 0)", "(9002, 101, 5, 1)", "(9003, 110, 5, 0)", "(9004, 100, 7, 0)"})
        exec(std::string("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdRecordSource) VALUES ") +
             r);
    screen->kinds = {5};
    screen->constMode = 1;
    screen->paMode = 1;
    screen->seasons = "10";
    accounts().PocketIODelete("", 10);
    EXPECT_EQ(screen->forms, std::vector<std::string>{"POCKETIOINPUT: Пакетное удаление Н/У из лицевых счетов [10]"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdInOut = 7"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 9001"), 0);
    // Each is kept for its own reason: 9002 came from an order, 9003 lies in the closed period 11,
    // and 9004 is of kind 7, which was not chosen.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id IN (9002, 9003, 9004)"), 3);
    const std::string summary =
        "Удалено из списка постоянных начислений/удержаний 3 записей\rУдалено из списка лицевых счетов 1 записей";
    ASSERT_FALSE(shown.empty());
    // Deletion shows its summary in a message box, whereas input only writes it to the protocol.
    EXPECT_EQ(shown.back(), summary);
    const std::string text = protocol("Пакетное удаление Н/У из лицевых счетов и постоянных Н/У");
    // The refusal for row 9002 is found in the protocol and does not stop the rest of the
    // deletion.
    EXPECT_NE(text.find("Операция запрещена. Все изменения производятся через документ"), std::string::npos) << text;
}

TEST_F(SalaryPacketIOTest, StandingRowsGoOnlyIntoOpenPeriodsTheyAreValidAtTheStartOf) {
    // Written straight into the cache of settings, so it takes effect at once without loading the
    // settings again.
    ShopSalary(*shop)->SettingsCache.SetString("IsAutoAddConstIO", "1");
    // Valid from the 15th of March: April only. Already entered in February:
    // none.
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Summa, DateBegin) VALUES (1, 1, 5, 300, "
         "'15.03.2024')");
    // This standing row has no dates, so only its entry in the closed February account, linked by
    // IdConstInOut 2, keeps it out of March and April.
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Summa) VALUES (2, 1, 7, 50)");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdConstInOut) VALUES (9001, 110, 7, 2)");
    // A kind of an hours column: its entries run over their period.
    exec("DELETE FROM sl_SheetColumnList");
    // The column's TypeOfSheet of 2 is what the entry below carries as SheetTypeTime, along with
    // the column's id and no hours yet.
    exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, TypeOfSheet, Status) VALUES (3, 'Ч', 'Часы', 2, 0)");
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, Status) VALUES (8, '8', 'Доплата', '+', "
         "3, 0)");
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Summa) VALUES (3, 1, 8, 10)");
    accounts().AutoAddConstIO(1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdConstInOut = 3 AND IdEmpKartBySeason = 100 AND "
                    "SheetTypeTime = 2 AND SheetTime = 0 AND IdSheetColumn = 3 AND DateBegin = '01.03.2024' AND "
                    "DateEnd = '31.03.2024'"),
              1);
    // One entry for each open period, accounts 100 and 120; the closed 110 gets none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdConstInOut = 3"), 2);
    // Cleared away so that the counts below concern only standing rows 1 and 2. The message was
    // already recorded and still includes these entries.
    exec("DELETE FROM sl_PersonalAccount WHERE IdConstInOut = 3");
    exec("DELETE FROM sl_ConstInOutList WHERE Id = 3");
    // The preset date is the start of March, the earlier of the two open periods.
    EXPECT_EQ(screen->forms,
              std::vector<std::string>{
                  "POCKETCONSTIOINPUT: Добавление отсутствующих постоянных Н/У в лицевые счета [01.03.2024]"});
    // March begins on the 1st, before the row becomes valid on the 15th, so it is not entered
    // there; April begins after that date.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdConstInOut = 1 AND IdEmpKartBySeason = 120"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount"), 2);
    ASSERT_FALSE(shown.empty());
    // Periods are named once per entry, not once each: standing row 3 gives March and April, row 1
    // gives April again, three in all.
    EXPECT_EQ(shown.back(), "Добавлено 3 записей в периоды Март\r,Апрель\r,Апрель\r");

    // Off: nothing asked, nothing added.
    ShopSalary(*shop)->SettingsCache.SetString("IsAutoAddConstIO", "0");
    // Takes out the April entry so that standing row 1 is missing again. Had the setting been
    // ignored, the run would add it and the final count would be 2, not 1.
    exec("DELETE FROM sl_PersonalAccount WHERE IdConstInOut = 1");
    screen->forms.clear();
    accounts().AutoAddConstIO(1);
    EXPECT_TRUE(screen->forms.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount"), 1);
}

} // namespace
