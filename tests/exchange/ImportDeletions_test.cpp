/*
 * Feeds short exchange files to the text importer over a test database and checks which rows
 * remain, what the protocol says and what the counters hold. A test writes its statements to a
 * file in a temporary folder, lets TcsImportFromTextFile read it and then queries the tables. The
 * fixture seeds OffWorkDays and analytic kind 841 anew before a test, while rows in Main,
 * ResortHeader and PlatByDoc are added and removed by the tests that need them. The last two tests
 * hang a function on BeforeDeletionHeld, which changes the database in the middle of an import,
 * after the importer has found its records and before it deletes them.
 */
#include "exchange/ImportTextUnit.h"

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

// OffWorkDays as a user-defined table open to import; analytic kind 841.
class ImportDeletionsTest : public TradeCoreFixture {
protected:
    fs::path folder;
    // Rows that stay the same for the whole suite. The one in DefineSprInAnyTable opens
    // OffWorkDays to the ANYSPR statements: LABEL, for which the suite adds no such row, is
    // refused below as not described. The one in DefineSpr makes kind 841 known, where 999 is not
    // found.
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO DefineSprInAnyTable (Id, Name, TableName, ImportDoInsertRecord, ImportDoUpdateRecord, Status) "
                 "VALUES (28, 'Выходные', 'OffWorkDays', 1, 1, 0)",
                 "INSERT INTO DefineSpr (Id, Name, Status) VALUES (841, 'Склады', 0)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // Brings the tables to a known state: three rows in OffWorkDays, two analytics of kind 841.
    // The first test calls it again for each of its cases, so it must stand being repeated: old
    // rows are deleted before the inserts, and create_directories accepts a folder that is already
    // there.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        folder = fs::temp_directory_path() / ("quaxel_del_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shop->TempDir = folder.string() + "/";
        // This base is number 1. An identity such as 1_5 therefore means the local row 5, while
        // 7_60 means the row that base 7 knows as 60.
        shop->IdOwnerBase = 1;
        ReadImportSettings(*shop);
        exec("DELETE FROM OffWorkDays");
        // Row 5 is local, with owner 0; rows 6 and 7 came from base 7 as its 60 and 70. A list
        // names them as 1_5, 7_60 and 7_70.
        for (const char* sql : {"INSERT INTO OffWorkDays (Id, Prim, TypeOff, IdOwner, IdInOwner) VALUES (5, 'A', 1, 0, 0)",
                                "INSERT INTO OffWorkDays (Id, Prim, TypeOff, IdOwner, IdInOwner) VALUES (6, 'B', 1, 7, 60)",
                                "INSERT INTO OffWorkDays (Id, Prim, TypeOff, IdOwner, IdInOwner) VALUES (7, 'C', 2, 7, 70)"})
            exec(sql);
        // One code is stored in capitals and one in small letters, so that a list given in the
        // other case shows whether codes are compared without regard to it.
        exec("DELETE FROM CommonSpr WHERE Id_Type = 841");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (8411, 841, 'W1', 'Один', 0)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (8412, 841, 'w2', 'Два', 0)");
    }
    // The error code overload of remove_all reports a failure instead of throwing, so the base
    // fixture is torn down even when the folder cannot be removed.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    // Imports Text as one file in code page 1251 and hands back the importer, whose Protocol and
    // Counters then tell about this file alone. The stream is a temporary that closes at the end
    // of its statement, so the bytes are written out before ImportFiles opens the file. The name
    // is fixed: a second call overwrites the first file.
    std::unique_ptr<I> run(const std::string& Text) {
        const fs::path p = folder / "x.txt";
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(Text);
        auto i = std::make_unique<I>(*shop);
        i->ImportFiles(p.string(), false);
        return i;
    }
    // Joins the ids left in OffWorkDays in ascending order, with a comma after each: rows 5 and 6
    // give "5,6,", an empty table gives an empty string.
    static std::string ids() {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName, "SELECT Id FROM OffWorkDays ORDER BY Id").Rows)
            out += std::to_string(r[0].asInt64()) + ",";
        return out;
    }
};

