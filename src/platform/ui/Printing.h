#pragma once

// Printing: a document is a print job whose pages are drawn on a canvas
// (text, lines, pictures) in the page's own pixels. The presenter supplies
// the jobs (the printers of the system, or a PDF file); the page setup says
// paper, orientation, margins, copies and the printer or the file. Without
// a screen the print dialog is not shown: an unattended run writes the
// document as a PDF file into the application's print folder and notes it
// in the protocol; a test run cancels unless a runner answers.

#include "platform/ui/Canvas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::ui {

struct RichDocument;

struct PageSetup {
    enum class Orientation { Portrait, Landscape };
    // "A4", "A5", "A3", "Letter", "Legal".
    std::string paper = "A4";
    Orientation orientation = Orientation::Portrait;
    double marginLeftMm = 15, marginTopMm = 10, marginRightMm = 10, marginBottomMm = 10;
    int copies = 1;
    // Empty: the system's default printer.
    std::string printerName;
    // A PDF file instead of a printer.
    std::string outputFile;
};

// One document being printed. The canvas is the current page, its origin at
// the top-left corner inside the margins, its size the printable area.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual Canvas& canvas() = 0;
    virtual void newPage() = 0;
    // Ends the document and hands it on; a job destroyed unfinished is dropped.
    virtual void finish() = 0;
    virtual void abort() = 0;
    // The page being drawn, from 1.
    virtual int pageNumber() const = 0;
};

// Starts a job; raises UiError when the printer or the file cannot be opened.
using PrintJobFactory = std::function<std::unique_ptr<PrintJob>(const std::string& title, const PageSetup& setup)>;
PrintJobFactory setPrintJobFactory(PrintJobFactory factory);
std::unique_ptr<PrintJob> startPrintJob(const std::string& title, const PageSetup& setup);

struct PrintDialogRequest {
    std::string title;
    PageSetup setup;
    // Pages to print; 0 and 0 for all.
    int fromPage = 0, toPage = 0;
};

// The print dialog (printer, copies, pages; on screen) and the page setup dialog.
using PrintDialogRunner = std::function<bool(PrintDialogRequest&)>;
using PageSetupRunner = std::function<bool(PageSetup&)>;
PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner);
PageSetupRunner setPageSetupRunner(PageSetupRunner runner);
// On screen the installed dialog; unattended a PDF file in the print folder;
// otherwise cancelled with a protocol line. True to print.
bool runPrintDialog(PrintDialogRequest& request);
bool runPageSetupDialog(PageSetup& setup);

// Where unattended runs write their printed documents (the temp folder when not set).
void setPrintFolder(std::string folder);
std::string printFolder();
// A file name from a document title: letters, digits and blanks kept, the rest "_".
std::string printFileName(const std::string& title);

// Lines of text down the pages in the font, a new page when one is full.
void printLines(PrintJob& job, const std::vector<std::string>& lines, const Font& font);
// A picture fitted into the printable area of one page, its shape kept.
void printPicture(PrintJob& job, std::string_view bytes);

// Formatted text down the pages: each paragraph broken into lines at word
// ends, in its runs' fonts, with its indents and alignment.
void printRichText(PrintJob& job, const RichDocument& doc);

// The whole way of a print command: the dialog, the job, the pages.
// False when the person cancelled.
bool printDocument(const std::string& title, const std::function<void(PrintJob&)>& draw);
bool printText(const std::string& title, const std::vector<std::string>& lines, const Font& font);
bool printPictureDocument(const std::string& title, std::string_view bytes);
bool printRichDocument(const RichDocument& doc, const std::string& title);

} // namespace qx::ui
