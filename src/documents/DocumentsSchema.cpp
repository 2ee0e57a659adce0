#include "documents/DocumentsSchema.h"

#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "trade/core/OptionLines.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace schema {

namespace {

// The columns of a document header, in the order of the table. Del_Main
// keeps a copy of a header before the document is deleted, so it has the
// same columns.
std::vector<Column> headerColumns() {
    return {{"Id", "INTEGER NOT NULL"},
            {"DateDoc", "DATE DEFAULT CURRENT_TIMESTAMP NOT NULL"},
            {"NDoc", "CHAR10"},
            {"N_Sf", "CHAR10"},
            {"IdType1", "INTEGER"},
            {"IdType2", "INTEGER"},
            {"NameType1", "CHAR50"},
            {"NameType2", "CHAR50"},
            // A header names two analytic records (IdSpr1 the debit side,
            // IdSpr2 the credit side); posted documents (Status above 0) that
            // are no customer orders (IsInvoice 0) move their balances.
            {"IdSpr1", "INTEGER DEFAULT 0"},
            {"IdSpr2", "INTEGER DEFAULT 0"},
            {"NameSpr1", "CHAR50"},
            {"NameSpr2", "CHAR50"},
            {"Summa", "NMONEY"},
            {"Summa2", "NMONEY"},
            {"SumZ", "NMONEY"},
            {"Prim", "CHAR100"},
            {"IdShop", "INTEGER"},
            {"CountRow", "INTEGER DEFAULT 0"},
            {"Type1", "INTEGER"},
            {"typs", "N_INTEGER"},
            {"IdMoves", "N_INTEGER"},
            {"IsNP", "L_INT"},
            {"SummaNP", "NMONEY"},
            // The money value of the quantities that returns took from the rows.
            {"SummaBack", "NMONEY"},
            {"SummaNDS", "NMONEY"},
            {"TypeMove", "CHAR1"},
            {"IdInOwner", "N_INTEGER"},
            {"IdOwnerDoc", "N_INTEGER"},
            {"ERRSTATUS", "SMALLINT"},
            {"Status", "N_INTEGER"},
            {"TypeCenaInDoc", "INTEGER"},
            {"IdModelCalc", "INTEGER DEFAULT 0"},
            {"CursV", "NMONEY"},
            {"SummaV", "NMONEY"},
            {"IdCurrency", "INTEGER"},
            {"SystemPrim", "VARCHAR(100)"},
            {"KolInvoice", "NKOL"},
            {"KolInvoiceOut", "NKOL"},
            {"SummaNDS_Z", "NMONEY"},
            {"SummaOplV", "NMONEY"},
            {"IsInvoice", "INTEGER DEFAULT 0"},
            {"DateInvoice", "DATE"},
            {"KolNoActual", "FLOAT"},
            {"SummaInvoiceToOpl", "NMONEY"},
            {"SummaInvoiceOut", "NMONEY"},
            {"SummaNDS10", "NMONEY"},
            {"SummaNDS18", "NMONEY"},
            {"SummaNDS20", "NMONEY"},
            {"Summa0", "NMONEY"},
            {"Summa10", "NMONEY"},
            {"Summa18", "NMONEY"},
            {"Summa20", "NMONEY"},
            {"RecordColor", "VARCHAR(20)"},
            {"RecordFont", "VARCHAR(20)"},
            {"SummaToOpl1", "NMONEY"},
            {"SummaToOpl2", "NMONEY"},
            {"IdReestrFieldsInDoc", "INTEGER"},
            {"IdReestrFields", "INTEGER"},
            {"BuhState", "INTEGER"},
            {"BuhState_Date", "DATE"},
            {"SummaBackByDoc", "NMONEY"},
            {"SummaBackV", "NMONEY"},
            {"IdUserConnection", "N_INTEGER"},
            {"IsKKM", "INTEGER"},
            {"KKM_NKkm", "VARCHAR(20)"},
            {"KKM_Kl", "VARCHAR(20)"},
            {"KKM_Pok", "VARCHAR(20)"},
            {"DateTime_KKM", "DATE"},
            {"IdSubject", "N_INTEGER"},
            {"IdParentDoc", "INTEGER"},
            {"SummaSeb", "NMONEY"},
            {"IdManager", "N_INTEGER"},
            {"SummaOpl", "NMONEY"},
            {"SrokOpl", "DATE"}};
}

} // namespace

