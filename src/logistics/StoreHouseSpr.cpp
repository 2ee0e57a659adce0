/*
 * Keeps the terminal application's tables as one text catalogue and uses it twice: as a reference
 * set that can be run against a shop, and as the source of database table definitions.
 * InstallStoreHouseReferenceSet makes the sets known and registers two installers, both usable
 * only where UseStoreHouse is on. The warehouse installer creates its references, runs the parts
 * other code has added and then refreshes the rights; the terminal installer goes through
 * CreateTerminalSpr to RunStoreHouseReferenceSet, which reports errors in a single message.
 */
#include "logistics/StoreHouseSpr.h"

#include "references/ReferenceSetRun.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprInfo.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "users/UserAdmin.h"

#include <string>
#include <vector>

namespace {

// The tables of the data-collection terminals' own application. The module
// is written with a Latin "o" as its second letter, as the terminal
// application expects.
const char* const kTerminalCatalogue = R"CAT(
K|1|STHUMODS|Терминалы сбора данных. Модули|both
T|StoreHouse_Modules|{@TITLE}|Name||STHUMODS|Логистика|1|builder|
B|1|Name|0|80|Наименование|200|req uniq|||||||
K|2|STHUSUTKS|Терминалы сбора данных. Задачи|both
T|StoreHouse_USERTASKS|{@TITLE}|TASKNAME||STHUSUTKS|Логистика|1|builder|
B|1|TASKNAME|0|100|Наименование|200|req uniq subst|||[IDMODULE]. [NAME]||||
B|2|IDMODULE|2|0|Мoдуль|90|req||3,STOREHOUSE_MODULES|||||
B|3|Name|0|50|Название режима работы|200|req|||||||
B|4|CODE|3|5|Код|30|req|||||||
K|3|STHUSUTKFUS|Терминалы сбора данных. Задачи. Функции|both
T|StoreHouse_USERTASKFUNCTIONS|{@TITLE}|FUNCTIONNAME||STHUSUTKFUS|Логистика|1|builder|
B|1|FUNCTIONNAME|0|100|Наименование|200|req uniq subst|||[IDTASK]. [NAME]||||
B|2|IDTASK|2|0|Задача|90|req||3,STHUSUTKS|||||
B|3|Name|0|50|Название функции|no:200|req|||||||
B|4|CODE|3|5|Код|30|req|||||||
K|4|STHUSALWTSKS|Терминалы сбора данных. Пользователи. Группы. Разрешения на функции|both
T|StoreHouse_USERALLOWTASKS|{@TITLE}|IDFUNCTION||STHUSALWTSKS|Логистика|1|builder|pi=IDFUNCTION
B|1|IDFUNCTION|2|0|Функция|350|req||3,STHUSUTKFUS|||||
B|2|IDUSERGROUP|3|9|Группа (Роль)|no||||||||
K|5|STHUSGS|Терминалы сбора данных. Пользователи. Группы (Роли)|both
T|StoreHouse_USERGROUPS|{@TITLE}|Name||STHUSGS|Логистика|2|builder|
B|1|CODE|0|15|Код|no:60|req uniq|||||||
B|2|Name|0|80|Наименование|200|req uniq|||||||
B|3|FUNCTIONS|12|0|Разрешения на функции|no|page=2||3,STHUSALWTSKS|||Id|IDUSERGROUP|
K|6|STHUSBGS|Терминалы сбора данных. Пользователи. Группы (Роли). Строки|both
T|StoreHouse_USERBYGROUPS|{@TITLE}|IDGROUP||STHUSBGS|Логистика|1|builder|pi=IDGROUP
B|1|IDUSER|3|9|Пользователь|no||||||||
B|2|IDGROUP|2|0|Группа (Роль)|300|req||3,STHUSGS|||||
K|7|STHUS|Терминалы сбора данных. Пользователи|both
T|StoreHouse_Users|{@TITLE}|Name||STHUS|Логистика|2|builder|
B|1|CODE|0|15|Код|no:60|req uniq|||||||
B|2|Name|0|80|Наименование|200|req uniq|||||||
B|3|USERROLES|12|0|Роли|no|page=2||3,STHUSBGS|||Id|IDUSER|
K|8|STHUSUTLABLS|Терминалы сбора данных. Данные из терминалов. Изменение карточки товара|both
T|StoreHouse_TERMINALLABELS|{@TITLE}|IdLabel||STHUSUTLABLS|Логистика|1|builder|
B|1|IDMODULE|2|0|Мoдуль|90|req||3,STOREHOUSE_MODULES|||||
B|2|IDTASK|2|0|Задача|90|req||3,STHUSUTKS|||||
B|3|IDFUNCTION|2|0|Функция|90|req||3,STHUSUTKFUS|||||
B|4|IdLabel|3|9|ID Товара|60|req|||||||
B|5|Weight1|3|12.2|Вес 1|60|req|||||||
B|6|Weight2|3|12.2|Вес 2|60|req|||||||
B|7|Weight3|3|12.2|Вес 3|60|req|||||||
B|8|Barcode1|0|20|Штрихкод 1|160|req|||||||
B|9|Koef1|3|12.3|Коэф. 1|160|req|||||||
B|10|Barcode2|0|20|Штрихкод 2|160|req|||||||
B|11|Koef2|3|12.3|Коэф. 2|160|req|||||||
B|12|Barcode3|0|20|Штрихкод 3|160|req|||||||
B|13|Koef3|3|12.3|Коэф. 3|160|req|||||||
B|14|H1|3|12.3|Высота 1|160|req|||||||
B|15|L1|3|12.3|Ширина 1|160|req|||||||
B|16|D1|3|12.3|Глубина 1|160|req|||||||
B|17|H2|3|12.3|Высота 2|160|req|||||||
B|18|L2|3|12.3|Ширина 2|160|req|||||||
B|19|D2|3|12.3|Глубина 2|160|req|||||||
B|20|H3|3|12.3|Высота 3|160|req|||||||
B|21|L3|3|12.3|Ширина 3|160|req|||||||
B|22|D3|3|12.3|Глубина 3|160|req|||||||
B|23|IDUSER|3|9|Оператор|no||||||||
K|9|STHUSUTRBS|Терминалы сбора данных. Отмены ввода данных|both
T|STOREHOUSE_TERMINALROLLBACKS|{@TITLE}|GUID||STHUSUTRBS|Логистика|1|builder|
B|1|GUID|0|40|GUID|60|req|||||||
K|10|STHUSUTDOCS|Терминалы сбора данных. Данные из терминалов|both
T|StoreHouse_TERMINALDOCS|{@TITLE}|IdModule||STHUSUTDOCS|Логистика|1|builder|
B|1|IDMODULE|2|0|Мoдуль|90|req||3,STOREHOUSE_MODULES|||||
B|2|IDTASK|2|0|Задача|90|req||3,STHUSUTKS|||||
B|3|IDFUNCTION|2|0|Функция|90|req||3,STHUSUTKFUS|||||
B|4|IdDoc|3|9|ID Документа|60|req|||||||
B|5|IdDocRow|3|9|ID Строки документа|60|req|||||||
B|6|IdLabel|3|9|ID Товара|60|req|||||||
B|7|Quantity|3|14.3|Количество|60|req|||||||
B|8|Price|3|12.2|Цена|60|req|||||||
B|9|GUID|0|40|GUID|60|req|||||||
B|10|IDUSER|2|0|Оператор|90|||3,StoreHouse_Users|||||
)CAT";

} // namespace

