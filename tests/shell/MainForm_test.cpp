// The main window's start-up and close without a screen, as the check run
// and the unattended runs take them: the enterprise chosen and opened, the
// system objects built step by step (and the steps whose subsystems are not
// built yet listed), the service account's login, the private folder, and
// the shutdown log of the close.

#include "shell/MainForm.h"
#include "shell/MainStart.h"
#include "core/data/MainConnectionName.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "platform/os/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "users/UserPassword.h"
#include "support/TempDir.h"
#include "shell/HelpForm.h"
#include "shell/OpenWindow.h"
#include "shell/MainPageMenu.h"
#include "shell/PageMenu.h"
#include "shell/MenuDesigner.h"
#include "shell/PageMenuFormat.h"
#include "shell/SetDateActual.h"
#include "trade/core/TradeCoreHooks.h"
#include "trade/core/Shop.h"
#include "ui/base/ExecSQL.h"
#include "ui/base/csCalcFormula.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sys/stat.h>

namespace fs = std::filesystem;
namespace ui = qx::ui;

namespace {

bool contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        previousMemo = SetInfoMemoPresenter([this](const std::vector<std::string>& lines, const std::string&) {
            for (const auto& l : lines) boxes.push_back(l);
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        SetInfoMemoPresenter(previousMemo);
        unsetenv("XDG_CONFIG_HOME");
    }
    fs::path home() const { return dir / "дом"; }
    // A service account with a password and its file (mode 0600).
    std::string serviceAccount(const std::string& code, const std::string& password, mode_t mode = 0600) {
        {
            MainStart start(home());
            EXPECT_TRUE(CommonQuery(MainConnectionName,
                                    "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status) VALUES (77, :Code, "
                                    "'Служба', :Hash, 0)",
                                    {{"Code", qx::db::Value(code)}, {"Hash", qx::db::Value(HashUserPassword(password, 2000))}}));
        }
        const fs::path file = dir / "service-account";
        std::ofstream(file) << "# the nightly jobs\ncode = " << code << "\npassword=" << password << "\n";
        ::chmod(file.c_str(), mode);
        return file.string();
    }

    qx::test::TempDir dir;
    std::vector<std::string> boxes;
    MessageHandler previous;
    InfoMemoPresenter previousMemo;
};

TEST_F(MainFormTest, FirstStartOpensTheDemoAndBuildsTheSystemObjectsInOrder) {
    MainStart start(home());
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    EXPECT_TRUE(start->CreatedDemo);
    EXPECT_EQ(MainConnection, &start->RADerovi);
    EXPECT_TRUE(start->RADerovi.Connected());
    EXPECT_EQ(csCommonSetting, &start->csCommonSetting);
    ASSERT_TRUE(MainShop);
    EXPECT_EQ(MainShop->MainDatabase, &start->RADerovi);
    EXPECT_EQ(MainShop->User, &start->User);
    EXPECT_EQ(start->caption(), "Demo");
    EXPECT_EQ(DataDir, home().string() + "/");
    EXPECT_EQ(TempDir, home().string() + "/temp/");
    EXPECT_EQ(ProgramErrorLogName(), (home() / "Err.Prt").string());
    EXPECT_EQ(FindLocalDatabase("DBTEMP"), start->dbTemp.get());
    EXPECT_TRUE(start->Upgrade.upToDate());

    // The announced steps in their order, each step whose subsystem is not
    // built yet listed as skipped.
    const std::vector<std::string>& p = start->StartProtocol;
    // Help is part of the program: the start no longer lists it as missing.
    EXPECT_FALSE(contains(p, "help topics"));
    // The goods use bar codes by default: their rules are read (and made).
    EXPECT_TRUE(contains(p, "Инициализация компонентов: Штрих-код"));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM CommonSetting WHERE Section = 'ШТРИХКОД' AND "
                                                 "VarName IN ('PREFLOCAL', 'LENSHORTCODE', 'DISCOUNTPREFICS')")
                  .asInt64(),
              3);
    const std::vector<std::string> steps = {"Соединение с базой данных",
                                            "Инициализация компонентов: Отчеты",
                                            "Инициализация компонентов: Предприятие",
                                            "Инициализация оборудования",
                                            "Регистрация пользователя",
                                            "Инициализация компонентов: Картотека",
                                            "Инициализация компонентов: Места хранения",
                                            "Инициализация компонентов: Прейскурант",
                                            "Инициализация компонентов: Переоценка",
                                            "Инициализация компонентов: Предприятие",
                                            "Инициализация компонентов: Платежи",
                                            "Проверка версии"};
    auto at = p.begin();
    for (const auto& step : steps) {
        at = std::find(at, p.end(), step);
        ASSERT_NE(at, p.end()) << step;
    }
    // The protocol says nothing is missing that the program has: the report
    // component, the goods service, the stock card index and cells, the
    // revaluation and the payments are made and bound.
    for (const auto& line : p) EXPECT_EQ(line.find("not built yet"), std::string::npos) << line;
    EXPECT_FALSE(contains(p, "skipped: the report component"));
    EXPECT_FALSE(contains(p, "skipped: the goods object"));
    ASSERT_TRUE(MainShop);
    ASSERT_TRUE(MainShop->ShopLabel);
    EXPECT_EQ(MainShop->ShopLabel->Shop, MainShop);
    EXPECT_TRUE(MainShop->ShopKart);
    EXPECT_TRUE(MainShop->csReport);
    EXPECT_TRUE(MainShop->ShopKartByCell);
    EXPECT_TRUE(MainShop->ShopChangeCena);
    EXPECT_TRUE(MainShop->ShopPlatByDoc);
    // No menus, no interactive checks without a screen.
    EXPECT_FALSE(contains(p, "Инициализация меню операций"));
    EXPECT_FALSE(contains(p, "Проверка незавершенных документов"));
    EXPECT_FALSE(contains(p, "Удаление временных файлов"));
    // Nobody is logged in without the service account's file.
    EXPECT_FALSE(start->User.IsLogged);
    EXPECT_NE(start->LoginState.find("not logged in"), std::string::npos);
    // A new database has no date of actuality: the dialog is answered by
    // its default (Cancel) and the answer written to the protocol.
    EXPECT_TRUE(contains(start.answered, "Окно \"Установка даты актуальности\""));
    // The settings the start-up reads are created with their defaults.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT VarValue FROM CommonSetting WHERE Section = 'ИНТЕРФЕЙС' AND "
                                         "VarName = 'USEDXMENUSET'")
                  .asString(),
              "Нет");
}

