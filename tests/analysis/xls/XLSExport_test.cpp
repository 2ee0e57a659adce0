/*
 * Drives the XLS export filter through direct calls, through the preview's keys and through mail,
 * then reads the written workbooks back as lines of fields split by '|'. Prepared reports are put
 * together by memo and pagesOf, or by BuildLedger where a real report has to be prepared first.
 * The filter is a registered object whose options outlive a test, so the fixture saves them before
 * a test and puts them back after it. Rows, columns and sheets in the dumped lines count from 0,
 * while report pages count from 1.
 */
#include "analysis/xls/XLSExport.h"

#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "core/report/ReportExport.h"
#include "core/report/ReportMail.h"
#include "core/data/ReportVariables.h"
#include "support/SmtpSink.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/FileDialog.h"
#include "support/BoundedRun.h"
#include "support/ReportPages.h"
#include "support/TempDir.h"
#include "support/XlsRead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qx::xls;
namespace rep = qx::report;
namespace ui = qx::ui;
namespace fs = std::filesystem;
using ui::app;

namespace {

// A memo of a prepared page.
void memo(rep::TfrPreparedReport& r, rep::PreparedPage& page, float x, float y, float w, float h, std::string text,
          rep::PreparedStyle style = {}) {
    rep::PreparedObject o;
    o.x = x, o.y = y, o.w = w, o.h = h;
    o.text = std::move(text);
    // The object holds an index into the style list of r, not the style itself, so page has to
    // belong to the same report r.
    o.style = r.StyleIndex(style);
    page.objects.push_back(std::move(o));
}

// Pages of `rows[i]` lines each, one memo a line: "p<page>r<line>".
rep::TfrPreparedReport pagesOf(const std::vector<int>& rows) {
    rep::TfrPreparedReport r;
    for (std::size_t p = 0; p < rows.size(); ++p) {
        rep::PreparedPage page;
        page.width = 794, page.height = 1123;
        // The page is stored before its memos are made, because push_back copies it: memos added
        // to the local page afterwards would not reach the report.
        r.Pages.push_back(page);
        for (int i = 0; i < rows[p]; ++i)
            memo(r, r.Pages.back(), 40, 40 + 20.0f * float(i), 200, 20,
                 "p" + std::to_string(p + 1) + "r" + std::to_string(i));
    }
    return r;
}

} // namespace

// Gives a test a reset application, the registered filter, a temporary directory and the list of
// files the export asked to open.
struct XLSExportTest : ::testing::Test {
    void SetUp() override {
        app().reset();
        // Registration has to come before the lookup by name, which would otherwise have no "XLS"
        // filter to find.
        RegisterXLSExportFilter();
        filter = dynamic_cast<TfrXLSExport*>(rep::FindExportFilter("XLS"));
        ASSERT_NE(filter, nullptr);
        saved = filter->Options;
        // Stands in for opening the finished file: the path is only recorded, so a test can tell
        // from the list whether OpenAfterExport was followed.
        TfrXLSExport::Opener() = [this](const std::string& f) { opened.push_back(f); };
    }
    void TearDown() override {
        filter->Options = saved;
        // Accepting the options dialog turns this switch on outside the filter's Options, so
        // restoring those alone would let it leak into later tests.
        XLSRemoveBlanksInNumbers() = false;
        ui::setFileDialogRunner({});
        app().reset();
    }
    TfrXLSExport* filter = nullptr;
    std::map<std::string, std::string> saved;
    std::vector<std::string> opened;
    qx::test::TempDir dir;
};

TEST(XLSExportPages, PageListsSelectTheirPages) {
    struct Case {
        const char* text;
        std::vector<int> pages;
    };
    // With 6 pages, "2-" runs to page 6, but a closed range is not cut to the page count:
    // "300-301" stays as it is. {0} stands for all pages. A range without a start puts -1 in the
    // list and ends the parsing, so "3,-5,7" loses its 7. A reversed range such as "5-3" adds
    // nothing.
    const Case cases[] = {
        {"1,3-5", {1, 3, 4, 5}},
        {"2-", {2, 3, 4, 5, 6}},
        {"ALL", {0}},
        {"all", {0}},
        {"", {0}},
        {"3,-5,7", {3, -1}},
        {"5-3", {}},
        {"300-301", {300, 301}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseExportPages(c.text, 6), c.pages) << c.text;
    // Page 9 is selected although the list holds only 0, the mark for all pages. The -1 in {3, -1}
    // selects nothing by itself, so page 7 is refused, and an empty list selects no page.
    EXPECT_TRUE(ExportPageSelected({0}, 9));
    EXPECT_TRUE(ExportPageSelected({3, -1}, 3));
    EXPECT_FALSE(ExportPageSelected({3, -1}, 7));
    EXPECT_FALSE(ExportPageSelected({}, 1));
    try {
        ParseExportPages("x", 6);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "'x' is not a valid integer value");
    }
}

