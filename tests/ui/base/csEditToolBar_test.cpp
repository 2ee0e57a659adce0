/*
 * Drives the editing tool bar attached to a memo: file names, read-only state, searching,
 * inserting a function and saving. The fixture builds a form holding the bar and the memo, links
 * the two and focuses the memo, so pressed keys reach the editor as they would from a person.
 * Windows the bar opens are answered by responders registered beforehand, while file dialogs and
 * questions go through replaceable runners and handlers. TqxEditToolBar is used beside it for the
 * behaviour that differs.
 */
#include "ui/base/csEditToolBar.h"

#include "core/data/ReportFunctionDescriptions.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "support/TempDir.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/qxEditToolBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace qx::ui;

namespace {

struct EditToolBar : ::testing::Test {
    Form* form = nullptr;
    Memo* memo = nullptr;
    TcsEditToolBar* bar = nullptr;
    void SetUp() override {
        app().reset();
        form = app().createForm<Form>("frmEditor");
        bar = form->add<TcsEditToolBar>("tbEdit");
        memo = form->add<Memo>("mmText");
        bar->Memo = memo;
        memo->setPopupMenu(bar->Menu);
        form->show();
        memo->setFocus();
    }
    void TearDown() override { app().reset(); }
    // The next search window finds this text.
    void answerFind(const std::string& what) {
        // The text is captured by value because the action runs when the search window opens,
        // after answerFind has returned and its reference parameter may be gone.
        app().responder().whenShown("frmMemoFind").action([what](Form& f) {
            static_cast<Edit*>(f.findControl("edtFind"))->setText(what);
            f.setModalResult(mr::Ok);
        });
    }
};

// The name counts as having the extension when .txt occurs in it in either case, even in the
// middle: a.txt.bak stays as it is. Another extension is kept and .txt is added after it, so
// report.rtf becomes report.rtf.txt.
TEST_F(EditToolBar, SavedNamesGetTxtUnlessTheyHaveIt) {
    struct Case {
        const char* chosen;
        const char* written;
    } cases[] = {{"notes", "notes.txt"}, {"NOTES.TXT", "NOTES.TXT"}, {"отчёт.txt", "отчёт.txt"},
                 {"a.txt.bak", "a.txt.bak"}, {"report.rtf", "report.rtf.txt"}};
    for (const Case& c : cases) EXPECT_EQ(TcsEditToolBar::TextFileName(c.chosen), c.written) << c.chosen;
}

TEST_F(EditToolBar, ReadOnlyDisablesWhatChangesTheText) {
    // Read-only turns off the commands that alter the memo's text. Copying, searching, saving and
    // printing stay available, and so does word wrap, which changes the display but not the text.
    // Buttons and menu items are separate objects, so both sets are checked.
    bar->SetReadOnly(true);
    struct Case {
        ToolButton* button;
        bool enabled;
    } buttons[] = {{bar->btnLoad, false}, {bar->btnClear, false}, {bar->btnVar, false}, {bar->btnCut, false},
                   {bar->btnPaste, false}, {bar->btnReplace, false}, {bar->btnFunction, false},
                   {bar->btnFormatter, false}, {bar->btnCopy, true}, {bar->btnFind, true}, {bar->btnSave, true},
                   {bar->btnPrint, true}, {bar->btnWordWrap, true}};
    for (const Case& c : buttons) EXPECT_EQ(c.button->enabled(), c.enabled) << c.button->name();
    struct ItemCase {
        MenuItem* item;
        bool enabled;
    } items[] = {{bar->miClear, false}, {bar->miLoad, false}, {bar->miCut, false}, {bar->miPaste, false},
                 {bar->miVar, false}, {bar->miReplace, false}, {bar->miCopy, true}, {bar->miFind, true},
                 {bar->miSave, true}};
    for (const ItemCase& c : items) EXPECT_EQ(c.item->enabled(), c.enabled) << c.item->caption();
    bar->SetReadOnly(false);
    EXPECT_TRUE(bar->btnPaste->enabled());
    EXPECT_TRUE(bar->miClear->enabled());
}

TEST_F(EditToolBar, FindNextIsEnabledOnlyAfterAHit) {
    memo->setLines({"первая строка", "вторая строка"});
    EXPECT_FALSE(bar->miFindNext->enabled());
    answerFind("СТРОКА");
    form->pressKey('F', shift::Ctrl);
    EXPECT_TRUE(bar->miFindNext->enabled());
    // Positions count characters, not UTF-8 bytes: six letters and a space put the match at 7. The
    // search ignores case, as the upper-case pattern shows.
    EXPECT_EQ(memo->selStart(), 7);
    form->pressKey(vk::F3);
    EXPECT_TRUE(bar->miFindNext->enabled());
    // The first line has 13 characters, its line break counts as one position, and the match is 7
    // into the second line: 13 + 1 + 7 = 21.
    EXPECT_EQ(memo->selStart(), 21);
    form->pressKey(vk::F3);  // no third one
    EXPECT_FALSE(bar->miFindNext->enabled());
    answerFind("нет такого");
    bar->btnFind->click();
    EXPECT_FALSE(bar->miFindNext->enabled());

    // The plain editor's frame does not search; its word-wrap button shows the state.
    auto* plain = form->add<TqxEditToolBar>("tbPlain");
    plain->Memo = memo;
    plain->btnFind->click();
    EXPECT_FALSE(plain->miFindNext->enabled());
    plain->btnWordWrap->click();
    EXPECT_TRUE(plain->btnWordWrap->down());
    EXPECT_TRUE(memo->wordWrap());
    plain->SetShowScriptItems(false);
    EXPECT_FALSE(plain->btnVar->visible());
    EXPECT_FALSE(plain->miVar->visible());
}

// "Вставить функцию" (Shift+Ins) lists the report functions only, by
// category, and puts the chosen one's syntax at the caret; the plain
// editor's frame hides it with the other script items.
TEST_F(EditToolBar, TheFunctionListPutsTheChosenSyntaxAtTheCaret) {
    // The description holds the syntax before the slash and the explanation after it. The syntax
    // alone ends up in the memo, as the last check on the memo's line shows.
    frAddFunctionDesc("PADL", "Строковые", "PADL(<Строка>,<Число>,<Символ>)/Дополняет строку указанными символами.");
    memo->setLines({"x := "});
    // The column comes first and the line second: column 5 is just behind the five characters
    // already there.
    memo->setCaret(5, 0);
    EXPECT_TRUE(bar->btnFunction->visible());
    EXPECT_TRUE(bar->miFunction->visible());
    std::string caption;
    std::vector<std::string> listed;
    app().responder().whenShown("frFuncForm").action([&](Form& f) {
        auto& list = static_cast<TfrFuncForm&>(f);
        caption = f.caption();
        listed = list.FuncLB->items();
        const auto at = std::find(listed.begin(), listed.end(), "PADL");
        ASSERT_NE(at, listed.end());
        list.FuncLB->setItemIndex(int(at - listed.begin()));
        // The click handler is called by hand after the index is set, so the window handles the
        // choice as it would a click in the list.
        list.FuncLBClick(list.FuncLB);
        f.setModalResult(mr::Ok);
    });
    form->pressKey(vk::Insert, shift::Shift);
    EXPECT_EQ(caption, "Functions");
    // The formula variables stay in their own list.
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "LABEL.NACENKA"), listed.end());
    EXPECT_EQ(memo->lines().front(), "x := PADL(<Строка>,<Число>,<Символ>)");

    auto* plain = form->add<TqxEditToolBar>("tbPlain");
    plain->SetShowScriptItems(false);
    EXPECT_FALSE(plain->btnFunction->visible());
    EXPECT_FALSE(plain->miFunction->visible());
}

