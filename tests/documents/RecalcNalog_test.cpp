/*
 * Runs the document service against a Firebird database and checks what it leaves in the tables:
 * VAT and totals after a recalculation, first-in-first-out prices, and the questions and repairs
 * of the document check. The tests write rows with SQL, call the service through doc() and read
 * the columns back. Message boxes are collected in boxes and answered with the value of answer, so
 * answer is set before a call and boxes is cleared between calls. Several tests also look at
 * conn->IsGlobalTransaction: the service ends a transaction it opened itself and leaves a caller's
 * one open.
 */
#include "documents/ShopDoc.h"

#include "DocumentsFixture.h"
#include "payments/PlatByDoc.h"
#include "platform/db/Firebird.h"

namespace {

// Document 1 has three goods rows at 20, 12 and 10 % and one cost row at 20 %. The kind of
// movement and the rates are loaded once for the suite; the document is written anew before each
// test, because the tests change its status, prices and sums.
class RecalcNalogTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Moves (Id, Name, CalcNDS, TypeMove, Status) VALUES (5, 'Продажа', 1, '-', 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (1, '1', 'Двадцать', 20, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (2, '2', 'Двенадцать', 12, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (3, '3', 'Десять', 10, 0)",
            "INSERT INTO Zatrat (Id, Name, NDS) VALUES (1, 'Доставка', 20)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // The database outlives a single test, so the rows with fixed ids left by the previous one
        // have to go before they are inserted again.
        exec("DELETE FROM Doc_Z");
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("UPDATE Setting SET DateActual = NULL, MinDate = NULL");
        // The header's sum of 7 disagrees with the 342 of its rows, so Summa tells a test whether
        // the header was rewritten.
        exec("INSERT INTO Main (Id, DateDoc, IdMoves, Status, Summa, CountRow) VALUES (1, '01.03.2024', 5, 0, 7, 0)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (11, 1, 1, 1, 120)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (12, 1, 2, 1, 112)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (13, 1, 3, 2, 55)");
        exec("INSERT INTO Doc_Z (Id, IdDoc, IdZatrat, Summa) VALUES (1, 1, 1, 60)");
    }
    // Sums are compared as whole ten-thousandths, which keeps floating point out of the
    // comparison: 52.00 reads as 520000.
    static int64_t money(const std::string& sql) { return value(sql).asScaled4(); }
};

// The prices include the tax, so the VAT of a row is sum * rate / (100 + rate): 120 * 20 / 120 =
// 20, 112 * 12 / 112 = 12, 2 * 55 * 10 / 110 = 10, and 60 * 20 / 120 = 10 for the cost row. The
// VAT in the header is 20 + 12 + 10 + 10 = 52.
TEST_F(RecalcNalogTest, RowsCostsAndTheHeaderByRate) {
    std::string error;
    // The second argument asks for the header sum to be rewritten. With false the call still
    // returns true while error carries the mismatch, so a filled error alone does not mean that
    // the recalculation failed.
    ASSERT_TRUE(doc().RecalcNalog(1, false, error, true, false)) << error;
    EXPECT_EQ(money("SELECT SummaNDS FROM Doc WHERE Id = 11"), 200000);
    EXPECT_EQ(money("SELECT SummaNDS FROM Doc WHERE Id = 12"), 120000);
    EXPECT_EQ(money("SELECT SummaNDS FROM Doc WHERE Id = 13"), 100000);
    EXPECT_EQ(money("SELECT SummaNDS FROM Doc_Z WHERE Id = 1"), 100000);
    // 12 % is in no bucket, and still in the VAT of the document.
    EXPECT_EQ(money("SELECT SummaNDS FROM Main WHERE Id = 1"), 520000);
    EXPECT_EQ(money("SELECT SummaNDS_Z FROM Main WHERE Id = 1"), 100000);
    // Goods and costs of one rate share a bucket: 120 + 60 = 180, with 20 + 10 = 30 of VAT.
    EXPECT_EQ(money("SELECT Summa20 FROM Main WHERE Id = 1"), 1800000);
    EXPECT_EQ(money("SELECT SummaNDS20 FROM Main WHERE Id = 1"), 300000);
    EXPECT_EQ(money("SELECT Summa10 FROM Main WHERE Id = 1"), 1100000);
    EXPECT_EQ(money("SELECT SummaNDS10 FROM Main WHERE Id = 1"), 100000);
    EXPECT_EQ(money("SELECT Summa18 + Summa0 + SummaNDS18 FROM Main WHERE Id = 1"), 0);
    // Without RecalcHeader the header sum stays and the mismatch is told.
    EXPECT_EQ(money("SELECT Summa FROM Main WHERE Id = 1"), 70000);
    EXPECT_NE(error.find("Несоответствие"), std::string::npos) << error;
    EXPECT_NE(error.find("Сумма = 7.00 по строкам документа сумма = 342.00"), std::string::npos) << error;

    // A second run changes nothing: no row is written again.
    const std::string versions = "SELECT LIST(RDB$RECORD_VERSION) FROM Doc WHERE IdDoc = 1";
    // Firebird gives a row a new record version on every update, even one that writes the same
    // values. An unchanged list therefore proves that the second run skipped the rows, which a
    // comparison of the sums could not show.
    const std::string before = value(versions).asString();
    ASSERT_TRUE(doc().RecalcNalog(1, true, error, true, false)) << error;
    EXPECT_EQ(value(versions).asString(), before);
    // The document's sum is the goods alone, 120 + 112 + 110 = 342; the 60 of the costs is kept
    // apart in SumZ.
    EXPECT_EQ(money("SELECT Summa FROM Main WHERE Id = 1"), 3420000);
    EXPECT_EQ(value("SELECT CountRow FROM Main WHERE Id = 1").asInt64(), 3);
    EXPECT_EQ(money("SELECT SumZ FROM Main WHERE Id = 1"), 600000);
}

// Status 0 is a draft, and the refusal has to come before the first write. The rows are inserted
// without VAT, so a sum other than 0 would mean that a row was written after all.
TEST_F(RecalcNalogTest, OnlyDraftsAreRecalculated) {
    const struct {
        int status;
        const char* error;
    } cases[] = {{1, "Пересчитывать налоги можно только в документе со статусом <Черновик>"},
                 {2, "Закрытые документы не обрабатываются"},
                 {3, "Закрытые документы не обрабатываются"}};
    for (const auto& c : cases) {
        exec("UPDATE Main SET Status = :S WHERE Id = 1", {{"S", c.status}});
        std::string error;
        EXPECT_FALSE(doc().RecalcNalog(1, true, error, false, false));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(money("SELECT SUM(SummaNDS) FROM Doc WHERE IdDoc = 1"), 0);
    }
    // No kind of movement and no model: nothing to do.
    exec("UPDATE Main SET Status = 0, IdMoves = 0 WHERE Id = 1");
    std::string error;
    // Success means here that there was nothing to do: the header keeps its 7 although the rewrite
    // was asked for. An id without a document is a failure with a text instead.
    EXPECT_TRUE(doc().RecalcNalog(1, true, error, false, false));
    EXPECT_EQ(money("SELECT Summa FROM Main WHERE Id = 1"), 70000);
    EXPECT_FALSE(doc().RecalcNalog(99, true, error, false, false));
    EXPECT_EQ(error, "Не опреден ID документа или определен неправильно (Id=99)");
}

// Goods rows, costs and header are one unit of work. Without a caller's transaction RecalcNalog
// runs its own, and a statement that fails in the middle has to take back the goods rows already
// written.
TEST_F(RecalcNalogTest, AFailureHalfWayLeavesRowsAndHeaderAsBefore) {
    // Another workstation holds the cost row: its update fails after the
    // goods rows were written.
    qx::db::Attachment other = db->attachAnother();
    // Declared after its attachment, so the transaction is destroyed before the connection it runs
    // on.
    qx::db::Transaction holder(other);
    // The value does not change, but the update still leaves an uncommitted record version, and
    // that is enough to keep other writers from the row until the rollback.
    other.executeImmediate(holder, "UPDATE Doc_Z SET Summa = Summa WHERE Id = 1");
    std::string error;
    EXPECT_FALSE(doc().RecalcNalog(1, true, error, false, false));
    EXPECT_FALSE(error.empty());
    holder.rollback();
    EXPECT_EQ(money("SELECT SUM(SummaNDS) FROM Doc WHERE IdDoc = 1"), 0);
    EXPECT_EQ(money("SELECT Summa FROM Main WHERE Id = 1"), 70000);
    // A transaction left open here would take in the later work on this connection, and the second
    // attempt below would no longer commit on its own.
    EXPECT_FALSE(conn->IsGlobalTransaction);
    // Once it is free the recalculation goes through.
    EXPECT_TRUE(doc().RecalcNalog(1, true, error, false, false)) << error;
    // The goods rows alone: 20 + 12 + 10 = 42. The 10 of the cost row is in Doc_Z and not in this
    // sum.
    EXPECT_EQ(money("SELECT SUM(SummaNDS) FROM Doc WHERE IdDoc = 1"), 420000);
}

// When the caller has already started a global transaction, RecalcNalog must neither commit nor
// end it. The flag is still set after the call, and the caller's rollback removes the VAT just
// written.
TEST_F(RecalcNalogTest, JoinsTheCallersTransaction) {
    conn->StartGlobalTransaction();
    std::string error;
    EXPECT_TRUE(doc().RecalcNalog(1, true, error, false, false)) << error;
    EXPECT_TRUE(conn->IsGlobalTransaction);
    conn->RollbackGlobalTransaction();
    EXPECT_EQ(money("SELECT SUM(SummaNDS) FROM Doc WHERE IdDoc = 1"), 0);
}



// Prices stock in section 10 of object 1 from three sources: an opening balance with its own
// price, receipts and issues. The rows are loaded once, since the tests only read them.
class ConsignPricesTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // The opening price column of the group prices.
        if (SelectOneValue(MainConnectionName,
                           "SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'LABELCENA' AND "
                           "rdb$field_name = 'CENA_P0'",
                           {})
                .asInt64() == 0) {
            // Altering the table fails when the column exists, hence the look into the system
            // tables first.
            ASSERT_TRUE(CommonQuery(MainConnectionName, "ALTER TABLE LabelCena ADD Cena_P0 NUMERIC(18,4)"));
        }
        // In a receipt the section stands on side 1, in an issue on side 2. The receipts put in 10
        // at 50 / 10 = 5.00 and 10 at 70 / 10 = 7.00; the issue of 4 uses up the oldest, leaving 6
        // at 5.00 and 10 at 7.00.
        const char* setup[] = {
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0) VALUES (2, 1, 8)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (5000, 2, 10, 5, 0)",
            // Receipts into section 10 (object 1) of item 3: 10 at 5.00 then 10 at 7.00.
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
            "VALUES (801, '01.02.2024', 1, 10, 9, 90, 1, 0)",
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
            "VALUES (802, '05.02.2024', 1, 10, 9, 90, 1, 0)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (8011, 801, 3, 10, 50)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (8021, 802, 3, 10, 70)",
            // An issue of 4 of item 3 from the section.
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice) "
            "VALUES (803, '06.02.2024', 9, 90, 1, 10, 1, 0)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (8031, 803, 3, 4, 40)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
};

