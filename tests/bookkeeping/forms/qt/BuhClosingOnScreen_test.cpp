// The period closing dialog and the dates of actuality window on screen
// through the Qt presenter (offscreen platform): a book ticked with Space,
// dates typed key by key, Enter for OK and for the account's date.

#include "bookkeeping/forms/BuhClosingFixture.h"

#include "platform/ui/qt/QtPresenter.h"
#include "platform/value/Keys.h"
#include "support/KeyStrokes.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/csTreeView.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

class BuhClosingOnScreen : public BuhClosingFixture {
protected:
    void SetUp() override {
        BuhClosingFixture::SetUp();
        presenter = std::make_unique<qt::QtPresenter>();
        app().reset();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        BuhClosingFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(BuhClosingOnScreen, ABookTickedWithSpaceAndADateTypedCloseTheBooksPeriod) {
    bool onScreen = false, stillOpen = false;
    std::string ticked, dateTyped;
    app().post([&] {
        auto* w = shownForm<TfrmBuhCloseOperKart>("frmBuhCloseOperKart");
        if (!w) return cancelOpenForms();
        onScreen = presenter->widgetOf(*w) != nullptr;
        // The books by name: "Вторая книга", then "Основная книга", the last.
        w->tvBooks->setFocus();
        const KeyStroke down = stroke(Qt::Key_Down, vk::Down);
        strokeOnScreen(*presenter, *w, {down, down, stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ")});
        ticked = w->tvBooks->GetCheckedIdList();
        w->dtpNewDate->setFocus();
        retypeOnScreen(*presenter, *w, "01.02.2024");
        dateTyped = w->dtpNewDate->text();
        strokeOnScreen(*presenter, *w, {stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier)});
        stillOpen = w->modalResult() == mr::None;
        cancelOpenForms();
    });
    openClosing();
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(onScreen);
    EXPECT_EQ(ticked, ",1,");
    EXPECT_EQ(dateTyped, "01.02.2024");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(bookDates(1), "01.02.2024 01.02.2024");
    EXPECT_EQ(bookDates(2), "01.01.2024 01.12.2023");
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_EQ(memo[0].second,
              (std::vector<std::string>{"Книга <Основная книга>: период закрыт, начало нового периода 01.02.2024"}));
}

TEST_F(BuhClosingOnScreen, AnAccountFoundByItsCodeGetsTheDateTypedInTheDateDialog) {
    std::string found, shownDate;
    bool dateAnswered = false;
    app().post([&] {
        auto* w = shownForm<TfrmBuhDateActual>("frmBuhDateActual");
        if (!w || !presenter->widgetOf(*w)) return cancelOpenForms();
        w->edtSearch->setFocus();
        strokeOnScreen(*presenter, *w, typed("8"));
        found = cell(*w, 0);
        w->grd->setFocus();
        // Enter opens the date dialog; it is answered on screen as well.
        app().post([&] {
            Form* d = shownForm("frmGetDate");
            auto* edit = d ? dynamic_cast<TcsDateTimeEdit*>(d->findControl("DateEdit")) : nullptr;
            if (!edit) return cancelOpenForms();
            edit->setFocus();
            retypeOnScreen(*presenter, *d, "15.01.2024");
            // Enter leaves the date for OK, Enter again presses it.
            strokeOnScreen(*presenter, *d, {stroke(Qt::Key_Return, vk::Return), stroke(Qt::Key_Return, vk::Return)});
            dateAnswered = d->modalResult() == mr::Ok;
            if (!dateAnswered) cancelOpenForms();
        });
        strokeOnScreen(*presenter, *w, {stroke(Qt::Key_Return, vk::Return)});
        shownDate = cell(*w, 2);
        w->close();
        cancelOpenForms();
    });
    openDates(32601, 1);
    EXPECT_TRUE(dateAnswered);
    EXPECT_EQ(found, "80");
    EXPECT_EQ(shownDate, "15.01.2024");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhActualBySchet WHERE IdBook = 1 AND IdSchet = 80 AND DateActual = "
                    "'15.01.2024'")
                  .asInt64(),
              1);
}

} // namespace
