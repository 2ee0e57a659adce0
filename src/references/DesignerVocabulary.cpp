/*
 * Builds the list of names that the scripts of a definition can use, as flat text lines. Fixed
 * lines about the form come first, then lines made for each field read from DefineSprFields, then
 * a block that depends on the kind of definition, and last the lines on focus, errors and
 * deletion. What a field gets is decided by three numbers: its type, the reference kind taken from
 * the first character of FIELDSPR, and its page. The database is read by one SELECT; the other
 * input arrives in the input structure. VocabularyNames() then cuts such a list down to the bare
 * names.
 */
#include "references/DesignerVocabulary.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"

#include <initializer_list>

namespace {

// The text before the first semicolon is what VocabularyNames() returns, so a name itself must not
// contain one. The letter case of names is passed on as written here, as in FORM.IdTypeSpr.
const char* const kFormLines[] = {
    "SCREEN.WIDTH;Свойства экрана;Размеры экрана: ширина (Только для чтения)",
    "SCREEN.HEIGHT;Свойства экрана;Размеры экрана: высота (Только для чтения)",
    "FORM.FIRSTFILTERTEXT;Свойства реестра;Фильтр в реестре",
    "FORM.SYSTEMFILTERTEXT;Свойства реестра;Системный фильтр в реестре",
    "FORM.TABLENAME;Свойства реестра;Таблица",
    "FORM.ALIASNAME;Свойства реестра;Алиас таблицы",
    "FORM.IdTypeSpr;Свойства реестра;Id описания справочника (для Доп. справочников)",
    "FORM.IDRECORD;Свойства формы;ID текущей записи",
    "FORM.ISFILTR;Свойства формы;Флаг, что форма показана не для ввода данных, а для установки фильтра (1 или 0) ",
    "FORM.ISNEWRECORD;Свойства формы;Флаг, что форма показана для ввода новой записи, а не редактирования (1 или 0) ",
    "FORM.IDRECORDCOPYFROM;Свойства формы;ID записи, из которой скопирована текущая",
    "FORM.ISVIEW;Свойства формы;Флаг, что форма показана для просмотра записи(1 или 0) ",
    "FORM.LEFT;Свойства формы;Координаты формы",
    "FORM.TOP;Свойства формы;Координаты формы",
    "FORM.HEIGHT;Свойства формы;Размеры формы: высота",
    "FORM.WIDTH;Свойства формы;Размеры формы: ширина",
};

// Adjacent literals with no comma between them join into one string, which is how the long
// descriptions here span two source lines. A comma lost after a finished entry would in the same
// way merge two entries into one, and the second name would disappear from the vocabulary.
const char* const kAllComponentLines[] = {
    "FORM.ALLCOMPONENTS.VISIBLE;Свойства формы;Признак видимы все компоненты формы или нет (Только для записи)",
    "FORM.ALLCOMPONENTS.ENABLED;Свойства формы;Признак возможности редактировать данные всех компонентов формы "
    "(Только для записи)",
    "FORM.ALLCOMPONENTS.LEFT;Свойства формы;Координаты всех компонентов формы (Только для записи)",
    "FORM.ALLCOMPONENTS.TOP;Свойства формы;Координаты всех компонентов формы (Только для записи)",
    "FORM.ALLCOMPONENTS.WIDTH;Свойства формы;Ширина всех компонентов формы (Только для записи)",
    "FORM.ALLCOMPONENTS.HEIGHT;Свойства формы;Высота всех компонентов формы (Только для записи)",
    "FORM.ALLCOMPONENTS.TABSTOP;Свойства формы;Признак, фокусировать курсор на всех компонентах формы при нажатии "
    "<Tab>, <Enter> на клавиатуре (Только для записи)",
    "FORM.ALLLABELS.VISIBLE;Свойства формы;Признак видимы подписи ко всем компонентам формы или нет (Только для "
    "записи)",
    "FORM.ALLLABELS.AUTOSIZE;Свойства формы;Признак авторазмера подписей ко всем компонентам формы или нет (Только "
    "для записи)",
    "FORM.ALLLABELS.LEFT;Свойства формы;Координаты подписи ко всем компонентам формы (Только для записи)",
    "FORM.ALLLABELS.TOP;Свойства формы;Координаты подписи ко всем компонентам формы (Только для записи)",
    "FORM.ALLLABELS.WIDTH;Свойства формы;Ширина подписи ко всем компонентам формы (Только для записи)",
    "FORM.ALLLABELS.HEIGHT;Свойства формы;Высота подписи ко всем компонентам формы (Только для записи)",
    "IDRECORD;Свойства формы; ID текущей записи",
};

// Kept apart from kDocumentLines2 because the optional SUMMA_NAC.VALUE line is inserted between
// the two blocks, right after the document's sum.
const char* const kDocumentLines[] = {
    "IDANALIT.ID;Документ;Основная аналитика по документу",
    "VIDDOC.ITEMINDEX;Документ;Вид документа: Приход/ расход",
    "NDOC.TEXT;Документ;Номер документа",
    "DATEDOC.DATE;Документ;Дата документа",
    "ISNP.CHECKED;Документ;Признак: с налогом продаж",
    "IDCORROPER.ID;Документ;Корреспондирующий объект учета",
    "IDCORRANALIT.ID;Документ;Корреспондирующая аналитика",
    "SUMMA.VALUE;Документ;Сумма по документу",
};

// The rest of the document block, from the currency on. It is added for the MAIN kind whatever the
// document type is.
const char* const kDocumentLines2[] = {
    "IDCURRENCY.ID;Документ;Валюта по документу",
    "CURSV.VALUE;Документ;Курс валюты по документу",
    "SUMMAV.VALUE;Документ;Сумма в валюте по документу",
    "PRIM.TEXT;Документ;Примечание",
    "SROKOPL.TEXT;Документ;Срок оплаты ",
    "N_SF.TEXT;Документ;Номер счет-фактуры",
    "DATEINVOICE.TEXT;Документ;Срок резервирования ТМЦ по заказу",
    "ISKOLEDITEDBYROW;Документ;Флаг разрешения менять количество в документе",
    "PERCENTDISCOUNT;Документ;Процент скидки к цене прайса",
    "LABELFILTERTEXTFORMULA;Документ;Фильтр на номенклатурный справочник",
    "ISSUMMAEDITEDBYROW;Документ;Флаг разрешения менять сумму в документе",
    "FORM.PNLDOCNOTE.VISIBLE;Панель комментария; Признак видимости (Только для записи)",
    "FORM.PNLDOCNOTE.LEFT;Панель комментария; Отступ слева(Только для записи)",
    "FORM.PNLDOCNOTE.TOP;Панель комментария; Отступ сверху(Только для записи)",
    "FORM.PNLDOCNOTE.WIDTH;Панель комментария; Ширина панели (Только для записи)",
    "FORM.PNLDOCNOTE.HEIGHT;Панель комментария; Высота панели (Только для записи)",
    "FORM.PNLDOCNOTE.CAPTION;Панель комментария; Текст в панели (Только для записи)",
    "FORM.PNLDOCNOTE.FONT.SIZE;Панель комментария;  Размер шрифта в панели (Только для записи)",
    "FORM.PNLDOCNOTE.FONT.COLOR;Панель комментария; Цвет шрифта в панели (Только для записи)",
    "FORM.PNLDOCNOTE.COLOR;Панель комментария; Цвет панели (Только для записи)",
};

// Added after both document blocks, not in their place, so a payment order's list holds some names
// twice under different groups: SROKOPL.TEXT stands once under Документ and once under Платежное
// поручение.
const char* const kPaymentOrderLines[] = {
    "NUMDOC.TEXT;Платежное поручение;Номер документа",
    "DATEDOC.Date;Платежное поручение;Дата документа",
    "KINDPLAT.TEXT;Платежное поручение;Вид платежа",
    "IDTYPEPLAT.ID;Платежное поручение;Плательщик, объект учета",
    "IDPLAT.ID;Платежное поручение;Плательщик, аналитика",
    "KPPPLAT.TEXT;Платежное поручение;Плательщик, КПП",
    "BIKPLAT.TEXT;Платежное поручение;Плательщик, ВИК",
    "BANKPLAT.TEXT;Платежное поручение;Плательщик, Банк",
    "INNPLAT.TEXT;Платежное поручение;Плательщик, ИНН",
    "R_SCHETPLAT.TEXT;Платежное поручение;Плательщик, расчетный счет",
    "K_SCHETPLAT.TEXT;Платежное поручение;Плательщик, корр.счет",
    "IDTYPEPOL.ID;Платежное поручение;Получатель, объект учета",
    "IDPOL.ID;Платежное поручение;Получатель, аналитика",
    "BANKPOL.TEXT;Платежное поручение;Получатель, Банк",
    "INNPOL.TEXT;Платежное поручение;Получатель, ИНН",
    "KPPPOL.TEXT;Платежное поручение;Получатель, КПП",
    "BIKPOL.TEXT;Платежное поручение;Получатель, БИК",
    "R_SCHETPOL.TEXT;Платежное поручение;Получатель, расчетный счет",
    "K_SCHETPOL.TEXT;Платежное поручение;Получатель, корр.счет",
    "SUMMA.TEXT;Платежное поручение;Сумма платежа",
    "PRIM1.TEXT;Платежное поручение;Примечание, 1 строка",
    "PRIM2.TEXT;Платежное поручение;Примечание, 2 строка",
    "PRIM3.TEXT;Платежное поручение;Примечание, 3 строка",
    "VIDOPL.TEXT;Платежное поручение;Вид оплаты",
    "KODPLAT.TEXT;Платежное поручение;Код платежа",
    "SROKOPL.TEXT;Платежное поручение;Срок платежа",
    "OCHERPLAT.TEXT;Платежное поручение;Очередность платежа",
    "CODEBK.TEXT;Платежное поручение;Код бюджетной классификации",
    "OKATO.TEXT;Платежное поручение;ОКАТО",
    "CODEPLAT.TEXT;Платежное поручение;Основание платежа",
    "NALPERIOD.TEXT;Платежное поручение;Налоговый период",
    "NDOCFORPLAT.TEXT;Платежное поручение;Номер документа платежа",
    "DATEDOCFORPLAT.TEXT;Платежное поручение;Дата документа платежа",
    "CODETYPEPLAT.TEXT;Платежное поручение;Код типа платежа",
};

// These lines close the list for each kind, also for one whose window hides the matching script
// page, as the delete script's page is hidden for reports.
const char* const kLastLines[] = {
    "CURRENTCONTROL;Скрипт на смену фокуса;Текущий элемент",
    "FORM.ERRORCONTROL;Проверка ошибок;Название ошибочного поля (Только для скриптов <На проверку введенных "
    "значений>)",
    "FORM.ERRORCONTROLMESSAGE;Проверка ошибок;Сообщение об ошибке, показываемое пользователю (Только для скриптов <На "
    "проверку введенных значений>)",
    "FORM.STOPDELETE;Скрипт на удаление;Флаг запрета удаления (если 1 - то процедура удаление запрещается)",
    "FORM.STOPDELETEMESSAGE;Скрипт на удаление;Сообщение при отмене процедуры удаления",
};

bool in(int Type, std::initializer_list<int> Types) {
    for (int t : Types)
        if (t == Type) return true;
    return false;
}

// A column that the result lacks and a null value both give an empty string, so the callers need
// no test of their own. Row is not checked and must be below the number of rows.
std::string text(const TSelectedRows& Rows, size_t Row, const char* Column) {
    const int i = Rows.IndexOf(Column);
    if (i < 0 || Rows.Rows[Row][size_t(i)].isNull()) return {};
    return Rows.Rows[Row][size_t(i)].asString();
}

// Follows the rule of text(), with 0 for a missing column or a null. Since 0 is also a field type,
// a field with a null FIELDTYPE is described as type 0 and gets the TEXT, EDITMASK, PASSWORDCHAR
// and MAXLENGTH lines.
int number(const TSelectedRows& Rows, size_t Row, const char* Column) {
    const int i = Rows.IndexOf(Column);
    if (i < 0 || Rows.Rows[Row][size_t(i)].isNull()) return 0;
    return int(Rows.Rows[Row][size_t(i)].asInt64());
}

// The lines of one user-defined field.
void addFieldLines(std::vector<std::string>& Out, const std::string& F, const std::string& G, int Type, int Kind,
                   int PageNumber) {
    // The suffix brings its leading dot and closing semicolon, and the description its leading
    // semicolon, so plain joining yields a full line: field PRICE, suffix .VISIBLE; group G and
    // description ;D give PRICE.VISIBLE;G;D. Leaving out one of those semicolons would shift the
    // parts of the line.
    auto add = [&](const char* suffix, const std::string& description) { Out.push_back(F + suffix + G + description); };
    add(".VISIBLE;", ";Признак, видимый компонент или нет");
    add(".ENABLED;", ";Признак возможности редактировать данные");
    // Position, size, tab order and label lines are left out for types 11 and 12 on any page, and
    // for types 7, 8, 15 and 21 when the field lies on a page above 0. So type 8 gets a LEFT line
    // on page 0 but not on page 2, while type 3 gets it on both.
    const bool placed = !in(Type, {11, 12}) && !(in(Type, {7, 8, 15, 21}) && PageNumber > 0);
    if (placed) {
        add(".LEFT;", ";Координаты компонента");
        add(".TOP;", ";Координаты компонента");
        add(".HEIGHT;", ";Размеры компонента: высота");
        add(".WIDTH;", ";Размеры компонента: ширина");
        add(".TABSTOP;", ";Признак, фокусировать курсор на компоненте при нажатии <Tab>, <Enter> на клавиатуре");
        add(".TABORDER;", ";Порядковый номер компонента");
        // The label lines have an empty description; the lone semicolon keeps the three-part shape
        // of the line.
        for (const char* s : {".LABEL.LEFT;", ".LABEL.TOP;", ".LABEL.HEIGHT;", ".LABEL.WIDTH;", ".LABEL.VISIBLE;",
                              ".LABEL.CAPTION;", ".LABEL.AUTOSIZE;"})
            add(s, ";");
    }
    // From here on the tests are independent of each other, so one type can collect lines from
    // several of them. Type 15 gets FILENAME and then the five THUMB lines; type 2 gets ID, CODE
    // and CODETEXT here and FILTERTEXT further down.
    if (in(Type, {5, 10})) {
        add(".ITEMINDEX;", ";Значение по порядку из списка (Индекс)");
        add(".ITEMS.TEXT;", ";Текст списка.");
    }
    if (Type == 6) add(".TEXT;", ";Текст из списка. (Только для чтения)");
    if (in(Type, {0, 7})) add(".TEXT;", ";Введенный текст");
    if (in(Type, {15, 17})) add(".FILENAME;", ";Имя файла");
    if (Type == 22) add(".IDPROPERTYSET;", ";Отобразить характеристики из указанного набора)");
    if (in(Type, {8, 15})) {
        add(".THUMBMAKE;", ";Создавать Thumbnail (уменьшенное изображение) (True/False)");
        add(".THUMBWIDTH;", ";Ширина Thumbnail (pix)");
        add(".THUMBHEIGHT;", ";Высота Thumbnail (pix)");
        add(".THUMBFILENAME;", ";Имя файла для Thumbnail");
        add(".THUMBINTERPOLATE;", ";Метод интерполяции для Thumbnail (1=ST_NEAREST,2=ST_BILINEAR,3=ST_BIQUADRATIC,"
                                  "4=ST_BICUBIC,5=ST_HERMITE)");
    }
    if (Type == 14) add(".TEXT;", ";Введенный текст");
    if (Type == 0) {
        add(".EDITMASK;", ";Маска ввода строки");
        add(".PASSWORDCHAR;", ";Символ для ввода пароля");
    }
    if (Type == 4) {
        add(".TEXT;", ";Введенная дата (строка)");
        add(".DATE;", ";Введенная дата");
    }
    if (Type == 19) {
        add(".TEXT;", ";Введенные дата и время (строка)");
        add(".DATETIME;", ";Введенные дата и время");
    }
    if (Type == 3) {
        add(".DECIMALCOUNT;", ";Количество знаков после запятой");
        add(".LETMINUS;", ";Возможность вводить отрицательные числа");
        add(".VALUE;", ";Значение введенного числа");
    }
    if (Type == 0) add(".MAXLENGTH;", ";Максимально возможная длина строки");
    if (Type == 3) add(".MAXLENGTH;", ";Максимально возможная длина числа");
    if (in(Type, {1, 2})) {
        add(".ID;", ";Значение идентификатора справочника");
        add(".CODE;", ";Значение кода");
        add(".CODETEXT;", ";Значение кода");
        // These six lines need both a field of type 1 or 2 and reference kind 4, the one whose
        // descriptions speak of the goods reference.
        if (Kind == 4) {
            add(".ShowCena;", ";Показывать цену при вызове номенклатурного справочника");
            add(".ShowKoltek;", ";Показывать текущее количество при вызове номенклатурного справочника");
            add(".IdShop;", ";Группа объектов учета для отображения цены при вызове номенклатурного справочника");
            add(".FieldCena;", ";Перечень полей цен для отображения при вызове номенклатурного справочника");
            add(".IdSection;", ";Склад, по которому показываются остатки при вызове номенклатурного справочника");
            add(".LabelCategories;", ";Перечень категорий ТМЦ, по которому показывается справочник");
        }
    }
    if (Type == 12) {
        const std::string goods = ";В пакетном вводе, основанном на номенклатурном справочнике: ";
        // A name with a part in angle brackets, here and in the DATASET and GETSUM lines, is a
        // pattern and not a finished name: the script writes an actual name in that place.
        // VocabularyNames() passes such patterns on with their brackets.
        add(".PI.<***>;", ";Свойства пакетного ввода");
        add(".PI.Caption;", ";Заголовок формы пакетного ввода");
        add(".PI.ShowCena;", goods + "Показывать цену");
        add(".PI.ShowKoltek;", goods + "Показывать текущее количество");
        add(".PI.IdShop;", goods + "Группа объектов учета для отображения цены");
        add(".PI.FieldCena;", goods + "Перечень полей цен для отображения");
        add(".PI.IdSection;", goods + "Склад, по которому показываются остатки");
        add(".PI.LabelCategories;", goods + "Перечень категорий ТМЦ");
    }
    if (in(Type, {2, 6, 11})) {
        add(".FILTERTEXT;", ";Дополнительное условие фильтрации справочника (часть SQL запроса)");
        // Kind is -1 when FIELDSPR does not begin with a digit. Such a field gets FILTERTEXT but
        // no IDTYPESPR, while kinds 0 and 1 get both.
        if (Kind == 0 || Kind == 1)
            add(".IDTYPESPR;", ";ID типа справочника (для аналитических справочников и справочников атрибутов)");
    }
    if (Type == 2 && Kind == 0) add(".IDTYPE;", ";ID обьекта учета, к которому привязан нужный аналитический справочник");
    if (in(Type, {6, 11})) add(".LISTID;", ";Множество выбранных значений из справочника (список ID через \",\")");
    if (Type == 8) add(".MAKEEMPTY;", ";Очистить рисунок (только для чтения)");
    if (Type == 9) add(".CHECKED;", ";Поставлена галочка на компоненте");
    if (Type == 13) add(".CAPTION;", ";Подпись на кнопке");
    // Kind 0 is left out here and gets the IDTYPE line above instead; for a field of type 2 with
    // kind -1, or 5 and higher, neither is added.
    if (Type == 2 && Kind >= 1 && Kind <= 4) {
        add(".DATASET.<FieldName>;", ";Значения любого поля из текущей записи");
        add(".DATASET.FIELDEXISTS.<FieldName>;", ";Проверка существования поля");
    }
    if (Type == 12) {
        add(".LOCALTABLENAME;", ";Название локальной таблицы, в которой хранятся данные до их записи в БД");
        add(".GETSUM.<FIELDNAME>;", ";Сумму значений любого поля из локальной таблицы справочника");
        add(".GETCOUNT;", ";Количество записей в локальной таблице справочника");
        add(".REFRESH;", ";Метод обновляет данные в таблице");
        add(".CLEARDATA;", ";Метод удаляет все данные в таблице. Применимо только для несохраненных ранее в базе данных");
    }
}

} // namespace

