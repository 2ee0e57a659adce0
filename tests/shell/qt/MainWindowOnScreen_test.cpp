// The main window on screen: the program's start-up run through the Qt
// presenter (offscreen platform) up to the main window with its menu bar,
// and a picture of it saved.

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "platform/ui/qt/QtPresenter.h"
#include "shell/MainForm.h"
#include "shell/UserPassword.h"
#include "support/QtTestEnvironment.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QWidget>

#include <filesystem>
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

TEST(MainWindowOnScreen, TheStartEndsInTheMainWindowWithItsMenuBar) {
    qx::test::TempDir dir("quaxel-main-screen");
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    const fs::path home = dir / "home";
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    {
        // The first start makes the demo, as the check run does: no dialog
        // (the dates of actuality are still empty) and nobody logs in.
        SetLoginDialog(nullptr);
        app().setMode(InteractionMode::Unattended);
        Watch<TfrmMain> first = startOnScreen(home, TRunMode::Check);
        ASSERT_EQ(first->StartResult, TStartResult::Started) << first->FailureText;
        ASSERT_TRUE(CommonQuery("RADerovi",
                                "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status) VALUES (5, 'ANNA', "
                                "'Анна Петрова', :H, 0)",
                                {{"H", qx::db::Value(HashUserPassword("пароль", 2000))}}));
        ASSERT_TRUE(CommonQuery("RADerovi", "UPDATE Setting SET DateActual = '01.01.2024', DateFiltrDoc = '01.01.2024', "
                                            "MinDate = '01.01.2023'"));
        // The fixed menu bar (the page menu has its own test).
        ASSERT_TRUE(CommonQuery("RADerovi", "UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = 'ИНТЕРФЕЙС' "
                                            "AND VarName = 'USEANYMENUSET'"));
        first->close();
        if (TfrmMain* f = first.get()) f->free();
    }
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

} // namespace
