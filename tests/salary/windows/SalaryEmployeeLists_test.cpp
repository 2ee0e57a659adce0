// The employees of the salary section in the forms model: the list of
// employees and the card index opened by their
// sections with their commands in their places, a division's card index,
// the employee card read-only when kept by orders only, and the deletion of
// a person with its relatives and privileges.

#include "salary/windows/SalaryEmployeeLists.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableList.h"
#include "ui/grids/SprControl.h"
#include "references/AnyTableRecords.h"
#include "references/ShopAnyTableSprInfo.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/payroll/ShopSalary.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace qx::ui;

namespace {

// Gives each test the same small staff: two persons, three cards and two divisions, with the
// rights to open their lists. The counts in the tests come straight from these rows, so a row
// added in SetUp changes many of them.
class SalaryEmployeeListsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_EmployeeRelative", "sl_EmployeePrivilege",
                              "sl_ConstInOutList", "sl_EmployeeKart", "sl_EmployeeList", "sl_DivisionList",
                              "SprConstraints", "DocAction", "DefineSprFields", "DefineSprInAnyTable", "TreeTask"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        // UseOrders has to be filed under the salary group, and before the load below, because the
        // module object takes its settings when it is made.
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting("КАДРОВЫЕ ПРИКАЗЫ", "UseOrders", nullptr, skChoice, "1", "x"));
        settings.IdSettingGroup = 0;
        // A list or card opens from a stored definition of its table. Only the tables that several
        // tests need are defined here; others are added where they are used, and sl_EmployeeList2
        // gets none, which the Ctrl+O check depends on.
        definition("sl_EmployeeList", {"FIO"});
        definition("sl_EmployeeKart", {"TNum", "IdEmployee", "IdDivision"});
        definition("sl_EmployeePrivilege", {"IdEmployee"});
        // Points the user's profile at the temporary directory, so anything the windows keep there
        // stays out of a real profile.
        user.ProfilePath = dir.path().string();
        grant("1,2,3,4,");
        shop->LoadSettingsAndModules();
        // The cards of employees refer to their persons.
        constraint("SL_EMPLOYEEKART", "IDEMPLOYEE", "SL_EMPLOYEELIST");
        for (const auto& [id, name] : {std::pair{3, "Администрация"}, std::pair{5, "Цех"}})
            exec("INSERT INTO sl_DivisionList (Id, Name) VALUES (:Id, :N)", {{"Id", id}, {"N", std::string(name)}});
        for (const auto& [id, fio] : {std::pair{1, "Иванов Иван"}, std::pair{2, "Петров Петр"}})
            exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (:Id, :F)", {{"Id", id}, {"F", std::string(fio)}});
        // Person 1 has cards 10 and 11 in divisions 3 and 5, person 2 has card 12 in division 3.
        // Division 3 therefore shows two cards. The personnel number is the same as the card's id.
        for (const auto& [id, employee, division] :
             std::vector<std::tuple<int, int, int>>{{10, 1, 3}, {11, 1, 5}, {12, 2, 3}})
            exec("INSERT INTO sl_EmployeeKart (Id, TNum, IdEmployee, IdDivision) VALUES (:Id, :T, :E, :D)",
                 {{"Id", id}, {"T", std::to_string(id)}, {"E", employee}, {"D", division}});
    }
    // The application is reset while MainShop still points to the shop; the shared fixture is
    // taken down last.
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Writes the definition of a reference table in two passes over one info object, first the
    // table and then its fields. The first of Fields also serves as the name and the code field,
    // so the list must not be empty.
    void definition(const char* Table, const std::vector<const char*>& Fields, const char* Alias = nullptr) {
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = Table;
        info.SetTableName(Table);
        if (Alias) info.SetAliasName(Alias);
        info.SetFieldName(Fields.front());
        info.SetFieldCode(Fields.front());
        const int id = info.WriteTable();
        // Emptied between the passes so that the table's own values don't carry over into its
        // fields. The id returned by WriteTable then ties the fields to the table.
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id, UpperCaseRus(Table));
        // The same object is reused for each field: a pass replaces the name and the note, while
        // the tie to the table set above stays.
        for (const char* f : Fields) {
            info.SetFieldName(f);
            info.FieldNote = f;
            info.ShowInReestr = 1;
            info.WriteField();
        }
    }
    void constraint(const char* Table, const char* Field, const char* Refers) {
        // MainTableName is the owner of the field and has to be set before AddConstraint, which is
        // told only the field and the table referred to.
        shop->Relation().MainTableName = Table;
        shop->Relation().AddConstraint(Field, 0, nullptr, Field, "S", 0, Refers);
    }
    void grant(const std::string& Operations) {
        // Each line gives a task and its operations between commas: "1,2," becomes "4204=,1,2,".
        // The argument must end with a comma. SetText replaces all rights, so tests that need
        // another task add a line to the present text.
        user.Rights.SetText("4204=," + Operations + "\r\n4206=," + Operations + "\r\n4509=," + Operations + "\r\n");
    }
    // Opens a list the way the program does, through the registered section, and returns its
    // window. It returns null when no section answers the code, the section can't be opened or no
    // list appeared, so callers assert the result before using it.
    TfrmAnyTableSprList* open(int Code, int Id1 = 0) {
        // A section answers its own Code and, if CodeTo is above 0, each code up to CodeTo. That
        // is how an entry such as 4204003 finds its section without being registered by itself.
        for (const auto& [module, section] : qx::modules::ModuleSections())
            if (section->Code == Code || (section->CodeTo > 0 && Code >= section->Code && Code <= section->CodeTo)) {
                EXPECT_TRUE(section->Open) << Code;
                if (!section->Open) return nullptr;
                // Cleared first, so that a window found here afterwards is the one just opened and
                // not one from an earlier call.
                AnyTableSprListWindow = nullptr;
                TSectionRequest request;
                request.Code = Code;
                request.Id1 = Id1;
                section->Open(request);
                // Puts the focus in the grid, where the commands called by keys expect it.
                if (AnyTableSprListWindow) AnyTableSprListWindow->setActiveControl(AnyTableSprListWindow->grd);
                return AnyTableSprListWindow;
            }
        ADD_FAILURE() << "no section " << Code;
        return nullptr;
    }
    // Moves the list to a record, since the commands and the delete button act on the current one.
    // The id field carries the list's own prefix, which differs with the table.
    static void go(TfrmAnyTableSprList& List, int Id) {
        ASSERT_TRUE(List.qSpr.locate(List.Model.Def.FieldPrefix + "ID", qx::db::Value(Id))) << Id;
    }
    // The item at the place among the list's own items (below the navigator's menu and its separator).
    static const MenuItem* at(const TfrmAnyTableSprList& List, size_t Index) {
        const auto& items = List.ppp->items().items();
        // The navigator's menu and its separator take two places when present, so place 2 is then
        // item 4 of the popup menu. Past the end the answer is null, which is why tests assert the
        // item before reading its caption.
        Index += List.ppp->MenuMenuItem() ? 2 : 0;
        return Index < items.size() ? items[Index] : nullptr;
    }
    // The captions and keys of a submenu's items.
    static std::vector<std::string> submenu(const MenuItem* Item) {
        std::vector<std::string> out;
        if (!Item) return out;
        for (const MenuItem* i : Item->items()) out.push_back(i->caption() + " " + shortCutToText(i->shortCut()));
        return out;
    }
    int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }

    qx::test::TempDir dir;
};

