/*
 * Checks a panel that takes column titles dragged from a grid and shows those fields of the
 * current record as movable items. The fixture ties one box to a grid over a single record and
 * replaces the message handler, so that close() gets its answer from a variable and the questions
 * asked are kept. The tests call the drag and mouse handlers directly with made-up coordinates.
 * Layouts travel through XML into a second box on the same grid. Items and panels are freed later
 * than the click that asks for it, so those tests run the message queue before they look at the
 * result.
 */
#include "ui/base/qxDropBox.h"

#include "core/data/csDialog.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

class DropBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        ds.addFieldDef("NAME", db::FieldType::String, 30);
        ds.addFieldDef("ACTIVE", db::FieldType::Integer);
        ds.addFieldDef("STATE", db::FieldType::Integer);
        ds.addFieldDef("KOL", db::FieldType::Float);
        ds.createDataSet();
        ds.append();
        ds["NAME"].setAsString("Молоко");
        ds["ACTIVE"].setAsInteger(1);
        // The value -1 is what the picture combo's entry is matched against in the round trip
        // test.
        ds["STATE"].setAsInteger(-1);
        ds["KOL"].setAsFloat(2);
        ds.post();
        form = app().createForm<Form>("frmList");
        grid = form->add<DataGrid>("grdList");
        grid->setDataSource(&src);
        grid->addColumn("NAME", "Наименование", 120);
        grid->addColumn("ACTIVE", "Активен", 40);
        grid->addColumn("STATE", "Состояние", 30);
        grid->addColumn("KOL", "  ", 60);
        box = app().createForm<TqxDropBox>("DropBox1");
        box->SetGrid(grid);
        previous = SetMessageHandler([this](const MessageRequest& r) {
            asked.push_back(r.text);
            return answer;
        });
    }
    // The handler captures this fixture, so the previous one is put back before the fixture dies.
    // The reset frees the form and the box while ds and src, which they use, still exist.
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    DataGrid* grid = nullptr;
    TqxDropBox* box = nullptr;
    MessageHandler previous;
    std::vector<std::string> asked;
    int answer = -1;
};

TEST_F(DropBoxTest, ADroppedColumnMovesOutOfTheGridUnlessCtrlIsHeld) {
    EXPECT_EQ(GridDropBoxes(grid), std::vector<TqxDropBox*>{box});
    EXPECT_EQ(box->caption(), "Перетащите сюда заголовок столбца");
    // A component that is not a dragged column title is refused. DragDrop checks this for itself
    // and adds nothing, even when the caller ignores DragOver's answer.
    Component other;
    EXPECT_FALSE(box->DragOver(&other));
    box->DragDrop(&other, 100, 100, shift::None);
    EXPECT_EQ(box->ItemCount(), 0);

    TqxDummyDragWinControl name(nullptr, grid, 0);
    ASSERT_TRUE(box->DragOver(&name));
    box->DragDrop(&name, 100, 50, shift::None);
    EXPECT_FALSE(grid->column(0)->visible());
    ASSERT_EQ(box->ItemCount(), 1);
    EXPECT_EQ(box->GetItemKind(0), "text");
    EXPECT_EQ(box->GetItemCaption(0), "Наименование");
    EXPECT_EQ(box->GetItemFieldName(0), "NAME");
    EXPECT_EQ(box->GetItemDataSource(0), &src);
    // The item is placed 60 pixels left of and 6 above the drop point, so a drop at (100, 50)
    // gives left 40 and top 44.
    EXPECT_EQ(box->GetItemLeft(0), 100 - 60);
    EXPECT_EQ(box->GetItemTop(0), 50 - 6);
    EXPECT_EQ(box->GetItemWidth(0), 170);
    // The editor shows the current row and takes no input.
    auto* edit = dynamic_cast<Edit*>(box->Item(0)->Editor);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "Молоко");
    EXPECT_FALSE(edit->enabledChain());

    // The last argument picks the item's kind: 1 makes a check box, while the drop above, without
    // it, made a text item. With Ctrl the column stays in the grid.
    TqxDummyDragWinControl active(nullptr, grid, 1, 1);
    box->DragDrop(&active, 10, 10, shift::Ctrl);
    EXPECT_TRUE(grid->column(1)->visible());
    EXPECT_EQ(box->GetItemKind(1), "checkbox");
    EXPECT_TRUE(dynamic_cast<CheckBox*>(box->Item(1)->Editor)->checked());

    // A blank column title becomes "Пусто".
    TqxDummyDragWinControl blank(nullptr, grid, 3);
    box->DragDrop(&blank, 10, 10, shift::Shift);
    EXPECT_EQ(box->GetItemCaption(2), "Пусто");
}

