/*
 * Replaces the platform's file dialog with a lambda to see what the dialog classes put into a
 * request and what they take back from the answer. The lambda's return value stands for confirming
 * or cancelling, and the changes it makes to the request stand for the person's input.
 */
#include "ui/base/csFileDialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts the former runner back in its destructor, so this also happens when an ASSERT leaves the
// test early. Declare it after the locals its lambda refers to, so that it is destroyed before
// them.
struct RunnerScope {
    explicit RunnerScope(qx::ui::FileDialogRunner r) : old(qx::ui::setFileDialogRunner(std::move(r))) {}
    ~RunnerScope() { qx::ui::setFileDialogRunner(std::move(old)); }
    qx::ui::FileDialogRunner old;
};

TEST(csSaveDialog, TheCheckBoxStartsAsSetAndReadsThePersonsChoice) {
    FileDialogRequest seen;
    TcsOpenDialog* during = nullptr;
    RunnerScope scope([&](FileDialogRequest& r) {
        // The request is copied before it is changed, so seen holds what the dialog sent.
        seen = r;
        during = CurrentCommonDialog();
        r.fileName = "/tmp/report.xls";
        r.checked = false;  // the person unticks the box
        return true;
    });
    TcsSaveDialog dlg;
    dlg.CheckBoxCaption = "Сохранить с настройками";
    dlg.SetChecked(true);
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(seen.kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(seen.checkBoxCaption, "Сохранить с настройками");
    EXPECT_TRUE(seen.checked);
    EXPECT_EQ(during, &dlg);
    EXPECT_EQ(CurrentCommonDialog(), nullptr);
    EXPECT_EQ(dlg.FileName, "/tmp/report.xls");
    EXPECT_FALSE(dlg.GetChecked());
}

TEST(csSaveDialog, WithoutACaptionThereIsNoBox) {
    FileDialogRequest seen;
    RunnerScope scope([&](FileDialogRequest& r) {
        seen = r;
        // The box is reported as ticked, but without a caption GetChecked still gives false,
        // whatever was set before.
        r.checked = true;
        return true;
    });
    TcsSaveDialog dlg;
    dlg.SetChecked(true);
    ASSERT_TRUE(dlg.Execute());
    EXPECT_TRUE(seen.checkBoxCaption.empty());
    EXPECT_FALSE(dlg.GetChecked());
}

TEST(csOpenDialog, WithoutAScreenTheDialogIsCancelled) {
    RunnerScope scope({});
    TcsOpenDialog dlg;
    dlg.FileName = "a.txt";
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.FileName, "a.txt");
}

TEST(SelectFileToOpen, StartsInAnExistingFolderAndGivesTheChoiceOrNothing) {
    std::vector<FileDialogRequest> seen;
    bool confirm = true;
    RunnerScope scope([&](FileDialogRequest& r) {
        seen.push_back(r);
        r.fileName = "/tmp/marks.INS";
        return confirm;
    });
    EXPECT_EQ(SelectFileToOpen("/tmp", "Ins файлы|*.INS"), "/tmp/marks.INS");
    confirm = false;
    // Cancelling gives an empty string although the runner has filled in a name, and the missing
    // folder is sent as an empty initialDir.
    EXPECT_EQ(SelectFileToOpen("/no/such/folder", "Ins файлы|*.INS"), "");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(seen[0].initialDir, "/tmp");
    EXPECT_EQ(seen[0].filter, "Ins файлы|*.INS");
    EXPECT_EQ(seen[1].initialDir, "");
}

} // namespace
