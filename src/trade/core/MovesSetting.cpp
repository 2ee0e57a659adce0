#include "trade/core/MovesSetting.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "platform/db/SqlText.h"
#include "trade/core/SettingsRows.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <cctype>
#include <charconv>

namespace {

using qx::db::Value;
using K = TMovesOptionKind;

std::string movesText(const Value& v) { return v.isNull() ? std::string() : v.asString(); }

// A whole number, blanks around it allowed; nothing else.
std::optional<int64_t> wholeNumber(std::string_view Text) {
    const std::string t = Trim(Text);
    if (t.empty()) return std::nullopt;
    int64_t v = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return v;
}

} // namespace

TSqlCondition BuildMovesListSql(const TMovesListFilter& Filter) {
    TSqlCondition result;
    std::vector<std::string> conditions;
    if (!Filter.Search.empty()) {
        TSqlCondition search = GetSearchString("Upper(Name)", UpperCaseRus(Filter.Search));
        if (!search.Empty()) {
            conditions.push_back(search.Text);
            result.Params = search.Params;
        }
    }
    auto add = [&](int value, const char* text, const char* param) {
        if (value <= 0) return;
        conditions.push_back(std::string(text) + ":" + param);
        result.Params.push_back({param, Value(value)});
    };
    add(Filter.IdTypeSection, " IdTypeSection = ", "FilterIdTypeSection");
    add(Filter.IdSettingGroup, " IdSettingGroup = ", "FilterIdSettingGroup");
    add(Filter.Nomer, " Nomer = ", "FilterNomer");
    if (Filter.HideClosed) conditions.push_back(" Status >= 0");
    result.Text = "SELECT Moves.* \nFROM Moves \n";
    if (!conditions.empty()) {
        result.Text += "WHERE ";
        for (size_t i = 0; i < conditions.size(); ++i) result.Text += (i ? " AND " : "") + conditions[i];
        result.Text += "\n";
    }
    // The sort field is one of the grid's own columns, not typed text.
    result.Text += "ORDER BY " + (Filter.SortField.empty() ? std::string("Name") : Filter.SortField);
    return result;
}

// ---- options ---------------------------------------------------------------------------------------

