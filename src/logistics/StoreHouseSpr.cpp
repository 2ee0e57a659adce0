#include "logistics/StoreHouseSpr.h"

#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprInfo.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "users/UserAdmin.h"

#include <map>
#include <string>
#include <vector>

namespace {

// A field of a terminal table: its type (0 text, 2 reference, 3 number, 12
// rows of another table), length, caption, list width (0: not listed) or
// card width, flags, the definition it refers to (by table name or alias),
// a formula, and for type 12 the parent and relation fields.
struct TerminalField {
    const char* Name;
    int Type;
    const char* Length;
    const char* Caption;
    int ListWidth = 0;
    bool Required = false;
    bool Unique = false;
    const char* Ref = "";
    const char* Formula = "";
    int Page = 1;
    int Width = 0;  // the width of a field that is not listed
    const char* Parent = "";
    const char* Relation = "";
};

struct TerminalTable {
    const char* Table;
    const char* Alias;
    const char* Caption;
    int Pages;
    const char* NameField;
    const char* PacketField;  // packet input on this field; "" for none
    std::vector<TerminalField> Fields;
};

// The module written with a Latin "o" as its second letter, as the terminal
// application expects.
constexpr const char* kModule = "Мoдуль";
constexpr const char* kGuid = "GUID";

const std::vector<TerminalTable>& terminalTables() {
    using F = TerminalField;
    static const std::vector<TerminalTable> tables = {
        {"StoreHouse_Modules", "STHUMODS", "Терминалы сбора данных. Модули", 1, "Name", "",
         {F{"Name", 0, "80", "Наименование", 200, true, true}}},
        {"StoreHouse_USERTASKS", "STHUSUTKS", "Терминалы сбора данных. Задачи", 1, "TASKNAME", "",
         {F{"TASKNAME", 0, "100", "Наименование", 200, true, true, "", "[IDMODULE]. [NAME]"},
          F{"IDMODULE", 2, "0", kModule, 90, true, false, "STOREHOUSE_MODULES"},
          F{"Name", 0, "50", "Название режима работы", 200, true},
          F{"CODE", 3, "5", "Код", 30, true}}},
        {"StoreHouse_USERTASKFUNCTIONS", "STHUSUTKFUS", "Терминалы сбора данных. Задачи. Функции", 1, "FUNCTIONNAME", "",
         {F{"FUNCTIONNAME", 0, "100", "Наименование", 200, true, true, "", "[IDTASK]. [NAME]"},
          F{"IDTASK", 2, "0", "Задача", 90, true, false, "STHUSUTKS"},
          F{"Name", 0, "50", "Название функции", 0, true, false, "", "", 1, 200},
          F{"CODE", 3, "5", "Код", 30, true}}},
        {"StoreHouse_USERALLOWTASKS", "STHUSALWTSKS", "Терминалы сбора данных. Пользователи. Группы. Разрешения на функции",
         1, "IDFUNCTION", "IDFUNCTION",
         {F{"IDFUNCTION", 2, "0", "Функция", 350, true, false, "STHUSUTKFUS"},
          F{"IDUSERGROUP", 3, "9", "Группа (Роль)"}}},
        {"StoreHouse_USERGROUPS", "STHUSGS", "Терминалы сбора данных. Пользователи. Группы (Роли)", 2, "Name", "",
         {F{"CODE", 0, "15", "Код", 0, true, true, "", "", 1, 60},
          F{"Name", 0, "80", "Наименование", 200, true, true},
          F{"FUNCTIONS", 12, "0", "Разрешения на функции", 0, false, false, "STHUSALWTSKS", "", 2, 0, "Id", "IDUSERGROUP"}}},
        {"StoreHouse_USERBYGROUPS", "STHUSBGS", "Терминалы сбора данных. Пользователи. Группы (Роли). Строки", 1, "IDGROUP",
         "IDGROUP",
         {F{"IDUSER", 3, "9", "Пользователь", 0, false, false},
          F{"IDGROUP", 2, "0", "Группа (Роль)", 300, true, false, "STHUSGS"}}},
        {"StoreHouse_Users", "STHUS", "Терминалы сбора данных. Пользователи", 2, "Name", "",
         {F{"CODE", 0, "15", "Код", 0, true, true, "", "", 1, 60},
          F{"Name", 0, "80", "Наименование", 200, true, true},
          F{"USERROLES", 12, "0", "Роли", 0, false, false, "STHUSBGS", "", 2, 0, "Id", "IDUSER"}}},
        {"StoreHouse_TERMINALLABELS", "STHUSUTLABLS", "Терминалы сбора данных. Данные из терминалов. Изменение карточки товара",
         1, "IdLabel", "",
         {F{"IDMODULE", 2, "0", kModule, 90, true, false, "STOREHOUSE_MODULES"},
          F{"IDTASK", 2, "0", "Задача", 90, true, false, "STHUSUTKS"},
          F{"IDFUNCTION", 2, "0", "Функция", 90, true, false, "STHUSUTKFUS"},
          F{"IdLabel", 3, "9", "ID Товара", 60, true},
          F{"Weight1", 3, "12.2", "Вес 1", 60, true},
          F{"Weight2", 3, "12.2", "Вес 2", 60, true},
          F{"Weight3", 3, "12.2", "Вес 3", 60, true},
          F{"Barcode1", 0, "20", "Штрихкод 1", 160, true},
          F{"Koef1", 3, "12.3", "Коэф. 1", 160, true},
          F{"Barcode2", 0, "20", "Штрихкод 2", 160, true},
          F{"Koef2", 3, "12.3", "Коэф. 2", 160, true},
          F{"Barcode3", 0, "20", "Штрихкод 3", 160, true},
          F{"Koef3", 3, "12.3", "Коэф. 3", 160, true},
          F{"H1", 3, "12.3", "Высота 1", 160, true},
          F{"L1", 3, "12.3", "Ширина 1", 160, true},
          F{"D1", 3, "12.3", "Глубина 1", 160, true},
          F{"H2", 3, "12.3", "Высота 2", 160, true},
          F{"L2", 3, "12.3", "Ширина 2", 160, true},
          F{"D2", 3, "12.3", "Глубина 2", 160, true},
          F{"H3", 3, "12.3", "Высота 3", 160, true},
          F{"L3", 3, "12.3", "Ширина 3", 160, true},
          F{"D3", 3, "12.3", "Глубина 3", 160, true},
          F{"IDUSER", 3, "9", "Оператор"}}},
        {"STOREHOUSE_TERMINALROLLBACKS", "STHUSUTRBS", "Терминалы сбора данных. Отмены ввода данных", 1, "GUID", "",
         {F{"GUID", 0, "40", kGuid, 60, true}}},
        {"StoreHouse_TERMINALDOCS", "STHUSUTDOCS", "Терминалы сбора данных. Данные из терминалов", 1, "IdModule", "",
         {F{"IDMODULE", 2, "0", kModule, 90, true, false, "STOREHOUSE_MODULES"},
          F{"IDTASK", 2, "0", "Задача", 90, true, false, "STHUSUTKS"},
          F{"IDFUNCTION", 2, "0", "Функция", 90, true, false, "STHUSUTKFUS"},
          F{"IdDoc", 3, "9", "ID Документа", 60, true},
          F{"IdDocRow", 3, "9", "ID Строки документа", 60, true},
          F{"IdLabel", 3, "9", "ID Товара", 60, true},
          F{"Quantity", 3, "14.3", "Количество", 60, true},
          F{"Price", 3, "12.2", "Цена", 60, true},
          F{"GUID", 0, "40", kGuid, 60, true},
          F{"IDUSER", 2, "0", "Оператор", 90, false, false, "StoreHouse_Users"}}},
    };
    return tables;
}

} // namespace

