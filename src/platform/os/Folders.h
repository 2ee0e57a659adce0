#pragma once

#include <string>
#include <string_view>

namespace qx::os {

// Every folder returned here ends with "/", so that the business code can
// append a file name as it does with the home folder.

// The per-user application-data folder: $XDG_CONFIG_HOME when it is an
// absolute path, otherwise ~/.config. The program keeps its per-user files
// in its "Quaxel" subfolder there.
std::string appDataFolder();

// The program's home folder (its settings file, enterprise configuration
// files, logs): $QUAXEL_HOME when set and not empty (a relative value is
// taken from the current folder at the moment of the call), otherwise
// homeFolderForProgram() of the running executable when that folder holds
// "Setting.ini", otherwise ~/quaxel. Always absolute.
std::string programHomeFolder();

// The folder of a program file, stepping over a last folder named "bin"
// (any case): /opt/shop/bin/quaxel gives /opt/shop/, /opt/shop/prog/quaxel
// keeps /opt/shop/prog/.
std::string homeFolderForProgram(std::string_view executablePath);

// The running executable's own path ("" when the system does not tell).
std::string executablePath();

// The folder of an installed program's own files that are no executables
// (its database engine root, the template of a new enterprise's database):
// <prefix>/lib/quaxel/ for the executable <prefix>/bin/quaxel (a last
// folder named "bin", any case), when that folder exists; "" otherwise, as
// for a program run from its build tree.
std::string installedFilesFolder();
std::string installedFilesFolder(std::string_view executablePath);

// The system's folder for temporary files ($TMPDIR, else /tmp).
std::string tempFolder();

// The user's private folder for lock files and the like: $XDG_RUNTIME_DIR
// when it is an existing absolute folder, otherwise tempFolder().
std::string runtimeFolder();

// A folder of `name` that only this user may enter, for the lock files of a
// library that would otherwise share one folder between all users:
// runtimeFolder() + name when $XDG_RUNTIME_DIR is usable, else tempFolder()
// + name + "-" + the user id. Created with mode 0700 when missing. Throws
// std::runtime_error when it exists but is no folder, belongs to another
// user or is open to others.
std::string privateRuntimeFolder(std::string_view name);

} // namespace qx::os
