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
    // Certificates of the local variant and their moves. A move changes its
    // certificate at once, in the statement that writes it: a sale makes it
    // active with its sum, a payment takes from its rest, and a payment above
    // the rest is refused, so one certificate cannot be spent twice.
    u.tables.push_back({"BONUS_CERT",
                        {{"ID", "INTEGER NOT NULL"},
                         {"CODE", "VARCHAR(20)"},
                         {"BARCODE", "VARCHAR(20)"},
                         {"CERTSTATE", "INTEGER"},
                         {"DATEACTIVATION", "DATE"},
                         {"SUMREST", "NMONEY"},
                         {"IDTRADINGOBJECT", "INTEGER"}},
                        "ID"});
    u.tables.push_back({"BONUS_TRADINGOBJECTS",
                        {{"ID", "INTEGER NOT NULL"},
                         {"CODE", "VARCHAR(20)"},
                         {"NAME", "VARCHAR(100)"},
                         {"ADDRESS_TOWN", "VARCHAR(100)"},
                         {"ADDRESS_STREET", "VARCHAR(100)"},
                         {"ADDRESS_HOME", "VARCHAR(20)"}},
                        "ID"});
    u.tables.push_back({"BONUS_CERTMOVES",
                        {{"ID", "INTEGER NOT NULL"},
                         {"DATEDOC", "DATE"},
                         {"DATEDOCSYS", "DATE"},
                         {"OPERTYPE", "INTEGER"},
                         {"IDTRADINGOBJECT", "INTEGER"},
                         {"IDCERT", "INTEGER"},
                         {"SUMMA", "NMONEY"},
                         {"IDDOC", "INTEGER"}},
                        "ID"});
    // A certificate pays a document once: its payments are looked up by
    // the document, and a second charge of one certificate for one document
    // is refused by the key (payments of no document and sales are outside
    // it).
    u.indexes.push_back({.name = "BONUS_CERTMOVES_DOC", .table = "BONUS_CERTMOVES", .columns = "IDDOC"});
    u.indexes.push_back(
        {.name = "BONUS_CERTMOVES_PAID",
         .table = "BONUS_CERTMOVES",
         .columns = "",
         .unique = true,
         .computedBy = "CASE WHEN OPERTYPE = 3 AND IDDOC > 0 THEN IDDOC || '_' || IDCERT END",
         .describedAs = "IDDOC_IDCERT"});
    // Requests that book money at the bonus server, written before they are
    // sent: a request whose answer was lost is sent again as it was, under
    // its id (unique), and the server answers it with its first booking.
    // HOLDS is what the request books while it waits for its answer (and,
    // for a document's payment, while it stands booked): one request at a
    // time holds it.
    u.tables.push_back({"BONUS_REQUESTS",
                        {{"ID", "INTEGER NOT NULL"},
                         {"REQUESTID", "VARCHAR(250) NOT NULL"},
                         {"BOOKS", "VARCHAR(250)"},
                         {"HOLDS", "VARCHAR(250)"},
                         {"PATH", "VARCHAR(60)"},
                         {"BODY", "BLOB SUB_TYPE TEXT"},
                         {"STATE", "INTEGER"},
                         {"ERRORCODE", "INTEGER"},
                         {"IDDOC", "INTEGER"},
                         {"COMPUTERNAME", "VARCHAR(60)"},
                         {"OPERATORNAME", "VARCHAR(100)"},
                         {"DATESENT", "TIMESTAMP"},
                         {"DATEANSWER", "TIMESTAMP"}},
                        "ID"});
    u.generators.push_back({"BONUS_REQUESTS", "BONUS_REQUESTS"});
    u.indexes.push_back({.name = "BONUS_REQUESTS_ID", .table = "BONUS_REQUESTS", .columns = "REQUESTID", .unique = true});
    u.indexes.push_back({.name = "BONUS_REQUESTS_HOLDS", .table = "BONUS_REQUESTS", .columns = "HOLDS", .unique = true});
    u.generators.push_back({"BONUS_CERTMOVES", "BONUS_CERTMOVES"});
    u.generators.push_back({"BONUSCERTACTION", "BONUSCERTACTION"});
    u.objects.push_back({"exception", "BONUS_CERT_NOREST", "CREATE EXCEPTION BONUS_CERT_NOREST 'Недостаточно средств на сертификате'"});
    u.objects.push_back({"trigger", "BONUS_CERTMOVES_AI",
                         "CREATE TRIGGER BONUS_CERTMOVES_AI FOR BONUS_CERTMOVES ACTIVE AFTER INSERT POSITION 0 AS\n"
                         "BEGIN\n"
                         "  IF (NEW.OPERTYPE = 2) THEN\n"
                         "    UPDATE BONUS_CERT SET CERTSTATE = 2, SUMREST = NEW.SUMMA, DATEACTIVATION = NEW.DATEDOC\n"
                         "     WHERE ID = NEW.IDCERT;\n"
                         "  IF (NEW.OPERTYPE = 3) THEN BEGIN\n"
                         "    UPDATE BONUS_CERT SET SUMREST = SUMREST - NEW.SUMMA,\n"
                         "           CERTSTATE = CASE WHEN SUMREST - NEW.SUMMA < 0.00005 THEN 4 ELSE 3 END\n"
                         "     WHERE ID = NEW.IDCERT AND CERTSTATE IN (2, 3) AND SUMREST - NEW.SUMMA > -0.00005;\n"
                         "    IF (ROW_COUNT = 0) THEN EXCEPTION BONUS_CERT_NOREST;\n"
                         "  END\n"
                         "END"});
    // A payment given back (its receipt failed) returns its sum to the
    // certificate, which is active again, or partly spent while other
    // payments of it stand.
    u.objects.push_back({"trigger", "BONUS_CERTMOVES_AD",
                         "CREATE TRIGGER BONUS_CERTMOVES_AD FOR BONUS_CERTMOVES ACTIVE AFTER DELETE POSITION 0 AS\n"
                         "BEGIN\n"
                         "  IF (OLD.OPERTYPE = 3) THEN\n"
                         "    UPDATE BONUS_CERT SET SUMREST = SUMREST + OLD.SUMMA,\n"
                         "           CERTSTATE = CASE WHEN EXISTS (SELECT 1 FROM BONUS_CERTMOVES m\n"
                         "                                          WHERE m.IDCERT = OLD.IDCERT AND m.OPERTYPE = 3)\n"
                         "                            THEN 3 ELSE 2 END\n"
                         "     WHERE ID = OLD.IDCERT;\n"
                         "END"});
    return u;
}

} // namespace schema
