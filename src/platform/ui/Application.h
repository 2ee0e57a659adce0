#pragma once

#include "platform/ui/Form.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qx::ui {

class PopupMenu;
class Timer;

// The kinds of message box.
enum class BoxKind { Information, Error, Warning, Question, Custom };

struct BoxButton {
    std::string caption;
    int result = 0;          // what the box returns when this button is pressed
    bool isCancel = false;   // Esc presses it
};

// One message box or question, as the message-box routines ask it.
struct MessageBoxRequest {
    BoxKind kind = BoxKind::Information;
    std::string caption;
    std::string text;
    std::vector<BoxButton> buttons;
    int defaultButton = 0;   // index into buttons: the focused one, the unattended answer
    int closedResult = -1;   // the result when the window is closed without a button
};

// Who shows the model on a screen (the Qt presenter); the model runs
// without one in tests and in the unattended mode.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void formShown(Form& form) = 0;
    virtual void formHidden(Form& form) = 0;
    // A form already shown comes to the front (restored when minimised).
    virtual void formRaised(Form& form) { (void)form; }
    // Runs a nested loop until the form has a modal result and closed.
    virtual void runModal(Form& form) = 0;
    virtual void processEvents() = 0;
    // While work runs in the message thread (a script): lets the screen
    // repaint, holds back every input but Esc and the mouse on windows that
    // take input while waiting, and tells whether Esc was pressed since the
    // last call.
    virtual bool pollStopRequest() { return false; }
    virtual void controlChanged(Control& control, Change what) = 0;
    virtual void controlDestroyed(Control& control) = 0;
    virtual void focusChanged(Form& form, Control* control) = 0;
    virtual void repaint(Control& control) { (void)control; }
    // The program's main loop: runs until Application::terminate.
    virtual void runMainLoop() = 0;
    virtual void quitMainLoop() = 0;
    // Called from any thread after work was posted from it, so that a loop
    // asleep in its event wait runs the work soon.
    virtual void wakeFromThread() {}
    // The desktop's bell.
    virtual void bell() {}
    // The system clipboard; null when the presenter has none.
    virtual std::optional<std::string> clipboardText() { return std::nullopt; }
    virtual bool setClipboardText(const std::string& text) {
        (void)text;
        return false;
    }
    // Shows a popup menu at a point of the screen until an item is chosen or it closes.
    virtual void popupMenu(PopupMenu& menu, int x, int y) {
        (void)menu;
        (void)x;
        (void)y;
    }
    // The look and feel or the pointer over the whole program changed.
    virtual void lookAndFeelChanged() {}
    virtual void screenCursorChanged() {}
    // The control under a point of the screen and the point in its
    // coordinates, as the screen has it; null to let the model decide by
    // its own geometry.
    virtual Control* controlAtScreen(Point screen, Point& local) {
        (void)screen;
        (void)local;
        return nullptr;
    }
};

// How the program looks, from the person's look-and-feel profile: the
// style of the controls, a skin (named colours and a style sheet the
// presenter applies) and the font of memo fields.
struct LookAndFeel {
    // "native" (the desktop's own), "flat", "standard", "ultraflat" or "office".
    std::string style = "office";
    std::string skinName;
    // Keys of the skin: Window, WindowText, Base, Text, Button, ButtonText,
    // Highlight, HighlightedText ("#RRGGBB") and StyleSheet.
    std::map<std::string, std::string> skin;
    std::string memoFontName;
    int memoFontSize = 0;
    friend bool operator==(const LookAndFeel&, const LookAndFeel&) = default;
};

// The screen as layout code sees it; sizes in pixels.
struct ScreenInfo {
    int width = 1920;
    int height = 1080;
    int pixelsPerInch = 96;
};

// Raised when a modal form or a message box needs an answer that nobody gave:
// a test that forgot to queue one fails with the form's name instead of hanging.
class UnansweredError : public UiError {
public:
    using UiError::UiError;
};

// Decides modal forms and message boxes when there is no person at a screen.
// Tests queue the answers they expect, in order:
//     responder.answerBox(mr::Yes);                      // the next box gets Yes
//     responder.whenShown("frmCard").type("12").key(vk::Return).result(mr::Ok);
class Responder {
public:
    // A scripted visit of a modal form: steps run in order; the form closes
    // as soon as it has a modal result (a step pressed its OK button or set it).
    class Script {
    public:
        Script& key(KeyCode key, ShiftState shift = shift::None);
        Script& type(std::string text);
        Script& action(std::function<void(Form&)> fn);
        // The modal result given after the steps when none of them closed the form.
        Script& result(ModalResult r);

