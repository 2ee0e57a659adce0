/*
 * Fills a race's database with a small shop and supplies the checks run against it. Basics writes
 * the references, one posted receipt and four stored scripts; WithDrafts, WithPostedDrafts and
 * WithExchangeFile each start from it and add their own documents. The scripts are Pascal texts
 * put together here from the same constants and the same document count that the checks use, so
 * both sides change together. The Invariant functions return a title and a query that selects the
 * rows breaking the rule. The last three functions compare what the finished runs said with what
 * the tables hold, and return one line per contradiction.
 */
#include "ShopRaceData.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qx::races::shop {

namespace {

// The drafts of the March set.
constexpr int kDrafts = 40;

// The last id inside the set, since a Pascal "for ... to" includes its upper bound: 1001 + 40 - 1
// = 1040.
std::string lastDraft() { return std::to_string(kFirstDraft + kDrafts - 1); }

// A run that leaves a document it could not change says which and why,
// and fails at its end.
std::string statusRun(int From, int Status, const char* Change) {
    // Status picks the documents to change and is read again after a refusal, through a fresh
    // object E instead of the D that has already read the header. Only a document still in the old
    // status counts as failed. The exception waits until the loop is over, so one refusal doesn't
    // keep the later documents from being tried. Change is pasted right after "not D.", so it must
    // name a method that takes no arguments and returns a Boolean.
    return "var D, E: TcsDocument; I, Failed: Integer;\n"
           "begin\n"
           "  Failed := 0;\n"
           "  for I := " +
           std::to_string(From) + " to " + lastDraft() +
           " do begin\n"
           "    D := TcsDocument.Create(nil);\n"
           "    D.DoShowMessage := False;\n"
           "    D.IdDocument := I;\n"
           "    if D.GetHeaderValue('Status') = " +
           std::to_string(Status) +
           " then\n"
           "      if not D." +
           Change +
           " then begin\n"
           // Changed by another workstation meanwhile: that is no failure.
           "        E := TcsDocument.Create(nil);\n"
           "        E.IdDocument := I;\n"
           "        if E.GetHeaderValue('Status') = " +
           std::to_string(Status) +
           " then begin\n"
           "          Failed := Failed + 1;\n"
           "          ShowMessage('Документ ' + IntToStr(I) + ': ' + D.ErrorMessage);\n"
           "        end;\n"
           "        E.Free;\n"
           "      end;\n"
           "    D.Free;\n"
           "  end;\n"
           "  if Failed > 0 then RaiseException(IntToStr(Failed) + ' документов не изменено');\n"
           "end.";
}

// OneTransaction: every document in one transaction, as an import of a
// file makes its documents: one that fails is said and left out, the
// others are committed at the end.
std::string newDocumentsRun(bool OneTransaction) {
    // Kept without a semicolon: two of its three uses stand before an "else", where Pascal allows
    // none. The third adds its own.
    const std::string failed = "Failed := Failed + 1";
    // The ids 2, 10, 3 and 30 and the goods code '1' are rows that Basics inserts, so they must
    // change together. The else chain counts a document as failed at most once, whichever step
    // refused it. The commit stands before the RaiseException: with 3 of 40 failed, the other 37
    // are committed and the run still ends as failed. Numbering starts at P-1 in every run, so two
    // runs give the same NDoc values.
    return "var D: TcsDocument; I, Failed: Integer;\n"
           "begin\n"
           "  Failed := 0;\n" +
           std::string(OneTransaction ? "  StartGlobalTransaction;\n" : "") +
           "  for I := 1 to " +
           std::to_string(NewDocumentsOfARun()) +
           " do begin\n"
           "    D := TcsDocument.Create(nil);\n"
           "    D.DoShowMessage := False;\n"
           "    if not D.NewMovesDocument(2) then " + failed + "\n"
           "    else begin\n"
           "      D.SetHeaderValue('DateDoc', EncodeDate(2024, 3, 10));\n"
           "      D.SetHeaderValue('IdSpr1', 10);\n"
           "      D.SetHeaderValue('IdType2', 3);\n"
           "      D.SetHeaderValue('IdSpr2', 30);\n"
           "      D.SetHeaderValue('NDoc', 'P-' + IntToStr(I));\n"
           "      D.NewDocRow;\n"
           "      D.SetCurrentRowValue('Code', '1');\n"
           "      D.SetCurrentRowValue('Kol', 1);\n"
           "      D.SetCurrentRowValue('Cena', 10);\n"
           "      D.SaveCurrentRow;\n"
           "      if not D.SaveDocument then " + failed + "\n"
           "      else if not D.ChangeStatus1 then " + failed + ";\n"
           "    end;\n"
           "    if D.ErrorMessage <> '' then ShowMessage('Документ P-' + IntToStr(I) + ': ' + D.ErrorMessage);\n"
           "    D.Free;\n"
           "  end;\n" +
           std::string(OneTransaction ? "  CommitGlobalTransaction;\n" : "") +
           "  if Failed > 0 then RaiseException(IntToStr(Failed) + ' документов не проведено');\n"
           "end.";
}

void script(RaceEnterprise& E, int Id, const char* Name, const std::string& Text) {
    // The text is bound as a parameter, so the many single quotes of the Pascal source need no
    // doubling.
    E.Exec("INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text)",
           {{"Id", qx::db::Value(Id)}, {"Name", qx::db::Value(std::string(Name))}, {"Text", qx::db::Value(Text)}});
}

} // namespace

