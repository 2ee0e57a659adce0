#pragma once

// A popup menu opened as the right mouse button opens it, and the first
// shown, enabled item the test picks clicked while it shows.
// Header only: the shared test library does not link the windows.

#include "platform/ui/Menus.h"

#include <functional>
#include <string>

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

// The same for an item of a submenu: the shown, enabled item of that
// caption under the shown, enabled submenu of that caption.
inline bool clickPopupSubItem(PopupMenu& menu, const std::string& submenu, const std::string& caption) {
    bool clicked = false;
    menu.showHook = [&](PopupMenu& m, int, int) {
        for (MenuItem* sub : m.items().items())
            if (sub->caption() == submenu && sub->visible() && sub->enabled())
                for (MenuItem* item : sub->items())
                    if (item->caption() == caption && item->visible() && item->enabled()) {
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