TEST_F(DropBoxTest, ItemsMoveWithTheLeftButtonAndWidenWithTheRightOneToAtLeast80) {
    TqxDummyDragWinControl name(nullptr, grid, 0);
    box->DragDrop(&name, 100, 50, shift::None);
    TqxDropBoxItem* item = box->Item(0);
    const int left = item->left(), top = item->top();

    box->ItemMouseDown(item, shift::LeftButton, shift::LeftButton, 10, 5);
    EXPECT_EQ(box->caption(), "Правая кнопка - изменить ширину");
    // The item moves by the distance from the press point: from (10, 5) to (30, 25) is 20 pixels
    // each way.
    box->ItemMouseMove(item, shift::LeftButton, 30, 25);
    EXPECT_EQ(item->left(), left + 20);
    EXPECT_EQ(item->top(), top + 20);
    box->ItemMouseUp(item, shift::LeftButton, shift::None, 30, 25);
    EXPECT_EQ(box->caption(), "Перетащите сюда заголовок столбца");
    // -1 means that no press is being followed.
    EXPECT_EQ(box->DragStartX, -1);

    box->ItemMouseDown(item, shift::RightButton, shift::RightButton, 10, 5);
    EXPECT_TRUE(box->MouseCaptured);
    // With the right button the pointer's x within the item becomes the width: 200 is taken as it
    // is, 30 is raised to the least width of 80.
    box->ItemMouseMove(item, shift::RightButton, 200, 5);
    EXPECT_EQ(item->width(), 200);
    box->ItemMouseMove(item, shift::RightButton, 30, 5);
    EXPECT_EQ(item->width(), 80);
    box->ItemMouseUp(item, shift::RightButton, shift::None, 30, 5);
    EXPECT_FALSE(box->MouseCaptured);
    // The inner controls follow the new width. Frame and editor each give up their own height plus
    // a margin of 2 or 6, and the close button sits its height plus 4 from the right edge.
    EXPECT_EQ(item->Frame->width(), 80 - item->Frame->height() - 2);
    EXPECT_EQ(item->Editor->width(), 80 - item->Editor->height() - 6);
    EXPECT_EQ(item->CloseButton->left(), 80 - item->CloseButton->height() - 4);

    // Moves without a button held forget the press point.
    box->ItemMouseDown(item, shift::LeftButton, shift::LeftButton | shift::Ctrl, 1, 1);
    box->ItemMouseMove(item, shift::None, 50, 50);
    EXPECT_EQ(box->DragStartX, -1);
    EXPECT_EQ(item->width(), 80);
}

TEST_F(DropBoxTest, TheCloseButtonFreesItsItemAfterTheClick) {
    TqxDummyDragWinControl name(nullptr, grid, 0);
    box->DragDrop(&name, 100, 50, shift::Ctrl);
    // Ctrl leaves the column in the grid, and the same column may be dropped twice.
    box->DragDrop(&name, 100, 90, shift::Ctrl);
    // The button belongs to the item it removes, so freeing the item inside the click would
    // destroy the button while its handler runs. The count stays 2 until the queue is processed;
    // then the second item, at top 84, moves to index 0.
    box->Item(0)->CloseButton->click();
    EXPECT_EQ(box->ItemCount(), 2);
    app().processMessages();
    ASSERT_EQ(box->ItemCount(), 1);
    EXPECT_EQ(box->GetItemTop(0), 90 - 6);
}

