/*
 * Lists, deletes and turns into trade documents the picking and receiving orders of the warehouse,
 * with both kinds running through the same code. The entry points pass kOrders or kIncomings, and
 * that table of names decides which tables, columns and list definitions the helpers work on. A
 * list window opened by showList calls back into deletion and document making from its commands.
 * Those two exclude each other by locking the order's header row through
 * LockedStoreHouseOrderStatus inside their transactions, before they touch the rows that link an
 * order to its documents.
 */
#include "logistics/ShopStoreHouse.h"

#include "core/data/CheckedProcedureName.h"
#include "core/data/CommonSql.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "logistics/StoreHouseSpr.h"
#include "platform/ui/Containers.h"
#include "references/AnyTableList.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <optional>

namespace {

// The names that differ between picking and receiving orders.
struct OrderTables {
    // Besides naming the table in SQL, this is the name under which deleteOrder takes the document
    // lock and writes the log entry.
    const char* Header;
    const char* Parts;
    const char* Rows;
    const char* Key;         // the rows' and parts' column of the header
    const char* KindField;   // the header's kind
    // showList appends the kind to it: for picking orders of kind 3 it looks for STHORDRS_3 first
    // and then for STHORDRS.
    const char* Alias;       // the general list's definition
    const char* DeleteCaption;
};

// The values are positional. As all members have the same type, the compiler would not notice two
// of them swapped, so a new member must be added at the same place in both tables.
constexpr OrderTables kOrders{"STOREHOUSE_ORDERS", "STOREHOUSE_ORDERPARTS", "STOREHOUSE_ORDERROWS", "IdOrder",
                              "IdOrderType", "STHORDRS", "Удаление распоряжения  на сборку"};
constexpr OrderTables kIncomings{"STOREHOUSE_INCOMINGS", "STOREHOUSE_INCOMINGPARTS", "STOREHOUSE_INCOMINGROWS",
                                 "IdIncoming", "IdIncomingType", "STHINCOMS", "Удаление рспоряжения  на приемку"};

qx::db::Value idValue(int Id) { return qx::db::Value(Id); }

// Posted and closed orders are kept, as the generic deletion keeps every
// record that is no draft.
constexpr const char* kDraftsOnly = "Удалять можно только распоряжение в статусе <Черновик>";
constexpr const char* kDocumentsMade = "По распоряжению сформированы документы. Удаление запрещено";

// Also the refusal text of the locked read, so a missing order gives the same message before the
// lock and under it.
std::string notFound(int Id) { return "Распоряжение (Id=" + std::to_string(Id) + ") не найдено"; }

// The documents made from an order that are still there: rows whose
// IDCHILDROW reaches a document row of a living header.
int64_t madeDocuments(const OrderTables& T, int Id) {
    // Counts linked rows, not documents: if three of five rows lead to two living documents, the
    // result is 3, and the callers just compare it with 0. The condition m.id > 0 drops the rows
    // for which the outer joins found no header, so links to documents deleted since do not count.
    return SelectOneValue(MainConnectionName,
                          std::string("select count(m.id) from ") + T.Rows +
                              " r left outer join doc d on d.id = r.IDCHILDROW "
                              " left outer join main m on m.id = d.IdDoc "
                              " where r." + T.Key + " = :Id and m.id > 0",
                          {{"Id", idValue(Id)}})
        .asInt64();
}

// Checks twice: first without a lock, to give an early reason and to ask the user, then again
// inside the transaction that deletes. ErrorText stays empty when false comes from a declined
// question or from LockDoc.
bool deleteOrder(TShop& Shop, const OrderTables& T, int Id, bool Ask, std::string& ErrorText) {
    ErrorText.clear();
    try {
        const TSelectedRows head = SelectRows(MainConnectionName,
                                              std::string("select * from ") + T.Header + " where Id = :IdOrder",
                                              {{"IdOrder", idValue(Id)}});
        if (head.Empty()) {
            ErrorText = notFound(Id);
            return false;
        }
        if (madeDocuments(T, Id) > 0) {
            ErrorText = kDocumentsMade;
            return false;
        }
        // A null status counts as a draft, as in LockedStoreHouseOrderStatus: null and 0 pass, 1
        // is refused.
        const qx::db::Value status = head.Field(0, "STATUS");
        if (!status.isNull() && status.asInt64() > 0) {
            ErrorText = kDraftsOnly;
            return false;
        }
        // Asked before LockDoc, so this function holds no lock while the dialog waits for an
        // answer.
        if (Ask) {
            const qx::db::Value date = head.Field(0, "DATEDOC");
            const std::string text = "Удалять распоряжение № " + Trim(head.Field(0, "NDOC").asString()) + " от " +
                                     (date.isNull() ? std::string() : FormatDateTime("dd.mm.yyyy", date.asDateTime())) +
                                     "?";
            if (!AskQuestion(T.DeleteCaption, text)) return false;
        }
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    // From here on both ways out, the commit and the exception, must go through UnLockDoc.
    if (!Shop.LockDoc(T.Header, Id, true, 0)) return false;
    try {
        TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
        OwnGlobalTransaction tx(conn);
        // What was read above is older than the lock: the order may have
        // been posted or its documents made on another workstation since,
        // and its rows are what links those documents to it. Read again
        // under the header's lock, which both of them take.
        if (LockedStoreHouseOrderStatus(conn, T.Header, Id) > 0) throw TStateRefused(kDraftsOnly);
        // Throwing rather than returning sends the refusal through the catch below, which releases
        // the document lock and hands the text over in ErrorText.
        if (madeDocuments(T, Id) > 0) throw TStateRefused(kDocumentsMade);
        const TSqlParamValues p{{"Id", idValue(Id)}};
        // Parts and rows go before the header they point to through T.Key. The three deletions
        // share one transaction, so the order disappears as a whole.
        ExecStatement(MainConnectionName, std::string("delete from ") + T.Parts + " where " + T.Key + " = :Id", p);
        ExecStatement(MainConnectionName, std::string("delete from ") + T.Rows + " where " + T.Key + " = :Id", p);
        ExecStatement(MainConnectionName, std::string("delete from ") + T.Header + " where Id = :Id", p);
        if (Shop.User) Shop.User->WriteDocAction(0, Id, 3, T.Header, "", 0);
        tx.commit();
    } catch (const std::exception& e) {
        // tx belongs to the try block and is already destroyed here, so the document lock is given
        // up after the transaction has ended.
        Shop.UnLockDoc(T.Header, Id);
        ErrorText = e.what();
        return false;
    }
    Shop.UnLockDoc(T.Header, Id);
    return true;
}

// Without MainShop or its settings the answer is false, which makes makeDocs skip the optional
// check.
bool settingFlag(const char* Key, const char* Caption) {
    TcsCommonSetting* s = MainShop ? MainShop->csCommonSetting : nullptr;
    return s && s->ReadBool("ЛОГИСТИКА", Key, false, Caption);
}

// The before-script of making documents: it sees the order in IdRecord and
// IdOrder; a failure or an ErrorMessage it leaves stops the making.
bool runBeforeScript(int IdScript, int IdOrder) {
    if (IdScript <= 0 || !MainShop) return true;
    MainShop->SetConst("IdRecord", Variant(IdOrder));
    MainShop->SetConst("IdOrder", Variant(IdOrder));
    // Cleared before the run because it is read back afterwards: a message left by an earlier
    // script would otherwise stop this making.
    MainShop->SetConst("ErrorMessage", Variant(std::string()));
    ReportVariables().Set("IdRecord", Variant(IdOrder));
    ReportVariables().Set("IdOrder", Variant(IdOrder));
    std::string errors;
    // An empty runner counts as a failed run, so the making stops instead of going on without the
    // script the settings name.
    const bool ran = StoreHouseScriptRunner() ? StoreHouseScriptRunner()(IdScript, errors) : false;
    if (!ran) {
        ShowError(Trim(errors).empty() ? "Ошибка выполнения скрипта (Id=" + std::to_string(IdScript) + ")" : errors);
        return false;
    }
    // A script can run to its end and still stop the making by leaving a message here; one made of
    // blanks does not count.
    const std::string message = MainShop->GetConst("ErrorMessage").asString();
    if (!Trim(message).empty()) {
        ShowError(message);
        return false;
    }
    return true;
}

// Passes its gates in a fixed order: workers, box counts, before-script, procedure name, then the
// transaction. An Id of 0 or less gives -1 without a message. A result of 0 is no failure: the
// procedure ran and reported no documents.
int makeDocs(const OrderTables& T, int Id, const std::string& Procedure, int IdScript) {
    if (Id <= 0) return -1;
    const TSqlParamValues p{{"IdOrder", idValue(Id)}};
    // The query runs only when the setting is on. Null and 0 both mean no worker: parts with
    // workers 7, 0 and null give 2, which stops the making. An order without parts gives 0 and
    // passes.
    if (settingFlag("CheckWorkerInParts", "Перед формированием накладных проверить сборщика") &&
        SelectOneValue(MainConnectionName,
                       std::string("select count(id) as cnt from ") + T.Parts + " where " + T.Key +
                           " = :IdOrder and coalesce(idworker,0)=0",
                       p)
                .asInt64() > 0) {
        ShowError("В сборочных частях не указан сборщик");
        return -1;
    }
    // The boxes are counted per part: a part without its count stops.
    if (settingFlag("CheckQuantityPack", "Перед формированием накладных проверить кол. мест") &&
        SelectOneValue(MainConnectionName,
                       std::string("select count(id) as cnt from ") + T.Parts + " where " + T.Key +
                           " = :IdOrder and coalesce(QuantityPack,0)=0",
                       p)
                .asInt64() > 0) {
        ShowError("В сборочных частях не указано количество мест");
        return -1;
    }
    if (!runBeforeScript(IdScript, Id)) return -1;
    // A procedure name cannot be a bound parameter and is spliced into the SQL below, so the
    // checked name goes there and the raw setting text appears just in the message.
    const std::optional<std::string> proc = CheckedProcedureName(Procedure);
    if (!proc) {
        ShowError("Процедура <" + Procedure + "> не найдена в базе данных");
        return -1;
    }
    int64_t count = 0;
    try {
        TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
        OwnGlobalTransaction tx(conn);
        // The header held while the rows are linked to what is made: a
        // deletion of the order on another workstation waits, then finds
        // the documents.
        LockedStoreHouseOrderStatus(conn, T.Header, Id);
        // Selecting from the procedure is what runs it: the documents are made while it executes,
        // and CountDoc tells how many.
        count = SelectOneValue(MainConnectionName, "select CountDoc from " + *proc + "(:IdOrder, 1)", p).asInt64();
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return -1;
    }
    // Shown after tx has left its scope, so the header is not kept locked while the message is
    // open.
    ShowInfo("Cформировано документов: " + std::to_string(count));
    return static_cast<int>(count);
}

// Gives 0 when no definition has the alias and the lowest Id when several do. Only the column is
// upper-cased, so Alias must be passed in upper case.
int definitionByAlias(const std::string& Alias) {
    const qx::db::Value v = SelectOneValue(
        MainConnectionName, "select first 1 Id from DefineSprInAnyTable where Upper(AliasName) = :Alias order by Id",
        {{"Alias", qx::db::Value(Alias)}});
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

// The list of the orders of one kind: the kind's own definition, or the
// general one filtered by the kind for a kind newer than the install.
TfrmAnyTableSprList* showList(TShop& Shop, const OrderTables& T, bool Picking, int KindId, int RightsCode,
                              int ListParam) {
    int id = KindId > 0 ? definitionByAlias(std::string(T.Alias) + "_" + std::to_string(KindId)) : 0;
    if (id <= 0) id = definitionByAlias(T.Alias);
    TfrmAnyTableSprList* list = NewAnyTableSprList(id, RightsCode);
    TAnyTableListModel& m = list->Model;
    // Set for the kind's own definition as well, so the list is limited to the kind whichever
    // definition was found.
    if (KindId > 0) m.SystemFilterText = std::string(T.KindField) + "=" + std::to_string(KindId);
    m.DocumentMode = true;
    m.Params = {"IdTypeSpr=" + std::to_string(ListParam), std::string(T.KindField) + "=" + std::to_string(KindId)};
    if (id > 0) {
        const qx::db::Value name = SelectOneValue(MainConnectionName, "Select Name from DEFINESPRINANYTABLE where id = :Id",
                                                  {{"Id", idValue(id)}});
        if (!name.isNull()) m.CaptionOverride = Trim(name.asString());
    }
    TAnyTableListExtension& x = list->Extension;
    x.ViewCaption = "Просмотр документа";
    x.Commands.push_back({.Name = "itemMakeDocs",
                          .Caption = "Сформировать документы",
                          .ShortCut = "Ctrl+I",
                          .Position = 3,
                          .BarButton = true,
                          .Hint = "Сформировать документы (Ctrl+I)",
                          .Run = [Picking](TfrmAnyTableSprList& L) {
                              const int current = L.CurrentId();
                              if (current <= 0) return;
                              if (Picking) MakeDocsByOrder(current);
                              else MakeDocsByIncoming(current);
                              L.navBtnRefresh();
                          }});
    // The window is modeless and captures Shop by reference, so Shop must outlive it. The service
    // is fetched at each call because ShopStoreHouse drops it once the logistics are switched off.
    x.Delete = [&Shop, Picking](TfrmAnyTableSprList& L) {
        const int current = L.CurrentId();
        if (current <= 0) return;
        if (!L.Model.HasRight(3)) {
            ShowInfo("Уточните свои права у администратора");
            return;
        }
        TShopStoreHouse* service = ShopStoreHouse(Shop);
        if (!service) return;
        std::string error;
        const bool done = Picking ? service->DeleteOrder(current, true, error) : service->DeleteIncoming(current, true, error);
        if (done) L.navBtnRefresh();
        else if (!error.empty()) ShowError(error);
    };
    list->InitList();
    if (!list->Ready()) {
        // A list that is not ready is freed here and never reaches AnyTableSprListWindow.
        list->free();
        return nullptr;
    }
    // Orders are made from documents by the register's commands; the order
    // window opens existing ones only.
    list->Model.Def.RestrictAdd = true;
    for (qx::ui::ToolButton* b : {list->btnInsert, list->btnCopy}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
    AnyTableSprListWindow = list;
    list->show();
    return list;
}

} // namespace

int LockedStoreHouseOrderStatus(TqxSqlConnection& Conn, const std::string& Header, int IdOrder) {
    // Allows stays empty because the status is not judged here; the caller compares the returned
    // number itself.
    const TSelectedRows head = RequireLockedState(Conn, {.Table = Header,
                                                         .KeyColumn = "Id",
                                                         .Key = idValue(IdOrder),
                                                         .Columns = "Status",
                                                         .Allows = {},
                                                         .Refusal = notFound(IdOrder),
                                                         .Busy = {}});
    const qx::db::Value status = head.First("Status");
    return status.isNull() ? 0 : static_cast<int>(status.asInt64());
}

TShopStoreHouse::TShopStoreHouse(TShop& Shop) : shop_(Shop) {}

bool TShopStoreHouse::InstallReferences() { return CreateStoreHouseSpr(shop_); }

bool TShopStoreHouse::InstallTerminalReferences() { return CreateTerminalSpr(shop_); }

TfrmAnyTableSprList* TShopStoreHouse::ShowOrderList(int KindId, int RightsCode, int ListParam) {
    // The flag must agree with the table, since the window's commands choose between picking and
    // receiving by the flag alone.
    return showList(shop_, kOrders, true, KindId, RightsCode, ListParam);
}

TfrmAnyTableSprList* TShopStoreHouse::ShowIncomingList(int KindId, int RightsCode, int ListParam) {
    return showList(shop_, kIncomings, false, KindId, RightsCode, ListParam);
}

bool TShopStoreHouse::DeleteOrder(int IdOrder, bool Ask, std::string& ErrorText) {
    return deleteOrder(shop_, kOrders, IdOrder, Ask, ErrorText);
}

bool TShopStoreHouse::DeleteIncoming(int IdIncoming, bool Ask, std::string& ErrorText) {
    return deleteOrder(shop_, kIncomings, IdIncoming, Ask, ErrorText);
}

TShopStoreHouse* ShopStoreHouse(TShop& Shop) {
    if (!Shop.UseStoreHouse) {
        Shop.Services.Attach<TShopStoreHouse>(nullptr);
        return nullptr;
    }
    return &Shop.Service<TShopStoreHouse>();
}

std::function<bool(int IdScript, std::string& Errors)>& StoreHouseScriptRunner() {
    // Built at the first call and handed out by reference, so assigning to the result replaces the
    // runner for the whole program.
    static std::function<bool(int, std::string&)> runner = [](int IdScript, std::string& Errors) {
        if (!MainShop) return false;
        TcsScripter& scripter = MainShop->scripter();
        const bool ok = scripter.RunScriptByIdEx(IdScript, false);
        if (!ok) Errors = scripter.ErrorMessage;
        return ok;
    };
    return runner;
}

int MakeDocsByOrder(int IdOrder) {
    TcsCommonSetting* s = MainShop ? MainShop->csCommonSetting : nullptr;
    // Preset so that the default name stands when there are no settings to read.
    std::string procedure = "STOREHOUSE_MAKEDOC";
    int script = 0;
    if (s) {
        s->ReadString("ЛОГИСТИКА", "PROCEDURE_MakeDoc", procedure, "STOREHOUSE_MAKEDOC",
                      "Наименование процедуры для создания документов по распоряжению");
        script = s->ReadInteger("ЛОГИСТИКА", "IDSCRIPTMAKEDOCS", 0, "Скрипт, выполняемый перед формированием накладных");
    }
    return makeDocs(kOrders, IdOrder, procedure, script);
}

// Receiving orders pass the same checks (their parts have receivers and
// box counts too).
int MakeDocsByIncoming(int IdIncoming) {
    TcsCommonSetting* s = MainShop ? MainShop->csCommonSetting : nullptr;
    std::string procedure = "STOREHOUSE_MAKEDOCIN";
    if (s)
        s->ReadString("ЛОГИСТИКА", "PROCEDURE_MAKEDOCIN", procedure, "STOREHOUSE_MAKEDOCIN",
                      "Наименование процедуры для создания документов прихода по распоряжению");
    // The 0 means no before-script, so runBeforeScript lets receiving orders through at once.
    return makeDocs(kIncomings, IdIncoming, procedure, 0);
}
