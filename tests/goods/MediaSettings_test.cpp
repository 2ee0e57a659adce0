#include "goods/MediaSettings.h"

#include "trade/SettingsPartFixture.h"
#include "trade/TradeCoreInstalled.h"

#include <algorithm>

namespace {

class MediaSettingsTest : public SettingsPartTest {};

TEST_F(MediaSettingsTest, ANewDatabaseGetsThemWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    const char* const section = "МЕДИАБИБЛИОТЕКА";
    ASSERT_NO_FATAL_FAILURE(expectStoredInOrder({
        {section, "MediaFilesPath", "", "Каталог для хранения файлов библиотеки"},
        {section, "ThumbSmallSizeWidth", "163", "Small изображения. Ширина"},
        {section, "ThumbNormalSizeHeight", "800", "Normal изображения. Высота"},
        {section, "ThumbSmallSizeChangeName", "Нет", "Small изображения. Добавлять размер в имя файла"},
    }));
    // Between the sections the trade core reads before and after them.
    const int64_t first = settingRow(section, "MediaFilesPath").Rows[0][0].asInt64();
    EXPECT_LT(value("SELECT Id FROM CommonSetting WHERE VarName = 'USEKKM'").asInt64(), first);
    EXPECT_GT(value("SELECT Id FROM CommonSetting WHERE VarName = 'SHOWLINKTOTERMINALMENU'").asInt64(), first);
    const TMediaSettings& s = shop->Service<TMediaSettings>();
    EXPECT_EQ(s.ThumbSmallSizeWidth, 163);
    EXPECT_EQ(s.ThumbNormalSizeHeight, 800);
    EXPECT_FALSE(s.ThumbSmallSizeChangeName);
}

TEST_F(MediaSettingsTest, ValuesStoredBeforeAreReadAndTheEditorListsThem) {
    ASSERT_TRUE(settings.AddSetting("МЕДИАБИБЛИОТЕКА", "ThumbSmallSizeWidth", nullptr, skInteger, "240", "x"));
    ASSERT_TRUE(settings.AddSetting("МЕДИАБИБЛИОТЕКА", "MediaFilesPath", nullptr, skString, "/srv/media", "x"));
    shop->LoadSettingsAndModules();
    const TMediaSettings& s = shop->Service<TMediaSettings>();
    EXPECT_EQ(s.ThumbSmallSizeWidth, 240);
    EXPECT_EQ(s.MediaFilesPath, "/srv/media");
    const std::vector<std::string> names = editorKeys("МЕДИАБИБЛИОТЕКА");
    EXPECT_NE(std::find(names.begin(), names.end(), "THUMBSMALLSIZEWIDTH"), names.end());
}

} // namespace
