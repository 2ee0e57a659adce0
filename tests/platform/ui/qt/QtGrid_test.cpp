// Runs in the same binary as the presenter tests, which make the QApplication.

#include "platform/ui/qt/QtGrid.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/FbQuerySource.h"
#include "platform/ui/Components.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/ServerGoods.h"
#include "support/KeyStrokes.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <filesystem>
#include <set>
#include <fstream>
#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// A round picture of one colour, as PNG bytes.
std::string dot(QColor colour) {
    // A new QImage holds undefined pixels, so the transparent fill comes first; the corners
    // outside the circle stay transparent.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker());
    p.drawEllipse(2, 2, 12, 12);
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes.toStdString();
}

// sendEvent delivers at once, so a test can check the effect on its next line. Both events go to
// the same widget, even if the press moves the focus elsewhere, so the widget has to survive the
// press.
void key(QWidget* w, int qtKey, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, qtKey, m, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, m, text);
    QCoreApplication::sendEvent(w, &release);
}

using qx::ui::test::click;

// Gives each test a fresh form with a six-column grid over five records. The tests adjust the grid
// and call form->show() themselves. The form, grid and images are plain pointers into the
// application's objects and are not valid after app().reset().
struct GridScreen : ::testing::Test {
    std::unique_ptr<qt::QtPresenter> presenter;
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    DataGrid* grid = nullptr;
    ImageList* images = nullptr;

    void SetUp() override {
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 40);
        ds.addFieldDef("KIND", db::FieldType::Integer);
        ds.addFieldDef("DONE", db::FieldType::Integer);
        ds.addFieldDef("SUPPLIER", db::FieldType::String, 30);
        ds.addFieldDef("KOL", db::FieldType::Float);
        ds.addFieldDef("SUMMA", db::FieldType::Currency);
        ds.createDataSet();
        // Values follow the order of the field definitions. ID has no grid column, so grid column
        // 0 is NAME, 2 is DONE and 3 is SUPPLIER.
        ds.appendRecord({1, "Молоко «Весёлый молочник» 3,2% в бутылке", 1, 1, "ООО «Ромашка»", 2.0, db::Value("182")});
        ds.appendRecord({2, "Хлеб ржаной", 2, 0, "Хлебозавод №1", 1.0, db::Value("30.5")});
        // DONE is null here, beside the 1 and 0 of the other records, so the check box column also
        // meets a value that is neither.
        ds.appendRecord({3, "Масло сливочное", 1, db::Value::null(), "ООО «Ромашка»", 3.0, db::Value("360.37")});
        ds.appendRecord({4, "Батон нарезной", 1, 1, "Хлебозавод №1", 5.0, db::Value("210")});
        ds.appendRecord({5, "Кефир", 2, 0, "ООО «Ромашка»", 1.0, db::Value("45")});
        ds["SUMMA"].setDisplayFormat("0.00");
        ds.first();

        form = app().createForm<Form>("frmGoods");
        form->setCaption("Товары");
        form->setClientSize(640, 360);
        images = form->make<ImageList>("imgStatus");
        images->add("EMPTY", dot(Qt::white));
        images->add("GREEN", dot(QColor(40, 170, 60)));
        images->add("RED", dot(QColor(210, 50, 40)));
        grid = form->add<DataGrid>("grdGoods");
        grid->setBounds(8, 8, 624, 344);
        grid->setImages(images);
        grid->addColumn("NAME", "Наименование товара", 170);
        grid->addColumn("KIND", "Вид", 36)->setImageItems({{"1", 1, "Товар"}, {"2", 2, "Услуга"}});
        grid->addColumn("DONE", "Отгружено", 60)->setCheckBox(true);
        grid->addColumn("SUPPLIER", "Поставщик", 120);
        grid->addColumn("KOL", "Количество на складе", 70);
        grid->addColumn("SUMMA", "Сумма", 90)->setFooterKind(FooterKind::Sum);
        grid->column(5)->setFooterFormat("Σ ");
        grid->setTitleWordWrap(true);
        grid->setShowFooter(true);
        grid->setDataSource(&src);
    }
    void TearDown() override {
        // The form goes while the presenter that shows it still exists, then the presenter. The
        // dataset and its source are members and are destroyed later still, so the grid never
        // outlives its data.
        app().reset();
        presenter.reset();
    }
    // Band 0 is the frozen part and band 1 the scrolling one. With no frozen columns, the columns
    // of band 1 have the same numbers as the grid's.
    QTableView* band(int b) { return qt::gridBandView(presenter->widgetOf(*grid), b); }
};

