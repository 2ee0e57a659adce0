// The document register's payment commands and the payment services they
// call.

#include "documents/ReestrCommandsFixture.h"
#include "support/TempDir.h"

#include "payments/PaymentReestrCommands.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatForming.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Menus.h"
#include "ui/base/EditCtrl.h"

#include <algorithm>
#include <thread>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class PaymentReestrCommandsTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        // Tests refer to these rows by number: 4 and 40 are the buyer, 5 and 50 the bank account,
        // 8 the incoming movement that addPayment uses.
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent, UsePlat) "
            "VALUES (4, 'POK', 'Покупатели', 0, 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Счет в банке')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (8, 'Оплата', '+', 0)",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        shop->UseInvoice = true;
        shop->TempDir = tmp.path().string() + "/";
        // Links left by an earlier test would spoil later counts: the storno test expects no rows
        // in the whole of PlatByDoc.
        for (const char* t : {"PlatByDoc", "Del_Main"}) exec(std::string("DELETE FROM ") + t);
    }
    // A posted sale of Summa to the buyer (side 2), and a posted payment of
    // the buyer (side 1) into the bank account.
    void addSale(int Id, double Summa, const std::string& Date, double Paid = 0, double Back = 0) {
        // Date is joined into the SQL text, so it has to be a plain date literal, while the other
        // values are bound. Paid goes straight into SummaOpl with no PlatByDoc row behind it,
        // which matters wherever a paid sum is later recomputed from the links.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "SummaOpl, SummaBack, CountRow) VALUES (:Id, :N, '" + Date +
                 "', 1, 10, 4, 40, 1, '-', 1, :S, :P, :B, 0)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"S", Summa}, {"P", Paid}, {"B", Back}});
    }
    void addPayment(int Id, double Summa) {
        // The buyer stands on side 1 here, so the allocation tests pass 1 as the side and read
        // SummaToOpl1. The fixed date is later than those of the sales in this file.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "CountRow) VALUES (:Id, :N, '10.03.2024', 4, 40, 5, 50, 8, '+', 1, :S, 0)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"S", Summa}});
    }
    qx::test::TempDir tmp;
    static double num(const std::string& Sql, const TSqlParamValues& P = {}) {
        // NULL is read as 0, so an expected 0 also passes for a column that was never filled, such
        // as SummaToOpl1, which addPayment leaves out.
        const qx::db::Value v = value(Sql, P);
        return v.isNull() ? 0.0 : v.asDouble();
    }
};

TEST(ReestrSumToPay, FollowsPaidReturnedAllocatedAndTheCurrencyPart) {
    // The first row gives 100 - 60 - 10 = 30. In the second, 30 already allocated brings the sum
    // to pay to 0, yet the document does not count as fully paid; the third does, because its paid
    // sum covers it. In the last, 50 - 20 leaves 30 in currency, and that alone keeps it from
    // being fully paid.
    const struct {
        double s, paid, back, allocated, sV, paidV;
        bool fully;
        double toPay, toPayV;
    } cases[] = {
        {100, 60, 10, 0, 0, 0, false, 30, 0},
        {100, 60, 10, 30, 0, 0, false, 0, 0},
        {100, 100, 0, 0, 0, 0, true, 0, 0},
        // Nothing left in money, but the currency part is still unpaid.
        {100, 100, 0, 0, 50, 20, false, 0, 30},
    };
    for (const auto& c : cases) {
        TSumToPayInput in;
        in.S = Currency::fromDouble(c.s);
        in.SummaOpl = Currency::fromDouble(c.paid);
        in.SummaBack = Currency::fromDouble(c.back);
        in.Allocated = Currency::fromDouble(c.allocated);
        in.SummaV = c.sV;
        in.SummaOplV = c.paidV;
        const TSumToPay r = ReestrSumToPay(in);
        EXPECT_EQ(r.FullyPaid, c.fully) << c.s << " " << c.paid;
        EXPECT_EQ(r.ToPay, Currency::fromDouble(c.toPay)) << c.allocated;
        EXPECT_DOUBLE_EQ(r.ToPayV, c.toPayV);
    }
}

