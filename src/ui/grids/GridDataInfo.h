#pragma once

// Pieces shared by the data-information windows of both data grids
// (Ctrl+Shift+Q): the values such a window never shows, the padding of its
// columns, and the hot keys of the grid's popup menu.

#include "platform/ui/Menus.h"

#include <string>
#include <vector>

// A field or parameter whose value the window shows as asterisks
// (passwords, keys, connection parameters and the like).
bool IsSecretDataName(const std::string& Name);

// Text padded with blanks to Width characters (not bytes).
std::string PadToChars(std::string Text, size_t Width);

// Three empty lines, a line of asterisks, "Горячие клавиши меню " with the
// menu's name, then one line per item that has a hot key (each top item's
// sub-items first, then the item): caption, hot key, and "  (Запрещен)"
// for a disabled item.
void AppendPopupHotKeyLines(const qx::ui::PopupMenu& Menu, std::vector<std::string>& Lines);
