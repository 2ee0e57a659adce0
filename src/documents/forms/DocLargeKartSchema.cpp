#include "documents/forms/DocLargeKartSchema.h"

namespace schema {

Unit largeKartSchema() {
    Unit u;
    u.name = "documents_forms";
    // One line per missing goods item asked for at a working place: the
    // goods item when it is in the catalogue, else only the name typed.
    u.tables.push_back({"LabelDeficiency",
                        {{"Id", "INTEGER NOT NULL"},
                         {"DateDoc", "TIMESTAMP"},
                         {"IdMain", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"NameLabel", "VARCHAR(200)"},
                         {"EdLabel", "VARCHAR(20)"},
                         {"Quantity", "NUMERIC(18,4)"},
                         {"IdUser", "INTEGER"}},
                        "Id"});
    u.generators.push_back({"LABELDEFICIENCY", "LabelDeficiency"});
    return u;
}

} // namespace schema
