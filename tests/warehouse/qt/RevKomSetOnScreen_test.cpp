// The commissions of a section on screen through the Qt presenter
// (offscreen platform): a new commission's name typed key by key into the
// grid and saved by Enter.

#include "warehouse/RevKomSet.h"

#include "warehouse/WarehouseFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/ReestrNavigator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;

namespace {

// Holds the presenter that puts forms on screen. It is created after the application is reset, and
// on the way down the application is reset again before the presenter goes, so forms are dealt
// with while it still exists.
class RevKomSetOnScreen : public WarehouseFixture {
protected:
    void SetUp() override {
        WarehouseFixture::SetUp();
        user.Rights.SetText("3=,353,\r\n353=,1,2,3,\r\n");
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        WarehouseFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(RevKomSetOnScreen, ANameTypedIntoTheGridIsSavedByEnter) {
    bool shown = false;
    std::string caption;
    // Posted before the window is opened, because ShowRevKomSet returns only after the modal
    // result is set. The locals captured by reference outlive that call.
    app().post([&] {
        auto* w = dynamic_cast<TfrmRevKomSet*>(app().findForm("frmRevKomSet"));
        ASSERT_NE(w, nullptr);
        shown = presenter->widgetOf(*w) != nullptr && w->visible();
        caption = w->caption();
        w->dbNavigator11->Buttons(nbInsert1)->click();
        w->grd->setFocus();
        test::strokeOnScreen(*presenter, *w,
                             test::typed(QString::fromUtf8("Вторая")) + test::stroke(Qt::Key_Return, vk::Return) +
                                 test::stroke(Qt::Key_Return, vk::Return));
        // Ends the modal window, and with it the ShowRevKomSet call below.
        w->setModalResult(mr::Cancel);
    });
    ShowRevKomSet(*shop, 10);
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, "Настройка ревизионных комиссий. Склад А");
    // No section filter is needed: SetUp empties this table, so the typed commission must be its
    // only row.
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT IdSection, Name FROM RevKomissionSprList");
    ASSERT_EQ(r.Rows.size(), 1u) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(r.Field(0, "IdSection").asInt64(), 10);
    // Trim drops padding blanks, so just the typed text is compared.
    EXPECT_EQ(Trim(r.Field(0, "Name").asString()), "Вторая");
    // The message is built only on failure, when boxes has an entry for back() to return.
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

} // namespace