std::vector<schema::Table> TerminalSchemaTables() {
    std::vector<schema::Table> out;
    for (const TerminalTable& t : terminalTables()) {
        schema::Table table{UpperCaseRus(t.Table), {{"Id", "INTEGER NOT NULL"}}, "Id"};
        for (const TerminalField& f : t.Fields) {
            const std::string length = f.Length;
            std::string type;
            if (f.Type == 0) type = "VARCHAR(" + length + ")";
            else if (f.Type == 2) type = "INTEGER";
            else if (f.Type == 3)
                type = length.find('.') == std::string::npos
                           ? std::string("INTEGER")
                           : "NUMERIC(" + length.substr(0, length.find('.')) + "," + length.substr(length.find('.') + 1) +
                                 ")";
            if (!type.empty()) table.columns.push_back({f.Name, type});
        }
        // The service columns every user-defined table has.
        table.columns.push_back({"Status", "INTEGER DEFAULT 0"});
        table.columns.push_back({"RecordColor", "VARCHAR(20)"});
        table.columns.push_back({"RecordFont", "VARCHAR(20)"});
        out.push_back(std::move(table));
    }
    return out;
}

bool CreateTerminalSpr(TShop& Shop) {
    bool ok = true;
    // The definitions written so far, by upper-case table name and alias:
    // every reference names one written before it.
    std::map<std::string, int> ids;
    for (const TerminalTable& t : terminalTables()) {
        TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
        info.Clear();
        info.Name = t.Caption;
        info.SetTableName(t.Table);
        info.SetAliasName(t.Alias);
        info.PageCount = t.Pages;
        info.SetFieldName(t.NameField);
        if (*t.PacketField) {
            info.UsePacketInput = info.PIUseSpace = info.PIUseSecondSpace = 1;
            info.PIFieldName = t.PacketField;
        }
        info.IdSettingGroup = info.GetSettingGroupId("Логистика");
        const int id = info.WriteTable();
        if (id <= 0) {
            ok = false;
            continue;
        }
        ids[UpperCaseRus(t.Table)] = ids[UpperCaseRus(t.Alias)] = id;
        info.Clear();
        info.AllowInsert = info.AllowUpdate = true;
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id);
        int nomer = 0;
        for (const TerminalField& f : t.Fields) {
            info.Nomer = ++nomer;
            info.PageNumber = f.Page;
            info.SetFieldName(f.Name);
            info.FieldType = f.Type;
            info.FieldLength = f.Length;
            info.FieldNote = f.Caption;
            info.ShowInReestr = f.ListWidth > 0 ? 1 : 0;
            info.WidthInReestr = f.ListWidth > 0 ? f.ListWidth : f.Width;
            info.Is_Always = f.Required ? 1 : 0;
            info.IsUnique = f.Unique ? 1 : 0;
            info.FieldSpr.clear();
            if (*f.Ref) {
                const auto ref = ids.find(UpperCaseRus(f.Ref));
                if (ref == ids.end()) {
                    ok = false;
                    continue;
                }
                info.FieldSpr = "3," + std::to_string(ref->second);
            }
            info.IsFormula = *f.Formula ? 1 : 0;
            info.DefaultValue = f.Formula;
            info.ParentFieldSpr = f.Parent;
            info.RelationFieldForParent = f.Relation;
            if (!info.WriteField()) ok = false;
        }
    }
    return ok;
}

