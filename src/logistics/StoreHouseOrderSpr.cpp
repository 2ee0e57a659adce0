// The reference set of the warehouse orders: the kinds, the order headers
// (one definition for all kinds and one per kind), parts and rows of picking
// and receiving orders, the pick lists they name, the states of a part and
// the report rows of the order form. Each definition is a reference of its
// own, written with both permissions.

#include "logistics/StoreHouseSpr.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "logistics/StoreHouseSettings.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ReferenceSetRun.h"
#include "trade/core/Shop.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A line-based description from which the set's definitions are written. Apart from {@TITLE}, its
// names are tied to the hooks below: {@KIND} and @WORKERS take their text from Values,
// if=DELTAINROWS asks Conditions, and P lines name Steps. A new name here needs its hook in
// StoreHouseReferenceSet. Aliases are references too: the field IdOrderType points to STHOT, and
// the order lists look up STHORDRS and STHINCOMS, so renaming one means changing its users as
// well. The T lines marked template are written by headersOfKinds, once per kind.
const char* const kStoreHouseCatalogue = R"CAT(
P|run|DOCSTATES
K|1|PICKKINDS|Распоряжения на сборку. Виды документов|both
R|picklist|tablenofilter|Объекты учета|TYPE_OPER|Id|Name|Code|50|Code|1|
R|picklist|tablenofilter|Виды движения|MOVES|Id|Name|Name|50|Name|1|
T|StoreHouse_OrderTypes|{@TITLE}|Name||STHOT|Логистика|2|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IdTypeOper.FilterText := 'Status>=0 and Has_row>0';
X|OnActivateScript|end
B|1|Name|0|80|Наименование|200|req uniq|||||||
B|2|IdTypeOper|2||Объект учета|no|req||2,~Объекты учета|||||
S|begin
S|  IdMoves.FilterText := '(IdTypeSection = '+IntToStr(IdTypeOper.Id)+')';
S|end
B|3|IdMoves|2||Вид движения|200|req||2,~Виды движения|||||
B|4|IdMakeType|10|50|Способ формирования|200|req||||По заказу. По каждом заказу свое распоряжение; По клиенту. По нескольким заказам одного покупателя;Сводные. По заказам нескольких клиентов|||
B|5|IsUseOrderParts|9|0|Разбивать на части|60|req|||||||
B|6|ISTHROUGH|9|0|Сквозное|60|req|Сразу формировать накладные на отгрузку||||||
B|7|IdMovesOut|2||Вид движения накладных на отгрузку|200|||2,~Виды движения|||||
B|8|RightInfo|7||Служебное|no|hidden page=2|||||||
K|2|PICKORDERS|Распоряжения на сборку|both
R|picklist|tablenofilter|Объекты учета|TYPE_OPER|Id|Name|Code|50|Code|1|
R|picklist|tablenofilter|Виды движения|MOVES|Id|Name|Name|50|Name|1|
P|after|PICKHEADERS
T|StoreHouse_Orders|{@TITLE}|NDoc||STHORDRS|Логистика|1|builder|hide statusdoc
X|OnActivateScript|begin
X|OnActivateScript|  if IsExistConst('IdOrderType') then begin
X|OnActivateScript|    Id1 := GetConst('IdOrderType');
X|OnActivateScript|  end else begin
X|OnActivateScript|    Id1 := 0;
X|OnActivateScript|  end;
X|OnActivateScript|  if (Id1 > 0) then
X|OnActivateScript|   begin
X|OnActivateScript|    if (Form.IsFiltr = 0) then IdOrderType.Id := IntToStr(Id1);
X|OnActivateScript|    IdOrderType.Enabled := False;
X|OnActivateScript|   end 
X|OnActivateScript|  else 
X|OnActivateScript|   begin
X|OnActivateScript|    IdOrderType.Enabled := True;
X|OnActivateScript|   end;
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|end
B|1|NDoc|0|10|Номер|80|req upper|||||||
B|2|DateDoc|4||Дата|80|req|||||||
B|3|WasPrintedDocs|9||Распечатан пакет документов|50|if=SHOWPRINTEDDOCS|||||||
B|4|IdOrderType|2||Вид распоряжения|80|req||3,STHOT|||||
B|5|IdTypeOper|2||Объект учета|80|req||2,~Объекты учета|||||
B|6|Prim|0|200|Примечание|200|req upper|||||||
B|7|IdMove|2||Вид движения|80|req||2,~Виды движения|||||
B|8|IdManager|2||Менеджер|150|req||1,@MANAGERS|||||
B|9|IdSupervisor|2||Контролер|150|req||1,@WORKERS|||||
B|10|IdRoad|3|8|Маршрут|150|req|||||||
B|11|QUANTITYPACK|3|9|Кол. мест|50|req|||||||
T|StoreHouse_Orders|{@TITLE}. {@KINDNAME}|NDoc||STHORDRS_{@KIND}|Логистика|1|builder|hide statusdoc template
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsFiltr = 0) then 
X|OnActivateScript|      IdOrderType.Id := {@KIND};
X|OnActivateScript|  IdOrderType.Enabled := False;
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|end
B|1|NDoc|0|10|Номер|80|req upper|||||||
B|2|DateDoc|4||Дата|80|req|||||||
B|3|WasPrintedDocs|9||Распечатан пакет документов|50|if=SHOWPRINTEDDOCS|||||||
B|4|IdOrderType|2||Вид распоряжения|80|req||3,STHOT|||||
B|5|IdTypeOper|2||Объект учета|80|req||2,~Объекты учета|||||
B|6|Prim|0|200|Примечание|200|req upper|||||||
B|7|IdMove|2||Вид движения|80|req||2,~Виды движения|||||
B|8|IdManager|2||Менеджер|150|req||1,@MANAGERS|||||
B|9|IdSupervisor|2||Контролер|150|req||1,@WORKERS|||||
B|10|IdRoad|3|8|Маршрут|150|req|||||||
B|11|QUANTITYPACK|3|9|Кол. мест|50|req|||||||
K|3|PICKPARTS|Распоряжения на сборку. Сборочные части|both
P|before|CONSIGNEES
R|picklist|table|Логистика. Состояния документов|STOREHOUSE_DOCSTATES|Id|Name|NAME|60|Name|1|
R|picklist|name|Все пользователи системы|USERS|Id|UserName|Id|6|UserName|1|(isGroup=0) or (IsGroup is null)
R|picklist|name|Логистика. Поставщики|COMMONSPR|Id|Name|CODE|6|Name|1|
T|StoreHouse_OrderParts|{@TITLE}|NDoc||STHORDRPRTS|Логистика|1|builder|hide
B|1|IDORDER|3|10|Заголовок|no||||||||
B|2|NDOC|0|10|Номер|50||||||||
B|3|isCheckit|9|2|Проверено|40||||||||
B|4|IdWorker|2||Собирал|200|||1,@WORKERS|||||
B|5|IdSupervisor|2||Контролер|150|req if=SUPERVISORINPARTS||1,@WORKERS|||||
B|6|IdDocState|2||Состояние|200|||2,~Логистика. Состояния документов|||||
B|7|DateCreate|19||Создан|80||||||||
B|8|DateBegin|19||Начало сборки|80||||||||
B|9|DateEnd|19||Окончание|no:80||||||||
B|10|QUANTITYPACK|3|9|Кол. мест|50|req|||||||
B|11|IDUSERCHECKIT|2||Проверил|100|||2,~Все пользователи системы|||||
K|4|PICKROWS|Распоряжения на сборку. Строки|both
P|before|CONSIGNEES
R|picklist|table|Логистика. Состояния документов|STOREHOUSE_DOCSTATES|Id|Name|NAME|60|Name|1|
R|picklist|name|Все пользователи системы|USERS|Id|UserName|Id|6|UserName|1|(isGroup=0) or (IsGroup is null)
R|picklist|name|Логистика. Поставщики|COMMONSPR|Id|Name|CODE|6|Name|1|
T|StoreHouse_OrderRows|{@TITLE}|NDoc||STHORDRRWS|Логистика|1|builder|hide
B|1|IDORDER|3|10|Заголовок|no||||||||
B|2|IDORDERPART|3|10|Сборочная часть|no||||||||
B|3|IDDOCINVOICE|3|10|Заказ|no||||||||
B|4|IDROWINVOICE|3|10|Строка заказа|no||||||||
B|5|IDSECTION|3|10|Секция|no||||||||
B|6|IDLABEL|2||Товар|no:300|||4,0|||||
B|7|Price|3|10.2|Цена|no||||||||
B|8|Quantity|3|10.3|Количество|no||||||||
B|9|QuantityFact|3|10.3|Собрано|no||||||||
B|10|IsMakeDocMove|9||Переместить товар|50|if=MAKEDOCMOVE|||||||
B|11|QuantityOrder|3|10.3|Количество заказано|no||||||||
B|12|QuantityOut|3|10.3|Количество отгружено|no||||||||
B|13|QuantityNotFind|3|10.3|Не найдено|no|if=DELTAINROWS|||||||
B|14|QuantityDefect|3|10.3|Брак|no|if=DELTAINROWS|||||||
B|15|QuantityCancel|3|10.3|Отказ покупателя|no|if=DELTAINROWS|||||||
B|16|IdCustomer|2||Грузополучатель|80|req||2,~Логистика. Грузополучатели|||||
B|17|IdSubject|2||СХ|80|req||1,@OWNERS|||||
B|18|IDCHILDROW|3|10|Строка накладной|no||||||||
B|19|IDINROW|3|10|Строка приходной накладной|no||||||||
B|20|IDMGN_ORDERCLIENT|3|10|Строка заказа|no||||||||
K|5|INKINDS|Распоряжения на приемку. Виды документов|both
R|picklist|tablenofilter|Объекты учета|TYPE_OPER|Id|Name|Code|50|Code|1|
R|picklist|tablenofilter|Виды движения|MOVES|Id|Name|Name|50|Name|1|
T|StoreHouse_IncomingTypes|{@TITLE}|Name||STHINT|Логистика|2|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IdTypeOper.FilterText := 'Status>=0 and Has_row>0';
X|OnActivateScript|end
B|1|Name|0|80|Наименование|200|req uniq|||||||
B|2|IdTypeOper|2||Объект учета|no|req||2,~Объекты учета|||||
S|begin
S|  IdMoves.FilterText := '(IdTypeSection = '+IntToStr(IdTypeOper.Id)+')';
S|end
B|3|IdMoves|2||Вид движения|200|req||2,~Виды движения|||||
B|4|IdMakeType|10|50|Способ формирования|200|req||||По заказу. По каждому заказу свое распоряжение; По поставщику. По нескольким заказам одного поставщика;Сводные. По заказам несколькии поставщикам|||
B|5|IsUseOrderParts|9|0|Разбивать на части|60|req|||||||
B|6|IdMovesIn|2||Вид движения приходных накладных|200|||2,~Виды движения|||||
B|7|RightInfo|7||Служебное|no|hidden page=2|||||||
K|6|INORDERS|Распоряжения на приемку|both
R|picklist|tablenofilter|Объекты учета|TYPE_OPER|Id|Name|Code|50|Code|1|
R|picklist|tablenofilter|Виды движения|MOVES|Id|Name|Name|50|Name|1|
P|after|INHEADERS
T|StoreHouse_Incomings|{@TITLE}|NDoc||STHINCOMS|Логистика|1|builder|hide statusdoc
X|OnActivateScript|begin
X|OnActivateScript|  if IsExistConst('IdIncomingType') then begin
X|OnActivateScript|    Id1 := GetConst('IdIncomingType');
X|OnActivateScript|  end else begin
X|OnActivateScript|    Id1 := 0;
X|OnActivateScript|  end;
X|OnActivateScript|  if (Id1 > 0) then
X|OnActivateScript|   begin
X|OnActivateScript|    if (Form.IsFiltr = 0) then IdIncomingType.Id := IntToStr(Id1);
X|OnActivateScript|    IdIncomingType.Enabled := False;
X|OnActivateScript|   end 
X|OnActivateScript|  else 
X|OnActivateScript|   begin
X|OnActivateScript|    IdIncomingType.Enabled := True;
X|OnActivateScript|   end;
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|end
B|1|NDoc|0|10|Номер|80|req upper|||||||
B|2|DateDoc|4||Дата|80|req|||||||
B|3|IdIncomingType|2||Вид распоряжения|80|req||3,STHINT|||||
B|4|IdTypeOper|2||Объект учета|80|req||2,~Объекты учета|||||
B|5|Prim|0|200|Примечание|200|req upper|||||||
B|6|IdMove|2||Вид движения|80|req||2,~Виды движения|||||
B|7|IdManager|2||Менеджер|150|req||1,@MANAGERS|||||
B|8|IdSupervisor|2||Контролер|150|req||1,@WORKERS|||||
B|9|QUANTITYPACK|3|9|Кол. мест|50|req|||||||
T|StoreHouse_Incomings|{@TITLE}. {@KINDNAME}|NDoc||STHINCOMS_{@KIND}|Логистика|1|builder|hide statusdoc template
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsFiltr = 0) then 
X|OnActivateScript|      IdIncomingType.Id := {@KIND};
X|OnActivateScript|  IdIncomingType.Enabled := False;
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|end
B|1|NDoc|0|10|Номер|80|req upper|||||||
B|2|DateDoc|4||Дата|80|req|||||||
B|3|IdIncomingType|2||Вид распоряжения|80|req||3,STHINT|||||
B|4|IdTypeOper|2||Объект учета|80|req||2,~Объекты учета|||||
B|5|Prim|0|200|Примечание|200|req upper|||||||
B|6|IdMove|2||Вид движения|80|req||2,~Виды движения|||||
B|7|IdManager|2||Менеджер|150|req||1,@MANAGERS|||||
B|8|IdSupervisor|2||Контролер|150|req||1,@WORKERS|||||
B|9|QUANTITYPACK|3|9|Кол. мест|50|req|||||||
K|7|INPARTS|Распоряжения на приемку. Части|both
P|before|CONSIGNEES
R|picklist|table|Логистика. Состояния документов|STOREHOUSE_DOCSTATES|Id|Name|NAME|60|Name|1|
R|picklist|name|Все пользователи системы|USERS|Id|UserName|Id|6|UserName|1|(isGroup=0) or (IsGroup is null)
R|picklist|name|Логистика. Поставщики|COMMONSPR|Id|Name|CODE|6|Name|1|
T|StoreHouse_IncomingParts|{@TITLE}|NDoc||STHINCSPRTS|Логистика|1|builder|hide
B|1|IDINCOMING|3|10|Заголовок|no||||||||
B|2|NDOC|0|10|Номер|50||||||||
B|3|IdWorker|2||Принимал|200|||1,@WORKERS|||||
B|4|IdSupervisor|2||Контролер|150|req if=SUPERVISORINPARTS||1,@WORKERS|||||
B|5|IdDocState|2||Состояние|200|||2,~Логистика. Состояния документов|||||
B|6|DateCreate|19||Создан|80||||||||
B|7|DateBegin|19||Начало приемки|80||||||||
B|8|DateEnd|19||Окончание|no:80||||||||
B|9|QUANTITYPACK|3|9|Кол. мест|50|req|||||||
K|8|INROWS|Распоряжения на приемку. Строки|both
P|before|CONSIGNEES
R|picklist|table|Логистика. Состояния документов|STOREHOUSE_DOCSTATES|Id|Name|NAME|60|Name|1|
R|picklist|name|Все пользователи системы|USERS|Id|UserName|Id|6|UserName|1|(isGroup=0) or (IsGroup is null)
R|picklist|name|Логистика. Поставщики|COMMONSPR|Id|Name|CODE|6|Name|1|
T|StoreHouse_IncomingRows|{@TITLE}|NDoc||STHINCOMRWS|Логистика|1|builder|hide
B|1|IDINCOMING|3|10|Заголовок|no||||||||
B|2|IDINCOMINGPART|3|10|Часть|no||||||||
B|3|IDDOCINVOICE|3|10|Заказ|no||||||||
B|4|IDROWINVOICE|3|10|Строка заказа|no||||||||
B|5|IDSECTION|3|10|Секция|no||||||||
B|6|IDLABEL|2||Товар|no:300|||4,0|||||
B|7|Price|3|10.2|Цена|no||||||||
B|8|Quantity|3|10.3|Количество|no||||||||
B|9|QuantityFact|3|10.3|Собрано|no||||||||
B|10|QuantityDefect|3|10.3|Брак|no||||||||
B|11|QuantityIn|3|10.3|Принято|no||||||||
B|12|IdSupplier|2||Поставщик|80|req||2,~Логистика. Поставщики|||||
B|13|IdSubject|2||СХ|80|req||1,@OWNERS|||||
B|14|IDCHILDROW|3|10|Строка накладной|no||||||||
B|15|IDINROW|3|10|Строка приходной накладной|no||||||||
)CAT";