// The payments' items stand in the register's submenu "Платежи" right after
// its orders, shown by the register's rights on payments and by a kind or an
// object that takes payments; the bank import only in a register of the
// settlement account. The register runs what the payments declared.
TEST_F(PaymentReestrCommandsTest, ThePaymentsSubmenuFollowsTheRegistersRightsAndRunsTheCommands) {
    addDoc(60, 1);  // a draft
    // The items fall into two groups that appear separately. Right 7 shows the entering group if
    // the kind takes payments as well; right 8 shows the allocating group even with UsePlat off.
    // The order of names matters too, because the two lists joined are compared with the submenu
    // as it stands.
    const std::vector<std::string> entering = {"itemPlatByDoc", "itemDocIsOpl"};
    const std::vector<std::string> allocating = {"itemDocByPlat",     "itemDocByPlatInvoice",        "itemPlatByStorno",
                                                 "itemAutoPlatByDoc", "itemAutoPlatByDocWithDelete", "itemAvans"};
    const struct Case {
        std::vector<int> rights;
        bool usePlat;
        bool enter, allocate;
    } cases[] = {
        {{1}, true, false, false},
        {{1, 7}, true, true, false},
        {{1, 7}, false, false, false},
        {{1, 8}, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.rights.back() << " " << k.usePlat);
        // Rights are given when the register is opened, so each case opens a window of its own and
        // frees it at the end.
        TfrmReestr* w = open(1, k.rights);
        ASSERT_NE(w, nullptr);
        TReestrCommands& c = *w->Commands;
        ASSERT_TRUE(c.Items.count("itemPlat"));
        MenuItem* plat = c.Items["itemPlat"];
        EXPECT_EQ(plat->caption(), "Платежи");
        const auto& popup = w->SprPopup->items().items();
        const auto at = std::find(popup.begin(), popup.end(), plat);
        ASSERT_NE(at, popup.end());
        // Guards the step back to the previous item below.
        ASSERT_NE(at, popup.begin());
        EXPECT_EQ((*(at - 1))->name(), "itemInvoice");
        std::vector<std::string> names;
        for (const MenuItem* i : plat->items()) names.push_back(i->name());
        std::vector<std::string> all = entering;
        all.insert(all.end(), allocating.begin(), allocating.end());
        EXPECT_EQ(names, all);
        EXPECT_EQ(c.Items["itemDocByPlatInvoice"]->caption(), "Разнести оплату (заказы)");

        // The flag is changed on a window that is already open; the visibility has to be
        // recomputed by the call that follows, without reopening.
        w->Move.UsePlat = k.usePlat;
        c.ReadMenuItemVisibleEveryScroll();
        for (const std::string& n : entering) EXPECT_EQ(c.IsVisible(n), k.enter) << n;
        for (const std::string& n : allocating) EXPECT_EQ(c.IsVisible(n), k.allocate) << n;
        // The submenu itself disappears when neither group has anything to show, as in the first
        // and third cases.
        EXPECT_EQ(plat->visible(), k.enter || k.allocate);

        // The bank import: a button next to the register's own.
        ASSERT_TRUE(c.Buttons.count("btnImportBankPP"));
        EXPECT_EQ(c.Buttons["btnImportBankPP"]->left(), c.Buttons["btnCorrectCF"]->left() + 150);
        for (const char* code : {"51", "60"}) {
            // The code of the object is switched in place as well: 51 must show the button and 60
            // must hide it again.
            w->Oper.Code = code;
            c.ReadMenuItemVisibleEveryScroll();
            EXPECT_EQ(c.IsVisible("btnImportBankPP"), std::string(code) == "51");
        }
        // The click goes through the menu item, not through a command object made by the test, so
        // it also proves that the register is wired to the payments' handler. The draft 60 is
        // refused with a message.
        if (k.enter) {
            ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(60)));
            boxes.clear();
            c.Items["itemPlatByDoc"]->click();
            EXPECT_EQ(boxes, std::vector<std::string>{"Документ со статусом <Черновик> не может быть оплачен"});
        }
        w->free();
    }
}

