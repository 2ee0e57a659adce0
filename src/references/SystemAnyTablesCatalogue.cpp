// The built-in user-defined tables as data: one line per table (T) and per
// field (F registered, B written by the builder); read by SystemAnyTables.cpp.

const char* SystemAnyTablesCatalogue() {
    // The raw literal keeps quotes, backslashes, tabs and trailing spaces as written, so the form
    // scripts need no escaping, but a // note inside it would become catalogue data; notes there
    // go on # lines. The text opens with an empty line, because the newline after the opening
    // delimiter belongs to it. The literal has static storage: the pointer stays valid for the
    // whole run and must not be freed. Line order matters: field lines follow their T line, and S
    // lines follow the field they serve. IDPRINTER in KKM_SHIFTS stands twice under opposite
    // conditions, exists and !exists of RESTAURANT_PRINTERS, so one variant applies; change both
    // together.
    return R"CAT(
# The grammar is the reference sets' one (references/ReferenceCatalogue.h). Values of this database:
# "1,@OWNERS" the business subjects, "2,@USERS" the users view ("@USERSMADE": made when missing), "2,@TYPEOPERSMADE"
# the first open unfiltered list over the objects of accounting (made when missing), "2,@ANYTABLES"
# the view over the user-defined tables (made when missing), "2,@TYPEOPERS" the view over all objects of accounting,
# "{@TYPEOPER710}" the object of accounting of code 710 (the line left out when there is none), "@PRICES" the
# price columns. The printers' links only where the restaurant tables exist; a printer's division once the
# divisions are defined (a link to no definition makes every card that shows printers warn).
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
T|BUHBOOKS|Справочник. Книги бухгалтерских проводок|NAME||||2|reg
F|1|Name|0|100|Наименование|300|req uniq|||||||
F|2|IdBuhPlan|2||План счетов|no|req|С каким планм счетов будет работать бухгалтерская книга|3;BUHPLAN|||||
F|3|DateBegin|4||Дата начала работы|80|req hidden|Дата начала работы бухгалтерской книги||||||
F|4|DateActual|4||Дата актуальности|80|req|Дата, начиная с которой разрешены все изменения проводок||||||
F|5|AskFiltr|9||Запрашивать фильтр |60||Запрашивать фильтр при загрузке бухгалтерской книги||||||
F|6|Description|7||Описание|no|page=2|||||||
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
B|4|KindKKM|10|20|Тип ККМ|80||||0|Нет;АМС-100;АМС-200|||
B|5|FieldLabelName|0|30|Поле наименования товара|100||Поле справочника товаров, печатаемое в чеке как наименование||||||
B|6|PrintLabelName|3|1|Режим наименований (АМС-100)|60||Число строк наименования покупки: 0-3||0||||
B|7|PrintKolInCheck|9||Печатать количество и цену|60||-||||||
B|8|AskChange|9||Спрашивать сдачу|60||-||||||
B|9|WriteInfoToDoc|9||Записывать данные чека в документ|60||-||||||
B|10|CountTitleRow|3|2|Строк заголовка чека|60||-||0||||
B|11|TitleText|7||Заголовок чека|no||-||||||
B|12|CountFootRow|3|2|Строк окончания чека|60||-||0||||
B|13|FootText|7||Окончание чека|no||-||||||
B|14|CountTitleRowB|3|2|Строк заголовка чека возврата|60||-||0||||
B|15|TitleTextB|7||Заголовок чека возврата|no||-||||||
B|16|CountFootRowB|3|2|Строк окончания чека возврата|60||-||0||||
B|17|FootTextB|7||Окончание чека возврата|no||-||||||
T|KKM_SHIFTS|ККМ. Рабочие смены|IDKKM||KKMSHIFTS|ККМ|0|builder
B|1|IDKKM|2||ККМ|yes|page=0||3,KKM_LIST|||||
B|2|IDPRINTER|2||Принтер|yes|page=0 if=exists:RESTAURANT_PRINTERS||3,RESTAURANT_PRINTERS|||||
B|2|IDPRINTER|3|9|Принтер|no|page=0 if=!exists:RESTAURANT_PRINTERS|||||||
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
B|3|IDPRINTER|2||Принтер|yes|page=0 if=exists:RESTAURANT_PRINTERS||3,RESTAURANT_PRINTERS|||||
B|3|IDPRINTER|3|9|Принтер|no|page=0 if=!exists:RESTAURANT_PRINTERS|||||||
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
T|RESTAURANT_PRINTERMODELS|Чековые принтеры. Справочник Принтеры. Модели|NAME||RSTPRNMODLSS|#10|2|builder
B|1|NAME|0|50|Название|220|req uniq|||||||
B|2|ISFRREGISTRATOR|9||Фискальный регистратор |80||||||||
B|3|KINDFRREGISTRATOR|10||Тип фискального регистратора|80|||||;FPrint (Атол);Штрих (Штрих-М);|||
B|4|NumColumns|3|3.0|Столбцов в чеке нормальным шрифтом|60|req|||49||||
B|5|NUMCOLUMNBIGFONT|3|3.0|Столбцов в чеке крупным шрифтом|60|req|||49||||
B|6|NUMCOLUMNBOLDFONT|3|3.0|Столбцов в чеке жирным шрифтом|60|req|||49||||
B|7|CommandNormalFont|3|3.0|Команда "Нормальный шрифт"|60|req page=2|||64||||
B|8|CommandBigFont|3|3.0|Команда "Крупный шрифт"|60|req page=2|||57||||
B|9|CommandBoldFont|3|3.0|Команда "Жирный шрифт"|60|req page=2|||74||||
B|10|CommandSmallFont|3|3.0|Команда "Мелкий шрифт"|60|req page=2|||65||||
B|11|CommandBeep|3|3.0|Команда "Звонок или денежный ящик"|60|page=2|||112||||
B|12|NUMCODEPAGE|3|3.0|Номер кодовой страницы|60|page=2|||17||||
M|obsolete|NUMCOLUMN
T|RESTAURANT_STATIONS|Чековые принтеры. Справочник Рабочие Станции|NAME||RSTSTATION|#10|5|builder
X|OnActivateScript|begin
X|OnActivateScript|  Form.Page5.Caption := 'Контроллер УСН';
X|OnActivateScript|end
B|1|NAME|0|50|Название|120|req uniq|||||||
B|2|COMPUTERNAME|0|50|Имя компьютера в сети|120|req uniq upper|||||||
B|3|PRINTERS|12||Принтеры|120|virtual upper page=2|Подключенные принтеры|3,RESTAURANT_PRINTERS|||Id|IdStation|
T|RESTAURANT_PRINTERS|Чековые принтеры. Справочник Принтеры|NAME||RSTPRNS|#10|1|builder
X|OnWriteDataScript|    begin
X|OnWriteDataScript|      if (KINDINTERFACE.ITEMINDEX=0) then 
X|OnWriteDataScript|       ADDRESS.Text := '';
X|OnWriteDataScript|    end;
B|1|NAME|0|160|Название|160|req uniq|||||||
B|2|IDSTATION|2|0|Станция|160|||3,RESTAURANT_STATIONS|||||
B|3|KINDINTERFACE|10|10|Интерфейс|90|req|Интерфейс подключения принтера||RS-232 (COM port)|RS-232 (COM port);Ethernet|||
S|    begin
S|      PORT.Visible :=  (KINDINTERFACE.ITEMINDEX=0);
S|      PORT.Label.Visible := (KINDINTERFACE.ITEMINDEX=0);
S|      BAUDRATE.Visible := (KINDINTERFACE.ITEMINDEX=0);
S|      BAUDRATE.Label.Visible := (KINDINTERFACE.ITEMINDEX=0);
S|      ADDRESS.Visible := (KINDINTERFACE.ITEMINDEX=1);
S|      ADDRESS.Label.Visible := (KINDINTERFACE.ITEMINDEX=1);
S|    end;
B|4|PORT|3|2.00|Номер COM Порта|40||||||||
B|5|BAUDRATE|10|15|Скорость|60|req|||19200|2400;4800;9600;19200;38400;57600;115200|||
B|6|ADDRESS|0|20|IP адрес принтера|160||||||||
B|7|ISCHECKPRINTER|9||Локальный принтер чеков|80||||||||
B|8|ISFISCAL|9||Фискальный принтер чеков (ККМ)|80||||||||
S|    begin
S|      ADMINPASS.Visible := (ISFISCAL.Checked);
S|      ADMINPASS.Label.Visible := (ISFISCAL.Checked);
S|    end;
B|9|ADMINPASS|0|10|Пароль администратора ККМ|no|secret=10|||||||
B|10|IDDEVISION|2|0|Подразделение|160|||3,RESTAURANT_DEVISIONS?|||||
B|11|IdSubject|2|0|Субъект хозяйствования ККМ|no|||1,@OWNERS|||||
B|12|IDModel|2|0|Модель|160|req||3,RESTAURANT_PRINTERMODELS|||||
B|13|IsNotBeep|9||Не подавать сигнал после печати|80||||||||
B|14|IsBellorDrawer|9||Подключен денежный ящик или звонок|80||||||||
B|15|IsVirtual|9||Виртуальный|80||||||||
B|16|IdRealPrinter|2|80|Физический принтер|150|||3,RESTAURANT_PRINTERS|||||
M|alias|RSTPRINTERS
M|obsolete|ISFRREGISTRATOR
T|KKM_PAYLISTBYSTATIONS|ККМ. Привязка видов оплат к СХ|IDPAY||KKMPAYLBSTS|Системные|1|builder
B|0|IDPAY|2|0|Вид оплаты|200|req|Вид оплаты|3,KKM_PAYLIST|||||
B|1|IDSTATION|2||Станция|200|req page=0 if=exists:RESTAURANT_STATIONS||3,RESTAURANT_STATIONS|||||
B|1|IDSTATION|3|9|Станция|no|page=0 if=!exists:RESTAURANT_STATIONS|||||||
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
T|KKM_CASHER|ККМ. Справочник кассиров для выгрузки в ККМ|NAME|||ККМ|1|builder|
B|1|NAME|0|50|ФИО|yes|req uniq|||||||
B|2|KKMPASS|0|80|Пароль для ККМ|no|req secret=10|||||||
B|3|IDUSER|2||Пользователь системы|yes|req uniq||2;@USERSMADE|||||
T|DEFINEDOCWITHSUMMASEB|Справочник. Документы в которых себестоимость подменяет сумму|IdType1|||Администрирование|1|builder|
B|1|IdType1|2||ОУ по дебиту|200|req||2,@TYPEOPERSMADE|||||
B|2|IdType2|2||ОУ по кредиту|250|req||2,@TYPEOPERSMADE|||||
B|3|IdShop|2||ГОМУ|250|req|При пересчете себестоимости по этой ГОМУ будут изменены цены в документах на себестоимость|3,SHOPS|||||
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
B|5|USERROLES|12||Роли|no|page=2||3,EXTNTUSBGS|||ID|IDUSER|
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
B|2|FUNCTIONS|12||Разрешения на функции|no|page=2||3,EXTNTALWTSKS|||ID|IDUSERGROUP|
B|3|REPORTS|12||Разрешения на отчеты|no|page=3||3,EXTNTALWREPS|||ID|IDUSERGROUP|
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
B|8|IDUSER|2||Пользователь системы|yes|req||2;@USERSMADE|||||
B|9|DateAction|4||Дата изменения|yes|req|||||||
B|10|ComputerName|0|30|Компьютер|yes|req|||||||
T|CALCSUM0PERIOD|Сервис. Требование расчета себестоимости|IDSHOP||||1|builder|
B|1|IdShop|2|8|ГОМУ|yes|uniq||3,SHOPS|||||
B|2|DateBegin|4||Дата начала расчета|yes||||||||
B|3|LASTCHANGE|19||Дата и время изменения документов|yes||||||||
B|4|IdMain|3|8|Id документа|yes|req|||||||
T|EXPENSESDOCROWS|Авансовые отчеты. Строки|NDOC||EXPNDRWS||0|builder|hide
X|OnActivateScript|begin
X|OnActivateScript|  IDTYPE1.FILTERTEXT := 'HAS_ROw=0'
X|OnActivateScript|end;
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if CURRENTCONTROL = 'IDTYPE1' then
X|OnChangeFocusScript|     begin
X|OnChangeFocusScript|         IDSPR1.Visible := (IDTYPE1.DATASET.Type_Spr > 0);
X|OnChangeFocusScript|         IDSPR1.IDTYPESPR := IDTYPE1.DATASET.Type_Spr;
X|OnChangeFocusScript|     end;
X|OnChangeFocusScript|end;
B|1|IDEXPENSESDOC|3|8||yes|hidden|||||||
B|2|IDTYPE1|2|8|Объект учета|yes|||2,@TYPEOPERS|||||
S|begin
S|    IDSPR1.Visible :=  (IDTYPE1.DATASET.Type_Spr > 0);
S|    IDSPR1.LAbel.Visible := IDSPR1.Visible;
S|    IDSPR1.IDTYPESPR := IDTYPE1.DATASET.Type_Spr;
S|    QUANTITY.VISIBLE := (IDTYPE1.DATASET.CODE = '103');
S|    QUANTITY.LABEL.VISIBLE := QUANTITY.VISIBLE;
S|end
B|3|IDSPR1|2||Аналитика|yes|req||1,@FIRSTKIND|||||
B|4|DateDoc|4||Дата|yes||||||||
B|5|NDoc|0|10|Номер|yes||||||||
B|6|PRIM|0|100|Описание|yes||||||||
B|7|QUANTITY|3|12.2|Количество|yes|req|||||||
B|8|Summa|3|15.2|Сумма|yes||||||||
T|EXPENSESDOCS|Авансовые отчеты|NDOC||EXPNDS||2|builder|statusdoc
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if NDOC.TEXT = '' then
X|OnWriteDataScript|    NDoc.Text := CALLFUNCTIONFROMSCRIPT('NUMBERDOC', 'GETUNIQUENUMBER', IDTYPE2.DATASET.CODE + ';' + IntToStr(YEAROF(DateDoc.Date)) + ';' +
X|OnWriteDataScript|      IntToStr(IdSubject.ID) + ';0;');
X|OnWriteDataScript|    Summa.Value :=  ROWS.GETSUM.SUMMA;
X|OnWriteDataScript| end
X|OnActivateScript|begin
X|OnActivateScript| IDTYPE2.ID := {@TYPEOPER710};
X|OnActivateScript| IDTYPE2.Enabled := False;
X|OnActivateScript| if FORM.ISFILTR then
X|OnActivateScript|    Exit;
X|OnActivateScript|end
B|1|IDTYPE2|2|8|Объект учета|yes|||2,@TYPEOPERS|||||
B|2|IDSPR2|2||Сотрудник|yes|req||1,@EMPLOYEES|||||
B|3|DateDoc|4||Дата|yes|req|||||||
B|4|NDoc|0|10|Номер|yes||||||||
B|5|Summa|3|15.2|Сумма|yes||||||||
B|6|IdSubject|2|0|Субъект хозяйствования ККМ|100|||1,@OWNERS|||||
B|7|IdMain|3|8|Id документа|no|hidden|||||||
B|8|ROWS|12||Содержание|no|page=2||3;EXPENSESDOCROWS|||ID|IDEXPENSESDOC|
T|MEDIAFILES|Медиабиблиотека. Список файлов|NAME||MEDIAFILES|Системные|0|builder|gen=MEDIAFILES
B|1|GUID|0|40|GUID|no||||||||
B|2|NAME|0|200|Название|250||||||||
B|3|FILENAME|0|128|Название|250||||||||
B|4|FILEEXT|0|5|Расширение|25||||||||
B|5|FILEURL|0|256|Полный путь|250||||||||
B|6|FILETYPE|10|20|Тип|60||||Фото|Фото;Документ;Таблица;|||
B|7|DateChange|19||Дата изменения|120||||||||
T|MEDIAFILERELATIONS|Медиабиблиотека. Связи|IDMEDIAFILE||MEDIAFLRELS|Системные|0|builder|gen=MEDIAFILERELATIONS
B|1|TABLENAME|0|50|Имя таблицы|200||||||||
B|2|IDRECORD|0|50|Id в таблице|200||||||||
B|3|nOrder|3|5|Порядок|200|page=0|||||||
B|4|IDMEDIAFILE|2||Файл|200|page=0||3,MEDIAFILES|||||
B|5|DateChange|19||Дата изменения|120|page=0|||||||
T|PRETENSIONDECISIONS|Документы. Претензии. Виды решений|NAME||PRETENSDECS|Системные|1|builder|
B|1|Name|0|50|Наименование|200|req uniq|||||||
T|PRETENSIONS|Документы. Претензии|NDOC||PRETENSIONS|Системные|2|builder|noadd
B|1|NDOC|0|10|Номер|60|req|||||||
B|2|DATEDOC|4||Дата|90|req|||||||
B|3|IDMAIN|3|9|Документ основание|no|page=0|||||||
B|4|IdManager|2||Менеджер|150|req page=0||1,@MANAGERS|||||
B|5|PRIM|0|100|Примечание|200|page=0|||||||
B|6|IsAdjustmentSF|9|1|Корр. СФ|70|page=0|||||||
B|7|NDOCAdjustmentSF|0|10|Номер корр. СФ|70|req page=0|||||||
B|8|DATEDOCAdjustmentSF|4||Дата корр. СФ|90|req page=0|||||||
B|9|IDMAININ|3|9|Сформированнный документ прихода|no|page=0|||||||
B|10|IDMAINOUT|3|9|Сформированнный документ расхода|no|page=0|||||||
B|11|ROWS|12||Строки|no|page=2||3,PRETRWS|||ID|IDPRETENSION|
T|PRETENSIONROWS|Документы. Претензии. Строки|IDLABEL||PRETRWS|Системные|0|builder|hide pi=IDLABEL
B|1|IDDOCROW|3|9|Строка документа|no|hidden page=0|||||||
B|2|IDPRETENSION|3|9|Претензия|no|hidden page=0|||||||
B|3|IdLabel|2||Товар|300|page=0||4,0|||||
B|4|QuantityByDoc|3|13.2|Кол-во в документе|80|page=0|||||||
B|5|Quantity|3|13.2|Кол-во расхождение|80|page=0|||||||
B|6|IDKINDPRETENSION|10|15|Вид претензии|100|req page=0||||Недостача;Излишки;Брак|||
B|7|QuantityCheck|3|13.2|Кол-во пересчитанное|80|page=0|||||||
B|8|QuantitySatisfy|3|13.2|Кол-во удовлетворить|80|page=0|||||||
B|9|QuantityNoSatisfy|3|13.2|Кол-во отказать|80|page=0|||||||
B|10|Iddecision|2||Решение|100|page=0||3,PRETENSIONDECISIONS|||||
B|11|NDOC|0|10|Номер документа|70|page=0|||||||
T|MAINADDDOC|Форма ввода. Добавление документа из общего реестра документов|||||1|builder|virtual
X|OnActivateScript|begin
X|OnActivateScript|  Form.Caption := 'Ввод нового документа';
X|OnActivateScript|  IdTypeOper.Id := GetConst('IdTypeOper');
X|OnActivateScript|  IdMoves.Id := GetConst('IdMoves');
X|OnActivateScript|  TypeMove.Text := GetConst('TypeMove');
X|OnActivateScript|  IdTypeOper.FilterText := 'Status>=0';
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  if IdMoves.Visible
X|OnWriteDataScript|  then SetConst('IdMoves', IdMoves.Id)
X|OnWriteDataScript|  else SetConst('IdMoves', 0);
X|OnWriteDataScript|  SetConst('IdTypeOper', IdTypeOper.Id);
X|OnWriteDataScript|  SetConst('TypeMove', TypeMove.Text);
X|OnWriteDataScript|  SetConst('IsSaved', 1);
X|OnWriteDataScript|end
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|  if IdMoves.Visible and (IdMoves.Id <= 0) then begin
X|OnCheckErrorScript|    Form.ErrorControl := 'IdMoves';
X|OnCheckErrorScript|    Form.ErrorControlMessage := 'Укажите вид движения';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl='IDTYPEOPER') or (CurrentControl='TYPEMOVE') then begin
X|OnChangeFocusScript|    if (IdTypeOper.DataSet.Has_Row > 0) then begin
X|OnChangeFocusScript|      ss := 'Status>=0 and IdTypeSection=' + IntToStr(IdTypeOper.Id) + ' and TypeMove="' + TypeMove.Text + '"';
X|OnChangeFocusScript|      if (ss <> IdMoves.FilterText) then IdMoves.FilterText := ss;
X|OnChangeFocusScript|    end;
X|OnChangeFocusScript|  end;
X|OnChangeFocusScript|end
B|1|IdTypeOper|2||Объект учета|no|req||2,@TYPEOPERS|||||
S|begin
S|    if (IdTypeOper.DataSet.Has_Row > 0) then begin
S|      IdMoves.Visible := True;
S|      IdMoves.Label.Visible := True;
S|    end else begin
S|      IdMoves.Visible := False;
S|      IdMoves.Label.Visible := False;
S|    end;
S|end
B|2|TypeMove|5|2|Приход/Расход|no|req||||+;-|||
B|3|IdMoves|2||Вид движения|no|req||2,@MOVES|||||
T|OFFWORKDAYS|Список нерабочих дней|DAT||OWDAYS||1|builder|
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|  if (TypeOff.Text = '') then begin
X|OnCheckErrorScript|    Form.ErrorControl := 'TypeOff';
X|OnCheckErrorScript|    Form.ErrorControlMessage := 'Не указан тип нерабочего дня: выходной, праздник';
X|OnCheckErrorScript|	end
X|OnCheckErrorScript|end
B|1|Dat|4||Дата|yes|req|||||||
B|2|TypeOff|10|20|Выходной, праздник|150|req||||;Выходной;Праздничный день|||
B|3|Prim|0|80|Примечание|150||||||||
T|KARTRESERVES|Картотека. Резервы|IDLABEL||KARTRESERVES|Системные|0|builder|gen=KARTRESERVES idx=KARTRESERVES_IDLABEL:KARTRESERVES:IDLABEL,IDSECTION
B|1|GUID|0|40|GUID|no||||||||
B|2|IDLABEL|2||ТМЦ|yes|page=0||4,0|||||
B|3|IDSECTION|3|9|Склад/Секция|yes|page=0|||||||
B|4|QUANTITY|3|15.4|Кол. резерв|yes|page=0|||||||
T|SCHEDULEDEVENTS|События. Расписания|NAME||SCHEDULEDEVENTS|Системные|0|builder|
B|1|NAME|0|50|Наименование|200|req uniq|||||||
B|2|TIMELIMIT|10|25|Вид расписания|90|req page=0||||Каждые 10 минут;Каждые 30 минут;Каждый час;Ежедневно;Еженедельно|||
S|TimeEnd.Visible := ((TimeLimit.ItemIndex = 0) or (TimeLimit.ItemIndex = 1) or (TimeLimit.ItemIndex = 2));
S|TimeEnd.Label.Visible := ((TimeLimit.ItemIndex = 0) or (TimeLimit.ItemIndex = 1) or (TimeLimit.ItemIndex = 2));
S|DayOfWeek.Visible := (TimeLimit.ItemIndex = 4);
S|DayOfWeek.Label.Visible := (TimeLimit.ItemIndex = 4);
B|3|TIMEBEGIN|24||Время с:|40||||||||
B|4|TIMEEND|24||Время по:|40||||||||
B|5|DAYOFWEEK|10|20|День недели|120|||||;Понедельник;Вторник;Среда;Четверг;Пятница;Суббота;Воскресенье|||
B|6|PROCEDURENAME|0|50|Имя процедуры|140||Будет выполнена процедура при наступлении "Время с:"||||||
B|7|KindSMS|3|9|Вид SMS|no||||||||
B|8|LASTSTART|19||Последний запуск|120||||||||
B|9|LASTMESSAGE|0|200|Результат|120||||||||
T|SMSSCHEDULES|SMS. Расписания отправки|NAME||SMSSCHEDULES|Системные|0|builder|
B|1|NAME|0|50|Наименование|200|req uniq|||||||
B|2|TIMELIMIT|10|25|Вид расписания|90|req page=0||||Всегда;Ограничение по времени|||
S| TimeBegin.Visible := (TimeLimit.ItemIndex = 1); 
S| TimeBegin.Label.Visible := (TimeLimit.ItemIndex = 1); 
S| TimeEnd.Visible := (TimeLimit.ItemIndex = 1); 
S| TimeEnd.Label.Visible := (TimeLimit.ItemIndex = 1); 
B|3|TIMEBEGIN|24||Время с:|40||||||||
B|4|TIMEEND|24||Время по:|40||||||||
B|5|PROCEDURENAME|0|50|Выполнить процедуру|140||Выполнить процедуру при наступлении "Время с:"||||||
T|SMSQUEUE|SMS. Очередь отправки|MESSAGE||SMSQUEUE|Системные|0|builder|gen=SMSQUEUE idx=SMSQUEUE_DATESEND:SMSQUEUE:DATESEND
B|1|DATECREATE|19||Время создания|120||||||||
B|2|IDSMSSCHEDULE|2||Расписание|100|req||3,SMSSCHEDULES|||||
B|3|PHONE|0|10|Телефон 10 цифр|100||||||||
B|4|MESSAGE|0|250|Сообщение|300||||||||
B|5|DATESEND|19||Время отправки|120||||||||
B|6|ERRORMESSAGE|0|250|Ответ сервера|200||||||||
T|DEFINEENUMERATORMV|Документы. Нумераторы. Виды движения|IDDEFINEENUMERATOR||DFENMTMV|Системные|0|builder|hide
B|1|IDDEFINEENUMERATOR|3|9|Нумератор|no||||||||
B|2|IdMoves|2||Вид движения|yes|req||2,@MOVES|||||
T|DEFINEENUMERATORGVD|Документы. Нумераторы. ГВД|IDDEFINEENUMERATOR||DFENMTGVD|Системные|0|builder|hide pi=IDGROUPMOVES
B|1|IDDEFINEENUMERATOR|3|9|Нумератор|no||||||||
B|2|IDGROUPMOVES|2||Группа видов движения|180|req||3,GRUPMOVES|||||
T|DEFINEENUMERATOROUDT|Документы. Нумераторы. ОУ ДТ|IDDEFINEENUMERATOR||DFENMTDT|Системные|0|builder|hide pi=IDTYPEOPER
B|1|IDDEFINEENUMERATOR|3|9|Нумератор|no||||||||
B|2|IDTYPEOPER|2||Объект учета|180|req||2,@TYPEOPERS|||||
T|DEFINEENUMERATOROUKT|Документы. Нумераторы. ОУ КТ|IDDEFINEENUMERATOR||DFENMTKT|Системные|0|builder|hide pi=IDTYPEOPER
B|1|IDDEFINEENUMERATOR|3|9|Нумератор|no||||||||
B|2|IDTYPEOPER|2||Объект учета|180|req||2,@TYPEOPERS|||||
T|DEFINEENUMERATORSJ|Документы. Нумераторы. СХ|IDDEFINEENUMERATOR||DFENMTSJ|Системные|0|builder|hide pi=IDSUBJECT
B|1|IDDEFINEENUMERATOR|3|9|Нумератор|no||||||||
B|2|IDSUBJECT|2||СХ|180|req||1,@OWNERS|||||
T|DEFINEENUMERATOR|Документы. Нумераторы|NAME||DEFENUMRT|Системные|6|builder|
B|1|NAME|0|50|Наименование|200|req|||||||
B|2|GENERATORNAME|0|50|Наименование генератора|120|req|||||||
B|3|PERIODICITY|10|20|Периодичность|90|req||||Непрерывно;Год;Квартал;Месяц|||
B|4|PREFIX|10|20|Префикс|90|req||||Без префикса;Из справочника СХ;Из группы видов движения;ГГК (год + квартал);Из справочника СХ + ММ (месяц)|||
B|5|SJ|12||Субъекты хоз.|no|page=2||3,DFENMTSJ|||ID|IDDEFINEENUMERATOR|
B|6|MOVES|12||Виды движения|no|page=3||3,DFENMTMV|||ID|IDDEFINEENUMERATOR|
B|7|IDTYPE1|12||ОУ ДТ|no|page=4||3,DEFINEENUMERATOROUDT|||ID|IDDEFINEENUMERATOR|
B|8|IDTYPE2|12||ОУ КТ|no|page=5||3,DEFINEENUMERATOROUKT|||ID|IDDEFINEENUMERATOR|
B|9|GM|12||Группы видов движения|no|page=6||3,DFENMTGVD|||ID|IDDEFINEENUMERATOR|
T|ALCOHOLPARTIESLOGS|Учет алкоголя. Партии алкогольной продукции. Протоколы изменения|DATEACTION||ALCPLOGS|Системные|0|builder|
B|1|IDALCOHOLPARTY|3|9|IDALCOHOLPARTY|90|req|||||||
B|2|IDOWNERALCOHOLPARTY|3|9|IDOWNERALCOHOLPARTY|90|req|||||||
B|3|IDINOWNERALCOHOLPARTY|3|9|IDINOWNERALCOHOLPARTY|90|req|||||||
B|4|DATEACTION|19||Дата изменения|90|req|||||||
B|5|IDACTION|10||Операция|90|req||||;Изменение;Добавление;Удаление|||
T|ALCOHOLVENDORS|Учет алкоголя. Поставщики алкогольной продукции|NAME||ALCVENDS|Системные|0|builder|
B|1|NAME|0|80|Наименование|280|req|||||||
B|2|ORGNAME|0|100|Полное наименование|400|req|||||||
B|3|INN|0|15|ИНН|50|req|||||||
B|4|KPP|0|15|КПП|50|req|||||||
T|ALCOHOLCLASSIFIER|Учет алкоголя. Периодический классификатор видов алкогольной продукции|NAME|CODE|ALCLASR |Системные|0|builder|
B|1|CODE|0|10|Код|80|req|||||||
B|2|NAME|0|250|Наименование|400|req|||||||
B|3|DATEBEGIN|4||Дата начала|90|req page=0|||||||
B|4|DATEEND|4||Дата окончания|90|req page=0|||||||
T|ALCOHOLLABELCODES|Учет алкоголя. Коды для ТМЦ|IDLABEL||ALCLLCDS|Системные|0|builder|
B|0|IDLABEL|2||ТМЦ|yes|page=0||4,0|||||
B|1|CODEALCOHOL|0|10|Код продукции|80|req|||||||
B|1|IdClassifier|2||Классификатор|150|req page=0||3,ALCOHOLCLASSIFIER|||||
B|2|DATEBEGIN|4||Дата начала|90|req page=0|||||||
B|3|DATEEND|4||Дата окончания|90|req page=0|||||||
T|ALCOHOLPARTIES|Учет алкоголя. Партии алкогольной продукции|CODEALCOHOL||ALCLPRTS |Системные|0|builder|
B|1|TYPEDOC|10|9|Вид документа|no|req page=0||||Накладная;Ревизия;|||
B|2|IDROW|3|9|Id Row|no|req page=0|||||||
B|3|IDDOC|3|9|Id Doc|no|req page=0|||||||
B|4|DATEDOC|4||Дата документа|90|req page=0|||||||
B|5|NDOC|0|10|Номер документа|80|req page=0|||||||
B|6|IDSECTION|3|9|Склад/Секция|80|page=0|||||||
B|6|IDLABEL|2||ТМЦ|80|page=0||4,0|||||
B|7|KOL|3|15.4|Колич.|80|page=0|||||||
B|8|CODEALCOHOL|0|10|Код продукции|80|req page=0|||||||
B|8|IDVENDOR|2|9|Производитель|80|page=0||3,ALCOHOLVENDORS|||||
B|8|IDSUBJECT|2||СХ|80|req page=0||1,@OWNERS|||||
B|9|DATEBOTTLING|4||Дата розлива|90|req page=0|||||||
B|10|GTD|0|20|ГТД|100|req page=0|||||||
B|11|DATECHANGE|4||Дата изменения|90|req page=0|||||||
T|HOLIDAYS|Список праздников|NMONTH||HOL||1|builder|
B|1|nMonth|10|12|Месяц|yes|req||||;Январь;Февраль;Март;Апрель;Май;Июнь;Июль;Август;Сентябрь;Октябрь;Ноябрь;Декабрь|||
B|2|nDay|3|3|День|yes|req|||||||
B|3|Prim|0|80|Примечание|150||||||||
T|BUHFORMS|Бухгалтерские формы|NAME||BF||2|builder|
X|OnActivateScript|begin
X|OnActivateScript|	Form.Page1.Caption := 'Описание';
X|OnActivateScript|	Form.Page2.Caption := 'Настройка';
X|OnActivateScript|end
B|1|Name|0|80|Наименование формы|yes|req|||||||
B|2|DateDoc|4||Дата документа|yes|req|||||||
B|3|Prim|0|80|Примечание|150||||||||
B|4|XLSFileName|0|80|Наименование файла Excel (шаблон формы)|150|page=2|||||||
B|6|XLSSCRIPTNAME|0|80|Cкрипт (Экспорт в Excel)|150|page=2|||||||
B|7|NPSCRIPTNAME|0|80|Cкрипт (Экспорт в НП)|150|page=2|Cкрипт (Экспорт в Налогоплательщик, этот же файл будет импортироваться в Контур-экстерн)||||||
T|BUHFORMSVERSION|Версии бухгалтерских форм|DATEBEGIN||BFV||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|	if (Form.IsNewRecord=1) then begin
X|OnActivateScript|    IdBF_ := Str(GetConst('IDBUHFORMS'));
X|OnActivateScript|    IdBF := StrToFloatDef(IdBF_, 0);
X|OnActivateScript|    if (IdBF > 0) then begin
X|OnActivateScript|      IdBuhForm.Id := IdBF;
X|OnActivateScript|		end;
X|OnActivateScript|	end;
X|OnActivateScript|end
B|1|IdBuhForm|2||Форма|no|req hidden||3,BUHFORMS|||||
B|2|IdFirm|2||Субъект хозяйствования|no|req||1,@OWNERS|||||
B|3|Name|0|80|Наименование|150||||||||
B|4|DateBegin|4||Период действия с|150|req|||||||
B|5|DateEnd|4||Период действия по|150|req|||||||
B|6|Prim|0|80|Примечание|150||||||||
T|BUHFORMSSETTING|Настройка счетов для бухгалтерских форм|NAME||BFS||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|	if (Form.IsNewRecord=1) then begin
X|OnActivateScript|    IdBF_ := Str(GetConst('IDBUHFORMS'));
X|OnActivateScript|    IdBF := StrToFloatDef(IdBF_, 0);
X|OnActivateScript|    if (IdBF > 0) then begin
X|OnActivateScript|      IdBuhForm.Id := IdBF;
X|OnActivateScript|		end;
X|OnActivateScript|    IdBFV_ := Str(GetConst('IDBUHFORMSVERSION'));
X|OnActivateScript|    IdBFV := StrToFloatDef(IdBFV_, 0);
X|OnActivateScript|    if (IdBFV > 0) then begin
X|OnActivateScript|      IdBuhFormVersion.Id := IdBFV;
X|OnActivateScript|		end;
X|OnActivateScript|	end;
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  SchetNames.Text := GetNameFromCommaString(SchetList.ListId, 'BuhPlanSchet', 'Schet');
X|OnWriteDataScript|end
B|1|IdBuhFormVersion|2||Форма, период действия|no|req hidden||3,BUHFORMSVERSION|||||
B|2|PCode|0|10|Код показателя|yes|req|||||||
B|3|Name|0|80|Наименование|yes|req|||||||
B|4|Prim|0|200|Примечание|yes||||||||
B|5|SchetList|6||Счета|no|||2,@BUHPLANSCHET|||||
B|6|SchetNames|0|200|Счета|yes|hidden|||||||
T|BUHRECVIZITS|Реквизиты предприятий|IDFIRM||||1|builder|
B|1|IdFirm|2||Субъект хозяйствования|yes|req||1,@OWNERS|||||
S|begin
S|  if (Form.IsNewRecord=1) and (IdFirm.Id>0) then begin
S|    if IdFirm.DATASET.FIELDEXISTS.INN and (INN.Text = '')
S|    then INN.Text := IdFirm.DATASET.INN;
S|    if IdFirm.DATASET.FIELDEXISTS.KPP and (KPP.Text = '')
S|    then KPP.Text := IdFirm.DATASET.KPP;
S|    if IdFirm.DATASET.FIELDEXISTS.OGRN and (OGRN.Text = '')
S|    then OGRN.Text := IdFirm.DATASET.OGRN;
S|  end;
S|end
B|2|INN|0|12|ИНН|yes||||||||
B|3|KPP|0|12|КПП|yes||||||||
B|4|OGRN|0|20|ОГРН|yes||||||||
T|PREVIEWREPORTLIST|Сохраненные отчеты|NAMEREPORT||PRVREPLIST|Системные|0|builder|readonly
B|1|IdReport|3|10|Код отчета|60|page=0|||||||
B|2|NameReport|0|250|Наименование|200|page=0|||||||
B|3|DateBegin|19||Начало|120|page=0|||||||
B|4|DateEnd|19||Окончание|120|page=0|||||||
B|5|IdUser|2||Пользователь|150|page=0||2;@USERSMADE|||||
B|6|ComputerName|0|100|Компьютер|100|page=0|||||||
B|7|Prim|0|250|Примечание|200|page=0|||||||
B|8|ReportPreview|7||Отчет|80|page=0|||||||
T|REPORTPRINTACTION|Распечатанные отчеты|IDDOC||REPPRNACT|Системные|0|builder|readonly
B|1|IdReport|3|10|Код отчета|60|page=0|||||||
B|2|IdDoc|3|10|Код записи|80|page=0|||||||
B|3|IdUser|2||Пользователь|150|page=0||2;@USERSMADE|||||
B|4|ComputerName|0|100|Компьютер|100|page=0|||||||
B|5|DateAction|19||Дата печати|120|page=0|||||||
B|6|Status|3|10|Статус|50|page=0|||||||
B|7|ReportBody|7||Отчет|80|page=0|||||||
)CAT";
}
