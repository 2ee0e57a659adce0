// The time sheet by sheet columns over the period's entries in the
// database: reading two entries of a column into two rows, writing back
// only what changed, the cell commands by their keys and the lock.

#include "salary/accounts/timesheet/WorkTimeSheet.h"

#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "core/script/Registry.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "references/AnyTableList.h"
#include "references/ShopAnyTableSprInfo.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/payroll/ShopSalary.h"
#include "support/OtherWorkstation.h"
#include "support/RepaintRecorder.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/qxInsertRecord.h"
#include "platform/ui/Containers.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

using qx::test::OtherWorkstation;

// Runs the real time sheet window over a small March period in the database: two employees, three
// sheet columns and four entries. Each test opens the sheet through the service, leaves page 1
// with BtnOk1, edits cells by keys, through the card or in the local table, and saves with BtnOk1
// again. The helpers turn state into short strings: rows() for the sheet on screen, entries() and
// marks() for what the database holds. Settings and reference definitions are read by
// LoadSettingsAndModules, so SetUp writes its rows before that call, and message boxes are
// collected in boxes and answered by the caption in reply.
class WorkTimeSheetTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        app().setMode(InteractionMode::Scripted);
        MainShop = shop.get();
        // Emptied first because the tests insert fixed ids and compare whole tables: a leftover
        // entry would show up in entries(), and a leftover card in marks().
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_EmployeeList", "sl_EmployeeKart",
                              "sl_EmpKartBySeason", "sl_PersonalAccount", "sl_PASheetByDays", "sl_InOutList",
                              "sl_SheetColumnList", "DefineSprFields", "DefineSprInAnyTable", "EditedRecord"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        definition("Картотека сотрудников", "sl_EmployeeKart", "SL_EMPLOYEEKART", {"TNum"});
        exec("INSERT INTO sl_SeasonList (Id, Name, Prim, DateBegin, DateEnd, SeasonState, Status) VALUES (1, 'Март', "
             "'', '01.03.2024', '31.03.2024', 1, 0)");
        // Days and hours, both entered without an accrual; sick days with one.
        exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, ShortName, TypeOfSheet, LetWithoutIO, Status) VALUES "
             "(1, '1', 'Рабочие дни', 'Дни', 1, 1, 0)");
        exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, ShortName, TypeOfSheet, LetWithoutIO, Status) VALUES "
             "(2, '2', 'Рабочие часы', 'Часы', 2, 1, 0)");
        exec("INSERT INTO sl_SheetColumnList (Id, Code, Name, ShortName, TypeOfSheet, LetWithoutIO, Status) VALUES "
             "(3, '3', 'Больничный', 'Б', 1, 0, 0)");
        // An accrual tied to column 3, the one column of the three that does not let time be
        // entered without an accrual.
        exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, Status) VALUES (7, 'Б1', "
             "'Больничный', '+', 3, 0)");
        // The ids are derived from the employee's: employee 1 has card 10 and period account 101,
        // employee 2 has card 20 and account 102. The entries below refer to the accounts 101 and
        // 102.
        for (const auto& [id, fio] : std::vector<std::pair<int, const char*>>{{1, "Иванов Иван"}, {2, "Петров Пётр"}}) {
            exec("INSERT INTO sl_EmployeeList (Id, Code, Fio, Status) VALUES (:Id, :Id, :F, 0)",
                 {{"Id", id}, {"F", std::string(fio)}});
            exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, DateOfEmployment, Status) VALUES (:K, "
                 ":Id, :Id, 0, '01.01.2024', 0)",
                 {{"K", id * 10}, {"Id", id}});
            exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (:S, 1, :K, 1)",
                 {{"S", 100 + id}, {"K", id * 10}});
        }
        // Иванов: 21 days, a second entry of 2 days, 168 hours; Петров: 20
        // days made by an order (a source record), with its day rows.
        for (const auto& [id, account, column, time, kind, source] :
             std::vector<std::tuple<int, int, int, int, int, int>>{{1001, 101, 1, 21, 1, 0},
                                                                  {1002, 101, 1, 2, 1, 0},
                                                                  {1003, 101, 2, 168, 2, 0},
                                                                  {1004, 102, 1, 20, 1, 1}})
            exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdSheetColumn, SheetTime, "
                 "SheetTypeTime, IdRecordSource, Summa, Percent, Status) VALUES (:Id, :A, 0, :C, :T, :K, :S, 0, 0, 1)",
                 {{"Id", id}, {"A", account}, {"C", column}, {"T", time}, {"K", kind}, {"S", source}});
        // The day row belongs to entry 1002, Иванов's second one. Removing that entry has to
        // remove this row too, which a later test checks by a count of 0.
        exec("INSERT INTO sl_PASheetByDays (Id, IdPersonalAccount, Dat, NHour, NDay) VALUES (1, 1002, '01.03.2024', 8, 1)");
        qx::modules::InstallModuleWindowHooks(true);
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        // Comes after the tables and the card reference's definition are written, so that the shop
        // loads them as they stand here.
        shop->LoadSettingsAndModules();
        handler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            for (const DialogButton& b : r.buttons)
                if (!reply.empty() && b.caption == reply) return b.result;
            return DefaultAnswer(r);
        });
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        RegisterLocalDatabase("DBTEMP", local.get());
        // Anything shown while the shop was loading is dropped; the tests look only at boxes of
        // their own.
        boxes.clear();
    }
    void TearDown() override {
        RegisterLocalDatabase("DBTEMP", nullptr);
        SetMessageHandler(handler);
        // Windows a test left open are closed and their messages run while MainShop is still set;
        // the shop pointer is cleared only after that.
        for (Form* f : app().openForms()) f->close();
        app().processMessages();
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    void definition(const std::string& Name, const std::string& Table, const std::string& Key,
                    const std::vector<const char*>& Fields) {
        // One object writes both the reference and its fields. WriteTable returns the id of the
        // new definition; after a second Clear the object is pointed at that id and its key, and
        // each field is written under it. The first field also serves as the reference's name
        // field.
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = Name;
        info.SetTableName(Table);
        info.SetFieldName(Fields.front());
        const int id = info.WriteTable();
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
    TSalaryWorkTimeSheet& service() {
        return *ShopSalary(*shop)->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet);
    }
    // The sheet of March opened by its service, on page 1.
    TfrmWorkTimeSheet* open() {
        // Season 1 is March. A failed call is reported here but does not stop the helper, which
        // then looks for the window by its type and returns nullptr if there is none, so each
        // caller asserts the result.
        EXPECT_TRUE(service().ShowWorkTimeSheet(1, 0, false, ""));
        for (Form* f : app().openForms())
            if (auto* w = dynamic_cast<TfrmWorkTimeSheet*>(f)) return w;
        return nullptr;
    }
    // The rows of the sheet: "FIO:days/hours" each, in the grid's order.
    static std::string rows(TfrmWorkTimeSheet& W) {
        std::string out;
        qx::db::DataSet& q = W.SheetQuery;
        for (q.first(); !q.eof(); q.next()) {
            out += Trim(q.fieldByName("FIO").asString()) + ":";
            // A column left out on page 1 has no field in the query and is skipped together with
            // its slash. With both columns a row reads "Иванов Иван:21/168", with days only
            // "Иванов Иван:21"; an empty cell adds no digits, as in "2/".
            for (const char* f : {"S_1", "S_2"})
                if (qx::db::Field* c = q.findField(f)) out += std::string(f == std::string("S_2") ? "/" : "") + c->displayText();
            out += " ";
        }
        return out;
    }
    static void focusCell(TfrmWorkTimeSheet& W, const std::string& Fio, const std::string& Field, int Nth = 0) {
        qx::db::DataSet& q = W.SheetQuery;
        // Nth is counted down only on rows whose name matches, because the right side of && is not
        // evaluated otherwise. Nth = 1 therefore stops on the person's second row, wherever other
        // people's rows lie.
        for (q.first(); !q.eof(); q.next())
            if (Trim(q.fieldByName("FIO").asString()) == Fio && Nth-- == 0) break;
        ASSERT_FALSE(q.eof()) << Fio;
        W.setActiveControl(W.grd);
        for (int i = 0; i < W.grd->columnCount(); ++i)
            if (W.grd->column(i)->fieldName() == Field) W.grd->setFocusedColumn(i);
        // The number after "S_" is the id of the sheet column, so "S_2" must make column 2
        // current. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(W.CurrentColumn(), std::stoi(Field.substr(2)));
    }
    static std::string hotKeys(TfrmWorkTimeSheet& W) {
        std::string out;
        for (const StatusPanel& p : W.StatusBar->panels())
            if (!p.text.empty()) out += p.text + "|";
        return out;
    }
    std::string entries() {
        std::string out;
        // One "id=time/status" per entry in id order, so the untouched start reads "1001=21/1
        // 1002=2/1 1003=168/1 1004=20/1 ". Comparing the whole string also catches entries that
        // were added or lost.
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT Id, SheetTime, Status FROM sl_PersonalAccount ORDER BY Id")
                                 .Rows)
            out += std::to_string(r[0].asInt64()) + "=" + r[1].toMoney().toFixed(0) + "/" +
                   std::to_string(r[2].asInt64()) + " ";
        return out;
    }
    std::string marks() {
        std::string out;
        // One status digit for each period account, 101 first and 102 second. "11" is the start;
        // "01" means that only Иванов's account was written.
        for (const auto& r : SelectRows(MainConnectionName, "SELECT Status FROM sl_EmpKartBySeason ORDER BY Id").Rows)
            out += std::to_string(r[0].asInt64());
        return out;
    }

    MessageHandler handler;
    std::string reply;
    // Stands before local, since members are destroyed in reverse: the database goes before its
    // directory.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(WorkTimeSheetTest, TwoEntriesOfAColumnMakeTwoRowsAndSavingWithoutAnEditWritesNothing) {
    TfrmWorkTimeSheet* w = open();
    ASSERT_TRUE(w) << (boxes.empty() ? std::string() : boxes.back());
    EXPECT_EQ(w->caption(), "Данные табеля за период Март");
    // The document lock carries the season's id in its name. It is taken on opening and must be
    // free again once the saved sheet has closed.
    EXPECT_TRUE(shop->HoldsLock("WORKTIMESHEETBYDAY_1", 0));
    ASSERT_TRUE(w->grdSheetColumnList->visible());
    // Searched with the commas around it, so that id 1 cannot be found inside a longer number.
    for (const char* id : {",1,", ",2,", ",3,"})
        EXPECT_NE(w->grdSheetColumnList->GetListId().find(id), std::string::npos) << id;
    w->BtnOk1->click();
    ASSERT_TRUE(w->SheetShowing()) << (boxes.empty() ? std::string() : boxes.back());
    // Иванов has two entries in the days column and one cell holds one entry, so a second row is
    // made for the 2 days. His single entry of hours sits in the first row, which leaves the
    // second without hours.
    EXPECT_EQ(rows(*w), "Иванов Иван:21/168 Иванов Иван:2/ Петров Пётр:20/ ");
    // The status bar lists the popup's hot keys, the navigator's among them.
    EXPECT_EQ(hotKeys(*w), "Enter: Ввод данных табеля|Del: Удаление|Ins: Добавление|F3: Сортировка|"
                           "F4: Редактирование|F9: Отчеты|Esc: Выход|");
    const std::string before = entries();
    Watch<TfrmWorkTimeSheet> watch(w);
    w->BtnOk1->click();
    app().processMessages();
    EXPECT_FALSE(watch.get());
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(marks(), "11");
    EXPECT_FALSE(shop->HoldsLock("WORKTIMESHEETBYDAY_1", 0));
}

