/*
 * Runs the one application object: it queues posted work, fires timers, routes mouse input and
 * drags, and gets answers to modal forms and message boxes from a screen or from queued scripts.
 * Work posted by other threads waits in a locked inbox until the message loop moves it behind the
 * main queue and runs it, due timers coming last. Modal questions branch on the mode and the
 * presenter: with both set for the screen a person answers, otherwise the responder's queues are
 * tried first, then the unattended defaults, then an error. Handlers called from here may free
 * controls, run the loop again or start another drag, so state is updated before many of these
 * calls and objects are watched across them.
 */
#include "platform/ui/Application.h"

#include <utility>

#include "platform/ui/Components.h"
#include "platform/ui/StdControls.h"

#include <algorithm>
#include <cstdlib>

namespace qx::ui {

// --- Responder ---------------------------------------------------------------

Responder::Script& Responder::Script::key(KeyCode k, ShiftState s) {
    Step st;
    st.key = k;
    st.shift = s;
    steps.push_back(std::move(st));
    return *this;
}

// An empty text makes a step that sends no input, yet the posted work and due timers still run
// after it.
Responder::Script& Responder::Script::type(std::string text) {
    Step st;
    st.text = std::move(text);
    steps.push_back(std::move(st));
    return *this;
}

// The function wins over text and key when a step is played, so each step does one kind of thing.
// It receives the form while that is still alive.
Responder::Script& Responder::Script::action(std::function<void(Form&)> fn) {
    Step st;
    st.fn = std::move(fn);
    steps.push_back(std::move(st));
    return *this;
}

// A second call replaces the first result. It is applied only when the steps have run and the form
// is still open.
Responder::Script& Responder::Script::result(ModalResult r) {
    finalResult = r;
    return *this;
}

// An answer holds either a result or a caption; the empty optional is what tells the caption kind
// apart, so a result of 0 is a real answer.
void Responder::answerBox(int result) { boxAnswers_.push_back({result, {}}); }

void Responder::answerBoxWith(std::string caption) { boxAnswers_.push_back({std::nullopt, std::move(caption)}); }

// The returned reference points into the queue. Adding more scripts at the end leaves it valid,
// but playing one erases an entry, so finish the chain before a form is shown.
Responder::Script& Responder::whenShown(std::string formName) {
    scripts_.emplace_back();
    scripts_.back().formName = std::move(formName);
    return scripts_.back();
}

void Responder::clear() {
    boxAnswers_.clear();
    scripts_.clear();
    log_.clear();
}

// --- Application -------------------------------------------------------------

Application& Application::instance() {
    static Application* the = new Application();  // lives to the end of the process
    return *the;
}

Application::Application() : Component(nullptr) { setName("Application"); }

void Application::formCreated(Form* f) { forms_.push_back(f); }

// Drops both plain pointers to the form, which would otherwise dangle. The main form is held by a
// watch and needs no clearing here.
void Application::formDestroyed(Form* f) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
    if (activeForm_ == f) activeForm_ = nullptr;
}

std::vector<Form*> Application::openForms() const {
    std::vector<Form*> open;
    for (Form* f : forms_)
        if (f->visible()) open.push_back(f);
    return open;
}

Form* Application::findForm(std::string_view name) const {
    // A form of the name that is still staying comes before one released and
    // waiting to be freed.
    Form* leaving = nullptr;
    for (Form* f : forms_)
        if (sameName(f->name(), name)) {
            // A form that stays ends the search at once; a leaving one is only remembered, the
            // earliest created first, and is returned when no other has the name.
            if (!f->leaving()) return f;
            if (!leaving) leaving = f;
        }
    return leaving;
}

void Application::setActiveForm(Form* f) {
    if (f == activeForm_) return;
    Form* old = activeForm_;
    // The new form is recorded before the old one hears of it, so a deactivate handler already
    // sees the new state. That handler may activate a third form or free this one; the check below
    // then skips the activation.
    activeForm_ = f;
    if (old) old->deactivate();
    if (f && activeForm_ == f) f->activate();
}

void Application::post(std::function<void()> fn) { posted_.push_back({std::move(fn)}); }

