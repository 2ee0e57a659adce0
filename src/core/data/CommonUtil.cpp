/*
 * Rounds money, converts values between text, numbers, dates and variants with fallbacks for bad
 * input, and spells amounts out in Russian. Rounding to two or four decimals takes its rule from
 * moneyRule, which reads the shared RoundMethod setting; receipt sums consult ReceiptRoundMethod
 * first. Doubles become Currency by way of decimal text, and a sum Currency cannot hold raises
 * std::overflow_error. The text readers instead give zero, false or an empty date for what they
 * cannot read, and the variant readers mostly build on them. Spelling works on the unsigned
 * magnitude, split into groups of three digits, with the sign put in front as a word.
 */
#include "core/data/CommonUtil.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/data/NumberText.h"
#include "core/data/StrProc.h"
#include "platform/value/RoundedDecimal.h"

namespace {

// The rounding methods work on the fraction left after the whole part: the
// bank method rounds it half to even, which keeps the last kept digit even
// when there are decimals, but with none an exact half of the fraction goes
// down, toward zero (2.5 -> 2, 3.5 -> 3). The accountant method takes halves
// away from zero, and with decimals it also lifts a remainder of more than
// 0.45 of the last kept unit (0.1246 -> 0.13). Tens and hundreds (Digits
// below 0) are rounded like whole numbers.
RoundingRule moneyRule(int Digits) {
    // RoundMethod is read on each call, so a change applies to the next rounding. Only 1 selects
    // the accountant method; any other value means the bank method.
    if (RoundMethod == 1) return Digits >= 1 ? RoundingRule::AwayAboveFortyFive : RoundingRule::HalfAwayFromZero;
    return Digits == 0 ? RoundingRule::HalfTowardZero : RoundingRule::HalfEven;
}

// The exception passes through RoundMoney(double), RoundMoney4 and RoundReceiptSum to their
// callers, whereas StrToMoney parses for itself and gives zero on failure.
Currency decimalToCurrency(const std::string& text) {
    auto c = Currency::parse(text);
    if (!c) throw std::overflow_error("Сумма вне допустимого диапазона: " + text);
    return *c;
}

// Drops plain and no-break spaces, so grouped text such as "1 234.50" can be parsed. Tabs and
// other blanks stay.
std::string withoutSpaces(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ' ') continue;
        // The no-break space is two bytes in UTF-8, so the extra step skips its second byte. At
        // the last byte substr yields a single character, which cannot match.
        if (s.substr(i, 2) == "\xC2\xA0") { // no-break space
            ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}


// "1234567.50" -> "1 234 567.50"
std::string groupThousands(const std::string& fixed) {
    // The sign is kept out of the digit count; otherwise "-123456" would get a blank right after
    // the minus.
    std::size_t start = (!fixed.empty() && fixed.front() == '-') ? 1 : 0;
    std::size_t point = fixed.find('.');
    if (point == std::string::npos) point = fixed.size();
    std::string out = fixed.substr(0, start);
    std::string whole = fixed.substr(start, point - start);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A blank goes in wherever the number of digits still to come is a multiple of three: with
        // 7 digits, before indexes 1 and 4.
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ' ';
        out += whole[i];
    }
    return out + fixed.substr(point);
}

// --- amounts in words ---

constexpr std::array<const char*, 10> kHundreds = {"",          "сто",      "двести",   "триста",
                                                   "четыреста", "пятьсот",  "шестьсот", "семьсот",
                                                   "восемьсот", "девятьсот"};
// Indexed by the tens digit; entry 1 serves exactly 10, since 11 to 19 come from kTeens.
constexpr std::array<const char*, 10> kTens = {"",          "десять",     "двадцать",  "тридцать",
                                               "сорок",     "пятьдесят",  "шестьдесят", "семьдесят",
                                               "восемьдесят", "девяносто"};
// Indexed by the units digit of 11 to 19; entry 0 is never used because 10 is taken from kTens.
constexpr std::array<const char*, 10> kTeens = {"",             "одиннадцать",  "двенадцать",   "тринадцать",
                                                "четырнадцать", "пятнадцать",   "шестнадцать",  "семнадцать",
                                                "восемнадцать", "девятнадцать"};
constexpr std::array<const char*, 10> kUnitsMasculine = {"",     "один",  "два",    "три",    "четыре",
                                                         "пять", "шесть", "семь",   "восемь", "девять"};
// Differs from the masculine table only at 1 and 2, as "тысяча" needs "одна" and "две".
constexpr std::array<const char*, 10> kUnitsFeminine = {"",     "одна",  "две",    "три",    "четыре",
                                                        "пять", "шесть", "семь",   "восемь", "девять"};

