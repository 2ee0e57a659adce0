#include "ui/grids/csStatusBar.h"

#include "core/data/csDialog.h"
#include "platform/value/Keys.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>

using namespace qx::ui;

namespace {

bool startsNoCase(const std::string& s, std::string_view p) {
    if (s.size() < p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(p[i]))) return false;
    return true;
}

// The group of a key text: Enter, other keys, F1-F9, F10-F12, Esc.
int groupOf(const std::string& key) {
    if (startsNoCase(key, "Enter")) return 0;
    if (startsNoCase(key, "Esc")) return 4;
    if (key.size() >= 2 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1]))) {
        std::string digits = key.substr(1);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return digits.size() == 1 ? 2 : 3;
    }
    return 1;
}

// The width of a panel for a line: the line as the bar's font draws it
// (the presenter measures it; without one a rough measure serves) and the
// panel's frame. A wider guess would push the last panels off the bar.
int textWidthOf(const Font& f, const std::string& s) { return measureText(f, s).width; }

} // namespace

std::vector<std::string> TcsStatusBar::ShortcutLines(const PopupMenu& Menu) {
    struct Line {
        std::string key, text;
        int group;
    };
    std::vector<Line> lines;
    for (const MenuItem* it : Menu.items().items()) {
        if (!it->visible() || it->caption() == "-" || !it->shortCut()) continue;
        std::string key = shortCutToText(it->shortCut());
        if (startsNoCase(key, "Ctrl") || startsNoCase(key, "Alt") || startsNoCase(key, "Shift")) continue;
        lines.push_back({key, key + ": " + it->caption(), groupOf(key)});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.group == 1) return a.text < b.text;
        if (a.group == 2 || a.group == 3) return a.key < b.key;
        return false;
    });
    std::vector<std::string> out;
    for (const Line& l : lines) out.push_back(l.text);
    return out;
}

void TcsStatusBar::ShowShortcuts() {
    Font f = font();
    if (f.size != 8) {
        f.size = 8;
        setFont(f);
    }
    PopupMenu* menu = SourcePopupMenu.get();
    if (!menu) {
        ClearPanels();
        return;
    }
    if (auto* navMenu = dynamic_cast<TNavigatorPopup*>(menu)) {
        try {
            navMenu->CheckItems();
        } catch (...) {
            ShowMessage("Ошибка при вызове CheckItems ");
        }
    }
    std::vector<StatusPanel> panels;
    for (const std::string& line : ShortcutLines(*menu))
        panels.push_back({line, textWidthOf(f, line) + 8});
    if (!panels.empty()) panels.push_back({"", 50});
    setPanels(std::move(panels));
}

void TcsStatusBar::ClearPanels() {
    try {
        clearPanels();
    } catch (...) {
        // A bar that cannot clear its panels keeps them until it is freed.
    }
}

void SetGridEditMode(TqxDBGrid* Grid) {
    if (!Grid) return;
    Grid->SetReadOnly(false);
    for (int i = 0; i < Grid->ColumnCount(); ++i) Grid->Columns(i)->setReadOnly(false);
    Grid->setRowSelect(false);
    Grid->setEditing(true);
    Grid->setPopupMenu(nullptr);
}

void SetGridBrowseMode(TqxDBGrid* Grid, PopupMenu* Menu) {
    if (!Grid) return;
    Grid->SetReadOnly(true);
    Grid->setRowSelect(true);
    Grid->setEditing(false);
    Grid->setPopupMenu(Menu);
}
