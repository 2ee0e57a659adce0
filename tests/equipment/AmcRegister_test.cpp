// AMC-100 and AMC-200 registers through their libraries' simulators: the
// exact AMC-200 blocks, the AMC-100 buffers and wait dialog, the error
// texts, and receipts of documents over a real Firebird database.

#include "equipment/AmcCheck.h"
#include "equipment/AmcRegister.h"
#include "equipment/ShopKKM.h"

#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "references/SystemAnyTables.h"
#include "trade/core/Shop.h"

#include "core/data/MainConnectionName.h"
#include "core/data/Schema.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "platform/devices/AmcLibrarySimulators.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"

#include "users/User.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace qx::ui;

namespace {

// Drives the AMC-100 and AMC-200 code against simulators whose shared state records the library
// calls and is set by the tests to fail, print or stay silent. Plain tests check the byte blocks
// and error texts. AmcLibraryTest prints sales made up in memory, and AmcCheckTest starts from
// documents in the database and follows the register's numbers back to them. Message boxes are
// collected by a handler that lives as long as its object, and the wait dialog is answered by an
// action set before the print call. The library is unloaded before the default simulators return.
struct AmcBoxes {
    std::vector<std::string> texts;
    MessageHandler saved;
    AmcBoxes() {
        // The handler captures this object, so it must stay where it was created until the
        // destructor puts the former handler back. Each text is kept and the box is given its
        // default answer, so no box holds up the test.
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    ~AmcBoxes() { SetMessageHandler(saved); }
};

// The wait dialog is left to the timer until it closes (or 10 s pass).
void amcWaitUntilClosed(Form& f) {
    // Messages are processed here because the dialog's timer could not tick otherwise. After ten
    // seconds the function returns with the dialog still open, so a fault shows up as a failed
    // check and not as an endless loop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (f.modalResult() == mr::None && std::chrono::steady_clock::now() < until) {
        app().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class AmcLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
        // The simulators share these states with the test, which can therefore change their
        // behaviour between calls and read the calls afterwards.
        qx::devices::RegisterAmcLibrarySimulators(amc100, amc200);
        // Sends the log to the temporary directory, where cashOut looks for it.
        AmcLogDir = dir.path().string();
    }
    void TearDown() override {
        AmcUnloadLibrary();
        qx::devices::RegisterAmcLibrarySimulators();
        AmcLogDir.clear();
        // Drops the action set for WaitForm, so that it does not answer a dialog in the next test.
        app().responder().clear();
    }
    // Read in binary so that the \r\n line ends survive on any platform. A log that was not
    // written gives an empty string.
    std::string cashOut() const {
        std::ifstream f(dir.path() / "Cash.Out", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    qx::test::TempDir dir;
    std::shared_ptr<qx::devices::AmcLibraryState> amc100 = std::make_shared<qx::devices::AmcLibraryState>();
    std::shared_ptr<qx::devices::AmcLibraryState> amc200 = std::make_shared<qx::devices::AmcLibraryState>();
};

// In CP1251 a Cyrillic letter is one byte, so the paddings below can be counted in characters.
std::string amcBytes(const std::string& Utf8) { return qx::os::utf8ToCp1251(Utf8); }

// After four leading bytes each title line takes 19: two attribute bytes, 16 of text and a zero.
// ИТОГО fills 5 of the 16 and 11 spaces follow. The first letter of the line chooses the attribute
// and is not printed: W gives 2 here and C gives 1.
TEST(AmcBlocks, TitleAndFooterLinesTakeTheirAttributesAndTexts) {
    const TAmcA200Blocks b = AmcFillA200Blocks({AmcLine("WИТОГО"), AmcLine("Cword")}, {}, {AmcLine("Xword")});
    std::string title("\x01\x00\x00\x00", 4);
    title += std::string("\x02\x11", 2) + amcBytes("ИТОГО") + std::string(11, ' ') + std::string(1, '\0');
    title += std::string("\x01\x11", 2) + "word" + std::string(12, ' ') + std::string(1, '\0');
    EXPECT_EQ(b.Title, title);
    std::string footer("\x01\x00\x00\x00", 4);
    // The footer got a single line and is still 4 + 2 x 19 bytes long. The text after X does not
    // appear in it. The lengths are spelled out because a zero byte would end a plain C string.
    footer += std::string("\x01", 1) + std::string(18, '\0') + std::string(19, '\0');
    EXPECT_EQ(b.Footer, footer);
}

// The block has a fixed size of 40 rows by 40 bytes, 1600 however few rows are given. In a row the
// price is at byte 0, the quantity at 8, the department at 16 and the name at 19.
TEST(AmcBlocks, RowsCarryPriceQuantityDepartmentAndTheFirstNamePart) {
    const TAmcA200Blocks b = AmcFillA200Blocks(
        {}, {AmcRow({"Молоко 3,2%", "", ""}, 45.5, 2, 3), AmcRow({"", "вторая часть", ""}, 10, 1, 1)}, {});
    ASSERT_EQ(b.Rows.size(), 1600u);
    double price = 0, quantity = 0;
    // The numbers are copied out bytewise, since the block is a string and not an array of
    // doubles.
    std::memcpy(&price, b.Rows.data(), 8);
    std::memcpy(&quantity, b.Rows.data() + 8, 8);
    EXPECT_EQ(price, 45.5);
    EXPECT_EQ(quantity, 2.0);
    EXPECT_EQ(b.Rows[16], '\x03');
    EXPECT_EQ(b.Rows[17], '\0');
    EXPECT_EQ(b.Rows[18], '\x10');
    // The name takes 11 of its 16 bytes and is filled up with zeros, while title lines are filled
    // up with spaces.
    EXPECT_EQ(b.Rows.substr(19, 16), amcBytes("Молоко 3,2%") + std::string(5, '\0'));
    // Name part 1 all zero bytes: the row goes without a name.
    EXPECT_EQ(b.Rows.substr(40 + 18, 22), std::string(22, '\0'));
    // A row more than the 40 that fit is refused with an exception; none is silently dropped.
    EXPECT_THROW(AmcFillA200Blocks({}, std::vector<TAmcRow>(41), {}), std::length_error);
}

// The second argument chooses the library, 1 or 2, as in AmcLoadLibrary. The same code can mean
// different things in the two, and some codes, such as 35 in the first, have an empty text.
TEST(AmcErrors, BothLibrariesHaveTheirOwnTables) {
    EXPECT_EQ(AmcErrorText(35, 1), "");
    EXPECT_EQ(AmcErrorText(5, 1), "Отсутствует бумага в ТПУ");
    EXPECT_EQ(AmcErrorText(30, 1), "Не проведен режим \"Начало смены\"");
    EXPECT_EQ(AmcErrorText(9, 2), "Количество покупок в чеке больше 40");
    EXPECT_EQ(AmcErrorText(1, 2), "");
    EXPECT_EQ(AmcErrorText(60, 2), "Не достаточно внесенных наличных");
}

TEST_F(AmcLibraryTest, TheAmc100PrintsWhenTheRegisterAsksForTheReceipt) {
    ASSERT_TRUE(AmcLoadLibrary(1));
    EXPECT_EQ(AmcConnect(3), 1);
    // Set before the sale because the dialog opens inside AmcPrintCashSale, which does not return
    // until the dialog has closed.
    app().responder().whenShown("WaitForm").action([](Form& f) {
        EXPECT_EQ(f.caption(), "Внимание!");
        amcWaitUntilClosed(f);
    });
    AmcBoxes boxes;
    EXPECT_EQ(AmcPrintCashSale({AmcLine("Магазин")}, {AmcRow({"Хлеб", "", ""}, 30, 2, 1)}, {AmcLine("Спасибо")}, 100), 1);
    EXPECT_TRUE(boxes.texts.empty());
    // Skips the first three recorded calls and takes the next nine. The order matters: the buffers
    // are cleared first, then filled with title, rows and footer, and the payment settings come
    // last.
    const std::vector<std::string> buffers(amc100->Calls.begin() + 3, amc100->Calls.begin() + 12);
    EXPECT_EQ(buffers, (std::vector<std::string>{"cbClearTitle", "cbClearSales", "cbClearBottom", "cbAddTitleLine",
                                                 "cbAddSale", "cbAddBottomLine", "cbSetCash", "cbSetCreditMode",
                                                 "cbSetReturnMode"}));
    // Args runs parallel to Calls. The nine calls start at index 3, so cbAddSale, the fifth of
    // them, has index 7.
    EXPECT_EQ(amc100->Args[7].at(0).asString(), "Хлеб");
    EXPECT_EQ(amc100->Args[7].at(1).asDouble(), 30.0);
    EXPECT_NE(cashOut().find(" OutCheck: 1 / 0\r\n"), std::string::npos) << cashOut();
}

TEST_F(AmcLibraryTest, CancelInTheWaitStopsWaitingAndPrintsNothing) {
    ASSERT_TRUE(AmcLoadLibrary(1));
    AmcConnect(3);
    amc100->PrintOnPoll = 0;  // the cashier never presses the key
    app().responder().whenShown("WaitForm").action(
        [](Form& f) { dynamic_cast<TWaitForm&>(f).CancelButton->click(); });
    AmcBoxes boxes;
    // A cancelled sale returns 0 and shows one box. Being a non-cash sale it also never calls
    // cbSetCash, which the cash sale above does.
    EXPECT_EQ(AmcPrintNonCashSale({}, {AmcRow({"Хлеб", "", ""}, 30, 1, 1)}, {}), 0);
    EXPECT_NE(std::find(amc100->Calls.begin(), amc100->Calls.end(), "StopWaiting"), amc100->Calls.end());
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Вывод чека был отменен."});
    EXPECT_EQ(std::count(amc100->Calls.begin(), amc100->Calls.end(), "cbSetCash"), 0);
}

TEST_F(AmcLibraryTest, EscapeOnTheWaitDialogStopsWaitingToo) {
    ASSERT_TRUE(AmcLoadLibrary(1));
    AmcConnect(3);
    // With 0 the simulator does not print by itself, so the dialog can end through Escape alone.
    amc100->PrintOnPoll = 0;
    app().responder().whenShown("WaitForm").action([](Form& f) {
        auto& w = dynamic_cast<TWaitForm&>(f);
        // The button gets the focus first, so that Escape is pressed with a control of the dialog
        // active.
        w.CancelButton->setFocus();
        w.pressKey(vk::Escape);
    });
    AmcBoxes boxes;
    EXPECT_EQ(AmcPrintCashSale({}, {AmcRow({"Хлеб", "", ""}, 30, 1, 1)}, {}, 30), 0);
    // One stop is enough; the test allows for the library being told more than once.
    EXPECT_GE(std::count(amc100->Calls.begin(), amc100->Calls.end(), "StopWaiting"), 1);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Вывод чека был отменен."});
}

// The error alone does not decide the result. If the receipt came out in spite of it, the sale
// counts as made and returns 1; otherwise 0 is returned and a second box says that the output was
// cancelled. Taking a printed receipt for a failed one would invite a second printing.
TEST_F(AmcLibraryTest, ALibraryErrorDuringTheWaitCountsAsPrintedOnlyWhenTheSaleNumberGrew) {
    for (bool grew : {true, false}) {
        // Both passes use the same simulator state, so the library is loaded and connected again
        // and the error settings are written anew.
        ASSERT_TRUE(AmcLoadLibrary(1));
        AmcConnect(3);
        amc100->ErrorOnPoll = 2;
        amc100->ErrorCode = 5;
        amc100->ErrorMsg = "нет бумаги";
        amc100->PrintDespiteError = grew;
        app().responder().whenShown("WaitForm").action([](Form& f) { amcWaitUntilClosed(f); });
        // A new object per pass, so the texts of the first do not count in the second.
        AmcBoxes boxes;
        EXPECT_EQ(AmcPrintReturn({}, {AmcRow({"Хлеб", "", ""}, 30, 1, 1)}, {}), grew ? 1 : 0);
        std::vector<std::string> expected{
            "<Chon100.dll> сгенерировала сообщение об ошибке.\nКод ошибки = 5  Текст: нет бумаги"};
        if (!grew) expected.push_back("Вывод чека был отменен.");
        EXPECT_EQ(boxes.texts, expected);
    }
}

TEST_F(AmcLibraryTest, AFailingBufferCallEndsTheReceiptWithTheLibrarysMessage) {
    ASSERT_TRUE(AmcLoadLibrary(1));
    AmcConnect(3);
    amc100->FailingCall = "cbAddSale";
    amc100->ErrorCode = 18;
    amc100->ErrorMsg = "Превышена разрядность";
    AmcBoxes boxes;
    // Filling the buffers stops at the first failing call and returns the library's code, 18 here;
    // the bottom line is therefore not sent.
    EXPECT_EQ(AmcFillChon100Buffers({}, {AmcRow({"Хлеб", "", ""}, 30, 1, 1)}, {AmcLine("x")}, 0), 18);
    EXPECT_EQ(std::count(amc100->Calls.begin(), amc100->Calls.end(), "cbAddBottomLine"), 0);
    EXPECT_EQ(AmcPrintCashSale({}, {AmcRow({"Хлеб", "", ""}, 30, 1, 1)}, {}, 50), 0);
    // One box for the two calls together. It carries the library's own message and not a text from
    // the error table.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Возникла ошибка на ККМ: Превышена разрядность"});
}

TEST_F(AmcLibraryTest, TheAmc200TakesItsBlocksAndTheMoneyReceived) {
    ASSERT_TRUE(AmcLoadLibrary(2));
    EXPECT_EQ(AmcConnect(2), 1);
    // The whole list is compared, so connecting may make these two calls and no others, with the
    // reset first.
    EXPECT_EQ(amc200->Calls, (std::vector<std::string>{"ResetPort", "SetPort"}));
    EXPECT_EQ(AmcPrintCashSale({AmcLine("WИТОГО")}, {AmcRow({"Хлеб", "", ""}, 30, 1, 1)}, {}, 100), 1);
    ASSERT_EQ(amc200->Calls.back(), "OutCheck");
    // The money received goes in a call of its own just before OutCheck, hence the last entry but
    // one.
    EXPECT_EQ(amc200->Args[amc200->Args.size() - 2].at(0).asDouble(), 100.0);  // SetVnNal
    const std::vector<Variant>& args = amc200->Args.back();
    // The title block does not depend on the rows, so it can be compared with one built from the
    // title alone.
    EXPECT_EQ(*args.at(0).asBlob(), AmcFillA200Blocks({AmcLine("WИТОГО")}, {}, {}).Title);
    EXPECT_EQ(args.at(2).asInt64(), 1);
    TAmcNumbers n;
    ASSERT_TRUE(AmcGetNumbers(n));
    // The workstation test below writes 0040 for the first receipt of a new simulator state. After
    // one receipt the register reads 41, so it shows the number of the next sale, not of the last.
    EXPECT_EQ(n.SaleNumber, 41);
    EXPECT_EQ(n.KlNumber, 3);
    EXPECT_EQ(n.KkmNumber, 12);
}

TEST_F(AmcLibraryTest, TheControlTapeListsTheShiftsSalesWithoutADate) {
    ASSERT_TRUE(AmcLoadLibrary(1));
    AmcConnect(3);
    // The next sale would be number 4, so the tape holds sales 1 to 3 and the last record is 0003.
    amc100->SaleNumber = 4;
    std::vector<TAmcTapeRecord> records;
    std::string nkkm, nkl;
    ASSERT_TRUE(ReadAmcControlTape(records, nkkm, nkl));
    // The tape gives the numbers as four digits with leading zeros, so register 12 reads "0012"
    // here.
    EXPECT_EQ(nkkm, "0012");
    EXPECT_EQ(nkl, "0003");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].Number, "0003");
    // The four values differ from each other, 1, 2, 3 and 4, so two fields read in the wrong order
    // would be noticed.
    EXPECT_EQ(records[0].Department, 1);
    EXPECT_EQ(records[0].KindPay, 2);
    EXPECT_EQ(records[0].Summa, 3.0);
    EXPECT_EQ(records[0].Percents, 4.0);
    EXPECT_FALSE(records[0].HasDate);
}

// Receipts of documents over the program's own Doc and Label tables.
class AmcCheckTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
        // Most tests here use the AMC-100. The one that needs the AMC-200 registers its own state
        // instead.
        qx::devices::RegisterAmcLibrarySimulators(amc100, nullptr);
        AmcLogDir = dir.path().string();
    }
    void TearDown() override {
        AmcUnloadLibrary();
        qx::devices::RegisterAmcLibrarySimulators();
        AmcLogDir.clear();
        app().responder().clear();
    }
    qx::test::TempDir dir;
    std::shared_ptr<qx::devices::AmcLibraryState> amc100 = std::make_shared<qx::devices::AmcLibraryState>();
    static void goods(int Id, const std::string& Name) {
        ExecStatement(MainConnectionName, "insert into Label (Id, FullName) values (:Id, :Name)",
                      {{"Id", qx::db::Value(Id)}, {"Name", qx::db::Value(Name)}});
    }
    // Adds one document row, first making sure that the document exists. "update or insert" lets
    // several rows name the same IdDoc without a duplicate key. Amounts come as text and are
    // parsed to Currency, which keeps them exact; a text that is no number must not be passed,
    // because the result is used unchecked.
    static void row(int Id, int IdDoc, int IdLabel, const char* Kol, const char* Cena, const char* Summa, int Otdel = 1) {
        ExecStatement(MainConnectionName,
                      "update or insert into Main (Id) values (:IdDoc) matching (Id)", {{"IdDoc", qx::db::Value(IdDoc)}});
        ExecStatement(MainConnectionName,
                      "insert into Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, NOtdel) values (:Id, :IdDoc, :IdLabel, "
                      ":Kol, :Cena, :Summa, :NOtdel)",
                      {{"Id", qx::db::Value(Id)},
                       {"IdDoc", qx::db::Value(IdDoc)},
                       {"IdLabel", qx::db::Value(IdLabel)},
                       {"Kol", qx::db::Value(*Currency::parse(Kol))},
                       {"Cena", qx::db::Value(*Currency::parse(Cena))},
                       {"Summa", qx::db::Value(*Currency::parse(Summa))},
                       {"NOtdel", qx::db::Value(Otdel)}});
    }
    // A row is packed bytes: three name parts of 17 make 51, then the price at 51, the quantity at
    // 59 and the department at 67. Offset 51 is not aligned for a double, so the value is copied
    // and not read through a pointer.
    static double rowDouble(const TAmcRow& r, int Offset) {
        double v = 0;
        std::memcpy(&v, r.data() + Offset, 8);
        return v;
    }
    // Takes the full 17 bytes, zeros and spaces included, so a wrong padding makes the comparison
    // fail. k runs from 0 to 2.
    static std::string part(const TAmcRow& r, int k) {
        return qx::os::cp1251ToUtf8(std::string(reinterpret_cast<const char*>(r.data()) + 17 * k, 17));
    }
};