TEST_F(XLSExportTest, PagesBecomeSheetsOrFollowOneAnother) {
    filter->SetFlag("OpenAfterExport", false);
    filter->SetFlag("BreakPage", true);
    filter->Options["ExportPages"] = "1,3";
    const fs::path broken = dir / "pages.xls";
    filter->Export(pagesOf({2, 2, 2}), broken.string());
    auto lines = qx::test::XlrdDump(broken);
    EXPECT_EQ(qx::test::LinesWith(lines, "sheet|").size(), 2u) << qx::test::Joined(lines);
    // A sheet is named after its source page, not its own position: page 3 becomes sheet 1 but is
    // called "Page 3". The last two fields are the numbers of rows and columns.
    EXPECT_TRUE(qx::test::HasLine(lines, "sheet|0|Page 1|2|1"));
    EXPECT_TRUE(qx::test::HasLine(lines, "sheet|1|Page 3|2|1"));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|1|0|0|text|p3r0"));

    filter->SetFlag("BreakPage", false);
    filter->Options["ExportPages"] = "All";
    const fs::path one = dir / "one.xls";
    filter->Export(pagesOf({10, 12, 8}), one.string());
    lines = qx::test::XlrdDump(one);
    // The pages follow one another without a blank row: 10 + 12 + 8 lines make 30 rows, page 2
    // starts at row 10 and page 3 at row 10 + 12 = 22. The top margin of 40 in pagesOf adds no row
    // either.
    EXPECT_TRUE(qx::test::HasLine(lines, "sheet|0|Report|30|1")) << qx::test::Joined(lines);
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|0|0|text|p1r0"));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|10|0|text|p2r0"));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|22|0|text|p3r0"));
    EXPECT_TRUE(opened.empty());

    // A list that selects no page writes nothing.
    filter->Options["ExportPages"] = "5-3";
    // "5-3" parses to an empty list, which ends in a ReportError instead of an empty workbook.
    const fs::path none = dir / "none.xls";
    try {
        filter->Export(pagesOf({1}), none.string());
        FAIL();
    } catch (const rep::ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "Не выбрано ни одной страницы для экспорта");
    }
    EXPECT_FALSE(fs::exists(none));
}

