/*
 * Fills the bar's ten panels in the constructor, the last one without text, and removes them in
 * the destructor, where an exception from clearPanels is swallowed.
 */
#include "ui/base/StatusBarForGrid.h"

TStatusBarForGrid::TStatusBarForGrid(qx::ui::Component* owner) : StatusBar(owner) {
    setPanels({{"F1-Помощь", 75},
               {"F2-Сохран.", 75},
               {"F3-Сортир.", 75},
               {"F4-Редакт.", 75},
               {"Ins-Добавить", 80},
               {"Del-Удалить", 80},
               {"F6-Фильтр", 75},
               {"F9-Печать", 75},
               {"F10-Выход", 75},
               {"", 75}});
}

TStatusBarForGrid::~TStatusBarForGrid() {
    try {
        clearPanels();
    } catch (...) {
        // A destructor cannot raise.
    }
}
