/*
 * Prepares documents of another base for import and export runs that meet in one enterprise, then
 * checks what the runs left behind. Documents fills the database, the import file and the stored
 * export script, and NoExportFile clears the script's output before a round. The three invariants
 * are queries that return a row for each breach. The two report checks weigh what the runs claimed
 * against Main and, for the exporter, against its file. The file's text, the script and the checks
 * share kRows, kOwner and kDocuments, so a change to one of these reaches all three.
 */
#include "ExchangeRaceData.h"

#include "ShopRaceData.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace qx::races::exchange {

namespace {

// Goes into COUNTROW of each header, into the number of DOC lines written and into
// ImportedDocumentsAreWhole. Above 10 the row numbers made by row() would repeat between
// documents.
constexpr int kRows = 5;
// Kept as text because it is pasted into file lines, a regular expression and SQL. The import file
// and the export script give the same origins, 77_1 to 77_40; only NDOC tells them apart, as I-3
// and E-3.
constexpr const char* kOwner = "77";

// The header of document 3 has the ID 77_3, the section 2003 and the supplier 3003. Documents
// inserts records under these same numbers, so the offsets 2000 and 3000 must stay equal in both
// places and in the script.
std::string header(int N) {
    const std::string n = std::to_string(N);
    return std::string("MAIN.ID=") + kOwner + "_" + n + ";MAIN.DATEDOC=15.03.2024;MAIN.IDTYPE1=1;MAIN.IDSPR1=" +
           std::to_string(2000 + N) + ";MAIN.IDTYPE2=3;MAIN.IDSPR2=" + std::to_string(3000 + N) +
           ";MAIN.IDMOVES=2;MAIN.STATUS=1;MAIN.COUNTROW=" + std::to_string(kRows) + ";MAIN.NDOC=I-" + n + ";";
}

// The row's number in the other base is N * 10 + R: row 3 of document 12 is 123. An eleventh row
// of document 1 would be 21, which is already row 1 of document 2.
std::string row(int N, int R) {
    return "DOC.IDLABEL=1;DOC.KOL=" + std::to_string(R) + ";DOC.CENA=2;DOC.IDINOWNER=" + std::to_string(N * 10 + R) + ";";
}

// The name must contain "{home}": without it find gives npos and replace throws std::out_of_range.
// The six characters replaced are the length of that mark.
fs::path file(RaceEnterprise& E, const char* Name) {
    std::string text = Name;
    text.replace(text.find("{home}"), 6, E.Home().string());
    return text;
}

// Writes a setting whether or not its row exists. The UPDATE changes a present row; the INSERT
// selects from RDB$DATABASE, which has a single row, and so adds one row or, when the name is
// there already, none. Calling it again leaves one row with the newer value.
void setting(RaceEnterprise& E, const char* Section, const char* Name, const char* Value) {
    const TSqlParamValues p = {{"S", qx::db::Value(std::string(Section))},
                               {"N", qx::db::Value(std::string(Name))},
                               {"V", qx::db::Value(std::string(Value))}};
    E.Exec("UPDATE CommonSetting SET VarValue = :V WHERE Section = :S AND VarName = :N", p);
    E.Exec("INSERT INTO CommonSetting (Id, Section, VarName, VarValue) SELECT GEN_ID(COMMONSETTING, 1), :S, :N, :V "
           "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM CommonSetting WHERE Section = :S AND VarName = :N)",
           p);
}

// The exporter's script: each line its own append.
std::string exportScript(const fs::path& File) {
    // Between two documents it works a while, as an exporter that reads
    // the next document does: an import may start while it writes.
    std::string s = "var I, R, J, X: Integer; F: String;\nbegin\n  F := '" + File.string() +
                    "';\n  X := 0;\n  for I := 1 to " + std::to_string(kDocuments) +
                    " do begin\n"
                    "    for J := 1 to 100000 do X := X + J mod 7;\n"
                    "    WritelnSave(F, 'MAIN.ID=" + kOwner +
                    "_' + IntToStr(I) + ';MAIN.DATEDOC=15.03.2024;MAIN.IDTYPE1=1;MAIN.IDSPR1=' + IntToStr(2000 + I) + "
                    "';MAIN.IDTYPE2=3;MAIN.IDSPR2=' + IntToStr(3000 + I) + ';MAIN.IDMOVES=2;MAIN.STATUS=1;MAIN.COUNTROW=" +
                    std::to_string(kRows) +
                    ";MAIN.NDOC=E-' + IntToStr(I) + ';');\n"
                    "    for R := 1 to " + std::to_string(kRows) +
                    " do\n"
                    "      WritelnSave(F, 'DOC.IDLABEL=1;DOC.KOL=' + IntToStr(R) + ';DOC.CENA=2;DOC.IDINOWNER=' + "
                    "IntToStr(I * 10 + R) + ';');\n"
                    "  end;\nend.";
    return s;
}

// Collects the document numbers whose header lines stand in the file; the DOC lines are not looked
// at. A file that does not exist gives an empty set, since the first getline fails.
std::set<int> documentsIn(const fs::path& File) {
    std::set<int> out;
    std::ifstream in(File, std::ios::binary);
    // The closing semicolon is part of the pattern, so a number cut short at the end of a line is
    // not taken for a smaller document.
    const std::regex id(std::string("MAIN\\.ID=") + kOwner + "_([0-9]+);");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, id)) out.insert(std::stoi(m[1]));
    }
    return out;
}

