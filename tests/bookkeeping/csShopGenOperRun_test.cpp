// The entry generator's run: documents of a condition get the entries of
// their typical operations, their old generated entries replaced only
// where they changed, each document undone alone when it fails.

#include "bookkeeping/csShopGenOper.h"

#include "bookkeeping/BookkeepingReestr.h"
#include "documents/ReestrCommands.h"

#include "core/data/csViewQuery.h"
#include "documents/DocumentsFixture.h"
#include "documents/ShopDocPost.h"
#include "payments/PlatForming.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Runs the generator as a whole: a condition or a list of ids goes into GenOper, and the outcome
// is read back from BuhOper, Main.BuhState, the protocol and the list file. The suite's database
// holds the accounts, the object types and two typical operations, 1071 for a sale (41 to 62) and
// 1073 for a payment (62 to 51). SetUp empties the documents and writes the common settings again
// before each test. What it does not restore, such as Codop or BuhActualBySchet, a test has to put
// back itself.
class GenOperRunTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        db->exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook) VALUES (1001, '41', 'Склад', 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook, Type_Spr) VALUES (1002, '62', 'Покупатели', 0, 1, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (1011, 1002, 'K1', 'Покупатель')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (1021, 'Реализация', '-', 0)",
            "INSERT INTO BuhPlan (Id, Name) VALUES (1, 'Основной')",
            "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (1, 'Книга 1', 1, 0)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (1061, 1, '41', 'Товары', 1, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans, IsAnalitic, Analitic) "
            "VALUES (1062, 1, '62', 'Покупатели', 1, 1, 1, 1002)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (1063, 1, '90', 'Продажи', 1, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (1064, 1, '51', 'Банк', 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook) VALUES (1003, '51', 'Банк', 0, 1)",
            // A payment entered on the warehouse's document card: the
            // buyer on its first side, the bank on its second.
            "INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (1073, '62', '51', '01.01.2024', "
            "'31.12.2024')",
            "INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (1071, '41', '62', '01.01.2024', "
            "'31.12.2024')",
        });
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // The tests share one database, so what an earlier one left in these tables goes first;
        // entries and goods rows are deleted before the documents they refer to.
        for (const char* t : {"BuhOper", "Doc", "Main", "Codopa"}) exec(std::string("DELETE FROM ") + t);
        // A date of actuality left by a test that stopped early would refuse changes in the next
        // one.
        exec("UPDATE BuhBooks SET DateActual = NULL");
        // Row 1 sums the goods rows and takes its analytic from the customer's code: 600 + 400 =
        // 1000 for a sale made by addSale. Row 2 takes the header's sum instead, so a test can
        // change one entry without the other.
        exec("INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Dt_CodeF, Kt_Schet, Formula, NRound) "
             "VALUES (1, 1071, 'Реализация [MAIN.NDOC]', '62', 'KT_CODE', '90', 'DOC.SUMMA', 2)");
        exec("INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Formula, NRound) "
             "VALUES (2, 1071, 'Списание [MAIN.NDOC]', '90', '41', 'MAIN.SUMMA', 2)");
        // A payment has the customer on its first side, so the analytic is reached through IDSPR1.
        exec("INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Kt_CodeF, Formula, NRound) "
             "VALUES (3, 1073, 'Оплата [MAIN.NDOC]', '51', '62', 'MAIN.IDSPR1.CODE', 'MAIN.SUMMA', 2)");
        // The settings exist before the test sets them, as in a database in use.
        ASSERT_TRUE(gen().ReadSettings(settings));
        for (const auto& [key, value] : {std::pair{"UseBuhState", "Да"}, {"LookIdentityOper", "Нет"},
                                          {"CheckSchetsInOper", "Нет"}, {"MinStatusForGenOper", "1"},
                                          {"DoGenOperByInvoice", "Нет"}, {"GROUP_BY_DOC_ROW", "NDS"},
                                          {"SUM_DOC_ROW", "SUMMA"}, {"WriteDocActionInGenOper", "Нет"}})
            set(key, value);
        gen().ProtocolFileName = (dir.path() / "GO.prt").string();
        gen().ProtocolCaption = "-Генерация проводок";
        // Probes set by the tests capture local variables by reference, so one must not be called
        // after its own test has ended.
        gen().DocumentProbe = nullptr;
    }
    TcsShopGenOper& gen() { return shop->Service<TcsShopGenOper>(); }
    void set(const char* Key, const char* Value) {
        // The value is written and then read into the generator, so that the next run works with
        // it.
        ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", Key, Value, ""));
        ASSERT_TRUE(gen().ReadSettings(settings));
    }
    std::string protocol() const {
        std::ifstream in((dir.path() / "GO.prt").string());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A sale from the warehouse to customer K1 with two goods rows.
    static void addSale(int Id, const char* Date, int Status = 1, int IsInvoice = 0) {
        exec(std::string("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, IdSpr2, Status, Summa, IsInvoice, "
                         "BuhState, IdMoves) VALUES (:Id, :N, '") +
                 Date + "', 1001, 1002, 1011, :St, 1000, :Inv, 0, 1021)",
             {{"Id", Id}, {"N", "R" + std::to_string(Id)}, {"St", Status}, {"Inv", IsInvoice}});
        // Row ids are the document's id times ten plus one or two, so 1081 owns 10811 and 10812,
        // which the tests name directly. 600 + 400 equals the header's 1000, and the shared rate
        // 20 puts both rows into one group.
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, NDS) VALUES (:Id * 10 + 1, :Id, 0, 1, 600, 20)",
             {{"Id", Id}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, NDS) VALUES (:Id * 10 + 2, :Id, 0, 1, 400, 20)",
             {{"Id", Id}});
    }
    // "debit/analytic credit sum name" of the document's generated entries.
    static std::vector<std::string> entries(int IdDoc) {
        // Entries made by hand are left out. Sorting by name makes the index independent of the
        // order of writing: the sale (Реализация) is 0 and the write-off (Списание) is 1, until a
        // test renames one of them. The joins drop an entry whose account is not in the chart.
        const TSelectedRows rows = SelectRows(
            MainConnectionName,
            "SELECT d.Schet, o.DtAnalitic, k.Schet, o.Summa, o.Name, o.IdBook, o.DateOper FROM BuhOper o "
            "JOIN BuhPlanSchet d ON d.Id = o.DtSchet JOIN BuhPlanSchet k ON k.Id = o.KtSchet "
            "WHERE o.IdMain = :Id AND o.IsManual = 0 ORDER BY o.Name",
            {{"Id", IdDoc}});
        std::vector<std::string> out;
        for (const auto& r : rows.Rows)
            out.push_back(Trim(r[0].asString()) + "/" + r[1].asString() + " " + Trim(r[2].asString()) + " " +
                          Currency::fromRaw(r[3].asScaled4()).toFixed(2) + " " + Trim(r[4].asString()) + " book " +
                          r[5].asString() + " " + FormatDateTime("dd.mm.yyyy", r[6].asDateTime()));
        return out;
    }
    static int64_t buhState(int IdDoc) {
        // A null state reads as -1, so it cannot pass for 0, the state of a document whose entries
        // are not marked actual.
        return value("SELECT COALESCE(BuhState, -1) FROM Main WHERE Id = :Id", {{"Id", IdDoc}}).asInt64();
    }
    // Hand entries have negative ids in these tests and do not move this maximum, so an equal
    // value before and after a run shows that no new entry was written.
    static int64_t maxEntryId() { return value("SELECT COALESCE(MAX(Id), 0) FROM BuhOper").asInt64(); }

    qx::test::TempDir dir;
};