const std::vector<TMovesOption>& MovesOptions() {
    static const std::vector<TMovesOption> options = {
        // "Общие"
        {"Общие", "SHOWCURRENCYSPR", K::YesNoOn, "Вызывать справочник курсов валют"},
        {"Общие", "DOCCHAINLIST", K::IdList, "Перечень допустимых цепочек"},
        {"Общие", "UNIONDOCROWBEFORESAVE", K::Flag,
         "Объединять одинаковые строки ТМЦ перед сохранением нового документа"},
        // "Интерфейс"
        {"Интерфейс", "DATEDOCCAPTION", K::Text, "Дата документа"},
        {"Интерфейс", "INPUTBUDGETINFO", K::Flag, "Бюджетирование"},
        {"Интерфейс", "ISINPUTALCOHOL", K::Flag, "Вводить информацию для алкогольной декларации"},
        {"Интерфейс", "SHOWPRETENSION", K::Flag, "Показывать документ \"Претензия\""},
        {"Интерфейс", "BEGINNEWDOCFROMPI", K::Flag, "Начинать ввод документа с пакетного ввода"},
        {"Интерфейс", "SECTIONLIST", K::IdList,
         "Перечень допустимых складов для формирования документа. Если не указаны - то нет ограничений"},
        {"Интерфейс", "SECTIONCODEDEFAULT", K::Text, "Код секции по умолчанию"},
        {"Интерфейс", "ASKFILTRINREESTR", K::Flag, "Спрашивать фильтр при загрузке реестра документов"},
        {"Интерфейс", "RUNSCRIPTAFTERSAVEDOC", K::ScriptId, "После сохранения документа выполнить скрипт"},
        {"Интерфейс", "RUNSCRIPTAFTERPAY", K::ScriptId, "После оплаты документа выполнить скрипт"},
        {"Интерфейс", "RUNSCRIPTBEFORECHANGESTATUS", K::ScriptId, "Перед изменением статуса выполнить скрипт"},
        {"Интерфейс", "FIELDSFORSUMMINREESTR", K::Text, "Поля для суммирования отмеченных записей реестра"},
        // "Цены"
        {"Цены", "CENA1ROUNDSCHEME", K::RecordId, "Схема округления"},
        {"Цены", "PRICE1FIELDNAME", K::FieldName, "Имя поля процедуры"},
        {"Цены", "RESTRICTZEROCENA1", K::Flag, "Запрет нулевых цен"},
        {"Цены", "RECALCCENAINCOPYDOC", K::Flag, "Пересчет цен при копировании документа"},
        {"Цены", "ALWAYSCHANGECENAFORCATEGORY", K::IdList, "Всегда разрешено изменять цены  для категорий ТМЦ:"},
        {"Цены", "USECUSTOMDOCROWDIALOGFORCATEGORY", K::IdList,
         "Использовать диалог FastScript для калькуляции цены для категорий ТМЦ:"},
        {"Цены", "ISUSECURRENTCENA_R", K::Flag,
         "Проставлять текущую учетную цену при формировании накладной по заказу"},
        {"Цены", "ISGETCENAFORZEROCENAPRICE", K::Flag,
         "Если цена прайса равна 0, заполнять doc.cenaprice значением из doc.cena"},
        // "Цена розничная"
        {"Цена розничная", "CENA2ROUNDSCHEME", K::RecordId, "Схема округления"},
        {"Цена розничная", "PRICE2FIELDNAME", K::FieldName, "Имя поля процедуры"},
        {"Цена розничная", "RESTRICTZEROCENA2", K::Flag, "Запрет нулевых цен"},
        {"Цена розничная", "NACENKANAME", K::Text, "% наценки"},
        {"Цена розничная", "SUMMA_NACNAME", K::Text, "Сумма наценки"},
        {"Цена розничная", "SUMMA_ALLNAME", K::Text, "Сумма всего"},
        {"Цена розничная", "SUMMA_NAME", K::Text, "Сумма"},
        {"Цена розничная", "NOTSHOWNAC", K::TrueFalse, "% наценки"},
        {"Цена розничная", "NOTSHOWSUMMA_NAC", K::TrueFalse, "Сумма наценки"},
        {"Цена розничная", "NOTSHOWSUMMA_ALL", K::TrueFalse, "Сумма всего"},
        {"Цена розничная", "NOTSHOWSUMMA", K::TrueFalse, "Сумма"},
        {"Цена розничная", "APPLYDISCOUNTALLCENA", K::YesNo, "Применять скидку (наценку) к обеим ценам одновременно  "},
        // "Расчет цен и скидки"
        {"Расчет цен и скидки", "SHOPLISTINRECALCPRICE", K::IdList, "Перечень групп объектов учета "},
        {"Расчет цен и скидки", "USEQUAXELBONUS", K::YesNo, "Использовать систему \"QuaxelBonus\""},
        {"Расчет цен и скидки", "USEQUAXELBONUSLOCAL", K::YesNo, "Локальная база карт"},
        {"Расчет цен и скидки", "SAVECENATOCENAFORBONUS", K::Flag, "Исправленную цену сохранять при расчете скидки"},
        {"Расчет цен и скидки", "SAVECENAPRICEWUSENACENKA", K::Flag, "Сохранять при расчете цену прайса"},
        {"Расчет цен и скидки", "SKIDKAFROMSPRFIELDNAME", K::FieldName, "Поле справочника с процентом скидки", {},
         "COMMONSPR"},
        {"Расчет цен и скидки", "DISCOUNTLIST", K::IdList, "Перечень допустимых скидок"},
        {"Расчет цен и скидки", "LISTTYPECENAFORSELECT", K::TokenList, "Перечень цен"},
        {"Расчет цен и скидки", "PDISCOUNTNOTRECALCROW", K::YesNo,
         "Переменная PercentDiscount не перерасчитывает цену в строках"},
        {"Расчет цен и скидки", "SHOWCOLUMNSKIDKABYROW", K::YesNo, "Выводить столбец \"Скидка по строке\""},
        {"Расчет цен и скидки", "KINROUNDSUMMADOC", K::Index, "Округлять сумму документа до",
         {"Не округлять", "До   5 копеек", "До 10 копеек", "До 50 копеек", "До 1 рубля", "До 10 рублей"}},
        // "Возврат"
        {"Возврат", "BACKTYPEOFSROK", K::IndexFirstRemoved, "Ограничение по дате документа",
         {"Не ограничивать документы по дате", "Фиксированное количество дней",
          "Количество дней из справочника поставщика (покупателей)", "Количество дней из карточки товара"}},
        {"Возврат", "BACKCOUNTDAY", K::Count, "Показывать документы за последние "},
        {"Возврат", "BACKFIELDNAME", K::FieldName, "Название поля"},
        {"Возврат", "RESTRICTSELECTLABELONBACKDOC", K::YesNo, "Запрещен поиск товара (ввод только по документам)"},
        {"Возврат", "SHOWPLATBYDOCDIALOG", K::YesNo, "Вызывать диалог разноски платежа после сохранения документа"},
        // "Налоги"
        {"Налоги", "CHANGECENAIFOUTNP", K::Flag, "Уменьшать цену в случае документа без НСП"},
        {"Налоги", "GETNDSFROMCORRANALIT", K::Flag, "Условия применения НДС брать из справочника контрагентов"},
        // "Пакетный ввод"
        {"Пакетный ввод", "SHOWDOCROWINDOCLARGEKART", K::Flag, "Показывать строки документа"},
        {"Пакетный ввод", "LABELFILTERTEXT", K::Condition,
         "Дополнительное условие фильтра для номенклатурного справочника: "},
        {"Пакетный ввод", "SHOWKOLTEKWITHTEMPKART", K::Flag,
         "Показывать остаток с учетом резерва товара по документам-черновикам"},
        {"Пакетный ввод", "USEAUTOSELECTBYBARCODE", K::Index, "Способ добавления ТМЦ сканером штриховых кодов:",
         {"Не использовать автоввод по штрих-коду", "Использовать автоввод по штрих-коду",
          "Использовать автоввод по штрих-коду, всегда добавляя новую позицию",
          "Использовать автоввод по штрих-коду, добавляя новую позицию при смене товара"}},
        {"Пакетный ввод", "USERESTRICTKPM", K::Flag, "Применить Режим ограничения КПМ"},
        {"Пакетный ввод", "USEQUICKINPUT", K::Flag, "Использовать режим \"Быстрый ввод\""},
        {"Пакетный ввод", "ASKCHANGEINQUICKINPUT", K::Flag,
         "Всегда выводить диалог ввода сдачи в режиме \"Быстрый ввод\""},
        {"Пакетный ввод", "AUTOEXITINQUICKINPUT", K::Flag,
         "Выходить из режима \"Быстрый ввод\" после сохранения документа"},
        {"Пакетный ввод", "INHIBITCHANGECENAINPOCKET", K::YesNo, "Запрет изменения цены в режиме пакетного ввода"},
        {"Пакетный ввод", "SHOWCENAPRICEWITHDISCOUNT", K::YesNo, "Показывать цену с учетом % скидки "},
        {"Пакетный ввод", "CENAROUNDSCHEME", K::RecordId, "Алгоритм округления цены:"},
        {"Пакетный ввод", "ISAUTOPACKETVVOD", K::Flag, "Автоматически вызывать пакетный ввод в новом документе"},
        {"Пакетный ввод", "SHOWZEROQUANTITY", K::Flag, "Показывать нулевые остатки"},
        {"Пакетный ввод", "USECUSTOMERDISPLAY", K::YesNo,
         "Выводить на дисплей покупателя информацию при несистемной функции печати чека"},
        {"Пакетный ввод", "BARCODEFIELDNAMEFORSEARCH", K::FieldName,
         "Поле в таблице Label для поиска товара по штриховому коду", {}, "LABEL"},
        {"Пакетный ввод", "CATEGORYFORALWAYSADDITEMINDOC", K::IdList,
         "Список категорий ТМЦ для которых всегда добавлять новую строку в документ"},
        {"Пакетный ввод", "DOCLARGEKARTDBLCLICKINKARTASSPACE", K::Flag,
         "Добавление строки в документ по двойному щелчку мыши"},
        {"Пакетный ввод", "DOCLARGEKARTGROUPPANEL", K::Index, "Панель групп ТМЦ:",
         {"Не показывать", "Один вертикальный ряд кнопок", "Два вертикальных ряда кнопок (порядок кнопок по вертикали)",
          "Два вертикальных ряда кнопок (порядок кнопок по горизонтали)", "Дерево групп"}},
        {"Пакетный ввод", "PRICEPROCEDURENAME", K::FieldName, "Имя процедуры для расчета цены"},
        {"Пакетный ввод", "IDSCRIPTINLARGEKART", K::ScriptId, "Скрипт на кнопке в пакетном вводе"},
        {"Пакетный ввод", "IDSCRIPTINLARGEKART2", K::ScriptId, "Скрипт на кнопке №2 в пакетном вводе"},
        // "Количество"
        {"Количество", "LETREDKOL", K::Decimal, "Разрешены не более"},
        {"Количество", "SHOWCELL", K::Index, "Отображение мест хранения в спецификации накладной",
         {"Не показывать места хранения", "Показывать места хранения из DocByCell",
          "Показывать места хранения из KartByCell"}},
        {"Количество", "AUTOEDITDOCBYCELL", K::FlagInt, "Авто-редактирование мест хранения при добавлении позиции"},
        {"Количество", "AUTOEDITDOCBYCELL2", K::FlagInt, "Авто-редактирование мест хранения при уменьшении количества"},
        {"Количество", "ZEROQUANTITY", K::FlagInt, "Документы без количества"},
        {"Количество", "RESERVATHOUR", K::FlagInt, "Заказ на несколько часов"},
        {"Количество", "RESERVATHOURTIME", K::Time, "час:мин"},
        {"Количество", "AUTOPRESSBUTTONOK", K::FlagInt, "Автоматически нажимать на кнопку \"OK\""},
        {"Количество", "NOUSELARGEED", K::InverseFlag, "Вводить пачки"},
        {"Количество", "KOLFONTSIZE", K::CountPositive, "Размер шрифта в форме ввода количества"},
        {"Количество", "DEFAULTKOL", K::Decimal, "Количество по умолчанию"},
        // "Документы на основании ..."
        {"Документы на основании ...", "DOUSE", K::Flag, "Формировать документы на основании ..."},
        {"Документы на основании ...", "DOBACK", K::Flag, "Список документов на основе обратной корреспондеции"},
        {"Документы на основании ...", "DOONLY", K::Flag, "Отгрузка только на основании ранее выписанных документов"},
        {"Документы на основании ...", "DOKOLLIMIT", K::Flag, "Ограниченное количество"},
        {"Документы на основании ...", "DODATELIMIT", K::IndexFirstRemoved, "Ограничение по дате документа",
         {"Не ограничивать документы по дате", "Фиксированное количество дней",
          "Количество дней из справочника поставщика (покупателей)", "Количество дней из карточки товара"}},
        {"Документы на основании ...", "DODAYCOUNT", K::CountPositive, "Показывать документы за последние "},
        {"Документы на основании ...", "DODAYCOUNTFIELDNAME", K::FieldName, "Название поля"},
        {"Документы на основании ...", "DOFIELDNAMESUFFIKS", K::FieldName, "Суффикс названия поля данных"},
        {"Документы на основании ...", "DOKEY", K::ShortCut, "Клавиша для вызова режима"},
        {"Документы на основании ...", "DONAME", K::Text, "Подпись к пункту меню"},
        {"Документы на основании ...", "DOPRIM", K::Text, "Примечание"},
        // "Итоги"
        {"Итоги", "ITOGKOL1", K::Flag, "Количество по документу в \"штуках\""},
        {"Итоги", "ITOGKOL2", K::Flag, "Количество по документу в \"пачках\""},
        {"Итоги", "ITOGSUMMANDS", K::Flag, "Сумма НДС"},
        {"Итоги", "ITOGWEIGHT", K::Flag, "Вес, умноженный на ..."},
        {"Итоги", "ITOGWEIGHTKOEF", K::Decimal,
         "Коэффициент перевода веса товара (например, перевод из кг в г или наоборот)"},
        {"Итоги", "ITOGVOLUME", K::Flag, "Объем товара"},
        // "ККМ"
        {"ККМ", "KKM_NOTDEL", K::Text, "Формула номера  отдела в чеке"},
        {"ККМ", "KKM_DONTCHANGEDOC", K::Flag, "Запрет изменять документы, проведенные на ККМ"},
        {"ККМ", "KKM_REGISTERONLYSUMMA", K::Flag, "Регистрировать в ФП и ЭКЛЗ только общую сумму по документу"},
        {"ККМ", "KKM_SHORTCHECK", K::Flag, "\"Короткий чек\""},
        {"ККМ", "KKMPRINTCOMPRESSEDCHECK", K::Flag, "Печатать \"сжатый по товарам\" чек"},
        {"ККМ", "KKM_PRINTONLYSUMMA", K::Flag, "Печатать только общую сумму по документу без перечня товаров"},
        {"ККМ", "KKM_PRINTCHECKAFTERCLOSE", K::Flag, "Печатать чек только после его закрытия"},
        {"ККМ", "KKM_PRINTBARCODEID", K::Flag, "Печатать штрихкод с Id чека"},
        {"ККМ", "KKM_PRINTRATES", K::IndexFirstRemoved, "Печать налогов в чеке",
         {"Не печатать налоги", "Печатать после каждой строки ", "Печатать в конце чека"}},
        {"ККМ", "KKM_RATESFORMULA", K::MultiLine, "Формула строки налогов в чеке"},
        {"ККМ", "KKM_PAYLIST", K::IdList, "Перечень допустимых видов оплат "},
        {"ККМ", "KKM_WRITEPAYLISTBYDOC", K::Flag, "Регистрировать виды оплат по документу"},
        {"ККМ", "KKM_CHEKPRINTFORMS", K::IdList, "Выбрать печатные формы печати чека на ККМ"},
        {"ККМ", "KKM_ISSYSTEMPAYFORM", K::Flag, "Системный диалог запроса оплаты"},
        {"ККМ", "USEPRINTQUEUE", K::Flag, "Печатать чеки через очередь печати "},
        {"ККМ", "CASHACTION", K::IndexFirstRemoved, "Регистрировать сторно в CashAction",
         {"Только при печати на ККМ", "Всегда регистрировать", "Никогда не регистрировать"}},
        {"ККМ", "RUNSCRIPTBEFOREINPUTMONEY", K::ScriptId,
         "Перед вводом оплаты выполнять скрипт (расчет скидки, дисконтные карты и т.п.)"},
        {"ККМ", "RUNSCRIPTBEFORESHOWINPUTMONEY", K::ScriptId,
         "При смене фокуса в форме ввода оплаты выполнять скрипт (контроль видов оплат)"},
        {"ККМ", "SPLITDOCBYIDSUBJECT", K::Flag, "Делить документ на несколько по Label.IdOwner (в карточке товара)"},
    };
    return options;
}

