#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/Containers.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

// The containers: panels, tool bars, group boxes, scroll boxes, page
// controls and their pages, splitters and status bars.

namespace qx::ui::qt {

namespace {

// The bar between aligned controls: dragging it moves the model's splitter.
class SplitterWidget : public QFrame {
public:
    SplitterWidget(QWidget* parent, Splitter* s) : QFrame(parent), splitter_(s) {
        setCursor(s->align() == Align::Top || s->align() == Align::Bottom ? Qt::SplitVCursor : Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { last_ = e->globalPosition().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        Splitter* s = splitter_.get();
        if (!s || !(e->buttons() & Qt::LeftButton)) return;
        QPoint p = e->globalPosition().toPoint();
        bool vertical = s->align() == Align::Top || s->align() == Align::Bottom;
        int delta = vertical ? p.y() - last_.y() : p.x() - last_.x();
        last_ = p;
        if (delta) guarded([&] { s->moveBy(delta); });
    }

private:
    Watch<Splitter> splitter_;
    QPoint last_;
};

// A panel shows its caption in its middle, under its controls (a marks
// panel's count, a status panel's text).
class PanelAdapter : public ControlAdapter {
public:
    QWidget* create(Control&, QWidget* parent, QtPresenter&) const override {
        auto* q = new QLabel(parent);
        q->setAutoFillBackground(true);
        q->setTextFormat(Qt::PlainText);
        q->setAlignment(Qt::AlignCenter);
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* fr = static_cast<QLabel*>(w);
        auto* p = static_cast<Panel*>(&c);
        if (fr->text() != qs(p->caption())) fr->setText(qs(p->caption()));
        fr->setFrameShape(p->bevelOuter() == Bevel::None ? QFrame::NoFrame : QFrame::Panel);
        fr->setFrameShadow(p->bevelOuter() == Bevel::Lowered ? QFrame::Sunken : QFrame::Raised);
        return true;
    }
};

// A bevel draws its box, frame or line in the shadow and light colours
// and lets the mouse through to what lies under it.
class BevelWidget : public QWidget {
public:
    BevelWidget(QWidget* parent, BevelFrame* b) : QWidget(parent), bevel_(b) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        BevelFrame* b = bevel_.get();
        if (!b) return;
        QPainter p(this);
        const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        // Raised: light above and to the left; lowered: the other way round.
        const bool raised = b->style() == Bevel::Raised;
        QColor first = raised ? light : dark, second = raised ? dark : light;
        const int w = width(), h = height();
        const auto line = [&p](const QColor& c, int x1, int y1, int x2, int y2) {
            p.setPen(c);
            p.drawLine(x1, y1, x2, y2);
        };
        const auto box = [&](int l, int t, int r, int bottom) {
            line(first, l, t, r, t);
            line(first, l, t, l, bottom);
            line(second, r, t, r, bottom);
            line(second, l, bottom, r, bottom);
        };
        switch (b->shape()) {
        case BevelShape::Box: box(0, 0, w - 1, h - 1); break;
        case BevelShape::Frame: {
            const QColor keep = first;
            first = second;
            box(1, 1, w - 1, h - 1);
            first = second = keep;
            box(0, 0, w - 2, h - 2);
            break;
        }
        case BevelShape::TopLine:
            line(first, 0, 0, w, 0);
            line(second, 0, 1, w, 1);
            break;
        case BevelShape::BottomLine:
            line(first, 0, h - 2, w, h - 2);
            line(second, 0, h - 1, w, h - 1);
            break;
        case BevelShape::LeftLine:
            line(first, 0, 0, 0, h);
            line(second, 1, 0, 1, h);
            break;
        case BevelShape::RightLine:
            line(first, w - 2, 0, w - 2, h);
            line(second, w - 1, 0, w - 1, h);
            break;
        }
    }

private:
    Watch<BevelFrame> bevel_;
};

class BevelAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter&) const override {
        return new BevelWidget(parent, static_cast<BevelFrame*>(&c));
    }
    bool sync(Control&, QWidget* w, Change, QtPresenter&) const override {
        w->update();
        return true;
    }
    // Under the controls beside it, whichever came first.
    bool liesUnder() const override { return true; }
};

class ToolBarAdapter : public ControlAdapter {
public:
    QWidget* create(Control&, QWidget* parent, QtPresenter&) const override {
        auto* q = new QFrame(parent);
        q->setAutoFillBackground(true);
        return q;
    }
};

class GroupBoxAdapter : public ControlAdapter {
public:
    QWidget* create(Control&, QWidget* parent, QtPresenter&) const override { return new QGroupBox(parent); }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        static_cast<QGroupBox*>(w)->setTitle(qs(c.caption()));
        return true;
    }
};

class ScrollBoxAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        // The content is a widget of the scroll range's size; the bars move
        // the model's scroll position, which places the content.
        auto* q = new QScrollArea(parent);
        q->setWidgetResizable(false);
        q->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        content->setAutoFillBackground(true);
        q->setWidget(content);
        Watch<ScrollBox> ws(static_cast<ScrollBox*>(&c));
        for (bool horizontal : {true, false}) {
            QScrollBar* bar = horizontal ? q->horizontalScrollBar() : q->verticalScrollBar();
            QObject::connect(bar, &QScrollBar::valueChanged, [p, ws, horizontal](int v) {
                if (ScrollBox* x = ws.get(); x && !p->syncing()) guarded([&] { x->userScroll(horizontal, v); });
            });
        }
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* sa = static_cast<QScrollArea*>(w);
        auto* x = static_cast<ScrollBox*>(&c);
        Point range = x->scrollRange();
        const Rect& r = c.bounds();
        // A content that fits leaves the bars away; one that does not gets them.
        sa->setHorizontalScrollBarPolicy(range.x > r.width ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        sa->setVerticalScrollBarPolicy(range.y > r.height ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        sa->widget()->resize(std::max(range.x, sa->viewport()->width()), std::max(range.y, sa->viewport()->height()));
        sa->horizontalScrollBar()->setValue(x->scrollX());
        sa->verticalScrollBar()->setValue(x->scrollY());
        return true;
    }
    QWidget* childArea(QWidget* w) const override { return static_cast<QScrollArea*>(w)->widget(); }
    bool syncsOnBounds() const override { return true; }
};

// The tab bar of a page control: the plain bar, or, for a page control of
// several tab rows, tabs laid out left to right and wrapped into as many rows
// as the tab widget's width needs.
class WrappingTabBar : public QTabBar {
public:
    explicit WrappingTabBar(QWidget* parent) : QTabBar(parent) {}

    void setWrap(bool on) {
        if (on == wrap_) return;
        wrap_ = on;
        setUsesScrollButtons(!on);
        if (on) setExpanding(false);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        if (!wrap_) return QTabBar::sizeHint();
        return layoutRows(availableWidth()).size;
    }
    QSize minimumSizeHint() const override {
        if (!wrap_) return QTabBar::minimumSizeHint();
        const Rows r = layoutRows(availableWidth());
        return {r.widest, r.size.height()};
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!wrap_) {
            QTabBar::paintEvent(e);
            return;
        }
        const Rows r = layoutRows(width());
        QStylePainter painter(this);
        // The current tab last, so that it stands over its neighbours.
        auto paintTab = [&](int i) {
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            opt.rect = r.rects[size_t(i)];
            painter.drawControl(QStyle::CE_TabBarTab, opt);
        };
        for (int i = 0; i < count(); ++i)
            if (i != currentIndex() && !r.rects[size_t(i)].isNull()) paintTab(i);
        if (currentIndex() >= 0 && currentIndex() < count() && !r.rects[size_t(currentIndex())].isNull())
            paintTab(currentIndex());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!wrap_) {
            QTabBar::mousePressEvent(e);
            return;
        }
        if (e->button() == Qt::LeftButton) {
            const Rows r = layoutRows(width());
            const QPoint at = e->position().toPoint();
            for (int i = 0; i < count(); ++i)
                if (r.rects[size_t(i)].contains(at) && isTabEnabled(i)) {
                    setCurrentIndex(i);
                    break;
                }
        }
        e->accept();
    }
    // The plain bar's dragging and hovering know its own places, not the rows.
    void mouseMoveEvent(QMouseEvent* e) override {
        if (wrap_) e->accept();
        else QTabBar::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (wrap_) e->accept();
        else QTabBar::mouseReleaseEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QTabBar::resizeEvent(e);
        // Another width may need another number of rows.
        if (wrap_ && layoutRows(width()).size.height() != height()) updateGeometry();
    }
    void tabLayoutChange() override {
        QTabBar::tabLayoutChange();
        if (wrap_) updateGeometry();
    }

