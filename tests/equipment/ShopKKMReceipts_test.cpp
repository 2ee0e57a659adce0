// Receipts of saved documents on the ATOL driver's simulator, over a real
// enterprise database: rows, the discount to the kopeck, the write-back to
// the document, returns and receipts of a document's sum.

#include "equipment/ShopKKM.h"
#include "loyalty/frmQuaxelBonus.h"
#include "equipment/CashDeskSettings.h"
#include "equipment/CommonMethodsRegister.h"
#include "equipment/KkmReceiptState.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "core/data/StrProc.h"
#include "documents/ShopDoc.h"
#include "equipment/CashReportFunctions.h"
#include "equipment/FrmAskChange.h"
#include "equipment/csKKMCheckRows.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/ui/DisplayControls.h"
#include "documents/ShopDocSave.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "platform/value/Keys.h"
#include "references/SystemAnyTables.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/FakeClock.h"
#include "support/OtherWorkstation.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace qx::devices;

namespace {

// Prints document, return, free and report receipts through TShop_KKM against a simulated register
// and a real database, then compares three traces of each print. The first is the simulator's Tape
// and Trace, the second the rows written back to Main, Main_KkmPayList and DocAction, the third
// the message texts gathered in boxes. SetUp builds one shop with one register and makes it
// MainShop. A test then inserts a document with its rows, adjusts move, prints and checks.
// Process-wide state such as the message handler, MainShop and report variables has to be put back
// afterwards.
class ReceiptsTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        // The handler stores each message text before giving the default answer, so a test can
        // check both what was said and what followed from not agreeing. It captures this, so it
        // must not outlive the fixture; TearDown puts the saved handler back.
        saved = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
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
        shop.UseKKM = true;
        // MainShop is global, and the fixture's shop dies with the test. The earlier pointer is
        // kept so that TearDown can leave no dangling one behind.
        previousShop = MainShop;
        MainShop = &shop;
        InstallDocumentService();
        InstallShopKKMRegister();
        ASSERT_TRUE(CreateSystemAnyTables(shop, false));
        // The tests insert fixed ids (document 1, row 11, label 100) and count rows over whole
        // tables, so these tables must start empty.
        for (const char* t : {"Doc", "Main", "Main_KkmPayList", "DocAction", "KKM_PAYLIST", "Label"})
            run(std::string("DELETE FROM ") + t);
        // Payment kind 1 is the one that move.KKM_PayList names below, so the receipts find a kind
        // to be paid by. Label 100 is the goods item behind each line made by row(), which is why
        // the tape says Мыло.
        run("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, IsLetInputMoney, Status) "
            "VALUES (1, '01', 'Наличные', 'Нал', 0, 1, 0)");
        run("INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, 'A1', 'Мыло', 0)");
        // The simulators are registered and allowed before the register gets its kind and is
        // connected. The driver made for it is then one of them, which the cast in driver()
        // depends on.
        RegisterFiscalDriverSimulators();
        DriverRegistry::instance().setSimulatorsAllowed(true);
        cash = std::make_shared<TcsCash>();
        cash->CasherPassword = "1";
        cash->Clock = &clock;
        cash->UserHasRight = [](int) { return false; };
        cash->SetKind(3);
        cash->SetPresent(true);
        cash->SetConnected(true);
        kkm = &shop.Service<TShop_KKM>();
        kkm->Cash = cash;
        shop.ShopKKM = kkm;
        move.IsKKM = 1;
        move.KindChekKKM = 1;
        move.KKM_PayList = "1";
    }
    void TearDown() override {
        // Responders, the simulator permission and the report variable are not members of the
        // fixture and would carry over into the next test. A header text left here, for example,
        // would appear on the next test's first receipt.
        qx::ui::app().responder().clear();
        DriverRegistry::instance().setSimulatorsAllowed(false);
        ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string()));
        MainShop = previousShop;
        shop.User = nullptr;
        SetMessageHandler(saved);
    }
    // A failed ASSERT_TRUE returns only from this helper, not from the test that called it. The
    // test goes on after a bad statement, with the failure and the SQL text reported.
    static void run(const std::string& Sql) { ASSERT_TRUE(CommonQuery(MainConnectionName, Sql)) << Sql; }
    static qx::db::Value value(const std::string& Sql) { return SelectOneValue(MainConnectionName, Sql); }
    // The amounts are pasted into the SQL unquoted, so they must be plain numeric literals. As
    // text they reach the database exactly as written, including halves of a kopeck such as
    // 985.005.
    static void document(int Id, const char* Summa, const char* Summa2 = "0") {
        run("INSERT INTO Main (Id, Summa, Summa2) VALUES (" + std::to_string(Id) + ", " + Summa + ", " + Summa2 + ")");
    }
    // Kol, CenaPrice and Summa are independent, so a test can give a line whose stored sum differs
    // from quantity times price. The one price fills both CenaPrice and Cena, and department 1 is
    // the "отд.1" seen on the tape.
    static void row(int Id, int IdDoc, const char* Kol, const char* CenaPrice, const char* Summa) {
        run("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, CenaPrice, Cena, Summa, Summa_Nac, NOtdel) VALUES (" +
            std::to_string(Id) + ", " + std::to_string(IdDoc) + ", 100, " + Kol + ", " + CenaPrice + ", " + CenaPrice +
            ", " + Summa + ", 0, 1)");
    }
    // Looks the driver up on each call because some tests replace cash->Driver. The cast to a
    // reference throws std::bad_cast if the driver is not a simulator.
    FiscalDriverSimulator& driver() { return dynamic_cast<FiscalDriverSimulator&>(*cash->Driver); }

    MessageHandler saved;
    std::vector<std::string> boxes;
    TGenId gen;
    TcsCommonSetting settings;
    TUser user;
    TShop shop;
    TShop* previousShop = nullptr;
    qx::test::FakeClock clock;
    std::shared_ptr<TcsCash> cash;
    TShop_KKM* kkm = nullptr;
    // The print options handed to PrintCheckByDoc. SetUp fills in a plain sale, and since each
    // test has its own fixture, a test may change them without restoring.
    Moves move;
};

