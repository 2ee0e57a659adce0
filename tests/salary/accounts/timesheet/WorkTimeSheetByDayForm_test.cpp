// The window of the time sheet by days in the forms model: opened by the
// time-sheet service under the period's lock, "Продолжить", a column per
// day, the row panel, a quick-entry key typed on a cell, Delete on a cell,
// the buttons "1-31" and "Итоги", and the read-only window of a period
// another user edits.

#include "salary/accounts/timesheet/WorkTimeSheetByDayForm.h"

#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/accounts/forms/PASheetByDays.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/SettingsEditor.h"
#include "ui/grids/csPanelCode.h"
#include "salary/accounts/timesheet/WorkTimeSheetWindows.h"
#include "salary/payroll/ShopSalary.h"
#include "support/OtherWorkstation.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/qxDbGrid.h"

#include "ui/grids/csStatusBar.h"
#include "support/RepaintRecorder.h"
#include "ui/base/ProgressFormU.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace qx::ui;

namespace {

using qx::test::OtherWorkstation;

// Drives the real window through a scripted application: SetUp seeds one employee with a card in
// March 2024, registers a temporary local database and installs the window openers. A test then
// adjusts settings, opens the sheet through service(), finds it with window(), and sends it clicks
// and keys. Results are read from the grid's current record, from the recorded message boxes, from
// the locks and, after a save, from the salary tables. Settings have to be written before
// service() is called, since that call loads them. TearDown closes the windows first and takes the
// globals down after them.
class WorkTimeSheetByDayFormTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        app().setMode(InteractionMode::Scripted);
        MainShop = shop.get();
        // The inserts below use fixed ids, and some tests look entries up by IdSheetColumn alone,
        // so a row left in these tables would collide with the seed or be read as a result.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_OffWorkDays", "sl_PASheetByDays",
                              "sl_PersonalAccount", "sl_EmpKartBySeason", "sl_WTNormList", "sl_InOutList",
                              "sl_SheetColumnList", "sl_EmployeeKart", "sl_EmployeeList", "sl_DivisionList",
                              "EditedRecord"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        setting("IsSheetByDays", skBool, "Да");
        setting("DatSaveSheetByDays", skDate, "01.01.2024");
        // These two settings point by id at the columns inserted below: 21 counts work days, 22
        // counts work hours. Changing an id here means changing it there and in the tests' S_21,
        // S_22 and SQL checks.
        setting("WorkDaySheetColumn", skTableValue, "21");
        setting("WorkHourSheetColumn", skTableValue, "22");
        exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState) VALUES (10, 'Март 2024', "
             "'01.03.2024', '31.03.2024', 1)");
        exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, ShortName, TypeOfSheet, Status) VALUES (21, '01', "
             "'Рабочие дни', 'Дни', 1, 0)");
        // KeyInSheet is the key the tests press. It writes the number of hours, so the cell shows
        // "8" and not the column's letter "Я".
        exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, ShortName, TypeOfSheet, LetterInSheet, KeyInSheet, "
             "Status) VALUES (22, '02', 'Рабочие часы', 'Часы', 2, 'Я', 'Ctrl+Shift+F9', 0)");
        exec("INSERT INTO sl_WTNormList (Id, Code, Name, NHour, Status) VALUES (3, '3', 'Пятидневка', 8, 0)");
        // Schedule 3 gets a single calendar day, the 4th with 8 hours. Tests that need more
        // working days add their own rows with other ids.
        exec("INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (1, '04.03.2024', 8, 0, 3, "
             "0)");
        exec("INSERT INTO sl_DivisionList (Id, Name, Status) VALUES (1, 'Цех', 0)");
        exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (1, 'Иванов Иван')");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, IdEmployeeKart0, TNum, IdDivision, IdWTNorm, SummaRate) "
             "VALUES (1, 1, 1, '1', 1, 3, 40000)");
        // The link between card 1 and period 10 is what gives the sheet its one row.
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (1, 10, 1, 1)");
        // Every box's text is recorded, then the button whose caption equals reply is pressed.
        // With reply empty, or no such button, the default answer is given. The handler that was
        // set before is kept for TearDown.
        handler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            for (const DialogButton& b : r.buttons)
                if (!reply.empty() && b.caption == reply) return b.result;
            return DefaultAnswer(r);
        });
        // Registered as a raw pointer while the fixture keeps ownership, so TearDown has to
        // unregister it before the member is destroyed.
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        RegisterLocalDatabase("DBTEMP", local.get());
        SetSalaryAccountsScreen(std::make_unique<TSalaryAccountsScreen>());
        InstallWorkTimeSheetWindows();
        InstallWorkTimeSheetByDayWindow();
    }
    void TearDown() override {
        // Windows go first, while the database, the message handler and the shop still exist: a
        // closing sheet may ask a question, drops its local table and releases its lock.
        for (Form* f : app().openForms()) f->close();
        app().processMessages();
        RegisterLocalDatabase("DBTEMP", nullptr);
        SetMessageHandler(handler);
        WorkTimeSheetOpeners().SheetByDay = nullptr;
        SetSalaryAccountsScreen(nullptr);
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Replaces a setting: the old row is removed under its upper-cased name, then the new one is
    // added to group 7. A failed ASSERT_TRUE leaves this helper, not the calling test.
    void setting(const char* Key, int Kind, const std::string& Value) {
        exec("DELETE FROM CommonSetting WHERE VarName = :N", {{"N", UpperCaseRus(Key)}});
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", Key, nullptr, Kind, Value, "x"));
        settings.IdSettingGroup = 0;
    }
    // Reloads the settings on every call, which is why a setting() made after it has no effect
    // until the next call.
    TSalaryWorkTimeSheet& service() {
        shop->LoadSettingsAndModules();
        return *ShopSalary(*shop)->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet);
    }
    // Gives the first open sheet window, or null when there is none, so callers assert the result
    // before using it.
    TfrmWorkTimeSheetByDay* window() {
        for (Form* f : app().openForms())
            if (auto* w = dynamic_cast<TfrmWorkTimeSheetByDay*>(f)) return w;
        return nullptr;
    }
    // Reads the current record of the sheet. A missing field, a null and a blank all come back as
    // "", so a misspelt field name looks the same as a cleared cell.
    static std::string cell(TfrmWorkTimeSheetByDay& W, const char* Field) {
        const qx::db::Field* f = W.SheetQuery.findField(Field);
        return f && !f->isNull() ? Trim(f->asString()) : std::string();
    }
    // Day fields are named D_ plus year, month and day: D_20240304 is 4 March 2024. If no column
    // matches, the focus stays where it was.
    static void focusField(TfrmWorkTimeSheetByDay& W, const std::string& Field) {
        for (int i = 0; i < W.grd->ColumnCount(); ++i)
            if (UpperCaseRus(W.grd->Columns(i)->fieldName()) == UpperCaseRus(Field)) W.grd->setFocusedColumn(i);
    }

    MessageHandler handler;
    std::string reply;
    // Declared before local on purpose of lifetime: members are destroyed in reverse order, so the
    // database goes before the directory that holds its files.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(WorkTimeSheetByDayFormTest, OpenedUnderItsLockTheSheetShowsTheDaysAndTakesAQuickEntryKey) {
    ASSERT_TRUE(service().ShowWorkTimeSheetByDay(10, 0, false, ""));
    Watch<TfrmWorkTimeSheetByDay> w(window());
    ASSERT_TRUE(w.get());
    EXPECT_TRUE(shop->HoldsLock("WORKTIMESHEETBYDAY_10", 0));
    EXPECT_EQ(w->caption(), "Данные табеля за период Март 2024");
    EXPECT_EQ(w->btn1_31->caption(), "01 - 31");
    // AskDivisionList is not set in this test, and the window starts with the choice of divisions
    // instead of the grid.
    ASSERT_TRUE(w->grdDivisionList->visible());
    ASSERT_NE(w->IO_Parent, nullptr);
    EXPECT_EQ(w->IO_Parent->caption(), "Быстрый ввод данных");
    // One button serves both steps: here it moves on from the divisions to the sheet, and from
    // then on its caption is "Сохранить" and it saves.
    w->BtnOk1->click();
    ASSERT_TRUE(w->SheetShowing());
    EXPECT_EQ(w->BtnOk1->caption(), "Сохранить");
    // Three fixed columns, the 31 days of March, and one total for each of the two sheet columns,
    // 21 and 22.
    EXPECT_EQ(w->grd->ColumnCount(), 3 + 31 + 2);
    EXPECT_EQ(w->SheetQuery.recordCount(), 1);
    EXPECT_EQ(cell(*w, "FIO"), "Иванов Иван");
    EXPECT_EQ(w->RowEdits[0]->text(), "Цех");
    EXPECT_EQ(w->RowEdits[7]->text(), "40000.00");

    // The work-hours key on the 4th writes its 8 hours and moves right.
    focusField(*w, "D_20240304");
    w->pressKey(vk::F9, shift::Ctrl | shift::Shift);
    EXPECT_EQ(cell(*w, "D_20240304"), "8");
    EXPECT_EQ(w->CurrentField(), "D_20240305");
    EXPECT_TRUE(w->btnSave->enabled());
    // Delete clears it again.
    focusField(*w, "D_20240304");
    // The focus had to be put back on the 4th first, because the quick-entry key had moved it to
    // the 5th.
    w->navBtnDeleteButton->click();
    EXPECT_EQ(cell(*w, "D_20240304"), "");

    // The toggles take their columns away.
    w->btnItog->click();
    EXPECT_EQ(w->grd->ColumnCount(), 3 + 31);
    w->btn1_31->click();
    EXPECT_EQ(w->grd->ColumnCount(), 3);

    // Closing asks; "Нет" closes, drops the table and releases the lock.
    const std::string table = w->LocalTableName;
    reply = "Нет";
    w->close();
    // The closed form is destroyed while messages are processed, so the checks on the watch, the
    // local table and the lock come after this call.
    app().processMessages();
    EXPECT_FALSE(w.get());
    EXPECT_FALSE(local->tableExists(table));
    EXPECT_FALSE(shop->HoldsLock("WORKTIMESHEETBYDAY_10", 0));
}

