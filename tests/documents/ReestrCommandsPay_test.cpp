// The register's commands of orders and payments.

#include "ReestrCommandsFixture.h"

#include "documents/OrderShipmentDraft.h"
#include "documents/ShopInvoice.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatByDocReestr.h"
#include "payments/PlatForming.h"
#include "stock/ShopTempKart.h"
#include "trade/core/ShopKart.h"
#include "ui/base/InfoMemo.h"

#include <cmath>
#include <thread>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Prepares both halves of the payment tests: orders with a shipment kind, and sales with payments
// that settle them. Sales and payments are written as posted headers without rows, so their sums
// are exactly what the test passes in.
class ReestrCommandsPayTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        // Payments need two more rows than orders do: account 50 of type 5, which receives the
        // money, and kind 8, with sign "+", for the payment documents.
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent, UsePlat) "
            "VALUES (4, 'POK', 'Покупатели', 0, 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Счет в банке')",
            "INSERT INTO Label (Id, Code, FullName, Status, Nacenka, Nacenka1, Nacenka2) "
            "VALUES (101, '2', 'Щетка', 0, 20, 10, 30)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1001, 101, 10, 0, 3)",
            // An order kind, the shipment kind it offers and a payment kind.
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice, IdTypeSection, UsePlat) "
            "VALUES (5, 'Заказ покупателя', '-', 0, 1, 1, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice, IdTypeSection, LetInvoiceOut, CorrOper, Nomer, "
            "UseCena2, TypeCena2New, IdShop, NPInCena) VALUES (6, 'Отгрузка', '-', 0, 0, 1, 1, '4', 1, 1, 5, 0, 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (8, 'Оплата', '+', 0)",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        shop->UseInvoice = true;
        shop->RedKolAllowed = false;
        for (const char* t : {"TempKart", "PlatByDoc", "Del_Main", "DocInvoice"}) exec(std::string("DELETE FROM ") + t);
        exec("UPDATE Kart SET KolTek = 3, KolInvoice = 0 WHERE Id = 1001");
        // Runs before any register is opened. Tests that replace a link do so on their own form's
        // Commands, while the card test at the end uses what is installed here.
        InstallPaymentsReestrLinks();
    }
    // A posted order of a buyer from section 10: 5 of item 100 at 10 and
    // 5 of item 101 at 100.
    void addOrder(int Id, int Status = 1) {
        // Puts the buyer on side 1 and the section on side 2, the other way round from addSale
        // below.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "CountRow, IsInvoice, KolInvoice) VALUES (:Id, :N, '07.03.2024', 4, 40, 1, 10, 5, '-', :Status, 550, 2, "
             "1, 10)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"Status", Status}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:R, :Id, 100, 5, 10, 50)",
             {{"R", Id * 10 + 1}, {"Id", Id}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:R, :Id, 101, 5, 100, 500)",
             {{"R", Id * 10 + 2}, {"Id", Id}});
    }
    // A posted sale of Summa to the buyer (side 2), and a posted payment of
    // the buyer (side 1) into the bank account.
    void addSale(int Id, double Summa, const std::string& Date, double Paid = 0, double Back = 0) {
        // Date is joined into the statement as text, so it has to be a dd.mm.yyyy literal. Paid
        // and Back go to SummaOpl and SummaBack without any row in PlatByDoc, so such a sale is
        // part paid with no payment document behind it.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "SummaOpl, SummaBack, CountRow) VALUES (:Id, :N, '" + Date +
                 "', 1, 10, 4, 40, 1, '-', 1, :S, :P, :B, 0)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"S", Summa}, {"P", Paid}, {"B", Back}});
    }
    void addPayment(int Id, double Summa) {
        // The date is fixed at 10.03.2024, later than the sales that the tests add, and allocation
        // starts with nothing used.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "CountRow) VALUES (:Id, :N, '10.03.2024', 4, 40, 5, 50, 8, '+', 1, :S, 0)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"S", Summa}});
    }
    static double num(const std::string& Sql, const TSqlParamValues& P = {}) {
        // Missing values count as 0, which suits the payment columns: a sale that never had a
        // currency payment reads as 0 in SummaOplV.
        const qx::db::Value v = value(Sql, P);
        return v.isNull() ? 0.0 : v.asDouble();
    }
    Moves kind(int Id) {
        Moves m;
        shop->ReadMoves(Id, m);
        return m;
    }
};

