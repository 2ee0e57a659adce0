#include "logistics/ExpeditionSettings.h"
#include "logistics/StoreHouseSettings.h"
#include "trade/SettingsPartFixture.h"

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "trade/core/Shop.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/grids/SettingsEditor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class StoreHouseSettingsTest : public SettingsPartTest {
protected:
    static TSelectedRows storeHouseRow(std::string_view section, std::string_view key) {
        return settingRow(section, key);
    }
};

TEST_F(StoreHouseSettingsTest, ReadOnlyWhereSwitchedOnThenCreatedWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(storeHouseRow("ЛОГИСТИКА", "CheckQuantityPack").Empty());
    exec("DELETE FROM CommonSetting");  // a new database where it is switched on
    ASSERT_TRUE(settings.AddSetting("ЛОГИСТИКА", "UseStoreHouse", nullptr, skBool, "Да", "x"));
    shop->LoadSettingsAndModules();
    struct Row {
        const char* key;
        const char* stored;
        const char* note;
    };
    const Row rows[] = {
        {"CheckQuantityPack", "Нет", "Перед формированием накладных проверить кол. мест"},
        {"StoreHouseCustomers", "2,24", "Виды грузополучателей"},
        {"LabelCodeFiledNameIn", "CODE", "Имя поле для столбца \"Код товара\" в распоряжении на приемку"},
        {"PROCEDURE_MAKEDOCIN", "STOREHOUSE_MAKEDOCIN",
         "Наименование процедуры для создания документов прихода по распоряжению"},
    };
    int64_t previous = storeHouseRow("ЛОГИСТИКА", "UseStoreHouse").Rows.at(0)[0].asInt64();
    for (const Row& r : rows) {
        const TSelectedRows found = storeHouseRow("ЛОГИСТИКА", r.key);
        ASSERT_FALSE(found.Empty()) << r.key;
        EXPECT_EQ(found.Rows[0][1].asString(), r.stored) << r.key;
        EXPECT_EQ(found.Rows[0][2].asString(), r.note) << r.key;
        EXPECT_LT(previous, found.Rows[0][0].asInt64()) << r.key;  // in the table's order
        previous = found.Rows[0][0].asInt64();
    }
    EXPECT_LT(previous, storeHouseRow("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "UseLabelAnalog").Rows.at(0)[0].asInt64());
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
    const TSelectedRows row = storeHouseRow("ЭКСПЕДИЦИЯ", "UseExpedition");
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Rows[0][1].asString(), "Нет");
    EXPECT_EQ(row.Rows[0][2].asString(), "Использовать экспедиционный отдел в программе");
    const int64_t at = row.Rows[0][0].asInt64();
    EXPECT_LT(storeHouseRow("РЕЕСТРЫ_ДОКУМЕНТОВ", "ReestrDocShow_Moves").Rows.at(0)[0].asInt64(), at);
    EXPECT_LT(at, storeHouseRow("ОБОРУДОВАНИЕ", "UseKKM").Rows.at(0)[0].asInt64());
    EXPECT_FALSE(shop->Service<TExpeditionSettings>().UseExpedition);

    exec("DELETE FROM CommonSetting");
    ASSERT_TRUE(settings.AddSetting("ЭКСПЕДИЦИЯ", "UseExpedition", nullptr, skBool, "Да", "x"));
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(shop->Service<TExpeditionSettings>().UseExpedition);
}

} // namespace
