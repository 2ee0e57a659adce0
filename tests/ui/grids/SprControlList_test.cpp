/*
 * Exercises the navigator popups and the modal pick list by driving them as a user would, with
 * keys, clicks and scripted modal windows. The popup tests ask CheckItems to bring the items in
 * line with the navigator, then read visibility, enabled state and shortcuts, or press keys on the
 * form and watch which navigator handler fires. The list tests share one in-memory dataset between
 * the test and the window, so a choice or an edit made inside the window is read back from the
 * dataset's current row. Execute is modal, so the responder script that will close the window has
 * to be registered before it is called.
 */
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiTestSupport.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/csDbNavigator.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csStatusBar.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Both popups share their items and hot-key parking.
template <class P>
struct NavigatorPopupTest : test::UiTest {};
using NavigatorPopups = ::testing::Types<TSprPopup, TcsPopup>;
TYPED_TEST_SUITE(NavigatorPopupTest, NavigatorPopups);

TYPED_TEST(NavigatorPopupTest, WithoutANavigatorItsItemsAreHiddenAndDoNothing) {
    TypeParam menu;
    // Added before SetDBNavigator, yet expected at index 2 afterwards: the popup places its own
    // items ahead of those of the form.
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
    // Visibility and enabled state are both dropped here, but only visibility is restored below.
    // The item is therefore still disabled when it gets F8 back, which shows that being visible is
    // enough.
    own->setEnabled(false);
    menu.CheckItems();
    EXPECT_EQ(own->shortCut(), 0);
    // The parked entry is the item's name in capitals, an equals sign and the key text, so miOwn
    // with F8 gives MIOWN=F8. This is why the item was given a name above.
    EXPECT_EQ(menu.ParkedHotKeys(), (std::vector<std::string>{"MIOWN=F8"}));
    own->setVisible(true);
    menu.CheckItems();
    EXPECT_EQ(own->shortCut(), makeShortCut(vk::F8, 0));
    EXPECT_TRUE(menu.ParkedHotKeys().empty());
}

// The classic grid's popup over the classic navigator.
struct CsPopupTest : test::UiTest {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    TcsDbNavigator* nav = nullptr;
    TBDBGrid* grid = nullptr;
    TcsPopup* popup = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.createDataSet();
        for (int i = 1; i <= 3; ++i) ds.appendRecord({i});
        ds.first();
        form = app().createForm<Form>("frmClassic");
        nav = form->add<TcsDbNavigator>("nav");
        nav->SetDataSource(&src);
        grid = form->add<TBDBGrid>("grid");
        grid->setDataSource(&src);
        popup = form->make<TcsPopup>("popup");
        popup->SetDBNavigator(nav);
        grid->setPopupMenu(popup);
        // The hot-key test sends its keys to the form, so the grid that carries the popup has to
        // be the active control.
        form->setActiveControl(grid);
    }
    // Per command in menu order: "+" shown and enabled, "-" shown and disabled, "." hidden.
    std::string items() {
        // The items are refreshed on demand, so the string describes the navigator as it is now
        // and not as it was at the previous call.
        popup->CheckItems();
        std::string s;
        for (int c = 0; c < NavPopupCommandCount; ++c) {
            MenuItem* it = popup->CommandItem(TNavPopupCommand(c));
            s += !it->visible() ? '.' : it->enabled() ? '+' : '-';
        }
        return s;
    }
};

TEST_F(CsPopupTest, ItemsFollowTheNavigatorsButtons) {
    //                 E I C D R F O P V W X
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* items;
    } cases[] = {
        {"browsing", [] {}, "+++++++++++"},
        {"editing", [&] { ds.edit(); }, "----------+"},
        {"read-only", [&] { ds.cancel(); ds.setReadOnly(true); nav->ActiveChanged(); }, "----+++++++"},
        {"delete and filter off not shown",
         [&] {
             TDbButtonSet set = TcsDbNavigator::DefaultVisibleButtons();
             set.erase(dbnDelete);
             set.erase(dbnFilterOff);
             nav->SetVisibleButtons(set);
         },
         "---.++.++++"},
        {"closed", [&] { ds.close(); }, "---.--.---+"},
    };
    for (const Case& c : cases) {
        // The cases build on each other and cannot be reordered. The read-only step first cancels
        // the edit begun before it, and the closed step still runs with the reduced button set,
        // which is why its string keeps the two dots.
        c.act();
        EXPECT_EQ(items(), c.items) << c.what;
    }
}

