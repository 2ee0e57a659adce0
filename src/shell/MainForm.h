#pragma once

// TfrmMain: the program's main window and the owner of the system-wide
// objects: the main connection RADerovi, the local working tables, the
// enterprise chooser, the user, the common settings, the window layout, the
// id generator and the business object MainShop. It is a small window that
// carries the menu bar and nothing else; every section opens its own window.
//
// Its creation reads nothing from the enterprise; its showing runs the whole
// start-up: the working folders, the choice of the enterprise, the
// connection, the system objects step by step (InitShopComponent), the login,
// the menus and the start-up checks. Closing it ends the program.
//
// A start with command words (an unattended run) or the check run takes the
// same path without a screen: no splash, no login dialog, no menus.

#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/Schema.h"
#include "core/data/csSelectBase.h"
#include "equipment/csBarCode.h"
#include "goods/ShopLabel.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/LocalDatabase.h"
#include "platform/os/IniFile.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "shell/Help.h"
#include "shell/EnterpriseSetup.h"
#include "users/Rights.h"
#include "shell/SectionDispatcher.h"
#include "shell/Shutdown.h"
#include "users/User.h"
#include "ui/base/FormLayout.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TShop;
class TProgressForm;
class TWaitMessage;
class TfrmMain;

// ---------------------------------------------------------------------------
// Globals of the main unit (read by several subsystems)

// The main window while it exists.
extern TfrmMain* frmMain;
// The program's home folder, with its trailing "/".
extern std::string HomeDir;
// The open "Setting.ini" of the home folder (the main window's).
extern qx::os::IniFile* MainIniFile;
// The working folders, each with its trailing "/".
extern std::string ErrorDir, TempDir, ReportsDir, LogDir, DataDir;
// The folder of the logged-in user's own files: the enterprise's user
// folder + "User_" + the user's id.
extern std::string UserFolder;
// The folder the private folders of the logins are made in.
extern std::string PrivateDirsFolder;
// The workstation's name as other workstations see it (locks, reservations)
// and the same name upper-cased (the report variable "ComputerName").
extern std::string IdMachine, ComputerName;
// The registers' "special notes" column.
extern bool ShowSystemPrim;
extern std::string SystemPrimCaption;
// The names of the document statuses 0 to 3.
extern std::array<std::string, 4> StatusNames;

// How the program was started.
enum class TRunMode {
    Desktop,   // on screen, no command words
    Check,     // the check run: the start-up without a screen, nothing run
    Commands,  // command words or a task file run unattended
};

// How a start-up ended.
enum class TStartResult {
    Started,    // the enterprise is open and the system objects are built
    Cancelled,  // the user cancelled the choice of the enterprise
    Failed,     // shown to the user; the program ends with a failure
};

class TfrmMain : public qx::ui::Form {
public:
    explicit TfrmMain(qx::ui::Component* owner = nullptr);
    ~TfrmMain() override;
    std::string className() const override { return "TfrmMain"; }

    // ---- how the program runs --------------------------------------------------------
    TRunMode RunMode = TRunMode::Desktop;
    // The command words of an unattended run (without the program's own options).
    std::vector<std::string> ProgramArgs;
    // The file with the code and password of the service account that an
    // unattended run logs in as (empty: the default in the per-user folder).
    std::string CredentialsFile;
    // A start with command words or the check run: no dialogs, no menus.
    bool HasParams() const { return RunMode != TRunMode::Desktop; }

