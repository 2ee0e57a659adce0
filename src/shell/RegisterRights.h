#pragma once

// Registers and goods menus that have no rights group: they never reach a
// menu ("Документы", "Товары") or the rights tree, so the menu designer and
// the section list name them with the way to make the group.

#include <string>
#include <vector>

struct TRegisterWithoutRights {
    // Where the item would stand: "Документы", "Товары" or
    // "Дополнительные реестры".
    std::string Menu;
    std::string Name;
    // What to do to get the group.
    std::string Remedy;
};

std::vector<TRegisterWithoutRights> RegistersWithoutRights(const std::string& DataBaseName);

// One line a person reads: "Документы: <Приход> — нет группы прав, ...".
std::string RegisterWithoutRightsText(const TRegisterWithoutRights& R);
