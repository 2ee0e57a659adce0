#pragma once

// A string tree whose first columns stay where they are while the others
// scroll by whole columns. The columns the user (or the program) made
// visible are remembered as UserVisible; scrolling to the right hides the
// first scrollable ones by clearing their visibility option and scrolling
// back shows them again, so code that reads a column's visibility sees what
// is on screen. The pixel offset of the tree stays 0 while freezing is on.
//
// Ranks: the UserVisible columns in position order, counted from 0. With
// F = FreezeScrollColumnCount and P = FreezeScrollPos, ranks below F are
// frozen, ranks F .. F+P-1 are scrolled out, the rest are shown;
// 0 <= P <= FreezeScrollMax = max(0, UserVisible columns - F).

#include "platform/ui/VirtualTrees.h"

#include <optional>
#include <vector>

namespace qx::ui {

class Timer;

enum TVTFreezeScrollOption : unsigned {
    toFreezeHScroll = 1u << 0,      // freezing and column-wise horizontal scrolling are on
    toAnimatedHScroll = 1u << 1,    // column scrolling is animated
    toSolidVertLine = 1u << 2,      // a solid line at the right edge of the last frozen column
    toFullSolidVertLine = 1u << 3,  // the line goes on below the last row (needs toSolidVertLine)
};
using TVTFreezeScrollOptions = unsigned;

class TCustomVirtualStringTreeFreezeScroll;

class TCustomStringTreeFreezeScrollOptions : public TCustomStringTreeOptions {
public:
    using TCustomStringTreeOptions::TCustomStringTreeOptions;
    TVTFreezeScrollOptions FreezeScrollOptions() const { return freeze_; }
    // A change of toFreezeHScroll scrolls back to position 0 and sets the
    // tree's pixel offset to 0 first.
    void SetFreezeScrollOptions(TVTFreezeScrollOptions value);
    void AssignTo(TCustomStringTreeOptions& dest) const override;

private:
    TVTFreezeScrollOptions freeze_ = toSolidVertLine | toFullSolidVertLine;
};

class TStringTreeFreezeScrollOptions : public TCustomStringTreeFreezeScrollOptions {
public:
    using TCustomStringTreeFreezeScrollOptions::TCustomStringTreeFreezeScrollOptions;
};

class TVirtualTreeColumnFreezeScroll : public TVirtualTreeColumn {
public:
    explicit TVirtualTreeColumnFreezeScroll(TVTHeader& header);
    // The visibility as last set through the options by the user or the program.
    bool UserVisible = true;
    void SetOptions(unsigned options) override;
};

class TCustomVirtualStringTreeAssignable : public TCustomVirtualStringTree {
public:
    using TCustomVirtualStringTree::TCustomVirtualStringTree;
    std::string className() const override { return "TCustomVirtualStringTreeAssignable"; }
    QX_ANCESTRY(TCustomVirtualStringTreeAssignable, TCustomVirtualStringTree)
    // Takes another string tree's settings: options, header, the published
    // properties (position, size, tab order and root node count too, not
    // the node data size or the visibility) and every event handler.
    virtual void Assign(const TCustomVirtualStringTree& source);
};

// The animation of one column scroll: S steps, a pause after each, and the
// distance d(i) = i * Delta / S (toward zero) reached after step i.
struct TFreezeScrollAnimation {
    int Steps = 0;
    int PauseMs = 0;
    std::vector<int> Offsets;
};
TFreezeScrollAnimation FreezeScrollAnimationSteps(int Delta);

class TCustomVirtualStringTreeFreezeScroll : public TCustomVirtualStringTreeAssignable {
public:
    explicit TCustomVirtualStringTreeFreezeScroll(Component* owner = nullptr);
    ~TCustomVirtualStringTreeFreezeScroll() override;
    std::string className() const override { return "TCustomVirtualStringTreeFreezeScroll"; }
    QX_ANCESTRY(TCustomVirtualStringTreeFreezeScroll, TCustomVirtualStringTreeAssignable)

