#pragma once

// The entry of the process: the home folder and its "Setting.ini", the rule
// that keeps one running copy of the program per user when the workstation
// asks for it, the machine-wide lock that elects the instance hosting the
// restaurant print queue, and the start-up that the main window runs: the
// working folders and error logs, the demo enterprise of the first start,
// the choice and opening of the enterprise and the schema upgrade.

#include "core/data/Schema.h"
#include "core/data/csSelectBase.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/IniFile.h"
#include "platform/os/NamedMutex.h"
#include "shell/EnterpriseSetup.h"
#include "shell/MachineSettings.h"

#include <memory>
#include <optional>
#include <string>

// The per-user lock: this text directly followed by the user's name.
inline constexpr const char* kSingleInstanceLockName = "{EC5AACCB-84EC-426D-BCD0-4EC7351A2269}";
// The machine-wide lock of the print queue.
inline constexpr const char* kPrintQueueLockName = "Global\\{F638B7F0-9AC4-4130-A804-8E3E809F7FAC}";
// "Приложение уже запущенo" (its last letter is the Latin "o").
inline constexpr const char* kAlreadyRunningText = "Приложение уже запущенo";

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

// How a start-up ended.
enum class TStartResult {
    Started,     // the enterprise is open and its schema up to date
    Cancelled,   // the user cancelled the choice of the enterprise
    Failed,      // shown to the user; the program ends with a failure
};

// The start-up that the main window runs before its message loop. It owns
// what the main window will own: the machine settings file, the main
// connection `RADerovi` (the program's MainConnection while it lives) and the
// enterprise chooser.
class TProgramStart {
public:
    explicit TProgramStart(std::string home);
    ~TProgramStart();
    TProgramStart(const TProgramStart&) = delete;
    TProgramStart& operator=(const TProgramStart&) = delete;

    // The working folders and error logs, the first start's demo enterprise,
    // the choice of the enterprise, the connection and the schema upgrade.
    // Errors reach the user in the message boxes (and the error logs); the
    // result tells the caller how to end.
    TStartResult Run();

    const std::string Home;  // ends with "/"
    qx::os::IniFile IniFile;
    TqxSqlConnection RADerovi{"RADerovi"};
    TcsSelectBase csSelectBase;
    TDirectorySettings Directories;
    std::string DataDir;                       // the enterprise's data folder
    std::optional<TNewEnterprise> CreatedDemo; // made by this start
    schema::Report Upgrade;
    // The text of the failure when Run gave Failed, for the terminal.
    std::string FailureText;

    // Called when the first start has made the demo enterprise (the program
    // says so on the terminal and on screen).
    std::function<void(const TNewEnterprise&)> OnDemoCreated;

private:
    TStartResult fail(std::string text);
    void csSelectBaseAfterExecute();
};
