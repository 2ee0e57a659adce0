#pragma once

#include "platform/os/Utf8.h"
#include "platform/ui/Component.h"
#include "platform/ui/Keys.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

class Form;
class PopupMenu;

// Colours as the desktop tradition stores them: 0x00BBGGRR for plain
// colours, 0x80000000 + index for the system colours of the current theme.
using Color = uint32_t;
namespace color {
constexpr Color Black = 0x000000, White = 0xFFFFFF, Red = 0x0000FF, Green = 0x008000,
                Blue = 0xFF0000, Yellow = 0x00FFFF, Silver = 0xC0C0C0, Gray = 0x808080,
                Navy = 0x800000, Maroon = 0x000080;
constexpr Color Window = 0x80000005, WindowText = 0x80000008, BtnFace = 0x8000000F,
                Highlight = 0x8000000D, HighlightText = 0x8000000E, GrayText = 0x80000011;
constexpr Color Default = 0x20000000, None = 0x1FFFFFFF;
inline bool isSystem(Color c) { return (c & 0xFF000000u) == 0x80000000u; }
} // namespace color

struct Font {
    std::string name = "DejaVu Sans";
    int size = 9;  // points
    bool bold = false, italic = false, underline = false, strikeOut = false;
    Color color = color::WindowText;
    friend bool operator==(const Font&, const Font&) = default;
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Align { None, Top, Bottom, Left, Right, Client };
enum class Alignment { Left, Right, Center };

// What changed on a control, for the presenter that mirrors it on screen.
enum class Change {
    Bounds, Visible, Enabled, Text, Font, Color, Hint, Items, ItemIndex, Value, State,
    DroppedDown, ReadOnly, Children, Data, Structure, Caption
};

using KeyEvent = std::function<void(Component* sender, KeyCode& key, ShiftState shift)>;
using KeyPressEvent = std::function<void(Component* sender, char32_t& ch)>;

// A visible element of a form. Controls sit in a parent (a form, panel,
// group box, tab sheet...) that lays them out; the owner (usually the form)
// frees them. Caption and Text are one stored text, as on the classic controls.
class Control : public Component {
public:
    explicit Control(Component* owner = nullptr);
    ~Control() override;

    std::string className() const override { return "TControl"; }

    // Makes a control owned by this control's form (or by this control when
    // it has no form) and placed into this control.
    template <class T, class... Args>
    T* add(std::string_view name = {}, Args&&... args) {
        Component* o = ownerForChildren();
        T* c = o->make<T>(name, std::forward<Args>(args)...);
        c->setParent(this);
        return c;
    }

    Control* parent() const { return parent_; }
    void setParent(Control* parent);
    const std::vector<Control*>& children() const { return children_; }
    // The form this control is on (the control itself when it is a form).
    Form* form() const;
    // Finds a control by name among this control's descendants (case ignored).
    Control* findControl(std::string_view name) const;

    const Rect& bounds() const { return bounds_; }
    void setBounds(int left, int top, int width, int height);
    void setBounds(const Rect& r) { setBounds(r.left, r.top, r.width, r.height); }
    int left() const { return bounds_.left; }
    int top() const { return bounds_.top; }
    int width() const { return bounds_.width; }
    int height() const { return bounds_.height; }
    int right() const { return bounds_.right(); }
    int bottom() const { return bounds_.bottom(); }
    void setLeft(int v) { setBounds(v, bounds_.top, bounds_.width, bounds_.height); }
    void setTop(int v) { setBounds(bounds_.left, v, bounds_.width, bounds_.height); }
    void setWidth(int v) { setBounds(bounds_.left, bounds_.top, v, bounds_.height); }
    void setHeight(int v) { setBounds(bounds_.left, bounds_.top, bounds_.width, v); }
    // The area inside the control where aligned children go.
    virtual Rect clientRect() const { return {0, 0, bounds_.width, bounds_.height}; }

    Align align() const { return align_; }
    void setAlign(Align a);
    // Places the aligned children (top, bottom, left, right, then client).
    void realign();

    bool visible() const { return visible_; }
    virtual void setVisible(bool v);
    // Visible here and in every parent.
    bool showing() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool enabledChain() const;

