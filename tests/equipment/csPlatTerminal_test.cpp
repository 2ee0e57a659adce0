// The bank payment terminal over the simulated banks' software, with its
// action rows on a real enterprise database.

#include "equipment/csPlatTerminal.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "equipment/csScaner.h"
#include "platform/devices/BankTerminalSimulators.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qx::devices;

namespace {

// The fixture puts simulated bank software behind the terminal and a shop of its own behind
// MainShop, so a payment runs from Pay down to the database rows with no device. A test sets the
// simulated answers first, makes a terminal through terminal_(), and then reads the simulator's
// trace and the BANKTERMINALACTION and DocAction rows. SetUp replaces three process-wide things,
// the message handler, the driver registrations and MainShop, and TearDown must put each of them
// back, because the replacements point into this object.
class PlatTerminalTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        // The next server or link made is the test's.
        DriverRegistry::instance().setSimulatorsAllowed(true);
        // The factory runs when a terminal asks for its server, so sberResults and sberAnswer have
        // to be set before the operation. The terminal owns the server; sber only watches it and
        // stays null until one is made.
        DriverRegistry::instance().registerSimulator(kSberServerProgId, [this] {
            auto s = std::make_unique<SberServerSimulator>();
            sber = s.get();
            s->Results = sberResults;
            s->Answer = sberAnswer;
            return s;
        });
        DriverRegistry::instance().registerSimulator(kInpasLinkProgId, [this] {
            auto l = std::make_unique<InpasLinkSimulator>();
            inpas = l.get();
            l->Status = inpasStatus;
            l->ReceiptText = "ИНПАС\nОДОБРЕНО";
            return l;
        });
        // Many checks select from these tables without a WHERE, so a row left by an earlier test
        // would be read in place of the new one.
        run("DELETE FROM BANKTERMINALACTION");
        run("DELETE FROM DocAction");
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        user.ComputerName = "KASSA-1";
        shop.SetDatabaseName(MainConnectionName);
        shop.User = &user;
        previousShop = MainShop;
        MainShop = &shop;
    }
    void TearDown() override {
        MainShop = previousShop;
        shop.User = nullptr;
        // The factories registered in SetUp capture this fixture and would outlive it; registering
        // the standard simulators again replaces them.
        RegisterBankTerminalSimulators();
        DriverRegistry::instance().setSimulatorsAllowed(false);
        SetMessageHandler(saved);
    }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only run(), not the
    // test that called it.
    static void run(const std::string& Sql) { ASSERT_TRUE(CommonQuery(MainConnectionName, Sql)) << Sql; }
    static qx::db::Value value(const std::string& Sql) { return SelectOneValue(MainConnectionName, Sql); }
    // The terminal comes back present but not connected: Pay, Refund and the reports are called on
    // it without a SetConnected before them. Models 1 and 3 reach the Sberbank and INPAS
    // simulators; 2 and 7 are used for the cases without an exchange.
    static std::unique_ptr<TcsPlatTerminal> terminal(int Model) {
        auto t = std::make_unique<TcsPlatTerminal>();
        t->Model = Model;
        t->MerchantId = "M-1";
        t->TerminalId = "T-9";
        t->Params.Port = "COM4";
        t->SetPresent(true);
        return t;
    }

    MessageHandler saved;
    std::vector<std::string> boxes;
    TUser user;
    TShop shop;
    TShop* previousShop = nullptr;
    SberServerSimulator* sber = nullptr;
    InpasLinkSimulator* inpas = nullptr;
    // Result codes by function number, so {4002: 4134} makes NFun(4002) answer 4134. With the map
    // left empty, the payment test gets 0.
    std::map<int, int> sberResults;
    // Amounts are in kopecks, as text: "12345" is 123.45.
    std::map<std::string, std::string> sberAnswer = {
        {"Amount", "12345"},     {"AmountClear", "12345"}, {"CardName", "VISA"},       {"TrxDate", "05.03.2026"},
        {"TrxTime", "10:07:00"}, {"TermNum", "00112233"},  {"AuthCode", "AB12"},       {"ClientCard", "4276123456789012"},
        {"Cheque", "СБЕРБАНК\nОПЛАТА 123.45"}};
    // Status the next INPAS link will report: 1 is approved, 16 refused, 17 done offline, while 0
    // and -1 leave the outcome open.
    int inpasStatus = 1;
    // Keeps the terminals alive until the fixture goes. The vector holds pointers, so references
    // taken from terminal_() stay valid when it grows.
    std::vector<std::unique_ptr<TcsPlatTerminal>> made;
    TcsPlatTerminal* terminal_(int Model) {
        made.push_back(terminal(Model));
        return made.back().get();
    }
};

