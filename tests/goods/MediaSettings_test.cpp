#include "goods/MediaSettings.h"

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

class MediaSettingsTest : public SettingsPartTest {
protected:
    static TSelectedRows mediaRow(std::string_view key) {
        return settingRow("МЕДИАБИБЛИОТЕКА", key);
    }
};

TEST_F(MediaSettingsTest, ANewDatabaseGetsThemWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    struct Row {
        const char* key;
        const char* stored;
        const char* note;
    };
    const Row rows[] = {
        {"MediaFilesPath", "", "Каталог для хранения файлов библиотеки"},
        {"ThumbSmallSizeWidth", "163", "Small изображения. Ширина"},
        {"ThumbNormalSizeHeight", "800", "Normal изображения. Высота"},
        {"ThumbSmallSizeChangeName", "Нет", "Small изображения. Добавлять размер в имя файла"},
    };
    int64_t previous = 0;
    for (const Row& r : rows) {
        const TSelectedRows found = mediaRow(r.key);
        ASSERT_FALSE(found.Empty()) << r.key;
        EXPECT_EQ(found.Rows[0][1].asString(), r.stored) << r.key;
        EXPECT_EQ(found.Rows[0][2].asString(), r.note) << r.key;
        EXPECT_LT(previous, found.Rows[0][0].asInt64()) << r.key;  // in the table's order
        previous = found.Rows[0][0].asInt64();
    }
    // Between the sections the trade core reads before and after them.
    const int64_t first = mediaRow("MediaFilesPath").Rows[0][0].asInt64();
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
