/*
 * Shows a control whose content the model paints, with a face for the painting, two scroll bars
 * and a filler for the corner between them. The model's client size decides where these parts
 * stand, and syncBars copies range, position and visibility from the model before laying them out.
 * A person's action on a bar goes to the model's scroll, and the bar then takes the position the
 * model reports. A sync repaints the face and, except for a change of data alone, refreshes the
 * bars first.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtCanvas.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/PaintBox.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

// A control that draws itself: its face is painted by the model through a
// canvas over the widget's painter; the bars are real scroll bars whose
// actions go to the model, which decides where they stand.

namespace qx::ui::qt {

namespace {

class PaintBoxFace : public QWidget {
public:
    PaintBoxFace(QWidget* parent, Watch<PaintBox> box) : QWidget(parent), box_(box) {
        // Qt does not clear the background before painting, so the model's paint has to cover the
        // whole face or old pixels stay.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        PaintBox* b = box_.get();
        if (!b) return;
        QPainter p(this);
        QtCanvas canvas(p, {width(), height()});
        // The canvas starts with the control's font, so painting code that sets none still draws
        // in it.
        canvas.font = b->font();
        guarded([&] { b->paint(canvas); });
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            auto* he = static_cast<QHelpEvent*>(e);
            PaintBox* b = box_.get();
            std::string text;
            // The hint is asked for the spot under the pointer, so one control can give different
            // hints for its parts.
            if (b && b->showHint()) guarded([&] { text = b->hintAt(he->pos().x(), he->pos().y()); });
            if (text.empty()) QToolTip::hideText();
            else QToolTip::showText(he->globalPos(), qs(text), this);
            // Handled even without text; otherwise the event would climb to the outer widget,
            // which would show the control's general hint.
            return true;
        }
        return QWidget::event(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        // The model's handlers had it first (the presenter) and left it.
        ShiftState shift = (e->modifiers() & Qt::ShiftModifier ? shift::Shift : 0) |
                           (e->modifiers() & Qt::ControlModifier ? shift::Ctrl : 0) |
                           (e->modifiers() & Qt::AltModifier ? shift::Alt : 0);
        if (PaintBox* b = box_.get()) guarded([&] { b->wheelScroll(shift, e->angleDelta().y()); });
        // Accepting the event keeps it from climbing to a parent that would scroll as well.
        e->accept();
    }

private:
    Watch<PaintBox> box_;
};

class PaintBoxWidget : public QWidget {
public:
    PaintBoxWidget(QWidget* parent, PaintBox* box, QtPresenter* presenter) : QWidget(parent), box_(box) {
        // The outer widget takes the focus for the whole control; face and bars refuse it, so a
        // click on them does not move it inside.
        setFocusPolicy(Qt::StrongFocus);
        face = new PaintBoxFace(this, box_);
        hbar = new QScrollBar(Qt::Horizontal, this);
        vbar = new QScrollBar(Qt::Vertical, this);
        corner = new QWidget(this);
        corner->setAutoFillBackground(true);
        for (QWidget* w : {static_cast<QWidget*>(hbar), static_cast<QWidget*>(vbar)}) {
            markNative(w);
            w->setFocusPolicy(Qt::NoFocus);
            w->hide();
        }
        corner->hide();
        connectBar(hbar, ScrollBarKind::Horizontal, presenter);
        connectBar(vbar, ScrollBarKind::Vertical, presenter);
    }

    void syncBars() {
        PaintBox* b = box_.get();
        if (!b) return;
        // Both bars are synced before the layout, which needs to know whether each one shows.
        syncBar(hbar, b->scrollBar(ScrollBarKind::Horizontal));
        syncBar(vbar, b->scrollBar(ScrollBarKind::Vertical));
        layoutParts();
    }
    void layoutParts() {
        PaintBox* b = box_.get();
        if (!b) return;
        const int cw = b->clientWidth(), ch = b->clientHeight(), s = PaintBox::ScrollBarSize;
        // With a client area of 200 by 100 and bars 16 wide, the vertical bar stands at x 200, the
        // horizontal one at y 100, and the corner fills 16 by 16 at (200, 100).
        face->setGeometry(0, 0, cw, ch);
        vbar->setGeometry(cw, 0, s, ch);
        hbar->setGeometry(0, ch, cw, s);
        // Asks whether the bars would show once this widget does. isVisible would be false for
        // both before the window is first shown, as during create.
        bool both = hbar->isVisibleTo(this) && vbar->isVisibleTo(this);
        corner->setVisible(both);
        if (both) {
            corner->setGeometry(cw, ch, s, s);
            QPalette pal = corner->palette();
            QColor c = toQColor(b->cornerColor());
            // A colour that does not convert to a valid one gives way to the widget's own window
            // colour.
            pal.setColor(QPalette::Window, c.isValid() ? c : palette().color(QPalette::Window));
            corner->setPalette(pal);
        }
    }

    PaintBoxFace* face = nullptr;
    QScrollBar* hbar = nullptr;
    QScrollBar* vbar = nullptr;
    QWidget* corner = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override { layoutParts(); }

private:
    static void syncBar(QScrollBar* bar, const ScrollBarInfo& info) {
        QSignalBlocker block(bar);
        // The range goes before the value, since Qt clamps a value to the range in force: with 0
        // to 10 growing to 0 to 50, position 30 set first would end as 10.
        bar->setRange(info.min, info.lastPosition());
        bar->setPageStep(std::max(1, info.page));
        bar->setSingleStep(1);
        bar->setValue(info.position);
        bar->setEnabled(info.enabled);
        bar->setVisible(info.visible);
    }
    void connectBar(QScrollBar* bar, ScrollBarKind kind, QtPresenter* presenter) {
        Watch<PaintBox> wb = box_;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, kind, wb, presenter](int action) {
            PaintBox* b = wb.get();
            if (!b || presenter->syncing()) return;
            ScrollCode code;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = ScrollCode::LineDown; break;
            case QAbstractSlider::SliderSingleStepSub: code = ScrollCode::LineUp; break;
            case QAbstractSlider::SliderPageStepAdd: code = ScrollCode::PageDown; break;
            case QAbstractSlider::SliderPageStepSub: code = ScrollCode::PageUp; break;
            case QAbstractSlider::SliderToMinimum: code = ScrollCode::Top; break;
            case QAbstractSlider::SliderToMaximum: code = ScrollCode::Bottom; break;
            case QAbstractSlider::SliderMove: code = ScrollCode::ThumbTrack; break;
            default: return;
            }
            // Qt sends actionTriggered with the slider position already moved and takes the bar's
            // value from it afterwards. So if a step goes from 10 to 11 and the model stays at 10,
            // writing 10 back below makes the bar stay too.
            int position = bar->sliderPosition();
            guarded([&] { b->scroll(kind, code, position); });
            // The model decides where the bar stands, not the bar's own step.
            if (PaintBox* x = wb.get()) bar->setSliderPosition(x->scrollBar(kind).position);
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, kind, wb, presenter] {
            PaintBox* b = wb.get();
            if (!b || presenter->syncing()) return;
            // Read before the model is called, so both calls below report the place of release
            // even if the first one moves the bar.
            int position = bar->sliderPosition();
            guarded([&] {
                b->scroll(kind, ScrollCode::ThumbPosition, position);
                // The first call may run code that destroys the control, so the Watch is asked
                // again.
                if (PaintBox* x = wb.get()) x->scroll(kind, ScrollCode::EndScroll, position);
            });
        });
    }
    Watch<PaintBox> box_;
};

class PaintBoxAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        auto* w = new PaintBoxWidget(parent, static_cast<PaintBox*>(&c), &presenter);
        w->syncBars();
        return w;
    }
    bool sync(Control& c, QWidget* w, Change what, QtPresenter&) const override {
        auto* pw = static_cast<PaintBoxWidget*>(w);
        (void)c;
        switch (what) {
        // False makes the presenter skip the common part, such as hint, font and geometry, which
        // keeps frequent repaints cheap.
        case Change::Data:
            pw->face->update();
            return false;
        case Change::State:
            pw->syncBars();
            pw->face->update();
            return false;
        default:
            pw->syncBars();
            pw->face->update();
            return true;
        }
    }
    // Child widgets go into the face, whose origin is that of the client area, and so are clipped
    // clear of the bars.
    QWidget* childArea(QWidget* w) const override { return static_cast<PaintBoxWidget*>(w)->face; }
    // Without this the presenter would only set the geometry when bounds change, and the bars'
    // ranges would not be refreshed.
    bool syncsOnBounds() const override { return true; }
};

} // namespace

QX_QT_ADAPTERS(QtPaintBoxAdapter) {
    registry.add<PaintBox>("TCustomControl", std::make_unique<PaintBoxAdapter>());
}

} // namespace qx::ui::qt
