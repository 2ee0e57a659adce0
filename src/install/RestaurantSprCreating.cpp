#include "install/RestaurantSprCreating.h"

#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ProcessReestrCommand.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/PrintQueueSchema.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprCreate.h"
#include "references/SystemAnyTables.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "users/UserAdmin.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

void QuaxelReferenceCatalogue_module_install(TReferenceCatalogue& Catalogue);

namespace {

TRestaurantSprCreating& state() {
    static TRestaurantSprCreating s;
    return s;
}

// What the end of a run needs of its start.
struct Entry {
    TShopMakeRights::TTreeNodes Before{};
};

// A settings group of a fixed id, made when missing; the generator stays
// above it, so that a group made later by name does not take the id.
void ensureGroup(TReferenceSetWork& W, int Id, const std::string& Name) {
    if (W.Count("SELECT COUNT(*) FROM SettingGroup WHERE Id = :Id", {{"Id", qx::db::Value(Id)}}) == 0)
        W.Exec("INSERT INTO SettingGroup (Id, Name) VALUES (:Id, :Name)", {{"Id", qx::db::Value(Id)}, {"Name", qx::db::Value(Name)}});
    TGenId& gen = W.Gen();
    const int current = gen.CurrentId("SettingGroup");
    if (current < Id) gen.GetNextId("SettingGroup", Id - current);
}

// A definition of the built-in catalogue written in the key's work.
void systemSpr(TReferenceSetWork& W, const char* Table, bool WithMarks) {
    if (!QuaxelSystemSprInsert(W, Table, WithMarks))
        throw std::runtime_error(std::string("Не удалось сформировать справочник ") + Table);
}

TReferenceCatalogueHooks installerHooks() {
    using W = TReferenceSetWork;
    TReferenceCatalogueHooks h;
    h.Values["HOTELPREFIX"] = [](W&) { return std::string(state().HotelMode ? "Отель. " : ""); };
    h.Conditions["HOTELMODE"] = [](W&) { return state().HotelMode; };
    // The queue's tables, the standard printer models and the print
    // server's procedures, before their definitions.
    h.Steps["PRINTQUEUETABLES"] = [](W& w) { CreatePrintQueueSpr(w.Shop); };
    // The models, the cash registers' references (their printers' links),
    // then the printers, which name the models.
    h.Steps["PRINTERS"] = [](W& w) {
        systemSpr(w, "RESTAURANT_PRINTERMODELS", true);
        for (const char* t : {"KKM_LIST", "KKM_SHIFTS", "KKM_OPERATIONS"}) systemSpr(w, t, false);
        systemSpr(w, "RESTAURANT_PRINTERS", true);
    };
    h.Steps["STATIONS"] = [](W& w) { systemSpr(w, "RESTAURANT_STATIONS", true); };
    h.Steps["RESOURCES"] = [](W& w) { state().CreateResourcesSpr(w); };
    return h;
}

} // namespace

const TRestaurantSprCreating& RestaurantSprCreating() { return state(); }

