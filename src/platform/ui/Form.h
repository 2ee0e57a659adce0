#pragma once

#include "platform/ui/Control.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace qx::ui {

class MainMenu;

// Modal results as the desktop tradition numbers them.
using ModalResult = int;
namespace mr {
constexpr ModalResult None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6,
                      No = 7, All = 8, NoToAll = 9, YesToAll = 10, Close = 11;
} // namespace mr

enum class CloseAction { None, Hide, Free, Minimize };
enum class FormStyle { Normal, StayOnTop, MdiChild, MdiForm };
enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
enum class FormPosition { Designed, ScreenCenter, OwnerFormCenter, MainFormCenter, DefaultPos };
enum class WindowState { Normal, Minimized, Maximized };
// The buttons in a window's title bar; a form without CloseBox cannot be
// closed by the person (a progress window).
namespace border_icon {
constexpr unsigned SystemMenu = 1, Minimize = 2, Maximize = 4, CloseBox = 8, All = 15;
}

// A window. Forms are made without a parent; the application keeps the list
// of forms. Keys reach a form in this order (see dispatchKeyDown):
//   1. shortcuts of its menus,
//   2. the dialog-key phase (Tab, arrows, Enter, Esc that the focused control
//      does not take itself): dialogKey(), which may stop the key,
//   3. with KeyPreview, the form's own keyDown (OnKeyDown),
//   4. the focused control's keyDown.
// Characters and key releases follow the same way (form first with KeyPreview).
class Form : public Control {
public:
    explicit Form(Component* owner = nullptr);
    ~Form() override;

    std::string className() const override { return "TForm"; }
    QX_ANCESTRY(Form, Control)

    // Runs the creation handlers (OnCreate). Application::createForm and
    // makeForm call it once the object is complete; a form made otherwise
    // calls it itself (a constructor cannot reach the handlers of subclasses).
    void created();
    bool isCreated() const { return created_; }

    Control* activeControl() const { return activeControl_; }
    // Moves the focus: OnExit of the old control, then OnEnter of the new one.
    // Returns False when the focus could not move.
    bool setActiveControl(Control* c);
    // The hook through which every focus change passes; subclasses may refuse or add work.
    virtual bool setFocusedControl(Control* c);

    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool v) { keyPreview_ = v; }
    // A window that takes the mouse while the program waits on work in the
    // message thread (a progress window's stop button); every other window
    // takes nothing then.
    bool takesInputWhileWaiting() const { return takesInputWhileWaiting_; }
    void setTakesInputWhileWaiting(bool v) { takesInputWhileWaiting_ = v; }

    ModalResult modalResult() const { return modalResult_; }
    void setModalResult(ModalResult r);
    bool isModal() const { return modal_; }

    FormStyle formStyle() const { return formStyle_; }
    void setFormStyle(FormStyle s) { formStyle_ = s; }
    // How opaque the window is drawn: 255 opaque, 0 invisible.
    int alphaBlendValue() const { return alphaBlendValue_; }
    void setAlphaBlendValue(int v) {
        alphaBlendValue_ = std::clamp(v, 0, 255);
        changed(Change::State);
    }
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle s) { borderStyle_ = s; }
    FormPosition position() const { return position_; }
    void setPosition(FormPosition p) { position_ = p; }
    // The size the form has is one it was given when it was open before (a
    // stored layout, the place it was left at), not the designed one: a
    // window system shows it whole on the screen it opens on, smaller when
    // it must.
    bool keptPlace() const { return keptPlace_; }
    void setKeptPlace(bool on) { keptPlace_ = on; }
    WindowState windowState() const { return windowState_; }
    void setWindowState(WindowState s);
    unsigned borderIcons() const { return borderIcons_; }
    void setBorderIcons(unsigned icons) { borderIcons_ = icons; changed(Change::State); }

    MainMenu* menu() const { return menu_.get(); }
    void setMenu(MainMenu* m);

    // Client size: the bounds hold the outer size, and the model has no frame.
    void setClientSize(int width, int height) { setBounds(left(), top(), width, height); }

    void show();
    void hide();
    // Shows the form and waits for its modal result: on screen a nested
    // message loop, headless the application's responder answers.
    ModalResult showModal();
    // Non-modal: asks closeQuery, runs OnClose, then hides or frees the form.
    // Modal: sets the modal result to Cancel (the modal loop then closes it).
    void close();
    // The close sequence of a modal form once it has a modal result; False
    // (and the result reset to None) when closeQuery or OnClose refuses.
    bool closeModal();
    virtual bool closeQuery();
    // Frees the form from the message loop, after the current handler returns.
    void release();
    bool leaving() const override { return released_; }

    bool active() const;

    // Focus navigation over the controls in tab order (depth first, each
    // parent's children by TabOrder). The search wraps around the form.
    std::vector<Control*> tabOrderList() const;
    Control* findNextControl(Control* current, bool forward, bool checkTabStop) const;
    void selectNext(Control* current, bool forward, bool checkTabStop);

    // The entry point of a key press, from the presenter or from tests.
    // Returns True when the key was used up (stopped by a phase or cleared).
    bool dispatchKeyDown(KeyCode key, ShiftState shift);
    bool dispatchKeyPress(char32_t ch);
    void dispatchKeyUp(KeyCode key, ShiftState shift);
    // Down, the character it types (if any) and up: what a person's key
    // stroke does. The character goes to the control that had the focus
    // when the key went down, also when the key moved the focus on.
    void pressKey(KeyCode key, ShiftState shift = shift::None);
    // The same for a key whose character the keyboard layout gives (0: none).
    void pressKey(KeyCode key, ShiftState shift, char32_t typed);
    // Types the text into the focused control, character by character.
    void typeText(std::string_view utf8);

    // A person's mouse at a point of the form's client area, through the
    // application's routing (capture, clicks, drags), as on screen.
    void mouseDownAt(int x, int y, MouseButton button = MouseButton::Left, ShiftState shift = shift::None);
    void mouseMoveTo(int x, int y, ShiftState shift = shift::None);
    void mouseUpAt(int x, int y, MouseButton button = MouseButton::Left, ShiftState shift = shift::None);
    void clickAt(int x, int y, ShiftState shift = shift::None);
    void dblClickAt(int x, int y, ShiftState shift = shift::None);
    bool wheelAt(int x, int y, int wheelDelta, ShiftState shift = shift::None);
    // Presses at from, moves in steps to to and releases there.
    void dragMouse(Point from, Point to, ShiftState shift = shift::None);

    // The dialog-key phase: Tab and Shift+Tab move through the tab stops,
    // arrows move to the next or previous control (any, not only tab stops),
    // Enter clicks the focused button or else the default button, Esc the
    // cancel button. True stops the key.
    virtual bool dialogKey(KeyCode key, ShiftState shift);
    // Menu shortcuts of the form (main menu, then popup menus of the form's controls).
    virtual bool isShortCut(KeyCode key, ShiftState shift);

    NotifyEvent OnCreate, OnShow, OnHide, OnActivate, OnDeactivate, OnDestroy;
    std::function<void(Component* sender, CloseAction& action)> OnClose;
    std::function<void(Component* sender, bool& canClose)> OnCloseQuery;
    std::function<bool(KeyCode key, ShiftState shift)> OnShortCut;

    // Called by the application when the form becomes or stops being the active one.
    virtual void activate();
    virtual void deactivate();

