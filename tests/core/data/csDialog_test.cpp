/*
 * Checks the message boxes without opening a window. A button list written as text is parsed into
 * numbered buttons, which travel with caption, text and icon in one MessageRequest to the
 * installed handler, whose return value becomes the box's result. With no handler set, the default
 * answer is returned and the box is written to the error stream.
 */
#include "core/data/csDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What is expected of one parsed button; its result is not listed because it follows from the
// position.
struct ParsedButton {
    std::string caption;
    std::string kind;
    std::string glyph;
};

struct ParseCase {
    const char* text;
    std::vector<ParsedButton> buttons;
    int defaultButton;  // index
    int cancelButton;   // index, -1 none
};

TEST(csDialogTest, ButtonTextParsesIntoNumberedButtons) {
    // Without "!" the first button is the default, without "?" there is no cancel button, and an
    // empty list gives -1 for both.
    const ParseCase cases[] = {
        {"!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)",
         {{"Да", "BKOK", "CSBBOK"}, {"Нет", "BKCLOSE", "CSBBCLOSE"}, {"Отмена", "BKCANCEL", "CSBBCANCEL"}},
         0,
         2},
        // One button both default and the one Esc presses.
        {"Снять блокировку(bkOk),!?Отмена(bkCancel)",
         {{"Снять блокировку", "BKOK", "CSBBOK"}, {"Отмена", "BKCANCEL", "CSBBCANCEL"}},
         1,
         1},
        // An item without a kind gets no glyph.
        {"!Все(bkOk),Отмеченные,?Отмена(bkCancel)",
         {{"Все", "BKOK", "CSBBOK"}, {"Отмеченные", "", ""}, {"Отмена", "BKCANCEL", "CSBBCANCEL"}},
         0,
         2},
        // ";" separates as "," does; blanks around the list go, blanks inside an item stay.
        {"  Да(bkYes);Нет (bkNo),  Может быть  ",
         {{"Да", "BKYES", "CSBBOK"}, {"Нет ", "BKNO", "CSBBCANCEL"}, {"  Может быть", "", ""}},
         0,
         -1},
        // Kinds ignore case; help, retry and unknown kinds get no glyph.
        {"Справка(BKHELP),Ещё(bkretry),Стоп(bkAbort),Что(bkWhatever)",
         {{"Справка", "BKHELP", ""}, {"Ещё", "BKRETRY", ""}, {"Стоп", "BKABORT", "CSBBCLOSE"}, {"Что", "BKWHATEVER", ""}},
         0,
         -1},
        // Empty items are skipped and do not count: the buttons stay 1, 2, 3.
        {",Один,,!Два;;Три,",
         {{"Один", "", ""}, {"Два", "", ""}, {"Три", "", ""}},
         1,
         -1},
        // An item that names only its kind shows the kind's caption; "?" before "!" is part of the caption.
        {"(bkOk),?!Нет",
         {{"Ok", "BKOK", "CSBBOK"}, {"!Нет", "", ""}},
         0,
         1},
        // The first "?" is the Esc button, the last "!" the default.
        {"!А,?Б,!?В", {{"А", "", ""}, {"Б", "", ""}, {"В", "", ""}}, 2, 1},
        {"", {}, -1, -1},
    };
    for (const ParseCase& c : cases) {
        const DialogButtons parsed = ParseDialogButtons(c.text);
        // The sizes must match before the loop, which indexes both lists with the same number.
        ASSERT_EQ(parsed.buttons.size(), c.buttons.size()) << c.text;
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            EXPECT_EQ(parsed.buttons[i].caption, c.buttons[i].caption) << c.text;
            EXPECT_EQ(parsed.buttons[i].kind, c.buttons[i].kind) << c.text;
            EXPECT_EQ(parsed.buttons[i].glyph, c.buttons[i].glyph) << c.text;
            // Results count from 1, while the default and cancel buttons are indexes from 0: in
            // the first case "Отмена" has index 2 and result 3.
            EXPECT_EQ(parsed.buttons[i].result, int(i) + 1) << c.text;
        }
        EXPECT_EQ(parsed.defaultButton, c.defaultButton) << c.text;
        EXPECT_EQ(parsed.cancelButton, c.cancelButton) << c.text;
    }
}

// One kind may have a picture in one window and none in another, so the form is part of the
// lookup.
TEST(csDialogTest, GlyphsDependOnTheWindow) {
    EXPECT_EQ(DialogButtonGlyph("bkNo", MessageBoxForm::AnyDialog), "CSBBCANCEL");
    EXPECT_EQ(DialogButtonGlyph("bkNo", MessageBoxForm::AnyDialog2), "");
    EXPECT_EQ(DialogButtonGlyph("bkAbort", MessageBoxForm::AnyDialog2), "");
    EXPECT_EQ(DialogButtonGlyph("bkClose", MessageBoxForm::AnyDialog2), "CSBBCLOSE");
    EXPECT_EQ(DialogButtonGlyph("bkOk", MessageBoxForm::AnyDialogMemo), "");
}

// Records each request and answers it in place of a user. Requests are kept by value, so a test
// can inspect them after the box call has returned.
class csDialogHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            asked.push_back(r);
            // Zero stands for "no answer chosen" and falls back to the request's own default; any
            // other value, including -1, is returned as it is.
            return answer ? answer : DefaultAnswer(r);
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        // YesByDefault is global, so it is put back to keep one test from changing the answers in
        // the next.
        YesByDefault = false;
    }
    MessageHandler previous;
    std::vector<MessageRequest> asked;
    int answer = 0;
};

