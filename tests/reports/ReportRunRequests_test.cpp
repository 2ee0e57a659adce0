/*
 * Calls report functions by name through CallReportFunction and checks their answers, the message
 * boxes they raise and what they leave behind. SetUp ties one shop, user, scripter and report
 * manager to the main connection and publishes the shop as MainShop before a request is made. A
 * message handler collects the box texts, so a test can tell a quiet success from a refusal that
 * was reported. Two stored scripts are written to the database for each test, and the tests look
 * at the scripter's engines and the manager's engine report afterwards.
 */
#include "reports/ReportRunRequests.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "platform/ui/Application.h"
#include "reports/csInterpretator.h"
#include "reports/csReport.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

using namespace qx::report;
using qx::ui::app;

namespace {

class ReportRunRequestsTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        shop.SetDatabaseName(MainConnectionName);
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        shop.User = &user;
        scripter.DatabaseName = MainConnectionName;
        shop.Scripter = &scripter;
        manager.DataBaseName = MainConnectionName;
        shop.csReport = &manager;
        MainShop = &shop;
        // The handler captures this fixture, so TearDown has to put the previous one back.
        // DefaultAnswer replies in place of a user.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        // MATCHING (Id) lets SetUp run before each test: rows 301 and 302 are overwritten rather
        // than inserted twice. Nothing is a procedure on purpose, to give a call that yields no
        // result.
        for (const auto& [id, name, text] : std::vector<std::tuple<int, std::string, std::string>>{
                 {301, "Greeter", "var S: String;\nbegin\n  S := 'готово';\nend."},
                 {302, "Calc",
                  "function Twice(X: Integer): Integer;\nbegin\n  Result := X * 2;\nend;\n\n"
                  "procedure Nothing(X: Integer);\nbegin\nend;\n\nbegin\nend."}})
            ASSERT_TRUE(CommonQuery(MainConnectionName,
                                    "UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, "
                                    ":Text) MATCHING (Id)",
                                    {{"Id", qx::db::Value(id)},
                                     {"Name", qx::db::Value(name)},
                                     {"Text", qx::db::Value(text)}}));
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        MainShop = nullptr;
        app().reset();
    }
    // Uses the overload that returns the value. The one with a third argument writes the value
    // there and returns whether the call was taken.
    static ::Variant call(const std::string& Name, std::vector<::Variant> Args) {
        return CallReportFunction(Name, Args);
    }

    // The shop keeps plain pointers to the user, scripter and manager, so all of them are fixture
    // members and last through the test body.
    TUser user;
    TShop shop;
    TcsScripter scripter;
    TcsReport manager;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
};

TEST_F(ReportRunRequestsTest, CreateNewPutsAnObjectOfTheRegisteredClassIntoTheReportUntilTheNextInterpreterRun) {
    EXPECT_TRUE(call("CREATENEW", {::Variant("tfrmemoview"), ::Variant("Total")}).toBool());
    TfrReport& report = manager.EngineReport();
    ASSERT_EQ(report.RunTimeObjects().size(), 1u);
    // The class was asked for as "tfrmemoview"; the object reports its own spelling.
    EXPECT_EQ(report.RunTimeObjects()[0]->ClassName(), "TfrMemoView");
    EXPECT_EQ(report.FindObject("TOTAL"), report.RunTimeObjects()[0].get());
    // On no page: it is not printed.
    ASSERT_EQ(report.PageCount(), 1);
    EXPECT_TRUE(report.Page(0).Objects().empty());
    // The same name again is a second entry; the first is found.
    EXPECT_TRUE(call("createnew", {::Variant("TFRMEMOVIEW"), ::Variant("Total")}).toBool());
    ASSERT_EQ(report.RunTimeObjects().size(), 2u);
    EXPECT_EQ(report.FindObject("total"), report.RunTimeObjects()[0].get());
    // A class nobody registered reaches the caller.
    EXPECT_THROW(call("CREATENEW", {::Variant("TNoSuchView"), ::Variant("X")}), ReportError);
    // The failed creation adds nothing: still the two memos from above.
    EXPECT_EQ(report.RunTimeObjects().size(), 2u);

    // Even an empty program clears the list. The report reference taken earlier stays usable, as
    // the run empties the report and does not replace it.
    TcsInterpretator interpreter;
    EXPECT_EQ(interpreter.RunScript({"begin", "end"}), 0);
    EXPECT_TRUE(report.RunTimeObjects().empty());
    EXPECT_EQ(report.FindObject("Total"), nullptr);
}