// The hooks call this while the set is being run, not when it is registered, so no setting is
// frozen into the registered set.
const TStoreHouseSettings& settingsOf(TReferenceSetWork& W) { return W.Shop.Service<TStoreHouseSettings>(); }

// An unset reference (0 or less) becomes an empty text instead of the number: 17 gives "17", while
// 0 and -1 both give "".
std::string idText(int Id) { return Id > 0 ? std::to_string(Id) : std::string(); }

// The consignees' pick list: its filter follows the setting of the kinds of
// consignees.
void consignees(TReferenceSetWork& W) {
    // The setting is a comma-separated list of ids. Each piece is trimmed and kept only if it
    // consists of digits, because the result is spliced into filter text and not bound as a
    // parameter. The number conversion also drops leading zeros: "3, 07,x,,-2" leaves "3,7", since
    // x and -2 contain other characters and the blank piece is skipped.
    std::istringstream ids(settingsOf(W).StoreHouseCustomers);
    std::string kinds;
    for (std::string id; std::getline(ids, id, ',');)
        if (const std::string t = Trim(id); !t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
            kinds += (kinds.empty() ? "" : ",") + std::to_string(std::atoi(t.c_str()));
    // With the kinds 3 and 7 this gives "(Id_Type in (3,7))". When no usable id is left it gives
    // "(Id_Type = 0)", because an empty "in ()" would not be valid SQL.
    const std::string filter = "(" + (kinds.empty() ? std::string("Id_Type = 0") : "Id_Type in (" + kinds + ")") + ")";
    // Count serves here to fetch an Id, not a number of rows; 0 or less is taken as no record
    // found. The search is by the beginning of the name, so a record with a longer name also
    // matches, and the lowest Id wins. A null status counts as live, while a record with a
    // negative status is passed over and a new one is then inserted beside it.
    const int found = static_cast<int>(W.Count(
        "select first 1 Id from DefineAnySpr where Upper(Name) starting with :N and coalesce(Status, 0) >= 0 order by Id",
        {{"N", qx::db::Value(UpperCaseRus("Логистика. Грузополучатели"))}}));
    // This step is named before four keys of the catalogue, so it must bear being repeated. A
    // missing record is inserted under the name that the catalogue's consignee fields refer to
    // with a tilde; the two spellings have to stay equal. An existing record gets nothing but a
    // new filter, and only when the filter differs, so a second run with the same setting writes
    // nothing and other changes to the record survive. The coalesce lets a null filter be compared
    // as an empty text.
    if (found <= 0)
        W.Exec("insert into DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, DefaultOrder, "
               "IsQuery, FilterText) values (:Id, 'Логистика. Грузополучатели', 'COMMONSPR', 'Id', 'Name', 'CODE', 6, "
               "'Name', 1, :F)",
               {{"Id", qx::db::Value(W.Gen().NextId("DefineAnySpr"))}, {"F", qx::db::Value(filter)}});
    else if (W.Count("select count(*) from DefineAnySpr where Id = :Id and coalesce(FilterText, '') <> :F",
                     {{"F", qx::db::Value(filter)}, {"Id", qx::db::Value(found)}}) > 0)
        W.Exec("update DefineAnySpr set FilterText = :F where Id = :Id", {{"F", qx::db::Value(filter)}, {"Id", qx::db::Value(found)}});
}

// The states of a part and the report rows of the order form.
void docStates(TReferenceSetWork& W) {
    // The position gives the Id: the first name becomes state 1 and the last one state 7. Parts
    // refer to these ids through IdDocState, so reordering the names or inserting one in the
    // middle would change what existing parts show. A new state belongs at the end, together with
    // a higher loop bound.
    static const char* states[] = {"Создан", "На сборке", "Собирается", "Собран", "Отгружен", "Доставляется", "Доставлен"};
    for (int i = 0; i < 7; ++i) {
        // Id has to stay the first parameter, because the deletion below takes p[0] alone while
        // the insertion takes both.
        const TSqlParamValues p{{"Id", qx::db::Value(i + 1)}, {"Name", qx::db::Value(std::string(states[i]))}};
        // Deleting and inserting again resets the names of states 1 to 7 at each run, so a renamed
        // one gets its name from this list back. States with other ids are left alone.
        W.Exec("delete from STOREHOUSE_DOCSTATES where Id = :Id", {p[0]});
        W.Exec("insert into STOREHOUSE_DOCSTATES (Id, Name) values (:Id, :Name)", p);
    }
    // The parent comes before its children: 54 is placed under 1, then 55 to 58 under 54, so the
    // branch exists by the time its entries are added.
    static const struct {
        int Id, Parent;
        const char* Name;
    } reports[] = {{54, 1, "Логистика"},
                   {55, 54, "Распоряжения на сборку"},
                   {56, 54, "Распоряжения на сборку. Сборочные части"},
                   {57, 54, "Распоряжения на сборку. Список товаров"},
                   {58, 54, "Распоряжения на сборку. Список документов"}};
    // Unlike the states, an existing entry is kept as it is, with its own name and parent; only
    // missing ids are inserted.
    for (const auto& r : reports)
        if (W.Count("select count(*) from ListReports where Id = :Id", {{"Id", qx::db::Value(r.Id)}}) == 0)
            W.Exec("Insert into ListReports (Id,Parent,Name) Values (:Id, :P, :N)",
                   {{"Id", qx::db::Value(r.Id)}, {"P", qx::db::Value(r.Parent)}, {"N", qx::db::Value(std::string(r.Name))}});
}

// A header definition per live kind, from the key's template.
void headersOfKinds(TReferenceSetWork& W, const char* KindsTable, const char* Template) {
    // The template is looked up in the key being processed, by its alias exactly as the catalogue
    // spells it, with the {@KIND} placeholder unreplaced. That is why this runs as a step of the
    // order header keys.
    const TRefSetTable* t = W.Key ? CatalogueTemplate(*W.Key, Template) : nullptr;
    // A missing template means that the catalogue text and the alias in the hook no longer agree.
    // That is a mistake in the program and not in the data, so it raises an error rather than
    // leaving the kinds without their definitions.
    if (!t) throw std::logic_error(std::string("Каталог складской логистики: нет шаблона ") + Template);
    // Kinds with a negative status get no definition, and neither do those with a null status, as
    // the comparison is not true for null. All kinds are read into memory before the first
    // definition is written.
    const TSelectedRows live =
        SelectRows(W.Db(), std::string("SELECT Id, Name FROM ") + KindsTable + " where Status >= 0 order by Name");
    for (size_t i = 0; i < live.Rows.size(); ++i) {
        // The bindings feed the KIND and KINDNAME hooks while the template is written. For a
        // picking kind with Id 3, the alias STHORDRS_{@KIND} becomes STHORDRS_3, the name ends in
        // the kind's own name, and the activation script sets IdOrderType.Id to 3. The order list
        // of that kind later finds its definition by this same alias.
        W.Bindings = {{"KIND", std::to_string(live.Field(i, "ID").asInt64())},
                      {"KINDNAME", Trim(live.Field(i, "NAME").isNull() ? std::string() : live.Field(i, "NAME").asString())}};
        // Must follow the bindings, since the placeholders are filled from them; each pass
        // replaces both values before the next definition is written.
        WriteCatalogueTable(W, *t);
    }
    // Emptied so that what is written after this step cannot pick up the last kind's number and
    // name.
    W.Bindings.clear();
}

} // namespace

