#pragma once

#include <atomic>

#include "platform/ui/Application.h"

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <memory>
#include <unordered_map>

class QWidget;
class QTimer;
class QPoint;

namespace qx::ui::qt {

class ControlAdapter;
class FormWidget;

// Shows the form model as Qt Widgets: one widget per control, made when its
// form is first shown by the adapter of the control's class (QtAdapter.h). Property changes of the model flow to the widgets;
// keys, clicks and edits flow back into the model's key phases and events,
// and the model stays the one truth (focus, texts, chosen items). Modal forms
// run a nested Qt loop until they have a modal result and close.
//
// A QApplication must exist first. Making a presenter installs it on the
// application object (the screen mode); destroying it removes it.
class QtPresenter : public QObject, public Presenter {
public:
    QtPresenter();
    ~QtPresenter() override;

    void formShown(Form& form) override;
    void formHidden(Form& form) override;
    void formRaised(Form& form) override;
    void runModal(Form& form) override;
    void processEvents() override;
    bool pollStopRequest() override;
    void controlChanged(Control& control, Change what) override;
    void controlDestroyed(Control& control) override;
    void focusChanged(Form& form, Control* control) override;
    void repaint(Control& control) override;
    void runMainLoop() override;
    void quitMainLoop() override;
    void wakeFromThread() override;
    void bell() override;
    std::optional<std::string> clipboardText() override;
    bool setClipboardText(const std::string& text) override;
    void lookAndFeelChanged() override;
    void popupMenu(PopupMenu& menu, int x, int y) override;
    void screenCursorChanged() override;
    Control* controlAtScreen(Point screen, Point& local) override;

    // The widget that shows a control; null before its form was shown.
    QWidget* widgetOf(const Control& control) const;
    Control* controlOf(const QWidget* widget) const;
    // A picture of the form as it is on screen now.
    QPixmap grab(Form& form);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // For the adapters. While the presenter mirrors the model into widgets,
    // the widgets' own signals must not echo back into the model.
    bool syncing() const { return syncing_ > 0; }
    const int* syncingCounter() const { return &syncing_; }
    class SyncScope {
    public:
        explicit SyncScope(QtPresenter& p) : p_(p) { ++p_.syncing_; }
        ~SyncScope() { --p_.syncing_; }
        SyncScope(const SyncScope&) = delete;
        SyncScope& operator=(const SyncScope&) = delete;

    private:
        QtPresenter& p_;
    };
    // The widget of a control, made (with its children's) when missing.
    QWidget* build(Control& control, QWidget* parentWidget);
    // Mirrors a change of the model into the control's widget.
    void sync(Control& control, Change what);
    // The person moved or resized a form's window: the model follows.
    void formGeometryChanged(Form& form);

private:
    bool mouseEvent(QWidget* widget, QEvent* event);
    void applyLookAndFeel();
    // Waits (briefly) until a window just shown is on the screen and draws it.
    void paintWhenExposed(QWidget* window);
    // Where a form that was never placed opens: cascaded from the main
    // window, or in the middle of the screen, its title bar on the screen.
    QPoint firstPlace(Form& form, QWidget* w);
    // Moves a window whose frame's corner is off the screen back onto it.
    void keepFrameOnScreen(QWidget* w);
    // Makes a window whose place was kept fit the screen it opens on: its
    // whole frame on it (title bar, close box, and the buttons at its
    // bottom), smaller when the screen is.
    void fitFrameOnScreen(QWidget* w);
    // Where each window was last left in this session (its client area), by
    // its kind and title: a window made anew that was never placed opens
    // there.
    std::unordered_map<std::string, Rect> leftAt_;
    static std::string placeKey(const Form& form);
    // Moves a shown window so that its client area is at the place.
    void placeClientAt(FormWidget& window, QPoint place);
    // The place a window just shown is to take while the window manager
    // has not framed it yet: a manager that maps it late places it where it
    // likes, and that move is not the person's.
    struct PendingPlace {
        QPoint place;
        qint64 shownAtMs = 0;
        // When the window was first seen on the screen (0: not yet).
        qint64 exposedAtMs = 0;
    };
    std::unordered_map<const QWidget*, PendingPlace> placing_;
    // True when the pending place was put back (the model keeps it).
    bool keepPendingPlace(FormWidget& window);
    // A window opened while a modal one is up belongs to it.
    void keepAboveTheModalWindow(Form& form, QWidget* window);
    void buildChildren(Control& control);
    void syncAll(Control& control);
    void syncGeometry(Control& control);
    QWidget* containerFor(Control& control);
    const ControlAdapter& adapterOf(const Control& control) const;

    std::unordered_map<const Control*, QWidget*> widgets_;
    // The adapter each shown control was made by.
    std::unordered_map<const Control*, const ControlAdapter*> adapters_;
    std::unordered_map<const QWidget*, Control*> controls_;
    QTimer* pump_ = nullptr;
    int syncing_ = 0;
    // Inside pollStopRequest: input is held back, Esc noted.
    bool holdingInput_ = false;
    bool escapeSeen_ = false;
    Watch<Control> lastFocused_;
    QString nativeStyle_;
    struct SeenMouseEvent {
        quint64 timestamp = 0;
        int type = 0;
        QPointF global;
    } lastMouse_;
    bool overrideCursor_ = false;
    std::atomic<bool> wakePending_{false};
    int waitingForExposure_ = 0;
};

} // namespace qx::ui::qt
