// Printing queued jobs: receipts on a simulated register, kitchen orders on
// a network ESC/POS printer of ours, and the payments of a receipt.

#include "equipment/RstPrintJob.h"

#include "equipment/CommonMethodsRegister.h"
#include "equipment/KkmReceiptState.h"
#include "support/LoopbackPeer.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "equipment/PrintCheckQueue.h"
#include "equipment/PrintQueueSchema.h"
#include "equipment/ShopKKM.h"
#include "equipment/csCash.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/devices/qxCitizenPrinter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "references/AnyTableRecords.h"
#include "references/SystemAnyTables.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/EscPosNetPrinter.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

using qx::devices::DriverRegistry;
using qx::test::EscPosNetPrinter;

namespace {

TEST(RstPrintJobPayments, TheReceiptsPaymentsFromAmountMoneyAndPayRows) {
    // The input is the document's amount, the receipt kind, the money handed over and the payment
    // rows as pairs of kind and sum. The expected payments read "kind=sum", with 0 for cash.
    struct Case {
        const char* name;
        int amount, kind, money;
        std::vector<std::pair<int, Currency>> rows;
        int total, resultKind;
        std::vector<std::string> payments;
    } cases[] = {
        {"a return", -150, 1, 0, {}, 150, 2, {"0=150.00"}},
        {"two kinds and change", 150, 1, 200, {{0, Currency(100)}, {1, Currency(50)}}, 150, 1, {"0=150.00", "1=50.00"}},
        {"cash above the sum", 150, 1, 200, {}, 150, 1, {"0=200.00"}},
        {"cash below the sum", 150, 1, 100, {}, 150, 1, {"0=150.00"}},
        {"card only with change", 100, 1, 120, {{1, Currency(100)}}, 100, 1, {"1=100.00", "0=20.00"}},
    };
    for (const Case& c : cases) {
        // Change is added to cash. For 150 paid as 100 cash and 50 by card with 200 handed over,
        // the 50 of change makes cash 150. With a card alone, 100 against 120 gives an extra cash
        // entry of 20. Money below the sum is ignored: 100 against 150 still gives 150.
        const TRstReceipt r = RstReceiptPayments(Currency(c.amount), c.kind, Currency(c.money), c.rows);
        EXPECT_EQ(r.Amount, Currency(c.total)) << c.name;
        // A negative amount turns the receipt into a return: -150 with kind 1 becomes 150 with
        // kind 2.
        EXPECT_EQ(r.Kind, c.resultKind) << c.name;
        EXPECT_EQ(r.Payments, c.payments) << c.name;
    }
    // Translates a printer's model into the register kind that TcsCash::SetKind takes. The numbers
    // are two separate scales: model 6 is kind 3, while model 13 is kind 6.
    EXPECT_EQ(RstRegisterKind(6), 3);
    EXPECT_EQ(RstRegisterKind(13), 6);
    EXPECT_EQ(RstRegisterKind(3), 4);
}

// Gives the tests a database with one station, WS-A, and registers played by simulators. A typical
// test queues jobs with job(), runs a print server over them and reads the outcome with
// jobState().
class RstPrintJobTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        // The handler answers Cancel to whatever is asked. Tests that expect a refusal, such as
        // the deletion of a printer, rely on this answer as well.
        saved = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 2;  // Cancel: the server stays on
        });
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        settings.DatabaseName = MainConnectionName;
        shop.csCommonSetting = &settings;
        ASSERT_TRUE(CreateSystemAnyTables(shop, false));
        CreatePrintQueueTables(db->attachment());
        // Queue items go before their queue and printers before stations. Main and KKM_PAYLIST are
        // not emptied here, which is why the tests below use document and payment ids that do not
        // repeat.
        for (const char* sql : {"DELETE FROM RESTAURANT_PRINTQUEUEITEMS", "DELETE FROM RESTAURANT_PRINTQUEUE",
                                "DELETE FROM RESTAURANT_PRINTERS", "DELETE FROM RESTAURANT_STATIONS"})
            run(sql);
        run("INSERT INTO RESTAURANT_STATIONS (Id, Name, Computername) VALUES (1, 'Зал', 'WS-A')");
        qx::devices::RegisterFiscalDriverSimulators();
        DriverRegistry::instance().setSimulatorsAllowed(true);
    }
    void TearDown() override {
        // The permission for simulators is global, so it is taken back and tests elsewhere do not
        // get one by accident.
        DriverRegistry::instance().setSimulatorsAllowed(false);
        SetMessageHandler(saved);
    }
    static void run(const std::string& Sql, const TSqlParamValues& Params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, Sql, Params)) << Sql;
    }
    // Puts a job into the queue as waiting: status 0 and no DateEnd. A line is a pair of command
    // and text, idMain is 0 when there is no document, and a negative summa stands for a return.
    static int job(int printer, Currency summa, Currency money, int idMain,
                   const std::vector<std::pair<int, std::string>>& lines) {
        // Static, so ids go on rising from 101 through the whole run, and a job left by an earlier
        // test cannot share an id with a new one.
        static int next = 100;
        const int id = ++next;
        run("INSERT INTO RESTAURANT_PRINTQUEUE (Id, IdPrinter, IdMain, DateBegin, Status, SummaKKM, SummaMoney, KindCheck) "
            "VALUES (:Id, :P, :M, :D, 0, :S, :Money, 1)",
            {{"Id", id}, {"P", printer}, {"M", idMain}, {"D", TDateTime::now()}, {"S", summa}, {"Money", money}});
        static int item = 1000;
        // Item ids rise in the order of the lines, so reading the items by Id gives the text back
        // in the order it was passed.
        for (const auto& [command, line] : lines)
            run("INSERT INTO RESTAURANT_PRINTQUEUEITEMS (Id, IdPrintQueue, Command, Line) VALUES (:Id, :Q, :C, :L)",
                {{"Id", ++item}, {"Q", id}, {"C", command}, {"L", line}});
        return id;
    }
    // Joins the status with whether DateEnd is set. "0/done" is printed, "0/pending" waits for the
    // next pass, "1/pending" is held for the operator and "-1/done" is given up.
    static std::string jobState(int id) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT coalesce(Status, 0) AS S, DateEnd FROM RESTAURANT_PRINTQUEUE WHERE Id = :Id",
                                           {{"Id", id}});
        return std::to_string(r.Field(0, "S").asInt64()) + (r.Field(0, "DATEEND").isNull() ? "/pending" : "/done");
    }
    // A register of the kind on its simulator for the server.
    static std::unique_ptr<TcsCash> simulatedRegister(int kind) {
        // Builds a connected register in queue mode. The kind is set before the register is marked
        // present and connected, and the tests then find the simulator in its Driver member.
        auto cash = std::make_unique<TcsCash>();
        cash->IsQueueMode = true;
        cash->CasherPassword = "1";
        cash->SetKind(kind);
        cash->KindName = "Касса";
        cash->SetPresent(true);
        cash->SetConnected(true);
        return cash;
    }

    TShop shop;
    TGenId gen;
    TcsCommonSetting settings;
    std::vector<std::string> boxes;
    MessageHandler saved;
};