void Application::postFromThread(std::function<void()> fn) {
    {
        std::lock_guard guard(inboxLock_);
        // Only the inbox is touched here, since the main queue has no lock and belongs to the main
        // thread.
        inbox_.push_back(std::move(fn));
    }
    // The wake-up comes after the lock is released, so the woken loop need not wait for it. With
    // no presenter the work stays in the inbox until the next dispatch.
    if (Presenter* p = wakeTarget_.load()) p->wakeFromThread();
}

void Application::postMessage(Control* target, int id, int64_t wParam, int64_t lParam) {
    // The watch keeps no control alive; it yields null once the target is gone, and the message
    // then does nothing.
    Watch<Control> w(target);
    post([w, id, wParam, lParam] {
        if (Control* c = w.get()) c->perform(id, wParam, lParam);
    });
}

void Application::processMessages() {
    if (presenter_) presenter_->processEvents();
    dispatchPosted();
}

bool Application::pollStopRequest() {
    // The presenter is asked before the flag is looked at. Were the flag tested first, a set flag
    // would skip this call and leave the Esc press to be reported by the next one.
    const bool escape = presenter_ && presenter_->pollStopRequest();
    // Reading the flag also clears it, so one request stops one piece of work.
    return std::exchange(stopRequested_, false) || escape;
}

void Application::dispatchPosted() {
    // The message loop is free: no work waits that a stop request was for.
    stopRequested_ = false;
    // Work posted while this runs waits for the next round, so a handler that
    // posts itself again cannot keep the loop here forever.
    {
        // The lock covers only the move to the main queue. The functions run after it is released,
        // because one that posts through the inbox again would otherwise block on a lock its own
        // thread holds.
        std::lock_guard guard(inboxLock_);
        for (auto& fn : inbox_) posted_.push_back({std::move(fn)});
        inbox_.clear();
    }
    size_t n = posted_.size();
    // The count fixes this round: with 3 entries queued, a fourth posted by the first waits. The
    // empty test is needed as well, because a handler may run the loop itself and use up the
    // entries counted here.
    for (size_t i = 0; i < n && !posted_.empty(); ++i) {
        auto fn = std::move(posted_.front().fn);
        // The entry leaves the queue before it runs, so a nested loop cannot run it a second time.
        posted_.pop_front();
        if (fn) fn();
    }
    fireDueTimers();
}

int64_t Application::nowMs() const {
    if (manualClock_) return manualNow_;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Application::useManualClock(bool on) {
    // Switching on starts the manual time at 0; switching on again keeps the time reached.
    if (on && !manualClock_) manualNow_ = 0;
    manualClock_ = on;
    // Due times taken from one clock mean nothing on the other, so every listed timer is
    // restarted.
    for (Timer* t : timers_) t->restart();
}

void Application::advanceClock(int64_t ms) {
    if (!manualClock_) useManualClock(true);
    int64_t target = manualNow_ + ms;
    // Step through every due moment so a timer fires as often as its interval says.
    for (;;) {
        // Each round stops at the earliest due moment, or at the target when none comes before it.
        // From 0 with 250 to go and a timer due at 100, the first stop is 100; the due times are
        // then read afresh, since firing may change them.
        int64_t next = target;
        for (Timer* t : timers_)
            if (t->active()) next = std::min(next, t->dueAt());
        if (next > target) break;
        // An overdue timer has a due time before the present; the maximum keeps the clock from
        // running backwards.
        manualNow_ = std::max(manualNow_, next);
        fireDueTimers();
        if (next == target) break;
    }
    manualNow_ = target;
}

void Application::fireDueTimers() {
    int64_t now = nowMs();
    // The due timers are gathered first because a handler may create or free timers and so change
    // the list being walked. Before each fire the timer is checked again: an earlier handler may
    // have freed, stopped or postponed it.
    std::vector<Watch<Timer>> due;
    for (Timer* t : timers_)
        if (t->active() && t->dueAt() <= now) due.emplace_back(t);
    for (auto& w : due)
        if (Timer* t = w.get(); t && t->active() && t->dueAt() <= now) t->fire();
}

void Application::timerChanged(Timer* t) {
    // A timer may report many changes but is listed once; a stopped one stays listed until it is
    // destroyed, and the active test passes over it.
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) timers_.push_back(t);
}

