// The card dialog of the cash desk: code cleaning, the spend limit, the
// receipt's bonus block, and the dialog driven key by key against the bonus
// server started by the test and against the local tables.

#include "loyalty/frmQuaxelBonus.h"

#include "LoyaltyFixture.h"
#include "core/data/StrProc.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx::ui;

namespace {

// Follows a loyalty card at the cash desk from the code read to the block printed on the receipt.
// Code cleaning, the spend limit and the block are checked as plain functions; the rest drives the
// real dialog through CardDialogTest. Its ask() registers a visit that runs once the dialog is
// shown, then calls AskCard, so each visit has to end with a key that closes the dialog. Outcomes
// are read afterwards from the bonus object and from the receipt header variable.
TEST(NormalizeCardCode, DropsTheMarksOfAMagneticTrack) {
    // On a Russian keyboard layout the keys of ";" and "?" type "Ж" and ",", so both pairs count
    // as track marks. They are removed only at the ends: "12,3" keeps its comma. Outer spaces go
    // first, otherwise " ;123? " would keep its marks.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {";2000000010010?", "2000000010010"}, {"Ж2000000010010,", "2000000010010"},
        {"ж2000000010010,", "2000000010010"}, {"  2000000010010  ", "2000000010010"},
        {" ;123? ", "123"},                    {";", ""},
        {"", ""},                              {"12,3", "12,3"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeCardCode(in), out) << in;
}

TEST(BonusSpendLimit, NeverMoreThanThePercentTheBalanceOrTheReceipt) {
    struct Case {
        double balance, percent, receipt;
        // Decimals kept in the amount: 33 % of 1000.55 is 330.1815, which gives 330 with 0 digits
        // and 330.18 with 2.
        int digits;
        double pay;
    };
    // The smallest of the three bounds wins. With 200 on the card, 30 % of 1000 would allow 300,
    // but 200 is paid; a balance of -5 gives 0, so the amount to pay does not turn negative.
    const std::vector<Case> cases = {
        {1500, 100, 1000, 0, 1000},  // all of the receipt
        {500, 30, 1000, 0, 300},     // 30 % of 1000.00
        {200, 30, 1000, 0, 200},     // the balance is less
        {500, 33, 1000.55, 0, 330},  // rounded to whole
        {500, 33, 1000.55, 2, 330.18},
        {-5, 30, 1000, 0, 0},        // no negative balance
        {500, 0, 1000, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BonusSpendLimit(Currency::fromDouble(c.balance), Currency::fromDouble(c.percent),
                                  Currency::fromDouble(c.receipt), c.digits),
                  Currency::fromDouble(c.pay))
            << c.balance << " " << c.percent << " " << c.receipt;
}

TEST(BonusSaleBlock, SevenLinesOfTenCharacterValues) {
    EXPECT_EQ(BonusBlockValue(Currency::fromDouble(12.5)), "     12.50");
    // The value is 12 characters long, two more than the column. The leading digits are cut, which
    // keeps the receipt aligned but prints a smaller number.
    EXPECT_EQ(BonusBlockValue(Currency::fromDouble(123456789.5)), "3456789.50");
    // The last amount is not passed in but worked out: 500 available - 300 spent + 35 earned =
    // 235.
    EXPECT_EQ(BonusSaleBlock(Currency(500), Currency(300), Currency(35)),
              "********************\r\n Бонусная программа\r\nДоступно:     500.00\r\nСписано:      300.00\r\n"
              "Начислено:     35.00\r\nОстаток:      235.00\r\n********************\r\n");
}

// Holds the bonus object whose AskCard opens the dialog. A test sets its modes before ask() and
// reads its results after.
class CardDialogTest : public LoyaltyFixture {
protected:
    // The dialog as AskCard shows it, with what the visit does in it.
    bool ask(Currency sum, const std::function<void(TfrmQuaxelBonus&)>& visit, Currency* toPay = nullptr,
             bool* done = nullptr) {
        // Must be registered before AskCard, which returns only once the dialog has closed. The
        // cast to a reference throws if another form answers to this name.
        app().responder().whenShown("frmQuaxelBonus").action([&](Form& f) { visit(dynamic_cast<TfrmQuaxelBonus&>(f)); });
        Currency pay;
        bool d = false;
        const bool ok = bonus.AskCard(pay, d, sum);
        // Handed out also when the dialog was cancelled, so a test can check that nothing is left
        // to pay.
        if (toPay) *toPay = pay;
        if (done) *done = d;
        return ok;
    }
    // Return after the text makes the dialog look the code up. A second Return, with the card
    // already found, accepts it.
    static void type(Form& f, const std::string& text) {
        f.typeText(text);
        f.pressKey(vk::Return);
    }
    TcsQuaxelBonus bonus;
};

TEST_F(CardDialogTest, AScannedCardShowsItsHolderAndF10SpendsWhatThePercentAllows) {
    bool taken = false, released = false;
    // The scanner hooks only record that they were called; the code itself is passed straight to
    // BarCodeEvent below.
    bonus.TakeScaner = [&](std::function<void(std::string&)>, const void*) { taken = true; };
    bonus.ReleaseScaner = [&](const void*) { released = true; };
    Currency toPay;
    bool done = false;
    EXPECT_TRUE(ask(
        Currency(1000),
        [&](TfrmQuaxelBonus& d) {
            EXPECT_EQ(d.caption(), "Бонусная система QuaxelBonus");
            // Until a card is found there is nothing to accept, and spending no bonus is not
            // offered.
            EXPECT_FALSE(d.btnOk->enabled());
            EXPECT_FALSE(d.btnNoPayBonus->visible());
            // The card as the scanner hands it, marks and all.
            std::string code = ";2000000010010?";
            // The argument is a reference: the cleaned code is written back into the caller's
            // string, which the next line checks.
            d.BarCodeEvent(code);
            EXPECT_EQ(code, "2000000010010");
            EXPECT_EQ(d.edtSURNAME->text(), "Иванов");
            EXPECT_EQ(d.edtFirstName->text(), "Иван");
            EXPECT_EQ(d.lblProgrammName->caption(), "Бонусная программа");
            EXPECT_EQ(d.edtBonus->text(), "500.00");
            // 30 % of the 1000.00 receipt is 300.00, below the balance of 500.00.
            EXPECT_EQ(d.edtBonusPay->text(), "300.00");
            EXPECT_EQ(d.lblPercent->caption(), "30%");
            EXPECT_TRUE(d.btnOk->enabled());
            EXPECT_TRUE(d.btnNoPayBonus->visible());
            EXPECT_FALSE(d.btnNoCard->visible());
            EXPECT_FALSE(d.edtDiscountPercent->visible());
            d.pressKey(vk::F10);
        },
        &toPay, &done));
    EXPECT_TRUE(taken);
    // A scanner taken by the dialog has to be given back when it closes.
    EXPECT_TRUE(released);
    EXPECT_TRUE(done);
    EXPECT_EQ(toPay, Currency(300));
    EXPECT_TRUE(bonus.CardAccepted);
    // The card's own code, not the barcode that was scanned.
    EXPECT_EQ(bonus.CardCode, "1001");
    EXPECT_EQ(bonus.CardId, 1);
    // 5 % of the 700.00 left to pay.
    EXPECT_EQ(headerString(), BonusSaleBlock(Currency(500), Currency(300), Currency(35)));
}

TEST_F(CardDialogTest, KeysEndTheDialogAsTheCashierMeans) {
    struct Case {
        const char* name;
        std::function<void(TfrmQuaxelBonus&)> visit;
        bool result;
        bool accepted;
        double toPay;
        // Whether a bonus block stands in the receipt header afterwards. Enter after a card spends
        // the same 300 as F10 would, yet leaves no block.
        bool block;
    };
    auto card = [](TfrmQuaxelBonus& d) { type(d, "Ж2000000010010,"); };
    const std::vector<Case> cases = {
        {"F11 spends nothing", [&](TfrmQuaxelBonus& d) { card(d); d.pressKey(vk::F11); }, true, true, 0, true},
        {"F12 sells without a card", [&](TfrmQuaxelBonus& d) { d.pressKey(vk::F12); }, true, false, 0, false},
        {"Enter on an empty dialog", [&](TfrmQuaxelBonus& d) { d.pressKey(vk::Return); }, true, false, 0, false},
        {"Enter after a card", [&](TfrmQuaxelBonus& d) { card(d); d.pressKey(vk::Return); }, true, true, 300, false},
        {"Esc cancels", [&](TfrmQuaxelBonus& d) { card(d); d.pressKey(vk::Escape); }, false, false, 0, false},
    };
    for (const Case& c : cases) {
        // A text left from an earlier receipt: the cases without a block expect an empty header,
        // so AskCard has to clear it and not merely leave it alone.
        ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string("old")));
        // An amount the dialog cannot return, so an expected 0 shows that the value was really
        // set.
        Currency toPay(-1);
        const bool ok = ask(Currency(1000), c.visit, &toPay);
        EXPECT_EQ(ok, c.result) << c.name;
        // The same bonus object serves all the cases, so the acceptance left by F11 has to be
        // withdrawn when F12 then sells without a card.
        EXPECT_EQ(bonus.CardAccepted, c.accepted) << c.name;
        EXPECT_EQ(toPay, Currency::fromDouble(c.toPay)) << c.name;
        EXPECT_EQ(!headerString().empty(), c.block) << c.name << ": " << headerString();
        if (c.block) {
            EXPECT_NE(headerString().find("Списано:        0.00"), std::string::npos) << headerString();
        }
    }
}

