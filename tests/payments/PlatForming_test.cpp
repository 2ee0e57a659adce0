// The payment card of a document, opened by the register's "Внести оплату
// по документу", and the payments carried between orders and the waybills
// that ship them.

#include "documents/ReestrCommandsFixture.h"

#include "core/data/ReportVariables.h"
#include "payments/PaymentReestrCommands.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatForming.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/HelpContext.h"
#include "ui/base/csMaskEdit.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Exercises the payment card and the payment link service on a database, then reads the outcome
// back by SQL from Main (documents and payments) and PlatByDoc (the links between them). Tests
// either go through payFromRegister, which opens the register and answers the modal card, or fill
// a card themselves. In the second way SetDoc comes first, then DocMove or DocOper, then
// PrepareData, and WriteOpl or BtnOk1Click after that. Message boxes gather in boxes, which a test
// clears before the step whose messages it compares.
class PlatFormingTest : public ReestrCommandsFixture {
protected:
    // Rows inserted once for the suite, after the base class has made its own. Object 5 has no
    // directory, so tests pay from it with directory entry 0; object 6 is tied to directory type 6
    // with entry 61, hence the 6/61 pairs expected below. Kind 9 carries IsInvoice = 1, which
    // makes its documents orders.
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (5, '50', 'Касса', 0, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_spr, CodeSprDefault) "
            "VALUES (6, '51', 'Расчетный счет', 0, 0, 6, '61')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (61, 6, '61', 'Сбербанк')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice) VALUES (9, 'Заказ', '-', 0, 1)",
        };
        for (const char* s : setup) db->exec({s});
    }
    // Puts back the payment settings that tests alter, such as a PlatOper set to NULL, so each
    // test starts with the list "5,6" and default 5 on kinds 1, 2 and 9.
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        shop->UseInvoice = true;
        exec("DELETE FROM PlatByDoc");
        exec("UPDATE Moves SET UsePlat = 1, PlatOper = '5,6', PlatOperByDefault = 5 WHERE Id IN (1, 2, 9)");
        exec("UPDATE Type_oper SET UsePlat = 1, PlatOper = '5', PlatOperByDefault = 5 WHERE Id = 1");
        // An empty Variant means "not set": the choice then falls back to the kind's own list
        // instead of values left by an earlier test.
        ReportVariables().Set("USER_PLATBYDOCTYPEOPERLIST", Variant());
        ReportVariables().Set("USER_PLATBYDOCTYPEOPERDEFAULT", Variant());
        // Freed both before and after a test, so that no card filled for one document is met by
        // the next test.
        FreeSharedPlatByDocKart();
    }
    void TearDown() override {
        FreeSharedPlatByDocKart();
        ReestrCommandsFixture::TearDown();
    }
    // A posted document of the kind with its sum.
    void addPosted(int Id, int Kind, double Summa) {
        // The status is set straight in the table, so no posting code runs and no payment is
        // formed on the way; the document starts with nothing paid.
        addDoc(Id, Kind);
        exec("UPDATE Main SET Status = 1, Summa = :S WHERE Id = :Id", {{"S", Summa}, {"Id", Id}});
    }
    // NULL reads as 0, for example SUM over no rows, so an expected 0 also passes on NULL. The
    // sums used here are whole numbers, which a double holds exactly.
    static double num(const std::string& Sql, const TSqlParamValues& P = {}) {
        const qx::db::Value v = value(Sql, P);
        return v.isNull() ? 0.0 : v.asDouble();
    }
    // The register of the kind on the document, "Внести оплату по документу"
    // run with Visit answering the card.
    void payFromRegister(int Kind, int IdDoc, std::function<void(TfrmPlatByDocKart&)> Visit) {
        // A failed ASSERT leaves this helper but not the test that called it, so callers still run
        // their own checks and cleanup afterwards.
        TfrmReestr* w = open(Kind, {1, 2, 3, 7, 8});
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(IdDoc)));
        // The answer is registered before the click because the card is modal and the click does
        // not return until it closes. Cancel closes a card that Visit leaves open, as after a
        // refused sum. The cast to a reference throws if another kind of form appears under that
        // name.
        app().responder()
            .whenShown("frmPlatByDocKart")
            .action([Visit](Form& f) { Visit(dynamic_cast<TfrmPlatByDocKart&>(f)); })
            .result(mr::Cancel);
        TPaymentReestrCommands(*w).itemDocIsOplClick();
        // Without this check a card that was never shown would go unnoticed, since the
        // expectations inside Visit would not run at all.
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
        w->free();
    }
    // The sum typed into the card, then Ctrl+Enter.
    static void typeSumAndOk(TfrmPlatByDocKart& Card, const std::string& Sum) {
        // Selecting the text first makes the typed sum replace the one the card offers instead of
        // being added to its digits.
        Card.edtSumma->setFocus();
        Card.edtSumma->selectAll();
        Card.typeText(Sum);
        Card.pressKey(vk::Return);
        Card.pressKey(vk::Return, shift::Ctrl);
    }
};