const TMovesOption* FindMovesOption(std::string_view Key) {
    for (const TMovesOption& o : MovesOptions())
        if (UpperCaseRus(o.Key) == UpperCaseRus(Key)) return &o;
    return nullptr;
}

std::string ReadMovesOption(const TOptionLines& Options, const TMovesOption& Option) {
    const std::string_view key = Option.Key;
    switch (Option.Kind) {
    case K::Flag: return Options.ReadFlag(key) ? "1" : "0";
    case K::YesNo: return Options.ReadYesNo(key) ? "1" : "0";
    case K::YesNoOn: return Options.ReadYesNo(key, true) ? "1" : "0";
    case K::TrueFalse: return Options.ReadTrueFalse(key) ? "1" : "0";
    case K::Index:
    case K::IndexFirstRemoved: {
        const int i = Options.ReadIndex(key);
        return std::to_string(i < 0 || i >= int(Option.Items.size()) ? 0 : i);
    }
    case K::Count: return std::to_string(Options.ReadCount(key));
    case K::Decimal: return Options.Read(key);
    case K::RecordId: return std::to_string(Options.ReadRecordId(key, 0));
    case K::ScriptId: return std::to_string(Options.ReadRecordId(key, -1));
    case K::IdList: return Options.ReadIdList(key);
    case K::TokenList: return Options.ReadTokenList(key);
    case K::Text:
    case K::FieldName:
    case K::Condition: return Options.ReadText(key);
    case K::FlagInt: return StrToIntSafe(Options.Read(key)) > 0 ? "1" : "0";
    case K::InverseFlag: return Options.ReadFlag(key) ? "0" : "1";
    case K::CountPositive: return std::to_string(std::max(0, Options.ReadCount(key)));
    case K::Time: return Options.Has(key) ? Options.Read(key) : "00:00";
    case K::ShortCut: return Options.ReadShortCut(key) ? Options.Read(key) : "";
    case K::MultiLine: {
        std::string text;
        for (const std::string& line : Options.ReadMultiLine(key)) text += (text.empty() ? "" : "\n") + line;
        return text;
    }
    }
    return {};
}

