// The register of the pay periods in the forms model: its items with their
// keys, the opening after the warning dialog under the register's rights,
// closed periods kept from editing and deletion; the dialog's notes by mode.

#include "salary/windows/SalarySeasonList.h"

#include "core/data/Module.h"
#include "core/data/ProcessReestrCommand.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/ShopAnyTableSprInfo.h"
#include "references/csRelation.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/payroll/SalaryGenOper.h"
#include "salary/payroll/ShopSalary.h"
#include "salary/windows/SalaryScreen.h"
#include "script/library/csScripter.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/grids/SprControl.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// Each test starts with two periods over the same March 2024 dates: period 1 in state 0 (created,
// not opened) and period 2 in state 2 (closed); state 1 means open. The user starts with
// operations 1 to 5 and 24 of section 4203, so a test that needs 6, 4221 or 4222 grants them
// itself. Messages are read from boxes, which the tests clear before the action they check.
class SalarySeasonListTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        app().setMode(InteractionMode::Scripted);
        // A plain pointer to the shop that the fixture owns, so TearDown sets it back to null
        // before the base class takes the shop down.
        MainShop = shop.get();
        // The tests count rows in several of these tables, sl_SeasonList and DocAction among them,
        // so rows left from elsewhere would spoil the counts.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_WTNormContents", "ProcessesList",
                              "sl_EmpKartBySeason", "SprConstraints",
                              "DocAction", "DefineSprFields", "DefineSprInAnyTable", "TreeTask"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        definition();
        user.ProfilePath = dir.path().string();
        // Operation 6 is left out on purpose: the first test begins with an opening refused for
        // want of it.
        grant("1,2,3,4,5,24,");
        shop->LoadSettingsAndModules();
        // The program's runner as the register reaches it: the process's
        // right, then its run.
        runner = qx::modules::SetProcessRunHook([this](const qx::modules::Process& P, qx::modules::ProcessValues V,
                                                       TShop& Shop, std::string& Error) {
            // A refusal is reported the same way as a failed run: false, with the text in Error.
            // The right is checked before the context is built, so a refused process never starts.
            if (!user.HasRight(3, P.RightCode)) {
                Error = "Проверьте свои права на работу в разделе: " + std::to_string(P.RightCode);
                return false;
            }
            qx::modules::ProcessContext c{.Shop = Shop, .Values = V};
            // An exception from the process must not leave the hook; its text becomes the error
            // that the register shows.
            try {
                P.Run(c);
            } catch (const std::exception& e) {
                Error = e.what();
                return false;
            }
            return true;
        });
        // The names come out as "Период 1" and "Период 2", and the expected captions and messages
        // below are built on them. The two rows differ in id, name and state alone, so a
        // difference in behaviour between them comes from the state.
        for (const auto& [id, state] : std::vector<std::pair<int, int>>{{1, 0}, {2, 2}})
            exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (:Id, :N, "
                 "'01.03.2024', '31.03.2024', :S, 0)",
                 {{"Id", id}, {"N", "Период " + std::to_string(id)}, {"S", state}});
    }
    // The hook set in SetUp captures this fixture, so the earlier one has to be put back before
    // the fixture is gone.
    void TearDown() override {
        qx::modules::SetProcessRunHook(runner);
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Writes the register's description in two steps: first the table itself, whose id WriteTable
    // returns, then its fields, tied to that id through SetIdTypeSpr under the key SL_SEASONLIST.
    // The same info object serves both, with Clear between them so that nothing of the table's
    // record is carried into the fields.
    void definition() {
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = "Список периодов расчета зарплаты.";
        info.SetTableName("sl_SeasonList");
        info.SetFieldName("Name");
        const int id = info.WriteTable();
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id, "SL_SEASONLIST");
        // Clear is not called between the two fields, so what is not set again here, such as the
        // table name and the type, is carried over from the first to the second.
        for (const char* f : {"Name", "SeasonState"}) {
            info.SetFieldName(f);
            info.FieldNote = f;
            info.ShowInReestr = 1;
            info.WriteField();
        }
    }
    // Replaces the whole rights text instead of adding to it. The leading comma is put in here, so
    // Operations starts without one and ends with one: "1,2," gives the line "4203=,1,2,". The
    // tests close the register before a new grant and open it again afterwards.
    void grant(const std::string& Operations) {
        user.Rights.SetText("3=,4203,\r\n4203=," + Operations + "\r\n");
    }
    // Opens the register by its section code, through the same Open that the modules register, and
    // returns the window left in AnyTableSprListWindow. The result can be null, so callers check
    // it. EXPECT with a return is used because the fatal ASSERT macros cannot stand in a function
    // that returns a value.
    TfrmAnyTableSprList* open() {
        for (const auto& [module, section] : qx::modules::ModuleSections())
            if (section->Code == 4203) {
                EXPECT_TRUE(section->Open);
                if (!section->Open) return nullptr;
                // Cleared first, so that a window from an earlier opening cannot pass for the new
                // one if Open creates none.
                AnyTableSprListWindow = nullptr;
                TSectionRequest request;
                request.Code = 4203;
                section->Open(request);
                if (AnyTableSprListWindow) AnyTableSprListWindow->setActiveControl(AnyTableSprListWindow->grd);
                return AnyTableSprListWindow;
            }
        ADD_FAILURE() << "no section 4203";
        return nullptr;
    }
    // Makes the period the current record, which is what the register's commands work on. The
    // ASSERT ends this helper alone; the calling test goes on, with the failure recorded.
    static void go(TfrmAnyTableSprList& List, int Id) {
        ASSERT_TRUE(List.qSpr.locate(List.Model.Def.FieldPrefix + "ID", qx::db::Value(Id))) << Id;
    }
    // Reads the state from the database and not from the register's data set, so it shows what was
    // really stored.
    int state(int Id) { return int(value("SELECT SeasonState FROM sl_SeasonList WHERE Id = :Id", {{"Id", Id}}).asInt64()); }

    // Holds the hook that was in place before SetUp, not the one the tests run with.
    qx::modules::ProcessRunHook runner;
    qx::test::TempDir dir;
};

