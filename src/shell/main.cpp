#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "platform/db/Firebird.h"
#include "core/data/csDialog.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "users/UserPassword.h"
#include "platform/os/Version.h"
#include "platform/ui/Application.h"
#include "shell/DatabaseLogins.h"
#include "shell/EnterpriseDatabase.h"
#include "shell/EnterpriseSetup.h"
#include "shell/MainForm.h"
#include "shell/ProgramStart.h"
#include "shell/RegisterRights.h"
#include "shell/ScriptHost.h"
#include "shell/SmartCard.h"
#include "users/ServiceAccount.h"
#include "ui/base/LoadLocalUserProfile.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/FormLayout.h"

#ifdef QUAXEL_WITH_QT
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/qt/QtFileDialog.h"
#include "platform/ui/qt/QtPresenter.h"
#include "references/ReferenceSets.h"
#include "trade/core/Shop.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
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

void printStartLine(const std::string& line) {
    std::printf("start: %s\n", line.c_str());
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
    // The main window's close shuts the program down (logout, private
    // folder, layout, detach) when its start-up is over.
    if (qx::ui::Form* main = app.mainForm(); main && main->visible() && !app.terminated() &&
                                             std::none_of(app.openForms().begin(), app.openForms().end(),
                                                          [](qx::ui::Form* f) { return f->isModal(); }))
        main->close();
    app.terminate();
    QApplication::quit();
}

// The program on screen. The application and its windows exist before the
// start-up runs, so that every start-up error reaches the user in a box.
int runDesktop(int argc, char** argv, const std::string& home) {
    takeQuitSignals();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(ApplicationTitle));
    // Qt's own dialogs (files, fonts, colours) in Russian, as the program's windows are.
    qx::ui::qt::installQtRussianTexts();
    qx::ui::qt::QtPresenter presenter;
    auto& app = qx::ui::app();
    app.setMode(qx::ui::InteractionMode::Screen);
    LoadCommonBitmaps();
    // The window hooks of every module: the message boxes, the settings editor,
    // the administrator's rights windows and smart-card administration, the
    // login dialog and the user's own card.
    qx::modules::InstallModuleWindowHooks(true);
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
        // An instance without the print queue takes it over when its host ends,
        // also while the start-up waits in the login dialog.
        QTimer printQueueRetry;
        QObject::connect(&printQueueRetry, &QTimer::timeout, [] {
            if (PrintQueueLock().TryTakeOver()) printPrintQueue();
        });
        if (!PrintQueueLock().Owned()) printQueueRetry.start(TPrintQueueLock::RetryIntervalMs);
                HomeDir = home;
        qx::ui::Watch<TfrmMain> form(app.createForm<TfrmMain>("frmMain"));
        form->OnDemoCreated = [](const TNewEnterprise& demo) {
            printDemoCreated(demo);
            ShowInfo("Создано демонстрационное предприятие \"" + demo.name + "\".\rКонфигурация: " + demo.defineFile +
                     "\rБаза данных: " + demo.database);
        };
        form->OnStartProtocol = printStartLine;
        form->OnEnterpriseOpen = [f = form.get()] {
            std::printf("quaxel: enterprise \"%s\" is open: %s\n", f->csSelectBase.BaseName.c_str(),
                        f->RADerovi.Params.database.c_str());
            std::fflush(stdout);
        };
        app.setMainForm(form.get());
        // The showing runs the whole start-up.
        form->show();
        const TStartResult result = form ? form->StartResult : TStartResult::Failed;
        if (result == TStartResult::Failed) {
            printTerminal(stderr, "quaxel: " + (form ? form->FailureText : std::string("the main window is gone")));
            if (TfrmMain* f = form.get()) f->free();
            return 1;
        }
        if (result == TStartResult::Cancelled || gQuitRequested) {
            if (TfrmMain* f = form.get()) f->free();
            return 0;
        }
app.run();
        if (TfrmMain* f = form.get()) f->free();
    }
    try {
        SaveLocalUserProfile();
    } catch (...) {
        // The profile is a convenience; failing to save it never stops the exit.
    }
    return 0;
}
#endif

