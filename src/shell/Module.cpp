// The shell: the main window, its settings and service sections, the
// administration windows and the data diagnostics.

#include "core/data/Module.h"
#include "shell/MainMenuSettings.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "shell/EditUser.h"
#include "shell/ImportPlugin.h"
#include "shell/MainForm.h"
#include "shell/ProcessRunner.h"
#include "shell/RightsWindows.h"
#include "shell/SmartCardAdmin.h"
#include "shell/SmartCardSchema.h"
#include "shell/UserPasswordDlg.h"
#include "trade/core/DataDiagnostics.h"
#include "trade/forms/DataDiagnosticsForm.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "ui/base/WaitMessage.h"
#include "users/RightsTree.h"
#include "users/User.h"
#include "core/data/ModifySettingU.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace {

// The steps of the data diagnostics the command names.
const char* const kDiagnosticSteps[] = {"LABELIN",    "SALDOSPR",   "SUMMAOPLBYDOC",  "BACKDOC",        "KARTKOLTEK",
                                        "KARTBYBATCHKOLTEK", "LABELNAMEINKART", "FULLNAMEINLABEL", "LASTCENA_P",
                                        "TEMPKART",   "CALCSUM0KOL", "INVOICEDOC",    "INVOICE",        "SPRCONSTRAINTS",
                                        "TREETASK",   "GENERATORS", "CHECKFIELDSSETTING"};

} // namespace

