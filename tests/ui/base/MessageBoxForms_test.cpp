#include "ui/base/MessageBoxForms.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qx::ui;

namespace {

// Headless runs: the form model's responder answers every box.
class MessageBoxFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        InstallMessageBoxForms();
    }
    void TearDown() override {
        UninstallMessageBoxForms();
        app().reset();
    }
    Responder& responder() { return app().responder(); }
};

TEST_F(MessageBoxFormsTest, AQueuedAnswerReachesTheCaller) {
    responder().answerBox(3);
    EXPECT_EQ(AnyDialog("Выбор", "Что делать?", "Да,Нет,Отмена"), 3);
    responder().answerBoxWith("Да");
    EXPECT_TRUE(AskQuestion("Удаление", "Удалить запись?"));
    responder().answerBoxWith("Все");
    EXPECT_EQ(ShowQuestOneAllCancel("Для всех?"), 8);
    EXPECT_EQ(responder().log().front(), "Выбор: Что делать?");
}

TEST_F(MessageBoxFormsTest, AnUnansweredBoxInATestIsAnError) {
    EXPECT_THROW(ShowInfo("Никто не ответит"), UnansweredError);
}

TEST_F(MessageBoxFormsTest, TheUnattendedModeLogsTheTextAndTakesTheDefault) {
    std::vector<std::string> protocol;
    app().setMode(InteractionMode::Unattended);
    app().setProtocol([&](const std::string& line) { protocol.push_back(line); });
    EXPECT_EQ(AnyDialog("Выбор", "Дальше?", "Да,!Нет"), 2);
    EXPECT_FALSE(AskQuestion("Удаление", "Удалить запись?"));
    EXPECT_EQ(ShowError("Нет связи"), 1);
    EXPECT_EQ(AnyDialog("Выбор", "Без кнопок", ""), -1);
    ASSERT_EQ(protocol.size(), 4u);
    EXPECT_EQ(protocol[0], "Выбор: Дальше? [Нет]");
    EXPECT_EQ(protocol[1], "Удаление: Удалить запись? [Нет]");
    EXPECT_NE(protocol[2].find("Нет связи"), std::string::npos);
}

TEST_F(MessageBoxFormsTest, ABoxFromABackgroundWorkerGetsItsDefaultWithoutAWindow) {
    int answer = 0;
    testing::internal::CaptureStderr();
    std::thread worker([&] { answer = AnyDialog("Обмен", "Повторить?", "Да,!Нет"); });
    worker.join();
    const std::string protocol = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(responder().log().empty());
    EXPECT_NE(protocol.find("Обмен: Повторить?"), std::string::npos);
}

TEST_F(MessageBoxFormsTest, TheModelsOwnBoxesBecomeTheProgramsBoxes) {
    MessageBoxRequest box;
    box.kind = BoxKind::Question;
    box.caption = "Сохранение";
    box.text = "Сохранить?";
    box.buttons = {{"Да", mr::Yes, false}, {"Нет", mr::No, true}};
    box.defaultButton = 0;
    const MessageRequest r = FromModelBox(box);
    EXPECT_EQ(r.form, MessageBoxForm::AnyDialog);
    EXPECT_EQ(r.cancelButton, 1);
    responder().whenShown("TfrmQuest").key(vk::Escape);
    EXPECT_EQ(app().OnShowBox(box), mr::No);
}

} // namespace
