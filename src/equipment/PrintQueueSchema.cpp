/*
 * Describes the database side of the print queue as data and brings a database up to it. One unit
 * holds the tables, generators, indexes and standard models; the other holds the exception and the
 * stored procedures that turn receipts, cash operations and reports into a queue row with its text
 * lines. CreatePrintQueueTables applies the two in that order and then lifts the model generator
 * to the highest id in use. The procedures share helpers that find a printer with its font, format
 * numbers and split text into lines. The last functions tell whether the tables exist and how many
 * jobs a printer still has waiting.
 */
#include "equipment/PrintQueueSchema.h"

#include "core/data/ReadQuery.h"
#include "core/data/qxSqlConnection.h"
#include "trade/core/Shop.h"

namespace schema {

namespace {

// Changes the table in place and has to run before the table is pushed into the unit: push_back
// stores a copy, and columns added later would miss it.
void addReferenceColumns(Table& t) {
    // The service columns every reference table of the program has.
    t.columns.push_back({"RecordColor", "VARCHAR(20)"});
    t.columns.push_back({"RecordFont", "VARCHAR(20)"});
}

} // namespace

// Only builds the description; a database is touched when CreatePrintQueueTables hands it to
// ensureSchema. The SQL strings further down spell the same names again, so a renamed table,
// column or generator must be renamed there too.
Unit printQueueSchema() {
    Unit u;
    u.name = "equipment";
    // CommandNormalFont is what the procedures store as the Command of the lines they queue; a
    // NULL there, or a printer without a model, counts as 64. ISFRREGISTRATOR decides which of a
    // station's own printers comes first for receipts.
    Table models{"RESTAURANT_PRINTERMODELS",
                 {{"Id", "INTEGER NOT NULL"},
                  {"Name", "VARCHAR(100)"},
                  {"ISFRREGISTRATOR", "INTEGER DEFAULT 0"},
                  {"KINDFRREGISTRATOR", "INTEGER DEFAULT 0"},
                  {"NumColumns", "INTEGER DEFAULT 0"},
                  {"NUMCOLUMNBIGFONT", "INTEGER"},
                  {"NUMCOLUMNBOLDFONT", "INTEGER"},
                  {"CommandNormalFont", "INTEGER"},
                  {"CommandBoldFont", "INTEGER"},
                  {"CommandBigFont", "INTEGER"},
                  {"CommandSmallFont", "INTEGER"},
                  {"CommandBeep", "INTEGER"},
                  {"NUMCODEPAGE", "INTEGER"},
                  {"Status", "INTEGER DEFAULT 0"}},
                 "Id"};
    addReferenceColumns(models);
    u.tables.push_back(models);
    // A Status below zero takes a printer out of the choice of a receipt printer, and NULL counts
    // as 0. IsVirtual is tested when a printer is searched by its station, not when the station
    // names the printer itself. IDModel may stay empty, because the procedures reach the model
    // through a LEFT JOIN.
    Table printers{"RESTAURANT_PRINTERS",
                   {{"Id", "INTEGER NOT NULL"},
                    {"Name", "VARCHAR(100)"},
                    {"IdStation", "INTEGER"},
                    {"Status", "INTEGER DEFAULT 0"},
                    {"KINDINTERFACE", "INTEGER DEFAULT 0"},
                    {"PORT", "INTEGER DEFAULT 1"},
                    {"BAUDRATE", "INTEGER DEFAULT 3"},
                    {"ADDRESS", "VARCHAR(50)"},
                    {"IDModel", "INTEGER"},
                    {"IsNotBeep", "INTEGER DEFAULT 0"},
                    {"IsBellorDrawer", "INTEGER DEFAULT 0"},
                    {"IsVirtual", "INTEGER DEFAULT 0"},
                    {"AdminPass", "VARCHAR(200)"},
                    {"ISCHECKPRINTER", "INTEGER DEFAULT 0"},
                    {"ISFISCAL", "INTEGER DEFAULT 0"},
                    {"IDDEVISION", "INTEGER"},
                    {"IdSubject", "INTEGER"},
                    {"IdRealPrinter", "INTEGER"}},
                   "Id"};
    addReferenceColumns(printers);
    u.tables.push_back(printers);
    // A job is unfinished while DateEnd is NULL, which is what PrinterDeletionQuestion counts; the
    // procedures insert it with Status 0 and leave DateEnd out. Cash operations and reports belong
    // to no document, so their IdMain stays NULL, and they leave IdDepartment to its default of 1.
    Table queue{"RESTAURANT_PRINTQUEUE",
                {{"Id", "INTEGER NOT NULL"},
                 {"IdPrinter", "INTEGER"},
                 {"IdMain", "INTEGER"},
                 {"IdUser", "INTEGER"},
                 {"DateBegin", "TIMESTAMP"},
                 {"DateEnd", "TIMESTAMP"},
                 {"Status", "INTEGER DEFAULT 0"},
                 {"SummaKKM", "NUMERIC(15,2)"},
                 {"SummaMoney", "NUMERIC(15,2)"},
                 {"KindCheck", "INTEGER DEFAULT 1"},
                 {"IdDepartment", "INTEGER DEFAULT 1"}},
                "Id"};
    addReferenceColumns(queue);
    u.tables.push_back(queue);
    // Line is as wide as the 100 characters PRINTQUEUE_ADDLINES cuts to. The two have to change
    // together: with a narrower column a long line would make the insert fail instead of being
    // cut.
    u.tables.push_back({"RESTAURANT_PRINTQUEUEITEMS",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdPrintQueue", "INTEGER NOT NULL"},
                         {"Command", "INTEGER"},
                         {"Line", "VARCHAR(100)"}},
                        "Id"});
    // RecordColor is listed by hand and RecordFont is absent, so addReferenceColumns must not be
    // applied here: it would list the colour a second time.
    u.tables.push_back({"RESTAURANT_PRINTQUEUELOGS",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"DateAction", "TIMESTAMP"},
                         {"IdPrinter", "INTEGER"},
                         {"PORT", "INTEGER"},
                         {"IdStation", "INTEGER"},
                         {"MESSAGE", "VARCHAR(250)"},
                         {"RecordColor", "VARCHAR(20)"}},
                        "Id"});
    // The standard models, each once by its id (what the user changed in a
    // row stays): the fiscal path of the job printer tells them apart by id;
    // the three Shtrikh registers are of the second register type.
    struct ModelRow {
        // The key by which a seed finds its row. Once the generator stands at 15, the user's first
        // own model gets 16, so a sixteenth standard model added here could meet an id that is
        // already taken by another printer.
        int id;
        const char* name;
        // Goes to ISFRREGISTRATOR as 0 or 1.
        int fiscal;
        // Goes to NumColumns; row 15, for instance, is the generic printer of 42 characters a
        // line.
        int columns;
        int codePage;
    };
    // The names are put between apostrophes in the INSERT without escaping, so a name that holds
    // an apostrophe would break the statement. Changing a row here does not reach a database that
    // already has its id.
    static const ModelRow rows[] = {
        {1, "Citizen CT-S300/310", 0, 48, 17},
        {2, "Posiflex Aura 7000II/7700", 0, 42, 17},
        {3, "Штрих Мини ФР-К", 1, 50, 17},
        {4, "ШТРИХ-ФР-К", 1, 36, 17},
        {5, "ШТРИХ-М-ФР-К", 1, 48, 17},
        {6, "Феликс РК", 1, 34, 17},
        {7, "FPrint 02K", 1, 34, 17},
        {8, "FPrint 03K", 1, 34, 17},
        {9, "FPrint 88K", 1, 34, 17},
        {10, "FPrint 5200K", 1, 36, 17},
        {11, "Axiohm A794", 0, 44, 7},
        {12, "ИСКРА ПРИМ-08TK через драйвер Атол", 1, 40, 17},
        {13, "ИСКРА ПРИМ-88TK через драйвер Атол", 1, 40, 17},
        {14, "ИСКРА ПРИМ-07K через драйвер Атол", 1, 40, 17},
        {15, "Чековый принтер 42 символа в строке", 0, 42, 17},
    };
    for (const ModelRow& r : rows) {
        const std::string id = std::to_string(r.id);
        // For id 4 the values come out as (4, 'ШТРИХ-ФР-К', 1, 2, 36, 64, 74, 57, 65, 112, 17, 0).
        // The fourth is the register type, 2 for ids 3 to 5 and 0 for the others. The five numbers
        // after the column count are the normal, bold, big and small font commands and the beep,
        // the same for all the standard models. The column counts of the big and bold fonts are
        // not named and stay NULL.
        u.seeds.push_back({"printer model " + id, "SELECT COUNT(*) FROM RESTAURANT_PRINTERMODELS WHERE Id = " + id,
                           "INSERT INTO RESTAURANT_PRINTERMODELS (Id, Name, ISFRREGISTRATOR, KINDFRREGISTRATOR, "
                           "NumColumns, CommandNormalFont, CommandBoldFont, CommandBigFont, CommandSmallFont, "
                           "CommandBeep, NUMCODEPAGE, Status) VALUES (" +
                               id + ", '" + r.name + "', " + std::to_string(r.fiscal) + ", " +
                               (r.id >= 3 && r.id <= 5 ? "2" : "0") + ", " +
                               std::to_string(r.columns) + ", 64, 74, 57, 65, 112, " + std::to_string(r.codePage) +
                               ", 0)"});
    }
    // A generator bears the name of its table; the GEN_ID calls in the procedures and in
    // CreatePrintQueueTables rely on that.
    u.generators.push_back({"RESTAURANT_PRINTERMODELS", "RESTAURANT_PRINTERMODELS"});
    u.generators.push_back({"RESTAURANT_PRINTERS", "RESTAURANT_PRINTERS"});
    // A job a live server is printing: the row is held (locked) by a
    // transaction of that server's attachment for as long as it prints, so
    // any account sees it held, and it is free once the server is gone.
    u.tables.push_back({"RESTAURANT_PRINTQUEUEHOLDS", {{"IdPrintQueue", "INTEGER NOT NULL"}}, "IdPrintQueue"});
    // The procedures draw job and line ids from these. The table of holds has no generator, since
    // its key is the id of the job that is held.
    u.generators.push_back({"RESTAURANT_PRINTQUEUE", "RESTAURANT_PRINTQUEUE"});
    u.generators.push_back({"RESTAURANT_PRINTQUEUEITEMS", "RESTAURANT_PRINTQUEUEITEMS"});
    u.generators.push_back({"RESTAURANT_PRINTQUEUELOGS", "RESTAURANT_PRINTQUEUELOGS"});
    u.indexes.push_back({"RST_PQItems", "RESTAURANT_PRINTQUEUEITEMS", "IdPrintQueue", false});
    // Serves lookups by printer, such as the count in PrinterDeletionQuestion.
    u.indexes.push_back({"RST_PQPrinter", "RESTAURANT_PRINTQUEUE", "IdPrinter", false});
    // Serves PRINTQUEUE_RECEIPTPRINTER, which joins printers to their station when the station
    // names none.
    u.indexes.push_back({"RST_PRINTERSSTATION", "RESTAURANT_PRINTERS", "IdStation", false});
    return u;
}


