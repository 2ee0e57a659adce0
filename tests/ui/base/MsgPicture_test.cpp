#include "ui/base/MsgPicture.h"

#include "platform/image/Picture.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qx::ui;
namespace img = qx::image;

namespace {

class ShowPicTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        setenv("QUAXEL_HOME", home.path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("QUAXEL_HOME");
        app().reset();
    }
    qx::test::TempDir home{"quaxel-showpic"};
};

TEST_F(ShowPicTest, EveryKeyOfTheWindowGoesToTheViewerShownInIt) {
    auto panel = std::make_unique<Panel>();
    panel->setBounds(0, 0, 300, 200);
    auto* viewer = panel->add<TcsFrameImageViewer>("Viewer");
    viewer->LoadFromStream(img::encodePicture(img::Picture::filled(1000, 800, 0x808080FF), img::ImageFormat::Png));
    ASSERT_TRUE(viewer->ScaleToFit());

    double zoomInWindow = 0;
    int scrolledInWindow = -1;
    std::string caption;
    app().responder()
        .whenShown("TfrmShowPic")
        .key(vk::Divide)  // original size
        .key(vk::Right)   // scrolls instead of moving between the buttons
        .key(vk::Add)
        .action([&](Form& f) {
            auto& w = static_cast<TfrmShowPic&>(f);
            zoomInWindow = viewer->Zoom;
            scrolledInWindow = viewer->ScrollBox1->scrollX();
            caption = w.ShownCaption;
            EXPECT_EQ(w.Viewer(), viewer);
        })
        .result(mr::Ok);
    EXPECT_EQ(ShowPictureModal(*viewer, "Фото товара"), mr::Ok);
    EXPECT_DOUBLE_EQ(zoomInWindow, 1.5);
    EXPECT_GT(scrolledInWindow, 0);
    EXPECT_EQ(caption, "Фото товара");
    // Back in its own place afterwards.
    EXPECT_EQ(viewer->parent(), panel.get());
    EXPECT_EQ(viewer->width(), panel->clientRect().width);
}

}  // namespace
