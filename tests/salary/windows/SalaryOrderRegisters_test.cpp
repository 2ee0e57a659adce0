// The registers of the personnel orders in the forms model: opened by their
// sections, their commands at their places with their keys and rights, and
// the batch status change, closing and deletion over the marked orders.

#include "salary/windows/SalaryOrderRegisters.h"
#include "salary/windows/SalaryScreen.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "ui/grids/SprControl.h"
#include "references/ShopAnyTableSprInfo.h"
#include "salary/payroll/SalaryPersonalOrders.h"
#include "salary/payroll/ShopSalary.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// Each test starts from the same four personnel orders: 1 and 2 are drafts of division 3, 3 is a
// posted order of division 3, and 4 is a draft of division 5. A test opens a register with open(),
// moves with go(), presses keys or clicks items, then reads the result from the database and from
// the recorded boxes and memos.
class SalaryOrderRegistersTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        MainShop = shop.get();
        // The call hands back the presenter that was in place, and TearDown puts it back. The
        // lambda holds this, so it must not stay installed after the fixture is gone.
        memo = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string& Caption) {
            memos.push_back({Caption, Lines});
        });
        // The tests compare exact record counts and ids, so rows left in these tables would break
        // them.
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_PersonalOrderList", "sl_PersonalOrder",
                              "sl_POtherOrderList", "sl_DivisionList", "DocAction", "DefineSprFields",
                              "DefineSprInAnyTable", "TreeTask"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // The setting is added while group 7, inserted just above, is the current one; the group
        // goes back to 0 straight after.
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting("КАДРОВЫЕ ПРИКАЗЫ", "UseOrders", nullptr, skChoice, "1", "x"));
        settings.IdSettingGroup = 0;
        for (const char* table : {"sl_PersonalOrderList", "sl_POtherOrderList"}) definition(table);
        // This updates field rows that definition() has just written, so it has to follow the
        // loop. The text begins with a line break, which makes entry 0 empty: OrderType 1
        // therefore reads "Прием на работу", the words the expected messages contain.
        exec("UPDATE DefineSprFields SET ListValues = :L WHERE FieldName = 'ORDERTYPE'",
             {{"L", std::string("\r\nПрием на работу\r\nПеревод\r\nУвольнение")}});
        user.ProfilePath = dir.path().string();
        grant("1,2,3,4,5,6,");
        shop->LoadSettingsAndModules();
        exec("INSERT INTO sl_DivisionList (Id, Name) VALUES (3, 'Администрация')");
        // The orders below are given ids; the new ones come from the generator above them.
        exec("SET GENERATOR sl_PersonalOrderList TO 100");
        // The tuple is id, status, division. The number equals the id and the type and date are
        // fixed, so order 2 is named "Приказ (Прием на работу) № 2 от 01.03.2024" in the messages.
        for (const auto& [id, status, division] : std::vector<std::tuple<int, int, int>>{
                 {1, 0, 3}, {2, 0, 3}, {3, 1, 3}, {4, 0, 5}})
            exec("INSERT INTO sl_PersonalOrderList (Id, NDoc, DateDoc, OrderType, Status, IdDivision) "
                 "VALUES (:Id, :N, '01.03.2024', 1, :S, :D)",
                 {{"Id", id}, {"N", std::to_string(id)}, {"S", status}, {"D", division}});
    }
    void TearDown() override {
        // The presenter goes back first, while the members its lambda writes to still exist.
        SetInfoMemoPresenter(memo);
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Describes a table to the generic list window: one table row, then one field row per name,
    // tied to it by the id WriteTable returns. The first field serves as both name and code, so
    // Fields must not be empty.
    void definition(const char* Table, const std::vector<const char*>& Fields = {"NDoc", "OrderType"},
                    const char* Alias = nullptr) {
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = Table;
        info.SetTableName(Table);
        info.SetFieldName(Fields.front());
        info.SetFieldCode(Fields.front());
        if (Alias) info.SetAliasName(Alias);
        const int id = info.WriteTable();
        // The same object is used for the table row and then for the field rows, so it is cleared
        // in between to keep the table's values out of the fields.
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id, UpperCaseRus(Table));
        for (const char* f : Fields) {
            info.SetFieldName(f);
            info.FieldNote = f;
            info.ShowInReestr = 1;
            info.WriteField();
        }
    }
    // Replaces the whole rights text with one line for each of the two registers. The leading
    // comma is added here and the caller supplies the trailing one: "1,2,4," becomes
    // "4504=,1,2,4,", with a comma on both sides of each number.
    void grant(const std::string& Operations) {
        user.Rights.SetText("4504=," + Operations + "\r\n4505=," + Operations + "\r\n");
    }
    // Opens a section the way the program does, through the module registry. A section matches by
    // its own code or, when CodeTo is set, by a range, which is how a division's entry such as
    // 4504003 finds its section; Id1 then carries the division. The result is null when the
    // section shows no list, and some tests expect exactly that.
    TfrmAnyTableSprList* open(int Code, int Id1 = 0) {
        for (const auto& [module, section] : qx::modules::ModuleSections())
            if (section->Code == Code || (section->CodeTo > 0 && Code >= section->Code && Code <= section->CodeTo)) {
                EXPECT_TRUE(section->Open) << Code;
                if (!section->Open) return nullptr;
                // Cleared first, so that a section which refuses to open yields null and not the
                // window of an earlier call.
                AnyTableSprListWindow = nullptr;
                TSectionRequest request;
                request.Code = Code;
                request.Id1 = Id1;
                section->Open(request);
                // The focus goes to the grid, so the keys a test presses start from there.
                if (AnyTableSprListWindow) AnyTableSprListWindow->setActiveControl(AnyTableSprListWindow->grd);
                return AnyTableSprListWindow;
            }
        ADD_FAILURE() << "no section " << Code;
        return nullptr;
    }
    // Moves the list to the order with this id; the key field carries the list's own prefix. A
    // failed ASSERT leaves just this helper and the test goes on, with the failure recorded.
    static void go(TfrmAnyTableSprList& List, int Id) {
        ASSERT_TRUE(List.qSpr.locate(List.Model.Def.FieldPrefix + "ID", qx::db::Value(Id))) << Id;
    }
    // Finds a register command by its component name, which the tests use where the caption is not
    // the point. Null means the register has no such command.
    static MenuItem* item(TfrmAnyTableSprList& List, const std::string& Name) {
        for (MenuItem* i : List.CommandItems)
            if (i->name() == Name) return i;
        return nullptr;
    }
    // The place among the list's own items (below the navigator's menu and its separator).
    static size_t position(const TfrmAnyTableSprList& List, const std::string& Caption) {
        const auto& items = List.ppp->items().items();
        // When the navigator's menu is present it takes two places, itself and its separator. A
        // command at raw index 6 is then reported at 4, the same number as in a menu without them.
        const size_t lead = List.ppp->MenuMenuItem() ? 2 : 0;
        for (size_t i = lead; i < items.size(); ++i)
            if (items[i]->caption() == Caption) return i - lead;
        return size_t(-1);
    }
    // Reads the stored status and not the grid's, so a change that reached just the screen would
    // be noticed. In these tests 0 is a draft, 1 a posted order and 2 a closed one.
    int status(int Id) {
        return int(value("SELECT Status FROM sl_PersonalOrderList WHERE Id = :Id", {{"Id", Id}}).asInt64());
    }

    struct Memo {
        std::string caption;
        std::vector<std::string> lines;
    };
    // Filled by the presenter set in SetUp, one entry per memo shown. Tests clear it before a step
    // that should show none.
    std::vector<Memo> memos;
    // The presenter that was in place before SetUp, kept for TearDown.
    InfoMemoPresenter memo;
    qx::test::TempDir dir;
};

