#include "ui/base/MsgInfo.h"

#include "ui/base/MessageBoxForms.h"

#include "platform/ui/Application.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

using namespace qx::ui;

namespace {

class MsgInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        previous = SetMessageHandler(RunMessageBoxForm);
    }
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }
    Responder& responder() { return app().responder(); }
    MessageHandler previous;
};

TEST_F(MsgInfoTest, DigitsAndEnterFromAScannerLeaveTheBoxOpen) {
    app().useManualClock(true);
    bool openAfterScan = false;
    responder().whenShown("TfrmInfo")
        .type("4600001")
        .key(vk::Return)
        .action([&](Form& f) {
            openAfterScan = f.visible() && f.modalResult() == mr::None;
            app().advanceClock(10);
        })
        .key(vk::Return);
    EXPECT_EQ(ShowInfo("Товар не найден"), 1);
    EXPECT_TRUE(openAfterScan);
}

TEST_F(MsgInfoTest, TheCloseBoxGivesTwoAndTheIconFollowsTheKind) {
    int icon = -1;
    responder().whenShown("TfrmInfo").action([&](Form& f) {
        icon = dynamic_cast<Image*>(f.findControl("Image1"))->imageIndex();
        f.close();
    });
    EXPECT_EQ(ShowWarning("Осторожно"), 2);
    EXPECT_EQ(icon, 2);
}

TEST_F(MsgInfoTest, ATallTextGrowsTheBox) {
    int oneLine = 0, tall = 0;
    responder().whenShown("TfrmInfo").action([&](Form& f) { oneLine = f.height(); }).key(vk::Return);
    ShowInfo("Одна строка");
    responder().whenShown("TfrmInfo").action([&](Form& f) { tall = f.height(); }).key(vk::Return);
    ShowInfo("1\r2\r3\r4\r5\r6\r7");
    EXPECT_EQ(oneLine, 177);
    EXPECT_GT(tall, oneLine);
}

TEST_F(MsgInfoTest, TheCallersFontKeepsItsSizeUnderTheLargeFontSetting) {
    MessageFontSize = 14;
    int callersText = 0, plainText = 0, window = 0;
    responder().whenShown("TfrmInfo").action([&](Form& f) {
        callersText = f.findControl("msg")->font().size;
        window = f.font().size;
    }).key(vk::Return);
    ShowWarningFont("Крупно", DialogFont{"Arial", 20});
    responder().whenShown("TfrmInfo").action([&](Form& f) { plainText = f.findControl("msg")->font().size; }).key(vk::Return);
    ShowInfo("Обычно");
    MessageFontSize = 0;
    EXPECT_EQ(callersText, 20);
    EXPECT_EQ(window, 13);
    EXPECT_EQ(plainText, 13);
}

class RemoteAssistanceTest : public MsgInfoTest {
protected:
    // A stand-in helper program that leaves a mark when it runs.
    std::string writeHelper() {
        const auto path = dir / "RemoteDesktopServer";
        std::ofstream(path) << "#!/bin/sh\ntouch '" << (dir / "started").string() << "'\n";
        ::chmod(path.c_str(), 0755);
        return path.string();
    }
    bool startedWithin(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (std::filesystem::exists(dir / "started")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    qx::test::TempDir dir;
};

TEST_F(RemoteAssistanceTest, TheHelperStartsOnlyAfterAConfirmation) {
    const std::string helper = writeHelper();
    std::string error;
    responder().whenShown("TfrmQuest").key(vk::Escape);
    EXPECT_FALSE(StartRemoteAssistance(helper, error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(startedWithin(std::chrono::milliseconds(200)));

    responder().whenShown("TfrmQuest").key(vk::Return);
    EXPECT_TRUE(StartRemoteAssistance(helper, error)) << error;
    EXPECT_TRUE(startedWithin(std::chrono::seconds(5)));
}

TEST_F(RemoteAssistanceTest, AMissingOrRelativeProgramIsAnError) {
    std::string error;
    responder().whenShown("TfrmQuest").key(vk::Return);
    EXPECT_FALSE(StartRemoteAssistance((dir / "nothing").string(), error));
    EXPECT_NE(error.find("не найдена"), std::string::npos);
    responder().whenShown("TfrmQuest").key(vk::Return);
    EXPECT_FALSE(StartRemoteAssistance("RemoteDesktopServer", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