void TRestaurantSprCreating::ReadSettings(TReferenceSetWork& W) {
    HotelMode = W.Count("select count(*) as cnt from rdb$relations r where r.rdb$relation_name='HOTEL_HOTELS'") > 0;
    TcsCommonSetting* s = W.Shop.csCommonSetting;
    if (!s) throw std::runtime_error("Настройки недоступны: настройки раздела <Ресторан> не прочитаны");
    s->ReadChoice("ГОСТЕВЫЕ_СЧЕТА", "FONTFORPRINTSERVICEMARK", "Нормальный;Жирный;Большой", 0,
                  "Размер шрифта для наименований в марках заказов");
    s->ReadString("ИНТЕРФЕЙС", "FITNESSMODENAME", FitnessModeName, "Фитнес", "Название режима Абонемент в форме регистрации");
    s->ReadBool("ПРОИЗВОДСТВО", "ISEXPENSESONEDOC", false, "Формировать документы списания продуктов общим котлом");
    s->ReadDate("ПРОИЗВОДСТВО", "DATEEXPENSESONEDOC", TDateTime::now().datePart(),
                "Формировать документы списания продуктов общим котлом с даты:");
    s->ReadString("ИНТЕРФЕЙС", "SwimmingPoolMODENAME", SwimmingPoolModeName, "Бассейн",
                  "Название режима Бассейн в форме регистрации");
    std::string areas;
    s->ReadString("БАССЕЙН", "SwimmingPoolAreas", areas, "Мужская,Женская", "Зоны шкафчиков (через запятую)");
    SwimmingPoolAreas = ReplaceAllText(ReplaceAllText(areas, ",", "\r\n"), ";", "\r\n");
    IsCardByCabinets = s->ReadBool("БАССЕЙН", "IsCARDBYCABINETS", true, "Ключи привязаны к шкафчикам");
    s->ReadString("ИНТЕРФЕЙС", "COACHCAPTION", CoachCaption, "Тренеры", "Заголовок справочника Тренеры");
    IsUsePasswordForWaiter = s->ReadBool("ИНТЕРФЕЙС", "IsUsePasswordForWaiter", false, "Регистрация по паролю");
    IsSeparateDiscount =
        s->ReadBool("АБОНЕМЕНТ", "isSeparateDiscount", false, "Отдельное поле в привилегии для скидки в фитнесе");
    s->ReadString("ИНТЕРФЕЙС", "GroupCustomersCaption", GroupCustomersCaption, "Дети", "Название участника групповых занятий");
    s->ReadString("ИНТЕРФЕЙС", "GroupCustomerCaption", GroupCustomerCaption, "Ребенок",
                  "Название участника групповых занятий");
    IsUseTableGroups = s->ReadBool("ИНТЕРФЕЙС", "isUseTableGroups", false, "Использовать группы столов");
    IsUseBonus = s->ReadBool("ГОСТЕВЫЕ_СЧЕТА", "isUseBonus", false, "Использовать бонусную систему");
    IsUseFriendCard = s->ReadBool("БОНУСНАЯ_СИСТЕМА", "isUseFriendCard", true, "Начислять бонусы на карту друга");
    IsUseDelivery = s->ReadBool("ГОСТЕВЫЕ_СЧЕТА", "isUseDelivery", false, "Использовать модуль доставки");
    IsUsePrimInOrder = s->ReadBool("ГОСТЕВЫЕ_СЧЕТА", "isUsePrimInOrder", false, "Вводить примечание в строках заказов");
    UseResourceForPreAccount =
        s->ReadBool("ПРЕДВАРИТЕЛЬНЫЕ_СЧЕТА", "UseResourceForPreAccount", true, "Вводить ресурс (место проведения)");
    OrderPrim1Caption.clear();
    OrderPrim2Caption.clear();
    if (IsUsePrimInOrder) {
        s->ReadString("ГОСТЕВЫЕ_СЧЕТА", "OrderPrim1Caption", OrderPrim1Caption, "Примечание",
                      "Подпись поля \"Примечание 1\" строки заказа");
        s->ReadString("ГОСТЕВЫЕ_СЧЕТА", "OrderPrim2Caption", OrderPrim2Caption, "Комментарий",
                      "Подпись поля \"Примечание 2\" строки заказа");
    }
    IsUseShortName = s->ReadBool("ПРЕЙСКУРАНТ", "isUseShortName", true, "Полное наименование начинается с краткого");
    IsUseKindOfMenu = s->ReadBool("ПРЕЙСКУРАНТ", "IsUseKindOfMenu", false, "Использовать справочник видов меню");
}

