// The restaurant's guest accounts and what hangs on them: the tables and
// their groups, the order lines and booked services, the delivery streets,
// the payments, payment kinds and balances, and the dish write-off
// documents kept in the accounts' own tables.

#include "install/RestaurantSprCreating.h"

#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ShopAnyTableSprInfo.h"
#include "references/SystemAnyTables.h"

#include <string>
#include <vector>

namespace {

// Key 9 also carries the write-off error log and the rows that tie order lines to write-off
// documents. IdGroup is written twice under number 4 with opposite conditions, so exactly one line
// holds: with table groups in use it is shown at width 100, without them it stays in the
// definition as no:100. Links name a definition by table or by alias. The guest accounts and order
// lines go by alias (RSTACCOUNTS, RSORD), since their tables each have a second definition for the
// dish write-offs and the table name alone would not tell the two apart.
const char* const kTables = R"CAT(
K|9|RestaurantTables|Ресторан. Справочник Столы|marks
T|RESTAURANT_EXPENSESLOGS|Ресторан. Протоколы работы. Ошибки при формировании документов списания|IDORDER||RSTEXLGS||1|builder|readonly
B|1|IDSHIFT|3|9|Смена|50||||||||
B|2|IdAccount|2||Гостевой счет|50|req||3,RSTACCOUNTS|||||
B|3|IdOrder|2||Строка заказа|50|req||3,RSORD|||||
B|4|IDPRICE|2||Блюдо|350|req||3,RESTAURANT_PRICE|||||
B|5|IDSERVICE|2||Сервис|50|||3,RESTAURANT_SERVICES|||||
B|6|IDMAIN|3|9|Id Документа|50||||||||
B|7|DATEACTION|19||Дата документа|50||||||||
B|8|NAMEPRICE|0|100|Наименование блюда|200||||||||
B|9|ERRORTEXT|0|100|Текст ошибки|200||||||||
T|RESTAURANT_EXPENSES|Ресторан. Гостевые счета. Связь с документами списания|IDORDER||RSTEXES||1|builder|hide readonly
B|1|IdOrder|3|9|Строка заказа|50|req|||||||
B|2|IdDocRow|3|9|Строка документа списания|50|req|||||||
B|3|KOL|3|12.5|Количество продукта|90||||||||
B|4|IDSHIFT|3|9|Смена|90||||||||
T|Restaurant_GroupTables|{@TITLE}. Группы|NAME||RSTGRTBLS||1|builder|
B|1|NAME|0|30|Название|150||||||||
T|Restaurant_Tables|{@TITLE}|NUMBER||RSTTABLES||1|builder|
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|Number|3|4|Номер|30|req|||||||
B|3|NAME|0|30|Название|150||||||||
B|4|IdGroup|2||Группа|100|if=GUESTACCOUNTS_TABLEGROUPS||3,RSTGRTBLS|||||
B|4|IdGroup|2||Группа|no:100|if=!GUESTACCOUNTS_TABLEGROUPS||3,RSTGRTBLS|||||
B|5|ISDELIVERY|9|4|Для доставки|30||||||||
B|6|WITHOUTTIP|9|4|Без чаевых|30||||||||
)CAT";

