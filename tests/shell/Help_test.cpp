#include "shell/Help.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "shell/User.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

class HelpTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(CommonQuery("RADerovi", "DELETE FROM HelpContent"));
        ASSERT_TRUE(CommonQuery("RADerovi", "DELETE FROM HelpContentbyUsers"));
        editor.Rights.SetText("3=,392,\r\n");
        help.User = &editor;
        help.UserId = 7;
    }
    TUser editor;
    TcsHelp help;
};

TEST_F(HelpTest, TemplateChoiceAndSeedingOfAnEmptyTable) {
    struct Case {
        int topic, tmpl;
    } cases[] = {{150, 1000100}, {100, 1000100}, {199, 1000100}, {5, 1000200}, {250, 1000200}};
    for (const Case& c : cases) EXPECT_EQ(TcsHelp::TemplateFor(c.topic), c.tmpl) << c.topic;
    ASSERT_TRUE(CommonQuery("RADerovi", "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (150, 0, 'Приход')"));
    help.SetTopicId(150);
    EXPECT_TRUE(help.FromTemplate);
    EXPECT_EQ(SelectOneValue("RADerovi", "select count(*) from HelpContent").asInt64(), 5);
    EXPECT_EQ(SelectOneValue("RADerovi", "select TopicName from HelpContent where Id = 1000100").asString(),
              "Документы со строками");
}

TEST_F(HelpTest, NotesAreSavedPerUserAndSharedPagesNeedTheRight) {
    ASSERT_TRUE(CommonQuery("RADerovi", "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (305, 0, 'Остатки')"));
    help.SetTopicId(305);
    EXPECT_TRUE(help.SaveTopicPart(3, "{\\rtf1 моя заметка}"));
    EXPECT_EQ(SelectOneValue("RADerovi", "select UserInfo from HelpContentbyUsers where Id = 305 and IdUsers = 7")
                  .asString(),
              "{\\rtf1 моя заметка}");
    EXPECT_TRUE(help.SaveTopicPart(0, "{\\rtf1 описание}"));
    EXPECT_EQ(SelectOneValue("RADerovi", "select SystemInfo from HelpContent where Id = 305").asString(),
              "{\\rtf1 описание}");
    // Another user: his own (empty) notes; without the right no shared page.
    TUser reader;
    help.User = &reader;
    help.SetUserId(8);
    EXPECT_EQ(help.Pages[3], "");
    EXPECT_EQ(help.Pages[0], "{\\rtf1 описание}");
    EXPECT_FALSE(help.SaveTopicPart(0, "чужое"));
    EXPECT_TRUE(help.SaveTopicPart(3, "его заметка"));
    EXPECT_EQ(SelectOneValue("RADerovi", "select count(*) from HelpContentbyUsers where Id = 305").asInt64(), 2);
}

TEST_F(HelpTest, ATopicCannotBeDroppedIntoItsOwnSubtree) {
    for (const char* sql : {"INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (1, 0, 'А')",
                            "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (2, 1, 'Б')",
                            "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (3, 2, 'В')",
                            "INSERT INTO HelpContent (Id, Parent, TopicName) VALUES (4, 0, 'Г')"})
        ASSERT_TRUE(CommonQuery("RADerovi", sql));
    EXPECT_FALSE(help.EditTopic("", 1, 3));
    EXPECT_FALSE(help.EditTopic("", 1, 1));
    EXPECT_TRUE(help.EditTopic("", 3, 4));
    EXPECT_TRUE(help.EditTopic("Новое", 1, 4));
    EXPECT_EQ(SelectOneValue("RADerovi", "select Parent from HelpContent where Id = 1").asInt64(), 4);
    EXPECT_EQ(SelectOneValue("RADerovi", "select TopicName from HelpContent where Id = 1").asString(), "Новое");
    // Renaming to an empty text keeps the name.
    EXPECT_TRUE(help.EditTopic("", 1, 0));
    EXPECT_EQ(SelectOneValue("RADerovi", "select TopicName from HelpContent where Id = 1").asString(), "Новое");
}

} // namespace
