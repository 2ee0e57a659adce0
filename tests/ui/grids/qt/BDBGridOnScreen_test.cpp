// The classic grid shown through the Qt presenter on the offscreen
// platform: frozen columns, record colours, wrapped titles and "..." texts,
// sorting by clicks on the titles with and without Ctrl.

#include "platform/db/ClientDataSet.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtSupport.h"
#include "support/QtTestEnvironment.h"
#include "support/KeyStrokes.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/GridSetting.h"

#include <QAbstractButton>
#include <QFontDialog>
#include <QTest>
#include <QTreeWidget>
#include <QApplication>
#include <QTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include <filesystem>
#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {


using qx::ui::test::click;

// A classic grid over four records held in memory, with a real Qt presenter behind it. Tests
// change the grid's settings first and then call form->show(), after which the Qt widgets can be
// measured and clicked.
class ClassicGridScreen : public ::testing::Test {
protected:
    // The application is cleared before the presenter is made, and the presenter exists before the
    // form, so that the form's widgets come from it.
    void SetUp() override {
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 60);
        ds.addFieldDef("SUPPLIER", db::FieldType::String, 40);
        ds.addFieldDef("KOL", db::FieldType::Integer);
        ds.addFieldDef("RecordFont", db::FieldType::String, 20);
        ds.addFieldDef("RecordColor", db::FieldType::String, 20);
        ds.createDataSet();
        // RecordFont and RecordColor have no column of their own; their values reach the other
        // cells of the record. "B;255" is expected to give a bold font with colour 255, and the
        // 65535 of record 3 a yellow background.
        ds.appendRecord({1, "Молоко пастеризованное в бутылке 0,9 л", "ООО «Ромашка»", 3, "B;255", ""});
        ds.appendRecord({2, "Хлеб ржаной", "Хлебозавод №1", 1, "", ""});
        ds.appendRecord({3, "Масло сливочное", "ООО «Ромашка»", 2, "I", "65535"});
        ds.appendRecord({4, "Батон нарезной", "Хлебозавод №1", 2, "", ""});
        // The two index definitions match the two sort orders that the title clicks ask for
        // further down.
        ds.indexDefs().push_back({"byName", "NAME"});
        ds.indexDefs().push_back({"byKolSupplier", "KOL;SUPPLIER"});
        // Appending leaves the last record current, so the cursor is put back on the first.
        ds.first();

        form = app().createForm<Form>("frmGoods");
        form->setCaption("Товары");
        form->setClientSize(560, 220);
        grid = form->add<TBDBGrid>("grdGoods");
        grid->setBounds(8, 8, 544, 204);
        // The columns keep the widths given here, their texts cut: the
        // list does not widen them to its first rows.
        grid->setFitColumnsToRows(false);
        grid->addColumn("ID", "Код", 40);
        grid->addColumn("NAME", "Наименование товара", 150);
        grid->addColumn("SUPPLIER", "Поставщик товара", 90);
        grid->addColumn("KOL", "Количество на складе", 70);
        grid->setDataSource(&src);
        // Global switch, on for these tests and turned off again in TearDown so that it doesn't
        // leak into other suites.
        GridUseRecordFont = true;
    }
    // Forms go first, while the presenter that serves their widgets still exists.
    void TearDown() override {
        GridUseRecordFont = false;
        app().reset();
        presenter.reset();
    }
    // The grid is made of two table views side by side: band 0 holds the frozen columns, band 1
    // the rest. Sections are counted within the band, so with two frozen columns the fourth grid
    // column is section 1 of band 1.
    QTableView* band(int b) { return qt::gridBandView(presenter->widgetOf(*grid), b); }
    // Gives a point in the coordinates of the header's viewport, with scrolling taken into
    // account. For section 1 with nothing frozen and no scrolling that is 40 + 150 / 2 = 115
    // across.
    QPoint titleCentre(int b, int section) {
        QHeaderView* h = band(b)->horizontalHeader();
        return {h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2};
    }

    std::unique_ptr<qt::QtPresenter> presenter;
    db::ClientDataSet ds;
    // Built with the address of ds, which is declared above it and therefore made earlier and
    // destroyed later.
    db::DataSource src{&ds};
    Form* form = nullptr;
    TBDBGrid* grid = nullptr;
};

