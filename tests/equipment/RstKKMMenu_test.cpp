// The administrator window of the registers on the print queue: shifts,
// queued reports and cash operations, the keypad, against a real database
// and, for the shift, two attachments at once.

#include "equipment/RstKKMMenu.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "equipment/PrintQueueSchema.h"
#include "equipment/csPlatTerminal.h"
#include "equipment/csScaner.h"
#include "platform/devices/BankTerminalSimulators.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "references/SystemAnyTables.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/VirtualNumKeyboard.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sets up one workstation with two printers of its own and a third that belongs to another
// station. Texts of message boxes go to boxes and the window's short notices to notes, so a test
// can tell a refusal from a success.
class RstKKMMenuTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        // Boxes are recorded and get their default answer, so a question with a default of yes
        // goes on as if the operator had agreed.
        saved = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        shop.SetDatabaseName(MainConnectionName);
        shop.User = &user;
        shop.ComputerName = "KASSA-1";
        // MainShop is a global pointer. It is kept here and put back in TearDown, because the shop
        // it points to during a test dies with the fixture.
        previousShop = MainShop;
        MainShop = &shop;
        ASSERT_TRUE(CreateSystemAnyTables(shop, false));
        CreatePrintQueueTables(conn->Attachment());
        // Rows that refer to others go first: operations and shifts, then queue items before their
        // queue, then printers before their stations.
        for (const char* t : {"KKM_OPERATIONS", "KKM_SHIFTS", "RESTAURANT_PRINTQUEUEITEMS", "RESTAURANT_PRINTQUEUE",
                              "RESTAURANT_PRINTERS", "RESTAURANT_STATIONS"})
            run(std::string("DELETE FROM ") + t);
        // The computer name equals shop.ComputerName, which makes station 1 and its printers 10
        // and 11 the ones this window lists.
        run("INSERT INTO RESTAURANT_STATIONS (Id, Code, Name, Computername) VALUES (1, '1', 'Касса', 'KASSA-1')");
        run("INSERT INTO RESTAURANT_STATIONS (Id, Code, Name, Computername) VALUES (2, '2', 'Бар', 'BAR')");
        // A fiscal register (model 7) and a receipt printer (model 1) here,
        // one printer of another station.
        run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, Status, IdModel) VALUES (10, 'ФР кассы', 1, 0, 7)");
        run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, Status, IdModel) VALUES (11, 'Принтер', 1, 0, 1)");
        // A model 7 printer like number 10, but on station 2. It must not turn up in the window,
        // whose list is checked to have two entries.
        run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, Status, IdModel) VALUES (12, 'Бар', 2, 0, 7)");
    }
    void TearDown() override {
        MainShop = previousShop;
        shop.User = nullptr;
        SetMessageHandler(saved);
    }
    // ASSERT_TRUE leaves only this function. A statement that fails marks the test as failed and
    // prints its SQL, but the calling test goes on.
    static void run(const std::string& Sql) { ASSERT_TRUE(CommonQuery(MainConnectionName, Sql)) << Sql; }
    static int64_t count(const std::string& Sql) { return SelectOneValue(MainConnectionName, Sql).asInt64(); }

    qx::ui::FormPtr<TfrmRstKKMMenu> window() {
        auto form = qx::ui::makeForm<TfrmRstKKMMenu>(nullptr);
        // Replaced before Refresh, so that notices from the first reading would be caught as well.
        form->ShowMessageFor = [this](const std::string& Text, int) { notes.push_back(Text); };
        form->Refresh();
        return form;
    }

    MessageHandler saved;
    std::vector<std::string> boxes;
    std::vector<std::string> notes;
    TUser user;
    TShop shop;
    TShop* previousShop = nullptr;
};

