#include "shell/MainForm.h"
#include "trade/core/TradeCoreHooks.h"
#include "core/data/MainConnectionName.h"

#include "analysis/ExportGrid.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "shell/ProcessRunner.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/ReadQuery.h"
#include "core/data/EnterpriseKey.h"
#include "core/data/SettingSecret.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Application.h"
#include "core/data/ReportVariables.h"
#include "shell/CommandLine.h"
#include "shell/EnterpriseDatabase.h"
#include "shell/MainPageMenu.h"
#include "shell/MachineSettings.h"
#include "shell/MakeUser.h"
#include "shell/OpenWindow.h"
#include "shell/DatabaseSchema.h"
#include "shell/SchemaUpgrade.h"
#include "shell/SelectBaseForm.h"
#include "shell/SetDateActual.h"
#include "shell/Splash.h"
#include "trade/core/Shop.h"
#include "script/library/csScripter.h"
#include "shell/SmartCardWindows.h"
#include "ui/base/ExecSQL.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/DBToolBar.h"
#include "users/UserAdmin.h"
#include "ui/grids/qxDbGrid.h"
#include "platform/os/TextCase.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

namespace ui = qx::ui;
namespace fs = std::filesystem;

TfrmMain* frmMain = nullptr;
std::string HomeDir;
qx::os::IniFile* MainIniFile = nullptr;
std::string ErrorDir, TempDir, ReportsDir, LogDir, DataDir;
std::string UserFolder;
std::string PrivateDirsFolder;
std::string IdMachine, ComputerName;
bool ShowSystemPrim = false;
std::string SystemPrimCaption;
std::array<std::string, 4> StatusNames;

// The user whose profile file keeps the layouts of the windows.
class TfrmMain::LayoutUser : public TLayoutUser {
public:
    explicit LayoutUser(TUser& user) : user_(user) {}
    int LayoutUserId() const override { return user_.UserId; }
    std::string LayoutProfilePath() const override { return user_.ProfilePath; }

private:
    TUser& user_;
};

TLayoutUser* TfrmMain::layoutUser() const { return layoutUser_.get(); }

namespace {

ui::MenuItem* item(ui::MenuItem* parent, const char* name, const char* caption, ui::ShortCut sc = 0) {
    ui::MenuItem* i = parent->add(caption, sc);
    i->setName(name);
    return i;
}

ui::MenuItem* topItem(ui::MainMenu* menu, const char* name, const char* caption) {
    return item(&menu->items(), name, caption);
}

} // namespace

bool DecimalSeparatorIsPoint() {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 1.23);
    return std::string(text) == "1.23";
}

bool MoneySeparatorIsPoint() { return FormatMoney(Currency::fromDouble(1.23)) == "1.23"; }

// ---------------------------------------------------------------------------
// Components

TfrmMain::TfrmMain(ui::Component* owner) : ui::Form(owner) {
    frmMain = this;
    qx::modules::InstallModuleServiceHooks();
    TradeCoreHooks().RegistersChanged = [this](int TypeOperId, int MoveId) { RegistersChanged(TypeOperId, MoveId); };
    setCaption(ApplicationTitle);
    setBounds(0, 0, 640, 80);
    setPosition(ui::FormPosition::Designed);
    layoutUser_ = std::make_unique<LayoutUser>(User);

    // The openers the modules' sections bring, before any menu can ask for one.
    RegisterModuleSectionOpeners();
    buildMenus();

    pageModeBar = add<ui::ToolBar>("brmMenyAny");
    pageModeBar->setAlign(ui::Align::Top);
    pageModeBar->setHeight(26);
    pageModeBar->setShowCaptions(true);
    pageModeBar->setVisible(false);
    pageModeLoginButton = pageModeBar->addButton("MenuItem2", "Регистрация");
    pageModeSelectEnterpriseButton = pageModeBar->addButton("MenuItem3", "Выбор предприятия");
    pageModeRightsButton = pageModeBar->addButton("miSetRights2", "Настройка прав доступа");
    pageModeMainMenuSetupButton = pageModeBar->addButton("miSetMainMenu", "Настройка главного меню");
    pageModeRemoteAssistantButton = pageModeBar->addButton("MenuItem7", "Удаленный помощник");
    pageModeAskDevelopersButton = pageModeBar->addButton("miSendRequest", "Задать вопрос разработчикам");
    pageModeAboutButton = pageModeBar->addButton("MenuItem8", "О программе");
    pageModeAboutButton->OnClick = [this](ui::Component* s) { N5Click(s); };
    // The remote-assistant program and the maker's support page do not
    // exist for this system: their buttons and items stay hidden rather than
    // doing nothing.
    pageModeRemoteAssistantButton->setVisible(false);
    pageModeAskDevelopersButton->setVisible(false);
    remoteAssistantItem->setVisible(false);
    askDevelopersItem->setVisible(false);
    wireMenuHandlers();

    logoPanel = add<ui::Panel>("pnlLogo");
    logoPanel->setAlign(ui::Align::Bottom);
    logoPanel->setHeight(40);
    logoPanel->setVisible(false);
    logoButton = logoPanel->add<ui::Button>("btnLogo");
    logoButton->setEnabled(false);
    logoButton->setAlign(ui::Align::Client);

    menuPages = add<ui::PageControl>("PageControl1");
    menuPages->setAlign(ui::Align::Client);
    menuPages->setVisible(false);

    progressForm = make<TProgressForm>("ProgressForm");
    progressForm->Msg = "%d из %d";

    formLayout = make<TFormLayout>("FormLayout1", false);

    csSelectBase.DefineBaseFileType = "DEF";
    csSelectBase.AskAlways = false;
    csSelectBase.AfterExecute = [this] { csSelectBaseAfterExecute(); };
    InstallSelectBaseWindow(csSelectBase);
    // The fixed-list pickers of the cards choose in the reference list window.
    InstallFewCodeListChooser();

    User.TableName = "Users";
    User.WriteConnectLog = true;
    User.WriteAction = true;
    User.OnLogin = [this](TUser&) { UserLogin(); };
    // The list windows' navigators export through the program's own writer.
    TDBNavigator1::ExportGridHook = [](ui::Control& Grid) {
        if (auto* g = dynamic_cast<ui::DataGrid*>(&Grid)) ExportGridToFile(*g, false);
    };
    TDBNavigator1::ExportDataSourceHook = [](qx::db::DataSource& Source) { ExportDataSourceToXLS(Source); };
    User.OnLogOut = [this](TUser&) { UserLogOut(); };

    ui::setHelpContext(*this, 1);
    csHelp.DataBaseName = RADerovi.Name();
    csHelp.User = &User;
    ui::setHelpEvent([this](int command, int64_t data, bool& callHelp) {
        return csHelp.ApplicationHelp(command, data, callHelp);
    });
}

