// The fitness module's references and documents: coaches and rooms, the
// subscription types and the subscriptions issued with their services and
// rooms, health certificates, training groups and their members, visits,
// sales and payments of subscriptions, the prices, and the group customers
// (children, by default) with their personal accounts. The names begin
// with the module's name on screen; the references live in the settings
// group "Абонемент".

#include "install/RestaurantSprCreating.h"

#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/db/Firebird.h"
#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ShopAnyTableSprInfo.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The tables belong to the key "FitnessSpr", whose step writes them in this
// order under the fitness group. Links forward in the order (the groups'
// members, the group customers and their prices) are completed by the
// second pass; the members and the prices are found by alias, the table
// holding two descriptions each. The subscriptions' limits show their
// values only while limited.
const char* const kCatalogue = R"CAT(
T|Fitness_Coachs|{@FITNESS_MODENAME}. Справочники. {@FITNESS_COACHES}|NAME||FTNSCOAS||1|builder|
B|1|NAME|0|50|Наименование|200|req|||||||
T|Fitness_Rooms|{@FITNESS_MODENAME}. Справочники. Помещения|NAME||FTNSROOMS||1|builder|
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|NAME|0|50|Наименование|200|req|||||||
T|Fitness_STRooms|{@FITNESS_MODENAME}. Справочники. Абонементы. Помещения|IdRoom||FTNSSTRS||1|builder|hide pi=IDROOM:11
B|1|IDSTICKET|3|8|Абонемент|no|req|||||||
B|2|IdRoom|2||Помещение|250|req||3,Fitness_Rooms|||||
T|Fitness_VSTRooms|{@FITNESS_MODENAME}. Документы. Выданные Абонементы. Помещения|IdRoom||FTNSSTS||1|builder|hide pi=IDROOM:11
B|1|IDVSTICKET|3|8|Абонемент|no|req|||||||
B|2|IdRoom|2||Помещение|250|req||3,Fitness_Rooms|||||
T|Fitness_STServices|{@FITNESS_MODENAME}. Справочники. Абонементы. Услуги|IdPrice||FTNSSTS||1|builder|hide pi=IDPRICE:11
B|1|IDSTICKET|3|8|Абонемент|no|req|||||||
B|2|IdPrice|2||Услуга|250|req||3,Restaurant_Price|||||
B|3|Quantity|3|8|Количество|no||||||||
T|Fitness_VSTServices|{@FITNESS_MODENAME}. Документы. Выданные Абонементы. Услуги|IdPrice||FTNVSSTS||1|builder|hide pi=IDPRICE:11
B|1|IDVSTICKET|3|8|Абонемент|no|req|||||||
B|2|IdPrice|2||Услуга|250|req||3,Restaurant_Price|||||
B|3|Quantity|3|8|Количество по абонементу|no||||||||
B|4|QuantityOut|3|8|Количество потрачено|no||||||||
B|5|QuantityFree|3|8|Количество осталось|no||||||||
T|Fitness_Groups|{@FITNESS_MODENAME}. Группы|NAME||FTNSGRPS||2|builder|
B|1|NAME|0|100|Наименование|200|req|||||||
B|2|IDCOACH|2||Преподаватель|150|req||3;FITNESS_Coachs|||||
B|3|KINDGROUP|10|20|Тип занятий|40|req||||Групповые;Индивидуальные|||
B|4|Customers|12|20|{@FITNESS_CUSTOMERS}|150|req virtual page=2||3,FTNGRCTS|||ID|IdGroup|
T|Fitness_GroupCustomers|{@FITNESS_MODENAME}. Группы. Состав|IDCUSTOMER||FTNGRCTS||1|builder|hide pi=IdCustomer:11
B|1|IdGroup|3|8|Группа|no:250|hidden||3,Restaurant_Groups|||||
B|2|IdCustomer|2||{@FITNESS_CUSTOMER}|250|req||3,VIPCGROS|||||
T|Fitness_GroupCustomers|{@FITNESS_MODENAME}. Группы. Состав (просмотр)|IdCustomer||FTNSGRCUSTVIEWS||1|builder|pi=IDCUSTOMER:11
B|1|IdGroup|2||Группа|250|req||3,Fitness_Groups|||||
B|2|IdCustomer|2||{@FITNESS_CUSTOMER}|250|req||3,VIPCGROS|||||
T|Fitness_STickets|{@FITNESS_MODENAME}. Справочники. Абонементы|NAME||FTNSSTICS||5|builder|
X|OnActivateScript|begin
X|OnActivateScript|  Form.Page2.Caption := 'Ограничения';
X|OnActivateScript|  TimeBegin.EditMask := '!90:00;1;_';
X|OnActivateScript|  TimeEnd.EditMask := '!90:00;1;_';
X|OnActivateScript|  TimeBegin.Text := StrTran('::',TimeBegin.Text,':');
X|OnActivateScript|  TimeEnd.Text := StrTran('::',TimeEnd.Text,':');
X|OnActivateScript|end;
B|1|NAME|0|100|Наименование|200|req|||||||
B|2|IdResource|2||Услуга (для бассейна)|150|||3,Restaurant_Resources|||||
B|3|QuantityLimit|10|25|Ограничение по количеству|100|page=2|||Без ограничения|Без ограничения;Ограничено|||
S|begin
S|  QuantityLimitValue.Visible := (QuantityLimit.ItemIndex = 1);
S|  QuantityLimitValue.Label.Visible := (QuantityLimit.ItemIndex = 1);
S|end
B|4|QuantityLimitValue|3|3|Ограничение по количеству|no:30|req page=2|||0||||
B|5|PeriodLimit|10|25|Ограничение по сроку|100|page=2|||Без ограничения|Без ограничения;Ограничено|||
S|begin
S|  PeriodLimitValue.Visible := (PeriodLimit.ItemIndex = 1);
S|  PeriodLimitValue.Label.Visible := (PeriodLimit.ItemIndex = 1);
S|  PeriodLimitKind.Visible := (PeriodLimit.ItemIndex = 1);
S|  PeriodLimitKind.Label.Visible := (PeriodLimit.ItemIndex = 1);
S|end
B|6|PeriodLimitValue|3|3|Ограничение по сроку|no:30|page=2|||0||||
B|7|PeriodLimitKind|10|10|Период|no:100|page=2|||День|День;Месяц;Год|||
B|8|TimeLimit|10|30|Ограничение по времени|100|page=2|||Без ограничения|Без ограничения;Ограничено (недельная сетка);Согласно расписанию для услуги;По времени посещения|||
S|begin
S|  Form.Page5.Visible := (TimeLimit.ItemIndex = 1);
S|  TimeBegin.Visible := (TimeLimit.ItemIndex = 3);
S|  TimeBegin.Label.Visible := (TimeLimit.ItemIndex = 3);
S|  TimeEnd.Visible := (TimeLimit.ItemIndex = 3);
S|  TimeEnd.Label.Visible := (TimeLimit.ItemIndex = 3);
S|end
B|9|TimeBegin|0|5|Действует с|60|req page=2|Время счета заказа больше или равно этому времени ||00:00||||
B|10|TimeEnd|0|5|Действует до|60|req page=2|Если "Время до" меньше чем "Время с" то система проверяет только то, что текущее время меньше чем "Время до". Время счета (заказа) меньше этого времени.||00:00||||
B|11|RoomLimit|10|25|Помещения|100|page=2|||Без ограничения|Без ограничения;Ограничено|||
S|begin
S|  Form.Page4.Visible := (RoomLimit.ItemIndex = 1);
S|end
B|12|FreezeCount|3|5|Количество заморозок|80|page=2|||0||||
B|13|FreezeDays|3|5|Количество дней заморозки|80|page=2|||||||
B|14|isAutoActivate|9||Автоматически активировать|60|page=2|||||||
B|16|isWithCoach|9||Занятия с тренером|60|page=2|||||||
B|17|isSingleVisit|9||Разовый|60|page=2|Регистрировать посещение после продажи||||||
B|18|STServices|12||Услуги|no:60|virtual page=3||3;FITNESS_STServices|||ID|IDSTICKET|
B|19|Rooms|12||Помещения|no:60|virtual page=4||3;FITNESS_STRooms|||ID|IDSTICKET|
T|Fitness_VSTickets|{@FITNESS_MODENAME}. Документы. Выданные Абонементы|NAME||FTNS_VIPSTICKS||5|builder|
X|OnActivateScript|Form.Page2.Caption := 'Ограничения';
X|OnActivateScript|TimeBegin.EditMask := '!90:00;1;_';
X|OnActivateScript|TimeEnd.EditMask := '!90:00;1;_';
X|OnActivateScript|TimeBegin.Text := StrTran('::',TimeBegin.Text,':');
X|OnActivateScript|TimeEnd.Text := StrTran('::',TimeEnd.Text,':');
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IdVipCustomer|2||Клиент|150|req||3,Restaurant_VipCustomers|||||
B|3|IdSTicket|2||Абонемент|150|req||3,Fitness_STickets|||||
B|4|NAME|0|100|Наименование|200|req subst|||[IdSTicket]||||
B|5|DATEDOC|19||Дата продажи|90||||||||
B|6|DATEBEGIN|19||Дата активации|90||||||||
B|7|DATEEND|19||Срок действия|90||||||||
B|8|DATEFREEZE|19||Дата заморозки|90||||||||
B|9|DATEDEFREEZE|19||Дата разморозки|90||||||||
B|10|FreezeQuantity|3|5|Количество заморозок|80||||||||
B|11|IdResource|2||Услуга (для бассейна)|150|||3,Restaurant_Resources|||||
B|12|isWithCoach|9||Занятия с тренером|60||||||||
B|13|QuantityLimit|10|25|Ограничение по количеству|100|page=2|||Без ограничения|Без ограничения;Ограничено|||
S|begin
S|  QuantityLimitValue.Visible := (QuantityLimit.ItemIndex = 1);
S|  QuantityLimitValue.Label.Visible := (QuantityLimit.ItemIndex = 1);
S|end
B|14|QuantityLimitValue|3|3|Ограничение по количеству|no:30|page=2|||0||||
B|15|QuantityOut|3|3|Количество посещений|30|hidden page=2|||0||||
B|16|QuantityFree|3|3|Количество возможных посещений|30|hidden page=2|||0||||
B|17|PeriodLimit|10|25|Ограничение по сроку|100|page=2|||Без ограничения|Без ограничения;Ограничено|||
S|begin
S|  PeriodLimitValue.Visible := (PeriodLimit.ItemIndex = 1);
S|  PeriodLimitValue.Label.Visible := (PeriodLimit.ItemIndex = 1);
S|  PeriodLimitKind.Visible := (PeriodLimit.ItemIndex = 1);
S|  PeriodLimitKind.Label.Visible := (PeriodLimit.ItemIndex = 1);
S|end
B|18|PeriodLimitValue|3|3|Ограничение по сроку|no:30|page=2|||0||||
B|19|PeriodLimitKind|10|10|Период|no:100|page=2|||День|День;Месяц;Год|||
B|20|TimeLimit|10|30|Ограничение по времени|100|page=2|||Без ограничения|Без ограничения;Ограничено (недельная сетка);Согласно расписанию для услуги;По времени посещения|||
S|begin
S|  Form.Page5.Visible := (TimeLimit.ItemIndex = 1);
S|  TimeBegin.Visible := (TimeLimit.ItemIndex = 3);
S|  TimeBegin.Label.Visible := (TimeLimit.ItemIndex = 3);
S|  TimeEnd.Visible := (TimeLimit.ItemIndex = 3);
S|  TimeEnd.Label.Visible := (TimeLimit.ItemIndex = 3);
S|end
B|21|TimeBegin|0|5|Действует с|60|req page=2|Время счета заказа больше или равно этому времени ||00:00||||
B|22|TimeEnd|0|5|Действует до|60|req page=2|Если "Время до" меньше чем "Время с" то система проверяет только то, что текущее время меньше чем "Время до". Время счета (заказа) меньше этого времени.||00:00||||
B|23|RoomLimit|10|25|Помещения|100|page=2|||Без ограничения|Без ограничения;Ограничено|||
S|begin
S|  Form.Page4.Visible := (RoomLimit.ItemIndex = 1);
S|end
B|24|FreezeCount|3|5|Огр. количество заморозок|80|page=2|Ограничено количество заморозок||0||||
B|25|FreezeDays|3|5|Огр. количество дней заморозки|80|page=2|Ограничено количество дней заморозки||||||
B|26|STServices|12|5|Услуги|no:80|virtual page=3||3;FITNESS_VSTServices|||ID|IDVSTICKET|
B|27|Rooms|12|5|Помещения|no:80|virtual page=4||3;FITNESS_VSTRooms|||ID|IDVSTICKET|
T|Fitness_HealthCerts|{@FITNESS_MODENAME}. Документы. Медицинские справки|DateDoc||FTNS_HLTHCS||1|builder|
B|1|DateDoc|19|90|Дата|150|req|||||||
B|2|DateEnd|4|90|Срок действия|150|req|||||||
B|3|IdVipCustomer|2||Клиент|150|req||3,Restaurant_VipCustomers|||||
T|Fitness_VVisits|{@FITNESS_MODENAME}. Документы. Посещения|IDVipCustomer||FTNVVIS||1|builder|readonly
B|1|DateDoc|4|90|Дата посещения|150|req|||||||
B|2|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|3|IdShift|2||Смена|150|req||3,Restaurant_Shifts|||||
B|4|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|5|IDSTATION|2||Станция|150|req||3,Restaurant_STATIONs|||||
B|6|IdVipCustomer|2||Клиент|150|req||3,Restaurant_VipCustomers|||||
B|7|IDVSTICKET|2||Абонемент|150|req||3;FITNESS_VSTickets|||||
B|8|IDCOACH|2||Преподаватель|150|req||3;FITNESS_Coachs|||||
B|9|Quantity|3|3|Количество|80|req|||||||
T|Fitness_VVisitCARDS|{@FITNESS_MODENAME}. Документы. Посещения. Ключи|IDVVisit||FTNVVICRDS||1|builder|readonly
B|1|IDVVisit|3||Посещение|50|req|||||||
B|2|CARDDATA|0|50|Информация карты|150|req|||||||
B|3|DateBegin|4|90|Время входа|150|req|||||||
B|4|IdWaiterBegin|2||Выдал карту|150|req||3,Restaurant_Waiters|||||
B|5|DateEnd|4|90|Время выхода|150|req|||||||
B|6|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|7|IdShift|2||Смена|150|req||3,Restaurant_Shifts|||||
B|8|IdWaiterEnd|2||Забрал карту|150|req||3,Restaurant_Waiters|||||
T|Fitness_GVisits|{@FITNESS_MODENAME}. Группы. Документы. Посещения|IDCustomer||FTNGVIS||1|builder|readonly
B|1|DateDoc|19|120|Дата посещения|150|req|||||||
B|2|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|3|IdShift|2||Смена|150|req||3,Restaurant_Shifts|||||
B|4|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|5|IDSTATION|2||Станция|150|req||3,Restaurant_STATIONs|||||
B|6|ISINVALID|9|0|Болеет|40||||||||
B|7|IdCustomer|2||Клиент|150|req||3,VIPCGROS|||||
B|8|IdVipCustomer|2||Лицевой счет|150|req||3,Restaurant_VipCustomers|||||
B|9|IDGROUP|2||Группа|150|req||3;FITNESS_Groups|||||
B|10|PRICE|3|15.2|Цена группового занятия|100|req|||||||
B|11|PRICESPR|3|15.2|Цена из справочника|100|req|||||||
B|12|IDCOACH|2||Преподаватель|150|req||3;FITNESS_Coachs|||||
T|FITNESS_VVISITSERVICES|{@FITNESS_MODENAME}. Документы. Посещения. Услуги|IDVipCustomer||FTNVVISRV||1|builder|
B|1|DateDoc|4|90|Дата посещения|150|req|||||||
B|2|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|3|IdVipCustomer|2||Клиент|150|req||3,Restaurant_VipCustomers|||||
B|4|IDVSTICKET|2||Абонемент|150|req||3;FITNESS_VSTickets|||||
B|5|IDCOACH|2||{@FITNESS_COACHES}|150|req||3;FITNESS_Coachs|||||
B|6|IdPrice|2||Услуга|250|req||3,Restaurant_Price|||||
B|7|IDVSTService|2||Услуга из абоненемента|no:150|req||3;Fitness_VSTServices|||||
B|8|Quantity|3|3|Количество|80|req|||||||
T|Fitness_VSTSales|{@FITNESS_MODENAME}. Документы. Продажа абонементов|IDVipCustomer||FTNVVSTSA||1|builder|readonly
B|1|GUIDSALE|0|40|GUID Продажи|50||||||||
B|2|DateDoc|4|90|Дата продажи|150|req|||||||
B|3|SummaBySpr|3|15.2|Сумма по прейскуранту|100|req|||||||
B|4|SummaDiscount|3|15.2|Сумма скидки|100|req|||||||
B|5|Summa|3|15.2|Сумма|100|req|||||||
B|6|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|7|IdShift|2||Смена|150|req||3,Restaurant_Shifts|||||
B|8|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|9|IDSTATION|2||Станция|150|req||3,Restaurant_STATIONs|||||
B|10|IdVipCustomer|2||Клиент|150|req||3,Restaurant_VipCustomers|||||
B|11|IDVSTICKET|2||Абонемент|150|req||3;FITNESS_VSTickets|||||
T|FITNESS_VSTSALEPAYMENTS|{@FITNESS_MODENAME}. Документы. Оплата абонементов|IDVipCustomer||FTNVVSTPS||1|builder|readonly
B|1|DateDoc|4|90|Дата|150|req|||||||
B|2|Summa|3|15.2|Сумма|100|req|||||||
B|3|GUIDSALE|0|40|GUID Продажи|50||||||||
B|4|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|5|IdShift|2||Смена|150|req||3,Restaurant_Shifts|||||
B|6|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|7|IDSTATION|2||Станция|150|req||3,Restaurant_STATIONs|||||
B|8|IdVipCustomer|2||Клиент|150|req||3,Restaurant_VipCustomers|||||
B|9|KKMDATETIME|19||Время печати чека|70||||||||
B|10|KKMNKL|0|10|Номер КЛ|70||||||||
B|11|KKMNDOC|0|10|Номер документа|70||||||||
B|12|IDPaymentKind|2||Вид оплаты|150|||3,Restaurant_PaymentKinds|||||
B|13|KindOfPayKKM|10|25|Вид оплаты на ККМ|60|req|||Не проводить по ККМ|Не проводить по ККМ;Наличные;Тип оплаты 2;Тип оплаты 3;Тип оплаты 4;Распечатать не фискальный чек|||
B|14|SummaPayment|3|-13.2|Сумма платежа|80||||||||
B|15|SummaChange|3|-13.2|Сумма сдачи|80||||||||
T|Fitness_GroupPrices|{@FITNESS_MODENAME}. Группы. Цены|IDGROUP||FTNGRUPPRS||1|builder|
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IDGROUP|2||Группа|150|req||3;FITNESS_Groups|||||
B|3|Price|3|15.2|Цена|100|req|||||||
B|4|Priceonceonly|3|15.2|Цена разового посещения|100|req|||||||
T|Restaurant_VipCustomers|{@FITNESS_MODENAME}. {@FITNESS_CUSTOMERS}. Лицевые счета|NAME||RSTVIPCUSTGR||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IDCARD.FilterText := '(not exists (select * from restaurant_waiters w where w.idcard = RESTAURANT_CARDS.id)  and not exists (select * from restaurant_vipcustomers v where v.idcard = RESTAURANT_CARDS.id and v.id <> ' + IntToStr(Form.IdRecord) + '))';
X|OnActivateScript|  if Form.IsNewRecord then
X|OnActivateScript|    SALDO.Value := 0;
X|OnActivateScript|end;
B|2|IdCard|2||Номер карты|150|uniq||3;Restaurant_Cards|||||
B|3|NAME|0|80|ФИО|140|req|||||||
B|4|IDVIPINFO|2|30|Анкетные данные|140|||3,VIPCGROS|||||
B|5|SALDO|3|10.2|Сальдо (Долг)|80|hidden|||||||
T|VipCustomer|{@FITNESS_MODENAME}. {@FITNESS_CUSTOMERS}|NAME||VIPCGROS||3|builder|
X|OnActivateScript|begin
X|OnActivateScript|  SUMPURCHASES.Enabled := False;
X|OnActivateScript|  SALDO.Enabled := False;
X|OnActivateScript|  DATECREATION.Enabled := False;
X|OnActivateScript|end;
B|1|DATECREATION|19||Дата создания|90|req|||||||
B|2|NAME|0|80|ФИО|350||||||||
B|3|FIRSTNAME|0|80|Имя|350||||||||
B|4|SECONDNAME|0|50|Отчество|350||||||||
B|5|LASTNAME|0|50|Фамилия|350||||||||
B|6|SEX|10|9|Пол|20|req||||Муж.;Жен.|||
B|7|DATEBIRTH|4||Дата рождения|90||||||||
B|8|ADDRESS|0|200|Адрес|290||||||||
B|9|PHONE|0|50|Телефон|150||||||||
B|10|EMAIL|0|50|E-Mail|150||||||||
B|11|ISNOTSENDSMS|9|0|Не рассылать SMS|40|if=FITNESS_BONUS|||||||
B|11|ISNOTSENDSMS|9|0|Не рассылать SMS|no:40|hidden if=!FITNESS_BONUS|||||||
B|12|ISNOTSENDSMSBONUS|9|0|Не рассылать SMS о бонусах|40||||||||
B|13|ISNOTSENDEMAIL|9|0|Не рассылать E-mail|40||||||||
B|14|YEARBIRTH|3|4|Год рождения|50|req hidden|||||||
B|15|MONTHBIRTH|3|4|Месяц рождения|50|req hidden|||||||
B|16|DAYBIRTH|3|2|День рождения|50|req hidden|||||||
B|17|PARENT1FIO|0|50|Представитель|250|req|||||||
B|18|PARENT1PHONE|0|50|Телефон 1|150|req|||||||
B|19|PARENT2FIO|0|50|Представитель|250||||||||
B|20|PARENT2PHONE|0|50|Телефон 2|150||||||||
B|21|CONTRACTNDOC|0|10|Договор №|80||||||||
B|22|CONTRACTDATEDOC|4||Договор Дата|80||||||||
B|23|CONTRACTIDSUBJECT|2|0|Договор. Субъект хозяйствования|100|||1,{@OWNERS}|||||
B|24|SALDO|3|10.2|Сальдо (Долг)|80||||||||
B|25|SUMPURCHASES|3|10.2|Сумма покупок|80||||||||
B|26|INFO|7||Информация|no|page=2|||||||
B|27|ISINVALID|9|0|Болеет|40|page=0|||||||
B|28|PRICES|12|0|Цены на групповые занятия|no:40|virtual page=3||3;FTNGRCUSPRRS|||ID|IDCUSTOMER|
B|29|DISCOUNTONGROUPS|10|10|Скидка на занятия|no:40|page=0||||Без скидки;5%;10%;15%;20%;50%|||
T|Fitness_GroupCustomerPrices|{@FITNESS_MODENAME}. Группы. {@FITNESS_CUSTOMERS}. Цены|IDCUSTOMER||FTNGRCUSPRS||1|builder|
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IDGROUP|2||Группа|150|req||3;FITNESS_Groups|||||
B|3|IDCUSTOMER|2||{@FITNESS_CUSTOMER}|150|req||3;VIPCGROS|||||
B|4|Price|3|15.2|Цена|100|req|||||||
T|Fitness_GroupCustomerPrices|{@FITNESS_MODENAME}. {@FITNESS_CUSTOMERS}. Цены. Строки|IDGROUP||FTNGRCUSPRRS||1|builder|hide pi=IDGROUP:11
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IDGROUP|2||Группа|150|req||3;FITNESS_Groups|||||
B|3|IDCUSTOMER|3|9|{@FITNESS_CUSTOMER}|no||||||||
B|4|Price|3|15.2|Цена|100|req|||||||
T|Fitness_STicketPrices|{@FITNESS_MODENAME}. Справочники. Цены|IDSTICKET||FTNSTPRS||1|builder|
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IDSTICKET|2||Абонемент|150|req||3;FITNESS_STickets|||||
B|3|Price|3|15.2|Цена|100|req|||||||
K|2|FitnessSpr|{@FITNESS_MODENAME}. Справочники и документы|marks
P|before|FITNESS
)CAT";