TEST_F(RstKKMMenuTest, ShiftsFollowOneAnother) {
    auto form = window();
    ASSERT_EQ(form->Printers().size(), 2u);
    EXPECT_EQ(form->cmbCash->items(), (std::vector<std::string>{"ФР кассы", "Принтер"}));
    EXPECT_EQ(form->lblShiftInfo->caption(), "Смена не открыта");
    // Without an open shift there is nothing to take money from, so the button is off until a
    // shift is opened.
    EXPECT_FALSE(form->btnCashOut->enabled());
    form->btnOpenShift->click();
    const TRstCashPrinter* p = form->Current();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Id, 10);
    // An IdShift of at least 1 is how the printer's record shows that a shift is open, and the
    // caption below carries the same number.
    ASSERT_GE(p->IdShift, 1);
    // This is the first shift of the printer, with no earlier one to take money over from, so it
    // begins and ends at zero.
    EXPECT_EQ(p->SummaBegin, Currency());
    EXPECT_EQ(p->SummaEnd, Currency());
    EXPECT_FALSE(form->btnOpenShift->enabled());
    EXPECT_TRUE(form->btnCashOut->enabled());
    EXPECT_TRUE(form->lblShiftInfo->caption().starts_with("Смена № " + std::to_string(p->IdShift) + " открыта "));
    EXPECT_TRUE(form->lblShiftInfo->caption().ends_with("\nДеньги: 0.00+0.00-0.00=0.00"));

    // A second open is refused while the first is open.
    std::string error;
    // Calls the function directly, because the window has switched its own button off. The refusal
    // must come from the database side too, as another workstation may have an older view.
    EXPECT_FALSE(OpenRstShift(conn->Attachment(), 10, 1, error));
    EXPECT_EQ(error, "Смена уже открыта");

    form->btnCloseShift->click();
    EXPECT_EQ(form->lblShiftInfo->caption(), "Смена не открыта");
    // What the shift ended with is the database's business; the next starts there.
    run("UPDATE KKM_SHIFTS SET SummaEnd = 250.5 WHERE IdPrinter = 10");
    form->btnOpenShift->click();
    // The new shift starts with what the last one ended with, 250.50. Nothing has been put in or
    // taken out yet, so its end is the same amount.
    EXPECT_EQ(form->Current()->SummaBegin, *Currency::parse("250.50"));
    EXPECT_EQ(form->Current()->SummaEnd, *Currency::parse("250.50"));
    // Closing a shift keeps its row and opening adds another, hence two rows for this printer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KKM_SHIFTS WHERE IdPrinter = 10"), 2);
}

TEST_F(RstKKMMenuTest, TwoWorkstationsOpeningAShiftAtOnceGiveOne) {
    // Two attachments of their own, one for each thread, play two workstations that know of each
    // other only through the database.
    qx::db::Attachment a = db->attachAnother();
    qx::db::Attachment b = db->attachAnother();
    std::atomic<int> opened{0};
    std::vector<std::string> errors(2);
    // Each thread tries five times, as user 1 or 2, and writes its error into its own slot, so the
    // two share only the atomic counter.
    auto open = [&](qx::db::Attachment& att, size_t i) {
        for (int n = 0; n < 5; ++n)
            if (OpenRstShift(att, 11, static_cast<int>(i) + 1, errors[i])) ++opened;
    };
    std::thread t1(open, std::ref(a), 0);
    std::thread t2(open, std::ref(b), 1);
    t1.join();
    t2.join();
    // Out of ten attempts one may succeed. Reading the counter is in order here, since both
    // threads have been joined.
    EXPECT_EQ(opened.load(), 1);
    // An open shift is a row whose DateEnd is null. The count is checked in the table too, as the
    // return values alone would not show a second row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KKM_SHIFTS WHERE IdPrinter = 11 AND DateEnd IS NULL"), 1);
}

// The window acts on the shift it shows: no money goes into a shift another
// workstation closed meanwhile, and no shift is closed that the window never
// showed.
TEST_F(RstKKMMenuTest, AShiftClosedElsewhereTakesNoMoneyAndTheNextIsNotClosedUnseen) {
    auto form = window();
    form->btnOpenShift->click();
    // The number is kept apart, because the window will move on to another shift and the message
    // must still name this one.
    const int shown = form->Current()->IdShift;
    qx::db::Attachment other = db->attachAnother();
    std::string error;
    // Plays user 2 at another workstation: closes the given shift of printer 10 and opens the next
    // one. The window gets no word of it and goes on showing the old number.
    auto closeAndOpenElsewhere = [&](int IdShift) {
        ASSERT_TRUE(CloseRstShift(other, 10, IdShift, 2, error)) << error;
        ASSERT_TRUE(OpenRstShift(other, 10, 2, error)) << error;
    };
    auto openShift = [] { return count("SELECT Id FROM KKM_SHIFTS WHERE IdPrinter = 10 AND DateEnd IS NULL"); };
    closeAndOpenElsewhere(shown);
    const int64_t next = openShift();
    form->edSumma->setValueScaled4(Currency(150).raw());
    form->btnCashOut->click();
    ASSERT_EQ(boxes.size(), 1u);
    // The message names the shift that the window showed, not the one that is open now. The
    // operator sees which shift the money was meant for.
    EXPECT_EQ(boxes[0], "Операция не выполнена\r\nСмена № " + std::to_string(shown) +
                            " уже закрыта на другом рабочем месте");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KKM_OPERATIONS"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUE"), 0);
    // After the refusal the window has read the shifts again and shows the open one, so a second
    // attempt would go to a shift the operator can see.
    EXPECT_EQ(form->Current()->IdShift, next);

    closeAndOpenElsewhere(static_cast<int>(next));
    const int64_t third = openShift();
    boxes.clear();
    form->btnCloseShift->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Смена № " + std::to_string(next) + " уже закрыта на другом рабочем месте");
    // Closing goes by the number shown, not by whichever shift is open. The third one, opened
    // behind the window's back, therefore stays open.
    EXPECT_EQ(openShift(), third);
    EXPECT_EQ(form->Current()->IdShift, third);
}

