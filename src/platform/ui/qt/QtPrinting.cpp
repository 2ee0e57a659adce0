/*
 * Turns a page setup into a print job, and fills a page setup from Qt's print and page dialogs. A
 * setup that names an output file goes to startPdfJob(), any other to a QPrinter. Either device
 * ends up in a QtPrintJob, which keeps one painter open from its making until finish() or abort().
 * layoutOf() and readLayout() carry paper, orientation and millimetre margins between the model
 * and Qt.
 */
#include "platform/ui/qt/QtPrinting.h"

#include "platform/ui/qt/QtCanvas.h"
#include "platform/ui/qt/QtConvert.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

namespace qx::ui::qt {

namespace {

// Names must match exactly, case included; any other name, an empty one too, gives A4. paperOf()
// is the way back, so a new size must be added to both or it returns from a dialog as A4.
QPageSize pageSizeOf(const std::string& paper) {
    if (paper == "A3") return QPageSize(QPageSize::A3);
    if (paper == "A5") return QPageSize(QPageSize::A5);
    if (paper == "Letter") return QPageSize(QPageSize::Letter);
    if (paper == "Legal") return QPageSize(QPageSize::Legal);
    return QPageSize(QPageSize::A4);
}

std::string paperOf(const QPageSize& size) {
    switch (size.id()) {
    case QPageSize::A3: return "A3";
    case QPageSize::A5: return "A5";
    case QPageSize::Letter: return "Letter";
    case QPageSize::Legal: return "Legal";
    default: return "A4";
    }
}

QPageLayout layoutOf(const PageSetup& s) {
    return QPageLayout(pageSizeOf(s.paper),
                       s.orientation == PageSetup::Orientation::Landscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait,
                       QMarginsF(s.marginLeftMm, s.marginTopMm, s.marginRightMm, s.marginBottomMm),
                       QPageLayout::Millimeter);
}

void readLayout(const QPageLayout& layout, PageSetup& s) {
    s.paper = paperOf(layout.pageSize());
    s.orientation = layout.orientation() == QPageLayout::Landscape ? PageSetup::Orientation::Landscape
                                                                   : PageSetup::Orientation::Portrait;
    QMarginsF m = layout.margins(QPageLayout::Millimeter);
    s.marginLeftMm = m.left();
    s.marginTopMm = m.top();
    s.marginRightMm = m.right();
    s.marginBottomMm = m.bottom();
}

// A job over any paint device that pages (a printer, a PDF writer).
class QtPrintJob : public PrintJob {
public:
    QtPrintJob(std::unique_ptr<QPagedPaintDevice> device, std::string title)
        : device_(std::move(device)), title_(std::move(title)) {
        if (!painter_.begin(device_.get())) throw UiError("The printer cannot start the document: " + title_);
        makeCanvas();
    }
    // A job dropped without finish(), by an exception for instance, is aborted; after finish() or
    // abort() the painter is inactive and nothing more happens.
    ~QtPrintJob() override {
        if (painter_.isActive()) abort();
    }
    Canvas& canvas() override { return *canvas_; }
    // The painter stays active across pages, but the canvas is replaced: a reference taken from
    // canvas() before this call is dead afterwards and must be fetched again.
    void newPage() override {
        device_->newPage();
        ++page_;
        makeCanvas();
    }
    void finish() override {
        if (painter_.isActive()) painter_.end();
    }
    // Only a QPrinter has an abort of its own, and it is told before the painter ends, since
    // ending the painter completes the document. For a PDF writer the painter is just ended.
    void abort() override {
        if (auto* printer = dynamic_cast<QPrinter*>(device_.get())) printer->abort();
        if (painter_.isActive()) painter_.end();
    }
    int pageNumber() const override { return page_; }

private:
    // The size is the area inside the margins in device pixels: upright A4 with 10 mm margins left
    // and right at 300 dpi is 190 / 25.4 * 300, about 2244 pixels wide.
    void makeCanvas() {
        QRect paint = device_->pageLayout().paintRectPixels(device_->logicalDpiX());
        // The painter's origin is the printable area's top-left already.
        canvas_ = std::make_unique<QtCanvas>(painter_, Size{paint.width(), paint.height()}, device_->logicalDpiX());
    }
    // Declared before the painter and so destroyed after it: a painter must not outlive its
    // device.
    std::unique_ptr<QPagedPaintDevice> device_;
    std::string title_;
    QPainter painter_;
    std::unique_ptr<QtCanvas> canvas_;
    int page_ = 1;
};

std::unique_ptr<PrintJob> startJob(const std::string& title, const PageSetup& setup) {
    if (!setup.outputFile.empty()) return startPdfJob(title, setup);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!setup.printerName.empty()) printer->setPrinterName(qs(setup.printerName));
    if (!printer->isValid()) throw UiError("No printer to print on: " + title);
    printer->setDocName(qs(title));
    printer->setPageLayout(layoutOf(setup));
    printer->setCopyCount(std::max(1, setup.copies));
    return std::make_unique<QtPrintJob>(std::move(printer), title);
}

// Changes the request only when the dialog is accepted; a cancel returns false and leaves every
// field as it was.
bool showPrintDialog(PrintDialogRequest& r) {
    QPrinter printer(QPrinter::HighResolution);
    if (!r.setup.printerName.empty()) printer.setPrinterName(qs(r.setup.printerName));
    printer.setPageLayout(layoutOf(r.setup));
    printer.setCopyCount(std::max(1, r.setup.copies));
    QPrintDialog dlg(&printer, QApplication::activeWindow());
    dlg.setWindowTitle(qs(r.title));
    if (dlg.exec() != QDialog::Accepted) return false;
    readLayout(printer.pageLayout(), r.setup);
    r.setup.copies = printer.copyCount();
    // Printing to a file, chosen in the dialog, comes back as an output file name, which makes
    // startJob() take the PDF way.
    if (printer.outputFormat() == QPrinter::PdfFormat) r.setup.outputFile = us(printer.outputFileName());
    else r.setup.printerName = us(printer.printerName());
    // Qt gives 0 for both when the whole document is to be printed.
    r.fromPage = printer.fromPage();
    r.toPage = printer.toPage();
    return true;
}

bool showPageSetup(PageSetup& setup) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layoutOf(setup));
    QPageSetupDialog dlg(&printer, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return false;
    readLayout(printer.pageLayout(), setup);
    return true;
}

} // namespace

std::unique_ptr<PrintJob> startPdfJob(const std::string& title, const PageSetup& setup) {
    auto pdf = std::make_unique<QPdfWriter>(qs(setup.outputFile));
    pdf->setTitle(qs(title));
    pdf->setCreator(QStringLiteral("Quaxel"));
    pdf->setResolution(300);
    pdf->setPageLayout(layoutOf(setup));
    return std::make_unique<QtPrintJob>(std::move(pdf), title);
}

void installPrinting(bool withDialogs) {
    setPrintJobFactory(&startJob);
    if (withDialogs) {
        setPrintDialogRunner(&showPrintDialog);
        setPageSetupRunner(&showPageSetup);
    }
}

void uninstallPrinting() {
    setPrintJobFactory({});
    setPrintDialogRunner({});
    setPageSetupRunner({});
}

} // namespace qx::ui::qt