// Saving shows its stages in the progress window, whose bar counts the
// sheet's rows as they are looked at.
TEST_F(WorkTimeSheetTest, SavingCountsTheSheetsRowsInItsProgressWindow) {
    TfrmWorkTimeSheet* w = open();
    ASSERT_TRUE(w);
    w->BtnOk1->click();
    ASSERT_TRUE(w->SheetShowing());
    struct ProgressSeen : qx::test::RepaintRecorder {
        std::vector<std::string> Seen;
        void repaint(Control& C) override {
            // Repaints of other controls are passed over by the cast, and the memo is tested for
            // lines first because back() needs at least one. Each record joins the last stage line
            // with the bar's position and maximum.
            if (auto* p = dynamic_cast<TfrmProgress*>(&C); p && !p->Memo->lines().empty())
                Seen.push_back(p->Memo->lines().back() + " " + std::to_string(p->ProgressBar->position()) + "/" +
                               std::to_string(p->ProgressBar->max()));
        }
    } seen;
    w->BtnOk1->click();
    app().processMessages();
    // The maximum is 3 because the sheet has three rows, two of Иванов and one of Петров. The
    // whole record is searched, since other stages and positions are recorded as well.
    EXPECT_NE(std::find(seen.Seen.begin(), seen.Seen.end(), "Запись измененных данных 3/3"), seen.Seen.end())
        << ::testing::PrintToString(seen.Seen);
}

