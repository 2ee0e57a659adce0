/*
 * Runs the real message box windows and checks which number or bool comes back for a key press, a
 * click or a closed window. The fixture installs RunMessageBoxForm as the message handler. The
 * tests queue keys or actions under a window name on the app's responder before the call that
 * opens that window, because the call returns once the box is answered. YesByDefault,
 * MessageFontSize and the handler are globals, so TearDown puts them back.
 */
#include "ui/base/MsgQuest.h"

#include "ui/base/MessageBoxForms.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// The box windows themselves, answered by scripted keys as a person would.
class MsgQuestTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        // SetMessageHandler hands back the handler it replaces; it is kept so that TearDown can
        // restore it for later tests.
        previous = SetMessageHandler(RunMessageBoxForm);
    }
    void TearDown() override {
        SetMessageHandler(previous);
        YesByDefault = false;
        MessageFontSize = 0;
        app().reset();
    }
    Responder& responder() { return app().responder(); }
    MessageHandler previous;
};

// A leading ! marks the button that has the focus and answers Enter, a leading ? the one that
// answers Esc. The name in brackets picks the glyph, as bkOk gives CSBBOK, and neither mark nor
// bracket reaches the caption.
constexpr const char* kThree = "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)";

TEST_F(MsgQuestTest, AnyDialogShowsItsButtonsAndEscEnterAndTheCloseBoxAnswer) {
    std::vector<std::string> captions, glyphs;
    std::string focused;
    responder().whenShown("TfrmQuest").action([&](Form& f) {
        for (int i = 1; i <= 3; ++i) {
            auto* b = dynamic_cast<Button*>(f.findControl("B_" + std::to_string(i)));
            // ASSERT in a lambda leaves just the lambda, so the test goes on and the later
            // comparisons still run.
            ASSERT_NE(b, nullptr);
            captions.push_back(b->caption());
            glyphs.push_back(b->glyph());
        }
        focused = f.activeControl() ? f.activeControl()->name() : "";
        EXPECT_EQ(f.caption(), "Выбор");
    }).key(vk::Escape);
    EXPECT_EQ(AnyDialog("Выбор", "Что делать?", kThree), 3);
    EXPECT_EQ(captions, (std::vector<std::string>{"Да", "Нет", "Отмена"}));
    EXPECT_EQ(glyphs, (std::vector<std::string>{"CSBBOK", "CSBBCLOSE", "CSBBCANCEL"}));
    EXPECT_EQ(focused, "B_1");

    responder().whenShown("TfrmQuest").key(vk::Return);
    EXPECT_EQ(AnyDialog("Выбор", "Что делать?", kThree), 1);

    // Right moves the focus from B_1 to B_2, so Enter answers 2 although the ! stands on button 1.
    responder().whenShown("TfrmQuest").key(vk::Right).key(vk::Return);
    EXPECT_EQ(AnyDialog("Выбор", "Что делать?", kThree), 2);

    // Closing the window is no button's answer: it gives -1, not the 3 of the cancel button.
    responder().whenShown("TfrmQuest").action([](Form& f) { f.close(); });
    EXPECT_EQ(AnyDialog("Выбор", "Что делать?", kThree), -1);
}

TEST_F(MsgQuestTest, OneButtonCanBeBothTheDefaultAndTheCancelButton) {
    const char* buttons = "Снять блокировку(bkOk),!?Отмена(bkCancel)";
    responder().whenShown("TfrmQuest").key(vk::Return);
    EXPECT_EQ(AnyDialog("Блокировка", "Запись занята", buttons), 2);
    responder().whenShown("TfrmQuest").key(vk::Escape);
    EXPECT_EQ(AnyDialog("Блокировка", "Запись занята", buttons), 2);
}

TEST_F(MsgQuestTest, EnterOnAFreshQuestionAnswersNoUnlessYesIsTheDefault) {
    responder().whenShown("TfrmQuest").key(vk::Return);
    EXPECT_FALSE(AskQuestion("Удаление", "Удалить запись?"));
    YesByDefault = true;
    responder().whenShown("TfrmQuest").key(vk::Return);
    EXPECT_TRUE(AskQuestion("Удаление", "Удалить запись?"));
}

TEST_F(MsgQuestTest, QuestionBoxesReturnTheirModalResults) {
    responder().whenShown("TfrmQuest").key(vk::Return);
    // Unlike AskQuestion, Enter confirms here while YesByDefault is false.
    EXPECT_EQ(ShowQuest("Продолжить?"), 1);
    responder().whenShown("TfrmQuest").key(vk::Escape);
    EXPECT_EQ(ShowQuest("Продолжить?"), 2);
    responder().whenShown("TfrmQuest").action([](Form& f) {
        EXPECT_TRUE(f.findControl("btn3")->visible());
        dynamic_cast<Button*>(f.findControl("btn3"))->click();
    });
    // 8 is the result that btn3 carries, not its position.
    EXPECT_EQ(ShowQuestOneAllCancel("Для всех?"), 8);
}

TEST_F(MsgQuestTest, LargeMessageFontMakesTheQuestionFontOneSmaller) {
    MessageFontSize = 14;
    int labelSize = 0;
    responder().whenShown("TfrmQuest").action([&](Form& f) {
        labelSize = f.findControl("msg")->font().size;
    }).key(vk::Return);
    ShowQuest("Продолжить?");
    EXPECT_EQ(labelSize, 13);
}

TEST_F(MsgQuestTest, MemoBoxesShowTheLinesAndNumberTheirButtons) {
    std::vector<std::string> shown;
    responder().whenShown("TfrmQuestMemo").action([&](Form& f) {
        shown = dynamic_cast<Memo*>(f.findControl("Memo"))->lines();
    }).key(vk::Escape);
    EXPECT_EQ(AnyDialogMemo("Проверка", {"строка 1", "строка 2"}, "!Исправить,?Оставить"), 2);
    EXPECT_EQ(shown, (std::vector<std::string>{"строка 1", "строка 2"}));

    responder().whenShown("TfrmQuestMemo").key(vk::Escape);
    EXPECT_EQ(ShowQuestMemo({"a", "b"}), 2);
    responder().whenShown("TfrmQuestMemo").key(vk::Return);
    EXPECT_EQ(ShowQuestOneAllCancelMemo({"a", "b"}), 1);
}

TEST_F(MsgQuestTest, AnyDialog2NumbersItsButtonsAsAnyDialog) {
    // The focus starts on button 2, marked !, and Tab moves it to 3 before Enter.
    responder().whenShown("TFormKart").key(vk::Tab).key(vk::Return);
    EXPECT_EQ(AnyDialog2("Выбор", "Что делать?", "Один,!Два,Три"), 3);
}

} // namespace