TEST_F(ClassicGridScreen, ShowsFrozenColumnsRecordColoursWrappedTitlesAndCutTexts) {
    grid->SetFixedColumnCount(2);
    form->show();
    ASSERT_TRUE(band(0) && band(1));
    EXPECT_EQ(band(0)->model()->columnCount(), 2);
    EXPECT_EQ(band(1)->model()->columnCount(), 2);
    // Titles wrap: the title row is taller than a row.
    EXPECT_GT(band(1)->horizontalHeader()->height(), grid->rowHeight() + 2);
    // The long name is cut with three dots to fit its cell.
    GridCell name = grid->drawCell(0, 1);
    EXPECT_TRUE(name.text.ends_with("...")) << name.text;
    // Measured with the cell's own font, which is bold here and so wider than the grid's; 150 is
    // the width given to the column.
    EXPECT_LE(QFontMetrics(qt::toQFont(name.style.font)).horizontalAdvance(QString::fromStdString(name.text)), 150);
    // Record fonts and colours reach the cells.
    EXPECT_TRUE(name.style.font.bold);
    EXPECT_EQ(name.style.font.color, 255u);
    // drawCell counts columns over the whole grid, so 3 is KOL, and row 2 is the third record.
    EXPECT_EQ(grid->drawCell(2, 3).style.background, 65535u);
    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_classic_grid_screenshot.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    // The yellow background is on screen, left of the right-aligned number.
    QRect cell = band(1)->visualRect(band(1)->model()->index(2, 1));
    // Three pixels in from the left edge the number isn't drawn, so the point shows plain
    // background. It is mapped to the form because the picture is of the whole form.
    QPoint at = band(1)->viewport()->mapTo(presenter->widgetOf(*form), cell.topLeft() + QPoint(3, cell.height() / 2));
    // The picture is in device pixels, hence the scaling. In the colour number red is the lowest
    // byte: 65535 has red 255, green 255 and blue 0, which is yellow.
    EXPECT_EQ(shot.toImage().pixelColor(at * shot.devicePixelRatio()), QColor(255, 255, 0));
}

TEST_F(ClassicGridScreen, TitleClicksSortAndCtrlClicksCollectFieldsUntilCtrlIsReleased) {
    // The click below has to turn this state into tbSorted by itself.
    grid->SetTitleBtn(tbFix);
    form->show();
    grid->setFocus();
    QHeaderView* header = band(1)->horizontalHeader();
    click(header->viewport(), titleCentre(1, 1));  // NAME
    EXPECT_EQ(grid->TitleBtn(), tbSorted);
    EXPECT_EQ(ds.indexFieldNames(), "NAME");
    // Sorting needn't move the cursor to the top, so the test goes there before reading the ID.
    ds.first();
    EXPECT_EQ(ds["ID"].asInteger(), 4);  // Батон first
    // Ctrl+clicks on KOL then SUPPLIER, then Ctrl released.
    click(header->viewport(), titleCentre(1, 3), Qt::ControlModifier);
    click(header->viewport(), titleCentre(1, 2), Qt::ControlModifier);
    // Titles clicked with Ctrl are just collected; the former order holds until the key is let go.
    EXPECT_EQ(ds.indexFieldNames(), "NAME");
    QWidget* gw = presenter->widgetOf(*grid);
    // The modifier passed with the clicks sends no key events, so the release that ends the
    // collecting is built by hand and sent to the grid's widget.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(gw, &release);
    EXPECT_EQ(grid->SortFieldNameFew(), "KOL,SUPPLIER");
    // The fields are in the order of the clicks, KOL before SUPPLIER, not in that of the columns.
    // The grid joins them with a comma, the data set with a semicolon.
    EXPECT_EQ(ds.indexFieldNames(), "KOL;SUPPLIER");
    ds.first();
    // Record 2 is the one with the lowest KOL, 1. SUPPLIER would decide between records 3 and 4,
    // which both have 2.
    EXPECT_EQ(ds["ID"].asInteger(), 2);
    EXPECT_EQ(grid->TitleBtn(), tbSorted);
}

TEST_F(ClassicGridScreen, TheCornerCellOpensTheSettingsWindowWithTheDesignRight) {
    grid->SetRunTimePropEditor(true);
    form->show();
    std::string opened;
    // The timer is set before the click, because the click returns once the settings window has
    // closed. It fires inside that window's event loop, notes the caption and closes the window.
    QTimer::singleShot(50, [&] {
        if (Form* f = app().activeForm()) {
            opened = f->caption();
            f->setModalResult(mr::Cancel);
        }
    });
    auto* corner = band(0)->findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    corner->click();
    EXPECT_EQ(opened, "Параметры реестра");
    EXPECT_EQ(grid->columnCount(), 4);  // cancelled: unchanged
}

