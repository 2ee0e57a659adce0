/*
 * Opens the order registers as generic table lists and supplies the handlers behind their
 * commands, status change, editing and deletion. A section code is turned into an opener, the
 * opener calls a show function, and that function fills the list's Model and Extension with
 * closures that carry the rights code. When a command runs, its handler looks at the current or
 * marked records, checks the rights, and then drives the document object owned by the orders or
 * staff service. That object is shared between commands, so a handler selects the record with
 * SetIdDocument before an operation and sets the warning flag anew. Personnel and staff orders use
 * the same handlers, and a Register value tells them which document and rights code to take.
 */
#include "salary/windows/SalaryOrderRegisters.h"

#include "core/data/AppHooks.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"
#include "salary/payroll/SalaryPersonalOrders.h"
#include "salary/payroll/SalaryStaffs.h"
#include "salary/windows/SalaryEmployeeLists.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/qxInsertRecord.h"

#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

constexpr const char* kNoRights = "Уточните свои права у администратора";

using qx::db::intOf;

// Null without a shop or without its salary object. The functions below test the result before
// they touch the order, and a non-null result also proves that MainShop is set.
TSalaryPersonalOrders* ordersService() {
    if (!MainShop) return nullptr;
    TShopSalary* salary = ShopSalary(*MainShop);
    return salary ? salary->Service<TSalaryPersonalOrders>(TSalaryServiceKind::PersonalOrders) : nullptr;
}

// Code names the section whose rights are read and N the operation within it. Without a shop the
// answer is false, so a command is refused rather than let through.
bool hasRight(int Code, int N) { return MainShop && HasAnyTableRight(*MainShop, Code, N); }

// True for section 4505 itself and for its per-division codes 4505001 to 4505999. For example
// 4505012 gives true, while 4504012 and 4506000 give false because both bounds are exclusive.
bool otherBySection(int RightsCode) {
    return RightsCode == 4505 || (RightsCode > 4505000 && RightsCode < 4506000);
}

// The register's own rights code for the commands that name 4504 or 4505.
int registerCode(int RightsCode) { return otherBySection(RightsCode) ? 4505 : 4504; }

// Splits a comma-separated list of marks into numbers, keeping their order and any duplicates.
// From "12, 7,,x9" it returns 12 and 7: the empty item is dropped, and x9 is dropped because it
// holds something other than digits. A minus sign is not a digit either, so a negative id never
// gets through.
std::vector<int> idsOf(const std::string& List) {
    std::vector<int> ids;
    std::istringstream in(List);
    for (std::string item; std::getline(in, item, ',');) {
        const std::string t = Trim(item);
        if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) ids.push_back(std::atoi(t.c_str()));
    }
    return ids;
}

// Reads the status from the database rather than from the document object, so it needs no
// SetIdDocument first. The table name comes from the document, which lets one query serve both
// registers. MainShop is used unchecked here, so call this only after a document was obtained.
int statusOf(const TSalaryDocument& Order, int Id) {
    return intOf(SelectOneValue(MainShop->DatabaseName(), "select Status from " + Order.HeaderTableName() + " where Id = :Id",
                                {{"Id", qx::db::Value(Id)}}));
}

// Whatever a command did, the list shows it afterwards, on the same record.
struct RefreshAfter {
    // The refresh sits in the destructor so that it runs on each way out after the declaration,
    // refusals included. A return above the declaration leaves the list as it was. Guards declared
    // later in the same handler are destroyed earlier, so the refresh comes after their clean-up.
    TfrmAnyTableSprList& List;
    ~RefreshAfter() { List.navBtnRefresh(); }
};

// The order object of the service, set up for a register's command.
TSalaryPersonalOrder& orderFor(TSalaryPersonalOrders& Orders, int RightsCode, bool ShowWarning) {
    // The object belongs to the service and keeps what the previous command left in it, so both
    // switches are written each time and not only when they differ from a default.
    TSalaryPersonalOrder& order = Orders.Order();
    order.DoShowWarning = ShowWarning;
    order.SetIsOtherOrder(otherBySection(RightsCode));
    return order;
}

