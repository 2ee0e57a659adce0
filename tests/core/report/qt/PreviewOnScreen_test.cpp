// The report preview shown through the Qt presenter on the offscreen
// platform: opened, zoomed, paged and searched key by key, with a picture
// on its first page.

#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "platform/image/Picture.h"
#include "platform/ui/qt/QtPresenter.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <gtest/gtest.h>

#include "support/KeyStrokes.h"

using namespace qx::report;
namespace ui = qx::ui;
using ui::test::stroke;
using ui::test::typed;

namespace {

// A red square over 150 rows of text: a picture on page 1 and several pages.
void pictureReport(TfrReport& r, TfrUserDataset& rows) {
    // At 20 units a row, 150 rows make 3000 units of data, enough to reach the three pages that
    // the paging test needs.
    rows.RangeEndCount = 150;
    r.Title = "Остатки";
    r.AddDataset(&rows);
    TfrPage& p = r.AddPage();
    auto* t = p.Add<TfrBandView>("Title");
    t->Type = BandType::ReportTitle;
    t->SetBounds(0, 0, p.Width, 110);
    auto* pic = p.Add<TfrPictureView>("Logo");
    pic->SetBounds(40, 5, 100, 100);
    // The 50 by 50 source is half the size of its 100 by 100 frame, so the pixel counts in the
    // test also prove that the picture is stretched to the frame.
    pic->Picture = qx::image::encodePicture(qx::image::Picture::filled(50, 50, 0xFF0000FF), qx::image::ImageFormat::Png);
    auto* d = p.Add<TfrBandView>("Data");
    d->Type = BandType::MasterData;
    d->DataSetName = "Rows";
    d->SetBounds(0, 120, p.Width, 20);
    auto* m = p.Add<TfrMemoView>("Row");
    m->SetBounds(40, 120, 500, 20);
    // LINE# becomes the row number, giving "Товар №1" to "Товар №150". The search test relies on
    // 14 and 140 both being among them.
    m->SetMemoText("Товар №[LINE#]");
    // ASSERT_TRUE returns from the function it stands in, which is why this helper returns void.
    ASSERT_TRUE(r.PrepareReport());
}

// The thresholds leave room for slight colour changes from scaling and still shut out blends:
// (255, 0, 0) counts, (255, 128, 128) does not. Each comparison adds 0 or 1 to the sum.
int redPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    return n;
}

} // namespace

TEST(PreviewOnScreen, OpensZoomsPagesAndSearchesKeyByKey) {
    ui::app().reset();
    // The last zoom outlives a single preview, so it is cleared here; the first pixel count below
    // holds only at 100 %.
    LastPreviewZoom() = {};
    auto presenter = std::make_unique<ui::qt::QtPresenter>();
    TfrUserDataset rows("Rows");
    TfrReport report;
    pictureReport(report, rows);
    const int pages = report.Prepared.PageCount();
    ASSERT_GE(pages, 3);

    TfrPreviewForm* form = ShowPreparedReport(report.Prepared, report.Title);
    form->setWindowState(ui::WindowState::Normal);
    form->setBounds(0, 0, 900, 700);
    QWidget* window = presenter->widgetOf(*form);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QString("Просмотр: Остатки"));

    // The picture is on the first page at 100 %: a red square about 100 pixels wide.
    const QImage shot = presenter->grab(*form).toImage();
    // The full square is 100 * 100 = 10000 pixels. The bound of 6400 allows for lost edges but
    // fails an unstretched picture, which has 2500.
    EXPECT_GT(redPixels(shot), 80 * 80);
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "report_preview.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));

    // Half the zoom from the menu of the zoom button: a quarter of the red.
    form->pmZoom->items().find("50%")->click();
    EXPECT_EQ(form->Zoom(), 50);
    // Half the zoom halves both sides: 50 * 50 = 2500 pixels, between the bounds 1600 and 3600. A
    // window still painted at 100 % would break the upper one.
    const int half = redPixels(presenter->grab(*form).toImage());
    EXPECT_GT(half, 40 * 40);
    EXPECT_LT(half, 60 * 60);

    // Paging with the keyboard.
    ui::test::strokeOnScreen(*presenter, *form,
                             {stroke(Qt::Key_PageDown, ui::vk::Next, Qt::ControlModifier),
                              stroke(Qt::Key_PageDown, ui::vk::Next, Qt::ControlModifier)});
    // CurPage counts from 0 and the label from 1, so two steps down from page 0 give 2 here and 3
    // in the caption.
    EXPECT_EQ(form->CurPage(), 2);
    EXPECT_EQ(form->lblPage->caption(), "Страница 3/" + std::to_string(pages));
    ui::test::strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Home, ui::vk::Home, Qt::ControlModifier)});
    EXPECT_EQ(form->CurPage(), 0);

    // Search: Ctrl+F, the text typed, Enter; F3 for the next one.
    ui::test::strokeOnScreen(*presenter, *form, {stroke(Qt::Key_F, 'F', Qt::ControlModifier)});
    // Checked before typing, because the keys that follow are meant for the search box and would
    // prove nothing if the focus were elsewhere.
    ASSERT_EQ(form->activeControl(), form->edFind);
    ui::test::strokeOnScreen(*presenter, *form,
                             typed("Товар №14") + stroke(Qt::Key_Return, ui::vk::Return));
    EXPECT_EQ(form->edFind->text(), "Товар №14");
    // The index is cast to size_t just below, so a negative "nothing found" value has to stop the
    // test here.
    ASSERT_GE(form->FoundObject(), 0);
    const auto& first = form->Prepared().Pages[size_t(form->FoundPage())].objects[size_t(form->FoundObject())];
    EXPECT_EQ(first.text, "Товар №14");
    ui::test::strokeOnScreen(*presenter, *form, {stroke(Qt::Key_F3, ui::vk::F3)});
    const auto& next = form->Prepared().Pages[size_t(form->FoundPage())].objects[size_t(form->FoundObject())];
    // The search matches part of a text: after row 14 itself, the next row containing "Товар №14"
    // is 140.
    EXPECT_EQ(next.text, "Товар №140");
    EXPECT_EQ(form->CurPage(), form->FoundPage());

    // Model first, then presenter, both while the report and its dataset still exist; left to
    // scope end, those two locals would be destroyed before the presenter.
    ui::app().reset();
    presenter.reset();
}