Unit documentsDomainsSchema() {
    Unit u;
    u.name = "documents";
    // Quantities are floating point, 0/1 flags integers; money is NMONEY
    // (trade core). A unit of their own, so that they stand before the
    // tables that use them.
    u.objects.push_back({"domain", "NKOL", "CREATE DOMAIN NKOL AS DOUBLE PRECISION DEFAULT 0"});
    u.objects.push_back({"domain", "L_INT", "CREATE DOMAIN L_INT AS INTEGER DEFAULT 0"});
    u.objects.push_back({"domain", "BLOB_TEXT", "CREATE DOMAIN BLOB_TEXT AS BLOB SUB_TYPE TEXT"});
    return u;
}

Seed widerText(const std::string& table, const std::string& column, int length) {
    const std::string n = std::to_string(length);
    return {"ALTER TABLE " + table + " ALTER COLUMN " + column + " TYPE VARCHAR(" + n + ")",
            "SELECT COUNT(*) FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "WHERE rf.RDB$RELATION_NAME = '" + table + "' AND rf.RDB$FIELD_NAME = '" + column +
                "' AND COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) >= " + n,
            "ALTER TABLE " + table + " ALTER COLUMN " + column + " TYPE VARCHAR(" + n + ")"};
}

Unit documentsSchema() {
    Unit u;
    u.name = "documents";

    u.tables.push_back({"Main", headerColumns(), "Id"});
    u.tables.push_back({"Doc",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdDoc", "INTEGER NOT NULL"},
                         {"IdLabel", "INTEGER"},
                         {"Kol", "NKOL"},
                         {"InputKol", "NKOL"},
                         {"InputKolLarge", "NKOL"},
                         {"KoefLarge", "NKOL"},
                         {"Ed", "CHAR5"},
                         {"Cena", "NMONEY"},
                         {"Summa", "NMONEY"},
                         {"Proc_Nac", "DOUBLE PRECISION DEFAULT 0"},
                         {"Cena_Nac", "NMONEY"},
                         {"Summa_Nac", "NMONEY"},
                         {"Cena_R", "NMONEY"},
                         {"CenaSeb", "NMONEY"},
                         {"SummaSeb", "NMONEY"},
                         {"CenaPrice", "NMONEY"},
                         {"Skidka", "NMONEY"},
                         {"NPrice", "SMALLINT"},
                         {"CenaP", "NMONEY"},
                         {"Nakidka", "NMONEY"},
                         {"IsNP", "L_INT"},
                         {"NP", "DOUBLE PRECISION DEFAULT 0"},
                         {"SummaNP", "NMONEY"},
                         {"SummaOutNP", "NMONEY"},
                         {"NDS", "DOUBLE PRECISION DEFAULT 0"},
                         {"CenaOutNDS", "NMONEY"},
                         {"SummaNDS", "NMONEY"},
                         {"SummaOutNDS", "NMONEY"},
                         // A row of a return names the row it returns
                         // (IdRowBack); KolBack is the quantity that returns
                         // took from a row.
                         {"KolBack", "NKOL"},
                         {"IdRowBack", "INTEGER DEFAULT 0"},
                         {"IdDocBack", "INTEGER DEFAULT 0"},
                         {"KolOutSeb", "NKOL"},
                         {"SumOut", "NMONEY"},
                         {"CenaV", "NMONEY"},
                         {"SummaV", "NMONEY"},
                         {"KolInvoice", "NKOL"},
                         {"KolInvoiceOut", "NKOL"},
                         {"KolByInvoice", "NKOL"},
                         {"IdDocInvoice", "INTEGER"},
                         {"IdRowInvoice", "INTEGER"},
                         {"KolNoActual", "NMONEY"},
                         {"SummaByInvoice", "NMONEY"},
                         // The row's remark (a row mark, or the remark of the
                         // row card): as wide as the rows table keeps it.
                         {"Prim", "VARCHAR(200)"},
                         {"NOTDEL", "INTEGER DEFAULT 0"}},
                        "Id"});
    // Costs distributed over a document, and the cost items they name.
    u.tables.push_back({"Zatrat", {{"Id", "INTEGER NOT NULL"}, {"Name", "CHAR100"}, {"NDS", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.tables.push_back({"Doc_Z",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdDoc", "INTEGER NOT NULL"},
                         {"IdZatrat", "INTEGER"},
                         {"Summa", "NMONEY"},
                         {"NDS", "DOUBLE PRECISION DEFAULT 0"},
                         {"SummaNDS", "NMONEY"}},
                        "Id"});
    u.tables.push_back({"Del_Main", headerColumns(), ""});
    // Rows never outlive their header: a deletion removes the rows first.
    // A database that already holds rows without a header gets the key once
    // they are repaired (the key cannot be made over them).
    u.objects.push_back({"constraint", "FK_DOC_MAIN",
                         "ALTER TABLE Doc ADD CONSTRAINT FK_DOC_MAIN FOREIGN KEY (IdDoc) REFERENCES Main (Id)",
                         "SELECT COUNT(*) FROM rdb$database WHERE NOT EXISTS (SELECT 1 FROM Doc d WHERE NOT EXISTS "
                         "(SELECT 1 FROM Main m WHERE m.Id = d.IdDoc))"});
    u.objects.push_back({"constraint", "FK_DOC_Z_MAIN",
                         "ALTER TABLE Doc_Z ADD CONSTRAINT FK_DOC_Z_MAIN FOREIGN KEY (IdDoc) REFERENCES Main (Id)",
                         "SELECT COUNT(*) FROM rdb$database WHERE NOT EXISTS (SELECT 1 FROM Doc_Z d WHERE NOT EXISTS "
                         "(SELECT 1 FROM Main m WHERE m.Id = d.IdDoc))"});
    // The server form of making a missing stock card, as the card service
    // makes it: the section's group and the copies of the goods card; no
    // card for a service nor for an item that is not in the goods reference.
    u.objects.push_back({"procedure", "MAKEKART",
                         "CREATE PROCEDURE MAKEKART (IDLABEL INTEGER, IDSECTION INTEGER, KOLTEK DOUBLE PRECISION)\n"
                         "AS\n"
                         "DECLARE VARIABLE IDSHOP INTEGER;\n"
                         "BEGIN\n"
                         "  IDSHOP = NULL;\n"
                         "  SELECT FIRST 1 t.IdShop FROM CommonSpr c\n"
                         "    LEFT OUTER JOIN Type_oper t ON t.Has_row = 1 AND t.Type_spr = c.Id_Type\n"
                         "    WHERE c.Id = :IDSECTION INTO :IDSHOP;\n"
                         "  INSERT INTO Kart (Id, IdSection, IdLabel, Kol0, KolTek, KolInvoice, IdShop, CodeLabel, NameLabel,\n"
                         "      NameLabel_IND, Ed, LargeKoef, BarCode, IdCategory)\n"
                         "    SELECT GEN_ID(KART, 1), :IDSECTION, :IDLABEL, 0, :KOLTEK, 0, COALESCE(:IDSHOP, 0), l.Code,\n"
                         "        l.FullName, UPPER(l.FullName), l.Ed, l.LargeKoef, l.BarCode, l.IdCategory\n"
                         "      FROM Label l LEFT OUTER JOIN LabelCategory c ON c.Id = l.IdCategory\n"
                         "      WHERE l.Id = :IDLABEL AND COALESCE(c.IsService, 0) <> 1;\n"
                         "END"});
    // The server form of the stock effects of a document: Koef times the
    // row quantities to the section's stock (a closed goods item is opened
    // again), and Koef times the document's cell rows to the cell stock.
    // Each raises the database's error when a statement fails.
    u.objects.push_back({"procedure", "UPDATEKOLTEKINKART",
                         "CREATE PROCEDURE UPDATEKOLTEKINKART (IDDOC INTEGER, IDSECTION INTEGER, KOEF INTEGER)\n"
                         "AS\n"
                         "DECLARE VARIABLE IDLABEL INTEGER;\n"
                         "DECLARE VARIABLE KOL DOUBLE PRECISION;\n"
                         "BEGIN\n"
                         "  FOR SELECT IdLabel, Kol FROM Doc WHERE IdDoc = :IDDOC ORDER BY Id INTO :IDLABEL, :KOL DO\n"
                         "  BEGIN\n"
                         "    UPDATE Label SET Status = 0 WHERE Id = :IDLABEL AND Status < 0;\n"
                         "    UPDATE Kart SET KolTek = KolTek + :KOL * :KOEF WHERE IdLabel = :IDLABEL AND IdSection = :IDSECTION;\n"
                         "    IF (ROW_COUNT = 0) THEN\n"
                         "      EXECUTE PROCEDURE MAKEKART(:IDLABEL, :IDSECTION, :KOL * :KOEF);\n"
                         "  END\n"
                         "END"});
    // Databases made before the cards were made whole get the procedure that
    // makes them so.
    for (const Object& o : u.objects)
        if (o.name == "UPDATEKOLTEKINKART")
            u.seeds.push_back({"UPDATEKOLTEKINKART making whole cards",
                               "SELECT COUNT(*) FROM rdb$database WHERE NOT EXISTS (SELECT 1 FROM rdb$procedures "
                               "WHERE rdb$procedure_name = 'UPDATEKOLTEKINKART' AND "
                               "rdb$procedure_source NOT CONTAINING 'MAKEKART')",
                               "ALTER" + o.ddl.substr(std::string_view("CREATE").size())});
    u.objects.push_back({"procedure", "UPDATEKOLTEKINKARTBYCELL",
                         "CREATE PROCEDURE UPDATEKOLTEKINKARTBYCELL (IDDOC INTEGER, IDSECTION INTEGER, KOEF INTEGER)\n"
                         "AS\n"
                         "DECLARE VARIABLE IDLABEL INTEGER;\n"
                         "DECLARE VARIABLE IDPART INTEGER;\n"
                         "DECLARE VARIABLE IDSTELLAGE INTEGER;\n"
                         "DECLARE VARIABLE IDCELL INTEGER;\n"
                         "DECLARE VARIABLE KOL DOUBLE PRECISION;\n"
                         "BEGIN\n"
                         "  FOR SELECT IdLabel, COALESCE(IdPartSection, 0), COALESCE(IdStellage, 0), COALESCE(IdCell, 0), Kol\n"
                         "      FROM DocByCell WHERE IdDoc = :IDDOC ORDER BY Id\n"
                         "      INTO :IDLABEL, :IDPART, :IDSTELLAGE, :IDCELL, :KOL DO\n"
                         "  BEGIN\n"
                         "    UPDATE KartByCell SET KolTek = KolTek + :KOL * :KOEF\n"
                         "      WHERE IdSection = :IDSECTION AND IdLabel = :IDLABEL AND IdPartSection = :IDPART\n"
                         "      AND IdStellage = :IDSTELLAGE AND IdCell = :IDCELL;\n"
                         "    IF (ROW_COUNT = 0) THEN\n"
                         "      INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek)\n"
                         "      VALUES (GEN_ID(KARTBYCELL, 1), :IDSECTION, :IDLABEL, :IDPART, :IDSTELLAGE, :IDCELL, :KOL * :KOEF);\n"
                         "  END\n"
                         "END"});
    u.generators.push_back({"MAIN", "Main"});
    u.generators.push_back({"DOC", "Doc"});
    u.generators.push_back({"DOC_Z", "Doc_Z"});
    u.generators.push_back({"ZATRAT", "Zatrat"});
    u.indexes.push_back({"Main_Spr1", "Main", "IdSpr1", false});
    u.indexes.push_back({"Main_Spr2", "Main", "IdSpr2", false});
    u.indexes.push_back({"Main_DateDoc", "Main", "DateDoc", false});
    // The registers open on their newest documents, reading the list by
    // date from its end.
    u.indexes.push_back({"Main_DateDoc_Desc", "Main", "DateDoc", false, true});
    u.indexes.push_back({"Main_IdMoves", "Main", "IdMoves", false});
    u.indexes.push_back({"Doc_IdRowBack", "Doc", "IdRowBack", false});
    u.indexes.push_back({"Doc_IdLabel", "Doc", "IdLabel", false});
    u.indexes.push_back({"Del_Main_Id", "Del_Main", "Id", false});
    // Row remarks were one character wide in databases made before the row
    // card wrote them: a remark saved there would fail, so the column is
    // widened (the rows' versions keep what the rows keep).
    u.seeds.push_back(widerText("DOC", "PRIM", 200));
    return u;
}

} // namespace schema

namespace schema {

Unit docLinkColumnsSchema(const std::vector<std::string>& Suffixes) {
    Unit u;
    u.name = "documents";
    Table doc{"Doc", {}, "Id"}, main{"Main", {}, "Id"};
    for (const std::string& s : Suffixes) {
        // The rows already there have taken nothing yet: 0, not NULL.
        doc.columns.push_back({"IdDoc" + s, "INTEGER"});
        doc.columns.push_back({"IdRow" + s, "INTEGER"});
        doc.columns.push_back({"Kol" + s, "NKOL", "0"});
        main.columns.push_back({"Summa" + s, "NMONEY", "0"});
    }
    u.tables = {doc, main};
    return u;
}

} // namespace schema

bool IsValidLinkSuffix(std::string_view Suffix) {
    // Firebird 3 names have at most 31 characters; "IdDoc" is the longest
    // stem.
    if (Suffix.empty() || Suffix.size() > 26) return false;
    if (!std::isalpha(static_cast<unsigned char>(Suffix[0]))) return false;
    for (char c : Suffix) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 127 || !(std::isalnum(u) || c == '_')) return false;
    }
    return true;
}