TEST_F(ReceiptsTest, TheDiscountMakesTheReceiptTheDocumentsAmount) {
    document(1, "20.00");
    // The price 10.005 goes to the register as 10.01, so the line comes to 2 * 10.01 = 20.02. The
    // document says 20.00, and the discount of 0.02 closes the gap.
    row(11, 1, "2", "10.005", "20.00");
    // The shift number on the register is what must come back in KKM_KL, padded to four digits: 7
    // becomes "0007". The receipt number 1 becomes "0001" in KKM_Pok in the same way.
    driver().Devices[0].Session = 7;
    ASSERT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    EXPECT_EQ(driver().Tape, (std::vector<std::string>{"продажа Мыло 2*10.01 отд.1", "закрыт чек 1"}));
    const std::vector<std::string> calls = driver().Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SummDiscount"), calls.end());
    EXPECT_EQ(driver().get("Summ").toMoney(), *Currency::parse("20.00"));
    EXPECT_EQ(value("SELECT IsKKM FROM Main WHERE Id = 1").asInt64(), 1);
    EXPECT_EQ(TrimRight(value("SELECT KKM_KL FROM Main WHERE Id = 1").asString()), "0007");
    EXPECT_EQ(TrimRight(value("SELECT KKM_Pok FROM Main WHERE Id = 1").asString()), "0001");
    // Printed already: asked, and without an answer ("Нет") nothing again.
    EXPECT_FALSE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    EXPECT_EQ(boxes.back(), "Чек по документу уже напечатан. Напечатать еще раз?");
    EXPECT_EQ(driver().Tape.size(), 2u);
}

TEST_F(ReceiptsTest, ASmallRoundingDifferenceOfTheRegisterBecomesDiscount) {
    // The largest difference that may be evened out is 0.03. The two passes lie on either side of
    // it: 0.02 is turned into a discount, 0.05 is not and the print fails.
    shop.Service<TCashDeskSettings>().KPM_MaxRoundError = *Currency::parse("0.03");
    move.UseRestrictKPM = true;
    for (const char* extra : {"0.02", "0.05"}) {
        SCOPED_TRACE(extra);
        // Both passes use document 1 and row 11, so the first pass's rows must go. The log is
        // emptied as well, or the correction logged by the first pass would be counted in the
        // second.
        run("DELETE FROM Doc");
        run("DELETE FROM Main");
        run("DELETE FROM DocAction");
        document(1, "20.00");
        row(11, 1, "2", "10", "20.00");
        // The register counts its receipt a little higher than the lines.
        auto& atol = dynamic_cast<AtolDriverSimulator&>(*cash->Driver);
        const Currency over = *Currency::parse(extra);
        // Replaces the simulator's GetStatus so that it reports the true total plus the extra
        // amount. For 0.02 the register claims 20.02 against a document of 20.00, the two figures
        // found in the log text below.
        atol.defineMethod("GetStatus", [&atol, over](std::vector<Variant>&) {
            atol.set("Summ", Variant(atol.Devices[0].Total + over));
            atol.setResultCode(0);
            return Variant(0);
        });
        // The driver is the same in both passes, so a SummDiscount left from the first would be
        // found in the second.
        atol.Trace.clear();
        const bool corrected = std::string(extra) == "0.02";
        // Uncorrected, the register's higher total is more than the cash.
        EXPECT_EQ(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0), corrected);
        const auto discount = std::find(atol.Trace.begin(), atol.Trace.end(), "SummDiscount");
        EXPECT_EQ(discount != atol.Trace.end(), corrected);
        if (corrected) {
            // Summ is set two trace entries before the SummDiscount call. The step back is valid
            // only when the call was found, hence the condition around it.
            EXPECT_EQ(*(discount - 2), "Summ=0.02");
        }
        EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE Prim = 'Скидка на ККМ из-за ошибки округления 20.02 -20.00'")
                      .asInt64(),
                  corrected ? 1 : 0);
    }
}

TEST_F(ReceiptsTest, AReceiptAsPrintFormsOfTheReportComponent) {
    document(1, "5.00");
    row(11, 1, "1", "5", "5.00");
    // With print forms named, the receipt goes to PreviewReports instead of the register. The ids
    // arrive as one unsplit string, IdDoc is already set when the callback runs, and the tape
    // stays empty.
    move.KKM_ChekPrintForms = "41,42";
    std::string previewed;
    kkm->PreviewReports = [&](const std::string& Ids) {
        previewed = Ids;
        EXPECT_EQ(ReportVariables().Get("IdDoc").asIntOr(0), 1);
    };
    EXPECT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    EXPECT_EQ(previewed, "41,42");
    EXPECT_TRUE(driver().Tape.empty());
    // A print form that fails says so through KKMCheck_IsError.
    kkm->PreviewReports = [](const std::string&) {
        ReportVariables().Set("KKMCheck_IsError", Variant(std::string("нет принтера")));
    };
    EXPECT_FALSE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    kkm->PreviewReports = nullptr;
}

TEST_F(ReceiptsTest, OneRatesTextAfterAllRows) {
    document(1, "5.00");
    row(11, 1, "1", "5", "5.00");
    // With 2 the text is printed once, after the last row and before the close. The formula
    // carries its own inner quotes because it is evaluated, and a bare text would not be a string
    // literal.
    move.KKM_PrintRates = 2;
    // Document formulas are read in capitals.
    move.KKM_RatesFormula = "'НДС не облагается'";
    ASSERT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    EXPECT_EQ(driver().Tape,
              (std::vector<std::string>{"продажа Мыло 1*5.00 отд.1", "текст НДС НЕ ОБЛАГАЕТСЯ", "закрыт чек 1"}));
}

TEST_F(ReceiptsTest, ARatesTextAfterEachRowOverThatRow) {
    document(1, "15.00");
    row(11, 1, "1", "5", "5.00");
    row(12, 1, "2", "5", "10.00");
    move.KKM_PrintRates = 1;
    move.KKM_PrintCheckAfterClose = true;
    // The formula is worked out anew for each row with that row's fields: Kol 1 gives 1 * 10 = 10
    // and Kol 2 gives 20. Each text stands directly under its own row, before the next one is
    // sold.
    move.KKM_RatesFormula = "doc.kol * 10";
    ASSERT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    EXPECT_EQ(driver().Tape, (std::vector<std::string>{"продажа Мыло 1*5.00 отд.1", "текст 10", "продажа Мыло 2*5.00 отд.1",
                                                       "текст 20", "закрыт чек 1"}));
}

TEST_F(ReceiptsTest, TheHeaderTextGoesOnTheFirstReceiptOnly) {
    document(1, "5.00");
    row(11, 1, "1", "5", "5.00");
    // A second document is needed because a second print of the first would only raise the
    // question about a receipt already printed. The count of 1 over the whole tape shows that the
    // first print used the header up.
    document(2, "5.00");
    row(21, 2, "1", "5", "5.00");
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string("Добро пожаловать")));
    ASSERT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    ASSERT_TRUE(kkm->PrintCheckByDoc(5, 2, 1, move, false, 0));
    EXPECT_EQ(std::count(driver().Tape.begin(), driver().Tape.end(), "текст Добро пожаловать"), 1);
}

