/*
 * Collects key characters into one held text until a slow key, Enter or a Tick ends the reading,
 * then hands the text out through finish, which clears the state for the next digit.
 */
#include "ui/base/KeyboardWedge.h"

TKeyboardWedge::Result TKeyboardWedge::finish() {
    Result r;
    std::string text;
    for (char c : text_)
        if (c != '\r' && c != '\n') text += c;
    const bool endsInEnter = !text_.empty() && text_.back() == '\r';
    // Enter counts as a key here: without ScanNeedsEnter, "5" and Enter give Scan "5", while a
    // lone "5" is released.
    const bool scan = rules_.ScanNeedsEnter ? endsInEnter && !text.empty() : text_.size() >= 2;
    r.kind = scan ? Result::Scan : Result::Release;
    r.text = scan ? text : text_;
    reading_ = false;
    text_.clear();
    return r;
}

TKeyboardWedge::Result TKeyboardWedge::KeyUp(char32_t Ch, double TimeMs) {
    if (!reading_) {
        if (Ch < U'0' || Ch > U'9') return {};
        reading_ = true;
        last_ = TimeMs;
        text_ = std::string(1, static_cast<char>(Ch));
        return {Result::Held, {}};
    }
    if (TimeMs - last_ > rules_.GapMs) {
        // Too slow for a scanner: what was held is a person's typing, and
        // this key starts over.
        Result r = finish();
        if (r.kind == Result::Release) {
            Result again = KeyUp(Ch, TimeMs);
            (void)again;
        }
        return r;
    }
    last_ = TimeMs;
    text_ += Ch < 128 ? static_cast<char>(Ch) : '?';
    if (Ch == U'\r') return finish();
    return {Result::Held, {}};
}

TKeyboardWedge::Result TKeyboardWedge::Tick(double TimeMs) {
    // With the default rules a key exactly 20 ms later still joins, and silence of exactly 30 ms
    // ends the reading.
    if (!reading_ || TimeMs - last_ < rules_.EndMs) return {};
    return finish();
}
