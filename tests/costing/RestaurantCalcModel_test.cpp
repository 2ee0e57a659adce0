/*
 * Checks the costing model of kitchen recipes against a live database: each test writes goods,
 * prices and recipe rows with SQL, loads a calculation through TRestaurantCalcModel and compares
 * the rows and totals it derives with figures worked out by hand. Product recipes (kind 1) and
 * menu dishes (kind 0) live in separate tables but go through the same model, which expands
 * ingredients that have recipes of their own into dsCalcDetail. Messages the model shows to the
 * user are read from boxes, so a test can tell a silent fallback from an announced one. The last
 * tests cover copying a calculation and the schema step that turns a numeric output column into
 * text.
 */
#include "costing/RestaurantCalcModel.h"

#include "costing/CostingSchema.h"

#include "core/data/CommonUtil.h"
#include "platform/db/Field.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qx::db::Value;

// The shop the prices in LabelCena are stored for and the one the models are created with; the two
// must agree for a price to be found.
constexpr int kShop = 1;
// Goods: flour per kg, eggs per piece, salt in packs (a unit EdList does not
// know), dough and a pie made of them.
constexpr int kFlour = 10, kEgg = 11, kSalt = 12, kDough = 20, kPie = 30;

// Fixture that gives each test the same five goods and two units. The static helpers insert rows
// with ids chosen by the caller, so a test can name any row later without reading its id back.
class RestaurantCalcModelTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // Tables that refer to others come before the ones they refer to: recipe rows before their
        // headers, headers before goods, and goods before units.
        for (const char* t : {"MF_LABELCALCULATION", "MF_CALCULATION", "RESTAURANT_CALCITEMS", "RESTAURANT_CALCS",
                              "RESTAURANT_PRICE", "MF_PROCESSINGLOSS", "MF_PROCESSES", "LabelCena", "Label", "EdList"})
            exec(std::string("DELETE FROM ") + t);
        // Settings outlive a test, and the price source test writes some in this section; without
        // this line the next test could take its prices from a procedure instead of LabelCena.
        exec("DELETE FROM CommonSetting WHERE Section = 'КАЛЬКУЛЯЦИИ'");
        // IsWeight decides how a quantity is costed: for a weight unit it is in grams against a
        // price per kg, for other units it is simply multiplied by the price.
        exec("INSERT INTO EdList (Id, Name, IsWeight) VALUES (1, 'кг', 1)");
        exec("INSERT INTO EdList (Id, Name, IsWeight) VALUES (2, 'шт', 0)");
        // The unit is in capitals here and in small letters in EdList. The flour still has to be
        // costed by weight, so the lookup must not depend on case.
        label(kFlour, "Мука", "КГ", 120);
        label(kEgg, "Яйцо", "шт", 10);
        label(kSalt, "Соль", "пачка", 15);
        // The dough and the pie have no price of their own, so a cost found for them in a test
        // must come from their composition.
        label(kDough, "Тесто", "кг", 0);
        label(kPie, "Пирог", "кг", 0);
    }

    // Creates a goods item together with its last purchase price in kShop, which is the price the
    // model falls back on when the settings name no other source.
    static void label(int Id, const std::string& Name, const std::string& Ed, double LastPrice) {
        exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, IdCategory) VALUES (:Id, :Id, :N, :N, :E, 0)",
             {{"Id", Value(Id)}, {"N", Value(Name)}, {"E", Value(Ed)}});
        exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P) VALUES (:Id, :S, :P)",
             {{"Id", Value(Id)}, {"S", Value(kShop)}, {"P", Value(LastPrice)}});
    }
    // A product calculation of Item valid from Date.
    static void product(int Id, int Item, const std::string& Date = "01.01.2020", double OutCome = 0) {
        // OutCome is how much the recipe yields. The default of 0 is counted as 1, as the
        // nutrients test shows.
        exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin, OutCome) VALUES (:Id, :L, :D, :O)",
             {{"Id", Value(Id)}, {"L", Value(Item)}, {"D", Value(Date)}, {"O", Value(OutCome)}});
    }
    // Brutto is the raw quantity, Clear what is left after cleaning and Netto what is left after
    // cooking, with the two percentages between them. Nothing checks here that they agree: a test
    // may store weights alone and leave the percentages at 0 for the model to derive.
    static void ingredient(int Id, int IdCalc, int Item, double Brutto, double Clear = 0, double Netto = 0,
                           double Losses = 0, double Cooking = 0) {
        exec("INSERT INTO MF_LABELCALCULATION (Id, IdCalculation, IdLabelProduct, Weight, ClearWeight, Netto, "
             "PercentLosses, PercentCooking) VALUES (:Id, :C, :L, :B, :W, :N, :PL, :PC)",
             {{"Id", Value(Id)},
              {"C", Value(IdCalc)},
              {"L", Value(Item)},
              {"B", Value(Brutto)},
              {"W", Value(Clear)},
              {"N", Value(Netto)},
              {"PL", Value(Losses)},
              {"PC", Value(Cooking)}});
    }
    // A dish calculation of a menu item served in portions of Portion g.
    static void dish(int Id, double Price, double Portion) {
        // The price row and the calculation share one Id, so the model reaches the price and the
        // portion through IdPrice with the same number the test passes to LoadCalc.
        exec("INSERT INTO RESTAURANT_PRICE (Id, Price, DefaultQuantity) VALUES (:Id, :P, :Q)",
             {{"Id", Value(Id)}, {"P", Value(Price)}, {"Q", Value(Portion)}});
        exec("INSERT INTO RESTAURANT_CALCS (Id, IdPrice, DateBegin) VALUES (:Id, :Id, '01.01.2020')", {{"Id", Value(Id)}});
    }
    // Koef is the raw quantity of a dish row, read back as BRUTTO; the cleaned and cooked weights
    // are left unset.
    static void dishIngredient(int Id, int IdCalc, int Item, double Brutto) {
        exec("INSERT INTO RESTAURANT_CALCITEMS (Id, IdCalc, IdLabel, Koef) VALUES (:Id, :C, :L, :B)",
             {{"Id", Value(Id)}, {"C", Value(IdCalc)}, {"L", Value(Item)}, {"B", Value(Brutto)}});
    }
    // The dough: 500 g of flour (450 g cleaned, 400 g cooked) and 2 eggs.
    static void dough() {
        // The yield is left at 0, so the recipe counts as 1 kg of dough. That is why 500 g of
        // dough takes exactly half of these rows, whatever their own weights add up to.
        product(20, kDough);
        ingredient(201, 20, kFlour, 500, 450, 400);
        ingredient(202, 20, kEgg, 2, 2, 2);
    }

    static double num(qx::db::DataSet& D, const char* Field) { return D[Field].asFloat(); }
    // Moves the cursor of the data set as well as reporting success: later reads, edits and
    // SetProcess act on the row found here.
    static bool row(qx::db::DataSet& D, int IdLabel) { return D.locate("IDLABEL", Value(IdLabel)); }
};

