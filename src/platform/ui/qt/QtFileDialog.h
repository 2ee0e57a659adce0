#pragma once

#include "platform/ui/FileDialog.h"

namespace qx::ui::qt {

// The Qt file dialog for a request; with a check box caption the dialog is
// Qt's own (not the desktop's), so the box can sit under the file list.
bool showQtFileDialog(FileDialogRequest& request);

// The classic filter "Text|*.txt;*.csv|All|*.*" as Qt's "Text (*.txt *.csv);;All (*.*)".
std::string qtFilterOf(const std::string& classicFilter);

// Qt's own dialogs (files, fonts, colours, the replace question) speak
// Russian: Qt's translations of them are loaded once for the application.
// False when the translation files are not installed.
bool installQtRussianTexts();

} // namespace qx::ui::qt