void WriteMovesOption(TOptionLines& Options, const TMovesOption& Option, std::string_view Value) {
    const std::string_view key = Option.Key;
    const bool on = Trim(Value) == "1";
    switch (Option.Kind) {
    case K::Flag: Options.SetFlag(key, on); return;
    case K::YesNo:
    case K::YesNoOn: Options.SetYesNo(key, on); return;
    case K::TrueFalse: Options.SetTrueFalse(key, on); return;
    case K::Index: Options.SetIndex(key, std::max(0, StrToIntSafe(Value))); return;
    case K::IndexFirstRemoved: Options.SetIndexFirstRemoved(key, StrToIntSafe(Value)); return;
    case K::Count: Options.SetCount(key, StrToIntSafe(Value), true); return;
    case K::Decimal: Options.SetDecimal(key, StrToFloatSafe(Value)); return;
    case K::RecordId:
    case K::ScriptId: Options.SetRecordId(key, StrToIntSafe(Value)); return;
    case K::IdList: {
        std::vector<int> ids;
        for (const std::string& part : SplitText(Value, ','))
            if (const int id = StrToIntSafe(Trim(part)); id != 0) ids.push_back(id);
        Options.SetIdList(key, ids);
        return;
    }
    case K::TokenList: {
        std::vector<std::string> tokens;
        for (const std::string& part : SplitText(Value, ','))
            if (!Trim(part).empty()) tokens.push_back(UpperCaseRus(Trim(part)));
        Options.SetTokenList(key, tokens);
        return;
    }
    case K::Text:
    case K::FieldName:
    case K::Condition: Options.SetText(key, Trim(Value)); return;
    case K::FlagInt: Options.SetFlag(key, on); return;
    case K::InverseFlag: Options.SetFlag(key, !on); return;
    case K::CountPositive: Options.SetCount(key, std::max(0, StrToIntSafe(Value))); return;
    case K::Time: Options.SetTime(key, Trim(Value)); return;
    case K::ShortCut:
        Options.SetText(key, Trim(Value));
        if (Options.Has(key) && Options.ReadShortCut(key) == 0) Options.Remove(key);
        return;
    case K::MultiLine: {
        std::vector<std::string> lines;
        for (const std::string& line : SplitText(Value, '\n'))
            if (!line.empty() || !lines.empty()) lines.push_back(line);
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        Options.SetMultiLine(key, lines);
        return;
    }
    }
}

