/*
 * Runs TGenId against a Firebird database whose SettingGroup and ReportSetting generators were
 * dropped, and checks which ids it hands out, where a generator it has to create starts and how a
 * failure reaches the user. One database serves the whole suite, so a generator made by one test
 * stays for the next, and the tests use separate generator names. Message boxes are caught by a
 * handler that keeps their text. Ids come from the object under test, while the stored generator
 * value is read back with a separate query.
 */
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/Schema.h"
#include "core/data/csDialog.h"
#include "ConnectionFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TGenIdTest : public SuiteDatabaseFixture {
protected:
    static void SetUpTestSuite() {
        // Two tables of the core schema whose generators are gone, as in a
        // database that lost them: one with rows, one empty.
        OpenSuiteDatabase({"DROP GENERATOR SettingGroup", "DROP GENERATOR ReportSetting",
                           "INSERT INTO SettingGroup (Id, Name) VALUES (40, 'a')",
                           "INSERT INTO SettingGroup (Id, Name) VALUES (7, 'b')"});
    }
    static void TearDownTestSuite() {
        CloseSuiteDatabase();
    }
    // The handler answers 1 so that no box waits for a user. It captures this, so TearDown has to
    // put the previous handler back before the fixture is destroyed.
    void SetUp() override {
        gen.DataBaseName = MainConnectionName;
        gen.TableNameForSelect = "Setting";
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override { SetMessageHandler(previous); }

    // A step of 0 reads the generator without moving it, so checking the value does not use up an
    // id.
    static int64_t current(const std::string& generator) {
        return SelectOneValue(MainConnectionName, "SELECT GEN_ID(" + generator + ", 0) FROM rdb$database").asInt64();
    }

    TGenId gen;
    MessageHandler previous;
    std::vector<std::string> boxes;
};

TEST_F(TGenIdTest, TheConstructorPreparesTheIdStatement) {
    TGenId fresh;
    EXPECT_EQ(fresh.SQLText(), "Select GEN_ID(MAIN,1) as Id from rdb$database");
    EXPECT_EQ(fresh.TableNameForSelect, "rdb$database");
}

TEST_F(TGenIdTest, AnIncrementReservesABlockAndReturnsItsFirstId) {
    ASSERT_TRUE(CommonQuery(MainConnectionName, "CREATE GENERATOR BLOCK_TEST"));
    ASSERT_EQ(gen.SetGenerator("BLOCK_TEST", 100), 100);
    // The generator stands at 100 and moves by 5 to 105. The block is 101 to 105, and its first id
    // is 105 - 5 + 1 = 101.
    EXPECT_EQ(gen.GetNextId("BLOCK_TEST", 5), 101);
    EXPECT_EQ(current("BLOCK_TEST"), 105);
    EXPECT_EQ(gen.LastId, 101);
    // The next id follows the whole block, so it is 106 and not 102.
    EXPECT_EQ(gen.NextId("BLOCK_TEST"), 106);
    EXPECT_EQ(gen.CurrentId("BLOCK_TEST"), 106);
    EXPECT_EQ(gen.SQLText(), "Select GEN_ID(BLOCK_TEST,0) as Id from Setting");
}

TEST_F(TGenIdTest, ATableOfMoreRowsThanOneStillGivesEachIdOnce) {
    ASSERT_TRUE(CommonQuery(MainConnectionName, "CREATE GENERATOR ROWS_TEST"));
    ASSERT_EQ(gen.SetGenerator("ROWS_TEST", 10), 10);
    EXPECT_EQ(gen.NextId("ROWS_TEST"), 11);
    // The suite's setting groups are two rows.
    ASSERT_GE(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM SettingGroup").asInt64(), 2);
    // GEN_ID in a select list runs for each row read, so a table of two rows can move the
    // generator more than one step per call. The checks therefore ask only for rising ids and a
    // generator that is not behind the last one.
    gen.TableNameForSelect = "SettingGroup";
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(gen.NextId("ROWS_TEST"));
    EXPECT_TRUE(boxes.empty());
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);
    EXPECT_GT(ids.front(), 11);
    EXPECT_GE(current("ROWS_TEST"), ids.back());
    gen.TableNameForSelect = "rdb$database";
    const int next = gen.NextId("ROWS_TEST");
    EXPECT_EQ(current("ROWS_TEST"), next);
}

TEST_F(TGenIdTest, AFlaggedIdIsTheNextIdAsWell) {
    ASSERT_TRUE(CommonQuery(MainConnectionName, "CREATE GENERATOR FLAG_TEST"));
    ASSERT_EQ(gen.SetGenerator("FLAG_TEST", 10), 10);
    EXPECT_EQ(gen.NextIdFlagged("FLAG_TEST"), 11);
    EXPECT_EQ(gen.NextId("FLAG_TEST"), 12);
    EXPECT_EQ(gen.LastId, 12);
    EXPECT_EQ(current("FLAG_TEST"), 12);
}