private:
    struct Rows {
        std::vector<QRect> rects;  // empty for a hidden tab
        QSize size;
        int widest = 0;
    };
    int availableWidth() const {
        const QWidget* tabs = parentWidget();
        return std::max(1, tabs ? tabs->contentsRect().width() : width());
    }
    Rows layoutRows(int Width) const {
        Rows r;
        int x = 0, y = 0, rowHeight = 0, right = 0;
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i)) {
                r.rects.emplace_back();
                continue;
            }
            const QSize s = tabSizeHint(i);
            if (x > 0 && x + s.width() > Width) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            r.rects.emplace_back(x, y, s.width(), s.height());
            x += s.width();
            right = std::max(right, x);
            rowHeight = std::max(rowHeight, s.height());
            r.widest = std::max(r.widest, s.width());
        }
        r.size = QSize(std::min(right, Width), y + rowHeight);
        return r;
    }

    bool wrap_ = false;
};

// A tab widget with the wrapping tab bar.
class PageTabWidget : public QTabWidget {
public:
    explicit PageTabWidget(QWidget* parent) : QTabWidget(parent) {
        bar_ = new WrappingTabBar(this);
        setTabBar(bar_);
    }
    WrappingTabBar* bar() const { return bar_; }

private:
    WrappingTabBar* bar_ = nullptr;
};

class PageControlAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        auto* q = new PageTabWidget(parent);
        markNative(q);
        Watch<PageControl> wp(static_cast<PageControl*>(&c));
        QObject::connect(q, &QTabWidget::currentChanged, [p, wp, q](int i) {
            PageControl* x = wp.get();
            if (!x || p->syncing()) return;
            if (Control* page = p->controlOf(q->widget(i))) x->setActivePage(dynamic_cast<TabSheet*>(page));
            p->sync(*x, Change::ItemIndex);
        });
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter& presenter) const override {
        auto* tabs = static_cast<QTabWidget*>(w);
        auto* pc = static_cast<PageControl*>(&c);
        if (auto* own = dynamic_cast<PageTabWidget*>(tabs)) own->bar()->setWrap(pc->multiLine());
        for (TabSheet* page : pc->pages())
            if (QWidget* pw = presenter.widgetOf(*page)) {
                int i = tabs->indexOf(pw);
                if (i >= 0) {
                    tabs->setTabText(i, qs(page->caption()));
                    tabs->setTabVisible(i, page->tabVisible());
                }
            }
        if (TabSheet* a = pc->activePage())
            if (QWidget* pw = presenter.widgetOf(*a)) tabs->setCurrentWidget(pw);
        return true;
    }
    // The pages are the tabs.
    bool placeChild(Control&, QWidget* w, Control& child, QtPresenter& presenter) const override {
        auto* tabs = static_cast<QTabWidget*>(w);
        QWidget* cw = presenter.widgetOf(child);
        if (!cw) cw = presenter.build(child, nullptr);
        if (tabs->indexOf(cw) < 0) {
            QtPresenter::SyncScope scope(presenter);
            tabs->addTab(cw, qs(child.caption()));
        }
        return true;
    }
};

// A page shows and hides with its tab, and its tab widget places it.
class TabSheetAdapter : public ControlAdapter {
public:
    QWidget* create(Control&, QWidget* parent, QtPresenter&) const override { return new QWidget(parent); }
    // The caption and the tab's visibility are the tab widget's: a page
    // captioned or hidden after its tab was made shows it there.
    bool sync(Control& c, QWidget* w, Change what, QtPresenter& presenter) const override {
        if (auto* pc = dynamic_cast<PageControl*>(c.parent()); pc && presenter.widgetOf(*pc))
            presenter.sync(*pc, Change::Text);
        return ControlAdapter::sync(c, w, what, presenter);
    }
    void setGeometry(Control&, QWidget*) const override {}
    bool followsVisible() const override { return false; }
};

class SplitterAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter&) const override {
        QWidget* w = new SplitterWidget(parent, static_cast<Splitter*>(&c));
        markNative(w);
        return w;
    }
    bool keepsOwnCursor() const override { return true; }
};

// The panels of a status bar, left to right at their widths. A panel that
// would cross the bar's end is narrowed to the room left when its text
// still fits there; otherwise it and the panels after it are not shown, so
// that no panel lies over another or shows half its text. The last panel
// takes the rest of the bar; a text too long for it (a file's whole path)
// shows its start and end around "…", the whole text in its tip.
class StatusBarFrame : public QFrame {
public:
    explicit StatusBarFrame(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::StyledPanel); }
    void setPanels(std::vector<std::pair<QLabel*, int>> panels) {
        panels_ = std::move(panels);
        texts_.clear();
        for (auto [label, width] : panels_) texts_.push_back(label->text());
        place();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        place();
    }

private:
    // The least room the last panel needs to show anything of a text.
    static constexpr int kLeastElidedWidth = 60;
    void place() {
        const QRect room = contentsRect().adjusted(2, 0, -2, 0);
        int x = room.left();
        bool full = false;
        for (std::size_t i = 0; i < panels_.size(); ++i) {
            auto [label, width] = panels_[i];
            const bool last = i + 1 == panels_.size();
            const QString& text = texts_[i];
            const int left = room.right() + 1 - x;
            const int frame = 2 * label->frameWidth() + 2;
            const int need = label->fontMetrics().horizontalAdvance(text) + frame;
            if (last && !full && left >= kLeastElidedWidth) {
                width = left;
                if (need > width) {
                    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, width - frame));
                    label->setToolTip(text);
                } else {
                    label->setText(text);
                    label->setToolTip(QString());
                }
            } else if (!full && width > left) {
                if (need <= left) width = left;
                else full = true;
            }
            label->setVisible(!full);
            if (full) continue;
            label->setGeometry(x, room.top(), width, room.height());
            x += width + 2;
        }
    }
    std::vector<std::pair<QLabel*, int>> panels_;
    std::vector<QString> texts_;
};

class StatusBarAdapter : public ControlAdapter {
public:
    QWidget* create(Control&, QWidget* parent, QtPresenter&) const override { return new StatusBarFrame(parent); }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* sb = static_cast<StatusBar*>(&c);
        auto* bar = static_cast<StatusBarFrame*>(w);
        for (QLabel* old : w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) delete old;
        std::vector<std::pair<QLabel*, int>> panels;
        if (sb->simplePanel()) {
            panels.emplace_back(new QLabel(qs(sb->simpleText()), w), std::numeric_limits<int>::max() / 2);
        } else {
            for (const auto& p : sb->panels()) {
                auto* l = new QLabel(qs(p.text), w);
                l->setFrameShape(QFrame::Panel);
                l->setFrameShadow(QFrame::Sunken);
                l->setAlignment(toQAlign(p.alignment));
                panels.emplace_back(l, p.width);
            }
        }
        for (auto [l, width] : panels) l->show();
        bar->setPanels(std::move(panels));
        return true;
    }
    // The bar draws its panels; controls placed on it get no widget.
    bool placeChild(Control&, QWidget*, Control&, QtPresenter&) const override { return true; }
};

} // namespace

QX_QT_ADAPTERS(QtContainerAdapters) {
    registry.add<Panel>("TPanel", std::make_unique<PanelAdapter>());
    registry.add<BevelFrame>("TBevel", std::make_unique<BevelAdapter>());
    registry.add<ToolBar>("TToolBar", std::make_unique<ToolBarAdapter>());
    registry.add<GroupBox>("TGroupBox", std::make_unique<GroupBoxAdapter>());
    registry.add<ScrollBox>("TScrollBox", std::make_unique<ScrollBoxAdapter>());
    registry.add<PageControl>("TPageControl", std::make_unique<PageControlAdapter>());
    registry.add<TabSheet>("TTabSheet", std::make_unique<TabSheetAdapter>());
    registry.add<Splitter>("TSplitter", std::make_unique<SplitterAdapter>());
    registry.add<StatusBar>("TStatusBar", std::make_unique<StatusBarAdapter>());
}

} // namespace qx::ui::qt
