/*
 * Builds the list windows and record cards of the salary section and runs their popup commands. A
 * list goes through fixed stages: it is created from a table definition, gets its filter, caption
 * and commands, and then showPrepared initialises and shows it, or frees it when it does not come
 * up. The commands receive the list as an argument when they run and read the ids from its current
 * record at that moment. MainShop is the state they share: it gives the database name, the script
 * constants, the record locks and the salary services. Deleting a person opens a transaction of
 * its own under a record lock.
 */
#include "salary/windows/SalaryEmployeeLists.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"
#include "salary/payroll/ShopSalary.h"
#include "salary/windows/SalaryExperience.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "userfields/FieldDefinitions.h"
#include "users/User.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qx::db::intOf;

// MainShop is used without a test here, so whoever runs a query through this helper has to know
// already that a shop is open.
std::string database() { return MainShop->DatabaseName(); }

// The parameter :Id is the one value bound, so Sql has to use that name and no other parameter.
int selectInt(const std::string& Sql, int Id) {
    return intOf(SelectOneValue(database(), Sql, {{"Id", qx::db::Value(Id)}}));
}

// Null and unassigned values both become an empty string, which lets the callers join the result
// into captions and messages without testing it.
std::string selectText(const std::string& Sql, int Id) {
    const qx::db::Value v = SelectOneValue(database(), Sql, {{"Id", qx::db::Value(Id)}});
    return v.isNull() || v.isUnassigned() ? std::string() : Trim(v.asString());
}