TEST_F(AmcCheckTest, NamesPricesAndQuantitiesFollowTheSettings) {
    goods(101, "Колбаса докторская варёная высшего");  // 34 characters... and more below
    goods(102, "Сыр российский 45");                     // 17 characters
    goods(103, "Батон");
    // The full name has 40 characters, which fall into 17 + 17 + 6. The last part is filled up
    // with 11 spaces.
    ExecStatement(MainConnectionName, "update Label set FullName = 'Колбаса докторская варёная высшего сорта' where Id = 101");
    row(1, 10, 101, "3", "2.5", "7.5", 2);
    row(2, 10, 102, "1", "100", "100");
    row(3, 10, 103, "0.00001", "5", "0");   // no quantity: left out
    row(4, 10, 103, "1", "0.00001", "0");   // no price: left out
    TAmcCheckSettings s;
    s.PrintLabelName = 2;
    // With 0 the quantity is not shown: the row goes out as one piece at the row's whole sum.
    // Further down, with 1, the same row goes out as 3 at 2.50.
    s.PrintKolInCheck = 0;
    s.TitleText = {"Магазин \"У дома\" длинное название", "ИНН 123"};
    s.CountTitleRow = 2;
    TAmcCheck c;
    ASSERT_TRUE(PrepareAmcCheck(MainConnectionName, 10, 1, s, c));
    ASSERT_EQ(c.Rows.size(), 2u);
    EXPECT_EQ(c.Titles.size(), 2u);
    // The first byte of the title line is 18, although the text given is longer than 18
    // characters.
    EXPECT_EQ(c.Titles[0][0], 18);
    // Ordered by name: the sausage first, its 40 characters in three parts.
    EXPECT_EQ(part(c.Rows[0], 0), "Колбаса докторска");
    EXPECT_EQ(part(c.Rows[0], 1), "я варёная высшего");
    EXPECT_EQ(part(c.Rows[0], 2), " сорта" + std::string(11, ' '));
    EXPECT_EQ(rowDouble(c.Rows[0], 51), 7.5);  // 3 x 2.50 sent as 1 x 7.50
    EXPECT_EQ(rowDouble(c.Rows[0], 59), 1.0);
    EXPECT_EQ(c.Rows[0][67], 2);
    // 17 characters: part 1 only, parts 2 and 3 start with byte 0.
    EXPECT_EQ(part(c.Rows[1], 0), "Сыр российский 45");
    EXPECT_EQ(c.Rows[1][17], 0);
    EXPECT_EQ(c.Rows[1][34], 0);
    // 7.50 + 100. The two rows left out add nothing to the sum.
    EXPECT_EQ(c.Sum, *Currency::parse("107.5"));

    s.PrintKolInCheck = 1;
    ASSERT_TRUE(PrepareAmcCheck(MainConnectionName, 10, 1, s, c));
    EXPECT_EQ(rowDouble(c.Rows[0], 51), 2.5);
    EXPECT_EQ(rowDouble(c.Rows[0], 59), 3.0);

    // The field name comes from the settings, so it is checked and an unsuitable one ends in an
    // exception: first a column that holds no text, then a string that is more than a column name.
    s.FieldLabelName = "Id";  // not a text column
    EXPECT_THROW(PrepareAmcCheck(MainConnectionName, 10, 1, s, c), std::invalid_argument);
    s.FieldLabelName = "FullName; drop table Doc";
    EXPECT_THROW(PrepareAmcCheck(MainConnectionName, 10, 1, s, c), std::invalid_argument);
}

