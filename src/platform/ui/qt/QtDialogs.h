#pragma once

#include "platform/ui/Dialogs.h"

namespace qx::ui::qt {

// Qt's font and colour dialogs for the model's requests.
bool showQtFontDialog(FontDialogRequest& request);
bool showQtColorDialog(ColorDialogRequest& request);
void installDialogs();
void uninstallDialogs();

} // namespace qx::ui::qt
