#include "documents/DocumentStockColumnsSchema.h"

namespace schema {

Unit documentStockColumnsSchema() {
    Unit u;
    u.name = "documents (stock columns)";
    u.tables.push_back({"Main",
                        {{"IdType1", "INTEGER DEFAULT 0"},
                         {"IdType2", "INTEGER DEFAULT 0"},
                         {"IdMoves", "INTEGER DEFAULT 0"},
                         {"DateDoc", "TIMESTAMP"}},
                        ""});
    // KolNoActual: the part of an order row no longer wanted; KolInvoiceOut:
    // the part already shipped.
    u.tables.push_back({"Doc",
                        {{"IdLabel", "INTEGER"},
                         {"KolNoActual", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolInvoiceOut", "DOUBLE PRECISION DEFAULT 0"}},
                        ""});
    u.indexes.push_back({"Doc_IdLabel", "Doc", "IdLabel", false});
    return u;
}

} // namespace schema
