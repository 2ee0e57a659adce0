// The hotel set's steps for its users, reports, locks, workstations, the
// enterprise and its settings: the definitions, the extensions of those an
// older hotel database has (template tables, written under the existing
// definition only) and the named steps of the installer.

#include "references/ReferenceCatalogue.h"

namespace {

// Scripts in the S rows test a pick list by zero-based position, not by its text, so inserting or
// reordering values means changing the script too. In HOTEL_REPORTDIALOGPARAMS the KINDPROPERTY
// values at 3 to 5 show the page with the value list, those at 6 to 9 show IDSPR and FILTERTEXT,
// and the last value, at 10, shows neither. LOCKTYPE works likewise: 0 hides all the connection
// fields, 1 shows IP, PORT and ENCODERNUMBER, 2 shows only COMPORT. The scripts use field names as
// control names, so renaming a field such as IDSPRDOCTA must reach its script as well.
const char* const kHotelSettingsCatalogue = R"CAT(
# A step whose fields follow the hotel settings flags names HOTELFLAGS before it: the flags are
# then read once for the step.
K|1|HOTELSTEP01|Шаг 1: Справочники ресурсов|both
P|before|HOTELRESOURCES
K|2|HOTELSTEP02|Шаг 2: Диалоги параметров отчетов|both
R|picklist|table|Дополнительные справочники|DEFINESPRINANYTABLE|Id|NAME|Id|7|NAME|1|
T|HOTEL_REPORTDIALOGPARAMS|Отель. Отчеты. Диалоги ввода параметров. Поля|NAME||HREPPARAMS||2|builder|hide
B|1|IDREPORTDIALOG|3|9|Диалог|no|hidden|||||||
B|2|NAME|0|50|Наименование (eng)|250|req upper|||||||
B|3|CAPTION|0|50|Подпись|250|req|||||||
B|4|NORDER|3|3|Порядок|30|req|||||||
B|5|KINDPROPERTY|10|50|Тип|30|req||||Дата\rДатаВремя\rЛогическое (Да/Нет)\rНомер из списка (combobox)\rНомер из списка (radiobutton)\rМножество из списка (checklistbox)\rТолько из справочника (combobox)\rТолько из справочника (panel)\rМножество из справочника (checkcombobox)\rМножество из справочника (panel)\rЧисло|||
S|    begin
S|      Form.Page2.TabVisible := ((KINDPROPERTY.ItemIndex = 3) or (KINDPROPERTY.ItemIndex = 4) or (KINDPROPERTY.ItemIndex = 5));
S|      IDSPR.Visible := ((KINDPROPERTY.ItemIndex = 6) or (KINDPROPERTY.ItemIndex = 7) or (KINDPROPERTY.ItemIndex = 8) or (KINDPROPERTY.ItemIndex = 9));
S|      IDSPR.Label.Visible := IDSPR.Visible;
S|      FILTERTEXT.Visible := IDSPR.Visible;
S|      FILTERTEXT.Label.Visible := IDSPR.Visible;
S|    end;
B|6|IDSPR|2||Справочник|250|req||2,DEFINESPRINANYTABLE|||||
B|7|FILTERTEXT|0|100|Текст фильтра для SQL|no:250||||||||
B|8|ISALWAYS|9||Обязательно|40|req|||||||
B|9|LISTITEMS|7||Список значений|no:40|page=2|||||||
T|HOTEL_REPORTDIALOGS|Отель. Отчеты. Диалоги ввода параметров|NAME||HREPDIALOGS||2|builder|
B|1|NAME|0|100|Наименование|150|req|||||||
B|2|ROWS|12|100|Параметры|no:150|page=2||3,HOTEL_REPORTDIALOGPARAMS|||ID|IDREPORTDIALOG|
T|HOTEL_REPORTS||||||0|builder|template
B|5|IDREPORTDIALOG|2||Диалог параметров отчета|100|req||3,HOTEL_REPORTDIALOGS|||||
P|after|HOTELEXTENSIONS
K|3|HOTELSTEP03|Шаг 3: Параметры электронных замков|both
T|HOTEL_LOCKPARAMS|Отель. Электронные замки. СКУД|WORKSTATION||HTLCKSPMS||1|builder|
B|1|WORKSTATION|0|50|Сетевое имя компьютера|150|req|||||||
B|2|LOCKTYPE|10|20|Тип СКУД|150|req||||Не используется\rSALTO\rTENGO|||
S|    begin
S|      COMPORT.Visible := (LOCKTYPE.ItemIndex = 2);
S|      COMPORT.Label.Visible := (LOCKTYPE.ItemIndex = 2);
S|      IP.Visible := (LOCKTYPE.ItemIndex = 1);
S|      IP.Label.Visible := (LOCKTYPE.ItemIndex = 1);
S|      PORT.Visible := (LOCKTYPE.ItemIndex = 1);
S|      PORT.Label.Visible := (LOCKTYPE.ItemIndex = 1);
S|      ENCODERNUMBER.Visible := (LOCKTYPE.ItemIndex = 1);
S|      ENCODERNUMBER.Label.Visible := (LOCKTYPE.ItemIndex = 1);
S|    end;
B|3|COMPORT|3|2.00|Номер COM Порта|40|req|||||||
B|4|IP|0|15|IP адрес|120|req|||||||
B|5|PORT|3|9.00|Порт|40|req|||||||
B|6|ENCODERNUMBER|0|10|Номер энкодера|40|req|||||||
K|4|HOTELSTEP04|Шаг 4: Рабочие станции|both
T|HOTEL_STATIONS|Отель. Сервис. Рабочие станции|NAME||HSSTATIONS||1|builder|
B|1|NAME|0|50|Сетевое имя компьютера|150|req|||||||
B|2|KKMIDModel|10|15|Модель|150|req||||{@HOTELKKMMODELS}|||
B|3|KKMISUSE|9|0|Используется|50|req|||||||
B|4|KKMPORT|3|2.00|Номер COM Порта|40|req|||||||
B|5|KKMBAUDRATE|10|15|Скорость|60|req||||2400\r4800\r9600\r19200\r38400\r57600\r115200|||
K|6|HOTELSTEP06|Шаг 6: Точки продаж и гостиницы|both
T|HOTEL_SALESPOINTS|Отель. Справочник. Точки продаж|NAME||HSSALPNTS||1|builder|
B|1|IDHOTEL|2||Отель|150|req||3,HOTEL_HOTELS|||||
B|2|NAME|0|50|Наименование|150|req|||||||
B|3|BALANCE|3|13.2|Баланс|90||||||||
B|4|ISHOTEL|9||Служба размещения|no:90||||||||
T|HOTEL_HOTELS|Отель. Гостиницы|NAME||HSHTL||13|builder|
B|2|HOTELFORMAT|0|30|Формат гостиницы|50||Эта строка печатается в счетах, дополняет наименование отеля||||||
B|4|INTERNATIONALHOTELFORMAT|0|30|Формат гостиницы (международн.)|50||Эта строка печатается в счетах, дополняет наименование отеля на английском языке||||||
B|40|LASTNAMEDIR|0|50|Директор Фамилия|no:50||||||||
B|40|FIRSTNAMEDIR|0|50|Директор Имя|no:50||||||||
B|40|REGIONFACT|0|50|Область|no:50||||||||
B|41|TOWNFACT|0|50|Город|no:50||||||||
B|42|DISTRICTFACT|0|50|Район|no:50||||||||
B|43|STREETFACT|0|30|Улица|no:50||||||||
B|44|HOUSEFACT|0|10|Дом|no:50||||||||
B|45|BUILDINGFACT|0|10|Здание|no:50||||||||
B|46|FLATFACT|0|5|Квартира|no:50||||||||
B|100|KINDUSEKKM|10|40|Использование ККМ|150|req||||Не используется\rПечатать чеки при вводе оплаты\rПечатать чеки при сохранении оплаты\rПечатать по требованию|||
B|101|IDSUBJECT|2|0|Субъект хозяйствования для документов|100|page=2||3;HTLSUBJECT|||||
B|102|IDTYPEFORCASH|2||ОУ выручки|150|page=2||3;HSTYPEOPERV|||||
S|begin
S|  IDSPRFORCASH.FilterText := '(id_type = '+IntToStr(IDTYPEFORCASH.DataSet.TYPE_SPR)+')';
S|  IDSPRFORCASH.Visible :=  (IDTYPEFORCASH.DataSet.TYPE_SPR > 0); 
S|  IDSPRFORCASH.Label.Visible :=  (IDTYPEFORCASH.DataSet.TYPE_SPR > 0); 
S|end
B|103|IDSPRFORCASH|2||Аналитика ОУ выручки|150|page=2||3;HSCOMMONSPRV|||||
B|104|IDSPRDOCKA|2||Аналитика для Актов по КА|150|page=2||3;HSCOMMONSPRV|||||
B|105|IDSPRDOCTA|2||Аналитика для Актов по ТА|150|page=2||3;HSCOMMONSPRV|||||
B|106|LOGO2|8||Фото|no|page=12|Рекомедуемый размер изображения 360x330 px||||||
B|107|SIGN|8||Скан подписи для счета|no|page=13|Рекомедуемый размер изображения 60x200 px||||||
K|9|HOTELSTEP09|Шаг 9: Пользователи гостиницы|both
T|HOTEL_USERS|Отель. Пользователи|USERLOGIN||HSUSER||4|builder|
B|99|COLOR|23|9|Цвет|60||||||||
B|100|USERSPS|12||Точки продаж|no:160|page=4||3,HOTEL_USERALLOWSALESPOINTS|||ID|IDUSER|
T|HOTEL_USERALLOWSALESPOINTS|Отель. Пользователи. Группы. Разрешения на точки продаж|IDUSER||HSUSRALWSP||1|builder|hide pi=IDSALESPOINT:11
B|1|IDUSER|3|9|ID пользователя|no:60|hidden|||||||
B|2|IDSALESPOINT|2||Точка продаж|150|||3;HOTEL_SALESPOINTS|||||
K|11|HOTELSTEP11|Шаг 11: Представления объектов учета, аналитики и субъектов|both
T|TYPE_OPER|Отель. Справочник. Все ОУ|NAME|CODE|HSTYPEOPERV||1|builder|hide readonly
B|1|CODE|0|6|Код|60|req|||||||
B|2|NAME|0|50|Наименование|150|req|||||||
T|COMMONSPR|Отель. Справочник. Вся аналитика|NAME|CODE|HSCOMMONSPRV||1|builder|hide readonly
B|1|ID_TYPE|3|6|Тип справочника|60|req|||||||
B|2|CODE|0|6|Код|60|req|||||||
B|3|NAME|0|50|Наименование|150|req|||||||
T|COMMONSPR|Отель. Справочник. Субъекты хозяйствования|NAME|CODE|HTLSUBJECT||1|builder|hide readonly filter=HOTELOWNERSFILTER
B|2|CODE|0|6|Код|60|req|||||||
B|3|NAME|0|80|Наименование|150|req|||||||
B|4|ORGNAME|0|80|Полное наименование|150|req|||||||
B|5|INN|0|12|ИНН|150|req|||||||
B|6|KPP|0|12|КПП|150|req|||||||
K|12|HOTELSTEP12|Шаг 12: Настройки гостиницы|both
T|HOTEL_SETTINGS|Отель. Настройки|NAME||HSSETNGS||3|builder|noadd nodelete
B|18|IDDEFAULTSOURCE|2||Источник по умолчанию|200|||3,HOTEL_SOURCES|||||
B|19|IDDEFAULTGEO|2||ГЕО по умолчанию|200|||3,HOTEL_GEO|||||
B|20|IDPAYMENTYPEFORPACKAGE|2||Начисление для закрытия пакета|150|req||3;HOTEL_PAYMENTTYPES|||||
B|21|IDPAYERTYPEFORPACKAGE|2||Тип плательщика для пакета|150|req||3;HOTEL_PAYERTYPES|||||
B|21|IDGROUPTRANSFERPAYMENT|2||Начисление для трансфера группы|150|req||3;HOTEL_PAYMENTTYPES|||||
B|22|KINDKAACCOUNTING|10|40|Способ ведения расчетов|0|req|||0|Автономная система\rОбщая с КИС "Кваксел"|||
S|    begin
S|      IDTYPETA.Visible :=  (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDTYPETA.Label.Visible := (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDTYPEDOCTA.Visible := (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDTYPEDOCTA.Label.Visible := (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDSPRDOCTA.Visible := (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDSPRDOCTA.Label.Visible := (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDTYPEKA.Visible :=  (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDTYPEKA.Label.Visible := (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDTYPEDOCKA.Visible := (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDTYPEDOCKA.Label.Visible := (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDSPRDOCKA.Visible := (KINDKAACCOUNTING.ITEMINDEX=1);
S|      IDSPRDOCKA.Label.Visible := (KINDKAACCOUNTING.ITEMINDEX=1);
S|    end;
B|23|IDTYPETA|2||ОУ для ТА|150|req||3;HSTYPEOPERV|0||||
B|24|IDTYPEDOCTA|2||ОУ для Актов по ТА|150|req|ОУ Затраты для Актов по ТА|3;HSTYPEOPERV|0||||
S|begin
S|  IDSPRDOCTA.FilterText := '(id_type = '+IntToStr(IDTYPEDOCTA.DataSet.TYPE_SPR)+')';
S|  IDSPRDOCTA.Visible :=  (IDTYPEDOCTA.DataSet.TYPE_SPR > 0); 
S|  IDSPRDOCTA.Label.Visible :=  (IDTYPEDOCTA.DataSet.TYPE_SPR > 0); 
S|end
B|25|IDSPRDOCTA|2||Аналитика для Актов по TA (Статья затрат)|150||Аналитика ОУ ЗАтраты для Актов по TA (Статья затрат)|3;HSCOMMONSPRV|0||||
B|26|IDTYPE46|2||ОУ для незавершенных услуг (ОУ 46)|150|req|ОУ для незавершенных услуг (ОУ 46)|3;HSTYPEOPERV|0||||
B|27|IDTYPEKA|2||ОУ для КА (ОУ 62)|150|req|ОУ для КА Покупатели (ОУ 62)|3;HSTYPEOPERV|0||||
B|28|IDTYPEDOCKA|2||ОУ для Актов для КА (ОУ 90)|150|req|ОУ для Актов услуги для КА (ОУ 90)|3;HSTYPEOPERV|0||||
S|begin
S|  IDSPRDOCKA.FilterText := '(id_type = '+IntToStr(IDTYPEDOCKA.DataSet.TYPE_SPR)+')';
S|  IDSPRDOCKA.Visible :=  (IDTYPEDOCKA.DataSet.TYPE_SPR > 0); 
S|  IDSPRDOCKA.Label.Visible :=  (IDTYPEDOCKA.DataSet.TYPE_SPR > 0); 
S|end
B|29|IDSPRDOCKA|2||Аналитика для Актов по КА|150|||3;HSCOMMONSPRV|0||||
B|30|IDSPRFORPEOPLE|2||Аналитика для Актов для физлиц|150|req|Аналитика для Актов за проживание для физлиц|3;HSCOMMONSPRV|0||||
B|31|ISRATEMATRIXBYROOM|9||Тарифная матрица по комнатам|70||||0||||
B|32|ISINPUTMANAGER|9||Вводить менеджера в гостевых счетах|70||||0||||
B|33|ISINPUTSUBJECT|9||Вводить СХ в гостевых счетах|70||||0||||
B|34|ISUSESPECIALRATE|9||"Специальные условия тарифа"|70||Использовать "Специальные условия тарифа"||0||||
B|35|ISINPUTVOUCHER|9||Вводить Номер путевки|70||Вводить Номер путевки||0||||
B|36|ISINPUTCHILD2|9||Вводить "Дети 2" в гостевых счетах|70||||0||||
B|37|ISSHAREROOM|9||Разрешено "Подселение"|70||||0||||
B|38|ISINPUTSOURCE|9||Всегда вводить Источник и ГЕО|70||||0||||
P|after|HOTELSETTLEMENT
K|13|HOTELSTEP13|Шаг 13: Ключи и логи замков|both
T|HOTEL_LOCKALLOWKEYS||||||0|builder|template
B|20|DATECREATE|19||Дата создания|120|req|||||||
B|4|ROOMNAME|0|30|Комната|60|req|||||||
B|5|IDUSERCREATE|2||Оператор|150|||3;HOTEL_USERS|||||
B|6|CARDSERIAL|0|30|Номер карты|no:60|hidden|||||||
B|8|IDACCOUNT|2||Счет гостя|150|req hidden||3;HOTEL_ACCOUNTS|||||
T|HOTEL_LOCKOPENSLOGS|Отель. Электронные замки. Логи с замков|DATEACTION||HTLOPESLOGS||0|builder|readonly
B|1|DATEACTION|19||Дата и время|120|req|||||||
B|2|CARDSERIAL|0|30|Номер карты|no:60|req hidden|||||||
B|3|CARDTYPE|0|50|Тип карты|100|req hidden|||||||
B|4|BUILDING|3|6|Здание|80|req hidden|||||||
B|5|FLOOR|3|6|Этаж|80|req hidden|||||||
B|6|ROOMNAME|0|30|Комната|60|req hidden|||||||
O|generator|HOTEL_LOCKOPENSLOGS
P|after|HOTELEXTENSIONS
K|14|HOTELSTEP14|Шаг 14: Шаблоны отчетов и разрешения на отчеты|both
T|LISTREPORTS|Отель. Шаблоны отчетов системы Отель|FILENAME||HTLLSTREPS|#0|0|builder|readonly
X|FilterText|(PARENT=100)
B|1|NAME|0|50|Наименование отчета|300|req uniq|||||||
B|2|FILENAME|0|150|Файл шаблона|300|req uniq|||||||
T|HOTEL_USERALLOWREPORTS|Отель. Пользователи. Группы. Разрешения на отчеты|IDREPORT||HSUSRALWRPS||0|builder|hide readonly
B|10|IDREPORT|2||Отчет|50|req||3,HTLLSTREPS|||||
K|16|HOTELSTEP16|Шаг 16: Зоны и протоколы замков|both
T|HOTEL_LOCKAREAS|Отель. Электронные замки. Зоны|NAME||HTLLCKARS||0|builder|readonly
B|1|CODE|0|10|Код|80|req uniq|||||||
B|2|NAME|0|50|Наименование|200|req uniq|||||||
T|HOTEL_LOCKLOGS||||||0|builder|template
B|1|IDACTION|10|30|Действие|100|req||||Новый ключ\rКопия ключа\rОтмена ключей\rВыезд\rКлюч на одно открывание\rПросмотр информации|||
B|2|DATEACTION|19||Дата|120|req|||||||
B|4|ROOMNAME|0|30|Комната|60|req|||||||
B|5|IDUSERCREATE|2||Оператор|150|req||3;HOTEL_USERS|||||
B|8|IDACCOUNT|2||Счет гостя|250|req||3;HOTEL_ACCOUNTS|||||
B|6|CARDSERIAL|0|30|Номер карты|no:60|req hidden|||||||
B|6|CARDTYPE|10|30|Тип карты|100|req hidden||||Гостевая\rПустая карта\rСлужебная\rМастер карта\rАварийная карта\rУстановка времени\rПараметры замка\r|||
B|7|DATEBEGIN|19||Действует с|60|req hidden|||||||
B|8|DATEEND|19||Действует до|80|req hidden|||||||
B|9|BUILDINGSTART|3|6|Здания с |80|req hidden|||||||
B|10|BUILDINGFINISH|3|6|Здания по|80|req hidden|||||||
B|11|FLOORSTART|3|6|Этажи с |80|req hidden|||||||
B|12|FLOORFINISH|3|6|Этажи по|80|req hidden|||||||
B|13|AREA1|3|6|AREA1|80|req hidden|||||||
B|14|AREA2|3|6|AREA2|80|req hidden|||||||
B|15|AREA3|3|6|AREA3|80|req hidden|||||||
B|16|AREA4|3|6|AREA4|80|req hidden|||||||
M|flag|ISRESTRICTEDIT
M|flag|ISRESTRICTDELETE
M|flag|ISRESTRICTADD
P|after|HOTELEXTENSIONS
K|17|HOTELSTEP17|Шаг 17: Состояния счетов, автотрансферы, уборка, платежи, плательщики|both
T|HOTEL_ACCOUNTSTATES||||||0|builder|template
B|20|SHORTCODE|0|3|Короткий код|no||||||||
T|HOTEL_AUTOTRANSFERS||||||0|builder|template
B|20|IDPAYMENTTYPE|2||Вид начисления|0|||3,HOTEL_PAYMENTTYPES|||||
B|21|IDNEWACCOUNT|2||Гостевой счет|150|req||3,HOTEL_ACCOUNTS|||||
B|22|IDNEWPAYERTYPE|2||Новый Плательщик|250|req||3,HOTEL_PAYERTYPES|||||
M|obsolete|IDTYPETRANS
T|HOTEL_CLEANTASKS||||||0|builder|template
B|20|GUIDCLEANTASK|0|38|GUID пакета|no||||||||
T|HOTEL_ACCOUNTPAYMENTSTA||||||0|builder|template
B|21|IDGROUP|2||Группа|50|||3,HOTEL_GROUPS|||||
T|HOTEL_PAYMENTSTA||||||0|builder|template
B|21|IDGROUP|2||Группа|50|||3,HOTEL_GROUPS|||||
T|HOTEL_PAYMENTSKA||||||0|builder|template
B|21|IDGROUP|2||Группа|50|||3,HOTEL_GROUPS|||||
T|HOTEL_PAYERTYPES||||||0|builder|template
B|20|ISUSEINACCOUNT|9||Использовать в счетах|40|req|||||||
P|after|HOTELEXTENSIONS
K|18|HOTELSTEP18|Шаг 18: Задачи пользователей и их функции|both
P|after|HOTELUSERTASKS
K|19|HOTELSTEP19|Шаг 19: Менеджеры|both
T|HOTEL_MANAGERS|Отель. Справочник. Менеджеры|NAME||HTMNGRS||1|builder|
B|1|NAME|0|50|ФИО|200|req uniq|||||||
K|21|HOTELSTEP21|Шаг 21: Путевки и виды начислений|both
P|before|HOTELFLAGS
T|HOTEL_VOUCHERS|Отель. Путевки (Ваучеры)|CODE||HSVOUCRS||1|builder|noedit noadd
B|1|CODE|0|15|Номер|150||||||||
B|2|DATECREATE|19||Дата создания|120||||||||
B|3|IDACCOUNT|2||Счет гостя|250|||3;HOTEL_ACCOUNTS|||||
B|4|DATECANCEL|19||Дата погашения|120||||||||
T|HOTEL_PAYMENTTYPES||||||0|builder|template
B|21|IDSUBJECT|2||Субъект хозяйствования|100|if=HOTELON_ISINPUTSUBJECT||3;HTLSUBJECT|||||
B|21|IDSUBJECT|2||Субъект хозяйствования|no:100|hidden if=HOTELOFF_ISINPUTSUBJECT||3;HTLSUBJECT|||||
B|21|IDSUBJECT|2||Субъект хозяйствования|no:100|if=HOTELNOCOLUMN_ISINPUTSUBJECT||3;HTLSUBJECT|||||
B|22|ISVIPCUSTOMER|9||Лицевой счет|60|uniq|||||||
B|23|ISBONUSPAYMENT|9||Бонусный платеж|40|uniq|Бонусный платеж||||||
B|24|KINDOFPAYKKM|10|40|Вид оплаты (ККМ)|150|req||||Не проводить по ККМ\rНаличные\rТип оплаты 2\rТип оплаты 3\rТип оплаты 4\rРаспечатать не фискальный чек|||
P|after|HOTELEXTENSIONS
K|22|HOTELSTEP22|Шаг 22: Периоды, сезоны, услуги гостиницы, продавцы|both
T|HOTEL_SEASONTYPES||||||0|builder|template
B|31|PRIORITY|3|9|Приоритет (Большее - выше)|60||Приоритет (Большее значение - выше приоритет)||||||
M|obsolete|COLOR
P|after|HOTELPERIODS
P|after|HOTELEXTENSIONS
P|after|HOTELSERVICES
P|after|HOTELSELLERS
K|24|HOTELSTEP24|Шаг 24: Комнаты|both
T|HOTEL_ROOMS||||||0|builder|template
B|101|ISANALOGLOCK|9|||50||||||||
P|after|HOTELEXTENSIONS
K|30|HOTELSTEP30|Шаг 30: Список скриптов|both
T|LISTSCRIPTS|Отель. Справочники. Список скриптов FastScript|DESCRIPTION|NAME|||1|builder|hide readonly
B|1|NAME|0|50|Код|240||||||||
B|2|DESCRIPTION|0|550|Наименование|40||||||||
B|3|RECORDCOLOR|0|20|Код|no:40|hidden|||||||
B|4|RECORDFONT|0|20|Код|no:40|hidden|||||||
B|5|STATUS|3|1||no:40|hidden|||||||
# The references written after the tasks' step get theirs at the end of the run.
P|run|HOTELREFERENCETASKS
)CAT";

} // namespace

// Passes the settings text under its own name, as HotelCataloguePart_Accounts does with its text;
// the literal has static storage, so the pointer outlives the call. The two parts interleave by
// step number, for example 4 and 6 here with 5 there, so neither text alone gives the whole
// sequence. References run both ways: HOTEL_SETTINGS here names HOTEL_SOURCES and HOTEL_GEO,
// defined in the accounts text, while that text names HOTEL_USERS and HTLSUBJECT from this one. A
// catalogue given only one part would hold fields whose reference has no definition in it.
void HotelCataloguePart_Settings(TReferenceCatalogue& Catalogue) { Catalogue.Add("HotelCatalogueSettings", kHotelSettingsCatalogue); }
