// A saved cash draft split by the owners of its goods, on Firebird.

#include "documents/DocSplitByOwner.h"
#include "documents/DocumentSettings.h"

#include "DocumentsFixture.h"

#include <string>

namespace {

// Splits document 1 in a real database and checks which document each goods row, total and cell
// record ends up in. The suite setup adds goods of owners 0, 7 and 9 and a payment kind bound to
// subject 42; SetUp then rebuilds document 1 before each test, and the tests add its rows. One
// test walks through successful splits, the other forces an error midway and expects nothing to
// have changed.
class DocSplitByOwnerTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Moves (Id, Name, CalcNDS, TypeMove, Status) VALUES (5, 'Продажа', 1, '-', 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status, IdOwner) VALUES (1, '1', 'Свой', 20, 0, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status, IdOwner) VALUES (2, '2', 'Седьмого', 20, 0, 7)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status, IdOwner) VALUES (3, '3', 'Девятого', 10, 0, 9)",
            "INSERT INTO RESTAURANT_STATIONS (Id, Computername) VALUES (1, 'kassa-1')",
            "INSERT INTO KKM_PAYLISTBYSTATIONS (Id, IdPay, IdStation, IdSubject) VALUES (1, 3, 1, 42)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // The station row holds 'kassa-1', which differs only in case, and the payment case still
        // expects that station's subject 42.
        user.ComputerName = "KASSA-1";
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("UPDATE Setting SET DateActual = NULL, MinDate = NULL");
        // New documents are numbered from 101, clear of document 1.
        exec("SET GENERATOR MAIN TO 100");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, IdSpr1, IdSpr2, Status, Summa, CountRow) "
             "VALUES (1, '01.03.2024', '77', 5, 10, 20, 0, 54, 4)");
    }
    static void row(int Id, int IdLabel, double Kol, double Cena) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Id, 1, :L, :K, :C, :S)",
             {{"Id", Id}, {"L", IdLabel}, {"K", Kol}, {"C", Cena}, {"S", Kol * Cena}});
    }
    // Documents as "Id:IdSubject:NDoc:Summa:rows" in Id order.
    static std::string documents() {
        // COALESCE is needed because joining NULL with || gives NULL, and LIST would then drop the
        // whole document. The date filter also means a new document is seen only if it carries the
        // date of document 1.
        return value("SELECT LIST(r, ' ') FROM (SELECT m.Id || ':' || COALESCE(m.IdSubject, 0) || ':' || "
                     "TRIM(m.NDoc) || ':' || CAST(m.Summa AS NUMERIC(9,2)) || ':' || "
                     "COALESCE((SELECT LIST(d.Id, ',') FROM Doc d WHERE d.IdDoc = m.Id), '') AS r "
                     "FROM Main m WHERE m.DateDoc = '01.03.2024' ORDER BY m.Id)")
            .asString();
    }
};

