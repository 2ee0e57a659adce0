// The registry of the columns that refer to reference tables, rebuilt from
// what the program knows of its own tables and from the reference-valued
// user fields; and the repair of the id generators.

#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "trade/core/ShopColumns.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "trade/core/ShopScreen.h"
#include "core/data/csControlsFromBase.h"

#include <charconv>
#include <stdexcept>

using namespace shopcolumns;

namespace {

// A link of a kind other than the goods whose id is not above 0 ("2,0"):
// it refers to nothing the registry could hold.
bool linksNothing(const std::string& FieldSpr) {
    // "2,0" splits into kind 2 and id 0 and links nothing; "2," has an empty id that reads as 0,
    // with the same result; "2,15" has id 15 and is a real link, so the answer is false.
    const std::string link = Trim(FieldSpr);
    size_t sep = link.find(';');
    // The semicolon is preferred and the comma is tried only when there is no semicolon, so both
    // ways of writing a link are split at their first separator.
    if (sep == std::string::npos) sep = link.find(',');
    // Without a separator there is no id to judge, so the text is let through and the decision is
    // left to ParseFieldSprRef in the rebuild.
    if (sep == std::string::npos) return false;
    // A strict reading of a whole number: "12" gives 12, while an empty text, "12a" or a number
    // too large for int gives Otherwise. std::from_chars does not skip leading blanks, which is
    // why both callers trim first.
    const auto number = [](const std::string& Text, int Otherwise) {
        int v = 0;
        const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
        return Text.empty() || ec != std::errc() || end != Text.data() + Text.size() ? Otherwise : v;
    };
    const int kind = number(Trim(link.substr(0, sep)), -1);
    // A goods link points at the goods table as a whole and needs no id. A kind that cannot be
    // read comes back as -1 and is not judged here either.
    if (kind == fskGoods || kind < 0) return false;
    // An id that cannot be read counts as 0, so such a link is dropped just like one written with
    // 0.
    return number(Trim(link.substr(sep + 1, 20)), 0) <= 0;
}

// The Russian captions of the program's tables.
struct TTableCaption {
    // Written in upper case, because captionOf compares names exactly and the rebuild picks out
    // the salary tables by the prefix "SL_".
    const char* Table;
    const char* Caption;
};

// The rebuild walks this list twice: entries without the "SL_" prefix are described at the start,
// the "SL_" ones only when the first salary link is reached. A table that heads a block in
// kBuiltInLinks needs an entry here too, or its description is written with an empty caption.
const TTableCaption kTableCaptions[] = {
    {"ARC_BUHOPER", "Архив проводок"},
    {"ARC_MODELCALCVALUE", "Архив значений модели калькуляции"},
    {"ARC_SEASONLIST", "Список закрытых периодов"},
    {"BASEACTION", "Протоколы по обработке БД"},
    {"BATCHLIST", "Настройка партий ТМЦ (паралельная картотека)"},
    {"BUHACTUALBYSCHET", "Даты актуальности по бухгалтерским счетам"},
    {"BUHOPERBUFFER", "Буфер бухгалтерских проводок"},
    {"CALCSUM0", "Расчет себестоимости: ФИФО"},
    {"CALCSUM1", "Расчет себестоимости: по средним ценам"},
    {"CASHACTION", "История сторнирования чеков, позиций на ККМ"},
    {"CENAACTION", "История изменений цен"},
    {"CHANGECENA_H", "Акты переоценок (строки)"},
    {"CODOP", "Типовые операции бухгалтерских проводок (заголовки)"},
    {"CODOPA", "Типовые операции бухгалтерских проводок (строки)"},
    {"COMMONSETTING", "Настройка общих параметров системы"},
    {"COMMONSETTINGACTION", "История изменения <Общих параметров системы>"},
    {"COMMONVARIABLES", "Список переменных, определенных пользователем"},
    {"CONTRACTSROW", "Содержимое договоров"},
    {"DEFINEANYSPR", "Описание таблиц для вызова справочников"},
    {"DEFINESPR", "Настройка аналитических справочников"},
    {"DEFINESPRATTR", "Списов справочников атрибутов"},
    {"DEFINESPRFIELDS", "Настройка полей всех пользовательских справочников (диалоговых форм)"},
    {"DEFINESPRINANYTABLE", "Настройка дополнительных справочников"},
    {"DEL_MAIN", "Список удаленных документов"},
    {"DISCOUNTLIST", "Справочник скидок"},
    {"DOC_COPYROW", "Копия строк документа"},
    {"DOCACTION", "История изменения документов, справочников"},
    {"DOCBYCELL", "Строки документов по ячейкам"},
    {"DOCPRICE", "Заголовки распоряжений на изменение цен"},
    {"DOCPRICEROW", "Строки распоряжений на изменение цен"},
    {"EDITEDRECORD", "Список редактируемых документов"},
    {"EQUIPMENT", "Настройка внешнего оборудования"},
    {"GRUPMOVES", "Группы видов движения"},
    {"HELPCONTENT", "Содержание справочных разделов"},
    {"HELPCONTENTBYUSERS", "Содержание справочных разделов по пользователям"},
    {"IMPEXPOPER", "Настройка операций для импорта/ экспорта (устарело)"},
    {"IMPEXPSET", "Настройка параметров филиала для импорта/ экспорта"},
    {"INSERTDOC", "Список отмеченных записей"},
    {"KARTBYCELL", "Картотека по ячейкам"},
    {"KKM_KLDATA", "Данные контрольной ленты ККМ"},
    {"KKM_LIST", "Список ККМ"},
    {"LABELCATEGORY", "Настройка категорий ТМЦ"},
    {"LABELCENA", "Список цен по товарам"},
    {"LABELCODE", "Последний используемый код ТМЦ (устарело)"},
    {"LABELIN", "Сводная база поставщиков по товарам"},
    {"LABELSKIDKA", "Типы скидок на товар"},
    {"LABEL_SET", "Описание полей номенклатурного справочника (устарело)"},
    {"LISTPLUGINS", "Список загружаемых модулей"},
    {"LISTREPORTS", "Список печатных форм"},
    {"LISTSCRIPTS", "Список скриптов"},
    {"MAIN_KKMPAYLIST", "Оплата через ККМ по видам оплаты"},
    {"MODELCALC", "Описание модели калькуляции (заголовки)"},
    {"MODELCALCPARAM", "Описание модели калькуляции (строки)"},
    {"MODELCALCVALUE", "Значение модели калькуляции по документам"},
    {"MOVEBYCELL", "Документы перемещения ТМЦ по ячейкам (заголовки)"},
    {"PICLIST", "Список картинок для кнопок на главной форме программы"},
    {"PLATBANK", "Платежные поручения"},
    {"PLUCODELIST", "Список форматов экспорта на электронные весы"},
    {"PLULABEL", "Список PLU кодов на товары"},
    {"PREVIEWREPORTLIST", "Сохраненные отчеты"},
    {"PRICESET", "Настройка прайс-листов для эксопрта на ККМ (устарело)"},
    {"PROCESSESLIST", "Список процессов, требующих экслюзивного доступа"},
    {"REESTRLISTFIELDS", "Настройка дополнительной информации к документам"},
    {"REVKOMISSIONSPRLIST", "Список ревизионных комиссий"},
    {"REVKOMSET", "Настройка групп ТМЦ по ревизионным комиссиям (устарело)"},
    {"ROUNDSCHEME", "Настройка схемы округления"},
    {"SETTING", "Настройка дат актуальности системы"},
    {"SETTINGGROUP", "Разделы настроек"},
    {"SHOPS", "Группы объектов материального учета"},
    {"SKIDKASCALEBYDOCLIST", "Шкалы скидок по сумме в документе"},
    {"SKIDKASCALEBYDOCSUM", "Шкала скидок по сумме в документе (строки)"},
    {"SPECIALNOTES", "Список отметок (для автозапуска режимов после установки новых версий)"},
    {"SPRCONSTRAINTS", "Описание связей между таблицами"},
    {"SPRPRIM", "Справочник примечаний к документам"},
    {"STELLAGELIST", "Виды стеллажей по отсекам"},
    {"STELLAGEKIND", "Описание видов стеллажей"},
    {"TABLEDESCRIPTION", "Описание таблиц"},
    {"TASKS", "Виды операций на документами (справочниками)"},
    {"TEMPKART", "Врменный резерв ТМЦ"},
    {"TEMPKARTBYCELL", "Врменный резерв ТМЦ по ячейкам"},
    {"TEMPKARTBYBATCH", "Врменный резерв ТМЦ по партиям"},
    {"TREETASK", "Дерево прав"},
    {"UPGRADES", "Список успешно проведенных изменений структуры БД"},
    {"USERCONNECTION", "История соединений с БД"},
    {"USEROPERATION", "операции, совершаемые пользователями"},
    {"USERREPORTLIST", "Настройка дополнительных отчетов"},
    {"USERS", "Список пользователей"},
    {"USERSGRIDCOLUMNSETTING", "Настройка колонок таблиц по пользователям"},
    {"USERSGRIDSETTING", "Настройка внешнего вида таблиц (шрифт)"},
    {"USERSSHEETSETTING", "Описание страниц на главной форме"},
    {"ZATRAT", "Список затрат по документу"},
    {"MAIN", "Документы"},
    {"ARC_MAIN", "Архив документов"},
    {"LABELBYBATCH", "Номенклатурный справочник параллельной картотеки"},
    {"BUHBOOKS", "Список книг бухгалтерских проводок"},
    {"BUHOPER", "Бухгалтерские проводки"},
    {"BUHPLANSCHET", "План бухгалтерских счетов"},
    {"BUHPLAN", "Список планов бухгалтерских счетов"},
    {"CHANGECENA_R", "Строки актов переоценок"},
    {"CURRENCYCURS", "Справочник курсов валют"},
    {"CURRENCYLIST", "Справочник валют"},
    {"DOC", "Строки документов движения ТМЦ"},
    {"ARC_DOC", "Архив строки документов движения ТМЦ"},
    {"DOCBYBATCH", "Строки документов движения партий ТМЦ"},
    {"DOC_Z", "Строки затрат в документах движения ТМЦ"},
    {"LABELCALCULATION", "Спецификация на производство"},
    {"RESORTHEADER", "Ведомости пересортица"},
    {"RESORTROW", "Строки ведомостей пересортицы"},
    {"REVISION", "Ревизионные ведомости"},
    {"REVISION_R", "Строки ревизионной ведомости"},
    {"SPRATTR", "Справочник атрибутов"},
    {"ADDITIONREESTRDOC", "Дополнительные реестры документов "},
    {"KART", "Картотека ТМЦ"},
    {"KARTBYBATCH", "Картотека партий ТМЦ"},
    {"PLATBYDOC", "Привязка платежей к документам"},
    {"STORNOBYPLAT", "Привязка платежей к документам"},
    {"ARC_PLATBYDOC", "Архив привязки платежей к документам"},
    {"SL_IODOCUMENT", "Документы на начисления/удержания"},
    {"SL_ARCIODOCUMENT", "Архив документов на начисления/удержания"},
    {"SL_PERSONALACCOUNT", "Содержимое лицевых счетов (начисления/удержания)"},
    {"SL_EMPKARTBYSEASON", "Лицевой счет"},
    {"SL_ARCPERSONALACCOUNT", "Архив содержимого лицевых счетов (начисления/удержания)"},
    {"COMMONSPR", "Аналитический справочник"},
    {"TYPE_OPER", "Список объектов учета"},
    {"MOVES", "Список видов движения "},
    {"LABEL", "Номенклатурный справочник"},
};

// Which module a built-in link belongs to: the salary tables are described
// only where the salary module is set up, the production-cost columns of
// goods only where the calculation of production costs is on.
enum class TLinkModule { Always, Salary, ProductionCost };

// A column of a built-in table that holds ids of a reference table: one id
// ("S") or a comma list ("M").
struct TBuiltInLink {
    // Neighbouring rows with the same Table form one block: the rebuild sets the registry's
    // current table and writes its description when this name changes. Keep the rows of a table
    // together, otherwise its block is opened twice.
    const char* Table;
    const char* Field;
    // The column's caption as passed to the registry; it may be empty, as it is for IdMain of
    // BUHOPER.
    const char* RusField;
    // The same two letters are derived for user fields from their FieldType, so both sources of
    // links fill the registry alike.
    const char* Kind;
    // Passed to the registry as written here; the letter case differs between rows ("Shops" and
    // "SHOPS"), so nothing should rely on an exact match with the names in Table.
    const char* SprTable;
    // Tested before the row can open a block, so a table whose rows all belong to a module that is
    // off gets neither links nor a block description.
    TLinkModule Module;
};

// In the order they are written; the user fields go in after LABELCATEGORY.
const TBuiltInLink kBuiltInLinks[] = {
    {"MAIN", "IdType1", "Объект учета по дебету", "S", "Type_oper", TLinkModule::Always},
    {"MAIN", "IdType2", "Объект учета по кредиту", "S", "Type_oper", TLinkModule::Always},
    {"MAIN", "IdSpr1", "Аналитика по дебету", "S", "CommonSpr", TLinkModule::Always},
    {"MAIN", "IdSpr2", "Аналитика по кредиту", "S", "CommonSpr", TLinkModule::Always},
    {"MAIN", "IdMoves", "Вид движения", "S", "Moves", TLinkModule::Always},
    {"MAIN", "IdCurrency", "Валюта", "S", "CurrencyList", TLinkModule::Always},
    {"ARC_MAIN", "IdType1", "Объект учета по дебету", "S", "Type_oper", TLinkModule::Always},
    {"ARC_MAIN", "IdType2", "Объект учета по кредиту", "S", "Type_oper", TLinkModule::Always},
    {"ARC_MAIN", "IdSpr1", "Аналитика по дебету", "S", "CommonSpr", TLinkModule::Always},
    {"ARC_MAIN", "IdSpr2", "Аналитика по кредиту", "S", "CommonSpr", TLinkModule::Always},
    {"ARC_MAIN", "IdMoves", "Вид движения", "S", "Moves", TLinkModule::Always},
    {"ARC_MAIN", "IdCurrency", "Валюта", "S", "CurrencyList", TLinkModule::Always},
    {"LABELBYBATCH", "IdLabel", "Карточка ТМЦ", "S", "Label", TLinkModule::Always},
    {"BUHBOOKS", "IdBuhPlan", "План счетов", "S", "BuhPlanSchet", TLinkModule::Always},
    {"BUHOPER", "IdBook", "Книга бухгалтерских проводок", "S", "BuhBooks", TLinkModule::Always},
    {"BUHOPER", "DtSchet", "Счет по дебету", "S", "BuhPlanSchet", TLinkModule::Always},
    {"BUHOPER", "KtSchet", "Счет по кредиту", "S", "BuhPlanSchet", TLinkModule::Always},
    {"BUHOPER", "DtAnalitic", "Аналитика по дебету", "S", "CommonSpr", TLinkModule::Always},
    {"BUHOPER", "KtAnalitic", "Аналитика по кредиту", "S", "CommonSpr", TLinkModule::Always},
    {"BUHOPER", "IdMain", "", "S", "Main", TLinkModule::Always},
    {"BUHPLANSCHET", "Analitic", "Аналитический справочник", "S", "DefineSpr", TLinkModule::Always},
    {"BUHPLANSCHET", "IdBuhPlan", "План счетов", "S", "BuhPlan", TLinkModule::Always},
    {"CHANGECENA_R", "IdSection", "Секция (склад)", "S", "CommonSpr", TLinkModule::Always},
    {"CHANGECENA_R", "IdLabel", "Карточка ТМЦ", "S", "Label", TLinkModule::Always},
    {"CURRENCYCURS", "IdCurrency", "Валюта", "S", "CurrencyList", TLinkModule::Always},
    {"DOC", "IdLabel", "Карточка ТМЦ", "S", "Label", TLinkModule::Always},
    {"DOCPRICE", "ListIdShops", "Группы объектов для выбора цены", "M", "SHOPS", TLinkModule::Always},
    {"DOCPRICEROW", "IdLabel", "Карточка ТМЦ", "S", "Label", TLinkModule::Always},
    {"ARC_DOC", "IdLabel", "Карточка ТМЦ", "S", "Label", TLinkModule::Always},
    {"DOCBYBATCH", "IdLabel", "Карточка ТМЦ", "S", "Label", TLinkModule::Always},
    {"DOCBYBATCH", "IdLabelByBatch", "Карточка партии ТМЦ", "S", "LabelByBatch", TLinkModule::Always},
    {"DOC_Z", "IdZatrat", "Затраты", "S", "Zatrat", TLinkModule::Always},
    {"LABELCALCULATION", "IdLabel", "Карточка ТМЦ в составе спецификации на документ", "S", "Label", TLinkModule::Always},
    {"LABELCALCULATION", "IdLabelParent", "Карточка ТМЦ", "S", "Label", TLinkModule::Always},
    {"LABELCALCULATION", "IdSection", "Секция/ склад", "S", "CommonSpr", TLinkModule::Always},
    {"PLATBANK", "IdPlat", "Плательщик", "S", "CommonSpr", TLinkModule::Always},
    {"PLATBANK", "IdPol", "Получатель", "S", "CommonSpr", TLinkModule::Always},
    {"PLATBANK", "IdTypePlat", "Объект учета <Плательщик>", "S", "Type_oper", TLinkModule::Always},
    {"PLATBANK", "IdTypePol", "Объект учета <Получатель>", "S", "Type_oper", TLinkModule::Always},
    {"RESORTHEADER", "IdSection", "Секция (склад)", "S", "CommonSpr", TLinkModule::Always},
    {"RESORTROW", "IdLabelIn", "Карточка ТМЦ", "S", "Label", TLinkModule::Always},
    {"RESORTROW", "IdLabelOut", "Карточка ТМЦ", "S", "Label", TLinkModule::Always},
    {"RESORTROW", "IdLabelByBatchIn", "Карточка партии ТМЦ", "S", "LabelByBatch", TLinkModule::Always},
    {"RESORTROW", "IdLabelByBatchOut", "Карточка партии ТМЦ", "S", "LabelByBatch", TLinkModule::Always},
    {"REVISION", "IdSection", "Секция (склад)", "S", "CommonSpr", TLinkModule::Always},
    {"REVISION", "IdTypeOperIn", "Объект учета для формирования документов на оприходование излишков", "S", "Type_oper", TLinkModule::Always},
    {"REVISION", "IdTypeOperOut", "Объект учета для формирования документов на списание недостачи", "S", "Type_oper", TLinkModule::Always},
    {"REVISION", "IdMovesIn", "Вид движения для формирования документов на оприходование излишков", "S", "Moves", TLinkModule::Always},
    {"REVISION", "IdMovesOut", "Вид движения для формирования документов на списание недостачи", "S", "Moves", TLinkModule::Always},
    {"REVISION_R", "IdLabel", "Карточка ТМЦ", "S", "Label", TLinkModule::Always},
    {"REVISION_R", "IDREVKOM", "Справочник. Ревизионые комиссии", "S", "REVKOMISSIONSPRLIST", TLinkModule::Always},
    {"SPRATTR", "IdParent", "<Родительский> атрибут справочника атрибутов", "S", "SprAttr", TLinkModule::Always},
    {"ADDITIONREESTRDOC", "IdMoves", "Вид движения", "S", "Moves", TLinkModule::Always},
    {"ADDITIONREESTRDOC", "IdTypeOper", "Объект учета", "S", "Type_oper", TLinkModule::Always},
    {"DEFINESPR", "IdSettingGroup", "Раздел настроек", "S", "SettingGroup", TLinkModule::Always},
    {"DEFINESPRINANYTABLE", "IdSettingGroup", "Раздел настроек", "S", "SettingGroup", TLinkModule::Always},
    {"BATCHLIST", "IdSettingGroup", "Раздел настроек", "S", "SettingGroup", TLinkModule::Always},
    {"REESTRLISTFIELDS", "IdSettingGroup", "Раздел настроек", "S", "SettingGroup", TLinkModule::Always},
    {"USERREPORTLIST", "IdSettingGroup", "Раздел настроек", "S", "SettingGroup", TLinkModule::Always},
    {"LABELCATEGORY", "IdSettingGroup", "Раздел настроек", "S", "SettingGroup", TLinkModule::Always},
    {"SL_IODOCUMENT", "IdSeason", "Период расчета зарплаты", "S", "sl_SeasonList", TLinkModule::Salary},
    {"SL_IODOCUMENT", "DivisionList", "Список подразделений", "M", "sl_DivisionList", TLinkModule::Salary},
    {"SL_IODOCUMENT", "IdInOutGroup", "Группа начислений (удержаний)", "M", "sl_InOutGroupList", TLinkModule::Salary},
    {"SL_IODOCUMENT", "IdInOut", "Начисление (удержание)", "M", "sl_InOutList", TLinkModule::Salary},
    {"SL_EMPKARTBYSEASON", "IdEmployeeKart", "Карточка сотрудника", "S", "sl_EmployeeKart", TLinkModule::Salary},
    {"SL_EMPKARTBYSEASON", "IdSeason", "Период", "S", "sl_SeasonList", TLinkModule::Salary},
    {"SL_EMPKARTBYSEASON", "IdWTNorm", "График", "S", "SL_WTNORMLIST", TLinkModule::Salary},
    {"SL_PERSONALACCOUNT", "IDEMPKARTBYSEASON", "Лицевой счет сотрудника", "S", "SL_EMPKARTBYSEASON", TLinkModule::Salary},
    {"SL_PERSONALACCOUNT", "IdInOut", "Начисление (удержание)", "M", "sl_InOutList", TLinkModule::Salary},
    {"SL_PERSONALACCOUNT", "IDSHEETCOLUMN", "Колонка табеля", "S", "sl_SHEETCOLUMNList", TLinkModule::Salary},
    {"SL_PERSONALACCOUNT", "IdBuhSchet", "Счет", "S", "BuhPlanSchet", TLinkModule::Salary},
    {"SL_ARCIODOCUMENT", "IdSeason", "Период расчета зарплаты", "S", "sl_SeasonList", TLinkModule::Salary},
    {"SL_ARCIODOCUMENT", "DivisionList", "Список подразделений", "M", "sl_DivisionList", TLinkModule::Salary},
    {"SL_ARCIODOCUMENT", "IdInOutGroup", "Группа начислений (удержаний)", "M", "sl_InOutGroupList", TLinkModule::Salary},
    {"SL_ARCIODOCUMENT", "IdInOut", "Начисление (удержание)", "M", "sl_InOutList", TLinkModule::Salary},
    {"SL_ARCPERSONALACCOUNT", "IDEMPKARTBYSEASON", "Лицевой счет сотрудника", "S", "SL_ARCEMPKARTBYSEASON", TLinkModule::Salary},
    {"SL_ARCPERSONALACCOUNT", "IdInOut", "Начисление (удержание)", "M", "sl_InOutList", TLinkModule::Salary},
    {"SL_ARCPERSONALACCOUNT", "IDSHEETCOLUMN", "Колонка табеля", "M", "sl_SHEETCOLUMNList", TLinkModule::Salary},
    {"SL_ARCPERSONALACCOUNT", "IdBuhSchet", "Счет", "S", "BuhPlanSchet", TLinkModule::Salary},
    {"COMMONSPR", "Id_Type", "Аналитический справочник", "S", "DefineSpr", TLinkModule::Always},
    {"TYPE_OPER", "IdShop", "Группа объектов учета ТМЦ", "S", "Shops", TLinkModule::Always},
    {"TYPE_OPER", "Type_spr", "Аналитический справочник", "S", "DefineSpr", TLinkModule::Always},
    {"TYPE_OPER", "IdSpr", "Субъект хозяйствования", "S", "Commonspr", TLinkModule::Always},
    {"TYPE_OPER", "IDREESTRFIELDS1", "Доп. инфо в документе", "S", "REESTRLISTFIELDS", TLinkModule::Always},
    {"TYPE_OPER", "IDREESTRFIELDSINDOC1", "Доп. инфо в реестре документов", "S", "REESTRLISTFIELDS", TLinkModule::Always},
    {"TYPE_OPER", "IDREESTRFIELDS2", "Доп. инфо в документе", "S", "REESTRLISTFIELDS", TLinkModule::Always},
    {"TYPE_OPER", "IDREESTRFIELDSINDOC2", "Доп. инфо в реестре документов", "S", "REESTRLISTFIELDS", TLinkModule::Always},
    {"MOVES", "IdShop", "Группа объектов учета ТМЦ", "S", "Shops", TLinkModule::Always},
    {"MOVES", "IdTypeSection", "Объект учета ТМЦ", "S", "Type_oper", TLinkModule::Always},
    {"MOVES", "IDREESTRFIELDS", "Доп. инфо в документе", "S", "REESTRLISTFIELDS", TLinkModule::Always},
    {"MOVES", "IDREESTRFIELDSINDOC", "Доп. инфо в реестре документов", "S", "REESTRLISTFIELDS", TLinkModule::Always},
    {"LABEL", "IdCategory", "Категория ТМЦ", "S", "LabelCategory", TLinkModule::Always},
    {"LABEL", "IdStandartCosting", "Производство: Косвенные затраты", "S", "CommonSpr", TLinkModule::ProductionCost},
    {"LABEL", "IdDirectCosting", "Производство: Прямые затраты", "S", "CommonSpr", TLinkModule::ProductionCost},
};

// Must name a block of kBuiltInLinks whose last row is never filtered out by its module, because
// the user fields are written when that row has been handled. LABELCATEGORY has a single row
// marked Always, so they are written exactly once in each rebuild.
const char* const kUserFieldsAfter = "LABELCATEGORY";

// A linear search for an exact match, letter case included; a table that is not listed gives an
// empty caption.
std::string captionOf(std::string_view Table) {
    for (const TTableCaption& c : kTableCaptions)
        if (Table == c.Table) return c.Caption;
    return {};
}

// How the wait window names a table.
std::string shownName(std::string_view Table) {
    // Only for the text on screen: the registry is given the block's name unchanged.
    return Table == "SL_EMPKARTBYSEASON" ? "SL_EmpKartBySeason" : std::string(Table);
}

// The one row of a query by id (empty when none).
TSelectedRows rowById(TqxSqlConnection& Conn, const char* Sql, int Id) {
    // Sql must call its parameter IdTypeSpr whatever table it reads; the pick list and user table
    // lookups pass their own ids under that name as well.
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.ParamByName("IdTypeSpr") = qx::db::Value(Id);
    return OpenRows(q);
}

// Other attachments that work with the database now (the engine's own left out).
int otherAttachments(TqxSqlConnection& Conn) {
    // Firebird keeps the contents of its monitoring tables fixed for the length of a transaction,
    // so each call opens a new read-only one to see the attachments of this moment.
    qx::db::Transaction tx(Conn.Attachment(), {.readOnly = true});
    // The program's own attachment is left out by CURRENT_CONNECTION, and a null system flag
    // counts as an ordinary attachment. A result of 0 therefore means that nobody else is
    // connected.
    return static_cast<int>(qx::db::selectValue(Conn.Attachment(), tx,
                                                "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                                "CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0")
                                .asInt64());
}

} // namespace

// Claims the rebuild for this computer, empties SprConstraints and fills it again from two
// sources: the built-in links, walked table by table, and the user fields, inserted after one
// particular block. The table descriptions are not emptied: they are written over, and several
// tables are described more than once in a single run, so WriteTableDescription has to accept a
// table it already knows.
void TShop::RebuildSprConstraints() {
    const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    TExclusiveProcess process(*this, 1);
    // A claim that fails ends the method before anything is deleted; the user is told which
    // computer holds the process and since when.
    if (!process.Claimed()) {
        wait->HideMessage();
        const TDateTime begin = process.HolderDateBegin();
        // A start time of 0 means that none is known, and it is shown as blank instead of as a
        // formatted zero date.
        ShowError("Процедура восстановления таблицы связей на другом компьютере.\rДождитесь завершения, затем "
                  "повторите попытку\rКомпьютер: " +
                  process.HolderComputer() + "\rНачало работы: " +
                  (begin.Value == 0 ? std::string() : FormatDateTime("dd.mm.yyyy hh:nn:ss", begin)));
        return;
    }
    // From here on everything runs in the process's transaction: an error
    // rolls the whole rebuild back and reaches the caller.
    TqxSqlConnection& conn = Connection();
    // The registry object carries state between calls: AddConstraint takes no referring table but
    // works for the one last put into MainTableName. Each block and each user field therefore sets
    // that name before adding its links.
    TRelationRegistry& rel = Relation();
    // ExecSQL reports failure by returning false, so the result is turned into an exception; going
    // on would add the new links on top of the old ones.
    if (!ExecSQL("DELETE FROM SprConstraints")) throw std::runtime_error("Ошибка при очистке таблицы SprConstraints");

    wait->ShowMessage("Создание таблицы ссылок");
    // Salary tables are passed over here, because it is not yet known whether the salary module is
    // set up; they are described in the link loop if it is.
    for (const TTableCaption& c : kTableCaptions)
        if (!std::string_view(c.Table).starts_with("SL_")) rel.WriteTableDescription(c.Table, c.Caption, nullptr);

    // The hook is optional. Without it, or when it returns 0, the group is 0 and every salary row
    // of kBuiltInLinks is skipped.
    const int salaryGroup = TradeCoreServices().SalarySettingGroup ? TradeCoreServices().SalarySettingGroup() : 0;
    // Serves as a switch and as a value: -1 means production costs are off, and 0 or more is the
    // analytic type given to the two costing columns of LABEL. If the hook names accounting object
    // 7 and the Type_spr of that row is 3, both columns are registered with 3.
    int costingTypeSpr = -1;
    if (const int costing =
            TradeCoreServices().ProductionCostTypeOper ? TradeCoreServices().ProductionCostTypeOper() : 0;
        costing > 0)
        costingTypeSpr = asInt(SelectOneValue(conn.Name(), "SELECT Type_spr FROM type_oper WHERE Id = :Id",
                                              {{"Id", qx::db::Value(costing)}}));

    // Turns each stored user field that refers to something into one registry entry. A row has to
    // yield three things: the referring table, the kind of link and the referenced table. Whenever
    // one of them cannot be found the row is skipped without a message and the rebuild goes on.
    auto userFields = [&] {
        wait->ShowMessage("Создание таблицы ссылок: Настраиваемые поля");
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        // Virtual fields are left out because they have no column to hold an id; a null IsVirtual
        // counts as a real column. The order matters too: it brings the fields of one user table
        // together, which the check against previousUserTable below relies on.
        q.SetSQL("SELECT TableName,AdditionTableName,FieldType,FieldSpr,FieldName,IdTypeSpr,FieldNote FROM "
                 "DefineSprFields \nWHERE \tTableName <> 'USERREPORT' and (IsVirtual=0 or IsVirtual is null)\n"
                 "ORDER BY TableName, IdTypeSpr");
        const TSelectedRows rows = OpenRows(q);
        std::string shown, previousUserTable;
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const std::string tableName = Trim(asText(rows.Field(i, "TableName")));
            const int idTypeSpr = asInt(rows.Field(i, "IdTypeSpr"));
            // The window is updated only when the table name changes, not for every field; the
            // assignment inside the call remembers the text just shown.
            if (const std::string text = "Создание таблицы ссылок: Настраиваемые поля. " + tableName; text != shown)
                wait->ShowMessage(shown = text);
            // A filled AdditionTableName takes precedence over TableName, and then no definition
            // of a user table is looked up either.
            std::string referring = Trim(asText(rows.Field(i, "AdditionTableName")));
            if (referring.empty()) {
                // ANYTABLE is not a table but a mark that the real name stands in
                // DefineSprInAnyTable under the field's IdTypeSpr. When that row does not exist or
                // is virtual, referring stays empty and the field is dropped at the kind test
                // below.
                if (UpperCaseRus(tableName) != "ANYTABLE") {
                    referring = tableName;
                } else {
                    const TSelectedRows t =
                        rowById(conn, "SELECT * FROM DefineSprInAnyTable WHERE Id = :IdTypeSpr", idTypeSpr);
                    if (!t.Empty() && asInt(t.Field(0, "IsVirtual")) == 0) {
                        referring = Trim(asText(t.Field(0, "TableName")));
                        // Writes the description once for a run of fields of the same table: with
                        // rows for definitions 5, 5 and 6, it is written at the first 5 and again
                        // at 6 if that names another table. This happens before the field's type
                        // is looked at, so a user table without reference fields is described as
                        // well.
                        if (referring != previousUserTable)
                            rel.WriteTableDescription(referring, Trim(asText(t.Field(0, "Name"))), nullptr);
                        previousUserTable = referring;
                    }
                }
            }
            const int type = asInt(rows.Field(i, "FieldType"));
            // FieldType 2 holds one id, types 6 and 11 hold a list of ids, and other types refer
            // to nothing. So 11 gives "M", while 3 gives null and the row is skipped.
            const char* kind = type == 2 ? "S" : type == 6 || type == 11 ? "M" : nullptr;
            if (!kind || referring.empty()) continue;
            // A reference whose link was never given (the system tables'
            // fields whose reference the database does not have yet) links
            // nothing; the card of the field tells the administrator.
            if (Trim(asText(rows.Field(i, "FieldSpr"))).empty()) continue;
            // So does a link whose target was missing when it was written
            // ("2," and 0: the pick list did not exist yet).
            if (linksNothing(asText(rows.Field(i, "FieldSpr")))) continue;
            const std::string field = Trim(asText(rows.Field(i, "FieldName")));
            int sprKind = 0, sprId = 0;
            // Fills sprKind and sprId from the link text. Both start at 0, and the two tests above
            // have already removed links that are blank or lack a usable id.
            ParseFieldSprRef(asText(rows.Field(i, "FieldSpr")), field, sprKind, sprId, idTypeSpr);
            // Goods are the exception again: their link is registered without an id, while any
            // other kind needs one above 0.
            if (sprId <= 0 && sprKind != fskGoods) continue;
            std::string referenced;
            // All attribute dictionaries share one table and so do all analytic ones, so for these
            // the id passed to AddConstraint tells which dictionary is meant. Pick lists and user
            // tables have tables of their own, whose names must be read from their definition
            // rows.
            switch (sprKind) {
            case fskAttribute: referenced = "SprAttr"; break;
            case fskAnalytic: referenced = "CommonSpr"; break;
            case fskPickList: {
                const TSelectedRows t = rowById(conn, "SELECT * FROM DefineAnySpr WHERE Id = :IdTypeSpr", sprId);
                if (!t.Empty()) referenced = Trim(asText(t.Field(0, "TableName")));
                break;
            }
            case fskAnyTable: {
                const TSelectedRows t = rowById(conn, "SELECT * FROM DefineSprInAnyTable WHERE Id = :IdTypeSpr", sprId);
                // A virtual definition has no table behind it that could be referred to, so
                // referenced stays empty.
                if (!t.Empty() && asInt(t.Field(0, "IsVirtual")) == 0) referenced = Trim(asText(t.Field(0, "TableName")));
                break;
            }
            case fskGoods: referenced = "Label"; break;
            default: break;
            }
            // Catches every way the lookup can come to nothing: a kind not listed in the switch, a
            // definition that does not exist or is virtual, and a blank table name in it.
            if (referenced.empty()) continue;
            // Set for every row, since neighbouring fields may belong to different tables.
            rel.MainTableName = referring;
            // The second argument, idTypeSpr, says which definition of the referring table the
            // field belongs to; built-in links pass 0 there. sprId says the same for the
            // referenced side.
            rel.AddConstraint(field, idTypeSpr, nullptr, Trim(asText(rows.Field(i, "FieldNote"))), kind, sprId,
                              referenced);
        }
    };

