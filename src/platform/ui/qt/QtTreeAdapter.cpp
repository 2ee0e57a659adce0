/*
 * Shows the model's tree view as a QTreeWidget and sends what the user does in it back to the
 * model. One direction is signal handlers, connected once when the widget is made; the other is
 * sync, which copies the model's state into the items. The two meet in a map from node to item and
 * in the node pointer stored in each item. The handlers do nothing while the presenter reports
 * that it is syncing, so values written from the model are not echoed back to it.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/Components.h"
#include "platform/ui/TreeView.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>

#include <unordered_map>

// The tree view: one item per node of the model.

namespace qx::ui::qt {

namespace {

// A tree whose items stand for the model's nodes; each item carries its node.
class TreeWidget : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // The way back from nodeOf. The keys are plain pointers that sync dereferences on every pass,
    // so nodes that come or go need a sync with Items or Structure before the map is used again.
    std::unordered_map<TreeNode*, QTreeWidgetItem*> items;
    static TreeNode* nodeOf(QTreeWidgetItem* item) {
        return item ? static_cast<TreeNode*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
    }
};

// The picture of a node: its state picture and its picture side by side.
QIcon nodeIcon(const TreeView& tv, const TreeNode& n) {
    // The selected picture applies to the selected node alone, and only if it has one; a negative
    // selectedIndex falls back to the ordinary picture.
    int index = &n == tv.selected() && n.selectedIndex() >= 0 ? n.selectedIndex() : n.imageIndex();
    QPixmap state, image;
    auto load = [](ImageList* list, int i, QPixmap& pm) {
        // A missing list or an index out of range leaves the pixmap null, which the code below
        // reads as "no picture".
        if (!list || i < 0 || i >= list->count()) return;
        const std::string& d = list->dataAt(i);
        pm.loadFromData(reinterpret_cast<const uchar*>(d.data()), uint(d.size()));
    };
    load(tv.stateImages(), n.stateIndex(), state);
    load(tv.images(), index, image);
    if (state.isNull()) return image.isNull() ? QIcon() : QIcon(image);
    if (image.isNull()) return QIcon(state);
    // Wide enough for both and as high as the taller one: a 13x13 state and a 16x16 picture give
    // 29x16.
    QPixmap both(state.width() + image.width(), std::max(state.height(), image.height()));
    both.fill(Qt::transparent);
    QPainter p(&both);
    p.drawPixmap(0, 0, state);
    p.drawPixmap(state.width(), 0, image);
    p.end();
    return QIcon(both);
}

class TreeViewAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        auto* q = new TreeWidget(parent);
        markNative(q);
        q->setHeaderHidden(true);
        q->setUniformRowHeights(true);
        // The scroll bar then counts rows, not pixels, so its value can be exchanged directly with
        // the model's topIndex, here and in sync.
        q->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        // The handlers hold a watch, not a plain pointer, and test it on each signal, because the
        // widget may still emit when the control is gone.
        Watch<TreeView> wt(static_cast<TreeView*>(&c));
        QObject::connect(q, &QTreeWidget::currentItemChanged, [p, wt](QTreeWidgetItem* cur, QTreeWidgetItem*) {
            // With no current item cur is null, nodeOf gives null, and the model is told that
            // nothing is selected.
            if (TreeView* x = wt.get(); x && !p->syncing()) guarded([&] { x->setSelected(TreeWidget::nodeOf(cur)); });
        });
        QObject::connect(q, &QTreeWidget::itemChanged, [p, wt](QTreeWidgetItem* item, int) {
            TreeNode* n = TreeWidget::nodeOf(item);
            // Qt emits itemChanged for a new text, icon or background too, so without the syncing
            // test each refresh would write check states back to the model.
            if (!wt.get() || p->syncing() || !n) return;
            CheckState s = item->checkState(0) == Qt::Checked          ? CheckState::Checked
                           : item->checkState(0) == Qt::PartiallyChecked ? CheckState::Grayed
                                                                         : CheckState::Unchecked;
            guarded([&] { n->setCheckState(s); });
        });
        QObject::connect(q, &QTreeWidget::itemExpanded, [p, wt](QTreeWidgetItem* item) {
            // nodeOf merely reads the stored pointer; the node itself is not touched until the
            // watch has shown that the control still exists.
            if (TreeNode* n = TreeWidget::nodeOf(item); wt.get() && !p->syncing() && n) guarded([&] { n->expand(); });
        });
        QObject::connect(q, &QTreeWidget::itemCollapsed, [p, wt](QTreeWidgetItem* item) {
            if (TreeNode* n = TreeWidget::nodeOf(item); wt.get() && !p->syncing() && n) guarded([&] { n->collapse(); });
        });
        QObject::connect(q->verticalScrollBar(), &QScrollBar::valueChanged, [p, wt](int v) {
            if (TreeView* x = wt.get(); x && !p->syncing()) guarded([&] { x->setTopIndex(v); });
        });
        return q;
    }
    bool sync(Control& c, QWidget* w, Change what, QtPresenter&) const override {
        auto* tree = static_cast<TreeWidget*>(w);
        auto* tv = static_cast<TreeView*>(&c);
        // An empty map also covers the first sync of a new widget, whatever change it was called
        // for.
        if (what == Change::Items || what == Change::Structure || tree->items.empty()) {
            tree->clear();
            // clear() has just deleted the items, so the map must be emptied with it or it would
            // keep dangling pointers.
            tree->items.clear();
            tree->setIndentation(tv->indent());
            if (ImageList* im = tv->images()) {
                int stateWidth = tv->stateImages() ? tv->stateImages()->width() : 0;
                // Room for the joined picture of nodeIcon; with a narrower icon size Qt would
                // scale it down.
                tree->setIconSize(QSize(im->width() + stateWidth, im->height()));
            }
            // A parent has to come before its children in this list, because its item is looked up
            // in the map to hang the child under it.
            for (TreeNode* n : tv->allNodes()) {
                QTreeWidgetItem* item = n->parent() ? new QTreeWidgetItem(tree->items[n->parent()])
                                                    : new QTreeWidgetItem(tree);
                item->setText(0, qs(n->text()));
                if (n->textColor() != color::Default) item->setForeground(0, QBrush(toQColor(n->textColor())));
                item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(n)));
                // A hint must be a valid size (Qt drops one with width -1):
                // the rows stand where the model's nodeAt and hitAt have them.
                item->setSizeHint(0, QSize(0, tv->rowHeight()));
                // A node that reports children but holds none yet still gets an expand mark, so
                // the user can open it and the model hears of it through expand().
                if (n->hasChildren() && n->count() == 0)
                    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
                // Setting a check state is what makes Qt draw the box, so without checkBoxes it is
                // left unset.
                if (tv->checkBoxes())
                    item->setCheckState(0, n->checkState() == CheckState::Checked  ? Qt::Checked
                                           : n->checkState() == CheckState::Grayed ? Qt::PartiallyChecked
                                                                                   : Qt::Unchecked);
                tree->items[n] = item;
            }
            for (auto& [n, item] : tree->items) item->setExpanded(n->expanded());
        }
        // The pictures (the selected node may show another) and the node a drag is over.
        for (auto& [n, item] : tree->items) {
            item->setIcon(0, nodeIcon(*tv, *n));
            item->setBackground(0, n == tv->dropTarget() ? QBrush(QApplication::palette().color(QPalette::Highlight).lighter(160))
                                                         : QBrush());
        }
        auto sel = tree->items.find(tv->selected());
        tree->setCurrentItem(sel == tree->items.end() ? nullptr : sel->second);
        // Making an item current can scroll the view to it, so the model's top row is set
        // afterwards.
        tree->verticalScrollBar()->setValue(tv->topIndex());
        return true;
    }
};

} // namespace

QX_QT_ADAPTERS(QtTreeAdapter) {
    // The adapter has no fields of its own; what belongs to one widget lives in its TreeWidget or
    // in the captured handlers.
    registry.add<TreeView>("TTreeView", std::make_unique<TreeViewAdapter>());
}

} // namespace qx::ui::qt