bool HasAdministratorRight(TShop& Shop) { return Shop.User && Shop.User->HasRight(3, AdministratorRightCode); }

bool CheckMovesOptionValue(TShop& Shop, const TMovesOption& Option, std::string_view Value, std::string& Error) {
    Error.clear();
    if (Option.Kind != K::FieldName && Option.Kind != K::Condition) return true;
    const std::string value = Trim(Value);
    // The names the program itself puts in for an empty field are its own.
    const bool ownDefault = (Option.Key == "DOFIELDNAMESUFFIKS" && value == "DocOsn") ||
                            (Option.Key == "DODAYCOUNTFIELDNAME" && value == "DODAYCOUNT") ||
                            (Option.Key == "BACKFIELDNAME" && value == "BACKCOUNTDAYS");
    if (ownDefault) return true;
    if (!HasAdministratorRight(Shop)) {
        Error = "Настройку <" + Option.Caption + "> может изменять только администратор";
        return false;
    }
    if (value.empty()) return true;
    if (Option.Kind == K::Condition) {
        // The condition stands inside a statement of its own: it may not end
        // that statement or hide the rest of it.
        if (value.find(';') != std::string::npos || value.find("--") != std::string::npos ||
            value.find("/*") != std::string::npos) {
            Error = "Условие <" + Option.Caption + "> не должно содержать \";\" и комментариев";
            return false;
        }
        return true;
    }
    std::string name = value;
    // The bar-code search field may name the goods table's alias.
    if (Option.Key == "BARCODEFIELDNAMEFORSEARCH" && UpperCaseRus(name.substr(0, 2)) == "L.") name = name.substr(2);
    if (!qx::db::isPlainIdentifier(name)) {
        Error = "Недопустимое имя поля <" + value + ">";
        return false;
    }
    if (!Option.Table.empty()) {
        try {
            CheckedFieldName(Shop.Connection(), Option.Table, name);
        } catch (const std::exception&) {
            Error = "Поле <" + value + "> не найдено в таблице " + Option.Table;
            return false;
        }
    }
    return true;
}