// Closed with nothing changed the sheet goes without a question; once a
// cell was typed, closing asks to save it.
TEST_F(WorkTimeSheetTest, ClosingAsksToSaveOnlyAfterACellWasChanged) {
    // The same steps run twice and differ only in the typed cell. Both passes leave the entries
    // alone, the first having nothing to write and the second because the question is answered
    // "Нет".
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        TfrmWorkTimeSheet* w = open();
        ASSERT_TRUE(w);
        w->grdSheetColumnList->SetListId(",1,");
        w->BtnOk1->click();
        ASSERT_TRUE(w->SheetShowing());
        if (typed) {
            // Queued before Return is pressed, because the card opens during that key press and
            // the script must be waiting for it.
            app().responder().whenShown("frmPersonalAccountKart").action([](Form& f) {
                auto& k = dynamic_cast<TfrmPersonalAccountKart&>(f);
                k.setActiveControl(k.edtSheetTime);
                k.edtSheetTime->selectAll();
                k.typeText("19");
                k.pressKey(vk::Tab);
                k.BtnOk->click();
            });
            focusCell(*w, "Иванов Иван", "S_1");
            w->pressKey(vk::Return);
        }
        const std::string before = entries();
        boxes.clear();
        reply = "Нет";
        Watch<TfrmWorkTimeSheet> watch(w);
        w->close();
        app().processMessages();
        EXPECT_FALSE(watch.get());
        // The full list is compared, so a second question or an unexpected message fails the test
        // as well.
        EXPECT_EQ(boxes, typed ? std::vector<std::string>{"Сохранить изменения в табеле рабочего времени ?"}
                               : std::vector<std::string>{});
        EXPECT_EQ(entries(), before);
        // Otherwise "Нет" would also answer boxes that come up while the next pass opens its
        // sheet.
        reply.clear();
    }
}

