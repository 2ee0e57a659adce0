#include "core/data/csDialog.h"
#include "platform/os/Folders.h"
#include "platform/os/Version.h"
#include "platform/ui/Application.h"
#include "shell/EnterpriseSetup.h"
#include "shell/ProgramStart.h"
#include "shell/RightsWindows.h"
#include "shell/ScriptHost.h"
#include "shell/SmartCardAdmin.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/LoadLocalUserProfile.h"
#include "ui/base/MessageBoxForms.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/grids/FormLayout.h"

#ifdef QUAXEL_WITH_QT
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/qt/QtPresenter.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>
#endif

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

void printTerminal(std::FILE* to, const std::string& text) {
    std::fprintf(to, "%s\n", BoxTextWithLineFeeds(text).c_str());
    std::fflush(to);
}

void printDemoCreated(const TNewEnterprise& demo) {
    std::printf("quaxel: first start: the demo enterprise \"%s\" was created\n"
                "  configuration: %s\n"
                "  database: %s\n",
                demo.name.c_str(), demo.defineFile.c_str(), demo.database.c_str());
    std::fflush(stdout);
}

void printPrintQueue() {
    std::printf("print queue: %s\n", PrintQueueLock().Owned() ? "hosted by this instance" : "hosted by another instance");
    std::fflush(stdout);
}

#ifdef QUAXEL_WITH_QT
std::atomic<bool> gQuitRequested{false};

// SIGINT and SIGTERM must not land in a thread of the embedded database
// engine (an interrupted wait there can leave it spinning at detach). They
// are blocked before any thread starts, so every thread inherits the block,
// and one waiter takes them and asks the program to end; the normal close
// then detaches from the database.
void takeQuitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int sig = 0;
        sigwait(&set, &sig);
        gQuitRequested = true;
    }).detach();
}

// A request to end also closes the boxes that wait for an answer (also
// those of the start-up), as their close box would.
void endOnRequest() {
    if (!gQuitRequested) return;
    auto& app = qx::ui::app();
    for (qx::ui::Form* f : app.openForms())
        if (f->isModal() && f->modalResult() == qx::ui::mr::None) f->setModalResult(qx::ui::mr::Cancel);
    app.terminate();
    QApplication::quit();
}

// The main window until the shell's own one takes its place: the program's
// title, the enterprise and its database.
void showPlaceholderMainWindow(TProgramStart& start) {
    auto& app = qx::ui::app();
    startScriptHost(start.RADerovi.Params.database);
    auto* form = app.createForm<qx::ui::Form>("frmMain");
    form->setCaption("Кваксел: " + start.csSelectBase.BaseName);
    const qx::ui::ScreenInfo& screen = app.screen();
    form->setBounds((screen.width - 560) / 2, (screen.height - 120) / 2, 560, 120);
    // The main window keeps its place in the per-user folder, apart from
    // the enterprise's user folder (there is no user yet).
    auto* layout = form->make<TFormLayout>("FormLayout1");
    layout->ProfilePath = qx::os::appDataFolder() + "Quaxel/";
    std::error_code ignored;
    std::filesystem::create_directories(layout->ProfilePath, ignored);
    layout->SetLayoutName(form->name());
    const std::pair<const char*, std::string> lines[] = {
        {"lblEnterprise", "Предприятие: " + start.csSelectBase.BaseName},
        {"lblDatabase", "База данных: " + start.RADerovi.Params.database},
        {"lblVersion", "Версия сервера: " + start.RADerovi.Attachment().serverVersion()},
    };
    int top = 16;
    for (const auto& [name, text] : lines) {
        auto* label = form->add<qx::ui::Label>(name);
        label->setCaption(text);
        label->setBounds(16, top, 528, 20);
        top += 28;
    }
    app.setMainForm(form);
    form->show();
}

