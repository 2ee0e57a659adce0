#pragma once

// Key codes, modifiers and shortcut texts: plain values, so that settings
// which store a shortcut ("Ctrl+F6") are read and checked without the forms.
// They keep the forms' namespace, where every window uses them.

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::ui {

// Virtual key codes with the numbers the desktop tradition uses, so that
// shortcuts stored in settings and scripts keep their meaning. Letters and
// digits are their upper-case ASCII codes ('A' .. 'Z', '0' .. '9').
using KeyCode = uint16_t;

namespace vk {
constexpr KeyCode Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18,
                  Pause = 19, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35,
                  Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45,
                  Delete = 46, Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109,
                  Decimal = 110, Divide = 111, F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116,
                  F6 = 117, F7 = 118, F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123;
} // namespace vk

// Modifier keys and mouse buttons held while a key or click arrives.
using ShiftState = unsigned;
namespace shift {
constexpr ShiftState None = 0, Shift = 1, Alt = 2, Ctrl = 4, LeftButton = 8, RightButton = 16,
                     MiddleButton = 32, Double = 64;
// Only the keyboard modifiers: "with no modifier" and "exactly Ctrl" compare this.
inline ShiftState keys(ShiftState s) { return s & (Shift | Alt | Ctrl); }
} // namespace shift

// A shortcut packs a key code and its modifiers into 16 bits, as menus store them.
using ShortCut = uint16_t;
constexpr ShortCut kShortCutShift = 0x2000, kShortCutCtrl = 0x4000, kShortCutAlt = 0x8000;

ShortCut makeShortCut(KeyCode key, ShiftState shift);
void splitShortCut(ShortCut sc, KeyCode& key, ShiftState& shift);

// "Ctrl+F6", "Ins", "Del", "Shift+Enter"; empty for 0.
std::string shortCutToText(ShortCut sc);
// The reverse, case ignored; 0 when the text names no key.
ShortCut textToShortCut(std::string_view text);

// The key's own name without modifiers ("F6", "Ins", "A"); empty when it has none.
std::string keyName(KeyCode key);

// The character a key types with the given modifiers, 0 when it types none
// (function keys, arrows, Ctrl combinations). Enter types 13, Esc 27, Back 8.
char32_t keyToChar(KeyCode key, ShiftState shift);

} // namespace qx::ui
