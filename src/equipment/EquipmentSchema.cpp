/*
 * Describes the database tables behind the shop equipment: device settings, register payments,
 * cash stations, bank terminal operations and the control tape. Each function fills a fresh
 * description and returns it by value, so they share no state and can be called in any order. All
 * five give their unit the same name, "equipment", so the name alone does not tell them apart.
 */
#include "equipment/EquipmentSchema.h"

namespace schema {

// The computer name itself is the primary key, so a workstation can have one row at most, and no
// generator is declared because no number has to be issued. The flags and model numbers default to
// 0: a row inserted with nothing but a name describes a workstation without devices.
Unit equipmentSchema() {
    Unit u;
    u.name = "equipment";
    // The four memos hold lines NAME=value (CR LF between them): scanners,
    // scale, bank terminal and label printer; data terminals; fiscal
    // register; customer display and the workstation's options.
    u.tables.push_back({"EQUIPMENT",
                        {{"COMPUTERNAME", "VARCHAR(100) NOT NULL"},
                         {"IsScaner", "INTEGER DEFAULT 0"},
                         {"IdScanerModel", "INTEGER DEFAULT 0"},
                         {"IDScaner_2Model", "INTEGER DEFAULT 0"},
                         {"SCANERPARAMS", "BLOB SUB_TYPE 1"},
                         {"IsTerminal", "INTEGER DEFAULT 0"},
                         {"IdTerminalModel", "INTEGER DEFAULT 0"},
                         {"TERMINALPARAMS", "BLOB SUB_TYPE 1"},
                         {"IsCash", "INTEGER DEFAULT 0"},
                         {"IdCashModel", "INTEGER DEFAULT 0"},
                         {"CASHPARAMS", "BLOB SUB_TYPE 1"},
                         {"IsDisplay", "INTEGER DEFAULT 0"},
                         {"IdDisplayModel", "INTEGER DEFAULT 0"},
                         {"DISPLAYPARAMS", "BLOB SUB_TYPE 1"}},
                        "COMPUTERNAME"});
    return u;
}

} // namespace schema

namespace schema {

// A document paid partly in cash and partly by card takes two rows with the same IdMain, one for
// each IdPay. That is why the key is a separate Id and IdMain has only an index for finding a
// document's payments.
Unit kkmPayListSchema() {
    Unit u;
    u.name = "equipment";
    // How a receipt of a document was paid at the fiscal register, by kind
    // of payment.
    u.tables.push_back({"main_kkmpaylist",
                        {{"Id", "INTEGER NOT NULL"}, {"IdMain", "INTEGER"}, {"IdPay", "INTEGER"}, {"Summa", "NMONEY"}},
                        "Id"});
    u.generators.push_back({"MAIN_KKMPAYLIST", "main_kkmpaylist"});
    u.indexes.push_back({"main_kkmpaylist_IdMain", "main_kkmpaylist", "IdMain", false});
    return u;
}

} // namespace schema

namespace schema {

// The second table is tied to the first by value: IdStation holds the Id of a station, and no
// foreign key is declared in this description. Code that deletes a station has to deal with its
// payment rows itself.
Unit kkmStationsSchema() {
    Unit u;
    u.name = "equipment";
    u.tables.push_back({"RESTAURANT_STATIONS",
                        {{"Id", "INTEGER NOT NULL"}, {"Code", "VARCHAR(20)"}, {"Name", "VARCHAR(100)"},
                         {"Computername", "VARCHAR(100)"}},
                        "Id"});
    u.generators.push_back({"RESTAURANT_STATIONS", "RESTAURANT_STATIONS"});
    u.tables.push_back({"KKM_PAYLISTBYSTATIONS",
                        {{"Id", "INTEGER NOT NULL"}, {"IdPay", "INTEGER"}, {"IdStation", "INTEGER"}, {"IdSubject", "INTEGER"}},
                        "Id"});
    u.generators.push_back({"KKM_PAYLISTBYSTATIONS", "KKM_PAYLISTBYSTATIONS"});
    u.indexes.push_back({"KKM_PAYLISTBYSTATIONS_STATION", "KKM_PAYLISTBYSTATIONS", "IdStation", false});
    return u;
}

} // namespace schema

namespace schema {

// Only Id is mandatory. The other columns accept null, so a row can be stored even when the
// terminal returned no card, code or time.
Unit bankTerminalSchema() {
    Unit u;
    u.name = "equipment";
    u.tables.push_back({"BANKTERMINALACTION",
                        {{"Id", "INTEGER NOT NULL"},
                         {"RecordColor", "VARCHAR(20)"},
                         {"IdDoc", "INTEGER"},
                         {"DateAction", "TIMESTAMP"},
                         {"KindOper", "INTEGER"},
                         {"Summa", "NMONEY"},
                         {"ErrorCode", "INTEGER"},
                         {"TrmAmount", "NMONEY"},
                         {"TrmAmountClear", "NMONEY"},
                         {"TrmCardName", "VARCHAR(100)"},
                         {"TrmDateTime", "TIMESTAMP"},
                         {"TrmAuthCode", "VARCHAR(40)"},
                         {"TrmClientCard", "VARCHAR(40)"}},
                        "Id"});
    u.generators.push_back({"BANKTERMINALACTION", "BANKTERMINALACTION"});
    u.indexes.push_back({"BANKTERMINALACTION_IDDOC", "BANKTERMINALACTION", "IdDoc", false});
    return u;
}

} // namespace schema

namespace schema {

// The register and tape numbers are text, so leading zeros survive and "007" differs from "7" in a
// search.
Unit kkmKlDataSchema() {
    Unit u;
    u.name = "equipment";
    u.tables.push_back({"KKM_KlData",
                        {{"Id", "INTEGER NOT NULL"},
                         {"KindKKM", "VARCHAR(20)"},
                         {"N_KKM", "VARCHAR(30)"},
                         {"N_KL", "VARCHAR(20)"},
                         {"N_Pok", "VARCHAR(20)"},
                         {"Department", "INTEGER"},
                         {"KINDPAY", "INTEGER"},
                         {"Summa", "NMONEY"},
                         {"Date_Pok", "DATE"},
                         {"Time_Pok", "TIMESTAMP"}},
                        "Id"});
    u.generators.push_back({"KKM_KlData", "KKM_KlData"});
    // The order of the columns matters: the index serves a search by N_KKM alone or by N_KKM
    // together with N_KL, but not by N_KL alone.
    u.indexes.push_back({"KKM_KLDATA_NUMBERS", "KKM_KlData", "N_KKM, N_KL", false});
    return u;
}

} // namespace schema
