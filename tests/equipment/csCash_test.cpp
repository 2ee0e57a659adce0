// The fiscal register over the simulators of its three drivers, and the
// customer display.

#include "equipment/csCash.h"

#include "core/data/csDialog.h"
#include "equipment/PaperEof.h"
#include "equipment/csDisplay.h"
#include "equipment/csScaner.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/value/Keys.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qx::devices;

namespace {

// Boxes shown while a test runs, answered by their defaults (or by Answer).
struct Boxes {
    std::vector<std::string> texts;
    // 0 leaves each box to its default answer; another value is returned for every box until it is
    // changed.
    int answer = 0;
    MessageHandler saved;
    Boxes() {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            return answer ? answer : DefaultAnswer(r);
        });
    }
    ~Boxes() { SetMessageHandler(saved); }
};

// Fixture for registers on simulated drivers with a clock that the test controls. Unlike a
// register at work, waits move only that clock, and the rights of the user come from a single
// number.
class CashTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFiscalDriverSimulators();
        DriverRegistry::instance().setSimulatorsAllowed(true);
    }
    void TearDown() override {
        qx::ui::app().responder().clear();
        DriverRegistry::instance().setSimulatorsAllowed(false);
    }
    // A register of the kind on its simulator, used and connected.
    std::unique_ptr<TcsCash> make(int Kind, std::string Password = "1") {
        auto cash = std::make_unique<TcsCash>();
        cash->CasherPassword = std::move(Password);
        cash->Clock = &clock;
        // Captures the fixture and not the value, so the lambda compares with right as it is at
        // the moment of the question.
        cash->UserHasRight = [this](int Code) { return Code == right; };
        cash->SetKind(Kind);
        cash->KindName = "Касса " + std::to_string(Kind);
        cash->SetPresent(true);
        cash->SetConnected(true);
        return cash;
    }
    // Lets a test name the simulator whose own members it needs; a kind that does not fit throws
    // std::bad_cast.
    template <class Simulator> static Simulator& sim(TcsCash& Cash) { return dynamic_cast<Simulator&>(*Cash.Driver); }

    qx::test::FakeClock clock;
    // 342 is the right under which the user is asked about a Z report; the test of the long shift
    // uses 341 to take it away.
    int right = 342;
};

TEST_F(CashTest, CheckResultByKindModeAndCode) {
    const struct Case {
        // Mode 1 keeps quiet about lack of paper, codes -3807, 107 and 8, where mode 0 shows a
        // box. A lost link, -1, is treated alike in both: no box, but the connection handler runs.
        int kind, mode, code;
        bool box, handler;
        // Matters on kind 4 only. Code 115 is reported as a shift over a day in mode 3 and passes
        // without a box in mode 8.
        int ecrMode = 2;
    } cases[] = {
        {4, 0, 115, true, false, 3}, {4, 0, 115, false, false, 8}, {4, 0, 88, false, false},
        {3, 1, -3807, false, false}, {3, 0, -3807, true, false}, {3, 0, -12, true, false}, {3, 0, -6, true, false},
        {3, 0, -1, false, true},     {3, 0, -3810, true, false}, {4, 1, 107, false, false}, {4, 1, 88, false, false},
        {4, 0, 107, true, false},    {4, 1, -1, false, true},    {5, 1, 8, false, false},   {5, 0, 8, true, false},
        {5, 0, -1, false, true},     {5, 0, 10, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.mode) + " " + std::to_string(c.code));
        auto cash = make(c.kind);
        ASSERT_TRUE(cash->Connected());
        int called = 0;
        cash->OnCashConnectionError = [&](TcsCash&) { ++called; };
        auto& driver = sim<FiscalDriverSimulator>(*cash);
        const char* method = c.kind == 3 ? "Registration" : c.kind == 4 ? "Sale" : "AddArticle";
        driver.scriptResults(method, {c.code});
        if (c.kind == 4) driver.set("ECRMode", Variant(c.ecrMode));
        // AddArticle takes six arguments, while the methods of the other two kinds read properties
        // and take none.
        std::vector<Variant> args(c.kind == 5 ? 6 : 0);
        // Calls the driver directly, so that nothing but CheckResult below reacts to the code.
        Variant result = cash->Driver->call(method, args);
        // On kind 5 the code is the value the call returns, so it has to be stored where
        // CheckResult looks for it; for the other kinds nothing needs to be handed over.
        if (c.kind == 5) cash->SP101Result = static_cast<int>(result.asIntOr(0));
        Boxes boxes;
        // The code comes back unchanged even when a box was shown or the link was dropped, so
        // callers can still decide by it.
        EXPECT_EQ(cash->CheckResult(c.mode), c.code);
        EXPECT_EQ(!boxes.texts.empty(), c.box);
        EXPECT_EQ(called, c.handler ? 1 : 0);
        EXPECT_EQ(cash->Connected(), !c.handler);
        const std::string text = boxes.texts.empty() ? std::string() : boxes.texts[0];
        const std::string over = "Ошибка в работе ККМ \r\nСмена превысила 24 часа. Необходимо снять Z отчет.";
        if (c.box && c.code == -12) {
            EXPECT_EQ(text, "Ошибка в работе ККМ \r\nНеверный параметр\r\n");
        }
        if (c.code == 10 || (c.code == 115 && c.box)) {
            EXPECT_EQ(text, over);
        }
        if (c.kind == 4 && c.code == 107 && c.box) {
            EXPECT_EQ(text, "Ошибка в работе ККМ \r\nНет чековой ленты. Код ошибки: 107");
        }
        // The register is told to go on printing.
        if (c.code == 88) {
            // Mode 0 answers 88 with a command to go on printing. Mode 1 sends nothing, so the
            // last call is still the sale.
            EXPECT_EQ(driver.Calls().back(), c.mode == 0 ? "ContinuePrint" : "Sale");
        }
    }
}

