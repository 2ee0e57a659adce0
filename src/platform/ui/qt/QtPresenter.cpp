#include "platform/ui/qt/QtPresenter.h"

#include <QDateTime>

#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtDialogs.h"
#include "platform/ui/qt/QtFileDialog.h"
#include "platform/ui/qt/QtPicture.h"
#include "platform/ui/qt/QtPrinting.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/Components.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <utility>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace qx::ui::qt {

namespace {

KeyCode toKeyCode(int qtKey, Qt::KeyboardModifiers m) {
    if (m & Qt::KeypadModifier) {
        // The keypad's own codes, which picture zoom and number entry tell apart.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return KeyCode(vk::Numpad0 + (qtKey - Qt::Key_0));
        switch (qtKey) {
        case Qt::Key_Plus: return vk::Add;
        case Qt::Key_Minus: return vk::Subtract;
        case Qt::Key_Asterisk: return vk::Multiply;
        case Qt::Key_Slash: return vk::Divide;
        case Qt::Key_Period: case Qt::Key_Comma: return vk::Decimal;
        default: break;
        }
    }
    if ((m & Qt::ControlModifier) && (m & Qt::ShiftModifier)) {
        // Shift turns a digit key into its sign ("#" for 3, "№" in the
        // Russian layout); with Ctrl the key stays the digit (a bookmark).
        static constexpr int signs[] = {Qt::Key_ParenRight, Qt::Key_Exclam,     Qt::Key_At,    Qt::Key_NumberSign,
                                        Qt::Key_Dollar,     Qt::Key_Percent,    Qt::Key_AsciiCircum,
                                        Qt::Key_Ampersand,  Qt::Key_Asterisk,   Qt::Key_ParenLeft};
        for (int d = 0; d < 10; ++d)
            if (qtKey == signs[d]) return KeyCode('0' + d);
        if (qtKey == 0x2116) return KeyCode('3');
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return KeyCode('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return KeyCode('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return KeyCode(vk::F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    default: return 0;
    }
}

ShiftState toShift(Qt::KeyboardModifiers m, int qtKey) {
    ShiftState s = shift::None;
    if (m & Qt::ShiftModifier || qtKey == Qt::Key_Backtab) s |= shift::Shift;
    if (m & Qt::ControlModifier) s |= shift::Ctrl;
    if (m & Qt::AltModifier) s |= shift::Alt;
    return s;
}

std::optional<MouseButton> fromQtButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return std::nullopt;
    }
}

ShiftState buttonsOf(Qt::MouseButtons b) {
    ShiftState s = shift::None;
    if (b & Qt::LeftButton) s |= shift::LeftButton;
    if (b & Qt::RightButton) s |= shift::RightButton;
    if (b & Qt::MiddleButton) s |= shift::MiddleButton;
    return s;
}

QCursor toQCursor(Cursor c) {
    if (c > 0) {
        if (const CursorPicture* p = findCursor(c)) {
            QPixmap pm;
            pm.loadFromData(reinterpret_cast<const uchar*>(p->bytes.data()), uint(p->bytes.size()));
            if (!pm.isNull()) return QCursor(pm, p->hotX, p->hotY);
        }
        return QCursor(Qt::ArrowCursor);
    }
    switch (c) {
    case cursor::Cross: return Qt::CrossCursor;
    case cursor::IBeam: return Qt::IBeamCursor;
    case cursor::SizeNESW: return Qt::SizeBDiagCursor;
    case cursor::SizeNS: return Qt::SizeVerCursor;
    case cursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case cursor::SizeWE: return Qt::SizeHorCursor;
    case cursor::UpArrow: return Qt::UpArrowCursor;
    case cursor::HourGlass:
    case cursor::SqlWait: return Qt::WaitCursor;
    case cursor::Drag:
    case cursor::MultiDrag: return Qt::DragMoveCursor;
    case cursor::NoDrop:
    case cursor::No: return Qt::ForbiddenCursor;
    case cursor::HSplit: return Qt::SplitHCursor;
    case cursor::VSplit: return Qt::SplitVCursor;
    case cursor::AppStart: return Qt::BusyCursor;
    case cursor::Help: return Qt::WhatsThisCursor;
    case cursor::HandPoint: return Qt::PointingHandCursor;
    case cursor::SizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

QtPresenter::QtPresenter() {
    pump_ = new QTimer(this);
    pump_->setInterval(10);
    QObject::connect(pump_, &QTimer::timeout, [this] {
        if (!waitingForExposure_) guarded([] { app().dispatchPosted(); });
    });
    pump_->start();
    qApp->installEventFilter(this);
    nativeStyle_ = QApplication::style()->name();
    app().setPresenter(this);
    setFileDialogRunner(&showQtFileDialog);
    installDialogs();
    installPrinting(true);
    // Menus, tabs and the presenter's own widgets take the interface font
    // the model lays out with, and the model measures texts as they are drawn.
    QApplication::setFont(toQFont(Font()));
    setTextExtentMeasurer([](const Font& font, std::string_view text) {
        const QFontMetrics fm(toQFont(font));
        int widest = 0, lines = 0;
        for (const QString& line : qs(std::string(text)).split(QLatin1Char('\n'))) {
            widest = std::max(widest, fm.horizontalAdvance(line));
            ++lines;
        }
        return TextExtent{widest, lines * fm.height()};
    });
    applyLookAndFeel();
    installQtClipboard();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        ScreenInfo info;
        info.width = s->geometry().width();
        info.height = s->geometry().height();
        info.pixelsPerInch = int(s->logicalDotsPerInch() + 0.5);
        app().setScreen(info);
    }
}

QtPresenter::~QtPresenter() {
    qApp->removeEventFilter(this);
    if (overrideCursor_) QApplication::restoreOverrideCursor();
    if (app().presenter() == this) app().setPresenter(nullptr);
    setFileDialogRunner({});
    setTextExtentMeasurer({});
    uninstallDialogs();
    uninstallPrinting();
    uninstallQtClipboard();
    // The windows are found before any goes: deleting one deletes the
    // widgets inside it, which the map still names.
    std::vector<QPointer<QWidget>> windows;
    for (auto& [c, w] : widgets_)
        if (!w->parentWidget()) windows.emplace_back(w);
    widgets_.clear();
    controls_.clear();
    for (const QPointer<QWidget>& w : windows) delete w.data();
}

QWidget* QtPresenter::widgetOf(const Control& c) const {
    auto it = widgets_.find(&c);
    return it == widgets_.end() ? nullptr : it->second;
}

Control* QtPresenter::controlOf(const QWidget* w) const {
    for (; w; w = w->parentWidget()) {
        auto it = controls_.find(w);
        if (it != controls_.end()) return it->second;
    }
    return nullptr;
}

const ControlAdapter& QtPresenter::adapterOf(const Control& c) const {
    auto it = adapters_.find(&c);
    return it == adapters_.end() ? adapters().find(c) : *it->second;
}

QWidget* QtPresenter::containerFor(Control& c) {
    QWidget* w = widgetOf(c);
    return w ? adapterOf(c).childArea(w) : nullptr;
}

QWidget* QtPresenter::build(Control& c, QWidget* parentWidget) {
    if (QWidget* existing = widgetOf(c)) return existing;
    const ControlAdapter& adapter = adapters().find(c);
    QWidget* w = adapter.create(c, parentWidget, *this);
    widgets_[&c] = w;
    controls_[w] = &c;
    adapters_[&c] = &adapter;
    // A control that never takes the focus (a keypad's key) leaves it where it is when clicked.
    if (!c.canHaveFocus() && !adapter.isWindow()) w->setFocusPolicy(Qt::NoFocus);
    // Moves without a pressed button reach the model too (hover, the pointer over a picture).
    w->setMouseTracking(true);
    if (QWidget* area = adapter.childArea(w); area != w) area->setMouseTracking(true);
    if (c.popupMenu()) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        Watch<Control> wc(&c);
        QObject::connect(w, &QWidget::customContextMenuRequested, [wc, w](const QPoint& p) {
            if (Control* x = wc.get(); x && x->popupMenu()) {
                QPoint g = w->mapToGlobal(p);
                guarded([&] { x->popupMenu()->popup(g.x(), g.y()); });
            }
        });
    }
    buildChildren(c);
    syncAll(c);
    return w;
}

void QtPresenter::buildChildren(Control& c) {
    QWidget* w = containerFor(c);
    if (!w) return;
    const ControlAdapter& adapter = adapterOf(c);
    for (Control* child : c.children()) {
        if (adapter.placeChild(c, w, *child, *this)) continue;
        QWidget* cw = widgetOf(*child);
        if (!cw) {
            build(*child, w);
        } else if (cw->parentWidget() != w) {
            cw->setParent(w);
            syncAll(*child);
        }
    }
    // Siblings overlap in the model's order, the last on top (a control
    // moved to the end of its parent's list comes to the front); those that
    // lie under the others go first.
    std::vector<QWidget*> wanted;
    for (bool under : {true, false})
        for (Control* child : c.children())
            if (QWidget* cw = widgetOf(*child);
                cw && cw->parentWidget() == w && !cw->isWindow() && adapterOf(*child).liesUnder() == under)
                wanted.push_back(cw);
    std::vector<QWidget*> stacked;
    for (QObject* o : w->children())
        if (auto* cw = qobject_cast<QWidget*>(o); cw && std::find(wanted.begin(), wanted.end(), cw) != wanted.end())
            stacked.push_back(cw);
    // Each goes under the one after it: widgets of the adapters' own keep their place above.
    if (stacked != wanted)
        for (size_t i = wanted.size(); i-- > 1;) wanted[i - 1]->stackUnder(wanted[i]);
}

void QtPresenter::syncGeometry(Control& c) {
    if (QWidget* w = widgetOf(c)) adapterOf(c).setGeometry(c, w);
}

void QtPresenter::syncAll(Control& c) {
    sync(c, Change::Structure);
}

void QtPresenter::sync(Control& c, Change what) {
    QWidget* w = widgetOf(c);
    if (!w) return;
    SyncScope scope(*this);
    const ControlAdapter& adapter = adapterOf(c);
    if (what == Change::Bounds && !adapter.syncsOnBounds()) {
        syncGeometry(c);
        return;
    }
    if (what == Change::Children) {
        buildChildren(c);
        return;
    }
    if (!adapter.sync(c, w, what, *this)) return;
    // Common to every widget.
    w->setToolTip(qs(c.hint()));
    w->setEnabled(c.enabled());
    w->setFont(toQFont(c.displayFont()));
    if (c.cursor() != cursor::Default) w->setCursor(toQCursor(c.cursor()));
    else if (!adapter.keepsOwnCursor()) w->unsetCursor();
    if (!adapter.isWindow() && !color::isSystem(c.color())) {
        QPalette pal = w->palette();
        QColor col = toQColor(c.color());
        if (col.isValid()) {
            pal.setColor(QPalette::Window, col);
            pal.setColor(QPalette::Base, col);
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        }
    }
    if (!color::isSystem(c.font().color)) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, toQColor(c.font().color));
        pal.setColor(QPalette::Text, toQColor(c.font().color));
        w->setPalette(pal);
    }
    syncGeometry(c);
    if (!adapter.isWindow() && adapter.followsVisible()) w->setVisible(c.visible());
}

