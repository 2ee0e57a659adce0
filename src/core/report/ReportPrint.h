#pragma once

// Printing of prepared reports through CUPS: the printers by name, the
// default one, a page range as the print dialog takes it ("1-3,5"), the
// current page, odd or even pages, copies and collation, paper size and
// orientation. The pages go to the printer as one PDF job; a printer that is
// missing or refuses the job is an error, and nothing counts as printed.
// An unattended run (or a print folder given in the settings) writes the job
// into the print folder instead.
//
//   PrintSettings s;
//   s.Printer = "Office";  s.PageRange = "1-3,5";  s.Copies = 2;
//   PrintReport(report.Prepared, s);     // raises ReportError

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/report/PreparedReport.h"

namespace qx::report {

enum class PageSet { All, Odd, Even };

struct PrintSettings {
    std::string Printer;    // empty: the default printer
    std::string PageRange;  // empty: all pages; "1-3,5"
    int CurrentPage = -1;   // 0-based; >= 0 prints only that page
    PageSet Pages = PageSet::All;
    int Copies = 1;
    bool Collate = true;
    std::string Paper;      // "A4", "A5" ... ; empty: the report's own
    bool Landscape = false;
    std::string Title = "Отчет";
    bool AsText = false;    // text printers: the text export instead of drawn pages
};

// The 0-based pages a range text selects among `pageCount` pages, in order
// and without repeats; false with an error text for a text that does not parse.
bool ParsePageRange(const std::string& text, int pageCount, std::vector<int>& pages, std::string& error);
// The pages the settings select.
std::vector<int> SelectPages(const PrintSettings& s, int pageCount);

// Where jobs go: CUPS on a workstation; a folder for unattended runs.
class PrintBackend {
public:
    virtual ~PrintBackend() = default;
    virtual std::vector<std::string> Printers() = 0;
    virtual std::string DefaultPrinter() = 0;
    // Sends the file; false with an error text when the printer refuses it.
    virtual bool Submit(const std::string& printer, const std::string& file, const std::string& title,
                        const std::vector<std::pair<std::string, std::string>>& options, std::string& error) = 0;
};
std::unique_ptr<PrintBackend> MakeCupsBackend();
// Every job becomes a file in the folder ("<title>_<n>.pdf"); the printers
// are the names given.
std::unique_ptr<PrintBackend> MakeFolderBackend(std::string folder, std::vector<std::string> printers = {"PDF"});

// The backend in use (CUPS unless another is set); the previous one is
// returned so that a caller can put it back.
std::shared_ptr<PrintBackend> SetPrintBackend(std::shared_ptr<PrintBackend> backend);
PrintBackend& CurrentPrintBackend();

// Prints the selected pages; raises ReportError (missing printer, nothing to
// print, a refused job).
void PrintReport(const TfrPreparedReport& report, const PrintSettings& settings);

} // namespace qx::report
