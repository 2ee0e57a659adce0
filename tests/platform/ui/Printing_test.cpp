#include "platform/ui/Printing.h"

#include "UiTestSupport.h"
#include "support/TempDir.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

namespace {

struct PrintingTest : UiTest {
    qx::test::TempDir dir;
    std::vector<std::string> protocol;
    void SetUp() override {
        UiTest::SetUp();
        app().setProtocol([this](const std::string& line) { protocol.push_back(line); });
        setPrintFolder(dir.path().string());
    }
    void TearDown() override {
        setPrintFolder({});
        UiTest::TearDown();
    }
};

TEST_F(PrintingTest, AnUnattendedRunPrintsIntoAPdfFileOfThePrintFolder) {
    app().setMode(InteractionMode::Unattended);
    PrintDialogRequest r;
    r.title = "Накладная № 15/2";
    ASSERT_TRUE(runPrintDialog(r));
    EXPECT_EQ(r.setup.outputFile, (dir.path() / "Накладная _ 15_2.pdf").string());
    ASSERT_EQ(protocol.size(), 1u);
    EXPECT_EQ(protocol[0], "Печать: Накладная № 15/2 -> " + r.setup.outputFile);
}

TEST_F(PrintingTest, WithoutAScreenOrAnAnswerThePrintDialogIsCancelled) {
    PrintDialogRequest r;
    r.title = "Отчет";
    EXPECT_FALSE(runPrintDialog(r));
    EXPECT_FALSE(runPageSetupDialog(r.setup));
    // Without a printing layer there is nothing to print on.
    auto factory = setPrintJobFactory({});
    EXPECT_THROW(startPrintJob("Отчет", r.setup), UiError);
    setPrintJobFactory(factory);
}

}  // namespace
