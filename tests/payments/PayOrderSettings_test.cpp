#include "payments/PayOrderSettings.h"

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

class PayOrderSettingsTest : public SettingsPartTest {
protected:
    static TSelectedRows payOrderRow(std::string_view section, std::string_view key) {
        return settingRow(section, key);
    }
};

TEST_F(PayOrderSettingsTest, ReadOnlyWhereSwitchedOnThenCreatedWithDefaultsAndCaptionsInTheirOldPlace) {
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(payOrderRow("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "isCommonNumber").Empty());
    exec("DELETE FROM CommonSetting");  // a new database where it is switched on
    ASSERT_TRUE(settings.AddSetting("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDOPERS", nullptr, skTableSet, "12", "x"));
    shop->LoadSettingsAndModules();
    struct Row {
        const char* key;
        const char* stored;
        const char* note;
    };
    const Row rows[] = {
        {"isCommonNumber", "Нет", "Единая нумерация в пределах года"},
        {"isOnly2LinePrimInPlatBank", "Нет", "Вводить только две строки примечания в ПП"},
        {"isUseSprAccount", "Нет", "Использовать для реквизитов справочник расчетных счетов"},
        {"idDefaultPol", "0", "Получатель \"по умолчанию\""},
    };
    int64_t previous = payOrderRow("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDREESTRFIELDS").Rows.at(0)[0].asInt64();
    for (const Row& r : rows) {
        const TSelectedRows found = payOrderRow("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", r.key);
        ASSERT_FALSE(found.Empty()) << r.key;
        EXPECT_EQ(found.Rows[0][1].asString(), r.stored) << r.key;
        EXPECT_EQ(found.Rows[0][2].asString(), r.note) << r.key;
        EXPECT_LT(previous, found.Rows[0][0].asInt64()) << r.key;  // in the table's order
        previous = found.Rows[0][0].asInt64();
    }
    EXPECT_LT(previous, payOrderRow("РЕВИЗИЯ", "AUTOADD_ONLY_NOTZEROLABEL").Rows.at(0)[0].asInt64());
    const TPayOrderSettings& s = shop->Service<TPayOrderSettings>();
    EXPECT_FALSE(s.isCommonNumber);
    EXPECT_EQ(s.idDefaultPol, 0);
}

TEST_F(PayOrderSettingsTest, ValuesStoredBeforeAreReadAndTheEditorListsThem) {
    ASSERT_TRUE(settings.AddSetting("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDOPERS", nullptr, skTableSet, "12", "x"));
    ASSERT_TRUE(settings.AddSetting("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "isCommonNumber", nullptr, skBool, "Да", "x"));
    ASSERT_TRUE(settings.AddSetting("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "idDefaultPol", nullptr, skTableValue, "12", "x"));
    shop->LoadSettingsAndModules();
    const TPayOrderSettings& s = shop->Service<TPayOrderSettings>();
    EXPECT_TRUE(s.isCommonNumber);
    EXPECT_EQ(s.idDefaultPol, 12);
    const std::vector<std::string> names = editorKeys("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");
    EXPECT_NE(std::find(names.begin(), names.end(), "ISCOMMONNUMBER"), names.end());
}

} // namespace