// The guest accounts ask their filter first; a card opened for viewing
// shows its order lines. An older script's line that moved the opening
// date back is dropped before the run (the rest of it is the user's).
const char* const kAccounts = R"CAT(
K|37|RestaurantAccounts|Ресторан. Гостевые счета|marks
P|before|GUESTACCOUNTS_SETTINGS
P|before|GUESTACCOUNTS_OLDSCRIPT
P|after|ORDERCORRECTIONS
R|setting|bool|ПЕЧАТЬ_ЧЕКОВ|ISUSEFR|0|Используется фискальный регистратор|
M|setting|ПЕЧАТЬ_ОЧЕРЕДЬ_ПЕЧАТИ|PRINTINTERVAL
M|setting|ГОСТЕВЫЕ_СЧЕТА|PERCENTTIP
M|setting|ПЕЧАТЬ_МАРОК|ISMARKPRINTDEVISION
M|setting|ПЕЧАТЬ_МАРОК|ISMARKPRINTSERVINGOUT
M|setting|ПЕЧАТЬ_СЧЕТОВ|ISACCNTPRINTDEVISION
M|setting|ПЕЧАТЬ_ЧЕКОВ|ISPRINTDETAIL
M|setting|ГОСТЕВЫЕ_СЧЕТА|PRINTFRCHECKONCLOSE
T|Restaurant_Accounts|{@TITLE}|NDoc||RSTACCOUNTS||6|builder|readonly
X|FilterText|(IdKindDoc = 0 or IdKindDoc is null)
X|OnActivateScript|begin
X|OnActivateScript|if Form.IsFiltr then
X|OnActivateScript|  begin 
X|OnActivateScript|    // Поле.Visible := False;
X|OnActivateScript|    // Поле.Label.Visible := False;
X|OnActivateScript|  end
X|OnActivateScript|else    
X|OnActivateScript| begin     
X|OnActivateScript|   // Делаем активной вторую страницу
X|OnActivateScript|   if FORM.ISVIEW then
X|OnActivateScript|     T := FORM.PAGE2.SETFOCUS;
X|OnActivateScript|  end;
X|OnActivateScript|end;
M|flag|ASKFILTRINREESTR
B|1|DateBegin|19||Открыт|150|req|||||||
B|2|DateEnd|19||Закрыт|150||||||||
B|3|IdKindDoc|10|15|Вид документа|no|hidden|||0|Гостевой счет;Списание|||
B|4|NDoc|3|5|Номер|50|req|||||||
B|5|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|6|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|7|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|8|IdTable|2||Стол|50|req||3,Restaurant_Tables|||||
B|9|GuestQuantity|3|5|Гостей|30||||||||
B|10|IdVipCustomer|2|5|VIP Клиент|150|||3,Restaurant_VipCustomers|||||
B|11|IdCard|2||Карта|150|||3,Restaurant_Cards|||||
B|12|IdBenefit|2||Привилегия|100|req||3,Restaurant_Benefits|||||
B|13|isDisableTip|9||Без чаевых|26||||||||
B|14|SummaBySpr|3|13.2|Сумма по прейскуранту|70||||||||
B|15|SummaDiscount|3|10.2|Сумма скидки|70||||||||
B|16|SummaTotal|3|13.2|Сумма со скидкой|70||||||||
B|17|SummaTip|3|13.2|Сумма чаевых|70||||||||
B|18|Summa|3|13.2|Сумма |70||||||||
B|19|SummaPay|3|13.2|Сумма оплаты|70||||||||
B|20|SummaSaldo|3|13.2|Сумма долга|70||||||||
B|21|Orders|12||Заказы|no:70|virtual page=2||3,RSORD|||Id|IdAccount|
B|22|DELIVERYSTREET|0|50|Улица|250|add=Restaurant_Delivery|||||Id|IdAccount|
B|23|DELIVERYHOUSE|0|5|Номер дома|50|add=Restaurant_Delivery|||||Id|IdAccount|
B|24|DELIVERYBUILDING|0|5|Строение|50|add=Restaurant_Delivery|||||Id|IdAccount|
B|25|DELIVERYAPPARTAMENT|0|5|Квартира|50|add=Restaurant_Delivery|||||Id|IdAccount|
B|26|DELIVERYPHONE|0|50|Телефон|50|add=Restaurant_Delivery|||||Id|IdAccount|
B|27|DELIVERYCONTACT|0|50|Контакт|50|add=Restaurant_Delivery|||||Id|IdAccount|
B|28|DELIVERYPRIM|0|50|Примечание|50|add=Restaurant_Delivery|||||Id|IdAccount|
B|29|Pays|12||Платежи|no:70|virtual page=3||3,RSTACPYS|||Id|IdAccount|
B|30|BPays|12||Балансовые и бонусные платежи|no:70|virtual page=4||3,RSTBLACS|||Id|IdAccount|
B|31|Logs|12||Протоколы|no:70|virtual page=5||3,RSTACLGS|||Id|IdAccount|
B|32|SERVS|12||Услуги счета|no:70|virtual page=6||3,RSTARSRS|||Id|IdAccount|
T|Restaurant_Streets|Ресторан. Справочник. Улицы|NAME||RSTSTREETS||1|builder|if=GUESTACCOUNTS_DELIVERY
B|1|NAME|0|50|Наименование|200|req uniq|||||||
# The dish write-offs: rows of the order lines and documents of the
# accounts, under aliases of their own. A saved row keeps what was typed in
# it: the dish's values are copied into a new row and when the dish changes.
# Every field's change script also runs while a card loads its record, before
# the opening script: the dish the opening script noted for this very row
# tells a loaded dish from a chosen one.
T|Restaurant_Orders|Ресторан. Списание блюд. Строки|NDoc||RSTDISCORDERS||1|builder|hide both pi=IDPRICE
X|OnActivateScript|begin
X|OnActivateScript|  DefaultQuantity.Visible := False;
X|OnActivateScript|  DefaultQuantity.Label.Visible := False;
X|OnActivateScript|  EdVolume.Enabled := False;
X|OnActivateScript|  SetConst('RSTDISCORDERS_ROW', Form.IdRecord);
X|OnActivateScript|  SetConst('RSTDISCORDERS_IDPRICE', IdPrice.Id);
X|OnActivateScript|  if (not Form.IsView) and Form.IsNewRecord then
X|OnActivateScript|    begin
X|OnActivateScript|      DefaultQuantity.Value := IdPrice.DataSet.DefaultQuantity;
X|OnActivateScript|      Volume.Value := IdPrice.DataSet.DefaultQuantity;
X|OnActivateScript|      EdVolume.Text := IdPrice.DataSet.EdVolume;
X|OnActivateScript|      PriceBySpr.Value := IdPrice.DataSet.Price;
X|OnActivateScript|    end;
X|OnActivateScript|end
B|1|IdAccount|3|10|Документ списания|no|req hidden|||||||
B|2|IdPrice|2||Блюдо|350|req||3,Restaurant_Price|||||
S|begin
S|  if (not Form.IsView) then
S|    if (Form.IsNewRecord) or ((GetConst('RSTDISCORDERS_ROW') = Form.IdRecord) and (GetConst('RSTDISCORDERS_IDPRICE') <> IdPrice.Id)) then
S|    begin
S|      DefaultQuantity.Value := IdPrice.DataSet.DefaultQuantity;
S|      Volume.Value := IdPrice.DataSet.DefaultQuantity;
S|      EdVolume.Text := IdPrice.DataSet.EdVolume;
S|      PriceBySpr.Value := IdPrice.DataSet.Price;
S|    end;
S|end
B|3|IdService|2||Сервис/ Место отпуска|150|req||3,Restaurant_Services|||||
B|4|DefaultQuantity|3|10|Объем/ Вес блюда|70||||||||
B|5|Quantity|3|10.3|Кол.|70|req|||||||
S|begin
S|  if (not Form.IsView) then
S|    begin
S|     if (DefaultQuantity.Value = 0) or (Volume.Value =0) then 
S|        SummaBySpr.Value := Quantity.Value * PriceBySpr.Value
S|      else
S|        SummaBySpr.Value := Quantity.Value * Volume.Value * PriceBySpr.Value / DefaultQuantity.Value;
S|    end;
S|end
B|6|Volume|3|10.2|Объем|60||||||||
S|begin
S|  if (not Form.IsView) then
S|    begin
S|      if (DefaultQuantity.Value = 0) or (Volume.Value =0) then 
S|        SummaBySpr.Value := Quantity.Value * PriceBySpr.Value
S|      else
S|        SummaBySpr.Value := Quantity.Value * Volume.Value * PriceBySpr.Value / DefaultQuantity.Value;
S|    end;
S|end
B|7|EdVolume|0|5|Единица изм. объема/веса|30||||||||
B|8|PriceBySpr|3|10.2|Цена|70||||||||
S|begin
S|  if (not Form.IsView) then
S|    begin
S|      if (DefaultQuantity.Value = 0) or (Volume.Value =0) then 
S|        SummaBySpr.Value := Quantity.Value * PriceBySpr.Value
S|      else
S|        SummaBySpr.Value := Quantity.Value * Volume.Value * PriceBySpr.Value / DefaultQuantity.Value;
S|    end;
S|end
B|9|SummaBySpr|3|13.2|Сумма по прейскуранту|70||||||||
B|10|SummaSeb|3|10.2|Сумма себестоимости|70|hidden|||||||
M|obsolete|PRICEFROMSPR
T|Restaurant_Accounts|Ресторан. Списание блюд|NDoc||RSTDISCARDS||2|builder|statusdoc
X|FilterText|(IdKindDoc = 1)
X|OnActivateScript|begin
X|OnActivateScript|  if FORM.ISNEWRECORD then 
X|OnActivateScript|    begin
X|OnActivateScript|      // Задаем тип документа
X|OnActivateScript|      NDoc.Value := GetIdValue('NDOC_RSTDISCARDS');
X|OnActivateScript|      IdKindDoc.ItemIndex := 1;
X|OnActivateScript|    end
X|OnActivateScript|  else
X|OnActivateScript|    // Делаем активной вторую страницу
X|OnActivateScript|   if FORM.ISVIEW then
X|OnActivateScript|    T := FORM.PAGE2.SETFOCUS;
X|OnActivateScript|  IdTypeOper.FilterText := '((Code like ''44%'') or (Code like ''20%''))';
X|OnActivateScript|  IdKindDoc.Enabled := False;
X|OnActivateScript|  SummaBySpr.Enabled := False;
X|OnActivateScript|end;
B|1|IdKindDoc|10|15|Вид документа|no|hidden|||1|Гостевой счет;Списание|||
B|2|DateBegin|4||Дата|150|req||||Гостевой счет;Списание|||
B|3|DateEnd|19|90|Проведен|150|hidden||||Гостевой счет;Списание|||
B|4|NDoc|3|10|Номер|50|req||||Гостевой счет;Списание|||
B|5|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions||Гостевой счет;Списание|||
B|6|IdReason|2||Причина списания|200|req add=Restaurant_Accounts_Add||3,Restaurant_DiscardingReasons||Гостевой счет;Списание|||
B|7|IdTypeOper|2||Объект учета|200|req add=Restaurant_Accounts_Add||2,~Объекты учета||Гостевой счет;Списание|||
S|begin
S|  IdSpr.FilterText := '(id_type = '+IntToStr(IdTypeOper.DataSet.TYPE_SPR)+')';
S|  IdSpr.Visible :=  (IdTypeOper.DataSet.TYPE_SPR > 0); 
S|  IdSpr.Label.Visible :=  (IdTypeOper.DataSet.TYPE_SPR > 0); 
S|end
B|8|IdSpr|2||Статья затрат|200|req add=Restaurant_Accounts_Add||2,~Аналитический справочник||Гостевой счет;Списание|||
B|9|SummaBySpr|3|13.2|Сумма по прейскуранту|70|add=Restaurant_Accounts_Add||||Гостевой счет;Списание|||
B|10|Orders|12||Строки|no:70|virtual page=2 add=Restaurant_Accounts_Add||3,RSTDISCORDERS||Гостевой счет;Списание|Id|IdAccount|
)CAT";

