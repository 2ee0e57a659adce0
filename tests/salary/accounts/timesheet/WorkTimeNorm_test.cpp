// The work-time schedules by days and by periods: the work pattern, the
// save of the days and of the period totals, and the two windows driven by
// their commands and keys.

#include "salary/accounts/timesheet/WorkTimeNorm.h"
#include "salary/accounts/timesheet/WorkTimeNormWindows.h"

#include "core/data/Module.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/ShopAnyTableSprInfo.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/payroll/ShopSalary.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

TDateTime march(int Day) { return TDateTime::fromDate(2024, 3, Day); }

// Rows are indexes into dates, so index 0 is 01.03. The cycle is counted in rows from the start
// date: day1 rows taken, day2 rows passed over, and so on to the end of the list.
TEST(WTNormPattern, WorkDaysThenDaysBetweenFromTheStartDate) {
    std::vector<TDateTime> dates;
    for (int d = 1; d <= 10; ++d) dates.push_back(march(d));
    std::vector<std::string> codes(10);
    // Index 1 is 02.03. The first case takes that row in spite of its code; the second, with
    // notOff set, steps over it.
    codes[1] = "В";
    struct Case {
        TDateTime start;
        int day1, day2;
        bool notOff;
        std::vector<size_t> rows;
    };
    // With 2/2 from 01.03 and notOff set, row 0 is taken, the off day in row 1 is skipped without
    // being counted, row 2 completes the two work days, 3 and 4 are the days between, then 5, 6
    // and 9 follow. With day2 at 0 there is a single run and no repeat: 3/0 from 03.03 gives rows
    // 2 to 4. No work days, or a start date outside the list on either side, gives no rows.
    for (const Case& c : std::vector<Case>{{march(1), 2, 2, false, {0, 1, 4, 5, 8, 9}},
                                           {march(1), 2, 2, true, {0, 2, 5, 6, 9}},
                                           {march(3), 3, 0, false, {2, 3, 4}},
                                           {march(1), 0, 3, false, {}},
                                           {march(1), 0, 0, false, {}},
                                           {march(11), 1, 1, false, {}},
                                           {TDateTime::fromDate(2024, 2, 28), 1, 1, false, {}}}) {
        SCOPED_TRACE(FormatDateTime("dd.mm.yyyy", c.start) + " " + std::to_string(c.day1) + "/" +
                     std::to_string(c.day2) + (c.notOff ? " not off" : ""));
        EXPECT_EQ(WTNormPatternDays(dates, codes, c.start, c.day1, c.day2, c.notOff), c.rows);
    }
}