TEST_F(MainFormTest, TheServiceAccountLogsInAndTheDatabaseKnowsTheUser) {
    const std::string file = serviceAccount("SERVICE", "ночь-2024");
    MainStart start(home(), file);
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    ASSERT_TRUE(start->User.IsLogged) << start->LoginState;
    EXPECT_EQ(start->LoginState, "logged in as SERVICE (id 77)");
    EXPECT_EQ(start->caption(), "Demo. Пользователь: Служба");
    EXPECT_EQ(UserFolder, home().string() + "/USERS/User_77/");
    EXPECT_TRUE(fs::is_directory(UserFolder));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select rdb$get_context('USER_SESSION', 'USER_ID') from rdb$database")
                  .asString(),
              "77");
    EXPECT_EQ(csCommonSetting->IdUser, 77);
    // The local tables live in the user's private folder while he is logged in.
    const std::string privateDir = start->PrivateDir;
    EXPECT_EQ(privateDir.rfind(TempDir + "PD_77_", 0), 0u) << privateDir;
    EXPECT_TRUE(fs::is_directory(privateDir));
    EXPECT_EQ(FindLocalDatabase("DBTEMP")->folder(), fs::path(privateDir));
    start.close();
    EXPECT_FALSE(fs::exists(privateDir));
}

// The grids' permissions follow the logged-in user: without the common
// setting everybody may change layouts; with it only who has right 3, 373.
// The data window needs the data-diagnostics right.
TEST_F(MainFormTest, TheLoginDecidesWhatTheUserMayDoWithTheGrids) {
    const std::string file = serviceAccount("SERVICE", "ночь-2024");
    MainStart start(home(), file);
    ASSERT_TRUE(start->User.IsLogged) << start->LoginState;
    EXPECT_TRUE(CanChangeGrids);
    EXPECT_FALSE(CanShowGridDataInfo);
    CanShowGridDataInfo = true;
    const char* caption = "Использовать права доступа для запрета настройки внешнего вида реестров";
    ASSERT_TRUE(csCommonSetting->WriteValue("ИНТЕРФЕЙС", "RIGHTSFORCHANGEGRIDS", "Да", caption));
    start->UserLogin();
    EXPECT_FALSE(CanChangeGrids);
    EXPECT_FALSE(CanShowGridDataInfo);
    ASSERT_TRUE(csCommonSetting->WriteValue("ИНТЕРФЕЙС", "RIGHTSFORCHANGEGRIDS", "Нет", caption));
    start->UserLogin();
    EXPECT_TRUE(CanChangeGrids);
}

TEST_F(MainFormTest, AServiceAccountFileOthersCanReadOrAWrongPasswordLogsNobodyIn) {
    const std::string file = serviceAccount("SERVICE", "ночь-2024", 0644);
    {
        MainStart start(home(), file);
        ASSERT_EQ(start->StartResult, TStartResult::Started);
        EXPECT_FALSE(start->User.IsLogged);
        EXPECT_NE(start->LoginState.find("mode 0600"), std::string::npos) << start->LoginState;
    }
    std::ofstream(file) << "code=SERVICE\npassword=день\n";
    ::chmod(file.c_str(), 0600);
    {
        MainStart start(home(), file);
        EXPECT_FALSE(start->User.IsLogged);
        EXPECT_NE(start->LoginState.find("was refused"), std::string::npos) << start->LoginState;
    }
    // The administrator of a new database has no password yet; a file does
    // not give him one.
    std::ofstream(file) << "code=ADMIN\npassword=любой\n";
    MainStart start(home(), file);
    EXPECT_FALSE(start->User.IsLogged);
    EXPECT_NE(start->LoginState.find("no password yet"), std::string::npos) << start->LoginState;
    EXPECT_TRUE(SelectOneValue(MainConnectionName, "SELECT PassHash FROM Users WHERE Id = 1").isNull());
}

// The program on screen (headless here): the login dialog logs in, the
// user's login script runs after the start and after a new login, the
// logout script when he leaves; statements by hand and the user
// administration are for the administrator of the users only.
TEST_F(MainFormTest, ScriptsRightsAndANewLoginFollowTheUserOnScreen) {
    serviceAccount("SERVICE", "ночь");
    const fs::path loginFile = dir / "вход.txt", logoutFile = dir / "выход.txt";
    auto script = [](const fs::path& file) {
        return "var L: TStringList; begin L := TStringList.Create; L.Add('x'); L.SaveToFile('" + file.string() +
               "'); L.Free; end.";
    };
    {
        MainStart start(home());
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET UserRight = '3=,379,377,3801,' WHERE Id = 77"));
        // The fixed menu bar (the page menu has its own tests).
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = 'ИНТЕРФЕЙС' "
                                            "AND VarName = 'USEANYMENUSET'"));
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status) VALUES (78, 'CASHIER', "
                                "'Кассир', :Hash, 0)",
                                {{"Hash", qx::db::Value(HashUserPassword("день", 2000))}}));
        for (auto [id, file] : {std::pair{1, loginFile}, std::pair{2, logoutFile}})
            ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text)",
                                    {{"Id", qx::db::Value(id)},
                                     {"Name", qx::db::Value("S" + std::to_string(id))},
                                     {"Text", qx::db::Value(script(file))}}));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO UserReportList (Id, Name, IdTreeTask, Status) VALUES "
                                            "(1, 'Продажи', 3801, 0)"));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO UserReportList (Id, Name, IdTreeTask, Status) VALUES "
                                            "(2, 'Скрытый', 3802, -1)"));
        for (auto [key, id] : {std::pair{"USERLOGINSCRIPT", "1"}, std::pair{"USERLOGOUTSCRIPT", "2"}}) {
            start->csCommonSetting.ReadTableValue("ИНТЕРФЕЙС", key, "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Name",
                                                  0, key);
            ASSERT_TRUE(start->csCommonSetting.WriteValue("ИНТЕРФЕЙС", key, id, key));
        }
    }
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
    MainStart start(home(), {}, TRunMode::Desktop);
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    ASSERT_TRUE(start->User.IsLogged);
    EXPECT_TRUE(fs::exists(loginFile));
    auto execSQLAllowed = [] {
        const ExecSQLPermissionCheck check = SetExecSQLPermission(nullptr);
        SetExecSQLPermission(check);
        return check && check().allowed;
    };
    EXPECT_TRUE(execSQLAllowed());
    start->rightsItem->click();
    EXPECT_TRUE(ui::app().findForm("frmMakeUser"));
    // The data diagnostics open their window of the registered steps.
    bool diagnosticsShown = false;
    ui::app().responder().whenShown("frmRevalue").action([&](ui::Form&) { diagnosticsShown = true; })
        .result(ui::mr::Cancel);
    start->dataDiagnosticsItem->click();
    EXPECT_TRUE(diagnosticsShown);
    // The user reports of the menu: the visible one, enabled by its task's right.
    ui::MenuItem* report = nullptr;
    for (ui::MenuItem* i : start->reportsMenu->items()) {
        EXPECT_NE(i->name(), "REPORT_3802");
        if (i->name() == "REPORT_3801") report = i;
    }
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->enabled());
    // Its report runs through the report list, which has no report of that branch here.
    report->click();
    EXPECT_TRUE(contains(boxes, "Отчет с кодом 3801 не найден в списке отчетов"));

    // "Регистрация": the cashier logs in; the service account's logout
    // script and the login script run.
    fs::remove(loginFile);
    SetLoginDialog([](TUser& u) { u.CheckLogin("CASHIER", "день"); });
    start->loginItem->click();
    EXPECT_EQ(start->User.UserId, 78);
    EXPECT_TRUE(fs::exists(logoutFile));
    EXPECT_TRUE(fs::exists(loginFile));
    EXPECT_FALSE(execSQLAllowed());
    // The new user's menu: the item is off, and the section asked for by
    // code is refused.
    EXPECT_FALSE(start->rightsItem->enabled());
    boxes.clear();
    start->itemSetRightsClick(nullptr);
    EXPECT_TRUE(contains(boxes, "Уточните свои права у администратора"));

    // "Выбор предприятия": the user leaves, an enterprise is chosen again
    // and he logs in on it.
    fs::remove(logoutFile);
    start->selectEnterpriseItem->click();
    SetLoginDialog(previousLogin);
    EXPECT_TRUE(fs::exists(logoutFile));
    EXPECT_TRUE(start->User.IsLogged);
    EXPECT_EQ(start->StartResult, TStartResult::Started);
    EXPECT_TRUE(MainShop);
    EXPECT_FALSE(ui::app().terminated());

    // The choice cancelled: the user logs in again on the open enterprise;
    // a mistyped password gets a new dialog instead of ending the program.
    start->csSelectBase.ShowChoice = [](SelectBaseChoice&) { return false; };
    int dialogs = 0;
    SetLoginDialog([&](TUser& u) { u.CheckLogin("CASHIER", ++dialogs == 1 ? "ночь" : "день"); });
    boxes.clear();
    start->selectEnterpriseItem->click();
    SetLoginDialog(previousLogin);
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(contains(boxes, "Отказ в регистрации"));
    EXPECT_EQ(start->User.UserId, 78);
    EXPECT_FALSE(ui::app().terminated());
}

