/*
 * Turns the folder entries of the machine settings into absolute working folders and makes missing
 * ones where it may. Each value is trimmed, resolved against the home folder and given a trailing
 * separator, so file names can be appended directly.
 */
#include "shell/MachineSettings.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/DateTime.h"
#include "core/data/DefineBaseFile.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A folder of the settings as a folder of this system, with its separator.
std::string folderPath(std::string_view home, std::string_view value) {
    const std::string resolved = ResolveDefinePath(home, value);
    // An empty result stays empty, which folderExists and offerToCreate take as no folder.
    return resolved.empty() ? resolved : qx::os::withTrailingSeparator(resolved);
}

// Asks before making a missing folder; an unattended run takes "Ok".
void offerToCreate(const std::string& folder) {
    if (folder.empty() || folderExists(folder)) return;
    if (ShowQuest("Каталог < " + folder + " > не существует.Создать каталог?") != 1) return;
    std::error_code ec;
    // With the error code a failure does not throw: it is shown and reading goes on.
    fs::create_directories(folder, ec);
    if (ec) ShowError("Не удалось создать каталог " + folder + ": " + ec.message());
}

} // namespace

bool folderExists(const std::string& folder) {
    std::error_code ec;
    // A plain file of that name, or a path that cannot be queried, counts as no folder.
    return !folder.empty() && fs::is_directory(folder, ec);
}

std::string MachineSettingsPath(std::string_view home) { return qx::os::joinPath(home, kMachineSettingsFile); }

TDirectorySettings ReadDirectorySettings(const qx::os::IniFile& IniFile, std::string_view home) {
    TDirectorySettings d;
    const std::string homeFolder = qx::os::withTrailingSeparator(home);
    d.ErrorDir = folderPath(home, ErrorFolderFromSettings(IniFile, home));
    offerToCreate(d.ErrorDir);

    std::string temp = Trim(IniFile.ReadString("COMMON", "TEMP_DIR", ""));
    // TEMP counts only when TEMP_DIR is missing or blank.
    if (temp.empty()) temp = Trim(IniFile.ReadString("COMMON", "TEMP", homeFolder + "temp/"));
    d.TempDir = folderPath(home, temp);
    offerToCreate(d.TempDir);

    d.ReportsDir = folderPath(home, Trim(IniFile.ReadString("COMMON", "REPORTS", "REPORTS")));

    d.LogDir = folderPath(home, Trim(IniFile.ReadString("PROTOKOLS", "LOG_DIR", homeFolder)));
    // A missing LOG_DIR reads as home, so it also lands here: with home "/srv/q/" the logs go to
    // "/srv/q/LOGS/". The comparison works because both sides end in a separator.
    if (d.LogDir.empty() || d.LogDir == homeFolder)
        d.LogDir = folderPath(home, Trim(IniFile.ReadString("COMMON", "LOGS", homeFolder + "LOGS/")));
    if (!folderExists(d.LogDir)) {
        std::error_code ec;
        fs::create_directories(d.LogDir, ec);
        // The folder itself is checked again, so the warning depends on the outcome and not on the
        // error code.
        if (!folderExists(d.LogDir)) ShowWarning("Каталог <" + d.LogDir + "> не найден");
    }

    d.WriteDestroyLog = IniFile.ReadBool("PROTOKOLS", "WRITEDESTROYLOG", false);
    if (d.WriteDestroyLog)
        d.DestroyLogFile = d.LogDir + "DESTROY_PROTOCOLS_" + FormatDateTime("ddmmyyyy_hhnnsszzz", TDateTime::now()) + ".txt";
    return d;
}