// ---- a save -------------------------------------------------------------------------------------

namespace {

// The documents of a kind, counted in the transaction Tx.
int documentsOfKind(qx::db::Transaction& Tx, int Id) {
    return qx::db::intOf(qx::db::selectValue(Tx.attachment(), Tx, "SELECT COUNT(*) FROM Main WHERE IdMoves = :IdMoves",
                                             {{"IdMoves", Value(Id)}}));
}

std::string documentsRefuseDeletion(int Count) {
    return "Найдено " + std::to_string(Count) + " документов по этому виду движения. Удаление невозможно";
}

} // namespace

std::vector<std::string> GuardMovesKeyValues(TShop& Shop, int Id, const TMovesKeyValues& Remembered,
                                             TMovesKeyValues& Values) {
    std::vector<std::string> messages;
    if (Id <= 0) return messages;
    const bool changed = Remembered.IdTypeSection != Values.IdTypeSection ||
                         Remembered.IsInvoice != Values.IsInvoice || Remembered.TypeMove != Values.TypeMove;
    if (!changed) return messages;
    // Counted where the kind is written, its row held against another
    // save of the kind: a first document another workstation committed
    // after the window read the kind counts. One still being written is not
    // seen: the writers of documents take no lock of their kind.
    TqxSqlConnection& conn = Shop.Connection();
    LockRowById(conn, "Moves", Id, "Id");
    const int count = documentsOfKind(conn.Transaction(conn.GlobalTransDesc.TransactionID), Id);
    if (count <= 0) return messages;
    const std::string head = "Внимание !!! По текущему виду движения сформировано " + std::to_string(count) +
                             " документов. ";
    if (Remembered.IdTypeSection != Values.IdTypeSection) {
        Values.IdTypeSection = Remembered.IdTypeSection;
        messages.push_back(head + "Нельзя изменять тип склада");
    }
    if (Remembered.IsInvoice != Values.IsInvoice) {
        Values.IsInvoice = Remembered.IsInvoice;
        messages.push_back(head + "Нельзя изменять тип движения (Заказ/ накладная)");
    }
    if (Remembered.TypeMove != Values.TypeMove) {
        Values.TypeMove = Remembered.TypeMove;
        messages.push_back(head + "Нельзя изменять вид движения (приход/ расход)");
    }
    return messages;
}

// ---- deletion ----------------------------------------------------------------------------------------

