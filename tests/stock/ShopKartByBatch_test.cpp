/*
 * Tests stock accounting by batch against a live test database: posting and un-posting, the stock
 * check and its correction, settings, captions, free quantities, order reserves and the commands
 * that reach them. The tests share a fixture that fills reference tables once per suite and
 * empties the document and stock tables before each test. A typical test picks a storage scheme,
 * writes one document with its batch rows, posts it through the service, and compares the stock
 * table rendered as a short string. The scheme decides the storage key: scheme 0 uses 0/0, scheme
 * 1 section/group, scheme 2 0/group. Rights, message boxes and settings are shared fixture state,
 * so the tests that change them clear or restore them at their end.
 */
#include "stock/ShopKartByBatch.h"

#include "core/data/ReadQuery.h"
#include "core/data/csViewQuery.h"
#include "documents/DocBatchFunctions.h"
#include "documents/ShopDoc.h"
#include "documents/ShopInvoice.h"
#include "shell/CommandLine.h"
#include "stock/ShopTempKart.h"
#include "trade/core/DataDiagnostics.h"
#include "trade/TradeCoreInstalled.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Rows written by SetUpTestSuite live for the whole suite, while documents, batch cards and stock
// are rebuilt per test. A test that alters the suite's rows must put them back, or later tests see
// the change.
class KartByBatchSchemesTest : public TradeCoreFixture {
protected:
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        // The base set-up must have run before this, since the statements need an open connection
        // and existing tables. Has_row = 1 marks the sides that keep stock; the supplier has 0, so
        // a receipt from it touches the store's key alone. Sections 10 and 20 belong to group 1
        // and section 30 to group 2, which gives the tests transfers both within a group and
        // across groups.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            // Two stores of group 1, one of group 2, and a supplier.
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (1, 'S1', 'Склад', 1, 1, 41)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (2, 'S2', 'Магазин', 1, 2, 42)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop) VALUES (3, 'P', 'Поставщики', 0, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 41, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (20, 41, '20', 'Склад Б')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 42, '30', 'Магазин')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (99, 0, '99', 'Поставщик')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, TypeKart) VALUES (1, 'Перемещение', '-', 0, 2)",
        };
        // The assertion leaves the function at the first statement that fails and prints its SQL,
        // so a broken set-up shows here first and not as odd stock figures.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // MainShop is a plain pointer that owns nothing. It can be set only after the base SetUp,
        // when shop exists.
        MainShop = shop.get();
        for (const char* t : {"KartByBatch", "DocByBatch", "Doc", "Main", "LabelByBatch", "TempKartByBatch"})
            exec(std::string("DELETE FROM ") + t);
        // Card 500 is a batch of label 100 and starts open, with Status 0. It is inserted again
        // for each test, so a test may close it or give it values without affecting the next one.
        exec("INSERT INTO LabelByBatch (Id, IdLabel, Status) VALUES (500, 100, 0)");
        batches().UseKartByBatch = true;
    }
    void TearDown() override {
        // Cleared before the base tear-down, so the global pointer is not left aimed at the shop
        // while the fixture is taken apart.
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    TShopKartByBatch& batches() { return shop->Service<TShopKartByBatch>(); }

    // A document of 5 of card 500 from (IdType2, IdSpr2) to (IdType1,
    // IdSpr1), its batch rows written per storage key as the row writer
    // writes them.
    void document(int IdType1, int IdSpr1, int IdType2, int IdSpr2, const char* TypeMove) {
        // The header always has Id 1 and its row Id 11. The tables must therefore be empty of them
        // before a call, which is why the looping tests delete the document tables on each pass.
        // Status 0 leaves the document unposted.
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, CountRow) "
             "VALUES (1, '05.03.2024', :T1, :S1, :T2, :S2, 1, :TypeMove, 0, 1)",
             {{"T1", qx::db::Value(IdType1)},
              {"S1", qx::db::Value(IdSpr1)},
              {"T2", qx::db::Value(IdType2)},
              {"S2", qx::db::Value(IdSpr2)},
              {"TypeMove", qx::db::Value(std::string(TypeMove))}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (11, 1, 100, 5)");
        TShopKartByBatch& b = batches();
        int id = 1;
        // The number of batch rows depends on the scheme and on both sides, so the keys are asked
        // of the service and not written out here. KartByBatchScheme must be set before document()
        // is called: rows written under one scheme carry keys that do not fit another. A transfer
        // from 10 to 20 under scheme 1, for example, has to reach the keys 10/1 and 20/1.
        for (const TBatchKey& key : b.RowKeys(b.SideOf(IdType1, IdSpr1), b.SideOf(IdType2, IdSpr2),
                                              std::string(TypeMove) == "-")) {
            TShopKartByBatch::TDocByBatchRow row;
            row.IdDoc = 1;
            row.IdRowDoc = 11;
            row.IdLabelByBatch = 500;
            row.IdLabel = 100;
            row.Kol = 5;
            // The key's section and group are stored, not those of the document's sides: under
            // scheme 0 both are 0, even for a receipt into section 10.
            row.IdSection = key.IdSection;
            row.IdShop = key.IdShop;
            b.InsertDocByBatch(*conn, id++, row);
        }
    }
    // Koef is 1 to post and -1 to take the posting back. The header is read anew on each call and
    // handed over as an open query standing on its row. This calls the batch posting directly,
    // without the document's status change, so Main.Status stays as it was.
    bool post(int Koef) {
        TcsViewQuery h;
        h.SetSQLConnection(conn);
        h.SetSQL("SELECT * FROM Main WHERE Id = 1");
        h.open();
        return batches().PostDoc(h, Koef);
    }
    // The batch stock as "section/group kolTek kol0", by key.
    static std::string stock() {
        // The fixed sort order makes the string comparable: rows come by group, then by section.
        // An empty table gives an empty string, which is how the tests say that no stock row was
        // made.
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT IdSection, IdShop, KolTek, Kol0 FROM KartByBatch ORDER BY IdShop, IdSection");
        std::string out;
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            // Two 64-bit numbers take at most 20 characters each and two %g values 13 each, so
            // with separators and the end mark the line stays under 80. %g prints whole quantities
            // without decimals, as in "10/1 -5 0".
            char line[80];
            std::snprintf(line, sizeof line, "%s%lld/%lld %g %g", out.empty() ? "" : ", ",
                          (long long)r.Field(i, "IdSection").asInt64(), (long long)r.Field(i, "IdShop").asInt64(),
                          r.Field(i, "KolTek").asNumber(), r.Field(i, "Kol0").asNumber());
            out += line;
        }
        return out;
    }
};

