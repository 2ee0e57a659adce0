#include "trade/core/ShopSettings.h"

namespace {

using K = TShopSettingKind;
using W = TShopSettingWhen;
using T = TShopSettingThen;
using V = TShopSettingValues;

constexpr std::string_view kDefineSpr = "TableName=DefineSpr;FieldName=Name;FieldId=Id";
constexpr std::string_view kDefineSprList = "TableName=DefineSpr;FieldId=Id;FieldName=Name;DefaultOrder=Name";
constexpr std::string_view kMovesForDoc =
    "TableName=Moves;FieldId=Id;FieldName=Name;FilterText=IsInvoice=0 and Status>=0";
constexpr std::string_view kTypeOper = "TableName=Type_oper;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code";

} // namespace

const std::vector<TShopSettingDef>& ShopSettingTable() {
    static const std::vector<TShopSettingDef> table = {
        // ОСНОВНАЯ_НАСТРОЙКА (two of it are the documents module's, read between these)
        {"ОСНОВНАЯ_НАСТРОЙКА", "IntervalRepeatInDeadLock", K::Integer, "3",
         "Время ожидания перед повтором SQL запроса при ошибке блокировки записи (в секундах)", {}, {}, {},
         W::Separately},
        {"ОСНОВНАЯ_НАСТРОЙКА", "CountRepeatInDeadLock", K::Integer, "10",
         "Количество повторов SQL запросов при ошибке блокировки записи", {}, {}, {}, W::Separately},
        {"ОСНОВНАЯ_НАСТРОЙКА", "CodeShop", K::Integer, "0", "Основной IdShop", {}, &V::CodeShop, "CodeShop"},
        {"ОСНОВНАЯ_НАСТРОЙКА", "AskShop", K::Bool, "0", "Спрашивать магазин", {}, &V::AskShop, "AskShop"},
        {"ОСНОВНАЯ_НАСТРОЙКА", "ExcludeIndexInOrder", K::Bool, "0", "Гасить ненужные индексы в сортировке", {},
         &V::ExcludeIndexInOrder},
        {"ОСНОВНАЯ_НАСТРОЙКА", "MinDateDocView", K::Date, "30.12.1899",
         "Дата, с которой разрешено просматривать документы", {}, &V::MinDateDocView},
        {"ОСНОВНАЯ_НАСТРОЙКА", "IdTypeSprOfOwners", K::RowId, "12", "Справочник субъектов хозяйствования", kDefineSpr,
         &V::IdTypeSprOfOwners},
        {"ОСНОВНАЯ_НАСТРОЙКА", "LikeSymbol", K::String, "%", "LIKE символ в SQL запросах", {}, &V::LikeSymbol},
        {"ОСНОВНАЯ_НАСТРОЙКА", "UseSTPForUpdateKart", K::Bool, "0",
         "Обновление остатков в картотеке при помощи STORED PROC", {}, &V::UseSTPForUpdateKart},
        {"ОСНОВНАЯ_НАСТРОЙКА", "RedKol", K::Choice, "0", "Красные остатки", "Разрешены;Предупреждение;Запрет", {},
         "RedKol", W::Separately},
        // ИНТЕРФЕЙС (the main menu's is the shell's, read before UseRecordFont)
        {"ИНТЕРФЕЙС", "isReportActivateLastForm", K::Bool, "1", "После просмотра отчета активировать предыдущую форму",
         {}, &V::isReportActivateLastForm},
        {"ИНТЕРФЕЙС", "UseRightsOnFields", K::Bool, "0",
         "Использовать проверку прав доступа для настраиваемых полей справочников", {}, &V::UseRightsOnFields},
        {"ИНТЕРФЕЙС", "UseRightsOnPrint", K::Bool, "0",
         "Использовать проверку прав доступа для печати и экспорта из реестров", {}, &V::UseRightsOnPrint},
        {"ИНТЕРФЕЙС", "ShowInterpretateErrors", K::Bool, "1", "Показывать ошибки интерпретатора на экране", {},
         &V::ShowInterpretateErrors},
        {"ИНТЕРФЕЙС", "UseGridSetting", K::Bool, "0", "Настраивать внешний вид реестров", {}, &V::UseGridSetting, {},
         W::Separately},
        {"ИНТЕРФЕЙС", "isMovesKartByRights", K::Bool, "1", "Форма \"Движение товара\" доступна всем", {}, {}, {},
         W::Separately},
        {"ИНТЕРФЕЙС", "UseHotKeyOnReports", K::Bool, "0", "Использовать <Горячие клавиши> на печатные формы", {},
         &V::UseHotKeyOnReports},
        {"ИНТЕРФЕЙС", "UseRecordFont", K::Bool, "0", "Использовать <Шрифт для записи> в таблицах", {},
         &V::UseRecordFont},
        {"ИНТЕРФЕЙС", "ExtTextEditor", K::String, "", "Внешний редактор для просмотра MEMO полей", {},
         &V::ExtTextEditor},
        // ДОСТАВКА is the documents module's. ПРАЙС (the goods module's markup and the price list of the
        // main group are read after it)
        {"ПРАЙС", "UseDocPrice", K::Bool, "0", "Использовать распоряжения на изменения цен", {}, &V::UseDocPrice},
        {"ПРАЙС", "MovesForLock", K::IdList, "", "Блокировать движение товаров при изменении цены",
         "TableName=Moves;FieldId=Id;FieldName=Name", &V::MovesForLock, {}, W::WhenDocPrice, T::CommaWrap},
        {"ПРАЙС", "UsePriceGroups", K::Bool, "0", "Использовать ценовые группы в справочнике товаров", {},
         &V::UsePriceGroups},
        {"ПРАЙС", "PriceByIdShop", K::Bool, "0", "Настройка прайса по IdShop", {}, &V::PriceByIdShop},
        {"ПРАЙС", "ShowSebInCtrlP", K::Bool, "0", "Показывать рассчитанную себестоимость в форме расчета цены", {},
         &V::ShowSebInCtrlP},
        // КАРТОТЕКА (the network stock of the trade core's windows is read before UseKol0InKart)
        {"КАРТОТЕКА", "IdSprIn", K::RowId, "0", "Справочник 'Поставщики' для ввода начальных остатков", kDefineSpr,
         &V::IdSprIn},
        {"КАРТОТЕКА", "UseKol0InKart", K::Bool, "1", "Использовать остатки на начало работы в картотеке", {},
         &V::UseKol0InKart},
        {"КАРТОТЕКА", "CenaInKart", K::Choice, "2", "Цена в картотеке",
         "Учетная цена;Цена последнего прихода;Не заполнять;Цена из прайса", &V::CenaInKart, "CenaInKart"},
        // РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ (parts of the equipment and of the document form are read between these)
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_PRINTCHECKBYIDSUBJECT", K::RowId, "0", "Печатать чек только для СХ",
         "TableName=Commonspr;FieldId=Id;FieldName=Name;OrderBy=Name;FilterText=Id_Type=", &V::KPM_PRINTCHECKBYIDSUBJECT,
         {}, W::Separately},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_SHOWONLYMAINCOL", K::Bool, "0",
         "Показывать только основные поля из номенклатурного справочника", {}, &V::KPM_SHOWONLYMAINCOL},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_WriteLogs ", K::Bool, "0", "Вести расширенный протокол работы", {},
         &V::KPM_WriteLogs},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_LockBarCodeEvent", K::Choice, "0", "Режим работы с буфером RS сканера",
         "Обрабатывать всегда;Останавливать чтение до завершения обработки штрихкода;Очищать буфер после завершения обработки штрихкода",
         &V::KPM_LockBarCodeEvent},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_BeepIfFound", K::String, "1000,50;1500,50;1000,50;",
         "В пакетном вводе - звук если найден товар (длительность,частота через \";\")", {}, &V::KPM_BeepIfFound, {},
         W::Always, T::TrailingSemicolon},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_PrintRowWithZeroPrice", K::Bool, "1", "Печатать в чеке строки с нулевой ценой",
         {}, &V::KPM_PrintRowWithZeroPrice},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "ByEnterAddRow", K::Bool, "1", "В пакетном вводе - добавление позиций", {},
         &V::ByEnterAddRow},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "isAlwaysWRITEPAYLISTBYDOC", K::Bool, "0",
         "Всегда сохранять инфоормацию о видах оплаты", {}, &V::isAlwaysWRITEPAYLISTBYDOC},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "IdScriptBeforeReport_Z", K::RowId, "0", "Скрипт, выполняемый перед Z отчетом",
         "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Name;OrderBy=NAME;FILTERTEXT=NAME <> ''",
         &V::IdScriptBeforeReport_Z},
        // ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ (the rest of it is the payments module's)
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDOPERS", K::IdList, "", "Перечень объектов учета <Банк>", kTypeOper, &V::IDOPERS, {},
         W::Always, T::CommaWrap},
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDREESTRFIELDS", K::RowId, "0", "Реестр дополнительной информации",
         "TableName=ReestrListFields;FieldId=Id;FieldName=Name;DefaultOrder=Name;FilterText=Status>=0 and TypeDoc=6",
         &V::IDREESTRFIELDS},
        // РЕВИЗИЯ
        {"РЕВИЗИЯ", "AUTOADD_ONLY_NOTZEROLABEL", K::Bool, "1", "При автоформир. списка добавлять товары в наличии"},
        {"РЕВИЗИЯ", "AUTOADD_RED_LABEL", K::Bool, "1",
         "При автоформир. списка добавлять излишки (минусовые остатки)"},
        // ДОГОВОРА
        {"ДОГОВОРА", "UseContracts", K::Bool, "0", "Подключить модуль \"Управление договорами\"", {},
         &V::UseContracts},
        // ЛОГИСТИКА (the rest of it is the logistics module's)
        {"ЛОГИСТИКА", "UseStoreHouse", K::Bool, "0", "Подключить модуль \"Складская логистика\"", {},
         &V::UseStoreHouse},
        // НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК
        {"НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "UseLabelAnalog", K::Bool, "0",
         "Использовать справочник аналогов для номенклатуры", {}, &V::UseLabelAnalog},
        {"НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "RememberLastSearchLabel", K::Bool, "0", "Запоминать последнюю строку поиска", {},
         &V::RememberLastSearchLabel},
        {"НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "UseDateSebInLabel", K::Bool, "0",
         "Используем дату последнего расчета себестоимости", {}, &V::UseDateSebInLabel},
        {"НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "UseCategoryBySection", K::Bool, "0",
         "Использовать схему хранения по категориям товаров", {}, &V::UseCategoryBySection},
        // СЕБЕСТОИМОСТЬ (its two fields are read with the import settings)
        {"СЕБЕСТОИМОСТЬ", "WriteShortProtocol", K::Bool, "0", "Сохранять в базе краткий протокол", {},
         &V::WriteShortProtocol},
        // СПРАВОЧНИКИ (the rest of it is the references module's)
        {"СПРАВОЧНИКИ", "FormulaTXTFileName", K::String, "",
         "Формула наименования TXT файла для параллельной записи справочников", {}, &V::FormulaTXTFileName},
        {"СПРАВОЧНИКИ", "PathToWriteDocInTXT", K::String, "", "Путь к TXT файлам для параллельной записи справочников",
         {}, &V::PathToWriteDocInTXT, {}, W::Always, T::TrailingBackslash},
        // SMS, SMTP, FTP
        {"SMS", "SMSPROVIDER", K::Choice, "0", "Провайдер SMS",
         "Шлюз SMS 1;Шлюз SMS 2;Шлюз SMS 3;Шлюз SMS 4", &V::SMSPROVIDER},
        {"SMS", "SMSLOGIN", K::String, "", "Логин сервиса SMS рассылок", {}, &V::SMSLOGIN},
        {"SMS", "SMSPASS", K::Password, "", "Пароль сервиса SMS рассылок", {}, &V::SMSPASS},
        {"SMS", "SMSSENDERNAME", K::String, "", "Имя отправителя SMS рассылок", {}, &V::SMSSENDERNAME},
        {"FTP", "FTP_SERVER", K::String, "", "Сервер FTP", {}, &V::FTP_SERVER},
        {"FTP", "FTP_LOGIN", K::String, "", "Имя пользователя сервиса FTP", {}, &V::FTP_LOGIN},
        {"FTP", "FTP_Pass", K::Password, "", "Пароль пользователя сервиса FTP", {}, &V::FTP_Pass},
        // ОБОРУДОВАНИЕ (РЕЕСТРЫ_ДОКУМЕНТОВ before it and the scanner's port are the documents module's,
        // ЭКСПЕДИЦИЯ between them the logistics')
        {"ОБОРУДОВАНИЕ", "UseKKM", K::Choice, "0", "Связь с ККМ АМС 100-200", "Не использовать;Использовать", {}, {},
         W::Separately},
        {"ККМ_", "NPort", K::Choice, "0", "Номер Com порта, куда подключен ККМ", "Нет кассы;Com1;Com2;Com3;Com4", {},
         {}, W::Separately},
        // ДОКУМЕНТ (after the old row's dates and the red-stock setting; the rest of it is the documents
        // module's)
        {"ДОКУМЕНТ", "UseQuickInterface", K::Bool, "0", "Использовать 'Быстрый ввод' документов", {},
         &V::UseQuickInterface},
        {"ДОКУМЕНТ", "MovesForUseDocCheck", K::IdList, "",
         "Виды движения для использования режима <Проверка количества в накладной>", kMovesForDoc,
         &V::MovesForUseDocCheck, {}, W::Separately, T::CommaWrap},
        {"ДОКУМЕНТ", "MovesForUseScannerAccept", K::IdList, "",
         "Виды движения для использования режима <Подтверждение количества в накладной>", kMovesForDoc,
         &V::MovesForUseScannerAccept, {}, W::Separately, T::CommaWrap},
        // МЕСТА_ХРАНЕНИЯ, ЗАКАЗ (ПЕЧАТЬ_ЦЕННИКОВ before them is the prices module's)
        {"МЕСТА_ХРАНЕНИЯ", "UseKartByCell", K::Bool, "0", "Используем места хранения на складах", {},
         &V::UseKartByCell},
        {"МЕСТА_ХРАНЕНИЯ", "CELLGETIDSECTIONSQLTEXT", K::Lines, "", "Текст SQL запроса для поиска IdSection для ТМЦ",
         {}, &V::CELLGETIDSECTIONSQLTEXT},
        {"ЗАКАЗ", "UseInvoice", K::Bool, "1", "Используем счет на предоплату", {}, &V::UseInvoice},
        // АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ (the references module's are read before ListSprForSaldo)
        {"АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ", "KreditorSaldoKoef", K::Bool, "0",
         "При показе кредитового сальдо умножать его на (-1)", {}, {}, {}, W::Separately},
        {"АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ", "ListSprForSaldo", K::IdList, "", "Перечень справочников для расчета текущего сальдо",
         kDefineSprList, &V::ListSprForSaldo},
        // ПЕРЕОЦЕНКА, ПЕЧАТНЫЕ ФОРМЫ (the rest of it is the reports module's), БЮДЖЕТИРОВАНИЕ,
        // ПРОТОКОЛЫ (the goods' comes before these, the documents' after them)
        {"ПЕРЕОЦЕНКА", "USE", K::Bool, "0", "Использовать переоценки (учетные цены))", {}, &V::UseRevaluation},
        {"ПЕЧАТНЫЕ ФОРМЫ", "UseInsertDoc", K::Bool, "1", "Использовать таблицу INSERTDOC для отмеченных записей", {},
         &V::UseInsertDoc},
        {"БЮДЖЕТИРОВАНИЕ", "ISUSEBUDGET", K::Bool, "0", "Использовать подсистему \"Бюджетирование\"", {},
         &V::ISUSEBUDGET},
        {"ПРОТОКОЛЫ", "DoProtokolPlatByDoc", K::Bool, "1", "Вести протокол изменения привязки платежей", {},
         &V::DoProtokolPlatByDoc},
        {"ПРОТОКОЛЫ", "DoWriteTextProtokolToBase", K::Bool, "0", "Записывать текстовые файлы протоколов в базу", {},
         &V::DoWriteTextProtokolToBase},
        // КАЛЬКУЛЯЦИИ (created in settings group 10)
        {"КАЛЬКУЛЯЦИИ", "MFCALCPRICEPROCEDURE", K::String, "", "Имя процедуры для расчета цены в калькуляциях", {},
         &V::MFCALCPRICEPROCEDURE, {}, W::Separately},
        {"КАЛЬКУЛЯЦИИ", "MFCALCPRICEFIELDNAME", K::String, "",
         "Имя поля у процедуры для расчета цены в калькуляциях", {}, &V::MFCALCPRICEFIELDNAME, {}, W::Separately},
    };
    return table;
}

const TShopSettingDef* FindShopSetting(std::string_view Section, std::string_view Key) {
    for (const TShopSettingDef& d : ShopSettingTable())
        if (d.Section == Section && d.Key == Key) return &d;
    return nullptr;
}

namespace {

std::vector<TShopSettingsPart>& shopSettingsParts() {
    static std::vector<TShopSettingsPart> parts;
    return parts;
}

} // namespace

void RegisterShopSettingsPart(TShopSettingsPart Part) {
    auto& parts = shopSettingsParts();
    for (TShopSettingsPart& p : parts)
        if (p.Name == Part.Name) {
            p = std::move(Part);
            return;
        }
    parts.push_back(std::move(Part));
}

void UnregisterShopSettingsPart(std::string_view Name) {
    std::erase_if(shopSettingsParts(), [&](const TShopSettingsPart& p) { return p.Name == Name; });
}

const std::vector<TShopSettingsPart>& ShopSettingsParts() { return shopSettingsParts(); }