// The descriptions in the order of writing: table and alias.
const std::pair<const char*, const char*> kTables[] = {
    {"Fitness_Coachs", "FTNSCOAS"},
    {"Fitness_Rooms", "FTNSROOMS"},
    {"Fitness_STRooms", "FTNSSTRS"},
    {"Fitness_VSTRooms", "FTNSSTS"},
    {"Fitness_STServices", "FTNSSTS"},
    {"Fitness_VSTServices", "FTNVSSTS"},
    {"Fitness_Groups", "FTNSGRPS"},
    {"Fitness_GroupCustomers", "FTNGRCTS"},
    {"Fitness_GroupCustomers", "FTNSGRCUSTVIEWS"},
    {"Fitness_STickets", "FTNSSTICS"},
    {"Fitness_VSTickets", "FTNS_VIPSTICKS"},
    {"Fitness_HealthCerts", "FTNS_HLTHCS"},
    {"Fitness_VVisits", "FTNVVIS"},
    {"Fitness_VVisitCARDS", "FTNVVICRDS"},
    {"Fitness_GVisits", "FTNGVIS"},
    {"FITNESS_VVISITSERVICES", "FTNVVISRV"},
    {"Fitness_VSTSales", "FTNVVSTSA"},
    {"FITNESS_VSTSALEPAYMENTS", "FTNVVSTPS"},
    {"Fitness_GroupPrices", "FTNGRUPPRS"},
    {"Restaurant_VipCustomers", "RSTVIPCUSTGR"},
    {"VipCustomer", "VIPCGROS"},
    {"Fitness_GroupCustomerPrices", "FTNGRCUSPRS"},
    {"Fitness_GroupCustomerPrices", "FTNGRCUSPRRS"},
    {"Fitness_STicketPrices", "FTNSTPRS"},
};