TEST(PlatTerminalCard, MaskingKeepsTheStartAndTheLastDigits) {
    // The mask is the first three characters, twelve stars, then whatever follows the fifteenth
    // character. Sixteen digits therefore keep one at the end and nineteen keep four ("2345"),
    // while "12345" has nothing left after the stars and comes out longer than it was. "12" is too
    // short to mask and stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"4276123456789012", "427************2"}, {"12", "12"}, {"12345", "123************"},
        {"4276123456789012345", "427************2345"}};
    for (auto [card, masked] : cases) EXPECT_EQ(TcsPlatTerminal::MaskCard(card), masked) << card;
    EXPECT_EQ(TcsPlatTerminal::Kopecks(*Currency::parse("123.45")), 12345);
    // 0.015 is 1.5 kopecks and is rounded to 2, not cut to 1.
    EXPECT_EQ(TcsPlatTerminal::Kopecks(*Currency::parse("0.015")), 2);
}

TEST_F(PlatTerminalTest, ACardPaymentOnTheSberbankServerIsRecorded) {
    TcsPlatTerminal& t = *terminal_(1);
    std::string receipt;
    EXPECT_EQ(t.Pay(42, receipt, 0, *Currency::parse("123.45")), 0);
    EXPECT_EQ(receipt, "СБЕРБАНК\nОПЛАТА 123.45");
    // Pay opens the connection for itself and closes it before returning.
    EXPECT_FALSE(t.GetConnected());
    ASSERT_NE(sber, nullptr);
    // The whole conversation in order: the parameters are blanked first, so Amount appears as 0
    // and then as 12345, NFun(4000) makes the payment, and the answers are read before Clear ends
    // the exchange.
    EXPECT_EQ(sber->Trace, (std::vector<std::string>{"SParam(CardType,0)", "SParam(Track2,)", "SParam(Amount,0)",
                                                      "SParam(Cheque,)", "SParam(Amount,12345)", "NFun(4000)",
                                                      "GParamString(Cheque)", "GParamString(AmountClear)",
                                                      "GParamString(Amount)", "GParamString(CardName)",
                                                      "GParamString(TrxDate)", "GParamString(TrxTime)",
                                                      "GParamString(TermNum)", "GParamString(AuthCode)",
                                                      "GParamString(ClientCard)", "Clear"}));
    TReadQuery q;
    q.SetSQLConnection(conn);
    q.SetSQL("SELECT * FROM BANKTERMINALACTION");
    const auto rows = q.OpenRows();
    // The single-value selects below name no row, so they mean something only when there is
    // exactly one.
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(value("SELECT KindOper FROM BANKTERMINALACTION").asInt64(), 1);
    EXPECT_EQ(value("SELECT IdDoc FROM BANKTERMINALACTION").asInt64(), 42);
    EXPECT_EQ(value("SELECT Summa FROM BANKTERMINALACTION").toMoney(), *Currency::parse("123.45"));
    // Summa is the sum asked for, TrmAmount the one the terminal reported: its "12345" kopecks
    // must come back as 123.45.
    EXPECT_EQ(value("SELECT TrmAmount FROM BANKTERMINALACTION").toMoney(), *Currency::parse("123.45"));
    // A successful operation carries no colour; the refused refund in the next test carries
    // "255255000".
    EXPECT_TRUE(value("SELECT RecordColor FROM BANKTERMINALACTION").isNull());
    // The simulator gives the full card number, but only its masked form may reach the table.
    EXPECT_EQ(value("SELECT TrmClientCard FROM BANKTERMINALACTION").asString(), "427************2");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", value("SELECT TrmDateTime FROM BANKTERMINALACTION").asDateTime()),
              "05.03.2026 10:07");
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE IdDoc = 42 AND IdAction = 16").asString(),
              "Оплата картой через платежный терминал");
}