// A new enterprise is administrable from its first start: the rights tree
// is built, the administrator holds every right of it, and the page menu has
// first pages with the sections of this version. A right he grants reaches
// the other user's pages.
TEST_F(MainFormTest, ANewEnterpriseIsAdministrableFromItsFirstStart) {
    {
        MainStart start(home());
        ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
        EXPECT_TRUE(contains(start->StartProtocol,
                             "Построено дерево прав новой базы данных; учетной записи администратора даны все права"));
        EXPECT_GT(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM TreeTask WHERE Id <> 999").asInt64(), 100);
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET PassHash = :H, PassMustChange = 0 WHERE Id = 1",
                                {{"H", qx::db::Value(HashUserPassword("админ", 2000))}}));
        // Anna may open the common settings, as the rights window stores it.
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status, UserRight) VALUES (5, "
                                "'ANNA', 'Анна', :H, 0, :R)",
                                {{"H", qx::db::Value(HashUserPassword("пароль", 2000))},
                                 {"R", qx::db::Value("87=,385,\r\n3=,385,\r\n")}}));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Setting SET DateActual = '01.01.2024', DateFiltrDoc = "
                                                    "'01.01.2024', MinDate = '01.01.2023'"));
    }
    // The items of the pages by code: enabled or not.
    auto pageItems = [](TfrmMain& main) {
        std::map<int, bool> items;
        for (ui::TabSheet* page : main.menuPages->pages())
            if (auto* sheet = dynamic_cast<TcsTabSheet*>(page))
                for (ui::ToolButton* section : sheet->Sections())
                    if (ui::PopupMenu* menu = section->dropdownMenu())
                        for (ui::MenuItem* item : menu->items().items()) {
                            const std::string& name = item->name();
                            const size_t us = name.rfind('_');
                            if (name.rfind("Item", 0) == 0 && us != std::string::npos)
                                items[std::atoi(name.c_str() + us + 1)] = item->enabled();
                        }
        return items;
    };
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("ADMIN", "админ"); });
    {
        MainStart start(home(), {}, TRunMode::Desktop);
        ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
        ASSERT_TRUE(start->User.IsLogged);
        std::vector<std::string> pages;
        for (ui::TabSheet* page : start->menuPages->pages()) pages.push_back(page->caption());
        EXPECT_NE(std::find(pages.begin(), pages.end(), "Настройка"), pages.end());
        EXPECT_EQ(pages.back(), "Сеанс");
        const std::map<int, bool> items = pageItems(*start.form.get());
        EXPECT_TRUE(items.count(385) && items.at(385)) << "Общие параметры системы";
        EXPECT_TRUE(items.count(387) && items.at(387)) << "Установка даты актуальности";
        EXPECT_TRUE(items.count(377) && items.at(377)) << "Диагностика данных";
        // The rights window opens on a filled tree.
        EXPECT_TRUE(start->pageModeRightsItem->enabled());
        start->pageModeRightsItem->click();
        EXPECT_TRUE(ui::app().findForm("frmMakeUser"));
        EXPECT_TRUE(start->pageModeMainMenuSetupItem->enabled());
        // Alt+X of "Регистрация" asks for a login in page mode too.
        int logins = 0;
        const LoginDialogRunner admin = SetLoginDialog([&](TUser& u) {
            ++logins;
            u.CheckLogin("ADMIN", "админ");
        });
        start->pressKey(ui::KeyCode('X'), ui::shift::Alt);
        SetLoginDialog(admin);
        EXPECT_EQ(logins, 1);
        EXPECT_TRUE(start->User.IsLogged);
    }
    SetLoginDialog([](TUser& u) { u.CheckLogin("ANNA", "пароль"); });
    {
        MainStart start(home(), {}, TRunMode::Desktop);
        ASSERT_TRUE(start->User.IsLogged);
        const std::map<int, bool> items = pageItems(*start.form.get());
        EXPECT_TRUE(items.count(385) && items.at(385));
        EXPECT_TRUE(!items.count(387) || !items.at(387));
        EXPECT_FALSE(start->pageModeRightsItem->enabled());
        // The pages were written once.
        EXPECT_EQ(
            SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM USERSSHEETSETTING WHERE Name = 'Настройка'").asInt64(),
            1);
    }
    SetLoginDialog(previousLogin);
}

