/*
 * Runs a form's life, focus and input. show, hide, close and showModal change the visibility and
 * tell the presenter and the application; release only posts the deletion. setActiveControl and
 * show move the focus through setFocusedControl, which runs the exit and enter steps. A key passes
 * through short cuts, then dialog keys, then the form's preview, then the focused control, and a
 * handler ends its way by setting it to 0. Handlers may move the focus or destroy controls at any
 * of these steps, so pointers are watched or read again after them.
 */
#include "platform/ui/Form.h"

#include "platform/ui/HelpContext.h"

#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/NativeInputPause.h"
#include "platform/ui/StdControls.h"

#include <algorithm>

namespace qx::ui {

namespace {

void collectTabOrder(const Control* container, std::vector<Control*>& out) {
    // Children in their tab order, each followed by its own children.
    std::vector<Control*> ordered = container->children();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](Control* a, Control* b) { return a->tabOrder() < b->tabOrder(); });
    for (Control* c : ordered) {
        // A container that cannot have the focus is left out itself, but its children are still
        // collected.
        if (c->canHaveFocus()) out.push_back(c);
        collectTabOrder(c, out);
    }
}

// Walks the tab order as a ring from current and returns the first control that passes the checks,
// or null after one full round.
Control* findNextIn(const Control* container, Control* current, bool forward, bool checkTabStop,
                    bool checkParent) {
    std::vector<Control*> list;
    collectTabOrder(container, list);
    if (list.empty()) return nullptr;
    int n = int(list.size());
    auto it = std::find(list.begin(), list.end(), current);
    // When current is not in the list, the start lies just outside it, so the first step lands on
    // the first control going forward or the last going back.
    int start = it == list.end() ? (forward ? -1 : n) : int(it - list.begin());
    for (int i = 1; i <= n; ++i) {
        // The extra + n keeps the index from going negative: with n = 3 and start 0, one step back
        // gives -1 % 3 = -1, then 2, the last control.
        int idx = ((start + (forward ? i : -i)) % n + n) % n;
        Control* cand = list[idx];
        if (cand == current) continue;
        if (!cand->canFocus()) continue;
        if (checkTabStop && !cand->tabStop()) continue;
        // The list holds nested controls too; this keeps the search among the direct children of
        // container.
        if (checkParent && cand->parent() != container) continue;
        return cand;
    }
    return nullptr;
}

} // namespace

Form::Form(Component* owner) : Control(owner) {
    visible_ = false;
    setBounds(0, 0, 400, 300);
    app().formCreated(this);
    defineProperty("ActiveControl",
                   [this] { return Variant(activeControl_ ? activeControl_->name() : std::string()); },
                   [this](const Variant& v) {
                       // A name that finds no control leaves the active control as it is.
                       if (Control* c = findControl(v.asString())) setActiveControl(c);
                   });
    defineProperty("KeyPreview", [this] { return Variant(keyPreview_); },
                   [this](const Variant& v) { keyPreview_ = v.asBoolOr(); });
    defineProperty("HelpContext", [this] { return Variant(helpContext(*this)); },
                   [this](const Variant& v) { setHelpContext(*this, int(v.asIntOr())); });
    defineProperty("ModalResult", [this] { return Variant(modalResult_); },
                   [this](const Variant& v) { setModalResult(ModalResult(v.asIntOr())); });
    defineProperty("BorderStyle", [this] { return Variant(int(borderStyle_)); },
                   [this](const Variant& v) { setBorderStyle(BorderStyle(v.asIntOr())); });
    defineProperty("FormStyle", [this] { return Variant(int(formStyle_)); },
                   [this](const Variant& v) { setFormStyle(FormStyle(v.asIntOr())); });
    defineProperty("Position", [this] { return Variant(int(position_)); },
                   [this](const Variant& v) { setPosition(FormPosition(v.asIntOr())); });
    defineProperty("WindowState", [this] { return Variant(int(windowState_)); },
                   [this](const Variant& v) { setWindowState(WindowState(v.asIntOr())); });
    defineProperty("BorderIcons", [this] { return Variant(borderIcons_); },
                   [this](const Variant& v) { setBorderIcons(unsigned(v.asIntOr())); });
    defineProperty("ClientWidth", [this] { return Variant(width()); },
                   [this](const Variant& v) { setClientSize(int(v.asIntOr()), height()); });
    defineProperty("ClientHeight", [this] { return Variant(height()); },
                   [this](const Variant& v) { setClientSize(width(), int(v.asIntOr())); });
}

