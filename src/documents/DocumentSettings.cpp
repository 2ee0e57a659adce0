/*
 * Describes the document settings as tables of rows, each tying a section and key of the common
 * settings to a member of TDocumentSettings, and hands those tables to the trade core's settings
 * reader. RegisterDocumentSettings gives each table a turn in the reading order, so one section
 * may be split over several small tables. The delivery part also has a second step, readDelivery,
 * which depends on the switch read by the first. Callers reach the values through
 * DocumentSettingsOf, which falls back to the struct's own initial values while the shop holds no
 * such service.
 */
#include "documents/DocumentSettings.h"

#include "core/data/AppExceptionHandler.h"
#include "trade/core/ShopSettingsPart.h"

namespace {

using K = TShopSettingKind;
using W = TShopSettingWhen;
using T = TShopSettingThen;
using V = TDocumentSettings;

// Describes the lookup behind a row-id setting: the table, the field to show and the id field. The
// pairs are split by semicolons here, while the delivery department row below splits them by line
// breaks.
constexpr std::string_view kDefineSpr = "TableName=DefineSpr;FieldName=Name;FieldId=Id";

// The parts' tables, each read in its turn among the trade core's settings
// (a SECTION/KEY turn comes right before the trade core's KEY).

const std::vector<TShopSettingDefOf<TDocumentSettings>>& DocumentManagersSettingTable() {
    // A row gives section, key, kind, default as text, label, lookup and the member that holds the
    // value; the last places may be left out. The default stands twice, here as "9" and in the
    // struct as 9, because the struct's value serves a shop without loaded settings: change both
    // together. The table is static since a reference to it is returned.
    static const std::vector<TShopSettingDefOf<TDocumentSettings>> table = {
        {"ОСНОВНАЯ_НАСТРОЙКА", "IdTypeSprOfManagers", K::RowId, "9", "Справочник менеджеров", kDefineSpr,
         &V::IdTypeSprOfManagers},
    };
    return table;
}

// Same section as the managers' table, but a table of its own because it is read at another turn:
// the managers' row goes before LikeSymbol, this one takes the section's turn.
const std::vector<TShopSettingDefOf<TDocumentSettings>>& DocumentPostingSettingTable() {
    static const std::vector<TShopSettingDefOf<TDocumentSettings>> table = {
        {"ОСНОВНАЯ_НАСТРОЙКА", "UseSTPForChangeStatus", K::Bool, "0",
         "Изменение статуса документа при помощи STORED PROC", {}, &V::UseSTPForChangeStatus},
    };
    return table;
}

// The first row is the switch and is read in the ordinary way. The two rows marked W::Separately
// are picked up by readDelivery, so a new setting that matters only with delivery on needs that
// mark too.
const std::vector<TShopSettingDefOf<TDocumentSettings>>& DocumentDeliverySettingTable() {
    static const std::vector<TShopSettingDefOf<TDocumentSettings>> table = {
        {"ДОСТАВКА", "ISUSEDELIVERY", K::Bool, "0", "Подключить модуль доставки", {}, &V::ISUSEDELIVERY},
        {"ДОСТАВКА", "IdDeliveryDevision", K::RowId, "0", "Подразделение для доставки",
         "TableName=RESTAURANT_DEVISIONS\nFieldId=Id\nFieldCode=NAME\nFieldName=Name", &V::IdDeliveryDevision, {},
         W::Separately},
        {"ДОСТАВКА", "DeliveryLabelList", K::IdList, "",
         "Всегда открывать диалог ввода цены для указанных услуг и товаров",
         "TableName=LABEL;FieldId=Id;FieldName=FULLNAME;FieldCode=Code;DefaultOrder=FULLNAME", &V::DeliveryLabelList,
         {}, W::Separately, T::Trim},
    };
    return table;
}

// Kept apart from the beep and cash desk tables of the same section, since each of the three is
// anchored before a different key.
const std::vector<TShopSettingDefOf<TDocumentSettings>>& DocumentChangeSettingTable() {
    static const std::vector<TShopSettingDefOf<TDocumentSettings>> table = {
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_HideChangeWindow", K::Bool, "1",
         "Закрывать окно сдачи после ввода суммы наличных", {}, &V::KPM_HideChangeWindow},
    };
    return table;
}