TEST_F(SalaryOrderRegistersTest, TheRegisterOpensFromItsSectionWithItsCommandsInTheirPlaces) {
    TfrmAnyTableSprList* list = open(4504);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Model.TaskId, 4504);
    EXPECT_EQ(list->itemEnter->caption(), "Просмотр документа");
    ASSERT_TRUE(list->itemStatus);
    EXPECT_TRUE(list->itemStatus->visible());
    // The closing stands at 4, the others after it in their order.
    EXPECT_EQ(position(*list, "Закрытие (открытие) документов"), 4u);
    // Starts at the place of the closing command. Each later caption must stand further down than
    // the one before it, but not necessarily right below, so items may come between them.
    size_t last = 4;
    for (const auto& [caption, key] : std::vector<std::pair<std::string, std::string>>{
             {"Закрытие (открытие) документов", "Shift+Enter"},
             {"Пакетный ввод льгот сотрудников", "Shift+L"},
             {"Построчное разделение документов", ""},
             {"Обединение документов", ""},
             {"Пакетное удаление документов", "Ctrl+Del"}}) {
        const size_t at = position(*list, caption);
        if (caption != "Закрытие (открытие) документов") {
            EXPECT_GT(at, last) << caption;
            last = at;
        }
        // The search goes through the register's own commands, so an item of the plain list with
        // the same caption would not satisfy it.
        const auto c = std::find_if(list->CommandItems.begin(), list->CommandItems.end(),
                                    [&](MenuItem* i) { return i->caption() == caption; });
        ASSERT_NE(c, list->CommandItems.end()) << caption;
        EXPECT_EQ(shortCutToText((*c)->shortCut()), key) << caption;
        EXPECT_TRUE((*c)->enabled()) << caption;
    }
    EXPECT_EQ(list->qSpr.recordCount(), 4);
    list->close();

    // The other orders have only the batch deletion and the closing.
    TfrmAnyTableSprList* other = open(4505);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->CommandItems.size(), 2u);
    EXPECT_EQ(position(*other, "Закрытие (открытие) документов"), 4u);
    EXPECT_GT(position(*other, "Пакетное удаление документов"), 4u);
    other->close();

    // A division's entry lists its orders only.
    exec("INSERT INTO TreeTask (Id, Name, Parent, TypeOper, Id1) VALUES (4504003, 'Администрация', 4504, 4504003, 3)");
    TfrmAnyTableSprList* division = open(4504003, 3);
    ASSERT_TRUE(division);
    // Orders 1, 2 and 3 belong to division 3; order 4 is of division 5 and drops out.
    EXPECT_EQ(division->qSpr.recordCount(), 3);
    EXPECT_NE(division->caption().find("Реестр кадровых приказов. Администрация"), std::string::npos)
        << division->caption();
    division->close();
}

