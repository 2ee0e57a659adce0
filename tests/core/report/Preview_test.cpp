/*
 * Drives a report preview window as a user would, with keys, mouse, menu items and button
 * handlers, and checks the page shown, the drawn bitmap and the files written. Each test begins
 * with a freshly prepared ledger of at least three pages, already open in a modeless window.
 * Message boxes and the file, print and page setup dialogs are answered by callbacks, which a test
 * installs before it triggers the command that opens them. These callbacks, the print backend, the
 * static click handler and the last zoom reach beyond one window, so they are cleared or put back
 * between tests.
 */
#include "core/report/Preview.h"

#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportExport.h"
#include "core/report/ReportPrint.h"
#include "platform/image/Picture.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Printing.h"
#include "support/ReportPages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace qx::report;
namespace ui = qx::ui;
using ui::app;

namespace {

using qx::report::test::PdfPageCount;
using qx::report::test::PdfPageText;
using qx::report::test::RunTool;

struct PreviewTest : ::testing::Test {
    void SetUp() override {
        app().reset();
        // The last zoom outlives its window and is taken up by the next one, so it is cleared
        // before the form is made; otherwise one test's zoom would carry over into another.
        LastPreviewZoom() = {};
        // The text of each box is recorded, then the oldest queued answer is returned. With the
        // queue empty the request gets its default answer, so a test that queues nothing runs on
        // without waiting.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            if (answers.empty()) return DefaultAnswer(r);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        qx::report::test::BuildLedger(report, rows);
        ASSERT_TRUE(report.PrepareReport());
        // Several tests go to page index 2, so with fewer than three pages their checks would mean
        // nothing.
        ASSERT_GE(report.Prepared.PageCount(), 3);
        form = ShowPreparedReport(report.Prepared, report.Title);
        ASSERT_NE(form, nullptr);
    }
    // The message handler captures this fixture, so the previous one must be back before the
    // fixture is destroyed. The page setup runner and the print backend are not touched here: a
    // test that replaces them restores them itself.
    void TearDown() override {
        ui::setFileDialogRunner({});
        ui::setPrintDialogRunner({});
        SetMessageHandler(previousHandler);
        app().reset();
    }
    // The point of the form's client area where an object of the shown page is.
    ui::Point pointOf(const PreparedObject& o) const {
        // The zoom is a percentage: at 150 the factor is 1.5, so an object at x 40 starts at 60 in
        // the page image and the point is taken at 63. The 3 extra pixels keep it inside the
        // object's edge. The result fits objects of the page in imgPage1 and the zoom of the
        // moment, so it has to be taken after SetZoom.
        const double k = form->Zoom() / 100.0;
        const ui::Point s = form->imgPage1->clientToScreen({int(o.x * k) + 3, int(o.y * k) + 3});
        return form->screenToClient(s);
    }
    TfrUserDataset rows{"Rows"};
    TfrReport report;
    // Not owned by the fixture: a modeless form frees itself after closing, so the pointer is dead
    // once a test has closed it.
    TfrPreviewForm* form = nullptr;
    // The message boxes shown, and the buttons pressed in them (from 1).
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
    // Taken from the front, one for each box, so answers are queued before the command that asks
    // and in the order of the questions.
    std::deque<int> answers;
};

TEST_F(PreviewTest, OpensOnTheFirstPageAndPagesByKeys) {
    const int n = report.Prepared.PageCount();
    EXPECT_EQ(form->caption(), "Просмотр: Ведомость");
    EXPECT_EQ(form->lblPage->caption(), "Страница 1/" + std::to_string(n));
    struct Case {
        ui::KeyCode key;
        ui::ShiftState shift;
        int page;
    };
    // Pages count from 0 here, while the caption counts from 1. The steps build on each other: two
    // steps forward reach index 2, one back gives 1, End gives n - 1. The step forward after End
    // checks that paging stops at the last page and does not wrap.
    const Case cases[] = {{ui::vk::Next, ui::shift::Ctrl, 1}, {ui::vk::Next, ui::shift::Ctrl, 2},
                          {ui::vk::Prior, ui::shift::Ctrl, 1}, {ui::vk::End, ui::shift::Ctrl, n - 1},
                          {ui::vk::Next, ui::shift::Ctrl, n - 1}, {ui::vk::Home, ui::shift::Ctrl, 0}};
    for (const Case& c : cases) {
        form->pressKey(c.key, c.shift);
        EXPECT_EQ(form->CurPage(), c.page) << c.key;
    }
    form->SetCurPage(1);
    EXPECT_EQ(form->lblPage->caption(), "Страница 2/" + std::to_string(n));
    // The page drawn is the current one: its header names it.
    EXPECT_NE(form->Prepared().PageText(1).find("Ведомость, страница 2"), std::string::npos);
    // Down scrolls the page by the small step, PgDn by the large one.
    form->SetZoom(200);
    // Without Ctrl the same keys scroll inside the page and leave the current page alone. The zoom
    // of 200 makes the page taller than the view, so there is something to scroll.
    form->pressKey(ui::vk::Down);
    EXPECT_EQ(form->sbPages->scrollY(), 10);
    form->pressKey(ui::vk::Next);
    EXPECT_EQ(form->sbPages->scrollY(), 210);
    // The wheel over the page moves it by the small step a notch.
    const ui::Point onPage =
        form->screenToClient(form->sbPages->clientToScreen({form->sbPages->width() / 2, form->sbPages->height() / 2}));
    // One notch is 120 and a negative delta scrolls down: 210 + 10 = 220. The next call turns two
    // notches back: 220 - 2 * 10 = 200.
    form->wheelAt(onPage.x, onPage.y, -120);
    EXPECT_EQ(form->sbPages->scrollY(), 220);
    form->wheelAt(onPage.x, onPage.y, 240);
    EXPECT_EQ(form->sbPages->scrollY(), 200);
    // Esc closes the modeless window, which frees itself.
    ui::Watch<ui::Form> watch(form);
    // The form is freed after the key has been handled, so messages are processed before the watch
    // is tested. The watch turns false when its form is gone, where the plain pointer would
    // dangle.
    form->pressKey(ui::vk::Escape);
    app().processMessages();
    EXPECT_FALSE(watch);
}

TEST_F(PreviewTest, ZoomsAndTheNextWindowTakesTheLastZoom) {
    const PreparedPage& page = form->Prepared().Pages[0];
    struct Case {
        int asked, shown;
    };
    // Zooms outside 10 to 200 are clamped, not refused: 500 becomes 200 and 5 becomes 10, and the
    // label shows the clamped value.
    for (const Case c : {Case{50, 50}, Case{150, 150}, Case{500, 200}, Case{5, 10}}) {
        form->SetZoom(c.asked);
        EXPECT_EQ(form->Zoom(), c.shown);
        EXPECT_EQ(form->lblZoom->caption(), std::to_string(c.shown) + "%");
        ASSERT_TRUE(form->imgPage1->bitmap());
        // The bitmap width is rounded up so that the page's right edge is not cut: a page 793.7
        // wide at 50% is 396.85, which gives 397.
        EXPECT_EQ(form->imgPage1->bitmap()->width, int(std::ceil(page.width * c.shown / 100.0)));
    }
    const ui::Rect area = form->sbPages->clientRect();
    // The fitting modes leave room around the page: its width must come out 20 to 30 pixels short
    // of the client area, so both bounds are checked.
    form->SetZoomMode(PreviewZoomMode::PageWidth);
    EXPECT_LE(form->imgPage1->width(), area.width - 20);
    EXPECT_GE(form->imgPage1->width(), area.width - 30);
    form->SetZoomMode(PreviewZoomMode::WholePage);
    EXPECT_LE(form->imgPage1->height(), area.height - 20);
    form->SetZoomMode(PreviewZoomMode::TwoPages);
    EXPECT_TRUE(form->imgPage2->visible());
    EXPECT_GT(form->imgPage2->left(), form->imgPage1->right());
    // The zoom menu item works as the method does.
    form->pmZoom->items().find("75%")->click();
    EXPECT_EQ(form->Zoom(), 75);
    // Choosing a percentage also leaves the two-page mode, so the second image is hidden again.
    EXPECT_FALSE(form->imgPage2->visible());
    TfrPreviewForm* next = ShowPreparedReport(report.Prepared, "Второй");
    EXPECT_EQ(next->Zoom(), 75);
}

TEST_F(PreviewTest, FindsTextAndF3FindsTheNextOne) {
    form->SetZoom(100);
    form->pressKey('F', ui::shift::Ctrl);
    ASSERT_TRUE(form->pnlFind->visible());
    ASSERT_EQ(form->activeControl(), form->edFind);
    // The case differs from the stored text in both directions, including the letter Ё, so the
    // search has to ignore case for Cyrillic too. The text goes to the find box because Ctrl+F has
    // given it the focus, which is asserted first.
    form->typeText("строка №70 ЁЖИК");
    form->pressKey(ui::vk::Return);
    ASSERT_GE(form->FoundPage(), 1);
    EXPECT_EQ(form->CurPage(), form->FoundPage());
    const PreparedObject& found =
        form->Prepared().Pages[size_t(form->FoundPage())].objects[size_t(form->FoundObject())];
    EXPECT_EQ(found.text, "Строка №70 ёжик");
    // The found object is marked on the page: its white turns dark.
    const auto& bmp = *form->imgPage1->bitmap();
    // At a zoom of 100 page units equal bitmap pixels, so the object's own coordinates address the
    // bitmap. One pixel inward avoids its border.
    const std::uint8_t* px = bmp.pixel(int(found.x) + 1, int(found.y) + 1);
    EXPECT_LT(px[0], 64);
    // F3 goes on to the next object holding the text; "ёжик" is on every row.
    form->Find("ёжик");
    // Both numbers are saved because F3 overwrites them. On a later page the object index may well
    // be smaller, so growth in either number counts as going on.
    const int page = form->FoundPage(), object = form->FoundObject();
    form->pressKey(ui::vk::F3);
    EXPECT_TRUE(form->FoundPage() > page || form->FoundObject() > object);
    // A text that is not there says so and keeps the place.
    EXPECT_FALSE(form->Find("нет такого"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Текст \"нет такого\" не найден");
}

TEST_F(PreviewTest, ClickAndPointerReachTheHandlersAndCopyTakesTheText) {
    form->SetZoom(100);
    std::string clicked, hovered, global;
    form->OnObjectClick = [&](const PreviewObjectEvent& e) { clicked = e.Object->text; };
    form->OnObjectHover = [&](const PreviewObjectEvent& e) { hovered = e.Object->text; };
    // This handler is static and serves all preview windows, while the two above belong to this
    // form. It takes the object's name and they take its text, which shows that both kinds are
    // called for the same click.
    TfrPreviewForm::ObjectClickHandler() = [&](TfrPreviewForm&, const PreviewObjectEvent& e) { global = e.Object->name; };
    const PreparedPage& p = form->Prepared().Pages[0];
    const PreparedObject* row = nullptr;
    // The whole text is compared, so row 30 or 31 cannot be mistaken for row 3.
    for (const PreparedObject& o : p.objects)
        if (o.text == "Строка №3 ёжик") row = &o;
    ASSERT_NE(row, nullptr);
    const ui::Point at = pointOf(*row);
    form->mouseMoveTo(at.x, at.y);
    EXPECT_EQ(hovered, "Строка №3 ёжик");
    form->clickAt(at.x, at.y);
    EXPECT_EQ(clicked, "Строка №3 ёжик");
    EXPECT_EQ(global, "Row");
    // The handler refers to a local string of this test, so it must be removed before the test
    // returns.
    TfrPreviewForm::ObjectClickHandler() = {};
    form->miCopyClipboard->click();
    EXPECT_EQ(app().clipboardText(), "Строка №3 ёжик");
}

TEST_F(PreviewTest, PrintsTheChosenPagesAndCopiesAndAMissingPrinterPrintsNothing) {
    qx::test::TempDir dir;
    // The folder backend writes each print job as files into the temporary directory and offers
    // one printer, "Office". The previous backend is kept for the end of the test.
    auto previous = SetPrintBackend(MakeFolderBackend(dir.path().string(), {"Office"}));
    form->SetReport(report.Prepared, "Ведомость");  // printers are looked up when the pages come
    ASSERT_TRUE(form->btnPrint->enabled());
    ui::PrintDialogRequest asked;
    ui::setPrintDialogRunner([&](ui::PrintDialogRequest& r) {
        // The request is copied before it is changed, so asked holds what the window offered and
        // not what the callback answered. Pages in the request count from 1: 2 to 3 are the
        // indexes 1 and 2.
        asked = r;
        r.setup.printerName = "Office";
        r.setup.copies = 2;
        r.fromPage = 2, r.toPage = 3;
        return true;
    });
    form->pressKey(ui::vk::F9);
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path());
    // Two copies of pages 2 and 3: the folder printer gives each copy as a file.
    ASSERT_EQ(files.size(), 2u);
    if (std::filesystem::exists("/usr/bin/pdfinfo")) {
        for (const auto& file : files) {
            EXPECT_EQ(PdfPageCount(file.string()), 2) << file;
            const std::string first = PdfPageText(file.string(), 1);
            EXPECT_NE(first.find("Ведомость, страница 2"), std::string::npos);
        }
    }
    // The current page: the dialog is offered that page, and the window moves on.
    form->SetCurPage(0);
    // Index 0 is offered as page 1, and after printing the window stands on index 1. The callback
    // still answers with pages 2 to 3, which does not matter here, since the check is on the
    // offer.
    form->pressKey(ui::vk::F9, ui::shift::Ctrl);
    EXPECT_EQ(asked.fromPage, 1);
    EXPECT_EQ(form->CurPage(), 1);
    // A printer that is not there: a message, and no file.
    ui::setPrintDialogRunner([](ui::PrintDialogRequest& r) {
        r.setup.printerName = "Нет такого";
        return true;
    });
    // Counted afresh, because the Ctrl+F9 print may have added files since the first listing.
    const size_t before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    boxes.clear();
    form->PrintBtnClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Нет такого"), std::string::npos) << boxes[0];
    EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(dir.path()), {})), before);
    SetPrintBackend(previous);
}

