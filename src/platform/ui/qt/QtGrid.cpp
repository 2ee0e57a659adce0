/*
 * Shows a DataGrid as two table views side by side, a frozen band and a main band, with titles,
 * row indicator, group box and footer around them. The DataGrid holds the content and the state;
 * models, delegate and headers ask it again whenever they answer or paint. What the person does
 * goes back to it through guarded calls, and GridWidget::sync then brings the Qt side in line with
 * the grid's new state. Two counters, one in the widget and one in the presenter, mark changes
 * made by such a sync, so that the signals they raise are not taken for the person's. The free
 * functions at the end build, refresh and detach the widget for callers who see it as a plain
 * QWidget.
 */
#include "platform/ui/qt/QtGrid.h"

#include "platform/ui/Components.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/qt/QtSupport.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QFrame>
#include <QHeaderView>
#include <QMouseEvent>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWheelEvent>

#include <map>
#include <vector>

namespace qx::ui::qt {

namespace {

Qt::KeyboardModifiers currentModifiers() { return QGuiApplication::keyboardModifiers(); }

// Carries over Shift, Ctrl and Alt, which add up when held together; other Qt modifiers, such as
// the keypad flag, are dropped.
ShiftState shiftOf(Qt::KeyboardModifiers m) {
    ShiftState s = shift::None;
    if (m & Qt::ShiftModifier) s |= shift::Shift;
    if (m & Qt::ControlModifier) s |= shift::Ctrl;
    if (m & Qt::AltModifier) s |= shift::Alt;
    return s;
}

class GridWidget;

// Pictures of the grid's image list, decoded once.
class Pictures {
public:
    // A null list or an index outside it gives a null pixmap, which callers test with isNull(), so
    // an image index of -1 can be passed straight in. The cache belongs to one list at one count:
    // a different list, or a count that changed from 10 to 11, empties it before the lookup.
    QPixmap get(ImageList* list, int index) {
        if (!list || index < 0 || index >= list->count()) return {};
        if (list != list_ || list->count() != count_) {
            cache_.clear();
            list_ = list;
            count_ = list->count();
        }
        auto it = cache_.find(index);
        if (it != cache_.end()) return it->second;
        QPixmap pm;
        const std::string& d = list->dataAt(index);
        pm.loadFromData(reinterpret_cast<const uchar*>(d.data()), uint(d.size()));
        // Data that could not be decoded is stored too, as a null pixmap, so it is not tried again
        // at every paint.
        cache_[index] = pm;
        return pm;
    }

    // A picture cell's file, decoded once per content (the last few kept).
    QPixmap cellPicture(const std::string& bytes) {
        // The content is known by its hash, so the cache does not have to keep a copy of the
        // picture's bytes, and equal pictures in different rows share one pixmap.
        const size_t key = std::hash<std::string>{}(bytes);
        for (const auto& [k, pm] : cells_)
            if (k == key) return pm;
        QPixmap pm;
        pm.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), uint(bytes.size()));
        // New entries go to the back, so the front one is the oldest by arrival. With 64 kept, the
        // 65th picture pushes out the first; a hit does not move its entry.
        if (cells_.size() >= 64) cells_.erase(cells_.begin());
        cells_.emplace_back(key, pm);
        return pm;
    }

private:
    ImageList* list_ = nullptr;
    int count_ = 0;
    std::map<int, QPixmap> cache_;
    std::vector<std::pair<size_t, QPixmap>> cells_;
};

