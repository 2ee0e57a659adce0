// The picture viewer on screen: a picture shown through the Qt presenter,
// zoomed by keys typed into the window, and saved as a screenshot.

#include "platform/image/Picture.h"
#include "platform/ui/qt/QtPresenter.h"
#include "ui/base/MsgPicture.h"
#include "ui/base/UnitFrameViewer.h"
#include "ui/base/csCommonBitmap.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace qx::ui;
namespace img = qx::image;

namespace {

// A landscape: sky, sun and a hill, with a transparent-free edge.
img::Picture landscape(int w, int h) {
    img::Picture p = img::Picture::filled(w, h, 0xFFFFFFFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = p.pixel(x, y);
            const double hill = h * 0.65 + std::sin(x * 0.02) * h * 0.08;
            const double sun = std::hypot(x - w * 0.75, y - h * 0.25);
            if (y > hill) {
                px[0] = 40, px[1] = std::uint8_t(120 + 60 * (y - hill) / h), px[2] = 50;
            } else if (sun < h * 0.12) {
                px[0] = 255, px[1] = 210, px[2] = 60;
            } else {
                px[0] = std::uint8_t(90 + 100 * y / h), px[1] = std::uint8_t(150 + 60 * y / h), px[2] = 235;
            }
        }
    return p;
}

void typeKey(QWidget* w, int key, Qt::KeyboardModifiers m, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, m, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, m, text);
    QApplication::sendEvent(w, &up);
}

TEST(ViewerOnScreen, ShowsAPictureZoomsByKeysAndSavesAScreenshot) {
    qx::test::TempDir home("quaxel-viewer-screen");
    setenv("QUAXEL_HOME", home.path().c_str(), 1);
    app().reset();
    LoadCommonBitmaps();
    auto presenter = std::make_unique<qt::QtPresenter>();

    // The window the viewer is shown enlarged in passes every key to it.
    auto* form = app().createForm<TfrmShowPic>("frmShowPic");
    form->setCaption("Фото товара");
    form->setBounds(0, 0, 560, 440);
    auto* viewer = form->add<TcsFrameImageViewer>("Viewer");
    viewer->OnPrintImage = [](Component*) {};
    const img::Picture picture = landscape(480, 320);
    viewer->LoadFromStream(img::encodePicture(picture, img::ImageFormat::Png));
    viewer->SetFileName("/pictures/landscape.png");
    viewer->UpdateControls();
    form->show();
    QApplication::processEvents();

    QWidget* box = presenter->widgetOf(*viewer->ScrollBox1);
    ASSERT_TRUE(box);
    // The keypad's "+" leaves fit mode one step up; its "*" fits again.
    const double fit = viewer->Zoom;
    typeKey(box, Qt::Key_Plus, Qt::KeypadModifier, "+");
    EXPECT_FALSE(viewer->ScaleToFit());
    EXPECT_DOUBLE_EQ(viewer->Zoom, NextZoomStep(fit, true));
    typeKey(box, Qt::Key_Asterisk, Qt::KeypadModifier, "*");
    EXPECT_TRUE(viewer->ScaleToFit());
    EXPECT_DOUBLE_EQ(viewer->Zoom, fit);

    // The picture widget shows the picture itself, scaled to its bounds.
    QWidget* shown = presenter->widgetOf(*viewer->mcmImageCtrl);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), viewer->mcmImageCtrl->width());
    const QImage onScreen = shown->grab().toImage();
    const QColor sun = onScreen.pixelColor(int(onScreen.width() * 0.75), int(onScreen.height() * 0.25));
    EXPECT_NEAR(sun.red(), 255, 8);
    EXPECT_NEAR(sun.green(), 210, 8);
    EXPECT_NEAR(sun.blue(), 60, 8);
    EXPECT_EQ(viewer->StatusBar1->panels()[1].text, "480 x 320 px");

    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_base_picture_viewer.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));

    app().reset();
    presenter.reset();
    unsetenv("QUAXEL_HOME");
}

} // namespace
