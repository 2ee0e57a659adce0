/*
 * Splits a reference text into a kind and an id, and reports an unusable pair in an error box
 * without stopping the caller.
 */
#include "core/data/csControlsFromBase.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"

#include <charconv>
#include <string>

namespace {

// The integer a text stands for; nothing when it is not one.
bool readInteger(std::string_view Text, int& Value) {
    const std::string t = Trim(Text);
    int v = 0;
    const char* end = t.data() + t.size();
    const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    // The whole trimmed text must be a number: "12a", a lone "+" or a value beyond int fails and
    // leaves Value untouched.
    if (t.empty() || ec != std::errc() || ptr != end) return false;
    Value = v;
    return true;
}

} // namespace

void ParseFieldSprRef(std::string_view FieldSpr, std::string_view FieldName, int& Kind, int& Id, int IdTypeSpr) {
    Kind = 0;
    Id = 0;
    size_t sep = FieldSpr.find(';');
    // A comma counts only when there is no semicolon. The id is read only after a numeric kind, so
    // "x;17" leaves both at 0.
    if (sep == std::string_view::npos) sep = FieldSpr.find(',');
    if (sep != std::string_view::npos && readInteger(FieldSpr.substr(0, sep), Kind))
        readInteger(SubStr(FieldSpr.substr(sep + 1), 1, 20), Id);
    if ((Kind < 0 || Id <= 0) && Kind != fskGoods)
        ShowError("Определите вид справочника для поля <" + std::string(FieldName) + ">" + "\r" +
                  "IdTypeSpr = " + std::to_string(IdTypeSpr));
}