TEST_F(SalaryOrderRegistersTest, TheBatchStatusChangeListsTheFailuresAndKeepsThemMarked) {
    TfrmAnyTableSprList* list = open(4504);
    ASSERT_TRUE(list);
    // The current order is posted: the direction is to draft for all.
    list->InsertRecord->MarkRecord(1);
    list->InsertRecord->MarkRecord(2);
    go(*list, 3);
    // The answer picks the marked orders over the current one. Orders 1 and 2 are drafts already,
    // so the change to draft fails for both, and order 3, which merely set the direction, keeps
    // its status 1 below.
    answer = 2;  // the marked ones
    list->itemStatus->click();
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].caption, "Ошибки при изменении статуса документов");
    const std::string why = ": Изменение статуса на <Черновик>: Документ должен быть в статусе <Чистовик>";
    // The failures are expected with order 2 before order 1, although 1 was marked first.
    EXPECT_EQ(memos[0].lines, (std::vector<std::string>{"Приказ (Прием на работу) № 2 от 01.03.2024" + why,
                                                        "Приказ (Прием на работу) № 1 от 01.03.2024" + why}));
    EXPECT_TRUE(list->InsertRecord->IsMarked(1));
    EXPECT_TRUE(list->InsertRecord->IsMarked(2));
    EXPECT_EQ(status(3), 1);

    // From a draft the marked ones are posted and unmarked.
    go(*list, 1);
    memos.clear();
    // The answer is still 2 and the marks are still those of the failed run. The current order is
    // now a draft, so the same command goes the other way and posts both; with no failures no memo
    // appears.
    list->itemStatus->click();
    EXPECT_TRUE(memos.empty());
    EXPECT_EQ(status(1), 1);
    EXPECT_EQ(status(2), 1);
    EXPECT_EQ(list->InsertRecord->GetMarkedCount(), 0);

    // Shift+Enter closes the current posted order (nothing marked: no question).
    go(*list, 3);
    boxes.clear();
    // Order 3 goes from 1 to 2. The marks went with the successful run above, so the command takes
    // the current order.
    list->pressKey(vk::Return, shift::Shift);
    EXPECT_EQ(status(3), 2);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    list->close();
}