TEST(ReestrSumToPay, FollowsPaidReturnedAllocatedAndTheCurrencyPart) {
    // The first case is 100 - 60 paid - 10 returned = 30. In the second the allocated 30 brings
    // that to 0, yet the document is not fully paid: an allocation lowers what is offered but does
    // not count as payment. In the last, 50 - 20 = 30 is left in currency, and that alone keeps
    // FullyPaid false.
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
        // Money is compared as Currency, made from the same double on both sides, so no tolerance
        // is needed; only the currency part is a double.
        EXPECT_EQ(r.ToPay, Currency::fromDouble(c.toPay)) << c.allocated;
        EXPECT_DOUBLE_EQ(r.ToPayV, c.toPayV);
    }
}

TEST(OrderRowCena2, ByTheKindsSecondPriceRule) {
    // Rounds to whole units: the last purchase price 89.7 becomes 90, where the register's
    // function would leave 89.7.
    auto roundKind = [](double v) { return std::round(v); };
    auto roundRegister = [](double v) { return std::round(v * 10) / 10; };
    const struct {
        double orderCenaR;
        int type;
        double cenaR;
        double expected;
    } cases[] = {
        {77, 5, 140, 77},   // the order's own second price is kept
        {0, 1, 0, 90},      // last purchase price by the kind's scheme
        {0, 3, 0, 111.1},   // a price-list column by the register's scheme
        {0, 4, 0, 111.1},
        {0, 5, 125, 125},   // within the item's markups 10..30: stays
        {0, 5, 140, 120},   // outside: Cena x (100 + Nacenka 20) / 100
        {0, 2, 99.6, 100},  // any other kind: the shop's price rounded
    };
    // LastCena_P, PriceColumn and the markups are filled in for every case, so a wrong branch
    // would return another plausible price and fail, not a zero. In the last case 99.6 becomes 100
    // by whole units; tenths would leave 99.6.
    for (const auto& c : cases) {
        TOrderCena2Input in;
        in.OrderCena_R = c.orderCenaR;
        in.TypeCena2New = c.type;
        in.LastCena_P = 89.7;
        in.PriceColumn = 111.06;
        in.Cena_R = c.cenaR;
        in.Cena = 100;
        in.Nacenka = 20;
        in.Nacenka1 = 10;
        in.Nacenka2 = 30;
        EXPECT_DOUBLE_EQ(OrderRowCena2(in, roundKind, roundRegister), c.expected) << c.type << " " << c.cenaR;
    }
}

TEST_F(ReestrCommandsPayTest, TheSingleOrderDraftTakesFreeStockAndCancelLeavesOnlyTheDeletedCopy) {
    addOrder(70);
    // Item 101 has 3 in stock; a draft elsewhere reserves 1 of it.
    exec("INSERT INTO TempKart (Id, IdDoc, IdLabel, IdSection, Kol) VALUES (99999, 999, 101, 10, 1)");
    // This price lies outside the item's markup span, so the draft has to replace it instead of
    // copying it.
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (101, 0, 140)");
    const Moves shipKind = kind(6);
    std::string message;
    // The result is the new document's id. On failure the reason is in message, which the ASSERT
    // below prints.
    const int id = MakeOrderShipmentDraft(*shop, 70, shipKind, kind(5), message);
    ASSERT_GT(id, 0) << message;
    EXPECT_EQ(num("SELECT Kol FROM Doc WHERE IdDoc = :Id AND IdLabel = 100", {{"Id", id}}), 5);
    // The foreign reservation counts against the stock: without it the draft would get 3 pieces
    // instead of 2.
    EXPECT_EQ(num("SELECT Kol FROM Doc WHERE IdDoc = :Id AND IdLabel = 101", {{"Id", id}}), 2);
    // Shop price 140 lies above 100 x 1.3: it becomes 100 x 1.2.
    EXPECT_EQ(num("SELECT Cena_R FROM Doc WHERE IdDoc = :Id AND IdLabel = 101", {{"Id", id}}), 120);
    EXPECT_EQ(num("SELECT IdRowInvoice FROM Doc WHERE IdDoc = :Id AND IdLabel = 101", {{"Id", id}}), 702);
    // This sum uses the order's price, 2 x 100, and not the second price of 120 checked above.
    EXPECT_EQ(num("SELECT SummaByInvoice FROM Doc WHERE IdDoc = :Id AND IdLabel = 101", {{"Id", id}}), 200);
    EXPECT_EQ(num("SELECT SUM(Kol) FROM TempKart WHERE IdDoc = :Id", {{"Id", id}}), 7);
    EXPECT_EQ(num("SELECT IdSpr2 FROM Main WHERE Id = :Id", {{"Id", id}}), 10);
    EXPECT_EQ(num("SELECT Status FROM Main WHERE Id = :Id", {{"Id", id}}), 0);

    std::string error;
    // Cancelling is more than a delete: the draft's reservations have to go too, and one copy of
    // the header has to remain in Del_Main.
    ASSERT_TRUE(DiscardOrderShipmentDraft(*shop, id, error)) << error;
    EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", id}}), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id", {{"Id", id}}), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM TempKart WHERE IdDoc = :Id", {{"Id", id}}), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM Del_Main WHERE Id = :Id", {{"Id", id}}), 1);
}

