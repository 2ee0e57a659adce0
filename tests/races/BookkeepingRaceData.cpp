/*
 * Fills a race enterprise with March sales that book entries, and supplies the checks to make once
 * runs have raced over them. Sales lays the common ground, and the other scenarios call it and
 * then change a setting, generate the entries or add the shop's data. Each Invariant pairs a rule
 * with a query that selects the rows breaking it, so an empty result means the rule holds.
 * GenerationsSayTrue instead compares what the runs reported with what the tables hold. The checks
 * rest on the fixture's numbers: two entries to a sale, each of 1000.
 */
#include "BookkeepingRaceData.h"

#include "ShopRaceData.h"

#include <stdexcept>

namespace qx::races::bookkeeping {

void Sales(RaceEnterprise& E) {
    // The order matters where a row names an earlier one: plan 1 comes before its book and
    // accounts, operation 1071 before its two Codopa lines. Those lines book a sale as debit 62,
    // credit 90 from DOC.SUMMA and as debit 90, credit 41 from MAIN.SUMMA. The generators start
    // above the ids written by hand here, the highest of which are 1380 in Main and 13802 in Doc,
    // so new rows don't collide with them.
    const char* sql[] = {
        "UPDATE Setting SET MinDate = '01.01.2024', DateActual = '01.01.2024', DateFiltrDoc = '01.01.2024'",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook) VALUES (1001, '41', 'Склад', 1, 1)",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook, Type_Spr) VALUES (1002, '62', 'Покупатели', 0, 1, "
        "3)",
        "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (1011, 1002, 'K1', 'Покупатель')",
        "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (1021, 'Реализация', '-', 0)",
        "INSERT INTO BuhPlan (Id, Name) VALUES (1, 'Основной')",
        "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (1, 'Книга 1', 1, 0)",
        "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (1061, 1, '41', 'Товары', 1, 1)",
        "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans, IsAnalitic, Analitic) "
        "VALUES (1062, 1, '62', 'Покупатели', 1, 1, 1, 1002)",
        "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (1063, 1, '90', 'Продажи', 1, "
        "1)",
        "INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (1071, '41', '62', '01.01.2024', "
        "'31.12.2024')",
        "INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Dt_CodeF, Kt_Schet, Formula, NRound) "
        "VALUES (1, 1071, 'Реализация [MAIN.NDOC]', '62', 'KT_CODE', '90', 'DOC.SUMMA', 2)",
        "INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Formula, NRound) "
        "VALUES (2, 1071, 'Списание [MAIN.NDOC]', '90', '41', 'MAIN.SUMMA', 2)",
        "SET GENERATOR MAIN TO 10000",
        "SET GENERATOR DOC TO 100000",
    };
    for (const char* s : sql) E.Exec(s);
    // Only the first element spells out std::pair; it fixes the type of the list and the bare
    // braces after it convert to that type, so a typed pair has to stay in first place.
    for (const auto& [name, value] : {std::pair{"USEBUHSTATE", "Да"},
                                      {"LOOKIDENTITYOPER", "Нет"},
                                      {"CHECKSCHETSINOPER", "Нет"},
                                      {"MINSTATUSFORGENOPER", "1"},
                                      {"DOGENOPERBYINVOICE", "Нет"},
                                      {"GROUP_BY_DOC_ROW", "NDS"},
                                      {"SUM_DOC_ROW", "SUMMA"}})
        E.Setting("ГЕНЕРАЦИЯ_ПРОВОДОК", name, value);
    // Each sale (1081 on, dated 10.03 to 24.03): two goods rows of 600.00 and
    // 400.00.
    const TSqlParamValues count = {{"Count", qx::db::Value(kSales)}};
    // With i = 1 this gives sale 1081, R1081, of 10.03; i = 15 falls on 24.03 and i = 16 is back
    // on 10.03, so 300 sales put twenty on each day. Status 1 equals the MINSTATUSFORGENOPER set
    // above, and move 1021 is what GenerationsSayTrue finds the sales by.
    E.Exec(std::string("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, IdSpr2, Status, Summa, IsInvoice, "
                       "BuhState, IdMoves) ") +
               kNumbers +
               "SELECT 1080 + i, 'R' || CAST(1080 + i AS INTEGER), CAST('10.03.2024' AS TIMESTAMP) + MOD(i - 1, 15), 1001, 1002, "
               "1011, 1, 1000, 0, 0, 1021 FROM n",
           count);
    // Sale 1081 gets rows 10811 and 10812: the factor of ten keeps the row ids of neighbouring
    // sales apart. The two sums must add up to the 1000 in Main.Summa, because one entry is formed
    // from the rows and the other from the document, and the checks expect 1000 of both.
    for (const auto& [row, sum] : {std::pair{1, 600}, {2, 400}})
        E.Exec(std::string("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, NDS) ") + kNumbers +
                   "SELECT (1080 + i) * 10 + CAST(:Row AS INTEGER), 1080 + i, 0, 1, CAST(:Sum AS INTEGER), 20 FROM n",
               {{"Count", qx::db::Value(kSales)}, {"Row", qx::db::Value(row)}, {"Sum", qx::db::Value(sum)}});
}

