#include "ui/grids/ColumnDefs.h"

#include "core/data/StrProc.h"

#include <charconv>

std::string FontToText(const qx::ui::Font& Font) {
    std::string s = Font.name + ";" + std::to_string(Font.size) + ";";
    if (Font.bold) s += "B;";
    if (Font.italic) s += "I;";
    if (Font.underline) s += "U;";
    if (Font.strikeOut) s += "S;";
    return s;
}

qx::ui::Font TextToFont(std::string_view Text) {
    qx::ui::Font f;
    const std::string t = UpperCaseRus(Text);
    if (Trim(t).empty()) return f;
    const size_t first = t.find(';');
    f.name = t.substr(0, first);
    if (first == std::string::npos) return f;
    const size_t second = t.find(';', first + 1);
    const std::string size = Trim(t.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    int n = 0;
    auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), n);
    if (ec != std::errc() || end != size.data() + size.size()) return f;
    f.size = n;
    f.bold = t.find(";B;") != std::string::npos;
    f.italic = t.find(";I;") != std::string::npos;
    f.strikeOut = t.find(";S;") != std::string::npos;
    f.underline = t.find(";U;") != std::string::npos;
    return f;
}

TColumnDef& TColumnDefs::Add(TColumnDef Def) {
    items_.push_back(std::make_unique<TColumnDef>(std::move(Def)));
    return *items_.back();
}

int TColumnDefs::IndexOfField(std::string_view FieldName) const {
    const std::string wanted = UpperCaseAnsi(FieldName);
    for (size_t i = 0; i < items_.size(); ++i)
        if (UpperCaseAnsi(items_[i]->FieldName) == wanted) return int(i);
    return -1;
}