// Called by both prepareDestroy and the destructor. The flag is set before the handler runs, so
// OnDestroy runs once even if it leads back here.
void Form::runDestroyHandler() {
    if (destroyHandled_) return;
    destroyHandled_ = true;
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            // The form is being destroyed: a failing handler cannot keep it.
        }
    }
}

// Running OnDestroy here lets it see the whole object; by the time ~Form runs, the parts of a
// derived form are already gone.
void Form::prepareDestroy() {
    beginDestroy();
    runDestroyHandler();
    Control::prepareDestroy();
}

Form::~Form() {
    // Marked first: what its components do as they go (a menu letting go
    // of its tool bar) sees a form being destroyed.
    beginDestroy();
    runDestroyHandler();
    // The presenter is told directly instead of through hide(), so OnHide does not run for a form
    // being destroyed.
    if (visible_) {
        visible_ = false;
        if (auto* p = app().presenter()) p->formHidden(*this);
    }
    // The window and its widgets go while the controls on it are whole.
    if (auto* p = app().presenter()) p->controlDestroyed(*this);
    // Cleared before the components are freed, so nothing that runs meanwhile finds a pointer to a
    // control already gone.
    activeControl_ = nullptr;
    freeComponents();
    app().formDestroyed(this);
}

// The flag is set before OnCreate runs, so a handler that calls show() does not start creation
// again.
void Form::created() {
    if (created_) return;
    created_ = true;
    doCreate();
}

void Form::doCreate() {
    if (OnCreate) OnCreate(this);
}

// Returns whether c holds the focus afterwards. A hidden form accepts a control that cannot take
// the focus now, because show() checks it again and picks another if needed.
bool Form::setActiveControl(Control* c) {
    if (c == activeControl_) return true;
    if (c && c->form() != this) throw UiError("The control is not on this form");
    if (c && visible_ && !c->canFocus())
        throw UiError("Cannot focus a disabled or invisible control " + c->name());
    if (!visible_) {
        // A hidden form only remembers its choice; the focus moves when it is shown.
        activeControl_ = c;
        return true;
    }
    return setFocusedControl(c);
}

bool Form::setFocusedControl(Control* c) {
    Control* old = activeControl_;
    if (old) {
        // The old control is still the active one while its exit runs, so an exception from there
        // stops the move before the focus changes.
        old->doExit();
        // The exit handler may have moved the focus itself (a refused value
        // takes it back to its field). One that only let go of it (the
        // field hid itself as it was left, as a grid's cell editor does)
        // leaves it to go where it was going.
        if (activeControl_ != old && activeControl_) return activeControl_ == c;
        // The exit may also have disabled or hidden the control the focus was going to; then the
        // form is left without a focus.
        if (!activeControl_ && c && !c->canFocus()) return false;
    }
    activeControl_ = c;
    if (auto* p = app().presenter()) p->focusChanged(*this, c);
    if (c) c->doEnter();
    activeChanged();
    // Compared again because the enter handler or activeChanged may have moved the focus on.
    return activeControl_ == c;
}

void Form::activeChanged() {}

void Form::forgetControl(Control* c) {
    // Walks up from the focused control, so forgetting a container also drops a focus somewhere
    // inside it. No exit handler runs.
    for (Control* a = activeControl_; a; a = a->parent())
        if (a == c) {
            activeControl_ = nullptr;
            return;
        }
}

void Form::componentRemoved(Component* c) {
    if (c == activeControl_) activeControl_ = nullptr;
}

void Form::setModalResult(ModalResult r) { modalResult_ = r; }

void Form::setWindowState(WindowState s) {
    if (s == windowState_) return;
    windowState_ = s;
    changed(Change::State);
}

void Form::setMenu(MainMenu* m) {
    menu_ = m;
    changed(Change::Structure);
}

bool Form::active() const { return app().activeForm() == this; }

