#include "shell/ProgramStart.h"

#include "core/data/AppExceptionHandler.h"
#include "platform/os/Environment.h"
#include "platform/os/IniFile.h"
#include "platform/ui/Application.h"
#include "shell/MachineSettings.h"

#include <memory>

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