// The order lines keep up to date whatever the marks (the cash desks write
// them); older aliases of them are moved to the current one first.
const char* const kOrdersHead = R"CAT(
K|36|RestaurantOrders|Ресторан. Гостевые счета. Заказы|marks
P|after|ACCOUNTADVANCES
T|Restaurant_Orders|{@TITLE}|NDoc||RSORD||1|builder|readonly both
M|alias|RSTORDERS
M|alias|RSTORDS
M|obsolete|PRICEFROMSPR
B|1|IdAccount|3|10|Гостевой счет|50|req|||||||
B|2|NDoc|3|5|Номер|50|req|||||||
B|3|DateDoc|19||Дата|150|req|||||||
B|4|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|5|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|6|IdService|2||Сервис/ Место отпуска|150|req||3,Restaurant_Services|||||
B|7|IdPrice|2||Блюдо|350|req||3,Restaurant_Price|||||
B|8|FullName|0|100|Наименование|350|req|||||||
B|9|DefaultQuantity|3|10|Объем/ Вес блюда|70||||||||
B|10|Quantity|3|10.3|Кол.|70||||||||
B|11|Volume|3|10.2|Объем|60||||||||
B|12|EdVolume|0|5|Единица изм. объема/веса|30|req|Единица изм. объема/веса||||||
B|13|PriceBySpr|3|10.2|Цена в меню|70||||||||
B|14|Price|3|13.2|Цена|70||||||||
B|15|SummaBySpr|3|13.2|Сумма по прейскуранту|70||||||||
B|16|PercentDiscount|3|-5.2|Скидка %|70||||||||
B|17|SummaDiscount|3|10.2|Сумма скидки|70||||||||
B|18|Summa|3|10.2|Сумма заказа|70||||||||
B|19|SummaTip|3|10.2|Сумма процентов|70||||||||
B|20|SummaSeb|3|10.2|Сумма себестоимости|70||||||||
B|21|Prim1|0|50|{@GUESTACCOUNTS_PRIM1}|100|req if=GUESTACCOUNTS_PRIM|||||||
B|22|Prim2|0|50|{@GUESTACCOUNTS_PRIM2}|100|req if=GUESTACCOUNTS_PRIM|||||||
)CAT";