// The counterpart of ordersService for staff orders, with the same null result when the shop or
// its salary object is absent.
TSalaryStaffs* staffService() {
    if (!MainShop) return nullptr;
    TShopSalary* salary = ShopSalary(*MainShop);
    return salary ? salary->Service<TSalaryStaffs>(TSalaryServiceKind::Staffs) : nullptr;
}

// The documents of a register and the rights code of its fixed commands.
struct Register {
    // The service's document set up for a command (null: no service).
    TSalaryDocument* (*Document)(int RightsCode, bool ShowWarning);
    // Lets a handler check a fixed command under the section's code even when the window was
    // opened from a per-division entry.
    int (*Code)(int RightsCode);
};

// Passes the absence of the service on as null, which the handlers take as a reason to do nothing.
TSalaryDocument* personalOrder(int RightsCode, bool ShowWarning) {
    TSalaryPersonalOrders* orders = ordersService();
    return orders ? &orderFor(*orders, RightsCode, ShowWarning) : nullptr;
}

// The rights code has no name because nothing in the set-up of a staff order depends on it; only
// the warning flag is set.
TSalaryDocument* staffOrder(int, bool ShowWarning) {
    TSalaryStaffs* staffs = staffService();
    if (!staffs) return nullptr;
    staffs->Order().DoShowWarning = ShowWarning;
    return &staffs->Order();
}

// Here a window opened with 4504012 checks its fixed commands under 4504, and one opened with
// 4505012 under 4505.
const Register kPersonalOrders{personalOrder, registerCode};
// Staff orders keep the code they were opened with, so the code function hands it back unchanged.
const Register kStaffOrders{staffOrder, [](int RightsCode) { return RightsCode; }};

// Switches orders between status 0 and status 1. The direction is read from the current record
// alone and then applied to the whole work list, so a mixed selection is not switched record by
// record.
void changeStatusClick(TfrmAnyTableSprList& List, int RightsCode, const Register& R) {
    const int id = List.CurrentId();
    // The document is asked for only when a record is selected, so an empty list leaves the shared
    // object untouched.
    TSalaryDocument* document = id > 0 ? R.Document(RightsCode, true) : nullptr;
    if (!document) return;
    RefreshAfter refresh{List};
    TSalaryDocument& order = *document;
    const int status = statusOf(order, id);
    // Status 2 is handled by closeOpenClick, so an order has to be opened there before it can be
    // switched here.
    if (status != 0 && status != 1) {
        ShowInfo("Для изменения статуса, документ должен быть <Черновиком> или <Чистовиком>");
        return;
    }
    // A current order in status 0 gives posting = true, which leads to right 18 and ChangeStatus1.
    // One in status 1 gives false, which leads to right 17 and ChangeStatus0.
    const bool posting = status == 0;
    // Right 4 is enough for both directions; without it the right of the particular direction is
    // needed. The check uses the code the window was opened with, not the section code of the
    // register.
    if (!hasRight(RightsCode, 4) && !hasRight(RightsCode, posting ? 18 : 17)) {
        ShowInfo(kNoRights);
        return;
    }
    const std::vector<int> work =
        List.ChooseWorkList(posting ? "Изменение статуса на <Чистовик>" : "Изменение статуса на <Черновик>");
    // The closure holds the document by reference and takes no id: the batch selects each order on
    // that same object before it calls the closure. An empty work list ends the batch at once.
    RunSalaryDocumentBatch(List, work, order, "Изменение статуса кадровых приказов",
                           "Ошибки при изменении статуса документов",
                           [&order, posting] { return posting ? order.ChangeStatus1() : order.ChangeStatus0(); });
}

// Closes or reopens orders, again with one direction for the whole work list, taken from the
// current record.
void closeOpenClick(TfrmAnyTableSprList& List, int RightsCode, const Register& R) {
    const int id = List.CurrentId();
    TSalaryDocument* document = id > 0 ? R.Document(RightsCode, true) : nullptr;
    if (!document) return;
    RefreshAfter refresh{List};
    TSalaryDocument& order = *document;
    // Only status 2 means opening. Any other status, a draft's 0 included, takes the closing way,
    // and ChangeStatus1_2 tells by its result whether the order was closed.
    const bool opening = statusOf(order, id) == 2;
    // Opening needs right 6 and closing right 5, both looked up under the register's own code,
    // unlike the status change above.
    if (!hasRight(R.Code(RightsCode), opening ? 6 : 5)) {
        ShowInfo(kNoRights);
        return;
    }
    const std::vector<int> work = List.ChooseWorkList(opening ? "Открытие документа" : "Закрытие документа");
    RunSalaryDocumentBatch(List, work, order, opening ? "Открытие кадровых приказов" : "Закрытие кадровых приказов",
                           opening ? "Ошибки при открытии документов" : "Ошибки при закрытии документов",
                           [&order, opening] { return opening ? order.ChangeStatus2_1() : order.ChangeStatus1_2(); });
}