TEST_F(ReestrCommandsPayTest, TheSingleOrderCommandOpensTheFormAndCancelRemovesTheDocument) {
    addOrder(71);
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    int shown = 0;
    // The check of the lock sits inside the callback because that is the only moment when the
    // document exists and its form counts as open.
    c.OpenNewDocForm = [&](int IdDoc, const Moves& K) {
        shown = IdDoc;
        EXPECT_EQ(K.Id, 6);
        // The new header is locked while the form is open.
        EXPECT_EQ(num("SELECT COUNT(*) FROM EditedRecord WHERE IdRecord = :Id", {{"Id", IdDoc}}), 1);
        return false;
    };
    // One kind offered: no menu, the document is made at once.
    c.itemMakeOutInvoiceClick();
    ASSERT_GT(shown, 0);
    // The callback returned false, so the command itself has to discard the draft; the test never
    // calls the discard function.
    EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", shown}}), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM Del_Main WHERE Id = :Id", {{"Id", shown}}), 1);
    EXPECT_EQ(num("SELECT COUNT(*) FROM EditedRecord"), 0);
    EXPECT_TRUE(w->Ready);
}

TEST_F(ReestrCommandsPayTest, AFullyShippedOrderIsRefusedOrReopenedByTheSetting) {
    addOrder(72);
    // Brings the shipped quantity up to the 10 ordered, which makes the order out of date for the
    // command.
    exec("UPDATE Main SET KolInvoiceOut = 10 WHERE Id = 72");
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    int shown = 0;
    c.OpenNewDocForm = [&](int IdDoc, const Moves&) {
        shown = IdDoc;
        return false;
    };
    // With the setting off the order is refused and no form opens. With it on the user is asked
    // whether to ship all the same, and only that question is checked here.
    for (bool canOpen : {false, true}) {
        SCOPED_TRACE(canOpen);
        settings.ReadBool("ЗАКАЗ", "CanOpenInvoices", false, "Разрешено открывать заказы");
        settings.WriteValue("ЗАКАЗ", "CanOpenInvoices", SettingBoolText(canOpen), "");
        boxes.clear();
        c.itemMakeOutInvoiceClick();
        if (!canOpen) {
            EXPECT_EQ(boxes.back(), "Заказ не актуален");
            EXPECT_EQ(shown, 0);
        } else {
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes.front().find("Заказ не актуален. :-( Отгрузить заказ?"), std::string::npos);
        }
    }
}

