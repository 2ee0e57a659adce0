#pragma once

// Syntax highlighting of the code memo: one attribute code per character of
// a line (text, comment, keyword, string) under the rules of a syntax
// (Pascal, C++, SQL or plain text). A line is lexed from the state the
// previous line ended in (inside a brace or a block comment or not), so a
// change re-lexes only from its line until the states meet the old ones.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

enum TSyntaxType { stPascal, stCpp, stSQL, stText };

// The attribute codes of the highlight map.
namespace hl {
constexpr char Text = 't', Comment = 'c', Keyword = 'k', String = 's';
} // namespace hl

// Where a line starts: outside comments, or inside a "{" or a block comment
// that an earlier line opened.
enum class LexState : uint8_t { Normal, BraceComment, BlockComment };

// One token of a line: its first character (from 0), its length and its
// attribute. Filler between tokens is not listed.
struct SyntaxToken {
    int Start = 0, Length = 0;
    char Attr = hl::Text;
    friend bool operator==(const SyntaxToken&, const SyntaxToken&) = default;
};

// The keywords of a syntax, comma-separated as they are stored (empty for stText).
std::string_view SyntaxKeywords(TSyntaxType Type);
// A word of Latin letters, digits and "_" whose lower-case form is in the list.
bool IsSyntaxKeyword(TSyntaxType Type, std::u32string_view Word);

// Lexes one line starting in State: fills Map with one attribute per
// character and, when asked, the tokens; returns the state the next line
// starts in.
LexState HighlightLine(std::u32string_view Line, TSyntaxType Type, LexState State, std::string& Map,
                       std::vector<SyntaxToken>* Tokens = nullptr);

} // namespace qx::ui