// With one goods menu per object of accounting, the menus stand after
// "Документы" and "Товары" in the order of the objects, not at the end of
// the bar.
TEST_F(MainFormTest, GoodsMenusPerObjectStandAtTheirPlaces) {
    serviceAccount("SERVICE", "ночь");
    {
        MainStart start(home());
        for (const char* sql :
             {"UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = 'ИНТЕРФЕЙС' AND VarName = 'USEANYMENUSET'",
              "INSERT INTO Type_oper (Id, Code, Name, Status, Has_row) VALUES (41, '41', 'Склад А', 0, 1)",
              "INSERT INTO Type_oper (Id, Code, Name, Status, Has_row) VALUES (42, '42', 'Склад Б', 0, 1)",
              "INSERT INTO Moves (Id, Name, Status, IdTypeSection, IdRights, Nomer) VALUES (1, 'Приход', 0, 41, 150, 1)",
              "INSERT INTO Moves (Id, Name, Status, IdTypeSection, IdRights, Nomer) VALUES (2, 'Расход', 0, 42, 151, 2)",
              "UPDATE Setting SET DateActual = '01.01.2024', DateFiltrDoc = '01.01.2024', MinDate = '01.01.2023'"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        start->csCommonSetting.ReadBool("РЕЕСТРЫ_ДОКУМЕНТОВ", "IsManyTovarMenu", false,
                                        "Разделять меню 'Товары' по объектам учета");
        ASSERT_TRUE(start->csCommonSetting.WriteValue("РЕЕСТРЫ_ДОКУМЕНТОВ", "IsManyTovarMenu", "Да",
                                                      "Разделять меню 'Товары' по объектам учета"));
    }
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
    MainStart start(home(), {}, TRunMode::Desktop);
    SetLoginDialog(previousLogin);
    ASSERT_TRUE(start->User.IsLogged);
    std::vector<std::string> tops;
    for (ui::MenuItem* top : start->mainMenu->items().items()) tops.push_back(top->caption());
    ASSERT_GE(tops.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(tops.begin(), tops.begin() + 5),
              (std::vector<std::string>{"Документы", "Товары", "Склад А", "Склад Б", "Бухгалтерия"}));
    EXPECT_FALSE(start->goodsMenu->visible());

    // Ctrl+W lists the open windows, the main window first; the chosen one
    // comes to the front.
    auto* other = ui::app().createForm<ui::Form>("frmOther");
    other->setCaption("Реестр приходов");
    other->show();
    start->show();
    ASSERT_EQ(ui::app().activeForm(), start.form.get());
    std::vector<std::string> listed;
    ui::app()
        .responder()
        .whenShown("frmOpenWindow")
        .action([&](ui::Form& f) {
            EXPECT_EQ(ui::helpContext(f), 15);
            listed = static_cast<TfrmOpenWindow&>(f).lst->items();
        })
        .key(ui::vk::Down)
        .key(ui::vk::Return);
    EXPECT_TRUE(static_cast<ui::Form*>(start.form.get())->isShortCut('W', ui::shift::Ctrl));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1], "Реестр приходов");
    EXPECT_EQ(ui::app().activeForm(), other);
    other->free();
}

// An object of accounting or a kind of movement saved while the program runs
// reaches the menus at once (the trade core's hook): in the classic menus as
// items of "Документы" and "Товары", in page-menu mode as items of the pages
// of those names, added once.
TEST_F(MainFormTest, ANewRegisterReachesTheMenusWithoutARestart) {
    serviceAccount("SERVICE", "ночь");
    for (const bool pageMode : {false, true}) {
        SCOPED_TRACE(pageMode ? "page menu" : "classic menus");
        {
            MainStart start(home());
            ASSERT_TRUE(CommonQuery(MainConnectionName,
                                    std::string("UPDATE CommonSetting SET VarValue = '") + (pageMode ? "Да" : "Нет") +
                                        "' WHERE Section = 'ИНТЕРФЕЙС' AND VarName = 'USEANYMENUSET'"));
            ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM Moves WHERE Id = 61"));
            ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM Type_oper WHERE Id = 51"));
        }
        const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
        MainStart start(home(), {}, TRunMode::Desktop);
        SetLoginDialog(previousLogin);
        ASSERT_TRUE(start->User.IsLogged);
        ASSERT_EQ(start->PageMenuBuilt, pageMode);
        start->User.Rights.SetText("1=,160,\r\n2=,250,\r\n");
        EXPECT_FALSE(start->findMenuItem("Doc_250"));

        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO Type_oper (Id, Code, Name, Status, Has_row, ShowInReestr, IdRights, Nomer) "
                                "VALUES (51, '51', 'Магазин', 0, 1, 1, 250, 1)"));
        NotifyRegistersChanged(51, 0);
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, Nomer) "
                                "VALUES (61, 'Приход товара', '+', 0, 51, 160, 1)"));
        ui::Watch<TcsPageMenu> before(MainPageMenu(*start.form));
        NotifyRegistersChanged(0, 61);
        NotifyRegistersChanged(0, 61);

        if (!pageMode) {
            ui::MenuItem* doc = start->findMenuItem("Doc_250");
            ui::MenuItem* goods = start->findMenuItem("Tovar_160");
            ASSERT_TRUE(doc && goods);
            EXPECT_EQ(doc->caption(), "Магазин");
            EXPECT_EQ(goods->caption(), "Приход товара");
            EXPECT_TRUE(doc->enabled() && goods->enabled());
            continue;
        }
        EXPECT_FALSE(before.get());
        EXPECT_TRUE(MainPageMenu(*start.form));
        std::map<std::string, std::vector<TSheetMenuItem>> pages;
        TReadQuery q;
        q.SetSQLConnection(&start->RADerovi);
        q.SetSQL("SELECT Name, SheetMenu FROM USERSSHEETSETTING");
        const TSelectedRows rows = q.OpenRows();
        for (size_t i = 0; i < rows.Rows.size(); ++i)
            for (const TSheetMenuSection& section : ParseSheetMenu(rows.Field(i, "SheetMenu").asString()))
                for (const TSheetMenuItem& item : section.Items)
                    if (item.Code == 250 || item.Code == 160) pages[rows.Field(i, "Name").asString()].push_back(item);
        EXPECT_EQ(pages["Документы"], (std::vector<TSheetMenuItem>{{"Магазин", "", 250}}));
        EXPECT_EQ(pages["Товары"], (std::vector<TSheetMenuItem>{{"Приход товара", "", 160}}));
        EXPECT_EQ(pages.size(), 2u);
    }
}

