#include "stock/StockSchema.h"

namespace schema {

Unit stockSchema() {
    Unit u;
    u.name = "stock";
    // A batch card of a goods item; its other fields are user fields of the
    // batch field list of the item's category.
    u.tables.push_back({"LabelByBatch", {{"Id", "INTEGER NOT NULL"}, {"IdLabel", "INTEGER"}}, "Id"});
    u.generators.push_back({"LABELBYBATCH", "LabelByBatch"});
    u.indexes.push_back({"LabelByBatch_Label", "LabelByBatch", "IdLabel", false});
    // A batch field list; FieldName is the field that names a batch of it.
    u.tables.push_back({"BatchList", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"FieldName", "VARCHAR(31)"}},
                        "Id"});
    return u;
}

} // namespace schema