// The program on screen. The application and its windows exist before the
// start-up runs, so that every start-up error reaches the user in a box.
int runDesktop(int argc, char** argv, const std::string& home) {
    takeQuitSignals();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(ApplicationTitle));
    qx::ui::qt::QtPresenter presenter;
    auto& app = qx::ui::app();
    app.setMode(qx::ui::InteractionMode::Screen);
    LoadCommonBitmaps();
    InstallMessageBoxForms();
    InstallInfoMemoWindow();
    // The administrator's rights windows and smart-card administration.
    InstallRightsWindows();
    InstallSmartCardAdministration();
    try {
        ReadLocalUserProfile();
    } catch (...) {
        // A damaged look-and-feel profile never stops the start; defaults apply.
    }
    QTimer quitPoll;
    QObject::connect(&quitPoll, &QTimer::timeout, [] { endOnRequest(); });
    quitPoll.start(200);

    if (!CheckSingleInstance(home)) {
        printTerminal(stderr, std::string("quaxel: ") + kAlreadyRunningText);
        ShowMessage(kAlreadyRunningText);
        return 1;
    }
    InstallAppExceptionHandler();
    PrintQueueLock();
    if (PrintQueueLock().Owned()) printPrintQueue();

    {
        TProgramStart start(home);
        start.OnDemoCreated = [](const TNewEnterprise& demo) {
            printDemoCreated(demo);
            ShowInfo("Создано демонстрационное предприятие \"" + demo.name + "\".\rКонфигурация: " + demo.defineFile +
                     "\rБаза данных: " + demo.database);
        };
        const TStartResult result = start.Run();
        if (result == TStartResult::Failed) {
            printTerminal(stderr, "quaxel: " + start.FailureText);
            return 1;
        }
        if (result == TStartResult::Cancelled || gQuitRequested) return 0;

        showPlaceholderMainWindow(start);
        std::printf("quaxel: enterprise \"%s\" is open: %s\n", start.csSelectBase.BaseName.c_str(),
                    start.RADerovi.Params.database.c_str());
        std::fflush(stdout);
        // An instance without the print queue takes it over when its host ends.
        QTimer printQueueRetry;
        QObject::connect(&printQueueRetry, &QTimer::timeout, [] {
            if (PrintQueueLock().TryTakeOver()) printPrintQueue();
        });
        if (!PrintQueueLock().Owned()) printQueueRetry.start(TPrintQueueLock::RetryIntervalMs);
        app.run();
        if (auto* main = app.mainForm()) main->free();
    }
    try {
        SaveLocalUserProfile();
    } catch (...) {
        // The profile is a convenience; failing to save it never stops the exit.
    }
    return 0;
}
#endif

void printUsage() {
    std::printf(
        "Usage: quaxel [--version | --help | --check]\n"
        "       quaxel --add-enterprise NAME DATABASE [--user USER] [--password-stdin]\n"
        "       quaxel --create-enterprise NAME [DATABASE]\n"
        "  (no arguments)       start the program on screen\n"
        "  --version            print the program's version\n"
        "  --check              open the enterprise database without a window (on the first\n"
        "                       start: create the demo enterprise), print its state and exit;\n"
        "                       0 when all is well\n"
        "  --add-enterprise     add an enterprise over an existing database, or change the\n"
        "                       database of an existing one: a file path, or host:path and\n"
        "                       host/port:path for a Firebird server; --password-stdin reads\n"
        "                       the database password from the first line of standard input\n"
        "  --create-enterprise  add an enterprise with a new database file (default\n"
        "                       NAME.fdb in the home folder)\n"
        "The home folder is $QUAXEL_HOME, else the program's folder (a last folder named\n"
        "\"bin\" stepped over).\n");
}

