#include "platform/os/Folders.h"
#include "platform/os/TextCase.h"

#include "platform/os/Environment.h"
#include "platform/os/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qx::os {
namespace {

std::string environmentValue(const char* name)
{
    return environmentVariable(name).value_or(std::string());
}

std::string userHomeFolder()
{
    if (std::string home = environmentValue("HOME"); !home.empty())
        return home;
    if (UserAccount account = currentUserAccount(); account.home)
        return *account.home;
    return "/";
}

} // namespace

std::string appDataFolder()
{
    if (std::string config = environmentValue("XDG_CONFIG_HOME"); !config.empty() && config.front() == '/')
        return withTrailingSeparator(config);
    return joinPath(userHomeFolder(), ".config/");
}

std::string programHomeFolder()
{
    if (std::string home = environmentValue("QUAXEL_HOME"); !home.empty()) {
        // Fixed once as an absolute path, so that a later change of the
        // current folder never moves the home.
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(home, ec);
        return withTrailingSeparator(ec ? home : absolute.lexically_normal().string());
    }
    // An installed program whose folder holds the settings file keeps its
    // home there; anything else (a build, a program in a folder the user
    // cannot write) uses the user's own folder, so every start without
    // QUAXEL_HOME lands in one place.
    const std::string programs = homeFolderForProgram(executablePath());
    std::error_code ec;
    if (std::filesystem::is_regular_file(programs + "Setting.ini", ec))
        return programs;
    return withTrailingSeparator(joinPath(userHomeFolder(), "quaxel"));
}

std::string homeFolderForProgram(std::string_view executable)
{
    std::string folder = folderOf(executable);
    if (folder.empty())
        folder = "./";
    const std::string last = fileName(withoutTrailingSeparator(folder));
    if (lowerRus(last) == "bin")
        folder = folderOf(withoutTrailingSeparator(folder));
    return folder.empty() ? "./" : folder;
}

std::string executablePath()
{
    // Read once: the program's file stays where it was started from for the
    // life of the process (windows ask for it each time they read a layout).
    static const std::string path = [] {
        std::error_code ec;
        const auto link = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : link.string();
    }();
    return path;
}

std::string installedFilesFolder()
{
    return installedFilesFolder(executablePath());
}

std::string installedFilesFolder(std::string_view executable)
{
    if (executable.empty())
        return {};
    const std::string folder = folderOf(executable);
    if (folder.empty() || lowerRus(fileName(withoutTrailingSeparator(folder))) != "bin")
        return {};
    const std::string files = joinPath(folderOf(withoutTrailingSeparator(folder)), "lib/quaxel/");
    std::error_code ec;
    return std::filesystem::is_directory(files, ec) ? files : std::string();
}

std::string tempFolder()
{
    std::error_code ec;
    const auto path = std::filesystem::temp_directory_path(ec);
    return withTrailingSeparator(ec ? std::string("/tmp") : path.string());
}

std::string runtimeFolder()
{
    const std::string runtime = environmentValue("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (!runtime.empty() && runtime.front() == '/' && std::filesystem::is_directory(runtime, ec))
        return withTrailingSeparator(runtime);
    return tempFolder();
}

std::string privateRuntimeFolder(std::string_view name)
{
    const std::string runtime = environmentValue("XDG_RUNTIME_DIR");
    std::error_code ec;
    const bool usable = !runtime.empty() && runtime.front() == '/' && std::filesystem::is_directory(runtime, ec);
    const std::string folder = usable ? joinPath(runtime, name)
                                      : joinPath(tempFolder(), std::string(name) + "-" + std::to_string(geteuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Cannot create the folder " + folder + ": " + std::strerror(errno));
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        throw std::runtime_error("Cannot read the folder " + folder + ": " + std::strerror(errno));
    // In a shared temp folder another user may have made the name first.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        throw std::runtime_error("The folder " + folder + " does not belong to this user");
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw std::runtime_error("The folder " + folder + " is open to other users");
    return withTrailingSeparator(folder);
}

} // namespace qx::os
