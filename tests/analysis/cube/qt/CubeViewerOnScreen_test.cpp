// "Просмотр куба" on screen (offscreen platform): the pivot grid painted by
// the presenter, and a key typed into it reaching the grid.

#include "analysis/cube/CubeWindowFixture.h"
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/cube/frmCube.h"

#include "platform/ui/qt/QtPresenter.h"
#include "support/QtTestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <filesystem>

using namespace qx::olap;

namespace cube_screen {

const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("analysis_cube_qt_tests"));

class CubeViewerScreen : public CubeWindowTest {};

} // namespace cube_screen

using cube_screen::CubeViewerScreen;

TEST_F(CubeViewerScreen, TheViewerPaintsItsPivotGridAndTakesKeys) {
    auto presenter = std::make_unique<qx::ui::qt::QtPresenter>();
    auto rows = query(kRows);
    auto cube = TcsCube::Create();
    cube->SetDataSet(rows.get());
    cube->BuildDimensionMap();
    cube->DefineFieldAsDimension("GROUPNAME", TDimGroup::dgRow);
    cube->DefineFieldAsDimension("CLIENT", TDimGroup::dgRow);
    cube->DefineFieldAsDimension("KOL", TDimGroup::dgCol);
    cube->DefineFieldAsSummary("SUMMA");
    ASSERT_TRUE(cube->LoadCubeFromDatabase());
    cube->CubeDescription = "Продажи по группам";
    ASSERT_TRUE(cube->ShowCube());
    QCoreApplication::processEvents();
    QWidget* grid = presenter->widgetOf(*cube->Grid());
    ASSERT_NE(grid, nullptr);
    QWidget* window = presenter->widgetOf(*cube->CubeForm());
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromStdString((std::filesystem::path(QX_SCREENSHOT_DIR) / "cube_viewer.png").string())));
    // Space on the first data cell closes its group, on screen as in the model.
    const int before = cube->Grid()->RowCount();
    QWidget* face = grid->childAt(THierCubeGrid::kHeaderWidth * 2 + 20, THierCubeGrid::kBandHeight * 2 + 30);
    QWidget* target = face ? face : grid;
    target->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(target, &up);
    QCoreApplication::processEvents();
    EXPECT_LT(cube->Grid()->RowCount(), before);
    cube->CubeForm()->close();
    QCoreApplication::processEvents();
    qx::ui::app().processMessages();
    qx::ui::app().reset();
}

