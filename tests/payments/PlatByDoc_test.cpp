// The payment links and the sums they keep in Main: the restriction rules,
// the links through posting, un-posting, saving and deleting, a failure in
// the middle of an allocation, the action log and the field lists.

#include "documents/DocumentsFixture.h"

#include "core/data/Module.h"
#include "core/data/ShopTransaction.h"
#include "documents/ShopDocPost.h"
#include "payments/DocByPlat.h"
#include "support/TempDir.h"
#include "payments/PlatByDoc.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "ui/grids/qxDbGrid.h"
#include "payments/PlatByDocSettings.h"
#include "trade/core/Moves.h"

#include <stdexcept>
#include <thread>

namespace {

// The database is prepared once for the suite and the tables are emptied before a test, so the
// tests reuse small literal ids. The links' TypeKontragent corresponds to the TypeKontrAgent of
// Type_oper: 1 for suppliers (type 3), 2 for customers (type 4). The documents here belong to
// customer 40, so links are of kind 2 unless a test says otherwise.
class PlatByDocTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // The statements run in this order and the first failure ends the setup. The exception
        // must exist before a test creates a trigger that raises it.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (3, 'POST', 'Поставщики', 0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (4, 'POK', 'Покупатели', 0, 2)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Поставщик')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Счет в банке')",
            "CREATE EXCEPTION PlatByDocTestFail 'link refused'",
        };
        for (const char* s : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, s)) << s;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // Rows written by one test stay in the shared database, so links, stornos, documents and
        // log rows are all cleared here; leftovers would change the COUNT and SUM results.
        for (const char* t : {"PlatByDoc", "StornoByPlat", "Main", "Del_Main", "DocAction"})
            exec(std::string("DELETE FROM ") + t);
        user.WriteAction = true;
        shop->DoProtokolPlatByDoc = true;
        // With an empty date of actuality the date rule does not refuse links dated March 2024.
        // The restriction test sets its own date.
        shop->DateActual = TDateTime();
        shop->TempDir = tmp.path().string() + "/";
    }
    void TearDown() override {
        // Window actions are registered with the application, not with the test object, so one
        // that was not used up would answer a window of a later test.
        qx::ui::app().responder().clear();
        DocumentsFixture::TearDown();
    }
    // Being a member, the directory lives until after TearDown, longer than shop can use the path
    // given in SetUp.
    qx::test::TempDir tmp;
    TShopPlatByDoc& pay() { return shop->Service<TShopPlatByDoc>(); }
    TPlatByDocSettings& payments() { return shop->Service<TPlatByDocSettings>(); }

    // A document of the customer (side 1) or a payment of the customer
    // into the bank (side 2), of Status, without a kind of movement.
    static void addDoc(int Id, int Status, double Summa, int IsInvoice = 0, const char* Date = "05.03.2024") {
        // Date is spliced into the SQL text as a literal while the other values are parameters, so
        // pass only a plain DD.MM.YYYY string.
        exec(std::string("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, "
                         "Summa, IsInvoice, CountRow) VALUES (:Id, :N, '") +
                 Date + "', 4, 40, 1, 10, 0, :St, :S, :Inv, 0)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"St", Status}, {"S", Summa}, {"Inv", IsInvoice}});
    }
    // SummaOpl and SummaToOpl2 are not filled, so a new payment has nothing allocated; num() reads
    // such a NULL as 0.
    static void addPayment(int Id, int Status, double Summa) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, "
             "CountRow) VALUES (:Id, :N, '06.03.2024', 5, 50, 4, 40, 0, :St, :S, 0)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"St", Status}, {"S", Summa}});
    }
    // Dates and statuses are fixed here and not looked up in Main. A test whose rows differ, for
    // example a closed payment with status 2, has to overwrite these fields itself before calling
    // AddLink.
    static TPlatLink link(int IdDoc, int IdPlat, double Summa, int Kind = 2, int IsInvoice = 0) {
        TPlatLink l;
        l.IdDoc = IdDoc;
        l.IdPlat = IdPlat;
        l.DateDoc = date(2024, 3, 5);
        l.DatePlat = date(2024, 3, 6);
        l.DocStatus = 1;
        l.PlatStatus = 1;
        l.Summa = Currency::fromDouble(Summa);
        l.TypeKontragent = Kind;
        l.IsInvoice = IsInvoice;
        return l;
    }
    // A SUM over no rows gives NULL, which becomes 0 here, so a check against 0 does not tell an
    // empty sum from a stored zero.
    static double num(const std::string& Sql, const TSqlParamValues& P = {}) {
        const qx::db::Value v = value(Sql, P);
        return v.isNull() ? 0.0 : v.asDouble();
    }
    // There is no NULL handling as in num(), so use it for COUNT(*), which always gives a number.
    static int64_t count(const std::string& Sql, const TSqlParamValues& P = {}) { return value(Sql, P).asInt64(); }
    // Every sum of the documents agrees with the links.
    ::testing::AssertionResult agree(const std::vector<int>& Ids) {
        for (int id : Ids) {
            Currency s;
            double v = 0;
            if (!pay().CheckSummaOpl(id, s, false)) return ::testing::AssertionFailure() << "SummaOpl of " << id;
            if (!pay().CheckSummaOplV(id, v, false)) return ::testing::AssertionFailure() << "SummaOplV of " << id;
            // Both kinds are asked of each id, whether it is a document or a payment, so a sum
            // written into the column of the wrong kind also fails. The first disagreement ends
            // the check and is named in the message.
            for (int kind : {1, 2})
                if (!pay().CheckSummaToOpl(id, s, kind, false))
                    return ::testing::AssertionFailure() << "SummaToOpl" << kind << " of " << id;
        }
        return ::testing::AssertionSuccess();
    }
    // The next allocation window spreads the payment (Ctrl+A) and takes it.
    static void spreadInWindow() {
        // Register this before the call that opens the window, because the window appears while
        // that call is still running. The grid is made active first so that Ctrl+A reaches it. The
        // cast to a reference throws if another form is shown under that name.
        qx::ui::app().responder().whenShown("frmDocByPlat").action([](qx::ui::Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            f.setActiveControl(w.grd);
            f.pressKey('A', qx::ui::shift::Ctrl);
            w.BtnOk1->click();
        });
    }
    // The status is changed through the document service and not by SQL, so the payment steps
    // attached to posting and un-posting run too. An error is reported but does not stop the test.
    void setStatus(int Id, bool Post) {
        Moves none;
        std::string error;
        if (Post) doc().MakeStatusClean(Id, 0, none, "", error);
        else doc().MakeStatusDraft(Id, 0, none, "", error);
        EXPECT_EQ(error, "") << Id;
    }
};