TEST_F(XLSExportTest, APageReadsBackWithItsLook) {
    rep::TfrPreparedReport r;
    r.Pages.emplace_back();
    // The reference stays valid because no page is added to the report after it is taken.
    rep::PreparedPage& page = r.Pages.back();
    page.landscape = true;
    rep::PreparedStyle title;
    title.font.bold = true;
    title.font.size = 14;
    title.align = rep::HAlign::Center;
    // The title is 400 wide and stands over four columns of 100, so it has to come back as one
    // merged cell.
    memo(r, page, 0, 0, 400, 30, "Остатки товаров", title);
    for (int c = 0; c < 4; ++c) memo(r, page, 100.0f * float(c), 30, 100, 20, "Колонка " + std::to_string(c + 1));
    // These two differ in kind: "123.45" becomes a number, while the leading zeros of "00123" have
    // to survive, so it stays a text.
    memo(r, page, 0, 50, 100, 20, "123.45");
    memo(r, page, 100, 50, 100, 20, "00123");
    rep::PreparedStyle framed;
    framed.frame.sides = rep::FrameAll;
    memo(r, page, 200, 50, 100, 20, "рамка", framed);
    rep::PreparedStyle filled;
    filled.fill = 0x00FF00;  // 0xRRGGBB
    memo(r, page, 300, 50, 100, 20, "заливка", filled);
    rep::PreparedStyle turned;
    turned.vertical = true;
    memo(r, page, 0, 70, 100, 40, "вверх", turned);
    memo(r, page, 100, 70, 100, 40, "первая\nвторая");
    filter->SetFlag("OpenAfterExport", true);
    filter->SetFlag("BreakPage", false);
    const fs::path file = dir / "page.xls";
    filter->Export(r, file.string());
    EXPECT_EQ(opened, std::vector<std::string>{file.string()});

    const auto lines = qx::test::XlrdDump(file);
    SCOPED_TRACE(qx::test::Joined(lines));
    // The merged line gives the sheet, then the first row, the row past the last, the first column
    // and the column past the last: 0|1|0|4 is row 0 over columns 0 to 3. A line feed inside a
    // cell is dumped as a backslash and an n.
    for (const char* expected : {
             "merged|0|0|1|0|4",
             "cell|0|0|0|text|Остатки товаров",
             "cell|0|2|0|number|123.45",
             "cell|0|2|1|text|00123",
             "cell|0|3|1|text|первая\\nвторая",
         })
        EXPECT_TRUE(qx::test::HasLine(lines, expected)) << expected;
    // When no line matches, 17 empty fields are returned, as many as a fmt line has, so the at()
    // calls below fail their comparison instead of throwing.
    auto fmt = [&](int row, int col) {
        const auto found = qx::test::LinesWith(lines, "fmt|0|" + std::to_string(row) + "|" + std::to_string(col) + "|");
        return found.empty() ? std::vector<std::string>(17) : qx::test::Fields(found.front());
    };
    // fmt|sheet|r|c|format|weight|italic|name|height|font rgb|pattern|fill rgb|borders|h|v|wrap|rotation
    EXPECT_EQ(fmt(0, 0).at(5), "700");
    // Font heights are stored in twentieths of a point: 14 * 20 = 280.
    EXPECT_EQ(fmt(0, 0).at(8), "280");
    EXPECT_EQ(fmt(0, 0).at(13), "2");
    EXPECT_EQ(fmt(2, 0).at(4), "# ##0.00#");
    EXPECT_EQ(fmt(2, 1).at(4), "@");
    EXPECT_EQ(fmt(2, 2).at(12), "1,1,1,1");
    EXPECT_EQ(fmt(2, 3).at(10), "1");
    EXPECT_EQ(fmt(2, 3).at(11), "00FF00");
    EXPECT_EQ(fmt(3, 0).at(16), "90");
    // The text with a line feed gets the wrap flag, without which its second line would not show
    // as a line of its own.
    EXPECT_EQ(fmt(3, 1).at(15), "1");
}

TEST_F(XLSExportTest, ThePreviewAsksTheOptionsThenTheFile) {
    rep::TfrUserDataset rows{"Rows"};
    rep::TfrReport report;
    rep::test::BuildLedger(report, rows);
    ASSERT_TRUE(report.PrepareReport());
    const int pages = report.Prepared.PageCount();
    // The export starting at page 2 needs pages after the first, and the checks on it would mean
    // little with fewer.
    ASSERT_GE(pages, 3);
    // Fills to see whether "Цвет ячейки" holds.
    for (auto& style : report.Prepared.Styles) style.fill = 0xFFFF00;
    rep::TfrPreviewForm* form = rep::ShowPreparedReport(report.Prepared, report.Title);
    ASSERT_NE(form, nullptr);
    filter->SetFlag("OpenAfterExport", false);
    const fs::path file = dir / "ведомость.xls";
    int asked = 0;
    // Answers the file dialog without showing it and counts the calls, which tells whether the
    // export got past its options form.
    ui::setFileDialogRunner([&](ui::FileDialogRequest& r) {
        ++asked;
        r.fileName = file.string();
        return true;
    });

    // Отмена: no file, the boxes as they were.
    bool shownColor = false;
    // The script has to be set before the key is pressed, because the form is shown and answered
    // while pressKey runs.
    app().responder().whenShown("TfrXLSExportForm").action([&](ui::Form& f) {
        auto& d = static_cast<TfrXLSExportForm&>(f);
        shownColor = d.chkColor->checked();
        EXPECT_FALSE(d.chkBreakPage->checked());  // the preview puts every page into one sheet
        EXPECT_EQ(d.ePage->text(), "All");
    }).key(ui::vk::Escape);
    form->pressKey('E', ui::shift::Ctrl);
    EXPECT_TRUE(shownColor);
    // The file name is asked for only after the options are accepted, so Escape leaves the counter
    // at 0.
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(filter->Flag("ColorFormat"));

    // "Цвет ячейки" unticked by the keyboard, "2-" typed (a letter is not
    // taken), Ok: the pages from the second, no fills.
    app().responder().whenShown("TfrXLSExportForm")
        .key(ui::vk::Tab).key(ui::vk::Tab).key(ui::vk::Tab).key(ui::vk::Tab)
        .action([](ui::Form& f) { EXPECT_EQ(f.activeControl(), static_cast<TfrXLSExportForm&>(f).chkColor); })
        .key(ui::vk::Space)
        .action([](ui::Form& f) {
            auto& d = static_cast<TfrXLSExportForm&>(f);
            d.ePage->setFocus();
            // The box still holds "All", so it is emptied first; the typed "2x-" then leaves "2-",
            // as the x is refused.
            d.ePage->setText("");
        })
        .type("2x-")
        .key(ui::vk::Return);
    form->pressKey('E', ui::shift::Ctrl);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(filter->Flag("ColorFormat"));
    EXPECT_EQ(filter->ExportPages(), "2-");
    // The accepted form also sets this switch, which the fixture clears again in TearDown.
    EXPECT_TRUE(XLSRemoveBlanksInNumbers());
    const auto lines = qx::test::XlrdDump(file);
    SCOPED_TRACE(qx::test::Joined(lines));
    EXPECT_EQ(qx::test::LinesWith(lines, "sheet|").size(), 1u);
    // The first row of the sheet is the heading of page 2, which shows that page 1 was left out
    // and no blank rows stand in for it.
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|0|0|text|Ведомость, страница 2"));
    // Field 10 is the fill pattern, where 0 means none. The styles were all given a yellow fill
    // above, so a zero here can only come from the unticked box.
    for (const std::string& l : qx::test::LinesWith(lines, "fmt|")) EXPECT_EQ(qx::test::Fields(l).at(10), "0") << l;
    form->close();
}

