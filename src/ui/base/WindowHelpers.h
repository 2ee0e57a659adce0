#pragma once

// Lookups of forms and controls by name, sizes at the screen's resolution
// and the program's own version number.

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

#include <cstdint>
#include <string_view>

// The last visible form whose name equals Name (case ignored); null when none.
qx::ui::Form* FindVisibleForm(std::string_view Name);
// Searches the children of Parent depth first, in child order, for a
// control whose class name and name equal ClassName and Name (case ignored).
qx::ui::Control* FindChildControl(const qx::ui::Control* Parent, std::string_view ClassName, std::string_view Name);
// Pixels given at 96 dots per inch at the screen's resolution, the fraction cut off.
int ScaleToScreen(int Pixels);
// The width of an edit for N characters in Font: half "M" and half "N"
// letters measured, plus ScaleToScreen(10); 0 for N <= 0.
int TextWidthOfChars(const qx::ui::Font& Font, int N);
// The running program's version. Always succeeds: the build stamps the
// version into the program (the build number is 0).
void GetExeVersion(uint16_t& Major, uint16_t& Minor, uint16_t& Release, uint16_t& Build);