// A field of the list's current record (the list's names carry the
// table's prefix); 0 when the list has no such field or no record.
int fieldOf(const TfrmAnyTableSprList& List, const std::string& Name) {
    // The state of the query is tested before the field is looked up, so a command started on an
    // empty list gets 0 and ends quietly in its own id check.
    if (!List.qSpr.active() || List.qSpr.isEmpty()) return 0;
    // With the prefix "K_" the name "IdEmployee" is looked up as "K_IDEMPLOYEE": the name is
    // upper-cased here, the prefix is taken as the definition holds it.
    qx::db::Field* f = List.qSpr.findField(List.Model.Def.FieldPrefix + UpperCaseRus(Name));
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// The script constant IdEmployee while a window of the person is up.
struct EmployeeConst {
    // The constructor sets the constant and the destructor clears it, so it also goes away on an
    // early return or an exception. It is cleared, not put back to an earlier value.
    explicit EmployeeConst(int IdEmployee) { MainShop->SetConst("IdEmployee", Variant(IdEmployee)); }
    ~EmployeeConst() { MainShop->ClearConst("IdEmployee"); }
};

// Whatever a command did, the list shows it afterwards.
struct RefreshEmployeesAfter {
    // Held by reference, so the list has to outlive the guard; the commands here declare it as a
    // local of the handler that was given the list.
    TfrmAnyTableSprList& List;
    ~RefreshEmployeesAfter() { List.navBtnRefresh(); }
};

// Filter texts must name a column by the alias the list's query uses. The table name serves
// instead when the definition number is not positive, cannot be read or has an empty alias; the
// tests run in that order, so def is looked at only after a successful read.
std::string aliasOf(int Definition, const char* Table) {
    TAnyTableDefinition def;
    return Definition > 0 && ReadAnyTableDefinition(Definition, def) && !def.AliasName.empty() ? def.AliasName : Table;
}

// The one record of a person in a table of its own (military, education).
void showPersonRecord(const char* Table, int IdEmployee) {
    // Both callers name their table in code. That matters because Table is pasted into the select
    // text and not bound as a parameter.
    if (IdEmployee <= 0 || !MainShop) return;
    const int definition = AnyTableIdByName(Table);
    if (definition <= 0) {
        ShowWarning(std::string("Не найдено определения справочника <") + Table + ">");
        return;
    }
    // The editor takes the record's own Id, while the caller knows just the person, so the Id is
    // looked up by IdEmployee first.
    const int id = selectInt(std::string("select Id from ") + Table + " where IdEmployee = :Id", IdEmployee);
    // Has to stand before the call of the editor: the constant then exists while the record is
    // open and is cleared when this function returns.
    EmployeeConst constant(IdEmployee);
    EditAnyTableRecord(Table, definition, id, id, false);
}

// One constant for the three lists, so that their commands name the same submenu letter for
// letter.
const char* kReferenceData = "Справочные данные";

// The service of the personal accounts, asked again at each use: a reload
// of the settings makes it anew.
TSalaryAccountsService* accountsService() {
    // A null result is ordinary here: there may be no shop, no salary object or no such service.
    // The callers test the pointer before they use it.
    TShopSalary* s = MainShop ? ShopSalary(*MainShop) : nullptr;
    return s ? s->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
}

// The cards a packet command of the card index works on: with marks the
// user chooses all of them ("") or the marked ones ("5,7,"); false when
// cancelled.
bool packetKarts(TfrmAnyTableSprList& List, const char* Caption, std::string& Ids) {
    // Cleared first, because an empty text together with true stands for all cards; a leftover
    // from an earlier call would narrow the choice.
    Ids.clear();
    const std::vector<std::string> marks = List.InsertRecord->Marks();
    if (marks.empty()) return true;
    // The answers are numbered from 1 in the order of the buttons: 1 takes all, 2 the marked ones,
    // and any other number counts as a cancel. Reordering the buttons means changing the two tests
    // below.
    const int answer = AnyDialog(Caption, "В списке найдены отмеченные записи. Обрабатывать",
                                 "!Все(bkOk),Отмеченные,?Отмена(bkCancel)");
    if (answer == 1) return true;
    if (answer != 2) return false;
    // Marks are texts, and one that does not give a positive number is dropped: "12", "abc" and
    // "-3" give "12,". The comma follows each id, the last one too.
    for (const std::string& m : marks)
        if (const int id = std::atoi(m.c_str()); id > 0) Ids += std::to_string(id) + ",";
    return true;
}

// The Delete handler of the card index. The deletion itself is left to the personal accounts
// service; this function finds the card, reports a failure and has the list reread.
void deleteKart(TfrmAnyTableSprList& List, int SectionCode) {
    const int id = List.CurrentId();
    if (id <= 0 || !MainShop) return;
    // Declared after the id check and before the service is asked for: without a current card
    // nothing is reread, but from here on the list is refreshed on each way out.
    RefreshEmployeesAfter refresh{List};
    TShopSalary* salary = ShopSalary(*MainShop);
    auto* accounts = salary ? salary->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
    if (!accounts) return;
    // The number is read before the deletion, while the card's row is still there, since the error
    // message names the card by it.
    const std::string number = selectText("select TNum from sl_EmployeeKart where Id = :Id", id);
    std::string error;
    // Both conditions are needed for a message: a refusal that brings no error text ends without
    // one.
    if (!accounts->DeleteEmployeeKart(id, SectionCode, error, true, {"sl_ConstInOutList,IdEmployeeKart"}, "") &&
        !error.empty())
        ShowError("Ошибка при удалении записи (" + number + ") из картотеки: " + error);
}

std::string employeeDivisionName(int IdDivision) {
    return selectText("select Name from sl_DivisionList where Id = :Id", IdDivision);
}

// A list of a salary table by one division (IdDivision above 0) or whole.
TfrmAnyTableSprList* newDivisionList(const char* Table, int IdDivision, int SectionCode, const std::string& Caption) {
    // A table without a definition gives null, and the callers pass that null on as "no window".
    const int definition = AnyTableIdByName(Table);
    if (definition <= 0) return nullptr;
    // The list is not initialised yet. The caller owns it until it hands it to showPrepared, and
    // whatever it adds to the model or the commands has to be added before that.
    TfrmAnyTableSprList* list = NewAnyTableSprList(definition, SectionCode);
    TAnyTableListModel& m = list->Model;
    if (IdDivision > 0) {
        // For division 5 and the alias K the filter reads "K.IdDivision=5". The alias keeps the
        // column unambiguous when the list's query joins other tables that have an IdDivision.
        m.SystemFilterText = aliasOf(definition, Table) + ".IdDivision=" + std::to_string(IdDivision);
        m.CaptionOverride = Caption + " " + employeeDivisionName(IdDivision);
    } else {
        m.CaptionOverride = Caption;
    }
    // Handed over for the whole list as well, then as "IdDivision=0", so the parameter exists in
    // both cases.
    m.Params = {"IdDivision=" + std::to_string(IdDivision)};
    return list;
}

// Takes over the list. A null argument passes straight through, so the result of a maker function
// can be handed in unchecked.
TfrmAnyTableSprList* showPrepared(TfrmAnyTableSprList* List) {
    if (!List) return nullptr;
    List->InitList();
    // A list that did not initialise is freed here, so after a null result the caller must not
    // touch the pointer it passed in.
    if (!List->Ready()) {
        List->free();
        return nullptr;
    }
    // Set only once the list is ready, so that a list freed above is not left behind in this
    // pointer, and before show, so that code run by the showing already finds it.
    AnyTableSprListWindow = List;
    List->show();
    return List;
}

} // namespace