// The start-up without a screen, for the check and the commands: every box
// is answered by its default and written to standard error. Empty when
// another instance runs and only one is allowed, or when the start freed it.
qx::ui::Watch<TfrmMain> startUnattended(const std::string& home, TRunMode mode, const std::string& credentials,
                                         std::vector<std::string> words = {}, const std::string& enterprise = {}) {
    auto& app = qx::ui::app();
    app.setMode(qx::ui::InteractionMode::Unattended);
    app.setProtocol([](const std::string& line) { printTerminal(stderr, line); });
    qx::modules::InstallModuleWindowHooks(false);
    if (!CheckSingleInstance(home)) {
        ShowMessage(kAlreadyRunningText);
        return {};
    }
    InstallAppExceptionHandler();
    PrintQueueLock();

    HomeDir = home;
    qx::ui::Watch<TfrmMain> form(app.createForm<TfrmMain>("frmMain"));
    form->RunMode = mode;
    form->ProgramArgs = std::move(words);
    form->CredentialsFile = credentials;
    form->OnDemoCreated = printDemoCreated;
    form->OnStartProtocol = printStartLine;
    if (!enterprise.empty()) {
        // A named enterprise must be there: taking another one instead would
        // run the command on the wrong books.
        const std::string def = home + enterprise + "." + form->csSelectBase.DefineBaseFileType;
        if (!qx::os::findIgnoringCase(def))
            throw std::invalid_argument("предприятие \"" + enterprise + "\" не найдено (нет файла " + def + ")");
        form->csSelectBase.BaseName = enterprise;
    }
    app.setMainForm(form.get());
    form->show();
    return form;
}

// Closes and frees the main window of an unattended run when the run ends.
struct FreeMainAtEnd {
    qx::ui::Watch<TfrmMain>& form;
    ~FreeMainAtEnd() {
        if (TfrmMain* m = form.get()) {
            m->close();
            m->free();
        }
    }
};

// Command words or a task file run unattended as the service account:
// every box answered by its default and written to standard error, the
// protocol of the commands on standard output, and 0 only when every command
// succeeded.
int runCommands(const std::string& home, const std::string& credentials, const std::string& enterprise,
                std::vector<std::string> words) {
    if (words.empty()) throw std::invalid_argument("no command given");
    qx::ui::Watch<TfrmMain> form = startUnattended(home, TRunMode::Commands, credentials, std::move(words), enterprise);
    FreeMainAtEnd freeAtEnd{form};
    if (!form) return 1;
    int rc = 0;
    if (form->StartResult != TStartResult::Started) {
        printTerminal(stderr, "quaxel: " + (form->StartResult == TStartResult::Cancelled
                                                 ? std::string("no enterprise was chosen")
                                                 : form->FailureText));
        rc = 1;
    } else {
        for (const std::string& line : form->CommandProtocol) printTerminal(stdout, line);
        rc = form->CommandsOk ? 0 : 1;
    }
    return rc;
}

void printUsage() {
    std::fputs(ProgramUsage(), stdout);
}

// The start-up without a screen: every box is answered by its default and
// written to standard error. The service account logs in when its file is
// there; the state of the login is reported.
int check(const std::string& home, const std::string& credentials, const std::string& enterprise) {
    qx::ui::Watch<TfrmMain> form = startUnattended(home, TRunMode::Check, credentials, {}, enterprise);
    FreeMainAtEnd freeAtEnd{form};
    if (!form) return 1;
    if (form->StartResult == TStartResult::Cancelled) {
        printTerminal(stderr, "quaxel: no enterprise was chosen");
        return 1;
    }
    if (form->StartResult == TStartResult::Failed) {
        printTerminal(stderr, "quaxel: " + form->FailureText);
        return 1;
    }
    TfrmMain& start = *form.get();
    qx::db::Attachment& att = start.RADerovi.Attachment();
    const bool created = start.CreatedDemo && start.CreatedDemo->databaseCreated;
    std::printf("home: %s\n", HomeDir.c_str());
    std::printf("enterprise: %s (%s%s.%s)\n", start.csSelectBase.BaseName.c_str(), start.csSelectBase.Directory().c_str(),
                start.csSelectBase.BaseName.c_str(), start.csSelectBase.DefineBaseFileType.c_str());
    std::printf("database: %s%s\n", start.RADerovi.Params.database.c_str(), created ? " (created)" : "");
    std::printf("server version: %s\n", att.serverVersion().c_str());
    std::printf("SQL dialect: %d\n", att.databaseDialect());
    if (start.Upgrade.upToDate())
        std::printf("schema: up to date\n");
    else
        std::printf("schema: brought up to date (%zu objects created)\n", start.Upgrade.created.size());
    std::printf("%s\n", start.ScriptHostState.c_str());
    std::printf("login: %s\n", start.LoginState.c_str());
    printPrintQueue();
    // The embedded engine is the program's own: without its card cipher the
    // installation is broken. A server is given the module by its
    // administrator, where the card login is used.
    const TCardCipherTest cipher = TestCardCipher(att);
    const bool local = isLocalDatabase(start.RADerovi.Params.database);
    std::printf("card cipher: %s%s\n", cipher.Text.c_str(),
                cipher.Passed || local ? "" : " (the card login needs the module on the database server)");
    std::fflush(stdout);
    if (!cipher.Passed && local) {
        printTerminal(stderr, "quaxel: the card cipher of the program's database engine: " + cipher.Text);
        return 1;
    }
    std::printf("all well\n");
    return 0;
}

