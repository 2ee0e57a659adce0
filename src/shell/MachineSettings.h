#pragma once

// "Setting.ini" in the home folder: the machine settings file that the whole
// program shares. Every section and key read or written there:
//
//   [APPLICATION] ONLYONEINSTANCE           1: one running instance per user (default 0)
//   [LAST_BASE]   NAME                      the enterprise chosen last
//                 ASK_ALWAYS                show the enterprise chooser at every start (default 1)
//   [COMMON]      FILTERDEFFILESBYCOMPUTERNAME  offer only the workstation's configurations (default 0)
//                 CANWORKFROMTERMINAL       the chooser's workstation name ignores the terminal client (default 0)
//                 ERRORS                    error folder when ERROR_DIR is empty (default home + "Errors/")
//                 TEMP_DIR, TEMP            temporary folder (TEMP default home + "temp/")
//                 REPORTS                   report folder (default "REPORTS")
//                 LOGS                      log folder when LOG_DIR is the home folder (default home + "LOGS/")
//   [PROTOKOLS]   ERROR_DIR                 folder of the workstation's error log
//                 LOG_DIR                   log folder (default home)
//                 WRITEDESTROYLOG           write the shutdown log (default 0)
//   [CENNIC_PRINT] SHOW_LABEL, TYPE_SECTION, CODE_SECTION, ONLY_OSTATKI   the price-tag printing card
//   [SERIAL_PORTS] COM1, COM2, ...          the device file of a port the settings name "COMn"
//                                           (default /dev/ttyS0 for COM1 and so on; read by platform/devices)
//
// Booleans are written "1"/"0" and read as integers: a value that is not a
// number ("yes") reads as the default. Folder values may be relative; they
// are taken from the home folder, never from the current folder.

#include <string>
#include <string_view>

namespace qx::os {
class IniFile;
}

inline constexpr const char* kMachineSettingsFile = "Setting.ini";

// home + "Setting.ini".
std::string MachineSettingsPath(std::string_view home);

// Whether a folder of the settings is there (an empty name is none).
bool folderExists(const std::string& folder);

// The working folders of the program, each with a trailing "/".
struct TDirectorySettings {
    std::string ErrorDir;    // "" when the settings leave it empty
    std::string TempDir;
    std::string ReportsDir;  // replaced by the enterprise's own REPORTS when it has one
    std::string LogDir;
    bool WriteDestroyLog = false;
    std::string DestroyLogFile;  // LogDir + "DESTROY_PROTOCOLS_" + time stamp + ".txt" when WriteDestroyLog
};

// Reads the folders from the machine settings: the error and temporary
// folders are made, with all missing parents, when the user answers "Ok" to
// "Каталог < folder > не существует.Создать каталог?" (an unattended run
// takes that answer); the log folder is made without asking, and "Каталог <"
// + folder + "> не найден" is shown when it still is missing.
TDirectorySettings ReadDirectorySettings(const qx::os::IniFile& IniFile, std::string_view home);
