/*
 * Keeps the ranges, visibility and positions of two scroll bars in step with the children of the
 * box. A child's layout change leads to AlignControls, which turns top and left alignment into
 * bounds and anchors and then calls UpdateScrollBars; a resize goes straight to UpdateScrollBars.
 * That method measures the children with extent and corrects the scroll offset. The shared
 * updating_ flag stops changes made here from starting the same work again.
 */
#include "ui/base/uScrollBox.h"

#include <algorithm>

using namespace qx::ui;

TScrollBox::TScrollBox(Component* owner) : ScrollBox(owner) {
    HorzScrollBar.SmallChange = VertScrollBar.SmallChange = 8;
    OnResize = [this](Component*) { UpdateScrollBars(); };
}

unsigned TScrollBox::Anchors(const Control* child) const {
    for (const AnchorEntry& e : anchors_)
        if (e.control.get() == child) return e.anchors;
    return anchor::Left | anchor::Top;
}

void TScrollBox::SetAnchors(Control* child, unsigned value) {
    // Drops entries whose control no longer exists along with the old entry of this child, so a
    // control has at most one entry and Anchors can stop at the first match.
    std::erase_if(anchors_, [&](const AnchorEntry& e) { return !e.control || e.control.get() == child; });
    anchors_.push_back({Watch<Control>(child), value});
}

void TScrollBox::AlignControls() {
    const Rect client = clientRect();
    updating_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{updating_};
    for (Control* c : children()) {
        if (c->align() == Align::Top) {
            c->setAlign(Align::None);
            c->setBounds(0, 0, client.width, c->height());
            // With both Left and Right set the child counts as following the box's width, so
            // extent leaves it out of the horizontal range and uses just its bottom edge
            // vertically.
            SetAnchors(c, anchor::Left | anchor::Top | anchor::Right);
        } else if (c->align() == Align::Left) {
            c->setAlign(Align::None);
            c->setBounds(0, 0, c->width(), client.height);
            SetAnchors(c, anchor::Left | anchor::Top | anchor::Bottom);
        }
    }
    // Cleared by hand because UpdateScrollBars returns at once while the flag is set; Done covers
    // an exception in the loop.
    updating_ = false;
    UpdateScrollBars();
}

int TScrollBox::extent(bool horizontal) const {
    // The range is the farthest edge of the children held at the near side, plus the sizes of
    // those aligned to the far side: a child at left 10, 100 wide, and a right-aligned one 30 wide
    // give 140.
    int largest = 0, extra = 0;
    for (const Control* c : children()) {
        if (!c->visible()) continue;
        const unsigned a = Anchors(c);
        if (horizontal) {
            if (c->align() == Align::Left ||
                (c->align() == Align::None && (a & anchor::Left) && !(a & anchor::Right)))
                largest = std::max(largest, c->left() + c->width());
            if (c->align() == Align::Right) extra += c->width();
        } else {
            if (c->align() == Align::Top ||
                (c->align() == Align::None && (a & anchor::Top) && !(a & anchor::Bottom)))
                largest = std::max(largest, c->top() + c->height());
            if (c->align() == Align::Bottom) extra += c->height();
        }
    }
    return largest + extra;
}

void TScrollBox::childLayoutChanged(Control& child) {
    ScrollBox::childLayoutChanged(child);
    if (!updating_) AlignControls();
}

void TScrollBox::UpdateScrollBars() {
    // Laying out the children (AlignControls) reports each of them again.
    if (updating_) return;
    updating_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{updating_};
    const Rect client = clientRect();
    // Each bar's visibility depends only on its own range here, so the
    // passes settle after at most one change of each bar.
    for (int pass = 0; pass < 4; ++pass) {
        bool changed = false;
        // Horizontal goes first, so that a vertical bar being shown can end at the top of the
        // horizontal one instead of overlapping it.
        for (bool horizontal : {true, false}) {
            TcxScrollBar& bar = horizontal ? HorzScrollBar : VertScrollBar;
            const int range = Margin + extent(horizontal);
            const int clientSize = horizontal ? client.width : client.height;
            (horizontal ? rangeH_ : rangeV_) = range;
            bar.Min = 0;
            bar.Max = range;
            bar.PageSize = std::min(range, clientSize);
            bar.LargeChange = clientSize;
            bar.Position = horizontal ? scrollX() : scrollY();
            const bool visible = clientSize < range;
            if (visible != bar.Visible) {
                bar.Visible = visible;
                changed = true;
                if (visible) {
                    if (horizontal)
                        bar.Bounds = {left(), top() + client.height - BarSize, client.width, BarSize};
                    else
                        bar.Bounds = {left() + client.width - BarSize, top(), BarSize,
                                      HorzScrollBar.Visible ? HorzScrollBar.Bounds.top - top() : client.height};
                }
            }
        }
        if (!changed) break;
    }
    // Content that shrank never leaves a gap at the end.
    const int excessX = std::max(0, scrollX() - std::max(0, rangeH_ - client.width));
    // The same rule on both axes: with a range of 500, a client size of 200 and an offset of 350,
    // the largest offset is 300, so 50 is taken off.
    const int excessY = std::max(0, scrollY() - std::max(0, rangeV_ - client.height));
    if (excessX || excessY) {
        scrollTo(scrollX() - excessX, scrollY() - excessY);
        HorzScrollBar.Position = scrollX();
        VertScrollBar.Position = scrollY();
    }
}

void TScrollBox::ScrollBarScroll(bool horizontal, int newPosition) {
    const Rect client = clientRect();
    const int limit = std::max(0, horizontal ? rangeH_ - client.width : rangeV_ - client.height);
    // The limit is 0 when the content fits, which keeps the bounds of clamp in order.
    newPosition = std::clamp(newPosition, 0, limit);
    if (horizontal) scrollTo(newPosition, scrollY());
    else scrollTo(scrollX(), newPosition);
    (horizontal ? HorzScrollBar : VertScrollBar).Position = newPosition;
}
