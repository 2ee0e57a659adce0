#include "platform/ui/Printing.h"

#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"

namespace qx::ui {

namespace {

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

PrintJobFactory setPrintJobFactory(PrintJobFactory f) {
    PrintJobFactory old = std::move(slot<PrintJobFactory>());
    slot<PrintJobFactory>() = std::move(f);
    return old;
}

std::unique_ptr<PrintJob> startPrintJob(const std::string& title, const PageSetup& setup) {
    if (!slot<PrintJobFactory>()) throw UiError("Printing is not available: " + title);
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
    return r(request);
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

namespace {

bool printDocument(const std::string& title, const std::function<void(PrintJob&)>& draw) {
    PrintDialogRequest request;
    request.title = title;
    if (!runPrintDialog(request)) return false;
    std::unique_ptr<PrintJob> job = startPrintJob(title, request.setup);
    draw(*job);
    job->finish();
    return true;
}

} // namespace

bool printText(const std::string& title, const std::vector<std::string>& lines, const Font& font) {
    return printDocument(title, [&](PrintJob& job) { printLines(job, lines, font); });
}

bool printPictureDocument(const std::string& title, std::string_view bytes) {
    return printDocument(title, [&](PrintJob& job) { printPicture(job, bytes); });
}

} // namespace qx::ui
