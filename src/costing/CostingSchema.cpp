#include "costing/CostingSchema.h"

#include "platform/os/TextCase.h"

#include <string>

namespace schema {

namespace {

// The nutrient columns of goods and menu items.
constexpr const char* kNutrients[] = {"VitaminA", "VitaminB1", "VitaminC", "VitaminE",      "Calories", "Carbohydrates",
                                      "Proteins", "Fats",      "MCa",      "MFe",           "MFo",      "MMa"};

// Whether the calculations of IDLABEL valid on DAT contain IDSEARCH at some
// depth. A chain deeper than any real recipe is taken as a loop of
// calculations and answers found as well, so that a walk always ends.
constexpr const char* kCalculationHasLabel =
    "CREATE PROCEDURE MF_CALCULATION_HAS_LABEL (IDLABEL INTEGER, IDSEARCH INTEGER, DAT DATE, NLEVEL INTEGER)\n"
    "RETURNS (FOUND INTEGER)\n"
    "AS\n"
    "DECLARE VARIABLE IDCALC INTEGER;\n"
    "DECLARE VARIABLE IDPRODUCT INTEGER;\n"
    "BEGIN\n"
    "  FOUND = 0;\n"
    "  IF (NLEVEL > 32) THEN FOUND = 1;\n"
    "  ELSE BEGIN\n"
    "    IDCALC = NULL;\n"
    "    SELECT FIRST 1 Id FROM MF_CALCULATION\n"
    "      WHERE IdLabel = :IDLABEL AND (DateBegin IS NULL OR DateBegin <= :DAT)\n"
    "        AND COALESCE(Status, 0) >= 0\n"
    "      ORDER BY DateBegin DESC NULLS LAST, Id DESC INTO :IDCALC;\n"
    "    IF (IDCALC IS NOT NULL) THEN\n"
    "      FOR SELECT DISTINCT IdLabelProduct FROM MF_LABELCALCULATION\n"
    "        WHERE IdCalculation = :IDCALC AND COALESCE(Status, 0) >= 0 AND IdLabelProduct IS NOT NULL\n"
    "        INTO :IDPRODUCT DO\n"
    "      BEGIN\n"
    "        IF (IDPRODUCT = IDSEARCH) THEN FOUND = 1;\n"
    "        ELSE SELECT FOUND FROM MF_CALCULATION_HAS_LABEL(:IDPRODUCT, :IDSEARCH, :DAT, :NLEVEL + 1) INTO :FOUND;\n"
    "        IF (FOUND = 1) THEN LEAVE;\n"
    "      END\n"
    "  END\n"
    "  SUSPEND;\n"
    "END";

// The body after CREATE or ALTER.
constexpr const char* kGetProductForLabel =
    " PROCEDURE MF_GET_PRODUCT_FOR_LABEL (IDLABEL INTEGER, DAT DATE, KOL DOUBLE PRECISION,\n"
    "    MODE INTEGER)\n"
    "RETURNS (IDLABELPRODUCT INTEGER, KOLPRODUCT DOUBLE PRECISION, KOLPRODUCTNETTO DOUBLE PRECISION,\n"
    "    KOLPRODUCTCLEAR DOUBLE PRECISION, ISNOTMANUFACT INTEGER)\n"
    "AS\n"
    "DECLARE VARIABLE IDCALC INTEGER;\n"
    "DECLARE VARIABLE FOUND INTEGER;\n"
    "BEGIN\n"
    "  IDCALC = NULL;\n"
    "  SELECT FIRST 1 Id FROM MF_CALCULATION\n"
    "    WHERE IdLabel = :IDLABEL AND (DateBegin IS NULL OR DateBegin <= :DAT)\n"
    "      AND COALESCE(Status, 0) >= 0\n"
    "    ORDER BY DateBegin DESC NULLS LAST, Id DESC INTO :IDCALC;\n"
    "  IF (IDCALC IS NULL) THEN EXIT;\n"
    "  SELECT FOUND FROM MF_CALCULATION_HAS_LABEL(:IDLABEL, :IDLABEL, :DAT, 0) INTO :FOUND;\n"
    "  IF (FOUND = 1) THEN\n"
    "    EXCEPTION MF_CYCLIC_CALCULATION 'Калькуляции товара ' || :IDLABEL || ' ссылаются друг на друга';\n"
    "  FOR SELECT IdLabelProduct, COALESCE(Weight, 0) * :KOL, COALESCE(Netto, 0) * :KOL,\n"
    "      COALESCE(ClearWeight, 0) * :KOL, COALESCE(IsNotManufact, 0)\n"
    "    FROM MF_LABELCALCULATION WHERE IdCalculation = :IDCALC AND COALESCE(Status, 0) >= 0\n"
    "    ORDER BY Id\n"
    "    INTO :IDLABELPRODUCT, :KOLPRODUCT, :KOLPRODUCTNETTO, :KOLPRODUCTCLEAR, :ISNOTMANUFACT DO\n"
    "    SUSPEND;\n"
    "END";

// The nutrients of KOL of a goods item: its values per 100 g/ml for a weight
// or volume unit (KOL in g/ml), per piece otherwise. The kind of processing
// does not change them.
std::string getConsistForLabel() {
    std::string outs, sums, into;
    for (const char* n : kNutrients) {
        const std::string u = qx::os::upperLatin(n);
        outs += std::string(outs.empty() ? "" : ", ") + u + " DOUBLE PRECISION";
        sums += std::string(sums.empty() ? "" : ", ") + "COALESCE(" + n + ", 0) * :FACTOR";
        into += std::string(into.empty() ? "" : ", ") + ":" + u;
    }
    return "CREATE PROCEDURE MF_GET_CONSIST_FOR_LABEL (IDLABEL INTEGER, IDPROCESS INTEGER, KOL DOUBLE PRECISION)\n"
           "RETURNS (" + outs + ")\n"
           "AS\n"
           "DECLARE VARIABLE ISWEIGHT INTEGER;\n"
           "DECLARE VARIABLE FACTOR DOUBLE PRECISION;\n"
           "BEGIN\n"
           "  ISWEIGHT = 0;\n"
           "  SELECT FIRST 1 COALESCE(E.IsWeight, 0) FROM Label L JOIN EdList E ON UPPER(E.Name) = UPPER(L.Ed)\n"
           "    WHERE L.Id = :IDLABEL INTO :ISWEIGHT;\n"
           "  FACTOR = COALESCE(KOL, 0);\n"
           "  IF (ISWEIGHT <> 0) THEN FACTOR = FACTOR / 100;\n"
           "  SELECT " + sums + " FROM Label WHERE Id = :IDLABEL\n"
           "    INTO " + into + ";\n"
           "  SUSPEND;\n"
           "END";
}

// What includes a goods item: the items whose composition holds it, level by
// level upwards. A row of the first level hangs under the root (-1), a row
// of a deeper level under the item it includes; QUANTITYIN is how much of the
// asked item one unit of the including item holds.
constexpr const char* kIncludingForLabelBody =
    " PROCEDURE MF_GET_INCLUDING_FOR_LABEL (INIDLABEL INTEGER, INMODE1 INTEGER, INMODE2 INTEGER)\n"
    "RETURNS (IDLABEL INTEGER, FULLNAME VARCHAR(200), ED VARCHAR(10), ISWEIGHT INTEGER,\n"
    "  QUANTITY DOUBLE PRECISION, QUANTITYIN DOUBLE PRECISION, IDCATEGORY INTEGER, DATEBEGIN TIMESTAMP,\n"
    "  DATEEND TIMESTAMP, NLEVEL INTEGER, IDLABELIN INTEGER, EDLABEL VARCHAR(10), ISWEIGHTLABEL INTEGER,\n"
    "  IDMFCALC INTEGER, INCLUDENAME VARCHAR(100), IDRSTCALC INTEGER, IDPRICE INTEGER, IDDEVISION INTEGER,\n"
    "  ENTITYNAME VARCHAR(100))\n"
    "AS\n"
    "BEGIN\n"
    "  SELECT L.Ed, COALESCE(E.IsWeight, 0) FROM Label L LEFT OUTER JOIN EdList E ON E.Name = L.Ed\n"
    "   WHERE L.Id = :INIDLABEL INTO :EDLABEL, :ISWEIGHTLABEL;\n"
    "  FOR WITH RECURSIVE UP (IdParent, IdChild, Kol, KolIn, NLevel) AS (\n"
    "      SELECT C.IdLabelParent, C.IdLabel, C.Kol, C.Kol, 1 FROM LabelCalculation C\n"
    "       WHERE C.IdLabel = :INIDLABEL\n"
    "      UNION ALL\n"
    "      SELECT C.IdLabelParent, C.IdLabel, C.Kol, C.Kol * UP.KolIn, UP.NLevel + 1\n"
    "        FROM LabelCalculation C JOIN UP ON C.IdLabel = UP.IdParent\n"
    "       WHERE UP.NLevel < 32)\n"
    "    SELECT UP.IdParent, L.FullName, L.Ed, COALESCE(E.IsWeight, 0), UP.Kol, UP.KolIn, L.IdCategory,\n"
    "           UP.NLevel, CASE WHEN UP.NLevel = 1 THEN -1 ELSE UP.IdChild END\n"
    "      FROM UP LEFT OUTER JOIN Label L ON L.Id = UP.IdParent\n"
    "      LEFT OUTER JOIN EdList E ON E.Name = L.Ed\n"
    "    INTO :IDLABEL, :FULLNAME, :ED, :ISWEIGHT, :QUANTITY, :QUANTITYIN, :IDCATEGORY, :NLEVEL, :IDLABELIN\n"
    "  DO BEGIN\n"
    "    DATEBEGIN = NULL;\n"
    "    DATEEND = NULL;\n"
    "    IDMFCALC = 0;\n"
    "    IDRSTCALC = 0;\n"
    "    IDPRICE = 0;\n"
    "    IDDEVISION = 0;\n"
    "    INCLUDENAME = 'Состав';\n"
    "    ENTITYNAME = 'ТМЦ';\n"
    "    SUSPEND;\n"
    "  END\n";

// What includes a goods item, after the goods whose bill of materials holds
// it (as the goods keep it): every calculation of a product or of a dish
// that has it among its ingredients, each with its calculation (IDMFCALC, or
// IDRSTCALC and the menu item IDPRICE) and the span it applies in: from its DateBegin to the
// next calculation of the same item. A dish is no goods item, so its row
// carries the calculation's id negated as its key.
constexpr const char* kCalculationsIncluding =
    "  NLEVEL = 1;\n"
    "  IDLABELIN = -1;\n"
    "  IDRSTCALC = 0;\n"
    "  IDPRICE = 0;\n"
    "  FOR SELECT C.IdLabel, SUBSTRING(L.FullName FROM 1 FOR 200), L.Ed, COALESCE(E.IsWeight, 0), I.Weight,\n"
    "           L.IdCategory, C.DateBegin,\n"
    "           (SELECT MIN(N.DateBegin) FROM MF_CALCULATION N\n"
    "             WHERE N.IdLabel = C.IdLabel AND N.DateBegin > C.DateBegin AND COALESCE(N.Status, 0) >= 0),\n"
    "           C.Id, COALESCE(C.IdDevision, 0)\n"
    "      FROM MF_LABELCALCULATION I JOIN MF_CALCULATION C ON C.Id = I.IdCalculation\n"
    "      LEFT OUTER JOIN Label L ON L.Id = C.IdLabel\n"
    "      LEFT OUTER JOIN EdList E ON E.Name = L.Ed\n"
    "     WHERE I.IdLabelProduct = :INIDLABEL AND COALESCE(I.Status, 0) >= 0 AND COALESCE(C.Status, 0) >= 0\n"
    "     ORDER BY L.FullName, C.DateBegin, C.Id\n"
    "    INTO :IDLABEL, :FULLNAME, :ED, :ISWEIGHT, :QUANTITY, :IDCATEGORY, :DATEBEGIN, :DATEEND, :IDMFCALC,\n"
    "         :IDDEVISION\n"
    "  DO BEGIN\n"
    "    QUANTITYIN = QUANTITY;\n"
    "    INCLUDENAME = 'Калькуляция ГП/ПФ';\n"
    "    ENTITYNAME = 'ТМЦ';\n"
    "    SUSPEND;\n"
    "  END\n"
    "  IDMFCALC = 0;\n"
    "  IDCATEGORY = NULL;\n"
    "  IDDEVISION = 0;\n"
    "  FOR SELECT SUBSTRING(COALESCE(NULLIF(TRIM(C.Name), ''), 'Калькуляция ' || C.Id) FROM 1 FOR 200),\n"
    "           P.EdVolume, COALESCE(E.IsWeight, 0), I.Koef, C.DateBegin,\n"
    "           (SELECT MIN(N.DateBegin) FROM RESTAURANT_CALCS N\n"
    "             WHERE N.IdPrice = C.IdPrice AND N.DateBegin > C.DateBegin AND COALESCE(N.Status, 0) >= 0),\n"
    "           C.Id, COALESCE(C.IdPrice, 0)\n"
    "      FROM RESTAURANT_CALCITEMS I JOIN RESTAURANT_CALCS C ON C.Id = I.IdCalc\n"
    "      LEFT OUTER JOIN RESTAURANT_PRICE P ON P.Id = C.IdPrice\n"
    "      LEFT OUTER JOIN EdList E ON E.Name = P.EdVolume\n"
    "     WHERE I.IdLabel = :INIDLABEL AND COALESCE(I.Status, 0) >= 0 AND COALESCE(C.Status, 0) >= 0\n"
    "     ORDER BY C.Name, C.DateBegin, C.Id\n"
    "    INTO :FULLNAME, :ED, :ISWEIGHT, :QUANTITY, :DATEBEGIN, :DATEEND, :IDRSTCALC, :IDPRICE\n"
    "  DO BEGIN\n"
    "    IDLABEL = -IDRSTCALC;\n"
    "    QUANTITYIN = QUANTITY;\n"
    "    INCLUDENAME = 'Калькуляция блюда';\n"
    "    ENTITYNAME = 'Блюдо';\n"
    "    SUSPEND;\n"
    "  END\n";

} // namespace

std::string includingForLabelProcedure(std::string_view Verb, std::string_view Tail) {
    return std::string(Verb) + kIncludingForLabelBody + std::string(Tail) + "END";
}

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
        {"Netto", "DOUBLE PRECISION"},   {"Output", "VARCHAR(30)"},      {"Description", "BLOB SUB_TYPE TEXT"},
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
    // The output is the text the calculation cards type ("150/30"); a
    // database made while it was a number gets the text column, each number
    // kept as its text. The engine writes a number with all its sixteen
    // digits ("300.0000000000000"): those texts lose their trailing zeros.
    for (const std::string t : {"RESTAURANT_CALCS", "MF_CALCULATION"}) {
        u.seeds.push_back({"text " + t + ".Output",
                           "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS rf "
                           "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = '" +
                               t + "' AND rf.RDB$FIELD_NAME = 'OUTPUT' AND f.RDB$FIELD_TYPE NOT IN (14, 37))",
                           "ALTER TABLE " + t + " ALTER COLUMN Output TYPE VARCHAR(30)"});
        const std::string converted = " WHERE CHAR_LENGTH(Output) >= 17 AND Output SIMILAR TO '\\-?[0-9]+.[0-9]*0' ESCAPE '\\'";
        u.seeds.push_back({"numbers of " + t + ".Output",
                           "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM " + t + converted + ")",
                           "UPDATE " + t + " SET Output = TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM Output))" + converted});
    }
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
    // Kinds of processing with their default losses (IdLabel 0: for every
    // goods item), and the divisions a product calculation belongs to.
    u.tables.push_back({"MF_PROCESSES", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}}, "Id"});
    u.generators.push_back({"MF_PROCESSES", "MF_PROCESSES"});
    u.tables.push_back({"MF_PROCESSINGLOSS",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdProcess", "INTEGER"},
                         {"IdLabel", "INTEGER DEFAULT 0"},
                         {"PercentLosses", "DOUBLE PRECISION DEFAULT 0"},
                         {"PercentCooking", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"MF_PROCESSINGLOSS", "MF_PROCESSINGLOSS"});
    u.indexes.push_back({"MF_PROCESSINGLOSS_PROCESS", "MF_PROCESSINGLOSS", "IdProcess", false});
    u.tables.push_back({"RESTAURANT_DEVISIONS", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}}, "Id"});
    u.generators.push_back({"RESTAURANT_DEVISIONS", "RESTAURANT_DEVISIONS"});
    u.tables.push_back({"MF_CALCULATION",
                        {{"IdDevision", "INTEGER"}, {"KindMenu", "INTEGER DEFAULT 0"}, {"CycleNumber", "INTEGER"}},
                        "Id"});
    u.indexes.push_back({"MF_CALCULATION_IDLABEL", "MF_CALCULATION", "IdLabel", false});
    // What a goods item and a menu item hold per 100 g/ml (or per piece);
    // the menu item's price and its portion.
    std::vector<Column> nutrients;
    for (const char* n : kNutrients) nutrients.push_back({n, "DOUBLE PRECISION"});
    u.tables.push_back({"Label", nutrients, ""});
    u.tables.push_back({"RESTAURANT_PRICE",
                        withColumns({{"Id", "INTEGER NOT NULL"},
                                     {"Price", "NUMERIC(15,4) DEFAULT 0"},
                                     {"DefaultQuantity", "NUMERIC(15,4) DEFAULT 0"},
                                     {"EdVolume", "VARCHAR(10)"}},
                                    nutrients),
                        "Id"});
    // The products a prepared goods item is made of: the rows of its
    // calculation valid on the date (the latest one begun by then), each
    // quantity times the item's quantity. Calculations that contain each
    // other cannot be expanded: the procedure refuses them.
    u.objects.push_back({"exception", "MF_CYCLIC_CALCULATION",
                         "CREATE EXCEPTION MF_CYCLIC_CALCULATION 'Калькуляции ссылаются друг на друга'"});
    u.objects.push_back({"procedure", "MF_CALCULATION_HAS_LABEL", kCalculationHasLabel});
    u.objects.push_back({"procedure", "MF_GET_PRODUCT_FOR_LABEL", std::string("CREATE") + kGetProductForLabel});
    // Databases made before the procedure refused cycles get the new body.
    u.seeds.push_back({"ALTER PROCEDURE MF_GET_PRODUCT_FOR_LABEL",
                       "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'MF_GET_PRODUCT_FOR_LABEL' "
                       "AND RDB$PROCEDURE_SOURCE CONTAINING 'MF_CYCLIC_CALCULATION'",
                       std::string("ALTER") + kGetProductForLabel});
    // Quantities of calculations are kept in the units the card shows (g/ml
    // or pieces), so the factor between them is 1 for every unit.
    u.objects.push_back({"procedure", "RESTAURANT_GETKOEFFORCALC",
                         "CREATE PROCEDURE RESTAURANT_GETKOEFFORCALC (ED VARCHAR(20))\n"
                         "RETURNS (KOEF DOUBLE PRECISION)\n"
                         "AS\n"
                         "BEGIN\n"
                         "  KOEF = 1;\n"
                         "  SUSPEND;\n"
                         "END"});
    // Whether adding IdLabel1 to the calculation of IdLabel2 makes a loop:
    // 1 when it is the item itself or its calculations (valid on the date,
    // at any depth) contain the item.
    u.objects.push_back({"procedure", "MF_CHECKCALCULATION",
                         "CREATE PROCEDURE MF_CHECKCALCULATION (IDLABEL1 INTEGER, IDLABEL2 INTEGER, DATECALC DATE)\n"
                         "RETURNS (ERRORCODE INTEGER)\n"
                         "AS\n"
                         "BEGIN\n"
                         "  ERRORCODE = 0;\n"
                         "  IF (IDLABEL1 = IDLABEL2) THEN ERRORCODE = 1;\n"
                         "  ELSE\n"
                         "    SELECT FOUND FROM MF_CALCULATION_HAS_LABEL(:IDLABEL1, :IDLABEL2, :DATECALC, 0)\n"
                         "      INTO :ERRORCODE;\n"
                         "  SUSPEND;\n"
                         "END"});
    u.objects.push_back({"procedure", "MF_GET_CONSIST_FOR_LABEL", getConsistForLabel()});
    // The goods list only bills of materials where an item is included; with
    // the calculations here the list holds them too, so that a calculation
    // is opened from there. A procedure of another making is left alone.
    u.seeds.push_back({"MF_GET_INCLUDING_FOR_LABEL with the calculations",
                       "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$PROCEDURES "
                       "WHERE RDB$PROCEDURE_NAME = 'MF_GET_INCLUDING_FOR_LABEL' "
                       "AND RDB$PROCEDURE_SOURCE CONTAINING 'FROM LabelCalculation C' "
                       "AND NOT RDB$PROCEDURE_SOURCE CONTAINING 'RESTAURANT_CALCITEMS')",
                       includingForLabelProcedure("ALTER", kCalculationsIncluding)});
    // A price written back from a calculation replaces the last incoming
    // price only where the item still has the price the calculation read.
    u.objects.push_back({"procedure", "RESTAURANT_WRITELABELPRICEIN",
                         "CREATE PROCEDURE RESTAURANT_WRITELABELPRICEIN (IDLABEL INTEGER, PRICEIN DOUBLE PRECISION,\n"
                         "    PRICEINOLD DOUBLE PRECISION)\n"
                         "AS\n"
                         "BEGIN\n"
                         "  UPDATE LabelCena SET LastCena_P = :PRICEIN\n"
                         "    WHERE IdLabel = :IDLABEL AND ABS(COALESCE(LastCena_P, 0) - COALESCE(:PRICEINOLD, 0)) < 0.00001;\n"
                         "END"});
    return u;
}

} // namespace schema