void QtPresenter::formRaised(Form& form) {
    auto it = widgets_.find(&form);
    if (it == widgets_.end() || !it->second) return;
    QWidget* w = it->second;
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
}

std::string QtPresenter::placeKey(const Form& form) {
    // Windows made anew get names of their own ("...List2"): a window is
    // known again by its kind and its title.
    return form.className() + "|" + form.caption();
}

void QtPresenter::formShown(Form& form) {
    const bool kept = !(form.position() == FormPosition::ScreenCenter ||
                        form.position() == FormPosition::MainFormCenter ||
                        form.position() == FormPosition::OwnerFormCenter);
    // A window made anew opens where its predecessor of the same name was
    // left in this session, and as large.
    if (kept && &form != app().mainForm() && form.left() == 0 && form.top() == 0 &&
        form.windowState() == WindowState::Normal)
        if (auto left = leftAt_.find(placeKey(form)); left != leftAt_.end()) {
            // Made larger or smaller by the person: shown whole at that size.
            form.setKeptPlace(left->second.width != form.width() || left->second.height != form.height());
            form.setBounds(left->second);
        }
    QWidget* w = build(form, nullptr);
    auto* fw = dynamic_cast<FormWidget*>(w);
    // A form that was never placed (its layout holds no place, the corner is
    // where a new form stands) opens cascaded from the main window, where
    // its whole frame is on the screen.
    const QPoint place = kept && form.left() == 0 && form.top() == 0 && &form != app().mainForm()
                             ? firstPlace(form, w)
                             : QPoint(form.left(), form.top());
    if (kept) {
        // The model keeps the place of the client area. The window's own
        // geometry (without the frame, which the window manager adds later
        // and of a height known only then) is set, so that the manager
        // keeps the client where it is told; a move would place the frame
        // there and the window would creep down by its title at every start.
        const QPoint inner = fw ? QPoint(0, fw->barHeight()) : QPoint();
        w->setGeometry(QRect(place - inner, w->size()));
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect g = s->availableGeometry();
        w->move(g.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    w->setWindowModality(form.isModal() ? Qt::ApplicationModal : Qt::NonModal);
    keepAboveTheModalWindow(form, w);
    w->show();
    if (fw && kept) placeClientAt(*fw, place);
    w->raise();
    w->activateWindow();
    // Only a window system with a window manager places windows itself.
    if (fw && kept && QGuiApplication::platformName() == QLatin1String("xcb"))
        placing_[fw] = {place, QDateTime::currentMSecsSinceEpoch()};
    paintWhenExposed(w);
    // The frame may have come meanwhile: the client stays where it was kept,
    // as long as the whole window stays on the screen.
    if (fw && kept && fw->isVisible()) placeClientAt(*fw, place);
    bringWholeOnScreen(form, w, kept && form.keptPlace());
    keepFrameOnScreen(w);
    // The model's form stands where the window's client area is.
    Watch<Form> self(&form);
    ++syncing_;
    guarded([&] { formGeometryChanged(form); });
    --syncing_;
    if (!self) return;
    if (Control* a = form.activeControl()) focusChanged(form, a);
}

QPoint QtPresenter::firstPlace(Form& form, QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QRect avail = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    QPoint at = avail.center() - QPoint(form.width() / 2, form.height() / 2);
    // The frame's title bar is as high as the main window's; a window
    // manager that has not framed anything yet gets a usual one.
    int title = 32;
    if (Form* mf = app().mainForm(); mf && mf != &form) {
        if (QWidget* mw = widgetOf(*mf); mw && mw->isVisible()) {
            title = std::max(mw->geometry().top() - mw->frameGeometry().top(), 0);
            int open = 0;
            for (Form* f : app().openForms())
                if (f != &form && f != mf && f->visible()) ++open;
            const QPoint origin = mw->geometry().topLeft();
            const int step = std::max(title, 24);
            at = origin + QPoint(step, step) * (1 + open % 8);
        }
    }
    // On the screen whole where it fits, the title bar always.
    at.setX(std::max(avail.left(), std::min(at.x(), avail.right() - form.width())));
    at.setY(std::max(avail.top() + title, std::min(at.y(), avail.bottom() - form.height())));
    return at;
}

void QtPresenter::bringWholeOnScreen(Form& form, QWidget* w, bool kept) {
    if (!w || !w->isVisible() || !w->isWindow() || &form == app().mainForm()) return;
    // The window system lays out a maximized window itself.
    if (w->isMaximized() || w->isFullScreen()) return;
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    // The frame the window system draws around the window (a manager that
    // has not framed it yet counts a usual title bar and border).
    int left = inner.left() - frame.left(), top = inner.top() - frame.top();
    int right = frame.right() - inner.right(), bottom = frame.bottom() - inner.bottom();
    if (frame == inner && QGuiApplication::platformName() == QLatin1String("xcb")) {
        left = right = bottom = 4;
        top = 32;
    }
    const QSize room(avail.width() - left - right, avail.height() - top - bottom);
    const bool sizeable =
        form.borderStyle() == BorderStyle::Sizeable || form.borderStyle() == BorderStyle::SizeToolWin;
    ++syncing_;
    if ((inner.width() > room.width() || inner.height() > room.height()) && (sizeable || kept))
        w->resize(std::min(inner.width(), room.width()), std::min(inner.height(), room.height()));
    // The whole frame on the screen: its right and bottom edges first, then
    // its left and top, which win where the window is still too big.
    const QRect outer = QRect(w->geometry().topLeft() - QPoint(left, top),
                              w->geometry().size() + QSize(left + right, top + bottom));
    QPoint shift(std::min(0, avail.right() - outer.right()), std::min(0, avail.bottom() - outer.bottom()));
    shift.setX(std::max(shift.x(), avail.left() - outer.left()));
    shift.setY(std::max(shift.y(), avail.top() - outer.top()));
    if (!shift.isNull()) w->move(w->pos() + shift);
    --syncing_;
    if (auto it = placing_.find(w); !shift.isNull() && it != placing_.end()) it->second.place += shift;
}

void QtPresenter::keepFrameOnScreen(QWidget* w) {
    if (!w || !w->isVisible() || !w->isWindow()) return;
    QScreen* s = w->screen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    const QRect frame = w->frameGeometry();
    // Only the title bar's corner matters: that is where the window is
    // moved and closed from. A window wider or taller than the screen keeps
    // its left or top edge on it.
    QPoint shift(std::max(avail.left() - frame.left(), 0), std::max(avail.top() - frame.top(), 0));
    if (frame.left() > avail.right() - 40) shift.setX(avail.right() - 40 - frame.left());
    if (frame.top() > avail.bottom() - 40) shift.setY(avail.bottom() - 40 - frame.top());
    if (shift.isNull()) return;
    ++syncing_;
    w->move(w->pos() + shift);
    --syncing_;
}

void QtPresenter::placeClientAt(FormWidget& fw, QPoint place) {
    const QPoint shift = place - fw.client->mapToGlobal(QPoint(0, 0));
    if (shift.isNull()) return;
    ++syncing_;
    fw.setGeometry(fw.geometry().translated(shift));
    --syncing_;
}

void QtPresenter::keepAboveTheModalWindow(Form& form, QWidget* w) {
    // A window opened from a modal one (the preview of a document's print
    // form) would be blocked behind it: it is made the modal window's own,
    // which stays below it and lets it take input.
    if (form.isModal() || &form == app().mainForm()) return;
    QWidget* modal = nullptr;
    for (Form* f : app().openForms())
        if (f != &form && f->isModal() && f->visible())
            if (QWidget* mw = widgetOf(*f); mw && mw->isVisible()) modal = mw;
    w->winId();
    if (QWindow* handle = w->windowHandle()) {
        handle->setTransientParent(modal ? modal->windowHandle() : nullptr);
    }
}

void QtPresenter::paintWhenExposed(QWidget* w) {
    // A window the model goes on working (or waiting) after showing, as the
    // start-up does with its first windows, is drawn before the model goes
    // on: left to a later pass of the loop it stays unpainted (black on an X
    // display) until some other event comes. Only the window system's own
    // events run meanwhile: no input, no timers, no work of the model.
    QPointer<QWidget> window(w);
    QPointer<QWindow> handle(w->windowHandle());
    if (!handle) return;
    const bool pumping = pump_->isActive();
    pump_->stop();
    ++waitingForExposure_;
    // The focus Qt gives the window meanwhile is not the model's choice.
    SyncScope quiet(*this);
    QElapsedTimer waited;
    waited.start();
    // (A window manager that never maps the window, e.g. on another
    // desk, is not waited for long.)
    while (window && handle && window->isVisible() && !handle->isExposed() && waited.elapsed() < 250) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
        if (handle && !handle->isExposed()) QThread::msleep(2);
    }
    --waitingForExposure_;
    if (pumping) pump_->start();
    if (window && handle && window->windowHandle() == handle && handle->isExposed()) window->repaint();
}

bool QtPresenter::keepPendingPlace(FormWidget& fw) {
    auto it = placing_.find(&fw);
    if (it == placing_.end()) return false;
    // The manager places a window as it maps it: half a second after the
    // window is on the screen (or a few seconds after showing, when no
    // manager ever shows it) a move is the person's.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    PendingPlace& p = it->second;
    if (p.exposedAtMs == 0 && fw.windowHandle() && fw.windowHandle()->isExposed()) p.exposedAtMs = now;
    if ((p.exposedAtMs != 0 && now - p.exposedAtMs > 500) || now - p.shownAtMs > 5000) {
        placing_.erase(it);
        return false;
    }
    placeClientAt(fw, p.place);
    return true;
}

void QtPresenter::formGeometryChanged(Form& form) {
    auto* fw = dynamic_cast<FormWidget*>(widgetOf(form));
    if (!fw || !fw->isVisible()) return;
    // The window manager frames a window after it is shown, and may place
    // it meanwhile: it goes back to its place, and a frame that came above
    // the screen moves the window down under it.
    keepPendingPlace(*fw);
    keepFrameOnScreen(fw);
    QPoint origin = fw->client->mapToGlobal(QPoint(0, 0));
    QSize size = fw->client->size();
    if (fw->bar && fw->bar->isVisible()) size = QSize(fw->width(), fw->height() - fw->barHeight());
    else size = fw->size();
    Rect r{origin.x(), origin.y(), size.width(), size.height()};
    if (r == form.bounds()) return;
    // A move only tells the model where the form is; a resize lays its controls out again.
    bool wasSyncing = syncing_ > 0;
    ++syncing_;
    form.setBounds(r);
    --syncing_;
    (void)wasSyncing;
}

void QtPresenter::formHidden(Form& form) {
    // Where it is left: a window of that name made again opens there.
    if (&form != app().mainForm() && form.windowState() == WindowState::Normal && form.width() > 0 &&
        form.height() > 0 && widgetOf(form))
        leftAt_[placeKey(form)] = form.bounds();
    if (QWidget* w = widgetOf(form)) {
        placing_.erase(w);
        w->hide();
    }
}

void QtPresenter::runModal(Form& form) {
    Watch<Form> self(&form);
    QEventLoop loop;
    while (Form* f = self.get()) {
        if (f->modalResult() != mr::None && f->closeModal()) break;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
        guarded([] { app().dispatchPosted(); });
    }
}

void QtPresenter::processEvents() { QCoreApplication::processEvents(); }

bool QtPresenter::pollStopRequest() {
    // Work waits in the message thread: the windows repaint, but neither the
    // posted work and timers of the model nor any input but Esc may run
    // into it meanwhile.
    const bool pumping = pump_->isActive();
    pump_->stop();
    const bool holding = std::exchange(holdingInput_, true);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    holdingInput_ = holding;
    if (pumping) pump_->start();
    return std::exchange(escapeSeen_, false);
}

void QtPresenter::controlChanged(Control& c, Change what) {
    if (!widgetOf(c)) {
        // A control placed into a shown parent gets its widget now.
        if (what == Change::Children) return;
        return;
    }
    sync(c, what);
}

void QtPresenter::controlDestroyed(Control& c) {
    QWidget* w = widgetOf(c);
    if (!w) return;
    placing_.erase(w);
    // Nothing the widgets do while they go (a list closing as it hides)
    // reaches the model any more.
    ++syncing_;
    const ControlAdapter& adapter = adapterOf(c);
    // Widgets inside this one go with it; forget the controls they showed.
    for (auto it = controls_.begin(); it != controls_.end();) {
        if (it->first != w && w->isAncestorOf(it->first)) {
            widgets_.erase(it->second);
            adapters_.erase(it->second);
            it = controls_.erase(it);
        } else {
            ++it;
        }
    }
    widgets_.erase(&c);
    adapters_.erase(&c);
    controls_.erase(w);
    if (lastFocused_.get() == &c) lastFocused_ = nullptr;
    adapter.forget(w);
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
    --syncing_;
}

void QtPresenter::focusChanged(Form&, Control* c) {
    // An edit left shows no selection (the model keeps it).
    if (Control* last = lastFocused_.get(); last && last != c) sync(*last, Change::State);
    lastFocused_ = c;
    if (!c) return;
    QWidget* w = widgetOf(*c);
    if (!w || !w->isVisible()) return;
    ++syncing_;
    w->setFocus(Qt::OtherFocusReason);
    --syncing_;
}

void QtPresenter::runMainLoop() {
    if (!app().terminated()) QApplication::exec();
}

void QtPresenter::quitMainLoop() { QCoreApplication::quit(); }

void QtPresenter::bell() { QApplication::beep(); }

void QtPresenter::wakeFromThread() {
    // One queued dispatch at a time, however much a reader posts meanwhile.
    if (wakePending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            wakePending_ = false;
            // While a shown window waits to be drawn the pump takes it later.
            if (!waitingForExposure_) guarded([] { app().dispatchPosted(); });
        },
        Qt::QueuedConnection);
}

