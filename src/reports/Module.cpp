// Reports: the report books, the prepared reports, the report forms and the
// user reports, with their unattended commands.

#include "core/data/DataSections.h"
#include "core/data/Module.h"
#include "reports/csInterpretator.h"
#include "reports/SmtpSettings.h"
#include "reports/ReportsSchema.h"
#include "core/report/Preview.h"
#include "core/report/ReportScriptClasses.h"
#include "reports/PreviewListReport.h"
#include "reports/FrmImpMsWord.h"
#include "reports/PrintFormSetting.h"
#include "ui/grids/csListIdGrid.h"
#include "core/report/PreviewGrid.h"
#include "reports/ReportRunRequests.h"
#include "reports/ReportUserFunctions.h"
#include "reports/ReportDataRequests.h"
#include "reports/ReportSalaryRequests.h"
#include "reports/ReportValueFunctions.h"
#include "reports/FunctionLibraryData.h"
#include "reports/FunctionLibraryFiles.h"
#include "reports/ReportBatchCommands.h"
#include "reports/csParserFormula.h"
#include "reports/csReport.h"
#include "core/report/ReportMail.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "trade/core/ShopFormulaEvaluator.h"
#include "core/data/StrProc.h"
#include "core/data/ModifySettingU.h"
#include "core/data/MainConnectionName.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/ReportVariables.h"
#include "platform/ui/Application.h"
#include "users/User.h"
#include "trade/core/Shop.h"

#include <memory>
#include "ui/grids/GridPrintHook.h"

