// The start-up sequence of the system objects: the main window's
// InitShopComponent, which runs after every successful choice of the
// enterprise (FullStart); and ReloadCommonSettings, which reads the common
// settings again into the same objects after they were changed.

#include "shell/MainForm.h"
#include "shell/MainPageMenu.h"
#include "shell/EnterpriseSetup.h"

#include "core/data/AppExceptionHandler.h"
#include "trade/core/ShopKart.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "core/data/ReportVariables.h"
#include "shell/ProgramStart.h"
#include "shell/Shutdown.h"
#include "equipment/PrintQueue.h"
#include "shell/ScriptHost.h"
#include "users/ServiceAccount.h"
#include "shell/SetDateActual.h"
#include "shell/SmartCardWindows.h"
#include "shell/TempFolderCleanup.h"
#include "trade/core/Shop.h"

namespace ui = qx::ui;

void TfrmMain::loginFromCredentials() {
    const std::string file = CredentialsFile.empty() ? DefaultCredentialsFile() : CredentialsFile;
    std::string error;
    if (LoginServiceAccount(User, file, error)) {
        LoginState = "logged in as " + User.UserCode + " (id " + std::to_string(User.UserId) + ")";
    } else {
        LoginState = "not logged in: " + error;
        protocol(LoginState);
    }
}

qx::modules::StartContext TfrmMain::startContext(bool FullStart) {
    qx::modules::StartContext c;
    c.FullStart = FullStart;
    c.Unattended = HasParams();
    c.SchemaChanged = !Upgrade.created.empty();
    c.Progress = [this](const std::string& Text) { ShowSplashProgress(Text); };
    c.Skip = [this](const std::string& What) { SkipStep(What); };
    return c;
}

void TfrmMain::InitGoodsObject() {
    shopLabel_ = std::make_unique<TShopLabel>(RADerovi.Name());
    shopLabel_->FormulaVariables = [](std::vector<std::string>& List, const std::string& Kind) {
        if (MainShop) MainShop->FillFormulaVariables(List, Kind);
    };
    shopLabel_->Shop = MainShop;
    shopLabel_->Init();
    if (MainShop) {
        MainShop->ShopLabel = shopLabel_.get();
        MainShop->LargeKoefName = shopLabel_->LargeKoefName;
        MainShop->Service<TShopKart>();  // the stock card index (MainShop->ShopKart)
    }
}

void TfrmMain::readRoundingSettings() {
    // The settings a first start creates are written together at the end of
    // each stretch of reading them (see TcsCommonSetting::BeginDefaults); the
    // stretches hold no dialog and no other writer of the settings table.
    TSettingDefaultsScope scriptDefaults(csCommonSetting);
    csCommonSetting.ReadBool("FASTSCRIPT", "IsDateTimeAsDate", true,
                             "В параметрах AsDateTime использовать как AsDate");
    RoundMethod = static_cast<int16_t>(
        csCommonSetting.ReadChoice(RoundMethodSection, RoundMethodKey, RoundMethodChoices, 0, RoundMethodCaption));
    ReceiptRoundMethod = static_cast<int16_t>(csCommonSetting.ReadChoice(
        RoundMethodSection, ReceiptRoundMethodKey, ReceiptRoundMethodChoices, 0, ReceiptRoundMethodCaption));
    scriptDefaults.Commit();
}

void TfrmMain::readWindowSettings() {
    // The settings the modules declare and nothing here reads.
    qx::modules::CreateModuleSettings(csCommonSetting);
    ShowSystemPrim = csCommonSetting.ReadBool("РЕЕСТРЫ_ДОКУМЕНТОВ", "ShowSystemPrim", false,
                                              "Показывать <особые отметки> в реестрах документов");
    csCommonSetting.ReadString("РЕЕСТРЫ_ДОКУМЕНТОВ", "SystemPrimCaption", SystemPrimCaption, "",
                               "Заголовок <особых отметок> в реестрах документов");
    UseAnyMenuSet =
        csCommonSetting.ReadBool("ИНТЕРФЕЙС", "UseAnyMenuSet", true, "Главное меню произвольно настраиваемое");
    if (csCommonSetting.ReadBool("ИНТЕРФЕЙС", "UseDXMenuSet", true, "Главное меню на основе тем"))
        csCommonSetting.WriteValue("ИНТЕРФЕЙС", "UseDXMenuSet", "Нет", "Главное меню на основе тем (Не использовать)");
    UseThemeMenu =
        csCommonSetting.ReadBool("ИНТЕРФЕЙС", "UseThemeMenuSet", true, "Главное меню на основе тем (Новое)");
    YesByDefault = csCommonSetting.ReadBool("ИНТЕРФЕЙС", "YesByDefault", false,
                                            "В диалогах типа <ДА - НЕТ> по умолчанию: ДА");
    ApplyGridRights();
    if (MainShop) ReportVariables().Set("IdOwnerBase", MainShop->IdOwnerBase);
}