// The settings window reached from the corner cell, worked with the mouse
// and keys: a column dragged to the front, another one's tick cleared, a
// larger font chosen in the font dialog; OK gives the grid that order,
// hides the unticked column and shows the font.
TEST_F(ClassicGridScreen, TheSettingsWindowReordersHidesAndChangesTheFontOfTheGrid) {
    grid->SetRunTimePropEditor(true);
    form->show();
    bool worked = false;
    int chosenSize = 0;
    // All the work in the window happens in this callback, while corner->click() below is still
    // waiting. The worked flag is set near the end, so a step that is given up early shows in the
    // assertion after the click.
    QTimer::singleShot(50, [&] {
        auto* w = dynamic_cast<TfrmGridSetting*>(app().activeForm());
        if (!w) return;
        auto* tree = qobject_cast<QTreeWidget*>(presenter->widgetOf(*w->csTreeView));
        // An unexpected tree cancels the window; otherwise it would stay open and hold up the
        // test.
        if (!tree || tree->topLevelItemCount() != 4) {
            w->setModalResult(mr::Cancel);
            return;
        }
        QWidget* vp = tree->viewport();
        // "Количество на складе" dragged onto the first row.
        const QPoint from = tree->visualItemRect(tree->topLevelItem(3)).center();
        const QPoint onto = tree->visualItemRect(tree->topLevelItem(0)).center();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
        // A short move comes first so that the drag starts from the pressed row; the next one
        // carries it to the target.
        QTest::mouseMove(vp, from + QPoint(0, -8));
        QTest::mouseMove(vp, onto);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, onto);
        // "Поставщик товара" chosen with the mouse, its tick cleared with Space.
        click(vp, tree->visualItemRect(tree->topLevelItem(3)).center());
        // After the drop the rows read KOL, ID, NAME, SUPPLIER, so the item at index 3 clicked
        // just above is the supplier's. The tree needs the focus for Space to reach it.
        w->csTreeView->setFocus();
        qx::ui::test::strokeOnScreen(
            *presenter, *w, {qx::ui::test::stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, QStringLiteral(" "))});
        // The font button opens the font dialog; a larger size is chosen there.
        QTimer::singleShot(50, [&] {
            // Runs inside the font dialog's own event loop, a second level within the settings
            // window, and thus has to be scheduled before the font button is clicked.
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            QFont f = dialog->currentFont();
            f.setPointSize(14);
            dialog->setCurrentFont(f);
            // Read back from the dialog, which shows that it accepted the size before the grid is
            // checked for it.
            chosenSize = dialog->currentFont().pointSize();
            dialog->accept();
        });
        qobject_cast<QAbstractButton*>(presenter->widgetOf(*w->btnFont))->click();
        worked = true;
        qobject_cast<QAbstractButton*>(presenter->widgetOf(*w->BtnOk1))->click();
    });
    auto* corner = band(0)->findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    corner->click();
    ASSERT_TRUE(worked);
    EXPECT_EQ(chosenSize, 14);
    std::vector<std::string> fields;
    // The unticked column stays in the grid as an invisible one, so just the visible ones are
    // gathered.
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i)->visible()) fields.push_back(grid->column(i)->fieldName());
    EXPECT_EQ(fields, (std::vector<std::string>{"KOL", "ID", "NAME"}));
    EXPECT_EQ(grid->font().size, 14);
    EXPECT_EQ(presenter->widgetOf(*grid)->font().pointSize(), 14);
}

TEST_F(ClassicGridScreen, CutTitlesAndCellsShowTheirWholeTextAsHints) {
    form->show();
    QAbstractItemModel* m = band(1)->model();
    // The hint is asked of the model under the tooltip role, with no mouse movement needed. An
    // empty string stands for a text that fits.
    auto titleHint = [&](int section) { return m->headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString(); };
    auto cellHint = [&](int row, int section) { return m->data(m->index(row, section), Qt::ToolTipRole).toString(); };
    EXPECT_EQ(titleHint(0), QString());  // "Код" fits
    EXPECT_EQ(titleHint(2), QStringLiteral("Поставщик товара"));
    EXPECT_EQ(cellHint(0, 1), QStringLiteral("Молоко пастеризованное в бутылке 0,9 л"));
    EXPECT_EQ(cellHint(1, 1), QString());  // "Хлеб ржаной" fits
    grid->ShowCellHint = false;
    EXPECT_EQ(cellHint(0, 1), QString());
}

