/*
 * Answers questions about the environment, the effective user and the host, giving Windows
 * variable names values from Unix sources. Variable lookups end in environmentVariable(), which
 * tells an unset variable from an empty one; userName() and computerName() treat both alike and go
 * on to their next source. Only the account is kept between calls, under a mutex.
 */
#include "platform/os/Environment.h"

#include "platform/os/Folders.h"
#include "platform/os/Paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace qx::os {
namespace {

std::string variable(const char* name)
{
    return environmentVariable(name).value_or(std::string());
}

} // namespace

std::optional<std::string> environmentVariable(std::string_view name)
{
    // getenv() needs a closing zero, which a view need not have. The value is copied out because a
    // later setenv() may invalidate the pointer.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::string windowsEnvironmentVariable(std::string_view name)
{
    if (name == "APPDATA")
        return withoutTrailingSeparator(appDataFolder());
    if (name == "USERNAME")
        return userName();
    if (name == "COMPUTERNAME")
        return computerName();
    return environmentVariable(name).value_or(std::string());
}

UserAccount currentUserAccount()
{
    // Read once per effective user: the program names its user on every
    // line it logs, and the password database is a file read through.
    static std::mutex mutex;
    static std::optional<std::pair<uid_t, UserAccount>> kept;
    const uid_t uid = geteuid();
    const std::lock_guard lock(mutex);
    if (kept && kept->first == uid)
        return kept->second;
    UserAccount account;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() gives -1 when the system names no limit.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        // The entry's strings lie in buffer, so they are copied before it goes.
        if (found->pw_name)
            account.name = found->pw_name;
        if (found->pw_dir)
            account.home = found->pw_dir;
    }
    kept.emplace(uid, account);
    return account;
}

std::string userName()
{
    // Reads the raw variable: windowsEnvironmentVariable("USERNAME") would call back here without
    // end.
    if (std::string name = variable("USERNAME"); !name.empty())
        return name;
    if (UserAccount account = currentUserAccount(); account.name && !account.name->empty())
        return *account.name;
    if (std::string name = variable("LOGNAME"); !name.empty())
        return name;
    return variable("USER");
}

std::string computerName()
{
    if (std::string name = variable("COMPUTERNAME"); !name.empty())
        return name;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return {};
    std::string name(host);
    // "till3.shop.lan" gives "till3"; without a dot find() gives npos and the whole name stays.
    return name.substr(0, name.find('.'));
}

std::optional<std::string> sessionName() { return environmentVariable("SESSIONNAME"); }

std::optional<std::string> clientName() { return environmentVariable("CLIENTNAME"); }

} // namespace qx::os