// SEBEST is the cost of the quantity in the recipe, SEBESTDISH the part that falls to one portion.
// Flour: 250 / 1000 * 120 = 30; salt: 2 * 15 = 30, so the product costs 60. A dish recipe is for
// 1000 g of output, so a 300 g portion takes 30 * 300 / 1000 = 9.
TEST_F(RestaurantCalcModelTest, RowCostsFollowTheUnitAndThePortion) {
    // 250 g at 120 per kg; 2 packs of a unit EdList does not know at 15 each.
    product(1, kPie);
    ingredient(1, 1, kFlour, 250);
    ingredient(2, 1, kSalt, 2);
    dish(2, 50, 300);
    dishIngredient(3, 2, kFlour, 250);
    struct Case {
        int Kind, IdCalc, IdLabel;
        double Sebest, SebestDish, Cost;
    } cases[] = {
        {1, 1, kFlour, 30, 30, 60},
        {1, 1, kSalt, 30, 30, 60},
        {0, 2, kFlour, 30, 9, 9},
    };
    for (const Case& c : cases) {
        TRestaurantCalcModel m(c.Kind, kShop);
        ASSERT_TRUE(m.LoadCalc(c.IdCalc));
        ASSERT_TRUE(row(m.dsCalc, c.IdLabel));
        EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBEST"), c.Sebest) << c.IdLabel;
        EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBESTDISH"), c.SebestDish) << c.IdLabel;
        // Right after loading, the remembered price equals the current one, so a difference later
        // means that the price has changed.
        EXPECT_DOUBLE_EQ(num(m.dsCalc, "PRICEOLD"), num(m.dsCalc, "PRICE"));
        // Working out costs during the load must not mark the rows as edited.
        EXPECT_EQ(m.dsCalc["ISEDIT"].asInteger(), 0);
        EXPECT_EQ(m.EstimatedCost, Currency::fromDouble(c.Cost));
    }
    // The dish: a portion of 300 g is the output; 50 for a cost of 9.
    TRestaurantCalcModel m(0, kShop);
    m.LoadCalc(2);
    EXPECT_DOUBLE_EQ(m.Output, 300);
    // Selling price less cost, 50 - 9 = 41; the percentage below is taken from the cost, not from
    // the price: 41 / 9 * 100, about 455.6.
    EXPECT_EQ(m.MarginSum, Currency(41));
    EXPECT_NEAR(m.MarginPercent, 41.0 / 9 * 100, 1e-9);
    EXPECT_TRUE(boxes.empty());
}

// With a cost of zero the margin cannot be expressed as a percentage of it, so the model gives the
// constant NoMarginPercent instead of dividing by zero.
TEST_F(RestaurantCalcModelTest, ACalculationWithoutRowsCostsNothing) {
    product(1, kPie);
    dish(2, 50, 300);
    for (int kind : {1, 0}) {
        TRestaurantCalcModel m(kind, kShop);
        ASSERT_TRUE(m.LoadCalc(kind == 1 ? 1 : 2));
        EXPECT_TRUE(m.dsCalc.isEmpty());
        EXPECT_EQ(m.EstimatedCost, Currency());
        // The output of a dish comes from its portion and not from its rows, so it stays 300 even
        // when there are none.
        EXPECT_DOUBLE_EQ(m.Output, kind == 1 ? 0 : 300);
        EXPECT_DOUBLE_EQ(m.MarginPercent, TRestaurantCalcModel::NoMarginPercent);
    }
}

