// The menu's auxiliary references, the lockers and the benefits: the units
// of measure keep one owner, the write-off rule's dish follows the card's
// caller, the lockers' keys follow the pool's settings and the benefits'
// fitness discount moves the later fields.

#include "install/RestaurantSetFixture.h"

#include "platform/os/NameValue.h"
#include "references/SystemAnyTables.h"
#include "ui/grids/csPanelCode.h"

namespace {

using namespace restaurant_set_tests;
using RestaurantLoyaltyTest = RestaurantSetTest;

// The definition rows and field rows of a table, as text.
std::string definitionText(const char* Table) {
    const std::string id = "(SELECT FIRST 1 Id FROM DefineSprInAnyTable WHERE TableName = '" + std::string(Table) + "' ORDER BY Id)";
    return reference_set_checks::rowsText("SELECT * FROM DefineSprInAnyTable WHERE Id = " + id) +
           reference_set_checks::rowsText("SELECT * FROM DefineSprFields WHERE IdTypeSpr = " + id + " ORDER BY Id");
}

TEST_F(RestaurantLoyaltyTest, TheKeysInstallTwiceOverAndTheSecondRunWritesNothing) {
    for (int pass = 0; pass < 2; ++pass) {
        TReferenceSetRun r = keys({"RESTAURANTPRICE", "RESTAURANTBENEFITS"});
        r.Check = pass == 0;
        const std::string before = reference_set_checks::checksums();
        r.Run();
        EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
        if (pass == 1) {
            EXPECT_TRUE(r.Result().empty()) << reference_set_checks::joined(r.Result());
            EXPECT_EQ(reference_set_checks::checksums(), before);
        }
    }
    for (const char* t : {"EDLIST", "RESTAURANT_PRICESETS", "RESTAURANT_PRICELABELS", "RESTAURANT_PRICEMENUS",
                          "RESTAURANT_RESOURCES", "RESTAURANT_CABINETCARDS", "RESTAURANT_CABINETS",
                          "RESTAURANT_ACCOUNTCABINETS", "RESTAURANT_MANDATORYDISHS", "RESTAURANT_BENEFITS"})
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", std::string(t)}}), 1) << t;
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = 0"), 0);
    // The benefit's mandatory dishes and the lockers' links resolve in the run.
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MANDATORYDISHS"), "3," + std::to_string(definition("RESTAURANT_MANDATORYDISHS")));
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET"), "3," + std::to_string(definition("RESTAURANT_CABINETS")));
    EXPECT_EQ(field("RESTAURANT_ACCOUNTCABINETS", "IDCABINETCARD"), "3," + std::to_string(definition("RESTAURANT_CABINETCARDS")));
}

TEST_F(RestaurantLoyaltyTest, TheUnitsOfMeasureHaveOneOwnerAndComeWhateverTheMarks) {
    install({"RESTAURANTPRICE"}, false, true);
    EXPECT_EQ(definition("EDLIST") > 0, true);
    EXPECT_EQ(definition("RESTAURANT_PRICELABELS"), 0);
    const std::string byKey = definitionText("EDLIST");
    ASSERT_TRUE(QuaxelSystemSprInsert(*shop, "EDLIST"));
    EXPECT_EQ(definitionText("EDLIST"), byKey);
    install({"RESTAURANTPRICE"});
    EXPECT_EQ(definitionText("EDLIST"), byKey);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'EDLIST'"), 1);
}

TEST_F(RestaurantLoyaltyTest, TheLockersKeysBelongToALockerOnlyWhereTheSettingsSaySo) {
    install({"RESTAURANTPRICE"});
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "IsVisible"), "1");
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "IsUnique"), "1");
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "ShowInReestr"), "1");
    EXPECT_EQ(qx::os::splitLines(field("RESTAURANT_CABINETS", "AREA", "ListValues")),
              (std::vector<std::string>{"Мужская", "Женская"}));
    setSetting("IsCARDBYCABINETS", "0");
    setSetting("SwimmingPoolAreas", "Северная;Южная,Восточная");
    install({"RESTAURANTPRICE"});
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "IsVisible"), "0");
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "IsUnique"), "0");
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "ShowInReestr"), "0");
    EXPECT_EQ(qx::os::splitLines(field("RESTAURANT_CABINETS", "AREA", "ListValues")),
              (std::vector<std::string>{"Северная", "Южная", "Восточная"}));
}

TEST_F(RestaurantLoyaltyTest, TheFitnessDiscountMovesTheLaterFieldsOfTheBenefits) {
    install({"RESTAURANTBENEFITS"}, false, true);
    // Only the mandatory dishes are written without the marks.
    EXPECT_GT(definition("RESTAURANT_MANDATORYDISHS"), 0);
    EXPECT_EQ(definition("RESTAURANT_BENEFITS"), 0);
    install({"RESTAURANTBENEFITS"});
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "PERCENTDISCOUNTFITNES", "Nomer"), "");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MAXLIMIT", "Nomer"), "5");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MANDATORYDISHS", "Nomer"), "13");
    setSetting("isSeparateDiscount", "1");
    install({"RESTAURANTBENEFITS"});
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "PERCENTDISCOUNTFITNES", "Nomer"), "5");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "PERCENTDISCOUNTFITNES", "FieldNote"), "Скидка для Фитнес %");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MAXLIMIT", "Nomer"), "6");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MANDATORYDISHS", "Nomer"), "14");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MANDATORYDISHS", "ParentFieldSpr"), "Id");
}

TEST_F(RestaurantLoyaltyTest, AWriteOffRuleTakesTheDishOnlyFromADishCard) {
    install({"RESTAURANTPRICE", "RESTAURANTDEVISIONS"}, true, true, true);
    install({"RESTAURANTPRICE"});
    // The rule's dish is a link to the menu, which the key writes last.
    if (definition("RESTAURANT_PRICE") == 0) GTEST_SKIP() << "the set has no menu definition to link the dish to";
    qx::modules::StartContext context;
    for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
        if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    grantTable("RESTAURANT_PRICELABELS");
    struct Case {
        bool FromDish;
        bool Visible;
        int Id;
    };
    for (const Case& c : {Case{true, false, 77}, Case{false, true, 0}}) {
        if (c.FromDish) shop->SetConst("IdRestaurant_Price", Variant(77));
        else shop->DeleteConst("IdRestaurant_Price");
        bool shown = false, visible = !c.Visible;
        int dish = -1;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            auto* p = dynamic_cast<TcsPanelCode*>(kart.sbFields->findComponent("P_IDPRICE"));
            ASSERT_TRUE(p);
            shown = true;
            visible = p->visible();
            dish = p->IdValue();
        }).result(mr::Cancel);
        int id = 0;
        InsertAnyTableRecord("RESTAURANT_PRICELABELS", definition("RESTAURANT_PRICELABELS"), id);
        EXPECT_TRUE(shown) << reference_set_checks::joined(boxes);
        EXPECT_EQ(visible, c.Visible) << c.FromDish;
        EXPECT_EQ(dish, c.Id) << c.FromDish << reference_set_checks::joined(boxes) << reference_set_checks::joined(memos);
    }
    shop->csReport = nullptr;
}

} // namespace
