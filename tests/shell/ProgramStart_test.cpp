#include "shell/ProgramStart.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every box answered with 1 and recorded.
struct Boxes {
    Boxes() {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r);
            return 1;
        });
        previousMemo = SetInfoMemoPresenter([this](const std::vector<std::string>& lines, const std::string&) {
            memos.push_back(lines);
        });
    }
    ~Boxes() {
        SetMessageHandler(previous);
        SetInfoMemoPresenter(previousMemo);
    }
    std::vector<MessageRequest> shown;
    std::vector<std::vector<std::string>> memos;
    MessageHandler previous;
    InfoMemoPresenter previousMemo;
};

TEST(ProgramStart, ErrorsOfTheWindowsReachTheHandlerAndTheErrorLogs) {
    qx::test::TempDir dir;
    Boxes boxes;
    InitErrorLogs(dir.path().string(), "", "SHOP1");
    auto& app = qx::ui::app();
    auto previous = app.OnException;
    InstallAppExceptionHandler();
    app.handleException(std::make_exception_ptr(std::runtime_error("violation of PRIMARY or UNIQUE KEY constraint")));
    app.OnException = previous;
    SetErrorLogNames("", "");
    SetErrorLogWriter({});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_NE(readFile(dir / "Err.Prt").find("\t<Нарушение условия уникальности.>"), std::string::npos);
}

TEST(ProgramStart, FirstStartMakesTheDemoOpensItAndStartsTheErrorLogs) {
    qx::test::TempDir dir;
    Boxes boxes;
    {
        TProgramStart start((dir / "дом").string());
        EXPECT_EQ(MainConnection, &start.RADerovi);
        int told = 0;
        start.OnDemoCreated = [&](const TNewEnterprise&) { ++told; };
        ASSERT_EQ(start.Run(), TStartResult::Started) << start.FailureText;
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(start.RADerovi.Connected());
        // The demo's configuration makes the main connection read in the long
        // read-only transaction with the custom isolation.
        EXPECT_TRUE(start.RADerovi.IsROSupported);
        EXPECT_TRUE(start.RADerovi.IsCustomSupported);
        EXPECT_EQ(start.csSelectBase.BaseName, "Demo");
        EXPECT_EQ(start.DataDir, (dir / "дом").string() + "/");
        EXPECT_EQ(ProgramErrorLogName(), (dir / "дом" / "Err.Prt").string());
        EXPECT_EQ(WorkstationErrorLogName().rfind((dir / "дом" / "Errors" / "Err_").string(), 0), 0u);
        EXPECT_TRUE(start.Upgrade.upToDate());
    }
    EXPECT_EQ(MainConnection, nullptr);
    SetErrorLogNames("", "");
    SetErrorLogWriter({});
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
}

TEST(ProgramStart, AnEnterpriseThatCannotBeOpenedEndsTheStartWithAFailure) {
    qx::test::TempDir dir;
    Boxes boxes;
    {
        TProgramStart start(dir.path().string());
        ASSERT_EQ(start.Run(), TStartResult::Started);
    }
    fs::remove(dir / "Demo.fdb");
    TProgramStart start(dir.path().string());
    EXPECT_EQ(start.Run(), TStartResult::Failed);
    EXPECT_NE(start.FailureText.find("Demo"), std::string::npos);
    ASSERT_EQ(boxes.memos.size(), 1u);
    EXPECT_NE(boxes.memos[0][0].find("Не найден файл базы данных"), std::string::npos);
    SetErrorLogNames("", "");
    SetErrorLogWriter({});
}

TEST(ProgramStart, AnUpgradeThatFailsEndsTheStartWithAFailure) {
    qx::test::TempDir dir;
    Boxes boxes;
    {
        TProgramStart start(dir.path().string());
        ASSERT_EQ(start.Run(), TStartResult::Started);
        // A view stands where the bank payment orders should be.
        qx::db::executeSql(start.RADerovi.Attachment(), "DROP TABLE PLATBANK");
        qx::db::executeSql(start.RADerovi.Attachment(), "CREATE VIEW PLATBANK (Id) AS SELECT 1 FROM rdb$database");
    }
    TProgramStart start(dir.path().string());
    EXPECT_EQ(start.Run(), TStartResult::Failed);
    EXPECT_NE(start.FailureText.find("PLATBANK"), std::string::npos) << start.FailureText;
    EXPECT_FALSE(boxes.memos.empty());
    SetErrorLogNames("", "");
    SetErrorLogWriter({});
}

} // namespace