// Registers made without naming them (the rights tree made again, rights
// given to several marked kinds of movement at once) reach the page menu
// too: its pages "Документы" and "Товары" show them, made when missing, and
// so does the page of a family of sections that a module's data define.
TEST_F(MainFormTest, RegistersMadeWithoutTheirIdsReachThePageMenu) {
    serviceAccount("SERVICE", "ночь");
    {
        MainStart start(home());
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Да' WHERE Section = "
                                                    "'ИНТЕРФЕЙС' AND VarName = 'USEANYMENUSET'"));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM Moves WHERE Id = 62"));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM Type_oper WHERE Id = 52"));
    }
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
    MainStart start(home(), {}, TRunMode::Desktop);
    SetLoginDialog(previousLogin);
    ASSERT_TRUE(start->User.IsLogged);
    ASSERT_TRUE(start->PageMenuBuilt);
    start->User.Rights.SetText("1=,161,\r\n2=,251,\r\n6002=,6002001,\r\n");
    // A section a module's data define (a kind of picking orders, while the
    // warehouse logistics is on) joins its family's page.
    ASSERT_TRUE(MainShop);
    MainShop->UseStoreHouse = true;
    for (const char* sql : {"INSERT INTO Type_oper (Id, Code, Name, Status, Has_row, ShowInReestr, IdRights, Nomer) "
                            "VALUES (52, '52', 'Склад', 0, 1, 1, 251, 1)",
                            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, Nomer) VALUES "
                            "(62, 'Приход на склад', '+', 0, 52, 161, 1)",
                            "INSERT INTO TreeTask (Id, Parent, TypeOper, Name, IsMenuItem, Id1) VALUES (6002001, 6002, "
                            "6002001, 'Распоряжения на сборку товара. Сборка', 1, 1)"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    NotifyRegistersChanged(0, 0);
    NotifyRegistersChanged(0, 0);
    // The page menu on the main window: each page's items, enabled ones only.
    std::map<std::string, std::vector<std::string>> shown;
    for (ui::TabSheet* p : start->menuPages->pages()) {
        auto* page = dynamic_cast<TcsTabSheet*>(p);
        if (!page || !page->tabVisible()) continue;
        for (ui::ToolButton* section : page->Sections())
            if (ui::PopupMenu* m = section->dropdownMenu())
                for (ui::MenuItem* item : m->items().items())
                    if (item->enabled()) shown[page->caption()].push_back(item->caption());
    }
    EXPECT_EQ(shown["Документы"], std::vector<std::string>{"Склад"});
    EXPECT_EQ(shown["Товары"], std::vector<std::string>{"Приход на склад"});
    EXPECT_EQ(shown["Складская логистика"], std::vector<std::string>{"Распоряжения на сборку товара. Сборка"});
    MainShop->UseStoreHouse = false;
}

// Another workstation holds the pages (a first start of its own writing its
// pages, a designer saving): this start and a register saved meanwhile
// leave the pages to it and go on; once it has committed, the first pages
// are not written again and the register joins the pages it saved.
TEST_F(MainFormTest, PagesAnotherWorkstationHoldsAreLeftToItAtAStartAndForANewRegister) {
    serviceAccount("SERVICE", "ночь");
    TqxSqlConnection ws2("WS2");
    {
        MainStart start(home());
        ws2.Params = start->RADerovi.Params;
        for (const char* sql : {"UPDATE CommonSetting SET VarValue = 'Да' WHERE Section = 'ИНТЕРФЕЙС' AND VarName = "
                                "'USEANYMENUSET'",
                                "DELETE FROM USERSSHEETSETTING", "DELETE FROM Type_oper WHERE Id = 53"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    ws2.Open();
    auto pages = [] {
        std::map<std::string, std::string> out;
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Name, SheetMenu FROM USERSSHEETSETTING");
        for (size_t i = 0; i < r.Rows.size(); ++i) out[r.Field(i, "Name").asString()] = r.Field(i, "SheetMenu").asString();
        return out;
    };
    auto holdAndWrite = [&](const std::string& Menu) {
        ws2.StartGlobalTransaction();
        ClaimSheets("WS2");
        ExecStatement("WS2", "DELETE FROM USERSSHEETSETTING");
        ExecStatement("WS2", "INSERT INTO USERSSHEETSETTING (Id, Nomer, Name, SheetMenu) VALUES (900, 1, 'Документы', :M)",
                      {{"M", qx::db::Value(Menu)}});
    };
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
    // Its first start writes its pages while this one starts.
    holdAndWrite("Документы=Свои,391;\r\n");
    {
        MainStart start(home(), {}, TRunMode::Desktop);
        ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
        ASSERT_TRUE(start->User.IsLogged);
        ws2.CommitGlobalTransaction();
        EXPECT_EQ(pages(), (std::map<std::string, std::string>{{"Документы", "Документы=Свои,391;\r\n"}}));
    }
    {
        MainStart start(home(), {}, TRunMode::Desktop);
        ASSERT_TRUE(start->User.IsLogged);
        EXPECT_EQ(pages().size(), 1u) << "the first pages are written once";
        // A designer there saves while a new register comes here.
        holdAndWrite("Документы=Чужие,391;\r\n");
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO Type_oper (Id, Code, Name, Status, Has_row, ShowInReestr, IdRights, Nomer) "
                                "VALUES (53, '53', 'Магазин', 0, 1, 1, 253, 1)"));
        NotifyRegistersChanged(53, 0);
        ws2.CommitGlobalTransaction();
        EXPECT_EQ(pages(), (std::map<std::string, std::string>{{"Документы", "Документы=Чужие,391;\r\n"}}));
        // The next change puts it on the page as the designer saved it.
        NotifyRegistersChanged(53, 0);
        const std::vector<TSheetMenuSection> sections = ParseSheetMenu(pages()["Документы"]);
        ASSERT_EQ(sections.size(), 1u) << pages()["Документы"];
        EXPECT_EQ(sections[0].Items, (std::vector<TSheetMenuItem>{{"Чужие", "", 391}, {"Магазин", "", 253}}));
    }
    SetLoginDialog(previousLogin);
}

// The price-change orders have their item under "Товары" while they are in
// use, and it opens their register; while they are not, the item is hidden.
TEST_F(MainFormTest, ThePriceChangeOrdersHaveTheirItemWhileTheyAreInUse) {
    serviceAccount("SERVICE", "ночь");
    // The program installs every module's windows at its start; here only
    // the prices module's are needed.
    const qx::modules::Module* prices = qx::modules::FindModule("prices");
    ASSERT_TRUE(prices);
    for (const qx::modules::WindowHook& w : prices->WindowHooks) w.Install();
    for (const bool used : {true, false}) {
        SCOPED_TRACE(used ? "in use" : "not in use");
        {
            MainStart start(home());
            ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = "
                                                        "'ИНТЕРФЕЙС' AND VarName = 'USEANYMENUSET'"));
            ASSERT_TRUE(CommonQuery(MainConnectionName,
                                    std::string("UPDATE OR INSERT INTO CommonSetting (Id, Section, VarName, VarType, "
                                                "VarValue) VALUES (GEN_ID(CommonSetting, 1), 'ПРАЙС', 'UseDocPrice', "
                                                "1, '") +
                                        (used ? "Да" : "Нет") + "') MATCHING (Section, VarName)"));
        }
        const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
        MainStart start(home(), {}, TRunMode::Desktop);
        SetLoginDialog(previousLogin);
        ASSERT_TRUE(start->User.IsLogged);
        start->User.Rights.SetText("3=,315,\r\n315=,1,2,3,\r\n");
        start->MakeMenuForUser();
        ui::MenuItem* item = start->findMenuItem("itemDocPrice");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->caption(), "Распоряжение на изменение цен");
        EXPECT_EQ(item->visible(), used);
        if (!used) continue;
        EXPECT_TRUE(item->enabled());
        std::vector<std::string> boxes;
        const MessageHandler previous = SetMessageHandler([&](const MessageRequest& R) {
            boxes.push_back(R.text);
            return 1;
        });
        item->click();
        SetMessageHandler(previous);
        EXPECT_EQ(boxes, std::vector<std::string>{});
        bool opened = false;
        for (ui::Form* f : ui::app().forms())
            if (f->className() == "TfrmDocPriceReestr" && f->visible()) opened = true;
        EXPECT_TRUE(opened);
    }
}

