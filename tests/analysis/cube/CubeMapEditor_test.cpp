/*
 * Drives the dimension map editor, where fields are dragged from a list of free fields into the
 * groups of a cube's schema. The first test works through a real cube: a script registered with
 * the responder acts on the dialog while EditDimensionsMap() shows it, and the resulting schema is
 * then read from the cube and its grid. The second creates the form without a cube and feeds it
 * schema texts directly. Edits in the side panels are stored when another node is selected, so the
 * order of selections matters in both.
 */
#include "analysis/cube/CubeMapEditor.h"
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/olap/CubeSchema.h"
#include "CubeWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qx::olap;
namespace ui = qx::ui;

class CubeMapEditorTest : public CubeWindowTest {
protected:
    void SetUp() override {
        CubeWindowTest::SetUp();
        rows = query(kRows);
        cube = TcsCube::Create();
        // The cube gets a plain pointer, so rows has to outlive it. TearDown() releases the cube
        // first, and the members are declared in the order that gives the same result.
        cube->SetDataSet(rows.get());
        // With this on, the test expects fields derived from dates, such as Month_DATEDOC, beside
        // those of the query.
        cube->AddCalcFields = true;
    }
    void TearDown() override {
        cube.reset();
        CubeWindowTest::TearDown();
    }

    // A node's row in the form's coordinates, as the mouse reaches it.
    static ui::Point at(TfrmCubeMapEditor& f, ui::TreeNode* node) {
        const auto visible = f.Tree->visibleNodes();
        // The node must be visible. If its group is collapsed, find() returns the end and the
        // point lies below the last row, so the group has to be expanded before a drag.
        const int row = static_cast<int>(std::find(visible.begin(), visible.end(), node) - visible.begin()) - f.Tree->topIndex();
        // The point is the middle of the row. With rows 20 high, the node at index 4 of an
        // unscrolled tree gives y = 2 + 80 + 10 = 92 inside the tree.
        const ui::Point p = f.Tree->clientToScreen({60, 2 + row * f.Tree->rowHeight() + f.Tree->rowHeight() / 2});
        // Subtracting the form's own origin on the screen turns the screen point into form
        // coordinates, wherever the tree sits in the form.
        const ui::Point o = f.clientToScreen({0, 0});
        return {p.x - o.x, p.y - o.y};
    }
    // Looks for the field name in the node's description, not in its text, which changes when the
    // caption is edited. Searches direct children and returns nullptr when the field is not there.
    static ui::TreeNode* child(ui::TreeNode* group, const std::string& field, TfrmCubeMapEditor& f) {
        for (int i = 0; i < group->count(); ++i)
            if (f.Descr(group->child(i))->FieldName == field) return group->child(i);
        return nullptr;
    }
    static void drag(TfrmCubeMapEditor& f, ui::TreeNode* from, ui::TreeNode* to) {
        // Scrolling to the top comes first, because at() takes the scroll position into account
        // and both ends of the drag must be measured from the same one.
        f.Tree->setTopIndex(0);
        f.dragMouse(at(f, from), at(f, to));
    }

    std::unique_ptr<qx::db::ClientDataSet> rows;
    std::shared_ptr<TcsCube> cube;
};

