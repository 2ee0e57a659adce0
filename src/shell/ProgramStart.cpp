#include "shell/ProgramStart.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/Environment.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "shell/EnterpriseDatabase.h"
#include "shell/SchemaUpgrade.h"

#include <filesystem>

namespace {

// Held for the life of the process once the check has taken it.
std::unique_ptr<qx::os::NamedMutex>& singleInstanceLock() {
    static std::unique_ptr<qx::os::NamedMutex> lock;
    return lock;
}

} // namespace

void InstallAppExceptionHandler() {
    qx::ui::app().OnException = [](std::exception_ptr e) { AppExceptionHandler("TApplication", e); };
}

bool CheckSingleInstance(const std::string& home) {
    const qx::os::IniFile setting(MachineSettingsPath(home));
    if (setting.ReadInteger("APPLICATION", "ONLYONEINSTANCE", 0) != 1) return true;
    auto& lock = singleInstanceLock();
    if (lock && lock->owned()) return true;
    lock = std::make_unique<qx::os::NamedMutex>(kSingleInstanceLockName + qx::os::userName());
    return lock->tryLock();
}

TPrintQueueLock::TPrintQueueLock() : lock_(kPrintQueueLockName) { TryTakeOver(); }

bool TPrintQueueLock::TryTakeOver() {
    if (lock_.owned()) return false;
    return lock_.tryLock();
}

TPrintQueueLock& PrintQueueLock() {
    static TPrintQueueLock lock;
    return lock;
}

// ---------------------------------------------------------------------------

TProgramStart::TProgramStart(std::string home)
    : Home(qx::os::withTrailingSeparator(home)), IniFile(MachineSettingsPath(Home)) {
    MainConnection = &RADerovi;
    csSelectBase.DefineBaseFileType = "DEF";
    csSelectBase.AskAlways = false;
    csSelectBase.DBEDatabase = &RADerovi;
    csSelectBase.IniFile = &IniFile;
    csSelectBase.SetDirectory(Home);
    csSelectBase.AfterExecute = [this] { csSelectBaseAfterExecute(); };
}

TProgramStart::~TProgramStart() {
    try {
        RADerovi.Close();
    } catch (...) {
    }
    if (MainConnection == &RADerovi) MainConnection = nullptr;
}

TStartResult TProgramStart::fail(std::string text) {
    FailureText = std::move(text);
    return TStartResult::Failed;
}

TStartResult TProgramStart::Run() {
    try {
        std::filesystem::create_directories(Home);
        // What a killed first start or a killed --create-enterprise left behind.
        removeHalfMadeDatabases(Home);
        if (csSelectBase.FillBaseList().empty()) {
            CreatedDemo = CreateDemoEnterprise(Home);
            IniFile.Reload();
            if (OnDemoCreated) OnDemoCreated(*CreatedDemo);
        }

        Directories = ReadDirectorySettings(IniFile, Home);
        // The workstation log is named as the user object names the
        // workstation (the terminal client unless it is the console).
        InitErrorLogs(Home, Directories.ErrorDir, WorkstationNameFrom(CurrentWorkstationEnvironment(), false));
    } catch (const std::exception& e) {
        const std::string text = GetErrorText();
        ReportError("TfrmMain", "FormShow", e.what(), false);
        ShowError(text);
        return fail(text);
    }

    try {
        if (!csSelectBase.Execute(false)) return TStartResult::Cancelled;
    } catch (const std::exception& e) {
        const std::string text = GetErrorText();
        ReportError("TcsSelectBase", "Execute", e.what(), false);
        ShowError(text);
        return fail(text);
    }
    if (!RADerovi.Connected()) {
        const std::string defineFile = csSelectBase.Directory() + csSelectBase.BaseName + ".DEF";
        return fail("не удалось открыть предприятие \"" + csSelectBase.BaseName + "\" (" + defineFile + ")" +
                    (csSelectBase.LastConnectError.empty() ? "" : ": " + csSelectBase.LastConnectError));
    }

    Upgrade = UpgradeSchema(RADerovi.Attachment());
    if (!Upgrade.failures.empty())
        return fail("схема базы данных не обновлена: " + Upgrade.failures.front().object + ": " +
                    Upgrade.failures.front().message);
    return TStartResult::Started;
}

void TProgramStart::csSelectBaseAfterExecute() {
    // The enterprise's folders are taken from its configuration; a relative
    // one lies under the home folder.
    DataDir = qx::os::withTrailingSeparator(Trim(csSelectBase.DBaseDir));
}