bool CheckMovesForDelete(TShop& Shop, int Id, std::string& Reason) {
    Reason.clear();
    if (Id <= 0) return false;
    const int count = qx::db::intOf(SelectOneValue(MainConnectionName, "SELECT COUNT(*) AS cnt FROM Main WHERE IdMoves = :IdMoves",
                                           {{"IdMoves", Value(Id)}}));
    if (count > 0) {
        Reason = documentsRefuseDeletion(count);
        return false;
    }
    std::string text;
    if (Shop.Relation().CanDelete("Moves", Id, text, 0)) return true;
    Reason = "Нельзя удалять запись: " + text;
    return false;
}

bool DeleteMoves(TShop& Shop, int Id, std::string& Error) {
    const int idRights = qx::db::intOf(SelectOneValue(MainConnectionName, "SELECT IdRights FROM Moves WHERE Id = :Id",
                                              {{"Id", Value(Id)}}));
    try {
        OwnTransaction t(Shop.Connection());
        // The check was made before the question: a first document another
        // workstation committed since keeps the kind.
        qx::db::Statement del(t.att(),
                              "DELETE FROM Moves WHERE Id = :Id AND NOT EXISTS (SELECT 1 FROM Main WHERE IdMoves = :Id)");
        del.set("Id", Id);
        if (del.execute(t.tx()) == 0) {
            if (const int count = documentsOfKind(t.tx(), Id); count > 0) {
                Error = documentsRefuseDeletion(count);
                return false;
            }
        }
        t.commit();
    } catch (const std::exception& e) {
        Error = "Ошибка при записи данных: <" + std::string(e.what()) + ">";
        return false;
    }
    // A group left behind would hand its grants to nobody; its number stays
    // claimed, so a later kind never inherits them.
    if (idRights > 0) Shop.ShopMakeRights()->DeleteTreeTaskGroup(idRights);
    return true;
}

std::vector<std::string> DeleteMovesList(TShop& Shop, const std::vector<int>& Ids) {
    return DeleteMarkedRows("Пакетное удаление видов движения", Ids, [&Shop](int id) {
        std::string reason;
        if (CheckMovesForDelete(Shop, id, reason) && DeleteMoves(Shop, id, reason)) return std::string();
        const std::string name = movesText(SelectOneValue(MainConnectionName, "SELECT Name FROM Moves WHERE Id = :Id",
                                                       {{"Id", Value(id)}}));
        return "IdMoves=" + std::to_string(id) + "\t" + name + "\t" + reason;
    });
}

// ---- rights --------------------------------------------------------------------------------------------

std::vector<int> MovesRightsTasks(int IgnoreRedKolSetting, int EditCena1, int EditCena2) {
    std::vector<int> tasks = {2, 1, 3, 4, 9, 10, 11, 17, 18, 5, 6, 7, 8, 14, 13, 16};
    if (IgnoreRedKolSetting == 2) tasks.push_back(21);
    if (EditCena1 == 2) tasks.push_back(19);
    if (EditCena2 == 2) tasks.push_back(20);
    return tasks;
}

void CreateMovesRights(TShop& Shop, const std::vector<int>& Ids) {
    std::string list;
    for (int id : Ids)
        if (id > 0) list += std::to_string(id) + ",";
    if (list.empty()) return;
    const TShopMakeRights::TTreeNodes before = Shop.ShopMakeRights()->TreeNodes();
    const TSqlCondition where = SQLWhereFromCommaString(list, "Id");
    const TSelectedRows rows = SelectRows(
        MainConnectionName,
        "select * from Moves where Status>=0 and (IdRights = 0 or IdRights is null) and " + where.Text, where.Params);
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const int id = qx::db::intOf(rows.Field(r, "Id"));
        const int idRights = Shop.GetFreeMovesRightsId();
        if (idRights <= 0) {
            ShowInfo("Ошибка при попытке создать группу прав");
            continue;
        }
        if (!Shop.ExecSQL("UPDATE Moves SET IdRights = :IdRights WHERE Id = :Id",
                          {{"IdRights", Value(idRights)}, {"Id", Value(id)}}))
            continue;
        TShopMakeRights& rights = *Shop.ShopMakeRights();
        rights.AddTreeTaskRow(idRights, 1, Trim(movesText(rows.Field(r, "Name"))), 0, 0, 1);
        for (int task : MovesRightsTasks(qx::db::intOf(rows.Field(r, "IgnoreRedKolSetting")), qx::db::intOf(rows.Field(r, "EditCena1")),
                                         qx::db::intOf(rows.Field(r, "EditCena2"))))
            rights.AddTreeTaskFromTask(idRights, task, 0);
    }
    Shop.ShopMakeRights()->GrantNewNodesToAdministrator(before);
}