TEST_F(PaymentReestrCommandsTest, ALockHeldByAnotherWorkstationStopsThePaymentsWindow) {
    addSale(80, 100, "05.03.2024");
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    // The lock is taken through the other workstation's shop, so the register under test meets it
    // as somebody else's.
    ASSERT_TRUE(other.LockDoc("Main", 80, false, 0));
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TPaymentReestrCommands pay(*w);
    int windows = 0;
    // Replaces the real window with a counter. Returning false means nothing was paid, so the test
    // looks at locking alone.
    pay.PaymentsWindow = [&](int, const Moves&, const Opers&, const std::string&, Currency, Currency&, double&,
                             bool&) {
        ++windows;
        return false;
    };
    pay.itemPlatByDocClick();
    EXPECT_EQ(windows, 0);
    other.UnLockDoc("Main", 80);
    // The same command on the same document now gets through, which shows that the held lock was
    // what stopped it.
    pay.itemPlatByDocClick();
    EXPECT_EQ(windows, 1);
    // No lock record may remain, neither the other workstation's nor one taken for the window that
    // returned false.
    EXPECT_EQ(num("SELECT COUNT(*) FROM EditedRecord"), 0);
}

TEST_F(PaymentReestrCommandsTest, APaymentOnADraftOrACancelledCardRunsNoAfterPaymentScript) {
    addDoc(81, 1);  // a draft
    addSale(82, 100, "05.03.2024", 60, 10);
    exec("UPDATE Type_oper SET UsePlat = 1 WHERE Id = 1");
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TPaymentReestrCommands pay(*w);
    // A script number is set so that a script would have something to run; the replaced RunScript
    // below counts the calls instead of executing it.
    w->Move.RunScriptAfterPay = 9;
    int scripts = 0;
    w->Commands->RunScript = [&](int, std::string&) {
        ++scripts;
        return true;
    };
    std::vector<Currency> offered;
    bool confirm = false;
    // The stub fills in Paid even when it returns false. A cancelled card therefore hands back a
    // sum, and the commands must go by the result, not by the amount.
    pay.PaymentCard = [&](const TPaymentCardInput& In, Currency& Paid, double& PaidV) {
        offered.push_back(In.SummaToPay);
        Paid = In.SummaToPay;
        PaidV = 0;
        return confirm;
    };
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(81)));
    pay.itemDocIsOplClick();
    EXPECT_EQ(boxes.back(), "Документ со статусом <Черновик> не может быть оплачен");
    EXPECT_EQ(scripts, 0);

    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(82)));
    pay.itemDocIsOplClick();  // Cancel on the card
    // One entry after two clicks: the draft was turned away before the card was reached. The sale
    // offers 100 - 60 - 10 = 30.
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], Currency::fromDouble(30));
    EXPECT_EQ(scripts, 0);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 82"), 60);

    // The stub holds confirm by reference, so from here the same card answers OK.
    confirm = true;
    pay.itemDocIsOplClick();
    EXPECT_EQ(scripts, 1);
    // The card writes the paid sums with the payment; the register adds
    // nothing of its own.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 82"), 60);
}

