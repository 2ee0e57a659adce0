#pragma once

// What the close of the main window leans on: the shutdown log, the
// secondary windows that subsystems keep created between uses (released
// together by DestroyAllForms), the private folder of the logged-in user's
// local tables, and the power-off that a workstation's equipment settings can
// ask for after the program ends.

#include "core/data/DateTime.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Shutdown log

// The log of the close: one line per step, the time as
// "dd.mm.yyyy hh:nn:ss:zzz", a blank and the step's text. Only written when
// [PROTOKOLS] WRITEDESTROYLOG is 1; the file is named once at start-up.
class TDestroyLog {
public:
    bool On = false;
    std::string FileName;

    void Write(std::string_view Text) const;
    // Deletes the file, so that it holds only the close that follows.
    void Reset() const;
};

// ---------------------------------------------------------------------------
// Cached windows

// A window a subsystem keeps in a global between uses.
struct TCachedForm {
    // The global holds a window that is not already being destroyed.
    std::function<bool()> Present;
    // Frees the window and clears the global.
    std::function<void()> Release;
};

// The globals DestroyAllForms releases, in its order, with the lines the
// shutdown log gets before and after each one that exists.
struct TCachedFormSlot {
    const char* Global;
    std::vector<const char*> LogBefore;
    const char* LogAfter = nullptr;
};
const std::vector<TCachedFormSlot>& CachedFormSlots();

// A subsystem hands its cached window to the shell under the global's name
// (one of CachedFormSlots(), or another name, released after those); an
// empty form takes it back. Returns the previous one.
TCachedForm SetCachedForm(std::string_view Global, TCachedForm Form);

// Frees every open cube window, then the cached windows in their order.
// Each one is released in its own guard: an error is written to the error
// log (the global's name as class, "FreeAndNil" as method, no box) and the
// next one is released all the same.
void DestroyAllForms(const TDestroyLog& Log);

// ---------------------------------------------------------------------------
// Private folder

// The private folder of a login: TempDir + "PD_" + user id + "_" + the time
// as "ddmmnnss" (day, month, minutes, seconds) + "/".
std::string PrivateDirName(std::string_view TempDir, int UserId, TDateTime Now);

// Whether a private folder may be removed: it lies inside the temporary
// folder (and is not that folder), and the program file does not lie in it.
bool MayRemovePrivateDir(std::string_view PrivateDir, std::string_view TempDir, std::string_view ProgramFile);

// Removes the private folder with the local tables in it, when it may be
// removed; true when it is gone.
bool RemovePrivateDir(std::string_view PrivateDir, std::string_view TempDir, std::string_view ProgramFile);

// ---------------------------------------------------------------------------
// Power-off after the program ends

// Whether the workstation's equipment settings ask for a power-off after
// the exit (ISPOWEROFFAFTEREXIT); installed by the equipment subsystem.
// Without one nothing is asked. Returns the previous question.
using PowerOffQuestion = std::function<bool()>;
PowerOffQuestion SetPowerOffAfterExitQuestion(PowerOffQuestion Question);
bool PowerOffAfterExitAsked();

// Asks the system for a normal power-off; a refusal is shown in an error box.
void ShutdownWindows();