// The regrading register's item carries the name the enterprise gives the
// register, the caption of its window as well.
TEST_F(MainFormTest, TheRegradingItemIsNamedByTheRegistersSetting) {
    serviceAccount("SERVICE", "ночь");
    {
        MainStart start(home());
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = "
                                                    "'ИНТЕРФЕЙС' AND VarName = 'USEANYMENUSET'"));
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "UPDATE OR INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES "
                                "(GEN_ID(CommonSetting, 1), 'ПЕРЕСОРТИЦА', 'ReestrName', 0, 'Пересорт склада') "
                                "MATCHING (Section, VarName)"));
    }
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
    MainStart start(home(), {}, TRunMode::Desktop);
    SetLoginDialog(previousLogin);
    ASSERT_TRUE(start->User.IsLogged);
    start->MakeMenuForUser();
    ui::MenuItem* item = start->findMenuItem("itemResortDoc");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->caption(), "Пересорт склада");
}

// A user-defined table given a section by the rights tree gets its item
// under "Справочники" as soon as the menus are made again (the rebuild of
// the tree does that), enabled by the user's right on its section; a table
// whose section goes away loses its item.
TEST_F(MainFormTest, AUserTableWithASectionReachesTheReferencesMenuWithoutARestart) {
    serviceAccount("SERVICE", "ночь");
    {
        MainStart start(home());
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = "
                                                    "'ИНТЕРФЕЙС' AND VarName = 'USEANYMENUSET'"));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM TreeTask WHERE TypeOper > 36500 AND TypeOper < 36900"));
    }
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
    MainStart start(home(), {}, TRunMode::Desktop);
    SetLoginDialog(previousLogin);
    ASSERT_TRUE(start->User.IsLogged);
    start->User.Rights.SetText("3=,36512,\r\n");
    EXPECT_FALSE(start->findMenuItem("ANYSPR_36512"));

    for (const char* sql : {"INSERT INTO TreeTask (Id, Parent, TypeOper, Name, IsMenuItem, Id1) VALUES (36512, 88, "
                            "36512, 'ККМ. Виды оплат для ККМ', 1, 7)",
                            "INSERT INTO TreeTask (Id, Parent, TypeOper, Name, IsMenuItem, Id1) VALUES (36513, 88, "
                            "36513, 'Список конфигураций меню', 1, 8)"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    NotifyRegistersChanged(0, 0);
    NotifyRegistersChanged(0, 0);
    ui::MenuItem* pays = start->findMenuItem("ANYSPR_36512");
    ui::MenuItem* configs = start->findMenuItem("ANYSPR_36513");
    ASSERT_TRUE(pays && configs);
    EXPECT_EQ(pays->caption(), "ККМ. Виды оплат для ККМ");
    EXPECT_EQ(pays->parentItem(), start->referencesMenu);
    EXPECT_TRUE(pays->enabled());
    EXPECT_FALSE(configs->enabled());
    int items = 0;
    for (ui::MenuItem* i : start->referencesMenu->items()) items += i->name().rfind("ANYSPR_", 0) == 0;
    EXPECT_EQ(items, 2);

    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM TreeTask WHERE Id = 36513"));
    NotifyRegistersChanged(0, 0);
    EXPECT_TRUE(start->findMenuItem("ANYSPR_36512"));
    EXPECT_FALSE(start->findMenuItem("ANYSPR_36513"));
}

// A goods menu item goes to the goods register of its kind of movement,
// whatever range its rights code lies in. The register window itself is the
// documents subsystem's, not linked here: reaching it says so.
TEST_F(MainFormTest, AGoodsMenuItemOpensTheRegisterOfItsKindOfMovement) {
    serviceAccount("SERVICE", "ночь");
    {
        MainStart start(home());
        for (const char* sql :
             {"UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = 'ИНТЕРФЕЙС' AND VarName = 'USEANYMENUSET'",
              "INSERT INTO Type_oper (Id, Code, Name, Status, Has_row) VALUES (41, '41', 'Склад А', 0, 1)",
              "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, Nomer) VALUES (1, 'Приход', "
              "'+', 0, 41, 150, 1)",
              "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, Nomer) VALUES (2, 'Расход', "
              "'-', 0, 41, 10101, 2)",
              "UPDATE Setting SET DateActual = '01.01.2024', DateFiltrDoc = '01.01.2024', MinDate = '01.01.2023'"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
    MainStart start(home(), {}, TRunMode::Desktop);
    SetLoginDialog(previousLogin);
    ASSERT_TRUE(start->User.IsLogged);
    start->User.Rights.SetText("1=,150,10101,\r\n");
    const struct {
        const char* item;
        const char* caption;
    } cases[] = {{"Tovar_150", "Приход"}, {"Tovar_10101", "Расход"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ui::MenuItem* item = start->findMenuItem(c.item);
        ASSERT_TRUE(item);
        boxes.clear();
        item->OnClick(item);
        EXPECT_EQ(boxes, std::vector<std::string>{"Раздел <" + std::string(c.caption) +
                                                  "> в этой версии программы не подключен"});
    }
}

// F1 in the main window of a new enterprise opens its own topic with a text,
// and a window whose topic has none shows the template's.
TEST_F(MainFormTest, F1InTheMainWindowOfANewEnterpriseShowsItsTopic) {
    serviceAccount("SERVICE", "ночь");
    MainStart start(home(), {}, TRunMode::Desktop);
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    start->pressKey(ui::vk::F1);
    TfrmHelp* help = start->csHelp.HelpForm.get();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->caption(), "Справочная служба: Кваксел");
    EXPECT_NE(help->redtSystem->text().find("Главное окно программы"), std::string::npos);
    // Help items without work of their own are not offered.
    for (ui::MenuItem* i : {start->remoteAssistantItem, start->askDevelopersItem}) EXPECT_FALSE(i->visible());
    EXPECT_FALSE(start->pageModeRemoteAssistantButton->visible());
    EXPECT_FALSE(start->pageModeAskDevelopersButton->visible());
    start->csHelp.SetTopicId(305);
    EXPECT_TRUE(start->csHelp.FromTemplate);
    EXPECT_NE(help->redtSystem->text().find("Описание этого раздела еще не составлено"), std::string::npos);
}

// The settings editor of the menu and of section 381: after a save the
// system objects are built again, so the new value takes effect at once;
// after a look without a save nothing is rebuilt.
TEST_F(MainFormTest, SavedCommonSettingsTakeEffectAtOnce) {
    serviceAccount("SERVICE", "ночь");
    {
        MainStart start(home());
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET UserRight = '3=,381,385,4051,' WHERE Id = 77"));
        // The salary section's group, which its installer makes.
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO SettingGroup (Id, Name) VALUES (4321, 'Управление персоналом')"));
    }
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
    MainStart start(home(), {}, TRunMode::Desktop);
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    EXPECT_FALSE(YesByDefault);

    struct Case {
        std::function<void()> open;
        int group;
        bool save;
    };
    const Case cases[] = {
        {[&] { start->RunProcessByIdRights(nullptr, 381, ""); }, 10, false},
        // The salary settings: the editor limited to the salary group.
        {[&] { start->RunProcessByIdRights(nullptr, 4051, ""); }, 4321, false},
        {[&] { start->commonSettingsItem->click(); }, 0, true},
    };
    for (const Case& c : cases) {
        int shownGroup = -1;
        const SettingsEditorWindow previousEditor =
            SetSettingsEditorWindow([&](TcsCommonSetting& store, const std::string&, int group, const std::string&) {
                shownGroup = group;
                if (!c.save) return;
                TSettingRecord row;
                row.Section = "ИНТЕРФЕЙС";
                row.VarName = "YESBYDEFAULT";
                row.VarNote = "В диалогах типа <ДА - НЕТ> по умолчанию: ДА";
                row.VarValue = "Да";
                store.SaveSettingRecord(row, false);
            });
        start->StartProtocol.clear();
        c.open();
        SetSettingsEditorWindow(previousEditor);
        EXPECT_EQ(shownGroup, c.group);
        EXPECT_EQ(contains(start->StartProtocol, "Инициализация компонентов: Предприятие"), c.save) << c.group;
        EXPECT_EQ(YesByDefault, c.save) << c.group;
    }
    EXPECT_TRUE(MainShop);
    EXPECT_TRUE(start->User.IsLogged);
    SetLoginDialog(previousLogin);
    YesByDefault = false;
}

// A script or a report formula opens a section as its menu item would, with
// the same rights check and refusal.
TEST_F(MainFormTest, ARequestOpensASectionAsItsMenuItemWould) {
    serviceAccount("SERVICE", "ночь");
    {
        MainStart start(home());
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET UserRight = '3=,381,' WHERE Id = 77"));
    }
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
    MainStart start(home(), {}, TRunMode::Desktop);
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    int shownGroup = -1;
    const SettingsEditorWindow previousEditor = SetSettingsEditorWindow(
        [&](TcsCommonSetting&, const std::string&, int group, const std::string&) { shownGroup = group; });
    boxes.clear();
    std::vector<::Variant> args{::Variant(381), ::Variant(0), ::Variant(0)};
    EXPECT_TRUE(qx::report::CallReportFunction("RUNPROCESSBYIDRIGHTS", args).toBool());
    EXPECT_EQ(shownGroup, 10);
    EXPECT_TRUE(boxes.empty());
    args = {::Variant(379), ::Variant(0), ::Variant(0)};
    qx::report::CallReportFunction("RUNPROCESSBYIDRIGHTS", args);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Проверьте свои права на работу в разделе: ", 0), 0u) << boxes[0];
    SetSettingsEditorWindow(previousEditor);
    SetLoginDialog(previousLogin);
}

TEST(PriceFormulaSettings, TheSectionNamesTheGroupWhosePriceVariablesAreOffered) {
    struct Case {
        const char* section;
        const char* name;
        int idShop;
    } cases[] = {
        {"ПРАЙС_IDSHOP12_3", "Formula", 12}, {"прайс_idshop7", "FORMULA", 7}, {"ПРАЙС", "FORMULA", 0},
        {"ПРАЙС_IDSHOPX", "FORMULA", 0},     {"ПРАЙС_1", "FORMULA", 0},      {"ПРАЙС_1", "NAME", -1},
        {"ИНТЕРФЕЙС", "FORMULA", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PriceFormulaIdShop(c.section, c.name), c.idShop) << c.section;
}

// The formula editor of a price formula setting offers the goods columns
// (with the user's own goods fields), the price columns and the rates.
TEST_F(MainFormTest, APriceFormulaSettingOffersThePriceVariables) {
    MainStart start(home());
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO DefineSprFields (Id, TableName, FieldName, FieldNote, Status) "
                                        "VALUES (900, 'LABEL', 'Сорт', 'Сорт товара', 0)"));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO CurrencyList (Id, Code, Name) VALUES (901, 'USD', 'Доллар')"));
    FormulaVariablesList() = {"X;Y;Z"};
    ASSERT_TRUE(start->csCommonSetting.OnFillFormulaVariables);
    start->csCommonSetting.OnFillFormulaVariables("ПРАЙС_IDSHOP1", "Formula");
    const std::vector<std::string>& v = FormulaVariablesList();
    EXPECT_FALSE(contains(v, "X;Y;Z"));
    ASSERT_FALSE(MainShop->GetPriceColumnName(1).empty());  // group 1's price list was read
    for (const std::string& line : std::vector<std::string>{
             "LABEL.ID;Номенклатурный справочник;ID номенклатуры", "LABEL.СОРТ;Номенклатурный справочник;Сорт товара",
             "LabelCena.CenaPrice1;Прайс;" + MainShop->GetPriceColumnName(1), "LabelCena.Cena_R;Прайс;Учетная цена",
             "Curs(901);Курсы валют;Курс валюты: Доллар"})
        EXPECT_TRUE(contains(v, line)) << line;
    FormulaVariablesList().clear();
}

TEST_F(MainFormTest, TheCloseWritesItsStepsToTheShutdownLog) {
    fs::create_directories(home());
    qx::os::IniFile(home() / "Setting.ini").WriteString("PROTOKOLS", "WRITEDESTROYLOG", "1");
    const std::string file = serviceAccount("SERVICE", "ночь-2024");
    MainStart start(home(), file);
    ASSERT_TRUE(start->User.IsLogged);
    const std::string logFile = start->DestroyLog.FileName;
    const int connection = start->User.IdUserConnection;
    start.close();
    EXPECT_EQ(MainShop, nullptr);

    std::vector<std::string> texts;
    std::ifstream in(logFile);
    const std::regex stamp(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d:\d{3} (.*)$)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, stamp)) << line;
        texts.push_back(m[1]);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"TfrmMain.FormClose", "User.WriteProfile", "User.LogOut",
                                               "DestroyAllForms", "DeletePrivateDir", "FcsHelp.Free", "IniFile.Free",
                                               "S_Rights.Free", "S_Window.Free", "MainShop.ShopLabel.Free",
                                               "MainShop.MainDatabase.CloseDataSets", "FreeAndNil(MainShop)",
                                               "FormLayout1.SaveLayout"}));
    // The logout closed the connection log's row.
    MainStart again(home());
    EXPECT_FALSE(SelectOneValue(MainConnectionName, "SELECT DateEnd FROM UserConnection WHERE Id = :Id",
                                {{"Id", qx::db::Value(connection)}})
                     .isNull());
}

