// The report books of the menu "Формирование отчетов": their parameter
// dialogs, each opened modelessly from its item.

#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "reports/forms/AnalitReport.h"
#include "reports/forms/OperReport.h"
#include "reports/forms/ReportKartMoves.h"
#include "reports/forms/ReportLabel.h"

namespace {

// Name is captured as a pointer, so it must outlive the registered opener; the string literals
// passed below do. The form is created in the inner lambda, so registering a section builds no
// dialog.
template <class D>
TSectionOpener dialogOpener(const char* Name) {
    return [Name](const TSectionRequest&) {
        OpenReportParamDialog(Name, [Name] { return qx::ui::app().createForm<D>(Name); });
    };
}

} // namespace

void QuaxelRegisterModule_reports_forms() {
    using namespace qx::modules;
    Module m;
    m.Name = "reports_forms";
    m.Depends = {"reports", "goods", "references"};
    // The codes 330, 331 and 332 are repeated as literals in the constructors of TfrmAnalitReport,
    // TfrmOperReport and TfrmReportKartMoves, and the form names of those three are repeated there
    // too, so a change here has to be made there as well. The itemRepPribil entry opens
    // TfrmReportLabel.
    m.Sections = {
        {.Code = 330, .Opener = "itemRepAnalitClick", .Open = dialogOpener<TfrmAnalitReport>("frmAnalitReport"),
         .Menu = {"itemReports", "itemRepAnalit", "Книга операций по аналитическому счету", 10},
         .Rights = {.Parent = 83, .Caption = "Книга операций по аналитическому счету"}},
        {.Code = 331, .Opener = "itemRepOperClick", .Open = dialogOpener<TfrmOperReport>("frmOperReport"),
         .Menu = {"itemReports", "itemRepOper", "Книга операций", 20},
         .Rights = {.Parent = 83, .Caption = "Книга операций"}},
        {.Code = 332, .Opener = "itemRepKartClick", .Open = dialogOpener<TfrmReportKartMoves>("frmReportKartMoves"),
         .Menu = {"itemReports", "itemRepKart", "Движение товара по карточке", 30},
         .Rights = {.Parent = 83, .Caption = "Движение товара по карточке"}},
        {.Code = 333, .Opener = "itemRepPribilClick", .Open = dialogOpener<TfrmReportLabel>("frmReportLabel"),
         .Menu = {"itemReports", "itemRepPribil", "Прочие отчеты", 40},
         .Rights = {.Parent = 83, .Caption = "Прочие отчеты"}},
    };
    // The description is moved into the registration, so m must not be read after this.
    RegisterModule(std::move(m));
}
