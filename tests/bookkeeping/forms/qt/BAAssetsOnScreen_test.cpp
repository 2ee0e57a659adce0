// "Анализ активов" on screen through the Qt presenter (offscreen platform):
// the date typed key by key, "Рассчитать" pressed with Space, and a
// section's detail opened with Enter on its "Подробнее...." cell.

#include "bookkeeping/forms/BAAssetsFixture.h"

#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui::test;

namespace {

class BAAssetsOnScreen : public BAAssetsFixture {
protected:
    void SetUp() override {
        BAAssetsFixture::SetUp();
        presenter = std::make_unique<qt::QtPresenter>();
        app().reset();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        BAAssetsFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(BAAssetsOnScreen, TheDateTypedIsCalculatedAndASectionsDetailOpensWithEnter) {
    TfrmBAAssets& w = open();
    ASSERT_TRUE(presenter->widgetOf(w));
    w.edtDate->setFocus();
    retypeOnScreen(*presenter, w, "31.03.2024");
    EXPECT_EQ(w.edtDate->text(), "31.03.2024");
    w.btnCalc->setFocus();
    strokeOnScreen(*presenter, w, {stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ")});
    EXPECT_EQ(w.Total(), Currency(150));
    EXPECT_EQ(values(w.rowSaldo), (std::vector<std::string>{"100", "50"}));

    w.grdEntities->setFocus();
    w.grdEntities->setFocusedRow(w.rowDetail, 1);
    const KeyStroke enter = stroke(Qt::Key_Return, vk::Return);
    strokeOnScreen(*presenter, w, {enter, enter});
    ASSERT_EQ(w.pgcDetail->pageCount(), 1);
    EXPECT_EQ(w.pgcDetail->activePage()->caption(), "Касса");
    EXPECT_TRUE(presenter->widgetOf(*w.pgcDetail->activePage()));
    w.close();
}

} // namespace