// After the notes the numbers run on from 21 or, with the notes, from 23.
const char* const kOrdersTail[] = {
    "MakeStornoDoc|9||Отменить списание при отказе|20||В случае отказа от заказа продукты по калькуляции не будут списаны|",
    "IsMoveFromOther|9||Строка создана делением счета|20||Строка заказа была создана делением счета (Не печатаются марки для сервисов)|",
    "ServingOut|3|2.0|Курс подачи|20||Курс (порядок) подачи|",
    "IdDeleteNote|2||Причина удаления позиции|150|req||3,Restaurant_DeleteNotes",
    "IDROWFORDELETE|3|10.0|Id удаляемой строки|no:0|||",
    "IdAccountResource|2||Услуга гостевого счета|50|req||3,RSTARSRS",
    "ISNOTRECALCPRICE|9||Не обновлять цены|20||Не обновлять цены из перейскуранта|",
    "IDPRICES|2||Прейскурант|200|req||3,Restaurant_Prices",
    "IdParentSet|3|9|IdParentSet|40|||",
    "IdPromo|2||Маркетинговая акция|200|req||3,Restaurant_Promos",
};

// The booked services of an account. The block has no K line of its own, so it belongs to whatever
// key precedes it; ordersText() puts it behind the order lines to keep it under key 36, whose
// title {@TITLE} then gives. Its alias RSTARSRS is the target of IdAccountResource in the order
// lines and of SERVS in the accounts, and SERVS finds its rows through IdAccount, so a change of
// either name has to be made in all these places.
const char* const kAccountResources = R"CAT(
T|Restaurant_AccountResources|{@TITLE}. Услуги|NDoc||RSTARSRS||1|builder|readonly both
M|obsolete|EDKIND
B|1|IdAccount|3|10|Гостевой счет|50|req|||||||
B|2|NDoc|3|5|Номер|50|req|||||||
B|3|DateBegin|19||Начало|150|req|||||||
B|4|DateEnd|19||Окончание|150|req|||||||
B|5|IdState|10|15|Состояние|90|req|||0|Выполняется;Завершено;Отменено|||
B|6|IdResource|2||Услуга|150|req||3,Restaurant_Resources|0||||
B|7|PriceForKind|10|15|Единица измерения|90|req|||0|шт.;мин.;час.|||
B|8|PriceForValue|3|3|Единиц|40||||1||||
B|9|Quantity|3|10|Количество|70||||1||||
B|10|PriceBySpr|3|13.2|Цена|70||||||||
B|11|Price|3|13.2|Цена|70||||||||
B|12|PercentDiscount|3|-5.1|Скидка %|70||||||||
B|13|Summa|3|13.2|Сумма|70||||||||
B|14|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
)CAT";

