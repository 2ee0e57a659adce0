#include "ui/base/csURLEdit.h"

#include "core/data/csDialog.h"
#include "ui/base/csFileDialog.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class URLEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            // The answer is read when a box comes up, so a test can change it between two presses.
            return answer;
        });
        form = app().createForm<Form>("frmCard");
        edit = form->add<TcsURLEditor>("edLink");
        // The opener writes what it was asked to open, so the test sees the open.
        opener = dir.path() / "opener.sh";
        std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > \"" << (dir.path() / "opened.txt").string() << "\"\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        edit->OpenOptions.opener = opener.string();
    }
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }
    // With no file yet, the read fails and the string stays empty, so "" means that nothing was
    // opened.
    std::string opened() {
        std::ifstream in(dir.path() / "opened.txt");
        std::string s;
        std::getline(in, s);
        return s;
    }
    // The key goes straight to the edit's key-up handling, so the form need not be shown or
    // focused.
    void press(KeyCode key) {
        KeyCode k = key;
        edit->keyUp(k, shift::None);
    }

    qx::test::TempDir dir;
    std::filesystem::path opener;
    MessageHandler previous;
    std::vector<std::string> boxes;
    int answer = 1;
    Form* form = nullptr;
    TcsURLEditor* edit = nullptr;
};

TEST_F(URLEditTest, OnlyWebMailAndDocumentLinksAreViewable) {
    std::string doc = (dir.path() / "price.txt").string();
    std::ofstream(doc) << "x";
    struct Case {
        std::string link;
        bool viewable;
    };
    for (const Case& c : {Case{"https://example.org/a", true}, Case{"HTTP://example.org", true},
                          Case{"mailto:shop@example.org", true}, Case{doc, true}, Case{"file:///bin/sh", false},
                          Case{"javascript:alert(1)", false}, Case{"C:\\Program Files\\setup.exe", false},
                          Case{"/tmp/run.sh", false}, Case{"/usr/bin/env", false}, Case{"start.desktop", false}}) {
        SCOPED_TRACE(c.link);
        std::string reason;
        EXPECT_EQ(IsViewableLink(c.link, reason), c.viewable);
        // A reason is given exactly when the link is refused.
        EXPECT_EQ(reason.empty(), c.viewable);
    }
}

TEST_F(URLEditTest, F4ViewsAfterConfirmationAndRefusesPrograms) {
    press(vk::F4);  // empty: nothing at all
    EXPECT_TRUE(boxes.empty());

    edit->setText("/usr/bin/env");
    press(vk::F4);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Программы"), std::string::npos);
    EXPECT_EQ(opened(), "");

    boxes.clear();
    // The script's output is not cleared between steps, so the refused and declined links must
    // come before the accepted one.
    answer = 2;  // the user declines
    edit->setText("https://example.org/price");
    press(vk::F4);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(opened(), "");

    boxes.clear();
    answer = 1;
    // The second button goes the same way as F4: one question, then the open.
    edit->clickButton(1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(opened(), "https://example.org/price");
}

TEST_F(URLEditTest, ChoosingAFileStoresItThroughTheExitEventEvenWhenCancelled) {
    EXPECT_EQ(edit->buttons().size(), 2u);
    EXPECT_EQ(edit->hint(), "Редактор ссылок URL");
    EXPECT_TRUE(edit->isClass("TcsURLEditor"));
    int exits = 0;
    edit->OnExit = [&](Component*) { ++exits; };
    press(vk::F2);  // without a screen the file dialog is cancelled
    EXPECT_EQ(exits, 1);
    ASSERT_NE(edit->OpenDialog(), nullptr);
    EXPECT_EQ(edit->OpenDialog()->Filter.find("*.exe"), std::string::npos);
    bool chosen = false;
    edit->OnChoose = [&](Component*) { chosen = true; };
    edit->clickButton(0);
    EXPECT_TRUE(chosen);
}

} // namespace
