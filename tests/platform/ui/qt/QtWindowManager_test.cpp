// Windows on a real X display with a window manager, which frames them after
// they are shown (the offscreen platform has no frames at all): a window
// that was never placed opens with its whole title bar on the screen, and a
// window moved by its frame opens again where it was left, without creeping.
//
// The test starts a virtual display (Xvfb) and a window manager (Openbox) and
// runs itself again on that display; without those programs it is skipped.

#include "platform/ui/qt/QtPresenter.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

using namespace qx::ui;

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildVariable = "QX_ON_WINDOW_MANAGER";

std::string installed(const char* name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const fs::path p = fs::path(dir) / name;
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

// Starts a program by its path with the environment and a few more
// variables (open descriptors stay open in it).
pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& more) {
    std::vector<std::string> env(more);
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        bool replaced = false;
        for (const std::string& m : more)
            if (v.substr(0, v.find('=') + 1) == m.substr(0, m.find('=') + 1)) replaced = true;
        if (!replaced) env.push_back(v);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (args[0].find("Xvfb") != std::string::npos || args[0].find("openbox") != std::string::npos) {
        posix_spawn_file_actions_adddup2(&actions, devnull, 1);
        posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(devnull);
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The exit status of a child, or -1 when it had to be killed after `seconds`.
int waitFor(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 50; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop(pid);
    return -1;
}

// Runs the window system's events until `done` holds, for at most `ms`.
template <class F>
bool waitUntil(F done, int ms = 4000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

bool framed(QWidget* w) { return w && w->isVisible() && w->frameGeometry() != w->geometry(); }

Form* makeWindow(const char* name, const char* caption) {
    Form* f = app().createForm<Form>(name);
    f->setCaption(caption);
    f->setClientSize(420, 260);
    auto* ok = f->add<Button>("BtnOk1");
    ok->setCaption("Ok");
    ok->setBounds(300, 210, 96, 32);
    return f;
}

// The window manager takes a moment to start: a probe window is shown
// until one frames it (a window mapped before the manager ran may stay
// unframed, so it is shown again each time).
bool windowManagerRuns() {
    QWidget probe;
    probe.resize(100, 40);
    for (int attempt = 0; attempt < 30; ++attempt) {
        probe.show();
        if (waitUntil([&] { return framed(&probe); }, 500)) return true;
        probe.hide();
        QApplication::processEvents();
    }
    return false;
}

// The part that runs on the display with the window manager.
void windowsOnTheDisplay() {
    ASSERT_TRUE(windowManagerRuns()) << "no window manager framed a window";
    app().reset();
    qt::QtPresenter presenter;
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();

    Form* main = makeWindow("frmMain", "Кваксел");
    main->setClientSize(700, 60);
    main->setBounds(40, 60, 700, 60);
    app().setMainForm(main);
    main->show();
    QWidget* mw = presenter.widgetOf(*main);
    ASSERT_TRUE(waitUntil([&] { return framed(mw); })) << "the main window was not framed";

    // Three windows that were never placed.
    std::vector<Form*> windows{makeWindow("frmGroups", "Группы"), makeWindow("frmGoods", "Карточка товара"),
                               makeWindow("frmRevisions", "Ревизии")};
    std::vector<QRect> frames;
    for (Form* f : windows) {
        f->show();
        QWidget* w = presenter.widgetOf(*f);
        ASSERT_TRUE(waitUntil([&] { return framed(w); })) << f->caption();
        waitUntil([] { return false; }, 150);
        const QRect frame = w->frameGeometry();
        EXPECT_GE(frame.top(), avail.top()) << f->caption() << ": the title bar is above the screen";
        EXPECT_GE(frame.left(), avail.left()) << f->caption();
        EXPECT_LE(frame.bottom(), avail.bottom()) << f->caption();
        for (const QRect& other : frames) EXPECT_NE(frame.topLeft(), other.topLeft()) << f->caption();
        frames.push_back(frame);
        // The model stands where the client area is.
        EXPECT_EQ(f->left(), w->geometry().left()) << f->caption();
        EXPECT_EQ(f->top(), w->geometry().top()) << f->caption();
    }

    // One is moved by its frame; closed and opened again three times it is
    // where it was left, also as a new window given the kept place (as the
    // window's layout gives it back).
    Form* moved = windows[1];
    QWidget* w = presenter.widgetOf(*moved);
    // A person moves a window a while after it opened (a move as it is
    // mapped is the manager's placing, which the window does not follow).
    waitUntil([] { return false; }, 800);
    const QPoint target = w->pos() + QPoint(160, 110);
    w->move(target);
    ASSERT_TRUE(waitUntil([&] { return w->pos() == target && moved->top() == w->geometry().top(); }));
    waitUntil([] { return false; }, 150);
    const Rect kept = moved->bounds();
    const QPoint keptFrame = w->frameGeometry().topLeft();
    for (int round = 0; round < 3; ++round) {
        moved->hide();
        QApplication::processEvents();
        moved->show();
        ASSERT_TRUE(waitUntil([&] { return framed(w); }));
        waitUntil([] { return false; }, 150);
        EXPECT_EQ(moved->left(), kept.left) << "round " << round;
        EXPECT_EQ(moved->top(), kept.top) << "round " << round;
        EXPECT_EQ(w->frameGeometry().topLeft(), keptFrame) << "round " << round;
    }
    for (int round = 0; round < 3; ++round) {
        delete moved;
        moved = makeWindow("frmGoods", "Карточка товара");
        moved->setBounds(kept);
        moved->show();
        w = presenter.widgetOf(*moved);
        ASSERT_TRUE(waitUntil([&] { return framed(w); }));
        waitUntil([] { return false; }, 150);
        EXPECT_EQ(moved->left(), kept.left) << "new window, round " << round;
        EXPECT_EQ(moved->top(), kept.top) << "new window, round " << round;
        EXPECT_EQ(w->frameGeometry().topLeft(), keptFrame) << "new window, round " << round;
    }

    // A kept place above the screen (another screen's layout) is brought
    // down so that the title bar can be reached.
    Form* high = makeWindow("frmHigh", "Высоко");
    high->setBounds(200, -300, 420, 260);
    high->show();
    QWidget* hw = presenter.widgetOf(*high);
    ASSERT_TRUE(waitUntil([&] { return framed(hw); }));
    waitUntil([&] { return hw->frameGeometry().top() >= avail.top(); }, 1000);
    EXPECT_GE(hw->frameGeometry().top(), avail.top());
    app().reset();
}

TEST(WindowsOnAWindowManager, OpenWithTheirTitleBarsOnTheScreenAndKeepTheirPlace) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        windowsOnTheDisplay();
        return;
    }
    const std::string xvfb = installed("Xvfb"), openbox = installed("openbox");
    if (xvfb.empty() || openbox.empty()) GTEST_SKIP() << "Xvfb or openbox is not installed (scripts/setup.sh installs them)";

    // The display's number comes from the server itself once it listens.
    int numbers[2];
    ASSERT_EQ(::pipe(numbers), 0);
    const pid_t server = start({xvfb, "-displayfd", std::to_string(numbers[1]), "-screen", "0", "1280x1024x24",
                                "-nolisten", "tcp"},
                               {});
    ::close(numbers[1]);
    ASSERT_GT(server, 0);
    std::string display;
    pollfd p{numbers[0], POLLIN, 0};
    char buf[32];
    while (display.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
        const ssize_t n = ::read(numbers[0], buf, sizeof buf);
        if (n <= 0) break;
        display.append(buf, static_cast<size_t>(n));
    }
    ::close(numbers[0]);
    if (display.empty() || display.back() != '\n') {
        stop(server);
        FAIL() << "the virtual display did not start";
    }
    display = ":" + display.substr(0, display.size() - 1);
    const pid_t wm = start({openbox, "--sm-disable"}, {"DISPLAY=" + display});
    ASSERT_GT(wm, 0);

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const pid_t child = start({self, "--gtest_filter=WindowsOnAWindowManager.*"},
                              {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", std::string(kChildVariable) + "=1"});
    ASSERT_GT(child, 0);
    const int status = waitFor(child, 90);
    stop(wm);
    stop(server);
    EXPECT_EQ(status, 0) << "the windows on the display failed (the child's output is above)";
}

} // namespace
