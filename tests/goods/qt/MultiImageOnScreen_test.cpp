// The pictures of a goods item on its card page through the Qt presenter on
// the offscreen platform: the strip lists them in their stored order, the
// chosen one shows large, and a picture chosen in the dialog joins them.

#include "goods/MultiImage.h"

#include "goods/GoodsFixture.h"
#include "platform/image/Picture.h"
#include "platform/ui/Application.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/TempDir.h"

#include <QImage>
#include <QListWidget>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Checks a goods item's picture frame as a user sees it, from the stored files to the pixels on
// the window. One data object saves two pictures under a table name, a record id and a media
// folder; the frame on the form gets the same three and loads them back. A third picture then goes
// in through the frame's own buttons, with a scripted file dialog in place of the real one.
class MultiImageOnScreen : public GoodsFixture {};

TEST_F(MultiImageOnScreen, TheStripShowsThePicturesInTheirOrder) {
    qx::test::TempDir dir;
    // Each file is one flat colour, so a single pixel at a thumbnail's centre is enough to tell
    // which picture is drawn there.
    auto picture = [&](const char* name, std::uint32_t colour) {
        const std::filesystem::path p = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before its path is returned.
        std::ofstream(p, std::ios::binary)
            << qx::image::encodePicture(qx::image::Picture::filled(120, 80, colour), qx::image::ImageFormat::Png);
        return p.string();
    };
    TMultiImageData stored;
    stored.TableName = "LABEL";
    stored.IdRecord = "700";
    stored.MediaFolder = dir.path() / "media";
    std::string error;
    ASSERT_TRUE(stored.LoadFromFile(0, picture("a.png", 0xff0000ffu), error));
    ASSERT_TRUE(stored.LoadFromFile(1, picture("b.png", 0x00ff00ffu), error));
    stored.SaveData();

    Application::instance().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto form = std::make_unique<Form>();
    form->setBounds(0, 0, 640, 400);
    auto* f = form->make<TfrmMultiImage>("P_PHOTOS");
    f->setParent(form.get());
    f->setAlign(Align::Client);
    f->Data.TableName = "LABEL";
    f->Data.MediaFolder = stored.MediaFolder;
    f->SetRecordId(700);
    f->LoadValues();
    form->show();

    auto* strip = qobject_cast<QListWidget*>(presenter->widgetOf(*f->grdThumb));
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->count(), 2);
    EXPECT_EQ(strip->item(0)->text(), QString::fromUtf8("1. a.png"));
    EXPECT_EQ(strip->item(1)->text(), QString::fromUtf8("2. b.png"));
    EXPECT_FALSE(f->grdImage->pictureData().empty());

    const std::string c = picture("c.png", 0x0000ffffu);
    // The runner answers the dialog with c.png and reports it as accepted. The one set before is
    // kept and put back right after the click, since this one refers to a local string.
    const FileDialogRunner previous = setFileDialogRunner([&](FileDialogRequest& r) {
        r.fileName = c;
        return true;
    });
    // With b.png current, Insert puts the new picture in its place and moves it down: a, b becomes
    // a, c, b, and row 1 is selected.
    f->nvLast->click();
    f->nvInsert->click();
    setFileDialogRunner(previous);
    ASSERT_EQ(strip->count(), 3);
    EXPECT_EQ(strip->item(1)->text(), QString::fromUtf8("2. c.png"));
    EXPECT_EQ(strip->currentRow(), 1);

    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    // The small pictures show the pictures themselves, in the same order.
    ASSERT_EQ(f->Thumbs.size(), 3u);
    QWidget* top = presenter->widgetOf(*form);
    const QImage image = shot.toImage();
    const QColor expected[] = {Qt::red, Qt::blue, Qt::green};
    for (size_t i = 0; i < 3; ++i) {
        QWidget* thumb = presenter->widgetOf(*f->Thumbs[i]);
        ASSERT_TRUE(thumb && top) << i;
        const QPoint centre = thumb->mapTo(top, QPoint(thumb->width() / 2, thumb->height() / 2));
        // The grab is in device pixels while widgets are measured in logical ones: at a ratio of 2
        // the centre (60, 40) is read at (120, 80).
        const QPoint at(int(centre.x() * shot.devicePixelRatio()), int(centre.y() * shot.devicePixelRatio()));
        EXPECT_EQ(image.pixelColor(at).rgb(), expected[i].rgb()) << i;
    }
    const std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "goods_media_strip.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    form->close();
    form.reset();
    Application::instance().reset();
    presenter.reset();
}

} // namespace