void Application::timerDestroyed(Timer* t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

void Application::setPresenter(Presenter* p) {
    presenter_ = p;
    // Other threads read this atomic copy, while the plain pointer is for the main thread.
    wakeTarget_.store(p);
    // Setting a presenter switches to the screen mode. Removing it falls back to scripted answers
    // only from the screen mode, so an unattended run stays unattended.
    if (p) mode_ = InteractionMode::Screen;
    else if (mode_ == InteractionMode::Screen) mode_ = InteractionMode::Scripted;
}

int Application::scaleByDpi(int pixels) const {
    // Exact rounding of pixels * ppi / 96, a half going to the even neighbour.
    int64_t num = int64_t(pixels) * screen_.pixelsPerInch;
    int64_t q = num / 96, r = num % 96;
    // Division truncates toward zero, so a negative remainder is turned into a positive one and
    // the quotient lowered by one; the rounding below then works alike for both signs.
    if (r < 0) { r += 96; --q; }
    // At 144 dots per inch, 3 pixels give 432 / 96 = 4 remainder 48, a half with an even quotient,
    // so 4. 5 pixels give 7 remainder 48, an odd quotient, so 8.
    if (r * 2 > 96 || (r * 2 == 96 && (q & 1))) ++q;
    return int(q);
}

void Application::writeProtocol(const std::string& line) {
    if (protocol_) protocol_(line);
}

void Application::handleException(std::exception_ptr e) {
    if (OnException) {
        OnException(e);
        return;
    }
    // Rethrowing is the way to reach the text inside the pointer, which must hold an exception.
    // What does not derive from std::exception has no text to read.
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        writeProtocol(ex.what());
    } catch (...) {
        writeProtocol("unknown error");
    }
}

// Without a screen the loop ends as soon as the main queue is empty, so a waiting timer alone does
// not keep it going. Work that posts itself again does, until terminate is called.
void Application::run() {
    terminated_ = false;
    if (presenter_ && mode_ == InteractionMode::Screen) {
        if (Form* f = mainForm(); f && !f->visible()) f->show();
        presenter_->runMainLoop();
        return;
    }
    while (!terminated_ && !posted_.empty()) processMessages();
}

void Application::terminate() {
    terminated_ = true;
    if (presenter_) presenter_->quitMainLoop();
}

void Application::runModal(Form& form) {
    if (mode_ == InteractionMode::Screen && presenter_) {
        presenter_->runModal(form);
        return;
    }
    answerModalHeadless(form);
}

namespace {

// The button that answers a form nobody sees: the focused button (a general
// dialog focuses its default one), else the form's default button.
Button* defaultButtonOf(Form& form) {
    // Both searches require a button that can take the focus, so a disabled default does not
    // count. The second looks through the form's own component list and takes the first match.
    if (auto* b = dynamic_cast<Button*>(form.activeControl()); b && b->canFocus()) return b;
    for (Component* c : form.components())
        if (auto* b = dynamic_cast<Button*>(c); b && b->isDefault() && b->canFocus()) return b;
    return nullptr;
}

std::string formLabel(const Form& form) {
    std::string label = form.name().empty() ? form.className() : form.name();
    if (!form.caption().empty()) label += " \"" + form.caption() + "\"";
    return label;
}

} // namespace