// Walks period 1 through a refused, a confirmed and a cancelled opening. Two near-identical
// refusals are told apart by their ending: with "!!!" it comes from the opening, without it from
// an item the rights have disabled.
TEST_F(SalarySeasonListTest, ThePeriodIsOpenedAfterTheDialogWithTheRightToOpen) {
    TfrmAnyTableSprList* list = open();
    ASSERT_TRUE(list);
    for (const auto& [caption, key] : std::vector<std::pair<std::string, std::string>>{
             {"Графики рабочего времени", "Ctrl+F2"},
             {"Открыть период", "Ctrl+F3"},
             {"Расчет заработной платы", "Ctrl+F10"}}) {
        const auto c = std::find_if(list->CommandItems.begin(), list->CommandItems.end(),
                                    [&](MenuItem* i) { return i->caption() == caption; });
        ASSERT_NE(c, list->CommandItems.end()) << caption;
        EXPECT_EQ(shortCutToText((*c)->shortCut()), key) << caption;
    }
    // Without operation 6 a created period is not opened.
    go(*list, 1);
    boxes.clear();
    list->pressKey(vk::F3, shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора!!!"});
    EXPECT_EQ(state(1), 0);
    // An open period needs no further right at the item: the opening itself
    // asks operation 6, as the command line and scripts do.
    exec("UPDATE sl_SeasonList SET SeasonState = 1 WHERE Id = 1");
    // Ctrl+Enter confirms the dialog, as Esc below cancels it. The script is queued before the key
    // is pressed because the dialog is answered while pressKey is still running.
    app().responder().whenShown("TfrmCloseSeasonWarning").key(vk::Return, shift::Ctrl);
    boxes.clear();
    list->pressKey(vk::F3, shift::Ctrl);
    // The refusal text is the same as for the created period, so this count is what shows the
    // difference: zero means the dialog did come up and was confirmed before the right was asked.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора!!!"});
    // Back to the created state, so that the granted opening below is seen to move the period from
    // 0 to 1.
    exec("UPDATE sl_SeasonList SET SeasonState = 0 WHERE Id = 1");
    list->close();

    grant("1,2,3,4,5,6,24,");
    list = open();
    ASSERT_TRUE(list);
    go(*list, 1);
    std::vector<std::string> notes;
    std::string caption;
    // The notes and the caption are copied out while the dialog is on screen; the key that follows
    // closes it, and the test has no hold on the form after that.
    app().responder().whenShown("TfrmCloseSeasonWarning").action([&](Form& f) {
        auto& w = dynamic_cast<TfrmCloseSeasonWarning&>(f);
        notes = w.mem->lines();
        caption = w.caption();
    }).key(vk::Return, shift::Ctrl);
    boxes.clear();
    list->pressKey(vk::F3, shift::Ctrl);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // The doubled word is right: the caption is "Открытие периода " followed by the name "Период
    // 1".
    EXPECT_EQ(caption, "Открытие периода Период 1");
    EXPECT_EQ(boxes, std::vector<std::string>{"Период открыт !!!"});
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), "В процессе открытия периода будут произведены следующие действия:");
    EXPECT_EQ(state(1), 1);

    // Cancelling the dialog changes nothing and says nothing.
    app().responder().whenShown("TfrmCloseSeasonWarning").key(vk::Escape);
    boxes.clear();
    list->pressKey(vk::F3, shift::Ctrl);
    // The streamed front() is evaluated only when the check fails, that is when there is a
    // message, so an empty list is not read.
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The payroll asks its own operation of the register: without it the
    // item is disabled.
    boxes.clear();
    list->pressKey(vk::F10, shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора"});
    list->close();
    // 4221 is the operation the payroll item asks; nothing else changes from the grant before, so
    // the different answer to Ctrl+F10 is due to it.
    grant("1,2,3,4,5,6,24,4221,");
    list = open();
    ASSERT_TRUE(list);
    go(*list, 1);
    boxes.clear();
    list->pressKey(vk::F10, shift::Ctrl);
    // It says what it did: here the period has no accounts to calculate.
    ASSERT_EQ(boxes.size(), 1u);
    // Searched for and not compared whole, because the message may carry other text around this
    // phrase.
    EXPECT_NE(boxes[0].find("нет лицевых счетов: рассчитывать некого"), std::string::npos) << boxes[0];

    // A closed period is refused before the dialog.
    go(*list, 2);
    boxes.clear();
    // No answer is queued for the dialog here: the refusal names the period and its id and comes
    // as the single message.
    list->pressKey(vk::F3, shift::Ctrl);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Ошибка при открытии периода: Указанный период <Период 2> (Id=2) находится в недопустимом статусе");
    list->close();
}

