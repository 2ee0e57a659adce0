// The administrator's windows on screen: the rights tree ticked key by key,
// the accounts list narrowed as the search is typed.

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "platform/ui/qt/QtPresenter.h"
#include "shell/MakeUser.h"
#include "shell/EditUser.h"
#include "shell/RightsWindows.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "support/KeyStrokes.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <QCoreApplication>
#include <QWidget>
#include <QKeyEvent>
#include <QLineEdit>

#include <filesystem>
#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Shows the windows through a QtPresenter and sends key events to their Qt widgets. A window that
// runs modally blocks its caller, so the test posts its checks to the application first and then
// makes the call that opens the window; the posted code ends by clicking OK, which lets that call
// return.
class AdminOnScreen : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        // Makes the rights windows available to TUser::EditRights; TearDown takes the three hooks
        // out again one by one.
        InstallRightsWindows();
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM Users WHERE Id > 1"));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM TreeTask"));
        // The tree gets one root, 1, with the children 104 and 105. The accounts are 20 and 21 and
        // the group 10, which has no code; with Id 1 kept from the fixture the list holds four
        // rows.
        for (const char* sql :
             {"INSERT INTO TreeTask (Id, Parent, TypeOper, Name) VALUES (1, 0, 1, 'Справочники')",
              "INSERT INTO TreeTask (Id, Parent, TypeOper, Name) VALUES (104, 1, 104, 'Товары')",
              "INSERT INTO TreeTask (Id, Parent, TypeOper, Name) VALUES (105, 1, 105, 'Клиенты')",
              "INSERT INTO Users (Id, UserName, UserCode, IsGroup, IdUserGroup) VALUES (20, 'Анна', 'ANNA', 0, 0)",
              "INSERT INTO Users (Id, UserName, UserCode, IsGroup, IdUserGroup) VALUES (21, 'Борис', 'BOR', 0, 0)",
              "INSERT INTO Users (Id, UserName, IsGroup, IdUserGroup) VALUES (10, 'Кассиры', 1, 0)"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        admin.DataBaseName = MainConnectionName;
        // Gives the administrator rights directly, without a login, in the stored form: kind,
        // equals sign, ids between commas, line end.
        admin.Rights.SetText("3=,379,\r\n");
    }
    void TearDown() override {
        SetRightsTreeWindow(nullptr);
        SetFieldRightsWindow(nullptr);
        SetUserNodeRightsWindow(nullptr);
        // The application is reset while the presenter still exists; the presenter goes last.
        app().reset();
        presenter.reset();
    }
    // sendEvent delivers at once, so the effect can be checked on the next line. A key that types
    // or ticks also needs its text, because the events carry only what is passed here.
    static void key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
        QCoreApplication::sendEvent(w, &release);
    }
    // Writes a picture for people to look at; nothing compares it. The test fails only on an empty
    // grab or a file that cannot be written.
    void save(Form& f, const char* name) {
        QPixmap shot = presenter->grab(f);
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(QString::fromStdString((std::filesystem::path(QX_SCREENSHOT_DIR) / name).string()), "PNG"));
    }
    // The accounts window on screen, at the account Id (none when it is
    // not listed).
    TfrmMakeUser* accountsAt(int Id) {
        // Released from its smart pointer, the window belongs to the caller, who ends with free().
        // When the account is not listed it is freed here and null is returned.
        TfrmMakeUser* f = makeForm<TfrmMakeUser>(nullptr, admin).release();
        f->show();
        if (f->qUsers.locate("ID", qx::db::Value(Id))) return f;
        f->free();
        return nullptr;
    }
    // The account card open in the accounts window's modal loop.
    static TfrmEditUser* shownCard() {
        // Null when no card is open; the loop does not stop at the first match, so with several
        // cards the last one in the list wins.
        TfrmEditUser* card = nullptr;
        for (Form* x : app().openForms())
            if (auto* c = dynamic_cast<TfrmEditUser*>(x)) card = c;
        return card;
    }
    std::unique_ptr<qt::QtPresenter> presenter;
    TUser admin;
};