// Both dates before the date of actuality refuse whatever the settings say;
// else the kind's setting (the deletion's for ForDelete) weighs the
// statuses; kind 3 only knows the date rule.
TEST_F(PlatByDocTest, TheRestrictionRulesFollowTheDatesTheKindsSettingsAndTheStatuses) {
    shop->DateActual = date(2024, 3, 10);
    // The three dates lie around 10.03.2024: earlier, equal and later. The rule needs both dates
    // to be strictly earlier, so a pair of before and on is not caught by it.
    const TDateTime before = date(2024, 3, 1), on = date(2024, 3, 10), after = date(2024, 3, 20);
    // A setting of 0 refuses nothing, 1 refuses when the payment is closed, 2 when both are
    // closed; status 2 means closed. The expected code is 0 for allowed, 1 for the date rule, 2
    // for a closed payment, 3 for both closed. Example: setting 1 with statuses 1 and 2 gives 2,
    // but with 2 and 1 gives 0, as only the document is closed.
    const struct Case {
        int kind, replat, deleteplat;
        bool forDelete;
        int docStatus, platStatus;
        TDateTime dateDoc, datePlat;
        int code;
    } cases[] = {
        {1, 0, 0, false, 1, 1, before, before, 1},
        {2, 0, 0, true, 1, 1, before, before, 1},
        {3, 2, 2, false, 2, 2, before, before, 1},
        {1, 0, 0, false, 2, 2, before, on, 0},  // the date itself is not earlier
        {1, 1, 0, false, 1, 2, after, after, 2},
        {1, 1, 0, false, 2, 1, after, after, 0},
        {1, 2, 0, false, 2, 2, after, before, 3},
        {1, 2, 0, false, 1, 2, after, after, 0},
        {2, 1, 0, false, 1, 2, after, after, 2},
        {2, 2, 0, false, 2, 2, after, after, 3},
        {2, 0, 1, false, 1, 2, after, after, 0},  // adding follows KindRestrictReplat
        {2, 0, 1, true, 1, 2, after, after, 2},   // deleting KindRestrictDeleteplat
        {1, 1, 2, true, 2, 2, after, after, 3},
        {3, 2, 2, false, 2, 2, after, after, 0},
        {3, 1, 1, true, 2, 2, after, after, 0},
    };
    for (const Case& c : cases) {
        TPlatByDocSettings& s = payments();
        // Both kinds get the same value, so the rows of kind 3 that expect 0 show that neither
        // kind's setting is applied to it.
        s.KindRestrictReplat1 = s.KindRestrictReplat2 = c.replat;
        s.KindRestrictDeleteplat1 = s.KindRestrictDeleteplat2 = c.deleteplat;
        // The argument order differs from the table: document status, both dates, then payment
        // status. The two statuses are plain ints, so swapping them would compile.
        EXPECT_EQ(pay().CheckRestrict(c.kind, c.docStatus, c.dateDoc, c.datePlat, c.platStatus, c.forDelete), c.code)
            << c.kind << " " << c.replat << "/" << c.deleteplat << " " << c.forDelete << " " << c.docStatus
            << c.platStatus << " " << c.dateDoc.Value << " " << c.datePlat.Value;
    }
    // Text 1 includes the date of actuality set at the top of the test. The closing space belongs
    // to the texts, and the error strings compared below contain it as well.
    EXPECT_EQ(pay().GetRestrictText(1), "Оба документа имеют дату ранее даты актуальности: 10.03.2024. ");
    EXPECT_EQ(pay().GetRestrictText(2), "Платежный документ закрыт. ");
    EXPECT_EQ(pay().GetRestrictText(3), "Оба документа: Платежный и документ поставки/ отгрузки закрыты. ");
    EXPECT_EQ(pay().GetRestrictText(0), "");

    // AddLink asks the rules, except for an order's prepayment; deleting asks
    // them of the stored link and the documents' rows.
    addDoc(1, 2, 100, 0, "05.04.2024");
    addPayment(2, 2, 100);
    // addPayment dates its row 06.03.2024, before the date of actuality. Moving it to April makes
    // the row match the link's DatePlat below and keeps the date rule out of these checks.
    exec("UPDATE Main SET DateDoc = '06.04.2024' WHERE Id = 2");
    payments().KindRestrictReplat2 = 1;
    payments().KindRestrictDeleteplat2 = 1;
    TPlatLink closed = link(1, 2, 10);
    closed.DateDoc = date(2024, 4, 5);
    closed.DatePlat = date(2024, 4, 6);
    closed.PlatStatus = 2;
    std::string error;
    // The third argument turns the restriction rules on. A refusal returns 0, puts the text into
    // error and writes no link; success returns a positive number.
    EXPECT_EQ(pay().AddLink(closed, "", true, error), 0);
    EXPECT_EQ(error, "Платежный документ закрыт. ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc"), 0);
    closed.IsInvoice = 1;
    EXPECT_GT(pay().AddLink(closed, "", true, error), 0);
    // error still held the previous refusal, so this also shows that a successful AddLink empties
    // it.
    EXPECT_EQ(error, "");
    // The payment comes first here and the document second, the reverse of DeleteLink(1, 2) below.
    // The code is 2 because the deletion setting is 1 and payment 2 has status 2.
    EXPECT_EQ(pay().CheckLinkRestrict(2, 1), 2);
    EXPECT_FALSE(pay().DeleteLink(1, 2, "", true, error));
    EXPECT_EQ(error, "Платежный документ закрыт. ");
    EXPECT_FALSE(pay().DeleteByPlat(2, 0, false, "", true, error));
    EXPECT_FALSE(pay().DeleteByDoc(1, false, "", true, error));
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc"), 1);
    // The same deletion that was refused above passes once the check is switched off, so a caller
    // passing false must have settled the question itself.
    EXPECT_TRUE(pay().DeleteLink(1, 2, "", false, error));
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc"), 0);
    // Without a link of the pair the date rule alone decides.
    EXPECT_EQ(pay().CheckLinkRestrict(2, 1), 1);
}

