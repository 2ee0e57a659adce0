/*
 * Writes small text files of ATTRIBUTE=value; lines, imports them through TcsImportFromTextFile
 * and checks both the database rows and the messages left in Protocol. The fixture seeds a
 * warehouse, suppliers, goods and one order for the whole suite, and removes the imported
 * documents after each test. Documents are named by owner and number, as in 7_101, and the helpers
 * turn such a number back into the Id given here. Tests that switch on a shop option, move setting
 * or service put it back themselves, because the import reads its behaviour from that state.
 */
#include "exchange/ImportTextUnit.h"

#include "core/data/SelectRows.h"
#include "documents/ShopDoc.h"
#include "exchange/ImportSettings.h"
#include "goods/ShopLabel.h"
#include "platform/os/CodePage.h"
#include "stock/ShopKartByBatch.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using I = TcsImportFromTextFile;

namespace {

// Goods documents: the warehouse (821, keeps rows) and the suppliers (822).
class ImportRowsTest : public TradeCoreFixture {
protected:
    // Holds the text files of one test. SetUp creates it and TearDown deletes it with its content.
    fs::path folder;
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        // Document 8290 is the order that file rows reach as 7_15, and 82901 is its row for good
        // 8202. Its number 15 must stay at or below 100, or TearDown would delete it after the
        // first test while the later ones still need it.
        for (const char* sql : {
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (821, 'SKLAD', 'Склад', 1, 0, 0)",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (822, 'POST', 'Поставщики', 0, 0, 0)",
                 "INSERT INTO Moves (Id, Name) VALUES (821, 'Приход от поставщика')",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status) VALUES (8201, 'R1', 'Чай', 'ЧАЙ', 'шт', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status) VALUES (8202, 'R2', 'Кофе', 'КОФЕ', 'шт', 0)",
                 "INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, IsInvoice, Status) VALUES (8290, 7, 15, 1, 0)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (82901, 8290, 8202, 5)",
                 "INSERT INTO Zatrat (Id, Code, Name) VALUES (8281, 'DOST', 'Доставка')",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The base SetUp comes first because shop is used straight after it. IdOwnerBase 1 makes the
    // prefix 1_ mean this base, so 1_8801 is the local Id 8801, while 7_ and 3_ name documents of
    // other bases.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The process number in the name keeps test processes that run at the same time out of
        // each other's files.
        folder = fs::temp_directory_path() / ("quaxel_rows_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shop->TempDir = folder.string() + "/";
        shop->IdOwnerBase = 1;
        ReadImportSettings(*shop);
    }
    // Rows go before their Main records, because the subqueries find them through Main; in the
    // other order they would match nothing and leave orphans. Only owner 7 with numbers above 100
    // is covered, so a test that writes other owners or other tables deletes those itself.
    void TearDown() override {
        exec("DELETE FROM Doc WHERE IdDoc IN (SELECT Id FROM Main WHERE IdOwnerDoc = 7 AND IdInOwner > 100)");
        exec("DELETE FROM Doc_Z WHERE IdDoc IN (SELECT Id FROM Main WHERE IdOwnerDoc = 7 AND IdInOwner > 100)");
        exec("DELETE FROM Main WHERE IdOwnerDoc = 7 AND IdInOwner > 100");
        // With an error code remove_all reports a failure there and does not throw, so a file that
        // cannot be deleted does not stop the base TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    // Writes the text to r.txt, imports it and hands back the importer, so that the caller can
    // read Protocol and Counters. The name is the same on each call, so a second run in one test
    // replaces the first file, which is how a reimport is played.
    std::unique_ptr<I> run(const std::string& Text) {
        const fs::path p = folder / "r.txt";
        // The importer is given code page 1251, so the UTF-8 literals are converted first. Binary
        // mode keeps the line ends as written, and the temporary stream closes at the end of this
        // statement, so the file is complete before it is imported.
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(Text);
        auto i = std::make_unique<I>(*shop);
        i->ImportFiles(p.string(), false);
        return i;
    }
    // A written value reaches the shop only through ReadImportSettings, so it is read again here.
    // The value outlives the call, and a test that changes one has to write the old one back.
    void setting(const std::string& Name, const std::string& Value) {
        std::string stored;
        settings.ReadString("ИМПОРТ", Name, stored, "", "");
        settings.WriteValue("ИМПОРТ", Name, Value, "");
        ReadImportSettings(*shop);
    }
    // Builds the header line of document 7_Id, dated 15.01.2026, with the warehouse on side 1 and
    // the suppliers on side 2. Extra is placed after MAIN.STATUS=0, so passing "MAIN.STATUS=1;"
    // gives a line that holds the attribute twice.
    static std::string header(int Id, const std::string& Extra = "") {
        return "MAIN.ID=7_" + std::to_string(Id) + ";MAIN.DATEDOC=15.01.2026;MAIN.IDTYPE1=821;MAIN.IDTYPE2=822;"
               "MAIN.IDMOVES=821;MAIN.STATUS=0;" + Extra + "\n";
    }
    // Gives the local Id of document 7_Id, or 0 when there is none; the tests rely on that 0 to
    // tell that a document was not kept.
    static int doc(int Id) {
        return int(value("SELECT Id FROM Main WHERE IdOwnerDoc = 7 AND IdInOwner = :I", {{"I", Id}}).asInt64());
    }
    // Finds a row by the number it has in the file (DOC.IDINOWNER), which stays the same between
    // imports, so the local Ids of two imports can be compared.
    static int64_t rowOf(int Doc, int IdInOwner) {
        return value("SELECT Id FROM Doc WHERE IdDoc = :D AND IdInOwner = :I", {{"D", Doc}, {"I", IdInOwner}}).asInt64();
    }
};

TEST_F(ImportRowsTest, RowsKeepTheirIdsOnReimportAndLinkToTheirOrder) {
    setting("SaveDocID", "1");
    setting("SaveDocIDFromOwner", "1");
    // Each row has its own case: a lower-case code with six decimals, a link to the seeded order,
    // a link to an order that cannot be found, and a quantity of 0.
    const std::string rows = "DOC.IDLABEL=r1;DOC.KOL=2,123456;DOC.CENA=10;DOC.IDINOWNER=501;DOC.PRIM=как в файле;\n"
                             "DOC.IDLABEL=R2;DOC.KOL=1;DOC.CENA=5;DOC.IDINOWNER=502;DOC.IDDOCINVOICE=7_15;\n"
                             "DOC.IDLABEL=R2;DOC.KOL=1;DOC.IDINOWNER=503;DOC.IDDOCINVOICE=0_15;\n"
                             "DOC.IDLABEL=R2;DOC.KOL=0;DOC.IDINOWNER=504;\n";
    auto first = run(header(101) + rows);
    const int id = doc(101);
    ASSERT_GT(id, 0);
    const int64_t a = rowOf(id, 501), b = rowOf(id, 502);
    EXPECT_GT(a, 0);
    // The quantity is kept to four decimals: 2,123456 in the file becomes 2.1235.
    EXPECT_DOUBLE_EQ(value("SELECT Kol FROM Doc WHERE Id = :Id", {{"Id", a}}).asDouble(), 2.1235);
    EXPECT_EQ(Trim(value("SELECT Prim FROM Doc WHERE Id = :Id", {{"Id", a}}).asString()), "как в файле");
    EXPECT_EQ(value("SELECT IdDocInvoice FROM Doc WHERE Id = :Id", {{"Id", b}}).asInt64(), 8290);
    // The file names only the order. The order's row is found by the good: R2 is 8202, and 82901
    // is the row of 8290 with that good.
    EXPECT_EQ(value("SELECT IdRowInvoice FROM Doc WHERE Id = :Id", {{"Id", b}}).asInt64(), 82901);
    EXPECT_NE(std::find(first->Protocol.begin(), first->Protocol.end(),
                        "***** Строка отгрузки привязана к заказу, который не м/б найден. Строка: "
                        "DOC.IDLABEL=R2;DOC.KOL=1;DOC.IDINOWNER=503;DOC.IDDOCINVOICE=0_15;"),
              first->Protocol.end());
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = :D", {{"D", id}}).asInt64(), 3);  // quantity 0: no row

    // Sets a value the file knows nothing of. It has to survive the second import, which shows
    // that keeping a row means more than giving a new row the old Id.
    exec("UPDATE Doc SET KolInvoiceOut = 1 WHERE Id = :Id", {{"Id", a}});
    // The same document comes again with one row more. The old rows must keep their Ids, and the
    // new row 505 must get one above both.
    run(header(101) + rows + "DOC.IDLABEL=R1;DOC.KOL=7;DOC.IDINOWNER=505;\n");
    EXPECT_EQ(rowOf(id, 501), a);
    EXPECT_EQ(rowOf(id, 502), b);
    EXPECT_DOUBLE_EQ(value("SELECT KolInvoiceOut FROM Doc WHERE Id = :Id", {{"Id", a}}).asDouble(), 1);
    EXPECT_GT(rowOf(id, 505), std::max(a, b));
    setting("SaveDocID", "0");
    setting("SaveDocIDFromOwner", "0");
}

TEST_F(ImportRowsTest, ACostRowWithoutASumKeepsItsDocumentFromPosting) {
    // Both documents ask for status 1. The cost row of 111 has no DOC_Z.SUMMA, so that document
    // must stay at 0; 112 has the sum 4 and must get its cost row. The code written as dost in the
    // first is not what is refused, since the message speaks of the sum.
    auto import = run(header(111, "MAIN.STATUS=1;") + "DOC.IDLABEL=R1;DOC.KOL=1;DOC.CENA=3;\n"
                      "ZATRAT.CODE=dost;DOC_Z.NOTE=x;\n" + header(112, "MAIN.STATUS=1;") +
                      "DOC.IDLABEL=R1;DOC.KOL=1;DOC.CENA=3;\nZATRAT.CODE=DOST;DOC_Z.SUMMA=4;\n");
    EXPECT_NE(std::find(import->Protocol.begin(), import->Protocol.end(), "***** Не указана сумма строки затрат (DOC_Z.SUMMA)"),
              import->Protocol.end());
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", doc(111)}}).asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc_Z WHERE IdDoc = :Id AND IdZatrat = 8281", {{"Id", doc(112)}}).asInt64(), 1);
}

TEST_F(ImportRowsTest, ARowTheDatabaseRefusesTakesItsDocumentBackWhole) {
    // The trigger refers to the exception, so the exception is created first and dropped last.
    exec("CREATE EXCEPTION QX_TEST_ROW 'строка не принимается'");
    exec("CREATE TRIGGER QX_TEST_DOC FOR Doc BEFORE INSERT AS BEGIN IF (NEW.Kol = 13) THEN EXCEPTION QX_TEST_ROW; END");
    // The good documents 121 and 123 stand on both sides of the refused one, which shows that the
    // import goes on after it. In 122 the row of quantity 2 is written before the row of 13 is
    // refused, so there is something to take back.
    auto import = run(header(121) + "DOC.IDLABEL=R1;DOC.KOL=1;\n" + header(122) + "DOC.IDLABEL=R1;DOC.KOL=2;\n"
                      "DOC.IDLABEL=R1;DOC.KOL=13;\n" + header(123) + "DOC.IDLABEL=R1;DOC.KOL=3;\n");
    // Both are dropped before the checks, so that no other insert into Doc meets the trigger.
    exec("DROP TRIGGER QX_TEST_DOC");
    exec("DROP EXCEPTION QX_TEST_ROW");
    EXPECT_GT(doc(121), 0);
    EXPECT_EQ(doc(122), 0);
    EXPECT_GT(doc(123), 0);
    // The header being gone does not prove that its rows are. Quantity 2 of R1 occurs only in
    // document 122 here, so a count of 0 means that its accepted row went too.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE Kol = 2 AND IdLabel = 8201").asInt64(), 0);
    // A refused document is a matter for that document alone and does not mark the whole import as
    // failed.
    EXPECT_FALSE(import->Failed);
}

} // namespace