TfrmMain::~TfrmMain() {
    beginDestroy();
    TradeCoreHooks().RegistersChanged = nullptr;
    // The checks installed at the login ask this window's user.
    if (execSQLInstalled_) SetExecSQLPermission(nullptr);
    if (cardLoginInstalled_) SetCardAuthorizeStep(nullptr);
    ui::setHelpEvent({});
    // The close saved the layout; the layout component goes with the other
    // components before the form's own destruction would call on it.
    OnDestroy = nullptr;
    freeComponents();
    try {
        RADerovi.Close();
    } catch (...) {
        // A destructor cannot raise; the engine drops the attachment with the process.
    }
    if (MainShop == shop_.get()) MainShop = nullptr;
    shop_.reset();
    if (FindLocalDatabase("DBTEMP") == dbTemp.get()) RegisterLocalDatabase("DBTEMP", nullptr);
    dbTemp.reset();
    if (MainConnection == &RADerovi) MainConnection = nullptr;
    if (::csCommonSetting == &csCommonSetting) ::csCommonSetting = nullptr;
    ForgetLayoutUser(layoutUser());
    if (MainIniFile == IniFile.get()) MainIniFile = nullptr;
    if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::buildMenus() {
    mainMenu = make<ui::MainMenu>("MainMenu1");
    documentsMenu = topItem(mainMenu, "itemDoc", "Документы");
    goodsMenu = topItem(mainMenu, "itemTovar", "Товары");
    bookkeepingMenu = topItem(mainMenu, "itemBuh", "Бухгалтерия");
    cardIndexMenu = topItem(mainMenu, "itemK", "Картотека");
    reportsMenu = topItem(mainMenu, "itemReports", "Формирование отчетов");
    referencesMenu = topItem(mainMenu, "itemSpr", "Справочники");
    settingsMenu = topItem(mainMenu, "itemSetting", "Настройка");

    // The items of the sections come from the modules; the window's own
    // items are placed among them by the same order numbers.
    struct Entry {
        std::string place, name, caption;
        int order = 0;
        ui::ShortCut shortCut = 0;
    };
    std::vector<Entry> entries = {
        {"itemK", "itemSpaceKart", "-", 80},
        {"itemSetting", "itemRegistr", "Регистрация", 10, ui::makeShortCut('X', ui::shift::Alt)},
        {"itemSetting", "itemSelectBase", "Выбор предприятия", 20},
        {"itemSetting", "N1", "-", 30},
    };
    for (auto [module, section] : qx::modules::ModuleSections())
        if (!section->Menu.Place.empty())
            entries.push_back({section->Menu.Place, section->Menu.ItemName, section->Menu.Caption, section->Menu.Order});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (const Entry& e : entries) {
        ui::MenuItem* parent = nullptr;
        for (ui::MenuItem* top : mainMenu->items().items())
            if (top->name() == e.place) parent = top;
        if (!parent) throw std::logic_error("the main menu has no item " + e.place + " for " + e.name);
        item(parent, e.name.c_str(), e.caption.c_str(), e.shortCut);
    }
    auto named = [this](const char* name) {
        ui::MenuItem* found = findMenuItem(name);
        if (!found) throw std::logic_error(std::string("no module declares the menu item ") + name);
        return found;
    };
    paymentOrdersItem = named("itemBankPlat");
    entriesJournalItem = named("itemBuhBook");
    chartOfAccountsItem = named("itemBuhSchet");
    generateEntriesItem = named("itemGenOper");
    typicalOperationsItem = named("itemSetOper");
    openingBalanceItem = named("itemBuhSaldo");
    cardIndexItem = named("itemKart");
    revaluationItem = named("itemChangeCena");
    priceListItem = named("itemPrice");
    priceTagsItem = named("itemCennic");
    revisionsItem = named("itemRevision");
    resortDocumentsItem = named("itemResortDoc");
    importTextFileItem = named("itemImportFromTextFile");
    cardIndexSeparator = named("itemSpaceKart");
    costPriceItem = named("itemCalcSum0");
    closeGoodsItem = named("itemCloseLabel");
    mergeGoodsItem = named("itemLabelUnion");
    analyticAccountBookItem = named("itemRepAnalit");
    operationsBookItem = named("itemRepOper");
    goodsMovementReportItem = named("itemRepKart");
    otherReportsItem = named("itemRepPribil");
    preparedReportsItem = named("itemRepLookReady");
    analyticReferencesItem = named("itemSprAnalit");
    revisionCommissionsItem = named("itemSprRevKomission");
    costsItem = named("itemSprZatrat");
    currenciesItem = named("itemSprCurrency");
    currencyRatesItem = named("itemSprCurrencyCurs");
    goodsDiscountScalesItem = named("itemSprLabelSkidka");
    rackKindsItem = named("itemSprStellageKind");
    documentDiscountScaleItem = named("itemSprSkidkaScaleByDoc");
    shopGroupsItem = named("itemSprShop");
    attributeReferencesItem = named("itemSprAttr");
    loginItem = named("itemRegistr");
    selectEnterpriseItem = named("itemSelectBase");
    rightsItem = named("itemSetRights");
    dataDiagnosticsItem = named("itemSetRevalue");
    kindsOfMovementItem = named("itemSetMoves");
    objectsOfAccountingItem = named("itemSetTypeOper");
    reportFormsItem = named("itemSetReportForm");
    analyticReferenceSetupItem = named("itemSetDefineSpr");
    commonSettingsItem = named("itemSetCommon");
    calculationModelsItem = named("itemSetModelCalc");
    dateOfActualityItem = named("itemSetDateActual");
    userReportsItem = named("itemSetUserReport");
    documentFieldsItem = named("itemSetAnyFieldsForDoc");
    goodsCategoriesItem = named("itemSetLabelCategory");
    goodsCategoriesItem->setVisible(false);
    batchFieldsItem = named("itemSetFieldsBatch");
    additionalReferencesSetupItem = named("itemSetFieldsAnyTable");
    mainMenuSetupItem = named("itemSetMainMenu");
    mainMenuSetupItem->setVisible(false);
    reportsFixedCount_ = reportsMenu->count();
    referencesFixedCount_ = referencesMenu->count();
    exitItem = topItem(mainMenu, "itemExit", "Вы&ход");
    windowsMenu = topItem(mainMenu, "itemWindow", "Окна");
    windowsMenu->setShortCut(ui::makeShortCut('W', ui::shift::Ctrl));
    windowsMenu->setVisible(false);
    helpMenu = topItem(mainMenu, "N5", "Помощь");

    pageModeMenu = make<ui::MainMenu>("MenuAny");
    pageModeSessionMenu = topItem(pageModeMenu, "N3", "Сеанс");
    pageModeLoginItem = item(pageModeSessionMenu, "itemRegistrAny", "Регистрация", ui::makeShortCut('X', ui::shift::Alt));
    pageModeSelectEnterpriseItem = item(pageModeSessionMenu, "itemSelectBaseAny", "Выбор предприятия");
    pageModeRightsItem = item(pageModeSessionMenu, "itemSetRights2", "Настройка прав доступа");
    pageModeMainMenuSetupItem = item(pageModeSessionMenu, "itemSetMainMenu2", "Настройка главного меню");
    pageModeHelpMenu = topItem(pageModeMenu, "N6", "Помощь");
    remoteAssistantItem = item(pageModeHelpMenu, "N2", "Удаленный помощник");
    askDevelopersItem = item(pageModeHelpMenu, "N8", "Задать вопрос разработчикам");
    aboutItem = item(pageModeHelpMenu, "N7", "О программе");
}

// ---------------------------------------------------------------------------
// Creation

void TfrmMain::doCreate() {
    ui::Form::doCreate();
    FormCreate();
}

void TfrmMain::FormCreate() {
    // The main window keeps its place in the per-user folder, apart from
    // the enterprise's user folder (there is no user yet).
    formLayout->ProfilePath = qx::os::appDataFolder() + "Quaxel/";
    std::error_code ignored;
    fs::create_directories(formLayout->ProfilePath, ignored);
    formLayout->SetLayoutName(name().empty() ? std::string("frmMain") : name());

    if (HomeDir.empty()) HomeDir = qx::os::programHomeFolder();
    HomeDir = qx::os::withTrailingSeparator(HomeDir);
    fs::create_directories(HomeDir, ignored);
    IniFile = std::make_unique<qx::os::IniFile>(MachineSettingsPath(HomeDir));
    MainIniFile = IniFile.get();

    ReportVariables().Set("UserId", 0);
    ReportVariables().Set("UserCode", std::string());
    ReportVariables().Set("UserName", std::string());
    ReportVariables().Set("IdUserConnection", 0);
}

// ---------------------------------------------------------------------------
// Showing: the start-up

void TfrmMain::doShow() {
    ui::Form::doShow();
    // The main window is shown once; showing it again after it was hidden
    // runs no second start-up.
    if (showDone_) return;
    showDone_ = true;
    // A close asked for while the start-up runs (a quit signal while the
    // login dialog is open) waits until the start-up is over: the objects
    // it builds are still in use further up.
    starting_ = true;
    FormShow();
    starting_ = false;
    if (closeAfterStart_) {
        closeAfterStart_ = false;
        close();
    }
}

void TfrmMain::protocol(const std::string& Line) {
    StartProtocol.push_back(Line);
    if (OnStartProtocol) OnStartProtocol(Line);
}

void TfrmMain::SkipStep(const std::string& What) { protocol("skipped: " + What); }

void TfrmMain::endStart(TStartResult Result, std::string Text) {
    StartResult = Result;
    FailureText = std::move(Text);
    // A start that failed leaves no business object behind.
    if (Result == TStartResult::Failed) {
        // Into the error logs; the program's entry says it on standard error.
        WriteErrorLogBlock({"****************** " + NowToStr() + " Запуск не выполнен: " + FailureText}, false);
        if (MainShop == shop_.get()) MainShop = nullptr;
        shop_.reset();
    }
    FreeSplashWindow();
    ui::app().terminate();
}

void TfrmMain::PlaceFirstTime() {
    // The menu bar's items: their texts plus the room a bar gives each.
    int menuWidth = 0;
    for (ui::MenuItem* top : mainMenu->items().items()) {
        std::string text = top->caption();
        std::erase(text, '&');
        menuWidth += ui::measureText(font(), text).width + 20;
    }
    const ui::ScreenInfo& screen = ui::app().screen();
    const int width = std::min(screen.width, std::max(1024, menuWidth + 40));
    const int height = std::min(screen.height, 200);
    setBounds(std::max(0, (screen.width - width) / 2), std::max(0, screen.height / 10), width, height);
}

void TfrmMain::FormShow() {
    PlaceFirstTime();
    formLayout->LoadFormPosition();

    csSelectBase.DBEDatabase = &RADerovi;
    MainConnection = &RADerovi;
    csCommonSetting.DatabaseName = MainConnectionName;
    csCommonSetting.OnFillFormulaVariables = [this](const std::string& section, const std::string& var) {
        FillFormulaVariablesEvent(section, var);
    };
    ::csCommonSetting = &csCommonSetting;
    User.DataBaseName = MainConnectionName;

    GenId = std::make_unique<TGenId>();
    GenId->DataBaseName = "RADEROVI";
    GenId->TableNameForSelect = "Setting";
    GenId->Retrieve = 10;
    csCommonSetting.GenId = GenId.get();

    wait_ = std::make_unique<TWaitMessage>();
    S_Rights.Clear();
    csSelectBase.DefineBaseFileType = "DEF";

    // The program formats numbers with "." between the whole and the
    // fractional part whatever the workstation's language says.
    ApplicationActivate();
    if (!DecimalSeparatorIsPoint())
        ShowWarning("Проверьте разделитель между целой и дробной частью числа (Панель управления => Язык и "
                    "стандарты => Числа)");
    if (!MoneySeparatorIsPoint())
        ShowWarning("Проверьте разделитель между целой и дробной частью числа (Панель управления => Язык и "
                    "стандарты => Денежная единица)");

    try {
        // What a killed first start or a killed --create-enterprise left behind.
        removeHalfMadeDatabases(HomeDir);
        csSelectBase.IniFile = IniFile.get();
        csSelectBase.SetDirectory(HomeDir);
        if (csSelectBase.FillBaseList().empty()) {
            CreatedDemo = CreateDemoEnterprise(HomeDir);
            if (CreatedDemo->databaseCreated) checkedAtCreation_ = CreatedDemo->database;
            IniFile->Reload();
            if (OnDemoCreated) OnDemoCreated(*CreatedDemo);
        }
        ReadDirectorySettings();

        shop_.reset();
        shop_ = std::make_unique<TShop>();
        MainShop = shop_.get();
        // A lost connection that cannot be restored may end the program.
        shop_->Terminate = [] { ui::app().terminate(); };
        // The workstation log is named as the user object names the
        // workstation (the terminal client unless it is the console).
        InitErrorLogs(HomeDir, ErrorDir, User.GetComputerName());
        shop_->ErrorLogFile = WorkstationErrorLogName();
        shop_->MainErrorLogFile = ProgramErrorLogName();

        StatusNames = {TShop::GetStatusName(0), TShop::GetStatusName(1), TShop::GetStatusName(2),
                       TShop::GetStatusName(3)};
    } catch (const std::exception& e) {
        const std::string text = GetErrorText();
        ReportError("TfrmMain", "FormShow", e.what(), false);
        ShowError(text);
        return endStart(TStartResult::Failed, text);
    }

    bool chosen = false;
    try {
        chosen = csSelectBase.Execute(false);
    } catch (const std::exception& e) {
        const std::string text = GetErrorText();
        ReportError("TcsSelectBase", "Execute", e.what(), false);
        ShowError(text);
        return endStart(TStartResult::Failed, text);
    }
    if (StartResult == TStartResult::Failed) return;
    if (!chosen) {
        IniFile.reset();
        MainIniFile = nullptr;
        S_Rights.Clear();
        return endStart(TStartResult::Cancelled);
    }
    // The command words run after the start-up; an unattended run never
    // enters the message loop.
    if (RunMode == TRunMode::Commands) ExecuteParamCommands();
    if (HasParams()) ui::app().terminate();
}

void TfrmMain::ReadDirectorySettings() {
    const TDirectorySettings d = ::ReadDirectorySettings(*IniFile, HomeDir);
    ErrorDir = d.ErrorDir;
    TempDir = d.TempDir;
    ReportsDir = d.ReportsDir;
    LogDir = d.LogDir;
    DestroyLog.On = d.WriteDestroyLog;
    DestroyLog.FileName = d.DestroyLogFile;
    // The classic grids keep their layouts in the enterprise database and
    // hand MEMO texts to this workstation's own viewer, if it has one.
    GridDatabaseName = "RADEROVI";
    GridTempDir = TempDir;
    GridExtTextEditor = Trim(IniFile->ReadString("COMMON", "EXT_TEXT_EDITOR", ""));

    // The local working tables stay in the temporary folder until a user
    // logs in and gets his private folder.
    if (FindLocalDatabase("DBTEMP") == dbTemp.get()) RegisterLocalDatabase("DBTEMP", nullptr);
    dbTemp.reset();
    if (folderExists(TempDir)) {
        try {
            dbTemp = std::make_unique<qx::db::LocalDatabase>(TempDir);
            RegisterLocalDatabase("DBTEMP", dbTemp.get());
        } catch (const std::exception&) {
            dbTemp.reset();
        }
    }
}

void TfrmMain::csSelectBaseAfterExecute() {
    DataDir = qx::os::withTrailingSeparator(Trim(csSelectBase.DBaseDir));

    const std::string reports = csSelectBase.Config().commonValue("REPORTS");
    if (!Trim(reports).empty()) {
        ReportsDir = qx::os::withTrailingSeparator(csSelectBase.ResolvePath(Trim(reports)));
        if (!folderExists(ReportsDir)) ShowInfo("Каталог '" + ReportsDir + "' не существует");
    }
    const std::string userDir = Trim(csSelectBase.Config().commonValue("USER_DIR"));
    // Without a user folder in the configuration the profiles go to the home
    // folder, as the user object does with an empty profile path.
    UserDir = userDir.empty() ? std::string() : qx::os::withTrailingSeparator(csSelectBase.ResolvePath(userDir));
    User.ProfilePath = UserDir;

    ShowSplashProgress("Соединение с базой данных");
    if (!RADerovi.Connected()) {
        const std::string defineFile = csSelectBase.Directory() + csSelectBase.BaseName + ".DEF";
        IniFile.reset();
        MainIniFile = nullptr;
        S_Rights.Clear();
        return endStart(TStartResult::Failed,
                        "не удалось открыть предприятие \"" + csSelectBase.BaseName + "\" (" + defineFile + ")" +
                            (csSelectBase.LastConnectError.empty() ? "" : ": " + csSelectBase.LastConnectError));
    }

    // The program's statements are of SQL dialect 1 (texts in double quotes,
    // dates as "dd.mm.yyyy"): on a database of another dialect the upgrade
    // would fail statement by statement. The start ends with one message
    // and nothing of the database is changed.
    if (const int dialect = RADerovi.Attachment().databaseDialect(); dialect != 1) {
        const std::string text = "База данных " + RADerovi.Params.database + " создана в диалекте SQL " +
                                 std::to_string(dialect) +
                                 ", а программа работает с базами диалекта 1: база не открыта и не изменена. "
                                 "Базу предприятия создаёт quaxel --create-enterprise (на сервере тоже).";
        ShowError(text);
        RADerovi.Close();
        IniFile.reset();
        MainIniFile = nullptr;
        S_Rights.Clear();
        return endStart(TStartResult::Failed, text);
    }

    setCaption(csSelectBase.BaseName);
    User.BaseCaption = csSelectBase.BaseName;
    ApplicationTitle = "Кваксел: " + caption();

    // The upgrade comes before the system objects are built: it brings the
    // tables of every subsystem that the start-up steps read.
    if (!UpgradeSchema()) return;
    if (OnEnterpriseOpen) OnEnterpriseOpen();

    // The key of the secret settings of this enterprise, kept beside its
    // configuration on each workstation.
    {
        std::string keyFile = Trim(csSelectBase.Config().commonValue("SETTINGSKEYFILE"));
        keyFile = keyFile.empty() ? HomeDir + csSelectBase.BaseName + ".key" : csSelectBase.ResolvePath(keyFile);
        std::string message;
        if (!OpenEnterpriseSettingsKey(MainConnectionName, keyFile, message)) {
            protocol("no key of the secret settings: " + message);
            ShowWarning(message);
        }
    }

    InitShopComponent(true);
    FreeSplashWindow();
    menuPages->realign();
}

bool TfrmMain::UpgradeSchema() {
    const qx::db::ConnectParams params = RADerovi.Params;
    if (isLocalDatabase(params.database) && fs::exists(upgradeMarkerName(params.database))) {
        // The last upgrade was killed in the middle: the database is built
        // anew before the upgrade goes on.
        protocol("the last schema upgrade did not finish: the database is rebuilt from a backup");
        RADerovi.Close();
        try {
            std::string message;
            rebuildAfterInterruptedUpgrade(params, message);
            if (!message.empty()) protocol(message);
        } catch (const std::exception& e) {
            WriteErrorLogBlock({"UpgradeSchema: rebuild", params.database, e.what()});
            protocol(std::string("the database is not rebuilt: ") + e.what());
        }
        RADerovi.Open();
    }
    // The schema of a database made by this start a moment ago was checked
    // as it was made (the same units, every failure an error there): what a
    // second check would report is known, and on a fresh home it would cost
    // a good part of the start.
    std::string checked;
    std::swap(checked, checkedAtCreation_);
    std::error_code differs;
    if (!checked.empty() && !fs::exists(upgradeMarkerName(params.database)) &&
        fs::equivalent(checked, params.database, differs)) {
        Upgrade = {};
        return true;
    }
    if (!LoginMayChangeSchema(RADerovi.Attachment())) {
        // The users' ordinary login checks the schema and changes nothing:
        // a database older than the program waits for its owner's start,
        // and the start says so once instead of failing step by step.
        try {
            Upgrade = schema::ensureSchema(RADerovi.Attachment(), allSchemaUnits());
            return true;
        } catch (const std::exception& e) {
            const std::string text = "Схема базы данных " + params.database + " старше программы, а пользователь " +
                                     params.user + " не владелец базы и не может её обновить: запустите программу "
                                     "один раз под владельцем базы, затем снова под " +
                                     params.user + " (" + e.what() + ")";
            WriteErrorLogBlock({"UpgradeSchema", params.database, e.what()});
            ShowError(text);
            endStart(TStartResult::Failed, text);
            return false;
        }
    }
    TUpgradeMarker marker(params.database);
    Upgrade = ::UpgradeSchema(RADerovi.Attachment(), [&] {
        std::string error;
        marker.Arm(error);
        if (!error.empty()) protocol("the upgrade runs without its mark: " + error);
    });
    for (const schema::Doubled& d : Upgrade.doubled) protocol("schema: " + d.message());
    marker.Finish(Upgrade.failures.empty());
    if (Upgrade.failures.empty()) return true;
    endStart(TStartResult::Failed, "схема базы данных не обновлена: " + Upgrade.failures.front().object + ": " +
                                       Upgrade.failures.front().message);
    return false;
}

void TfrmMain::ShowSplashProgress(const std::string& Text) {
    if (!Text.empty()) protocol(Text);
    if (reloadingSettings_ || HasParams() || ui::app().mode() == ui::InteractionMode::Unattended || !visible() ||
        windowState() != ui::WindowState::Normal) {
        FreeSplashWindow();
        return;
    }
    TfrmSplash* splash = CreateSplashWindow();
    if (!splash->visible()) {
        const ui::ScreenInfo& screen = ui::app().screen();
        splash->setLeft(std::max(30, int(std::lround((screen.width - splash->width()) / 2.0 - 60))));
        splash->setTop(std::max(30, int(std::lround((screen.height - splash->height()) / 2.0 - 60))));
        splash->show();
    }
    splash->ShowStep(Text);
}

void TfrmMain::ExecuteParamCommands() {
    CommandsOk = false;
    CommandProtocol.clear();
    // Without the service account's valid login nothing runs.
    if (!User.IsLogged) {
        CommandProtocol.push_back("ОШИБКА: " + LoginState);
        LogCommandFailures();
        return;
    }
    CommandsOk = ::ExecuteParamCommands(ProgramArgs, CommandProtocol, User);
    LogCommandFailures();
}

void TfrmMain::LogCommandFailures() const {
    // The protocol goes to standard output; what failed also goes to the
    // error logs (and, with their echo, to standard error).
    for (const std::string& line : CommandProtocol)
        if (line.rfind("ОШИБКА: ", 0) == 0) WriteErrorLog(line);
}

// ---------------------------------------------------------------------------
// Login

void TfrmMain::UserLogin() {
    const std::string base = UserDir.empty() ? HomeDir : UserDir;
    UserFolder = base + "User_" + std::to_string(User.UserId);
    std::error_code ignored;
    fs::create_directory(UserFolder, ignored);
    UserFolder = qx::os::withTrailingSeparator(UserFolder);

    setCaption(csSelectBase.BaseName + ". Пользователь: " + User.UserName);
    User.ProfilePath = UserFolder;
    ReportVariables().Set("UserDir", UserFolder);
    csCommonSetting.IdUser = User.UserId;
    csCommonSetting.ComputerName = User.ComputerName;
    ApplyGridRights();
    csHelp.SetUserId(User.UserId);

    if (!HasParams()) {
        User.LoginScriptId =
            csCommonSetting.ReadTableValue("ИНТЕРФЕЙС", "USERLOGINSCRIPT",
                                           "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Name;OrderBy=NAME;FILTERTEXT=NAME "
                                           "<> ''",
                                           0, "Скрипт, выполняемый после входа пользователя в систему");
        User.LogoutScriptId =
            csCommonSetting.ReadTableValue("ИНТЕРФЕЙС", "USERLOGOUTSCRIPT",
                                           "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Name;OrderBy=NAME;FILTERTEXT=NAME "
                                           "<>  ''",
                                           0, "Скрипт, выполняемый перед выходом пользователя из системы");
    }

    // Statements typed by hand ("Выполнение SQL запроса") bypass every rule
    // of the program: only the administrator of the users may run them.
    SetExecSQLPermission([this] {
        return ExecSQLPermission{User.IsLogged && User.HasRight(3, 379), User.UserName};
    });
    execSQLInstalled_ = true;

    // Triggers and procedures of the database read the user from the
    // attachment's context.
    try {
        if (MainShop && MainShop->User == &User) MainShop->SetSessionContext();
        else
            SelectOneValue(MainConnectionName, "select rdb$set_context('USER_SESSION', 'USER_ID', :UserId) from RDB$DATABASE",
                           {{"UserId", qx::db::Value(User.UserId)}});
    } catch (const std::exception& e) {
        ReportError("TfrmMain", "UserLogin", e.what(), false);
    }
}

void TfrmMain::ApplyGridRights() {
    GridUserId = User.UserId;
    CanChangeGrids = true;
    if (csCommonSetting.ReadBool("ИНТЕРФЕЙС", "RIGHTSFORCHANGEGRIDS", false,
                                 "Использовать права доступа для запрета настройки внешнего вида реестров"))
        CanChangeGrids = User.HasRight(3, 373);
    // The window shows statements and every value of a record: support
    // staff only.
    CanShowGridDataInfo = User.HasRight(3, 377);
}

void TfrmMain::UserLogOut() {
    if (User.LogoutScriptId > 0) {
        RunStoredScript(User.LogoutScriptId);
        User.LogoutScriptId = 0;
    }
}

bool TfrmMain::RunStoredScript(int Id) {
    if (Id <= 0 || !MainShop) return false;
    try {
        TcsScripter& scripter = MainShop->scripter();
        if (scripter.RunScriptById(Id)) return true;
        WriteErrorLog("The stored script " + std::to_string(Id) + " did not run: " + scripter.ErrorMessage);
    } catch (const std::exception& e) {
        ReportError("TfrmMain", "RunStoredScript", e.what(), !HasParams());
    }
    return false;
}

// ---------------------------------------------------------------------------
// Menu handlers

void TfrmMain::itemRegistrClick(ui::Component*) {
    HideAllWindows();
    DeletePrivateDir();
    // The dialog; a successful login runs UserLogin.
    User.Login();
    // The new user's workstation devices.
    if (MainShop) MainShop->InitEquipment();
    ReportVariables().Set("UserId", User.UserId);
    ReportVariables().Set("UserGroups", User.UserGroups);
    ReportVariables().Set("UserCode", User.UserCode);
    ReportVariables().Set("UserName", User.UserName);
    ReportVariables().Set("IdUserConnection", User.IdUserConnection);
    SetPrivateDir();
    MakeMenuForUser();
    // The pages follow the new user's page lists and rights; after a failed
    // login only the page "Сеанс" is left, not the previous user's pages.
    if (UseAnyMenuSet) MakeMainPageMenu(*this);
    if (User.UserId > 0 && User.LoginScriptId > 0) RunStoredScript(User.LoginScriptId);
}

void TfrmMain::itemSelectBaseClick(ui::Component*) {
    try {
        DestroyAllForms();
        User.LogOut();
    } catch (...) {
        // The change goes on whatever the old enterprise's close said.
    }
    starting_ = true;
    bool chosen = false;
    try {
        // The list is shown even when the workstation has one enterprise;
        // a choice starts the new enterprise (csSelectBaseAfterExecute).
        chosen = csSelectBase.Execute(true);
    } catch (const std::exception& e) {
        ReportError("TcsSelectBase", "Execute", e.what(), true);
    }
    starting_ = false;
    if (!chosen && StartResult != TStartResult::Failed && RADerovi.Connected()) {
        // Nothing else chosen: the user logs in again on the open enterprise.
        // A refused code or password gets a new dialog; only a cancelled
        // dialog ends the program.
        for (int attempt = 0; attempt < 100 && !User.Login() && !User.LoginCancelled; ++attempt) {
        }
        if (User.IsLogged) MakeMenuForUser();
    }
    if (StartResult == TStartResult::Failed || !User.IsLogged || closeAfterStart_) {
        closeAfterStart_ = false;
        close();
    }
}

void TfrmMain::itemSetRightsClick(ui::Component*) { ShowMakeUser(User); }

bool TfrmMain::PlanerShopStartProcedure(const std::string& ProcName) {
    // The scheduler's tasks are the modules' processes without parameters
    // ("FULLCALCSUM0"), run as the logged-in user with no one to answer.
    const qx::modules::Process* process = qx::modules::FindProcess(UpperCaseRus(Trim(ProcName)));
    if (!process || !MainShop || !MainShop->User) return false;
    std::vector<std::string> protocol;
    const bool ok = RunProcess(*process, {}, *MainShop, *MainShop->User, {}, protocol);
    if (!ok)
        for (const std::string& line : protocol)
            if (line.rfind("ОШИБКА: ", 0) == 0) WriteErrorLog(line);
    return ok;
}

void TfrmMain::itemExitClick(ui::Component*) { close(); }

void TfrmMain::N5Click(ui::Component*) { ShowAboutForm(ReportVariables().Get("IdOwnerBase").toString()); }

void TfrmMain::ShowCommonSetting(int IdSettingGroup) {
    const auto before = MainShop ? qx::modules::HoldingConditions(*MainShop) : std::set<std::string, std::less<>>{};
    csCommonSetting.EditSection("", IdSettingGroup, "");
    if (!csCommonSetting.Changed) return;
    ReloadCommonSettings();
    // A setting that switches a module's sections on or off (the personnel
    // orders of the salary section) changes the rights tree: made again,
    // its new registers join their pages.
    if (MainShop && qx::modules::HoldingConditions(*MainShop) != before) RebuildRightsTree();
    FreeSplashWindow();
}

// ---------------------------------------------------------------------------
// Windows

void TfrmMain::HideAllWindows() {
    try {
        S_Window.clear();
        std::vector<ui::Watch<ui::Form>> windows;
        for (ui::Form* f : ui::app().forms()) {
            if (!f->visible()) continue;
            S_Window.push_back(f->caption());
            windows.emplace_back(f);
        }
        for (auto& w : windows) {
            ui::Form* f = w.get();
            if (!f || f == this || qx::os::upperLatin(f->name()) == "FRMMAIN" || f->isClass("TfrmSplash") ||
                f->isClass("TJvControlForm"))
                continue;
            f->close();
        }
        S_Window.clear();
    } catch (...) {
        LogSwallowedError("the close of the open windows");
    }
}

void TfrmMain::PageMenuOnChangePage(int ActivePageId, const std::string& ActivePageName) {
    ReportVariables().Set("PageId", ActivePageId);
    ReportVariables().Set("PageName", UpperCaseRus(ActivePageName));
}

void TfrmMain::FillFormulaVariablesEvent(const std::string& Section, const std::string& VarName) {
    const int idShop = PriceFormulaIdShop(Section, VarName);
    if (idShop < 0 || !MainShop || !MainShop->ShopLabel) return;
    MainShop->ShopLabel->FillPriceFormulaVariables(idShop);
}

int PriceFormulaIdShop(std::string_view Section, std::string_view VarName) {
    const std::string section = UpperCaseRus(Section);
    if (section.rfind("ПРАЙС", 0) != 0 || UpperCaseRus(VarName) != "FORMULA") return -1;
    const std::string prefix = "ПРАЙС_IDSHOP";
    if (section.rfind(prefix, 0) != 0) return 0;
    std::string rest = section.substr(prefix.size());
    rest = rest.substr(0, rest.find('_'));
    return StrToIntSafe(rest);
}

void TfrmMain::ApplicationActivate() {
    // Another library of the process may have switched the numbers to the
    // language's separator; the program's texts and SQL need the point.
    std::setlocale(LC_NUMERIC, "C");
}

// ---------------------------------------------------------------------------
// Private folder and cached windows

void TfrmMain::DestroyAllForms() { ::DestroyAllForms(DestroyLog); }

void TfrmMain::SetPrivateDir() {
    DeletePrivateDir();
    const std::string folder = PrivateDirName(PrivateDirsFolder.empty() ? TempDir : PrivateDirsFolder, User.UserId,
                                              TDateTime::now());
    try {
        fs::create_directories(folder);
        auto db = std::make_unique<qx::db::LocalDatabase>(folder);
        if (FindLocalDatabase("DBTEMP") == dbTemp.get()) RegisterLocalDatabase("DBTEMP", nullptr);
        dbTemp = std::move(db);
        RegisterLocalDatabase("DBTEMP", dbTemp.get());
        PrivateDir = folder;
    } catch (const std::exception&) {
        // The local tables stay in the temporary folder; nobody is told.
        PrivateDir.clear();
    }
}

void TfrmMain::DeletePrivateDir() {
    if (PrivateDir.empty()) return;
    const std::string folder = PrivateDir;
    const std::string temp = PrivateDirsFolder.empty() ? TempDir : PrivateDirsFolder;
    if (!MayRemovePrivateDir(folder, temp, qx::os::executablePath())) return;
    // The local tables go back to the temporary folder before the private
    // one is removed.
    if (FindLocalDatabase("DBTEMP") == dbTemp.get()) RegisterLocalDatabase("DBTEMP", nullptr);
    dbTemp.reset();
    if (folderExists(TempDir)) {
        try {
            dbTemp = std::make_unique<qx::db::LocalDatabase>(TempDir);
            RegisterLocalDatabase("DBTEMP", dbTemp.get());
        } catch (const std::exception&) {
            dbTemp.reset();
        }
    }
    RemovePrivateDir(folder, temp, qx::os::executablePath());
    PrivateDir.clear();
}

// ---------------------------------------------------------------------------
// Close

void TfrmMain::doClose(ui::CloseAction& action) {
    if (starting_) {
        closeAfterStart_ = true;
        action = ui::CloseAction::None;
        return;
    }
    ui::Form::doClose(action);
    if (action == ui::CloseAction::None) return;
    FormClose();
}

void TfrmMain::FormClose() {
    DestroyLog.Reset();
    WriteDestroyLog("TfrmMain.FormClose");
    if (!shop_) return;
    bool powerOff = false;
    try {
        WriteDestroyLog("User.WriteProfile");
        if (shop_->RememberLastSearchLabel && User.IsLogged)
            User.WriteProfile("LABEL", "LASTSEARCH", shop_->GetLastLabelSearch());
        WriteDestroyLog("User.LogOut");
        User.LogOut();
        WriteDestroyLog("DestroyAllForms");
        DestroyAllForms();
        powerOff = PowerOffAfterExitAsked();
        WriteDestroyLog("DeletePrivateDir");
        DeletePrivateDir();
        WriteDestroyLog("FcsHelp.Free");
        WriteDestroyLog("IniFile.Free");
        if (csSelectBase.IniFile == IniFile.get()) csSelectBase.IniFile = nullptr;
        if (MainIniFile == IniFile.get()) MainIniFile = nullptr;
        IniFile.reset();
        WriteDestroyLog("S_Rights.Free");
        S_Rights.Clear();
        ReportItems.clear();
        ReportItemNames.Clear();
        TovarMenus.clear();
        WriteDestroyLog("S_Window.Free");
        S_Window.clear();
        ReestrItems.Clear();
        WriteDestroyLog("MainShop.ShopLabel.Free");
        if (shop_) shop_->ShopLabel = nullptr;
        shopLabel_.reset();
        WriteDestroyLog("MainShop.MainDatabase.CloseDataSets");
        if (shop_->MainDatabase) {
            shop_->MainDatabase->CloseDataSets();
            shop_->MainDatabase->Close();
        }
        WriteDestroyLog("FreeAndNil(MainShop)");
        if (MainShop == shop_.get()) MainShop = nullptr;
        shop_.reset();
    } catch (...) {
        // The close goes on: the layout is saved and the program ends.
    }
    WriteDestroyLog("FormLayout1.SaveLayout");
    try {
        formLayout->SaveLayout();
    } catch (...) {
        LogSwallowedError("the save of the windows' positions");
    }
    // The power-off comes last, once the data is saved and the database is
    // detached.
    if (powerOff) {
        try {
            RADerovi.Close();
        } catch (...) {
            // The program ends: the engine drops the attachment with the process.
        }
        ShutdownWindows();
    }
}