TEST_F(ReestrCommandsPayTest, SeveralOrdersGoToTheOrderServiceWithTheirErrorsListed) {
    addOrder(73);
    addOrder(74, 0);  // a draft: refused
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    for (int id : {73, 74}) w->Marks->MarkRecord(id);
    // Tells the command to take the marked documents, which sends it down the path for several
    // orders instead of the single draft.
    answer = 2;  // the marked documents
    std::vector<std::string> shown;
    // The memo's lines are copied while it is open, since the checks run after the command has
    // finished with the form.
    app().responder().whenShown("TfrmInfoMemo").action([&](Form& f) {
        shown = static_cast<TfrmInfoMemo&>(f).Memo->lines();
        EXPECT_EQ(f.caption(), "Формирование документов отгрузки по заказам");
    }).result(mr::Ok);
    c.itemMakeOutInvoiceClick();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "При формировании документов отгрузки обнаружены следующие ошибки:");
    ASSERT_EQ(c.InvoiceErrors.size(), 1u);
    EXPECT_NE(c.InvoiceErrors[0].find("Документы в статусе <Черновик> не обрабатываются"), std::string::npos);
    // Counts the shipment rows by the order they refer to, one for each item of order 73. The
    // refused order 74 shows up only in InvoiceErrors.
    EXPECT_EQ(num("SELECT COUNT(*) FROM Doc WHERE IdDocInvoice = 73"), 2);
    EXPECT_EQ(w->Marks->GetMarkedCount(), 1);
}

TEST_F(ReestrCommandsPayTest, ALockHeldByAnotherWorkstationStopsThePaymentsWindow) {
    addSale(80, 100, "05.03.2024");
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    // The test means something only if the other workstation really holds the lock, so this stops
    // it otherwise.
    ASSERT_TRUE(other.LockDoc("Main", 80, false, 0));
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    int windows = 0;
    // Replaces the payments window with a counter. Returning false reports that nothing was paid,
    // so the document stays as it was.
    w->Commands->Links.ShowPlatByDoc = [&](int, const Moves&, const Opers&, const std::string&, Currency, Currency&,
                                           double&, bool&) {
        ++windows;
        return false;
    };
    w->Commands->itemPlatByDocClick();
    // The lock is checked before the window opens. If it were checked later, the user could enter
    // payments that cannot be saved.
    EXPECT_EQ(windows, 0);
    other.UnLockDoc("Main", 80);
    w->Commands->itemPlatByDocClick();
    EXPECT_EQ(windows, 1);
    // Neither the refused attempt nor the finished one leaves a lock behind.
    EXPECT_EQ(num("SELECT COUNT(*) FROM EditedRecord"), 0);
}

TEST_F(ReestrCommandsPayTest, APaymentOnADraftOrACancelledCardRunsNoAfterPaymentScript) {
    // The second argument is the kind, not the status: document 81 is of kind 1 and stays a draft
    // because Status is left at 0.
    addDoc(81, 1);  // a draft
    addSale(82, 100, "05.03.2024", 60, 10);
    // Switches on payments for the section's object type. The fixture's SetUp does not reset this
    // row, so the flag stays on for later tests of the suite.
    exec("UPDATE Type_oper SET UsePlat = 1 WHERE Id = 1");
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    // Set on the form's own copy of the kind, so the row in Moves is untouched and no other test
    // sees the script.
    w->Move.RunScriptAfterPay = 9;
    int scripts = 0;
    c.RunScript = [&](int, std::string&) {
        ++scripts;
        return true;
    };
    std::vector<Currency> offered;
    bool pay = false;
    // Plays the payment card: it records the sum offered, proposes to pay exactly that, and lets
    // the variable pay decide between Cancel and OK. As pay is captured by reference, the test can
    // change the answer between clicks.
    c.Links.ShowPlatByDocKart = [&](const TPaymentCardInput& In, Currency& Paid, double& PaidV) {
        offered.push_back(In.SummaToPay);
        Paid = In.SummaToPay;
        PaidV = 0;
        return pay;
    };
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(81)));
    c.itemDocIsOplClick();
    EXPECT_EQ(boxes.back(), "Документ со статусом <Черновик> не может быть оплачен");
    EXPECT_EQ(scripts, 0);

    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(82)));
    c.itemDocIsOplClick();  // Cancel on the card
    // A size of 1 after two clicks also proves that the draft never got as far as the card.
    ASSERT_EQ(offered.size(), 1u);
    // Offered is 100 - 60 paid - 10 returned = 30.
    EXPECT_EQ(offered[0], Currency::fromDouble(30));
    EXPECT_EQ(scripts, 0);
    // The callback filled in Paid even though it returned false, so this also shows that the
    // amount is ignored after Cancel.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 82"), 60);

    pay = true;
    c.itemDocIsOplClick();
    EXPECT_EQ(scripts, 1);
    // The paid sum grows by the 30 offered, from 60 to 90, and the script has run once, for this
    // click only.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 82"), 90);
}

