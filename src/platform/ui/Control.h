#pragma once

#include "platform/os/Utf8.h"
#include "platform/ui/Component.h"
#include "platform/value/Keys.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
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
                Highlight = 0x8000000D, HighlightText = 0x8000000E, GrayText = 0x80000011,
                BtnText = 0x80000012;
constexpr Color Default = 0x20000000, None = 0x1FFFFFFF;
inline bool isSystem(Color c) { return (c & 0xFF000000u) == 0x80000000u; }
} // namespace color

// The interface font. The windows are laid out in pixels for a narrow
// 8-point face (about 5.5 pixels a character, 13 a line); the condensed
// DejaVu face at 8 points has those metrics, so texts fit the boxes drawn
// for them.
struct Font {
    std::string name = "DejaVu Sans Condensed";
    int size = 8;  // points
    bool bold = false, italic = false, underline = false, strikeOut = false;
    Color color = color::WindowText;
    friend bool operator==(const Font&, const Font&) = default;
};

// The room a text takes in a font: the widest of its lines ("\n" breaks
// them) and the height of all of them. The presenter measures with the
// screen's own font engine, so the model sizes boxes exactly as they are
// drawn; without one a rough measure from the point size serves.
struct TextExtent {
    int width = 0, height = 0;
    friend bool operator==(const TextExtent&, const TextExtent&) = default;
};
using TextExtentMeasurer = std::function<TextExtent(const Font& font, std::string_view text)>;
// Installs the measurer (empty: the rough one); returns the one before.
TextExtentMeasurer setTextExtentMeasurer(TextExtentMeasurer measurer);
TextExtent measureText(const Font& font, std::string_view text);

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool contains(int x, int y) const { return x >= left && y >= top && x < right() && y < bottom(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

enum class MouseButton { Left, Right, Middle };

// Mouse pointers with the desktop tradition's numbers; the program's own
// pictures take positive numbers (registerCursor).
using Cursor = int;
namespace cursor {
constexpr Cursor Default = 0, Arrow = -2, Cross = -3, IBeam = -4, SizeNESW = -6, SizeNS = -7, SizeNWSE = -8,
                 SizeWE = -9, UpArrow = -10, HourGlass = -11, Drag = -12, NoDrop = -13, HSplit = -14,
                 VSplit = -15, MultiDrag = -16, SqlWait = -17, No = -18, AppStart = -19, Help = -20,
                 HandPoint = -21, SizeAll = -22;
} // namespace cursor

// The drag modes: Automatic starts a drag when the left button is pressed
// on the control and the mouse moves a few pixels.
enum class DragMode { Manual, Automatic };
enum class DragState { Enter, Leave, Move };

class Control;

// What is being dragged inside the program: a column header, a tree node,
// grid rows. The source control makes it (OnStartDrag may put its own in
// place); targets look at its kind and data to decide whether they accept.
class DragObject {
public:
    explicit DragObject(Control* source = nullptr, std::string kind = {}, Variant data = {});
    virtual ~DragObject() = default;
    Control* source() const;
    std::string kind;
    Variant data;
    // What the source hands over besides (a tree node, a grid column).
    std::any payload;
    // Modifier keys and buttons at the last move or at the drop (Ctrl or Shift: copy).
    ShiftState shift = 0;
    // The pointer while a target accepts it (a drag of several rows shows MultiDrag).
    Cursor acceptedCursor = cursor::Drag;
    // The control under the pointer that accepted it at the last move; null when none.
    Control* target() const;
    bool accepted() const { return accepted_; }

private:
    friend class Application;
    Control* source_ = nullptr;
    std::weak_ptr<void> sourceToken_;
    Control* target_ = nullptr;
    std::weak_ptr<void> targetToken_;
    bool accepted_ = false;
};

enum class Align { None, Top, Bottom, Left, Right, Client };
enum class Alignment { Left, Right, Center };

// What changed on a control, for the presenter that mirrors it on screen.
enum class Change {
    Bounds, Visible, Enabled, Text, Font, Color, Hint, Items, ItemIndex, Value, State,
    DroppedDown, ReadOnly, Children, Data, Structure, Caption, Cursor
};

using KeyEvent = std::function<void(Component* sender, KeyCode& key, ShiftState shift)>;
using KeyPressEvent = std::function<void(Component* sender, char32_t& ch)>;
using MouseEvent = std::function<void(Component* sender, MouseButton button, ShiftState shift, int x, int y)>;
using MouseMoveEvent = std::function<void(Component* sender, ShiftState shift, int x, int y)>;
// Set handled when the wheel was used up; otherwise it goes on to the parent.
using MouseWheelEvent =
    std::function<void(Component* sender, ShiftState shift, int wheelDelta, int x, int y, bool& handled)>;
using StartDragEvent = std::function<void(Component* sender, std::unique_ptr<DragObject>& dragObject)>;
using DragOverEvent =
    std::function<void(Component* sender, DragObject& drag, int x, int y, DragState state, bool& accept)>;
using DragDropEvent = std::function<void(Component* sender, DragObject& drag, int x, int y)>;
using EndDragEvent = std::function<void(Component* sender, Control* target, int x, int y)>;

// A visible element of a form. Controls sit in a parent (a form, panel,
// group box, tab sheet...) that lays them out; the owner (usually the form)
// frees them. Caption and Text are one stored text, as on the classic controls.
class Control : public Component {
public:
    explicit Control(Component* owner = nullptr);
    ~Control() override;

    std::string className() const override { return "TControl"; }
    QX_ANCESTRY(Control, Component)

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
    // Whether code gave the control a font of its own (else it follows defaults).
    bool fontAssigned() const { return fontAssigned_; }
    // The font the control is shown with: its own, or a default it follows.
    virtual Font displayFont() const { return font_; }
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
    // OnDblClick, then what the control does on a double click itself
    // (a tree expands its node) unless a widget already did.
    virtual void dblClick();
    virtual void doEnter();
    virtual void doExit();

    // The mouse, in the control's own coordinates. Each raises its event,
    // then the control's own behaviour (defaultMouse...) unless the input
    // came from a real widget that already acted (NativeInputScope).
    // Application::mouseDown/Move/Up route a person's mouse here (capture,
    // clicks, drags); tests drive it through Form::mouseDownAt and the like.
    virtual void mouseDown(MouseButton button, ShiftState shift, int x, int y);
    virtual void mouseMove(ShiftState shift, int x, int y);
    virtual void mouseUp(MouseButton button, ShiftState shift, int x, int y);
    // True when the wheel was used up here.
    virtual bool mouseWheel(ShiftState shift, int wheelDelta, int x, int y);
    virtual void mouseEnter();
    virtual void mouseLeave();
    // A press and release of the left button over the control: click()
    // (a check box toggles, which clicks).
    virtual void mouseClick();

    // The pointer over the control.
    Cursor cursor() const { return cursor_; }
    void setCursor(Cursor c);
    // Mouse capture: until released, every mouse event goes to this control.
    void setCapture();
    void releaseCapture();
    bool mouseCaptured() const;

    // Hit tests in the control's coordinates: whether the point is on the
    // control, and the deepest showing child at it (this control when no
    // child is; null outside). Disabled children count only when asked.
    virtual bool hitTest(int x, int y) const;
    Control* controlAt(int x, int y, bool allowDisabled = false);
    // Where the children's coordinates start in this control's (a scroll box
    // moves them by its scroll position).
    virtual Point childOrigin() const { return {0, 0}; }
    // Screen coordinates: a form's left and top are where its client area is.
    Point clientToScreen(Point p) const;
    Point screenToClient(Point p) const;

    // Dragging inside the program.
    DragMode dragMode() const { return dragMode_; }
    void setDragMode(DragMode m) { dragMode_ = m; }
    // Starts a drag of this control: at once, or (not immediate) when the
    // mouse has moved threshold pixels with the button held (-1: the default 5).
    void beginDrag(bool immediate, int threshold = -1);
    // The source makes its drag object (OnStartDrag may supply its own).
    virtual void startDrag(std::unique_ptr<DragObject>& dragObject);
    // A target under the pointer: accept is preset to whether OnDragOver is
    // assigned, as the classic controls do; the handler decides.
    virtual void dragOver(DragObject& drag, int x, int y, DragState state, bool& accept);
    virtual void dragDrop(DragObject& drag, int x, int y);
    // The source hears where its drag ended (target null when nothing took it).
    virtual void endDrag(Control* target, int x, int y);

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
    MouseEvent OnMouseDown, OnMouseUp;
    MouseMoveEvent OnMouseMove;
    MouseWheelEvent OnMouseWheel;
    NotifyEvent OnMouseEnter, OnMouseLeave;
    StartDragEvent OnStartDrag;
    DragOverEvent OnDragOver;
    DragDropEvent OnDragDrop;
    EndDragEvent OnEndDrag;
    std::function<void(Component* sender, Message& msg)> OnMessage;

    // Tells the presenter (if any) that something visible changed.
    void changed(Change what);
    // Paints the control at once (a long loop that shows its progress).
    void repaint();

protected:
    // The control's own reaction to keys, skipped for keys a widget already handled.
    virtual void defaultKeyDown(KeyCode& key, ShiftState shift);
    virtual void defaultKeyPress(char32_t& ch);
    // The control's own reaction to the mouse, skipped when a widget did it.
    // The default of a left press focuses a control that can take the focus
    // and starts an automatic drag.
    virtual void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y);
    virtual void defaultMouseMove(ShiftState shift, int x, int y);
    virtual void defaultMouseUp(MouseButton button, ShiftState shift, int x, int y);
    virtual bool defaultMouseWheel(ShiftState shift, int wheelDelta, int x, int y);
    virtual void defaultDblClick();
    // After the control's size changed: raises OnResize. Subclasses that
    // follow their size do it here (and call this) instead of taking the
    // event that forms assign.
    virtual void resized();
    // After the font changed: controls that size themselves to their text
    // measure again.
    virtual void textMetricsChanged();
    // After a child moved, resized, showed, hid, came or went: containers
    // that depend on their children (a scroll box's range) follow here.
    virtual void childrenChanged();
    void componentRemoved(Component* c) override;
    void publishCommonProperties() override;
    void prepareDestroy() override;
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
    bool fontAssigned_ = false;
    Color color_ = color::BtnFace;
    Watch<PopupMenu> popupMenu_;
    Cursor cursor_ = cursor::Default;
    DragMode dragMode_ = DragMode::Manual;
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
