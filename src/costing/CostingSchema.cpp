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
    return u;
}

} // namespace schema
