/*
 * Tests the settings of the document registers against the stored settings: a new database gets
 * the defaults and captions in a fixed place among the other sections, and values stored earlier
 * are read instead of the defaults.
 */
#include "documents/ReestrSettings.h"

#include "trade/SettingsPartFixture.h"

namespace {

class ReestrSettingsTest : public SettingsPartTest {};

TEST_F(ReestrSettingsTest, ANewDatabaseGetsThemWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    // Between the trade core's sections.
    ASSERT_NO_FATAL_FAILURE(expectStoredInOrder({
        {"FTP", "FTP_Pass"},
        {"РЕЕСТРЫ_ДОКУМЕНТОВ", "RememberFiltrOnReestr", "Нет", "Запоминать фильтр в реестрах документов"},
        {"РЕЕСТРЫ_ДОКУМЕНТОВ", "isShowNDSColumnInReestr", "Да", "Показывать в реестрах столбцы с суммами по ставками НДС"},
        {"РЕЕСТРЫ_ДОКУМЕНТОВ", "ReestrDocShow_Moves", "", "В <Загрузке из накладной> показывать виды движения"},
        {"ЭКСПЕДИЦИЯ", "UseExpedition"},
    }));
    EXPECT_TRUE(shop->Service<TReestrSettings>().isShowNDSColumnInReestr);
}

TEST_F(ReestrSettingsTest, ValuesStoredBeforeAreRead) {
    // The rows are stored before LoadSettingsAndModules, so the load has to keep them:
    // RememberFiltrOnReestr turns from its default "Нет" to true, and "3,8" comes back unchanged.
    ASSERT_TRUE(settings.AddSetting("РЕЕСТРЫ_ДОКУМЕНТОВ", "RememberFiltrOnReestr", nullptr, skBool, "Да", "x"));
    ASSERT_TRUE(settings.AddSetting("РЕЕСТРЫ_ДОКУМЕНТОВ", "ReestrDocShow_Moves", nullptr, skTableSet, "3,8", "x"));
    shop->LoadSettingsAndModules();
    const TReestrSettings& s = shop->Service<TReestrSettings>();
    EXPECT_TRUE(s.RememberFiltrOnReestr);
    EXPECT_EQ(s.ReestrDocShow_Moves, "3,8");
}

} // namespace
