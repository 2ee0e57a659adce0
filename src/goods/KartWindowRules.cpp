/*
 * Decides the card index window's price field, caption, button locks and search state from plain
 * values, with no access to screen or database. TKartSearchState carries the state between user
 * actions: SearchChanged turns the typed text into a pattern through KartSearchPattern and tells
 * the caller whether to rebuild the list, while FilterChosen, FilterOff and Reset switch the
 * flags. The other functions keep nothing between calls.
 */
#include "goods/KartWindowRules.h"

#include <cstdio>

std::string KartCenaFieldName(int CenaInKart, int PriceColumns) {
    std::string name;
    if (CenaInKart == 0) name = "CENA_R";
    else if (CenaInKart == 1) name = "LASTCENA_P";
    else if (CenaInKart >= 3) name = "CENAPRICE" + std::to_string(CenaInKart - 2);
    // Runs last, so it overrides every choice above, the empty name of 2 included: CenaInKart 5
    // gives "CENAPRICE3", but "LASTCENA_P" when there are no price columns.
    if (PriceColumns <= 0) name = "LASTCENA_P";
    return name;
}

std::string KartCaption(const TKartCaptionState& S) {
    std::string caption = S.BaseCaption;
    // An analog list returns at once, so its caption never mentions a search or filter.
    if (S.IdAnalogParent > 0) return caption + " Список аналогов";
    if (S.IsSearch && !S.SearchField.empty()) {
        if (S.SearchField == "L.FULLNAME_IND") caption += " Контекстный фильтр по Наименованию";
        else if (!S.SearchColumnCaption.empty()) caption += " Контекстный фильтр по полю " + S.SearchColumnCaption;
        else caption += " Контекстный фильтр";
        caption += ": \"" + S.SearchText + "\"";
        if (S.IsFilter) caption += " И Фильтр: " + S.FilterCaption;
        return caption;
    }
    if (S.IsFilter) caption += " Фильтр: " + S.FilterCaption;
    return caption;
}

TKartButtonRights KartButtonRights(bool ByBatch, int IdRights, bool UseRightsOnPrint,
                                   const std::function<bool(int Kind, int Id)>& HasRight) {
    TKartButtonRights r;
    if (ByBatch) {
        // HasRight is not asked when UseRightsOnPrint is off; printing then stays unlocked.
        r.PrintLocked = UseRightsOnPrint && !HasRight(314, 24);
        r.EditLocked = !HasRight(314, 1);
        r.InsertHidden = true;
        r.InsertLocked = true;
        r.DeleteLocked = !HasRight(316, 3);
    } else {
        r.PrintLocked = UseRightsOnPrint && !HasRight(IdRights, 24);
        r.EditLocked = !HasRight(304, 1);
        r.InsertLocked = true;
        r.DeleteLocked = !HasRight(IdRights, 3);
    }
    r.LastCenaEnabled = HasRight(81, 317);
    return r;
}

namespace {

// Counts UTF-8 characters by skipping continuation bytes: "мол" is 6 bytes but 3 characters.
size_t charCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

} // namespace

std::string KartSearchPattern(const std::string& Text, const std::string& LikeSymbol) {
    std::string t = trimmed(Text), out;
    if (t.empty()) return {};
    for (char c : t) {
        if (c == '*') out += LikeSymbol;
        else out += c;
    }
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the symbol. With "%", "*мол" becomes "%мол%", and "мол*" stays "мол%".
    if (out.size() < LikeSymbol.size() || out.compare(out.size() - LikeSymbol.size(), LikeSymbol.size(), LikeSymbol) != 0)
        out += LikeSymbol;
    return out;
}

bool TKartSearchState::SearchChanged(const std::string& EditText, const std::string& LikeSymbol,
                                     const std::function<bool()>& LocalFilter) {
    // SearchText includes its trailing symbol: after "мол" it is "мол%", 4 characters, so "моло"
    // may be narrowed locally while "мол" may not. LocalFilter stands last so that it runs only
    // once the length test has passed.
    if (!SearchText.empty() && charCount(EditText) >= charCount(SearchText) && LocalFilter && LocalFilter())
        return false;
    if (!(SearchInFiltrVisible && SearchInFiltrDown)) {
        IsFilter = false;
        FilterSQL.clear();
        SearchInFiltrVisible = false;
    }
    SearchText = KartSearchPattern(EditText, LikeSymbol);
    IsSearch = !SearchText.empty();
    return true;
}

void TKartSearchState::FilterChosen(const std::string& Condition, const std::string& Caption) {
    IsSearch = false;
    FilterSQL = Condition;
    FilterCaption = Caption;
    if (!trimmed(Condition).empty()) {
        IsFilter = true;
        SearchInFiltrVisible = true;
        // With no old pattern left, the next SearchChanged cannot take the local path and asks for
        // a rebuild.
        SearchText.clear();
    } else {
        FilterOff();
    }
}

void TKartSearchState::FilterOff() {
    IsFilter = false;
    SearchInFiltrVisible = false;
    IsSearch = false;
}

void TKartSearchState::Reset() {
    FilterCaption.clear();
    IsFilter = false;
    IsSearch = false;
    SearchInFiltrVisible = false;
}

std::string KartMarkupText(bool HasPriceColumn, double Price1, double LastCena) {
    if (!HasPriceColumn) return {};
    // Avoids the division by zero below.
    if (LastCena == 0) return "?%";
    const double p = (Price1 - LastCena) / LastCena * 100;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", p);
    std::string s = buf;
    // "0.##": no trailing zeros, no lone point.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative markup rounds to "-0.00", which is stripped to "-0": 99.999 over 100 shows
    // "0%".
    if (s == "-0") s = "0";
    return s + "%";
}
