// The list of a user-defined table shown through the Qt presenter on the
// offscreen platform: typing into the search box narrows the list key by
// key, and the window is saved as a picture.

#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"

#include "references/ReferencesFixture.h"
#include "core/data/GenId.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "support/KeyStrokes.h"
#include "support/QtTestEnvironment.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Registered during static initialisation, so that the Qt environment is in place before the tests
// run. GoogleTest owns the object; the variable exists to make the call happen.
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("references_qt_tests"));

class AnyTableListOnScreen : public ReferencesFixture {};

TEST_F(AnyTableListOnScreen, TypingIntoTheSearchBoxNarrowsTheListKeyByKey) {
    qx::test::TempDir dir;
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.UserId = 1;
    // Anything stored under the user's profile path lands in a directory made for this test.
    user.ProfilePath = dir.path().string();
    TShop shop;
    shop.SetDatabaseName(MainConnectionName);
    shop.MainDatabase = conn;
    shop.GenId = &gen;
    shop.User = &user;
    MainShop = &shop;
    // Has to come before the table is emptied and looked up below, since it creates the system
    // tables, DISCOUNTLIST among them.
    ASSERT_TRUE(CreateSystemAnyTables(shop, false));
    exec("DELETE FROM DISCOUNTLIST");
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (1, 0, 'Скидка оптовая', 1, 5)");
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (2, 0, 'Скидка розничная', 2, 3)");
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (3, 0, 'Сезонная', 2, 10)");
    // The definition's Id is assigned by the database setup, so it is looked up by table name
    // instead of being written as a constant.
    const int id = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'DISCOUNTLIST'"));
    // The rights text is built from the task number of this table, so it stays correct whatever
    // number the table was given.
    user.Rights.SetText("365=," + std::to_string(GetAnyTableTask("DISCOUNTLIST")) + ",\r\n");

    app().reset();
    // Created before the list is shown, because the keystrokes and the picture below go through
    // it.
    auto presenter = std::make_unique<qt::QtPresenter>();
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    ASSERT_TRUE(list);
    list->setBounds(0, 0, 1000, 400);
    EXPECT_EQ(list->qSpr.recordCount(), 3);
    // The strokes are sent to the window, so the box must have the focus to receive them.
    list->edtIncrSearch->setFocus();
    struct Step {
        const char* key;
        int rows;
    };
    // The first letter fits all three names. The second drops the seasonal one, the two that share
    // their first word stay together up to the space, and the next letter leaves the wholesale
    // one.
    for (const Step& s : {Step{"С", 3}, Step{"к", 2}, Step{"и", 2}, Step{"д", 2}, Step{"к", 2}, Step{"а", 2},
                          Step{" ", 2}, Step{"о", 1}}) {
        strokeOnScreen(*presenter, *list, typed(QString::fromUtf8(s.key)));
        EXPECT_EQ(list->qSpr.recordCount(), s.rows) << list->edtIncrSearch->text();
    }
    EXPECT_EQ(list->edtIncrSearch->text(), "Скидка о");

    QPixmap shot = presenter->grab(*list);
    ASSERT_FALSE(shot.isNull());
    // The directory comes from a macro set at build time; the picture is left there after the
    // test.
    const std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "references_anytable_list.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    // A file of this size is more than a bare PNG header.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);

    // The list is closed and the application reset while the presenter still exists; MainShop is
    // cleared before the local shop goes out of scope.
    list->close();
    app().reset();
    presenter.reset();
    MainShop = nullptr;
}

TEST_F(AnyTableListOnScreen, AScannersCodeFiltersTheListAndAPersonsDigitReachesTheSearchBox) {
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
    const int id = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'DISCOUNTLIST'"));
    user.Rights.SetText("365=," + std::to_string(GetAnyTableTask("DISCOUNTLIST")) + ",\r\n");

    app().reset();
    // Time now moves just when the test advances it, so the wait after a digit does not depend on
    // the speed of the machine.
    app().useManualClock(true);
    auto presenter = std::make_unique<qt::QtPresenter>();
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    ASSERT_TRUE(list);
    // Kept so that the filter text can be checked as an addition to whatever caption the table
    // has.
    const std::string base = list->caption();
    list->edtIncrSearch->setFocus();

    // A person's digit waits for the next key, and goes on after a pause.
    strokeOnScreen(*presenter, *list, typed("1"));
    EXPECT_EQ(list->edtIncrSearch->text(), "");
    // Ends the wait: with no further key in this time the held digit is passed on to the box.
    app().advanceClock(30);
    EXPECT_EQ(list->edtIncrSearch->text(), "1");
    // Emptied so that the later check for an empty box concerns the scanned digit alone.
    list->edtIncrSearch->setText("");

    // A scanner's code closed by Enter: the list shows that record only,
    // and neither the digit nor Enter reaches the box or opens the record.
    strokeOnScreen(*presenter, *list, typed("2") + stroke(Qt::Key_Return, vk::Return));
    EXPECT_EQ(list->caption(), base + " Фильтр: Id = 2");
    EXPECT_EQ(list->qSpr.recordCount(), 1);
    EXPECT_EQ(list->edtIncrSearch->text(), "");
    EXPECT_EQ(app().responder().pendingScripts(), 0u);

    list->close();
    // The application object outlives this test, so the real clock is switched back on.
    app().useManualClock(false);
    app().reset();
    presenter.reset();
    MainShop = nullptr;
}

} // namespace