// Plays the first matching script, in any headless mode, before the unattended default is
// considered. The form may be freed by any step or handler, so it is reached through the watch
// after each of them.
void Application::answerModalHeadless(Form& form) {
    Watch<Form> self(&form);
    responder_.log_.push_back(form.name().empty() ? form.className() : form.name());
    // Closes the form once it has a result; False while it stays open.
    auto settled = [&]() -> bool {
        Form* f = self.get();
        if (!f) return true;
        if (f->modalResult() == mr::None) return false;
        // A form may refuse to close although it has a result. That counts as not settled, and a
        // script goes on with its next step.
        return f->closeModal();
    };
    auto& scripts = responder_.scripts_;
    auto it = std::find_if(scripts.begin(), scripts.end(), [&](const Responder::Script& s) {
        return s.formName == "*" || sameName(s.formName, form.name()) || sameName(s.formName, form.className());
    });
    if (it != scripts.end()) {
        // The script is taken out of the queue before its steps run. A step may open another modal
        // form, which searches the same queue and must not find this script again or upset the
        // iterator.
        Responder::Script script = std::move(*it);
        scripts.erase(it);
        for (auto& step : script.steps) {
            Form* f = self.get();
            if (!f) return;
            if (step.fn) step.fn(*f);
            else if (!step.text.empty()) f->typeText(step.text);
            else if (step.key) f->pressKey(step.key, step.shift);
            // Work the step posted runs before the result is examined, so a close that a handler
            // postponed still counts for this step.
            processMessages();
            if (settled()) return;
        }
        if (script.finalResult) {
            if (Form* f = self.get()) {
                f->setModalResult(*script.finalResult);
                if (settled()) return;
                throw UnansweredError("Form " + formLabel(*f) + " refused to close with the queued result");
            }
            return;
        }
        if (Form* f = self.get())
            throw UnansweredError("Form " + formLabel(*f) + " is still open after its queued steps");
        return;
    }
    if (mode_ == InteractionMode::Unattended) {
        Button* b = defaultButtonOf(form);
        // The person reading the protocol knows the window by its caption.
        const std::string window = form.caption().empty() ? formLabel(form) : "Окно \"" + form.caption() + "\"";
        writeProtocol(window + (b ? ": [" + b->caption() + "]" : std::string(": закрыто без ответа")));
        if (b) b->click();  // its handler may set the result or close the form
        Form* f = self.get();
        if (!f) return;
        // A result set by the click handler comes first, then the button's own, then Cancel when
        // there is no button or it carries none.
        if (f->modalResult() == mr::None) f->setModalResult(b && b->modalResult() != mr::None ? b->modalResult() : mr::Cancel);
        // The result is kept before the close is tried, so that the same one can be put back if
        // the form refuses.
        ModalResult r = f->modalResult();
        if (settled()) return;
        // A form that refuses its default answer is closed anyway: nobody can answer it.
        if (Form* g = self.get()) g->setModalResult(r);
        return;
    }
    throw UnansweredError("Form " + formLabel(form) + " was shown modally and no answer was queued");
}

int Application::messageBox(const MessageBoxRequest& request) {
    if (mode_ == InteractionMode::Screen && presenter_) {
        // The hook replaces only the box on the screen; headless runs do not call it.
        if (OnShowBox) return OnShowBox(request);
        return showBoxOnScreen(request);
    }
    return answerBoxHeadless(request);
}

// A queued answer comes before the unattended default. The question is logged first, so the log
// also holds questions that end in an error.
int Application::answerBoxHeadless(const MessageBoxRequest& request) {
    std::string line = request.caption.empty() ? request.text : request.caption + ": " + request.text;
    responder_.log_.push_back(line);
    auto& answers = responder_.boxAnswers_;
    if (!answers.empty()) {
        Responder::BoxAnswer a = answers.front();
        // The answer is used up even when its caption matches no button and an error follows, so
        // the next box gets the next answer.
        answers.pop_front();
        if (a.result) return *a.result;
        for (const auto& b : request.buttons)
            if (b.caption == a.caption) return b.result;
        throw UnansweredError("The box \"" + line + "\" has no button \"" + a.caption + "\"");
    }
    if (mode_ == InteractionMode::Unattended) {
        // A default index outside the button list means the box counts as closed without a button,
        // and the protocol line then names none. With a valid one it reads like "Save: Overwrite?
        // [Yes]".
        int r = request.closedResult;
        std::string answer;
        if (request.defaultButton >= 0 && request.defaultButton < int(request.buttons.size())) {
            r = request.buttons[request.defaultButton].result;
            answer = request.buttons[request.defaultButton].caption;
        }
        writeProtocol(answer.empty() ? line : line + " [" + answer + "]");
        return r;
    }
    throw UnansweredError("Message box with no queued answer: " + line);
}

