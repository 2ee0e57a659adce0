// What the fiscal register tells each kind's driver for its receipts, free
// text, service commands, reports and numbers.

#include "equipment/csCash.h"

#include "equipment/CashReportFunctions.h"
#include "equipment/csScaner.h"

#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qx::devices;

namespace {

// Stands in for the user while it lives: it takes over the message handler, notes the text of each
// box and gives the default answer, so no test waits for a click. The handler captures this, so
// the object must stay where it was built.
struct CashOpBoxes {
    std::vector<std::string> texts;
    // The handler found at construction. Putting it back in the destructor lets these objects
    // nest, as long as they go away in reverse order.
    MessageHandler saved;
    CashOpBoxes() {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    ~CashOpBoxes() { SetMessageHandler(saved); }
};

// Fixture that builds registers on simulated drivers. The registry, the form responder and the
// rounding method are global, so TearDown puts them back for the tests that follow.
class CashOperationsTest : public ::testing::Test {
protected:
    // Both steps must come before make, because SetPresent creates the driver from the registry.
    void SetUp() override {
        RegisterFiscalDriverSimulators();
        DriverRegistry::instance().setSimulatorsAllowed(true);
    }
    void TearDown() override {
        qx::ui::app().responder().clear();
        DriverRegistry::instance().setSimulatorsAllowed(false);
        // Set by the test of gathered rows; left at 1 it would change the rounding of sums in
        // later tests.
        ReceiptRoundMethod = 0;
    }
    // Builds a register ready for receipts. The order counts: the kind selects the driver,
    // SetPresent creates it, and SetConnected then uses the password and clock given before. The
    // result points at the fixture's clock, so it must not outlive the fixture.
    std::unique_ptr<TcsCash> make(int Kind) {
        auto cash = std::make_unique<TcsCash>();
        // A password that is not empty keeps connecting from showing the box that asks for one.
        cash->CasherPassword = "1";
        cash->Clock = &clock;
        // With no rights at all the user is never offered a Z report for a shift that ran over a
        // day.
        cash->UserHasRight = [](int) { return false; };
        cash->SetKind(Kind);
        cash->KindName = "Касса " + std::to_string(Kind);
        cash->SetPresent(true);
        cash->SetConnected(true);
        return cash;
    }
    // A cast of a reference throws std::bad_cast on a wrong driver type, so a mismatch ends the
    // test instead of going on with a null pointer.
    static FiscalDriverSimulator& driverOf(TcsCash& Cash) { return dynamic_cast<FiscalDriverSimulator&>(*Cash.Driver); }

