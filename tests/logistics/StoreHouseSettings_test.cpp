/*
 * Loading the shop's settings is checked from both ends: the rows it leaves in CommonSetting and
 * the typed settings objects that shop->Service returns. Tests put rows in place first and then
 * call LoadSettingsAndModules, because the same call creates missing rows and reads the stored
 * ones. The id in a row's first column stands for its place in the list, so order is tested by
 * comparing ids.
 */
#include "logistics/ExpeditionSettings.h"
#include "logistics/StoreHouseSettings.h"
#include "trade/SettingsPartFixture.h"

#include "trade/TradeCoreInstalled.h"

#include <algorithm>

namespace {

class StoreHouseSettingsTest : public SettingsPartTest {};

TEST_F(StoreHouseSettingsTest, ReadOnlyWhereSwitchedOnThenCreatedWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(settingRow("ЛОГИСТИКА", "CheckQuantityPack").Empty());
    // The load above has already stored rows, and their ids would decide the order. With an empty
    // table the switch's row goes in first and the rows created by the next load follow it.
    exec("DELETE FROM CommonSetting");  // a new database where it is switched on
    ASSERT_TRUE(settings.AddSetting("ЛОГИСТИКА", "UseStoreHouse", nullptr, skBool, "Да", "x"));
    shop->LoadSettingsAndModules();
    const char* const section = "ЛОГИСТИКА";
    int64_t last = settingRow(section, "UseStoreHouse").Rows.at(0)[0].asInt64();
    // A fatal failure inside a helper ends just the helper, so the macro is what stops the test
    // here. The returned id becomes the lower bound for the check below.
    ASSERT_NO_FATAL_FAILURE(last = expectStoredInOrder(
        {
            {section, "CheckQuantityPack", "Нет", "Перед формированием накладных проверить кол. мест"},
            {section, "StoreHouseCustomers", "2,24", "Виды грузополучателей"},
            {section, "LabelCodeFiledNameIn", "CODE",
             "Имя поле для столбца \"Код товара\" в распоряжении на приемку"},
            {section, "PROCEDURE_MAKEDOCIN", "STOREHOUSE_MAKEDOCIN",
             "Наименование процедуры для создания документов прихода по распоряжению"},
        },
        last));
    EXPECT_LT(last, settingRow("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "UseLabelAnalog").Rows.at(0)[0].asInt64());
    const TStoreHouseSettings& s = shop->Service<TStoreHouseSettings>();
    EXPECT_EQ(s.StoreHouseWorkerSpr, 8);
    EXPECT_EQ(s.PROCEDURE_MAKEORDER, "STOREHOUSE_MAKEORDER");
}

TEST_F(StoreHouseSettingsTest, ValuesStoredBeforeAreReadAndTheEditorListsThem) {
    ASSERT_TRUE(settings.AddSetting("ЛОГИСТИКА", "UseStoreHouse", nullptr, skBool, "Да", "x"));
    ASSERT_TRUE(settings.AddSetting("ЛОГИСТИКА", "LabelCodeFiledNameOut", nullptr, skString, "артикул", "x"));
    ASSERT_TRUE(settings.AddSetting("ЛОГИСТИКА", "IDSCRIPTMAKEDOCS", nullptr, skTableValue, "17", "x"));
    shop->LoadSettingsAndModules();
    const TStoreHouseSettings& s = shop->Service<TStoreHouseSettings>();
    // Stored in small letters, the field name is read in capitals.
    EXPECT_EQ(s.LabelCodeFiledNameOut, "АРТИКУЛ");
    EXPECT_EQ(s.IDSCRIPTMAKEDOCS, 17);
    const std::vector<std::string> names = editorKeys("ЛОГИСТИКА");
    EXPECT_NE(std::find(names.begin(), names.end(), "LABELCODEFILEDNAMEOUT"), names.end());
}

// The expedition's switch: its row in its old place between the document
// registers' and the equipment's settings, and a value stored before read
// into the logistics' object.
TEST_F(StoreHouseSettingsTest, TheExpeditionSwitchKeepsItsPlaceAndItsStoredValue) {
    shop->LoadSettingsAndModules();
    const TSelectedRows row = settingRow("ЭКСПЕДИЦИЯ", "UseExpedition");
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Rows[0][1].asString(), "Нет");
    EXPECT_EQ(row.Rows[0][2].asString(), "Использовать экспедиционный отдел в программе");
    const int64_t at = row.Rows[0][0].asInt64();
    EXPECT_LT(settingRow("РЕЕСТРЫ_ДОКУМЕНТОВ", "ReestrDocShow_Moves").Rows.at(0)[0].asInt64(), at);
    EXPECT_LT(at, settingRow("ОБОРУДОВАНИЕ", "UseKKM").Rows.at(0)[0].asInt64());
    EXPECT_FALSE(shop->Service<TExpeditionSettings>().UseExpedition);

    // The load above stored the switch as "Нет". The table is emptied so that "Да" is there as the
    // earlier value when the next load reads it.
    exec("DELETE FROM CommonSetting");
    ASSERT_TRUE(settings.AddSetting("ЭКСПЕДИЦИЯ", "UseExpedition", nullptr, skBool, "Да", "x"));
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(shop->Service<TExpeditionSettings>().UseExpedition);
}

} // namespace
