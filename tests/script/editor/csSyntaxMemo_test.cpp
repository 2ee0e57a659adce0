/*
 * Drives the script memo's find, replace and reset commands without a screen, through key presses
 * on its form or direct calls. A dialog opens inside the call that asks for it, so a test first
 * queues on the responder what to check, fill in and press, and then makes the call. The checks
 * that follow read the caret, selection, text and message left in the memo. The memo is rebuilt
 * for each test, while the dialogs' histories and options build up within one.
 */
#include "script/editor/csSyntaxMemo.h"

#include "platform/ui/Application.h"
#include "script/editor/csFR_Replace.h"
#include "script/editor/csFR_Srch.h"
#include "ui/base/MessageBoxForms.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Gives "line:column", both counted from 1, so the start of the text is "1:1".
std::string caretOf(const TfrSyntaxMemo& m) {
    return std::to_string(m.CaretPos().Line) + ":" + std::to_string(m.CaretPos().Column);
}

// The test never deletes the form or memo: the application hands them out, and its reset before
// and after each test keeps one test's windows and queued answers from reaching the next.
class CodeMemoDialogs : public ::testing::Test {
protected:
    Form* form = nullptr;
    TcsSyntaxMemo* memo = nullptr;
    void SetUp() override {
        app().reset();
        // The program's question boxes, as the running program has them.
        InstallMessageBoxForms();
        form = app().createForm<Form>("frmScript");
        form->setBounds(0, 0, 500, 400);
        memo = form->add<TcsSyntaxMemo>("memo");
        memo->setAlign(Align::Client);
        form->show();
        // Keys are pressed on the form, so the memo needs the focus to receive them.
        memo->setFocus();
    }
    void TearDown() override {
        UninstallMessageBoxForms();
        app().reset();
    }
    Responder& responder() { return app().responder(); }
};

TEST_F(CodeMemoDialogs, TheScriptMemoHighlightsPascal) {
    EXPECT_EQ(memo->SyntaxType(), stPascal);
    memo->setText("begin end");
    // One letter per character: five k for "begin", t for the space, three k for "end".
    EXPECT_EQ(memo->HighlightMap().at(0), "kkkkktkkk");
}

TEST_F(CodeMemoDialogs, CtrlFFindsTheTypedTextAndKeepsItForF3) {
    memo->setText("x := 1;\ny := x;\nx");
    responder().whenShown("frmSearchText").type("x").action([](Form& f) {
        auto& d = static_cast<TfrmSearchText&>(f);
        EXPECT_EQ(d.caption(), "Поиск текста");
        EXPECT_EQ(d.rgOrigin->itemIndex(), 1) << "from the caret by default";
        d.chbWord->setChecked(true);
    }).key(vk::Return, shift::Ctrl);
    form->pressKey('F', shift::Ctrl);
    // The x at 1:1 lies under the caret and is passed over, so the first hit is the one in "y :=
    // x;".
    EXPECT_EQ(caretOf(*memo), "2:6") << "the search starts after the caret's character";
    EXPECT_EQ(memo->GetSelText(), "x");
    form->pressKey(vk::F3);
    EXPECT_EQ(caretOf(*memo), "3:1");
    form->pressKey(vk::F3);
    EXPECT_EQ(memo->FoundText(), "Строка x не найдена");
    // The x selected by the previous F3 does not stay selected when the search fails.
    EXPECT_FALSE(memo->HasSelection());
    EXPECT_EQ(responder().pendingScripts(), 0u);
}

