/*
 * Feeds short import texts to the text-file importer against a test database, then checks the
 * stored documents, the protocol lines, the counters and the receipt file. The fixture seeds the
 * reference records, writes the text to disk in cp1251, runs the importer and returns it so that
 * its results can be read. Documents carry keys of the form owner_number, where 7 stands for a
 * foreign owner and 1 for this base. Tests import the same document repeatedly and change its
 * status by SQL in between, so their steps depend on the state left by earlier ones. Settings
 * changed in a test are loaded again before the next import.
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

// A warehouse (831) whose sections are records of kind 832.
class ImportActsTest : public TradeCoreFixture {
protected:
    // Holds the import files and also the receipts: TempDir points here, so FILENAME=ack.txt in a
    // SEND tag ends up as folder/ack.txt.
    fs::path folder;
    // Hides the base method of the same name, so it has to call it before using the database. The
    // records are inserted once for the suite and are not removed between tests.
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        // Code S1 exists twice on purpose of the section checks: 8321 of kind 832, stored as s1,
        // and 8331 of kind 833, stored as S1. A lookup that ignored the kind, or that compared
        // case exactly, would not end at 8321.
        for (const char* sql : {
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (831, 'WH', 'Склад', 1, 832, 0)",
                 "INSERT INTO DefineSpr (Id, Name, Status) VALUES (832, 'Секции', 0)",
                 "INSERT INTO DefineSpr (Id, Name, Status) VALUES (833, 'Другое', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (8321, 832, 's1', 'Секция 1', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (8331, 833, 'S1', 'Чужая', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status) VALUES (8301, 'RS1', 'Сахар', 'САХАР', 'кг', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status) VALUES (8302, 'RS2', 'Соль', 'СОЛЬ', 'кг', 0)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The process id keeps test processes that run at the same time from sharing, and
        // deleting, one folder.
        folder = fs::temp_directory_path() / ("quaxel_acts_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shop->TempDir = folder.string() + "/";
        // Makes 1 the owner number of this base, so a key such as 1_8351 means a local document,
        // while 7_5 means document 5 of owner 7.
        shop->IdOwnerBase = 1;
        ReadImportSettings(*shop);
    }
    // Rows go before headers because the subqueries find them through the headers; in the opposite
    // order the rows would be left behind. Just resorting acts and revisions are covered, so tests
    // that create price orders or repricing acts delete those themselves.
    static void dropActs() {
        exec("DELETE FROM ResortRow WHERE IdDoc IN (SELECT Id FROM ResortHeader WHERE IdOwnerDoc = 7)");
        exec("DELETE FROM ResortHeader WHERE IdOwnerDoc = 7");
        exec("DELETE FROM Revision_R WHERE IdRev IN (SELECT Id FROM Revision WHERE IdOwnerDoc = 7)");
        exec("DELETE FROM Revision WHERE IdOwnerDoc = 7");
    }
    void TearDown() override {
        dropActs();
        // With an error_code, remove_all reports a failure instead of throwing, so the base
        // teardown below still runs.
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    // Builds a new importer for every call, so the returned Protocol and counters belong to this
    // text alone. The database is not reset, which lets a second call meet the documents of the
    // first.
    std::unique_ptr<I> run(const std::string& Text) {
        const fs::path p = folder / "a.txt";
        // Binary mode writes the line ends as given. The stream is a temporary, destroyed at the
        // end of this statement, so the file is flushed and closed before ImportFiles opens it.
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(Text);
        auto i = std::make_unique<I>(*shop);
        i->ImportFiles(p.string(), false);
        return i;
    }
    // Translates the sender's number into the local Id. The tests read 0 as "no such act".
    static int act(int Id) {
        return int(value("SELECT Id FROM ResortHeader WHERE IdOwnerDoc = 7 AND IdInOwner = :I", {{"I", Id}}).asInt64());
    }
    static int64_t rows(int Act) { return value("SELECT COUNT(*) FROM ResortRow WHERE IdDoc = :D", {{"D", Act}}).asInt64(); }
};

// Ends right after KOLIN= so that a test appends the quantity and the line end, for example
// "1;\n". The code rs2 is in lower case while the label is stored as RS2, so the rows are accepted
// only if case is ignored.
const char* const kRow = "RESORTROW.IDDOC=7_5;RESORTROW.IDLABELIN=RS1;RESORTROW.IDLABELOUT=rs2;RESORTROW.KOLIN=";

TEST_F(ImportActsTest, ResortingActsAreWrittenReplacedOrRefused) {
    // The section is found in two steps: wh gives type 831, whose Type_Spr is 832, and S1 within
    // kind 832 gives 8321. IDDOC=7_5 in the rows ties them to the header's key.
    auto first = run("RESORTHEADER.ID=7_5;RESORTHEADER.CODETYPESECTION=wh;RESORTHEADER.CODESECTION=S1;"
                     "RESORTHEADER.PRIM=Пересорт;RESORTHEADER.STATUS=2;\n" + std::string(kRow) + "1;\n" + kRow + "2;\n");
    const int id = act(5);
    // Stops the test here if the act is missing, since the checks below need its Id; the first
    // protocol line is shown as the reason.
    ASSERT_GT(id, 0) << (first->Protocol.empty() ? "" : first->Protocol[0]);
    // The file says STATUS=2 but the act is stored with 1, so the file's status is not copied as
    // it stands.
    EXPECT_EQ(value("SELECT Status FROM ResortHeader WHERE Id = :Id", {{"Id", id}}).asInt64(), 1);
    EXPECT_EQ(value("SELECT IdSection FROM ResortHeader WHERE Id = :Id", {{"Id", id}}).asInt64(), 8321);
    EXPECT_EQ(Trim(value("SELECT Prim FROM ResortHeader WHERE Id = :Id", {{"Id", id}}).asString()), "Пересорт");
    EXPECT_EQ(rows(id), 2);

    // A section of another kind is refused and the stored rows stay.
    auto other = run("RESORTHEADER.ID=7_5;RESORTHEADER.IDTYPESECTION=831;RESORTHEADER.IDSECTION=8331;\n" +
                     std::string(kRow) + "9;\n");
    // Type 831 calls for kind 832, and record 8331 is of kind 833. Protocol texts are compared in
    // full, so a change of wording in the importer has to be made here as well.
    EXPECT_EQ(other->Protocol[0], "***** Акт на пересортицу не может быть импортирован. Вычиленный IDSECTION не "
                                  "принадлежит аналитическому справочнику 832");
    EXPECT_EQ(rows(id), 2);

    // An open act is rewritten with the rows of the file.
    exec("UPDATE ResortHeader SET Status = 0 WHERE Id = :Id", {{"Id", id}});
    run("RESORTHEADER.ID=7_5;RESORTHEADER.IDTYPESECTION=831;RESORTHEADER.IDSECTION=8321;\n" + std::string(kRow) + "3;\n");
    // The two old rows are replaced: adding the new one to them would give 3.
    EXPECT_EQ(rows(id), 1);
    EXPECT_EQ(value("SELECT Status FROM ResortHeader WHERE Id = :Id", {{"Id", id}}).asInt64(), 0);

    // A closed act is refused and its rows find no header.
    exec("UPDATE ResortHeader SET Status = 2 WHERE Id = :Id", {{"Id", id}});
    auto closed = run("RESORTHEADER.ID=7_5;RESORTHEADER.IDTYPESECTION=831;RESORTHEADER.IDSECTION=8321;\n" +
                      std::string(kRow) + "4;\n");
    EXPECT_EQ(closed->Protocol[0], "***** Акт на пересортицу не может быть импортирован, т.к  имеет статус <Закрыт>");
    // Entry 0 is the header's refusal and entry 1 its statement line, so the row's own message
    // comes at index 2.
    EXPECT_EQ(closed->Protocol[2], "***** Невозможно определить ID заголовка документа <Документ на пересортицу>");
    EXPECT_EQ(rows(id), 1);

    // A code that is SQL text finds nothing and changes nothing.
    auto hostile = run("RESORTHEADER.ID=7_6;RESORTHEADER.CODETYPESECTION=x' OR 1=1;RESORTHEADER.CODESECTION=S1;\n");
    // The quote and OR 1=1 are looked up as a plain code. Had they become part of the query, the
    // condition could have matched type 831 and act 6 would exist.
    EXPECT_EQ(act(6), 0);
    // rfind with position 0 tests for a prefix; the parameter names that end the message are left
    // out of the comparison.
    EXPECT_EQ(hostile->Protocol[0].rfind("***** Акт на пересортицу не может быть импортирован. Ошибка при вычислении "
                                         "объекта учета ТМЦ",
                                         0),
              0u);
}

// An act closed on another workstation after the import looked it up is
// read again once the import holds it: refused as closed, not reopened and
// rewritten under the documents its posting made.
TEST_F(ImportActsTest, AnActClosedElsewhereAfterItWasLookedUpIsNotRewritten) {
    // Creates the act with two rows, so that the later check can tell kept rows from the single
    // row of the second file.
    const std::string file = "RESORTHEADER.ID=7_5;RESORTHEADER.IDTYPESECTION=831;RESORTHEADER.IDSECTION=8321;\n" +
                             std::string(kRow) + "1;\n" + kRow + "2;\n";
    run(file);
    const int id = act(5);
    ASSERT_GT(id, 0);
    // The act must be open when the import looks it up; otherwise it could be refused at once and
    // the test would not show the second reading.
    exec("UPDATE ResortHeader SET Status = 0 WHERE Id = :Id", {{"Id", id}});
    const fs::path p = folder / "b.txt";
    std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251("RESORTHEADER.ID=7_5;RESORTHEADER.IDTYPESECTION=831;"
                                                               "RESORTHEADER.IDSECTION=8321;\n" + std::string(kRow) + "9;\n");
    // Built by hand instead of through run(), because the hook has to be in place before
    // ImportFiles starts.
    I import(*shop);
    int held = 0;
    import.BeforeActHeld = [&](int64_t Id) {
        ++held;
        EXPECT_EQ(Id, id);
        // Plays the other workstation: the act turns from 0 to 2 after its lookup and before the
        // importer reads it again.
        db->exec({"UPDATE ResortHeader SET Status = 2 WHERE IdOwnerDoc = 7 AND IdInOwner = 5"});
    };
    import.ImportFiles(p.string(), false);
    // Shows that the closing really took place during the import, and once only; without this the
    // refusal below would prove little.
    EXPECT_EQ(held, 1);
    ASSERT_FALSE(import.Protocol.empty());
    EXPECT_EQ(import.Protocol[0], "***** Акт на пересортицу не может быть импортирован, т.к  имеет статус <Закрыт>");
    EXPECT_EQ(value("SELECT Status FROM ResortHeader WHERE Id = :Id", {{"Id", id}}).asInt64(), 2);
    // Two rows mean the stored ones were kept, as a rewrite from this file would leave one.
    EXPECT_EQ(rows(id), 2);
}

TEST_F(ImportActsTest, RevisionsAreDraftsWithTheirSectionAndCountedQuantities) {
    // IDSECTION takes the form kind_code here: 832_S1 is code S1 in kind 832, which is 8321. The
    // last header gives S1 without a kind and is refused, while the revision before it is still
    // imported.
    auto import = run("REVISION.ID=7_8;REVISION.IDSECTION=832_S1;REVISION.STATUS=1;REVISION.CODETYPEOPERIN=WH;\n"
                      "REVISION_R.IDREV=7_8;REVISION_R.IDLABEL=RS1;REVISION_R.KOLREAL=12;\n"
                      "REVISION_R.IDREV=7_8;REVISION_R.IDLABEL=RS2;REVISION_R.KOLREAL=12;REVISION_R.INPUTKOL=3;\n"
                      "REVISION.ID=7_9;REVISION.IDSECTION=S1;\n");
    const int id = int(value("SELECT Id FROM Revision WHERE IdOwnerDoc = 7 AND IdInOwner = 8").asInt64());
    ASSERT_GT(id, 0) << (import->Protocol.empty() ? "" : import->Protocol[0]);
    // STATUS=1 in the file is not taken over; the revision starts as a draft.
    EXPECT_EQ(value("SELECT Status FROM Revision WHERE Id = :Id", {{"Id", id}}).asInt64(), 0);
    EXPECT_EQ(value("SELECT IdSection FROM Revision WHERE Id = :Id", {{"Id", id}}).asInt64(), 8321);
    EXPECT_EQ(value("SELECT IdTypeOperIn FROM Revision WHERE Id = :Id", {{"Id", id}}).asInt64(), 831);
    // The first row has no INPUTKOL and gets its KOLREAL, 12. The second names both, and its own
    // INPUTKOL of 3 wins over 12.
    EXPECT_DOUBLE_EQ(value("SELECT InputKol FROM Revision_R WHERE IdRev = :Id AND IdLabel = 8301", {{"Id", id}}).asDouble(), 12);
    EXPECT_DOUBLE_EQ(value("SELECT InputKol FROM Revision_R WHERE IdRev = :Id AND IdLabel = 8302", {{"Id", id}}).asDouble(), 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Revision WHERE IdOwnerDoc = 7 AND IdInOwner = 9").asInt64(), 0);
    // Searched for in the whole protocol, so the check does not depend on how many lines come
    // before it.
    EXPECT_NE(std::find(import->Protocol.begin(), import->Protocol.end(),
                        "***** Ревизия не может быть импортирована. Ошибка при вычислении кода секции (Параметр: IDSECTION)"),
              import->Protocol.end());
    // An update block changes only the columns it names.
    run("<UPDATE REVISION>\nREVISION.ID=7_8;REVISION.PRIM=Итог;\n</UPDATE>\n");
    EXPECT_EQ(Trim(value("SELECT Prim FROM Revision WHERE Id = :Id", {{"Id", id}}).asString()), "Итог");
    // The section and both rows survive, though the block names neither.
    EXPECT_EQ(value("SELECT IdSection FROM Revision WHERE Id = :Id", {{"Id", id}}).asInt64(), 8321);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Revision_R WHERE IdRev = :Id", {{"Id", id}}).asInt64(), 2);
}

} // namespace

namespace {

// Covers the three values of DocPriceReWrite for a posted order, and a draft, for which the
// setting makes no difference.
TEST_F(ImportActsTest, PriceOrdersAreRewrittenByTheirStatusAndTheSetting) {
    auto setting = [this](const std::string& Value) {
        std::string stored;
        settings.ReadString("ИМПОРТ", "DocPriceReWrite", stored, "", "");
        settings.WriteValue("ИМПОРТ", "DocPriceReWrite", Value, "");
        // Loads the settings into shop again, so that the importer created next works with the new
        // value.
        ReadImportSettings(*shop);
    };
    auto order = [](int Id) {
        return int(value("SELECT Id FROM DocPrice WHERE IdOwnerDoc = 7 AND IdInOwner = :I", {{"I", Id}}).asInt64());
    };
    auto rowsOf = [](int Id) { return value("SELECT COUNT(*) FROM DocPriceRow WHERE IdDocPrice = :D", {{"D", Id}}).asInt64(); };
    // One header and one row. A rewrite from this text leaves exactly one row, which is what the
    // cases below measure.
    const std::string lines = "DOCPRICE.ID=7_21;DOCPRICE.PRIM=Весна;\nDOCPRICEROW.IDDOCPRICE=7_21;DOCPRICEROW.IDLABEL=RS1;\n";
    // The row for 7_20 comes first and has no header in the file or in the database. It is
    // refused, and the lines after it are still processed.
    auto before = run("DOCPRICEROW.IDDOCPRICE=7_20;DOCPRICEROW.IDLABEL=RS1;\n" + lines);
    EXPECT_EQ(before->Protocol[0], "***** Невозможно определить ID заголовка документа <Распоряжение на изменение цены>");
    const int id = order(21);
    ASSERT_GT(id, 0);
    EXPECT_EQ(rowsOf(id), 1);
    // A draft is always rewritten.
    run(lines + "DOCPRICEROW.IDDOCPRICE=7_21;DOCPRICEROW.IDLABEL=RS2;\n");
    // The draft's single row was dropped before the two from the file were stored; otherwise there
    // would be 3.
    EXPECT_EQ(rowsOf(id), 2);
    // From here on the order is posted, so the setting decides whether it may be rewritten.
    exec("UPDATE DocPrice SET Status = 1 WHERE Id = :Id", {{"Id", id}});
    // Setting value, whether the order has no later one after it, and whether the import is
    // expected to replace it.
    struct Case {
        std::string rewrite;
        bool newest;
        bool rewritten;
    };
    // 0 refuses even the newest order, 1 rewrites even when a later one exists, and 2 rewrites the
    // order only while it is the newest.
    for (const Case& c : std::vector<Case>{{"0", true, false}, {"1", false, true}, {"2", true, true}, {"2", false, false}}) {
        setting(c.rewrite);
        // The added 1000 puts this order's Id well above the tested one, which makes the tested
        // order an older one. It has no owner, and the cleanup at the end of the loop finds it by
        // that.
        if (!c.newest) exec("INSERT INTO DocPrice (Id, Status) VALUES (GEN_ID(DocPrice, 1) + 1000, 0)");
        auto import = run(lines);
        SCOPED_TRACE(c.rewrite + (c.newest ? " newest" : " older"));
        // The order enters every case with two rows and the file carries one, so 1 means replaced
        // and 2 means untouched.
        EXPECT_EQ(rowsOf(id), c.rewritten ? 1 : 2);
        // A refused order is told with its line; its rows go silently.
        int refusals = 0;
        for (const auto& l : import->Protocol) refusals += l.rfind("*****", 0) == 0;
        EXPECT_EQ(refusals, c.rewritten ? 0 : 1);
        if (!c.rewritten) {
            // One refusal and its statement line, nothing for the row: it is dropped without a
            // message.
            EXPECT_EQ(import->Protocol.size(), 2u);
        }
        if (!c.rewritten) run(lines.substr(0, lines.find('\n') + 1) + "DOCPRICEROW.IDDOCPRICE=7_21;DOCPRICEROW.IDLABEL=RS2;\n");
        // Puts two rows back for the next case. The status is not reset, so the last case also
        // relies on the order still being posted after the two rewrites before it.
        exec("DELETE FROM DocPriceRow WHERE IdDocPrice = :Id", {{"Id", id}});
        exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel) VALUES (GEN_ID(DocPriceRow, 1), :Id, 8301)", {{"Id", id}});
        exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel) VALUES (GEN_ID(DocPriceRow, 1), :Id, 8302)", {{"Id", id}});
        // Removes the later order, so that a following case with newest set finds the tested order
        // on top again.
        exec("DELETE FROM DocPrice WHERE IdOwnerDoc IS NULL OR IdOwnerDoc = 0");
    }
    // Restores the setting and deletes the order here, since the fixture's teardown covers
    // neither.
    setting("0");
    exec("DELETE FROM DocPriceRow WHERE IdDocPrice = :Id", {{"Id", id}});
    exec("DELETE FROM DocPrice WHERE Id = :Id", {{"Id", id}});
}

// An order's identity, where it is found, its status, its update block and
// its receipt line.
TEST_F(ImportActsTest, PriceOrderHeadersFollowTheirOriginStatusUpdateBlockAndReceipt) {
    // Same steps as in the previous test, but the setting's name is a parameter because two
    // different ones are switched below.
    auto setting = [this](const std::string& Name, const std::string& Value) {
        std::string stored;
        settings.ReadString("ИМПОРТ", Name, stored, "", "");
        settings.WriteValue("ИМПОРТ", Name, Value, "");
        ReadImportSettings(*shop);
    };
    auto order = [](int Id) {
        return int(value("SELECT Id FROM DocPrice WHERE IdOwnerDoc = 7 AND IdInOwner = :I", {{"I", Id}}).asInt64());
    };
    auto field = [](const std::string& Column, int Id) {
        return value("SELECT " + Column + " FROM DocPrice WHERE Id = :Id", {{"Id", Id}});
    };
    // Fails for any protocol line that starts with five asterisks, the mark of refusals and
    // warnings; other lines are allowed.
    auto clean = [](const I& Import) {
        for (const auto& l : Import.Protocol) EXPECT_NE(l.rfind("*****", 0), 0u) << l;
    };
    // Without an owner before its "_" the order has no identity, whatever else the line names.
    for (const char* line : {"DOCPRICE.ID=_24;DOCPRICE.IDOWNERDOC=7;DOCPRICE.IDINOWNER=24;\n",
                             "DOCPRICE.ID=24;DOCPRICE.IDOWNERDOC=7;DOCPRICE.IDINOWNER=24;\n"}) {
        auto import = run(line);
        ASSERT_FALSE(import->Protocol.empty()) << line;
        EXPECT_EQ(import->Protocol[0], "***** Невозможно определить ID документа <Распоряжение на изменение цены>");
    }
    // Filters on the number alone, so an order stored under any owner, or under none, would be
    // noticed.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocPrice WHERE IdInOwner = 24").asInt64(), 0);

    // An order of this base that comes back is found by its own Id.
    exec("INSERT INTO DocPrice (Id, Status, Prim) VALUES (8351, 0, 'Своё')");
    // Switched on for this one import and off again before the checks, so a failing check does not
    // leave it on.
    setting("ImportLetRewriteLocal", "1");
    // The owner part 1 equals IdOwnerBase, so 8351 is taken as the local Id and not as a foreign
    // number.
    auto local = run("DOCPRICE.ID=1_8351;DOCPRICE.PRIM=Вернулось;\n");
    setting("ImportLetRewriteLocal", "0");
    clean(*local);
    EXPECT_EQ(Trim(field("Prim", 8351).asString()), "Вернулось");
    EXPECT_EQ(local->Counters["UPDATE_DOCPRICE"], 1);
    // No second order was created that treats 8351 as a number given by another owner.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocPrice WHERE IdInOwner = 8351").asInt64(), 0);

    // A new order is a draft whatever the file says, unless the file's status is let in.
    auto fresh = run("DOCPRICE.ID=7_24;DOCPRICE.STATUS=1;\n");
    const int id = order(24);
    ASSERT_GT(id, 0);
    EXPECT_EQ(field("Status", id).asInt64(), 0);
    EXPECT_EQ(fresh->Counters["INSERT_DOCPRICE"], 1);
    // Importing the order again without a status leaves it a draft.
    run("DOCPRICE.ID=7_24;\n");
    EXPECT_EQ(field("Status", id).asInt64(), 0);
    setting("DocPriceInStatus1", "1");
    // The same statement as in the first import of this order, which then gave status 0; only the
    // setting differs. The order ends up posted, as the update block below requires.
    run("DOCPRICE.ID=7_24;DOCPRICE.STATUS=1;\n");
    setting("DocPriceInStatus1", "0");
    EXPECT_EQ(field("Status", id).asInt64(), 1);

    // An update block changes a posted order's header only and passes a missing one by.
    exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel) VALUES (GEN_ID(DocPriceRow, 1), :Id, 8301)", {{"Id", id}});
    // 7_25 does not exist. Inside the update block that gives no error and creates no order.
    auto update = run("<UPDATE DOCPRICE>\nDOCPRICE.ID=7_24;DOCPRICE.PRIM=Лето;\nDOCPRICE.ID=7_25;DOCPRICE.PRIM=Нет;\n</UPDATE>\n");
    clean(*update);
    EXPECT_EQ(Trim(field("Prim", id).asString()), "Лето");
    EXPECT_EQ(field("Status", id).asInt64(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocPriceRow WHERE IdDocPrice = :D", {{"D", id}}).asInt64(), 1);
    // Only 7_24 is counted, as 7_25 changed nothing.
    EXPECT_EQ(update->Counters["UPDATEHEADER_DOCPRICE"], 1);
    // Asks whether the key exists at all: an update block must not be counted as a full rewrite.
    EXPECT_EQ(update->Counters.count("UPDATE_DOCPRICE"), 0u);
    EXPECT_EQ(order(25), 0);

    // Under a receipt the order's declared rows are kept and its key goes back to the sender.
    auto sent = run("<SEND DATEIMPORT FILENAME=ack.txt;HEADER=H;TRANSPORT=t>\nDOCPRICE.ID=7_26;DOCPRICE.COUNTROW=1;\n"
                    "DOCPRICEROW.IDDOCPRICE=7_26;DOCPRICEROW.IDLABEL=RS1;\n</SEND DATEIMPORT>\n");
    clean(*sent);
    const int sentId = order(26);
    ASSERT_GT(sentId, 0);
    // The _DEFINE key holds the number announced by COUNTROW, the key without it the rows actually
    // imported. Both are built from the local Id, not from the sender's number.
    EXPECT_EQ(sent->DocRowCounts["DOCPRICE_" + std::to_string(sentId) + "_DEFINE"], 1);
    EXPECT_EQ(sent->DocRowCounts["DOCPRICE_" + std::to_string(sentId)], 1);
    std::ifstream in(folder / "ack.txt", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string receipt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The receipt names the order by the sender's key 7_26, not by the Id it got here.
    EXPECT_NE(receipt.find("DOCPRICE.Id=7_26;"), std::string::npos) << receipt;

    // Order 8351 was inserted without an owner, so the filter on owner 7 does not reach it and it
    // is named by Id.
    exec("DELETE FROM DocPriceRow WHERE IdDocPrice IN (SELECT Id FROM DocPrice WHERE IdOwnerDoc = 7 OR Id = 8351)");
    exec("DELETE FROM DocPrice WHERE IdOwnerDoc = 7 OR Id = 8351");
}

} // namespace

namespace {

// Ends after CODESECTION= so that a test can append the section code and, if needed, further
// fields.
const char* const kCenaRow = "CHANGECENA_R.IDDOC=7_30;CHANGECENA_R.IDLABEL=RS1;CHANGECENA_R.CODETYPESECTION=wh;CHANGECENA_R.CODESECTION=";

TEST_F(ImportActsTest, RepricingActsAreRewrittenAsDraftsOrRefusedWhenClosed) {
    auto rowsOf = [](int Id) { return value("SELECT COUNT(*) FROM ChangeCena_R WHERE IdDoc = :D", {{"D", Id}}).asInt64(); };
    // Four rows and a second header. The first two rows differ only in the case of the section
    // code and both resolve to 8321. The RS2 row names no section type and is refused, though the
    // header has one, so the header's type is not used for rows. The last header has no owner part
    // in its ID.
    auto first = run("CHANGECENA_H.ID=7_30;CHANGECENA_H.CODETYPESECTION=wh;CHANGECENA_H.IDPARENTDOC=7_999;CHANGECENA_H.STATUS=1;CHANGECENA_H.PRIM=Весна;\n" +
                     std::string(kCenaRow) + "S1;CHANGECENA_R.CENA_NOW=12,5;\n" + kCenaRow + "s1;\n" +
                     "CHANGECENA_R.IDDOC=7_30;CHANGECENA_R.IDLABEL=RS2;CHANGECENA_R.CODESECTION=S1;\n" + kCenaRow +
                     "A' OR '1'='1;\n" + "CHANGECENA_H.ID=30;\n");
    const int id = int(value("SELECT Id FROM ChangeCena_H WHERE IdOwnerDoc = 7 AND IdInOwner = 30").asInt64());
    ASSERT_GT(id, 0) << (first->Protocol.empty() ? "" : first->Protocol[0]);
    EXPECT_EQ(value("SELECT IdTypeSection FROM ChangeCena_H WHERE Id = :Id", {{"Id", id}}).asInt64(), 831);
    // Without its parent document found the status of the file is not taken.
    EXPECT_EQ(value("SELECT Status FROM ChangeCena_H WHERE Id = :Id", {{"Id", id}}).asInt64(), 0);
    EXPECT_EQ(Trim(value("SELECT Prim FROM ChangeCena_H WHERE Id = :Id", {{"Id", id}}).asString()), "Весна");
    EXPECT_EQ(rowsOf(id), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_R WHERE IdDoc = :D AND IdSection = 8321 AND IdShop = 0", {{"D", id}}).asInt64(), 2);
    // The decimal comma is read, so 12,5 becomes 12.5. MAX picks out the one row for which the
    // file gives a price.
    EXPECT_DOUBLE_EQ(value("SELECT MAX(Cena_Now) FROM ChangeCena_R WHERE IdDoc = :D", {{"D", id}}).asDouble(), 12.5);
    std::vector<std::string> refusals;
    for (const auto& l : first->Protocol)
        if (l.rfind("*****", 0) == 0) refusals.push_back(l);
    // Stops before the indexes below if the count is different.
    ASSERT_EQ(refusals.size(), 3u);
    // A row without the object of its section, and one whose code is SQL text.
    EXPECT_EQ(refusals[0], "***** Невозможно определить ID секции в строке документа <Акт переоценки>");
    EXPECT_EQ(refusals[1], "***** Невозможно определить ID секции в строке документа <Акт переоценки>");
    EXPECT_EQ(refusals[2], "***** Невозможно определить ID документа <Акт переоценки>");

    // A posted act whose service refuses to take it back keeps its rows and status.
    exec("UPDATE ChangeCena_H SET Status = 1 WHERE Id = :Id", {{"Id", id}});
    auto kept = run("CHANGECENA_H.ID=7_30;\n" + std::string(kCenaRow) + "S1;\n");
    ASSERT_FALSE(kept->Protocol.empty());
    // The act has no shop of its own, and taking it back from posted fails on IdShop = 0. The
    // reason given by the service is appended to the protocol line.
    EXPECT_EQ(kept->Protocol[0], "***** Акт переоценки не может быть перезаписан: Не найдено определение для IdShop = 0");
    EXPECT_EQ(rowsOf(id), 2);
    EXPECT_EQ(value("SELECT Status FROM ChangeCena_H WHERE Id = :Id", {{"Id", id}}).asInt64(), 1);

    // A posted act is taken back to draft, then rewritten with the file's rows.
    exec("UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Розница', 0) MATCHING (Id)");
    // Giving the act an existing shop removes the cause of the refusal above; the act is still
    // posted at this point.
    exec("UPDATE ChangeCena_H SET IdShop = 1 WHERE Id = :Id", {{"Id", id}});
    auto posted = run("CHANGECENA_H.ID=7_30;\n" + std::string(kCenaRow) + "S1;\n");
    for (const auto& l : posted->Protocol) EXPECT_NE(l.rfind("*****", 0), 0u) << l;
    // One row from the file replaces the two kept so far.
    EXPECT_EQ(rowsOf(id), 1);
    EXPECT_EQ(value("SELECT Status FROM ChangeCena_H WHERE Id = :Id", {{"Id", id}}).asInt64(), 0);

    // A closed act is refused, keeps its rows, and its rows find no header.
    exec("UPDATE ChangeCena_H SET Status = 2 WHERE Id = :Id", {{"Id", id}});
    auto closed = run("CHANGECENA_H.ID=7_30;\n" + std::string(kCenaRow) + "S1;\n" + kCenaRow + "S1;\n");
    // Entry 2 is read below, so the protocol must have at least three.
    ASSERT_GE(closed->Protocol.size(), 3u);
    EXPECT_EQ(closed->Protocol[0], "***** Акт переоценки не может быть импортирован, т.к  имеет статус <Закрыт>");
    EXPECT_EQ(closed->Protocol[2], "***** Невозможно определить ID заголовка документа <Акт переоценки>");
    EXPECT_EQ(rowsOf(id), 1);

    // An update block changes the header only.
    exec("UPDATE ChangeCena_H SET Status = 0 WHERE Id = :Id", {{"Id", id}});
    auto update = run("<UPDATE CHANGECENA_H>\nCHANGECENA_H.ID=7_30;CHANGECENA_H.PRIM=Лето;\n</UPDATE>\n");
    EXPECT_EQ(Trim(value("SELECT Prim FROM ChangeCena_H WHERE Id = :Id", {{"Id", id}}).asString()), "Лето");
    EXPECT_EQ(rowsOf(id), 1);
    // Header-only updates have their own counter, apart from the one for full rewrites.
    EXPECT_EQ(update->Counters["UPDATEHEADER_CHANGECENA_H"], 1);

    // Rows first, then the header; the fixture's teardown does not touch these tables.
    exec("DELETE FROM ChangeCena_R WHERE IdDoc = :Id", {{"Id", id}});
    exec("DELETE FROM ChangeCena_H WHERE Id = :Id", {{"Id", id}});
}

} // namespace

namespace {

// An act of this base comes back under its own Id; under a receipt its
// announced rows are kept and its key goes back; an act its conditions pass
// over takes its rows with it, without a word.
TEST_F(ImportActsTest, RepricingActsOfThisBaseComeBackByTheirIdAndAnswerTheReceipt) {
    auto setting = [this](const std::string& Name, const std::string& Value) {
        std::string stored;
        settings.ReadString("ИМПОРТ", Name, stored, "", "");
        settings.WriteValue("ИМПОРТ", Name, Value, "");
        ReadImportSettings(*shop);
    };
    auto clean = [](const I& Import) {
        for (const auto& l : Import.Protocol) EXPECT_NE(l.rfind("*****", 0), 0u) << l;
    };
    // Starts with a semicolon because the caller writes the IDDOC value in front of it, 1_8360 or
    // 7_33.
    const std::string row = ";CHANGECENA_R.IDLABEL=RS1;CHANGECENA_R.CODETYPESECTION=WH;CHANGECENA_R.CODESECTION=S1;\n";
    // Inserted without an owner, as a document made in this base, so it can be matched only by its
    // own Id 8360.
    exec("INSERT INTO ChangeCena_H (Id, Status, Prim) VALUES (8360, 0, 'Своё')");
    setting("ImportLetRewriteLocal", "1");
    auto own = run("<SEND DATEIMPORT FILENAME=ack.txt;HEADER=H;TRANSPORT=t>\n"
                   "CHANGECENA_H.ID=1_8360;CHANGECENA_H.COUNTROW=1;CHANGECENA_H.PRIM=Вернулся;\n"
                   "CHANGECENA_R.IDDOC=1_8360" + row + "</SEND DATEIMPORT>\n");
    setting("ImportLetRewriteLocal", "0");
    clean(*own);
    EXPECT_EQ(Trim(value("SELECT Prim FROM ChangeCena_H WHERE Id = 8360").asString()), "Вернулся");
    // The act was updated in place and not stored a second time as number 8360 of some owner.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_H WHERE IdInOwner = 8360").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_R WHERE IdDoc = 8360").asInt64(), 1);
    EXPECT_EQ(own->Counters["UPDATE_CHANGECENA_H"], 1);
    EXPECT_EQ(own->DocRowCounts["CHANGECENA_H_8360_DEFINE"], 1);
    EXPECT_EQ(own->DocRowCounts["CHANGECENA_H_8360"], 1);
    std::ifstream in(folder / "ack.txt", std::ios::binary);
    const std::string receipt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The key goes back as it came, with this base's own number 1 in front.
    EXPECT_NE(receipt.find("CHANGECENA_H.Id=1_8360;"), std::string::npos) << receipt;

    // PRIM is Нет and the condition wants ДА, so the header is skipped. The row stands outside the
    // IF block and still reaches the importer, where a missing header would normally be reported.
    auto passed = run("<IF>CHANGECENA_H.NEW.PRIM = 'ДА'\nCHANGECENA_H.ID=7_33;CHANGECENA_H.PRIM=Нет;\n</IF>\n"
                      "CHANGECENA_R.IDDOC=7_33" + row);
    // The header passed over is left to the driver's warning; its row is not told.
    std::vector<std::string> told;
    for (const auto& l : passed->Protocol)
        if (l.rfind("*****", 0) == 0) told.push_back(l);
    // Comparing the whole list also proves that nothing was said about the row.
    EXPECT_EQ(told, std::vector<std::string>{"***** Предупреждение: \"Строка не обрабатывалась\": "
                                             "CHANGECENA_H.ID=7_33;CHANGECENA_H.PRIM=Нет;"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_H WHERE IdOwnerDoc = 7 AND IdInOwner = 33").asInt64(), 0);
    exec("DELETE FROM ChangeCena_R WHERE IdDoc = 8360");
    exec("DELETE FROM ChangeCena_H WHERE Id = 8360");
}

// Each bad statement of the act importers and the protocol line it gets,
// followed by the line with the statement. A line ending in ":  " is
// followed by the database's own error text.
TEST_F(ImportActsTest, EveryBadActStatementGetsItsProtocolLine) {
    // 300 characters are too long for the text columns used below, so the database itself rejects
    // the write and its error text reaches the protocol.
    const std::string longText(300, 'W');
    // This and the next three are valid headers, numbered 40 to 43. Put before a bad row, they
    // make sure that the first refusal belongs to the row and not to a missing header.
    const std::string head = "RESORTHEADER.ID=7_40;RESORTHEADER.CODETYPESECTION=WH;RESORTHEADER.CODESECTION=S1;\n";
    const std::string revision = "REVISION.ID=7_41;REVISION.IDSECTION=832_S1;\n";
    const std::string order = "DOCPRICE.ID=7_42;\n";
    const std::string cena = "CHANGECENA_H.ID=7_43;CHANGECENA_H.CODETYPESECTION=WH;\n";
    // setup is SQL run before the import and may be empty, file is the text to import, and line is
    // the expected message.
    struct Case {
        std::string setup, file, line;
    };
    // Keys are split at the underscore and both parts must be integers: 7_4X fails on 4X and X_41
    // on X. Documents placed by setup belong to owner 7, so the cleanup after each case finds
    // them, and they carry a status that forbids rewriting.
    const std::vector<Case> cases = {
        {"", "RESORTHEADER.PRIM=x;\n", "***** Невозможно определить ID документа <Акт на пересортицу>"},
        {"", "RESORTHEADER.ID=7_4X;\n", "***** Ошибка при чтении строки RESORTHEADER:  '4X' не является целым числом"},
        {"", "RESORTHEADER.ID=7_40;RESORTHEADER.CODESECTION=S1;\n",
         "***** Акт на пересортицу не может быть импортирован. Ошибка при вычислении объекта учета ТМЦ (Параметры: CODETYPESECTION или IDTYPESECTION)"},
        {"", "RESORTHEADER.ID=7_40;RESORTHEADER.CODETYPESECTION=WH;\n",
         "***** Акт на пересортицу не может быть импортирован. Ошибка при вычислении кода секции (Параметры: CODESECTION или IDSECTION)"},
        {"", "RESORTHEADER.ID=7_40;RESORTHEADER.IDTYPESECTION=831;RESORTHEADER.IDSECTION=8331;\n",
         "***** Акт на пересортицу не может быть импортирован. Вычиленный IDSECTION не принадлежит аналитическому справочнику 832"},
        {"INSERT INTO ResortHeader (Id, IdOwnerDoc, IdInOwner, Status) VALUES (8340, 7, 40, 2)", head,
         "***** Акт на пересортицу не может быть импортирован, т.к  имеет статус <Закрыт>"},
        {"", "RESORTHEADER.ID=7_40;RESORTHEADER.CODETYPESECTION=WH;RESORTHEADER.CODESECTION=S1;RESORTHEADER.NDOC=" + longText + ";\n",
         "***** Ошибка при записи строки документа RESORTHEADER:  "},
        {"", "<SEND DATEIMPORT FILENAME=ack.txt;HEADER=H;TRANSPORT=t>\n" + head + "</SEND DATEIMPORT>\n",
         "***** Недопустимо применять тэг SEND к документам, у которых не определен параметр: COUNTROW"},
        {"", "RESORTROW.IDDOC=7_99;RESORTROW.IDLABELIN=RS1;RESORTROW.IDLABELOUT=RS2;\n",
         "***** Невозможно определить ID заголовка документа <Документ на пересортицу>"},
        {"", head + "RESORTROW.IDDOC=7_40;RESORTROW.IDLABELIN=NONE;RESORTROW.IDLABELOUT=RS2;\n",
         "***** Невозможно определить ID ТМЦ в строке документа <Документ на пересортицу>"},
        {"", head + "RESORTROW.IDDOC=7_40;RESORTROW.IDLABELIN=RS1;RESORTROW.IDLABELOUT=RS2;RESORTROW.EDIN=" + longText + ";\n",
         "***** Ошибка при записи строки документа RESORTROW:  "},
        {"", "REVISION.PRIM=x;\n", "***** Невозможно определить ID документа <Ревизия>"},
        {"", "REVISION.ID=X_41;\n", "***** Ошибка при чтении строки REVISION:  'X' не является целым числом"},
        {"", "REVISION.ID=7_41;REVISION.IDSECTION=S1;\n",
         "***** Ревизия не может быть импортирована. Ошибка при вычислении кода секции (Параметр: IDSECTION)"},
        {"INSERT INTO Revision (Id, IdOwnerDoc, IdInOwner, Status) VALUES (8341, 7, 41, 2)", revision,
         "***** Ревизия не может быть импортирована, т.к  имеет статус <Закрыт>"},
        {"", "REVISION.ID=7_41;REVISION.IDSECTION=832_S1;REVISION.NDOC=" + longText + ";\n",
         "***** Ошибка при записи строки документа REVISION:  "},
        {"", "REVISION_R.IDREV=7_99;REVISION_R.IDLABEL=RS1;\n", "***** Невозможно определить ID заголовка документа <Ревизия>"},
        {"", revision + "REVISION_R.IDREV=7_41;REVISION_R.IDLABEL=NONE;\n",
         "***** Невозможно определить ID ТМЦ в строке документа <Ревизия>"},
        {"", revision + "REVISION_R.IDREV=7_41;REVISION_R.IDLABEL=RS1;REVISION_R.EDLABEL=" + longText + ";\n",
         "***** Ошибка при записи строки документа REVISION_R:  "},
        {"", "DOCPRICE.PRIM=x;\n", "***** Невозможно определить ID документа <Распоряжение на изменение цены>"},
        {"", "DOCPRICE.ID=7_X;\n", "***** Ошибка при чтении строки DOCPRICE:  'X' не является целым числом"},
        {"INSERT INTO DocPrice (Id, IdOwnerDoc, IdInOwner, Status) VALUES (8342, 7, 42, 1)", order,
         "***** Распоряжение на изменение цены может быть перезаписано только в статусе <Черновик>"},
        {"", "DOCPRICE.ID=7_42;DOCPRICE.NDOC=" + longText + ";\n", "***** Ошибка при записи строки документа DOCPRICE:  "},
        {"", order + "DOCPRICEROW.IDDOCPRICE=7_42;DOCPRICEROW.IDLABEL=NONE;\n",
         "***** Невозможно определить ID ТМЦ в строке документа <Распоряжение на изменение цены>"},
        {"", order + "DOCPRICEROW.IDDOCPRICE=7_42;DOCPRICEROW.IDLABEL=RS1;DOCPRICEROW.PRIM=" + longText + ";\n",
         "***** Ошибка при записи строки документа DOCPRICEROW:  "},
        {"", "CHANGECENA_H.PRIM=x;\n", "***** Невозможно определить ID документа <Акт переоценки>"},
        {"INSERT INTO ChangeCena_H (Id, IdOwnerDoc, IdInOwner, Status) VALUES (8343, 7, 43, 2)", cena,
         "***** Акт переоценки не может быть импортирован, т.к  имеет статус <Закрыт>"},
        {"", "CHANGECENA_H.ID=7_43;CHANGECENA_H.NDOC=" + longText + ";\n", "***** Ошибка при записи заголовка документа CHANGECENA_H:  "},
        {"", "CHANGECENA_R.IDDOC=7_99;CHANGECENA_R.IDLABEL=RS1;\n", "***** Невозможно определить ID заголовка документа <Акт переоценки>"},
        {"", cena + "CHANGECENA_R.IDDOC=7_43;CHANGECENA_R.IDLABEL=NONE;\n",
         "***** Невозможно определить ID ТМЦ в строке документа <Акт переоценки>"},
        {"", cena + "CHANGECENA_R.IDDOC=7_43;CHANGECENA_R.IDLABEL=RS1;CHANGECENA_R.CODETYPESECTION=WH;CHANGECENA_R.CODESECTION=NONE;\n",
         "***** Невозможно определить ID секции в строке документа <Акт переоценки>"},
        {"", cena + "CHANGECENA_R.IDDOC=7_43;CHANGECENA_R.IDLABEL=RS1;CHANGECENA_R.CODETYPESECTION=WH;CHANGECENA_R.CODESECTION=S1;CHANGECENA_R.ED=" +
                 longText + ";\n",
         "***** Ошибка при записи строки документа CHANGECENA_R:  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.setup.empty()) exec(c.setup);
        auto import = run(c.file);
        // Takes the first refusal, wherever it stands, because other protocol lines may come
        // before it.
        const auto at = std::find_if(import->Protocol.begin(), import->Protocol.end(),
                                     [](const std::string& L) { return L.rfind("*****", 0) == 0; });
        ASSERT_NE(at, import->Protocol.end());
        // The length test comes first because size() - 3 would wrap around for a shorter string.
        if (c.line.size() >= 3 && c.line.compare(c.line.size() - 3, 3, ":  ") == 0) {
            EXPECT_EQ(at->substr(0, c.line.size()), c.line);
            // There must be something after the prefix, namely the database's message.
            EXPECT_GT(at->size(), c.line.size());
        } else {
            EXPECT_EQ(*at, c.line);
        }
        // The entry after the refusal is read below, so it has to exist.
        ASSERT_NE(at + 1, import->Protocol.end());
        // The statement line shows the file's last statement (tags aside).
        std::string last;
        // Walks the file line by line and keeps the last one that is neither empty nor a tag. When
        // no line end is left, from is set to the size and the loop stops.
        for (size_t from = 0; from < c.file.size();) {
            const size_t end = c.file.find('\n', from);
            const std::string l = c.file.substr(from, end - from);
            if (!l.empty() && l[0] != '<') last = l;
            from = end == std::string::npos ? c.file.size() : end + 1;
        }
        // Twelve characters cover the table name and sometimes a little more, such as RESORTHEADER
        // or DOCPRICE.ID=, so this checks which statement is shown but not its values.
        EXPECT_NE((at + 1)->find(last.substr(0, 12)), std::string::npos) << *(at + 1);
        // Cleans up after every case and not just at teardown, because the cases share the numbers
        // 40 to 43: a document left over would be met by the next one. Rows again go before their
        // headers.
        for (const char* sql : {"DELETE FROM ChangeCena_R WHERE IdDoc IN (SELECT Id FROM ChangeCena_H WHERE IdOwnerDoc = 7)",
                                "DELETE FROM ChangeCena_H WHERE IdOwnerDoc = 7",
                                "DELETE FROM DocPriceRow WHERE IdDocPrice IN (SELECT Id FROM DocPrice WHERE IdOwnerDoc = 7)",
                                "DELETE FROM DocPrice WHERE IdOwnerDoc = 7"})
            exec(sql);
        dropActs();
    }
}

} // namespace