TEST_F(RstPrintJobTest, AReceiptIsPaidByTheDocumentsPaymentsAndTheDocumentMarked) {
    // Model 12 goes with register kind 6, the kind given to simulatedRegister below.
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (5, 'Касса', 1, 1, 12)");
    // KindOfPayKKM is the payment number on the register, 0 for cash and 1 for the card. It
    // differs from the row's Id, which is what the document's payments refer to.
    run("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM) VALUES (1, '1', 'Наличные', 'Нал', 0)");
    run("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM) VALUES (2, '2', 'Карта', 'Карта', 1)");
    run("INSERT INTO Main (Id) VALUES (900)");
    // The document is paid with 100 in cash and 50 by card, 150 together, the same amount as the
    // queued job.
    run("INSERT INTO main_kkmpaylist (Id, IdMain, IdPay, Summa) VALUES (gen_id(MAIN_KKMPAYLIST, 1), 900, 1, 100)");
    run("INSERT INTO main_kkmpaylist (Id, IdMain, IdPay, Summa) VALUES (gen_id(MAIN_KKMPAYLIST, 1), 900, 2, 50)");
    const int sale = job(5, Currency(150), Currency(200), 900, {{64, "Счет № 5"}});
    // A return without a document: the amount is negative, no money is handed over and idMain is
    // 0, so there is nothing to mark afterwards.
    const int back = job(5, Currency(-150), Currency(), 0, {{64, "Возврат"}});
    TRstPrintThread server(db->params(), "WS-A", {});
    ASSERT_TRUE(server.Setup());
    server.Cash = simulatedRegister(6);
    // The reference points into the register that the server now owns and is valid as long as the
    // server keeps it. A driver of another class would make the cast throw instead of giving null.
    auto& driver = dynamic_cast<qx::devices::FiscalDriverSimulator&>(*server.Cash->Driver);
    // The print function is a global hook. It is in place only around the pass and is taken out
    // again, so a server in another test does not print through it.
    SetPrintJobPrinter(PrintRstJob);
    server.RunPass();
    SetPrintJobPrinter({});
    EXPECT_EQ(jobState(sale), "0/done");
    EXPECT_EQ(jobState(back), "0/done");
    std::string tape;
    for (const auto& line : driver.Tape) tape += line + "\n";
    // The return is registered as a single line with quantity 1 and the amount made positive,
    // 1*150.00.
    EXPECT_NE(tape.find("возврат  1*150.00"), std::string::npos) << tape;
    std::string trace;
    for (const auto& line : driver.Trace) trace += line + "\n";
    EXPECT_NE(trace.find("150"), std::string::npos) << trace;
    const TSelectedRows m = SelectRows(MainConnectionName, "SELECT ISKKM, KKM_POK, DATETIME_KKM FROM Main WHERE Id = 900", {});
    // The document counts as printed when ISKKM is 1 and the time of the receipt is filled in.
    EXPECT_EQ(m.Field(0, "ISKKM").asInt64(), 1);
    EXPECT_FALSE(m.Field(0, "DATETIME_KKM").isNull());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(RstPrintJobTest, AReceiptTheRegisterRefusesForGoodIsGivenUp) {
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (6, 'Касса', 1, 1, 12)");
    const int refused = job(6, Currency(10), Currency(10), 0, {{64, "Чек"}});
    TRstPrintThread server(db->params(), "WS-A", {});
    ASSERT_TRUE(server.Setup());
    server.Cash = simulatedRegister(6);
    auto& driver = dynamic_cast<qx::devices::FiscalDriverSimulator&>(*server.Cash->Driver);
    // The closing itself is answered with an error, after the rows have gone through, and the link
    // stays up.
    driver.scriptResults("CloseCheck", {-3810});
    SetPrintJobPrinter(PrintRstJob);
    server.RunPass();
    SetPrintJobPrinter({});
    // Finished with status -1: the job has a DateEnd, so later passes leave it alone, and the
    // status sets it apart from a printed one.
    EXPECT_EQ(jobState(refused), "-1/done");
}

// A queued receipt whose record cannot be written is not registered: the
// job waits for the next pass, and prints once the record can be written.
TEST_F(RstPrintJobTest, AReceiptWhoseRecordCannotBeWrittenIsNotRegistered) {
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (7, 'Касса', 1, 1, 12)");
    const int sale = job(7, Currency(10), Currency(10), 0, {{64, "Чек"}});
    TRstPrintThread server(db->params(), "WS-A", {});
    ASSERT_TRUE(server.Setup());
    server.Cash = simulatedRegister(6);
    auto& driver = dynamic_cast<qx::devices::FiscalDriverSimulator&>(*server.Cash->Driver);
    run("CREATE EXCEPTION QX_NO_RECEIPT_STATE 'no receipt state'");
    // Any insert into KKM_RECEIPTSTATE now fails. That table keeps what is known of a receipt
    // under way, and the record has to exist before the register is told to close.
    run("CREATE TRIGGER QX_NO_RECEIPT_STATE_BI FOR KKM_RECEIPTSTATE BEFORE INSERT AS BEGIN "
        "EXCEPTION QX_NO_RECEIPT_STATE; END");
    SetPrintJobPrinter(PrintRstJob);
    server.RunPass();
    // Dropped between the passes, trigger first because it uses the exception. The second pass
    // then finds the database working again.
    run("DROP TRIGGER QX_NO_RECEIPT_STATE_BI");
    run("DROP EXCEPTION QX_NO_RECEIPT_STATE");
    // The order is what counts here: had the register closed first and the record failed after it,
    // the job would wait and the next pass would print a second receipt.
    EXPECT_EQ(driver.count("CloseCheck"), 0);
    EXPECT_EQ(jobState(sale), "0/pending");
    server.RunPass();
    SetPrintJobPrinter({});
    // One closing over both passes, so the waiting job was printed once.
    EXPECT_EQ(driver.count("CloseCheck"), 1);
    EXPECT_EQ(jobState(sale), "0/done");
}

// Each kind of register the queue drives: its printer model, the register
// kind and the driver's row method.
struct QueueRegister {
    int Model;
    int Kind;
    const char* Row;
};
// Model goes into the printer's row and Kind into the simulated register, so the two must agree
// with RstRegisterKind, for instance 6 with 3 and 3 with 4. Row names the driver method whose
// answer a test can lose or script.
constexpr QueueRegister kQueueRegisters[] = {{6, 3, "Registration"}, {12, 6, "Registration"}, {3, 4, "Sale"}};

// Counts the tape lines that begin with the closing text; rfind with position 0 compares only the
// start of a line. The number of receipts really closed comes from here, whatever answer the
// server got.
int closedReceipts(const qx::devices::FiscalDriverSimulator& Driver) {
    int n = 0;
    for (const std::string& line : Driver.Tape)
        if (line.rfind("закрыт чек", 0) == 0) ++n;
    return n;
}

TEST_F(RstPrintJobTest, AReceiptWhoseCloseAnswerIsLostIsSettledByTheRegisterNeverPrintedTwice) {
    int printer = 40, main = 940;
    // The answer lost with the link, or lost in a time-out the register
    // reports as an error of its own while the link stays.
    for (const QueueRegister& r : kQueueRegisters)
        for (const int lostAs : {-1, -2}) {
            SCOPED_TRACE(std::to_string(r.Kind) + "/" + std::to_string(lostAs));
            // A new printer and a new document for each of the six rounds, so the state left by
            // one round cannot settle the next.
            ++printer;
            ++main;
            run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (:Id, 'Касса', 1, 1, :M)",
                {{"Id", printer}, {"M", r.Model}});
            run("INSERT INTO Main (Id) VALUES (:Id)", {{"Id", main}});
            const int sale = job(printer, Currency(150), Currency(150), main, {{64, "Счет"}});
            TRstPrintThread server(db->params(), "WS-A", {});
            ASSERT_TRUE(server.Setup());
            server.Cash = simulatedRegister(r.Kind);
            auto& driver = dynamic_cast<qx::devices::FiscalDriverSimulator&>(*server.Cash->Driver);
            // The register closes the receipt and only its answer is replaced, by -1 or by -2. The
            // tape has the receipt while the server has been told of a failure.
            driver.loseAnswer("CloseCheck", lostAs);
            SetPrintJobPrinter(PrintRstJob);
            server.RunPass();
            // The second pass is the real trial: a job wrongly left waiting would be printed again
            // here and the count below would be 2.
            server.RunPass();
            SetPrintJobPrinter({});
            EXPECT_EQ(jobState(sale), "0/done");
            EXPECT_EQ(closedReceipts(driver), 1);
            const TSelectedRows m = SelectRows(MainConnectionName, "SELECT ISKKM, KKM_POK FROM Main WHERE Id = :Id", {{"Id", main}});
            // The document is marked although the closing was reported as failed, since the
            // register confirmed the receipt when it was asked.
            EXPECT_EQ(m.Field(0, "ISKKM").asInt64(), 1);
        }
}

