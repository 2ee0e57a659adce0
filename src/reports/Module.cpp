// Reports: the report books, the prepared reports, the report forms and the
// user reports, with their unattended commands.

#include "core/data/Module.h"
#include "reports/ReportsSchema.h"
#include "platform/report/Preview.h"
#include "platform/report/ReportScriptClasses.h"
#include "reports/PreviewListReport.h"
#include "platform/report/PreviewGrid.h"
#include "reports/ReportUserFunctions.h"
#include "reports/csParserFormula.h"
#include "trade/core/Shop.h"

#include <memory>
#include "ui/grids/GridPrintHook.h"

void QuaxelRegisterModule_reports() {
    using namespace qx::modules;
    Module m;
    m.Name = "reports";
    m.Depends = {"trade_core"};
    m.Schema = {schema::reportsSchema};
    m.Sections = {
        {.Code = 330, .Opener = "itemRepAnalitClick", .Menu = {"itemReports", "itemRepAnalit", "Книга операций по аналитическому счету", 10}},
        {.Code = 331, .Opener = "itemRepOperClick", .Menu = {"itemReports", "itemRepOper", "Книга операций", 20}},
        {.Code = 332, .Opener = "itemRepKartClick", .Menu = {"itemReports", "itemRepKart", "Движение товара по карточке", 30}},
        {.Code = 333, .Opener = "itemRepPribilClick", .Menu = {"itemReports", "itemRepPribil", "Прочие отчеты", 40}},
        {.Code = 334, .Opener = "itemRepLookReadyClick", .Menu = {"itemReports", "itemRepLookReady", "Просмотр готовых отчетов", 50}},
        {.Code = 380, .Opener = "itemSetReportFormClick", .Menu = {"itemSetting", "itemSetReportForm", "Печатные формы", 80}},
        {.Code = 388, .Opener = "OpenDefineSpr" /* the reference designer */, .Menu = {"itemSetting", "itemSetUserReport", "Дополнительные отчеты", 130}},
    };
    m.Commands = {
        {.Name = "FR_PREVIEWREPORT",
         .RightCode = 0,
         .Subsystem = "отчеты",
         .Help = {"FR_PREVIEWREPORT  -  Предварительный просмотр печатной формы",
              "Параметры:",
              "\tIdReport - код печатной формы из настройки печатных форм",
              "\t\t\tили ReportFileName=<название файла печатной формы> ",
              "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
              "Н-р: Quaxel.exe FR_PREVIEWREPORT 4566"}},
        {.Name = "FR_BATCHREPORT",
         .RightCode = 0,
         .Subsystem = "отчеты",
         .Help = {"FR_BATCHREPORT -  Запуск печатной формы с выполнением внешней программы",
              "Параметры:",
              "\tIdReport - код печатной формы из настройки печатных форм",
              "\t\t\tили ReportFileName=<название файла печатной формы> ",
              "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
              "Н-р: Quaxel.exe FR_BATCHREPORT 4566"}},
        {.Name = "FR_SAVEREPORT",
         .RightCode = 0,
         .Subsystem = "отчеты",
         .Help = {"FR_SAVEREPORT -  Сохранение полученного отчета в файле",
              "Параметры:",
              "\tIdReport - код печатной формы из настройки печатных форм",
              "\t\t\tили ReportFileName=<название файла печатной формы> ",
              "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
              "\tFileName - имя файла, куда сохранять полученный отчет. Поддерживаемые типы: FRP и TXT",
              "Н-р: Quaxel.exe FR_SAVEREPORT 4566 Остатки на 27022002.FRP"}},
        {.Name = "FR_SAVEPREVIEWTOBLOB",
         .RightCode = 0,
         .Subsystem = "отчеты",
         .Help = {"FR_SAVEPREVIEWTOBLOB  -  Сохранение текста полученного отчета в таблице PREVIEWREPORTLIST",
              "Параметры:",
              "\tIdReport - код печатной формы из настройки печатных форм",
              "\t\t\tили ReportFileName=<название файла печатной формы> ",
              "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
              "Н-р: Quaxel.exe FR_SAVEPREVIEWTOBLOB 4566"}},
        {.Name = "FR_SAVEPREVIEWFRPTOBLOB",
         .RightCode = 0,
         .Subsystem = "отчеты",
         .Help = {}},
        {.Name = "FR_SAVEPREVIEWRTFTOBLOB",
         .RightCode = 0,
         .Subsystem = "отчеты",
         .Help = {}},
    };
    m.Settings = {{"ПРОТОКОЛЫ", {{"csWriteReportUses", SettingKind::Flag, "false", "Вести протокол выполнения отчетов"}}},
                  // Where the choice window mails report templates; empty hides the command.
                  {"ОТЧЕТЫ", {{"SupportMail", SettingKind::Text, "", "Адрес для отправки форм отчетов"}}}};
    // The report engine for scripts: TfrReport and the report object classes.
    m.ScriptClasses.push_back({.Name = "TfrReport", .Install = qx::report::RegisterReportScriptClasses});
    // The preview of a report of the report list, for list windows below this module.
    qx::report::ListReportPreview() = PreviewListReport;
    // A report of the list previewed from the command line, by its id or
    // "ReportFileName=<file>" (the rights were checked before).
    for (auto& c : m.Commands)
        if (c.Name == "FR_PREVIEWREPORT")
            c.Run = [](const std::vector<std::string>& Args, std::vector<std::string>& Protocol) {
                const int id = ReportIdOfArgument(Args.size() > 1 ? Args[1] : std::string());
                if (id <= 0 || !PreviewListReportModal(id)) {
                    Protocol.push_back("ОШИБКА: отчет <" + (Args.size() > 1 ? Args[1] : std::string()) +
                                       "> не показан");
                    return false;
                }
                return true;
            };
    // Report requests and grid printing for scripts.
    m.ScriptClasses.push_back({.Name = "TcsReportFunctions", .Install = RegisterReportScriptFunctions});
    // List windows whose navigator has no print command of its own print
    // their grid through its report, as every grid does.
    m.Windows.push_back({.Name = "the grids' print and preview",
                         .Install =
                             [] {
                                 GridPrintHooks().Print = [](qx::ui::DataGrid& Grid, const std::string& Title) {
                                     qx::report::PrintGrid(Grid, Title);
                                 };
                                 GridPrintHooks().Preview = [](qx::ui::DataGrid& Grid, const std::string& Title) {
                                     qx::report::PreviewGrid(Grid, Title);
                                 };
                             },
                         .Unattended = true});
    // The business object's formula evaluator (entries, models, goods names).
    m.StartSteps.push_back({.Phase = "components",
                            .Order = 10,
                            .Caption = "Инициализация компонентов: Формулы",
                            .Run =
                                [](StartContext&) {
                                    static std::unique_ptr<TcsParserFormula> formula;
                                    if (!MainShop) return;
                                    if (MainShop->ParserFormula == formula.get() && formula) return;
                                    formula = std::make_unique<TcsParserFormula>();
                                    formula->Prepare();
                                    MainShop->ParserFormula = formula.get();
                                }});
    RegisterModule(std::move(m));
}