TEST_F(XLSExportTest, MailSendsOneSheetWithoutTheDialogAndOpensNothing) {
    qx::test::SmtpSink sink;
    // The provider hands the mailer the port of the local sink, so the message ends up in
    // sink.data.
    rep::TfrPreviewForm::MailSettingsProvider() = [&](rep::MailSettings& s) {
        s.Host = "127.0.0.1";
        s.Port = sink.port;
        s.Sender = "shop@example.com";
        return true;
    };
    TReportVariables& vars = ReportVariables();
    vars.Set("MAIL_SHOWEXPORTDIALOG", Variant("NO"));
    vars.Set("MAIL_EXPORTTO", Variant("xls"));
    vars.Set("MAIL_ADDRESS", Variant("boss@example.com"));
    // Set on purpose against what mail does: the two pages still have to arrive as one sheet, and
    // the flag has to read true afterwards.
    filter->SetFlag("BreakPage", true);
    rep::TfrPreviewForm* form = rep::ShowPreparedReport(pagesOf({2, 3}), "Остатки");
    ASSERT_NE(form, nullptr);
    form->pressKey('M', ui::shift::Ctrl);  // no options dialog is shown: none is answered
    // The variables and the provider are shared with other tests, so they are cleared before the
    // checks, where a failed ASSERT would leave the test early.
    for (const char* v : {"MAIL_SHOWEXPORTDIALOG", "MAIL_EXPORTTO", "MAIL_ADDRESS"}) vars.Remove(v);
    rep::TfrPreviewForm::MailSettingsProvider() = {};
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(filter->Flag("BreakPage"));  // the filter's own choice stays
    const std::size_t start = sink.data.find("filename=");
    ASSERT_NE(start, std::string::npos) << sink.commands;
    // The attachment is named after the report title with the export's extension, and the name
    // travels in base64 because it is not ASCII.
    EXPECT_NE(sink.data.find(rep::EncodeBase64("Остатки.xls")), std::string::npos);
    // The first blank line after the file name ends the headers of the part; adding 4 skips the
    // two CR LF pairs themselves. The content then runs up to the next boundary.
    const std::size_t body = sink.data.find("\r\n\r\n", start) + 4;
    const std::size_t end = sink.data.find("--quaxel-part-boundary", body);
    std::string b64;
    // The base64 text is broken into lines for mail, so the line ends are taken out before it is
    // decoded.
    for (std::size_t i = body; i < end; ++i)
        if (sink.data[i] != '\r' && sink.data[i] != '\n') b64 += sink.data[i];
    const fs::path file = dir / "mailed.xls";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when it is read below.
    std::ofstream(file, std::ios::binary) << rep::DecodeBase64(b64);
    const auto lines = qx::test::XlrdDump(file);
    EXPECT_EQ(qx::test::LinesWith(lines, "sheet|").size(), 1u) << qx::test::Joined(lines);
    // 2 + 3 lines of the two pages give 5 rows in one column.
    EXPECT_TRUE(qx::test::HasLine(lines, "sheet|0|Report|5|1"));
    form->close();
}

