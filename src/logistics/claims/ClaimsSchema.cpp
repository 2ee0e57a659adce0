/*
 * Builds the database part of claims against documents as one Unit: three tables with their
 * generators and indexes, an exception and a stored procedure. The procedure's text is put
 * together from two runs of makeDirection inside the frame that makeDocProcedure writes. The
 * pieces share the variables declared in that frame, so a name used in a direction's text has to
 * be declared there. At run time the procedure turns the satisfied quantities of a claim into at
 * most one outgoing and one incoming draft, and writes their ids back into the claim.
 */
#include "logistics/claims/ClaimsSchema.h"

#include <string>
#include <vector>

namespace schema {

namespace {

// The service columns every user-defined table has.
void addServiceColumns(Table& T) {
    T.columns.push_back({"IdOwner", "INTEGER"});
    T.columns.push_back({"IdInOwner", "INTEGER"});
    T.columns.push_back({"RecordColor", "VARCHAR(20)"});
    T.columns.push_back({"RecordFont", "VARCHAR(20)"});
    T.columns.push_back({"Status", "N_INTEGER"});
}

// One draft of the claim's source document for the satisfied quantities of
// one direction: shortage and defect leave the section (an outgoing draft),
// surplus comes in (an incoming one). The draft takes the first kind of
// movement of that direction in the source document's object of
// accounting, the source's sides, numbers and prices; a direction whose
// document was made before and still exists is not made again.
std::string makeDirection(const char* Sign, const char* Kinds, const char* Column) {
    // Column is pasted in twice: after ":Old", where it has to give a variable declared by
    // makeDocProcedure ("IDMAINOUT" gives :OldIDMAINOUT), and as the column that receives the new
    // draft's id. The draft's header is inserted at the first row that qualifies, so a direction
    // with nothing satisfied makes no document and needs no kind of movement. Doc is joined from
    // the left: a claim row whose document row is gone still goes in, at price 0. A quantity of 3
    // at 10.50 gives a row sum of 31.50; the header's Summa and CountRow start at 0 and are
    // totalled after the loop.
    return std::string(
               "  IdMade = NULL;\n"
               "  IF (NOT EXISTS (SELECT 1 FROM Main WHERE Id = COALESCE(:Old") + Column + ", 0))) THEN BEGIN\n"
           "    FOR SELECT r.IdLabel, r.QuantitySatisfy, COALESCE(d.Cena, 0)\n"
           "      FROM PRETENSIONROWS r LEFT JOIN Doc d ON d.Id = r.IDDOCROW\n"
           "      WHERE r.IDPRETENSION = :IdPretension AND r.IDKINDPRETENSION IN (" + Kinds + ")\n"
           "        AND r.QuantitySatisfy > 0 AND r.IdLabel > 0\n"
           "      ORDER BY r.Id\n"
           "      INTO :IdLabel, :Q, :Cena DO\n"
           "    BEGIN\n"
           "      IF (IdMade IS NULL) THEN BEGIN\n"
           "        IdMoves = NULL;\n"
           "        SELECT FIRST 1 Id FROM Moves WHERE IdTypeSection = :IdTypeSection AND TypeMove = '" + Sign + "'\n"
           "          AND COALESCE(Status, 0) >= 0 ORDER BY Id INTO :IdMoves;\n"
           "        IF (IdMoves IS NULL) THEN EXCEPTION PRETENSION_NO_KIND;\n"
           "        EXECUTE STATEMENT 'SELECT GEN_ID(MAIN, 1) FROM RDB$DATABASE' INTO :IdMade;\n"
           "        INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status,\n"
           "          IsInvoice, IdParentDoc, Summa, CountRow)\n"
           "          VALUES (:IdMade, CAST('TODAY' AS DATE), :NDoc, :IdType1, :IdSpr1, :IdType2, :IdSpr2, :IdMoves, '" +
           Sign + "', 0,\n"
           "          0, :IdMain, 0, 0);\n"
           "        UPDATE PRETENSIONS SET " + Column + " = :IdMade WHERE Id = :IdPretension;\n"
           "        CountDoc = CountDoc + 1;\n"
           "      END\n"
           "      EXECUTE STATEMENT 'SELECT GEN_ID(DOC, 1) FROM RDB$DATABASE' INTO :IdRow;\n"
           "      INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa)\n"
           "        VALUES (:IdRow, :IdMade, :IdLabel, :Q, :Cena, ROUND(:Q * :Cena, 2));\n"
           "    END\n"
           "    IF (IdMade IS NOT NULL) THEN\n"
           "      UPDATE Main SET Summa = COALESCE((SELECT SUM(Summa) FROM Doc WHERE IdDoc = Main.Id), 0),\n"
           "        CountRow = (SELECT COUNT(*) FROM Doc WHERE IdDoc = Main.Id) WHERE Id = :IdMade;\n"
           "  END\n";
}

// The claim is joined to Main by an inner join, so a claim that is not found or whose source
// document is gone leaves IdMain null; both directions are then skipped and CountDoc comes back as
// 0. Moves is joined from the left: without a kind of movement IdTypeSection is null, no kind can
// match it, and the first row to be drafted raises the exception. SUSPEND is what lets the window
// read the count with a SELECT from the procedure.
std::string makeDocProcedure() {
    return std::string(
               "CREATE OR ALTER PROCEDURE PRETENSION_MakeDoc (IdPretension INTEGER)\n"
               "RETURNS (CountDoc INTEGER) AS\n"
               "DECLARE VARIABLE IdMain INTEGER;\n"
               "DECLARE VARIABLE OldIDMAININ INTEGER;\n"
               "DECLARE VARIABLE OldIDMAINOUT INTEGER;\n"
               "DECLARE VARIABLE IdTypeSection INTEGER;\n"
               "DECLARE VARIABLE IdType1 INTEGER;\n"
               "DECLARE VARIABLE IdSpr1 INTEGER;\n"
               "DECLARE VARIABLE IdType2 INTEGER;\n"
               "DECLARE VARIABLE IdSpr2 INTEGER;\n"
               "DECLARE VARIABLE NDoc VARCHAR(20);\n"
               "DECLARE VARIABLE IdMoves INTEGER;\n"
               "DECLARE VARIABLE IdMade INTEGER;\n"
               "DECLARE VARIABLE IdRow INTEGER;\n"
               "DECLARE VARIABLE IdLabel INTEGER;\n"
               "DECLARE VARIABLE Q DOUBLE PRECISION;\n"
               "DECLARE VARIABLE Cena NUMERIC(15,4);\n"
               "BEGIN\n"
               "  CountDoc = 0;\n"
               "  IdMain = NULL;\n"
               "  SELECT p.IdMain, p.IDMAININ, p.IDMAINOUT, mv.IdTypeSection, m.IdType1, m.IdSpr1, m.IdType2, m.IdSpr2,\n"
               "      m.NDoc\n"
               "    FROM PRETENSIONS p JOIN Main m ON m.Id = p.IdMain LEFT JOIN Moves mv ON mv.Id = m.IdMoves\n"
               "    WHERE p.Id = :IdPretension\n"
               "    INTO :IdMain, :OldIDMAININ, :OldIDMAINOUT, :IdTypeSection, :IdType1, :IdSpr1, :IdType2, :IdSpr2,\n"
               "      :NDoc;\n"
               "  IF (IdMain IS NOT NULL) THEN BEGIN\n") +
           makeDirection("-", "0, 2", "IDMAINOUT") + makeDirection("+", "1", "IDMAININ") +
           "  END\n"
           "  SUSPEND;\n"
           "END";
}

} // namespace

Unit claimsSchema() {
    Unit u;
    u.name = "claims";
    // IDMAIN is the source document; IDMAININ and IDMAINOUT hold the drafts formed for surplus and
    // for shortage or defect, and are written by the procedure.
    Table claims{"PRETENSIONS",
                 {{"Id", "INTEGER NOT NULL"},
                  {"NDOC", "CHAR10"},
                  {"DATEDOC", "DATE"},
                  {"IDMAIN", "N_INTEGER"},
                  {"IdManager", "N_INTEGER"},
                  {"PRIM", "CHAR100"},
                  {"IsAdjustmentSF", "N_INTEGER"},
                  {"NDOCAdjustmentSF", "CHAR10"},
                  {"DATEDOCAdjustmentSF", "DATE"},
                  {"IDMAININ", "N_INTEGER"},
                  {"IDMAINOUT", "N_INTEGER"}},
                 "Id"};
    addServiceColumns(claims);
    // IDDOCROW refers to the row of the source document, from which the draft takes its price.
    // IDKINDPRETENSION is 0 for shortage, 1 for surplus and 2 for defect.
    Table rows{"PRETENSIONROWS",
               {{"Id", "INTEGER NOT NULL"},
                {"IDDOCROW", "N_INTEGER"},
                {"IDPRETENSION", "N_INTEGER"},
                {"IdLabel", "N_INTEGER"},
                {"QuantityByDoc", "NMONEY"},
                {"Quantity", "NMONEY"},
                {"IDKINDPRETENSION", "N_INTEGER"},
                {"QuantityCheck", "NMONEY"},
                {"QuantitySatisfy", "NMONEY"},
                {"QuantityNoSatisfy", "NMONEY"},
                {"Iddecision", "N_INTEGER"},
                {"NDOC", "CHAR10"}},
               "Id"};
    addServiceColumns(rows);
    Table decisions{"PRETENSIONDECISIONS", {{"Id", "INTEGER NOT NULL"}, {"Name", "CHAR50"}}, "Id"};
    addServiceColumns(decisions);
    // The tables are copied here, so a column added to the local variables after this line would
    // not reach the unit.
    u.tables = {claims, rows, decisions};
    // Each generator bears its table's name; the claim window asks for new ids by these same
    // names.
    for (const char* t : {"PRETENSIONS", "PRETENSIONROWS", "PRETENSIONDECISIONS"}) u.generators.push_back({t, t});
    // Opening a claim by its source document searches on this column.
    u.indexes.push_back({"PRETENSIONS_IdMain", "PRETENSIONS", "IDMAIN", false});
    // Reading, drafting and deleting a claim's rows all select them by this column.
    u.indexes.push_back({"PRETENSIONROWS_Claim", "PRETENSIONROWS", "IDPRETENSION", false});
    // Firebird compiles a procedure only when the exceptions it names exist, hence the place
    // before the procedure.
    u.objects.push_back({"exception", "PRETENSION_NO_KIND",
                         "CREATE EXCEPTION PRETENSION_NO_KIND 'В объекте учета документа основания нет вида движения "
                         "для формируемого документа'"});
    // The name is in capitals because Firebird stores an unquoted identifier that way, however the
    // CREATE text spells it.
    u.objects.push_back({"procedure", "PRETENSION_MAKEDOC", makeDocProcedure()});
    return u;
}

} // namespace schema
