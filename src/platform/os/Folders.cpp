#include "platform/os/Folders.h"

#include "platform/os/Environment.h"
#include "platform/os/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qx::os {
namespace {

std::string variable(const char* name)
{
    return environmentVariable(name).value_or(std::string());
}

std::string userHomeFolder()
{
    if (std::string home = variable("HOME"); !home.empty())
        return home;
    if (UserAccount account = currentUserAccount(); account.home)
        return *account.home;
    return "/";
}

} // namespace

std::string appDataFolder()
{
    if (std::string config = variable("XDG_CONFIG_HOME"); !config.empty() && config.front() == '/')
        return withTrailingSeparator(config);
    return joinPath(userHomeFolder(), ".config/");
}

std::string programHomeFolder()
{
    if (std::string home = variable("QUAXEL_HOME"); !home.empty())
        return withTrailingSeparator(home);
    return homeFolderForProgram(executablePath());
}

std::string homeFolderForProgram(std::string_view executable)
{
    std::string folder = folderOf(executable);
    if (folder.empty())
        folder = "./";
    const std::string last = fileName(withoutTrailingSeparator(folder));
    if (foldCase(last) == "bin")
        folder = folderOf(withoutTrailingSeparator(folder));
    return folder.empty() ? "./" : folder;
}

std::string executablePath()
{
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string tempFolder()
{
    std::error_code ec;
    const auto path = std::filesystem::temp_directory_path(ec);
    return withTrailingSeparator(ec ? std::string("/tmp") : path.string());
}

std::string runtimeFolder()
{
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (!runtime.empty() && runtime.front() == '/' && std::filesystem::is_directory(runtime, ec))
        return withTrailingSeparator(runtime);
    return tempFolder();
}

} // namespace qx::os