// The start-up without a screen: every box is answered by its default and
// written to standard error.
int check(const std::string& home) {
    auto& app = qx::ui::app();
    app.setMode(qx::ui::InteractionMode::Unattended);
    app.setProtocol([](const std::string& line) { printTerminal(stderr, line); });
    InstallMessageBoxForms();
    InstallInfoMemoWindow();
    if (!CheckSingleInstance(home)) {
        ShowMessage(kAlreadyRunningText);
        return 1;
    }
    InstallAppExceptionHandler();
    PrintQueueLock();

    TProgramStart start(home);
    start.OnDemoCreated = printDemoCreated;
    const TStartResult result = start.Run();
    if (result == TStartResult::Cancelled) {
        printTerminal(stderr, "quaxel: no enterprise was chosen");
        return 1;
    }
    if (result == TStartResult::Failed) {
        printTerminal(stderr, "quaxel: " + start.FailureText);
        return 1;
    }
    qx::db::Attachment& att = start.RADerovi.Attachment();
    const bool created = start.CreatedDemo && start.CreatedDemo->databaseCreated;
    std::printf("home: %s\n", start.Home.c_str());
    std::printf("enterprise: %s (%s%s.%s)\n", start.csSelectBase.BaseName.c_str(), start.csSelectBase.Directory().c_str(),
                start.csSelectBase.BaseName.c_str(), start.csSelectBase.DefineBaseFileType.c_str());
    std::printf("database: %s%s\n", start.RADerovi.Params.database.c_str(), created ? " (created)" : "");
    std::printf("server version: %s\n", att.serverVersion().c_str());
    std::printf("SQL dialect: %d\n", att.databaseDialect());
    if (start.Upgrade.upToDate())
        std::printf("schema: up to date\n");
    else
        std::printf("schema: brought up to date (%zu objects created)\n", start.Upgrade.created.size());
    std::printf("%s\n", startScriptHost(start.RADerovi.Params.database).c_str());
    printPrintQueue();
    return 0;
}

// The value after an option, or nothing.
const char* optionValue(const std::vector<std::string>& args, size_t& i) {
    return i + 1 < args.size() ? args[++i].c_str() : nullptr;
}

int addEnterprise(const std::string& home, const std::vector<std::string>& args, bool create) {
    std::vector<std::string> positional;
    TEnterpriseDatabase db;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--user" && !create) {
            const char* v = optionValue(args, i);
            if (!v) throw std::invalid_argument("--user needs a user name");
            db.userName = v;
        } else if (args[i] == "--password-stdin" && !create) {
            std::string password;
            std::getline(std::cin, password);
            if (!password.empty() && password.back() == '\r') password.pop_back();
            db.password = password;
        } else if (args[i].starts_with("--")) {
            throw std::invalid_argument("unknown option: " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (create) {
        if (positional.empty() || positional.size() > 2)
            throw std::invalid_argument("usage: quaxel --create-enterprise NAME [DATABASE]");
        const TNewEnterprise e = CreateEnterprise(home, positional[0], positional.size() > 1 ? positional[1] : "");
        std::printf("enterprise %s created\n  configuration: %s\n  database: %s\n", e.name.c_str(),
                    e.defineFile.c_str(), e.database.c_str());
        return 0;
    }
    if (positional.size() != 2)
        throw std::invalid_argument("usage: quaxel --add-enterprise NAME DATABASE [--user USER] [--password-stdin]");
    db.database = positional[1];
    const std::string file = AddEnterprise(home, positional[0], db);
    std::printf("enterprise %s: %s\n", positional[0].c_str(), file.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const std::string command = args.size() > 1 ? args[1] : "";
    try {
        if (command == "--version") {
            std::printf("quaxel %s\n", qx::os::programVersion().c_str());
            return 0;
        }
        if (command == "--help" || command == "-h") {
            printUsage();
            return 0;
        }
        const std::string home = qx::os::programHomeFolder();
        if (command == "--check") return check(home);
        if (command == "--add-enterprise" || command == "--create-enterprise")
            return addEnterprise(home, args, command == "--create-enterprise");
        if (!command.empty()) {
            std::fprintf(stderr, "unknown command: %s\n", command.c_str());
            printUsage();
            return 2;
        }
#ifdef QUAXEL_WITH_QT
        return runDesktop(argc, argv, home);
#else
        std::fprintf(stderr, "this build has no screen; use --check\n");
        return 2;
#endif
    } catch (const std::exception& e) {
        printTerminal(stderr, std::string("quaxel: ") + e.what());
        return 1;
    }
}