// Links added and deleted, payments posted and un-posted, documents saved
// and deleted: after each step the sums in Main are those the links give.
TEST_F(PlatByDocTest, PaidAndAllocatedSumsAgreeWithTheLinksAfterEveryStep) {
    addDoc(1, 1, 100);
    addDoc(2, 1, 100);
    addDoc(3, 1, 100, 1);  // an order
    addPayment(11, 1, 100);
    addPayment(12, 0, 50);
    const std::vector<int> all = {1, 2, 3, 11, 12};
    std::string error;
    auto step = [&](const char* Name) { EXPECT_TRUE(agree(all)) << Name; };

    // The callers keep the sums of what they link.
    ASSERT_GT(pay().AddLink(link(1, 11, 30), "", true, error), 0) << error;
    // AddLink writes the link alone. Without these two calls the document's paid sum and the
    // payment's allocated sum would lag behind the link by 30 and agree() would fail.
    pay().AddSummaOpl(1, Currency::fromDouble(30));
    pay().AddSummaToOpl2(11, Currency::fromDouble(30));
    TPlatLink currency = link(2, 11, 25);
    // 2.5 at the rate 10 is the 25 of the link. The sum in currency is kept separately in
    // SummaOplV and needs its own AddSummaOplV.
    currency.SummaV = 2.5;
    currency.IdCurrency = 7;
    currency.CursV = 10;
    ASSERT_GT(pay().AddLink(currency, "", true, error), 0);
    pay().AddSummaOpl(2, Currency::fromDouble(25));
    pay().AddSummaOplV(2, 2.5);
    pay().AddSummaToOpl2(11, Currency::fromDouble(25));
    // A link with IsInvoice set counts in the order's SummaOpl but not in the payment's
    // SummaToOpl2. Payment 11 thus has 30 + 25 = 55 allocated, not 65, and no AddSummaToOpl2
    // follows.
    ASSERT_GT(pay().AddLink(link(3, 11, 10, 2, 1), "", true, error), 0);
    pay().AddSummaOpl(3, Currency::fromDouble(10));
    step("links of a posted payment");
    // Payment 12 is still a draft: its link counts as allocated on the payment but not yet as paid
    // on document 2, so only SummaToOpl2 is raised.
    ASSERT_GT(pay().AddLink(link(2, 12, 20), "", true, error), 0);
    pay().AddSummaToOpl2(12, Currency::fromDouble(20));
    step("a link of a draft payment");
    EXPECT_DOUBLE_EQ(num("SELECT CursV FROM PlatByDoc WHERE IdPlat = 11 AND IdDoc = 2"), 10);

    setStatus(12, true);
    // Posting the payment adds its 20 to the 25 already paid by payment 11.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 2"), 45);
    step("the draft payment posted");
    setStatus(2, false);
    // Un-posting the document takes its links out of the payments' allocated sums but keeps the
    // link rows. That is why posting it again can bring payment 11 back to 30 + 25 = 55.
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 12"), 0);
    step("a paid document un-posted");
    setStatus(2, true);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 11"), 55);
    step("the paid document posted again");

    // Saving carries the document's date into its links.
    exec("UPDATE Main SET DateDoc = '15.03.2024' WHERE Id = 2");
    {
        // The module steps of a save are run directly, in a transaction of their own that is
        // committed before the block ends. The header is opened after the date was changed, so the
        // step sees 15.03.2024.
        OwnGlobalTransaction tx(*conn);
        qx::db::DataSet& header = doc().OpenHeader(2);
        qx::modules::DocumentStepContext context{*shop, 2, header};
        RunModuleDocumentSteps(qx::modules::DocumentOperation::Save, false, context);
        tx.commit();
    }
    // The two links are those of payments 11 and 12.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 2 AND DateDoc = '15.03.2024'"), 2);
    step("a paid document saved");

    setStatus(11, false);
    // Un-posting a payment deletes its links, whereas un-posting a paid document left them in
    // place. The sums on both ends drop with them, including the 2.5 in currency on document 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 11"), 0);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 1"), 0);
    EXPECT_EQ(num("SELECT SummaOplV FROM Main WHERE Id = 2"), 0);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 11"), 0);
    step("the payment un-posted");

    // The document's links go; the payment's allocated sum is recomputed.
    ASSERT_TRUE(pay().DeleteByDoc(2, true, "", true, error)) << error;
    pay().SetSummaOpl(2, Currency());
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 12"), 0);
    step("the links of a document deleted");

    // A draft payment deleted takes its links along.
    ASSERT_GT(pay().AddLink(link(1, 11, 5), "", true, error), 0);
    // Payment 11 is a draft since it was un-posted, so the document's SummaOpl is left alone here.
    pay().AddSummaToOpl2(11, Currency::fromDouble(5));
    ASSERT_TRUE(doc().DeleteDoc(11, 0, "", error, false)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 11"), 0);
    // Payment 11 is left out because its row is no longer in Main.
    EXPECT_TRUE(agree({1, 2, 3, 12}));
}

// A payment allocated to three documents whose second link the database
// refuses: the allocation fails whole, sums and links as before.
TEST_F(PlatByDocTest, AFailingSecondLinkLeavesTheSumsAndLinksAsBefore) {
    // Three documents of 40 come to 120, more than the payment's 100, so spreading it needs three
    // links, for example 40 + 40 + 20.
    addDoc(1, 1, 40, 0, "01.03.2024");
    addDoc(2, 1, 40, 0, "02.03.2024");
    addDoc(3, 1, 40, 0, "03.03.2024");
    addPayment(11, 1, 100);
    // The trigger counts the links the payment already has: the first insert finds 0 and passes,
    // the second finds 1 and is refused. The failure thus comes when there is already something to
    // roll back.
    exec("CREATE TRIGGER PlatByDocTest_Second FOR PlatByDoc BEFORE INSERT AS BEGIN "
         "IF ((SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = NEW.IdPlat) >= 1) THEN EXCEPTION PlatByDocTestFail; END");
    spreadInWindow();
    // The database error does not leave AllocatePayment as an exception; it returns false and
    // keeps the message in LastError.
    EXPECT_FALSE(pay().AllocatePayment(11, false));
    EXPECT_NE(pay().LastError.find("link refused"), std::string::npos) << pay().LastError;
    // The trigger lives in the database shared by the suite, so it has to go before the retry
    // below and before other tests. The checks above do not end the test on failure, so this line
    // is still reached.
    exec("DROP TRIGGER PlatByDocTest_Second");
    EXPECT_FALSE(conn->IsGlobalTransaction);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc"), 0);
    EXPECT_EQ(num("SELECT SUM(SummaOpl) FROM Main"), 0);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 11"), 0);
    EXPECT_TRUE(agree({1, 2, 3, 11}));
    // Without the trigger the same allocation goes through.
    spreadInWindow();
    EXPECT_TRUE(pay().AllocatePayment(11, false)) << pay().LastError;
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc"), 3);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 11"), 100);
    EXPECT_TRUE(agree({1, 2, 3, 11}));
}

