#pragma once

// This test program started again as a process of its own (another
// workstation on the same database), running only the tests the filter
// names, with this environment and the extra variables. What it prints lands
// in the folder's output.txt; the two hand over by files in the folder. It
// can be killed (SIGKILL, as when a workstation's process dies) and is killed
// when this object goes before it ended.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qx::test {

class SelfTestProcess {
public:
    SelfTestProcess(const std::filesystem::path& Folder, const std::string& Filter, const std::vector<std::string>& ExtraEnv)
        : folder_(Folder) {
        std::filesystem::create_directories(folder_);
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) envText.emplace_back(*e);
        envText.insert(envText.end(), ExtraEnv.begin(), ExtraEnv.end());
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filterArg = "--gtest_filter=" + Filter;
        char* argv[] = {self.data(), filterArg.data(), nullptr};
        const std::string out = (folder_ / "output.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SelfTestProcess() { kill(); }
    SelfTestProcess(const SelfTestProcess&) = delete;
    SelfTestProcess& operator=(const SelfTestProcess&) = delete;

    // Waits (a minute at most) for the file the other process writes; false
    // when it ended first.
    bool waitForFile(const std::string& Name) {
        for (int i = 0; i < 1200 && pid_ > 0; ++i) {
            if (std::filesystem::exists(folder_ / Name)) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // SIGKILL, and waits for the end.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    std::string output() const {
        std::ifstream in(folder_ / "output.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
};

} // namespace qx::test