// The register's own block of items with its separators, the day sheet's
// item only where the sheet is kept by days, and the operations' items
// enabled by their rights.
TEST_F(SalarySeasonListTest, TheItemsStandInTheirBlocksAndTheOperationsFollowTheRights) {
    // The day-sheet settings are changed on the shop's own service object, which is what the
    // register looks at when it is opened; hence a new opening in each round of the loop.
    auto* sheet = ShopSalary(*shop)->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    ASSERT_TRUE(sheet);
    // Lists the popup's items from the separator just before "Графики рабочего времени" to the
    // separator after the "Расчет ЗП" item, as "caption key" or the caption alone if there is no
    // shortcut. Twenty entries is the cap if that end is not met.
    auto block = [](TfrmAnyTableSprList& L) {
        std::vector<std::string> out;
        const auto& items = L.ppp->items().items();
        size_t from = 0;
        while (from < items.size() && items[from]->caption() != "Графики рабочего времени") ++from;
        // An empty result stands for "block not found". The check for zero matters as well: from
        // is unsigned, and from - 1 would wrap round to a huge index.
        if (from == 0 || from >= items.size()) return out;
        for (size_t i = from - 1; i < items.size() && out.size() < 20; ++i) {
            const std::string key = shortCutToText(items[i]->shortCut());
            out.push_back(items[i]->caption() + (key.empty() ? "" : " " + key));
            // The size check comes first because the block's opening separator is itself "-": at
            // that moment out holds one entry, and out.size() - 2 would wrap.
            if (items[i]->caption() == "-" && out.size() > 1 && out[out.size() - 2].starts_with("Расчет ЗП")) break;
        }
        return out;
    };
    // Gives null for a caption that is not there; the caller asserts on it before asking whether
    // the item is enabled.
    auto item = [](TfrmAnyTableSprList& L, const std::string& Caption) -> MenuItem* {
        for (MenuItem* i : L.ppp->items().items())
            if (i->caption() == Caption) return i;
        return nullptr;
    };
    for (const bool byDays : {false, true}) {
        SCOPED_TRACE(byDays);
        sheet->IsSheetByDays = byDays;
        // The first day of the sheet by days is put right after March, so that the fixture's
        // period falls wholly before it.
        sheet->DatSaveSheetByDays = TDateTime::fromDate(2024, 4, 1);
        TfrmAnyTableSprList* list = open();
        ASSERT_TRUE(list);
        std::vector<std::string> expected = {"-", "Графики рабочего времени Ctrl+F2"};
        // The batch input is expected just where the service says it has it, so the test holds for
        // either answer.
        if (sheet->HasBatchScheduleInput()) expected.push_back("Пакетный ввод графиков рабочего времени Shift+F2");
        for (const char* i : {"Реестр лицевых счетов Ctrl+F4", "Табель рабочего времени Ctrl+F5"}) expected.push_back(i);
        if (byDays) expected.push_back("Табель рабочего времени по дням Shift+F5");
        for (const char* i : {"Документы на Н/У Ctrl+F7", "-", "Открыть период Ctrl+F3", "Закрыть период Ctrl+F8",
                              "Открыть закрытый период (восстановить)", "Очистить период", "-",
                              "Расчет заработной платы Ctrl+F10"})
            expected.push_back(i);
        std::vector<std::string> shown = block(*list);
        // Cuts off what follows the payroll item, which this test does not compare. A block that
        // is too short still fails: the smaller size is its own, so it stays shorter than
        // expected.
        shown.resize(std::min(shown.size(), expected.size()));
        EXPECT_EQ(shown, expected);
        if (byDays) {
            // March is before the day sheet's first day.
            go(*list, 1);
            boxes.clear();
            list->pressKey(vk::F5, shift::Shift);
            EXPECT_EQ(boxes, std::vector<std::string>{"Табель в разрезе дней ведется с 01.04.2024"});
        }
        list->close();
    }
    sheet->IsSheetByDays = false;
    // Reopening and clearing without closing; opening by right 4.
    grant("1,2,3,4,24,");
    TfrmAnyTableSprList* list = open();
    ASSERT_TRUE(list);
    // The grant has 4 but neither 5 nor 6. Closing is disabled for want of 5, while the opening
    // stays enabled by right 4 alone, although running it asks for 6, as the first test shows.
    for (const auto& [caption, enabled] : std::vector<std::pair<std::string, bool>>{
             {"Открыть период", true}, {"Закрыть период", false},
             {"Открыть закрытый период (восстановить)", true}, {"Очистить период", true}}) {
        MenuItem* i = item(*list, caption);
        ASSERT_TRUE(i) << caption;
        EXPECT_EQ(i->enabled(), enabled) << caption;
    }
    list->close();
}