// A buyer's document owes its sum and its markup; a markup below zero (rows
// whose second price was never filled in) takes nothing off, so a shipment
// nobody paid is not "paid in full".
TEST_F(PaymentReestrCommandsTest, ABuyersMarkupAddsToTheSumToPayAndANegativeOneTakesNothingOff) {
    // With false as the last argument the markup of 30 is left out and the sum stays 269.7.
    EXPECT_EQ(ReestrDocSum(Currency::fromDouble(269.7), Currency::fromDouble(30), false), Currency::fromDouble(269.7));
    exec("UPDATE Type_oper SET UsePlat = 1 WHERE Id = 1");
    // 269.7 + 30 gives 299.7. Added as it stands, -269.7 would bring the sum to 0 and the document
    // would look paid; the expected sum stays 269.7 for it and for -20.
    const struct {
        double summa2, toPay;
    } cases[] = {{30, 299.7}, {0, 269.7}, {-269.7, 269.7}, {-20, 269.7}};
    int id = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summa2);
        addSale(++id, 269.7, "05.03.2024");
        exec("UPDATE Main SET Summa2 = :S2 WHERE Id = :Id", {{"S2", c.summa2}, {"Id", id}});
        TfrmReestr* w = open(1);
        ASSERT_NE(w, nullptr);
        TPaymentReestrCommands pay(*w);
        std::vector<Currency> offered, listed;
        // Both windows are replaced and both return false, so the sums each command offers are
        // recorded and no payment is entered. The card and the list of payments must start from
        // the same amount.
        pay.PaymentCard = [&](const TPaymentCardInput& In, Currency&, double&) {
            offered.push_back(In.SummaToPay);
            return false;
        };
        pay.PaymentsWindow = [&](int, const Moves&, const Opers&, const std::string&, Currency DocSumma, Currency&,
                                 double&, bool&) {
            listed.push_back(DocSumma);
            return false;
        };
        ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(id)));
        boxes.clear();
        pay.itemDocIsOplClick();
        pay.itemPlatByDocClick();
        // The text after << is evaluated on a failure alone, when boxes has a last element, so
        // back() is not called on an empty list.
        EXPECT_TRUE(boxes.empty()) << boxes.back();
        EXPECT_EQ(offered, std::vector<Currency>{Currency::fromDouble(c.toPay)});
        EXPECT_EQ(listed, std::vector<Currency>{Currency::fromDouble(c.toPay)});
        w->free();
    }
}

TEST_F(PaymentReestrCommandsTest, TwoWorkstationsAddingPaymentsToOneDocumentKeepBothSums) {
    addSale(83, 1000, "05.03.2024");
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    // Each thread works through a service of its own on its own workstation's shop; they share
    // nothing but the row of document 83.
    TShopPlatByDoc mine(*shop), theirs(other);
    for (int round = 0; round < 5; ++round) {
        bool ok1 = false, ok2 = false;
        std::thread a([&] { ok1 = mine.AddPaidSums(83, Currency::fromDouble(10), 1); });
        std::thread b([&] { ok2 = theirs.AddPaidSums(83, Currency::fromDouble(5), 0.5); });
        a.join();
        b.join();
        // Both calls must succeed in each round: a clash over the row has to be settled inside
        // AddPaidSums, not returned to the caller as an error.
        EXPECT_TRUE(ok1) << mine.LastError;
        EXPECT_TRUE(ok2) << theirs.LastError;
    }
    // Five rounds of 10 + 5 give 75, and five of 1 + 0.5 give 7.5. If one workstation wrote over
    // the other's sum, the total would come out smaller.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 83"), 75);
    EXPECT_DOUBLE_EQ(num("SELECT SummaOplV FROM Main WHERE Id = 83"), 7.5);
}

