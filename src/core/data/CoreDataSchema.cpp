#include "core/data/Schema.h"

namespace schema {

// Tables of the settings store, its change log and the old one-row settings table.
Unit coreDataSchema() {
    Unit u;
    u.name = "common services";

    const std::vector<Column> settingColumns = {
        {"Id", "INTEGER NOT NULL"},
        {"Section", "VARCHAR(100) NOT NULL"},
        {"VarName", "VARCHAR(100) NOT NULL"},
        {"VarType", "INTEGER DEFAULT 1"},
        {"VarValue", "VARCHAR(250)"},
        {"VarNote", "VARCHAR(250)"},
        {"VarInfo", "BLOB SUB_TYPE 1"},
        {"VarText", "VARCHAR(250)"},
        {"IdSettingGroup", "INTEGER"},
    };
    u.tables.push_back({"CommonSetting", settingColumns, "Id"});
    u.tables.push_back({"ReportSetting", settingColumns, "Id"});
    u.tables.push_back({"SettingGroup", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}}, "Id"});
    u.tables.push_back({"COMMONSETTINGAction",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Section", "VARCHAR(100)"},
                         {"VarName", "VARCHAR(100)"},
                         {"OldVarValue", "VARCHAR(250)"},
                         {"NewVarValue", "VARCHAR(250)"},
                         {"IdAction", "INTEGER"},
                         {"Prim", "VARCHAR(250)"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"IdUser", "INTEGER"},
                         {"DateAction", "DATE"}},
                        "Id"});
    // The old settings table keeps exactly one row; its columns serve as
    // defaults of newer settings.
    u.tables.push_back({"Setting",
                        {{"Id", "INTEGER NOT NULL"},
                         {"MinDate", "DATE"},
                         {"DateActual", "DATE"},
                         {"DateFiltrDoc", "DATE"},
                         {"NPrice", "INTEGER"},
                         {"GridFont", "VARCHAR(250)"},
                         // Tells the enterprise's key of secret settings
                         // from another one (see EnterpriseKey.h).
                         {"SettingsKeyCheck", "VARCHAR(32)"}},
                        "Id"});

    // The steps done by the runs of stepped processes that have not ended
    // yet: a run with the same values resumes after them.
    u.tables.push_back({"ProcessStep",
                        {{"Process", "VARCHAR(40) NOT NULL"},
                         {"RunKey", "VARCHAR(500) NOT NULL"},
                         {"Step", "VARCHAR(100) NOT NULL"},
                         {"DateDone", "TIMESTAMP"}},
                        "Process, RunKey, Step"});

    for (const char* t : {"CommonSetting", "ReportSetting", "SettingGroup", "COMMONSETTINGAction", "Setting"})
        u.generators.push_back({t, t});

    u.indexes.push_back({"CommonSetting_Var", "CommonSetting", "Section, VarName", true});
    u.indexes.push_back({"ReportSetting_Var", "ReportSetting", "Section, VarName", true});

    // The text blob domain of the database, which tables of several
    // subsystems use (the numeric and character domains are the trade
    // core's).
    u.objects.push_back(
        {"domain", "BLOB_TEXT", "CREATE DOMAIN BLOB_TEXT AS BLOB SUB_TYPE 1 SEGMENT SIZE 100 CHARACTER SET WIN1251"});

    u.seeds.push_back({"Setting (its one row)", "SELECT COUNT(*) FROM Setting",
                       "INSERT INTO Setting (Id) VALUES (1)"});
    return u;
}

} // namespace schema
