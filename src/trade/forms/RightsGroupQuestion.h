#pragma once

// The question asked after an object of accounting, a kind of movement or a
// register is saved without a rights group.

#include "core/data/csDialog.h"

#include <string_view>

// "Да" is the default: without the group the new object stays out of the
// menus and the rights tree, which a user who just made it never wants, so
// Enter (and a run without a screen) creates it.
inline bool AskRightsGroupQuestion(std::string_view Caption, std::string_view Note) {
    return AnyDialog(Caption, Note, "!Да(bkOk),Нет(bkNo)") == 1;
}
