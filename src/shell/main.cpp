#include "platform/os/Folders.h"
#include "platform/os/Version.h"
#include "platform/ui/Application.h"
#include "shell/ProgramStart.h"
#include "shell/ScriptHost.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/LoadLocalUserProfile.h"
#include "ui/base/MessageBoxForms.h"
#include "ui/base/csCommonBitmap.h"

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
#include <string>

namespace {

#ifdef QUAXEL_WITH_QT
std::atomic<bool> gQuitRequested{false};

// SIGINT and SIGTERM must not land in a thread of the embedded database
// engine (an interrupted wait there can leave it spinning at detach). They
// are blocked before any thread starts, so every thread inherits the block,
// and one waiter takes them and asks the main loop to end; the normal close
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

// The main window until the shell's own one takes its place: the program's
// title, the enterprise and its database.
int runDesktop(int argc, char** argv, StartedEnterprise& enterprise) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Кваксел");
    qx::ui::qt::QtPresenter presenter;
    auto& app = qx::ui::Application::instance();
    app.setMode(qx::ui::InteractionMode::Screen);
    LoadCommonBitmaps();
    InstallMessageBoxForms();
    InstallInfoMemoWindow();

    startScriptHost(enterprise.params.database);
    auto* form = app.createForm<qx::ui::Form>("frmMain");
    form->setCaption("Кваксел");
    form->setClientSize(560, 120);
    form->setPosition(qx::ui::FormPosition::ScreenCenter);
    const std::pair<const char*, std::string> lines[] = {
        {"lblEnterprise", "Предприятие: " + enterprise.baseName},
        {"lblDatabase", "База данных: " + enterprise.params.database},
        {"lblVersion", "Версия сервера: " + enterprise.database.attachment.serverVersion()},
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

    QTimer quitPoll;
    QObject::connect(&quitPoll, &QTimer::timeout, [] {
        if (gQuitRequested) QApplication::quit();
    });
    quitPoll.start(200);
    app.run();
    try {
        SaveLocalUserProfile();
    } catch (...) {
        // The profile is a convenience; failing to save it never stops the exit.
    }
    return 0;
}
#endif

void printUsage() {
    std::printf("Usage: quaxel [--version | --check | --help]\n"
                "  --version  print the program's version\n"
                "  --check    open (on the first start: create) the enterprise database without\n"
                "             a window, print its state and exit; 0 when all is well\n"
                "The home folder is $QUAXEL_HOME, else the program's folder.\n");
}

int check(const std::string& home) {
    // No screen: every box is answered by its default and written to stderr.
    auto& app = qx::ui::Application::instance();
    app.setMode(qx::ui::InteractionMode::Unattended);
    app.setProtocol([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    InstallMessageBoxForms();
    InstallInfoMemoWindow();
    auto started = startEnterprise(home);
    if (!started) {
        std::fprintf(stderr, "no enterprise was chosen\n");
        return 1;
    }
    OpenedDatabase& db = started->database;
    std::printf("home: %s\n", started->home.c_str());
    std::printf("enterprise: %s (%s)\n", started->baseName.c_str(), started->defineFile.c_str());
    std::printf("database: %s%s\n", started->params.database.c_str(), db.created ? " (created)" : "");
    std::printf("server version: %s\n", db.attachment.serverVersion().c_str());
    std::printf("SQL dialect: %d\n", db.attachment.databaseDialect());
    if (db.schema.upToDate())
        std::printf("schema: up to date\n");
    else
        std::printf("schema: brought up to date (%zu objects created)\n", db.schema.created.size());
    std::printf("%s\n", startScriptHost(started->params.database).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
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
        if (!command.empty()) {
            std::fprintf(stderr, "unknown command: %s\n", command.c_str());
            printUsage();
            return 2;
        }
#ifdef QUAXEL_WITH_QT
        try {
            ReadLocalUserProfile();
        } catch (...) {
            // A damaged look-and-feel profile never stops the start; defaults apply.
        }
        takeQuitSignals();
        auto started = startEnterprise(home);
        if (!started) return 0;
        return runDesktop(argc, argv, *started);
#else
        std::fprintf(stderr, "this build has no screen; use --check\n");
        return 2;
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quaxel: %s\n", e.what());
        return 1;
    }
}
