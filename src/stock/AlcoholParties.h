#pragma once

// The alcohol declaration input of a document ("Ввод информации для
// декларации"). The declaration forms are not part of the program yet:
// the call answers so and does nothing.

#include <string>

// False when nothing was entered.
bool ShowAlcoholParties(const std::string& FilterText, int IdDoc);