// Posting and un-posting under each scheme, row by row and by the server
// procedure: a receipt makes its stock row, a transfer moves its quantity
// once where the sides keep stock under different keys and not at all
// where they share one.
TEST_F(KartByBatchSchemesTest, PostingMovesEachQuantityOnceUnderEveryScheme) {
    // t1 and s1 are the receiving side, t2 and s2 the giving one, in the order document() takes
    // them. posted and unposted are the strings expected of stock() after each step.
    struct Case {
        int scheme;
        int t1, s1, t2, s2;
        const char* typeMove;
        const char* posted;
        const char* unposted;
    };
    // The quantity is 5 throughout. In the scheme 2 transfer from section 10 to section 30, the
    // keys are 0/1 and 0/2, so posting gives "0/1 -5 0, 0/2 5 0". Within group 1 both sides would
    // share 0/1, and no row appears. Stock may go below zero, as the giving side starts with
    // nothing.
    const Case cases[] = {
        // A receipt from a supplier.
        {0, 1, 10, 3, 99, "+", "0/0 5 0", "0/0 0 0"},
        {1, 1, 10, 3, 99, "+", "10/1 5 0", "10/1 0 0"},
        {2, 1, 10, 3, 99, "+", "0/1 5 0", "0/1 0 0"},
        // A transfer between two sections of one group.
        {0, 1, 20, 1, 10, "-", "", ""},
        {1, 1, 20, 1, 10, "-", "10/1 -5 0, 20/1 5 0", "10/1 0 0, 20/1 0 0"},
        {2, 1, 20, 1, 10, "-", "", ""},
        // A transfer across groups.
        {0, 2, 30, 1, 10, "-", "", ""},
        {1, 2, 30, 1, 10, "+", "10/1 -5 0, 30/2 5 0", "10/1 0 0, 30/2 0 0"},
        {2, 2, 30, 1, 10, "-", "0/1 -5 0, 0/2 5 0", "0/1 0 0, 0/2 0 0"},
        // Equal sections.
        {1, 1, 10, 1, 10, "-", "", ""},
    };
    // Both paths are held to the same strings, so a change to the row-by-row code or to the server
    // procedure that makes them differ fails here.
    for (bool server : {false, true}) {
        shop->UseSTPForUpdateKart = server;
        for (const Case& c : cases) {
            for (const char* t : {"KartByBatch", "DocByBatch", "Doc", "Main"}) exec(std::string("DELETE FROM ") + t);
            batches().KartByBatchScheme = c.scheme;
            document(c.t1, c.s1, c.t2, c.s2, c.typeMove);
            const std::string label = std::to_string(c.scheme) + " " + std::to_string(c.t1) + "/" +
                                      std::to_string(c.s1) + (server ? " procedure" : " rows");
            // A transfer between sides that share a key must still succeed; it is the stock that
            // stays empty, not the posting that fails.
            ASSERT_TRUE(post(1)) << label << " " << batches().LastError;
            EXPECT_EQ(stock(), c.posted) << label;
            ASSERT_TRUE(post(-1)) << label << " " << batches().LastError;
            // Un-posting brings the quantity to zero but keeps the stock row, so a receipt ends as
            // "0/0 0 0" and not as an empty string.
            EXPECT_EQ(stock(), c.unposted) << label;
        }
    }
    // The later tests expect to start on the row-by-row path.
    shop->UseSTPForUpdateKart = false;
}

