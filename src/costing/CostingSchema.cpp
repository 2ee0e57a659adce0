#include "costing/CostingSchema.h"

namespace schema {

Unit costingSchema() {
    Unit u;
    u.name = "costing";
    // Where the rebuild of the rights tree keeps the slot of each generated
    // node, so that a node keeps its code from one rebuild to the next.
    u.tables.push_back({"Type_oper", {{"IdTreeTaskKart", "INTEGER"}, {"IdTreeTaskResort", "INTEGER"}}, "Id"});
    u.tables.push_back({"Shops", {{"IdTreeTaskPrice", "INTEGER"}, {"IdTreeTaskChangeCena", "INTEGER"}}, "Id"});
    u.tables.push_back({"CommonSpr", {{"IdTreeTask", "INTEGER"}}, "Id"});
    u.tables.push_back({"DefineSpr", {{"IdTreeTask", "INTEGER"}}, "Id"});
    u.tables.push_back({"AdditionReestrDoc", {{"Status", "INTEGER DEFAULT 0"}}, "Id"});
    // Calculations of dishes and of finished and semi-finished goods with
    // their ingredient rows (the columns the calculation card reads and
    // writes; an installed production module keeps the columns it adds).
    const std::vector<Column> calcHeader = {
        {"Id", "INTEGER NOT NULL"},      {"DateBegin", "DATE"},         {"Status", "INTEGER DEFAULT 0"},
        {"Netto", "DOUBLE PRECISION"},   {"Output", "DOUBLE PRECISION"}, {"Description", "BLOB SUB_TYPE TEXT"},
        {"Calories", "DOUBLE PRECISION"}, {"Carbohydrates", "DOUBLE PRECISION"}, {"Fats", "DOUBLE PRECISION"},
        {"Proteins", "DOUBLE PRECISION"}, {"PriceSeb", "DOUBLE PRECISION"}, {"Name", "VARCHAR(250)"}};
    const std::vector<Column> calcItem = {
        {"Id", "INTEGER NOT NULL"},        {"ClearWeight", "DOUBLE PRECISION"}, {"Netto", "DOUBLE PRECISION"},
        {"PercentLosses", "DOUBLE PRECISION"}, {"PercentCooking", "DOUBLE PRECISION"}, {"IdProcess", "INTEGER"},
        {"IsNotManufact", "INTEGER DEFAULT 0"}, {"Prim", "VARCHAR(100)"}, {"WeightNettoStr", "VARCHAR(10)"},
        {"Status", "INTEGER DEFAULT 0"}};
    auto withColumns = [](std::vector<Column> Columns, std::vector<Column> More) {
        Columns.insert(Columns.end(), More.begin(), More.end());
        return Columns;
    };
    u.tables.push_back({"RESTAURANT_CALCS", withColumns(calcHeader, {{"IdPrice", "INTEGER"}}), "Id"});
    u.tables.push_back({"MF_CALCULATION",
                        withColumns(calcHeader, {{"IdLabel", "INTEGER"}, {"OutCome", "DOUBLE PRECISION"}}), "Id"});
    u.tables.push_back({"RESTAURANT_CALCITEMS",
                        withColumns(calcItem, {{"IdCalc", "INTEGER"}, {"IdLabel", "INTEGER"}, {"Koef", "DOUBLE PRECISION"}}),
                        "Id"});
    u.tables.push_back({"MF_LABELCALCULATION",
                        withColumns(calcItem, {{"IdCalculation", "INTEGER"},
                                               {"IdLabelProduct", "INTEGER"},
                                               {"Weight", "DOUBLE PRECISION"}}),
                        "Id"});
    for (const char* t : {"RESTAURANT_CALCS", "MF_CALCULATION", "RESTAURANT_CALCITEMS", "MF_LABELCALCULATION"})
        u.generators.push_back({t, t});
    u.indexes.push_back({"MF_LABELCALCULATION_IDCALC", "MF_LABELCALCULATION", "IdCalculation", false});
    u.indexes.push_back({"RESTAURANT_CALCITEMS_IDCALC", "RESTAURANT_CALCITEMS", "IdCalc", false});
    // Calculation models: the model's statement and script, its parameters
    // and the values a document keeps of them.
    u.tables.push_back({"ModelCalc",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"Description", "VARCHAR(250)"},
                         {"UpdateSQLText", "BLOB SUB_TYPE 1"},
                         {"AutoCalcScript", "BLOB SUB_TYPE 1"}},
                        "Id"});
    u.tables.push_back({"ModelCalcParam",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdModelCalc", "INTEGER"},
                         {"NPosition", "INTEGER"},
                         {"Name", "VARCHAR(31)"},
                         {"Description", "VARCHAR(100)"},
                         {"KindParam", "INTEGER DEFAULT 0"},
                         {"Formula", "BLOB SUB_TYPE 1"},
                         {"ValidValue", "BLOB SUB_TYPE 1"},
                         {"DoStore", "INTEGER DEFAULT 0"},
                         {"NDigit", "INTEGER DEFAULT 10"},
                         {"NDecimal", "INTEGER DEFAULT 2"},
                         {"UpdateSQLText", "BLOB SUB_TYPE 1"},
                         {"Enabled", "INTEGER DEFAULT 1"},
                         {"Visible", "INTEGER DEFAULT 1"},
                         {"FieldName", "VARCHAR(31)"}},
                        "Id"});
    u.generators.push_back({"MODELCALCPARAM", "ModelCalcParam"});
    u.indexes.push_back({"ModelCalcParam_IdModelCalc", "ModelCalcParam", "IdModelCalc", false});
    u.tables.push_back({"ModelCalcValue",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdMain", "INTEGER"},
                         {"IdModelCalc", "INTEGER"},
                         {"IdDoc", "INTEGER"},
                         {"ParamName", "VARCHAR(31)"},
                         {"ParamValue", "DOUBLE PRECISION"},
                         {"IsManualChange", "INTEGER DEFAULT 0"}},
                        "Id"});
    // The products a prepared goods item is made of: the rows of its
    // calculation valid on the date (the latest one begun by then), each
    // quantity times the item's quantity.
    u.objects.push_back({"procedure", "MF_GET_PRODUCT_FOR_LABEL",
                         "CREATE PROCEDURE MF_GET_PRODUCT_FOR_LABEL (IDLABEL INTEGER, DAT DATE, KOL DOUBLE PRECISION,\n"
                         "    MODE INTEGER)\n"
                         "RETURNS (IDLABELPRODUCT INTEGER, KOLPRODUCT DOUBLE PRECISION, KOLPRODUCTNETTO DOUBLE PRECISION,\n"
                         "    KOLPRODUCTCLEAR DOUBLE PRECISION, ISNOTMANUFACT INTEGER)\n"
                         "AS\n"
                         "DECLARE VARIABLE IDCALC INTEGER;\n"
                         "BEGIN\n"
                         "  IDCALC = NULL;\n"
                         "  SELECT FIRST 1 Id FROM MF_CALCULATION\n"
                         "    WHERE IdLabel = :IDLABEL AND (DateBegin IS NULL OR DateBegin <= :DAT)\n"
                         "      AND COALESCE(Status, 0) >= 0\n"
                         "    ORDER BY DateBegin DESC NULLS LAST, Id DESC INTO :IDCALC;\n"
                         "  IF (IDCALC IS NULL) THEN EXIT;\n"
                         "  FOR SELECT IdLabelProduct, COALESCE(Weight, 0) * :KOL, COALESCE(Netto, 0) * :KOL,\n"
                         "      COALESCE(ClearWeight, 0) * :KOL, COALESCE(IsNotManufact, 0)\n"
                         "    FROM MF_LABELCALCULATION WHERE IdCalculation = :IDCALC AND COALESCE(Status, 0) >= 0\n"
                         "    ORDER BY Id\n"
                         "    INTO :IDLABELPRODUCT, :KOLPRODUCT, :KOLPRODUCTNETTO, :KOLPRODUCTCLEAR, :ISNOTMANUFACT DO\n"
                         "    SUSPEND;\n"
                         "END"});
    return u;
}

} // namespace schema
