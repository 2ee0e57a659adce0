// The list grid on screen through the Qt presenter (offscreen platform):
// header clicks, the settings corner and a grouped default-mode grid, with
// a picture of it saved.

#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/QtTestEnvironment.h"
#include "support/KeyStrokes.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {


using qx::ui::test::click;

// A list grid and a navigator over one data source, with records held in memory. The data set
// starts empty; each test adds the records it needs, before or after the form is shown.
class GridOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("GRP", db::FieldType::String, 20);
        ds.addFieldDef("NAME", db::FieldType::String, 30);
        ds.addFieldDef("RECORDCOLOR", db::FieldType::String, 20);
        ds.createDataSet();
        form = app().createForm<Form>("frmList");
        form->setCaption("Справочник товаров");
        form->setBounds(0, 0, 520, 360);
        nav = form->add<TDBNavigator1>("nav");
        nav->setBounds(0, 0, nav->width(), 24);
        grid = form->add<TqxDBGrid>("grd");
        grid->setBounds(0, 28, 500, 300);
        grid->InitSetting();
        // Cleared so that GRP and NAME are the first two columns, in that order. The service
        // columns are added after them, and the tests count on title sections 0 and 1.
        grid->ClearColumns();
        for (auto [f, t] : {std::pair{"GRP", "Группа"}, std::pair{"NAME", "Наименование"}}) {
            TcsColumn* c = grid->CreateColumn();
            c->SetFieldName(f);
            c->setTitle(t);
            c->setWidth(200);
        }
        grid->AddServiceColumns();
        grid->Highlight = true;
        grid->setDataSource(&src);
        // The same source as the grid's, so the navigator and the grid follow one current record.
        nav->SetDataSource(&src);
    }
    // The forms are dropped while the presenter still exists, and the presenter after them.
    void TearDown() override {
        app().reset();
        presenter.reset();
    }
    // Leaves the new record current, which is why tests that need a known starting row call
    // ds.first() afterwards. Without a colour the field isn't touched.
    void add(int id, const char* grp, const char* name, const char* colour = nullptr) {
        ds.append();
        ds["ID"].setAsInteger(id);
        ds["GRP"].setAsString(grp);
        ds["NAME"].setAsString(name);
        if (colour) ds["RECORDCOLOR"].setAsString(colour);
        ds.post();
    }
    // As in a grid split by frozen columns, 0 is the frozen part and 1 the scrolling one. No
    // column is frozen here, so the titles are in band 1.
    QTableView* band(int b) { return qt::gridBandView(presenter->widgetOf(*grid), b); }

    std::unique_ptr<qt::QtPresenter> presenter;
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    TDBNavigator1* nav = nullptr;
    TqxDBGrid* grid = nullptr;
};

TEST_F(GridOnScreen, AnEmptyListSaysSoAndTheCornerOpensTheSettingsMenu) {
    form->show();
    auto* label = presenter->widgetOf(*grid)->findChild<QLabel*>("emptyText");
    ASSERT_NE(label, nullptr);
    // Qt reports a widget as visible once its parents are shown too, so this check has to come
    // after form->show().
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("Нет данных для отображения"));

    int popups = 0;
    // Counts the openings of the menu; the click on the corner below must cause exactly one.
    grid->SettingsMenu()->showHook = [&](PopupMenu&, int, int) { ++popups; };
    auto* corner = band(0)->findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    auto* picture = corner->findChild<QLabel*>("cornerPicture");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(picture->pixmap().isNull());
    corner->click();
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(grid->SettingsMenu()->items().items()[2]->caption(), "Создать плавающую панель (всего: 0)");

    // Posting a record must be enough to hide the text, with no further call to the grid.
    add(1, "Молочное", "Молоко");
    EXPECT_FALSE(label->isVisible());
}

