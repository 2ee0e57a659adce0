// "Просмотр куба" on screen (offscreen platform): the pivot grid painted by
// the presenter, and a key typed into it reaching the grid; the chart page
// painted from the same grid.

#include "analysis/cube/CubeChart.h"
#include "analysis/cube/CubeChartPage.h"
#include "analysis/cube/CubeWindowFixture.h"
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/cube/frmCube.h"

#include "platform/ui/Printing.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtPrinting.h"
#include "support/TempDir.h"
#include "ui/grids/csPageControl.h"
#include "support/QtTestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <filesystem>
#include <fstream>

using namespace qx::olap;

namespace cube_screen {

// Set up during static initialisation, before the tests are started. Google Test owns the
// environment and deletes it, so this pointer must not be deleted.
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("analysis_cube_qt_tests"));

class CubeViewerScreen : public CubeWindowTest {};

} // namespace cube_screen

using cube_screen::CubeViewerScreen;

TEST_F(CubeViewerScreen, TheViewerPaintsItsPivotGridAndTakesKeys) {
    // Created before the viewer is shown and declared before the cube, so it is destroyed after it
    // and the widgets have their presenter as long as the cube lives.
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
    // Lets Qt handle the events of showing before widgets are looked up and grabbed.
    QCoreApplication::processEvents();
    QWidget* grid = presenter->widgetOf(*cube->Grid());
    ASSERT_NE(grid, nullptr);
    QWidget* window = presenter->widgetOf(*cube->CubeForm());
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // save() does not create folders, so the screenshot folder has to exist or the test stops
    // here.
    ASSERT_TRUE(shot.save(QString::fromStdString((std::filesystem::path(QX_SCREENSHOT_DIR) / "cube_viewer.png").string())));
    // Space on the first data cell closes its group, on screen as in the model.
    const int before = cube->Grid()->RowCount();
    // The point lies past two header columns, GROUPNAME and CLIENT, and two header bands. childAt
    // returns null where no child widget is, and the grid's own widget then takes the key.
    QWidget* face = grid->childAt(THierCubeGrid::kHeaderWidth * 2 + 20, THierCubeGrid::kBandHeight * 2 + 30);
    QWidget* target = face ? face : grid;
    target->setFocus();
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(target, &up);
    QCoreApplication::processEvents();
    EXPECT_LT(cube->Grid()->RowCount(), before);
    // The close is carried through while presenter and cube are both alive: first Qt's events,
    // then the application's own messages, and the reset last.
    cube->CubeForm()->close();
    QCoreApplication::processEvents();
    qx::ui::app().processMessages();
    qx::ui::app().reset();
}


