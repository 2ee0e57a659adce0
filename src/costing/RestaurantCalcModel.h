#pragma once

// The rows and figures of one costing calculation, without a window: the
// ingredient rows (dsCalc) and the composition of the composite ingredients
// (dsCalcDetail), each row with its weights, losses, price and cost, and the
// card-wide totals, margin and nutrients. The costing card shows them and
// hands the user's edits to it.
//
//   TRestaurantCalcModel m(1, IdShop);   // a product calculation in shop IdShop
//   m.LoadCalc(IdCalc);                   // rows, costs, totals
//   m.dsCalc.locate("IDLABEL", qx::db::Value(15));
//   m.EditWeight("BRUTTO", "200");        // the weight chain of that row
//   m.CalcTotals();                       // "Пересчитать итоги"
//
// Quantities are in g/ml for weight and volume units and in pieces
// otherwise; prices per kg/l or per piece.

#include "platform/db/ClientDataSet.h"
#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"

#include <array>
#include <string>
#include <string_view>

// The tables of a calculation kind: 1 product (MF_CALCULATION), 0 dish
// (RESTAURANT_CALCS).
struct TCalcTables {
    const char* Header;
    const char* Items;
    const char* ItemsHeaderId;  // the ingredient row's header column
    const char* ItemsIdLabel;   // the ingredient's goods item
    const char* ItemsBrutto;    // the gross weight
};
TCalcTables CalcTablesOfKind(int Kind);

// "<costed item> c dd.mm.yyyy" (the letter is a Latin c), the name a
// calculation is stored under.
std::string CalculationName(const std::string& ItemName, TDateTime DateBegin);

class TGenId;

// Copies the stored calculation Id (IsProduct: of MF_CALCULATION, else of
// RESTAURANT_CALCS) with every column of its header and of its ingredient
// rows under new ids from the tables' generators (Gen, or one of its own on
// the main connection), in one transaction; returns the new id. A failure
// leaves nothing of the copy and is raised.
int CopyRestaurantCalc(int Id, bool IsProduct, TGenId* Gen = nullptr);

class TRestaurantCalcModel {
public:
    // The nutrient columns of goods items, menu items and calculations, in
    // the order of Nutrients.
    static constexpr std::array<const char*, 12> NutrientNames = {
        "VITAMINA", "VITAMINB1", "VITAMINC", "VITAMINE", "CALORIES", "CARBOHYDRATES",
        "PROTEINS", "FATS",      "MCA",      "MFE",      "MFO",      "MMA"};
    // The margin percent when there is no cost to relate it to.
    static constexpr double NoMarginPercent = 999999;

    // Kind 1: a product calculation (MF_CALCULATION), 0: a dish calculation
    // (RESTAURANT_CALCS). Prices are those of shop IdShop. Reads the price
    // source settings.
    TRestaurantCalcModel(int Kind, int IdShop);
    TRestaurantCalcModel(const TRestaurantCalcModel&) = delete;
    TRestaurantCalcModel& operator=(const TRestaurantCalcModel&) = delete;

    int Kind() const { return kind_; }
    bool DishMode() const { return kind_ == 0; }
    int IdShop() const { return idShop_; }

    qx::db::ClientDataSet dsCalc;
    qx::db::ClientDataSet dsCalcDetail;

    // The date composite ingredients are expanded on: the day the card was
    // opened.
    TDateTime ExpansionDate;
    // The calculation and its header values.
    int IdCalc = 0;
    int IdItem = 0;           // the costed goods item, or the menu item of a dish
    TDateTime DateBegin;      // "Действует с"
    double OutCome = 0;       // the product's output (product mode)
    // The menu item's price and portion (dish mode; Q is 0 in product mode).
    Currency MenuPrice;
    Currency Q;

    // Totals: "Оценочная стоимость", "Выход (по ингредиентам)" and the margin.
    Currency EstimatedCost;
    double Output = 0;
    Currency MarginSum;
    double MarginPercent = NoMarginPercent;
    // "Состав на 100 гр./мл. или на 1 шт.", in the order of NutrientNames.
    std::array<double, 12> Nutrients{};

    // The header of calculation Id (the costed item, its date, output and,
    // for a dish, the menu item's price and portion), then the rows with
    // every derived value. False when there is no such calculation (the rows
    // are emptied).
    bool LoadCalc(int Id);
    // The menu item of a dish chosen or loaded: its price and portion.
    void SetMenuItem(int IdPrice);
    // The rows of the calculation with their composition, costs and totals.
    void LoadRows();
    // "Пересчитать итоги": the costs again from the rows as they stand.
    void CalcTotals();
    // The estimated cost shown changed: the margin follows.
    void SetEstimatedCost(Currency Cost);
    void SetMenuPrice(Currency Price);

    // The user finished editing one of the weight-chain columns of the
    // current ingredient row (BRUTTO, PERCENTLOSSES, CLEARWEIGHT,
    // PERCENTCOOKING, NETTO) with Text: the others follow. A text that is
    // not a number changes nothing (false).
    bool EditWeight(std::string_view Column, std::string_view Text);
    // A kind of processing chosen for the current ingredient row: its
    // default losses fill the row's losses that are still 0.
    void SetProcess(int IdProcess);
    // Whether adding goods item IdLabel as an ingredient would make the
    // calculations contain each other (1 or more: refuse it).
    int CheckCycle(int IdLabel);
    // "Рассчитать по ингредиентам": the nutrients summed from the stored
    // ingredient rows of the calculation.
    void CalcNutrients();

    // One ingredient row as packet input hands it back: the card row of the
    // same Id, or a new one numbered after the last.
    struct PacketRow {
        int Id = 0;
        int IsEdit = 0;
        int IdLabel = 0;
        std::string Name;  // the ingredient's name as the list shows it
        qx::db::Value IsNotManufact, Brutto, Netto, ClearWeight, PercentCooking, PercentLosses, IdProcess,
            WeightNettoStr, Prim;
    };
    // Takes a row back into dsCalc: refused (false, the box shown) when the
    // ingredient would make calculations contain each other. A new row or a
    // row whose ingredient changed takes the unit, the price and the
    // composition of its ingredient; an unchanged one keeps its price (one
    // typed in the grid too) and has its composition read again. The row's
    // costs follow and it is marked changed.
    bool TakeBackPacketRow(const PacketRow& Row);

    // The price source the statements join as "lc" with its price column
    // ("lc.<column>"): the procedure and column the settings name, when the
    // catalogue has them, else the last incoming price of LabelCena. Both
    // take :IdShop; the procedure also :DateCalc.
    struct PriceSource {
        std::string Join;
        std::string Price;
        bool Procedure = false;
    };
    const PriceSource& Prices();

private:
    void createSets();
    Currency expand(int IdLabel, double Brutto, int IsWeight);
    void rowCost(qx::db::DataSet& Row, double Price, double Brutto, int IsWeight);
    void dishCost(qx::db::DataSet& Row);
    void setTotals();

    int kind_;
    int idShop_;
    std::string priceProcedure_;
    std::string priceField_;
    PriceSource prices_;
    bool pricesChecked_ = false;
};