namespace {

TEST_F(ImportRowsTest, EntriesAndReceiptPaymentsOfAnotherBaseAreUpdatedOnASecondImport) {
    // The text stops before the sum, so both imports name the same entry 7_901 and differ only in
    // the amount: 10 first, then 12,5. One row with 12.5 must remain.
    const std::string entry = "BUHOPER.ID=7_901;BUHOPER.IDBOOK=0;BUHOPER.DTSCHET=55;BUHOPER.DTSCHETCODE=99.9;"
                              "BUHOPER.SUMMA=";
    run(entry + "10;\n");
    run(entry + "12,5;\n");
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper WHERE IdOwner = 7 AND IdInOwner = 901").asInt64(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Summa FROM BuhOper WHERE IdOwner = 7 AND IdInOwner = 901").asDouble(), 12.5);
    // An account code the chart lacks keeps the account given.
    EXPECT_EQ(value("SELECT DtSchet FROM BuhOper WHERE IdOwner = 7 AND IdInOwner = 901").asInt64(), 55);

    run("MAIN_KKMPAYLIST.ID=7_61;MAIN_KKMPAYLIST.IDMAIN=7_15;MAIN_KKMPAYLIST.SUMMA=3;\n");
    // Three kinds of Id are tried: 7_61 is known from the line before and is updated, 1_8801
    // belongs to this base and keeps 8801 as its Id, and 61 without an owner is refused with a
    // message.
    auto again = run("MAIN_KKMPAYLIST.ID=7_61;MAIN_KKMPAYLIST.IDMAIN=7_15;MAIN_KKMPAYLIST.SUMMA=4;\n"
                     "MAIN_KKMPAYLIST.ID=1_8801;MAIN_KKMPAYLIST.SUMMA=5;\nMAIN_KKMPAYLIST.ID=61;\n");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main_KKMPayList WHERE IdOwner = 7 AND IdInOwner = 61").asInt64(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Summa FROM Main_KKMPayList WHERE IdOwner = 7 AND IdInOwner = 61").asDouble(), 4);
    EXPECT_EQ(value("SELECT IdMain FROM Main_KKMPayList WHERE IdOwner = 7 AND IdInOwner = 61").asInt64(), 8290);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main_KKMPayList WHERE Id = 8801").asInt64(), 1);
    EXPECT_NE(std::find(again->Protocol.begin(), again->Protocol.end(), "***** Ошибка при получении ID записи 61"),
              again->Protocol.end());
    exec("DELETE FROM BuhOper WHERE IdOwner = 7");
    // Owner 1 is included because the payment 1_8801 was written as this base's own.
    exec("DELETE FROM Main_KKMPayList WHERE IdOwner IN (1, 7)");
}

} // namespace

