// The receipt printers: printer models, printers and workstations (the
// built-in catalogue's definitions, which the cash registers' references
// link to), the print queue with its lines and the printers' state log.

#include "references/ReferenceCatalogue.h"

namespace {

// Key numbers follow the dispatcher's order of the restaurant's references.
const char* const kCatalogue = R"CAT(
O|exception|EX_RESTAURANT_NOTFINDPRINTER|Принтер чеков не подключен к этой станции
K|24|RestaurantPrinters|Чековые принтеры. Справочник Принтеры|marks
P|before|PRINTQUEUETABLES
P|after|PRINTERS
K|25|RestaurantStations|Чековые принтеры. Справочник Рабочие Станции|marks
P|before|PRINTQUEUETABLES
# The branches' reference gets its field once; what the administrator made of it stays.
T|FILIALLIST|Справочник. Филиалы|NAME||||0|reg|both
F|3|IsWithoutFactory|9||Не производить списание в производстве|80||-||||||
P|after|STATIONS
K|31|RestaurantPrintQueue|Чековые принтеры. Справочник Очередь печати|marks
P|before|PRINTQUEUETABLES
T|RESTAURANT_PRINTQUEUE|{@TITLE}|IDPRINTER||RSTPQUE||2|builder|
B|1|IDPRINTER|2||Принтер|yes|req page=0||3,RESTAURANT_PRINTERS|||||
B|2|IDMAIN|3|10|Id документа|70|page=0|||||||
B|3|IdUser|2||Пользователь|150|page=0||2,~Все пользователи системы|||||
B|4|DateBegin|19||Время постановки|120|req page=0|||||||
B|5|DateEnd|19||Время печати|120|page=0|||||||
B|6|SUMMAKKM|3|12.2|Сумма ККМ|70|page=0|||||||
B|7|SUMMAMONEY|3|12.2|Сумма оплаты|70|page=0|||||||
B|8|KindCheck|10|15|Вид операции на ККМ|60|page=0|||0|;Продажа;Возврат|||
B|9|IdDepartment|3|4|Номер отдела в ККМ|50|page=0|||0||||
B|10|QUEUEITEMS|12|4|Строки|no:50|virtual page=2||3;RESTAURANT_PRINTQUEUEITEMS|||ID|IDPRINTQUEUE|
M|obsolete|SUMMACHANGE
T|RESTAURANT_PRINTQUEUEITEMS|{@TITLE}. Строки|IDPRINTQUEUE||RSTPQUEITMS||0|builder|
B|1|IDPRINTQUEUE|3|9|ID задания|no|hidden page=0|||||||
B|2|ID|3|9|ID|no|hidden page=0|||||||
B|3|COMMAND|3|10|Команда|50|page=0|||||||
B|4|LINE|0|100|Текст|600|page=0|||||||
T|RESTAURANT_PRINTQUEUELOGS|{@TITLE}. Состояние принтеров|IDPRINTER||RSTPQUELOGS||0|builder|readonly
B|1|IDPRINTER|2||Принтер|yes|req page=0||3,RESTAURANT_PRINTERS|||||
B|2|DateAction|19||Время|120|req page=0|||||||
B|2|PORT|3|2.00|Номер COM Порта|40|req page=0|||||||
B|3|IDSTATION|2||Станция|40|req page=0||3,RESTAURANT_STATIONS|||||
B|4|MESSAGE|0|250|Сообщение|40|page=0|||||||
# The users' pick list the jobs name.
R|picklist|name|Все пользователи системы|USERS|Id|UserName|Id|6|UserName|1|(isGroup=0) or (IsGroup is null)
O|index|RST_PRNTQUE_DATEEND|RESTAURANT_PRINTQUEUE|DATEEND
)CAT";

} // namespace

// Hands the text above to the catalogue as one named part. The text covers keys 24, 25 and 31, and
// each of them names PRINTQUEUETABLES as its step before, so none relies on another key having run
// it. The Строки page of the queue finds its lines by matching the job's ID with IDPRINTQUEUE in
// RESTAURANT_PRINTQUEUEITEMS, so those names must change together. The choices of KindCheck begin
// with an empty one: the default 0 is blank, 1 is Продажа and 2 is Возврат.
void QuaxelReferenceCataloguePart_ReceiptPrintersSpr(TReferenceCatalogue& Catalogue) {
    // No hooks go with this part, because its text has no if= condition and inserts no value but
    // {@TITLE}. A line that needs a condition or value of its own also needs a hooks argument
    // here, as the restaurant accounts' part has.
    Catalogue.Add("ReceiptPrintersSpr", kCatalogue);
}