TEST_F(csDialogHandlerTest, AnyDialogHandsTheWholeBoxToTheHandlerAndReturnsTheButtonNumber) {
    answer = 3;
    EXPECT_EQ(AnyDialog("Выбор", "Что делать?", "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)"), 3);
    ASSERT_EQ(asked.size(), 1u);
    const MessageRequest& r = asked[0];
    EXPECT_EQ(r.kind, MessageKind::Dialog);
    EXPECT_EQ(r.form, MessageBoxForm::AnyDialog);
    EXPECT_EQ(r.caption, "Выбор");
    EXPECT_EQ(r.text, "Что делать?");
    EXPECT_EQ(r.buttons.size(), 3u);
    EXPECT_EQ(r.defaultButton, 0);
    EXPECT_EQ(r.cancelButton, 2);
    // The result for closing the window is separate from the cancel button: here it is -1,
    // although "Отмена" would return 3.
    EXPECT_EQ(r.closedResult, -1);
}

TEST_F(csDialogHandlerTest, AskQuestionIsTrueOnlyForYesAndItsDefaultFollowsYesByDefault) {
    EXPECT_FALSE(AskQuestion("Удаление", "Удалить запись?"));  // the default "Нет"
    // The default is an index into the buttons, and at() throws if it is out of range, so a
    // missing default fails the test.
    EXPECT_EQ(asked.back().buttons.at(asked.back().defaultButton).caption, "Нет");
    YesByDefault = true;
    EXPECT_TRUE(AskQuestion("Удаление", "Удалить запись?"));
    EXPECT_EQ(asked.back().buttons.at(asked.back().defaultButton).caption, "Да");
    // YesByDefault is still set here, so this also shows that closing the box never counts as a
    // yes.
    answer = -1;  // closed by the close box
    EXPECT_FALSE(AskQuestion("Удаление", "Удалить запись?"));
}

TEST_F(csDialogHandlerTest, BoxesDescribeTheirButtonsAndResults) {
    ShowError("Ошибка");
    ShowQuestOneAllCancel("Сколько?");
    ShowQuestMemo({"строка 1", "строка 2"});
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, MessageKind::Error);
    EXPECT_EQ(asked[0].icon, 1);
    EXPECT_EQ(DefaultAnswer(asked[0]), 1);
    // Closing an error box gives 2, which differs from its default answer 1.
    EXPECT_EQ(asked[0].closedResult, 2);
    ASSERT_EQ(asked[1].buttons.size(), 3u);
    EXPECT_EQ(asked[1].buttons[1].caption, "Все");
    // Results in this box are not positions: the second button returns 8, so callers must compare
    // with the button's result and not its place.
    EXPECT_EQ(asked[1].buttons[1].result, 8);
    EXPECT_EQ(asked[2].form, MessageBoxForm::QuestMemo);
    // The lines are joined with a carriage return between them and none at the end, and are also
    // kept separately in the request.
    EXPECT_EQ(asked[2].text, "строка 1\rстрока 2");
    EXPECT_EQ(asked[2].lines.size(), 2u);
}

TEST_F(csDialogHandlerTest, PlainMessageHasTheApplicationTitleAndNoPicture) {
    answer = 1;
    EXPECT_EQ(ShowMessage("Приложение уже запущенo"), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, MessageKind::Info);
    EXPECT_EQ(asked[0].form, MessageBoxForm::Info);
    EXPECT_EQ(asked[0].caption, "Кваксел");
    // An icon of -1 means that no picture is shown.
    EXPECT_EQ(asked[0].icon, -1);
    ASSERT_EQ(asked[0].buttons.size(), 1u);
    EXPECT_EQ(asked[0].text, "Приложение уже запущенo");
}

TEST(csDialogTerminalTest, BoxLineBreaksBecomeTerminalLineBreaks) {
    // A lone \r and the pair \r\n each become one line feed, but \n\r is two breaks, which leaves
    // an empty line before "конец".
    EXPECT_EQ(BoxTextWithLineFeeds("Ошибка\rФайл:\r\nБаза\n\rконец\r"), "Ошибка\nФайл:\nБаза\n\nконец\n");
    EXPECT_EQ(BoxTextWithLineFeeds(""), "");
}

TEST(csDialogDefaultTest, WithoutAHandlerEveryBoxGetsItsDefaultAnswer) {
    // An empty handler switches to the default answers; the previous one is put back before the
    // checks, so a failed check cannot leave it unset.
    MessageHandler previous = SetMessageHandler({});
    testing::internal::CaptureStderr();
    const int info = ShowInfo("Готово\r\nвсё");
    const int dialog = AnyDialog("Выбор", "Дальше?", "Да,!Нет,Отмена");
    const int closed = AnyDialog("Выбор", "Без кнопок", "");
    const std::string protocol = testing::internal::GetCapturedStderr();
    SetMessageHandler(previous);
    EXPECT_EQ(info, 1);
    // The "!" marks the second item, so the answer is 2, and its caption appears in brackets in
    // the output checked below.
    EXPECT_EQ(dialog, 2);
    // With no buttons there is no default to press, so the box counts as closed and returns -1.
    EXPECT_EQ(closed, -1);
    EXPECT_NE(protocol.find("[INFO] Готово"), std::string::npos);
    // The text passed to ShowInfo holds \r\n, so this shows that line breaks are converted before
    // the output is written.
    EXPECT_EQ(protocol.find('\r'), std::string::npos);
    EXPECT_NE(protocol.find("Выбор: Дальше? [Нет]"), std::string::npos);
}

} // namespace