// Builds one description of the shell module, covering its sections, commands, processes, hooks,
// start steps, rights nodes and conditions, and hands it to the module registry at the end. Hardly
// anything runs here: the lambdas are stored and called later, so they test the globals MainShop
// and frmMain at the time of the call and not during registration. The parts refer to one another
// by number and by string, such as section codes, rights parents and condition names, so a change
// to one of these has to be repeated wherever it is used. The report function and the main menu
// settings are registered directly and do not travel in the description.
void QuaxelRegisterModule_shell() {
    using namespace qx::modules;
    // A local value that is filled field by field; the registry gets nothing of it until the move
    // at the end of the function.
    Module m;
    m.Name = "shell";
    // Code below calls into both of these: the wait window is set through the users namespace, and
    // the salary section asks TradeCoreServices for its group.
    m.Depends = {"users", "trade_core"};
    m.Schema = {schema::smartCardSchema};
    // A section's code is also its identity elsewhere. 354 is the parent of the rights nodes 309,
    // 350 and 359 below, 377 is also the right code of the EXECUTETEST process, and 391 equals
    // SheetsProcessId in the menu designer's header. Entries with an Open lambda carry their
    // action here; the others give only the name of their opener.
    m.Sections = {
        {.Code = 354,
         .Opener = "ShowImportPlugin",
         .Open =
             [](const TSectionRequest&) {
                 // The shop is tested before its user, because the second test reads through the
                 // first pointer. With either one null the section does nothing, and ShowSection
                 // receives a reference, so it needs a real user.
                 if (MainShop && MainShop->User) ImportPluginLoader().ShowSection(*MainShop->User);
             },
         .Rights = {.Parent = 87, .Caption = "Универсальный импорт"}},
        {.Code = 374,
         .Opener = "itemSetPluginClick",
         .Open =
             [](const TSectionRequest&) {
                 // This section opens no window; choosing it only shows the message.
                 ShowInfo("Для работы с загружаемыми модулями существует специальная версия программы \"Кваксел\"");
             },
         .Rights = {.Parent = 87, .Caption = "Настройка загружаемых модулей"}},
        {.Code = 377,
         .Opener = "itemSetRevalueClick",
         .Open =
             [](const TSectionRequest&) {
                 // The interactive way into the diagnostics. The EXECUTETEST process below runs
                 // single steps without this window, under the same right code 377.
                 if (MainShop) ShowDataDiagnostics(*MainShop);
             },
         .Menu = {"itemSetting", "itemSetRevalue", "Диагностика данных", 50},
         .Rights = {.Parent = 87, .Caption = "Диагностика данных"}},
        {.Code = 379, .Opener = "itemSetRightsClick", .Menu = {"itemSetting", "itemSetRights", "Настройка прав доступа", 40},
         .Rights = {.Parent = 87, .Caption = "Настройка прав доступа"}},
        {.Code = 381, .Opener = "ShowCommonSetting",
         .Rights = {.Parent = 94, .Caption = "Общие параметры системы \"Чековые принтеры\""}},
        {.Code = 385, .Opener = "itemSetCommonClick", .Menu = {"itemSetting", "itemSetCommon", "Общие параметры системы", 100},
         .Rights = {.Parent = 87, .Caption = "Общие параметры системы"}},
        {.Code = 387, .Opener = "itemSetDateActualClick", .Menu = {"itemSetting", "itemSetDateActual", "Установка даты актуальности", 120},
         .Rights = {.Parent = 87, .Caption = "Установка даты актуальности"}},
        {.Code = 391, .Opener = "itemSetMainMenuClick", .Menu = {"itemSetting", "itemSetMainMenu", "Настройка главного меню", 180},
         .Rights = {.Parent = 87, .Caption = "Настройка главного меню"}},
        {.Code = 397,
         .Opener = "ChangeOwnLogin",
         .Open =
             [](const TSectionRequest&) {
                 // Changing one's own login needs a user who has logged in; a user object that
                 // exists but is not logged in is ignored silently, as is a missing shop.
                 if (MainShop && MainShop->User && MainShop->User->IsLogged) MainShop->User->ChangeOwnLogin();
             },
         .Rights = {.Parent = 87, .Caption = "Изменение своего пароля"}},
        // The salary settings: the editor limited to the salary group, where
        // the salary section exists.
        {.Code = 4051,
         .Opener = "ShowSalarySettings",
         .Open =
             [](const TSectionRequest&) {
                 // The group number comes from a hook that may be unset. An empty hook gives 0,
                 // which the test below rejects, so nothing opens; a hook that returns 7 opens the
                 // settings editor with 7.
                 const auto& group = TradeCoreServices().SalarySettingGroup;
                 const int id = group ? group() : 0;
                 // Numbers below 1 mean that there is no salary group. They must not reach
                 // ShowCommonSetting, which is called here to show one particular group.
                 if (id >= 1 && frmMain) frmMain->ShowCommonSetting(id);
             },
         .OpenerCaption = "Общие параметры системы \"Управление персоналом\"",
         .Condition = "SalaryGroup",
         .Rights = {.Parent = 4002, .Caption = "Общие параметры системы \"Управление персоналом\"",
                    .Condition = "SalaryGroup"}},
    };
    m.Commands = {
        {.Name = "EXECUTE",
         .RightCode = 0,
         .Subsystem = "",
         .Help = {"EXECUTE -  выполнение файла задач",
              "Параметры:",
              "\tFileName - имя файла ",
              "Н-р: quaxel EXECUTE ~/quaxel/tasks.qx",
              "     Содержимое файла ~/quaxel/tasks.qx",
              "     Пример 1:",
              "     \tfr.dat1=01.02.2002",
              "     \tfr_savereport 9784 /tmp/rr.txt",
              "     Пример 2:",
              "     \tCalcSum0 01.01.2002 31.03.2002",
              "     \tGenOper 01.01.2002 31.03.2002"}},
    };
    // A script function for every module's process.
    m.ScriptClasses = {{.Name = "TModuleProcesses", .Install = InstallProcessScriptFunctions}};
    // The data diagnostics unattended and from scripts: any step the linked
    // modules register, by its exact name; the menu keeps its window. Each
    // step keeps its own transactions.
    m.Processes = {
        {.Name = "EXECUTETEST",
         .Caption = "Диагностика данных",
         .Params = {{.Name = "STEP",
                     .Caption = "Режим диагностики",
                     .Required = true,
                     .Positional = true,
                     // Compared as typed.
                     .Check = [](const std::string& v) {
                         // Only the names the command lists: a step the
                         // window runs for a box of its own has no name here.
                         return std::find(std::begin(kDiagnosticSteps), std::end(kDiagnosticSteps), v) !=
                                        std::end(kDiagnosticSteps)
                                    ? std::string()
                                    : std::string("неизвестный режим диагностики");
                     }},
                    {.Name = "PERIOD", .Caption = "Период", .Kind = ParamKind::Period, .Positional = true},
                    {.Name = "EXCLUSIVE", .Caption = "Эксклюзивный режим", .Kind = ParamKind::Flag}},
         .RightCode = 377,
         .Kind = ProcessKind::Own,
         .Help = {"EXECUTETEST -  Запуск режимов диагностики данных",
              "\tLABELIN           - Восстановление сводной базы приходов",
              "\tSALDOSPR          - Проверка сальдо в аналитических справочниках",
              "\tSUMMAOPLBYDOC     - Проверка сумм оплачено и разнесено в документах.",
              "\t\tДополнительные параметры: Даты периода",
              "\t\tН-р: quaxel EXECUTETEST SUMMAOPLBYDOC 01.01.2002 31.03.2002",
              "\tBACKDOC           - Проверка накопительных данных в накладных возврата",
              "\tKARTKOLTEK        - Проверка текущего количества в картотеке",
              "\tKARTBYBATCHKOLTEK - Проверка текущего количества в параллельной картотеке",
              "\tLABELNAMEINKART   - Восстановление наименований ТМЦ в картотеке",
              "\tFULLNAMEINLABEL   - Восстановление наименований ТМЦ по заданным формулам в номенклатурном справочнике",
              "\tLASTCENA_P        - Восстановление цены последнего прихода",
              "\tTEMPKART          - Восстановление резерва ТМЦ по документам-черновикам",
              "\tCALCSUM0KOL       - Проверка количества отгружено в базе себестоимости",
              "\tINVOICEDOC        - Проверка документов - заказов",
              "\tINVOICE           - Проверка резерва по заказам в картотеке",
              "\tSPRCONSTRAINTS    - Восстановление таблицы связей",
              "\tTREETASK          - Восстановление дерева прав",
              "\tGENERATORS        - Восстановление значений генераторов ID",
              "\tCHECKFIELDSSETTING- Диагностика правильности настройки дополнительных (произвольных) полей "},
         .Run = [](ProcessContext& C) {
             // The name is trimmed before the lookup, so blanks around it do not matter here; its
             // letters are passed on unchanged.
             const std::string name = Trim(C.Values.Text("STEP"));
             // A second gate after the parameter's Check. Check knows only the fixed list of
             // names, while this looks for a step that is really registered. TEMPKART, for
             // example, passes Check in every build, but gives null here when no linked module has
             // registered it, and the process then ends with the error below.
             const TDiagnosticStep* step = FindDiagnosticStep(name);
             if (!step) throw std::runtime_error("режим диагностики в этой версии программы не подключен");
             // Unattended: errors are corrected without asking.
             TDiagnosticOptions options{.AutoCorrect = true, .Exclusive = C.Values.Flag("EXCLUSIVE"), .Unattended = true};
             // A period that is absent or blank leaves both dates of the options as they were
             // initialised. With 01.01.2002 31.03.2002, as in the help text, the first date goes
             // to DateFrom and the second to DateTo.
             if (C.Values.Has("PERIOD") && !Trim(C.Values.Text("PERIOD")).empty()) {
                 options.DateFrom = C.Values.Begin("PERIOD");
                 options.DateTo = C.Values.End("PERIOD");
             }
             // The step writes its findings into this protocol, which belongs to this one run.
             TDiagnosticProtocol protocol;
             const bool ok = RunDiagnosticStep(C.Shop, *step, options, protocol);
             // The lines are logged before the result is examined, so the findings of a step that
             // returns false still reach the log. Throwing first would lose them. An exception out
             // of the step itself skips this loop.
             for (const std::string& line : protocol.Lines) C.Log(line);
             // A false result becomes an exception, so the caller of the process sees a failure
             // and not a normal end.
             if (!ok) throw std::runtime_error("проверка не выполнена");
         }},
    };
    m.ServiceHooks = {{.Name = "the claim of a login code being saved", .Install = InstallUserCodeClaim}};
    m.WindowHooks = {
        {.Name = "RightsWindows", .Install = InstallRightsWindows},
        {.Name = "SmartCardAdministration", .Install = InstallSmartCardAdministration},
        {.Name = "LoginDialog", .Install = [] { InstallLoginDialog(); }},
        {.Name = "OwnLoginCard", .Install = InstallOwnLoginCard},
        // The rebuild of the rights tree shows its steps in a please-wait
        // window.
        {.Name = "the rights tree's wait window",
         .Install =
             [] {
                 // Installs a factory: the rebuild calls it with the first text and gets back a
                 // function that it calls with each following text.
                 users::SetRightsTreeWaitWindow([](const std::string& Text) -> std::function<void(const std::string&)> {
                     // Shared ownership is needed because the window is captured by a lambda
                     // stored in a std::function, which must be copyable; a captured unique_ptr
                     // would not compile.
                     std::shared_ptr<TWaitMessage> window(ShowWaitMessage(Text));
                     // The capture by value keeps the window object alive after the factory
                     // returns. It is released when the last copy of this function is destroyed,
                     // so whoever holds the updater also decides how long the window object lives.
                     return [window](const std::string& Next) { window->ShowMessage(Next); };
                 });
             },
         .Unattended = true},
    };
    // The goods object belongs to the main window until the goods catalogue
    // is built; it comes after the stock's steps and before the revaluation.
    m.StartSteps = {{.Phase = "components",
                     .Order = 30,
                     .Caption = "Инициализация компонентов: Прейскурант",
                     .Run = [](StartContext&) {
                         // Without a main window the step passes without doing anything.
                         if (frmMain) frmMain->InitGoodsObject();
                     }}};
    // Nodes of the rights tree that are not sections of this module. Parent 0 marks a root: 87 is
    // the root under which most sections above hang, and 8010 and 8011 hang under 8008. The parent
    // 354 is itself a section above. The Condition of node 373 must match, letter for letter, the
    // name in the conditions below.
    m.RightsNodes = {
        {.Code = 87, .Parent = 0, .Caption = "Настройка"},
        {.Code = 8008, .Parent = 0, .Caption = "Бизнес Аналитика"},
        {.Code = 8010, .Parent = 8008, .Caption = "Бизнес Аналитика. Анализ движения денежных средств"},
        {.Code = 8011, .Parent = 8008, .Caption = "Бизнес Аналитика. Анализ прибылей и убытков"},
        {.Code = 373, .Parent = 87, .Caption = "Настройка внешнего вида реестров", .MenuItem = false, .Condition = "RightsForChangeGrids"},
        {.Code = 309, .Parent = 354, .Caption = "Импорт в системные таблицы", .MenuItem = false},
        {.Code = 350, .Parent = 354, .Caption = "Выполнение SQL", .MenuItem = false},
        {.Code = 359, .Parent = 354, .Caption = "Очистка данных", .MenuItem = false},
    };
    m.Conditions = {
        {.Name = "RightsForChangeGrids",
         .Holds =
             [](TShop& Shop) {
                 // A shop without common settings gives false, since the pointer is tested before
                 // the read. The third argument is the default, so the condition also stays false
                 // until the setting is switched on.
                 return Shop.csCommonSetting &&
                        Shop.csCommonSetting->ReadBool(
                            "ИНТЕРФЕЙС", "RIGHTSFORCHANGEGRIDS", false,
                            "Использовать права доступа для запрета настройки внешнего вида реестров");
             }},
    };
    // A section opened by a script or a report as its menu item would open
    // it, with the same rights check and refusal.
    qx::report::RegisterReportFunction("RUNPROCESSBYIDRIGHTS", [](std::vector<::Variant>& Args, ::Variant& Value) {
        // A call without arguments counts as code 0, which is refused below like a negative code.
        const int code = Args.empty() ? 0 : int(Args[0].asInt64());
        // The result is set before the section is run and tells only that the request was passed
        // on: 377 with a main window gives true, even if the rights check then refuses to open the
        // section. Code 0, or no main window, gives false.
        Value = ::Variant(frmMain != nullptr && code > 0);
        if (frmMain && code > 0) frmMain->RunProcessByIdRights(nullptr, code, std::string());
    });
    RegisterMainMenuSettings();
    // Must stay last: the description is moved away here, so a field set on m afterwards would not
    // reach the registry.
    RegisterModule(std::move(m));
}
