// The payment of a receipt: the dialog's logic over the payment kinds of a
// real enterprise database, the bank terminal's simulator, the dialog on
// the headless form model and the service around it.

#include "equipment/ShopAskChange.h"
#include "equipment/CashDeskSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "equipment/FrmAskChange.h"
#include "ui/base/EditCtrl.h"
#include "equipment/ShopKKM.h"
#include "equipment/csPlatTerminal.h"
#include "equipment/csDisplay.h"
#include "equipment/csScaner.h"
#include "loyalty/QuaxelBonus.h"
#include "platform/devices/BankTerminalSimulators.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/value/Keys.h"
#include "references/SystemAnyTables.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/PtyPeer.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace qx::devices;

namespace {

// Text must be a valid amount, since the parse result is dereferenced unchecked. Fractions of a
// kopeck such as "985.005" are kept, and the rounding test needs them.
Currency askMoney(const char* Text) { return *Currency::parse(Text); }

// Fixture that joins a shop to the enterprise database, records the message boxes and puts a
// simulated bank server in place. Tests add payment kinds, then work either on the model alone or
// through the shop's payment service with its dialog.
class AskChangeTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            // A nonzero answer is given to every box until the test changes it; 0 leaves each box
            // to its default.
            return answer ? answer : DefaultAnswer(r);
        });
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        settings.DatabaseName = MainConnectionName;
        shop.csCommonSetting = &settings;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        shop.User = &user;
        // The global shop is replaced for the length of a test, and the previous one is kept for
        // TearDown.
        previousShop = MainShop;
        MainShop = &shop;
        ASSERT_TRUE(CreateSystemAnyTables(shop, false));
        // Both tables are emptied because the tests insert fixed ids and count rows per document,
        // so leftovers would break them.
        run("DELETE FROM KKM_PAYLIST");
        run("DELETE FROM BANKTERMINALACTION");
        DriverRegistry::instance().setSimulatorsAllowed(true);
        // Runs for each server object the terminal creates. The size of sber therefore tells how
        // many servers were made, and the results are handed over at that moment, so a refusal has
        // to be set before the operation that should meet it.
        DriverRegistry::instance().registerSimulator(kSberServerProgId, [this] {
            auto s = std::make_unique<SberServerSimulator>();
            s->Answer = {{"AuthCode", "A1"}, {"Amount", "0"}};
            s->Results = results;
            // The pointer does not own the server, which may be gone later; the tests look at the
            // size of the list and not through its pointers.
            sber.push_back(s.get());
            return s;
        });
    }
    void TearDown() override {
        qx::ui::app().responder().clear();
        RegisterBankTerminalSimulators();
        DriverRegistry::instance().setSimulatorsAllowed(false);
        MainShop = previousShop;
        // Equipment is a local variable of some tests and is already destroyed here, so the shop
        // must not keep pointing at it.
        shop.User = nullptr;
        shop.Devices = nullptr;
        SetMessageHandler(saved);
    }
    static void run(const std::string& Sql) { ASSERT_TRUE(CommonQuery(MainConnectionName, Sql)) << Sql; }
    // A payment kind: cash or not, terminal use 0/1/2.
    static void kind(int Id, const char* Code, const char* Name, int Register, bool Cash, int Terminal = 0) {
        // The terminal value picks the way of payment: 0 needs no device, 1 goes through the bank
        // terminal and 2 is a gift certificate. Register is the number that appears after the
        // comma in the resulting pay list.
        run("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, IsLetInputMoney, IsUsePlatTerminal, "
            "Status) VALUES (" +
            std::to_string(Id) + ", '" + Code + "', '" + Name + "', '" + Name + "', " + std::to_string(Register) +
            ", " + (Cash ? "1" : "0") + ", " + std::to_string(Terminal) + ", 0)");
    }
    // Builds a model ready for input. Kind 1 is a sale and 2 a return. An empty List takes all
    // payment kinds, otherwise it names the ids to offer.
    TAskChangeModel model(Currency Sum, int Kind = 1, const char* List = "") {
        TAskChangeModel m;
        m.Shop = &shop;
        m.SummaCheck = Sum;
        m.KindCheck = Kind;
        m.PayList = List;
        // Card charges are written to the fixture's list, so they can be checked apart from the
        // model that made them.
        m.Charges = &charges;
        m.Prepare(false);
        return m;
    }

    MessageHandler saved;
    std::vector<std::string> boxes;
    int answer = 0;
    TGenId gen;
    TcsCommonSetting settings;
    TUser user;
    TShop shop;
    TShop* previousShop = nullptr;
    std::vector<TCardCharge> charges;
    std::vector<SberServerSimulator*> sber;
    std::map<int, int> results;
};

