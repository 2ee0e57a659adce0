#include "ui/base/VirtualNumKeyboard.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class NumKeyBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        form = app().createForm<Form>("frmCash");
        edit = form->add<Edit>("edtQty");
        edit->setBounds(0, 0, 100, 21);
        pad = form->make<TNumKeyBoard>("pad");
        pad->setParent(form);
        form->show();
        edit->setFocus();
    }
    void TearDown() override { app().reset(); }
    Form* form = nullptr;
    Edit* edit = nullptr;
    TNumKeyBoard* pad = nullptr;
};

TEST_F(NumKeyBoardTest, KeysTypeIntoTheFocusedEditWhichKeepsTheFocus) {
    pad->btn_1->click();
    pad->btn_2->click();
    pad->btn_point->click();
    pad->btn_5->click();
    EXPECT_EQ(edit->text(), "12.5");
    pad->btn_backspace->click();
    EXPECT_EQ(edit->text(), "12.");
    EXPECT_TRUE(edit->focused());
    EXPECT_FALSE(pad->btn_1->canFocus());
}

TEST_F(NumKeyBoardTest, DoubleZeroTypesTwoZerosWithoutAHandler) {
    pad->btn_7->click();
    pad->btn_00->click();
    EXPECT_EQ(edit->text(), "700");
}

TEST_F(NumKeyBoardTest, WithAHandlerDoubleZeroPlusAndMinusOnlyRaiseIt) {
    std::vector<std::string> pressed;
    pad->OnBtnClick = [&](Component* sender) { pressed.push_back(sender->name()); };
    pad->btn_00->click();
    pad->btn_plus->mouseDown();
    pad->btn_minus->mouseDown();
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(pressed, (std::vector<std::string>{"btn_00", "btn_plus", "btn_minus"}));
}

TEST_F(NumKeyBoardTest, PlusAndMinusActWhenPressedNotWhenClicked) {
    int raised = 0;
    pad->OnBtnClick = [&](Component*) { ++raised; };
    EXPECT_TRUE(pad->btn_plus->actsOnPress());
    EXPECT_FALSE(pad->btn_7->actsOnPress());
    pad->btn_plus->click();  // the release of a press that has acted already
    pad->btn_minus->click();
    EXPECT_EQ(raised, 0);
    pad->btn_plus->mouseDown();
    EXPECT_EQ(raised, 1);
}

TEST_F(NumKeyBoardTest, PlusAndMinusTypeNothingWithoutAHandler) {
    pad->btn_plus->mouseDown();
    pad->btn_minus->mouseDown();
    pad->btn_plus->click();
    EXPECT_EQ(edit->text(), "");
}

} // namespace