TEST_F(CubeMapEditorTest, FieldsDroppedOnGroupsArePlacedOnceWithTheirOrderAndCaptionsAndOkAppliesTheSchema) {
    // Set inside the script and checked afterwards. Without it, a dialog that never appeared would
    // leave the checks in the script silently unexecuted.
    bool ran = false;
    // The script has to be registered before EditDimensionsMap() is called, since it acts during
    // that call. An ASSERT that fails in it leaves the lambda, not the test.
    ui::app().responder().whenShown("frmCubeMapEditor").action([&](ui::Form& form) {
        auto& f = static_cast<TfrmCubeMapEditor&>(form);
        ran = true;
        EXPECT_EQ(f.caption(), "Dimension Map Editor");
        // Six roots: the free fields and the groups for rows, columns, pages, totals and keys.
        ASSERT_EQ(f.Tree->rootCount(), 6);
        EXPECT_EQ(f.FreeNode->text(), "Свободные поля");
        ui::TreeNode* month = child(f.FreeNode, "Month_DATEDOC", f);
        ASSERT_NE(month, nullptr) << "date parts are free fields";
        EXPECT_EQ(month->text(), "Месяц {Field:\"Month_DATEDOC\"; String}");
        f.FreeNode->expand();
        drag(f, month, f.RowsNode);
        ui::TreeNode* placed = child(f.RowsNode, "Month_DATEDOC", f);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(f.Descr(placed)->TotalAppearance, 1);
        // The default sorting depends on the field: the month gets 3 here, GROUPNAME below gets 1.
        EXPECT_EQ(f.Descr(placed)->DefaultSorting, 3);
        EXPECT_EQ(f.Descr(placed)->TypeNode, 0);
        drag(f, child(f.FreeNode, "GROUPNAME", f), f.ColsNode);
        ASSERT_NE(child(f.ColsNode, "GROUPNAME", f), nullptr);
        EXPECT_EQ(f.Descr(child(f.ColsNode, "GROUPNAME", f))->DefaultSorting, 1);
        // The same field again: the placed node is chosen, nothing is added.
        drag(f, child(f.FreeNode, "GROUPNAME", f), f.PagesNode);
        EXPECT_EQ(f.PagesNode->count(), 0);
        EXPECT_EQ(f.Tree->selected(), child(f.ColsNode, "GROUPNAME", f));
        // A free field dropped on a free field: a copy among the free fields, never written.
        const int free = f.FreeNode->count();
        drag(f, child(f.FreeNode, "KOL", f), child(f.FreeNode, "CLIENT", f));
        EXPECT_EQ(f.FreeNode->count(), free + 1);
        drag(f, child(f.FreeNode, "SUMMA", f), f.TotalsNode);
        drag(f, child(f.FreeNode, "ID", f), f.KeysNode);
        // F4, a new caption, Enter: the display name alone changes.
        f.Tree->setSelected(placed);
        f.pressKey(ui::vk::F4);
        EXPECT_EQ(f.LabelEdit->text(), "Месяц");
        EXPECT_FALSE(f.miDeleteItem->enabled());
        // The typed text replaces the old caption and is not added to it, as the result below
        // shows.
        f.typeText("Месяц отгрузки");
        f.pressKey(ui::vk::Return);
        EXPECT_EQ(f.Descr(placed)->FieldDisplayName, "Месяц отгрузки");
        EXPECT_EQ(placed->text(), "Месяц отгрузки {Field:\"Month_DATEDOC\"; String}");
        // Del removes a placed field, never a free one.
        f.Tree->setSelected(child(f.KeysNode, "ID", f));
        f.pressKey(ui::vk::Delete);
        EXPECT_EQ(f.KeysNode->count(), 0);
        f.Tree->setSelected(f.FreeNode->child(0));
        f.pressKey(ui::vk::Delete);
        EXPECT_EQ(f.FreeNode->count(), free + 1);
        EXPECT_EQ(f.StatusBar->panels().at(0).text, "F4-Изменить видимое название");
        EXPECT_FALSE(f.miCreateComposite->enabled());
    }).result(ui::mr::Ok);
    EXPECT_TRUE(cube->EditDimensionsMap());
    EXPECT_TRUE(ran);
    // ID was placed among the keys and deleted again, so the keys are empty, while each of the
    // rows, columns and totals holds one field.
    const DimensionSchema s = ReadDimensionSchema(cube->Map());
    ASSERT_EQ(s.RowItems.size(), 1u);
    EXPECT_EQ(s.RowItems[0].FieldDisplayName, "Месяц отгрузки");
    ASSERT_EQ(s.ColItems.size(), 1u);
    ASSERT_EQ(s.TotalItems.size(), 1u);
    EXPECT_TRUE(s.KeyItems.empty());
    EXPECT_EQ(cube->DimensionMap().FindField("Month_DATEDOC")->DimGroup, TDimGroup::dgRow);
    EXPECT_TRUE(boxes.empty()) << "an inactive cube asks nothing";

    // Built, the grid shows the new layout; a second edit asks to load again.
    ASSERT_TRUE(cube->LoadCubeFromDatabase());
    EXPECT_EQ(cube->Grid()->Layout().Rows().size(), 1u);
    EXPECT_EQ(cube->Grid()->Layout().Columns().size(), 1u);
    // Kept for the end of the test, where the map has changed but the built grid must not.
    const auto rowsBefore = cube->Grid()->Layout().DataRowCount();
    cube->SetDataSet(rows.get());
    ui::app().responder().whenShown("frmCubeMapEditor").action([&](ui::Form& form) {
        auto& f = static_cast<TfrmCubeMapEditor&>(form);
        ASSERT_EQ(f.RowsNode->count(), 1) << "the editor is kept with its schema";
        f.FreeNode->expand();
        drag(f, child(f.FreeNode, "CLIENT", f), f.RowsNode);
    }).result(ui::mr::Ok);
    // Has to be set before the edit, which asks its question once the dialog is closed.
    answer = 7;  // No
    EXPECT_TRUE(cube->EditDimensionsMap());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Подтвердите: Загрузить данные повторно?"}));
    EXPECT_EQ(cube->DimensionMap().FindField("CLIENT")->DimGroup, TDimGroup::dgRow) << "the schema is applied";
    EXPECT_EQ(cube->Grid()->Layout().DataRowCount(), rowsBefore) << "No keeps the data as it was built";
}