TEST_F(AskChangeTest, ChangeIsGivenFromCashOnly) {
    kind(1, "01", "Наличные", 0, true);
    kind(2, "02", "Карта", 1, false);
    TAskChangeModel cash = model(askMoney("985.00"), 1, "1");
    EXPECT_EQ(cash.Caption, "Оплата (продажа)");
    // With a single kind, the whole amount due is filled in beforehand.
    EXPECT_EQ(cash.Kinds[0].Amount, askMoney("985.00"));
    EXPECT_EQ(cash.Kinds[0].FieldName, "Cash_1");
    cash.Kinds[0].Amount = Currency(1000);
    // The argument is the index of the field just edited; -1 in other tests means that none was.
    cash.CalcSums(0);
    EXPECT_EQ(RubKopText(cash.Change()), "15 р.00 к.");
    EXPECT_FALSE(cash.ChangeIsRed());
    ASSERT_TRUE(cash.Confirm());
    // An entry reads id, register, amount paid, share of the receipt. Of the 1000.00 handed over,
    // 985.00 belongs to the receipt and 15.00 is change.
    EXPECT_EQ(cash.PayListResult, std::vector<std::string>{"1,0=1000.00,985.00"});

    TAskChangeModel card = model(askMoney("985.00"), 1, "2");
    // The same overpayment by card must be refused: change of 15.00 would exceed the cash
    // received, which is 0.00.
    card.Kinds[0].Amount = Currency(1000);
    card.CalcSums(0);
    EXPECT_TRUE(card.ChangeIsRed());
    EXPECT_FALSE(card.Confirm());
    EXPECT_EQ(card.Note, "Сумма сдачи 15.00 не может быть больше суммы наличных 0.00");
    EXPECT_EQ(boxes.back(), card.Note);
}

TEST_F(AskChangeTest, TheLastKindTakesUpTheRest) {
    kind(1, "01", "Наличные", 0, true);
    kind(2, "02", "Карта", 1, false);
    TAskChangeModel m = model(askMoney("985.00"));
    ASSERT_EQ(m.Kinds.size(), 2u);
    m.Kinds[0].Amount = Currency(600);
    m.CalcSums(0);
    // The last kind is set to what is still due: 985 - 600 = 385.
    EXPECT_EQ(m.Kinds[1].Amount, Currency(385));
    // Typing into the last field changes nothing else.
    m.Kinds[1].Amount = Currency(100);
    m.CalcSums(1);
    EXPECT_EQ(m.Kinds[0].Amount, Currency(600));
    EXPECT_EQ(m.Kinds[1].Amount, Currency(100));
    EXPECT_FALSE(m.Confirm());
    // The total of 600 + 100 is short of the receipt, and the refusal names both sums.
    EXPECT_EQ(m.Note, "Сумма от покупателей 700.00 не может быть меньше суммы по чеку 985.00");
}

