/*
 * Installs and queries two Firebird stored procedures that total posted documents into balances
 * per section. The procedure texts are kept here and created on demand, and the query texts
 * returned to callers select from them with named parameters. BA_ANALYSIS gets its figures by
 * calling BA_ANALYSIS_DETAILS for each section. Both read BA_ENTITIES or BA_TYPEOPERS, whose
 * presence can be tested beforehand.
 */
#include "bookkeeping/BusinessAnalysis.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"

namespace {

// SQL null counts as 0, so callers can compare the result directly.
int64_t baCount(const std::string& Sql) {
    const qx::db::Value v = SelectOneValue(MainConnectionName, Sql);
    return v.isNull() ? 0 : v.asInt64();
}

// A procedure's text names its own variables after ":", which must reach
// the server as they stand: run without parameter parsing, committed alone.
void createProcedure(const std::string& Ddl) {
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    qx::db::Transaction tx(conn.Attachment());
    conn.Attachment().executeImmediate(tx, Ddl);
    // Committed before returning, so that a procedure created next can refer to this one. An
    // exception from the statement above skips the commit.
    tx.commit();
}

// The name is pasted into the SQL, so it has to be a plain constant, in the upper case in which
// Firebird stores unquoted names.
bool procedureExists(const char* Name) {
    return baCount(std::string("select count(*) from rdb$procedures where rdb$procedure_name = '") + Name + "'") > 0;
}

// The balances of the pairs (object of accounting, analytic record) of a
// section at the end of the day :D; a pair is listed once a posted document
// names it. Orders leave balances alone, as in posting.
constexpr const char* kPairBalances =
    "    FOR SELECT x.IdType, x.IdSpr, SUM(x.S) FROM (\n"
    "        SELECT m.IdType1 AS IdType, m.IdSpr1 AS IdSpr, COALESCE(m.Summa, 0) + COALESCE(m.Summa2, 0) AS S\n"
    "          FROM Main m WHERE m.Status >= 1 AND COALESCE(m.IsInvoice, 0) <> 1 AND m.IdSpr1 > 0\n"
    "            AND m.DateDoc < :D + 1\n"
    "        UNION ALL\n"
    "        SELECT m.IdType2, m.IdSpr2, -COALESCE(m.Summa, 0)\n"
    "          FROM Main m WHERE m.Status >= 1 AND COALESCE(m.IsInvoice, 0) <> 1 AND m.IdSpr2 > 0\n"
    "            AND m.DateDoc < :D + 1) x\n"
    "      WHERE EXISTS (SELECT b.Id FROM BA_TYPEOPERS b WHERE b.IdTypeOper = x.IdType\n"
    "        AND b.IdEntity = :AIDENTITY AND COALESCE(b.Status, 0) >= 0)\n"
    "      GROUP BY x.IdType, x.IdSpr\n"
    "      INTO :IDTYPEOPER, :IDSPR, :S DO\n"
    "    BEGIN\n"
    "      S = COALESCE(S, 0);\n"
    "      IF (S > 0) THEN BEGIN DTSALDO = S; KTSALDO = 0; END\n"
    "      ELSE BEGIN DTSALDO = 0; KTSALDO = -S; END\n"
    "      NPERIOD = :N; DAT = :D;\n"
    "      SUSPEND;\n"
    "    END\n";

std::string detailsProcedure() {
    // The inserted query uses the variables and output names declared here, so both texts must
    // agree on them. Its bound of D + 1 includes documents with a time of day on D. Side 1 counts
    // Summa plus Summa2, side 2 Summa alone: 100 against 130 gives -30, returned as DTSALDO 0 and
    // KTSALDO 30. EXISTS instead of a join keeps a doubled assignment from doubling the sum.
    return std::string(
               "CREATE PROCEDURE BA_ANALYSIS_DETAILS (ADATE DATE, AIDENTITY INTEGER, ADEPTH INTEGER, AMODE INTEGER)\n"
               "RETURNS (IDSPR INTEGER, IDTYPEOPER INTEGER, DTSALDO NUMERIC(18,4), KTSALDO NUMERIC(18,4),\n"
               "  NPERIOD INTEGER, DAT DATE)\n"
               "AS\n"
               "DECLARE VARIABLE I INTEGER;\n"
               "DECLARE VARIABLE N INTEGER;\n"
               "DECLARE VARIABLE D DATE;\n"
               "DECLARE VARIABLE S NUMERIC(18,4);\n"
               "BEGIN\n"
               "  IF (AMODE NOT IN (1, 2)) THEN ADEPTH = 1;\n"
               "  IF (ADEPTH IS NULL OR ADEPTH < 1) THEN ADEPTH = 1;\n"
               "  I = ADEPTH - 1;\n"
               "  WHILE (I >= 0) DO\n"
               "  BEGIN\n"
               "    N = ADEPTH - I;\n"
               "    IF (AMODE = 1) THEN D = ADATE - 7 * I;\n"
               "    ELSE IF (AMODE = 2 AND I > 0) THEN\n"
               "      D = DATEADD(1 - I MONTH TO ADATE - EXTRACT(DAY FROM ADATE) + 1) - 1;\n"
               "    ELSE D = ADATE;\n") +
           kPairBalances +
           "    I = I - 1;\n"
           "  END\n"
           "END";
}

// Depth 1 and mode 4 return each pair once, at ADATE. Positive and negative balances are summed
// apart, so pairs of 70 and -30 give 70 and 30, not 40 and 0. The totals restart for each section
// and SUSPEND stands outside the inner loop, so a section without pairs still yields a row of
// zeros.
constexpr const char* kAnalysisProcedure =
    "CREATE PROCEDURE BA_ANALYSIS (ADATE DATE)\n"
    "RETURNS (IDENTITY INTEGER, DTSALDO NUMERIC(18,4), KTSALDO NUMERIC(18,4))\n"
    "AS\n"
    "DECLARE VARIABLE DT NUMERIC(18,4);\n"
    "DECLARE VARIABLE KT NUMERIC(18,4);\n"
    "BEGIN\n"
    "  FOR SELECT e.Id FROM BA_ENTITIES e WHERE COALESCE(e.Status, 0) >= 0 ORDER BY e.Id INTO :IDENTITY DO\n"
    "  BEGIN\n"
    "    DTSALDO = 0; KTSALDO = 0;\n"
    "    FOR SELECT d.DTSALDO, d.KTSALDO FROM BA_ANALYSIS_DETAILS(:ADATE, :IDENTITY, 1, 4) d INTO :DT, :KT DO\n"
    "    BEGIN\n"
    "      DTSALDO = DTSALDO + DT; KTSALDO = KTSALDO + KT;\n"
    "    END\n"
    "    SUSPEND;\n"
    "  END\n"
    "END";

} // namespace