// Deletes the current order after a question. There is no RefreshAfter here: on success the row is
// taken out of the list's data set directly, and after a refusal nothing has changed to be shown.
void deleteClick(TfrmAnyTableSprList& List, int RightsCode, const Register& R) {
    const int id = List.CurrentId();
    // The document is requested here only to learn whether the service exists; it is taken again
    // below, once the right has been checked.
    if (id <= 0 || !R.Document(RightsCode, true)) return;
    if (!hasRight(RightsCode, 3)) {
        ShowInfo(kNoRights);
        return;
    }
    TSalaryDocument& order = *R.Document(RightsCode, true);
    // Only a draft may go, so an order in status 1 has to be switched back to 0 first. The status
    // is read afresh from the database, because the row on the screen may be older.
    if (statusOf(order, id) != 0) {
        ShowInfo("Документ должен быть в статусе <Черновик>");
        return;
    }
    // The id has to be set before the question, since GetDocumentInfo describes the selected
    // document. DeleteDoc runs only after a yes because of the short-circuit.
    order.SetIdDocument(id);
    if (AskQuestion("Удаление документа", order.GetDocumentInfo() + "\r" + "Удалить документ ?") && order.DeleteDoc()) {
        // The mark is kept apart from the row. Left in place, it would still hand the id of a
        // deleted order to a later batch command.
        if (List.InsertRecord->IsMarked(id)) List.InsertRecord->UnmarkRecord(id);
        // The current row is compared with the id first, so that the row removed is the one of the
        // deleted order.
        if (List.CurrentId() == id) List.qSpr.deleteRecord();
    }
    // Reached after a refusal of the question and after a failed deletion too, so the shared
    // object does not stay on this order.
    order.SetIdDocument(0);
}

// Opens the order's card for the current record. The clean-up hangs on two guards, and their order
// of declaration matters.
void editClick(TfrmAnyTableSprList& List, int RightsCode, const Register& R) {
    const int id = List.CurrentId();
    if (id <= 0 || !R.Document(RightsCode, true)) return;
    if (!hasRight(RightsCode, 1)) {
        ShowInfo(kNoRights);
        return;
    }
    RefreshAfter refresh{List};
    TSalaryDocument& order = *R.Document(RightsCode, true);
    List.BeforeEdit();
    // Runs when the card is closed, also if editing throws. It is declared after the refresh
    // guard, so the sequence is AfterEdit, then the id back to 0, then the refresh of the list.
    struct After {
        TfrmAnyTableSprList& List;
        TSalaryDocument& Order;
        ~After() {
            List.AfterEdit();
            Order.SetIdDocument(0);
        }
    } after{List, order};
    order.SetIdDocument(id);
    order.InteractiveEditDocument();
}

void packetPrivilegesClick(TfrmAnyTableSprList& List, int RightsCode) {
    TSalaryPersonalOrders* orders = ordersService();
    const int id = List.CurrentId();
    if (!orders || id <= 0) return;
    // The privileges are written at once: the right to change the orders.
    if (!hasRight(RightsCode, 1)) {
        ShowInfo(kNoRights);
        return;
    }
    // The other-order switch is set to false directly instead of through orderFor, because this
    // command is added to the register of personnel orders only.
    TSalaryPersonalOrder& order = orders->Order();
    order.DoShowWarning = true;
    order.SetIsOtherOrder(false);
    order.SetIdDocument(id);
    order.InputPrivilegesByDoc();
    order.SetIdDocument(0);
}

