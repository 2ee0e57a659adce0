/*
 * Registers a small settings struct as a part of the shop's settings and checks when and how it is
 * filled. A table ties each setting to a struct member; loading walks the registered parts,
 * creates missing rows in CommonSetting and writes the values into the one object that Service
 * returns. Registration has to come before LoadSettingsAndModules. Since row ids grow as settings
 * are created, comparing ids reveals the order of reading.
 */
#include "trade/core/ShopSettingsPart.h"

#include "TradeCoreFixture.h"

namespace {

// A subsystem's settings object as a module of the tests keeps it.
struct TToyPartSettings {
    // These values hold until a load writes the members. Count can keep its 4 through a load,
    // because its table row is skipped while On is false.
    bool On = false;
    int Count = 4;
    std::string Codes;
};

// Condition for reading Count. It looks at the object being filled, so the row for On has to stand
// before the row for Count in the table.
bool toyPartOn(const TShop&, const TToyPartSettings& s) { return s.On; }

const std::vector<TShopSettingDefOf<TToyPartSettings>>& toyPartTable() {
    using K = TShopSettingKind;
    // Static, because callers receive a reference to it. The order of the rows is the order in
    // which the settings are read.
    static const std::vector<TShopSettingDefOf<TToyPartSettings>> table = {
        {"ИГРУШКА", "On", K::Bool, "0", "Включить игрушку", {}, &TToyPartSettings::On},
        {"ИГРУШКА", "Count", K::Integer, "4", "Сколько игрушек", {}, &TToyPartSettings::Count, {},
         TShopSettingWhen::WhenDue, TShopSettingThen::Keep, toyPartOn},
        {"ИГРУШКА", "Codes", K::IdList, "", "Коды игрушек", "TableName=Shops;FieldId=Id;FieldName=Name",
         &TToyPartSettings::Codes, {}, TShopSettingWhen::Always, TShopSettingThen::CommaWrap},
    };
    return table;
}

// Fills the same member Codes from another section with the default "7". When both parts are
// registered, the empty default of the first table is read later and replaces that 7.
const std::vector<TShopSettingDefOf<TToyPartSettings>>& toyTurnTable() {
    static const std::vector<TShopSettingDefOf<TToyPartSettings>> table = {
        {"ИГРУШКА_КАРТОТЕКИ", "Codes", TShopSettingKind::String, "7", "Коды картотеки", {}, &TToyPartSettings::Codes},
    };
    return table;
}

class ShopSettingsPartTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSetting");
        RegisterShopSettings<TToyPartSettings>("toy part", "ИГРУШКА", toyPartTable);
    }
    // The registry outlives a single test, so both names are removed even when a test registered
    // just one of them.
    void TearDown() override {
        UnregisterShopSettingsPart("toy part");
        UnregisterShopSettingsPart("toy turn");
        TradeCoreFixture::TearDown();
    }
};

TEST_F(ShopSettingsPartTest, APartOfAnUnknownTurnIsReadAfterTheTradeCoresAndOnEveryLoad) {
    shop->LoadSettingsAndModules();
    const TToyPartSettings& s = shop->Service<TToyPartSettings>();
    EXPECT_FALSE(s.On);
    EXPECT_EQ(s.Count, 4);
    EXPECT_EQ(settingId("ИГРУШКА", "Count"), -1);  // asked only when switched on
    // A lower id means an earlier read: the last trade core setting named here precedes On, and On
    // precedes Codes.
    EXPECT_LT(settingId("КАЛЬКУЛЯЦИИ", "MFCALCPRICEFIELDNAME"), settingId("ИГРУШКА", "On"));
    EXPECT_LT(settingId("ИГРУШКА", "On"), settingId("ИГРУШКА", "Codes"));
    EXPECT_EQ(value("SELECT VarNote FROM CommonSetting WHERE VarName = 'ON'").asString(), "Включить игрушку");

    ASSERT_TRUE(settings.WriteValue("ИГРУШКА", "On", "Да", ""));
    ASSERT_TRUE(settings.WriteValue("ИГРУШКА", "Codes", "1,2", ""));
    // The first load skipped Count and left no row, so the row is added here instead of being
    // written to.
    ASSERT_TRUE(settings.AddSetting("ИГРУШКА", "Count", nullptr, skInteger, "9", "x"));
    // The reference s was taken before this load and must show the new values, so a reload refills
    // the same object. "Да" is read as true, and CommaWrap turns 1,2 into ,1,2, on the way in.
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(s.On);
    EXPECT_EQ(s.Count, 9);
    EXPECT_EQ(s.Codes, ",1,2,");
}

TEST_F(ShopSettingsPartTest, APartIsReadInTheTurnOfTheSectionItNamesOrBeforeTheSettingItNames) {
    struct Case {
        const char* turn;
        std::pair<const char*, const char*> before, after;
    };
    // A turn that is a bare section name places the part after that section's settings and before
    // the next section. With a slash and a setting name it goes directly in front of that setting,
    // here between IdSprIn and UseKol0InKart.
    const Case cases[] = {
        {"КАРТОТЕКА", {"КАРТОТЕКА", "CenaInKart"}, {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_PRINTCHECKBYIDSUBJECT"}},
        {"КАРТОТЕКА/UseKol0InKart", {"КАРТОТЕКА", "IdSprIn"}, {"КАРТОТЕКА", "UseKol0InKart"}},
    };
    for (const Case& c : cases) {
        // Rows from the previous case would keep their old ids and hide the order of this load.
        exec("DELETE FROM CommonSetting");
        RegisterShopSettings<TToyPartSettings>("toy turn", c.turn, toyTurnTable);
        shop->LoadSettingsAndModules();
        const int64_t id = settingId("ИГРУШКА_КАРТОТЕКИ", "Codes");
        const int64_t before = settingId(c.before.first, c.before.second);
        // A setting without a row yields -1, which would satisfy the next comparison for the wrong
        // reason.
        EXPECT_GT(before, 0) << c.turn;
        EXPECT_LT(before, id) << c.turn;
        EXPECT_LT(id, settingId(c.after.first, c.after.second)) << c.turn;
        // The two parts fill the one object: the later turn wins.
        EXPECT_EQ(shop->Service<TToyPartSettings>().Codes, "") << c.turn;
    }
}

} // namespace