bool EnsureDocLinkColumns(TqxSqlConnection& Connection, std::vector<std::string>& Messages) {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection);
    q.SetSQL("SELECT Id, Name, SettingValues FROM Moves");
    q.open();
    std::vector<std::string> suffixes;
    bool ok = true;
    for (; !q.eof(); q.next()) {
        const TOptionLines options(q["SettingValues"].asString());
        if (!options.ReadFlag("DOUSE")) continue;
        const std::string suffix = UpperCaseRus(Trim(options.Read("DOFIELDNAMESUFFIKS")));
        if (suffix.empty() || suffix == "BACK") continue;
        if (!IsValidLinkSuffix(suffix)) {
            Messages.push_back("Суффикс полей связи <" + suffix + "> вида движения <" + Trim(q["Name"].asString()) +
                               "> не может быть частью имени поля: поля связи не созданы");
            ok = false;
            continue;
        }
        if (std::find(suffixes.begin(), suffixes.end(), suffix) == suffixes.end()) suffixes.push_back(suffix);
    }
    q.close();
    if (suffixes.empty()) return ok;
    const schema::Report report = schema::ensureSchema(Connection.Attachment(), {schema::docLinkColumnsSchema(suffixes)},
                                                       schema::OnFailure::Continue);
    for (const schema::Failure& f : report.failures) {
        Messages.push_back("Не удалось создать " + f.object + ": " + f.message);
        ok = false;
    }
    return ok;
}