TEST_F(ReceiptsTest, TheBonusBlockOfTheCardDialogGoesOnTheTapeLineByLine) {
    document(1, "5.00");
    row(11, 1, "1", "5", "5.00");
    // The block is built from the amount available, the amount written off and the amount earned.
    // The balance on its last line is 500 - 300 + 35 = 235.00.
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(BonusSaleBlock(Currency(500), Currency(300), Currency(35))));
    ASSERT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    // The header comes before any sale line, so the block is the first seven lines of the tape.
    // The copy needs at least that many lines to be there.
    const std::vector<std::string> block(driver().Tape.begin(), driver().Tape.begin() + 7);
    EXPECT_EQ(block, (std::vector<std::string>{"текст ********************", "текст  Бонусная программа",
                                               "текст Доступно:     500.00", "текст Списано:      300.00",
                                               "текст Начислено:     35.00", "текст Остаток:      235.00",
                                               "текст ********************"}));
    // The variable is emptied by the print itself, which is what keeps the block off the next
    // customer's receipt.
    EXPECT_EQ(ReportVariables().Get("KKM_CHECK_HEADER_STRING").asString(), "");
}

TEST_F(ReceiptsTest, ARefusedCloseStoresThePayRowsOnceAndLeavesTheDocumentUnmarked) {
    document(1, "5.00");
    row(11, 1, "1", "5", "5.00");
    move.KKM_WritePayListByDoc = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The close is refused on both attempts. The payment row is stored although the receipt
        // never closes, so the second attempt must not add another: one row of 5 remains while the
        // log gains one error per attempt.
        dynamic_cast<AtolDriverSimulator&>(*cash->Driver).scriptResults("CloseCheck", {-3835});
        EXPECT_FALSE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main_KkmPayList WHERE IdMain = 1").asInt64(), 1);
    EXPECT_EQ(value("SELECT Summa FROM Main_KkmPayList WHERE IdMain = 1").toMoney(), Currency(5));
    // document() leaves IsKKM unset, so null means that no print has marked the document.
    EXPECT_TRUE(value("SELECT IsKKM FROM Main WHERE Id = 1").isNull());
    EXPECT_EQ(driver().Tape.back(), "чек аннулирован");
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 1 AND Prim STARTING WITH 'Ошибка на ККМ: '").asInt64(),
              2);
}

// A close whose answer is lost, on a register whose driver answers only
// what every driver answers: the receipt's row in the database and the
// register's receipt number settle it, also after the program restarted. A
// receipt that closed marks the document and keeps the card payment; one
// that did not is printed once and its card payment goes back; while the
// register cannot say, nothing is printed or refunded unless the cashier,
// having checked the tape, says so.
TEST_F(ReceiptsTest, ALostCloseAnswerLeavesNoSecondReceiptAndNoSecondCardPayment) {
    using Register = CommonMethodsRegister<AtolDriverSimulator>;
    cash->Driver = std::make_unique<Register>();
    // The driver was swapped under a register that was already connected. Disconnecting and
    // connecting again makes the connection go through the new driver.
    cash->SetConnected(false);
    cash->SetConnected(true);
    Register& reg = dynamic_cast<Register&>(*cash->Driver);
    // Counts tape lines that begin with the text; rfind with position 0 matches only at the start.
    // The tape belongs to the driver, which all restarted shops share through cash, so the count
    // runs over the whole test.
    auto closedReceipts = [&] {
        return std::count_if(reg.Tape.begin(), reg.Tape.end(),
                             [](const std::string& l) { return l.rfind("закрыт чек", 0) == 0; });
    };
    // No card terminal is set up here, so a refund shows itself as a message asking the cashier to
    // return the payment by hand. Counting these messages counts the refunds.
    auto refunds = [this] {
        return std::count_if(boxes.begin(), boxes.end(),
                             [](const std::string& b) { return b.rfind("Верните оплату по карте вручную", 0) == 0; });
    };
    auto isKkm = [](int Id) { return value("SELECT coalesce(IsKKM, 0) FROM Main WHERE Id = " + std::to_string(Id)).asInt64(); };
    // An empty string means there is no row for the document: a settled receipt leaves no record
    // behind. A row still present gives its state, trimmed before it is compared.
    auto stateOf = [](int Id) {
        const qx::db::Value v = value("SELECT State FROM KKM_ReceiptState WHERE IdMain = " + std::to_string(Id));
        return v.isNull() ? std::string() : Trim(v.asString());
    };
    // The program started anew on the same database and register.
    struct Restarted {
        // A new TShop brings a new TShop_KKM with nothing remembered from the first run. The test
        // does not hand it the card charge again, so a refund after a restart has to come from
        // what the first run stored.
        TShop shop;
        TShop_KKM* kkm = nullptr;
    };
    // Points MainShop at the new shop, which the returned pointer owns. The caller must set
    // MainShop back to the fixture's shop before that pointer goes out of scope.
    auto restart = [&] {
        auto r = std::make_unique<Restarted>();
        r->shop.SetDatabaseName(MainConnectionName);
        r->shop.MainDatabase = conn;
        r->shop.GenId = &gen;
        r->shop.csCommonSetting = &settings;
        r->shop.User = &user;
        r->shop.UseKKM = true;
        r->kkm = &r->shop.Service<TShop_KKM>();
        r->kkm->Cash = cash;
        r->shop.ShopKKM = r->kkm;
        MainShop = &r->shop;
        return r;
    };

    // The answer lost while the register stays on the line: asked at once,
    // it tells the receipt closed.
    document(1, "5.00");
    row(11, 1, "1", "5", "5.00");
    // Puts a card charge on the payment service as if the customer had paid already: document id,
    // amount and authorization code. Whether it is kept or returned then depends on how the
    // receipt ends.
    kkm->AskChange().RestoreCardCharges({{1, Currency(5), "A1"}});
    reg.loseAnswer("CloseCheck");
    EXPECT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    EXPECT_EQ(closedReceipts(), 1);
    EXPECT_EQ(refunds(), 0);
    EXPECT_EQ(isKkm(1), 1);
    EXPECT_EQ(stateOf(1), "");

    const struct {
        const char* name;
        // AfterClose cuts the link once the register has closed the receipt, BeforeClose cuts it
        // before the close arrives. The program sees a lost answer in both, and only the
        // register's receipt number tells them apart.
        Register::Drop drop;
        bool restartFirst;
        bool printed;  // printed by the second try
        int refunds;
    } cases[] = {
        {"closed, the answer lost with the link", Register::Drop::AfterClose, true, false, 0},
        {"the close never reached it, after a restart", Register::Drop::BeforeClose, true, true, 1},
        {"the close never reached it, the same run", Register::Drop::BeforeClose, false, true, 1},
    };
    int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The id is raised before use, so the cases work on documents 2, 3 and 4 with rows 21, 31
        // and 41, clear of document 1 above.
        ++id;
        document(id, "5.00");
        row(id * 10 + 1, id, "1", "5", "5.00");
        kkm->AskChange().RestoreCardCharges({{id, Currency(5), "A" + std::to_string(id)}});
        const auto before = closedReceipts();
        const auto refundsBefore = refunds();
        reg.dropLink(c.drop);
        EXPECT_FALSE(kkm->PrintCheckByDoc(5, id, 1, move, false, 0));
        EXPECT_EQ(isKkm(id), 0);
        // While the link is down the outcome is open. The document stays unmarked, the record says
        // unknown, and the card payment is not returned, because the receipt may well have closed.
        EXPECT_EQ(stateOf(id), kReceiptStateUnknown);
        EXPECT_EQ(refunds(), refundsBefore);
        std::unique_ptr<Restarted> again;
        if (c.restartFirst) again = restart();
        TShop_KKM& k = again ? *again->kkm : *kkm;
        // The link must be back before the second try, since settling the receipt means asking the
        // register.
        reg.linkBack();
        // When the receipt had closed, this try finds that out, marks the document and returns
        // false because it printed nothing itself. When it had not, the receipt is printed now and
        // the result is true.
        EXPECT_EQ(k.PrintCheckByDoc(5, id, 1, move, false, 0), c.printed);
        // One more closed receipt is right in each case. After AfterClose it came from the first
        // try and the second adds none; after BeforeClose it comes from the second.
        EXPECT_EQ(closedReceipts(), before + 1);
        EXPECT_EQ(isKkm(id), 1);
        EXPECT_EQ(stateOf(id), "");
        EXPECT_EQ(refunds(), refundsBefore + c.refunds);
        // Done before the end of the loop body, where the restarted shop is destroyed and MainShop
        // would be left dangling.
        MainShop = &shop;
    }

    // The register still silent after a restart: the cashier is asked; no
    // (the default) prints nothing and refunds nothing.
    ++id;
    document(id, "5.00");
    row(id * 10 + 1, id, "1", "5", "5.00");
    kkm->AskChange().RestoreCardCharges({{id, Currency(5), "A"}});
    reg.dropLink(Register::Drop::AfterClose);
    EXPECT_FALSE(kkm->PrintCheckByDoc(5, id, 1, move, false, 0));
    // Taken after the failed print, so the receipt that closed while its answer was lost is
    // already in the count. The checks below then ask only whether the restarted program added
    // anything.
    const auto before = closedReceipts();
    const auto refundsBefore = refunds();
    {
        auto again = restart();
        // Earlier cases may have raised the same text, so only messages from this position on are
        // counted.
        const size_t shown = boxes.size();
        EXPECT_FALSE(again->kkm->PrintCheckByDoc(5, id, 1, move, false, 0));
        // The register not answering is told, then the question.
        EXPECT_EQ(std::count_if(boxes.begin() + static_cast<long>(shown), boxes.end(),
                                [](const std::string& b) { return b.rfind(kReceiptStateUnknown, 0) == 0; }),
                  1);
        MainShop = &shop;
    }
    EXPECT_EQ(closedReceipts(), before);
    EXPECT_EQ(refunds(), refundsBefore);
    EXPECT_EQ(isKkm(id), 0);
    EXPECT_EQ(stateOf(id), kReceiptStateUnknown);
    reg.linkBack();
}