// Each insert and delete of a link writes a row of the action log while
// the setting is on; a refused insert is logged " (Ошибка)" and raises.
TEST_F(PlatByDocTest, TheActionLogFollowsTheSetting) {
    addDoc(1, 1, 100);
    addPayment(11, 1, 100);
    std::string error;
    // The log is emptied at the start of each pass, so the counts belong to one setting. The link
    // is deleted within the pass, which lets the second pass add the same pair again.
    for (const bool on : {true, false}) {
        exec("DELETE FROM DocAction");
        shop->DoProtokolPlatByDoc = on;
        ASSERT_GT(pay().AddLink(link(1, 11, 30), "Разноска", false, error), 0);
        ASSERT_TRUE(pay().DeleteLink(1, 11, "Удаление", false, error));
        const TSqlParamValues none;
        // An added link is logged with IdAction 2 and a deleted one with 3, the caller's text
        // going into Prim. The total of 2 further down shows that nothing else was logged.
        EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdReestr = 0 AND TableName = 'PLATBYDOC' AND IdDoc = 1 "
                        "AND IdPlat = 11 AND IdAction = 2 AND Prim = 'Разноска'"),
                  on ? 1 : 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'PLATBYDOC' AND IdDoc = 1 AND IdPlat = 11 "
                        "AND IdAction = 3 AND Prim = 'Удаление'"),
                  on ? 1 : 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), on ? 2 : 0);
    }
    shop->DoProtokolPlatByDoc = true;
    exec("DELETE FROM DocAction");
    exec("CREATE TRIGGER PlatByDocTest_Any FOR PlatByDoc BEFORE INSERT AS BEGIN EXCEPTION PlatByDocTestFail; END");
    // A failure in the database is thrown, unlike a refusal by the restriction rules, which
    // returns 0 with a text. A caller has to handle both.
    EXPECT_THROW(pay().AddLink(link(1, 11, 30), "Разноска", false, error), std::exception);
    exec("DROP TRIGGER PlatByDocTest_Any");
    // The log row remains although the link was not written, so a failed attempt can still be seen
    // in the log.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdAction = 2 AND Prim = 'Разноска (Ошибка)'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc"), 0);
}