// The weights form a chain: raw weight, less cleaning losses, gives the clean weight; that, less
// cooking losses, gives the netto. An edited weight or percentage recalculates what follows it,
// while an edited clean weight or netto also changes the percentage just before it.
TEST_F(RestaurantCalcModelTest, TheWeightChainDerivesTheOtherColumns) {
    product(1, kPie);
    ingredient(1, 1, kFlour, 100, 90, 72, 10, 20);
    TRestaurantCalcModel m(1, kShop);
    m.LoadCalc(1);
    EXPECT_EQ(m.dsCalc["ISEDIT"].asInteger(), 0);
    // One edit and the whole row expected after it. Taken is what EditWeight returns; a text that
    // is no number, or an empty one, is refused and must leave all five columns as they were.
    struct Step {
        const char* Column;
        const char* Text;
        bool Taken;
        double B, L, W, C, N;
    } steps[] = {
        {"BRUTTO", "200", true, 200, 10, 180, 20, 144},
        {"NETTO", "90", true, 200, 10, 180, 50, 90},
        {"NETTO", "много", false, 200, 10, 180, 50, 90},
        {"PERCENTLOSSES", "", false, 200, 10, 180, 50, 90},
        {"PERCENTLOSSES", "25", true, 200, 25, 150, 50, 75},
        {"PERCENTCOOKING", "40", true, 200, 25, 150, 40, 90},
        {"CLEARWEIGHT", "100", true, 200, 50, 100, 40, 60},
        {"BRUTTO", "0.001", true, 0.001, 50, 0.0005, 40, 0.0003},
        {"CLEARWEIGHT", "5", true, 0.001, 50, 5, 40, 3},
    };
    // The steps run on one row and build on each other, so their order matters. For example, netto
    // 90 out of a clean weight of 180 sets cooking losses to 50, and a later cleaning loss of 25
    // gives 200 * 0.75 = 150 and then 150 * 0.5 = 75. In the last step the clean weight of 5
    // exceeds the raw 0.001, which would mean a negative loss, so the percentage stays 50 and just
    // the netto follows: 5 * 0.6 = 3.
    for (const Step& s : steps) {
        EXPECT_EQ(m.EditWeight(s.Column, s.Text), s.Taken) << s.Column << " " << s.Text;
        EXPECT_NEAR(num(m.dsCalc, "BRUTTO"), s.B, 1e-9) << s.Column << " " << s.Text;
        EXPECT_NEAR(num(m.dsCalc, "PERCENTLOSSES"), s.L, 1e-9) << s.Column << " " << s.Text;
        EXPECT_NEAR(num(m.dsCalc, "CLEARWEIGHT"), s.W, 1e-9) << s.Column << " " << s.Text;
        EXPECT_NEAR(num(m.dsCalc, "PERCENTCOOKING"), s.C, 1e-9) << s.Column << " " << s.Text;
        EXPECT_NEAR(num(m.dsCalc, "NETTO"), s.N, 1e-9) << s.Column << " " << s.Text;
    }
    EXPECT_EQ(m.dsCalc["ISEDIT"].asInteger(), 1);
    // The totals again from the rows: 200 g of flour at 120 per kg.
    m.EditWeight("BRUTTO", "200");
    m.CalcTotals();
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBEST"), 24);
    // The cost at load time, 100 g at 120 per kg, is kept beside the new one for comparison.
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBESTOLD"), 12);
    EXPECT_EQ(m.EstimatedCost, Currency(24));
}

// Choosing a kind of processing offers its usual losses but respects figures already entered. The
// flour keeps its 5% and takes only the 25% for cooking: 190 * 0.75 = 142.5. The eggs take both:
// 200 * 0.9 = 180, then 180 * 0.75 = 135.
TEST_F(RestaurantCalcModelTest, AKindOfProcessingFillsOnlyLossesThatAreZero) {
    exec("INSERT INTO MF_PROCESSES (Id, Name) VALUES (1, 'Варка')");
    // IdLabel 0 ties the losses to no particular item, and they are applied to the flour and the
    // eggs alike.
    exec("INSERT INTO MF_PROCESSINGLOSS (Id, IdProcess, IdLabel, PercentLosses, PercentCooking) VALUES (1, 1, 0, 10, 25)");
    product(1, kPie);
    ingredient(1, 1, kFlour, 200, 190, 190, 5, 0);
    ingredient(2, 1, kEgg, 200, 200, 200, 0, 0);
    TRestaurantCalcModel m(1, kShop);
    m.LoadCalc(1);
    struct Case {
        int IdLabel;
        double L, W, C, N;
    } cases[] = {{kFlour, 5, 190, 25, 142.5}, {kEgg, 10, 180, 25, 135}};
    for (const Case& c : cases) {
        ASSERT_TRUE(row(m.dsCalc, c.IdLabel));
        // Works on the current row, hence the locate just before it.
        m.SetProcess(1);
        EXPECT_EQ(m.dsCalc["IDPROCESS"].asInteger(), 1);
        EXPECT_NEAR(num(m.dsCalc, "PERCENTLOSSES"), c.L, 1e-9) << c.IdLabel;
        EXPECT_NEAR(num(m.dsCalc, "CLEARWEIGHT"), c.W, 1e-9) << c.IdLabel;
        EXPECT_NEAR(num(m.dsCalc, "PERCENTCOOKING"), c.C, 1e-9) << c.IdLabel;
        EXPECT_NEAR(num(m.dsCalc, "NETTO"), c.N, 1e-9) << c.IdLabel;
    }
}