int NewDocumentsOfARun() {
    // Read anew at each call, by the script texts, the exchange file and the check of new
    // documents alike, so the variable has to keep its value from setup to check. Unset, "abc",
    // "0" and "-5" all give 40; "12" gives 12.
    const char* v = std::getenv("QX_RACE_DOCUMENTS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 40;
}

void Basics(RaceEnterprise& E) {
    // The rows have to agree with the invariants from the start. The receipt brings 5 of item 100
    // to warehouse 10 and its card holds Kol0 0 and KolTek 5, so 5 - 0 - 5 leaves no difference.
    // Only type 1 has Has_row = 1, so the supplier's side carries no stock. Item 101 gets no card
    // here. The generators stand at 100, above the ids 1 written by hand into Main, Doc and Kart
    // and below the drafts' 1001.
    const char* sql[] = {
        "UPDATE Setting SET MinDate = '01.01.2024', DateActual = '01.01.2024', DateFiltrDoc = '01.01.2024'",
        "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазин', 1)",
        "INSERT INTO DefineSpr (Id, Name, Status) VALUES (200, 'Склады', 0)",
        "INSERT INTO DefineSpr (Id, Name, Status) VALUES (300, 'Поставщики', 0)",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, IdShop, Type_Spr) VALUES (1, 'SKL', 'Склады', 1, 0, 1, 200)",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (3, 'POST', 'Поставщики', 0, 0, 300)",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (22, 'OST', 'Остатки', 0, 0)",
        "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (10, 200, '10', 'Склад А', 0)",
        "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (30, 300, '30', 'Поставщик', 0)",
        "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
        "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, '2', 'Щетка', 0)",
        // The kinds of movement of the documents and of the opening balances;
        // the service account may do everything with them.
        "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights) VALUES (2, 'Приход', '+', 0, 1, 500)",
        "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights) VALUES (15, 'Остаток', '+', 0, 1, 500)",
        "UPDATE Users SET UserRight = UserRight || '500=,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,"
        "24,25,26,27,28,29,30,' || ASCII_CHAR(13) || ASCII_CHAR(10) WHERE Id = 1",
        // A receipt of 01.03 of five, posted, and its stock.
        "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
        "Summa2, SummaV, CountRow, IdShop) VALUES (1, '01.03.2024', '1', 1, 10, 3, 30, 2, '+', 1, 50, 0, 0, 1, 1)",
        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (1, 1, 100, 5, 10, 50)",
        "INSERT INTO Kart (Id, IdLabel, IdSection, IdShop, Kol0, KolTek) VALUES (1, 100, 10, 1, 0, 5)",
        "SET GENERATOR MAIN TO 100",
        "SET GENERATOR DOC TO 100",
        "SET GENERATOR KART TO 100",
    };
    for (const char* s : sql) E.Exec(s);
    // The closing: the object of the opening balances and its kind of movement.
    for (const auto& [name, value] : {std::pair{"IDTYPEOPERREST", "22"},
                                      {"LISTIDMOVESREST", "15"},
                                      {"USEPROCEDUREFORDELETE", "Нет"},
                                      {"DOWRITEDOCSTOARCHVE", "Да"}})
        E.Setting("ЗАКРЫТИЕ_ПЕРИОДА", name, value);
    // The status a script looks for is the one its change leaves: 0 for ChangeStatus1, 1 for
    // ChangeStatus0. A document already changed is therefore passed over when the script runs
    // again.
    script(E, kPostDrafts, "RACEPOSTDRAFTS", statusRun(kFirstDraft, 0, "ChangeStatus1"));
    script(E, kUnpostPosted, "RACEUNPOSTPOSTED", statusRun(kFirstDraft, 1, "ChangeStatus0"));
    // The number of documents is written into the text at this moment; a later change of
    // QX_RACE_DOCUMENTS would reach the check but not the stored script.
    script(E, kNewDocuments, "RACENEWDOCUMENTS", newDocumentsRun(false));
    script(E, kNewDocumentsInOneTransaction, "RACENEWDOCUMENTSONCE", newDocumentsRun(true));
}

