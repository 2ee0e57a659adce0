/*
 * Passes a database constraint error to the application's exception hook, then checks that one
 * error box was shown and that the translated text reached Err.Prt in a temporary folder. The
 * replaced exception hook and log settings are put back before the checks.
 */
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

// A file that cannot be opened reads as an empty string, so a missing log fails the text search
// instead of throwing.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every box answered with 1 and recorded.
struct Boxes {
    Boxes() {
        // The lambda holds this, so the object must not move before its destructor restores the
        // earlier handler.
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
    // Fatal on mismatch, because shown[0] is read next.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_NE(readFile(dir / "Err.Prt").find("\t<Нарушение условия уникальности.>"), std::string::npos);
}

} // namespace
