#include "platform/ui/qt/QtGrid.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/qt/QtSupport.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

#include <utility>
#include <vector>

namespace qx::ui::qt {

namespace {

// The rows of a data grid for a QTableView; the grid answers every cell.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(DataGrid* g) : grid_(g) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !grid_ ? 0 : grid_->rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !grid_ ? 0 : int(grid_->visibleColumns().size());
    }
    int columnIndex(int visible) const {
        auto cols = grid_->visibleColumns();
        return visible >= 0 && visible < int(cols.size()) ? cols[visible]->index() : -1;
    }
    int visibleIndex(int col) const {
        auto cols = grid_->visibleColumns();
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i]->index() == col) return int(i);
        return -1;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!grid_ || !index.isValid()) return {};
        int col = columnIndex(index.column());
        if (col < 0) return {};
        switch (role) {
        case Qt::DisplayRole:
            // The cell being typed in shows the editor's text.
            if (grid_->editorMode() && index.row() == grid_->focusedRow() && col == grid_->focusedColumn())
                return qs(grid_->editText());
            return qs(grid_->cellText(index.row(), col));
        case Qt::TextAlignmentRole: return int(toQAlign(grid_->column(col)->alignment()));
        case Qt::BackgroundRole: {
            CellStyle s = grid_->cellStyle(index.row(), col);
            QColor c = toQColor(s.background);
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case Qt::ForegroundRole: {
            CellStyle s = grid_->cellStyle(index.row(), col);
            QColor c = toQColor(s.font.color);
            return c.isValid() ? QVariant(c) : QVariant();
        }
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (!grid_ || role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) {
            int col = columnIndex(section);
            if (col < 0) return {};
            std::string t = grid_->column(col)->title();
            if (grid_->sortColumn() == col) t += grid_->sortDescending() ? " ▼" : " ▲";
            return qs(t);
        }
        if (grid_->isRowMarked(section)) return QStringLiteral("✓");
        return section == grid_->focusedRow() ? QStringLiteral("▶") : QString();
    }
    void refresh() {
        beginResetModel();
        endResetModel();
    }
    void refreshData() {
        if (rowCount() == 0 || columnCount() == 0) return;
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
    Watch<DataGrid> grid_;
};

// A table with a footer band under the rows (the sums of the data grid).
class GridView : public QTableView {
public:
    explicit GridView(QWidget* parent) : QTableView(parent), footer_(new QFrame(this)) {
        footer_->setFrameShape(QFrame::StyledPanel);
        footer_->hide();
        QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, [this] { layoutFooter(); });
        QObject::connect(horizontalScrollBar(), &QScrollBar::valueChanged, [this] { layoutFooter(); });
    }
    void setFooter(bool show, int height, const std::vector<std::pair<QString, Qt::Alignment>>& cells) {
        height_ = show ? height : 0;
        keepMargins();
        footer_->setVisible(show);
        for (QLabel* l : labels_) delete l;
        labels_.clear();
        if (show)
            for (const auto& [text, align] : cells) {
                auto* l = new QLabel(text, footer_);
                l->setAlignment(align);
                l->show();
                labels_.push_back(l);
            }
        layoutFooter();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QTableView::resizeEvent(e);
        layoutFooter();
    }
    void updateGeometries() override {
        QTableView::updateGeometries();
        keepMargins();
        layoutFooter();
    }

private:
    // The table sets its margins for the headers; the footer's bottom margin is added back.
    void keepMargins() {
        QMargins m = viewportMargins();
        if (m.bottom() != height_) setViewportMargins(m.left(), m.top(), m.right(), height_);
    }
    void layoutFooter() {
        if (!height_) return;
        QRect vp = viewport()->geometry();
        footer_->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), height_);
        for (int i = 0; i < int(labels_.size()); ++i) {
            int x = horizontalHeader()->sectionViewportPosition(i);
            labels_[i]->setGeometry(x + 2, 0, std::max(0, horizontalHeader()->sectionSize(i) - 4), height_);
        }
    }
    QFrame* footer_;
    std::vector<QLabel*> labels_;
    int height_ = 0;
};

} // namespace

QWidget* buildGridWidget(DataGrid& grid, QWidget* parentWidget, const int* syncing) {
    auto* q = new GridView(parentWidget);
    auto* model = new GridModel(&grid);
    model->setParent(q);
    q->setModel(model);
    q->setSelectionMode(QAbstractItemView::SingleSelection);
    q->setEditTriggers(QAbstractItemView::NoEditTriggers);
    q->verticalHeader()->setDefaultSectionSize(grid.rowHeight());
    q->verticalHeader()->setFixedWidth(18);
    q->horizontalHeader()->setHighlightSections(false);
    Watch<DataGrid> wg(&grid);
    QObject::connect(q->selectionModel(), &QItemSelectionModel::currentChanged,
                     [syncing, wg, model](const QModelIndex& cur, const QModelIndex&) {
                         DataGrid* x = wg.get();
                         if (!x || *syncing || !cur.isValid()) return;
                         guarded([&] {
                             x->setFocusedRow(cur.row());
                             x->setFocusedColumn(model->columnIndex(cur.column()));
                         });
                     });
    QObject::connect(q, &QTableView::doubleClicked, [wg](const QModelIndex&) {
        guarded([&] { if (DataGrid* x = wg.get()) x->dblClick(); });
    });
    QObject::connect(q->horizontalHeader(), &QHeaderView::sectionClicked, [wg, model](int section) {
        guarded([&] { if (DataGrid* x = wg.get()) x->titleClick(model->columnIndex(section)); });
    });
    return q;
}

bool syncGridWidget(DataGrid& grid, QWidget* w, Change what) {
    auto* table = dynamic_cast<QTableView*>(w);
    if (!table) return true;
    auto* model = static_cast<GridModel*>(table->model());
    if (what == Change::Structure || what == Change::Items) model->refresh();
    else model->refreshData();
    int row = grid.focusedRow();
    int col = model->visibleIndex(grid.focusedColumn());
    if (row >= 0 && col >= 0) {
        table->setCurrentIndex(model->index(row, col));
        table->scrollTo(model->index(row, col));
    }
    if (what == Change::Structure || what == Change::Items) {
        for (int i = 0; i < model->columnCount(); ++i)
            table->setColumnWidth(i, grid.column(model->columnIndex(i))->width());
    }
    if (auto* gv = dynamic_cast<GridView*>(table)) {
        std::vector<std::pair<QString, Qt::Alignment>> cells;
        for (GridColumn* col : grid.visibleColumns())
            cells.emplace_back(qs(grid.footerText(col->index())), toQAlign(col->alignment()));
        gv->setFooter(grid.showFooter(), grid.rowHeight() + 4, cells);
    }
    return what == Change::Structure;
}

void forgetGridWidget(QWidget* w) {
    if (auto* tv = qobject_cast<QTableView*>(w))
        if (auto* m = dynamic_cast<GridModel*>(tv->model())) m->grid_ = Watch<DataGrid>();
}

} // namespace qx::ui::qt
