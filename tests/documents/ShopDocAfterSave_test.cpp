/*
 * Runs the step that follows the saving of a document and checks its consequences: the posting,
 * the payment, the printed receipt and the spreading over cells or batches. SetUp writes document
 * 1 as a draft for 100 and fills move, the document kind; a test adjusts the kind, calls afterSave
 * with a mode and reads the tables and the message texts. The step is steered by the kind, the
 * shop's flags and globally installed hooks, so a test that replaces a screen or a cash register
 * puts the previous one back.
 */
#include "documents/ShopDocSave.h"

#include "DocumentsFixture.h"
#include "core/data/csViewQuery.h"
#include "payments/PlatForming.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/ShopScreen.h"

#include <algorithm>

namespace {

// Keeps every text the wait windows show, in order.
class WaitTexts : public TShopScreen {
public:
    explicit WaitTexts(std::vector<std::string>& Shown) : shown_(Shown) {}
    // Every wait window is a new object, but all of them append to the same list, so the order is
    // kept across windows.
    std::unique_ptr<TShopWait> Wait() override { return std::make_unique<Recording>(shown_); }

private:
    struct Recording : TShopWait {
        explicit Recording(std::vector<std::string>& Shown) : shown(Shown) {}
        void ShowMessage(std::string_view Text) override { shown.emplace_back(Text); }
        std::vector<std::string>& shown;
    };
    // The list belongs to the test and has to outlive the screen that is installed with it.
    std::vector<std::string>& shown_;
};

class ShopDocAfterSaveTest : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        // Installs the payment hooks that form a payment for a document. TearDown clears them, and
        // one test clears them early to see what happens without them.
        InstallPlatForming();
        exec("DELETE FROM PlatByDoc");
        exec("DELETE FROM Main");
        // Ids above those the tests write themselves.
        exec("SET GENERATOR MAIN TO 1000");
        exec("UPDATE Setting SET DateActual = NULL, MinDate = NULL");
        // The number 7 and the sum 100 are what the payments are compared with later. IdMoves 5
        // matches the id given to move below.
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, Status, Summa, SummaOpl) "
             "VALUES (1, '01.03.2024', '7', 5, 0, 100, 0)");
        // Starts from an empty kind so that no flag set by one test reaches the next. With default
        // status 1 a saved document is posted unless the test changes it.
        move = Moves{};
        move.Id = 5;
        move.TypeMove = "-";
        move.DefaultStatus = 1;
    }
    void TearDown() override {
        SetDocPaymentHooks({});
        DocumentsFixture::TearDown();
    }
    // Opens the header anew on each call, so changes made by SQL between two saves are seen. The
    // tests use mode 1 for a first save, 2 for an edited document and 4 for a change of the header
    // only.
    void afterSave(int Mode) { doc().AfterSave(doc().OpenHeader(1), Mode, move, oper); }
    static int64_t count(const std::string& sql) { return value(sql).asInt64(); }
    Moves move;
    Opers oper;
};

TEST_F(ShopDocAfterSaveTest, AKindSavedAsPostedPostsTheDocument) {
    std::vector<std::string> waited;
    // The screen is handed over and the previous one returned, so the test has to keep it in order
    // to restore it.
    std::unique_ptr<TShopScreen> previous = SetShopScreen(std::make_unique<WaitTexts>(waited));
    move.CashReal = true;
    // Together with CashReal this makes the kind paid at once, which brings the second wait text.
    move.PlatOperByDefault = 9;
    afterSave(1);
    // Restored before the assertions, as a failing ASSERT leaves the test while the screen still
    // refers to the local list.
    SetShopScreen(std::move(previous));
    EXPECT_EQ(count("SELECT Status FROM Main WHERE Id = 1"), 1);
    EXPECT_TRUE(boxes.empty());
    // The wait window says what is being done: the posting, then the payment.
    ASSERT_FALSE(waited.empty());
    EXPECT_EQ(waited.front(), "Изменение статуса у документа");
    EXPECT_NE(std::find(waited.begin(), waited.end(), "Формирование оплаты по документу"), waited.end());
}

