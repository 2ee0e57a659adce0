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
    // The cards of the local variant. A site that keeps its own table and
    // programme procedure keeps them: only what is missing is made, and the
    // procedure made here knows no programme (it returns no row), so every
    // card reads as not bound until the site writes its own.
    u.tables.push_back({"BONUS_CARDS",
                        {{"ID", "INTEGER NOT NULL"},
                         {"CODE", "VARCHAR(15)"},
                         {"BARCODE", "VARCHAR(15)"},
                         {"SURNAME", "VARCHAR(100)"},
                         {"FIRSTNAME", "VARCHAR(100)"},
                         {"LASTNAME", "VARCHAR(100)"},
                         {"CARDSTATE", "INTEGER"}},
                        "ID"});
    u.objects.push_back({"procedure", "BONUS_PROGRAMINFO_P",
                         "CREATE PROCEDURE BONUS_PROGRAMINFO_P (ADATE DATE, IDCARD INTEGER)\n"
                         "RETURNS (BP_ID INTEGER, BP_NAME VARCHAR(100), BP_TYPE INTEGER, BP_PERCENT DOUBLE PRECISION,\n"
                         "         BP_PAYPERCENT DOUBLE PRECISION, BP_SUMMABONUS DOUBLE PRECISION, DISCOUNT DOUBLE PRECISION)\n"
                         "AS\nBEGIN\n  IF (1 = 0) THEN SUSPEND;\nEND"});
    return u;
}

} // namespace schema