void Form::show() {
    if (!created_) created();
    if (visible_) {
        app().setActiveForm(this);
        return;
    }
    visible_ = true;
    changed(Change::Visible);
    doShow();
    if (auto* p = app().presenter()) p->formShown(*this);
    app().setActiveForm(this);
    // Read only after OnShow and the presenter have run, so a control chosen there counts. One
    // that cannot take the focus gives way to the first tab stop.
    Control* target = activeControl_;
    if (!target || !target->canFocus()) target = findNextControl(nullptr, true, true);
    // Cleared so that setFocusedControl enters the target without first running an exit for the
    // remembered control. The visible_ test covers a form that a handler has hidden again.
    activeControl_ = nullptr;
    if (target && visible_) setFocusedControl(target);
}

void Form::hide() {
    if (!visible_) return;
    visible_ = false;
    changed(Change::Visible);
    doHide();
    if (auto* p = app().presenter()) p->formHidden(*this);
    if (app().activeForm() == this) {
        Form* next = nullptr;
        // The loop does not stop at the first match: the last other visible form in the list
        // becomes active, or none.
        for (Form* f : app().forms())
            if (f != this && f->visible()) next = f;
        app().setActiveForm(next);
    }
}

void Form::doShow() {
    if (OnShow) OnShow(this);
}

void Form::doHide() {
    if (OnHide) OnHide(this);
}

void Form::doClose(CloseAction& action) {
    if (OnClose) OnClose(this, action);
}

bool Form::closeQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

// Shows the form, runs the application's modal loop and returns the result. The form must be
// hidden at the start and is hidden again at the end, also when the loop throws.
ModalResult Form::showModal() {
    if (visible_ || modal_) throw UiError("Cannot make a visible window modal: " + name());
    modalResult_ = mr::None;
    modal_ = true;
    Watch<Form> self(this);
    try {
        show();
        // Lives only inside the try block, so it ends before the form is hidden on either way out.
        NativeInputPause ownKeys;
        app().runModal(*this);
    } catch (...) {
        // The form may have been destroyed before the exception arrived here; its members are
        // touched only if it still exists.
        if (self) {
            modal_ = false;
            hide();
        }
        throw;
    }
    modal_ = false;
    // Copied before hide(), since an OnHide handler could change the member.
    ModalResult r = modalResult_;
    hide();
    return r;
}

// Decides whether a modal form may end. A refusal, from OnCloseQuery or by OnClose setting None,
// resets the result and returns False. Hiding is left to showModal.
bool Form::closeModal() {
    CloseAction action = CloseAction::None;
    if (closeQuery()) {
        action = CloseAction::Hide;
        doClose(action);
    }
    if (action == CloseAction::None) {
        modalResult_ = mr::None;
        return false;
    }
    if (action == CloseAction::Free) release();
    return true;
}

void Form::close() {
    // A modal form only gets its result here; OnCloseQuery and OnClose are run by closeModal, so
    // they are not asked twice.
    if (modal_) {
        setModalResult(mr::Cancel);
        return;
    }
    if (!closeQuery()) return;
    CloseAction action = CloseAction::Hide;
    doClose(action);
    // Closing the main form ends the program's loop.
    if (app().mainForm() == this && (action == CloseAction::Hide || action == CloseAction::Free)) {
        // The main form is only hidden, even when the action is Free; release() is not called on
        // this path.
        hide();
        app().terminate();
        return;
    }
    switch (action) {
    case CloseAction::Hide: hide(); break;
    case CloseAction::Free: hide(); release(); break;
    case CloseAction::None:
    case CloseAction::Minimize: break;
    }
}

// The deletion is posted so that a handler of this form can finish before the object goes. The
// watch makes the posted call do nothing if the form was destroyed earlier, for example after a
// second release().
void Form::release() {
    released_ = true;
    Watch<Form> self(this);
    app().post([self] {
        if (Form* f = self.get()) f->free();
    });
}

void Form::activate() {
    if (OnActivate) OnActivate(this);
}

void Form::deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

std::vector<Control*> Form::tabOrderList() const {
    std::vector<Control*> list;
    collectTabOrder(this, list);
    return list;
}

Control* Form::findNextControl(Control* current, bool forward, bool checkTabStop) const {
    return findNextIn(this, current, forward, checkTabStop, false);
}

void Form::selectNext(Control* current, bool forward, bool checkTabStop) {
    if (Control* c = findNextControl(current, forward, checkTabStop)) setActiveControl(c);
}