TEST_F(GridOnScreen, GroupedInDefaultModeAndSortedByAHeaderClick) {
    // The groups are mixed and the names out of order, so both the grouping and the sorting have
    // something to do.
    add(1, "Молочное", "Молоко");
    add(2, "Хлебное", "Батон", "65535");
    add(3, "Молочное", "Кефир");
    add(4, "Хлебное", "Бородинский");
    // Out of grid mode the grid works on rows it has loaded, which lets it sort and group them by
    // itself.
    grid->SetGridMode(false);
    grid->setShowGroupBox(true);
    form->show();

    // A click on the title of "Наименование" sorts the loaded rows.
    QHeaderView* header = band(1)->horizontalHeader();
    // Twenty pixels into the title, clear of the border where a press would resize the column.
    click(header->viewport(), QPoint(header->sectionPosition(1) + 20, header->height() / 2));
    EXPECT_EQ(grid->ColumnByField("NAME")->sortOrder(), SortOrder::Ascending);

    grid->ColumnByField("GRP")->setGroupIndex(0);
    // Rows of a closed group aren't listed, so all groups are opened before the rows are walked.
    grid->expandAll();
    std::vector<std::string> rows;
    // Footers are left out; a group row gives its caption and a record row its name. The expected
    // list shows that the order by name set earlier holds inside each group: Кефир before Молоко,
    // Батон before Бородинский.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->rowKind(r) != DataGrid::RowKind::GroupFooter)
            rows.push_back(grid->rowKind(r) == DataGrid::RowKind::Group ? grid->groupText(r)
                                                                    : grid->cellText(r, grid->ColumnByField("NAME")->index()));
    EXPECT_EQ(rows, (std::vector<std::string>{"Группа: Молочное", "Кефир", "Молоко", "Группа: Хлебное", "Батон",
                                              "Бородинский"}));

    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    const std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "grid_grouped.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    // A rough check that the picture has real content, not a comparison with a stored one.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

// A double click on a row's indicator reaches the form as its mark key
// (Space with every shift flag); one on a cell calls the record handler.
TEST_F(GridOnScreen, ADoubleClickOnTheIndicatorIsTheMarkKey) {
    add(1, "Молочное", "Молоко");
    add(2, "Хлебное", "Батон");
    form->show();
    std::vector<std::pair<KeyCode, ShiftState>> keys;
    grid->OnKeyDown = [&](Component*, KeyCode& k, ShiftState s) { keys.emplace_back(k, s); };
    int records = 0;
    grid->SetOnDblClick([&](Component*) { ++records; });
    QHeaderView* indicator = nullptr;
    // The row indicator is the vertical header of one of the two views, and which one depends on
    // the frozen columns, so the visible one is looked for.
    for (int b : {0, 1})
        if (band(b)->verticalHeader()->isVisible()) indicator = band(b)->verticalHeader();
    ASSERT_NE(indicator, nullptr);
    // As a person's double click arrives: press, release, double click, release.
    QPoint at(indicator->width() / 2, indicator->sectionViewportPosition(1) + 4);
    QWidget* w = indicator->viewport();
    // Gives the first press and release of the sequence. This click alone must not count as a
    // mark, or there would be two keys in the list at the end.
    click(w, at);
    // Sent by hand so that the double click arrives as an event of its own between the two
    // releases; positions are given both within the widget and on the screen.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(w, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(ds["NAME"].asString(), "Батон");  // the row clicked is the one marked
    EXPECT_EQ(keys[0].first, vk::Space);
    EXPECT_EQ(keys[0].second, shift::Shift | shift::Alt | shift::Ctrl | shift::LeftButton | shift::RightButton |
                                  shift::MiddleButton | shift::Double);
    // The indicator's double click must not open the record as well.
    EXPECT_EQ(records, 0);

    // On a cell it chooses the record.
    QWidget* cells = band(1)->viewport();
    QPoint cell(20, band(1)->rowViewportPosition(0) + 4);
    click(cells, cell);
    QMouseEvent onCell(QEvent::MouseButtonDblClick, cell, cells->mapToGlobal(cell), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(cells, &onCell);
    EXPECT_EQ(records, 1);
    // Still the one key from the indicator: a double click on a cell adds no mark.
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(GridOnScreen, TheListWindowWithItsSearchAndKeyHints) {
    add(1, "101", "Молоко");
    add(2, "102", "Кефир");
    add(3, "103", "Батон");
    // A local object, so the window is gone at the end of the test, before the fixture's data set
    // it shows.
    TFormSprList list(nullptr);
    // The fixture has no field for codes, so GRP holds them in this test.
    list.SetCodeField("GRP");
    list.SetNameField("NAME");
    list.SetCodeWidth(80);
    list.SetDataSet(&ds);
    list.Form->setCaption("Товары");
    list.Form->show();
    // The last record added is current at this point; the search starts from the top instead.
    ds.first();
    // Typing into the grid goes into the search edit.
    QWidget* grid = presenter->widgetOf(*list.Grid);
    ASSERT_NE(grid, nullptr);
    for (QString ch : {QStringLiteral("к"), QStringLiteral("е")}) {
        // The key code is 0 and just the text is filled in, so the letter has to be taken from the
        // text of the event. Small letters are sent and the search shows capitals.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
        QCoreApplication::sendEvent(grid, &press);
    }
    EXPECT_EQ(list.Search->text(), "КЕ");
    EXPECT_FALSE(list.StatusBar->panels().empty());

    QPixmap shot = presenter->grab(*list.Form);
    ASSERT_FALSE(shot.isNull());
    const std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "list_window.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    list.Form->hide();
}

// A column title dragged with the mouse out of the grid onto a floating
// panel: the panel gets an item for the column (caption, field, the current
// row's value) and the column leaves the grid; with Ctrl held the column
// stays.
TEST_F(GridOnScreen, AColumnTitleDraggedOntoAFloatingPanelBecomesItsItem) {
    add(1, "Молочные", "Кефир");
    ds.first();
    form->show();
    TqxDropBox* box = grid->CreateFloatPanel();
    ASSERT_NE(box, nullptr);
    // Lets Qt show and lay out the new panel, as its place on the screen is used as the drop
    // target below.
    QApplication::processEvents();
    QWidget* boxWidget = presenter->widgetOf(*box->InnerBox);
    ASSERT_NE(boxWidget, nullptr);
    // Sections of the titles: 0 "Группа", 1 "Наименование".
    auto dragTitle = [&](int section, Qt::KeyboardModifiers m) {
        // Fetched for each drag, because a column that has left the grid changes the sections.
        QHeaderView* h = band(1)->horizontalHeader();
        QWidget* vp = h->viewport();
        const QPoint from(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        // The target lies outside the grid, so it goes through screen coordinates and back into
        // those of the header, which gets all the mouse events of the drag.
        const QPoint onto = vp->mapFromGlobal(boxWidget->mapToGlobal(boxWidget->rect().center()));
        QTest::mousePress(vp, Qt::LeftButton, m, from);
        // A first move of 20 pixels starts the drag; the second takes it to the panel.
        QTest::mouseMove(vp, from + QPoint(0, 20));
        QTest::mouseMove(vp, onto);
        QTest::mouseRelease(vp, Qt::LeftButton, m, onto);
    };
    auto visibleTitles = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < grid->columnCount(); ++i)
            if (grid->column(i)->visible()) out.push_back(grid->column(i)->title());
        return out;
    };
    dragTitle(1, Qt::NoModifier);
    ASSERT_EQ(box->ItemCount(), 1);
    EXPECT_EQ(box->GetItemCaption(0), "Наименование");
    EXPECT_EQ(box->GetItemFieldName(0), "NAME");
    EXPECT_EQ(box->Item(0)->Editor->text(), "Кефир");
    std::vector<std::string> shown = visibleTitles();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Наименование"), 0);

    // Section 0 is still "Группа", since the column that left stood after it. Its item is added at
    // the end of the panel, as number 1.
    dragTitle(0, Qt::ControlModifier);
    ASSERT_EQ(box->ItemCount(), 2);
    EXPECT_EQ(box->GetItemFieldName(1), "GRP");
    shown = visibleTitles();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Группа"), 1);
}

}  // namespace
