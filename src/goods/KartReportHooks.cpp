/*
 * Fills two entries of the shared KartHooks table with print handlers. A control that is not a
 * DataGrid is silently passed over; a report goes to the ListReportPreview handler if one is set
 * when the hook runs, else the user gets a message.
 */
#include "goods/KartHooks.h"

#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/PreviewGrid.h"

void InstallKartReportHooks() {
    TKartHooks& kart = KartHooks();
    kart.PrintGrid = [](qx::ui::Control& Grid, const std::string& Title) {
        if (auto* grid = dynamic_cast<qx::ui::DataGrid*>(&Grid)) qx::report::PreviewGrid(*grid, Title);
    };
    kart.PreviewReport = [](int ReportId, const std::map<std::string, std::string>& Variables, qx::db::DataSet* Rows) {
        if (qx::report::ListReportPreview()) qx::report::ListReportPreview()(ReportId, Variables, Rows);
        else ShowInfo("Отчеты в этой версии программы не подключены");
    };
}