const std::vector<TShopSettingDefOf<TDocumentSettings>>& DocumentBeepSettingTable() {
    // The value is a run of "duration,frequency" pairs, each closed by a semicolon: the default
    // holds three, 500,200 then 1000,200 then 500,200. T::TrailingSemicolon concerns the closing
    // one, which a value typed by hand may lack.
    static const std::vector<TShopSettingDefOf<TDocumentSettings>> table = {
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_BeepIfNotFound", K::String, "500,200;1000,200;500,200;",
         "В пакетном вводе - звук если НЕ найден товар (длительность,частота через \";\")", {},
         &V::KPM_BeepIfNotFound, {}, W::Always, T::TrailingSemicolon},
    };
    return table;
}

const std::vector<TShopSettingDefOf<TDocumentSettings>>& DocumentCashDeskSettingTable() {
    // The first four rows, which restrict the cashier or open the cash drawer, default to "1"; the
    // search, sorting and batch entry rows default to "0". The struct's initial values follow the
    // same split.
    static const std::vector<TShopSettingDefOf<TDocumentSettings>> table = {
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "FixRows", K::Bool, "1", "Фиксировать чек до его успешного сохранения", {},
         &V::FixRows},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "RestrictDelKol", K::Bool, "1",
         "Для удаления количества и уменьшения позиций-пароль", {}, &V::RestrictDelKol},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "RestrictNotEmptyExit", K::Bool, "1", "Выход из чека разрешен только если он пуст",
         {}, &V::RestrictNotEmptyExit},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "OpenBoxBeforeMoney", K::Bool, "1", "Открывать денежный ящик перед вводом сдачи",
         {}, &V::OpenBoxBeforeMoney},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "SearchF7OnlyFullName", K::Bool, "0", "Поиск по F7 только по наименованию", {},
         &V::SearchF7OnlyFullName},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "QuickOrderF1F2F3", K::Bool, "0",
         "Быстрое переключение сортировки по клавишам F1,F2,F3", {}, &V::QuickOrderF1F2F3},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_StopInSomeLabel", K::Bool, "0",
         "В пакетном вводе - останов авто-ввода при дублировании товаров", {}, &V::KPM_StopInSomeLabel},
    };
    return table;
}

const std::vector<TShopSettingDefOf<TDocumentSettings>>& DocumentScannerSettingTable() {
    static const std::vector<TShopSettingDefOf<TDocumentSettings>> table = {
        {"ОБОРУДОВАНИЕ", "CloseScannerPort", K::Bool, "0", "Закрывать порт сканера после сохранения документа", {},
         &V::CloseScannerPort},
    };
    return table;
}

