/*
 * Passes each font request to the one installed runner, or cancels it with a protocol line when
 * there is none.
 */
#include "platform/ui/FontDialog.h"

#include "platform/ui/Application.h"

namespace qx::ui {

namespace {
FontDialogRunner& runner() {
    static FontDialogRunner r;
    return r;
}
} // namespace

FontDialogRunner setFontDialogRunner(FontDialogRunner r) {
    FontDialogRunner old = std::move(runner());
    runner() = std::move(r);
    return old;
}

bool runFontDialog(FontDialogRequest& request) {
    if (!runner()) {
        app().writeProtocol("Font dialog cancelled without a screen: " + request.title);
        return false;
    }
    // Called through a copy, so a runner replaced while its dialog is open stays alive.
    FontDialogRunner r = runner();
    return r(request);
}

} // namespace qx::ui