namespace {

TEST_F(ImportRowsTest, PaymentLinksAreFoundInBothFormsKeptWithinACentAndHeldToTheSums) {
    // 8291 is the payment of 100 and 8292 the document of 50, so it is the document's sum that
    // runs out first.
    exec("INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Summa, Status) VALUES (8291, 3, 120, 100, 1)");
    exec("INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Summa, Status) VALUES (8292, 3, 77, 50, 0)");
    // Only posted payments count in the paid sum.
    auto links = [] { return value("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 8292 AND IdPlat = 8291").asInt64(); };
    auto import = run("PLATBYDOC.IDOWNERDOC=3;PLATBYDOC.IDPLAT=120;PLATBYDOC.IDDOC=77;PLATBYDOC.SUMMA=20;PLATBYDOC.TYPEKONTRAGENT=1;\n"
                      // The other form names the same documents; within a cent it is the same link.
                      "PLATBYDOC.IDPLAT=3_120;PLATBYDOC.IDDOC=3_77;PLATBYDOC.SUMMA=20,004;PLATBYDOC.TYPEKONTRAGENT=1;\n"
                      // Another sum is another link, up to a cent over the document's sum.
                      "PLATBYDOC.IDPLAT=3_120;PLATBYDOC.IDDOC=3_77;PLATBYDOC.SUMMA=30,01;PLATBYDOC.TYPEKONTRAGENT=1;\n"
                      "PLATBYDOC.IDPLAT=3_120;PLATBYDOC.IDDOC=3_77;PLATBYDOC.SUMMA=0,02;PLATBYDOC.TYPEKONTRAGENT=1;\n"
                      "PLATBYDOC.IDPLAT=3_120;PLATBYDOC.IDDOC=3_77;PLATBYDOC.SUMMA=5;PLATBYDOC.TYPEKONTRAGENT=3;\n"
                      "PLATBYDOC.IDPLAT=3_121;PLATBYDOC.IDDOC=3_77;PLATBYDOC.SUMMA=5;PLATBYDOC.TYPEKONTRAGENT=1;\n");
    // The sum 20 makes a link and 20,004 is taken as the same one. 30,01 makes the second link and
    // brings the total to 50.01, still within a cent of 50; another 0,02 would give 50.03 and is
    // refused.
    EXPECT_EQ(links(), 2);
    // The counter counts links written, so the repeated line does not raise it.
    EXPECT_EQ(import->Counters["INSERT_PLATBYDOC"], 2);
    EXPECT_DOUBLE_EQ(value("SELECT SummaOpl FROM Main WHERE Id = 8292").asDouble(), 50.01);
    std::vector<std::string> refusals;
    // Keeps only the lines that begin with five asterisks, so other lines of the protocol do not
    // shift the positions checked below.
    for (const auto& l : import->Protocol)
        if (l.rfind("*****", 0) == 0) refusals.push_back(l);
    // Stops the test on a wrong count, because the lines below index the vector directly.
    ASSERT_EQ(refusals.size(), 4u) << (refusals.empty() ? "" : refusals[0]);
    EXPECT_EQ(refusals[0], "***** Перенос платежа невозможен (превышена <Сумма оплачено по документу>)");
    EXPECT_EQ(refusals[1].rfind("***** Предупреждение", 0), 0u);  // kind 3: only the driver's warning
    EXPECT_EQ(refusals[2], "***** Не найден документ платеж для привязки платежа)");
    EXPECT_EQ(refusals[3].rfind("***** Предупреждение", 0), 0u);
    exec("DELETE FROM PlatByDoc WHERE IdDoc = 8292");
    exec("DELETE FROM Main WHERE Id IN (8291, 8292)");
}

// Another workstation allocates the payment to another document between the
// import's finding the two documents and its holding them: committed, its
// allocation is counted before the link is written, which then no longer
// fits the payment and is refused; still under way, the statement is
// refused at once and the file stays to be imported again. Either way the
// payment's links stay within its sum and the stored sums are its links.
TEST_F(ImportRowsTest, APaymentAllocatedElsewhereMeanwhileIsNotAllocatedBeyondItsSum) {
    // One way the other workstation's change can stand when the import reaches the link, with the
    // message expected for it.
    struct Case {
        std::string name;
        bool committed;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"committed", true, "***** Перенос платежа невозможен (превышена <Сумма разнесено по платежному документу>)"},
        {"under way", false,
         "***** Платеж 3_130 или документ 3_131 в это время изменяется другим рабочим местом: здесь пропущен, файл "
         "нужно импортировать повторно"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* sql :
             {"INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Summa, Status, IsInvoice) VALUES (8293, 3, 130, 1000, 1, 0)",
              "INSERT INTO Main (Id, IdOwnerDoc, IdInOwner, Summa, Status, IsInvoice) VALUES (8294, 3, 131, 1000, 1, 0)",
              "INSERT INTO Main (Id, Summa, Status, IsInvoice) VALUES (8295, 1000, 1, 0)"})
            exec(sql);
        // The change has to come from a connection of its own, as it would from another
        // workstation; made on the import's connection it would not compete with it.
        qx::db::Attachment other = db->attachAnother();
        // Declared outside the hook so that the transaction can stay open after the hook returns,
        // for as long as the import runs. It is declared after its connection and so is destroyed
        // before it.
        std::optional<qx::db::Transaction> elsewhere;
        // run() is not used here, because it creates the importer and starts it in one go, and the
        // hook must be set in between.
        auto import = std::make_unique<I>(*shop);
        // Counts the calls of the hook. Without it a hook that is never called would leave the
        // case untested, and a second call would start the other change again.
        int held = 0;
        import->BeforeLinkHeld = [&](int64_t IdPlat) {
            EXPECT_EQ(IdPlat, 8293);
            ++held;
            // The allocation window's change: the payment held, the link
            // written, both sums counted again.
            elsewhere.emplace(other);
            // Updating the payment first makes this transaction the holder of row 8293 until it
            // ends. The link takes the payment's whole 1000, so nothing is left for the link in
            // the file.
            for (const char* sql : {"UPDATE Main SET SummaToOpl1 = 1000 WHERE Id = 8293",
                                    "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, IsInvoice, Summa) "
                                    "VALUES (82931, 8293, 8295, 1, 0, 1000)",
                                    "UPDATE Main SET SummaOpl = 1000 WHERE Id = 8295"})
                other.executeImmediate(*elsewhere, sql);
            // In the first case the import finds the change already made; in the second it meets a
            // payment that is still being changed.
            if (c.committed) elsewhere->commit();
        };
        const fs::path p = folder / "l.txt";
        std::ofstream(p, std::ios::binary)
            << "PLATBYDOC.IDPLAT=3_130;PLATBYDOC.IDDOC=3_131;PLATBYDOC.SUMMA=1000;PLATBYDOC.TYPEKONTRAGENT=1;\n";
        import->ImportFiles(p.string(), false);
        // The open change is committed once the import is over, so both cases end with the same
        // data and share the checks below.
        if (!c.committed) elsewhere->commit();
        EXPECT_EQ(held, 1);
        EXPECT_FALSE(import->FullyImported());
        // Only the other workstation's link may exist. Had the file's link been written as well,
        // the sum would be 2000 against a payment of 1000.
        EXPECT_DOUBLE_EQ(value("SELECT SUM(Summa) FROM PlatByDoc WHERE IdPlat = 8293").asDouble(), 1000);
        EXPECT_DOUBLE_EQ(value("SELECT SummaToOpl1 FROM Main WHERE Id = 8293").asDouble(), 1000);
        EXPECT_EQ(value("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 8294").asInt64(), 0);
        // The paid sum of a document that never had a link may be null, which counts as 0 here.
        EXPECT_DOUBLE_EQ(value("SELECT COALESCE(SummaOpl, 0) FROM Main WHERE Id = 8294").asDouble(), 0);
        const auto refused = std::find(import->Protocol.begin(), import->Protocol.end(), c.refusal);
        EXPECT_NE(refused, import->Protocol.end()) << (import->Protocol.empty() ? "" : import->Protocol[0]);
        // The message is followed by the line of the file it concerns. The conditions keep the
        // check from reading past the end of the protocol when the message is absent or last.
        if (refused != import->Protocol.end() && refused + 1 != import->Protocol.end()) {
            EXPECT_NE((refused + 1)->find("PLATBYDOC.IDPLAT=3_130;PLATBYDOC.IDDOC=3_131;"), std::string::npos) << *(refused + 1);
        }
        // Both cases insert the same Ids, so the records are removed inside the loop.
        exec("DELETE FROM PlatByDoc WHERE IdPlat = 8293");
        exec("DELETE FROM Main WHERE Id IN (8293, 8294, 8295)");
    }
}