// The sections of the program, then the enterprise's registers that are in
// no menu because they have no rights group.
int sectionsOfEnterprise(const std::string& home, const std::string& credentials, const std::string& enterprise) {
    for (const std::string& line : SectionsReport()) std::printf("%s\n", line.c_str());
    qx::ui::Watch<TfrmMain> form = startUnattended(home, TRunMode::Check, credentials, {}, enterprise);
    FreeMainAtEnd freeAtEnd{form};
    if (!form) return 1;
    if (form->StartResult != TStartResult::Started) {
        printTerminal(stderr, "quaxel: " + (form->StartResult == TStartResult::Cancelled
                                                 ? std::string("no enterprise was chosen")
                                                 : form->FailureText));
        return 1;
    }
    // The designer's items of this build that the enterprise's database does not offer.
    if (MainShop)
        for (const TReferenceSetInstaller& i : ReferenceSetInstallers())
            if (i.Usable && !i.UnusableReason.empty() && !i.Usable(*MainShop))
                printTerminal(stdout, "designer:" + i.ItemName + "\treferences\t" + i.Caption + "\tскрыт: " + i.UnusableReason);
    for (const TRegisterWithoutRights& r : RegistersWithoutRights(form->RADerovi.Name()))
        printTerminal(stdout, "реестр\t" + r.Menu + "\t" + r.Name + "\tскрыт: нет группы прав; " + r.Remedy);
    return 0;
}

// The value after an option, or nothing.
const char* optionValue(const std::vector<std::string>& args, size_t& i) {
    return i + 1 < args.size() ? args[++i].c_str() : nullptr;
}

// The first line of standard input: a password, never given on the
// command line (where every user of the computer can read it).
std::string passwordFromStdin() {
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

// The words of an enterprise command: its positional words, and the login
// of --user and --password-stdin.
struct EnterpriseWords {
    std::vector<std::string> positional;
    std::optional<std::string> user;
    std::optional<std::string> password;
};

EnterpriseWords enterpriseWords(const std::vector<std::string>& args, bool takesUser) {
    EnterpriseWords w;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--user" && takesUser) {
            const char* v = optionValue(args, i);
            if (!v) throw std::invalid_argument("--user needs a user name");
            w.user = v;
        } else if (args[i] == "--password-stdin") {
            w.password = passwordFromStdin();
        } else if (args[i].starts_with("--")) {
            throw std::invalid_argument("unknown option: " + args[i]);
        } else {
            w.positional.push_back(args[i]);
        }
    }
    return w;
}

int addEnterprise(const std::string& home, const std::vector<std::string>& args, bool create) {
    const EnterpriseWords w = enterpriseWords(args, true);
    const std::vector<std::string>& positional = w.positional;
    if (create) {
        if (positional.empty() || positional.size() > 2)
            throw std::invalid_argument(
                "usage: quaxel --create-enterprise NAME [DATABASE] [--user USER --password-stdin]");
        std::optional<TServerLogin> login;
        if (w.user || w.password) login = TServerLogin{w.user.value_or(""), w.password.value_or("")};
        const TNewEnterprise e =
            CreateEnterprise(home, positional[0], positional.size() > 1 ? positional[1] : "", login);
        std::printf("enterprise %s created\n  configuration: %s\n  database: %s\n", e.name.c_str(),
                    e.defineFile.c_str(), e.database.c_str());
        return 0;
    }
    if (positional.size() != 2)
        throw std::invalid_argument("usage: quaxel --add-enterprise NAME DATABASE [--user USER] [--password-stdin]");
    TEnterpriseDatabase db;
    db.database = positional[1];
    if (w.user) db.userName = *w.user;
    if (w.password) db.password = *w.password;
    const std::string file = AddEnterprise(home, positional[0], db);
    std::printf("enterprise %s: %s\n", positional[0].c_str(), file.c_str());
    return 0;
}

