/*
 * Checks that loading the shop puts the reference settings both into the stored settings and into
 * the TReferenceSettings service. One test stores nothing beforehand and looks at the defaults,
 * the captions and the order of the rows; the other stores values first and expects the load to
 * respect them. In both, LoadSettingsAndModules has to run before the rows or the service are
 * looked at.
 */
#include "references/ReferenceSettings.h"

#include "trade/SettingsPartFixture.h"
#include "trade/TradeCoreInstalled.h"

#include <algorithm>

namespace {

class ReferenceSettingsTest : public SettingsPartTest {};

TEST_F(ReferenceSettingsTest, ANewDatabaseGetsThemWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    const char* const section = "СПРАВОЧНИКИ";
    int64_t last = 0;
    // A fatal assertion inside a helper returns from that helper alone, so the macro is what ends
    // the test here. The variable is declared outside because the assignment runs in the macro's
    // own block.
    ASSERT_NO_FATAL_FAILURE(last = expectStoredInOrder({
        {section, "SPR_AUTO_SHOW", "Нет", "Авто-вызов справочника при заполнении атрибутов"},
        {section, "SprAttrSaveLastSearch", "Да",
         "Запоминать последнюю строку при выборе параметров из справочника атрибутов"},
        {section, "EDITBYPRESSKEYF4", "Да", "Редактирование справочников по клавише F4"},
        {section, "SPRATTRPANELSHOWCLOSED", "Да", "Показывать закрытые записи в справочнике атрибутов"},
    }));
    // Between the sections the trade core reads before and after them.
    const int64_t first = settingRow(section, "SPR_AUTO_SHOW").Rows[0][0].asInt64();
    // Order is judged by Id: PathToWriteDocInTXT must have a smaller Id than the first row of the
    // block, and SMSPROVIDER a larger one than the last.
    EXPECT_LT(settingRow(section, "PathToWriteDocInTXT").Rows.at(0)[0].asInt64(), first);
    EXPECT_GT(value("SELECT Id FROM CommonSetting WHERE VarName = 'SMSPROVIDER'").asInt64(), last);
    // The analytic references' between the trade core's credit saldo and its saldo references.
    const char* const analit = "АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ";
    ASSERT_NO_FATAL_FAILURE(expectStoredInOrder({
        {analit, "KreditorSaldoKoef"},
        {analit, "AutoFiltrAnalit"},
        {analit, "ShowClosedAnalitInDoc"},
        {analit, "ShowClosedAnalitInReport"},
        {analit, "ListSprForSaldo"},
    }));
    const TReferenceSettings& s = shop->Service<TReferenceSettings>();
    EXPECT_TRUE(s.ShowClosedAnalitInReport);
    EXPECT_FALSE(s.SPR_AUTO_SHOW);
    EXPECT_TRUE(s.EDITBYPRESSKEYF4);
}

TEST_F(ReferenceSettingsTest, ValuesStoredBeforeAreReadAndTheEditorListsThem) {
    // These two values are the reverse of the defaults (Да for EDITBYPRESSKEYF4, Нет for
    // SPR_AUTO_SHOW), so a load that overwrote stored rows would fail the checks below.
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