// Each test starts from three schedules and two pay periods and drives real windows without a
// user: message boxes are answered by the handler from SetUp, and the input forms by a callback
// that the test puts on the window. Results are read back from the window's SheetQuery or straight
// from the tables.
class WTNormTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        app().setMode(InteractionMode::Scripted);
        MainShop = shop.get();
        // The rows below use fixed ids and the tests count rows of whole tables, so whatever the
        // base fixture put here has to go first.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_WTNormList", "sl_WTNormContents",
                              "sl_OffWorkDays", "DefineSprInAnyTable"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // Schedule 1 is the one the day window works on. Schedule 2 is closed by Status -1 and
        // schedule 3 is totals-only by IsOnlyItogData, so neither gets a column by days; schedule
        // 3 does get one in the periods window.
        exec(
            "INSERT INTO sl_WTNormList (Id, Code, Name, NHour, IsOnlyItogData, Status) VALUES "
            "(1, '1', 'Пятидневка', 8, 0, 0)");
        exec(
            "INSERT INTO sl_WTNormList (Id, Code, Name, NHour, IsOnlyItogData, Status) VALUES "
            "(2, '2', 'Старый', 8, 0, -1)");
        exec(
            "INSERT INTO sl_WTNormList (Id, Code, Name, NHour, IsOnlyItogData, Status) VALUES "
            "(3, '3', 'Итоговый', 0, 1, 0)");
        // March and April adjoin without a gap, which lets a range such as 01.03 to 10.04 cover
        // one period whole and the other in part.
        exec(
            "INSERT INTO sl_SeasonList (Id, Name, Prim, DateBegin, DateEnd, SeasonState, Status) VALUES "
            "(1, 'Март', 'основной', '01.03.2024', '31.03.2024', 1, 0)");
        exec(
            "INSERT INTO sl_SeasonList (Id, Name, Prim, DateBegin, DateEnd, SeasonState, Status) VALUES "
            "(2, 'Апрель', '', '01.04.2024', '30.04.2024', 0, 0)");
        user.ProfilePath = dir.path().string();
        qx::modules::InstallModuleWindowHooks(true);
        app().responder().answerBox(1);
        shop->LoadSettingsAndModules();
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        RegisterLocalDatabase("DBTEMP", local.get());
        // Every box is recorded, then answered by the button whose caption equals answer. With
        // answer empty, or when the box has no such button, the default answer is given, so a
        // mistyped caption does not fail by itself.
        handler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            for (const DialogButton& b : r.buttons)
                if (!answer.empty() && b.caption == answer) return b.result;
            return DefaultAnswer(r);
        });
    }
    // The order matters: the handler captures this fixture and is taken off first, so a box raised
    // while the forms close is not recorded. The forms are closed before DBTEMP is unregistered,
    // and the database object itself lives until the fixture is destroyed.
    void TearDown() override {
        SetMessageHandler(handler);
        AnyTableSprListWindow = nullptr;
        for (Form* f : app().openForms()) f->close();
        RegisterLocalDatabase("DBTEMP", nullptr);
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Gives the last match in the order of openForms(), not the first, or null when no window of
    // that type is open. Tests use the null to prove that a window has closed.
    template <class W>
    W* shown() {
        W* found = nullptr;
        for (Form* f : app().openForms())
            if (auto* w = dynamic_cast<W*>(f)) found = w;
        return found;
    }
    // Writes a list definition in two steps: the header row, whose id WriteTable returns, then one
    // row for each field tied to that id and Key. Fields must not be empty, because its first
    // element also goes into the header.
    void definition(const std::string& Name, const std::string& Table, const std::string& Key,
                    const std::vector<const char*>& Fields) {
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = Name;
        info.SetTableName(Table);
        info.SetFieldName(Fields.front());
        const int id = info.WriteTable();
        // Clears the header's values so that they don't carry over into the field rows. Inside the
        // loop there is no Clear, so the table name and the tie to the header hold for all the
        // fields.
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id, Key);
        for (const char* f : Fields) {
            info.SetFieldName(f);
            info.FieldNote = f;
            info.ShowInReestr = 1;
            info.WriteField();
        }
    }
    // Opens the first section that has this code and an Open handler, the way the program's menu
    // data describes it. Returns null when there is no such section.
    static TfrmAnyTableSprList* openSection(int Code) {
        for (const auto& [module, section] : qx::modules::ModuleSections())
            if (section->Code == Code && section->Open) {
                // Reset first, so that a handler which opens nothing yields null and not the
                // window of an earlier call.
                AnyTableSprListWindow = nullptr;
                TSectionRequest request;
                request.Code = Code;
                section->Open(request);
                return AnyTableSprListWindow;
            }
        return nullptr;
    }
    // Where is pasted into the statement as it stands; "1 = 1" counts the whole table.
    static int count(const std::string& Where) {
        return int(value("SELECT COUNT(*) FROM sl_OffWorkDays WHERE " + Where).asInt64());
    }
    // A missing field and a NULL both come back as an empty string, so a comparison with "" alone
    // does not prove that the column exists.
    static std::string text(TcsBDEQuery& Q, const char* Field) {
        const qx::db::Field* f = Q.findField(Field);
        return f && !f->isNull() ? f->asString() : std::string();
    }

    // Declared before local and therefore destroyed after it: the DBTEMP database lies inside this
    // directory.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
    MessageHandler handler;
    std::vector<std::string> boxes;
    // Stays in force for all later boxes until it is changed or cleared, which is why tests clear
    // it before a step that should get the default answer.
    std::string answer;
};

