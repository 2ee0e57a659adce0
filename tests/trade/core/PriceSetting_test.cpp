/*
 * Checks how a price list's columns are read from the common settings: their number and names,
 * which section a shop group reads, and when a missing table field is added with or without a
 * question. Settings go into an emptied store first, then a TShop reads them, and the test looks
 * at the shop, the table columns and the message boxes. The fixture's answer decides how a
 * question is answered (1 yes, 2 no), and boxes collects the texts shown, so answer has to be set
 * before the read.
 */
#include "trade/core/PriceSetting.h"
#include "core/data/MainConnectionName.h"

#include "TradeCoreFixture.h"
#include "core/data/CommonSql.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class PriceSettingTest : public TradeCoreFixture {
protected:
    // The base set-up comes first because the shop and the database used here come from it.
    // Questions are refused by default, so a test that wants a field added after a question must
    // say so.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSetting");
        shop->MainErrorLogFile = (dir / "Err.Prt").string();
        answer = 2;
    }
    void set(std::string_view section, std::string_view key, int type, std::string_view value) {
        // A failing ASSERT leaves this helper but not the test that called it; the test runs on,
        // already marked as failed.
        ASSERT_TRUE(settings.AddSetting(section, key, nullptr, type, value, "test"));
    }
    // The comparison is exact, so callers pass names in the upper case the catalogue reports.
    bool hasColumn(const std::string& table, const std::string& column) {
        for (const TCatalogueField& f : CatalogueFields(*conn, table))
            if (f.Name == column) return true;
        return false;
    }
    qx::test::TempDir dir;
};

// Nobody added a column to a list made now: its fields come without a
// question.
TEST_F(PriceSettingTest, AnEmptyStoreGivesTwoColumnsALogEntryAndTheirFieldsUnasked) {
    answer = 2;  // a question would be answered no
    shop->ReadPriceSetting(1);
    EXPECT_EQ(shop->PriceSection, "ПРАЙС");
    EXPECT_EQ(shop->NPrice, 2);
    EXPECT_EQ(shop->PriceNames, (std::vector<std::string>{"Прайс_1", "Прайс_2"}));
    EXPECT_EQ(shop->GetPriceColumnRound(2), 2);
    EXPECT_EQ(shop->NPriceBasic, 0);

    std::ifstream in(dir / "Err.Prt");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("\tReadPriceSetting(1)"), std::string::npos);
    EXPECT_NE(log.str().find("Для Прайса  = 1 в ОПС не задано количество колонок в прайсе"), std::string::npos);

    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(hasColumn("LABELCENA", "CENAPRICE1"));
    EXPECT_TRUE(hasColumn("LABELCENA", "CENAPRICE2"));
}

// A column added to the list that was there (its count raised) asks for
// its field.
TEST_F(PriceSettingTest, AColumnAddedToTheListAsksForItsField) {
    answer = 1;
    // The store is empty, so this read makes the two-column list and its fields. That leaves
    // number 3 as the one new column for the second read.
    shop->ReadPriceSetting(1);
    ASSERT_TRUE(settings.WriteValue("ПРАЙС", "NPrice", "3", ""));
    // A second shop on the same connection and settings reads the list afresh and keeps nothing
    // from the first.
    TShop again;
    again.SetDatabaseName(MainConnectionName);
    again.MainDatabase = conn;
    again.csCommonSetting = &settings;
    again.ReadPriceSetting(1);
    EXPECT_EQ(again.NPrice, 3);
    // boxes covers both reads, so a single entry also shows that columns 1 and 2 were not asked
    // about.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Добавлена новая колонка прайса: 3. \rДобавить поле \"CENAPRICE3\" в таблицу \"LABELCENA\" ?");
    EXPECT_TRUE(hasColumn("LABELCENA", "CENAPRICE3"));
}

TEST_F(PriceSettingTest, ARefusedQuestionLeavesTheColumnAbsent) {
    set("ПРАЙС", "NPrice", skInteger, "4");
    set("ПРАЙС", "UseDocPrice", skBool, "Да");
    shop->UseDocPrice = true;
    shop->ReadPriceSetting(1);
    EXPECT_EQ(shop->NPrice, 4);
    EXPECT_FALSE(hasColumn("LABELCENA", "CENAPRICE4"));
    EXPECT_FALSE(hasColumn("DOCPRICEROW", "OLDCENAPRICE4"));
    // With four columns, eight questions work out at two document row fields per column. Refusing
    // one does not stop the next from being asked.
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const std::string& b) { return b.find("\"DOCPRICEROW\"") != std::string::npos; }),
              8);
}

TEST_F(PriceSettingTest, OneListForAllGroupsUnlessEachGroupHasItsOwn) {
    set("ПРАЙС", "NPrice", skInteger, "2");
    set("ПРАЙС_IDSHOP2", "NPrice", skInteger, "3");
    set("ПРАЙС_IDSHOP2_1", "Name", skString, "Опт группы 2");
    // This shop has not been told that groups have lists of their own, so group 2 reads the common
    // section with 2 columns although a section with 3 exists for it.
    shop->ReadPriceSetting(1);
    shop->ReadPriceSetting(2);
    EXPECT_EQ(shop->PriceSection, "ПРАЙС");
    EXPECT_EQ(shop->NPrice, 2);

    TShop own;
    own.SetDatabaseName(MainConnectionName);
    own.MainDatabase = conn;
    own.csCommonSetting = &settings;
    own.PriceByIdShop = true;
    own.ReadPriceSetting(2);
    EXPECT_EQ(own.PriceSection, "ПРАЙС_IDSHOP2");
    // The name comes from a section of its own, the list's section followed by "_" and the column
    // number.
    EXPECT_EQ(own.GetPriceColumnName(1), "Опт группы 2");
    own.ReadPriceSetting(0);  // no group: the list stays
    EXPECT_EQ(own.PriceSection, "ПРАЙС_IDSHOP2");

    // Two groups' lists held at once stay apart.
    set("ПРАЙС_IDSHOP3", "NPrice", skInteger, "1");
    // Both references stay in use below, so reading group 3 must neither overwrite nor move what
    // was returned for group 2.
    const TPriceListSetting& g2 = own.PriceSetting(2);
    const TPriceListSetting& g3 = own.PriceSetting(3);
    EXPECT_EQ(g2.NPrice, 3);
    EXPECT_EQ(g3.NPrice, 1);
    // The argument is not the column number: 5 leads to column 3. A list of three columns has it,
    // a list of one does not and gives an empty name.
    EXPECT_EQ(g2.GetCenaFieldName(5), "CenaPrice3");
    EXPECT_EQ(g3.GetCenaFieldName(5), "");
    EXPECT_EQ(own.PriceSection, "ПРАЙС_IDSHOP2");  // reading a list does not switch the current one
}

TEST_F(PriceSettingTest, ABaseColumnBeyondTheListIsReported) {
    set("ПРАЙС", "NPrice", skInteger, "2");
    set("ПРАЙС", "NPriceBasic", skChoice, "3");
    shop->ReadPriceSetting(1);
    // The value beyond the list is kept as stored, not cut to 2; the user is merely told to check
    // it.
    EXPECT_EQ(shop->NPriceBasic, 3);
    // This has to be an ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Проверьте настройку <Базовая колонка прайса> (\"Настройка\" > \"Общие параметры системы\" > "
                            "раздел \"ПРАЙС\")");
}

} // namespace