TEST_F(GenOperRunTest, ASaleGetsItsEntriesAndAnUnchangedOneIsLeftAlone) {
    addSale(1081, "01.07.2024");
    exec("INSERT INTO BuhOper (Id, IdMain, IdBook, DtSchet, KtSchet, Summa, IsManual, Name, DateOper) "
         "VALUES (-5, 1081, 1, 1061, 1063, 7, 1, 'Вручную', '01.07.2024')");
    std::vector<std::string> out;
    ASSERT_TRUE(gen().GenOper("(Main.Id = 1081)", nullptr, &out)) << protocol();
    const std::vector<std::string> expected{"62/1011 90 1000.00 Реализация R1081 book 1 01.07.2024",
                                            "90/0 41 1000.00 Списание R1081 book 1 01.07.2024"};
    EXPECT_EQ(entries(1081), expected);
    EXPECT_EQ(out, std::vector<std::string>{"1081"});
    EXPECT_EQ(buhState(1081), 1);
    // The entry made by hand stays through every run.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper WHERE Id = -5").asInt64(), 1);

    // Compared first: nothing changed, nothing is written again.
    set("LookIdentityOper", "Да");
    const int64_t last = maxEntryId();
    // Parameters are passed as name=value texts, and their names match without regard to case:
    // dat1 fills :Dat1. The protocol shows the condition in upper case with the values put in.
    std::vector<std::string> params{"dat1=01.07.2024", "dat2=31.07.2024"};
    ASSERT_TRUE(gen().GenOper("Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 ", &params, nullptr)) << protocol();
    EXPECT_EQ(maxEntryId(), last);
    EXPECT_NE(protocol().find("Генерация проводок по условию: (MAIN.DATEDOC >= 01.07.2024 AND MAIN.DATEDOC <= "
                              "31.07.2024 )\n"),
              std::string::npos)
        << protocol();
    EXPECT_NE(protocol().find("Обработано документов: 1\nиз них изменялись проводки: 0\n"), std::string::npos)
        << protocol();

    // A changed row changes one entry: the document's entries are replaced.
    exec("UPDATE Doc SET Summa = 700 WHERE Id = 10811");
    std::string error;
    ASSERT_TRUE(gen().GenOper({1081}, error)) << protocol();
    // The rows now add up to 700 + 400 = 1100, while the write-off still follows the header's
    // 1000.
    EXPECT_EQ(entries(1081)[0], "62/1011 90 1100.00 Реализация R1081 book 1 01.07.2024");
    EXPECT_GT(maxEntryId(), last);
    EXPECT_NE(protocol().find("из них изменялись проводки: 1\n"), std::string::npos) << protocol();
    EXPECT_EQ(buhState(1081), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper WHERE Id = -5").asInt64(), 1);
}

TEST_F(GenOperRunTest, ARunReadsTheHeaderColumnsItsFormulasName) {
    addSale(1081, "01.07.2024");
    exec("UPDATE Main SET Prim = 'срочно', Summa2 = 50 WHERE Id = 1081");
    exec("UPDATE Codopa SET NameOper = 'Списание [Main.Prim]', Formula = 'main.Summa2 * 2' WHERE Id = 2");
    // The comma added at the end lets the last column be searched like the others, and the one in
    // each pattern keeps a name from matching a longer one. Main.IDSPR1 is expected although 1081
    // is a sale: the payment's row 3 names it, so the columns come from the rows of both typical
    // operations. Main.ID and Main.DATEDOC are present without any formula naming them.
    const std::string columns = gen().RunHeaderColumns() + ",";
    for (const char* c : {"Main.ID,", "Main.DATEDOC,", "Main.PRIM,", "Main.SUMMA2,", "Main.IDSPR1,"})
        EXPECT_NE(columns.find(c), std::string::npos) << c << " in " << columns;
    EXPECT_EQ(columns.find("Main.SUMMAOPL,"), std::string::npos) << columns;
    std::string error;
    ASSERT_TRUE(gen().GenOper({1081}, error)) << protocol();
    EXPECT_EQ(entries(1081)[1], "90/0 41 100.00 Списание срочно book 1 01.07.2024");

    // "MAIN." before a text: a name made as the formula runs, so every
    // column is read, and the entries stay the same.
    exec("UPDATE Codopa SET NameOperF = '''MAIN.'' + ''PRIM''' WHERE Id = 3");
    // The stored formula is 'MAIN.' + 'PRIM', whose column cannot be read off the text; an empty
    // list stands for reading every column.
    EXPECT_EQ(gen().RunHeaderColumns(), "");
    ASSERT_TRUE(gen().GenOper({1081}, error)) << protocol();
    EXPECT_EQ(entries(1081)[1], "90/0 41 100.00 Списание срочно book 1 01.07.2024");
}

TEST_F(GenOperRunTest, ADocumentInErrorKeepsItsOldEntries) {
    addSale(1081, "01.07.2024");
    addSale(1082, "02.07.2024");
    std::string error;
    ASSERT_TRUE(gen().GenOper({1081, 1082}, error));
    const std::vector<std::string> before = entries(1081);
    ASSERT_EQ(before.size(), 2u);
    // The second row's sum cannot be evaluated any more for 1081 alone.
    exec("UPDATE Codopa SET Formula = 'SELECT CASE WHEN :MAIN.ID = 1081 THEN CAST(''x'' AS INTEGER) ELSE 1000 END "
         "FROM RDB$DATABASE' WHERE Id = 2");
    // Both documents get a changed sale, so 1081 has one entry that could be renewed at 1100 and
    // one that fails. It must keep its old pair whole and not end up with a mixture.
    exec("UPDATE Doc SET Summa = 700 WHERE Id IN (10811, 10821)");
    const struct {
        const char* compare;
    } cases[] = {{"Нет"}, {"Да"}};
    for (const auto& c : cases) {
        set("LookIdentityOper", c.compare);
        EXPECT_FALSE(gen().GenOper({1081, 1082}, error)) << c.compare;
        // A document's own error goes to the protocol. The run returns false, but the error text
        // stays empty; it is filled when the run itself breaks off, as in the next test.
        EXPECT_EQ(error, "") << c.compare;
        EXPECT_EQ(entries(1081), before) << c.compare;
        EXPECT_EQ(buhState(1081), 0) << c.compare;
        // The other document goes on.
        EXPECT_EQ(entries(1082)[0], "62/1011 90 1100.00 Реализация R1082 book 1 02.07.2024") << c.compare;
        EXPECT_EQ(buhState(1082), 1) << c.compare;
    }
    EXPECT_NE(protocol().find("IdDoc = 1081"), std::string::npos) << protocol();
}

TEST_F(GenOperRunTest, AFailureMidRunLeavesEveryDocumentAsBefore) {
    addSale(1081, "01.07.2024");
    addSale(1082, "02.07.2024");
    // An exception from the probe ends the whole run. No transaction was open before, so the run
    // works in its own and undoes it completely: 1081, listed first, is left without entries too.
    // Where the caller holds the transaction, the documents already done are kept, as the next
    // test shows.
    gen().DocumentProbe = [](int IdDoc) {
        if (IdDoc == 1082) throw std::runtime_error("сбой");
    };
    std::string error;
    EXPECT_FALSE(gen().GenOper({1081, 1082}, error));
    EXPECT_EQ(error, "сбой");
    EXPECT_FALSE(conn->IsGlobalTransaction);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper").asInt64(), 0);
    EXPECT_EQ(buhState(1081), 0);
    EXPECT_NE(protocol().find("ОШИБКА !!! сбой\n"), std::string::npos) << protocol();
}

// A document's entries are written together: one the database refuses
// takes back every entry of its document, also where they need more than
// one statement, and the documents before it keep theirs in the caller's
// transaction.
TEST_F(GenOperRunTest, AnEntryTheDatabaseRefusesTakesBackItsWholeDocumentOnly) {
    addSale(1081, "01.07.2024");
    addSale(1082, "02.07.2024");
    // Twenty goods rows of their own rates make twenty entries and the
    // write-off.
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, IdSpr2, Status, Summa, IsInvoice, BuhState, IdMoves) "
         "VALUES (1083, 'R1083', '03.07.2024', 1001, 1002, 1011, 1, 200, 0, 0, 1021)");
    // Each row has its own rate and the entry name carries that rate, so the rows are neither
    // grouped nor merged: 20 entries of 10 and the write-off of 200 make 21.
    for (int i = 1; i <= 20; ++i)
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, NDS) VALUES (:Id, 1083, 0, 1, 10, :Nds)",
             {{"Id", 10830 + i}, {"Nds", i}});
    exec("UPDATE Codopa SET NameOper = 'Реализация [DOC.NDS]' WHERE Id = 1");
    exec("CREATE EXCEPTION E_GENOPER_PROBE 'refused'");
    // The trigger refuses the write-off, the last entry made, so the earlier entries of the same
    // document have to be taken back with it. Document 1081 is not named in the trigger and
    // passes.
    exec("CREATE TRIGGER GENOPER_PROBE FOR BuhOper BEFORE INSERT AS BEGIN "
         "IF (NEW.IdMain IN (1082, 1083) AND NEW.Name STARTING WITH 'Списание') THEN EXCEPTION E_GENOPER_PROBE; END");
    for (const int refused : {1082, 1083}) {
        exec("DELETE FROM BuhOper");
        // With the caller's transaction open, the failed run must neither commit it nor roll it
        // back; the commit below then keeps the two entries of 1081.
        conn->StartGlobalTransaction();
        std::string error;
        EXPECT_FALSE(gen().GenOper({1081, refused}, error)) << refused;
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
        ASSERT_TRUE(conn->IsGlobalTransaction) << refused;
        conn->CommitGlobalTransaction();
        EXPECT_EQ(entries(1081).size(), 2u) << refused;
        EXPECT_EQ(entries(refused).size(), 0u) << refused;
    }
    // The trigger uses the exception, so it has to be dropped first. With both gone, the same
    // document 1083 goes through.
    exec("DROP TRIGGER GENOPER_PROBE");
    exec("DROP EXCEPTION E_GENOPER_PROBE");
    std::string error;
    ASSERT_TRUE(gen().GenOper({1083}, error)) << protocol();
    const std::vector<std::string> made = entries(1083);
    ASSERT_EQ(made.size(), 21u);
    EXPECT_EQ(made.back(), "90/0 41 200.00 Списание R1083 book 1 03.07.2024");
    // The ids follow the entries: the write-off, made last, has the greatest.
    EXPECT_EQ(value("SELECT Name FROM BuhOper WHERE Id = (SELECT MAX(Id) FROM BuhOper)").asString(),
              "Списание R1083");
}