TEST_F(CashTest, ShtrihPaperOutRetriedTwiceThenTheReceiptIsGivenUp) {
    auto cash = make(4);
    auto& driver = sim<ShtrihDriverSimulator>(*cash);
    int called = 0;
    cash->OnCashConnectionError = [&](TcsCash&) { ++called; };
    // One answer for the first try and one for each of the two retries.
    driver.scriptResults("Sale", {107, 107, 107});
    std::vector<int64_t> continued;
    int prompts = 0;
    // The operator presses Enter twice ("Повтор" has the focus), then Tab
    // to "Отмена чека" and Enter.
    for (int i = 0; i < 3; ++i) {
        // The visits are queued before the sale because the prompt appears while Sale is still
        // running; each one serves a single prompt, in order.
        auto& visit = qx::ui::app().responder().whenShown("frmPaperEof").action([&](qx::ui::Form& f) {
            auto& prompt = dynamic_cast<TfrmPaperEof&>(f);
            ++prompts;
            EXPECT_EQ(prompt.caption(), "Внимание!");
            EXPECT_EQ(prompt.Msg->text(), "В ККМ закончилась бумага.\r   Устраните проблему и нажмите кнопку "
                                          "\"Повтор\"\r   Выход из режима регистрации чеков - кнопка \"Отмена чека\" ");
        });
        if (i == 2) visit.key(qx::ui::vk::Tab);
        visit.key(qx::ui::vk::Return);
    }
    driver.Trace.clear();
    // Replaces the method to note the time on the fake clock at which each retry begins.
    driver.defineMethod("ContinuePrint", [&](std::vector<Variant>&) {
        continued.push_back(clock.nowMs());
        return Variant(0);
    });
    cash->Row.Name = "Хлеб";
    cash->Row.Price = Currency(30);
    cash->Row.Quantity = 1;
    EXPECT_EQ(cash->Sale(), 107);
    EXPECT_EQ(prompts, 3);
    ASSERT_EQ(continued.size(), 2u);
    // The second retry comes a second after the first. Waiting moves the fake clock, so the test
    // itself takes no such time.
    EXPECT_EQ(continued[1] - continued[0], 1000);
    // Each retry lets the printer go on, looks at the status and only then repeats the sale. After
    // the third failure nothing more is sent.
    EXPECT_EQ(driver.Calls(), (std::vector<std::string>{"Sale", "ContinuePrint", "GetECRStatus", "Sale", "ContinuePrint",
                                                        "GetECRStatus", "Sale"}));
    EXPECT_EQ(driver.count("Sale"), 3);
    // Giving up counts as a lost register: it is disconnected and the handler runs once, not once
    // per prompt.
    EXPECT_FALSE(cash->Connected());
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(driver.Tape.empty());
}