TEST_F(PreviewTest, SavesLoadsAndExportsAndDecliningOverwriteKeepsTheFile) {
    qx::test::TempDir dir;
    const std::string frp = (dir / "ведомость").string();
    ui::setFileDialogRunner([&](ui::FileDialogRequest& r) {
        r.fileName = frp;
        r.filterIndex = 1;
        return true;
    });
    form->pressKey('S', ui::shift::Ctrl);
    ASSERT_TRUE(std::filesystem::exists(frp + ".frp"));
    TfrPreparedReport loaded;
    loaded.LoadFromFile(frp + ".frp");
    // Comparing whole prepared reports shows that nothing is lost on the way through the file. The
    // name was given without an extension, so the saving command has added ".frp".
    EXPECT_EQ(loaded, report.Prepared);
    // Loading shows the file's pages from the first.
    form->SetCurPage(2);
    ui::setFileDialogRunner([&](ui::FileDialogRequest& r) {
        r.fileName = frp + ".frp";
        return true;
    });
    form->pressKey('O', ui::shift::Ctrl);
    EXPECT_EQ(form->CurPage(), 0);
    EXPECT_EQ(form->Prepared(), report.Prepared);

    // Excel: an existing file is kept when the question is declined.
    const std::string xlsx = (dir / "ведомость.xlsx").string();
    { std::ofstream(xlsx) << "старый"; }
    ui::setFileDialogRunner([&](ui::FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Укажите имя файла для экспорта");
        r.fileName = (dir / "ведомость").string();
        return true;
    });
    // The answer has to wait in the queue before the key is pressed, because the question comes up
    // while the key is being handled.
    answers.push_back(2);  // "Нет"
    form->pressKey('E', ui::shift::Ctrl);
    // The size is still that of the old content: six Cyrillic letters of two bytes each in UTF-8,
    // 12 bytes. A workbook is far larger, which the check after the second answer relies on.
    EXPECT_EQ(std::filesystem::file_size(xlsx), std::string("старый").size());
    answers.push_back(1);  // "Да"
    form->pressKey('E', ui::shift::Ctrl);
    EXPECT_GT(std::filesystem::file_size(xlsx), 1000u);
    // Text: the rows' texts, no page breaks.
    form->pressKey('T', ui::shift::Ctrl);
    // Opened as binary, so the bytes are compared as written, with no line end translation.
    std::ifstream in(dir / "ведомость.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Строка №120 ёжик"), std::string::npos);
    EXPECT_EQ(text.find('\f'), std::string::npos);
}

