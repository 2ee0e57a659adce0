#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qx::os {

// The value of an environment variable as it stands; nothing when unset.
std::optional<std::string> environmentVariable(std::string_view name);

// The value a variable has for the business code, which was written against
// the Windows environment: APPDATA, USERNAME and COMPUTERNAME give
// appDataFolder() (without its trailing separator), userName() and
// computerName(); every other variable its own value, or "" when unset.
std::string windowsEnvironmentVariable(std::string_view name);

// The effective user's login name and home folder as the password database
// has them; each is nothing when there is no entry or the entry has none.
struct UserAccount {
    std::optional<std::string> name;
    std::optional<std::string> home;
};
UserAccount currentUserAccount();

// The user's name: USERNAME when set and not empty, otherwise the login name
// of the effective user (the password database, then LOGNAME and USER).
std::string userName();

// The workstation's name: COMPUTERNAME when set and not empty, otherwise
// the host name up to its first dot.
std::string computerName();

// The terminal-session variables. A local desktop session has neither, so
// they are nothing unless set in the environment.
std::optional<std::string> sessionName();
std::optional<std::string> clientName();

} // namespace qx::os