// The sheet's navigator has its movement and print buttons; its Del, reached by
// its key through the popup, clears a day; the hot-key bar lists the keys.
TEST_F(WorkTimeSheetByDayFormTest, TheNavigatorsKeysReachTheSheet) {
    // With the question about divisions off, the sheet shows straight after opening and BtnOk1
    // means save from the start.
    setting("AskDivisionList", skBool, "Нет");
    ASSERT_TRUE(service().ShowWorkTimeSheetByDay(10, 0, false, ""));
    Watch<TfrmWorkTimeSheetByDay> w(window());
    ASSERT_TRUE(w.get());
    ASSERT_TRUE(w->SheetShowing());
    for (ToolButton* b : {w->navBtnFirstButton, w->navBtnPriorButton, w->navBtnNextButton, w->navBtnLastButton,
                          w->navBtnInsertButton, w->navBtnDeleteButton, w->navBtnFilterOffButton,
                          w->navBtnPrintButton, w->navBtnPreviewButton, w->navBtnExitButton})
        EXPECT_TRUE(b->visible()) << b->name();
    EXPECT_FALSE(w->navBtnEditButton->visible());
    // Each panel's text is followed by "|", so a search for "Del: Удаление|" also proves that the
    // text ends there.
    std::string keys;
    for (const StatusPanel& p : w->StatusBar->panels())
        if (!p.text.empty()) keys += p.text + "|";
    for (const char* k : {"Del: Удаление|", "Ins: Добавление|", "Esc: Выход|"})
        EXPECT_NE(keys.find(k), std::string::npos) << k << " in " << keys;
    // The key presses go to the active control, so the grid has to be active for Delete to be
    // taken as a command on the day.
    w->setActiveControl(w->grd);
    focusField(*w, "D_20240304");
    w->pressKey(vk::F9, shift::Ctrl | shift::Shift);
    ASSERT_EQ(cell(*w, "D_20240304"), "8");
    // Without this the Delete would fall on the empty 5th and the 4th would keep its 8.
    focusField(*w, "D_20240304");
    w->pressKey(vk::Delete);
    EXPECT_EQ(cell(*w, "D_20240304"), "");
    reply = "Нет";
    w->close();
    app().processMessages();
    EXPECT_FALSE(w.get());
}

