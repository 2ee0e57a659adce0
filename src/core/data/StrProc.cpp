/*
 * Text helpers over UTF-8 strings. Routines that count, cut, fold or replace by character decode
 * to UTF-32 with DecodeUtf8, work there and encode back with EncodeUtf8, while those that look
 * only for ASCII marks or whole substrings mostly stay on the bytes. Positions taken and returned
 * are 1-based and count characters, with 0 for "not found". Case-blind searches run on a folded
 * copy and cut the original at the same positions, so both must keep the same length. The
 * functions share no changing state, and mostly answer odd input with an empty or unchanged text.
 */
#include "core/data/StrProc.h"
#include "platform/os/TextCase.h"

#include <algorithm>

#include "platform/os/CodePage.h"
#include "platform/os/Utf8.h"

namespace {

using U32 = std::u32string;

// The letters' case comes from the one table of TextCase.
using qx::os::lowerCyrillicChar;
using qx::os::upperCyrillicChar;
using qx::os::upperRusChar;

// Maps one character to one character, so the length stays and a position found in the folded copy
// is valid in the original. A fold that could lengthen the text would break the replace routines.
template <class Fold>
U32 folded(U32 s, Fold fold) {
    for (auto& c : s) c = fold(c);
    return s;
}

// Works on bytes: the bytes of a multi-byte UTF-8 character are all 128 or more, so only blanks
// and control characters go. The cast to unsigned matters, since with a signed char those bytes
// would be negative and pass the test.
std::string trimmedText(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return std::string(s);
}

// Word characters of the whole-word routines, tested on the upper-cased neighbour.
bool isWordChar(char32_t c, bool dotJoins) {
    // Upper-casing first lets the ranges below list capitals only. Ё (0x401) lies outside А..Я
    // (0x410 to 0x42F) and needs its own test.
    c = upperRusChar(c);
    return (c >= U'A' && c <= U'Z') || (c >= 0x410 && c <= 0x42F) || c == 0x401 || (c >= U'0' && c <= U'9') ||
           c == U'_' || (dotJoins && c == U'.');
}

// ignoreCase also decides whether a dot joins words. For "кг" in "5 кг." the case-blind form sees
// the dot as part of the word and leaves the text alone; the case-sensitive form replaces it.
std::string replaceWholeWord(std::string_view word, std::string_view source, std::string_view newText,
                             bool ignoreCase) {
    // An empty word would be found at every position.
    if (word.empty()) return std::string(source);
    U32 s = DecodeUtf8(source);
    U32 w = DecodeUtf8(word);
    U32 replacement = DecodeUtf8(newText);
    U32 hay = ignoreCase ? folded(s, upperRusChar) : s;
    if (ignoreCase) w = folded(w, upperRusChar);
    U32 hayReplacement = ignoreCase ? folded(replacement, upperRusChar) : replacement;
    std::size_t from = 0;
    while (true) {
        auto pos = hay.find(w, from);
        if (pos == U32::npos) break;
        std::size_t end = pos + w.size();
        bool startsWord = pos == 0 || !isWordChar(s[pos - 1], ignoreCase);
        bool endsWord = end == s.size() || !isWordChar(s[end], ignoreCase);
        if (startsWord && endsWord) {
            s.replace(pos, w.size(), replacement);
            // The folded copy gets the folded replacement at the same place, which keeps s and hay
            // aligned for the next search.
            hay.replace(pos, w.size(), hayReplacement);
            // Go on after the inserted text: a NewText that holds the word
            // itself must not be replaced again and again.
            from = pos + replacement.size();
        } else {
            // One character on, not a whole word length, because an overlapping match may still
            // stand alone: in "ba a a" the word "a a" fails at the second character but fits at
            // the fourth.
            from = pos + 1;
        }
    }
    return EncodeUtf8(s);
}

} // namespace

// A byte that is no valid UTF-8 becomes 0xDC00 plus its value, a code from the surrogate range
// that no real character uses. Byte 0xFF turns into 0xDCFF, and EncodeUtf8 turns it back, so
// damaged text survives the round trip.
std::u32string DecodeUtf8(std::string_view s) {
    U32 out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        std::size_t len;
        if (qx::os::decodeUtf8(s, i, cp, len))
            out += cp;
        else
            out += static_cast<char32_t>(0xDC00 + static_cast<unsigned char>(s[i]));
        // Taken in both cases, so decodeUtf8 must set len for a broken byte too or the loop would
        // not move on.
        i += len;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        // The range starts at 0xDC80 because bytes below 0x80 are valid characters by themselves
        // and never need the marking.
        if (c >= 0xDC80 && c <= 0xDCFF)
            out += static_cast<char>(c - 0xDC00); // a broken byte kept as it was
        else
            qx::os::appendUtf8(out, c);
    }
    return out;
}