TEST_F(CashTest, AtolShiftOverADayPrintsZOnlyWhenTheUserSaysSo) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Да" : "Нет");
        auto cash = make(3);
        auto& driver = sim<AtolDriverSimulator>(*cash);
        driver.Trace.clear();
        // Only the first SetMode fails, so the later ones show whether the work went on after the
        // report.
        driver.scriptResults("SetMode", {-3822});
        Boxes boxes;
        boxes.answer = yes ? 1 : 2;
        const int code = cash->SetMode(1, "1");
        EXPECT_EQ(driver.Tape, yes ? std::vector<std::string>{"Z-отчет 1"} : std::vector<std::string>{});
        // After a yes there are four calls: the mode that failed, the mode for reports, the Z
        // report, and the first mode once more, which now gives 0. After a no the first failure is
        // returned as it is.
        EXPECT_EQ(driver.Calls(), yes ? (std::vector<std::string>{"SetMode", "SetMode", "Report", "SetMode"})
                                      : std::vector<std::string>{"SetMode"});
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(boxes.texts[0], "Смена превысила 24 часа. Снять Z-отчет?");
        EXPECT_EQ(code, yes ? 0 : -3822);
    }
    // Without the right, and in queue mode, nobody is asked and nothing printed.
    for (bool queue : {false, true}) {
        // Each pass removes one condition only: the first lacks the right, the second has it but
        // runs in queue mode.
        right = queue ? 342 : 341;
        auto cash = make(3);
        cash->IsQueueMode = queue;
        std::vector<std::string> log;
        cash->QueueLog = [&](const std::string& t) { log.push_back(t); };
        auto& driver = sim<AtolDriverSimulator>(*cash);
        driver.scriptResults("SetMode", {-3822});
        Boxes boxes;
        // Goes through SetMode, so the failure there must stop it before the driver is told to
        // open a receipt.
        EXPECT_EQ(cash->OpenCheck(1), -3822);
        EXPECT_TRUE(driver.Tape.empty());
        EXPECT_EQ(driver.count("OpenCheck"), 0);
        // The same text goes to the log in queue mode and to a box otherwise.
        EXPECT_EQ(queue ? log : boxes.texts, std::vector<std::string>{"Ошибка в работе ККМ \r\nСмена превысила 24 часа"});
    }
}

TEST_F(CashTest, ShtrihPortSpeedAndPasswordReachTheDriver) {
    auto cash = std::make_unique<TcsCash>();
    cash->SetKind(4);
    // Set before the link is made, since connecting hands these values over: COM1 becomes the
    // number 1, 19200 the driver's code 3, and the password text the number 30.
    cash->Params.Port = "COM1";
    cash->Params.BaudRate = 19200;
    cash->Params.Timeout = 50;
    cash->CasherPassword = "30";
    cash->SetPresent(true);
    // The driver exists from SetPresent on, so it can be reached before there is a link.
    auto& driver = sim<ShtrihDriverSimulator>(*cash);
    cash->SetConnected(true);
    EXPECT_TRUE(cash->Connected());
    EXPECT_EQ(driver.get("ComNumber").toInt(), 1);
    EXPECT_EQ(driver.get("BaudRate").toInt(), 3);
    EXPECT_EQ(driver.get("Timeout").toInt(), 50);
    EXPECT_EQ(driver.get("Password").toInt(), 30);
    EXPECT_EQ(cash->Row.SizePrintStr, 36);
}

TEST_F(CashTest, AnEmptyPasswordIsTheOneTheDriverReports) {
    Boxes boxes;
    auto cash = make(3, "");
    EXPECT_EQ(cash->CasherPassword, "30");
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts[0], "Укажите в настройке параметров кассы пароль кассира (\"Настройка\" > \"Настройка параметров "
                              "внешнего оборудования\" > страница \"Касса\" > \"Пароль кассира\")");
    sim<AtolDriverSimulator>(*cash).set("DefaultPassword", Variant("77"));
    // The driver's password is taken only while the cashier's own is empty. Without this line the
    // 30 from the first connection would stay.
    cash->CasherPassword.clear();
    cash->SetConnected(true);
    EXPECT_EQ(cash->CasherPassword, "77");
}