TEST_F(PreviewTest, ANameTypedWithAnExportsExtensionIsSavedInThatFormat) {
    if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    qx::test::TempDir dir;
    // The dialog still shows the prepared report's type.
    const std::string pdf = (dir / "ведомость.pdf").string();
    ui::setFileDialogRunner([&](ui::FileDialogRequest& r) {
        r.fileName = pdf;
        r.filterIndex = 1;
        return true;
    });
    // The typed extension wins over the chosen type: the filter index still says prepared report,
    // yet a PDF with all the pages is written and no ".frp" is appended.
    form->pressKey('S', ui::shift::Ctrl);
    EXPECT_FALSE(std::filesystem::exists(pdf + ".frp"));
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(PdfPageCount(pdf), report.Prepared.PageCount());
    EXPECT_NE(PdfPageText(pdf, 1).find("Строка"), std::string::npos);
}

// A name typed without its extension: the pages printed into a file, or
// saved as the PDF type, land in a file named *.pdf.
TEST_F(PreviewTest, APdfTypedWithoutItsExtensionIsNamedPdf) {
    qx::test::TempDir dir;
    auto previous = SetPrintBackend(MakeFolderBackend(dir.path().string(), {"Office"}));
    // Setting the report again makes the window look up the printers of the backend just
    // installed.
    form->SetReport(report.Prepared, "Накладная");
    ui::setPrintDialogRunner([&](ui::PrintDialogRequest& r) {
        r.setup.outputFile = (dir / "накладная").string();
        return true;
    });
    form->pressKey(ui::vk::F9);
    EXPECT_TRUE(std::filesystem::exists(dir / "накладная.pdf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "накладная"));
    int pdfType = 0;
    ui::setFileDialogRunner([&](ui::FileDialogRequest& r) {
        // The types after the prepared report's own, from 2.
        std::vector<std::string> parts;
        // Splits the filter at its bars into description, mask, description, mask and so on. The
        // search result is capped at the text's length, so the last part is taken too and the loop
        // then ends with at one past the end.
        for (size_t at = 0, bar; at <= r.filter.size(); at = bar + 1) {
            bar = std::min(r.filter.find('|', at), r.filter.size());
            parts.push_back(r.filter.substr(at, bar - at));
        }
        // Masks stand at odd places, and types count from 1. In a filter whose second pair has the
        // mask "*.pdf", that mask is part 3, and 3 / 2 + 1 gives type 2.
        for (size_t i = 1; i < parts.size(); i += 2)
            if (parts[i] == "*.pdf") pdfType = int(i / 2) + 1;
        r.fileName = (dir / "счет").string();
        r.filterIndex = pdfType;
        return true;
    });
    form->pressKey('S', ui::shift::Ctrl);
    // The value stays 0 if the filter has no PDF type, and 1 is the prepared report's own type.
    EXPECT_GT(pdfType, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "счет.pdf"));
    SetPrintBackend(previous);
}

TEST_F(PreviewTest, AModalWindowWaitsUntilItIsClosed) {
    bool paged = false;
    // A modal call does not return until the window closes, so the script of keys and checks must
    // be queued beforehand. Its last key, Escape, is what lets the call below return.
    app().responder().whenShown("TfrPreviewForm")
        .key(ui::vk::Next, ui::shift::Ctrl)
        .action([&](ui::Form& f) { paged = static_cast<TfrPreviewForm&>(f).CurPage() == 1; })
        .key(ui::vk::Escape);
    const size_t forms = app().forms().size();
    EXPECT_EQ(ShowPreparedReport(report.Prepared, "Ведомость", true), nullptr);
    EXPECT_TRUE(paged);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // The closed form may still await its release, so messages are processed before the forms are
    // counted. The fixture's own window is in both counts.
    app().processMessages();
    EXPECT_EQ(app().forms().size(), forms);
}

TEST_F(PreviewTest, PageSetupPreparesTheReportAgainOnTheChosenPaper) {
    // Pages without their report cannot be laid out again.
    EXPECT_FALSE(form->btnPageSetup->visible());
    form->SetSourceReport(&report);
    EXPECT_TRUE(form->btnPageSetup->visible());
    const int portraitPages = form->PageCount();
    ui::PageSetup asked;
    // The first request is kept before it is changed, to check what was offered. Only paper,
    // orientation and top margin are set; the rest goes back as it came.
    auto previous = ui::setPageSetupRunner([&](ui::PageSetup& s) {
        asked = s;
        s.paper = "A4";
        s.orientation = ui::PageSetup::Orientation::Landscape;
        s.marginTopMm = 20;
        return true;
    });
    // The window is moved off the first page so that its return to index 0 after the new layout
    // can be seen.
    form->SetCurPage(2);
    ASSERT_TRUE(form->PageSetupBtnClick());
    // The dialog was offered the report's own paper and margins.
    EXPECT_EQ(asked.paper, "A4");
    EXPECT_EQ(asked.orientation, ui::PageSetup::Orientation::Portrait);
    EXPECT_NEAR(asked.marginLeftMm, 10, 0.01);
    const PreparedPage& first = form->Prepared().Pages.at(0);
    EXPECT_TRUE(first.landscape);
    EXPECT_NEAR(first.width, mmToPixels(297), 1);
    EXPECT_NEAR(first.height, mmToPixels(210), 1);
    // Fewer lines fit a landscape page; the rows are all there, from the first page.
    EXPECT_GT(form->PageCount(), portraitPages);
    EXPECT_EQ(form->CurPage(), 0);
    EXPECT_NE(form->Prepared().PageText(form->PageCount() - 1).find("Строка №120 ёжик"), std::string::npos);
    // Cancelled: the pages stay as they are.
    const int landscapePages = form->PageCount();
    ui::setPageSetupRunner([](ui::PageSetup&) { return false; });
    EXPECT_FALSE(form->PageSetupBtnClick());
    EXPECT_EQ(form->PageCount(), landscapePages);
    ui::setPageSetupRunner(previous);
}

TEST_F(PreviewTest, TheOutlineShowsTheHeadingsAndLeadsToTheirPages) {
    EXPECT_FALSE(form->tvOutline->visible());
    TfrPreparedReport withOutline = report.Prepared;
    // Each entry gives level, text, page index and height on the page. The nesting follows from
    // level and order: both entries of level 1 become children of "Начало", which precedes them,
    // and "Конец" at level 0 starts a new root.
    withOutline.Outline = {{0, "Начало", 0, 40}, {1, "Строка 60", 1, 100}, {1, "Строка 61", 1, 120}, {0, "Конец", 2, 60}};
    form->SetReport(withOutline, "Ведомость");
    ASSERT_TRUE(form->tvOutline->visible());
    ASSERT_EQ(form->tvOutline->rootCount(), 2);
    EXPECT_EQ(form->tvOutline->root(0)->text(), "Начало");
    ASSERT_EQ(form->tvOutline->root(0)->count(), 2);
    EXPECT_EQ(form->tvOutline->root(0)->child(1)->text(), "Строка 61");
    EXPECT_EQ(form->tvOutline->root(1)->text(), "Конец");
    // Selecting a node is enough to turn the page; no click or key is needed.
    form->tvOutline->setSelected(form->tvOutline->root(0)->child(0));
    EXPECT_EQ(form->CurPage(), 1);
    form->tvOutline->setSelected(form->tvOutline->root(1));
    EXPECT_EQ(form->CurPage(), 2);
}

}  // namespace
