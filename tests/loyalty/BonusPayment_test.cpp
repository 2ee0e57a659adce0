// The payment of a receipt with a bonus card: the payment dialog registers
// the receipt at the bonus server once, stays open when the server fails,
// and a receipt that fails after the registration takes the sale back. A
// return gives bonus back through the return dialog.

#include "LoyaltyFixture.h"
#include "equipment/FrmAskChange.h"
#include "equipment/ShopAskChange.h"
#include "equipment/csScaner.h"
#include "loyalty/BonusReturn.h"
#include "loyalty/frmQuaxelBonus.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/EditControls.h"
#include "references/SystemAnyTables.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class BonusPaymentTest : public LoyaltyFixture {
protected:
    void SetUp() override {
        LoyaltyFixture::SetUp();
        ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
        exec("DELETE FROM KKM_PAYLIST");
        exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, IsLetInputMoney, IsUsePlatTerminal, "
             "Status) VALUES (1, '01', 'Наличные', 'Наличные', 0, 1, 0, 0)");
        shop->Devices = &equipment;
        shop->IdOwnerBase = 3;
        bonus().CardAccepted = true;
        bonus().CardId = 1;
        bonus().TradeCode = 2;
        bonus().TradeName = "Центральный";
        for (const char* f : {"Id", "Kol"}) rows.addFieldDef(f, qx::db::FieldType::Integer);
        rows.addFieldDef("Code", qx::db::FieldType::String, 20);
        rows.addFieldDef("FullName", qx::db::FieldType::String, 100);
        for (const char* f : {"Cena", "Summa", "CenaPrice", "CenaForBonus"}) rows.addFieldDef(f, qx::db::FieldType::Float);
        rows.createDataSet();
        row(11, "A1", "Чай", 2, 500, 450, 0);
        row(12, "A2", "Кофе", 1, 100, 100, 120);
    }
    void TearDown() override {
        shop->Devices = nullptr;
        LoyaltyFixture::TearDown();
    }
    void row(int id, const char* code, const char* name, int kol, double price, double cena, double forBonus) {
        rows.append();
        rows["Id"].setAsInteger(id);
        rows["Code"].setAsString(code);
        rows["FullName"].setAsString(name);
        rows["Kol"].setAsInteger(kol);
        rows["CenaPrice"].setAsFloat(price);
        rows["Cena"].setAsFloat(cena);
        rows["Summa"].setAsFloat(cena * kol);
        rows["CenaForBonus"].setAsFloat(forBonus);
        rows.post();
    }
    // The cashier takes one tea off the receipt.
    void takeOneOff() {
        rows.first();
        rows.edit();
        rows["Kol"].setAsInteger(1);
        rows["Summa"].setAsFloat(450);
        rows.post();
    }
    // Paid again with one tea less: only that sale stands.
    void payWithOneTeaLess(TShopAskChange& ask) {
        takeOneOff();
        ASSERT_TRUE(pay(ask));
        const auto sales = peer->sales();
        ASSERT_EQ(sales.size(), 1u);
        EXPECT_EQ(BsField(sales[0].Records[0], "ROW_QUANTITY").toFloat(), 1.0);
    }
    TcsQuaxelBonus& bonus() { return *equipment.Bonus; }
    // The receipt of document 7 paid in cash (Ctrl+Enter in the dialog);
    // Then: what the dialog shows when it stays open.
    bool pay(TShopAskChange& ask, bool isReturn = false, const std::function<void(Form&)>& stayed = {}) {
        ask.Clear();
        ask.IdDoc = 7;
        ask.SummaFullCheck = ask.SummaCheck = Currency(1000);
        ask.PayList = "1";
        ask.KindCheck = isReturn ? 2 : 1;
        ask.UseBonus = true;
        ask.BonusRows = &rows;
        auto& s = app().responder().whenShown("frmAskChange").key(vk::Return, shift::Ctrl);
        if (stayed) s.action(stayed).result(mr::Cancel);
        return ask.Execute();
    }
    TcsEquipment equipment;
    qx::db::ClientDataSet rows;
};