TEST_F(AskChangeTest, AKopeckDecides) {
    kind(1, "01", "Наличные", 0, true);
    // Both sides are rounded to kopecks before they are compared. A due sum of 985.004 becomes
    // 985.00 and is covered by 985.00, but 985.005 becomes 985.01 and is not. A payment of 984.999
    // counts as 985.00.
    const struct Case {
        const char* paid;
        bool accepted;
        const char* due;
        const char* payList; // the receipt's share in it is the tape's total
        const char* change;
    } cases[] = {{"985.00", true, "985.00", "1,0=985.00,985.00", "0 р.00 к."},
                 {"984.99", false, "985.00", "", ""},
                 {"985.00", true, "985.004", "1,0=985.00,985.00", "0 р.00 к."},
                 {"985.00", false, "985.005", "", ""},
                 {"985.01", true, "985.005", "1,0=985.01,985.01", "0 р.00 к."},
                 {"984.999", true, "985.00", "1,0=985.00,985.00", "0 р.00 к."},
                 {"1000.00", true, "985.005", "1,0=1000.00,985.01", "14 р.99 к."}};
    for (const Case& c : cases) {
        // Half a kopeck short of the receipt is a kopeck short on the tape.
        TAskChangeModel m = model(askMoney(c.due));
        m.Kinds[0].Amount = askMoney(c.paid);
        m.CalcSums(-1);
        EXPECT_EQ(m.Confirm(), c.accepted) << c.paid << " for " << c.due;
        // A refused payment has no change or pay list to compare.
        if (!c.accepted) continue;
        EXPECT_EQ(RubKopText(m.Change()), c.change) << c.paid << " for " << c.due;
        ASSERT_EQ(m.PayListResult.size(), 1u);
        EXPECT_EQ(m.PayListResult[0], c.payList) << c.paid << " for " << c.due;
    }
}

TEST_F(AskChangeTest, ANegativeAmountOfAKindIsRefused) {
    kind(1, "01", "Наличные", 0, true);
    kind(2, "02", "Карта", 1, false);
    TAskChangeModel m = model(askMoney("985.00"));
    // What a script before the input may leave: the total right, one kind
    // below zero.
    m.Kinds[0].Amount = Currency(1100);
    m.Kinds[1].Amount = -Currency(115);
    // With -1 the last field is not recalculated, so the negative amount set by the test survives
    // until Confirm.
    m.CalcSums(-1);
    // 1100 - 115 is exactly 985, so a check of the total alone would accept this. Each kind has to
    // be checked by itself.
    EXPECT_FALSE(m.Confirm());
    EXPECT_EQ(m.Note, "Сумма оплаты \"Карта\" -115.00 не может быть отрицательной");
    EXPECT_TRUE(m.PayListResult.empty());
}

TEST_F(AskChangeTest, ReturnsGiveNoChange) {
    kind(1, "01", "Наличные", 0, true);
    kind(2, "02", "Карта", 1, false);
    TAskChangeModel two = model(Currency(100), 2);
    EXPECT_EQ(two.Caption, "Оплата (возврат)");
    EXPECT_FALSE(two.ShowSaleRows);
    EXPECT_TRUE(two.NeedDialog);
    // Cash is overpaid by 20, which a sale would accept with change. A return refuses it whatever
    // the kind.
    two.Kinds[0].Amount = Currency(120);
    two.CalcSums(-1);
    EXPECT_FALSE(two.Confirm());
    EXPECT_EQ(two.Note, "По чеку возврат не может быть сдачи");
    // One kind: no dialog unless the setting asks for it; its field read-only.
    TAskChangeModel one = model(Currency(100), 2, "1");
    // A single kind leaves nothing to choose, so the whole sum goes to it.
    EXPECT_FALSE(one.NeedDialog);
    EXPECT_TRUE(one.Kinds[0].ReadOnly);
    TShopAskChange& pay = shop.Service<TShop_KKM>().AskChange();
    // The service object is shared through the shop, so it is cleared before a new payment is
    // filled in.
    pay.Clear();
    pay.SummaCheck = Currency(100);
    pay.KindCheck = 2;
    pay.PayList = "1";
    // No answer to a dialog is prepared here: Execute has to finish by itself.
    EXPECT_TRUE(pay.Execute());
    EXPECT_EQ(pay.PayListResult, std::vector<std::string>{"1,0=100.00,100.00"});
    // The result is also published as a report variable, with a semicolon after each entry.
    EXPECT_EQ(ReportVariables().Get("KKM_PayList").asString(), "1,0=100.00,100.00;");
    shop.Service<TCashDeskSettings>().IsHideAskChangeinReturn = true;
    TAskChangeModel shown = model(Currency(100), 2, "1");
    shop.Service<TCashDeskSettings>().IsHideAskChangeinReturn = false;
    // In spite of its name, this field set to true makes Prepare ask for the dialog: the same
    // return with one kind needed none above.
    shown.HideDialogInReturn = true;
    shown.Prepare(false);
    EXPECT_TRUE(shown.NeedDialog);
}

