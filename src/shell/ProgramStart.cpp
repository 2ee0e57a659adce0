/*
 * Supplies the pieces needed while the program starts: a handler for exceptions that reach the
 * application object, two named locks and the command-line usage text. The single-instance lock is
 * tried only when the machine settings ask for it, whereas the print queue lock is tried as soon
 * as its object is first used. Both live in function-local statics, so a lock once taken stays
 * with the process until it ends. Neither attempt waits: the caller gets an answer at once and
 * decides what to do.
 */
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
    // Empty until CheckSingleInstance fills it. A local mutex there would be destroyed on return,
    // and the lock could not outlast the check.
    static std::unique_ptr<qx::os::NamedMutex> lock;
    return lock;
}

} // namespace

void InstallAppExceptionHandler() {
    // Passes on the exception_ptr itself, so the handler can rethrow it to learn its type.
    qx::ui::app().OnException = [](std::exception_ptr e) { AppExceptionHandler("TApplication", e); };
}

// True means that this copy may go on: either the limit is off or the lock is held by this
// process.
bool CheckSingleInstance(const std::string& home) {
    const qx::os::IniFile setting(MachineSettingsPath(home));
    // A missing key reads as 0, so the limit is off unless the setting is exactly 1.
    if (setting.ReadInteger("APPLICATION", "ONLYONEINSTANCE", 0) != 1) return true;
    auto& lock = singleInstanceLock();
    // A repeated call must not compete with the lock this process already holds. After a failed
    // attempt the lock object exists but is not owned, so the code goes on to make a new one and
    // tries again.
    if (lock && lock->owned()) return true;
    // The user's name is part of the lock's name, so two different users on one machine do not
    // block each other.
    lock = std::make_unique<qx::os::NamedMutex>(kSingleInstanceLockName + qx::os::userName());
    return lock->tryLock();
}

// Tries at once but ignores the result: the object is usable either way, and TryTakeOver can be
// called again later if another holder had the lock.
TPrintQueueLock::TPrintQueueLock() : lock_(kPrintQueueLockName) { TryTakeOver(); }

// True only for the call that actually takes the lock; when it is already owned the answer is
// false. A caller that asks repeatedly thus sees true once, at the moment of the takeover, and
// must not read false as "held elsewhere".
bool TPrintQueueLock::TryTakeOver() {
    if (lock_.owned()) return false;
    return lock_.tryLock();
}

// The first call constructs the object and so makes the first attempt on the lock; later calls
// return the same object without trying again.
TPrintQueueLock& PrintQueueLock() {
    static TPrintQueueLock lock;
    return lock;
}

// Returns one string literal joined from adjacent pieces, so the caller must not free it and each
// piece needs its own line break. Descriptions start after 23 characters, as in "  --version"
// followed by 12 spaces, and continuation lines are indented by the same 23. The text is fixed: a
// changed option has to be changed here by hand too.
const char* ProgramUsage() {
    return
        "Usage: quaxel [--version | --help | --sections | --check] [--credentials FILE] [--enterprise NAME]\n"
        "       quaxel --add-enterprise NAME DATABASE [--user USER] [--password-stdin]\n"
        "       quaxel --create-enterprise NAME [DATABASE] [--user USER --password-stdin]\n"
        "       quaxel --move-enterprise NAME host[/port]:path --user USER --password-stdin\n"
        "       quaxel --grant-users NAME LOGIN [--password-stdin]\n"
        "       quaxel --set-password USER --password-stdin [--enterprise NAME]\n"
        "  (no arguments)       start the program on screen\n"
        "  --version            print the program's version\n"
        "  --sections           list the sections of the menus: code, module, caption and\n"
        "                       whether its item opens a window (or is hidden, and why); with\n"
        "                       --enterprise NAME [--credentials FILE] also the registers of\n"
        "                       that enterprise that no menu shows for want of a rights group\n"
        "  --check              open the enterprise database without a window (on the first\n"
        "                       start: create the demo enterprise), print its state, test the\n"
        "                       card cipher and exit; \"all well\" and 0 when all is well; the\n"
        "                       service account (see below) logs in and the login is reported\n"
        "  --add-enterprise     add an enterprise over an existing database, or change the\n"
        "                       database of an existing one: a file path, or host:path and\n"
        "                       host/port:path for a Firebird server; --password-stdin reads\n"
        "                       the database password from the first line of standard input\n"
        "  --create-enterprise  add an enterprise with a new database: a file (default\n"
        "                       NAME.fdb in the home folder), or host[/port]:path, made\n"
        "                       on that Firebird server and owned by --user\n"
        "  --move-enterprise    carry an enterprise's database file to a Firebird server\n"
        "                       (backup and restore by the engine) and point its\n"
        "                       configuration there; refused while another workstation\n"
        "                       has the file open\n"
        "  --grant-users        give the ordinary database login LOGIN what the program's\n"
        "                       users need (not the smart-card keys), as the enterprise's\n"
        "                       owner; with --password-stdin the login is made on the\n"
        "                       server first when it is not there; run again after an\n"
        "                       upgrade\n"
        "  --set-password       set the password of an account from the first line of\n"
        "                       standard input (the first administrator's way in without a\n"
        "                       display)\n"
        "  --enterprise NAME    the enterprise to open (NAME.DEF in the home folder); without\n"
        "                       it the one chosen last, else the first\n"
        "       quaxel [--credentials FILE] [--enterprise NAME] COMMAND [ARGUMENTS...]\n"
        "       quaxel [--credentials FILE] [--enterprise NAME] EXECUTE TASKFILE\n"
        "  COMMAND              run one command unattended as the service account\n"
        "                       (HELP lists the commands); EXECUTE runs a task file;\n"
        "                       0 only when every command succeeded\n"
        "The service account's file (\"code=\" and \"password=\" lines, mode 0600) is\n"
        "~/.config/Quaxel/service-account unless --credentials names another.\n"
        "The home folder is $QUAXEL_HOME, else the program's folder (a last folder named\n"
        "\"bin\" stepped over) when it holds Setting.ini, else ~/quaxel.\n";
}
