// The entry object of personal accounts: its refusals by state, the ids it
// takes from an entry, the day list by the schedule, the save of an entry
// with its days and the account's mark in one transaction, and the class as
// a stored script uses it.

#include "salary/accounts/SalaryPersonalAccount.h"

#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "salary/payroll/ShopSalary.h"
#include "script/library/csScripter.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace salary_pa_test {

// The month defaults to March, the open period of the fixture, so day(5) is 05.03.2024. day(15, 5)
// is 15.05.2024, a date that falls in neither of the two stored periods.
TDateTime day(int Day, int Month = 3) { return TDateTime::fromDate(2024, Month, Day); }
// Builds the value from its raw units, so money(8) equals eight whole units. The argument is an
// int, so fractions such as 0.5714 in the expected texts come from the code under test and not
// from here.
Currency money(int Whole) { return Currency::fromRaw(Whole * Currency::Scale); }

// The shared tail of the refusals that concern period 11. The quoted name must stay equal to the
// Name stored for that period in SetUp, since the tests compare whole messages.
const std::string kClosed = "Для изменения данных статус периода \"Февраль 2024\" должен быть <В работе>";

// Gives the tests one employee card, 20, with account 100 in the open March and account 101 in the
// closed February. Entries 500 to 503 lie on account 100 and entry 510 on account 101. The rows
// are written before each test, while the shop reads its settings at the first salary() call, so a
// test can still change stored settings before that call.
class SalaryPersonalAccountTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // MainShop is a global, so it can be set only after the base fixture has made its shop.
        MainShop = shop.get();
        // The inserts below use fixed ids, and some tests count whole tables, so rows left from
        // before would clash with them or spoil the counts.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_EmployeeKart", "sl_EmpKartBySeason",
                              "sl_PASheetByDays", "sl_PersonalAccount", "sl_PABuffer", "sl_InOutList", "sl_OffWorkDays",
                              "sl_WTNormList", "sl_PARecordSource", "sl_IODocument"})
            exec(std::string("DELETE FROM ") + t);
        // Removes just the ids 9300 to 9309 and leaves other stored scripts alone. The script test
        // stores its text as 9301, inside this range.
        exec("DELETE FROM ListScripts WHERE Id >= 9300 AND Id < 9310");
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        setting("IsSheetByDays", skBool, "Да");
        // Column 22 is named as the work-hours column here, and this is what sets entry 501 apart
        // from the entries of column 30. Both settings must be stored before salary() loads them.
        setting("WorkDaySheetColumn", skTableValue, "21");
        setting("WorkHourSheetColumn", skTableValue, "22");
        // SeasonState is what separates the two periods for the tests: with 1 entries can be added
        // and changed, with 2 the same calls are refused with kClosed.
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (10, 'Март 2024', "
             "'01.03.2024', '31.03.2024', 1)");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (11, 'Февраль 2024', "
             "'01.02.2024', '29.02.2024', 2)");
        // Schedule 3 (8 hours a day) in March: working days the 1st (8
        // hours), the 4th (7 hours) and the 5th (8 hours); the 2nd a day
        // off, the 8th a holiday.
        exec("INSERT INTO sl_WTNormList (Id, Code, NHour) VALUES (3, '3', 8)");
        // The first number serves both as the row's Id and as the day of March: {4, 7, 0} is row 4
        // for 04.03.2024 with 7 hours and TypeOff 0. The other days of March have no row at all,
        // which the test of AutoMakeDayList depends on.
        for (auto [d, hours, type] : {std::tuple{1, 8, 0}, {4, 7, 0}, {5, 8, 0}, {2, 0, 1}, {8, 0, 2}})
            exec("INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (:Id, :D, :H, :T, 3, 0)",
                 {{"Id", d}, {"D", day(d)}, {"H", hours}, {"T", type}});
        // The card carries schedule 3, and through it an entry of account 100 finds the hours of a
        // day.
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWTNorm, Status) VALUES (20, 1, '0020', 3, 0)");
        // Both accounts start with Status 1. A save or a deletion is expected to put it to 0, so
        // the starting value has to differ for the change to show.
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (100, 10, 20, 1)");
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (101, 11, 20, 1)");
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, Status) VALUES (1, 'PR', 'Премия', '+', 0)");
        exec("INSERT INTO sl_PARecordSource (Id, Name) VALUES (5, 'Приказ о премировании')");
        // The refusal for a closed document quotes this number and date. The entries below all
        // point to document 7, and 500 can still be edited, so it is the entry's own Status of 3
        // that closes 503.
        exec("INSERT INTO sl_IODocument (Id, IdSeason, NDoc, DateDoc, Status) VALUES (7, 10, '12', '15.03.2024', 2)");
        // Entries: of a column kept by days over March, of the work-hours
        // column, one of a source, one of a closed document, one of the
        // closed period.
        for (auto [id, account, column, source, status] : {std::tuple{500, 100, 30, 0, 0},
                                                           {501, 100, 22, 0, 0},
                                                           {502, 100, 30, 5, 0},
                                                           {503, 100, 30, 0, 3},
                                                           {510, 101, 30, 0, 0}})
            exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdSheetColumn, DateBegin, DateEnd, "
                 "IdRecordSource, Status, IdDoc, Summa) VALUES (:Id, :A, 1, :C, '01.03.2024', '31.03.2024', :S, :St, 7, "
                 "100)",
                 {{"Id", id}, {"A", account}, {"C", column}, {"S", source}, {"St", status}});
    }
    // Clears the global while the base fixture is still up, so MainShop is not left pointing at a
    // shop that the base teardown may release.
    void TearDown() override {
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Replaces a setting: the stored row is looked up by the upper-cased key, the form in which
    // VarName is kept, and removed before the new one is added. Call it before salary(), because a
    // value stored after the load is not read again by that helper.
    void setting(const char* Key, int Kind, const std::string& Value) {
        exec("DELETE FROM CommonSetting WHERE VarName = :N", {{"N", UpperCaseRus(Key)}});
        // The group is set just for this AddSetting call and put back to 0, so that later
        // additions do not land in group 7.
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", Key, nullptr, Kind, Value, "x"));
        settings.IdSettingGroup = 0;
    }
    // Loads settings and modules once per test, at the first call. Rows and settings that the load
    // must see have to be in the database by then.
    TShopSalary& salary() {
        if (!loaded) {
            shop->LoadSettingsAndModules();
            loaded = true;
        }
        return *ShopSalary(*shop);
    }
    // With the default 0 the object is returned without an entry chosen. The result of SetId is
    // not checked here, so a test that expects a complaint while the entry is being read can look
    // it up in ErrorMessage, as the one for entry 501 does.
    std::unique_ptr<TSalaryPersonalAccount> entry(int Id = 0) {
        auto pa = std::make_unique<TSalaryPersonalAccount>(salary());
        if (Id) pa->SetId(Id);
        return pa;
    }
    // Returns the first value of the query as a number, so it also serves to read a single field
    // such as Status.
    static int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }
    // Reads the days as stored, while list() shows those held in the object's memory. A day comes
    // out as "04.03.2024=4,0.5714 " with a trailing space, and an entry without days gives an
    // empty string.
    static std::string days(int Entry) {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT Dat, NHour, NDay FROM sl_PASheetByDays WHERE IdPersonalAccount = " +
                                            std::to_string(Entry) + " ORDER BY Dat")
                                 .Rows)
            out += FormatDateTime("dd.mm.yyyy", r[0].asDateTime()) + "=" + r[1].toMoney().toString() + "," +
                   r[2].toMoney().toString() + " ";
        return out;
    }
    static std::string list(const TSalaryPersonalAccount& Pa) {
        std::string out;
        for (int i = 0; i < Pa.DayList().Count(); ++i)
            out += Pa.DayList().NameAt(i) + "=" + Pa.DayList().StringAt(i) + " ";
        return out;
    }

    // Set by salary() after the first load, which keeps later calls from loading the shop again.
    bool loaded = false;
};

