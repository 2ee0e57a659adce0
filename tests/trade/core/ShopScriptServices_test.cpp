#include "trade/core/Shop.h"
#include "trade/core/ShopNewId.h"
#include "trade/core/ShopScriptFunctions.h"

#include "TradeCoreFixture.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/script/Script.h"

#include <gtest/gtest.h>

namespace {

TDateTime day(int d, int m = 6, int y = 2026) { return TDateTime::fromDate(y, m, d); }

class ShopConstTest : public TradeCoreFixture {};

TEST_F(ShopConstTest, AConstantExistsWhenItsValueDiffersFromNothing) {
    const std::pair<Variant, bool> cases[] = {
        {Variant(), false},           {Variant(0), false},         {Variant(0.0), false},
        {Variant(false), false},      {Variant(TDateTime()), false}, {Variant(""), false},
        {Variant(Currency()), false}, {Variant(1), true},          {Variant("0"), true},
        {Variant("текст"), true},     {Variant::null(), true},     {Variant(true), true},
        {Variant(day(1)), true},
    };
    int n = 0;
    for (const auto& [value, exists] : cases) {
        const std::string name = "Const" + std::to_string(++n);
        shop->SetConst(name, value);
        EXPECT_EQ(shop->IsExistConst(UpperCaseRus(name)), exists) << value.toString() << " #" << n;
    }
    EXPECT_FALSE(shop->IsExistConst("NeverSet"));
    shop->SetConst("Cleared", 5);
    shop->ClearConst("cleared");
    EXPECT_FALSE(shop->IsExistConst("Cleared"));
}

TEST_F(ShopConstTest, GettingAMissingNameAddsNoEntryAndClearingOneDoes) {
    EXPECT_TRUE(shop->GetConst("Nothing").isUnassigned());
    EXPECT_FALSE(GlobalVariables().Exists("NOTHING"));
    shop->ClearConst("Nothing");
    EXPECT_TRUE(GlobalVariables().Exists("NOTHING"));
    EXPECT_TRUE(shop->GetConst("nothing").isUnassigned());
}

TEST_F(ShopConstTest, SettingValuesByKey) {
    exec("DELETE FROM CommonSetting");
    const auto setting = [](int id, const char* name, int type, const char* value) {
        exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (:Id, 'ОБЩИЕ', :N, :T, :V)",
             {{"Id", qx::db::Value(id)}, {"N", qx::db::Value(name)}, {"T", qx::db::Value(type)},
              {"V", qx::db::Value(value)}});
    };
    setting(1, "USEBATCH", 0, "Да");
    setting(2, "USEORDERS", 0, "нет");
    setting(3, "FIRMNAME", 1, " ООО \"Ромашка\" ");
    // A key from a script may hold anything, a quote included: it is a value, never SQL.
    setting(4, "O'KEY", 1, "кавычка");
    EXPECT_EQ(shop->GetSettingValue("UseBatch"), "1");
    EXPECT_EQ(shop->GetSettingValue("USEORDERS"), "0");
    EXPECT_EQ(shop->GetSettingValue("FIRMNAME"), " ООО \"Ромашка\" ");
    EXPECT_EQ(shop->GetSettingValue("O'KEY"), "кавычка");
    EXPECT_EQ(shop->GetSettingValue("X' OR '1'='1"), "");
    // A missing key is asked again next time; a found one is kept.
    EXPECT_EQ(shop->GetSettingValue("LATER"), "");
    setting(5, "LATER", 1, "есть");
    exec("UPDATE CommonSetting SET VarValue = 'изменено' WHERE VarName = 'FIRMNAME'");
    EXPECT_EQ(shop->GetSettingValue("later"), "есть");
    EXPECT_EQ(shop->GetSettingValue("FIRMNAME"), " ООО \"Ромашка\" ");
}

class OffWorkDaysTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM OffWorkDays");
        // June 2026: Saturdays and Sundays are off (kind 1), the 12th is a holiday (kind 2).
        int id = 0;
        for (int d : {6, 7, 13, 14, 20, 21}) off(++id, d, 1);
        off(++id, 12, 2);
        off(++id, 27, 1, -1);  // deleted
    }
    static void off(int id, int d, int kind, int status = 0) {
        exec("INSERT INTO OffWorkDays (Id, Dat, TypeOff, Status) VALUES (:Id, :D, :K, :S)",
             {{"Id", qx::db::Value(id)}, {"D", qx::db::Value(day(d))},
              {"K", qx::db::Value(kind)}, {"S", qx::db::Value(status)}});
    }
};