// The document row card, kept between uses, goes with the other kept windows
// when the program closes.
// "Установка даты актуальности" from the menu: OK stores the three dates
// and the minimum viewing date, logs the dates it replaced and gives them
// to the trade object; Cancel changes and logs nothing.
TEST_F(MainFormTest, TheDateOfActualityDialogStoresOnOkAndNothingOnCancel) {
    serviceAccount("SERVICE", "ночь");
    {
        MainStart start(home());
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET UserRight = '3=,387,' WHERE Id = 77"));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = 'ИНТЕРФЕЙС' "
                                                    "AND VarName = 'USEANYMENUSET'"));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Setting SET DateActual = '01.01.2024', MinDate = '01.01.2023', "
                                                    "DateFiltrDoc = '01.01.2024'"));
    }
    const LoginDialogRunner previousLogin = SetLoginDialog([](TUser& u) { u.CheckLogin("SERVICE", "ночь"); });
    MainStart start(home(), {}, TRunMode::Desktop);
    ASSERT_EQ(start->StartResult, TStartResult::Started) << start->FailureText;
    ui::MenuItem* item = start->findMenuItem("itemSetDateActual");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->enabled());
    const auto dates = [] {
        return SelectOneValue(MainConnectionName, "SELECT CAST(DateActual AS VARCHAR(12)) || ' ' || CAST(MinDate AS "
                                                  "VARCHAR(12)) || ' ' || CAST(DateFiltrDoc AS VARCHAR(12)) FROM Setting")
            .asString();
    };
    const auto logged = [] {
        return SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM DocAction WHERE IdReestr = 387").asInt64();
    };
    // Cancel after typing other dates.
    ui::app().setMode(ui::InteractionMode::Scripted);
    ui::app().responder().whenShown("frmSetDateActual").action([](ui::Form& f) {
        static_cast<TfrmSetDateActual&>(f).dtpDateActual->SetTextDate(TDateTime::fromDate(2024, 3, 1));
    }).result(ui::mr::Cancel);
    item->click();
    EXPECT_EQ(dates(), "01-JAN-2024 01-JAN-2023 01-JAN-2024");
    EXPECT_EQ(logged(), 0);
    // OK: stored, logged with the dates before, taken by the trade object.
    std::string shownActual, shownMin;
    ui::app().responder().whenShown("frmSetDateActual").action([&](ui::Form& f) {
        auto& d = static_cast<TfrmSetDateActual&>(f);
        EXPECT_EQ(ui::helpContext(d), 387);
        shownActual = FormatDateTime("dd.mm.yyyy", *d.dtpDateActual->TextDate().asDate());
        shownMin = FormatDateTime("dd.mm.yyyy", *d.dtpMinDate->TextDate().asDate());
        d.dtpDateActual->SetTextDate(TDateTime::fromDate(2024, 3, 1));
        d.dtpMinDate->SetTextDate(TDateTime::fromDate(2023, 6, 1));
        d.dtpDateFiltr->SetTextDate(TDateTime::fromDate(2024, 2, 1));
        d.edtMinDateDocView->SetDate(TDateTime::fromDate(2022, 5, 4));
    }).key(ui::vk::Return);
    item->click();
    EXPECT_EQ(shownActual, "01.01.2024");
    EXPECT_EQ(shownMin, "01.01.2023");
    EXPECT_EQ(dates(), "01-MAR-2024 01-JUN-2023 01-FEB-2024");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT VarValue FROM CommonSetting WHERE Section = "
                                                 "'ОСНОВНАЯ_НАСТРОЙКА' AND VarName = 'MINDATEDOCVIEW'")
                  .asString(),
              "04.05.2022");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Prim FROM DocAction WHERE IdReestr = 387").asString(),
              "До редактирования: Дата актуальности: 01.01.2024Дата начала работы с программой: 01.01.2023");
    ASSERT_TRUE(MainShop);
    EXPECT_EQ(MainShop->DateActual, TDateTime::fromDate(2024, 3, 1));
    EXPECT_EQ(MainShop->MinDate, TDateTime::fromDate(2023, 6, 1));
    EXPECT_EQ(MainShop->MinDateDocView, TDateTime::fromDate(2022, 5, 4));
    SetLoginDialog(previousLogin);
}

