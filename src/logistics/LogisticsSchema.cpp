#include "logistics/LogisticsSchema.h"

namespace schema {

Unit logisticsSchema() {
    Unit u;
    u.name = "logistics";
    // Types of picking and receiving orders, and kinds of contracts. RightInfo
    // holds the slots of their nodes in the rights tree (name=slot lines).
    for (const char* t : {"STOREHOUSE_ORDERTYPES", "STOREHOUSE_INCOMINGTYPES"})
        u.tables.push_back({t,
                            {{"Id", "INTEGER NOT NULL"},
                             {"Name", "VARCHAR(100)"},
                             {"Status", "INTEGER DEFAULT 0"},
                             {"RightInfo", "BLOB SUB_TYPE 1"}},
                            "Id"});
    u.tables.push_back({"ContractsVid",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IsAppCenaInput", "INTEGER DEFAULT 0"},
                         {"RightInfo", "BLOB SUB_TYPE 1"}},
                        "Id"});
    for (const char* t : {"STOREHOUSE_ORDERTYPES", "STOREHOUSE_INCOMINGTYPES", "ContractsVid"})
        u.generators.push_back({t, t});
    // The object of accounting and the kind of movement whose documents a
    // type of warehouse order serves; a picking type may serve further kinds
    // (STOREHOUSE_ORDERTYPEMOVES).
    for (Table& t : u.tables)
        if (t.name == "STOREHOUSE_ORDERTYPES" || t.name == "STOREHOUSE_INCOMINGTYPES") {
            t.columns.push_back({"IdTypeOper", "INTEGER"});
            t.columns.push_back({"IdMoves", "INTEGER"});
        }
    u.tables.push_back({"STOREHOUSE_ORDERTYPEMOVES",
                        {{"Id", "INTEGER NOT NULL"}, {"IdOrderType", "INTEGER"}, {"IdMove", "INTEGER"}},
                        "Id"});
    u.generators.push_back({"STOREHOUSE_ORDERTYPEMOVES", "STOREHOUSE_ORDERTYPEMOVES"});
    // Picking orders made from customer orders: a picking order is
    // unfinished while its status is below 2.
    u.tables.push_back({"StoreHouse_Orders",
                        {{"Id", "INTEGER NOT NULL"},
                         {"NDoc", "VARCHAR(20)"},
                         {"DateDoc", "DATE"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.tables.push_back({"StoreHouse_OrderRows",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdOrder", "INTEGER"},
                         {"IdDocInvoice", "INTEGER"},
                         {"IdRowInvoice", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.indexes.push_back({"StoreHouse_OrderRows_Invoice", "StoreHouse_OrderRows", "IdDocInvoice", false});
    for (const char* t : {"StoreHouse_Orders", "StoreHouse_OrderRows"}) u.generators.push_back({t, t});
    return u;
}

} // namespace schema
