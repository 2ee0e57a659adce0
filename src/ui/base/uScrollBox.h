#pragma once

// The scroll box of the program's forms: its scroll bars are the program's
// own (they follow the look and feel) instead of the platform's. The box
// works out the range of its content from its children, shows a bar only
// when the content does not fit, and scrolls the content back when it
// shrinks, so no gap remains at the end.

#include "platform/ui/Containers.h"

#include <string>
#include <vector>

struct TcxScrollBar {
    bool Visible = false;
    int Min = 0, Max = 0, PageSize = 0, Position = 0;
    int SmallChange = 1, LargeChange = 0;
    // Placed on the box's parent, over the box's bottom or right edge.
    qx::ui::Rect Bounds;
};

namespace anchor {
constexpr unsigned Left = 1, Top = 2, Right = 4, Bottom = 8;
}

class TScrollBox : public qx::ui::ScrollBox {
public:
    explicit TScrollBox(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TScrollBox"; }

    TcxScrollBar HorzScrollBar, VertScrollBar;
    // Thickness of the bars and the margin the platform adds to a range.
    int BarSize = 17;
    int Margin = 0;

    // The anchors of an unaligned child (left and top when not set).
    unsigned Anchors(const qx::ui::Control* Child) const;
    void SetAnchors(qx::ui::Control* Child, unsigned Anchors);

    // Children aligned to the top or the left become unaligned, spanning the
    // box's client width or height, then the bars are brought up to date.
    void AlignControls();
    // Works out both ranges and shows or hides the bars until their
    // visibility settles; then scrolls back content that shrank.
    void UpdateScrollBars();
    // A bar was moved to NewPosition (limited to the range less the client size).
    void ScrollBarScroll(bool Horizontal, int NewPosition);

    int HorzRange() const { return rangeH_; }
    int VertRange() const { return rangeV_; }

protected:
    // A child that is aligned, moves, grows, shrinks, comes or goes: the
    // box lays its children out again (AlignControls), as the platform's
    // alignment of the box does.
    void childLayoutChanged(qx::ui::Control& child) override;

private:
    struct AnchorEntry {
        qx::ui::Watch<qx::ui::Control> control;
        unsigned anchors;
    };
    int extent(bool horizontal) const;
    std::vector<AnchorEntry> anchors_;
    int rangeH_ = 0, rangeV_ = 0;
    bool updating_ = false;
};