TEST_F(SalaryEmployeeListsTest, TheListsOpenFromTheirSectionsWithTheReferenceDataInTheirPlaces) {
    TfrmAnyTableSprList* employees = open(4206);
    ASSERT_TRUE(employees);
    EXPECT_EQ(employees->Model.TaskId, 4206);
    EXPECT_EQ(employees->qSpr.recordCount(), 2);
    // The items are read through pointers below, so the test stops here if one of them isn't
    // there.
    ASSERT_TRUE(at(*employees, 1) && at(*employees, 2) && at(*employees, 3));
    EXPECT_EQ(at(*employees, 1)->caption(), "-");
    EXPECT_EQ(at(*employees, 2)->caption(), "Справочные данные");
    EXPECT_EQ(at(*employees, 3)->caption(), "-");
    EXPECT_EQ(submenu(at(*employees, 2)), (std::vector<std::string>{"Стаж сотрудника Ctrl+E", "Воинский учет Ctrl+V",
                                                                     "Образование, владение языками Ctrl+O",
                                                                     "Льготы сотрудника Ctrl+L"}));
    employees->close();

    TfrmAnyTableSprList* karts = open(4204);
    ASSERT_TRUE(karts);
    EXPECT_EQ(karts->qSpr.recordCount(), 3);
    EXPECT_NE(karts->caption().find("Картотека сотрудников."), std::string::npos) << karts->caption();
    EXPECT_EQ(at(*karts, 1)->caption(), "-");
    // The card index has its reference data two places lower than the list of employees. The test
    // of the packet commands finds those commands at places 2 and 3.
    EXPECT_EQ(at(*karts, 4)->caption(), "Справочные данные");
    EXPECT_EQ(submenu(at(*karts, 4)), (std::vector<std::string>{"Личная информация о сотруднике Ctrl+I",
                                                                 "Стаж сотрудника Ctrl+E", "Льготы сотрудника Ctrl+L"}));
    EXPECT_EQ(karts->itemHideStatus->caption(), "Скрывать ранее уволенных");
    EXPECT_EQ(karts->btnShowClosed->caption(), "Показать ранее уволенных");
    karts->close();

    // A division's entry: its cards only, named after it.
    exec("INSERT INTO TreeTask (Id, Name, Parent, TypeOper, Id1) VALUES (4204003, 'Администрация', 4204, 4204003, 3)");
    // The code is the section's with the division's id in three more digits: 4204 and 3 make
    // 4204003. The id itself also goes along in Id1. Cards 10 and 12 are in division 3, hence two
    // records.
    TfrmAnyTableSprList* division = open(4204003, 3);
    ASSERT_TRUE(division);
    EXPECT_EQ(division->qSpr.recordCount(), 2);
    EXPECT_NE(division->caption().find("Картотека сотрудников. Администрация"), std::string::npos)
        << division->caption();
    division->close();

}