TEST_F(WorkTimeSheetTest, ACellTypedThroughTheCardAndAnEmptiedOneAreWrittenAndUnchosenColumnsKept) {
    TfrmWorkTimeSheet* w = open();
    ASSERT_TRUE(w);
    // Only the days.
    w->grdSheetColumnList->SetListId(",1,");
    w->BtnOk1->click();
    ASSERT_TRUE(w->SheetShowing());
    EXPECT_EQ(rows(*w), "Иванов Иван:21 Иванов Иван:2 Петров Пётр:20 ");
    // Enter on Иванов's 21 days: the card, 20 typed, Ok.
    std::string cardCaption;
    app().responder().whenShown("frmPersonalAccountKart").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmPersonalAccountKart&>(f);
        cardCaption = k.caption();
        k.setActiveControl(k.edtSheetTime);
        k.edtSheetTime->selectAll();
        k.typeText("20");
        k.pressKey(vk::Tab);
        k.BtnOk->click();
    });
    focusCell(*w, "Иванов Иван", "S_1");
    w->pressKey(vk::Return);
    // Shows that the card really opened and its script ran; a script still waiting would mean
    // Return did nothing.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(cardCaption, "Ввод данных табеля <Дни>");
    EXPECT_EQ(rows(*w), "Иванов Иван:20 Иванов Иван:2 Петров Пётр:20 ");
    // The second entry emptied by Delete; Петров's comes from an order and
    // is refused.
    reply = "Да";
    // The last argument picks Иванов's second row, the one with 2 days from entry 1002.
    focusCell(*w, "Иванов Иван", "S_1", 1);
    w->pressKey(vk::Delete);
    // Deleting empties the cell and leaves the row standing; the entry itself goes only when the
    // sheet is saved.
    EXPECT_EQ(rows(*w), "Иванов Иван:20 Иванов Иван: Петров Пётр:20 ");
    // Cleared after the confirmed deletion, so that boxes[0] is the answer to the next Delete.
    // Entry 1004 has a source record, which is why that key is refused and the 20 stays.
    boxes.clear();
    focusCell(*w, "Петров Пётр", "S_1");
    w->pressKey(vk::Delete);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes[0].starts_with("Операция запрещена. Все изменения производятся через документ")) << boxes[0];
    EXPECT_EQ(rows(*w), "Иванов Иван:20 Иванов Иван: Петров Пётр:20 ");
    w->BtnOk1->click();
    // The changed entry and its account, the emptied one gone with its day
    // rows; the hours (not chosen) and Петров's entry as they were.
    EXPECT_EQ(entries(), "1001=20/0 1003=168/1 1004=20/1 ");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM sl_PASheetByDays").asInt64(), 0);
    // Only Иванов's account loses its status; Петров's cell was refused, so his account was not
    // touched.
    EXPECT_EQ(marks(), "01");
}