TEST_F(AskChangeTest, NoKindsNoPayment) {
    // SetUp has emptied the table of kinds, so there is nothing to offer and OK stays disabled.
    TAskChangeModel m = model(Currency(10));
    EXPECT_EQ(m.Note, "Не заданы виды оплат");
    EXPECT_FALSE(m.OkEnabled);
    kind(1, "01", "Наличные", 0, true);
    // Kinds do exist now, but the list names id 7, which is not among them. The result is the same
    // as with an empty table.
    TAskChangeModel other = model(Currency(10), 1, "7");
    EXPECT_EQ(other.Note, "Не заданы виды оплат");
}

TEST_F(AskChangeTest, ChangeComesFromTheCashKindsInOrder) {
    kind(1, "01", "Карта", 1, false);
    kind(2, "02", "Наличные", 0, true);
    kind(3, "03", "Талон", 2, false);
    TAskChangeModel m = model(Currency(1000));
    m.Kinds[0].Amount = Currency(500);
    m.Kinds[1].Amount = Currency(700);
    m.Kinds[2].Amount = {};
    // 500 + 700 + 0 is 1200 against a receipt of 1000, so 200 is change.
    m.CalcSums(-1);
    ASSERT_TRUE(m.Confirm());
    // The change is taken off the cash entry alone: 700 paid counts as 500. The shares then add up
    // to the receipt, 500 + 500 + 0, and a kind with nothing paid still gets its entry.
    EXPECT_EQ(m.PayListResult,
              (std::vector<std::string>{"1,1=500.00,500.00", "2,0=700.00,500.00", "3,2=0.00,0.00"}));
}

TEST_F(AskChangeTest, APayListWithoutADialog) {
    kind(5, "05", "Карта", 1, false);
    TShopAskChange pay(shop);
    pay.SummaCheck = askMoney("123.40");
    // A bare id gets the whole sum, and its register number is looked up in the table.
    pay.PayList = "5";
    pay.FillPayList();
    EXPECT_EQ(pay.PayListResult, std::vector<std::string>{"5,1=123.40,123.40"});
    // A list that already holds amounts is split at the semicolons and taken as it is. Kind 1 is
    // not even in the table in this test.
    pay.PayList = "5,1=100.00,100.00;1,0=23.40,23.40";
    pay.FillPayList();
    EXPECT_EQ(pay.PayListResult, (std::vector<std::string>{"5,1=100.00,100.00", "1,0=23.40,23.40"}));
    pay.PayList = "";
    // An empty list must clear the result of the previous call, or the old payment would be used
    // again.
    pay.FillPayList();
    EXPECT_TRUE(pay.PayListResult.empty());
    EXPECT_EQ(boxes.back(), "Не задан список видов оплат для ККМ");
}