TEST_F(CashTest, WithoutAModelOrADriverTheRegisterSaysSoAndStaysOff) {
    Boxes boxes;
    TcsCash none;
    none.SetKind(0);
    none.SetPresent(true);
    EXPECT_FALSE(none.DeviceUse);
    none.SetConnected(true);
    EXPECT_FALSE(none.Connected());
    // One text for two refused steps: SetConnected on a register that is not in use adds no second
    // box.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Ошибка в настройке оборудования. Не указана модель ККМ (\"Настройка\" > "
                                                   "\"Настройка параметров внешнего оборудования\" > страница "
                                                   "\"Касса\" > \"Модель\")"});

    boxes.texts.clear();
    DriverRegistry::instance().setSimulatorsAllowed(false);
    TcsCash atol;
    atol.SetKind(3);
    atol.KindName = "Феликс,FPrint (Атол)";
    atol.SetPresent(true);
    // Repeated on purpose: the missing driver is reported once, not at every attempt.
    atol.SetPresent(true);
    EXPECT_FALSE(atol.DeviceUse);
    atol.SetConnected(true);
    EXPECT_FALSE(atol.Connected());
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Драйвер ККМ Феликс,FPrint (Атол) не доступен в этой системе"});
}

TEST_F(CashTest, ARegisterWithoutALinkIsNotConnected) {
    for (int kind : {3, 4}) {
        auto cash = make(kind);
        // The link goes away after make has connected, so the next SetConnected(true) must test it
        // anew and switch the register off.
        sim<FiscalDriverSimulator>(*cash).Online = false;
        Boxes boxes;
        cash->SetConnected(true);
        EXPECT_FALSE(cash->Connected());
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "Ошибка инициализации кассы \r\nНет связи\r\n");
        EXPECT_EQ(cash->LastMessage, boxes.texts[0]);
    }
}

TEST_F(CashTest, LineWidthByModel) {
    auto atol = std::make_unique<TcsCash>();
    atol->SetKind(3);
    atol->CasherPassword = "1";
    atol->SetPresent(true);
    sim<AtolDriverSimulator>(*atol).set("UModel", Variant(30));
    sim<AtolDriverSimulator>(*atol).set("CharLineLength", Variant(32));
    // Zeroed so that the answer comes from the model set above: 40 for model 30, although
    // CharLineLength says 32.
    atol->LineWidth = 0;
    EXPECT_EQ(atol->GetLineWidth(), 40);
    const std::pair<int, int> shtrih[] = {{0, 36}, {2, 24}, {3, 20}, {5, 40}, {6, 32}, {7, 50}, {9, 48}, {13, 40}};
    for (auto [model, width] : shtrih) {
        auto cash = make(4);
        sim<ShtrihDriverSimulator>(*cash).set("UModel", Variant(model));
        cash->LineWidth = 0;
        EXPECT_EQ(cash->GetLineWidth(), width) << model;
    }
    EXPECT_EQ(make(5)->GetLineWidth(), 34);
}

TEST_F(CashTest, RowsAreEchoedOnTheCustomerDisplay) {
    auto screen = std::make_shared<CustomerDisplaySimulator>();
    // Declared before the equipment that points at it, so it is destroyed after it.
    TcsDisplay display(screen);
    TcsEquipment equipment;
    display.SetPresent(true);
    equipment.Display = &display;
    auto cash = make(3);
    // The register reaches the display through its owner; without this link a sale would print and
    // show nothing.
    cash->Owner = &equipment;
    cash->Row.SizePrintStr = 40;
    const struct Case {
        const char* name;
        int (TcsCash::*op)();
        // The display has two lines of 20 characters. A longer name goes on in the second line,
        // before the quantity and price: the first 20 letters fill line one, and "3,2 %" shares
        // line two with 2*10.00, which stays at the right edge.
        const char* line1;
        const char* line2;
    } cases[] = {
        {"Кефир", &TcsCash::Sale, "Кефир", "             2*10.00"},
        {"Молоко пастеризованн3,2 %", &TcsCash::Sale, "Молоко пастеризованн", "3,2 %.       2*10.00"},
        {"Кефир", &TcsCash::ReturnSale, "Возврат Кефир", "             2*10.00"},
        {"Кефир", &TcsCash::Storno, "Сторно Кефир", "             2*10.00"},
    };
    for (const Case& c : cases) {
        cash->Row.Name = c.name;
        cash->Row.Quantity = 2;
        cash->Row.Price = Currency(10);
        ASSERT_EQ(((*cash).*c.op)(), 0);
        EXPECT_EQ(screen->Lines[0], c.line1);
        EXPECT_EQ(screen->Lines[1], c.line2);
    }
    // The word before the name is meant for the display only: the driver gets plain "Кефир", and
    // the first word here comes from the tape.
    EXPECT_EQ(sim<AtolDriverSimulator>(*cash).Tape.back(), "сторно Кефир 2*10.00 отд.0");
}