// Only the pairs of day and schedule shown are written: rows of a closed
// schedule stay; days off common to all schedules are one row under 0; a
// cell of 0 hours is no row; a period partly outside the range keeps its
// totals; a schedule without work days gets 0 and the period's dates.
TEST_F(WTNormTest, SavingTheDaysWritesThePairsShownAndThePeriodTotals) {
    // Row 901 belongs to the closed schedule and shares its date, 05.03, with a cell filled in
    // below for schedule 1. Deleting by date alone would lose it.
    exec(
        "INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (901, '05.03.2024', 8, 0, 2, "
        "0)");
    exec(
        "INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (902, '02.03.2024', 0, 1, 1, "
        "0)");
    exec(
        "INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, Status) VALUES (801, 2, 1, 20, 160, 0)");
    // An open schedule with no hours at all but with old totals of 3 days and 30 hours, which the
    // save has to bring back to 0.
    exec(
        "INSERT INTO sl_WTNormList (Id, Code, Name, NHour, IsOnlyItogData, Status) VALUES (4, '4', 'Ночной', 0, 0, 0)");
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, Status) VALUES (802, 1, 4, 3, 30, 0)");
    TWTNormByDays d;
    d.DateBegin = march(1);
    d.DateEnd = TDateTime::fromDate(2024, 4, 10);
    ReadWTNormByDays(*shop, d);
    ASSERT_EQ(d.Schedules.size(), 2u); // the closed one and the totals-only one are not shown
    // 31 days of March and 10 of April. The index is the day less one within March, and 32 is
    // 02.04.
    ASSERT_EQ(d.Days.size(), 41u);
    // The day off stored under the schedule shows in every column.
    EXPECT_EQ(d.Days[1].Cells[0].Code, "В");
    EXPECT_EQ(d.Days[1].Cells[1].Code, "В");
    // Hours with three decimals, to show that the fraction survives both in the day's row and in
    // the period's sum.
    d.Days[3].Cells[0] = WTNormHoursCell(Currency::fromDouble(7.125));
    d.Days[4].Cells[0] = WTNormHoursCell(Currency(8));
    // The code is set to "0" by hand, so the cell is not blank to the eye; what keeps it from
    // being written is its zero hours.
    d.Days[6].Cells[0] = WTNormHoursCell(Currency());
    d.Days[6].Cells[0].Code = "0";
    d.Days[32].Cells[0] = WTNormHoursCell(Currency(8)); // 02.04
    SaveWTNormByDays(*shop, d);
    EXPECT_EQ(count("IdWTNorm = 2"), 1); // the closed schedule's row stays
    EXPECT_EQ(count("IdWTNorm = 0 AND TypeOff = 1 AND Dat = '02.03.2024'"), 1);
    // The day off read from row 902 under schedule 1 is written back as a common row under 0, and
    // the old row goes. Were both kept, 02.03 would be stored twice.
    EXPECT_EQ(count("Id = 902"), 0);
    // The three rows are 04.03, 05.03 and 02.04.
    EXPECT_EQ(count("IdWTNorm = 1 AND TypeOff = 0"), 3);
    EXPECT_EQ(count("Dat = '07.03.2024'"), 0);
    // asScaled4 gives the value times 10000, so 7.125 reads as 71250. The totals below are
    // compared in the same scale.
    EXPECT_EQ(value("SELECT NHour FROM sl_OffWorkDays WHERE Dat = '04.03.2024'").asScaled4(), 71250);
    // March lies inside: 2 days and 15.125 hours, its work days from 04.03 to 05.03.
    EXPECT_EQ(value("SELECT QDays FROM sl_WTNormContents WHERE IdSeason = 1 AND IdWTNorm = 1").asScaled4(), 20000);
    // 7.125 + 8 = 15.125. The 8 hours of 02.04 belong to April and must not be added here.
    EXPECT_EQ(value("SELECT QHours FROM sl_WTNormContents WHERE IdSeason = 1 AND IdWTNorm = 1").asScaled4(), 151250);
    // The period's own row carries the full month, although schedule 1 works only on two days of
    // it.
    EXPECT_EQ(value("SELECT DateFirst FROM sl_SeasonList WHERE Id = 1").asString(), "01.03.2024");
    EXPECT_EQ(value("SELECT DateLast FROM sl_SeasonList WHERE Id = 1").asString(), "31.03.2024");
    // With no work day there is no first or last one to store, so the two dates fall back to the
    // bounds of the period.
    EXPECT_EQ(value("SELECT QDays FROM sl_WTNormContents WHERE Id = 802").asScaled4(), 0);
    EXPECT_EQ(value("SELECT DateFirst FROM sl_WTNormContents WHERE Id = 802").asString(), "01.03.2024");
    EXPECT_EQ(value("SELECT DateLast FROM sl_WTNormContents WHERE Id = 802").asString(), "31.03.2024");
    // April reaches past the range: untouched.
    EXPECT_EQ(value("SELECT QDays FROM sl_WTNormContents WHERE Id = 801").asScaled4(), 200000);
}