// Relation names are unique, so the count reaches 2 only when both tables are there; one alone
// gives false.
bool BusinessAnalysisTablesExist() {
    return baCount("select count(*) from rdb$relations where rdb$relation_name in ('BA_ENTITIES', 'BA_TYPEOPERS')") ==
           2;
}

// The order matters, because BA_ANALYSIS selects from BA_ANALYSIS_DETAILS. A procedure that
// already exists is kept whatever its body, so a changed text above does not reach a database that
// has the old one.
void EnsureBusinessAnalysisProcedures() {
    if (!procedureExists("BA_ANALYSIS_DETAILS")) createProcedure(detailsProcedure());
    if (!procedureExists("BA_ANALYSIS")) createProcedure(kAnalysisProcedure);
}

std::string BAAnalysisSql() {
    return "select b.idEntity,b.DTSALDO, b.KTSALDO, b.DTSALDO + (-1)* b.KTSALDO as Saldo, e.name\n"
           "from BA_ANALYSIS(:Dat)  b\n"
           "left outer join ba_entities e on e.id = b.IDENTITY";
}

// Mode becomes part of the text, while dat2, IdEntity and Depthlevel stay parameters to bind. The
// left joins keep balances whose name record is absent, with a null name. The query sets no order,
// so nperiod is what tells the periods apart.
std::string BAAnalysisDetailsSql(int Mode) {
    return "select c.name as AnalitName,\n"
           "t.name as TypeoperName,\n"
           "d.dtsaldo, d.nperiod, d.dat,\n"
           "d.ktsaldo, d.dtsaldo - d.ktsaldo as saldo\n"
           "from BA_ANALYSIS_DETAILS(:dat2,:IdEntity,:Depthlevel," +
           std::to_string(Mode) +
           ") d\n"
           "left outer join type_oper t on t.id = d.idtypeoper\n"
           "left outer join commonspr c on c.id = d.idspr";
}