TEST_F(RstPrintJobTest, ARowTheRegisterDidNotConfirmFailsTheJobCancelsTheReceiptAndLeavesTheDocument) {
    int printer = 50, main = 950;
    for (const QueueRegister& r : kQueueRegisters)
        // The row's answer lost; the row refused with no link and the status
        // answer after it lost as well.
        for (int variant = 0; variant < 2; ++variant) {
            SCOPED_TRACE(std::to_string(r.Kind) + "/" + std::to_string(variant));
            ++printer;
            ++main;
            run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (:Id, 'Касса', 1, 1, :M)",
                {{"Id", printer}, {"M", r.Model}});
            run("INSERT INTO Main (Id) VALUES (:Id)", {{"Id", main}});
            const int sale = job(printer, Currency(150), Currency(150), main, {{64, "Счет"}});
            TRstPrintThread server(db->params(), "WS-A", {});
            ASSERT_TRUE(server.Setup());
            server.Cash = simulatedRegister(r.Kind);
            auto& driver = dynamic_cast<qx::devices::FiscalDriverSimulator&>(*server.Cash->Driver);
            // In the first variant the row is registered and its answer is lost. In the second the
            // row is refused with -1 and the status question that follows gets no answer either.
            // Kind 4 is asked through a method with another name.
            if (variant == 0) {
                driver.loseAnswer(r.Row);
            } else {
                driver.scriptResults(r.Row, {-1});
                driver.loseAnswer(r.Kind == 4 ? "GetECRStatus" : "GetStatus");
            }
            SetPrintJobPrinter(PrintRstJob);
            server.RunPass();
            SetPrintJobPrinter({});
            // Claimed for the operator, not pending for the next pass.
            EXPECT_EQ(jobState(sale), "1/pending");
            EXPECT_EQ(closedReceipts(driver), 0);
            // The simulator is back at state 0, so the half-made receipt was cancelled and does
            // not block the next one.
            EXPECT_EQ(driver.current().CheckState, 0);
            const TSelectedRows m = SelectRows(MainConnectionName, "SELECT coalesce(ISKKM, 0) AS K, KKM_POK FROM Main WHERE Id = :Id",
                                               {{"Id", main}});
            EXPECT_EQ(m.Field(0, "K").asInt64(), 0);
            // No receipt came out, so the document keeps an empty KKM_POK and its mark stays at
            // zero.
            EXPECT_TRUE(m.Field(0, "KKM_POK").isNull());
            bool said = false;
            // Looks the printer up by its id and checks only the beginning of the state, since the
            // reason after it differs with the register and the variant.
            for (const TRstPrinterRow& row : server.PrinterRows())
                if (row.Id == printer) said = row.State.rfind("Чек не напечатан: ", 0) == 0;
            EXPECT_TRUE(said);
        }
}