void QtPresenter::repaint(Control& c) {
    if (QWidget* w = widgetOf(c); w && w->isVisible()) w->repaint();
}

std::optional<std::string> QtPresenter::clipboardText() {
    if (QClipboard* cb = QGuiApplication::clipboard()) return us(cb->text());
    return std::nullopt;
}

bool QtPresenter::setClipboardText(const std::string& text) {
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb) return false;
    cb->setText(qs(text));
    return true;
}

void QtPresenter::lookAndFeelChanged() { applyLookAndFeel(); }

namespace {

// The look of each control style, as colours over the Fusion style: the
// classic styles are greyer and squarer, the office style is light blue.
struct StyleLook {
    const char* window;
    const char* button;
    const char* highlight;
    const char* sheet;
};

StyleLook styleLook(const std::string& style) {
    if (style == "flat")
        return {"#ECE9D8", "#ECE9D8", "#316AC5",
                "QPushButton, QToolButton { border: 1px solid #808080; border-radius: 0; padding: 3px 8px; "
                "background: #ECE9D8; } QPushButton:pressed { background: #D4D0C8; }"};
    if (style == "ultraflat")
        return {"#F0F0F0", "#F0F0F0", "#316AC5",
                "QPushButton, QToolButton { border: 1px solid #A0A0A0; border-radius: 0; padding: 3px 8px; "
                "background: #F7F7F7; } QLineEdit, QComboBox, QPlainTextEdit { border: 1px solid #A0A0A0; "
                "border-radius: 0; }"};
    if (style == "office") return {"#E3EFFF", "#D5E5FA", "#316AC5", ""};
    return {"#D4D0C8", "#D4D0C8", "#0A246A", ""};  // standard
}

} // namespace

