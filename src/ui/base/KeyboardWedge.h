#pragma once

// A scanner that types like a keyboard: a digit starts a reading and the
// keys that follow quickly are collected; a pause ends it. Whether what was
// collected is a scan or a person's typing (given back to the focused
// control) is decided by the rules of the window that listens: the document
// register takes two keys or more within 20 ms of each other as a scan; the
// counting sheet of a revision waits 50 ms after each key and takes only a
// reading that ends in Enter. The clock is the caller's (milliseconds), so
// the rules are tested without waiting.
//
//   TKeyboardWedge w(TKeyboardWedge::Rules{.GapMs = 50, .EndMs = 50, .ScanNeedsEnter = true});
//   w.KeyUp(U'1', 0); w.KeyUp(U'2', 10); w.KeyUp(U'\r', 20);   // Scan "12"

#include <string>

class TKeyboardWedge {
public:
    struct Rules {
        // A key later than this after the previous one ends the reading
        // before it (and starts a new one).
        double GapMs = 20;
        // Silence that ends a reading (Tick).
        double EndMs = 30;
        // Only a reading that ends in Enter is a scan; else two keys or
        // more (Enter counted) are.
        bool ScanNeedsEnter = false;
    };
    struct Result {
        enum Kind { None, Held, Scan, Release } kind = None;
        std::string text;  // Scan: the code; Release: the keys held back
    };

    TKeyboardWedge() = default;
    explicit TKeyboardWedge(Rules R) : rules_(R) {}

    // A key's character (Enter is '\r') going up at TimeMs.
    Result KeyUp(char32_t Ch, double TimeMs);
    // Time passes without keys.
    Result Tick(double TimeMs);
    bool Reading() const { return reading_; }
    const Rules& rules() const { return rules_; }

private:
    Result finish();
    Rules rules_;
    bool reading_ = false;
    double last_ = 0;
    std::string text_;
};
