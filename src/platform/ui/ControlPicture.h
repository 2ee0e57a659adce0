#pragma once

// A picture of a control as the screen draws it, for windows that show a
// control as an image (the card designer's handles). Without a screen there
// is no picture: the result is empty.

#include <functional>
#include <string>

namespace qx::ui {

class Control;

// PNG bytes of the control drawn at its size; empty without a presenter
// that draws it.
std::string controlPicture(Control& control);
// The presenter's drawing of a control, installed by the presenter.
std::function<std::string(Control& control)>& controlPictureProvider();

} // namespace qx::ui
