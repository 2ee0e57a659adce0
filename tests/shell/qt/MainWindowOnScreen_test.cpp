// The main window on screen: the program's start-up run through the Qt
// presenter (offscreen platform) up to the main window with its menu bar,
// and a picture of it saved.

#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "platform/ui/qt/QtPresenter.h"
#include "shell/MainForm.h"
#include "shell/MainPageMenu.h"
#include "users/UserAdmin.h"
#include "shell/PageMenu.h"
#include "users/UserPassword.h"
#include "support/QtTestEnvironment.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace qx::ui;

namespace {

// Runs the start-up of a main window on screen in the home.
Watch<TfrmMain> startOnScreen(const fs::path& home, TRunMode mode = TRunMode::Desktop) {
    HomeDir = home.string();
    Watch<TfrmMain> form(app().createForm<TfrmMain>("frmMain"));
    form->RunMode = mode;
    app().setMainForm(form.get());
    form->show();
    QApplication::processEvents();
    return form;
}

// The first start makes the demo, as the check run does: no dialog (the
// dates of actuality are still empty) and nobody logs in. Then Anna
// ("ANNA", "пароль", with Rights when given) and the dates of actuality are
// stored, Extra adds what the test needs, and the window is closed.
void makeDemoWithAnnaRights(const fs::path& home, const char* Rights, const std::function<void()>& Extra) {
    SetLoginDialog(nullptr);
    app().setMode(InteractionMode::Unattended);
    Watch<TfrmMain> first = startOnScreen(home, TRunMode::Check);
    ASSERT_EQ(first->StartResult, TStartResult::Started) << first->FailureText;
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status, UserRight) VALUES (5, "
                            "'ANNA', 'Анна Петрова', :H, 0, :R)",
                            {{"H", qx::db::Value(HashUserPassword("пароль", 2000))},
                             {"R", Rights ? qx::db::Value(Rights) : qx::db::Value::null()}}));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Setting SET DateActual = '01.01.2024', DateFiltrDoc = '01.01.2024', "
                                        "MinDate = '01.01.2023'"));
    Extra();
    first->close();
    if (TfrmMain* f = first.get()) f->free();
}

TEST(MainWindowOnScreen, TheStartEndsInTheMainWindowWithItsMenuBar) {
    qx::test::TempDir dir("quaxel-main-screen");
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    const fs::path home = dir / "home";
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    makeDemoWithAnnaRights(home, nullptr, [] {
        // The fixed menu bar (the page menu has its own test).
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = 'ИНТЕРФЕЙС' "
                                            "AND VarName = 'USEANYMENUSET'"));
    });
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    app().reset();

    // The login dialog answers for Anna.
    SetLoginDialog([](TUser& user) { user.CheckLogin("ANNA", "пароль"); });
    Watch<TfrmMain> form = startOnScreen(home);
    SetLoginDialog(nullptr);
    ASSERT_EQ(form->StartResult, TStartResult::Started) << form->FailureText;
    ASSERT_TRUE(form->User.IsLogged);
    EXPECT_EQ(form->caption(), "Demo. Пользователь: Анна Петрова");
    // The splash window of the start-up is gone.
    EXPECT_EQ(app().findForm("frmSplash"), nullptr);
    EXPECT_TRUE(std::find(form->StartProtocol.begin(), form->StartProtocol.end(), "Инициализация меню операций") !=
                form->StartProtocol.end());

    QWidget* window = presenter->widgetOf(*form.get());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Demo. Пользователь: Анна Петрова");
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QStringList tops;
    for (QAction* a : bar->actions()) tops << a->text();
    // Anna has no rights: the bookkeeping menu, all of whose items need one,
    // is not shown.
    EXPECT_EQ(tops, (QStringList{"Документы", "Товары", "Картотека", "Формирование отчетов", "Справочники",
                                 "Настройка", "Вы&ход", "Помощь"}));

    form->setBounds(40, 40, 760, 120);
    QApplication::processEvents();
    const QPixmap picture = presenter->grab(*form.get());
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(QX_SCREENSHOT_DIR) + "/main-window.png")));

    form->close();
    EXPECT_TRUE(app().terminated());
    if (TfrmMain* f = form.get()) f->free();
    app().reset();
    presenter.reset();
    SetErrorLogNames("", "");
    SetErrorLogWriter({});
    unsetenv("XDG_CONFIG_HOME");
}

