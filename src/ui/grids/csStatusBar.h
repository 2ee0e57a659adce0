#pragma once

// `TcsStatusBar`: the status bar of the list and document windows, listing
// the shortcuts of the window's popup menu as panels "key: command".

#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"

#include <string>
#include <vector>

class TcsStatusBar : public qx::ui::StatusBar {
public:
    explicit TcsStatusBar(qx::ui::Component* owner = nullptr) : StatusBar(owner) {}
    std::string className() const override { return "TcsStatusBar"; }

    qx::ui::Watch<qx::ui::PopupMenu> SourcePopupMenu;
    qx::ui::ShiftState KeyState = 0;

    // The panel texts in the order shown: Enter first, then the other keys
    // by their text, F1 to F9, F10 to F12, Esc last; keys with Ctrl, Alt or
    // Shift are left out.
    static std::vector<std::string> ShortcutLines(const qx::ui::PopupMenu& Menu);
    // A menu that mirrors a navigator shows and hides its commands first.
    void ShowShortcuts();
    void ClearPanels();
};

class TqxDBGrid;
// The grid becomes editable in place (every column, cells selectable), without
// its popup menu; browsing makes it read-only again with the given menu.
void SetGridEditMode(TqxDBGrid* Grid);
void SetGridBrowseMode(TqxDBGrid* Grid, qx::ui::PopupMenu* PopupMenu);