TEST_F(ConsignPricesTest, FirstInFirstOut) {
    std::vector<std::string> prices = {"1=3", "2=2", "3=4", "3=10", "3=1"};
    // The list goes in as "item=quantity" and comes back in place as "item=price". Ten pieces take
    // 6 at 5.00 and 4 at 7.00, so (30 + 28) / 10 = 5.80. Entries do not use up stock for one
    // another: after 4 and 10 pieces a shared stock would have only 7.00 left, yet the last entry
    // still gets 5.00.
    doc().RecalcConsignPrices(prices, 1, 1, 10, date(2024, 3, 1));
    // Nothing: 0.00; opening stock at its opening price; after the 4 issued,
    // 6 left at 5.00 and then 7.00.
    EXPECT_EQ(prices[0], "1=0.00");
    EXPECT_EQ(prices[1], "2=8.00");
    EXPECT_EQ(prices[2], "3=5.00");
    EXPECT_EQ(prices[3], "3=5.80");
    EXPECT_EQ(prices[4], "3=5.00");
    // Before the second receipt only the first counts.
    std::vector<std::string> early = {"3=10"};
    doc().RecalcConsignPrices(early, 1, 1, 10, date(2024, 2, 2));
    EXPECT_EQ(early[0], "3=5.00");
}