namespace schema {

Unit documentsPostingSchema() {
    Unit u;
    u.name = "documents";
    // What a shipment row counted against the order row it ships, kept only
    // when that is less than the row's own quantity.
    u.tables.push_back({"DocInvoice",
                        {{"IdRow", "INTEGER NOT NULL"}, {"IdRowInvoice", "INTEGER"}, {"Kol", "DOUBLE PRECISION DEFAULT 0"}},
                        ""});
    u.indexes.push_back({"DocInvoice_IdRow", "DocInvoice", "IdRow", false});
    // Values of the calculation models of a document.
    u.tables.push_back({"ModelCalcValue",
                        {{"Id", "INTEGER NOT NULL"}, {"IdMain", "INTEGER"}, {"IdModelCalc", "INTEGER"}},
                        "Id"});
    u.generators.push_back({"MODELCALCVALUE", "ModelCalcValue"});
    u.indexes.push_back({"ModelCalcValue_IdMain", "ModelCalcValue", "IdMain", false});
    // The server form of the row work of posting (ToStatus 1) and
    // un-posting (0): the stock of both stock-keeping sides of a document of
    // movement and, when posting a kind that keeps them, the pairs of goods
    // and supplier. Orders move no stock. The steps that follow the
    // program's settings (batches, returns, reservations, orders, cost
    // dates, cells) stay with the program. A failed statement raises.
    u.objects.push_back({"procedure", "CHANGESTATUSINDOC",
                         "CREATE PROCEDURE ChangeStatusInDoc (IDDOC INTEGER, TOSTATUS INTEGER)\n"
                         "AS\n"
                         "DECLARE VARIABLE IDTYPE1 INTEGER;\n"
                         "DECLARE VARIABLE IDSPR1 INTEGER;\n"
                         "DECLARE VARIABLE IDTYPE2 INTEGER;\n"
                         "DECLARE VARIABLE IDSPR2 INTEGER;\n"
                         "DECLARE VARIABLE ISINV INTEGER;\n"
                         "DECLARE VARIABLE IDMOVES INTEGER;\n"
                         "DECLARE VARIABLE HASROW INTEGER;\n"
                         "DECLARE VARIABLE KOEF INTEGER;\n"
                         "DECLARE VARIABLE BACKKOEF INTEGER;\n"
                         "DECLARE VARIABLE MAKELABELIN INTEGER;\n"
                         "BEGIN\n"
                         "  SELECT COALESCE(IdType1, 0), COALESCE(IdSpr1, 0), COALESCE(IdType2, 0), COALESCE(IdSpr2, 0),\n"
                         "      COALESCE(IsInvoice, 0), COALESCE(IdMoves, 0)\n"
                         "    FROM Main WHERE Id = :IDDOC\n"
                         "    INTO :IDTYPE1, :IDSPR1, :IDTYPE2, :IDSPR2, :ISINV, :IDMOVES;\n"
                         "  IF (ROW_COUNT = 0) THEN EXIT;\n"
                         "  IF (TOSTATUS = 1) THEN KOEF = 1; ELSE KOEF = -1;\n"
                         "  BACKKOEF = -KOEF;\n"
                         "  IF (ISINV = 0) THEN\n"
                         "  BEGIN\n"
                         "    HASROW = 0;\n"
                         "    SELECT COALESCE(Has_row, 0) FROM Type_oper WHERE Id = :IDTYPE1 INTO :HASROW;\n"
                         "    IF (HASROW = 1) THEN EXECUTE PROCEDURE UPDATEKOLTEKINKART(:IDDOC, :IDSPR1, :KOEF);\n"
                         "    HASROW = 0;\n"
                         "    SELECT COALESCE(Has_row, 0) FROM Type_oper WHERE Id = :IDTYPE2 INTO :HASROW;\n"
                         "    IF (HASROW = 1) THEN EXECUTE PROCEDURE UPDATEKOLTEKINKART(:IDDOC, :IDSPR2, :BACKKOEF);\n"
                         "  END\n"
                         "  MAKELABELIN = 0;\n"
                         "  SELECT COALESCE(MakeLabelIn, 0) FROM Moves WHERE Id = :IDMOVES INTO :MAKELABELIN;\n"
                         "  IF (TOSTATUS = 1 AND MAKELABELIN = 1 AND IDSPR2 > 0) THEN\n"
                         "    INSERT INTO LabelIn (IdLabel, IdSpr)\n"
                         "      SELECT DISTINCT Doc.IdLabel, :IDSPR2 FROM Doc\n"
                         "      LEFT OUTER JOIN LabelIn ON LabelIn.IdLabel = Doc.IdLabel AND LabelIn.IdSpr = :IDSPR2\n"
                         "      WHERE Doc.IdDoc = :IDDOC AND LabelIn.IdLabel IS NULL AND Doc.IdLabel + 0 > 0;\n"
                         "END"});
    return u;
}

} // namespace schema
