// The pick list behind the code panel of a user-table field, shown through
// the Qt presenter on the offscreen platform: typing into its search box
// narrows the list key by key, and Enter hands the record to the panel.

#include "references/AnyTablePick.h"

#include "references/ReferencesFixture.h"
#include "core/data/GenId.h"
#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "userfields/CardDesignHook.h"
#include "users/User.h"

#include <functional>
#include <gtest/gtest.h>

#include "support/KeyStrokes.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

class AnyTablePickOnScreen : public ReferencesFixture {};

// Runs Fn once the pick list of the panel is on screen.
void whenPickShown(TcsPanelCode* panel, std::function<void(TShopAnyTableForm&)> fn) {
    app().post([panel, fn] {
        auto* list = dynamic_cast<TShopAnyTableForm*>(panel->findComponent("AnyTablePick"));
        if (!list || !list->Form->visible()) {
            whenPickShown(panel, fn);
            return;
        }
        fn(*list);
    });
}

TEST_F(AnyTablePickOnScreen, TypingIntoTheSearchBoxNarrowsThePickListKeyByKey) {
    qx::test::TempDir dir;
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.UserId = 1;
    user.ProfilePath = dir.path().string();
    TShop shop;
    shop.SetDatabaseName(MainConnectionName);
    shop.MainDatabase = conn;
    shop.GenId = &gen;
    shop.User = &user;
    MainShop = &shop;
    ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    exec("DELETE FROM DISCOUNTLIST");
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (1, 0, 'Скидка оптовая', 1, 5)");
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (2, 0, 'Скидка розничная', 2, 3)");
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (3, 0, 'Сезонная', 2, 10)");
    const int id = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'DISCOUNTLIST'"));

    app().reset();
    // The clock moves by hand, so the delay after a key is under the test's control.
    app().useManualClock(true);
    auto presenter = std::make_unique<qt::QtPresenter>();
    // Must precede the call of UserFieldPickListHook below, which uses the installed hook to give
    // the panel its OpenPickList.
    InstallPickLists();
    Form* card = app().createForm<Form>("frmCard");
    card->setClientSize(420, 60);
    auto* panel = card->add<TcsPanelCode>("P_DISCOUNT");
    panel->setBounds(8, 8, 400, 23);
    panel->TableName = "DISCOUNTLIST";
    panel->SetFieldName("NAME");
    UserFieldPickListHook()(*panel, 3, id);
    ASSERT_TRUE(panel->OpenPickList);
    card->show();

    // Holds nine counts in the end: one before typing and one after each of the eight keys.
    std::vector<int> rows;
    std::string shown;
    // Queued before the button is pressed, because the list is worked and closed during
    // OnButtonClick. The callback refers to locals of this test, which are still alive then.
    whenPickShown(panel, [&](TShopAnyTableForm& list) {
        rows.push_back(list.ListQuery()->recordCount());
        list.Search->setFocus();
        for (const char* key : {"с", "к", "и", "д", "к", "а", " ", "р"}) {
            strokeOnScreen(*presenter, *list.Form, typed(QString::fromUtf8(key)));
            // Lets any delayed reaction to the key finish before the rows are counted.
            app().advanceClock(400);
            rows.push_back(list.ListQuery()->recordCount());
        }
        // Copied while the list is open, since the checks run after it has closed.
        shown = list.Search->text();
        // Enter is sent with the focus on the grid, where it picks the current record.
        list.Grid->setFocus();
        strokeOnScreen(*presenter, *list.Form, {stroke(Qt::Key_Return, vk::Return)});
    });
    panel->OnButtonClick();
    EXPECT_EQ(rows, (std::vector<int>{3, 3, 2, 2, 2, 2, 2, 2, 1}));
    // The keys were typed in lower case, but the search box holds them in capitals.
    EXPECT_EQ(shown, "СКИДКА Р");
    // The last letter left the retail discount alone in the list, so Enter hands over Id 2.
    EXPECT_EQ(panel->IdValue(), 2);

    app().reset();
    presenter.reset();
    app().useManualClock(false);
    // The three hooks are global and would stay installed for tests that run later in the same
    // process.
    UserFieldPickListHook() = nullptr;
    TShopAnyTableListIdGrid::PickListHook = nullptr;
    TShopCommonSprListIdGrid::PickListHook = nullptr;
    MainShop = nullptr;
}

} // namespace