// Killed runs owe no explanation, and runs without an exit code are left to NoneHung, so neither
// is reported here.
std::vector<std::string> failedSayWhy(const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    for (const RunReport& r : Runs)
        if (!r.Killed && r.Exit && !r.Succeeded() && !r.Said("ОШИБКА")) out.push_back(r.Writer + " failed without saying why");
    return out;
}

} // namespace

// Runs once, before the harness copies the prepared database. The shop's basics go first, and the
// settings and records are added on top of them.
void Documents(RaceEnterprise& E) {
    shop::Basics(E);
    // A lock conflict is waited out briefly: the runs are short.
    setting(E, "ОСНОВНАЯ_НАСТРОЙКА", "INTERVALREPEATINDEADLOCK", "1");
    setting(E, "ОСНОВНАЯ_НАСТРОЙКА", "COUNTREPEATINDEADLOCK", "3");
    for (int n = 1; n <= kDocuments; ++n) {
        // Each document has a section and a supplier of its own: 2001 to 2040 and 3001 to 3040.
        E.Exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (:Id, 200, :C, :N, 0)",
               {{"Id", qx::db::Value(2000 + n)}, {"C", qx::db::Value("S" + std::to_string(n))},
                {"N", qx::db::Value("Склад " + std::to_string(n))}});
        E.Exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (:Id, 300, :C, :N, 0)",
               {{"Id", qx::db::Value(3000 + n)}, {"C", qx::db::Value("P" + std::to_string(n))},
                {"N", qx::db::Value("Поставщик " + std::to_string(n))}});
    }
    // The folder has to be there first, because an ofstream creates a file but not its folder.
    fs::create_directories(E.Home() / "exchange");
    // Binary mode keeps the "\r\n" written below as it is. The stream is flushed and closed when
    // the function returns, which is before any writer starts.
    std::ofstream out(file(E, kImportFile), std::ios::binary);
    for (int n = 1; n <= kDocuments; ++n) {
        // An accounting entry of the other base before each document: two
        // imports meet at the entries' origins too.
        out << "BUHOPER.ID=" << kOwner << "_" << n << ";BUHOPER.IDBOOK=0;BUHOPER.SUMMA=" << n << ";\r\n";
        // Each document takes seven lines: its accounting entry, this header and five rows, so the
        // 40 documents make 280 lines.
        out << header(n) << "\r\n";
        for (int r = 1; r <= kRows; ++r) out << row(n, r) << "\r\n";
    }
    E.Exec("INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, 'RACEEXPORT', 0, :Text)",
           {{"Id", qx::db::Value(kExportDocuments)}, {"Text", qx::db::Value(exportScript(file(E, kExportFile)))}});
}

// The script only appends, and restoring the database does not touch files. Without this,
// documents left by an earlier round would count as kept in NothingTheExporterWroteIsLost. The
// error code makes a missing file no failure.
void NoExportFile(RaceEnterprise& E, bool) {
    std::error_code ec;
    fs::remove(file(E, kExportFile), ec);
}