// The first taker wins: OnShortCut, then the popup menus from the focused control up through its
// parents, then the main menu.
bool Form::isShortCut(KeyCode key, ShiftState shift) {
    if (OnShortCut && OnShortCut(key, shift)) return true;
    ShortCut sc = makeShortCut(key, shift::keys(shift));
    for (Control* c = activeControl_; c; c = c->parent())
        if (PopupMenu* m = c->popupMenu(); m && m->dispatchShortCut(sc)) return true;
    // Without a focused control the walk above never starts, so the form's own popup menu is asked
    // here.
    if (activeControl_ == nullptr)
        if (PopupMenu* m = popupMenu(); m && m->dispatchShortCut(sc)) return true;
    if (MainMenu* m = menu(); m && m->dispatchShortCut(sc)) return true;
    return false;
}

// Returns False for a key it has no use for, which then goes on to the key handlers. Tab counts as
// used even when there is no other control to go to.
bool Form::dialogKey(KeyCode key, ShiftState shift) {
    ShiftState m = shift::keys(shift);
    switch (key) {
    case vk::Tab:
        if (m & (shift::Alt | shift::Ctrl)) return false;
        selectNext(activeControl_, !(m & shift::Shift), true);
        return true;
    case vk::Left:
    case vk::Right:
    case vk::Up:
    case vk::Down:
        if (m & shift::Alt) return false;
        if (activeControl_ && activeControl_->parent()) {
            // Arrows move among the children of the same parent and ignore the tab stop setting,
            // so they also reach controls that Tab skips.
            if (Control* c = findNextIn(activeControl_->parent(), activeControl_,
                                        key == vk::Right || key == vk::Down, false, true))
                setActiveControl(c);
            return true;
        }
        return false;
    case vk::Return: {
        if (m != shift::None) return false;
        // A focused button takes Enter itself; otherwise the first default button that can take
        // the focus is clicked.
        Button* target = dynamic_cast<Button*>(activeControl_);
        if (!target) {
            for (Component* c : components())
                if (auto* b = dynamic_cast<Button*>(c); b && b->isDefault() && b->canFocus()) {
                    target = b;
                    break;
                }
        }
        if (target && target->canFocus()) {
            target->click();
            return true;
        }
        return false;
    }
    case vk::Escape: {
        if (m != shift::None) return false;
        for (Component* c : components())
            if (auto* b = dynamic_cast<Button*>(c); b && b->isCancel() && b->canFocus()) {
                b->click();
                return true;
            }
        return false;
    }
    default: return false;
    }
}

namespace {
bool isDialogKeyCode(KeyCode k) {
    return k == vk::Tab || k == vk::Return || k == vk::Escape || k == vk::Left || k == vk::Right ||
           k == vk::Up || k == vk::Down;
}
} // namespace

// Returns 0 when nobody used the key, 1 when a handler set it to 0, and 2 when a short cut or
// dialog key took it. pressKey relies on the difference: only 2 suppresses the typed character.
int Form::dispatchKeyDownEx(KeyCode key, ShiftState shift) {
    Watch<Control> target(activeControl_);
    if (isShortCut(key, shift)) return 2;
    // A control can keep a dialog key for itself through wantsKey, as an editor does with the
    // arrows that move its caret.
    if (isDialogKeyCode(key) && !(activeControl_ && activeControl_->wantsKey(key, shift)))
        if (dialogKey(key, shift)) return 2;
    // The key goes on to the control that had the focus when it was pressed,
    // even when a dialog-key handler has moved the focus meanwhile.
    Control* t = target.get();
    if (keyPreview_ || !t) {
        keyDown(key, shift);
        if (key == 0) return 1;
    }
    // Read again because the form's handler may have destroyed the control. The test against this
    // keeps the form from getting the same key twice.
    t = target.get();
    if (t && t != this) {
        t->keyDown(key, shift);
        if (key == 0) return 1;
    }
    // F1 that nobody used asks for the window's help.
    if (key == vk::F1 && shift::keys(shift) == 0 && callHelpContext(helpContext(*this))) return 1;
    return 0;
}

bool Form::dispatchKeyDown(KeyCode key, ShiftState shift) { return dispatchKeyDownEx(key, shift) != 0; }

