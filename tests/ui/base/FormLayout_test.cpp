/*
 * Checks how a window's position, state, control bounds and control values go into a profile file
 * and come back. The window's own bounds are saved when it is destroyed, so tests end it in an
 * inner block or with reset() and then read the file or open a second window of the same name. An
 * automatic layout loads while the form is made; otherwise the test gives it a name or switches it
 * on. The helpers stored() and store() reach the same file directly, in a temporary folder.
 */
#include "ui/base/FormLayout.h"

#include "core/data/csDialog.h"
#include "platform/os/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace qx::ui;
namespace fs = std::filesystem;

namespace {

class ProfileUser : public TLayoutUser {
public:
    ProfileUser(int id, std::string path) : id_(id), path_(std::move(path)) {}
    int LayoutUserId() const override { return id_; }
    std::string LayoutProfilePath() const override { return path_; }

private:
    int id_;
    std::string path_;
};

// A window that keeps its layout by its name, with a splitter panel whose
// bounds and a combo whose choice it keeps too.
class TfrmLayoutTest : public Form {
public:
    explicit TfrmLayoutTest(Component* owner, bool automatic = true, std::string name = "frmLayoutTest")
        : Form(owner) {
        setName(name);
        // These bounds are what a window keeps when its stored value is rejected; the table of bad
        // values expects them as 10, 10, 480, 640.
        setBounds(10, 10, 640, 480);
        OnCreate = [this](Component*) { ++createdCount; };
        OnDestroy = [this](Component*) { ++*destroyed; };
        pnlLeft = add<Panel>("pnlLeft");
        pnlLeft->setBounds(0, 0, 200, 480);
        // Made after the form's own handlers are set, so the tests can tell whether the layout
        // still lets those handlers run.
        Layout = make<TFormLayout>("FormLayout1", automatic);
    }
    TFormLayout* Layout = nullptr;
    Panel* pnlLeft = nullptr;
    int createdCount = 0;
    int ownDestroyed = 0;
    // Can be pointed at a counter outside the form, because the form's own one is gone by the time
    // the destruction can be checked.
    int* destroyed = &ownDestroyed;
};

class FormLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        // A fixed screen size makes the moved and shrunken positions in the tests predictable.
        app().setScreen({1920, 1080, 96});
        FormLayoutDefaultUser = &user;
    }
    void TearDown() override {
        // The default user is a bare pointer to a member of this fixture and must not outlast it.
        FormLayoutDefaultUser = nullptr;
        app().reset();
    }
    std::string stored(const std::string& key, const std::string& section = "FORMS") {
        // Opens the file anew on each call, so it shows what has been written up to that moment. A
        // missing key gives an empty string.
        return qx::os::IniFile(dir / "User_7.prf").ReadString(section, key, "");
    }
    void store(const std::string& key, const std::string& value) {
        qx::os::IniFile(dir / "User_7.prf").WriteString("FORMS", key, value);
    }

    qx::test::TempDir dir;
    // Declared after dir, whose path it needs when it is built. The id 7 leads to the file name
    // User_7.prf that the helpers use.
    ProfileUser user{7, dir.path().string()};
};

TEST_F(FormLayoutTest, AMaximisedWindowKeepsItsNormalBoundsAndComesBackMaximised) {
    int destroyed = 0;
    {
        auto f = makeForm<TfrmLayoutTest>(nullptr);
        f->destroyed = &destroyed;
        EXPECT_EQ(f->createdCount, 1);  // the form's own handler still runs
        f->setBounds(100, 50, 400, 300);
    }
    EXPECT_EQ(destroyed, 1);
    // Stored as left, top, height, width and state. Height comes before width, the other way round
    // than in setBounds(100, 50, 400, 300).
    EXPECT_EQ(stored("frmLayoutTest"), "100;50;300;400;wsNormal;");
    {
        auto f = makeForm<TfrmLayoutTest>(nullptr);
        EXPECT_EQ(f->left(), 100);
        EXPECT_EQ(f->width(), 400);
        f->setWindowState(WindowState::Maximized);
        f->setBounds(0, 0, 1920, 1080);  // as the screen reports a maximised window
    }
    // Only the state changes. The full-screen bounds must not replace the normal ones, or the
    // window would have no size to return to.
    EXPECT_EQ(stored("frmLayoutTest"), "100;50;300;400;wsMaximized;");
    auto f = makeForm<TfrmLayoutTest>(nullptr);
    EXPECT_EQ(f->windowState(), WindowState::Maximized);
    EXPECT_EQ(f->left(), 100);
    EXPECT_EQ(f->top(), 50);
    EXPECT_EQ(f->height(), 300);
    EXPECT_EQ(f->width(), 400);
}

