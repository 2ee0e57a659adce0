// The archive and the purges of a real closing on the program's database:
// what the archive holds, what the deletion of the old period leaves (by the
// stored procedure and by the statements alike), the purges of the cost,
// payment and action tables, and a failure midway that leaves everything.

#include "closing/SeasonClosingFixture.h"
#include "closing/SeasonClosingSchema.h"
#include "core/data/SelectRows.h"
#include "core/data/qxSqlConnection.h"

#include <algorithm>

namespace {

const char* const kChildTables[] = {"Doc_Z", "Doc", "DocByCell", "MoveByCell", "ModelCalcValue", "DocAction",
                                    "CenaAction", "BaseAction", "UserConnection", "ChangeCena_R", "ChangeCena_H",
                                    "Revision_R", "Revision", "Del_Main", "PlatByDoc", "CalcSum0", "CalcSum1",
                                    "Arc_ModelCalcValue", "Arc_Doc", "Arc_Main", "Kart"};

// The tables the deletion of the old period touches.
const char* const kDeletedTables[] = {"Main", "Doc", "Doc_Z", "DocByCell", "ModelCalcValue", "DocAction", "CenaAction",
                                      "BaseAction", "UserConnection", "ChangeCena_H", "ChangeCena_R", "Revision",
                                      "Revision_R", "Kart"};

class ShopSeasonClosingArchiveTest : public SeasonClosingFixture {
protected:
    static void SetUpTestSuite() {
        SeasonClosingFixture::SetUpTestSuite();
        // As the start of the program does.
        EnsureArchiveColumns(conn->Attachment());
    }
    void SetUp() override {
        for (const char* t : kChildTables) exec(std::string("DELETE FROM ") + t);
        SeasonClosingFixture::SetUp();
    }
    void TearDown() override {
        exec("DELETE FROM Doc_Z");
        exec("DELETE FROM Doc");
        SeasonClosingFixture::TearDown();
    }

