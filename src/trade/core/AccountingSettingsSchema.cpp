#include "trade/core/AccountingSettingsSchema.h"

namespace schema {

Unit accountingSettingsSchema() {
    Unit u;
    u.name = "accounting settings";
    u.tables.push_back({"Type_oper",
                        {{"OperReportForms", "VARCHAR(250)"},
                         {"IdFilial", "INTEGER"},
                         {"IdSettingGroup", "INTEGER"},
                         {"IdBuhSchet", "INTEGER"},
                         {"IdTreeTaskResort", "INTEGER"}},
                        "Id"});
    u.tables.push_back({"Moves", {{"IdSettingGroup", "INTEGER"}}, "Id"});
    u.tables.push_back(
        {"AdditionReestrDoc", {{"Status", "INTEGER DEFAULT 0"}, {"Prim", "BLOB SUB_TYPE 1"}}, "Id"});
    // The calculation models the settings bind to corresponding objects;
    // the cost-price services add what else they keep on a model.
    u.tables.push_back({"ModelCalc", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}}, "Id"});
    u.generators.push_back({"MODELCALC", "ModelCalc"});
    return u;
}

} // namespace schema