TEST_F(AskChangeTest, TheCardIsChargedOnceAndGivenBackWhenALaterStepFails) {
    kind(1, "01", "Карта", 1, false, 1);
    kind(2, "02", "Сертификат", 2, false, 2);
    TcsPlatTerminal terminal;
    terminal.Model = 1;
    terminal.SetPresent(true);
    TcsQuaxelSaleCert certificates;
    // Earlier a payment and its refund of 1000: nothing left to ask about.
    run("INSERT INTO BANKTERMINALACTION (Id, IdDoc, KindOper, Summa, ErrorCode) VALUES (1001, 77, 1, 1000, 0)");
    run("INSERT INTO BANKTERMINALACTION (Id, IdDoc, KindOper, Summa, ErrorCode) VALUES (1002, 77, 2, 1000, 0)");
    TAskChangeModel m = model(Currency(300));
    m.IdDoc = 77;
    m.Terminal = &terminal;
    m.SaleCert = &certificates;
    m.Kinds[0].Amount = Currency(200);
    m.Kinds[1].Amount = Currency(100);
    m.CalcSums(-1);
    boxes.clear();
    // The card is charged first and the certificate fails afterwards, so the charge has to be
    // undone before Confirm returns.
    EXPECT_FALSE(m.Confirm());
    EXPECT_EQ(m.Note, "Не прошла оплата подарочным сертификатом");
    EXPECT_FALSE(m.IsPaid);
    // The terminal's record: the charge, then its refund.
    EXPECT_EQ(sber.size(), 2u);
    EXPECT_TRUE(charges.empty());
    TReadQuery q;
    q.SetSQLConnection(conn);
    // The limit on Id leaves out the rows the test inserted. What remains has to be 1, the
    // payment, followed by 2, the refund.
    q.SetSQL("SELECT KindOper FROM BANKTERMINALACTION WHERE IdDoc = 77 AND Id < 1000 ORDER BY Id");
    std::vector<int64_t> operations;
    for (const auto& row : q.OpenRows().Rows) operations.push_back(row[0].asInt64());
    EXPECT_EQ(operations, (std::vector<int64_t>{1, 2}));

    // Now the document holds a payment: the cashier is asked, "Нет" stops.
    run("INSERT INTO BANKTERMINALACTION (Id, IdDoc, KindOper, Summa, ErrorCode) VALUES (1090, 77, 1, 300, 0)");
    sber.clear();
    answer = 2;
    m.CertificateKinds.clear();
    EXPECT_FALSE(m.Confirm());
    EXPECT_EQ(boxes.back(), "По этому документу уже проведена оплата через платежный терминал\r\nВы хотите "
                            "провести платеж повторно?");
    // The question comes before any server is made, so a refusal costs no contact with the bank.
    EXPECT_TRUE(sber.empty());
    EXPECT_EQ(m.Note, "Не прошла оплата по банковскому терминалу");
}

// A terminal's server that counts the charges it makes; with Lose its link
// fails after it took the card: the charge is made, its answer never comes.
class CountingSberServer : public SberServerSimulator {
public:
    int* Charged = nullptr;
    bool Lose = false;
    Variant call(std::string_view Method, std::vector<Variant>& Args) override {
        // The base class runs first, so the operation is complete before it is counted and before
        // the link is lost.
        Variant result = SberServerSimulator::call(Method, Args);
        // Other methods and other operation codes, such as the refund's 4002, pass through
        // uncounted.
        if (Method == "NFun" && !Args.empty() && Args[0].asIntOr(0) == 4000) {
            ++*Charged;
            if (Lose) throw std::runtime_error("Нет связи с сервером терминала");
        }
        return result;
    }
};