// Posting a row of a closed card opens the card again, on both paths.
TEST_F(KartByBatchSchemesTest, PostingReopensAClosedCard) {
    for (bool server : {false, true}) {
        shop->UseSTPForUpdateKart = server;
        for (const char* t : {"KartByBatch", "DocByBatch", "Doc", "Main"}) exec(std::string("DELETE FROM ") + t);
        // Status -1 is a closed card. It is set inside the loop because the first pass opens the
        // card again, and the second would otherwise prove nothing.
        exec("UPDATE LabelByBatch SET Status = -1 WHERE Id = 500");
        batches().KartByBatchScheme = 1;
        document(1, 10, 3, 99, "+");
        ASSERT_TRUE(post(1)) << batches().LastError;
        EXPECT_EQ(value("SELECT Status FROM LabelByBatch WHERE Id = 500").asInt64(), 0) << server;
    }
    shop->UseSTPForUpdateKart = false;
}

// A procedure that raises: the lines of the error log, false, and the
// document's status change goes back whole.
TEST_F(KartByBatchSchemesTest, AFailingProcedureIsLoggedAndThePostingGoesBack) {
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "quaxel_kartbybatch_errors.log";
    // A log left from an earlier run could satisfy the searches below, so it goes first.
    std::filesystem::remove(log);
    shop->ErrorLogFile = log.string();
    shop->UseSTPForUpdateKart = true;
    batches().KartByBatchScheme = 1;
    document(1, 10, 3, 99, "+");
    exec("CREATE EXCEPTION E_BATCH_REFUSED 'batch refused'");
    // The trigger refuses inserts into the stock table. Since the table is empty, posting a
    // receipt has to insert a row, and the failure then arises inside the server procedure.
    exec("CREATE TRIGGER KartByBatch_Refuse FOR KartByBatch BEFORE INSERT AS BEGIN EXCEPTION E_BATCH_REFUSED; END");
    EXPECT_FALSE(post(1));
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // The log names the procedure and the parameters it was called with. Section 10 and group 1
    // are the scheme 1 key of the receiving side, and Koef 1 shows that it was a posting.
    EXPECT_NE(text.str().find("  Ошибка при выполнении StoredProc: UPDATEKOLTEKINKART"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("IdDoc = 1\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("IdSection = 10\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("IdShop = 1\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Koef = 1\n"), std::string::npos) << text.str();

    Moves move;
    ASSERT_TRUE(shop->ReadMoves(1, move));
    std::string error;
    // The same failure is now reached through the status change. The checks after it show that the
    // error text gets back to the caller, that the status is still 0, and that no part of the
    // stock update remains.
    ShopDocOf(*shop).ChangeStatus(1, 0, move, "", error, true);
    EXPECT_NE(error.find("Ошибка при обновлении текущих остатков параллельной картотеки"), std::string::npos) << error;
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = 1").asInt64(), 0);
    EXPECT_EQ(stock(), "");
    // The trigger goes before the exception, because Firebird will not drop an exception that a
    // trigger still uses. Left in place, the trigger would stop every later insert of a stock row
    // in the suite.
    exec("DROP TRIGGER KartByBatch_Refuse");
    exec("DROP EXCEPTION E_BATCH_REFUSED");
    shop->UseSTPForUpdateKart = false;
    shop->ErrorLogFile.clear();
    std::filesystem::remove(log);
}

// The settings: the scheme is read while batch accounting is on, scheme 2
// is warned about, and the batch lists' name fields come with them.
TEST_F(KartByBatchSchemesTest, TheSettingsAndTheSchemeWarning) {
    exec("DELETE FROM BatchList");
    exec("INSERT INTO BatchList (Id, Name, FieldName) VALUES (9, 'Сертификаты', 'SERTNUM')");
    // A separate object is used, as the fixture's own service already has UseKartByBatch switched
    // on by SetUp.
    TShopKartByBatch fresh;
    fresh.ReadSettings(settings);
    EXPECT_FALSE(fresh.UseKartByBatch);
    // An UPDATE changes a row that is already there and adds none, so the setting has to be stored
    // in the table by this point.
    exec("UPDATE CommonSetting SET VarValue = 'Да' WHERE Section = 'ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА' AND VarName = 'USEKARTBYBATCH'");
    boxes.clear();
    {
        // A new settings object reads the changed table, so the result does not rest on values
        // that the fixture's settings object has read before.
        TcsCommonSetting reread;
        reread.DatabaseName = MainConnectionName;
        reread.GenId = &gen;
        fresh.ReadSettings(reread);
        EXPECT_TRUE(fresh.UseKartByBatch);
        EXPECT_EQ(fresh.KartByBatchScheme, 0);
        EXPECT_EQ(fresh.GetBatchListFieldName(9), "SERTNUM");
        // A list without a row in BatchList gives an empty field name, not an error.
        EXPECT_EQ(fresh.GetBatchListFieldName(8), "");
        EXPECT_TRUE(boxes.empty());
    }
    exec("UPDATE CommonSetting SET VarValue = '2' WHERE Section = 'ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА' AND VarName = "
         "'KARTBYBATCHSCHEME'");
    {
        TcsCommonSetting reread;
        reread.DatabaseName = MainConnectionName;
        reread.GenId = &gen;
        fresh.ReadSettings(reread);
        EXPECT_EQ(fresh.KartByBatchScheme, 2);
        // Scheme 2 is accepted and kept, and the user is told once. Scheme 0 above passes without
        // a box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Внимание !!! В текущей версии не поддерживается тип параллельной картотеки: <IdLabel, IdShop>");
    }
    exec("DELETE FROM CommonSetting WHERE Section = 'ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА'");
    exec("DELETE FROM BatchList");
}

// The free quantity of a card in a section without a stock row is minus
// what other rows reserve of it there.
TEST_F(KartByBatchSchemesTest, FreeStockOfACardWithoutAStockRow) {
    batches().KartByBatchScheme = 1;
    TShopTempKart& temp = shop->Service<TShopTempKart>();
    // Document rows 71 and 72 reserve 3 and 2 of card 500 in section 10.
    ASSERT_TRUE(temp.InsertRow(7, 10, 100, 71, 500, 3, 1, 0, 0)) << temp.LastError;
    ASSERT_TRUE(temp.InsertRow(7, 10, 100, 72, 500, 2, 1, 0, 0)) << temp.LastError;
    // The outputs start at -1 so that a zero found afterwards must have been written by the call.
    double kolTek = -1, reserved = -1, other = -1;
    // Row 71 asks, so its own reserve of 3 is left out and the 2 of row 72 counts: 0 - 2 = -2. The
    // result is not cut off at zero.
    EXPECT_DOUBLE_EQ(batches().GetFreeKol(100, 500, 10, 71, kolTek, reserved, other), -2);
    EXPECT_DOUBLE_EQ(kolTek, 0);
    EXPECT_DOUBLE_EQ(reserved, 2);
    EXPECT_DOUBLE_EQ(other, 0);
    ASSERT_TRUE(batches().AddKolTek(1, 10, 100, 500, 9));
    // With 9 in stock the same question gives 9 - 2 = 7.
    EXPECT_DOUBLE_EQ(batches().GetFreeKol(100, 500, 10, 71, kolTek, reserved, other), 7);
    EXPECT_DOUBLE_EQ(batches().GetKolTek(1, 10, 100, 500), 9);
    // The group is part of the key: section 10 under group 2 has no row, and a missing row reads
    // as 0.
    EXPECT_DOUBLE_EQ(batches().GetKolTek(2, 10, 100, 500), 0);
}

// The cards documents use, from a list that is parsed, never spliced.
TEST_F(KartByBatchSchemesTest, TheBatchesOfDocuments) {
    document(1, 10, 3, 99, "+");
    EXPECT_EQ(batches().GetBatchesOfDocs(""), "");
    EXPECT_EQ(batches().GetBatchesOfDocs("1"), "500,");
    // Spaces, repeated numbers and a document that does not exist are accepted, and the card is
    // still listed once.
    EXPECT_EQ(batches().GetBatchesOfDocs(" 2, 1,1"), "500,");
    // Text that is not a plain list of numbers gives an empty result, though it contains the
    // number of an existing document.
    EXPECT_EQ(batches().GetBatchesOfDocs("1) OR (1=1"), "");
}

// A values line comes back as it went in, a ";" inside a value too.
TEST_F(KartByBatchSchemesTest, TheValuesLineRoundTrip) {
    TBatchLine line;
    line.IdRowDoc = 11;
    // The values hold the characters the format must protect: the separator itself, a backslash, a
    // line break, and an empty value that must not be lost.
    line.Values = {{"IDLABEL", "100"}, {"SERTNUM", "A;1\\2"}, {"NOTE", "две\nстроки"}, {"EMPTY", ""}};
    const std::string text = FormatBatchLine(line);
    // rfind with position 0 tests for a prefix: the line opens with the row's key, followed by the
    // first value.
    EXPECT_EQ(text.rfind(BatchLineKey(11) + ";IDLABEL=100;", 0), 0u) << text;
    const TBatchLine back = ParseBatchLine(text);
    EXPECT_EQ(back.IdRowDoc, 11);
    EXPECT_EQ(back.Values, line.Values);
    EXPECT_EQ(back.value("SERTNUM"), "A;1\\2");
    EXPECT_EQ(ParseBatchLine("IDROWDOC_5=;IDLABEL=7;IDLABELBYBATCH=9;").value("IDLABELBYBATCH"), "9");
}

// A card's caption joins its batch list's field values with " / ".
TEST_F(KartByBatchSchemesTest, TheCaptionOfACard) {
    // The columns may already exist, and adding one twice is an error in Firebird, so the system
    // table is asked first. Unquoted names are stored there in capitals, hence the spelling of the
    // search values.
    for (const char* f : {"SERTNUM", "MADEIN"})
        if (value("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'LABELBYBATCH' AND "
                  "rdb$field_name = :F",
                  {{"F", qx::db::Value(std::string(f))}})
                .asInt64() == 0)
            exec(std::string("ALTER TABLE LabelByBatch ADD ") + f + " VARCHAR(20)");
    // Other field definitions for this table would add parts to the caption, so they are removed
    // first.
    exec("DELETE FROM DefineSprFields WHERE UPPER(TableName) = 'LABELBYBATCH'");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType) VALUES (9001, 'LABELBYBATCH', 9, "
         "'SERTNUM', 1)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType) VALUES (9002, 'LABELBYBATCH', 9, "
         "'MADEIN', 1)");
    exec("UPDATE LabelByBatch SET SERTNUM = 'A-1', MADEIN = 'Тула' WHERE Id = 500");
    EXPECT_EQ(batches().GetBatchCaption(9, 500), "A-1 / Тула");
    // List 8 has no fields defined, which gives an empty caption for the same card.
    EXPECT_EQ(batches().GetBatchCaption(8, 500), "");
    exec("DELETE FROM DefineSprFields WHERE UPPER(TableName) = 'LABELBYBATCH'");
}

// The stock check: a card whose posted receipts hold 5 but which has no
// stock row is an error (current 0, computed 5) that the correction mends;
// a card with nothing is none; the protocol has its lines in order.
TEST_F(KartByBatchSchemesTest, TheCheckFindsAndCorrectsBatchStock) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quaxel_batch_check";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    shop->LogDir = dir.string() + "/";
    // A second card without movements, so the check also has something to find in order.
    exec("INSERT INTO LabelByBatch (Id, IdLabel, Status) VALUES (501, 100, 0)");
    auto readAll = [](const std::string& File) {
        std::ifstream in(File);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            // Drops the carriage return, so the comparison holds whether or not the file is read
            // with line-end translation.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    };
    for (int scheme : {0, 1}) {
        for (const char* t : {"KartByBatch", "DocByBatch", "Doc", "Main"}) exec(std::string("DELETE FROM ") + t);
        batches().KartByBatchScheme = scheme;
        document(1, 10, 3, 99, "+");
        // The status is set by hand and the posting skipped. That is the fault to be found: the
        // document counts as posted, but no stock row was made.
        exec("UPDATE Main SET Status = 1 WHERE Id = 1");
        // (Protocols of one second share their name.)
        for (const auto& f : std::filesystem::directory_iterator(dir)) std::filesystem::remove(f.path());
        // Interactive, answered No: nothing changes.
        answer = 2;
        boxes.clear();
        std::string file;
        TShopKartByBatch::TCheckResult r = batches().CheckKolTek(true, file, false);
        ASSERT_EQ(r.Errors.size(), 1u) << scheme;
        EXPECT_EQ(stock(), "");
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), "Найдено 1 ошибок. Исправлять ?");
        // file receives the path of the protocol. Exactly 11 lines are expected, since the checks
        // below address them by index.
        const std::vector<std::string> lines = readAll(file);
        ASSERT_EQ(lines.size(), 11u) << file;
        const std::string section = scheme == 1 ? "10" : "0";
        const std::vector<std::string> expected = {
            std::string(73, '*'),
            "Проверка текущих остатков в паралельной картотеке",
            "",  // the start line, with its time
            "Найдены ошибки: ",
            "   Код ТМЦ       Склад/ секция       Остаток     Рассчитано ",
            "            1 " + section + std::string(20 - section.size(), ' ') + "            0           5",
            "",
            "Закончена проверка текущих остатков в параллельной картотеке. ",
        };
        for (size_t i = 0; i < expected.size(); ++i) {
            if (i == 2) continue;
            EXPECT_EQ(lines[i], expected[i]) << scheme << " line " << i;
        }
        EXPECT_EQ(lines[2].rfind(" ----------- Начало работы программы - ", 0), 0u);
        // Each card is checked at each storage key. Scheme 1 has sections 10, 20 and 30, so 2 * 3
        // = 6 positions; scheme 0 has the single key 0/0, so 2.
        const size_t cards = 2, keys = scheme == 1 ? 3 : 1;
        EXPECT_EQ(lines[9], "Обработано позиций: " + std::to_string(cards * keys) + ". Обнаружено ошибок: 1");
        EXPECT_EQ(lines[10], std::string(73, '*'));
        // Unattended: corrected without a question, with the right of the
        // data diagnostics only.
        user.Rights.SetText("");
        // Without the right nothing is corrected, even though correction was asked for.
        EXPECT_EQ(batches().CheckKolTek(false, file, true).Corrected, 0);
        EXPECT_EQ(stock(), "");
        user.Rights.SetText("3=,377,\r\n");
        boxes.clear();
        r = batches().CheckKolTek(false, file, true);
        EXPECT_EQ(r.Corrected, 1);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(stock(), (scheme == 1 ? "10/1 5 0" : "0/0 5 0"));
        // A second run must find no errors, which shows that the corrected row holds what the
        // check computes.
        r = batches().CheckKolTek(false, file, true);
        EXPECT_TRUE(r.Errors.empty());
        double calculated = 0;
        // The single-card and single-label checks take the storage key, so scheme 0 passes zeros
        // for group and section.
        EXPECT_TRUE(batches().CheckBatchKolTek(scheme == 1 ? 1 : 0, scheme == 1 ? 10 : 0, 100, 500, calculated, false));
        EXPECT_DOUBLE_EQ(calculated, 5);
        EXPECT_TRUE(batches().CheckLabelKolTek(scheme == 1 ? 1 : 0, scheme == 1 ? 10 : 0, 100, false));
    }
    // The scheme by group is not checked.
    batches().KartByBatchScheme = 2;
    std::string file;
    // A protocol is still written when no position is checked, with its count line just before the
    // closing stars.
    EXPECT_EQ(batches().CheckKolTek(false, file, true).Positions, 0);
    const std::vector<std::string> lines = readAll(file);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Обработано позиций: 0. Обнаружено ошибок: 0");
    // Without stock-keeping objects there is nothing to check.
    exec("UPDATE Type_oper SET Has_row = 2 WHERE Has_row = 1");
    batches().KartByBatchScheme = 1;
    boxes.clear();
    EXPECT_EQ(batches().CheckKolTek(true, file, false).Positions, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Нет объектов учета с картотекой, проверять нечего"});
    // Type_oper is filled once per suite, so the change must be undone. Value 2 occurs nowhere in
    // the set-up, so it marks exactly the rows to turn back.
    exec("UPDATE Type_oper SET Has_row = 1 WHERE Has_row = 2");
    shop->LogDir.clear();
    user.Rights.SetText("");
    std::filesystem::remove_all(dir);
}