void SalesComparedWithTheirEntries(RaceEnterprise& E) {
    Sales(E);
    // Sales has just set this to "Нет", so the change has to come after it.
    E.Setting("ГЕНЕРАЦИЯ_ПРОВОДОК", "LOOKIDENTITYOPER", "Да");
}

void SalesWithEntries(RaceEnterprise& E) {
    Sales(E);
    // The range takes in all the sale dates, 10.03 to 24.03.
    const RunReport r = E.Run(command("entries generation", {"GENOPER", "01.03.2024", "31.03.2024"}));
    // A scenario without its entries would leave the races nothing to work on, so a failed
    // preparation stops here with the program's output instead of showing up later as a broken
    // rule.
    if (!r.Succeeded()) throw std::runtime_error("the sales' entries were not generated: " + r.Output);
}

void SalesOfTheShop(RaceEnterprise& E) {
    shop::Basics(E);
    // Has to run before the update below, which changes the Type_oper row 1002 that Sales inserts
    // with Type_Spr 3.
    Sales(E);
    // The buyers' object keeps records of the buyer's kind, as the closing
    // checks.
    E.Exec("UPDATE Type_oper SET Type_Spr = 1002 WHERE Id = 1002");
}

namespace {

// The entries of documents, in the working table and in the archive.
constexpr const char* kDocumentEntries =
    "(SELECT IdMain, Name, DtSchet, KtSchet, Summa FROM BuhOper WHERE IdMain > 0 AND COALESCE(IsManual, 0) = 0 "
    "UNION ALL SELECT IdMain, Name, DtSchet, KtSchet, Summa FROM Arc_BuhOper WHERE IdMain > 0)";

} // namespace

// An entry dated on the period start itself is allowed, and a book with no start date is left out.
// IdMain > 0 passes over entries that belong to no document, such as opening balances.
Invariant NoDocumentEntryBeforeItsBooksPeriod() {
    return {"no entry of a document stays in a book before its period start",
            "SELECT o.Id, o.IdMain, o.DateOper, b.DateBegin FROM BuhOper o JOIN BuhBooks b ON b.Id = o.IdBook WHERE "
            "o.IdMain > 0 AND b.DateBegin IS NOT NULL AND o.DateOper < b.DateBegin"};
}

// IdBeforeArc ties an archive row to the entry it came from, so two rows with the same value mean
// that two closings both moved it.
Invariant NoEntryArchivedTwice() {
    return {"an entry is archived once",
            "SELECT IdBeforeArc, COUNT(*) FROM Arc_BuhOper WHERE IdBeforeArc > 0 GROUP BY 1 HAVING COUNT(*) > 1"};
}

// Working and archived entries are counted together, so one that was copied to the archive but not
// removed from the working table counts twice. A sale with no entries forms no group and passes
// here; GenerationsSayTrue is what counts those.
Invariant SalesEntriesAreThereOnce() {
    return {"each entry of a sale is there once, working or archived, and books the sale's sum",
            std::string("SELECT IdMain, Name, COUNT(*), SUM(Summa) FROM ") + kDocumentEntries +
                " e GROUP BY 1, 2 HAVING COUNT(*) > 1 OR SUM(Summa) <> 1000"};
}