// Two workstations allocating one payment at once take turns: the second
// allocates only what the first left, so the payment is never spent twice.
TEST_F(PlatByDocTest, TwoWorkstationsAllocatingOnePaymentTakeTurns) {
    // How the two threads interleave varies, so a single round could pass by chance.
    for (int round = 0; round < 3; ++round) {
        for (const char* t : {"PlatByDoc", "Main"}) exec(std::string("DELETE FROM ") + t);
        // The four documents can take 160, more than the payment's 100. If both workstations spent
        // the payment, there would be room for it and the sums below would exceed 100.
        for (int id = 1; id <= 4; ++id) addDoc(id, 1, 40);
        addPayment(11, 1, 100);
        // Each thread gets a shop and a payment service of its own. second is declared before
        // theirs and so outlives the service built on its shop.
        SecondWorkstation second(*conn);
        TShopPlatByDoc mine(*shop), theirs(second.shop);
        bool ok1 = false, ok2 = false;
        std::string e1, e2;
        std::thread a([&] { ok1 = mine.AutoAllocatePayment(11, 2, e1); });
        std::thread b([&] { ok2 = theirs.AutoAllocatePayment(11, 2, e2); });
        a.join();
        b.join();
        // Both calls must succeed, also the later one, which finds only what the first left:
        // having little or nothing to allocate is not an error.
        EXPECT_TRUE(ok1) << e1;
        EXPECT_TRUE(ok2) << e2;
        EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdPlat = 11"), 100);
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 11"), 100);
        EXPECT_EQ(num("SELECT SUM(SummaOpl) FROM Main WHERE Id <> 11"), 100);
        EXPECT_TRUE(agree({1, 2, 3, 4, 11}));
    }
}

