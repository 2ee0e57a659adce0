// The production settings and the bill of materials of a product.

#include "costing/ShopCalculation.h"

#include "core/data/ReportVariables.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDBQuery.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/TradeCoreHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ShopCalculationTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"LabelCalculation", "CommonSetting"}) exec(std::string("DELETE FROM ") + t);
    }
    // "component/section/kol" of the product's bill of materials.
    std::vector<std::string> composition(TShopCalculation& C, int IdLabel) {
        TcsQuery& q = C.GetComposition(IdLabel);
        std::vector<std::string> out;
        for (q.first(); !q.eof(); q.next())
            out.push_back(q["IdLabel"].asString() + "/" + q["IdSection"].asString() + "/" +
                          qx::db::formatNumber("0.###", q["Kol"].asFloat()));
        return out;
    }
};

TEST_F(ShopCalculationTest, MissingSettingsAreCreatedWithTheirDefaultsAndCaptions) {
    ReportVariables().Set("IdTypeOperCosting", Variant(-1));
    TShopCalculation c(*shop);
    c.ReadSettings(settings);
    EXPECT_FALSE(c.UseCalculation);
    EXPECT_FALSE(c.AutoMakeCosting);
    EXPECT_EQ(c.IdTypeOperCosting, 0);
    EXPECT_EQ(c.CategoriesList1, "");
    EXPECT_EQ(ReportVariables().Get("IdTypeOperCosting").asIntOr(0), 0);
    const std::vector<std::pair<const char*, const char*>> captions = {
        {"CategoriesList1", "Список категорий <Продукты производства>"},
        {"CategoriesList2", "Список категорий <Составляющие для производства>"},
        {"UseCalculation", "Разрешено вводить спецификацию на производство"},
        {"AutoMakeCosting", "Автоформирование статей затрат в справочнике прямых затрат"},
        {"IdTypeOperCosting", "Объект учета <Затраты>"},
        {"IdMovesOutFactory", "Вид движения <Списание в производство>"},
        {"IdMovesInFactory", "Виды движения <Приход из производства>"},
    };
    for (const auto& [key, caption] : captions) {
        const TSelectedRows r = settingRow("ПРОИЗВОДСТВО", key);
        ASSERT_FALSE(r.Empty()) << key;
        EXPECT_EQ(Trim(r.Rows[0][2].asString()), caption) << key;
    }
    // Stored values are read back.
    ASSERT_TRUE(settings.WriteValue("ПРОИЗВОДСТВО", "IdTypeOperCosting", "50", ""));
    ASSERT_TRUE(settings.WriteValue("ПРОИЗВОДСТВО", "UseCalculation", "1", ""));
    c.ReadSettings(settings);
    EXPECT_EQ(c.IdTypeOperCosting, 50);
    EXPECT_TRUE(c.UseCalculation);
    EXPECT_EQ(ReportVariables().Get("IdTypeOperCosting").asIntOr(0), 50);
}

TEST_F(ShopCalculationTest, ASpecificationIsClearedAndWrittenInTheCallersTransaction) {
    TShopCalculation c(*shop);
    EXPECT_TRUE(composition(c, 7).empty());
    {
        OwnGlobalTransaction tx(shop->Connection());
        ASSERT_TRUE(c.ClearComposition(7));
        ASSERT_TRUE(c.AddComponent(7, 5, 0.5, 101));
        ASSERT_TRUE(c.AddComponent(7, 6, 2, 0));
        tx.commit();
    }
    EXPECT_EQ(composition(c, 7), (std::vector<std::string>{"5/101/0.5", "6/0/2"}));
    EXPECT_TRUE(composition(c, 8).empty());
    // A save that is taken back leaves the old bill of materials.
    {
        OwnGlobalTransaction tx(shop->Connection());
        ASSERT_TRUE(c.ClearComposition(7));
        ASSERT_TRUE(c.AddComponent(7, 9, 1, 0));
    }
    EXPECT_EQ(composition(c, 7), (std::vector<std::string>{"5/101/0.5", "6/0/2"}));
}

TEST_F(ShopCalculationTest, TheProgramKeepsOneServiceAndTheRepairIsInstalled) {
    TShopCalculation& one = shop->Service<TShopCalculation>();
    EXPECT_EQ(&one, &shop->Service<TShopCalculation>());
    // It has read its settings, creating them.
    EXPECT_FALSE(settingRow("ПРОИЗВОДСТВО", "IdMovesInFactory").Empty());
    EXPECT_TRUE(static_cast<bool>(TradeCoreServices().RecalcEmptyIdRow));
}

} // namespace