TEST_F(RstKKMMenuTest, CashOutOnAFiscalRegisterIsQueued) {
    auto form = window();
    form->btnOpenShift->click();
    const int shift = form->Current()->IdShift;
    form->edSumma->setValueScaled4(Currency(150).raw());
    form->btnCashOut->click();
    // The queue holds the amount as a plain 150, and the command -104 together with the line text
    // marks it as money taken out.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUEITEMS i JOIN RESTAURANT_PRINTQUEUE q ON "
                    "q.Id = i.IdPrintQueue WHERE i.Command = -104 AND i.Line = 'Выдача из кассы' AND "
                    "q.IdPrinter = 10 AND q.SummaKKM = 150"),
              1);
    // The operation is also written down under the shift that was open. KindOper is 1 for money
    // taken out and 0 for money put in, as the receipt printer's test shows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KKM_OPERATIONS WHERE KindOper = 1 AND Summa = 150 AND IdPrinter = 10 "
                    "AND IdShift = " + std::to_string(shift)),
              1);
    // Two notices in this order: the operation is registered, then its slip has gone to the queue.
    EXPECT_EQ(notes, (std::vector<std::string>{"Операция зарегистрирована", "Отчет отправлен на печать"}));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
    // Reports of the register go the same way.
    notes.clear();
    form->btnZReport->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUEITEMS WHERE Command = -101 AND "
                    "Line = 'Печать Z Отчета '"),
              1);
    // A report moves no money, so the notice about a registered operation is missing and just the
    // one about printing comes.
    EXPECT_EQ(notes, std::vector<std::string>{"Отчет отправлен на печать"});
}

TEST_F(RstKKMMenuTest, CashInOnAReceiptPrinterGoesThroughTheServersProcedure) {
    auto form = window();
    form->cmbCash->setItemIndex(1);
    // Stops the test if the second entry is another printer, since the counts below are tied to
    // number 11.
    ASSERT_EQ(form->Current()->Id, 11);
    form->btnOpenShift->click();
    form->edSumma->setValueScaled4(Currency(80).raw());
    form->btnCashIn->click();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUE WHERE IdPrinter = 11"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KKM_OPERATIONS WHERE KindOper = 0 AND Summa = 80 AND IdPrinter = 11"), 1);
    EXPECT_EQ(notes, (std::vector<std::string>{"Операция зарегистрирована", "Отчет отправлен на печать"}));
    // The chosen printer stays chosen after the list is read again.
    EXPECT_EQ(form->Current()->Id, 11);
}

TEST_F(RstKKMMenuTest, FailedPrintLeavesNothingAndSaysSo) {
    auto form = window();
    form->btnOpenShift->click();
    // The cash operation's row cannot be written: the queue rows before it go too.
    run("CREATE EXCEPTION QX_NO_CASH_OPERATION 'no cash operation'");
    // Makes the insert of the operation fail inside the database. The queue rows written before it
    // then show whether the whole action is undone together.
    run("CREATE TRIGGER QX_NO_CASH_OPERATION_BI FOR KKM_OPERATIONS BEFORE INSERT AS BEGIN "
        "EXCEPTION QX_NO_CASH_OPERATION; END");
    form->edSumma->setValueScaled4(Currency(150).raw());
    form->btnCashOut->click();
    // The trigger has to go before the exception it uses. Both are removed so that later tests on
    // the same database can register operations.
    run("DROP TRIGGER QX_NO_CASH_OPERATION_BI");
    run("DROP EXCEPTION QX_NO_CASH_OPERATION");
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUEITEMS"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUE"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KKM_OPERATIONS"), 0);
    // No notice may claim a success: the outcome is told by the one box below.
    EXPECT_TRUE(notes.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("Операция не выполнена")) << boxes[0];
}

