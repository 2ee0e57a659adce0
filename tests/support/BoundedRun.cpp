/*
 * Forks a child that does the work under its limits and sends one tagged string back through a
 * pipe: "R" plus the result, or "E" plus the exception's text. The parent reads to end of file,
 * reaps the child, and builds the outcome from the wait status and the tag. Running out of memory
 * travels as exit status 3 alone.
 */
#include "support/BoundedRun.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QX_BOUNDED_NO_MEMORY_CAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_BOUNDED_NO_MEMORY_CAP 1
#endif
#endif

namespace qx::test {

namespace {

void writeAll(int fd, std::string_view bytes) {
    // A pipe may take only part of a long result, so what was sent is dropped and the rest tried
    // again.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

std::string BoundedOutcome::why() const {
    if (finished) return threw ? "threw: " + text : "returned: " + text;
    if (signal) return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + "; the CPU or memory cap)";
    if (exitStatus == 3) return "ran out of memory under the cap";
    return "child ended with status " + std::to_string(exitStatus);
}

BoundedOutcome RunBounded(const std::function<std::string()>& work, BoundedLimits limits) {
    BoundedOutcome out;
    int fds[2];
    if (::pipe(fds) != 0) {
        out.exitStatus = -1;
        return out;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        out.exitStatus = -1;
        return out;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The hard limit is a second above the soft one: with 20, SIGXCPU comes at 20 seconds and
        // SIGKILL at 21.
        rlimit cpu{static_cast<rlim_t>(limits.CpuSeconds), static_cast<rlim_t>(limits.CpuSeconds + 1)};
        ::setrlimit(RLIMIT_CPU, &cpu);
#ifndef QX_BOUNDED_NO_MEMORY_CAP
        rlimit as{static_cast<rlim_t>(limits.MemoryBytes), static_cast<rlim_t>(limits.MemoryBytes)};
        ::setrlimit(RLIMIT_AS, &as);
#endif
        int status = 0;
        std::string result;
        try {
            result = "R" + work();
        } catch (const std::bad_alloc&) {
            status = 3;
        } catch (const std::exception& e) {
            result = std::string("E") + e.what();
        } catch (...) {
            result = "E(not a std::exception)";
        }
        if (status == 0) writeAll(fds[1], result);
        ::close(fds[1]);
        ::_exit(status);
    }
    ::close(fds[1]);
    // Reading comes before waitpid: a child whose result overfills the pipe would block in write
    // while the parent waited for it.
    std::string received;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        out.signal = WTERMSIG(status);
        return out;
    }
    out.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The tag makes even an empty result one byte long, so nothing received means no result;
    // "Eboom" gives threw and the text "boom".
    if (out.exitStatus != 0 || received.empty()) return out;
    out.finished = true;
    out.threw = received[0] == 'E';
    out.text = received.substr(1);
    return out;
}

} // namespace qx::test