TEST_F(WorkTimeSheetByDayFormTest, SaveWritesTheSheetAndCloses) {
    setting("AskDivisionList", skBool, "Нет");
    ASSERT_TRUE(service().ShowWorkTimeSheetByDay(10, 0, false, ""));
    Watch<TfrmWorkTimeSheetByDay> w(window());
    ASSERT_TRUE(w.get() && w->SheetShowing());
    focusField(*w, "D_20240304");
    w->pressKey(vk::F9, shift::Ctrl | shift::Shift);
    // Emptied here so that the later check speaks for the save alone: it asked nothing and
    // reported nothing.
    boxes.clear();
    w->BtnOk1->click();
    app().processMessages();
    EXPECT_FALSE(w.get());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(value("SELECT SheetTime FROM sl_PersonalAccount WHERE IdSheetColumn = 22").toMoney().toString(), "8");
    // Nobody typed into column 21. The save derives it from the hours: 8 hours on a day with a
    // norm of 8 make 1 work day.
    EXPECT_EQ(value("SELECT SheetTime FROM sl_PersonalAccount WHERE IdSheetColumn = 21").toMoney().toString(), "1");
    EXPECT_FALSE(shop->HoldsLock("WORKTIMESHEETBYDAY_10", 0));
}

// The save's progress window counts the rows of each stage.
TEST_F(WorkTimeSheetByDayFormTest, TheSaveCountsItsRowsInTheProgressWindow) {
    setting("AskDivisionList", skBool, "Нет");
    ASSERT_TRUE(service().ShowWorkTimeSheetByDay(10, 0, false, ""));
    Watch<TfrmWorkTimeSheetByDay> w(window());
    ASSERT_TRUE(w.get() && w->SheetShowing());
    focusField(*w, "D_20240304");
    w->pressKey(vk::F9, shift::Ctrl | shift::Shift);
    // Notes the last memo line and the bar's position at each repaint, as in "Запись измененных
    // данных 1/1". It has to exist before the click, because the counts can be seen only while the
    // save runs.
    struct ProgressSeen : qx::test::RepaintRecorder {
        std::vector<std::string> Seen;
        void repaint(Control& C) override {
            // The memo can still be empty at a repaint, and back() on an empty list is undefined.
            if (auto* p = dynamic_cast<TfrmProgress*>(&C); p && !p->Memo->lines().empty())
                Seen.push_back(p->Memo->lines().back() + " " + std::to_string(p->ProgressBar->position()) + "/" +
                               std::to_string(p->ProgressBar->max()));
        }
    } seen;
    w->BtnOk1->click();
    app().processMessages();
    EXPECT_FALSE(w.get());
    // The one row of the sheet is counted before the entries are written.
    EXPECT_NE(std::find(seen.Seen.begin(), seen.Seen.end(), "Запись измененных данных 1/1"), seen.Seen.end())
        << ::testing::PrintToString(seen.Seen);
}