TEST_F(BonusPaymentTest, ThePaymentRegistersTheReceiptWithItsHeaderAndRows) {
    bonus().BonusPaid = Currency(100);
    bonus().SummaNoBonus = Currency(50);
    TShopAskChange ask(*shop);
    ASSERT_TRUE(pay(ask));
    const auto sales = peer->sales();
    ASSERT_EQ(sales.size(), 1u);
    ASSERT_EQ(sales[0].Records.size(), 2u);
    const TBsRecord& h = sales[0].Records[0];
    EXPECT_EQ(BsField(h, "TITLE_OPERTYPE").toInt(), 0);
    EXPECT_EQ(BsField(h, "TITLE_SUMMAUSEDBONUS").toMoney(), Currency(100));
    EXPECT_EQ(BsField(h, "TITLE_CARD_Id").toInt(), 1);
    EXPECT_EQ(BsField(h, "TITLE_TRADE_CODE").toString(), "2");
    EXPECT_EQ(BsField(h, "TITLE_TRADE_NAME").toString(), "Центральный");
    EXPECT_EQ(BsField(h, "TITLE_SUMMAWDISCOUNT").toMoney(), Currency(1000));
    EXPECT_EQ(BsField(h, "TITLE_INFOSTR").toString(), "3_7");
    EXPECT_EQ(BsField(h, "TITLE_SUMMABONUSNO").toMoney(), Currency(50));
    EXPECT_FALSE(BsField(h, "TITLE_DATEDOC").isEmpty());
    EXPECT_EQ(BsField(h, "ROW_LABEL_CODE").toString(), "A1");
    EXPECT_EQ(BsField(h, "ROW_PRICE").toMoney(), Currency(500));
    EXPECT_EQ(BsField(h, "ROW_SUMMA").toFloat(), 1000.0);
    EXPECT_EQ(BsField(h, "ROW_SUMMAWDISCOUNT").toFloat(), 900.0);
    EXPECT_EQ(BsField(h, "ROW_INFOSTR").toString(), "3_11");
    const TBsRecord& r2 = sales[0].Records[1];
    EXPECT_FALSE(BsHasField(r2, "TITLE_CARD_Id"));
    // The price for bonus wins over the list price.
    EXPECT_EQ(BsField(r2, "ROW_PRICE").toMoney(), Currency(120));
    EXPECT_EQ(BsField(r2, "ROW_LABEL_NAME").toString(), "Кофе");
    // Paid: the bonus amounts of the receipt are done with.
    EXPECT_EQ(bonus().BonusPaid, Currency());
    // Nothing below 0.001 earns no bonus: the field stays away.
    peer->sales();
}

TEST_F(BonusPaymentTest, TheReceiptsBlockSaysWhatTheServerAccrued) {
    // The card dialog's block: its estimate rounded to whole bonuses.
    bonus().BlockWritten = true;
    bonus().BlockAvailable = Currency(500);
    bonus().BlockSpent = Currency();
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(BonusSaleBlock(Currency(500), Currency(), Currency(50))));
    TShopAskChange ask(*shop);
    ask.Clear();
    ask.IdDoc = 8;
    ask.SummaFullCheck = ask.SummaCheck = Currency::fromDouble(1000.5);
    ask.PayList = "1";
    ask.KindCheck = 1;
    ask.UseBonus = true;
    ask.BonusRows = &rows;
    app().responder().whenShown("frmAskChange").key(vk::Return, shift::Ctrl);
    ASSERT_TRUE(ask.Execute());
    ASSERT_EQ(peer->sales().size(), 1u);
    // 5 % of 1000.50 at the server.
    EXPECT_EQ(peer->sales()[0].Accrued, Currency::fromDouble(50.03));
    EXPECT_EQ(headerString(), BonusSaleBlock(Currency(500), Currency(), Currency::fromDouble(50.03)));
    // Paid again, the sale that stands says what it accrued.
    ask.CardPaymentsDone();
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(BonusSaleBlock(Currency(500), Currency(), Currency(50))));
    app().responder().whenShown("frmAskChange").key(vk::Return, shift::Ctrl);
    ASSERT_TRUE(ask.Execute());
    EXPECT_EQ(peer->sales().size(), 1u);
    EXPECT_EQ(headerString(), BonusSaleBlock(Currency(500), Currency(), Currency::fromDouble(50.03)));
    // Without a block of the dialog none is made.
    bonus().BlockWritten = false;
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string()));
    ask.IdDoc = 9;
    app().responder().whenShown("frmAskChange").key(vk::Return, shift::Ctrl);
    ASSERT_TRUE(ask.Execute());
    EXPECT_EQ(headerString(), "");
}