TEST_F(CashTest, PaperOutInQueueModeGoesToTheLogWithoutARetry) {
    auto cash = make(3);
    cash->IsQueueMode = true;
    std::vector<std::string> log;
    cash->QueueLog = [&](const std::string& t) { log.push_back(t); };
    auto& driver = sim<AtolDriverSimulator>(*cash);
    driver.scriptResults("Registration", {-3807});
    Boxes boxes;
    cash->Row.Name = "Чай";
    EXPECT_EQ(cash->Sale(), -3807);
    EXPECT_EQ(log, std::vector<std::string>{"В ККМ закончилась бумага!"});
    EXPECT_TRUE(boxes.texts.empty());
    // Nobody is there to change the paper in queue mode, so the sale is tried once and its code
    // returned.
    EXPECT_EQ(driver.count("Registration"), 1);
}

TEST_F(CashTest, ABusyRegisterIsAskedAgainForThirtySeconds) {
    auto cash = make(4);
    auto& driver = sim<ShtrihDriverSimulator>(*cash);
    // Code 80 means the previous command is still printing. It is no failure yet, so the sale is
    // repeated until the third answer, 0, and prints one row.
    driver.scriptResults("Sale", {80, 80, 0});
    cash->Row.Name = "Чай";
    EXPECT_EQ(cash->Sale(), 0);
    EXPECT_EQ(driver.count("Sale"), 3);
    EXPECT_EQ(driver.Tape, std::vector<std::string>{"продажа Чай 0*0.00 отд.0"});

    // Enough answers to outlast the waiting; if they ran out, the sale would succeed.
    driver.scriptResults("Sale", std::vector<int>(100, 80));
    const int64_t start = clock.nowMs();
    Boxes boxes;
    EXPECT_EQ(cash->Sale(), 80);
    // Measured on the fake clock. The box appears once, after the last try, and not during the
    // wait.
    EXPECT_EQ(clock.nowMs() - start, 30000);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Ошибка в работе ККМ \r\nИдет печать предыдущей команды. Код ошибки: 80"});
}

TEST_F(CashTest, ShtrihLostLinkAsksAndReconnectsOrGivesUp) {
    for (bool retry : {true, false}) {
        auto cash = make(4);
        auto& driver = sim<ShtrihDriverSimulator>(*cash);
        int called = 0;
        cash->OnCashConnectionError = [&](TcsCash&) { ++called; };
        driver.scriptResults("CancelCheck", {-1});
        // The first attempt to reconnect fails too, so the operator is asked twice before the link
        // is back.
        if (retry) driver.scriptResults("Connect", {-1, 0});
        for (int i = 0; i < (retry ? 2 : 1); ++i)
            qx::ui::app().responder().whenShown("frmPaperEof").action([&](qx::ui::Form& f) {
                auto& prompt = dynamic_cast<TfrmPaperEof&>(f);
                EXPECT_EQ(prompt.Msg->text().substr(0, std::string("Ошибка связи с ККМ\r").size()), "Ошибка связи с ККМ\r");
                (retry ? prompt.BtnOk1 : prompt.BtnCancel1)->click();
            });
        driver.Trace.clear();
        // The command that met the lost link is not repeated, so its -1 is returned even when
        // reconnecting worked. CheckResult then tells the state afterwards, 0 or still -1.
        EXPECT_EQ(cash->CancelCheck(), -1);
        EXPECT_EQ(cash->CheckResult(0), retry ? 0 : -1);
        EXPECT_EQ(driver.count("Connect"), retry ? 2 : 0);
        EXPECT_EQ(cash->Connected(), retry);
        EXPECT_EQ(called, retry ? 0 : 1);
    }
}