// Days off kept for each schedule: keyed by the schedule, and a common day
// off under 0 that the window does not show stays.
TEST_F(WTNormTest, DaysOffOfEachScheduleKeepTheCommonOnes) {
    exec(
        "INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (903, '08.03.2024', 0, 2, 0, "
        "0)");
    TWTNormByDays d;
    d.DateBegin = march(1);
    d.DateEnd = march(10);
    // This switch changes the key of a day off from the common 0 to the schedule's id, for reading
    // as well as for saving.
    d.IsOffWorkByWTNorm = true;
    ReadWTNormByDays(*shop, d);
    // Index 7 is 08.03. The common holiday is not shown in this mode, so an empty cell here must
    // not be taken at saving as a request to delete row 903.
    EXPECT_EQ(d.Days[7].Cells[0].Code, "");
    // The same kind of mark as in the test above, but now it is stored under schedule 1.
    d.Days[2].Cells[0] = WTNormMarkCell(1);
    SaveWTNormByDays(*shop, d);
    EXPECT_EQ(count("Id = 903"), 1);
    EXPECT_EQ(count("IdWTNorm = 1 AND TypeOff = 1 AND Dat = '03.03.2024'"), 1);
}

// March laid out by the two commands on "Пятидневка", a day turned into a
// holiday by its key, saved by OK: the days and the period's 20 days.
TEST_F(WTNormTest, TheDayWindowLaysOutAMonthByItsCommandsAndKeys) {
    ASSERT_TRUE(SalaryAccountsScreen().Has(TSalaryAccountsWindow::WTNormContentsByDay));
    SalaryAccountsScreen().ShowWTNormContentsByDay(march(1), march(31));
    auto* w = shown<TfrmWTNormContentsByDay>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->caption(), "Ввод данных графика по дням");
    // One row for each day of the range, starting on 01.03.2024, a Friday.
    ASSERT_EQ(w->SheetQuery.recordCount(), 31);
    EXPECT_EQ(text(w->SheetQuery, "CWEEK"), "пятница");
    // A second window over March only shows.
    SalaryAccountsScreen().ShowWTNormContentsByDay(march(15), TDateTime::fromDate(2024, 4, 15));
    auto* second = shown<TfrmWTNormContentsByDay>();
    ASSERT_NE(second, w);
    EXPECT_TRUE(second->IsReadOnly);
    EXPECT_FALSE(second->BtnOk1->visible());
    second->close();

    // Column 3 is the first schedule's column. The commands and keys act on the focused column, so
    // it has to be set before them; SelectedSchedule() is an index into the schedules, not an id.
    w->grd->setFocusedColumn(3);
    ASSERT_EQ(w->SelectedSchedule(), 0);
    // After the two commands the weekdays hold the schedule's 8 hours and the weekends the day-off
    // mark, as the two rows checked next show.
    w->N4Click();
    w->item1Click();
    EXPECT_EQ(text(w->SheetQuery, "S_1CODE"), "8"); // 01.03, a Friday
    w->SheetQuery.next();
    EXPECT_EQ(text(w->SheetQuery, "S_1CODE"), "В");
    // G on 08.03 makes it a holiday and moves to the next day.
    ASSERT_TRUE(w->SheetQuery.locate("ID", qx::db::Value(20240308)));
    // Keys go to the active control, so the grid must have the focus before any pressKey.
    w->setActiveControl(w->grd);
    w->pressKey('G');
    EXPECT_EQ(text(w->SheetQuery, "DAT"), "09.03.2024");
    ASSERT_TRUE(w->SheetQuery.locate("ID", qx::db::Value(20240308)));
    EXPECT_EQ(text(w->SheetQuery, "S_1CODE"), "П");
    // Clearing a row asks first.
    answer = "Да";
    // Clearing leaves the cursor on 08.03, so the cell can be checked without a new search; the
    // mark keys move it on, hence the locate after H.
    w->pressKey(vk::Delete, shift::Ctrl);
    EXPECT_EQ(text(w->SheetQuery, "S_1CODE"), "");
    w->pressKey('H');
    ASSERT_TRUE(w->SheetQuery.locate("ID", qx::db::Value(20240308)));
    EXPECT_EQ(text(w->SheetQuery, "S_1CODE"), "8");
    // The holiday is put back after the trial with H, because the counts at the end rely on it.
    w->pressKey('G');
    // A marked Saturday made a day off again by the packet input.
    ASSERT_TRUE(w->SheetQuery.locate("ID", qx::db::Value(20240309)));
    // Space marks the row for the packet input. The row is then searched for again, so that the
    // checks don't depend on where the cursor went.
    w->pressKey(vk::Space);
    EXPECT_EQ(w->csInsertRecord->GetMarkedCount(), 1);
    ASSERT_TRUE(w->SheetQuery.locate("ID", qx::db::Value(20240309)));
    EXPECT_EQ(w->grd->cellImageIndex(w->grd->focusedRow(), 0), 1);
    std::string caption;
    // Stands in for the input form. The window and the form exchange values through the shop's
    // constants: the caption comes in, TypeOff goes out, and IsSaved set to 1 tells the window
    // that the input was confirmed.
    w->InputForm = [&](const std::string& Table, int) {
        EXPECT_EQ(Table, "OFFWORKINPUT");
        caption = MainShop->GetConst("Form.Caption").toString();
        MainShop->SetConst("TypeOff", Variant(1));
        MainShop->SetConst("IsSaved", Variant(1));
    };
    w->pressKey(vk::Return, shift::Shift);
    EXPECT_EQ(caption, "Пакетный ввод данных графика Пятидневка");
    // The flag is emptied once it has been used, so it cannot pass for the confirmation of a later
    // form.
    EXPECT_TRUE(MainShop->GetConst("IsSaved").isEmpty());
    answer.clear();
    w->BtnOk1->click();
    EXPECT_FALSE(shown<TfrmWTNormContentsByDay>());
    // March 2024 has 21 weekdays; less the holiday of 08.03 that leaves 20 rows. The 10 weekend
    // days and the holiday are stored once under 0, not under the schedule.
    EXPECT_EQ(count("TypeOff = 0 AND IdWTNorm = 1 AND NHour = 8"), 20);
    EXPECT_EQ(count("TypeOff = 1 AND IdWTNorm = 0"), 10);
    EXPECT_EQ(count("TypeOff = 2 AND IdWTNorm = 0 AND Dat = '08.03.2024'"), 1);
    EXPECT_EQ(value("SELECT QDays FROM sl_WTNormContents WHERE IdSeason = 1 AND IdWTNorm = 1").asScaled4(), 200000);
    // 20 days of 8 hours make 160, or 1600000 in the scale of asScaled4.
    EXPECT_EQ(value("SELECT QHours FROM sl_WTNormContents WHERE IdSeason = 1 AND IdWTNorm = 1").asScaled4(), 1600000);
    // The window's lock went with it.
    SalaryAccountsScreen().ShowWTNormContentsByDay(march(1), march(31));
    auto* again = shown<TfrmWTNormContentsByDay>();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->IsReadOnly);
    EXPECT_EQ(again->SheetQuery.recordCount(), 31);
}