// The tables of the links as the program creates them.
TEST_F(PlatByDocTest, TheLinkTablesHaveTheirColumnsAndIndexes) {
    // Firebird keeps unquoted names in upper case in its system tables, so the names here must be
    // in upper case. A column added to one of these tables changes its number in this list.
    const struct {
        const char* table;
        int64_t columns;
    } tables[] = {{"PLATBYDOC", 15}, {"STORNOBYPLAT", 5}, {"MAIN_ADDINFO", 5}};
    for (const auto& t : tables)
        EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = :T",
                        {{"T", qx::db::Value(t.table)}}),
                  t.columns)
            << t.table;
    for (const char* column : {"IDDOC_TYPEKONTRAGENT3", "CURSV", "IDCURRENCY", "IDPLATFORSTORNO"})
        EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'PLATBYDOC' AND "
                        "rdb$field_name = :C",
                        {{"C", qx::db::Value(column)}}),
                  1)
            << column;
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$index_segments s JOIN rdb$indices i ON i.rdb$index_name = s.rdb$index_name "
                    "WHERE i.rdb$index_name = 'D_IDDOC' AND i.rdb$relation_name = 'DOC' AND s.rdb$field_name = 'IDDOC'"),
              1);
    // This index is looked up by its column alone, so its name is not fixed by the test.
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$index_segments WHERE rdb$field_name = 'IDPLATFORSTORNO'"), 1);
    for (const char* column : {"SUMMATOSTORNO1", "SUMMATOSTORNO2"})
        EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'MAIN' AND "
                        "rdb$field_name = :C",
                        {{"C", qx::db::Value(column)}}),
                  1)
            << column;
}

