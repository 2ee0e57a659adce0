#include "equipment/csBarCode.h"

#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"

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
        // Five characters from the eighth are the weight in thousandths,
        // counted in the code as read without the line's control characters
        // around it, as the prefix was.
        const std::string w = t.size() > 7 ? t.substr(7, 5) : std::string();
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
    Code = t;
    Weight = 0;
    const int n = int(t.size());
    if (startsWith(t, PrefLocal)) Kind = 3;
    else if (n == LengthEAN13) Kind = 0;
    else if (n == LengthEAN8) Kind = 1;
    else if (n == LenShortCode) Kind = 4;
}

bool TcsBarCode::DiscountCardNumber(const std::string& Code, std::string& Number) const {
    for (size_t i = 0; i < DiscountPrefics.size(); ++i) {
        const std::string prefix = Trim(DiscountPrefics[i]);
        if (!Code.starts_with(prefix)) continue;
        if (i < DiscountSuffics.size()) {
            const std::string suffix = Trim(DiscountSuffics[i]);
            if (!Code.ends_with(suffix) || Code.size() < prefix.size() + suffix.size()) continue;
            Number = Code.substr(prefix.size(), Code.size() - prefix.size() - suffix.size());
        } else {
            Number = Code.substr(prefix.size());
        }
        return true;
    }
    return false;
}

bool TcsBarCode::IsDiscountCardCode(const std::string& Code) {
    try {
        std::string number;
        if (!DiscountCardNumber(Code, number)) return false;
        if (OnRunDiscountScript) OnRunDiscountScript(number);
        return true;
    } catch (...) {
        // A failing discount script makes the code no card's, as the callers expect.
        return false;
    }
}

std::string TcsBarCode::GetSearchCode(const std::string& Text) {
    if (trimControl(Text).empty()) return {};
    Parse(Text);
    return Code;
}

void TcsBarCode::ReadSettings(TcsCommonSetting& Settings) {
    const std::string_view s = "ШТРИХКОД";
    auto text = [&](std::string_view key, std::string& field, std::string_view def, std::string_view caption) {
        std::string v;
        Settings.ReadString(s, key, v, def, caption);
        field = Trim(v);
    };
    text("PrefLocal", PrefLocal, "20", "Префикс локального штрихкода");
    LengthEAN13 = Settings.ReadInteger(s, "LengthEAN13", 13, "Количество символов штрихкода EAN13");
    LengthEAN8 = Settings.ReadInteger(s, "LengthEAN8", 8, "Количество символов штрихкода EAN8");
    text("PrefWeight", PrefWeight, "25", "Префикс весового штрихкода");
    text("PrefWeight2", PrefWeight2, "", "Префикс дополнительного  весового штрихкода");
    text("PrefWeight3", PrefWeight3, "", "Префикс дополнительного  весового штрихкода 2");
    LenShortCode = Settings.ReadInteger(s, "LenShortCode", 5, "Длина короткого кода");
    auto lines = [&](std::string_view key, std::vector<std::string>& field, std::string_view caption) {
        std::string v;
        Settings.ReadString(s, key, v, "", caption);
        field.clear();
        for (std::string line : SplitText(v, '\n')) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            field.push_back(line);
        }
        while (!field.empty() && field.back().empty()) field.pop_back();
    };
    lines("DiscountPrefics", DiscountPrefics, "Префиксы для кодов дисконтной системы");
    lines("DiscountSuffics", DiscountSuffics, "Суффиксы для кодов дисконтной системы");
}

std::string TcsBarCode::CalcCheckDigit(const std::string& Code, int Kind) {
    if (Kind != 0 && Kind != 1) return {};
    const std::string t = trimControl(Code);
    const size_t n = Kind == 0 ? 12 : 7;
    int sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const int d = i < t.size() && t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : 0;
        // Positions counted from 1: EAN-13 weighs the even ones three times,
        // EAN-8 the odd ones.
        const bool odd = (i % 2) == 0;
        sum += (Kind == 0 ? (odd ? 1 : 3) : (odd ? 3 : 1)) * d;
    }
    const int last = sum % 10;
    return std::string(1, char('0' + (last == 0 ? 0 : 10 - last)));
}

bool TcsBarCode::IsValidCheckDigit(const std::string& Code) const {
    const std::string t = trimControl(Code);
    if (t.empty()) return true;
    const int n = int(t.size());
    if (n == LengthEAN13) return t.substr(t.size() - 1) == CalcCheckDigit(t, 0);
    if (n == LengthEAN8) return t.substr(t.size() - 1) == CalcCheckDigit(t, 1);
    return true;
}

std::string TcsBarCode::CheckDigitAdvice(const std::string& Code) const {
    const std::string t = trimControl(Code);
    const int n = int(t.size());
    if (n != LengthEAN13 && n != LengthEAN8) return {};
    const std::string needed = CalcCheckDigit(t, n == LengthEAN13 ? 0 : 1);
    return ": неверная контрольная цифра - код " + t + " кончается на " + t.substr(t.size() - 1) +
           ", а должен кончаться на " + needed + " (Ctrl+4 в поле дописывает контрольную цифру к коду без нее)";
}

namespace {

// The value padded with "0" on the left to Width; a longer value keeps its
// last Width characters.
std::string padded(long long Value, int Width) {
    std::string v = std::to_string(Value);
    if (Width <= 0) return {};
    if (int(v.size()) > Width) return v.substr(v.size() - size_t(Width));
    return std::string(size_t(Width) - v.size(), '0') + v;
}

} // namespace

std::string TcsBarCode::NewBarCode(int Kind) {
    if (!GenId) return {};
    switch (Kind) {
    case 3: {
        const std::string body = PrefLocal + padded(GenId->NextId("barcode_Local"), 12 - int(PrefLocal.size()));
        return body + CalcCheckDigit(body, 0);
    }
    case 2:
        return PrefWeight + padded(GenId->NextId("barcode_Weight"), 7 - int(PrefWeight.size()));
    case 4:
        return padded(GenId->NextId("barcode_Short"), LenShortCode);
    default:
        return {};
    }
}