// Closing without OK asks: "Отмена" keeps the window, "Нет" closes it and
// writes nothing.
TEST_F(WTNormTest, ClosingTheDayWindowAsksWhetherToSave) {
    SalaryAccountsScreen().ShowWTNormContentsByDay(march(1), march(3));
    auto* w = shown<TfrmWTNormContentsByDay>();
    ASSERT_TRUE(w);
    w->grd->setFocusedColumn(3);
    w->setActiveControl(w->grd);
    // One changed cell is what gives the window something to ask about when it closes.
    w->pressKey('D');
    answer = "Отмена";
    w->BtnCancel1->click();
    ASSERT_EQ(shown<TfrmWTNormContentsByDay>(), w);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Сохранить изменения в графике рабочего времени ?");
    answer = "Нет";
    w->BtnCancel1->click();
    EXPECT_FALSE(shown<TfrmWTNormContentsByDay>());
    // SetUp emptied the table, so a single row here would mean that the refused change was
    // written.
    EXPECT_EQ(count("1 = 1"), 0);
}

// The save goes stage by stage under the progress window, each stage
// counting its rows.
TEST_F(WTNormTest, TheDaySaveCountsTheRowsOfEachStage) {
    // A screen whose progress object writes every line and step into a list instead of drawing
    // them. The list belongs to the test and must outlive both objects; seen has to be set before
    // the save, since StartProgress dereferences it.
    struct Recording : TSalaryScreen {
        std::vector<std::string>* seen = nullptr;
        struct Progress : TSalaryProgress {
            std::vector<std::string>& seen;
            explicit Progress(std::vector<std::string>& S) : seen(S) {}
            void Line(const std::string& Text) override { seen.push_back(Text); }
            void Step(int Done, int Total, const std::string&) override {
                seen.push_back(std::to_string(Done) + "/" + std::to_string(Total));
            }
        };
        std::unique_ptr<TSalaryProgress> StartProgress(const std::string&) override {
            return std::make_unique<Progress>(*seen);
        }
    };
    std::vector<std::string> seen;
    // The raw pointer is kept only to set seen; ownership passes to SetSalaryScreen, which hands
    // back the previous screen. Putting that one back later returns the recording screen as a
    // temporary, which is destroyed on the spot.
    auto* recording = new Recording;
    recording->seen = &seen;
    std::unique_ptr<TSalaryScreen> before = SetSalaryScreen(std::unique_ptr<TSalaryScreen>(recording));
    SalaryAccountsScreen().ShowWTNormContentsByDay(march(1), march(3));
    auto* w = shown<TfrmWTNormContentsByDay>();
    ASSERT_TRUE(w);
    w->grd->setFocusedColumn(3);
    w->setActiveControl(w->grd);
    // D fills 01.03 and moves to 02.03, where H puts the hours; 03.03 stays empty.
    w->pressKey('D');
    w->pressKey('H');
    w->BtnOk1->click();
    SetSalaryScreen(std::move(before));
    EXPECT_FALSE(shown<TfrmWTNormContentsByDay>());
    // The analysis goes over all 3 days of the range, while the adding counts just the 2 filled
    // cells. The stage between them reports no step, as there were no stored rows to change.
    EXPECT_EQ(seen, (std::vector<std::string>{"Анализ изменений", "1/3", "2/3", "3/3", "Запись измененных данных",
                                              "Добавление данных", "1/2", "2/2"}));
}

