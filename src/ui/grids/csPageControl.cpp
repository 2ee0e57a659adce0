#include "ui/grids/csPageControl.h"

using namespace qx::ui;

void TcsPageControl::defaultKeyDown(KeyCode& key, ShiftState shift) {
    PageControl::defaultKeyDown(key, shift);
    if (key != vk::F3 || shift::keys(shift) != shift::Ctrl || !activePage()) return;
    try {
        selectNextPage(true);
        key = 0;
    } catch (...) {
        // A page that cannot be left keeps the key.
    }
}
