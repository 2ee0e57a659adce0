// The card list of section 8007 against the bonus server and an SMS gateway
// the test starts: search, the chosen list, manual operations, SMS, rights;
// and the SMS process run unattended.

#include "loyalty/QuaxelCards.h"

#include "LoyaltyFixture.h"
#include "loyalty/WebSMSSender.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "script/library/LoopbackServers.h"
#include "shell/ProcessRunner.h"
#include "shell/SectionDispatcher.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Adds an SMS gateway to the bonus server, so that a test can see both what the window sends and
// what it makes of the answers. Both answer within the process, and the gateway's reply can be
// changed in mid-test.
class CardListTest : public LoyaltyFixture {
protected:
    void SetUp() override {
        LoyaltyFixture::SetUp();
        // Two levels: the first line opens section 8007, the second lists the rights inside it.
        // The test of the save buttons shortens the second line alone.
        user.Rights.SetText("3=,8007,\r\n8007=,24,31,32,33,\r\n");
        RegisterModuleSectionOpeners();
        exec("DELETE FROM CommonSetting WHERE Section = 'SMS'");
        // The records were deleted behind the back of the settings object, so its cache has to go
        // too, or the old values could still be read.
        settings.FreeCache();
        TWebSMSSenderD7 s;
        ReadSmsSettings(settings, s);  // the settings made with their defaults
        // These two values overwrite the defaults just created, so they must come after
        // ReadSmsSettings. The gateway is a member and has its port before SetUp runs.
        ASSERT_TRUE(settings.WriteValue("SMS", "SMSPROVIDER", "2", "Провайдер SMS"));
        ASSERT_TRUE(settings.WriteValue("SMS", "SMSURL", "http://127.0.0.1:" + std::to_string(gateway.port()),
                                        "Адрес SMS-шлюза"));
    }
    TfmQuaxelCards& open() {
        const TSectionTarget t =
            ResolveSection(8007, "Бонусные карты: CRM", "itemQuaxelBonusCRM", TSectionModules{}, TSectionLookups{});
        EXPECT_EQ(t.Opener, "ShowBonusCards");
        EXPECT_TRUE(RunSectionOpener(t.Request));
        auto* f = dynamic_cast<TfmQuaxelCards*>(app().findForm("fmQuaxelCards"));
        EXPECT_TRUE(f && f->visible());
        return *f;
    }
    // Reads the STATE of the chosen cards in list order, taking Null as 0, so an untouched card
    // and one set back to 0 look the same. The walk leaves the list at its end.
    static std::vector<int> states(TfmQuaxelCards& f) {
        std::vector<int> out;
        for (f.tData.first(); !f.tData.eof(); f.tData.next())
            out.push_back(f.tData["STATE"].isNull() ? 0 : f.tData["STATE"].asInteger());
        return out;
    }
    // Declared before the gateway, whose handler reads it anew on each request.
    std::string gatewayAnswer = "{\"error\": \"OK\"}";
    loopback::HttpServer gateway{[this](const loopback::HttpRequest&) {
        return loopback::HttpServer::response(200, gatewayAnswer);
    }};
};

TEST_F(CardListTest, TheSearchFillsTheListAndCardsAreChosenOnce) {
    TfmQuaxelCards& f = open();
    EXPECT_EQ(f.caption(), "Кваксел. Бонус. Система лояльности ");
    // Blank choices pass -1, no month 0, "*" becomes "%".
    f.edtSurName->setText("*ов");
    // The arguments can be built without sending anything. They are told apart by position, so a
    // field inserted in the middle would shift the ones after it.
    std::vector<Variant> args = f.SearchArguments();
    ASSERT_EQ(args.size(), 16u);
    EXPECT_EQ(args[1].toString(), "%ов");
    EXPECT_EQ(args[4].toInt(), -1);
    EXPECT_EQ(args[6].toInt(), -1);
    EXPECT_EQ(args[9].toInt(), 0);
    // The two lists count differently. Sex has a blank item at 0, so item 2 is sent as 1 and the
    // blank as -1. The month has no blank item, so item 11 is sent as 12 and no selection, index
    // -1, as 0.
    f.cmbSex->setItemIndex(2);
    f.cmbMonth->setItemIndex(11);
    args = f.SearchArguments();
    EXPECT_EQ(args[4].toInt(), 1);
    EXPECT_EQ(args[9].toInt(), 12);
    // Each list is put back to its own idea of blank, otherwise the search below would be narrowed
    // by sex and month.
    f.cmbSex->setItemIndex(0);
    f.cmbMonth->setItemIndex(-1);
    f.btnFind->click();
    EXPECT_EQ(f.tCard.recordCount(), 2);  // Иванов, Сидоров
    EXPECT_EQ(peer->requests("/CardInfoByFilter.Open").back().Args.size(), 16u);
    // Two clicks on the same card leave one row. btnAddAll keeps to the same rule: it adds the one
    // card still missing and then nothing.
    f.btnAdd->click();
    f.btnAdd->click();
    EXPECT_EQ(f.tData.recordCount(), 1);
    f.btnAddAll->click();
    f.btnAddAll->click();
    EXPECT_EQ(f.tData.recordCount(), 2);
    f.btnDel->click();
    EXPECT_EQ(f.tData.recordCount(), 1);
    f.btnClear->click();
    EXPECT_EQ(f.tData.recordCount(), 0);
    f.close();
}