// The step's group is found by this caption, not by a fixed number as the groups 10 and 11 are.
// Changing the text points writeFitness to a different settings group.
const char* const kGroupName = "Абонемент";

// A module setting as the run's entry reads it (the restaurant's group),
// its default while it is not there yet: the offered key's title needs it
// before the run.
std::string moduleSetting(TReferenceSetWork& W, const char* Section, const char* Key, const std::string& Default) {
    // The titles and fields of a step ask it again and again: within a step
    // it is read once, and again only after a statement of this program may
    // have changed the settings (kept with the work's remembered look-ups,
    // so that a step taken back forgets it).
    const std::string name = UpperCaseRus(Section) + "/" + UpperCaseRus(Key);
    // One remembered value is spread over three maps of the work: the step's number, the
    // generation of the settings rows and the text itself. For the module's name the first key is
    // "module setting: step ИНТЕРФЕЙС/FITNESSMODENAME"; the prefixes keep these entries apart from
    // the other look-ups in the same maps. Upper case makes spellings that differ only in case
    // share one entry, as they share one row in the query below. Default is no part of the name,
    // so callers asking for one setting within a step must pass the same default.
    const std::string step = "module setting: step " + name, rows = "module setting: rows " + name,
                      kept = "module setting: value " + name;
    // Taken before the row is read, on purpose: if the settings change between this line and the
    // query, the value is stored with the older number and the next call reads again. Taken after
    // the query, the number could mark an outdated value as current.
    const uint64_t generation = qx::db::Attachment::rowsGeneration("COMMONSETTING");
    // Without a running step there is no step number to tie a value to, so nothing is looked up or
    // kept and each call goes to the database. That is the case when the title is needed before
    // the run.
    if (W.Key) {
        // find is used and not the index operator, which would insert an empty entry on a miss and
        // leave the three maps disagreeing about what is remembered.
        const auto at = W.Found.find(step);
        const auto read = W.Missing.find(rows);
        const auto value = W.Bindings.find(kept);
        // The kept text counts only if all three entries exist, the step is the same and the
        // settings rows have not moved on. A value kept in step 7 at generation 40 is returned in
        // step 7 while the generation is still 40; in step 8, or at generation 41, the call falls
        // through to the query and overwrites the entries. The end checks stand before each
        // dereference and rely on short-circuit evaluation, so their order matters.
        if (at != W.Found.end() && at->second == W.Key->No && read != W.Missing.end() && read->second == generation &&
            value != W.Bindings.end())
            return value->second;
    }
    // Default stays in place unless the query gives a value. The query binds
    // kRestaurantSettingGroup and not W.IdSettingGroup, because titles and captions are resolved
    // while writeFitness has the work switched to the fitness group, where a look-up by the
    // current group would search the wrong settings.
    std::string value = Default;
    // By a statement the run keeps prepared.
    const qx::db::Value v = W.Statements().Select(
        ConnectionByName(W.Db()),
        "SELECT VarValue FROM CommonSetting WHERE Upper(Section) = :S AND Upper(VarName) = :K AND IdSettingGroup = :G",
        {{"S", qx::db::Value(UpperCaseRus(Section))},
         {"K", qx::db::Value(UpperCaseRus(Key))},
         {"G", qx::db::Value(kRestaurantSettingGroup)}});
    // A null result covers a setting that is not there yet, so the caller gets Default; nothing is
    // inserted here. Any other stored value replaces it.
    if (!v.isNull()) value = v.asString();
    // The same condition as for the reading above: W.Key is dereferenced on the next line, and an
    // entry without a step number could never be matched again.
    if (W.Key) {
        // The three entries are written together and replace whatever an earlier step or
        // generation left under the same keys, so the maps hold one value for each setting however
        // many steps ask for it.
        W.Found[step] = W.Key->No;
        W.Missing[rows] = generation;
        // The default is remembered just as a stored value is. A setting without a row is
        // therefore also queried once in a step, until the generation of the settings rows
        // changes.
        W.Bindings[kept] = value;
    }
    return value;
}

