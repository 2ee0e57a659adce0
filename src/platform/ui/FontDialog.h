#pragma once

// The font dialog. The presenter shows it on screen; without one (tests,
// unattended runs) it is cancelled and its title written to the run's
// protocol, unless a test installs a runner that answers it.

#include "platform/ui/Control.h"

#include <functional>
#include <string>

namespace qx::ui {

struct FontDialogRequest {
    std::string title;
    Font font;         // in: the font shown first; out: the chosen one
    int maxSize = 0;   // the largest size offered, 0 for no limit
};

using FontDialogRunner = std::function<bool(FontDialogRequest&)>;
// Installs the runner (the presenter does at start); returns the previous one.
FontDialogRunner setFontDialogRunner(FontDialogRunner runner);
// True when a font was chosen.
bool runFontDialog(FontDialogRequest& request);

} // namespace qx::ui