int moveEnterprise(const std::string& home, const std::vector<std::string>& args) {
    const EnterpriseWords w = enterpriseWords(args, true);
    if (w.positional.size() != 2 || !w.user)
        throw std::invalid_argument("usage: quaxel --move-enterprise NAME host[/port]:path --user USER --password-stdin");
    const TMovedEnterprise m = MoveEnterprise(home, w.positional[0], w.positional[1],
                                              TServerLogin{*w.user, w.password.value_or("")});
    std::printf("enterprise %s moved to the server\n  configuration: %s\n  database: %s\n"
                "  the file %s is kept, shut down (gfix -online normal opens it again)\n",
                w.positional[0].c_str(), m.defineFile.c_str(), m.to.c_str(), m.from.c_str());
    return 0;
}

// Gives an ordinary database login what the program's users need, as the
// enterprise's owner (its configuration's login); makes the login on the
// server first when a password is given and it is not there.
int grantUsers(const std::string& home, const std::vector<std::string>& args) {
    const EnterpriseWords w = enterpriseWords(args, false);
    if (w.positional.size() != 2)
        throw std::invalid_argument("usage: quaxel --grant-users NAME LOGIN [--password-stdin]");
    const std::string login = CheckLoginName(w.positional[1]);
    const qx::db::ConnectParams owner = EnterpriseConnectParams(home, w.positional[0]);
    if (login == CheckLoginName(owner.user))
        throw std::invalid_argument("LOGIN is the owner's own login (" + owner.user + "): name the users' login");
    const bool made = EnsureServerLogin(owner, login, w.password);
    qx::db::Attachment att = qx::db::Attachment::attach(owner);
    const TGrantReport r = GrantProgramRights(att, login);
    att.detach();
    if (made) std::printf("login %s made on the server\n", login.c_str());
    else if (w.password) std::printf("login %s is there already: its password is left as it was\n", login.c_str());
    std::printf("rights of %s on %s: %d granted now, %d held already; the smart-card keys stay the owner's (%s)\n",
                login.c_str(), w.positional[0].c_str(), r.granted, r.had, owner.user.c_str());
    for (const std::string& name : r.skipped) std::printf("  passed over (no plain name): %s\n", name.c_str());
    std::printf("the workstations name the login in their configuration: quaxel --add-enterprise %s %s --user %s "
                "--password-stdin\n",
                w.positional[0].c_str(), owner.database.c_str(), login.c_str());
    return 0;
}

// Sets an account's password from the console: the way in for the first
// administrator of a machine without a display. The password is read from
// the first line of standard input, never from the command line.
int setPassword(const std::string& home, const std::vector<std::string>& args) {
    std::string user, enterprise;
    bool fromStdin = false;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--password-stdin") fromStdin = true;
        else if (args[i] == "--enterprise" && i + 1 < args.size()) enterprise = args[++i];
        else if (!args[i].starts_with("--") && user.empty()) user = args[i];
        else throw std::invalid_argument("unknown option: " + args[i]);
    }
    if (user.empty() || !fromStdin)
        throw std::invalid_argument("usage: quaxel --set-password USER --password-stdin [--enterprise NAME]");
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) throw std::invalid_argument("пустой пароль: пароль читается из первой строки ввода");
    qx::ui::Watch<TfrmMain> form = startUnattended(home, TRunMode::Check, "", {}, enterprise);
    FreeMainAtEnd freeAtEnd{form};
    if (!form) return 1;
    if (form->StartResult != TStartResult::Started && form->StartResult != TStartResult::Failed) {
        printTerminal(stderr, "quaxel: no enterprise was chosen");
        return 1;
    }
    if (!form->RADerovi.Connected()) {
        printTerminal(stderr, "quaxel: " + form->FailureText);
        return 1;
    }
    qx::db::Attachment& att = form->RADerovi.Attachment();
    qx::db::Transaction tx(att);
    qx::db::Statement st(att, "UPDATE Users SET PassHash = :Hash, UserPass = NULL, PassMustChange = 0 "
                              "WHERE UserCode = :Code AND (Status >= 0 OR Status IS NULL)");
    st.set("Hash", qx::db::Value(HashUserPassword(password)));
    st.set("Code", qx::db::Value(user));
    if (st.execute(tx) != 1) {
        printTerminal(stderr, "quaxel: учетная запись \"" + user + "\" не найдена или заблокирована");
        return 1;
    }
    tx.commit();
    std::printf("password of %s set (%s)\n", user.c_str(), form->csSelectBase.BaseName.c_str());
    return 0;
}