TEST_F(WorkTimeSheetTest, SavingWritesOnlyTheCellsChangedSinceTheReadAndKeepsEntriesItDidNotRead) {
    TfrmWorkTimeSheet* w = open();
    ASSERT_TRUE(w);
    w->BtnOk1->click();
    ASSERT_TRUE(w->SheetShowing());
    // Meanwhile the hours are corrected and an entry is added elsewhere.
    exec("UPDATE sl_PersonalAccount SET SheetTime = 170 WHERE Id = 1003");
    // Entry 1005 gives Петров hours after the sheet was read, so the open sheet has an empty cell
    // where the database now has 160. Saving must not take that empty cell for a deletion.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdSheetColumn, SheetTime, SheetTypeTime, "
         "IdRecordSource, Summa, Percent, Status) VALUES (1005, 102, 0, 2, 160, 2, 0, 0, 0, 1)");
    // Иванов's days in the sheet: 21 to 20.
    qx::db::Params p;
    p.set("Id", qx::db::Value(1));
    // The cell is changed by SQL in the local table, past the card, so the save has to find the
    // change from the values themselves. Row 1 is Иванов's first, with 21 days and 168 hours.
    w->Local()->execSql("UPDATE \"" + w->LocalTableName + "\" SET S_1 = 20 WHERE Id = :Id", p);
    w->BtnOk1->click();
    // Entry 1001 takes the 20 and status 0. Entry 1003 keeps the 170 set elsewhere although the
    // sheet still shows 168, because that cell was not changed here.
    EXPECT_EQ(entries(), "1001=20/0 1002=2/1 1003=170/1 1004=20/1 1005=160/1 ");
    EXPECT_EQ(marks(), "01");
}

TEST_F(WorkTimeSheetTest, AChosenDivisionShowsOnlyItsCardsWithTheirNamesAndSavingKeepsTheOthers) {
    exec("DELETE FROM sl_DivisionList");
    exec("DELETE FROM sl_PostList");
    exec("INSERT INTO sl_DivisionList (Id, Name, Status) VALUES (5, 'Склад', 0)");
    exec("INSERT INTO sl_PostList (Id, Name, Status) VALUES (4, 'Кладовщик', 0)");
    // Card 20 is Петров's. Иванов's card stays in division 0, so choosing division 5 leaves him
    // out of the sheet.
    exec("UPDATE sl_EmployeeKart SET IdDivision = 5, IdPost = 4 WHERE Id = 20");
    TfrmWorkTimeSheet* w = open();
    ASSERT_TRUE(w);
    w->grdDivisionList->SetListId(",5,");
    w->BtnOk1->click();
    ASSERT_TRUE(w->SheetShowing());
    EXPECT_EQ(rows(*w), "Петров Пётр:20/ ");
    EXPECT_EQ(w->RowEdits.at("NDIVISION")->text(), "Склад");
    EXPECT_EQ(w->RowEdits.at("NPOST")->text(), "Кладовщик");
    const std::string before = entries();
    w->BtnOk1->click();
    // Иванов's entries are not in this sheet at all, and saving must not read their absence as
    // cells that were emptied.
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(marks(), "11");
}