TEST_F(CodeMemoDialogs, TheFindDialogProposesTheSelectionAndKeepsItsHistory) {
    memo->setText("alpha beta\nbeta alpha");
    // The end column is exclusive: 7 to 11 covers the four letters of "beta".
    memo->SetSelection({1, 7}, {1, 11});
    responder().whenShown("frmSearchText").action([](Form& f) {
        auto& d = static_cast<TfrmSearchText&>(f);
        EXPECT_EQ(d.cmbFind->text(), "beta");
        d.rgOrigin->setItemIndex(0);
    }).result(mr::Ok);
    EXPECT_TRUE(memo->FindText(true));
    // Origin 0 searches from the top, so the selected "beta" itself is found, not the one at 2:1.
    EXPECT_EQ(caretOf(*memo), "1:7");

    memo->SetCaretPos(1, 1);
    memo->ClearSelection();
    responder().whenShown("frmSearchText").action([](Form& f) {
        auto& d = static_cast<TfrmSearchText&>(f);
        EXPECT_EQ(d.cmbFind->text(), "beta") << "the last search is proposed";
        EXPECT_EQ(d.rgOrigin->itemIndex(), 0) << "the options stay";
        d.cmbFind->setText("alpha");
    }).result(mr::Ok);
    EXPECT_TRUE(memo->FindText(true));
    EXPECT_EQ(caretOf(*memo), "1:1");
    // The newest search comes first.
    EXPECT_EQ(memo->SearchDialog()->cmbFind->items(), (std::vector<std::string>{"alpha", "beta"}));

    // Cancel finds nothing and leaves the memo as it was.
    memo->ClearSelection();
    responder().whenShown("frmSearchText").result(mr::Cancel);
    EXPECT_FALSE(memo->FindText(true));
    EXPECT_FALSE(memo->HasSelection());
    // A cancelled dialog is not a failed search, so no message appears.
    EXPECT_EQ(memo->FoundText(), "");
}

// One run of the replace dialog. An empty answer means no question box is expected; found is what
// ReplaceText returns, which is true once a match exists, even if the person then refuses to
// replace it.
struct ReplaceCase {
    const char* name;
    std::string text, find, replace, answer;
    std::string want;
    bool found;
};

TEST_F(CodeMemoDialogs, CtrlRReplacesOneOrAll) {
    const std::vector<ReplaceCase> cases = {
        {"All, with the replacement containing the text", "a ba\na", "a", "aa", "Все", "aa baa\naa", true},
        {"All with an empty replacement removes every one", "a ba\na", "a", "", "Все", " b\n", true},
        {"One replaces the first", "a ba", "a", "x", "Один", "x ba", true},
        {"Cancel replaces none", "a ba", "a", "x", "Отмена", "a ba", true},
        {"Nothing to replace", "b", "a", "x", "", "b", false},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        memo->setText(c.text);
        const std::string find = c.find, replace = c.replace;
        responder().whenShown("frmReplaceText").action([find, replace](Form& f) {
            auto& d = static_cast<TfrmReplaceText&>(f);
            d.cmbFind->setText(find);
            d.cmbReplace->setText(replace);
            // Starting from the top makes each case independent of where the last one left the
            // caret.
            d.rgOrigin->setItemIndex(0);
        }).key(vk::Return, shift::Ctrl);
        if (!c.answer.empty()) responder().answerBoxWith(c.answer);
        EXPECT_EQ(memo->ReplaceText(true), c.found);
        EXPECT_EQ(memo->text(), c.want);
        // One "Все" covers all three matches of the first case, and no queued answer is left over.
        EXPECT_EQ(responder().pendingBoxAnswers(), 0u);
    }
    // The five cases used "aa", "", "x", "x", "x": the empty text is not kept and the repeated one
    // is listed once.
    EXPECT_EQ(memo->ReplaceDialog()->cmbReplace->items(), (std::vector<std::string>{"x", "aa"}));
}

TEST_F(CodeMemoDialogs, TheReplaceDialogTakesTheSelection) {
    memo->setText("foo bar foo");
    memo->SetSelection({1, 1}, {1, 4});
    responder().whenShown("frmReplaceText").action([](Form& f) {
        auto& d = static_cast<TfrmReplaceText&>(f);
        EXPECT_EQ(d.cmbFind->text(), "foo");
        d.cmbReplace->setText("baz");
        d.rgOrigin->setItemIndex(0);
    }).key(vk::Return, shift::Ctrl);
    responder().answerBoxWith("Все");
    form->pressKey('R', shift::Ctrl);
    EXPECT_EQ(memo->text(), "baz bar baz");
    // Each replacement is one undo step.
    form->pressKey('Z', shift::Ctrl);
    // Replacing runs forwards, so the undo brings back the later "foo", at column 9.
    EXPECT_EQ(memo->text(), "baz bar foo");
}

TEST_F(CodeMemoDialogs, ResetPutsTheCaretAtTheStart) {
    memo->setText("a\nb");
    // The selection crosses the line break and ends at 2:2, just past the "b".
    memo->SetSelection({1, 1}, {2, 2});
    ResetSyntaxMemo(*memo);
    EXPECT_EQ(caretOf(*memo), "1:1");
    EXPECT_FALSE(memo->HasSelection());
}

} // namespace
