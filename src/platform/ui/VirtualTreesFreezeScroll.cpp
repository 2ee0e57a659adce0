/*
 * Keeps the first columns of a string tree in place and scrolls the others by whole columns,
 * hiding and showing them through their visibility option. Column changes, option changes, scroll
 * bar messages and header drags end in SetFreezeScrollPos or UpdateFreezeScrollRange, which work
 * on the shared count, position and maximum. applyRanks then turns these into visible and hidden
 * columns, and UpdateHorizontalScrollBar shows them on the bar. The count of UserVisible columns
 * must be right before the range is computed, and the range before the position is clamped to it.
 * An animated scroll adds a timer and a saved column layout that paint draws over the finished
 * picture.
 */
#include "platform/ui/VirtualTreesFreezeScroll.h"

#include "platform/ui/Application.h"
#include "platform/ui/Components.h"

#include <algorithm>

namespace qx::ui {

// --- options ----------------------------------------------------------------

void TCustomStringTreeFreezeScrollOptions::SetFreezeScrollOptions(TVTFreezeScrollOptions value) {
    if (value == freeze_) return;
    auto* tree = dynamic_cast<TCustomVirtualStringTreeFreezeScroll*>(owner_);
    // The exclusive or finds a flipped bit: going from 12 to 13 gives 1, so toFreezeHScroll has
    // changed, while 12 to 14 leaves the scroll position alone. The reset runs while freeze_ still
    // has the old value, so scrolling back and its scroll bar update go by the old mode.
    // UpdateScrollBars below then works with the new one.
    if (tree && ((value ^ freeze_) & toFreezeHScroll)) {
        tree->SetFreezeScrollPos(0);
        tree->SetOffsetX(0);
    }
    freeze_ = value;
    if (tree) {
        tree->UpdateScrollBars(true);
        tree->invalidate();
    }
}

void TCustomStringTreeFreezeScrollOptions::AssignTo(TCustomStringTreeOptions& dest) const {
    // Goes through the setter of the destination, so that its own tree scrolls back and repaints
    // if needed. A destination of another options class receives just the inherited part.
    if (auto* d = dynamic_cast<TCustomStringTreeFreezeScrollOptions*>(&dest)) d->SetFreezeScrollOptions(freeze_);
    TCustomStringTreeOptions::AssignTo(dest);
}

// --- columns ----------------------------------------------------------------

TVirtualTreeColumnFreezeScroll::TVirtualTreeColumnFreezeScroll(TVTHeader& header)
    : TVirtualTreeColumn(header), UserVisible(Options() & vt::coVisible) {}

// The order matters. UserVisible is stored first because UpdateFreezeScrollRange counts it; the
// inherited setter then stores the options, which may show a column that is scrolled out;
// UserVisibilityChanged finally hides it again. applyRanks calls the inherited setter directly, so
// it neither comes back here nor overwrites UserVisible.
void TVirtualTreeColumnFreezeScroll::SetOptions(unsigned options) {
    bool visible = options & vt::coVisible;
    bool changed = visible != UserVisible;
    UserVisible = visible;
    auto* tree = dynamic_cast<TCustomVirtualStringTreeFreezeScroll*>(&Owner().Tree());
    if (changed && tree) tree->UpdateFreezeScrollRange();
    TVirtualTreeColumn::SetOptions(options);
    // A column scrolled out stays out whatever options it is given.
    if (tree) tree->UserVisibilityChanged();
}

// --- copying ----------------------------------------------------------------

void TCustomVirtualStringTreeAssignable::Assign(const TCustomVirtualStringTree& source) { AssignTreeSettings(source); }

// --- animation steps --------------------------------------------------------

TFreezeScrollAnimation FreezeScrollAnimationSteps(int Delta) {
    TFreezeScrollAnimation a;
    if (Delta == 0) return a;
    int w = Delta < 0 ? -Delta : Delta;
    a.Steps = w < 32 ? w : 32;
    a.PauseMs = 167 / a.Steps;
    for (int i = 1; i <= a.Steps; ++i) a.Offsets.push_back(int(int64_t(i) * Delta / a.Steps));
    return a;
}

// --- the tree ---------------------------------------------------------------

TCustomVirtualStringTreeFreezeScroll::TCustomVirtualStringTreeFreezeScroll(Component* owner)
    : TCustomVirtualStringTreeAssignable(owner) {
    // Again, now that the columns and options of this class can be made.
    Initialize();
}

TCustomVirtualStringTreeFreezeScroll::~TCustomVirtualStringTreeFreezeScroll() = default;

std::unique_ptr<TVirtualTreeColumn> TCustomVirtualStringTreeFreezeScroll::CreateColumn() {
    return std::make_unique<TVirtualTreeColumnFreezeScroll>(Header());
}

std::unique_ptr<TCustomStringTreeOptions> TCustomVirtualStringTreeFreezeScroll::CreateOptions() {
    return std::make_unique<TCustomStringTreeFreezeScrollOptions>(this);
}

// Reads as 0 when the options object is of another class, so freezing() is then false and the
// inherited scrolling applies.
TVTFreezeScrollOptions TCustomVirtualStringTreeFreezeScroll::FreezeScrollOptions() const {
    auto* o = dynamic_cast<const TCustomStringTreeFreezeScrollOptions*>(&TreeOptions());
    return o ? o->FreezeScrollOptions() : 0;
}

void TCustomVirtualStringTreeFreezeScroll::SetFreezeScrollOptions(TVTFreezeScrollOptions value) {
    if (auto* o = dynamic_cast<TCustomStringTreeFreezeScrollOptions*>(&TreeOptions())) o->SetFreezeScrollOptions(value);
}

void TCustomVirtualStringTreeFreezeScroll::publishCommonProperties() {
    TCustomVirtualStringTreeAssignable::publishCommonProperties();
    // Writing the property goes through the setter, so it also scrolls back and recomputes the
    // range.
    defineProperty("FreezeScrollColumnCount", [this] { return Variant(freezeCount_); },
                   [this](const Variant& v) { SetFreezeScrollColumnCount(int(v.asIntOr())); });
}

bool TCustomVirtualStringTreeFreezeScroll::freezing() const { return FreezeScrollOptions() & toFreezeHScroll; }

// The unchecked cast relies on CreateColumn making each column of this tree. An override that
// makes another column class would break it.
TVirtualTreeColumnFreezeScroll& TCustomVirtualStringTreeFreezeScroll::freezeColumn(int index) const {
    return static_cast<TVirtualTreeColumnFreezeScroll&>(Header().Column(index));
}

// Counts by UserVisible, not by the visibility option, so columns that are scrolled out still
// count. Otherwise the range would shrink with each scroll.
int TCustomVirtualStringTreeFreezeScroll::userVisibleCount() const {
    int n = 0;
    for (int i = 0; i < Header().ColumnCount(); ++i)
        if (freezeColumn(i).UserVisible) ++n;
    return n;
}

void TCustomVirtualStringTreeFreezeScroll::SetFreezeScrollColumnCount(int value) {
    if (value == freezeCount_) return;
    // Must come before the new count is stored, because applyRanks leaves ranks below the count
    // untouched. With count 1 and position 2, ranks 1 and 2 are hidden; if the count became 3
    // first, they would be frozen and stay hidden.
    SetFreezeScrollPos(0);
    freezeCount_ = value;
    UpdateFreezeScrollRange();
    invalidate();
}

// With 5 UserVisible columns and 2 frozen the maximum is 3. If one of them is then hidden by the
// user, the maximum drops to 2 and a position of 3 is pulled back to 2. More frozen columns than
// visible ones give 0, not a negative range.
void TCustomVirtualStringTreeFreezeScroll::UpdateFreezeScrollRange() {
    freezeMax_ = std::max(0, userVisibleCount() - freezeCount_);
    if (freezePos_ > freezeMax_) SetFreezeScrollPos(freezeMax_);
    UpdateHorizontalScrollBar(true);
}

void TCustomVirtualStringTreeFreezeScroll::UserVisibilityChanged() {
    // At position 0 no rank is scrolled out, so there is nothing to hide again.
    if (freezePos_ > 0) applyRanks();
}

void TCustomVirtualStringTreeFreezeScroll::UpdateRangeX() {
    if (Header().ColumnCount() > 0) {
        rangeX_ = Header().TotalWidth();
        return;
    }
    // Without columns each visible row is measured: a text 50 wide at level 2 with an indent of 18
    // needs 50 + 3 * 18 = 104.
    int widest = 0;
    for (TVirtualNode* n : VisibleRows())
        widest = std::max(widest, measureText(font(), GetText(n, vt::NoColumn)).width + (n->Level() + 1) * Indent());
    rangeX_ = widest;
}

// A negative Rank matches nothing and so also falls back to the last UserVisible column. This is
// why the line painting checks freezeCount_ > 0 before it asks for rank freezeCount_ - 1.
int TCustomVirtualStringTreeFreezeScroll::GetFreezeColumnIndex(int Rank) const {
    int rank = 0, last = -2;
    for (int i : Header().PositionOrder()) {
        if (!freezeColumn(i).UserVisible) continue;
        if (rank == Rank) return i;
        last = i;
        ++rank;
    }
    return last;
}

int TCustomVirtualStringTreeFreezeScroll::rankLeft(int rank) const {
    int i = GetFreezeColumnIndex(rank);
    return i >= 0 ? ColumnLeft(i) : 0;
}

int TCustomVirtualStringTreeFreezeScroll::rankWidth(int rank) const {
    int i = GetFreezeColumnIndex(rank);
    return i >= 0 ? Header().Column(i).Width() : 0;
}

// With 5 ranks, 1 frozen and position 2, rank 0 is left alone, ranks 1 and 2 are hidden, and 3 and
// 4 are shown. Columns the user has hidden have no rank and are skipped. The update bracket groups
// the option changes.
void TCustomVirtualStringTreeFreezeScroll::applyRanks() {
    BeginUpdate();
    int rank = 0;
    for (int i : Header().PositionOrder()) {
        auto& c = freezeColumn(i);
        if (!c.UserVisible) continue;
        if (rank >= freezeCount_) {
            unsigned o = c.Options();
            unsigned want = rank < freezeCount_ + freezePos_ ? (o & ~vt::coVisible) : (o | vt::coVisible);
            // The plain setter: UserVisible keeps the user's choice.
            if (want != o) c.TVirtualTreeColumn::SetOptions(want);
        }
        ++rank;
    }
    EndUpdate();
}

// Q is not clamped here: callers pass a value in 0 .. freezeMax_. An unchanged position returns at
// once, which also ends the recursion when UpdateHorizontalScrollBar calls back with 0.
void TCustomVirtualStringTreeFreezeScroll::SetFreezeScrollPos(int Q) {
    if (Q == freezePos_) return;
    const int F = freezeCount_, C = Header().ColumnCount();
    const int oldRank = std::min(F + freezePos_, C), newRank = std::min(F + Q, C);
    const bool animated = FreezeScrollOptions() & toAnimatedHScroll;
    // Scrolling right is animated before applyRanks, because AnimateHScroll copies the layout and
    // needs the columns that are about to go. With scrollable columns 100 wide starting at 100,
    // going from 0 to 1 gives X = 100 and Delta = 100 - 200 = -100. Scrolling left is animated
    // after applyRanks, when the returning columns are back in the layout, and Delta is positive.
    if (animated && oldRank < newRank && newRank < C)
        AnimateHScroll(rankLeft(oldRank), rankLeft(oldRank) - rankLeft(newRank));
    freezePos_ = Q;
    applyRanks();
    if (animated && newRank < oldRank && oldRank < C)
        AnimateHScroll(rankLeft(newRank), rankLeft(oldRank) - rankLeft(newRank));
    UpdateHorizontalScrollBar(true);
    invalidate();
}

void TCustomVirtualStringTreeFreezeScroll::AnimateHScroll(int X, int Delta) {
    if (Delta == 0) return;
    // Without a screen there is no picture to move.
    if (app().mode() != InteractionMode::Screen || !app().presenter()) return;
    Animation a;
    a.X = X;
    a.Delta = Delta;
    a.Steps = FreezeScrollAnimationSteps(Delta);
    a.Start = app().nowMs();
    // Keeps the columns reaching past X, so the frozen ones do not move. The copy is needed
    // because applyRanks may change the real layout while the animation runs. A scroll that starts
    // during another replaces it.
    for (const TColumnSpan& s : ColumnLayout())
        if (s.Left + s.Width > X) a.Layout.push_back(s);
    animation_ = std::move(a);
    if (!timer_) {
        timer_ = make<Timer>();
        timer_->OnTimer = [this](Component*) { animationTick(); };
    }
    timer_->setInterval(std::max(1, animation_->Steps.PauseMs));
    timer_->setEnabled(true);
    invalidate();
}

void TCustomVirtualStringTreeFreezeScroll::animationTick() {
    if (!animation_) {
        if (timer_) timer_->setEnabled(false);
        return;
    }
    Animation& a = *animation_;
    // The step the clock has reached: the picture keeps pace with the pauses
    // even when the message loop comes round less often.
    int64_t elapsed = app().nowMs() - a.Start;
    // With 5 ms pauses, 23 ms after the start gives 23 / 5 + 1 = step 5, however many ticks were
    // missed.
    a.Step = int(std::min<int64_t>(a.Steps.Steps, elapsed / std::max(1, a.Steps.PauseMs) + 1));
    if (a.Step >= a.Steps.Steps) {
        // Dropping the animation makes the next paint show the plain tree, already in its end
        // state. The reference a is dead from here on.
        animation_.reset();
        timer_->setEnabled(false);
    }
    invalidate();
}

void TCustomVirtualStringTreeFreezeScroll::paint(Canvas& canvas) {
    TCustomVirtualStringTreeAssignable::paint(canvas);
    if (!animation_) return;
    const Animation& a = *animation_;
    // Before the first tick Step is 0 and no offset applies. For a Delta of -100 the shift runs
    // from 0 to -100; for 100 it runs from -100 to 0, so both end where the finished picture
    // stands.
    int d = a.Step > 0 ? a.Steps.Offsets[a.Step - 1] : 0;
    // Scrolling right the old picture moves out to the left; scrolling left
    // the new one comes in from the left.
    int shift = a.Delta < 0 ? d : d - a.Delta;
    std::vector<TColumnSpan> layout = a.Layout;
    for (TColumnSpan& s : layout) s.Left += shift;
    Rect area{a.X, 0, std::max(0, clientWidth() - a.X), clientHeight()};
    // The clip keeps the shifted columns from painting over the frozen ones to the left of X.
    canvas.setClip(area);
    canvas.brushColor = color();
    canvas.fillRect(area);
    PaintColumns(canvas, layout);
    canvas.clearClip();
}

bool TCustomVirtualStringTreeFreezeScroll::ScrollIntoView(TVirtualNode* node, bool center, bool horizontally) {
    const int F = freezeCount_;
    if (!horizontally || Header().ColumnCount() == 0 || F <= 1)
        return TCustomVirtualStringTreeAssignable::ScrollIntoView(node, center, horizontally);
    // The inherited method does just the vertical part; its pixel-wise horizontal scrolling would
    // work against the column-wise one.
    bool result = TCustomVirtualStringTreeAssignable::ScrollIntoView(node, center, false);
    if (FocusedColumn() < 0) return result;
    const TVirtualTreeColumn& focused = Header().Column(FocusedColumn());
    int c = focused.Position();
    if (c < F) return result;
    // A column left of the shown range skips this block and becomes the first scrollable one. One
    // beyond the right edge is brought in with as many left neighbours as fit.
    if (c >= freezePos_ + F) {
        if (ColumnRight(FocusedColumn()) <= clientWidth()) return result;
        int lastFrozen = GetFreezeColumnIndex(F - 1);
        // R is the room left beside the frozen columns once the focused one is placed. With all
        // columns visible, a client width of 400, frozen columns ending at 150, a focused column
        // 100 wide at position 6 and others 80 wide, R goes 150, 70, -10 and c ends at 5: columns
        // 5 and 6 take 180 of 250, and column 4 would not fit.
        int R = clientWidth() - (lastFrozen >= 0 ? ColumnRight(lastFrozen) : 0) - focused.Width();
        for (int m = c; R > 0 && m > 0; --m) {
            c = m;
            int left = Header().ColumnAtPosition(m - 1);
            if (left >= 0 && freezeColumn(left).UserVisible) R -= Header().Column(left).Width();
        }
    }
    SetFreezeScrollPos(std::clamp(c - F, 0, freezeMax_));
    return true;
}

void TCustomVirtualStringTreeFreezeScroll::UpdateHorizontalScrollBar(bool repaint) {
    if (!freezing() || Header().ColumnCount() == 0) {
        TCustomVirtualStringTreeAssignable::UpdateHorizontalScrollBar(repaint);
        return;
    }
    // Done before the style check, so RangeX() is current even when no horizontal bar is wanted.
    UpdateRangeX();
    if (ScrollBars() != TScrollStyle::ssHorizontal && ScrollBars() != TScrollStyle::ssBoth) return;
    // Includes the scrolled-out columns. Counting just those on screen could make the rest seem to
    // fit and send the position back to 0.
    int userWidth = 0;
    for (int i = 0; i < Header().ColumnCount(); ++i)
        if (freezeColumn(i).UserVisible) userWidth += Header().Column(i).Width();
    ScrollBarInfo bar;
    // The bar counts columns, not pixels: its position is freezePos_ and its end is freezeMax_.
    if (clientWidth() < userWidth || ScrollBarsAlwaysVisible()) {
        bar.visible = true;
        bar.min = 0;
        bar.max = freezeMax_;
        bar.page = 1;
        bar.position = freezePos_;
        // Shown, but greyed, when there is nothing to scroll.
        bar.enabled = freezeMax_ > 0;
    } else if (freezePos_ != 0) {
        // Everything fits: no column may stay scrolled out with no bar to bring it back.
        SetFreezeScrollPos(0);
        // SetFreezeScrollPos has already run this method again at position 0 and set the bar.
        return;
    }
    setScrollBar(ScrollBarKind::Horizontal, bar, repaint);
}

void TCustomVirtualStringTreeFreezeScroll::HandleHScroll(ScrollCode code, int position) {
    if (!freezing()) {
        TCustomVirtualStringTreeAssignable::HandleHScroll(code, position);
        return;
    }
    const int F = freezeCount_, P = freezePos_, M = freezeMax_, W = clientWidth();
    int Q = P;
    switch (code) {
    case ScrollCode::LineUp:
        if (P > 0) Q = P - 1;
        break;
    case ScrollCode::LineDown:
        if (P < M) Q = P + 1;
        break;
    case ScrollCode::PageUp:
        if (P >= 1) {
            // T starts at the left edge of the first shown scrollable column, and widths are added
            // going back until they pass the client width. With that edge at 100, columns 120
            // wide, a width of 400 and P = 5, T goes 220, 340, 460 and Q becomes 2.
            int T = rankLeft(F + P);
            int q = P - 1;
            for (;;) {
                T += rankWidth(F + q);
                if (T > W || q == 0) break;
                --q;
            }
            Q = q;
        }
        break;
    case ScrollCode::PageDown: {
        // The mirror of PageUp: the first column that does not fit whole becomes the first one
        // shown. With the same widths and P = 0, T passes 400 at q = 2. The test against M stops
        // the walk at the last position.
        int T = rankLeft(F + P);
        int q = P;
        for (;;) {
            T += rankWidth(F + q);
            if (T > W || q + 1 > M) break;
            ++q;
        }
        Q = q;
        break;
    }
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
        SetThumbTracking(true);
        // The thumb position is already a column count, as the bar was set up in those units.
        Q = position;
        break;
    case ScrollCode::Top: Q = 0; break;
    case ScrollCode::Bottom: Q = M; break;
    // Returns without scrolling; the bar is just brought in line with the position reached.
    case ScrollCode::EndScroll:
        SetThumbTracking(false);
        UpdateHorizontalScrollBar(false);
        return;
    }
    SetFreezeScrollPos(std::clamp(Q, 0, M));
}

Color TCustomVirtualStringTreeFreezeScroll::cornerColor() const {
    bool both = scrollBar(ScrollBarKind::Horizontal).visible && scrollBar(ScrollBarKind::Vertical).visible;
    return both ? color::BtnFace : color::None;
}

void TCustomVirtualStringTreeFreezeScroll::DoAfterCellPaint(Canvas& canvas, TVirtualNode* node, int column,
                                                            const Rect& cellRect) {
    const TVTFreezeScrollOptions o = FreezeScrollOptions();
    if ((o & toFreezeHScroll) && (o & toSolidVertLine) && freezeCount_ > 0 &&
        column == GetFreezeColumnIndex(freezeCount_ - 1)) {
        // On the cell's last pixel column, where the line below the rows
        // goes on: the next cell, painted after this one, would cover the
        // column beyond it.
        bool grid = TreeOptions().PaintOptions() & vt::toShowHorzGridLines;
        canvas.penColor = color::BtnText;
        int x = cellRect.right() - 1;
        canvas.line(x, cellRect.top, x, cellRect.bottom() - (grid ? 0 : 1));
    }
    // Runs after the line, so whatever the inherited step draws lies on top of it.
    TCustomVirtualStringTreeAssignable::DoAfterCellPaint(canvas, node, column, cellRect);
}

void TCustomVirtualStringTreeFreezeScroll::DoAfterPaint(Canvas& canvas) {
    const TVTFreezeScrollOptions o = FreezeScrollOptions();
    if ((o & toFreezeHScroll) && (o & toSolidVertLine) && (o & toFullSolidVertLine) && freezeCount_ > 0) {
        // The same pixel column as in DoAfterCellPaint, so the two parts join into one line.
        int x = rankLeft(freezeCount_ - 1) + rankWidth(freezeCount_ - 1) - 1;
        const auto& rows = VisibleRows();
        // Rows from the top one down, limited to what the height holds, a partly visible row
        // included: a height of 105 with rows of 18 gives (105 + 17) / 18 = 6. With a header of 20
        // the rows end at 20 + 6 * 18 = 128, and the line starts there if the client area is
        // higher. With no rows it starts below the header.
        int shown = std::min(int(rows.size()) - TopIndex(), (TreeClientHeight() + DefaultNodeHeight() - 1) /
                                                                std::max(1, DefaultNodeHeight()));
        int top = HeaderHeight();
        bool draw = true;
        if (!rows.empty() && shown > 0) {
            int bottom = HeaderHeight() + shown * DefaultNodeHeight();
            if (bottom >= clientHeight() || bottom == 0) draw = false;
            top = bottom;
        }
        if (draw) {
            canvas.penColor = color::BtnText;
            canvas.line(x, top, x, clientHeight());
        }
    }
    TCustomVirtualStringTreeAssignable::DoAfterPaint(canvas);
}

void TCustomVirtualStringTreeFreezeScroll::DoHeaderDragged(int column, int oldPosition) {
    const int F = freezeCount_;
    if (F > 0) {
        // The boundary as it stood before the drop: the place after the last
        // frozen column (by rank, so that a column dragged in earlier counts).
        std::vector<int> before = Header().PositionOrder();
        const int newPosition = Header().Column(column).Position();
        // The header already holds the new order, so the move is undone in the copy.
        before.erase(before.begin() + newPosition);
        before.insert(before.begin() + oldPosition, column);
        int B = 0, rank = 0;
        for (int p = 0; p < int(before.size()); ++p)
            if (freezeColumn(before[p]).UserVisible && rank++ == F - 1) {
                B = p + 1;
                break;
            }
        const int was = freezeCount_;
        // With 4 visible columns and 2 frozen, B is 2. A drop from position 3 to 0 joins the
        // frozen columns and makes the count 3; one from 0 to 3 leaves them and makes it 1.
        if (newPosition <= B && oldPosition >= B) ++freezeCount_;
        else if (newPosition >= B - 1 && oldPosition < B) --freezeCount_;
        if (freezeCount_ != was) {
            // The count is changed directly, not through its setter, so the scroll position is
            // kept unless the new maximum is lower. applyRanks is still needed, since the boundary
            // has moved even if the position has not.
            UpdateFreezeScrollRange();
            applyRanks();
            invalidate();
        }
    }
    TCustomVirtualStringTreeAssignable::DoHeaderDragged(column, oldPosition);
}

void TCustomVirtualStringTreeFreezeScroll::ColumnAdded(TVirtualTreeColumn& column) {
    auto& c = static_cast<TVirtualTreeColumnFreezeScroll&>(column);
    c.UserVisible = c.Options() & vt::coVisible;
    UpdateFreezeScrollRange();
}

void TCustomVirtualStringTreeFreezeScroll::ColumnRemoving(TVirtualTreeColumn& column) {
    // Cleared first so that the range leaves this column out even if the header still lists it.
    static_cast<TVirtualTreeColumnFreezeScroll&>(column).UserVisible = false;
    UpdateFreezeScrollRange();
}

void TCustomVirtualStringTreeFreezeScroll::Assign(const TCustomVirtualStringTree& source) {
    // The settings come first, so that the range is computed from the columns taken over. A source
    // without freezing leaves the count as it is.
    TCustomVirtualStringTreeAssignable::Assign(source);
    if (auto* f = dynamic_cast<const TCustomVirtualStringTreeFreezeScroll*>(&source))
        SetFreezeScrollColumnCount(f->FreezeScrollColumnCount());
}

TVirtualStringTreeFreezeScroll::TVirtualStringTreeFreezeScroll(Component* owner)
    : TCustomVirtualStringTreeFreezeScroll(owner) {
    // While the base constructor runs, virtual calls do not reach this class's CreateOptions.
    // Running it again gives the options class that TreeOptions() casts to.
    Initialize();
}

std::unique_ptr<TCustomStringTreeOptions> TVirtualStringTreeFreezeScroll::CreateOptions() {
    return std::make_unique<TStringTreeFreezeScrollOptions>(this);
}

} // namespace qx::ui
