/*
 * Checks how the document settings pass between the settings store and the struct that
 * DocumentSettingsOf returns for a shop. Both tests run LoadSettingsAndModules on the fixture's
 * shop and then compare the struct and the stored rows. The first adds no rows of its own and
 * looks at what the load writes; the second adds its rows before the load and looks at what the
 * load makes of them. A row that is to count must therefore be stored before that call.
 */
#include "documents/DocumentSettings.h"

#include "trade/SettingsPartFixture.h"

#include <algorithm>

namespace {

class DocumentSettingsTest : public SettingsPartTest {};

// An entry with a section and a key alone marks a neighbour's place; one that goes on with a
// value, or a value and a caption, also states the default expected in the store. A new setting
// goes between the neighbours it is loaded between.
TEST_F(DocumentSettingsTest, ANewDatabaseGetsThemWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    // Each part between the trade core's settings it was read between.
    ASSERT_NO_FATAL_FAILURE(expectStoredInOrder({
        {"ОСНОВНАЯ_НАСТРОЙКА", "IdTypeSprOfOwners"},
        {"ОСНОВНАЯ_НАСТРОЙКА", "IdTypeSprOfManagers", "9", "Справочник менеджеров"},
        {"ОСНОВНАЯ_НАСТРОЙКА", "LikeSymbol"},
        {"ОСНОВНАЯ_НАСТРОЙКА", "UseSTPForUpdateKart"},
        {"ОСНОВНАЯ_НАСТРОЙКА", "UseSTPForChangeStatus", "Нет", "Изменение статуса документа при помощи STORED PROC"},
        {"ИНТЕРФЕЙС", "ExtTextEditor"},
        {"ДОСТАВКА", "ISUSEDELIVERY", "Нет", "Подключить модуль доставки"},
        {"ПРАЙС", "UseDocPrice"},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_BeepIfFound"},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_HideChangeWindow", "Да", "Закрывать окно сдачи после ввода суммы наличных"},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_PrintRowWithZeroPrice"},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_BeepIfNotFound", "500,200;1000,200;500,200;"},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "ByEnterAddRow"},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "FixRows", "Да", "Фиксировать чек до его успешного сохранения"},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_StopInSomeLabel", "Нет",
         "В пакетном вводе - останов авто-ввода при дублировании товаров"},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "isAlwaysWRITEPAYLISTBYDOC"},
        {"ЭКСПЕДИЦИЯ", "UseExpedition"},
        {"ОБОРУДОВАНИЕ", "CloseScannerPort", "Нет", "Закрывать порт сканера после сохранения документа"},
        {"ОБОРУДОВАНИЕ", "UseKKM"},
        {"ДОКУМЕНТ", "ShowLinkToTerminalMenu", "Да", "Разрешить загрузку строк документа из терминала сбора данных"},
        {"ДОКУМЕНТ", "DoсControlOnSeb", "Нет", "Контроль по цене себестоимости в документах"},
        {"ДОКУМЕНТ", "SF_GeneratorFormula", "'DOC_SF2'", "Формула генератора для счетов-фактур на реализацию"},
        {"ДОКУМЕНТ", "ShowKolFreeLargeFont", "Нет",
         "Выделить большим шрифтом свободное количество в форме редактирования строки накладной"},
        {"ДОКУМЕНТ", "UseQuickInterface"},
        {"ДОКУМЕНТ", "DateDocQuickInterface", "Нет",
         "В режиме 'Быстрый ввод' дата документа равна системной дате компьютера"},
        {"МЕСТА_ХРАНЕНИЯ", "UseKartByCell"},
        {"ПРОТОКОЛЫ", "DoWriteTextProtokolToBase"},
        {"ПРОТОКОЛЫ", "DoProtokolDocRow", "Нет",
         "Вести протокол изменения строк документа при его \"Интерактивном\" изменении"},
    }));
    // The delivery's own settings only where it is switched on.
    EXPECT_TRUE(settingRow("ДОСТАВКА", "IdDeliveryDevision").Empty());
    // The same defaults have to reach the struct: the formula keeps its inner quotes, and the
    // stored "Да" of FixRows reads as true.
    const TDocumentSettings& s = DocumentSettingsOf(*shop);
    EXPECT_EQ(s.SF_GeneratorFormula, "'DOC_SF2'");
    EXPECT_TRUE(s.SaveDocLocal);
    EXPECT_TRUE(s.FixRows);
}

