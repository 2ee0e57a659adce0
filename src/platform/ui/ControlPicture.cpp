/*
 * Keeps the drawing function in one program-wide slot; while the slot is empty, every picture is
 * an empty string.
 */
#include "platform/ui/ControlPicture.h"

namespace qx::ui {

std::function<std::string(Control& control)>& controlPictureProvider() {
    static std::function<std::string(Control&)> provider;
    return provider;
}

std::string controlPicture(Control& control) {
    const auto& provider = controlPictureProvider();
    return provider ? provider(control) : std::string();
}

} // namespace qx::ui