    qx::test::FakeClock clock;
};

// Turns the recorded steps into one line with single blanks between them, so that a whole sequence
// can be compared with one literal and a failure shows both in full.
std::string joinTrace(const std::vector<std::string>& t) {
    std::string s;
    for (const auto& x : t) s += (s.empty() ? "" : " ") + x;
    return s;
}


// One row of the golden table: an operation on a register of a kind, with
// or without an open sale receipt of one row of 900.00 before it.
struct CashOpCase {
    int kind;
    const char* op;
    bool open;
    // What runCashOp returns: mostly the register's own code, but for a few operations a value the
    // test makes up from a bool, a sum or a comparison.
    int result;
    // The steps the driver must see, in order and without extras. An empty text means that the
    // driver is not touched at all.
    const char* trace;
    // The first box the user sees; left out, it means that no box may appear.
    const char* box = "";
};

// Translates the name in a table row into a call. Values that are not an int are folded into one:
// CancelOpenReceipt and GetRegNumber give 0 for success and 1 otherwise, and GetSubTotal gives the
// whole part of the sum.
int runCashOp(TcsCash& c, const std::string& op) {
    std::string text;
    const TCheckRow tea{.Name = "Чай", .Code = "7", .Price = Currency(10), .Quantity = 2, .Department = 1, .SizePrintStr = 20};
    if (op == "OpenCheck(1)") return c.OpenCheck(1);
    if (op == "OpenCheck(2)") return c.OpenCheck(2);
    // The item travels in Row, not as an argument, so it has to be assigned before the call; the
    // comma operator does both and returns the code of the sale.
    if (op == "Sale") return c.Row = tea, c.Sale();
    if (op == "ReturnSale") return c.Row = tea, c.ReturnSale();
    if (op == "Storno") {
        c.Row = tea;
        // The prefix shows who removes it: kinds 3 and 5 get the name as it stands, while kind 4
        // must print plain "Чай".
        c.Row.Name = "Сторно: Чай";
        return c.Storno();
    }
    if (op == "Discount(0.50)") return c.Discount(*Currency::parse("0.50"));
    // A discount below zero is a surcharge. The driver gets the amount without its sign, 0.5,
    // through SummCharge, Charge or ExtraTotal, depending on the kind.
    if (op == "Discount(-0.50)") return c.Discount(*Currency::parse("-0.50"));
    // A discount of nothing is refused with -1 before the driver hears of it.
    if (op == "Discount(0)") return c.Discount(Currency());
    // Each line is a payment type and an amount. Kind 3 pays them one by one, kind 6 sets running
    // sums, 100 and then 100 + 50 = 150, kind 4 clears four sums and puts type 0 in Summ1 and type
    // 1 in Summ2, and kind 5 asks for the subtotal first.
    if (op == "RegisterPayments") return c.RegisterPayments({"0=100.00", "1=50.00"});
    // Without cash the total is not compared beforehand. On kind 4 the driver itself then refuses
    // with 69, since nothing covers the 900.00.
    if (op == "CloseCheck(0)") return c.CloseCheck(Currency());
    // Cash above zero makes kinds 3 and 4 ask the driver for the total first, to compare 1000 with
    // 900. Kind 5 goes straight to closing.
    if (op == "CloseCheck(1000)") return c.CloseCheck(Currency(1000));
    if (op == "CancelCheck") return c.CancelCheck();
    if (op == "CancelOpenReceipt") return c.CancelOpenReceipt() ? 0 : 1;
    if (op == "GetSubTotal") return static_cast<int>(c.GetSubTotal().wholePart());
    if (op == "PrintString(0)") return c.PrintString("Итог", 0);
    if (op == "PrintString(2)") return c.PrintString("Итог", 2);
    if (op == "PrintString(3)") return c.PrintString("Итог", 3);
    // Row.SizePrintStr is 20 in the open receipt, so 45 characters come out as lines of 20, 20 and
    // 5.
    if (op == "PrintLines") return c.PrintLines(std::string(45, 'x'));
    // The line break gives two printed lines. Outside a receipt each kind frames the text its own
    // way: a document on kind 3, a cut at the end on kind 4, and a receipt opened and closed
    // around it on kind 5.
    if (op == "PrintText") return c.PrintText("a\r\nb");
    // Kinds 3 and 4 need 13 digits: 123 is filled with zeros to 000000000123, whose weighted sum
    // 3*1 + 2 + 3*3 = 14 gives the check digit 6. Kind 5 prints the code as plain text.
    if (op == "PrintBarCode") return c.PrintBarCode("123");
    if (op == "PrintHeader") return c.PrintHeader();
    if (op == "CutCheck") return c.CutCheck(1);
    if (op == "PrintPicture") return c.PrintPicture(1, 5);
    if (op == "Beep") return c.Beep();
    // The comma drops whatever OpenDrawer gives back, so for this operation only the trace proves
    // anything.
    if (op == "OpenDrawer") return c.OpenDrawer(), 0;
    if (op == "CashIn") return c.CashIn(Currency(100));
    if (op == "CashOut") return c.CashOut(Currency(100));
    // Reports carry a password of their own, here 30, which must reach the driver in place of the
    // cashier's 1.
    if (op == "X") return c.PrintReportX("30", text);
    if (op == "Z") return c.PrintReportZ("30", text);
    if (op == "BySection") return c.PrintReportBySection("30", text);
    if (op == "ByHour") return c.PrintReportByHour("30", text);
    if (op == "ByQuantity") return c.PrintReportByQuantity("30", text);
    if (op == "SessionRange") return c.PrintSessionRangeReport("30", text, 3, 5);
    if (op == "GetRegNumber") return c.GetRegNumber() == "00101234" ? 0 : 1;
    // This does not stop the test, so a value is still needed; -100 is one that no row expects,
    // and a mistyped name fails on the result as well.
    ADD_FAILURE() << "no operation " << op;
    return -100;
}

TEST_F(CashOperationsTest, EveryOperationTellsEachDriverItsSequence) {
    // In a trace, Name=value is a property being set and a bare name is a method call; kind 5 sets
    // no properties and shows its arguments in brackets. The order is part of the contract, since
    // a property must be set before the call that reads it. OpenCheck over an open receipt cancels
    // that one first: on kind 3 CancelCheck comes before SetMode and OpenCheck.
    const CashOpCase cases[] = {
        {3, "OpenCheck(1)", false, 0, "GetStatus Password=1 Mode=1 SetMode TypeClose=0 CheckType=1 OpenCheck"},
        {3, "OpenCheck(2)", false, 0, "GetStatus Password=1 Mode=1 SetMode TypeClose=0 CheckType=2 OpenCheck"},
        {3, "OpenCheck(2)", true, 0, "GetStatus CancelCheck Password=1 Mode=1 SetMode TypeClose=0 CheckType=2 OpenCheck"},
        {3, "Sale", true, 0, "Name=Чай Price=10 Quantity=2 Department=1 Registration"},
        {3, "ReturnSale", true, 0, "Name=Чай Price=10 Quantity=2 Department=1 Return"},
        {3, "Storno", true, 0, "Name=Сторно: Чай Price=10 Quantity=2 Department=1 Storno"},
        {3, "Discount(0.50)", true, 0, "Summ=0.5 Destination=0 SummDiscount"},
        {3, "Discount(-0.50)", true, 0, "Summ=0.5 Destination=0 SummCharge"},
        {3, "Discount(0)", true, -1, ""},
        {3, "RegisterPayments", true, 0, "Summ=100 TypeClose=0 Payment Summ=50 TypeClose=1 Payment"},
        {3, "CloseCheck(0)", true, 0, "Summ=0 CloseCheck"},
        {3, "CloseCheck(1000)", true, 0, "GetStatus Summ=1000 CloseCheck"},
        {3, "CancelCheck", true, 0, "CancelCheck"},
        {3, "CancelOpenReceipt", true, 0, "GetStatus CancelCheck"},
        {3, "GetSubTotal", true, 900, "GetStatus"},
        {3, "PrintString(0)", true, 0, "Caption=Итог FontBold=False FontDblHeight=False FontDblWidth=False TextWrap=1 PrintString"},
        {3, "PrintString(2)", true, 0, "Caption=Итог FontBold=False FontDblHeight=True FontDblWidth=True TextWrap=1 AddField PrintField"},
        {3, "PrintString(3)", true, 0, "Caption=Итог FontBold=True FontDblHeight=False FontDblWidth=False TextWrap=1 AddField PrintField"},
        {3, "PrintLines", true, 0, "Caption=xxxxxxxxxxxxxxxxxxxx PrintString Caption=xxxxxxxxxxxxxxxxxxxx PrintString Caption=xxxxx PrintString"},
        {3, "PrintText", false, 0, "BeginDocument Caption=a PrintString Caption=b PrintString EndDocument"},
        {3, "PrintBarCode", true, 0, "BarCode=0000000001236 PrintPurpose=1 Alignment=1 Height=40 PrintBarcodeText=True BarcodeControlCode=True AutoSize=True BarcodeType=0 PrintBarcode"},
        {3, "PrintHeader", true, 0, "PrintHeader"},
        {3, "CutCheck", true, 0, "PartialCut"},
        {3, "PrintPicture", true, 0, ""},
        {3, "Beep", false, 0, "Beep"},
        {3, "OpenDrawer", false, 0, "OpenDrawer"},
        {3, "CashIn", false, 0, "Password=1 Mode=1 SetMode Summ=100 CashIncome"},
        {3, "CashOut", false, 0, "Password=1 Mode=1 SetMode Summ=100 CashOutcome"},
        {3, "X", false, 0, "Password=30 Mode=2 SetMode Password=30 ReportType=2 Report ResetMode"},
        {3, "Z", false, 0, "Password=30 Mode=3 SetMode Password=30 ReportType=1 Report ResetMode"},
        {3, "BySection", false, 0, "Password=30 Mode=2 SetMode Password=30 ReportType=7 Report ResetMode"},
        {3, "ByHour", false, 0, "Password=30 Mode=2 SetMode Password=30 ReportType=10 Report ResetMode"},
        {3, "ByQuantity", false, 0, "Password=30 Mode=2 SetMode Password=30 ReportType=11 Report ResetMode"},
        {3, "SessionRange", false, 0, "Password=30 Mode=6 SetMode Session=3 EndSession=5 Password=30 ReportType=24 Report ResetMode"},
        {3, "GetRegNumber", false, 0, ""},
        {6, "RegisterPayments", true, 0, "Summ=100 TypeClose=0 Summ=150 TypeClose=1"},
        {6, "CutCheck", true, 0, ""},
        {4, "OpenCheck(1)", false, 0, "GetECRStatus"},
        {4, "OpenCheck(2)", false, 0, "GetECRStatus"},
        {4, "OpenCheck(2)", true, 0, "GetECRStatus SysAdminCancelCheck"},
        {4, "Sale", true, 0, "StringForPrinting=Чай Price=10 Quantity=2 Department=1 Sale StringForPrinting="},
        {4, "ReturnSale", true, 0, "StringForPrinting=Чай Price=10 Quantity=2 Department=1 ReturnSale StringForPrinting="},
        {4, "Storno", true, 0, "StringForPrinting=Чай Price=10 Quantity=2 Department=1 Storno StringForPrinting="},
        {4, "Discount(0.50)", true, 0, "Summ1=0.5 StringForPrinting= Discount"},
        {4, "Discount(-0.50)", true, 0, "Summ1=0.5 StringForPrinting= Charge"},
        {4, "Discount(0)", true, -1, ""},
        {4, "RegisterPayments", true, 0, "Summ1=0 Summ2=0 Summ3=0 Summ4=0 Summ1=100 Summ2=50"},
        {4, "CloseCheck(0)", true, 69, "Summ1=0 CloseCheck GetECRStatus", "Ошибка в работе ККМ \r\nСумма всех типов оплаты меньше итога чека. Код ошибки: 69"},
        {4, "CloseCheck(1000)", true, 0, "CheckSubTotal Summ1=1000 CloseCheck GetECRStatus"},
        {4, "CancelCheck", true, 0, "CancelCheck"},
        {4, "CancelOpenReceipt", true, 0, "GetECRStatus SysAdminCancelCheck"},
        {4, "GetSubTotal", true, 900, "CheckSubTotal"},
        {4, "PrintString(0)", true, 0, "StringForPrinting=Итог UseReceiptRibbon=True PrintString StringForPrinting="},
        {4, "PrintString(2)", true, 0, "StringForPrinting=Итог UseReceiptRibbon=True FontType=2 PrintStringWithFont StringForPrinting="},
        {4, "PrintString(3)", true, 0, "StringForPrinting=Итог UseReceiptRibbon=True FontType=3 PrintStringWithFont StringForPrinting="},
        {4, "PrintLines", true, 0, "StringForPrinting=xxxxxxxxxxxxxxxxxxxx UseReceiptRibbon=True PrintString StringForPrinting= StringForPrinting=xxxxxxxxxxxxxxxxxxxx UseReceiptRibbon=True PrintString StringForPrinting= StringForPrinting=xxxxx UseReceiptRibbon=True PrintString StringForPrinting="},
        {4, "PrintText", false, 0, "StringForPrinting=a PrintString StringForPrinting=b PrintString CutCheck"},
        {4, "PrintBarCode", true, 0, "BarCode=0000000001236 PrintBarcode"},
        {4, "PrintHeader", true, 0, "Password=1 PrintHeader"},
        {4, "CutCheck", true, 0, "CutType=1 Password=1 CutCheck"},
        {4, "PrintPicture", true, 0, "FirstLineNumber=1 LastLineNumber=5 Password=1 Draw"},
        {4, "Beep", false, 0, "Password=1 Beep"},
        {4, "OpenDrawer", false, 0, "OpenDrawer"},
        {4, "CashIn", false, 0, "Summ1=100 CashIncome"},
        {4, "CashOut", false, 0, "Summ1=100 CashOutcome"},
        {4, "X", false, 0, "Password=30 PrintReportWithoutCleaning"},
        {4, "Z", false, 0, "Password=30 PrintReportWithCleaning"},
        {4, "BySection", false, 0, "Password=30 PrintDepartmentReport"},
        {4, "ByHour", false, -1, "", "Для данной ККМ этот отчет не печатается."},
        {4, "ByQuantity", false, -1, "", "Для данной ККМ этот отчет не печатается."},
        {4, "SessionRange", false, -1, "", "Не поддреживается для этой модели ККМ"},
        {4, "GetRegNumber", false, 0, "GetECRStatus"},
        {5, "OpenCheck(1)", false, 0, "GetStatus(,,) OpenReceipt(2,1,,0)"},
        {5, "OpenCheck(2)", false, 0, "GetStatus(,,) OpenReceipt(3,1,,0)"},
        {5, "OpenCheck(2)", true, 0, "GetStatus(,,) BreakReceipt OpenReceipt(3,1,,0)"},
        {5, "Sale", true, 0, "AddArticle(Чай,7,2,10,1,0)"},
        {5, "ReturnSale", true, 0, "AddArticle(Чай,7,2,10,1,0)"},
        {5, "Storno", true, 0, "StornoArticle(Сторно: Чай,7,2,10,1,0)"},
        {5, "Discount(0.50)", true, 0, "DiscountTotal(,0.5,0)"},
        {5, "Discount(-0.50)", true, 0, "ExtraTotal(,0.5,0)"},
        {5, "Discount(0)", true, -1, ""},
        {5, "RegisterPayments", true, 0, "SubTotal(0) Payment(0,100,0) Payment(1,50,0)"},
        {5, "CloseCheck(0)", true, 0, "CloseReceipt"},
        {5, "CloseCheck(1000)", true, 0, "CloseReceipt"},
        {5, "CancelCheck", true, 0, "BreakReceipt"},
        {5, "CancelOpenReceipt", true, 0, ""},
        {5, "GetSubTotal", true, 0, ""},
        {5, "PrintString(0)", true, 0, "PrintString(Итог)"},
        {5, "PrintString(2)", true, 0, "PrintString(Итог)"},
        {5, "PrintString(3)", true, 0, "PrintString(Итог)"},
        {5, "PrintLines", true, 0, "PrintString(xxxxxxxxxxxxxxxxxxxx) PrintString(xxxxxxxxxxxxxxxxxxxx) PrintString(xxxxx)"},
        {5, "PrintText", false, 0, "OpenReceipt(2,1,,0) PrintString(a) PrintString(b) CloseReceipt"},
        {5, "PrintBarCode", true, 0, "PrintString(123)"},
        {5, "PrintHeader", true, 0, ""},
        {5, "CutCheck", true, 0, ""},
        {5, "PrintPicture", true, 0, ""},
        {5, "Beep", false, 0, ""},
        {5, "OpenDrawer", false, 0, "OpenCashDrawer"},
        {5, "CashIn", false, 0, "OpenReceipt(4,1,,0) CashInOut(0,100,0) CloseReceipt"},
        {5, "CashOut", false, 0, "OpenReceipt(5,1,,0) CashInOut(0,100,0) CloseReceipt"},
        {5, "X", false, 0, "XReport()"},
        {5, "Z", false, 0, "ZReport()"},
        {5, "BySection", false, -1, ""},
        {5, "ByHour", false, -1, "", "Для данной ККМ этот отчет не печатается."},
        {5, "ByQuantity", false, -1, "", "Для данной ККМ этот отчет не печатается."},
        {5, "SessionRange", false, -1, "", "Не поддреживается для этой модели ККМ"},
        {5, "GetRegNumber", false, 0, "GetRegNumber()"},
    };
    for (const CashOpCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.op + (c.open ? " (open)" : ""));
        // Each row gets a new register, so a receipt left open or a failed call cannot spill over
        // into the next one.
        auto cash = make(c.kind);
        auto& driver = driverOf(*cash);
        if (c.open) {
            ASSERT_EQ(cash->OpenCheck(1), 0);
            // One row of 900.00 makes 1000 enough cash and an empty payment too little.
            cash->Row = {.Name = "Хлеб", .Code = "1", .Price = Currency(900), .Quantity = 1, .Department = 1, .SizePrintStr = 20};
            ASSERT_EQ(cash->Sale(), 0);
        }
        // Connecting and the receipt above have already left steps behind; without clearing them
        // no row could match.
        driver.Trace.clear();
        // Created only now, so that a box from the preparation is not taken for one of the
        // operation.
        CashOpBoxes boxes;
        EXPECT_EQ(runCashOp(*cash, c.op), c.result);
        EXPECT_EQ(joinTrace(driver.Trace), c.trace);
        EXPECT_EQ(boxes.texts.empty() ? std::string() : boxes.texts[0], c.box);
    }
}


TEST_F(CashOperationsTest, CashBelowTheTotalIsRefusedAndTheReceiptStaysOpen) {
    for (int kind : {3, 4, 5}) {
        SCOPED_TRACE(kind);
        auto cash = make(kind);
        auto& driver = driverOf(*cash);
        ASSERT_EQ(cash->OpenCheck(1), 0);
        cash->Row = {.Name = "Хлеб", .Code = "1", .Price = Currency(900), .Quantity = 1, .Department = 1, .SizePrintStr = 20};
        ASSERT_EQ(cash->Sale(), 0);
        // SP101-FRK does not tell its total: a negative cash is what it refuses.
        const Currency shortCash = kind == 5 ? Currency(-1) : Currency(500);
        CashOpBoxes boxes;
        // The refusal must come from the register object itself: the close command never reaches
        // the driver, and the receipt stays open so that the cashier can correct the sum.
        EXPECT_EQ(cash->CloseCheck(shortCash), -1);
        EXPECT_EQ(cash->LastError, "Сумма чека больше суммы наличных");
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Сумма чека больше суммы наличных"});
        EXPECT_EQ(driver.count(kind == 5 ? "CloseReceipt" : "CloseCheck"), 0);
        EXPECT_EQ(driver.Devices[0].CheckState, 1);
        // The payment step goes on with enough cash.
        EXPECT_EQ(cash->CloseCheck(Currency(1000)), 0);
        // The change is 1000 - 900 = 100.00, proof that the first attempt left the total alone.
        // Kind 5 tells no change.
        EXPECT_EQ(driver.Tape.back(), kind == 5 ? "закрыт чек 1" : "закрыт чек 1 сдача 100.00");
    }
}

TEST_F(CashOperationsTest, ANegativeReceiptOfOneSumIsAReturnOfItsAmount) {
    for (int kind : {3, 4, 5}) {
        SCOPED_TRACE(kind);
        auto cash = make(kind);
        auto& driver = driverOf(*cash);
        // The minus sign selects the kind of receipt and then disappears: -150 is registered as a
        // return of 1*150.00, and the payment line stays positive.
        EXPECT_EQ(cash->RegisterReceipt({"0=150.00"}, true, true, 2, "Услуга", Currency(-150)), 0);
        EXPECT_EQ(driver.Tape, (std::vector<std::string>{"возврат Услуга 1*150.00 отд.2", "закрыт чек 1"}));
    }
    // A payment line the register cannot take keeps the receipt open.
    auto cash = make(4);
    // The part after the equals sign is not a number. The whole receipt fails with -1 before it is
    // closed, and LastError quotes the line.
    EXPECT_EQ(cash->RegisterReceipt({"0=сто"}, true, true, 1, "Услуга", Currency(100)), -1);
    EXPECT_EQ(cash->LastError, "Неверная строка оплаты: 0=сто");
    EXPECT_EQ(driverOf(*cash).count("CloseCheck"), 0);
}

TEST_F(CashOperationsTest, ShiftAndReceiptNumbersHaveFourDigitsBelowTenThousand) {
    for (int kind : {3, 4, 5})
        for (auto [number, text] : {std::pair<int, const char*>{7, "0007"}, {12345, "12345"}}) {
            SCOPED_TRACE(std::to_string(kind) + " " + text);
            auto cash = make(kind);
            auto& device = driverOf(*cash).Devices[0];
            device.Session = number;
            // Shtrih-M tells the last document: the next receipt is one more.
            device.CheckNumber = kind == 4 ? number - 1 : number;
            // Four digits is a minimum width, not a limit: 7 is filled up to 0007, and 12345 keeps
            // its five digits.
            EXPECT_EQ(cash->GetSessionNumber(), text);
            // On kind 4 the device holds 6 and the answer is 6 + 1, so one is added before the
            // zeros are put in front.
            EXPECT_EQ(cash->GetCheckNumber(), text);
            EXPECT_EQ(cash->GetRegNumber(), "00101234");
        }
}

TEST_F(CashOperationsTest, GatheredRowsPrintAsAList) {
    const struct Case {
        int width;
        // Compact puts a single piece on one line with its name and gives other quantities a
        // second line. The long form prints the name, quantity and sum on separate lines between
        // two rules of dashes.
        bool compact;
        int method;
        std::vector<std::string> lines;
    } cases[] = {
        {32, true, 0,
         {"Хлеб                      =25.50", "Сыр  твердый", "0.335*3.00                 =1.00"}},
        {32, true, 1,
         {"Хлеб                      =25.50", "Сыр  твердый", "0.335*3.00                 =1.01"}},
        {40, false, 0,
         {std::string(40, '-'), "Хлеб", "0                                 =25.50", "Сыр  твердый",
          "                            0.335 * 3.00", "0                                  =1.00", std::string(40, '-')}},
        {40, false, 1,
         {std::string(40, '-'), "Хлеб", "0                                 =25.50", "Сыр  твердый",
          "                            0.335 * 3.00", "0                                  =1.01", std::string(40, '-')}},
        {20, true, 0, {"Хлеб ржаной на=25.50", "Сыр  твердый", "0.335*3.00     =1.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.compact ? " compact " : " long ") + std::to_string(c.method));
        // 0.335 * 3.00 is 1.005, just on the edge between two kopeck values: method 0 gives 1.00
        // and method 1 gives 1.01.
        ReceiptRoundMethod = static_cast<std::int16_t>(c.method);
        auto cash = make(3);
        cash->LineWidth = c.width;
        // At width 20 the sum "=25.50" takes 6 characters, so the name is cut to the 14 that are
        // left. The sum is never shortened.
        cash->AddPendingRow(c.width == 20 ? "Хлеб ржаной нарезной" : "Хлеб", *Currency::parse("25.5"), 1);
        // The comma in the name is printed as a blank, which is why the expected lines have two
        // blanks in a row.
        cash->AddPendingRow("Сыр, твердый", Currency(3), 0.335);
        auto& driver = driverOf(*cash);
        driver.Tape.clear();
        cash->PrintPendingRows(c.compact);
        std::vector<std::string> printed;
        // Drops the word the simulator puts before printed text. The length is taken with size(),
        // in bytes, the same unit substr counts in, so Cyrillic letters do no harm.
        for (const std::string& t : driver.Tape) printed.push_back(t.substr(std::string("текст ").size()));
        EXPECT_EQ(printed, c.lines);
    }
    // Without gathered rows nothing is printed.
    auto cash = make(4);
    driverOf(*cash).Trace.clear();
    cash->PrintPendingRows(true);
    EXPECT_TRUE(driverOf(*cash).Trace.empty());
}

TEST_F(CashOperationsTest, TheControlTapeIsReadWithoutBoxes) {
    auto cash = make(3);
    // ControlTape belongs to this simulator and not to the common base, hence the narrower cast.
    auto& driver = dynamic_cast<AtolDriverSimulator&>(*cash->Driver);
    driver.ControlTape = {
        {.CheckNumber = 42, .TransactionType = 1, .Day = 5, .Month = 3, .Year = 2026, .Hour = 10, .Minute = 7,
         .Operator = 2, .Quantity = 1.5, .Percents = 0, .Summ = *Currency::parse("150.25"), .Department = 1,
         .PLUNumber = 7},
        {.CheckNumber = 12345, .TransactionType = 4, .Summ = Currency(300)},
    };
    driver.Trace.clear();
    CashOpBoxes boxes;
    // Starts with an old entry, because reading must replace the contents: two records on the tape
    // have to give a size of 2, not 3.
    TKkm_KL group{{"старое", {}}};
    EXPECT_EQ(cash->ReadControlTape(group), 0);
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(group.size(), 2u);
    // The keys are receipt numbers written with at least four digits, so 42 becomes 0042 and 12345
    // stays whole.
    EXPECT_EQ(group[0].first, "0042");
    EXPECT_EQ(group[0].second.Summa, *Currency::parse("150.25"));
    EXPECT_EQ(group[0].second.Quantity, 1.5);
    EXPECT_EQ(group[0].second.PLUNumber, 7);
    EXPECT_EQ(group[0].second.Year, 2026);
    EXPECT_EQ(group[1].first, "12345");
    EXPECT_EQ(group[1].second.TransactionType, 4);
    // Two records need three GetRecord calls: the last one finds the end of the tape. That answer
    // counts as success once something was read, and EndReport still follows.
    EXPECT_EQ(driver.Calls(), (std::vector<std::string>{"SetMode", "BeginReport", "GetRecord", "GetRecord", "GetRecord",
                                                        "EndReport"}));
    // A tape without records gives the register's answer and no record.
    driver.ControlTape.clear();
    // When the very first GetRecord finds nothing, its code is returned, and the two records of
    // the earlier read must be gone from the group.
    EXPECT_EQ(cash->ReadControlTape(group), -3832);
    EXPECT_TRUE(group.empty());
}

TEST_F(CashOperationsTest, ReportsTellWhyTheyWereNotPrinted) {
    auto cash = make(3);
    auto& driver = driverOf(*cash);
    std::string text;
    CashOpBoxes boxes;
    // When the mode cannot be set the report returns a plain -1, and only the text tells the
    // reason.
    driver.scriptResults("SetMode", {-3809});
    EXPECT_EQ(cash->PrintReportX("30", text), -1);
    EXPECT_EQ(text, "Касса не подключена");
    // Here the mode is set and the report itself fails, so the driver's own code comes back.
    driver.scriptResults("Report", {-3801});
    EXPECT_EQ(cash->PrintReportZ("30", text), -3801);
    EXPECT_EQ(text, "Неверный режим");
    EXPECT_EQ(cash->PrintReportX("30", text), 0);
    // A report that succeeds must clear the text, or the caller would show the reason of the
    // previous failure.
    EXPECT_EQ(text, "");
}

TEST_F(CashOperationsTest, ShtrihDoesNotCloseAShiftOverADayByItself) {
    auto cash = make(4);
    auto& driver = driverOf(*cash);
    // Puts the device in the state of a shift that ran over a day; no call has to fail for it.
    driver.set("ECRMode", Variant(3));
    CashOpBoxes boxes;
    EXPECT_FALSE(cash->CancelOpenReceipt());
    EXPECT_EQ(cash->LastError, "Смена превысила 24 часа");
    // The box carries a heading line, while LastError keeps only the reason.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Ошибка в работе ККМ \r\nСмена превысила 24 часа"});
    EXPECT_EQ(driver.count("PrintReportWithCleaning"), 0);
}

TEST_F(CashOperationsTest, ReportFunctionsReachTheWorkstationRegister) {
    CashReportFunctions functions;
    TcsEquipment equipment;
    TcsEquipment* saved = ProgramEquipment;
    // The report functions find the register through this global. It has to be put back before the
    // local equipment is destroyed.
    ProgramEquipment = &equipment;
    CashOpBoxes boxes;
    // No register used: the numbers keep the value, the text is refused.
    Variant value("было");
    std::vector<Variant> args{Variant("Итого\r\nСпасибо")};
    functions.DoFunction("KKMGETN_KKM", args, value);
    EXPECT_EQ(value.asString(), "было");
    functions.DoFunction("KKMPRINTREPORT", args, value);
    // The default is the opposite of the expected value, so a result that is no boolean at all
    // fails as well; the check for true below does the same the other way round.
    EXPECT_FALSE(value.asBoolOr(true));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"KKMPRINTREPORT: ККМ не подключен"});

    equipment.Cash = std::shared_ptr<TcsCash>(make(3));
    auto& driver = driverOf(*equipment.Cash);
    driver.Devices[0].Session = 7;
    driver.Devices[0].CheckNumber = 12;
    const std::pair<const char*, const char*> numbers[] = {
        {"KKMGETN_KKM", "00101234"}, {"KKMGETN_KL", "0007"}, {"KKMGETN_POK", "0012"}};
    for (auto [name, expected] : numbers) {
        functions.DoFunction(name, args, value);
        EXPECT_EQ(value.asString(), expected) << name;
    }
    // Printing must bring the link back by itself: the text still reaches the tape, one entry for
    // each line of the argument.
    equipment.Cash->SetConnected(false);
    functions.DoFunction("KKMPRINTREPORT", args, value);
    EXPECT_TRUE(value.asBoolOr(false));
    EXPECT_EQ(driver.Tape, (std::vector<std::string>{"текст Итого", "текст Спасибо"}));
    ProgramEquipment = saved;
}

// The receipt header: once on the register, the driver's answer as the
// value; without a register the value stays. Scripts and the function
// library reach it by name.
TEST_F(CashOperationsTest, KkmPrintHeaderPrintsTheHeaderOnceOnTheRegister) {
    CashReportFunctions functions;
    TcsEquipment equipment;
    TcsEquipment* saved = ProgramEquipment;
    ProgramEquipment = &equipment;
    Variant value("было");
    std::vector<Variant> none;
    functions.DoFunction("KKMPRINTHEADER", none, value);
    EXPECT_EQ(value.asString(), "было");

    equipment.Cash = std::shared_ptr<TcsCash>(make(3));
    auto& driver = driverOf(*equipment.Cash);
    equipment.Cash->SetConnected(false);
    ASSERT_TRUE(qx::report::HasReportFunction("KKMPRINTHEADER"));
    // Called in small letters through the library, which shows that the name is found regardless
    // of case.
    value = qx::report::CallReportFunction("kkmprintheader", none);
    EXPECT_EQ(driver.count("PrintHeader"), 1);
    // With -1 as the default, 0 can only be the answer that came from the driver.
    EXPECT_EQ(value.asIntOr(-1), 0);
    EXPECT_TRUE(equipment.Cash->Connected());
    ProgramEquipment = saved;
}

} // namespace