void DeleteMovesRights(TShop& Shop, int Id) {
    const int idRights = qx::db::intOf(SelectOneValue(MainConnectionName, "SELECT IdRights FROM Moves WHERE Id = :Id",
                                              {{"Id", Value(Id)}}));
    if (idRights > 0 && Shop.ShopMakeRights()->DeleteTreeTaskGroup(idRights))
        Shop.ExecSQL("UPDATE Moves SET IdRights = 0 WHERE Id = :Id", {{"Id", Value(Id)}});
}

// ---- counter, section, lists -----------------------------------------------------------------------------

std::string MovesCounterName(int Id) { return "ndoc_Doc_" + std::to_string(Id); }

bool SetMovesCounter(TShop& Shop, int Id, std::string_view Text, std::string& Error) {
    const std::optional<int64_t> value = wholeNumber(Text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        Error = "Номер документа должен быть целым числом: <" + std::string(Text) + ">";
        return false;
    }
    if (Id <= 0 || !Shop.GenId) {
        Error = "Не выбран вид движения";
        return false;
    }
    if (Shop.GenId->SetGenerator(MovesCounterName(Id), int(*value)) != int(*value)) {
        Error = "Не удалось установить номер документа";
        return false;
    }
    return true;
}

bool SetMovesSettingGroup(TShop& Shop, const std::vector<int>& Ids, std::optional<int> IdSettingGroup) {
    return SetSettingGroupOfRows(Shop, "Moves", Ids, IdSettingGroup);
}

bool MovesListFits(TShop& Shop, const std::string& Column, const std::string& Text, std::string& Warning) {
    return ListFitsColumn(Shop, "Moves", Column, Text, Warning);
}

const std::vector<TMovesListAction>& MovesListActions() {
    static const std::vector<TMovesListAction> actions = {
        {"Добавить объекты учета в список допустимых корреспонденций",
         "Добавление объектов учета в список допустимых коррепонденций", true, "Type_oper", "0", "Status>=0",
         "CorrOper"},
        {"Добавить печатные формы в перечень отчетов в реестре документов",
         "Добавление печатных формы в перечень отчетов в реестрах", true, "ListReports", "Parent", "", "PrintForms"},
        {"Добавить печатные формы в перечень отчетов  в открытом документе",
         "Добавление печатных формы в перечень отчетов ", true, "ListReports", "Parent", "", "PrintFormsInDoc"},
        {"Добавить объекты учета в список допустимых платежей", "Добавление объектов учета в список допустимых платежей",
         true, "Type_oper", "0", "Status>=0", "PlatOper"},
        {"Удалить объекты учета из списка допустимых корреспонденций",
         "Удаление объектов учета из списка допустимых корреспонденций", false, "Type_oper", "0", "Status>=0",
         "CorrOper"},
        {"Удалить печатные формы из перечня отчетов в реестре документов",
         "Удаление печатных формы из перечня отчетов в реестрах", false, "ListReports", "Parent", "", "PrintForms"},
        {"Удалить печатные формы из перечня отчетов  в открытом документе",
         "Удаление печатных формы из перечня отчетов в реестрах", false, "ListReports", "Parent", "",
         "PrintFormsInDoc"},
        {"Удалить объекты учета из списка допустимых платежей", "Удаление объектов учета из списка допустимых платежей",
         false, "Type_oper", "0", "Status>=0", "PlatOper"},
    };
    return actions;
}

TMovesPriceChoice MovesPriceChoice(bool OwnPriceList, const std::vector<std::string>& PriceColumns) {
    TMovesPriceChoice c;
    c.Items.push_back("Цена последнего прихода");
    c.Tokens.push_back("LASTCENA_P");
    if (OwnPriceList) {
        for (size_t i = 0; i < PriceColumns.size(); ++i) {
            c.Items.push_back(PriceColumns[i]);
            c.Tokens.push_back("CENAPRICE" + std::to_string(i + 1));
        }
    } else {
        c.Items.push_back("Учетная цена");
        c.Tokens.push_back("CENA_R");
    }
    return c;
}

std::string MovesCheckedPrices(const TMovesPriceChoice& Choice, std::string_view Stored) {
    const std::string stored = "," + UpperCaseRus(Trim(Stored)) + ",";
    std::string checked;
    for (size_t i = 0; i < Choice.Tokens.size(); ++i)
        if (stored.find("," + Choice.Tokens[i] + ",") != std::string::npos) checked += std::to_string(i) + ",";
    return checked;
}

std::string MovesPricesOfChecked(const TMovesPriceChoice& Choice, std::string_view Checked) {
    std::vector<bool> on(Choice.Tokens.size(), false);
    for (const std::string& part : SplitText(Checked, ','))
        if (const std::string t = Trim(part); !t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
            if (const size_t i = size_t(StrToIntSafe(t)); i < on.size()) on[i] = true;
    std::string out;
    for (size_t i = 0; i < on.size(); ++i)
        if (on[i]) out += Choice.Tokens[i] + ",";
    return out;
}