// A receipt of the document that another workstation's register is
// printing, or lost the answer of, is not settled with this register (it
// can tell nothing of it): the cashier is asked, and no (the default)
// prints nothing and leaves the other's record.
TEST_F(ReceiptsTest, AnotherWorkstationsReceiptOfTheDocumentIsNotSettledHere) {
    document(7, "5.00");
    row(71, 7, "1", "5", "5.00");
    // Stands for another workstation caught in the middle of printing: the record names КАССА-2
    // and is still in progress. Its name, state and sum of 5 all return in the question put to the
    // cashier.
    run(std::string("INSERT INTO KKM_ReceiptState (Id, IdMain, ComputerName, NumberBefore, Summa, State, DateBegin) "
                    "VALUES (GEN_ID(KKM_RECEIPTSTATE, 1), 7, 'КАССА-2', '0', 5, '") +
        kReceiptInProgress + "', CURRENT_TIMESTAMP)");
    const auto states = [] { return value("SELECT COUNT(*) FROM KKM_ReceiptState WHERE IdMain = 7").asInt64(); };
    const auto isKkm = [] { return value("SELECT coalesce(IsKKM, 0) FROM Main WHERE Id = 7").asInt64(); };
    const size_t tape = driver().Tape.size();
    EXPECT_FALSE(kkm->PrintCheckByDoc(5, 7, 1, move, false, 0));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), std::string("Чек по документу печатается на рабочей станции КАССА-2 (") + kReceiptInProgress +
                                ", сумма 5.00). Если на ней чек не напечатан и она не работает, напечатать его здесь?");
    EXPECT_EQ(driver().Tape.size(), tape);
    EXPECT_EQ(isKkm(), 0);
    EXPECT_EQ(states(), 1);
    // The cashier who checked lets it go here: printed once, the record gone.
    const MessageHandler fixture = SetMessageHandler([this](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    EXPECT_TRUE(kkm->PrintCheckByDoc(5, 7, 1, move, false, 0));
    SetMessageHandler(fixture);
    EXPECT_EQ(isKkm(), 1);
    EXPECT_EQ(states(), 0);
    // Overriding another workstation is logged with its name, so it can be traced later who was
    // overruled.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 7 AND Prim LIKE 'Чек печатается по решению кассира "
                    "вместо рабочей станции КАССА-2%'")
                  .asInt64(),
              1);
}