// Splits the current order by its rows. It works on the personal order type itself, since Register
// hands out just the common base of the documents.
void splitByRowsClick(TfrmAnyTableSprList& List, int RightsCode) {
    TSalaryPersonalOrders* orders = ordersService();
    if (!orders) return;
    // Checked under 4504 and not under the window's code, in line with the rights declared for the
    // menu item.
    if (!hasRight(4504, 2) || !hasRight(4504, 1)) {
        ShowInfo(kNoRights);
        return;
    }
    const int id = List.CurrentId();
    if (id <= 0) {
        ShowInfo("Не найден документ для построчного разделения");
        return;
    }
    const int answer = AnyDialog("Построчное разделение документов",
                                 "При запуске изменять даты документа на дату вступления приказа в действие?",
                                 "!Изменять,Не изменять,?Отмена(bkCancel)");
    // Answer 1 is the first button, which moves the document date to the date the order takes
    // effect, and 2 splits without touching dates. Anything else is a cancel, and it leaves before
    // the refresh guard exists.
    if (answer != 1 && answer != 2) return;
    RefreshAfter refresh{List};
    TSalaryPersonalOrder& order = orderFor(*orders, RightsCode, true);
    order.SetIdDocument(id);
    order.SplitByRows(answer == 1);
    order.SetIdDocument(0);
    order.DoShowWarning = true;
}

// Merges the marked orders into the current one. The current record is the target and has to be
// among the marked ones itself.
void mergeClick(TfrmAnyTableSprList& List, int RightsCode, const Register& R) {
    if (!R.Document(RightsCode, true)) return;
    // The absorbed orders are deleted: the right to delete as well.
    if (!hasRight(R.Code(RightsCode), 1) || !hasRight(R.Code(RightsCode), 3)) {
        ShowInfo(kNoRights);
        return;
    }
    RefreshAfter refresh{List};
    TSalaryDocument& order = *R.Document(RightsCode, true);
    // From here on each exit clears the marks, releases the document and turns warnings back on.
    // This includes the two refusals and a No to the question, so the marks have to be set again
    // for another attempt.
    struct After {
        TfrmAnyTableSprList& List;
        TSalaryDocument& Order;
        ~After() {
            Order.SetIdDocument(0);
            Order.DoShowWarning = true;
            List.InsertRecord->UnmarkAll();
        }
    } after{List, order};
    const int id = List.CurrentId();
    const std::string marked = List.InsertRecord->GetMarkedList();
    const std::vector<int> ids = idsOf(marked);
    // With 5, 8 and 11 marked, the current order 8 is accepted as the target and 9 is refused. An
    // id of 0 is let past this test because it has a message of its own below.
    if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ShowInfo("Документ, в который объединятся отмеченный список, должен быть среди отмеченных");
        return;
    }
    if (id == 0) {
        ShowInfo("Не найдено документа, в который объединятся отмеченный список");
        return;
    }
    if (AnyDialog("Объединение документов", "Запустить процедуру объединения документов?", "!Да,?Нет(bkCancel)") != 1)
        return;
    // The target is selected first. The list is passed on as the original text, so it contains the
    // target's id as well as the ids to be absorbed.
    order.SetIdDocument(id);
    order.MergeDocuments(marked);
}