    // ---- components ------------------------------------------------------------------
    // The members say what each component is; the components keep the names
    // scripts, rights and layouts know them by ("itemBankPlat", "N5",
    // "brmMenyAny"). The items of the sections are the modules' (their
    // descriptors place them); the members point at those the window's own
    // rules need.
    qx::ui::MainMenu* mainMenu = nullptr;
    qx::ui::MenuItem *documentsMenu = nullptr, *paymentOrdersItem = nullptr, *goodsMenu = nullptr;
    qx::ui::MenuItem *bookkeepingMenu = nullptr, *entriesJournalItem = nullptr, *chartOfAccountsItem = nullptr, *generateEntriesItem = nullptr,
                     *typicalOperationsItem = nullptr, *openingBalanceItem = nullptr;
    qx::ui::MenuItem *cardIndexMenu = nullptr, *cardIndexItem = nullptr, *revaluationItem = nullptr, *priceListItem = nullptr,
                     *priceTagsItem = nullptr, *revisionsItem = nullptr, *cardIndexSeparator = nullptr,
                     *costPriceItem = nullptr, *resortDocumentsItem = nullptr, *closeGoodsItem = nullptr,
                     *mergeGoodsItem = nullptr, *importTextFileItem = nullptr;
    qx::ui::MenuItem *reportsMenu = nullptr, *analyticAccountBookItem = nullptr, *operationsBookItem = nullptr,
                     *goodsMovementReportItem = nullptr, *otherReportsItem = nullptr, *preparedReportsItem = nullptr;
    qx::ui::MenuItem *referencesMenu = nullptr, *analyticReferencesItem = nullptr, *revisionCommissionsItem = nullptr,
                     *costsItem = nullptr, *currenciesItem = nullptr, *currencyRatesItem = nullptr,
                     *goodsDiscountScalesItem = nullptr, *rackKindsItem = nullptr,
                     *documentDiscountScaleItem = nullptr, *shopGroupsItem = nullptr, *attributeReferencesItem = nullptr;
    qx::ui::MenuItem *settingsMenu = nullptr, *loginItem = nullptr, *selectEnterpriseItem = nullptr,
                     *rightsItem = nullptr, *dataDiagnosticsItem = nullptr, *kindsOfMovementItem = nullptr,
                     *reportFormsItem = nullptr, *objectsOfAccountingItem = nullptr, *analyticReferenceSetupItem = nullptr,
                     *commonSettingsItem = nullptr, *calculationModelsItem = nullptr, *dateOfActualityItem = nullptr,
                     *userReportsItem = nullptr, *documentFieldsItem = nullptr,
                     *goodsCategoriesItem = nullptr, *mainMenuSetupItem = nullptr, *batchFieldsItem = nullptr,
                     *additionalReferencesSetupItem = nullptr;
    qx::ui::MenuItem *exitItem = nullptr, *windowsMenu = nullptr, *helpMenu = nullptr;

    qx::ui::MainMenu* pageModeMenu = nullptr;
    qx::ui::MenuItem *pageModeSessionMenu = nullptr, *pageModeLoginItem = nullptr, *pageModeSelectEnterpriseItem = nullptr,
                     *pageModeRightsItem = nullptr, *pageModeMainMenuSetupItem = nullptr;
    qx::ui::MenuItem *pageModeHelpMenu = nullptr, *remoteAssistantItem = nullptr, *askDevelopersItem = nullptr, *aboutItem = nullptr;

    // The bar of the page-menu mode ("Main Menu"), mirroring pageModeMenu.
    qx::ui::ToolBar* pageModeBar = nullptr;
    qx::ui::ToolButton *pageModeLoginButton = nullptr, *pageModeSelectEnterpriseButton = nullptr, *pageModeRightsButton = nullptr,
                       *pageModeMainMenuSetupButton = nullptr, *pageModeRemoteAssistantButton = nullptr, *pageModeAskDevelopersButton = nullptr,
                       *pageModeAboutButton = nullptr;
    qx::ui::PageControl* menuPages = nullptr;
    qx::ui::Panel* logoPanel = nullptr;
    qx::ui::Button* logoButton = nullptr;
    TFormLayout* formLayout = nullptr;
    TProgressForm* progressForm = nullptr;

    TqxSqlConnection RADerovi{MainConnectionName};
    TcsSelectBase csSelectBase;
    TcsCommonSetting csCommonSetting;
    TUser User;
    // The help store: F1 in any window shows its topic.
    TcsHelp csHelp;