TEST_F(RstKKMMenuTest, NothingHappensWithoutAnAmount) {
    auto form = window();
    // The shift is opened first, so that the missing amount is the only thing left to stop the
    // operation.
    form->btnOpenShift->click();
    form->btnCashIn->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUE"), 0);
    EXPECT_TRUE(notes.empty());
}

TEST_F(RstKKMMenuTest, KeypadKeysChangeTheAmount) {
    struct Case {
        const char* before;
        const char* key;
        const char* after;
    };
    // The key 00 multiplies by a hundred, 12.5 becoming 1250.00. Plus and minus change the amount
    // by 1, but 0.5 stays 0.50 under minus, since 0.5 - 1 would fall below zero.
    for (const Case c : {Case{"12.5", "00", "1250.00"}, Case{"0.5", "-", "0.50"}, Case{"2", "-", "1.00"},
                         Case{"2", "+", "3.00"}}) {
        SCOPED_TRACE(std::string(c.before) + " " + c.key);
        auto form = window();
        form->show();
        form->edSumma->setValueScaled4(Currency::parse(c.before)->raw());
        TNumKeyButton* key = std::string(c.key) == "00"  ? form->NumKeyBoard->btn_00
                             : std::string(c.key) == "+" ? form->NumKeyBoard->btn_plus
                                                         : form->NumKeyBoard->btn_minus;
        // The keys are driven by different events: 00 reacts to a click, plus and minus to the
        // button being pressed down.
        if (key == form->NumKeyBoard->btn_00)
            key->click();
        else
            key->OnMouseDown(key);
        EXPECT_EQ(Currency::fromRaw(form->edSumma->valueScaled4()).toFixed(2), c.after);
    }
    // The same lower limit on the function itself, without a window: an amount that minus would
    // push below zero comes back unchanged.
    EXPECT_EQ(RstKeypadAmount(*Currency::parse("0.5"), "-"), *Currency::parse("0.5"));
}

} // namespace

namespace {

// The terminal's reconciliation and control tape print through the queue;
// a refusal says why and queues nothing.
TEST_F(RstKKMMenuTest, TheTerminalsReportsGoToTheQueueAndARefusalQueuesNothing) {
    using namespace qx::devices;
    // The factory below holds this map by reference and copies it whenever it makes a simulator.
    // Changing the map before a click therefore decides how a simulator made for that click will
    // answer.
    std::map<int, int> results;
    DriverRegistry::instance().setSimulatorsAllowed(true);
    DriverRegistry::instance().registerSimulator(kSberServerProgId, [&results] {
        auto s = std::make_unique<SberServerSimulator>();
        s->Results = results;
        s->Answer = {{"Cheque", "СБЕРБАНК\nСВЕРКА"}};
        return s;
    });
    TcsEquipment equipment;
    equipment.BankTerminal->Model = 1;
    equipment.BankTerminal->SetPresent(true);
    shop.Devices = &equipment;
    auto form = window();
    // A slip of the terminal belongs to no document, so it is counted by IdMain = -1 and KindCheck
    // = 0.
    const auto queued = [this] {
        return count("SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUE WHERE IdMain = -1 AND KindCheck = 0");
    };
    // Operation 7000 is set to fail with code 3, and the box below repeats that number to the
    // operator.
    results[7000] = 3;
    form->btnTerminalTape->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Ошибка: 3\r\nКонтрольная лента не распечатана");
    EXPECT_EQ(queued(), 0);
    results.clear();
    // With the map emptied the same terminal succeeds, and its slip becomes a job. The tape after
    // it adds a second one.
    form->btnTerminalResume->click();
    EXPECT_EQ(queued(), 1);
    form->btnTerminalTape->click();
    EXPECT_EQ(queued(), 2);
    // The equipment is a local of this test, so the shop must let go of it before it is destroyed.
    shop.Devices = nullptr;
    // Registers the usual simulators again in place of the factory above, which refers to a map
    // that ends with this test.
    RegisterBankTerminalSimulators();
    DriverRegistry::instance().setSimulatorsAllowed(false);
}

} // namespace