    static void row(int Id, int IdDoc, double Kol, const char* Prim = nullptr) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, KolOutSeb, Prim) VALUES (:Id, :IdDoc, 7, :Kol, "
             "12.5, :S, 1, :Prim)",
             {{"Id", qx::db::Value(Id)},
              {"IdDoc", qx::db::Value(IdDoc)},
              {"Kol", qx::db::Value(Kol)},
              {"S", qx::db::Value(Kol * 12.5)},
              {"Prim", Prim ? qx::db::Value(std::string(Prim)) : qx::db::Value::null()}});
    }
    static void cell(int Id, int IdDoc, int IdDocMove = 0) {
        exec("INSERT INTO DocByCell (Id, IdDoc, IdDocMove, IdLabel, Kol) VALUES (:Id, :IdDoc, :Move, 7, 1)",
             {{"Id", qx::db::Value(Id)},
              {"IdDoc", IdDoc ? qx::db::Value(IdDoc) : qx::db::Value::null()},
              {"Move", IdDocMove ? qx::db::Value(IdDocMove) : qx::db::Value::null()}});
    }
    static void modelValue(int Id, int IdMain, const char* Name, double V) {
        exec("INSERT INTO ModelCalcValue (Id, IdMain, IdModelCalc, IdDoc, ParamName, ParamValue, IsManualChange) "
             "VALUES (:Id, :IdMain, 1, 0, :N, :V, 1)",
             {{"Id", qx::db::Value(Id)},
              {"IdMain", qx::db::Value(IdMain)},
              {"N", qx::db::Value(std::string(Name))},
              {"V", qx::db::Value(V)}});
    }
    static void action(int IdDoc, const char* Table, const char* Date) {
        exec("INSERT INTO DocAction (IdDoc, TableName, IdAction, DateAction) VALUES (:IdDoc, :T, 1, :D)",
             {{"IdDoc", qx::db::Value(IdDoc)},
              {"T", qx::db::Value(std::string(Table))},
              {"D", qx::db::Value(std::string(Date))}});
    }

    // An old period with everything that hangs on it, and a new one: two old
    // documents, one of the new period (Id 3), one entered late with an old
    // date (Id 4), an old document without a kind (Id 5); moves between
    // cells, revaluations and stocktakings on both sides of the date.
    void fill() {
        document(1, "10.03.2024", 1, 20, 201);
        document(2, "11.03.2024", 1, 20, 201);
        document(3, "05.04.2024", 1, 20, 201);
        document(4, "20.03.2024", 1, 20, 201);
        document(5, "21.03.2024", 1, 22, 0, 21, 0, 0);
        row(11, 1, 2, "первая");
        row(12, 1, 3);
        row(21, 2, 1);
        row(31, 3, 4);
        row(41, 4, 5);
        exec("INSERT INTO Doc_Z (Id, IdDoc, Summa) VALUES (1, 1, 3)");
        exec("INSERT INTO Doc_Z (Id, IdDoc, Summa) VALUES (4, 4, 3)");
        exec("INSERT INTO Doc_Z (Id, IdDoc, Summa) VALUES (3, 3, 3)");
        for (int d : {1, 2, 3, 4}) cell(100 + d, d);
        exec("INSERT INTO MoveByCell (Id, DateDoc) VALUES (1, '15.03.2024')");
        exec("INSERT INTO MoveByCell (Id, DateDoc) VALUES (2, '15.04.2024')");
        cell(201, 0, 1);
        cell(202, 0, 2);
        modelValue(1, 1, "P1", 1.5);
        modelValue(2, 3, "P1", 2);
        modelValue(3, 4, "P1", 3);
        modelValue(4, 5, "P2", 4);
        action(1, "MAIN", "10.03.2024");
        action(3, "MAIN", "05.04.2024");
        action(4, "MAIN", "06.04.2024");
        action(9, "SPR", "01.03.2024");
        action(9, "SPR", "01.05.2024");
        exec("INSERT INTO CenaAction (IdLabel, DateAction) VALUES (7, '01.03.2024')");
        exec("INSERT INTO CenaAction (IdLabel, DateAction) VALUES (8, '01.05.2024')");
        exec("INSERT INTO BaseAction (Id, DateAction) VALUES (1, '01.03.2024')");
        exec("INSERT INTO BaseAction (Id, DateAction) VALUES (2, '01.05.2024')");
        exec("INSERT INTO UserConnection (Id, DateBegin) VALUES (1, '01.03.2024')");
        exec("INSERT INTO UserConnection (Id, DateBegin) VALUES (2, '01.05.2024')");
        exec("INSERT INTO ChangeCena_H (Id, DateDoc) VALUES (1, '01.03.2024')");
        exec("INSERT INTO ChangeCena_H (Id, DateDoc) VALUES (2, '01.05.2024')");
        exec("INSERT INTO ChangeCena_H (Id, DateDoc) VALUES (3, '02.03.2024')");
        for (int h : {1, 2, 3}) {
            exec("INSERT INTO ChangeCena_R (Id, IdDoc) VALUES (:Id, :H)", {{"Id", qx::db::Value(h * 10)}, {"H", qx::db::Value(h)}});
        }
        exec("INSERT INTO Revision (Id, DateDoc) VALUES (1, '01.03.2024')");
        exec("INSERT INTO Revision (Id, DateDoc) VALUES (2, '01.05.2024')");
        exec("INSERT INTO Revision_R (Id, IdRev) VALUES (1, 1)");
        exec("INSERT INTO Revision_R (Id, IdRev) VALUES (2, 2)");
        exec("INSERT INTO Kart (Id, IdSection, IdLabel, Kol0, KolTek) VALUES (1, 201, 7, 5, 5)");
    }
    void clear() {
        for (const char* t : kChildTables) exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM Main");
    }

    // The rows of a table as text, sorted: two tables are equal when their
    // snapshots are.
    static Lines snapshot(const char* Table) {
        Lines out;
        for (const auto& r : SelectRows(MainConnectionName, std::string("SELECT * FROM ") + Table).Rows) {
            std::string line;
            for (const qx::db::Value& v : r) line += (v.isNull() ? std::string("<null>") : v.asString()) + "|";
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<int> ids(const std::string& Sql) {
        std::vector<int> out;
        for (const auto& r : SelectRows(MainConnectionName, Sql).Rows) out.push_back(static_cast<int>(r[0].asInt64()));
        return out;
    }

    // The closing's object for the writing steps of a run on 01.04.2024.
    std::unique_ptr<TShopSeasonClosing> writer(bool Procedure) {
        auto c = closing(false);
        c->NewSeasonDate = date(2024, 4, 1);
        c->UseProcedureForDelete = Procedure;
        return c;
    }
    bool deleteDocs(TShopSeasonClosing& c) {
        std::string error;
        c.StartDatabaseTransaction();
        const bool ok = c.DeleteDocsFromBase(error);
        c.CommitDatabaseTransaction();
        return ok && error.empty();
    }
};

TEST_F(ShopSeasonClosingArchiveTest, TheProgramSchemaMakesTheProcedureAndACompleteArchive) {
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$procedures WHERE rdb$procedure_name = 'SEASONCLOSEDELETEDOC'"), 1);
    for (const char* g : {"ARC_MAIN", "ARC_DOC", "ARC_MODELCALCVALUE"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name = '") + g + "'"), 1);
    EXPECT_TRUE(schema::archiveColumnsSchema(conn->Attachment()).tables.empty());
    // A column Main and one Doc gained reach the archive with the next upgrade.
    exec("ALTER TABLE Main ADD ArcTestNote VARCHAR(30)");
    exec("ALTER TABLE Doc ADD ArcTestKol DOUBLE PRECISION");
    const schema::Unit missing = schema::archiveColumnsSchema(conn->Attachment());
    ASSERT_EQ(missing.tables.size(), 2u);
    EXPECT_EQ(missing.tables[0].name, "ARC_MAIN");
    EXPECT_EQ(missing.tables[0].columns[0].name, "ARCTESTNOTE");
    EXPECT_EQ(missing.tables[0].columns[0].type, "VARCHAR(30) CHARACTER SET WIN1251");
    EXPECT_EQ(missing.tables[1].columns[0].type, "DOUBLE PRECISION");
    EnsureArchiveColumns(conn->Attachment());
    EXPECT_TRUE(schema::archiveColumnsSchema(conn->Attachment()).tables.empty());
    // The archive keeps them.
    document(1, "10.03.2024", 1, 20, 201);
    exec("UPDATE Main SET ArcTestNote = 'пометка' WHERE Id = 1");
    row(11, 1, 2);
    exec("UPDATE Doc SET ArcTestKol = 2.5 WHERE Id = 11");
    auto c = writer(false);
    c->IdArcPeriod = 77;
    std::string error;
    ASSERT_TRUE(c->WriteDocsToArchive(error)) << error;
    EXPECT_EQ(value("SELECT ArcTestNote FROM Arc_Main WHERE IdBeforeArc = 1").asString(), "пометка");
    EXPECT_EQ(value("SELECT ArcTestKol FROM Arc_Doc WHERE IdBeforeArc = 11").asDouble(), 2.5);
}

TEST_F(ShopSeasonClosingArchiveTest, TheArchiveHoldsExactlyTheFormerRowsAndTheModelValuesOfEveryDocument) {
    fill();
    exec("UPDATE Main SET SummaNDS = NULL, NDoc = '' WHERE Id = 1");
    // The columns both tables have, in Doc's order.
    std::string columns;
    for (const TCatalogueField& f : CatalogueFields(*conn, "DOC")) {
        const std::string n = f.Name;
        if (n != "ID" && n != "IDDOC") columns += (columns.empty() ? "" : ", ") + std::string("d.") + n;
    }
    auto rowsOf = [&](const std::string& From) {
        Lines out;
        for (const auto& r : SelectRows(MainConnectionName, "SELECT " + columns + " " + From).Rows) {
            std::string line;
            for (const qx::db::Value& v : r) line += (v.isNull() ? std::string("<null>") : v.asString()) + "|";
            out.push_back(line);
        }
        return out;
    };
    const Lines before = rowsOf("FROM Doc d WHERE d.IdDoc = 1 ORDER BY d.Id");
    ASSERT_EQ(before.size(), 2u);

    auto c = writer(false);
    c->IdArcPeriod = 41;
    std::string error;
    c->StartDatabaseTransaction();
    ASSERT_TRUE(c->WriteDocsToArchive(error)) << error;
    c->CommitDatabaseTransaction();

    EXPECT_EQ(rowsOf("FROM Arc_Doc d JOIN Arc_Main a ON d.IdDoc = a.Id WHERE a.IdBeforeArc = 1 ORDER BY d.IdBeforeArc"),
              before);
    EXPECT_EQ(ids("SELECT d.IdBeforeArc FROM Arc_Doc d JOIN Arc_Main a ON d.IdDoc = a.Id WHERE a.IdBeforeArc = 1 "
                  "ORDER BY 1"),
              (std::vector<int>{11, 12}));
    // Every old document, none of the new period; each under the run.
    EXPECT_EQ(ids("SELECT IdBeforeArc FROM Arc_Main WHERE IdArcPeriod = 41 ORDER BY 1"),
              (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Arc_Doc"), 4);
    // The header column by column, its empty number as 0.
    EXPECT_EQ(value("SELECT SummaNDS FROM Arc_Main WHERE IdBeforeArc = 1").asDouble(), 0.0);
    EXPECT_EQ(value("SELECT Summa FROM Arc_Main WHERE IdBeforeArc = 1").asDouble(), 10.0);
    EXPECT_EQ(value("SELECT IdSpr1 FROM Arc_Main WHERE IdBeforeArc = 2").asInt64(), 201);
    // The model values of the goods documents and of the one without a kind,
    // which has no rows.
    const TSelectedRows model = SelectRows(
        MainConnectionName,
        "SELECT v.IdMainBeforeArc, v.ParamName, v.ParamValue, v.IsManualChange, v.IdArcPeriod FROM Arc_ModelCalcValue v "
        "JOIN Arc_Main a ON a.Id = v.IdMain AND a.IdBeforeArc = v.IdMainBeforeArc ORDER BY v.IdMainBeforeArc");
    ASSERT_EQ(model.Rows.size(), 3u);
    EXPECT_EQ(model.Rows[0][0].asInt64(), 1);
    EXPECT_EQ(model.Rows[1][0].asInt64(), 4);
    EXPECT_EQ(model.Rows[2][0].asInt64(), 5);
    EXPECT_EQ(model.Rows[2][1].asString(), "P2");
    EXPECT_EQ(model.Rows[2][2].asDouble(), 4.0);
    EXPECT_EQ(model.Rows[2][3].asInt64(), 1);
    EXPECT_EQ(model.Rows[2][4].asInt64(), 41);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Arc_Doc d JOIN Arc_Main a ON d.IdDoc = a.Id WHERE a.IdBeforeArc = 5"), 0);
    // Nothing left the database yet.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 5);
}

TEST_F(ShopSeasonClosingArchiveTest, NoDocumentFromTheNewDateOnEmptiesTheDocumentTables) {
    for (bool procedure : {false, true}) {
        clear();
        fill();
        exec("DELETE FROM Doc_Z WHERE IdDoc = 3");
        exec("DELETE FROM Doc WHERE IdDoc = 3");
        exec("DELETE FROM Main WHERE Id = 3");
        shop->UseKartByCell = true;
        auto c = writer(procedure);
        ASSERT_TRUE(deleteDocs(*c)) << procedure;
        for (const char* t : {"Main", "Doc", "Doc_Z", "ModelCalcValue"})
            EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t), 0) << t << " " << procedure;
        // The cells of documents go; those of the move of the new period stay.
        EXPECT_EQ(ids("SELECT Id FROM DocByCell"), (std::vector<int>{202})) << procedure;
        EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'MAIN'"), 0) << procedure;
        EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), 1) << procedure;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Kart WHERE Kol0 <> 0"), 0) << procedure;
    }
}

TEST_F(ShopSeasonClosingArchiveTest, ALateDocumentWithAnOldDateGoesWithItsRowsCellsAndModelValues) {
    for (bool procedure : {false, true}) {
        clear();
        fill();
        shop->UseKartByCell = true;
        auto c = writer(procedure);
        ASSERT_TRUE(deleteDocs(*c)) << procedure;
        EXPECT_EQ(ids("SELECT Id FROM Main"), (std::vector<int>{3})) << procedure;
        EXPECT_EQ(ids("SELECT Id FROM Doc"), (std::vector<int>{31})) << procedure;
        EXPECT_EQ(ids("SELECT Id FROM Doc_Z"), (std::vector<int>{3})) << procedure;
        EXPECT_EQ(ids("SELECT Id FROM DocByCell ORDER BY Id"), (std::vector<int>{103, 202})) << procedure;
        EXPECT_EQ(ids("SELECT IdMain FROM ModelCalcValue"), (std::vector<int>{3})) << procedure;
        // The log of the new period's documents and of other tables stays.
        EXPECT_EQ(ids("SELECT IdDoc FROM DocAction ORDER BY IdDoc"), (std::vector<int>{3, 4, 9})) << procedure;
        EXPECT_EQ(ids("SELECT Id FROM ChangeCena_R ORDER BY Id"), (std::vector<int>{20})) << procedure;
        EXPECT_EQ(ids("SELECT Id FROM ChangeCena_H"), (std::vector<int>{2})) << procedure;
        EXPECT_EQ(ids("SELECT Id FROM Revision_R"), (std::vector<int>{2})) << procedure;
        EXPECT_EQ(ids("SELECT Id FROM Revision"), (std::vector<int>{2})) << procedure;
        for (const char* t : {"CenaAction", "BaseAction", "UserConnection"})
            EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t), 1) << t << " " << procedure;
    }
}