// A report whose pages are one full row of 250 memos over 300 rows of one
// memo each: the grid of a page is 250 columns wide in every row, and its
// 74,700 blank cells a page were all written (a 2 MB prepared report made a
// 152 MB file with 1.87 GB). Only the cells the memos stand on become cells
// of the sheet: the file holds the memos, and the export runs within a
// capped child and goes on to the next one.
TEST_F(XLSExportTest, OnlyTheCellsThePagesHoldAreWritten) {
    constexpr int kColumns = 250, kRows = 300;
    auto report = [&](int pages) {
        rep::TfrPreparedReport r;
        for (int p = 0; p < pages; ++p) {
            r.Pages.emplace_back();
            r.Pages.back().width = 794, r.Pages.back().height = 1123;
            // The header memos are 10 wide and touch each other, so they alone set the 250
            // columns; the memos below them stand only in the first.
            for (int c = 0; c < kColumns; ++c) memo(r, r.Pages.back(), 10.0f * float(c), 0, 10, 20, "h" + std::to_string(c));
            for (int i = 0; i < kRows; ++i)
                memo(r, r.Pages.back(), 0, 20 + 20.0f * float(i), 10, 20, std::to_string(p) + "-" + std::to_string(i));
        }
        return r;
    };
    filter->SetFlag("OpenAfterExport", false);
    filter->SetFlag("BreakPage", false);
    const rep::TfrPreparedReport big = report(60);
    const fs::path file = dir / "wide.xls";
    const qx::test::BoundedOutcome o = qx::test::RunBounded(
        [&] {
            // The steps of an export are called one by one instead of through Export, so the
            // workbook can be looked at after the last page and before it is written. BeginPage
            // takes page numbers from 1, while Pages counts from 0.
            filter->BeginDoc(big.PageCount());
            for (int p = 0; p < big.PageCount(); ++p) {
                filter->BeginPage(p + 1);
                for (const rep::PreparedObject& object : big.Pages[static_cast<std::size_t>(p)].objects) filter->AddObject(big, object);
                filter->EndPage(big.Pages[static_cast<std::size_t>(p)]);
            }
            const TXLSWorksheet& sheet = *filter->Workbook()->Sheets(0);
            const std::string said = std::to_string(sheet.RangeCount()) + " " + std::to_string(sheet.LastRow + 1) + " " +
                                     (sheet.ShowGridLines ? "grid" : "no grid");
            filter->WriteFile(file.string());
            // A small export on the same filter shows that the large one left nothing behind that
            // stops the next.
            filter->Export(pagesOf({3}), (dir / "next.xls").string());
            return said + " " + std::to_string(fs::file_size(dir / "next.xls") > 0);
        },
        {std::size_t{512} << 20, 60});
    ASSERT_TRUE(o.finished && !o.threw) << o.why();
    // 60 * (250 + 300) = 33000 ranges and 60 * 301 = 18060 rows, so the expected text is "33000
    // 18060 no grid 1". The workbook exists only in the child, which is why its figures come back
    // as text.
    EXPECT_EQ(o.text, std::to_string(60 * (kColumns + kRows)) + " " + std::to_string(60 * (kRows + 1)) + " no grid 1");
    EXPECT_LT(fs::file_size(file), std::uintmax_t{2} << 20);
    // One such page as another reader sees it: the memos, and nothing
    // where the grid has no memo.
    const fs::path one = dir / "one.xls";
    filter->Export(report(1), one.string());
    const auto lines = qx::test::XlrdDump(one);
    EXPECT_TRUE(qx::test::HasLine(lines, "sheet|0|Report|" + std::to_string(kRows + 1) + "|" + std::to_string(kColumns)));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|0|249|text|h249"));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|300|0|text|0-299"));
    // Row 1 holds a memo in column 0 only, so column 1 has to read as empty.
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|1|1|empty|")) << qx::test::LinesWith(lines, "cell|0|1|1|").size();
}
