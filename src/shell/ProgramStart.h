#pragma once

// The entry of the process: the rule that keeps one running copy of the
// program per user when the workstation asks for it, the machine-wide lock
// that elects the instance hosting the restaurant print queue, and the
// handler of errors that escape the windows. The start-up itself is the main
// window's (MainForm.h).

#include "platform/os/NamedMutex.h"

#include <string>

// The per-user lock: this text directly followed by the user's name.
inline constexpr const char* kSingleInstanceLockName = "{EC5AACCB-84EC-426D-BCD0-4EC7351A2269}";
// The machine-wide lock of the print queue.
inline constexpr const char* kPrintQueueLockName = "Global\\{F638B7F0-9AC4-4130-A804-8E3E809F7FAC}";
// "Приложение уже запущенo" (its last letter is the Latin "o").
inline constexpr const char* kAlreadyRunningText = "Приложение уже запущенo";

// The text of `quaxel --help`: the ways to start the program, its options
// and where it keeps its files (the manual page is made from it).
const char* ProgramUsage();

// Makes `AppExceptionHandler` the handler of errors that escape the event
// handlers of the program's windows.
void InstallAppExceptionHandler();

// The single-instance check: when [APPLICATION] ONLYONEINSTANCE of home +
// "Setting.ini" is 1, the per-user lock must be free; it is then held until
// the process ends. True when this instance may run (also when the setting
// is off: no lock is taken then).
bool CheckSingleInstance(const std::string& home);

// The machine-wide lock of the print queue. The instance that holds it hosts
// the queue; the others try again from time to time (TryTakeOver) and take
// over when its holder ends, so the queue never stays without a host.
class TPrintQueueLock {
public:
    // How often an instance without the lock tries again.
    static constexpr int RetryIntervalMs = 2000;

    TPrintQueueLock();
    bool Owned() const { return lock_.owned(); }
    // Tries to take the lock; true when this call took it.
    bool TryTakeOver();

private:
    qx::os::NamedMutex lock_;
};

// The process's print-queue lock, tried at its first use.
TPrintQueueLock& PrintQueueLock();