TEST_F(ShopDocAfterSaveTest, APrintedReceiptIsPostedOrTheCashierIsToldItStaysADraft) {
    // Marks the receipt as already printed, so the cashier has to learn when the document behind
    // it is not posted.
    exec("UPDATE Main SET IsKKM = 1, DateTime_KKM = CURRENT_TIMESTAMP WHERE Id = 1");
    move.IsKKM = 2;
    // With default status 0 the document stays a draft and exactly one message names the setting
    // responsible. With 1 it is posted silently.
    for (const int status : {0, 1}) {
        SCOPED_TRACE(status);
        exec("UPDATE Main SET Status = 0 WHERE Id = 1");
        boxes.clear();
        move.DefaultStatus = static_cast<int16_t>(status);
        afterSave(1);
        EXPECT_EQ(count("SELECT Status FROM Main WHERE Id = 1"), status);
        if (status == 1) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("документ остался черновиком"), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find("\"Статус документа по умолчанию\""), std::string::npos) << boxes[0];
        }
    }
}

// A register that notes the receipts it is asked to print.
class NotingRegister : public TDocCashRegister {
public:
    std::vector<std::string> printed;
    bool InUse() override { return true; }
    bool Connected() override { return true; }
    std::string LastError() override { return {}; }
    bool RegisterSumDiscount(Currency) override { return true; }
    bool PrintReceiptText(const std::string&) override { return true; }
    bool PrintBarCode(const std::string&) override { return true; }
    bool CloseCheckByDoc(int, const Moves&) override { return true; }
    // Notes the document and the receipt kind, and adds " asked" only when the payment is to be
    // asked, so one string comparison covers all three. Returning true reports a successful print.
    bool PrintCheckByDoc(int, int IdDoc, int KindChek, const Moves&, bool AskChange, int) override {
        printed.push_back(std::to_string(IdDoc) + " kind " + std::to_string(KindChek) + (AskChange ? " asked" : ""));
        return true;
    }
    bool PrintReturnCheckByDoc(int, int IdDoc, const Moves&) override {
        printed.push_back("return " + std::to_string(IdDoc));
        return true;
    }
};

// A receipt printed when a document of an always-printing kind is saved in
// its form asks the payment first, unless the kind's receipt is a sale paid
// otherwise than in cash.
TEST_F(ShopDocAfterSaveTest, AReceiptPrintedAtSaveAsksThePaymentUnlessTheKindSellsWithoutCash) {
    // The test shares ownership of the register, so its notes can still be read after the previous
    // register is back.
    auto kkm = std::make_shared<NotingRegister>();
    auto previous = SetDocCashRegister(kkm);
    const bool used = shop->UseKKM;
    shop->UseKKM = true;
    move.IsKKM = 2;
    for (const int kind : {1, 3}) {
        // Clears the receipt mark and the status so that the second pass again starts from an
        // unprinted draft.
        exec("UPDATE Main SET IsKKM = 0, Status = 0 WHERE Id = 1");
        move.KindChekKKM = kind;
        afterSave(1);
    }
    shop->UseKKM = used;
    SetDocCashRegister(previous);
    EXPECT_EQ(kkm->printed, (std::vector<std::string>{"1 kind 1 asked", "1 kind 3"}));
}

TEST_F(ShopDocAfterSaveTest, ARefusedPostingIsToldAndFormsNoPayment) {
    // The document is dated 01.03.2024, before this date, so its posting is refused.
    exec("UPDATE Setting SET DateActual = '01.04.2024'");
    move.CashReal = true;
    move.PlatOperByDefault = 9;
    afterSave(1);
    EXPECT_EQ(count("SELECT Status FROM Main WHERE Id = 1"), 0);
    // Two messages are expected, in this order: the reason for the refusal, then the notice that
    // no payment will be formed. The single Main row left is the document itself.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("Дата документа не соответствует дате актуальности"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find(" в статусе <Черновик>. Оплата по нему не будет сформирована"), std::string::npos);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 1);
}

