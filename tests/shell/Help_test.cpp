/*
 * Tests the help service against the enterprise database, first through TcsHelp alone and then
 * through its window. Topics and their shared text live in HelpContent, personal notes in
 * HelpContentbyUsers under topic and user. Choosing a topic loads its pages, falling back to a
 * template topic when it has no text of its own, and SaveTopicPart writes one page back to the
 * table it belongs to. The last test follows the same path from the F1 key through the window, the
 * text editor and the topic tree to the stored rows.
 */
#include "shell/Help.h"
#include "core/data/MainConnectionName.h"

#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/RichText.h"
#include "shell/HelpForm.h"
#include "shell/RichEditForm.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "users/User.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

// Both tables are emptied before each test because the tests count rows and insert fixed ids. The
// help object keeps a pointer to editor, which is declared first and therefore outlives it.
class HelpTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM HelpContent"));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM HelpContentbyUsers"));
        // This is what sets editor apart from the reader made in a later test, whose Rights stay
        // at their default and who may not save page 0.
        editor.Rights.SetText("3=,392,\r\n");
        help.User = &editor;
        help.UserId = 7;
    }
    TUser editor;
    TcsHelp help;
};

TEST_F(HelpTest, TemplateChoiceAndSeedingOfAnEmptyTable) {
    // Topics 100 to 199 share one template, checked at both ends and in the middle. 5 and 250, on
    // either side of that range, get the other.
    struct Case {
        int topic, tmpl;
    } cases[] = {{150, 1000100}, {100, 1000100}, {199, 1000100}, {5, 1000200}, {250, 1000200}};
    for (const Case& c : cases) EXPECT_EQ(TcsHelp::TemplateFor(c.topic), c.tmpl) << c.topic;
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (150, 0, 'Приход')"));
    help.SetTopicId(150);
    EXPECT_TRUE(help.FromTemplate);
    // Only topic 150 was inserted, so a count of 5 means that SetTopicId added four rows itself,
    // template 1000100 among them.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select count(*) from HelpContent").asInt64(), 5);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select TopicName from HelpContent where Id = 1000100").asString(),
              "Документы со строками");
}

TEST_F(HelpTest, NotesAreSavedPerUserAndSharedPagesNeedTheRight) {
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (305, 0, 'Остатки')"));
    help.SetTopicId(305);
    // The index picks the table: page 3 goes to the user's own row in HelpContentbyUsers, page 0
    // to the HelpContent row that all users see.
    EXPECT_TRUE(help.SaveTopicPart(3, "{\\rtf1 моя заметка}"));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select UserInfo from HelpContentbyUsers where Id = 305 and IdUsers = 7")
                  .asString(),
              "{\\rtf1 моя заметка}");
    EXPECT_TRUE(help.SaveTopicPart(0, "{\\rtf1 описание}"));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select SystemInfo from HelpContent where Id = 305").asString(),
              "{\\rtf1 описание}");
    // Another user: his own (empty) notes; without the right no shared page.
    TUser reader;
    help.User = &reader;
    // Goes through the setter because the pages of the topic must be loaded again for user 8. The
    // checks below see his empty notes beside the unchanged shared text.
    help.SetUserId(8);
    EXPECT_EQ(help.Pages[3], "");
    EXPECT_EQ(help.Pages[0], "{\\rtf1 описание}");
    EXPECT_FALSE(help.SaveTopicPart(0, "чужое"));
    EXPECT_TRUE(help.SaveTopicPart(3, "его заметка"));
    // Two rows, one each for users 7 and 8, show that the second note did not overwrite the first.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select count(*) from HelpContentbyUsers where Id = 305").asInt64(), 2);
}

TEST_F(HelpTest, ATopicCannotBeDroppedIntoItsOwnSubtree) {
    for (const char* sql : {"INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (1, 0, 'А')",
                            "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (2, 1, 'Б')",
                            "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (3, 2, 'В')",
                            "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (4, 0, 'Г')"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql));
    // The rows form the chain 1, 2, 3 with 4 apart. Going up from 3 leads through 2 back to 1, so
    // this move would close a loop and cut the branch off from the root. The next call is the
    // shortest such loop, a topic under itself.
    EXPECT_FALSE(help.EditTopic("", 1, 3));
    EXPECT_FALSE(help.EditTopic("", 1, 1));
    EXPECT_TRUE(help.EditTopic("", 3, 4));
    // Name and parent change in one call. It is allowed because 4 is not below 1.
    EXPECT_TRUE(help.EditTopic("Новое", 1, 4));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select Parent from HelpContent where Id = 1").asInt64(), 4);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select TopicName from HelpContent where Id = 1").asString(), "Новое");
    // Renaming to an empty text keeps the name.
    EXPECT_TRUE(help.EditTopic("", 1, 0));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select TopicName from HelpContent where Id = 1").asString(), "Новое");
}

