#include "shell/PageMenuFormat.h"
#include "platform/os/NameValue.h"

#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/qxSQLQuery.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

int toInt(std::string_view Text) {
    const std::string t = Trim(Text);
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size())
        throw std::invalid_argument("'" + t + "' is not a valid integer value");
    return v;
}

// The caption and the entries of one stored line.
std::pair<std::string, std::vector<std::string>> splitLine(std::string Line) {
    const qx::os::NameValue nv = qx::os::splitNameValue(Line);
    if (!nv.hasEquals) return {Line, {}};
    std::string caption(nv.name), rest(nv.value);
    std::vector<std::string> entries;
    // An empty entry ends the line; text after the last ";" is ignored.
    for (size_t semi; (semi = rest.find(';')) != std::string::npos && semi >= 1;) {
        entries.push_back(rest.substr(0, semi));
        rest.erase(0, semi + 1);
    }
    return {caption, entries};
}

// The format has no escaping: a caption keeps none of the marks that part
// its line ("," ";" "=" "::" and line breaks), each stored as a blank, as
// commas always were. The reader takes captions the same way, so a page
// read and written again reads back the same.
std::string noCommas(std::string s) {
    for (char& c : s)
        if (c == ',' || c == ';' || c == '=' || c == '\r' || c == '\n') c = ' ';
    for (size_t p; (p = s.find("::")) != std::string::npos;) s[p] = ' ';
    return s;
}

// An item's caption is the text of its entry before the first ",", so it
// may hold "=" (the line's caption ends at its first "="). The marks that
// would part its entry or line are stored as blanks.
std::string itemCaptionText(std::string s) {
    for (char& c : s)
        if (c == ',' || c == ';' || c == '\r' || c == '\n') c = ' ';
    for (size_t p; (p = s.find("::")) != std::string::npos;) s[p] = ' ';
    return s;
}

// A line that cannot be read is left out of the page, with a line in the
// error log; the rest of the page still shows. An empty line (and so an
// empty text) holds no section: the writer never makes one.
template <class Fn>
void eachReadableLine(std::string_view Text, Fn&& fn) {
    for (std::string line : SqlTextLines(Text)) {
        if (line.empty()) continue;
        try {
            fn(line);
        } catch (const std::invalid_argument& e) {
            WriteErrorLog("A line of a stored menu page was skipped (" + std::string(e.what()) + "): " + line);
        }
    }
}

} // namespace

std::vector<TSheetMenuSection> ParseSheetMenu(std::string_view Text) {
    std::vector<TSheetMenuSection> out;
    eachReadableLine(Text, [&](std::string line) {
        for (size_t p; (p = line.find(",,")) != std::string::npos;) line.replace(p, 2, ",");
        auto [caption, entries] = splitLine(line);
        TSheetMenuSection s{noCommas(caption), {}};
        for (const std::string& e : entries) {
            const size_t comma = e.find(',');
            std::string head = e.substr(0, comma);
            TSheetMenuItem item;
            item.Code = toInt(comma == std::string::npos ? std::string() : e.substr(comma + 1));
            if (const size_t hk = head.find("::"); hk != std::string::npos) {
                item.HotKey = head.substr(hk + 2);
                head.erase(hk);
            }
            item.Caption = head;
            if (!item.Caption.empty() && item.Caption[0] == '-') item.Code = 0;
            s.Items.push_back(std::move(item));
        }
        out.push_back(std::move(s));
    });
    return out;
}

std::string FormatSheetMenu(const std::vector<TSheetMenuSection>& Sections) {
    std::string out;
    for (const TSheetMenuSection& s : Sections) {
        out += noCommas(s.Caption) + "=";
        for (const TSheetMenuItem& i : s.Items) {
            const std::string caption = itemCaptionText(i.Caption);
            out += caption;
            if (!i.HotKey.empty()) out += "::" + i.HotKey;
            out += "," + std::to_string(!caption.empty() && caption[0] == '-' ? 0 : i.Code) + ";";
        }
        out += "\r\n";
    }
    return out;
}

std::vector<TCoolBarLine> ParseSheetCoolBar(std::string_view Text) {
    std::vector<TCoolBarLine> out;
    eachReadableLine(Text, [&](const std::string& line) {
        auto [caption, entries] = splitLine(line);
        TCoolBarLine l{noCommas(caption), {}};
        for (const std::string& e : entries) {
            const size_t c1 = e.find(',');
            const std::string rest = c1 == std::string::npos ? std::string() : e.substr(c1 + 1);
            const size_t c2 = rest.find(',');
            TCoolBarButton b{noCommas(e.substr(0, c1)), toInt(rest.substr(0, c2)),
                             toInt(c2 == std::string::npos ? std::string() : rest.substr(c2 + 1))};
            l.Buttons.insert(l.Buttons.begin(), std::move(b));
        }
        out.push_back(std::move(l));
    });
    return out;
}

std::string FormatSheetCoolBar(const std::vector<TCoolBarLine>& Lines) {
    std::string out;
    for (const TCoolBarLine& l : Lines) {
        out += noCommas(l.Caption) + "=";
        for (auto it = l.Buttons.rbegin(); it != l.Buttons.rend(); ++it)
            out += noCommas(it->Caption) + "," + std::to_string(it->Code) + "," + std::to_string(it->Picture) + ";";
        out += "\r\n";
    }
    return out;
}