// A case returns the result of its last call, the one that must be refused. Preparatory calls are
// chained before it with &&; should one of them fail instead, the run would also return false, but
// ErrorMessage would then carry another method's text and the comparison would catch it.
TEST_F(SalaryPersonalAccountTest, RefusalsByStateKeepTheirTexts) {
    const struct {
        const char* name;
        std::function<bool(TSalaryPersonalAccount&)> run;
        std::string text;
        // Tells whether the refusal also opens a message window. In this table the buffer case is
        // the one that leaves its text in ErrorMessage without a window.
        bool box;
    } cases[] = {
        {"NewPA in a closed period",
         [](TSalaryPersonalAccount& P) { return P.SetIdEmpKartBySeason(101) && P.NewPA(0); },
         "TSalaryPersonalAccount.NewPA (Добавление): " + kClosed, true},
        {"EditPA twice",
         [](TSalaryPersonalAccount& P) {
             // The first EditPA has to succeed for the second to meet an entry already being
             // edited.
             P.SetId(500);
             return P.EditPA() && P.EditPA();
         },
         "TSalaryPersonalAccount.EditPA (Редактирование): Запись уже в состоянии изменения данных", true},
        {"EditPA of a missing entry", [](TSalaryPersonalAccount& P) { return P.EditPA(); },
         "TSalaryPersonalAccount.EditPA (Редактирование): Запись не найдена (Id=0)", true},
        {"DeletePA while editing",
         [](TSalaryPersonalAccount& P) {
             P.SetId(500);
             return P.EditPA() && P.DeletePA();
         },
         "TSalaryPersonalAccount.DeletePA (Удаление): Запись в состоянии изменения данных", true},
        {"DeletePA in a closed period",
         [](TSalaryPersonalAccount& P) {
             // Entry 510 lies on account 101, which belongs to the closed period, so the refusal
             // comes from the period and not from the entry's own state.
             P.SetId(510);
             return P.DeletePA();
         },
         "TSalaryPersonalAccount.DeletePA (Удаление): " + kClosed, true},
        {"SetIdSeason during an edit",
         [](TSalaryPersonalAccount& P) {
             // Entry 500 belongs to period 10, so this asks for a real change of period in the
             // middle of an edit.
             P.SetId(500);
             return P.EditPA() && P.SetIdSeason(11);
         },
         "TSalaryPersonalAccount.SetIdSeason: Запись в состоянии изменения данных", true},
        {"SavePA without an edit",
         [](TSalaryPersonalAccount& P) {
             P.SetId(500);
             return P.SavePA();
         },
         "TSalaryPersonalAccount.SavePA (Запись изменений): Запись не в состоянии изменения данных", true},
        {"NewPABuffer in a closed period",
         [](TSalaryPersonalAccount& P) {
             // Outside an edit SetIdSeason accepts the closed period, which is why the expected
             // text is that of NewPABuffer.
             P.SetIdEmployeeKart(20);
             return P.SetIdSeason(11) && P.NewPABuffer(0);
         },
         "TSalaryPersonalAccount.NewPABuffer (Добавление в буфер лицевых счетов): Попытка добавить данные по закрытому "
         "периоду",
         false},
        {"an entry of a source",
         [](TSalaryPersonalAccount& P) {
             // Entry 502 has IdRecordSource 5, and the name of that source ends the message.
             P.SetId(502);
             return P.EditPA();
         },
         "TSalaryPersonalAccount.EditPA (Редактирование): Операция запрещена. Все изменения производятся через "
         "документ: Приказ о премировании",
         true},
        {"an entry of a closed document",
         [](TSalaryPersonalAccount& P) {
             // The number and date in the message come from row 7 of sl_IODocument.
             P.SetId(503);
             return P.DeletePA();
         },
         "TSalaryPersonalAccount.DeletePA (Удаление): Операция запрещена. Все изменения производятся через документ: № "
         "12 от 15.03.2024",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case keeps the edit state and error text of one case out of the next.
        // The database rows are shared, which is why their number is checked after the loop.
        auto pa = entry();
        pa->DoShowWarning = true;
        boxes.clear();
        EXPECT_FALSE(c.run(*pa));
        EXPECT_EQ(pa->ErrorMessage(), c.text);
        // Where a window is expected there must be exactly one, with the same text as
        // ErrorMessage; otherwise the list has to be empty.
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    }
    // Nothing was written or deleted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PABuffer"), 0);
}

TEST_F(SalaryPersonalAccountTest, AnEntryGivesItsIdsAndAMissingOneNone) {
    auto pa = entry(500);
    // From the Id alone the object follows the links: entry 500 lies on account 100, and that
    // account gives card 20 and period 10.
    EXPECT_EQ(std::vector<int>({pa->Id(), pa->IdInOut(), pa->IdEmployeeKart(), pa->IdSeason(), pa->IdEmpKartBySeason()}),
              std::vector<int>({500, 1, 20, 10, 100}));
    EXPECT_EQ(pa->QueryInOut()["Name"].asString(), "Премия");
    EXPECT_EQ(pa->GetValue("Summa").asDouble(), 100.0);
    // No entry 999 exists. The ids must drop to 0 and not keep those of entry 500, or a later call
    // would work on the wrong account.
    pa->SetId(999);
    EXPECT_EQ(std::vector<int>({pa->Id(), pa->IdInOut(), pa->IdEmployeeKart(), pa->IdSeason(), pa->IdEmpKartBySeason()}),
              std::vector<int>({0, 0, 0, 0, 0}));
    boxes.clear();
    // Without an entry GetValue does not throw: the result reads as 0 and the reason appears in a
    // window.
    EXPECT_EQ(pa->GetValue("Summa").asInt64(), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"TSalaryPersonalAccount.GetValue (Получение значений заголовка "
                                              "документа): Документ не подготовлен для отображения данных"});
    // The key and the account of a row follow the properties; a field that
    // is not there is refused with a box.
    pa->SetIdEmpKartBySeason(100);
    // NewPA needs an account first, and after it PAState is 2. The deletion test below sees the
    // state 0 once the entry is gone.
    ASSERT_TRUE(pa->NewPA(0));
    EXPECT_EQ(pa->PAState(), 2);
    // Setting the kind in the row being edited also moves QueryInOut to that kind, before anything
    // is saved.
    ASSERT_TRUE(pa->SetValue("IdInOut", Variant(1)));
    EXPECT_EQ(pa->QueryInOut()["Name"].asString(), "Премия");
    boxes.clear();
    EXPECT_FALSE(pa->SetValue("IdEmpKartBySeason", Variant(101)));
    EXPECT_FALSE(pa->SetValue("Nonsense", Variant(1)));
    EXPECT_EQ(boxes.size(), 2u);
    // The second window belongs to the unknown field. The message gives the name in upper case and
    // with its table, whatever case the caller used.
    EXPECT_EQ(boxes[1], "TSalaryPersonalAccount.SetValue (Изменение заголовка документа): Поле "
                        "<sl_PersonalAccount.NONSENSE> не найдено");
}

