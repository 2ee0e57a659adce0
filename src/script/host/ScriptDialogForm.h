#pragma once

// What the ready dialog forms that scripts create have in common: a name
// of their own among the owner's components (a second form of the same
// kind gets "_1", "_2" ... as a new window of the class library would), so
// that layouts keyed by the form's name find the same key every time.

#include <string>
#include <string_view>

namespace qx::ui {
class Component;
}

// The base name when no other live component of the owner has it, else the
// base name with the first free "_N".
std::string UniqueFormName(const qx::ui::Component* Owner, std::string_view Base);