TEST_F(SalaryOrderRegistersTest, TheBatchDeletionTakesTheMarkedDraftsAndEachCommandAsksItsRight) {
    TfrmAnyTableSprList* list = open(4504);
    ASSERT_TRUE(list);
    for (int id : {1, 2, 3}) list->InsertRecord->MarkRecord(id);
    // The deletion is confirmed once for three marked orders. A refusal does not stop the batch:
    // drafts 1 and 2 are deleted, while posted order 3 goes to the memo and keeps its mark.
    answer = 1;
    list->pressKey(vk::Delete, shift::Ctrl);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalOrderList WHERE Id IN (1, 2)").asInt64(), 0);
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].caption, "Ошибки при удалении документов");
    EXPECT_EQ(memos[0].lines, std::vector<std::string>{"Приказ (Прием на работу) № 3 от 01.03.2024: Удаление документа: "
                                                       "Документ должен быть в статусе <Черновик>"});
    EXPECT_EQ(list->InsertRecord->GetMarkedCount(), 1);
    EXPECT_TRUE(list->InsertRecord->IsMarked(3));
    list->close();

    // Without the right to delete or to close: refused by key, disabled on the menu.
    grant("1,2,4,");
    // The list is opened anew after the rights have changed. Without 3, 5 and 6 the deletion,
    // merge and closing are disabled, while the split by rows stays enabled.
    list = open(4504);
    ASSERT_TRUE(list);
    EXPECT_FALSE(item(*list, "itemPacketDelete")->enabled());
    EXPECT_FALSE(item(*list, "itemMergeDocuments")->enabled());
    EXPECT_FALSE(item(*list, "itemCloseOpen")->enabled());
    EXPECT_TRUE(item(*list, "itemSplitByRows")->enabled());
    list->InsertRecord->MarkRecord(4);
    boxes.clear();
    list->pressKey(vk::Delete, shift::Ctrl);
    list->pressKey(vk::Return, shift::Shift);
    // A disabled item still answers its key, with a message and no change, hence one box for each
    // of the two keys.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Уточните свои права у администратора",
                                               "Уточните свои права у администратора"}));
    // Orders 3 and 4 remain: 1 and 2 went in the first half of the test, and marked draft 4 was
    // refused.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalOrderList").asInt64(), 2);
    list->close();
}

TEST_F(SalaryOrderRegistersTest, OneOrderIsEditedOnlyAsADraftAndDeletedAfterItsQuestion) {
    std::vector<std::string> cards;
    // The order card is replaced by a recorder that notes the table, the id and whether it was
    // opened for viewing. It writes to a local vector, so the hook is reset before the test ends.
    SalaryOrderCards().Edit = [&](std::string_view Table, int, int Id, bool ViewOnly) {
        cards.push_back(std::string(Table) + " " + std::to_string(Id) + (ViewOnly ? " просмотр" : ""));
    };
    TfrmAnyTableSprList* list = open(4504);
    ASSERT_TRUE(list);
    go(*list, 3);
    boxes.clear();
    list->btnEdit->click();
    EXPECT_TRUE(cards.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"Редактирование документа. \rПриказ (Прием на работу) № 3 от 01.03.2024: "
                                              "Документ должен быть в статусе <Черновик>"});
    go(*list, 2);
    list->btnEdit->click();
    // The absence of "просмотр" shows that the draft was opened for editing.
    EXPECT_EQ(cards, std::vector<std::string>{"sl_PersonalOrderList 2"});
    // The posted one is not deleted; the draft after the question.
    go(*list, 3);
    boxes.clear();
    list->btnDelete->click();
    // The posted order is refused at once: the one box is the reason, and no question comes before
    // it.
    EXPECT_EQ(boxes, std::vector<std::string>{"Документ должен быть в статусе <Черновик>"});
    go(*list, 2);
    boxes.clear();
    answer = 1;
    list->btnDelete->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Приказ (Прием на работу) № 2 от 01.03.2024\rУдалить документ ?"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalOrderList WHERE Id = 2").asInt64(), 0);
    EXPECT_EQ(list->qSpr.recordCount(), 3);
    // The order object shared through the service must not go on holding the document that has
    // just been deleted.
    EXPECT_EQ(ShopSalary(*shop)->Service<TSalaryPersonalOrders>(TSalaryServiceKind::PersonalOrders)->Order().IdDocument(), 0);
    SalaryOrderCards() = {};
    list->close();
}