TEST_F(ClassicGridScreen, ADoubleClickOnATitleBorderFitsTheColumnToItsTexts) {
    GridUseRecordFont = false;  // the bold first record is wider than the grid's font measures
    form->show();
    QHeaderView* header = band(1)->horizontalHeader();
    const int before = grid->column(1)->width();
    // One pixel inside the right edge of the NAME title, where the header takes the mouse for its
    // resize border: 40 + 150 - 1 = 189 across when nothing is scrolled.
    const QPoint border(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, border);
    // The long name now fits, and the layout counts as changed.
    EXPECT_GT(grid->column(1)->width(), before);
    EXPECT_FALSE(grid->drawCell(0, 1).text.ends_with("..."));
    EXPECT_TRUE(grid->ColumnLayoutChanged);
}

TEST_F(ClassicGridScreen, LongCaptionCarriesTitlesAndRowLinesAcrossTheEmptyRightArea) {
    // Row lines are light grey (192) on a white grid. On a grid that has this very grey as its
    // colour they would vanish, so the darker 128 is expected there.
    struct Case {
        bool on;
        unsigned gridColor;
        QColor rowLine;
    } cases[] = {{true, 0xFFFFFFu, QColor(192, 192, 192)}, {true, 0xC0C0C0u, QColor(128, 128, 128)}, {false, 0xFFFFFFu, QColor()}};
    form->show();
    for (const Case& c : cases) {
        grid->setProperty("LongCaption", qx::ui::Variant(c.on));
        grid->setColor(c.gridColor);
        QApplication::processEvents();
        QTableView* v = band(1);
        QHeaderView* h = v->horizontalHeader();
        // The columns end at the total length less the scroll offset; 20 pixels further lies the
        // empty area. With the widths given that is 40 + 150 + 90 + 70 + 20 = 370.
        int x = h->length() - h->offset() + 20;
        ASSERT_LT(x, v->viewport()->width()) << "the columns leave no empty area";
        QImage head = h->viewport()->grab().toImage();
        QImage body = v->viewport()->grab().toImage();
        double dpr = head.devicePixelRatio();
        QColor title = head.pixelColor(QPoint(x, h->height() / 2) * dpr);
        QColor under = head.pixelColor(QPoint(x, h->height() - 1) * dpr);
        // The line is the last pixel row of the first record, followed out beyond the columns.
        QColor line = body.pixelColor(QPoint(x, v->rowViewportPosition(0) + v->rowHeight(0) - 1) * dpr);
        if (c.on) {
            EXPECT_EQ(title, h->palette().button().color());
            EXPECT_EQ(under, QColor(Qt::black));
            EXPECT_EQ(line, c.rowLine);
        } else {
            EXPECT_NE(line, QColor(192, 192, 192));
            EXPECT_NE(under, QColor(Qt::black));
        }
    }
}

TEST_F(ClassicGridScreen, ColumnsFillTheWidthAndTheArrowsHideColumnsAfterTheFrozenOnes) {
    grid->FillFields = true;
    grid->setBounds(8, 8, 540, 204);
    form->show();
    auto shownWidth = [&] {
        int total = 0;
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < band(b)->model()->columnCount(); ++i) total += band(b)->horizontalHeader()->sectionSize(i);
        return total;
    };
    // The columns reach the right edge of the grid (less the indicator and the lines).
    EXPECT_GE(shownWidth(), grid->clientRect().width - 12 - grid->columnCount());
    // Narrowed while shown: the columns have to shrink with the grid, so the sum is now checked
    // from above as well.
    grid->setBounds(8, 8, 400, 204);
    EXPECT_GE(shownWidth(), grid->clientRect().width - 12 - grid->columnCount());
    EXPECT_LE(shownWidth(), grid->clientRect().width);

    grid->FillFields = false;
    // Four columns of 150 make 600, more than the 400 of the grid, so they can't all be in view.
    for (int i = 0; i < grid->columnCount(); ++i) grid->column(i)->setWidth(150);
    grid->SetFixedColumnCount(1);
    grid->setFocusedColumn(1);
    grid->setFocus();
    using qx::ui::test::stroke;
    // Moving to column 2 would need 3 * 150 = 450 pixels. The frozen column stays, so the one
    // after it, section 0 of band 1, is folded to width 0, and the rest up to the focus takes 300.
    qx::ui::test::strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Right, vk::Right)});
    EXPECT_EQ(grid->focusedColumn(), 2);
    EXPECT_EQ(grid->HiddenColumnCount(), 1);  // the next column would pass the right edge
    EXPECT_EQ(band(1)->horizontalHeader()->sectionSize(0), 0);
    // Going back puts the focus on the hidden column, which must then open again at its full 150.
    qx::ui::test::strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Left, vk::Left)});
    EXPECT_EQ(grid->HiddenColumnCount(), 0);
    EXPECT_EQ(band(1)->horizontalHeader()->sectionSize(0), 150);
}

}  // namespace
