// The cashier's reports window and the register programming window on the
// headless form model, over a real enterprise database, the register
// drivers' simulators and the bank terminal's.

#include "equipment/FelixControl.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SettingSecret.h"
#include "core/data/csDialog.h"
#include "equipment/PrintQueueSchema.h"
#include "equipment/ShopKKM.h"
#include "equipment/csCash.h"
#include "equipment/csPlatTerminal.h"
#include "platform/devices/BankTerminalSimulators.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "platform/value/Keys.h"
#include "references/SystemAnyTables.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/FakeClock.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qx::devices;

namespace {

// Presses the buttons of both windows and checks what reached the register simulator's Trace, the
// message boxes, the print queue and the DocAction log. A test first makes the devices it needs
// with cashOf or terminalOf, then builds a form over devices(), which hands out plain pointers to
// them; a device not made is passed as null. Answers for password and amount windows are scripted
// before the click that opens them. Time runs on a fake clock, so waits cost no real time.
class FelixControlTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            // The text is recorded before the answer is chosen, so boxes holds every message in
            // the order shown, questions included.
            boxes.push_back(r.text);
            if (r.caption == "Возврат платежа") return 1;
            return DefaultAnswer(r);
        });
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        shop.SetDatabaseName(MainConnectionName);
        shop.User = &user;
        shop.ComputerName = "KASSA-1";
        previousShop = MainShop;
        MainShop = &shop;
        ASSERT_TRUE(CreateSystemAnyTables(shop, false));
        CreatePrintQueueTables(conn->Attachment());
        // Cashier passwords are stored protected, so a key has to be set before a test writes or
        // uploads them.
        SetSettingSecretKey(std::string(32, 'k'));
        RegisterFiscalDriverSimulators();
        // The registry is one for the whole process, so TearDown switches the simulators off again
        // for the tests that follow.
        DriverRegistry::instance().setSimulatorsAllowed(true);
        DriverRegistry::instance().registerSimulator(kSberServerProgId, [this] {
            auto s = std::make_unique<SberServerSimulator>();
            // The results are copied when the simulator is made; a code put into sberResults later
            // does not reach a simulator that already exists.
            s->Results = sberResults;
            s->Answer = {{"Cheque", "СБЕРБАНК\nВОЗВРАТ"}};
            sber = s.get();
            return s;
        });
        // The upload test counts cashiers, so only the rows it inserts itself may be there.
        run("DELETE FROM KKM_CASHER");
    }
    void TearDown() override {
        qx::ui::app().responder().clear();
        // The factory registered in SetUp captures this fixture, so the registration is renewed
        // before the fixture is destroyed.
        RegisterBankTerminalSimulators();
        DriverRegistry::instance().setSimulatorsAllowed(false);
        SetSettingSecretKey("");
        MainShop = previousShop;
        shop.User = nullptr;
        SetMessageHandler(saved);
    }
    // A failed assertion leaves only this helper: the test is marked as failed with the
    // statement's text, but its next lines still run.
    static void run(const std::string& Sql) { ASSERT_TRUE(CommonQuery(MainConnectionName, Sql)) << Sql; }

    // Makes a new register of the given kind and a receipt service over it, replacing the previous
    // pair. References and forms taken from an earlier call must not be used afterwards.
    TcsCash& cashOf(int Kind) {
        cash = std::make_unique<TcsCash>();
        cash->CasherPassword = "1";
        // Pauses made through this clock move its time forward; the Z report test measures them.
        cash->Clock = &clock;
        cash->UserHasRight = [](int) { return false; };
        cash->SetKind(Kind);
        cash->SetPresent(true);
        kkm = std::make_unique<TShop_KKM>(shop);
        // A shared_ptr built on an empty owner only points at the register and never deletes it;
        // the cash member stays the sole owner.
        kkm->Cash = std::shared_ptr<TcsCash>(std::shared_ptr<void>(), cash.get());
        return *cash;
    }
    // Needs cashOf first. The cast to a reference throws std::bad_cast if the register holds some
    // other driver, so a wrong registration fails loudly.
    FiscalDriverSimulator& driver() { return dynamic_cast<FiscalDriverSimulator&>(*cash->Driver); }
    TcsPlatTerminal& terminalOf() {
        terminal = std::make_unique<TcsPlatTerminal>();
        terminal->Model = 1;
        terminal->SetPresent(true);
        return *terminal;
    }
    // Collects what the test has made so far: after terminalOf alone, Cash and Kkm are null, which
    // is how the refund tests get a window without a register. HasRight gives the same answer for
    // every right number.
    TRegisterWindowDevices devices(bool Rights) {
        TRegisterWindowDevices d;
        d.Cash = cash.get();
        d.Terminal = terminal.get();
        d.Kkm = kkm.get();
        d.HasRight = [Rights](int) { return Rights; };
        return d;
    }
    // Scripts the answer for the next amount window, so it has to be called before the click.
    static void typeAmount(const char* Text) {
        qx::ui::app().responder().whenShown("frmCashSumm").type(Text).result(qx::ui::mr::Ok);
    }

    MessageHandler saved;
    std::vector<std::string> boxes;
    TUser user;
    TShop shop;
    TShop* previousShop = nullptr;
    qx::test::FakeClock clock;
    // Members are destroyed in reverse order: the receipt service goes before the register it
    // points at, and the register before the clock it uses.
    std::unique_ptr<TcsCash> cash;
    std::unique_ptr<TShop_KKM> kkm;
    std::unique_ptr<TcsPlatTerminal> terminal;
    SberServerSimulator* sber = nullptr;
    std::map<int, int> sberResults;
};