TEST_F(AmcCheckTest, TooManyRowsAreRefusedBeforeAnythingIsSent) {
    goods(201, "Товар");
    // Eight rows, one above the limit of 7 that applies with three name parts.
    for (int i = 0; i < 8; ++i) row(100 + i, 20, 201, "1", "1", "1");
    TAmcCheckSettings s;
    s.PrintLabelName = 3;
    AmcBoxes boxes;
    TAmcCheck c;
    EXPECT_FALSE(PrepareAmcCheck(MainConnectionName, 20, 1, s, c));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Количество покупок в документе превышает предельно допустимое: 7"});
    std::vector<std::string> warnings;
    s.CountTitleRow = 12;
    // Corrects the settings in place: 12 title rows become 10, and the one warning goes into the
    // list and not into a box.
    LimitAmcLineCounts(s, warnings);
    EXPECT_EQ(s.CountTitleRow, 10);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(AmcCheckTest, AReceiptPrintedDespiteALibraryErrorIsWrittenBackOnce) {
    goods(301, "Чай");
    row(300, 30, 301, "2", "50", "100");
    ASSERT_TRUE(AmcLoadLibrary(1));
    AmcConnect(3);
    // The error comes during the wait and the receipt is printed all the same, so the document has
    // to be treated as paid.
    amc100->ErrorOnPoll = 1;
    amc100->PrintDespiteError = true;
    app().responder().whenShown("WaitForm").action([](Form& f) { amcWaitUntilClosed(f); });
    std::vector<std::string> written;
    int asked = 0;
    // Takes the error box of the library; its text is not compared here.
    AmcBoxes boxes;
    TAmcCheckSettings s;
    s.AskChangeMode = 1;
    EXPECT_TRUE(AmcPrintCheckByDoc(
        MainConnectionName, 30, 3, s,
        [&](int, Currency) {
            ++asked;
            return 100.0;
        },
        [&](int, bool printed, const TAmcNumbers&, const std::string& text) {
            written.push_back((printed ? "+" : "-") + text);
        }));
    // A list of one entry shows that the write-back ran once, and the plus that it was told of a
    // printed receipt. The numbers come from the register.
    EXPECT_EQ(written, std::vector<std::string>{"+ККМ 12, N КЛ 0003, N пок 0040"});
    EXPECT_EQ(asked, 0);  // kind 3 never asks for the money
}

// A workstation with UseKKM and NPort set prints its document receipts on
// the AMC register and keeps the register's numbers in the document.
TEST_F(AmcCheckTest, AWorkstationInTheAmcModePrintsItsDocumentsReceiptsThere) {
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    TShop shop;
    shop.SetDatabaseName(MainConnectionName);
    shop.MainDatabase = conn;
    shop.GenId = &gen;
    shop.ComputerName = "KASSA-AMC";
    shop.csCommonSetting = &settings;
    shop.UseKKM = true;
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.UserId = 1;
    user.ComputerName = shop.ComputerName;
    ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    ExecStatement(MainConnectionName, "INSERT INTO KKM_List (Id, Name, NomerKKM, IdSubject, KindKKM, PrintLabelName, "
                                      "CountTitleRow, TitleText) VALUES (17, 'АМС', '001', 1, 2, 1, 1, 'CМагазин')");
    // The section name ends in the shop's ComputerName, KASSA-AMC. The settings are first read
    // with their choices and defaults and then written.
    settings.ReadChoice("ККМ_KASSA-AMC", "NPort", "Нет кассы;Com1;Com2;Com3;Com4", 0, "");
    settings.ReadTableValue("ККМ_KASSA-AMC", "IdKKM", "TableName=KKM_List;FieldId=Id;FieldName=Name;OrderBy=Name", 0, "");
    // The value is the position in the list counted from 0, "Нет кассы" being 0, so 3 is Com3. The
    // same 3 is expected as the argument of SetPort.
    ASSERT_TRUE(settings.WriteValue("ККМ_KASSA-AMC", "NPort", "3", ""));
    // Points to the register inserted above, whose KindKKM is 2; the sale then goes to the AMC-200
    // library.
    ASSERT_TRUE(settings.WriteValue("ККМ_KASSA-AMC", "IdKKM", "17", ""));
    auto amc200 = std::make_shared<qx::devices::AmcLibraryState>();
    // Replaces what SetUp registered, this time with a state for the AMC-200 alone. TearDown
    // brings the defaults back.
    qx::devices::RegisterAmcLibrarySimulators(nullptr, amc200);
    goods(401, "Кофе");
    row(400, 40, 401, "1", "300", "300");
    AmcBoxes boxes;
    TShop_KKM kkm(shop);
    // The cashier whose actions are logged (the register's section is the workstation's).
    shop.User = &user;
    EXPECT_TRUE(kkm.PrintCheckByDoc(0, 40, 1, Moves{}, false, 0));
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_TRUE(kkm.AmcConnected);
    const auto setPort = std::find(amc200->Calls.begin(), amc200->Calls.end(), "SetPort");
    ASSERT_NE(setPort, amc200->Calls.end());
    // Args has the same index as Calls, so the position of SetPort in one finds its port in the
    // other.
    EXPECT_EQ(amc200->Args[size_t(setPort - amc200->Calls.begin())].at(0).asInt64(), 3);
    EXPECT_EQ(amc200->Calls.back(), "OutCheck");
    const TSelectedRows m = SelectRows(MainConnectionName, "SELECT IsKKM, KKM_NKkm, KKM_Kl, KKM_Pok FROM Main WHERE Id = 40");
    EXPECT_EQ(m.Field(0, "ISKKM").asInt64(), 1);
    EXPECT_EQ(m.Field(0, "KKM_NKKM").asString(), "12");
    // The numbers as every receipt keeps them, the receipt in the action log.
    EXPECT_EQ(m.Field(0, "KKM_KL").asString(), "0003");
    EXPECT_EQ(m.Field(0, "KKM_POK").asString(), "0040");
    // Reads the log anew at each call, so it can be compared before and after the refused receipt.
    // The query sets no order, which is why the last check searches the list and does not look at
    // a position.
    auto logged = [] {
        std::vector<std::string> out;
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT Prim FROM DocAction WHERE IdDoc = 40 AND IdAction = 16");
        for (size_t i = 0; i < r.Rows.size(); ++i) out.push_back(r.Field(i, "PRIM").asString());
        return out;
    };
    EXPECT_EQ(logged(), (std::vector<std::string>{"ККМ 12, N КЛ 0003, N пок 0040"}));
    // A refused receipt leaves no fiscal mark and says why.
    amc200->ReceiptResult = 0;
    // Code 9 has its text in the second library's table, and that text is expected in the box, in
    // SystemPrim and in the log.
    amc200->ErrorCode = 9;
    EXPECT_FALSE(kkm.PrintReturnCheckByDoc(0, 40, Moves{}, false, 0));
    // The box and the stored text are worded differently, and the box has two spaces after the
    // code, so the two are compared separately.
    EXPECT_EQ(boxes.texts.back(), "Ошибка при печати возвратного чека: 9  Количество покупок в чеке больше 40");
    EXPECT_EQ(SelectRows(MainConnectionName, "SELECT SystemPrim FROM Main WHERE Id = 40").Field(0, "SYSTEMPRIM").asString(),
              "Ошибка при выводе возвратного чека на ККМ: 9 Количество покупок в чеке больше 40");
    const std::vector<std::string> all = logged();
    // The entry of the successful sale stays, and the refusal is added as a second one.
    EXPECT_EQ(all.size(), 2u);
    EXPECT_NE(std::find(all.begin(), all.end(), "Ошибка при выводе возвратного чека на ККМ: 9 Количество покупок в чеке больше 40"),
              all.end());
}

} // namespace