// A receipt whose record cannot be written before the close is not closed:
// a lost answer could not be settled without it. It is cancelled and the
// document stays unprinted.
TEST_F(ReceiptsTest, AReceiptWhoseRecordCannotBeWrittenIsCancelledNotClosed) {
    document(9, "5.00");
    row(91, 9, "1", "5", "5.00");
    run("CREATE EXCEPTION QX_NO_RECEIPT_STATE 'no receipt state'");
    // Any insert into KKM_RECEIPTSTATE now raises the exception, which makes writing the record
    // fail while the rest of the database still works.
    run("CREATE TRIGGER QX_NO_RECEIPT_STATE_BI FOR KKM_RECEIPTSTATE BEFORE INSERT AS BEGIN "
        "EXCEPTION QX_NO_RECEIPT_STATE; END");
    // The result is kept and checked only after the clean-up, because the trigger belongs to the
    // database and would outlive the test. The trigger goes first, since an exception still used
    // by a trigger cannot be dropped.
    const bool printed = kkm->PrintCheckByDoc(5, 9, 1, move, false, 0);
    run("DROP TRIGGER QX_NO_RECEIPT_STATE_BI");
    run("DROP EXCEPTION QX_NO_RECEIPT_STATE");
    EXPECT_FALSE(printed);
    // The close was never sent, so the receipt could still be cancelled. That is the reason for
    // writing the record before the close and not after it.
    EXPECT_EQ(driver().count("CloseCheck"), 0);
    EXPECT_EQ(driver().Tape.back(), "чек аннулирован");
    EXPECT_TRUE(value("SELECT IsKKM FROM Main WHERE Id = 9").isNull());
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 9 AND Prim = 'Ошибка в работе ККМ: Состояние чека не "
                    "записано в базу данных'")
                  .asInt64(),
              1);
    // Once it can be written the document prints.
    EXPECT_TRUE(kkm->PrintCheckByDoc(5, 9, 1, move, false, 0));
    EXPECT_EQ(value("SELECT IsKKM FROM Main WHERE Id = 9").asInt64(), 1);
}

// A register that lets the test in at one of its calls, while the receipt
// this workstation prints is on it.
class MeetingRegister : public AtolDriverSimulator {
public:
    // The name of the driver method at which Meet is to run, compared exactly.
    std::string At;
    std::function<void()> Meet;
    Variant call(std::string_view Method, std::vector<Variant>& Args) override {
        // Meet is emptied before it is called, so it runs once even if the same method is called
        // again later or from inside the callback. It runs before the simulator carries out the
        // method.
        if (Meet && Method == At) std::exchange(Meet, nullptr)();
        return AtolDriverSimulator::call(Method, Args);
    }
};

// Two workstations print the receipt of one document at once: the one that
// came second prints nothing while the first prints, and afterwards sees
// the document printed (asked, no: nothing).
TEST_F(ReceiptsTest, WhileOneWorkstationPrintsADocumentsReceiptAnotherPrintsNone) {
    document(8, "5.00");
    row(81, 8, "1", "5", "5.00");
    cash->Driver = std::make_unique<MeetingRegister>();
    auto& here = dynamic_cast<MeetingRegister&>(*cash->Driver);
    // The other workstation: its own connection, account and register.
    qx::test::OtherWorkstation other(*conn);
    other.SignIn("КАССА-2");
    TShop& otherShop = other.shop;
    otherShop.UseKKM = true;
    auto otherCash = std::make_shared<TcsCash>();
    otherCash->CasherPassword = "1";
    otherCash->Clock = &clock;
    otherCash->UserHasRight = [](int) { return false; };
    otherCash->SetKind(3);
    otherCash->SetPresent(true);
    otherCash->SetConnected(true);
    TShop_KKM& otherKkm = otherShop.Service<TShop_KKM>();
    otherKkm.Cash = otherCash;
    otherShop.ShopKKM = &otherKkm;
    // Code under test reads MainShop, so it is switched to the other shop for the call. The result
    // is held in a variable so that the switch back happens before returning.
    auto printElsewhere = [&] {
        MainShop = &otherShop;
        const bool printed = otherKkm.PrintCheckByDoc(5, 8, 1, move, false, 0);
        MainShop = &shop;
        return printed;
    };
    auto closed = [](const FiscalDriverSimulator& Register) {
        return std::count_if(Register.Tape.begin(), Register.Tape.end(),
                             [](const std::string& l) { return l.rfind("закрыт чек", 0) == 0; });
    };
    auto& elsewhere = dynamic_cast<FiscalDriverSimulator&>(*otherCash->Driver);

    // The first row is on this register when the other workstation tries,
    // its card charged already (a save takes the payment before it prints).
    bool printedElsewhere = true;
    size_t shown = 0;
    here.At = "Registration";
    here.Meet = [&] {
        otherKkm.AskChange().RestoreCardCharges({{8, Currency(5), "B1"}});
        printedElsewhere = printElsewhere();
        // Remembers how many messages there were when the other workstation gave up. The last two
        // of them are its refusal and then its refund, whatever the first workstation says
        // afterwards.
        shown = boxes.size();
    };
    EXPECT_TRUE(kkm->PrintCheckByDoc(5, 8, 1, move, false, 0));
    EXPECT_FALSE(printedElsewhere);
    ASSERT_GE(shown, 2u);
    EXPECT_EQ(boxes[shown - 2], "Чек по документу печатается на другой рабочей станции");
    // Its charge goes back: without a terminal, by hand.
    EXPECT_EQ(boxes[shown - 1], "Верните оплату по карте вручную: 5.00, код авторизации B1");
    EXPECT_TRUE(otherKkm.AskChange().CardCharges().empty());
    EXPECT_EQ(closed(here), 1);
    // The refusal comes before the other register is touched: it never opened a receipt that would
    // then need cancelling.
    EXPECT_EQ(elsewhere.count("OpenCheck"), 0);
    EXPECT_EQ(value("SELECT IsKKM FROM Main WHERE Id = 8").asInt64(), 1);
    // The claim on printing is a row in EditedRecord under KKM_RECEIPT. It must be gone after the
    // print, or the document would stay blocked for the other workstation.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord WHERE TableName = 'KKM_RECEIPT'").asInt64(), 0);

    // The claim free again, the other workstation finds the document printed.
    EXPECT_FALSE(printElsewhere());
    EXPECT_EQ(boxes.back(), "Чек по документу уже напечатан. Напечатать еще раз?");
    EXPECT_EQ(elsewhere.count("OpenCheck"), 0);
    EXPECT_EQ(closed(here), 1);
}

// A document of 985.005: the tape shows 985.01, and that is what the payment
// is taken against, what the register is handed and what the payment rows
// keep.
TEST_F(ReceiptsTest, AHalfKopeckDocumentIsPaidAndRecordedAsTheTapeShowsIt) {
    document(1, "985.005");
    row(11, 1, "1", "985.005", "985.005");
    // Payment rows are stored only when this is on, and the rounded amount has to be seen there
    // too: 985.005 becomes 985.01 in the row as well as on the register.
    move.KKM_WritePayListByDoc = true;
    EXPECT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    EXPECT_EQ(driver().current().LastTotal, Currency::fromDouble(985.01));
    EXPECT_EQ(value("SELECT Summa FROM Main_KkmPayList WHERE IdMain = 1").toMoney(), Currency::fromDouble(985.01));
    EXPECT_EQ(driver().count("Discount"), 0);
    EXPECT_EQ(value("SELECT IsKKM FROM Main WHERE Id = 1").asInt64(), 1);
}