TEST_F(DocSplitByOwnerTest, OneDocumentPerOwnerOfTheGoods) {
    const struct {
        const char* name;
        std::vector<int> labels;  // rows 11, 12, ... of 1.00 x 10.00 each
        bool byPayment;
        const char* payList;
        const char* pairs;  // "N" stands for the first new id
        const char* documents;
        const char* cellDoc;  // where the cell record of row 12 ends up
    } cases[] = {
        {"two owners besides the own goods", {1, 2, 3, 2}, false, "", "1=0;N=7;N+1=9",
         "1:0:77:10.00:11 N:7:77:20.00:12,14 N+1:9:77:10.00:13", "N"},
        {"one owner: nothing to split", {2, 2}, false, "", "1=7", "1:7:77:20.00:11,12", "1"},
        {"own goods only stay", {1}, false, "", "1=0", "1:0:77:10.00:11", "1"},
        {"a payment kind bound to a subject assigns the whole document", {1, 2, 3}, true, "2, 3", "1=42",
         "1:42:77:30.00:11,12,13", "1"},
        {"a payment kind bound to nothing here splits by goods", {2, 3}, true, "2", "1=7;N=9",
         "1:7:77:10.00:11 N:9:77:10.00:12", "N"},
    };
    // SetUp runs once per test, not per case, so rows, cell records, extra documents and the
    // header are reset here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Doc");
        exec("DELETE FROM DocByCell");
        // The cell record refers to row 12 and has to follow it: in the first case that row
        // belongs to owner 7 and moves to the first new document.
        exec("INSERT INTO DocByCell (Id, IdDoc, IdRowDoc, IdLabel, Kol) VALUES (1, 1, 12, 2, 1)");
        exec("DELETE FROM Main WHERE Id <> 1");
        exec("UPDATE Main SET IdSubject = NULL, Summa = 0 WHERE Id = 1");
        int id = 11;
        for (int label : c.labels) row(id++, label, 1, 10);
        shop->Service<TDocumentSettings>().isControlSubjectByKKMPay = c.byPayment;
        // GEN_ID with step 0 reads the generator without advancing it, so adding one gives the
        // first new id even after earlier cases have used some.
        const int next = static_cast<int>(value("SELECT GEN_ID(MAIN, 0) FROM RDB$DATABASE").asInt64()) + 1;
        auto expand = [&](std::string s) {
            // "N+1" has to be replaced before "N". With next at 101, "N=7;N+1=9" becomes
            // "101=7;102=9"; in the opposite order the second part would turn into "101+1=9".
            for (const auto& [from, to] : {std::pair<std::string, int>{"N+1", next + 1}, {"N", next}})
                for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), std::to_string(to));
            return s;
        };
        std::string pairs, error;
        ASSERT_TRUE(doc().SplitDocBySubject(1, pairs, c.payList, error)) << error;
        // Document 1 keeps the rows of owner 0 if it has any. Otherwise an owner takes it over, as
        // labels 2 and 3 give "1=7;N=9".
        EXPECT_EQ(pairs, expand(c.pairs));
        EXPECT_EQ(documents(), expand(c.documents));
        EXPECT_EQ(value("SELECT IdDoc FROM DocByCell WHERE Id = 1").asString(), expand(c.cellDoc));
    }
    // Only "12=3" and " 40=0" count as pairs: a leading space and a zero subject are accepted,
    // while text without "=" and a zero document id are dropped.
    const auto parsed = ParseSplitPairs("12=3; 40=0;x;0=1");
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1], std::make_pair(40, 0));
}

TEST_F(DocSplitByOwnerTest, AFailureLeavesTheDocumentWhole) {
    // Three different owners make sure that rows have to move, which sets off the trigger below.
    row(11, 1, 1, 10);
    row(12, 2, 1, 10);
    row(13, 3, 1, 10);
    exec("UPDATE Main SET IdSubject = 5 WHERE Id = 1");
    // Rows refuse to move to another document.
    exec("CREATE TRIGGER Doc_NoMove FOR Doc BEFORE UPDATE AS BEGIN "
         "IF (NEW.IdDoc <> OLD.IdDoc) THEN NEW.Kol = 1 / 0; END");
    std::string pairs, error;
    const bool ok = doc().SplitDocBySubject(1, pairs, "", error);
    // The trigger would outlive this test and break later splits, so it is dropped before any
    // check.
    exec("DROP TRIGGER Doc_NoMove");
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("Ошибка при разделении документа"), std::string::npos) << error;
    EXPECT_NE(error.find("divide by zero"), std::string::npos) << error;
    // Even on failure the pairs are filled, naming document 1 with the subject it had before.
    EXPECT_EQ(pairs, "1=5");
    // The total of 54 from SetUp, not the 30 its rows add up to, shows that the header was left
    // alone too.
    EXPECT_EQ(documents(), "1:5:77:54.00:11,12,13");
    // A failed split must also end its transaction, or later work on this connection would run
    // inside it.
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

} // namespace