void WithDrafts(RaceEnterprise& E) {
    Basics(E);
    // Dates alternate between 20.03 for even i and 12.03 for odd i, all before the 01.04.2024 that
    // the closing check expects. Numbers run from D-1 to D-40, so the checks that look for the
    // prefix "P-" don't count them.
    for (int i = 0; i < kDrafts; ++i) {
        const int id = kFirstDraft + i;
        E.Exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
               "Summa2, SummaV, CountRow, IdShop) VALUES (:Id, :D, :N, 1, 10, 3, 30, 2, '+', 0, 10, 0, 0, 1, 1)",
               {{"Id", qx::db::Value(id)},
                {"D", qx::db::Value(std::string(i % 2 ? "12.03.2024" : "20.03.2024"))},
                {"N", qx::db::Value("D-" + std::to_string(i + 1))}});
        // One row of quantity 1 per draft, under the draft's own id. Every third, starting with i
        // = 0, is item 101: 14 rows of item 101 and 26 of item 100. The drafts have status 0, so
        // no card is touched.
        E.Exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Id, :IdDoc, :L, 1, 10, 10)",
               {{"Id", qx::db::Value(id)}, {"IdDoc", qx::db::Value(id)}, {"L", qx::db::Value(i % 3 ? 100 : 101)}});
    }
}

void WithPostedDrafts(RaceEnterprise& E) {
    WithDrafts(E);
    // Posts by writing the tables directly, so the stock must be brought along by the two
    // statements that follow. The receipt with id 1 lies below the bound and is already in its
    // card.
    E.Exec("UPDATE Main SET Status = 1 WHERE Id >= :F", {{"F", qx::db::Value(kFirstDraft)}});
    // COUNT(*) serves as the quantity only because each draft row has Kol 1. Item 100 goes from 5
    // to 5 + 26 = 31.
    E.Exec("UPDATE Kart SET KolTek = KolTek + (SELECT COUNT(*) FROM Doc WHERE IdDoc >= :F AND IdLabel = 100) "
           "WHERE IdLabel = 100",
           {{"F", qx::db::Value(kFirstDraft)}});
    // Item 101 has no card yet, so one is inserted, with 14 in stock. Id 2 is free because Basics
    // used only 1.
    E.Exec("INSERT INTO Kart (Id, IdLabel, IdSection, IdShop, Kol0, KolTek) SELECT 2, 101, 10, 1, 0, COUNT(*) FROM "
           "Doc WHERE IdDoc >= :F AND IdLabel = 101",
           {{"F", qx::db::Value(kFirstDraft)}});
}

void WithExchangeFile(RaceEnterprise& E) {
    Basics(E);
    std::filesystem::create_directories(E.Home() / "in");
    // Binary mode keeps "\n" a single byte on Windows too. The stream is flushed and closed when
    // the function returns, so the file is complete for whoever is started afterwards.
    std::ofstream f(E.Home() / "in" / "receipts.txt", std::ios::binary);
    // Two lines per document, its header and its single goods row; the number i appears in both,
    // as 7_1 and IDINOWNER=1 for the first.
    for (int i = 1; i <= NewDocumentsOfARun(); ++i)
        f << "MAIN.ID=7_" << i << ";MAIN.NDOC=P-" << i
          << ";MAIN.DATEDOC=10.03.2024;MAIN.IDTYPE1=1;MAIN.IDSPR1=10;MAIN.IDTYPE2=3;MAIN.IDSPR2=30;MAIN.IDMOVES=2;\n"
          << "DOC.IDLABEL=1;DOC.KOL=1;DOC.CENA=10;DOC.IDINOWNER=" << i << ";\n";
}

