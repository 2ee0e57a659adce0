/*
 * Helpers for a text description of a grid: they tell which names count as secret, pad columns and
 * list menu shortcuts.
 */
#include "ui/grids/GridDataInfo.h"

#include "core/data/StrProc.h"

using namespace qx::ui;

bool IsSecretDataName(const std::string& Name) {
    const std::string u = UpperCaseRus(Name);
    // Matches anywhere in the name, so MONKEY counts through KEY; only the exact name IDKEY is
    // exempt.
    for (const char* w : {"PASS", "PARAMS", "SECRET", "KEY", "PIN", "TOKEN"})
        if (u.find(w) != std::string::npos && u != "IDKEY") return true;
    return false;
}

std::string PadToChars(std::string Text, size_t Width) {
    // Counts UTF-8 characters by skipping continuation bytes: "Имя" is 6 bytes but 3 characters.
    // Longer text is not cut.
    size_t chars = 0;
    for (unsigned char c : Text)
        if ((c & 0xC0) != 0x80) ++chars;
    if (chars < Width) Text.append(Width - chars, ' ');
    return Text;
}

void AppendPopupHotKeyLines(const PopupMenu& Menu, std::vector<std::string>& Lines) {
    Lines.push_back("");
    Lines.push_back("");
    Lines.push_back("");
    Lines.push_back("   ******************************************************  ");
    Lines.push_back("Горячие клавиши меню " + Menu.name());
    auto line = [&](const MenuItem* it) {
        if (!it->shortCut()) return;
        std::string l = "  " + PadToChars(it->caption(), 50) + "  " + PadToChars(shortCutToText(it->shortCut()), 15);
        if (!it->enabled()) l += "  (Запрещен)";
        Lines.push_back(l);
    };
    for (const MenuItem* top : Menu.items().items()) {
        // Subitems precede their parent, one level deep.
        for (const MenuItem* sub : top->items()) line(sub);
        line(top);
    }
}