// The postings ask their operation of the register; Ctrl+R calculates the
// period and posts what the calculation gave.
TEST_F(SalarySeasonListTest, ThePostingsAskTheirOperationAndFollowTheCalculation) {
    // The test expects exactly one posting, so the accounting and staff tables start empty and are
    // filled with one line of linked rows.
    for (const char* t : {"BuhOper", "BuhBooks", "BuhPlanSchet", "sl_IdBuhOperList", "sl_InOutList", "sl_EmployeeKart",
                          "sl_PersonalAccount", "sl_DivisionList"})
        exec(std::string("DELETE FROM ") + t);
    exec("DELETE FROM ListScripts WHERE Id = 9401");
    exec("DELETE FROM CommonSpr WHERE Id = 500");
    exec("UPDATE sl_SeasonList SET SeasonState = 1 WHERE Id = 1");
    for (const auto& [id, code] : {std::pair{26, "26"}, std::pair{70, "70"}})
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen) VALUES (:Id, 1, :C, :C, 1)",
             {{"Id", id}, {"C", std::string(code)}});
    // The rows form one chain: book 1, firm 500 kept in it, division 3 of the firm, employee card
    // 10, its card 100 in period 1 and personal account 1000. The account in turn points to the
    // accrual "Оклад", which carries the script and ledger account 26.
    exec("INSERT INTO BuhBooks (Id, Name, Status) VALUES (1, 'Книга', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, IdBuhBook, Status) VALUES (500, 1, '01', 'Фирма', 1, 0)");
    exec("INSERT INTO sl_DivisionList (Id, Name, IdFirm, Status) VALUES (3, 'Администрация', 500, 0)");
    // The script sets the sum to a fixed 100, while the personal account is stored with 0. A
    // posting of 100 can therefore come only from a calculation that ran before the posting.
    exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9401, 0, 'CALC', "
         "'CALC', 'begin SalaryCalculation.EndSum := 100; end.', 0, 0)");
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IsSummary, IdScript, IdBuhSchet, Status) VALUES (1, 'K1', "
         "'Оклад', '+', 1, 9401, 26, 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdDivision, Status) VALUES (10, 1, '1', 3, 0)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (100, 1, 10, 0)");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, EndSum, Status) VALUES (1000, 100, 1, 0, 0)");
    // The calculation's scripts see the salary objects.
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    shop->LoadSettingsAndModules();
    shop->scripter().Scripts.Clear();
    TSalaryGenOper* gen = SalaryGenOperOf(*ShopSalary(*shop));
    ASSERT_TRUE(gen);
    // The other side of the posting: the accrual gives 26 for the debit, this gives 70 for the
    // credit.
    gen->IdCorrBuhSchet = 70;

    // 4221 lets the payroll run, but 4222, which the postings ask, is still missing.
    grant("1,2,3,4,5,6,24,4221,");
    TfrmAnyTableSprList* list = open();
    ASSERT_TRUE(list);
    for (const auto& [caption, key] : std::vector<std::pair<std::string, std::string>>{
             {"Генерация проводок", "Ctrl+G"}, {"Расчет ЗП+Генерация проводок", "Ctrl+R"}}) {
        const auto c = std::find_if(list->CommandItems.begin(), list->CommandItems.end(),
                                    [&](MenuItem* i) { return i->caption() == caption; });
        ASSERT_NE(c, list->CommandItems.end()) << caption;
        EXPECT_EQ(shortCutToText((*c)->shortCut()), key) << caption;
    }
    // Without CanGOByClosedSeason there is no item for closed periods.
    EXPECT_TRUE(std::none_of(list->CommandItems.begin(), list->CommandItems.end(), [](MenuItem* i) {
        return i->caption() == "Генерация проводок по закрытым периодам";
    }));
    go(*list, 1);
    // Ctrl+R is refused as well, although its calculating half is permitted by 4221: the combined
    // item needs the postings' operation too.
    for (const int key : {int('G'), int('R')}) {
        boxes.clear();
        list->pressKey(key, shift::Ctrl);
        EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора"}) << char(key);
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper").asInt64(), 0);
    list->close();

    grant("1,2,3,4,5,6,24,4221,4222,");
    list = open();
    ASSERT_TRUE(list);
    go(*list, 1);
    boxes.clear();
    // One key does both steps in order, and the single message reports the outcome of the second.
    list->pressKey('R', shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Добавлено проводок: 1"});
    const TSelectedRows entry = SelectRows(MainConnectionName, "SELECT DtSchet, KtSchet, Summa, NDoc, Name FROM BuhOper");
    ASSERT_EQ(entry.Rows.size(), 1u);
    // The row is traced back to its sources: debit 26 from the accrual, credit 70 from
    // IdCorrBuhSchet, 100 from the script, and the accrual's name as the text of the posting. The
    // last two text columns are trimmed so that padding does not matter.
    EXPECT_EQ(entry.Rows[0][0].asInt64(), 26);
    EXPECT_EQ(entry.Rows[0][1].asInt64(), 70);
    EXPECT_EQ(entry.Rows[0][2].toMoney(), Currency(100));
    EXPECT_EQ(Trim(entry.Rows[0][3].asString()), "ЗАРПЛАТА");
    EXPECT_EQ(Trim(entry.Rows[0][4].asString()), "Оклад");
    list->close();
}

// Three deletions are tried: of a closed period, of one that a card refers to, and of a free one.
// Only the last removes a row from the list.
TEST_F(SalarySeasonListTest, AClosedPeriodIsNeitherEditedNorDeletedAndAFreeOneGoesWithItsNorms) {
    TfrmAnyTableSprList* list = open();
    ASSERT_TRUE(list);
    go(*list, 2);
    boxes.clear();
    list->btnEdit->click();
    list->btnDelete->click();
    // Two equal messages, one from the edit button and one from the delete button; a single one
    // would mean that one of the buttons let the closed period through.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Период закрыт !!!", "Период закрыт !!!"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_SeasonList").asInt64(), 2);

    // A period the personal accounts refer to stays, with the reason.
    auto* relation = dynamic_cast<TcsRelation*>(&shop->Relation());
    ASSERT_TRUE(relation);
    // Declares that IdSeason of sl_EmpKartBySeason points to sl_SeasonList. The fixture has
    // emptied SprConstraints, so the test brings in the reference it relies on.
    relation->InsertConstraint("sl_EmpKartBySeason", "IdSeason", nullptr, "Период", "", 0, "", "sl_SeasonList", 0,
                                      "");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (1, 1, 1, 0)");
    go(*list, 1);
    boxes.clear();
    list->btnDelete->click();
    ASSERT_EQ(boxes.size(), 1u);
    // Only the beginning is compared: the reason follows after the line break.
    EXPECT_TRUE(boxes[0].starts_with("Ошибка при удалении периода расчета Период 1\r")) << boxes[0];
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_SeasonList WHERE Id = 1").asInt64(), 1);
    // With the card gone nothing refers to period 1 any longer, and the same button can now delete
    // it.
    exec("DELETE FROM sl_EmpKartBySeason");

    // A norm row of the period is no obstacle to the deletion, unlike the card; it is removed
    // together with the period.
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason) VALUES (1, 1)");
    go(*list, 1);
    answer = 1;
    list->btnDelete->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_SeasonList WHERE Id = 1").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_WTNormContents").asInt64(), 0);
    // The deletion is logged as action 3 on document 1, the period's id, but just for a user whose
    // actions are written; otherwise no row is expected.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 1 AND IdAction = 3").asInt64(), user.WriteAction ? 1 : 0);
    list->close();
}