// The cost of an expanded ingredient is the sum of its parts, and its price is derived back from
// that cost. For 500 g of dough: 250 g of flour for 30 and one egg for 10 make 40, which is 80 per
// kg.
TEST_F(RestaurantCalcModelTest, ACompositeIngredientIsExpandedFromItsOwnCalculation) {
    // The pie: 500 g of dough and a pack of salt; half the dough's recipe.
    dough();
    product(1, kPie);
    ingredient(1, 1, kDough, 500);
    ingredient(2, 1, kSalt, 1);
    TRestaurantCalcModel m(1, kShop);
    ASSERT_TRUE(m.LoadCalc(1));
    ASSERT_TRUE(row(m.dsCalc, kDough));
    // -1 marks an ingredient that has a calculation of its own; a positive code, as in the test of
    // circular recipes, marks an error.
    EXPECT_EQ(m.dsCalc["ERRORCODE"].asInteger(), -1);
    EXPECT_EQ(m.dsCalc["RECORDCOLOR"].asString(), "16509053");
    EXPECT_EQ(m.dsCalc["ISHASCALC"].asInteger(), 1);
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBEST"), 40);
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "PRICE"), 80);
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "PRICEOLD"), 80);
    ASSERT_EQ(m.dsCalcDetail.recordCount(), 2);
    m.dsCalcDetail.first();
    EXPECT_EQ(m.dsCalcDetail["IDPARENT"].asInteger(), kDough);
    EXPECT_EQ(m.dsCalcDetail["ITEMNO"].asInteger(), 1);
    EXPECT_EQ(m.dsCalcDetail["FULLNAME"].asString(), "Мука");
    EXPECT_DOUBLE_EQ(num(m.dsCalcDetail, "BRUTTO"), 250);
    EXPECT_DOUBLE_EQ(num(m.dsCalcDetail, "CLEARWEIGHT"), 225);
    EXPECT_DOUBLE_EQ(num(m.dsCalcDetail, "NETTO"), 200);
    // The dough's rows store no percentages, so these come from the weights: 225 of 250 left is a
    // 10% loss, 200 of 225 left about 11.1%. Scaling the quantities by half does not alter them.
    EXPECT_NEAR(num(m.dsCalcDetail, "PERCENTLOSSES"), 10, 1e-9);
    EXPECT_NEAR(num(m.dsCalcDetail, "PERCENTCOOKING"), 100 - 200.0 * 100 / 225, 1e-9);
    EXPECT_DOUBLE_EQ(num(m.dsCalcDetail, "SEBEST"), 30);
    m.dsCalcDetail.next();
    EXPECT_EQ(m.dsCalcDetail["FULLNAME"].asString(), "Яйцо");
    EXPECT_DOUBLE_EQ(num(m.dsCalcDetail, "BRUTTO"), 1);
    EXPECT_DOUBLE_EQ(num(m.dsCalcDetail, "SEBEST"), 10);
    // 40 for the dough and 15 for the salt. The detail rows are already contained in the 40 and
    // must not be added a second time.
    EXPECT_EQ(m.EstimatedCost, Currency(55));
    // The totals again keep the derived price and cost, and mark every row
    // changed.
    m.CalcTotals();
    ASSERT_TRUE(row(m.dsCalc, kDough));
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBEST"), 40);
    EXPECT_EQ(m.EstimatedCost, Currency(55));
    for (m.dsCalc.first(); !m.dsCalc.eof(); m.dsCalc.next()) EXPECT_EQ(m.dsCalc["ISEDIT"].asInteger(), 1);
    EXPECT_TRUE(boxes.empty());
}

// Having a calculation is not enough to be expanded: it must also be valid at the date in
// question. With nothing to expand, the row falls back on its own price, 0.5 kg at 90 = 45,
// without a message.
TEST_F(RestaurantCalcModelTest, ACompositeIngredientWithoutCompositionIsCostedFromItsOwnPrice) {
    // The dough's only calculation begins in 2030.
    exec("UPDATE LabelCena SET LastCena_P = 90 WHERE IdLabel = :L", {{"L", Value(kDough)}});
    product(20, kDough, "01.01.2030");
    ingredient(201, 20, kFlour, 500);
    product(1, kPie);
    ingredient(1, 1, kDough, 500);
    TRestaurantCalcModel m(1, kShop);
    ASSERT_TRUE(m.LoadCalc(1));
    ASSERT_TRUE(row(m.dsCalc, kDough));
    EXPECT_EQ(m.dsCalc["ERRORCODE"].asInteger(), -1);
    EXPECT_TRUE(m.dsCalcDetail.isEmpty());
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "PRICE"), 90);
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBEST"), 45);
    EXPECT_TRUE(boxes.empty());
}

// The portion factor must be applied at one level only. The kilogram of dough costs 80 and the
// portion 80 * 0.3 = 24; scaling the detail rows and then their sum again would give 7.2.
TEST_F(RestaurantCalcModelTest, ACompositeIngredientOfAPortionedDishIsScaledOnce) {
    // A kg of dough costs 60 of flour and 20 of eggs; the portion is 300 g.
    dough();
    dish(1, 50, 300);
    dishIngredient(1, 1, kDough, 1000);
    TRestaurantCalcModel m(0, kShop);
    ASSERT_TRUE(m.LoadCalc(1));
    ASSERT_TRUE(row(m.dsCalc, kDough));
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBEST"), 80);
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBESTDISH"), 24);
    EXPECT_EQ(m.EstimatedCost, Currency(24));
    m.dsCalcDetail.first();
    // The flour's share: 500 g at 120 per kg is 60, and 60 * 0.3 = 18.
    EXPECT_DOUBLE_EQ(num(m.dsCalcDetail, "SEBESTDISH"), 18);
    // Totals may be worked out repeatedly, so a second pass must start from the unscaled cost and
    // arrive at 24 again.
    m.CalcTotals();
    EXPECT_EQ(m.EstimatedCost, Currency(24));
}

