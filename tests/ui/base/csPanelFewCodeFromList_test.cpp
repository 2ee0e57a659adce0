/*
 * Checks that one selection in the panel reads the same as zero-based indexes, as one-based
 * numbers and as the text in its edit. The fixture resets the application and builds a form with a
 * panel of three items, the middle one empty. The list window is replaced by a chooser hook, which
 * tear-down takes out before the application is reset.
 */
#include "ui/base/csPanelFewCodeFromList.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class FewCodeFromListTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        form = app().createForm<Form>("frmCard");
        panel = form->add<TcsPanelFewCodeFromList>("pnlColours");
        panel->SetCaption("Цвета");
        panel->Items = {"A", "", "C"};
        panel->FillListRows();
        panel->OnChange = [this](Component*) { ++changes; };
    }
    void TearDown() override {
        SetFewCodeListChooser(nullptr);
        app().reset();
    }
    Form* form = nullptr;
    TcsPanelFewCodeFromList* panel = nullptr;
    int changes = 0;
};

TEST_F(FewCodeFromListTest, IndexesNumbersAndTheShownTexts) {
    panel->SetSelectedIndexes("0,1,2");
    // The empty item is shown as a quoted space, so a chosen blank row still shows in the text.
    EXPECT_EQ(panel->Edit->text(), "A, \" \", C");
    EXPECT_EQ(panel->GetSelectedNumbers(), ",1,2,3,");
    EXPECT_EQ(panel->GetSelectedIndexes(), "0,1,2");
    EXPECT_EQ(panel->hint(), "Цвета  F2 - вызов справочника");
    EXPECT_EQ(changes, 1);
    // Numbers start at 1, so 0 matches no row and is dropped; 3 remains, which is index 2.
    panel->SetSelectedNumbers(",3,0,");
    EXPECT_EQ(panel->Edit->text(), "C");
    EXPECT_EQ(panel->GetSelectedIndexes(), "2");
    panel->Edit->clickButton(0);
    EXPECT_EQ(panel->Edit->text(), "");
    EXPECT_EQ(panel->GetSelectedIndexes(), "");
}

TEST_F(FewCodeFromListTest, F2ChoosesThroughTheListWindowAndDeleteClearsAWholeSelection) {
    std::vector<int> offered;
    SetFewCodeListChooser([&](const std::string& caption, const std::vector<std::string>& items,
                              std::vector<int>& selected) {
        EXPECT_EQ(caption, "Цвета");
        EXPECT_EQ(items.size(), 3u);
        offered = selected;
        // The chooser works in numbers too: 1 and 3 give "A, C".
        selected = {1, 3};
        return true;
    });
    panel->SetSelectedNumbers(",2,");
    form->show();
    panel->Edit->setFocus();
    form->pressKey(vk::F2);
    EXPECT_EQ(offered, (std::vector<int>{2}));
    EXPECT_EQ(panel->Edit->text(), "A, C");
    EXPECT_EQ(panel->GetSelectedNumbers(), ",1,3,");
    panel->Edit->selectAll();
    form->pressKey(vk::Delete);
    EXPECT_EQ(panel->Edit->text(), "");
}

} // namespace
