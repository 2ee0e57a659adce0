#include "script/editor/qxPascalParser.h"
#include "platform/os/TextCase.h"

#include "core/script/Lexer.h"
#include "trade/core/Shop.h"
#include "ui/base/SourceFormatter.h"

#include <memory>
#include <vector>

namespace {

// One token of a line, as far as the indentation cares: words folded to
// capitals (keywords are Latin), symbols as written, the rest (numbers,
// strings, character codes) as "other".
struct LineToken {
    enum Kind { Word, Symbol, Other } kind = Other;
    std::string text;
};

struct SourceLine {
    std::string text;             // without the line break
    bool insideComment = false;   // starts inside a comment opened above: kept whole
    bool hasComment = false;
    std::vector<LineToken> tokens;
};

bool wordStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool wordChar(unsigned char c) { return wordStart(c) || (c >= '0' && c <= '9'); }

// Splits the text into lines and the lines into tokens; comments that span
// lines carry over.
std::vector<SourceLine> scanLines(std::string_view text, bool& crlf) {
    std::vector<SourceLine> lines;
    crlf = false;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            crlf = true;
        }
        lines.push_back({std::string(line), false, false, {}});
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // The closing mark of the comment that is open: "}" or "*)"; empty when none.
    std::string open;
    for (SourceLine& l : lines) {
        const std::string& s = l.text;
        l.insideComment = !open.empty();
        std::size_t i = 0;
        auto closeComment = [&] {
            std::size_t e = s.find(open, i);
            if (e == std::string::npos) {
                i = s.size();
                return;
            }
            i = e + open.size();
            open.clear();
        };
        if (!open.empty()) closeComment();
        while (i < s.size()) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                ++i;
            } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
                l.hasComment = true;
                break;
            } else if (c == '{') {
                l.hasComment = true;
                open = "}";
                ++i;
                closeComment();
            } else if (c == '(' && i + 1 < s.size() && s[i + 1] == '*') {
                l.hasComment = true;
                open = "*)";
                i += 2;
                closeComment();
            } else if (c == '\'' || c == '"') {
                // 'it''s' reads as one string; so do two strings side by side,
                // which is all the same here.
                std::size_t e = s.find(static_cast<char>(c), i + 1);
                i = e == std::string::npos ? s.size() : e + 1;
                l.tokens.push_back({LineToken::Other, {}});
            } else if (wordStart(c)) {
                std::size_t e = i;
                while (e < s.size() && wordChar(static_cast<unsigned char>(s[e]))) ++e;
                l.tokens.push_back({LineToken::Word, qx::os::upperLatin(std::string_view(s).substr(i, e - i))});
                i = e;
            } else if ((c >= '0' && c <= '9') || c == '#' || c == '$') {
                std::size_t e = i + 1;
                while (e < s.size() && (wordChar(static_cast<unsigned char>(s[e])) || s[e] == '$' || s[e] == '.')) ++e;
                l.tokens.push_back({LineToken::Other, {}});
                i = e;
            } else if (c == ':' && i + 1 < s.size() && s[i + 1] == '=') {
                l.tokens.push_back({LineToken::Symbol, ":="});
                i += 2;
            } else {
                l.tokens.push_back({LineToken::Symbol, std::string(1, static_cast<char>(c))});
                ++i;
            }
        }
    }
    return lines;
}

// The open constructs, innermost last. Each adds one level to the lines
// inside it. A Single is the one statement after "then", "do", "else" or a
// case label that stands on a line of its own; the ";" that ends it ends it.
enum class Open { Block, Try, Case, Repeat, Section, Single };

