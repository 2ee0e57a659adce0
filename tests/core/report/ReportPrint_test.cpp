/*
 * Checks how a prepared report becomes a print job: which pages are chosen, how copies turn into
 * files, and what happens to the file handed to the printer. ParsePageRange and SelectPages are
 * called directly; the other tests go through PrintReport with a backend installed by
 * SetPrintBackend. That backend is shared by the program, so each test that replaces it keeps the
 * previous one and sets it back at its end. Page numbers count from 1 in the settings' range text
 * and from 0 in the lists of chosen pages.
 */
#include "core/report/ReportPrint.h"

#include "core/report/Report.h"
#include "support/ReportPages.h"
#include "support/TempDir.h"
#include "platform/ui/Application.h"
#include "platform/ui/Printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qx::report;

namespace {

using qx::report::test::RunTool;

// Puts the page's number, counted from 1, into its text, so that the printed output tells which
// pages were chosen.
TfrPreparedReport numberedPages(int count) {
    TfrPreparedReport r;
    PreparedStyle s;
    r.StyleIndex(s);
    for (int i = 1; i <= count; ++i) {
        PreparedPage p;
        p.width = 794;
        p.height = 1123;
        PreparedObject o;
        o.x = 40, o.y = 40, o.w = 400, o.h = 20;
        o.text = "Страница " + std::to_string(i);
        p.objects.push_back(o);
        r.Pages.push_back(p);
    }
    return r;
}

} // namespace

TEST(ReportPrint, PageRangeTexts) {
    struct Case {
        const char* text;
        int pageCount;
        std::vector<int> pages;  // 1-based
        bool ok;
    };
    // An empty text means all pages, an open end runs to the last page and an end past it is cut:
    // 1-10 of 3 pages gives 1, 2, 3. The given order is kept and a repeated page dropped, so
    // 5,1-2,2 gives 5, 1, 2. Zero, a falling range, a letter and a missing start are refused.
    for (const Case& c : {Case{"", 4, {1, 2, 3, 4}, true}, Case{"1-3,5", 6, {1, 2, 3, 5}, true},
                          Case{" 2 , 4-4 ", 5, {2, 4}, true}, Case{"3-", 5, {3, 4, 5}, true},
                          Case{"5,1-2,2", 9, {5, 1, 2}, true}, Case{"1-10", 3, {1, 2, 3}, true},
                          Case{"0", 3, {}, false}, Case{"3-1", 3, {}, false}, Case{"1,a", 3, {}, false},
                          Case{"-2", 3, {}, false}}) {
        std::vector<int> pages;
        std::string error;
        EXPECT_EQ(ParsePageRange(c.text, c.pageCount, pages, error), c.ok) << c.text;
        if (!c.ok) {
            // The error has to quote the text as it was typed.
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
            continue;
        }
        // The parser returns indexes from 0, the table holds page numbers, so each is raised by
        // one before the comparison.
        for (int& p : pages) ++p;
        EXPECT_EQ(pages, c.pages) << c.text;
    }
    PrintSettings s;
    s.Pages = PageSet::Even;
    // Pages 2 and 4 of five, as indexes.
    EXPECT_EQ(SelectPages(s, 5), (std::vector<int>{1, 3}));
    s.Pages = PageSet::Odd;
    s.PageRange = "2-5";
    // Odd and even go by the page's own number, not by its place in the range: 2-5 holds pages 2,
    // 3, 4, 5, of which 3 and 5 stay, as indexes 2 and 4.
    EXPECT_EQ(SelectPages(s, 5), (std::vector<int>{2, 4}));
    s = {};
    s.CurrentPage = 2;
    // CurrentPage is an index already: 2 selects the third page and no other.
    EXPECT_EQ(SelectPages(s, 5), (std::vector<int>{2}));
}

