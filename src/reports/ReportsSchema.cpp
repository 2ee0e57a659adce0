#include "reports/ReportsSchema.h"

namespace schema {

Unit reportsSchema() {
    Unit u;
    u.name = "reports";
    // A tree: folders have an empty FileName, reports name their file. Older
    // databases lack Status; their reports get 0 (shown).
    u.tables.push_back({"ListReports",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Parent", "INTEGER DEFAULT 0"},
                         {"Name", "VARCHAR(250)"},
                         {"FileName", "VARCHAR(250)"},
                         {"Status", "N_INTEGER", "0"},
                         // The short cut that previews the report from list windows ("Ctrl+F5").
                         {"HotKey", "VARCHAR(50)"},
                         // The output: 0 preview, 1 print, 2 file, 3 commands, 4 dialog, 5 script,
                         // 6 plug-in; 10 more for the second engine's templates.
                         {"TypeReport", "INTEGER DEFAULT 0"},
                         // Options as name=value lines (PREVIEWINMODAL=TRUE, ...).
                         {"ReportExpr", "BLOB SUB_TYPE 1"},
                         // 1: reached by its hot key only, not listed for choice.
                         {"IsNotVisible", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"LISTREPORTS", "ListReports"});
    // The reports of the menu's report books that the program ships: the
    // goods movement of one card (run by "Движение товара по карточке") and
    // the section "Прочие" with the stock of a warehouse section (run by
    // "Прочие отчеты"). Each is made once, when missing, and the
    // administrator's account may run it from then on (other users are given
    // it in the print-form set-up). The entry inside "Прочие" takes its id as
    // the print-form set-up does, above every id there is.
    u.seeds.push_back(
        {"ListReports (21, the goods movement of a card)", "SELECT COUNT(*) FROM ListReports WHERE Id = 21",
         "EXECUTE BLOCK AS BEGIN "
         "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, IsNotVisible) "
         "VALUES (21, 0, 'Движение товара по карточке', 'Движение товара по карточке.frf', 0, 0, 0); "
         "UPDATE Users SET UserReportRight = COALESCE(UserReportRight, '') || ',21,' "
         "WHERE Id = 1 AND UserCode = 'ADMIN' AND NOT (COALESCE(UserReportRight, '') LIKE '%,21,%'); "
         "END"});
    u.seeds.push_back(
        {"ListReports (23, other reports: the stock of a section)", "SELECT COUNT(*) FROM ListReports WHERE Id = 23",
         "EXECUTE BLOCK AS "
         "DECLARE VARIABLE n INTEGER; DECLARE VARIABLE m INTEGER; "
         "BEGIN "
         "INSERT INTO ListReports (Id, Parent, Name, TypeReport, Status, IsNotVisible) "
         "VALUES (23, 0, 'Прочие', 0, 0, 0); "
         "SELECT COALESCE(MAX(Id), 0) FROM ListReports INTO :m; "
         "n = m + 1; "
         "IF (EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'LISTREPORTS')) THEN BEGIN "
         "EXECUTE STATEMENT 'SELECT GEN_ID(LISTREPORTS, 1) FROM RDB$DATABASE' INTO :n; "
         "IF (n <= m) THEN EXECUTE STATEMENT ('SELECT GEN_ID(LISTREPORTS, ?) FROM RDB$DATABASE') (m + 1 - n) INTO :n; "
         "END "
         "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, IsNotVisible) "
         "VALUES (:n, 23, 'Остатки ТМЦ на складе', 'Остатки ТМЦ на складе.frf', 0, 0, 0); "
         "UPDATE Users SET UserReportRight = COALESCE(UserReportRight, '') || ',23,' || :n || ',' "
         "WHERE Id = 1 AND UserCode = 'ADMIN' AND NOT (COALESCE(UserReportRight, '') LIKE '%,23,%'); "
         "END"});
    // The price tags of "Печать ценников, прайс листов": the window's
    // Просмотр and Печать run the reports of section 22, and a new
    // enterprise has one there from the start, with its template shipped in
    // the report folder as the invoice is.
    u.seeds.push_back(
        {"ListReports (22, price tags)", "SELECT COUNT(*) FROM ListReports WHERE Id = 22",
         "EXECUTE BLOCK AS "
         "DECLARE VARIABLE n INTEGER; DECLARE VARIABLE m INTEGER; "
         "BEGIN "
         "INSERT INTO ListReports (Id, Parent, Name, TypeReport, Status, IsNotVisible) "
         "VALUES (22, 0, 'Печать ценников и прейскурантов', 0, 0, 0); "
         "SELECT COALESCE(MAX(Id), 0) FROM ListReports INTO :m; "
         "n = m + 1; "
         "IF (EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'LISTREPORTS')) THEN BEGIN "
         "EXECUTE STATEMENT 'SELECT GEN_ID(LISTREPORTS, 1) FROM RDB$DATABASE' INTO :n; "
         "IF (n <= m) THEN EXECUTE STATEMENT ('SELECT GEN_ID(LISTREPORTS, ?) FROM RDB$DATABASE') (m + 1 - n) INTO :n; "
         "END "
         "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, IsNotVisible) "
         "VALUES (:n, 22, 'Ценники', 'Ценники.frf', 0, 0, 0); "
         "UPDATE Users SET UserReportRight = COALESCE(UserReportRight, '') || ',22,' || :n || ',' "
         "WHERE Id = 1 AND UserCode = 'ADMIN' AND NOT (COALESCE(UserReportRight, '') LIKE '%,22,%'); "
         "END"});
    // The value of a common report variable, loaded into every report.
    u.tables.push_back({"CommonVariables", {{"VarValue", "VARCHAR(250)"}}, "Id"});
    // The user reports of the menu, each bound to a task of the rights tree;
    // TypeReport: 0 preview, 1 print, 2 text export, 3 text to a temporary
    // file. A negative Status hides a report.
    u.tables.push_back({"UserReportList",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(250)"},
                         {"IdTreeTask", "INTEGER"},
                         {"TypeReport", "INTEGER DEFAULT 0"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"USERREPORTLIST", "UserReportList"});
    // One row per logged report run (ПРОТОКОЛЫ / csWriteReportUses).
    u.tables.push_back({"USEROPERATION",
                        {{"ID", "INTEGER NOT NULL"},
                         {"USERID", "INTEGER"},
                         {"COMPUTERNAME", "VARCHAR(100)"},
                         {"NAME", "VARCHAR(250)"},
                         {"IDDOC", "INTEGER"},
                         {"DATEBEGIN", "TIMESTAMP"},
                         {"DATEEND", "TIMESTAMP"}},
                        "ID"});
    u.generators.push_back({"USEROPERATION", "USEROPERATION"});
    // Saved report outputs: the text, prepared-report or RTF file's bytes.
    u.tables.push_back({"PreviewReportList",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdReport", "INTEGER"},
                         {"NameReport", "VARCHAR(250)"},
                         {"DateBegin", "TIMESTAMP"},
                         {"DateEnd", "TIMESTAMP"},
                         {"IdUser", "INTEGER"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"Prim", "VARCHAR(250)"},
                         {"ReportPreview", "BLOB SUB_TYPE 0"}},
                        "Id"});
    u.generators.push_back({"PREVIEWREPORTLIST", "PreviewReportList"});
    // Printed reports kept with the record they were printed for.
    u.tables.push_back({"REPORTPRINTACTION",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdReport", "INTEGER"},
                         {"IdDoc", "INTEGER"},
                         {"IdUser", "INTEGER"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"DateAction", "TIMESTAMP"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"ReportBody", "BLOB SUB_TYPE 0"}},
                        "Id"});
    u.generators.push_back({"REPORTPRINTACTION", "REPORTPRINTACTION"});
    return u;
}

} // namespace schema