// A receipt whose end is not known (the link dropped after the close was
// carried out, or before it reached the register) waits for the operator,
// written down in the database. After the print server (and the program)
// restarted, "Напечатать снова" has the register asked first, through the
// methods every driver has: a receipt it closed is recorded, one it did not
// is printed once; while it cannot say, nothing is printed.
TEST_F(RstPrintJobTest, AQueuedReceiptOfUnknownEndIsSettledByTheRegisterAfterARestart) {
    using Register = CommonMethodsRegister<qx::devices::AtolDriverSimulator>;
    // Each case says when the link drops, whether it returns, the job's final state and the
    // receipts closed in total. Closed before the restart, the count stays 1. Not closed, it goes
    // from 0 to 1 by one reprint. With the register silent, the receipt closed earlier remains the
    // only one and the job waits.
    const struct {
        const char* name;
        Register::Drop drop;
        bool linkBack;
        const char* end;
        int receipts;
    } cases[] = {{"closed, its answer lost", Register::Drop::AfterClose, true, "0/done", 1},
                 {"the close never reached the register", Register::Drop::BeforeClose, true, "0/done", 1},
                 // Unreachable, the job waits again and its receipt is asked
                 // about on the next try.
                 {"the register still silent", Register::Drop::AfterClose, false, "0/pending", 1}};
    int printer = 60, main = 960;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++printer;
        ++main;
        run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (:Id, 'Касса', 1, 1, 12)",
            {{"Id", printer}});
        run("INSERT INTO Main (Id) VALUES (:Id)", {{"Id", main}});
        const int sale = job(printer, Currency(150), Currency(150), main, {{64, "Счет"}});
        // Assembled by hand, unlike in the tests above, because the driver must be the one that
        // can drop its link at a chosen moment.
        auto cash = std::make_unique<TcsCash>();
        cash->IsQueueMode = true;
        cash->CasherPassword = "1";
        cash->SetKind(6);
        cash->KindName = "Касса";
        cash->SetPresent(true);
        // Put in after SetPresent and before SetConnected, so the connection is made with this
        // driver.
        cash->Driver = std::make_unique<Register>();
        // The register moves to the server, back here and on to the second server, but only the
        // owning pointer moves. The driver object stays in place and the reference holds through
        // the whole case.
        Register& driver = dynamic_cast<Register&>(*cash->Driver);
        cash->SetConnected(true);
        // Gives the state written down for this job, or an empty text when there is no record.
        // Trim takes off padding, so the value can be compared with the constant.
        auto stateOf = [&] {
            const TSelectedRows r = SelectRows(MainConnectionName,
                                               "SELECT State, NumberBefore, Summa FROM KKM_ReceiptState WHERE IdPrintQueue = :Id",
                                               {{"Id", sale}});
            return r.Empty() ? std::string() : Trim(r.Field(0, "State").asString());
        };
        {
            TRstPrintThread server(db->params(), "WS-A", {});
            ASSERT_TRUE(server.Setup());
            server.Cash = std::move(cash);
            // Set after the register is in the server and before the pass, so the drop happens
            // while this receipt is being closed.
            driver.dropLink(c.drop);
            SetPrintJobPrinter(PrintRstJob);
            server.RunPass();
            SetPrintJobPrinter({});
            EXPECT_EQ(jobState(sale), "1/pending");
            // The job is held and the record says the end is unknown. Both lie in the database, so
            // they survive the server that is destroyed at the end of this block.
            EXPECT_EQ(stateOf(), kReceiptStateUnknown);
            EXPECT_EQ(closedReceipts(driver), c.drop == Register::Drop::AfterClose ? 1 : 0);
            // The register outlives the server.
            cash = std::move(server.Cash);
        }
        if (c.linkBack) driver.linkBack();
        TRstPrintThread restarted(db->params(), "WS-A", {});
        ASSERT_TRUE(restarted.Setup());
        restarted.Cash = std::move(cash);
        // The question put to the operator names the unknown state, so a reprint is not offered as
        // if nothing had been sent.
        EXPECT_NE(UnknownReceiptQuestion(db->attachment(), sale).find(kReceiptStateUnknown), std::string::npos);
        // "Спросить ККМ".
        ASSERT_TRUE(ReprintQueueJob(db->attachment(), sale));
        SetPrintJobPrinter(PrintRstJob);
        restarted.RunPass();
        SetPrintJobPrinter({});
        const bool done = std::string(c.end) == "0/done";
        EXPECT_EQ(jobState(sale), c.end);
        EXPECT_EQ(closedReceipts(driver), c.receipts);
        EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT coalesce(ISKKM, 0) FROM Main WHERE Id = :Id", {{"Id", main}})
                      .asInt64(),
                  done ? 1 : 0);
        // The record is removed once the receipt is settled. While the register is silent it has
        // to stay, or the next try would print without asking.
        EXPECT_EQ(stateOf(), done ? "" : kReceiptStateUnknown);
    }
}