// One power of a thousand with its three noun forms. kScales must stay in descending order,
// because positiveInWords writes the groups in table order.
struct Scale {
    std::uint64_t size;
    const char* many; // пять ...
    const char* one;  // один ...
    const char* few;  // два ...
    bool feminine;
};

// Beyond milliards for the amounts a 64-bit money value can hold.
constexpr std::array<Scale, 6> kScales = {{
    {1000000000000000000ULL, "квинтиллионов", "квинтиллион", "квинтиллиона", false},
    {1000000000000000ULL, "квадриллионов", "квадриллион", "квадриллиона", false},
    {1000000000000ULL, "триллионов", "триллион", "триллиона", false},
    {1000000000ULL, "миллиардов", "миллиард", "миллиарда", false},
    {1000000ULL, "миллионов", "миллион", "миллиона", false},
    {1000ULL, "тысяч", "тысяча", "тысячи", true},
}};

// Skipping empty words lets the blank zero entries of the tables pass through without leaving
// double spaces.
void appendWord(std::string& text, const char* word) {
    if (!*word) return;
    if (!text.empty()) text += ' ';
    text += word;
}

// One group of three digits with its scale word (none for the last group).
std::string groupInWords(unsigned n, const Scale* scale) {
    unsigned h = n / 100, t = n / 10 % 10, u = n % 10;
    std::string text;
    appendWord(text, kHundreds[h]);
    // A teen is one word covering both tens and units, which is why the units step below is
    // skipped when t is 1.
    if (t > 0) appendWord(text, (t == 1 && u > 0) ? kTeens[u] : kTens[t]);
    bool feminine = scale && scale->feminine;
    if (u > 0 && t != 1) appendWord(text, feminine ? kUnitsFeminine[u] : kUnitsMasculine[u]);
    if (scale) {
        const char* word = scale->many;
        // The noun follows the last two digits: 21 gives "двадцать одна тысяча", 22 "двадцать две
        // тысячи", but 11 and 12 keep the "many" form "тысяч".
        if (t != 1 && u == 1) word = scale->one;
        else if (t != 1 && u >= 2 && u <= 4) word = scale->few;
        appendWord(text, word);
    }
    return text;
}

// Gives an empty text for 0, so callers must supply the word for zero themselves.
std::string positiveInWords(std::uint64_t n) {
    std::string text;
    for (const auto& scale : kScales) {
        auto group = static_cast<unsigned>(n / scale.size % 1000);
        // An empty group is left out together with its scale word: 1000005 becomes "один миллион
        // пять", with no thousands.
        if (group > 0) appendWord(text, groupInWords(group, &scale).c_str());
    }
    appendWord(text, groupInWords(static_cast<unsigned>(n % 1000), nullptr).c_str());
    return text;
}

// Word form by the last two digits: 1, 21, ... "one"; 2-4, 22-24, ... "few"; else "many".
const char* wordForm(std::uint64_t n, const char* one, const char* few, const char* many) {
    unsigned d = static_cast<unsigned>(n % 100);
    // Must come before the last-digit tests, or 11 would take the "one" form and 12 the "few"
    // form.
    if (d >= 11 && d <= 14) return many;
    if (d % 10 == 1) return one;
    if (d % 10 >= 2 && d % 10 <= 4) return few;
    return many;
}

std::string capitalized(const std::string& s) {
    // A Cyrillic letter takes two bytes in UTF-8, so the text is decoded to upper-case a whole
    // character.
    auto chars = DecodeUtf8(s);
    if (chars.empty()) return s;
    std::string first = UpperCaseRus(EncodeUtf8(chars.substr(0, 1)));
    return first + EncodeUtf8(chars.substr(1));
}

} // namespace

// --- rounding ---

double RoundToDigits(int Digits, double X) {
    // Zero, infinities and NaN come back unchanged, without entering the decimal conversion.
    if (X == 0 || !std::isfinite(X)) return X;
    return roundedDecimal(X, Digits, moneyRule(Digits));
}

double RoundSqlMoney(double Sum) {
    // The limit lies just under what a 64-bit count of ten-thousandths can hold (about 9.22e14),
    // so larger sums are returned unrounded instead of raising the overflow error.
    if (!std::isfinite(Sum) || std::fabs(Sum) >= 9e14) return Sum;
    return RoundMoney4(Sum).toDouble();
}

Currency RoundMoney(double X) {
    if (X == 0) return {};
    return decimalToCurrency(roundedDecimalText(X, 2, moneyRule(2)));
}