class CheckDocumentTest : public DocumentsFixture {};

// The wrong sum is only reported, while the wrong saldo is put as a question and repaired on the
// answer 1. The document's header says 100 in two rows, but it has one row of 90.
TEST_F(CheckDocumentTest, SumMismatchIsToldAndTheSaldoRepairedAfterTheQuestion) {
    const char* setup[] = {
        "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL', 'Склад', 1)",
        "INSERT INTO CommonSpr (Id, Id_Type, Name, CurrentSaldo) VALUES (40, 1, 'Секция', 5)",
        "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, NameSpr1, IdMoves, Status, IsInvoice, typs, Summa, CountRow) "
        "VALUES (1, '01.03.2024', 1, 40, 'Секция', 5, 1, 0, 0, 100, 2)",
        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (11, 1, 1, 1, 90)",
    };
    for (const char* sql : setup) exec(sql);
    int paymentChecks = 0;
    // The hook adds up the ids it is called with, so two checks of document 1 give 2. It refers to
    // a local variable and is global, which is why the previous one is put back below.
    auto previousChecks = SetDocumentPaymentChecks([&](TShop&, int idDoc) { paymentChecks += idDoc; });
    answer = 2;  // "Нет": told, not repaired
    doc().CheckDocument(1, true);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Внимание!!! Сумма по документу:90.00 Количество строк: 1\rВ заголовке документа прописано: "
                        "Сумма по документу:100.00 Количество строк: 2\rПроверьте документ !!!");
    EXPECT_EQ(boxes[1], "Найдены ошибки по текущему сальдо у аналитики: 'Секция'. Исправлять ?");
    EXPECT_EQ(value("SELECT CurrentSaldo FROM CommonSpr WHERE Id = 40").asScaled4(), 50000);
    answer = 1;
    boxes.clear();
    // With false as the second argument a single box comes up, and answering it with 1 repairs the
    // saldo.
    doc().CheckDocument(1, false);
    EXPECT_EQ(boxes.size(), 1u);
    // The repaired saldo is 100, the sum of the header and not the 90 of the rows.
    EXPECT_EQ(value("SELECT CurrentSaldo FROM CommonSpr WHERE Id = 40").asScaled4(), 1000000);
    EXPECT_EQ(paymentChecks, 2);
    SetDocumentPaymentChecks(previousChecks);
    // A missing document is no error.
    doc().CheckDocument(999, true);
}