// The day part is the hours given divided by the schedule's hours for that date, shown to four
// decimals. The third argument is left empty in these calls so that the part has to be worked out.
TEST_F(SalaryPersonalAccountTest, TheDayListTakesDayPartsFromTheSchedule) {
    auto pa = entry(500);
    // Read from the database: the norms load when a day part is asked.
    ASSERT_TRUE(pa->SetHourValue(day(1), money(8), {}));
    EXPECT_EQ(pa->GetHourValueList(day(1)), "8,1");
    // The 5th is a day of 8 hours, so 4 / 8 = 0.5.
    ASSERT_TRUE(pa->SetHourValue(day(5), money(4), {}));
    EXPECT_EQ(pa->GetHourValueList(day(5)), "4,0.5");
    // The 4th has 7 hours, so the same 4 hours give 4 / 7 = 0.5714.
    ASSERT_TRUE(pa->SetHourValue(day(4), money(4), {}));
    EXPECT_EQ(pa->GetHourValueList(day(4)), "4,0.5714");
    // Empty hours together with an empty day part take the day out of the list. The check below
    // also shows the remaining days by date, although the 5th was entered before the 4th.
    ASSERT_TRUE(pa->SetHourValue(day(1), {}, {}));
    EXPECT_EQ(pa->GetHourValueList(day(1)), "");
    EXPECT_EQ(list(*pa), "04.03.2024=4,0.5714 05.03.2024=4,0.5 ");

    // An entry of the work-hours column: its days come from the time sheet.
    const std::string sheet = "Данные по рабочим, ночным, праздничным часам указываются в табеле";
    // Choosing the entry already tries to read its days and leaves the refusal in ErrorMessage.
    // The object itself is still returned and can be asked further.
    auto hours = entry(501);
    EXPECT_EQ(hours->ErrorMessage(), "TSalaryPersonalAccount.ReadDayList: " + sheet);
    EXPECT_FALSE(hours->SetHourValue(day(1), money(8), {}));
    EXPECT_EQ(hours->ErrorMessage(), "TSalaryPersonalAccount.SetHourValue: " + sheet);
    EXPECT_FALSE(hours->AutoMakeDayList(true, true));
    EXPECT_EQ(hours->ErrorMessage(), "TSalaryPersonalAccount.AutoMakeDayList: " + sheet);
}