TEST_F(WorkTimeSheetByDayFormTest, ASheetAnotherUserEditsOpensReadOnlyAndKeepsHisLock) {
    setting("AskDivisionList", skBool, "Нет");
    OtherWorkstation other(*conn);
    // Taken before the sheet is opened: the service then fails to get the lock, yet still returns
    // true and shows the period for viewing.
    ASSERT_TRUE(other.shop.LockDoc("WORKTIMESHEETBYDAY_10", 0, false, 0));
    TSalaryWorkTimeSheet& s = service();
    ASSERT_TRUE(s.ShowWorkTimeSheetByDay(10, 0, false, ""));
    Watch<TfrmWorkTimeSheetByDay> w(window());
    ASSERT_TRUE(w.get());
    // Without the choice of divisions the sheet shows at once.
    ASSERT_TRUE(w->SheetShowing());
    EXPECT_EQ(w->caption(), "Просмотр данных табеля за период Март 2024");
    EXPECT_FALSE(w->BtnOk1->visible());
    // No quick-entry panel is built for a sheet that cannot be edited.
    EXPECT_EQ(w->IO_Parent, nullptr);
    boxes.clear();
    w->BtnCancel1->click();
    app().processMessages();
    EXPECT_FALSE(w.get());
    EXPECT_TRUE(boxes.empty());
    // His lock stays: this workstation cannot take it.
    EXPECT_FALSE(shop->LockDoc("WORKTIMESHEETBYDAY_10", 0, false, 0));
    other.shop.UnLockDoc("WORKTIMESHEETBYDAY_10", 0);
}

