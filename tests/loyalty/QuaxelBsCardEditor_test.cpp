// The card editor: its texts and rules, and the window opened from section
// 369 finding, creating, editing and replacing cards on the bonus server
// the test starts.

#include "loyalty/QuaxelBsCardEditor.h"

#include "LoyaltyFixture.h"
#include "core/data/AppExceptionHandler.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "shell/SectionDispatcher.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TEST(GetBsErrorText, SaysUniqueKeysOfCardsPlainly) {
    const std::string unq1 = "violation of PRIMARY or UNIQUE KEY constraint \"UNQ1_BONUS_CARDS\" on table \"BONUS_CARDS\"";
    struct Case {
        std::string message, native, text;
    };
    // The constraint name chooses the text, and it is searched in the native message as well: the
    // second case has it there alone. An unknown constraint keeps its name in a general sentence.
    // The native text is added in brackets when it differs from the message, so "Нет связи" with
    // "timeout" gets a second line, the same text twice does not, and an empty native text leaves
    // "()".
    const std::vector<Case> cases = {
        {unq1, unq1, "Карта с таким кодом уже существует"},
        {"Ошибка", "violation of PRIMARY or UNIQUE KEY constraint \"UNQ2_BONUS_CARDS\"",
         "Карта с таким штрихкодом уже существует"},
        {"violation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"X\"", "",
         "Нарушение условия уникальности. \"PK_X\" в таблице \"X\"\n()"},
        {"Нет связи", "Нет связи", "Нет связи"},
        {"Нет связи", "timeout", "Нет связи\n(timeout)"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetBsErrorText(c.message, c.native), c.text) << c.message;
}

TEST(CardEditorTexts, FullNameAndCheckLists) {
    // The parts are trimmed and empty ones skipped, so a missing first name does not leave two
    // spaces in the middle.
    EXPECT_EQ(BuildFullNameText(" Иванов ", "", " Иванович"), "Иванов Иванович");
    EXPECT_EQ(BuildFullNameText("", "", ""), "");
    // Joined with spaces the parts would take 200 + 1 + 200 + 1 + 1 = 403 characters; the result
    // is cut at 300.
    EXPECT_EQ(Utf8Length(BuildFullNameText(std::string(200, 'a'), std::string(200, 'b'), "c")), 300);
    TBsCheckList list;
    list.SetItems("Список", {"один", "два", "три"});
    // The text holds item numbers counted from 1, with a comma after each one, the last included.
    SetCheckListFromText(list, "1,3,");
    EXPECT_EQ(GetCheckListText(list), "1,3,");
    // Setting a text replaces the marks made before: 1 and 3 are gone. The 9 is beyond the three
    // items and x is no number; both are passed over without an error, and 2 is kept.
    SetCheckListFromText(list, "2,9,x");
    EXPECT_EQ(GetCheckListText(list), "2,");
    SetCheckListFromText(list, "");
    EXPECT_EQ(GetCheckListText(list), "");
}

class CardEditorTest : public LoyaltyFixture {
protected:
    void SetUp() override {
        LoyaltyFixture::SetUp();
        // The 1 and 2 after the section are what allows new cards, editing and replacing; the last
        // test leaves them out and finds all three disabled.
        user.Rights.SetText("369=,1,2,\r\n");
        RegisterModuleSectionOpeners();
    }
    // Section 369 as the menu opens it.
    TfmQuaxelBsCardEditor& open() {
        // The section is resolved and its opener run by name, which is why SetUp registers the
        // openers first. The window is then found among the application's forms.
        const TSectionTarget t =
            ResolveSection(369, "Бонусные карты", "itemQuaxelBonusCards", TSectionModules{}, TSectionLookups{});
        EXPECT_EQ(t.Opener, "ShowBonusCardEditor");
        EXPECT_TRUE(RunSectionOpener(t.Request));
        auto* f = dynamic_cast<TfmQuaxelBsCardEditor*>(app().findForm("fmQuaxelBsCardEditor"));
        EXPECT_TRUE(f);
        EXPECT_TRUE(f->visible());
        return *f;
    }
    // Runs an action and gives back the text of its EQxBsError, or an empty string if nothing was
    // thrown. A comparison with the expected text thus fails on a missing refusal as well as on a
    // wrong one, and any other exception type passes through and fails the test.
    static std::string refusal(const std::function<void()>& act) {
        try {
            act();
        } catch (const EQxBsError& e) {
            return e.what();
        }
        return {};
    }
    static void findByCode(TfmQuaxelBsCardEditor& f, const std::string& code) {
        // The page comes first: the search commands follow the active page, and on the name page
        // the search by code is disabled.
        f.pgFind->setActivePage(f.tsFindByCode);
        f.edFindCode->setText(code);
        f.actDoFindCardByCodeExecute();
    }
};