// Expanding the dough leads to the pie and back to the dough, which would not end by itself. The
// model tells the user once, leaves that row at zero cost with no detail rows, and still costs the
// others, so the total is the salt's 15.
TEST_F(RestaurantCalcModelTest, CalculationsContainingEachOtherAreToldAndTheRestLoads) {
    // The dough holds the pie and the pie the dough.
    dough();
    ingredient(203, 20, kPie, 100);
    product(30, kPie);
    ingredient(301, 30, kDough, 300);
    product(1, kPie);
    ingredient(1, 1, kDough, 500);
    ingredient(2, 1, kSalt, 1);
    TRestaurantCalcModel m(1, kShop);
    ASSERT_TRUE(m.LoadCalc(1));
    ASSERT_EQ(boxes.size(), 1u);
    // A result of 0 from rfind with start position 0 means that the message begins with this text,
    // so the name of the offending item is checked along with the wording.
    EXPECT_EQ(boxes[0].rfind("Ошибка в калькуляции - циклическая ссылка: \r\rТесто\r\r", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("ссылаются друг на друга"), std::string::npos) << boxes[0];
    ASSERT_TRUE(row(m.dsCalc, kDough));
    EXPECT_EQ(m.dsCalc["ERRORCODE"].asInteger(), 1);
    EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBEST"), 0);
    EXPECT_TRUE(m.dsCalcDetail.isEmpty());
    ASSERT_TRUE(row(m.dsCalc, kSalt));
    EXPECT_EQ(m.EstimatedCost, Currency(15));
}

// CheckCycle answers 1 when the candidate is the item being calculated or contains it at any
// depth, in which case adding it would close a circle. Calculations that begin after the date are
// not followed, so the same pair can change its answer with the date.
TEST_F(RestaurantCalcModelTest, CheckCycleLooksThroughTheCalculationsValidOnTheDate) {
    // The pie holds the dough, the dough the flour; the eggs hold the pie
    // only from 2030.
    dough();
    product(30, kPie);
    ingredient(301, 30, kDough, 300);
    product(11, kEgg, "01.01.2030");
    ingredient(111, 11, kPie, 1);
    struct Case {
        int Candidate, Item;
        const char* Date;
        int Expected;
    } cases[] = {
        {kPie, kPie, "01.06.2024", 1},    // itself
        {kPie, kFlour, "01.06.2024", 1},  // the flour two levels down
        {kDough, kFlour, "01.06.2024", 1},
        {kFlour, kPie, "01.06.2024", 0},  // the flour holds nothing
        {kEgg, kPie, "01.06.2024", 0},    // not valid yet
        {kEgg, kPie, "01.06.2030", 1},
        {kDough, -1, "01.06.2024", 0},    // a dish is no goods item
    };
    for (const Case& c : cases) {
        TRestaurantCalcModel m(c.Item == -1 ? 0 : 1, kShop);
        // No calculation is loaded: the item and the date set here are all that the check needs in
        // advance.
        m.IdItem = c.Item;
        m.DateBegin = StrToDateSafe(c.Date);
        EXPECT_EQ(m.CheckCycle(c.Candidate), c.Expected) << c.Candidate << " in " << c.Item << " on " << c.Date;
    }
}

// Nutrients are stored per 100 g for goods sold by weight and per unit otherwise, and the sum is
// divided by the yield. Calories: 250 / 100 * 340 + 2 * 70 = 990 for a yield of 1, and 495 for a
// yield of 2.
TEST_F(RestaurantCalcModelTest, NutrientsAreSummedOverTheIngredients) {
    // Per 100 g of flour and per egg.
    exec("UPDATE Label SET Calories = 340, Proteins = 10 WHERE Id = :Id", {{"Id", Value(kFlour)}});
    exec("UPDATE Label SET Calories = 70, Proteins = 6, VitaminA = 0.1 WHERE Id = :Id", {{"Id", Value(kEgg)}});
    product(1, kPie, "01.01.2020", 0);
    ingredient(1, 1, kFlour, 250);
    ingredient(2, 1, kEgg, 2);
    product(2, kDough, "01.01.2020", 2);
    ingredient(3, 2, kFlour, 250);
    ingredient(4, 2, kEgg, 2);
    struct Case {
        int IdCalc;
        double OutCome, Calories, Proteins, VitaminA;
    } cases[] = {{1, 1, 990, 37, 0.2}, {2, 2, 495, 18.5, 0.1}};
    for (const Case& c : cases) {
        TRestaurantCalcModel m(1, kShop);
        m.LoadCalc(c.IdCalc);
        m.CalcNutrients();
        // A stored yield of 0 reads as 1 here, which keeps the division defined.
        EXPECT_DOUBLE_EQ(m.OutCome, c.OutCome);
        EXPECT_NEAR(m.Nutrients[4], c.Calories, 1e-9);
        EXPECT_NEAR(m.Nutrients[6], c.Proteins, 1e-9);
        EXPECT_NEAR(m.Nutrients[0], c.VitaminA, 1e-9);
        // Neither ingredient was given a value for this one, so it must count as zero and not
        // disturb the rest.
        EXPECT_DOUBLE_EQ(m.Nutrients[7], 0);
    }
}

// Prices can come from a stored procedure named in the settings together with the column to read.
// If either name is empty, the last purchase price is used silently; if the names cannot be used,
// it is used with a message. The procedure here gives 200 plus the shop number and 0 for any date
// but the calculation's, so 0.25 * 201 = 50.25 proves that both arguments arrive.
TEST_F(RestaurantCalcModelTest, ThePriceSourceOfTheSettings) {
    exec("CREATE OR ALTER PROCEDURE CALC_TEST_PRICE (IDLABEL INTEGER, IDCATEGORY INTEGER, DAT VARCHAR(10), "
         "IDSHOP INTEGER) RETURNS (PRICEIN DOUBLE PRECISION) AS BEGIN PRICEIN = 200 + IDSHOP; IF (DAT <> '01.01.2020') "
         "THEN PRICEIN = 0; SUSPEND; END");
    product(1, kPie);
    ingredient(1, 1, kFlour, 250);
    { TRestaurantCalcModel settingsMade(1, kShop); }
    struct Case {
        const char* Procedure;
        const char* Field;
        double Sebest;
        size_t Boxes;
    } cases[] = {
        {"", "", 30, 0},
        {"CALC_TEST_PRICE", "", 30, 0},
        {"calc_test_price", "pricein", 50.25, 0},
        {"NO_SUCH_PROCEDURE", "PRICEIN", 30, 1},
        {"CALC_TEST_PRICE", "PRICE", 30, 1},
        {"CALC_TEST_PRICE(1,1,'',1) lc on 1=1 --", "PRICEIN", 30, 1},
    };
    for (const Case& c : cases) {
        // Written before the model is created, so that it sees the new values.
        settings.WriteValue("КАЛЬКУЛЯЦИИ", "MFCALCPRICEPROCEDURE", c.Procedure, "");
        settings.WriteValue("КАЛЬКУЛЯЦИИ", "MFCALCPRICEFIELDNAME", c.Field, "");
        boxes.clear();
        TRestaurantCalcModel m(1, kShop);
        ASSERT_TRUE(m.LoadCalc(1)) << c.Procedure;
        // Loads the rows a second time on purpose: the count of messages below still expects one,
        // so a failing source is reported once per model and not at each load.
        m.LoadRows();
        ASSERT_FALSE(m.dsCalc.isEmpty()) << c.Procedure;
        EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBEST"), c.Sebest) << c.Procedure;
        ASSERT_EQ(boxes.size(), c.Boxes) << c.Procedure;
        if (c.Boxes) {
            EXPECT_NE(boxes[0].find("цены последнего прихода"), std::string::npos) << boxes[0];
        }
    }
}

// The procedure takes the new price and the price the caller believes is stored. The first call
// finds 120 and writes 130; the second still names 120, no longer matches and changes nothing, so
// a stale card cannot overwrite a newer price.
TEST_F(RestaurantCalcModelTest, APriceIsWrittenBackOnlyOverTheOldOne) {
    exec("EXECUTE PROCEDURE RESTAURANT_WRITELABELPRICEIN(:L, 130, 120)", {{"L", Value(kFlour)}});
    exec("EXECUTE PROCEDURE RESTAURANT_WRITELABELPRICEIN(:L, 150, 120)", {{"L", Value(kFlour)}});
    EXPECT_DOUBLE_EQ(value("SELECT LastCena_P FROM LabelCena WHERE IdLabel = :L", {{"L", Value(kFlour)}}).asDouble(), 130);
}

// Rows edited in the packet window return one at a time through TakeBackPacketRow, which finds or
// adds the row by Id, refuses an ingredient that would close a circle, and then prices and numbers
// what it accepts.
TEST_F(RestaurantCalcModelTest, PacketRowsComeBackCheckedNumberedAndPriced) {
    // The pie (calculation 1): 250 g of flour and 2 eggs. The dough contains
    // the pie; the salt is made of the dough, so it holds the pie two levels down.
    product(1, kPie);
    ingredient(1, 1, kFlour, 250);
    ingredient(2, 1, kEgg, 2);
    product(2, kDough);
    ingredient(3, 2, kPie, 100);
    product(3, kSalt);
    ingredient(4, 3, kDough, 100);
    TRestaurantCalcModel m(1, kShop);
    ASSERT_TRUE(m.LoadCalc(1));
    // A price typed on the flour row before packet input.
    ASSERT_TRUE(row(m.dsCalc, kFlour));
    // The typed 125 differs from the stored 120, which lets the test tell a kept price from one
    // read again.
    m.dsCalc.edit();
    m.dsCalc["PRICE"].setValue(Value(125.0));
    m.dsCalc.post();
    // Builds a row without losses, all three weights being equal. The callers pass IsEdit 0 or 1
    // for rows already in the calculation and 2 for new ones.
    auto back = [&](int Id, int IsEdit, int IdLabel, const char* Name, double Brutto) {
        TRestaurantCalcModel::PacketRow r;
        r.Id = Id;
        r.IsEdit = IsEdit;
        r.IdLabel = IdLabel;
        r.Name = Name;
        r.Brutto = Value(Brutto);
        r.Netto = Value(Brutto);
        r.ClearWeight = Value(Brutto);
        return m.TakeBackPacketRow(r);
    };
    boxes.clear();
    EXPECT_TRUE(back(1, 0, kFlour, "Мука", 250));
    EXPECT_TRUE(back(2, 1, kFlour, "Мука", 500));    // the eggs' row takes flour
    EXPECT_FALSE(back(90, 2, kDough, "Тесто", 10));
    EXPECT_FALSE(back(91, 2, kSalt, "Соль", 10));
    EXPECT_TRUE(back(92, 2, kEgg, "Яйцо", 3));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Нельзя добавить в калькуляцию из за циклической ссылки:\r\rТесто",
                                               "Нельзя добавить в калькуляцию из за циклической ссылки:\r\rСоль"}));
    // Two rows loaded and one added; the two refused ones leave no trace, not even a gap in the
    // numbering.
    ASSERT_EQ(m.dsCalc.recordCount(), 3);
    struct Expect {
        int Id, ItemNo, IdLabel;
        double Price, Sebest;
    } expect[] = {
        {1, 1, kFlour, 125, 31.25},   // the typed price stays
        {2, 2, kFlour, 120, 60},      // a new ingredient: its price
        {92, 3, kEgg, 10, 30},        // new: numbered after the last
    };
    for (const Expect& e : expect) {
        ASSERT_TRUE(m.dsCalc.locate("ID", Value(e.Id))) << e.Id;
        EXPECT_EQ(m.dsCalc["ITEMNO"].asInteger(), e.ItemNo) << e.Id;
        EXPECT_EQ(m.dsCalc["IDLABEL"].asInteger(), e.IdLabel) << e.Id;
        EXPECT_DOUBLE_EQ(num(m.dsCalc, "PRICE"), e.Price) << e.Id;
        EXPECT_DOUBLE_EQ(num(m.dsCalc, "SEBEST"), e.Sebest) << e.Id;
        EXPECT_GE(m.dsCalc["ISEDIT"].asInteger(), 1) << e.Id;
    }
    ASSERT_TRUE(m.dsCalc.locate("ID", Value(2)));
    // When the eggs' row becomes flour, its name and unit must change with it, or 500 would be
    // costed as pieces. The unit is spelt as on the goods card.
    EXPECT_EQ(Trim(m.dsCalc["FULLNAME"].asString()), "Мука");
    EXPECT_EQ(Trim(m.dsCalc["ED"].asString()), "КГ");
    // A row removed before leaves a gap: the next one still comes after the last.
    ASSERT_TRUE(m.dsCalc.locate("ID", Value(1)));
    m.dsCalc.deleteRecord();
    EXPECT_TRUE(back(93, 2, kEgg, "Яйцо", 1));
    ASSERT_TRUE(m.dsCalc.locate("ID", Value(93)));
    // Rows 2 and 3 remain, so the number comes from the highest one plus 1; counting the rows
    // would give 3 again and a duplicate.
    EXPECT_EQ(m.dsCalc["ITEMNO"].asInteger(), 4);
}