// Deleting by statements says what it deletes: the moves between cells on
// a line of their own, then the revaluations and the stocktakings in place
// of the first line; the late documents repaint every 1000.
TEST_F(ShopSeasonClosingArchiveTest, TheDeletionByStatementsShowsItsStepsInTheProgressWindow) {
    clear();
    fill();
    shop->UseKartByCell = true;
    auto c = writer(false);
    c->Progress().SetLines({"Удаление документов прошлого периода из БД", "другая строка"});
    Lines said;
    c->OnProgressLine = [&](const std::string& Line) { said.push_back(Line); };
    ASSERT_TRUE(deleteDocs(*c));
    EXPECT_EQ(said, (Lines{"Удаление документов перемещения между ячейками", "Удаление переоценок", "Удаление ревизий"}));
    ASSERT_FALSE(c->Progress().Lines().empty());
    EXPECT_EQ(c->Progress().Lines().front(), "Удаление ревизий");
    EXPECT_EQ(c->Progress().StepPositionRefresh(), 1000);
}

TEST_F(ShopSeasonClosingArchiveTest, TheProcedureAndTheStatementsLeaveTheSameTables) {
    for (bool cells : {true, false}) {
        std::vector<Lines> byStatements, byProcedure;
        for (bool procedure : {false, true}) {
            clear();
            fill();
            shop->UseKartByCell = cells;
            auto c = writer(procedure);
            ASSERT_TRUE(deleteDocs(*c));
            for (const char* t : kDeletedTables) (procedure ? byProcedure : byStatements).push_back(snapshot(t));
        }
        for (size_t i = 0; i < byStatements.size(); ++i)
            EXPECT_EQ(byStatements[i], byProcedure[i]) << kDeletedTables[i] << " cells " << cells;
        // Without cells in use the cells of the old documents are left alone.
        EXPECT_EQ(byStatements[3].size(), cells ? 2u : 6u);
    }
}