// Ctrl+A marks every row and Ctrl+D clears the marks: the sheet's popup
// takes neither key from the marking.
TEST_F(WorkTimeSheetTest, CtrlAMarksTheRowsAndCtrlDClearsTheMarks) {
    TfrmWorkTimeSheet* w = open();
    ASSERT_TRUE(w);
    w->BtnOk1->click();
    ASSERT_TRUE(w->SheetShowing());
    // Keys go to the active control, so the grid has to have the focus before the marking keys are
    // pressed.
    w->setActiveControl(w->grd);
    w->pressKey('A', shift::Ctrl);
    EXPECT_EQ(w->csInsertRecord->GetMarkedCount(), 3);
    w->pressKey('D', shift::Ctrl);
    EXPECT_EQ(w->csInsertRecord->GetMarkedCount(), 0);
}

TEST_F(WorkTimeSheetTest, PacketInputFillsTheMarkedRowsAndKeepsCellsFromASource) {
    TfrmWorkTimeSheet* w = open();
    ASSERT_TRUE(w);
    w->BtnOk1->click();
    ASSERT_TRUE(w->SheetShowing());
    // The marks go by the local row ids: 1 and 2 are Иванов's two rows, 3 is Петров's.
    for (int id : {1, 2, 3}) w->csInsertRecord->MarkRecord(id);
    app().responder().whenShown("frmPersonalAccountKart").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmPersonalAccountKart&>(f);
        k.setActiveControl(k.edtSheetTime);
        k.edtSheetTime->selectAll();
        k.typeText("15");
        k.pressKey(vk::Tab);
        k.BtnOk->click();
    });
    focusCell(*w, "Иванов Иван", "S_1");
    w->pressKey(vk::Return, shift::Shift);
    // One card fills the days of all marked rows: 21 and 2 both become 15. Петров's 20 stays
    // because entry 1004 comes from a source, and the hours are untouched because only the focused
    // column is filled.
    EXPECT_EQ(rows(*w), "Иванов Иван:15/168 Иванов Иван:15/ Петров Пётр:20/ ");
    // Shift+Del clears the hours of the marked rows; Ctrl+Del clears
    // Петров's row but his days from the order.
    reply = "Да";
    focusCell(*w, "Иванов Иван", "S_2");
    w->pressKey(vk::Delete, shift::Shift);
    EXPECT_EQ(rows(*w), "Иванов Иван:15/ Иванов Иван:15/ Петров Пётр:20/ ");
    focusCell(*w, "Петров Пётр", "S_1");
    w->pressKey(vk::Delete, shift::Ctrl);
    // Nothing changes in Петров's row: his only filled cell is the protected one, and his hours
    // were empty already.
    EXPECT_EQ(rows(*w), "Иванов Иван:15/ Иванов Иван:15/ Петров Пётр:20/ ");
    // Insert: a further empty row of the card, the next number.
    w->pressKey(vk::Insert);
    EXPECT_EQ(w->CurrentRowId(), 4);
    EXPECT_EQ(rows(*w), "Иванов Иван:15/ Иванов Иван:15/ Петров Пётр:20/ Петров Пётр:/ ");
    // Of the four rows saved, the inserted one is empty and makes no entry, so no new id appears
    // below.
    w->BtnOk1->click();
    // The two entries keep their ids; the hours went.
    EXPECT_EQ(entries(), "1001=15/0 1002=15/0 1004=20/1 ");
}

TEST_F(WorkTimeSheetTest, ASecondWorkstationHoldingTheLockGetsTheReadOnlySheet) {
    OtherWorkstation other(*conn);
    // The lock is taken by the other shop before this sheet opens. The service still shows the
    // window, but in its viewing form.
    ASSERT_TRUE(other.shop.LockDoc("WORKTIMESHEETBYDAY_1", 0, false, 0));
    TfrmWorkTimeSheet* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->caption(), "Просмотр данных табеля за период Март");
    w->BtnOk1->click();
    ASSERT_TRUE(w->SheetShowing());
    EXPECT_FALSE(w->BtnOk1->visible());
    EXPECT_FALSE(w->itemEnter->visible());
    // The items of the navigator's removed buttons go with them.
    EXPECT_EQ(hotKeys(*w), "F3: Сортировка|F9: Отчеты|Esc: Выход|");
    w->close();
    app().processMessages();
    // The other user's lock stays.
    EXPECT_TRUE(other.shop.HoldsLock("WORKTIMESHEETBYDAY_1", 0));
    other.shop.UnLockDoc("WORKTIMESHEETBYDAY_1", 0);
}

} // namespace