TEST_F(OffWorkDaysTest, CountingTakesBothEndsAndTheListedKinds) {
    EXPECT_EQ(shop->GetOffWorkDayCount("", day(6), day(7)), 2);
    EXPECT_EQ(shop->GetOffWorkDayCount("", day(1), day(30)), 7);
    EXPECT_EQ(shop->GetOffWorkDayCount("2", day(1), day(30)), 1);
    EXPECT_EQ(shop->GetOffWorkDayCount("1;2", day(1), day(30)), 7);
    EXPECT_EQ(shop->GetOffWorkDayCount(",1,", day(8), day(12)), 0);
    // A kind list is numbers only: anything else is refused, not run.
    EXPECT_THROW(shop->GetOffWorkDayCount("1) OR (1=1", day(1), day(30)), std::invalid_argument);
}

TEST_F(OffWorkDaysTest, MovingOnByWorkingDays) {
    struct Case {
        int days;
        const char* kinds;
        int from, to;
    };
    const Case cases[] = {
        {3, "", 5, 10},   // Friday + 3 is Monday; Saturday and Sunday push it to Wednesday
        {1, "", 5, 8},    // Friday + 1 is Saturday; the weekend pushes it to Monday
        {0, "", 6, 8},    // a Saturday counts itself
        {1, "", 8, 9},    // no off-work day in between
        {3, "", 10, 16},  // Thursday, then the holiday and the weekend: Monday 15th, Tuesday 16th
        {3, "1", 10, 15}, // without the holiday kind: 13 -> 14 -> 15
        {1, "2", 11, 13}, // only holidays: Friday 12th pushes one day
        {0, "", 27, 27},  // a deleted day does not count
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime("dd.mm.yyyy", shop->IncDateWithHoliday(c.days, c.kinds, day(c.from))),
                  FormatDateTime("dd.mm.yyyy", day(c.to)))
            << c.days << " days from " << c.from << " kinds '" << c.kinds << "'";
}

// A Saturday that is also a holiday is one day off, not two.
TEST_F(OffWorkDaysTest, ADateOffForTwoKindsMovesTheDateOnce) {
    off(20, 13, 2);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", shop->IncDateWithHoliday(0, "", day(13))),
              FormatDateTime("dd.mm.yyyy", day(15)));
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", shop->IncDateWithHoliday(3, "", day(10))),
              FormatDateTime("dd.mm.yyyy", day(16)));
}

// The running program's scripts reach the same services under the same names.
TEST_F(OffWorkDaysTest, ScriptsCallTheServicesByName) {
    RegisterShopScriptFunctions();
    qx::script::resetGlobalUnit();
    MainShop = shop.get();
    exec("DELETE FROM CommonSetting");
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (1, 'ОБЩИЕ', 'USEBATCH', 0, 'T')");
    qx::script::Script s;
    s.setText("var a, b, c, d, e: Variant; begin\n"
              "  if not IsExistConst('IdDoc') then SetConst('IdDoc', 15);\n"
              "  a := GetConst('IDDOC');\n"
              "  ClearConst('IdDoc');\n"
              "  b := IsExistConst('IdDoc');\n"
              "  c := GetSettingValue('UseBatch');\n"
              "  d := GetOffWorkDayCount('', EncodeDate(2026, 6, 1), EncodeDate(2026, 6, 30));\n"
              "  e := FormatDateTime('dd.mm.yyyy', IncDateWithHoliday(3, '', EncodeDate(2026, 6, 5)));\n"
              "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(s.variable("a").toString(), "15");
    EXPECT_EQ(s.variable("b").toString(), "False");
    EXPECT_EQ(s.variable("c").toString(), "1");
    EXPECT_EQ(s.variable("d").toString(), "7");
    EXPECT_EQ(s.variable("e").toString(), "10.06.2026");
    MainShop = nullptr;
    qx::script::resetGlobalUnit();
}



class NewIdTest : public TradeCoreFixture {};

// New ids come from the table's own generator, one after the other; without a
// business object there is nothing to take them from.
TEST_F(NewIdTest, NewIdsFollowTheTablesGenerator) {
    const int first = GetNewId("Main", shop.get());
    EXPECT_GT(first, 0);
    EXPECT_EQ(GetNewId("Main", shop.get()), first + 1);
    MainShop = shop.get();
    EXPECT_EQ(GetNewId("Main"), first + 2);
    MainShop = nullptr;
    EXPECT_THROW(GetNewId("Main"), std::runtime_error);
}

}  // namespace