TEST_F(ImportDeletionsTest, DeletionsTakeOnlyTheirCandidates) {
    struct Case {
        std::string statement;
        std::string left;
        std::string message;  // the start of the first protocol line, empty: none
    };
    // The plain statements delete what the list names, the superfluous ones delete what it does
    // not: 1_5,7_60 keeps rows 5 and 6, so 7 goes, while 7_70 alone removes 7 directly. An empty
    // list deletes nothing, which differs from a statement with neither LISTID nor WHERE, refused
    // in words. A condition whose brackets do not pair is refused whole, and no row goes. With
    // PRIM as the key, b finds the row stored as B.
    const std::vector<Case> cases = {
        {"<DELETESUPERFLOUSRECORDSFROMANYSPR=OFFWORKDAYS>;LISTID=1_5,7_60", "5,6,", ""},
        {"<DELETERECORDSFROMANYSPR=OFFWORKDAYS>;LISTID=7_70", "5,6,", ""},
        {"<DELETERECORDSFROMANYSPR=OFFWORKDAYS>;LISTID=", "5,6,7,", ""},
        {"<DELETERECORDSFROMANYSPR=OFFWORKDAYS>;WHERE=PRIM = 'A') OR (1=1", "5,6,7,",
         "***** Обработка дополнительных справочников. Недопустимое условие WHERE"},
        {"<DELETERECORDSFROMANYSPR=OFFWORKDAYS>;WHERE=TYPEOFF = 2 AND PRIM = 'C'", "5,6,", ""},
        {"<DELETERECORDSFROMANYSPR=OFFWORKDAYS>", "5,6,7,",
         "***** Обработка дополнительных справочников. Не задан ни один из обязательных ключей <LISTID>, <WHERE>"},
        {"<DELETERECORDSFROMTABLE=OFFWORKDAYS;UNIQUEKEY=PRIM>;LISTID=b", "5,7,", ""},
        {"<DELETERECORDSFROMTABLE=USERS;UNIQUEKEY=ID>;LISTID=1", "5,6,7,",
         "***** Импорт произвольных таблиц. Таблица <USERS> не входит в список таблиц обмена"},
    };
    for (const Case& c : cases) {
        // A case may have deleted rows, and the next one counts on all three being there.
        SetUp();
        auto import = run(c.statement + "\n");
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(ids(), c.left);
        // An empty protocol is read as an empty string, so a case that expects a message fails
        // here instead of indexing past the end.
        EXPECT_EQ(import->Protocol.empty() ? std::string() : import->Protocol[0].substr(0, c.message.size()), c.message);
    }
    // Analytic records: an empty list deletes nothing, a code in any case.
    auto none = run("<DELETERECORDSFROMANALIT;IDTYPESPR = 841>;LISTID=\n");
    EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSpr WHERE Id_Type = 841").asInt64(), 2);
    // The list names what to keep: W2 matches the record stored as w2, and W1, being absent from
    // the list, is deleted.
    auto superfluous = run("<DELETESUPERFLOUSRECORDSFROMANALIT;IDTYPESPR=841>;LISTID=W2\n");
    EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSpr WHERE Id_Type = 841").asInt64(), 1);
    EXPECT_EQ(value("SELECT Code FROM CommonSpr WHERE Id_Type = 841").asString(), "w2");
    auto unknown = run("<DELETERECORDSFROMANALIT;IDTYPESPR=999>;LISTID=A\n");
    EXPECT_EQ(unknown->Protocol[0], "***** Обработка аналитических справочников. Не найден справочник (IdTypeSpr=999)");
}

