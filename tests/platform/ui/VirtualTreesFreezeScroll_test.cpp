/*
 * Checks a tree whose first columns stay put while the others scroll sideways by whole columns.
 * Each test calls make() to build a shown form with equal 50-pixel columns, then scrolls, focuses,
 * drags or paints and compares the scroll position with the columns left visible. Scrolling here
 * hides columns instead of shifting pixels, so the position counts columns scrolled out, and the
 * pixel offset matters only when freezing is off. Other tests cover the animation steps, the line
 * beside the frozen area and the copying of settings between trees.
 */
#include "platform/ui/VirtualTreesFreezeScroll.h"

#include "platform/ui/RecordingCanvas.h"
#include "UiTestSupport.h"

#include <string>
#include <vector>

using namespace qx::ui;
using qx::ui::test::UiTest;

namespace vstfs_test {

// A frozen-column tree of equal columns (50 pixels) and a few rows.
struct FreezeTest : UiTest {
    Form* form = nullptr;
    TVirtualStringTreeFreezeScroll* tree = nullptr;

    // With the default width of 400, eight columns fit; tests that need scrolling pass more
    // columns or a smaller width. The options are or-ed in so that the tree's defaults stay on.
    void make(int columns, int frozen, int width = 400) {
        form = app().createForm<Form>("frmFreeze");
        form->setClientSize(width, 200);
        tree = form->add<TVirtualStringTreeFreezeScroll>("vstfs");
        tree->setBounds(0, 0, width, 200);
        auto& h = tree->Header();
        h.SetOptions(h.Options() | vt::hoVisible | vt::hoDrag);
        for (int i = 0; i < columns; ++i) {
            auto* c = h.AddColumn();
            c->SetText("К" + std::to_string(i));
            c->SetWidth(50);
        }
        auto& o = tree->TreeOptions();
        o.SetFreezeScrollOptions(o.FreezeScrollOptions() | toFreezeHScroll);
        o.SetSelectionOptions(o.SelectionOptions() | vt::toExtendedFocus);
        tree->SetFreezeScrollColumnCount(frozen);
        for (int i = 0; i < 3; ++i) tree->AddChild(nullptr);
        form->show();
        tree->setFocus();
    }
    // The indexes of the columns shown, in position order.
    std::vector<int> shown() const { return tree->VisibleColumns(); }
    void hscroll(ScrollCode code, int position = 0) { tree->scroll(ScrollBarKind::Horizontal, code, position); }
};

} // namespace vstfs_test

using vstfs_test::FreezeTest;

TEST_F(FreezeTest, RanksScrollColumnByColumnAndTheFrozenOnesNeverMove) {
    make(6, 3, 200);
    // The maximum is the number of visible columns less the frozen ones: 6 - 3 = 3.
    EXPECT_EQ(tree->FreezeScrollMax(), 3);
    hscroll(ScrollCode::PageUp);  // at 0 nothing changes
    EXPECT_EQ(tree->FreezeScrollPos(), 0);
    hscroll(ScrollCode::LineDown);
    EXPECT_EQ(tree->FreezeScrollPos(), 1);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 4, 5}));  // rank 3 scrolled out only
    // Two separate flags are at work: Visible() turns false when a column is scrolled out, while
    // UserVisible keeps what the user chose. Scrolling back relies on the second to know which
    // columns to show again.
    EXPECT_FALSE(tree->Header().Column(3).Visible());
    EXPECT_TRUE(static_cast<TVirtualTreeColumnFreezeScroll&>(tree->Header().Column(3)).UserVisible);
    EXPECT_EQ(tree->ColumnLeft(2), 100);
    // Column 4 takes the place of the hidden column 3, right after the three frozen ones: 3 * 50 =
    // 150.
    EXPECT_EQ(tree->ColumnLeft(4), 150);
    hscroll(ScrollCode::Bottom);
    EXPECT_EQ(tree->FreezeScrollPos(), 3);
    hscroll(ScrollCode::PageDown);  // at M nothing changes
    EXPECT_EQ(tree->FreezeScrollPos(), 3);
    // Even at the far end the pixel offset is 0, since frozen scrolling works by hiding columns.
    EXPECT_EQ(tree->OffsetX(), 0);
    EXPECT_EQ(tree->GetFreezeColumnIndex(5), 5);
    EXPECT_EQ(tree->GetFreezeColumnIndex(9), 5);  // beyond the last: the last

    // A column the user hides stays hidden and leaves the count.
    hscroll(ScrollCode::Top);
    auto& c4 = tree->Header().Column(4);
    c4.SetOptions(c4.Options() & ~vt::coVisible);
    // Five columns are left visible and three of them are frozen, so 2 remain to scroll.
    EXPECT_EQ(tree->FreezeScrollMax(), 2);
    hscroll(ScrollCode::LineDown);
    hscroll(ScrollCode::LineUp);
    // Going one step down and back up must not bring column 4 back, as it was hidden by the user
    // and not by scrolling.
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 5}));

    // The same count keeps the place; another one goes back to 0.
    hscroll(ScrollCode::LineDown);
    tree->SetFreezeScrollColumnCount(3);
    EXPECT_EQ(tree->FreezeScrollPos(), 1);
    tree->SetFreezeScrollColumnCount(2);
    EXPECT_EQ(tree->FreezeScrollPos(), 0);
    // Five visible columns less two frozen ones.
    EXPECT_EQ(tree->FreezeScrollMax(), 3);
    tree->Header().ClearColumns();
    // Without columns there is no last one to fall back to, so the result is -2, which is not a
    // column index.
    EXPECT_EQ(tree->GetFreezeColumnIndex(0), -2);
    EXPECT_EQ(tree->FreezeScrollMax(), 0);
}