class Indenter {
public:
    // The level of the line, after its tokens are taken into the structure.
    int line(const SourceLine& l) {
        const auto& toks = l.tokens;
        if (toks.empty()) return depth();  // a comment alone: where a statement would stand
        const bool continuation = !complete_ || parens_ > 0;
        int level = -1;
        bool caseElse = false;
        for (std::size_t i = 0; i < toks.size(); ++i) {
            const LineToken& t = toks[i];
            const bool first = i == 0;
            if (t.kind == LineToken::Symbol) {
                if (t.text == "(" || t.text == "[") ++parens_;
                else if ((t.text == ")" || t.text == "]") && parens_ > 0) --parens_;
                else if (t.text == ";" && parens_ == 0) popSingles();
                if (first) level = depth() + (continuation ? 1 : 0);
                continue;
            }
            if (t.kind != LineToken::Word || parens_ > 0) {
                if (first) level = depth() + (continuation ? 1 : 0);
                continue;
            }
            const std::string& w = t.text;
            if (w == "END") {
                closeTo({Open::Block, Open::Try, Open::Case});
                if (first) level = depth();
            } else if (w == "UNTIL") {
                closeTo({Open::Repeat});
                if (first) level = depth();
            } else if (w == "EXCEPT" || w == "FINALLY") {
                std::size_t at = find({Open::Try});
                if (at != npos) stack_.resize(at + 1);
                if (first) level = at != npos ? static_cast<int>(at) : depth();
            } else if (w == "ELSE") {
                if (top(Open::Single)) stack_.pop_back();
                // The else part of a case stands with the labels' case; its
                // statements are inside the case already.
                caseElse = top(Open::Case);
                if (first) level = caseElse ? depth() - 1 : depth();
            } else if (w == "BEGIN") {
                if (top(Open::Single) || (first && top(Open::Section))) stack_.pop_back();
                if (first) level = depth();
                stack_.push_back(Open::Block);
            } else if (first && (w == "VAR" || w == "CONST" || w == "TYPE" || w == "LABEL")) {
                if (top(Open::Section)) stack_.pop_back();
                level = depth();
                stack_.push_back(Open::Section);
            } else if (first && (w == "PROCEDURE" || w == "FUNCTION" || w == "CONSTRUCTOR")) {
                if (top(Open::Section)) stack_.pop_back();
                level = depth();
            } else {
                if (first) level = depth() + (continuation ? 1 : 0);
                if (w == "TRY") stack_.push_back(Open::Try);
                else if (w == "CASE") stack_.push_back(Open::Case);
                else if (w == "REPEAT") stack_.push_back(Open::Repeat);
            }
        }
        const LineToken& last = toks.back();
        complete_ = true;
        if (parens_ == 0 && last.kind == LineToken::Word &&
            (last.text == "THEN" || last.text == "DO" || (last.text == "ELSE" && !caseElse))) {
            stack_.push_back(Open::Single);
        } else if (parens_ == 0 && last.kind == LineToken::Symbol && last.text == ":" && top(Open::Case)) {
            stack_.push_back(Open::Single);
        } else if (last.kind == LineToken::Symbol) {
            complete_ = last.text == ";" || last.text == ".";
        } else if (last.kind == LineToken::Word) {
            static const char* const ends[] = {"BEGIN", "TRY",   "REPEAT", "OF",  "EXCEPT", "FINALLY",
                                               "VAR",   "CONST", "TYPE",   "LABEL", "END",  "ELSE"};
            complete_ = false;
            for (const char* e : ends)
                if (last.text == e) complete_ = true;
        } else {
            complete_ = false;
        }
        return level < 0 ? depth() : level;
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    int depth() const { return static_cast<int>(stack_.size()); }
    bool top(Open o) const { return !stack_.empty() && stack_.back() == o; }
    void popSingles() {
        while (top(Open::Single)) stack_.pop_back();
    }
    std::size_t find(std::initializer_list<Open> kinds) const {
        for (std::size_t i = stack_.size(); i-- > 0;)
            for (Open k : kinds)
                if (stack_[i] == k) return i;
        return npos;
    }
    // Closes the innermost of those constructs with everything open inside
    // it; an "end" without one (a text out of balance) closes nothing.
    void closeTo(std::initializer_list<Open> kinds) {
        std::size_t at = find(kinds);
        if (at != npos) stack_.resize(at);
    }

    std::vector<Open> stack_;
    int parens_ = 0;
    bool complete_ = true;
};

std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

} // namespace

std::string FormatPascalSource(std::string_view Text) {
    // The script lexer reads the text first: what it cannot read (an
    // unclosed comment or string) would be re-indented by guesswork.
    try {
        qx::script::Lexer lexer(Text, 0);
        qx::script::Token t;
        do lexer.next(t);
        while (t.kind != qx::script::Tok::End);
    } catch (const qx::script::CompileError& e) {
        throw TFormatSourceError("Текст не отформатирован: строка " + std::to_string(e.pos.line), e.pos.line);
    }
    bool crlf = false;
    const std::vector<SourceLine> lines = scanLines(Text, crlf);
    Indenter indenter;
    std::string out;
    out.reserve(Text.size() + Text.size() / 8);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SourceLine& l = lines[i];
        if (i > 0) out += crlf ? "\r\n" : "\n";
        if (l.insideComment) {
            indenter.line(l);
            out += trimRight(l.text);
            continue;
        }
        std::size_t b = l.text.find_first_not_of(" \t");
        if (b == std::string::npos) continue;  // a blank line stays, empty
        const int level = indenter.line(l);
        out.append(static_cast<std::size_t>(level) * 2, ' ');
        out += trimRight(l.text.substr(b));
    }
    return out;
}

void TQXPascalParser::FormatSource() {
    FormattedText = SourceText;
    FormattedText = FormatPascalSource(SourceText);
}

TQXPascalParser& ShopPascalParser() {
    // One formatter for the life of the program: it holds no more than the
    // last texts, so a business object made anew takes the same one.
    static TQXPascalParser program;
    if (!MainShop) return program;
    if (!MainShop->PascalParser) MainShop->PascalParser = &program;
    return *MainShop->PascalParser;
}

void InstallEditorFormatter() {
    SetSourceFormatter([](const std::string& Text) {
        TQXPascalParser& p = ShopPascalParser();
        p.SourceText = Text;
        p.FormatSource();
        return p.FormattedText;
    });
}