TEST(PlatOperList, OnlyWholeIdsOfTheListReachTheStatement) {
    EXPECT_EQ(PlatOperIds("5,6"), (std::vector<int>{5, 6}));
    // Split at the commas, " 7 " is trimmed to 7, 0 is dropped because an id must be positive, "8)
    // OR 1=1 --" is dropped whole rather than cut to 8, "x" is no number, and 9 stays.
    EXPECT_EQ(PlatOperIds(" 7 , 0, 8) OR 1=1 --, x, 9"), (std::vector<int>{7, 9}));
    EXPECT_EQ(PlatOperIds(""), std::vector<int>{});
}

// List and default are judged as a pair from one source, and a default of 0 means that none is
// preselected. In the last case the script sets just the default 6: the list falls back to the
// kind's "5,6", yet the result is 0, neither 6, though it is in that list, nor the kind's 5.
TEST_F(PlatFormingTest, TheDefaultPaymentObjectCountsOnlyInItsOwnList) {
    Moves move;
    shop->ReadMoves(1, move);
    Opers oper;
    const struct Case {
        const char *list, *def;
        std::string chosenList;
        int chosen;
    } cases[] = {
        {"", "", "5,6", 5},     // the kind's list and default
        {"6", "6", "6", 6},     // the login script's
        {"6", "5", "6", 0},     // its default outside its list
        {"", "6", "5,6", 0},    // a default with no list of its own
    };
    for (const Case& c : cases) {
        // An empty string in the table stands for a variable that is not set, so it is passed as
        // an empty Variant and not as an empty text.
        ReportVariables().Set("USER_PLATBYDOCTYPEOPERLIST", *c.list ? Variant(std::string(c.list)) : Variant());
        ReportVariables().Set("USER_PLATBYDOCTYPEOPERDEFAULT", *c.def ? Variant(std::string(c.def)) : Variant());
        const TPlatOperChoice choice = ChoosePlatOpers(move, oper);
        EXPECT_EQ(choice.List, c.chosenList) << c.list << "/" << c.def;
        EXPECT_EQ(choice.Default, c.chosen) << c.list << "/" << c.def;
    }
}

TEST_F(PlatFormingTest, WithoutPaymentObjectsTheCardSaysSoAndOffersNoOk) {
    addPosted(69, 2, 100);
    // Cleared before ReadMoves, so that the DocMove given to the card already carries no list.
    exec("UPDATE Moves SET PlatOper = NULL WHERE Id = 2");
    TfrmPlatByDocKart card(*shop);
    ASSERT_TRUE(card.SetDoc(69));
    shop->ReadMoves(2, card.DocMove);
    card.MaxSumma = Currency::fromDouble(100);
    boxes.clear();
    card.FormShow();
    // It names where the kind's list is set.
    EXPECT_EQ(boxes, std::vector<std::string>{"Настройте список объектов учета платежей\r(\"Настройка\" > \"Виды "
                                              "движения\" > \"Приход\" > страница \"Платежи\" > \"Типы платежей "
                                              "по документу\")"});
    EXPECT_FALSE(card.BtnOk1->enabled());
    EXPECT_EQ(helpContext(card), 8);
    // The handler is called directly, past the disabled button, to show that it refuses by itself:
    // the card stays open and no payment is written.
    card.BtnOk1Click();
    EXPECT_EQ(card.modalResult(), mr::None);
    EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id <> 69"), 0);
}