TEST_F(RstPrintJobTest, AKitchenOrderSendsEachPrintModeOnceAndEndsWithCutAndBeeps) {
    // Two rounds that differ in the printer's IsNotBeep: the first must end with beeps and the
    // second without them.
    for (bool quiet : {false, true}) {
        EscPosNetPrinter printer(true);
        // Both rounds use printer id 7, so the row of the first one has to go before the second is
        // inserted.
        run("DELETE FROM RESTAURANT_PRINTERS");
        run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, KINDINTERFACE, ADDRESS, IDModel, IsNotBeep) "
            "VALUES (7, 'Кухня', 1, 1, '127.0.0.1', 1, :Q)",
            {{"Q", quiet ? 1 : 0}});
        // The command of a text line is its print mode: 64 = 0x40 and 57 = 0x39 appear below after
        // ESC !. Two lines in a row share mode 64, one ends in spaces, and the last goes out as a
        // bar code.
        const int order = job(7, Currency(), Currency(), 0, {{64, "Суп"}, {64, "Борщ  "}, {57, "Итого 2"}, {113, "A123B"}});
        TRstPrintThread server(db->params(), "WS-A", {});
        ASSERT_TRUE(server.Setup());
        // The printer's row holds just an address, so the port of the test printer is set on the
        // driver before the pass connects.
        server.FindPrinter(7)->Driver->NetPort = printer.port();
        SetPrintJobPrinter(PrintRstJob);
        server.RunPass();
        SetPrintJobPrinter({});
        EXPECT_EQ(jobState(order), "0/done");
        // The server is done once it has written, while the printer reads on its own. The pause
        // lets the last bytes arrive before they are compared.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // ESC @ resets and ESC t picks the code page, and the text is then in CP866. Mode 0x40
        // comes once for two lines, the spaces after the second are gone, and 0x39 follows. The
        // bar code is GS k with its length, 5, and GS V cuts the paper.
        std::string expected = std::string("\x1b\x40\x1b\x74\x11", 5) + "\x1b\x21\x40" + "\x91\xe3\xaf\n" +
                               "\x81\xae\xe0\xe9\n" + "\x1b\x21\x39" + "\x88\xe2\xae\xa3\xae 2\n" +
                               std::string("\x0a\x1b\x21\x20\x1d\x6b\x47\x05", 8) + "A123B" + std::string("\x1d\x56\x42\x00", 4);
        // Three beeps of ESC and 0x1e, after the cut.
        if (!quiet) expected += "\x1b\x1e\x1b\x1e\x1b\x1e";
        EXPECT_EQ(printer.printed(), expected) << quiet;
        EXPECT_EQ(server.FindPrinter(7)->State, "");
    }
}

TEST_F(RstPrintJobTest, ASilentNetworkPrinterIsNotReadyAndTheOperatorIsAsked) {
    // Built with false, this printer takes the connection and leaves the status requests without
    // an answer.
    EscPosNetPrinter printer(false);
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, KINDINTERFACE, ADDRESS, IDModel) "
        "VALUES (8, 'Бар', 1, 1, '127.0.0.1', 1)");
    const int order = job(8, Currency(), Currency(), 0, {{64, "Чай"}});
    TRstPrintThread server(db->params(), "WS-A", {});
    ASSERT_TRUE(server.Setup());
    server.FindPrinter(8)->Driver->NetPort = printer.port();
    SetPrintJobPrinter(PrintRstJob);
    server.RunPass();
    SetPrintJobPrinter({});
    // Nothing was sent, so the job keeps status 0 and will be tried again on the next pass.
    EXPECT_EQ(jobState(order), "0/pending");
    EXPECT_EQ(server.FindPrinter(8)->State, "Не готов");
    EXPECT_EQ(server.FindPrinter(8)->ErrorCount, 1);
    // One question for the failed printer. The handler's Cancel keeps the server on, which is why
    // the job may simply wait.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Принтер: \r\"Бар\" адрес IP: 127.0.0.1\rНе готов.\rОтключить сервер печати?");
    EXPECT_EQ(printer.printed(), "");
}

// Something on the printer's port that answers, but not as a printer (a web
// server, another device): the job waits and the state says why.
TEST_F(RstPrintJobTest, SomethingThatAnswersLikeNoPrinterIsToldWithTheReason) {
    qx::test::LoopbackPeer peer;
    // The first status request is DLE EOT 1. The answer comes quickly but is no status byte, so
    // this is a different failure from silence.
    peer.expect(std::string("\x10\x04\x01", 3)).answer("HTTP/1.0 400 Bad Request\r\n\r\n").closeConnection();
    peer.start();
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, KINDINTERFACE, ADDRESS, IDModel) "
        "VALUES (10, 'Бар 2', 1, 1, '127.0.0.1', 1)");
    const int order = job(10, Currency(), Currency(), 0, {{64, "Чай"}});
    TRstPrintThread server(db->params(), "WS-A", {});
    ASSERT_TRUE(server.Setup());
    server.FindPrinter(10)->Driver->NetPort = peer.port();
    SetPrintJobPrinter(PrintRstJob);
    server.RunPass();
    SetPrintJobPrinter({});
    EXPECT_EQ(jobState(order), "0/pending");
    // The state names the address, the port and the reason, so that a wrong address in the
    // settings can be told from a printer that is switched off.
    EXPECT_EQ(server.FindPrinter(10)->State, "Не удается подключиться к принтеру: IP=127.0.0.1 Порт=" +
                                                  std::to_string(peer.port()) +
                                                  " неверный ответ на запрос состояния принтера");
    EXPECT_EQ(server.FindPrinter(10)->ErrorCount, 1);
    peer.finish();
}

TEST_F(RstPrintJobTest, APrinterGoingSilentMidJobFailsTheWholeJobAfterOneTimeOut) {
    EscPosNetPrinter printer(true);
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, KINDINTERFACE, ADDRESS, IDModel) "
        "VALUES (9, 'Кухня', 1, 1, '127.0.0.1', 1)");
    const int order = job(9, Currency(), Currency(), 0, {{64, "Суп"}, {64, "Борщ"}, {64, "Чай"}, {64, "Сок"}});
    TRstPrintThread server(db->params(), "WS-A", {});
    ASSERT_TRUE(server.Setup());
    server.FindPrinter(9)->Driver->NetPort = printer.port();
    // Short, so the one time-out this test has to wait for does not hold it up for long.
    server.FindPrinter(9)->Driver->Timeout = 700;
    // The status (four requests each) before the job, after the print mode
    // and after the first line; then nothing.
    printer.answerOnly(3 * 4);
    SetPrintJobPrinter(PrintRstJob);
    server.RunPass();
    SetPrintJobPrinter({});
    // The line that got no answer is the last one sent: the job stops there
    // instead of waiting out the time-out once per line, and is printed
    // whole again later.
    EXPECT_EQ(jobState(order), "0/pending");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Reset, mode and two lines have gone out. The third and fourth lines are missing and there is
    // no cut, so the job stopped at the first check that failed.
    EXPECT_EQ(printer.printed(), std::string("\x1b\x40\x1b\x74\x11", 5) + "\x1b\x21\x40" + "\x91\xe3\xaf\n" +
                                     "\x81\xae\xe0\xe9\n");
    // The whole job counts as one error, not one for each of its lines.
    EXPECT_EQ(server.FindPrinter(9)->ErrorCount, 1);
    EXPECT_NE(server.FindPrinter(9)->State, "");
}

