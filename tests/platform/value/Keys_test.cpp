/*
 * Checks shortcut texts in both directions and the character a key types. A shortcut packs key and
 * modifiers into one value, and 0 stands for no shortcut.
 */
#include "platform/value/Keys.h"

#include <gtest/gtest.h>

using namespace qx::ui;

TEST(Keys, ShortCutTextsRoundTrip) {
    struct Row {
        KeyCode key;
        ShiftState shift;
        const char* text;
    };
    // Shift is written before Ctrl whatever the order of the flags, so that equal shortcuts have
    // one text.
    const Row rows[] = {
        {vk::F6, shift::Ctrl, "Ctrl+F6"}, {vk::Insert, shift::None, "Ins"},   {vk::Delete, shift::None, "Del"},
        {vk::F7, shift::Shift, "Shift+F7"}, {vk::Return, shift::Ctrl, "Ctrl+Enter"},
        {vk::F11, shift::Ctrl, "Ctrl+F11"}, {'Q', shift::Ctrl | shift::Shift, "Shift+Ctrl+Q"},
        {vk::Escape, shift::None, "Esc"},  {vk::Prior, shift::None, "PgUp"},
    };
    for (const auto& r : rows) {
        ShortCut sc = makeShortCut(r.key, r.shift);
        EXPECT_EQ(shortCutToText(sc), r.text);
        EXPECT_EQ(textToShortCut(r.text), sc) << r.text;
    }
}

TEST(Keys, TextToShortCutIgnoresCaseAndRejectsUnknownKeys) {
    EXPECT_EQ(textToShortCut("ctrl+f6"), makeShortCut(vk::F6, shift::Ctrl));
    // A modifier without a key is no shortcut, so the result is 0 rather than a bare Ctrl.
    EXPECT_EQ(textToShortCut("Ctrl+"), 0);
    EXPECT_EQ(textToShortCut("Bogus"), 0);
    EXPECT_EQ(shortCutToText(0), "");
}

TEST(Keys, KeysTypeCharactersOnlyWithoutCtrlOrAlt) {
    // Letter keys are identified by their capital, so Shift decides the case typed; 0 means that
    // no character results.
    EXPECT_EQ(keyToChar('A', shift::None), U'a');
    EXPECT_EQ(keyToChar('A', shift::Shift), U'A');
    EXPECT_EQ(keyToChar(vk::Return, shift::None), 13u);
    EXPECT_EQ(keyToChar('A', shift::Ctrl), 0u);
    EXPECT_EQ(keyToChar(vk::F2, shift::None), 0u);
}