// A card payment whose answer never came is on record as sent: the next
// payment of the document asks the cashier, who checks the terminal's slip.
// No answer (the default) charges nothing; "прошла" takes it as this
// payment without a second charge; "не прошла" records it so and charges.
TEST_F(AskChangeTest, ACardPaymentWhoseAnswerWasLostIsNotChargedAgainUnasked) {
    kind(1, "01", "Карта", 1, false, 1);
    // The next server made for a payment loses its answer.
    bool lose = false;
    int made = 0;
    DriverRegistry::instance().registerSimulator(kSberServerProgId, [&lose, &made] {
        auto s = std::make_unique<CountingSberServer>();
        // The flag is used up by the first server made after it was set, so a repeated payment
        // meets a working link.
        s->Lose = std::exchange(lose, false);
        s->Charged = &made;
        s->Answer = {{"AuthCode", "A1"}, {"Amount", "0"}};
        return s;
    });
    TcsPlatTerminal terminal;
    terminal.Model = 1;
    terminal.SetPresent(true);
    terminal.SetConnected(false);
    auto codes = [](int IdDoc) {
        TReadQuery q;
        q.SetSQLConnection(conn);
        // A row without an error code was sent but never answered; 99 makes it visible in the list
        // of codes.
        q.SetSQL("SELECT COALESCE(ErrorCode, 99) FROM BANKTERMINALACTION WHERE IdDoc = " + std::to_string(IdDoc) +
                 " ORDER BY Id");
        std::vector<int64_t> out;
        for (const auto& row : q.OpenRows().Rows) out.push_back(row[0].asInt64());
        return out;
    };
    // The order of the cases matters. The second goes on with document 78, which the first leaves
    // unanswered, while the third starts document 80 and goes through the lost answer itself.
    const struct {
        const char* name;
        int idDoc;
        int answer;  // 1 прошла, 2 не прошла, 0 nobody
        bool confirmed;
        int charges;  // made in all
        std::vector<int64_t> codes;  // 99: still as sent
    } cases[] = {
        {"nobody answers", 78, 0, false, 1, {99}},
        {"it went through", 78, 1, true, 1, {0}},
        {"it did not", 80, 2, true, 2, {-1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made = 0;
        charges.clear();
        TAskChangeModel m = model(Currency(300));
        m.IdDoc = c.idDoc;
        m.Terminal = &terminal;
        m.Kinds[0].Amount = Currency(300);
        m.CalcSums(-1);
        // A document without records first has to lose an answer. One that has a record brings the
        // open question from the case before.
        if (codes(c.idDoc).empty()) {
            lose = true;
            // The loss reaches the caller as an exception, yet the row checked below must already
            // be stored. It is the one trace by which the next attempt knows of the charge.
            EXPECT_THROW(m.Confirm(), std::runtime_error);
            // The link to the terminal's server is made anew (as after a restart).
            terminal.SetConnected(false);
            EXPECT_EQ(codes(c.idDoc), std::vector<int64_t>{99});
        } else {
            // The counter was reset for this case, so the charge made in the earlier one is added
            // back to keep the total per document.
            ++made;  // the lost one, charged before
        }
        boxes.clear();
        // Set after the lost payment, so that it serves the question about that payment.
        answer = c.answer;
        EXPECT_EQ(m.Confirm(), c.confirmed);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front(), "По этому документу отправлена операция через платежный терминал на сумму 300.00, "
                                 "ответ терминала не получен. Проверьте по чеку терминала и в банке, прошла ли она.");
        // "прошла" leaves the count at 1, while "не прошла" leads to a second charge and makes it
        // 2.
        EXPECT_EQ(made, c.charges);
        // The open row gets its outcome: 0 when the cashier says it went through, -1 when not. In
        // the latter case the new charge adds a row with 0.
        EXPECT_EQ(codes(c.idDoc), c.codes);
        if (c.answer == 1) {
            // A payment accepted on the cashier's word is kept among the charges too, so it can be
            // given back if the receipt fails.
            ASSERT_FALSE(charges.empty());
            EXPECT_EQ(charges.back().Amount, Currency(300));
        }
    }
}

// A return's refund that went through is asked of before the card is
// refunded a second time.
TEST_F(AskChangeTest, AReturnRefundedOnceIsAskedOfBeforeASecondRefund) {
    kind(1, "01", "Карта", 1, false, 1);
    TcsPlatTerminal terminal;
    terminal.Model = 1;
    terminal.SetPresent(true);
    TAskChangeModel m = model(Currency(120), 2);
    m.IdDoc = 79;
    m.Terminal = &terminal;
    m.Kinds[0].Amount = Currency(120);
    m.CalcSums(-1);
    // The first refund finds no earlier operation on document 79 and runs without a question.
    ASSERT_TRUE(m.Confirm());
    ASSERT_EQ(sber.size(), 1u);
    boxes.clear();
    answer = 2;
    EXPECT_FALSE(m.Confirm());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "По этому документу уже проведен возврат через платежный терминал\r\nВы хотите провести "
                             "возврат повторно?");
    // Still one server: the cashier's refusal stopped the second refund before the terminal was
    // used.
    EXPECT_EQ(sber.size(), 1u);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM BANKTERMINALACTION WHERE IdDoc = 79 AND "
                                                  "KindOper = 2 AND ErrorCode = 0")
                  .asInt64(),
              1);
}