// The first half compares each card with the sum of its posted rows; the LEFT JOIN keeps cards
// without any movement, which must then equal Kol0. The second half finds goods brought to a
// warehouse where no card exists, which the first half can't see, and shows NULL as their stock.
// The 0.0001 absorbs rounding of fractional quantities.
Invariant StockIsThePostedDocuments() {
    // A posted document brings its rows to the warehouse on its first side
    // and takes them from the one on its second (a side whose object keeps
    // stock).
    return {"the card index holds what the posted documents brought and took",
            "SELECT k.IdLabel, k.IdSection, k.KolTek, COALESCE(s.K, 0) FROM Kart k LEFT JOIN (SELECT IdLabel, Sec, "
            "SUM(K) AS K FROM (SELECT d.IdLabel AS IdLabel, m.IdSpr1 AS Sec, d.Kol AS K FROM Doc d JOIN Main m ON m.Id "
            "= d.IdDoc JOIN Type_oper t ON t.Id = m.IdType1 WHERE m.Status > 0 AND t.Has_row = 1 UNION ALL SELECT "
            "d.IdLabel, m.IdSpr2, -d.Kol FROM Doc d JOIN Main m ON m.Id = d.IdDoc JOIN Type_oper t ON t.Id = m.IdType2 "
            "WHERE m.Status > 0 AND t.Has_row = 1) x GROUP BY IdLabel, Sec) s ON s.IdLabel = k.IdLabel AND s.Sec = "
            "k.IdSection WHERE ABS(k.KolTek - k.Kol0 - COALESCE(s.K, 0)) > 0.0001 "
            "UNION ALL "
            "SELECT d.IdLabel, m.IdSpr1, NULL, SUM(d.Kol) FROM Doc d JOIN Main m ON m.Id = d.IdDoc JOIN Type_oper t ON "
            "t.Id = m.IdType1 WHERE m.Status > 0 AND t.Has_row = 1 AND NOT EXISTS (SELECT 1 FROM Kart k WHERE k.IdLabel "
            "= d.IdLabel AND k.IdSection = m.IdSpr1) GROUP BY 1, 2"};
}

// WithDrafts leaves item 101 without a card, so two runs posting it at once may both find none and
// both insert one; that would show here as a count of 2.
Invariant NoCardTwice() {
    return {"one card per item and warehouse",
            "SELECT IdLabel, IdSection, COUNT(*) FROM Kart GROUP BY 1, 2 HAVING COUNT(*) > 1"};
}

Invariant NoRowWithoutItsDocument() {
    return {"every document row has its document",
            "SELECT d.Id, d.IdDoc FROM Doc d WHERE NOT EXISTS (SELECT 1 FROM Main m WHERE m.Id = d.IdDoc)"};
}

// The comparison is strict: with MinDate 01.04.2024 a posted document of 31.03 is reported and one
// of 01.04 is not. Drafts may stay. The 22 is the type that Basics inserts and names in
// IDTYPEOPERREST, so the three places must agree.
Invariant NoDocumentOfTheClosedDays() {
    // The balances the closing writes have the object of the opening
    // balances on a side (the goods' dated the last closed day, the open
    // documents of counterparties their own dates).
    return {"no posted document stays in the closed days",
            "SELECT m.Id, m.NDoc, m.DateDoc, m.Status FROM Main m, Setting s WHERE m.DateDoc < s.MinDate AND "
            "m.Status > 0 AND m.IdType1 <> 22 AND m.IdType2 <> 22"};
}

Invariant NoDocumentArchivedTwice() {
    return {"a document is archived once",
            "SELECT IdBeforeArc, COUNT(*) FROM Arc_Main GROUP BY 1 HAVING COUNT(*) > 1"};
}

