/*
 * Implements the base behaviour of visual controls: the parent tree, alignment, focus, input
 * dispatch, hit testing and dragging, plus UTF-8 and text measuring helpers. State setters mostly
 * return early when nothing changes; otherwise they store the value and then call changed(), which
 * passes it to the presenter if there is one. A size change also runs realign() on the children
 * and resized(), and the parent hears of it through its layout hooks. Input methods raise the
 * assigned event first and then the matching default method, unless the thread's native input flag
 * is set. Parent, child and tab lists hold plain pointers, so setParent() and the destructor must
 * keep both sides in step.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/NativeInputPause.h"

#include <algorithm>
#include <cmath>

namespace qx::ui {

namespace {
// One flag per thread, so input fed in on one thread does not switch off default behaviour on
// another.
thread_local bool gNativeInput = false;
}

// The earlier value is kept rather than assumed false, so scopes nest: when an inner scope ends
// inside an outer one, the flag stays true.
NativeInputScope::NativeInputScope() : saved_(gNativeInput) { gNativeInput = true; }
NativeInputScope::~NativeInputScope() { gNativeInput = saved_; }
bool NativeInputScope::active() { return gNativeInput; }
// The reverse of the scope: default behaviour works again while this object lives. With a scope, a
// pause and another scope nested, the flag goes true, false, true, and unwinds to false and then
// true. This relies on the objects ending in reverse order, as locals do.
NativeInputPause::NativeInputPause() : saved_(gNativeInput) { gNativeInput = false; }
NativeInputPause::~NativeInputPause() { gNativeInput = saved_; }

// The lead byte gives the length and the top bits, and each later byte adds six more. For the
// bytes C3 A9, C3 gives 3 and a length of 2, then (3 << 6) | 0x29 makes 0xE9.
std::u32string toCodePoints(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
        else { cp = c & 0x07; len = 4; }
        // The size check stops a sequence cut off at the end of the text from reading past it; a
        // lone C3 at the end gives the character 3.
        for (int k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        // This may step beyond the end after a cut-off sequence, which simply ends the outer loop.
        i += len;
        out.push_back(cp);
    }
    return out;
}

// Bytes of the form 10xxxxxx continue a character, so they are dropped until a byte of another
// form has gone too. From 61 C3 A9 it removes A9 and C3 and leaves 61. Empty text stays empty.
void popUtf8(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

// Counts the bytes that do not continue a character, without checking that sequences are well
// formed: 61 C3 A9 counts as 2.
size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

Control::Control(Component* owner) : Component(owner) {}

// The writers go through the ordinary setters, so a property set by name gets the same clamping,
// layout and presenter notices as a call from code. The closures hold a bare this and must not be
// called once the control is gone.
void Control::publishCommonProperties() {
    Component::publishCommonProperties();
    defineProperty("Left", [this] { return Variant(left()); }, [this](const Variant& v) { setLeft(int(v.asIntOr())); });
    defineProperty("Top", [this] { return Variant(top()); }, [this](const Variant& v) { setTop(int(v.asIntOr())); });
    defineProperty("Width", [this] { return Variant(width()); }, [this](const Variant& v) { setWidth(int(v.asIntOr())); });
    defineProperty("Height", [this] { return Variant(height()); }, [this](const Variant& v) { setHeight(int(v.asIntOr())); });
    defineProperty("Visible", [this] { return Variant(visible_); }, [this](const Variant& v) { setVisible(v.asBoolOr()); });
    defineProperty("Enabled", [this] { return Variant(enabled_); }, [this](const Variant& v) { setEnabled(v.asBoolOr()); });
    // setCaption() ends in the virtual setText(), so a subclass that overrides setText() sees
    // writes to Caption as well as to Text.
    defineProperty("Caption", [this] { return Variant(caption()); }, [this](const Variant& v) { setCaption(v.asString()); });
    defineProperty("Text", [this] { return Variant(text()); }, [this](const Variant& v) { setText(v.asString()); });
    defineProperty("Hint", [this] { return Variant(hint_); }, [this](const Variant& v) { setHint(v.asString()); });
    defineProperty("ShowHint", [this] { return Variant(showHint_); }, [this](const Variant& v) { setShowHint(v.asBoolOr()); });
    // Writing this does nothing while the control has no parent, so Parent has to be set first.
    defineProperty("TabOrder", [this] { return Variant(tabOrder()); }, [this](const Variant& v) { setTabOrder(int(v.asIntOr())); });
    defineProperty("TabStop", [this] { return Variant(tabStop_); }, [this](const Variant& v) { setTabStop(v.asBoolOr()); });
    // Widened to 64 bits so that system colours, which have the top bit set, read as positive
    // numbers: 0x80000005 gives 2147483653.
    defineProperty("Color", [this] { return Variant(int64_t(color_)); }, [this](const Variant& v) { setColor(Color(v.asIntOr())); });
    defineProperty("Align", [this] { return Variant(int(align_)); }, [this](const Variant& v) { setAlign(Align(v.asIntOr())); });
    // Each font property copies the whole font, changes one field and hands it to setFont(), so
    // the other fields survive and the change is compared and announced once.
    defineProperty("Font.Name", [this] { return Variant(font_.name); },
                   [this](const Variant& v) { Font f = font_; f.name = v.asString(); setFont(f); });
    defineProperty("Font.Size", [this] { return Variant(font_.size); },
                   [this](const Variant& v) { Font f = font_; f.size = int(v.asIntOr()); setFont(f); });
    defineProperty("Font.Color", [this] { return Variant(int64_t(font_.color)); },
                   [this](const Variant& v) { Font f = font_; f.color = Color(v.asIntOr()); setFont(f); });
    defineProperty("Font.Bold", [this] { return Variant(font_.bold); },
                   [this](const Variant& v) { Font f = font_; f.bold = v.asBoolOr(); setFont(f); });
    defineProperty("Font.Italic", [this] { return Variant(font_.italic); },
                   [this](const Variant& v) { Font f = font_; f.italic = v.asBoolOr(); setFont(f); });
    defineProperty("Font.Underline", [this] { return Variant(font_.underline); },
                   [this](const Variant& v) { Font f = font_; f.underline = v.asBoolOr(); setFont(f); });
    defineProperty("Font.StrikeOut", [this] { return Variant(font_.strikeOut); },
                   [this](const Variant& v) { Font f = font_; f.strikeOut = v.asBoolOr(); setFont(f); });
    defineProperty("Cursor", [this] { return Variant(cursor_); }, [this](const Variant& v) { setCursor(Cursor(v.asIntOr())); });
    defineProperty("DragMode", [this] { return Variant(int(dragMode_)); },
                   [this](const Variant& v) { setDragMode(DragMode(v.asIntOr())); });
    // Other components by their names: the parent among the form's controls,
    // the menu among the components of the form (or of the owner).
    defineProperty("Parent", [this] { return Variant(parent_ ? parent_->name() : std::string()); },
                   [this](const Variant& v) {
                       std::string n = v.asString();
                       // An empty name takes the control out of its parent, which mirrors the
                       // reader giving an empty name when there is none.
                       if (n.empty()) {
                           setParent(nullptr);
                           return;
                       }
                       Form* f = form();
                       // The form is compared by itself because findControl() looks only at
                       // descendants. A control not yet placed on a form has no form here and
                       // depends on the owner lookup below.
                       Control* p = f && sameName(f->name(), n) ? f : f ? f->findControl(n) : nullptr;
                       // A component that has the name but is not a control becomes null in the
                       // cast and ends in the error below.
                       if (!p && this->owner()) p = dynamic_cast<Control*>(this->owner()->findComponent(n));
                       if (!p) throw UiError("No control named " + n + " to place " + name() + " into");
                       setParent(p);
                   });
    defineProperty("PopupMenu", [this] { return Variant(popupMenu() ? popupMenu()->name() : std::string()); },
                   [this](const Variant& v) {
                       std::string n = v.asString();
                       PopupMenu* m = nullptr;
                       // Climbs the owner chain and stops at the first match, so a menu of a
                       // nearer owner wins over one of the same name further up. An empty name
                       // skips the search and clears the menu.
                       for (Component* o = this->owner(); o && !n.empty() && !m; o = o->owner())
                           m = o->find<PopupMenu>(n);
                       if (!n.empty() && !m) throw UiError("No popup menu named " + n);
                       setPopupMenu(m);
                   });
    // Has a reader only; the focus is moved through the SetFocus method below.
    defineProperty("Focused", [this] { return Variant(focused()); });
    defineMethod("SetFocus", [this](const std::vector<Variant>&) {
        setFocus();
        return Variant();
    });
    defineMethod("Click", [this](const std::vector<Variant>&) {
        click();
        return Variant();
    });
    defineMethod("Repaint", [this](const std::vector<Variant>&) {
        repaint();
        return Variant();
    });
}

Control::~Control() {
    beginDestroy();
    // The application holds the capturing control by pointer, so the capture is given up before
    // this object goes.
    if (app().captureControl() == this) app().setCaptureControl(nullptr);
    // Owned controls may sit in this control; they go while it is whole.
    freeComponents();
    // prepareDestroy() sends the same notice, so a presenter may hear it twice for one control.
    if (auto* p = app().presenter()) p->controlDestroyed(*this);
    // Children left here are not owned by this control, so they live on and only lose their link
    // to it.
    for (Control* c : children_) c->parent_ = nullptr;
    children_.clear();
    tabList_.clear();
    // Has to come before parent_ is cleared, since form() finds the form by climbing through the
    // parents.
    if (Form* f = form(); f && f != this) f->forgetControl(this);
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        auto& tabs = parent_->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
        parent_ = nullptr;
    }
}

// Used by add(). A control that is not on a form yet becomes the owner of its new children, and
// setParent() does not move ownership later, so the order of placing and adding decides who frees
// them.
Component* Control::ownerForChildren() {
    if (Form* f = form()) return f;
    return this;
}

void Control::setParent(Control* parent) {
    if (parent == parent_) return;
    // Walks up from the new parent before anything is changed. A loop in the tree would keep
    // form(), showing() and the other upward walks from ending.
    for (Control* p = parent; p; p = p->parent_)
        if (p == this) throw UiError("A control cannot be placed into itself");
    if (parent_) {
        // The form must drop its references while the parent chain still leads to it. This happens
        // even when the control moves to another parent on the same form.
        if (Form* f = form(); f && f != this) f->forgetControl(this);
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        auto& tabs = parent_->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
        Control* old = parent_;
        // Cleared before the old parent is told, so its layout and hooks already see the control
        // as detached.
        parent_ = nullptr;
        old->realign();
        old->changed(Change::Children);
        old->childLayoutChanged(*this);
        if (!old->destroying()) old->childrenChanged();
    }
    parent_ = parent;
    if (parent_) {
        // Goes to the end of both lists: on top of its siblings for controlAt(), and last in the
        // tab order.
        parent_->children_.push_back(this);
        parent_->tabList_.push_back(this);
        parent_->realign();
        parent_->changed(Change::Children);
        parent_->childLayoutChanged(*this);
        parent_->childrenChanged();
    }
}

// Climbs to the topmost control; the result is null when that one is not a form.
Form* Control::form() const {
    const Control* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<Form*>(const_cast<Control*>(c));
}

// Searches depth first: a child, then everything below it, then the next sibling. With duplicate
// names the first in that order wins. The control itself is not compared.
Control* Control::findControl(std::string_view name) const {
    for (Control* c : children_) {
        if (sameName(c->name(), name)) return c;
        if (Control* d = c->findControl(name)) return d;
    }
    return nullptr;
}

void Control::setBounds(int l, int t, int w, int h) {
    // Negative sizes become 0, so a width of -5 is stored as 0.
    Rect r{l, t, std::max(0, w), std::max(0, h)};
    if (r == bounds_) return;
    setBoundsNoAlign(r);
    // The parent then puts an aligned control back in its place. A Top control, for instance,
    // keeps the height asked for, while its left, top and width are set again by the layout.
    if (parent_ && align_ != Align::None) parent_->realign();
}

// Changing to None leaves the control where it is, while its aligned siblings take up the room it
// held.
void Control::setAlign(Align a) {
    if (a == align_) return;
    align_ = a;
    if (parent_) {
        parent_->realign();
        if (!parent_->destroying()) parent_->childrenChanged();
    }
}

void Control::realign() {
    // Shared by all controls of the thread, because placing a child can resize it and so realign
    // its own children inside this call.
    static thread_local int depth = 0;
    // Lets nine nested calls run and turns back the tenth, which bounds layouts and resize
    // handlers that keep setting each other off.
    if (depth > 8) return;
    ++depth;
    // The room still free; each placed edge control cuts its strip off. In a 200 by 100 area, a
    // Top child 20 high gets the full width, a Left child 50 wide then gets 50 by 80 below it, and
    // a Client child gets 150 by 80 at 50, 20.
    Rect r = clientRect();
    auto place = [&](Align kind) {
        // Sorting works on a copy because the order of children_ is also the stacking order.
        // Hidden controls are left out and take no room.
        std::vector<Control*> list;
        for (Control* c : children_)
            if (c->align_ == kind && c->visible_) list.push_back(c);
        // Orders controls from their edge inwards by where they are now, with the sign turned for
        // Bottom and Right. Bottom bars at tops 80 and 60 get keys -80 and -60, so the one at 80
        // is placed first and stays lowest.
        auto key = [kind](Control* c) {
            switch (kind) {
            case Align::Bottom: return -c->bounds_.top;
            case Align::Left: return c->bounds_.left;
            case Align::Right: return -c->bounds_.left;
            default: return c->bounds_.top;
            }
        };
        // The stable sort keeps controls with equal positions in child order.
        std::stable_sort(list.begin(), list.end(), [&](Control* a, Control* b) { return key(a) < key(b); });
        for (Control* c : list) {
            const Rect& b = c->bounds_;
            switch (kind) {
            case Align::Top:
                c->setBoundsNoAlign({r.left, r.top, r.width, b.height});
                r.top += b.height;
                r.height = std::max(0, r.height - b.height);
                break;
            case Align::Bottom:
                c->setBoundsNoAlign({r.left, r.bottom() - b.height, r.width, b.height});
                r.height = std::max(0, r.height - b.height);
                break;
            case Align::Left:
                c->setBoundsNoAlign({r.left, r.top, b.width, r.height});
                r.left += b.width;
                r.width = std::max(0, r.width - b.width);
                break;
            case Align::Right:
                c->setBoundsNoAlign({r.right() - b.width, r.top, b.width, r.height});
                r.width = std::max(0, r.width - b.width);
                break;
            case Align::Client:
                // The free room is not reduced here, so several Client children get the same
                // rectangle and lie over one another.
                c->setBoundsNoAlign(r);
                break;
            case Align::None:
                break;
            }
        }
    };
    place(Align::Top);
    place(Align::Bottom);
    place(Align::Left);
    place(Align::Right);
    place(Align::Client);
    --depth;
}

void Control::setBoundsNoAlign(const Rect& r) {
    // Also what lets nested layout settle: a child that already has its place starts no further
    // work.
    if (r == bounds_) return;
    // Children are placed relative to this control, so a plain move needs no new layout of them.
    bool sizeChanged = r.width != bounds_.width || r.height != bounds_.height;
    bounds_ = r;
    changed(Change::Bounds);
    if (sizeChanged) {
        // Runs before resized(), so an OnResize handler finds the aligned children already in
        // their new places.
        realign();
        resized();
    }
    if (parent_) parent_->childLayoutChanged(*this);
    if (parent_ && !parent_->destroying()) parent_->childrenChanged();
}

void Control::resized() {
    if (OnResize) OnResize(this);
}

void Control::childrenChanged() {}

void Control::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    if (!v) {
        // Hiding a container also hides the focused control inside it, so the walk goes up from
        // the active control and the form lets go of it if this control is on the way.
        if (Form* f = form(); f && f != this && f->activeControl_) {
            for (Control* c = f->activeControl_; c; c = c->parent_)
                if (c == this) { f->forgetControl(f->activeControl_); break; }
        }
    }
    changed(Change::Visible);
    // visible_ is already updated, so the layout leaves a hidden control out or makes room for one
    // shown again.
    if (parent_ && align_ != Align::None) parent_->realign();
    if (parent_) parent_->childLayoutChanged(*this);
    if (parent_ && !parent_->destroying()) parent_->childrenChanged();
}

bool Control::showing() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

// The children's own flags stay as they are; enabledChain() is what takes a disabled parent into
// account.
void Control::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    changed(Change::Enabled);
}

bool Control::enabledChain() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

void Control::setText(std::string_view t) {
    if (t == text_) return;
    // In place: a long text edited key by key keeps its buffer.
    text_.assign(t);
    changed(Change::Text);
}

void Control::setHint(std::string_view h) {
    if (h == hint_) return;
    hint_ = std::string(h);
    changed(Change::Hint);
}

int Control::tabOrder() const {
    if (!parent_) return -1;
    const auto& tabs = parent_->tabList_;
    auto it = std::find(tabs.begin(), tabs.end(), this);
    return it == tabs.end() ? -1 : int(it - tabs.begin());
}

void Control::setTabOrder(int order) {
    if (!parent_) return;
    auto& tabs = parent_->tabList_;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    // The control has just been taken out, so the largest position is the number of its siblings.
    // Among three children, 10 becomes 2, the last place, and -1 becomes 0.
    order = std::clamp(order, 0, int(tabs.size()));
    tabs.insert(tabs.begin() + order, this);
}

void Control::setPopupMenu(PopupMenu* m) { popupMenu_ = m; }

void Control::setFont(const Font& f) {
    // Set before the comparison, so assigning a font equal to the current one still counts as
    // giving the control its own.
    fontAssigned_ = true;
    if (f == font_) return;
    font_ = f;
    changed(Change::Font);
    textMetricsChanged();
}

void Control::textMetricsChanged() {}

static TextExtentMeasurer& installedTextMeasurer() {
    static TextExtentMeasurer m;
    return m;
}

TextExtentMeasurer setTextExtentMeasurer(TextExtentMeasurer measurer) {
    TextExtentMeasurer old = std::move(installedTextMeasurer());
    installedTextMeasurer() = std::move(measurer);
    return old;
}

TextExtent measureText(const Font& font, std::string_view text) {
    if (const TextExtentMeasurer& m = installedTextMeasurer()) return m(font, text);
    // Three quarters of the point size a character and 1.6 of it a line:
    // a little wider than the interface font, so boxes sized headless do not
    // come out too narrow on a screen.
    const int size = std::max(1, font.size);
    size_t widest = 0;
    int lines = 0;
    // Text without a line break, even empty text, counts as one line, and a break at the very end
    // adds an empty one.
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        widest = std::max(widest, utf8Length(line));
        ++lines;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // At size 8, two lines of which the widest has 7 characters give a width of 42 (46 in bold)
    // and a height of 25.6, rounded to 26.
    return {int(std::lround(double(widest) * size * 0.75 * (font.bold ? 1.1 : 1.0))),
            int(std::lround(lines * size * 1.6))};
}

void Control::setColor(Color c) {
    if (c == color_) return;
    color_ = c;
    changed(Change::Color);
}

bool Control::canFocus() const {
    if (!canHaveFocus()) return false;
    Form* f = form();
    // Forms are refused here because setFocus() deals with them on a path of their own.
    if (!f || f == this) return false;
    return showing() && enabledChain();
}

bool Control::focused() const {
    Form* f = form();
    return f && f->activeControl() == this;
}

void Control::setFocus() {
    Form* f = form();
    // A form takes the focus itself: a window already open comes to the front.
    if (f && f == this && showing()) {
        if (auto* p = app().presenter()) p->formRaised(*f);
        app().setActiveForm(f);
        return;
    }
    // A hidden form ends up here as well, since canFocus() is false for any form.
    if (!f || !canFocus()) throw UiError("Cannot focus a disabled or invisible control " + name());
    f->setActiveControl(this);
}

bool Control::wantsKey(KeyCode, ShiftState) const { return false; }

void Control::keyDown(KeyCode& key, ShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
    // The handler gets the key by reference and can set it to 0 to keep the default from running.
    // Under a NativeInputScope the event is raised, but the default is left to the widget that
    // already acted.
    if (key != 0 && !NativeInputScope::active()) defaultKeyDown(key, shift);
}

void Control::keyPress(char32_t& ch) {
    if (OnKeyPress) OnKeyPress(this, ch);
    if (ch != 0 && !NativeInputScope::active()) defaultKeyPress(ch);
}

void Control::keyUp(KeyCode& key, ShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void Control::defaultKeyDown(KeyCode&, ShiftState) {}
void Control::defaultKeyPress(char32_t&) {}

void Control::click() {
    if (OnClick) OnClick(this);
}

void Control::dblClick() {
    if (OnDblClick) OnDblClick(this);
    if (!NativeInputScope::active()) defaultDblClick();
}

void Control::defaultDblClick() {}

// --- mouse -------------------------------------------------------------------

void Control::mouseDown(MouseButton button, ShiftState shift, int x, int y) {
    // A handler may destroy this very control. The watch is then empty, and the default method is
    // not called on a dead object.
    Watch<Control> self(this);
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    if (self && !NativeInputScope::active()) defaultMouseDown(button, shift, x, y);
}

void Control::mouseMove(ShiftState shift, int x, int y) {
    Watch<Control> self(this);
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
    if (self && !NativeInputScope::active()) defaultMouseMove(shift, x, y);
}

void Control::mouseUp(MouseButton button, ShiftState shift, int x, int y) {
    Watch<Control> self(this);
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
    if (self && !NativeInputScope::active()) defaultMouseUp(button, shift, x, y);
}

bool Control::mouseWheel(ShiftState shift, int wheelDelta, int x, int y) {
    // A local, so the handler's answer can still be returned when the control did not survive the
    // event.
    bool handled = false;
    Watch<Control> self(this);
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, x, y, handled);
    if (!handled && self && !NativeInputScope::active()) handled = defaultMouseWheel(shift, wheelDelta, x, y);
    return handled;
}

void Control::mouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void Control::mouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void Control::mouseClick() { click(); }

void Control::defaultMouseDown(MouseButton button, ShiftState, int, int) {
    if (button != MouseButton::Left) return;
    // Checked first because setFocus() would throw for a control that cannot take the focus; a
    // press on such a control just leaves the focus alone. It also guarantees that form() is not
    // null below.
    if (canFocus() && !focused()) {
        Form* f = form();
        f->setActiveControl(this);
    }
    // Only a pending drag: it waits for the mouse to move by the default threshold, so a press
    // without movement can still be a click.
    if (dragMode_ == DragMode::Automatic) beginDrag(false);
}

void Control::defaultMouseMove(ShiftState, int, int) {}
void Control::defaultMouseUp(MouseButton, ShiftState, int, int) {}
bool Control::defaultMouseWheel(ShiftState, int, int, int) { return false; }

void Control::setCursor(Cursor c) {
    if (c == cursor_) return;
    cursor_ = c;
    changed(Change::Cursor);
}

void Control::setCapture() { app().setCaptureControl(this); }

void Control::releaseCapture() {
    // Without the check, this call could take the capture away from another control.
    if (mouseCaptured()) app().setCaptureControl(nullptr);
}

bool Control::mouseCaptured() const { return app().captureControl() == this; }

// The right and bottom edges are outside: a width of 10 accepts x from 0 to 9, and a control of
// zero size is never hit.
bool Control::hitTest(int x, int y) const { return x >= 0 && y >= 0 && x < bounds_.width && y < bounds_.height; }

Control* Control::controlAt(int x, int y, bool allowDisabled) {
    // Children are searched only after this test, so a part of a child that sticks out of its
    // parent cannot be hit.
    if (!hitTest(x, y)) return nullptr;
    Point o = childOrigin();
    // The last child lies on top.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Control* c = *it;
        // Skips the child with all its descendants, so the point falls through to a sibling below
        // or to this control.
        if (!c->visible_ || (!allowDisabled && !c->enabled_)) continue;
        // Turns the point into the child's own coordinates. With x 30, a child origin of -15 from
        // scrolling and a child left of 20, the child sees 30 + 15 - 20 = 25.
        int cx = x - o.x - c->bounds_.left, cy = y - o.y - c->bounds_.top;
        if (Control* hit = c->controlAt(cx, cy, allowDisabled)) return hit;
    }
    return this;
}

// Undoes the step controlAt() takes at each level: adds the control's position and its parent's
// child origin, up to the topmost control.
Point Control::clientToScreen(Point p) const {
    for (const Control* c = this; c; c = c->parent_) {
        p.x += c->bounds_.left;
        p.y += c->bounds_.top;
        if (c->parent_) {
            Point o = c->parent_->childOrigin();
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

Point Control::screenToClient(Point p) const {
    // The mapping is a plain shift, so the screen position of the point 0, 0 is all that is needed
    // to reverse it.
    Point origin = clientToScreen({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

// --- drag and drop -------------------------------------------------------------

DragObject::DragObject(Control* source, std::string k, Variant d)
    : kind(std::move(k)), data(std::move(d)), source_(source), sourceToken_(source ? source->lifeToken() : std::weak_ptr<void>()) {}

// A drag can outlast its source, so the life token is checked before the stored pointer is handed
// out.
Control* DragObject::source() const { return sourceToken_.expired() ? nullptr : source_; }

Control* DragObject::target() const { return targetToken_.expired() ? nullptr : target_; }

void Control::beginDrag(bool immediate, int threshold) {
    // The threshold counts only for a drag that waits; a negative one stands for 5 pixels.
    if (immediate) app().beginDrag(this);
    else app().beginPendingDrag(this, threshold < 0 ? 5 : threshold);
}

void Control::startDrag(std::unique_ptr<DragObject>& dragObject) {
    if (OnStartDrag) OnStartDrag(this, dragObject);
}

void Control::dragOver(DragObject& drag, int x, int y, DragState state, bool& accept) {
    accept = OnDragOver != nullptr;
    if (OnDragOver) OnDragOver(this, drag, x, y, state, accept);
}

void Control::dragDrop(DragObject& drag, int x, int y) {
    if (OnDragDrop) OnDragDrop(this, drag, x, y);
}

void Control::endDrag(Control* target, int x, int y) {
    if (OnEndDrag) OnEndDrag(this, target, x, y);
}

void Control::doEnter() {
    if (OnEnter) OnEnter(this);
}

void Control::doExit() {
    if (OnExit) OnExit(this);
}

void Control::handleMessage(Message& msg) {
    if (OnMessage) OnMessage(this, msg);
}

// Handled within the call, not queued. The result starts at 0 and stays so when no handler sets
// it.
int64_t Control::perform(int id, int64_t wParam, int64_t lParam) {
    Message m{id, wParam, lParam, 0};
    handleMessage(m);
    return m.result;
}

void Control::changed(Change what) {
    // With no presenter the model works without a screen. A control being destroyed reports no
    // changes, as the presenter should not read one that is half taken down.
    if (auto* p = app().presenter(); p && !destroying()) p->controlChanged(*this, what);
}

void Control::repaint() {
    if (auto* p = app().presenter(); p && !destroying()) p->repaint(*this);
}

void Control::componentRemoved(Component* c) { Component::componentRemoved(c); }

void Control::prepareDestroy() {
    Component::prepareDestroy();
    // The widget stops calling into the control before its destructors run.
    if (auto* p = app().presenter()) p->controlDestroyed(*this);
}

} // namespace qx::ui