void QtPresenter::applyLookAndFeel() {
    const LookAndFeel& look = app().lookAndFeel();
    QString sheet;
    if (look.style == "native") {
        if (QStyle* st = QStyleFactory::create(nativeStyle_)) QApplication::setStyle(st);
        QApplication::setPalette(QApplication::style()->standardPalette());
    } else {
        if (QStyle* st = QStyleFactory::create("Fusion")) QApplication::setStyle(st);
        StyleLook sl = styleLook(look.style);
        QPalette pal = QApplication::style()->standardPalette();
        pal.setColor(QPalette::Window, QColor(sl.window));
        pal.setColor(QPalette::Button, QColor(sl.button));
        pal.setColor(QPalette::Highlight, QColor(sl.highlight));
        pal.setColor(QPalette::HighlightedText, Qt::white);
        QApplication::setPalette(pal);
        sheet = sl.sheet;
    }
    if (!look.skin.empty()) {
        // The skin's colours over the style's.
        QPalette pal = QApplication::palette();
        const std::pair<const char*, QPalette::ColorRole> roles[] = {
            {"Window", QPalette::Window},       {"WindowText", QPalette::WindowText},
            {"Base", QPalette::Base},           {"Text", QPalette::Text},
            {"Button", QPalette::Button},       {"ButtonText", QPalette::ButtonText},
            {"Highlight", QPalette::Highlight}, {"HighlightedText", QPalette::HighlightedText}};
        for (const auto& [key, role] : roles)
            if (auto it = look.skin.find(key); it != look.skin.end()) {
                QColor c(qs(it->second));
                if (c.isValid()) pal.setColor(role, c);
            }
        QApplication::setPalette(pal);
        if (auto it = look.skin.find("StyleSheet"); it != look.skin.end()) sheet += " " + qs(it->second);
    }
    qApp->setStyleSheet(sheet);
    // Memos follow the profile's memo font.
    std::vector<Watch<Control>> memos;
    for (auto& [c, w] : widgets_)
        if (adapterOf(*c).followsLookAndFeel()) memos.emplace_back(const_cast<Control*>(c));
    for (auto& m : memos)
        if (Control* c = m.get()) sync(*c, Change::Font);
}