// Without a successful closing the COALESCE falls back to 01.01.2024, the start that Basics sets.
// Records with an error or without DateEnd don't count, and of two with the same DateEnd the
// higher Id wins.
Invariant PeriodStartIsTheLastClosing() {
    return {"the period starts where the last closing that succeeded closed it",
            "SELECT s.MinDate FROM Setting s WHERE s.MinDate <> COALESCE((SELECT FIRST 1 a.NewSeasonDate FROM "
            "Arc_SeasonList a WHERE a.IsError = 0 AND a.DateEnd IS NOT NULL ORDER BY a.DateEnd DESC, a.Id DESC), "
            "'01.01.2024')"};
}

std::vector<std::string> FailedRunsSayWhy(RaceEnterprise&, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    for (const RunReport& r : Runs)
        if (!r.Killed && r.Exit && !r.Succeeded() && !r.Said("ОШИБКА"))
            out.push_back(r.Writer + " failed without saying why");
    return out;
}

std::vector<std::string> PostingRunsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    for (const RunReport& r : Runs) {
        if (r.Killed || !r.Exit) continue;
        if (!r.Succeeded()) {
            if (!r.Said("ОШИБКА")) out.push_back(r.Writer + " failed without saying why");
            continue;
        }
        // The word is looked for anywhere in the writer's name, so "posting run of new documents"
        // is held to this check as well.
        if (r.Writer.find("posting") == std::string::npos) continue;
        // The count is taken when the check is called, over Main alone, and any number but zero is
        // a finding.
        if (const int64_t left = E.Count("SELECT COUNT(*) FROM Main WHERE Id >= :F AND Status = 0",
                                         {{"F", qx::db::Value(kFirstDraft)}}))
            out.push_back(r.Writer + " said done, yet " + std::to_string(left) + " drafts of the set are left");
    }
    return out;
}

std::vector<std::string> ClosingAndNewDocumentsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    bool closed = false;
    // A closing killed may have committed before it died (killed on its way
    // out): its record then says done, as much as one said to the user.
    int64_t saidDone = 0, killed = 0;
    // A killed closing is counted before the skip below it, because the comparison of the records
    // needs that number even though nothing else is asked of a killed run.
    for (const RunReport& r : Runs) {
        if (r.Killed && r.Writer.find("closing") != std::string::npos) ++killed;
        if (r.Killed || !r.Exit) continue;
        if (!r.Succeeded()) {
            if (!r.Said("ОШИБКА")) out.push_back(r.Writer + " failed without saying why");
            continue;
        }
        if (r.Writer.find("closing") != std::string::npos) {
            closed = true;
            ++saidDone;
            // Exactly one Setting row must hold the new date, so a missing row is reported just
            // like an unmoved start.
            if (E.Count("SELECT COUNT(*) FROM Setting WHERE MinDate = '01.04.2024'") != 1)
                out.push_back(r.Writer + " said done, yet the period start did not move");
        } else if (r.Writer == kNewDocumentsRun) {
            // Its documents are posted, in Main or in the archive.
            const int64_t made =
                E.Count("SELECT COUNT(*) FROM Main WHERE NDoc STARTING WITH 'P-' AND Status = 1") +
                E.Count("SELECT COUNT(*) FROM Arc_Main WHERE NDoc STARTING WITH 'P-'");
            // A killed run's documents posted before it died stay beside
            // those of its rerun.
            if (made < NewDocumentsOfARun())
                out.push_back(r.Writer + " said done, yet " + std::to_string(made) + " of its " +
                              std::to_string(NewDocumentsOfARun()) + " documents are posted");
        }
    }
    const int64_t recorded =
        E.Count("SELECT COUNT(*) FROM Arc_SeasonList WHERE IsError = 0 AND NewSeasonDate = '01.04.2024'");
    // Each killed closing widens the allowed range by one. With one said done and one killed, 1 or
    // 2 records agree, while 0 or 3 are reported. With none killed the numbers must be equal, so a
    // closing that failed yet left a record marked as successful is found too.
    if (recorded < saidDone || recorded > saidDone + killed)
        out.push_back(std::to_string(saidDone) + " closings said done and " + std::to_string(killed) +
                      " were killed, yet " + std::to_string(recorded) + " are recorded done");
    // Asked only when no closing succeeded and none was killed, since a killed one may have moved
    // the start. A closing that failed must have left it at 01.01.2024.
    if (!closed && killed == 0 && E.Count("SELECT COUNT(*) FROM Setting WHERE MinDate = '01.01.2024'") != 1)
        out.push_back("no closing said done, yet the period start moved");
    return out;
}

} // namespace qx::races::shop
