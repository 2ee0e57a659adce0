/*
 * Routes picture reads and writes to the installed backend, or to a store inside the process.
 */
#include "platform/ui/Clipboard.h"

namespace qx::ui {

namespace {

ClipboardBackend& backend() {
    static ClipboardBackend b;
    return b;
}

std::optional<std::string>& store() {
    static std::optional<std::string> s;
    return s;
}

} // namespace

ClipboardBackend setClipboardBackend(ClipboardBackend b) {
    ClipboardBackend old = std::move(backend());
    backend() = std::move(b);
    return old;
}

void setClipboardPicture(const std::string& dib) {
    // Each direction falls back by itself, so a backend with only one function leaves the other on
    // the store.
    if (backend().setPicture) backend().setPicture(dib);
    else store() = dib;
}

std::optional<std::string> clipboardPicture() {
    if (backend().picture) return backend().picture();
    return store();
}

// Fetches the whole picture just to test for it.
bool clipboardHasPicture() { return clipboardPicture().has_value(); }

} // namespace qx::ui
