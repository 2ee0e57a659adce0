// The built-in user-defined tables as data: one line per table (T) and per
// field (F registered, B written by the builder); read by SystemAnyTables.cpp.

const char* SystemAnyTablesCatalogue() {
    return R"CAT(
# Table: T|table|caption|name field|code field|alias|section ("#11": that id)|pages|style (reg: registration, builder)|options
# Options: hide (no menu section), pi=FIELD (packet input by FIELD with Space and a second Space),
# protocol (only while the union protocol is kept).
# Field: F (registration) or B (builder)|No.|field|type|length|caption|list (width, yes, no)|flags|hint|reference|default|items|parent|link
# Script: S|a line of the change script of the field before it.
# List "no:200": not shown, width 200.
# Hints: empty is the caption for registered fields and nothing for built ones; "-" is none.
# References: "3,TABLE" a user-defined table, "2;TABLE" a view (a trailing "?": the field only when the view exists),
# "1,@OWNERS" the business subjects, "2,@USERS" the users view ("@USERS+": made when missing), "2,@ANYTABLES"
# the view over the user-defined tables (made when missing), "2,@TYPEOPERS" the view over all objects of accounting.
T|ZATRAT|Справочник. Затраты по документу|NAME|CODE|||0|reg
F|1|Code|0|3|Код|50|req uniq upper|||||||
F|2|Name|0|50|Наименование|300|req uniq|||||||
F|3|MakeLabelSeb|9||Входит в себестоимость|80||Распределять сумму затрат на себестоимость товаров пропорционально их стоимости||||||
F|4|NDS|3|6.2|Ставка НДС|60||||||||
T|TAXSLIST|Справочник. Виды налогов|NAME|CODE|||0|reg
F|1|Code|0|10|Код|50|req uniq upper|||||||
F|2|Name|0|80|Наименование|300|req uniq|||||||
T|LABELTAXS|Справочник. Ставки налогов по периодам|CODETAX||||0|reg
F|1|CodeTax|1|10|Код|50|req upper||3,TAXSLIST|||||
F|2|DateBegin|4||Период с|80|req|Дата начала периода действия налогов||||||
F|3|DateEnd|4||по (включ.)|80|req|Дата окончания периода действия налогов||||||
F|4|TaxValue|3|6.2|Ставка налога|60||||||||
T|COMMONSPR_NDSRULES|Справочник. Правила применения НДС для контрагентов|IDSPR||||0|reg
F|1|IdSpr|3|10|Контрагент|no|hidden|||||||
F|2|DateBegin|4||Период с|100|req|Дата начала действия||||||
F|3|isnotusends|9|1|Не является плательщиком НДС|120|req|"Да" - Не является плательщиком НДС||||||
T|FILIALLIST|Справочник. Филиалы|NAME||||0|reg
F|1|ID|3|10.0|Код|50|req uniq|Код филилала (ID)||||||
F|2|Name|0|60|Наименование|300|req uniq|||||||
F|3|IsMain|9||Главная БД (офис)|80||-||||||
F|4|IsCurrent|9||Текущая БД|80||-||||||
F|5|E_MAIL|0|80|E_MAIL|60||Электронный адрес||||||
F|6|ADRESS|0|80|Адрес|60||Адрес местонахождения||||||
F|7|ISFTPINPASSIVEMODE|9||FTP в пассивном режиме|60||||||||
T|SHOPS|Справочник. Группы объектов материального учета|NAME||||3|reg
F|1|ID|3|10|Код|yes|uniq subst|||||||
F|2|Name|0|50|Наименование|300|req uniq|||||||
F|3|KindCena|9||Оптовая система учета|80||При неоптовой (розничной) системе поддерживается методика учетных цен||||||
F|2|FIELDCENA|0|30|Поле Цена для прейскуранта|80||Поле Цена для прейскуранта. Для розничной схемы учета укажите значение CENA_R||||||
F|2|FIELDCENAINFORSEB|0|30|Поле "Цена" для  расчета себестоимости|80||||||||
F|4|LABELCATEGORIES|11||Схема хранения|no|page=2|-|2;LABELCATEGORY?|||||
F|5|PRINTFORMS|11||Перечень печатных форм|no|page=3|-|2;LISTREPORTS?|||||
T|DEFINESPRATTR|Справочник. Виды справочников атрибутов|NAME||||0|reg
F|1|ID|3|10|Код|yes|uniq subst|||||||
F|2|Name|0|50|Наименование|300|req uniq|||||||
T|DEFINEANYSPR|Описание таблиц для вызова справочников|NAME||||0|reg
F|1|ID|3|10|Код|yes|uniq subst|||||||
F|2|Name|0|50|Наименование|150|req uniq|||||||
F|3|TableName|0|20|Название таблицы|100|req upper|||||||
F|4|FieldID|0|20|FieldID|80|req upper|||||||
F|5|FieldCode|0|20|FieldCode|80|req upper|||||||
F|4|CodeLength|3|2|CodeLength|80|req|||||||
F|6|FieldName|0|20|FieldName|80|req upper|||||||
F|7|DefaultOrder|0|20|DefaultOrder|80|req upper|||||||
F|7|FilterText|0|20|FilterText|120|upper|||||||
F|8|IsQuery|10|100|IsQuery|40|||||TTable;TQuery|||
T|BUHPLAN|Справочник. Планы бухгалтерских счетов|NAME||||0|reg
F|2|Name|0|50|Наименование|300|req uniq|||||||
T|BUHBOOKS|Справочник. Книги бухгалтерских проводок|NAME||||0|reg
F|1|Name|0|100|Наименование|300|req uniq|||||||
F|2|IdBuhPlan|2||План счетов|no|req|С каким планм счетов будет работать бухгалтерская книга|3;BUHPLAN|||||
F|3|DateBegin|4||Дата начала работы|80|req hidden|Дата начала работы бухгалтерской книги||||||
F|4|DateActual|4||Дата актуальности|80|req|Дата, начиная с которой разрешены все изменения проводок||||||
F|5|AskFiltr|9||Запрашивать фильтр |60||Запрашивать фильтр при загрузке бухгалтерской книги||||||
F|6|Description|7||Описание|no||||||||
T|CURRENCYLIST|Справочник. Валюты|NAME|CODE|||0|reg
F|1|Code|0|10|Код|50|req uniq upper|||||||
F|2|Name|0|50|Наименование|200|req uniq|||||||
F|3|IsMainCurrency|9||Основная валюта|50|uniq|||||||
F|4|Formula|0|100|Формула рублевой суммы |100|req upper|Формула вычисления суммы в рублях. Допустимые переменные: S, Curs||S* CURS||||
F|5|FormulaV|0|100|Формула валютной суммы |100|req upper|Формула вычисления суммы в валюте. Допустимые переменные: S, Curs||S/ CURS||||
F|6|ExactSum|10|20|Точность округления суммы|60|req|Точность округления суммы (Alt + стрелка вниз открывает весь список)||До сотых|До целых;До десятых;До сотых;До тысячных;До 0.0001;До 0.00001|||
F|7|ExactCurs|10|20|Точность округления курса|60|req|Точность округления курса (Alt + стрелка вниз открывает весь список)||До сотых|До целых;До десятых;До сотых;До тысячных;До 0.0001;До 0.00001|||
T|LABELSKIDKA|Справочник. Шкалы скидок на товар|NAME||||0|reg
F|1|Name|0|50|Наименование|300|req uniq|||||||
F|1|SymbolInName|0|5|Символ в наименовании ТМЦ|100|req uniq|||||||
T|DISCOUNTLIST|Справочник. Скидки в документах|NAME||||0|reg
F|2|Name|0|50|Наименование|300|req uniq|||||||
F|2|NPrice|3|2.0|Колонка прайса|80|req|Колонка прайса от цены в которой считается скидка||1||||
F|3|PercentSkid|3|5.2|% скидки|80||Процент скидки||||||
T|ROUNDSCHEME|Справочник. Алгоритмы округления|NAME||||2|reg
F|1|Name|0|50|Наименование|300|req uniq|||||||
F|2|Scheme|7||Описание алгоритма|no||Описание алгоритма. Параметр суммы: S||||||
T|SETTINGGROUP|Справочник. Разделы настроек|NAME||||0|reg
F|1|Name|0|80|Наименование|300|req uniq|||||||
T|GRUPMOVES|Справочник. Группы видов движения|NAME|ID|||0|reg
F|1|ID|3|10|Код|80|req uniq|||||||
F|1|Name|0|80|Наименование|300|req uniq|||||||
T|USERSCONFIGURATIONS|Список конфигураций меню|NAME||||2|reg
F|1|Nomer|3|3|Номер|60|page=1|Номер по порядку||||||
F|1|Name|0|50|Наименование|300|req uniq2 page=1|||||||
F|3|Description|0|200|Описание|no|page=1|||||||
F|4|Sheets|11||Страницы меню|no|page=2||2,USERSSHEETSETTING?|||||
T|KKM_LIST|ККМ. Список ККМ|NAME|||ККМ|0|reg
B|1|Name|0|80|Наименование|150||||||||
B|2|NomerKKM|0|20|Заводской номер ККМ|150|req|||||||
B|3|IdSubject|2||Субъект хозяйствования|150|req||1,@OWNERS|||||
T|KKM_SHIFTS|ККМ. Рабочие смены|IDKKM||KKMSHIFTS|ККМ|0|builder
B|1|IDKKM|2||ККМ|yes|page=0||3,KKM_LIST|||||
B|2|IDPRINTER|@RESTAURANT_PRINTERS||Принтер|yes|page=0||3,RESTAURANT_PRINTERS|||||
B|3|IdUserBegin|2||Пользователь|150|page=0||2,@USERS|||||
B|4|IdUserEnd|2||Пользователь|150|page=0||2,@USERS|||||
B|5|DateBegin|19||Дата начала|120|page=0|||||||
B|6|DateEnd|19||Дата завершения|120|page=0|||||||
B|7|SUMMABEGIN|3|12.2|Сумма на начало|70|page=0|||||||
B|8|SUMMAIN|3|12.2|Поступление|70|page=0|||||||
B|9|SUMMAOUT|3|12.2|Расход|70|page=0|||||||
B|10|SUMMAEND|3|12.2|Сумма на конец|70|page=0|||||||
T|KKM_OPERATIONS|ККМ. Операции по ККМ и чековым принтерам|IDKKM||KKMOPERS|ККМ|0|builder
B|1|IDKKM|2||ККМ|yes|page=0||3,KKM_LIST|||||
B|3|IDPRINTER|@RESTAURANT_PRINTERS||Принтер|yes|page=0||3,RESTAURANT_PRINTERS|||||
B|4|IdUser|2||Пользователь|150|req page=0||2,@USERS|||||
B|5|DateDoc|19||Дата|120|req page=0|||||||
B|6|SUMMA|3|12.2|Сумма|70|page=0|||||||
B|7|KindOper|10|15|Вид операции|60|page=0|||0|;Внесение;Выдача;|||
B|8|IDSHIFT|2||Смена|60|req page=0||3,KKM_SHIFTS|||||
T|TYPE_OPER|Дата актуальности по объектам учета|NAME|CODE|||0|reg
F|1|Code|0|4|Код|yes|req uniq upper subst|||||||
F|2|Name|0|80|Наименование|300|req uniq subst|||||||
F|3|DateActual|4||Дата актуальности|yes||||||||
T|KKM_PAYLIST|ККМ. Виды оплат для ККМ|NAME|||ККМ|0|reg
F|1|Code|0|10|Код|60|req uniq upper|||||||
F|2|Name|0|80|Наименование|300|req uniq|||||||
F|3|ShortName|0|20|Краткое наименование|100|req|Краткое наименование (для печати в чеке)||||||
F|4|KindOfPayKKM|10|20|Вид оплаты (ККМ)|60|req|||Наличные|Наличные;Тип оплаты 1;Тип оплаты 2;Тип оплаты 3|||
F|5|IsLetInputMoney|9||Спрашивать сдачу|30||Разрешено вводить сумму наличных от покупателей||ДА||||
F|6|MenuHotKey|0|20|Горячая клавиша|30|upper|Горячая клавиша (для быстрой записи документа с этим видом оплаты)||||||
F|7|IdScript|2||Скрипт для вида оплаты|yes||Скрипт, выполняемый в форме ввода наличных для вида оплаты|2;LISTSCRIPTS|||||
B|8|ISUSEPLATTERMINAL|10|40|Платежный терминал|150|req|Использовать внешние платежные системы||Нет|Нет;Банковский терминал;Кваксел. Подарочные Сертификаты;|||
T|KKM_PAYLISTBYSTATIONS|ККМ. Привязка видов оплат к СХ|IDPAY||KKMPAYLBSTS|Системные|1|builder
B|0|IDPAY|2|0|Вид оплаты|200|req|Вид оплаты|3,KKM_PAYLIST|||||
B|1|IDSTATION|@RESTAURANT_STATIONS||Станция|200|req page=0||3,RESTAURANT_STATIONS|||||
B|2|IdSubject|2|0|Субъект хозяйствования|100|req page=0||1,@OWNERS|||||
T|SKIDKASCALEBYDOCSUM|Справочник. Шкала скидок по сумме документа (строки)|SUMMABYDOC||||0|reg
F|1|IDSCALE|3|10.0|IDSCALE|no|hidden|||||||
F|3|SUMMABYDOC|3|10.2|Сумма по документу|yes||||||||
F|3|PERCENT|3|10.2|% скидки|yes||Процент скидки||||||
F|4|NPRICE|10|50|Колонка прайса|100|req||||@PRICES|||
T|SKIDKASCALEBYDOCLIST|Справочник. Шкалы скидок по сумме документа|NAME||||2|reg
F|1|Name|0|50|Наименование|yes|req uniq|||||||
F|2|SCLALEROW|12||Шкала скидок|no|page=2||3;SKIDKASCALEBYDOCSUM|||ID|IDSCALE|
T|COMMONVARIABLES|Справочник. Значение переменных для печатных форм|VARNOTE|VARNAME|||0|reg
F|1|VarName|0|25|Название переменной|50|req uniq upper|||||||
F|2|VarValue|0|25|Значение|200|req|||||||
F|3|VarNote|0|80|Описание переменной|300||||||||
T|EDLIST|Единицы измерения|NAME||||1|builder
B|1|Name|0|5|Наименование|yes|uniq|||||||
B|2|IsWeight|9||Весовой|yes||||||||
T|EXTRANET_REPORTDIALOGPARAMS|Экстранет. Отчеты. Диалоги ввода параметров. Поля|NAME||EXTRREPPARAMS|#11|2|builder|hide
B|1|IDREPORTDIALOG|3|9|Диалог|no|hidden|||||||
B|2|NAME|0|50|Наименование (eng)|250|req upper|||||||
B|3|CAPTION|0|50|Подпись|250|req|||||||
B|4|NORDER|3|3|Порядок|30|req|||||||
B|5|KINDPROPERTY|10|50|Тип|30|req||||Дата;ДатаВремя;Логическое (Да/Нет);Номер из списка (combobox);Номер из списка (radiobutton);Множество из списка (checklistbox);Только из справочника (combobox);Только из справочника (panel);Множество из справочника (checkcombobox);Множество из справочника (panel);Число|||
S|    begin
S|      Form.Page2.TabVisible := ((KINDPROPERTY.ItemIndex = 3) or (KINDPROPERTY.ItemIndex = 4) or (KINDPROPERTY.ItemIndex = 5));
S|      IDSPR.Visible := ((KINDPROPERTY.ItemIndex = 6) or (KINDPROPERTY.ItemIndex = 7) or (KINDPROPERTY.ItemIndex = 8) or (KINDPROPERTY.ItemIndex = 9));
S|      IDSPR.Label.Visible := IDSPR.Visible;
S|      FILTERTEXT.Visible := IDSPR.Visible;
S|      FILTERTEXT.Label.Visible := IDSPR.Visible;
S|    end;
B|6|IDSPR|2||Справочник|250|req||2,@ANYTABLES|||||
B|7|FILTERTEXT|0|100|Текст фильтра для SQL|no||||||||
B|8|ISALWAYS|9||Обязательно|40|req|||||||
B|9|LISTITEMS|7||Список значений|no|page=2|||||||
T|EXTRANET_REPORTDIALOGS|Экстранет. Отчеты. Диалоги ввода параметров|NAME||EXTRREPDIALOGS|#11|2|builder|
B|1|NAME|0|100|Наименование|150|req|||||||
B|2|ROWS|12||Параметры|no|page=2||3,EXTRANET_REPORTDIALOGPARAMS|||ID|IDREPORTDIALOG|
T|EXTRANET_USERS|Экстранет. Пользователи|NAME||EXTNTUS|Экстранет|2|builder|
B|1|USERLOGIN|0|15|Логин|60|req uniq|||||||
B|2|USERPASSWORD|0|80|Пароль|no|hidden|||||||
B|3|ISACTIVE|9||Активен|40||||||||
B|4|NAME|0|80|Наименование|200|req uniq|||||||
B|5|USERROLES|12||Роли|no|page=2||3,EXTNTUSBGS|||Id|IDUSER|
T|EXTRANET_REPORTGROUPS|Экстранет. Отчеты. Группы|NAME||EXTNTREPGRPS|Экстранет|1|builder|
B|1|NAME|0|80|Наименование|200|req uniq|||||||
T|EXTRANET_REPORTS|Экстранет. Отчеты|NAME||EXTNTREPS|Экстранет|1|builder|
B|1|IDGROUP|2||Группа|300|req||3,EXTNTREPGRPS|||||
B|2|NAME|0|100|Наименование|200|req uniq|||||||
B|3|FILENAME|0|100|Файл шаблона|200|req|||||||
B|4|KINDDIALOG|3|4|Вид диалога|40|req|||||||
T|EXTRANET_MODULES|Экстранет. Модули|NAME||EXTNTUMODS|Экстранет|1|builder|
B|1|NAME|0|80|Наименование|200|req uniq|||||||
T|EXTRANET_ENTITIES|Экстранет. Описание справочников|NAME||EXTNTENTS|Экстранет|2|builder|
B|1|NAME|0|80|Наименование|200|req uniq|||||||
B|2|SQLTEXT|7||SQL|no|page=2|||||||
T|EXTRANET_USERALLOWREPORTS|Экстранет. Пользователи. Группы (Роли). Разрешения на отчеты|IDREPORT||EXTNTALWREPS|Экстранет|1|builder|hide pi=IDREPORT
B|1|IDREPORT|2||Функция|350|req||3,EXTNTREPS|||||
B|2|IDUSERGROUP|3|9|Группа (Роль)|no||||||||
T|EXTRANET_USERALLOWTASKS|Экстранет. Пользователи. Группы (Роли). Разрешения на функции|IDFUNCTION||EXTNTALWTSKS|Экстранет|1|builder|hide pi=IDFUNCTION
B|1|IDFUNCTION|2||Функция|350|req||3,EXTNTUSUTKFUS|||||
B|2|IDUSERGROUP|3|9|Группа (Роль)|no||||||||
T|EXTRANET_USERTASKS|Экстранет. Задачи|TASKNAME||EXTNTUSUTKS|Экстранет|1|builder|
B|1|TASKNAME|0|100|Наименование|200|req uniq subst|||[IDMODULE]. [NAME]||||
B|2|IDMODULE|2||Мoдуль|90|req||3,EXTRANET_MODULES|||||
B|3|NAME|0|50|Название режима работы|200|req|||||||
B|4|CODE|3|5|Код|30|req|||||||
T|EXTRANET_USERTASKFUNCTIONS|Экстранет. Задачи. Функции|FUNCTIONNAME||EXTNTUSUTKFUS|Экстранет|1|builder|
B|1|FUNCTIONNAME|0|100|Наименование|200|req uniq subst|||[IDTASK]. [NAME]||||
B|2|IDTASK|2||Задача|90|req||3,EXTNTUSUTKS|||||
B|3|NAME|0|50|Название функции|no:200|req|||||||
B|4|CODE|3|5|Код|30|req|||||||
T|EXTRANET_USERBYGROUPS|Экстранет. Пользователи. Группы (Роли) пользователя|IDGROUP||EXTNTUSBGS|Экстранет|1|builder|hide pi=IDGROUP
B|1|IDUSER|3|9|Пользователь|no||||||||
B|2|IDGROUP|2||Группа (Роль)|300|req||3,EXTNTUSGS|||||
T|EXTRANET_USERGROUPS|Экстранет. Пользователи. Группы (Роли)|NAME||EXTNTUSGS|Экстранет|3|builder|
B|1|NAME|0|80|Наименование|200|req uniq|||||||
B|2|FUNCTIONS|12||Разрешения на функции|no|page=2||3,EXTNTALWTSKS|||Id|IDUSERGROUP|
B|3|REPORTS|12||Разрешения на отчеты|no|page=3||3,EXTNTALWREPS|||Id|IDUSERGROUP|
T|BA_ENTITIES|Бизнес Аналитика. Разделы|NAME||BAENTS|Бизнес Аналитика|1|builder|
B|1|Name|0|50|Наименование|200|req uniq|||||||
B|2|ISDetailed|9||Развёрнутое сальдо|60||||||||
B|3|ISstock|9||Запасы (ТМЦ)|200|uniq|||||||
T|BA_TYPEOPERS|Бизнес Аналитика. Параметры ОУ|IDTYPEOPER||BATYPEOPERS|Бизнес Аналитика|1|builder|
B|1|IDTYPEOPER|2||Объект учета|380|req uniq||2,@TYPEOPERS|||||
B|2|IDEntity|2||Раздел|300|req||3,BAENTS|||||
B|3|IDSHOP|2||ГОМУ для оценки остатков|300|||3,SHOPS|||||
T|SPR_HISTORY|История реорганизации справочников|OLDNAME|OLDCODE||Администрирование|1|builder|protocol
B|1|TableName|0|50|Имя таблицы|yes|req|||||||
B|2|OldId|3|10|Старый Id|yes|req|||||||
B|3|OldCode|0|15|Старый код|yes|req|||||||
B|4|OldName|0|80|Старое наименование|yes|req|||||||
B|5|NewId|3|10|Новый Id|yes|req|||||||
B|6|NewCode|0|15|Новый код код|yes|req|||||||
B|7|NewName|0|80|Новое наименование|yes|req|||||||
B|8|IDUSER|2||Пользователь системы|yes|req||2;@USERS+|||||
B|9|DateAction|4||Дата изменения|yes|req|||||||
B|10|ComputerName|0|30|Компьютер|yes|req|||||||
)CAT";
}
