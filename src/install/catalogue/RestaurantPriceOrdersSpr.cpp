// The restaurant's price-change orders with their rows and the log of price
// changes; the protocols of dishes taken off guest accounts and of order
// line corrections (written with the guest accounts); the prices and
// discounts by day type and time of day, and the calendar that picks the
// day type.

#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"
#include "core/data/StrProc.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The order corrections belong to the guest accounts' key: they are written
// by its step, whatever its marks, under their own fixed names. The first is
// a second view over the order lines, showing the dishes taken off an
// account; its alias keeps it apart from the order lines' own definition.
const char* const kCatalogue = R"CAT(
T|Restaurant_Orders|Ресторан. Протоколы работы. Удаления блюд из счетов|NDoc||RSTORDSTRNLOGS||1|builder|readonly both
X|FilterText|(RSTORDSTRNLOGS.Quantity < 0)
B|1|IdAccount|3|10|Гостевой счет|50|req|||||||
B|2|NDoc|3|5|Номер|50|req|||||||
B|3|DateDoc|19|90|Дата|150|req|||||||
B|4|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|5|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|6|IdDeleteNote|2||Причина удаления позиции|150|req||3,Restaurant_DeleteNotes|||||
B|7|MakeStornoDoc|9||Отменить списание при отказе|20||В случае отказа от заказа продукты по калькуляции не будут списаны||||||
B|8|IsMoveFromOther|9||Строка создана делением счета|20||Строка заказа была создана делением счета (Не печатаются марки для сервисов)||||||
B|9|IDROWFORDELETE|3|10.0|Id удаляемой строки|no||||||||
B|10|IdService|2||Сервис/ Место отпуска|150|req||3,Restaurant_Services|||||
B|11|IdPrice|2||Блюдо|350|req||3,Restaurant_Price|||||
B|12|FullName|0|100|Наименование|350|req|||||||
B|13|DefaultQuantity|3|10|Объем/ Вес блюда|70||||||||
B|14|Quantity|3|10.3|Кол.|70||||||||
B|15|Volume|3|10.2|Объем|60||||||||
B|16|EdVolume|0|5|Единица изм. объема/веса|30|req|Единица изм. объема/веса||||||
B|17|PriceBySpr|3|10.2|Цена в меню|70||||||||
B|18|Price|3|13.2|Цена|70||||||||
B|19|SummaBySpr|3|13.2|Сумма по прейскуранту|70||||||||
B|20|PercentDiscount|3|-5.2|Скидка %|70||||||||
B|21|SummaDiscount|3|10.2|Сумма скидки|70||||||||
B|22|Summa|3|10.2|Сумма заказа|70||||||||
B|23|SummaTip|3|10.2|Сумма процентов|70||||||||
B|24|SummaSeb|3|10.2|Сумма себестоимости|70||||||||
T|Restaurant_DeletionInOrders|Ресторан. Протоколы работы. Корректировки строк заказов|NDOC||RSTDELINORDS||1|builder|readonly both
B|1|GUIDORDER|0|40|GUID Заказа|100||||||||
B|2|IdAccount|3|10|Гостевой счет|50|req|||||||
B|3|DateAction|19|90|Дата|150|req|||||||
B|4|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|5|IDSTATION|2|0|Станция|160|||3,Restaurant_Stations|||||
B|6|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|7|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|8|IdKindDeletion|10|30|Вид удаления|100|req|||0|Уменьшение количества;Удаление строки заказа;Выход без сохранения заказа|||
B|9|IdService|2||Сервис/ Место отпуска|150|req||3,Restaurant_Services|||||
B|10|IdPrice|2||Блюдо|350|req||3,Restaurant_Price|||||
B|11|DefaultQuantity|3|10|Объем/ Вес блюда|70||||||||
B|12|Quantity|3|10.3|Кол.|70||||||||
B|13|Volume|3|10.2|Объем|60||||||||
B|14|EdVolume|0|5|Единица изм. объема/веса|30|req|Единица изм. объема/веса||||||
B|15|PriceBySpr|3|10.2|Цена в меню|70||||||||
B|16|Price|3|13.2|Цена|70||||||||
B|17|SummaBySpr|3|13.2|Сумма по прейскуранту|70||||||||
B|18|PercentDiscount|3|-5.2|Скидка %|70||||||||
B|19|SummaDiscount|3|10.2|Сумма скидки|70||||||||
B|20|Summa|3|10.2|Сумма заказа|70||||||||
B|21|SummaTip|3|10.2|Сумма процентов|70||||||||
# The price log keeps its own name whatever the set is called; the order
# rows come with the orders whatever the marks. A row's current price
# follows the dish chosen and cannot be typed; a new order takes the next
# number and the time of its making, and one opened for viewing shows its rows.
K|19|RestaurantDocPrice|Ресторан. Распоряжения на изменение цен|marks
T|Restaurant_PriceLogs|Ресторан. Протоколы работы. Изменение цен|DateAction||RSTPRICELOGS||2|builder|readonly
B|1|DateAction|19||Дата|100|req|||||||
B|2|IdPrices|2||Прейскурант|400|req||3,Restaurant_Prices|||||
B|3|IdPrice|2||Блюдо|400|req||3,Restaurant_Price|||||
B|4|PriceNew|3|10.2|Новая цена|70||||||||
B|5|PriceOld|3|10.2|Старая цена|70||||||||
B|6|IdUser|2||Пользователь|150|req||2,~ВСЕ ПОЛЬЗОВАТЕЛИ СИСТЕМЫ|||||
T|Restaurant_DocPriceRows|{@TITLE}. Строки|IdPrice||RSTDOCPRICERW||1|builder|hide both pi=IDPRICE
X|OnActivateScript|begin
X|OnActivateScript|  PriceOld.Enabled := False;
X|OnActivateScript|  PriceOld.Value := IdPrice.DataSet.Price;
X|OnActivateScript|end;
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (not Form.IsView) then
X|OnChangeFocusScript|    PriceOld.Value := IdPrice.DataSet.Price;
X|OnChangeFocusScript|end;
B|1|IdDocPrice|3|10|Распоряжение|no|req hidden|||||||
B|2|IdPrice|2||Блюдо|450|req||3,Restaurant_Price|||||
B|3|PriceNew|3|13.2|Новая цена|70||||||||
B|4|PriceOld|3|10.2|Текущая цена|70||||||||
T|Restaurant_DocPrices|{@TITLE}|NDoc||RSTDOCPRICES||2|builder|statusdoc
X|OnActivateScript|begin
X|OnActivateScript|  DateFact.Enabled := False;
X|OnActivateScript|  if FORM.ISNEWRECORD then
X|OnActivateScript|    begin
X|OnActivateScript|      NDoc.Value := GetIdValue('NDOC_RSTDOCOPRICES');
X|OnActivateScript|      DateApply.DateTime := NOW();
X|OnActivateScript|    end;
X|OnActivateScript|  // Делаем активной вторую страницу
X|OnActivateScript|  if FORM.ISVIEW then
X|OnActivateScript|    T := FORM.PAGE2.SETFOCUS;
X|OnActivateScript|end;
B|1|NDoc|3|10|Номер|50|req|||||||
B|2|DateDoc|4|90|Дата документа|70|req|||||||
B|3|DateApply|19|90|Дата проведения|70|req|||||||
B|4|DateFact|19|90|Проведено|70|hidden|||||||
B|5|IDPRICES|2||Прейскурант|200|req||3,Restaurant_Prices|||||
B|6|Prim|0|50|Примечание|170||||||||
B|7|Rows|12||Строки|no|virtual page=2||3,RSTDOCPRICERW|||Id|IdDocPrice|
O|generator|RESTAURANT_PRICELOGS
# Prices by day type: the dependence on the quantity ordered, the rule's
# dish prices and group discounts (written whatever the marks), then the
# rule, named from its division, day type, privilege and times. The hidden
# hours and minutes follow the two time texts when a rule is written; an
# older time text with a doubled colon is put right when the card opens.
K|34|RestaurantTypeDayPrices|Ресторан. Цены по типам дней|marks
T|Restaurant_TypeDayPriceQs|{@TITLE}. Зависимость цены от количества|IdPrice||RSTTDPRQS||1|builder|both pi=IDPRICE
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IdTypeDay|2||Тип дня|250|req||3,Restaurant_TypeDays|||||
B|3|IdPrice|2||Услуга|350|req||3,Restaurant_Price|||||
S|begin
S|  {Price.Value := IdPrice.DataSet.Price;}
S|end
B|4|QUANTITY|3|9|Количество|70||||||||
B|5|Price|3|13.2|Цена|70||||||||
T|Restaurant_TypeDayPRows|{@TITLE}. Строки|IdPrice||RSTTDPRWS||1|builder|hide both pi=IDPRICE
X|OnActivateScript|begin
X|OnActivateScript|  {Price.Value := IdPrice.DataSet.Price;}
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  {Price.Value := IdPrice.DataSet.Price;}
X|OnChangeFocusScript|end
B|1|IdTypeDayPrice|3|10|Тип дня. Цены|no|req hidden|||||||
B|2|IdPrice|2||Блюдо|350|req||3,Restaurant_Price|||||
S|begin
S|  {Price.Value := IdPrice.DataSet.Price;}
S|end
B|3|Price|3|13.2|Цена|70||||||||
T|Restaurant_TypeDayGRows|{@TITLE}. Строки Группы|IdGROUP||RSTTDGRWS||1|builder|hide both pi=IDGROUP
B|1|IdTypeDayPrice|3|10|Тип дня. Цены|no|req hidden|||||||
B|2|IdGroup|2||Группа|350|req||3,Restaurant_PriceGroups|||||
B|3|PercentDiscount|3|-5.2|Процент скидки|70||||||||
B|4|ISMAINDISCOUNT|9||Приоритет скидки по группе|90||Если "Да" то будет действовать эта скидка, если "Нет" то скидка по группе будет суммироваться со скидкой при привилегии||||||
T|Restaurant_TypeDayPrices|{@TITLE}|NAME||RSTTDPRS||3|builder|
X|OnActivateScript|begin
X|OnActivateScript|  TimeBegin.EditMask := '!90:00;1;_';
X|OnActivateScript|  TimeEnd.EditMask := '!90:00;1;_';
X|OnActivateScript|  TimeBegin.Text := StrTran('::',TimeBegin.Text,':');
X|OnActivateScript|  TimeEnd.Text := StrTran('::',TimeEnd.Text,':');
X|OnActivateScript|end;
X|OnWriteDataScript|begin
X|OnWriteDataScript|  HOURBEGIN.Value := StrToIntDef(Copy(TimeBegin.Text,1,2),0);
X|OnWriteDataScript|  MINUTEBEGIN.Value := StrToIntDef(Copy(TimeBegin.Text,4,2),0);
X|OnWriteDataScript|  HOUREND.Value := StrToIntDef(Copy(TimeEnd.Text,1,2),0);
X|OnWriteDataScript|  MINUTEEND.Value := StrToIntDef(Copy(TimeEnd.Text,4,2),0);
X|OnWriteDataScript|end;
B|1|NAME|0|100|Название|no:220|req hidden uniq subst|||[IdDevision] [IdTypeDay] [IdBenefit] [TIMEBEGIN] - [TIMEEND]||||
B|2|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|3|IdTypeDay|2||Тип дня|200|req||3,Restaurant_TypeDays|||||
B|4|IdBenefit|2|50|Привилегия|120|req||3,Restaurant_Benefits|||||
B|5|HourBegin|3|2|Час начала|no|hidden|||||||
B|6|MinuteBegin|3|2|Минута начала|no|hidden|||||||
B|7|TimeBegin|0|5|Действует с|60|req|Время счета заказа больше или равно этому времени ||00:00||||
B|8|HourEnd|3|2|Час до|no|hidden|||||||
B|8|MinuteEnd|3|2|Минута до|no|hidden|||||||
B|9|TimeEnd|0|5|Действует до|60|req|Если "Время до" меньше чем "Время с" то система проверяет только то, что текущее время меньше чем "Время до". Время счета (заказа) меньше этого времени.||00:00||||
B|10|isChangeDiscount|9||Установить скидку для привилегии|84||Если "Да" то скидка для привилегии будет взята по этим правилам||||||
S|begin
S|  PercentDiscount.Visible := isChangeDiscount.Checked;
S|  PercentDiscount.Label.Visible := isChangeDiscount.Checked;
S|end
B|11|PercentDiscount|3|-5.1|Скидка %|44||Скидка для привилегии будет взята по этим правилам||||||
B|12|Prices|12||Цены на блюда|no:70|virtual page=2||3,RSTTDPRWS|||Id|IdTypeDayPrice|
B|13|Groups|12||Скидки на группы блюд|no:70|virtual page=3||3,RSTTDGRWS|||Id|IdTypeDayPrice|
# The calendar: a weekday or a date picks the day type of a division; a
# rule with neither is allowed.
K|33|RestaurantTypeDayRules|Ресторан. Правила выбора типа дня|marks
T|Restaurant_TypeDayRules|{@TITLE}|NAME||RSTTDRULES||1|builder|
B|1|NAME|0|50|Название|no:120|req hidden uniq subst|||[IDDEVISION] [DAYOFWEEK] [DATEBEGIN]||||
B|2|DAYOFWEEK|10|20|День недели|120||Если указана дата то будет выбран тип дня по дате|||;Понедельник;Вторник;Среда;Четверг;Пятница;Суббота;Воскресенье|||
B|3|DATEBEGIN|4||Дата|120||Если указана дата то будет выбран тип дня по дате||||||
B|4|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|5|IdTypeDay|2||Тип дня|200|req||3,Restaurant_TypeDays|||||
)CAT";