// Kinds 3 and 4 offer the section, hour and quantity reports and kind 5 does not; the same flag is
// expected of the cashier upload button. The X report stays available for all three.
TEST_F(FelixControlTest, RegisterKindDecidesTheReportsAndTheCashierUpload) {
    struct Case {
        int kind;
        bool reports;
    };
    for (const Case c : {Case{3, true}, Case{4, true}, Case{5, false}}) {
        SCOPED_TRACE(c.kind);
        cashOf(c.kind);
        terminalOf();
        auto form = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(true));
        form->ApplyRights();
        for (qx::ui::Button* b : {form->btnSectionReport, form->btnHourReport, form->btnQuantityReport})
            EXPECT_EQ(b->enabled(), c.reports) << b->caption();
        EXPECT_TRUE(form->btnXReport->enabled());
        EXPECT_TRUE(form->btnTerminalResume->enabled());
        auto prog = qx::ui::makeForm<TfrmKKMProg>(nullptr, devices(true));
        EXPECT_EQ(prog->btnUploadCashers->enabled(), c.reports);
    }
    // Without rights only the exit is left.
    cashOf(3);
    auto form = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(false));
    form->ApplyRights();
    for (qx::ui::Button* b : {form->btnXReport, form->btnZReport, form->btnCashIn, form->btnTerminalRefund,
                              form->btnEklzTape, form->btnProgramming})
        EXPECT_FALSE(b->enabled()) << b->caption();
    EXPECT_TRUE(form->btnExit->enabled());
}

TEST_F(FelixControlTest, OneLogicalRegisterHidesTheList) {
    cashOf(3);
    auto one = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(true));
    EXPECT_FALSE(one->cmbDevices->visible());
    EXPECT_FALSE(one->lblCash->visible());
    cash->IsSeveralDevices = true;
    // With two serials the list appears, holds them in this order and starts on the first, index
    // 0.
    cash->DeviceSerials = {"00101234", "00105678"};
    auto several = qx::ui::makeForm<TfrmKKMProg>(nullptr, devices(true));
    EXPECT_TRUE(several->cmbDevices->visible());
    EXPECT_EQ(several->cmbDevices->items(), cash->DeviceSerials);
    EXPECT_EQ(several->cmbDevices->itemIndex(), 0);
}

