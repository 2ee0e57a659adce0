/*
 * Translates between key codes, packed shortcuts, their texts and typed characters, keeping no
 * state. Names go through keyName in both directions: shortCutToText asks it for the name, and
 * textToShortCut tries it on one code after another until a name matches, so an entry added to
 * kNames is written and read alike. keyToChar works apart from those names. Input that has no
 * counterpart gives 0 or empty text, not an exception.
 */
#include "platform/value/Keys.h"

#include <cctype>

namespace qx::ui {

namespace {

struct Named {
    KeyCode key;
    const char* name;
};

constexpr Named kNames[] = {
    {vk::Back, "BkSp"},   {vk::Tab, "Tab"},     {vk::Return, "Enter"}, {vk::Escape, "Esc"},
    {vk::Space, "Space"}, {vk::Prior, "PgUp"},  {vk::Next, "PgDn"},    {vk::End, "End"},
    {vk::Home, "Home"},   {vk::Left, "Left"},   {vk::Up, "Up"},        {vk::Right, "Right"},
    {vk::Down, "Down"},   {vk::Insert, "Ins"},  {vk::Delete, "Del"},   {vk::Pause, "Pause"},
    {vk::Multiply, "Num *"}, {vk::Add, "Num +"}, {vk::Subtract, "Num -"}, {vk::Divide, "Num /"},
};

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // toupper is undefined for negative values, hence the casts to unsigned char.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool startsNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalNoCase(s.substr(0, prefix.size()), prefix);
}

} // namespace

ShortCut makeShortCut(KeyCode key, ShiftState s) {
    // The mask keeps the key out of the modifier bits. Ctrl+F6 is 0x75 with 0x4000, giving 0x4075;
    // mouse button bits in s are dropped.
    ShortCut sc = ShortCut(key & 0xFF);
    if (s & shift::Shift) sc |= kShortCutShift;
    if (s & shift::Ctrl) sc |= kShortCutCtrl;
    if (s & shift::Alt) sc |= kShortCutAlt;
    return sc;
}

void splitShortCut(ShortCut sc, KeyCode& key, ShiftState& s) {
    key = KeyCode(sc & 0xFF);
    s = shift::None;
    if (sc & kShortCutShift) s |= shift::Shift;
    if (sc & kShortCutCtrl) s |= shift::Ctrl;
    if (sc & kShortCutAlt) s |= shift::Alt;
}

std::string keyName(KeyCode key) {
    for (const auto& n : kNames)
        if (n.key == key) return n.name;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
    // The range runs to code 135, which is F24, beyond the constants named in vk.
    if (key >= vk::F1 && key <= vk::F1 + 23) return "F" + std::to_string(key - vk::F1 + 1);
    if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9) return "Num " + std::to_string(key - vk::Numpad0);
    return {};
}

std::string shortCutToText(ShortCut sc) {
    KeyCode key;
    ShiftState s;
    splitShortCut(sc, key, s);
    std::string name = keyName(key);
    // Without a key name the modifiers are dropped too, so a lone "Ctrl+" is never returned.
    if (name.empty()) return {};
    std::string text;
    if (s & shift::Shift) text += "Shift+";
    if (s & shift::Ctrl) text += "Ctrl+";
    if (s & shift::Alt) text += "Alt+";
    return text + name;
}

ShortCut textToShortCut(std::string_view text) {
    ShiftState s = shift::None;
    // Prefixes are taken in any order and may repeat: "ctrl+shift+f6" gives 0x6075, which
    // shortCutToText writes back as "Shift+Ctrl+F6".
    for (;;) {
        if (startsNoCase(text, "Shift+")) { s |= shift::Shift; text.remove_prefix(6); }
        else if (startsNoCase(text, "Ctrl+")) { s |= shift::Ctrl; text.remove_prefix(5); }
        else if (startsNoCase(text, "Alt+")) { s |= shift::Alt; text.remove_prefix(4); }
        else break;
    }
    if (text.empty()) return 0;
    // Codes stop at 255 because a shortcut has one byte for the key.
    for (KeyCode k = 1; k < 256; ++k) {
        std::string name = keyName(k);
        if (!name.empty() && equalNoCase(name, text)) return makeShortCut(k, s);
    }
    return 0;
}

char32_t keyToChar(KeyCode key, ShiftState s) {
    if (s & (shift::Ctrl | shift::Alt)) return 0;
    bool up = s & shift::Shift;
    if (key >= 'A' && key <= 'Z') return up ? char32_t(key) : char32_t(key + 32);
    // With Shift held, a digit passes this test by, matches nothing below and gives 0.
    if (key >= '0' && key <= '9' && !up) return char32_t(key);
    if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9) return char32_t('0' + key - vk::Numpad0);
    switch (key) {
    case vk::Return: return 13;
    case vk::Escape: return 27;
    case vk::Back: return 8;
    case vk::Space: return ' ';
    case vk::Tab: return 9;
    case vk::Add: return '+';
    case vk::Subtract: return '-';
    case vk::Multiply: return '*';
    case vk::Divide: return '/';
    case vk::Decimal: return '.';
    default: return 0;
    }
}

} // namespace qx::ui