// Saving over an existing file asks first; declining leaves the file as it was.
TEST_F(EditToolBar, DecliningTheOverwriteKeepsTheFile) {
    qx::test::TempDir dir;
    const std::string name = (dir.path() / "notes.txt").string();
    // The stream is a temporary, closed at the end of this statement, so the old content is on
    // disk before the save begins.
    std::ofstream(name) << "old";
    memo->setLines({"new"});
    const FileDialogRunner old = setFileDialogRunner([&](FileDialogRequest& r) {
        // The dialog gives a name without an extension, yet the question names notes.txt. The
        // extension is therefore added before the test for an existing file; otherwise the
        // overwrite would go unasked.
        r.fileName = (dir.path() / "notes").string();
        return true;
    });
    // Declining comes first because the accepting pass replaces the content that the declining
    // pass must find untouched.
    for (const bool overwrite : {false, true}) {
        std::vector<std::string> asked;
        const MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
            asked.push_back(r.text);
            // An answer of 1 accepts the overwrite and 2 declines it.
            return overwrite ? 1 : 2;
        });
        bar->btnSave->click();
        SetMessageHandler(previous);
        EXPECT_EQ(asked, std::vector<std::string>{"Перезаписать " + name});
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), overwrite ? "new\r\n" : "old") << overwrite;
    }
    // The runner refers to the local folder object, so the former one is put back before that
    // object goes out of scope.
    setFileDialogRunner(old);
}

}  // namespace
