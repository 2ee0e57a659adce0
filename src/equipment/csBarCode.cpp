#include "equipment/csBarCode.h"

namespace {

std::string trimControl(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) < 33) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) --e;
    return s.substr(b, e - b);
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

} // namespace

void TcsBarCode::Parse(const std::string& Text) {
    Kind = 5;
    const std::string t = trimControl(Text);
    if (startsWith(t, PrefWeight) || (!PrefWeight2.empty() && startsWith(t, PrefWeight2)) ||
        (!PrefWeight3.empty() && startsWith(t, PrefWeight3))) {
        IsWeightCode = true;
        Code = t.substr(0, 7);
        Kind = 2;
        // Five characters from the eighth are the weight in thousandths.
        const std::string w = Text.size() > 7 ? Text.substr(7, 5) : std::string();
        int grams = 0;
        bool number = !w.empty();
        for (char c : w) {
            if (c < '0' || c > '9') number = false;
            else grams = grams * 10 + (c - '0');
        }
        Weight = number ? grams / 1000.0 : 0;
        return;
    }
    IsWeightCode = false;
    Code = Text;
    Weight = 0;
    const int n = int(Text.size());
    if (startsWith(Text, PrefLocal)) Kind = 3;
    else if (n == LengthEAN13) Kind = 0;
    else if (n == LengthEAN8) Kind = 1;
    else if (n == LenShortCode) Kind = 4;
}

std::string TcsBarCode::GetSearchCode(const std::string& Text) {
    if (trimControl(Text).empty()) return {};
    Parse(Text);
    return Code;
}