TEST_F(ShopDocAfterSaveTest, APaidAtOnceDocumentGetsItsPaymentOnceAndAgainOnlyWhenEdited) {
    move.CashReal = true;
    move.PlatOperByDefault = 9;
    afterSave(1);
    ASSERT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 1"), 1);
    // Remembered to tell a payment that was kept from one that was formed again, since both leave
    // one link row.
    const int64_t first = count("SELECT IdPlat FROM PlatByDoc WHERE IdDoc = 1");
    EXPECT_EQ(count("SELECT IdType1 FROM Main WHERE Id = " + std::to_string(first)), 9);
    // asScaled4 counts in ten-thousandths, so 100 reads as 1000000 and the later 120 as 1200000.
    EXPECT_EQ(value("SELECT Summa FROM Main WHERE Id = " + std::to_string(first)).asScaled4(), 1000000);
    EXPECT_EQ(value("SELECT SummaOpl FROM Main WHERE Id = 1").asScaled4(), 1000000);

    // Editing only the header leaves the payment.
    afterSave(4);
    EXPECT_EQ(count("SELECT IdPlat FROM PlatByDoc WHERE IdDoc = 1"), first);

    // An edited document loses its old payment before it gets the new one;
    // the action log says why, under the document's register.
    exec("UPDATE Main SET Summa = 120 WHERE Id = 1");
    // The log is emptied so that only the entries of the re-forming are compared. IdRights 7 is
    // expected there as the register number.
    exec("DELETE FROM DocAction");
    move.IdRights = 7;
    afterSave(2);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id = " + std::to_string(first)), 0);
    // The inner query fixes the order for LIST: action 4, the return to draft, comes before 3, the
    // removal. Both carry the re-forming as their reason.
    EXPECT_EQ(value("SELECT LIST(IdAction || ':' || IdReestr || ':' || Prim, '|') FROM (SELECT IdAction, IdReestr, Prim "
                    "FROM DocAction WHERE IdDoc = " + std::to_string(first) + " ORDER BY IdAction DESC)")
                  .asString(),
              "4:7:Переформирование оплаты по документу: Удаление платежа Изменили статус на <Черновик>|"
              "3:7:Переформирование оплаты по документу: Удаление платежа");
    EXPECT_EQ(value("SELECT SummaOpl FROM Main WHERE Id = 1").asScaled4(), 1200000);

    // A payment that cannot be un-posted keeps everything as it was.
    const int64_t second = count("SELECT IdPlat FROM PlatByDoc WHERE IdDoc = 1");
    // With status 2 the payment cannot be returned to draft, so the re-forming stops there: the
    // old payment and its link stay, one message tells why, and no second payment appears.
    exec("UPDATE Main SET Status = 2 WHERE Id = " + std::to_string(second));
    afterSave(2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Формирование оплаты по документу: ", 0), 0u) << boxes[0];
    EXPECT_EQ(count("SELECT IdPlat FROM PlatByDoc WHERE IdDoc = 1"), second);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = 1"), 1);
}

TEST_F(ShopDocAfterSaveTest, WithoutThePaymentsNoPaymentIsMarkedPaid) {
    SetDocPaymentHooks({});
    move.CashReal = true;
    move.PlatOperByDefault = 9;
    afterSave(1);
    // With the hooks gone the user gets one message, and the paid sum must stay 0 rather than
    // claim a payment that was not made.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(value("SELECT SummaOpl FROM Main WHERE Id = 1").asScaled4(), 0);
}

TEST_F(ShopDocAfterSaveTest, APaymentTakesItsNumberFromTheCounterOfItsObject) {
    exec("DELETE FROM Type_oper WHERE Id IN (21, 22)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, MakeN1, MakeN2) VALUES (21, 'KASSA', 'Касса', 0, 1, 0)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, MakeN1, MakeN2) VALUES (22, 'BANK', 'Банк', 0, 0, 1)");
    // Object 21 numbers payments for "-" documents and 22 for "+" ones; otherwise the payment
    // takes the document's own number 7. The last case returns to 21 and gets 000002, so the
    // counter belongs to the object and goes on although Main is emptied between cases.
    const struct {
        const char* typeMove;
        int oper;
        const char* number;
    } cases[] = {{"-", 21, "000001"}, {"+", 21, "7"}, {"+", 22, "000001"}, {"-", 22, "7"}, {"-", 21, "000002"}};
    for (const auto& c : cases) {
        exec("DELETE FROM PlatByDoc");
        exec("DELETE FROM Main");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, Status, Summa, SummaOpl) "
             "VALUES (1, '01.03.2024', '7', 5, 0, 100, 0)");
        move.CashReal = true;
        move.TypeMove = c.typeMove;
        move.PlatOperByDefault = c.oper;
        afterSave(1);
        ASSERT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_EQ(value("SELECT TRIM(NDoc) FROM Main WHERE IdParentDoc = 1").asString(), c.number)
            << c.typeMove << c.oper;
    }
}