// The counterparty of the document stands on the payment's side of its
// kind, the payment object on the other; the kind allocates the payment.
TEST_F(PlatFormingTest, TheSideRulePutsTheCounterpartyAndThePaymentObjectOnTheirSides) {
    addPosted(70, 2, 100);  // an incoming document: section 1/10 <- supplier 3/30
    addPosted(71, 1, 100);  // an outgoing one: section 1/10 -> supplier 3/30
    const struct Case {
        const char* what;
        int doc, kind;
        int ownObject;
        int k, type1, spr1, type2, spr2;
    } cases[] = {
        {"a \"+\" kind", 70, 2, 0, 1, 3, 30, 6, 61},
        {"no kind, side 1 is the register's object", 71, 0, 3, 1, 1, 10, 6, 61},
        {"a \"-\" kind", 71, 1, 0, 2, 6, 61, 3, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Document 71 serves two cases. With the links of the first removed, the second again
        // expects 40 paid and not 80.
        exec("DELETE FROM PlatByDoc");
        TfrmPlatByDocKart card(*shop);
        ASSERT_TRUE(card.SetDoc(c.doc));
        // Without a kind DocMove stays as built, and the side is decided by DocOper instead.
        // Object 3 is then the register's own, so the document's other party, 1/10, is the
        // counterparty and lands on side 1 against 6/61.
        if (c.kind > 0) shop->ReadMoves(c.kind, card.DocMove);
        card.DocOper.Id = c.ownObject;
        EXPECT_EQ(card.Kind(), c.k);
        // Comes after DocMove and DocOper are filled, because the sides and the list of payment
        // objects depend on them. WriteOpl then works without the card being shown.
        card.PrepareData();
        ASSERT_TRUE(card.WriteOpl(6, 61, Currency::fromDouble(40), 0, 0, 0, Currency::fromDouble(40), Currency()));
        const TSelectedRows p = SelectRows(MainConnectionName,
                                           "SELECT IdType1, IdSpr1, IdType2, IdSpr2, SummaToOpl1, SummaToOpl2, Status, "
                                           "IdMoves, NameType1, NameType2 FROM Main WHERE Id = :Id",
                                           {{"Id", card.LastIdPlat}});
        ASSERT_FALSE(p.Empty());
        EXPECT_EQ(p.First("IdType1").asInt64(), c.type1);
        EXPECT_EQ(p.First("IdSpr1").asInt64(), c.spr1);
        EXPECT_EQ(p.First("IdType2").asInt64(), c.type2);
        EXPECT_EQ(p.First("IdSpr2").asInt64(), c.spr2);
        // Just the counterparty's side is allocated: for side 1 SummaToOpl1 is 40 and SummaToOpl2
        // stays 0, and for side 2 the reverse.
        EXPECT_EQ(p.First(c.k == 1 ? "SummaToOpl1" : "SummaToOpl2").asDouble(), 40);
        EXPECT_EQ(p.First(c.k == 1 ? "SummaToOpl2" : "SummaToOpl1").asDouble(), 0);
        EXPECT_EQ(p.First("Status").asInt64(), 1);
        // The payment is posted at once but has no kind of its own; its link to the document
        // records the side in TypeKontragent.
        EXPECT_EQ(p.First("IdMoves").asInt64(), 0);
        EXPECT_EQ(Trim(p.First(c.k == 1 ? "NameType2" : "NameType1").asString()), "Расчетный счет");
        EXPECT_EQ(num("SELECT TypeKontragent FROM PlatByDoc WHERE IdPlat = :Id", {{"Id", card.LastIdPlat}}), c.k);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = :Id", {{"Id", c.doc}}), 40);
    }
}

// 150 typed against a rest of 100: refused unless the enterprise allows
// any sum, which stores a payment of 150 linked with 100.
TEST_F(PlatFormingTest, ASumAboveTheRestIsRefusedOrLinkedUpToTheRest) {
    addPosted(72, 2, 100);
    for (const bool anySum : {false, true}) {
        SCOPED_TRACE(anySum);
        // Document 72 is kept for both passes, so the links, the payments and its paid sum are all
        // put back; otherwise the second pass would not be offered the full 100.
        exec("DELETE FROM PlatByDoc");
        exec("DELETE FROM Main WHERE Id <> 72");
        exec("UPDATE Main SET SummaOpl = 0 WHERE Id = 72");
        exec("UPDATE CommonSetting SET VarValue = :V WHERE Section = 'ПЛАТЕЖИ' AND UPPER(VarName) = "
             "'ISALLOWINPUTANYSUMMA'",
             {{"V", anySum ? "1" : "0"}});
        // Confirms that the update reached the settings object. The fallback is false, so the pass
        // with true cannot succeed on the fallback alone.
        ASSERT_EQ(settings.ReadBool("ПЛАТЕЖИ", "IsAllowInputAnySumma", false, ""), anySum);
        boxes.clear();
        bool stayed = false;
        Currency offered;
        payFromRegister(2, 72, [&](TfrmPlatByDocKart& card) {
            // Copied out because the card is within reach only while Visit runs. The offered sum
            // is the rest of the document, 100 with nothing paid yet.
            offered = card.edtSumma->GetCurrencyValue();
            EXPECT_EQ(card.cmbType->KeyValue().asString(), "5");
            typeSumAndOk(card, "150");
            stayed = card.modalResult() == mr::None;
        });
        EXPECT_EQ(offered, Currency::fromDouble(100));
        EXPECT_EQ(stayed, !anySum);
        if (!anySum) {
            EXPECT_EQ(boxes, std::vector<std::string>{"Сумма не должна превышать 100.00"});
            EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id <> 72"), 0);
        } else {
            // The payment keeps the full 150, but its link stops at 100, so the document is never
            // paid above its sum and 50 of the payment stays unlinked.
            EXPECT_EQ(num("SELECT Summa FROM Main WHERE Id <> 72"), 150);
            EXPECT_EQ(num("SELECT Summa FROM PlatByDoc"), 100);
            EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 72"), 100);
        }
    }
    // SetUp of this class does not touch CommonSetting, so the ban on larger sums is restored here
    // for the tests that follow.
    exec("UPDATE CommonSetting SET VarValue = '0' WHERE Section = 'ПЛАТЕЖИ' AND UPPER(VarName) = 'ISALLOWINPUTANYSUMMA'");
}

// A currency document takes a base sum above its rest (the rate moved)
// while the currency sum fits; a currency sum above its rest is refused.
TEST_F(PlatFormingTest, ACurrencyDocumentIsJudgedByItsCurrencySum) {
    addPosted(73, 2, 100);
    // Updates the row if currency 7 exists and inserts it otherwise, so a repeated run does not
    // fail on a duplicate id.
    exec("UPDATE OR INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (7, 'USD', 'Доллар', 0, 'S*CURS', 'S/CURS', 2, 2) MATCHING (Id)");
    // 10 in the currency at a rate of 10 gives the base sum of 100, so both rests agree before the
    // cases move them apart.
    exec("UPDATE Main SET IdCurrency = 7, SummaV = 10, CursV = 10 WHERE Id = 73");
    TfrmPlatByDocKart card(*shop);
    ASSERT_TRUE(card.SetDoc(73));
    shop->ReadMoves(2, card.DocMove);
    // This card is not opened by the register, so the test supplies the limits in both currencies
    // itself.
    card.MaxSumma = Currency::fromDouble(100);
    card.MaxSummaV = 10;
    card.PrepareData();
    ASSERT_TRUE(card.pnlCurrency->visible());
    const struct Case {
        double sum, sumV;
        bool accepted;
        const char* box;
    } cases[] = {
        {110, 12, false, "Сумма не должна превышать 100.00\rв валюте: 10"},
        {110, 10, true, ""},
    };
    // The refused case goes first and must write nothing, so the single link counted after the
    // loop can come from the second alone. 12 is above the currency rest of 10; in the second case
    // 10 fits, and the base sum of 110 above 100 does not matter.
    for (const Case& c : cases) {
        boxes.clear();
        // The card is never run modally here, so the result of one case is cleared by hand before
        // the next.
        card.setModalResult(mr::None);
        card.edtSumma->SetValue(c.sum);
        card.edtCurrencySum->SetValue(c.sumV);
        card.BtnOk1Click();
        EXPECT_EQ(card.modalResult() == mr::Ok, c.accepted) << c.sum << " " << c.sumV;
        EXPECT_EQ(boxes.empty() ? "" : boxes.front(), c.box);
    }
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 73"), 1);
    EXPECT_EQ(num("SELECT SummaV FROM PlatByDoc WHERE IdDoc = 73"), 10);
    EXPECT_EQ(num("SELECT IdCurrency FROM Main WHERE IdParentDoc = 73"), 7);
}

TEST_F(PlatFormingTest, AnOrderGetsAPrepaymentLinkAndThePaymentAllocatesNothing) {
    addPosted(74, 1, 100);
    exec("UPDATE Main SET IdMoves = 9, IsInvoice = 1, SummaInvoiceToOpl = 100 WHERE Id = 74");
    exec("UPDATE Type_oper SET TypeKontrAgent = 2 WHERE Id = 1");
    TfrmPlatByDocKart card(*shop);
    ASSERT_TRUE(card.SetDoc(74));
    shop->ReadMoves(9, card.DocMove);
    ASSERT_TRUE(card.DocMove.IsInvoice);
    card.PrepareData();
    ASSERT_TRUE(card.WriteOpl(5, 0, Currency::fromDouble(60), 0, 0, 0, Currency::fromDouble(60), Currency()));
    // The link is marked as a prepayment. The order counts 60 as paid, while both allocation
    // columns of the payment stay 0, unlike the payment of an ordinary document.
    EXPECT_EQ(num("SELECT IsInvoice FROM PlatByDoc WHERE IdPlat = :Id", {{"Id", card.LastIdPlat}}), 1);
    EXPECT_EQ(num("SELECT SummaToOpl1 + SummaToOpl2 FROM Main WHERE Id = :Id", {{"Id", card.LastIdPlat}}), 0);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 74"), 60);
    // SetUp resets other columns of this row but not TypeKontrAgent, so it is put back by hand.
    exec("UPDATE Type_oper SET TypeKontrAgent = NULL WHERE Id = 1");
}

// The order 80 of 1000 is prepaid by 81 (400) and 82 (600, of which 500 went
// elsewhere); the waybill 83 ships half of it.
TEST_F(PlatFormingTest, AWaybillShippingHalfAPrepaidOrderTakesHalfOfEachPrepaymentUpToItsRest) {
    // The counterparty is on side 2 throughout, so SummaToOpl2 is the column in which these
    // payments show what they have allocated.
    const int k = 2;
    addPosted(80, 9, 1000);
    exec("UPDATE Main SET IsInvoice = 1, SummaInvoiceToOpl = 1000 WHERE Id = 80");
    addPosted(81, 2, 400);
    addPosted(82, 2, 600);
    addPosted(87, 1, 500);  // where 500 of the payment 82 went
    addDoc(83, 1);  // a draft waybill first
    exec("UPDATE Main SET Summa = 500 WHERE Id = 83");
    // The share shipped is SummaByInvoice over the order's sum, 500 / 1000 = 1/2. Payment 81 gives
    // half of 400, which is 200. Payment 82 would give 300, but 600 - 500 leaves it 100, so the
    // waybill receives 300 in all.
    exec("UPDATE Doc SET IdDocInvoice = 80, SummaByInvoice = 500, Summa = 500 WHERE IdDoc = 83");
    TShopPlatByDoc& p = shop->Service<TShopPlatByDoc>();
    for (const auto& [plat, sum, to] : {std::tuple{81, 400, 80}, std::tuple{82, 600, 80}, std::tuple{82, 500, 87}}) {
        TPlatLink l;
        l.IdDoc = to;
        l.IdPlat = plat;
        l.Summa = Currency::fromDouble(sum);
        l.TypeKontragent = k;
        // The links to order 80 are prepayments; the one to document 87 is an ordinary payment and
        // uses up 500 of payment 82.
        l.IsInvoice = to == 80 ? 1 : 0;
        std::string refused;
        ASSERT_GT(p.AddLink(l, "test", false, refused), 0);
    }
    // States what payment 82 has already allocated: the 500 of document 87. Its 600 on the order
    // is a prepayment and adds nothing.
    exec("UPDATE Main SET SummaToOpl2 = 500 WHERE Id = 82");
    auto carried = [&](int Plat) {
        return num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdDoc = 83 AND IdPlat = :P AND IdDocInvoice = 80",
                   {{"P", Plat}});
    };
    // Saved twice as a draft: the same links, and the payments allocate
    // nothing to a draft.
    for (int save = 0; save < 2; ++save) {
        // The second run has to leave out the links the first one made. Counting its own 100 as
        // spent, payment 82 would have no rest left and its share would drop to 0; adding afresh
        // would double the links.
        ASSERT_TRUE(p.MovePlatFromInvoice(83, k)) << p.LastError;
        EXPECT_EQ(carried(81), 200);
        EXPECT_EQ(carried(82), 100);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 83"), 300);
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 81"), 0);
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 82"), 500);
    }
    // Posted: the payments count what they pay of it; carried again, nothing
    // adds up and nothing goes below zero.
    exec("UPDATE Main SET Status = 1 WHERE Id = 83");
    // On the first run the links carried as a draft begin to count: payment 81 goes from 0 to 200
    // and payment 82 from 500 to 600. On the second run the waybill's share must not be counted
    // again, or 82 would reach 700, above its own sum.
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(p.MovePlatFromInvoice(83, k)) << p.LastError;
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 81"), 200);
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 82"), 600);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 83"), 300);
        EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 83"), 2);
    }
    // The counterparty stands on side 1 or 2, so 3 is refused.
    EXPECT_FALSE(p.MovePlatFromInvoice(83, 3));
    // A carried link is not spread again.
    const int carriedLink = static_cast<int>(
        num("SELECT MIN(Id) FROM PlatByDoc WHERE IdDoc = 83 AND IdDocInvoice = 80"));
    EXPECT_FALSE(p.SpreadLinkByInvoice(carriedLink, k));
}

