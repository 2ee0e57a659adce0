// The icon gallery on screen: the stored pictures drawn in their grid cells,
// and a picture loaded into a cell key by key and stored at once.

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "platform/image/Picture.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"
#include "ui/grids/csCoolBar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace qx::ui;
using qx::db::Value;

namespace {

class GalleryOnScreen : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM PicList"));
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
    }
    static std::string png(uint32_t rgba, int size = 32) {
        return qx::image::encodePicture(qx::image::Picture::filled(size, size, rgba), qx::image::ImageFormat::Png);
    }
    static void key(QWidget* w, int qtKey) {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(GalleryOnScreen, PicturesShowInTheirCellsAndLoadKeyByKey) {
    const std::string red = png(0xD22828FF);
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO PicList (Id, PicEnable32) VALUES (3, :P)",
                            {{"P", Value(qx::db::Blob{red})}}));
    auto gallery = makeForm<TfrmSetPic>(nullptr);
    gallery->show();
    QCoreApplication::processEvents();
    DataGrid& grid = *gallery->Grid;
    QWidget* gw = presenter->widgetOf(grid);
    ASSERT_NE(gw, nullptr);
    auto colour = [&](TPicState state) {
        QCoreApplication::processEvents();
        const Rect r = grid.cellRect(0, gallery->StateColumn(state)->index());
        return gw->grab().toImage().pixelColor(r.left + r.width / 2, r.top + r.height / 2);
    };
    EXPECT_EQ(colour(TPicState::Enable), QColor(210, 40, 40));
    EXPECT_NE(colour(TPicState::Hot), QColor(210, 40, 40));

    // F2 on the "В фокусе" cell, then Insert in its picture editor loads a file.
    qx::test::TempDir dir("quaxel-gallery");
    {
        std::ofstream out(dir / "hot.png", std::ios::binary);
        out << png(0x28A03CFF);
    }
    FileDialogRunner saved = setFileDialogRunner([&](FileDialogRequest& r) {
        r.fileName = (dir / "hot.png").string();
        return true;
    });
    grid.setFocus();
    grid.setFocusedColumn(gallery->StateColumn(TPicState::Hot)->index());
    key(gw, Qt::Key_F2);
    ASSERT_NE(dynamic_cast<DBImage*>(grid.editor()), nullptr);
    key(presenter->widgetOf(*grid.editor()), Qt::Key_Insert);
    setFileDialogRunner(saved);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT PicHot32 FROM PicList WHERE Id = 3").asString(), png(0x28A03CFF));
    EXPECT_FALSE(SelectOneValue(MainConnectionName, "SELECT PicHot16 FROM PicList WHERE Id = 3").asString().empty());
    EXPECT_EQ(colour(TPicState::Hot), QColor(40, 160, 60));
    QPixmap shot = presenter->grab(*gallery);
    ASSERT_TRUE(shot.save(QString::fromStdString((std::filesystem::path(QX_SCREENSHOT_DIR) / "gallery.png").string()), "PNG"));
}

} // namespace