TEST_F(ImportDeletionsTest, DeletedDocumentsGoUnlessClosed) {
    // Both documents came from base 7 and are looked for by IdOwnerDoc and IdInOwner, so the file
    // calls them 7_91 and 7_92 and never mentions the local ids. Status 0 is a draft, status 2 a
    // closed document.
    exec("INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, DateDoc) VALUES (8491, 7, 91, 0, '15.01.2026')");
    exec("INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, DateDoc) VALUES (8492, 7, 92, 2, '15.01.2026')");
    // Four fates in one file: a draft that is deleted, a closed document that is refused, an
    // identity no document has, and 93, which has no owner before it and so cannot be read as an
    // identity. The refusals in the middle do not stop the lines after them.
    auto import = run("DEL_MAIN.ID=7_91;\nDEL_MAIN.ID=7_92;\nDEL_MAIN.ID=7_93;\nDEL_MAIN.ID=93;\n");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id = 8491").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id = 8492").asInt64(), 1);
    // Searched for anywhere in the protocol, since several lines of the file may write to it and
    // their order is not what is tested.
    EXPECT_NE(std::find(import->Protocol.begin(), import->Protocol.end(), "***** Ошибка при удалении документа: Документ закрыт"),
              import->Protocol.end());
    EXPECT_NE(std::find(import->Protocol.begin(), import->Protocol.end(),
                        "***** Обработка списка удаленных документов. Не удается получить идентификатор документа из "
                        "строки: 93"),
              import->Protocol.end());
    // The refused document is still there, and this fixture's SetUp clears only OffWorkDays and
    // the analytics.
    exec("DELETE FROM Main WHERE Id = 8492");
}