// A payment of the order entered on its card is spread over the waybill
// already shipped from it, once.
TEST_F(PlatFormingTest, APaymentOfAnOrderIsSpreadOverItsWaybillsOnce) {
    addPosted(84, 9, 1000);
    exec("UPDATE Main SET IsInvoice = 1, SummaInvoiceToOpl = 1000 WHERE Id = 84");
    addPosted(85, 1, 500);
    // The waybill ships 250 of 1000, a quarter, so of the 400 paid on the order below 100 goes to
    // it. WriteOpl does the spreading itself, without a separate call.
    exec("UPDATE Doc SET IdDocInvoice = 84, SummaByInvoice = 250, Summa = 250 WHERE IdDoc = 85");
    TfrmPlatByDocKart card(*shop);
    ASSERT_TRUE(card.SetDoc(84));
    shop->ReadMoves(9, card.DocMove);
    card.PrepareData();
    ASSERT_TRUE(card.WriteOpl(5, 0, Currency::fromDouble(400), 0, 0, 0, Currency::fromDouble(400), Currency()));
    EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdDoc = 85 AND IdDocInvoice = 84"), 100);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 85"), 100);
    TShopPlatByDoc& p = shop->Service<TShopPlatByDoc>();
    // Linking again must recognise the share already given; a second link would count the same 100
    // twice.
    ASSERT_TRUE(p.RelinkInvoicePlat(84, card.Kind()));
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 85"), 1);
}

