/*
 * Runs the SQL window against a test database and checks who may open it, what it executes and
 * what it logs. Execute() shows the window and returns when it closes, so a test first hands its
 * steps to the application's responder, which plays them once "frmExecSQL" appears. The fixture
 * diverts log lines and message boxes into two vectors that the tests compare afterwards. The
 * database is opened once for the suite, and the table is emptied before each test.
 */
#include "ui/base/ExecSQL.h"

#include "core/data/AppHooks.h"
#include "core/data/MainConnectionName.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/SyntaxMemo.h"
#include "support/CodeMemoInstalled.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// The statements work on the setting groups of the program's own schema.
class ExecSQLTest : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() { OpenSuiteDatabase({}, {schema::coreDataSchema()}); }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }
    void SetUp() override {
        app().reset();
        // The database outlives a single test, so rows left by one would spoil the counts of the
        // next.
        db->exec({"delete from SettingGroup"});
        // The setters return the handler they replace, kept here for TearDown. The new ones
        // capture this fixture and must be taken out before it is destroyed.
        previousLog = SetErrorLogWriter([this](const std::string& line) { log.push_back(line); });
        previousBoxes = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override {
        // The permission callback is global. Clearing it matters to the test that expects a
        // refusal when none is set.
        SetExecSQLPermission(nullptr);
        SetErrorLogWriter(previousLog);
        SetMessageHandler(previousBoxes);
        app().reset();
    }
    // Counts in a transaction of its own, so a row shows up here only once the window has
    // committed it.
    int groupRows() {
        qx::db::Transaction tx(db->attachment());
        return int(qx::db::selectValue(db->attachment(), tx, "select count(*) from SettingGroup").asInt64());
    }

    std::vector<std::string> log, boxes;
    ErrorLogWriter previousLog;
    MessageHandler previousBoxes;
};

TEST_F(ExecSQLTest, OnlyAnAllowedUserGetsTheWindow) {
    TExecSQL exec;
    exec.SQLText = {"insert into SettingGroup values (1, 'x')"};
    exec.DatabaseName = MainConnectionName;
    // With no permission callback the call is refused: one box appears, and the responder's empty
    // log shows that no window was opened.
    EXPECT_FALSE(exec.Execute());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(app().responder().log().size(), 0u);

    // A callback that answers no refuses as well, and the zero row count proves that the insert
    // was not run on the way.
    SetExecSQLPermission([] { return ExecSQLPermission{false, "Кассир"}; });
    EXPECT_FALSE(exec.Execute());
    EXPECT_EQ(groupRows(), 0);
}

TEST_F(ExecSQLTest, CtrlEnterExecutesTheMemoAndTheStatementIsLogged) {
    SetExecSQLPermission([] { return ExecSQLPermission{true, "Администратор"}; });
    TExecSQL exec;
    exec.SQLText = {"insert into SettingGroup", "values (7, 'семь')"};
    exec.DatabaseName = MainConnectionName;
    std::vector<std::string> executed;
    // Overwritten by each run, so at the end it holds the second statement only.
    exec.Form()->OnExecuted = [&](Memo* m) { executed = m->lines(); };
    app().responder().whenShown("frmExecSQL").action([](Form& f) {
        EXPECT_EQ(f.caption(), "Выполнение SQL запроса");
        EXPECT_EQ(f.activeControl()->name(), "mem");
    }).key(vk::Return, shift::Ctrl).action([](Form& f) {
        // A second statement goes through the same window.
        dynamic_cast<TfrmExecSQL&>(f).BitBtn2->click();
        dynamic_cast<TfrmExecSQL&>(f).mem->setText("update SettingGroup set Name = 'seven'");
    }).key(vk::Return, shift::Ctrl).action([](Form& f) {
        dynamic_cast<TfrmExecSQL&>(f).BitBtn3->click();
    });
    EXPECT_TRUE(exec.Execute());
    // One row after two statements: the insert added it and the update changed it in place.
    EXPECT_EQ(groupRows(), 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Запрос выполнен", "Запрос выполнен"}));
    EXPECT_EQ(executed, (std::vector<std::string>{"update SettingGroup set Name = 'seven'"}));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("Администратор"), std::string::npos);
    // This is the second line of the first statement, so a text of several lines has to be logged
    // whole.
    EXPECT_NE(log[0].find("values (7, 'семь')"), std::string::npos);
}

TEST_F(ExecSQLTest, TheStatementIsShownInACodeMemoWithSqlKeywords) {
    // The code memo the script editor module makes at start.
    const qx::test::CodeMemoInstalled codeMemo;
    SetExecSQLPermission([] { return ExecSQLPermission{true, "Администратор"}; });
    TExecSQL exec;
    exec.SQLText = {"select Name from SettingGroup"};
    exec.DatabaseName = MainConnectionName;
    bool seen = false;
    app().responder().whenShown("frmExecSQL").action([&](Form& f) {
        auto* code = dynamic_cast<TfrSyntaxMemo*>(dynamic_cast<TfrmExecSQL&>(f).mem);
        ASSERT_NE(code, nullptr);
        // Set only after the cast has succeeded. Without the flag the test would pass if the
        // window were not shown, since the checks live inside the callback.
        seen = true;
        EXPECT_EQ(code->name(), "mem");
        EXPECT_EQ(f.activeControl(), code);
        EXPECT_EQ(code->SyntaxType(), stSQL);
        EXPECT_EQ(code->Line(1), "select Name from SettingGroup");
        // "select" and "from" are keywords of SQL, "Name" is not.
        const std::string& map = code->HighlightMap().at(0);
        // The map holds one mark per character of the line: "select" covers 0 to 5, "Name" starts
        // at 7 and "from" covers 12 to 15. Lines count from 0 here but from 1 in Line().
        EXPECT_EQ(map.substr(0, 6), std::string(6, hl::Keyword));
        EXPECT_NE(map[7], hl::Keyword);
        EXPECT_EQ(map.substr(12, 4), std::string(4, hl::Keyword));
    }).result(mr::Ignore);
    exec.Execute();
    EXPECT_TRUE(seen);
}

// The error leaves through click() as an exception and is caught inside the callback. The window
// must keep its text and have no modal result, so the user can correct the statement, and no
// success box may appear.
TEST_F(ExecSQLTest, AnSqlErrorLeavesTheWindowOpenWithTheText) {
    SetExecSQLPermission([] { return ExecSQLPermission{true, "Администратор"}; });
    TExecSQL exec;
    exec.SQLText = {"insert into NoSuchTable values (1)"};
    exec.DatabaseName = MainConnectionName;
    bool raised = false;
    app().responder().whenShown("frmExecSQL").action([&](Form& f) {
        auto& w = dynamic_cast<TfrmExecSQL&>(f);
        try {
            w.btnExecute->click();
        } catch (const std::exception&) {
            raised = true;
        }
        EXPECT_EQ(w.modalResult(), mr::None);
        EXPECT_EQ(w.mem->text(), "insert into NoSuchTable values (1)");
    }).result(mr::Ignore);
    exec.Execute();
    EXPECT_TRUE(raised);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