TEST(ReportPrint, JobCarriesTheChosenPagesAndCopies) {
    if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    qx::test::TempDir dir;
    const std::string folder = (dir / "print").string();
    // This backend writes jobs as files into the folder and offers the two named printers.
    auto previous = SetPrintBackend(MakeFolderBackend(folder, {"Бухгалтерия", "Склад"}));
    PrintSettings s;
    s.Printer = "Склад";
    s.PageRange = "2-3,5";
    s.Copies = 2;
    s.Title = "Остатки";
    PrintReport(numberedPages(6), s);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().string());
    // A directory is listed in no particular order.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u);
    for (const auto& f : files) {
        const std::string text = RunTool("/usr/bin/pdftotext " + f + " -");
        // pdftotext ends each page with a form feed, so the comparison fixes the page breaks as
        // well as the order of the pages. Both copies hold the full selection.
        EXPECT_EQ(text, "Страница 2\n\n\fСтраница 3\n\n\fСтраница 5\n\n\f") << f;
    }

    // A missing printer and an empty selection are errors; nothing is printed.
    struct Case {
        const char* printer;
        const char* range;
        const char* message;
    };
    // Page 9 of three is a well-formed range that selects nothing, while x cannot be read at all;
    // the two have different messages.
    for (const Case& c : {Case{"Нет такого", "", "Принтер \"Нет такого\" не найден"},
                          Case{"Склад", "9", "Нет страниц для печати"},
                          Case{"Склад", "x", "Неверно указаны страницы"}}) {
        PrintSettings bad;
        bad.Printer = c.printer;
        bad.PageRange = c.range;
        try {
            PrintReport(numberedPages(3), bad);
            ADD_FAILURE() << c.printer << " " << c.range;
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    size_t count = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++count;
    // Still the two files of the first job, so the refused jobs wrote nothing.
    EXPECT_EQ(count, 2u);
    SetPrintBackend(previous);
}

TEST(ReportPrint, CupsWithoutTheNamedPrinterRefusesTheJob) {
    auto previous = SetPrintBackend(MakeCupsBackend());
    PrintSettings s;
    s.Printer = "quaxel-no-such-printer";
    EXPECT_THROW(PrintReport(numberedPages(1), s), ReportError);
    SetPrintBackend(previous);
}

// Without anybody at a printer the jobs become files in the print folder,
// a file for each copy, under any printer the workstation has.
TEST(ReportPrint, UnattendedJobsGoIntoThePrintFolder) {
    qx::test::TempDir dir;
    // With no backend set, the application's mode decides where jobs go.
    auto previous = SetPrintBackend(nullptr);
    const auto mode = qx::ui::app().mode();
    qx::ui::app().setMode(qx::ui::InteractionMode::Unattended);
    const std::string folder = qx::ui::printFolder();
    qx::ui::setPrintFolder(dir.path().string());
    PrintSettings s;
    s.Copies = 2;
    s.PageRange = "2";
    s.Title = "Остатки";
    PrintReport(numberedPages(3), s);
    // A second job under another printer name continues the numbering in the folder: two copies
    // took 1 and 2, this one takes 3.
    s.Printer = "PDF";
    s.Copies = 1;
    PrintReport(numberedPages(3), s);
    qx::ui::setPrintFolder(folder);
    qx::ui::app().setMode(mode);
    SetPrintBackend(previous);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Остатки_1.pdf", "Остатки_2.pdf", "Остатки_3.pdf"}));
}

// The file a job hands to the printer is made under a name nobody can guess
// in a folder only this user may enter, and is gone after the job; a write
// that fails (a full disk) fails the job instead of sending half a file.
TEST(ReportPrint, TheJobFileIsPrivateAndAFailedWriteFailsTheJob) {
    // Looks at the file while the job is being submitted, the one moment it can be seen, because
    // it is removed afterwards. lstat does not follow a link, so a link put in the file's place
    // would not pass as a regular file.
    struct Recorder : PrintBackend {
        std::vector<std::string> Printers() override { return {"P"}; }
        std::string DefaultPrinter() override { return "P"; }
        bool Submit(const std::string&, const std::string& file, const std::string&,
                    const std::vector<std::pair<std::string, std::string>>&, std::string&) override {
            files.push_back(file);
            struct stat f {}, d {};
            ::lstat(file.c_str(), &f);
            ::stat(std::filesystem::path(file).parent_path().c_str(), &d);
            fileModes.push_back(f.st_mode);
            // Keeps the permission bits alone; the file's mode is stored whole because S_ISREG
            // needs its type bits.
            folderModes.push_back(d.st_mode & 0777);
            owners.push_back(d.st_uid);
            return true;
        }
        std::vector<std::string> files;
        std::vector<mode_t> fileModes, folderModes;
        std::vector<uid_t> owners;
    };
    auto recorder = std::make_shared<Recorder>();
    auto previous = SetPrintBackend(recorder);
    for (bool asText : {false, true}) {
        PrintSettings s;
        s.AsText = asText;
        PrintReport(numberedPages(2), s);
    }
    // Stops the test if a job is missing, since the checks below index both entries.
    ASSERT_EQ(recorder->files.size(), 2u);
    // Two jobs in a row must not reuse a name.
    EXPECT_NE(recorder->files[0], recorder->files[1]);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(S_ISREG(recorder->fileModes[i])) << recorder->files[i];
        EXPECT_EQ(recorder->folderModes[i], 0700u) << recorder->files[i];
        EXPECT_EQ(recorder->owners[i], ::getuid());
        EXPECT_FALSE(std::filesystem::exists(recorder->files[i]));
    }
    EXPECT_TRUE(recorder->files[0].ends_with(".pdf"));
    EXPECT_TRUE(recorder->files[1].ends_with(".txt"));

    {
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error, as on a full disk.
        auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Lowers the soft limit only, since an unprivileged process may raise that one again up to
        // the hard limit.
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_THROW(PrintReport(numberedPages(30), PrintSettings{}), ReportError);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
    }
    // The failed job never reached Submit, so the recorder has seen no third file.
    EXPECT_EQ(recorder->files.size(), 2u);
    SetPrintBackend(previous);
}