// A missing definition ends this without a word, unlike showPersonRecord, which warns. The same
// holds for ShowEmployeeKart.
void ShowEmployeeInfo(int IdEmployee) {
    if (IdEmployee <= 0 || !MainShop) return;
    const int definition = AnyTableIdByName("SL_EMPLOYEELIST");
    if (definition <= 0) return;
    EditAnyTableRecord("SL_EMPLOYEELIST", definition, IdEmployee, IdEmployee, false);
}

void ShowEmployeeKart(int IdEmployeeKart) {
    if (IdEmployeeKart <= 0 || !MainShop) return;
    const int definition = AnyTableIdByName("SL_EMPLOYEEKART");
    if (definition <= 0) return;
    // Whether the card may be changed is asked at each opening, so a changed setting or right
    // counts from the next card on.
    EditAnyTableRecord("SL_EMPLOYEEKART", definition, IdEmployeeKart, IdEmployeeKart, EmployeeKartReadOnly());
}

bool EmployeeKartReadOnly() {
    // Without a shop no right can be checked, so the answer is the stricter one.
    if (!MainShop) return true;
    TShopSalary* salary = ShopSalary(*MainShop);
    // From 2 up UseOrders closes the card to direct editing whatever rights the user has; at 0 or
    // 1, or without a salary object, the right decides alone.
    const bool onlyByOrders = salary && salary->UseOrders >= 2;
    return onlyByOrders || !HasAnyTableRight(*MainShop, 4204, 1);
}

void ShowEmployeePrivilegeList(int IdEmployee, int IdEmployeeKart) {
    if (IdEmployee <= 0 || !MainShop) return;
    // A card id of 0 skips the status check; the list of persons calls it so, because it has no
    // card at hand.
    if (IdEmployeeKart > 0) {
        // Two steps: the card gives its status, the status gives the restriction. A card without a
        // status skips the second query and counts as unrestricted.
        const int status = selectInt("select IdWorkerStatus from sl_EmployeeKart where Id = :Id", IdEmployeeKart);
        if (status > 0 &&
            selectInt("select IsRestrictPrivilege from sl_WorkerStatusList where Id = :Id", status) == 1) {
            ShowInfo("Статус сотрудника не позволяет вводить льготы");
            return;
        }
    }
    const int definition = AnyTableIdByName("SL_EMPLOYEEPRIVILEGE");
    if (definition <= 0) return;
    // Declared before freeAfter and so destroyed after it: the form is freed first and the
    // constant cleared last, which keeps IdEmployee there for as long as the form exists.
    EmployeeConst constant(IdEmployee);
    TfrmAnyTableSprList* list = NewAnyTableSprList(definition);
    // A modal list stays with this function, so it is freed here and does not go through
    // showPrepared. The guard also covers the return taken when the list is not ready.
    struct Free {
        TfrmAnyTableSprList* form;
        ~Free() { form->free(); }
    } freeAfter{list};
    list->Model.SystemFilterText =
        aliasOf(definition, "SL_EMPLOYEEPRIVILEGE") + ".IdEmployee = " + std::to_string(IdEmployee);
    list->Model.CaptionOverride = selectText("select FIO from sl_EmployeeList where Id = :Id", IdEmployee) +
                                  ". Список льгот.";
    list->InitList();
    if (!list->Ready()) return;
    // The item is optional, hence the test.
    if (list->itemEnter) {
        list->itemEnter->setVisible(true);
        list->itemEnter->setEnabled(true);
    }
    // Returns when the window is closed; until then both guards above stay alive.
    list->showModal();
}