    private:
        friend class Application;
        friend class Responder;
        struct Step {
            KeyCode key = 0;
            ShiftState shift = 0;
            std::string text;
            std::function<void(Form&)> fn;
        };
        std::string formName;  // name or class name, case ignored; "*" for any form
        std::vector<Step> steps;
        std::optional<ModalResult> finalResult;
    };

    // The next message box returns this result.
    void answerBox(int result);
    // The next message box is answered by the button with this caption.
    void answerBoxWith(std::string buttonCaption);
    // The next modal showing of the form with this name (or class name, or any
    // form for "*") runs the script.
    Script& whenShown(std::string formName);

    size_t pendingBoxAnswers() const { return boxAnswers_.size(); }
    size_t pendingScripts() const { return scripts_.size(); }
    void clear();

    // What was asked, in order ("caption: text" for boxes, the form's name for forms).
    const std::vector<std::string>& log() const { return log_; }

private:
    friend class Application;
    struct BoxAnswer {
        std::optional<int> result;
        std::string caption;
    };
    std::deque<BoxAnswer> boxAnswers_;
    std::deque<Script> scripts_;
    std::vector<std::string> log_;
};

// How questions are answered when they come.
enum class InteractionMode {
    Scripted,    // tests: queued answers, an unanswered question raises UnansweredError
    Unattended,  // command-line runs: every box and form gets its default, the text goes to the protocol
    Screen,      // a person at the presenter's windows
};

// The one application object: the forms, the active form, the message loop
// (posted messages and timers) and the answers to modal questions.
class Application : public Component {
public:
    static Application& instance();

    std::string className() const override { return "TApplication"; }
    QX_ANCESTRY(Application, Component)

    // Every form that exists, in the order of creation, and the visible ones.
    const std::vector<Form*>& forms() const { return forms_; }
    std::vector<Form*> openForms() const;
    Form* activeForm() const { return activeForm_; }
    void setActiveForm(Form* f);
    Form* mainForm() const { return mainForm_.get(); }
    void setMainForm(Form* f) { mainForm_ = f; }
    Form* findForm(std::string_view name) const;

    // Makes a form owned by the application and runs its creation handlers.
    template <class F, class... Args>
    F* createForm(std::string_view name = {}, Args&&... args) {
        F* f = make<F>(name, std::forward<Args>(args)...);
        f->created();
        return f;
    }

    // The message loop. Posted work runs in ProcessMessages, in order;
    // work posted to a control that has been freed is dropped.
    void post(std::function<void()> fn);
    void postMessage(Control* target, int id, int64_t wParam = 0, int64_t lParam = 0);
    void processMessages();
    // Whether the person asked to stop the work the program waits on: Esc
    // (see Presenter::pollStopRequest) or a stop button that called
    // requestStop() since the last call.
    bool pollStopRequest();
    void requestStop() { stopRequested_ = true; }
    // Posts work from another thread (a device's reader): it runs in the
    // main thread, in the order posted, with the next posted work.
    void postFromThread(std::function<void()> fn);
    // Posted work and due timers only (the presenter's own loop calls this).
    void dispatchPosted();
    size_t pendingMessages() const { return posted_.size(); }

    // Time for timers: the steady clock, or a manual clock that tests move.
    int64_t nowMs() const;
    void useManualClock(bool on);
    // Moves the manual clock forward and runs the timers that became due.
    void advanceClock(int64_t ms);
    void fireDueTimers();

    // The screen: set by the presenter from the real one, a fixed default headless.
    const ScreenInfo& screen() const { return screen_; }
    void setScreen(const ScreenInfo& s) { screen_ = s; }
    // Pixels at 96 dots per inch scaled to the screen, rounded half to even.
    int scaleByDpi(int pixels) const;

    Presenter* presenter() const { return presenter_; }
    void setPresenter(Presenter* p);

    // The look and feel every window follows; the presenter applies it.
    const LookAndFeel& lookAndFeel() const { return lookAndFeel_; }
    void setLookAndFeel(const LookAndFeel& look);

    // The clipboard: the system's on screen, the program's own without one.
    std::string clipboardText() const;
    void setClipboardText(const std::string& text);

    // The pointer over every window (an hourglass while the program is busy);
    // Default lets each control show its own.
    Cursor screenCursor() const { return screenCursor_; }
    void setScreenCursor(Cursor c);
    // The pointer shown now: the drag's while dragging, else the screen's.
    Cursor effectiveScreenCursor() const;