void QtPresenter::screenCursorChanged() {
    Cursor c = app().effectiveScreenCursor();
    if (c == cursor::Default) {
        if (overrideCursor_) QApplication::restoreOverrideCursor();
        overrideCursor_ = false;
        return;
    }
    if (overrideCursor_) QApplication::changeOverrideCursor(toQCursor(c));
    else QApplication::setOverrideCursor(toQCursor(c));
    overrideCursor_ = true;
}

Control* QtPresenter::controlAtScreen(Point screen, Point& local) {
    QPoint g(screen.x, screen.y);
    QWidget* w = QApplication::widgetAt(g);
    Control* c = controlOf(w);
    if (!c) return nullptr;
    QWidget* cw = widgetOf(*c);
    if (auto* fw = dynamic_cast<FormWidget*>(cw)) cw = fw->client;
    if (auto* sa = dynamic_cast<QScrollArea*>(cw)) cw = sa->widget();
    if (!cw) return nullptr;
    QPoint p = cw->mapFromGlobal(g);
    if (auto* sa = dynamic_cast<QScrollArea*>(widgetOf(*c))) p = sa->mapFromGlobal(g);
    local = {p.x(), p.y()};
    return c;
}

void QtPresenter::popupMenu(PopupMenu& menu, int x, int y) {
    QMenu qm;
    fillMenu(&qm, menu.items());
    qm.exec(QPoint(x, y));
}