// Lines are appended in a fixed sequence and are not compared with each other, so a user-defined
// field named like a built-in control adds its lines beside the built-in ones. The result is not
// empty even for an unknown kind, because the form lines and the closing lines do not depend on
// the kind. Exceptions from the query pass through to the caller.
std::vector<std::string> BuildDefinitionVocabulary(TShop& Shop, const TDefinitionVocabularyInput& In) {
    std::vector<std::string> out;
    // Upper-cased once, because the value is both compared with the upper-case kind names below
    // and bound as TableName in the query.
    const std::string kind = UpperCaseRus(In.Kind);
    for (const char* l : kFormLines) out.push_back(l);
    // Pages count from 1: a PageCount of 2 gives FORM.PAGE1.CAPTION and FORM.PAGE2.CAPTION, and 0
    // gives no page lines.
    for (int n = 1; n <= In.PageCount; ++n)
        out.push_back("FORM.PAGE" + std::to_string(n) + ".CAPTION;Свойства формы;Заголовок страницы " +
                      std::to_string(n));
    for (const char* l : kAllComponentLines) out.push_back(l);
    out.insert(out.end(), In.ReportVariables.begin(), In.ReportVariables.end());

    // Fields with a negative Status are left out, and so are those where it is null, since the
    // comparison does not hold for null. Id as the second sort column fixes the order of fields
    // that share a Nomer.
    const TSelectedRows fields =
        SelectRows(Shop.Connection().Name(),
                   "SELECT * FROM DefineSprFields WHERE TableName = :TableName AND IdTypeSpr = :IdTypeSpr AND "
                   "Status >= 0 ORDER BY Nomer, Id",
                   {{"TableName", qx::db::Value(kind)}, {"IdTypeSpr", qx::db::Value(In.IdTypeSpr)}});
    for (size_t r = 0; r < fields.Rows.size(); ++r) {
        const std::string name = Trim(text(fields, r, "FIELDNAME"));
        const std::string note = Trim(text(fields, r, "FIELDNOTE"));
        // The group heads the field's lines in the picker. An empty FIELDNOTE gives way to the
        // field's name, so the group still tells one field from another.
        const std::string group = "Поле <" + (note.empty() ? name : note) + ">";
        const std::string spr = Trim(text(fields, r, "FIELDSPR"));
        // Only the first character of FIELDSPR counts: a text starting with 4 gives 4, the text 12
        // gives 1, and an empty text or one that starts with something else gives -1, which
        // matches none of the kind tests in addFieldLines().
        const int sprKind = !spr.empty() && spr[0] >= '0' && spr[0] <= '9' ? spr[0] - '0' : -1;
        addFieldLines(out, name, group, number(fields, r, "FIELDTYPE"), sprKind, number(fields, r, "PAGENUMBER"));
        if (In.PacketInputBySpace) {
            // The base field is the one named by PIFieldName, compared without regard to case or
            // outer blanks. Its line describes the attribute by which records are added; the lines
            // of the other fields describe a default value.
            const bool base = UpperCaseRus(name) == UpperCaseRus(Trim(In.PIFieldName));
            // The group slot of this line holds the packet-input heading, so the field's own group
            // text moves into the description.
            out.push_back("PI." + name + ";Пакетный ввод в перечислении;" + group + ". " +
                          (base ? "Значение атрибута, на основании которого добавляются записи по клавише <Пробел> "
                                  "пакетном вводе"
                                : "Значение по умолчанию при добавлении записей по клавише <Пробел> пакетном вводе"));
        }
    }
    // Stands outside the loop because one stop flag serves the whole packet input; it is offered
    // even when the definition has no fields.
    if (In.PacketInputBySpace)
        out.push_back("PI.STOP;Пакетный ввод в перечислении;Флаг запрета добавления (если 1 - то процедура "
                      "добавления запрещается)");

    if (kind == "LABEL") {
        const std::string g = ";Номенклатурный справочник;";
        const std::string pack = In.PackCaption;
        // Each element has to be a std::string, which joining with g ensures; a bare literal among
        // them would keep the type of the list from being deduced. The list lives until the loop
        // ends, so the reference to its elements stays valid.
        for (const std::string& l :
             {"CODE.TEXT" + g + "Код товара", "LABEL.FULLNAMEFORMULA" + g + "Формула полного наименования",
              "BARCODE.TEXT" + g + In.BarCodeCaption, "FULLNAME.TEXT" + g + "Полное наименование товара",
              "FULLNAME.CAPTION" + g + "Полное наименование товара", "IDSKIDKA.ITEMINDEX" + g + "Тип скидки на товар",
              "NDS.VALUE" + g + "Ставка НДС", "NP.VALUE" + g + "Ставка НП",
              "NACENKA.VALUE" + g + "Наценка по умолчанию на товар",
              "NACENKA1.VALUE" + g + "Нижний предел диапазона наценки на товар",
              "NACENKA2.VALUE" + g + "Верхний предел диапазона наценки на товар", "ED.TEXT" + g + "Единица измерения",
              "LARGEKOEF.VALUE" + g + pack, "EDLARGE.TEXT" + g + "Единица измерения <" + pack + ">"})
            out.push_back(l);
        // Controls of the goods card to be combined with each property of the next table: 11
        // controls and 6 properties give 66 lines, from CODE.LEFT to EDLARGE.ENABLED. A control
        // added here gets its six lines with no further change.
        const std::pair<std::string, std::string> templates[] = {
            {"CODE", "Код товара"},
            {"BARCODE", In.BarCodeCaption},
            {"IDSKIDKA", "Тип скидки на товар"},
            {"NDS", "Ставка НДС"},
            {"NP", "Ставка НП"},
            {"NACENKA", "Наценка по умолчанию на товар"},
            {"NACENKA1", "Нижний предел диапазона наценки на товар"},
            {"NACENKA2", "Верхний предел диапазона наценки на товар"},
            {"ED", "Единица измерения"},
            {"LARGEKOEF", pack},
            {"EDLARGE", "Единица измерения <" + pack + ">"},
        };
        // Each tail starts with a full stop because it is joined to the control's caption, as in:
        // Ставка НДС. Координаты компонента.
        const std::pair<const char*, const char*> properties[] = {
            {"LEFT", ". Координаты компонента"},           {"WIDTH", ". Размеры компонента: Ширина"},
            {"HEIGHT", ". Размеры компонента: Высота"},    {"TOP", ". Координаты компонента"},
            {"VISIBLE", ". Признак, видимый компонент или нет"}, {"ENABLED", ". Признак возможности редактировать данные"},
        };
        for (const auto& [control, description] : templates)
            for (const auto& [property, tail] : properties)
                out.push_back(control + "." + property + ";Номенклатурный справочник;" + description + tail);
    }
    if (kind == "MAIN") {
        for (const char* l : kDocumentLines) out.push_back(l);
        if (In.HasRetailMarkup) out.push_back("SUMMA_NAC.VALUE;Документ;Сумма наценки по документу");
        for (const char* l : kDocumentLines2) out.push_back(l);
        // Counted from 0, 6 is the last item, Платежное поручение, of the TypeDoc list on the MAIN
        // card.
        if (In.TypeDoc == 6)
            for (const char* l : kPaymentOrderLines) out.push_back(l);
    }
    // Kinds other than LABEL, MAIN and USERREPORT have no block of their own and go straight on to
    // the closing lines.
    if (kind == "USERREPORT") {
        out.push_back("DISABLEPREVIEW;Отчет;Запрет показа списка печатных форм раздела для выбора");
        out.push_back("AUTOCLOSEDIALOG;Отчет;Авто закрытие формы диалога после выполнения отчета");
    }
    for (const char* l : kLastLines) out.push_back(l);
    return out;
}

// The function-local static is created on the first call, so a module can install its hook during
// start-up without depending on the order of initialisation. Callers share this one object by
// reference. It is empty until something is assigned, so it has to be tested before it is called,
// as FillVariableList() does.
TGoodsCaptionsHook& GoodsCaptionsHook() {
    static TGoodsCaptionsHook hook;
    return hook;
}

// Order and duplicates are kept, so name i belongs to line i. A line without a semicolon is taken
// whole, because substr() with npos runs to the end. NDOC.TEXT;Документ;Номер документа gives
// NDOC.TEXT.
std::vector<std::string> VocabularyNames(const std::vector<std::string>& Lines) {
    std::vector<std::string> names;
    for (const std::string& l : Lines) names.push_back(l.substr(0, l.find(';')));
    return names;
}