namespace {

// Adds the lines of a text (CR between lines, LF dropped) to a job; a blank
// text adds none.
constexpr const char* kAddLines =
    "CREATE PROCEDURE PRINTQUEUE_ADDLINES (IDQUEUE INTEGER, COMMAND INTEGER, TEXT_LINES VARCHAR(8000))\n"
    "AS\n"
    "DECLARE VARIABLE REST VARCHAR(8000);\n"
    "DECLARE VARIABLE P INTEGER;\n"
    "DECLARE VARIABLE LINE VARCHAR(8000);\n"
    "BEGIN\n"
    "  REST = REPLACE(COALESCE(TEXT_LINES, ''), ASCII_CHAR(10), '');\n"
    "  IF (TRIM(REST) = '') THEN EXIT;\n"
    "  WHILE (REST <> '') DO\n"
    "  BEGIN\n"
    "    P = POSITION(ASCII_CHAR(13) IN REST);\n"
    "    IF (P = 0) THEN\n"
    "    BEGIN\n"
    "      LINE = REST;\n"
    "      REST = '';\n"
    "    END\n"
    "    ELSE\n"
    "    BEGIN\n"
    "      LINE = SUBSTRING(REST FROM 1 FOR P - 1);\n"
    "      REST = SUBSTRING(REST FROM P + 1);\n"
    "    END\n"
    "    INSERT INTO RESTAURANT_PRINTQUEUEITEMS (ID, IDPRINTQUEUE, COMMAND, LINE)\n"
    "      VALUES (GEN_ID(RESTAURANT_PRINTQUEUEITEMS, 1), :IDQUEUE, :COMMAND, SUBSTRING(:LINE FROM 1 FOR 100));\n"
    "  END\n"
    "END";

// The receipt printer of a workstation's receipts: the one its station names,
// else the station's own (a fiscal register first); an error naming the
// workstation when there is none.
constexpr const char* kReceiptPrinter =
    "CREATE PROCEDURE PRINTQUEUE_RECEIPTPRINTER (COMPUTERNAME VARCHAR(100))\n"
    "RETURNS (IDPRINTER INTEGER, NORMALFONT INTEGER)\n"
    "AS\n"
    "BEGIN\n"
    "  IDPRINTER = NULL;\n"
    "  SELECT FIRST 1 P.ID, COALESCE(PM.COMMANDNORMALFONT, 64) FROM RESTAURANT_STATIONS S\n"
    "    JOIN RESTAURANT_PRINTERS P ON P.ID = S.IDPRINTERCHECK\n"
    "    LEFT JOIN RESTAURANT_PRINTERMODELS PM ON PM.ID = P.IDMODEL\n"
    "   WHERE S.COMPUTERNAME = :COMPUTERNAME AND COALESCE(P.STATUS, 0) >= 0\n"
    "    INTO :IDPRINTER, :NORMALFONT;\n"
    "  IF (IDPRINTER IS NULL) THEN\n"
    "    SELECT FIRST 1 P.ID, COALESCE(PM.COMMANDNORMALFONT, 64) FROM RESTAURANT_STATIONS S\n"
    "      JOIN RESTAURANT_PRINTERS P ON P.IDSTATION = S.ID\n"
    "      LEFT JOIN RESTAURANT_PRINTERMODELS PM ON PM.ID = P.IDMODEL\n"
    "     WHERE S.COMPUTERNAME = :COMPUTERNAME AND COALESCE(P.STATUS, 0) >= 0 AND COALESCE(P.ISVIRTUAL, 0) = 0\n"
    "     ORDER BY COALESCE(PM.ISFRREGISTRATOR, 0) DESC, P.ID\n"
    "      INTO :IDPRINTER, :NORMALFONT;\n"
    "  IF (IDPRINTER IS NULL) THEN\n"
    "    EXCEPTION PRINTQUEUE_NO_PRINTER 'Для рабочего места ' || COALESCE(:COMPUTERNAME, '') ||\n"
    "      ' не найден чековый принтер очереди печати';\n"
    "  SUSPEND;\n"
    "END";

// A number as text with a fixed count of decimals (the engine's own text of
// a double carries fifteen digits).
constexpr const char* kFormat =
    "CREATE PROCEDURE PRINTQUEUE_FORMAT (NUMBER_VALUE DOUBLE PRECISION, DECIMALS INTEGER)\n"
    "RETURNS (TEXT_VALUE VARCHAR(40))\n"
    "AS\n"
    "DECLARE VARIABLE SCALE INTEGER;\n"
    "DECLARE VARIABLE N DOUBLE PRECISION;\n"
    "DECLARE VARIABLE W INTEGER;\n"
    "DECLARE VARIABLE F INTEGER;\n"
    "BEGIN\n"
    "  SCALE = CAST(POWER(10, DECIMALS) AS INTEGER);\n"
    "  N = FLOOR(ABS(COALESCE(NUMBER_VALUE, 0)) * SCALE + 0.5);\n"
    "  W = CAST(FLOOR(N / SCALE) AS INTEGER);\n"
    "  F = CAST(N - W * SCALE AS INTEGER);\n"
    "  TEXT_VALUE = TRIM(IIF(COALESCE(NUMBER_VALUE, 0) < 0 AND N > 0, '-', '')) || W ||\n"
    "    IIF(DECIMALS > 0, '.' || LPAD(F, DECIMALS, '0'), '');\n"
    "  SUSPEND;\n"
    "END";

// The normal font of a given printer's model.
constexpr const char* kPrinterFont =
    "CREATE PROCEDURE PRINTQUEUE_PRINTERFONT (IDPRINTER INTEGER)\n"
    "RETURNS (NORMALFONT INTEGER)\n"
    "AS\n"
    "BEGIN\n"
    "  NORMALFONT = NULL;\n"
    "  SELECT COALESCE(PM.COMMANDNORMALFONT, 64) FROM RESTAURANT_PRINTERS P\n"
    "    LEFT JOIN RESTAURANT_PRINTERMODELS PM ON PM.ID = P.IDMODEL WHERE P.ID = :IDPRINTER INTO :NORMALFONT;\n"
    "  IF (NORMALFONT IS NULL) THEN\n"
    "    EXCEPTION PRINTQUEUE_NO_PRINTER 'Чековый принтер ' || COALESCE(:IDPRINTER, 0) || ' не найден';\n"
    "  SUSPEND;\n"
    "END";

constexpr const char* kCheckByDoc =
    "CREATE PROCEDURE PRINTCHECKBYDOC (IDMAIN INTEGER, IDUSER INTEGER, COMPUTERNAME VARCHAR(100), IDPAYLIST INTEGER,\n"
    "  SUMMAMONEY NUMERIC(15,2), KKM_PRINTONLYSUMMA INTEGER, KKM_PRINTRATES INTEGER, HEADER_STRING VARCHAR(8000),\n"
    "  FOOTER_STRING VARCHAR(8000), KINDCHECK INTEGER)\n"
    "AS\n"
    "DECLARE VARIABLE IDPRINTER INTEGER;\n"
    "DECLARE VARIABLE NORMAL INTEGER;\n"
    "DECLARE VARIABLE IDQUEUE INTEGER;\n"
    "DECLARE VARIABLE SUMMA NUMERIC(15,2);\n"
    "DECLARE VARIABLE NAME VARCHAR(250);\n"
    "DECLARE VARIABLE KOL NUMERIC(15,3);\n"
    "DECLARE VARIABLE CENA NUMERIC(15,2);\n"
    "DECLARE VARIABLE ROWSUMMA NUMERIC(15,2);\n"
    "DECLARE VARIABLE T1 VARCHAR(40);\n"
    "DECLARE VARIABLE T2 VARCHAR(40);\n"
    "DECLARE VARIABLE T3 VARCHAR(40);\n"
    "BEGIN\n"
    "  SELECT IDPRINTER, NORMALFONT FROM PRINTQUEUE_RECEIPTPRINTER(:COMPUTERNAME) INTO :IDPRINTER, :NORMAL;\n"
    "  SUMMA = 0;\n"
    "  SELECT COALESCE(SUMMA, 0) + COALESCE(SUMMA2, 0) FROM MAIN WHERE ID = :IDMAIN INTO :SUMMA;\n"
    "  IDQUEUE = GEN_ID(RESTAURANT_PRINTQUEUE, 1);\n"
    "  INSERT INTO RESTAURANT_PRINTQUEUE (ID, IDPRINTER, IDMAIN, IDUSER, DATEBEGIN, STATUS, SUMMAKKM, SUMMAMONEY,\n"
    "    KINDCHECK, IDDEPARTMENT)\n"
    "    VALUES (:IDQUEUE, :IDPRINTER, :IDMAIN, :IDUSER, CURRENT_TIMESTAMP, 0, :SUMMA, :SUMMAMONEY, :KINDCHECK, 1);\n"
    "  EXECUTE PROCEDURE PRINTQUEUE_ADDLINES(:IDQUEUE, :NORMAL, :HEADER_STRING);\n"
    "  IF (COALESCE(KKM_PRINTONLYSUMMA, 0) = 0) THEN\n"
    "    FOR SELECT COALESCE(L.FULLNAME, ''), CAST(COALESCE(D.KOL, 0) AS NUMERIC(15,3)), CAST(COALESCE(D.CENA, 0) AS\n"
    "        NUMERIC(15,2)), CAST(COALESCE(D.SUMMA, 0) AS NUMERIC(15,2))\n"
    "      FROM DOC D LEFT JOIN LABEL L ON L.ID = D.IDLABEL WHERE D.IDDOC = :IDMAIN ORDER BY D.ID\n"
    "      INTO :NAME, :KOL, :CENA, :ROWSUMMA DO\n"
    "    BEGIN\n"
    "      EXECUTE PROCEDURE PRINTQUEUE_ADDLINES(:IDQUEUE, :NORMAL, :NAME);\n"
    "      SELECT TEXT_VALUE FROM PRINTQUEUE_FORMAT(:KOL, 3) INTO :T1;\n"
    "      SELECT TEXT_VALUE FROM PRINTQUEUE_FORMAT(:CENA, 2) INTO :T2;\n"
    "      SELECT TEXT_VALUE FROM PRINTQUEUE_FORMAT(:ROWSUMMA, 2) INTO :T3;\n"
    "      EXECUTE PROCEDURE PRINTQUEUE_ADDLINES(:IDQUEUE, :NORMAL, '  ' || :T1 || ' x ' || :T2 || ' = ' || :T3);\n"
    "    END\n"
    "  EXECUTE PROCEDURE PRINTQUEUE_ADDLINES(:IDQUEUE, :NORMAL, :FOOTER_STRING);\n"
    "END";

// The job still carries the document's total from MAIN in SUMMAKKM, but no goods are listed and
// SUMMAMONEY is 0. Its text is the header and the footer, and if both are blank the job has no
// lines.
constexpr const char* kCheckByDocSum =
    "CREATE PROCEDURE PRINTCHECKBYDOCSUM (IDMAIN INTEGER, IDUSER INTEGER, COMPUTERNAME VARCHAR(100),\n"
    "  KKM_PRINTRATES INTEGER, HEADER_STRING VARCHAR(8000), FOOTER_STRING VARCHAR(8000), KINDCHECK INTEGER)\n"
    "AS\n"
    "DECLARE VARIABLE IDPRINTER INTEGER;\n"
    "DECLARE VARIABLE NORMAL INTEGER;\n"
    "DECLARE VARIABLE IDQUEUE INTEGER;\n"
    "DECLARE VARIABLE SUMMA NUMERIC(15,2);\n"
    "BEGIN\n"
    "  SELECT IDPRINTER, NORMALFONT FROM PRINTQUEUE_RECEIPTPRINTER(:COMPUTERNAME) INTO :IDPRINTER, :NORMAL;\n"
    "  SUMMA = 0;\n"
    "  SELECT COALESCE(SUMMA, 0) + COALESCE(SUMMA2, 0) FROM MAIN WHERE ID = :IDMAIN INTO :SUMMA;\n"
    "  IDQUEUE = GEN_ID(RESTAURANT_PRINTQUEUE, 1);\n"
    "  INSERT INTO RESTAURANT_PRINTQUEUE (ID, IDPRINTER, IDMAIN, IDUSER, DATEBEGIN, STATUS, SUMMAKKM, SUMMAMONEY,\n"
    "    KINDCHECK, IDDEPARTMENT)\n"
    "    VALUES (:IDQUEUE, :IDPRINTER, :IDMAIN, :IDUSER, CURRENT_TIMESTAMP, 0, :SUMMA, 0, :KINDCHECK, 1);\n"
    "  EXECUTE PROCEDURE PRINTQUEUE_ADDLINES(:IDQUEUE, :NORMAL, :HEADER_STRING);\n"
    "  EXECUTE PROCEDURE PRINTQUEUE_ADDLINES(:IDQUEUE, :NORMAL, :FOOTER_STRING);\n"
    "END";

// Reads no document: IDMAIN is just stored with the job and both sums are 0. The whole text comes
// in HEADER_STRING, already composed by the caller.
constexpr const char* kCheckByDocBankTerm =
    "CREATE PROCEDURE PRINTCHECKBYDOCBANKTERM (IDMAIN INTEGER, IDUSER INTEGER, COMPUTERNAME VARCHAR(100),\n"
    "  HEADER_STRING VARCHAR(8000), KINDCHECK INTEGER)\n"
    "AS\n"
    "DECLARE VARIABLE IDPRINTER INTEGER;\n"
    "DECLARE VARIABLE NORMAL INTEGER;\n"
    "DECLARE VARIABLE IDQUEUE INTEGER;\n"
    "BEGIN\n"
    "  SELECT IDPRINTER, NORMALFONT FROM PRINTQUEUE_RECEIPTPRINTER(:COMPUTERNAME) INTO :IDPRINTER, :NORMAL;\n"
    "  IDQUEUE = GEN_ID(RESTAURANT_PRINTQUEUE, 1);\n"
    "  INSERT INTO RESTAURANT_PRINTQUEUE (ID, IDPRINTER, IDMAIN, IDUSER, DATEBEGIN, STATUS, SUMMAKKM, SUMMAMONEY,\n"
    "    KINDCHECK, IDDEPARTMENT)\n"
    "    VALUES (:IDQUEUE, :IDPRINTER, :IDMAIN, :IDUSER, CURRENT_TIMESTAMP, 0, 0, 0, :KINDCHECK, 1);\n"
    "  EXECUTE PROCEDURE PRINTQUEUE_ADDLINES(:IDQUEUE, :NORMAL, :HEADER_STRING);\n"
    "END";

// The caller names the printer itself, so the workstation plays no part. KINDOPER 1 is a payout;
// any other value, NULL included, prints as a deposit. The two titles differ in length and the
// shorter one would be padded with a blank, hence the TRIM. The CR makes two lines of the text,
// and a sum of 250 gives "Сумма: 250.00". The amount stands in the text alone, as both sum columns
// get 0.
constexpr const char* kCheckByCashOper =
    "CREATE PROCEDURE PRINTCHECKBYCASHOPER (KINDOPER INTEGER, IDPRINTER INTEGER, DATEDOC TIMESTAMP,\n"
    "  SUMMA NUMERIC(15,2), IDUSER INTEGER)\n"
    "AS\n"
    "DECLARE VARIABLE NORMAL INTEGER;\n"
    "DECLARE VARIABLE IDQUEUE INTEGER;\n"
    "DECLARE VARIABLE T1 VARCHAR(40);\n"
    "BEGIN\n"
    "  SELECT NORMALFONT FROM PRINTQUEUE_PRINTERFONT(:IDPRINTER) INTO :NORMAL;\n"
    "  SELECT TEXT_VALUE FROM PRINTQUEUE_FORMAT(:SUMMA, 2) INTO :T1;\n"
    "  IDQUEUE = GEN_ID(RESTAURANT_PRINTQUEUE, 1);\n"
    "  INSERT INTO RESTAURANT_PRINTQUEUE (ID, IDPRINTER, IDUSER, DATEBEGIN, STATUS, SUMMAKKM, SUMMAMONEY, KINDCHECK)\n"
    "    VALUES (:IDQUEUE, :IDPRINTER, :IDUSER, COALESCE(:DATEDOC, CURRENT_TIMESTAMP), 0, 0, 0, 1);\n"
    "  EXECUTE PROCEDURE PRINTQUEUE_ADDLINES(:IDQUEUE, :NORMAL,\n"
    "    TRIM(IIF(COALESCE(KINDOPER, 0) = 1, 'Выдача из кассы', 'Внесение в кассу')) || ASCII_CHAR(13) ||\n"
    "    'Сумма: ' || :T1);\n"
    "END";

// The X and Z reports of a printer that is no register: a job of one line
// the printer prints as text.
std::string reportProcedure(const char* name, const char* title) {
    // Name and title are spliced into the SQL as they are, so the title must hold no apostrophe. A
    // NULL DATEDOC falls back to the current time, and an unknown printer raises in
    // PRINTQUEUE_PRINTERFONT before the job is inserted.
    return std::string("CREATE PROCEDURE ") + name +
           " (IDPRINTER INTEGER, DATEDOC TIMESTAMP)\n"
           "AS\n"
           "DECLARE VARIABLE NORMAL INTEGER;\n"
           "DECLARE VARIABLE IDQUEUE INTEGER;\n"
           "BEGIN\n"
           "  SELECT NORMALFONT FROM PRINTQUEUE_PRINTERFONT(:IDPRINTER) INTO :NORMAL;\n"
           "  IDQUEUE = GEN_ID(RESTAURANT_PRINTQUEUE, 1);\n"
           "  INSERT INTO RESTAURANT_PRINTQUEUE (ID, IDPRINTER, DATEBEGIN, STATUS, SUMMAKKM, SUMMAMONEY, KINDCHECK)\n"
           "    VALUES (:IDQUEUE, :IDPRINTER, COALESCE(:DATEDOC, CURRENT_TIMESTAMP), 0, 0, 0, 1);\n"
           "  EXECUTE PROCEDURE PRINTQUEUE_ADDLINES(:IDQUEUE, :NORMAL, '" +
           title +
           "');\n"
           "END";
}

} // namespace