// The vacation schedule from its section: the whole schedule, or one
// division's named after it, with the person's card among the reference data.
TEST_F(SalaryEmployeeListsTest, TheVacationScheduleOpensWholeOrForOneDivision) {
    // Defined here and not in SetUp because only this test opens the schedule. The alias sets the
    // short name for the table in the definition.
    definition("sl_EmployeeHolidayNorms", {"IdEmployee", "IdDivision"}, "SLEHN");
    // One row in each division, so the whole schedule has two records and the one for division 5
    // has a single record.
    for (const auto& [id, employee, division] : std::vector<std::tuple<int, int, int>>{{1, 1, 3}, {2, 2, 5}})
        exec("INSERT INTO sl_EmployeeHolidayNorms (Id, IdEmployee, IdDivision) VALUES (:Id, :E, :D)",
             {{"Id", id}, {"E", employee}, {"D", division}});
    TfrmAnyTableSprList* all = open(4509);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Model.TaskId, 4509);
    EXPECT_EQ(all->qSpr.recordCount(), 2);
    EXPECT_NE(all->caption().find("График отпусков."), std::string::npos) << all->caption();
    ASSERT_TRUE(at(*all, 4));
    EXPECT_EQ(at(*all, 4)->caption(), "Справочные данные");
    // The schedule offers just one reference command, the person's own data; years of service and
    // privileges belong to the other two lists.
    EXPECT_EQ(submenu(at(*all, 4)), std::vector<std::string>{"Личная информация о сотруднике Ctrl+I"});
    all->close();

    exec("INSERT INTO TreeTask (Id, Name, Parent, TypeOper, Id1) VALUES (4509005, 'Цех', 4509, 4509005, 5)");
    // The same scheme as in the card index: 4509 and 5 make 4509005.
    TfrmAnyTableSprList* division = open(4509005, 5);
    ASSERT_TRUE(division);
    EXPECT_EQ(division->qSpr.recordCount(), 1);
    EXPECT_NE(division->caption().find("График отпусков. Цех"), std::string::npos) << division->caption();
    division->close();
}