void QuaxelRegisterModule_reports() {
    using namespace qx::modules;
    Module m;
    m.Name = "reports";
    m.ServiceHooks = {
        {.Name = "the business object's interpreter", .Install = InstallShopInterpretator},
    };
    m.Depends = {"trade_core"};
    m.Schema = {schema::reportsSchema};
    m.Sections = {
        // 330-333, the report books, are the report forms module's.
        {.Code = 334, .Opener = "itemRepLookReadyClick", .Open = [](const TSectionRequest&) { OpenSavedReportFiles(); }, .Menu = {"itemReports", "itemRepLookReady", "Просмотр готовых отчетов", 50},
         .Rights = {.Parent = 83, .Caption = "Просмотр готовых отчетов"}},
        {.Code = 380, .Opener = "itemSetReportFormClick", .Open = [](const TSectionRequest&) { ShowPrintFormSetting(); }, .Menu = {"itemSetting", "itemSetReportForm", "Печатные формы", 80},
         .Rights = {.Parent = 87, .Caption = "Печатные формы"}},
        {.Code = 388, .Opener = "OpenDefineSpr" /* the reference designer */, .Menu = {"itemSetting", "itemSetUserReport", "Дополнительные отчеты", 130},
         .Rights = {.Parent = 87, .Caption = "Дополнительные отчеты"}},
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
              "Н-р: quaxel FR_PREVIEWREPORT 4566"}},
        {.Name = "FR_BATCHREPORT",
         .RightCode = 0,
         .Subsystem = "отчеты",
         .Help = {"FR_BATCHREPORT -  Запуск печатной формы с выполнением внешней программы",
              "Параметры:",
              "\tIdReport - код печатной формы из настройки печатных форм",
              "\t\t\tили ReportFileName=<название файла печатной формы> ",
              "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
              "Н-р: quaxel FR_BATCHREPORT 4566"}},
        {.Name = "FR_SAVEREPORT",
         .RightCode = 0,
         .Subsystem = "отчеты",
         .Help = {"FR_SAVEREPORT -  Сохранение полученного отчета в файле",
              "Параметры:",
              "\tIdReport - код печатной формы из настройки печатных форм",
              "\t\t\tили ReportFileName=<название файла печатной формы> ",
              "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
              "\tFileName - имя файла, куда сохранять полученный отчет. Поддерживаемые типы: FRP, TXT, XLS, XLSX, PDF и CSV",
              "Н-р: quaxel FR_SAVEREPORT 4566 Остатки на 27022002.FRP"}},
        {.Name = "FR_SAVEPREVIEWTOBLOB",
         .RightCode = 0,
         .Subsystem = "отчеты",
         .Help = {"FR_SAVEPREVIEWTOBLOB  -  Сохранение текста полученного отчета в таблице PREVIEWREPORTLIST",
              "Параметры:",
              "\tIdReport - код печатной формы из настройки печатных форм",
              "\t\t\tили ReportFileName=<название файла печатной формы> ",
              "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
              "Н-р: quaxel FR_SAVEPREVIEWTOBLOB 4566"}},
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
                  {"ОТЧЕТЫ", {{"SupportMail", SettingKind::Text, "", "Адрес для отправки форм отчетов"}}},
                  // The server, login and sender are the business object's SMTP settings.
                  {"SMTP",
                   {{"SMTPPORT", SettingKind::Number, "25", "Порт сервера SMTP"},
                    {"SMTPTLS", SettingKind::Flag, "false", "Шифрованное соединение с сервером SMTP (TLS)"}}}};
    // Every mail of the program (the preview's, SENDFILE, the batch
    // commands) goes through the enterprise's SMTP server.
    qx::report::MailSettingsProvider() = ReadMailSettings;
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
    m.WindowHooks.push_back({.Name = "the grids' print and preview",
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
    // The print-form grids of the settings windows (kinds of movement,
    // objects of accounting, registers) mark their forms in the print-form
    // set-up window.
    m.WindowHooks.push_back({.Name = "the print-form chooser",
                         .Install = [] { TcsListIdGrid::PrintFormChooser = ChoosePrintForms; }});
    m.WindowHooks.push_back({.Name = "the designer's Word table import", .Install = RegisterWordTableImportTool});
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
    // The report manager every print and preview of the list goes through.
    m.StartSteps.push_back({.Phase = "components",
                            .Order = 20,
                            .Caption = "Инициализация компонентов: Отчеты",
                            .Run =
                                [](StartContext& Context) {
                                    static std::unique_ptr<TcsReport> manager;
                                    if (!MainShop) return;
                                    // The common report variables of the user who just logged in
                                    // (a business object without its database has none).
                                    auto loadVariables = [] {
                                        if (FindConnection(MainReport()->DataBaseName)) MainReport()->InitVariables();
                                    };
                                    if (MainShop->csReport == manager.get() && manager) {
                                        loadVariables();
                                        return;
                                    }
                                    manager = std::make_unique<TcsReport>();
                                    manager->DataBaseName = std::string(MainConnectionName);
                                    manager->CommandLine = Context.Unattended;
                                    const ::Variant folder = ReportVariables().Get("ReportPath");
                                    if (!folder.isNull() && !folder.asString().empty())
                                        manager->SetSysReportPath(folder.asString());
                                    if (MainShop->User) {
                                        manager->UserId = MainShop->User->UserId;
                                        manager->ComputerName = MainShop->User->ComputerName;
                                    }
                                    if (MainShop->csCommonSetting)
                                        manager->WriteReportUses = MainShop->csCommonSetting->ReadBool(
                                            "ПРОТОКОЛЫ", "csWriteReportUses", false, "Вести протокол выполнения отчетов");
                                    MainShop->csReport = manager.get();
                                    // The administrator finds the list of batch programs
                                    // among the settings from the first start on.
                                    BatchPrograms();
                                    loadVariables();
                                }});
    // The outputs of a report of the list asked for on the command line.
    auto managerCommand = [](std::function<int(const std::vector<std::string>&)> ActionOf) {
        return [ActionOf](const std::vector<std::string>& Args, std::vector<std::string>& Protocol) {
            const int id = ReportIdOfArgument(Args.size() > 1 ? Args[1] : std::string());
            TcsReport* manager = MainReport();
            const int action = ActionOf(Args);
            if (id <= 0 || !manager || action < 0) {
                Protocol.push_back("ОШИБКА: отчет <" + (Args.size() > 1 ? Args[1] : std::string()) + "> не выполнен");
                return false;
            }
            try {
                manager->RunReportWithParam(id, Args.size() > 2 ? Args[2] : std::string(), action);
            } catch (const std::exception& e) {
                Protocol.push_back(std::string("ОШИБКА: ") + e.what());
                return false;
            }
            return true;
        };
    };
    for (auto& c : m.Commands) {
        if (c.Name == "FR_SAVEREPORT")
            // The format by the file's extension, as a script's save has it.
            c.Run = [](const std::vector<std::string>& Args, std::vector<std::string>& Protocol) {
                const int id = ReportIdOfArgument(Args.size() > 1 ? Args[1] : std::string());
                const std::string file = Args.size() > 2 ? Args[2] : std::string();
                TcsReport* manager = MainReport();
                if (id <= 0 || !manager || !manager->SaveReportToFile(id, file)) {
                    Protocol.push_back("ОШИБКА: отчет <" + (Args.size() > 1 ? Args[1] : std::string()) +
                                       "> не сохранен в файл <" + file + ">");
                    return false;
                }
                return true;
            };
        else if (c.Name == "FR_BATCHREPORT")
            c.Run = managerCommand([](const std::vector<std::string>&) { return 5; });
        else if (c.Name == "FR_SAVEPREVIEWTOBLOB")
            c.Run = managerCommand([](const std::vector<std::string>&) { return 6; });
        else if (c.Name == "FR_SAVEPREVIEWFRPTOBLOB")
            c.Run = managerCommand([](const std::vector<std::string>&) { return 7; });
        else if (c.Name == "FR_SAVEPREVIEWRTFTOBLOB")
            c.Run = managerCommand([](const std::vector<std::string>&) { return 8; });
    }
    // The business object's formula evaluator for the services below this
    // module (document numbers, goods names).
    ShopFormulaEvaluator() = [](const std::string& Formula, const TFormulaValueLookup& GetValue, bool ResultRequired,
                                std::string& ErrorText, Variant& Result) {
        TcsParserFormula own;
        TcsParserFormula* f = MainShop && MainShop->ParserFormula ? MainShop->ParserFormula : &own;
        f->Prepare();
        auto savedLookup = f->OnGetValue;
        const bool savedRequired = f->ResultRequired;
        f->OnGetValue = [&GetValue](const std::string& Name, Variant& Value) {
            Variant v;
            if (GetValue && GetValue(Name, v)) Value = v;
        };
        f->ResultRequired = ResultRequired;
        std::vector<std::string> lines;
        for (size_t from = 0;;) {
            const size_t nl = Formula.find('\n', from);
            lines.push_back(Formula.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
            if (nl == std::string::npos) break;
            from = nl + 1;
        }
        // The names of this formula, not of the one before: a script reads
        // its plain names through the caller's lookup too.
        f->ExtractVariables(lines, false);
        f->Evaluate(lines, ErrorText, Result);
        f->OnGetValue = std::move(savedLookup);
        f->ResultRequired = savedRequired;
        return ErrorText.empty();
    };
    m.RightsNodes = {
        {.Code = 83, .Parent = 0, .Caption = "Отчеты"},
        {.Code = 84, .Parent = 83, .Caption = "Произвольные отчеты"},
        {.Code = 89, .Parent = 83, .Caption = "Разрешено изменение подготовленного отчета", .MenuItem = false, .Condition = "RightsOnModifyReport"},
    };
    // A prepared report may be changed by those who hold right 89 when the
    // enterprise asks for the right at all.
    m.Conditions = {{.Name = "RightsOnModifyReport", .Holds = [](TShop& Shop) {
                         return Shop.Service<TPrintFormSettings>().RightsOnModifyReport;
                     }}};
    // The report requests of scripts, card scripts and report formulas.
    RegisterReportRequests();
    RegisterReportDataRequests();
    RegisterReportSalaryRequests();
    RegisterReportRunRequests();
    RegisterReportValueFunctions();
    InstallDataLibraryFunctions();
    InstallFileLibraryFunctions();
    RegisterSmtpSettings();
    RegisterPrintFormSettings();
    // A section per user report, under its code of the report list (without
    // the salary module every user report hangs under the reports).
    m.DataSections.push_back({.Name = "Отчеты", .Order = 60, .Build = [](RightsTreeBuild& B) {
                                  const TSelectedRows r = B.Rows("SELECT * FROM UserReportList WHERE Status >= 0");
                                  for (size_t i = 0; i < r.Rows.size(); ++i) {
                                      const int code = B.IntAt(r, i, "IdTreeTask");
                                      if (code > 0) B.Node(code, 84, B.TextAt(r, i, "Name"), 0, 0, true);
                                  }
                              }});
    RegisterModule(std::move(m));
}
