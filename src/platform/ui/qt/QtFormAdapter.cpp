/*
 * Maps a Form to a top-level FormWidget and keeps the two in step. Changes made to the window by
 * the person reach the presenter through the onGeometry callback, while sync carries the form's
 * caption, border, menu, opacity and state to the window. The form's children live in the widget's
 * client area, which is why sizes are converted by the height of the menu bar.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/Form.h"

#include <cmath>

// The window of a form.

namespace qx::ui::qt {

namespace {

class FormAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget*, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        auto* f = static_cast<Form*>(&c);
        auto* fw = new FormWidget(f);
        // The callback is kept by the widget, so it holds a watch instead of the bare form pointer
        // and does nothing once the watch is empty. Changes that come while the presenter is
        // syncing are its own and are not reported back.
        Watch<Form> wf(f);
        fw->onGeometry = [p, wf] {
            if (Form* x = wf.get(); x && !p->syncing()) guarded([&] { p->formGeometryChanged(*x); });
        };
        return fw;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* f = static_cast<Form*>(&c);
        w->setWindowTitle(qs(c.caption()));
        Qt::WindowFlags flags = f->borderStyle() == BorderStyle::Dialog ? Qt::Dialog : Qt::Window;
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (f->borderIcons() & border_icon::SystemMenu) flags |= Qt::WindowSystemMenuHint;
        if (f->borderIcons() & border_icon::CloseBox) flags |= Qt::WindowCloseButtonHint;
        if (f->borderStyle() != BorderStyle::Dialog) {
            if (f->borderIcons() & border_icon::Minimize) flags |= Qt::WindowMinimizeButtonHint;
            if (f->borderIcons() & border_icon::Maximize) flags |= Qt::WindowMaximizeButtonHint;
        }
        if (f->formStyle() == FormStyle::StayOnTop) flags |= Qt::WindowStaysOnTopHint;
        static_cast<FormWidget*>(w)->setMenu(f->menu());
        // Neighbouring blend values differ by 1/255, about 0.0039, so the tolerance of 0.001 still
        // lets a single step through and ignores mere rounding.
        if (const double opacity = f->alphaBlendValue() / 255.0; std::abs(w->windowOpacity() - opacity) > 0.001)
            w->setWindowOpacity(opacity);
        // setWindowFlags hides the window, hence the comparison first and the show() afterwards
        // for one that was visible.
        if (w->windowFlags() != flags) {
            bool wasVisible = w->isVisible();
            w->setWindowFlags(flags);
            if (wasVisible) w->show();
        }
        // Follows the flags, so that a window just shown again also gets its state; a hidden one
        // is left alone.
        if (w->isVisible()) {
            Qt::WindowStates st = f->windowState() == WindowState::Minimized   ? Qt::WindowMinimized
                                  : f->windowState() == WindowState::Maximized ? Qt::WindowMaximized
                                                                               : Qt::WindowNoState;
            if (w->windowState() != st) w->setWindowState(st);
        }
        return true;
    }
    QWidget* childArea(QWidget* w) const override { return static_cast<FormWidget*>(w)->client; }
    // The model's size is the client area's; the menu bar comes on top.
    void setGeometry(Control& c, QWidget* w) const override {
        auto* fw = static_cast<FormWidget*>(w);
        const Rect& r = c.bounds();
        // A form of 400 by 300 with a bar of 22 becomes a window of 400 by 322. The position is
        // not touched here.
        fw->resize(r.width, r.height + fw->barHeight());
    }
    bool isWindow() const override { return true; }
    bool followsVisible() const override { return false; }
};

} // namespace

QX_QT_ADAPTERS(QtFormAdapter) {
    registry.add<Form>("TForm", std::make_unique<FormAdapter>());
}

} // namespace qx::ui::qt
