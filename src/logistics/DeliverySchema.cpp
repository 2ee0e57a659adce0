/*
 * Describes the delivery tables as data for the schema layer, in two units. The first holds
 * tables, indexes and key generators; the second holds triggers whose text calls those generators
 * by name, so it has to be applied after the first. The current state sits on the sheet and on the
 * waybill, while registrations and refusals pile up as history with user, computer and a time the
 * database fills in.
 */
#include "logistics/DeliverySchema.h"

namespace schema {

Unit deliverySchema() {
    Unit u;
    u.name = "delivery";
    // A route sheet (the summary waybill) and its state: 0 "Создан",
    // 1 "Собирается", 2 "Доставляется", 3 "Доставлен", 4 "Переделка".
    u.tables.push_back({"DeliveryDocs", {{"Id", "INTEGER NOT NULL"}, {"IdState", "INTEGER DEFAULT 0"}}, "Id"});
    u.tables.push_back({"DeliveryDocRows",
                        {{"Id", "INTEGER NOT NULL"}, {"IdDeliveryDocs", "INTEGER"}, {"IdMain", "INTEGER"}},
                        "Id"});
    // Rows are looked up from both sides: which waybills a sheet has, and whether a waybill is in
    // a sheet at all.
    u.indexes.push_back({"DeliveryDocRows_Sheet", "DeliveryDocRows", "IdDeliveryDocs", false});
    u.indexes.push_back({"DeliveryDocRows_Main", "DeliveryDocRows", "IdMain", false});
    // The state of a waybill and whether it carries goods sold by weight
    // (those pass the warehouse once more).
    u.tables.push_back({"Main_AddInfo",
                        {{"Id", "INTEGER NOT NULL"}, {"IdState", "INTEGER DEFAULT 0"}, {"IsWeightGoods", "INTEGER DEFAULT 0"}},
                        "Id"});
    // One row for each waybill and stage passed. IdDelivery is 0 when the waybill was registered
    // without a sheet.
    u.tables.push_back({"DeliveryDocsRegistration",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IsByDelivery", "INTEGER DEFAULT 0"},
                         {"IdDelivery", "INTEGER DEFAULT 0"},
                         {"IdMain", "INTEGER"},
                         {"IdState", "INTEGER"},
                         {"IdUser", "INTEGER"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"DateReg", "TIMESTAMP DEFAULT CURRENT_TIMESTAMP"}},
                        "Id"});
    u.indexes.push_back({"DeliveryDocsReg_Main", "DeliveryDocsRegistration", "IdMain", false});
    u.tables.push_back({"DeliveryDocsMessages",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IsByDelivery", "INTEGER DEFAULT 0"},
                         {"IdDelivery", "INTEGER DEFAULT 0"},
                         {"IdError", "INTEGER"},
                         {"IdState", "INTEGER"},
                         {"IdUser", "INTEGER"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"Description", "BLOB SUB_TYPE 1"},
                         {"DateMsg", "TIMESTAMP DEFAULT CURRENT_TIMESTAMP"}},
                        "Id"});
    // Main_AddInfo gets no generator: its Id is the waybill's own Id from Main, and a generated
    // key would break that link.
    for (const char* t : {"DeliveryDocs", "DeliveryDocRows", "DeliveryDocsRegistration", "DeliveryDocsMessages"})
        u.generators.push_back({t, t});
    return u;
}

// A key that comes with the row is kept; the generator is asked only when Id is null.
Unit deliveryTriggers() {
    Unit u;
    u.name = "delivery (keys)";
    // The station writes its rows without a key.
    for (const char* t : {"DeliveryDocsRegistration", "DeliveryDocsMessages"})
        u.objects.push_back({"trigger", std::string(t) + "_ID",
                             std::string("CREATE TRIGGER ") + t + "_ID FOR " + t +
                                 " ACTIVE BEFORE INSERT POSITION 0 AS\n"
                                 "BEGIN\n"
                                 "  IF (NEW.Id IS NULL) THEN NEW.Id = GEN_ID(" +
                                 t + ", 1);\n"
                                 "END"});
    return u;
}

} // namespace schema