// Keys 26, 27, 29 and 30. A payment kind may not be both a balance payment and tied to an external
// system. Ticking IsBalancePayment only hides IdExtSystem and leaves its value, so
// OnCheckErrorScript still has to refuse the pair when the card is checked. IDSALESPOINT, IDFRIEND
// and IDLEVEL are each written twice under one number with opposite conditions; keep both halves
// in step, or the field is defined twice or not at all. Without sales points IDSALESPOINT becomes
// a hidden plain number, as a link would have no definition to point to.
const char* const kPayments = R"CAT(
K|26|RestaurantPaymentKinds|Ресторан. Справочник Способы оплаты|marks
T|Restaurant_PaymentKinds|{@TITLE}|NAME||RSTPAYKINDS||1|builder|
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|if ((IsBalancePayment.Checked) and (IdExtSystem.Id >0)) then
X|OnCheckErrorScript|  begin
X|OnCheckErrorScript|    FORM.ERRORCONTROLMESSAGE := 'Несовместимые настройки "Используется для баланса" и "Внешняя система"';
X|OnCheckErrorScript|    FORM.ERRORCONTROL := 'IsBalancePayment';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|end;
B|1|NORDER|3|8|Порядок сортировки|60||||||||
B|2|NAME|0|50|Наименование|300|req uniq|||||||
B|3|KindOfPayKKM|10|25|Вид оплаты на ККМ|60|req|||Не проводить по ККМ|@GUESTACCOUNTS_KKMPAYS|||
B|4|ISUSEPLATTERMINAL|10|25|Платежный терминал|130||Использовать внешние платежные системы||Нет|Нет\rБанковский терминал\rКваксел. Подарочные Сертификаты\r|||
B|5|IsLetInputMoney|9||Считать сдачу|50|req|Использовать внешние платежные системы||||||
B|6|IsBonusPayment|9||Бонусный платеж|40|uniq|Бонусный платеж||||||
B|7|IsBalancePayment|9||Используется для баланса|60|req|Бонусный платеж||||||
S|begin
S|  IdExtSystem.Visible := (not IsBalancePayment.Checked);
S|  IdExtSystem.Label.Visible := (not IsBalancePayment.Checked);
S|end;
B|8|IdExtSystem|2||Внешняя система|150||Бонусный платеж|3,Restaurant_ExtSystems|||||
B|9|IsAdvancePayment|9||Используется для зачета аванса|60|req uniq|Бонусный платеж||||||
B|10|IsResetBalance|9||Используется для списания средст с баланса|60|req uniq|Бонусный платеж||||||
B|11|IsForFastFood|9||По умолчанию в режиме "Заказ-Оплата"|80|req|Бонусный платеж||||||
B|12|ISFISCAL|9||Фискальный|60||Если "Фискальный", то фискальный чек будет распечатан да же не по фискальным по сервисам||||||
B|13|KindOfMoney|10|25|Вид денежных средств|90|req|Если "Фискальный", то фискальный чек будет распечатан да же не по фискальным по сервисам||Наличные|Наличные;Банковские карты;Безналичные;Балансы|||
B|14|COLOR|23|9|Цвет формы ввода|60||Если "Фискальный", то фискальный чек будет распечатан да же не по фискальным по сервисам|||Наличные;Банковские карты;Безналичные;Балансы|||
K|27|RestaurantAccountPayments|Ресторан. Гостевые счета. Платежи|marks
T|Restaurant_AccountCheques|Ресторан. Гостевые счета. Фискальные чеки|IDACCOUNT||RSTACNTCHK||1|builder|readonly
M|flag|ASKFILTRINREESTR
B|1|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|2|IdAccount|2||Гостевой счет|150|req||3,RSTACCOUNTS|||||
B|3|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|4|IdStation|2||Станция|150|req||3,Restaurant_Stations|||||
B|5|idprintqueue|3|9|Очередь печати|60||||||||
B|6|SUMMA|3|15.2|Сумма|70||||||||
B|7|KKMDATETIME|19||Время печати чека|70||||||||
B|8|KKMNKL|0|10|Номер КЛ|70||||||||
B|9|KKMNDOC|0|10|Номер документа|70||||||||
B|10|KindOfPayKKM|10|25|Вид оплаты на ККМ|60|req|||Не проводить по ККМ|@GUESTACCOUNTS_KKMPAYS|||
T|Restaurant_AccountPayments|{@TITLE}|NDoc||RSTACPYS||1|builder|readonly
M|alias|RSTACNTPAYS
M|obsolete|KKMDATETIME
M|obsolete|KKMNDOC
M|obsolete|KKMNKL
B|1|DateDoc|19||Дата|150|req|||||||
B|2|NDoc|3|5|Номер|50|req|||||||
B|3|IdAccount|2||Гостевой счет|150|req||3,RSTACCOUNTS|||||
B|4|IdPaymentKind|2||Способ оплаты|150|req||3,Restaurant_PaymentKinds|||||
B|5|IdStation|2||Станция|150|req||3,Restaurant_Stations|||||
B|6|Summa|3|-13.2|Сумма|70||||||||
B|7|SummaPayment|3|-13.2|Сумма платежа|80||||||||
B|8|SummaChange|3|-13.2|Сумма сдачи|80||||||||
B|9|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|10|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|11|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
# One payment passes to an external system under many identical texts
# (a guest's name, an operation's code), so none of them is unique.
T|Restaurant_ExtPayments|{@TITLE}. Внешняя система|Id||RSTEXPAYS||1|builder|readonly
B|1|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|2|IdAccount|2||Гостевой счет|150|req||3,RSTACCOUNTS|||||
B|3|IdAccountPayment|2||Платеж|150|req||3,RSTACPYS|||||
B|4|IDEXTSYSTEM|2||Внешняя система|150|req||3,Restaurant_ExtSystems|||||
B|5|PROPERTY|0|10|Код системы|80|req|||||||
B|6|ACCOUNT|0|10|Счет в системе|90|req|||||||
B|7|FIO|0|50|ФИО|300|req|||||||
B|8|INFO|0|200|Информация о счете|300|req|||||||
B|9|TRANSACTIONCODE|0|15|Код операции|100|req|||||||
B|10|TRANSACTIONNAME|0|50|Наименование операции|300|req|||||||
B|11|DATEEXPORT|19||Дата и время экспорта|90|req|||||||
B|12|Summa|3|-13.2|Сумма|70||||||||
B|13|IDSALESPOINT|2||Точка продаж|150|req if=!GUESTACCOUNTS_NOSALESPOINTS||3,HOTEL_SALESPOINTS|||||
B|13|IDSALESPOINT|3|9|Точка продаж|no:0|hidden if=GUESTACCOUNTS_NOSALESPOINTS|||||||
K|29|RestaurantBalancePayments|Ресторан. Платежи на баланс|marks
T|Restaurant_BalancePayments|{@TITLE}|NDoc||RSTBLPAYS||2|builder|
B|1|DateDoc|19||Дата|150|req|||||||
B|2|NDoc|3|5|Номер|50|req|||||||
B|3|IdVipCustomer|2|5|VIP Клиент|150|req||3,Restaurant_VipCustomers|||||
B|4|IdPaymentKind|2|5|Способ оплаты|150|req||3,Restaurant_PaymentKinds|||||
B|5|IsBonusPayment|9||Бонусный платеж|40||Бонусный платеж|3,Restaurant_PaymentKinds|||||
B|6|IDFRIEND|2||Счет друга|120|if=GUESTACCOUNTS_FRIENDBONUS||3,Restaurant_VipCustomers|||||
B|6|IDFRIEND|2||Счет друга|no:120|hidden if=!GUESTACCOUNTS_FRIENDBONUS||3,Restaurant_VipCustomers|||||
B|7|IDLEVEL|3|5|Уровень бонусов|20|if=GUESTACCOUNTS_FRIENDBONUS|||||||
B|7|IDLEVEL|3|5|Уровень бонусов|no:20|hidden if=!GUESTACCOUNTS_FRIENDBONUS|||||||
B|8|IdStation|2|5|Станция|150|req||3,Restaurant_Stations|||||
B|9|Summa|3|-13.2|Сумма|70||||||||
B|10|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|11|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|12|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
K|30|RestaurantBalanceAccounts|Ресторан. Балансовые платежи счетов|marks
T|Restaurant_BalanceAccounts|{@TITLE}|NDoc||RSTBLACS||1|builder|
M|alias|RSTBLACCNS
B|1|DateDoc|19||Дата|150|req|||||||
B|2|NDoc|3|5|Номер|50|req|||||||
B|3|IdVipCustomer|2|5|VIP Клиент|150|req||3,Restaurant_VipCustomers|||||
B|4|IdAccount|2||Гостевой счет|150|req||3,RSTACCOUNTS|||||
B|5|IdPaymentKind|2||Способ оплаты|150|req||3,Restaurant_PaymentKinds|||||
B|6|IsBonusPayment|9||Бонусный платеж|40||Бонусный платеж|3,Restaurant_PaymentKinds|||||
B|7|Summa|3|13.2|Сумма|70||Бонусный платеж||||||
B|8|IdShift|2||Смена|150|req|Бонусный платеж|3,RSTSHIFTS|||||
B|9|IdDevision|2||Подразделение|150|req|Бонусный платеж|3,Restaurant_Devisions|||||
B|10|IdWaiter|2||Сотрудник|150|req|Бонусный платеж|3,Restaurant_Waiters|||||
B|11|IDSTATION|2|0|Станция|160|req|Бонусный платеж|3,Restaurant_Stations|||||
)CAT";