    const std::string& caption() const { return text_; }
    void setCaption(std::string_view t) { setText(t); }
    const std::string& text() const { return text_; }
    virtual void setText(std::string_view t);

    const std::string& hint() const { return hint_; }
    void setHint(std::string_view h);
    bool showHint() const { return showHint_; }
    void setShowHint(bool v) { showHint_ = v; }

    // The position among the parent's children in tab order, from 0; -1 without a parent.
    int tabOrder() const;
    void setTabOrder(int order);
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool v) { tabStop_ = v; }

    const Font& font() const { return font_; }
    void setFont(const Font& f);
    Color color() const { return color_; }
    void setColor(Color c);

    PopupMenu* popupMenu() const { return popupMenu_.get(); }
    void setPopupMenu(PopupMenu* m);

    // Focus. A control takes the focus when its kind can (edits, buttons,
    // grids, not labels and panels) and it is showing and enabled.
    virtual bool canHaveFocus() const { return false; }
    bool canFocus() const;
    bool focused() const;
    void setFocus();

    // Whether the control handles this key itself, so the form does not treat
    // it as a dialog key (Tab, arrows, Enter, Esc).
    virtual bool wantsKey(KeyCode key, ShiftState shift) const;

    // Key handling of the control: the event first, then the control's own
    // behaviour (what the widget does with the key) unless the event cleared
    // the key or the key came from a real widget that already did it.
    virtual void keyDown(KeyCode& key, ShiftState shift);
    virtual void keyPress(char32_t& ch);
    virtual void keyUp(KeyCode& key, ShiftState shift);

    virtual void click();
    virtual void dblClick();
    virtual void doEnter();
    virtual void doExit();

    // A message sent to the control (now by perform, later by Application::postMessage).
    struct Message {
        int id = 0;
        int64_t wParam = 0, lParam = 0;
        int64_t result = 0;
    };
    virtual void handleMessage(Message& msg);
    int64_t perform(int id, int64_t wParam = 0, int64_t lParam = 0);

    NotifyEvent OnClick, OnDblClick, OnEnter, OnExit, OnChange, OnResize;
    KeyEvent OnKeyDown, OnKeyUp;
    KeyPressEvent OnKeyPress;
    std::function<void(Component* sender, Message& msg)> OnMessage;

    // Tells the presenter (if any) that something visible changed.
    void changed(Change what);
    // Paints the control at once (a long loop that shows its progress).
    void repaint();

protected:
    // The control's own reaction to keys, skipped for keys a widget already handled.
    virtual void defaultKeyDown(KeyCode& key, ShiftState shift);
    virtual void defaultKeyPress(char32_t& ch);
    void componentRemoved(Component* c) override;
    virtual Component* ownerForChildren();
    // Bounds set by the parent's alignment: no realignment of the parent again.
    void setBoundsNoAlign(const Rect& r);
    // A child was placed, moved, resized, shown, hidden or taken away (a box
    // that scrolls its content works out its range again).
    virtual void childLayoutChanged(Control& child) { (void)child; }

private:
    friend class Form;
    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    Rect bounds_;
    Align align_ = Align::None;
    bool visible_ = true;
    bool enabled_ = true;
    std::string text_;
    std::string hint_;
    bool showHint_ = false;
    std::vector<Control*> tabList_;  // children in tab order
    bool tabStop_ = true;
    Font font_;
    Color color_ = color::BtnFace;
    Watch<PopupMenu> popupMenu_;
};

// Set while keys or clicks that a real widget has already acted on are fed
// into the model, so the model raises the events but does not repeat what
// the widget did (typing a character, moving a list selection).
class NativeInputScope {
public:
    NativeInputScope();
    ~NativeInputScope();
    static bool active();

private:
    bool saved_;
};

// Appends one character to UTF-8 text.
using qx::os::appendUtf8;
// The characters of UTF-8 text as typed into controls: a broken sequence
// gives one character of whatever bits it has, never an error.
std::u32string toCodePoints(std::string_view s);
// Removes the last UTF-8 character.
void popUtf8(std::string& s);
size_t utf8Length(std::string_view s);

} // namespace qx::ui