// Finds a description by table and alias together, since neither is unique: Fitness_GroupCustomers
// is described as FTNGRCTS and as FTNSGRCUSTVIEWS, while the alias FTNSSTS belongs to both
// Fitness_VSTRooms and Fitness_STServices. The result refers to the catalogue's own entry and must
// not be used after the catalogue is gone or its tables have changed.
const TRefSetTable& fitnessTable(const TReferenceCatalogue& C, const char* Table, const char* Alias) {
    // A plain scan in which the first match wins. Both sides are upper-cased, so the pairs in
    // kTables may differ in case from the T lines of the catalogue text, but not in spelling.
    for (const TRefSetTable& t : C.Tables())
        if (UpperCaseRus(t.Table) == UpperCaseRus(Table) && UpperCaseRus(t.Alias) == UpperCaseRus(Alias)) return t;
    // Reached when a pair in kTables has no T line with the same table and alias, so the two lists
    // must be changed together. The error appears when the step runs and not at registration, and
    // by then the pairs standing earlier in kTables have already been written in that pass. The
    // opposite slip raises nothing here: a T line without a pair is simply not written by this
    // step.
    throw std::logic_error(std::string("Каталог справочников: нет таблицы ") + Table + " (" + Alias + ")");
}

// The fitness group, made when missing and adding is allowed; 0 without it
// (a definition being updated then keeps its stored group).
int fitnessGroup(TReferenceSetWork& W) {
    // Works on the run's own connection and id generators, so a group made here belongs to the
    // same work as the definitions that will refer to it.
    TShopAnyTableSprInfo info(W.Db(), &W.Gen());
    // Has to be set before the look-up below, which may add the group. It carries the run's own
    // permission over, so a run that may not insert definitions does not create a settings group
    // as a side effect.
    info.AllowInsert = W.CanInsert;
    return info.GetSettingGroupId(kGroupName);
}