const std::vector<TShopSettingDefOf<TDocumentSettings>>& DocumentSettingTable() {
    // Keys are matched to members by the row and not by spelling: FormulaTXTFileName fills
    // DocFormulaTXTFileName. The key of DoControlOnSeb holds the UTF-8 bytes D1 81, a Cyrillic
    // letter, before "ControlOnSeb"; retyping it in Latin letters would name a different key. Its
    // literal is cut in two because C is a hex digit, and "\x81C" would be taken as one longer
    // escape.
    static const std::vector<TShopSettingDefOf<TDocumentSettings>> table = {
        {"ДОКУМЕНТ", "ShowLinkToTerminalMenu", K::Bool, "1",
         "Разрешить загрузку строк документа из терминала сбора данных", {}, &V::ShowLinkToTerminalMenu},
        {"ДОКУМЕНТ", "FormulaTXTFileName", K::String, "",
         "Формула наименования TXT файла для параллельной записи документа", {}, &V::DocFormulaTXTFileName},
        {"ДОКУМЕНТ", "PathToWriteDocInTXT", K::String, "", "Путь к TXT файлам для параллельной записи документа", {},
         &V::DocPathToWriteDocInTXT, {}, W::Always, T::TrailingBackslash},
        {"ДОКУМЕНТ", "BACK_NUM_BY_ESCAPE", K::Bool, "0", "Откат номера документа при выходе без сохранения", {},
         &V::BACK_NUM_BY_ESCAPE},
        {"ДОКУМЕНТ", "Do\xD1\x81" "ControlOnSeb", K::Bool, "0", "Контроль по цене себестоимости в документах", {},
         &V::DoControlOnSeb},
        {"ДОКУМЕНТ", "isCalcNDSW4Digit", K::Bool, "0", "Точность округления сумм НДС в строках документа 4 знака", {},
         &V::isCalcNDSW4Digit},
        {"ДОКУМЕНТ", "isControlSubjectByKKMPay", K::Bool, "0", "При делении документов по СХ контролировать вид оплаты",
         {}, &V::isControlSubjectByKKMPay},
        {"ДОКУМЕНТ", "MakeKolOnSpace", K::Bool, "0", "Выписывать количество по нажатию 'Пробел' в пакетном вводе", {},
         &V::MakeKolOnSpace},
        {"ДОКУМЕНТ", "RunAScriptInView", K::Bool, "0", "Запускать скрипт на загрузку формы при просмотре документа",
         {}, &V::RunAScriptInView},
        {"ДОКУМЕНТ", "MakeUnionLabelInDoc", K::Bool, "0", "Объединять строки ТМЦ при загрузке в накладную", {},
         &V::MakeUnionLabelInDoc},
        {"ДОКУМЕНТ", "LetRedKolInUnionDoc", K::Bool, "0", "Разрешены <Красные остатки> при объединении накладных", {},
         &V::LetRedKolInUnionDoc},
        {"ДОКУМЕНТ", "LetEditSectionInFullDoc", K::Bool, "0", "Разрешено изменять склад в накладной со спецификацией",
         {}, &V::LetEditSectionInFullDoc},
        {"ДОКУМЕНТ", "SF_GeneratorFormula", K::String, "'DOC_SF2'", "Формула генератора для счетов-фактур на реализацию",
         {}, &V::SF_GeneratorFormula},
        {"ДОКУМЕНТ", "SF_Formula", K::String, "", "Формула номера для счетов-фактур на реализацию", {},
         &V::SF_Formula},
        {"ДОКУМЕНТ", "MainFieldListInBack", K::String, "", "Перечень полей документа, показываемых в возврате", {},
         &V::MainFieldListInBack},
        {"ДОКУМЕНТ", "CenaIsFirstInDocKart", K::Bool, "0", "В документе вначале вводим цену, затем кол-во", {},
         &V::CenaIsFirstInDocKart, "CenaIsFirstInDocKart"},
        {"ДОКУМЕНТ", "KolLargeIsFirstInDocKart", K::Bool, "1", "В документе вначале вводим кол-во в пачках", {},
         &V::KolLargeIsFirstInDocKart},
        {"ДОКУМЕНТ", "SaveDocLocal", K::Bool, "1", "Сохранять локальные копии накладных при выходе из документа", {},
         &V::SaveDocLocal},
        {"ДОКУМЕНТ", "ShowMessageInBadSearch", K::Bool, "1",
         "Показывать собщение \"Товар не найден\" при неудачном поиске", {}, &V::ShowMessageInBadSearch},
        {"ДОКУМЕНТ", "ShowMessageInZeroKol", K::Bool, "1",
         "Показывать собщение \"Товара не достаточно\" при недостаточном количестве", {}, &V::ShowMessageInZeroKol},
        {"ДОКУМЕНТ", "DoWriteNacenkaInDoc", K::Bool, "0",
         "Всегда заполнять поле \"Наценка\" в документах по видам движения с использованием наценки к цене последнего "
         "прихода",
         {}, &V::DoWriteNacenkaInDoc},
        {"ДОКУМЕНТ", "LetInputTimeInDoc", K::Bool, "0", "Вводить время в дате документа", {}, &V::LetInputTimeInDoc},
        {"ДОКУМЕНТ", "UseDocRowPrim", K::Bool, "0", "Используем примечание в строках накладных", {},
         &V::UseDocRowPrim},
        {"ДОКУМЕНТ", "ShowKolFreeLargeFont", K::Bool, "0",
         "Выделить большим шрифтом свободное количество в форме редактирования строки накладной", {},
         &V::ShowKolFreeLargeFont},
    };
    return table;
}

// One row apart from the main table, because it is read after the quick-entry switch while the
// main table is read before it.
const std::vector<TShopSettingDefOf<TDocumentSettings>>& DocumentQuickSettingTable() {
    static const std::vector<TShopSettingDefOf<TDocumentSettings>> table = {
        {"ДОКУМЕНТ", "DateDocQuickInterface", K::Bool, "0",
         "В режиме 'Быстрый ввод' дата документа равна системной дате компьютера", {}, &V::DateDocQuickInterface},
    };
    return table;
}

