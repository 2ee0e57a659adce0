#pragma once

#include "platform/ui/Application.h"

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <memory>
#include <unordered_map>

class QWidget;
class QTimer;

namespace qx::ui::qt {

// Shows the form model as Qt Widgets: one widget per control, made when its
// form is first shown. Property changes of the model flow to the widgets;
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
    void runModal(Form& form) override;
    void processEvents() override;
    void controlChanged(Control& control, Change what) override;
    void controlDestroyed(Control& control) override;
    void focusChanged(Form& form, Control* control) override;
    void repaint(Control& control) override;
    void runMainLoop() override;
    void quitMainLoop() override;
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

private:
    bool mouseEvent(QWidget* widget, QEvent* event);
    void formGeometryChanged(Form& form);
    void applyLookAndFeel();
    QWidget* build(Control& control, QWidget* parentWidget);
    void buildChildren(Control& control);
    void sync(Control& control, Change what);
    void syncAll(Control& control);
    void syncGeometry(Control& control);
    QWidget* containerFor(Control& control);

    std::unordered_map<const Control*, QWidget*> widgets_;
    std::unordered_map<const QWidget*, Control*> controls_;
    QTimer* pump_ = nullptr;
    int syncing_ = 0;
    Watch<Control> lastFocused_;
    QString nativeStyle_;
    struct SeenMouseEvent {
        quint64 timestamp = 0;
        int type = 0;
        QPointF global;
    } lastMouse_;
    bool overrideCursor_ = false;
};

} // namespace qx::ui::qt