// Stays in decimal throughout. 10.125 becomes 10.12 by the bank method and 10.13 by the accountant
// method.
Currency RoundMoney(Currency X) { return X.rounded(2, moneyRule(2)); }

Currency RoundMoney4(double X) {
    if (X == 0) return {};
    return decimalToCurrency(roundedDecimalText(X, 4, moneyRule(4)));
}

Currency RoundReceiptSum(double X) {
    if (ReceiptRoundMethod == 0) return RoundMoney(X);
    if (X == 0) return {};
    // As the fiscal register does: the third decimal alone decides, later
    // decimals never lift the sum.
    Currency upToThird = decimalToCurrency(roundedDecimalText(X, 3, RoundingRule::TowardZero));
    // 1.2349 is cut to 1.234 and gives 1.23; 1.2351 is cut to 1.235 and gives 1.24. RoundMethod
    // plays no part here.
    return upToThird.rounded(2, RoundingRule::HalfAwayFromZero);
}

// --- money and numbers as text ---

std::string FormatMoney(Currency Value) { return groupThousands(Value.toFixed(2)); }

std::string FormatMoneyOrEmpty(Currency Value) { return Value.isZero() ? std::string() : FormatMoney(Value); }

std::string MoneyToStr(Currency Value) { return Value.toString(); }

// Empty or unreadable text gives zero, so the caller cannot tell it from a typed 0. Further
// decimals are rounded to kopecks by the current RoundMethod.
Currency StrToMoney(std::string_view S) {
    std::string text = withoutSpaces(S);
    if (text.empty()) return {};
    auto value = Currency::parse(text);
    if (!value) return {};
    return RoundMoney(*value);
}

double StrToFloatSafe(std::string_view S) {
    std::string text = withoutSpaces(S);
    if (text.empty()) return 0;
    return TextToFloat(text).value_or(0);
}

int StrToIntSafe(std::string_view S) {
    auto v = TextToInt(Trim(S));
    // A number outside the int range gives 0 and is not clamped: "3000000000" returns 0.
    if (!v || *v > std::numeric_limits<int>::max() || *v < std::numeric_limits<int>::min()) return 0;
    return static_cast<int>(*v);
}

std::string IntToStrSafe(std::int64_t N) { return std::to_string(N); }

std::string FloatToSqlStr(double X) {
    // NaN and infinity have no decimal text, so they are written as "0" like zero itself.
    if (X == 0 || !std::isfinite(X)) return "0";
    return roundedDecimalText(X, 6, RoundingRule::HalfAwayFromZero);
}

std::string DecimalDisplayFormat(int Digits) {
    if (Digits <= 0) return ",0";
    if (Digits == 1) return ",0.0";
    // The first two decimals are fixed and the rest optional: 4 gives ",0.00##". The earlier
    // returns keep Digits - 2 from going negative.
    return ",0.00" + std::string(static_cast<std::size_t>(Digits - 2), '#');
}

// Case and outer blanks are ignored; whatever is not in the list, empty text included, counts as
// false.
bool StrToBoolRus(std::string_view S) {
    std::string t = UpperCaseRus(Trim(S));
    return t == "1" || t == "ДА" || t == "Д" || t == "T" || t == "TRUE";
}

int BoolToInt(bool B) { return B ? 1 : 0; }

// --- dates ---

TDateTime StrToDateSafe(std::string_view S) {
    // Text that parses as it stands is accepted here, with its time cut off; the steps below are a
    // second try for dates written with slashes.
    if (auto d = ParseDateTime(S)) return d->datePart();
    std::string text = Trim(S);
    for (auto& c : text)
        if (c == '/') c = '.';
    if (text.empty()) return {};
    bool hasMonth = false;
    for (int m = 1; m <= 12 && !hasMonth; ++m) {
        // Requires a two-digit month between dots: "05/03/2024" has become "05.03.2024" and
        // matches ".03.". Text without such a part gives the empty date.
        std::string month = (m < 10 ? ".0" : ".") + std::to_string(m) + ".";
        hasMonth = text.find(month) != std::string::npos;
    }
    if (!hasMonth) return {};
    auto d = ParseDateTime(text);
    return d ? d->datePart() : TDateTime();
}

TDateTime StrToDateTimeSafe(std::string_view S) { return ParseDateTime(S).value_or(TDateTime()); }

TDateTime DateOnly(TDateTime X) { return X.datePart(); }

std::int16_t YearOfDate(TDateTime X) { return static_cast<std::int16_t>(X.year()); }

std::int16_t MonthOfDate(TDateTime X) { return static_cast<std::int16_t>(X.month()); }