// The step of the diagnostics runs the check.
TEST_F(KartByBatchSchemesTest, TheDiagnosticsStepRunsTheCheck) {
    batches().KartByBatchScheme = 1;
    document(1, 10, 3, 99, "+");
    exec("UPDATE Main SET Status = 1 WHERE Id = 1");
    user.Rights.SetText("3=,377,\r\n");
    const TDiagnosticStep* step = FindDiagnosticStep("KARTBYBATCHKOLTEK");
    ASSERT_NE(step, nullptr);
    TDiagnosticProtocol protocol;
    // AutoCorrect and Unattended together stand for a run that corrects without asking.
    ASSERT_TRUE(step->Run(*shop, {.AutoCorrect = true, .Unattended = true}, protocol));
    ASSERT_FALSE(protocol.Lines.empty());
    // One card at three sections makes 3 positions here, as this test adds no second card.
    EXPECT_EQ(protocol.Lines[0], "Обработано позиций: 3. Обнаружено ошибок: 1");
    EXPECT_EQ(stock(), "10/1 5 0");
    EXPECT_FALSE(protocol.File.empty());
    std::filesystem::remove(protocol.File);
    user.Rights.SetText("");
}

// The command line's help, and the diagnostics command's own help after a
// step it does not know, list the check of the parallel card index only
// where stock is kept by batch.
TEST_F(KartByBatchSchemesTest, TheHelpListsTheBatchCheckOnlyWithStockByBatch) {
    const std::string line = "\tKARTBYBATCHKOLTEK - Проверка текущего количества в параллельной картотеке";
    user.Rights.SetText("3=,377,\r\n");
    std::string unused;
    settings.ReadString("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", unused, "", "x");
    for (const bool on : {false, true}) {
        settings.WriteValue("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", on ? "Да" : "Нет", "");
        // Both commands end in a list of steps: HELP directly, EXECUTETEST because NOSUCH is not a
        // step it knows.
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"HELP"}, std::vector<std::string>{"EXECUTETEST", "NOSUCH"}}) {
            std::vector<std::string> protocol;
            ExecuteFromCommandLine(words, protocol, user);
            // The ordinary stock check must be listed in both settings. This proves that a list
            // was printed at all, so a count of 0 below means that the batch line was left out.
            EXPECT_NE(std::find(protocol.begin(), protocol.end(), "\tKARTKOLTEK        - Проверка текущего количества в картотеке"),
                      protocol.end())
                << words.back();
            EXPECT_EQ(std::count(protocol.begin(), protocol.end(), line), on ? 1 : 0) << words.back() << " " << on;
        }
    }
    exec("DELETE FROM CommonSetting WHERE Section = 'ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА'");
    user.Rights.SetText("");
}

