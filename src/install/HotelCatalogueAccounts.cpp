// The hotel set's steps for guest accounts and their journals, groups and
// events, persons and their documents, rates and on-line booking, and the
// small references. Schema repairs (generators, indexes, column changes)
// are not here: the set makes them after its last step.

#include "references/ReferenceCatalogue.h"

namespace {

// The raw literal keeps each backslash and r of a pick list as two characters, and the compiler
// checks nothing inside it, not even the rows starting with #. A field that depends on a setting
// is written once per case under the same name, so its rows must change together. In HOTEL_GROUPS,
// CHILDREN2 has four rows: number 58 under the HOTELMANAGER conditions, because IDMANAGER takes
// 57, and number 57 under the HOTELNOMANAGER ones, each with a shown and a hidden variant. A table
// name may also repeat: HOTEL_ACCCREDENTIALS is defined as HSIDS and as HSPIDS with fewer fields,
// so the short code tells them apart.
const char* const kHotelAccountsCatalogue = R"CAT(
# A step whose fields follow the hotel settings flags names HOTELFLAGS before it: the flags are
# then read once for the step.
K|5|HOTELSTEP05|Шаг 5: Бухгалтерские документы счетов|both
T|HOTEL_BUHDOCS|Отель. Гостевые счета. Бухгалтерские документы счета|NAME||HSBDOCS||1|builder|readonly
B|1|IDACCOUNT|2||Гостевой счет|150|req||3,HOTEL_ACCOUNTS|||||
B|2|IDGROUP|2||Группа|150|req||3,HOTEL_GROUPS|||||
B|3|IDMAIN|3|9|ID Документа|150|req|||||||
P|after|HOTELSEASONPRIORITY
K|7|HOTELSTEP07|Шаг 7: Расширения справочников|both
T|HOTEL_FINDINGS||||||0|builder|template
B|0|IDHOTEL|2||Отель|150|req||3,HOTEL_HOTELS|||||
T|HOTEL_FIXTASKS||||||0|builder|template
B|0|IDHOTEL|2||Отель|150|req||3,HOTEL_HOTELS|||||
B|10|ISDONE|9||Выполнено|50||||||||
T|HSRESRESRVS||||||0|builder|template
B|5|NAME|0|50|Имя|100||||||||
B|6|PHONE|0|50|Телефон|100||||||||
B|7|IDUSER|2||Пользователь|150|||3;HOTEL_USERS|||||
T|HOTEL_ROOMTYPES||||||0|builder|template
B|0|NORDER|3|8|Порядок сортировки|60||||||||
B|10|ICONCOLOR|23|9|Цвет шрифта иконки|60||||||||
B|11|BOOKINGCODE|23|4|Код On-line бронирования|60|if=HOTELINTBOOKINGCODE_HOTEL_ROOMTYPES|||||||
B|11|BOOKINGCODE|0|20|Код On-line бронирования|60|if=!HOTELINTBOOKINGCODE_HOTEL_ROOMTYPES|||||||
T|HSIDS||||||0|builder|template
B|17|PHONE|0|50|Телефон|100||||||||
B|18|EMAIL|0|50|E-mail|100||||||||
P|after|HOTELEXTENSIONS
K|8|HOTELSTEP08|Шаг 8: Удостоверения личности и персоны|both
P|before|HOTELOLDDEFINITIONS
T|HOTEL_ACCCREDENTIALS|Отель. Гостевые счета. Удостоверения личности|FIO||HSIDS||1|builder|noedit nodelete
B|1|FIO|0|60|ФИО|100||||||||
B|2|LASTNAME|0|50|Фамилия|100||||||||
B|3|FIRSTNAME|0|50|Имя|100||||||||
B|4|PATRONIMYCNAME|0|50|Отчество|100||||||||
B|5|OCCUPATION|0|50|Профессия|30||||||||
B|6|EXPERIENCE|0|50|Опыт|20||||||||
B|7|REPRESENTDATA|0|100|Законные представители|30||||||||
B|8|IDCITIZEN|2||Гражданство|100|||3,HOTEL_COUNTRIES|||||
B|9|IDCOUNTRY|2||Место жительства страна|100|||3,HOTEL_COUNTRIES|||||
B|10|IDGEO|2||ГЕО|100|||3,HOTEL_GEO|||||
B|10|ADDRESS|0|100|Адрес|150||||||||
B|11|BIRTHDATE|4||Дата рождения|60|req|||||||
B|12|BIRTHPLACE|0|100|Место рождения|150||||||||
B|13|IDCOUNTRYBIRTH|2||Место рождения страна|100|||3,HOTEL_COUNTRIES|||||
B|14|BIRTHREGION|0|100|Место рождения регион|150||||||||
B|15|BIRTHDISTRICT|0|100|Место рождения район|150||||||||
B|16|BIRTHTOWN|0|100|Место рождения город|150||||||||
B|17|BIRTHLOCALITY|0|100|Место рождения населенный пункт|150||||||||
B|18|LIVEREGION|0|100|Место жительства регион|150||||||||
B|19|LIVEDISTRICT|0|200|Место жительства район|100||||||||
B|20|LIVETOWN|0|100|Место жительства город|150||||||||
B|21|LIVELOCALITY|0|100|Место жительства населенный пункт|150||||||||
B|22|STREET|0|100|Улица|150||||||||
B|23|HOUSE|0|5|Дом|150||||||||
B|24|BUILDING|0|5|Корпус|150||||||||
B|25|FLAT|0|5|Квартира|150||||||||
B|26|IDDOCTYPES|2||Вид документа|100|||3,HOTEL_DOCTYPES|||||
B|27|SERIADOC|0|15|Серия документа|100||||||||
B|28|NUMBERDOC|0|15|Номер документа|100||||||||
B|29|ISSUED|4||Выдан|60|req|||||||
B|30|ISSUEDBY|0|50|Кем выдан|100||||||||
B|31|INFO|0|30|Код подразд.|100||||||||
B|32|DATEOFID|4||Срок действия|60|req|||||||
B|33|RESIDENCEPRRMIT|10|30|Вид визы|30||||0|Виза\rВид на жительство\rРазрешение на временное проживание|||
B|34|SERIAVISA|0|10|Виза Серия|100||||||||
B|35|NUMBERVISA|0|30|Виза №|100||||||||
B|36|VISAISSUED|4||Виза выдана|60||||||||
B|37|DATEOFVISA|4||Срок визы|60||||||||
B|38|DATECROSS|4||Пересеч. границы|60||||||||
B|39|DATECROSSEND|4||Срок пребывания|60||||||||
B|40|SERIAMIGRAT|0|15|Серия миграционной карты|100||||||||
B|41|NUMBERMIGRAT|0|15|Номер миграционной карты|100||||||||
B|42|LASTPLACE|0|100|Последнее место пребывания|100||||||||
T|HOTEL_ACCCREDENTIALS|Отель. Персоны. Удостоверения личности|FIO||HSPIDS||1|builder|noedit nodelete
B|1|FIO|0|60|ФИО|100||||||||
B|2|IDDOCTYPES|2||Вид документа|100|||3,HOTEL_DOCTYPES|||||
B|3|NUMBERDOC|0|15|Номер документа|100||||||||
B|4|ISSUED|4||Выдан|60|req|||||||
B|5|ISSUEDBY|0|50|Кем выдан|100||||||||
B|6|INFO|0|30|Код подразд.|100||||||||
B|7|DATEOFID|4||Срок действия|60|req|||||||
B|8|NUMBERVISA|0|30|Виза №|100||||||||
B|9|VISAISSUED|4||Виза выдана|60||||||||
B|10|DATEOFVISA|4||Срок визы|60||||||||
B|11|DATECROSS|4||Пересеч. границы|60||||||||
T|HOTEL_PERSONS|Отель. Персоны|FIO||HSPRSNS||3|builder|hide
B|1|CODE|0|10|Код|40||||||||
B|2|FIO|0|60|ФИО|100||||||||
B|3|LASTNAME|0|50|Фамилия|100||||||||
B|4|FIRSTNAME|0|50|Имя|40||||||||
B|5|PATRONIMYCNAME|0|50|Отчество|40||||||||
B|6|OCCUPATION|0|50|Профессия|30||||||||
B|7|EXPERIENCE|0|50|Опыт|30||||||||
B|8|REPRESENTDATA|0|100|Законные представители|40||||||||
B|9|IDCITIZEN|2||Гражданство|100|||3,HOTEL_COUNTRIES|||||
B|10|IDGEO|2||ГЕО|100|||3,HOTEL_GEO|||||
B|11|BIRTHDATE|4||Дата рождения|60|req|||||||
B|12|BIRTHPLACE|0|100|Место рождения|150||||||||
B|16|GENDER|10|15|Пол|30|req||||МУЖ\rЖЕН|||
B|17|PHONE|0|50|Телефон|100||||||||
B|18|EMAIL|0|50|E-mail|100||||||||
B|19|IDCOUNTRYBIRTH|2||Место рождения страна|100|||3,HOTEL_COUNTRIES|||||
B|20|BIRTHREGION|0|100|Место рождения регион|150||||||||
B|21|BIRTHTOWN|0|100|Место рождения город|150||||||||
B|22|BIRTHDISTRICT|0|100|Место рождения район|150||||||||
B|23|BIRTHLOCALITY|0|100|Место рождения населенный пункт|150||||||||
B|24|IDCOUNTRY|2||Место жительства страна|100|||3,HOTEL_COUNTRIES|||||
B|25|LIVEREGION|0|100|Место жительства регион|150||||||||
B|26|LIVEDISTRICT|0|200|Место жительства район|100||||||||
B|27|LIVETOWN|0|100|Место жительства город|150||||||||
B|28|LIVELOCALITY|0|100|Место жительства населенный пункт|150||||||||
B|29|STREET|0|100|Улица|150||||||||
B|30|HOUSE|0|5|Дом|150||||||||
B|31|BUILDING|0|5|Корпус|150||||||||
B|32|FLAT|0|5|Квартира|150||||||||
B|21|ADDRESS|0|100|Адрес|100||||||||
B|2|IDGUESTTYPE|2||Тип гостя|120|req||3;HOTEL_GUESTTYPES|||||
B|22|IDRATEPLAN|2||Тарифный план|100|||3;HOTEL_RATEPLANS|||||
B|23|Salesamount|3|12.2|Сумма продаж|90|hidden|||||||
M|obsolete|IDCITY
M|obsolete|LISTPERSONCRDNTL
K|10|HOTELSTEP10|Шаг 10: Требуемые типы комнат групп|both
T|HOTEL_GROUPTYPEROOMS|Отель. Группы гостей. Требуемые типы комнат|IDTYPEROOM||HGRPTYPEROOM||1|builder|hide readonly
B|1|IDGROUP|3|9|ID группы|no:60|hidden|||||||
B|2|CHECKIN|19|9|Заезд|150|req hidden|||||||
B|3|CHECKOUT|19|9|Выезд|150|req hidden|||||||
B|4|IDTYPEROOM|2||Тип комнаты|60|req||3,HOTEL_ROOMTYPES|||||
B|5|QUANTITY|3|3|Количество|50|req|||||||
B|6|QUANTITYRESERVE|3|3|В резерве|50|req|||||||
B|7|IDHOTEL|2||Отель|160|req||3,HOTEL_HOTELS|||||
K|15|HOTELSTEP15|Шаг 15: События|both
T|HOTEL_EVENTS|Отель. События|MESSAGE||HSEVNTS||0|builder|readonly
B|1|NAME|0|250|MESSAGE|400|req uniq|||||||
B|2|IDACCOUNT|2||Гостевой счет|50|req||3,HOTEL_ACCOUNTS|||||
B|3|IDGROUP|2||Группа|50|||3,HOTEL_GROUPS|||||
K|20|HOTELSTEP20|Шаг 20: Тарифные матрицы и тарифные планы|both
P|before|HOTELFLAGS
T|HSRTMX||||||0|builder|template
B|20|IDROOM|2||Комната|60|uniq if=HOTELON_ISRATEMATRIXBYROOM||3,HOTEL_ROOMS|||||
B|20|IDROOM|2||Комната|no:60|uniq hidden if=HOTELNOTON_ISRATEMATRIXBYROOM||3,HOTEL_ROOMS|||||
B|21|PRICE1CHILD2|3|13.2|Стоимость Дети1 2|100|if=HOTELON_ISINPUTCHILD2|||||||
B|21|PRICE1CHILD2|3|13.2|Стоимость Дети1 2|no:100|hidden if=HOTELNOTON_ISINPUTCHILD2|||||||
B|22|PRICE2CHILD2|3|13.2|Стоимость Дети2 2|100|if=HOTELON_ISINPUTCHILD2|||||||
B|22|PRICE2CHILD2|3|13.2|Стоимость Дети2 2|no:100|hidden if=HOTELNOTON_ISINPUTCHILD2|||||||
T|HRMTRXR||||||0|builder|template
B|1|PRICE1CHILD2|3|13.2|Стоимость Дети1 2|100|if=HOTELON_ISINPUTCHILD2|||||||
B|1|PRICE1CHILD2|3|13.2|Стоимость Дети1 2|no:100|hidden if=HOTELNOTON_ISINPUTCHILD2|||||||
B|2|PRICE2CHILD2|3|13.2|Стоимость Дети2 2|100|if=HOTELON_ISINPUTCHILD2|||||||
B|2|PRICE2CHILD2|3|13.2|Стоимость Дети2 2|no:100|hidden if=HOTELNOTON_ISINPUTCHILD2|||||||
T|HOTEL_PACKSERVICES||||||0|builder|template
B|21|PRICE1CHILD2|3|13.2|Стоимость Дети1 2|100|if=HOTELON_ISINPUTCHILD2|||||||
B|21|PRICE1CHILD2|3|13.2|Стоимость Дети1 2|no:100|hidden if=HOTELNOTON_ISINPUTCHILD2|||||||
B|22|PRICE2CHILD2|3|13.2|Стоимость Дети2 2|100|if=HOTELON_ISINPUTCHILD2|||||||
B|22|PRICE2CHILD2|3|13.2|Стоимость Дети2 2|no:100|hidden if=HOTELNOTON_ISINPUTCHILD2|||||||
T|HOTEL_RATEPLANBYHOTELS|Отель. Тарифные планы. Отели|IDRATEPLAN||HTRPBHTS||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IdSpr90.FilterText := '(id_type = '+IntToStr(IDTYPE90.DataSet.TYPE_SPR)+')';
X|OnActivateScript|  IdSpr90.Visible :=  (IDTYPE90.DataSet.TYPE_SPR > 0); 
X|OnActivateScript|  IdSpr90.Label.Visible :=  (IDTYPE90.DataSet.TYPE_SPR > 0); 
X|OnActivateScript|end
B|1|IDHOTEL|2||Отель|150|req||3,HOTEL_HOTELS|||||
B|2|IDRATEPLAN|2||Тарифный план|150|req||3,HOTEL_RATEPLANS|||||
B|3|IDTYPE62|2||ОУ Покупатели (62)|150|||3;HSTYPEOPERV|||||
B|4|IDTYPE90|2||ОУ Выручка (90)|150|||3;HSTYPEOPERV|||||
S|begin
S|  IdSpr90.FilterText := '(id_type = '+IntToStr(IDTYPE90.DataSet.TYPE_SPR)+')';
S|  IdSpr90.Visible :=  (IDTYPE90.DataSet.TYPE_SPR > 0); 
S|  IdSpr90.Label.Visible :=  (IDTYPE90.DataSet.TYPE_SPR > 0); 
S|end
B|5|IDSPR90|2||Аналитика ОУ выручки|150|||3;HSCOMMONSPRV|||||
B|6|ISWONDS|9||Освобожден от НДС (путевка)|50||||||||
P|after|HOTELEXTENSIONS
K|23|HOTELSTEP23|Шаг 23: Группы гостей и протоколы изменений|both
P|before|HOTELFLAGS
T|HOTEL_LOG_GROUPS|Отель. Группы гостей. Протоколы изменения|ID||HSLOGGRP||1|builder|noedit noadd
T|HOTEL_LOG_ACCOUNTS|Отель. Гостевые счета. Протоколы изменения|ID||HSLOGACCNT||1|builder|noedit noadd
T|HOTEL_GROUPS|Отель. Группы гостей|GROUPNAME|GROUPNUMBER|HSGRP||1|builder|noedit noadd
B|31|GROUPNUMBER|0|10|Номер|100||||||||
B|32|KINDOFPAYMENT|10|40|Способ оплаты|50|req||||Старший группы\rИндивидуально\rКА|||
B|33|KINDOFRESERVE|10|40|Способ бронирования|50|req||||По блоку\rПо списку персон|||
B|34|PHONE|0|50|Телефон|100||||||||
B|35|EMAIL|0|50|E-Mail|100||||||||
B|36|CAR|0|30|Авто|100||||||||
B|37|COMMENT|0|100|Комментарий|100||||||||
B|38|CR|3|10|Номер ЦБ|80|req|||||||
B|39|MEN|3|3|Взрослые|80|req|||||||
B|40|CHILDREN|3|3|Дети|80|req|||||||
B|41|SMALLCHILDREN|3|3|Инфанты|80|req|||||||
B|42|PROCCOMM|3|3|Процент комиссии|80|req|||||||
B|43|WARRANTYDATE|4||Дата ожидания гарантии|80|req|||||||
B|44|ISPAIDCOMM|9||Комиссия выплачена|80|req|||||||
B|45|ISNC|9||Не кредитовать|80|req|||||||
B|46|ISHIDERATE|9||Скрыть тариф|80|req|||||||
B|47|ISTAX|9||Налог|no:80|req hidden|||||||
B|48|BALANCE|3|15.2|Баланс|80|req|||||||
B|49|IDSUBJECT|2||Субъект хозяйствования|100|if=!HOTELOFF_ISINPUTSUBJECT||3;HTLSUBJECT|||||
B|49|IDSUBJECT|2||Субъект хозяйствования|no:100|hidden if=HOTELOFF_ISINPUTSUBJECT||3;HTLSUBJECT|||||
B|50|IDMENUKIND|2||Вид меню|no:100|||3,MF_MENUKINDS|||||
B|51|IDMAINACCOUNT|2||Главный счет группы|100|||3,HOTEL_ACCOUNTS|||||
B|52|IDSELLER|2||Организатор/Продавец|100|||3,HOTEL_SELLERS|||||
B|53|IDAIM|2||Цель|100|||3,HOTEL_AIMS|||||
B|54|IDGUESTTYPE|2||Тип гостя|100|||3,HOTEL_GUESTTYPES|||||
B|55|IDPERSON|2||Персона|100|||3,HOTEL_PERSONS|||||
B|56|IDVIPCUSTOMER|2||Лицевой счет|100|||3,RESTAURANT_VIPCUSTOMERS|||||
B|57|IDMANAGER|2||Менеджер|100|if=HOTELON_ISINPUTMANAGER||3,HTMNGRS|||||
B|58|CHILDREN2|3|3|Дети 2|100|if=HOTELMANAGERCHILD2ON|||||||
B|58|CHILDREN2|3|3|Дети 2|no:100|hidden if=HOTELMANAGERCHILD2OFF|||||||
B|57|CHILDREN2|3|3|Дети 2|100|if=HOTELNOMANAGERCHILD2ON|||||||
B|57|CHILDREN2|3|3|Дети 2|no:100|hidden if=HOTELNOMANAGERCHILD2OFF|||||||
B|59|ISSPECIALRATE|9||Спецусловия|100|if=HOTELMANAGERRATEON|||||||
B|59|ISSPECIALRATE|9||Спецусловия|no:100|hidden if=HOTELMANAGERRATEOFF|||||||
B|58|ISSPECIALRATE|9||Спецусловия|100|if=HOTELNOMANAGERRATEON|||||||
B|58|ISSPECIALRATE|9||Спецусловия|no:100|hidden if=HOTELNOMANAGERRATEOFF|||||||
B|60|SPECIALRATE|9||Спецтариф|100|if=HOTELMANAGERRATEON|||||||
B|60|SPECIALRATE|9||Спецтариф|no:100|hidden if=HOTELMANAGERRATEOFF|||||||
B|59|SPECIALRATE|9||Спецтариф|100|if=HOTELNOMANAGERRATEON|||||||
B|59|SPECIALRATE|9||Спецтариф|no:100|hidden if=HOTELNOMANAGERRATEOFF|||||||
M|obsolete|ISACTIVE
M|obsolete|IDPAYMENTMETHOD
M|obsolete|IDRESERVEMETHOD
M|obsolete|IDGROUPTYPE
P|after|HOTELGROUPSLOG
K|25|HOTELSTEP25|Шаг 25: Гостевые счета|both
P|before|HOTELFLAGS
T|HOTEL_ACCOUNTS||||||0|builder|template
B|102|VOUCHER|0|15||100|if=!HOTELOFF_ISINPUTSUBJECT|||||||
B|102|VOUCHER|0|15||no:100|hidden if=HOTELOFF_ISINPUTSUBJECT|||||||
B|8|ISSHAREROOM|9||Подселение|40|if=HOTELON_ISSHAREROOM|||||||
B|8|ISSHAREROOM|9||Подселение|no:40|if=HOTELNOTON_ISSHAREROOM|||||||
B|9|KINDSHAREROOM|10|20|Состояние подселения|70|if=HOTELON_ISSHAREROOM||||\rГлавный счет\rПодселен|||
B|9|KINDSHAREROOM|10|20|Состояние подселения|no:70|if=HOTELNOTON_ISSHAREROOM||||\rГлавный счет\rПодселен|||
B|10|IDGROUPTYPEROOM|3|9|Ссылка на блок комнат группы|no:70|hidden|||||||
B|11|IDACCOUNTSHAREROOM|2||Главный счет при подселении|70|hidden if=HOTELON_ISSHAREROOM||3,HOTEL_ACCOUNTS|||||
B|11|IDACCOUNTSHAREROOM|2||Главный счет при подселении|no:70|hidden if=HOTELNOTON_ISSHAREROOM||3,HOTEL_ACCOUNTS|||||
B|30|IDMENUKIND|2||Вид меню|no:100|hidden||3,MF_MENUKINDS|||||
B|31|IDVIPCUSTOMER|2||Лицевой счет|100|hidden||3,RESTAURANT_VIPCUSTOMERS|||||
B|32|ISNC|9||Не кредитовать|80|req|||||||
B|33|IDSUBJECT|2||Субъект хозяйствования|100|if=!HOTELOFF_ISINPUTSUBJECT||3;HTLSUBJECT|||||
B|33|IDSUBJECT|2||Субъект хозяйствования|no:100|hidden if=HOTELOFF_ISINPUTSUBJECT||3;HTLSUBJECT|||||
B|34|ISSPECIALRATE|9||Специальные условия|100|if=HOTELON_ISUSESPECIALRATE|||||||
B|34|ISSPECIALRATE|9||Специальные условия|no:100|hidden if=HOTELNOTON_ISUSESPECIALRATE|||||||
B|35|SPECIALRATE|9||Спец. тариф|100|if=HOTELON_ISUSESPECIALRATE|||||||
B|35|SPECIALRATE|9||Спец. тариф|no:100|hidden if=HOTELNOTON_ISUSESPECIALRATE|||||||
B|36|IDMANAGER|2||Менеджер|100|if=HOTELON_ISINPUTMANAGER||3,HTMNGRS|||||
B|37|CHILDREN2|3|3|Дети 2|100|if=HOTELMANAGERCHILD2ON|||||||
B|37|CHILDREN2|3|3|Дети 2|no:100|hidden if=HOTELMANAGERCHILD2OFF|||||||
B|36|CHILDREN2|3|3|Дети 2|100|if=HOTELNOMANAGERCHILD2ON|||||||
B|36|CHILDREN2|3|3|Дети 2|no:100|hidden if=HOTELNOMANAGERCHILD2OFF|||||||
M|obsolete|IDCITY
M|obsolete|LISTINFORMATION
M|obsolete|LISTMESSAGES
M|obsolete|LISTRVLS
M|obsolete|LISTACCOUNTDOCS
T|HOTEL_ACCOUNTPLANPAYMENTS||||||0|builder|template
B|1|IDHOTEL|2||Отель|150|req||3,HOTEL_HOTELS|||||
B|8|ISSHAREROOM|9||Подселение|40||||||||
B|9|MEN|3|3|Взрослые|80|req|||||||
B|10|CHILDREN|3|3|Дети|80|req|||||||
B|11|SMALLCHILDREN|3|3|Инфанты|80|req|||||||
B|12|CHILDREN2|3|3|Дети 2|100|if=HOTELON_ISINPUTCHILD2|||||||
B|12|CHILDREN2|3|3|Дети 2|no:100|hidden if=HOTELNOTON_ISINPUTCHILD2|||||||
B|8|SUMMAPLAN|3|13.2|Сумма по справочнику|70||||||||
B|8|SUMMADISCOUNT|3|13.2|Сумма скидки|70||||||||
B|8|ISMANUALCHANGE|9||Ручное исправление|40||||||||
B|9|ISSPECIALRATE|9||Спецусловия|100|if=HOTELON_ISUSESPECIALRATE|||||||
B|9|ISSPECIALRATE|9||Спецусловия|no:100|hidden if=HOTELNOTON_ISUSESPECIALRATE|||||||
B|10|SPECIALRATE|9||Спецтариф|100|if=HOTELON_ISUSESPECIALRATE|||||||
B|10|SPECIALRATE|9||Спецтариф|no:100|hidden if=HOTELNOTON_ISUSESPECIALRATE|||||||
B|31|DATECREATE|19||Дата создания|120||||||||
B|32|DATECHANGE|19||Дата изменения|120||||||||
B|33|LOGINCHANGE|2||Оператор|150|||3;HOTEL_USERS|||||
T|HSAPMNS||||||0|builder|template
B|31|DATECREATE|19||Дата создания|120|req|||||||
B|32|IDPROFITGROUP|2||Статья дохода|100|||3,HOTEL_PROFITGROUPS|||||
B|33|IDSALESPOINT|2||Точка продаж|100|||3,HOTEL_SALESPOINTS|||||
B|34|IDVIPCUSTOMER|2||Лицевой счет|100|||3,RESTAURANT_VIPCUSTOMERS|||||
B|35|IDSUBJECT|2||Субъект хозяйствования|100|if=!HOTELOFF_ISINPUTSUBJECT||3;HTLSUBJECT|||||
B|35|IDSUBJECT|2||Субъект хозяйствования|no:100|hidden if=HOTELOFF_ISINPUTSUBJECT||3;HTLSUBJECT|||||
B|36|KKMISPRINT|9|2|ККМ Чек распечатан|no:40||||||||
B|37|KKMDATETIME|19|9|ККМ Время печати чека|no:120||||||||
B|38|KKMNKKM|0|20|ККМ № ККМ|no:120||||||||
B|39|KKMNPOK|0|20|ККМ № Покупки|no:120||||||||
B|40|KKMNKL|0|20|ККМ № Покупки|no:120||||||||
B|41|IDGROUP|2||Группа|50|||3,HOTEL_GROUPS|||||
B|42|IDPARENTPAYMENT|3||ID родительского|50||||||||
B|43|IDMANAGER|2||Менеджер|100|if=HOTELON_ISINPUTMANAGER||3,HTMNGRS|||||
T|HOTEL_ACCOUNTSALES|Отель. Гостевые счета. Продажи|IDACCOUNT||HTACSLS||1|builder|readonly
B|1|IDACCOUNT|3|9|Гостевой счет|150|req|||||||
B|2|DATEDOC|19||Дата|150|req|||||||
B|3|IDEXTENSERVICE|2||Услуга|250|req||3,HOTEL_EXTENSERVICES|||||
B|4|IDPAYMENTTYPE|2||Вид оплаты|250|req||3,HOTEL_PAYMENTTYPES|||||
B|5|IDPAYERTYPE|2||Плательщик|250|req||3,HOTEL_PAYERTYPES|||||
B|6|QUANTITY|3|10.2|Кол-во|90|req|||||||
B|7|PRICE|3|10.2|Цена|90|req|||||||
B|8|DISCOUNT|3|10.2|Скидка (%)|60||||||||
B|9|SUMMA|3|10.2|Сумма|90|req|||||||
B|10|IDHOTEL|2||Отель|100|||3,HOTEL_HOTELS|||||
B|11|IDSALESPOINT|2||Точка продаж|100|||3,HOTEL_SALESPOINTS|||||
B|12|IDSUBJECT|2||Субъект хоз.|100|||1,{@HOTELOWNERS}|||||
B|13|IDLOGIN|2||Пользователь|150|req||3,HOTEL_USERS|||||
B|14|IDMANAGER|2||Менеджер|100|if=HOTELON_ISINPUTMANAGER||3,HTMNGRS|||||
B|14|IDMANAGER|2||Менеджер|no:100|hidden if=HOTELNOTON_ISINPUTMANAGER||3,HTMNGRS|||||
P|after|HOTELEXTENSIONS
P|after|HOTELACCOUNTS
K|26|HOTELSTEP26|Шаг 26: Цели поездки, типы гостей, ГЕО, дополнительные услуги|both
T|HOTEL_AIMS|Отель. Справочник. Цель поездки|CODE||HSAIMS||1|builder|
B|10|AimType|10|15|Цель поездки (ФМС)|no|hidden|||0|служебная\rтуризм\rделовая\rучеба\rработа\rчастная\rтранзит\rгуманитарная\rдругая|||
T|HOTEL_GUESTTYPES|Отель. Справочник. Типы гостей|CODE||HSGSTP||1|builder|
T|HOTEL_GEO|Отель. ГЕО|NAME||HSGEO||1|builder|
T|HOTEL_ACCOUNTEXTENS|Отель. Гостевой счет. Дополнительные услуги счета|DATEBEGIN||HSAEXTNS||1|builder|
B|100|IDGROUP|2||Группа|50|||3,HOTEL_GROUPS|||||
P|after|HOTELORPHANFIELDS
K|27|HOTELSTEP27|Шаг 27: On-Line бронирование|both
P|before|HOTELFLAGS
T|HOTEL_OBCHANNELS|Отель. On-Line бронирование. Каналы|NAME||HSOBCHNLS||2|builder|
B|1|CHANNELNUM|3|9|Номер канала в системе|100|req|||||||
B|2|NAME|0|20|Наименование|250|req|||||||
B|3|IDTA|2||ТА|200|||3,HSTA|||||
B|4|ROWS|12||Отели-Тарифы|no:200|page=2||3,HOTEL_OBCHANNELHOTELS|||ID|IDCHANNEL|
T|HOTEL_OBCHANNELHOTELS|Отель. On-Line бронирование. Каналы-Отели-Тарифы|IDCHANNEL||HSOBCHLHLS||1|builder|
B|1|IDCHANNEL|2|9|Канал|100|req||3,HOTEL_OBCHANNELS|||||
B|2|IDHOTEL|2|9|Отель|100|req||3,HOTEL_HOTELS|||||
B|3|IDRATEPLAN|2|9|Тарифный план|100|req||3,HOTEL_RATEPLANS|||||
T|HOTEL_OBRATEMATRIX|Отель. On-Line бронирование. Управление тарифами|DATEDOC||HSOBRATE||1|builder|
B|1|DATEDOC|4||Дата|120|req|||||||
B|2|IDHOTEL|2||Отель|100|||3,HOTEL_HOTELS|||||
B|3|IDRATEPLAN|2||Тарифный план|100|req||3;HOTEL_RATEPLANS|||||
B|4|IDCHANNEL|2||Канал бронирования|100|req||3;HOTEL_OBCHANNELS|||||
B|5|IDTYPEROOM|2||Тип комнаты|100|req||3;HOTEL_ROOMTYPES|||||
B|6|PRICE1MAN|3|13.2|Цена 1 взросл.|70||||||||
B|7|PRICE2MAN|3|13.2|Цена 2 взросл.|70||||||||
B|8|PRICE3MAN|3|13.2|Цена 3 взросл.|70||||||||
B|9|PRICE4MAN|3|13.2|Цена 4 взросл.|70||||||||
B|9|PRICE1EXTENS|3|13.2|Цена 1 доп.|70||||||||
B|9|PRICE2EXTENS|3|13.2|Цена 2 доп.|70||||||||
B|9|PRICE1CHILD|3|13.2|Цена 1 ребенок|70||||||||
B|9|PRICE2CHILD|3|13.2|Цена 2 ребенка|70||||||||
B|9|PRICE1CHILD2|3|13.2|Цена 1 ребенок 2|70|if=HOTELON_ISINPUTCHILD2|||||||
B|9|PRICE1CHILD2|3|13.2|Цена 1 ребенок 2|no:70|hidden if=HOTELNOTON_ISINPUTCHILD2|||||||
B|9|PRICE2CHILD2|3|13.2|Цена 2 ребенка 2|70|if=HOTELON_ISINPUTCHILD2|||||||
B|9|PRICE2CHILD2|3|13.2|Цена 2 ребенка 2|no:70|hidden if=HOTELNOTON_ISINPUTCHILD2|||||||
B|9|ISCLOSED|9||Закрыто для продажи|70||||||||
B|9|SALECOUNT|3|9|Доступно для продажи|70||||||||
T|HOTEL_RATEPLANS||||||0|builder|template
B|100|BOOKINGCODE|23|4|Код On-line бронирования|60|if=HOTELINTBOOKINGCODE_HOTEL_RATEPLANS|||||||
B|100|BOOKINGCODE|0|20|Код On-line бронирования|60|if=!HOTELINTBOOKINGCODE_HOTEL_RATEPLANS|||||||
T|HOTEL_PACKAGES||||||0|builder|template
B|100|BOOKINGCODE|23|1|Код On-line бронирования|60|if=HOTELINTBOOKINGCODE_HOTEL_PACKAGES|||||||
B|100|BOOKINGCODE|0|20|Код On-line бронирования|60|if=!HOTELINTBOOKINGCODE_HOTEL_PACKAGES|||||||
P|after|HOTELEXTENSIONS
K|28|HOTELSTEP28|Шаг 28: Языки и источники информации|both
T|HOTEL_LANGUAGES|Отель. Справочник. Языки|NAME||HSLNGGS||1|builder|
T|HOTEL_SOURCES|Отель. Источник информации|NAME||HSSRC||1|builder|
K|29|HOTELSTEP29|Шаг 29: Операции точек продаж и факты счетов|both
P|before|HOTELFLAGS
T|HOTEL_ACCOUNTPAYMENTS|Отель. Точки продаж. Операции|IDACCOUNT||HTPSPAYMENTS||1|builder|readonly
B|2|IDHOTEL|2||Отель|100|||3,HOTEL_HOTELS|||||
B|3|IDSALESPOINT|2||Точка продаж|100|||3,HOTEL_SALESPOINTS|||||
B|4|NUMBER|3|5|Номер|50|req|||||||
B|5|DATEDOC|19||Дата|120|req|||||||
B|6|IDPAYMENTTYPE|2||Вид начисления|150|req||3,HOTEL_PAYMENTTYPES|||||
B|7|IDPAYERTYPE|2||Тип плательщика|100|req||3,HOTEL_PAYERTYPES|||||
B|8|IDVIPCUSTOMER|2||Лицевой счет|100|||3,RESTAURANT_VIPCUSTOMERS|||||
B|9|DATECREATE|19||Дата создания|120|req|||||||
B|10|IDLOGIN|2||Оператор|60|req||3,HOTEL_USERS|||||
B|11|COMMENT|0|100|Комментарий|100|req|||||||
B|12|SUMMA|3|12.3|Сумма|70||||||||
B|13|IDPROFITGROUP|2||Статья дохода|100|||3,HOTEL_PROFITGROUPS|||||
B|14|KKMISPRINT|9|2|ККМ Чек распечатан|40||||||||
B|15|KKMDATETIME|19|9|ККМ Время печати чека|120||||||||
B|16|KKMNKKM|0|20|ККМ № ККМ|120||||||||
B|17|KKMNPOK|0|20|ККМ № Покупки|120||||||||
B|18|KKMNKL|0|20|ККМ № Покупки|120||||||||
B|19|IDMANAGER|2||Менеджер|100|if=HOTELON_ISINPUTMANAGER||3,HTMNGRS|||||
T|HOTEL_ACCOUNTFACTS|Отель. Гостевые счета. Фактическое состояние при Н/А|IDACCOUNT||HTACFACTS||1|builder|readonly
B|2|DATEDOC|19||Дата|120|req|||||||
B|3|IDHOTEL|2||Отель|100|||3,HOTEL_HOTELS|||||
B|4|IDACCOUNT|2||Гостевой счет|100|||3,HOTEL_ACCOUNTS|||||
B|5|IDRATEPLAN|2||Тарифный план|150|req||3,HOTEL_RATEPLANS|||||
B|6|ISSPECIALRATE|9||Спецусловия|100||||||||
B|7|SPECIALRATE|9||Спецтариф|100||||||||
B|8|IDTYPEROOM|2||Тип комнаты|150|req||3,HOTEL_ROOMTYPES|||||
B|9|IDROOM|2||Комната|150|||3,HOTEL_ROOMS|||||
B|10|ISSHAREROOM|9||Подселение|50||||||||
B|11|MEN|3|3|Взрослые|80|req|||||||
B|12|CHILDREN|3|3|Дети|80|req|||||||
B|13|CHILDREN2|3|3|Дети 2|80|req|||||||
B|14|SMALLCHILDREN|3|3|Инфанты|80|req|||||||
K|31|HOTELSTEP31|Шаг 31: Отели On-Line бронирования|both
P|before|HOTELOBHOTELSMOVE
T|HOTEL_OBHOTELS|Отель. On-Line бронирование. Отели|IDHOTEL||HSOBHTLS||1|builder|
B|1|ISACTIVE|9|2|Активен|40||||||||
B|2|IDHOTEL|2||Отель|100|||3,HOTEL_HOTELS|||||
B|3|HOTELGUID|0|40|GUID отеля в системе бронирования|no||||||||
B|4|HOTELLOGIN|0|20|ID отеля в системе|100|req|||||||
B|5|HOTELPASS|0|20|Пароль|no|secret=20|||||||
B|6|IDSCRIPTIMPORT|2||Скрипт для импорта новых|100|||3,LISTSCRIPTS|||||
B|7|IDSCRIPTIMPORTPERIOD|2||Скрипт для импорта за период|100|||3,LISTSCRIPTS|||||
B|8|IDSCRIPTEXPORT|2||Скрипт для экспорта|100|||3,LISTSCRIPTS|||||
)CAT";

} // namespace

// The text above has internal linkage, so this function is its only way out to a catalogue. The
// literal lives as long as the program, so the pointer passed to Add stays valid after the return.
// Step numbers are shared with HotelCataloguePart_Settings: this part holds 5, 7, 8, 10, 15, 20,
// 23, 25 to 29 and 31, that one the rest of 1 to 31, so a new step needs a number unused in both.
// Fields here also name definitions written there, such as HTMNGRS, HTLSUBJECT and LISTSCRIPTS;
// renaming one means changing both texts.
void HotelCataloguePart_Accounts(TReferenceCatalogue& Catalogue) { Catalogue.Add("HotelCatalogueAccounts", kHotelAccountsCatalogue); }