    // The person's mouse, as the presenter or Form's test input gives it:
    // the control the event arrived at, the point in its coordinates and on
    // the screen. The application keeps the capture (a pressed button
    // captures the control until released), makes clicks and double clicks,
    // and runs drags: a pending drag starts after its threshold, the
    // control under the pointer is asked whether it accepts, the release
    // drops. nativeClick: the widget clicks by itself (a real button).
    void mouseDown(Control* receiver, MouseButton button, ShiftState shift, Point local, Point screen,
                   bool doubleClick = false);
    void mouseMove(Control* receiver, ShiftState shift, Point local, Point screen);
    void mouseUp(Control* receiver, MouseButton button, ShiftState shift, Point local, Point screen,
                 bool nativeClick = false);
    // The wheel goes to the control and, unused, up to its parents; True when used.
    bool mouseWheel(Control* receiver, ShiftState shift, int wheelDelta, Point local, Point screen);
    Control* captureControl() const { return capture_.get(); }
    void setCaptureControl(Control* c);
    // The control under the pointer (for hover: enter and leave).
    Control* hoverControl() const { return hover_.get(); }
    // The showing control at a point of the screen (the topmost form first)
    // and the point in its coordinates; null when no form is there.
    Control* controlAtScreen(Point screen, Point& local);

    // Dragging inside the program; one drag at a time.
    DragObject* dragObject() const { return drag_.get(); }
    bool dragging() const { return drag_ != nullptr; }
    void beginDrag(Control* source, std::unique_ptr<DragObject> object = {});
    void beginPendingDrag(Control* source, int threshold);
    // The pointer over a target (null over nothing), in its coordinates.
    void dragOver(Control* target, Point local, ShiftState shift);
    // Drops on the target when it accepts; the source hears the end either way.
    bool endDrag(Control* target, Point local, ShiftState shift);
    void cancelDrag();

    InteractionMode mode() const { return mode_; }
    void setMode(InteractionMode m) { mode_ = m; }
    Responder& responder() { return responder_; }
    // Where the unattended mode writes the questions it answered.
    void setProtocol(std::function<void(const std::string&)> sink) { protocol_ = std::move(sink); }
    void writeProtocol(const std::string& line);

    // Errors that escape event handlers of the screen (a key handler, a
    // click) come here: the global exception handler sets the hook; without
    // one the text goes to the protocol.
    std::function<void(std::exception_ptr)> OnException;
    void handleException(std::exception_ptr e);

    // The one entry point of message boxes; returns the pressed button's result.
    // Headless the responder answers (a queued answer, else the default in
    // unattended runs, else UnansweredError); on screen OnShowBox shows it
    // (the program's own box forms), or a plain box form of the model.
    int messageBox(const MessageBoxRequest& request);
    std::function<int(const MessageBoxRequest&)> OnShowBox;

    // The program's loop: on screen until terminate() or until the main
    // form closes; headless it runs the posted work and returns.
    void run();
    void terminate();
    bool terminated() const { return terminated_; }

    // Used by Form::showModal.
    void runModal(Form& form);

    // Back to a clean state between tests: frees the application's forms,
    // drops posted messages, answers and the presenter.
    void reset();

private:
    Application();
    friend class Form;
    friend class Timer;
    void formCreated(Form* f);
    void formDestroyed(Form* f);
    void timerChanged(Timer* t);
    void timerDestroyed(Timer* t);
    void answerModalHeadless(Form& form);
    int answerBoxHeadless(const MessageBoxRequest& request);
    int showBoxOnScreen(const MessageBoxRequest& request);

    void finishDrag(Control* target, Point local, bool drop);

    std::vector<Form*> forms_;
    Form* activeForm_ = nullptr;
    LookAndFeel lookAndFeel_;
    std::string clipboard_;
    Cursor screenCursor_ = cursor::Default;
    Watch<Control> capture_, hover_;
    bool implicitCapture_ = false;
    struct Press {
        Watch<Control> control;
        MouseButton button = MouseButton::Left;
        Point screen;
    };
    std::optional<Press> press_;
    struct PendingDrag {
        Watch<Control> source;
        Point screen;
        int threshold = 5;
    };
    std::optional<PendingDrag> pendingDrag_;
    std::unique_ptr<DragObject> drag_;
    Watch<Form> mainForm_;
    struct Posted {
        std::function<void()> fn;
    };
    std::deque<Posted> posted_;
    std::mutex inboxLock_;
    std::deque<std::function<void()>> inbox_;  // posted from other threads
    std::atomic<Presenter*> wakeTarget_{nullptr};
    std::vector<Timer*> timers_;
    bool manualClock_ = false;
    int64_t manualNow_ = 0;
    Presenter* presenter_ = nullptr;
    bool stopRequested_ = false;
    ScreenInfo screen_;
    bool terminated_ = false;
    InteractionMode mode_ = InteractionMode::Scripted;
    Responder responder_;
    std::function<void(const std::string&)> protocol_;
};

inline Application& app() { return Application::instance(); }

} // namespace qx::ui