    // The table whose rows are being written. It starts empty, so the first row that is kept
    // always opens a block.
    std::string block;
    bool salaryStarted = false;
    // MAIN shows the path: its first row opens the block, sets MainTableName and writes the
    // description, then each of its six rows adds one link; the first row of ARC_MAIN opens the
    // next block.
    for (size_t i = 0; i < std::size(kBuiltInLinks); ++i) {
        const TBuiltInLink& link = kBuiltInLinks[i];
        // Filtering comes before the block test, so with the salary module off no "SL_" table
        // becomes the current table and none is described.
        if (link.Module == TLinkModule::Salary && salaryGroup <= 0) continue;
        // Drops only the two costing columns. The LABEL block itself is still opened by its
        // IdCategory row, which is always kept.
        if (link.Module == TLinkModule::ProductionCost && costingTypeSpr < 0) continue;
        if (link.Table != block) {
            block = link.Table;
            // At the first salary row that is kept, all "SL_" tables are described at once,
            // including SL_ARCEMPKARTBYSEASON's neighbours that head blocks only later on; the
            // flag keeps this from repeating at each of those blocks.
            if (link.Module == TLinkModule::Salary && !salaryStarted) {
                salaryStarted = true;
                wait->ShowMessage("Создание таблицы ссылок: ЗАРПЛАТА");
                for (const TTableCaption& c : kTableCaptions)
                    if (std::string_view(c.Table).starts_with("SL_"))
                        rel.WriteTableDescription(c.Table, c.Caption, nullptr);
            }
            wait->ShowMessage("Создание таблицы ссылок: " + shownName(block));
            rel.MainTableName = block;
            rel.WriteTableDescription(block, captionOf(block), nullptr);
        }
        // The costing columns point into CommonSpr, which holds analytics of many types, so they
        // carry the type found above; the other built-in links pass 0.
        rel.AddConstraint(link.Field, 0, nullptr, link.RusField, link.Kind,
                          link.Module == TLinkModule::ProductionCost ? costingTypeSpr : 0, link.SprTable);
        // Looks at the next row of the array, not at the next row that will be kept: LABELCATEGORY
        // ends here even when the salary rows after it are skipped. Testing for the last row first
        // keeps the index i + 1 inside the array.
        const bool blockEnds = i + 1 == std::size(kBuiltInLinks) || block != kBuiltInLinks[i + 1].Table;
        // The user fields change MainTableName, so they may run only between blocks: the next
        // block sets the name again before its first link. Calling them in the middle of a block
        // would attach its remaining columns to the wrong table.
        if (blockEnds && block == kUserFieldsAfter) userFields();
    }
    process.Commit();
    wait->HideMessage();
}

