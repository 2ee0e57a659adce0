#include "platform/os/Desktop.h"

#include "platform/os/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/kd.h>
#include <optional>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qx::os {
namespace {

// "scheme:" of RFC 3986 with at least two letters, so that a drive letter
// ("C:\...") is not taken for a scheme.
bool hasUrlScheme(std::string_view target)
{
    const auto colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false;
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(target[0]))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const char c = target[i];
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// RAII holders for the spawn attribute objects.
struct SpawnActions {
    posix_spawn_file_actions_t value;
    SpawnActions() { posix_spawn_file_actions_init(&value); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&value); }
};
struct SpawnAttributes {
    posix_spawnattr_t value;
    SpawnAttributes() { posix_spawnattr_init(&value); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
};

} // namespace

std::string findDesktopOpener()
{
    for (const char* candidate : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open", "/bin/xdg-open"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

namespace {

// Waits up to `wait` for a started child: its wait status when it ended;
// nothing when it still runs (it is reaped in the background when it ends)
// or was reaped elsewhere (SIGCHLD ignored), which both mean it did start.
std::optional<int> waitChild(pid_t pid, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return std::nullopt;
}

} // namespace

bool openWithDesktop(std::string_view target, std::string& error, const DesktopOpenOptions& options)
{
    error.clear();
    if (target.empty()) {
        error = "Nothing to open";
        return false;
    }
    if (target.find('\0') != std::string_view::npos) {
        error = "The name to open holds a zero character";
        return false;
    }

    std::string argument;
    if (hasUrlScheme(target)) {
        argument = std::string(target);
    } else {
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::absolute(toNativePath(target), ec);
        if (ec || !std::filesystem::exists(path, ec)) {
            error = "File not found: " + toNativePath(target);
            return false;
        }
        argument = path.string();
    }

    const std::string opener = options.opener.empty() ? findDesktopOpener() : options.opener;
    if (opener.empty() || opener.front() != '/' || ::access(opener.c_str(), X_OK) != 0) {
        error = opener.empty() ? std::string("No desktop opener (xdg-open) is installed")
                               : "The desktop opener " + opener + " cannot be run";
        return false;
    }

    SpawnActions actions;
    posix_spawn_file_actions_addopen(&actions.value, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    SpawnAttributes attributes;
#ifdef POSIX_SPAWN_SETSID
    // Its own session: the opened program outlives us and our terminal.
    posix_spawnattr_setflags(&attributes.value, POSIX_SPAWN_SETSID);
#endif
    std::string programName = fileName(opener);
    std::vector<char*> argv{programName.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, opener.c_str(), &actions.value, &attributes.value, argv.data(), environ);
    if (rc != 0) {
        error = "Cannot start " + opener + ": " + std::strerror(rc);
        return false;
    }

    const std::optional<int> status = waitChild(pid, options.waitForResult);
    if (!status || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0))
        return true;
    error = WIFEXITED(*status) ? fileName(opener) + " could not open " + argument + " (code "
                                     + std::to_string(WEXITSTATUS(*status)) + ")"
                               : fileName(opener) + " ended abnormally while opening " + argument;
    return false;
}

bool requestPowerOff(std::string& error, const PowerOffOptions& options)
{
    error.clear();
    std::string program = options.program;
    if (program.empty())
        for (const char* candidate : {"/usr/bin/systemctl", "/bin/systemctl"})
            if (::access(candidate, X_OK) == 0) {
                program = candidate;
                break;
            }
    if (program.empty() || program.front() != '/' || ::access(program.c_str(), X_OK) != 0) {
        error = program.empty() ? std::string("No service manager (systemctl) is installed")
                                : "The service manager " + program + " cannot be run";
        return false;
    }
    SpawnActions actions;
    posix_spawn_file_actions_addopen(&actions.value, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string programName = fileName(program);
    std::string command = "poweroff";
    std::vector<char*> argv{programName.data(), command.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions.value, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = "Cannot start " + program + ": " + std::strerror(rc);
        return false;
    }
    const std::optional<int> status = waitChild(pid, options.waitForResult);
    if (!status || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0))
        return true;
    error = "The power-off was refused (" + fileName(program) + " code "
            + std::to_string(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1) + ")";
    return false;
}

bool consoleTone(int frequency, int durationMs) {
    if (frequency <= 0 || durationMs <= 0) return true;  // a pause: nothing to sound
    // The console's tone generator counts in ticks of a 1,193,180 Hz clock.
    for (const char* console : {"/dev/console", "/dev/tty0"}) {
        const int fd = ::open(console, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        const unsigned long tone = (static_cast<unsigned long>(durationMs) << 16) | (1193180u / static_cast<unsigned>(frequency));
        const bool done = ::ioctl(fd, KDMKTONE, tone) == 0;
        ::close(fd);
        if (done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
            return true;
        }
    }
    return false;
}

} // namespace qx::os