TEST_F(GridScreen, ShowsFrozenBandPicturesCheckBoxesGroupsAndFootersInAScreenshot) {
    grid->setGridMode(false);
    grid->setShowGroupBox(true);
    grid->setFixedColumnCount(1);
    // Grouping by SUPPLIER takes that column out of the bands; the title click then sorts the rows
    // by NAME.
    grid->column(3)->setGroupIndex(0);
    grid->titleClick(0);
    grid->OnGetIndicatorImage = [&](int row, int& index) {
        if (grid->cellValue(row, 2).asInt64() == 1) index = 1;
    };
    grid->OnGetCellStyle = [&](const GridColumn& c, int row, CellStyle& style) {
        // The scaled value counts ten-thousandths, so 3000000 means 300. The sum 360.37 gives
        // 3603700 and is styled, while 210 gives 2100000 and is not.
        if (c.fieldName() == "SUMMA" && grid->cellValue(row, c.index()).asScaled4() > 3000000) {
            style.font.bold = true;
            style.font.italic = true;
            style.font.color = color::Red;
        }
    };
    form->show();
    ASSERT_TRUE(band(0) && band(1));
    // The frozen band holds the names; the main band the rest, without the grouped column.
    EXPECT_EQ(band(0)->model()->columnCount(), 1);
    // Six columns less the frozen NAME and the grouped SUPPLIER leave KIND, DONE, KOL and SUMMA.
    EXPECT_EQ(band(1)->model()->columnCount(), 4);
    EXPECT_EQ(band(0)->model()->headerData(0, Qt::Horizontal).toString(), QString("Наименование товара"));
    EXPECT_EQ(band(1)->model()->rowCount(), grid->rowCount());
    // Row 0 is a group's heading, made of the column's title and the group's value. The frozen
    // band's model answers with it although SUPPLIER is not one of its columns.
    EXPECT_EQ(band(0)->model()->data(band(0)->model()->index(0, 0)).toString(), QString("Поставщик: ООО «Ромашка»"));
    // Word-wrapped titles make the title row taller than a row.
    EXPECT_GT(band(1)->horizontalHeader()->height(), grid->rowHeight() + 2);
    EXPECT_EQ(band(1)->horizontalHeader()->height(), grid->titleHeight());
    // The cells stand where the grid's layout puts them.
    QWidget* gw = presenter->widgetOf(*grid);
    // Column 2 of the main band is KOL, which is column 4 of the grid: one column is frozen before
    // it and one is grouped away. Row numbers are the same on both sides.
    QRect cell = band(1)->visualRect(band(1)->model()->index(2, 2));
    // visualRect counts from the band's viewport and cellRect from the grid's widget, so the
    // corner is mapped before the two are compared.
    QPoint topLeft = band(1)->viewport()->mapTo(gw, cell.topLeft());
    Rect model = grid->cellRect(2, grid->column(4)->index());
    EXPECT_EQ(topLeft, QPoint(model.left, model.top));

    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_grid_screenshot.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
}