    // ---- state -----------------------------------------------------------------------
    std::unique_ptr<qx::os::IniFile> IniFile;
    std::unique_ptr<TGenId> GenId;
    // The local working tables ("DBTEMP"): the temporary folder, then the
    // logged-in user's private folder.
    std::unique_ptr<qx::db::LocalDatabase> dbTemp;
    bool UseAnyMenuSet = false;
    bool UseThemeMenu = false;
    // Item name = right id of every generated or checked menu item.
    TRights S_Rights;
    // Captions of the windows HideAllWindows closes.
    std::vector<std::string> S_Window;
    // Right id = Type_Oper.Id;register number, and the goods menu's item lines.
    TRights ReestrItems;
    // The top-level goods menus of the per-object goods menus.
    std::vector<qx::ui::Watch<qx::ui::MenuItem>> TovarMenus;
    // Item name = task id of the user reports, with the items.
    TRights ReportItemNames;
    std::vector<qx::ui::Watch<qx::ui::MenuItem>> ReportItems;
    // The folder of the user profiles of the enterprise.
    std::string UserDir;
    // The private folder of the logged-in user's local tables ("" when none).
    std::string PrivateDir;
    TDestroyLog DestroyLog;

    // What the start-up did: each announced step, and each step skipped
    // because its subsystem is not built yet, with the reason.
    std::vector<std::string> StartProtocol;
    std::function<void(const std::string&)> OnStartProtocol;
    TStartResult StartResult = TStartResult::Started;
    // Who is logged in after the start of an unattended run, or why nobody.
    std::string LoginState;
    // What the script engine offers after the start ("script engine: ...").
    std::string ScriptHostState;
    std::string FailureText;
    schema::Report Upgrade;
    std::optional<TNewEnterprise> CreatedDemo;
    std::function<void(const TNewEnterprise&)> OnDemoCreated;
    // The enterprise is open and its schema up to date (before the login).
    std::function<void()> OnEnterpriseOpen;

    // ---- start-up --------------------------------------------------------------------
    // The creation: the per-user folder of the layout, the home folder and
    // "Setting.ini", the report variables of the user. Runs once.
    void FormCreate();
    // The showing: the whole start-up (the chooser, the connection and
    // InitShopComponent through csSelectBaseAfterExecute, then the command
    // words).
    void FormShow();
    // Where the window stands before a layout of its own was saved: wide
    // enough for its whole menu bar (at least 1024 pixels, at most the
    // screen), 200 high, centred across the screen's upper part.
    void PlaceFirstTime();
    void ReadDirectorySettings();
    // After a successful choice of the enterprise (the connection attempted).
    void csSelectBaseAfterExecute();
    // Puts a step of the start-up on the splash window (and in the protocol).
    void ShowSplashProgress(const std::string& Text);
    // Builds the system objects; FullStart adds the login and the checks.
    // The modules' start-up steps run in it by phase.
    void InitShopComponent(bool FullStart);
    // The goods object of the business object (a start-up step).
    void InitGoodsObject();
    // The common settings read again into the business object, its goods
    // object and services, and the main window, which keep their places: the
    // open windows, which hold them and the private folder's tables, stay
    // open and usable. The menus are made again from the new values.
    void ReloadCommonSettings();
    // The schema upgrade of the opened enterprise; false when it failed.
    bool UpgradeSchema();
    // The parts of the start-up that read the common settings, shared with
    // ReloadCommonSettings: the script and rounding settings; the window's
    // own settings (after the business object's); the menus; the bar code's.
    void readRoundingSettings();
    void readWindowSettings();
    void makeUserMenus();
    void readBarCodeSettings();

    // ---- command-line mode --------------------------------------------------------
    // Runs ProgramArgs as the service account; CommandsOk tells whether every
    // command succeeded, CommandProtocol what each did.
    void ExecuteParamCommands();
    bool CommandsOk = false;
    std::vector<std::string> CommandProtocol;
    // The failures of the protocol ("ОШИБКА: " lines) into the error logs.
    void LogCommandFailures() const;

    // The scheduler's hook: a process of the modules by its name
    // ("FULLCALCSUM0", the full cost-price calculation); false when it did
    // not run or failed.
    bool PlanerShopStartProcedure(const std::string& ProcName);