bool Form::dispatchKeyPress(char32_t ch) { return dispatchKeyPressTo(activeControl_, ch); }

bool Form::dispatchKeyPressTo(Control* control, char32_t ch) {
    Watch<Control> target(control);
    if (keyPreview_ || !target) {
        keyPress(ch);
        if (ch == 0) return true;
    }
    if (Control* t = target.get(); t && t != this) {
        t->keyPress(ch);
        if (ch == 0) return true;
    }
    return false;
}

void Form::dispatchKeyUp(KeyCode key, ShiftState shift) {
    // Taken afresh, so the key up goes to the control focused now, which may not be the one that
    // got the key down.
    Watch<Control> target(activeControl_);
    if (keyPreview_ || !target) {
        keyUp(key, shift);
        if (key == 0) return;
    }
    if (Control* t = target.get(); t && t != this) t->keyUp(key, shift);
}

void Form::pressKey(KeyCode key, ShiftState shift) { pressKey(key, shift, keyToChar(key, shift)); }

// Plays a whole key stroke: down, character, up. A key of 0 sends only the character.
void Form::pressKey(KeyCode key, ShiftState shift, char32_t typed) {
    Watch<Control> target(activeControl_);
    int outcome = key ? dispatchKeyDownEx(key, shift) : 0;
    if (outcome != 2 && typed) {
        Control* t = target.get();
        // The character belongs to the control focused before the key down, even if the focus has
        // moved since; the current one gets it only if that control is gone.
        dispatchKeyPressTo(t ? t : activeControl_, typed);
    }
    if (key) dispatchKeyUp(key, shift);
}

Control* Form::mouseTarget(int x, int y, Point& local) {
    Control* hit = controlAt(x, y);
    if (!hit) hit = this;
    Point screen = clientToScreen({x, y});
    // Converted through screen coordinates, so the point is right however deeply the hit control
    // is nested.
    local = hit->screenToClient(screen);
    return hit;
}

void Form::mouseDownAt(int x, int y, MouseButton button, ShiftState shift) {
    Point local;
    Control* c = mouseTarget(x, y, local);
    app().mouseDown(c, button, shift, local, clientToScreen({x, y}));
}

void Form::mouseMoveTo(int x, int y, ShiftState shift) {
    Point local;
    Control* c = mouseTarget(x, y, local);
    app().mouseMove(c, shift, local, clientToScreen({x, y}));
}

void Form::mouseUpAt(int x, int y, MouseButton button, ShiftState shift) {
    Point local;
    Control* c = mouseTarget(x, y, local);
    app().mouseUp(c, button, shift, local, clientToScreen({x, y}));
}

void Form::clickAt(int x, int y, ShiftState shift) {
    mouseDownAt(x, y, MouseButton::Left, shift);
    mouseUpAt(x, y, MouseButton::Left, shift);
}

// Sends a complete click first, then a second press marked as double, then its release. The target
// is looked up anew each time, as the first click may have changed what lies there.
void Form::dblClickAt(int x, int y, ShiftState shift) {
    clickAt(x, y, shift);
    Point local;
    Control* c = mouseTarget(x, y, local);
    app().mouseDown(c, MouseButton::Left, shift, local, clientToScreen({x, y}), true);
    mouseUpAt(x, y, MouseButton::Left, shift);
}

bool Form::wheelAt(int x, int y, int wheelDelta, ShiftState shift) {
    Point local;
    Control* c = mouseTarget(x, y, local);
    return app().mouseWheel(c, shift, wheelDelta, local, clientToScreen({x, y}));
}

void Form::dragMouse(Point from, Point to, ShiftState shift) {
    mouseDownAt(from.x, from.y, MouseButton::Left, shift);
    constexpr int steps = 4;
    for (int i = 1; i <= steps; ++i)
        mouseMoveTo(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps,
                    shift | shift::LeftButton);
    mouseUpAt(to.x, to.y, MouseButton::Left, shift);
}

void Form::typeText(std::string_view utf8) {
    // Sends characters only, without key down or key up, so short cuts and dialog keys do not act.
    // Each goes to the control focused at that moment.
    for (char32_t cp : toCodePoints(utf8)) dispatchKeyPress(cp);
}

} // namespace qx::ui