TEST_F(PlatFormingTest, ALinkTheDatabaseRefusesLeavesNoPaymentAndTheCardOpen) {
    addPosted(86, 2, 100);
    exec("CREATE EXCEPTION PlatLinkRefused 'refused'");
    // Refuses any new link. The payment and its link have to be stored together or not at all, so
    // a failure here must also undo the payment's row in Main.
    exec("CREATE TRIGGER PlatLinkRefused FOR PlatByDoc BEFORE INSERT AS BEGIN EXCEPTION PlatLinkRefused; END");
    bool stayed = false;
    payFromRegister(2, 86, [&](TfrmPlatByDocKart& card) {
        typeSumAndOk(card, "40");
        stayed = card.modalResult() == mr::None && card.visible();
    });
    // Dropped before the checks, so a failed ASSERT cannot leave later tests unable to link. The
    // trigger goes first because it uses the exception.
    exec("DROP TRIGGER PlatLinkRefused");
    exec("DROP EXCEPTION PlatLinkRefused");
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(boxes.empty());
    // Just the card's own words are looked for, since the text of the database error may follow
    // them.
    EXPECT_NE(boxes.back().find("Ошибка при записи платежного документа"), std::string::npos) << boxes.back();
    EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id <> 86"), 0);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 86"), 0);
}