// The dialog is used here without the register: Mode and the period's data are filled in first,
// then Prepare builds the caption and notes from them. The modes are 2 for closing, 1 for opening,
// 0 for reopening a closed period, -1 for clearing one and -2 for clearing up to a date.
TEST_F(SalarySeasonListTest, TheDialogSaysWhatEachOperationWillDo) {
    TSalarySeasons* seasons = SalarySeasonsOf(*ShopSalary(*shop));
    ASSERT_TRUE(seasons);
    TfrmCloseSeasonWarning w;
    w.Mode = 2;
    w.UnpaidCount = 3;
    w.SeasonData.Name = "Март";
    w.SeasonData.DateEnd = TDateTime::fromDate(2024, 3, 31);
    w.Prepare(*seasons);
    EXPECT_EQ(w.caption(), "Закрытие периода Март");
    std::vector<std::string> lines = w.mem->lines();
    // The count of uncalculated accounts takes the first line, the heading is pushed to the second
    // and the step follows. With nothing uncalculated the heading comes first, as the closing from
    // the register shows.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Внимание !!! Имеется 3 нерассчитаных лицевых счетов !!!");
    // The date is the day after the period's end: 31.03.2024 gives 01.04.2024.
    EXPECT_EQ(lines[2], "\t-  Пересчет начального сальдо по всем открытым периодам с датой позднее 01.04.2024");
    EXPECT_FALSE(w.Label2->visible());
    // The tick rewrites the notes at once, with no new Prepare: the archive step becomes the last
    // line and Label2 appears. Clearing the tick takes both back, leaving the three lines from
    // before.
    w.chbISINARCHIVE->setChecked(true);
    EXPECT_TRUE(w.Label2->visible());
    EXPECT_EQ(w.mem->lines().back(), "\t-  Запись данных в архив. Процесс может занять значительное время!!! ");
    w.chbISINARCHIVE->setChecked(false);
    EXPECT_FALSE(w.Label2->visible());
    EXPECT_EQ(w.mem->lines().size(), 3u);

    TfrmCloseSeasonWarning open;
    open.Mode = 1;
    // State 1 in opening mode means that the period is already in work, so the warning about
    // losing entered data goes ahead of the usual heading.
    open.SeasonData.SeasonState = 1;
    open.Prepare(*seasons);
    EXPECT_EQ(open.mem->lines().front(), "Внимание!!! Период уже в статсе <В работе>. При повторном открытии введенные "
                                         "данные могут быть обнулены !!!");

    TfrmCloseSeasonWarning clear;
    clear.Mode = -2;
    clear.Prepare(*seasons);
    // The picker starts at the last day of the previous year, so the expected text is worked out
    // from today's date: at any time in 2024 it is 31.12.2023.
    const std::string year = FormatDateTime("yyyy", TDateTime::now());
    const std::string day = "31.12." + std::to_string(std::stoi(year) - 1);
    EXPECT_TRUE(clear.dtpDateEnd->visible());
    EXPECT_EQ(clear.dtpDateEnd->text(), day);
    EXPECT_EQ(clear.mem->lines().front(),
              "Удаление всех данных до " + day + " включительно. Процесс может занять значительное время!!! ");
}