// One value through the input form: the night and holiday hours show in
// the boxes under the grid while night hours are kept; marks are red.
TEST_F(WTNormTest, OneValueTypedShowsItsNightHoursAndMarksAreRed) {
    SalaryAccountsScreen().ShowWTNormContentsByDay(march(1), march(3));
    auto* w = shown<TfrmWTNormContentsByDay>();
    ASSERT_TRUE(w);
    // Without night hours being kept the boxes under the grid are not part of the window's
    // picture, so the flag is set before the first value is typed.
    w->IsNightHours = true;
    w->grd->setFocusedColumn(3);
    w->setActiveControl(w->grd);
    std::string caption;
    w->InputForm = [&](const std::string& Table, int) {
        EXPECT_EQ(Table, "OFFWORKINPUT");
        caption = MainShop->GetConst("Form.Caption").toString();
        MainShop->SetConst("TypeOff", Variant(0));
        MainShop->SetConst("nHour", Variant(7.5));
        MainShop->SetConst("NHourNight", Variant(2.0));
        MainShop->SetConst("NHourOutWork", Variant(0.0));
        MainShop->SetConst("IsSaved", Variant(1));
    };
    // Enter fills the one focused cell, so the caption names its date, unlike the packet input.
    // The cursor stays on the row, and the boxes show its values: 2 night hours, and "нет" for a
    // zero.
    w->pressKey(vk::Return);
    EXPECT_EQ(caption, "01.03.2024 График Пятидневка");
    EXPECT_EQ(text(w->SheetQuery, "S_1CODE"), "7.5");
    EXPECT_TRUE(w->Edit2->visible());
    EXPECT_EQ(w->Edit2->text(), "2");
    EXPECT_EQ(w->Edit3->text(), "нет");
    // A day off: no boxes, a red cell.
    w->pressKey('D');
    // D has moved on to 02.03, so Up returns to the cell just marked.
    w->pressKey(vk::Up);
    EXPECT_EQ(text(w->SheetQuery, "S_1CODE"), "В");
    EXPECT_FALSE(w->Edit2->visible());
    // The row number is remembered and the cursor moved off it, so that the colour read is the
    // mark's and not that of the focused row. Column 2 is compared to show that only the
    // schedule's cell is painted, not the whole row.
    const int row = w->grd->focusedRow();
    w->pressKey(vk::Down);
    EXPECT_EQ(w->grd->cellStyle(row, 3).background, Color(0x0000FF));
    EXPECT_NE(w->grd->cellStyle(row, 2).background, Color(0x0000FF));
    // No schedule shown in a range: the common days off stay at saving.
    exec("INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (904, '02.03.2024', 0, 1, 0, 0)");
    TWTNormByDays none;
    none.DateBegin = march(1);
    none.DateEnd = march(3);
    ReadWTNormByDays(*shop, none);
    // Schedules and the cells of each day run in parallel, one cell for each schedule, so both are
    // emptied together.
    none.Schedules.clear();
    for (TWTNormDay& d : none.Days) d.Cells.clear();
    SaveWTNormByDays(*shop, none);
    EXPECT_EQ(count("Id = 904"), 1);
}

