#pragma once

// The real `quaxel` program as a child process of a test: started with its
// own environment, its standard output and error collected in files, waited
// for, signalled or killed.
//
// Every process of a test gets the test's own folders for temporary files
// and the runtime folder, so the program's machine-wide and per-user locks
// and the database engine's lock files never meet those of other tests or
// of programs running beside the tests.

#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qx::test {

// The folders a group of processes shares: temp and runtime folders and the
// place of their output files.
class ProcessSandbox {
public:
    ProcessSandbox() {
        std::filesystem::create_directories(tmp());
        std::filesystem::create_directories(runtime());
        ::chmod(runtime().c_str(), 0700);
    }
    std::filesystem::path root() const { return dir_.path(); }
    std::filesystem::path tmp() const { return dir_ / "tmp"; }
    std::filesystem::path runtime() const { return dir_ / "run"; }
    // A fresh name for the output files of one process.
    std::filesystem::path nextOutput() { return dir_ / ("out" + std::to_string(++count_)); }

private:
    TempDir dir_{"quaxel-process"};
    int count_ = 0;
};

class QuaxelProcess {
public:
    struct Options {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;  // set (an empty value unsets)
        std::string stdinText;
        std::filesystem::path workingFolder;
#ifdef QUAXEL_EXECUTABLE
        std::string executable = qx::test::besideTestProgram(QUAXEL_EXECUTABLE);  // or a copy elsewhere
#else
        std::string executable;  // test programs that start another program name it
#endif
    };

    QuaxelProcess(ProcessSandbox& sandbox, const Options& options) : out_(sandbox.nextOutput()) {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            auto eq = kv.find('=');
            if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        env["TMPDIR"] = sandbox.tmp().string();
        env["XDG_RUNTIME_DIR"] = sandbox.runtime().string();
        env.erase("FIREBIRD_LOCK");
        env["QT_QPA_PLATFORM"] = "offscreen";
        for (const auto& [k, v] : options.env) {
            if (v.empty()) env.erase(k);
            else env[k] = v;
        }
        std::vector<std::string> envText;
        for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);

        std::vector<std::string> argText{options.executable};
        argText.insert(argText.end(), options.args.begin(), options.args.end());
        std::vector<char*> argv;
        for (auto& a : argText) argv.push_back(a.data());
        argv.push_back(nullptr);

        std::ofstream(inPath()) << options.stdinText;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, inPath().c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!options.workingFolder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start " + options.executable);
    }

    ~QuaxelProcess() {
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    QuaxelProcess(const QuaxelProcess&) = delete;
    QuaxelProcess& operator=(const QuaxelProcess&) = delete;

    // Waits for the end (at most `limit`); the exit code, or -signal when a
    // signal ended it, or nothing when it still runs.
    std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::minutes(2)) {
        if (exitCode_) return exitCode_;
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                return exitCode_;
            }
            if (std::chrono::steady_clock::now() >= until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool running() { return !wait(std::chrono::milliseconds(0)); }

    // Waits until the standard output holds `text` (at most `limit`).
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::minutes(1)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (out().find(text) != std::string::npos) return true;
            if (!running()) return out().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void signal(int sig) { ::kill(pid_, sig); }
    pid_t pid() const { return pid_; }

    std::string out() const { return read(outPath()); }
    std::string err() const { return read(errPath()); }

private:
    std::string outPath() const { return out_.string() + ".out"; }
    std::string errPath() const { return out_.string() + ".err"; }
    std::string inPath() const { return out_.string() + ".in"; }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path out_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// Runs quaxel to its end; the exit code.
inline int runQuaxel(ProcessSandbox& sandbox, const QuaxelProcess::Options& options, std::string* out = nullptr,
                     std::string* err = nullptr) {
    QuaxelProcess p(sandbox, options);
    const auto code = p.wait();
    if (out) *out = p.out();
    if (err) *err = p.err();
    return code.value_or(-1000);
}

} // namespace qx::test