TEST_F(CardDialogTest, F11SpendsNothingAlsoWithoutPrinting) {
    // Turns off only the printed block; the card is still accepted with nothing to spend.
    bonus.PrintBonusInfo = false;
    Currency toPay(-1);
    EXPECT_TRUE(ask(Currency(1000), [](TfrmQuaxelBonus& d) {
        type(d, "2000000010010");
        d.pressKey(vk::F11);
    }, &toPay));
    EXPECT_EQ(toPay, Currency());
    EXPECT_EQ(headerString(), "");
}

TEST_F(CardDialogTest, CardsThatGiveNoBonusSayWhy) {
    // State 2 is reported as "Закрыта", and the message names the state so that the cashier can
    // explain the refusal.
    const int closed = peer->addCard({{"CODE", Variant(std::string("2001"))}, {"BARCODE", Variant(std::string("77"))},
                                      {"CARDSTATE", Variant(2)}});
    (void)closed;
    // This card is active, but programme 99 gives it no bonus terms, so it is refused with a
    // message of its own.
    peer->addCard({{"CODE", Variant(std::string("2002"))}, {"BARCODE", Variant(std::string("78"))},
                   {"CARDSTATE", Variant(1)}, {"BP_ID", Variant(99)}});
    struct Case {
        const char* code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"77", "Эта карта не активирована.\rСтатус карты: \"Закрыта\""},
        {"78", "Карта не привязана к бонусной программе"},
        {"5555000011112222", "Карта не найдена"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ask(Currency(100), [&](TfrmQuaxelBonus& d) {
            // The lookup fails inside the open dialog: it shows the reason, keeps OK disabled and
            // still offers the sale without a card.
            type(d, c.code);
            EXPECT_EQ(d.lblMessage->caption(), c.message) << c.code;
            EXPECT_FALSE(d.btnOk->enabled());
            EXPECT_TRUE(d.btnNoCard->visible());
            EXPECT_FALSE(bonus.CardAccepted);
            // The message does not close the dialog, so without this key AskCard would not return.
            d.pressKey(vk::Escape);
        }));
}