// The help window on the main connection, driven as a person would.
TEST_F(HelpTest, F1ShowsTheTopicAndAnEditedNoteIsSavedAsRichText) {
    using namespace qx::ui;
    app().reset();
    // The handler captures this fixture, so it is cleared at the end of the test. Left in place, a
    // later help request would call into a destroyed object.
    setHelpEvent([this](int command, int64_t data, bool& callHelp) {
        return help.ApplicationHelp(command, data, callHelp);
    });
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (150, 0, 'Приход')"));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (1000000, 0, 'Ш')"));
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO HelpContent (Id, Parent, TopicName, SystemInfo) VALUES (1000100, 1000000, "
                            "'Документы со строками', :T)",
                            {{"T", qx::db::Value(std::string("{\\rtf1\\ansi\\ansicpg1251 \\b \\'d8\\'e0\\'e1\\'eb"
                                                             "\\'ee\\'ed\\b0\\par}"))}}));
    Form* doc = app().createForm<Form>("frmDoc");
    // Links the form to topic 150, which F1 then passes through the handler to ApplicationHelp.
    // That call creates the window read from HelpForm below.
    setHelpContext(*doc, 150);
    doc->show();
    doc->pressKey(vk::F1);
    TfrmHelp* w = help.HelpForm.get();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(w->caption(), "Справочная служба: Приход");
    // Topic 150 was inserted without SystemInfo, so the text comes from template 1000100 while the
    // caption keeps the topic's own name. Showing a template must not count as an edit, hence
    // saving stays disabled.
    EXPECT_TRUE(help.FromTemplate);
    EXPECT_FALSE(w->SaveEnabled());
    EXPECT_EQ(w->redtSystem->text(), "Шаблон");
    EXPECT_TRUE(w->redtSystem->document().paragraphs[0].runs[0].font.bold);

    // The notes page edited in the editor: typed, made bold, taken with OK.
    w->pcHelp->setActivePageIndex(3);
    // Queued before EditPage is called, because the editor has to be filled in and closed while
    // that call is running.
    app().responder().whenShown("frmRichEdit").action([](Form& f) {
        auto& e = static_cast<TfrmRichEdit&>(f);
        EXPECT_EQ(f.caption(), "Редактирование текста");
        e.Editor->setFocus();
        f.typeText("важно");
        // Selecting comes after typing so that the bold button applies to the whole word, which
        // the single bold run checked later relies on.
        e.Editor->selectAll();
        e.BoldButton->click();
        e.OkButton1->click();
    });
    w->EditPage();
    EXPECT_TRUE(w->SaveEnabled());
    EXPECT_EQ(w->redtUser->text(), "важно");
    w->SaveAll();
    EXPECT_FALSE(w->SaveEnabled());
    const std::string stored =
        SelectOneValue(MainConnectionName, "select UserInfo from HelpContentbyUsers where Id = 150 and IdUsers = 7").asString();
    // The note is compared as a parsed document, since the exact markup the writer chooses does
    // not matter here.
    RichDocument back = readRtf(stored);
    EXPECT_EQ(back.plainText(), "важно");
    ASSERT_EQ(back.paragraphs[0].runs.size(), 1u);
    EXPECT_TRUE(back.paragraphs[0].runs[0].font.bold);

    // A page left with unsaved edits asks first; "Нет" drops the edit.
    w->redtUser->setDocument(RichDocument::fromPlainText("черновик", Font{}));
    // setDocument is called from code here, so the page is marked as changed by hand. The answer
    // has to be queued before the page switch that raises the question.
    w->SetSaveEnabled(true);
    app().responder().answerBox(mr::No);
    w->pcHelp->setActivePageIndex(0);
    EXPECT_FALSE(w->SaveEnabled());
    EXPECT_EQ(w->redtUser->text(), "важно");

    // The tree: a topic cannot go into its own subtree, a move elsewhere is stored.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (160, 150, 'Строки')"));
    // Topic 160 was inserted after the window opened. Showing the tree now is what gives it a
    // node.
    w->ShowTree(true);
    ASSERT_TRUE(w->NodeOf(160));
    // DropTopic takes only the target and reads the moved topic from DraggedTopicId, so this must
    // be set before each drop. 160 is a child of 150, hence the first drop is refused.
    w->DraggedTopicId = 150;
    EXPECT_FALSE(w->DropTopic(160, false));
    w->DraggedTopicId = 160;
    EXPECT_TRUE(w->DropTopic(1000000, false));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select Parent from HelpContent where Id = 160").asInt64(), 1000000);
    // The visible tree must follow the stored move, so the node's parent is checked besides the
    // row.
    EXPECT_EQ(w->NodeOf(160)->parent(), w->NodeOf(1000000));
    setHelpEvent({});
    app().reset();
}

}  // namespace