TEST_F(FormLayoutTest, AMinimisedWindowComesBackNormalAtItsBounds) {
    store("frmLayoutTest", "30;40;200;300;wsNormal;");
    {
        auto f = makeForm<TfrmLayoutTest>(nullptr);
        f->setWindowState(WindowState::Minimized);
    }
    EXPECT_EQ(stored("frmLayoutTest"), "30;40;200;300;wsMinimized;");
    auto f = makeForm<TfrmLayoutTest>(nullptr);
    // The file says wsMinimized, but a window that opened minimised would be easy to miss, so that
    // state is not applied.
    EXPECT_EQ(f->windowState(), WindowState::Normal);
    EXPECT_EQ(f->left(), 30);
    EXPECT_EQ(f->height(), 200);
}

TEST_F(FormLayoutTest, StoredValuesThatDoNotReadAreIgnoredAndPositionsComeOnScreen) {
    // A value that does not read is dropped whole: "a;2;300;400;wsNormal;" leaves the top at 10
    // and does not take the 2. Off-screen values are pulled in: left 5000 becomes 1920 - 400 =
    // 1520, and top 900 becomes 1080 - 500 = 580. Width is cut to 1920, and an empty state is
    // accepted.
    const struct {
        const char* value;
        int left, top, height, width;
    } cases[] = {
        {"1;2;3", 10, 10, 480, 640},                       // too few ";"
        {"1;2;300;400", 10, 10, 480, 640},                 // still too few
        {"a;2;300;400;wsNormal;", 10, 10, 480, 640},       // not a number
        {"1;2;300;4 0;wsNormal;", 10, 10, 480, 640},
        {"5000;-300;300;400;wsNormal;", 1520, 0, 300, 400},  // moved onto the screen
        {"-50;900;500;3000;wsNormal;", 0, 580, 500, 1920},   // no wider than the screen
        {"60;70;300;400;;", 60, 70, 300, 400},
    };
    for (const auto& c : cases) {
        store("frmLayoutTest", c.value);
        auto f = makeForm<TfrmLayoutTest>(nullptr, false);
        f->Layout->SetSetLayout(true);
        EXPECT_EQ(f->left(), c.left) << c.value;
        EXPECT_EQ(f->top(), c.top) << c.value;
        EXPECT_EQ(f->height(), c.height) << c.value;
        EXPECT_EQ(f->width(), c.width) << c.value;
        f->Layout->SetSetLayout(false);
        f->Layout->SetLayoutName("");  // leaves the stored value for the next case
    }
}

TEST_F(FormLayoutTest, WithoutLayoutNameTheFileIsNeverTouched) {
    {
        auto f = makeForm<TfrmLayoutTest>(nullptr, false);
        f->setBounds(1, 2, 300, 200);
    }
    EXPECT_FALSE(fs::exists(dir / "User_7.prf"));
}

TEST_F(FormLayoutTest, PerObjectNameAppliesItsOwnPositionOnlyWhenItChanges) {
    store("frmLayoutTest_12", "5;6;200;300;wsNormal;");
    auto f = makeForm<TfrmLayoutTest>(nullptr, false);
    f->Layout->SetLayoutName("frmLayoutTest_12");
    EXPECT_EQ(f->left(), 5);
    f->setLeft(99);
    // Setting the same name again must not load again, or the user's move to 99 would jump back to
    // the stored 5.
    f->Layout->SetLayoutName("frmLayoutTest_12");
    EXPECT_EQ(f->left(), 99);
    f.reset();
    EXPECT_EQ(stored("frmLayoutTest_12"), "99;6;200;300;wsNormal;");
}