// Counts code points, not bytes or columns on screen: a combining mark counts as one, and so does
// a broken byte.
int Utf8Length(std::string_view s) {
    return static_cast<int>(DecodeUtf8(s).size());
}

std::string SubStr(std::string_view S, int Index, int Count) {
    U32 s = DecodeUtf8(S);
    // Must come before the subtraction and casts below; substr throws for a start past the end. A
    // Count reaching past the end is simply cut.
    if (s.empty() || Index < 1 || Count < 1 || Index > static_cast<int>(s.size())) return {};
    return EncodeUtf8(s.substr(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count)));
}

std::string StrLeft(std::string_view S, int N) {
    // A negative N cast to size_t would become huge and return the whole text.
    if (N <= 0) return {};
    U32 s = DecodeUtf8(S);
    return EncodeUtf8(s.substr(0, static_cast<std::size_t>(N)));
}

std::string StrRight(std::string_view S, int N) {
    if (N <= 0) return {};
    U32 s = DecodeUtf8(S);
    // Also keeps the unsigned subtraction below from wrapping around.
    if (static_cast<std::size_t>(N) >= s.size()) return std::string(S);
    return EncodeUtf8(s.substr(s.size() - static_cast<std::size_t>(N)));
}

// "7" to width 3 with "0" gives "007"; a text that is too long loses its left end, so "12345"
// gives "345". Pad is repeated once per missing character, so the width comes out exact only for a
// Pad of one character.
std::string PadLeftStr(std::string_view S, int Width, std::string_view Pad) {
    int len = Utf8Length(S);
    if (len < Width) return ReplicateStr(Pad, Width - len) + std::string(S);
    return StrRight(S, Width);
}

// The mirror of PadLeftStr: a text that is too long keeps its left end here.
std::string PadRightStr(std::string_view S, int Width, std::string_view Pad) {
    int len = Utf8Length(S);
    if (len < Width) return std::string(S) + ReplicateStr(Pad, Width - len);
    return StrLeft(S, Width);
}

// An odd remainder goes to the right: "abc" to width 6 has half = 1, becomes 5 characters wide,
// and PadRightStr adds the last one. For a text wider than Width half is zero or negative, the
// sides are empty and the text is cut on the right.
std::string PadCenterStr(std::string_view S, int Width, std::string_view Pad) {
    int half = (Width - Utf8Length(S)) / 2;
    std::string side = ReplicateStr(Pad, half);
    return PadRightStr(side + std::string(S) + side, Width, Pad);
}

std::string ReplicateStr(std::string_view S, int Count) {
    std::string out;
    if (Count <= 0) return out;
    out.reserve(S.size() * static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) out += S;
    return out;
}

// Unlike ReplicateStr it does not reserve the full size up front, so when memory runs out the
// copies already appended are still there to return.
std::string RepeatStr(std::string_view S, int Count) {
    std::string out;
    try {
        for (int i = 0; i < Count; ++i) out += S;
    } catch (...) {
        // As far as it got (a text too long for memory).
    }
    return out;
}

// The result points into the caller's text and is valid only while that text lives; Trim returns a
// copy instead.
std::string_view TrimmedView(std::string_view S) {
    while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ') S.remove_prefix(1);
    while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ') S.remove_suffix(1);
    return S;
}

std::string Trim(std::string_view S) { return std::string(TrimmedView(S)); }

std::vector<std::string> SplitTextLines(std::string_view Text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF ends one line, not two; a lone CR or a lone LF ends a line as well.
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Text that ends with a line break gives no extra empty line, while empty lines in between are
    // kept.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string TrimRight(std::string_view S) {
    while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ') S.remove_suffix(1);
    return std::string(S);
}