TEST_F(SalarySeasonListTest, TheNotesNameTheScriptsAndTheStepsOfEachMode) {
    // Script 9402 is deleted and not inserted again, so that one of the settings below refers to a
    // script that does not exist.
    exec("DELETE FROM ListScripts WHERE Id IN (9401, 9402)");
    // Name and Description differ on purpose: the note is expected to show the description,
    // "Проверка табеля", and not "S1".
    exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (9401, 0, 'S1', "
         "'Проверка табеля', 'begin end.', 0, 0)");
    TSalarySeasons* seasons = SalarySeasonsOf(*ShopSalary(*shop));
    ASSERT_TRUE(seasons);
    // The opening's script is there, the reopening's is gone.
    seasons->sIdScriptBeforeOpen = 9401;
    // A missing script does not drop its step from the notes: the reopening still lists it, with
    // an empty name, as "<>".
    seasons->sIdScriptAfterOpen2 = 9402;
    // This setting is what the last note of the opening, the creation of the time sheet, stands
    // for.
    seasons->FillSheetTimeInOpen = true;
    // The notes are given in full and in order, so a step that is added, lost or moved in the
    // dialog shows up as a failure of its mode.
    struct Case {
        int mode, isInArchive;
        std::string caption;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {1, 0, "Открытие периода Март",
         {"В процессе открытия периода будут произведены следующие действия:",
          "\t-  Выполнение скрипта <Проверка табеля>", "\t-  Расчет сальдо на начало периода",
          "\t-  Формирование базы постоянных начислений/удержаний из базы исполнительных листов, алиментов",
          "\t-  Создание картотеки на открываемый периода",
          "\t-  Формирование базы начислений/удержаний из списка постоянных начислений/удержаний",
          "\t-  Создание табеля рабочего времени "}},
        {0, 1, "Открытие закрытого периода Март",
         {"В процессе открытия закрытого периода будут произведены следующие действия:",
          "\t-  Пересчет начального сальдо по всем открытым периодам с датой позднее 01.04.2024",
          "\t-  Восстановление данных из архива. Процесс может занять значительное время!!! ",
          "\t-  Выполнение скрипта <>"}},
        {-1, 0, "Очистка периода Март",
         {"Удаление всех данных по периоду. Процесс может занять значительное время!!! ",
          "Данные будут удалены без возможности восстановления !!!"}},
    };
    // A new dialog for each case, so that nothing prepared for one mode is left over for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TfrmCloseSeasonWarning w;
        w.Mode = c.mode;
        w.SeasonData.Name = "Март";
        w.SeasonData.DateEnd = TDateTime::fromDate(2024, 3, 31);
        // Set to 1 for the reopening, whose notes include bringing the data back from the archive.
        w.SeasonData.IsInArchive = c.isInArchive;
        w.Prepare(*seasons);
        EXPECT_EQ(w.caption(), c.caption);
        EXPECT_EQ(w.mem->lines(), c.lines);
        // The archive tick belongs to closing; in these three modes it is hidden.
        EXPECT_FALSE(w.chbISINARCHIVE->visible());
    }
    // Another date in the clearing's picker is named by its note.
    TfrmCloseSeasonWarning clear;
    clear.Mode = -2;
    clear.Prepare(*seasons);
    // Typing a date is enough to renew the first note; Prepare is not called again.
    clear.dtpDateEnd->setText("30.06.2023");
    EXPECT_EQ(clear.mem->lines().front(),
              "Удаление всех данных до 30.06.2023 включительно. Процесс может занять значительное время!!! ");
}