// The work of the step FITNESS: it switches the run to the fitness group, writes the descriptions
// in the order of kTables and puts the previous group back. W is shared with the other steps of
// the run, so the group has to be restored on every way out.
void writeFitness(TReferenceSetWork& W) {
    // Kept in a local variable because W.IdSettingGroup is the only other place that holds it, and
    // the next line overwrites that.
    const int group = W.IdSettingGroup;
    // Stands outside the try block without harm: if the look-up throws, the assignment has not
    // happened and W still holds the previous group. The value may be 0 here, and the writing goes
    // on with it.
    W.IdSettingGroup = fitnessGroup(W);
    try {
        // The order decides which links can be resolved at once. Fitness_STRooms comes after the
        // Fitness_Rooms it points to, whereas Fitness_GroupCustomers, eighth in the list, links to
        // VIPCGROS, the twenty-first, which in turn links to FTNGRCUSPRRS, the twenty-third. Such
        // links need the second pass on a first installation. When adding a table, place it after
        // the ones it refers to where possible.
        for (const auto& [table, alias] : kTables) WriteCatalogueTable(W, fitnessTable(W.Catalogue, table, alias));
    } catch (...) {
        // Without this a failed step would leave the fitness group current, and whatever used the
        // same work afterwards would file its definitions under it.
        W.IdSettingGroup = group;
        // A bare throw passes on the original exception with its type and text, so the runner sees
        // the failure as it happened; the group is restored but the error is not handled here.
        throw;
    }
    // The normal way out. The steps that follow expect the group the run's entry made current, not
    // the one chosen for this step.
    W.IdSettingGroup = group;
}

