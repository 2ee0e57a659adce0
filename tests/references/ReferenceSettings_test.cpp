#include "references/ReferenceSettings.h"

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

class ReferenceSettingsTest : public SettingsPartTest {
protected:
    static TSelectedRows referenceRow(std::string_view key) {
        return settingRow("СПРАВОЧНИКИ", key);
    }
};

TEST_F(ReferenceSettingsTest, ANewDatabaseGetsThemWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    struct Row {
        const char* key;
        const char* stored;
        const char* note;
    };
    const Row rows[] = {
        {"SPR_AUTO_SHOW", "Нет", "Авто-вызов справочника при заполнении атрибутов"},
        {"SprAttrSaveLastSearch", "Да", "Запоминать последнюю строку при выборе параметров из справочника атрибутов"},
        {"EDITBYPRESSKEYF4", "Да", "Редактирование справочников по клавише F4"},
        {"SPRATTRPANELSHOWCLOSED", "Да", "Показывать закрытые записи в справочнике атрибутов"},
    };
    int64_t previous = 0;
    for (const Row& r : rows) {
        const TSelectedRows found = referenceRow(r.key);
        ASSERT_FALSE(found.Empty()) << r.key;
        EXPECT_EQ(found.Rows[0][1].asString(), r.stored) << r.key;
        EXPECT_EQ(found.Rows[0][2].asString(), r.note) << r.key;
        EXPECT_LT(previous, found.Rows[0][0].asInt64()) << r.key;  // in the table's order
        previous = found.Rows[0][0].asInt64();
    }
    // Between the sections the trade core reads before and after them.
    const int64_t first = referenceRow("SPR_AUTO_SHOW").Rows[0][0].asInt64();
    EXPECT_LT(referenceRow("PathToWriteDocInTXT").Rows.at(0)[0].asInt64(), first);
    EXPECT_GT(value("SELECT Id FROM CommonSetting WHERE VarName = 'SMSPROVIDER'").asInt64(), previous);
    // The analytic references' between the trade core's credit saldo and its saldo references.
    previous = 0;
    for (const char* key : {"KreditorSaldoKoef", "AutoFiltrAnalit", "ShowClosedAnalitInDoc", "ShowClosedAnalitInReport",
                            "ListSprForSaldo"}) {
        const TSelectedRows found =
            SelectRows(MainConnectionName, "SELECT Id, VarValue FROM CommonSetting WHERE Section = :S AND VarName = :N",
                       {{"S", qx::db::Value(UpperCaseRus("АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ"))},
                        {"N", qx::db::Value(UpperCaseRus(key))}});
        ASSERT_FALSE(found.Empty()) << key;
        EXPECT_LT(previous, found.Rows[0][0].asInt64()) << key;
        previous = found.Rows[0][0].asInt64();
    }
    const TReferenceSettings& s = shop->Service<TReferenceSettings>();
    EXPECT_TRUE(s.ShowClosedAnalitInReport);
    EXPECT_FALSE(s.SPR_AUTO_SHOW);
    EXPECT_TRUE(s.EDITBYPRESSKEYF4);
}

TEST_F(ReferenceSettingsTest, ValuesStoredBeforeAreReadAndTheEditorListsThem) {
    ASSERT_TRUE(settings.AddSetting("СПРАВОЧНИКИ", "EDITBYPRESSKEYF4", nullptr, skBool, "Нет", "x"));
    ASSERT_TRUE(settings.AddSetting("СПРАВОЧНИКИ", "SPR_AUTO_SHOW", nullptr, skBool, "Да", "x"));
    ASSERT_TRUE(
        settings.AddSetting("АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ", "ShowClosedAnalitInDoc", nullptr, skBool, "Нет", "x"));
    shop->LoadSettingsAndModules();
    const TReferenceSettings& s = shop->Service<TReferenceSettings>();
    EXPECT_FALSE(s.EDITBYPRESSKEYF4);
    EXPECT_TRUE(s.SPR_AUTO_SHOW);
    EXPECT_FALSE(s.ShowClosedAnalitInDoc);
    const std::vector<std::string> names = editorKeys("СПРАВОЧНИКИ");
    EXPECT_NE(std::find(names.begin(), names.end(), "EDITBYPRESSKEYF4"), names.end());
}

} // namespace