// Closing from the register: Ctrl+F8 asks operation 5, the dialog then
// closes the period without the archive; the closed period is reopened and
// an open one cleared from their items; the clearing section asks its date.
TEST_F(SalarySeasonListTest, PeriodsAreClosedReopenedAndClearedFromTheRegister) {
    exec("UPDATE sl_SeasonList SET SeasonState = 1 WHERE Id = 1");
    // Without operation 5 the closing item is disabled, so Ctrl+F8 gives the refusal without
    // exclamation marks and the state stays 1.
    grant("1,2,3,4,24,");
    TfrmAnyTableSprList* list = open();
    ASSERT_TRUE(list);
    go(*list, 1);
    boxes.clear();
    list->pressKey(vk::F8, shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора"});
    EXPECT_EQ(state(1), 1);
    list->close();

    grant("1,2,3,4,5,24,");
    list = open();
    ASSERT_TRUE(list);
    go(*list, 1);
    std::vector<std::string> notes;
    // Starts as true so that the check for false below proves two things: the action ran, and the
    // tick was found cleared.
    bool archive = true;
    app().responder().whenShown("TfrmCloseSeasonWarning").action([&](Form& f) {
        auto& w = dynamic_cast<TfrmCloseSeasonWarning&>(f);
        notes = w.mem->lines();
        archive = w.chbISINARCHIVE->checked();
    }).key(vk::Return, shift::Ctrl);
    boxes.clear();
    list->pressKey(vk::F8, shift::Ctrl);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_FALSE(archive);
    ASSERT_FALSE(notes.empty());
    // The fixture has emptied the cards of the periods, so there is no line about uncalculated
    // accounts before the heading.
    EXPECT_EQ(notes.front(), "В процессе закрытия периода будут произведены следующие действия:");
    EXPECT_EQ(boxes, std::vector<std::string>{"Период закрыт !!!"});
    EXPECT_EQ(state(1), 2);

    // Records a missing item as a failure and returns null, because a fatal ASSERT cannot be used
    // in a lambda that returns a value; the caller then stops on the null. It looks in the list
    // that is current when called.
    auto item = [&](const std::string& Caption) {
        const auto c = std::find_if(list->CommandItems.begin(), list->CommandItems.end(),
                                    [&](MenuItem* i) { return i->caption() == Caption; });
        EXPECT_NE(c, list->CommandItems.end()) << Caption;
        return c == list->CommandItems.end() ? nullptr : *c;
    };
    // Both items belong to the window now open, so they are good until list->close(); the two
    // clicks below happen before it.
    MenuItem* reopen = item("Открыть закрытый период (восстановить)");
    MenuItem* clear = item("Очистить период");
    ASSERT_TRUE(reopen && clear);
    // The period goes back the way it came: reopening takes it from 2 to 1, clearing from 1 to 0.
    // Each step brings up its own dialog and needs its own queued answer.
    app().responder().whenShown("TfrmCloseSeasonWarning").key(vk::Return, shift::Ctrl);
    boxes.clear();
    reopen->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Период восстановлен !!!"});
    EXPECT_EQ(state(1), 1);
    app().responder().whenShown("TfrmCloseSeasonWarning").key(vk::Return, shift::Ctrl);
    boxes.clear();
    clear->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Данные по периоду удалены !!!"});
    EXPECT_EQ(state(1), 0);
    list->close();

    // Section 4205: the periods up to the date typed go.
    user.Rights.SetText("3=,4203,4205,\r\n4203=,1,2,3,4,5,24,\r\n");
    std::string caption;
    app().responder().whenShown("TfrmCloseSeasonWarning").action([&](Form& f) {
        auto& w = dynamic_cast<TfrmCloseSeasonWarning&>(f);
        caption = w.caption();
        // The date typed is the last day of both periods and counts as included, so both are to
        // go.
        w.dtpDateEnd->setText("31.03.2024");
    }).key(vk::Return, shift::Ctrl);
    boxes.clear();
    // If no section had the code, the loop would pass in silence; the unanswered dialog and the
    // missing message below would then give it away.
    for (const auto& [module, section] : qx::modules::ModuleSections())
        if (section->Code == 4205) {
            ASSERT_TRUE(section->Open);
            TSectionRequest request;
            request.Code = 4205;
            section->Open(request);
        }
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(caption, "Очистка данных до указанной даты");
    EXPECT_EQ(boxes, std::vector<std::string>{"Данные удалены"});
    // The closed period 2 is removed as well: the clearing up to a date goes by the dates and is
    // not stopped by the state.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_SeasonList").asInt64(), 0);
}

// A closing the period's checks refuse at the register (its cards not all
// calculated) goes to the action log as the unattended run's refusal does.
TEST_F(SalarySeasonListTest, AClosingRefusedAtTheRegisterIsWrittenToTheActionLog) {
    // Emptied because exactly one log row is expected.
    exec("DELETE FROM BaseAction");
    exec("UPDATE sl_SeasonList SET SeasonState = 1 WHERE Id = 1");
    // One card with no personal account behind it: this is the 1 that the refusal counts.
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (11, 1, 101, 0)");
    shop->DoWriteTextProtokolToBase = true;
    // With this off, an uncalculated account forbids the closing instead of merely being mentioned
    // in a warning.
    SalarySeasonsOf(*ShopSalary(*shop))->LetNoCalcAccInClose = false;
    TfrmAnyTableSprList* list = open();
    ASSERT_TRUE(list);
    go(*list, 1);
    boxes.clear();
    list->pressKey(vk::F8, shift::Ctrl);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // Kept in one place because the same text is expected twice: after a prefix in the message on
    // screen and inside the protocol in the log.
    const std::string refusal =
        "Не рассчитано 1 лицевых счетов. Запрещено закрывать период при наличии нерассчитанных лицевых счетах";
    EXPECT_EQ(boxes, std::vector<std::string>{"Ошибка при закрытии периода: " + refusal});
    EXPECT_EQ(state(1), 1);
    // The log row is found by the register's section code, 4203, and IdRecord names the period the
    // refusal was about.
    const TSelectedRows log = SelectRows(MainConnectionName, "SELECT IdRecord, Prim, Protokol FROM BaseAction WHERE "
                                                             "IdAction = 4203");
    ASSERT_EQ(log.Rows.size(), 1u);
    EXPECT_EQ(log.Rows[0][0].asInt64(), 1);
    EXPECT_EQ(Trim(log.Rows[0][1].asString()), "Закрытие периода.");
    // Compared untrimmed, unlike the note above: the leading spaces and the line break are part of
    // the protocol's layout.
    EXPECT_EQ(log.Rows[0][2].asString(), " Ошибки при закрытии периода: \r\n " + refusal);
    list->close();
}

// Several periods: the chooser offers them by name and note, and its Ok
// gives the current one; Esc gives -1.
TEST_F(SalarySeasonListTest, TheChooserGivesThePeriodPickedOrMinusOne) {
    TSalarySeasons* seasons = SalarySeasonsOf(*ShopSalary(*shop));
    ASSERT_TRUE(seasons);
    // Both periods are put in work, so that there is more than one to choose from.
    exec("UPDATE sl_SeasonList SET SeasonState = 1");
    InstallSalaryWindows();
    // The destructor takes the salary screen away on every way out of the test, also when an
    // ASSERT returns early, so the global setting does not reach other tests.
    struct Reset {
        ~Reset() { SetSalaryScreen(nullptr); }
    } reset;
    std::string caption;
    // The asterisk accepts whatever form comes up; that it is the chooser is confirmed by the
    // caption checked later.
    app().responder().whenShown("*").action([&caption](Form& f) {
        caption = f.caption();
        DataGrid* grid = nullptr;
        // Walks the form's controls depth first and keeps the first grid it meets. A std::function
        // is used because the lambda has to call itself by name.
        std::function<void(Control&)> find = [&](Control& c) {
            if (!grid) grid = dynamic_cast<DataGrid*>(&c);
            for (Control* child : c.children()) find(*child);
        };
        find(f);
        ASSERT_TRUE(grid);
        // The period and its note, 200 wide each, in a window 450 wide with
        // no search at hand.
        EXPECT_EQ(f.width(), 450);
        std::vector<std::string> columns;
        for (int i = 0; i < grid->columnCount(); ++i)
            columns.push_back(grid->column(i)->title() + "/" + std::to_string(grid->column(i)->width()));
        EXPECT_EQ(columns, (std::vector<std::string>{"Период/200", "Примечание/200"}));
        // Goes through all the controls once more: search boxes must be hidden, and popup items
        // whose caption has "поиск" in any letter case must be both hidden and disabled, so that a
        // shortcut cannot bring the search back.
        std::function<void(Control&)> noSearch = [&](Control& c) {
            if (auto* search = dynamic_cast<TqxIncrementalSearch*>(&c)) {
                EXPECT_FALSE(search->visible());
            }
            if (PopupMenu* menu = c.popupMenu())
                for (MenuItem* item : menu->items().items())
                    if (UpperCaseRus(item->caption()).find("ПОИСК") != std::string::npos) {
                        EXPECT_FALSE(item->visible() || item->enabled()) << item->caption();
                    }
            for (Control* child : c.children()) noSearch(*child);
        };
        noSearch(f);
        // Moves off the first row before Enter, so that the 2 returned shows the current row being
        // taken and not simply the first one.
        grid->dataSource()->dataSet()->last();
    }).key(vk::Return);
    EXPECT_EQ(seasons->SelectSeason(0, true), 2);
    EXPECT_EQ(caption, "Выберите период для обработки");
    app().responder().whenShown("*").key(vk::Escape);
    EXPECT_EQ(seasons->SelectSeason(0, true), -1);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

// Ctrl+F5: the time sheet of the period, editable under the period's lock
// only while it is open; a closed archived one from the archive, read-only.
TEST_F(SalarySeasonListTest, CtrlF2ShowsThePeriodsWorkTimeNormsToChooseFrom) {
    TShopAnyTableSprInfo info(MainConnectionName, &gen);
    info.Clear();
    info.Name = "Содержимое графиков рабочего времени.";
    info.SetTableName("sl_WTNormContents");
    // Describes the norms' register the same way as definition() does for the periods, so that
    // Ctrl+F2 has a list to open.
    info.SetAliasName("SLWTNC");
    info.SetFieldName("IdSeason");
    const int norms = info.WriteTable();
    info.Clear();
    info.SetTableName("AnyTable");
    info.SetIdTypeSpr(norms, "SL_WTNORMCONTENTS");
    info.SetFieldName("IdSeason");
    info.FieldNote = "IdSeason";
    info.ShowInReestr = 1;
    info.WriteField();
    // Two rows for period 1 and one for period 2: a count of 2 in the opened list means that it is
    // filtered by period, while 3 would mean that it is not.
    for (const auto& [id, season] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}})
        exec("INSERT INTO sl_WTNormContents (Id, IdSeason) VALUES (:Id, :S)", {{"Id", id}, {"S", season}});
    InstallSalaryWindows();
    struct Reset {
        ~Reset() { SetSalaryScreen(nullptr); }
    } reset;
    TfrmAnyTableSprList* list = open();
    ASSERT_TRUE(list);
    go(*list, 1);
    // Starting values that the checks below would reject, so they also fail if the action never
    // ran.
    int rows = -1;
    bool choice = false;
    Variant during;
    // The norms come up in the same window class as the periods, hence the cast. The constant must
    // be read in here, because it is gone once the list is closed.
    app().responder().whenShown("*").action([&](Form& F) {
        auto* norm = dynamic_cast<TfrmAnyTableSprList*>(&F);
        ASSERT_TRUE(norm);
        rows = norm->qSpr.recordCount();
        // itemEnter may be null, so it is tested before its state is asked.
        choice = norm->itemEnter && norm->itemEnter->visible() && norm->itemEnter->enabled();
        during = shop->GetConst("IdSeason");
    }).result(mr::Cancel);
    boxes.clear();
    list->pressKey(vk::F2, shift::Ctrl);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    // Only the period's rows, in the choice mode, with the period known to
    // the scripts while the list is open and forgotten afterwards.
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(choice);
    EXPECT_EQ(during.toInt(), 1);
    EXPECT_TRUE(shop->GetConst("IdSeason").isEmpty());
    list->close();
}