// The orders of past periods are only listed: no commands of the orders,
// a division's entry with its own caption; the other orders' division
// entry names its register.
TEST_F(SalaryOrderRegistersTest, PastOrdersAreListedWithoutTheOrdersCommands) {
    // SetUp does not clear this table, so the test does it before adding its two orders.
    exec("DELETE FROM sl_POrder0");
    definition("sl_POrder0", {"NDoc", "OrderType"}, "SLPO0");
    for (const auto& [id, division] : std::vector<std::pair<int, int>>{{1, 3}, {2, 5}})
        exec("INSERT INTO sl_POrder0 (Id, NDoc, DateDoc, OrderType, IdDivision) VALUES (:Id, :N, '01.03.2020', 1, :D)",
             {{"Id", id}, {"N", std::to_string(id)}, {"D", division}});
    // SetText replaces what grant() wrote. The division entries 4510003 and 4505003 have lines of
    // their own beside those of their registers.
    user.Rights.SetText("4510=,1,2,3,\r\n4510003=,1,2,3,\r\n4505003=,1,2,3,4,5,6,\r\n4505=,1,2,3,4,5,6,\r\n");
    TfrmAnyTableSprList* past = open(4510);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->Model.TaskId, 4510);
    EXPECT_TRUE(past->CommandItems.empty());
    EXPECT_EQ(past->qSpr.recordCount(), 2);
    past->close();
    exec("INSERT INTO TreeTask (Id, Name, Parent, TypeOper, Id1) VALUES (4510003, 'Администрация', 4510, 4510003, 3)");
    past = open(4510003, 3);
    ASSERT_TRUE(past);
    // Of the two past orders just order 1 is of division 3.
    EXPECT_EQ(past->qSpr.recordCount(), 1);
    EXPECT_EQ(past->Model.CaptionOverride, "Реестр кадровых приказов прошлого периода. Администрация");
    past->close();
    exec("INSERT INTO TreeTask (Id, Name, Parent, TypeOper, Id1) VALUES (4505003, 'Администрация', 4505, 4505003, 3)");
    TfrmAnyTableSprList* other = open(4505003, 3);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Model.CaptionOverride, "Реестр прочих кадровых приказов. Администрация");
    other->close();
}

TEST_F(SalaryOrderRegistersTest, SplitAndMergeRunFromTheMenuAfterTheirQuestions) {
    // Order 1 gets two rows, enough to be split, and order 2 gets one to bring into the merge.
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee) VALUES (11, 1, 0)");
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee) VALUES (12, 1, 0)");
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee) VALUES (21, 2, 0)");
    TfrmAnyTableSprList* list = open(4504);
    ASSERT_TRUE(list);
    go(*list, 1);
    answer = 3;  // "Отмена"
    item(*list, "itemSplitByRows")->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalOrderList").asInt64(), 4);
    answer = 2;  // "Не изменять"
    boxes.clear();
    item(*list, "itemSplitByRows")->click();
    // One row stays in order 1 and the other moves to a new order numbered "1/2", so the message
    // counts one document and not two.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalOrderList WHERE NDoc = '1/2'").asInt64(), 1);
    EXPECT_EQ(boxes.back(), "Построчное разделение документа. Сформировано документов: 1");

    // The target must be among the marked ones; the marks go either way.
    list->InsertRecord->MarkRecord(2);
    go(*list, 1);
    boxes.clear();
    // Order 2 is marked but the current order 1, the target, is not. The merge is refused and the
    // mark is dropped, so both orders have to be marked again below.
    item(*list, "itemMergeDocuments")->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Документ, в который объединятся отмеченный список, должен быть среди отмеченных"});
    EXPECT_EQ(list->InsertRecord->GetMarkedCount(), 0);
    list->InsertRecord->MarkRecord(1);
    list->InsertRecord->MarkRecord(2);
    go(*list, 1);
    answer = 1;
    item(*list, "itemMergeDocuments")->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalOrderList WHERE Id = 2").asInt64(), 0);
    // Order 1 kept one row after the split and takes over the row of order 2, which makes two.
    // Order "1/2" was not marked and keeps its own row.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalOrder WHERE IdDoc = 1").asInt64(), 2);
    EXPECT_EQ(list->InsertRecord->GetMarkedCount(), 0);
    list->close();
}