// Every column of a table's rows but the ones named, as text, row by row.
std::vector<std::string> rowsText(const std::string& Sql, std::initializer_list<const char*> Skip) {
    const TSelectedRows r = SelectRows(MainConnectionName, Sql, {});
    std::vector<std::string> out;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        std::string line;
        for (size_t c = 0; c < r.Columns.size(); ++c) {
            bool skip = false;
            // Compares exactly, so the names to skip are passed in capitals, the way the database
            // reports them.
            for (const char* s : Skip) skip |= r.Columns[c] == s;
            // A null is spelt out, so that it does not look the same as an empty text.
            if (!skip) line += r.Columns[c] + "=" + (r.Rows[i][c].isNull() ? "null" : r.Rows[i][c].asString()) + ";";
        }
        out.push_back(line);
    }
    return out;
}

// Compares whole rows read with SELECT *, so a column added to these tables later is covered
// without touching the test, provided it is filled here.
TEST_F(RestaurantCalcModelTest, ACopyHasEveryColumnOfTheHeaderAndTheRowsButTheIds) {
    exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin, Status, Netto, Output, Description, Calories, "
         "Carbohydrates, Fats, Proteins, PriceSeb, Name, OutCome, IdDevision, KindMenu, CycleNumber) VALUES "
         "(1, 30, '01.02.2020', 0, 1.5, 2, 'Замесить', 1, 2, 3, 4, 55.5, 'Пирог c 01.02.2020', 1.2, 3, 1, 7)");
    ingredient(1, 1, kFlour, 250, 240, 200, 4, 16.6);
    // Has no WHERE, so it must run before the eggs' row is inserted: the flour then has all the
    // optional columns filled and the eggs have them empty, and the copy is checked for both.
    exec("UPDATE MF_LABELCALCULATION SET IdProcess = 2, Prim = 'просеять', WeightNettoStr = '1 шт', IsNotManufact = 1");
    ingredient(2, 1, kEgg, 2, 2, 2);
    dish(5, 50, 300);
    exec("UPDATE RESTAURANT_CALCS SET PriceSeb = 9, Name = 'Пирог c 01.01.2020', Description = 'Испечь' WHERE Id = 5");
    dishIngredient(6, 5, kFlour, 250);
    exec("UPDATE RESTAURANT_CALCITEMS SET PercentLosses = 5, Prim = 'мелко'");
    // The rows above were given their ids by hand.
    for (const char* t : {"MF_CALCULATION", "RESTAURANT_CALCS", "MF_LABELCALCULATION", "RESTAURANT_CALCITEMS"})
        gen.SetGenerator(t, 100);
    struct Case {
        bool Product;
        int Id;
        const char *Header, *Items, *Link;
    } cases[] = {
        {true, 1, "MF_CALCULATION", "MF_LABELCALCULATION", "IDCALCULATION"},
        {false, 5, "RESTAURANT_CALCS", "RESTAURANT_CALCITEMS", "IDCALC"},
    };
    for (const Case& c : cases) {
        // Returns the id of the new header, which the test uses to find the copied rows.
        const int id = CopyRestaurantCalc(c.Id, c.Product, &gen);
        EXPECT_GT(id, 100);
        auto header = [&](int Id) {
            return rowsText(std::string("SELECT * FROM ") + c.Header + " WHERE Id = " + std::to_string(Id), {"ID"});
        };
        auto items = [&](int Id) {
            // Comparing in Id order also checks that the copy keeps the rows in their original
            // sequence. The link column is left out because it must differ.
            return rowsText(std::string("SELECT * FROM ") + c.Items + " WHERE " + c.Link + " = " + std::to_string(Id) +
                                " ORDER BY Id",
                            {"ID", c.Link});
        };
        ASSERT_EQ(header(id).size(), 1u);
        EXPECT_EQ(header(id), header(c.Id)) << c.Header;
        EXPECT_EQ(items(id).size(), c.Product ? 2u : 1u);
        EXPECT_EQ(items(id), items(c.Id)) << c.Items;
    }
    // A row the database refuses leaves no part of the copy.
    exec("CREATE TRIGGER TEST_COPY_REFUSED FOR MF_LABELCALCULATION BEFORE INSERT AS BEGIN "
         "IF (NEW.IdLabelProduct = 11) THEN EXCEPTION MF_CYCLIC_CALCULATION 'refused'; END");
    // Counted after the successful copies and before the failing one. The trigger refuses the
    // eggs, which follow the flour, so the counts match afterwards only if what was already
    // inserted is rolled back too.
    const int64_t headers = value("SELECT COUNT(*) FROM MF_CALCULATION").asInt64();
    const int64_t rows = value("SELECT COUNT(*) FROM MF_LABELCALCULATION").asInt64();
    EXPECT_THROW(CopyRestaurantCalc(1, true, &gen), std::exception);
    // Removed straight away, since the trigger would stay in the database and refuse the eggs'
    // rows of other tests.
    exec("DROP TRIGGER TEST_COPY_REFUSED");
    EXPECT_EQ(value("SELECT COUNT(*) FROM MF_CALCULATION").asInt64(), headers);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MF_LABELCALCULATION").asInt64(), rows);
}