TEST_F(FreezeTest, TheBarRunsOverColumnPositionsAndHidesWhenEverythingFits) {
    make(10, 2);
    // Kept as a reference, so the checks below read the bar's current values after each scroll.
    const ScrollBarInfo& bar = tree->scrollBar(ScrollBarKind::Horizontal);
    EXPECT_TRUE(bar.visible);
    // Positions run from 0 to 10 - 2 = 8, and a page of 1 makes the last one reachable.
    EXPECT_EQ(bar.max, 8);
    EXPECT_EQ(bar.page, 1);
    EXPECT_EQ(bar.lastPosition(), 8);
    // A page moves the columns that are wholly shown: 400 - 100 frozen is six of 50.
    hscroll(ScrollCode::PageDown);
    EXPECT_EQ(tree->FreezeScrollPos(), 6);
    EXPECT_EQ(bar.position, 6);
    hscroll(ScrollCode::PageUp);
    EXPECT_EQ(tree->FreezeScrollPos(), 0);
    hscroll(ScrollCode::ThumbTrack, 4);
    EXPECT_TRUE(tree->ThumbTracking());
    EXPECT_EQ(tree->FreezeScrollPos(), 4);
    hscroll(ScrollCode::EndScroll);
    EXPECT_FALSE(tree->ThumbTracking());
    // Freezing off: every column back, the bar in pixels again.
    auto& o = tree->TreeOptions();
    o.SetFreezeScrollOptions(o.FreezeScrollOptions() & ~toFreezeHScroll);
    EXPECT_EQ(tree->FreezeScrollPos(), 0);
    EXPECT_EQ(shown().size(), 10u);
    // In pixel mode the range covers ten columns of 50, 0 to 499, and the page is the width of the
    // tree.
    EXPECT_EQ(bar.max, 499);
    EXPECT_EQ(bar.page, 400);
    hscroll(ScrollCode::ThumbTrack, 30);
    EXPECT_EQ(tree->OffsetX(), 30);
    EXPECT_EQ(tree->ColumnLeft(0), -30);
    o.SetFreezeScrollOptions(o.FreezeScrollOptions() | toFreezeHScroll);
    // The 30 pixels scrolled a moment ago are dropped, because the two modes do not share a
    // position.
    EXPECT_EQ(tree->OffsetX(), 0);
    EXPECT_EQ(bar.max, 8);
    tree->setWidth(600);
    // At 600 pixels all 500 pixels of columns fit, so the bar goes, unless it is asked to stay.
    EXPECT_FALSE(tree->scrollBar(ScrollBarKind::Horizontal).visible);
    tree->SetScrollBarsAlwaysVisible(true);
    EXPECT_TRUE(tree->scrollBar(ScrollBarKind::Horizontal).visible);
}