TEST_F(AskChangeTest, AFailedReceiptGivesTheCardChargeBack) {
    kind(1, "01", "Карта", 1, false, 1);
    TcsEquipment equipment;
    equipment.BankTerminal->Model = 1;
    equipment.BankTerminal->SetPresent(true);
    // The service finds the terminal through the shop's equipment, where the model tests set it
    // directly.
    shop.Devices = &equipment;
    TShopAskChange& pay = shop.Service<TShop_KKM>().AskChange();
    pay.Clear();
    pay.IdDoc = 15;
    pay.SummaCheck = Currency(50);
    pay.KindCheck = 1;
    pay.PayList = "1";
    // Ctrl+Enter confirms.
    qx::ui::app().responder().whenShown("frmAskChange").key(qx::ui::vk::Return, qx::ui::shift::Ctrl);
    ASSERT_TRUE(pay.Execute());
    ASSERT_EQ(pay.CardCharges().size(), 1u);
    EXPECT_EQ(pay.CardCharges()[0].AuthCode, "A1");
    // The receipt failed: the charge goes back; a refund the bank refuses
    // is left to the cashier.
    results[4002] = 12;
    pay.ReverseCardPayments();
    EXPECT_EQ(boxes.back(), "Верните оплату по карте вручную: 50.00, код авторизации A1");
    // The charge is dropped from the list even though the bank refused. It is now the cashier's
    // task, and a second call would not try it again.
    EXPECT_TRUE(pay.CardCharges().empty());
    // A refused operation is recorded under its negative code: -2 for a refund that failed.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM BANKTERMINALACTION WHERE IdDoc = 15 AND "
                                                  "KindOper = -2").asInt64(),
              1);
}

// What was set aside for a receipt of unknown end goes back alone: the
// payment in hand for the receipt being printed stays.
TEST_F(AskChangeTest, WhatWasSetAsideGoesBackAndThePaymentInHandStays) {
    TShopAskChange& pay = shop.Service<TShop_KKM>().AskChange();
    pay.RestoreCardCharges({{21, Currency(3), "B1"}});
    // Taking the charges empties the payment in hand, which makes room for the next receipt's
    // charge while B1 waits in the set-aside object.
    TSetAsidePayments aside = pay.TakeCardCharges();
    pay.RestoreCardCharges({{22, Currency(5), "A1"}});
    boxes.clear();
    pay.GiveBack(std::move(aside));
    // No terminal is set up in this test, so the return ends in the request to the cashier. One
    // box, for B1, shows that A1 was not touched.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Верните оплату по карте вручную: 3.00, код авторизации B1"}));
    ASSERT_EQ(pay.CardCharges().size(), 1u);
    EXPECT_EQ(pay.CardCharges()[0].AuthCode, "A1");
}