TEST_F(CardDialogTest, ADiscountCardLeavesItsPercentAndHidesTheBonus) {
    EXPECT_TRUE(ask(Currency(1000), [](TfrmQuaxelBonus& d) {
        type(d, "2000000010034");
        EXPECT_TRUE(d.edtDiscountPercent->visible());
        EXPECT_FALSE(d.edtBonus->visible());
        EXPECT_FALSE(d.btnNoPayBonus->visible());
        d.pressKey(vk::F11);  // not offered: nothing happens
        // No result yet means the dialog is still open, so it is F10 below that accepts the card.
        EXPECT_EQ(d.modalResult(), mr::None);
        d.pressKey(vk::F10);
    }));
    // A discount card leaves a percent on the bonus object instead of an amount to spend, and
    // prints no bonus block.
    EXPECT_EQ(bonus.DiscountPercent, Currency(10));
    EXPECT_EQ(headerString(), "");
}

TEST_F(CardDialogTest, AServerErrorStaysInTheDialogAndTheLogKeepsOnlyTheCodesEnd) {
    // Set before the dialog opens, so that the lookup of the card is what meets the broken answer.
    peer->injectFault(TBonusServerPeer::Fault::Garbage);
    const std::string log = (std::filesystem::temp_directory_path() / "loyalty_err.prt").string();
    // A log left by an earlier run could satisfy or break the searches below.
    std::filesystem::remove(log);
    shop->ErrorLogFile = log;
    EXPECT_FALSE(ask(Currency(100), [](TfrmQuaxelBonus& d) {
        type(d, "2000000010010");
        EXPECT_EQ(d.lblMessage->caption(), "Неверный ответ сервера бонусной системы");
        EXPECT_TRUE(d.btnNoCard->visible());
        EXPECT_EQ(d.modalResult(), mr::None);
        d.pressKey(vk::Escape);
    }));
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // Nine of the 13 characters are masked and the last four stay, enough to recognise the card
    // without writing its number to the log.
    EXPECT_NE(text.str().find(": *********0010"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("2000000010010"), std::string::npos);
    std::filesystem::remove(log);
}

TEST_F(CardDialogTest, TheLocalVariantReadsTheCardsTableAndItsProgrammeProcedure) {
    // The card inserted next is then the only one the local lookup can find.
    exec("DELETE FROM BONUS_CARDS");
    exec("INSERT INTO BONUS_CARDS (ID, CODE, BARCODE, SURNAME, FIRSTNAME, LASTNAME) "
         "VALUES (5, 'L-5', '123456789012345', 'Смирнова', 'Анна', 'Петровна')");
    // Without a programme of its own the program's procedure binds nothing.
    bonus.LocalMode = true;
    EXPECT_FALSE(ask(Currency(100), [](TfrmQuaxelBonus& d) {
        type(d, "123456789012345");
        EXPECT_EQ(d.lblMessage->caption(), "Карта не привязана к бонусной программе");
        d.pressKey(vk::Escape);
    }));
    // The procedure now returns one row. Type 1 with DISCOUNT = 7 makes it a discount programme,
    // so the dialog shows the percent field.
    exec("ALTER PROCEDURE BONUS_PROGRAMINFO_P (ADATE DATE, IDCARD INTEGER) RETURNS (BP_ID INTEGER, BP_NAME "
         "VARCHAR(100), BP_TYPE INTEGER, BP_PERCENT DOUBLE PRECISION, BP_PAYPERCENT DOUBLE PRECISION, BP_SUMMABONUS "
         "DOUBLE PRECISION, DISCOUNT DOUBLE PRECISION) AS BEGIN BP_ID = 3; BP_NAME = 'Скидка 7'; BP_TYPE = 1; "
         "DISCOUNT = 7; SUSPEND; END");
    // Only the first 15 characters of a longer code are compared.
    EXPECT_TRUE(ask(Currency(100), [](TfrmQuaxelBonus& d) {
        // 19 characters, of which the first 15 equal the stored barcode.
        type(d, "1234567890123456789");
        EXPECT_EQ(d.edtSURNAME->text(), "Смирнова");
        EXPECT_EQ(d.lblProgrammName->caption(), "Скидка 7");
        EXPECT_TRUE(d.edtDiscountPercent->visible());
        d.pressKey(vk::F10);
    }));
    EXPECT_EQ(bonus.DiscountPercent, Currency(7));
    EXPECT_EQ(bonus.CardId, 5);
    // The chosen card's id is also left among the shop's constants, beside CardId.
    EXPECT_EQ(shop->GetConst("IdBonus_Card").toInt(), 5);
    // No request reached the bonus server: in local mode both the card and its programme come from
    // the database.
    EXPECT_TRUE(peer->paths().empty());
    // The altered procedure would stay in the database after this test. This body returns no row,
    // as 1 = 0 is false, so cards are again without a programme.
    exec("ALTER PROCEDURE BONUS_PROGRAMINFO_P (ADATE DATE, IDCARD INTEGER) RETURNS (BP_ID INTEGER, BP_NAME "
         "VARCHAR(100), BP_TYPE INTEGER, BP_PERCENT DOUBLE PRECISION, BP_PAYPERCENT DOUBLE PRECISION, BP_SUMMABONUS "
         "DOUBLE PRECISION, DISCOUNT DOUBLE PRECISION) AS BEGIN IF (1 = 0) THEN SUSPEND; END");
}

} // namespace
