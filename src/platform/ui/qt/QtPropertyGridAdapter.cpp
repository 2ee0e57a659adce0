/*
 * Builds a QTreeWidget from a property grid's rows and keeps a map from each row to its tree item.
 * create() makes the empty tree and wires its current-item signal back to the model; sync()
 * rebuilds the items when the rows changed, and otherwise refreshes only the column width, the
 * values and the focused row. Signals raised while the presenter is syncing are dropped, so
 * mirroring the focused row does not set it again in the model.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/PropertyGrid.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <unordered_map>

// The vertical property grid: a two-column tree, captions on the left and
// values on the right, categories as bold parent rows. The model takes every
// key itself; the tree shows the outcome and reports the row a click chose.

namespace qx::ui::qt {

namespace {

class PropertyTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::unordered_map<PropertyGridRow*, QTreeWidgetItem*> items;
    // The item carries its row as an untyped pointer in column 0, and this cast must match the one
    // made in sync(). A null item, as when nothing is current, gives null.
    static PropertyGridRow* rowOf(QTreeWidgetItem* item) {
        return item ? static_cast<PropertyGridRow*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
    }
};

QString valueText(const PropertyGridRow& row) {
    QStringList parts;
    for (const PropertyEditor& e : row.editors) {
        std::string t = PropertyGrid::displayText(e);
        if (e.kind == PropertyEditorKind::Check && !e.caption.empty()) t += " " + e.caption;
        if (e.kind == PropertyEditorKind::Memo) {
            // Uniform row heights let the view measure one row for all, so a value must stay on
            // one line.
            for (char& ch : t)
                if (ch == '\n') ch = ' ';
        }
        parts << qs(t);
    }
    return parts.join(QStringLiteral("  "));
}

class PropertyGridAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        auto* q = new PropertyTree(parent);
        markNative(q);
        q->setColumnCount(2);
        q->setHeaderHidden(true);
        q->setRootIsDecorated(true);
        q->setUniformRowHeights(true);
        q->setEditTriggers(QAbstractItemView::NoEditTriggers);
        q->header()->setStretchLastSection(true);
        Watch<PropertyGrid> wg(static_cast<PropertyGrid*>(&c));
        QObject::connect(q, &QTreeWidget::currentItemChanged, [p, wg](QTreeWidgetItem* cur, QTreeWidgetItem*) {
            PropertyGrid* g = wg.get();
            PropertyGridRow* r = PropertyTree::rowOf(cur);
            // The syncing test stands before the first use of the row. A category can be current
            // in the tree but is not passed on as the focused row.
            if (!g || p->syncing() || !r || r->isCategory()) return;
            guarded([&] { g->setFocusedRow(r, 0); });
        });
        return q;
    }
    bool sync(Control& c, QWidget* w, Change what, QtPresenter&) const override {
        auto* tree = static_cast<PropertyTree*>(w);
        auto* g = static_cast<PropertyGrid*>(&c);
        tree->setColumnWidth(0, g->rowHeaderWidth());
        // The size test also catches a first sync, when the map is still empty.
        if (what == Change::Items || what == Change::Structure || tree->items.size() != g->rows().size()) {
            tree->clear();
            tree->items.clear();
            for (PropertyGridRow* r : g->rows()) {
                // A category must come before its rows in rows(): a row whose category has no item
                // yet lands at the top level.
                QTreeWidgetItem* item = r->category() && tree->items.count(r->category())
                                            ? new QTreeWidgetItem(tree->items[r->category()])
                                            : new QTreeWidgetItem(tree);
                item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(r)));
                item->setText(0, qs(r->caption));
                if (!r->hint.empty()) item->setToolTip(0, qs(r->hint));
                if (r->isCategory()) {
                    QFont f = item->font(0);
                    f.setBold(true);
                    item->setFont(0, f);
                    item->setFirstColumnSpanned(true);
                }
                tree->items[r] = item;
            }
            for (auto& [r, item] : tree->items) {
                item->setHidden(!r->visible());
                if (r->isCategory()) item->setExpanded(true);
            }
        }
        for (auto& [r, item] : tree->items)
            if (!r->isCategory()) item->setText(1, valueText(*r));
        auto cur = tree->items.find(g->focusedRow());
        // No focused row, or one without an item, clears the tree's current row.
        tree->setCurrentItem(cur == tree->items.end() ? nullptr : cur->second);
        return true;
    }
};

} // namespace

QX_QT_ADAPTERS(QtPropertyGridAdapter) {
    registry.add<PropertyGrid>("TPropertyGrid", std::make_unique<PropertyGridAdapter>());
}

} // namespace qx::ui::qt