// The typical operation of a pair is chosen by each document's date within
// one run: the periods of the pair's operations are told apart per date.
TEST_F(GenOperRunTest, ADocumentOfARunGetsTheTypicalOperationOfItsOwnDate) {
    // 1081 falls on the last day of operation 1071 and 1082, one day later, on the first day of
    // 1074. A choice remembered for the pair 41/62 without the date would give one of them the
    // other's rows.
    addSale(1081, "31.12.2024");
    addSale(1082, "01.01.2025");
    addSale(1083, "02.01.2024");
    exec("INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (1074, '41', '62', '01.01.2025', "
         "'31.12.2025')");
    exec("INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Formula, NRound) "
         "VALUES (4, 1074, 'Отгрузка [MAIN.NDOC]', '90', '41', 'MAIN.SUMMA', 2)");
    std::string error;
    const bool done = gen().GenOper({1081, 1082, 1083}, error);
    // The added operation is removed before the result is asserted. SetUp clears Codopa but not
    // Codop, so a test stopped earlier would leave 1074 to the tests that follow.
    exec("DELETE FROM Codopa WHERE Id = 4");
    exec("DELETE FROM Codop WHERE Id = 1074");
    ASSERT_TRUE(done) << protocol();
    EXPECT_EQ(entries(1081).size(), 2u);
    EXPECT_EQ(entries(1083).size(), 2u);
    EXPECT_EQ(entries(1082), (std::vector<std::string>{"90/0 41 1000.00 Отгрузка R1082 book 1 01.01.2025"}));
}

