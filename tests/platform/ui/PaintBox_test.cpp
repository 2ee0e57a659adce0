#include "platform/ui/PaintBox.h"

#include "platform/ui/RecordingCanvas.h"
#include "UiTestSupport.h"

#include <vector>

using namespace qx::ui;
using qx::ui::test::UiTest;

TEST_F(UiTest, APaintBoxDrawsItselfAndKeepsItsBarsInRange) {
    auto* f = app().createForm<Form>("frmBox");
    f->setClientSize(300, 200);
    auto* box = f->add<PaintBox>("pbChart");
    box->setBounds(0, 0, 300, 200);
    box->OnPaint = [](Component*, Canvas& c) {
        c.penColor = color::Red;
        c.line(0, 0, 10, 10);
        c.textOut(5, 5, "Итого");
    };
    RecordingCanvas canvas({300, 200});
    box->paint(canvas);
    ASSERT_EQ(canvas.items().size(), 3u);
    EXPECT_EQ(canvas.items()[0].op, RecordingCanvas::Op::Fill);
    EXPECT_EQ(canvas.items()[1].color, color::Red);
    EXPECT_EQ(canvas.texts(), (std::vector<std::string>{"Итого"}));

    ScrollBarInfo bar;
    bar.max = 99;
    bar.page = 10;
    bar.position = 500;
    bar.visible = true;
    box->setScrollBar(ScrollBarKind::Vertical, bar);
    EXPECT_EQ(box->scrollBar(ScrollBarKind::Vertical).position, 90);  // the last a page of 10 allows
    EXPECT_EQ(box->clientWidth(), 300 - PaintBox::ScrollBarSize);
    std::vector<int> seen;
    box->OnScroll = [&](Component*, ScrollBarKind, ScrollCode, int& p) { seen.push_back(p); };
    box->scroll(ScrollBarKind::Vertical, ScrollCode::PageUp, 0);
    box->scroll(ScrollBarKind::Vertical, ScrollCode::LineUp, 0);
    box->scroll(ScrollBarKind::Vertical, ScrollCode::Top, 0);
    EXPECT_EQ(seen, (std::vector<int>{80, 79, 0}));
    f->show();
    EXPECT_TRUE(f->wheelAt(100, 100, -120));
    EXPECT_EQ(box->scrollBar(ScrollBarKind::Vertical).position, 3);

    // The mouse on a bar is the bar's; on the face it is the box's.
    std::vector<Point> presses;
    box->OnMouseDown = [&](Component*, MouseButton, ShiftState, int x, int y) { presses.push_back({x, y}); };
    f->clickAt(295, 50);
    f->clickAt(50, 50);
    EXPECT_EQ(presses, (std::vector<Point>{{50, 50}}));
    EXPECT_EQ(box->className(), "TCustomControl");
}
