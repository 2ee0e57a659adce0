#include "platform/ui/FileDialog.h"

#include "UiTestSupport.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

namespace {

class FileDialogTest : public UiTest {};

TEST_F(FileDialogTest, WithoutAScreenTheDialogIsCancelledAndProtocolled) {
    FileDialogRunner old = setFileDialogRunner({});
    std::vector<std::string> protocol;
    app().setProtocol([&](const std::string& line) { protocol.push_back(line); });
    FileDialogRequest r;
    r.title = "Открыть файл";
    r.fileName = "a.txt";
    EXPECT_FALSE(runFileDialog(r));
    EXPECT_EQ(r.fileName, "a.txt");
    ASSERT_EQ(protocol.size(), 1u);
    EXPECT_NE(protocol[0].find("Открыть файл"), std::string::npos);
    app().setProtocol({});
    setFileDialogRunner(old);
}

TEST_F(FileDialogTest, AnInstalledRunnerAnswers) {
    FileDialogRunner old = setFileDialogRunner([](FileDialogRequest& r) {
        r.fileName = "/tmp/b.txt";
        return true;
    });
    FileDialogRequest r;
    EXPECT_TRUE(runFileDialog(r));
    EXPECT_EQ(r.fileName, "/tmp/b.txt");
    setFileDialogRunner(old);
}

} // namespace
