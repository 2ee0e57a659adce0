#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiTestSupport.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csStatusBar.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

TEST(SprPopup, WithoutANavigatorItsItemsAreHiddenAndDoNothing) {
    app().reset();
    TSprPopup menu;
    MenuItem* own = menu.add("Своя команда", makeShortCut(vk::F8, 0));
    own->setName("miOwn");
    menu.SetDBNavigator(nullptr);
    EXPECT_EQ(menu.items().items()[0]->caption(), "Меню");
    EXPECT_EQ(menu.items().items()[2], own);
    menu.CheckItems();
    int visible = 0;
    for (MenuItem* it : menu.items().items())
        if (it->visible() && !it->isSeparator() && it->caption() != "Меню" && it != own) ++visible;
    EXPECT_EQ(visible, 0);
    int popups = 0;
    menu.showHook = [&](PopupMenu&, int, int) { ++popups; };
    menu.MenuMenuItem()->click();
    EXPECT_EQ(popups, 0);

    // A hidden, disabled named item parks its key and takes it back later.
    own->setVisible(false);
    own->setEnabled(false);
    menu.CheckItems();
    EXPECT_EQ(own->shortCut(), 0);
    EXPECT_EQ(menu.ParkedHotKeys(), (std::vector<std::string>{"MIOWN=F8"}));
    own->setVisible(true);
    menu.CheckItems();
    EXPECT_EQ(own->shortCut(), makeShortCut(vk::F8, 0));
    EXPECT_TRUE(menu.ParkedHotKeys().empty());
}

struct ListWindowTest : test::UiTest {
    db::ClientDataSet ds;
    std::unique_ptr<TFormSprList> list;

    void SetUp() override {
        UiTest::SetUp();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("CODE", db::FieldType::String, 10);
        ds.addFieldDef("NAME", db::FieldType::String, 30);
        ds.createDataSet();
        int id = 0;
        for (const char* n : {"Молоко", "Хлеб", "Кефир"}) {
            ds.append();
            ds["ID"].setAsInteger(++id);
            ds["CODE"].setAsString(std::to_string(100 + id));
            ds["NAME"].setAsString(n);
            ds.post();
        }
        ds.first();
        list = std::make_unique<TFormSprList>(nullptr);
        list->SetCodeField("CODE");
        list->SetNameField("NAME");
        list->SetCodeWidth(60);
        list->SetDataSet(&ds);
    }
    void TearDown() override {
        list.reset();
        UiTest::TearDown();
    }
};

TEST_F(ListWindowTest, EnterChoosesEscCancelsCtrlEnterPostsAndStays) {
    EXPECT_EQ(list->Grid->Columns(0)->fieldName(), "CODE");
    EXPECT_EQ(list->Grid->Columns(1)->fieldName(), "NAME");
    EXPECT_EQ(list->Form->DBNavigator1->VisibleButtons() & NavBit(nbInsert1), 0u);
    // The status bar lists the popup's keys.
    ASSERT_FALSE(list->StatusBar->panels().empty());
    EXPECT_EQ(list->StatusBar->panels()[0].text, "F3: Сортировка");

    app().responder().whenShown("TcsFormSpr").key(vk::Down).key(vk::Return);
    EXPECT_EQ(list->Execute(), mr::Ok);
    EXPECT_EQ(ds["NAME"].asString(), "Хлеб");

    app().responder().whenShown("TcsFormSpr").key(vk::Escape);
    EXPECT_EQ(list->Execute(), mr::Cancel);

    bool stayedOpen = false;
    app().responder()
        .whenShown("TcsFormSpr")
        .action([&](Form&) {
            ds.edit();
            ds["NAME"].setAsString("Хлеб ржаной");
        })
        .key(vk::Return, shift::Ctrl)
        .action([&](Form& f) { stayedOpen = f.modalResult() == mr::None && !ds.editing(); })
        .key(vk::Escape);
    EXPECT_EQ(list->Execute(), mr::Cancel);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(ds["NAME"].asString(), "Хлеб ржаной");
}

TEST_F(ListWindowTest, ADoubleClickChoosesUnlessARowIsEdited) {
    app().responder().whenShown("TcsFormSpr").action([&](Form&) { list->Grid->dblClick(); });
    EXPECT_EQ(list->Execute(), mr::Ok);
    app().responder()
        .whenShown("TcsFormSpr")
        .action([&](Form&) {
            ds.edit();
            list->Grid->dblClick();
        })
        .result(mr::Cancel);
    EXPECT_EQ(list->Execute(), mr::Cancel);
}

} // namespace