TEST_F(CardListTest, ManualOperationsServeEachChosenCardOnce) {
    TfmQuaxelCards& f = open();
    f.edtSurName->setText("*");
    f.btnFind->click();
    f.btnAddAll->click();
    ASSERT_EQ(f.tData.recordCount(), 3);
    // The card in the middle is refused, so the test can tell whether the run goes on with the
    // card after it.
    peer->refuseCard(2);
    f.tData.first();
    app().responder().whenShown("frmQuaxelCardsManualOper").action([](Form& d) {
        auto& m = dynamic_cast<TfrmQuaxelCardsManualOper&>(d);
        EXPECT_EQ(m.caption(), "Кваксел. Бонус. Ручное начисление");
        EXPECT_EQ(m.lblKindOper->caption(), "Клиентам будет начислен бонус");
        m.edtSumma->setText("25");
        m.btnOk->click();
    });
    f.btnMakeManualOper->click();
    // A refusal leaves that card at 0 and does not stop the others: cards 1 and 3 are served.
    EXPECT_EQ(states(f), (std::vector<int>{1, 0, 1}));
    ASSERT_EQ(peer->manualOperations().size(), 2u);
    EXPECT_EQ(BsField(peer->manualOperations()[0], "SUMMABONUS").toMoney(), Currency(25));
    // Card 3 is of a discount programme: its sum is a purchase sum.
    EXPECT_EQ(BsField(peer->manualOperations()[1], "SUMMAPURCHASES").toMoney(), Currency(25));
    EXPECT_EQ(BsField(peer->manualOperations()[1], "SUMMABONUS").toMoney(), Currency());
    // The card starts with 500, and the operation adds 25.
    EXPECT_EQ(BsField(peer->card(1), "BP_SummaBonus").toMoney(), Currency(525));
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Операция по карте не принята"), 1);
    // Again: only the card left unserved is tried.
    app().responder().whenShown("frmQuaxelCardsManualOper").action([](Form& d) {
        dynamic_cast<TfrmQuaxelCardsManualOper&>(d).btnOk->click();
    });
    const size_t before = peer->requests("/ManualOper.Apply").size();
    f.btnMakeManualOper->click();
    // The two served cards are skipped, so the second run sends one request instead of three.
    EXPECT_EQ(peer->requests("/ManualOper.Apply").size(), before + 1);
    f.close();
}

TEST_F(CardListTest, SmsGoesToValidNumbersAndSaysWhichFailed) {
    peer->addCard({{"CODE", Variant(std::string("1004"))}, {"SURNAME", Variant(std::string("Без"))},
                   {"PHONE", Variant(std::string("12-34"))}});
    TfmQuaxelCards& f = open();
    f.edtSurName->setText("*");
    f.btnFind->click();
    f.btnAddAll->click();
    // Only three of them: 1001, 1002 and the one with the bad number.
    f.tData.first();
    f.tData.next();
    // Two steps from the first row lead to the third, card 1003, which is then removed; the card
    // with the bad number stays as the last of the three.
    f.tData.next();
    f.btnDel->click();
    ASSERT_EQ(f.tData.recordCount(), 3);
    f.btnSendSMS->click();
    TfrmSendSMS* sms = f.SmsForm();
    ASSERT_TRUE(sms && sms->visible());
    EXPECT_EQ(sms->caption(), "Отправка SMS");
    EXPECT_EQ(sms->lblClientCount->caption(), "3 сообщений");
    sms->memSMS->setText("Скидки");
    // Letters are counted, not bytes: the six Cyrillic letters take twelve bytes in UTF-8.
    EXPECT_EQ(sms->lblChars->caption(), "Знаков: 6");
    sms->btnSend->click();
    // Three messages were announced but two requests sent: the number 12-34 is rejected before the
    // gateway and listed with code 0.
    EXPECT_EQ(gateway.requests().size(), 2u);
    EXPECT_TRUE(sms->layErrors->visible());
    EXPECT_EQ(sms->memErrors->text(),
              "Карта: \"1004\". Телефон: \"12-34. Код ошибки: 0 Текст ошибки: Неправильный номер телефона");
    EXPECT_EQ(states(f), (std::vector<int>{1, 1, 0}));
    // In one package refused by the gateway: no card is marked.
    f.btnClear->click();
    f.tCard.first();
    f.btnAdd->click();
    gatewayAnswer = "{\"error\": \"no money\", \"error_code\": 3}";
    f.btnSendSMS->click();
    // The window got from SmsForm() earlier is used again here, so the pointer must still be good
    // after the second btnSendSMS.
    sms->chbSendInpacket->setChecked(true);
    sms->btnSend->click();
    // A package succeeds or fails as a whole. The error line therefore names the package and not a
    // card, and carries the gateway's own code, 3.
    EXPECT_EQ(states(f), (std::vector<int>{0}));
    EXPECT_EQ(sms->memErrors->text(), "Пакет.  Код ошибки: 3 Текст ошибки: no money");
    sms->close();
    f.close();
}