// SHOPMAKEDOCOUTBYBATCH splits a posted outgoing document again inside its
// guarded status change, with the right to change the status of its kind's
// register; without that right the document stays as it was.
TEST_F(KartByBatchSchemesTest, AReportFunctionResplitsAPostedOutgoingDocument) {
    batches().KartByBatchScheme = 1;
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status, IdRights) VALUES (7, 'Расход', '-', 0, 777)");
    // The document goes out of section 10 to the supplier. It is inserted as already posted but
    // without batch rows, so there is no earlier split to give back.
    exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, CountRow) "
         "VALUES (1, '05.03.2024', 3, 99, 1, 10, 7, '-', 1, 1)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (11, 1, 100, 5)");
    ASSERT_TRUE(batches().AddKolTek(1, 10, 100, 500, 20));
    std::string error;
    user.Rights.SetText("");
    EXPECT_FALSE(MakeDocOutByBatchFunction(1, error));
    EXPECT_EQ(error, "Нет права на изменение статуса документа");
    // The refusal has to come before any batch row is written.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocByBatch").asInt64(), 0);
    user.Rights.SetText("777=,4,\r\n");
    ASSERT_TRUE(MakeDocOutByBatchFunction(1, error)) << error;
    // The document ends posted, as it began; the split must not leave it in another status.
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = 1").asInt64(), 1);
    // LIST joins the rows with commas, so a second batch row would show up in the string and fail
    // the comparison.
    EXPECT_EQ(value("SELECT LIST(IdRowDoc || ':' || IdLabelByBatch || ':' || IdSection || ':' || Kol) FROM DocByBatch")
                  .asString(),
              "11:500:10:5.000000000000000");
    // The 20 put in by hand less the 5 of the new split.
    EXPECT_EQ(stock(), "10/1 15 0");
    user.Rights.SetText("");
    exec("DELETE FROM Moves WHERE Id = 7");
}