void ShowEmployeeMilitary(int IdEmployee) { showPersonRecord("vu_EmployeeMilitary", IdEmployee); }

void ShowEmployeeEducation(int IdEmployee) { showPersonRecord("sl_EmployeeList2", IdEmployee); }

// The steps are lock, reference check, delete script, question, transaction. False can come back
// with ErrMsg empty: the early returns before the try set no text and show no message, whatever
// ShowErrors says.
bool DeleteEmployee(int IdEmployee, bool ShowErrors, std::string& ErrMsg) {
    ErrMsg.clear();
    if (IdEmployee <= 0 || !MainShop) return false;
    TShop& shop = *MainShop;
    const int definition = AnyTableIdByName("SL_EMPLOYEELIST");
    if (definition <= 0) return false;
    bool result = false;
    // A lock that is already held is used as it is: LockDoc is not called, and Own stays false so
    // that the destructor does not take the lock away from its holder.
    const bool ownLock = !shop.HoldsLock("SL_EMPLOYEELIST", IdEmployee);
    if (ownLock && !shop.LockDoc("SL_EMPLOYEELIST", IdEmployee, true, 0)) return false;
    // Being a local of the whole function, it lets the lock go after the catch and after the error
    // message has been shown.
    struct Unlock {
        TShop& Shop;
        int Id;
        bool Own;
        ~Unlock() {
            if (Own) Shop.UnLockDoc("SL_EMPLOYEELIST", Id);
        }
    } unlock{shop, IdEmployee, ownLock};
    try {
        // Each entry is "TABLE,COLUMN" and names references that do not stand in the way, because
        // their rows are deleted below. A new entry needs its own delete statement there: the
        // second check takes no exceptions.
        std::vector<std::string> exceptions{"SL_EMPLOYEERELATIVE,IDEMPLOYEE", "SL_EMPLOYEEPRIVILEGE,IDEMPLOYEE"};
        if (shop.Relation().CanDeleteExcept("SL_EMPLOYEELIST", IdEmployee, exceptions, ErrMsg, 0)) {
            std::string message;
            bool stop = false;
            // The script runs before the user is asked, so a person it refuses to delete does not
            // bring up the question.
            shop.RunOnDeleteScript(IdEmployee, "ANYTABLE", message, stop, definition);
            if (stop) {
                // The script may stop the deletion without giving a reason; a general text then
                // keeps the error message from ending in nothing.
                ErrMsg = message.empty() ? std::string("Отказ от удаления записи") : message;
            } else if (!AskQuestion("Справочник сотрудников", "Удалить сотрудника из справочника ?")) {
                // Declining is no error: true here keeps the message at the end from appearing.
                result = true;
            } else {
                // The person goes with its relatives and privileges, or nothing goes.
                TqxSqlConnection& conn = shop.Connection();
                // Lives inside the try block, so an exception from one of the statements destroys
                // the transaction object before the catch runs.
                OwnGlobalTransaction tx(conn);
                const TSqlParamValues id{{"Id", qx::db::Value(IdEmployee)}};
                // The dependent rows go first, so that CanDelete, which is given no exceptions,
                // does not find them any more.
                ExecStatement(database(), "delete from SL_EMPLOYEERELATIVE where IdEmployee = :Id", id);
                ExecStatement(database(), "delete from SL_EMPLOYEEPRIVILEGE where IdEmployee = :Id", id);
                // A card may have come to the person while the question was
                // asked: the references are looked at again, in the deletion.
                if (!shop.Relation().CanDelete("SL_EMPLOYEELIST", IdEmployee, ErrMsg, 0)) {
                    // The result stays false, and the message at the end shows what CanDelete put
                    // into ErrMsg.
                    tx.rollback();
                } else {
                    DeleteUserFieldValues(conn, "ANYTABLE", definition, IdEmployee);
                    ExecStatement(database(), "delete from SL_EMPLOYEELIST where Id = :Id", id);
                    tx.commit();
                    // Written after the commit, so a deletion that was rolled back leaves no entry
                    // in the log.
                    if (shop.User) shop.User->WriteDocAction(4206, IdEmployee, 3, "SL_EMPLOYEELIST", "", 0);
                    result = true;
                }
            }
        }
    } catch (const std::exception& e) {
        ErrMsg = e.what();
        result = false;
    }
    if (!result && ShowErrors) ShowError("Ошибка при удалении из справочника сотрудников: " + ErrMsg);
    return result;
}