// Where the book is taken from the subject, a document without one keeps
// the book of its objects of accounting.
TEST_F(GenOperRunTest, ABookFromTheSubjectFallsBackToTheObjectsBook) {
    addSale(1081, "01.07.2024");
    set("IsCalcBookByIdSubject", "Да");
    std::string error;
    // The result is kept and asserted later, because SetUp does not write this setting and it has
    // to be turned off even when the run fails. addSale gives the document no subject, which is
    // the case wanted here.
    const bool done = gen().GenOper({1081}, error);
    set("IsCalcBookByIdSubject", "Нет");
    ASSERT_TRUE(done) << protocol();
    EXPECT_EQ(entries(1081), (std::vector<std::string>{"62/1011 90 1000.00 Реализация R1081 book 1 01.07.2024",
                                                       "90/0 41 1000.00 Списание R1081 book 1 01.07.2024"}));
}

TEST_F(GenOperRunTest, TheListFileNamesEachDocumentByItsOwnCaption) {
    addSale(1081, "01.07.2024");
    addSale(1082, "02.07.2024");
    std::string error;
    ASSERT_TRUE(gen().GenOper({1081, 1082}, error)) << protocol();
    std::ifstream in(gen().ListFileName());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string id = std::to_string(1081 + i);
        EXPECT_TRUE(lines[i].starts_with(std::to_string(i + 1) + " ")) << lines[i];
        EXPECT_NE(lines[i].find("Док-т № R" + id + " от 0" + std::to_string(i + 1) + ".07.2024"), std::string::npos)
            << lines[i];
        EXPECT_NE(lines[i].find("IdDoc = " + id + "  : "), std::string::npos) << lines[i];
    }
}