// Ties the names used in the catalogue text to code: Values fill the {@...} marks in titles and
// captions, Conditions answer the if= marks of the fields, and Steps holds the work named in the P
// line. The names are plain strings on both sides, so a renamed mark has to be changed here as
// well; the compiler does not notice a mismatch.
TReferenceCatalogueHooks hooks() {
    using W = TReferenceSetWork;
    // The functions below capture nothing and fetch their values when called. The hooks can
    // therefore be built before any settings are read, and a later run gets its own values without
    // a new registration.
    TReferenceCatalogueHooks h;
    // Read through moduleSetting and not from the entry's FitnessModeName, because the title of
    // the offered key uses it before the entry has run. With no stored setting,
    // "{@FITNESS_MODENAME}. Справочники. Помещения" becomes "Фитнес. Справочники. Помещения".
    h.Values["FITNESS_MODENAME"] = [](W& w) { return moduleSetting(w, "ИНТЕРФЕЙС", "FITNESSMODENAME", "Фитнес"); };
    // This and the two captions after it come from the state the run's entry filled, so they are
    // meaningful only once ReadSettings has run. The coaches' caption appears in the title of
    // Fitness_Coachs and on the IDCOACH field of FITNESS_VVISITSERVICES; the other IDCOACH fields
    // carry the fixed caption "Преподаватель", which a changed setting does not affect.
    h.Values["FITNESS_COACHES"] = [](W&) { return RestaurantSprCreating().CoachCaption; };
    // The plural form, for titles and for the members list of a group. Its source differs by one
    // letter from that of the singular form below, and swapping the two would compile and show
    // only on screen.
    h.Values["FITNESS_CUSTOMERS"] = [](W&) { return RestaurantSprCreating().GroupCustomersCaption; };
    // The singular form, for fields that hold one person, such as IdCustomer in the members of a
    // group and IDCUSTOMER in the personal prices.
    h.Values["FITNESS_CUSTOMER"] = [](W&) { return RestaurantSprCreating().GroupCustomerCaption; };
    // Chooses between the two lines numbered 11 of VipCustomer, both for ISNOTSENDSMS: with
    // bonuses in use the line marked if=FITNESS_BONUS applies and the field is shown, otherwise
    // the line marked if=!FITNESS_BONUS keeps it hidden. Exactly one of them holds for either
    // answer, so the field stays defined once; a change to one line usually belongs in the other
    // too.
    h.Conditions["FITNESS_BONUS"] = [](W&) { return RestaurantSprCreating().IsUseBonus; };
    // The name has to equal the one in the P line at the end of the catalogue text, which is how
    // the run gets from the key FitnessSpr to writeFitness.
    h.Steps["FITNESS"] = writeFitness;
    return h;
}

} // namespace

// The one function here outside the unnamed namespace, so that code elsewhere can call it to
// register the part. It has no work or connection at hand: it hands over only the text and the
// callbacks, and the database is reached later, when a hook is called with a TReferenceSetWork.
void QuaxelReferenceCataloguePart_FitnessSpr(TReferenceCatalogue& Catalogue) {
    // The part carries the same name as the key in its K line. The text is a constant with static
    // lifetime, while the hooks are built anew for each call and hold no state of their own.
    Catalogue.Add("FitnessSpr", kCatalogue, hooks());
}