TEST_F(CashTest, TheStartOfDaySetsARegisterClockThatIsWrongWhenNoShiftIsOpen) {
    for (bool open : {false, true}) {
        // The clock is checked while make connects, too early to prepare the device afterwards, so
        // the registry gets a factory that builds it with the wrong year already set.
        DriverRegistry::instance().registerSimulator(kAtolProgId, [open] {
            auto atol = std::make_unique<AtolDriverSimulator>();
            atol->clockSet_ = true;
            atol->set("Year", Variant(2001));
            atol->Devices[0].SessionOpened = open;
            return atol;
        });
        auto cash = make(3);
        auto& driver = sim<AtolDriverSimulator>(*cash);
        if (open) {
            // An open shift forbids the change: the clock stays wrong and the register still
            // connects.
            EXPECT_EQ(driver.count("SetDate"), 0);
        } else {
            EXPECT_EQ(driver.Calls(), (std::vector<std::string>{"GetStatus", "SetMode", "GetStatus", "SetDate", "SetTime",
                                                                "SetMode"}));
            EXPECT_NE(driver.get("Year").toInt(), 2001);
        }
        EXPECT_TRUE(cash->Connected());
    }
    // The factory above would otherwise serve every later test that asks for this driver.
    RegisterFiscalDriverSimulators();
}

TEST_F(CashTest, ReceiptsOnTheThreeDrivers) {
    for (int kind : {3, 4, 5}) {
        SCOPED_TRACE(kind);
        auto cash = make(kind);
        auto& driver = sim<FiscalDriverSimulator>(*cash);
        ASSERT_EQ(cash->OpenCheck(1), 0);
        cash->Row = {.Name = "Чай", .Code = "7", .Price = Currency(10), .Quantity = 3, .Department = 1, .SizePrintStr = 20};
        EXPECT_EQ(cash->Sale(), 0);
        cash->Row.Quantity = 1;
        EXPECT_EQ(cash->Storno(), 0);
        EXPECT_EQ(cash->CancelCheck(), 0);
        // The three drivers are called in quite different ways, yet the tape must read the same
        // for each.
        EXPECT_EQ(driver.Tape, (std::vector<std::string>{"продажа Чай 3*10.00 отд.1", "сторно Чай 1*10.00 отд.1",
                                                         "чек аннулирован"}));
        // A document's receipt: text, its number as a bar code, closed.
        driver.Tape.clear();
        ASSERT_EQ(cash->OpenCheck(1), 0);
        // Row is still set from the first receipt, with quantity 1 after the storno, so this sells
        // one piece for 10.00.
        EXPECT_EQ(cash->Sale(), 0);
        // SizePrintStr is 20, and the first 20 characters end with the blank after the comma,
        // which stays on the tape.
        EXPECT_EQ(cash->PrintReceiptText("Спасибо за покупку, ждем вас снова"), 0);
        // 17 is filled to 000000000017; 1 + 3*7 = 22, so the check digit is 8. Kind 5 prints the
        // bare number as text.
        EXPECT_EQ(cash->PrintBarCode("17"), 0);
        std::string number;
        // Cash equal to the total leaves no change, so the closing line is the same for the three
        // kinds.
        EXPECT_EQ(cash->CloseCheck(Currency(10), number), 0);
        // The number comes without leading zeros, unlike GetCheckNumber, and it is 1 because the
        // cancelled receipt used none.
        EXPECT_EQ(number, "1");
        EXPECT_EQ(driver.Tape, (std::vector<std::string>{"продажа Чай 1*10.00 отд.1", "текст Спасибо за покупку, ",
                                                         "текст ждем вас снова",
                                                         kind == 5 ? "текст 17" : "штрихкод 0000000000178",
                                                         "закрыт чек 1"}));
    }
}

} // namespace
