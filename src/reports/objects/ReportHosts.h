#pragma once

// The host forms of the two report layers. Neither is ever shown: each
// holds what reports of its layer may use - the report, its designer, the
// add-in objects and the export filters with the options they start with -
// so that all of it is present whenever such a report is built, designed or
// exported. The exports become the engine's export filters (the preview's
// Save and Mail list them); an export the program has no filter for of its
// own is served by the nearest one (XLS through automation and the native
// spreadsheet: XLSX; Windows metafiles: SVG).
//
//   TfrmxReport host;                       // the report manager makes one
//   TfrxReport& r = host.frxReport1;         // "begin", "", "end.", A4, 10 mm
//   RegisterReportHostExports();             // done by the object module at start

#include <map>
#include <string>
#include <vector>

#include "core/report/Report.h"
#include "core/report/ReportMail.h"
#include "core/report/frxClass.h"

// A component of a host form, by name and class; an export names the
// engine filter that serves it and the options it starts with.
struct TReportHostComponent {
    std::string Name;
    std::string ClassName;
    std::string Filter;  // empty: not an export
    std::map<std::string, std::string> Options;
};

// The host form of the first layer ("frmReport").
class TfrmReport {
public:
    TfrmReport();
    std::string Name = "frmReport";
    std::string Caption = "frmReport";
    qx::report::TfrReport frReport1;
    static const std::vector<TReportHostComponent>& Components();
};

// How the second layer's designer starts a new report.
struct TfrxDesignerDefaults {
    std::string ScriptLanguage = "PascalScript";
    qx::report::Font DefaultFont;  // the sans face at 10 points, window-text colour
    double MarginMm = 10;
    double PaperWidthMm = 210, PaperHeightMm = 297;  // A4
    bool Restrictions = false;
    bool RightToLeft = false;
};

// The host form of the second layer ("frmxReport").
class TfrmxReport {
public:
    TfrmxReport();
    std::string Name = "frmxReport";
    qx::report::TfrxReport frxReport1;
    std::string ScriptLanguage = "PascalScript";
    std::vector<std::string> ScriptText;
    TfrxDesignerDefaults Designer;
    // The mail export: port 25, 60 seconds, the export dialog and the
    // settings file used, no read confirmation.
    qx::report::MailSettings MailExport;
    bool MailShowExportDialog = true;
    bool MailUseIniFile = true;
    bool MailConfirmReading = false;

    // A new report as the designer starts it: one A4 page with 10 mm margins
    // and the script "begin", "", "end.".
    void NewReport(qx::report::TfrxReport& report);
    static const std::vector<TReportHostComponent>& Components();
};

// Makes every export of both host forms an engine filter (a filter already
// there keeps its place) and gives each the options its host starts with;
// new reports of the second layer start through TfrmxReport::NewReport.
void RegisterReportHostExports();