// The objects stand in order of dependence, because the engine refuses to create a procedure that
// uses an exception or a procedure it does not know yet. The entry for RESTAURANT_STATIONS lists
// one column and no key, while PRINTQUEUE_RECEIPTPRINTER also reads ID and COMPUTERNAME of that
// table.
Unit printQueueProceduresSchema() {
    Unit u;
    u.name = "equipment";
    // The receipt printer that prints the receipts of a workstation without
    // a register of its own (0: its station's own).
    u.tables.push_back({"RESTAURANT_STATIONS", {{"IdPrinterCheck", "INTEGER"}}, ""});
    // The text here is the default; both procedures that raise the exception give a message of
    // their own, with the workstation or the printer's id in it.
    u.objects.push_back({"exception", "PRINTQUEUE_NO_PRINTER",
                         "CREATE EXCEPTION PRINTQUEUE_NO_PRINTER 'Чековый принтер очереди печати не найден'"});
    // With LF dropped, "A", CR, "B", CR gives two lines: the CR at the end leaves an empty rest
    // and the loop stops. An empty line between two others is kept as a line. Line ids are drawn
    // one by one, so they rise in the order of the text.
    u.objects.push_back({"procedure", "PRINTQUEUE_ADDLINES", kAddLines});
    // 7.05 with 2 decimals: SCALE is 100, N 705, W 7 and F 5, which LPAD widens to "05", giving
    // "7.05". -0.004 rounds to N = 0 and so prints "0.00" without a minus. The TRIM drops the
    // blank that the empty branch of IIF is padded with; without it a positive number would start
    // with a space.
    u.objects.push_back({"procedure", "PRINTQUEUE_FORMAT", kFormat});
    // A named printer with a Status below zero is passed over, and the search goes on among the
    // station's own. There a register wins over a plain printer and then the lower id: of plain
    // printer 4 and register 7, it takes 7.
    u.objects.push_back({"procedure", "PRINTQUEUE_RECEIPTPRINTER", kReceiptPrinter});
    // A missing model already yields 64, so a NULL font can only mean that there is no printer
    // with this id, and that raises the exception.
    u.objects.push_back({"procedure", "PRINTQUEUE_PRINTERFONT", kPrinterFont});
    // The receipts of documents need the documents' tables.
    const std::string withDocuments =
        "SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name IN ('MAIN', 'DOC', 'LABEL') HAVING COUNT(*) = 3";
    // HAVING makes the query return no row at all unless the three tables are there; with MAIN and
    // DOC alone the result is empty, not 2.
    u.objects.push_back({"procedure", "PRINTCHECKBYDOC", kCheckByDoc, withDocuments});
    // This one reads MAIN but neither DOC nor LABEL, so its query asks for that table alone and
    // answers 0 or 1.
    u.objects.push_back(
        {"procedure", "PRINTCHECKBYDOCSUM", kCheckByDocSum, "SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = 'MAIN'"});
    // Needs no condition, as it stores the document's id without reading a document table.
    u.objects.push_back({"procedure", "PRINTCHECKBYDOCBANKTERM", kCheckByDocBankTerm});
    u.objects.push_back({"procedure", "PRINTCHECKBYCASHOPER", kCheckByCashOper});
    // The name is given twice, as the object's name and inside its SQL, and the two must agree.
    u.objects.push_back({"procedure", "PRINTCHECKXREPORT", reportProcedure("PRINTCHECKXREPORT", "X-отчет")});
    u.objects.push_back({"procedure", "PRINTCHECKZREPORT", reportProcedure("PRINTCHECKZREPORT", "Z-отчет")});
    return u;
}

} // namespace schema

