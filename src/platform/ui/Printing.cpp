/*
 * Prints text lines, rich text and pictures, after finding out where the pages go. The dialogs and
 * the print job come from functions installed at run time and kept in static slots. A document
 * passes through the print dialog, a job made from the chosen setup, the drawing code and last the
 * job's finish. The text functions break pages themselves, asking the job for a new page and
 * fetching its canvas again.
 */
#include "platform/ui/Printing.h"

#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Application.h"

#include <cctype>

namespace qx::ui {

namespace {

// Each type gets its own static value, so the kinds of installed function stay apart only while
// their types differ.
template <class T>
T& slot() {
    static T value;
    return value;
}

std::string& folderSlot() {
    static std::string folder;
    return folder;
}

} // namespace

// The former factory is handed back so that a caller can restore it later.
PrintJobFactory setPrintJobFactory(PrintJobFactory f) {
    PrintJobFactory old = std::move(slot<PrintJobFactory>());
    slot<PrintJobFactory>() = std::move(f);
    return old;
}

std::unique_ptr<PrintJob> startPrintJob(const std::string& title, const PageSetup& setup) {
    if (!slot<PrintJobFactory>()) throw UiError("Printing is not available: " + title);
    // The call runs on a copy, so installing another factory from inside it cannot destroy the
    // function that is running.
    PrintJobFactory f = slot<PrintJobFactory>();
    return f(title, setup);
}

PrintDialogRunner setPrintDialogRunner(PrintDialogRunner r) {
    PrintDialogRunner old = std::move(slot<PrintDialogRunner>());
    slot<PrintDialogRunner>() = std::move(r);
    return old;
}

PageSetupRunner setPageSetupRunner(PageSetupRunner r) {
    PageSetupRunner old = std::move(slot<PageSetupRunner>());
    slot<PageSetupRunner>() = std::move(r);
    return old;
}

void setPrintFolder(std::string folder) { folderSlot() = std::move(folder); }

std::string printFolder() { return folderSlot().empty() ? os::tempFolder() : folderSlot(); }

// Each code point outside the kept set becomes one underscore, dots and slashes included: "Act
// 1/2" gives "Act 1_2.pdf".
std::string printFileName(const std::string& title) {
    std::string out;
    for (char32_t c : toCodePoints(title)) {
        bool keep = c == ' ' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                    (c >= 'a' && c <= 'z') || (c >= 0x400 && c <= 0x4FF);
        appendUtf8(out, keep ? c : U'_');
    }
    if (out.empty()) out = "document";
    return out + ".pdf";
}

// An installed runner is asked in every mode. Without one, an unattended program prints to a PDF
// file and gets True, while other modes count as a cancel.
bool runPrintDialog(PrintDialogRequest& request) {
    if (app().mode() == InteractionMode::Unattended && !slot<PrintDialogRunner>()) {
        // Nobody chooses a printer: the document becomes a PDF file.
        request.setup.outputFile = os::joinPath(printFolder(), printFileName(request.title));
        app().writeProtocol("Печать: " + request.title + " -> " + request.setup.outputFile);
        return true;
    }
    if (!slot<PrintDialogRunner>()) {
        app().writeProtocol("Print dialog cancelled without a screen: " + request.title);
        return false;
    }
    PrintDialogRunner r = slot<PrintDialogRunner>();
    if (!r(request)) return false;
    // Printed into a file the pages are a PDF: a name typed without its
    // extension would be a file nothing opens by its name.
    std::string& file = request.setup.outputFile;
    if (!file.empty()) {
        std::string ext = os::extension(file);
        // The cast keeps tolower within its defined range for bytes above 127.
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext != ".pdf") file += ".pdf";
    }
    return true;
}

bool runPageSetupDialog(PageSetup& setup) {
    if (!slot<PageSetupRunner>()) {
        app().writeProtocol("Page setup cancelled without a screen");
        return false;
    }
    PageSetupRunner r = slot<PageSetupRunner>();
    return r(setup);
}

void printLines(PrintJob& job, const std::vector<std::string>& lines, const Font& font) {
    Canvas* c = &job.canvas();
    c->font = font;
    int lineHeight = std::max(1, c->textHeight("Ag"));
    int y = 0;
    for (const std::string& line : lines) {
        // With a page 100 high and lines of 30, three lines fit and the fourth opens a new page.
        // The test of y keeps a line taller than the page from leaving a blank page before it.
        if (y + lineHeight > c->size().height && y > 0) {
            job.newPage();
            c = &job.canvas();
            c->font = font;
            y = 0;
        }
        c->textOut(0, y, line);
        y += lineHeight;
    }
}