TEST(RstPrintJobBankText, TheTerminalsTextGoesInBlocksCutAtTheMarkedLines) {
    // A line that begins with \x01 starts a new block and loses that mark, and each line gets a \r
    // at its end. Here the second line is marked, so the first block holds one line and the second
    // holds two.
    EXPECT_EQ(BankTerminalTextBlocks({"Оплата картой", "\x01Чек клиента", "Сумма 50.00"}),
              (std::vector<std::string>{"Оплата картой\r", "Чек клиента\rСумма 50.00\r"}));
    // With the mark on the very first line, the block before it is empty but still in the list.
    // Callers have to reckon with an empty text.
    EXPECT_EQ(BankTerminalTextBlocks({"\x01Оплата картой", "Чек клиента", "Сумма 50.00"}),
              (std::vector<std::string>{"", "Оплата картой\rЧек клиента\rСумма 50.00\r"}));
    // No lines give no blocks, not a single empty one.
    EXPECT_TRUE(BankTerminalTextBlocks({}).empty());
}

TEST_F(RstPrintJobTest, WorkstationAQueuesAReceiptAndBsServerPrintsItAndMarksTheDocument) {
    // A has no register: its receipts go to the register of B's station.
    run("INSERT INTO RESTAURANT_STATIONS (Id, Name, Computername) VALUES (2, 'Касса', 'WS-B')");
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (9, 'ФР', 2, 1, 12)");
    // This link sends the receipts of station 1 to printer 9, which belongs to station 2 and so to
    // the server on WS-B.
    run("UPDATE RESTAURANT_STATIONS SET IdPrinterCheck = 9 WHERE Id = 1");
    run("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM) VALUES (11, '11', 'Наличные', 'Нал', 0)");
    run("INSERT INTO Label (Id, Code, FullName) VALUES (77, 'T1', 'Чай черный')");
    run("INSERT INTO Main (Id, Summa) VALUES (901, 120)");
    // The one position of the document, 2 at 60 making 120. The receipt's text is built from this
    // row and from the name in Label.
    run("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (9011, 901, 77, 2, 60, 120)");
    TQueueReceiptRequest request;
    request.IdMain = 901;
    request.IdUser = 1;
    request.ComputerName = "WS-A";
    // More than the 120 due. The payment row below still carries 120, and the money handed over
    // travels in a field of its own.
    request.SummaMoney = Currency(200);
    request.Header = "Кафе";
    request.PayRows = {{11, Currency(120)}};
    // The second line is marked with \x01, so the text makes two blocks and with them two jobs of
    // their own.
    request.BankText = {"Слип", "\x01Копия"};
    request.WriteAction = true;
    ASSERT_TRUE(QueueReceipt(request)) << (boxes.empty() ? "" : boxes.front());
    // The request gives up its bank text once it is queued, so using the same request again would
    // not print the slips twice.
    EXPECT_TRUE(request.BankText.empty());
    // WriteAction adds an entry to the document's actions, number 16 here, that says the receipt
    // was handed to the queue.
    EXPECT_EQ(SelectRows(MainConnectionName, "SELECT Prim FROM DocAction WHERE IdDoc = 901 AND IdAction = 16", {})
                  .Field(0, "PRIM")
                  .asString(),
              "Чек передан в очередь печати");
    const TSelectedRows jobs = SelectRows(MainConnectionName,
                                          "SELECT Id, SummaKKM, SummaMoney, IdPrinter FROM RESTAURANT_PRINTQUEUE "
                                          "WHERE IdMain = 901 ORDER BY Id",
                                          {});
    ASSERT_EQ(jobs.Rows.size(), 3u);  // two bank-terminal blocks and the receipt
    // By Id the slips come first and the receipt last, so index 2 is the receipt.
    const int receipt = int(jobs.Field(2, "ID").asInt64());
    EXPECT_EQ(jobs.Field(2, "IDPRINTER").asInt64(), 9);
    const TSelectedRows lines = SelectRows(MainConnectionName,
                                           "SELECT Line FROM RESTAURANT_PRINTQUEUEITEMS WHERE IdPrintQueue = :Q ORDER BY Id",
                                           {{"Q", receipt}});
    ASSERT_EQ(lines.Rows.size(), 3u);
    // The header comes first, then two lines for the position: its name, then quantity, price and
    // sum, the quantity with three decimals.
    EXPECT_EQ(lines.Field(0, "LINE").asString(), "Кафе");
    EXPECT_EQ(lines.Field(1, "LINE").asString(), "Чай черный");
    EXPECT_EQ(lines.Field(2, "LINE").asString(), "  2.000 x 60.00 = 120.00");

    // The server runs under the other computer's name. It takes the job because the printer
    // belongs to its station, though the receipt was queued for WS-A.
    TRstPrintThread b(db->params(), "WS-B", {});
    ASSERT_TRUE(b.Setup());
    b.Cash = simulatedRegister(6);
    SetPrintJobPrinter(PrintRstJob);
    b.RunPass();
    SetPrintJobPrinter({});
    EXPECT_EQ(jobState(receipt), "0/done") << b.FindPrinter(9)->State;
    const TSelectedRows m = SelectRows(MainConnectionName, "SELECT ISKKM FROM Main WHERE Id = 901", {});
    EXPECT_EQ(m.Field(0, "ISKKM").asInt64(), 1);
}