// Records without a foreign origin hold 0 or NULL there and are passed over, or they would all
// fall into one group. Two imports that both store document 12 give the row Main, 77, 12, 2.
Invariant NoOriginTwice() {
    return {"a document, goods item or accounting entry of another base is stored once",
            "SELECT 'Main', IdOwnerDoc, IdInOwner, COUNT(*) FROM Main WHERE IdOwnerDoc > 0 AND IdInOwner > 0 "
            "GROUP BY IdOwnerDoc, IdInOwner HAVING COUNT(*) > 1 UNION ALL "
            "SELECT 'Label', IdOwner, IdInOwner, COUNT(*) FROM Label WHERE IdOwner > 0 AND IdInOwner > 0 "
            "GROUP BY IdOwner, IdInOwner HAVING COUNT(*) > 1 UNION ALL "
            "SELECT 'BuhOper', IdOwner, IdInOwner, COUNT(*) FROM BuhOper WHERE IdOwner > 0 AND IdInOwner > 0 "
            "GROUP BY IdOwner, IdInOwner HAVING COUNT(*) > 1"};
}

// The count of Doc rows is compared with kRows, which is what the headers carry; CountRow is
// selected only to be shown. An import that stopped after three rows leaves a document with a
// count of 3, which is returned. A document that is not in Main at all is not seen here.
Invariant ImportedDocumentsAreWhole() {
    return {"an imported document has the rows its header announced",
            std::string("SELECT m.Id, m.IdInOwner, m.CountRow, (SELECT COUNT(*) FROM Doc d WHERE d.IdDoc = m.Id) FROM Main m "
                        "WHERE m.IdOwnerDoc = ") +
                kOwner + " AND (SELECT COUNT(*) FROM Doc d WHERE d.IdDoc = m.Id) <> " + std::to_string(kRows)};
}

// An aggregate without GROUP BY gives one row even when nothing matches, and HAVING keeps it only
// when the count is not 40. So 38 documents give the row Main, 38, and an empty table gives Main,
// 0. A doubled origin could make up for a missing one in the count, so this goes together with
// NoOriginTwice.
Invariant EveryDocumentOfTheFileIsThere() {
    return {"every document and accounting entry of the exchange file is there",
            std::string("SELECT 'Main', COUNT(*) FROM Main WHERE IdOwnerDoc = ") + kOwner + " AND IdInOwner BETWEEN 1 AND " +
                std::to_string(kDocuments) + " HAVING COUNT(*) <> " + std::to_string(kDocuments) +
                " UNION ALL SELECT 'BuhOper', COUNT(*) FROM BuhOper WHERE IdOwner = " + kOwner +
                " AND IdInOwner BETWEEN 1 AND " + std::to_string(kDocuments) + " HAVING COUNT(*) <> " +
                std::to_string(kDocuments)};
}

std::vector<std::string> ImportsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out = failedSayWhy(Runs);
    // A hung run has not succeeded and so clears this as well. A killed run is passed over, but
    // its rerun is a report of its own and counts.
    bool allDone = true;
    for (const RunReport& r : Runs)
        if (!r.Killed && !r.Succeeded()) allDone = false;
    const int64_t posted =
        E.Count(std::string("SELECT COUNT(*) FROM Main WHERE IdOwnerDoc = ") + kOwner + " AND Status = 1");
    // With a failed import among the runs, fewer posted documents are no contradiction, so the
    // number is held against the reports only when all of them said done.
    if (allDone && posted != kDocuments)
        out.push_back("every import said done, yet " + std::to_string(posted) + " of the " + std::to_string(kDocuments) +
                      " documents are posted");
    return out;
}

// The runs have ended by now, so the file and Main stand still while they are compared. A document
// may be in both; it is lost only when it is in neither.
std::vector<std::string> NothingTheExporterWroteIsLost(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out = failedSayWhy(Runs);
    bool exported = false;
    for (const RunReport& r : Runs)
        if (r.Writer == "exporter" && r.Succeeded()) exported = true;
    // An exporter that was killed or failed may have written any number of documents, so there is
    // no full set to look for. The writer must be named "exporter" in the race's row for the check
    // to go on.
    if (!exported) return out;
    std::set<int> there = documentsIn(file(E, kExportFile));
    for (const auto& r : E.Rows(std::string("SELECT IdInOwner FROM Main WHERE IdOwnerDoc = ") + kOwner).Rows)
        there.insert(int(r[0].asInt64()));
    // If the imports took documents 1 to 17 and the file still holds 18 to 40, the union has all
    // 40 and nothing is reported.
    for (int n = 1; n <= kDocuments; ++n)
        if (!there.count(n))
            out.push_back("document " + std::to_string(n) + " of the exporter is neither in Main nor in its file");
    return out;
}

} // namespace qx::races::exchange