TEST_F(PlatTerminalTest, ARefundWithoutADocumentIsRecordedWithoutAUserAction) {
    // The refund goes through function 4002, so only that one is made to fail.
    sberResults[4002] = 4134;
    sberAnswer["TrxDate"] = "не дата";
    TcsPlatTerminal& t = *terminal_(1);
    std::string receipt;
    const TDateTime before = TDateTime::now();
    // Document 0 means there is no document: the terminal's row is still written, but DocAction
    // gets nothing.
    EXPECT_EQ(t.Refund(0, receipt, 0, Currency(50)), 4134);
    EXPECT_EQ(t.LastCode, 4134);
    EXPECT_EQ(sber->Trace.back(), "NFun(1)");
    // The sign of KindOper tells the outcome: payments are 1 and refunds 2, and a failed operation
    // is stored negative, here -2.
    EXPECT_EQ(value("SELECT KindOper FROM BANKTERMINALACTION").asInt64(), -2);
    EXPECT_EQ(value("SELECT ErrorCode FROM BANKTERMINALACTION").asInt64(), 4134);
    EXPECT_EQ(value("SELECT RecordColor FROM BANKTERMINALACTION").asString(), "255255000");
    // An unreadable transaction date is the moment of writing.
    const TDateTime at = value("SELECT TrmDateTime FROM BANKTERMINALACTION").asDateTime();
    // TDateTime counts days, so 1.0 / 86400 is one second. The allowance lets a stored time
    // without fractions of a second pass.
    EXPECT_GE(at.Value + 1.0 / 86400, before.Value);
    EXPECT_LE(at.Value, TDateTime::now().Value + 1.0 / 86400);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction").asInt64(), 0);
}

TEST_F(PlatTerminalTest, AnInpasRefusal) {
    inpasStatus = 16;
    TcsPlatTerminal& t = *terminal_(3);
    std::string receipt;
    // A refusal returns -1 whatever the status was; the status itself, 16, is found in LastCode
    // and in the row's ErrorCode.
    EXPECT_EQ(t.Pay(12, receipt, 77, Currency(150)), -1);
    EXPECT_EQ(t.LastError, "Отказано");
    EXPECT_EQ(t.LastCode, 16);
    EXPECT_EQ(receipt, "");
    ASSERT_NE(inpas, nullptr);
    ASSERT_EQ(inpas->Request.size(), 9u);
    // The sum travels in kopecks: 150 becomes "15000".
    EXPECT_EQ(inpas->Request[0], "15000");
    EXPECT_EQ(inpas->Request[1], "810");
    EXPECT_EQ(inpas->Request[3], "M-1");
    EXPECT_EQ(inpas->Request[4], "T-9");
    EXPECT_EQ(inpas->Request[5].size(), 14u);
    // Field 7 is the kind of operation: "1" for this payment, "4" for the refund further down.
    EXPECT_EQ(inpas->Request[7], "1");
    // The larger of the two document numbers.
    EXPECT_EQ(inpas->Request[8], "77");
    EXPECT_EQ(inpas->Trace[1], "Connect(127.0.0.1,1025,0)");
    // The leading 4 comes from the port name "COM4" given in terminal().
    EXPECT_EQ(inpas->Trace[2], "SetSerial(4,115200,8,0,0,2)");
    EXPECT_EQ(inpas->Trace.back(), "Close");
    EXPECT_EQ(value("SELECT KindOper FROM BANKTERMINALACTION").asInt64(), -1);
    EXPECT_EQ(value("SELECT ErrorCode FROM BANKTERMINALACTION").asInt64(), 16);
    EXPECT_EQ(value("SELECT TrmAmount FROM BANKTERMINALACTION").toMoney(), Currency(150));

    // The status is handed over only when a link is created, so the refund can succeed only
    // because it makes a new link. From here inpas points to that one.
    inpasStatus = 1;
    EXPECT_EQ(t.Refund(12, receipt, 0, Currency(150)), 0);
    EXPECT_EQ(receipt, "ИНПАС\nОДОБРЕНО");
    // The refusal text of the earlier payment must not survive a later success.
    EXPECT_EQ(t.LastError, "");
    EXPECT_EQ(inpas->Request[7], "4");
}

// What the INPAS terminal answers besides approval and refusal: done offline
// is a charge; an undetermined status or none leaves the operation on
// record as sent, for the cashier to decide.
TEST_F(PlatTerminalTest, AnInpasAnswerThatCannotSayLeavesTheOperationAsSent) {
    TcsPlatTerminal& t = *terminal_(3);
    std::string receipt;
    const struct {
        int status;
        int result;
        bool sent;  // still as sent: code null
    } cases[] = {{17, 0, false}, {0, -1, true}, {-1, -1, true}};
    int id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        inpasStatus = c.status;
        // Each case pays for a document of its own, 21, 22 and 23, so the counts below see only
        // that case's row.
        EXPECT_EQ(t.Pay(++id, receipt, 0, Currency(150)), c.result);
        EXPECT_EQ(t.OutcomeUnknown, c.sent);
        // Still as sent means ErrorCode is null and KindOper is still the positive 1. Status 17
        // settles the row, so the count is 0 there.
        EXPECT_EQ(value("SELECT COUNT(*) FROM BANKTERMINALACTION WHERE IdDoc = " + std::to_string(id) +
                        " AND ErrorCode IS NULL AND KindOper = 1")
                      .asInt64(),
                  c.sent ? 1 : 0);
        // One row per operation whatever the answer, so settling an operation must not add a
        // second row.
        EXPECT_EQ(value("SELECT COUNT(*) FROM BANKTERMINALACTION WHERE IdDoc = " + std::to_string(id)).asInt64(), 1);
    }
}

