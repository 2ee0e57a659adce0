/*
 * Keeps a settings text as a vector of lines and gives typed access to the values in it. Load
 * replaces the lines, and Text writes them back in their present order. The typed readers decode
 * what Read returns, and the typed writers encode a value and hand it to Set, which alone edits
 * single lines. Both sides match keys through kKey, so a line written under one spelling of a key
 * is found under another. In many encodings the default value is stored as no line at all, which
 * is why writers pass an empty string to Set.
 */
#include "trade/core/OptionLines.h"

#include "core/data/StrProc.h"
#include "platform/value/FieldText.h"
#include "platform/os/NameValue.h"
#include "platform/value/Keys.h"

#include <stdexcept>

namespace {

// Keys are matched with blanks around them ignored and case folded; a line
// without "=" has no key.
constexpr qx::os::NameMatch kKey{.trimName = true};

// Gives nothing instead of 0 for text that is no number, so each caller picks its own fallback or
// skips the piece.
std::optional<int64_t> integerOf(std::string_view Text) { return qx::db::parseInteger(Trim(Text)); }

std::string noLineBreaks(std::string_view Value) {
    std::string out;
    out.reserve(Value.size());
    for (size_t i = 0; i < Value.size(); ++i) {
        const char c = Value[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break: "a\r\nb" becomes "a;;b". Two joints would read back in
            // ReadMultiLine as an extra empty line.
            if (c == '\r' && i + 1 < Value.size() && Value[i + 1] == '\n') ++i;
            out += ";;";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

void TOptionLines::Load(std::string_view Text) { lines_ = qx::os::splitLines(Text); }

std::string TOptionLines::Text() const {
    std::string out;
    for (const std::string& l : lines_) out += l + "\r\n";
    return out;
}

int TOptionLines::find(std::string_view Key) const {
    return qx::os::indexOfName(lines_, Trim(Key), kKey);
}

bool TOptionLines::Has(std::string_view Key) const { return find(Key) >= 0; }

std::string TOptionLines::Read(std::string_view Key) const {
    const int i = find(Key);
    if (i < 0) return {};
    return qx::os::valueOf(lines_[static_cast<size_t>(i)]);
}

// One pass does replacing, clearing and removal of duplicates. With the lines "A=1", "B=2", "a=3",
// setting A to "5" leaves "A=5", "B=2"; setting it to "" leaves only "B=2".
void TOptionLines::Set(std::string_view Key, std::string_view Value) {
    // Checked before the lines are touched, so a refused key leaves them as they were.
    if (Trim(Key).empty() || Key.find_first_of("=\r\n") != std::string_view::npos)
        throw std::invalid_argument("Недопустимый ключ настройки: \"" + std::string(Key) + "\"");
    const std::string key = Trim(Key);
    // The key is written as passed, outer blanks included; the trimmed copy serves only for
    // matching.
    const std::string line = std::string(Key) + "=" + noLineBreaks(Value);
    bool placed = false;
    // The header has no increment: after an erase the next line already stands at i, and stepping
    // on would skip it.
    for (size_t i = 0; i < lines_.size();) {
        if (qx::os::nameMatches(lines_[i], key, kKey)) {
            if (!placed && !Value.empty()) {
                lines_[i] = line;
                placed = true;
                ++i;
            } else {
                // A line of a key that is cleared, or a later duplicate that
                // would otherwise come to the fore.
                lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        } else {
            ++i;
        }
    }
    if (!placed && !Value.empty()) lines_.push_back(line);
}

bool TOptionLines::ReadFlag(std::string_view Key) const { return Read(Key) == "1"; }
// Off removes the line, so this pair does not suit a key read with AbsentMeansOn, where a missing
// line means on. SetYesNo writes "0" for that reason.
void TOptionLines::SetFlag(std::string_view Key, bool On) { Set(Key, On ? "1" : ""); }

bool TOptionLines::ReadYesNo(std::string_view Key, bool AbsentMeansOn) const {
    // A line that ends right after "=" reads as no line: the empty value
    // means the option's default.
    if (AbsentMeansOn && Read(Key).empty()) return true;
    return Read(Key) == "1";
}
void TOptionLines::SetYesNo(std::string_view Key, bool On) { Set(Key, On ? "1" : "0"); }

bool TOptionLines::ReadTrueFalse(std::string_view Key) const { return UpperCaseRus(Read(Key)) == "TRUE"; }
void TOptionLines::SetTrueFalse(std::string_view Key, bool On) { Set(Key, On ? "True" : "False"); }

int TOptionLines::ReadIndex(std::string_view Key) const {
    return static_cast<int>(integerOf(Read(Key)).value_or(0));
}
void TOptionLines::SetIndex(std::string_view Key, int Index) { Set(Key, std::to_string(Index)); }
void TOptionLines::SetIndexFirstRemoved(std::string_view Key, int Index) {
    // 0 survives the round trip, since ReadIndex gives 0 for a missing line; a negative index also
    // reads back as 0.
    Set(Key, Index > 0 ? std::to_string(Index) : std::string());
}

int TOptionLines::ReadCount(std::string_view Key) const { return ReadIndex(Key); }
void TOptionLines::SetCount(std::string_view Key, int Count, bool KeepMinusOne) {
    // 5 is stored as "5" and 0 removes the line. -1 is stored only with KeepMinusOne, and -2
    // removes the line even then.
    Set(Key, Count > 0 || (KeepMinusOne && Count == -1) ? std::to_string(Count) : std::string());
}

double TOptionLines::ReadDecimal(std::string_view Key) const {
    std::string text;
    // Blanks inside the number go too, so "1 250.5" reads as 1250.5.
    for (char c : Read(Key))
        if (c != ' ' && c != '\t') text += c;
    // Only "." separates the decimals here: "1,5" is not a number.
    if (text.find(',') != std::string::npos) return 0;
    return qx::db::parseFloat(text).value_or(0);
}
void TOptionLines::SetDecimal(std::string_view Key, double Value) {
    // NaN fails the comparison and removes the line as well.
    Set(Key, Value > 0 ? qx::db::floatText(Value) : std::string());
}

int TOptionLines::ReadRecordId(std::string_view Key, int Fallback) const {
    return static_cast<int>(integerOf(Read(Key)).value_or(Fallback));
}
void TOptionLines::SetRecordId(std::string_view Key, int Id) { Set(Key, std::to_string(Id)); }

std::string TOptionLines::NormalizeIdList(std::string_view Text) {
    std::string s = Trim(Text);
    // Searching again from the start after each single erase shrinks runs of any length: ",,,,"
    // ends as ",". "12,,7" becomes "12,7" here and ",12,7," below.
    for (size_t p; (p = s.find(",,")) != std::string::npos;) s.erase(p, 1);
    if (s.empty() || s == ",") return {};
    if (s.front() != ',') s.insert(s.begin(), ',');
    if (s.back() != ',') s += ',';
    return s;
}

std::string TOptionLines::ReadIdList(std::string_view Key) const { return NormalizeIdList(Read(Key)); }

std::vector<int> TOptionLines::ReadIds(std::string_view Key) const {
    std::vector<int> ids;
    const std::string list = ReadIdList(Key);
    size_t start = 0;
    // The closing comma that NormalizeIdList guarantees ends the last id, so no tail is left after
    // the loop. Pieces that are no number are skipped: ",12,x,7," gives 12 and 7.
    for (size_t p; (p = list.find(',', start)) != std::string::npos; start = p + 1)
        if (const auto n = integerOf(std::string_view(list).substr(start, p - start))) ids.push_back(static_cast<int>(*n));
    return ids;
}

void TOptionLines::SetIdList(std::string_view Key, const std::vector<int>& Ids) {
    std::string text;
    for (int id : Ids) text += "," + std::to_string(id);
    Set(Key, text.empty() ? std::string() : text + ",");
}

// SetTokenList stores "A,B," and this returns ",A,B,", so a caller can look for ",A," without
// hitting part of a longer word. Unlike the id list, inner ",," stays as it is.
std::string TOptionLines::ReadTokenList(std::string_view Key) const {
    std::string s = UpperCaseRus(Trim(Read(Key)));
    if (s.empty()) return s;
    if (s.front() != ',') s.insert(s.begin(), ',');
    if (s.back() != ',') s += ',';
    return s;
}

void TOptionLines::SetTokenList(std::string_view Key, const std::vector<std::string>& Tokens) {
    std::string text;
    for (const std::string& t : Tokens)
        if (!Trim(t).empty()) text += UpperCaseRus(Trim(t)) + ",";
    Set(Key, text);
}

std::vector<std::string> TOptionLines::ReadMultiLine(std::string_view Key) const {
    std::vector<std::string> out;
    const std::string v = Read(Key);
    if (v.empty()) return out;
    // Script lines mostly end in ";": in a run of an odd number of ";" the
    // first belongs to the line before, the others are the joints.
    std::string line;
    for (size_t i = 0; i < v.size();) {
        if (v[i] != ';') {
            line += v[i++];
            continue;
        }
        size_t run = 0;
        while (i + run < v.size() && v[i + run] == ';') ++run;
        i += run;
        // "a;;;b" is a run of three: one ";" stays with "a" and one joint follows, giving "a;" and
        // "b". "a;;;;b" has two joints and gives "a", "" and "b".
        if (run % 2) line += ';';
        for (size_t j = 0; j < run / 2; ++j) {
            out.push_back(std::move(line));
            // A moved-from string has unspecified contents, so it is cleared before it collects
            // the next line.
            line.clear();
        }
    }
    // Pushed even when empty, so "a;;" reads as "a" and an empty line.
    out.push_back(std::move(line));
    return out;
}

void TOptionLines::SetMultiLine(std::string_view Key, const std::vector<std::string>& Lines) {
    std::string text;
    for (size_t i = 0; i < Lines.size(); ++i) text += (i ? ";;" : "") + Lines[i];
    // A text of empty lines only is no text.
    Set(Key, Trim(noLineBreaks(text)).find_first_not_of(';') == std::string::npos ? std::string() : text);
}

std::optional<TDateTime> TOptionLines::ReadTime(std::string_view Key) const {
    const std::string v = Read(Key);
    // With four characters or more the two halves cannot overlap, and size() - 2 cannot wrap below
    // zero.
    if (v.size() < 4) return std::nullopt;
    const auto h = integerOf(v.substr(0, 2));
    const auto m = integerOf(v.substr(v.size() - 2));
    if (!h || !m) return std::nullopt;
    // 30.12.1899 is day zero of TDateTime, so the result holds only the time of day. What stood
    // between the two halves is not checked: "09:30" and "0930" both give half past nine.
    return TDateTime::tryFromDateTime(1899, 12, 30, static_cast<int>(*h), static_cast<int>(*m), 0);
}

uint16_t TOptionLines::ReadShortCut(std::string_view Key) const { return qx::ui::textToShortCut(Trim(Read(Key))); }
void TOptionLines::SetShortCut(std::string_view Key, uint16_t ShortCut) { Set(Key, qx::ui::shortCutToText(ShortCut)); }