TEST_F(GridScreen, TypingOnScreenEditsThroughARealEditorOverTheCell) {
    form->show();
    grid->setFocus();
    grid->setFocusedColumn(0);
    QWidget* gw = presenter->widgetOf(*grid);
    // The key goes to the grid, not to an editor: the letter itself opens the editor and replaces
    // the long name stored in the cell.
    key(gw, Qt::Key_K, "К");
    QCoreApplication::processEvents();
    Control* editor = grid->editor();
    ASSERT_NE(editor, nullptr);
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*editor));
    ASSERT_NE(le, nullptr);
    EXPECT_TRUE(le->isVisible());
    EXPECT_EQ(le->text(), QString("К"));
    // Nothing may be selected, or the next letter would replace the first one and the name would
    // end as one letter instead of two.
    EXPECT_EQ(le->selectedText(), QString());
    EXPECT_TRUE(le->hasFocus());
    // Over the focused cell.
    Rect r = grid->cellRect(0, 0);
    EXPECT_EQ(le->mapTo(gw, QPoint(0, 0)), QPoint(r.left, r.top));
    key(le, Qt::Key_A, "а");
    key(le, Qt::Key_Return);
    EXPECT_FALSE(grid->editorMode());
    EXPECT_EQ(ds["NAME"].asString(), "Ка");
    // Return only closed the editor. Moving to the next row is what leaves the dataset in Browse
    // state, now on record 2.
    key(gw, Qt::Key_Down);
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(ds["ID"].asInteger(), 2);
    // A click on a check box cell ticks it.
    QRect box = band(1)->visualRect(band(1)->model()->index(1, 2));
    click(band(1)->viewport(), box.center());
    EXPECT_EQ(ds["DONE"].asInteger(), 1);
}

// Dark pixels (text) in a part of a picture.
int darkPixels(const QImage& img, QRect part) {
    // The bottom and right of a QRect are its last pixels, hence the inclusive loops. The part
    // must lie inside the picture, as QImage gives no meaningful value for a pixel outside it.
    int n = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
}

TEST_F(GridScreen, ABandTitleSpansItsColumnsAboveTheirTitles) {
    grid->setTitleWordWrap(false);
    // Neighbouring columns with the same band caption share one title, so three captioned columns
    // give two titles.
    grid->column(3)->setBandCaption("Склад");
    grid->column(4)->setBandCaption("Склад");
    grid->column(5)->setBandCaption("Деньги");
    form->show();
    QCoreApplication::processEvents();
    QWidget* gw = presenter->widgetOf(*grid);
    QHeaderView* header = band(1)->horizontalHeader();
    const int line = grid->bandTitleHeight();
    ASSERT_GT(line, 0);
    EXPECT_EQ(header->height(), grid->titleHeight());
    const int supplier = header->sectionViewportPosition(3);
    const std::vector<qt::GridBandTitle> titles = qt::gridBandTitles(gw, 1);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].caption, "Склад");
    // The shared title is as wide as SUPPLIER and KOL together, 120 + 70 = 190, so the next one
    // starts 190 to the right and has the 90 of SUMMA.
    EXPECT_EQ(titles[0].rect, (Rect{supplier, 0, 120 + 70, line}));
    EXPECT_EQ(titles[1].caption, "Деньги");
    EXPECT_EQ(titles[1].rect, (Rect{supplier + 190, 0, 90, line}));

    // Drawn: the band's text on its line, the column's own title under it.
    const QImage img = header->viewport()->grab().toImage();
    // The areas are drawn in by two pixels a side, 190 to 186 and 120 to 116, to keep border lines
    // out of the count.
    EXPECT_GT(darkPixels(img, QRect(supplier + 2, 2, 186, line - 4)), 10);
    EXPECT_GT(darkPixels(img, QRect(supplier + 2, line + 2, 116, header->height() - line - 4)), 10);
    // Over a column without a band its title takes the whole height: no text on the line of the others.
    EXPECT_EQ(darkPixels(img, QRect(header->sectionViewportPosition(1) + 2, 2, 30, 3)), 0);

    // A click on the band's title sorts nothing; one on the column's title sorts it.
    click(header->viewport(), QPoint(supplier + 60, line / 2));
    EXPECT_EQ(grid->column(3)->sortOrder(), SortOrder::None);
    click(header->viewport(), QPoint(supplier + 60, line + (header->height() - line) / 2));
    EXPECT_NE(grid->column(3)->sortOrder(), SortOrder::None);
}

