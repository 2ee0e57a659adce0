#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace qx::os {

struct DesktopOpenOptions {
    // Absolute path of the opener program; empty: findDesktopOpener().
    std::string opener;
    // How long to wait for the opener's verdict. Desktop openers hand the
    // target to the right program and end at once; one that runs longer
    // (a program opened without a desktop session) is left to run and the
    // open counts as done.
    std::chrono::milliseconds waitForResult{2000};
};

// The desktop's "open" (xdg-open) at a fixed absolute path; "" when none of
// the usual places has it. The search path is not used, so no folder put
// into PATH decides what runs.
std::string findDesktopOpener();

// Opens a document, folder or link with the program the desktop assigns to
// it. The target is handed over as one argument of an argument vector,
// never through a shell. A target with a URL scheme ("https:", "mailto:",
// "file:") goes as it is; anything else is a file path: it goes through
// toNativePath(), must exist, and is made absolute (so that a name starting
// with "-" cannot pass for an option). Returns false with an error text when
// there is nothing to open, no opener, the opener cannot be started or ends
// with a failure.
bool openWithDesktop(std::string_view target, std::string& error, const DesktopOpenOptions& options = {});

// A tone of the frequency (Hz) for the duration (ms) on the machine's
// console speaker; false when the console does not let this user sound it.
bool consoleTone(int frequency, int durationMs);

struct PowerOffOptions {
    // Absolute path of the service manager's control program; empty: the
    // usual places of systemctl.
    std::string program;
    std::chrono::milliseconds waitForResult{10000};
};

// Asks the login manager to power the computer off: "systemctl poweroff"
// without --force, which the login manager (logind) carries out as a normal
// shutdown (services stopped in order, inhibitors and other sessions
// honoured, the policy of the machine asked). False with an error text when
// the request could not be made or was refused.
bool requestPowerOff(std::string& error, const PowerOffOptions& options = {});

} // namespace qx::os