// Of thirty cashiers the first 28 are uploaded, each as two captions, the name and the password:
// 28 * 2 = 56.
TEST_F(FelixControlTest, ThirtyCashiersGiveTwentyEightCaptionPairs) {
    for (int i = 1; i <= 30; ++i) {
        const std::string n = std::to_string(i);
        // The name is stored with trailing spaces and the password protected; the register must
        // get "Кассир 1" without the spaces and "p1" in plain form.
        run("INSERT INTO KKM_CASHER (Id, Status, Name, KKMPASS, IdUser) VALUES (" + n + ", 0, 'Кассир " + n + "  ', '" +
            ProtectSettingSecret("p" + n, SecretFieldContext("KKMPASS")) + "', " + n + ")");
    }
    run("INSERT INTO KKM_CASHER (Id, Status, Name, KKMPASS, IdUser) VALUES (31, -1, 'Удален', '', 31)");
    // Emptied so that the count at the end covers these two uploads alone.
    run("DELETE FROM DocAction");
    for (int kind : {3, 4}) {
        SCOPED_TRACE(kind);
        cashOf(kind);
        // Connecting has already written to the trace; from here it holds the upload only.
        driver().Trace.clear();
        KKMUploadCasherList(*cash, "30");
        std::vector<std::string> captions, purposes;
        for (const std::string& t : driver().Trace) {
            // The prefix includes the equals sign, so "CaptionPurpose=" does not match it. The
            // offsets 8 and 15 are the lengths of the two prefixes.
            if (t.starts_with("Caption=")) captions.push_back(t.substr(8));
            if (t.starts_with("CaptionPurpose=")) purposes.push_back(t.substr(15));
        }
        // Kind 4 gets no captions at all, yet its upload is still logged, as the count after the
        // loop shows.
        if (kind == 4) {
            EXPECT_TRUE(captions.empty());
            EXPECT_EQ(driver().count("SetCaption"), 0);
            continue;
        }
        ASSERT_EQ(captions.size(), 56u);
        EXPECT_EQ(driver().count("SetCaption"), 56);
        // Names sit at even positions and passwords at odd ones. For i = 27, captions[54] is
        // "Кассир 28" with purpose 89 + 27 = 116, and captions[55] is "p28" with purpose 6 + 27 =
        // 33.
        for (int i = 0; i < 28; ++i) {
            EXPECT_EQ(captions[2 * i], "Кассир " + std::to_string(i + 1));
            EXPECT_EQ(captions[2 * i + 1], "p" + std::to_string(i + 1));
            EXPECT_EQ(purposes[2 * i], std::to_string(89 + i));
            EXPECT_EQ(purposes[2 * i + 1], std::to_string(6 + i));
        }
        // Programming mode around the captions, and back.
        std::vector<std::string> modes;
        for (const std::string& t : driver().Trace)
            if (t.starts_with("Mode=")) modes.push_back(t);
        // Also guards front() and back(), which are undefined on an empty vector.
        ASSERT_GE(modes.size(), 2u);
        EXPECT_EQ(modes.front(), "Mode=4");
        EXPECT_EQ(modes.back(), "Mode=0");
    }
    // Two rows, one for each kind in the loop.
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT COUNT(*) FROM DocAction WHERE IdAction = 345 AND TableName = 'ККМ' AND "
                             "Prim = 'Программирование ККМ (Справочник кассиров)'")
                  .asInt64(),
              2);
}