QPixmap QtPresenter::grab(Form& form) {
    QWidget* w = widgetOf(form);
    if (!w) return {};
    QCoreApplication::processEvents();
    return w->grab();
}

bool QtPresenter::mouseEvent(QWidget* widget, QEvent* event) {
    Control* c = controlOf(widget);
    if (!c) return false;
    QWidget* cw = widgetOf(*c);
    if (auto* fw = dynamic_cast<FormWidget*>(cw)) cw = fw->client;
    if (!cw) return false;
    auto type = event->type();
    bool native = isNative(widget, widgetOf(*c));
    try {
        if (type == QEvent::Wheel) {
            auto* we = static_cast<QWheelEvent*>(event);
            QPointF gp = we->globalPosition();
            QPoint local = cw->mapFromGlobal(gp.toPoint());
            // Every widget that scrolls does so by itself; the model's
            // handlers run and may use the wheel up.
            NativeInputScope scope;
            return app().mouseWheel(c, toShift(we->modifiers(), 0), we->angleDelta().y(), {local.x(), local.y()},
                                    {int(gp.x()), int(gp.y())});
        }
        auto* me = static_cast<QMouseEvent*>(event);
        QPointF gp = me->globalPosition();
        QPoint local = cw->mapFromGlobal(gp.toPoint());
        Point screen{int(gp.x()), int(gp.y())};
        ShiftState s = toShift(me->modifiers(), 0);
        std::optional<NativeInputScope> scope;
        if (native) scope.emplace();
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (auto b = fromQtButton(me->button()))
                app().mouseDown(c, *b, s, {local.x(), local.y()}, screen, type == QEvent::MouseButtonDblClick);
            return false;
        case QEvent::MouseMove: {
            bool dragging = app().dragging();
            app().mouseMove(c, s | buttonsOf(me->buttons()), {local.x(), local.y()}, screen);
            // While the model drags, the widget under the button does not select or scroll.
            return dragging || app().dragging();
        }
        case QEvent::MouseButtonRelease:
            if (auto b = fromQtButton(me->button()))
                app().mouseUp(c, *b, s, {local.x(), local.y()}, screen,
                              qobject_cast<QAbstractButton*>(widgetOf(*c)) != nullptr);
            return false;
        default: return false;
        }
    } catch (...) {
        app().handleException(std::current_exception());
        return false;
    }
}