// A square picture of one colour, as PNG bytes.
std::string square(QColor colour, int size = 32) {
    // Every pixel gets the colour, with no smoothed edge, so a test can compare a drawn pixel
    // exactly.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes.toStdString();
}

TEST_F(GridScreen, PictureColumnsDrawTheirPicturesAndTheirEditorLoadsAndClearsThem) {
    // This dataset and its source are locals and are gone before TearDown runs, so the test has to
    // detach the grid from them at its end.
    db::ClientDataSet pics;
    pics.addFieldDef("ID", db::FieldType::Integer);
    pics.addFieldDef("PIC", db::FieldType::Blob);
    pics.createDataSet();
    pics.appendRecord({1, db::Value(db::Blob{square(QColor(210, 40, 40))})});
    pics.appendRecord({2, db::Value::null()});
    pics.first();
    db::DataSource ps(&pics);
    grid->clearColumns();
    grid->setRowHeight(36);
    grid->addColumn("ID", "Id", 40);
    grid->addColumn("PIC", "Картинка", 60)->setEditorKind(EditorKind::Picture);
    grid->setDataSource(&ps);
    form->show();
    QWidget* gw = presenter->widgetOf(*grid);
    // Pending events are handled first so that the cell's rectangle and the picture are up to
    // date; the middle of the cell is then read from a fresh grab of the whole grid.
    auto colourAt = [&](int row) {
        QCoreApplication::processEvents();
        const Rect r = grid->cellRect(row, 1);
        return gw->grab().toImage().pixelColor(r.left + r.width / 2, r.top + r.height / 2);
    };
    // The stored picture is drawn in its cell; an empty cell shows none.
    EXPECT_EQ(colourAt(0), QColor(210, 40, 40));
    EXPECT_NE(colourAt(1), QColor(210, 40, 40));
    EXPECT_EQ(grid->cellText(0, 1), "");

    // Key by key: F2 shows the picture editor over the cell, Delete clears
    // the picture, Insert loads a file chosen in the open dialog.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "quaxel-grid-picture.png";
    {
        std::ofstream out(file, std::ios::binary);
        out << square(QColor(40, 160, 60), 24);
    }
    // Stands in for the open dialog and answers with the file at once. The lambda refers to locals
    // of this test, so the former runner has to be put back before they go.
    FileDialogRunner saved = setFileDialogRunner([&](FileDialogRequest& r) {
        r.fileName = file.string();
        return true;
    });
    grid->setFocus();
    grid->setFocusedColumn(1);
    key(gw, Qt::Key_F2);
    auto* editor = dynamic_cast<DBImage*>(grid->editor());
    ASSERT_NE(editor, nullptr);
    QWidget* ew = presenter->widgetOf(*editor);
    ASSERT_NE(ew, nullptr);
    EXPECT_TRUE(ew->hasFocus());
    key(ew, Qt::Key_Delete);
    EXPECT_TRUE(pics["PIC"].isNull());
    key(ew, Qt::Key_Insert);
    // The blob must equal the file byte for byte, so the picture is stored as loaded and not
    // encoded again. The size of 24 also sets it apart from the first picture, which is 32.
    EXPECT_EQ(pics["PIC"].asBlob(), square(QColor(40, 160, 60), 24));
    // Return leaves the editor, and Down moves off the record, after which the dataset is back in
    // Browse state.
    key(ew, Qt::Key_Return);
    key(gw, Qt::Key_Down);
    EXPECT_EQ(pics.state(), db::DataSetState::Browse);
    EXPECT_EQ(colourAt(0), QColor(40, 160, 60));
    setFileDialogRunner(saved);
    std::filesystem::remove(file);
    QPixmap shot = presenter->grab(*form);
    ASSERT_TRUE(shot.save(QString::fromStdString((std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_grid_pictures.png").string()), "PNG"));
    grid->setDataSource(nullptr);
}

TEST_F(GridScreen, TitleClicksWithShiftSortBySeveralColumnsAndDraggedWidthsReachTheModel) {
    form->show();
    QHeaderView* header = band(1)->horizontalHeader();
    // Computed afresh on each call, because resizing, grouping and moving columns shift the
    // sections.
    auto centre = [&](int section) {
        return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    };
    click(header->viewport(), centre(3));  // SUPPLIER
    click(header->viewport(), centre(0), Qt::ShiftModifier);  // then NAME
    EXPECT_EQ(ds.indexFieldNames(), "SUPPLIER;NAME");
    // Sort positions count from 0: SUPPLIER is first and NAME, added with Shift, is second.
    EXPECT_EQ(grid->column(0)->sortIndex(), 1);
    header->resizeSection(1, 90);
    EXPECT_EQ(grid->column(1)->width(), 90);

    // A title dragged onto the group box groups by its column; dragged along
    // the titles it takes the place of the one it is dropped on.
    grid->setGridMode(false);
    grid->setShowGroupBox(true);
    QCoreApplication::processEvents();
    // All three events go to the header's viewport even when the target lies outside it, as Qt
    // does while a button is held. The move names no button of its own but reports the left one as
    // down; the release reports none left down.
    auto drag = [&](QPoint from, QPoint to) {
        QWidget* vp = header->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(vp, &press);
        QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(vp, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, vp->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(vp, &release);
    };
    // A whole header height above the title's middle is half a header above its top edge, a
    // negative y that falls in the group box.
    drag(centre(3), centre(3) - QPoint(0, header->height()));  // SUPPLIER up into the box
    EXPECT_EQ(grid->column(3)->groupIndex(), 0);
    EXPECT_EQ(grid->rowKind(0), DataGrid::RowKind::Group);
    QCoreApplication::processEvents();
    // The first three columns run NAME, KIND, DONE. Dropping NAME on DONE gives KIND, DONE, NAME,
    // so DONE slides left to 1 and NAME ends at 2.
    drag(centre(0), centre(2));  // NAME onto the place of DONE
    EXPECT_EQ(grid->column(2)->fieldName(), "NAME");
    EXPECT_EQ(grid->column(1)->fieldName(), "DONE");
}

// Adds a server database of 500 goods, made once for the whole suite and shared by its tests. The
// plain pointer owns it from release() until the delete in TearDownTestSuite.
struct PacketScreen : GridScreen {
    static void SetUpTestSuite() { fb = qx::test::serverGoods("gridscreen.fdb", 500).release(); }
    static void TearDownTestSuite() {
        delete fb;
        fb = nullptr;
    }
    static qx::test::FirebirdDatabase* fb;
};
qx::test::FirebirdDatabase* PacketScreen::fb = nullptr;

TEST_F(PacketScreen, ScrollingOnScreenFetchesTheNextPacket) {
    db::FbQuerySource source(fb->attachment());
    db::ClientDataSet q(&source);
    q.setSql("SELECT Id, Name FROM Goods ORDER BY Id");
    q.open();
    db::DataSource qs(&q);
    grid->clearColumns();
    grid->addColumn("ID", "Код", 60);
    grid->addColumn("NAME", "Наименование", 200);
    grid->setDataSource(&qs);
    form->show();
    QCoreApplication::processEvents();
    // Opening fetched one packet of 50 of the 500 rows; each scroll to the end below brings
    // another 50.
    EXPECT_EQ(q.recordCount(), 50);
    QScrollBar* bar = band(1)->verticalScrollBar();
    // The fetch happens inside setValue. The bar's maximum still belongs to the old rows until
    // events are handled; without that, the second setValue would repeat the same value and scroll
    // nothing.
    bar->setValue(bar->maximum());
    EXPECT_EQ(q.recordCount(), 100);
    EXPECT_EQ(grid->topRow(), bar->value());
    QCoreApplication::processEvents();  // the bar takes the new rows
    bar->setValue(bar->maximum());
    EXPECT_EQ(q.recordCount(), 150);
    // The wheel scrolls as well.
    QCoreApplication::processEvents();
    int top = grid->topRow();
    QPoint at = band(1)->viewport()->rect().center();
    // The turn is 40 notches of 120 units each. At three rows a notch that is 120 rows, and more
    // records have to be fetched on the way for the grid to go the full distance.
    QWheelEvent wheel(at, band(1)->viewport()->mapToGlobal(at), {}, QPoint(0, -120 * 40), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(band(1)->viewport(), &wheel);
    EXPECT_GT(q.recordCount(), 150);
    EXPECT_EQ(grid->topRow(), top + 120);  // three rows a step
    grid->setDataSource(nullptr);
}

// A new window paints its first screen from the rows it shows: over a whole
// query it formats no row below that screen, whether the grid follows the
// dataset or holds every row in its own view, and every row stands at the
// grid's height.
TEST_F(PacketScreen, TheFirstScreenFormatsOnlyTheRowsItShows) {
    for (bool followsTheDataSet : {true, false}) {
        SCOPED_TRACE(followsTheDataSet ? "dataset rows" : "view rows");
        db::FbQuerySource source(fb->attachment());
        db::ClientDataSet q(&source);
        q.setSql("SELECT Id, Name FROM Goods ORDER BY Id");
        q.open();
        // All 500 rows are loaded beforehand, so a short list of formatted names shows the grid's
        // restraint and not a packet that was never fetched.
        q.fetchAll();
        ASSERT_EQ(q.recordCount(), 500);
        // A set, because a row may be painted several times: its size counts different rows, not
        // calls of the handler.
        std::set<std::string> formatted;
        q["NAME"].setOnGetText([&](const db::Field& f, bool) {
            formatted.insert(f.asString());
            return f.asString();
        });
        db::DataSource qs(&q);
        grid->clearColumns();
        grid->addColumn("ID", "Код", 60);
        grid->addColumn("NAME", "Наименование", 200);
        grid->setGridMode(followsTheDataSet);
        grid->setDataSource(&qs);
        form->show();
        QCoreApplication::processEvents();
        ASSERT_FALSE(presenter->grab(*form).isNull());
        const int screen = grid->visibleRowCount();
        ASSERT_GT(screen, 5);
        EXPECT_TRUE(formatted.count("Товар 1"));
        EXPECT_TRUE(formatted.count("Товар " + std::to_string(screen)));
        // One row more than the screen is allowed, for a row that is only partly visible at the
        // bottom.
        EXPECT_LE(formatted.size(), size_t(screen) + 1);
        EXPECT_FALSE(formatted.count("Товар 500"));
        QHeaderView* rows = band(0)->verticalHeader();
        ASSERT_EQ(rows->count(), 500);
        // Rows count from 0, so these are the first row, the first one below the screen and the
        // last. Rows that were never painted must have the right height too.
        for (int r : {0, screen, 499}) EXPECT_EQ(rows->sectionSize(r), grid->rowHeight()) << r;
        // Hidden so that the next pass shows the form anew, and detached because the dataset and
        // source end with this pass.
        form->hide();
        grid->setDataSource(nullptr);
    }
}


// A detail level on screen: opened, walked and closed key by key, each row
// of the level spanning the band and painted with the level's own columns.
TEST_F(GridScreen, ADetailLevelOpensUnderItsRowAndIsWalkedKeyByKey) {
    db::ClientDataSet parts;
    parts.addFieldDef("ID", db::FieldType::Integer);
    parts.addFieldDef("IDROW", db::FieldType::Integer);
    parts.addFieldDef("GTD", db::FieldType::String, 40);
    parts.addFieldDef("KOL", db::FieldType::Float);
    parts.createDataSet();
    // IDROW names the ID of the owning row: parts 10 and 12 belong to record 1, part 11 to record
    // 2.
    parts.appendRecord({10, 1, "10714040/010120/0000001", 1.5});
    parts.appendRecord({11, 2, "10714040/020220/0000002", 3.0});
    parts.appendRecord({12, 1, "10714040/030320/0000003", 0.5});
    db::DataSource partsSrc{&parts};
    grid->setGridMode(false);
    grid->setReadOnly(true);
    grid->setDetailLevel(&partsSrc, "ID", "IDROW", "Состав");
    grid->addDetailColumn("GTD", "ГТД", 170);
    grid->addDetailColumn("KOL", "Количество", 80);
    form->show();
    grid->setFocus();
    QWidget* gw = presenter->widgetOf(*grid);
    QAbstractItemModel* m = band(1)->model();
    ASSERT_EQ(m->rowCount(), 5);

    key(gw, Qt::Key_Plus, "+");
    QCoreApplication::processEvents();
    // Five rows plus the level's title row plus the two parts of record 1 make 8.
    ASSERT_EQ(m->rowCount(), 8);
    EXPECT_EQ(m->data(m->index(1, 0)).toString(), QString("Состав | ГТД | Количество"));
    EXPECT_EQ(m->data(m->index(2, 0)).toString(), QString("10714040/010120/0000001 | 1.5"));
    EXPECT_EQ(band(1)->columnSpan(2, 0), m->columnCount());
    // From row 0 the focus steps over the title row 1 and lands on the first part, row 2.
    key(gw, Qt::Key_Down);
    EXPECT_EQ(grid->focusedRow(), 2);
    key(gw, Qt::Key_Down);
    // Walking the level moves the detail dataset as well. Part 11 belongs to another record, so 12
    // follows 10.
    EXPECT_EQ(parts["ID"].asInteger(), 12);
    EXPECT_EQ(m->headerData(3, Qt::Vertical).toString(), QString("▶"));
    key(gw, Qt::Key_Down);  // Хлеб
    key(gw, Qt::Key_Right, {}, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // Ctrl+Right opens a level just as plus does. Record 2 has one part, so 8 rows grow by a title
    // and a part to 10, with the title in row 5 and the part in row 6.
    ASSERT_EQ(m->rowCount(), 10);
    EXPECT_EQ(m->data(m->index(6, 0)).toString(), QString("10714040/020220/0000002 | 3"));
    // The level's row is painted with its own columns: the focused one highlighted.
    key(gw, Qt::Key_Down);
    EXPECT_EQ(grid->focusedRow(), 6);
    // The focus is inside the level, yet the main dataset stays on the record that owns it.
    EXPECT_EQ(ds["ID"].asInteger(), 2);
    QImage shot = presenter->grab(*form).toImage();
    ASSERT_FALSE(shot.isNull());
    const QRect row6 = band(1)->visualRect(m->index(6, 0));
    // 100 pixels from the left falls inside the first detail column, which is 170 wide. The point
    // is mapped from the band to the form, since the picture is of the form, and scaled below
    // because the image counts device pixels.
    const QPoint inGtd = band(1)->viewport()->mapTo(presenter->widgetOf(*form), QPoint(row6.left() + 100, row6.center().y()));
    EXPECT_EQ(shot.pixelColor(inGtd * shot.devicePixelRatio()), QApplication::palette().color(QPalette::Highlight));
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_grid_detail_screenshot.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    // Left goes back to the row, "-" closes its level.
    key(gw, Qt::Key_Left);
    EXPECT_EQ(grid->focusedRow(), 4);
    key(gw, Qt::Key_Minus, "-");
    QCoreApplication::processEvents();
    // Only the title and the part of record 2 disappear, 10 - 2 = 8; the level of record 1 stays
    // open.
    EXPECT_EQ(m->rowCount(), 8);
    EXPECT_FALSE(grid->detailExpanded(4));
    app().reset();  // the grid goes before the batches
}

}  // namespace
