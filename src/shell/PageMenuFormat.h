#pragma once

// The stored form of a menu page (table USERSSHEETSETTING): SheetMenu holds
// one line per menu section, "Caption=" and one entry per item
// ("Caption[::HotKey],Code;"); SheetCoolBar one line per picture tool bar,
// "Caption=" and one entry per button ("Caption,Code,Picture;"), stored from
// the last button to the first. There is no escaping: commas, ";", "=",
// "::" and line breaks in captions are stored as blanks.

#include "shell/SectionDispatcher.h"

#include <string>
#include <string_view>
#include <vector>

struct TSheetMenuItem {
    std::string Caption;
    std::string HotKey;  // "Alt+F5"; empty when none
    int Code = 0;
    friend bool operator==(const TSheetMenuItem&, const TSheetMenuItem&) = default;
};
struct TSheetMenuSection {
    std::string Caption;
    std::vector<TSheetMenuItem> Items;
    friend bool operator==(const TSheetMenuSection&, const TSheetMenuSection&) = default;
};
struct TCoolBarButton {
    std::string Caption;
    int Code = 0;
    int Picture = 0;
    friend bool operator==(const TCoolBarButton&, const TCoolBarButton&) = default;
};
// The buttons in the order they show.
struct TCoolBarLine {
    std::string Caption;
    std::vector<TCoolBarButton> Buttons;
    friend bool operator==(const TCoolBarLine&, const TCoolBarLine&) = default;
};

// A line whose codes or pictures are no integers is skipped (with a line in
// the error log); the other lines are read.
std::vector<TSheetMenuSection> ParseSheetMenu(std::string_view Text);
std::string FormatSheetMenu(const std::vector<TSheetMenuSection>& Sections);
std::vector<TCoolBarLine> ParseSheetCoolBar(std::string_view Text);
std::string FormatSheetCoolBar(const std::vector<TCoolBarLine>& Lines);

// GetRightsKind, the kind of right a section code needs, is the section
// dispatcher's.