TEST_F(ShopSeasonClosingArchiveTest, TheCostTableKeepsWhatReachesIntoTheNewPeriodOnlyWhenAsked) {
    for (bool save : {true, false}) {
        clear();
        document(3, "05.04.2024", 1, 20, 201);
        row(31, 3, 4);
        exec("UPDATE Doc SET KolOutSeb = 3");
        exec("INSERT INTO CalcSum0 (Id, IdDocIn, DateDocIn, IdDocOut, DateDocOut, Kol) VALUES "
             "(1, 1, '01.03.2024', 2, '02.03.2024', 1)");
        exec("INSERT INTO CalcSum0 (Id, IdDocIn, DateDocIn, IdDocOut, DateDocOut, Kol) VALUES "
             "(2, 1, '01.03.2024', 3, '05.04.2024', 1)");
        exec("INSERT INTO CalcSum1 (Id, IdLabel, DateCalc) VALUES (1, 7, '31.03.2024')");
        exec("INSERT INTO CalcSum1 (Id, IdLabel, DateCalc) VALUES (2, 7, '01.04.2024')");
        auto c = writer(false);
        c->SaveCalcSum0 = save;
        std::string error;
        EXPECT_TRUE(c->Delete_CalcSum0(error));
        EXPECT_TRUE(c->Delete_CalcSum1(error));
        EXPECT_EQ(ids("SELECT Id FROM CalcSum0"), save ? std::vector<int>{2} : std::vector<int>{}) << save;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Doc WHERE KolOutSeb <> 0"), save ? 1 : 0) << save;
        EXPECT_EQ(ids("SELECT Id FROM CalcSum1"), (std::vector<int>{2})) << save;
    }
}