// The document check asks about each sum that differs from the links and
// repairs it on "Да"; "Нет" leaves it.
TEST_F(PlatByDocTest, TheDocumentCheckRepairsTheSumsOnRequest) {
    addDoc(1, 1, 100);
    addPayment(11, 1, 100);
    std::string error;
    TPlatLink l = link(1, 11, 30);
    l.SummaV = 3;
    // No AddSumma call follows, on purpose for this test: the link gives 30 and 3 in currency
    // while Main still has nothing, which makes three sums to ask about.
    ASSERT_GT(pay().AddLink(l, "", false, error), 0);
    // 2 answers "Нет" and 1 answers "Да". The order matters: "Нет" leaves the differences for the
    // second pass, while after "Да" there would be nothing left to ask.
    for (const int reply : {2, 1}) {
        answer = reply;
        boxes.clear();
        CheckDocumentPayments(*shop, 1);
        CheckDocumentPayments(*shop, 11);
        // Document 1 brings two questions, its paid sum and the one in currency, and payment 11
        // brings the third. A fatal check is needed because the next lines index boxes.
        ASSERT_EQ(boxes.size(), 3u) << reply;
        EXPECT_NE(boxes[0].find("Сумма оплачено по документу: "), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(" не равна вычисленной: 30"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[1].find("Сумма оплачено в валюте по документу: "), std::string::npos) << boxes[1];
        EXPECT_NE(boxes[2].find("Сумма 'К оплате' по документу: "), std::string::npos) << boxes[2];
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 1"), reply == 1 ? 30 : 0);
        EXPECT_EQ(num("SELECT SummaOplV FROM Main WHERE Id = 1"), reply == 1 ? 3 : 0);
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 11"), reply == 1 ? 30 : 0);
    }
    boxes.clear();
    // Once the sums are repaired, the same check asks nothing.
    CheckDocumentPayments(*shop, 1);
    CheckDocumentPayments(*shop, 11);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(agree({1, 11}));
}

// The field lists keep only the columns Main has; a display entry without
// "=" names no field.
TEST_F(PlatByDocTest, TheFieldListsKeepOnlyColumnsOfMain) {
    TPlatByDocSettings& s = payments();
    // Both the comma and the semicolon separate names, blanks are trimmed and empty entries
    // skipped. Of this list NDoc and Prim remain.
    s.FieldListForPlatLimit1 = " NDoc; Prim ,NoSuchColumn;;";
    // With its quote the first entry is not a column name either, so the list ends up empty.
    s.FieldListForPlatLimit2 = "Prim\"; DROP TABLE Main";
    // NDoc and SrokOpl remain: Prim has no "=" and Bad is not a column of Main.
    s.FieldListForPlatByDoc1 = "NDoc=Номер,Prim,SrokOpl=Срок,Bad=Плохое";
    CheckPlatByDocFields(*shop, s);
    ASSERT_EQ(s.PlatLimitFields1.size(), 2u);
    // The names come back in upper case whatever the setting's spelling; find() leaves open what
    // else the entry contains.
    EXPECT_NE(s.PlatLimitFields1[0].find("NDOC"), std::string::npos);
    EXPECT_NE(s.PlatLimitFields1[1].find("PRIM"), std::string::npos);
    EXPECT_TRUE(s.PlatLimitFields2.empty());
    ASSERT_EQ(s.PlatByDocFields1.size(), 2u);
    EXPECT_EQ(s.PlatByDocFields1[0].Caption, "Номер");
    EXPECT_NE(s.PlatByDocFields1[1].Name.find("SROKOPL"), std::string::npos);
    EXPECT_EQ(s.PlatByDocFields1[1].Caption, "Срок");
}

// The settings are the payments' part of the common settings; the
// deletion's restriction takes as its default what was read for adding.
TEST_F(PlatByDocTest, TheDeletionRestrictionDefaultsToTheAddingOne) {
    // Stored values of an earlier read would win over the defaults this test is about.
    exec("DELETE FROM CommonSetting WHERE Section = 'ПЛАТЕЖИ'");
    settings.ReadChoice("ПЛАТЕЖИ", "KindRestrictReplat1", "Не запрещаем;Если закрыт платеж;Если закрыты оба документа",
                        0, "Запрет разноски платежей поставщикам");
    // The value is the position in the semicolon list, counted from 0, so 2 is the choice refusing
    // when both documents are closed.
    ASSERT_TRUE(settings.WriteValue("ПЛАТЕЖИ", "KindRestrictReplat1", "2", ""));
    bool read = false;
    for (const TShopSettingsPart& part : ShopSettingsParts())
        if (part.Name == "payment links") {
            part.Read(*shop);
            read = true;
        }
    // Without this check a renamed settings part would be skipped by the loop and the values below
    // would not come from a read.
    ASSERT_TRUE(read);
    EXPECT_EQ(payments().KindRestrictReplat1, 2);
    EXPECT_EQ(payments().KindRestrictDeleteplat1, 2);
    // Each kind follows its own adding setting: only that of kind 1 was changed, so kind 2 stays
    // at 0.
    EXPECT_EQ(payments().KindRestrictDeleteplat2, 0);
    EXPECT_TRUE(payments().IsCustomerPlatWithSumma2);
    // The derived default is also written to the database, although the test stored only the
    // adding restriction.
    const TSelectedRows stored = settingRow("ПЛАТЕЖИ", "KindRestrictDeleteplat1");
    ASSERT_FALSE(stored.Empty());
    EXPECT_EQ(Trim(stored.First("VarValue").asString()), "2");
    // The read leaves a row for each of the section's settings, so a setting added to the section
    // changes this number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSetting WHERE Section = 'ПЛАТЕЖИ'"), 18);
}

} // namespace