const std::vector<TShopSettingDefOf<TDocumentSettings>>& DocumentProtocolSettingTable() {
    static const std::vector<TShopSettingDefOf<TDocumentSettings>> table = {
        {"ПРОТОКОЛЫ", "DoProtokolDocRow", K::Bool, "0",
         "Вести протокол изменения строк документа при его \"Интерактивном\" изменении", {}, &V::DoProtokolDocRow},
    };
    return table;
}

// The delivery's own settings, asked for only where it is switched on; they
// never stop the start.
void readDelivery(TShop& Shop, TDocumentSettings& Values) {
    // Relies on the ordinary rows of the delivery table having been read into Values already. Run
    // earlier, it would see the initial false and leave the department at 0 and the goods list
    // empty.
    if (!Values.ISUSEDELIVERY) return;
    for (const TShopSettingDefOf<TDocumentSettings>& d : DocumentDeliverySettingTable()) {
        // Passes over the switch itself, which has no W::Separately mark; of the three rows two go
        // on.
        if (d.When != W::Separately) continue;
        // The try stands inside the loop, so a failure on the department still lets the goods list
        // be read.
        try {
            // Turns the typed row into a plain specification for reading, then stores the result
            // through the row's member pointer.
            PutShopSetting<TDocumentSettings>(Values, d.Held, ReadShopSetting(Shop, ShopSettingSpec(d)));
        } catch (...) {
            // The error is logged and not passed on; a setting that could not be read keeps the
            // value it had.
            LogSwallowedError("a delivery setting");
        }
    }
}

} // namespace

// Returns a reference and never a null, so callers can read a member straight away. When it refers
// to the shop's service, it must not be kept longer than that service.
const TDocumentSettings& DocumentSettingsOf(const TShop& Shop) {
    // Static because the reference outlives the call; it is shared by all shops without the
    // service, hence const.
    static const TDocumentSettings defaults;
    const TDocumentSettings* own = Shop.Services.Find<TDocumentSettings>();
    return own ? *own : defaults;
}

// The second argument sets the turn: "SECTION/KEY" puts a part before that key, a bare section
// name gives it the section's own turn. Moving a setting to another table therefore changes when
// it is read. The tables are passed as functions, not as built vectors.
void RegisterDocumentSettings() {
    RegisterShopSettings<TDocumentSettings>("document managers", "ОСНОВНАЯ_НАСТРОЙКА/LikeSymbol",
                                            DocumentManagersSettingTable);
    RegisterShopSettings<TDocumentSettings>("document posting", "ОСНОВНАЯ_НАСТРОЙКА", DocumentPostingSettingTable);
    // The only part with a fourth argument: readDelivery, the step that needs the switch from this
    // same table.
    RegisterShopSettings<TDocumentSettings>("document delivery", "ДОСТАВКА", DocumentDeliverySettingTable,
                                            readDelivery);
    RegisterShopSettings<TDocumentSettings>("document change window", "РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ/KPM_PrintRowWithZeroPrice",
                                            DocumentChangeSettingTable);
    RegisterShopSettings<TDocumentSettings>("document beep", "РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ/ByEnterAddRow",
                                            DocumentBeepSettingTable);
    RegisterShopSettings<TDocumentSettings>("document cash desk", "РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ/isAlwaysWRITEPAYLISTBYDOC",
                                            DocumentCashDeskSettingTable);
    RegisterShopSettings<TDocumentSettings>("document scanner", "ОБОРУДОВАНИЕ", DocumentScannerSettingTable);
    // Anchored before UseQuickInterface, while the next part takes the section's own turn, so the
    // two tables of this section stand on either side of that switch.
    RegisterShopSettings<TDocumentSettings>("document", "ДОКУМЕНТ/UseQuickInterface", DocumentSettingTable);
    RegisterShopSettings<TDocumentSettings>("document quick entry", "ДОКУМЕНТ", DocumentQuickSettingTable);
    RegisterShopSettings<TDocumentSettings>("document row protocol", "ПРОТОКОЛЫ", DocumentProtocolSettingTable);
}