void CreatePrintQueueTables(qx::db::Attachment& Attachment) {
    // The procedures use the generators, which come after a unit's objects.
    schema::ensureSchema(Attachment, {schema::printQueueSchema()});
    // The procedures also insert into the queue tables and read the printers and models, which the
    // call above has to provide first.
    schema::ensureSchema(Attachment, {schema::printQueueProceduresSchema()});
    // A model the user adds takes an id above the standard ones, also where
    // the generator was made before them.
    qx::db::Transaction tx(Attachment);
    // GEN_ID with a step of 0 reads the generator without moving it. MAX(Id) is NULL for an empty
    // table, which the test below lets pass.
    qx::db::Statement st(Attachment,
                         "SELECT GEN_ID(RESTAURANT_PRINTERMODELS, 0), (SELECT MAX(Id) FROM RESTAURANT_PRINTERMODELS) "
                         "FROM RDB$DATABASE");
    qx::db::Cursor c = st.open(tx);
    if (c.next() && !c[1].isNull() && c[0].asInt64() < c[1].asInt64()) {
        // With the generator at 0 and the highest id 15 the step is 15, and the next model gets
        // 16; a generator already at 40 is left alone. A relative step cannot move the generator
        // back, so ids that another attachment draws in the meantime are not given out again.
        qx::db::Statement raise(Attachment, "SELECT GEN_ID(RESTAURANT_PRINTERMODELS, " +
                                                std::to_string(c[1].asInt64() - c[0].asInt64()) + ") FROM RDB$DATABASE");
        qx::db::Cursor r = raise.open(tx);
        // The generator moves when the row is fetched, so this call is needed although its value
        // is not used.
        r.next();
    }
    tx.commit();
}