TEST_F(DropBoxTest, SaveItemsAndLoadItemsRoundTripAndSkipUnknownFields) {
    // AddItem takes the kind's number: 0 is "text", 1 "checkbox" and 2 "imagecombobox", whose
    // second argument is the picture to show.
    box->AddItem(0);
    box->SetItemCaption(0, "Наименование");
    box->SetItemFieldName(0, "NAME");
    box->SetItemLeft(0, 10);
    box->SetItemTop(0, 20);
    box->SetItemWidth(0, 170);
    box->AddItem(1);
    box->SetItemCaption(1, "Активен");
    box->SetItemFieldName(1, "ACTIVE");
    box->SetItemReadOnly(1, true);
    box->SetItemWidth(1, 90);
    box->AddItem(2, 2);
    box->SetItemCaption(2, "Состояние");
    box->SetItemFieldName(2, "STATE");
    box->SetItemLeft(2, 5);
    box->SetItemWidth(2, 100);

    pugi::xml_document doc;
    pugi::xml_node layout = doc.append_child("DropBox");
    box->SaveItems(layout);
    std::vector<std::string> kinds;
    for (pugi::xml_node n : layout.children("Item")) kinds.push_back(n.attribute("Kind").value());
    EXPECT_EQ(kinds, (std::vector<std::string>{"text", "checkbox", "imagecombobox"}));
    pugi::xml_node second = layout.child("Item").next_sibling();
    // Defaults are left out: no Left, Top or Param for the check box.
    EXPECT_TRUE(second.attribute("ReadOnly").as_bool());
    EXPECT_FALSE(second.attribute("Left"));
    EXPECT_FALSE(second.attribute("Param"));
    EXPECT_EQ(layout.last_child().attribute("Param").as_int(), 2);

    // A stored item whose field the grid lacks is skipped, the others come back.
    pugi::xml_node stray = layout.insert_child_before("Item", second);
    stray.append_attribute("FieldName") = "GONE";
    stray.append_attribute("Caption") = "Пропавшее";
    // KOL is a real column of the grid, so it is the unknown kind that keeps this item out: of
    // five stored items three are loaded.
    pugi::xml_node odd = layout.append_child("Item");
    odd.append_attribute("FieldName") = "KOL";
    odd.append_attribute("Kind") = "spinedit";

    TqxDropBox* other = app().createForm<TqxDropBox>("DropBox2");
    other->SetGrid(grid);
    other->AddItem(0);  // cleared by the load
    other->LoadItems(layout);
    ASSERT_EQ(other->ItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(other->GetItemKind(i), box->GetItemKind(i));
        EXPECT_EQ(other->GetItemCaption(i), box->GetItemCaption(i));
        EXPECT_EQ(other->GetItemFieldName(i), box->GetItemFieldName(i));
        EXPECT_EQ(other->GetItemReadOnly(i), box->GetItemReadOnly(i));
        EXPECT_EQ(other->GetItemLeft(i), box->GetItemLeft(i));
        EXPECT_EQ(other->GetItemTop(i), box->GetItemTop(i));
        EXPECT_EQ(other->GetItemWidth(i), box->GetItemWidth(i));
        EXPECT_EQ(other->GetItemParam(i), box->GetItemParam(i));
        // The data source is not stored in the XML; a loaded item takes it from the grid.
        EXPECT_EQ(other->GetItemDataSource(i), &src);
    }
    // The picture combo's only entry: "-1" for picture 2, showing it for the row's -1.
    auto* combo = dynamic_cast<TqxDropBoxImageCombo*>(other->Item(2)->Editor);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->Entries.front().Value, "-1");
    EXPECT_EQ(combo->ShownImageIndex(), 2);
    EXPECT_EQ(GridDropBoxes(grid), (std::vector<TqxDropBox*>{box, other}));

    pugi::xml_document all;
    // With true the defaults are written as well, so item 0 gets an explicit ReadOnly of "False".
    box->SaveItems(all.append_child("DropBox"), true);
    EXPECT_EQ(std::string(all.first_child().first_child().attribute("ReadOnly").value()), "False");
}

TEST_F(DropBoxTest, TheCloseQuestionHidesDestroysOrLeavesThePanel) {
    box->show();
    answer = -1;  // Esc
    box->close();
    EXPECT_TRUE(box->visible());
    answer = 3;  // "Отмена"
    box->close();
    EXPECT_TRUE(box->visible());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Выберите действие");

    answer = 1;  // "Скрыть"
    box->close();
    EXPECT_FALSE(box->visible());
    // A hidden box still belongs to its grid and can be shown again.
    EXPECT_EQ(GridDropBoxes(grid).size(), 1u);

    box->show();
    // Watch turns false once the box is destroyed, which lets the test ask without touching the
    // freed pointer.
    Watch<TqxDropBox> watched(box);
    answer = 2;  // "Уничтожить"
    box->close();
    // The grid loses the box at once, but the object itself lives until the queued messages run,
    // as close() is still working on it.
    EXPECT_TRUE(GridDropBoxes(grid).empty());
    app().processMessages();
    EXPECT_FALSE(watched);
}

}  // namespace