int Application::showBoxOnScreen(const MessageBoxRequest& request) {
    auto box = makeForm<Form>(nullptr);
    box->setName("MessageBox");
    box->setCaption(request.caption);
    box->setBorderStyle(BorderStyle::Dialog);
    box->setPosition(FormPosition::ScreenCenter);
    box->setKeyPreview(true);
    int n = int(request.buttons.size());
    // Buttons are 90 wide with 15 between them, so n of them span n * 105 - 15. Two span 195 in
    // the minimum width of 345 and start at 75; four span 405 in a width of 450 and start at 22.
    int width = std::max(345, n * 105 + 30);
    auto* label = box->add<Label>("msg");
    label->setWordWrap(true);
    label->setBounds(16, 16, width - 32, 80);
    label->setCaption(request.text);
    // Stays as it is when the window is closed without a button.
    int result = request.closedResult;
    int left = (width - (n * 105 - 15)) / 2;
    Button* focus = nullptr;
    for (int i = 0; i < n; ++i) {
        const auto& button = request.buttons[i];
        auto* b = box->add<Button>("B_" + std::to_string(i + 1));
        b->setCaption(button.caption);
        b->setBounds(left + i * 105, 110, 90, 32);
        b->setCancel(button.isCancel);
        int value = button.result;
        Form* f = box.get();
        // The answer travels through the captured variable, which outlives the modal run below.
        // The form's own result serves only to end that run, so it is Ok whatever the button
        // returns.
        b->OnClick = [&result, value, f](Component*) {
            result = value;
            f->setModalResult(mr::Ok);
        };
        if (i == request.defaultButton) focus = b;
    }
    box->setClientSize(width, 155);
    if (focus) box->setActiveControl(focus);
    box->showModal();
    return result;
}

// --- look and feel, clipboard, pointer ------------------------------------------

void Application::setLookAndFeel(const LookAndFeel& look) {
    if (look == lookAndFeel_) return;
    lookAndFeel_ = look;
    if (presenter_) presenter_->lookAndFeelChanged();
}

std::string Application::clipboardText() const {
    // The program's own copy answers when there is no presenter or it has no clipboard to offer;
    // setting the text therefore stores that copy too.
    if (presenter_)
        if (auto t = presenter_->clipboardText()) return *t;
    return clipboard_;
}

void Application::setClipboardText(const std::string& text) {
    clipboard_ = text;
    if (presenter_) presenter_->setClipboardText(text);
}

void Application::setScreenCursor(Cursor c) {
    if (c == screenCursor_) return;
    screenCursor_ = c;
    if (presenter_) presenter_->screenCursorChanged();
}

Cursor Application::effectiveScreenCursor() const {
    if (drag_) return drag_->accepted() ? drag_->acceptedCursor : cursor::NoDrop;
    return screenCursor_;
}

// --- mouse -----------------------------------------------------------------------

namespace {

ShiftState buttonFlag(MouseButton b) {
    switch (b) {
    case MouseButton::Left: return shift::LeftButton;
    case MouseButton::Right: return shift::RightButton;
    case MouseButton::Middle: return shift::MiddleButton;
    }
    return 0;
}

} // namespace

void Application::setCaptureControl(Control* c) {
    capture_ = c;
    // A capture set by hand is not the press's own, so releasing a mouse button does not end it.
    implicitCapture_ = false;
}

Control* Application::controlAtScreen(Point screen, Point& local) {
    if (presenter_)
        if (Control* c = presenter_->controlAtScreen(screen, local)) return c;
    // The active form lies on top, then the others, the youngest first.
    std::vector<Form*> order;
    if (activeForm_ && activeForm_->visible()) order.push_back(activeForm_);
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        if (*it != activeForm_ && (*it)->visible()) order.push_back(*it);
    for (Form* f : order) {
        Point p = f->screenToClient(screen);
        // A form without a control at the point does not end the search; the forms below it are
        // tried. The local point is written only on a hit.
        if (Control* hit = f->controlAt(p.x, p.y)) {
            local = hit->screenToClient(screen);
            return hit;
        }
    }
    return nullptr;
}

void Application::mouseDown(Control* receiver, MouseButton button, ShiftState shift, Point local, Point screen,
                            bool doubleClick) {
    if (!receiver) return;
    Control* target = receiver;
    // While another control holds the capture it gets the press, with the point recomputed for it
    // because the given one belongs to the receiver.
    if (Control* c = capture_.get(); c && c != receiver) {
        target = c;
        local = c->screenToClient(screen);
    }
    Watch<Control> self(target);
    ShiftState s = shift::keys(shift) | buttonFlag(button) | (doubleClick ? shift::Double : 0);
    // The release after a double click clicks no more.
    press_ = Press{Watch<Control>(doubleClick ? nullptr : target), button, screen};
    // Only a press that finds no capture takes one, and the flag marks it for removal at the
    // release.
    if (!capture_) {
        capture_ = target;
        implicitCapture_ = true;
    }
    if (doubleClick && button == MouseButton::Left) target->dblClick();
    if (Control* t = self.get()) t->mouseDown(button, s, local.x, local.y);
    if (Control* t = self.get(); t && button == MouseButton::Left && !doubleClick && t->dragMode() == DragMode::Automatic &&
                                 !drag_)
        beginPendingDrag(t, 5);
}