void TfrmMain::makeUserMenus() {
    if (HasParams()) return;
    ShowSplashProgress("Инициализация меню операций");
    pageModeBar->setVisible(false);
    for (ui::MenuItem* top : mainMenu->items().items()) top->setVisible(true);
    windowsMenu->setVisible(false);
    menuPages->setVisible(false);
    setMenu(mainMenu);
    S_Rights.Clear();
    MakeReestrMenu();
    MakeTovarMenu();
    MakeReportMenu();
    MakeUserTablesMenu();
    MakeMenuForUser();
    if (UseAnyMenuSet) {
        WriteFirstPages();
        MakeMainPageMenu(*this);
    }
}

void TfrmMain::readBarCodeSettings() {
    if (!shopLabel_ || !shopLabel_->UseBarCode) return;
    ShowSplashProgress("Инициализация компонентов: Штрих-код");
    TSettingDefaultsScope barCodeDefaults(csCommonSetting);
    csBarCode_.ReadSettings(csCommonSetting);
    barCodeDefaults.Commit();
}

void TfrmMain::ReloadCommonSettings() {
    // Only the business object this window made is read again in place.
    if (!shop_ || MainShop != shop_.get()) {
        InitShopComponent(false);
        return;
    }
    TShop& shop = *shop_;
    reloadingSettings_ = true;
    struct Reloading {
        bool& on;
        ~Reloading() { on = false; }
    } reloading{reloadingSettings_};
    ShowSplashProgress("Инициализация компонентов: Предприятие");
    csCommonSetting.LoadCache();
    readRoundingSettings();
    // The user's settings (the login and logout scripts, the grid rights);
    // the private folder stays, its tables are the open windows'.
    UserLogin();
    TSettingDefaultsScope componentDefaults(csCommonSetting);
    if (shopLabel_) {
        shopLabel_->ReadSettings(csCommonSetting);
        shop.LargeKoefName = shopLabel_->LargeKoefName;
    }
    shop.LoadSettingsAndModules();
    GlobalLikeSymbol = shop.LikeSymbol;
    ReportVariables().Set("LikeSymbol", shop.LikeSymbol);
    readWindowSettings();
    componentDefaults.Commit();
    // The settings the modules read at the start (the period closing's, the
    // salary section's services); their objects stay.
    qx::modules::StartContext steps = startContext(false);
    qx::modules::RunModuleStartSteps("payments", steps);
    makeUserMenus();
    readBarCodeSettings();
    ShowSplashProgress("");
}