TEST_F(MainFormTest, TheKeptRowCardIsFreedWithTheOtherKeptWindows) {
    fs::create_directories(home());
    qx::os::IniFile(home() / "Setting.ini").WriteString("PROTOKOLS", "WRITEDESTROYLOG", "1");
    const std::string file = serviceAccount("SERVICE", "ночь-2024");
    MainStart start(home(), file);
    ASSERT_TRUE(start->User.IsLogged);
    const std::string logFile = start->DestroyLog.FileName;
    qx::ui::Watch<qx::ui::Form> card(qx::ui::app().createForm<qx::ui::Form>("frmDocRowKart"));
    start.close();
    EXPECT_FALSE(card);
    std::ifstream in(logFile);
    bool logged = false;
    for (std::string line; std::getline(in, line);)
        if (line.find("FreeAndNil(frmDocRowKart);") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
}

TEST_F(MainFormTest, AnEnterpriseThatCannotBeOpenedEndsTheStartWithAFailure) {
    { MainStart start(home()); }
    fs::remove(home() / "Demo.fdb");
    MainStart start(home());
    EXPECT_EQ(start->StartResult, TStartResult::Failed);
    EXPECT_NE(start->FailureText.find("Demo"), std::string::npos);
    EXPECT_TRUE(contains(boxes, "Не найден файл базы данных"));
    EXPECT_TRUE(ui::app().terminated());
}

TEST_F(MainFormTest, AnUpgradeThatFailsEndsTheStartWithAFailure) {
    {
        MainStart start(home());
        ASSERT_EQ(start->StartResult, TStartResult::Started);
        // A view stands where the bank payment orders should be.
        qx::db::executeSql(start->RADerovi.Attachment(), "DROP TABLE PLATBANK");
        qx::db::executeSql(start->RADerovi.Attachment(), "CREATE VIEW PLATBANK (Id) AS SELECT 1 FROM rdb$database");
    }
    MainStart start(home());
    EXPECT_EQ(start->StartResult, TStartResult::Failed);
    EXPECT_NE(start->FailureText.find("PLATBANK"), std::string::npos) << start->FailureText;
    EXPECT_EQ(MainShop, nullptr);
}

} // namespace