void TRestaurantSprCreating::CreateResourcesSpr(TReferenceSetWork& W) const {
    static const char* const kTables[] = {"HOTEL_STAFFS",          "HOTEL_RESOURCEGROUPS", "HOTEL_RESOURCES",
                                          "HOTEL_RESOURCEREPAIRS", "HOTEL_RESOURCEITEMS",  "HOTEL_RESOURCEHOLIDAYS"};
    const int group = W.IdSettingGroup;
    const bool insert = W.CanInsert, update = W.CanUpdate;
    W.IdSettingGroup = HotelMode ? kHotelSettingGroup : kRestaurantSettingGroup;
    W.CanInsert = W.CanUpdate = true;
    try {
        for (const char* t : kTables) {
            const TRefSetTable* table = W.Catalogue.FindTable(t);
            if (!table) throw std::logic_error(std::string("Каталог справочников: нет таблицы ") + t);
            WriteCatalogueTable(W, *table);
        }
    } catch (...) {
        W.IdSettingGroup = group;
        W.CanInsert = insert;
        W.CanUpdate = update;
        throw;
    }
    W.IdSettingGroup = group;
    W.CanInsert = insert;
    W.CanUpdate = update;
}

TReferenceSet RestaurantReferenceSet() {
    auto entry = std::make_shared<Entry>();
    TReferenceSet s;
    s.Process = kRestaurantProcess;
    s.Caption = "Формирование записей по справочникам (Ресторан)";
    s.ItemName = "itemSystemSprInRestaurant";
    s.ItemCaption = "Формирование записей по справочникам (Ресторан)";
    s.AnyTableOnly = false;
    s.DialogCaption = "Обновление справочников и настроек раздела <Чековые принтеры>";
    s.ProgressCaption = "Обновление справочников раздела <Чековые принтеры>";
    s.SettingGroup = [](TShop&) { return kRestaurantSettingGroup; };
    s.Prepare = [entry](TReferenceSetWork& W) {
        TRestaurantSprCreating& st = state();
        st.HotelMode = W.Count("select count(*) from rdb$relations where rdb$relation_name = 'HOTEL_HOTELS'") > 0;
        ensureGroup(W, kRestaurantSettingGroup, "Ресторан");
        if (st.HotelMode) ensureGroup(W, kHotelSettingGroup, "Отель");
        st.ReadSettings(W);
        if (W.Shop.ShopMakeRights()) entry->Before = W.Shop.ShopMakeRights()->TreeNodes();
    };
    s.Finish = [entry](TShop& Shop, bool Changed, std::vector<std::string>&) {
        // The new references get their sections, and the administrator who
        // keeps every right gets them.
        if (!Changed) return;
        if (RebuildRightsTree() && Shop.ShopMakeRights()) Shop.ShopMakeRights()->GrantNewNodesToAdministrator(entry->Before);
    };
    s.Hooks = installerHooks();
    s.Catalogue = [](TReferenceCatalogue& C) { QuaxelReferenceCatalogue_module_install(C); };
    return s;
}

// ---------------------------------------------------------------------------

void RunReceiptPrintersDialog(TShop& Shop) {
    const TReferenceSet* set = FindReferenceSet(kRestaurantProcess);
    const qx::modules::Process* process = qx::modules::FindProcess(kRestaurantProcess);
    if (!set || !process) {
        ShowError(std::string("Набор справочников <") + kRestaurantProcess + "> в этой версии программы не подключен");
        return;
    }
    TReferenceSetRun run(Shop, *set);
    std::vector<std::string> lines;
    for (const std::string& line : run.SprList()) {
        const std::string key = line.substr(0, line.find('='));
        if (std::find(std::begin(kReceiptPrinterKeys), std::end(kReceiptPrinterKeys), key) != std::end(kReceiptPrinterKeys))
            lines.push_back(line);
    }
    qx::ui::Watch<TfrmShopAnyTableSprCreate> dialog(
        qx::ui::app().createForm<TfrmShopAnyTableSprCreate>("frmShopAnyTableSprCreate"));
    dialog->SprList = &lines;
    dialog->setCaption(set->DialogCaption);
    const int result = dialog->showModal();
    TfrmShopAnyTableSprCreate* d = dialog.get();
    if (!d) return;
    std::vector<TReferenceSetRow> rows;
    bool check = false;
    if (result == qx::ui::mr::Ok) {
        rows = d->Rows();
        check = d->CheckBox1->checked();
    }
    d->free();
    // Cancel writes nothing and says nothing.
    if (result != qx::ui::mr::Ok) return;
    std::string add, change;
    for (const TReferenceSetRow& r : rows) {
        if (r.IsInsert) add += (add.empty() ? "" : ",") + r.Key;
        if (r.IsEdit) change += (change.empty() ? "" : ",") + r.Key;
    }
    qx::modules::ProcessValues values;
    // Nothing marked: the run still writes what follows the passes and
    // reports that nothing was found to update.
    values.Set("ADD", add.empty() ? std::string(",") : add);
    values.Set("CHANGE", change.empty() ? std::string(",") : change);
    values.Set("CHECK", check ? "1" : "0");
    std::string error;
    if (!qx::modules::RunProcessByHook(*process, std::move(values), Shop, error)) ShowError(error);
}