// Finds the open connection by the shop's database name and does the work on its attachment.
// Without such a connection it throws, with a message that names the database.
void CreatePrintQueueSpr(TShop& Shop) {
    TqxSqlConnection* conn = FindConnection(Shop.DatabaseName());
    if (!conn) throw std::runtime_error("Нет соединения с базой данных " + Shop.DatabaseName());
    CreatePrintQueueTables(conn->Attachment());
}

// One table stands for the whole set, since printQueueSchema describes them together. The name is
// compared in capitals, as the engine stores names written without quotes.
bool HasPrintQueueTables(qx::db::Attachment& Attachment) {
    qx::db::Transaction tx(Attachment);
    qx::db::Statement st(Attachment,
                         "select count(*) from rdb$relations r where r.rdb$relation_name = 'RESTAURANT_PRINTQUEUEITEMS'");
    qx::db::Cursor c = st.open(tx);
    return c.next() && c[0].asInt64() > 0;
}

// Also returns an empty text when there is no connection or no queue tables. The tables are
// checked before the count, because the query would fail on a database that lacks them.
std::string PrinterDeletionQuestion(TShop& Shop, int IdPrinter) {
    TqxSqlConnection* conn = FindConnection(Shop.DatabaseName());
    if (!conn || !HasPrintQueueTables(conn->Attachment())) return {};
    // Counts by DateEnd alone, whatever the Status: of three jobs with two finished, the answer is
    // 1.
    const int64_t waiting =
        SelectOneValue(Shop.DatabaseName(),
                       "SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUE WHERE IdPrinter = :IdPrinter AND DateEnd IS NULL",
                       {{"IdPrinter", qx::db::Value(IdPrinter)}})
            .asIntOr(0);
    if (waiting <= 0) return {};
    return "В очереди печати принтера заданий, которые еще не напечатаны: " + std::to_string(waiting) +
           ". После удаления принтера они останутся в очереди без принтера, их покажет окно сервера печати. "
           "Удалить текущую запись ?";
}
