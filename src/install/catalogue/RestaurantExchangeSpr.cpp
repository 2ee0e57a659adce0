// The rules of the exchange between the head office and the branches, and
// the external systems the cash desks pass payments to, with their
// transactions and connection parameters. Both come whatever the marks.

#include "references/ReferenceCatalogue.h"

namespace {

// The rules choose their tables from the pick list of user-defined tables
// by table name; a rule's filter and its fields left out are kept as typed.
// A transaction names its sales point once the hotel's sales points are
// defined, else it keeps a hidden number in the same place; the external
// system itself has no sales point any more.
const char* const kCatalogue = R"CAT(
K|1|RestaurantExport|Ресторан. Правила обмена|both
R|picklist|name|Произвольные таблицы (для правил обмена)|DEFINESPRINANYTABLE|Id|TABLENAME|TABLENAME|30|Name|1|
T|Restaurant_ExchangeRules|{@TITLE}|IdSPR||R_EXCHR||1|builder|
B|1|IDSPR|2|5|Тип справочника|50|||2,~Произвольные таблицы (для правил обмена)|0||||
B|2|TABLENAME|1|50|Справочник (имя таблицы)|50|req uniq||2,~Произвольные таблицы (для правил обмена)|||||
B|3|TYPESPR|10|25|Тип справочника|50|req|||0|;Настройки/Справочники;Документы;Счета|||
B|4|IMPORTKEY|5|20|Ключ для импорта|50|req|||0|ID;CODE;IDOWNER,IDINOWNER;|||
B|5|ISFROMOFFICETOFILIAL|9||Из офиса на филиал|60||||||||
B|6|ISFROMFILIALTOOFFICE|9||Из филиала в офис|60||||||||
B|7|FILTERTEXT|0|250|Ограничения на передачу (фильтр)|150||||||||
B|8|ISUNLOADALL|9||Выгружать все данные|60||Даже при выгрузке измененных данных из этой таблицы выгружаются все данные||||||
B|9|IsDeleteRecords|9||Удалять отсутствующие записи|60||При выгрузке всех данных будт добавлениа команда удаления отсутствующих в базе назначения записеий||||||
B|10|NORDER|3|5|Очередность выгрузки данных|20||||||||
B|11|EXCLUDEFIELDS|0|250|Исключаемые из выгрузки поля|150||||||||
K|3|RestaurantIntegration|Ресторан. Внешние системы|both
T|Restaurant_ExtSystemTrans|{@TITLE}. Параметры|NAME||REXTRAS||1|builder|hide
B|1|IdExtSystem|3|10|Внешняя система|no||||||||
B|2|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IdService|2||Сервис/ Место отпуска|150|req||3,Restaurant_Services|||||
B|3|CODE|0|15|Код транзакции|150|req|||||||
B|4|NAME|0|50|Наименование транзакции|150|req|||||||
B|5|IDSALESPOINT|2||Точка продаж|150|req if=!GUESTACCOUNTS_NOSALESPOINTS||3,HOTEL_SALESPOINTS|||||
B|5|IDSALESPOINT|3|9|Точка продаж|no|hidden if=GUESTACCOUNTS_NOSALESPOINTS|||||||
# The card of the first program shows its system code, card prefix and
# connection parameters; the account for the shift's totals is asked only
# while the totals are passed.
T|Restaurant_ExtSystems|{@TITLE}|NAME||REXTSYS||3|builder|
M|obsolete|IDSALESPOINT
B|1|NAME|0|50|Наименование|150|req uniq|||||||
B|2|IdProgram|10|15|Программа|80|req|||Libra (EPITOME)|Libra (EPITOME);Отель Ровента|||
S|begin
S|  PROPERTY.Visible := (IdProgram.ItemIndex = 0);
S|  PROPERTY.Label.Visible := (IdProgram.ItemIndex = 0);
S|  CARDPREFIX.Visible := (IdProgram.ItemIndex = 0);
S|  CARDPREFIX.Label.Visible := (IdProgram.ItemIndex = 0);
S|  Form.Page3.Visible := (IdProgram.ItemIndex = 0);
S|end
B|3|PROPERTY|0|10|Код системы|50||||||||
B|4|CARDPREFIX|0|10|Префикс второй дорожки карты|50||||||||
B|5|KINDCARDDATA|10|15|Данные на второй дорожке|80|req||||№ Счета;№ Комнаты|||
B|6|KINDSELECTACCOUNT|10|20|Способ поиска счета|90|req||||Ключ;Ключ или номер комнаты;Номер комнаты|||
B|7|IsCheckBalance|9||Проверять баланс счета|90||||||||
B|8|ISSENDSHIFTSUMMARIES|9||Передавать итоги перед закрытием смены|90||||||||
S|begin
S|  PERMANENTACCOUNT.Visible := ISSENDSHIFTSUMMARIES.Checked;
S|  PERMANENTACCOUNT.Label.Visible := ISSENDSHIFTSUMMARIES.Checked;
S|end
B|9|PERMANENTACCOUNT|0|10|Перманентный счет для итогов смены|50|uniq|||||||
B|10|ExtTrans|12||Операции во внешней системе|no:70|virtual page=2||3,REXTRAS|||Id|IdExtSystem|
B|11|DBPARAMS|7||Параметры подключения|no|page=3|||||||
)CAT";

} // namespace

void QuaxelReferenceCataloguePart_RestaurantExchangeSpr(TReferenceCatalogue& Catalogue) {
    Catalogue.Add("RestaurantExchangeSpr", kCatalogue);
}