void printPicture(PrintJob& job, std::string_view bytes) {
    Canvas& c = job.canvas();
    Size s = c.size();
    c.drawPicture({0, 0, s.width, s.height}, bytes, true);
}

void printRichText(PrintJob& job, const RichDocument& doc) {
    Canvas* c = &job.canvas();
    const double px = c->pixelsPerInch() / 72.0;  // points to the page's pixels
    int y = 0;
    struct Piece {
        std::string text;
        Font font;
        int width = 0;
    };
    for (const RichParagraph& p : doc.paragraphs) {
        // Words with the blank after them, each in its run's font.
        std::vector<Piece> words;
        // A word cut by a change of run becomes two pieces, and a second blank in a row is a piece
        // of its own.
        for (const RichRun& r : p.runs) {
            size_t start = 0;
            while (start < r.text.size()) {
                size_t e = r.text.find(' ', start);
                e = e == std::string::npos ? r.text.size() : e + 1;
                c->font = r.font;
                std::string w = r.text.substr(start, e - start);
                words.push_back({w, r.font, c->textWidth(w)});
                start = e;
            }
        }
        Font markFont = p.runs.empty() ? Font{} : p.runs.front().font;
        c->font = markFont;
        int emptyHeight = std::max(1, c->textHeight("Ag"));
        size_t i = 0;
        bool firstLine = true;
        // The body runs at least once, so a paragraph without words still takes up a line, as high
        // as its mark font.
        do {
            // The left indent counts from the first one: at 144 pixels per inch, a first indent of
            // 36 and a left indent of 18 give 72 pixels on the first line and 108 on the rest.
            int indent = int((firstLine ? p.format.firstIndent : p.format.firstIndent + p.format.leftIndent) * px);
            int avail = std::max(1, c->size().width - indent - int(p.format.rightIndent * px));
            size_t j = i;
            int w = 0, h = emptyHeight;
            // The first word is taken whatever its width; otherwise a word wider than the line
            // would never be consumed and the loop would not end.
            while (j < words.size() && (j == i || w + words[j].width <= avail)) {
                w += words[j].width;
                c->font = words[j].font;
                h = std::max(h, c->textHeight("Ag"));
                ++j;
            }
            if (y + h > c->size().height && y > 0) {
                job.newPage();
                c = &job.canvas();
                y = 0;
            }
            int x = indent;
            if (p.format.alignment == Alignment::Center) x += (avail - w) / 2;
            else if (p.format.alignment == Alignment::Right) x += avail - w;
            if (firstLine && p.format.bullet) {
                // The bullet hangs to the left of the text, held at the page edge when the indent
                // is too small for it.
                c->font = markFont;
                c->textOut(std::max(0, x - c->textWidth("• ")), y, "• ");
            }
            for (size_t k = i; k < j; ++k) {
                c->font = words[k].font;
                c->textOut(x, y, words[k].text);
                x += words[k].width;
            }
            y += h;
            i = j;
            firstLine = false;
        } while (i < words.size());
    }
}

// False means the dialog gave no go-ahead, and then no job is started. If the drawing throws,
// finish is not reached and the job is just destroyed.
bool printDocument(const std::string& title, const std::function<void(PrintJob&)>& draw) {
    PrintDialogRequest request;
    request.title = title;
    if (!runPrintDialog(request)) return false;
    std::unique_ptr<PrintJob> job = startPrintJob(title, request.setup);
    draw(*job);
    job->finish();
    return true;
}

bool printText(const std::string& title, const std::vector<std::string>& lines, const Font& font) {
    return printDocument(title, [&](PrintJob& job) { printLines(job, lines, font); });
}

bool printRichDocument(const RichDocument& doc, const std::string& title) {
    return printDocument(title, [&](PrintJob& job) { printRichText(job, doc); });
}

bool printPictureDocument(const std::string& title, std::string_view bytes) {
    return printDocument(title, [&](PrintJob& job) { printPicture(job, bytes); });
}

} // namespace qx::ui