TEST_F(RstPrintJobTest, AFailingProcedureLeavesNothingAndSaysWhy) {
    run("INSERT INTO Main (Id, Summa) VALUES (902, 10)");
    TQueueReceiptRequest request;
    request.IdMain = 902;
    // No station has this computer name, so the procedure cannot tell which printer the receipt is
    // for.
    request.ComputerName = "WS-X";
    request.PayRows = {{1, Currency(10)}};
    request.WriteAction = true;
    EXPECT_FALSE(QueueReceipt(request));
    ASSERT_EQ(boxes.size(), 1u);
    // Only the start is compared: the procedure's name is fixed, the rest is the database's own
    // message. That it names the workstation is checked apart.
    EXPECT_EQ(boxes[0].rfind("Ошибка при вызове процедуры печати на чековом принтере \"PRINTCHECKBYDOC\"\r", 0), 0u)
        << boxes[0];
    EXPECT_NE(boxes[0].find("WS-X"), std::string::npos) << boxes[0];
    // The payment, the job and the action entry belong together. A failure in the procedure must
    // leave none of the three, or the document would look paid or queued.
    EXPECT_TRUE(SelectRows(MainConnectionName, "SELECT Id FROM main_kkmpaylist WHERE IdMain = 902", {}).Rows.empty());
    EXPECT_TRUE(SelectRows(MainConnectionName, "SELECT Id FROM RESTAURANT_PRINTQUEUE WHERE IdMain = 902", {}).Rows.empty());
    EXPECT_TRUE(SelectRows(MainConnectionName, "SELECT IdDoc FROM DocAction WHERE IdDoc = 902", {}).Rows.empty());
}

TEST_F(RstPrintJobTest, CashOperationsAndReportsOfAPrinterThatIsNoRegisterAreJobsOfText) {
    // Model 15 stands for a printer that is no fiscal register, so the procedures have to write
    // out text instead of register commands.
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (10, 'Чеки', 1, 2, 15)");
    run("execute procedure PRINTCHECKBYCASHOPER(1, 10, current_timestamp, 50, 1)");
    run("execute procedure PrintCheckXReport(10, current_timestamp)");
    const TSelectedRows lines = SelectRows(MainConnectionName,
                                           "SELECT i.Command, i.Line FROM RESTAURANT_PRINTQUEUEITEMS i JOIN "
                                           "RESTAURANT_PRINTQUEUE q ON q.Id = i.IdPrintQueue WHERE q.IdPrinter = 10 "
                                           "ORDER BY i.Id",
                                           {});
    // Two lines for the cash operation, its name and its sum, and one for the report.
    ASSERT_EQ(lines.Rows.size(), 3u);
    EXPECT_EQ(lines.Field(0, "LINE").asString(), "Выдача из кассы");
    EXPECT_EQ(lines.Field(1, "LINE").asString(), "Сумма: 50.00");
    EXPECT_EQ(lines.Field(2, "LINE").asString(), "X-отчет");
    // Command 64 is a plain text line. On a register a report is a command of its own, as with
    // -101 for the Z report in the next test.
    EXPECT_EQ(lines.Field(2, "COMMAND").asInt64(), 64);
}

TEST_F(RstPrintJobTest, AZReportWithoutAPasswordUsesTheRegistersOwnAndIsDone) {
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel, AdminPass) VALUES (11, 'ФР', 1, 1, 12, '')");
    // The job holds a single item whose command, -101, makes it a Z report. It has no amount and
    // no document.
    const int report = job(11, Currency(), Currency(), 0, {{-101, "Печать Z Отчета "}});
    TRstPrintThread server(db->params(), "WS-A", {});
    ASSERT_TRUE(server.Setup());
    server.Cash = simulatedRegister(6);
    auto& driver = dynamic_cast<qx::devices::FiscalDriverSimulator&>(*server.Cash->Driver);
    SetPrintJobPrinter(PrintRstJob);
    server.RunPass();
    SetPrintJobPrinter({});
    EXPECT_EQ(jobState(report), "0/done") << server.FindPrinter(11)->State;
    std::string tape;
    for (const auto& line : driver.Tape) tape += line + "\n";
    // The tape proves that the register really made the report; a finished job alone would not
    // show it.
    EXPECT_NE(tape.find("Z-отчет"), std::string::npos) << tape;
}

TEST_F(RstPrintJobTest, AReceiptServiceWithoutARegisterHandsTheReceiptToTheQueue) {
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (12, 'ФР', 1, 1, 12)");
    run("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM) VALUES (21, '21', 'Наличные', 'Нал', 0)");
    run("INSERT INTO Main (Id, Summa) VALUES (904, 75)");
    // Ties the shop to station 1, whose printer is a register. The receipt can only be queued if
    // the workstation is found this way.
    shop.ComputerName = "WS-A";
    TShop_KKM kkm(shop);
    // The condition the whole test rests on: with no register of its own, the service has the
    // queue as the only way to a receipt.
    ASSERT_EQ(kkm.Cash, nullptr);
    Moves move;
    move.KKM_PayList = "21";
    EXPECT_FALSE(kkm.PrintCheckByDoc(0, 904, 1, move, false, 0));  // the kind does not use the queue
    move.UsePrintQueue = true;
    // With print forms named, no receipt is queued even though the queue is allowed. The result of
    // the call is left unchecked, and the number of jobs below tells.
    move.KKM_ChekPrintForms = "12";
    // The receipt is then its print forms, not a queued job (counted below).
    kkm.PrintCheckByDoc(0, 904, 1, move, false, 0);
    // Emptied again, so that the return below takes the way of the queue and not that of the
    // forms.
    move.KKM_ChekPrintForms.clear();
    EXPECT_TRUE(kkm.PrintReturnCheckByDoc(0, 904, move, false, 0));
    const TSelectedRows jobs = SelectRows(MainConnectionName,
                                          "SELECT IdPrinter, SummaKKM, SummaMoney, KindCheck FROM RESTAURANT_PRINTQUEUE "
                                          "WHERE IdMain = 904",
                                          {});
    // Three calls and one job, so the first two queued nothing. The job's KindCheck of 2 shows
    // that it comes from the return.
    ASSERT_EQ(jobs.Rows.size(), 1u);
    EXPECT_EQ(jobs.Field(0, "IDPRINTER").asInt64(), 12);
    EXPECT_EQ(jobs.Field(0, "KINDCHECK").asInt64(), 2);
    EXPECT_EQ(jobs.Field(0, "SUMMAMONEY").asNumber(), 75.0);
    // The payment went with the job, for the server's register.
    const TSelectedRows pays = SelectRows(MainConnectionName,
                                          "SELECT IdPay, Summa FROM main_kkmpaylist WHERE IdMain = 904", {});
    ASSERT_EQ(pays.Rows.size(), 1u);
    EXPECT_EQ(pays.Field(0, "IDPAY").asInt64(), 21);
    EXPECT_EQ(pays.Field(0, "SUMMA").asNumber(), 75.0);
}

