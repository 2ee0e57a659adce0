// The list grid on screen through the Qt presenter (offscreen platform):
// header clicks, the settings corner and a grouped default-mode grid, with
// a picture of it saved.

#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/QtTestEnvironment.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>

#include <filesystem>
#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {


void click(QWidget* w, QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, m);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, m);
    QCoreApplication::sendEvent(w, &release);
}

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
        nav->SetDataSource(&src);
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
    }
    void add(int id, const char* grp, const char* name, const char* colour = nullptr) {
        ds.append();
        ds["ID"].setAsInteger(id);
        ds["GRP"].setAsString(grp);
        ds["NAME"].setAsString(name);
        if (colour) ds["RECORDCOLOR"].setAsString(colour);
        ds.post();
    }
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
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("Нет данных для отображения"));

    int popups = 0;
    grid->SettingsMenu()->showHook = [&](PopupMenu&, int, int) { ++popups; };
    auto* corner = band(0)->findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    corner->click();
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(grid->SettingsMenu()->items().items()[2]->caption(), "Создать плавающую панель (всего: 0)");

    add(1, "Молочное", "Молоко");
    EXPECT_FALSE(label->isVisible());
}

TEST_F(GridOnScreen, GroupedInDefaultModeAndSortedByAHeaderClick) {
    add(1, "Молочное", "Молоко");
    add(2, "Хлебное", "Батон", "65535");
    add(3, "Молочное", "Кефир");
    add(4, "Хлебное", "Бородинский");
    grid->SetGridMode(false);
    grid->setShowGroupBox(true);
    form->show();

    // A click on the title of "Наименование" sorts the loaded rows.
    QHeaderView* header = band(1)->horizontalHeader();
    click(header->viewport(), QPoint(header->sectionPosition(1) + 20, header->height() / 2));
    EXPECT_EQ(grid->ColumnByField("NAME")->sortOrder(), SortOrder::Ascending);

    grid->ColumnByField("GRP")->setGroupIndex(0);
    grid->expandAll();
    std::vector<std::string> rows;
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
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

TEST_F(GridOnScreen, TheListWindowWithItsSearchAndKeyHints) {
    add(1, "101", "Молоко");
    add(2, "102", "Кефир");
    add(3, "103", "Батон");
    TFormSprList list(nullptr);
    list.SetCodeField("GRP");
    list.SetNameField("NAME");
    list.SetCodeWidth(80);
    list.SetDataSet(&ds);
    list.Form->setCaption("Товары");
    list.Form->show();
    ds.first();
    // Typing into the grid goes into the search edit.
    QWidget* grid = presenter->widgetOf(*list.Grid);
    ASSERT_NE(grid, nullptr);
    for (QString ch : {QStringLiteral("к"), QStringLiteral("е")}) {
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

} // namespace