void TfrmMain::InitShopComponent(bool FullStart) {
    PrivateDirsFolder = TempDir;

    // The report component itself is made by the reports module's step below.
    ShowSplashProgress("Инициализация компонентов: Отчеты");
    ReportVariables().Set("Today", TDateTime::today());
    ReportVariables().Set("TempDir", TempDir);
    ReportVariables().Set("ReportPath", ReportsDir);
    // An upgrade may add reports of the list that the program ships: their
    // templates join the enterprise's report folder (its own files stay).
    if (!Upgrade.created.empty() && !ReportsDir.empty()) CopyStandardReports(ReportsDir);

    ShowSplashProgress("Инициализация компонентов: Предприятие");
    if (MainShop == shop_.get()) MainShop = nullptr;
    shop_.reset();
    shop_ = std::make_unique<TShop>();
    MainShop = shop_.get();
    TShop& shop = *shop_;
    shop.SetDatabaseName(RADerovi.Name());
    shop.MainDatabase = &RADerovi;
    shop.csCommonSetting = &csCommonSetting;
    shop.TempDir = TempDir;
    shop.LogDir = LogDir;
    shop.GenId = GenId.get();
    shop.User = &User;
    int length = 0;
    if (shop.GetFieldLength("USERS", "USERPASS", length)) User.MaxPasswLength = length;
    if (shop.GetFieldLength("USERS", "USERCODE", length)) User.MaxCodeLength = length;
    // The script engine learns the program's function library and reads
    // the business object's script constants.
    ScriptHostState = startScriptHost(RADerovi.Params.database);
    protocol(ScriptHostState);

    csCommonSetting.LoadCache();
    readRoundingSettings();

    HideAllWindows();
    User.IdGenerator = GenId.get();
    IdMachine = User.ComputerName;
    shop.ComputerName = IdMachine;
    ComputerName = UpperCaseRus(User.GetComputerName());
    csCommonSetting.ComputerName = IdMachine;

    ShowSplashProgress("Инициализация оборудования");
    shop.csBarCode = &csBarCode_;
    csBarCode_.GenId = GenId.get();
    shop.ProgramArgs = ProgramArgs;
    shop.InitEquipment();

    ShowSplashProgress("Регистрация пользователя");
    if (!HasParams()) {
        // The login dialog is the user object's (installed by the program
        // at its start); a successful login runs UserLogin. Where the
        // database asks for a smart card (SYS_LOGIN), the card and its PIN
        // come first.
        if (!cardLoginInstalled_) {
            InstallCardLoginWindows(User);
            cardLoginInstalled_ = true;
        }
        if (FullStart) User.Login();
        else UserLogin();
    } else if (FullStart) {
        loginFromCredentials();
    } else {
        UserLogin();
    }

    SetPrivateDir();
    ReportVariables().Set("ComputerName", ComputerName);

    InitErrorLogs(HomeDir, ErrorDir, User.GetComputerName());
    shop.ErrorLogFile = WorkstationErrorLogName();
    shop.MainErrorLogFile = ProgramErrorLogName();
    FormLayoutDefaultUser = layoutUser();

    // The module objects: the stock card index and cells, the goods object,
    // the revaluation, each step from its module.
    qx::modules::StartContext steps = startContext(FullStart);
    TSettingDefaultsScope componentDefaults(csCommonSetting);
    qx::modules::RunModuleStartSteps("components", steps);

    ShowSplashProgress("Инициализация компонентов: Предприятие");
    shop.LoadSettingsAndModules();

    GenId->FilesPath = DataDir;
    User.IdGenerator = GenId.get();
    User.WriteConnectLog = true;
    SkipStep("the shared calculation model (each calculation makes its own)");

    GlobalLikeSymbol = shop.LikeSymbol;
    ReportVariables().Set("LikeSymbol", shop.LikeSymbol);

    readWindowSettings();
    componentDefaults.Commit();

    qx::modules::RunModuleStartSteps("payments", steps);
    if (shop.RememberLastSearchLabel) {
        std::string last;
        User.ReadProfileString("LABEL", "LASTSEARCH", last, "");
        shop.SetLastLabelSearch(last);
    }

    makeUserMenus();
    readBarCodeSettings();

    if (FullStart) {
        ShowSplashProgress("Проверка версии");
        shop.RunNewVersionTasks();
    }
    if (FullStart && !HasParams()) {
        qx::modules::RunModuleStartSteps("checks", steps);
    }
    const int keepDays = TempFileKeepDays(csCommonSetting.ReadInteger(
        "ОСНОВНАЯ_НАСТРОЙКА", "COUNT_DAY_TEMP_FILE", 30, "Количество дней хранения лишних копий временных файлов"));
    if (FullStart && keepDays > 0 && !HasParams()) {
        ShowSplashProgress("Удаление временных файлов");
        CleanTempFolder(TempDir, keepDays, TDateTime::today(),
                        [this](const std::string& step) { ShowSplashProgress(step); });
    }

    ShowSplashProgress("");
    DestroyAllForms();

    if (shop.DateFiltrDoc.isEmptyDate() || shop.DateActual.isEmptyDate()) ShowSetDateActual();
    if (shopLabel_ && shopLabel_->UseLabelPartia && !HasParams() &&
        csCommonSetting.ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false, "Использовать параллельную картотеку"))
        ShowError("Внимание!!! Настройки <Использовать партионный учет> и <Использовать параллельную картотеку> "
                  "являются несовместимыми");

    // The document row card is kept between uses and goes with the other
    // kept windows when the user or the database changes.
    SetCachedForm("frmDocRowKart",
                  {.Present =
                       [] {
                           const qx::ui::Form* card = qx::ui::app().findForm("frmDocRowKart");
                           return card && !card->destroying();
                       },
                   .Release = [] {
                       if (qx::ui::Form* card = qx::ui::app().findForm("frmDocRowKart")) card->free();
                   }});
    // The instance that takes the enterprise's machine-wide lock hosts the
    // restaurant print server; closing the enterprise stops it.
    if (!HasParams() && StartShopPrintQueueServer(shop))
        SetCachedForm("frmPrintQueue", {.Present = [] { return PrintQueueWindow() != nullptr; },
                                        .Release = [self = qx::ui::Watch<TfrmMain>(this)] {
                                            // Its steps go to the shutdown log of the window closing.
                                            TfrmMain* main = self.get();
                                            StopPrintQueueServer([main](std::string_view Line) {
                                                if (main) main->DestroyLog.Write(Line);
                                            });
                                        }});
    if (User.LoginScriptId > 0) RunStoredScript(User.LoginScriptId);
}