Invariant BalancesAreTheDocumentsEntries() {
    // Debits add and credits subtract. In the sums, w is what the working table holds, opening
    // entries included, and d is what the documents booked, archived or not. One sale gives 1000
    // on 62, -1000 + 1000 = 0 on 90 and -1000 on 41. Once its entries are archived they leave w
    // but stay in d, so the opening entries must bring the same amounts back. The 0.005 absorbs
    // rounding.
    return {"each account holds what the documents' entries booked on it",
            std::string("SELECT a, SUM(w), SUM(d) FROM (SELECT DtSchet AS a, Summa AS w, 0 AS d FROM BuhOper WHERE "
                        "DtSchet > 0 UNION ALL SELECT KtSchet, -Summa, 0 FROM BuhOper WHERE KtSchet > 0 UNION ALL "
                        "SELECT DtSchet, 0, Summa FROM ") +
                kDocumentEntries + " x WHERE DtSchet > 0 UNION ALL SELECT KtSchet, 0, -Summa FROM " + kDocumentEntries +
                " y WHERE KtSchet > 0) t GROUP BY a HAVING ABS(SUM(w) - SUM(d)) > 0.005"};
}

// Looks at the working table alone. The name carries the document's number and tells its two
// entries apart, so sale 1081 may have one "Реализация R1081" and one "Списание R1081".
Invariant NoEntryTwice() {
    return {"a document's generated entry is there once",
            "SELECT IdMain, Name, COUNT(*) FROM BuhOper WHERE IsManual = 0 GROUP BY 1, 2 HAVING COUNT(*) > 1"};
}

Invariant NoEntryWithoutItsDocument() {
    return {"a generated entry has its document",
            "SELECT o.Id, o.IdMain FROM BuhOper o WHERE o.IsManual = 0 AND o.IdMain > 0 AND NOT EXISTS (SELECT 1 FROM "
            "Main m WHERE m.Id = o.IdMain)"};
}

// Compares the document's date, not the entry's, with MinDate; a document dated on MinDate itself
// is still open.
Invariant NoEntryOfTheClosedDays() {
    return {"no entry of a document stays in the days a shop closing closed",
            "SELECT o.Id, o.IdMain, o.DateDoc FROM BuhOper o, Setting s WHERE o.IdMain > 0 AND o.DateDoc < s.MinDate"};
}

// Sums by name, so an entry split into 600 and 400 passes here and is left to NoEntryTwice, while
// a doubled one sums to 2000 and is reported.
Invariant EntriesAreTheirSales() {
    return {"the entries of a sale book what it sums",
            "SELECT o.IdMain, o.Name, SUM(o.Summa) FROM BuhOper o WHERE o.IsManual = 0 GROUP BY 1, 2 HAVING SUM(o.Summa) "
            "<> 1000"};
}

// Reads the tables as they are at the call, not as each run left them, so it belongs after the
// runs have ended.
std::vector<std::string> GenerationsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    for (const RunReport& r : Runs) {
        // A run that was cut off claimed neither success nor failure, so there is nothing to hold
        // it to.
        if (r.Killed || !r.Exit) continue;
        if (!r.Succeeded()) {
            if (!r.Said("ОШИБКА")) out.push_back(r.Writer + " failed without saying why");
            continue;
        }
        if (!r.Words.empty() && r.Words[0] == "BUHCLOSEPERIOD") {
            // Book 1 and 01.04.2024 are fixed here, so this fits only runs that close March in
            // that book.
            if (E.Count("SELECT COUNT(*) FROM BuhBooks WHERE Id = 1 AND DateBegin = '01.04.2024'") != 1)
                out.push_back(r.Writer + " said done, yet the book's period start did not move");
            continue;
        }
        if (r.Words.empty() || r.Words[0] != "GENOPER") continue;
        // Two is the number of Codopa lines of operation 1071. The archive is counted too, since a
        // closing may have moved the entries after the generation wrote them.
        const int64_t without = E.Count(
            std::string("SELECT COUNT(*) FROM Main m WHERE m.IdMoves = 1021 AND m.Status >= 1 AND (SELECT COUNT(*) "
                        "FROM ") +
            kDocumentEntries + " e WHERE e.IdMain = m.Id) <> 2");
        if (without > 0)
            out.push_back(r.Writer + " said done, yet " + std::to_string(without) + " sales lack their entries");
    }
    return out;
}

} // namespace qx::races::bookkeeping