TEST_F(SalarySeasonListTest, CtrlF5OpensThePeriodsTimeSheetReadOnlyUnlessItIsOpen) {
    // Stands in for the real accounts windows and writes down what the register asks for. An entry
    // is the period's id followed by the flags that were set: "1 read-only", "1 locked" or "2
    // read-only Arc".
    struct Sheets : TSalaryAccountsScreen {
        std::vector<std::string> calls;
        bool Has(TSalaryAccountsWindow W) const override { return W == TSalaryAccountsWindow::WorkTimeSheet; }
        bool ShowWorkTimeSheet(int IdSeason, bool ReadOnly, const std::string& Prefix, bool ReleaseLock) override {
            calls.push_back(std::to_string(IdSeason) + (ReadOnly ? " read-only" : "") + (Prefix.empty() ? "" : " " + Prefix) +
                            (ReleaseLock ? " locked" : ""));
            return true;
        }
    };
    auto owned = std::make_unique<Sheets>();
    // Taken before the move: the global holder owns the object from the next line on, and this
    // reference is good until the former screen is put back.
    Sheets& sheets = *owned;
    std::unique_ptr<TSalaryAccountsScreen> previous = SetSalaryAccountsScreen(std::move(owned));
    // Being archived is what should make the closed period's sheet come with the Arc prefix.
    exec("UPDATE sl_SeasonList SET IsInArchive = 1 WHERE Id = 2");
    TfrmAnyTableSprList* list = open();
    ASSERT_TRUE(list);
    go(*list, 1);
    // Period 1 is still in state 0, so its sheet opens read-only and with no lock to release.
    list->pressKey(vk::F5, shift::Ctrl);
    exec("UPDATE sl_SeasonList SET SeasonState = 1 WHERE Id = 1");
    list->pressKey(vk::F5, shift::Ctrl);
    EXPECT_TRUE(shop->HoldsLock("WORKTIMESHEETBYDAY_1", 0));
    shop->UnLockDoc("WORKTIMESHEETBYDAY_1", 0);
    go(*list, 2);
    list->pressKey(vk::F5, shift::Ctrl);
    EXPECT_EQ(sheets.calls, (std::vector<std::string>{"1 read-only", "1 locked", "2 read-only Arc"}));
    list->close();
    SetSalaryAccountsScreen(std::move(previous));
}

} // namespace