TEST_F(ReportRunRequestsTest, StoredScriptsRunAndTheirFunctionsAnswer) {
    // The script is stored as "Greeter"; neither the request nor the engine lookup below depends
    // on case.
    EXPECT_TRUE(call("RUNSCRIPT", {::Variant("greeter")}).toBool());
    // The engine outlives the run, which is what lets the test read the script's variable S.
    ASSERT_TRUE(scripter.Engine("GREETER"));
    EXPECT_EQ(scripter.Engine("GREETER")->variable("S").toString(), "готово");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(call("RUNSCRIPT", {::Variant("NoSuchScript")}).toBool());
    // The runner says why.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "Нет описания скрипта с Name = NoSuchScript");

    boxes.clear();
    // Arguments after the script and function names go to the function: Twice(21) gives 21 * 2 =
    // 42.
    EXPECT_EQ(call("CALLFUNCTIONFROMSCRIPT", {::Variant("Calc"), ::Variant("Twice"), ::Variant(21)}).asIntOr(0), 42);
    EXPECT_TRUE(boxes.empty());
    // The procedure exists, yet the answer is empty and one box appears, since its text covers
    // both a missing function and a null result.
    EXPECT_TRUE(call("CALLFUNCTIONFROMSCRIPT", {::Variant("Calc"), ::Variant("Nothing"), ::Variant(1)}).isEmpty());
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Функция \"Nothing\" не найдена в скрипте \"Calc\" или ее результат равен null."});

    // Nothing runs from a report in the debugger.
    boxes.clear();
    // A marker value: had the script run again, S would be back to "готово". The request still
    // answers true.
    scripter.Engine("GREETER")->setVariable("S", ::Variant(std::string("прежде")));
    EXPECT_TRUE(call("RUNSCRIPTINDEBUG", {::Variant("Greeter")}).toBool());
    EXPECT_EQ(scripter.Engine("GREETER")->variable("S").toString(), "прежде");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReportRunRequestsTest, EditScriptByIdOpensTheScriptInTheDebugger) {
    // The window hooks are shared by the whole program, and the one set below refers to the local
    // list "opened", so the saved set is put back at the end.
    const TcsScripterWindows saved = ScripterWindows();
    std::vector<std::string> opened;
    ScripterWindows().ShowDebugger = [](TcsScripter&) {};
    ScripterWindows().OpenScript = [&opened](TcsScripter&, const TcsScript& Script) { opened.push_back(Script.Name); };
    ::Variant value("было");
    std::vector<::Variant> args{::Variant("302")};
    // Without the right to edit scripts it is refused and said.
    ASSERT_TRUE(CallReportFunction("EDITSCRIPTBYID", args, value));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(boxes.size(), 1u);
    // Only the user's rights change between the two calls, so the opening that follows is due to
    // them.
    user.Rights.SetText("3=,375,\r\n");
    ASSERT_TRUE(CallReportFunction("EDITSCRIPTBYID", args, value));
    // The id came in as the text "302", and the script stored as "Calc" arrives under its name in
    // upper case.
    EXPECT_EQ(opened, std::vector<std::string>{"CALC"});
    EXPECT_EQ(value.asString(), "было");
    ScripterWindows() = saved;
}

TEST_F(ReportRunRequestsTest, TheFreeRightsBranchOfAUserReport) {
    // Empties ids 501 to 999, so that row 601 below is the only one taken in that range.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM ListReports WHERE Id > 500 AND Id < 1000"));
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO ListReports (Id, Parent, Name, FileName, Status) VALUES (601, 0, 'Занят', "
                            "'a.frf', 0)"));
    // 600 has no row either, yet the search starts after the given id: 601 is taken, so 602 is the
    // answer.
    EXPECT_EQ(call("GETFREEIDTREETASKFORREPORT", {::Variant(600)}).asIntOr(0), 602);
    // A parent of 0, here given as text, starts the branch at 501.
    EXPECT_EQ(call("GETFREEIDTREETASKFORREPORT", {::Variant("0")}).asIntOr(0), 501);
}

TEST_F(ReportRunRequestsTest, TheRightsTreeIsRebuiltAndTheUserFieldsChecked) {
    // Starting from an empty table, a count above 0 can only come from the rebuild.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM TreeTask"));
    EXPECT_TRUE(call("SHOPRETREETASK", {}).toBool());
    EXPECT_GT(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM TreeTask").asInt64(), 0);
    EXPECT_TRUE(call("CHECKFIELDSSETTING", {}).toBool());
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

} // namespace
