#pragma once

// A popup menu opened as the right mouse button opens it, and the first
// shown, enabled item the test picks clicked while it shows.
// Header only: the shared test library does not link the windows.

#include "platform/ui/Menus.h"

#include <functional>

namespace qx::ui::test {

// True when an item was clicked.
inline bool clickPopupItem(PopupMenu& menu, const std::function<bool(const MenuItem&)>& pick) {
    bool clicked = false;
    menu.showHook = [&](PopupMenu& m, int, int) {
        for (MenuItem* item : m.items().items())
            if (pick(*item) && item->visible() && item->enabled()) {
                clicked = true;
                item->click();
                return;
            }
    };
    menu.popup(10, 10);
    menu.showHook = nullptr;
    return clicked;
}

} // namespace qx::ui::test