TEST_F(GenOperRunTest, DraftsAndOrdersAreListedOnlyWhereTheSettingsSay) {
    addSale(1081, "01.07.2024", 0);
    addSale(1082, "01.07.2024", 1, 1);
    // 1081 is a draft with status 0 and 1082 an order with status 1. At a minimum status of 1 and
    // without orders neither is listed; at 0 the draft joins; with orders allowed both are listed.
    // A run that lists nothing still succeeds.
    const struct {
        const char* minStatus;
        const char* orders;
        int listed;
        bool draftEntries;
    } cases[] = {
        {"1", "Нет", 0, false},
        {"0", "Нет", 1, true},
        {"0", "Да", 2, true},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM BuhOper");
        set("MinStatusForGenOper", c.minStatus);
        set("DoGenOperByInvoice", c.orders);
        std::string error;
        EXPECT_TRUE(gen().GenOper({1081, 1082}, error)) << protocol();
        EXPECT_EQ(gen().RunDocuments, c.listed) << c.minStatus << c.orders;
        EXPECT_EQ(entries(1081).size(), c.draftEntries ? 2u : 0u) << c.minStatus << c.orders;
        // An order gets entries only by a typical operation allowed for orders.
        EXPECT_EQ(entries(1082).size(), 0u) << c.minStatus << c.orders;
    }
    exec("UPDATE Codop SET LetInvoice = 1 WHERE Id = 1071");
    std::string error;
    // EXPECT lets the test go on to the line that takes LetInvoice back, which SetUp does not do.
    EXPECT_TRUE(gen().GenOper({1082}, error));
    EXPECT_EQ(entries(1082).size(), 2u);
    exec("UPDATE Codop SET LetInvoice = 0 WHERE Id = 1071");
}

TEST_F(GenOperRunTest, ADocumentSavedElsewhereMeanwhileIsNotMarkedActual) {
    addSale(1081, "01.07.2024");
    SecondWorkstation other(*conn);
    // The other workstation changes the date of the flag while the run is under way. The entries
    // are still written and the run succeeds, but the state stays 0: marking the document actual
    // would hide that somebody saved it after the run had begun.
    gen().DocumentProbe = [&](int) {
        ASSERT_TRUE(CommonQuery("SecondWorkstation",
                                "UPDATE Main SET BuhState_Date = '01.01.2020 10:00:00' WHERE Id = 1081", {}));
    };
    std::string error;
    EXPECT_TRUE(gen().GenOper({1081}, error)) << protocol();
    EXPECT_EQ(entries(1081).size(), 2u);
    EXPECT_EQ(buhState(1081), 0);
}

// The documents of a run are locked a block at a time: one deleted before
// its block was locked is passed over, and the later documents of a block
// stay locked for the run, so another workstation cannot save them meanwhile.
TEST_F(GenOperRunTest, ADocumentGoneBeforeItsBlockGetsNoEntriesAndTheBlockStaysLocked) {
    addSale(1081, "01.07.2024");
    addSale(1082, "02.07.2024");
    addSale(1083, "03.07.2024");
    SecondWorkstation other(*conn);
    qx::db::Attachment& att = other.connection.Attachment();
    bool refused = false;
    gen().DocumentProbe = [&](int IdDoc) {
        // The probe for 1081 comes before the block is locked, so the deletion goes through. By
        // the probe for 1083 the block is locked, and the update there is refused.
        if (IdDoc == 1081) {
            qx::db::executeSql(att, "DELETE FROM Doc WHERE IdDoc = 1082");
            qx::db::executeSql(att, "DELETE FROM Main WHERE Id = 1082");
        }
        if (IdDoc == 1083) {
            try {
                // The refusal is caught inside the probe, since an exception leaving it would end
                // the run.
                qx::db::executeSql(att, "UPDATE Main SET NDoc = 'x' WHERE Id = 1083");
            } catch (const std::exception&) {
                refused = true;
            }
        }
    };
    std::string error;
    EXPECT_TRUE(gen().GenOper({1081, 1082, 1083}, error)) << protocol();
    EXPECT_EQ(entries(1081).size(), 2u);
    EXPECT_EQ(entries(1082).size(), 0u);
    EXPECT_EQ(entries(1083).size(), 2u);
    EXPECT_EQ(buhState(1083), 1);
    EXPECT_TRUE(refused);
}