TEST_F(ImportRowsTest, CellRowsTakeTheSideOfTheirSectionAndAStrangeSectionKeepsTheDocumentADraft) {
    // The type 823 points through Type_Spr to the directory 824, whose entries are the two
    // sections. Matching on Id lets the statements run again over records that already exist, and
    // these are left in place after the test.
    exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (823, 'SKL2', 'Склад секций', 1, 824, 0) MATCHING (Id)");
    exec("UPDATE OR INSERT INTO DefineSpr (Id, Name, Status) VALUES (824, 'Секции склада', 0) MATCHING (Id)");
    exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (8241, 824, 'C1', 'Секция 1', 0) MATCHING (Id)");
    exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (8242, 824, 'C2', 'Секция 2', 0) MATCHING (Id)");
    shop->UseKartByCell = true;
    // 955001 and 955002 are the section numbers of the sending base. The codes next to them lead
    // to the local sections 8241 and 8242, and the cell rows then use only the numbers. MAIN.ID is
    // left out because two documents share this text.
    const std::string head = "MAIN.DATEDOC=15.01.2026;MAIN.IDTYPE1=823;MAIN.IDSPR1=955001;MAIN.CODESPR1=c1;MAIN.IDTYPE2=823;"
                             "MAIN.IDSPR2=955002;MAIN.CODESPR2=C2;MAIN.IDMOVES=821;MAIN.STATUS=1;\n"
                             "DOC.ID=900;DOC.IDLABEL=R1;DOC.KOL=2;DOC.CENA=3;\n";
    // The first document has a row for each section and one naming row 901, which no DOC.ID gives.
    // The second has a row for 955003, which is neither of the sections in its header.
    auto import = run("MAIN.ID=7_131;" + head + "DOCBYCELL.IDROWDOC=900;DOCBYCELL.IDLABEL=R1;DOCBYCELL.IDSECTION=955001;DOCBYCELL.KOL=2;DOCBYCELL.IDCELL=4;\n"
                      "DOCBYCELL.IDROWDOC=900;DOCBYCELL.CODELABEL=r1;DOCBYCELL.IDSECTION=955002;DOCBYCELL.KOL=2;\n"
                      "DOCBYCELL.IDROWDOC=901;DOCBYCELL.IDLABEL=R1;DOCBYCELL.IDSECTION=955002;DOCBYCELL.KOL=2;\n"
                      "MAIN.ID=7_132;" + head + "DOCBYCELL.IDROWDOC=900;DOCBYCELL.IDLABEL=R1;DOCBYCELL.IDSECTION=955003;DOCBYCELL.KOL=2;\n");
    // The option is switched off before the first ASSERT, so a failed one cannot leave it on.
    shop->UseKartByCell = false;
    const int first = doc(131), second = doc(132);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocByCell WHERE IdDoc = :D", {{"D", first}}).asInt64(), 2);
    // The sign comes from the side of the header on which the section stands: the section of side
    // 1 gets a plus, that of side 2 a minus.
    EXPECT_EQ(Trim(value("SELECT TypeMove FROM DocByCell WHERE IdDoc = :D AND IdSection = 8241 AND IdCell = 4", {{"D", first}}).asString()), "+");
    EXPECT_EQ(Trim(value("SELECT TypeMove FROM DocByCell WHERE IdDoc = :D AND IdSection = 8242", {{"D", first}}).asString()), "-");
    EXPECT_EQ(import->Counters["INSERT_DOCBYCELL"], 2);
    EXPECT_NE(std::find(import->Protocol.begin(), import->Protocol.end(),
                        " ****** Ошибка при получении ID строки основного документа (для импорта строки ячеек). Строка: "
                        "DOCBYCELL.IDROWDOC=901;DOCBYCELL.IDLABEL=R1;DOCBYCELL.IDSECTION=955002;DOCBYCELL.KOL=2;"),
              import->Protocol.end());
    EXPECT_NE(std::find(import->Protocol.begin(), import->Protocol.end(),
                        "Не определен IdSection в строке документа по ячейкам: "
                        "DOCBYCELL.IDROWDOC=900;DOCBYCELL.IDLABEL=R1;DOCBYCELL.IDSECTION=955003;DOCBYCELL.KOL=2;"),
              import->Protocol.end());
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocByCell WHERE IdDoc = :D", {{"D", second}}).asInt64(), 0);
    // A lost cell row keeps its document a draft.
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :D", {{"D", second}}).asInt64(), 0);
    exec("DELETE FROM DocByCell WHERE IdDoc IN (:A, :B)", {{"A", first}, {"B", second}});
}