// Builds the text of key 36: the fixed head, the tail fields written out twice, then the booked
// services. The tail is doubled because the two notes Prim1 and Prim2 take numbers 21 and 22 only
// when GUESTACCOUNTS_PRIM holds, and a line's number is fixed text. Both sets are therefore always
// in the result, and the conditions leave one of them in force when the catalogue is applied.
std::string ordersText() {
    // The head ends with a line break after field 22, so the first generated line starts on a line
    // of its own.
    std::string text = kOrdersHead;
    // The first pass writes the set for orders without notes, the second the set for orders with
    // them. The choice can't be made here, since the text is built once and the setting is asked
    // for later through the hooks.
    for (int pass = 0; pass < 2; ++pass) {
        const bool prim = pass == 1;
        // Ten tail fields make the numbers 21 to 30 without the notes and 23 to 32 with them.
        // IdDeleteNote, the fourth entry, becomes 24 in one set and 26 in the other. A field added
        // to the head before the tail moves both starting numbers.
        int n = prim ? 23 : 21;
        // The order of kOrdersTail is the order of the fields, because the numbers are simply
        // counted on. Inserting an entry in the middle renumbers all that follow it, in both sets.
        for (const char* f : kOrdersTail) {
            // name|type|length|caption|list|flags|hint|reference
            std::vector<std::string> c = SplitText(f, '|');
            // Brings every entry to eight columns, so that c[5] to c[7] exist even when an entry's
            // last columns are empty and the split returns fewer parts.
            c.resize(8);
            // The passes differ only in the exclamation mark: !GUESTACCOUNTS_PRIM for the first
            // and GUESTACCOUNTS_PRIM for the second. As one is the negation of the other, no field
            // of the tail can be in force twice.
            const std::string cond = std::string(prim ? "" : "!") + "GUESTACCOUNTS_PRIM";
            // The condition shares the flags column with the field's own flags, separated by a
            // space. IdDeleteNote has req and gets "req if=!GUESTACCOUNTS_PRIM" in the first pass;
            // IdParentSet has no flags and gets the condition alone, without a leading space.
            c[5] = c[5].empty() ? "if=" + cond : c[5] + " if=" + cond;
            // Puts the columns into the layout of the handwritten B lines. The five closing bars
            // stand for the columns after the reference that the tail fields leave empty, which
            // gives seven bars after the flags, as in the head. A tail field that needs a default
            // or a list of choices needs more columns here and in the resize above.
            text += "B|" + std::to_string(n++) + "|" + c[0] + "|" + c[1] + "|" + c[2] + "|" + c[3] + "|" + c[4] + "|" +
                    c[5] + "|" + c[6] + "|" + c[7] + "|||||\n";
        }
    }
    // The services come last because they rely on the K line of the head. Anything with a K line
    // of its own placed between them would take them over.
    return text + kAccountResources;
}

