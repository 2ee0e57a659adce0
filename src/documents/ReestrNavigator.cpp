/*
 * Prints the grid that a navigator serves. The constructor binds the print and preview buttons to
 * DefaultPrint, which builds a report from Grid and hands it to PrintReportHook if one is set,
 * otherwise to the preview.
 */
#include "documents/ReestrNavigator.h"

#include "core/report/Preview.h"
#include "core/report/PreviewGrid.h"

TShopNavigator::TShopNavigator(qx::ui::Component* owner) : TDBNavigator1(owner) {
    OnBtnPrint = [this](qx::ui::Component*) { DefaultPrint(); };
    OnBtnPreview = [this](qx::ui::Component*) { DefaultPrint(); };
}

void TShopNavigator::DefaultPrint() {
    // A null Grid, or a control that is not a DataGrid, ends here without a report.
    auto* grid = dynamic_cast<qx::ui::DataGrid*>(Grid);
    if (!grid) return;
    std::unique_ptr<qx::report::TfrReport> report = MakeGridReport(*grid, grid->form() ? grid->form()->caption() : "", "");
    if (PrintReportHook) {
        PrintReportHook(*report);
        return;
    }
    // The report is shown; the person prints it from the preview.
    qx::report::ShowReport(*report);
}

std::unique_ptr<qx::report::TfrReport> MakeGridReport(qx::ui::DataGrid& Grid, const std::string& Title,
                                                      const std::string& Text2) {
    return qx::report::MakeGridReport(Grid, Title, Text2);
}