TEST_F(ShopSeasonClosingArchiveTest, LinksAndLogEntriesOfDeletedDocumentsGo) {
    fill();
    // A payment of the old period paid a document that stays; another
    // payment and its document both stay.
    document(6, "06.04.2024", 1, 21, 0, 20, 201);
    exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc) VALUES (1, 2, 3)");
    exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc) VALUES (2, 6, 3)");
    exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc) VALUES (3, 6, 1)");
    exec("INSERT INTO Del_Main (Id, DateDoc) VALUES (50, '01.03.2024')");
    exec("INSERT INTO Del_Main (Id, DateDoc) VALUES (51, '01.05.2024')");
    action(50, "MAIN", "02.05.2024");
    action(51, "MAIN", "02.05.2024");
    action(60, "MAIN", "02.05.2024");
    auto c = writer(false);
    // Each step called alone (as a script may) runs in a transaction of its own.
    std::string error;
    for (int step : {10, 11, 19, 22}) ASSERT_TRUE(c->RunStep(step, error)) << step << " " << error;
    EXPECT_EQ(ids("SELECT Id FROM PlatByDoc"), (std::vector<int>{2}));
    EXPECT_EQ(ids("SELECT Id FROM Del_Main"), (std::vector<int>{51}));
    // The log keeps the documents that are there or deleted in the new period.
    EXPECT_EQ(ids("SELECT IdDoc FROM DocAction WHERE TableName = 'MAIN' ORDER BY IdDoc"), (std::vector<int>{3, 51}));
}