namespace {

std::vector<std::function<bool(TShop&)>>& storeHouseSprParts() {
    static std::vector<std::function<bool(TShop&)>> parts;
    return parts;
}

} // namespace

void AddStoreHouseSprPart(std::function<bool(TShop&)> Part) { storeHouseSprParts().push_back(std::move(Part)); }

void InstallStoreHouseReferenceSet() {
    RegisterReferenceSetInstaller({.ItemName = "itemSprStoreHouseCreate",
                                   .Caption = "Формирование записей по справочникам (Складская логистика)",
                                   .AnyTableOnly = true,
                                   .Usable = [](TShop& Shop) { return Shop.UseStoreHouse; },
                                   .Install =
                                       [](TShop& Shop) {
                                           const TShopMakeRights::TTreeNodes before = Shop.ShopMakeRights()->TreeNodes();
                                           CreateStoreHouseSpr(Shop);
                                           for (const auto& part : storeHouseSprParts()) part(Shop);
                                           // The kinds' order lists get their sections at once, the
                                           // administrator who keeps every right gets them, and the
                                           // menus show them.
                                           if (RebuildRightsTree()) Shop.ShopMakeRights()->GrantNewNodesToAdministrator(before);
                                       }});
    RegisterReferenceSetInstaller({.ItemName = "miMakeSprTerminal",
                                   .Caption = "Формирование справочников для терминалов сбора данных",
                                   .AnyTableOnly = true,
                                   .Usable = [](TShop& Shop) { return Shop.UseStoreHouse; },
                                   .Install = [](TShop& Shop) { CreateTerminalSpr(Shop); }});
}