TEST_F(CardEditorTest, SearchesRefuseEmptyDataAndShowWhatTheyFound) {
    TfmQuaxelBsCardEditor& f = open();
    EXPECT_EQ(f.caption(), "Редактор карт Нет данных для показа");
    EXPECT_TRUE(f.CanCreateCard && f.CanEditCard && f.CanChangeCode);
    // Blanks and the reader's marks ; and ? do not count as a code, so the search is refused and
    // no request reaches the server.
    f.edFindCode->setText(" ; ? ");
    EXPECT_EQ(refusal([&] { f.actDoFindCardByCodeExecute(); }), "Не указан код карты для поиска");
    EXPECT_TRUE(peer->paths().empty());
    f.pgFind->setActivePage(f.tsFindByName);
    // The search shortcut moves with the page: it now belongs to the search by name, and the other
    // search is off so that the two do not compete for it.
    EXPECT_EQ(f.FindShortCutOwner(), "actDoFindCardByName");
    EXPECT_FALSE(f.FindByCodeEnabled());
    // Wildcards alone would match all holders, so "*" and "%" are treated as no data, the same as
    // empty fields.
    f.edFindSurName->setText("*");
    f.edFindFirstName->setText("%");
    EXPECT_EQ(refusal([&] { f.actDoFindCardByNameExecute(); }), "Не указаны данные для поиска.");
    f.edFindSurName->setText("Нет");
    f.edFindFirstName->setText("");
    EXPECT_EQ(refusal([&] { f.actDoFindCardByNameExecute(); }), "Не найдено ни одной карты с владельцем Нет");
    // Three cards by a fragment of the surname: the list and the count.
    f.edFindSurName->setText("*о*");
    f.actDoFindCardByNameExecute();
    std::string codes;
    // Walking through the records moves the current one to the end. The next line goes back to the
    // first, because the window's caption names the current card.
    for (f.CardData.first(); !f.CardData.eof(); f.CardData.next()) codes += f.CardData["CODE"].asString() + ";";
    f.CardData.first();
    EXPECT_EQ(codes, "1001;1002;1003;");
    EXPECT_EQ(f.ViewMode(), 3);
    EXPECT_TRUE(f.paList->visible());
    EXPECT_EQ(f.caption(), "Редактор карт Карта №1001 (из 3 найденных карт)");
    // By code: one card with its holder.
    findByCode(f, "1002");
    // Mode 2 is a single card, where the list panel is hidden; the search by name above ended in
    // mode 3 with the list shown.
    EXPECT_EQ(f.ViewMode(), 2);
    EXPECT_FALSE(f.paList->visible());
    EXPECT_EQ(f.caption(), "Редактор карт Карта №1002");
    EXPECT_EQ(f.edCSurName->text(), "Петрова");
    EXPECT_EQ(f.CardData["NAME"].asString(), "Петрова Мария Сергеевна");
    EXPECT_EQ(f.edCCARDSTATE->text(), "Активирована");
    f.close();
}