TEST_F(SalaryOrderRegistersTest, ShiftLOpensThePrivilegesOfTheOrdersEmployees) {
    definition("sl_EmployeePrivilege", {"IdEmployee", "IdPrivilege"}, "SLEP");
    InstallSalaryWindows();
    exec("DELETE FROM sl_WorkerStatusList");
    // Just status 9 is in the list and it restricts privileges. Employee 5 has status 3, which has
    // no row here, and still counts; employee 6 has status 9 and does not. Order 1 therefore
    // yields employee 5 and order 2 nobody.
    exec("INSERT INTO sl_WorkerStatusList (Id, Name, IsRestrictPrivilege) VALUES (9, 'Совместитель', 1)");
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee, IdWorkerStatus) VALUES (11, 1, 5, 3)");
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee, IdWorkerStatus) VALUES (12, 1, 6, 9)");
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee, IdWorkerStatus) VALUES (21, 2, 6, 9)");
    TfrmAnyTableSprList* list = open(4504);
    ASSERT_TRUE(list);
    std::string filter;
    bool modal = false;
    // The script is set before the key is pressed, because a modal window does not return until it
    // is closed. It copies the filter and the modal state while the window is shown, then the
    // window ends with Cancel.
    app().responder().whenShown("*").action([&](Form& f) {
        if (auto* shown = dynamic_cast<TfrmAnyTableSprList*>(&f)) {
            filter = shown->Model.SystemFilterText;
            modal = shown->isModal();
        }
    }).result(mr::Cancel);
    go(*list, 1);
    list->pressKey('L', shift::Shift);
    EXPECT_TRUE(modal);
    // The restricted status's employee is left out.
    EXPECT_NE(filter.find(".IdEmployee in (5)"), std::string::npos) << filter;
    // An order with no one to give privileges to.
    go(*list, 2);
    boxes.clear();
    list->pressKey('L', shift::Shift);
    EXPECT_EQ(boxes, std::vector<std::string>{"Не найдено сотрудников для ввода льгот"});
    list->close();
    // TearDown of this fixture leaves the salary screen alone, so the test clears it itself.
    SetSalaryScreen(nullptr);
}

// The staff schedule and its orders from their sections: the orders' list
// only while the settings let orders keep the schedule, with the commands of
// the registers; a draft posted by its key.
class SalaryStaffListsTest : public SalaryOrderRegistersTest {
protected:
    void SetUp() override {
        // The base comes first: it empties the definition and settings tables that the lines below
        // add to.
        SalaryOrderRegistersTest::SetUp();
        for (const char* t : {"sl_StaffOrderList", "sl_StaffOrder", "sl_StaffList"}) exec(std::string("DELETE FROM ") + t);
        definition("sl_StaffOrderList");
        definition("sl_StaffList", {"Name", "Code"});
        // Limited to the staff orders' table, because the registers of the base fixture have an
        // ORDERTYPE field with other choices. Here type 1 reads "Ввод штатной единицы в
        // расписание".
        exec("UPDATE DefineSprFields SET ListValues = :L WHERE FieldName = 'ORDERTYPE' AND IdTypeSpr = :T",
             {{"L", std::string("\r\nВвод штатной единицы в расписание\r\nЗакрытие штатной единицы")},
              {"T", int(value("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'sl_StaffOrderList'").asInt64())}});
        // This replaces the rights granted by the base SetUp. The staff schedule has its line
        // under 4204, although its section is 4207, since its list works under task 4204.
        user.Rights.SetText("4506=,1,2,3,4,5,6,\r\n4506001=,1,2,3,4,5,6,\r\n4204=,1,2,3,\r\n4207001=,1,2,3,\r\n");
        exec("INSERT INTO sl_StaffOrderList (Id, NDoc, DateDoc, OrderType, Status, IdDivision) "
             "VALUES (1, '1', '01.03.2024', 1, 0, 3)");
        shop->LoadSettingsAndModules();
    }
    // Switches staff orders on by changing the stored setting. An UPDATE touches just a row that
    // exists; the tests that call this open section 4506 first, while the orders are still
    // refused.
    void useStaffOrders(int Value) {
        exec("UPDATE CommonSetting SET VarValue = :V WHERE VarName = 'USESTAFFORDERS'", {{"V", std::to_string(Value)}});
        // The value was changed by SQL behind the settings object, so its cache is dropped before
        // the reload.
        settings.FreeCache();
        shop->LoadSettingsAndModules();
    }
};