TEST_F(FreezeTest, TheFocusedColumnScrollsIntoViewByWholeColumnsFromEitherSide) {
    make(12, 2);  // 100 frozen, six of 50 beside them
    TVirtualNode* row = tree->GetFirst();
    tree->ChangeFocus(row, 9);  // right of the shown ones
    // Columns 2 to 4 are scrolled out, which makes column 9 the fifth scrollable one: 100 + 5 * 50
    // = 350. Position 2 would end it exactly on the edge at 400; the expected stop is one column
    // further.
    EXPECT_EQ(tree->FreezeScrollPos(), 3);
    EXPECT_EQ(tree->ColumnRight(9), 350);
    EXPECT_EQ(shown().front(), 0);
    tree->ChangeFocus(row, 3);  // scrolled out to the left
    EXPECT_EQ(tree->FreezeScrollPos(), 1);
    EXPECT_EQ(tree->ColumnLeft(3), 100);  // the first scrollable column
    form->pressKey(vk::Left);  // the frozen column next to it
    // Column 2 is scrolled out at position 1, so Left passes over it and lands on column 1. A
    // frozen column is already in view, hence the position does not change.
    EXPECT_EQ(tree->FocusedColumn(), 1);
    EXPECT_EQ(tree->FreezeScrollPos(), 1);
}

TEST_F(FreezeTest, DraggingATitleAcrossTheFrozenBoundaryMovesItByOne) {
    make(6, 3);
    int y = tree->HeaderHeight() / 2;
    // Column 5 onto the left half of column 3: just after the last frozen one.
    form->dragMouse({5 * 50 + 25, y}, {3 * 50 + 10, y});
    EXPECT_EQ(tree->Header().Column(5).Position(), 3);
    // A column dropped right at the boundary joins the frozen ones, so the count grows from 3 to 4
    // and the scrollable rest shrinks to 2.
    EXPECT_EQ(tree->FreezeScrollColumnCount(), 4);
    EXPECT_EQ(tree->FreezeScrollMax(), 2);
    // Column 0 among the frozen ones (after column 2) stays frozen.
    form->dragMouse({25, y}, {tree->ColumnLeft(2) + 40, y});
    // The order lists column indexes by position. An index stays with its column through the
    // drags; only the position changes.
    EXPECT_EQ(tree->Header().PositionOrder(), (std::vector<int>{1, 2, 0, 5, 3, 4}));
    EXPECT_EQ(tree->FreezeScrollColumnCount(), 4);
    // Out of the frozen area, onto the right half of the last frozen column.
    form->dragMouse({tree->ColumnLeft(0) + 25, y}, {tree->ColumnLeft(5) + 40, y});
    // Column 0 passes column 5, the last frozen one, and leaves the area, so 1, 2 and 5 stay
    // frozen.
    EXPECT_EQ(tree->Header().PositionOrder(), (std::vector<int>{1, 2, 5, 0, 3, 4}));
    EXPECT_EQ(tree->FreezeScrollColumnCount(), 3);
}

TEST_F(FreezeTest, AnimationStepsFollowTheDistance) {
    struct Case {
        int delta, steps, pause;
    };
    // Both lengths take 160 ms in total, 20 * 8 and 32 * 5. Opposite signs must give the same
    // steps and pause, and a zero distance gives none at all.
    for (Case c : {Case{20, 20, 8}, Case{-20, 20, 8}, Case{100, 32, 5}, Case{-100, 32, 5}, Case{0, 0, 0}}) {
        TFreezeScrollAnimation a = FreezeScrollAnimationSteps(c.delta);
        EXPECT_EQ(a.Steps, c.steps) << c.delta;
        EXPECT_EQ(a.PauseMs, c.pause) << c.delta;
        EXPECT_EQ(a.Offsets.size(), size_t(c.steps));
        // With no steps the list is empty, and back() on an empty vector is undefined.
        if (c.steps) {
            // Offsets are measured from the start, not from the previous step. The last must be
            // the exact distance: 32 steps of a rounded 3 pixels would end at 96 instead of 100.
            EXPECT_EQ(a.Offsets.back(), c.delta);
        }
        if (c.delta == 100 || c.delta == -100) {
            EXPECT_EQ(a.Offsets.front(), c.delta / 32);  // toward zero
        }
    }
    // Without a screen the scroll ends at once.
    make(6, 3, 200);
    auto& o = tree->TreeOptions();
    o.SetFreezeScrollOptions(o.FreezeScrollOptions() | toAnimatedHScroll);
    hscroll(ScrollCode::LineDown);
    EXPECT_FALSE(tree->Animating());
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 4, 5}));
}