// The same line means different rows depending on where it comes from. Its ID=5 is an origin when
// a FROM tag names another base, and the local key when there is no such tag.
TEST_F(ImportDeletionsTest, RecordsOfOpenTablesAreImportedByTheirKeyOrOrigin) {
    const std::string line = "<TABLENAME=OFFWORKDAYS;UNIQUEKEY=ID>;OFFWORKDAYS.ID=5;OFFWORKDAYS.PRIM=Праздник;"
                             "OFFWORKDAYS.TYPEOFF=3;\n";
    // From base 7: the local row 5 stays, a row of its own is made.
    auto fromSeven = run("<FROM IDOWNERBASE=7>\n" + line);
    // The local row keeps its text A although its Id equals the key in the file; the imported row
    // is found by owner 7 and number 5 instead.
    EXPECT_EQ(Trim(value("SELECT Prim FROM OffWorkDays WHERE Id = 5").asString()), "A");
    EXPECT_EQ(Trim(value("SELECT Prim FROM OffWorkDays WHERE IdOwner = 7 AND IdInOwner = 5").asString()), "Праздник");
    EXPECT_EQ(fromSeven->Counters["INSERT_OFFWORKDAYS"], 1);
    // A second copy of the line finds the row by its origin and has nothing to change, so no
    // counter is raised. The SEND block still has to write a receipt for it, or the sending base
    // would not learn that the row is here.
    auto again = run("<FROM IDOWNERBASE=7>\n<SEND DATEIMPORT FILENAME=ack.txt;HEADER=H;TRANSPORT=t>\n" + line +
                     "</SEND DATEIMPORT>\n");
    EXPECT_TRUE(again->Counters.empty());
    // Read as raw bytes. The part searched for is plain ASCII, so the code page of the receipt
    // does not matter.
    std::ifstream in(folder / "ack.txt", std::ios::binary);
    std::string receipt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(receipt.find("<TABLENAME=OFFWORKDAYS;UniqueKey=ID>;OFFWORKDAYS.ID=5"), std::string::npos) << receipt;
    // This base's own round trip: by the raw key.
    run(line);
    EXPECT_EQ(Trim(value("SELECT Prim FROM OffWorkDays WHERE Id = 5").asString()), "Праздник");
    // A key of two fields whose second is empty: found again by the empty
    // text, and the receipt names the last field only.
    const std::string twoFields = "<TABLENAME=OFFWORKDAYS;UNIQUEKEY=TYPEOFF,PRIM>;OFFWORKDAYS.TYPEOFF=77;OFFWORKDAYS.PRIM=;\n";
    auto firstTime = run("<SEND DATEIMPORT FILENAME=ack2.txt;HEADER=H;TRANSPORT=t>\n" + twoFields + "</SEND DATEIMPORT>\n");
    EXPECT_EQ(firstTime->Counters["INSERT_OFFWORKDAYS"], 1);
    // In SQL a comparison with null is never true, so a lookup that turned the empty PRIM into
    // null would miss the row and insert another. No counter raised and a count of one show that
    // it was found.
    auto secondTime = run(twoFields);
    EXPECT_TRUE(secondTime->Counters.empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM OffWorkDays WHERE TypeOff = 77").asInt64(), 1);
    std::ifstream in2(folder / "ack2.txt", std::ios::binary);
    const std::string receipt2((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    EXPECT_NE(receipt2.find("<TABLENAME=OFFWORKDAYS;UniqueKey=PRIM>;OFFWORKDAYS.PRIM="), std::string::npos) << receipt2;
    exec("DELETE FROM OffWorkDays WHERE TypeOff = 77");
    // Tables outside the exchange are refused.
    auto users = run("<TABLENAME=USERS;UNIQUEKEY=ID>;USERS.ID=1;USERS.NAME=x;\n");
    EXPECT_EQ(users->Protocol[0], "***** Импорт произвольных таблиц. Таблица <USERS> не входит в список таблиц обмена");
}

} // namespace

namespace {

// Each bad deletion or arbitrary-table statement, the protocol line it gets
// and the start of the line that shows the statement after it. A line ending
// in ". " is followed by the database's own error text.
TEST_F(ImportDeletionsTest, EveryBadStatementGetsItsProtocolLine) {
    // Longer than PRIM can take, so the importer accepts the statement and the write itself fails,
    // with the database's text after the importer's own words.
    const std::string longText(3000, 'W');
    struct Case {
        std::string setup, statement, line, place;
    };
    // A statement refused for its form is quoted after "Строка = ", while an error during the work
    // with the database, such as the unknown column NOSUCH, is followed by "строка 1:".
    // DELETEPLATBYDOC is quoted without its tag, from the semicolon on. A key of two fields is
    // refused when both values are empty and its names are then listed one to a line; with one of
    // two values given, as in the test above, it is accepted.
    const std::vector<Case> cases = {
        {"", "<DELETERECORDSFROMANYSPR=>;LISTID=1",
         "***** Обработка дополнительных справочников. Не удается определить название таблицы", "      Строка = <DELETE"},
        {"", "<DELETERECORDSFROMANYSPR=LABEL>;LISTID=1",
         "***** Обработка дополнительных справочников. Таблица не описана в настройке (таблица DefineSprInAnyTable)", "      Строка = <DELETE"},
        {"", "<DELETESUPERFLOUSRECORDSFROMANYSPR=OFFWORKDAYS>",
         "***** Обработка дополнительных справочников. Не задан обязательный ключ <LISTID>", "      Строка = <DELETE"},
        {"", "<DELETERECORDSFROMANALIT;IDTYPESPR=999>;LISTID=A",
         "***** Обработка аналитических справочников. Не найден справочник (IdTypeSpr=999)", "      Строка = <DELETE"},
        {"", "<DELETERECORDSFROMANALIT;IDTYPESPR=841>",
         "***** Обработка аналитических справочников. Не задан обязательный ключ <LISTID>", "      Строка = <DELETE"},
        {"", "<DELETERECORDSFROMTABLE=OFFWORKDAYS>;LISTID=1",
         "***** Обработка произвольных таблиц. Не удается определить название таблицы или уникальный ключ", "      Строка = <DELETE"},
        {"", "<DELETESUPERFLOUSRECORDSFROMTABLE=OFFWORKDAYS;UNIQUEKEY=PRIM>",
         "***** Обработка произвольных таблиц. Не задан обязательный ключ <LISTID>", "      Строка = <DELETE"},
        {"", "<DELETERECORDSFROMTABLE=OFFWORKDAYS;UNIQUEKEY=PRIM>",
         "***** Обработка произвольных таблиц. Не задан ни один из обязательных ключей <LISTID>, <WHERE>", "      Строка = <DELETE"},
        {"", "<DELETERECORDSFROMTABLE=OFFWORKDAYS;UNIQUEKEY=NOSUCH>;LISTID=1",
         "***** Ошибка при удалении записей из таблицы <OFFWORKDAYS>. ", "      строка 1: <DELETE"},
        {"", "<DELETESUPERFLOUSRECORDSFROMTABLE=OFFWORKDAYS;UNIQUEKEY=NOSUCH>;LISTID=1",
         "***** Ошибка при удалении <лишних> строк из таблицы <OFFWORKDAYS>. ", "      строка 1: <DELETE"},
        {"", "<DELETEPLATBYDOC>;IDDOC=7_999",
         "***** Удаление разноски платежей. Ошибка при вычислении ID документа-основания (IdDoc)", "      Строка = ;IDDOC=7_999"},
        {"", "<DELETEPLATBYDOC>;IDPLAT=7_999",
         "***** Удаление разноски платежей. Ошибка при вычислении ID документа-основания (IdPlat)", "      Строка = ;IDPLAT"},
        {"", "<DELETEPLATBYDOC>;TYPEKONTRAGENT=3",
         "***** Удаление разноски платежей. Ошибка при вычислении вычислении параметра TYPEKONTRAGENT. Значение может быть: 1 или 2",
         "      Строка = ;TYPE"},
        {"", "<DELETEPLATBYDOC>;TYPEKONTRAGENT=1",
         "***** Удаление разноски платежей. Не указан ни один из обязательных параметров (IDDOC, IDPLAT)", "      Строка = ;TYPE"},
        {"", "DEL_MAIN.IDDOC=7_91;",
         "***** Обработка списка удаленных документов. Не найден обязательный параметр: DEL_MAIN.ID", "      Строка = DEL_MAIN"},
        {"", "DEL_MAIN.ID=7_X;",
         "***** Обработка списка удаленных документов. Не удается получить идентификатор документа из строки: 7_X",
         "      Строка = DEL_MAIN"},
        {"INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, DateDoc) VALUES (8493, 7, 93, 2, '15.01.2026')", "DEL_MAIN.ID=7_93;",
         "***** Ошибка при удалении документа: Документ закрыт", "      строка: DEL_MAIN"},
        {"", "DEL_RESORT.IDDOC=7_91;",
         "***** Обработка списка удаленных актов пересортицы. Не найден обязательный параметр: DEL_RESORT.ID", "      Строка = DEL_RESORT"},
        {"", "DEL_RESORT.ID=91;",
         "***** Обработка списка удаленных актов пересортицы. Не удается получить идентификатор документа из строки: 91",
         "      Строка = DEL_RESORT"},
        {"INSERT INTO ResortHeader (Id, IdOwnerDoc, IdInOwner, Status) VALUES (8494, 7, 94, 2)", "DEL_RESORT.ID=7_94;",
         "***** Ошибка при удалении акта пересортицы: Документ закрыт", "      строка: DEL_RESORT"},
        {"", "<TABLENAME=OFFWORKDAYS>UNIQUEKEY=ID;OFFWORKDAYS.ID=5",
         "***** Импорт произвольных таблиц. Не удается определить название таблицы или уникальный ключ", "      Строка = <TABLENAME"},
        {"", "<TABLENAME=OFFWORKDAYS;UNIQUEKEY= >;OFFWORKDAYS.ID=5",
         "***** Импорт произвольных таблиц. Не удается определить уникальный ключ", "      Строка = <TABLENAME"},
        {"", "<TABLENAME=OFFWORKDAYS;UNIQUEKEY=ID>;OFFWORKDAYS.PRIM=x",
         "***** Импорт произвольной таблицы <OFFWORKDAYS>. Не удается определить значения уникального ключа <ID>",
         "      Строка = <TABLENAME"},
        {"", "<TABLENAME=OFFWORKDAYS;UNIQUEKEY=ID,PRIM>;OFFWORKDAYS.ID=;OFFWORKDAYS.PRIM=",
         "***** Импорт произвольной таблицы <OFFWORKDAYS>. Не удается определить значения уникального ключа <ID\nPRIM\n>",
         "      Строка = <TABLENAME"},
        {"", "<TABLENAME=OFFWORKDAYS;UNIQUEKEY=ID>;OFFWORKDAYS.ID=9;OFFWORKDAYS.PRIM=" + longText,
         "***** Ошибка при записи строки в таблицу <OFFWORKDAYS>. ", "      строка 1: <TABLENAME"},
        {"", "<TABLENAME=OFFWORKDAYS;UNIQUEKEY=NOSUCH>;OFFWORKDAYS.NOSUCH=1",
         "***** Ошибка при импорте строки в таблицу <OFFWORKDAYS>. ", "      строка 1: <TABLENAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.substr(0, 80));
        if (!c.setup.empty()) exec(c.setup);
        auto import = run(c.statement + "\n");
        // Lines that do not begin with five asterisks are passed over; the first that does is the
        // complaint.
        const auto at = std::find_if(import->Protocol.begin(), import->Protocol.end(),
                                     [](const std::string& L) { return L.rfind("*****", 0) == 0; });
        ASSERT_NE(at, import->Protocol.end());
        // The length is tested first, because size() - 2 would wrap round to a huge number for a
        // shorter string.
        if (c.line.size() >= 2 && c.line.compare(c.line.size() - 2, 2, ". ") == 0) {
            EXPECT_EQ(at->substr(0, c.line.size()), c.line);
            EXPECT_GT(at->size(), c.line.size());
        } else {
            EXPECT_EQ(*at, c.line);
        }
        // An assertion that ends the test, since the next check reads the line after the complaint
        // and must not go past the end.
        ASSERT_NE(at + 1, import->Protocol.end());
        EXPECT_EQ((at + 1)->substr(0, c.place.size()), c.place);
        // A refused statement leaves all three rows alone, which is also why the cases can follow
        // each other without a new SetUp.
        EXPECT_EQ(ids(), "5,6,7,");
    }
    // Closed records that the file asked to delete are still present after the refusals.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id = 8493").asInt64(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ResortHeader WHERE Id = 8494").asInt64(), 1);
    exec("DELETE FROM Main WHERE Id = 8493");
    exec("DELETE FROM ResortHeader WHERE Id = 8494");
}

// Another workstation takes part of the payment's allocation back and gives
// it to another document between the import's reading of the links and its
// deleting them: the link it took back is not deleted twice out of the
// payment's sum, and the one it gave stays counted there.
TEST_F(ImportDeletionsTest, AnAllocationChangedElsewhereMeanwhileKeepsThePaymentsSumToItsLinks) {
    // Payment 8481, known to the file as 7_81, is allocated to document 8482 with 100 and to 8483
    // with 200, and its SummaToOpl1 holds their total of 300. Document 8484 starts with no link.
    for (const char* sql : {"INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, DateDoc, IsInvoice, SummaToOpl1) "
                            "VALUES (8481, 7, 81, 1, '15.01.2026', 0, 300)",
                            "INSERT INTO Main (Id, Status, DateDoc, IsInvoice) VALUES (8482, 1, '15.01.2026', 0)",
                            "INSERT INTO Main (Id, Status, DateDoc, IsInvoice) VALUES (8483, 1, '15.01.2026', 0)",
                            "INSERT INTO Main (Id, Status, DateDoc, IsInvoice) VALUES (8484, 1, '15.01.2026', 0)",
                            "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa) VALUES (84801, 8481, 8482, 1, 100)",
                            "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa) VALUES (84802, 8481, 8483, 1, 200)"})
        exec(sql);
    // The file is written here and not through run(), because the hook has to be set on the
    // importer before ImportFiles starts.
    const fs::path p = folder / "l.txt";
    std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251("<DELETEPLATBYDOC>;IDPLAT=7_81\n");
    I import(*shop);
    int held = 0;
    import.BeforeDeletionHeld = [&](int64_t Id) {
        EXPECT_EQ(Id, 8481);
        // Only the first call changes anything: link 84801 is taken away and 84803 for the same
        // 100 is added, so the sum of 300 is right again by the time the import goes on.
        if (held++ == 0)
            db->exec({"DELETE FROM PlatByDoc WHERE Id = 84801",
                      "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa) VALUES (84803, 8481, 8484, 1, 100)",
                      "UPDATE Main SET SummaToOpl1 = 300 WHERE Id = 8481"});
    };
    import.ImportFiles(p.string(), false);
    // One call for each of the two links read at the start; the link added meanwhile is not among
    // them.
    EXPECT_EQ(held, 2);
    EXPECT_EQ(value("SELECT LIST(IdDoc) FROM PlatByDoc WHERE IdPlat = 8481").asString(), "8484");
    // Link 84801 is gone when its turn comes and takes nothing off the sum; 84802 takes off its
    // 200, so 300 becomes 100, the amount of the new link 84803. Subtracting both links as first
    // read would give 0 while a link for 100 still stood.
    EXPECT_DOUBLE_EQ(value("SELECT SummaToOpl1 FROM Main WHERE Id = 8481").asDouble(), 100);
    exec("DELETE FROM PlatByDoc WHERE IdPlat = 8481");
    exec("DELETE FROM Main WHERE Id BETWEEN 8481 AND 8484");
}

// A draft deleted by the file is posted on another workstation after the
// import found it: the record and what hangs on it (a document's payment
// links and the payment's sum, the documents of a resorting act) go
// together or stay together. A document refused here would keep its links
// by the statement's savepoint; an act deleted as the draft it was found to
// be would leave the documents of its posting behind.
TEST_F(ImportDeletionsTest, ARecordPostedElsewhereMeanwhileIsNotTornFromWhatHangsOnIt) {
    struct Case {
        std::string name;
        // The setup makes a draft before the import; the posting is what the other workstation
        // does to it while the import is under way.
        std::vector<std::string> setup, posting;
        std::string statement;
        // Whether the record is there, and what hangs on it is.
        std::string there, hanging;
        std::vector<std::string> cleanup;
    };
    // For the document, what hangs on it is one link of 100 together with the payment's sum of
    // 100, so the second query gives 1 only while both are intact. For the act it is document
    // 8488, which the posting creates and enters in IdDocIn.
    const std::vector<Case> cases = {
        {"document",
         {"INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Status, DateDoc, IsInvoice) VALUES (8485, 7, 85, 0, '15.01.2026', 0)",
          "INSERT INTO Main (Id, Status, DateDoc, IsInvoice, SummaToOpl1) VALUES (8486, 1, '15.01.2026', 0, 0)",
          "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa) VALUES (84804, 8486, 8485, 1, 100)"},
         {"UPDATE Main SET Status = 1 WHERE Id = 8485", "UPDATE Main SET SummaToOpl1 = 100 WHERE Id = 8486"},
         "DEL_MAIN.ID=7_85;",
         "SELECT COUNT(*) FROM Main WHERE Id = 8485",
         "SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 8485 AND IdPlat = 8486 AND "
         "(SELECT SummaToOpl1 FROM Main WHERE Id = 8486) = 100",
         {"DELETE FROM PlatByDoc WHERE IdPlat = 8486", "DELETE FROM Main WHERE Id IN (8485, 8486)"}},
        {"resorting act",
         {"INSERT INTO ResortHeader (Id, IdOwnerDoc, IdInOwner, Status) VALUES (8487, 7, 87, 0)"},
         {"INSERT INTO Main (Id, Status, DateDoc, IsInvoice) VALUES (8488, 3, '15.01.2026', 0)",
          "UPDATE ResortHeader SET Status = 1, IdDocIn = 8488 WHERE Id = 8487"},
         "DEL_RESORT.ID=7_87;",
         "SELECT COUNT(*) FROM ResortHeader WHERE Id = 8487",
         "SELECT COUNT(*) FROM Main WHERE Id = 8488",
         {"DELETE FROM ResortHeader WHERE Id = 8487", "DELETE FROM Main WHERE Id = 8488"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& sql : c.setup) exec(sql);
        const fs::path p = folder / "d.txt";
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(c.statement + "\n");
        I import(*shop);
        int held = 0;
        import.BeforeDeletionHeld = [&](int64_t) {
            // Counted so that a posting which never took place cannot let the test pass: one
            // record to delete must give exactly one call.
            ++held;
            for (const std::string& sql : c.posting) db->exec({sql});
        };
        import.ImportFiles(p.string(), false);
        EXPECT_EQ(held, 1);
        // Either outcome is accepted, 1 and 1 for a record kept whole or 0 and 0 for one deleted
        // whole. A difference means the record and what hangs on it were parted.
        EXPECT_EQ(value(c.there).asInt64(), value(c.hanging).asInt64())
            << (import.Protocol.empty() ? std::string() : import.Protocol[0]);
        // Works after either outcome, since deleting a row that is already gone is no error in
        // SQL.
        for (const std::string& sql : c.cleanup) exec(sql);
    }
}

} // namespace