TEST_F(GenOperRunTest, DatesOfActualityRefuseOnlyForGeneratedEntries) {
    addSale(1081, "01.07.2024");
    std::string error;
    ASSERT_TRUE(gen().GenOper({1081}, error));
    // The entries are dated 01.07.2024, before the book's new date 01.08.2024, so the old ones may
    // not be removed and the document keeps 1000 where the changed row would give 1100.
    exec("UPDATE BuhBooks SET DateActual = '01.08.2024' WHERE Id = 1");
    exec("UPDATE Doc SET Summa = 700 WHERE Id = 10811");
    EXPECT_FALSE(gen().GenOper({1081}, error));
    EXPECT_NE(protocol().find("\rОшибка при удалении старых проводок по документу: \rДата проводки \"01.07.2024\" "
                              "меньше даты актуальности книги проводок \"01.08.2024\"\n"),
              std::string::npos)
        << protocol();
    EXPECT_EQ(entries(1081)[0], "62/1011 90 1000.00 Реализация R1081 book 1 01.07.2024");

    // With the comparison, the same change is refused by the book's date
    // unless the turnovers of the book stay the same.
    set("LookIdentityOper", "Да");
    EXPECT_FALSE(gen().GenOper({1081}, error));
    EXPECT_NE(protocol().find(" Нельзя удалить старые проводки по документу. Дата актуальности бух/ книги "
                              "\"01.08.2024\"\n"),
              std::string::npos)
        << protocol();
    set("CheckSchetsInOper", "Да");
    // Back at 600, the sums equal those of the stored entries and only the name will differ. With
    // CheckSchetsInOper on, that replacement passes although the book's date still lies after the
    // document.
    exec("UPDATE Doc SET Summa = 600 WHERE Id = 10811");
    exec("UPDATE Codopa SET NameOper = 'Продажа [MAIN.NDOC]' WHERE Id = 1");
    EXPECT_TRUE(gen().GenOper({1081}, error)) << protocol();
    EXPECT_EQ(entries(1081)[0], "62/1011 90 1000.00 Продажа R1081 book 1 01.07.2024");

    // Only hand entries before the date: a regeneration goes through.
    set("LookIdentityOper", "Нет");
    // The date is lifted while the hand entry, itself dated before it, is inserted, and then set
    // again. Once the generated entries are deleted, the run has no old entry of its own to
    // remove, and the hand entry does not count against it.
    exec("UPDATE BuhBooks SET DateActual = NULL");
    exec("INSERT INTO BuhOper (Id, IdMain, IdBook, DtSchet, KtSchet, Summa, IsManual, Name, DateOper) "
         "VALUES (-6, 1081, 1, 1061, 1063, 7, 1, 'Вручную', '01.07.2024')");
    exec("UPDATE BuhBooks SET DateActual = '01.08.2024' WHERE Id = 1");
    exec("DELETE FROM BuhOper WHERE IsManual = 0");
    EXPECT_TRUE(gen().GenOper({1081}, error)) << protocol();
    EXPECT_EQ(entries(1081).size(), 2u);
    exec("UPDATE BuhBooks SET DateActual = NULL");
}

// With the comparison on, an account's date of actuality refuses new
// entries before it and the removal of old ones, each with its message,
// unless the turnovers of the account stay the same.
TEST_F(GenOperRunTest, AnAccountsDateOfActualityRefusesAChangeUnlessItsTurnoversStay) {
    set("LookIdentityOper", "Да");
    // SetUp does not clear this table, so the test empties it at its start and at its end.
    exec("DELETE FROM BuhActualBySchet");
    addSale(1081, "01.07.2024");
    // Id 1061 is account 41, which only the write-off touches. The sale entry 62/90 does not use
    // it, yet the document gets neither entry, because a refusal holds for the document as a
    // whole.
    const char* closeGoods = "INSERT INTO BuhActualBySchet (Id, IdBook, IdSchet, DateActual) VALUES (1, 1, 1061, "
                             "'01.08.2024')";
    exec(closeGoods);
    std::string error;
    EXPECT_FALSE(gen().GenOper({1081}, error));
    EXPECT_NE(protocol().find("\r Дата актуальности счета по кредиту <41>: \"01.08.2024\"\n"), std::string::npos)
        << protocol();
    EXPECT_TRUE(entries(1081).empty());
    EXPECT_EQ(buhState(1081), 0);

    exec("DELETE FROM BuhActualBySchet");
    ASSERT_TRUE(gen().GenOper({1081}, error)) << protocol();
    const std::vector<std::string> before = entries(1081);
    ASSERT_EQ(before.size(), 2u);
    exec(closeGoods);
    // The header's 900 changes the write-off, while the sale still adds up to 1000 from its goods
    // rows. This time old entries exist, so the refusal concerns their removal and has a message
    // of its own.
    exec("UPDATE Main SET Summa = 900 WHERE Id = 1081");
    EXPECT_FALSE(gen().GenOper({1081}, error));
    EXPECT_NE(protocol().find("\r Нельзя удалить старые проводки по документу. Дата актуальности счета по кредиту "
                              "<41>: \"01.08.2024\"\n"),
              std::string::npos)
        << protocol();
    EXPECT_EQ(entries(1081), before);

    // Only the name changes: the account's turnovers stay and the change passes.
    set("CheckSchetsInOper", "Да");
    exec("UPDATE Main SET Summa = 1000 WHERE Id = 1081");
    exec("UPDATE Codopa SET NameOper = 'Расход [MAIN.NDOC]' WHERE Id = 2");
    EXPECT_TRUE(gen().GenOper({1081}, error)) << protocol();
    // Расход sorts before Реализация, so the renamed write-off now comes first.
    EXPECT_EQ(entries(1081)[0], "90/0 41 1000.00 Расход R1081 book 1 01.07.2024");
    exec("DELETE FROM BuhActualBySchet");
}