// The columns of one band of the grid (0 the frozen band with the row
// indicator, 1 the main band) for a QTableView; the grid answers every cell
// and the delegate paints it.
class BandModel : public QAbstractTableModel {
public:
    // The parent is the band's view, which thereby owns the model.
    BandModel(DataGrid* g, int band, QObject* parent) : QAbstractTableModel(parent), grid_(g), band_(band) {}
    // Answers from the stored count and not from the grid: Qt must hear of a new count through the
    // begin and end calls in sync() before it sees it. A valid parent gives 0 because the table
    // has no child rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(cols_.size()); }
    // Sections count within the band. One outside it gives null, which covers the -1 Qt reports
    // for a place beyond the last title.
    GridColumn* columnAt(int section) const {
        return section >= 0 && section < int(cols_.size()) ? cols_[size_t(section)] : nullptr;
    }
    // Turns the band's section into the column's index in the whole grid, which is what the
    // DataGrid calls expect. If the main band shows the grid's columns 2 and 5, its section 1
    // gives 5; a section without a column gives -1.
    int columnIndexAt(int section) const {
        GridColumn* c = columnAt(section);
        return c ? c->index() : -1;
    }
    int sectionOf(const GridColumn* c) const {
        for (size_t i = 0; i < cols_.size(); ++i)
            if (cols_[i] == c) return int(i);
        return -1;
    }
    // GridDelegate paints from drawCell, so the display text here serves what Qt does by itself,
    // such as measuring a column in resizeColumnToContents. Without a grid every answer is an
    // empty variant.
    QVariant data(const QModelIndex& index, int role) const override {
        DataGrid* g = grid_.get();
        if (!g || !index.isValid()) return {};
        int col = columnIndexAt(index.column());
        switch (role) {
        case Qt::DisplayRole: {
            const DataGrid::RowKind kind = g->rowKind(index.row());
            // A group row has its text in section 0 alone, matching the span that applySpans lays
            // over the whole row.
            if (kind == DataGrid::RowKind::Group) return index.column() == 0 ? qs(g->groupText(index.row())) : QVariant();
            if (kind == DataGrid::RowKind::DetailTitle || kind == DataGrid::RowKind::Detail) {
                // A detail row spans the band: its texts, the title row's after the caption.
                if (index.column() != 0) return {};
                QStringList texts;
                if (kind == DataGrid::RowKind::DetailTitle) texts << qs(g->detailCaption());
                for (int i = 0; i < int(g->detailColumns().size()); ++i) texts << qs(g->detailText(index.row(), i));
                // With the caption "Orders" and the texts "No" and "Sum" a title row reads "Orders
                // | No | Sum"; an ordinary detail row has just its own texts.
                return texts.join(" | ");
            }
            return col < 0 ? QVariant() : QVariant(qs(g->cellText(index.row(), col)));
        }
        case Qt::TextAlignmentRole: return col < 0 ? QVariant() : QVariant(int(toQAlign(g->column(col)->alignment())));
        case Qt::ToolTipRole: {
            if (col < 0) return {};
            std::string hint = g->cellHint(index.row(), col);
            return hint.empty() ? QVariant() : QVariant(qs(hint));
        }
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        DataGrid* g = grid_.get();
        if (g && role == Qt::ToolTipRole && o == Qt::Horizontal) {
            GridColumn* c = columnAt(section);
            std::string hint = c ? g->titleHint(c->index()) : std::string();
            return hint.empty() ? QVariant() : QVariant(qs(hint));
        }
        if (!g || role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) {
            GridColumn* c = columnAt(section);
            return c ? QVariant(qs(c->title())) : QVariant();
        }
        // The mark comes first, so a row that is both marked and focused shows the tick.
        if (g->isRowMarked(section)) return QStringLiteral("✓");
        return section == g->focusedRow() ? QStringLiteral("▶") : QString();
    }
    // The band's columns and the rows again; rows only grew: inserted, else a reset.
    void sync(bool structure) {
        DataGrid* g = grid_.get();
        std::vector<GridColumn*> cols;
        int rows = 0;
        if (g) {
            for (GridColumn* c : g->visibleColumns())
                if (c->band() == band_) cols.push_back(c);
            rows = g->rowCount();
        }
        if (structure || cols != cols_ || rows < rows_ || (g && !g->gridMode() && rows != rows_)) {
            beginResetModel();
            // The stored columns and rows change between the begin and end calls, because Qt may
            // ask for the old shape until the first and for the new one from the second.
            cols_ = std::move(cols);
            rows_ = rows;
            endResetModel();
        } else if (rows > rows_) {
            // Qt takes the last row as inclusive, hence rows - 1.
            beginInsertRows({}, rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
        }
    }
    Watch<DataGrid> grid_;
    int band_;
    // Living with the widget: pixmaps must go before the application does.
    mutable Pictures pictures;

private:
    // Borrowed from the grid, not owned, and replaced in sync().
    std::vector<GridColumn*> cols_;
    int rows_ = 0;
};

// The mark is 8 wide and 5 high around the centre. With the centre at (100, 10) the upward one has
// its base from (96, 12) to (104, 12) and its tip at (100, 7). Saving the painter keeps
// antialiasing from spreading to what is drawn next.
void drawTriangle(QPainter* p, QRect r, bool up, QColor c) {
    QPainterPath path;
    QPointF m = r.center();
    if (up) {
        path.moveTo(m.x() - 4, m.y() + 2);
        path.lineTo(m.x() + 4, m.y() + 2);
        path.lineTo(m.x(), m.y() - 3);
    } else {
        path.moveTo(m.x() - 4, m.y() - 2);
        path.lineTo(m.x() + 4, m.y() - 2);
        path.lineTo(m.x(), m.y() + 3);
    }
    path.closeSubpath();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(path, c);
    p->restore();
}

// A grid that publishes LongCaption (the classic grid) and has it on gets its
// title band and row lines painted across the empty area right of the last
// column of the main band.
bool longCaption(const BandModel& m) {
    DataGrid* g = m.grid_.get();
    return g && m.band_ == 1 && g->hasProperty("LongCaption") && g->property("LongCaption").asBoolOr();
}

// Where the last column of a band ends, in the viewport; -1 when it reaches the right edge.
int rightAreaStart(const QHeaderView& h) {
    // The header's length less its scroll offset. A length of 300 scrolled by 50 in a viewport of
    // 400 ends at 250; a length of 500 would end at 450, past the edge, and gives -1, as does an
    // end exactly on the edge.
    int end = h.length() - h.offset();
    return end < h.viewport()->width() ? end : -1;
}

// The cells of a band, then the row lines across the right area.
class BandView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void paintEvent(QPaintEvent* e) override {
        // The cells come first, and the base class has finished with its own painter by the time a
        // second one is opened on the viewport.
        QTableView::paintEvent(e);
        auto* m = static_cast<BandModel*>(model());
        DataGrid* g = m ? m->grid_.get() : nullptr;
        if (!g || !longCaption(*m)) return;
        int start = rightAreaStart(*horizontalHeader());
        if (start < 0) return;
        QPainter p(viewport());
        // Lines in the usual 192 grey would vanish on a grid of that same colour, so there they
        // are drawn darker.
        p.setPen(g->color() == 0xC0C0C0 ? QColor(128, 128, 128) : QColor(192, 192, 192));
        int right = viewport()->width() - 1;
        // rowAt(0) is the topmost row in view, or -1 when there are no rows, which ends the loop
        // at once.
        for (int r = rowAt(0); r >= 0 && r < m->rowCount(); ++r) {
            // The lowest pixel line of the row: a row at 40 with height 20 gets its line at 59.
            int y = rowViewportPosition(r) + rowHeight(r) - 1;
            if (y > viewport()->height()) break;
            p.drawLine(start, y, right, y);
        }
    }
};

// Paints every cell from what the grid's drawCell answers.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(BandModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
    // Draws in layers, later ones over earlier ones: background, check box, picture, detail box,
    // image, text, search mark, focus frame. Group and detail rows have their own drawing and
    // leave early, and each way out after save() must call restore(), or the font, pen and clip
    // would leak into the next cell.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        DataGrid* g = model_->grid_.get();
        if (!g) return;
        int col = model_->columnIndexAt(index.column());
        GridCell cell = g->drawCell(index.row(), col);
        QRect r = option.rect;
        p->save();
        QColor bg = toQColor(cell.style.background);
        // An invalid colour means the cell sets none of its own, so the palette's is taken; the
        // text colour below works the same way.
        p->fillRect(r, bg.isValid() ? bg : option.palette.base().color());
        QFont font = toQFont(cell.style.font);
        p->setFont(font);
        QColor fg = toQColor(cell.style.font.color);
        p->setPen(fg.isValid() ? fg : option.palette.text().color());
        if (cell.kind == GridCell::Kind::DetailTitle || cell.kind == GridCell::Kind::Detail) {
            paintDetail(p, g, index.row(), cell.kind == GridCell::Kind::DetailTitle, r, option);
            p->restore();
            return;
        }
        if (cell.kind == GridCell::Kind::Group) {
            // One caption across both bands: the main band draws it from
            // where the frozen band began, and each band shows its part.
            int frozen = 0;
            for (GridColumn* c : g->visibleColumns())
                if (c->band() == 0) frozen += c->width();
            // With 120 pixels of frozen columns, the main band's cell at 0 draws its caption from
            // -120. What falls left of its viewport is what the frozen band shows, so the two
            // parts join into one text.
            int origin = model_->band_ == 1 ? r.left() - frozen : r.left();
            // The frozen band must not shorten the caption at its own edge, as the text goes on in
            // the main band. The huge width switches eliding off below, and the view's edge cuts
            // the text; the main band elides it at the real end.
            int right = model_->band_ == 1 || frozen == 0 ? r.right() : r.right() + 100000;
            if (index.column() == 0) {
                // Each level moves the caption in by 16 pixels: at level 2 the box stands at
                // origin + 36 and the text 14 further on.
                int x = origin + 4 + cell.groupLevel * 16;
                QRect box(x, r.center().y() - 4, 9, 9);
                p->drawRect(box);
                p->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
                // The second stroke turns the minus into a plus, for a row that is closed.
                if (!g->rowExpanded(index.row()))
                    p->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
                QRect text(x + 14, r.top(), std::max(0, right - x - 14 - 2), r.height());
                QString caption = qs(cell.text);
                if (right < 100000) caption = QFontMetrics(font).elidedText(caption, Qt::ElideRight, text.width());
                p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, caption);
            }
            p->restore();
            return;
        }
        // The field is optional, and an unset one means the cell has no box. Every state but
        // Checked is drawn as off.
        if (cell.checkBox) {
            QStyleOptionButton box;
            box.rect = QRect(0, 0, 13, 13);
            box.rect.moveCenter(r.center());
            box.state = QStyle::State_Enabled | (*cell.checkBox == CheckState::Checked ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p);
        }
        if (!cell.picture.empty()) {
            // Centred, scaled down (never up) to fit the cell.
            QPixmap pm = model_->pictures.cellPicture(cell.picture);
            if (!pm.isNull()) {
                // One pixel stays free on each side. In a cell of 102 by 32 the room is 100 by 30,
                // so a picture of 200 by 100 comes out as 60 by 30.
                const QRect room = r.adjusted(1, 1, -1, -1);
                if (pm.width() > room.width() || pm.height() > room.height())
                    pm = pm.scaled(room.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                QRect pr(0, 0, pm.width(), pm.height());
                pr.moveCenter(r.center());
                p->drawPixmap(pr.topLeft(), pm);
            }
        }
        // Starts with two pixels of padding left and right; a detail box or an image drawn below
        // moves the left edge on, so the text must come after both.
        QRect textRect = r.adjusted(2, 0, -2, 0);
        if (cell.kind == GridCell::Kind::Data && g->hasDetailLevel() && !g->gridMode()) {
            const std::vector<GridColumn*> shown = g->visibleColumns();
            // Compared with the first visible column of the whole grid and not of the band, so a
            // row gets one box even when both bands show columns.
            if (!shown.empty() && shown.front()->index() == col) {
                // The first cell of a master row says whether its detail level is open.
                QRect box(r.left() + 3, r.center().y() - 4, 9, 9);
                p->drawRect(box);
                p->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
                if (!g->detailExpanded(index.row()))
                    p->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
                textRect.setLeft(box.right() + 4);
            }
        }
        if (cell.imageIndex >= 0) {
            QPixmap pm = model_->pictures.get(g->images(), cell.imageIndex);
            if (!pm.isNull()) {
                QRect pr(0, 0, pm.width(), pm.height());
                // An image alone is centred. Beside text it stands at the left, and the text
                // begins 4 past its last pixel: one 16 wide covers left + 2 to left + 17, so the
                // text starts at left + 21.
                if (cell.text.empty()) pr.moveCenter(r.center());
                else pr.moveTopLeft(QPoint(r.left() + 2, r.center().y() - pm.height() / 2));
                p->drawPixmap(pr.topLeft(), pm);
                if (!cell.text.empty()) textRect.setLeft(pr.right() + 4);
            }
        }
        if (!cell.text.empty()) {
            QFontMetrics fm(font);
            QString text = qs(cell.text);
            if (g->ellipsis()) text = fm.elidedText(text, Qt::ElideRight, textRect.width());
            Qt::Alignment align = toQAlign(cell.alignment);
            p->drawText(textRect, int(align), text);
            if (cell.matchLength > 0) {
                // The part the incremental search found, marked over the text.
                QString found = text.left(cell.matchLength);
                // Finds where drawText placed the first letter, so that the mark covers the same
                // letters. For right alignment with the rectangle ending at 99 and a text 40 wide
                // that is 99 - 40 + 1 = 60. The text measured is the elided one, as that is what
                // stands on screen.
                int x = textRect.left();
                if (cell.alignment == Alignment::Right) x = textRect.right() - fm.horizontalAdvance(text) + 1;
                else if (cell.alignment == Alignment::Center) x = textRect.center().x() - fm.horizontalAdvance(text) / 2;
                QRect mark(x, r.top() + 1, fm.horizontalAdvance(found), r.height() - 2);
                QPalette pal = QApplication::palette();
                p->fillRect(mark, pal.color(QPalette::Highlight).darker(130));
                p->setPen(pal.color(QPalette::HighlightedText));
                p->drawText(mark, Qt::AlignLeft | Qt::AlignVCenter, found);
            }
        }
        // With row selection on, no single cell gets a frame. The rectangle is one smaller each
        // way because a one-pixel pen draws one pixel beyond the width and height.
        if (cell.focused && !g->rowSelect()) {
            p->setPen(QPen(QApplication::palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

private:
    // A row of the detail level, across both bands as a group's caption is:
    // the caption's place (the level's name on its title row), then the
    // detail columns at their widths.
    void paintDetail(QPainter* p, DataGrid* g, int row, bool title, QRect r, const QStyleOptionViewItem& option) const {
        int frozen = 0;
        for (GridColumn* c : g->visibleColumns())
            if (c->band() == 0) frozen += c->width();
        const int origin = model_->band_ == 1 ? r.left() - frozen : r.left();
        // The row is drawn from the common origin, which lies left of this cell in the main band,
        // and may run past its right edge; the clip holds it to the cell. The restore() in paint()
        // lifts the clip again.
        p->setClipRect(r);
        p->fillRect(r, toQColor(g->color()).isValid() ? toQColor(g->color()) : option.palette.base().color());
        const QColor line(192, 192, 192);
        QFont captionFont = toQFont(g->font());
        captionFont.setBold(true);
        // The title row and the detail rows beneath it both start their columns after this width,
        // which keeps them aligned; on detail rows the place stays blank.
        const int captionWidth = detailCaptionWidth(g);
        int x = origin;
        if (title) {
            p->setFont(captionFont);
            p->setPen(option.palette.text().color());
            p->drawText(QRect(x + 4, r.top(), captionWidth - 6, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        qs(g->detailCaption()));
        }
        x += captionWidth;
        const auto& cols = g->detailColumns();
        for (int i = 0; i < int(cols.size()); ++i) {
            const CellStyle st = g->detailCellStyle(row, i);
            QRect cellRect(x, r.top(), cols[size_t(i)].width, r.height());
            QColor bg = toQColor(st.background);
            p->fillRect(cellRect, bg.isValid() ? bg : option.palette.base().color());
            QFont font = toQFont(st.font);
            p->setFont(font);
            QColor fg = toQColor(st.font.color);
            p->setPen(fg.isValid() ? fg : option.palette.text().color());
            QRect textRect = cellRect.adjusted(2, 0, -2, 0);
            p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(font).elidedText(qs(g->detailText(row, i)), Qt::ElideRight, textRect.width()));
            p->setPen(line);
            p->drawRect(cellRect.adjusted(0, 0, -1, -1));
            x += cols[size_t(i)].width;
        }
    }
    // Measured in the bold font the caption is drawn with. A caption 50 wide gives 62, and the
    // title row then uses 56 of them from 4 pixels in; an empty caption still gives the minimum of
    // 24.
    static int detailCaptionWidth(DataGrid* g) {
        QFont f = toQFont(g->font());
        f.setBold(true);
        return std::max(24, QFontMetrics(f).horizontalAdvance(qs(g->detailCaption())) + 12);
    }

    BandModel* model_;
};

// Titles: word-wrapped when the grid asks, with the sort mark (and the place
// in a sort of several columns). Moving, grouping and clicks are done here
// so that a drag onto the group box is never taken for a click.
class GridHeader : public QHeaderView {
public:
    GridHeader(BandModel* model, GridWidget* owner, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent), model_(model), owner_(owner) {
        setSectionsClickable(true);
        setHighlightSections(false);
        // Qt's own minimum section size would refuse narrow widths the grid may ask for.
        setMinimumSectionSize(1);
        // A band title spans several sections: a resized one moves its middle.
        connect(this, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
    }

    // The band titles: each run of neighbouring sections with one band
    // caption gets one, across them on the line above their titles.
    std::vector<GridBandTitle> bandTitles() const {
        std::vector<GridBandTitle> out;
        DataGrid* g = model_->grid_.get();
        const int h = g ? g->bandTitleHeight() : 0;
        if (!h) return out;
        for (int visual = 0; visual < count(); ++visual) {
            const int logical = logicalIndex(visual);
            GridColumn* c = model_->columnAt(logical);
            if (!c || isSectionHidden(logical) || c->bandCaption().empty()) continue;
            Rect r{sectionViewportPosition(logical), 0, sectionSize(logical), h};
            // Equal captions join only when they touch. With columns of 50 and 70 under "A", one
            // of 30 without a caption and one of 40 under "A", the result is "A" from 0 to 120 and
            // a second "A" from 150 to 190.
            if (!out.empty() && out.back().caption == c->bandCaption() && out.back().rect.right() == r.left)
                out.back().rect.width += r.width;
            else
                out.push_back({c->bandCaption(), r});
        }
        return out;
    }

protected:
    // Under a band caption the title keeps the lines below the band title.
    int bandLineOver(const GridColumn& c) const {
        DataGrid* g = model_->grid_.get();
        return g && !c.bandCaption().empty() ? g->bandTitleHeight() : 0;
    }
    void paintSection(QPainter* p, const QRect& whole, int logical) const override {
        DataGrid* g = model_->grid_.get();
        GridColumn* c = model_->columnAt(logical);
        if (!g || !c) return;
        // The line of the band title is left out here, since it is painted for the whole run in
        // paintBandTitles().
        const QRect rect = whole.adjusted(0, bandLineOver(*c), 0, 0);
        p->save();
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logical;
        opt.text.clear();
        style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
        QFont font = toQFont(c->titleFont());
        p->setFont(font);
        QColor fg = toQColor(c->titleFont().color);
        p->setPen(fg.isValid() ? fg : palette().buttonText().color());
        // Room for the sort mark is taken from the title beforehand, so a long title is shortened
        // or wrapped before it reaches the triangle.
        int markWidth = c->sortOrder() != SortOrder::None ? 16 : 0;
        QRect text = rect.adjusted(3, 2, -3 - markWidth, -2);
        QString title = qs(c->title());
        Qt::Alignment align = toQAlign(c->titleAlignment()) & Qt::AlignHorizontal_Mask;
        if (g->titleWordWrap()) {
            p->drawText(text, int(align | Qt::AlignVCenter | Qt::TextWordWrap), title);
        } else {
            // With ElideNone the title stays whole and the text rectangle cuts it off.
            p->drawText(text, int(align | Qt::AlignVCenter),
                        QFontMetrics(font).elidedText(title, g->ellipsis() ? Qt::ElideRight : Qt::ElideNone, text.width()));
        }
        if (markWidth) {
            QRect mark(rect.right() - 14, rect.top(), 12, rect.height());
            drawTriangle(p, mark, c->sortOrder() == SortOrder::Ascending, palette().buttonText().color());
            // The number matters only when several columns sort together. sortIndex() counts from
            // 0 and the header from 1. The smaller font never goes under 6 points, which also
            // covers a font sized in pixels, whose point size is -1.
            if (g->sortedColumns().size() > 1) {
                QFont small = font;
                small.setPointSize(std::max(6, font.pointSize() - 2));
                p->setFont(small);
                p->drawText(QRect(rect.right() - 24, rect.top(), 10, rect.height() / 2 + 4), Qt::AlignRight | Qt::AlignBottom,
                            QString::number(c->sortIndex() + 1));
            }
        }
        p->restore();
    }
    void paintEvent(QPaintEvent* e) override {
        QHeaderView::paintEvent(e);
        // A band title crosses several sections, so no single paintSection call can draw it; it
        // goes on top once the sections are done.
        paintBandTitles();
        if (!longCaption(*model_)) return;
        int start = rightAreaStart(*this);
        if (start < 0) return;
        // The title band goes on in button face with raised edges; the line
        // under the titles goes on in black.
        QPainter p(viewport());
        QRect r(start, 0, viewport()->width() - start, viewport()->height());
        p.fillRect(r, palette().button());
        p.setPen(palette().light().color());
        p.drawLine(r.topLeft(), r.topRight());
        // Stops one pixel short of the bottom, as does the dark edge below, because the last line
        // belongs to the black rule.
        p.drawLine(r.topLeft(), r.bottomLeft() - QPoint(0, 1));
        p.setPen(palette().dark().color());
        p.drawLine(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1));
        p.setPen(Qt::black);
        p.drawLine(r.bottomLeft(), r.bottomRight());
    }
    void paintBandTitles() {
        const std::vector<GridBandTitle> titles = bandTitles();
        if (titles.empty()) return;
        QPainter p(viewport());
        p.setFont(font());
        p.setPen(palette().buttonText().color());
        for (const GridBandTitle& t : titles) {
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = QRect(t.rect.left, t.rect.top, t.rect.width, t.rect.height);
            opt.text.clear();
            style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
            p.drawText(opt.rect.adjusted(3, 1, -3, -1), int(Qt::AlignCenter),
                       QFontMetrics(p.font()).elidedText(qs(t.caption), Qt::ElideRight, opt.rect.width() - 6));
        }
    }
    // A press on a band title is no click on the column under it.
    bool onBandTitle(QPoint pos) const {
        for (const GridBandTitle& t : bandTitles())
            if (t.rect.contains(pos.x(), pos.y())) return true;
        return false;
    }
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    BandModel* model_;
    GridWidget* owner_;
    // The section under the button since the press, or -1 for none. Together with the two flags
    // below it lives from press to release and decides there whether it was a click, a drop or a
    // resize.
    int pressed_ = -1;
    QPoint pressPos_;
    bool dragging_ = false, resizing_ = false;
};

// The row indicator: the grid's picture for the row, else the mark of a
// marked row or the arrow of the focused one.
class IndicatorHeader : public QHeaderView {
public:
    IndicatorHeader(BandModel* model, QWidget* parent) : QHeaderView(Qt::Vertical, parent), model_(model) {
        setMinimumSectionSize(1);
        // Row heights come from the grid, so the person cannot drag them here.
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override {
        DataGrid* g = model_->grid_.get();
        if (!g) return;
        p->save();
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logical;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
        int image = g->indicatorImageIndex(logical);
        QPixmap pm = model_->pictures.get(g->images(), image);
        if (!pm.isNull()) {
            QRect pr(0, 0, pm.width(), pm.height());
            pr.moveCenter(rect.center());
            p->drawPixmap(pr.topLeft(), pm);
        } else if (g->isRowMarked(logical)) {
            p->setPen(palette().buttonText().color());
            p->drawText(rect, Qt::AlignCenter, QStringLiteral("✓"));
        } else if (logical == g->focusedRow()) {
            QRect m = rect;
            QPainterPath path;
            QPointF c = m.center();
            path.moveTo(c.x() - 2, c.y() - 4);
            path.lineTo(c.x() + 3, c.y());
            path.lineTo(c.x() - 2, c.y() + 4);
            path.closeSubpath();
            p->setRenderHint(QPainter::Antialiasing);
            p->fillPath(path, palette().buttonText().color());
        }
        p->restore();
    }

private:
    BandModel* model_;
};

// The totals under the columns.
class FooterWidget : public QWidget {
public:
    FooterWidget(DataGrid* g, QWidget* parent) : QWidget(parent), grid_(g) {}

protected:
    void paintEvent(QPaintEvent*) override {
        DataGrid* g = grid_.get();
        if (!g) return;
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        for (GridColumn* c : g->visibleColumns()) {
            // The place comes from the grid and not from the headers, because one footer runs
            // under both bands. A column with a negative left has no place to draw at and is
            // skipped.
            int x = g->columnLeft(c->index());
            if (x < 0) continue;
            // The minus 1 balances the footer's own start at x = 1 inside the frame.
            QRect cell(x - 1, 2, c->width(), height() - 4);
            p.setPen(palette().mid().color());
            p.drawRect(cell.adjusted(1, 0, -1, -1));
            std::string text = g->footerText(c->index());
            if (text.empty()) continue;
            QFont f = toQFont(c->font());
            p.setFont(f);
            p.setPen(palette().buttonText().color());
            QRect tr = cell.adjusted(3, 0, -3, 0);
            p.drawText(tr, int(toQAlign(c->footerAlignment())),
                       QFontMetrics(f).elidedText(qs(text), Qt::ElideRight, tr.width()));
        }
    }

private:
    Watch<DataGrid> grid_;
};

// The group-by box: the grouped columns as buttons; a title dropped here
// groups by its column, a button dragged out of the box ungroups.
class GroupBoxWidget : public QWidget {
public:
    GroupBoxWidget(DataGrid* g, QWidget* parent) : QWidget(parent), grid_(g) { setAutoFillBackground(false); }
    // Worked out anew on every call, so painting and pressing agree on where the buttons are.
    // Columns with a group index of 0 or more count as grouped, in the order of that index; equal
    // ones keep their column order.
    std::vector<std::pair<GridColumn*, QRect>> buttons() const {
        std::vector<std::pair<GridColumn*, QRect>> out;
        DataGrid* g = grid_.get();
        if (!g) return out;
        std::vector<GridColumn*> groups;
        for (int i = 0; i < g->columnCount(); ++i)
            if (g->column(i)->groupIndex() >= 0) groups.push_back(g->column(i));
        std::stable_sort(groups.begin(), groups.end(),
                         [](const GridColumn* a, const GridColumn* b) { return a->groupIndex() < b->groupIndex(); });
        int x = 6;
        QFontMetrics fm(font());
        for (size_t i = 0; i < groups.size(); ++i) {
            int w = fm.horizontalAdvance(qs(groups[i]->title())) + 16;
            // Titles 40 and 60 wide give buttons at x = 6 with width 56 and at x = 70 with width
            // 76. Every second one sits 2 pixels lower.
            out.emplace_back(groups[i], QRect(x, 4 + int(i % 2) * 2, w, height() - 10));
            x += w + 8;
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().dark());
        auto list = buttons();
        if (list.empty()) {
            p.setPen(palette().brightText().color());
            p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Перетащите сюда заголовок столбца для группировки по нему"));
            return;
        }
        for (auto& [c, r] : list) {
            QStyleOptionHeader opt;
            opt.rect = r;
            opt.state = QStyle::State_Enabled | QStyle::State_Raised;
            opt.text = qs(c->title());
            opt.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        pressed_ = nullptr;
        for (auto& [c, r] : buttons())
            if (r.contains(e->position().toPoint())) pressed_ = c;
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Watch<GridColumn> c(pressed_);
        pressed_ = nullptr;
        // A release inside the box changes nothing. An index of -1 takes the column out of the
        // grouping, and buttons() no longer lists it.
        if (c.get() && !rect().contains(e->position().toPoint())) guarded([&] { c->setGroupIndex(-1); });
    }

private:
    Watch<DataGrid> grid_;
    GridColumn* pressed_ = nullptr;
};

// The whole grid: a frame holding the group box, the frozen band with the
// row indicator, the main band with the scroll bars, and the footer. The
// pieces are placed exactly where the grid's layout says, so that editors
// placed by the grid land on their cells.
class GridWidget : public QFrame {
public:
    // presenterSyncing is kept as a pointer and read at each event, so the counter has to outlive
    // the widget.
    GridWidget(DataGrid* g, QWidget* parent, const int* presenterSyncing)
        : QFrame(parent), grid_(g), presenterSyncing_(presenterSyncing) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        // The frame is one pixel wide, which is where the 1 and w - 2 in layoutPieces() come from.
        setLineWidth(1);
        setFocusPolicy(Qt::StrongFocus);
        groupBox_ = new GroupBoxWidget(g, this);
        for (int band = 0; band < 2; ++band) {
            auto* view = new BandView(this);
            view->setObjectName(band == 0 ? "frozen" : "main");
            auto* model = new BandModel(g, band, view);
            auto* header = new GridHeader(model, this, view);
            view->setHorizontalHeader(header);
            view->setVerticalHeader(new IndicatorHeader(model, view));
            view->setModel(model);
            view->setItemDelegate(new GridDelegate(model, view));
            view->setFrameShape(QFrame::NoFrame);
            view->setSelectionMode(QAbstractItemView::NoSelection);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            // The keyboard focus belongs to the GridWidget as a whole; a press on a cell hands it
            // there explicitly.
            view->setFocusPolicy(Qt::NoFocus);
            view->setAutoScroll(false);
            // Scrolling by item makes the scroll bars count rows and columns instead of pixels.
            // Their values can therefore go straight to setTopRow and setLeftColumn and come
            // straight back in syncScroll().
            view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
            view->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
            view->setWordWrap(false);
            // Wheel and resize events arrive at the viewport, not at the view, so that is what
            // eventFilter() has to watch.
            view->viewport()->installEventFilter(this);
            // The handlers below keep a watch because the Qt objects may still raise signals after
            // the grid has gone.
            Watch<DataGrid> wg(g);
            QObject::connect(view, &QTableView::pressed, [this, wg, model](const QModelIndex& i) {
                DataGrid* x = wg.get();
                if (!x || !i.isValid()) return;
                setFocus(Qt::MouseFocusReason);
                ShiftState s = shiftOf(currentModifiers());
                guarded([&] { x->cellClick(i.row(), model->columnIndexAt(i.column()), s); });
            });
            // A double click reaches the grid through the presenter's mouse
            // routing (Application::mouseDown), once.
            QObject::connect(header, &QHeaderView::sectionResized, [this, wg, model](int section, int, int size) {
                DataGrid* x = wg.get();
                GridColumn* c = model->columnAt(section);
                // applySizes() resizes sections too; without the syncing() test its widths would
                // come back as if the person had dragged them.
                if (!x || !c || syncing()) return;
                guarded([&] {
                    x->columnSizedByPerson(*c);
                    c->setWidth(size);
                    if (x->OnColumnResized) x->OnColumnResized(x);
                });
            });
            // A double click on a title's border: the grid sizes the column, or the view fits it.
            QObject::disconnect(header, &QHeaderView::sectionHandleDoubleClicked, view, nullptr);
            QObject::connect(header, &QHeaderView::sectionHandleDoubleClicked, view, [wg, model, view](int section) {
                DataGrid* x = wg.get();
                GridColumn* c = model->columnAt(section);
                if (!x || !c) return;
                bool done = false;
                guarded([&] { done = x->columnBorderDoubleClicked(c->index()); });
                if (!done) view->resizeColumnToContents(section);
            });
            views_[band] = view;
            models_[band] = model;
        }
        // The indicator's title (the corner of the frozen band) is the grid's.
        if (auto* corner = views_[0]->findChild<QAbstractButton*>()) {
            corner->disconnect();
            QObject::connect(corner, &QAbstractButton::clicked, [wg = Watch<DataGrid>(g)] {
                QPoint at = QCursor::pos();
                guarded([&] { if (DataGrid* x = wg.get()) x->indicatorTitleClick(at.x(), at.y()); });
            });
            cornerLabel_ = new QLabel(corner);
            cornerLabel_->setObjectName("cornerPicture");
            cornerLabel_->setAlignment(Qt::AlignCenter);
            // Clicks pass through the picture to the button beneath it.
            cornerLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
            cornerLabel_->hide();
        }
        emptyLabel_ = new QLabel(views_[1]->viewport());
        emptyLabel_->setObjectName("emptyText");
        emptyLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        emptyLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        emptyLabel_->hide();
        // The frozen band has no bars of its own and follows the main band through syncScroll().
        // The main band's vertical bar is always on, so its data area does not change width as
        // rows come and go.
        views_[0]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        views_[0]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        views_[1]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        views_[1]->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        views_[1]->verticalHeader()->hide();
        Watch<DataGrid> wg(g);
        QObject::connect(views_[1]->verticalScrollBar(), &QScrollBar::valueChanged, [this, wg](int v) {
            if (DataGrid* x = wg.get(); x && !syncing()) guarded([&] { x->setTopRow(v); });
            // Brings both bands to the row the grid settled on, which need not be the one the bar
            // asked for. This ends by itself: the values are set while syncing() holds, so they
            // are not sent to the grid again, and a bar given the value it already has raises no
            // signal.
            syncScroll();
        });
        QObject::connect(views_[1]->horizontalScrollBar(), &QScrollBar::valueChanged, [this, wg](int v) {
            if (DataGrid* x = wg.get(); x && !syncing()) guarded([&] { x->setLeftColumn(v); });
        });
        footer_ = new FooterWidget(g, this);
        // The grid works out its own layout and needs the real thickness of the bars for it.
        g->setScrollBarSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }

    DataGrid* grid() const { return grid_.get(); }
    // Cuts the widget and both models off from the grid while the Qt objects live on. What they
    // are asked afterwards finds no grid and comes back empty.
    void forget() {
        grid_ = Watch<DataGrid>();
        for (BandModel* m : models_) m->grid_ = Watch<DataGrid>();
    }
    // Handlers ask this before telling the grid anything. Either counter above zero means the
    // change came from the program.
    bool syncing() const { return syncing_ > 0 || *presenterSyncing_ > 0; }
    GroupBoxWidget* groupBox() const { return groupBox_; }
    QTableView* view(int band) const { return views_[band]; }

    // Structure and Items reload the rows; other changes just scroll, place and repaint. The steps
    // depend on one another: row heights go before the rows, column widths need the model's new
    // columns, and spans need its new rows.
    void sync(Change what) {
        DataGrid* g = grid_.get();
        if (!g) return;
        ++syncing_;
        bool structure = what == Change::Structure;
        if (structure || what == Change::Items) {
            applyRowHeight();
            for (BandModel* m : models_) m->sync(structure);
            applySizes();
            applySpans();
        }
        syncScroll();
        layoutPieces();
        // The model announces no changed values, so each viewport and header is told to repaint
        // and fetch them from the grid.
        for (QTableView* v : views_) {
            v->viewport()->update();
            v->verticalHeader()->viewport()->update();
            v->horizontalHeader()->viewport()->update();
        }
        footer_->update();
        groupBox_->update();
        // The text shows only when the grid has one and there is no row at all.
        bool empty = !g->emptyText().empty() && g->rowCount() == 0;
        emptyLabel_->setText(qs(g->emptyText()));
        emptyLabel_->setGeometry(0, 8, views_[1]->viewport()->width(), 24);
        emptyLabel_->setVisible(empty);
        if (cornerLabel_) {
            int image = g->indicatorTitleImageIndex();
            QPixmap pm = image >= 0 ? models_[0]->pictures.get(g->images(), image) : QPixmap();
            cornerLabel_->setPixmap(pm);
            cornerLabel_->setGeometry(cornerLabel_->parentWidget()->rect());
            cornerLabel_->setVisible(!pm.isNull());
        }
        --syncing_;
    }

    void syncScroll() {
        DataGrid* g = grid_.get();
        if (!g) return;
        // A counter and not a flag, because sync() calls this while its own count is still up.
        ++syncing_;
        for (QTableView* v : views_) v->verticalScrollBar()->setValue(g->topRow());
        views_[1]->horizontalScrollBar()->setValue(g->leftColumn());
        --syncing_;
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        layoutPieces();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The empty grid's text spans the data area as it is now, not as it
        // was at the last sync (before the window was laid out).
        // (Guarded: the views and the label may already be gone while the
        // grid's children are deleted.)
        if (event->type() == QEvent::Resize && emptyLabel_ && watched == emptyLabel_->parentWidget())
            emptyLabel_->setGeometry(0, 8, static_cast<QWidget*>(watched)->width(), 24);
        if (event->type() == QEvent::Wheel) {
            DataGrid* g = grid_.get();
            auto* we = static_cast<QWheelEvent*>(event);
            // One wheel notch is 120, so 240 gives 2 steps. A finer movement of 60 gives 0 and is
            // left to Qt.
            int steps = we->angleDelta().y() / 120;
            if (g && steps) {
                bool used = false;
                guarded([&] { used = g->mouseWheel(steps, shiftOf(we->modifiers())); });
                // Swallowed only when the grid made use of it; otherwise the view scrolls in its
                // usual way.
                if (used) return true;
            }
        }
        return QFrame::eventFilter(watched, event);
    }

private:
    // Before the rows come: a new height walks every row's section (one
    // signal each), rows that come later take it as they are made.
    void applyRowHeight() {
        DataGrid* g = grid_.get();
        for (QTableView* v : views_) {
            QHeaderView* vh = v->verticalHeader();
            // The minimum goes first, since Qt would not take a row height below it.
            if (vh->minimumSectionSize() != 1) vh->setMinimumSectionSize(1);
            if (vh->defaultSectionSize() != g->rowHeight()) vh->setDefaultSectionSize(g->rowHeight());
        }
    }
    void applySizes() {
        DataGrid* g = grid_.get();
        for (int band = 0; band < 2; ++band) {
            QTableView* v = views_[band];
            BandModel* m = models_[band];
            QHeaderView* vh = v->verticalHeader();
            vh->setFixedWidth(g->indicatorWidth());
            // The main band's indicator was hidden for good in the constructor, so only the frozen
            // one follows the setting.
            if (band == 0) vh->setVisible(g->showIndicator());
            QHeaderView* hh = v->horizontalHeader();
            hh->setFixedHeight(g->titleHeight());
            hh->setVisible(g->showTitles());
            for (int i = 0; i < m->columnCount(); ++i)
                if (GridColumn* c = m->columnAt(i); c && hh->sectionSize(i) != c->width()) hh->resizeSection(i, c->width());
            v->setFont(toQFont(g->font()));
        }
    }
    void applySpans() {
        DataGrid* g = grid_.get();
        for (int band = 0; band < 2; ++band) {
            QTableView* v = views_[band];
            // Group and detail rows move when rows open or close, so old spans are dropped first.
            // Bands with fewer than two columns have nothing to join, and in grid mode no row is
            // spanned.
            v->clearSpans();
            int cols = models_[band]->columnCount();
            if (g->gridMode() || cols < 2) continue;
            for (int r = 0, n = g->rowCount(); r < n; ++r) {
                const DataGrid::RowKind kind = g->rowKind(r);
                if (kind == DataGrid::RowKind::Group || kind == DataGrid::RowKind::DetailTitle ||
                    kind == DataGrid::RowKind::Detail)
                    v->setSpan(r, 0, 1, cols);
            }
        }
    }
    // With a window of 400 by 300, a group box of 30, a footer of 20, an indicator of 12, frozen
    // columns of 100 and a bar of 17, the body starts at 31 and is 248 high. The frozen band gets
    // (1, 31, 112, 231), the main band (113, 31, 286, 248) and the footer starts at 279.
    void layoutPieces() {
        DataGrid* g = grid_.get();
        if (!g) return;
        int w = width(), h = height();
        int y = 1;
        groupBox_->setVisible(g->showGroupBox());
        if (g->showGroupBox()) {
            groupBox_->setGeometry(1, 1, w - 2, g->groupBoxHeight());
            y += g->groupBoxHeight();
        }
        int footerH = g->footerHeight();
        int bodyH = std::max(0, h - 1 - footerH - y);
        int frozen = 0;
        for (GridColumn* c : g->visibleColumns())
            if (c->band() == 0) frozen += c->width();
        int leftW = g->indicatorWidth() + frozen;
        QScrollBar* hbar = views_[1]->horizontalScrollBar();
        // The frozen band is shortened by the main band's horizontal bar, so both show the same
        // rows. A window too small for its pieces gives sizes of 0 through the max calls, not
        // negative ones.
        int barH = hbar->isVisible() ? hbar->height() : 0;
        views_[0]->setVisible(leftW > 0);
        views_[0]->setGeometry(1, y, leftW, std::max(0, bodyH - barH));
        views_[1]->setGeometry(1 + leftW, y, std::max(0, w - 2 - leftW), bodyH);
        footer_->setVisible(footerH > 0);
        footer_->setGeometry(1, h - 1 - footerH, w - 2, footerH);
    }

    Watch<DataGrid> grid_;
    const int* presenterSyncing_;
    int syncing_ = 0;
    GroupBoxWidget* groupBox_ = nullptr;
    QTableView* views_[2] = {nullptr, nullptr};
    BandModel* models_[2] = {nullptr, nullptr};
    FooterWidget* footer_ = nullptr;
    QPointer<QLabel> emptyLabel_;
    QLabel* cornerLabel_ = nullptr;

    friend class GridHeader;
};

void GridHeader::mousePressEvent(QMouseEvent* e) {
    // A press beyond the last title gives -1; the release then finds no column and does nothing.
    pressed_ = logicalIndexAt(e->position().toPoint());
    pressPos_ = e->position().toPoint();
    dragging_ = false;
    // Near a border Qt starts resizing the section: that is left to it.
    resizing_ = cursor().shape() == Qt::SplitHCursor;
    QHeaderView::mousePressEvent(e);
}

void GridHeader::mouseMoveEvent(QMouseEvent* e) {
    // The distance is the sum of both directions, so 7 across and 4 down count as 11. Moves short
    // of it, and those of a resize, go on to Qt. Once dragging has begun it stays so until the
    // release, and coming back to the start does not make it a click again.
    if (pressed_ >= 0 && !resizing_ && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - pressPos_).manhattanLength() > QApplication::startDragDistance()) {
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (dragging_) return;
    QHeaderView::mouseMoveEvent(e);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* e) {
    QPoint pos = e->position().toPoint();
    // The state is copied and cleared before anything is called, because the grid's handlers may
    // rebuild the header or open a window. Qt gets the event as well, so that it can end its own
    // resize.
    int pressed = pressed_;
    bool dragged = dragging_, resized = resizing_;
    pressed_ = -1;
    dragging_ = resizing_ = false;
    unsetCursor();
    QHeaderView::mouseReleaseEvent(e);
    DataGrid* g = model_->grid_.get();
    Watch<GridColumn> c(model_->columnAt(pressed));
    ShiftState shift = shiftOf(e->modifiers());
    // The outcomes are tried in a fixed order: end of a resize, click, drop on the group box, drop
    // outside this header, drop on another title. A resize comes first so that releasing a border
    // is not taken for a click.
    if (g && resized) {
        guarded([&] { g->columnSizingEnded(shift); });
        return;
    }
    if (!g || !c.get()) return;
    if (!dragged) {
        // A click must end on the title where it began. The band title test looks at the place of
        // the press, not of the release.
        if (logicalIndexAt(pos) == pressed && viewport()->rect().contains(pos) && !onBandTitle(pressPos_))
            guarded([&] { g->titleClick(c->index(), shift); });
        return;
    }
    // Dropped on the group box: grouped by the column.
    QPoint inBox = owner_->groupBox()->mapFromGlobal(e->globalPosition().toPoint());
    if (g->showGroupBox() && owner_->groupBox()->rect().contains(inBox)) {
        int next = 0;
        // One more than the highest index in use, so the column becomes the innermost group: with
        // 0 and 1 taken it gets 2, and with nothing grouped 0.
        for (int i = 0; i < g->columnCount(); ++i) next = std::max(next, g->column(i)->groupIndex() + 1);
        guarded([&] { c->setGroupIndex(next); });
        return;
    }
    // Dropped outside the titles: the grid decides (a floating panel takes it).
    if (!viewport()->rect().contains(pos)) {
        QPoint at = e->globalPosition().toPoint();
        guarded([&] { g->titleDropped(c->index(), at.x(), at.y(), shift); });
        return;
    }
    // Dropped on another title of the band: the column takes its place.
    if (!viewport()->rect().contains(QPoint(pos.x(), height() / 2))) return;
    int target = logicalIndexAt(pos);
    if (GridColumn* t = model_->columnAt(target); t && t != c.get()) {
        // Read before the move, because moving the column shifts the indexes of others. It is an
        // index in the whole grid, as setIndex() expects, not a section of the band.
        int to = t->index();
        guarded([&] {
            c->setIndex(to);
            if (g->OnColumnMoved) g->OnColumnMoved(g);
        });
    }
}

} // namespace

// The measurers are shared by all grids and installed with the first one. They stay set
// afterwards, so they check for an application at every call, as font metrics need one, and answer
// -1 when there is none. The parent owns the widget returned.
QWidget* buildGridWidget(DataGrid& grid, QWidget* parentWidget, const int* syncing) {
    static bool measurerInstalled = false;
    if (!measurerInstalled) {
        // Title heights follow the real font metrics on screen.
        setGridTextMeasurer([](const Font& font, std::string_view text, int width) {
            if (!QCoreApplication::instance()) return -1;
            QFontMetrics fm(toQFont(font));
            // The rectangle is far higher than any title, so the width alone decides where lines
            // break.
            return fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, qs(std::string(text))).height();
        });
        setGridTextWidthMeasurer([](const Font& font, std::string_view text) {
            if (!QCoreApplication::instance()) return -1;
            return QFontMetrics(toQFont(font)).horizontalAdvance(qs(std::string(text)));
        });
        measurerInstalled = true;
    }
    return new GridWidget(&grid, parentWidget, syncing);
}

bool syncGridWidget(DataGrid&, QWidget* w, Change what) {
    auto* gw = dynamic_cast<GridWidget*>(w);
    if (!gw) return true;
    gw->sync(what);
    // True for a change of structure, and above for a widget that is no grid; smaller changes give
    // false.
    return what == Change::Structure;
}

void forgetGridWidget(QWidget* w) {
    if (auto* gw = dynamic_cast<GridWidget*>(w)) gw->forget();
}

// The band must be 0 or 1, as it indexes the views directly. A null or different widget gives
// null.
QTableView* gridBandView(QWidget* gridWidget, int band) {
    auto* gw = dynamic_cast<GridWidget*>(gridWidget);
    return gw ? gw->view(band) : nullptr;
}

// A missing view or a header of another kind gives an empty list, the same as a grid without band
// titles.
std::vector<GridBandTitle> gridBandTitles(QWidget* gridWidget, int band) {
    QTableView* v = gridBandView(gridWidget, band);
    auto* h = v ? dynamic_cast<GridHeader*>(v->horizontalHeader()) : nullptr;
    return h ? h->bandTitles() : std::vector<GridBandTitle>{};
}

} // namespace qx::ui::qt