// The entry runs from 01.03 to 31.03, so 31 days is the upper limit. Without flags the three
// working days of the schedule remain; outWork adds the days off and the days without a schedule
// row, giving 30; celebrate adds the 8th, giving 31. Added days get the schedule's 8 hours, while
// the 4th keeps its own 7.
TEST_F(SalaryPersonalAccountTest, AutoMakeDayListFollowsTheScheduleOverTheEntryDates) {
    auto pa = entry(500);
    const struct {
        bool outWork, celebrate;
        size_t days;
        std::string firstDays;
    } cases[] = {
        {false, false, 3, "01.03.2024=8,1 04.03.2024=7,1 05.03.2024=8,1 "},
        // Every other day but the holiday (the 8th) with the day's hours.
        {true, false, 30, "01.03.2024=8,1 02.03.2024=8,1 03.03.2024=8,1 04.03.2024=7,1 05.03.2024=8,1 "},
        {true, true, 31, "01.03.2024=8,1 02.03.2024=8,1 03.03.2024=8,1 04.03.2024=7,1 05.03.2024=8,1 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.outWork) + std::to_string(c.celebrate));
        ASSERT_TRUE(pa->AutoMakeDayList(c.outWork, c.celebrate));
        // The count covers the whole month, while the text below is built from the first five days
        // to keep the expected values short.
        EXPECT_EQ(size_t(pa->DayList().Count()), c.days);
        std::string first;
        for (int d = 1; d <= 5; ++d)
            if (!pa->GetHourValueList(day(d)).empty())
                first += FormatDateTime("dd.mm.yyyy", day(d)) + "=" + pa->GetHourValueList(day(d)) + " ";
        EXPECT_EQ(first, c.firstDays);
        EXPECT_EQ(pa->GetHourValueList(day(8)).empty(), !c.celebrate);
    }
}

TEST_F(SalaryPersonalAccountTest, SavePAWritesTheDaysAndMarksTheAccountInOneTransaction) {
    auto pa = entry(500);
    // EditPA has to come before SetValue and SavePA; a SavePA without it is refused, as the table
    // of refusals shows.
    ASSERT_TRUE(pa->EditPA());
    ASSERT_TRUE(pa->SetValue("Summa", Variant(250.0)));
    ASSERT_TRUE(pa->SetHourValue(day(1), money(8), {}));
    ASSERT_TRUE(pa->SetHourValue(day(4), money(4), {}));
    ASSERT_TRUE(pa->SavePA()) << pa->ErrorMessage();
    EXPECT_EQ(days(500), "01.03.2024=8,1 04.03.2024=4,0.5714 ");
    EXPECT_EQ(value("SELECT Summa FROM sl_PersonalAccount WHERE Id = 500").toMoney().toString(), "250");
    // The account started with Status 1, so the 0 shows that saving an entry also marks its
    // account.
    EXPECT_EQ(count("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 100"), 0);
    // After the save the list counts as unchanged, so a further save has no reason to write the
    // days again.
    EXPECT_FALSE(pa->DayListChanged());

    // Another entry of the same object, saved unchanged, leaves those days
    // and its own (it was never given any) alone.
    exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay) VALUES (9001, 503, '02.03.2024', 3, 1)");
    // Status 0 lets EditPA accept an entry that was closed before. The day stored above was put
    // there by SQL, so the save below must keep it without its having been entered through the
    // object.
    exec("UPDATE sl_PersonalAccount SET Status = 0, DateBegin = NULL WHERE Id = 503");
    pa->SetId(503);
    ASSERT_TRUE(pa->EditPA()) << pa->ErrorMessage();
    ASSERT_TRUE(pa->SavePA());
    EXPECT_EQ(days(500), "01.03.2024=8,1 04.03.2024=4,0.5714 ");
    EXPECT_EQ(days(503), "02.03.2024=3,1 ");

    // A failure of the account's mark takes the row back with it.
    exec("UPDATE sl_EmpKartBySeason SET Status = 1 WHERE Id = 100");
    // The division by zero makes an update of the account fail inside the database. The Status is
    // put back to 1 before the trigger exists, since afterwards that update would fail too.
    exec("CREATE TRIGGER TEST_PA_MARK_FAILS FOR sl_EmpKartBySeason BEFORE UPDATE AS BEGIN NEW.Status = 1 / 0; END");
    pa->SetIdEmpKartBySeason(100);
    ASSERT_TRUE(pa->NewPA(700));
    ASSERT_TRUE(pa->SetValue("IdInOut", Variant(1)));
    // The database error leaves SavePA as an exception and is not turned into a false result. The
    // row with key 700 must then be missing and the object must have no entry.
    EXPECT_ANY_THROW(pa->SavePA());
    // The deletion below marks the account as well, so the trigger has to be gone by then.
    exec("DROP TRIGGER TEST_PA_MARK_FAILS");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 700"), 0);
    EXPECT_EQ(pa->Id(), 0);

    // DeletePA: the entry, its days and the mark.
    pa->SetId(500);
    ASSERT_TRUE(pa->DeletePA()) << pa->ErrorMessage();
    EXPECT_EQ(pa->Id(), 0);
    EXPECT_EQ(pa->PAState(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE Id = 500"), 0);
    EXPECT_EQ(days(500), "");
    // The failed save left the Status at 1, so this 0 can come only from DeletePA.
    EXPECT_EQ(count("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 100"), 0);
}

TEST_F(SalaryPersonalAccountTest, FindIdSeasonAndTheBuffer) {
    auto pa = entry();
    pa->SetIdEmployeeKart(20);
    // The search needs the card set beforehand: it looks for the period that holds the date and
    // for the card's account in it, here period 10 and account 100.
    ASSERT_TRUE(pa->FindIdSeason(day(15)));
    EXPECT_EQ(std::make_pair(pa->IdSeason(), pa->IdEmpKartBySeason()), std::make_pair(10, 100));
    EXPECT_FALSE(pa->FindIdSeason(day(15, 5)));
    EXPECT_EQ(pa->ErrorMessage(), "TSalaryPersonalAccount.FindIdSeason (Поиск периода по дате и карточке сотрудника): "
                                  "\rНе найдено периода для сотрудника 0020 (IdEmployeeKart = 20, Dat = 15.05.2024)");
    // A failed search leaves the period found earlier in place.
    EXPECT_EQ(pa->IdSeason(), 10);
    // With the buffer allowed, no period is no failure.
    pa->LetWriteToBuffer = true;
    // Now the same date succeeds with both ids at 0, which tells the caller to use the buffer in
    // place of an account.
    ASSERT_TRUE(pa->FindIdSeason(day(15, 5)));
    EXPECT_EQ(std::make_pair(pa->IdSeason(), pa->IdEmpKartBySeason()), std::make_pair(0, 0));
    ASSERT_TRUE(pa->NewPABuffer(0));
    ASSERT_TRUE(pa->SetValue("IdInOut", Variant(1)));
    // With no period to refer to, the buffer row carries the date of the period it waits for.
    ASSERT_TRUE(pa->SetValue("DateSeason", Variant("15.05.2024")));
    ASSERT_TRUE(pa->SetValue("Summa", Variant(5000)));
    ASSERT_TRUE(pa->SavePABuffer());
    // The script sets no IdEmployeeKart, so the 20 in the result comes from the card chosen on the
    // object.
    EXPECT_EQ(value("SELECT IdEmployeeKart || ' ' || IdInOut || ' ' || CAST(Summa AS INTEGER) FROM sl_PABuffer")
                  .asString(),
              "20 1 5000");
    EXPECT_EQ(value("SELECT DateSeason FROM sl_PABuffer").asDateTime().datePart(), day(15, 5));

    // While an entry is edited the period stays and the search says why.
    pa->LetWriteToBuffer = false;
    pa->SetId(500);
    ASSERT_TRUE(pa->EditPA());
    // 15.02.2024 lies in period 11, where card 20 has account 101. The search thus finds a period
    // and fails at SetIdSeason, whose text is the one expected.
    EXPECT_FALSE(pa->FindIdSeason(day(15, 2)));
    EXPECT_EQ(pa->ErrorMessage(), "TSalaryPersonalAccount.SetIdSeason: Запись в состоянии изменения данных");
    EXPECT_EQ(std::make_pair(pa->IdSeason(), pa->IdEmpKartBySeason()), std::make_pair(10, 100));
}

// A stored script adds a bonus to an account of the open period, reads it
// back, changes it and deletes it.
TEST_F(SalaryPersonalAccountTest, AStoredScriptAddsChangesAndDeletesAnEntry) {
    // The modules are loaded first and their script classes installed next; then the global script
    // unit and the scripts already held are dropped before the stored script runs.
    salary();
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    shop->scripter().Scripts.Clear();
    // Refusals are raised as exceptions inside the script, so a failed step ends the run and its
    // text reaches error. Results come back through SetConst. Assigning PA.Id reads the entry
    // again after the save, so 'Read' is checked against the stored row.
    const std::string body = R"(var
  PA: TSalaryPersonalAccount;
  NewId: Integer;
begin
  PA := TSalaryPersonalAccount.Create(nil);
  PA.IdEmpKartBySeason := 100;
  if not PA.NewPA(0) then RaiseException(PA.ErrorMessage);
  PA.SetValue('IdInOut', 1);
  PA.SetValue('Summa', 5000);
  if not PA.SavePA then RaiseException(PA.ErrorMessage);
  NewId := PA.Id;
  PA.Id := NewId;
  SetConst('Read', PA.GetValue('Summa'));
  SetConst('Kind', PA.QueryInOut.FieldByName('Name').AsString);
  if not PA.EditPA then RaiseException(PA.ErrorMessage);
  PA.SetValue('Summa', PA.GetValue('Summa') + 1000);
  PA.SavePA;
  SetConst('Saved', PA.GetValue('Summa'));
  if not PA.DeletePA then RaiseException(PA.ErrorMessage);
  SetConst('After', PA.Id);
  PA.Free;
end.)";
    exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9301, 0, 'PABONUS', "
         "'PABONUS', :T, 0, 0)",
         {{"T", body}});
    std::string error;
    ASSERT_TRUE(shop->scripter().RunScriptByIdEx(9301, false, error)) << error;
    EXPECT_EQ(shop->GetConst("Read").asDouble(), 5000.0);
    EXPECT_EQ(shop->GetConst("Kind").asString(), "Премия");
    // 5000 + 1000. The script reads the sum after SavePA without choosing the entry again, so the
    // object has to stay on it.
    EXPECT_EQ(shop->GetConst("Saved").asDouble(), 6000.0);
    EXPECT_EQ(shop->GetConst("After").asInt64(), 0);
    // Entries 500 to 503 remain on account 100; the one added by the script is gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdEmpKartBySeason = 100"), 4);
    EXPECT_EQ(count("SELECT Status FROM sl_EmpKartBySeason WHERE Id = 100"), 0);
}

} // namespace salary_pa_test