TEST_F(PaymentReestrCommandsTest, AutomaticAllocationPaysTheOldestDocumentsFirstAndStornoTakesItBack) {
    addSale(84, 100, "01.03.2024");
    addSale(85, 100, "02.03.2024", 30);
    addSale(86, 100, "03.03.2024");
    addPayment(87, 150);
    TShopPlatByDoc& p = shop->Service<TShopPlatByDoc>();
    std::string error;
    // The payment of 150 covers document 84 with 100 and leaves 50 for 85, whose paid sum goes
    // from 30 to 80. Nothing remains for 86.
    ASSERT_TRUE(p.AutoAllocatePayment(87, 1, error)) << error;
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 84"), 100);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 85"), 80);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 86"), 0);
    EXPECT_EQ(num("SELECT SummaToOpl1 FROM Main WHERE Id = 87"), 150);
    // The allocated sum is also asked from the service, to agree with the SummaToOpl1 just read
    // from the payment's row.
    Currency allocated;
    EXPECT_TRUE(p.CheckSummaToOpl(87, allocated, 1, false));
    EXPECT_EQ(allocated, Currency::fromDouble(150));
    // Nothing is left to allocate a second time.
    ASSERT_TRUE(p.AutoAllocatePayment(87, 1, error));
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 87"), 2);

    // Taken back whole (the allocations removed with their sums).
    EXPECT_TRUE(p.DeleteByPlat(87, 0, true, "Удаление разноски", false, error)) << error;
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc"), 0);
    // Back to 30 and not to 0: the removal takes off the 50 that this payment gave and leaves what
    // was paid before it.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 85"), 30);
    EXPECT_EQ(num("SELECT SummaToOpl1 FROM Main WHERE Id = 87"), 0);
    // The advance goes to the current document on request.
    EXPECT_TRUE(p.AllocateAdvances(86));
    // The whole 150 is free again. Document 86 gets its full 100 although 84 is older and open
    // once more, because the call names the document to pay.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 86"), 100);
}

TEST_F(PaymentReestrCommandsTest, ACurrencyPaymentAlsoPaysTheCurrencyPartOfDocumentsInItsCurrency) {
    // UPDATE OR INSERT with MATCHING (Id) works whether or not a currency with this Id is already
    // there.
    exec("UPDATE OR INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (5, 'USD', 'Доллар', 0, 'S*CURS', 'S/CURS', 2, 2) MATCHING (Id)");
    addSale(88, 60, "01.03.2024");
    addSale(89, 80, "02.03.2024");
    addSale(90, 50, "03.03.2024");
    addPayment(91, 100);
    // At the rate of 10 the sums agree in both moneys: 60 is 6, 80 is 8, and the payment of 100 is
    // 10. Document 90 is left without a currency.
    exec("UPDATE Main SET IdCurrency = 5, SummaV = 6 WHERE Id = 88");
    exec("UPDATE Main SET IdCurrency = 5, SummaV = 8 WHERE Id = 89");
    exec("UPDATE Main SET IdCurrency = 5, SummaV = 10, CursV = 10 WHERE Id = 91");
    TShopPlatByDoc& p = shop->Service<TShopPlatByDoc>();
    std::string error;
    ASSERT_TRUE(p.AutoAllocatePayment(91, 1, error)) << error;
    const struct Case {
        int id;
        // Document 88 takes 60 and 6; the remaining 40 and 4 go to 89, half of what it owes; 90
        // gets nothing.
        double paid, paidV;
    } cases[] = {{88, 60, 6}, {89, 40, 4}, {90, 0, 0}};
    for (const Case& k : cases) {
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = :Id", {{"Id", k.id}}), k.paid) << k.id;
        EXPECT_DOUBLE_EQ(num("SELECT SummaOplV FROM Main WHERE Id = :Id", {{"Id", k.id}}), k.paidV) << k.id;
    }
    EXPECT_DOUBLE_EQ(p.GetSummaToOplV(91, 1), 10);
    // A document paid in part takes the currency left, in base money by the
    // payment's rate.
    addPayment(92, 0);
    // This payment has no base sum, just 3 in currency. At its rate of 10 that is 30, so document
    // 89 goes from 40 to 70 and from 4 to 7.
    exec("UPDATE Main SET IdCurrency = 5, SummaV = 3, CursV = 10 WHERE Id = 92");
    ASSERT_TRUE(p.AutoAllocatePayment(92, 1, error)) << error;
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 89"), 70);
    EXPECT_DOUBLE_EQ(num("SELECT SummaOplV FROM Main WHERE Id = 89"), 7);
}