TEST_F(PlatTerminalTest, TheRecordOfAChargeOutlivesTheReceiptsRollback) {
    TcsPlatTerminal& t = *terminal_(1);
    std::string receipt;
    {
        // Nothing commits this transaction, so leaving the block rolls it back. The money has
        // already been taken by then, so Pay must store its row where this rollback can't reach
        // it.
        OwnGlobalTransaction receiptWork(*conn);
        EXPECT_EQ(t.Pay(42, receipt, 0, Currency(10)), 0);
        // The receipt fails afterwards: its work is rolled back.
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM BANKTERMINALACTION").asInt64(), 1);
}

TEST_F(PlatTerminalTest, ModelsWithoutAnExchange) {
    TcsPlatTerminal& gazprom = *terminal_(2);
    std::string receipt;
    EXPECT_EQ(gazprom.Pay(5, receipt, 0, Currency(10)), 159684);
    EXPECT_EQ(gazprom.Refund(5, receipt, 0, Currency(10)), 159684);
    EXPECT_EQ(gazprom.CurrentReport(receipt), 0);
    // This is the row of the payment, stored as failed. The refund returned the same 159684 but
    // left no row, as the count of 1 below shows.
    EXPECT_EQ(value("SELECT KindOper FROM BANKTERMINALACTION").asInt64(), -1);
    TcsPlatTerminal& other = *terminal_(7);
    EXPECT_EQ(other.Pay(5, receipt, 0, Currency(10)), 159684);
    // One box in all: model 2 fails without a word, while the unknown model 7 names itself.
    EXPECT_EQ(boxes, std::vector<std::string>{"Нет описания действий для платежного терминала с IdModel=7"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM BANKTERMINALACTION").asInt64(), 1);
    other.SetConnected(true);
    EXPECT_EQ(boxes.back(), "Не определена модель платежного терминала");
}

TEST_F(PlatTerminalTest, ReportsAndTheLastReceiptOnTheSberbankServer) {
    TcsPlatTerminal& t = *terminal_(1);
    std::string receipt;
    // The day's report has to open with NFun(0) and close with NFun(1), with the report function
    // 6000 between them.
    EXPECT_EQ(t.ResumeByDay(receipt), 0);
    EXPECT_EQ(sber->Trace.front(), "NFun(0)");
    EXPECT_EQ(sber->Trace[5], "NFun(6000)");
    EXPECT_EQ(sber->Trace.back(), "NFun(1)");
    Currency amount;
    TDateTime date;
    // LastCheque gives the sum and date back through its arguments, turned from the server's text:
    // "12345" into 123.45 and "05.03.2026" into a date.
    EXPECT_EQ(t.LastCheque(amount, date, receipt), 0);
    EXPECT_EQ(amount, *Currency::parse("123.45"));
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", date), "05.03.2026");
}

TEST_F(PlatTerminalTest, ScriptsPayThroughTheWorkstationsTerminal) {
    TcsEquipment equipment;
    equipment.BankTerminal->Model = 1;
    equipment.BankTerminal->SetPresent(true);
    // The script function takes no terminal; it finds the workstation's one through MainShop,
    // which SetUp pointed at this shop.
    shop.Devices = &equipment;
    RegisterBankTerminalScriptFunctions();
    // The global unit is reset after the functions are registered, so that the script is compiled
    // against a unit that has them. The end of the test does the same after removing them.
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    s.setText("var R: Integer; Receipt: String; begin R := BANKTERMINALPAY(42, 123.45, Receipt); end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    // equipment is local to this test while shop belongs to the fixture, so the pointer is dropped
    // before equipment is destroyed.
    shop.Devices = nullptr;
    EXPECT_EQ(s.variable("R").toInt(), 0);
    EXPECT_EQ(s.variable("Receipt").toString(), "СБЕРБАНК\nОПЛАТА 123.45");
    EXPECT_EQ(value("SELECT Summa FROM BANKTERMINALACTION").toMoney(), *Currency::parse("123.45"));
    qx::script::unregisterModuleClass("TBankTerminalFunctions");
    qx::script::resetGlobalUnit();
}

} // namespace
