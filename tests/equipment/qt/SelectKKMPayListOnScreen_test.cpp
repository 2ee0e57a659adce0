// The payment-kind choice on screen through the Qt presenter (offscreen
// platform): a row taken by the arrow keys and Enter, by its hot key, or the
// choice given up with Escape.

#include "equipment/SelectKKMPayList.h"

#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"

#include <QAbstractItemView>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

TEST(SelectKKMPayListOnScreen, TheCashierPicksARowByKeys) {
    // Kinds sharing a hot key become one row, whatever the case of its letter: "f5" and "F5" merge
    // into the row "1, 2", and "F6" stays alone as "3". Three kinds thus give the two rows counted
    // below.
    const std::vector<TKKMPayChoice> rows =
        MergePayKinds({{1, "Нал", "f5"}, {2, "Карта", "F5"}, {3, "Кредит", "F6"}});
    const KeyStroke down = stroke(Qt::Key_Down, vk::Down);
    const KeyStroke enter = stroke(Qt::Key_Return, vk::Return);
    const KeyStroke f5 = stroke(Qt::Key_F5, vk::F5);
    const KeyStroke escape = stroke(Qt::Key_Escape, vk::Escape);
    // Down moves from the first row to the second, so Enter takes "3". In the next case the cursor
    // also stands on the second row, yet F5 takes "1, 2": the hot key decides, not the current
    // row.
    const struct Case {
        std::vector<KeyStroke> keys;
        int result;
        const char* chosen;
    } cases[] = {
        {{down, enter}, mr::Ok, "3"},
        {{down, f5}, mr::Ok, "1, 2"},
        {{escape}, mr::Cancel, ""},
    };
    // Each case gets a new application, presenter and form, so no result or cursor position
    // carries over from the one before.
    for (const Case& c : cases) {
        app().reset();
        auto presenter = std::make_unique<qt::QtPresenter>();
        auto* f = app().createForm<TfrmSelectKKMPayList>("frmSelectKKMPayList");
        f->Fill(rows);
        f->show();
        // The arrow keys must reach the grid, so it gets the focus before any stroke is sent.
        f->Grid->setFocus();
        QWidget* window = presenter->widgetOf(*f);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Укажите вид оплаты"));
        QWidget* grid = presenter->widgetOf(*f->Grid);
        ASSERT_TRUE(grid);
        auto* view = qobject_cast<QAbstractItemView*>(grid);
        // The grid's widget may be the item view itself or only contain it, so both are tried.
        if (!view) view = grid->findChild<QAbstractItemView*>();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->model()->rowCount(), 2);
        strokeOnScreen(*presenter, *f, c.keys);
        EXPECT_EQ(f->modalResult(), c.result);
        // The choice is compared only after Ok; for Escape just the modal result counts, and the
        // empty string in its case is never read.
        if (c.result == mr::Ok) {
            EXPECT_EQ(f->Chosen(), c.chosen);
        }
        app().reset();
        presenter.reset();
    }
}

} // namespace