// Deletes the marked orders in one run. The document is taken with warnings off, because failures
// are gathered and shown together at the end.
void packetDeleteClick(TfrmAnyTableSprList& List, int RightsCode, const Register& R) {
    if (!R.Document(RightsCode, false)) return;
    if (!hasRight(R.Code(RightsCode), 3)) {
        ShowInfo(kNoRights);
        return;
    }
    const int count = List.InsertRecord->GetMarkedCount();
    if (count == 0) {
        ShowInfo("Не найдено отмеченных документов для удаления");
        return;
    }
    // Asked before the refresh guard is created, so a No leaves the list and its marks alone.
    if (!AskQuestion("Пакетное удаление документов", "Удалить " + std::to_string(count) + " документов?")) return;
    RefreshAfter refresh{List};
    TSalaryDocument& order = *R.Document(RightsCode, false);
    std::vector<int> ids = idsOf(List.InsertRecord->GetMarkedList());
    // Even one marked order goes through the batch: no box of its own.
    std::vector<std::string> errors;
    std::unique_ptr<TProgressForm> progress = std::make_unique<TProgressForm>();
    progress->Caption = "Удаление кадровых приказов";
    progress->ShowTime = true;
    progress->SetMaxValue(int(ids.size()));
    progress->Show();
    int done = 0;
    // Goes from the last id to the first while the position counts upwards: for 5, 8 and 11 the
    // order 11 is deleted at position 1 and the order 5 at position 3.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        progress->SetPosition(++done);
        order.SetIdDocument(*it);
        // Taken before the deletion, while the order still exists and can be described in an error
        // line.
        const std::string info = order.GetDocumentInfo();
        if (order.DeleteDoc()) {
            // The ids were copied out beforehand, so unmarking does not disturb the loop. Orders
            // that failed keep their marks, and the user can run the command on them again.
            if (List.InsertRecord->IsMarked(*it)) List.InsertRecord->UnmarkRecord(*it);
        } else {
            errors.push_back(info + ": " + order.ErrorMessage);
        }
    }
    // The progress window is destroyed before the list of errors opens, so that the two do not
    // stand on the screen together.
    progress.reset();
    order.SetIdDocument(0);
    order.DoShowWarning = true;
    if (!errors.empty()) ShowInfoMemo(errors, "Ошибки при удалении документов");
}

// Splits the current staff order by its rows. It takes TSalaryStaff from the service because
// SplitDocument is called on that type and not on the base that Register provides.
void staffSplitClick(TfrmAnyTableSprList& List, int RightsCode) {
    TSalaryStaffs* staffs = staffService();
    if (!staffs) return;
    if (!hasRight(RightsCode, 2) || !hasRight(RightsCode, 1)) {
        ShowInfo(kNoRights);
        return;
    }
    const int id = List.CurrentId();
    if (id <= 0) {
        ShowInfo("Не найдено отмеченных документов для построчного разделения");
        return;
    }
    if (!AskQuestion("Построчное разделение документов", "Запускать?")) return;
    RefreshAfter refresh{List};
    TSalaryStaff& order = staffs->Order();
    order.DoShowWarning = true;
    order.SetIdDocument(id);
    order.SplitDocument();
    // Empties the whole document instead of only resetting its id, as the other handlers do.
    order.Clear();
    order.DoShowWarning = true;
}

// Gives an empty string for an unknown division or a null name, so the caption then ends after its
// fixed part. MainShop must be set, which showRegister checks beforehand.
std::string divisionName(int IdDivision) {
    const qx::db::Value v = SelectOneValue(MainShop->DatabaseName(), "select Name from sl_DivisionList where Id = :Id",
                                           {{"Id", qx::db::Value(IdDivision)}});
    return v.isNull() || v.isUnassigned() ? std::string() : Trim(v.asString());
}

// Selects the table, the caption and the commands in showRegister. Past differs most: its list
// gets none of the commands or handlers attached here.
enum class RegisterKind { Orders, Other, Past };