// Ctrl+V of the list of employees opens the person's military record, a
// new one with the person handed over when there is none; Ctrl+O without a
// definition of the education table says so.
TEST_F(SalaryEmployeeListsTest, CtrlVOpensThePersonsMilitaryRecordNewWhenItHasNone) {
    definition("vu_EmployeeMilitary", {"IdEmployee"}, "VUEM");
    // Adds the right to the military records to the ones granted in SetUp. The task number is
    // asked for after the definition has been written, and grant() can't be used because it would
    // replace the text and knows only its three tasks.
    user.Rights.SetText(user.Rights.Text() + std::to_string(GetAnyTableTask("VU_EMPLOYEEMILITARY")) + "=,1,2,3,\r\n");
    TfrmAnyTableSprList* employees = open(4206);
    ASSERT_TRUE(employees);
    go(*employees, 2);
    employees->setActiveControl(employees->grd);
    boxes.clear();
    std::vector<std::string> seen;
    // Set up before the key is pressed, because the card has to be read and closed at the moment
    // it is shown. By the time pressKey returns, the card is gone.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& card = dynamic_cast<TfrmAnyTableSprKart&>(F);
        // Expected to be "0 2": record 0 means a new card, and the constant IdEmployee holds
        // person 2 only while the card is open.
        seen.push_back(std::to_string(card.RecordId) + " " + MainShop->GetConst("IdEmployee").toString());
        card.close();
    });
    employees->pressKey('V', shift::Ctrl);
    // The action refers to local variables of this test, so it is taken away as soon as it has
    // done its work.
    app().responder().clear();
    EXPECT_EQ(seen, std::vector<std::string>{"0 2"}) << (boxes.empty() ? "" : boxes[0]);
    // The person handed over must not stay in the constant, or the next new record opened
    // elsewhere would start with person 2.
    EXPECT_TRUE(MainShop->GetConst("IdEmployee").isEmpty());
    boxes.clear();
    employees->pressKey('O', shift::Ctrl);
    // The missing definition is reported by the name of the table and ends the command; it isn't
    // treated as an empty list.
    EXPECT_EQ(boxes, std::vector<std::string>{"Не найдено определения справочника <sl_EmployeeList2>"});
    employees->close();
}