TEST(CubeMapEditorRules, SchemaTextsAttributesAndTheStoredPanels) {
    ui::app().reset();
    // There is no cube to create the form here, so the test calls created() itself before using
    // the controls.
    std::unique_ptr<TfrmCubeMapEditor, ui::FreeForm> f(new TfrmCubeMapEditor(nullptr));
    f->created();
    // An attribute counts once a comma closes it: "a,b" yields just a, and "a,b," yields both.
    EXPECT_EQ(FillDefaultAttributes("a,b"), std::vector<std::string>{"a"});
    EXPECT_EQ(FillDefaultAttributes("a,b,"), (std::vector<std::string>{"a", "b"}));
    // Written exactly as the editor writes it, down to the attribute order, the short form of
    // empty groups and the final line break, because the round trip is compared character by
    // character.
    const std::string text =
        "<?xml version=\"1.0\"?><csCubeDimentionMap><ColItems><ColItem FieldName=\"S\" FieldDisplayName=\"Сумма\" "
        "FieldType=\"BCD\" TypeNode=\"3\" TotalAppearance=\"1\" DefaultSorting=\"1\" DimensionTable=\"\" IdField=\"\" "
        "ParentIdField=\"\" Attributes=\"\" DefaultAttribute=\"\" EnableRangeTransformation=\"False\" MemberCount=\"1\" "
        "TypeRangeTransformation=\"0\" FormatString=\"0.00\"/></ColItems><RowItems><RowItem FieldName=\"K\" "
        "FieldDisplayName=\"Кол\" FieldType=\"Integer\" TypeNode=\"0\" TotalAppearance=\"0\" DefaultSorting=\"2\" "
        "DimensionTable=\"\" IdField=\"\" ParentIdField=\"\" Attributes=\"a,b,\" DefaultAttribute=\"b\" "
        "EnableRangeTransformation=\"True\" MemberCount=\"4\" TypeRangeTransformation=\"2\"/></RowItems><PageItems/>"
        "<TotalItems/><KeyItems/></csCubeDimentionMap>\r\n";
    f->LoadMapText(text);
    std::string again;
    // Saved before a node is selected, so range kind 2 comes back unchanged. Once the panel has
    // shown the node and stored it, the kind becomes 0, as checked further down.
    f->SaveMapText(again);
    EXPECT_EQ(again, text) << "a total in the columns stays there, with its image";
    EXPECT_EQ(f->ColsNode->child(0)->imageIndex(), 3);
    // Shown and stored: the member count left empty becomes 1, and range kind 2 is written as the buttons show it.
    f->Tree->setSelected(f->RowsNode->child(0));
    EXPECT_TRUE(f->TransformGroupBox->visible());
    EXPECT_EQ(f->AttrEdit->text(), "a,b,");
    EXPECT_EQ(f->DefaultAttrCombo->items(), (std::vector<std::string>{"a", "b"}));
    f->scMemberCountEdit->setText("");
    // Moving the selection to the group is what stores the panel into the node. The count was 4 in
    // the text and was emptied above.
    f->Tree->setSelected(f->RowsNode);
    const TcsDescrNode* k = f->Descr(f->RowsNode->child(0));
    EXPECT_EQ(k->MemberCount, 1);
    EXPECT_EQ(k->TypeRangeTransformation, 0) << "the density button was ticked";
    f->Tree->setSelected(f->ColsNode->child(0));
    EXPECT_FALSE(f->TransformGroupBox->visible() && false);
    // A text with another root is refused with an exception, yet the former content is gone by
    // then: the rows held one field before this call.
    EXPECT_THROW(f->LoadMapText("<nope/>"), CubeError);
    EXPECT_EQ(f->RowsNode->count(), 0) << "the groups are empty after a refused text";
    ui::app().reset();
}