// The older opening script of the accounts moved the opening date back a
// day; only that line goes, the lines the user added stay.
void dropOldDateLine(TReferenceSetWork& W) {
    // This one text serves both the LIKE search and the comparison line by line. It holds no
    // percent sign or underscore, so in the LIKE pattern only the two signs added around it act as
    // wildcards.
    const char* old = "DATEBEGIN.DATETIME := Date-1;";
    // The search goes by table name, so it covers the guest accounts and the dish write-offs
    // alike, both being definitions of Restaurant_Accounts. Upper is needed as the name is written
    // in mixed case. There is no test of Status, so definitions with a negative one are handled
    // too.
    const TSelectedRows rows = W.Select("SELECT Id, OnActivateScript FROM DefineSprInAnyTable WHERE Upper(TableName) = "
                                        "'RESTAURANT_ACCOUNTS' AND OnActivateScript LIKE :L",
                                        {{"L", qx::db::Value(std::string("%") + old + "%")}});
    // Each definition found is rewritten on its own. When the line is gone its script no longer
    // holds the text, so running the step again changes nothing.
    for (const auto& row : rows.Rows) {
        // Collects the lines that stay, in their old order, so the user's own additions keep their
        // place.
        std::vector<std::string> kept;
        // A line goes as a whole when it holds the text anywhere, whatever its indent; anything
        // else written on that same line goes with it.
        for (const std::string& line : TextToLines(row[1].asString()))
            if (line.find(old) == std::string::npos) kept.push_back(line);
        // Trims the end after joining, so a script of which nothing but blank space is left counts
        // as empty below.
        const std::string text = TrimRight(LinesToText(kept));
        // A script with nothing left is stored as an empty Value rather than as an empty string.
        // The update goes by Id, so other definitions of the same table are not touched.
        W.Exec("UPDATE DefineSprInAnyTable SET OnActivateScript = :S WHERE Id = :Id",
               {{"S", text.empty() ? qx::db::Value() : qx::db::Value(text)}, {"Id", row[0]}});
    }
}

// Whether no live definition of the hotel's sales points is there. Each
// view of the accounts asks twice (its field shown or hidden), a look over
// every definition each time: the answer is kept for the step, while no
// statement ran and no definition of that table was written since (kept
// with the work's remembered look-ups, so that a step taken back forgets it).
bool noSalesPoints(TReferenceSetWork& W) {
    // The same table name is written out in the counting statement below. The two must agree, or
    // writes to one table would be watched while another is counted.
    static const std::string kTable = "HOTEL_SALESPOINTS";
    // Three entries together hold one answer: Found keeps the step's number and the count, Missing
    // keeps the write counter read before counting. An answer is used only when all three are
    // there.
    static const std::string kStep = "sales points: step", kCount = "sales points: count", kAt = "sales points: read";
    // Without a current key there is no step to tie an answer to, so nothing is looked up here or
    // stored below, and every call counts anew.
    if (W.Key) {
        const auto step = W.Found.find(kStep);
        const auto count = W.Found.find(kCount);
        const auto at = W.Missing.find(kAt);
        // The step is compared by number, so an answer from an earlier key is not reused. Within
        // the step, MayHaveWritten is asked about the time since the stored counter; if it can't
        // rule out a write to the table, the count is made again. For the pair of IDSALESPOINT
        // lines in key 27 this means one count: the first question stores the answer and the
        // second takes it from here.
        if (step != W.Found.end() && step->second == W.Key->No && count != W.Found.end() && at != W.Missing.end() &&
            !TShopAnyTableStatements::MayHaveWritten(kTable, at->second))
            return count->second == 0;
    }
    // Read before the count, not after it. A write that comes in between then lies after the
    // stored counter and makes the next call count again; read afterwards, the counter would hide
    // that write and keep an outdated answer.
    const uint64_t writes = TShopAnyTableStatements::Writes();
    // A definition with no Status counts as live, because COALESCE turns it into 0; a negative one
    // does not. Two rows with Status NULL and -1 give a count of 1.
    const int64_t n = W.Count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE Upper(TableName) = 'HOTEL_SALESPOINTS' AND "
                              "COALESCE(Status, 0) >= 0");
    if (W.Key) {
        // Overwrites the entries of an earlier step, so there is at most one remembered answer at
        // a time.
        W.Found[kStep] = W.Key->No;
        // Only whether there are any matters to the caller, so five definitions are remembered as
        // 1 just like a single one.
        W.Found[kCount] = n > 0 ? 1 : 0;
        // Stores the counter taken before the count, which is what the check above hands to
        // MayHaveWritten.
        W.Missing[kAt] = writes;
    }
    // True means that there are none, so the plain condition GUESTACCOUNTS_NOSALESPOINTS picks the
    // hidden number and its negation the link.
    return n == 0;
}