// Ctrl+L on a card whose status allows no privileges says so and opens
// nothing; from the list of employees (no card) the person's list opens.
TEST_F(SalaryEmployeeListsTest, CtrlLOpensThePrivilegesUnlessTheCardsStatusForbidsThem) {
    // This table isn't among those emptied in SetUp, so a status with Id 7 may already be there
    // and would clash with the insert.
    exec("DELETE FROM sl_WorkerStatusList WHERE Id = 7");
    exec("INSERT INTO sl_WorkerStatusList (Id, Name, IsRestrictPrivilege) VALUES (7, 'Совместитель', 1)");
    // Only card 12 gets the restricting status. It is also the only card of person 2, which
    // matters for the second half of the test.
    exec("UPDATE sl_EmployeeKart SET IdWorkerStatus = 7 WHERE Id = 12");
    user.Rights.SetText(user.Rights.Text() + std::to_string(GetAnyTableTask("SL_EMPLOYEEPRIVILEGE")) + "=,1,2,3,\r\n");
    std::vector<std::string> lists;
    // Catches the list that the command opens and closes it at once. The windows opened through
    // open() don't end up here: the vector is still empty after the card index and has one entry
    // at the end.
    app().responder().whenShown("TfrmAnyTableSprList").action([&](Form& F) {
        lists.push_back(F.caption());
        F.close();
    });
    TfrmAnyTableSprList* karts = open(4204);
    ASSERT_TRUE(karts);
    go(*karts, 12);
    karts->setActiveControl(karts->grd);
    boxes.clear();
    karts->pressKey('L', shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Статус сотрудника не позволяет вводить льготы"});
    // The message alone isn't enough; the list must not open behind it either.
    EXPECT_TRUE(lists.empty());
    karts->close();

    TfrmAnyTableSprList* employees = open(4206);
    ASSERT_TRUE(employees);
    // The same person whose card was refused above. The list of employees has no card and so no
    // status to look at, and the privileges open.
    go(*employees, 2);
    employees->setActiveControl(employees->grd);
    employees->pressKey('L', shift::Ctrl);
    app().responder().clear();
    ASSERT_EQ(lists.size(), 1u) << (boxes.empty() ? "" : boxes.back());
    EXPECT_NE(lists[0].find("Петров Петр. Список льгот."), std::string::npos) << lists[0];
    employees->close();
}

TEST_F(SalaryEmployeeListsTest, TheEmployeeCardIsReadOnlyWhenKeptOnlyThroughOrders) {
    TShopSalary* salary = ShopSalary(*MainShop);
    ASSERT_TRUE(salary);
    std::vector<bool> readOnly;
    // Pairs the use of orders with the operations granted. With UseOrders 2 the card is read-only
    // despite full rights; with 0 it depends on operation 1, so "2,3," gives read-only and "1,"
    // doesn't. With 1 and the right present the card can still be changed.
    for (const auto& [useOrders, rights] : std::vector<std::pair<int, std::string>>{
             {1, "1,2,3,"}, {2, "1,2,3,"}, {0, "2,3,"}, {0, "1,"}}) {
        // Set directly on the module object, which saves a load for each pair;
        // EmployeeKartReadOnly looks at the present value.
        salary->UseOrders = useOrders;
        grant(rights);
        readOnly.push_back(EmployeeKartReadOnly());
    }
    EXPECT_EQ(readOnly, (std::vector<bool>{false, true, true, false}));
}

TEST_F(SalaryEmployeeListsTest, APersonGoesWithItsRelativesAndPrivilegesOnlyWhenNoCardRefersToIt) {
    // A person without cards but with one relative and one privilege, so the relation check lets
    // it go and the dependent rows can be followed.
    exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (4, 'Сидоров Сидор')");
    exec("INSERT INTO sl_EmployeeRelative (Id, IdEmployee, Name) VALUES (1, 4, 'Сидорова')");
    exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee) VALUES (1, 4)");
    std::string error;

    // "Нет": true, nothing deleted.
    answer = 2;
    // A refusal by the user counts as success and leaves the error alone. A caller that needs to
    // know whether the person is really gone can't tell from the result.
    EXPECT_TRUE(DeleteEmployee(4, false, error));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeList WHERE Id = 4"), 1);

    // Stays at 1 for the rest of the test, so each later question is answered with consent.
    answer = 1;
    EXPECT_TRUE(DeleteEmployee(4, false, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeList WHERE Id = 4"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeRelative WHERE IdEmployee = 4"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeePrivilege WHERE IdEmployee = 4"), 0);
    // The record is locked for the deletion, and the lock has to be released afterwards although
    // the row no longer exists.
    EXPECT_FALSE(MainShop->HoldsLock("SL_EMPLOYEELIST", 4));

    // One with cards is refused by the relation check, with the error shown.
    boxes.clear();
    // Person 2 still has card 12. Only one box appears and it is the error, so the check comes
    // before the question and the user isn't asked about a deletion that can't happen.
    EXPECT_FALSE(DeleteEmployee(2, true, error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("Ошибка при удалении из справочника сотрудников: ")) << boxes[0];
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeList WHERE Id = 2"), 1);

    // A card that came to the person while the question was asked keeps
    // the person, its relatives and privileges.
    exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (5, 'Кузнецов')");
    exec("INSERT INTO sl_EmployeeRelative (Id, IdEmployee, Name) VALUES (2, 5, 'Кузнецова')");
    // Setting an empty handler is the way to get hold of the current one, which the handler below
    // passes each message on to.
    const MessageHandler fixture = SetMessageHandler(nullptr);
    // Adds card 13 at the moment the question is shown, after the first check has passed, and then
    // lets the usual handler answer. It refers to local variables, so the former handler has to be
    // back before the test ends.
    SetMessageHandler([&](const MessageRequest& r) {
        if (r.text == "Удалить сотрудника из справочника ?")
            exec("INSERT INTO sl_EmployeeKart (Id, TNum, IdEmployee, IdDivision) VALUES (13, '13', 5, 3)");
        return fixture(r);
    });
    boxes.clear();
    EXPECT_FALSE(DeleteEmployee(5, true, error));
    SetMessageHandler(fixture);
    EXPECT_FALSE(error.empty());
    // Two boxes this time, the question and then the error. The relation check therefore runs
    // again after the answer, and this second run is what keeps the person.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Ошибка при удалении из справочника сотрудников: " + error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeList WHERE Id = 5"), 1);
    // The relatives stay as well: a refused deletion must not leave a person stripped of the rows
    // that belong to it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeRelative WHERE IdEmployee = 5"), 1);
    // The failure path releases the lock too; otherwise nobody could work with this person
    // afterwards.
    EXPECT_FALSE(MainShop->HoldsLock("SL_EMPLOYEELIST", 5));
    // Person 5 would otherwise remain in the list and make the count at the end 3 instead of 2.
    for (const char* cleanup : {"DELETE FROM sl_EmployeeKart WHERE Id = 13", "DELETE FROM sl_EmployeeRelative WHERE Id = 2",
                                "DELETE FROM sl_EmployeeList WHERE Id = 5"})
        exec(cleanup);

    // The list's delete button goes the same way.
    exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (6, 'Новиков')");
    TfrmAnyTableSprList* employees = open(4206);
    ASSERT_TRUE(employees);
    go(*employees, 6);
    // The answer is still 1, so the question from the button is confirmed. The list then has to
    // show the two persons from SetUp without being opened again.
    employees->btnDelete->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeList WHERE Id = 6"), 0);
    EXPECT_EQ(employees->qSpr.recordCount(), 2);
    employees->close();
}

TEST_F(SalaryEmployeeListsTest, TheCardIndexDeletesACardWithItsStandingAccrualsAndNamesItsNumberOnFailure) {
    // A standing accrual of card 11. No constraint is declared for this table here, so it doesn't
    // hold the card back but goes together with it.
    exec("INSERT INTO sl_ConstInOutList (Id, IdEmployeeKart) VALUES (1, 11)");
    TfrmAnyTableSprList* karts = open(4204);
    ASSERT_TRUE(karts);
    go(*karts, 11);
    answer = 1;
    karts->btnDelete->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeKart WHERE Id = 11"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdEmployeeKart = 11"), 0);
    EXPECT_EQ(karts->qSpr.recordCount(), 2);

    // A card something else refers to stays, and its number is named.
    constraint("SL_EMPLOYEEPRIVILEGE", "IDEMPLOYEE", "SL_EMPLOYEEKART");
    // The constraint just declared makes IdEmployee of the privileges refer to cards, so this row
    // counts as a use of card 12.
    exec("INSERT INTO sl_EmployeePrivilege (Id, IdEmployee) VALUES (2, 12)");
    go(*karts, 12);
    // The successful deletion above may have left its question here, and the check below looks
    // only at what this second attempt shows.
    boxes.clear();
    karts->btnDelete->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM sl_EmployeeKart WHERE Id = 12"), 1);
    ASSERT_FALSE(boxes.empty());
    // The number in brackets is how the user recognises the card; card 12 has the personnel number
    // 12 from SetUp. Only the beginning is compared, as the reason after it comes from the
    // relation check.
    EXPECT_TRUE(boxes.back().starts_with("Ошибка при удалении записи (12) из картотеки: ")) << boxes.back();
    karts->close();
}

// The packet dialogs as a user answers them: standing rows of kind 5 for
// the cards, no entries.
struct PacketAnswers : TSalaryAccountsScreen {
    // Claims only the two windows that the commands below need, the packet input and the list of
    // standing rows.
    bool Has(TSalaryAccountsWindow Window) const override {
        return Window == TSalaryAccountsWindow::PacketIO || Window == TSalaryAccountsWindow::ConstIOList;
    }
    // Fills in the kind and returns true, which lets the packet go ahead with this entry.
    bool DescribePacketEntry(TSalaryPacketEntry& Entry) override {
        Entry.IdInOut = 5;
        return true;
    }
    // Returns nothing: the answers travel through constants of MainShop, where the command looks
    // for them once the form is closed. IsSaved at 1 stands for a form that was saved and not
    // cancelled.
    void ShowInputForm(const std::string&, int) override {
        MainShop->SetConst("IsConstIO", Variant(2));
        MainShop->SetConst("IsPersonAcc", Variant(0));
        MainShop->SetConst("IsSaved", Variant(1));
    }
    // Records the call instead of opening a window, so the test can compare the card and the
    // caption it was given.
    void ShowConstIOList(int IdEmployeeKart, const std::string& Caption) override {
        shown.push_back(std::to_string(IdEmployeeKart) + " " + Caption);
    }
    std::vector<std::string> shown;
};

TEST_F(SalaryEmployeeListsTest, ThePacketCommandsTakeTheMarkedCardsOrAllAndCtrlPTheCardsStandingAccruals) {
    // The plain pointer is kept because ownership goes to the registered screen, and the test
    // still has to read what was shown. It is valid only until the former screen is put back at
    // the end.
    auto* screen = new PacketAnswers;
    std::unique_ptr<TSalaryAccountsScreen> before =
        SetSalaryAccountsScreen(std::unique_ptr<TSalaryAccountsScreen>(screen));
    exec("INSERT INTO DefineSprInAnyTable (Id, TableName, Name) VALUES (901, 'POCKETIOINPUT', 'Пакет')");
    TfrmAnyTableSprList* karts = open(4204);
    ASSERT_TRUE(karts);
    ASSERT_TRUE(at(*karts, 2) && at(*karts, 3) && at(*karts, 4));
    EXPECT_EQ(at(*karts, 2)->caption(), "Пакетный ввод Н/У");
    EXPECT_EQ(at(*karts, 3)->caption(), "Пакетное удаление Н/У");
    EXPECT_EQ(at(*karts, 4)->caption(), "Справочные данные");
    ASSERT_TRUE(at(*karts, 6));
    EXPECT_EQ(at(*karts, 6)->caption() + " " + shortCutToText(at(*karts, 6)->shortCut()),
              "Постоянные начисления/удержания Ctrl+P");
    // Cards 10 and 12 are marked and 11 is left out, so the two answers to the question give
    // different sets.
    karts->InsertRecord->MarkRecord(10);
    karts->InsertRecord->MarkRecord(12);
    struct Case {
        int Answer;
        const char* Kinds;
    };
    // Here 2 takes the marked cards only and 1 takes the whole list, so card 11 gets a row just in
    // the second round. The marks outlast the first round, since the question is asked again in
    // the second.
    for (const Case& c : {Case{2, "10,12,"}, Case{1, "10,11,12,"}}) {
        // Without this the rows of the first round would still be there and cards 10 and 12 would
        // have two each, which the check for exactly one row rejects.
        exec("DELETE FROM sl_ConstInOutList");
        answer = c.Answer;
        boxes.clear();
        // The helper returns items as const because the tests mostly read them; clicking changes
        // the item, so the const is cast away for this call.
        const_cast<MenuItem*>(at(*karts, 2))->click();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0], "В списке найдены отмеченные записи. Обрабатывать");
        std::string kinds;
        for (int k : {10, 11, 12})
            if (count("SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdInOut = 5 AND IdEmployeeKart = " +
                      std::to_string(k)) == 1)
                kinds += std::to_string(k) + ",";
        EXPECT_EQ(kinds, c.Kinds) << c.Answer;
    }
    go(*karts, 12);
    karts->setActiveControl(karts->grd);
    karts->pressKey('P', shift::Ctrl);
    // The command hands over the id of the current card together with a caption made from the name
    // of its person, although the card itself holds only the person's id.
    EXPECT_EQ(screen->shown, std::vector<std::string>{"12 Петров Петр. Список постоянных Н/У."});
    karts->close();
    // Puts back the screen that was there before and ends the life of the fake one, so nothing may
    // use the plain pointer after this.
    SetSalaryAccountsScreen(std::move(before));
}

} // namespace
