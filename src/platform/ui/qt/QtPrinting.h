#pragma once

#include "platform/ui/Printing.h"

namespace qx::ui::qt {

// Qt's printing for the model: jobs on the system's printers (through
// CUPS) or into a PDF file when the page setup names one, and the print and
// page setup dialogs. The presenter installs them; an unattended run with
// a QGuiApplication (on the offscreen platform) installs the jobs alone,
// and its documents become PDF files.
void installPrinting(bool withDialogs);
void uninstallPrinting();

// A job into a PDF file, also without a printer on the system.
std::unique_ptr<PrintJob> startPdfJob(const std::string& title, const PageSetup& setup);

} // namespace qx::ui::qt