TEST_F(ImportRowsTest, BatchRowsTakeTheirSectionOnlyUnderTheSchemeBySection) {
    exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (825, 'SKL3', 'Склад партий', 1, 826, 0) MATCHING (Id)");
    exec("UPDATE OR INSERT INTO DefineSpr (Id, Name, Status) VALUES (826, 'Секции партий', 0) MATCHING (Id)");
    exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (8261, 826, 'B1', 'Секция 1', 0) MATCHING (Id)");
    // This is the batch card that the file calls 7_5. There is none for 7_6, so the row that names
    // it must be refused.
    exec("INSERT INTO LabelByBatch (Id, IdLabel, IdOwner, IdInOwner) VALUES (8251, 8201, 7, 5)");
    TShopKartByBatch& batches = shop->Service<TShopKartByBatch>();
    // The shop's own pointer is kept, because the test puts the service in its place and has to
    // return it.
    TShopKartByBatch* before = shop->ShopKartByBatch;
    batches.UseKartByBatch = true;
    shop->ShopKartByBatch = &batches;
    // The same rows are imported under each scheme into documents 140, 141 and 142, so the scheme
    // is the only thing that can change the result.
    for (int scheme : {0, 1, 2}) {
        SCOPED_TRACE(scheme);
        batches.KartByBatchScheme = scheme;
        const std::string line = "DOCBYBATCH.IDROWDOC=900;DOCBYBATCH.IDLABEL=R1;DOCBYBATCH.IDLABELBYBATCH=7_5;"
                                 "DOCBYBATCH.IDSECTION=955005;DOCBYBATCH.KOL=2;DOCBYBATCH.ISDOCIN=1;";
        auto import = run("MAIN.ID=7_" + std::to_string(140 + scheme) + ";MAIN.DATEDOC=15.01.2026;MAIN.IDTYPE1=825;MAIN.IDSPR1=955005;"
                          "MAIN.CODESPR1=b1;MAIN.IDTYPE2=822;MAIN.IDMOVES=821;MAIN.STATUS=0;\n" +
                          "DOC.ID=900;DOC.IDLABEL=R1;DOC.KOL=2;DOC.CENA=3;\n" + line + "\n" +
                          "DOCBYBATCH.IDROWDOC=900;DOCBYBATCH.IDLABEL=R1;DOCBYBATCH.IDLABELBYBATCH=7_6;"
                          "DOCBYBATCH.IDSECTION=955005;DOCBYBATCH.KOL=2;\n");
        const int id = doc(140 + scheme);
        ASSERT_GT(id, 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM DocByBatch WHERE IdDoc = :D AND IdLabelByBatch = 8251 AND IsDocIn = 1", {{"D", id}}).asInt64(), 1);
        // The file gives section 955005 each time, and the header ties it to 8261 by the code b1.
        // Only scheme 1 stores it; under 0 and 2 the section stays 0.
        EXPECT_EQ(value("SELECT IdSection FROM DocByBatch WHERE IdDoc = :D", {{"D", id}}).asInt64(), scheme == 1 ? 8261 : 0);
        EXPECT_NE(std::find(import->Protocol.begin(), import->Protocol.end(),
                            " ****** Ошибка при получении ID карточки партии. Строка: DOCBYBATCH.IDROWDOC=900;DOCBYBATCH.IDLABEL=R1;"
                            "DOCBYBATCH.IDLABELBYBATCH=7_6;DOCBYBATCH.IDSECTION=955005;DOCBYBATCH.KOL=2;"),
                  import->Protocol.end());
        exec("DELETE FROM DocByBatch WHERE IdDoc = :D", {{"D", id}});
    }
    batches.UseKartByBatch = false;
    batches.KartByBatchScheme = 0;
    shop->ShopKartByBatch = before;
    exec("DELETE FROM LabelByBatch WHERE Id = 8251");
}

// Rows of an incoming document: the cost price is the price unless the file
// gives one, the price is remembered as the last purchase price of its
// group, and rows that cannot be taken are told or left to the driver.
TEST_F(ImportRowsTest, IncomingRowsTakeTheirCostPriceAndLastPurchasePriceAndBadRowsAreTold) {
    // The goods object lives only as long as this test, so the shop's pointer to it is cleared
    // once the imports are done.
    TShopLabel goods(MainConnectionName);
    goods.Shop = shop.get();
    goods.Init();
    shop->ShopLabel = &goods;
    exec("UPDATE Moves SET TypeMove = '+', RememberLastCena_P = 1 WHERE Id = 821");
    const std::string noKol = "DOC.IDLABEL=R2;DOC.CENA=5;";
    const std::string noItem = "DOC.IDLABEL=NONE;DOC.KOL=1;";
    const std::string badBack = "DOC.IDLABEL=R1;DOC.KOL=1;DOC.CENA=10;DOC.IDDOCBACK=0_5;";
    // The rows in order: no cost price given, one given, no quantity, an unknown good, a return
    // whose document cannot be found, and an order 7_16 that is not here. The third and fourth
    // give no row, so four remain.
    auto import = run(header(161) + "DOC.IDLABEL=R1;DOC.KOL=2;DOC.CENA=10,5;\n" +
                      "DOC.IDLABEL=R2;DOC.KOL=3;DOC.CENA=5;DOC.CENASEB=4;DOC.SUMMASEB=12;LABELCENA.IDSHOP=3;\n" + noKol + "\n" +
                      noItem + "\n" + badBack + "\n" + "DOC.IDLABEL=R1;DOC.KOL=1;DOC.CENA=10;DOC.IDDOCINVOICE=7_16;\n");
    // Remembering by currency is the posting's: the import leaves the price.
    exec("UPDATE Moves SET RememberLastCena_P = 2 WHERE Id = 821");
    run(header(162) + "DOC.IDLABEL=R2;DOC.KOL=1;DOC.CENA=9;LABELCENA.IDSHOP=3;\n");
    exec("UPDATE Moves SET TypeMove = NULL, RememberLastCena_P = 0 WHERE Id = 821");
    shop->ShopLabel = nullptr;
    ASSERT_GT(doc(162), 0);
    const int id = doc(161);
    ASSERT_GT(id, 0);
    // R1 stands in the document several times, so a row is found by its good and quantity
    // together; 2 of R1 and 3 of R2 each occur once.
    auto rowValue = [id](const char* Column, int Label, double Kol) {
        return value(std::string("SELECT ") + Column + " FROM Doc WHERE IdDoc = :D AND IdLabel = :L AND Kol = :K",
                     {{"D", id}, {"L", Label}, {"K", Kol}})
            .asDouble();
    };
    // Without DOC.CENASEB the price 10,5 becomes the cost price, and the cost sum follows from it:
    // 2 * 10.5 = 21.
    EXPECT_DOUBLE_EQ(rowValue("CenaSeb", 8201, 2), 10.5);
    EXPECT_DOUBLE_EQ(rowValue("SummaSeb", 8201, 2), 21);
    EXPECT_DOUBLE_EQ(rowValue("CenaSeb", 8202, 3), 4);
    EXPECT_DOUBLE_EQ(rowValue("SummaSeb", 8202, 3), 12);
    // A link that cannot be made leaves the row in, without the link; an
    // order that is not here, without a word.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = :D", {{"D", id}}).asInt64(), 4);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = :D AND IdDocInvoice = 0 AND IdDocBack = 0", {{"D", id}}).asInt64(), 4);
    // R1 comes first at 10,5 and later at 10, and the later row wins. These rows name no
    // LABELCENA.IDSHOP, so the price is kept under the shop's own code.
    EXPECT_DOUBLE_EQ(value("SELECT LastCena_P FROM LabelCena WHERE IdLabel = 8201 AND IdShop = :S", {{"S", shop->CodeShop}}).asDouble(), 10);
    // The price is kept under the group 3 that the row names. It stays 5 although the second
    // import brings 9, because the move then has RememberLastCena_P = 2.
    EXPECT_DOUBLE_EQ(value("SELECT LastCena_P FROM LabelCena WHERE IdLabel = 8202 AND IdShop = 3").asDouble(), 5);
    const std::vector<std::string> expected = {
        "***** Предупреждение: \"Строка не обрабатывалась\": " + noKol,
        "***** Ошибка при получении ID товара (Doc.IdLabel) ",
        "Строка: " + noItem,
        "***** Строка возврата, привязана к документу, который не м/б найден. ",
        "Строка: " + badBack,
    };
    // Comparing the whole list checks the order too, and that no further row was complained of,
    // such as the one with the order 7_16.
    std::vector<std::string> told;
    for (const auto& l : import->Protocol)
        if (l.rfind("*****", 0) == 0 || l.rfind("Строка: ", 0) == 0) told.push_back(l);
    EXPECT_EQ(told, expected);
    exec("DELETE FROM LabelCena WHERE IdLabel IN (8201, 8202)");
}

// Model values belong to the header, or to a row the file's row id names;
// one whose row the file did not give, or without a name, is told.
TEST_F(ImportRowsTest, ModelValuesFindTheirRowByTheFilesRowId) {
    const std::string unmapped = "MODELCALCVALUE.PARAMNAME=k3;MODELCALCVALUE.IDDOC=99;MODELCALCVALUE.PARAMVALUE=3;";
    const std::string unnamed = "MODELCALCVALUE.PARAMNAME=;MODELCALCVALUE.PARAMVALUE=4;";
    // The value without MODELCALCVALUE.IDDOC belongs to the header and gets IdDoc 0. The one with
    // 11 must get the local Id of the row that the file calls DOC.ID=11; 99 matches no row.
    auto import = run(header(171) + "DOC.ID=11;DOC.IDLABEL=R1;DOC.KOL=1;\n" +
                      "MODELCALCVALUE.PARAMNAME=Наценка;MODELCALCVALUE.PARAMVALUE=12,5;MODELCALCVALUE.ISMANUALCHANGE=1;\n" +
                      "MODELCALCVALUE.PARAMNAME=k2;MODELCALCVALUE.IDDOC=11;MODELCALCVALUE.PARAMVALUE=2;\n" + unmapped + "\n" +
                      unnamed + "\n");
    const int id = doc(171);
    ASSERT_GT(id, 0);
    const int64_t row = value("SELECT Id FROM Doc WHERE IdDoc = :D", {{"D", id}}).asInt64();
    // Ordering by IdDoc puts the header's value first, since it has 0 and the Id of a row is above
    // that.
    const TSelectedRows values = SelectRows(
        MainConnectionName, "SELECT IdDoc, ParamName, ParamValue, IsManualChange FROM ModelCalcValue WHERE IdMain = :D ORDER BY IdDoc",
        {{"D", id}});
    ASSERT_EQ(values.Rows.size(), 2u);
    EXPECT_EQ(values.Rows[0][0].asInt64(), 0);
    EXPECT_EQ(Trim(values.Rows[0][1].asString()), "Наценка");
    EXPECT_DOUBLE_EQ(values.Rows[0][2].asDouble(), 12.5);
    EXPECT_EQ(values.Rows[0][3].asInt64(), 1);
    EXPECT_EQ(values.Rows[1][0].asInt64(), row);
    EXPECT_DOUBLE_EQ(values.Rows[1][2].asDouble(), 2);
    const std::vector<std::string> expected = {
        "***** Ошибка при перекодировке ID строки в значении модели калькуляции (атрибут MODELCALCVALUE.IDDOC)",
        "\tСтрока: " + unmapped,
        "***** Не найден обязательный для импорта модели кальуляции атрибут \"Наименование параметра\"",
        "\tСтрока: " + unnamed,
    };
    std::vector<std::string> told;
    for (const auto& l : import->Protocol)
        if (l.rfind("*****", 0) == 0 || l.rfind("\tСтрока: ", 0) == 0) told.push_back(l);
    EXPECT_EQ(told, expected);
    exec("DELETE FROM ModelCalcValue WHERE IdMain = :D", {{"D", id}});
}

TEST_F(ImportRowsTest, AnImportedDocumentStandsAsTheRecalculationOfItsTaxesLeavesIt) {
    exec("UPDATE Moves SET CalcNDS = 1 WHERE Id = 821");
    // These goods have tax rates of 20 and 10, so the sums kept apart for each rate in Main both
    // have something to hold.
    exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, NDS, Status) VALUES (8203, 'R3', 'Сок', 'СОК', 'шт', 20, 0)");
    exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, NDS, Status) VALUES (8204, 'R4', 'Хлеб', 'ХЛЕБ', 'шт', 10, 0)");
    // The second document has a cost row among its rows: its rows are read back.
    run(header(131) + "DOC.IDLABEL=R3;DOC.KOL=3;DOC.CENA=12.5;\nDOC.IDLABEL=R4;DOC.KOL=1,5;DOC.CENA=7;\n" + header(132) +
        "DOC.IDLABEL=R3;DOC.KOL=2;DOC.CENA=4;\nZATRAT.CODE=DOST;DOC_Z.SUMMA=6;\nDOC.IDLABEL=R4;DOC.KOL=1;DOC.CENA=3;\n");
    // Puts the document's sums and the amounts of its rows into one string, so that two states can
    // be compared as a whole. The rows are ordered by Id, because otherwise equal states could
    // differ in order alone.
    auto state = [](int Id) {
        std::string out;
        for (const char* sql : {"SELECT Summa, SummaNDS, Summa10, Summa20, SummaNDS10, SummaNDS20, SumZ, CountRow FROM Main "
                                "WHERE Id = :Id",
                                "SELECT Id, Summa, NDS, SummaNDS, SummaOutNDS, CenaOutNDS FROM Doc WHERE IdDoc = :Id ORDER BY Id"})
            for (const auto& row : SelectRows(MainConnectionName, sql, {{"Id", Id}}).Rows)
                for (const auto& v : row) out += v.toString() + ";";
        return out;
    };
    for (const int file : {131, 132}) {
        const int id = doc(file);
        ASSERT_GT(id, 0) << file;
        const std::string imported = state(id);
        std::string error;
        // The recalculation is the measure here: run on a freshly imported document it must change
        // none of the values read, so the import has to arrive at the same taxes and totals by
        // itself.
        ASSERT_TRUE(ShopDocOf(*shop).RecalcNalog(id, true, error, false, false)) << error;
        EXPECT_EQ(state(id), imported) << file;
    }
    // 3 * 12.5 + 1.5 * 7 = 37.5 + 10.5 = 48. The file writes one number with a point and the other
    // with a comma, so the sum also shows that both are read.
    EXPECT_DOUBLE_EQ(value("SELECT Summa FROM Main WHERE Id = :Id", {{"Id", doc(131)}}).asDouble(), 48);
    EXPECT_GT(value("SELECT SummaNDS20 FROM Main WHERE Id = :Id", {{"Id", doc(131)}}).asDouble(), 0);
    EXPECT_GT(value("SELECT SummaNDS10 FROM Main WHERE Id = :Id", {{"Id", doc(131)}}).asDouble(), 0);
    EXPECT_EQ(value("SELECT CountRow FROM Main WHERE Id = :Id", {{"Id", doc(131)}}).asInt64(), 2);
    // Other tests use the move 821 too, so the tax calculation is switched off again.
    exec("UPDATE Moves SET CalcNDS = 0 WHERE Id = 821");
}

} // namespace