TEST_F(TGenIdTest, AMissingTableGeneratorStartsAboveTheLargestId) {
    // The largest id is 40, though 7 was inserted after it, and the first id handed out is 42. The
    // empty ReportSetting counts as 0 and gives 2 in the same way.
    EXPECT_EQ(gen.NextId("SettingGroup"), 42);
    // Firebird folds unquoted names to upper case, so this is the generator just created for
    // SettingGroup.
    EXPECT_EQ(current("SETTINGGROUP"), 42);
    EXPECT_EQ(gen.NextId("ReportSetting"), 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TGenIdTest, AMissingDocumentCounterStartsAtZero) {
    EXPECT_EQ(gen.NextId("NDOC_12"), 1);
    EXPECT_EQ(gen.NextId("ndoc_13"), 1);
    // A counter without a table of its name starts at 0 as well.
    EXPECT_EQ(gen.NextId("NO_SUCH_TABLE"), 1);
}

TEST_F(TGenIdTest, CurrentIdOfAGeneratorAtZeroIsMinusOne) {
    ASSERT_TRUE(CommonQuery(MainConnectionName, "CREATE GENERATOR AT_ZERO"));
    // The stored value is 0, yet the caller gets -1.
    EXPECT_EQ(gen.CurrentId("AT_ZERO"), -1);
}

TEST_F(TGenIdTest, AReturnedIdIsNeverHandedOutAgain) {
    ASSERT_EQ(gen.SetGenerator("RETURN_TEST", 57), 57);
    // Giving back even the newest id does not step the generator down: it stays at 57, the next id
    // is 58, and the result is the current value whichever id was returned.
    EXPECT_EQ(gen.ReturnId("RETURN_TEST", 57), 57);
    EXPECT_EQ(current("RETURN_TEST"), 57);
    EXPECT_EQ(gen.ReturnId("RETURN_TEST", 55), 57);
    EXPECT_EQ(gen.NextId("RETURN_TEST"), 58);
    TGenId blank;
    // An object with no DataBaseName set answers -1 here instead of raising.
    EXPECT_EQ(blank.ReturnId("RETURN_TEST", 58), -1);
    EXPECT_EQ(blank.SetGenerator("RETURN_TEST", 1), -1);
}

TEST_F(TGenIdTest, ANameThatCannotStandInSqlIsRefused) {
    // The same kind of bad name raises from NextId but gives -1 from SetGenerator, so callers have
    // to handle both.
    EXPECT_THROW(gen.NextId("SettingGroup; DROP TABLE SettingGroup"), std::invalid_argument);
    EXPECT_EQ(gen.SetGenerator("X TO 0; --", 1), -1);
}

TEST_F(TGenIdTest, AnUnreadableGeneratorIsReportedAndRaised) {
    TGenId broken;
    broken.DataBaseName = "NoSuchConnection";
    EXPECT_ANY_THROW(broken.NextId("GOODS"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Непредвиденная ошибка при создании генератора для таблицы: \"GOODS\""),
              std::string::npos);
}

TEST_F(TGenIdTest, NextIdAskRetriesUntilTheUserGivesUp) {
    TGenId broken;
    broken.DataBaseName = "NoSuchConnection";
    std::vector<std::string> asked;
    int answers[] = {1, 0};  // "Повтор", then Esc
    broken.AskRetry = [&](const std::string& caption, const std::string& text) {
        asked.push_back(caption + "|" + text);
        return answers[asked.size() - 1];
    };
    // NextIdAsk reports failure as a negative id where NextId raises. Answer 1 leads to a second
    // attempt, and 0 ends the loop.
    EXPECT_LT(broken.NextIdAsk("GOODS", 1), 0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Внимание!|Программе не удалось получить номер системного счетчика для таблицы: \"GOODS\"");

}

TEST_F(TGenIdTest, TheRetryQuestionTakesEscAsCancelAndEndsWithoutAScreen) {
    TGenId broken;
    broken.DataBaseName = "NoSuchConnection";
    std::vector<MessageRequest> questions;
    MessageHandler outer = SetMessageHandler([&](const MessageRequest& r) {
        // Other boxes shown on the way get a plain 1 and are not counted as questions.
        if (r.form != MessageBoxForm::AnyDialog) return 1;
        questions.push_back(r);
        // An unattended run takes the default button every time.
        return r.buttons.at(static_cast<size_t>(r.defaultButton)).result;
    });
    EXPECT_LT(broken.NextIdAsk("GOODS", 1), 0);
    // The outer handler goes back before the assertions, because a failed ASSERT leaves the
    // function and the lambda refers to its locals.
    SetMessageHandler(outer);
    // The default button is the retry, so only this limit ends the loop when nobody is there to
    // answer.
    ASSERT_EQ(questions.size(), static_cast<size_t>(TGenId::kMaxRetryQuestions));
    const MessageRequest& q = questions.front();
    EXPECT_EQ(q.caption, "Внимание!");
    ASSERT_EQ(q.buttons.size(), 2u);
    EXPECT_EQ(q.buttons[static_cast<size_t>(q.defaultButton)].caption, "Повтор");
    EXPECT_EQ(q.buttons[static_cast<size_t>(q.cancelButton)].caption, "Отмена");
}

} // namespace