// The periods window: a cell typed through the input form, a cell cleared
// deletes its row, a closed row unchanged keeps its status, a new row has
// no dates.
TEST_F(WTNormTest, ThePeriodWindowWritesTheTotalsOfItsCells) {
    // Three starting points: an open row with dates, a closed row on the totals-only schedule, and
    // an April row that will be cleared.
    exec(
        "INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, DateFirst, DateLast, Status) VALUES "
        "(801, 1, 1, 20, 160, '01.03.2024', '29.03.2024', 0)");
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, Status) VALUES (802, 1, 3, 5, 40, -1)");
    exec(
        "INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, Status) VALUES (803, 2, 1, 21, 168, 0)");
    SalaryAccountsScreen().ShowWTNormContents("");
    auto* w = shown<TfrmWTNormContents>();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->SheetQuery.recordCount(), 2);
    EXPECT_EQ(text(w->SheetQuery, "NAME"), "Март основной");
    EXPECT_EQ(text(w->SheetQuery, "S_1NAME"), "20 дн. 160 ч.");
    EXPECT_EQ(text(w->SheetQuery, "S_3NAME"), "5 дн. 40 ч.");
    double shownDays = -1;
    // The current totals reach the form through the same constants that bring the new ones back.
    // The callback stays installed, so the second Enter, in April, also types 19.5 and 156.25.
    w->InputForm = [&](const std::string& Table, int) {
        EXPECT_EQ(Table, "POCKETWTNORM");
        shownDays = MainShop->GetConst("qDays").asDouble();
        MainShop->SetConst("qDays", Variant(19.5));
        MainShop->SetConst("qHours", Variant(156.25));
        MainShop->SetConst("IsSaved", Variant(1));
    };
    // Column 2 is schedule 1 and column 3 is schedule 3; the closed schedule 2 takes no column
    // between them.
    w->grd->setFocusedColumn(2);
    w->setActiveControl(w->grd);
    w->pressKey(vk::Return);
    EXPECT_EQ(shownDays, 20.0);
    EXPECT_EQ(text(w->SheetQuery, "S_1NAME"), "19.5 дн. 156.25 ч.");
    // April's cell cleared by the navigator's delete.
    ASSERT_TRUE(w->SheetQuery.locate("ID", qx::db::Value(2)));
    answer = "Да";
    // Deletes the focused cell and not the whole period row, after a question answered by "Да".
    w->navBtnDelete();
    EXPECT_EQ(text(w->SheetQuery, "S_1NAME"), "");
    // April's totals-only cell typed anew.
    w->grd->setFocusedColumn(3);
    w->pressKey(vk::Return);
    answer.clear();
    w->BtnOk1->click();
    EXPECT_EQ(value("SELECT QHours FROM sl_WTNormContents WHERE Id = 801").asScaled4(), 1562500);
    // New totals don't touch the dates already stored in the row.
    EXPECT_EQ(value("SELECT DateLast FROM sl_WTNormContents WHERE Id = 801").asString(), "29.03.2024");
    EXPECT_EQ(value("SELECT Status FROM sl_WTNormContents WHERE Id = 802").asInt64(), -1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_WTNormContents WHERE Id = 803").asInt64(), 0);
    // This was the second cell typed: it had no row before, so one is inserted, with the dates
    // left NULL.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_WTNormContents WHERE IdSeason = 2 AND IdWTNorm = 3 AND QDays = 19.5 "
                    "AND DateFirst IS NULL")
                  .asInt64(),
              1);
}