// One long session in which each step builds on the cells left by the one before, so moving or
// removing a step changes the totals and saved values expected further down.
TEST_F(WorkTimeSheetByDayFormTest, TheCardHoursBackspaceAndTheScheduleTypedOnTheGrid) {
    setting("AskDivisionList", skBool, "Нет");
    // Column 24 and accrual 6 have to be in place before the sheet opens, since its letters and
    // total columns are made from them.
    exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, ShortName, TypeOfSheet, Status) VALUES (24, '04', "
         "'Больничные', 'Больн', 1, 0)");
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, LetterInSheet, Status) VALUES (6, '6', "
         "'Больничный', '+', 24, 'Б', 0)");
    // Together with the 4th from SetUp the schedule now has five working days: 4, 5, 18, 19 and
    // 20. Ids start from 100 to stay clear of the row with id 1.
    for (int d : {5, 18, 19, 20})
        exec("INSERT INTO sl_OffWorkDays (Id, Dat, NHour, TypeOff, IdWTNorm, Status) VALUES (:Id, :D, 8, 0, 3, 0)",
             {{"Id", 100 + d}, {"D", TDateTime::fromDate(2024, 3, d)}});
    ASSERT_TRUE(service().ShowWorkTimeSheetByDay(10, 0, false, ""));
    Watch<TfrmWorkTimeSheetByDay> w(window());
    ASSERT_TRUE(w.get() && w->SheetShowing());
    EXPECT_EQ(w->itemEnter->caption(), "Ввод данных табеля");
    // Enter on the 18th: the card for that day; the sick leave up to the 19th.
    std::string cardCaption;
    // The script is registered before Enter is pressed, because the card is filled in and
    // confirmed while that key press is being handled.
    app().responder().whenShown("frmPersonalAccountKart").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmPersonalAccountKart&>(f);
        cardCaption = k.caption();
        k.pnlSheetColumn->SetIdValue(24);
        // Setting the id is followed by the handler that runs after a user's own choice, so the
        // card reacts as it would to a code picked by hand.
        k.pnlSheetColumnAfterUserSetCode();
        k.pnlIO->SetIdValue(6);
        k.pnlIOAfterUserSetCode();
        k.setActiveControl(k.edtDate2);
        k.edtDate2->selectAll();
        k.typeText("19.03.2024");
        // Leaving the field with Tab lets the card take the typed end date before OK is clicked.
        k.pressKey(vk::Tab);
        k.BtnOk->click();
    });
    focusField(*w, "D_20240318");
    w->pressKey(vk::Return);
    // No script left waiting proves that the card was really shown; otherwise the checks inside it
    // would simply not have run.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(cardCaption, "Ввод данных табеля <>");
    EXPECT_EQ(cell(*w, "D_20240318"), "Б");
    EXPECT_EQ(cell(*w, "D_20240319"), "Б");
    EXPECT_TRUE(w->btnSave->enabled());
    // The cell panel tells the entry.
    focusField(*w, "D_20240319");
    EXPECT_EQ(w->edtPeriod->text(), "Период: 18.03.2024 - 19.03.2024");
    EXPECT_EQ(w->Edit12->text(), "Код Н/У");
    EXPECT_EQ(w->edtInOutName->text(), "Больничный");
    // Ctrl+8: the other working days of the schedule get their 8 hours.
    w->pressKey('8', shift::Ctrl);
    EXPECT_EQ(cell(*w, "D_20240304"), "8");
    EXPECT_EQ(cell(*w, "D_20240320"), "8");
    EXPECT_EQ(cell(*w, "D_20240318"), "Б");
    // Still one row: the sick days already fill their 8 hours, so no work hours have to be placed
    // beside them.
    EXPECT_EQ(w->SheetQuery.recordCount(), 1);
    // The row's totals follow.
    EXPECT_EQ(cell(*w, "S_21"), "3 дн.");
    // The 4th, 5th and 20th at 8 hours each give 24. The two sick days are counted under S_24 and
    // add nothing here.
    EXPECT_EQ(cell(*w, "S_22"), "24 ч.");
    EXPECT_EQ(cell(*w, "S_24"), "2 дн.");
    // Shift+Enter on the 5th: the number pop-up over the cell, 6 hours.
    app().responder().whenShown("PopupForm").action([&](Form& f) {
        f.typeText("6");
        f.pressKey(vk::Return);
    });
    focusField(*w, "D_20240305");
    w->pressKey(vk::Return, shift::Shift);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // From here the row has 8 + 6 + 8 work hours, which the saved work days below depend on.
    EXPECT_EQ(cell(*w, "D_20240305"), "6");
    EXPECT_GT(w->NumberPopupTop, 0);
    // Shift+Enter on the sick leave says what it is for.
    boxes.clear();
    focusField(*w, "D_20240318");
    w->pressKey(vk::Return, shift::Shift);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Режим предназначен для ввода данных по колонке <Рабочие часы>");
    // Ctrl+D on the sick leave: its days in the days window.
    bool daysShown = false;
    app().responder().whenShown("frmPASheetByDays").action([&](Form& f) {
        daysShown = dynamic_cast<TfrmPASheetByDays&>(f).DayValues.size() == 2;
        f.close();
    });
    // The focus is still on the 18th from the step before, so the window opens for the sick leave,
    // whose days are the 18th and 19th.
    w->pressKey('D', shift::Ctrl);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_TRUE(daysShown);
    // "Настройка цветов": the editor on the sheet's colour settings.
    InstallSettingsEditor();
    std::string filter;
    app().responder().whenShown("frmModifySetting").action([&](Form& f) {
        filter = dynamic_cast<TfrmModifySetting&>(f).FilterText;
        f.close();
    });
    w->SpeedButton1->click();
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(filter, "VarName like 'COLOR%'");
    // Preview: the report variables of the sheet set first.
    focusField(*w, "S_24");
    w->navBtnPreviewButton->click();
    app().processMessages();
    EXPECT_EQ(ReportVariables().Get("LocalTableName").asString(), w->LocalTableName);
    // The focused total S_24 supplies the column id, and the current row supplies the card.
    EXPECT_EQ(ReportVariables().Get("IdSheetColumn").asIntOr(), 24);
    EXPECT_EQ(ReportVariables().Get("IdEmployeeKart").asIntOr(), 1);
    // Saved: the sick leave of 2 days, 3 work days.
    w->BtnOk1->click();
    app().processMessages();
    EXPECT_FALSE(w.get());
    EXPECT_EQ(value("SELECT SheetTime FROM sl_PersonalAccount WHERE IdSheetColumn = 24").toMoney().toString(), "2");
    // 8 of 8 hours on the 4th, 6 of 8 on the 5th and 8 of 8 on the 20th: 1 + 0.75 + 1 = 2.75.
    EXPECT_EQ(value("SELECT SheetTime FROM sl_PersonalAccount WHERE IdSheetColumn = 21").toMoney().toString(), "2.75");
    // Opened again: Backspace on the 19th takes both days of the sick leave.
    ASSERT_TRUE(service().ShowWorkTimeSheetByDay(10, 0, false, ""));
    Watch<TfrmWorkTimeSheetByDay> again(window());
    ASSERT_TRUE(again.get() && again->SheetShowing());
    EXPECT_EQ(cell(*again, "D_20240318"), "Б");
    focusField(*again, "D_20240319");
    again->pressKey(vk::Back);
    // The key was pressed on the 19th, yet the 18th empties too: Backspace removes the whole
    // entry, while Delete clears a single day.
    EXPECT_EQ(cell(*again, "D_20240318"), "");
    EXPECT_EQ(cell(*again, "D_20240319"), "");
    // Ctrl+Del asks and clears the row.
    boxes.clear();
    reply = "Да";
    again->pressKey(vk::Delete, shift::Ctrl);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Удалить данные из табеля по текущей строке?");
    EXPECT_EQ(cell(*again, "D_20240304"), "");
    // A total with nothing to count is an empty cell, not a zero.
    EXPECT_EQ(cell(*again, "S_21"), "");
    // A report's SETTIMEINSHEET writes into the open sheet's current row.
    ASSERT_TRUE(TSalaryTimeSheetService::SetTimeInSheet({TDateTime::fromDate(2024, 3, 20), "", 6, 0, 0, 0, 22, 0}));
    // The call names no window and no row; the 20th had just been cleared with the row, so the 6
    // can come from nowhere else.
    EXPECT_EQ(cell(*again, "D_20240320"), "6");
    // reply still holds "Да" from the row question and would otherwise also answer the one asked
    // on closing.
    reply = "Нет";
    again->close();
    app().processMessages();
}

} // namespace