TEST_F(FreezeTest, ASolidLineMarksTheLastFrozenColumnInTheRowsAndBelowThem) {
    make(6, 2);
    auto& o = tree->TreeOptions();
    // Replaces the whole option set, so freezing has to be named again beside the line options.
    o.SetFreezeScrollOptions(toFreezeHScroll | toSolidVertLine | toFullSolidVertLine);
    RecordingCanvas canvas({400, 200});
    tree->paint(canvas);
    std::vector<Rect> lines;
    for (const auto& i : canvas.items())
        if (i.op == RecordingCanvas::Op::Line && i.color == color::BtnText) lines.push_back(i.rect);
    int top = tree->HeaderHeight(), h = tree->DefaultNodeHeight();
    ASSERT_EQ(lines.size(), 4u);  // three rows and the stretch below them
    // Two frozen columns of 50 end at x 100, which puts the line on the last pixel inside them,
    // 99. A vertical line is recorded with zero width.
    EXPECT_EQ(lines[0], (Rect{99, top, 0, h - 1}));
    EXPECT_EQ(lines[3], (Rect{99, top + 3 * h, 0, tree->clientHeight() - top - 3 * h}));
    o.SetFreezeScrollOptions(toFreezeHScroll | toSolidVertLine);
    // The canvas keeps what it recorded, so the first painting must be dropped before counting
    // again.
    canvas.clear();
    tree->paint(canvas);
    int count = 0;
    for (const auto& i : canvas.items()) count += i.op == RecordingCanvas::Op::Line && i.color == color::BtnText;
    // Without toFullSolidVertLine the stretch below the rows is gone and one line per row is left.
    EXPECT_EQ(count, 3);
}

TEST_F(FreezeTest, CopyingSettingsTakesOptionsHeaderAndEventsAndTheFrozenCountOnlyFromAFrozenTree) {
    make(6, 3);
    auto* plain = form->add<TVirtualStringTree>("vst");
    plain->setBounds(10, 20, 300, 150);
    plain->Header().AddColumn()->SetText("Имя");
    plain->Header().Column(0).SetWidth(120);
    plain->TreeOptions().SetMiscOptions(vt::toEditable | vt::toGridExtensions);
    plain->SetRootNodeCount(7);
    int got = 0;
    plain->OnGetText = [&](Component*, TVirtualNode*, int, TVSTTextType, std::string& t) {
        ++got;
        t = "x";
    };
    tree->Assign(*plain);
    EXPECT_EQ(tree->Header().ColumnCount(), 1);
    EXPECT_EQ(tree->Header().Column(0).Text(), "Имя");
    EXPECT_EQ(tree->TreeOptions().MiscOptions(), vt::toEditable | vt::toGridExtensions);
    EXPECT_EQ(tree->bounds(), (Rect{10, 20, 300, 150}));
    EXPECT_EQ(tree->RootNodeCount(), 7);
    // The count stays at 3 even though the copied header has a single column.
    EXPECT_EQ(tree->FreezeScrollColumnCount(), 3);  // a plain tree has none to give
    EXPECT_EQ(tree->GetText(tree->GetFirst(), 0), "x");
    // The copied handler answers for this tree too, and it ran just once, for the GetText call
    // above.
    EXPECT_EQ(got, 1);

    auto* other = form->add<TVirtualStringTreeFreezeScroll>("vstfs2");
    other->TreeOptions().SetFreezeScrollOptions(toFreezeHScroll | toAnimatedHScroll);
    other->SetFreezeScrollColumnCount(1);
    tree->Assign(*other);
    EXPECT_EQ(tree->FreezeScrollColumnCount(), 1);
    EXPECT_EQ(tree->FreezeScrollOptions(), toFreezeHScroll | toAnimatedHScroll);
}
