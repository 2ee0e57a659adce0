#pragma once

// A modal window opened from inside a key handler (F2 in a code field opens
// its list) takes its own keys: while it runs, the key that opened it no
// longer stands for a native widget's input (NativeInputScope), so the
// window's controls act on their keys themselves.

namespace qx::ui {

class NativeInputPause {
public:
    NativeInputPause();
    ~NativeInputPause();
    NativeInputPause(const NativeInputPause&) = delete;
    NativeInputPause& operator=(const NativeInputPause&) = delete;

private:
    bool saved_;
};

} // namespace qx::ui