std::string DateToStrOrEmpty(TDateTime Date) {
    return Date.isEmptyDate() ? std::string() : FormatDateTime("dd.mm.yyyy", Date);
}

std::string DateTimeToStrOrEmpty(TDateTime DateTime) {
    // In this format "nn" stands for minutes, as "mm" is the month.
    return DateTime.isEmptyDate() ? std::string() : FormatDateTime("dd.mm.yyyy hh:nn:ss", DateTime);
}

// Both bounds are inclusive, and an empty bound leaves that side open. No time part is cut off
// here; DateOnly does that where whole days are meant.
bool DateInPeriod(TDateTime Date, TDateTime DateFrom, TDateTime DateTo) {
    return (DateFrom.isEmptyDate() || DateFrom <= Date) && (DateTo.isEmptyDate() || Date <= DateTo);
}

// --- variants ---

bool VarIsEmptyOrNull(const Variant& V) { return V.isUnassigned() || V.isNull(); }

// A variant that holds no date value counts as empty too.
bool VarIsEmptyDate(const Variant& V) {
    const TDateTime* d = V.asDate();
    return !d || d->isEmptyDate();
}

bool VarToBoolSafe(const Variant& V) {
    try {
        return !VarIsEmptyOrNull(V) && V.toBool();
    } catch (const EConvertError&) {
        return false;
    }
}

// Default replaces only an unassigned or null value. A conversion error from toInt reaches the
// caller, unlike in VarToIntSafe.
std::int64_t VarToIntDef(const Variant& V, std::int64_t Default) {
    if (VarIsEmptyOrNull(V)) return Default;
    return V.toInt();
}

std::int64_t VarToIntSafe(const Variant& V) {
    try {
        return VarIsEmptyOrNull(V) ? 0 : V.toInt();
    } catch (const EConvertError&) {
        return 0;
    }
}

double VarToFloatSafe(const Variant& V) {
    std::string text = V.toString();
    // Lets a decimal comma be read: "1 234,5" becomes "1 234.5", and StrToFloatSafe then drops the
    // blank.
    for (auto& c : text)
        if (c == ',') c = '.';
    return StrToFloatSafe(text);
}

TDateTime VarToDateSafe(const Variant& V) {
    // Report expressions and their variables carry dates as day numbers.
    switch (V.kind()) {
    case Variant::Kind::Int:
    case Variant::Kind::Float:
    case Variant::Kind::Money:
        return TDateTime(V.toFloat()).datePart();
    default:
        return StrToDateSafe(V.toString());
    }
}

// --- amounts in words ---

std::string NumberInWords(std::int64_t N) {
    // Handled first because positiveInWords returns nothing for 0.
    if (N == 0) return "Ноль";
    // The magnitude of INT64_MIN does not fit in int64, so work unsigned.
    std::uint64_t magnitude = N < 0 ? 0 - static_cast<std::uint64_t>(N) : static_cast<std::uint64_t>(N);
    std::string words = positiveInWords(magnitude);
    return N < 0 ? "минус " + words : words;
}

std::string MoneyInWords(Currency Value) {
    std::int64_t ticks = Value.raw();
    std::uint64_t magnitude = ticks < 0 ? 0 - static_cast<std::uint64_t>(ticks) : static_cast<std::uint64_t>(ticks);
    std::uint64_t roubles = magnitude / Currency::Scale;
    auto fraction = static_cast<unsigned>(magnitude % Currency::Scale);
    // Kopecks rounded half to even; 99.5 kopecks and more make a whole rouble.
    unsigned kopecks = fraction / 100, rest = fraction % 100;
    // With fraction 5650 kopecks is 56 and rest 50, so the even 56 stays; 5750 goes from 57 to 58.
    if (rest > 50 || (rest == 50 && kopecks % 2 == 1)) ++kopecks;
    // The carry must precede the wording, since it can change the noun: 20.9950 becomes 21 and
    // reads "Двадцать один рубль 00 копеек".
    if (kopecks == 100) {
        ++roubles;
        kopecks = 0;
    }
    std::string text = ticks < 0 ? "минус " : "";
    text += roubles == 0 ? "ноль" : positiveInWords(roubles);
    text += ' ';
    text += wordForm(roubles, "рубль", "рубля", "рублей");
    text += ' ';
    // Kopecks are written as two digits, with a leading zero below 10, which holds because the
    // carry has left them under 100.
    text += static_cast<char>('0' + kopecks / 10);
    text += static_cast<char>('0' + kopecks % 10);
    text += ' ';
    text += kopecks == 0 ? "копеек" : wordForm(kopecks, "копейка", "копейки", "копеек");
    return capitalized(text);
}
