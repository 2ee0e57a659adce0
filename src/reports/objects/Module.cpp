// The program's report objects: the base of its dialog controls, the
// table and query objects of dialog pages with the lookup combo over them,
// the dialog form of report dialogs and the designer's tab order tool. Its
// objects reach users in the dialog pages of reports run from the report
// list, print forms and scripts; it has no menu section of its own.

#include "core/data/Module.h"
#include "reports/objects/csFr_Excel.h"
#include "core/report/ReportDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "reports/objects/ReportObjectKinds.h"
#include "reports/objects/ReportObjectsScript.h"
#include "reports/objects/SetOrderForm.h"
#include "reports/objects/ReportHosts.h"
#include "reports/objects/ReportKeptObjects.h"
#include "reports/objects/TAddFunctionLibrary.h"
#include "reports/objects/StdControlScript.h"
#include "reports/objects/csFrPrModule.h"
#include "reports/objects/csFr_Document.h"
#include "reports/objects/frBDBGridScript.h"
#include "reports/objects/frBDEDatasetScript.h"
#include "reports/objects/frDBXQuery.h"
#include "reports/objects/frQueryCacheScript.h"
#include "ui/base/csDialogForm.h"

void QuaxelRegisterModule_reports_objects() {
    using namespace qx::modules;
    Module m;
    m.Name = "reports_objects";
    m.Depends = {"reports"};
    // Templates are read in unattended runs too: the classes are there first.
    m.ServiceHooks = {{.Name = "the report object classes", .Install = RegisterReportObjectKinds},
                      // Before the report manager's own library, made at start.
                      {.Name = "the additional report functions", .Install = RegisterAddFunctionLibrary},
                      {.Name = "the report hosts' objects and exports", .Install = [] {
                           RegisterKeptReportObjects();
                           qx::reports::RegisterDbxQueryKinds();
                           RegisterReportHostExports();
                       }}};
    m.WindowHooks = {
        // Every report dialog is the program's dialog form, with its
        // keyboard rules: Ctrl+Enter presses the page's OK button.
        {.Name = "the report dialog form",
         .Install =
             [] {
                 qx::report::DialogFormMaker().Make = [](const std::string& name) -> qx::ui::Form* {
                     return qx::ui::app().createForm<TcsForm>(name);
                 };
                 qx::report::DialogFormMaker().SetOkButton = [](qx::ui::Form& form, qx::ui::Button& button) {
                     if (auto* kart = dynamic_cast<TFormKart*>(&form)) kart->OkButton = &button;
                 };
             },
         .Unattended = true},
        {.Name = "the designer's tab order tool",
         .Install = [] { qx::report::frRegisterTool({"59106", "RS_SETORDER", TSetOrderForm::Execute}); }},
    };
    m.ScriptClasses = {{.Name = "TfrStdControl", .Install = RegisterStdControlScriptClass},
                       {.Name = "TcsReportObjects", .Install = RegisterReportObjectsScriptClasses},
                       {.Name = "TcsFr_Document", .Install = RegisterFrDocumentScriptClass},
                       {.Name = "TcsFrPrModule", .Install = RegisterFrPrModuleScriptClass},
                       {.Name = "TfrBDEDataset", .Install = RegisterDataObjectsScriptClasses},
                       {.Name = "TfrBDEQueryCache", .Install = RegisterQueryCacheScriptClasses},
                       {.Name = "TfrBDBGrid", .Install = RegisterDataGridScriptClass},
                       {.Name = "TfrDBXQuery", .Install = qx::reports::RegisterDbxQueryScriptClasses},
                       {.Name = "TfrExcel", .Install = qx::reports::RegisterExcelObjectScriptClass}};
    RegisterModule(std::move(m));
}