void Application::mouseMove(Control* receiver, ShiftState shift, Point local, Point screen) {
    if (pendingDrag_) {
        int dx = screen.x - pendingDrag_->screen.x, dy = screen.y - pendingDrag_->screen.y;
        // Either axis is enough: with a threshold of 5, a move of (5, 0) starts the drag and (4,
        // 4) does not.
        if (std::abs(dx) >= pendingDrag_->threshold || std::abs(dy) >= pendingDrag_->threshold) {
            Watch<Control> source = pendingDrag_->source;
            pendingDrag_.reset();
            if (Control* src = source.get()) beginDrag(src);
        }
    }
    // During a drag the moves go to the control found under the pointer, not to the receiver or
    // the capture, and the hover stays unchanged.
    if (drag_) {
        Point l;
        Control* under = controlAtScreen(screen, l);
        dragOver(under, l, shift);
        return;
    }
    if (!receiver) return;
    if (!capture_ && receiver != hover_.get()) {
        Watch<Control> old = hover_;
        // The new hover is recorded before the old control hears of leaving, and read back
        // afterwards in case that handler freed the new one or changed the hover.
        hover_ = receiver;
        if (Control* o = old.get()) o->mouseLeave();
        if (Control* r = hover_.get()) r->mouseEnter();
    }
    Control* target = receiver;
    if (Control* c = capture_.get(); c && c != receiver) {
        target = c;
        local = c->screenToClient(screen);
    }
    target->mouseMove(shift, local.x, local.y);
}

void Application::mouseUp(Control* receiver, MouseButton button, ShiftState shift, Point local, Point screen,
                          bool nativeClick) {
    // A release before the threshold means there was no drag, and the press may still become a
    // click.
    pendingDrag_.reset();
    if (drag_) {
        press_.reset();
        if (implicitCapture_) {
            capture_ = nullptr;
            implicitCapture_ = false;
        }
        Point l;
        Control* under = controlAtScreen(screen, l);
        endDrag(under, l, shift);
        return;
    }
    Control* target = capture_.get() ? capture_.get() : receiver;
    if (!target) return;
    if (target != receiver) local = target->screenToClient(screen);
    // A click needs the left button pressed and released on the same control, with the release
    // still inside it. A widget that clicks by itself is left out, or its handler would run twice.
    bool click = button == MouseButton::Left && press_ && press_->button == MouseButton::Left &&
                 press_->control.get() == target && target->hitTest(local.x, local.y) && !nativeClick;
    press_.reset();
    // The implicit capture ends before the handlers run, so a form opened by the click does not
    // find the mouse still held.
    if (implicitCapture_) {
        capture_ = nullptr;
        implicitCapture_ = false;
    }
    Watch<Control> self(target);
    ShiftState s = shift::keys(shift) | buttonFlag(button);
    // As the classic controls do: the click first, then the release.
    if (click && target->enabledChain()) target->mouseClick();
    if (Control* t = self.get()) t->mouseUp(button, s, local.x, local.y);
}

bool Application::mouseWheel(Control* receiver, ShiftState shift, int wheelDelta, Point local, Point screen) {
    Control* target = capture_.get() ? capture_.get() : receiver;
    if (!target) return false;
    if (target != receiver) local = target->screenToClient(screen);
    for (Control* c = target; c; c = c->parent()) {
        Watch<Control> self(c);
        Point p = c == target ? local : c->screenToClient(screen);
        if (c->mouseWheel(shift, wheelDelta, p.x, p.y)) return true;
        // A control freed by its own handler has used the event, and its parent can no longer be
        // read from it.
        if (!self) return true;
    }
    return false;
}

// --- drag and drop -------------------------------------------------------------

void Application::beginPendingDrag(Control* source, int threshold) {
    if (!source || drag_) return;
    // Distance is measured from where the button went down; without a press, from the source's top
    // left corner.
    Point at = press_ ? press_->screen : source->clientToScreen({0, 0});
    pendingDrag_ = PendingDrag{Watch<Control>(source), at, threshold};
}

