#include "ui/base/csEditToolBar.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "ui/base/qxEditToolBar.h"

#include <gtest/gtest.h>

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
        app().responder().whenShown("frmMemoFind").action([what](Form& f) {
            static_cast<Edit*>(f.findControl("edtFind"))->setText(what);
            f.setModalResult(mr::Ok);
        });
    }
};

TEST_F(EditToolBar, SavedNamesGetTxtUnlessTheyHaveIt) {
    struct Case {
        const char* chosen;
        const char* written;
    } cases[] = {{"notes", "notes.txt"}, {"NOTES.TXT", "NOTES.TXT"}, {"отчёт.txt", "отчёт.txt"},
                 {"a.txt.bak", "a.txt.bak"}, {"report.rtf", "report.rtf.txt"}};
    for (const Case& c : cases) EXPECT_EQ(TcsEditToolBar::TextFileName(c.chosen), c.written) << c.chosen;
}

TEST_F(EditToolBar, ReadOnlyDisablesWhatChangesTheText) {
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
    EXPECT_EQ(memo->selStart(), 7);
    form->pressKey(vk::F3);
    EXPECT_TRUE(bar->miFindNext->enabled());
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

}  // namespace