#ifdef QUAXEL_WITH_QT
// Whether a window can be shown: a display to connect to, or a platform
// chosen explicitly (offscreen and the like).
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}
#endif

// "--credentials FILE" and "--enterprise NAME" of the check and of the
// commands, taken out wherever they stand: before the command or after it.
struct RunOptions {
    std::string credentials, enterprise;
    // The other arguments in their order (the program's name first).
    std::vector<std::string> rest;
};

RunOptions takeRunOptions(const std::vector<std::string>& args) {
    RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0 && (args[i] == "--credentials" || args[i] == "--enterprise")) {
            if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
            std::string& value = args[i] == "--credentials" ? o.credentials : o.enterprise;
            value = args[++i];
        } else {
            o.rest.push_back(args[i]);
        }
    }
    return o;
}

} // namespace

namespace {

int runProgram(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    std::string command = args.size() > 1 ? args[1] : "";
    try {
        if (command == "--version") {
            // The four numbers the About window and the connection log show.
            const qx::os::VersionNumbers v = qx::os::programVersionNumbers();
            std::printf("quaxel %d.%d.%d.0\n", int(v.major), int(v.minor), int(v.patch));
            return 0;
        }
        if (command == "--help" || command == "-h") {
            printUsage();
            return 0;
        }
        if (command == "--sections" && args.size() == 2) {
            for (const std::string& line : SectionsReport()) std::printf("%s\n", line.c_str());
            return 0;
        }
        const std::string home = qx::os::programHomeFolder();
        if (command == "--sections") {
            RunOptions o = takeRunOptions(args);
            if (o.rest.size() > 2) throw std::invalid_argument("unknown option: " + o.rest[2]);
            return sectionsOfEnterprise(home, o.credentials, o.enterprise);
        }
        if (command == "--set-password") return setPassword(home, args);
        if (command == "--add-enterprise" || command == "--create-enterprise")
            return addEnterprise(home, args, command == "--create-enterprise");
        if (command == "--move-enterprise") return moveEnterprise(home, args);
        if (command == "--grant-users") return grantUsers(home, args);
        if (command == "--credentials" || command == "--enterprise" || command == "--check" ||
            (!command.empty() && command.rfind("--", 0) != 0)) {
            RunOptions o = takeRunOptions(args);
            command = o.rest.size() > 1 ? o.rest[1] : "";
            if (command == "--check") {
                if (o.rest.size() > 2) throw std::invalid_argument("unknown option: " + o.rest[2]);
                return check(home, o.credentials, o.enterprise);
            }
            if (command.rfind("--", 0) == 0) {
                std::fprintf(stderr, "unknown command: %s\n", command.c_str());
                printUsage();
                return 2;
            }
            return runCommands(home, o.credentials, o.enterprise, {o.rest.begin() + std::min<size_t>(1, o.rest.size()), o.rest.end()});
        }
        if (!command.empty()) {
            std::fprintf(stderr, "unknown command: %s\n", command.c_str());
            printUsage();
            return 2;
        }
#ifdef QUAXEL_WITH_QT
        if (!hasDisplay()) {
            std::fprintf(stderr,
                         "quaxel: no display to show the windows on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                         "Without a display the program runs unattended:\n"
                         "  quaxel --check                                  open the enterprise and print its state\n"
                         "  quaxel --set-password USER --password-stdin     set an account's password\n"
                         "  quaxel [--enterprise NAME] COMMAND [ARGUMENTS]  run a command (quaxel HELP lists them)\n"
                         "quaxel --help tells more.\n");
            return 2;
        }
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

} // namespace

int main(int argc, char** argv) {
    // What goes wrong goes to standard error as well as to the error logs,
    // from the start on: a service manager's journal or a scheduler's mail
    // keeps it (before the home's logs are known, standard error alone).
    EchoErrorLogToStandardError(true);
    SetErrorLogWriter([](const std::string& line) { WriteErrorLogBlock({line}); });
    const int rc = runProgram(argc, argv);
    // A service run in this process (the backup of a move, a rebuild) and
    // the clean-up of a lost attachment leave a thread of the engine that
    // may outlive them and crash when the engine is stopped or unloaded
    // under it: everything is said and saved, so the program ends without
    // unloading the engine.
    if (qx::db::ServiceRanInThisProcess() || qx::db::AttachmentWasLost()) {
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    // Otherwise the engine is stopped last, every attachment closed.
    qx::db::ShutdownEngine();
    return rc;
}