// Registers the set on the first call and finds it on later ones, so callers may use it in any
// order and as often as they like. The name TERMINALSPR must be the same in both lookups and in
// Process, or the set just registered would not be found.
const TReferenceSet& TerminalReferenceSet() {
    if (const TReferenceSet* s = FindReferenceSet("TERMINALSPR")) return *s;
    TReferenceSet s;
    s.Process = "TERMINALSPR";
    s.Caption = "Формирование справочников для терминалов сбора данных";
    s.ProgressCaption = s.Caption;
    // The lambda captures nothing and the catalogue text is static, so it can still be called long
    // after this function has returned.
    s.Catalogue = [](TReferenceCatalogue& C) { C.Add("StoreHouseSpr", kTerminalCatalogue); };
    RegisterReferenceSet(std::move(s));
    // Looked up again because s has been moved from and is local; the reference returned has to be
    // to the registered set.
    return *FindReferenceSet("TERMINALSPR");
}

// Derives the definitions from the catalogue, so a field added there reaches the schema with no
// second list to edit. For example, StoreHouse_USERGROUPS gives Id, CODE VARCHAR(15), Name
// VARCHAR(80), then the service columns. The req and uniq marks are not carried over: only Id is
// NOT NULL.
std::vector<schema::Table> TerminalSchemaTables() {
    std::vector<schema::Table> out;
    for (const TRefSetKey& k : ReferenceSetCatalogue(TerminalReferenceSet()).Keys())
        for (const TRefSetTable& t : k.Tables) {
            // Id is not among the catalogue's fields, so it is put in first here and named again
            // as the table's key. Only the table name goes through UpperCaseRus; field names keep
            // the catalogue's spelling.
            schema::Table table{UpperCaseRus(t.Table), {{"Id", "INTEGER NOT NULL"}}, "Id"};
            for (const TRefSetField& f : t.Fields) {
                const std::string& length = f.Length;
                // Stays empty for a type with no branch below, which means that no column is made.
                std::string type;
                // Type 0 with length 80 gives VARCHAR(80), and type 2 is INTEGER whatever its
                // length. Type 3 depends on the dot: 9 gives INTEGER, while 12.2 is cut at the dot
                // into 12 and 2 and gives NUMERIC(12,2).
                if (f.Type == "0") type = "VARCHAR(" + length + ")";
                else if (f.Type == "2") type = "INTEGER";
                else if (f.Type == "3")
                    type = length.find('.') == std::string::npos
                               ? std::string("INTEGER")
                               : "NUMERIC(" + length.substr(0, length.find('.')) + "," + length.substr(length.find('.') + 1) +
                                     ")";
                // Type 12 fields, FUNCTIONS and USERROLES, are left out here. Their link is stored
                // on the child's side, in IDUSERGROUP of StoreHouse_USERALLOWTASKS and IDUSER of
                // StoreHouse_USERBYGROUPS.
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

// Returns true when the run collected no errors. On false the user has already seen the message,
// so a caller need not show another.
bool RunStoreHouseReferenceSet(TShop& Shop, const TReferenceSet& Set) {
    TReferenceSetRun run(Shop, Set);
    // The rows are built from the run's own list and must be set before Run, which takes no
    // arguments and works from the object's state.
    run.Rows = TReferenceSetRun::DialogRows(run.SprList());
    run.Run();
    if (run.Errors().empty()) return true;
    std::string text = "Ошибки при формировании справочников:";
    for (const std::string& e : run.Errors()) text += "\n" + e;
    ShowError(text);
    return false;
}

// Works even before the installers are registered, since asking for the set registers it if
// needed.
bool CreateTerminalSpr(TShop& Shop) { return RunStoreHouseReferenceSet(Shop, TerminalReferenceSet()); }

namespace {

// A local static, so a part can be added even while other files' globals are still being
// initialised.
std::vector<std::function<bool(TShop&)>>& storeHouseSprParts() {
    static std::vector<std::function<bool(TShop&)>> parts;
    return parts;
}

} // namespace

// Parts run in the order they were added, and one added twice runs twice. The list is read when
// the installer runs, so adding after InstallStoreHouseReferenceSet still takes effect.
void AddStoreHouseSprPart(std::function<bool(TShop&)> Part) { storeHouseSprParts().push_back(std::move(Part)); }

// Meant to be called once: TerminalReferenceSet guards itself against a second registration, but
// nothing here does so for the two installers.
void InstallStoreHouseReferenceSet() {
    StoreHouseReferenceSet();
    // Called for the registration it performs; the returned reference is not needed.
    TerminalReferenceSet();
    RegisterReferenceSetInstaller({.ItemName = "itemSprStoreHouseCreate",
                                   .Caption = "Формирование записей по справочникам (Складская логистика)",
                                   .AnyTableOnly = true,
                                   .Usable = [](TShop& Shop) { return Shop.UseStoreHouse; },
                                   .Install =
                                       [](TShop& Shop) {
                                           // A copy taken before anything is created. Taken later,
                                           // it would already hold the new nodes, and the grant
                                           // below could not tell them from the old ones.
                                           const TShopMakeRights::TTreeNodes before = Shop.ShopMakeRights()->TreeNodes();
                                           CreateStoreHouseSpr(Shop);
                                           // Results are ignored, so a part that returns false
                                           // does not stop the later ones or the rights step. A
                                           // part must not call AddStoreHouseSprPart itself:
                                           // growing the vector would invalidate this loop's
                                           // iterators.
                                           for (const auto& part : storeHouseSprParts()) part(Shop);
                                           // The kinds' order lists get their sections at once, the
                                           // administrator who keeps every right gets them, and the
                                           // menus show them.
                                           if (RebuildRightsTree()) Shop.ShopMakeRights()->GrantNewNodesToAdministrator(before);
                                       }});
    // Unlike the warehouse installer, this one has no rights step and runs no added parts. The
    // result of CreateTerminalSpr is dropped because errors have been shown by then.
    RegisterReferenceSetInstaller({.ItemName = "miMakeSprTerminal",
                                   .Caption = "Формирование справочников для терминалов сбора данных",
                                   .AnyTableOnly = true,
                                   .Usable = [](TShop& Shop) { return Shop.UseStoreHouse; },
                                   .Install = [](TShop& Shop) { CreateTerminalSpr(Shop); }});
}
