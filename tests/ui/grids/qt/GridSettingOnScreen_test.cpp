// The grid settings window on screen: a column dragged with the mouse in
// the tree lands before the row it is dropped on, Space ticks the selected
// column, and the status bar lists the keys of the window's menu.

#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "ui/grids/GridSetting.h"
#include "ui/grids/csStatusBar.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace qx::ui::test;

TEST(GridSettingOnScreen, AColumnIsDraggedTickedAndTheKeysAreListed) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* f = app().createForm<TfrmGridSetting>("frmGridSetting");
    for (const char* c : {"Код (CODE)", "Наименование (NAME)", "Цена (CENA)", "Остаток (KOL)"}) {
        TreeNode* n = f->csTreeView->add(nullptr, c);
        n->setCheckState(CheckState::Checked);
    }
    f->show();
    auto texts = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < f->csTreeView->rootCount(); ++i) out.push_back(f->csTreeView->root(i)->text());
        return out;
    };
    auto* q = qobject_cast<QTreeWidget*>(presenter->widgetOf(*f->csTreeView));
    ASSERT_NE(q, nullptr);
    QWidget* vp = q->viewport();
    const QPoint from = q->visualItemRect(q->topLevelItem(2)).center();
    const QPoint onto = q->visualItemRect(q->topLevelItem(0)).center();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(vp, from + QPoint(0, -8));
    QTest::mouseMove(vp, onto);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, onto);
    EXPECT_FALSE(app().dragging());
    EXPECT_EQ(texts(), (std::vector<std::string>{"Цена (CENA)", "Код (CODE)", "Наименование (NAME)", "Остаток (KOL)"}));

    // The dragged column stays selected: Space clears its tick.
    f->csTreeView->setFocus();
    ASSERT_EQ(f->csTreeView->selected(), f->csTreeView->root(0));
    strokeOnScreen(*presenter, *f, {stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, QStringLiteral(" "))});
    EXPECT_EQ(f->csTreeView->root(0)->checkState(), CheckState::Unchecked);
    EXPECT_EQ(q->topLevelItem(0)->checkState(0), Qt::Unchecked);

    ASSERT_NE(f->csStatusBar1, nullptr);
    std::vector<std::string> panels;
    for (const StatusPanel& p : f->csStatusBar1->panels())
        if (!p.text.empty()) panels.push_back(p.text);
    EXPECT_EQ(panels, TcsStatusBar::ShortcutLines(*f->PopupMenu1));
    EXPECT_FALSE(panels.empty());
    // Lowest of all, under the Ok and Cancel buttons.
    EXPECT_EQ(f->csStatusBar1->top() + f->csStatusBar1->height(), f->height());
    app().reset();
    presenter.reset();
}