TEST_F(ShopDocAfterSaveTest, ADraftIsSpreadOverCellsOnlyWithCellStock) {
    move.AutoDocByCell = true;
    // A row of 2 of goods that lie in a place of the document's section.
    exec("DELETE FROM DocByCell");
    exec("DELETE FROM TempKartByCell");
    exec("DELETE FROM KartByCell");
    exec("UPDATE Main SET IdSpr2 = 10 WHERE Id = 1");
    // The row needs 2 and the place 1/2/3 of section 10 holds 5, so one place covers it and a
    // single DocByCell row is expected.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (11, 1, 100, 2)");
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolTek) "
         "VALUES (1, 10, 100, 1, 2, 3, 5)");
    for (bool cells : {false, true}) {
        // The previous pass posted the document, and the spreading is meant for a draft.
        exec("UPDATE Main SET Status = 0 WHERE Id = 1");
        boxes.clear();
        shop->UseKartByCell = cells;
        afterSave(1);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_EQ(count("SELECT COUNT(*) FROM DocByCell WHERE IdDoc = 1 AND IdRowDoc = 11 AND TypeMove = '-' AND "
                        "IdPartSection = 1 AND IdStellage = 2 AND IdCell = 3 AND Kol = 2"),
                  cells ? 1 : 0);
        // The posting follows.
        EXPECT_EQ(count("SELECT Status FROM Main WHERE Id = 1"), 1);
    }
    exec("DELETE FROM DocByCell");
    exec("DELETE FROM Doc WHERE Id = 11");
    shop->UseKartByCell = false;
}

// A transfer draft of either sign is spread over the giving side's batches,
// and the receiving side gets its own set (scheme by section).
TEST_F(ShopDocAfterSaveTest, ATransferDraftOfEitherSignIsSpreadOverBatches) {
    exec("DELETE FROM DocByBatch");
    exec("DELETE FROM KartByBatch");
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop) VALUES (61, 'S61', 'Склад 61', 1, 6)");
    // Section 10 gives and section 20 receives. Only section 10 has batch stock, 5 of goods 100,
    // so the batches can come from nowhere else.
    exec("UPDATE Main SET IdType1 = 61, IdSpr1 = 20, IdType2 = 61, IdSpr2 = 10 WHERE Id = 1");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (11, 1, 100, 2)");
    exec("INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdShop, IdLabel, KolTek) VALUES (1, 500, 10, 6, 100, 5)");
    TShopKartByBatch batches;
    batches.UseKartByBatch = true;
    batches.KartByBatchScheme = 1;
    // The shop only borrows this local object, so the pointer is set back to null before the test
    // ends.
    shop->ShopKartByBatch = &batches;
    // The document stays a draft, which lets the second sign start from the same state as the
    // first.
    move.DefaultStatus = 0;
    for (const char* sign : {"+", "-"}) {
        exec("DELETE FROM DocByBatch");
        move.TypeMove = sign;
        afterSave(1);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        // Each entry is section:quantity, so "10:2,20:2" means that 2 leave section 10 and the
        // same 2 arrive in section 20, whatever the sign of the movement.
        EXPECT_EQ(value("SELECT LIST(IdSection || ':' || CAST(Kol AS INTEGER)) FROM (SELECT * FROM DocByBatch "
                        "WHERE IdDoc = 1 ORDER BY IdSection)")
                      .asString(),
                  "10:2,20:2")
            << sign;
    }
    shop->ShopKartByBatch = nullptr;
    exec("DELETE FROM DocByBatch");
    exec("DELETE FROM TempKartByBatch");
    exec("DELETE FROM KartByBatch");
    exec("DELETE FROM Doc WHERE Id = 11");
    exec("DELETE FROM Type_oper WHERE Id = 61");
    exec("UPDATE Main SET IdType1 = NULL, IdSpr1 = NULL, IdType2 = NULL, IdSpr2 = NULL WHERE Id = 1");
}

} // namespace
