#include "loyalty/LoyaltySchema.h"

namespace schema {

Unit loyaltySchema() {
    Unit u;
    u.name = "loyalty";
    u.tables.push_back({"BONUSCERTACTION",
                        {{"ID", "INTEGER NOT NULL"},
                         {"IDDOC", "N_INTEGER"},
                         {"BARCODE", "VARCHAR(20)"},
                         {"CODE", "VARCHAR(20)"},
                         {"DATEACTION", "DATE"},
                         {"KINDOPER", "N_INTEGER"},
                         {"SUMMA", "NMONEY"},
                         {"ERRORCODE", "INTEGER"},
                         {"IDOWNER", "INTEGER"},
                         {"IDINOWNER", "INTEGER"},
                         {"RECORDCOLOR", "VARCHAR(20)"},
                         {"RECORDFONT", "VARCHAR(20)"},
                         {"STATUS", "N_INTEGER"},
                         {"TEXTFORPRINT", "BLOB_TEXT"}},
                        ""});
    return u;
}

} // namespace schema