// Builds one of the three registers of personnel orders, from the definition of its table to the
// shown window. The caller gets null when the service is absent or the list does not become ready.
TfrmAnyTableSprList* showRegister(RegisterKind Kind, int IdDivision, int RightsCode) {
    TSalaryPersonalOrders* orders = ordersService();
    if (!orders || !MainShop) return nullptr;
    const char* table = Kind == RegisterKind::Orders  ? "SL_PERSONALORDERLIST"
                        : Kind == RegisterKind::Other ? "SL_POTHERORDERLIST"
                                                      : "SL_PORDER0";
    const int definition = AnyTableIdByName(table);
    TAnyTableDefinition def;
    // The filter below has to name the table by the alias that its definition uses. The table name
    // serves instead when there is no definition or its alias is empty.
    const std::string alias =
        definition > 0 && ReadAnyTableDefinition(definition, def) && !def.AliasName.empty() ? def.AliasName : table;
    TfrmAnyTableSprList* list = NewAnyTableSprList(definition, RightsCode);
    TAnyTableListModel& m = list->Model;
    const char* caption = Kind == RegisterKind::Orders  ? "Реестр кадровых приказов. "
                          : Kind == RegisterKind::Other ? "Реестр прочих кадровых приказов. "
                                                        : "Реестр кадровых приказов прошлого периода. ";
    // For division 7 the filter becomes the alias followed by ".IdDivision=7", and the division's
    // name is added to the caption. With 0 there is no filter, so orders of all divisions appear
    // under the definition's own caption.
    if (IdDivision > 0) {
        m.SystemFilterText = alias + ".IdDivision=" + std::to_string(IdDivision);
        m.CaptionOverride = caption + divisionName(IdDivision);
    }
    // Passed even without a division, in which case the parameter reads "IdDivision=0".
    m.Params = {"IdDivision=" + std::to_string(IdDivision)};
    m.HideStatus = true;
    if (Kind != RegisterKind::Past) {
        const int code = Kind == RegisterKind::Orders ? 4504 : 4505;
        TAnyTableListExtension& x = list->Extension;
        x.ViewCaption = "Просмотр документа";
        // Binds a handler to the rights code. Both are captured by value, because the closure is
        // kept in the list's extension and is called long after this function has returned.
        auto run = [RightsCode](void (*Handler)(TfrmAnyTableSprList&, int)) {
            return [Handler, RightsCode](TfrmAnyTableSprList& L) { Handler(L, RightsCode); };
        };
        // Does the same for handlers that also need a Register. kPersonalOrders is a constant of
        // the namespace, so it needs no capture.
        auto runOn = [RightsCode](void (*Handler)(TfrmAnyTableSprList&, int, const Register&)) {
            return [Handler, RightsCode](TfrmAnyTableSprList& L) { Handler(L, RightsCode, kPersonalOrders); };
        };
        if (Kind == RegisterKind::Orders) {
            x.Commands.push_back({.Name = "itemPacketPrivileges",
                                  .Caption = "Пакетный ввод льгот сотрудников",
                                  .ShortCut = "Shift+L",
                                  .Position = 6,
                                  .Rights = {.AllOf = {1}},
                                  .Run = run(packetPrivilegesClick)});
            x.Commands.push_back({.Name = "itemSplitByRows",
                                  .Caption = "Построчное разделение документов",
                                  .Position = 11,
                                  .Rights = {.Task = 4504, .AllOf = {1, 2}},
                                  .Run = run(splitByRowsClick)});
            x.Commands.push_back({.Name = "itemMergeDocuments",
                                  .Caption = "Обединение документов",
                                  .Position = 12,
                                  .Rights = {.Task = 4504, .AllOf = {1, 3}},
                                  .Run = runOn(mergeClick)});
        }
        // In the register of personnel orders position 12 belongs to the merge command, so
        // deletion stands at 13 there. The other orders have no merging, and deletion takes 12.
        x.Commands.push_back({.Name = "itemPacketDelete",
                              .Caption = "Пакетное удаление документов",
                              .ShortCut = "Ctrl+Del",
                              .Position = Kind == RegisterKind::Orders ? 13 : 12,
                              .Rights = {.Task = code, .AllOf = {3}},
                              .Run = runOn(packetDeleteClick)});
        x.Commands.push_back({.Name = "itemCloseOpen",
                              .Caption = "Закрытие (открытие) документов",
                              .ShortCut = "Shift+Enter",
                              .Position = 4,
                              .Rights = {.Task = code, .AnyOf = {5, 6}},
                              .Run = runOn(closeOpenClick)});
        x.Status = runOn(changeStatusClick);
        // Names right 4 only. changeStatusClick makes its own check and accepts 17 or 18 for a
        // single direction as well.
        x.StatusRights = {.Task = Kind == RegisterKind::Orders ? 4504 : 0, .AnyOf = {4}};
        x.Edit = runOn(editClick);
        x.Delete = runOn(deleteClick);
    }
    // The model and the extension are complete by now, since InitList prepares the list from them.
    // If it fails, the window is freed here because nobody else holds it yet.
    list->InitList();
    if (!list->Ready()) {
        list->free();
        return nullptr;
    }
    AnyTableSprListWindow = list;
    list->show();
    return list;
}

} // namespace

// The service is requested only to see that it exists; the list itself is built from the table
// definition and the division.
TfrmAnyTableSprList* ShowStaffList(int IdDivision, int RightsCode) {
    if (!staffService() || !MainShop) return nullptr;
    return ShowSalaryList(NewSalaryDivisionList("SL_STAFFLIST", IdDivision, RightsCode, "Штатное расписание."));
}