TEST_F(GenOperRunTest, PostingAndThePaymentCardGenerateEntriesWhereTheSettingSaysSo) {
    InstallBookkeepingDocumentLinks();
    // MainShop is a plain pointer to a shop the fixture owns, so the test sets it back to nullptr
    // at its end rather than leave it pointing at a shop that may be gone.
    MainShop = shop.get();
    addSale(1081, "01.07.2024", 0);
    exec("DELETE FROM Doc");
    Moves move;
    ASSERT_TRUE(shop->ReadMoves(1021, move));
    const struct {
        const char* autoGen;
        size_t entries;
    } cases[] = {{"Нет", 0}, {"Да", 1}};
    for (const auto& c : cases) {
        set("AutoGenOperByDoc", c.autoGen);
        exec("UPDATE Main SET Status = 0 WHERE Id = 1081");
        exec("DELETE FROM BuhOper");
        std::string error;
        doc().ChangeStatus(1081, 0, move, "", error, true);
        ASSERT_EQ(error, "") << c.autoGen;
        ASSERT_EQ(value("SELECT Status FROM Main WHERE Id = 1081").asInt64(), 1);
        // Without goods rows the sale has only the header's entry.
        EXPECT_EQ(entries(1081).size(), c.entries) << c.autoGen << protocol();
        EXPECT_FALSE(conn->IsGlobalTransaction);
    }
    EXPECT_EQ(entries(1081), std::vector<std::string>{"90/0 41 1000.00 Списание R1081 book 1 01.07.2024"});

    // A payment entered on the card gets its entries, and so does the sale.
    exec("DELETE FROM BuhOper");
    // Entered from the warehouse's side, as its documents' form saves them.
    Opers oper;
    // The payment runs from the customer (62) to the bank (51), and the pair 62/51 picks operation
    // 1073. Its row debits 51 and credits 62, with the analytic reached through the first side:
    // code K1, id 1011.
    oper.Id = 1001;
    oper.PlatOperByDefault = 1003;
    move.PlatOperByDefault = 1003;
    std::string error;
    ASSERT_TRUE(FormPlatByDoc(*shop, 1081, move, oper, error)) << error;
    const int64_t payment = value("SELECT MAX(Id) FROM Main WHERE IdParentDoc = 1081").asInt64();
    EXPECT_EQ(entries(static_cast<int>(payment)),
              std::vector<std::string>{"51/0 62 1000.00 Оплата R1081 book 1 01.07.2024"});
    EXPECT_EQ(value("SELECT KtAnalitic FROM BuhOper WHERE IdMain = :Id", {{"Id", payment}}).asInt64(), 1011);
    // The sale's entries were deleted before the payment was formed, so the one found here was
    // made anew by that call.
    EXPECT_EQ(entries(1081).size(), 1u);
    set("AutoGenOperByDoc", "Нет");
    MainShop = nullptr;
}

TEST_F(GenOperRunTest, TheRegistersRunReturnsTheDocumentsDoneAndKeepsItsProtocol) {
    InstallBookkeepingReestrLinks();
    MainShop = shop.get();
    shop->DoWriteTextProtokolToBase = true;
    addSale(1081, "01.07.2024");
    addSale(1082, "01.07.2024");
    // Without a second side there is no pair to look up. The run does not count this as a failure:
    // it returns true and leaves 1082 out of the documents done.
    exec("UPDATE Main SET IdType2 = NULL WHERE Id = 1082");  // no typical operation
    exec("DELETE FROM BaseAction WHERE IdAction = 322");
    const std::string file = (dir.path() / "GO.prt").string();
    // The counts build up over both runs, since the table is not emptied between them: 0 after the
    // closing's run, whose caption begins with a dash, and 1 after the register's.
    const struct {
        const char* caption;
        int64_t stored;
    } cases[] = {{"-Генерация проводок из при закрытии документов", 0}, {"Генерация проводок из реестра документов", 1}};
    for (const auto& c : cases) {
        std::vector<int> done;
        EXPECT_TRUE(ReestrLinks().GenOper({1081, 1082}, file, c.caption, done)) << protocol();
        EXPECT_EQ(done, std::vector<int>{1081}) << c.caption;
        // A successful run of the closing keeps no row; the register's does.
        EXPECT_EQ(value("SELECT COUNT(*) FROM BaseAction WHERE IdAction = 322").asInt64(), c.stored) << c.caption;
    }
    EXPECT_EQ(Trim(value("SELECT Prim FROM BaseAction WHERE IdAction = 322").asString()),
              "Генерация проводок из реестра документов");
    shop->DoWriteTextProtokolToBase = false;
    MainShop = nullptr;
}

TEST_F(GenOperRunTest, TheFlagMovesOnlyWhenItChangesAndOnlyWithItsSetting) {
    addSale(1081, "01.07.2024");
    exec("UPDATE Main SET BuhState = 0, BuhState_Date = '01.01.2020 10:00:00' WHERE Id = 1081");
    auto stamp = [] { return value("SELECT BuhState_Date FROM Main WHERE Id = 1081").asString(); };
    std::string error;
    set("UseBuhState", "Нет");
    EXPECT_TRUE(gen().SetBuhState(1, 1081, error));
    EXPECT_EQ(buhState(1081), 0);
    // The expected date is read through the database as well, so both sides are turned into text
    // in the same way.
    EXPECT_EQ(stamp(), value("SELECT CAST('01.01.2020 10:00:00' AS TIMESTAMP) FROM RDB$DATABASE").asString());
    set("UseBuhState", "Да");
    EXPECT_TRUE(gen().SetBuhState(1, 1081, error));
    EXPECT_EQ(buhState(1081), 1);
    const std::string first = stamp();
    // A date set by hand stands out. Two calls close together could write the same moment, and a
    // needless rewrite would go unnoticed.
    exec("UPDATE Main SET BuhState_Date = '01.01.2021 10:00:00' WHERE Id = 1081");
    const std::string kept = stamp();
    EXPECT_NE(kept, first);
    // The same state again leaves its date alone.
    EXPECT_TRUE(gen().SetBuhState(1, 1081, error));
    EXPECT_EQ(stamp(), kept);
}