TEST_F(CardEditorTest, ANewCardIsSavedOnceAndFoundAgain) {
    TfmQuaxelBsCardEditor& f = open();
    f.pressKey(vk::F5);
    EXPECT_EQ(f.ViewMode(), 4);
    EXPECT_EQ(f.caption(), "Новая карточка");
    EXPECT_TRUE(f.edCBarCode->visible());
    EXPECT_EQ(refusal([&] { f.actSaveExecute(); }), "Поле \"Код\" не заполнено.");
    // A refused save leaves the record in Insert, so what was typed is kept and can be corrected.
    EXPECT_EQ(f.CardData.state(), qx::db::DataSetState::Insert);
    // Closing while the card is entered is refused.
    f.close();
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(boxes.back(),
              "Невозможно закрыть окно пока карта находится в режиме редактирования.\nСохраните либо отмените изменения.");
    // Code 1001 already belongs to a card on the server. The bar code is a new one, so the refusal
    // can be about the code alone.
    f.CardData["CODE"].setAsString("1001");
    f.CardData["BARCODE"].setAsString("2999");
    // The text is the one GetBsErrorText makes of a broken unique key on the card code.
    EXPECT_EQ(refusal([&] { f.actSaveExecute(); }), "Карта с таким кодом уже существует");
    EXPECT_EQ(f.CardData.state(), qx::db::DataSetState::Insert);
    f.CardData["CODE"].setAsString("5005");
    f.CardData["SURNAME"].setAsString("Кузнецов");
    f.CardData["FIRSTNAME"].setAsString("Олег");
    // The marks are set by index from 0 but stored by number from 1: items 0 and 2 reach the
    // server as "1,3,".
    f.chlbFAVORITEMESSAGES->SetChecked(0, true);
    f.chlbFAVORITEMESSAGES->SetChecked(2, true);
    // The answer lost: the save stays open, and saving again sends the same card.
    peer->injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/CardEditor.ApplyInsert");
    // The beginning of the message is compared, and the record must still be open for the next
    // attempt.
    EXPECT_EQ(refusal([&] { f.actSaveExecute(); }).rfind("Нет ответа от сервера бонусной системы", 0), 0u);
    EXPECT_EQ(f.CardData.state(), qx::db::DataSetState::Insert);
    f.pressKey(vk::F2);
    EXPECT_EQ(f.CardData.state(), qx::db::DataSetState::Browse);
    // Several requests went out, yet the server applied one insert: a repeated save is recognised
    // and does not create a second card.
    EXPECT_EQ(peer->applied("/CardEditor.ApplyInsert"), 1);
    EXPECT_EQ(f.ViewMode(), 2);
    EXPECT_EQ(f.CardData["NAME"].asString(), "Кузнецов Олег");
    // The id comes from the server, after the three cards it started with.
    EXPECT_GT(f.CardData["ID"].asInteger(), 3);
    const TBsRecord saved = peer->card(peer->cardIdByCode("5005"));
    // Read from the server's own record, not from the window, so this shows what was really
    // stored.
    EXPECT_EQ(BsField(saved, "FAVORITEMESSAGES").toString(), "1,3,");
    findByCode(f, "5005");
    EXPECT_EQ(f.edCSurName->text(), "Кузнецов");
    EXPECT_EQ(GetCheckListText(*f.chlbFAVORITEMESSAGES), "1,3,");
    f.close();
}