// Gives at least one part: an empty text yields one empty part, "a;;b" split at ";" yields three,
// and a separator at the end yields an empty last part.
std::vector<std::string> SplitText(std::string_view S, char Sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t p = S.find(Sep, start);
        parts.emplace_back(S.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    return parts;
}

// Takes at most one comma from each end, so ",,a," becomes ",a". The second emptiness test covers
// a text that was a single comma.
std::string TrimEdgeCommas(std::string_view S) {
    if (!S.empty() && S.back() == ',') S.remove_suffix(1);
    if (!S.empty() && S.front() == ',') S.remove_prefix(1);
    return std::string(S);
}

// With a blank Part the caption loses its trailing blanks and punctuation, so "Total: " becomes
// "Total"; otherwise both pieces are joined as they stand, with nothing put between them.
std::string CaptionWithPart(std::string_view Head, std::string_view Part) {
    if (!IsEmptyStr(Part)) return std::string(Head) + std::string(Part);
    std::string head = TrimRight(Head);
    while (!head.empty() && (head.back() == '.' || head.back() == ':' || head.back() == ',' || head.back() == ';' ||
                             head.back() == '-'))
        head.pop_back();
    return TrimRight(head);
}

// True for an empty text as well, since all_of holds for an empty range.
bool IsEmptyStr(std::string_view S) {
    return std::all_of(S.begin(), S.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::string RemoveChars(std::string_view S, std::string_view Chars) {
    U32 set = DecodeUtf8(Chars);
    U32 out;
    for (char32_t c : DecodeUtf8(S)) {
        // A null character ends the text: it and whatever follows are left out.
        if (c == 0) break;
        if (set.find(c) == U32::npos) out += c;
    }
    return EncodeUtf8(out);
}

std::string StripSubStr(std::string_view S, std::string_view Sub) {
    std::string s(S);
    // An empty Sub would be found at position 0 for ever and the loop below would not end.
    if (Sub.empty()) return s;
    U32 chars = DecodeUtf8(s);
    U32 sub = DecodeUtf8(Sub);
    for (auto pos = chars.find(sub); pos != U32::npos; pos = chars.find(sub)) chars.erase(pos, 1);
    return EncodeUtf8(chars);
}

std::string UpperCaseRus(std::string_view S) { return qx::os::upperRus(S); }
std::string UpperCaseAnsi(std::string_view S) { return qx::os::upperCyrillic(S); }
std::string LowerCaseAnsi(std::string_view S) { return qx::os::lowerCyrillic(S); }

// Only the very first character is raised and the rest are lowered, so "иВАН" becomes "Иван".
std::string CapitalizeFirst(std::string_view S) {
    U32 s = DecodeUtf8(S);
    if (s.empty()) return {};
    s[0] = upperRusChar(s[0]);
    for (std::size_t i = 1; i < s.size(); ++i) s[i] = lowerCyrillicChar(s[i]);
    return EncodeUtf8(s);
}

// Only a blank starts a new word: "САНКТ-ПЕТЕРБУРГ" becomes "Санкт-петербург".
std::string CapitalizeWords(std::string_view S) {
    U32 s = DecodeUtf8(S);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = (i == 0 || s[i - 1] == U' ') ? upperRusChar(s[i]) : lowerCyrillicChar(s[i]);
    return EncodeUtf8(s);
}

// The order is that of the code points after upper-casing, not a dictionary's: Ё sorts before А.
// Callers should use only the sign of the result.
int CompareTextAnsi(std::string_view A, std::string_view B) {
    return UpperCaseAnsi(A).compare(UpperCaseAnsi(B));
}

// One pass from left to right into a separate output, so inserted text is not searched again: "aa"
// replaced by "a" in "aaaa" gives "aa". ReplaceSubStrLoop gives "a" for the same input.
std::string ReplaceSubStr(std::string_view Find, std::string_view Source, std::string_view Replace) {
    if (Find.empty()) return std::string(Source);
    U32 s = DecodeUtf8(Source);
    U32 hay = folded(s, upperCyrillicChar);
    U32 find = folded(DecodeUtf8(Find), upperCyrillicChar);
    U32 replacement = DecodeUtf8(Replace);
    U32 out;
    std::size_t from = 0;
    for (auto pos = hay.find(find); pos != U32::npos; pos = hay.find(find, from)) {
        // Copied from s, not from the folded hay, so the text between matches keeps its case.
        out.append(s, from, pos - from);
        out += replacement;
        from = pos + find.size();
    }
    out.append(s, from);
    return EncodeUtf8(out);
}

std::string ReplaceAllText(std::string_view Source, std::string_view Find, std::string_view Replace) {
    return ReplaceSubStr(Find, Source, Replace);
}

std::string ReplaceSubStrLoop(std::string_view Find, std::string_view Source, std::string_view Replace) {
    U32 find = folded(DecodeUtf8(Find), upperRusChar);
    U32 replacement = DecodeUtf8(Replace);
    // A replacement that contains the pattern would be matched again in each round, so the source
    // comes back unchanged. An empty Find ends here too, as it is found in any text.
    if (folded(replacement, upperRusChar).find(find) != U32::npos) return std::string(Source);
    U32 s = DecodeUtf8(Source);
    U32 hay = folded(s, upperRusChar);
    U32 foldedReplacement = folded(replacement, upperRusChar);
    // Each round replaces the first occurrence; text that a replacement brings
    // together is found in the next round. The bound only stops a pattern that
    // would grow the text without end.
    for (int round = 0; round < 1000000; ++round) {
        auto pos = hay.find(find);
        if (pos == U32::npos) break;
        s.replace(pos, find.size(), replacement);
        hay.replace(pos, find.size(), foldedReplacement);
    }
    return EncodeUtf8(s);
}

std::string ReplaceWholeWord(std::string_view Word, std::string_view Source, std::string_view NewText) {
    return replaceWholeWord(Word, Source, NewText, true);
}

std::string ReplaceWholeWordCase(std::string_view Word, std::string_view Source, std::string_view NewText) {
    return replaceWholeWord(Word, Source, NewText, false);
}

// Occurrences may overlap, since the search goes on one character after the last hit: the second
// "aa" in "aaa" is at 2. CountSubStr steps over the whole match and counts one there.
int PosOfNth(std::string_view Sub, std::string_view S, int N) {
    if (N <= 0 || Sub.empty()) return 0;
    U32 s = DecodeUtf8(S);
    U32 sub = DecodeUtf8(Sub);
    auto pos = s.find(sub);
    for (int k = 2; k <= N && pos != U32::npos; ++k) pos = s.find(sub, pos + 1);
    return pos == U32::npos ? 0 : static_cast<int>(pos) + 1;
}

int CountSubStr(std::string_view Sub, std::string_view S) {
    if (Sub.empty() || S.empty()) return 0;
    int count = 0;
    for (auto pos = S.find(Sub); pos != std::string_view::npos; pos = S.find(Sub, pos + Sub.size())) ++count;
    return count;
}

// Delimiters in a row, or at either end, make no empty words, unlike SplitText.
int WordCount(std::string_view S, char32_t Delim) {
    int count = 0;
    bool inWord = false;
    for (char32_t c : DecodeUtf8(S)) {
        if (c == Delim) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

int WordPosition(int N, std::string_view S, char32_t Delim) {
    if (N < 1) return 0;
    U32 s = DecodeUtf8(S);
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The order of the tests matters: count goes up only at the first character of a word. In
        // "a,,b" the second word is found at i = 3 and reported as 4.
        if (s[i] != Delim && (i == 0 || s[i - 1] == Delim) && ++count == N) return static_cast<int>(i) + 1;
    }
    return 0;
}

// Empty when N is below 1 or past the last word. WordPosition counts characters, so S has to be
// decoded again before cutting.
std::string ExtractWord(int N, std::string_view S, char32_t Delim) {
    int pos = WordPosition(N, S, Delim);
    if (pos == 0) return {};
    U32 s = DecodeUtf8(S);
    auto start = static_cast<std::size_t>(pos - 1);
    auto end = s.find(Delim, start);
    return EncodeUtf8(s.substr(start, end == U32::npos ? U32::npos : end - start));
}

bool VarIsNumberText(const Variant& V) {
    std::string t = trimmedText(V.toString());
    if (t.empty()) return false;
    auto isSep = [](char c) { return c == ',' || c == '.'; };
    // A separator at either edge is refused, so "5," and ",5" fail while "1,5" and "1.5" pass.
    if (isSep(t.front()) || isSep(t.back())) return false;
    std::size_t i = (t.front() == '+' || t.front() == '-') ? 1 : 0;
    int separators = 0;
    for (; i < t.size(); ++i) {
        if (isSep(t[i])) {
            if (++separators > 1) return false;
        } else if (t[i] < '0' || t[i] > '9') {
            return false;
        }
    }
    return true;
}

bool IsNotNumberText(std::string_view S) { return !VarIsNumberText(Variant(S)); }

std::string NowToStr() { return FormatDateTime("dd.mm.yyyy h:nn:ss", TDateTime::now()); }

std::string DateToYmdStr(TDateTime Date) { return FormatDateTime("yyyymmdd", Date); }

// Rearranges yyyymmdd into dd.mm.yyyy for ParseDateTime. SubStr gives empty pieces for a text that
// is too short, and whatever fails to parse ends as a default TDateTime, not an exception.
TDateTime YmdStrToDate(std::string_view S) {
    std::string text = SubStr(S, 7, 2) + "." + SubStr(S, 5, 2) + "." + SubStr(S, 1, 4);
    auto d = ParseDateTime(text);
    return d ? d->datePart() : TDateTime();
}

// Groups are counted from the right: "1234567" becomes "123-45-67", and ten characters give groups
// of 3, 3, 2 and 2. Every character counts, so hyphens already present shift the groups.
std::string FormatPhoneNumber(std::string_view S) {
    U32 s = DecodeUtf8(S);
    auto len = static_cast<long>(s.size());
    U32 out;
    for (long i = 0; i < len; ++i) {
        // The strict length tests keep a hyphen from being put before the first character.
        if ((len > 7 && i == len - 7) || (len > 4 && i == len - 4) || (len > 2 && i == len - 2)) out += U'-';
        out += s[static_cast<std::size_t>(i)];
    }
    return EncodeUtf8(out);
}

std::string PhoneAreaCode(std::string_view S) {
    auto open = S.find('(');
    auto close = S.find(')');
    // With close after open the length below cannot go negative; an empty pair of brackets gives
    // an empty text.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    return trimmedText(S.substr(open + 1, close - open - 1));
}

// Takes what follows the first closing bracket, or the whole text without one, and keeps only
// digits, plus and hyphen: "(123) 45 - 67" gives "45-67".
std::string PhoneLocalNumber(std::string_view S) {
    auto close = S.find(')');
    std::string rest = trimmedText(close == std::string_view::npos ? S : S.substr(close + 1));
    std::string out;
    for (char c : rest)
        if ((c >= '0' && c <= '9') || c == '+' || c == '-') out += c;
    return out;
}

std::string AnsiToOemStr(std::string_view S) { return qx::os::utf8ToCp866(S); }

std::string OemToAnsiStr(std::string_view S) { return qx::os::cp866ToUtf8(S); }

// Size is used for String only. Boolean has no name of its own and shares "Unknown" with types not
// listed.
std::string FieldSqlTypeName(qx::db::FieldType Type, int Size) {
    using qx::db::FieldType;
    switch (Type) {
    case FieldType::SmallInt: return "Smallint";
    case FieldType::Integer: return "Integer";
    case FieldType::LargeInt:
    case FieldType::Currency: return "Numeric";
    case FieldType::Float: return "Real";
    case FieldType::String: return "Char(" + std::to_string(Size) + ")";
    case FieldType::Date: return "Date";
    case FieldType::Time: return "DateTime";
    case FieldType::DateTime: return "SQLTimeStamp";
    case FieldType::Memo:
    case FieldType::Blob: return "Blob";
    case FieldType::Boolean:
    case FieldType::Unknown: break;
    }
    return "Unknown";
}

std::string FieldSqlTypeName(const qx::db::Field& Field) { return FieldSqlTypeName(Field.type(), Field.size()); }

// Indexed from 0, so month 1 is at index 0.
const char* const RusLongMonthNames[12] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                           "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char* const RusShortMonthNames[12] = {"янв", "фев", "мар", "апр", "май", "июн",
                                            "июл", "авг", "сен", "окт", "ноя", "дек"};
// The week starts with Sunday at index 0, here and in the short names; both tables must keep the
// same order.
const char* const RusLongDayNames[7] = {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};
const char* const RusShortDayNames[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};

std::string MaskedCardCode(std::string_view Code) {
    const int n = Utf8Length(Code);
    // A code of four characters or fewer is returned unmasked. This also keeps n - 4 positive for
    // the cast below; "123456" becomes "**3456".
    if (n <= 4) return std::string(Code);
    return std::string(static_cast<std::size_t>(n - 4), '*') + StrRight(Code, 4);
}