TEST_F(ShopSeasonClosingArchiveTest, ARealRunArchivesAndPurgesOrOnAFailureLeavesEveryTableAsItWas) {
    fakeWorks();
    // The balances are not what this run is about.
    for (int n = 2; n <= 8; ++n) SeasonClosingStepWorks()[n] = [](TShopSeasonClosing&, std::string&) { return true; };
    fill();
    shop->UseKartByCell = true;
    std::vector<Lines> before;
    const char* const watched[] = {"Main", "Doc", "Doc_Z", "DocByCell", "ModelCalcValue", "DocAction", "Kart",
                                   "Arc_Main", "Arc_Doc", "Arc_ModelCalcValue", "Del_Main"};
    for (const char* t : watched) before.push_back(snapshot(t));
    // The deletion fails at its statement on the cells, after the archive
    // and the deletion of the rows.
    exec("CREATE TRIGGER ArcTest_Fail FOR DocByCell BEFORE DELETE AS DECLARE VARIABLE X INTEGER; BEGIN X = 1 / 0; END");
    {
        auto c = closing(false);
        c->Entries.LetStatus0DocInArc = true;
        c->UseProcedureForDelete = false;
        EXPECT_FALSE(c->RunClosing(date(2024, 4, 1)));
        EXPECT_EQ(count("SELECT COUNT(*) FROM Arc_SeasonList WHERE IsError = 1 AND DateEnd IS NOT NULL"), 1);
    }
    exec("DROP TRIGGER ArcTest_Fail");
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(snapshot(watched[i]), before[i]) << watched[i];
    EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 1, 1));

    // Without the failure the run goes through: the archive under the run,
    // the old period gone.
    auto c = closing(false);
    ASSERT_TRUE(c->RunClosing(date(2024, 4, 1))) << c->ErrorListText();
    EXPECT_EQ(ids("SELECT Id FROM Main"), (std::vector<int>{3}));
    EXPECT_EQ(ids("SELECT IdBeforeArc FROM Arc_Main WHERE IdArcPeriod = " + std::to_string(c->IdArcPeriod) +
                  " ORDER BY 1"),
              (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 4, 1));
}

