#include "exchange/ExchangeSchema.h"

namespace schema {

namespace {

// One row of the table per origin: the base that made the record (above 0)
// and its id there (above 0), and per value of Also when given. Rows made
// here (0 or NULL) are left out.
Index originKey(const std::string& Name, const std::string& Table, const std::string& OwnerColumn,
                const std::string& Also = "") {
    return {.name = Name,
            .table = Table,
            .columns = "",
            .unique = true,
            .computedBy = "CASE WHEN " + OwnerColumn + " > 0 AND IdInOwner > 0 THEN " + OwnerColumn +
                          " || '_' || IdInOwner" + (Also.empty() ? "" : " || '_' || COALESCE(" + Also + ", 0)") + " END",
            .describedAs = OwnerColumn + ", IdInOwner" + (Also.empty() ? "" : ", " + Also)};
}

// The restaurant's guest accounts and what hangs on them are found by their
// origin; the tables are made by the restaurant's reference set, so each key
// waits for its table.
std::vector<Index> restaurantOriginKeys() {
    std::vector<Index> out;
    for (const char* table : {"ACCOUNTS", "ACCOUNTPAYMENTS", "BALANCEPAYMENTS", "BALANCEACCOUNTS", "ORDERS"}) {
        // Names of the engine's catalogue hold 31 characters.
        Index ix = originKey(std::string("RST_") + table + "_ORIGIN", std::string("RESTAURANT_") + table, "IdOwner");
        ix.when = std::string("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'RESTAURANT_") + table +
                  "' AND rdb$field_name IN ('IDOWNER', 'IDINOWNER') HAVING COUNT(*) = 2";
        out.push_back(std::move(ix));
    }
    return out;
}

} // namespace

Unit exchangeSchema() {
    Unit u;
    u.name = "exchange";
    // Goods items and batch cards that came from another base keep their
    // origin: the base that made them and their id there.
    for (const char* table : {"Label", "LabelByBatch"})
        u.tables.push_back({table, {{"IdOwner", "INTEGER"}, {"IdInOwner", "INTEGER"}}, ""});
    // Accounting entries and receipt payments of another base keep their
    // origin, so a second import updates them.
    for (const char* table : {"BuhOper", "Main_KKMPayList"})
        u.tables.push_back({table, {{"IdOwner", "INTEGER"}, {"IdInOwner", "INTEGER"}}, ""});
    // Resorting acts and price-change orders of another base keep their origin.
    for (const char* table : {"ResortHeader", "DocPrice"})
        u.tables.push_back({table, {{"IdOwnerDoc", "INTEGER DEFAULT 0"}, {"IdInOwner", "INTEGER DEFAULT 0"}}, ""});
    // A document row keeps its id in the base it came from.
    u.tables.push_back({"Doc", {{"IdInOwner", "INTEGER"}}, ""});
    // A cost item is the same in every base by its code.
    u.tables.push_back({"Zatrat", {{"Code", "VARCHAR(20)"}}, ""});
    u.indexes = {
        {.name = "LABEL_CODE_UPPER", .table = "Label", .columns = "", .computedBy = "UPPER(Code)"},
        {.name = "LABEL_ORIGIN", .table = "Label", .columns = "IdOwner, IdInOwner"},
        {.name = "LABELBYBATCH_ORIGIN", .table = "LabelByBatch", .columns = "IdOwner, IdInOwner"},
        // Every imported header is looked up by its origin first.
        {.name = "MAIN_ORIGIN", .table = "Main", .columns = "IdOwnerDoc, IdInOwner"},
        // A document of another base comes in once: its origin is taken by
        // the import that writes it first; a second import of it at the same
        // time is refused by this index.
        originKey("MAIN_ORIGIN_KEY", "Main", "IdOwnerDoc"),
        // So are a goods item and an accounting entry of another base: two
        // workstations importing them at once write one row.
        originKey("LABEL_ORIGIN_KEY", "Label", "IdOwner"),
        originKey("BUHOPER_ORIGIN_KEY", "BuhOper", "IdOwner"),
        // A batch card of another base is found by its origin and its goods
        // item: one card per both.
        originKey("LABELBYBATCH_ORIGIN_KEY", "LabelByBatch", "IdOwner", "IdLabel"),
    };
    for (const schema::Index& ix : restaurantOriginKeys()) u.indexes.push_back(ix);
    return u;
}

Unit restaurantOriginKeysSchema() {
    Unit u;
    u.name = "exchange";
    u.indexes = restaurantOriginKeys();
    return u;
}

} // namespace schema