// A table of no key, by its table name and alias (several definitions may
// share the table).
const TRefSetTable& looseTable(const TReferenceCatalogue& C, const char* Table, const char* Alias) {
    // Name and alias must both match. Restaurant_Orders is also the table of the order lines, and
    // a search by name alone would return whichever definition stands first, possibly theirs,
    // without the filter on negative quantities. Both sides are upper-cased, so
    // "restaurant_orders" with "rstordstrnlogs" finds the same entry as the spelling in the text.
    // The caller receives a reference to the catalogue's entry, not a copy, so it must not be kept
    // beyond the catalogue's life or changes to its tables.
    for (const TRefSetTable& t : C.Tables())
        if (UpperCaseRus(t.Table) == UpperCaseRus(Table) && UpperCaseRus(t.Alias) == UpperCaseRus(Alias)) return t;
    // A reference cannot stand for "not found", so a miss has to be an exception; callers need no
    // check of their own. The message gives the alias as well as the table, because the name alone
    // would not tell which of several definitions is absent. Reaching this line means the names in
    // hooks() and those in the T lines no longer agree, which is a mistake in the program and not
    // in the user's data.
    throw std::logic_error(std::string("Каталог справочников: нет таблицы ") + Table + " (" + Alias + ")");
}

// This text needs only a step. Its fields carry no if= marks and {@TITLE} is its one placeholder,
// so Conditions and Values stay empty. A field that is to depend on a setting needs its condition
// registered here under the name used in the text.
TReferenceCatalogueHooks hooks() {
    // The two order corrections cannot be left to the ordinary writing of keys, because they stand
    // above the first K line and belong to no key here. Only the step added below writes them, at
    // the point where the guest accounts' key calls it by name. Removing or renaming it would
    // leave their definitions in the catalogue without anything in this part that writes them.
    TReferenceCatalogueHooks h;
    // The guest accounts' third step.
    h.Steps["ORDERCORRECTIONS"] = [](TReferenceSetWork& w) {
        // The alias of the first pair occurs in three places that must agree: here, in the T line
        // and in the FilterText, which tests RSTORDSTRNLOGS.Quantity. By that filter an order line
        // with quantity -2 is shown as a dish taken off, while lines with 2, 0 or NULL are not.
        // The two tables do not link to each other, so their order is free, but if the first
        // lookup throws, the second table is not written either. std::pair turns the literals into
        // pointers, which gives both elements one type and lets them share a braced list.
        for (const auto& [table, alias] : {std::pair{"Restaurant_Orders", "RSTORDSTRNLOGS"},
                                           std::pair{"Restaurant_DeletionInOrders", "RSTDELINORDS"}})
            WriteCatalogueTable(w, looseTable(w.Catalogue, table, alias));
    };
    // The step captures nothing and reaches the catalogue through the work object passed to it, so
    // the returned hooks hold no reference to anything local to this function.
    return h;
}

} // namespace

// Registers three keys besides the two loose tables. In the day-type rules the hour and minute
// fields are cut from the time text by position: "09:30" gives 9 from characters 1-2 and 30 from
// characters 4-5, and a part that is not a number gives 0. That is why the card first replaces a
// doubled colon: in "09::30" characters 4-5 are ":3", and the minutes would be stored as 0. Any
// change of the time format has to keep these positions or change the script with it.
void QuaxelReferenceCataloguePart_RestaurantPriceOrdersSpr(TReferenceCatalogue& Catalogue) {
    // The order of the text matters. The loose tables stay above the first K line, and each rows
    // table precedes the card that shows it: RSTDOCPRICERW before RSTDOCPRICES, RSTTDPRWS and
    // RSTTDGRWS before RSTTDPRS, so the card's link has a target when it is written. Each such
    // link ends with a pair of fields, as in Id|IdDocPrice: the rows of price order 7 are those
    // whose IdDocPrice is 7. Renaming that hidden field or the alias means changing the card's row
    // too.
    Catalogue.Add("RestaurantPriceOrdersSpr", kCatalogue, hooks());
}