// A document or a revaluation of the new period written on another
// workstation after the deletion read the smallest Ids that stay, under them
// (when none was there yet, or when it keeps an imported Id): the run is
// refused and keeps the rows; a second run deletes the old period and
// leaves them.
TEST_F(ShopSeasonClosingArchiveTest, ADocumentOfTheNewPeriodWrittenElsewhereDuringTheDeletionKeepsItsRows) {
    const struct {
        const char* name;
        bool laterThere;  // a document and a revaluation of the new period before the run
        bool procedure;
        int id;           // of the one written meanwhile
    } cases[] = {{"none of the new period yet", false, false, 30},
                 {"an imported Id under the new period's", true, false, 15},
                 {"none yet, by the procedure", false, true, 30},
                 {"an imported Id, by the procedure", true, true, 15}};
    fakeWorks();
    for (int n = 2; n <= 8; ++n) SeasonClosingStepWorks()[n] = [](TShopSeasonClosing&, std::string&) { return true; };
    SecondWorkstation second(*conn);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        clear();
        exec("DELETE FROM Arc_SeasonList");
        exec("DELETE FROM ProcessesList");
        exec("UPDATE Setting SET MinDate = '01.01.2024'");
        shop->MinDate = date(2024, 1, 1);
        document(1, "10.03.2024", 1, 20, 201);
        row(11, 1, 2);
        exec("INSERT INTO ChangeCena_H (Id, DateDoc) VALUES (1, '01.03.2024')");
        exec("INSERT INTO ChangeCena_R (Id, IdDoc) VALUES (10, 1)");
        if (k.laterThere) {
            document(20, "05.04.2024", 1, 20, 201);
            row(201, 20, 1);
            exec("INSERT INTO ChangeCena_H (Id, DateDoc) VALUES (20, '05.04.2024')");
            exec("INSERT INTO ChangeCena_R (Id, IdDoc) VALUES (200, 20)");
        }
        const qx::db::Value id(k.id);
        auto c = closing(false);
        c->Entries.LetStatus0DocInArc = true;
        c->UseProcedureForDelete = k.procedure;
        c->StepProbe = [&](std::string_view Step) {
            if (Step != "bound") return;
            for (const char* sql :
                 {"INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa) "
                  "VALUES (:Id, '01.04.2024', 'N', 20, 201, 21, 0, 15, 1, 20)",
                  "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Id * 10 + 1, :Id, 7, 1, 10, 10)",
                  "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Id * 10 + 2, :Id, 7, 1, 10, 10)",
                  "INSERT INTO ChangeCena_H (Id, DateDoc) VALUES (:Id, '01.04.2024')",
                  "INSERT INTO ChangeCena_R (Id, IdDoc) VALUES (:Id * 10 + 1, :Id)"})
                ExecStatement("SecondWorkstation", sql, {{"Id", id}});
        };
        EXPECT_FALSE(c->RunClosing(date(2024, 4, 1)));
        EXPECT_EQ(value("SELECT ErrorText FROM Arc_SeasonList WHERE IsError = 1").asString(), kNewPeriodDocumentAdded);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Doc WHERE IdDoc = " + std::to_string(k.id)), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ChangeCena_R WHERE IdDoc = " + std::to_string(k.id)), 1);
        EXPECT_EQ(ids("SELECT Id FROM Doc WHERE IdDoc = 1"), (std::vector<int>{11}));
        EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 1, 1));

        auto again = closing(false);
        again->Entries.LetStatus0DocInArc = true;
        again->UseProcedureForDelete = k.procedure;
        ASSERT_TRUE(again->RunClosing(date(2024, 4, 1))) << again->ErrorListText();
        EXPECT_EQ(count("SELECT COUNT(*) FROM Doc WHERE IdDoc = " + std::to_string(k.id)), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ChangeCena_R WHERE IdDoc = " + std::to_string(k.id)), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id = 1"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ChangeCena_R WHERE IdDoc = 1"), 0);
    }
}

} // namespace