TEST_F(GenOperRunTest, TurnoversAreComparedPerAccountPair) {
    auto line = [](int Dt, int DtA, int Kt, const char* Sum, const char* Name) {
        return TcsShopGenOper::ComparisonLine(date(2024, 7, 1), date(2024, 7, 1), "R1", *Currency::parse(Sum),
                                              TcsShopGenOper::EntryKey(Dt, DtA, Kt, 0, 1, Name));
    };
    const std::string l = line(1062, 1011, 1063, "10.251", "Sale");
    // The line has fixed widths: two dates of 10, the number in 10 and the sum in 20 make 50
    // characters, and the key from EntryKey fills the other 300. The sum shows at least two
    // decimals, 100 as 100.00, and keeps a third where it has one, as in 10.251.
    EXPECT_EQ(l.size(), 350u);
    EXPECT_EQ(l.substr(0, 60), "01.07.202401.07.2024R1        10.251              1062      ");
    EXPECT_EQ(line(1, 0, 2, "100", "x").substr(30, 20), "100.00              ");
    // 600 and 400 under one pair add up to 1000, the same as the single line with analytic 1012,
    // since neither the analytic nor the name plays a part. The last list credits 1061 instead of
    // 1063 and therefore differs.
    const std::vector<std::string> a{line(1062, 1011, 1063, "600", "a"), line(1062, 1011, 1063, "400", "b")};
    const std::vector<std::string> analytics{line(1062, 1012, 1063, "1000", "c")};
    const std::vector<std::string> other{line(1062, 1011, 1061, "1000", "c")};
    // The order of these calls matters. A failed comparison is not remembered, or the next call
    // would fail too; a success is remembered for book 1, so the lists refused here pass later,
    // until ResetRunCaches.
    EXPECT_FALSE(gen().SameBookTurnovers(1, a, other));
    EXPECT_TRUE(gen().SameBookTurnovers(1, a, analytics));
    // A success holds for the rest of the run.
    EXPECT_TRUE(gen().SameBookTurnovers(1, a, other));
    gen().ResetRunCaches();
    EXPECT_FALSE(gen().SameBookTurnovers(1, a, other));
    EXPECT_TRUE(gen().SameSchetTurnovers(1, 1062, a, analytics));
    // Account 1063 is credited with 1000 in the first list and does not occur in the second.
    EXPECT_FALSE(gen().SameSchetTurnovers(1, 1063, a, other));
}

// With its setting on, the history of every document whose entries were
// made anew names the typical operation, and says when the document failed;
// a document found unchanged is not logged. A condition of no document
// writes its count 0 and succeeds.
TEST_F(GenOperRunTest, TheHistoryOfADocumentNamesItsTypicalOperationWhereTheSettingSays) {
    exec("DELETE FROM DocAction");
    addSale(1081, "01.07.2024");
    addSale(1082, "02.07.2024");
    // The sum fails for 1082 alone, so one run produces both kinds of history line.
    exec("UPDATE Codopa SET Formula = 'SELECT CASE WHEN :MAIN.ID = 1082 THEN CAST(''x'' AS INTEGER) ELSE 1000 END "
         "FROM RDB$DATABASE' WHERE Id = 2");
    auto logged = [] {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT IdDoc, IdAction, Prim FROM DocAction WHERE IdReestr = 322 AND "
                                           "TableName = 'MAIN' ORDER BY IdDoc");
        std::vector<std::string> out;
        for (const auto& row : r.Rows)
            out.push_back(row[0].asString() + " " + row[1].asString() + " " + row[2].asString());
        return out;
    };
    std::string error;
    EXPECT_FALSE(gen().GenOper({1081, 1082}, error));
    EXPECT_TRUE(logged().empty());

    set("WriteDocActionInGenOper", "Да");
    set("LookIdentityOper", "Да");
    // With the comparison on, 1081 would be found unchanged and leave no line; without its entries
    // it has to be made anew.
    exec("DELETE FROM BuhOper WHERE IdMain = 1081");
    EXPECT_FALSE(gen().GenOper({1081, 1082}, error));
    const std::vector<std::string> expected{"1081 0 Генерация проводок. Типовая операция: 1071",
                                            "1082 0 Генерация проводок завершена с ошибками. Типовая операция: 1071"};
    EXPECT_EQ(logged(), expected);
    // Unchanged now: nothing more in its history.
    EXPECT_TRUE(gen().GenOper({1081}, error)) << protocol();
    EXPECT_EQ(logged(), expected);

    std::vector<std::string> out;
    EXPECT_TRUE(gen().GenOper("(Main.Id = 999)", nullptr, &out));
    EXPECT_TRUE(out.empty());
    EXPECT_NE(protocol().find("Генерация проводок по условию: ((MAIN.ID = 999))\n" + std::string(80, '*') +
                              "\nОбработано документов: 0\n"),
              std::string::npos)
        << protocol();
    EXPECT_EQ(logged(), expected);
}

} // namespace
