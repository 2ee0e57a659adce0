#include "exchange/ImportSettings.h"

#include "exchange/ImportTextUnit.h"

#include "trade/SettingsPartFixture.h"
#include "trade/TradeCoreInstalled.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

class ImportSettingsTest : public SettingsPartTest {
protected:
    void setImport(std::string_view section, std::string_view key, int type, std::string_view text) {
        ASSERT_TRUE(settings.AddSetting(section, key, nullptr, type, text, "test"));
    }
};

TEST_F(ImportSettingsTest, ANewDatabaseGetsThemWithDefaultsCaptionsAndInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    const StoredSetting rows[] = {
        {"ИМПОРТ", "ImportUseInReestr", "Да", "Использовать пункт меню \"Импорт\" в реестрах документов"},
        {"СЕБЕСТОИМОСТЬ", "FIELD_CENA_IN", "CENA", "Поле в приходных документах для расчета себестоимости"},
        {"СЕБЕСТОИМОСТЬ", "FieldSummaSebIn", "SUMMASEB",
         "Поле  в  приходных  документах  для  записи  суммы  себестоимости"},
        {"ИМПОРТ", "ImportLabelByKey", "1", "Импорт номенклатурного справочника по ключу"},
    };
    for (const StoredSetting& r : rows) {
        const TSelectedRows found = settingRow(r.section, r.key);
        ASSERT_FALSE(found.Empty()) << r.key;
        EXPECT_EQ(found.Rows[0][1].asString(), r.stored) << r.key;
        EXPECT_EQ(found.Rows[0][2].asString(), r.note) << r.key;
    }
    // Created where the trade core created them: after the analytic
    // references, before the revaluation, in the table's order.
    const int64_t first = settingId("ИМПОРТ", "ImportUseInReestr");
    EXPECT_LT(settingId("АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ", "ListSprForSaldo"), first);
    EXPECT_LT(first, settingId("СЕБЕСТОИМОСТЬ", "FIELD_CENA_IN"));
    EXPECT_LT(settingId("СЕБЕСТОИМОСТЬ", "FieldSummaSebIn"), settingId("ИМПОРТ", "DeleteBarcodes"));
    EXPECT_LT(settingId("ИМПОРТ", "ImportLabelByBatchByKey"), settingId("ПЕРЕОЦЕНКА", "USE"));
    // Asked only where price-change documents are used.
    EXPECT_EQ(settingId("ИМПОРТ", "UseDocPriceByImport"), -1);

    const TImportSettings& s = shop->Service<TImportSettings>();
    EXPECT_TRUE(s.ImportUseInReestr);
    EXPECT_EQ(s.FieldCenaIn, "CenaSeb");
    EXPECT_EQ(s.FieldSummaSebIn, "SUMMASEB");
    EXPECT_EQ(s.ImportLabelByKey, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ImportSettingsTest, ValuesStoredBeforeAreReadAndKept) {
    setImport("ИМПОРТ", "ImportUseInReestr", skBool, "Нет");
    setImport("ИМПОРТ", "ImportLabelByKey", skChoice, "2");
    setImport("СЕБЕСТОИМОСТЬ", "FIELD_CENA_IN", skString, "summa");
    setImport("ПРАЙС", "UseDocPrice", skBool, "Да");
    setImport("ИМПОРТ", "UseDocPriceByImport", skBool, "Да");
    shop->LoadSettingsAndModules();
    const TImportSettings& s = shop->Service<TImportSettings>();
    EXPECT_FALSE(s.ImportUseInReestr);
    EXPECT_EQ(s.ImportLabelByKey, 2);
    EXPECT_EQ(s.FieldCenaIn, "");
    EXPECT_TRUE(s.UseDocPriceByImport);
    EXPECT_EQ(value("SELECT VarValue FROM CommonSetting WHERE VarName = 'IMPORTUSEINREESTR'").asString(), "Нет");

    // Reloading after the price-change documents are switched off drops the
    // option that depends on them.
    ASSERT_TRUE(settings.WriteValue("ПРАЙС", "UseDocPrice", "Нет", ""));
    shop->LoadSettingsAndModules();
    EXPECT_FALSE(shop->Service<TImportSettings>().UseDocPriceByImport);
}

TEST_F(ImportSettingsTest, ContradictingOptionsAreRepairedAndShown) {
    setImport("ИМПОРТ", "ImportUseDocStatus2", skBool, "Да");
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(shop->Service<TImportSettings>().ImportWithDocStatus2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("противоречат друг другу"), std::string::npos);
}

TEST_F(ImportSettingsTest, TheImporterReadsThemAgainBeforeEveryFile) {
    shop->LoadSettingsAndModules();
    ASSERT_EQ(shop->Service<TImportSettings>().ImportLabelByKey, 1);
    // Changed meanwhile, as by the settings editor of another workstation.
    ASSERT_TRUE(settings.WriteValue("ИМПОРТ", "ImportLabelByKey", "2", ""));
    ASSERT_TRUE(settings.WriteValue("ИМПОРТ", "DoUpdateLabel", "Да", ""));
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("import-settings-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file) << "REM nothing but a comment\r\n";
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(file.string(), false);
    std::filesystem::remove(file);
    const TImportSettings& s = shop->Service<TImportSettings>();
    EXPECT_EQ(s.ImportLabelByKey, 2);
    EXPECT_TRUE(s.DoUpdateLabel);
    EXPECT_EQ(s.FieldCenaIn, "CenaSeb");
}

TEST_F(ImportSettingsTest, TheSettingsEditorListsThem) {
    shop->LoadSettingsAndModules();
    const std::vector<std::string> names = editorKeys("ИМПОРТ");
    EXPECT_NE(std::find(names.begin(), names.end(), "IMPORTUSEINREESTR"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "IMPORTLABELBYKEY"), names.end());
}

} // namespace