TfrmAnyTableSprList* ShowStaffOrders(int IdDivision, int RightsCode) {
    TSalaryStaffs* staffs = staffService();
    if (!staffs || !MainShop) return nullptr;
    if (staffs->UseStaffOrders == 0) {
        ShowInfo("Кадровые приказы запрещены к использованию (Настройка в <Общих параметрах системы>)");
        return nullptr;
    }
    TfrmAnyTableSprList* list =
        NewSalaryDivisionList("SL_STAFFORDERLIST", IdDivision, RightsCode, "Приказы по штатному расписанию.");
    if (!list) return nullptr;
    // Without a division the definition's own caption.
    if (IdDivision <= 0) list->Model.CaptionOverride.clear();
    list->Model.HideStatus = true;
    list->Model.DocumentMode = true;
    TAnyTableListExtension& x = list->Extension;
    x.ViewCaption = "Просмотр документа";
    // The same handlers as for personnel orders, bound to kStaffOrders, so they work on the staff
    // service's document and leave the rights code as it is.
    auto runOn = [RightsCode](void (*Handler)(TfrmAnyTableSprList&, int, const Register&)) {
        return [Handler, RightsCode](TfrmAnyTableSprList& L) { Handler(L, RightsCode, kStaffOrders); };
    };
    // Needs a closure of its own, because staffSplitClick takes no Register and does not fit
    // runOn.
    x.Commands.push_back({.Name = "itemSplitByRows",
                          .Caption = "Построчное разделение документов",
                          .Position = 11,
                          .Rights = {.Task = 4506, .AllOf = {1, 2}},
                          .Run = [RightsCode](TfrmAnyTableSprList& L) { staffSplitClick(L, RightsCode); }});
    x.Commands.push_back({.Name = "itemMergeDocuments",
                          .Caption = "Объединение документов",
                          .Position = 12,
                          .Rights = {.Task = 4506, .AllOf = {1, 3}},
                          .Run = runOn(mergeClick)});
    x.Commands.push_back({.Name = "itemPacketDelete",
                          .Caption = "Пакетное удаление документов",
                          .ShortCut = "Ctrl+Del",
                          .Position = 13,
                          .Rights = {.Task = 4506, .AllOf = {3}},
                          .Run = runOn(packetDeleteClick)});
    x.Commands.push_back({.Name = "itemCloseOpen",
                          .Caption = "Закрытие (открытие) документов",
                          .ShortCut = "Shift+Enter",
                          .Position = 4,
                          .Rights = {.Task = 4506, .AnyOf = {5, 6}},
                          .Run = runOn(closeOpenClick)});
    x.Status = runOn(changeStatusClick);
    x.StatusRights = {.Task = 4506, .AnyOf = {4}};
    x.Edit = runOn(editClick);
    x.Delete = runOn(deleteClick);
    return ShowSalaryList(list);
}

void RunSalaryDocumentBatch(TfrmAnyTableSprList& List, const std::vector<int>& Ids, TSalaryDocument& Document,
                            const std::string& ProgressCaption, const std::string& ErrorsCaption,
                            const std::function<bool()>& Operation) {
    // Covers a work list the user left empty: no progress window appears and the document is not
    // touched.
    if (Ids.empty()) return;
    // A single order is run with its own warnings on, so the result of Operation is not used,
    // nothing is collected, and a mark on that order stays.
    if (Ids.size() == 1) {
        Document.DoShowWarning = true;
        Document.SetIdDocument(Ids.front());
        Operation();
        return;
    }
    auto progress = std::make_unique<TProgressForm>();
    progress->Caption = ProgressCaption;
    progress->ShowTime = true;
    progress->SetMaxValue(int(Ids.size()));
    progress->Show();
    // With warnings on, each failing order would stop the run with a box. The flag stays off after
    // the loop, and a handler sets it again when it takes the document for its next command.
    Document.DoShowWarning = false;
    std::vector<std::string> errors;
    int done = 0;
    // For ids 5, 8 and 11 the run goes 11, 8, 5. The counter moves before the id is examined, so
    // skipped ids count too and the bar still reaches its maximum of 3.
    for (auto it = Ids.rbegin(); it != Ids.rend(); ++it) {
        progress->SetPosition(++done);
        // An id that is zero or negative is passed over without a line in the list of errors.
        if (*it <= 0) continue;
        Document.SetIdDocument(*it);
        if (Operation()) {
            if (List.InsertRecord->IsMarked(*it)) List.InsertRecord->UnmarkRecord(*it);
        } else {
            // The description can be read after the operation here, because a status change leaves
            // the order in place, unlike a deletion.
            errors.push_back(Document.GetDocumentInfo() + ": " + Document.ErrorMessage);
        }
    }
    progress.reset();
    if (!errors.empty()) ShowInfoMemo(errors, ErrorsCaption);
}