TEST_F(FelixControlTest, CancelledZPasswordDoesNothing) {
    cashOf(3);
    cash->IsSeveralDevices = true;
    cash->DeviceSerials = {"00101234", "00105678"};
    auto form = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(true));
    driver().Trace.clear();
    // A password is typed and the window then cancelled, so the test shows that the result counts
    // and not the text left in the field.
    qx::ui::app().responder().whenShown("frmCashPass").type("30").result(qx::ui::mr::Cancel);
    form->btnZReport->click();
    // The trace was cleared after the form was built, so an empty one means the click did not
    // touch the register, not even to choose between the two devices.
    EXPECT_TRUE(driver().Trace.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FelixControlTest, ZReportSetsTheClockAfterwards) {
    cashOf(3);
    auto form = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(true));
    driver().Trace.clear();
    qx::ui::app().responder().whenShown("frmCashPass").type("30").result(qx::ui::mr::Ok);
    const int64_t before = clock.nowMs();
    form->btnZReport->click();
    const std::vector<std::string> calls = driver().Calls();
    const auto report = std::find(calls.begin(), calls.end(), "Report");
    ASSERT_NE(report, calls.end());
    // The search starts at the report, so a status request made before it does not count.
    EXPECT_NE(std::find(report, calls.end(), "GetStatus"), calls.end());
    // At least 8 seconds must pass on the fake clock during the click.
    EXPECT_GE(clock.nowMs() - before, 8000);
    // The window must be usable again once the report is done.
    EXPECT_TRUE(form->btnZReport->enabled());
    EXPECT_TRUE(form->pnlButtons->enabled());
}

TEST_F(FelixControlTest, TheXReportSaysWhetherItWasPrinted) {
    cashOf(3);
    auto form = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(true));
    qx::ui::app().responder().whenShown("frmCashPass").type("30").result(qx::ui::mr::Ok);
    form->btnXReport->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"X отчет напечатан"});
    // A refused report: the register's error alone, never "printed".
    boxes.clear();
    // Makes the simulator answer the next "Report" with -3, which has to turn up in the text of
    // the single box.
    driver().scriptResults("Report", {-3});
    qx::ui::app().responder().whenShown("frmCashPass").type("30").result(qx::ui::mr::Ok);
    form->btnXReport->click();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_NE(boxes[0].find("Ошибка -3"), std::string::npos) << boxes[0];
    EXPECT_TRUE(form->btnXReport->enabled());
    // Without the receipt service the register is asked itself.
    boxes.clear();
    TRegisterWindowDevices direct = devices(true);
    // With no receipt service in the set the form must print through Cash; no password answer is
    // scripted for this click.
    direct.Kkm = nullptr;
    auto own = qx::ui::makeForm<TfrmFelixControl>(nullptr, direct);
    own->btnXReport->click();
    ASSERT_FALSE(boxes.empty());
    // Only the last box is checked, so others may come before it.
    EXPECT_EQ(boxes.back(), "X отчет напечатан");
}

TEST_F(FelixControlTest, EklzTapeOfAShiftAsksPasswordAndShift) {
    cashOf(3);
    auto form = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(true));
    driver().Trace.clear();
    // One password window asks for both values here, so the script fills the shift field as well
    // and then closes the window with Ok.
    qx::ui::app().responder().whenShown("frmCashPass").action([](qx::ui::Form& f) {
        auto& p = dynamic_cast<TfrmCashPass&>(f);
        ASSERT_TRUE(p.edtSession->visible());
        p.edtPass->setText("30");
        p.edtSession->setValue(3);
    }).result(qx::ui::mr::Ok);
    form->btnEklzTape->click();
    const auto& t = driver().Trace;
    // Both the shift typed in the window and the report type have to reach the driver; their order
    // is not checked.
    EXPECT_NE(std::find(t.begin(), t.end(), "Session=3"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "ReportType=24"), t.end());
    // Without the X-report right the tape is not offered.
    auto limited = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(false));
    limited->ApplyRights();
    EXPECT_FALSE(limited->btnEklzTape->enabled());
}

TEST_F(FelixControlTest, CashOutGoesToTheRegisterAndTheActionLog) {
    cashOf(3);
    auto form = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(true));
    driver().Trace.clear();
    typeAmount("150");
    // One click must give one CashOutcome with the typed sum, one log row with the same sum, and a
    // closed connection at the end.
    form->btnCashOut->click();
    EXPECT_EQ(driver().count("CashOutcome"), 1);
    EXPECT_NE(std::find(driver().Trace.begin(), driver().Trace.end(), "Summ=150"), driver().Trace.end());
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT COUNT(*) FROM DocAction WHERE IdAction = 343 AND TableName = 'FELIX' AND "
                             "Prim = 'Сумма: 150'")
                  .asInt64(),
              1);
    EXPECT_FALSE(cash->Connected());
}