// A database made while the output was a number: the column becomes the
// text the cards type, and the numbers stay as their text.
TEST_F(RestaurantCalcModelTest, AnOutputStoredAsANumberBecomesText) {
    // Each statement is committed on its own, so the column is really gone before one of the same
    // name is added.
    auto ddl = [](qx::db::Attachment& A, const std::string& Sql) {
        qx::db::Transaction tx(A);
        A.executeImmediate(tx, Sql);
        tx.commit();
    };
    {
        qx::db::Attachment other = db->attachAnother();
        for (const char* t : {"RESTAURANT_CALCS", "MF_CALCULATION"}) {
            ddl(other, std::string("ALTER TABLE ") + t + " DROP Output");
            ddl(other, std::string("ALTER TABLE ") + t + " ADD Output DOUBLE PRECISION");
        }
    }
    exec("INSERT INTO RESTAURANT_CALCS (Id, Output) VALUES (1, 300)");
    // A fraction with no exact binary form: the conversion must give the short text 0.15 and not a
    // long row of digits.
    exec("INSERT INTO MF_CALCULATION (Id, Output) VALUES (2, 0.15)");
    // An output that was never filled must stay null and not become an empty text or a zero.
    exec("INSERT INTO MF_CALCULATION (Id) VALUES (3)");
    // Reads the column's type from the Firebird system tables; 37 is the code for VARCHAR.
    auto type = [](const char* Table) {
        return value(std::string("SELECT f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON "
                                 "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = '") +
                     Table + "' AND rf.RDB$FIELD_NAME = 'OUTPUT'")
            .asInt64();
    };
    // The second run must find nothing left to do, since the schema check can meet a database that
    // is already converted.
    for (int run = 0; run < 2; ++run) {
        qx::db::Attachment other = db->attachAnother();
        const schema::Report r = schema::ensureSchema(other, {schema::costingSchema()});
        // Failures are collected in the report, so an unsuccessful conversion would go unnoticed
        // without looking here.
        EXPECT_TRUE(r.failures.empty());
        EXPECT_EQ(r.created.size(), run == 0 ? 4u : 0u);
    }
    EXPECT_EQ(type("RESTAURANT_CALCS"), 37);
    EXPECT_EQ(type("MF_CALCULATION"), 37);
    EXPECT_EQ(value("SELECT Output FROM RESTAURANT_CALCS WHERE Id = 1").asString(), "300");
    EXPECT_EQ(value("SELECT Output FROM MF_CALCULATION WHERE Id = 2").asString(), "0.15");
    EXPECT_TRUE(value("SELECT Output FROM MF_CALCULATION WHERE Id = 3").isNull());
    // A value such as this could not be stored in the numeric column, so it shows that the column
    // now takes free text.
    exec("UPDATE RESTAURANT_CALCS SET Output = '150/30' WHERE Id = 1");
    EXPECT_EQ(value("SELECT Output FROM RESTAURANT_CALCS WHERE Id = 1").asString(), "150/30");
}

} // namespace