    // ---- login -----------------------------------------------------------------------
    void UserLogin();
    void UserLogOut();
    // Runs a stored script of the user's login or logout (or a section's):
    // false, with the reason in the error log, when it could not run.
    bool RunStoredScript(int Id);

    // ---- menu handlers ---------------------------------------------------------------
    // "Регистрация": another user logs in on the open enterprise.
    void itemRegistrClick(qx::ui::Component* Sender);
    // "Выбор предприятия": the user logs out and another enterprise is chosen.
    void itemSelectBaseClick(qx::ui::Component* Sender);
    // "Настройка прав доступа": the user administration.
    void itemSetRightsClick(qx::ui::Component* Sender);
    void itemExitClick(qx::ui::Component* Sender);
    // "О программе".
    void N5Click(qx::ui::Component* Sender);
    // The settings editor on every section of a group (0: settings without
    // one); after a save or delete the settings are read again
    // (ReloadCommonSettings), so that the new values take effect while the
    // open windows stay.
    void ShowCommonSetting(int IdSettingGroup);

    // What the logged-in user may do with the list grids: change their
    // layouts (right 3, 373 when ИНТЕРФЕЙС/RIGHTSFORCHANGEGRIDS is on) and
    // open their data-information window (the data-diagnostics right 3, 377).
    void ApplyGridRights();

    // ---- windows and shutdown ----------------------------------------------------------
    void FormClose();
    void DestroyAllForms();
    void SetPrivateDir();
    void DeletePrivateDir();
    void WriteDestroyLog(const std::string& Text) const { DestroyLog.Write(Text); }
    // Closes every visible window but the main window and the splash.
    void HideAllWindows();
    // Sets the report variables of the page menu's page.
    void PageMenuOnChangePage(int ActivePageId, const std::string& ActivePageName);
    // The formula variables of a price formula setting being edited.
    void FillFormulaVariablesEvent(const std::string& Section, const std::string& VarName);
    // The application became active.
    void ApplicationActivate();

    // ---- menus and the section dispatcher --------------------------------------------
    // The item of the main menu of that name, at any depth; null when none.
    qx::ui::MenuItem* findMenuItem(const std::string& Name) const;
    void MakeReestrMenu();
    void MakeTovarMenu();
    void MakeMenuForUser();
    // "Окна": the list of open windows; the chosen one comes to the front.
    void itemWindowClick(qx::ui::Component* Sender);
    // A database without any menu page gets its first pages: one per menu
    // of the menu bar, with the sections built in this version, so that the
    // page menu reaches them before anybody has designed a page.
    void WriteFirstPages();
    // An object of accounting or a kind of movement was saved, changed its
    // status or rights, or went (the trade core's hook; 0 for the id not
    // concerned): the documents and goods menus are built again for the
    // logged-in user, and in page-menu mode its new registers join the page
    // menu and the pages are shown again.
    void RegistersChanged(int TypeOperId, int MoveId);
    // The page menu gets the registers that no page has yet: those of the
    // object of accounting and of the kind of movement given, or every
    // register when All. Document registers go to the page of the
    // "Документы" menu, goods registers to that of "Товары" (each made when
    // missing), in a section of the page's name. With neither given (the
    // rights tree made again) the user-defined tables that have a section
    // go to the page of "Справочники" the same way.
    void AddRegisterPageItems(bool All, int TypeOperId, int MoveId);
    // Whether the opener of a section is part of this version.
    bool SectionBuilt(const std::string& Opener) const;
    // The user reports of UserReportList under "Формирование отчетов".
    void MakeReportMenu();
    // The user-defined tables that have a section in the rights tree, under
    // "Справочники" (items "ANYSPR_" + the section code).
    void MakeUserTablesMenu();
    void OnUserReport_Click(qx::ui::Component* Sender);
    // Runs the user report bound to a rights-tree task.
    void UserReportClick(int IdTreeTask, const std::string& Caption);
    // The click of every generated item: the code after the first "_" of
    // the sender's name goes to RunProcessByIdRights.
    void itemAnyMenuItemClick(qx::ui::Component* Sender);
    void itemReestrClick(qx::ui::Component* Sender);
    void itemTovar_Click(qx::ui::Component* Sender);
    // Checks the user's right on the code and opens its section; Sender is
    // null when a report or script asks (the caption then comes from the
    // rights tree).
    void RunProcessByIdRights(qx::ui::Component* Sender, int Code, std::string Caption);
    void OpenSection(const TSectionRequest& Request);
    // What OpenSection runs once no window of the item is open.
    void openSectionWindow(const TSectionRequest& Request);
    bool HideDisableItem = false;
    // The page menu has been built (page-menu mode in force).
    bool PageMenuBuilt = false;

