// Runs in the same binary as the presenter tests, which make the QApplication.

#include "platform/ui/qt/QtPresenter.h"

#include "platform/ui/VirtualTreesFreezeScroll.h"
#include "support/KeyStrokes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>

using namespace qx::ui;

namespace freeze_screen {

// Sends press and release straight to the widget given, and both are handled before the call
// returns, so a test can check the result on the next line. The text goes with the key code
// because an edit inserts the text, not the code.
void press(QWidget* w, int qtKey, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &up);
}

// Three frozen columns of 80 pixels and twenty of 60 that scroll, thirty rows.
struct FreezeTreeScreen : ::testing::Test {
    std::unique_ptr<qt::QtPresenter> presenter;
    Form* form = nullptr;
    TVirtualStringTreeFreezeScroll* tree = nullptr;
    std::vector<std::string> stored;

    void SetUp() override {
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        form = app().createForm<Form>("frmFreeze");
        form->setCaption("Замороженные столбцы");
        form->setClientSize(640, 320);
        tree = form->add<TVirtualStringTreeFreezeScroll>("vstfs");
        tree->setBounds(0, 0, 640, 320);
        auto& h = tree->Header();
        h.SetOptions(h.Options() | vt::hoVisible | vt::hoShowSortGlyphs);
        h.SetHeight(34);
        // The frozen part takes 3 * 80 = 240 pixels and the rest 20 * 60 = 1200, so the 640 pixel
        // tree has to scroll.
        for (int i = 0; i < 23; ++i) {
            auto* c = h.AddColumn();
            c->SetText(i < 3 ? "Неподвижный\r" + std::to_string(i) : "Столбец\r" + std::to_string(i));
            c->SetWidth(i < 3 ? 80 : 60);
            if (i >= 3) c->SetAlignment(Alignment::Right);
        }
        h.SetMainColumn(0);
        h.SetSortColumn(1);
        auto& o = tree->TreeOptions();
        o.SetFreezeScrollOptions(toFreezeHScroll | toSolidVertLine | toFullSolidVertLine);
        o.SetSelectionOptions(o.SelectionOptions() | vt::toExtendedFocus);
        o.SetPaintOptions(o.PaintOptions() | vt::toShowHorzGridLines | vt::toShowVertGridLines);
        tree->SetFreezeScrollColumnCount(3);
        tree->BeginUpdate();
        // Group r holds r and its children r * 10 + k, so ids repeat: group 1 and the second child
        // of group 0 both hold 1. With three groups open, 3 * 5 + 3 = 18 rows are shown.
        for (int r = 0; r < 6; ++r) {
            TVirtualNode* g = tree->AddChild(nullptr);
            g->Data = r;
            for (int k = 0; k < 4; ++k) tree->AddChild(g)->Data = r * 10 + k;
            if (r < 3) tree->SetExpanded(g, true);
        }
        tree->EndUpdate();
        // Cells past the first column read id * 100 + column: id 1 in column 17 gives "117".
        tree->OnGetText = [](Component*, TVirtualNode* n, int column, TVSTTextType, std::string& text) {
            int id = *n->GetData<int>();
            text = column == 0 ? (n->Parent() ? "Строка " : "Группа ") + std::to_string(id)
                               : std::to_string(id * 100 + column);
        };
        tree->OnNewText = [this](Component*, TVirtualNode*, int, std::string text) { stored.push_back(text); };
        form->show();
        tree->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The application is reset while the presenter still exists, the reverse of the order in
        // SetUp.
        app().reset();
        presenter.reset();
    }
    QWidget* outer() { return presenter->widgetOf(*tree); }
    // The point lies below the 34 pixel header, so this is the child that shows the rows and takes
    // the clicks.
    QWidget* face() { return outer()->childAt(10, 60); }
    QScrollBar* hbar() {
        for (QScrollBar* b : outer()->findChildren<QScrollBar*>())
            if (b->orientation() == Qt::Horizontal) return b;
        return nullptr;
    }
    // Pending events run first, so a repaint that waits in the queue is in the picture.
    QImage picture() {
        QCoreApplication::processEvents();
        return outer()->grab().toImage();
    }
};

} // namespace freeze_screen

using freeze_screen::FreezeTreeScreen;
using freeze_screen::press;