void RegisterReceiptPrintersItem() {
    RegisterReferenceSetInstaller({.ItemName = "itemSprPrintQueueCreate",
                                   .Caption = "Формирование справочников для чековых принтеров",
                                   .Install = [](TShop& Shop) { RunReceiptPrintersDialog(Shop); }});
}

// ---------------------------------------------------------------------------

void AddHotelUserTask(TReferenceSetWork& W, int Module, int Code, const std::string& Name, bool AllowMerge,
                      bool RestrictDelete, bool RestrictAdd, bool RestrictEdit) {
    std::string prefix;
    std::vector<std::pair<int, std::string>> functions;
    if (Module == 1) {
        prefix = "ФронтДеск. ";
        if (Code != 37) functions = {{1, "Просмотр"}, {4, "Удаление"}, {3, "Редактирование"}};
        functions.push_back({2, "Добавление"});
        if (Code == 32) {
            functions.push_back({5, "Закрытие группы"});
            functions.push_back({7, " Аннулирование"});
        }
    } else if (Module == 3) {
        prefix = "Справочники. ";
        functions = {{10, "Просмотр"}, {11, "Печать и экспорт"}};
        if (!RestrictEdit) {
            functions.push_back({1, "Редактирование"});
            functions.push_back({5, "Изменение статуса"});
            if (AllowMerge) functions.push_back({25, "Объединение дубликатов"});
        }
        if (!RestrictAdd) functions.push_back({3, "Добавление"});
        if (!RestrictDelete) functions.push_back({4, "Удаление"});
    } else {
        return;
    }
    const TSqlParamValues task{{"M", qx::db::Value(Module)}, {"C", qx::db::Value(Code)}};
    if (W.Count("select count(id) from HOTEL_USERTASKS where IDMODULE = :M and code = :C", task) <= 0)
        W.Exec("INSERT INTO HOTEL_USERTASKS (ID, TASKNAME, IDMODULE, CODE, NAME, STATUS) VALUES "
               "(gen_id(HOTEL_USERTASKS, 1), :TaskName, :M, :C, :Name, 0)",
               {{"TaskName", qx::db::Value(prefix + Name)}, task[0], task[1], {"Name", qx::db::Value(Name)}});
    const int64_t idTask = W.Count("select id from HOTEL_USERTASKS where IDMODULE = :M and code = :C", task);
    if (idTask <= 0) return;
    for (const auto& [code, name] : functions) {
        const TSqlParamValues f{{"F", qx::db::Value(code)}, {"T", qx::db::Value(idTask)}};
        if (W.Count("select count(id) from HOTEL_USERTASKFUNCTIONS where CODE = :F and IDTASK = :T", f) > 0) continue;
        W.Exec("INSERT INTO HOTEL_USERTASKFUNCTIONS (ID, IDOWNER, IDINOWNER, STATUS, NAME, CODE, IDTASK, FUNCTIONNAME) "
               "VALUES (gen_id(HOTEL_USERTASKFUNCTIONS, 1), 0, 0, 0, :Name, :F, :T, :FunctionName)",
               {{"Name", qx::db::Value(name)}, f[0], f[1],
                {"FunctionName", qx::db::Value(prefix + Name + ". " + Trim(name))}});
    }
}