// An order's reserve by batch goes to the stock row of the section's
// storage key, where its batch rows and the posted stock are.
TEST_F(KartByBatchSchemesTest, AnOrdersBatchReserveFollowsTheStorageKey) {
    for (int scheme : {0, 1}) {
        for (const char* t : {"KartByBatch", "DocByBatch", "Doc", "Main"}) exec(std::string("DELETE FROM ") + t);
        batches().KartByBatchScheme = scheme;
        document(3, 99, 1, 10, "-");
        exec("UPDATE Main SET IsInvoice = 1 WHERE Id = 1");
        TShopInvoice& orders = shop->Service<TShopInvoice>();
        // The order service has a UseKartByBatch flag of its own, apart from the one SetUp
        // switches on in the batch service.
        orders.UseKartByBatch = true;
        ASSERT_TRUE(orders.UpdateKartReserve(1, 10, 1)) << orders.LastError;
        // The reserve of 5 must stand in one row under the scheme's key. A row for 10/1 under
        // scheme 0 would hold it apart from the stock kept at 0/0.
        EXPECT_EQ(value("SELECT LIST(IdSection || '/' || IdShop || ' ' || CAST(KolInvoice AS INTEGER)) FROM KartByBatch")
                      .asString(),
                  scheme == 1 ? "10/1 5" : "0/0 5")
            << scheme;
    }
}

} // namespace