TEST_F(ReestrCommandsPayTest, TwoWorkstationsAddingPaymentsToOneDocumentKeepBothSums) {
    addSale(83, 1000, "05.03.2024");
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    // Each thread gets its own service over its own shop, so the two meet only in the database.
    TShopPlatByDoc mine(*shop), theirs(other);
    // Several rounds make it more likely that the two updates really overlap. If each side read
    // the sum and wrote it back, one addition could overwrite the other.
    for (int round = 0; round < 5; ++round) {
        bool ok1 = false, ok2 = false;
        std::thread a([&] { ok1 = mine.AddSummaOpl(83, Currency::fromDouble(10), 1); });
        std::thread b([&] { ok2 = theirs.AddSummaOpl(83, Currency::fromDouble(5), 0.5); });
        // Both threads are joined before ok1, ok2 and LastError are read, since the threads write
        // them without any locking.
        a.join();
        b.join();
        EXPECT_TRUE(ok1) << mine.LastError;
        EXPECT_TRUE(ok2) << theirs.LastError;
    }
    // Five rounds of 10 + 5 give 75, and five of 1 + 0.5 give 7.5. A single lost addition would
    // leave at most 70.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 83"), 75);
    EXPECT_DOUBLE_EQ(num("SELECT SummaOplV FROM Main WHERE Id = 83"), 7.5);
}

TEST_F(ReestrCommandsPayTest, AutomaticAllocationPaysTheOldestDocumentsFirstAndStornoTakesItBack) {
    addSale(84, 100, "01.03.2024");
    addSale(85, 100, "02.03.2024", 30);
    addSale(86, 100, "03.03.2024");
    addPayment(87, 150);
    TShopPlatByDoc& p = shop->Service<TShopPlatByDoc>();
    std::string error;
    // The 150 is spent by date: 84 takes its full 100, 85 still owes 100 - 30 = 70 and gets the
    // remaining 50, which makes 80, and 86 gets nothing.
    ASSERT_TRUE(p.AutoAllocateDoc(87, 1, error)) << error;
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 84"), 100);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 85"), 80);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 86"), 0);
    EXPECT_EQ(num("SELECT SummaToOpl1 FROM Main WHERE Id = 87"), 150);
    Currency allocated;
    // The second argument returns the allocated sum, which has to agree with SummaToOpl1 read just
    // above.
    EXPECT_TRUE(p.CheckSummaToOpl(87, allocated, false, 1));
    EXPECT_EQ(allocated, Currency::fromDouble(150));
    // Nothing is left to allocate a second time.
    ASSERT_TRUE(p.AutoAllocateDoc(87, 1, error));
    // A run with nothing left still reports success. The count stays at 2, one row for 84 and one
    // for 85, so repeating it does not pay twice.
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 87"), 2);

    EXPECT_TRUE(p.StornoPayment(87));
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc"), 0);
    // Taking the payment back returns 85 to the 30 it had before, not to 0: only this payment's
    // share is removed.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 85"), 30);
    EXPECT_EQ(num("SELECT SummaToOpl1 FROM Main WHERE Id = 87"), 0);
    // The advance goes to the current document on request.
    EXPECT_TRUE(p.AllocateAdvances(86));
    // Document 86 is served first here, although 84 and 85 are older and open again, and takes 100
    // of the 150 that was freed.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 86"), 100);
}