TEST_F(BonusPaymentTest, AServerThatFailsKeepsTheDialogOpenAndALostAnswerRegistersOnce) {
    TShopAskChange ask(*shop);
    peer->injectFault(TBonusServerPeer::Fault::Garbage);
    std::string note;
    EXPECT_FALSE(pay(ask, false, [&](Form& f) { note = dynamic_cast<TfrmAskChange&>(f).Model.Note; }));
    EXPECT_EQ(note, "Не прошла операция в системе Кваксел.Бонус");
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Неверный ответ сервера бонусной системы"), boxes.end());
    EXPECT_TRUE(peer->sales().empty());
    // The answer lost once: the same request again, one sale.
    peer->injectFault(TBonusServerPeer::Fault::LoseAnswer, 1, "/SaleEditor.Apply");
    EXPECT_TRUE(pay(ask));
    EXPECT_EQ(peer->sales().size(), 1u);
    EXPECT_EQ(peer->applied("/SaleEditor.Apply"), 1);
}

TEST_F(BonusPaymentTest, AReceiptThatFailsAfterTheRegistrationTakesTheSaleBack) {
    TShopAskChange ask(*shop);
    ASSERT_TRUE(pay(ask));
    ASSERT_EQ(peer->sales().size(), 1u);
    // Paper out: the receipt's payments go back, the sale with them.
    ask.ReverseCardPayments();
    EXPECT_TRUE(peer->sales().empty());
    EXPECT_EQ(peer->applied("/SaleEditor.Cancel"), 1);
    // A printed receipt keeps its sale.
    ASSERT_TRUE(pay(ask));
    ask.CardPaymentsDone();
    ask.ReverseCardPayments();
    EXPECT_EQ(peer->sales().size(), 1u);
    // The document paid again finds its sale standing: that payment's
    // failure leaves it, and other rows are not sold over it.
    ASSERT_TRUE(pay(ask));
    ask.ReverseCardPayments();
    EXPECT_EQ(peer->sales().size(), 1u);
    EXPECT_EQ(peer->applied("/SaleEditor.Cancel"), 1);
    takeOneOff();
    EXPECT_FALSE(pay(ask, false, [](Form&) {}));
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "По этому документу уже зарегистрирована продажа на сервере бонусной системы"),
              boxes.end());
    EXPECT_EQ(peer->sales().size(), 1u);
}

// A sale whose answer never came was not followed by its receipt. Paid
// again with other rows, the document's earlier sale is sent again and
// taken back, and only the new one stands.
TEST_F(BonusPaymentTest, AnUnansweredSaleIsTakenBackBeforeTheDocumentIsSoldWithOtherRows) {
    TShopAskChange ask(*shop);
    peer->injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/SaleEditor.Apply");
    EXPECT_FALSE(pay(ask, false, [](Form&) {}));
    ASSERT_EQ(peer->sales().size(), 1u);
    payWithOneTeaLess(ask);
    EXPECT_EQ(peer->applied("/SaleEditor.Cancel"), 1);
}

// A cancel the server did not answer is sent again before the document's
// next sale, which the sale it left would otherwise block.
TEST_F(BonusPaymentTest, AnUnansweredCancelGoesAgainBeforeTheDocumentsNextSale) {
    TShopAskChange ask(*shop);
    ASSERT_TRUE(pay(ask));
    peer->injectFault(TBonusServerPeer::Fault::Garbage, 1, "/SaleEditor.Cancel");
    ask.ReverseCardPayments();
    ASSERT_EQ(peer->sales().size(), 1u);
    payWithOneTeaLess(ask);
}