void ShowOrderEmployeePrivileges(const std::vector<int>& Employees) {
    const int id = AnyTableIdByName("SL_EMPLOYEEPRIVILEGE");
    if (id <= 0) return;
    TAnyTableDefinition def;
    const std::string alias = ReadAnyTableDefinition(id, def) && !def.AliasName.empty() ? def.AliasName
                                                                                         : "SL_EMPLOYEEPRIVILEGE";
    TfrmAnyTableSprList* list = NewAnyTableSprList(id);
    // Frees the form on both ways out, after the modal window closes and when the list does not
    // become ready.
    struct Free {
        TfrmAnyTableSprList* form;
        ~Free() { form->free(); }
    } freeAfter{list};
    // The ids are integers of the order's rows.
    std::string in;
    for (int e : Employees) in += (in.empty() ? "" : ",") + std::to_string(e);
    // Employees 3 and 9 give "in (3,9)". For an empty vector a 0 is put in, because SQL does not
    // accept empty brackets after "in".
    list->Model.SystemFilterText = alias + ".IdEmployee in (" + (in.empty() ? "0" : in) + ")";
    list->InitList();
    if (!list->Ready()) return;
    list->showModal();
}

TfrmAnyTableSprList* ShowPersonalOrders(int IdDivision, int RightsCode) {
    return showRegister(RegisterKind::Orders, IdDivision, RightsCode);
}

TfrmAnyTableSprList* ShowOtherOrders(int IdDivision, int RightsCode) {
    return showRegister(RegisterKind::Other, IdDivision, RightsCode);
}

TfrmAnyTableSprList* ShowPastOrders(int IdDivision, int RightsCode) {
    return showRegister(RegisterKind::Past, IdDivision, RightsCode);
}

// Maps a section code to a closure that opens its window. A request with code 4504012 and Id1 = 12
// calls the function with division 12 and that code, while plain 4504 passes division 0 whatever
// Id1 holds. The staff schedule 4207 is opened with rights code 4204.
TSectionOpener SalarySectionOpener(int Code) {
    // The functions assigned below share one signature, division and rights code. Sections that do
    // not fit it, 4206, 4201 and 4202, return closures of their own.
    TfrmAnyTableSprList* (*show)(int, int) = nullptr;
    if (Code == 4504) show = ShowPersonalOrders;
    else if (Code == 4505) show = ShowOtherOrders;
    else if (Code == 4510) show = ShowPastOrders;
    else if (Code == 4204) show = ShowEmployeeKarts;
    else if (Code == 4509) show = ShowHolidaySchedule;
    else if (Code == 4207) show = ShowStaffList;
    else if (Code == 4506) show = ShowStaffOrders;
    else if (Code == 4206) return [](const TSectionRequest&) { ShowEmployeeList(); };
    else if (Code == 4201 || Code == 4202)
        return [Code](const TSectionRequest&) {
            // The shop is looked up when the section is opened, not when the opener is made, so
            // the closure stays usable if the shop is set later. Code 4201 passes "+" and 4202
            // passes "-".
            if (TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr)
                salary->ShowIOTableIn(Code == 4201 ? "+" : "-");
        };
    // An empty opener for an unknown code; the caller has to test it before calling, since calling
    // an empty std::function throws.
    if (!show) return {};
    // A per-division entry opens the register of the division of its row.
    // The staff schedule as a whole is kept with the rights of the card index.
    return [show](const TSectionRequest& R) { show(R.Code > 100000 ? R.Id1 : 0, R.Code == 4207 ? 4204 : R.Code); };
}