const TReferenceSet& StoreHouseReferenceSet() {
    // The set is built and registered at the first call; later calls find it here and return the
    // registered one, so its hooks are not set up twice.
    if (const TReferenceSet* s = FindReferenceSet("STOREHOUSESPR")) return *s;
    using W = TReferenceSetWork;
    TReferenceSet s;
    s.Process = "STOREHOUSESPR";
    s.Caption = "Формирование записей по справочникам (Складская логистика)";
    s.ProgressCaption = s.Caption;
    // h refers into s, so the hooks have to be filled in before s is moved into the registry
    // below.
    TReferenceCatalogueHooks& h = s.Hooks;
    // None of the hooks captures anything; they get the shop and its settings from the work object
    // they are called with. They can therefore outlive this function and serve whichever shop the
    // set is run for.
    h.Values["MANAGERS"] = [](W& w) { return idText(settingsOf(w).StoreHouseManagerSpr); };
    h.Values["WORKERS"] = [](W& w) { return idText(settingsOf(w).StoreHouseWorkerSpr); };
    // The owners' reference comes from the shop itself, unlike the managers and workers, which
    // come from the logistics settings.
    h.Values["OWNERS"] = [](W& w) { return idText(w.Shop.IdTypeSprOfOwners); };
    // KIND and KINDNAME have a value only while headersOfKinds is going through the kinds.
    h.Values["KIND"] = [](W& w) { return w.Binding("KIND"); };
    h.Values["KINDNAME"] = [](W& w) { return w.Binding("KINDNAME"); };
    // The four conditions decide about optional fields and flags: if=SHOWPRINTEDDOCS stands on the
    // field WasPrintedDocs, and "req if=SUPERVISORINPARTS" on the supervisor of a part. The keys
    // must match the catalogue's spelling.
    h.Conditions["SHOWPRINTEDDOCS"] = [](W& w) { return settingsOf(w).IsShowPrintedDocs; };
    h.Conditions["SUPERVISORINPARTS"] = [](W& w) { return settingsOf(w).IsInputSupervisorInParts; };
    h.Conditions["DELTAINROWS"] = [](W& w) { return settingsOf(w).IsInputDeltainRows; };
    h.Conditions["MAKEDOCMOVE"] = [](W& w) { return settingsOf(w).IsInputMakeDocMove; };
    // Step names as the P lines of the catalogue give them. The consignees' list is prepared
    // before the parts and rows keys, and the headers per kind follow the general header
    // definition of their key.
    h.Steps["CONSIGNEES"] = consignees;
    h.Steps["DOCSTATES"] = docStates;
    // Picking and receiving share the function and differ in the table of kinds and the template
    // alias; each alias must belong to the key whose P line names the step.
    h.Steps["PICKHEADERS"] = [](W& w) { headersOfKinds(w, "StoreHouse_OrderTypes", "STHORDRS_{@KIND}"); };
    h.Steps["INHEADERS"] = [](W& w) { headersOfKinds(w, "StoreHouse_IncomingTypes", "STHINCOMS_{@KIND}"); };
    s.Catalogue = [](TReferenceCatalogue& C) { C.Add("StoreHouseOrderSpr", kStoreHouseCatalogue); };
    // s is moved from here and must not be used afterwards. The name it was registered under has
    // to be the one searched for above and below, as the result of the last search is dereferenced
    // without a test.
    RegisterReferenceSet(std::move(s));
    // Searched again so that the reference returned is to the registered set and not to the local
    // s, which ends with this call.
    return *FindReferenceSet("STOREHOUSESPR");
}

// Reached through TShopStoreHouse::InstallReferences. Asking for the set here also registers it if
// nobody has done so yet, so no separate start-up call is needed.
bool CreateStoreHouseSpr(TShop& Shop) { return RunStoreHouseReferenceSet(Shop, StoreHouseReferenceSet()); }