TEST_F(RstPrintJobTest, AReceiptByTheDocumentsSumGoesToTheQueueWhenAsked) {
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (14, 'ФР', 1, 1, 12)");
    run("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM) VALUES (23, '23', 'Наличные', 'Нал', 0)");
    // The receipt is made from two sums of the document, 30 + 5 = 35, and both the job and the
    // payment below must carry the total.
    run("INSERT INTO Main (Id, Summa, Summa2) VALUES (906, 30, 5)");
    shop.ComputerName = "WS-A";
    TShop_KKM kkm(shop);
    // The two calls differ in one flag, the one that allows the queue. Without it and without a
    // register the receipt is refused and no job is written, as the count of one below confirms.
    EXPECT_FALSE(kkm.PrintCheckByDocSum(906, 1, "", "", "23", false, false, false, 0));  // no register, no queue
    EXPECT_TRUE(kkm.PrintCheckByDocSum(906, 1, "", "", "23", false, true, false, 0));
    const TSelectedRows jobs = SelectRows(MainConnectionName,
                                          "SELECT IdPrinter, SummaKKM FROM RESTAURANT_PRINTQUEUE WHERE IdMain = 906", {});
    ASSERT_EQ(jobs.Rows.size(), 1u);
    EXPECT_EQ(jobs.Field(0, "IDPRINTER").asInt64(), 14);
    EXPECT_EQ(jobs.Field(0, "SUMMAKKM").asNumber(), 35.0);
    const TSelectedRows pays = SelectRows(MainConnectionName, "SELECT IdPay, Summa FROM main_kkmpaylist WHERE IdMain = 906", {});
    ASSERT_EQ(pays.Rows.size(), 1u);
    EXPECT_EQ(pays.Field(0, "SUMMA").asNumber(), 35.0);
}

TEST_F(RstPrintJobTest, ACancelledPaymentQueuesNothing) {
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (13, 'ФР', 1, 1, 12)");
    run("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM) VALUES (22, '22', 'Наличные', 'Нал', 0)");
    run("INSERT INTO Main (Id, Summa) VALUES (905, 40)");
    shop.ComputerName = "WS-A";
    TShop_KKM kkm(shop);
    Moves move;
    move.KKM_PayList = "22";
    move.UsePrintQueue = true;
    // Prepared before the call, because the dialog is answered while PrintCheckByDoc is still
    // running. It closes with Cancel as soon as it is shown.
    qx::ui::app().responder().whenShown("frmAskChange").result(qx::ui::mr::Cancel);
    // The fifth argument is true here and false in the earlier test, and with it the operator is
    // asked about the money first.
    EXPECT_FALSE(kkm.PrintCheckByDoc(0, 905, 1, move, true, 0));
    // A script that was not used would still be pending. Without this check the test would also
    // pass if the receipt had failed before the dialog.
    EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u);  // the dialog was shown and cancelled
    qx::ui::app().responder().clear();
    // The payments must be missing along with the job, since payment rows left behind would make a
    // cancelled document look paid.
    EXPECT_TRUE(SelectRows(MainConnectionName, "SELECT Id FROM RESTAURANT_PRINTQUEUE WHERE IdMain = 905", {}).Rows.empty());
    EXPECT_TRUE(SelectRows(MainConnectionName, "SELECT Id FROM main_kkmpaylist WHERE IdMain = 905", {}).Rows.empty());
}

TEST_F(RstPrintJobTest, DeletingAPrinterWithWaitingJobsSaysTheyStayWithoutIt) {
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (15, 'Бар', 1, 1, 1)");
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (16, 'Кухня', 1, 2, 1)");
    // Two jobs that are waiting, without any lines. They count by their state in the queue, not by
    // their contents.
    job(15, Currency(10), Currency(10), 0, {});
    job(15, Currency(20), Currency(20), 0, {});
    qx::modules::InstallModuleServiceHooks();
    const int idTypeSpr = GetAnyTableIdTypeSpr("RESTAURANT_PRINTERS");
    // The answer is "Нет" (the handler's 2): both printers stay.
    boxes.clear();
    EXPECT_FALSE(DeleteAnyTableRecord(shop, nullptr, "Принтеры", "RESTAURANT_PRINTERS", idTypeSpr, 15));
    ASSERT_EQ(boxes.size(), 1u);
    // The text carries the number of waiting jobs, 2, and tells what becomes of them, so the
    // operator decides knowing that.
    EXPECT_EQ(boxes[0], "В очереди печати принтера заданий, которые еще не напечатаны: 2. После удаления принтера они "
                        "останутся в очереди без принтера, их покажет окно сервера печати. Удалить текущую запись ?");
    // A printer with nothing waiting gets the common question.
    boxes.clear();
    EXPECT_FALSE(DeleteAnyTableRecord(shop, nullptr, "Принтеры", "RESTAURANT_PRINTERS", idTypeSpr, 16));
    EXPECT_EQ(boxes, std::vector<std::string>{"Удалить текущую запись ?"});
    // Both questions were answered with a refusal, so both rows must still be there. The return
    // values alone would not prove that.
    EXPECT_EQ(SelectRows(MainConnectionName, "SELECT Id FROM RESTAURANT_PRINTERS WHERE Id IN (15, 16)", {}).Rows.size(), 2u);
}

} // namespace