    std::unique_ptr<TVirtualTreeColumn> CreateColumn() override;
    std::unique_ptr<TCustomStringTreeOptions> CreateOptions() override;

    int FreezeScrollColumnCount() const { return freezeCount_; }
    // A new value scrolls back to position 0 first; an equal one changes nothing.
    void SetFreezeScrollColumnCount(int value);
    int FreezeScrollPos() const { return freezePos_; }
    int FreezeScrollMax() const { return freezeMax_; }
    TVTFreezeScrollOptions FreezeScrollOptions() const;
    void SetFreezeScrollOptions(TVTFreezeScrollOptions value);

    // Moves the picture of the columns right of X by Delta pixels in steps
    // (a timer of the form model gives the steps; without a screen there is
    // nothing to move and the end state stands at once).
    virtual void AnimateHScroll(int X, int Delta);
    virtual void UpdateFreezeScrollRange();
    // The horizontal range: the width of the columns, else of the widest row.
    virtual void UpdateRangeX();
    // The index of the column of a rank; the last UserVisible column when no
    // column has it; -2 when there is none.
    virtual int GetFreezeColumnIndex(int Rank) const;
    // Scrolls to position Q: every scrolling operation ends here.
    void SetFreezeScrollPos(int Q);
    int RangeX() const { return rangeX_; }
    // While a scroll is being animated.
    bool Animating() const { return animation_.has_value(); }

    bool ScrollIntoView(TVirtualNode* node, bool center, bool horizontally = false) override;
    void UpdateHorizontalScrollBar(bool repaint) override;
    Color cornerColor() const override;
    void paint(Canvas& canvas) override;
    void Assign(const TCustomVirtualStringTree& source) override;

    void ColumnAdded(TVirtualTreeColumn& column) override;
    void ColumnRemoving(TVirtualTreeColumn& column) override;
    // A column's UserVisible changed: ranks are shown or hidden again.
    void UserVisibilityChanged();

protected:
    void publishCommonProperties() override;
    void DoAfterCellPaint(Canvas& canvas, TVirtualNode* node, int column, const Rect& cellRect) override;
    void DoAfterPaint(Canvas& canvas) override;
    void DoHeaderDragged(int column, int oldPosition) override;
    void HandleHScroll(ScrollCode code, int position) override;

private:
    bool freezing() const;
    TVirtualTreeColumnFreezeScroll& freezeColumn(int index) const;
    int userVisibleCount() const;
    // Left(r), Width(r): of the column of rank r, in client coordinates.
    int rankLeft(int rank) const;
    int rankWidth(int rank) const;
    // Shows and hides the scrollable ranks for position P.
    void applyRanks();
    void animationTick();

    int freezePos_ = 0, freezeCount_ = 0, freezeMax_ = 0;
    int rangeX_ = 0;
    struct Animation {
        int X = 0, Delta = 0;
        TFreezeScrollAnimation Steps;
        int64_t Start = 0;
        int Step = 0;
        // The columns from X on as they stand for the moving picture.
        std::vector<TColumnSpan> Layout;
    };
    std::optional<Animation> animation_;
    Timer* timer_ = nullptr;
};

class TVirtualStringTreeFreezeScroll : public TCustomVirtualStringTreeFreezeScroll {
public:
    explicit TVirtualStringTreeFreezeScroll(Component* owner = nullptr);
    std::string className() const override { return "TVirtualStringTreeFreezeScroll"; }
    QX_ANCESTRY(TVirtualStringTreeFreezeScroll, TCustomVirtualStringTreeFreezeScroll)
    TStringTreeFreezeScrollOptions& TreeOptions() {
        return static_cast<TStringTreeFreezeScrollOptions&>(TCustomVirtualStringTree::TreeOptions());
    }
    std::unique_ptr<TCustomStringTreeOptions> CreateOptions() override;
};

} // namespace qx::ui
