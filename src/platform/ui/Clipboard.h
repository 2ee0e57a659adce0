#pragma once

// The clipboard's picture. Pictures travel as a device-independent bitmap
// (the bitmap info header and the pixels, as programs on the desktop have
// always exchanged them), so the model needs no picture type of its own.
// The presenter connects it to the system clipboard; without one (tests,
// unattended runs) the clipboard is a store inside the process.

#include <functional>
#include <optional>
#include <string>

namespace qx::ui {

struct ClipboardBackend {
    std::function<void(const std::string& dib)> setPicture;
    // Nothing when the clipboard holds no picture.
    std::function<std::optional<std::string>()> picture;
};

// Installs the backend (the presenter does at start); an empty one goes back
// to the store inside the process. Returns the previous backend.
ClipboardBackend setClipboardBackend(ClipboardBackend backend);

void setClipboardPicture(const std::string& dib);
std::optional<std::string> clipboardPicture();
bool clipboardHasPicture();

} // namespace qx::ui