// The list of days off offers the schedules by days; the register of pay
// periods opens the schedules by periods of its marked rows with Shift+F2.
TEST_F(WTNormTest, TheListsOfDaysOffAndOfPeriodsOpenTheSchedules) {
    // The sections look up their list definitions in the database, so both are written before
    // anything is opened.
    definition("Список выходных и праздничных дней", "sl_OffWorkDays", "SL_OFFWORKDAYS", {"Dat", "NHour", "Prim"});
    definition("Список периодов расчета зарплаты.", "sl_SeasonList", "SL_SEASONLIST", {"Name", "SeasonState"});
    // The rights text names the two section codes opened below, 4203 and 4507.
    user.Rights.SetText("3=,4203,4507,\r\n4203=,1,2,3,24,\r\n4507=,2,1,3,24,\r\n");
    TfrmAnyTableSprList* days = openSection(4507);
    ASSERT_TRUE(days);
    bool offered = false;
    for (MenuItem* i : days->ppp->items().items())
        offered = offered || i->caption() == "Редактирование развернутых графиков по дням";
    EXPECT_TRUE(offered);
    days->close();

    TfrmAnyTableSprList* periods = openSection(4203);
    ASSERT_TRUE(periods);
    periods->setActiveControl(periods->grd);
    // Marks April by its id. The window opened next then has one row, where opening it with an
    // empty list of periods gives both.
    periods->InsertRecord->MarkRecord(2);
    periods->pressKey(vk::F2, shift::Shift);
    auto* w = shown<TfrmWTNormContents>();
    ASSERT_TRUE(w) << (boxes.empty() ? "" : boxes[0]);
    ASSERT_EQ(w->SheetQuery.recordCount(), 1);
    // The name is joined with Prim by a space, and April's Prim is empty, so the space stays at
    // the end.
    EXPECT_EQ(text(w->SheetQuery, "NAME"), "Апрель ");
}

} // namespace
