#include "ui/base/DeadLockMessageForm.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class DeadLockMessageFormTest : public ::testing::Test {
protected:
    void SetUp() override { app().reset(); }
    void TearDown() override { app().reset(); }
};

TEST_F(DeadLockMessageFormTest, TheButtonsDriveTheWindowModel) {
    TfrmDeadLockMessage model;
    int retries = 0;
    model.RetryHandler = [&] {
        ++retries;
        model.SetAttempt(2);
    };
    model.Show();
    auto form = makeForm<TDeadLockMessageForm>(nullptr, model);
    form->show();
    EXPECT_EQ(form->caption(), "Конфликт блокировки");
    EXPECT_EQ(form->lblAttempt->caption(), TfrmDeadLockMessage::AttemptCaption(1));
    EXPECT_EQ(form->activeControl(), form->btnRetry);

    form->pressKey(vk::Return);  // "Повторить"
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(form->lblAttempt->caption(), TfrmDeadLockMessage::AttemptCaption(2));
    EXPECT_FALSE(DeadLockStopWaiting);

    form->pressKey(vk::Escape);  // "Отмена"
    EXPECT_TRUE(DeadLockStopWaiting);
    EXPECT_FALSE(model.Visible);
}

TEST_F(DeadLockMessageFormTest, ClosingTheWindowGivesUpWaiting) {
    TfrmDeadLockMessage model;
    model.Show();
    auto form = makeForm<TDeadLockMessageForm>(nullptr, model);
    form->show();
    form->close();
    EXPECT_TRUE(DeadLockStopWaiting);
}

} // namespace