TEST_F(SalaryStaffListsTest, TheListsOpenFromTheirSectionsAndADraftIsPostedByItsKey) {
    TfrmAnyTableSprList* staff = open(4207);
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->Model.TaskId, 4204);
    EXPECT_EQ(staff->Model.CaptionOverride, "Штатное расписание.");
    staff->close();
    staff = open(4207001, 3);
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->Model.CaptionOverride, "Штатное расписание. Администрация");
    staff->close();

    // Orders are not allowed yet.
    boxes.clear();
    // With the setting off the section shows a message and creates no list, so open() returns
    // null.
    EXPECT_EQ(open(4506), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Кадровые приказы запрещены к использованию (Настройка в <Общих параметрах системы>)"});
    useStaffOrders(1);
    TfrmAnyTableSprList* orders = open(4506);
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->itemEnter->caption(), "Просмотр документа");
    EXPECT_TRUE(orders->itemStatus && orders->itemStatus->visible());
    EXPECT_EQ(position(*orders, "Закрытие (открытие) документов"), 4u);
    for (const char* name : {"itemSplitByRows", "itemMergeDocuments", "itemPacketDelete", "itemCloseOpen"})
        EXPECT_TRUE(item(*orders, name) && item(*orders, name)->enabled()) << name;
    go(*orders, 1);
    orders->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(value("SELECT Status FROM sl_StaffOrderList WHERE Id = 1").asInt64(), 1);
    // Posting by key also leaves an entry in DocAction, and it must carry the staff orders'
    // register, 4506.
    EXPECT_EQ(value("SELECT IdReestr || '/' || IdAction FROM DocAction WHERE Upper(TableName) = 'SL_STAFFORDERLIST'")
                  .asString(),
              "4506/18");
    orders->close();
}