    // A step whose subsystem is not built yet: written to the start protocol.
    void SkipStep(const std::string& What);

protected:
    void doCreate() override;
    void doShow() override;
    void doClose(qx::ui::CloseAction& action) override;
    // Ctrl+W opens the list of open windows whichever menu is shown.
    bool isShortCut(qx::ui::KeyCode key, qx::ui::ShiftState shift) override;

private:
    class LayoutUser;
    void buildMenus();
    // The menu items of the modules' sections with the section code of each
    // (a negative code is a document register's, right kind 2).
    std::vector<std::pair<qx::ui::MenuItem*, int>> fixedItems() const;
    void wireMenuHandlers();
    void protocol(const std::string& Line);
    // The start-up ends without the message loop.
    void endStart(TStartResult Result, std::string Text = {});
    void loginFromCredentials();
    TLayoutUser* layoutUser() const;
    void applyItemRight(qx::ui::MenuItem* Item, bool Enabled);
    bool menuHasName(const std::string& Name) const;
    // The items of "Формирование отчетов" that are there before the user
    // reports are added.
    int reportsFixedCount_ = 0;
    // The same for "Справочники" before the user-defined tables.
    int referencesFixedCount_ = 0;
    TSectionModules sectionModules() const;
    qx::modules::StartContext startContext(bool FullStart);

    std::unique_ptr<LayoutUser> layoutUser_;
    std::unique_ptr<TShop> shop_;
    // The goods object of the business object (MainShop->ShopLabel).
    std::unique_ptr<TShopLabel> shopLabel_;
    // The bar-code rules scanned codes are normalised by.
    TcsBarCode csBarCode_;
    std::unique_ptr<TWaitMessage> wait_;
    bool showDone_ = false;
    bool starting_ = false;
    // The common settings are read again after their window: the splash
    // belongs to the start and does not come back over the work.
    bool reloadingSettings_ = false;
    // The window each section's item opened last, by the item: the item
    // brings it forward while it is open instead of opening a second one.
    std::map<std::string, qx::ui::Watch<qx::ui::Form>> sectionWindows_;
    bool closeAfterStart_ = false;
    bool cardLoginInstalled_ = false;
    bool execSQLInstalled_ = false;
    // The database this start made was checked against the schema as it was
    // made; its first opening needs no second check.
    std::string checkedAtCreation_;
};

// The number formatting the program relies on ("." between the whole and the
// fractional part) checked on 1.23, for numbers and for money amounts; false
// when the routine gives another text.
bool DecimalSeparatorIsPoint();
bool MoneySeparatorIsPoint();

// The group of objects of accounting whose price variables a formula setting
// offers: for the setting FORMULA of a section beginning "ПРАЙС" (case
// ignored) the number after "ПРАЙС_IDSHOP" up to a "_" (0 when it is none,
// and for any other price section); -1 for every other setting.
int PriceFormulaIdShop(std::string_view Section, std::string_view VarName);

// Whether a section's opener is part of this program: one the main window
// answers itself or one a module registered. A menu item whose opener is
// not is hidden.
bool SectionOpenerBuilt(std::string_view Opener);
// `quaxel --sections`: one line per section of the modules built into the
// program, "code<TAB>module<TAB>caption<TAB>state", the state "окно" (its
// item opens a window) or "скрыт: ..." with the reason, and for a section
// that needs a module switched on, the condition.
std::vector<std::string> SectionsReport();