bool QtPresenter::eventFilter(QObject* watched, QEvent* event) {
    auto type = event->type();
    if (holdingInput_) {
        switch (type) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escapeSeen_ = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // The mouse on a window that takes input while waiting goes on.
            const Control* c = controlOf(qobject_cast<QWidget*>(watched));
            const Form* f = c ? c->form() : nullptr;
            if (!f || !f->takesInputWhileWaiting()) return true;
            break;
        }
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        default: break;
        }
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove || type == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget->isWindow() && !dynamic_cast<FormWidget*>(widget))) return false;
        // An event a child left unused travels on to its parents: the model hears it once.
        auto* in = static_cast<QInputEvent*>(event);
        QPointF gp = type == QEvent::Wheel ? static_cast<QWheelEvent*>(event)->globalPosition()
                                           : static_cast<QMouseEvent*>(event)->globalPosition();
        // (Qt hands the parents a copy: the same moment, kind and place.)
        if (in->timestamp() == lastMouse_.timestamp && type == lastMouse_.type && gp == lastMouse_.global)
            return false;
        lastMouse_ = {in->timestamp(), type, gp};
        return mouseEvent(widget, event);
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::FocusIn &&
        type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    // A dialog of Qt's own (a file, font or colour dialog) takes its keys
    // itself: they must not climb to the form it was opened over.
    if (QWidget* window = widget->window();
        window && qobject_cast<QDialog*>(window) && !dynamic_cast<FormWidget*>(window) && !controls_.count(window))
        return false;
    Control* c = controlOf(widget);
    if (!c) return false;
    Form* form = c->form();
    if (!form) return false;
    Watch<Form> wf(form);

    if (type == QEvent::FocusIn) {
        auto* fe = static_cast<QFocusEvent*>(event);
        if (syncing_ || fe->reason() == Qt::TabFocusReason || fe->reason() == Qt::BacktabFocusReason) return false;
        Control* target = c;
        while (target && target != form && !target->canFocus()) target = target->parent();
        if (target && target != form && target != form->activeControl()) {
            try {
                form->setActiveControl(target);
            } catch (...) {
                // A control the model cannot focus (disabled meanwhile) keeps
                // the focus where the model has it: that is shown below.
            }
            // Where the model kept the focus instead (the field left refused
            // its value), the window shows it: keys go where the caret is.
            if (wf && form->activeControl() != target)
                if (Control* a = form->activeControl()) focusChanged(*form, a);
        }
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // Keys go to the model first; Qt's own shortcuts never take them.
        event->accept();
        return false;
    }
    auto* ke = static_cast<QKeyEvent*>(event);
    KeyCode key = toKeyCode(ke->key(), ke->modifiers());
    ShiftState shift = toShift(ke->modifiers(), ke->key());
    QString text = ke->text();
    char32_t ch = 0;
    if (!text.isEmpty() && !(shift & (shift::Ctrl | shift::Alt))) ch = text.toUcs4().value(0);
    // Control characters a key carries (Delete's DEL among them) type
    // nothing; the keys that stand for one are named below.
    if (ch < 0x20 || ch == 0x7F) ch = 0;
    if (key == vk::Return) ch = 13;
    if (key == vk::Escape) ch = 27;
    if (key == vk::Back) ch = 8;
    if (key == vk::Tab) ch = 0;

    Control* active = form->activeControl() ? form->activeControl() : c;
    // Edits decide every change of their text themselves: characters and
    // the keys they act on go to the model alone (its rules for case,
    // length, digits, masks and steps), and the widget only shows the
    // outcome. Keys an edit leaves alone (moving between the lines of a
    // memo) stay the widget's.
    auto* edit = dynamic_cast<Edit*>(active);
    bool modelEdits = edit && (ch != 0 || edit->editsWithKey(key, shift));
    bool textWidget = edit != nullptr;
    if (auto* combo = dynamic_cast<ComboBox*>(active); combo && combo->style() == ComboBox::Style::DropDown)
        textWidget = ch >= 32 || key == vk::Back || key == vk::Delete || key == vk::Left || key == vk::Right ||
                     key == vk::Home || key == vk::End;
    try {
        if (type == QEvent::KeyRelease) {
            if (ke->isAutoRepeat() || key == 0) return false;
            NativeInputScope scope;
            form->dispatchKeyUp(key, shift);
            return !textWidget || modelEdits;
        }
        bool used = false;
        if (modelEdits) {
            Watch<Control> target(active);
            if (key) used = form->dispatchKeyDown(key, shift);
            // The character goes to the control the key went down in.
            if (!used && ch && wf && target && form->activeControl() == target.get()) form->dispatchKeyPress(ch);
            if (auto* pe = qobject_cast<QPlainTextEdit*>(widgetOf(*active)); pe && target) pe->ensureCursorVisible();
            if (auto* te = qobject_cast<QTextEdit*>(widgetOf(*active)); te && target) te->ensureCursorVisible();
            return true;
        }
        if (textWidget) {
            NativeInputScope scope;
            if (key) used = form->dispatchKeyDown(key, shift);
            if (!used && ch && wf) used = form->dispatchKeyPress(ch);
            // Tab and the keys that left the field never reach the widget.
            if (wf && form->activeControl() != active) used = true;
            if (key == vk::Tab) used = true;
        } else {
            if (key) used = form->dispatchKeyDown(key, shift);
            if (!used && ch && wf) form->dispatchKeyPress(ch);
            used = true;
        }
        return used;
    } catch (...) {
        // The key is spent; the error reaches the person through the
        // application's exception handler.
        app().handleException(std::current_exception());
        return true;
    }
}

} // namespace qx::ui::qt