namespace {

QFileDialog* shownFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    // Null means that the dialog is not up yet, and the polling caller tries again at its next
    // tick.
    return nullptr;
}

} // namespace

// "Сохранить" of the preview: the name is typed into the file dialog without
// an extension and the type chosen in the dialog's list; the file gets that
// type's extension, never the prepared report's as well.
TEST(PreviewOnScreen, ANameTypedWithoutExtensionTakesTheChosenTypesOnly) {
    ui::app().reset();
    auto presenter = std::make_unique<ui::qt::QtPresenter>();
    TfrUserDataset rows("Rows");
    TfrReport report;
    pictureReport(report, rows);
    TfrPreviewForm* form = ShowPreparedReport(report.Prepared, "Накладная отгрузка 1");
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quaxel-preview-save";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    struct Case {
        const char* type;
        const char* file;
    };
    // The first value is a piece of text looked for in the dialog's filters, not a whole filter;
    // the second is the full file name expected on disk.
    for (const Case& c : {Case{"PDF", "Накладная отгрузка 1.pdf"}, Case{"XLSX", "Накладная отгрузка 1.xlsx"},
                          Case{"CSV", "Накладная отгрузка 1.csv"}, Case{"Готовый", "Накладная отгрузка 1.frp"}}) {
        bool typed = false;
        QTimer poll;
        poll.setInterval(20);
        // The click on the save button is expected to return only after the dialog closes, so the
        // answer has to come from a timer running inside the dialog's own event loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QFileDialog* d = shownFileDialog();
            // The flag limits the answer to one per case: the dialog can still be visible at a
            // later tick, while the queued accept is pending.
            if (!d || typed) return;
            typed = true;
            d->setDirectory(QString::fromStdString(dir.string()));
            for (const QString& f : d->nameFilters())
                if (f.contains(c.type)) d->selectNameFilter(f);
            // This is the object name of the line edit in Qt's own dialog; a native dialog has no
            // such child.
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name);
            name->setText("Накладная отгрузка 1");
            // accept is protected in QFileDialog, so it is invoked by name, and queued so that the
            // dialog closes after this callback has returned.
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        });
        poll.start();
        form->btnSave->click();
        poll.stop();
        EXPECT_TRUE(typed) << c.type;
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
        // Exactly one file rules out a second copy under another extension, and makes files[0]
        // valid.
        ASSERT_EQ(files.size(), 1u) << c.type;
        EXPECT_EQ(files[0], c.file) << c.type;
        // Emptied after each case, or the next one would count this file too.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::filesystem::remove_all(dir);
    ui::app().reset();
    presenter.reset();
}