TEST_F(AskChangeTest, TheDialogTakesKeysAndLeavesTheChangeWindow) {
    kind(1, "01", "Наличные", 0, true);
    kind(2, "02", "Карта", 1, false);
    TShopAskChange& pay = shop.Service<TShop_KKM>().AskChange();
    pay.Clear();
    pay.SummaCheck = askMoney("985.00");
    pay.KindCheck = 1;
    pay.HideChangeWindow = false;
    // 1000 typed into the cash field over what it holds, then OK.
    qx::ui::app().responder().whenShown("frmAskChange").action([](qx::ui::Form& f) {
        auto& form = dynamic_cast<TfrmAskChange&>(f);
        EXPECT_EQ(form.caption(), "Оплата (продажа)");
        // The second field stays at zero, and the pay list below shows it as an entry of 0.00.
        form.Field(0)->SetValue(1000);
        form.Confirm();
    });
    ASSERT_TRUE(pay.Execute());
    // The flag was false before the payment, and Execute sets it again, so a wish to see the
    // change window holds for one payment.
    EXPECT_TRUE(pay.HideChangeWindow);
    EXPECT_EQ(pay.PayListResult, (std::vector<std::string>{"1,0=1000.00,985.00", "2,1=0.00,0.00"}));
    // The form outlives Execute and remains on screen with the change, but without its OK button,
    // as there is nothing left to confirm.
    TfrmAskChange* form = pay.PayForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->visible());
    EXPECT_FALSE(form->BtnOk->visible());
    EXPECT_EQ(form->lblChange->caption(), "15 р.00 к.");
    // The next payment closes it first; a script's note of two lines is
    // two lines high.
    shop.SetConst("KKMAskChange_Prim", Variant(std::string("Внимание\rакция")));
    qx::ui::app().responder().whenShown("frmAskChange").action([](qx::ui::Form& f) {
        auto& form = dynamic_cast<TfrmAskChange&>(f);
        EXPECT_EQ(form.pnlPrim->height(), 96);
    }).key(qx::ui::vk::Escape);
    EXPECT_FALSE(pay.Execute());
    EXPECT_TRUE(pay.HideChangeWindow);
    // The constant is removed so that the note does not appear in a later payment.
    shop.ClearConst("KKMAskChange_Prim");
}

} // namespace

namespace {

// Closing the payment window gives the customer display back its idle
// texts: cleared first, then the two free-desk lines.
TEST_F(AskChangeTest, ClosingThePaymentClearsTheDisplayToItsIdleLines) {
    kind(1, "01", "Наличные", 0, true);
    TCashDeskSettings& desk = shop.Service<TCashDeskSettings>();
    desk.KPM_FreeDisplayText1 = "Касса";
    desk.KPM_FreeDisplayText2 = "Добро пожаловать";
    const std::string line1 = "\x1b\x51\x41" + qx::os::utf8ToCp866("Касса") + "\r";
    const std::string line2 = "\x1b\x51\x42" + qx::os::utf8ToCp866("Добро пожаловать") + "\r";
    // The idle lines are expected twice, first after the opening 1B 40 and again after 1B 40 0C,
    // with nothing in between. Text goes out in CP866, each line ending in CR.
    const std::string bytes = "\x1b\x40" + line1 + line2 + "\x1b\x40\x0c" + line1 + line2;
    qx::test::PtyPeer peer;
    peer.expect(bytes);
    peer.start();
    TcsEquipment equipment;
    // The settings, model and port are given before SetPresent turns the display on, because the
    // idle texts and the device come from them.
    equipment.Display->Settings = &desk;
    equipment.Display->Model = 0;
    equipment.Display->Params.Port = peer.device();
    equipment.Display->SetPresent(true);
    shop.Devices = &equipment;
    TShopAskChange& pay = shop.Service<TShop_KKM>().AskChange();
    pay.Clear();
    pay.SummaCheck = Currency(100);
    pay.KindCheck = 1;
    // Escape cancels the payment, and the display has to return to its idle lines in this case as
    // well.
    qx::ui::app().responder().whenShown("frmAskChange").key(qx::ui::vk::Escape);
    EXPECT_FALSE(pay.Execute());
    equipment.Display->SetPresent(false);
    EXPECT_TRUE(peer.finish(3000)) << peer.failure();
    // The comparison covers the whole stream, so extra bytes after the expected ones are caught
    // too.
    EXPECT_EQ(peer.received(), bytes);
}

} // namespace