TEST_F(DocumentSettingsTest, ValuesStoredBeforeAreReadAndTheEditorListsThem) {
    // A separate shop on which no load is run, so that the fixture's stored rows play no part in
    // this check.
    TShop unloaded;
    EXPECT_TRUE(DocumentSettingsOf(unloaded).KolLargeIsFirstInDocKart);  // the defaults before a load

    // The values differ from the defaults where the first test names one, such as "Нет" for
    // FixRows and 31 instead of 9 for the managers, so a row that is not read shows up.
    ASSERT_TRUE(settings.AddSetting("ДОСТАВКА", "ISUSEDELIVERY", nullptr, skBool, "Да", "x"));
    ASSERT_TRUE(settings.AddSetting("ДОСТАВКА", "DeliveryLabelList", nullptr, skTableSet, " 5,7 ", "x"));
    ASSERT_TRUE(settings.AddSetting("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "FixRows", nullptr, skBool, "Нет", "x"));
    ASSERT_TRUE(settings.AddSetting("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_BeepIfNotFound", nullptr, skString, "500,200", "x"));
    ASSERT_TRUE(settings.AddSetting("ОБОРУДОВАНИЕ", "CloseScannerPort", nullptr, skBool, "Да", "x"));
    ASSERT_TRUE(settings.AddSetting("ДОКУМЕНТ", "PathToWriteDocInTXT", nullptr, skString, "/srv/docs", "x"));
    ASSERT_TRUE(settings.AddSetting("ДОКУМЕНТ", "LetInputTimeInDoc", nullptr, skBool, "Да", "x"));
    ASSERT_TRUE(settings.AddSetting("ДОКУМЕНТ", "DateDocQuickInterface", nullptr, skBool, "Да", "x"));
    ASSERT_TRUE(settings.AddSetting("ОСНОВНАЯ_НАСТРОЙКА", "IdTypeSprOfManagers", nullptr, skTableValue, "31", "x"));
    ASSERT_TRUE(settings.AddSetting("ПРОТОКОЛЫ", "DoProtokolDocRow", nullptr, skBool, "Да", "x"));
    shop->LoadSettingsAndModules();
    const TDocumentSettings& s = DocumentSettingsOf(*shop);
    EXPECT_TRUE(s.ISUSEDELIVERY);
    // The blanks around the stored " 5,7 " are gone after the load.
    EXPECT_EQ(s.DeliveryLabelList, "5,7");
    // With the delivery switched on, the load adds this row with "0"; the first test finds no such
    // row with it off.
    EXPECT_EQ(settingRow("ДОСТАВКА", "IdDeliveryDevision").Rows.at(0)[1].asString(), "0");
    EXPECT_FALSE(s.FixRows);
    // Stored without the closing semicolon, which the load adds. The default value ends with one
    // too.
    EXPECT_EQ(s.KPM_BeepIfNotFound, "500,200;");
    EXPECT_TRUE(s.CloseScannerPort);
    // The stored path has no slash at its end and gets one.
    EXPECT_EQ(s.DocPathToWriteDocInTXT, "/srv/docs/");
    EXPECT_TRUE(s.LetInputTimeInDoc);
    EXPECT_TRUE(s.DateDocQuickInterface);
    EXPECT_EQ(s.IdTypeSprOfManagers, 31);
    EXPECT_TRUE(s.DoProtokolDocRow);

    const std::vector<std::string> names = editorKeys("ДОКУМЕНТ");
    // The editor's keys are compared in capitals, and their order does not matter here.
    for (const char* name : {"SAVEDOCLOCAL", "USEQUICKINTERFACE", "DATEDOCQUICKINTERFACE"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

} // namespace