// A manual operation whose answer was lost after the server booked it is
// reported as not done, and the card stays unserved; run again, it is the
// same request, which the server answers with its first booking: the card
// gets its bonus once. A new operation on the card later is one more.
TEST_F(CardListTest, AManualOperationRunAgainAfterALostAnswerIsBookedOnce) {
    TfmQuaxelCards& f = open();
    f.edtCardCode->setText("1001");
    f.btnFind->click();
    f.btnAdd->click();
    ASSERT_EQ(f.tData.recordCount(), 1);
    // The dialog's response is arranged anew for each run, with the same sum. The same card and
    // sum are what make the second run a repeat of the first.
    auto run = [&] {
        app().responder().whenShown("frmQuaxelCardsManualOper").action([](Form& d) {
            auto& m = dynamic_cast<TfrmQuaxelCardsManualOper&>(d);
            m.edtSumma->setText("100");
            m.btnOk->click();
        });
        f.btnMakeManualOper->click();
    };
    peer->injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/ManualOper.Apply");
    run();
    // The card counts as unserved because no answer came, while the server has already booked the
    // operation, as the count of 1 below shows.
    EXPECT_EQ(states(f), std::vector<int>{0});
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind("Нет ответа от сервера бонусной системы", 0), 0u) << boxes.back();
    EXPECT_NE(boxes.back().find("дважды она не будет выполнена"), std::string::npos) << boxes.back();
    EXPECT_EQ(peer->manualOperations().size(), 1u);
    run();
    EXPECT_EQ(states(f), std::vector<int>{1});
    EXPECT_EQ(peer->manualOperations().size(), 1u);
    EXPECT_EQ(BsField(peer->card(1), "BP_SummaBonus").toMoney(), Currency(600));
    const std::vector<TBsRequest> sent = peer->requests("/ManualOper.Apply");
    // Two requests in the first run, as both answers were lost, and one in the second. The first
    // and the last carry the same id, by which the server knows the repeat.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].RequestId, sent[2].RequestId);
    // The id contains the card, 1, and the sum, 100.0000. What follows the last colon is not fixed
    // here.
    EXPECT_EQ(sent[0].RequestId.rfind("M:0:1:100.0000:0.0000:", 0), 0u) << sent[0].RequestId;
    // The workstation's own record of the request: one row, state 1, nothing in HOLDS. COALESCE is
    // needed because joining a Null with || would make the whole answer Null.
    EXPECT_EQ(value("SELECT COUNT(*) || ':' || MIN(STATE) || ':' || COALESCE(MIN(HOLDS), '-') FROM BONUS_REQUESTS "
                    "WHERE BOOKS = 'M:0:1:100.0000:0.0000'")
                  .asString(),
              "1:1:-");
    // Served: the card is skipped; added again, it gets a new operation.
    f.btnClear->click();
    f.btnAdd->click();
    run();
    EXPECT_EQ(peer->manualOperations().size(), 2u);
    // 500 at the start, 100 from the operation that was repeated and 100 from the new one. A
    // double booking would have given 800.
    EXPECT_EQ(BsField(peer->card(1), "BP_SummaBonus").toMoney(), Currency(700));
    f.close();
}

TEST_F(CardListTest, WithoutTheExportRightBothSaveButtonsAreOff) {
    // The section stays open but two of its four rights, 24 and 32, are gone. The buttons for
    // export and e-mail follow them, while SMS stays available.
    user.Rights.SetText("3=,8007,\r\n8007=,31,33,\r\n");
    TfmQuaxelCards& f = open();
    EXPECT_FALSE(f.btnExport->enabled());
    EXPECT_FALSE(f.btnExportData->enabled());
    EXPECT_TRUE(f.btnSendSMS->enabled());
    EXPECT_FALSE(f.btnSendEMAIL->enabled());
    f.close();
}

TEST_F(CardListTest, TheSmsCommandRunsUnattendedAndFailsOnARefusal) {
    const qx::modules::Process* p = qx::modules::FindProcess("BONUSSMS");
    ASSERT_TRUE(p);
    std::vector<std::string> protocol;
    // The words are the command, the card ids and the text. No window takes part; two ids make two
    // requests to the gateway.
    EXPECT_TRUE(RunProcessFromWords(*p, {"BONUSSMS", "1,2", "Привет"}, protocol, user)) << protocol.back();
    EXPECT_EQ(gateway.requests().size(), 2u);
    gatewayAnswer = "{\"error\": \"blocked\", \"error_code\": 7}";
    // Emptied so that the search below sees the lines of the second run alone.
    protocol.clear();
    EXPECT_FALSE(RunProcessFromWords(*p, {"BONUSSMS", "1", "Привет"}, protocol, user));
    bool said = false;
    // The gateway's reason must stand somewhere in the protocol; its place among the lines is left
    // open.
    for (const std::string& l : protocol) said = said || l.find("Текст ошибки: blocked") != std::string::npos;
    EXPECT_TRUE(said);
}

} // namespace
