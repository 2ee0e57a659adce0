#include "analysis/cube/CubeSchemaUnit.h"

namespace schema {

Unit analysisCubeSchema() {
    Unit u;
    u.name = "analysis_cube";
    // "Анализ продаж (куб)" in the section "Прочие" of the report books, made
    // once when missing (its template comes with the program's reports), with
    // its id taken as the print-form set-up takes one, and run by the
    // administrator's account from then on.
    u.seeds.push_back(
        {"ListReports (other reports: the sales cube)",
         "SELECT COUNT(*) FROM ListReports WHERE FileName = 'Анализ продаж (куб).frf'",
         "EXECUTE BLOCK AS "
         "DECLARE VARIABLE n INTEGER; DECLARE VARIABLE m INTEGER; "
         "BEGIN "
         "IF (NOT EXISTS (SELECT 1 FROM ListReports WHERE Id = 23)) THEN "
         "INSERT INTO ListReports (Id, Parent, Name, TypeReport, Status, IsNotVisible) VALUES (23, 0, 'Прочие', 0, 0, 0); "
         "SELECT COALESCE(MAX(Id), 0) FROM ListReports INTO :m; "
         "n = m + 1; "
         "IF (EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'LISTREPORTS')) THEN BEGIN "
         "EXECUTE STATEMENT 'SELECT GEN_ID(LISTREPORTS, 1) FROM RDB$DATABASE' INTO :n; "
         "IF (n <= m) THEN EXECUTE STATEMENT ('SELECT GEN_ID(LISTREPORTS, ?) FROM RDB$DATABASE') (m + 1 - n) INTO :n; "
         "END "
         "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, IsNotVisible) "
         "VALUES (:n, 23, 'Анализ продаж (куб)', 'Анализ продаж (куб).frf', 0, 0, 0); "
         "UPDATE Users SET UserReportRight = COALESCE(UserReportRight, '') || ',' || :n || ',' "
         "WHERE Id = 1 AND UserCode = 'ADMIN' AND NOT (COALESCE(UserReportRight, '') LIKE '%,' || :n || ',%'); "
         "END"});
    return u;
}

} // namespace schema