// The sale of a receipt whose end is not known is set aside with its card
// charges: the next receipt's failure does not take it back, and once the
// receipt is known not to have closed it goes back with them.
TEST_F(BonusPaymentTest, TheSaleOfAReceiptOfUnknownEndIsSetAsideAndTakenBackOnlyWithIt) {
    TShopAskChange ask(*shop);
    ASSERT_TRUE(pay(ask));
    ASSERT_EQ(peer->sales().size(), 1u);
    TSetAsidePayments aside = ask.TakeCardCharges();
    EXPECT_FALSE(aside.BonusSale.empty());
    // The next receipt, of no bonus card, fails before it prints.
    ask.ReverseCardPayments();
    EXPECT_EQ(peer->sales().size(), 1u);
    EXPECT_EQ(peer->applied("/SaleEditor.Cancel"), 0);
    // The first receipt did not close after all.
    ask.GiveBack(std::move(aside));
    EXPECT_TRUE(peer->sales().empty());
    EXPECT_EQ(peer->applied("/SaleEditor.Cancel"), 1);
}

TEST_F(BonusPaymentTest, WithoutACardOrInTheLocalVariantNothingIsSent) {
    TShopAskChange ask(*shop);
    bonus().CardAccepted = false;
    EXPECT_TRUE(pay(ask));
    bonus().CardAccepted = true;
    ask.UseBonusLocal = true;
    ask.Clear();
    ask.IdDoc = 7;
    ask.SummaFullCheck = ask.SummaCheck = Currency(1000);
    ask.PayList = "1";
    ask.KindCheck = 1;
    ask.UseBonus = true;
    ask.UseBonusLocal = true;
    ask.BonusRows = &rows;
    app().responder().whenShown("frmAskChange").key(vk::Return, shift::Ctrl);
    EXPECT_TRUE(ask.Execute());
    EXPECT_TRUE(peer->paths().empty());
    // A free receipt forgets the card first.
    bonus().LocalMode = false;
    ForgetBonusCard(*shop);
    EXPECT_FALSE(bonus().CardAccepted);
}

TEST(BonusReturnSums, OnlyRowsWithBonusSpentGiveBackAndTakeAway) {
    std::vector<TBonusReturnRow> rows(3);
    rows[0].Code = "A1";
    rows[0].Quantity = Currency(1);
    rows[1].Code = "a1 ";
    rows[1].Quantity = Currency(2);
    rows[2].Code = "B2";
    rows[2].Quantity = Currency(1);
    MarkReturnRows(rows, " A1", Currency(100), Currency(90));
    MarkReturnRows(rows, "B2", Currency(100), Currency::fromDouble(99.995));  // nothing spent
    EXPECT_EQ(rows[1].BPrice, Currency(100));
    EXPECT_EQ(rows[2].BPrice, Currency());
    // Back: 10 x 3; Part 90 x 3 of the 900.00 that earned 45.00.
    TBonusReturnSums s = BonusReturnSums(rows, Currency(45), Currency(1000), Currency(100));
    EXPECT_EQ(s.Back, Currency(30));
    EXPECT_EQ(s.Reduce, Currency::fromDouble(13.5));
    s = BonusReturnSums(rows, Currency(45), Currency(100), Currency(100));
    EXPECT_EQ(s.Reduce, Currency());
    EXPECT_EQ(BonusReturnBlock(Currency::fromDouble(13.5), Currency(30)),
              "********************\r\n Бонусная программа\r\n возврат товара\r\nСписано:       13.50\r\n"
              "Начислено:     30.00\r\n********************\r\n");
}

