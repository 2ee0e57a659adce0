// The tree editor on screen through the Qt presenter (offscreen platform):
// nodes dragged with the mouse over the tree's own widget, and an element
// added from the tool bar with its name typed key by key into the dialog.

#include "script/host/TreeDbFixture.h"

#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"

#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

class TreeDbPanelOnScreen : public TreeDbFixture {
protected:
    void StartScreen() override { presenter = std::make_unique<qt::QtPresenter>(); }
    void StopScreen() override { presenter.reset(); }

    QTreeWidget* treeWidget() { return qobject_cast<QTreeWidget*>(presenter->widgetOf(*panel->tv)); }
    // The point of the tree's viewport where the model has the given point
    // of the tree (a row's label at x 30 on the top level).
    QPoint onViewport(int x, int Row) {
        QTreeWidget* q = treeWidget();
        return QPoint(x, 2 + Row * panel->tv->rowHeight() + panel->tv->rowHeight() / 2) - q->viewport()->pos();
    }
    void drag(QPoint From, QPoint To) {
        QWidget* vp = treeWidget()->viewport();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, From);
        const QPoint step = (To - From) / 4;
        for (int i = 1; i < 4; ++i) QTest::mouseMove(vp, From + step * i);
        QTest::mouseMove(vp, To);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, To);
        QCoreApplication::processEvents();
    }
    // Runs Fn once the element dialog is on screen, looking once per round of
    // posted work; a dialog that never comes is given up.
    void whenDialogShown(std::function<void(TfrmcsTreeDbNode&)> Fn, int Rounds = 300) {
        app().post([this, Fn, Rounds] {
            TfrmcsTreeDbNode& d = panel->NodeDialog();
            if (d.visible() && presenter->widgetOf(d)) {
                ++shown;
                Fn(d);
                return;
            }
            if (Rounds > 0) whenDialogShown(Fn, Rounds - 1);
        });
    }

    std::unique_ptr<qt::QtPresenter> presenter;
    int shown = 0;
};

TEST_F(TreeDbPanelOnScreen, NodesDraggedWithTheMouseMoveInTheTable) {
    row(1, "0", "А");
    row(2, "1", "Б");
    row(3, "0", "В");
    panel->Reload();
    QCoreApplication::processEvents();
    QTreeWidget* q = treeWidget();
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->topLevelItemCount(), 2);
    // The screen's rows stand where the model has them.
    EXPECT_EQ(q->itemAt(onViewport(30, 1)), q->topLevelItem(1));
    EXPECT_EQ(q->topLevelItem(1)->text(0), QString::fromUtf8("В"));

    // "В" dropped on the label of "А" becomes its child, in the table too.
    drag(onViewport(30, 1), onViewport(30, 0));
    EXPECT_EQ(column(3, "IdParent"), "1");
    ASSERT_EQ(q->topLevelItemCount(), 1);
    QTreeWidgetItem* a = q->topLevelItem(0);
    EXPECT_TRUE(a->isExpanded());
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->text(0), QString::fromUtf8("Б"));
    EXPECT_EQ(a->child(1)->text(0), QString::fromUtf8("В"));

    // "А" dropped on its own child "Б" stays where it is.
    drag(onViewport(30, 0), onViewport(50, 1));
    EXPECT_EQ(column(1, "IdParent"), "0");
    EXPECT_EQ(treeWidget()->topLevelItemCount(), 1);
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

TEST_F(TreeDbPanelOnScreen, AnElementAddedFromTheToolBarIsTypedKeyByKey) {
    row(1, "0", "Папка");
    row(2, "1", "Альфа");
    panel->Reload();
    QCoreApplication::processEvents();
    auto* add = qobject_cast<QToolButton*>(presenter->widgetOf(*panel->btnAdd));
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->icon().isNull());
    EXPECT_EQ(add->toolTip(), QString::fromUtf8("Добавить"));

    std::string caption, place;
    whenDialogShown([&](TfrmcsTreeDbNode& d) {
        caption = d.caption();
        place = d.edtParent->text();
        strokeOnScreen(*presenter, d,
                       typed(QString::fromUtf8("Бета")) + stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier));
    });
    // The folder is chosen with the mouse, then the tool bar's button.
    QTest::mouseClick(treeWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, onViewport(30, 0));
    ASSERT_EQ(panel->tv->selected(), loaded(1));
    QTest::mouseClick(add, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, "Добавление нового элемента");
    EXPECT_EQ(place, "Папка");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select count(*) from ListScripts where IdParent = 1 and "
                                                 "Description = 'Бета'")
                  .asInt64(),
              1)
        << (boxes.empty() ? "" : boxes.back());
    QTreeWidgetItem* folder = treeWidget()->topLevelItem(0);
    ASSERT_EQ(folder->childCount(), 2);
    EXPECT_EQ(folder->child(1)->text(0), QString::fromUtf8("Бета"));
    EXPECT_EQ(treeWidget()->currentItem(), folder->child(1));
}

} // namespace