TEST_F(FormLayoutTest, ControlBoundsAndValuesAreKeptUnderTheLayoutName) {
    {
        auto f = makeForm<TfrmLayoutTest>(nullptr);
        f->pnlLeft->setBounds(0, 0, 260, 480);
        f->Layout->SaveControlBounds(f->pnlLeft);
        f->Layout->WriteControlValue("cmbDocStatus.ItemIndex", "2");
    }
    // Bounds are kept under the window's name, "_" and the control's name, without a state. Values
    // use "." and a section of their own, so the two kinds cannot collide.
    EXPECT_EQ(stored("frmLayoutTest_pnlLeft"), "0;0;480;260;");
    EXPECT_EQ(stored("frmLayoutTest.cmbDocStatus.ItemIndex", "FORMS_CONTROL"), "2");
    auto f = makeForm<TfrmLayoutTest>(nullptr);
    f->Layout->LoadControlBounds(f->pnlLeft);
    EXPECT_EQ(f->pnlLeft->width(), 260);
    EXPECT_EQ(f->Layout->ReadControlValue("cmbDocStatus.ItemIndex"), "2");
    EXPECT_EQ(f->Layout->ReadControlValue("none"), "");
    // A value of the wrong shape leaves the control as it is.
    store("frmLayoutTest_pnlLeft", "0;0;x;100;");
    f->Layout->LoadControlBounds(f->pnlLeft);
    // The unreadable height rejects the whole entry, so the width stays 260 although 100 could be
    // read.
    EXPECT_EQ(f->pnlLeft->width(), 260);
}

TEST_F(FormLayoutTest, ReadsSharingOneLookAtTheFileSeeAWriteMadeBetweenThem) {
    auto f = makeForm<TfrmLayoutTest>(nullptr, false);
    // While this object lives, reads share one look at the file. There is no file yet, so a look
    // kept past the write would go on answering with an empty string.
    const TFormLayout::Reading reading(*f->Layout);
    EXPECT_EQ(f->Layout->ReadControlValue("btnShowOnlyOstatki"), "");
    // The first write makes the file.
    f->Layout->WriteControlValue("btnShowOnlyOstatki", "-1");
    EXPECT_EQ(f->Layout->ReadControlValue("btnShowOnlyOstatki"), "-1");
    EXPECT_EQ(f->Layout->ReadControlValue("IsShowMoves"), "");
}

TEST_F(FormLayoutTest, ProfileFileIsTheUsersElseTheHomeFolders) {
    auto f = makeForm<TfrmLayoutTest>(nullptr, false);
    // The drive letter is dropped and the backslashes become slashes. A path of nothing but blanks
    // counts as not set and falls back to the user's folder.
    f->Layout->ProfilePath = "U:\\Profiles\\";
    EXPECT_EQ(f->Layout->GetFileName(), "/Profiles/User_7.prf");
    f->Layout->ProfilePath = " \t";
    EXPECT_EQ(f->Layout->GetFileName(), (dir / "User_7.prf").string());
    // Without a user the id is 0 and the folder comes from the environment variable, which is
    // removed again so that later tests do not see it.
    f->Layout->User = nullptr;
    setenv("QUAXEL_HOME", "/srv/quaxel", 1);
    EXPECT_EQ(f->Layout->GetFileName(), "/srv/quaxel/User_0.prf");
    unsetenv("QUAXEL_HOME");
}

TEST_F(FormLayoutTest, AFailedSaveIsReportedInABox) {
    std::vector<MessageRequest> boxes;
    MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r);
        return 1;
    });
    {
        auto f = makeForm<TfrmLayoutTest>(nullptr);
        // The folder does not exist, so the save at the end of this block fails. It has to end in
        // a message box, not in an exception out of the form's destruction.
        f->Layout->ProfilePath = (dir / "no" / "such" / "folder").string();
    }
    // The handler writes into a local vector, so the previous one is put back before the test
    // returns.
    SetMessageHandler(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Произошла ошибка при сохранении параметров формы в файле " +
                                 (dir / "no" / "such" / "folder" / "User_7.prf").string());
}

} // namespace