// Compares each table's id generator with the largest Id in the table. One that lags behind is
// always raised; one that runs ahead is lowered only with LowerToo and only while no other
// attachment exists. With a largest Id of 120, a generator at 57 is set to 121 and one at 130 is
// lowered to 120; one at 120 is left as it is.
void TShop::RestoreGenerators(bool LowerToo) {
    const std::string caption = "Восстановление значений генераторов ID";
    const TDateTime start = TDateTime::now();
    TqxSqlConnection& conn = Connection();
    TGenId& gen = idGenerator();

    std::vector<std::string> protocol;
    bool lowerRefused = false;
    {
        // The inner block ends the life of the progress window before the results are logged and
        // shown.
        const std::unique_ptr<TShopProgress> progress = ShopScreen().Progress(
            {.Caption = caption, .Msg = "%D таблиц из %D ", .StepTimeRefresh = 3, .StepPositionRefresh = 1, .Lines = {""}});
        const std::vector<std::string> tables = CatalogueTableNames(conn, false);
        progress->SetMaxValue(static_cast<int>(tables.size()));
        for (const std::string& table : tables) {
            progress->SetLines({table});
            progress->UpdateText();
            // Advanced before the table is examined, so tables that are skipped or fail count as
            // well and the bar still reaches its end.
            progress->SetPosition(progress->Position() + 1);
            try {
                int length = 0;
                // The length is not used. The call comes first because the next line reads the
                // type of the column from fieldTypeCache_, under a key such as "MAIN_ID".
                GetFieldLength(table, "Id", length);
                // Only an Id column recorded with type "N" goes on; for any other table no
                // generator value is taken or changed.
                if (fieldTypeCache_->GetString(UpperCaseRus(table) + "_ID") != "N") continue;
                // The floor of 0 keeps negative ids from pulling the target below zero: a largest
                // Id of -5 counts as 0.
                const int64_t max = std::max<int64_t>(
                    0, SelectOneValue(conn.Name(), "SELECT Max(Id) AS MaxId FROM " + CheckedTableName(conn, table))
                           .asInt64());
                // Reading the generator takes a value of it, as taking an id does.
                const int g = gen.NextId(table);
                // Builds the line of the protocol from the value just taken (g) and the value
                // about to be set.
                auto line = [&](int64_t set) {
                    return "Таблица " + table + ". Значение генератора было: " + std::to_string(g) +
                           ". Установлено: " + std::to_string(set);
                };
                // The generator is behind: ids it gave out from here on could collide with
                // existing rows, so it is moved past the largest Id, regardless of LowerToo and of
                // other users.
                if (g < max) {
                    protocol.push_back(line(max + 1));
                    gen.SetGenerator(table, static_cast<int>(max + 1));
                } else if (LowerToo && g > max) {
                    // Ids handed out to a workstation that is still working
                    // must never be handed out again.
                    if (otherAttachments(conn) > 0) {
                        // The attachments are counted anew for each table that would be lowered,
                        // since somebody may connect during the run. The flag gathers all refusals
                        // into one closing line instead of one line for each table.
                        lowerRefused = true;
                        continue;
                    }
                    // Set to the largest Id itself, not one above it, so that the next id taken
                    // follows directly after the existing rows.
                    protocol.push_back(line(max));
                    gen.SetGenerator(table, static_cast<int>(max));
                }
            } catch (...) {
                // A table that cannot be examined keeps its generator.
            }
        }
        progress->Close();
    }
    if (lowerRefused)
        protocol.push_back("Генераторы, опережающие наибольший Id, не уменьшены: с базой данных работают другие "
                           "подключения");
    // The run is logged even when no generator was changed, with its start and end times; the memo
    // appears only when there is something to report.
    WriteBaseAction(377, caption, start, TDateTime::now(), &protocol, IdOwnerBase);
    if (!protocol.empty()) ShowInfoMemo(protocol, caption);
}
