#include "ui/base/WindowHelpers.h"

#include "platform/os/Version.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"
#include "core/data/csDialog.h"
#include "ui/base/csTreeView.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class WindowHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { app().reset(); }
    void TearDown() override { app().reset(); }
};

TEST_F(WindowHelpersTest, FindVisibleFormTakesTheLastVisibleOneIgnoringCase) {
    Form* a = app().createForm<Form>("frmDoc");
    Form* b = app().createForm<Form>("frmList");
    EXPECT_EQ(FindVisibleForm("FRMDOC"), nullptr);
    a->show();
    b->show();
    EXPECT_EQ(FindVisibleForm("FRMDOC"), a);
    EXPECT_EQ(FindVisibleForm("frmlist"), b);
}

TEST_F(WindowHelpersTest, FindChildControlSearchesDepthFirstIgnoringCase) {
    Form* f = app().createForm<Form>("frmCard");
    auto* p1 = f->add<Panel>("p1");
    auto* p2 = p1->add<Panel>("p2");
    auto* p3 = p2->add<Panel>("p3");
    auto* button = p3->add<Button>("btnsave");
    EXPECT_EQ(FindChildControl(f, "TBUTTON", "BTNSAVE"), button);
    EXPECT_EQ(FindChildControl(f, "TPanel", "btnsave"), nullptr);
    EXPECT_EQ(FindChildControl(f, "tpanel", "P3"), p3);
}

TEST_F(WindowHelpersTest, ScaleToScreenCutsTheFraction) {
    EXPECT_EQ(ScaleToScreen(130), 130);
    app().setScreen({1920, 1080, 120});
    EXPECT_EQ(ScaleToScreen(130), 162);  // 162.5
    EXPECT_EQ(ScaleToScreen(10), 12);    // 12.5
    EXPECT_EQ(TextWidthOfChars(Font{}, 0), 0);
    EXPECT_GT(TextWidthOfChars(Font{}, 10), TextWidthOfChars(Font{}, 4));
}

TEST_F(WindowHelpersTest, GetExeVersionGivesTheBuildsVersion) {
    uint16_t major = 99, minor = 99, release = 99, build = 99;
    GetExeVersion(major, minor, release, build);
    const auto v = qx::os::programVersionNumbers();
    EXPECT_EQ(major, v.major);
    EXPECT_EQ(minor, v.minor);
    EXPECT_EQ(release, v.patch);
    EXPECT_EQ(build, 0);
}

TEST_F(WindowHelpersTest, GetCheckedRowShowsTheTickedLinesAndGivesTheChoice) {
    std::vector<std::string> boxes;
    auto previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    std::string result = "старое";
    GetCheckedRow(nullptr, "Выбор", "", result);
    std::vector<std::string> none;
    GetCheckedRow(&none, "Выбор", "", result);
    EXPECT_EQ(boxes, (std::vector<std::string>{"GetCheckedRow: Список S_Items не найден", "GetCheckedRow: Список пуст"}));
    EXPECT_EQ(result, "");

    std::vector<std::string> lines{"Приход", "Расход", "Перемещение"};
    std::string shown;
    app().responder().whenShown("frmCheckedRow").action([&](Form& f) {
        shown = f.caption();
        auto* tree = f.find<TcsTreeView>("TreeView");
        EXPECT_EQ(tree->GetCheckedIdList(), ",2,");
    }).result(mr::Ok);
    GetCheckedRow(&lines, "Виды движения", ",2,", result);
    EXPECT_EQ(shown, "Виды движения");
    EXPECT_EQ(result, ",2,");
    app().responder().whenShown("frmCheckedRow").result(mr::Cancel);
    GetCheckedRow(&lines, "Виды движения", ",0,1,", result);
    EXPECT_EQ(result, "");
    SetMessageHandler(previous);
}

}  // namespace
