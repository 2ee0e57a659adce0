#pragma once

// A control that draws itself: its face is painted by code on a canvas
// (the presenter's painter on screen, a recording canvas in tests), it takes
// the mouse and the keys like any control and has its own scroll bars. The
// owner-drawn views (string trees with columns, the pivot grid, charts) are
// made on it.

#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"

#include <algorithm>
#include <functional>
#include <string>

namespace qx::ui {

enum class ScrollBarKind { Horizontal, Vertical };

// What a person did with a scroll bar, as the bar reports it.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

// A scroll bar as the desktop tradition describes it: positions run from
// min to max - page + 1 (a page of 0 counts as 1); a bar that is not visible
// takes no room; a disabled one shows but cannot be moved.
struct ScrollBarInfo {
    int min = 0, max = 0, page = 0, position = 0;
    bool visible = false;
    bool enabled = true;
    // The last position the bar can take.
    int lastPosition() const { return std::max(min, max - std::max(page, 1) + 1); }
    friend bool operator==(const ScrollBarInfo&, const ScrollBarInfo&) = default;
};

class PaintBox : public Control {
public:
    // The thickness of a scroll bar, the same on screen and without one.
    static constexpr int ScrollBarSize = 16;

    explicit PaintBox(Component* owner = nullptr);
    std::string className() const override { return "TCustomControl"; }
    QX_ANCESTRY(PaintBox, Control)
    bool canHaveFocus() const override { return focusable_; }
    void setFocusable(bool v) { focusable_ = v; }

    // Draws the face: the default fills it with the colour and runs OnPaint.
    virtual void paint(Canvas& canvas);
    // The face must be drawn again (the presenter repaints it soon).
    void invalidate();

    const ScrollBarInfo& scrollBar(ScrollBarKind kind) const {
        return kind == ScrollBarKind::Horizontal ? hbar_ : vbar_;
    }
    // Sets a bar; the position is kept within its range. redraw false only
    // stores it (the presenter shows it with the next change).
    void setScrollBar(ScrollBarKind kind, const ScrollBarInfo& info, bool redraw = true);
    // The person used a bar: the default moves its position by one line, by
    // its page or to the thumb and raises OnScroll.
    virtual void scroll(ScrollBarKind kind, ScrollCode code, int position);

    // The wheel turned over the face and no handler used it: the default
    // scrolls the vertical bar three lines a notch. True when something moved.
    virtual bool wheelScroll(ShiftState shift, int wheelDelta);

    // The area the face is drawn in: the control without its visible bars.
    int clientWidth() const;
    int clientHeight() const;
    // Whether a point of the control lies on one of its bars (or the corner
    // between them): those are the bars', not the face's.
    bool onScrollBars(int x, int y) const;
    // The colour of the square where the two bars meet; None leaves it to the screen.
    virtual Color cornerColor() const { return color::None; }

    // The hint shown for a point of the face (the control's hint by default).
    virtual std::string hintAt(int x, int y) const;

    std::function<void(Component* sender, Canvas& canvas)> OnPaint;
    std::function<void(Component* sender, ScrollBarKind kind, ScrollCode code, int& position)> OnScroll;

    void mouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    void mouseMove(ShiftState shift, int x, int y) override;
    void mouseUp(MouseButton button, ShiftState shift, int x, int y) override;

protected:
    bool defaultMouseWheel(ShiftState shift, int wheelDelta, int x, int y) override;

private:
    ScrollBarInfo hbar_, vbar_;
    bool focusable_ = true;
    bool barPress_ = false;
};

} // namespace qx::ui