// Page-menu mode: the stored pages in both presentations; a click on a
// section's item and on a picture button reaches the section dispatcher.
TEST(PageMenuOnScreen, TheMainWindowShowsThePagesInBothModes) {
    qx::test::TempDir dir("quaxel-page-menu-screen");
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    const fs::path home = dir / "home";
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    makeDemoWithAnnaRights(home, "3=,305,\r\n", [] {
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO UsersSheetSetting (Id, Nomer, Name, SheetMenu, SheetCoolBar) VALUES (12, 1, "
                                "'Склад', :M, :C)",
                                {{"M", qx::db::Value("Ценники=Печать ценников,305;Ревизии,306;\r\n")},
                                 {"C", qx::db::Value("Панель=Ревизии,306,-1;Ценники,305,-1;\r\n")}}));
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = 'ИНТЕРФЕЙС' "
                                            "AND VarName = 'USETHEMEMENUSET'"));
    });
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    // Which presentation the next start uses (read at the start, so set
    // while a main window holds the connection).
    auto useTheme = [](const char* value) {
        return CommonQuery(MainConnectionName,
                           "UPDATE CommonSetting SET VarValue = :V WHERE Section = 'ИНТЕРФЕЙС' AND VarName = "
                           "'USETHEMEMENUSET'",
                           {{"V", qx::db::Value(value)}});
    };
    std::vector<int> opened;
    for (const char* theme : {"Нет", "Да"}) {
        app().reset();
        SetLoginDialog([](TUser& user) { user.CheckLogin("ANNA", "пароль"); });
        Watch<TfrmMain> form = startOnScreen(home);
        SetLoginDialog(nullptr);
        ASSERT_EQ(form->StartResult, TStartResult::Started) << form->FailureText;
        TcsPageMenu* menu = MainPageMenu(*form.get());
        ASSERT_TRUE(menu);
        if (std::string(theme) == "Нет") {
            // The designer's "Восст. дерево" runs the rebuild of the rights tree.
            int rebuilds = 0;
            const RightsTreeRebuild old = SetRightsTreeRebuild([&] { ++rebuilds; });
            menu->RebuildTreeTask();
            SetRightsTreeRebuild(old);
            EXPECT_EQ(rebuilds, 1);
        }
        EXPECT_EQ(menu->ThemeMode, std::string(theme) == "Да");

        auto* tabs = qobject_cast<QTabWidget*>(presenter->widgetOf(*form->menuPages));
        ASSERT_TRUE(tabs);
        EXPECT_TRUE(tabs->isVisible());
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
        EXPECT_EQ(captions, (QStringList{"Склад", "Сеанс"}));

        form->setBounds(40, 40, 760, 180);
        QApplication::processEvents();
        const QPixmap picture = presenter->grab(*form.get());
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(QString::fromStdString(std::string(QX_SCREENSHOT_DIR) + "/main-window-page-menu-" +
                                                        (std::string(theme) == "Да" ? "theme" : "toolbar") + ".png")));

        // The section's button drops its menu; its first item opens the
        // section (counted here instead of the price-tag window, after the
        // start has registered the modules' openers).
        const TSectionOpener saved = RegisterSectionOpener("itemCennicClick", [&](const TSectionRequest& r) {
            opened.push_back(r.Code);
        });
        auto* page = dynamic_cast<TcsTabSheet*>(form->menuPages->pages().at(0));
        ASSERT_TRUE(page);
        ToolButton* section = page->Sections().at(0);
        section->dropdownMenu()->showHook = [](PopupMenu& m, int, int) { m.items().items().at(0)->click(); };
        auto* sectionWidget = qobject_cast<QToolButton*>(presenter->widgetOf(*section));
        ASSERT_TRUE(sectionWidget);
        EXPECT_EQ(sectionWidget->text().toStdString(), "Ценники");
        sectionWidget->click();
        // The picture button of the same code; the one without the right is disabled.
        const auto buttons = page->Bands().at(0)->buttons();
        ASSERT_EQ(buttons.size(), 2u);
        auto* pictureWidget = qobject_cast<QToolButton*>(presenter->widgetOf(*buttons[0]));
        ASSERT_TRUE(pictureWidget);
        EXPECT_TRUE(pictureWidget->isEnabled());
        pictureWidget->click();
        EXPECT_FALSE(presenter->widgetOf(*buttons[1])->isEnabled());
        QApplication::processEvents();
        EXPECT_EQ(opened, (std::vector<int>{305, 305}));
        opened.clear();
        RegisterSectionOpener("itemCennicClick", saved);

        ASSERT_TRUE(useTheme("Да"));
        form->close();
        if (TfrmMain* f = form.get()) f->free();
    }
    app().reset();
    presenter.reset();
    SetErrorLogNames("", "");
    SetErrorLogWriter({});
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace

namespace {

// A saved common setting builds the business object and the menus again
// (InitShopComponent without the login): the page menu stays the main
// window's menu, with its captioned tabs, and no empty menu bar shows.
TEST(PageMenuOnScreen, ASavedSettingKeepsThePageMenuWhole) {
    qx::test::TempDir dir("quaxel-page-menu-resave");
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    const fs::path home = dir / "home";
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    makeDemoWithAnnaRights(home, "3=,305,385,\r\n", [] {});
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    app().reset();
    SetLoginDialog([](TUser& user) { user.CheckLogin("ANNA", "пароль"); });
    Watch<TfrmMain> form = startOnScreen(home);
    SetLoginDialog(nullptr);
    ASSERT_EQ(form->StartResult, TStartResult::Started) << form->FailureText;
    auto captions = [&] {
        QStringList out;
        if (auto* tabs = qobject_cast<QTabWidget*>(presenter->widgetOf(*form->menuPages)))
            for (int i = 0; i < tabs->count(); ++i) out << tabs->tabText(i);
        return out;
    };
    auto visibleMenus = [&] {
        QStringList out;
        QWidget* window = presenter->widgetOf(*form.get());
        if (auto* bar = window ? window->findChild<QMenuBar*>() : nullptr; bar && bar->isVisible())
            for (QAction* a : bar->actions())
                if (a->isVisible()) out << a->text();
        return out;
    };
    QApplication::processEvents();
    const QStringList before = captions();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(visibleMenus().isEmpty()) << visibleMenus().join(",").toStdString();
    form->InitShopComponent(false);
    QApplication::processEvents();
    EXPECT_EQ(captions(), before);
    EXPECT_TRUE(visibleMenus().isEmpty()) << visibleMenus().join(",").toStdString();
    auto* tabs = qobject_cast<QTabWidget*>(presenter->widgetOf(*form->menuPages));
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(tabs->isVisible());

    // After a new login the tabs keep their captions, and a click on a tab
    // shows its page and opens no window.
    SetLoginDialog([](TUser& user) { user.CheckLogin("ANNA", "пароль"); });
    form->itemRegistrClick(nullptr);
    SetLoginDialog(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(captions(), before);
    tabs = qobject_cast<QTabWidget*>(presenter->widgetOf(*form->menuPages));
    ASSERT_TRUE(tabs);
    ASSERT_GE(tabs->count(), 2);
    const size_t windows = app().forms().size();
    for (int i : {1, 0}) {
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QApplication::processEvents();
        EXPECT_EQ(tabs->currentIndex(), i);
        EXPECT_EQ(form->menuPages->activePageIndex(), i);
        EXPECT_EQ(app().forms().size(), windows) << "tab " << i;
    }

    form->close();
    if (TfrmMain* f = form.get()) f->free();
    app().reset();
    presenter.reset();
    SetErrorLogNames("", "");
    SetErrorLogWriter({});
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
