// "Информация для бюджета" on screen through the Qt presenter (offscreen
// platform): the article, division and owner picked in the row cards with
// the arrow keys, and OK pressed with Space writes the document's row.

#include "bookkeeping/forms/BudgetFormFixture.h"

#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui::test;

namespace {

class BudgetFormOnScreen : public BudgetFormFixture {
protected:
    void SetUp() override {
        BudgetFormFixture::SetUp();
        presenter = std::make_unique<qt::QtPresenter>();
        app().reset();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        BudgetFormFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(BudgetFormOnScreen, TheMissingFieldsPickedWithTheArrowsAreWrittenOnOk) {
    bool onScreen = false, closed = false;
    app().post([&] {
        auto* f = shownForm<TfrmBudget>("frmBudget");
        if (!f) return cancelOpenForms();
        TqxBudgetForm& b = *f->Frame;
        onScreen = presenter->widgetOf(*f) && presenter->widgetOf(*b.Cards);
        b.Cards->setFocus();
        b.Cards->setFocusedRow(b.rowArticle);
        const KeyStroke right = stroke(Qt::Key_Right, vk::Right), down = stroke(Qt::Key_Down, vk::Down);
        strokeOnScreen(*presenter, *f, {right, down, right, down, right});
        b.btnOk->setFocus();
        strokeOnScreen(*presenter, *f, {stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ")});
        closed = f->modalResult() == mr::Ok;
        cancelOpenForms();
    });
    EXPECT_TRUE(ShowBudgetInfo(kDoc));
    EXPECT_TRUE(onScreen);
    EXPECT_TRUE(closed);
    EXPECT_EQ(stored(), (std::vector<std::string>{"12 21 31 41 1000.00"}));
}

} // namespace
