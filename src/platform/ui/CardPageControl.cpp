/*
 * Adds a switch for hiding the tabs and a page-turning key to the page control.
 */
#include "platform/ui/CardPageControl.h"

#include "platform/value/Keys.h"

namespace qx::ui {

CardPageControl::CardPageControl(Component* owner) : PageControl(owner) {}

void CardPageControl::setTabsVisible(bool v) {
    if (tabsVisible_ == v) return;
    tabsVisible_ = v;
    changed(Change::State);
}

void CardPageControl::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (key == vk::F3 && shift::keys(shift) == shift::Ctrl) {
        if (activePage()) selectNextPage(true);
        // Zeroed even without an active page, so the keystroke counts as handled; other keys go to
        // the base class.
        key = 0;
        return;
    }
    PageControl::defaultKeyDown(key, shift);
}

} // namespace qx::ui