void Application::beginDrag(Control* source, std::unique_ptr<DragObject> object) {
    if (!source || drag_) return;
    pendingDrag_.reset();
    Watch<Control> self(source);
    // The handler may put its own drag object into the pointer; a plain one is made when it leaves
    // it empty. The drag does not start if the handler freed the source.
    source->startDrag(object);
    if (!self) return;
    if (!object) object = std::make_unique<DragObject>(source);
    // A handler's object that names no source gets this one, with its life token, so that the end
    // of the drag can be reported to it.
    if (!object->source()) {
        object->source_ = source;
        object->sourceToken_ = source->lifeToken();
    }
    drag_ = std::move(object);
    if (presenter_) presenter_->screenCursorChanged();
}

void Application::dragOver(Control* target, Point local, ShiftState shift) {
    if (!drag_) return;
    DragObject& d = *drag_;
    d.shift = shift;
    Control* old = d.target();
    if (old && old != target) {
        bool ignored = false;
        Point p = local;
        // The point is in the new target's coordinates, so it goes through the screen into those
        // of the control being left.
        if (target) p = old->screenToClient(target->clientToScreen(local));
        old->dragOver(d, p.x, p.y, DragState::Leave, ignored);
    }
    bool wasAccepted = d.accepted_;
    d.target_ = target;
    d.targetToken_ = target ? target->lifeToken() : std::weak_ptr<void>();
    // Acceptance is asked anew at each move and starts as a refusal, so a target that does not
    // answer gets no drop.
    d.accepted_ = false;
    if (target) {
        bool accept = false;
        target->dragOver(d, local.x, local.y, old == target ? DragState::Move : DragState::Enter, accept);
        // The handler may have ended the drag and freed its object, so the reply is stored only if
        // the same object is still current.
        if (drag_.get() == &d) d.accepted_ = accept;
    }
    if (presenter_ && drag_ && wasAccepted != drag_->accepted_) presenter_->screenCursorChanged();
}

bool Application::endDrag(Control* target, Point local, ShiftState shift) {
    if (!drag_) return false;
    // The target is asked once more at the release point and with the current keys, so the drop
    // rests on its latest answer. This call may itself end the drag, hence the second test.
    dragOver(target, local, shift);
    if (!drag_) return false;
    bool drop = drag_->accepted() && drag_->target() == target && target;
    finishDrag(target, local, drop);
    return drop;
}

void Application::cancelDrag() {
    pendingDrag_.reset();
    if (!drag_) return;
    // The control under the drag hears that it is left before the source hears of the end, so it
    // can take back any drop mark.
    if (Control* t = drag_->target()) {
        bool ignored = false;
        t->dragOver(*drag_, 0, 0, DragState::Leave, ignored);
    }
    finishDrag(nullptr, {}, false);
}

void Application::finishDrag(Control* target, Point local, bool drop) {
    // The drag is over before anyone hears of it: handlers may start another.
    std::unique_ptr<DragObject> d = std::move(drag_);
    Watch<Control> t(target);
    if (drop && target) target->dragDrop(*d, local.x, local.y);
    // The source is told of a target only after a drop, and gets null if the drop handler freed
    // that target.
    if (Control* src = d->source()) src->endDrag(drop ? t.get() : nullptr, local.x, local.y);
    if (presenter_) presenter_->screenCursorChanged();
}

void Application::reset() {
    // The application's own forms, then every form still listed (made by tests).
    freeComponents();
    // Queued work is dropped after the components are freed, so whatever their destruction posted
    // goes too.
    posted_.clear();
    {
        std::lock_guard guard(inboxLock_);
        inbox_.clear();
    }
    responder_.clear();
    activeForm_ = nullptr;
    mode_ = presenter_ ? InteractionMode::Screen : InteractionMode::Scripted;
    OnException = nullptr;
    OnShowBox = nullptr;
    terminated_ = false;
    // With a presenter the measured screen is kept; otherwise the fixed default returns.
    if (!presenter_) screen_ = ScreenInfo{};
    manualClock_ = false;
    protocol_ = nullptr;
    drag_.reset();
    pendingDrag_.reset();
    press_.reset();
    capture_ = nullptr;
    hover_ = nullptr;
    implicitCapture_ = false;
    clipboard_.clear();
    screenCursor_ = cursor::Default;
    if (!(lookAndFeel_ == LookAndFeel{})) {
        lookAndFeel_ = LookAndFeel{};
        if (presenter_) presenter_->lookAndFeelChanged();
    }
}

} // namespace qx::ui