TEST_F(CubeViewerScreen, TheChartPagePaintsTheGridsSeries) {
    auto presenter = std::make_unique<qx::ui::qt::QtPresenter>();
    auto rows = query(kRows);
    auto cube = TcsCube::Create();
    cube->SetDataSet(rows.get());
    cube->BuildDimensionMap();
    cube->DefineFieldAsDimension("GROUPNAME", TDimGroup::dgRow);
    // With the clients on the columns the table has two directions for the chart to draw from.
    cube->DefineFieldAsDimension("CLIENT", TDimGroup::dgCol);
    cube->DefineFieldAsSummary("SUMMA");
    ASSERT_TRUE(cube->LoadCubeFromDatabase());
    cube->CubeDescription = "Продажи по группам";
    ASSERT_TRUE(cube->ShowCube());
    QCoreApplication::processEvents();
    // The chart is on the second page, so that page is made active and its events are handled
    // before the chart is read and grabbed.
    cube->CubeForm()->PageControl1->setActivePageIndex(1);
    QCoreApplication::processEvents();
    THierCubeChart* chart = cube->CubeForm()->ChartPage()->xChart;
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->Series().empty());
    QWidget* window = presenter->widgetOf(*cube->CubeForm());
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromStdString((std::filesystem::path(QX_SCREENSHOT_DIR) / "cube_chart.png").string())));
    // The chart's face has more than the background colour on it.
    QWidget* face = presenter->widgetOf(*chart);
    ASSERT_NE(face, nullptr);
    const QImage pic = face->grab().toImage();
    ASSERT_FALSE(pic.isNull());
    // A pixel next to the corner is taken as the background colour.
    const QRgb bg = pic.pixel(1, 1);
    int other = 0;
    // Looks at every fourth pixel both ways, a sixteenth of the picture: 400 by 300 gives 100
    // times 75, or 7500 samples, of which more than 50 must differ. An empty face of one colour
    // gives 0.
    for (int y = 0; y < pic.height(); y += 4)
        for (int x = 0; x < pic.width(); x += 4)
            if (pic.pixel(x, y) != bg) ++other;
    EXPECT_GT(other, 50);
    // The print button prints the chart as a page; unattended into a PDF.
    {
        qx::test::TempDir dir;
        qx::ui::app().setMode(qx::ui::InteractionMode::Unattended);
        qx::ui::setPrintFolder(dir.path().string());
        qx::ui::qt::installPrinting(false);
        const std::string pdf = (dir.path() / "Диаграмма.pdf").string();
        // The runner answers in place of the print dialog: it names the output file and returns
        // true to accept. The call hands back the previous runner, which is kept so it can be put
        // back.
        auto dialog = qx::ui::setPrintDialogRunner([&](qx::ui::PrintDialogRequest& r) {
            r.setup.outputFile = pdf;
            return true;
        });
        cube->CubeForm()->ChartPage()->ToolButton4->click();
        // Put back before the block ends, because the lambda refers to pdf, which is destroyed
        // there.
        qx::ui::setPrintDialogRunner(dialog);
        // Checked inside the block, while the temporary folder still exists.
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "Диаграмма.pdf"));
        qx::ui::qt::uninstallPrinting();
        qx::ui::setPrintFolder({});
    }
    cube->CubeForm()->close();
    QCoreApplication::processEvents();
    qx::ui::app().processMessages();
    qx::ui::app().reset();
}

TEST_F(CubeViewerScreen, DirectPrintPrintsTheGridAndSaysSo) {
    auto presenter = std::make_unique<qx::ui::qt::QtPresenter>();
    auto rows = query(kRows);
    auto cube = TcsCube::Create();
    cube->SetDataSet(rows.get());
    cube->BuildDimensionMap();
    cube->DefineFieldAsDimension("GROUPNAME", TDimGroup::dgRow);
    cube->DefineFieldAsSummary("SUMMA");
    ASSERT_TRUE(cube->LoadCubeFromDatabase());
    ASSERT_TRUE(cube->ShowCube());
    QCoreApplication::processEvents();
    qx::test::TempDir dir;
    qx::ui::qt::installPrinting(false);
    const std::string pdf = (dir.path() / "Куб.pdf").string();
    // Sends the printout to a file in the temporary folder, so no real printer is needed.
    auto dialog = qx::ui::setPrintDialogRunner([&](qx::ui::PrintDialogRequest& r) {
        r.setup.outputFile = pdf;
        return true;
    });
    // Calls the menu's handler directly; the printing and its closing message are both over when
    // it returns, as the checks below rely on.
    cube->CubeForm()->Directprint1Click();
    qx::ui::setPrintDialogRunner(dialog);
    qx::ui::qt::uninstallPrinting();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    // Filled with zero bytes, so a file shorter than four bytes cannot match the signature that
    // starts a PDF.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    // back() on an empty vector is undefined, so the test stops here if no box was shown.
    ASSERT_FALSE(boxes.empty());
    // Searches within the text, because a box is recorded with its title in front of the message.
    EXPECT_NE(boxes.back().find("Печать завершена!"), std::string::npos);
    cube->CubeForm()->close();
    QCoreApplication::processEvents();
    qx::ui::app().processMessages();
    qx::ui::app().reset();
}