// A division's staff orders from its menu entry; the batch deletion asks
// about the marked drafts and takes them with the staff unit a row made.
TEST_F(SalaryStaffListsTest, ADivisionsStaffOrdersAreDeletedInABatchAfterTheQuestion) {
    EXPECT_EQ(open(4506), nullptr);
    // The value 2 lets the register open just as 1 does in the other tests.
    useStaffOrders(2);
    exec("INSERT INTO sl_StaffOrderList (Id, NDoc, DateDoc, OrderType, Status, IdDivision) "
         "VALUES (2, '2', '02.03.2024', 1, 0, 3)");
    exec("INSERT INTO sl_StaffOrderList (Id, NDoc, DateDoc, OrderType, Status, IdDivision) "
         "VALUES (3, '3', '03.03.2024', 1, 0, 4)");
    exec("INSERT INTO sl_StaffList (Id, Code, Name, Status, IdDivision, StaffCount) VALUES (40, '40', 'Кассир', 0, 3, 1)");
    // The unit order 2 made; the one order 1 only changes is the schedule's.
    exec("INSERT INTO sl_StaffList (Id, Code, Name, Status, IdDivision, StaffCount) VALUES (41, '41', 'Бухгалтер', 0, 3, 1)");
    // IsNewStaff is what separates the two rows: unit 40 came into being with order 2 and goes
    // when that order is deleted, while unit 41 was in the schedule before order 1 and stays.
    exec("INSERT INTO sl_StaffOrder (Id, IdDoc, IdStaff, StaffCount, IdDivision, IsNewStaff) VALUES (21, 2, 40, 1, 3, 1)");
    exec("INSERT INTO sl_StaffOrder (Id, IdDoc, IdStaff, StaffCount, IdDivision, IsNewStaff) VALUES (22, 1, 41, 1, 3, 0)");
    boxes.clear();
    TfrmAnyTableSprList* orders = open(4506001, 3);
    ASSERT_TRUE(orders) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(orders->Model.CaptionOverride, "Приказы по штатному расписанию. Администрация");
    // Orders 1 and 2 are of division 3; order 3 is of division 4 and is not listed.
    EXPECT_EQ(orders->qSpr.recordCount(), 2);
    boxes.clear();
    orders->pressKey(vk::Delete, shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Не найдено отмеченных документов для удаления"});
    for (int id : {1, 2}) orders->InsertRecord->MarkRecord(id);
    boxes.clear();
    answer = 2;  // "Нет"
    orders->pressKey(vk::Delete, shift::Ctrl);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Удалить 2 документов?"), std::string::npos) << boxes[0];
    // After "Нет" the three orders are still there, and the marks too: the next key press works on
    // them without marking again.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrderList").asInt64(), 3);
    answer = 1;
    memos.clear();
    orders->pressKey(vk::Delete, shift::Ctrl);
    EXPECT_TRUE(memos.empty());
    // The order left is number 3 of the other division.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrderList").asInt64(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffList WHERE Id = 40").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffList WHERE Id = 41").asInt64(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrder").asInt64(), 0);
    EXPECT_EQ(orders->InsertRecord->GetMarkedCount(), 0);
    orders->close();
}

// The progress windows the orders' batch commands open, with their steps.
class BatchProgressScreen : public TSalaryScreen {
public:
    // Writes its steps into the log of the screen that opened it, by reference. The entries
    // therefore outlive the window, but the screen has to outlive both.
    struct Window : TSalaryProgress {
        explicit Window(std::vector<std::string>& Log) : log(Log) {}
        void Line(const std::string&) override {}
        void Step(int Done, int Total, const std::string&) override {
            log.push_back(std::to_string(Done) + "/" + std::to_string(Total));
        }
        std::vector<std::string>& log;
    };
    // The caption in brackets goes in before the steps, so one command reads as "[caption]",
    // "1/3", "2/3", "3/3", and a second window would show as a second caption.
    std::unique_ptr<TSalaryProgress> StartProgress(const std::string& Caption) override {
        Log.push_back("[" + Caption + "]");
        return std::make_unique<Window>(Log);
    }
    std::vector<std::string> Log;
};

// The staff orders' register splits the current order one row an order
// after its question, in a progress window captioned with the operation;
// merging them back shows its own.
TEST_F(SalaryStaffListsTest, TheStaffOrdersRegisterSplitsAnOrderByRowsAndMergesThemBack) {
    EXPECT_EQ(open(4506), nullptr);
    useStaffOrders(1);
    for (int r : {11, 12, 13})
        exec("INSERT INTO sl_StaffOrder (Id, IdDoc, IdStaff, StaffCount, IdDivision, IdPost, SummaRate) VALUES (:Id, 1, "
             "0, 1, 3, 0, 1000)",
             {{"Id", r}});
    exec("SET GENERATOR sl_StaffOrderList TO 100");
    TfrmAnyTableSprList* orders = open(4506);
    ASSERT_TRUE(orders) << (boxes.empty() ? "" : boxes.back());
    auto screen = std::make_unique<BatchProgressScreen>();
    // The raw pointer is taken before the ownership moves into SetSalaryScreen. It can be used
    // until the screen is replaced at the end of the test.
    BatchProgressScreen* progress = screen.get();
    auto previous = SetSalaryScreen(std::move(screen));
    go(*orders, 1);
    answer = 2;  // "Нет"
    item(*orders, "itemSplitByRows")->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrderList").asInt64(), 1);
    // The empty log shows that the progress window opens after the question and not before it.
    EXPECT_TRUE(progress->Log.empty());
    answer = 1;
    boxes.clear();
    item(*orders, "itemSplitByRows")->click();
    EXPECT_EQ(boxes.back(), "Построчное разделение документа. Сформировано документов: 2");
    std::vector<std::string> numbers;
    for (const auto& r : SelectRows(MainConnectionName,
                                    "SELECT h.NDoc, COUNT(*) FROM sl_StaffOrderList h JOIN sl_StaffOrder r ON r.IdDoc = "
                                    "h.Id GROUP BY h.NDoc ORDER BY h.NDoc")
                             .Rows)
        numbers.push_back(Trim(r[0].asString()) + ":" + std::to_string(r[1].asInt64()));
    // Three rows make three orders of one row each: the first keeps number 1 and the others become
    // 1/2 and 1/3. The message counts the 2 new ones, while the progress counts the 3 rows.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1:1", "1/2:1", "1/3:1"}));
    EXPECT_EQ(progress->Log, (std::vector<std::string>{"[Построчное разделение документа]", "1/3", "2/3", "3/3"}));

    progress->Log.clear();
    // The list was read before the split, so it is refreshed to take in the two new orders. The
    // loop then marks order 1 as well, because the target has to be among the marked.
    orders->navBtnRefresh();
    for (const auto& r : SelectRows(MainConnectionName, "SELECT Id FROM sl_StaffOrderList").Rows)
        orders->InsertRecord->MarkRecord(int(r[0].asInt64()));
    go(*orders, 1);
    answer = 1;
    item(*orders, "itemMergeDocuments")->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrderList").asInt64(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_StaffOrder WHERE IdDoc = 1").asInt64(), 3);
    EXPECT_EQ(progress->Log, (std::vector<std::string>{"[Объединение отмеченных документов]", "1/3", "2/3", "3/3"}));
    orders->close();
    // Puts back the screen that was there before; the log is not read after this point.
    SetSalaryScreen(std::move(previous));
}

} // namespace