TEST_F(ReceiptsTest, ARefusedRowCancelsTheReceipt) {
    document(1, "15.00");
    row(11, 1, "1", "5", "5.00");
    row(12, 1, "1", "5", "5.00");
    row(13, 1, "1", "5", "5.00");
    // The first row is accepted and the second refused. The third must not be sent, so
    // Registration is counted twice for three rows.
    dynamic_cast<AtolDriverSimulator&>(*cash->Driver).scriptResults("Registration", {0, -3810});
    EXPECT_FALSE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    EXPECT_EQ(driver().count("Registration"), 2);
    EXPECT_EQ(driver().Tape.back(), "чек аннулирован");
    EXPECT_EQ(driver().count("CloseCheck"), 0);
    EXPECT_TRUE(value("SELECT IsKKM FROM Main WHERE Id = 1").isNull());
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main_KkmPayList WHERE IdMain = 1").asInt64(), 0);
    // The cancellation keeps the row's reason as the register's last error,
    // for the cashier to be told.
    std::string reason;
    cash->GetLastError(reason);
    EXPECT_NE(reason.find(driver().describe(-3810)), std::string::npos) << reason;
}

// A kind without its list of payment kinds prints its receipt at the
// register's default payment, without a word about the list.
TEST_F(ReceiptsTest, AKindWithoutPaymentKindsIsPaidByTheRegistersDefault) {
    document(1, "10.00");
    row(11, 1, "2", "5", "10.00");
    move.KKM_PayList.clear();
    EXPECT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    // The streamed part is evaluated only when the check fails, that is when boxes has at least
    // one entry, so front() is not reached on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(driver().count("CloseCheck"), 1);
    EXPECT_EQ(value("SELECT IsKKM FROM Main WHERE Id = 1").asInt64(), 1);
}

TEST_F(ReceiptsTest, ReturnsRoundTheirLinesAndGiveBackTheDifference) {
    document(1, "3.99");
    // The line is 3 * 1.333 = 3.999, or 4.00 to the kopeck, while the document says 3.99. The 0.01
    // between them is the discount expected below.
    row(11, 1, "3", "1.333", "3.99");
    move.KindChekKKM = 2;
    ASSERT_TRUE(kkm->PrintReturnCheckByDoc(5, 1, move, false, 0));
    EXPECT_EQ(driver().Tape, (std::vector<std::string>{"возврат Мыло 3*1.33 отд.1", "закрыт чек 1"}));
    const std::vector<std::string>& trace = driver().Trace;
    const auto discount = std::find(trace.begin(), trace.end(), "SummDiscount");
    ASSERT_NE(discount, trace.end());
    EXPECT_EQ(*(discount - 2), "Summ=0.01");
}

TEST_F(ReceiptsTest, AReceiptOfTheDocumentsSum) {
    // The receipt is for Summa plus Summa2, 100.00 + 15.00 = 115.00, sold as a single line.
    // Document rows are not needed, and none are inserted.
    document(1, "100.00", "15.00");
    ASSERT_TRUE(kkm->PrintCheckByDocSum(1, 1, "", "", "1", false, false, false, 2));
    EXPECT_EQ(driver().Tape, (std::vector<std::string>{"продажа Оплата 1*115.00 отд.2", "закрыт чек 1"}));
    EXPECT_EQ(value("SELECT Summa FROM Main_KkmPayList WHERE IdMain = 1").toMoney(), Currency(115));
    // The payment dialog shows the document's sum as the full amount.
    qx::ui::app().responder().whenShown("frmAskChange").action([](qx::ui::Form& f) {
        EXPECT_EQ(dynamic_cast<TfrmAskChange&>(f).lblFirstSum->caption(), "100.00");
        EXPECT_EQ(dynamic_cast<TfrmAskChange&>(f).lblSum->caption(), "115.00");
    }).key(qx::ui::vk::Escape);
    EXPECT_FALSE(kkm->PrintCheckByDocSum(1, 1, "", "", "1", false, false, true, 2));
    EXPECT_FALSE(kkm->PrintCheckByDocSum(1, 5, "", "", "1", false, false, false, 2));
    EXPECT_EQ(boxes.back(), "Не задан вид чека");
}

TEST_F(ReceiptsTest, AFailingWriteBackLeavesNoneOfIt) {
    document(1, "5.00");
    row(11, 1, "1", "5", "5.00");
    move.KKM_WritePayListByDoc = true;
    // Makes the write-back fail after the register has closed the receipt. The paper cannot be
    // taken back, so the print still returns true, but the mark, the payment row and the log entry
    // are dropped together.
    kkm->writeBackFails = "сбой записи";
    EXPECT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    kkm->writeBackFails = nullptr;
    EXPECT_EQ(driver().Tape.back(), "закрыт чек 1");
    EXPECT_TRUE(value("SELECT IsKKM FROM Main WHERE Id = 1").isNull());
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main_KkmPayList").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 1").asInt64(), 0);
}

TEST_F(ReceiptsTest, APartOfADocumentSplitBySubjectPaysOnlyItsAmount) {
    document(1, "10.00");
    row(11, 1, "1", "10", "10.00");
    move.SplitDocByIdSubject = true;
    move.KKM_WritePayListByDoc = true;
    // The whole document (30.00) was paid once, in cash.
    TShopAskChange& pay = kkm->AskChange();
    pay.SummaCheck = Currency(30);
    // The payment entered for the whole document is 30.00, but this part is worth 10.00 and only
    // that is stored. The result is emptied after the print, so it is not used again for a later
    // receipt.
    pay.PayListResult = {"1,0=30.00,30.00"};
    ASSERT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 0));
    EXPECT_EQ(value("SELECT Summa FROM Main_KkmPayList WHERE IdMain = 1").toMoney(), Currency(10));
    EXPECT_TRUE(pay.PayListResult.empty());
}

TEST_F(ReceiptsTest, TheReportFunctionPrintsADocumentsReceipt) {
    document(1, "5.00");
    row(11, 1, "1", "5", "5.00");
    CashReportFunctions functions;
    Variant result;
    std::vector<Variant> args{Variant(1), Variant(3)};
    functions.DoFunction("KKMPRINTCHEKBYDOC", args, result);
    // The fallback is the opposite of the expected value, so a result that was never set fails the
    // check instead of passing by chance.
    EXPECT_FALSE(result.asBoolOr(true));
    EXPECT_EQ(boxes.back(), "KKMPRINTCHEKBYDOC: Не определен вид чека");
    EXPECT_TRUE(driver().Tape.empty());
    ReportVariables().Set("KkmChek_PayList", Variant(std::string("1")));
    // The rows' departments come from the variable's formula first.
    ReportVariables().Set("KKM_NOTDELFORMULA", Variant(std::string("3")));
    args = {Variant(1), Variant(1)};
    functions.DoFunction("KKMPRINTCHEKBYDOC", args, result);
    EXPECT_TRUE(result.asBoolOr(false));
    EXPECT_EQ(driver().Tape, (std::vector<std::string>{"продажа Мыло 1*5.00 отд.3", "закрыт чек 1"}));
    EXPECT_EQ(value("SELECT NOtdel FROM Doc WHERE Id = 11").asInt64(), 3);
    // These two variables are not reset by TearDown and would otherwise affect the tests that
    // follow.
    ReportVariables().Set("KkmChek_PayList", Variant(std::string()));
    ReportVariables().Set("KKM_NOTDELFORMULA", Variant(std::string()));
}