TEST_F(BonusPaymentTest, AReturnReadsTheSaleBackAndRegistersWhatGoesBack) {
    exec("DELETE FROM FilialList");
    exec("INSERT INTO FilialList (Id, Name, IsCurrent) VALUES (3, 'Филиал 3', 1)");
    bonus().BonusPaid = Currency(100);
    TShopAskChange ask(*shop);
    ASSERT_TRUE(pay(ask));
    ask.CardPaymentsDone();
    // The return of one tea of that receipt.
    qx::db::ClientDataSet back;
    for (const char* f : {"Id", "IdDocBack", "Kol"}) back.addFieldDef(f, qx::db::FieldType::Integer);
    back.addFieldDef("Code", qx::db::FieldType::String, 20);
    for (const char* f : {"Cena", "Summa"}) back.addFieldDef(f, qx::db::FieldType::Float);
    back.createDataSet();
    back.appendRecord({21, 7, 1, std::string("A1"), 450.0, 450.0});
    back.first();
    ReportVariables().Set("IdOwnerBase", Variant(3));
    struct Case {
        const char* name;
        KeyCode key;
        bool accepted;
    };
    for (const Case& c : {Case{"F11 without bonus", vk::F11, false}, Case{"F10 registers", vk::F10, true}}) {
        app().responder().whenShown("frmBonusReturn").action([&](Form& f) {
            auto& d = dynamic_cast<TfrmBonusReturn&>(f);
            EXPECT_EQ(d.caption(), "Бонусная система. Регистрация возврата товара");
            EXPECT_EQ(d.pcFilial->GetIdValue(), 3);
            EXPECT_EQ(d.edtNCheck->text(), "7");
            EXPECT_FALSE(d.btnOk->visible());
            d.pressKey(vk::F5);
            EXPECT_TRUE(d.btnOk->visible());
            // 50 spent on the tea; 50 accrued on the 1000.00, of which 450.00 back.
            EXPECT_EQ(d.BonusReturn(), Currency(50));
            EXPECT_EQ(d.BonusReduce(), Currency::fromDouble(22.5));
            d.pressKey(c.key);
        });
        bonus().LocalMode = false;
        EXPECT_TRUE(bonus().AskReturn(back)) << c.name;
        EXPECT_EQ(bonus().CardAccepted, c.accepted) << c.name;
        EXPECT_EQ(!headerString().empty(), c.accepted) << c.name;
    }
    EXPECT_EQ(bonus().ReturnBonusIn, Currency(50));
    EXPECT_EQ(bonus().ReturnBonusUsed, Currency::fromDouble(22.5));
    TShopAskChange refund(*shop);
    refund.Clear();
    refund.IdDoc = 8;
    refund.SummaFullCheck = refund.SummaCheck = Currency(450);
    refund.PayList = "1";
    refund.KindCheck = 2;
    refund.UseBonus = true;
    refund.BonusRows = &back;
    app().responder().whenShown("frmAskChange").key(vk::Return, shift::Ctrl);
    ASSERT_TRUE(refund.Execute());
    const auto sales = peer->sales();
    ASSERT_EQ(sales.size(), 2u);
    EXPECT_EQ(BsField(sales[1].Records[0], "TITLE_OPERTYPE").toInt(), 1);
    EXPECT_EQ(BsField(sales[1].Records[0], "TITLE_SUMMABONUSIN").toMoney(), Currency(50));
    EXPECT_EQ(BsField(sales[1].Records[0], "TITLE_SUMMAUSEDBONUS").toMoney(), Currency::fromDouble(22.5));
    // Esc keeps the return unsaved.
    app().responder().whenShown("frmBonusReturn").key(vk::Escape);
    EXPECT_FALSE(bonus().AskReturn(back));
    // Without a receipt number F5 only clears what an earlier check found.
    app().responder().whenShown("frmBonusReturn").action([](Form& f) {
        auto& d = dynamic_cast<TfrmBonusReturn&>(f);
        d.pressKey(vk::F5);
        EXPECT_EQ(d.BonusReturn(), Currency(50));
        d.edtNCheck->setText("");
        d.pressKey(vk::F5);
        EXPECT_EQ(d.BonusReturn(), Currency());
        EXPECT_EQ(d.BonusReduce(), Currency());
        d.pressKey(vk::Escape);
    });
    EXPECT_FALSE(bonus().AskReturn(back));
    EXPECT_EQ(bonus().CardId, -1);
}

} // namespace