TEST_F(CheckDocumentTest, PaidSumsOfAPostedDocumentAreRepairedAfterTheQuestion) {
    // Payment 7 is posted and pays document 1 with 15, or 2.5 in currency, while the header of
    // document 1 says 10 and 0. Draft 8 would bring the totals to 20 and 3.5 if it were counted.
    const char* setup[] = {
        "DELETE FROM PlatByDoc",
        "DELETE FROM Doc",
        "DELETE FROM Main",
        "INSERT INTO Main (Id, DateDoc, Status, IsInvoice, typs, Summa, SummaOpl, SummaOplV, SummaToOpl1) "
        "VALUES (1, '01.03.2024', 1, 0, 0, 100, 10, 0, 0)",
        "INSERT INTO Main (Id, DateDoc, Status, IsInvoice, typs, Summa, SummaOpl, SummaToOpl1) "
        "VALUES (7, '02.03.2024', 1, 0, 1, 15, 0, 0)",
        "INSERT INTO Main (Id, DateDoc, Status, IsInvoice, typs, Summa) VALUES (8, '02.03.2024', 0, 0, 1, 5)",
        "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa, SummaV) VALUES (1, 7, 1, 1, 15, 2.5)",
        // A draft payment does not count yet.
        "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa, SummaV) VALUES (2, 8, 1, 1, 5, 1)",
    };
    for (const char* sql : setup) exec(sql);
    // The actual payment checks take the place of whatever hook was set, so that CheckDocument
    // asks the questions about paid sums.
    auto previousChecks = SetDocumentPaymentChecks(CheckDocumentPayments);
    answer = 2;
    doc().CheckDocument(1, true);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Сумма оплачено по документу: 10.00 не равна вычисленной: 15.00 Исправлять ?",
                         "Сумма оплачено в валюте по документу: 0.00 не равна вычисленной: 2.50 Исправлять ?"}));
    EXPECT_EQ(value("SELECT SummaOpl FROM Main WHERE Id = 1").asScaled4(), 100000);
    answer = 1;
    boxes.clear();
    doc().CheckDocument(1, true);
    doc().CheckDocument(7, true);
    // Two questions for the paid document, about its sum and its currency sum, and one for the
    // payment itself.
    EXPECT_EQ(boxes.size(), 3u);
    // The stored 0 is printed as an empty text in this message, hence the two spaces after the
    // colon; the currency question above prints it as 0.00.
    EXPECT_EQ(boxes.back(), "Сумма 'К оплате' по документу:  не равна вычисленной: 15.00 Исправлять ?");
    EXPECT_EQ(value("SELECT SummaOpl FROM Main WHERE Id = 1").asScaled4(), 150000);
    EXPECT_EQ(value("SELECT SummaOplV FROM Main WHERE Id = 1").asScaled4(), 25000);
    EXPECT_EQ(value("SELECT SummaToOpl1 FROM Main WHERE Id = 7").asScaled4(), 150000);
    // Everything agrees now: no more questions.
    boxes.clear();
    doc().CheckDocument(1, true);
    doc().CheckDocument(7, true);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(conn->IsGlobalTransaction);
    SetDocumentPaymentChecks(previousChecks);
}