// The payment dialog of a report: an unknown kind is said under the first
// function's name for both; no amount opens no dialog.
TEST_F(ReceiptsTest, ThePayFormOfAReportNeedsAKindAndAnAmount) {
    CashReportFunctions functions;
    for (const char* name : {"KKMSHOWPAYFORM", "KKMSHOWPAYFORMCURRENTDOC"}) {
        SCOPED_TRACE(name);
        // Starts as true so that a false afterwards proves the function set it. It is set to true
        // again before the second call for the same reason.
        Variant result(true);
        std::vector<Variant> args{Variant(5), Variant(3), Variant(std::string("1"))};
        functions.DoFunction(name, args, result);
        EXPECT_FALSE(result.asBoolOr(true));
        EXPECT_EQ(boxes.back(), "KKMSHOWPAYFORM: Не определен вид чека");
        const size_t shown = boxes.size();
        result = Variant(true);
        args = {Variant(0), Variant(1), Variant(std::string("1"))};
        functions.DoFunction(name, args, result);
        EXPECT_FALSE(result.asBoolOr(true));
        EXPECT_EQ(boxes.size(), shown);
    }
}

TEST_F(ReceiptsTest, AnotherSubjectsDocumentOnlyShowsItsAmount) {
    document(1, "12.00", "3.00");
    // The shop prints receipts for subject 5 only, and the call passes 6. The form with the amount
    // is shown, the call counts as successful, yet nothing is printed and the document stays
    // unmarked.
    shop.KPM_PRINTCHECKBYIDSUBJECT = 5;
    std::string shown;
    qx::ui::app().responder().whenShown("frmOtherSubjectCheck").action([&](qx::ui::Form& f) {
        shown = f.caption();
    }).key(qx::ui::vk::Return);
    EXPECT_TRUE(kkm->PrintCheckByDoc(5, 1, 1, move, false, 6));
    // Only the fixed beginning of the caption is compared; the text after it is left open.
    EXPECT_EQ(shown.substr(0, std::string("Чек по ККМ ").size()), "Чек по ККМ ");
    EXPECT_TRUE(driver().Tape.empty());
    EXPECT_TRUE(value("SELECT IsKKM FROM Main WHERE Id = 1").isNull());
}

// ------------------------------------------------------------ reports

TEST_F(ReceiptsTest, AReportWithoutAPasswordAsksItAndCancelledDoesNothing) {
    run("DELETE FROM DocAction");
    auto& atol = dynamic_cast<AtolDriverSimulator&>(*cash->Driver);
    atol.Tape.clear();
    qx::ui::app().responder().whenShown("frmCashPass").key(qx::ui::vk::Escape);
    kkm->PrintReportX("");
    EXPECT_TRUE(atol.Tape.empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE TableName = 'FELIX'").asInt64(), 0);
    // With the password typed: printed, logged under its right, the
    // register left disconnected; the password itself is in no log.
    qx::ui::app().responder().whenShown("frmCashPass").type("30").key(qx::ui::vk::Return);
    // A password of blanks counts as none, so the dialog opens here as it did for the empty one.
    kkm->PrintReportX(" ");
    EXPECT_EQ(atol.Tape, std::vector<std::string>{"отчет 2"});
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE TableName = 'FELIX' AND IdReestr = 341").asString(),
              "Вывод X отчета");
    // Searches all log texts for the typed password. The log was emptied at the start, so an older
    // entry that happens to contain 30 cannot upset the count.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE Prim CONTAINING '30'").asInt64(), 0);
    EXPECT_FALSE(cash->Connected());
}

TEST_F(ReceiptsTest, AZReportStoppedByItsScript) {
    kkm->IdScriptBeforeReportZ = 12;
    // The script itself succeeds; it stops the report through the StopPrintReport constant and
    // supplies the reason in ErrorMessage. Its return value alone does not hold the report back.
    kkm->RunScript = [this](int) {
        shop.SetConst("StopPrintReport", Variant(true));
        shop.SetConst("ErrorMessage", Variant(std::string("Не закрыты смены официантов")));
        return true;
    };
    auto& atol = dynamic_cast<AtolDriverSimulator&>(*cash->Driver);
    atol.Trace.clear();
    EXPECT_FALSE(kkm->PrintReportZ("30"));
    EXPECT_EQ(boxes.back(), "Не закрыты смены официантов");
    EXPECT_EQ(atol.count("Report"), 0);
    // This script sets neither constant, and the test does not clear them. The report prints all
    // the same, so a stop from the earlier run does not linger.
    kkm->RunScript = [](int) { return true; };
    EXPECT_TRUE(kkm->PrintReportZ("30"));
    EXPECT_EQ(atol.Tape.back(), "Z-отчет 1");
}

