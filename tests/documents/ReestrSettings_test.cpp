#include "documents/ReestrSettings.h"

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "trade/SettingsPartFixture.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

namespace {

class ReestrSettingsTest : public SettingsPartTest {};

TEST_F(ReestrSettingsTest, ANewDatabaseGetsThemWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    struct Row {
        const char* section;
        const char* key;
        const char* stored;
        const char* note;
    };
    const Row rows[] = {
        {"FTP", "FTP_Pass", nullptr, nullptr},
        {"РЕЕСТРЫ_ДОКУМЕНТОВ", "RememberFiltrOnReestr", "Нет", "Запоминать фильтр в реестрах документов"},
        {"РЕЕСТРЫ_ДОКУМЕНТОВ", "isShowNDSColumnInReestr", "Да", "Показывать в реестрах столбцы с суммами по ставками НДС"},
        {"РЕЕСТРЫ_ДОКУМЕНТОВ", "ReestrDocShow_Moves", "", "В <Загрузке из накладной> показывать виды движения"},
        {"ЭКСПЕДИЦИЯ", "UseExpedition", nullptr, nullptr},
    };
    int64_t previous = 0;
    for (const Row& r : rows) {
        const TSelectedRows found = settingRow(r.section, r.key);
        ASSERT_FALSE(found.Empty()) << r.key;
        if (r.stored) {
            EXPECT_EQ(found.Rows[0][1].asString(), r.stored) << r.key;
        }
        if (r.note) {
            EXPECT_EQ(found.Rows[0][2].asString(), r.note) << r.key;
        }
        EXPECT_LT(previous, found.Rows[0][0].asInt64()) << r.key;  // between the trade core's sections
        previous = found.Rows[0][0].asInt64();
    }
    EXPECT_TRUE(shop->Service<TReestrSettings>().isShowNDSColumnInReestr);
}

TEST_F(ReestrSettingsTest, ValuesStoredBeforeAreRead) {
    ASSERT_TRUE(settings.AddSetting("РЕЕСТРЫ_ДОКУМЕНТОВ", "RememberFiltrOnReestr", nullptr, skBool, "Да", "x"));
    ASSERT_TRUE(settings.AddSetting("РЕЕСТРЫ_ДОКУМЕНТОВ", "ReestrDocShow_Moves", nullptr, skTableSet, "3,8", "x"));
    shop->LoadSettingsAndModules();
    const TReestrSettings& s = shop->Service<TReestrSettings>();
    EXPECT_TRUE(s.RememberFiltrOnReestr);
    EXPECT_EQ(s.ReestrDocShow_Moves, "3,8");
}

} // namespace