protected:
    virtual void doCreate();
    virtual void doShow();
    virtual void doHide();
    virtual void doClose(CloseAction& action);
    // Runs after the active control changed.
    virtual void activeChanged();
    void componentRemoved(Component* c) override;
    Component* ownerForChildren() override { return this; }
    // Freed by its owner or free(): marked as going and OnDestroy run while
    // the whole form (its subclass too) still exists.
    void prepareDestroy() override;

private:
    void forgetControl(Control* c);
    // OnDestroy, once.
    void runDestroyHandler();
    // 0: the key went through, 1: a handler cleared it, 2: a shortcut or dialog key took it.
    int dispatchKeyDownEx(KeyCode key, ShiftState shift);
    bool dispatchKeyPressTo(Control* target, char32_t ch);
    // The control under a point of the client area, and the point in its coordinates.
    Control* mouseTarget(int x, int y, Point& local);
    friend class Control;

    Control* activeControl_ = nullptr;
    bool keyPreview_ = false;
    bool takesInputWhileWaiting_ = false;
    ModalResult modalResult_ = mr::None;
    bool modal_ = false;
    bool created_ = false;
    bool destroyHandled_ = false;
    bool shownOnce_ = false;
    bool released_ = false;
    FormStyle formStyle_ = FormStyle::Normal;
    int alphaBlendValue_ = 255;
    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    FormPosition position_ = FormPosition::Designed;
    bool keptPlace_ = false;
    WindowState windowState_ = WindowState::Normal;
    unsigned borderIcons_ = border_icon::All;
    Watch<MainMenu> menu_;
};

// Frees a form the way an owner does: its destroy handlers run while the
// whole object, subclass members included, still exists.
struct FreeForm {
    void operator()(Form* f) const noexcept {
        if (f) f->free();
    }
};
template <class F>
using FormPtr = std::unique_ptr<F, FreeForm>;

// Makes a form and runs its creation handlers, for forms made outside the
// application's createForm:
//     auto form = makeForm<TfrmInfo>(nullptr);
template <class F, class... Args>
FormPtr<F> makeForm(Args&&... args) {
    FormPtr<F> f(new F(std::forward<Args>(args)...));
    f->created();
    return f;
}

} // namespace qx::ui
