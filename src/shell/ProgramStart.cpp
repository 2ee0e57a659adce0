#include "shell/ProgramStart.h"

#include "core/data/csSelectBase.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <filesystem>
#include <stdexcept>

namespace {
const char* const kDemoName = "Demo";
}

void createDemoEnterprise(const std::string& home) {
    const std::string def = qx::os::joinPath(home, std::string(kDemoName) + ".DEF");
    WriteDefineBaseFile(def, {
                                 "[COMMON]",
                                 "DBASE=" + home,
                                 "REPORTS=" + qx::os::joinPath(home, "REPORTS"),
                                 "USER_DIR=" + qx::os::joinPath(home, "USERS"),
                                 "[ALIAS]",
                                 "ALIAS=QUAXEL_DEMO",
                                 "DRIVER=INTRBASE",
                                 "LOGIN=0",
                                 "[ALIAS_PARAMS]",
                                 "[DBEXPRESS_PARAMS]",
                                 "DATABASE=" + qx::os::joinPath(home, std::string(kDemoName) + ".fdb"),
                                 "USER_NAME=SYSDBA",
                                 "SQLDIALECT=1",
                             });
    qx::os::IniFile setting(qx::os::joinPath(home, "Setting.ini"));
    setting.WriteString("LAST_BASE", "NAME", kDemoName);
    setting.WriteBool("LAST_BASE", "ASK_ALWAYS", false);
}

std::optional<StartedEnterprise> startEnterprise(const std::string& home) {
    std::filesystem::create_directories(home);
    TcsSelectBase chooser;
    chooser.SetDirectory(home);
    if (chooser.FillBaseList().empty()) createDemoEnterprise(home);

    qx::os::IniFile setting(qx::os::joinPath(home, "Setting.ini"));
    chooser.IniFile = &setting;
    if (!chooser.Execute(false)) return std::nullopt;

    const std::string defineFile = qx::os::joinPath(home, chooser.BaseName + "." + chooser.DefineBaseFileType);
    const DefineBaseConfig& config = chooser.Config();
    if (!config.main.database)
        throw std::runtime_error("the configuration file " + defineFile + " names no database");
    const qx::db::ConnectParams params = config.main.toConnectParams();
    return StartedEnterprise{qx::os::withTrailingSeparator(home), chooser.BaseName, defineFile, params,
                             openEnterpriseDatabase(params)};
}
