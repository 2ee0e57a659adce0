#include "exchange/ExchangeSchema.h"

namespace schema {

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
    };
    return u;
}

} // namespace schema