// Ties names used in the catalogue text to code: Conditions answer the if= flags, Values fill the
// {@...} places, Lines supply the lists written as @NAME, and Steps are run by the P lines. The
// names are matched as plain text, so the compiler won't notice a spelling that differs between
// the text and this function. The settings are asked for inside the lambdas, at the time the
// catalogue needs an answer and not when the part is added.
TReferenceCatalogueHooks hooks() {
    using W = TReferenceSetWork;
    TReferenceCatalogueHooks h;
    // Decides between the two IdGroup lines of Restaurant_Tables; the negated form in the text
    // uses this same entry, so no second hook is needed.
    h.Conditions["GUESTACCOUNTS_TABLEGROUPS"] = [](W&) { return RestaurantSprCreating().IsUseTableGroups; };
    // Stands on the T line of Restaurant_Streets and so governs that whole definition. The
    // delivery fields of the accounts themselves carry no condition.
    h.Conditions["GUESTACCOUNTS_DELIVERY"] = [](W&) { return RestaurantSprCreating().IsUseDelivery; };
    // Governs the two note fields and, through the condition ordersText() adds, which of the two
    // numberings of the fields after them is used.
    h.Conditions["GUESTACCOUNTS_PRIM"] = [](W&) { return RestaurantSprCreating().IsUsePrimInOrder; };
    // Needs both settings: with friend cards in use but bonuses off it is false, and the payments
    // to the balance get the hidden forms of IDFRIEND and IDLEVEL.
    h.Conditions["GUESTACCOUNTS_FRIENDBONUS"] = [](W&) {
        return RestaurantSprCreating().IsUseFriendCard && RestaurantSprCreating().IsUseBonus;
    };
    // The only condition here that asks the database instead of the settings, which is why it
    // keeps its answer for the step.
    h.Conditions["GUESTACCOUNTS_NOSALESPOINTS"] = noSalesPoints;
    // This caption and the next are used only in the lines of Prim1 and Prim2, which hold under
    // GUESTACCOUNTS_PRIM; without the notes they have no effect on the fields in force.
    h.Values["GUESTACCOUNTS_PRIM1"] = [](W&) { return RestaurantSprCreating().OrderPrim1Caption; };
    h.Values["GUESTACCOUNTS_PRIM2"] = [](W&) { return RestaurantSprCreating().OrderPrim2Caption; };
    // The choices of KindOfPayKKM, shared by the payment kinds and the fiscal cheques so that both
    // show the same list. The first entry is also the default that both fields write out in the
    // text, so its wording has to be changed there as well.
    h.Lines["GUESTACCOUNTS_KKMPAYS"] = [](W&) {
        return std::vector<std::string>{"Не проводить по ККМ", "Наличные",     "Тип оплаты 2",
                                        "Тип оплаты 3",        "Тип оплаты 4", "Распечатать не фискальный чек"};
    };
    // The documents whose cost replaces their sum come with the accounts.
    h.Steps["GUESTACCOUNTS_SETTINGS"] = [](W& w) { QuaxelSystemSprInsert(w, "DEFINEDOCWITHSUMMASEB", false); };
    // Named by a P|before line of key 37, so the stored script loses the old line before the
    // accounts' own definition is dealt with.
    h.Steps["GUESTACCOUNTS_OLDSCRIPT"] = dropOldDateLine;
    return h;
}

} // namespace

// Joins the pieces into one part with its hooks. The raw texts begin and end with a line break, so
// no two lines run together at a joint.
void QuaxelReferenceCataloguePart_RestaurantAccountsSpr(TReferenceCatalogue& Catalogue) {
    // Built at the first call and kept, as the result depends on nothing but the constants above;
    // a change of settings does not call for building it again.
    static const std::string orders = ordersText();
    // The keys stand in the order 9, 37, 36, 26, 27, 29, 30, not by number. The payments open with
    // a K line of their own, which ends key 36 after the booked services; a block without one
    // belongs to the key before it and can't be moved freely.
    Catalogue.Add("RestaurantAccountsSpr", std::string(kTables) + kAccounts + orders + kPayments, hooks());
}