TEST_F(ReceiptsTest, TheControlTapeOfAShiftReplacesOnlyThatShift) {
    run("DELETE FROM KKM_KlData");
    auto& atol = dynamic_cast<AtolDriverSimulator&>(*cash->Driver);
    // Sets the register's shift number and its control tape, then loads. The shift number decides
    // which stored rows are replaced.
    auto load = [&](int Shift, std::vector<AtolDriverSimulator::TapeRecord> Records) {
        atol.Devices[0].Session = Shift;
        atol.ControlTape = std::move(Records);
        kkm->LoadControlTape();
    };
    load(1, {{.CheckNumber = 5, .TransactionType = 1, .Day = 3, .Month = 3, .Year = 2026, .Hour = 14, .Minute = 5,
              .Summ = *Currency::parse("99.90"), .Department = 2},
             {.CheckNumber = 6, .TransactionType = 0, .Day = 3, .Month = 3, .Year = 2026, .Summ = Currency(10)}});
    load(2, {{.CheckNumber = 1, .Day = 4, .Month = 3, .Year = 2026, .Summ = Currency(7)}});
    EXPECT_EQ(value("SELECT COUNT(*) FROM KKM_KlData").asInt64(), 3);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", value("SELECT Date_Pok FROM KKM_KlData WHERE N_Pok = '0005'").asDateTime()),
              "03.03.2026");
    // The time is stored without a date, so the date part is day zero of the date type,
    // 30.12.1899.
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss",
                             value("SELECT Time_Pok FROM KKM_KlData WHERE N_Pok = '0005'").asDateTime()),
              "30.12.1899 14:05:00");
    EXPECT_EQ(value("SELECT Summa FROM KKM_KlData WHERE N_Pok = '0005'").toMoney(), *Currency::parse("99.90"));
    EXPECT_EQ(TrimRight(value("SELECT KindKKM FROM KKM_KlData WHERE N_Pok = '0005'").asString()), "ФЕЛИКС");
    // Loading shift 1 again replaces its two rows with one, while the row of shift 2 stays: 3 - 2
    // + 1 = 2.
    load(1, {{.CheckNumber = 9, .Day = 3, .Month = 3, .Year = 2026, .Summ = Currency(1)}});
    EXPECT_EQ(value("SELECT COUNT(*) FROM KKM_KlData").asInt64(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM KKM_KlData WHERE N_KL = '0002'").asInt64(), 1);
}

// ------------------------------------------------------- free receipts

TEST_F(ReceiptsTest, AScriptPrintsItsOwnRowsWithADiscount) {
    // The script classes and the global unit are process-wide. The classes must be registered
    // before the script is compiled, and both are undone at the end of the test.
    RegisterCheckRowsScriptClasses();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    s.setText("var Rows: TcsKKMCheckRows; R: TcsKKMCheckRow; Ok: Boolean; Shown: String;\n"
              "begin\n"
              "  Rows := TcsKKMCheckRows.Create;\n"
              "  R := Rows.Add; R.Name := 'Чай'; R.Price := 10.50; R.Quantity := 2; R.Department := 1;\n"
              "  R := Rows.Add; R.Name := 'Кофе молотый арабика высший сорт'; R.Price := 3.333; R.Quantity := 1;\n"
              "  Shown := Rows.Rows[1].Name;\n"
              "  Ok := PrintAnyCheckWDetail(Rows, 1, '1', False, '', 0.33);\n"
              "  Rows.Free;\n"
              "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_TRUE(s.variable("Ok").toBool());
    // The name was cut to 20 characters when it was assigned, so the script already reads back the
    // short form before anything is printed.
    EXPECT_EQ(s.variable("Shown").toString(), "Кофе молотый арабика");
    EXPECT_EQ(driver().Tape, (std::vector<std::string>{"продажа Чай 2*10.50 отд.1", "продажа Кофе молотый арабика 1*3.33 отд.0",
                                                       "закрыт чек 1"}));
    const std::vector<std::string>& trace = driver().Trace;
    const auto discount = std::find(trace.begin(), trace.end(), "SummDiscount");
    ASSERT_NE(discount, trace.end());
    EXPECT_EQ(*(discount - 2), "Summ=0.33");
    const auto close = std::find(trace.begin(), trace.end(), "CloseCheck");
    ASSERT_NE(close, trace.end());
    // The lines come to 2 * 10.50 + 3.33 = 24.33, and less the discount of 0.33 that leaves 24.
    // This is the amount set just before the close.
    EXPECT_EQ(*(close - 1), "Summ=24");
    qx::script::unregisterModuleClass("TcsKKMCheckRows");
    qx::script::resetGlobalUnit();
}

TEST_F(ReceiptsTest, AReceiptOfOneAmountTakesDepartmentOneForNone) {
    // A department of 0 becomes 1 here. Rows given one by one keep theirs: the script's second row
    // above is printed with "отд.0".
    EXPECT_TRUE(kkm->PrintAnyCheck(Currency(50), "Услуга", 1, 0, "", 0, false, "1"));
    EXPECT_EQ(driver().Tape, (std::vector<std::string>{"продажа Услуга 1*50.00 отд.1", "закрыт чек 1"}));
}

TEST_F(ReceiptsTest, FreeReceiptsThatCannotBePrintedAreRefusedBeforeThePayment) {
    // No window may show: an unanswered payment dialog would fail the test.
    TcsKKMCheckRows rows;
    rows.Add().Price = Currency(1);
    EXPECT_FALSE(kkm->PrintAnyCheckWDetail(rows, 3, 0, {}, "", true, "1"));
    EXPECT_EQ(boxes.back(), "Печать произвольного чека на ККМ: \rНе задан ти чека (1 - продажа, 2 - возврат)");
    // Drops only the service's hold on the register; the fixture's own pointer keeps it alive so
    // that it can be put back at the end.
    kkm->Cash.reset();
    // In the AMC mode (ports of the AMC libraries), and with no register.
    EXPECT_FALSE(kkm->PrintAnyCheck(Currency(5), "", 1, 0, "", 0, true, "1"));
    EXPECT_EQ(boxes.back(), "Для ККМ АМС функция будет подключена позже");
    // The register is still absent, yet the message changes: with UseKKM off, the missing setting
    // is reported first.
    shop.UseKKM = false;
    EXPECT_FALSE(kkm->PrintAnyCheck(Currency(5), "", 1, 0, "", 0, true, "1"));
    EXPECT_EQ(boxes.back(),
              "PrintAnyCheck (Печать произвольного чека на ККМ): Не настроен вид используемого ККМ. Операция отменена\r"
              "(\"Настройка\" > \"Настройка параметров внешнего оборудования\" > страница \"Касса\" > \"Модель\")");
    shop.UseKKM = true;
    kkm->Cash = cash;
}

TEST_F(ReceiptsTest, TheFirstRefusedRowOfAFreeReceiptCancelsIt) {
    // Payment rows would now be stored for a free receipt as well, under IdMain 0 because it has
    // no document. Finding none therefore shows that the refusal prevented them.
    kkm->AlwaysWritePayList = true;
    TcsKKMCheckRows rows;
    for (const char* name : {"Один", "Два", "Три"}) {
        TcsKKMCheckRow& r = rows.Add();
        r.Name = name;
        r.Price = Currency(5);
        r.Quantity = 1;
    }
    // The third result is never used: the receipt is cancelled at the second row, and the log
    // gives that row's number and name.
    dynamic_cast<AtolDriverSimulator&>(*cash->Driver).scriptResults("Registration", {0, -3810, 0});
    EXPECT_FALSE(kkm->PrintAnyCheckWDetail(rows, 1, 0, {}, "", false, "1"));
    EXPECT_EQ(driver().count("Registration"), 2);
    EXPECT_EQ(driver().Tape.back(), "чек аннулирован");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main_KkmPayList WHERE IdMain = 0").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 0 AND Prim STARTING WITH "
                    "'Ошибка в работе ККМ: строка 2 (Два)'")
                  .asInt64(),
              1);
    kkm->AlwaysWritePayList = false;
}

} // namespace