TEST_F(CsPopupTest, EachHotKeyInTheGridReachesItsNavigatorButton) {
    std::string fired;
    // The label is captured by value because the parameter is gone by the time a handler runs; the
    // result string is captured by reference so that the loop can read it.
    auto on = [&](const char* what) { return [&fired, what](Component*) { fired = what; }; };
    nav->OnBtnEdit = on("edit");
    nav->OnBtnInsert = on("insert");
    nav->OnBtnCopy = on("copy");
    nav->OnBtnDelete = on("delete");
    nav->OnBtnRefresh = on("refresh");
    nav->OnBtnFilter = on("filter");
    nav->OnBtnFilterOff = on("filteroff");
    nav->OnBtnPrint = on("print");
    nav->OnBtnPreview = on("preview");
    nav->OnBtnFullWindow = on("fullwindow");
    nav->OnBtnExit = on("exit");
    popup->CheckItems();
    struct Case {
        KeyCode key;
        ShiftState shift;
        const char* fired;
    } cases[] = {
        {vk::F4, 0, "edit"},           {vk::Insert, 0, "insert"},          {vk::F5, 0, "copy"},
        {vk::Delete, 0, "delete"},     {vk::F11, 0, "refresh"},            {vk::F6, 0, "filter"},
        {vk::F6, shift::Ctrl, "filteroff"}, {vk::F9, shift::Ctrl, "print"}, {vk::F9, 0, "preview"},
        {vk::F11, shift::Ctrl, "fullwindow"}, {vk::Escape, 0, "exit"},
    };
    for (const Case& c : cases) {
        // Cleared for each key, so a key that reaches no button compares as empty instead of
        // passing on the previous name. F6, F9 and F11 each appear with and without Ctrl and must
        // reach different buttons.
        fired.clear();
        form->pressKey(c.key, c.shift);
        EXPECT_EQ(fired, c.fired) << shortCutToText(makeShortCut(c.key, c.shift));
    }
    // "Свойства" keeps the full-window button down and shows it checked.
    EXPECT_TRUE(nav->Button(dbnFullWindow)->down());
    EXPECT_TRUE(popup->PropertiesItem()->checked());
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
            // Codes run from 101 to 103, in the order the names are appended.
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
        // The window works on the dataset and the test application, so it is destroyed before the
        // base class tears its part down.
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

    // A list its caller did not title is still titled for the user.
    std::string title;
    // The cursor starts on the first row, so one Down and Enter choose the second, "Хлеб". The
    // title is taken while the window is open.
    app().responder().whenShown("TcsFormSpr").action([&](Form& f) { title = f.caption(); }).key(vk::Down).key(vk::Return);
    EXPECT_EQ(list->Execute(), mr::Ok);
    EXPECT_EQ(ds["NAME"].asString(), "Хлеб");
    EXPECT_EQ(title, "Выбор из списка");

    app().responder().whenShown("TcsFormSpr").key(vk::Escape);
    EXPECT_EQ(list->Execute(), mr::Cancel);

    // Checked from inside the window, right after Ctrl+Enter: no modal result may be set and the
    // row must already be posted. The Esc that follows is what ends Execute.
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
    // Esc cancels the choice, not the row that was posted before it.
    EXPECT_EQ(ds["NAME"].asString(), "Хлеб ржаной");
}

TEST_F(ListWindowTest, ADoubleClickChoosesUnlessARowIsEdited) {
    app().responder().whenShown("TcsFormSpr").action([&](Form&) { list->Grid->dblClick(); });
    EXPECT_EQ(list->Execute(), mr::Ok);
    app().responder()
        .whenShown("TcsFormSpr")
        .action([&](Form&) {
            // With the row in edit state the double click must not close the window, so the script
            // ends it with Cancel. Had the click chosen the row, Execute would have returned Ok as
            // in the first half.
            ds.edit();
            list->Grid->dblClick();
        })
        .result(mr::Cancel);
    EXPECT_EQ(list->Execute(), mr::Cancel);
}

// A list whose owner lays out the columns keeps their widths when the window
// is resized; the list's own columns follow the window.
TEST_F(ListWindowTest, ResizingLeavesTheColumnsOfAnOwnerLaidOutListAlone) {
    const int before = list->Grid->Columns(1)->width();
    list->Form->setBounds(0, 0, list->Form->width() + 200, list->Form->height());
    EXPECT_NE(list->Grid->Columns(1)->width(), before);

    TFormSprList own(nullptr, true);
    own.Grid->ClearColumns();
    TcsColumn* code = own.Grid->CreateColumn();
    code->setFieldName("CODE");
    code->setWidth(70);
    TcsColumn* name = own.Grid->CreateColumn();
    name->setFieldName("NAME");
    name->setWidth(120);
    own.SetCodeField("CODE");
    own.SetNameField("NAME");
    // Deliberately different from the 70 set on the column: the final check of 70 shows that
    // neither the code width nor the resize overrides the owner's layout.
    own.SetCodeWidth(60);
    own.SetDataSet(&ds);
    own.Form->setBounds(0, 0, own.Form->width() + 200, own.Form->height());
    EXPECT_EQ(own.Grid->Columns(0)->width(), 70);
    EXPECT_EQ(own.Grid->Columns(1)->width(), 120);
}

} // namespace