// The list of persons: the Id of a row is the person's, so the commands pass CurrentId on
// directly.
TfrmAnyTableSprList* ShowEmployeeList() {
    if (!MainShop) return nullptr;
    const int definition = AnyTableIdByName("SL_EMPLOYEELIST");
    if (definition <= 0) return nullptr;
    TfrmAnyTableSprList* list = NewAnyTableSprList(definition, 4206);
    TAnyTableListExtension& x = list->Extension;
    // Makes a command from a function that needs nothing but the id and skips the call without a
    // current record. The pointer is captured by value, since the command is kept after this
    // function has returned. Commands with a second argument write out their own handler.
    auto byId = [](void (*Show)(int)) {
        return [Show](TfrmAnyTableSprList& L) {
            if (const int id = L.CurrentId(); id > 0) Show(id);
        };
    };
    // Fields left out keep their defaults. C++ requires the named ones to follow the order of
    // their declaration, so a field added to an entry must go in its proper place.
    x.Commands.push_back({.Caption = "-", .Position = 1});
    x.Commands.push_back({.Name = "itemExperience",
                          .Caption = "Стаж сотрудника",
                          .ShortCut = "Ctrl+E",
                          .Position = 2,
                          .Submenu = kReferenceData,
                          .Run = [](TfrmAnyTableSprList& L) {
                              // 4206 becomes the section whose edit right the experience window
                              // checks before it changes a record.
                              if (const int id = L.CurrentId(); id > 0) ShowExperience(id, 4206);
                          }});
    x.Commands.push_back({.Name = "itemEmployeeMilitary",
                          .Caption = "Воинский учет",
                          .ShortCut = "Ctrl+V",
                          .Position = 2,
                          .Submenu = kReferenceData,
                          .Run = byId(ShowEmployeeMilitary)});
    x.Commands.push_back({.Name = "itemEmployeeEducation",
                          .Caption = "Образование, владение языками",
                          .ShortCut = "Ctrl+O",
                          .Position = 2,
                          .Submenu = kReferenceData,
                          .Run = byId(ShowEmployeeEducation)});
    x.Commands.push_back({.Name = "itemEmployeePrivileges",
                          .Caption = "Льготы сотрудника",
                          .ShortCut = "Ctrl+L",
                          .Position = 2,
                          .Submenu = kReferenceData,
                          .Run = [](TfrmAnyTableSprList& L) {
                              if (const int id = L.CurrentId(); id > 0) ShowEmployeePrivilegeList(id, 0);
                          }});
    x.Commands.push_back({.Caption = "-", .Position = 3});
    // DeleteEmployee shows its errors itself, so neither the result nor the text is used here; the
    // guard rereads the list even after a refusal.
    x.Delete = [](TfrmAnyTableSprList& L) {
        const int id = L.CurrentId();
        if (id <= 0) return;
        RefreshEmployeesAfter refresh{L};
        std::string error;
        DeleteEmployee(id, true, error);
    };
    return showPrepared(list);
}