TEST_F(AdminOnScreen, RightsTreeIsTickedByKeysAndStoredOnOk) {
    // Tells that the posted code got as far as its last checks; a failed ASSERT in it leaves only
    // the lambda, not the test.
    bool seen = false;
    app().post([&] {
        TfrmSetUser* f = nullptr;
        for (Form* x : app().openForms())
            if (auto* s = dynamic_cast<TfrmSetUser*>(x)) f = s;
        ASSERT_TRUE(f);
        TcsDbTreeView* tree = f->csDbTreeView1;
        ASSERT_EQ(tree->ItemCount(), 3);
        EXPECT_FALSE(f->cmbVid->enabled());
        QWidget* w = presenter->widgetOf(*tree);
        // Ctrl+A ticks all three items and Ctrl+D clears them, so the single tick made afterwards
        // is the only one in the result.
        key(w, Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(tree->IsItemChecked(i)) << i;
        key(w, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(tree->GetCheckedIds(), "");
        // Space ticks the current item: "Товары", after "Клиенты" by name.
        tree->setSelected(tree->root(0)->child(1));
        EXPECT_EQ(tree->selected()->text(), "Товары");
        key(w, Qt::Key_Space, Qt::NoModifier, " ");
        // A task tree keys its items by rights kind and id.
        EXPECT_EQ(tree->GetCheckedIds(), ",1_104");
        save(*f, "rights_tree.png");
        seen = true;
        // OK ends the modal loop and makes EditRights return true with the ticks stored in the
        // list.
        f->BtnOk1->click();
    });
    TRights list;
    EXPECT_TRUE(TUser::EditRights(list, {"TreeTask", "Id", "Parent", "TypeOper", "Name", 0, false}));
    EXPECT_TRUE(seen);
    // The ticked key "1_104" is stored as kind 1 with the id 104, hence "1=,104,".
    EXPECT_EQ(list.Text(), "1=,104,\r\n");
}

TEST_F(AdminOnScreen, AccountsListFollowsTheSearchAndTheTypeFilter) {
    TfrmMakeUser* f = makeForm<TfrmMakeUser>(nullptr, admin).release();
    f->show();
    // Walks the window's own dataset from the first row to the end, so it sees just the rows the
    // filters let through, in their order, and moves the cursor.
    auto ids = [&] {
        std::vector<int> out;
        for (f->qUsers.first(); !f->qUsers.eof(); f->qUsers.next())
            out.push_back(int(f->qUsers.fieldByName("ID").value().asInt64()));
        return out;
    };
    // The order counts too: the group 10 comes after the accounts 20 and 21, so this is not the
    // order of the Ids.
    EXPECT_EQ(ids(), (std::vector<int>{1, 20, 21, 10}));
    f->setActiveControl(f->edtIncrSearch);
    // The key code is 0 because the edit takes the letter from the event's text. No Return
    // follows: the list has to narrow on the letter itself.
    key(presenter->widgetOf(*f->edtIncrSearch), 0, Qt::NoModifier, "б");
    EXPECT_EQ(f->edtIncrSearch->text(), "Б");  // the search is typed in capitals
    EXPECT_EQ(ids(), (std::vector<int>{21}));
    f->edtIncrSearch->setText("");
    // The search is emptied first, so that only the type filter decides; entry 1 leaves the group
    // alone.
    f->cmbFilter->setItemIndex(1);
    f->RebuildList();
    EXPECT_EQ(ids(), (std::vector<int>{10}));
    // A group has rights of its own but no smart card.
    EXPECT_FALSE(f->ABurnSmartCard->enabled());
    EXPECT_TRUE(f->AUserRights->enabled());
    save(*f, "make_user.png");
    f->free();
}

// Space marks accounts and the panel counts them; a closed account shows its
// picture; a fragment typed into the "Поиск" field narrows the list when left;
// the clear buttons take the filters back.
TEST_F(AdminOnScreen, AccountsAreMarkedCountedSearchedByFragmentAndFiltersCleared) {
    // Done before the window is built, so the list is loaded with the account already closed.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET Status = -1 WHERE Id = 21"));
    TfrmMakeUser* f = makeForm<TfrmMakeUser>(nullptr, admin).release();
    f->show();
    QWidget* grid = presenter->widgetOf(*f->grdUsers);
    ASSERT_NE(grid, nullptr);
    f->setActiveControl(f->grdUsers);
    f->qUsers.first();
    EXPECT_FALSE(f->pnlInsert->visible());
    // Down goes from Id 1 to 20. Space marks the row and moves on, so the first one marks 20 and
    // the second marks 21, which gives "20,21,".
    key(grid, Qt::Key_Down);
    key(grid, Qt::Key_Space, Qt::NoModifier, " ");
    key(grid, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(f->csInsertRecord1->GetMarkedList(), "20,21,");
    EXPECT_TRUE(f->pnlInsert->visible());
    EXPECT_EQ(f->pnlInsert->caption(), "Отмечено записей:   2   ");
    // The second Space has already moved the focus past the account it marked, so the mark is
    // looked for one row above.
    EXPECT_GT(f->csInsertRecord1->GetMarkIconIndex(f->grdUsers->focusedRow() - 1), 0);
    auto* status = dynamic_cast<TcsColumn*>(f->grdUsers->ColumnByField("STATUS"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->GetIsImageComboBox());
    // The status bar lists the popup's keys.
    bool ctrlEnter = false;
    // Despite its name the flag turns true when some panel of the status bar mentions "Del".
    for (const StatusPanel& p : f->csStatusBar1->panels()) ctrlEnter |= p.text.find("Del") != std::string::npos;
    EXPECT_TRUE(ctrlEnter);
    save(*f, "make_user_marks.png");

    // The menu item is found by its caption. If none matches, nothing is clicked and the
    // visibility check right after fails.
    for (MenuItem* item : f->pppUsers->items().items())
        if (item->caption() == "Поиск") item->click();
    ASSERT_TRUE(f->edtContextSearch->visible());
    ASSERT_EQ(f->activeControl(), f->edtContextSearch);
    // Return leaves the field, and only then is the fragment applied. It lands in the other search
    // edit as "*РИС", where the star lets it match inside a name: "Борис" has it at the end.
    test::strokeOnScreen(*presenter, *f, test::typed("рис") + test::stroke(Qt::Key_Return, vk::Return));
    EXPECT_FALSE(f->edtContextSearch->visible());
    EXPECT_EQ(f->edtIncrSearch->text(), "*РИС");
    EXPECT_EQ(f->qUsers.recordCount(), 1);
    EXPECT_EQ(f->qUsers.fieldByName("ID").value().asInt64(), 21);

    f->edtIncrSearch->setText("");
    // Entry 2 hides the group, leaving 1, 20 and 21.
    f->cmbFilter->setItemIndex(2);
    f->RebuildList();
    EXPECT_EQ(f->qUsers.recordCount(), 3);
    // The button both resets the combo and reloads the list; no RebuildList() is called here, yet
    // the fourth row is back.
    f->btnClearFilter->click();
    EXPECT_EQ(f->cmbFilter->itemIndex(), 0);
    EXPECT_EQ(f->qUsers.recordCount(), 4);
    f->free();
}

TEST_F(AdminOnScreen, TheCardShowsTheGroupAndTakesAProfileTypedByItsCode) {
    // Set before the window loads the account, so that the card has a group to show.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET IdUserGroup = 10 WHERE Id = 21"));
    TfrmMakeUser* f = accountsAt(21);
    ASSERT_TRUE(f);
    bool seen = false;
    app().post([&] {
        TfrmEditUser* card = shownCard();
        ASSERT_TRUE(card);
        auto* group = qobject_cast<QLineEdit*>(presenter->widgetOf(*card->csPanelCode1->CodeEdit()));
        ASSERT_TRUE(group);
        EXPECT_EQ(group->text().toStdString(), "Кассиры");
        // The group's name is its code: one edit shows it.
        EXPECT_FALSE(presenter->widgetOf(*card->csPanelCode1->NameEdit())->isVisible());
        // Editing shows no database login.
        EXPECT_FALSE(card->pnlBase->visible());
        // The code is typed with the focus in the code edit, and Tab leaves it, which makes the
        // panel look up "ANNA" and show the name "Анна".
        card->pcProfile->CodeEdit()->setFocus();
        qx::ui::test::strokeOnScreen(*presenter, *card,
                                     qx::ui::test::typed("ANNA") + qx::ui::test::stroke(Qt::Key_Tab, vk::Tab));
        auto* profile = qobject_cast<QLineEdit*>(presenter->widgetOf(*card->pcProfile->NameEdit()));
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->text().toStdString(), "Анна");
        save(*card, "account_card.png");
        seen = true;
        card->BtnOk1->click();
    });
    f->EditAccount();
    EXPECT_TRUE(seen);
    // The profile is saved as the Id found by the code, 20, while the group that was not touched
    // on the card stays 10.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select IdUserProfile from Users where Id = 21").asInt64(), 20);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select IdUserGroup from Users where Id = 21").asInt64(), 10);
    f->free();
}

// While the card is open, another workstation closes the account and puts
// it in a group; the name retyped key by key here is saved, and the account
// stays closed and in that group.
TEST_F(AdminOnScreen, ANameSavedFromTheCardKeepsWhatAnotherWorkstationChangedMeanwhile) {
    TfrmMakeUser* f = accountsAt(21);
    ASSERT_TRUE(f);
    bool seen = false;
    app().post([&] {
        TfrmEditUser* card = shownCard();
        ASSERT_TRUE(card);
        // Runs while the card is already open, so the card was filled with the old status and
        // group list. A save that wrote back all it had read would undo this update.
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET Status = -1, ListIdUserGroup = ',10,' WHERE Id = 21"));
        card->edtName->setFocus();
        // Only the name is edited, with key strokes as a user would do it, so it is the one field
        // the save has reason to change.
        qx::ui::test::retypeOnScreen(*presenter, *card, QString::fromUtf8("Борис Петров"));
        seen = true;
        card->BtnOk1->click();
    });
    f->EditAccount();
    EXPECT_TRUE(seen);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select UserName from Users where Id = 21").asString(), "Борис Петров");
    // The status and group list set meanwhile must survive next to the new name: all three values
    // are read from the table, not from the window.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select Status from Users where Id = 21").asInt64(), -1);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select ListIdUserGroup from Users where Id = 21").asString(), ",10,");
    f->free();
}

} // namespace