// A card filled before another workstation paid the document is refused
// when it is confirmed; after that payment the register says the document
// is paid. The payment written first stays alone.
TEST_F(PlatFormingTest, ACardConfirmedAfterAnotherWorkstationPaidTheDocumentIsRefused) {
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "at once" : "one after the other");
        exec("DELETE FROM PlatByDoc");
        // The payments first: they name the document they were formed from.
        exec("DELETE FROM Main WHERE IdParentDoc IS NOT NULL");
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        addPosted(74, 2, 100);
        // Has its own shop, through which it reads the kind and forms the payment, so the first
        // workstation's card learns of it from the database alone.
        SecondWorkstation second(*conn);
        // The other workstation forms the payment of the whole document, as
        // the document service does on posting.
        auto theirsRun = [&] {
            Moves move;
            second.shop.ReadMoves(2, move);
            std::string error;
            EXPECT_TRUE(FormPlatByDoc(second.shop, 74, move, Opers{}, error)) << error;
        };
        boxes.clear();
        if (atOnce) {
            bool stayed = false;
            payFromRegister(2, 74, [&](TfrmPlatByDocKart& card) {
                // Runs while the card is open and still shows 100 to pay. The rest must therefore
                // be checked anew on confirming, or the document would be paid twice, 200 against
                // 100.
                theirsRun();
                typeSumAndOk(card, "100");
                stayed = card.modalResult() == mr::None;
            });
            EXPECT_TRUE(stayed);
            EXPECT_EQ(boxes, std::vector<std::string>{"Ошибка при записи платежного документа: Документ оплачен на "
                                                      "другой рабочей станции"});
        } else {
            // No card is offered for a paid document.
            theirsRun();
            TfrmReestr* w = open(2, {1, 2, 3, 7, 8});
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(74)));
            // No answer is registered for a card here, because the command is expected to stop at
            // the message.
            TPaymentReestrCommands(*w).itemDocIsOplClick();
            w->free();
            EXPECT_EQ(boxes, std::vector<std::string>{"Документ оплачен полностью"});
        }
        // In both orders the one payment left is the other workstation's, and the document is paid
        // exactly once.
        EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id <> 74"), 1);
        EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdDoc = 74"), 100);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 74"), 100);
        // Neither a refused write nor a command that stops early may leave a transaction open on
        // the first connection.
        EXPECT_FALSE(conn->IsGlobalTransaction);
    }
}

}  // namespace
