/*
 * Imports document headers and checks how their references are resolved, which existing document
 * they are matched to, and whether they are written, posted or refused, down to the wording of the
 * protocol. A test usually builds a MAIN line with header(), imports it with run(), finds the
 * document by its origin through byOrigin() and reads the columns back. Accounting objects and
 * analytics are added once for the suite, while documents are deleted by the tests that made them.
 * Import settings live in the database, so a test that turns one on also turns it off.
 */
#include "exchange/ImportTextUnit.h"

#include "documents/ShopDoc.h"
#include "exchange/ImportSettings.h"
#include "platform/os/CodePage.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using I = TcsImportFromTextFile;

namespace {

// Documents between money objects: the cash desk (801) and the
// counterparties (802, analytics of kind 812).
class ImportDocsTest : public TradeCoreFixture {
protected:
    fs::path folder;
    // The objects differ in what they ask of a document: 801 takes no analytic, 802 takes one of
    // kind 812, and 804 has goods rows. The codes k1 and K2 differ in case so that lookups can be
    // seen to ignore it.
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (801, 'CASH', 'Касса', 0, 0, 0)",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (802, 'KONTR', "
                 "'Контрагенты', 0, 812, 0)",
                 "INSERT INTO DefineSpr (Id, Name, Status) VALUES (812, 'Контрагенты', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (8121, 812, 'k1', 'Альфа', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (8122, 812, 'K2', 'Бета', 0)",
                 "INSERT INTO Moves (Id, Name) VALUES (811, 'Оплата от покупателя')",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (804, 'SKLAD', 'Склад', 1, 0, 0)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        folder = fs::temp_directory_path() / ("quaxel_docs_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shop->TempDir = folder.string() + "/";
        shop->IdOwnerBase = 1;
        ReadImportSettings(*shop);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    // A new importer for each call, so Protocol and Counters belong to this one file even when a
    // test imports the same document several times.
    std::unique_ptr<I> run(const std::string& Text) {
        const fs::path p = folder / "d.txt";
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(Text);
        auto i = std::make_unique<I>(*shop);
        i->ImportFiles(p.string(), false);
        return i;
    }
    // Writes an import setting to the database and reads the settings into the shop again, without
    // which the next import would go on with the old value. The value outlasts the test unless it
    // is written back.
    void setting(const std::string& Name, const std::string& Value) {
        std::string stored;
        settings.ReadString("ИМПОРТ", Name, stored, "", "");
        settings.WriteValue("ИМПОРТ", Name, Value, "");
        ReadImportSettings(*shop);
    }
    // A complete header from the cash desk to counterparty K1. It names no status, and such a
    // document is posted, so tests that want a draft add MAIN.STATUS=0. Extra is appended as it
    // stands, with each of its items ending in a semicolon.
    static std::string header(const std::string& Id, const std::string& Extra) {
        return "MAIN.ID=" + Id + ";MAIN.DATEDOC=15.01.2026;MAIN.IDTYPE1=801;MAIN.IDTYPE2=802;MAIN.CODESPR2=K1;"
               "MAIN.NDOC=a-1;MAIN.PRIM=Оплата счета;" + Extra + "\n";
    }
    // The values met here are 0 for a draft, 1 for a posted document and 2 for a closed one.
    static int status(int Id) { return int(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", Id}}).asInt64()); }
    // Finds the local id of a document by the base it came from and its number there; 0 means
    // there is none, which the tests use to show that nothing was written.
    static int byOrigin(int Owner, int Id) {
        return int(value("SELECT Id FROM Main WHERE IdOwnerDoc = :O AND IdInOwner = :I", {{"O", Owner}, {"I", Id}}).asInt64());
    }
};

TEST_F(ImportDocsTest, HeadersAreResolvedFromIdsCodesNamesAndCheckedColumns) {
    I import(*shop);
    struct Case {
        std::string line;
        int type1, type2, spr2;
        int moves = 0;
    };
    // A valid id wins over a code or name: IDTYPE1=801 stands against CODETYPE1=KONTR, and
    // IDSPR2=8122 against K1, which is 8121. An id that is not found, such as type 999, leaves the
    // search to the code, and CASH gives 801. In that same line CODESPR2=K1 comes before its
    // object and stays 0. Names match in any case, so both БЕТА and бета give 8122. An unknown
    // ending such as IDSPR2.X changes nothing.
    const std::vector<Case> cases = {
        // Names of kinds and objects are trimmed; a kind that is not here
        // leaves the name to find it; an analytic record by id needs no object.
        {"MAIN.IDMOVES=999;MAIN.NAMEMOVES= Оплата от покупателя ;MAIN.IDTYPE1=801;MAIN.NAMETYPE2= Контрагенты ;"
         "MAIN.NAMESPR2=БЕТА",
         801, 802, 8122, 811},
        {"MAIN.IDSPR2=8121;MAIN.IDMOVES=811;MAIN.NAMEMOVES=Другое", 0, 0, 8121, 811},
        {"MAIN.IDTYPE1=801;MAIN.CODETYPE1=KONTR;MAIN.IDTYPE2=802;MAIN.IDSPR2=8122;MAIN.CODESPR2=K1", 801, 802, 8122},
        {"MAIN.CODESPR2=K1;MAIN.IDTYPE1=999;MAIN.CODETYPE1=CASH;MAIN.NAMETYPE2=Контрагенты", 801, 802, 0},
        {"MAIN.IDTYPE2=802;MAIN.IDSPR2.CODE=K1;MAIN.IDSPR2.NAME=альфа", 0, 802, 8121},
        {"MAIN.IDTYPE2=802;MAIN.IDSPR2.X=1;DROP=1", 0, 802, 0},
        {"MAIN.IDTYPE2=802;MAIN.NAMESPR2=бета", 0, 802, 8122},
    };
    for (const Case& c : cases) {
        // Two lists with matching positions: the items as the file has them and the same items in
        // capitals.
        std::vector<std::string> read, upper;
        size_t at = 0;
        while (at < c.line.size()) {
            // The last item has no semicolon after it, so find gives npos and min turns that into
            // the length of the line. For "A=1;B=2" the ends are 3 and 7, and the next start, 8,
            // stops the loop.
            const size_t end = std::min(c.line.find(';', at), c.line.size());
            read.push_back(c.line.substr(at, end - at));
            upper.push_back(UpperCaseRus(read.back()));
            at = end + 1;
        }
        I::THeaderRefs refs;
        import.ResolveHeaderRefs(read, upper, refs);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(refs.IdType1, c.type1);
        EXPECT_EQ(refs.IdType2, c.type2);
        EXPECT_EQ(refs.IdSpr2, c.spr2);
        EXPECT_EQ(refs.IdMoves, c.moves);
    }
    // The sign for a document seen from one side. The same object with the same analytic on both
    // sides gives nothing. Between different objects both flags give an asterisk, the first alone
    // a plus, the second alone a minus, and neither gives nothing.
    EXPECT_EQ(TDocTypeMove(801, 801, 5, 5, true, true), "");
    EXPECT_EQ(TDocTypeMove(801, 802, 0, 0, true, true), "*");
    EXPECT_EQ(TDocTypeMove(801, 802, 0, 0, false, true), "-");
    EXPECT_EQ(TDocTypeMove(801, 802, 0, 0, true, false), "+");
    EXPECT_EQ(TDocTypeMove(801, 802, 0, 0, false, false), "");
}

TEST_F(ImportDocsTest, DocumentsArePostedRewrittenOrRefusedByTheirStatus) {
    // No status in the header, so the new document is posted at once and has status 1.
    auto first = run(header("7_31", "MAIN.SUMMA=100;"));
    const int id = byOrigin(7, 31);
    ASSERT_GT(id, 0) << (first->Protocol.empty() ? "" : first->Protocol[0]);
    EXPECT_EQ(status(id), 1);
    // Texts are written as the file has them.
    EXPECT_EQ(Trim(value("SELECT Prim FROM Main WHERE Id = :Id", {{"Id", id}}).asString()), "Оплата счета");
    EXPECT_EQ(Trim(value("SELECT NDoc FROM Main WHERE Id = :Id", {{"Id", id}}).asString()), "a-1");
    // The file says K1 and the record is stored as k1, yet it is found as 8121.
    EXPECT_EQ(value("SELECT IdSpr2 FROM Main WHERE Id = :Id", {{"Id", id}}).asInt64(), 8121);

    // A posted document is not turned back into a draft: the header is refused and the status
    // stays 1.
    auto draft = run(header("7_31", "MAIN.STATUS=0;"));
    EXPECT_EQ(draft->Protocol[0], "***** Документ в статусе <Чистовик> не может быть перезаписан <Черновиком>");
    EXPECT_EQ(status(id), 1);

    auto again = run(header("7_31", "MAIN.SUMMA=150;"));
    EXPECT_EQ(status(id), 1) << (again->Protocol.empty() ? "" : again->Protocol[0]);
    // The posted document was rewritten in place; a new one would have another id under the same
    // origin.
    EXPECT_EQ(byOrigin(7, 31), id);

    // Closed directly in the table. With the default settings even a header that is closed itself
    // is then refused.
    exec("UPDATE Main SET Status = 2 WHERE Id = :Id", {{"Id", id}});
    auto closed = run(header("7_31", "MAIN.STATUS=2;"));
    EXPECT_EQ(closed->Protocol[0], "***** Документ закрыт и не может быть импортирован повторно");
    exec("DELETE FROM Main WHERE Id = :Id", {{"Id", id}});
}

TEST_F(ImportDocsTest, ADocumentOfThisBaseComesBackUnderItsOwnId) {
    // The prefix 1 is this base's own number, so 77001 is taken as the local Id itself and not as
    // an origin to look up.
    const int own = 77001;
    exec("DELETE FROM Main WHERE Id = :Id", {{"Id", own}});
    auto import = run(header("1_" + std::to_string(own), "MAIN.STATUS=0;"));
    // This base's own documents are not rewritten unless allowed.
    EXPECT_EQ(import->Protocol[0], "***** Не разрешено переписывать документы, справочники текущего филиала.");
    setting("ImportLetRewriteLocal", "1");
    auto allowed = run(header("1_" + std::to_string(own), "MAIN.STATUS=0;"));
    // Turned off straight after the import, before the checks, so the setting does not pass to
    // later tests.
    setting("ImportLetRewriteLocal", "0");
    EXPECT_EQ(status(own), 0) << (allowed->Protocol.empty() ? "" : allowed->Protocol[0]);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", own}}).asInt64(), 1);
    exec("DELETE FROM Main WHERE Id = :Id", {{"Id", own}});
}

TEST_F(ImportDocsTest, ADocumentShortOfItsAnnouncedRowsIsTakenBackWhole) {
    // The first header announces two rows and none follow, so the start of the next header finds
    // it short and it is taken back. The second announces nothing and is kept, which shows that
    // only the incomplete document is undone.
    auto import = run(header("7_41", "MAIN.COUNTROW=2;") + header("7_42", ""));
    EXPECT_EQ(byOrigin(7, 41), 0);
    EXPECT_GT(byOrigin(7, 42), 0);
    EXPECT_NE(std::find(import->Protocol.begin(), import->Protocol.end(),
                        "***** Документ не импортирован: в файле строк 0 из 2 (MAIN.COUNTROW)"),
              import->Protocol.end());
    exec("DELETE FROM Main WHERE IdOwnerDoc = 7");
}

TEST_F(ImportDocsTest, ADocumentAnotherUserHoldsIsNotRewritten) {
    run(header("7_51", "MAIN.STATUS=0;MAIN.SUMMA=10;"));
    const int id = byOrigin(7, 51);
    ASSERT_GT(id, 0);
    // A second shop on the same database, with the same user but another computer name, plays the
    // other workstation.
    TShop other;
    other.SetDatabaseName(MainConnectionName);
    other.MainDatabase = conn;
    other.User = &user;
    other.ComputerName = "другой";
    // Without the lock the import would be free to rewrite the document and the test would say
    // nothing about locking.
    ASSERT_TRUE(other.LockDoc("Main", id, false, 0));
    auto import = run(header("7_51", "MAIN.STATUS=0;MAIN.SUMMA=20;"));
    other.UnLockDoc("Main", id);
    EXPECT_EQ(import->Protocol[0], "***** Документ редактируется другим пользователем и не может быть перезаписан");
    // The sum from the first import, not the 20 of the refused one.
    EXPECT_DOUBLE_EQ(value("SELECT Summa FROM Main WHERE Id = :Id", {{"Id", id}}).asDouble(), 10);
    exec("DELETE FROM Main WHERE IdOwnerDoc = 7");
}

// A whole number of a header is written as the file gives it, or the header
// is refused in words: never a number a double changed, nor one its column
// cannot hold.
TEST_F(ImportDocsTest, WholeNumbersAreWrittenExactlyOrTheHeaderIsRefusedSayingWhy) {
    struct Case {
        std::string items, refusal, column;
        double stored;
    };
    const std::string head = "***** Ошибка при чтении заголовка документа: число ";
    // The values sit on both sides of each limit. 9007199254740992 is 2 to the 53rd; one more has
    // no exact double and would be rounded. Money keeps four decimals in 64 bits: 922337203685477
    // becomes 9223372036854770000, below the limit of 9223372036854775807, and 922337203685478 is
    // above it. The integer column takes 2147483647, the largest signed 32-bit number, while
    // 4294967296 cut to 32 bits would be 0.
    const std::vector<Case> cases = {
        // A column of double precision.
        {"MAIN.KOLINVOICE=9007199254740992;", "", "KolInvoice", 9007199254740992.0},
        {"MAIN.KOLINVOICE=9007199254740993;",
         head + "9007199254740993 не может быть записано точно: в поле с плавающей точкой оно изменилось бы", "", 0},
        {"MAIN.KOLINVOICE=123456789012345678901234567890;",
         head + "123456789012345678901234567890 не может быть записано точно: в поле с плавающей точкой оно изменилось бы",
         "", 0},
        // Money: four decimals in 64 bits.
        {"MAIN.SUMMA=922337203685477;", "", "Summa", 922337203685477.0},
        {"MAIN.SUMMA=922337203685478;", head + "922337203685478 не помещается в денежное поле", "", 0},
        {"MAIN.SUMMA=9007199254740993,5;", head + "9007199254740993,5 не помещается в денежное поле", "", 0},
        {"MAIN.IDSHOP=2147483647;", "", "IdShop", 2147483647.0},
        {"MAIN.IDSHOP=4294967296;", head + "4294967296 не помещается в целое поле", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        auto import = run(header("7_71", c.items));
        const int id = byOrigin(7, 71);
        if (c.refusal.empty()) {
            ASSERT_GT(id, 0) << (import->Protocol.empty() ? "" : import->Protocol[0]);
            // Compared for exact equality, because a comparison with a tolerance would let a
            // neighbouring double pass.
            EXPECT_EQ(value("SELECT " + c.column + " FROM Main WHERE Id = :Id", {{"Id", id}}).asDouble(), c.stored);
        } else {
            // A refusal leaves no document at all, not even a draft, and the file does not count
            // as fully imported.
            EXPECT_EQ(id, 0);
            ASSERT_FALSE(import->Protocol.empty());
            EXPECT_EQ(import->Protocol[0], c.refusal);
            EXPECT_FALSE(import->FullyImported());
        }
        exec("DELETE FROM Main WHERE IdOwnerDoc = 7");
    }
}

// Where a header is found: by MAIN.ID when it has an owner, else by the two
// entries; a header without an identity is always a new document.
TEST_F(ImportDocsTest, HeadersAreFoundByTheirIdentityOrWrittenNew) {
    // The first header has an owner in MAIN.ID, so 7_123 counts and the entries 8 and 5 are
    // ignored. The second has a bare 124, which gives no owner, so the entries 7 and 125 decide.
    run(header("7_123", "MAIN.IDOWNERDOC=8;MAIN.IDINOWNER=5;MAIN.SUMMA=1;") +
        header("124", "MAIN.IDOWNERDOC=7;MAIN.IDINOWNER=125;MAIN.SUMMA=2;"));
    EXPECT_GT(byOrigin(7, 123), 0);
    EXPECT_EQ(byOrigin(8, 5), 0);
    EXPECT_GT(byOrigin(7, 125), 0);
    EXPECT_EQ(byOrigin(7, 124), 0);
    run(header("0", "MAIN.NDOC=z-0;"));
    run(header("0", "MAIN.NDOC=z-0;"));
    // Two identical headers with MAIN.ID=0 made two documents: with no identity there is nothing
    // to recognise the first one by.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE NDoc = 'z-0'").asInt64(), 2);
    exec("DELETE FROM Main WHERE IdOwnerDoc = 7 OR NDoc = 'z-0'");
}

// A closed document is rewritten only when reopening is allowed and the
// file closes it again; otherwise it and the lines after it pass silently.
TEST_F(ImportDocsTest, AClosedDocumentIsReopenedOnlyWhenTheFileClosesItAgain) {
    // With this setting on, a header with status 2 is stored as closed, which gives the test its
    // closed document.
    setting("ImportWithDocStatus2", "1");
    run(header("7_130", "MAIN.SUMMA=10;MAIN.STATUS=2;"));
    const int id = byOrigin(7, 130);
    ASSERT_GT(id, 0);
    ASSERT_EQ(status(id), 2);
    // Allows a closed document to be reopened. While it was off, the same situation was refused
    // with a message in an earlier test.
    setting("ImportUseDocStatus2", "1");
    // A line that belongs to the document before it. It must be passed over together with that
    // document, without a complaint of its own.
    const std::string after = "MODELCALCVALUE.PARAMNAME=K;MODELCALCVALUE.PARAMVALUE=1;\n";
    // The header does not close the document again, so nothing is reopened and the sum stays 10.
    auto kept = run(header("7_130", "MAIN.SUMMA=20;") + after);
    for (const auto& l : kept->Protocol) EXPECT_EQ(l.find("*****"), std::string::npos) << l;
    EXPECT_DOUBLE_EQ(value("SELECT Summa FROM Main WHERE Id = :Id", {{"Id", id}}).asDouble(), 10);
    auto reopened = run(header("7_130", "MAIN.SUMMA=30;MAIN.STATUS=2;"));
    setting("ImportUseDocStatus2", "0");
    setting("ImportWithDocStatus2", "0");
    for (const auto& l : reopened->Protocol) EXPECT_NE(l.rfind("*****", 0), 0u) << l;

    // This time the header carried status 2: the document was opened, rewritten with 30 and closed
    // again.
    EXPECT_DOUBLE_EQ(value("SELECT Summa FROM Main WHERE Id = :Id", {{"Id", id}}).asDouble(), 30);
    EXPECT_EQ(status(id), 2);
    exec("DELETE FROM Main WHERE IdOwnerDoc = 7");
}

// The parent document: a local id, another header by its identity, or a
// repricing act; a parent not found is told and the header still written.
TEST_F(ImportDocsTest, TheParentDocumentIsFoundByItsKindOfKey) {
    run(header("7_140", "MAIN.STATUS=0;"));
    const int parent = byOrigin(7, 140);
    ASSERT_GT(parent, 0);
    // The ending tells what kind of key it is: .ID is a local id, .IDMAIN an owner and number of
    // another header, and the bare name refers to a repricing act.
    const struct {
        std::string items;
        int parent;
        std::string message;
    } cases[] = {
        {"MAIN.IDPARENTDOC.ID=" + std::to_string(parent) + ";", parent, ""},
        {"MAIN.IDPARENTDOC.IDMAIN=7_140;", parent, ""},
        {"MAIN.IDPARENTDOC=7_999;", 0, "***** Ошибка при вычислении ID акта переоценки (MAIN.IDPARENTDOC=7_999)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        // Each case rewrites the same draft 7_141. The last one therefore also shows that a parent
        // set by the case before is reset to 0 when the new one is not found.
        auto import = run(header("7_141", "MAIN.STATUS=0;" + c.items));
        const int id = byOrigin(7, 141);
        ASSERT_GT(id, 0);
        EXPECT_EQ(value("SELECT IdParentDoc FROM Main WHERE Id = :Id", {{"Id", id}}).asInt64(), c.parent);
        const auto told = std::find_if(import->Protocol.begin(), import->Protocol.end(),
                                       [](const std::string& L) { return L.rfind("*****", 0) == 0; });
        EXPECT_EQ(told == import->Protocol.end() ? std::string() : *told, c.message);
    }
    exec("DELETE FROM Main WHERE IdOwnerDoc = 7");
}

// An update block rewrites the columns of a header it finds and passes
// one it does not by; a value a column cannot take is told with the
// document's caption and keeps the document a draft.
TEST_F(ImportDocsTest, UpdateBlocksRewriteFoundHeadersAndBadValuesKeepADraft) {
    run(header("7_150", "MAIN.SUMMA=10;"));
    const int id = byOrigin(7, 150);
    ASSERT_GT(id, 0);
    // The first line finds 7_150 and changes its remark, the second names a document that is not
    // here.
    auto update = run("<UPDATE MAIN>\nMAIN.ID=7_150;MAIN.PRIM=Сверено;\nMAIN.ID=7_151;MAIN.PRIM=Нет;\n</UPDATE>\n");
    for (const auto& l : update->Protocol) EXPECT_NE(l.rfind("*****", 0), 0u) << l;
    EXPECT_EQ(Trim(value("SELECT Prim FROM Main WHERE Id = :Id", {{"Id", id}}).asString()), "Сверено");
    // One header updated, not two: an update block does not create the document it failed to find.
    EXPECT_EQ(update->Counters["UPDATEHEADER_MAIN"], 1);
    EXPECT_EQ(byOrigin(7, 151), 0);
    EXPECT_EQ(status(id), 1);

    // The header names no status and would normally be posted, but IDSHOP cannot take a word. The
    // document is written all the same and stays a draft with status 0.
    auto bad = run(header("7_152", "MAIN.SUMMA=5;MAIN.IDSHOP=два;"));
    const int draft = byOrigin(7, 152);
    ASSERT_GT(draft, 0);
    ASSERT_GE(bad->Protocol.size(), 2u);
    EXPECT_EQ(bad->Protocol[0], "*****  Док-т Док-т № a-1 от 15.01.2026 на сумму 5.00\r( \r =>  ), IdDoc = " +
                                    std::to_string(draft) + "):  Ошибка при попытке установить значение для заголовка документа: "
                                    "IDSHOP=два Текст ошибки: 'два' не является числом");
    // The line after the complaint shows the statement it is about, so it can be found in the
    // file.
    EXPECT_NE(bad->Protocol[1].find("MAIN.ID=7_152;"), std::string::npos) << bad->Protocol[1];
    EXPECT_EQ(status(draft), 0);
    exec("DELETE FROM Main WHERE IdOwnerDoc = 7");
}

} // namespace

namespace {

// Each bad document header, the protocol line it gets and the line with the
// statement after it; a date of actuality is set for the case where named.
TEST_F(ImportDocsTest, EveryBadHeaderGetsItsProtocolLine) {
    // Kept so that the date of actuality can be put back at the end; the update below changes it
    // for the whole database.
    const TSelectedRows stored = SelectRows(MainConnectionName, "SELECT DateActual FROM Setting");
    ASSERT_FALSE(stored.Empty());
    // Early enough to let the documents of 2026 through while one dated 15.01.1999 lies before it.
    exec("UPDATE Setting SET DateActual = '01.01.2000'");
    // Longer than the document number column can take, so the failure comes from the database and
    // its text follows the line.
    const std::string longText(300, 'W');
    // A header without objects, unlike header(), so a case can leave out either side or both.
    auto line = [](const std::string& Id, const std::string& Rest) { return "MAIN.ID=" + Id + ";MAIN.DATEDOC=15.01.2026;" + Rest + "\n"; };
    struct Case {
        std::string setup, override, file, line;
    };
    // An override gives one object or analytic its own date of actuality. Where the setup stores
    // document 8460 with object 803 or analytic 5, the file names other ones, so the refusal comes
    // from the side of the stored document and not from that of the new header. A stored document
    // dated 1999 is likewise refused for its own date, though the file's date is in order.
    const std::vector<Case> cases = {
        {"", "", "MAIN.ID=7_60;MAIN.DATEDOC=15.01.1999;MAIN.IDTYPE1=801;MAIN.IDTYPE2=802;MAIN.CODESPR2=K1;\n",
         "***** Документ не может быть импортирован: Несоответсвие даты актуальности"},
        {"", "", line("7_60", ""), "***** Не определен объекты учета по дебету и кредиту."},
        {"", "", line("7_60", "MAIN.IDTYPE2=802;MAIN.CODESPR2=K1;"), "***** Не определен объекты учета по дебету."},
        {"", "", line("7_60", "MAIN.IDTYPE1=801;"), "***** Не определен объекты учета по кредиту."},
        {"", "TYPE_OPER_801", header("7_60", ""),
         "***** Документ не может быть импортирован: Несоответствие даты актуальности по дебету (дата документа = 15.01.2026)"},
        {"", "TYPE_OPER_802", header("7_60", ""),
         "***** Документ не может быть импортирован: Несоответствие даты актуальности по кредиту (дата документа = 15.01.2026)"},
        {"INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, DateDoc) VALUES (8460, 7, 60, 2, '15.01.2026')", "", header("7_60", ""),
         "***** Документ закрыт и не может быть импортирован повторно"},
        {"INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, DateDoc) VALUES (8460, 7, 60, 0, '15.01.1999')", "", header("7_60", ""),
         "***** Документ не может быть импортирован: Несоответствие глобальной даты актуальности (дата документа = 15.01.1999)"},
        {"INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, DateDoc, IdType1) VALUES (8460, 7, 60, 0, '15.01.2026', 803)",
         "TYPE_OPER_803", header("7_60", ""),
         "***** Документ не может быть перезаписан при импорте: Несоответствие даты актуальности по дебету (дата документа = 15.01.2026)"},
        {"INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, DateDoc, IdType1, IdType2, IdSpr2) VALUES (8460, 7, 60, 0, '15.01.2026', 801, 803, 5)",
         "COMMONSPR_5", header("7_60", ""),
         "***** Документ не может быть перезаписан при импорте: Несоответствие даты актуальности по кредиту (дата документа = 15.01.2026)"},
        {"", "", header("7_60", "MAIN.NDOC=" + longText + ";"), "***** Ошибка при обработке строки (Добавления/ обновление документа): "},
        {"", "", "<SEND DATEIMPORT FILENAME=ack.txt;HEADER=H;TRANSPORT=t>\nMAIN.DATEDOC=15.01.2026;MAIN.IDTYPE1=801;MAIN.IDTYPE2=802;MAIN.CODESPR2=K1;\n</SEND DATEIMPORT>\n",
         "***** Недопустимо применять тэг SEND к документам, у которых не определены параметры: IDOWNERDOC, IDINOWNER"},
        // A document with goods rows is acknowledged only with its count of rows.
        {"", "", "<SEND DATEIMPORT FILENAME=ack.txt;HEADER=H;TRANSPORT=t>\n" + line("7_60", "MAIN.IDTYPE1=804;MAIN.IDTYPE2=801;MAIN.IDMOVES=811;") +
                 "</SEND DATEIMPORT>\n",
         "***** Недопустимо применять тэг SEND к документам, у которых не определен параметр: COUNTROW"},
    };
    // The importer works with this same document object of the shop, so an override set here
    // reaches the import.
    TShopDoc& doc = ShopDocOf(*shop);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.setup.empty()) exec(c.setup);
        // Later than 15.01.2026, the date of the documents in these cases, so that side is closed
        // to them.
        if (!c.override.empty()) doc.DateActualOverrides[c.override] = "01.02.2026";
        auto import = run(c.file);
        // Cleared straight after the import, so the next case starts with no side closed.
        doc.DateActualOverrides.clear();
        const auto at = std::find_if(import->Protocol.begin(), import->Protocol.end(),
                                     [](const std::string& L) { return L.rfind("*****", 0) == 0; });
        ASSERT_NE(at, import->Protocol.end());
        // An expected line that ends in a space is only the beginning, and the database's own text
        // must follow it.
        if (c.line.back() == ' ') {
            EXPECT_EQ(at->substr(0, c.line.size()), c.line);
            EXPECT_GT(at->size(), c.line.size());
        } else {
            EXPECT_EQ(*at, c.line);
        }
        ASSERT_NE(at + 1, import->Protocol.end());
        EXPECT_NE((at + 1)->find("MAIN."), std::string::npos) << *(at + 1);
        // Cases use 7_60 over and over, and a leftover document would turn the next new header
        // into a rewrite. The last condition catches the document of the case that gives no
        // identity, which has no owner to be found by.
        exec("DELETE FROM Main WHERE IdOwnerDoc = 7 OR Id = 8460 OR (IdOwnerDoc IS NULL AND DateDoc = '15.01.2026')");
    }
    // A side whose analytic is not found: the document is written, its
    // remark tells what was meant, and the protocol names it.
    auto guessed = run(line("7_61", "MAIN.IDTYPE1=801;MAIN.IDTYPE2=802;MAIN.NDOC=a-1;MAIN.CODESPR2=NONE;MAIN.NAMESPR2=Гамма;"));
    const int id = byOrigin(7, 61);
    ASSERT_GT(id, 0);
    // The document's caption comes first and the remark about the analytic on the line after it.
    const auto at = std::find_if(guessed->Protocol.begin(), guessed->Protocol.end(),
                                 [](const std::string& L) { return L.rfind("*****  Док-т №", 0) == 0; });
    ASSERT_NE(at, guessed->Protocol.end());
    EXPECT_EQ(*at, "*****  Док-т № a-1 от 15.01.2026 (ID = " + std::to_string(id) + "): ");
    ASSERT_NE(at + 1, guessed->Protocol.end());
    // The code and the name are shown in capitals, although the file has Гамма.
    EXPECT_EQ(*(at + 1), "***** Не определена аналитика по кредиту. Предположительно: (NONE) ГАММА");
    EXPECT_NE(Trim(value("SELECT Prim FROM Main WHERE Id = :Id", {{"Id", id}}).asString())
                  .find("Не определена аналитика по кредиту. Предположительно: (NONE) ГАММА"),
              std::string::npos);
    exec("DELETE FROM Main WHERE IdOwnerDoc = 7");
    // Puts back the date as it was read, so later tests see the original setting.
    exec("UPDATE Setting SET DateActual = :D", {{"D", stored.Rows[0][0]}});
}

} // namespace