TEST_F(FelixControlTest, RefundNeedsTheCashAdministrator) {
    terminalOf();
    auto form = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(false));
    typeAmount("100");
    // The handler is called directly, so the refusal comes from its own check of the right and not
    // from a disabled button.
    form->TerminalRefundClick();
    EXPECT_EQ(boxes, std::vector<std::string>{"Нет прав на возврат платежа через платежный терминал"});
    // The scripted amount is still waiting, which proves that the right is checked before the
    // amount window is shown.
    EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 1u);
}

TEST_F(FelixControlTest, RefusedRefundWithoutRegisterQueuesNothing) {
    terminalOf();
    // The simulator will answer 1 to 4002; that 1 comes back as "Ошибка: 1" in the last box.
    sberResults[4002] = 1;
    auto form = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(true));
    // The queue is not emptied in this test, so the count before the refund is compared with the
    // count after it.
    const int64_t queued = SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUE").asInt64();
    typeAmount("100");
    form->btnTerminalRefund->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Ошибка: 1\r\nВозврат суммы не прошел");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUE").asInt64(), queued);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM DocAction WHERE IdAction = 370").asInt64(), 0);
}

TEST_F(FelixControlTest, RefundWithoutRegisterQueuesTheTerminalReceipt) {
    run("DELETE FROM RESTAURANT_PRINTQUEUEITEMS");
    run("DELETE FROM RESTAURANT_PRINTQUEUE");
    run("DELETE FROM RESTAURANT_PRINTERS");
    run("DELETE FROM RESTAURANT_STATIONS");
    run("DELETE FROM DocAction");
    // The station's Computername equals the shop's "KASSA-1" and printer 5 belongs to that
    // station, so the receipt is expected on printer 5.
    run("INSERT INTO RESTAURANT_STATIONS (Id, Code, Name, Computername) VALUES (1, '1', 'Касса', 'KASSA-1')");
    run("INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, Status, IdModel) VALUES (5, 'Чеки', 1, 0, 1)");
    terminalOf();
    auto form = qx::ui::makeForm<TfrmFelixControl>(nullptr, devices(true));
    typeAmount("100");
    form->btnTerminalRefund->click();
    // The list is compared whole: the question with the sum as 100.00 is the only box, with no
    // error after it.
    EXPECT_EQ(boxes, std::vector<std::string>{"Вернуть на карту покупателя 100.00?"});
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUE WHERE IdPrinter = 5 AND KindCheck = 2 AND "
                             "IdMain = -1")
                  .asInt64(),
              1);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM DocAction WHERE IdAction = 370").asInt64(), 1);
}

} // namespace

namespace {

// Opened without rights applied, the window still offers no report the
// register's kind does not print, and no terminal report without a terminal.
TEST_F(FelixControlTest, WithoutRightsTheKindStillDecidesTheReports) {
    cashOf(5);
    bool checked = false;
    // The window is opened by ShowReportsMenu itself, so its buttons are checked from a script
    // that runs while it is shown and then leaves with Escape.
    qx::ui::app().responder().whenShown("frmFelixControl").action([&](qx::ui::Form& f) {
        auto& form = dynamic_cast<TfrmFelixControl&>(f);
        // The three reports are off because of kind 5, the two terminal buttons because no
        // terminal was made.
        for (qx::ui::Button* b : {form.btnSectionReport, form.btnHourReport, form.btnQuantityReport,
                                  form.btnTerminalResume, form.btnTerminalTape})
            EXPECT_FALSE(b->enabled()) << b->caption();
        EXPECT_TRUE(form.btnXReport->enabled());
        checked = true;
    }).key(qx::ui::vk::Escape);
    cash->ShowReportsMenu(false);
    // The checks above live in a callback; without this flag the test would pass even if the
    // window never appeared.
    EXPECT_TRUE(checked);
}

} // namespace