TEST_F(CardEditorTest, StatesDecideWhatMayBeEditedAndReplaced) {
    // State 2 is a closed card and state 3 a replaced one. Both are added before the window opens,
    // and each is refused a different action.
    peer->addCard({{"CODE", Variant(std::string("7002"))}, {"BARCODE", Variant(std::string("72"))},
                   {"SURNAME", Variant(std::string("Закрытая"))}, {"CARDSTATE", Variant(2)}});
    peer->addCard({{"CODE", Variant(std::string("7003"))}, {"BARCODE", Variant(std::string("73"))},
                   {"SURNAME", Variant(std::string("Замененная"))}, {"CARDSTATE", Variant(3)}});
    TfmQuaxelBsCardEditor& f = open();
    findByCode(f, "7002");
    EXPECT_EQ(refusal([&] { f.actEditExecute(); }),
              "Карта находится в статусе \"Закрыта\" и не может быть отредактирована.\nКаты можно редактировать "
              "только в статусах \"Активна\", \"Заведена\"");
    // The refusal comes before the record is opened for editing, so there is nothing to cancel
    // afterwards.
    EXPECT_EQ(f.CardData.state(), qx::db::DataSetState::Browse);
    findByCode(f, "7003");
    EXPECT_EQ(refusal([&] { f.actChangeCodeExecute(); }),
              "Карта находится в статусе \"Заменена\" и не может быть заменена.");
    // The replaced card may not be replaced again, but it does open for editing, in mode 5.
    f.pressKey(vk::F4);
    EXPECT_EQ(f.ViewMode(), 5);
    EXPECT_EQ(f.caption(), "Редактор карт Карта №7003 - редактирование");
    f.CardData["PHONE"].setAsString("89005556677");
    f.pressKey(vk::F2);
    // Saved: the server's state is shown.
    EXPECT_EQ(f.CardData["CARDSTATE"].asInteger(), 1);
    EXPECT_EQ(BsField(peer->card(peer->cardIdByCode("7003")), "PHONE").toString(), "89005556677");
    // Replacing: the same code is refused before the server, a new one taken.
    findByCode(f, "1001");
    // One showing of the dialog goes through two refusals and a success: a refusal leaves it open
    // with the field ready for another code.
    app().responder().whenShown("fmQuaxelBsCardChangeCode").action([&](Form& d) {
        auto& c = dynamic_cast<TfmQuaxelBsCardChangeCode&>(d);
        EXPECT_EQ(c.lbCurrentCode->caption(), "Код старой карты \"1001\"");
        c.edCode->setText("");
        EXPECT_EQ(refusal([&] { c.actOkExecute(); }), "Не указан новый код карты");
        // The blanks around the code are trimmed before it is compared; otherwise " 1001 " would
        // pass for a new code.
        c.edCode->setText(" 1001 ");
        EXPECT_EQ(refusal([&] { c.actOkExecute(); }), "Новый код совпадает с текущим кодом карты");
        c.edCode->setText("1001-N");
        c.actOkExecute();
    });
    // Counted before the dialog, so that the two refused codes would show up as extra requests if
    // they reached the server.
    const size_t before = peer->paths().size();
    f.pressKey(vk::F9);
    EXPECT_EQ(peer->paths().size(), before + 2);  // ChangeCard, then the card read again
    EXPECT_EQ(f.CardData["CODE"].asString(), "1001-N");
    EXPECT_EQ(f.caption(), "Редактор карт Карта №1001-N");
    f.close();
}

TEST_F(CardEditorTest, AServerWithoutTheMainCardHidesItAndStillSaves) {
    // The fields are dropped before the window opens and reads a card, so it meets a server that
    // does not know them.
    peer->dropCardField("CODEMAINCARD");
    peer->dropCardField("EDUCATIONORGNAME");
    TfmQuaxelBsCardEditor& f = open();
    findByCode(f, "1001");
    // Each part of the window goes with its own missing field: the main card's line with
    // CODEMAINCARD, the questionnaire with EDUCATIONORGNAME.
    EXPECT_FALSE(f.layCardMainCode->visible());
    EXPECT_FALSE(f.layAnketa->visible());
    // No user-defined tables of the questionnaire here: no pickers.
    EXPECT_FALSE(f.layFAVORITESUBJECTS->visible());
    EXPECT_FALSE(f.layFAVORITESTORES->visible());
    f.actEditExecute();
    f.CardData["NOTE"].setAsString("постоянный");
    f.actSaveExecute();
    const TBsRequest sent = peer->requests("/CardEditor.ApplyUpdate").back();
    // A field the server did not send must not come back in the update. FAVORITEMESSAGES stays out
    // as well, although it is not among the fields dropped above.
    EXPECT_FALSE(BsHasField(sent.Records.at(0), "CODEMAINCARD"));
    EXPECT_FALSE(BsHasField(sent.Records.at(0), "FAVORITEMESSAGES"));
    EXPECT_EQ(BsField(sent.Records.at(0), "NOTE").toString(), "постоянный");
    f.close();
}

TEST_F(CardEditorTest, WithoutTheRightsItOffersNeitherNewCardsNorEditing) {
    // The section itself is still granted, so the window opens and finds cards; what is missing
    // are the rights within it.
    user.Rights.SetText("369=,\r\n");
    TfmQuaxelBsCardEditor& f = open();
    findByCode(f, "1001");
    EXPECT_FALSE(f.NewCardEnabled());
    EXPECT_FALSE(f.EditEnabled());
    EXPECT_FALSE(f.ChangeCodeEnabled());
    f.pressKey(vk::F5);
    // F5 leaves the found card on display: the key obeys the same right as the disabled command
    // and cannot get round it.
    EXPECT_EQ(f.ViewMode(), 2);
    f.close();
}

} // namespace