TEST_F(ReestrCommandsPayTest, ACurrencyPaymentAlsoPaysTheCurrencyPartOfDocumentsInItsCurrency) {
    addSale(88, 60, "01.03.2024");
    addSale(89, 80, "02.03.2024");
    addSale(90, 50, "03.03.2024");
    addPayment(91, 100);
    // The helpers write no currency columns, so they are set here. Sale 90 is left without a
    // currency on purpose.
    exec("UPDATE Main SET IdCurrency = 5, SummaV = 6 WHERE Id = 88");
    exec("UPDATE Main SET IdCurrency = 5, SummaV = 8 WHERE Id = 89");
    exec("UPDATE Main SET IdCurrency = 5, SummaV = 10 WHERE Id = 91");
    TShopPlatByDoc& p = shop->Service<TShopPlatByDoc>();
    ASSERT_TRUE(p.AllocatePayment(91, false)) << p.LastError;
    const struct Case {
        int id;
        double paid, paidV;
    } cases[] = {{88, 60, 6}, {89, 40, 4}, {90, 0, 0}};
    // Money and currency run out together: 88 takes 60 and 6, and the remaining 40 and 4 go to 89,
    // which leaves nothing for 90.
    for (const Case& k : cases) {
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = :Id", {{"Id", k.id}}), k.paid) << k.id;
        EXPECT_DOUBLE_EQ(num("SELECT SummaOplV FROM Main WHERE Id = :Id", {{"Id", k.id}}), k.paidV) << k.id;
    }
    // What the payment has used in currency is the sum of both shares, 6 + 4 = 10.
    EXPECT_DOUBLE_EQ(p.GetPlatSummaV(91, 1), 10);
    // A document paid in money but not in its currency still takes the
    // currency left.
    addPayment(92, 0);
    exec("UPDATE Main SET IdCurrency = 5, SummaV = 3 WHERE Id = 92");
    // This payment brings no money, only 3 in currency. Sale 89 owes 8 - 4 = 4, so it takes all 3
    // and reaches 7, while its money part stays at 40.
    ASSERT_TRUE(p.AllocatePayment(92, false)) << p.LastError;
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 89"), 40);
    EXPECT_DOUBLE_EQ(num("SELECT SummaOplV FROM Main WHERE Id = 89"), 7);
}

TEST_F(ReestrCommandsPayTest, AnObjectThatAsksOffersToAllocateAPaymentAfresh) {
    addSale(93, 100, "01.03.2024");
    addPayment(94, 70);
    TShopPlatByDoc& p = shop->Service<TShopPlatByDoc>();
    // Uses up the whole payment: 70 of the sale's 100. The cases below therefore start with
    // nothing left to allocate.
    ASSERT_TRUE(p.AllocatePayment(94, false));
    // The sale was paid in part meanwhile by hand; the earlier allocation
    // is taken back and the payment allocated again only after "Да".
    const struct Case {
        bool ask, quiet;
        int answer;
        bool changed;
        size_t questions;
    } cases[] = {
        {false, false, 1, false, 0},  // no option: only what is left, nothing
        {true, true, 1, false, 0},    // after a save: never asks
        {true, false, 2, false, 1},   // "Нет": nothing changes
        {true, false, 1, true, 1},    // "Да": allocated afresh
    };
    // The stored sums are the same after every case, because allocating 70 afresh gives the same
    // result as before. Only the return value and the number of questions tell the cases apart.
    for (const Case& k : cases) {
        boxes.clear();
        answer = k.answer;
        EXPECT_EQ(p.AllocatePayment(94, false, k.ask, k.quiet), k.changed) << k.ask << k.quiet << k.answer;
        EXPECT_EQ(boxes.size(), k.questions);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 93"), 70);
        EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 94"), 1);
        EXPECT_EQ(num("SELECT SummaToOpl1 FROM Main WHERE Id = 94"), 70);
    }
    // The register hands over its object's option.
    TfrmReestr* w = open(8);
    ASSERT_NE(w, nullptr);
    bool asked = false;
    // Quiet has to be false as well: passing on the option but silencing the question would leave
    // asked false.
    w->Commands->Links.AllocatePayment = [&](int, bool, bool Ask, bool Quiet) {
        asked = Ask && !Quiet;
        return false;
    };
    // Set after the register was opened, so the command has to read the option at the time of the
    // click.
    w->Oper.AskDeletePlatOutDoc = true;
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(94)));
    w->Commands->itemDocByPlatClick("itemDocByPlat");
    EXPECT_TRUE(asked);
}

