#include "ui/grids/csInsBDBGrid.h"

#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "ui/grids/csStatusBar.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

class MarkingGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 20);
        ds.createDataSet();
        for (int i = 1; i <= 3; ++i) ds.appendRecord({i, "n" + std::to_string(i)});
        ds.first();
        form = app().createForm<Form>("frmList");
        grid = form->add<TcsInsBDBGrid>("grid");
        grid->setBounds(0, 0, 300, 200);
        grid->setDataSource(&src);
        grid->SetReadOnly(true);  // a list to choose from, as the list window has it
        search = form->add<TqxIncrementalSearch>("edSearch");
        search->SetCurrentControl(grid);
        grid->EditSearch = search;
        grid->OnKeyDown = [this](Component* s, KeyCode& k, ShiftState sh) { grid->MarkingKeyDown(s, k, sh); };
        form->show();
    }
    void TearDown() override { app().reset(); }
    int icon(int row) {
        int index = -1;
        if (grid->OnGetIconIndex) grid->OnGetIconIndex(grid, row, 0, 0, "ID", db::Value(), index);
        return index;
    }

    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    TcsInsBDBGrid* grid = nullptr;
    TqxIncrementalSearch* search = nullptr;
};

// Marking is on only with FieldIns: then Space marks the current record by
// its Id (FieldId left empty) and moves on, and the mark picture shows.
TEST_F(MarkingGridTest, SpaceMarksOnlyWithAMarkColumn) {
    EXPECT_EQ(grid->FieldId(), "Id");
    grid->InitMarking();
    grid->setFocus();
    form->pressKey(vk::Space);
    EXPECT_EQ(grid->InsertRecord()->GetMarkedCount(), 0);
    EXPECT_EQ(icon(0), -1);  // no mark pictures at all

    grid->SetFieldIns("INS");
    grid->InitMarking();
    ds.first();
    form->pressKey(vk::Space);
    EXPECT_EQ(grid->InsertRecord()->Marks(), std::vector<std::string>{"1"});
    EXPECT_EQ(ds["ID"].asInteger(), 2);
    EXPECT_EQ(icon(grid->rowOfDataRow(0)), 1);
    EXPECT_EQ(icon(grid->rowOfDataRow(1)), 0);
    form->pressKey('A', shift::Ctrl);
    EXPECT_EQ(grid->InsertRecord()->GetMarkedCount(), 3);
    form->pressKey('D', shift::Ctrl);
    EXPECT_EQ(grid->InsertRecord()->GetMarkedCount(), 0);
}

// While the search edit is typing a text, Space belongs to the search.
TEST_F(MarkingGridTest, SpaceGoesToATypedSearchInsteadOfMarking) {
    grid->SetFieldIns("INS");
    grid->InitMarking();
    grid->setFocus();
    char32_t letter = U'н';
    grid->keyPress(letter);
    ASSERT_TRUE(search->TypingMode());
    form->pressKey(vk::Space);
    EXPECT_EQ(grid->InsertRecord()->GetMarkedCount(), 0);
    EXPECT_EQ(search->text(), "Н ");
}

// The two switches between in-place editing and browsing.
TEST_F(MarkingGridTest, EditAndBrowseModes) {
    PopupMenu* menu = form->make<PopupMenu>("pm");
    grid->setPopupMenu(menu);
    grid->BeginCellEdit();
    EXPECT_FALSE(grid->ReadOnly());
    EXPECT_EQ(grid->popupMenu(), nullptr);
    SetGridBrowseMode(grid, menu);
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_EQ(grid->popupMenu(), menu);
    SetGridBrowseMode(grid, nullptr);
    EXPECT_EQ(grid->popupMenu(), nullptr);
}

}  // namespace
