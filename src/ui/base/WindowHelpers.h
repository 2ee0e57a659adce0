#pragma once

// Lookups of forms and controls by name, sizes at the screen's resolution
// and the program's own version number.

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// The width a window needs to show Title whole in its title bar: the title
// in a plain bold face of at least 9 points beside the window's icon and three buttons (a window
// manager may draw minimize and maximize on a window that asks for neither:
// Openbox keeps them on dialogs).
int TitleBarWidth(const qx::ui::Form& Window, std::string_view Title);
// The running program's version. Always succeeds: the build stamps the
// version into the program (the build number is 0).
void GetExeVersion(uint16_t& Major, uint16_t& Minor, uint16_t& Release, uint16_t& Build);
// A choice of lines by check marks: a modal window "TfrmCheckedRow" lists
// Items (line i has id i, from 0) with the ids of the comma list Checked
// ticked. Result is emptied first; on OK it holds the ticked ids, each
// after a comma, with a final comma. A missing or empty list is reported
// in an information box and nothing is shown.
void GetCheckedRow(const std::vector<std::string>* Items, const std::string& Caption, const std::string& Checked,
                   std::string& Result);