// The caller may still add commands through Extension, but has to do so before it passes the list
// to ShowSalaryList, which initialises it.
TfrmAnyTableSprList* NewSalaryDivisionList(const char* Table, int IdDivision, int SectionCode,
                                           const std::string& Caption) {
    return newDivisionList(Table, IdDivision, SectionCode, Caption);
}

TfrmAnyTableSprList* ShowSalaryList(TfrmAnyTableSprList* List) { return showPrepared(List); }

// The rows are cards, not persons. Commands about the person read IdEmployee from the row, those
// about the card use CurrentId. Several commands are added only if the salary settings offer them
// while the window is being built.
TfrmAnyTableSprList* ShowEmployeeKarts(int IdDivision, int SectionCode) {
    if (!MainShop) return nullptr;
    TfrmAnyTableSprList* list = newDivisionList("SL_EMPLOYEEKART", IdDivision, SectionCode, "Картотека сотрудников.");
    if (!list) return nullptr;
    TAnyTableListExtension& x = list->Extension;
    x.Commands.push_back({.Caption = "-", .Position = 1});
    if (TSalaryAccountsService* a = accountsService(); a && a->HasPacketIO()) {
        // One body for both commands: Input is copied into the inner handler and picks the caption
        // of the question and the call to the service.
        auto packet = [](bool Input) {
            return [Input](TfrmAnyTableSprList& L) {
                std::string ids;
                if (!packetKarts(L, Input ? "Пакетный ввод Н/У" : "Пакетное удаление Н/У", ids)) return;
                // Asked again after the question, so a service that has gone meanwhile ends the
                // command without effect.
                if (TSalaryAccountsService* s = accountsService()) {
                    if (Input) s->PocketIOInput(ids, 0);
                    else s->PocketIODelete(ids, 0);
                }
            };
        };
        x.Commands.push_back(
            {.Name = "itemPocketIOInput", .Caption = "Пакетный ввод Н/У", .Position = 2, .Run = packet(true)});
        x.Commands.push_back(
            {.Name = "itemPocketIODelete", .Caption = "Пакетное удаление Н/У", .Position = 3, .Run = packet(false)});
    }
    x.Commands.push_back({.Name = "itemEmployeeInfo",
                          .Caption = "Личная информация о сотруднике",
                          .ShortCut = "Ctrl+I",
                          .Position = 4,
                          .Submenu = kReferenceData,
                          .Run = [](TfrmAnyTableSprList& L) {
                              if (const int id = fieldOf(L, "IdEmployee"); id > 0) ShowEmployeeInfo(id);
                          }});
    x.Commands.push_back({.Name = "itemExperience",
                          .Caption = "Стаж сотрудника",
                          .ShortCut = "Ctrl+E",
                          .Position = 4,
                          .Submenu = kReferenceData,
                          .Run = [](TfrmAnyTableSprList& L) {
                              // The rights section comes from the list, not from a fixed number as
                              // in the list of persons, because this window is opened with the
                              // caller's SectionCode.
                              if (const int id = fieldOf(L, "IdEmployee"); id > 0)
                                  ShowExperience(id, L.Model.RightsTask());
                          }});
    if (SalaryPrivilegeInput())
        x.Commands.push_back({.Name = "itemPacketPrivilege",
                              .Caption = "Пакетный ввод льгот сотрудников по подразделению",
                              .ShortCut = "Shift+L",
                              .Position = 4,
                              .Submenu = kReferenceData,
                              .Run = [](TfrmAnyTableSprList& L) {
                                  if (fieldOf(L, "IdEmployee") <= 0 || !MainShop) return;
                                  // The row's own field is tried first. If the list does not carry
                                  // it or it is empty, the division is read from the card by its
                                  // Id.
                                  int division = fieldOf(L, "IdDivision");
                                  if (division <= 0 && L.CurrentId() > 0)
                                      division = selectInt("select IdDivision from sl_EmployeeKart where Id = :Id",
                                                           L.CurrentId());
                                  if (division <= 0) return;
                                  // The division is wrapped in commas on both sides: 5 is passed
                                  // as ",5,".
                                  if (TShopSalary* s = ShopSalary(*MainShop))
                                      s->ShowEmployeePrivileges("," + std::to_string(division) + ",", "");
                              }});
    TShopSalary* salary = ShopSalary(*MainShop);
    auto* accounts =
        salary ? salary->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
    // This pointer serves just to decide whether the commands are offered; the handlers do not
    // capture it.
    if (accounts && accounts->HasTaxData()) {
        // The service is asked again at each use: a reload of the settings makes it anew.
        auto taxData = [](bool PrevWork) {
            return [PrevWork](TfrmAnyTableSprList& L) {
                TShopSalary* s = MainShop ? ShopSalary(*MainShop) : nullptr;
                auto* a = s ? s->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
                // PrevWork is the one difference between the two tax commands, copied into each
                // handler.
                if (const int id = L.CurrentId(); a && id > 0) a->ShowTaxData(id, 1, 0, PrevWork);
            };
        };
        x.Commands.push_back({.Name = "itemNalogLastWork",
                              .Caption = "Данные по налогам с предыдущего места работы",
                              .ShortCut = "Shift+N",
                              .Position = 4,
                              .Submenu = kReferenceData,
                              .Run = taxData(true)});
        x.Commands.push_back({.Name = "itemNalog1",
                              .Caption = "Данные по расчету налогов",
                              .ShortCut = "Ctrl+N",
                              .Position = 4,
                              .Submenu = kReferenceData,
                              .Run = taxData(false)});
    }
    x.Commands.push_back({.Name = "itemEmployeePrivileges",
                          .Caption = "Льготы сотрудника",
                          .ShortCut = "Ctrl+L",
                          .Position = 4,
                          .Submenu = kReferenceData,
                          .Run = [](TfrmAnyTableSprList& L) {
                              // The card's id goes along with the person's, so the status check of
                              // ShowEmployeePrivilegeList applies here.
                              if (const int id = fieldOf(L, "IdEmployee"); id > 0)
                                  ShowEmployeePrivilegeList(id, L.CurrentId());
                          }});
    if (TSalaryAccountsService* a = accountsService(); a && a->HasConstIOList())
        x.Commands.push_back({.Name = "itemConstIO",
                              .Caption = "Постоянные начисления/удержания",
                              .ShortCut = "Ctrl+P",
                              .Position = 6,
                              .Run = [](TfrmAnyTableSprList& L) {
                                  TSalaryAccountsService* s = accountsService();
                                  if (const int id = L.CurrentId(); s && id > 0) s->ShowConstIOList(id);
                              }});
    // SectionCode is captured by value because the window lives on after this function has
    // returned.
    x.Delete = [SectionCode](TfrmAnyTableSprList& L) { deleteKart(L, SectionCode); };
    // After a null the list is already freed, so the captions below are touched only when it came
    // up.
    if (!showPrepared(list)) return nullptr;
    if (list->itemHideStatus) list->itemHideStatus->setCaption("Скрывать ранее уволенных");
    if (list->btnShowClosed) {
        list->btnShowClosed->setCaption("Показать ранее уволенных");
        // The longer caption needs a wider button.
        if (list->tbMain) list->tbMain->arrange();
    }
    return list;
}

// Offers a single command and sets no Delete handler, unlike the two lists above.
TfrmAnyTableSprList* ShowHolidaySchedule(int IdDivision, int SectionCode) {
    if (!MainShop) return nullptr;
    TfrmAnyTableSprList* list = newDivisionList("SL_EMPLOYEEHOLIDAYNORMS", IdDivision, SectionCode, "График отпусков.");
    if (!list) return nullptr;
    list->Extension.Commands.push_back({.Name = "itemEmployeeInfo",
                                        .Caption = "Личная информация о сотруднике",
                                        .ShortCut = "Ctrl+I",
                                        .Position = 4,
                                        .Submenu = kReferenceData,
                                        .Run = [](TfrmAnyTableSprList& L) {
                                            if (const int id = fieldOf(L, "IdEmployee"); id > 0) ShowEmployeeInfo(id);
                                        }});
    return showPrepared(list);
}