// The register hands its object's option to the allocation: a payment for
// which no document is found is offered for deletion only where the object
// asks for it, and "Нет" keeps it.
TEST_F(PaymentReestrCommandsTest, AnObjectThatAsksOffersToDeleteAPaymentWithoutDocuments) {
    addPayment(94, 70);
    TfrmReestr* w = open(8);
    ASSERT_NE(w, nullptr);
    // The row is found while it still has movement 8, the one this register was opened for; its
    // movement is cleared in the table afterwards.
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(94)));
    // Only a payment without a kind of movement is ever offered.
    exec("UPDATE Main SET IdMoves = 0 WHERE Id = 94");
    answer = 2;
    for (const bool ask : {false, true}) {
        // The option is read from the open register's object, so the same window serves both
        // passes.
        w->Oper.AskDeletePlatOutDoc = ask;
        boxes.clear();
        TPaymentReestrCommands(*w).itemDocByPlatClick("itemDocByPlat");
        std::vector<std::string> expected = {"<Покупатели>: Не найдено документов к оплате"};
        if (ask) expected.push_back("Удалять текущую оплату ???");
        EXPECT_EQ(boxes, expected) << ask;
        // The payment must survive both passes: in the first the question is not asked, in the
        // second it is answered with "Нет".
        EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id = 94"), 1);
    }
    answer = 1;
}

TEST_F(PaymentReestrCommandsTest, OnePaymentCardServesTheProgramAndTakesTheCurrencyPart) {
    addSale(95, 100, "05.03.2024", 100);
    exec("UPDATE OR INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (7, 'USD', 'Доллар', 0, 'S*CURS', 'S/CURS', 2, 2) MATCHING (Id)");
    // The base sum is already paid in full, 100 of 100, but 4 of 10 is paid in currency. The 6
    // still owed is what lets the card open.
    exec("UPDATE Main SET IdCurrency = 7, SummaV = 10, SummaOplV = 4, CursV = 10 WHERE Id = 95");
    // The movement names object kind 5, the bank account, as the one a payment goes to, and as the
    // default.
    exec("UPDATE Moves SET UsePlat = 1, PlatOper = '5', PlatOperByDefault = 5 WHERE Id = 1");
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TPaymentReestrCommands pay(*w);
    std::vector<Form*> cards;
    // Starts at a value the card would not offer here, so a card that was never shown cannot pass
    // for one that offered 6.
    double offeredV = -1;
    app().responder().whenShown("frmPlatByDocKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmPlatByDocKart&>(f);
        cards.push_back(&f);
        offeredV = card.edtCurrencySum->GetValue();
        // 2 in currency at the rate of 10 agrees with the 20 entered in the sum below.
        card.edtCurrencySum->SetValue(2);
        card.edtSumma->SetValue(20);
        card.BtnOk1->click();
    }).result(mr::Cancel);
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(95)));
    pay.itemDocIsOplClick();
    EXPECT_DOUBLE_EQ(offeredV, 6);
    // The paid sums follow the links: the payment's only.
    EXPECT_DOUBLE_EQ(num("SELECT SummaOplV FROM Main WHERE Id = 95"), 2);
    // The 100 stored by addSale had no link behind it, so the recomputed sum is 20 and not 120.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 95"), 20);
    // The payment made by the card is a row of Main that points to its document through
    // IdParentDoc.
    EXPECT_DOUBLE_EQ(num("SELECT SummaV FROM Main WHERE IdParentDoc = 95"), 2);
    // The second showing just records the form, to compare its address with the first.
    app().responder().whenShown("frmPlatByDocKart").action([&](Form& f) { cards.push_back(&f); }).result(mr::Cancel);
    pay.itemDocIsOplClick();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0], cards[1]);
    // Takes the payment kinds off movement 1 again, so they do not stay in the Moves table after
    // the test.
    exec("UPDATE Moves SET PlatOperByDefault = NULL, PlatOper = NULL WHERE Id = 1");
}

}  // namespace