TEST_F(FreezeTreeScreen, TheFrozenColumnsStayPutWhileTheOthersScrollColumnByColumn) {
    ASSERT_NE(face(), nullptr);
    QScrollBar* bar = hbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // The bar counts columns, not pixels: its range is the twenty columns that scroll.
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->pageStep(), 1);

    QImage before = picture();
    ASSERT_TRUE(before.save(QString::fromStdString(
                                (std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_freeze_tree.png").string()),
                            "PNG"));
    // The solid line after the last frozen column, in the rows and below them.
    const int line = 3 * 80;
    EXPECT_LT(qGray(before.pixel(line - 1, 34 + 18 * 5 + 9)), 100);
    EXPECT_LT(qGray(before.pixel(line - 1, 300)), 100);

    // The bar's right arrow scrolls one column: the frozen part stays pixel for pixel.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(tree->FreezeScrollPos(), 1);
    EXPECT_EQ(bar->value(), 1);
    // A column scrolled away counts as not visible; column 3 is the first one after the frozen
    // three.
    EXPECT_FALSE(tree->Header().Column(3).Visible());
    QImage after = picture();
    QRect frozen(0, 0, line, 300);
    EXPECT_EQ(before.copy(frozen), after.copy(frozen));
    EXPECT_NE(before.copy(QRect(line + 2, 0, 300, 300)), after.copy(QRect(line + 2, 0, 300, 300)));

    // A click on a cell focuses it; arrows go on across the columns and
    // scroll the one they reach into view.
    QPoint cell(tree->ColumnLeft(5) + 20, 34 + 18 * 2 + 9);
    qx::ui::test::click(face(), cell);
    EXPECT_EQ(tree->FocusedColumn(), 5);
    // The click at y = 34 + 18 * 2 + 9 = 79 hits the third row: group 0, its child 0, then its
    // child 1.
    EXPECT_EQ(*tree->FocusedNode()->GetData<int>(), 1);
    // Twelve steps from column 5 end at 17, which starts out beyond the right edge.
    for (int i = 0; i < 12; ++i) press(outer(), Qt::Key_Right);
    EXPECT_EQ(tree->FocusedColumn(), 17);
    EXPECT_LE(tree->ColumnRight(17), tree->clientWidth());
    EXPECT_EQ(bar->value(), tree->FreezeScrollPos());
    EXPECT_GT(tree->FreezeScrollPos(), 1);
    // Only the 34 pixel title strip is compared here, since the focus now marks a cell in the
    // rows.
    EXPECT_EQ(picture().copy(frozen).copy(0, 0, line, 34), before.copy(QRect(0, 0, line, 34)));  // frozen titles

    // F2 opens the editor over the cell; typed keys go to it; Enter stores.
    press(outer(), Qt::Key_F2);
    ASSERT_TRUE(tree->IsEditing());
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*tree->Editor()));
    ASSERT_NE(le, nullptr);
    EXPECT_TRUE(le->isVisible());
    EXPECT_EQ(le->mapTo(outer(), QPoint(0, 0)).x(), tree->ColumnLeft(17));
    press(le, Qt::Key_7, "7");
    press(le, Qt::Key_Return);
    EXPECT_FALSE(tree->IsEditing());
    // The cell read "117" when the editor opened, so a lone "7" shows that typing replaced the
    // whole text, and that it was stored once.
    EXPECT_EQ(stored, (std::vector<std::string>{"7"}));
}

TEST_F(FreezeTreeScreen, AnAnimatedScrollMovesInStepsFromTheModelsTimer) {
    // With the manual clock, time passes only in advanceClock, so the checks in mid-animation
    // don't depend on the speed of the machine.
    app().useManualClock(true);
    auto& o = tree->TreeOptions();
    o.SetFreezeScrollOptions(o.FreezeScrollOptions() | toAnimatedHScroll);
    hbar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(tree->Animating());
    EXPECT_EQ(tree->FreezeScrollPos(), 1);  // the model is there at once; only the picture moves
    // After 60 the picture still moves; after 60 + 120 = 180 it has arrived.
    app().advanceClock(60);
    EXPECT_TRUE(tree->Animating());
    app().advanceClock(120);
    EXPECT_FALSE(tree->Animating());
}
