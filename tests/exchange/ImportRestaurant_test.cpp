// The restaurant blocks of an exchange file into the tables the restaurant
// reference set installs (and the calculations of the costing schema).

#include "install/RestaurantSetFixture.h"

#include "ImportWorkstation.h"
#include "exchange/ImportSettings.h"
#include "exchange/ImportTextUnit.h"
#include "platform/os/CodePage.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using namespace restaurant_set_tests;
using I = TcsImportFromTextFile;

// Tests run an exchange text through a fresh importer, then compare the stored rows with the
// importer's Counters, Protocol and FullyImported. The suite shares one database, so a test first
// installs or empties the tables it uses. Several imports within one test build on each other, and
// their order matters.
class ImportRestaurantTest : public RestaurantSetTest {
protected:
    fs::path folder;
    // The base SetUp has to come first, because the lines after it write into shop.
    // ReadImportSettings comes last, once the folder and the base number are set.
    void SetUp() override {
        RestaurantSetTest::SetUp();
        // The process id in the name keeps two test programs running at once from sharing a
        // folder. Tests of one process reuse the name, which works because TearDown removes the
        // folder.
        folder = fs::temp_directory_path() / ("quaxel_rst_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shop->TempDir = folder.string() + "/";
        // This base is 1 while the texts carry IDOWNER=7, so their account records count as
        // another base's and are found by the pair IdOwner and IdInOwner.
        shop->IdOwnerBase = 1;
        ReadImportSettings(*shop);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure instead of throwing, so the base
        // TearDown still runs when a file cannot be deleted.
        std::error_code ec;
        fs::remove_all(folder, ec);
        RestaurantSetTest::TearDown();
    }
    // Call this before any import of account blocks. The tables are emptied after the install
    // because they must exist by then, and because rows of an earlier test would upset the exact
    // counts and the fixed ids.
    void installAccounts() {
        printers(false).Run();
        install({"RESTAURANTSHIFTS", "RESTAURANTACCOUNTS", "RESTAURANTORDERS", "RESTAURANTACCOUNTPAYMENTS",
                 "RESTAURANTBALANCEPAYMENTS", "RESTAURANTBALANCEACCOUNTS", "RESTAURANTSTATIONS", "RESTAURANTPRINTERS",
                 "RESTAURANTPRINTQUEUE"},
                true, true, true);
        // The suite's tests share one database.
        for (const char* t : {"RESTAURANT_ACCOUNTS", "RESTAURANT_ACCOUNTPAYMENTS", "RESTAURANT_ORDERS", "RESTAURANT_BALANCEACCOUNTS",
                              "RESTAURANT_SHIFTS"})
            exec(std::string("DELETE FROM ") + t);
        // The account test inserts branch 7 with an explicit Id, so a row left from an earlier run
        // would collide with it.
        exec("DELETE FROM FilialList WHERE Id = 7");
        // The account test expects exactly one journal row for its account. Older entries for
        // these tables could carry the same document id and raise that count.
        exec("DELETE FROM DocAction WHERE TableName STARTING WITH 'RESTAURANT'");
    }
    // Writes the text over x.txt in code page 1251 and imports it. The temporary stream closes at
    // the end of its statement, so the whole text is on disk before ImportFiles opens it. The
    // importer is returned so that the caller can read its counters and protocol.
    std::unique_ptr<I> run(const std::string& Text) {
        const fs::path p = folder / "x.txt";
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(Text);
        auto i = std::make_unique<I>(*shop);
        i->ImportFiles(p.string(), false);
        return i;
    }
    // Matches a whole protocol line, not a part of it. A message with a variable tail needs a
    // prefix search instead, as in the documents block test.
    static bool has(const I& Import, const std::string& Line) {
        return std::find(Import.Protocol.begin(), Import.Protocol.end(), Line) != Import.Protocol.end();
    }
    // Returns the first value of the query as a number, so the tests use it for ids and sums as
    // well as for counts.
    static int64_t num(const std::string& Sql, const TSqlParamValues& Params = {}) { return count(Sql, Params); }
};

// IDINOWNER and IDSHIFT are ids of base 7, not local ones. The decimal comma is the file's form:
// 150,5 must be stored as 150.5.
const std::string kAccount = "IDOWNER=7;IDINOWNER=100;NDOC=12;IDSHIFT=3;GUESTQUANTITY=2;SUMMA=150,5\n";

// Builds one account with nested sub-blocks. NDOC=77 stands after the first sub-block and must not
// replace the header's NDOC=12. Orders 301 and 302 name each other as parent, so whichever is
// written first refers to a row that does not exist yet.
std::string accountBlock(const std::string& Payments, const std::string& Head = kAccount) {
    return "<FROM IDOWNERBASE=7>\n<RESTAURANT_ACCOUNTS>\n" + Head +
           "<RESTAURANT_ACCOUNTADVANCES>\n"
           "IDOWNER=7;IDINOWNER=1;SUMMA=1\nIDOWNER=7;IDINOWNER=2;SUMMA=2\nIDOWNER=7;IDINOWNER=3;SUMMA=3\n"
           "</RESTAURANT_ACCOUNTADVANCES>\n"
           "NDOC=77\n"
           "<RESTAURANT_ACCOUNTPAYMENTS>\n" +
           Payments +
           "</RESTAURANT_ACCOUNTPAYMENTS>\n"
           "<RESTAURANT_ORDERS>\n"
           "IDOWNER=7;IDINOWNER=301;IDACCOUNT=100;NDOC=1;IPARENTSET=302\n"
           "IDOWNER=7;IDINOWNER=302;IDACCOUNT=100;NDOC=2;IPARENTSET=301;IDROWFORDELETE=301\n"
           "</RESTAURANT_ORDERS>\n"
           "</RESTAURANT_ACCOUNTS>\n";
}

// Four imports in a row, each relying on what the one before left: the first writes the account,
// the second completes an order's parent, the third changes nothing and the fourth adds a payment.
TEST_F(ImportRestaurantTest, AnAccountBringsItsRowsWithLocalIdsAndAnUnchangedOneWritesNothing) {
    installAccounts();
    // Gives shift 3 of base 7 the local id 50, so that every translated IDSHIFT=3 shows up as 50
    // in the checks below.
    exec("INSERT INTO RESTAURANT_SHIFTS (Id, IdOwner, IdInOwner) VALUES (50, 7, 3)");
    exec("INSERT INTO FilialList (Id, Name, IsWithoutFactory) VALUES (7, 'Кафе', 1)");
    // Payments of advances would need a table the set does not install: they are passed over.
    const std::string payment = "IDOWNER=7;IDINOWNER=200;ID=999;IDACCOUNT=100;IDSHIFT=3;SUMMA=150,5\n";

    // A base without the documents' procedure says so once.
    auto first = run(accountBlock(payment) + "<RESTAURANT_ACCOUNTS>\nIDOWNER=7;IDINOWNER=101;NDOC=13\n</RESTAURANT_ACCOUNTS>\n");
    // Two account blocks were imported, yet the message is expected once, so it belongs to the
    // import and not to each account.
    EXPECT_EQ(std::count(first->Protocol.begin(), first->Protocol.end(), "***** Процедура RESTAURANT_MAKEDOC не найдена"), 1)
        << reference_set_checks::joined(first->Protocol);
    // Accounts 100 and 101. The missing procedure is reported but does not stop the file from
    // counting as fully imported.
    EXPECT_EQ(first->Counters["INSERT_RESTAURANT_ACCOUNTS"], 2);
    EXPECT_TRUE(first->FullyImported()) << reference_set_checks::joined(first->Protocol);
    const int64_t account = num("SELECT Id FROM RESTAURANT_ACCOUNTS WHERE IdOwner = 7 AND IdInOwner = 100");
    ASSERT_GT(account, 0);
    EXPECT_EQ(num("SELECT IdShift FROM RESTAURANT_ACCOUNTS WHERE Id = :I", {{"I", account}}), 50);
    EXPECT_EQ(num("SELECT NDoc FROM RESTAURANT_ACCOUNTS WHERE Id = :I", {{"I", account}}), 12);
    // The file's ID=999 must not become the row's id, hence 0 in the last column. The account and
    // the shift are stored as local ids: 100 becomes the account's new Id and 3 becomes 50.
    EXPECT_EQ(reference_set_checks::rowsText("SELECT IdAccount, IdShift, Summa, IIF(Id = 999, 1, 0) FROM "
                                             "RESTAURANT_ACCOUNTPAYMENTS WHERE IdOwner = 7 AND IdInOwner = 200"),
              std::to_string(account) + "|50|150.5|0|\n");
    const int64_t order1 = num("SELECT Id FROM RESTAURANT_ORDERS WHERE IdOwner = 7 AND IdInOwner = 301");
    // COALESCE to -1 tells NULL from 0. Order 301 is written while 302 is still absent, so its
    // parent is 0; order 302 then finds 301 and takes its local id for both references.
    EXPECT_EQ(reference_set_checks::rowsText("SELECT IdInOwner, IdAccount, COALESCE(IdParentSet, -1), "
                                             "COALESCE(IDROWFORDELETE, -1) FROM RESTAURANT_ORDERS ORDER BY IdInOwner"),
              "301|" + std::to_string(account) + "|0|0|\n302|" + std::to_string(account) + "|" + std::to_string(order1) + "|" +
                  std::to_string(order1) + "|\n");
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocAction WHERE TableName = 'RESTAURANT_ACCOUNTS' AND IdDoc = :I", {{"I", account}}), 1);

    // The procedure adds 1 to SUMMASALDO at each call, which turns that column into a count of how
    // often the account's documents were made.
    db->exec({"CREATE PROCEDURE RESTAURANT_MAKEDOC (IDACCOUNT INTEGER) AS BEGIN UPDATE RESTAURANT_ACCOUNTS SET SUMMASALDO = "
              "COALESCE(SUMMASALDO, 0) + 1 WHERE ID = :IDACCOUNT; END"});
    // Again: the order that came before its parent now finds it, so the
    // account's documents are made.
    auto again = run(accountBlock(payment));
    // Order 301 does get its parent in this run, yet Counters stays empty: a changed order is not
    // counted when the account's own row is unchanged.
    EXPECT_TRUE(again->Counters.empty());
    EXPECT_EQ(num("SELECT IdParentSet FROM RESTAURANT_ORDERS WHERE IdInOwner = 301"),
              num("SELECT Id FROM RESTAURANT_ORDERS WHERE IdInOwner = 302"));
    EXPECT_EQ(num("SELECT SummaSaldo FROM RESTAURANT_ACCOUNTS WHERE Id = :I", {{"I", account}}), 1);
    // The same block once more: nothing is written, logged, counted or made.
    auto same = run(accountBlock(payment));
    EXPECT_TRUE(same->Counters.empty());
    EXPECT_EQ(num("SELECT SummaSaldo FROM RESTAURANT_ACCOUNTS WHERE Id = :I", {{"I", account}}), 1);
    EXPECT_EQ(num("SELECT COUNT(*) FROM DocAction WHERE TableName = 'RESTAURANT_ACCOUNTS' AND IdDoc = :I", {{"I", account}}), 1);
    // A new payment of the unchanged account takes the account's shift; the
    // stored one the file no longer lists stays; the documents are made once.
    auto more = run(accountBlock("IDOWNER=7;IDINOWNER=201;IDACCOUNT=100;IDSHIFT=3;SUMMA=10\n",
                                 "IDOWNER=7;IDINOWNER=100;NDOC=12;GUESTQUANTITY=2;SUMMA=150,5\n"));
    // This header leaves out IDSHIFT, and a field that is absent is no change to the account.
    // count() is used because operator[] would add the key to the map.
    EXPECT_EQ(more->Counters.count("UPDATE_RESTAURANT_ACCOUNTS"), 0u);
    EXPECT_EQ(reference_set_checks::rowsText("SELECT IdInOwner, IdShift FROM RESTAURANT_ACCOUNTPAYMENTS ORDER BY IdInOwner"),
              "200|50|\n201|50|\n");
    // One more call than before, 1 to 2: the new payment alone is enough to have the documents
    // made again.
    EXPECT_EQ(num("SELECT SummaSaldo FROM RESTAURANT_ACCOUNTS WHERE Id = :I", {{"I", account}}), 2);
    EXPECT_FALSE(has(*more, "***** Процедура RESTAURANT_MAKEDOC не найдена"));
}

// Two workstations import the same accounts at once: the other stops with
// the first account written and not committed, this one imports the file
// meanwhile, then the other goes on. This one finds the first account taken,
// says so and keeps the file; nobody writes an account, a payment or an
// order twice, and the payments are the file's.
TEST_F(ImportRestaurantTest, TwoImportsOfTheSameAccountsAtOnceWriteEachOnce) {
    installAccounts();
    exec("DELETE FROM RESTAURANT_ORDERS");
    std::string text = "<FROM IDOWNERBASE=7>\n";
    for (int k = 1; k <= 2; ++k) {
        const std::string n = std::to_string(k);
        // For k=1 this gives account 101, payment 201 of 10,25 and order 301; for k=2 account 102,
        // payment 202 of 20,25 and order 302.
        text += "<RESTAURANT_ACCOUNTS>\nIDOWNER=7;IDINOWNER=10" + n + ";NDOC=" + n + ";SUMMA=" + n +
                "0,25\n<RESTAURANT_ACCOUNTPAYMENTS>\nIDOWNER=7;IDINOWNER=20" + n + ";IDACCOUNT=10" + n + ";SUMMA=" + n +
                "0,25\n</RESTAURANT_ACCOUNTPAYMENTS>\n<RESTAURANT_ORDERS>\nIDOWNER=7;IDINOWNER=30" + n + ";IDACCOUNT=10" + n +
                ";NDOC=" + n + "\n</RESTAURANT_ORDERS>\n</RESTAURANT_ACCOUNTS>\n";
    }
    const fs::path f = folder / "accounts.txt";
    std::ofstream(f, std::ios::binary) << qx::os::utf8ToCp1251(text);
    // A folder apart from the fixture's, for the files through which the two processes signal each
    // other.
    qx::test::TempDir dir{"quaxel-restaurant-race"};
    // Paused past the first block's closing line (line 11 of the file).
    import_race::Workstation other(dir.path(), conn->Params, "import", f.string(), 12);
    // The import below must not start earlier: the conflict exists only while the other process
    // holds its first account uncommitted.
    ASSERT_TRUE(other.waitFor("paused")) << other.output();

    // run() would write a file of its own, while here both processes have to read the same one.
    auto here = std::make_unique<I>(*shop);
    here->ImportFiles(f.string(), false);
    EXPECT_FALSE(here->FullyImported());
    const std::string protocol = reference_set_checks::joined(here->Protocol);
    // Only account 101 is named, since the other process has not reached 102 at its pause. That
    // block is free for the import here.
    EXPECT_NE(protocol.find("***** Ошибка при импорте блока <RESTAURANT_ACCOUNTS>: запись RESTAURANT_ACCOUNTS IDOWNER=7, "
                            "IDINOWNER=101 записана другим рабочим местом во время этого импорта или записывается им сейчас: "
                            "блок здесь пропущен, файл нужно импортировать повторно"),
              std::string::npos)
        << protocol;

    // Sent only after the import here has ended, so the order of the two imports is fixed and does
    // not depend on timing.
    other.signal("go");
    ASSERT_TRUE(other.waitFor("done")) << other.output();
    const std::vector<std::string> done = other.lines("done");
    ASSERT_FALSE(done.empty()) << other.output();
    // The first line of "done" is the other import's FullyImported flag, and the lines after it
    // are its protocol.
    EXPECT_EQ(done.front(), "1") << reference_set_checks::joined(done);
    for (const char* t : {"RESTAURANT_ACCOUNTS", "RESTAURANT_ACCOUNTPAYMENTS", "RESTAURANT_ORDERS"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(num(std::string("SELECT COUNT(*) FROM (SELECT IdOwner, IdInOwner FROM ") + t +
                      " GROUP BY IdOwner, IdInOwner HAVING COUNT(*) > 1)"),
                  0);
        EXPECT_EQ(num(std::string("SELECT COUNT(*) FROM ") + t + " WHERE IdOwner = 7"), 2);
    }
    // 10.25 + 20.25 = 30.5. A payment lost, doubled or written with a wrong sum would change the
    // total.
    EXPECT_EQ(reference_set_checks::rowsText("SELECT SUM(Summa) FROM RESTAURANT_ACCOUNTPAYMENTS"), "30.5|\n");
    // A payment has to point at an account that was really committed, not at an id from a write
    // that was given up.
    EXPECT_EQ(num("SELECT COUNT(*) FROM RESTAURANT_ACCOUNTPAYMENTS p WHERE NOT EXISTS (SELECT 1 FROM RESTAURANT_ACCOUNTS a "
                  "WHERE a.Id = p.IdAccount)"),
              0);
    // One after the other: the kept file goes in whole and changes nothing.
    auto again = run(text);
    EXPECT_TRUE(again->FullyImported()) << reference_set_checks::joined(again->Protocol);
    EXPECT_EQ(num("SELECT COUNT(*) FROM RESTAURANT_ACCOUNTS WHERE IdOwner = 7"), 2);
}

TEST_F(ImportRestaurantTest, ADocumentsBlockTranslatesAccountsAndStopsAtAMalformedLine) {
    installAccounts();
    // Account 100 of base 7 is local id 40 here. Account 999 is deliberately not stored, to show
    // what an unknown reference becomes.
    exec("INSERT INTO RESTAURANT_ACCOUNTS (Id, IdOwner, IdInOwner) VALUES (40, 7, 100)");
    const std::string t = "RESTAURANT_BALANCEACCOUNTS";
    // Makes a self-contained record line that names its table and key. The ID given here is the
    // other base's and ends up in IdInOwner.
    auto line = [&](int Id, int Account) {
        return "<TABLENAME=" + t + ";UNIQUEKEY=ID>;" + t + ".ID=" + std::to_string(Id) + ";" + t + ".IDOWNER=7;" + t +
               ".IDACCOUNT=" + std::to_string(Account) + ";" + t + ".SUMMA=5;\n";
    };
    // The ids 9901, 9902 and 9900 are fixed, so leftovers of an interrupted run are removed before
    // they are inserted again.
    exec("DELETE FROM Doc WHERE Id IN (9901, 9902)");
    exec("DELETE FROM Main WHERE Id = 9900");
    exec("INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, DateDoc) VALUES (9900, 0, 0, 0, '15.01.2026')");
    // A record of a document table is the block's too, not a document row;
    // one that cannot be written loses only itself.
    const std::string badRow = "<TABLENAME=DOC;UNIQUEKEY=ID>;DOC.ID=9902;DOC.IDDOC=0;DOC.IDLABEL=0;DOC.KOL=1;";
    // Inside the block come 401, the bad row, 402, document row 9901, record 403 without
    // UNIQUEKEY, and 404. After it come an account block without an origin and the single record
    // 405.
    auto import = run("<FROM IDOWNERBASE=7>\n<RESTAURANT_DOCS>\n" + line(401, 100) + badRow + "\n" + line(402, 999) +
                      "<TABLENAME=DOC;UNIQUEKEY=ID>;DOC.ID=9901;DOC.IDDOC=9900;DOC.IDLABEL=0;DOC.KOL=1;\n" + "<TABLENAME=" + t +
                      ">;" + t + ".ID=403;\n" + line(404, 100) +
                      "</RESTAURANT_DOCS>\n"
                      // A block that cannot go in is refused alone; the file goes on.
                      "<RESTAURANT_ACCOUNTS>\nNDOC=1\n</RESTAURANT_ACCOUNTS>\n" +
                      line(405, 100));
    // 401 finds account 40, and 402 gets 0 for the unknown 999. Record 403 ends the reading of its
    // block, so 404 is missing too, while 405 stands after the block and goes in.
    EXPECT_EQ(reference_set_checks::rowsText("SELECT IdInOwner, IdAccount FROM " + t + " ORDER BY IdInOwner"),
              "401|40|\n402|0|\n405|100|\n");
    EXPECT_TRUE(has(*import, "***** Импорт произвольных таблиц. Не удается определить название таблицы или уникальный ключ"))
        << reference_set_checks::joined(import->Protocol);
    EXPECT_TRUE(std::any_of(import->Protocol.begin(), import->Protocol.end(), [](const std::string& L) {
        return L.rfind("***** Ошибка при импорте блока <RESTAURANT_ACCOUNTS>: ", 0) == 0;
    })) << reference_set_checks::joined(import->Protocol);
    // Only the account inserted by the test itself: the refused block left no row behind.
    EXPECT_EQ(num("SELECT COUNT(*) FROM RESTAURANT_ACCOUNTS"), 1);
    EXPECT_EQ(num("SELECT Kol FROM Doc WHERE Id = 9901"), 1) << reference_set_checks::joined(import->Protocol);
    // The protocol quotes the failed line in full, so that the user can find it in the file.
    EXPECT_TRUE(has(*import, "      строка: " + badRow));
    EXPECT_FALSE(import->FullyImported());
    exec("DELETE FROM Doc WHERE Id = 9901");
    exec("DELETE FROM Main WHERE Id = 9900");
}

// Unlike accounts, calculations keep the file's ID as their own Id, and their items are replaced
// as a set: an item missing from the file is deleted.
TEST_F(ImportRestaurantTest, ACalculationKeepsItsIdAndLosesTheItemsItNoLongerLists) {
    exec("DELETE FROM RESTAURANT_CALCITEMS");
    exec("DELETE FROM RESTAURANT_CALCS");
    const std::string head = "<RESTAURANT_CALCS>\nID=10;NAME=Суп;NETTO=300\n";
    const std::string items = "<RESTAURANT_CALCITEMS>\nID=101;IDCALC=10;KOEF=1;PRIM=a\nID=102;IDCALC=10;KOEF=2\n"
                              "</RESTAURANT_CALCITEMS>\n";
    auto first = run(head + items + "</RESTAURANT_CALCS>\n");
    // The whole map is compared, so this also proves that the two inserted items are not counted.
    EXPECT_EQ(first->Counters, (std::map<std::string, int>{{"INSERT_RESTAURANT_CALCS", 1}}));
    EXPECT_EQ(reference_set_checks::rowsText("SELECT Id, IdCalc, Koef FROM RESTAURANT_CALCITEMS ORDER BY Id"),
              "101|10|1|\n102|10|2|\n");
    // The mark has to reach the highest id taken from the file, 102; a generator left below it
    // could later hand out an id already in use.
    EXPECT_GE(first->GeneratorMarks["RESTAURANT_CALCITEMS"], 102);
    // Equal rows are neither written nor deleted.
    auto same = run(head + items + "</RESTAURANT_CALCS>\n");
    EXPECT_TRUE(same->Counters.empty());
    // Without its items sub-block the calculation keeps none.
    auto bare = run("<RESTAURANT_CALCS>\nID=10;NAME=Суп с гренками;NETTO=300\n</RESTAURANT_CALCS>\n");
    // Deleted items are counted one by one, here 101 and 102, and the changed name counts as one
    // update of the calculation.
    EXPECT_EQ(bare->Counters,
              (std::map<std::string, int>{{"DELETE_RESTAURANT_CALCITEMS", 2}, {"UPDATE_RESTAURANT_CALCS", 1}}));
    EXPECT_EQ(num("SELECT COUNT(*) FROM RESTAURANT_CALCITEMS"), 0);
    EXPECT_EQ(Trim(value("SELECT Name FROM RESTAURANT_CALCS WHERE Id = 10").asString()), "Суп с гренками");
}

TEST_F(ImportRestaurantTest, AnArbitraryRecordCountsAsHandledOnlyOnceItWentIn) {
    struct Case {
        std::string line;
        int handled;
    };
    // A new record counts as handled, and so does an equal one already stored. A record for USERS,
    // one without its key value and one whose number cannot be read all count 0.
    for (const Case& c : std::vector<Case>{
             {"<TABLENAME=RESTAURANT_CALCS;UNIQUEKEY=ID>;RESTAURANT_CALCS.ID=20;RESTAURANT_CALCS.NAME=x;", 1},
             {"<TABLENAME=RESTAURANT_CALCS;UNIQUEKEY=ID>;RESTAURANT_CALCS.ID=20;RESTAURANT_CALCS.NAME=x;", 1},
             {"<TABLENAME=USERS;UNIQUEKEY=ID>;USERS.ID=1;", 0},
             {"<TABLENAME=RESTAURANT_CALCS;UNIQUEKEY=ID>;RESTAURANT_CALCS.NAME=x;", 0},
             {"<TABLENAME=RESTAURANT_CALCS;UNIQUEKEY=ID>;RESTAURANT_CALCS.ID=21;RESTAURANT_CALCS.NETTO=abc" +
                  std::string(3000, 'W') + ";RESTAURANT_CALCS.NAME=" + std::string(3000, 'W') + ";",
              0},
         }) {
        // The last case is over 6000 characters long, so the trace shows only its beginning.
        SCOPED_TRACE(c.line.substr(0, 80));
        // A new importer for each case starts HandledCount afresh. ImportAnyTableRecord is called
        // directly, without ImportFiles, so the test sets the current line and its upper-case copy
        // itself.
        I import(*shop);
        import.Line = c.line;
        import.LineUpper = UpperCaseRus(c.line);
        import.ImportAnyTableRecord(c.line);
        EXPECT_EQ(import.HandledCount, c.handled);
    }
}

TEST_F(ImportRestaurantTest, APriceListKeepsItsIdAndItsRowsFollowTheFile) {
    printers(false).Run();
    install({"RESTAURANTPRICE", "RESTAURANTPRICES"}, true, true, true);
    // Rows are deleted before their lists, so no row is left without its list in between.
    exec("DELETE FROM RESTAURANT_PRICESROWS");
    exec("DELETE FROM RESTAURANT_PRICES");
    // The head is left open on purpose: block() adds the rows and both closing tags, so the
    // variants differ in their rows alone.
    const std::string head = "<RESTAURANT_PRICES>\nID=5;NAME=Летний;ISPRIMARY=1\n";
    auto block = [&](const std::string& Rows) {
        return head + "<RESTAURANT_PRICESROWS>\n" + Rows + "</RESTAURANT_PRICESROWS>\n</RESTAURANT_PRICES>\n";
    };
    const std::string rows = "ID=51;IDPRICES=5;IDPRICE=1;PRICE=120,5\nID=52;IDPRICES=5;IDPRICE=2;PRICE=40\n";
    auto first = run(block(rows));
    EXPECT_EQ(first->Counters, (std::map<std::string, int>{{"INSERT_RESTAURANT_PRICES", 1}}))
        << reference_set_checks::joined(first->Protocol);
    EXPECT_EQ(reference_set_checks::rowsText("SELECT Id, Name, IsPrimary FROM RESTAURANT_PRICES"), "5|Летний|1|\n");
    EXPECT_EQ(reference_set_checks::rowsText("SELECT Id, IdPrices, IdPrice, Price FROM RESTAURANT_PRICESROWS ORDER BY Id"),
              "51|5|1|120.5|\n52|5|2|40|\n");
    EXPECT_GE(first->GeneratorMarks["RESTAURANT_PRICESROWS"], 52);
    EXPECT_TRUE(run(block(rows))->Counters.empty());
    // A row the file no longer lists goes; a changed price is taken.
    auto changed = run(block("ID=51;IDPRICES=5;IDPRICE=1;PRICE=99\n"));
    // Row 52 is gone and counted as deleted. The price of row 51 goes from 120.5 to 99, but a
    // changed row adds no counter of its own.
    EXPECT_EQ(changed->Counters, (std::map<std::string, int>{{"DELETE_RESTAURANT_PRICESROWS", 1}}));
    EXPECT_EQ(reference_set_checks::rowsText("SELECT Id, IdPrices, IdPrice, Price FROM RESTAURANT_PRICESROWS ORDER BY Id"),
              "51|5|1|99|\n");
}

TEST_F(ImportRestaurantTest, APriceOrderKeepsItsIdAndItsRowsFollowTheFile) {
    printers(false).Run();
    install({"RESTAURANTPRICE", "RESTAURANTPRICES", "RESTAURANTDOCPRICE"}, true, true, true);
    exec("DELETE FROM RESTAURANT_DOCPRICEROWS");
    exec("DELETE FROM RESTAURANT_DOCPRICES");
    const std::string head = "<RESTAURANT_DOCPRICES>\nID=7;NDOC=3;DATEDOC=01.03.2024;DATEAPPLY=01.03.2024\n";
    auto block = [&](const std::string& Rows) {
        return head + "<RESTAURANT_DOCPRICEROWS>\n" + Rows + "</RESTAURANT_DOCPRICEROWS>\n</RESTAURANT_DOCPRICES>\n";
    };
    // Row 72 has no PRICEOLD, and the check below expects it to read back as 0.
    const std::string rows = "ID=71;IDDOCPRICE=7;IDPRICE=1;PRICENEW=150;PRICEOLD=120,5\nID=72;IDDOCPRICE=7;IDPRICE=2;PRICENEW=45\n";
    auto first = run(block(rows));
    EXPECT_EQ(first->Counters, (std::map<std::string, int>{{"INSERT_RESTAURANT_DOCPRICES", 1}}))
        << reference_set_checks::joined(first->Protocol);
    EXPECT_EQ(reference_set_checks::rowsText("SELECT Id, NDoc FROM RESTAURANT_DOCPRICES"), "7|3|\n");
    EXPECT_EQ(reference_set_checks::rowsText(
                  "SELECT Id, IdDocPrice, IdPrice, PriceNew, PriceOld FROM RESTAURANT_DOCPRICEROWS ORDER BY Id"),
              "71|7|1|150|120.5|\n72|7|2|45|0|\n");
    EXPECT_GE(first->GeneratorMarks["RESTAURANT_DOCPRICEROWS"], 72);
    EXPECT_TRUE(run(block(rows))->Counters.empty());
    // A row the file no longer lists goes; a changed new price is taken.
    auto changed = run(block("ID=72;IDDOCPRICE=7;IDPRICE=2;PRICENEW=50\n"));
    // Here the first row, 71, is the one dropped, so the match goes by ID and not by position; the
    // new price of 72, 45 to 50, is again not counted.
    EXPECT_EQ(changed->Counters, (std::map<std::string, int>{{"DELETE_RESTAURANT_DOCPRICEROWS", 1}}));
    EXPECT_EQ(reference_set_checks::rowsText("SELECT Id, IdDocPrice, IdPrice, PriceNew FROM RESTAURANT_DOCPRICEROWS ORDER BY Id"),
              "72|7|2|50|\n");
}

} // namespace
