/*
 * Paints an owner-drawn control and runs its two scroll bars. Wheel turns and bar actions meet in
 * one scroll step, which works out a position, lets OnScroll change it and stores it through the
 * bar setter. Visible bars narrow the client area, and that area decides whether a point belongs
 * to the face or to a bar.
 */
#include "platform/ui/PaintBox.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qx::ui {

PaintBox::PaintBox(Component* owner) : Control(owner) { setColor(color::Window); }

void PaintBox::paint(Canvas& canvas) {
    canvas.brushColor = color();
    canvas.fillRect({0, 0, clientWidth(), clientHeight()});
    if (OnPaint) OnPaint(this, canvas);
}

void PaintBox::invalidate() { changed(Change::Data); }

void PaintBox::setScrollBar(ScrollBarKind kind, const ScrollBarInfo& info, bool redraw) {
    ScrollBarInfo& bar = kind == ScrollBarKind::Horizontal ? hbar_ : vbar_;
    ScrollBarInfo next = info;
    // Clamping comes before the comparison, so a request beyond the end is no change when the bar
    // already stands there: with min 0, max 99 and page 10 the last position is 90, and 95 is
    // stored as 90.
    next.position = std::clamp(next.position, next.min, next.lastPosition());
    if (bar == next) return;
    bool roomChanged = bar.visible != next.visible;
    bar = next;
    if (redraw) changed(Change::State);
    // A bar that appears or goes changes the client area, so the face is repainted even when
    // redraw is false.
    if (roomChanged) invalidate();
}

void PaintBox::scroll(ScrollBarKind kind, ScrollCode code, int position) {
    ScrollBarInfo bar = scrollBar(kind);
    int page = std::max(bar.page, 1);
    int p = bar.position;
    switch (code) {
    case ScrollCode::LineUp: p -= 1; break;
    case ScrollCode::LineDown: p += 1; break;
    case ScrollCode::PageUp: p -= page; break;
    case ScrollCode::PageDown: p += page; break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: p = position; break;
    case ScrollCode::Top: p = bar.min; break;
    case ScrollCode::Bottom: p = bar.lastPosition(); break;
    case ScrollCode::EndScroll: break;
    }
    p = std::clamp(p, bar.min, bar.lastPosition());
    // The handler gets the position by reference and may change it; the setter clamps its answer
    // again. EndScroll moves nothing but is still reported.
    if (OnScroll) OnScroll(this, kind, code, p);
    bar.position = p;
    setScrollBar(kind, bar);
}

bool PaintBox::wheelScroll(ShiftState, int wheelDelta) {
    const ScrollBarInfo& bar = vbar_;
    if (!bar.visible || !bar.enabled || wheelDelta == 0) return false;
    int before = bar.position;
    // A turn under 120 counts as a full notch: 30 gives 3 lines and 240 gives 6, each with its own
    // OnScroll call.
    int lines = std::max(1, std::abs(wheelDelta) / 120) * 3;
    for (int i = 0; i < lines; ++i) scroll(ScrollBarKind::Vertical, wheelDelta > 0 ? ScrollCode::LineUp : ScrollCode::LineDown, 0);
    return vbar_.position != before;
}

bool PaintBox::defaultMouseWheel(ShiftState shift, int wheelDelta, int, int) { return wheelScroll(shift, wheelDelta); }

int PaintBox::clientWidth() const { return std::max(0, width() - (vbar_.visible ? ScrollBarSize : 0)); }

int PaintBox::clientHeight() const { return std::max(0, height() - (hbar_.visible ? ScrollBarSize : 0)); }

bool PaintBox::onScrollBars(int x, int y) const {
    return (vbar_.visible && x >= clientWidth()) || (hbar_.visible && y >= clientHeight());
}

std::string PaintBox::hintAt(int, int) const { return hint(); }

// Presses, moves and releases over a bar belong to the bar (the screen's
// widget moves it): the face and its handlers do not hear them, nor the
// moves and the release of a press that began there.
void PaintBox::mouseDown(MouseButton button, ShiftState shift, int x, int y) {
    if (onScrollBars(x, y)) {
        barPress_ = true;
        return;
    }
    barPress_ = false;
    Control::mouseDown(button, shift, x, y);
}

void PaintBox::mouseMove(ShiftState shift, int x, int y) {
    // A captured mouse still reaches the face over a bar, so a drag that began on the face goes on
    // there.
    if (barPress_ || (onScrollBars(x, y) && !mouseCaptured())) return;
    Control::mouseMove(shift, x, y);
}

void PaintBox::mouseUp(MouseButton button, ShiftState shift, int x, int y) {
    if (std::exchange(barPress_, false)) return;
    Control::mouseUp(button, shift, x, y);
}

} // namespace qx::ui