TEST_F(ReestrCommandsPayTest, OnePaymentCardServesTheProgramAndTakesTheCurrencyPart) {
    addSale(95, 100, "05.03.2024", 100);
    exec("UPDATE Main SET IdCurrency = 5, SummaV = 10, SummaOplV = 4 WHERE Id = 95");
    // Names the bank account type as the default for payments of kind 1. Moves is shared by the
    // suite, so the last line of the test sets it back to NULL.
    exec("UPDATE Moves SET PlatOperByDefault = 5 WHERE Id = 1");
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    std::vector<Form*> cards;
    // Starts at -1, so a card that was never shown cannot pass for one that offered 0.
    double offeredV = -1;
    // Works on the real card form: the reference cast throws if another form answers to this name.
    // The handler reads the offer, enters 2 in currency and closes with OK.
    app().responder().whenShown("frmPlatByDocKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmPlatByDocKart&>(f);
        cards.push_back(&f);
        offeredV = card.SummaToPayV->GetValue();
        card.PaidSumV->SetValue(2);
    }).result(mr::Ok);
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(95)));
    c.itemDocIsOplClick();
    // In currency 10 - 4 = 6 is due. The money part is paid in full, yet the card still has to
    // open for this remainder.
    EXPECT_DOUBLE_EQ(offeredV, 6);
    // The paid currency goes from 4 to 4 + 2 = 6; that it equals the sum offered is a coincidence
    // of the numbers.
    EXPECT_DOUBLE_EQ(num("SELECT SummaOplV FROM Main WHERE Id = 95"), 6);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 95"), 100);
    // The payment is also kept as a document of its own, tied to the sale by IdParentDoc and
    // carrying the 2 entered.
    EXPECT_DOUBLE_EQ(num("SELECT SummaV FROM Main WHERE IdParentDoc = 95"), 2);
    app().responder().whenShown("frmPlatByDocKart").action([&](Form& f) { cards.push_back(&f); }).result(mr::Cancel);
    c.itemDocIsOplClick();
    ASSERT_EQ(cards.size(), 2u);
    // The same form object is shown both times, so a value set on the card can outlive one payment
    // and has to be filled in again for the next.
    EXPECT_EQ(cards[0], cards[1]);
    exec("UPDATE Moves SET PlatOperByDefault = NULL WHERE Id = 1");
}



TEST_F(ReestrCommandsPayTest, PickingOrdersFromOrdersAreMadeByTheProgramsOwnProcedure) {
    addOrder(75);
    exec("DELETE FROM StoreHouse_OrderRows");
    exec("DELETE FROM StoreHouse_Orders");
    exec("UPDATE OR INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, IdTypeOper, IdMoves) VALUES (9, 'Сборка заказов', 1, 5) "
         "MATCHING (Id)");
    // Marks 2 of the 5 pieces as already shipped, so the picking order must ask for 3 and not 5.
    exec("UPDATE Doc SET KolInvoiceOut = 2 WHERE Id = 751");
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    w->Commands->miMakeStorehouseOrdersClick();
    EXPECT_EQ(boxes.back(), "Cформировано документов: 1");
    EXPECT_EQ(num("SELECT Quantity FROM StoreHouse_OrderRows WHERE IdRowInvoice = 751"), 3);
    // More than the 3 in stock: the quantity to pick comes from what is still to be shipped and is
    // not cut to the stock.
    EXPECT_EQ(num("SELECT Quantity FROM StoreHouse_OrderRows WHERE IdRowInvoice = 752"), 5);
    EXPECT_EQ(num("SELECT IdOrderType FROM StoreHouse_Orders"), 9);
    // What unfinished picking orders hold is not picked twice.
    w->Commands->miMakeStorehouseOrdersClick();
    // The first run's picking order already holds 3 and 5 pieces, all that is left of the order,
    // so the second run has nothing to add and creates no empty document.
    EXPECT_EQ(boxes.back(), "Cформировано документов: 0");
    EXPECT_EQ(num("SELECT COUNT(*) FROM StoreHouse_Orders"), 1);
}

}  // namespace