TEST_F(CheckDocumentTest, ReservationsOfADraftAreRebuiltAndThoseOfAMissingDocumentGo) {
    // Only TempKart, Doc and Main are emptied. The other tables keep the rows of earlier tests, so
    // the object, section and kind use ids of their own.
    const char* setup[] = {
        "DELETE FROM TempKart",
        "DELETE FROM Doc",
        "DELETE FROM Main",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (2, 'SKL2', 'Склад 2', 1)",
        "INSERT INTO CommonSpr (Id, Id_Type, Name, CurrentSaldo) VALUES (41, 2, 'Секция 2', 0)",
        "INSERT INTO Moves (Id, Name, TypeMove, WriteToTempKart, RememberTempKartByExit, Status) "
        "VALUES (6, 'Отпуск', '-', 1, 1, 0)",
        "INSERT INTO Main (Id, DateDoc, IdType2, IdSpr2, NameSpr2, IdMoves, Status, IsInvoice, typs, Summa, CountRow) "
        "VALUES (2, '01.03.2024', 2, 41, 'Секция 2', 6, 0, 0, 0, 30, 1)",
        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (21, 2, 1, 3, 30)",
        // A stale reservation of the draft and one of a document that is gone.
        "INSERT INTO TempKart (Id, IdRow, IdLabel, IdSection, Kol, IdDoc, DocIsOpen) VALUES (900, 21, 1, 41, 9, 2, 0)",
        "INSERT INTO TempKart (Id, IdRow, IdLabel, IdSection, Kol, IdDoc, DocIsOpen) VALUES (901, 5, 1, 41, 4, 998, 1)",
    };
    for (const char* sql : setup) exec(sql);
    doc().CheckDocument(2, true);
    // The header agrees with its one row of 30, so nothing is asked. The boxes[0] of the message
    // is evaluated only when the expectation fails, that is when there is a box.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart WHERE IdDoc = 2").asInt64(), 1);
    // The stale 9 is replaced by the 3 of the row; adding to it would give 12.
    EXPECT_DOUBLE_EQ(value("SELECT SUM(Kol) FROM TempKart WHERE IdDoc = 2").asDouble(), 3);
    // For a document that no longer exists the check removes its reservations, even one marked
    // with DocIsOpen.
    doc().CheckDocument(998, true);
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart WHERE IdDoc = 998").asInt64(), 0);
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

// A draft posted on another workstation while the check asks about its
// sums keeps no reserve: its status is read again where the reserve is
// rebuilt, and a posted document's goods are not reserved twice.
TEST_F(CheckDocumentTest, ADraftPostedElsewhereDuringTheCheckGetsNoDraftReserve) {
    const char* setup[] = {
        "DELETE FROM TempKart",
        "DELETE FROM Doc",
        "DELETE FROM Main",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'SKL3', 'Склад 3', 1)",
        "INSERT INTO CommonSpr (Id, Id_Type, Name, CurrentSaldo) VALUES (43, 3, 'Секция 3', 0)",
        "INSERT INTO Moves (Id, Name, TypeMove, WriteToTempKart, RememberTempKartByExit, Status) "
        "VALUES (8, 'Отпуск', '-', 1, 1, 0)",
        // Its header holds another sum than its rows: the check asks.
        "INSERT INTO Main (Id, DateDoc, IdType2, IdSpr2, NameSpr2, IdMoves, Status, IsInvoice, typs, Summa, CountRow) "
        "VALUES (3, '01.03.2024', 3, 43, 'Секция 3', 8, 0, 0, 0, 99, 1)",
        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (31, 3, 1, 3, 30)",
    };
    for (const char* sql : setup) exec(sql);
    bool posted = false;
    // This handler replaces the fixture's for one call and posts the document at the moment the
    // sum question appears. The flag makes it do so once; every box is answered with 2.
    const MessageHandler fixture = SetMessageHandler([&](const MessageRequest& R) {
        if (!posted && R.text.rfind("Внимание!!! Сумма по документу:", 0) == 0) {
            posted = true;
            // Written through db and not through conn, the change comes from outside the check,
            // which has already read the document as a draft.
            db->exec({"UPDATE Main SET Status = 1 WHERE Id = 3", "DELETE FROM TempKart WHERE IdDoc = 3"});
        }
        return 2;
    });
    doc().CheckDocument(3, true);
    SetMessageHandler(fixture);
    // Without this the empty TempKart below would prove nothing, since the question might never
    // have come up.
    EXPECT_TRUE(posted);
    EXPECT_EQ(value("SELECT COUNT(*) FROM TempKart WHERE IdDoc = 3").asInt64(), 0);
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

// The calculation model sets the price of each row, and its stored values belong to the same unit
// of work as the rows. The test first makes the model's own statement fail, then lets the same
// recalculation succeed.
TEST_F(RecalcNalogTest, TheModelPricesTheRowsAndItsValuesGoWithThemOrNotAtAll) {
    for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc"}) exec(std::string("DELETE FROM ") + t);
    exec("INSERT INTO ModelCalc (Id, Name, AutoCalcScript) VALUES (1, 'Цена', 'begin\n  DOC.CENA := A;\nend')");
    // A is the quantity times 100, rounded to 2 decimals and stored, and the script above copies
    // it into the price. Rows of 1, 1 and 2 pieces are thus priced 100, 100 and 200.
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Formula, DoStore, NDecimal) "
         "VALUES (1, 1, 1, 'A', 'DOC.KOL * 100', 1, 2)");
    exec("UPDATE Main SET IdModelCalc = 1 WHERE Id = 1");
    // A statement that fails takes the rows' new values back as well.
    exec("UPDATE ModelCalcParam SET UpdateSQLText = 'UPDATE NoSuchTable SET X = :A WHERE Id = :IDDOC'");
    std::string error;
    EXPECT_FALSE(doc().RecalcNalog(1, true, error, false, false));
    // The old prices are back: 120 + 112 + 55 = 287.
    EXPECT_EQ(money("SELECT SUM(Cena) FROM Doc WHERE IdDoc = 1"), 2870000);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcValue").asInt64(), 0);

    exec("UPDATE ModelCalcParam SET UpdateSQLText = NULL");
    ASSERT_TRUE(doc().RecalcNalog(1, true, error, false, false)) << error;
    // LIST has no order of its own, so the rows are sorted in the inner query; the cast drops the
    // decimals from the text.
    EXPECT_EQ(value("SELECT LIST(CAST(Cena AS INTEGER), ' ') FROM (SELECT Cena FROM Doc WHERE IdDoc = 1 ORDER BY Id)")
                  .asString(),
              "100 100 200");
    // Quantity times new price: 1 * 100 + 1 * 100 + 2 * 200 = 600.
    EXPECT_EQ(money("SELECT Summa FROM Main WHERE Id = 1"), 6000000);
    // A is stored once for each of the three rows under the row's id, and once more under 0.
    EXPECT_EQ(value("SELECT LIST(IdDoc, ' ') FROM (SELECT IdDoc FROM ModelCalcValue WHERE IdMain = 1 ORDER BY IdDoc)")
                  .asString(),
              "0 11 12 13");
}

}  // namespace
